// WaveStream: round trips, sample conversion, header sizes, chunk walking and hostile files.
#include "WaveStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian: the low byte first; bits above 16 are dropped by the casts.
void append16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// Low half first, so the 32-bit value is little-endian as a whole.
void append32(Bytes& b, std::uint32_t v)
{
    append16(b, v & 0xFFFFu);
    append16(b, v >> 16);
}

// Exactly four characters, with no terminator.
void appendId(Bytes& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

// Little-endian 32-bit value from four bytes at the offset; the caller makes sure all four exist.
std::uint32_t read32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One RIFF chunk; size overrides the stored size, and an odd body gets its pad byte.
Bytes chunk(const char* id, const Bytes& body, std::int64_t size = -1)
{
    Bytes b;
    appendId(b, id);
    // A stored size different from the body's length lets the tests build files that claim more or
    // less than they hold.
    append32(b, size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte is not counted in the stored size: a 25-byte body gives a 34-byte chunk whose
    // size field says 25.
    if (body.size() % 2)
        b.push_back(0);
    return b;
}

Bytes fmtBody(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits)
{
    Bytes b;
    append16(b, format);
    append16(b, channels);
    append32(b, rate);
    // Byte rate and block align follow from the other fields: 8000 Hz, one channel, 16 bits gives
    // 16000 and 2.
    append32(b, rate * channels * bits / 8);
    append16(b, channels * bits / 8);
    append16(b, bits);
    return b;
}

Bytes fmtChunk(unsigned channels = 1, unsigned bits = 16, std::uint32_t rate = 8000)
{
    // Format code 1, integer PCM; by default one channel, 16 bits and 8000 Hz.
    return chunk("fmt ", fmtBody(1, channels, rate, bits));
}

// Extensible format whose sub-format GUID starts with the given code.
Bytes extensibleChunk(unsigned subFormat, unsigned channels, unsigned bits)
{
    Bytes b = fmtBody(0xFFFE, channels, 8000, bits);
    // After the 16 common bytes come an extension size of 22, the valid bits, a channel mask and a
    // 16-byte sub-format GUID, whose first two bytes carry the code.
    append16(b, 22);
    append16(b, bits);
    append32(b, channels == 1 ? 4 : 3);
    append16(b, subFormat);
    const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + sizeof tail);
    return chunk("fmt ", b);
}

// The RIFF size counts "WAVE" and the chunks but not the 8 bytes of its own header.
Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes body;
    appendId(body, "WAVE");
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    appendId(b, "RIFF");
    append32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes pcm16(const std::vector<int>& values)
{
    Bytes b;
    for (int v : values)
        append16(b, static_cast<unsigned>(v) & 0xFFFFu);
    return b;
}

// Values 1..n, so every frame read can be told apart from padding.
std::vector<int> ramp(int n, int first = 1)
{
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = first + i;
    return v;
}

class WaveStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A directory of its own for each test, made by mkdtemp.
        std::string pattern = ::testing::TempDir() + "wavestream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // Only files registered through path are removed, so the rmdir after them finds the
        // directory empty.
        for (const std::string& f : files_)
            std::remove(f.c_str());
        rmdir(dir_.c_str());
    }

    std::string path(const std::string& name)
    {
        // Registers the file for removal without creating it.
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }
    std::string store(const std::string& name, const Bytes& bytes)
    {
        const std::string p = path(name);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static Bytes load(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads to the end in small requests; stops after a bounded number of calls.
    static std::vector<float> readAll(WaveStream& w)
    {
        std::vector<float> all;
        // Requests of 7 frames, which do not divide the files' lengths, so the last read is a
        // short one.
        float block[7];
        // The bound stops a reader that never reports its end from hanging the test.
        for (int calls = 0; calls < 100000; ++calls) {
            const int got = w.readFrames(block, 7);
            EXPECT_GE(got, 0);
            EXPECT_LE(got, 7);
            // Zero means the end; padding of a short last read is not appended, since only got
            // samples are kept.
            if (got <= 0)
                break;
            all.insert(all.end(), block, block + got);
        }
        return all;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(WaveStreamTest, WrittenSamplesReadBackScaledAndClipped)
{
    const std::string p = path("round.wav");
    // Values out of range, NaN and infinity, besides ordinary ones.
    std::vector<float> in = {1.0f, -1.0f, 1.5f, -1.5f, -0.99999f, 0.5f, 0.0f, 0.25f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    {
        WaveStream w;
        ASSERT_TRUE(w.openWrite(p.c_str(), 22050));
        ASSERT_TRUE(w.writeSamples(in.data(), static_cast<int>(in.size())));
        ASSERT_TRUE(w.closeWrite());
    }
    const std::vector<float> clipped = {1.0f, -1.0f, 1.0f, -1.0f, -0.99999f, 0.5f, 0.0f, 0.25f, 0.0f, 1.0f};
    // writeSamples clips the caller's buffer in place: ±1.5 become ±1, NaN becomes 0 and infinity
    // 1; the comparison would fail on a NaN left in place.
    EXPECT_EQ(in, clipped);

    const Bytes file = load(p);
    // 44 bytes of header and two bytes per sample.
    ASSERT_EQ(file.size(), 44u + 2 * in.size());
    // Scaled by 32767 and cut toward zero: 0.5 gives 16383, 0.25 gives 8191, -0.99999 gives
    // -32766, and -1 gives -32767, never -32768.
    const std::vector<int> stored = {32767, -32767, 32767, -32767, -32766, 16383, 0, 8191, 0, 32767};
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(file[44 + 2 * i] | file[45 + 2 * i] << 8), stored[i]) << i;

    WaveStream r;
    ASSERT_TRUE(r.openRead(p.c_str()));
    EXPECT_EQ(r.sampleRate(), 22050);
    EXPECT_EQ(r.channels(), 1);
    EXPECT_EQ(r.bitsPerSample(), 16);
    std::vector<float> out(stored.size());
    ASSERT_EQ(r.readFrames(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(out[i], static_cast<float>(stored[i]) * (1.0f / 32767.0f)) << i;
    EXPECT_TRUE(r.closeRead());
    EXPECT_FALSE(r.isReadOpen());
    // A closed reader reports a rate of 0.
    EXPECT_EQ(r.sampleRate(), 0);
}

TEST_F(WaveStreamTest, HeaderSizesAreStoredAtCloseAndByTheDestructor)
{
    const std::string closed = path("closed.wav");
    const std::string destroyed = path("destroyed.wav");
    std::vector<float> block(1000, 0.1f);
    {
        WaveStream a;
        ASSERT_TRUE(a.openWrite(closed.c_str(), 44100));
        ASSERT_TRUE(a.writeSamples(block.data(), 600));
        ASSERT_TRUE(a.writeSamples(block.data(), 400));
        EXPECT_TRUE(a.closeWrite());
        EXPECT_FALSE(a.isWriteOpen());
        // A second close fails, as does a write after closing.
        EXPECT_FALSE(a.closeWrite());
        EXPECT_FALSE(a.writeSamples(block.data(), 1));

        WaveStream b;
        ASSERT_TRUE(b.openWrite(destroyed.c_str(), 44100));
        EXPECT_TRUE(b.isWriteOpen());
        ASSERT_TRUE(b.writeSamples(block.data(), 1000));
        // A write of no samples succeeds.
        ASSERT_TRUE(b.writeSamples(block.data(), 0));
    }
    for (const std::string& p : {closed, destroyed}) {
        const Bytes h = load(p);
        // 44 bytes of header and 1000 samples of two bytes, whether the header was finished by
        // closeWrite or by the destructor.
        ASSERT_EQ(h.size(), 2044u) << p;
        EXPECT_EQ(std::string(h.begin(), h.begin() + 16), std::string("RIFF\xF4\x07\0\0WAVEfmt ", 16));
        // The RIFF size is the file size less 8: 2044 - 8 = 2036.
        EXPECT_EQ(read32(h, 4), 2036u);
        EXPECT_EQ(read32(h, 16), 16u);
        EXPECT_EQ(read32(h, 20), 1u | 1u << 16);  // PCM, one channel
        EXPECT_EQ(read32(h, 24), 44100u);
        // 44100 samples per second of two bytes each.
        EXPECT_EQ(read32(h, 28), 88200u);
        EXPECT_EQ(read32(h, 32), 2u | 16u << 16);  // block align, bits
        EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
        // 1000 samples of two bytes.
        EXPECT_EQ(read32(h, 40), 2000u);
    }
}

TEST_F(WaveStreamTest, WriterRefusesBadArguments)
{
    WaveStream w;
    float s = 0.5f;
    // Writing before any file is open is refused.
    EXPECT_FALSE(w.writeSamples(&s, 1));
    EXPECT_FALSE(w.openWrite(nullptr, 8000));
    EXPECT_FALSE(w.openWrite(path("zero.wav").c_str(), 0));
    // A path in a directory that does not exist.
    EXPECT_FALSE(w.openWrite((dir_ + "/missing/x.wav").c_str(), 8000));
    EXPECT_FALSE(w.isWriteOpen());

    const std::string p = path("args.wav");
    ASSERT_TRUE(w.openWrite(p.c_str(), 8000));
    // A negative count or a null buffer is refused while the file stays open for the valid write
    // after them.
    EXPECT_FALSE(w.writeSamples(&s, -1));
    EXPECT_FALSE(w.writeSamples(nullptr, 4));
    ASSERT_TRUE(w.writeSamples(&s, 1));
    // Opening again closes the first file with its header complete.
    ASSERT_TRUE(w.openWrite(path("second.wav").c_str(), 8000));
    // The first file's data size is stored: one sample, two bytes.
    EXPECT_EQ(read32(load(p), 40), 2u);
}

TEST_F(WaveStreamTest, StereoGivesTheLeftChannelInCompleteFrames)
{
    // Left 100, 200, ...; right negative; the last frame lacks its right sample.
    std::vector<int> v;
    for (int i = 1; i <= 5; ++i) {
        v.push_back(100 * i);
        v.push_back(-7 * i);
    }
    // Eleven samples: five whole stereo frames and one left sample without its right.
    v.push_back(600);
    const std::string p = store("stereo.wav", riff({fmtChunk(2), chunk("data", pcm16(v))}));
    WaveStream r;
    ASSERT_TRUE(r.openRead(p.c_str()));
    EXPECT_EQ(r.channels(), 2);
    float out[8];
    // Eight frames asked for, five given: the half frame is dropped.
    ASSERT_EQ(r.readFrames(out, 8), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], static_cast<float>(100 * (i + 1)) * (1.0f / 32767.0f));
    // The rest of the request is filled with silence.
    EXPECT_EQ(out[5], 0.0f);
    EXPECT_EQ(r.readFrames(out, 8), 0);
}

TEST_F(WaveStreamTest, EightBitCentresOn128)
{
    // 64 samples at the centre value, then the lowest, the highest and one above the centre.
    Bytes data(64, 128);
    data.push_back(0);
    data.push_back(255);
    data.push_back(129);
    const std::string p = store("eight.wav", riff({fmtChunk(1, 8), chunk("data", data)}));
    WaveStream r;
    ASSERT_TRUE(r.openRead(p.c_str()));
    EXPECT_EQ(r.bitsPerSample(), 8);
    // Filled with 9.0 so that an unwritten slot would show.
    std::vector<float> out(67, 9.0f);
    ASSERT_EQ(r.readFrames(out.data(), 67), 67);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out[i], 0.0f);
    // Scaled by 1/127 around 128: 0 gives -128/127, a little below -1, and is not clipped; 255
    // gives exactly 1.
    EXPECT_EQ(out[64], -128.0f * (1.0f / 127.0f));
    EXPECT_EQ(out[65], 1.0f);
    EXPECT_EQ(out[66], 1.0f / 127.0f);
}

TEST_F(WaveStreamTest, ShortReadIsPaddedWithSilenceThenEnds)
{
    const std::string p = store("short.wav", riff({fmtChunk(), chunk("data", pcm16(ramp(612)))}));
    WaveStream r;
    ASSERT_TRUE(r.openRead(p.c_str()));
    std::vector<float> out(512);
    ASSERT_EQ(r.readFrames(out.data(), 512), 512);
    // Filled with 5.0 so that the silence padding shows.
    std::fill(out.begin(), out.end(), 5.0f);
    // Only samples 513 to 612 are left, so 100 frames come back and the other 412 slots are set to
    // zero.
    ASSERT_EQ(r.readFrames(out.data(), 512), 100);
    EXPECT_EQ(out[0], 513.0f * (1.0f / 32767.0f));
    EXPECT_EQ(out[99], 612.0f * (1.0f / 32767.0f));
    for (int i = 100; i < 512; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(r.readFrames(out.data(), 512), 0);
    // At the end the request is still filled with silence: out[0] held sample 513 before this
    // call.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(r.readFrames(out.data(), 0), 0);
    EXPECT_EQ(r.readFrames(out.data(), -3), 0);
    // An empty request, a negative count and a null buffer all give 0.
    EXPECT_EQ(r.readFrames(nullptr, 4), 0);
}

TEST_F(WaveStreamTest, UnsupportedFormatsAreNamedOnStandardError)
{
    struct Case {
        const char* name;
        Bytes format;
        const char* message;
    };
    // Code 3 is IEEE float; for the extensible case the message names the container's tag, 0xFFFE,
    // not the sub-format inside it.
    const std::vector<Case> cases = {
        {"float", chunk("fmt ", fmtBody(3, 1, 8000, 32)), "Formato de audio nao suportado: 3\n"},
        {"extensible-float", extensibleChunk(3, 1, 32), "Formato de audio nao suportado: 65534\n"},
    };
    for (const Case& c : cases) {
        const std::string p = store(std::string(c.name) + ".wav", riff({c.format, chunk("data", Bytes(64))}));
        WaveStream r;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(r.openRead(p.c_str())) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_FALSE(r.isReadOpen());
        // A refused file leaves the reader closed and its rate at 0.
        EXPECT_EQ(r.sampleRate(), 0);
    }
}

// A chunk after samples of unknown length that claims 8 bytes short of 4 GiB: its size plus its
// header must not wrap round to a step of nothing while the chunks behind the samples are looked for.
TEST_F(WaveStreamTest, AHugeChunkAfterUnsizedSamplesEndsTheSearch)
{
    const Bytes data = pcm16(ramp(6));
    // Data size 0 marks samples of unknown length; the LIST size plus its 8-byte header comes to
    // 2^32, which is 0 in 32-bit arithmetic.
    const std::string p = store("huge-chunk.wav", riff({fmtChunk(), chunk("data", data, 0),
                                                         chunk("LIST", Bytes(4, 'x'), 0xFFFFFFF8)}));
    WaveStream r;
    ASSERT_TRUE(r.openRead(p.c_str()));
    const std::vector<float> got = readAll(r);
    // Only the six samples are required; the reader may take further bytes as sound here.
    ASSERT_GE(got.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(got[static_cast<size_t>(i)], static_cast<float>(ramp(6)[static_cast<size_t>(i)]) / 32767.0f);
}

TEST_F(WaveStreamTest, ChunksAreWalkedToTheSampleData)
{
    Bytes info;
    appendId(info, "INFO");
    info.resize(25, 'x');  // odd: followed by a pad byte
    const Bytes data = pcm16(ramp(6));
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"list-before-data", {fmtChunk(), chunk("LIST", info), chunk("data", data)}, ramp(6)},
        {"fact-and-odd-junk", {chunk("JUNK", Bytes(3, 0xEE)), fmtChunk(), chunk("fact", Bytes(4, 0x77)),
                               chunk("odd ", Bytes(1, 0x55)), chunk("data", data)}, ramp(6)},
        {"trailing-chunk", {fmtChunk(), chunk("data", data), chunk("LIST", info)}, ramp(6)},
        {"long-fmt", {chunk("fmt ", [] { Bytes b = fmtBody(1, 1, 8000, 16); b.resize(18); return b; }()),
                      chunk("data", data)}, ramp(6)},
        {"data-size-zero", {fmtChunk(), chunk("data", data, 0)}, ramp(6)},
        // A writer that never set the size, then put its tags after the samples.
        {"data-size-zero-then-tags", {fmtChunk(), chunk("data", data, 0), chunk("LIST", info)}, ramp(6)},
        {"data-size-zero-then-two-chunks",
         {fmtChunk(), chunk("data", data, 0), chunk("LIST", info), chunk("id3 ", Bytes(10, 0x49))}, ramp(6)},
        {"data-size-too-large", {fmtChunk(), chunk("data", data, 1 << 20)}, ramp(6)},
        {"extensible-pcm", {extensibleChunk(1, 1, 16), chunk("data", data)}, ramp(6)},
    };
    for (const Case& c : cases) {
        const std::string p = store(std::string(c.name) + ".wav", riff(c.chunks));
        WaveStream r;
        ASSERT_TRUE(r.openRead(p.c_str())) << c.name;
        EXPECT_EQ(r.sampleRate(), 8000) << c.name;
        const std::vector<float> got = readAll(r);
        std::vector<float> want;
        for (int v : c.expected)
            want.push_back(static_cast<float>(v) * (1.0f / 32767.0f));
        // Exactly the six values: chunks after samples of unknown length are not taken as sound.
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST_F(WaveStreamTest, ReopeningReadsTheNewFile)
{
    const std::string a = store("a.wav", riff({fmtChunk(1, 16, 8000), chunk("data", pcm16({10, 11}))}));
    // One stereo 8-bit frame: left 200, right 0.
    const std::string b = store("b.wav", riff({fmtChunk(2, 8, 16000), chunk("data", Bytes{200, 0})}));
    WaveStream r;
    ASSERT_TRUE(r.openRead(a.c_str()));
    ASSERT_TRUE(r.openRead(b.c_str()));
    EXPECT_EQ(r.sampleRate(), 16000);
    EXPECT_EQ(r.channels(), 2);
    EXPECT_EQ(r.bitsPerSample(), 8);
    float out[2];
    EXPECT_EQ(r.readFrames(out, 2), 1);
    // 200 - 128 = 72, scaled by 1/127.
    EXPECT_EQ(out[0], 72.0f * (1.0f / 127.0f));

    // A null path, a missing file and a directory each fail.
    EXPECT_FALSE(r.openRead(nullptr));
    EXPECT_FALSE(r.openRead((dir_ + "/none.wav").c_str()));
    EXPECT_FALSE(r.openRead(dir_.c_str()));
    // A failed reopen leaves nothing open, not even the file b that was open before it.
    EXPECT_FALSE(r.isReadOpen());
    EXPECT_EQ(r.readFrames(out, 2), 0);
    // Closing when nothing is open fails.
    EXPECT_FALSE(r.closeRead());
}

// Bytes waiting in a pipe whose writer has finished, as a stdio stream that cannot seek.
class PipedBytes {
public:
    // All bytes are written and the write end closed, so the reader meets end of file right after
    // the last byte.
    explicit PipedBytes(const Bytes& bytes)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // Small enough for the pipe's buffer, so the write never waits for the reader.
        EXPECT_LT(bytes.size(), std::size_t(60000));
        EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fds[1]);
        // A stdio stream on the read end of a pipe, which cannot seek.
        stream = fdopen(fds[0], "rb");
    }
    // The stream belongs to PipedBytes and is closed here, after each test has finished with it.
    ~PipedBytes() { std::fclose(stream); }
    std::FILE* stream;
};

TEST_F(WaveStreamTest, StreamIsReadUpToItsDataSizeOrToItsEnd)
{
    Bytes info;
    appendId(info, "INFO");
    info.resize(25, 'x');
    const Bytes data = pcm16(ramp(300));
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        unsigned channels;
        int samples;  // how many of the 300 come out
    };
    const std::vector<Case> cases = {
        {"exact-size", {fmtChunk(), chunk("data", data)}, 1, 300},
        {"size-zero", {fmtChunk(), chunk("data", data, 0)}, 1, 300},
        {"pipe-placeholder", {fmtChunk(), chunk("data", data, 0x7FFFF000)}, 1, 300},
        {"all-ones", {fmtChunk(), chunk("data", data, 0xFFFFFFFF)}, 1, 300},
        {"size-smaller-than-sent", {fmtChunk(), chunk("data", data, 8)}, 1, 4},
        {"chunks-before-data", {chunk("JUNK", Bytes(5000, 0xEE)), fmtChunk(), chunk("LIST", info), chunk("data", data)}, 1, 300},
        // A whole file sent down a pipe, with its tags after the samples: the tags are no sound.
        {"chunks-after-data", {fmtChunk(), chunk("data", data), chunk("LIST", info), chunk("id3 ", Bytes(40, 0x49))}, 1, 300},
        {"stereo", {fmtChunk(2), chunk("data", data, 0)}, 2, 300},
    };
    for (const Case& c : cases) {
        PipedBytes pipe(riff(c.chunks));
        WaveStream r;
        ASSERT_TRUE(r.openReadStream(pipe.stream)) << c.name;
        EXPECT_EQ(r.channels(), static_cast<int>(c.channels)) << c.name;
        std::vector<float> want;
        // For stereo, the left samples are the odd ramp values 1, 3, 5 … 299: 150 frames.
        for (int v = 1; v <= c.samples; v += static_cast<int>(c.channels))
            want.push_back(static_cast<float>(v) * (1.0f / 32767.0f));
        EXPECT_EQ(readAll(r), want) << c.name;
        EXPECT_TRUE(r.closeRead()) << c.name;
        // The stream is the caller's: still open after closeRead.
        EXPECT_NE(fcntl(fileno(pipe.stream), F_GETFD), -1) << c.name;
    }
}

TEST_F(WaveStreamTest, StreamWithoutSampleDataIsRefused)
{
    const Bytes data = pcm16(ramp(4));
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"data-before-fmt", riff({chunk("data", data), fmtChunk()})},
        {"no-data", riff({fmtChunk()})},
        {"float-format", riff({chunk("fmt ", fmtBody(3, 1, 8000, 32)), chunk("data", data)})},
        {"not-riff", Bytes(64, 0x41)},
        {"cut-in-a-chunk", [&] { Bytes b = riff({chunk("LIST", Bytes(200, 1)), fmtChunk(), chunk("data", data)}); b.resize(100); return b; }()},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        PipedBytes pipe(c.second);
        WaveStream r;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(r.openReadStream(pipe.stream)) << c.first;
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.isReadOpen()) << c.first;
        float out[4];
        // A refused stream reads nothing.
        EXPECT_EQ(r.readFrames(out, 4), 0) << c.first;
    }
    WaveStream r;
    EXPECT_FALSE(r.openReadStream(nullptr));
}

