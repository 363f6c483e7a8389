// ProgressGraphAccessible: the file progress bar as screen readers know it, a progress bar whose value
// is the percentage of the file read.
#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class ProgressGraph;

class ProgressGraphAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressGraphAccessible(ProgressGraph* bar);

    // Makes the toolkit ask this class for progress bars; once is enough, more is harmless.
    static void install();

    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    // Read only: the engine alone moves the bar.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;
};
