/*
 * Builds the options dialog in code: setupUi creates every widget at a fixed pixel position inside
 * the dialog or one of its group boxes, and sets cursors, colours and caption buddies. It then
 * calls retranslateUi for all visible texts and connects the dialog's slots by object name. The
 * helpers in the anonymous namespace create, name and place each kind of widget. setupUi must run
 * before retranslateUi or any use of the form's pointers, and retranslateUi can run again later to
 * refresh the texts.
 */
#include "AppOptionsForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kTitlePixels = 18;

// Every widget is handed to its parent, so Qt deletes it with the dialog. Its object name is what
// connectSlotsByName matches slot names against. Its geometry is relative to the parent: the
// output list at (10, 206) inside the device box, which sits at (10, 10), lands at (20, 216) on
// the dialog.
template <class W>
W* place(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(QRect(x, y, width, height));
    return w;
}

// Starts from a default palette and sets only the window text colour. Active and inactive windows
// share the normal colour, so the label looks the same when the dialog loses focus, and only a
// disabled label turns to the second colour.
void setTextColour(QWidget* w, const QColor& normal, const QColor& disabled)
{
    QPalette p;
    p.setColor(QPalette::Active, QPalette::WindowText, normal);
    p.setColor(QPalette::Inactive, QPalette::WindowText, normal);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    w->setPalette(p);
}

// The cursor goes on the viewport because the viewport is the child widget that covers the rows
// the user clicks.
QTreeWidget* deviceList(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    QTreeWidget* t = place<QTreeWidget>(parent, name, x, y, width, height);
    t->viewport()->setCursor(Qt::PointingHandCursor);
    return t;
}

// Both chosen-device fields share x 65 and width 256 inside the device box. Only y differs, so
// each field sits level with its "Selecção:" caption (input at 175, output at 360). The field is
// read-only, hence the plain arrow cursor.
QLineEdit* chosenDevice(QWidget* parent, const char* name, int y)
{
    QLineEdit* e = place<QLineEdit>(parent, name, 65, y, 256, 21);
    e->setReadOnly(true);
    e->setFrame(true);
    e->setEchoMode(QLineEdit::Normal);
    e->setCursor(Qt::ArrowCursor);
    return e;
}