// What a stream's header says once written: a pipe and an appending file keep the placeholder
// that readers take as "to the end"; a regular file gets its real sizes back.
TEST_F(WaveStreamTest, StreamHeaderSizesFitWhatTheStreamCanDo)
{
    struct Case {
        const char* name;
        const char* mode;  // fopen mode of a file; null for a pipe
        std::uint32_t dataSize;
    };
    const std::vector<Case> cases = {
        {"pipe", nullptr, 0x7FFFF000u},
        {"regular-file", "wb", 6u},
        {"appending-file", "ab", 0x7FFFF000u},
    };
    for (const Case& c : cases) {
        int fds[2] = {-1, -1};
        std::FILE* stream = nullptr;
        const std::string p = path(std::string(c.name) + ".wav");
        if (c.mode) {
            stream = std::fopen(p.c_str(), c.mode);
        } else {
            ASSERT_EQ(pipe(fds), 0);
            // The write end of a pipe as the writer's stream.
            stream = fdopen(fds[1], "wb");
        }
        ASSERT_NE(stream, nullptr) << c.name;
        WaveStream w;
        ASSERT_TRUE(w.openWriteStream(stream, 16000)) << c.name;
        float samples[3] = {0.5f, -0.25f, 1.5f};
        ASSERT_TRUE(w.writeSamples(samples, 3)) << c.name;
        ASSERT_TRUE(w.closeWrite()) << c.name;
        // Still the caller's to write to and close.
        EXPECT_EQ(std::fputc(0, stream), 0) << c.name;
        std::fclose(stream);

        Bytes bytes;
        if (c.mode) {
            bytes = load(p);
        } else {
            // One read takes all 51 bytes, since the write end is already closed and they fit in
            // the buffer.
            unsigned char buffer[256];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            close(fds[0]);
            ASSERT_GT(got, 0) << c.name;
            bytes.assign(buffer, buffer + got);
        }
        ASSERT_EQ(bytes.size(), std::size_t(44 + 6 + 1)) << c.name;
        EXPECT_EQ(read32(bytes, 40), c.dataSize) << c.name;
        // The RIFF size is the data size plus 36, the placeholder included: 0x7FFFF000 + 36 still
        // fits in 32 bits.
        EXPECT_EQ(read32(bytes, 4), c.dataSize + 36) << c.name;
        EXPECT_EQ(read32(bytes, 24), 16000u) << c.name;

        // The extra byte is dropped so that the header's sizes, real or placeholder, are what
        // decide what is read back.
        bytes.pop_back();
        PipedBytes back(bytes);
        WaveStream r;
        ASSERT_TRUE(r.openReadStream(back.stream)) << c.name;
        // 1.5 was clipped to 32767 on writing and reads back as 1.0.
        EXPECT_EQ(readAll(r), (std::vector<float>{16383 * (1.0f / 32767.0f), -8191 * (1.0f / 32767.0f), 32767 * (1.0f / 32767.0f)})) << c.name;
    }
    WaveStream w;
    EXPECT_FALSE(w.openWriteStream(nullptr, 16000));
    // A null stream or a rate of 0 is refused.
    EXPECT_FALSE(w.openWriteStream(stdout, 0));
}

