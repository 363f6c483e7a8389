// VoicePreset: a voice's effect settings as a small INI file, read and written: the files of
// trevalin-cli --preset and the voices of the window alike.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class VoicePreset {
    Q_DECLARE_TR_FUNCTIONS(VoicePreset)

public:
    static const char* const kGroup;
    static const char* const kStrengthKey;

    // The name of a kind the catalogue contains.
    static const char* effectName(unsigned kind);
    // The effect of a name (any letter case) or an index; false when there is none.
    static bool effectIndex(const QString& text, unsigned& kind);

    // Reads the file's group; false with error() set when the file or one of its values is not
    // understood. Keys the file leaves out stay unset.
    bool read(const QString& path);
    QString error() const { return error_; }
    // The file's text: the keys that are set.
    QString text() const;

    std::optional<unsigned> effect;
    std::optional<int> strength;
    std::optional<bool> bypass;
    std::optional<int> buffer;

private:
    bool fail(const QString& message);

    QString error_;
};
