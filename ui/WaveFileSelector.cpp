#include "WaveFileSelector.h"

#include "fileDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The browse captions and the filter belong to the general translation context.
QString general(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

}  // namespace

WaveFileSelector::WaveFileSelector(QObject* parent)
    : QObject(parent)
{
}

bool WaveFileSelector::selectWaveFiles(QWidget* window, QString* inputName, QString* outputName,
                                       const QString& title)
{
    QDialog dialog(window);
    fileDialog form;
    form.setupUi(&dialog);
    int height = dialog.height();
    dialog.setWindowTitle(QStringLiteral("Trevalin - ") + title);

    if (inputName) {
        open_input_file(inputName, &form, &dialog);
    } else {
        form.lineEditIn->setText(QStringLiteral("none"));
        form.frameIn->hide();
        height -= form.frameIn->maximumHeight();
    }
    if (outputName) {
        open_output_file(outputName, &form, &dialog);
    } else {
        form.lineEditOut->setText(QStringLiteral("none"));
        form.frameOut->hide();
        height -= form.frameOut->maximumHeight();
    }
    dialog.setMinimumHeight(height);
    dialog.setMaximumHeight(height);

    const QMetaObject::Connection browseIn =
        connect(form.pushButton_browsein, &QPushButton::clicked, this, [this] { open_input_file(); });
    const QMetaObject::Connection browseOut =
        connect(form.pushButton_browseout, &QPushButton::clicked, this, [this] { open_output_file(); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    disconnect(browseIn);
    disconnect(browseOut);
    input_ = Direction();
    output_ = Direction();
    return accepted;
}

void WaveFileSelector::open_input_file(QString* s, void* ui_, void* dlg_)
{
    if (s)
        input_ = {s, static_cast<fileDialog*>(ui_), static_cast<QDialog*>(dlg_)};
    else if (input_.name)
        browse(input_, false);
}

void WaveFileSelector::open_output_file(QString* s, void* ui_, void* dlg_)
{
    if (s)
        output_ = {s, static_cast<fileDialog*>(ui_), static_cast<QDialog*>(dlg_)};
    else if (output_.name)
        browse(output_, true);
}

void WaveFileSelector::browse(const Direction& d, bool save)
{
    const QString filter = general("Wave Audio(*.wav)");
    const QString answer =
        save ? QFileDialog::getSaveFileName(d.dialog, general("Guardar ficheiro WAVE..."), lastFolder, filter)
             : QFileDialog::getOpenFileName(d.dialog, general("Abrir ficheiro WAVE..."), lastFolder, filter);
    *d.name = answer;
    // A source must exist to set the folder; a destination may be a new file.
    const QFileInfo info(answer);
    if (!answer.isEmpty() && (save || info.exists()))
        lastFolder = info.absolutePath();
    (save ? d.form->lineEditOut : d.form->lineEditIn)->setText(QDir::toNativeSeparators(answer));
    d.form->pushButton_ok->setEnabled(!d.form->lineEditIn->text().isEmpty() &&
                                      !d.form->lineEditOut->text().isEmpty());
}
