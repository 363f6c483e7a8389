// Two-picture toggle that asks its owner to show or hide a panel.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class ImageExpand : public QLabel
{
    Q_OBJECT

public:
    explicit ImageExpand(QWidget *parent = nullptr);

    // Loads both pictures and shows the collapse one (the panel counts as shown).
    void setImages(const QString &expand, const QString &collapse);
    // Scales both pictures to width x height (the widget's own size when either is not positive).
    void fitImages(int width, int height);
    void setCollapsed(bool value);
    bool isCollapsed() const { return collapsed; }
    // What a click does (also assistive technology's toggle action).
    void toggle();

signals:
    // 1: show the panel, 0: hide it.
    void shownew(int visible);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Space, Enter and Return toggle as a click does.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Tells assistive technology when the state drawn has changed since before.
    void announceState(bool wasCollapsed);

    bool collapsed = false;
    QPixmap currentImage;
    QPixmap expandImage;
    QPixmap collapseImage;
};
