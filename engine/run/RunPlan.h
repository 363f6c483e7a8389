// RunPlan: what a run is asked to do: where the audio comes from and goes to (a file, or the
// card), and the card's side in one StreamConfig.
#pragma once

#include "StreamConfig.h"

#include <string>

struct RunPlan {
    enum class Mode { CardToCard, CardToFile, FileToCard, FileToFile };

    std::string input;   // empty: the card
    std::string output;  // empty: the card
    StreamConfig stream;

    Mode mode() const
    {
        if (input.empty())
            return output.empty() ? Mode::CardToCard : Mode::CardToFile;
        return output.empty() ? Mode::FileToCard : Mode::FileToFile;
    }
    bool usesStream() const { return mode() != Mode::FileToFile; }

    // Whether a destination's extension names a format runs write.
    static bool isWritablePath(const std::string& path);
    // The same file under both names: the same spelling, a link to it, or another hard link.
    static bool sameFile(const std::string& a, const std::string& b);
};
