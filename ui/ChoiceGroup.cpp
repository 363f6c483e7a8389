/*
 * Makes a frame of radio buttons into one keyboard and screen-reader unit. A process-wide
 * accessibility factory, installed by the first ChoiceGroup built, describes the frame as a
 * grouping and its direct radio-button children through ChoiceAccessible. setChoices fixes the
 * arrow order and installs this frame as each button's event filter. The filter then turns arrow
 * keys into focus moves that also click, except on choices that open a dialog, which need Enter or
 * Return.
 */
#include "ChoiceGroup.h"

#include "ChoiceAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QRadioButton>

namespace {

// Returning null for any other class lets the toolkit's other factories or defaults describe the
// object.
QAccessibleInterface* titledGroups(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ChoiceGroup"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    // A radio button qualifies only when its direct parent is a ChoiceGroup; one nested deeper
    // keeps the default interface.
    if (className == QLatin1String("QRadioButton") && qobject_cast<ChoiceGroup*>(object->parent()))
        return new ChoiceAccessible(static_cast<QRadioButton*>(object));
    return nullptr;
}

}  // namespace

ChoiceGroup::ChoiceGroup(QWidget* parent)
    : QFrame(parent)
{
    // The static flag keeps the factory from being installed again by each later group.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(titledGroups);
    }
}

void ChoiceGroup::setChoices(const QList<QRadioButton*>& choices, const QList<QRadioButton*>& opensDialog)
{
    // Filters come off the old buttons first, so buttons dropped from the group stop being
    // steered.
    for (QRadioButton* choice : choices_)
        choice->removeEventFilter(this);
    choices_ = choices;
    opensDialog_ = opensDialog;
    for (QRadioButton* choice : choices_)
        choice->installEventFilter(this);
}

QRadioButton* ChoiceGroup::neighbour(QRadioButton* from, int step) const
{
    const int count = choices_.size();
    const int start = choices_.indexOf(from);
    for (int i = 1; i < count; ++i) {
        // The double modulo keeps the index in range going backwards. With 4 choices, start 0 and
        // step -1, i=1 gives ((0-1)%4+4)%4 = 3, the last choice. Disabled or hidden choices are
        // skipped, and after count-1 tries without a usable one the result is null.
        QRadioButton* candidate = choices_[((start + step * i) % count + count) % count];
        if (candidate->isEnabled() && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

bool ChoiceGroup::eventFilter(QObject* watched, QEvent* event)
{
    auto* choice = qobject_cast<QRadioButton*>(watched);
    if (event->type() != QEvent::KeyPress || !choice || !choices_.contains(choice))
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad flag leaves the key to the button's normal handling.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        if (QRadioButton* next = neighbour(choice, back ? -1 : 1)) {
            // As the toolkit's own arrows do, so that the focus mark shows.
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            if (!opensDialog_.contains(next))
                next->click();
        }
        // Arrows are consumed even when no other choice can be taken, so they never reach the
        // button's own handling.
        return true;
    }
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // On an ordinary choice, Enter and Return go on to normal handling.
        if (!opensDialog_.contains(choice))
            return false;
        // Held keys do not reopen the dialog on every repeat.
        if (!key->isAutoRepeat())
            choice->click();
        return true;
    default:
        return false;
    }
}
