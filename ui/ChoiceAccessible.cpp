/*
 * Presents a ChoiceGroup's radio button to assistive technology as a checkable radio button. Its
 * name comes from the button text when no accessible name is set. The press and toggle actions go
 * through the button's own click, so the window reacts as it does to the mouse.
 */
#include "ChoiceAccessible.h"

#include <QApplication>
#include <QRadioButton>

ChoiceAccessible::ChoiceAccessible(QRadioButton* choice)
    : QAccessibleWidget(choice, QAccessible::RadioButton)
{
}

QRadioButton* ChoiceAccessible::choice() const
{
    // The cast holds only because the constructor takes a QRadioButton and passes it to the base
    // as its widget.
    return static_cast<QRadioButton*>(widget());
}

QAccessible::State ChoiceAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = choice()->isChecked();
    return s;
}

QString ChoiceAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && choice()->accessibleName().isEmpty())
        return choice()->text().remove(QLatin1Char('&'));
    return QAccessibleWidget::text(t);
}

QStringList ChoiceAccessible::actionNames() const
{
    // Press and toggle come first, ahead of the base class's actions.
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
}

void ChoiceAccessible::doAction(const QString& actionName)
{
    if (actionName != pressAction() && actionName != toggleAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The window listens to clicks: a choice made any other way would leave it behind. Behind a modal
    // dialog it takes no clicks, as from the mouse.
    const QWidget* modal = QApplication::activeModalWidget();
    // A disabled choice, or one whose window is not the active modal widget, ignores the action.
    if (choice()->isEnabled() && (!modal || choice()->window() == modal))
        choice()->click();
}

QStringList ChoiceAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
