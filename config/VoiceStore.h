// VoiceStore: the voices by name: a few shipped with the program and the user's own, saved as
// preset files in the settings folder, where trevalin-cli --preset finds them too.
#pragma once

#include "VoicePreset.h"

#include <QString>
#include <QStringList>
#include <QVector>

class VoiceStore {
public:
    struct Voice {
        QString name;
        unsigned effect = 0;
        int strength = 0;
        bool bypass = false;
        bool saved = false;  // a file of the user's, not one of the shipped voices

        VoicePreset preset() const;
    };

    // The voices' files: "NAME.ini" in the folder "voices" beside the settings file.
    static QString folder();
    static QString pathOf(const QString& name);
    // A name that is also a file name of its own in the folder: not empty, no "/", no leading "."
    // or space, at most kMaxNameLength characters.
    static bool isName(const QString& name);
    static constexpr int kMaxNameLength = 40;

    // The shipped voices, then the user's by name; a file under a shipped voice's name takes that
    // voice's place. A file that is not a voice (unreadable, an unknown effect, a strength outside
    // the effect's range) is left out.
    void load();
    const QVector<Voice>& voices() const { return voices_; }
    QStringList names() const;
    // The voice of this name in any letter case; null when there is none.
    const Voice* find(const QString& name) const;
    // The name of the first voice with these settings; empty when none has them.
    QString nameOf(unsigned effect, int strength, bool bypass) const;
    // Writes the voice's file (a voice of that name is replaced) and loads the store again; false
    // with error() set when the file cannot be written.
    bool save(const Voice& voice);
    QString error() const { return error_; }

private:
    QVector<Voice> voices_;
    QString error_;
};
