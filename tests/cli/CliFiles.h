// CliFiles: the small sources and the file contents that the trevalin-cli tests compare.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CliFiles {
public:
    // A voiced-speech-like signal; each seed gives another pitch and vowel.
    static std::vector<float> voice(int frames, int seed);
    // The pitch of a steadily voiced signal at rate: the median over frames across its middle; 0
    // when too few of them are clearly voiced.
    static double pitchOf(const std::vector<float>& x, int rate);
    static QByteArray bytes(const QString& path);
    // The names of the files in dir, hidden ones too.
    static QStringList names(const QString& dir);
    // The hidden file beside destination that a run writes until its output is complete, or an
    // empty string while there is none.
    static QString partOf(const QString& destination);
};
