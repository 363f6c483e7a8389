// AppOptionsForm: builds the options dialog's widgets and gives them their texts.
#pragma once

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Holds plain pointers to the dialog's widgets. All of them are null until setupUi creates them.
// The widgets belong to the dialog through Qt's parenting, so the form never deletes them.
class AppOptionsForm {
public:
    QGroupBox* audioDeviceBox = nullptr;
    QTreeWidget* audioDeviceOutList = nullptr;
    QLabel* inpSelectedDevice = nullptr;
    QLabel* outSelectedDevice = nullptr;
    QTreeWidget* audioDeviceInpList = nullptr;
    QLineEdit* audioDeviceOutEdit = nullptr;
    QLineEdit* audioDeviceInpEdit = nullptr;
    QGroupBox* advancedGroupBox = nullptr;
    QLabel* bufferSizeLabel = nullptr;
    QLabel* nmrBuffersLabel = nullptr;
    QComboBox* nmrBuffersBox = nullptr;
    QComboBox* bufferSizeBox = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* okBtn = nullptr;
    QLabel* advancedLabel = nullptr;
    QGroupBox* infoDeviceBox = nullptr;
    QTreeWidget* audioDeviceNfoList = nullptr;
    QComboBox* sampleRateBox = nullptr;
    QLabel* sampleRateLabel = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* advancedWidget = nullptr;
    QLabel* label = nullptr;
    // The interface language; its items are the languages' own names, not translated.
    QLabel* languageLabel = nullptr;
    QComboBox* languageBox = nullptr;

    // Must be called once before any pointer above is used; retranslateUi relies on it.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
