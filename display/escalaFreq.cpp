// Strip of nine numeric labels under a plot, from 0 to the end value its owner keeps.
#include "escalaFreq.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kBaseline = 7;

// One font and colour for every scale in the window.
const QFont &scaleFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Verdana"), 7, QFont::Normal, false);
        f.setStyleStrategy(QFont::PreferAntialias);
        return f;
    }();
    return font;
}

const QColor kLabelGrey(145, 145, 145, 255);

} // namespace

escalaFreq::escalaFreq(QWidget *parent, float *value)
    : QWidget(parent)
    , value(value)
{
}

// The middle labels follow the scale's own rounding rule, not the exact fractions of the end value.
void escalaFreq::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(scaleFont());
    painter.setPen(kLabelGrey);
    // Measured as the painter lays the text out on this device, so the labels stay centred at any DPI.
    const QFontMetrics metrics = painter.fontMetrics();

    const int w = width();
    const float end = *value;
    const float start = end * startFraction;
    const float stop = start + end * zoom + 0.5f;
    const float span = start - stop;

    painter.drawText(start >= 10.0f ? 0 : 2, kBaseline, QString::number(static_cast<int>(start - 0.5f)));
    for (int i = 1; i <= labelCount - 2; ++i) {
        const float f = static_cast<float>(i) * labelStep;
        const float label = (start - 0.5f) - f * span + 0.05f;
        const QString text = QString::number(label, 'f', 1);
        const int centre = static_cast<int>(f * static_cast<float>(w - 6) + 0.5f) + 5;
        painter.drawText(centre - metrics.horizontalAdvance(text) / 2, kBaseline, text);
    }
    const QString last = QString::number(static_cast<int>(stop - 0.5f));
    painter.drawText(w - metrics.horizontalAdvance(last), kBaseline, last);
}
