// ChoiceAccessible: a radio button of a ChoiceGroup as screen readers know it. Its press and toggle
// actions choose it as a click does, so that what the choice starts (a file dialog, a new mode) follows.
#pragma once

#include <QAccessibleWidget>

class QRadioButton;

class ChoiceAccessible : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QRadioButton* choice);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QRadioButton* choice() const;
};
