// Every format a run reads and writes, through AudioFiles as the run layer uses it: the same voice
// written by each writer (and by Debian's sox and ffmpeg) is read back at its rate and length,
// within the codec's own error, with its tags; the reader is chosen by content; streams read and
// write like files where the format allows.
#include "IoFiles.h"

#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace IoFiles;
using Container = SinkFormat::Container;
using Sample = SinkFormat::Sample;

namespace {

struct Case {
    const char* name;
    const char* file;
    Container container;
    Sample sample;
    int rate;
    const char* formatName;  // what the source says it is, in part
    double maxError;         // largest sample difference, lossless; 0 for a lossy codec
    double minSnrDb;         // lossy: signal to error after alignment
    int lengthSlack;         // frames the decoded length may differ by
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// One 16-bit step, with room for the writer's truncation against the reader's scale.
constexpr double kStep16 = 1.0 / 32767.0 + 1e-7;
constexpr double kStep24 = 1.0 / 8388607.0 + 1e-8;

const Case kWritten[] = {
    {"wave16", "a.wav", Container::Wave, Sample::Pcm16, 16000, "WAVE, 16 bits", kStep16, 0, 0},
    {"wave24", "a.wav", Container::Wave, Sample::Pcm24, 44100, "WAVE, 24 bits", kStep24, 0, 0},
    {"wavefloat", "a.wav", Container::Wave, Sample::Float, 48000, "WAVE, float", 1e-9, 0, 0},
    {"flac16", "a.flac", Container::Flac, Sample::Pcm16, 16000, "FLAC, 16 bits", kStep16, 0, 0},
    {"flac24", "a.flac", Container::Flac, Sample::Pcm24, 96000, "FLAC, 24 bits", kStep24, 0, 0},
    {"flacfloat", "a.flac", Container::Flac, Sample::Float, 22050, "FLAC, 24 bits", kStep24, 0, 0},
    {"opus48k", "a.opus", Container::Opus, Sample::Pcm16, 48000, "Ogg Opus", 0, 12, 0},
    {"opus16k", "a.ogg", Container::Opus, Sample::Pcm16, 16000, "Ogg Opus", 0, 12, 0},
    {"mp3_44k", "a.mp3", Container::Mp3, Sample::Pcm16, 44100, "MP3", 0, 12, 0},
    {"mp3_22k", "a.mp3", Container::Mp3, Sample::Pcm16, 22050, "MP3", 0, 12, 0},
};

class WrittenFormats : public ::testing::TestWithParam<Case> {};

// Reads the file and checks it against what was written.
void expectSame(const Case& c, const std::vector<float>& written, AudioSource& source)
{
    EXPECT_EQ(source.rate(), c.rate);
    EXPECT_EQ(source.channels(), 1);
    EXPECT_NE(source.formatName().find(c.formatName), std::string::npos) << source.formatName();
    const std::vector<float> read = readAll(source);
    EXPECT_FALSE(source.error()) << source.error().detail;
    EXPECT_NEAR(static_cast<double>(read.size()), static_cast<double>(written.size()), c.lengthSlack);
    if (c.maxError > 0) {
        EXPECT_LE(maxAbsDifference(written, read), c.maxError);
    } else {
        const int lag = bestLag(written, read, c.rate / 20);
        EXPECT_LE(std::abs(lag), c.lengthSlack + 1) << "the decoder's delay is not taken off";
        EXPECT_GE(snrDb(written, read, lag), c.minSnrDb);
    }
    EXPECT_FLOAT_EQ(source.progress(), 1.0f);
}

TEST_P(WrittenFormats, ReadBackAtRateLengthAndWithinTheCodecsError)
{
    const Case& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<float> written = voice(c.rate, 1.5);
    SinkFormat format;
    format.container = c.container;
    format.sample = c.sample;
    format.rate = c.rate;
    ASSERT_TRUE(writeFile(dir.file(c.file), format, written));

    SourceError error;
    auto source = AudioFiles::openSource(dir.file(c.file), {}, error);
    ASSERT_TRUE(source) << error.detail;
    expectSame(c, written, *source);
}

// The same file down a pipe reads exactly as from the disk.
TEST_P(WrittenFormats, StandardInputReadsAsTheFile)
{
    const Case& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file(c.file);
    SinkFormat format;
    format.container = c.container;
    format.sample = c.sample;
    format.rate = c.rate;
    ASSERT_TRUE(writeFile(path, format, voice(c.rate, 1.5)));

    SourceError error;
    auto fromFile = AudioFiles::openSource(path, {}, error);
    ASSERT_TRUE(fromFile);
    const std::vector<float> fileSamples = readAll(*fromFile);

    std::FILE* pipe = ::popen(("cat '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    auto fromPipe = AudioFiles::openStreamSource(pipe, {}, error);
    ASSERT_TRUE(fromPipe) << error.detail;
    EXPECT_EQ(fromPipe->rate(), c.rate);
    EXPECT_EQ(fromPipe->formatName(), fromFile->formatName());
    EXPECT_EQ(readAll(*fromPipe), fileSamples);
    EXPECT_FALSE(fromPipe->error());
    fromPipe.reset();
    ::pclose(pipe);
}

INSTANTIATE_TEST_SUITE_P(Sinks, WrittenFormats, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

// Files other programs make, from the same voice in a 16-bit WAVE.
struct Made {
    const char* name;
    const char* file;
    const char* command;  // IN and OUT stand for the paths
    const char* formatName;
    double maxError;
    double minSnrDb;
    int lengthSlack;
};

std::ostream& operator<<(std::ostream& out, const Made& m)
{
    return out << m.name;
}

const Made kMade[] = {
    {"flac_tool", "m.flac", "flac -s -o OUT IN", "FLAC, 16 bits", kStep16, 0, 0},
    {"sox_aiff", "m.aiff", "sox IN OUT", "AIFF, 16 bits", kStep16, 0, 0},
    {"sox_w64_24", "m.w64", "sox IN -b 24 OUT", "Wave64, 24 bits", kStep16, 0, 0},
    {"sox_caf", "m.caf", "sox IN OUT", "CAF", kStep16, 0, 0},
    {"sox_float", "m.wav", "sox IN -e floating-point -b 32 OUT", "WAVE, float", kStep16, 0, 0},
    {"sox_vorbis", "m.ogg", "sox IN OUT", "Ogg Vorbis", 0, 12, 0},
    // No gapless header: the encoder's delay and the last frame's padding stay, 2 frames at most.
    {"sox_mp3", "m.mp3", "sox IN OUT", "MP3", 0, 12, 2304},
    // The start's priming is cut by the container's edit list, the end's padding is not.
    {"ffmpeg_m4a_aac", "m.m4a", "ffmpeg -y -i IN -c:a aac -b:a 96k OUT", "AAC", 0, 12, 1024},
    {"ffmpeg_webm_opus", "m.webm", "ffmpeg -y -i IN -c:a libopus OUT", "OPUS", 0, 12, 0},
    {"ffmpeg_mp4_video", "m.mp4",
     "ffmpeg -y -f lavfi -i color=c=black:s=32x32:r=5:d=1.5 -i IN -map 0:v -map 1:a -c:v mpeg4 -c:a aac OUT", "AAC",
     0, 12, 1024},
    {"ffmpeg_mkv_mp3", "m.mkv", "ffmpeg -y -i IN -c:a libmp3lame OUT", "MP3", 0, 12, 2304},
};

class MadeFormats : public ::testing::TestWithParam<Made> {};

std::string substitute(std::string command, const std::string& in, const std::string& out)
{
    command.replace(command.find("IN"), 2, "'" + in + "'");
    command.replace(command.find("OUT"), 3, "'" + out + "'");
    return command;
}

TEST_P(MadeFormats, ReadBackAtRateLengthAndWithinTheCodecsError)
{
    const Made& m = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // Opus holds 48 kHz whatever it was given: the one rate every row keeps.
    constexpr int kRate = 48000;
    SinkFormat wave;
    wave.rate = kRate;
    ASSERT_TRUE(writeFile(dir.file("in.wav"), wave, voice(kRate, 1.5)));
    SourceError error;
    auto reference = AudioFiles::openSource(dir.file("in.wav"), {}, error);
    ASSERT_TRUE(reference);
    const std::vector<float> written = readAll(*reference);
    ASSERT_TRUE(run(substitute(m.command, dir.file("in.wav"), dir.file(m.file)))) << m.command;

    auto source = AudioFiles::openSource(dir.file(m.file), {}, error);
    ASSERT_TRUE(source) << error.detail;
    EXPECT_EQ(source->rate(), kRate);
    EXPECT_NE(source->formatName().find(m.formatName), std::string::npos) << source->formatName();
    const std::vector<float> read = readAll(*source);
    EXPECT_FALSE(source->error()) << source->error().detail;
    EXPECT_NEAR(static_cast<double>(read.size()), static_cast<double>(written.size()), m.lengthSlack + 1);
    if (m.maxError > 0) {
        EXPECT_LE(maxAbsDifference(written, read), m.maxError);
    } else {
        const int lag = bestLag(written, read, kRate / 20);
        EXPECT_LE(std::abs(lag), m.lengthSlack + 1) << "the decoder's delay is not taken off";
        EXPECT_GE(snrDb(written, read, lag), m.minSnrDb);
    }
    EXPECT_NEAR(source->progress(), 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, MadeFormats, ::testing::ValuesIn(kMade),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
