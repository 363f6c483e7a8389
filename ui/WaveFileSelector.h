// WaveFileSelector: runs the audio file dialog and its browse actions for the main window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
class fileDialog;

class WaveFileSelector : public QObject {
    Q_OBJECT

public:
    explicit WaveFileSelector(QObject* parent = nullptr);

    // Asks for a source (inputName given) and/or destination (outputName given) file in a modal
    // dialog titled "Trevalin - " + title. Returns whether the user confirmed with "Ok".
    bool selectWaveFiles(QWidget* window, QString* inputName, QString* outputName, const QString& title);

    // The browse filters: every format first, then one by one; a destination's only those written.
    static QStringList nameFilters(bool save);
    // A destination's name as written: with ".wav" when it has no extension.
    static QString withExtension(const QString& path);

    // Folder of the last file chosen, shared by both directions; browsing starts there.
    QString lastFolder;

public slots:
    // With a string, records where the chosen source name goes; without one, browses for it.
    void open_input_file(QString* s = nullptr, void* ui_ = nullptr, void* dlg_ = nullptr);
    void open_output_file(QString* s = nullptr, void* ui_ = nullptr, void* dlg_ = nullptr);

private:
    struct Direction {
        QString* name = nullptr;
        fileDialog* form = nullptr;
        QDialog* dialog = nullptr;
    };

    void browse(const Direction& d, bool save);

    Direction input_;
    Direction output_;
};
