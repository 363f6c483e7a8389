/*
 * Shows a modal dialog in which the user picks a source audio file, a destination, or both, and
 * writes the picks into strings the caller owns. selectWaveFiles builds the form and hides each
 * direction for which the caller gave no string. It records each shown direction's string, form
 * and dialog in input_ or output_ by calling open_input_file or open_output_file with arguments.
 * The browse buttons call the same methods with no arguments, which opens the file picker for the
 * recorded direction. browse keeps lastFolder from one pick to the next, and the records are reset
 * once the dialog closes.
 */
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

// The browse captions and the filters belong to the general translation context.
QString general(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// One row of the filter table; patterns holds space-separated wildcards that both the row's own
// entry and the combined entry use.
struct Format {
    const char* name;
    const char* patterns;
    bool written;  // a destination may have it
};

// What the runs read, by content, and which of them they write, by extension.
const Format kFormats[] = {
    {"WAVE", "*.wav", true},
    {"FLAC", "*.flac", true},
    {"MP3", "*.mp3", true},
    {"Ogg Opus", "*.ogg *.opus", true},
    {"M4A/AAC", "*.m4a *.aac", false},
    {"WebM", "*.webm", false},
    {"MP4", "*.mp4", false},
    {"Matroska", "*.mka *.mkv", false},
    {"AIFF", "*.aif *.aiff", false},
    {"CAF", "*.caf", false},
    {"Wave64", "*.w64", false},
    {"RF64", "*.rf64", false},
};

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
    // The designed height loses each hidden frame's maximum height, and fixing the minimum and
    // maximum to the result keeps the dialog from being resized taller.
    int height = dialog.height();
    dialog.setWindowTitle(QStringLiteral("Trevalin - ") + title);

    if (inputName) {
        open_input_file(inputName, &form, &dialog);
    } else {
        // Filling the hidden edit with text lets the test that enables OK, which needs both edits
        // non-empty, pass when only one direction is shown.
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

    // The connections are kept so that they can be removed as soon as exec returns, before the
    // records are reset.
    const QMetaObject::Connection browseIn =
        connect(form.pushButton_browsein, &QPushButton::clicked, this, [this] { open_input_file(); });
    const QMetaObject::Connection browseOut =
        connect(form.pushButton_browseout, &QPushButton::clicked, this, [this] { open_output_file(); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    disconnect(browseIn);
    disconnect(browseOut);
    // The records point at the stack-allocated form and dialog and the caller's strings; resetting
    // them leaves a later call without arguments nothing to browse.
    input_ = Direction();
    output_ = Direction();
    return accepted;
}

void WaveFileSelector::open_input_file(QString* s, void* ui_, void* dlg_)
{
    // A call with a string only records where the answer goes; a call without one browses the
    // recorded direction, if there is one.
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

QStringList WaveFileSelector::nameFilters(bool save)
{
    QStringList patterns;
    QStringList filters;
    for (const Format& format : kFormats) {
        // A save list keeps only the written formats, which are WAVE, FLAC, MP3 and Ogg Opus.
        if (save && !format.written)
            continue;
        patterns << QLatin1String(format.patterns);
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(format.name), QLatin1String(format.patterns));
    }
    // The combined entry goes first, so the picker starts on it; when saving it covers *.wav
    // *.flac *.mp3 *.ogg *.opus.
    filters.prepend(QStringLiteral("%1 (%2)").arg(general(QT_TRANSLATE_NOOP("QObject", "Ficheiros de áudio")),
                                                  patterns.join(QLatin1Char(' '))));
    return filters;
}

QString WaveFileSelector::withExtension(const QString& path)
{
    // The extension says the format; a name without one is written as WAVE.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".wav");
}

void WaveFileSelector::browse(const Direction& d, bool save)
{
    // QFileDialog takes several filters as one string separated by ";;".
    const QString filter = nameFilters(save).join(QStringLiteral(";;"));
    const QString answer =
        save ? withExtension(QFileDialog::getSaveFileName(d.dialog, general("Guardar ficheiro de áudio..."),
                                                          lastFolder, filter))
             : QFileDialog::getOpenFileName(d.dialog, general("Abrir ficheiro de áudio..."), lastFolder, filter);
    *d.name = answer;
    // A source must exist to set the folder; a destination may be a new file.
    const QFileInfo info(answer);
    if (!answer.isEmpty() && (save || info.exists()))
        lastFolder = info.absolutePath();
    (save ? d.form->lineEditOut : d.form->lineEditIn)->setText(QDir::toNativeSeparators(answer));
    // OK is enabled only while both edits hold text, either a path or the placeholder of a hidden
    // direction.
    d.form->pushButton_ok->setEnabled(!d.form->lineEditIn->text().isEmpty() &&
                                      !d.form->lineEditOut->text().isEmpty());
}
