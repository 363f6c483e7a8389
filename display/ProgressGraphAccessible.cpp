/*
 * Presents a ProgressGraph to screen readers as a read-only progress bar whose value is the
 * widget's whole percent, from 0 to 100 in steps of 1. install registers a factory, and the
 * toolkit then asks it about each object whose class name is ProgressGraph; interface_cast hands
 * out the value interface.
 */
#include "ProgressGraphAccessible.h"

#include "ProgressGraph.h"

namespace {

QAccessibleInterface* progressBars(const QString& className, QObject* object)
{
    // Other class names get nullptr, which lets the toolkit's other factories answer.
    if (className == QLatin1String("ProgressGraph") && object && object->isWidgetType())
        return new ProgressGraphAccessible(static_cast<ProgressGraph*>(object));
    return nullptr;
}

}  // namespace

ProgressGraphAccessible::ProgressGraphAccessible(ProgressGraph* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{
}

void ProgressGraphAccessible::install()
{
    // The static flag lets only the first call register the factory, however many bars are built.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(progressBars);
}

void* ProgressGraphAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant ProgressGraphAccessible::currentValue() const
{
    return static_cast<const ProgressGraph*>(widget())->percent();
}

QVariant ProgressGraphAccessible::maximumValue() const
{
    return 100;
}

QVariant ProgressGraphAccessible::minimumValue() const
{
    return 0;
}

QVariant ProgressGraphAccessible::minimumStepSize() const
{
    return 1;
}
