// libFuzzer entry: any file or stream handed to the WAVE reader is refused or read within its bounds.
#include "WaveStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Varies the request size with the input, including zero and negative requests.
void readSome(WaveStream& reader, std::size_t size)
{
    std::vector<float> out(4096);
    const int sizes[] = {1, 7, 0, 512, -5, 4096, 3};
    for (int call = 0; call < 64; ++call) {
        const int n = sizes[(call + size) % 7];
        if (reader.readFrames(out.data(), n) <= 0 && n > 0)
            break;
    }
    reader.closeRead();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/trevalin-wave-fuzz-" + std::to_string(::getpid()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    WaveStream reader;
    if (reader.openRead(path.c_str()))
        readSome(reader, size);
    std::remove(path.c_str());

    // The same bytes as a stream read in order, as from a pipe.
    if (size > 0) {
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (stream) {
            WaveStream streamReader;
            if (streamReader.openReadStream(stream))
                readSome(streamReader, size);
            std::fclose(stream);
        }
    }
    return 0;
}
