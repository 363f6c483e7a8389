// EffectPanel: the window's effect box; lists the catalogue's effects and draws the chosen one's scale.
#pragma once

#include <QGroupBox>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class EffectPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit EffectPanel(QWidget* parent = nullptr);

    // The controls the form placed in the box.
    struct Controls {
        QComboBox* effects = nullptr;
        QSlider* slider = nullptr;
        QLabel* minimum = nullptr;
        QLabel* quarter = nullptr;
        QLabel* middle = nullptr;
        QLabel* threeQuarter = nullptr;
        QLabel* maximum = nullptr;
        QLabel* unit = nullptr;
        QLineEdit* strength = nullptr;
        std::array<QLabel*, 12> ticks{};  // label_1 first
    };
    void setControls(const Controls& controls);

    // Fills the effect box with the catalogue's names in the interface language.
    void listEffects();
    // The slider's range, start, steps and style, its labels, marks and unit for a kind of the
    // catalogue; the slider's signals stay quiet.
    void showScale(unsigned kind);
    // The slider's value as the strength field shows it.
    void showStrength(int value);
    // Puts the slider at value (one within the shown scale) without reporting it as the user's move.
    void setStrength(int value);

private:
    Controls controls_;
};
