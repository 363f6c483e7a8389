// Transport button (play, pause, stop): a label that shows one of five pictures by state and pointer.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class ActionButton : public QLabel
{
    Q_OBJECT

public:
    enum ButtonState { Enabled = 0, Disabled = 1, Active = 2 };

    explicit ActionButton(QWidget *parent = nullptr);

    // Paths in the order enable, disable, over, click, active; the enable picture is shown.
    void setImages(const QString &enable, const QString &disable, const QString &over, const QString &click,
                   const QString &active);
    // Scales the pictures to width x height (the widget's own size when either is not positive).
    void fitImages(int width, int height);

    ButtonState state() const { return buttonState; }
    // What a click does: the press and the release, with their pictures and signals. Space, Enter
    // and Return on the focused button do the same.
    void activate();

    // Set by the owner right after construction.
    bool isToggle = false;
    bool keepActive = false;
    int buttonId = 0;

public slots:
    void setEnable();
    void setDisable();
    void setActive();

signals:
    void actived(int i = 0);
    void disactived();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Both return whether the event counts (false: ignored in this state).
    bool press();
    bool release();
    void showCurrent();
    // Tells assistive technology when the state drawn has changed since before.
    void announceState(ButtonState before);

    ButtonState buttonState = Enabled;
    QPixmap currentImage;
    QPixmap enableImage;
    QPixmap disableImage;
    QPixmap overImage;
    QPixmap clickImage;
    QPixmap activeImage;
};
