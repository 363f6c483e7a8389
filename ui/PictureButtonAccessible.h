// PictureButtonAccessible: what screen readers learn of the picture controls (ActionButton, ImageExpand):
// buttons with a name, a press or toggle action and the states their pictures show.
#pragma once

#include <QAccessibleWidget>

class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* control);

    // Makes the toolkit ask this class for the picture controls; once is enough, more is harmless.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The action that does what a click does: toggle for a panel toggle, press for a transport button.
    QString clickAction() const;
};
