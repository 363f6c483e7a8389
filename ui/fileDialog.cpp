/*
 * Builds the widgets of the dialog that asks for a source and/or destination WAVE file onto a
 * QDialog the caller owns, then sets their captions. setupUi stacks three fixed-height rows in a
 * vertical layout: a source row and a destination row, each with a caption, a read-only name field
 * and a browse button, then a row with Ok and Cancel. Ok and Cancel end the dialog as accepted or
 * rejected. connectSlotsByName ties the dialog's slots to children by the object names given here,
 * so those names must stay as they are.
 */
#include "fileDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Row container: the height is fixed, the width may range from 301 to 600, and the vertical layout
// places it.
QFrame* rowFrame(QDialog* dialog, const char* name, int height)
{
    QFrame* f = new QFrame(dialog);
    f->setObjectName(QString::fromLatin1(name));
    f->setMinimumSize(301, height);
    f->setMaximumSize(600, height);
    f->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

QLabel* rowLabel(QFrame* parent, const char* name, int x)
{
    QLabel* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Captions are 125 wide from x 5 or 6, so they end before the name field, which starts at x
    // 140.
    l->setGeometry(QRect(x, 2, 125, 20));
    // Navy while the dialog is active or inactive, grey once disabled.
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::WindowText, QColor(0, 0, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(112, 111, 113));
    l->setPalette(p);
    QFont font(QString::fromLatin1("Verdana"));
    font.setBold(true);
    font.setWeight(75);
    font.setItalic(false);
    font.setUnderline(false);
    font.setKerning(true);
    l->setFont(font);
    l->setCursor(Qt::ArrowCursor);
    l->setContextMenuPolicy(Qt::NoContextMenu);
    l->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLineEdit* nameField(QFrame* parent, const char* name, int height)
{
    QLineEdit* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(QRect(140, 2, 151, height));
    // Read-only, so a name can reach the field only through the browse button, never by typing.
    e->setReadOnly(true);
    return e;
}

QPushButton* button(QFrame* parent, const char* name, int x, int y, int height)
{
    QPushButton* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(QRect(x, y, 75, height));
    return b;
}

}  // namespace

void fileDialog::setupUi(QDialog* dialog)
{
    // A name the caller already gave the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1("fileDialog"));
    // The fixed 380 by 85 size fits the rows exactly: 22 + 22 + 33 of row height, two 2-pixel gaps
    // and 2-pixel margins above and below make 85.
    dialog->resize(380, 85);
    dialog->setMinimumSize(380, 85);
    dialog->setMaximumSize(380, 85);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dialog->setWindowIcon(QIcon());

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(2);
    vboxLayout->setContentsMargins(2, 2, 2, 2);
    vboxLayout->setObjectName(QString::fromLatin1("vboxLayout"));

    frameIn = rowFrame(dialog, "frameIn", 22);
    lineEditIn = nameField(frameIn, "lineEditIn", 18);
    // The name field spans x 140 to 291 and the button x 300 to 375, inside the 380-wide dialog.
    pushButton_browsein = button(frameIn, "pushButton_browsein", 300, 2, 20);
    volumeLabel_5 = rowLabel(frameIn, "volumeLabel_5", 6);
    vboxLayout->addWidget(frameIn);

    frameOut = rowFrame(dialog, "frameOut", 22);
    lineEditOut = nameField(frameOut, "lineEditOut", 20);
    pushButton_browseout = button(frameOut, "pushButton_browseout", 300, 2, 20);
    volumeLabel_6 = rowLabel(frameOut, "volumeLabel_6", 5);
    vboxLayout->addWidget(frameOut);

    frame_2 = rowFrame(dialog, "frame_2", 33);
    pushButton_ok = button(frame_2, "pushButton_ok", 300, 8, 23);
    // Ok starts disabled, and nothing in this form enables it.
    pushButton_ok->setEnabled(false);
    pushButton_cancel = button(frame_2, "pushButton_cancel", 220, 8, 23);
    vboxLayout->addWidget(frame_2);
    // The captions name the file fields, for screen readers too.
    volumeLabel_5->setBuddy(lineEditIn);
    volumeLabel_6->setBuddy(lineEditOut);

    // Runs only after every widget exists, since it sets their texts.
    retranslateUi(dialog);
    QObject::connect(pushButton_ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(pushButton_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Comes after all object names are set, so auto-connection can find the children.
    QMetaObject::connectSlotsByName(dialog);
}

void fileDialog::retranslateUi(QDialog* dialog)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("fileDialog", text); };
    // Clears the title, so a title has to be set after setupUi and again after any later call of
    // this method.
    dialog->setWindowTitle(QString());
    pushButton_browsein->setText(tr("Procurar..."));
    volumeLabel_5->setText(tr("Ficheiro de origem"));
    pushButton_browseout->setText(tr("Procurar..."));
    volumeLabel_6->setText(tr("Ficheiro de destino"));
    pushButton_ok->setText(tr("Ok"));
    pushButton_cancel->setText(tr("Cancelar"));
}
