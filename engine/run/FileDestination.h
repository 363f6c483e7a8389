// FileDestination: a run's output: a file locked against a second writer, written under a hidden
// name through the sink its format asks for and given its name only when complete; or a stream
// the caller opened (standard output).
#pragma once

#include "AudioSink.h"
#include "OutputFile.h"
#include "RunError.h"
#include "SinkFormat.h"

#include <cstdio>
#include <memory>
#include <string>

class FileDestination {
public:
    // False with error set (the code and the cause) when the file cannot be made or written.
    bool open(const std::string& path, OutputFile::Placement placement, const SinkFormat& format, RunError& error);
    bool openStream(std::FILE* stream, const SinkFormat& format, RunError& error);

    // From here on the sink takes samples at `rate` and converts them to the format's rate; false
    // with error set.
    bool convertFrom(int rate, RunError& error);

    // The sink to write to while open; null otherwise.
    AudioSink* sink() const { return sink_.get(); }
    bool isOpen() const { return sink_ != nullptr; }
    // Finishes the format's file; false with error set. The file keeps whatever name it has.
    bool close(RunError& error);
    // Closes and gives the file its name (replace false keeps a file made meanwhile under it);
    // false with error set, the written file still this object's: discard() or keep() it.
    bool commit(bool replace, RunError& error);
    // Closes and leaves the written file where it is, under whatever name it has.
    void keep();
    // Closes and removes what this run created (never the user's file).
    void discard();

    const OutputFile& file() const { return file_; }

private:
    OutputFile file_;
    std::unique_ptr<AudioSink> sink_;
    SinkFormat format_;
};