// Every choice box is 22 pixels high; only its position and width vary.
QComboBox* choiceBox(QWidget* parent, const char* name, int x, int y, int width)
{
    QComboBox* c = place<QComboBox>(parent, name, x, y, width, 22);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

// All buttons share the bottom row at y 408 and are 80 by 25. At x 541 the confirm button ends at
// 621, leaving 10 pixels to the 631-pixel dialog edge.
QPushButton* button(QWidget* parent, const char* name, int x)
{
    QPushButton* b = place<QPushButton>(parent, name, x, 408, 80, 25);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

void AppOptionsForm::setupUi(QDialog* dialog)
{
    // A name the caller already gave the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1("AppOptions"));
    // Equal minimum, maximum and fixed policy lock the size, because every position below is an
    // absolute pixel value that assumes 631 by 442.
    dialog->resize(631, 442);
    dialog->setMinimumSize(631, 442);
    dialog->setMaximumSize(631, 442);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The input list comes first (y 20) and the output list below it (y 206), each followed by its
    // caption and chosen-device field.
    audioDeviceBox = place<QGroupBox>(dialog, "audioDeviceBox", 10, 10, 331, 391);
    audioDeviceOutList = deviceList(audioDeviceBox, "audioDeviceOutList", 10, 206, 312, 145);
    inpSelectedDevice = place<QLabel>(audioDeviceBox, "inpSelectedDevice", 13, 175, 64, 20);
    outSelectedDevice = place<QLabel>(audioDeviceBox, "outSelectedDevice", 13, 360, 64, 21);
    audioDeviceInpList = deviceList(audioDeviceBox, "audioDeviceInpList", 10, 20, 311, 145);
    audioDeviceOutEdit = chosenDevice(audioDeviceBox, "audioDeviceOutEdit", 360);
    audioDeviceInpEdit = chosenDevice(audioDeviceBox, "audioDeviceInpEdit", 175);

    advancedGroupBox = place<QGroupBox>(dialog, "advancedGroupBox", 350, 318, 271, 83);
    bufferSizeLabel = place<QLabel>(advancedGroupBox, "bufferSizeLabel", 30, 27, 101, 22);
    nmrBuffersLabel = place<QLabel>(advancedGroupBox, "nmrBuffersLabel", 30, 54, 101, 22);
    nmrBuffersBox = choiceBox(advancedGroupBox, "nmrBuffersBox", 150, 54, 111);
    bufferSizeBox = choiceBox(advancedGroupBox, "bufferSizeBox", 150, 27, 111);

    cancelBtn = button(dialog, "cancelBtn", 459);
    okBtn = button(dialog, "okBtn", 541);
    okBtn->setEnabled(true);

    // The caption sits 20 pixels right of advancedWidget, the 16-pixel label at x 350 on the same
    // row.
    advancedLabel = place<QLabel>(dialog, "advancedLabel", 370, 298, 231, 16);
    setTextColour(advancedLabel, QColor(0, 70, 213), QColor(112, 111, 113));

    infoDeviceBox = place<QGroupBox>(dialog, "infoDeviceBox", 350, 60, 271, 201);
    // A read-only display: it takes no selection and shows the arrow cursor, unlike the device
    // lists, which are clicked.
    audioDeviceNfoList = place<QTreeWidget>(infoDeviceBox, "audioDeviceNfoList", 10, 20, 251, 171);
    // Long lines (rate lists, device names) wrap, and every line of a long list can be scrolled to.
    audioDeviceNfoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    audioDeviceNfoList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    audioDeviceNfoList->setWordWrap(true);
    audioDeviceNfoList->header()->setStretchLastSection(true);
    audioDeviceNfoList->setSelectionMode(QAbstractItemView::NoSelection);
    audioDeviceNfoList->viewport()->setCursor(Qt::ArrowCursor);

    sampleRateBox = choiceBox(dialog, "sampleRateBox", 499, 270, 121);
    sampleRateLabel = place<QLabel>(dialog, "sampleRateLabel", 351, 270, 131, 22);
    sampleRateLabel->setWordWrap(true);
    setTextColour(sampleRateLabel, Qt::black, QColor(118, 116, 108));

    // The image is scaled to fill 50 by 55 pixels, whatever its own size.
    label_11 = place<QLabel>(dialog, "label_11", 573, 3, 50, 55);
    label_11->setPixmap(QPixmap(QString::fromLatin1(":/image/options/logo-som.png")));
    label_11->setScaledContents(true);
    label_11->setAlignment(Qt::AlignCenter);
    label_11->setLineWidth(0);

    titleLabel = place<QLabel>(dialog, "titleLabel", 350, 20, 212, 41);
    // In pixels like the application's font, so that it keeps within its 212 pixels on any screen.
    QFont titleFont;
    titleFont.setPixelSize(kTitlePixels);
    titleLabel->setFont(titleFont);

    advancedWidget = place<QLabel>(dialog, "advancedWidget", 350, 298, 16, 16);
    label = place<QLabel>(dialog, "label", 370, 322, 201, 16);
    languageLabel = place<QLabel>(dialog, "languageLabel", 13, 409, 70, 22);
    languageBox = choiceBox(dialog, "languageBox", 85, 409, 121);
    // Each item carries its QLocale::Language as item data, so the chosen language can be read
    // back without relying on the text or the order of the items.
    languageBox->addItem(QString::fromUtf8("Português"), QLocale::Portuguese);
    languageBox->addItem(QString::fromLatin1("English"), QLocale::English);
    languageLabel->setBuddy(languageBox);
    // Each caption names the control it stands by, for the keyboard and for screen readers.
    inpSelectedDevice->setBuddy(audioDeviceInpEdit);
    outSelectedDevice->setBuddy(audioDeviceOutEdit);
    bufferSizeLabel->setBuddy(bufferSizeBox);
    nmrBuffersLabel->setBuddy(nmrBuffersBox);
    sampleRateLabel->setBuddy(sampleRateBox);
    // Confirm answers Return wherever the focus is, as a dialog's main button does.
    okBtn->setDefault(true);

    // retranslateUi dereferences every widget pointer, so it runs only after all of them exist.
    // The connection by name comes last so that every named child is already in place.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void AppOptionsForm::retranslateUi(QDialog* dialog)
{
    // Every string uses the "AppOptions" context, so one translation context covers the whole
    // dialog.
    auto tr = [](const char* text) { return QCoreApplication::translate("AppOptions", text); };
    dialog->setWindowTitle(tr("Trevalin"));
    audioDeviceBox->setTitle(tr("  Dispositivos de áudio  "));
    inpSelectedDevice->setText(tr("Selecção:"));
    outSelectedDevice->setText(tr("Selecção:"));
    audioDeviceOutEdit->setToolTip(tr("Dispositivo de saída actualmente seleccionado"));
    audioDeviceInpEdit->setToolTip(tr("Dispositivo de entrada actualmente seleccionado"));
    // Both captions read alike: the fields and lists are named by what they choose.
    audioDeviceInpEdit->setAccessibleName(tr("Dispositivo de gravação escolhido"));
    audioDeviceOutEdit->setAccessibleName(tr("Dispositivo de reprodução escolhido"));
    audioDeviceInpList->setAccessibleName(tr("Dispositivos de gravação"));
    audioDeviceOutList->setAccessibleName(tr("Dispositivos de reprodução"));
    audioDeviceNfoList->setAccessibleName(tr("Informação do dispositivo"));
    // An empty title leaves the advanced group box as a bare frame.
    advancedGroupBox->setTitle(QString());
    bufferSizeLabel->setText(tr("Tamanho do buffer"));
    nmrBuffersLabel->setText(tr("Número de buffers"));
    // The boxes are cleared before filling, so a second retranslateUi call does not duplicate
    // entries. This also resets the box's current choice.
    nmrBuffersBox->clear();
    nmrBuffersBox->insertItems(0, {tr("2"), tr("3"), tr("4"), tr("5"), tr("6"), tr("7"), tr("8")});
    nmrBuffersBox->setToolTip(tr("Número de buffers para processamento do áudio"));
    bufferSizeBox->clear();
    bufferSizeBox->insertItems(0, {tr("128"), tr("256"), tr("512"), tr("1024")});
    bufferSizeBox->setToolTip(tr("Tamanho do buffer para processamento do áudio"));
    cancelBtn->setText(tr("Cancelar"));
    okBtn->setText(tr("Confirmar"));
    advancedLabel->setText(tr("Definições avançadas"));
    infoDeviceBox->setTitle(tr("  Informação de dispositivo  "));
    sampleRateBox->setToolTip(tr("Frequência de amostragem do áudio"));
    sampleRateLabel->setText(tr("Frequência de amostragem"));
    label_11->setText(QString());
    titleLabel->setText(tr("Opções de configuração"));
    advancedWidget->setText(QString());
    label->setText(tr("Optimiza a latência da placa de áudio"));
    languageLabel->setText(tr("Idioma"));
    languageBox->setToolTip(tr("Idioma do Trevalin; muda quando o Trevalin recomeça"));
}