// Each file of the corpus is refused or read to its expected length, under the sanitizers too.
TEST(WaveStreamCorpus, MalformedFilesAreRefusedOrReadSafely)
{
    // The directory comes from a macro the build defines.
    const std::string dir = std::string(TREVALIN_TEST_DATA) + "/wave_corpus/";
    std::ifstream manifest(dir + "expected.txt");
    ASSERT_TRUE(manifest.good());
    std::string line;
    int files = 0;
    // Each line names a file, "accept" or another verdict, and the number of frames expected.
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string name, verdict;
        int frames = -1;
        // frames stays -1 when the line has no third field.
        fields >> name >> verdict >> frames;
        ++files;
        WaveStream r;
        ::testing::internal::CaptureStderr();
        const bool opened = r.openRead((dir + name).c_str());
        ::testing::internal::GetCapturedStderr();
        // The file must open exactly when its verdict is accept.
        ASSERT_EQ(opened, verdict == "accept") << name;
        float block[5];
        int total = 0;
        // At most 1000 reads of 5 frames, so a reader that never ends cannot hang the test.
        for (int calls = 0; calls < 1000; ++calls) {
            const int got = r.readFrames(block, 5);
            if (got <= 0)
                break;
            total += got;
        }
        // A refused file must read no frames.
        EXPECT_EQ(total, opened ? frames : 0) << name;
    }
    // Fails if the manifest has no lines, so an empty corpus does not pass unnoticed.
    EXPECT_GT(files, 0);
}

}  // namespace
