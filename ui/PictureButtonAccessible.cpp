/*
 * Gives the picture controls, ActionButton and ImageExpand, an accessibility interface so that
 * screen readers treat them as buttons. install registers a factory with the toolkit, which then
 * calls it with each widget's class name, and the factory wraps only those two classes. The
 * interface takes its states from the control's picture state (greyed, active, collapsed) rather
 * than from widget flags. It names a control by its tool tip when it has no accessible name, and
 * it carries out the click action by activating or toggling the control.
 */
#include "PictureButtonAccessible.h"

#include "ActionButton.h"
#include "ImageExpand.h"

#include <QAccessible>
#include <QApplication>

namespace {

// Any other class name, or an object that is no widget, gives null, so the toolkit asks its other
// factories.
QAccessibleInterface* pictureButtons(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ActionButton") || className == QLatin1String("ImageExpand"))
        return new PictureButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

PictureButtonAccessible::PictureButtonAccessible(QWidget* control)
    : QAccessibleWidget(control, QAccessible::Button)
{
}

void PictureButtonAccessible::install()
{
    // The function-local flag keeps a second call from registering the same factory again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(pictureButtons);
}

QAccessible::State PictureButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const ActionButton*>(widget())) {
        // A greyed picture is a disabled button, whatever the widget's own flag says.
        if (button->state() == ActionButton::Disabled)
            s.disabled = true;
        // Only a toggle button is checkable, and it reads as checked while its picture shows
        // Active.
        s.checkable = button->isToggle;
        s.checked = button->isToggle && button->state() == ActionButton::Active;
    } else if (const auto* toggle = qobject_cast<const ImageExpand*>(widget())) {
        // One flag drives both state pairs: an open panel is checked and expanded, a collapsed one
        // is neither.
        s.checkable = true;
        s.checked = !toggle->isCollapsed();
        s.expandable = true;
        s.expanded = !toggle->isCollapsed();
        s.collapsed = toggle->isCollapsed();
    }
    return s;
}

QString PictureButtonAccessible::text(QAccessible::Text t) const
{
    // Without a name of its own, a picture is known by its tool tip.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->toolTip();
    return QAccessibleWidget::text(t);
}

QString PictureButtonAccessible::clickAction() const
{
    return qobject_cast<const ImageExpand*>(widget()) ? toggleAction() : pressAction();
}

QStringList PictureButtonAccessible::actionNames() const
{
    // The click action comes ahead of the base widget's own actions.
    return QStringList(clickAction()) + QAccessibleWidget::actionNames();
}

void PictureButtonAccessible::doAction(const QString& actionName)
{
    if (actionName != clickAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A window behind a modal dialog takes no clicks, from the mouse or from assistive technology.
    const QWidget* modal = QApplication::activeModalWidget();
    // A disabled control, or one whose window is not the active modal dialog, ignores the action
    // silently.
    if (!widget()->isEnabled() || (modal && widget()->window() != modal))
        return;
    if (auto* button = qobject_cast<ActionButton*>(widget()))
        button->activate();
    else if (auto* toggle = qobject_cast<ImageExpand*>(widget()))
        toggle->toggle();
}

QStringList PictureButtonAccessible::keyBindingsForAction(const QString& actionName) const
{
    // Space is the key reported for the click action; any other action keeps the base widget's
    // bindings.
    if (actionName == clickAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
