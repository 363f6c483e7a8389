// guiAppClass: builds the main window's widget tree and gives every widget its texts.
#pragma once

#include "EffectPanel.h"

#include <QtCore/QVariant>

// Only pointers to these types are kept here, so declarations are enough; any file that creates or
// calls one of these widgets must include its full header.
class ChoiceGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// No constructor or destructor is declared, so the class never deletes the widgets its fields
// point to, and copying it copies the pointers, not the widgets.
class guiAppClass {
public:
    // Every field starts as nullptr, so code that reads one must know it has already been
    // assigned.
    QWidget* centralwidget = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QVBoxLayout* vboxLayout1 = nullptr;
    QFrame* logoframe = nullptr;
    QGroupBox* paramGroupBox = nullptr;
    QFrame* frame_audioControl = nullptr;
    QFrame* frame_goButton = nullptr;
    QFrame* frame_pauseButton = nullptr;
    QFrame* frame_stopButton = nullptr;
    QLabel* inputLabel = nullptr;
    QLabel* outputLabel = nullptr;
    QFrame* frameProgress = nullptr;
    ChoiceGroup* frameOrig = nullptr;
    QRadioButton* rad_orig_file = nullptr;
    QRadioButton* rad_orig_card = nullptr;
    ChoiceGroup* frameDest = nullptr;
    QRadioButton* rad_dest_file = nullptr;
    QRadioButton* rad_dest_card = nullptr;
    // The voice as a microphone that other programs record from.
    QRadioButton* rad_dest_mic = nullptr;
    QLabel* volImage = nullptr;
    QFrame* volSliderFrame = nullptr;
    QSlider* volumeSlider = nullptr;
    EffectPanel* effectGroupBox = nullptr;
    QLabel* volumeLabel_6 = nullptr;
    QLabel* volumeLabel_7 = nullptr;
    QLineEdit* msg_dest = nullptr;
    QLineEdit* msg_source = nullptr;
    QComboBox* effectCombo = nullptr;
    QCheckBox* bypassCheckBox = nullptr;
    // With the microphone for other programs: the voice also plays on the output device.
    QCheckBox* monitorCheckBox = nullptr;
    QSlider* effectSlider = nullptr;
    QLabel* volumeLabel_5 = nullptr;
    QLabel* maxLabel = nullptr;
    QLabel* iqtLabel = nullptr;
    QLabel* midLabel = nullptr;
    QLabel* sqtLabel = nullptr;
    QLabel* minLabel = nullptr;
    QLineEdit* fsEdit = nullptr;
    QLabel* bufferLabel = nullptr;
    QLabel* fsLabel = nullptr;
    QLineEdit* bufferEdit = nullptr;
    QLabel* unitLabel = nullptr;
    QLineEdit* effectEdit = nullptr;
    // The tick labels are declared in the order 1, 4, 6, 9, 12, then 2, 3, 5, 7, 8, 10, 11, not by
    // number, so code that walks them in order should go through tickLabel rather than field
    // order.
    QLabel* label_1 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_12 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_11 = nullptr;
    // QSpacerItem is a layout item, not a QWidget, so it cannot be shown, hidden or styled like
    // the frames around it.
    QSpacerItem* spacerItem = nullptr;
    QFrame* timeFrame = nullptr;
    // timeExpandBtnFrame and spectralExpandBtnFrame are typed QWidget, not QFrame like their
    // neighbours, so no frame methods are reachable through them.
    QWidget* timeExpandBtnFrame = nullptr;
    QLabel* timePlotLabel = nullptr;
    QFrame* timePlotBox = nullptr;
    QSpacerItem* spacerItem1 = nullptr;
    QFrame* spectralFrame = nullptr;
    QWidget* spectralExpandBtnFrame = nullptr;
    QLabel* spectralPlotLabel = nullptr;
    QFrame* specPlotBox = nullptr;
    QSpacerItem* spacerItem2 = nullptr;
    QFrame* downFrame = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* optButton = nullptr;
    QFrame* copyright = nullptr;

    // The window is passed in on each call because no field keeps it, so retranslateUi takes it
    // again as its own argument.
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    // The twelve tick marks under the effect slider, label_1 first.
    QLabel* tickLabel(int number) const;
};
