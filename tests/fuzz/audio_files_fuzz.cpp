// libFuzzer entry: any bytes handed to AudioFiles as a file or as standard input are refused or
// read within their bounds by whichever reader takes them (the project's WAVE reader, libsndfile,
// FFmpeg), first channel or mixed; a refusal or damage says why.
#include "AudioFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A finding is a crash, so that libFuzzer keeps the input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readAll(AudioSource& source, std::size_t size)
{
    check(source.rate() > 0 && source.channels() > 0);
    std::vector<float> out(4096);
    const int sizes[] = {1, 777, 4096, 3, 512};
    // Bounded: a header may promise hours of sound.
    long long left = 1 << 20;
    for (int call = 0; left > 0; ++call) {
        const int n = sizes[(call + size) % 5];
        const int got = source.read(out.data(), n);
        check(got >= 0 && got <= n);
        const float progress = source.progress();
        check(progress >= 0.0f && progress <= 1.0f);
        if (got < n)
            break;
        left -= got;
    }
    if (source.error())
        check(source.error().kind != SourceError::Kind::Damaged || source.error().seconds >= 0.0);
}

void checkRefusal(const SourceError& error)
{
    check(error.kind != SourceError::Kind::None);
    if (error.kind == SourceError::Kind::Codec)
        check(!error.detail.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/trevalin-audio-fuzz-" + std::to_string(::getpid()) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    AudioFiles::SourceOptions options;
    options.mix = size % 2 == 1;
    SourceError error;
    if (auto source = AudioFiles::openSource(path, options, error))
        readAll(*source, size);
    else
        checkRefusal(error);
    std::remove(path.c_str());

    // The same bytes read once in order, as from standard input.
    if (size > 0) {
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (stream) {
            SourceError streamError;
            if (auto source = AudioFiles::openStreamSource(stream, options, streamError))
                readAll(*source, size);
            else
                checkRefusal(streamError);
            std::fclose(stream);
        }
    }
    return 0;
}
