// EffectPanel: the effect box's names from the catalogue, and each scale shape's place on the window.
#include "EffectPanel.h"

#include "EffectCatalogue.h"
#include "FocusMark.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Slider style of the scales that start at their left end.
const char* const kLinearSliderStyle =
    " QSlider::groove:horizontal { border: 1px solid #fe8d1e; height: 4px; background:  "
    "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #fe8d1e); margin: 2px 0; } "
    "QSlider::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #cdcdcd, "
    "stop:1 #3d3d3d); border: 1px solid #5c5c5c; width: 20px; margin: -4px 0; border-radius: 4px; } ";
// Slider style of the scales centred on zero.
const char* const kRadialSliderStyle =
    " QSlider::groove:horizontal { border: 1px solid #fe8d1e;height: 4px;background:  "
    "qradialgradient(cx:0.5, cy:0.5, radius: 25, fx:0.5, fy:0.5, stop:0 #ffffff, stop:1 #fe8d1e); "
    "margin: 2px 0; } QSlider::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
    "stop:0 #cdcdcd, stop:1 #3d3d3d); border: 1px solid #5c5c5c; width: 20px; margin: -4px 0; "
    "border-radius: 4px; } ";

// Label and tick geometry in pixels within the box; each shape chooses only the label x positions.
constexpr int kLabelY = 70;
constexpr int kLabelWidth = 30;
constexpr int kLabelHeight = 16;
constexpr int kTickY = 57;
constexpr int kTickSize = 16;

// Where a scale shape puts its five labels, and its style.
struct ShapeLayout {
    // X position of each of the five scale labels.
    int min, quarter, middle, threeQuarter, max;
    bool quartersShown;
    const char* sliderStyle;
};
const ShapeLayout kCentredLayout{95, 159, 226, 287, 351, true, kRadialSliderStyle};
const ShapeLayout kFromZeroLayout{97, 158, 222, 287, 351, true, kLinearSliderStyle};
// Semitones shows no quarter labels, so their zero x positions are never seen.
const ShapeLayout kSemitonesLayout{93, 0, 211, 0, 351, false, kLinearSliderStyle};

// Any shape not listed falls back to the centred layout.
const ShapeLayout& layoutOf(ScaleShape shape)
{
    switch (shape) {
    case ScaleShape::FromZero: return kFromZeroLayout;
    case ScaleShape::Semitones: return kSemitonesLayout;
    case ScaleShape::Centred: break;
    }
    return kCentredLayout;
}

// The twelve semitone marks, label_1 first.
const int kSemitoneTicks[12] = {104, 126, 150, 173, 196, 221, 243, 268, 291, 314, 338, 361};
// The five marks of the other shapes: label number and x.
const int kFiveTicks[5][2] = {{1, 103}, {4, 168}, {6, 232}, {9, 297}, {12, 361}};

// Positive values get an explicit sign, e.g. 5 gives "+5", 0 gives "0" and -3 gives "-3".
QString signedNumber(int v)
{
    return v > 0 ? QStringLiteral("+") + QString::number(v) : QString::number(v);
}

}  // namespace

EffectPanel::EffectPanel(QWidget* parent)
    : QGroupBox(parent)
{
}

void EffectPanel::setControls(const Controls& controls)
{
    controls_ = controls;
}

void EffectPanel::listEffects()
{
    QStringList names;
    // Names are translated in the "guiAppClass" context in catalogue order, so a combo box index
    // is the catalogue kind.
    for (unsigned k = 0; k < EffectCatalogue::kindCount; ++k)
        names << QCoreApplication::translate("guiAppClass", EffectCatalogue::entry(k).name);
    controls_.effects->clear();
    controls_.effects->insertItems(0, names);
}

void EffectPanel::showScale(unsigned kind)
{
    // An unknown kind leaves the slider, labels and marks as they were.
    if (!EffectCatalogue::contains(kind))
        return;
    const EffectEntry& entry = EffectCatalogue::entry(kind);
    const SliderScale& scale = entry.scale;
    const ShapeLayout& layout = layoutOf(entry.shape);
    const bool semitones = entry.shape == ScaleShape::Semitones;

    // The focus rule is appended after the shape's style, so a focused slider's handle also shows
    // the orange mark.
    controls_.slider->setStyleSheet(QString::fromLatin1(layout.sliderStyle) + FocusMark::sliderHandle());
    const std::pair<QLabel*, int> labels[] = {{controls_.minimum, layout.min},
                                              {controls_.quarter, layout.quarter},
                                              {controls_.middle, layout.middle},
                                              {controls_.threeQuarter, layout.threeQuarter},
                                              {controls_.maximum, layout.max}};
    for (const auto& label : labels)
        label.first->setGeometry(label.second, kLabelY, kLabelWidth, kLabelHeight);
    controls_.quarter->setVisible(layout.quartersShown);
    controls_.threeQuarter->setVisible(layout.quartersShown);

    // All twelve marks are hidden or shown first. Five-mark shapes then show only labels 1, 4, 6,
    // 9 and 12, so the other seven stay hidden.
    for (int n = 1; n <= 12; ++n)
        controls_.ticks[n - 1]->setVisible(semitones);
    if (semitones) {
        for (int n = 1; n <= 12; ++n)
            controls_.ticks[n - 1]->setGeometry(kSemitoneTicks[n - 1], kTickY, kTickSize, kTickSize);
    } else {
        for (const auto& tick : kFiveTicks) {
            controls_.ticks[tick[0] - 1]->setGeometry(tick[1], kTickY, kTickSize, kTickSize);
            controls_.ticks[tick[0] - 1]->setVisible(true);
        }
    }

    controls_.unit->setText(semitones ? QCoreApplication::translate("MainWindow", "semitons") : QStringLiteral("%"));

    {
        // Changing the range can move the value and emit valueChanged; the blocker keeps listeners
        // from taking that as the user's move.
        const QSignalBlocker block(controls_.slider);
        controls_.slider->setMaximum(scale.max);
        controls_.slider->setMinimum(scale.min);
        controls_.slider->setValue(scale.initial);
        controls_.slider->setSingleStep(scale.step);
        // Page step equals single step, so paging moves no further than one step.
        controls_.slider->setPageStep(scale.step);
        controls_.slider->setTickInterval(0);
    }

    // The labels come from the catalogue's scale, while their positions come from the shape
    // layout.
    controls_.minimum->setText(signedNumber(scale.min));
    controls_.quarter->setText(signedNumber(scale.quarter));
    controls_.middle->setText(signedNumber(scale.middle));
    controls_.threeQuarter->setText(signedNumber(scale.threeQuarter));
    controls_.maximum->setText(signedNumber(scale.max));
}

void EffectPanel::showStrength(int value)
{
    controls_.strength->setText(signedNumber(value) + QStringLiteral("%"));
}

void EffectPanel::setStrength(int value)
{
    // Without the blocker, setValue would emit valueChanged; the strength field is updated
    // directly instead.
    const QSignalBlocker block(controls_.slider);
    controls_.slider->setValue(value);
    showStrength(value);
}
