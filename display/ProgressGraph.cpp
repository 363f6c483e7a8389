// Thin bar that shows how far the input file has been read.
#include "ProgressGraph.h"

#include "ProgressGraphAccessible.h"

#include <QAccessible>
#include <QPainter>

namespace {
constexpr int kHeight = 8;
}

ProgressGraph::ProgressGraph(QWidget *parent)
    : QWidget(parent)
{
    resize(parent ? parent->width() : width(), kHeight);
    ProgressGraphAccessible::install();
}

// The engine reports often; only a change of the filled width is worth a repaint.
void ProgressGraph::setValue(float val)
{
    // Written so that a NaN counts as nothing read.
    value = val > 1.0f ? 1.0f : (val > 0.0f ? val : 0.0f);
    pixels = static_cast<int>(value * static_cast<float>(width() - 2) + 0.5f);
    if (pixels != lastPainted)
        update();
    // Screen readers hear whole percents, not every report.
    const int percent = static_cast<int>(value * 100.0f);
    if (percent != percentShown) {
        percentShown = percent;
        QAccessibleValueChangeEvent event(this, percentShown);
        QAccessible::updateAccessibility(&event);
    }
}

void ProgressGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawRect(0, 0, width() - 2, 6);
    if (pixels > 0)
        painter.fillRect(1, 1, pixels, 5, QColor(0, 255, 0));
    lastPainted = pixels;
}
