// SourceError: why a source could not be opened or read on, in terms the caller turns into words.
#pragma once

#include <string>

struct SourceError {
    enum class Kind {
        None,
        System,    // the system refused (systemError)
        Format,    // a format the reader knows but does not take (detail: the reader's reason)
        NotAudio,  // no audio format this build reads
        Codec,     // a container whose codec this build cannot decode (detail: the codec's name)
        Damaged,   // reading stopped at `seconds` into the source (detail: the decoder's words)
    };

    Kind kind = Kind::None;
    int systemError = 0;
    std::string detail;
    double seconds = 0.0;

    explicit operator bool() const { return kind != Kind::None; }
};
