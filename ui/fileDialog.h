// fileDialog: the form of the small dialog that asks for a source or destination WAVE file.
#pragma once

class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class fileDialog {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QFrame* frameIn = nullptr;
    QLineEdit* lineEditIn = nullptr;
    QPushButton* pushButton_browsein = nullptr;
    QLabel* volumeLabel_5 = nullptr;
    QFrame* frameOut = nullptr;
    QLineEdit* lineEditOut = nullptr;
    QPushButton* pushButton_browseout = nullptr;
    QLabel* volumeLabel_6 = nullptr;
    QFrame* frame_2 = nullptr;
    QPushButton* pushButton_ok = nullptr;
    QPushButton* pushButton_cancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
