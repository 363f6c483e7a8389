// CliPreset: the effect settings of a trevalin-cli run as a small INI file, read and written.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class CliPreset {
    Q_DECLARE_TR_FUNCTIONS(CliPreset)

public:
    static const char* const kGroup;
    static const char* const kStrengthKey;

    // Reads the file's group; false with error() set when the file or one of its values is not
    // understood. Keys the file leaves out stay unset.
    bool read(const QString& path);
    QString error() const { return error_; }
    // The file's text, every key set.
    QString text() const;

    std::optional<unsigned> effect;
    std::optional<int> strength;
    std::optional<bool> bypass;
    std::optional<int> buffer;

private:
    bool fail(const QString& message);

    QString error_;
};
