// Every format a run reads and writes, through AudioFiles as the run layer uses it: the same voice
// written by each writer (and by Debian's sox and ffmpeg) is read back at its rate and length,
// within the codec's own error, with its tags; the reader is chosen by content; streams read and
// write like files where the format allows.
#include "IoFiles.h"
#include "SourceBytes.h"

#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <utility>

#include <sys/stat.h>
#include <iterator>

using namespace IoFiles;
using Container = SinkFormat::Container;
using Sample = SinkFormat::Sample;

namespace {

// One row of the table of files written by this program's own writers. Each field serves both the
// write (container, sample, rate) and the checks made on the read-back.
struct Case {
    const char* name;
    const char* file;
    Container container;
    Sample sample;
    // The rate the file is written at, which is also the rate the reader must report back.
    int rate;
    const char* formatName;  // what the source says it is, in part
    // expectSame picks its check from this field. Above zero, every sample must lie within it. At
    // zero, the read is aligned by lag and judged by signal to error in dB.
    double maxError;         // largest sample difference, lossless; 0 for a lossy codec
    double minSnrDb;         // lossy: signal to error after alignment
    int lengthSlack;         // frames the decoded length may differ by
};

// GoogleTest prints a parameter through this, so a failing row is named by its name rather than
// dumped as bytes.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

// One 16-bit step, with room for the writer's truncation against the reader's scale.
constexpr double kStep16 = 1.0 / 32767.0 + 1e-7;
// kStep16 is about 3.05e-5 plus 1e-7, and this is about 1.19e-7 plus 1e-8. A lossless row may not
// differ by more than one step of its depth.
constexpr double kStep24 = 1.0 / 8388607.0 + 1e-8;

// The flacfloat row is written as float but expected back as "FLAC, 24 bits" within a 24-bit step.
// Every row has a lengthSlack of 0, so lengths must match exactly and the lag of a lossy row may
// be at most one frame.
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

// Only container, sample and rate are set. Tags and every other field keep SinkFormat's defaults.
SinkFormat formatOf(Container container, Sample sample, int rate)
{
    SinkFormat format;
    format.container = container;
    format.sample = sample;
    format.rate = rate;
    return format;
}

class WrittenFormats : public ::testing::TestWithParam<Case> {};

// Reads the file and checks it against what was written.
void expectSame(const Case& c, const std::vector<float>& written, AudioSource& source)
{
    EXPECT_EQ(source.rate(), c.rate);
    EXPECT_EQ(source.channels(), 1);
    EXPECT_NE(source.formatName().find(c.formatName), std::string::npos) << source.formatName();
    const std::vector<float> read = readAll(source);
    EXPECT_FALSE(source.error()) << source.error().detail;
    // With lengthSlack 0, the frame count must equal the written count exactly. For example, 1.5 s
    // at 22050 Hz must read back as exactly 33075 frames.
    EXPECT_NEAR(static_cast<double>(read.size()), static_cast<double>(written.size()), c.lengthSlack);
    if (c.maxError > 0) {
        EXPECT_LE(maxAbsDifference(written, read), c.maxError);
    } else {
        // The lag is searched within a twentieth of a second either way, for example ±2400 frames
        // at 48000 Hz.
        const int lag = bestLag(written, read, c.rate / 20);
        EXPECT_LE(std::abs(lag), c.lengthSlack + 1) << "the decoder's delay is not taken off";
        EXPECT_GE(snrDb(written, read, lag), c.minSnrDb);
    }
    // Once the source has been read to its end, progress must be exactly 1, not merely near it.
    EXPECT_FLOAT_EQ(source.progress(), 1.0f);
}

TEST_P(WrittenFormats, ReadBackAtRateLengthAndWithinTheCodecsError)
{
    const Case& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // 1.5 seconds of voice, for example 24000 frames at 16000 Hz.
    const std::vector<float> written = voice(c.rate, 1.5);
    ASSERT_TRUE(writeFile(dir.file(c.file), formatOf(c.container, c.sample, c.rate), written));

    SourceError error;
    // The empty braces are the default SourceOptions. A stereo source would then give its first
    // channel, as FirstChannelOrAllMixed checks.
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
    ASSERT_TRUE(writeFile(path, formatOf(c.container, c.sample, c.rate), voice(c.rate, 1.5)));

    SourceError error;
    auto fromFile = AudioFiles::openSource(path, {}, error);
    ASSERT_TRUE(fromFile);
    // The file read is the reference here, not the voice that was written. The pipe is held to the
    // reader's own output, not to the codec's error.
    const std::vector<float> fileSamples = readAll(*fromFile);

    // cat turns the file into a pipe that cannot seek, so openStreamSource has only the bytes as
    // they arrive.
    std::FILE* pipe = ::popen(("cat '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    auto fromPipe = AudioFiles::openStreamSource(pipe, {}, error);
    ASSERT_TRUE(fromPipe) << error.detail;
    EXPECT_EQ(fromPipe->rate(), c.rate);
    EXPECT_EQ(fromPipe->formatName(), fromFile->formatName());
    std::vector<float> pipeSamples = readAll(*fromPipe);
    // FFmpeg cuts MP3's end padding only where it can seek: a stream keeps up to a frame more.
    const std::size_t padding = c.container == Container::Mp3 ? 1152 : 0;
    // The pipe may give more frames than the file, never fewer. For MP3 that is at most 1152 more;
    // for the other formats none.
    EXPECT_GE(pipeSamples.size(), fileSamples.size());
    EXPECT_LE(pipeSamples.size(), fileSamples.size() + padding);
    // The extra end padding is cut off, so that what remains must match the file's samples
    // exactly.
    pipeSamples.resize(std::min(pipeSamples.size(), fileSamples.size()));
    EXPECT_EQ(pipeSamples, fileSamples);
    EXPECT_FALSE(fromPipe->error());
    // The source is released before pclose closes the stream it reads from.
    fromPipe.reset();
    ::pclose(pipe);
}

// The lambda names each test after its row. GoogleTest accepts only letters, digits and
// underscores there, which every name in kWritten keeps to.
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

// Every row starts from one 16-bit WAVE. The sox_w64_24 and sox_float rows therefore carry only
// 16-bit values and are held to kStep16, not to a finer step. The lossy rows' slack is in frames:
// 2304 is two 1152-frame MP3 frames, and 1024 is one AAC frame.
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

// Only the first "IN" and then the first "OUT" are replaced. Each path is put in single quotes so
// that the shell takes it as one word.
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
    // Only the rate is set. Container and sample stay at SinkFormat's defaults, which give the
    // in.wav that the tools convert.
    SinkFormat wave;
    wave.rate = kRate;
    ASSERT_TRUE(writeFile(dir.file("in.wav"), wave, voice(kRate, 1.5)));
    SourceError error;
    auto reference = AudioFiles::openSource(dir.file("in.wav"), {}, error);
    ASSERT_TRUE(reference);
    // The comparison is against what the tools were given, as read back from in.wav. That is the
    // voice already rounded to the WAVE's samples, so the tools' output is not charged for that
    // rounding.
    const std::vector<float> written = readAll(*reference);
    ASSERT_TRUE(run(substitute(m.command, dir.file("in.wav"), dir.file(m.file)))) << m.command;

    auto source = AudioFiles::openSource(dir.file(m.file), {}, error);
    ASSERT_TRUE(source) << error.detail;
    EXPECT_EQ(source->rate(), kRate);
    EXPECT_NE(source->formatName().find(m.formatName), std::string::npos) << source->formatName();
    const std::vector<float> read = readAll(*source);
    EXPECT_FALSE(source->error()) << source->error().detail;
    // The slack is one frame wider than the row's. For sox_mp3 the read may differ by up to 2305
    // frames from the 72000 written.
    EXPECT_NEAR(static_cast<double>(read.size()), static_cast<double>(written.size()), m.lengthSlack + 1);
    if (m.maxError > 0) {
        EXPECT_LE(maxAbsDifference(written, read), m.maxError);
    } else {
        // kRate / 20 is 2400 frames, a 50 ms search window either way.
        const int lag = bestLag(written, read, kRate / 20);
        EXPECT_LE(std::abs(lag), m.lengthSlack + 1) << "the decoder's delay is not taken off";
        EXPECT_GE(snrDb(written, read, lag), m.minSnrDb);
    }
    // Unlike expectSame, progress here needs only to come within 0.01 of 1, since the files come
    // from other programs.
    EXPECT_NEAR(source->progress(), 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, MadeFormats, ::testing::ValuesIn(kMade),
                         [](const auto& info) { return std::string(info.param.name); });

// The amplitude of a sine of this frequency in the samples, by projection.
double toneAmplitude(const std::vector<float>& samples, int rate, double frequency)
{
    // re and im are the projections onto a sine and a cosine at the frequency. For a sine of
    // amplitude A over whole periods, re comes to about A·N/2 and im to about 0.
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double w = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
        re += samples[i] * std::sin(w);
        im += samples[i] * std::cos(w);
    }
    // Doubling the magnitude and dividing by N turns A·N/2 back into A. One second of 1000 Hz at
    // 48000 Hz is exactly 1000 periods.
    return 2.0 * std::hypot(re, im) / static_cast<double>(samples.size());
}

TEST(AudioFiles, AMinus100DbfsToneSurvivesTwentyFourBitAndFloatButNotSixteen)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const double amplitude = 1e-5;  // -100 dBFS, a third of a 16-bit step
    struct Row {
        const char* file;
        Container container;
        Sample sample;
        bool survives;
    } rows[] = {
        {"t24.wav", Container::Wave, Sample::Pcm24, true},
        {"tf.wav", Container::Wave, Sample::Float, true},
        {"t24.flac", Container::Flac, Sample::Pcm24, true},
        {"t16.flac", Container::Flac, Sample::Pcm16, false},
        {"t16.wav", Container::Wave, Sample::Pcm16, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(writeFile(dir.file(row.file), formatOf(row.container, row.sample, 48000), tone(48000, 1.0, 1000.0, amplitude)));
        SourceError error;
        auto source = AudioFiles::openSource(dir.file(row.file), {}, error);
        ASSERT_TRUE(source);
        const double got = toneAmplitude(readAll(*source), 48000, 1000.0);
        // A surviving tone must read back within 0.1 dB of its level, that is, within about 1.2
        // percent. A 16-bit file must keep less than a third of the level.
        if (row.survives)
            EXPECT_NEAR(20.0 * std::log10(got / amplitude), 0.0, 0.1);
        else
            EXPECT_LT(got, amplitude / 3.0);
    }
}

TEST(AudioFiles, TagsGoWhereTheFormatHoldsThemAndComeBack)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // The tags carry non-ASCII characters, so each writer and reader must keep UTF-8 intact across
    // the round trip.
    AudioTags tags;
    tags.title = "Entrevista n.\u00ba 3";
    tags.artist = "Jo\u00e3o Ara\u00fajo";
    tags.album = "Arquivo oral";
    tags.date = "2024-05-17";
    tags.comment = "gravado no campo";
    const struct {
        const char* file;
        Container container;
        Sample sample;
    } rows[] = {
        {"t.flac", Container::Flac, Sample::Pcm24}, {"t.opus", Container::Opus, Sample::Pcm16},
        {"t.mp3", Container::Mp3, Sample::Pcm16},   {"t.wav", Container::Wave, Sample::Pcm24},
        {"tf.wav", Container::Wave, Sample::Float},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        SinkFormat format = formatOf(row.container, row.sample, 48000);
        format.tags = tags;
        ASSERT_TRUE(writeFile(dir.file(row.file), format, voice(48000, 0.5)));
        SourceError error;
        auto source = AudioFiles::openSource(dir.file(row.file), {}, error);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->tags().title, tags.title);
        EXPECT_EQ(source->tags().artist, tags.artist);
        EXPECT_EQ(source->tags().album, tags.album);
        // ID3's date is the year.
        EXPECT_EQ(source->tags().date, row.container == Container::Mp3 ? tags.date.substr(0, 4) : tags.date);
        EXPECT_EQ(source->tags().comment, tags.comment);
    }

    // A phone's voice memo, through FFmpeg.
    ASSERT_TRUE(run("ffmpeg -y -i '" + dir.file("t.flac") + "' -map_metadata -1 -c:a aac -metadata title='Memo 12' -metadata artist=Ana '" +
                    dir.file("memo.m4a") + "'"));
    // -map_metadata -1 drops the FLAC's own tags, so the memo holds only the title and artist
    // given on the command line.
    SourceError error;
    auto memo = AudioFiles::openSource(dir.file("memo.m4a"), {}, error);
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->tags().title, "Memo 12");
    EXPECT_EQ(memo->tags().artist, "Ana");
    // An absent tag comes back as an empty string.
    EXPECT_TRUE(memo->tags().album.empty());
}

// A stereo file whose channels cancel: the first channel alone is the voice, the mix is silence
// with the second channel's tone at half level.
TEST(AudioFiles, FirstChannelOrAllMixed)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kRate = 32000;
    const std::vector<float> left = voice(kRate, 1.0);
    const std::vector<float> tone440 = tone(kRate, 1.0, 440.0, 0.25);
    std::vector<float> interleaved;
    // The second channel is the first one negated plus the tone. Their mean is (L + (−L + T)) / 2
    // = T / 2, the half-level tone checked below.
    for (std::size_t i = 0; i < left.size(); ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(-left[i] + tone440[i]);
    }
    // The file is written through libsndfile directly, with two interleaved channels.
    // sf_writef_float counts frames, so left.size() frames are twice that many floats.
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(dir.file("stereo.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(left.size())),
              static_cast<sf_count_t>(left.size()));
    sf_close(file);
    // The same stereo samples are rewrapped as 24-bit PCM in Matroska. The FFmpeg reader must then
    // choose the channel or mix exactly as the FLAC reader does.
    ASSERT_TRUE(run("ffmpeg -y -i '" + dir.file("stereo.flac") + "' -c:a pcm_s24le -f matroska '" + dir.file("stereo.mka") + "'"));

    for (const char* name : {"stereo.flac", "stereo.mka"}) {
        SCOPED_TRACE(name);
        SourceError error;
        auto first = AudioFiles::openSource(dir.file(name), {}, error);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->channels(), 2);
        // channels() reports 2, yet the default options give one channel. The tolerance 2e-7 sits
        // a little above one 24-bit step of about 1.19e-7.
        EXPECT_LE(maxAbsDifference(left, readAll(*first)), 2e-7);

        AudioFiles::SourceOptions mix;
        mix.mix = true;
        auto mixed = AudioFiles::openSource(dir.file(name), mix, error);
        ASSERT_TRUE(mixed);
        std::vector<float> halfTone = tone440;
        for (float& v : halfTone)
            v *= 0.5f;
        // With mix set, the two channels are averaged, so the voice cancels and only half the tone
        // is left.
        EXPECT_LE(maxAbsDifference(halfTone, readAll(*mixed)), 2e-7);
    }
}

// The content decides, never the name.
TEST(AudioFiles, TheReaderIsChosenByContent)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // Each file has its own rate: 16000, 24000 and 8000. The rate read back then shows which file,
    // and which reader, was taken.
    ASSERT_TRUE(writeFile(dir.file("a.flac"), formatOf(Container::Flac, Sample::Pcm16, 16000), voice(16000, 0.5)));
    ASSERT_TRUE(writeFile(dir.file("a.mp3"), formatOf(Container::Mp3, Sample::Pcm16, 24000), voice(24000, 0.5)));
    ASSERT_TRUE(writeFile(dir.file("a.wav"), formatOf(Container::Wave, Sample::Pcm16, 8000), voice(8000, 0.5)));
    ASSERT_TRUE(run("ffmpeg -y -i '" + dir.file("a.wav") + "' -c:a aac -f mp4 '" + dir.file("memo.mp3") + "'"));
    // After these renames, every name claims a format other than the one inside. memo.mp3 likewise
    // holds AAC in MP4.
    ASSERT_TRUE(run("mv '" + dir.file("a.flac") + "' '" + dir.file("flac.wav") + "'"));
    ASSERT_TRUE(run("mv '" + dir.file("a.mp3") + "' '" + dir.file("mp3.dat") + "'"));
    ASSERT_TRUE(run("mv '" + dir.file("a.wav") + "' '" + dir.file("wave.flac") + "'"));
    // A file named like an old raw format that libsndfile would take by its name alone.
    ASSERT_TRUE(run("head -c 30000 /dev/urandom > '" + dir.file("noise.vox") + "'"));
    const struct {
        const char* file;
        const char* formatName;
        int rate;
    } rows[] = {
        {"flac.wav", "FLAC", 16000}, {"mp3.dat", "MP3", 24000}, {"wave.flac", "WAVE, 16 bits", 8000},
        {"memo.mp3", "AAC", 8000},   {"noise.vox", nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        SourceError error;
        auto source = AudioFiles::openSource(dir.file(row.file), {}, error);
        // A null formatName marks the random bytes, which must be refused as NotAudio rather than
        // decoded as raw samples.
        if (!row.formatName) {
            EXPECT_FALSE(source);
            EXPECT_EQ(error.kind, SourceError::Kind::NotAudio);
            continue;
        }
        ASSERT_TRUE(source) << error.detail;
        EXPECT_NE(source->formatName().find(row.formatName), std::string::npos) << source->formatName();
        EXPECT_EQ(source->rate(), row.rate);
        // Half a second at the row's rate, for example 8000 frames at 16000 Hz. The slack of 1024
        // frames covers an AAC frame of priming or padding.
        EXPECT_NEAR(static_cast<double>(readAll(*source).size()), row.rate * 0.5, 1024);
    }
}

TEST(AudioFiles, ProgressRunsInTime)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // A tone that is silent for its first half compresses unevenly: bytes would run ahead of time.
    std::vector<float> samples = voice(44100, 4.0);
    std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2), 0.0f);
    // The silent first half squeezes into few bytes. A progress taken from bytes would stay low
    // for the first two seconds, and the checks below would fail.
    ASSERT_TRUE(writeFile(dir.file("p.flac"), formatOf(Container::Flac, Sample::Pcm16, 44100), samples));
    ASSERT_TRUE(run("ffmpeg -y -i '" + dir.file("p.flac") + "' -c:a aac '" + dir.file("p.m4a") + "'"));
    for (const char* name : {"p.flac", "p.m4a"}) {
        SCOPED_TRACE(name);
        SourceError error;
        auto source = AudioFiles::openSource(dir.file(name), {}, error);
        ASSERT_TRUE(source);
        EXPECT_FLOAT_EQ(source->progress(), 0.0f);
        std::vector<float> block(44100);
        float last = 0.0f;
        for (int second = 1; second <= 4; ++second) {
            // read is asked for 44100 frames each time and must give all of them. Four calls cover
            // the four seconds exactly.
            ASSERT_EQ(source->read(block.data(), 44100), 44100);
            EXPECT_NEAR(source->progress(), second / 4.0f, 0.02f);
            // What a run that reads ahead reports for the frames it has played.
            EXPECT_NEAR(source->progressBase() + 44100.0f * second * source->progressPerFrame(), second / 4.0f, 0.02f);
            // Progress may never go back between reads.
            EXPECT_GE(source->progress(), last);
            last = source->progress();
        }
    }
}

TEST(AudioFiles, StreamsAreWrittenWhereTheFormatAllows)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<float> samples = voice(48000, 1.0);
    // Only containers whose writers need not seek back are opened on a pipe here.
    for (const auto& [name, container] : {std::pair{"s.flac", Container::Flac}, std::pair{"s.opus", Container::Opus},
                                          std::pair{"s.mp3", Container::Mp3}}) {
        SCOPED_TRACE(name);
        std::FILE* pipe = ::popen(("cat > '" + dir.file(name) + "'").c_str(), "w");
        ASSERT_NE(pipe, nullptr);
        std::string reason;
        int systemError = 0;
        auto sink = AudioFiles::openStreamSink(pipe, formatOf(container, Sample::Pcm16, 48000), reason, systemError);
        ASSERT_TRUE(sink) << reason;
        // write takes a non-const pointer while samples is const, so a copy is passed and samples
        // stays as the reference.
        std::vector<float> copy = samples;
        ASSERT_TRUE(sink->write(copy.data(), static_cast<int>(copy.size())));
        ASSERT_TRUE(sink->close());
        // The sink is closed first. pclose then returns cat's status, which is 0 only if it wrote
        // the whole file.
        ASSERT_EQ(::pclose(pipe), 0);
        SourceError error;
        auto source = AudioFiles::openSource(dir.file(name), {}, error);
        ASSERT_TRUE(source) << error.detail;
        EXPECT_EQ(source->rate(), 48000);
        const std::vector<float> read = readAll(*source);
        // A stream has no room for MP3's gapless header: the encoder's delay and padding stay.
        EXPECT_NEAR(static_cast<double>(read.size()), static_cast<double>(samples.size()), 2304);
        // The lag is searched within 2400 frames, which is 50 ms at 48000 Hz.
        EXPECT_GE(snrDb(samples, read, bestLag(samples, read, 2400)), 12.0);
    }

    // WAVE puts its sizes before the samples: refused on a pipe, written on a regular file.
    std::FILE* pipe = ::popen("cat > /dev/null", "w");
    ASSERT_NE(pipe, nullptr);
    std::string reason;
    int systemError = 0;
    // The sink is refused, and reason must say why.
    EXPECT_FALSE(AudioFiles::openStreamSink(pipe, formatOf(Container::Wave, Sample::Pcm24, 48000), reason, systemError));
    EXPECT_FALSE(reason.empty());
    ::pclose(pipe);

    // The same call on a regular file succeeds, since a file opened with fopen can seek back to
    // fill in the sizes.
    std::FILE* regular = std::fopen(dir.file("s24.wav").c_str(), "wb");
    ASSERT_NE(regular, nullptr);
    auto sink = AudioFiles::openStreamSink(regular, formatOf(Container::Wave, Sample::Pcm24, 48000), reason, systemError);
    ASSERT_TRUE(sink) << reason;
    std::vector<float> copy = samples;
    ASSERT_TRUE(sink->write(copy.data(), static_cast<int>(copy.size())));
    ASSERT_TRUE(sink->close());
    // The FILE is closed only after sink->close(), so the sink has finished with it.
    std::fclose(regular);
    SourceError error;
    auto source = AudioFiles::openSource(dir.file("s24.wav"), {}, error);
    ASSERT_TRUE(source);
    EXPECT_LE(maxAbsDifference(samples, readAll(*source)), kStep24);
}

// A stream keeps only its start for the readers to look back into: one longer than that still
// reads to its end, whichever reader takes it.
TEST(AudioFiles, AStreamLongerThanItsKeptStartReadsToItsEnd)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kRate = 44100;
    // With a breath of noise, which FLAC cannot squeeze below the kept start.
    std::vector<float> samples = voice(kRate, 60.0);
    // A fixed seed makes the noise the same on every run. seed >> 8 leaves 24 bits, dividing by
    // 2^24 gives [0, 1), and the result becomes noise within ±0.025.
    unsigned seed = 1;
    for (float& v : samples) {
        seed = seed * 1664525u + 1013904223u;
        v += 0.05f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    const struct {
        const char* file;
        Container container;
        Sample sample;
    } rows[] = {
        {"long16.wav", Container::Wave, Sample::Pcm16},
        {"long24.wav", Container::Wave, Sample::Pcm24},
        {"long.flac", Container::Flac, Sample::Pcm24},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = dir.file(row.file);
        ASSERT_TRUE(writeFile(path, formatOf(row.container, row.sample, kRate), samples));
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The file must be larger than the kept start; otherwise the test would not reach bytes
        // past it.
        ASSERT_GT(info.st_size, SourceBytes::kKeptBytes);
        std::FILE* pipe = ::popen(("cat '" + path + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        SourceError error;
        auto source = AudioFiles::openStreamSource(pipe, {}, error);
        ASSERT_TRUE(source) << error.detail;
        const std::vector<float> read = readAll(*source);
        EXPECT_FALSE(source->error()) << source->error().detail;
        // 60 s at 44100 Hz must read back as exactly 2646000 frames.
        EXPECT_EQ(read.size(), samples.size());
        // Each row is held to a 16-bit step, since the long16.wav row can do no better.
        EXPECT_LE(maxAbsDifference(samples, read), kStep16);
        // The source is released before the pipe it reads from is closed.
        source.reset();
        ::pclose(pipe);
    }
}

// Below 4 GiB the destination is the WAVE every program reads, not RF64.
TEST(AudioFiles, ASmallTwentyFourBitWaveIsPlainRiff)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(writeFile(dir.file("w.wav"), formatOf(Container::Wave, Sample::Pcm24, 48000), voice(48000, 0.2)));
    std::ifstream file(dir.file("w.wav"), std::ios::binary);
    // A RIFF file opens with its four-byte id and a four-byte size. The form type "WAVE" sits at
    // bytes 8 to 11.
    char head[12] = {};
    file.read(head, sizeof head);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
}

TEST(SinkFormat, WritableRates)
{
    const struct {
        Container container;
        int rate;
        int writable;
    } rows[] = {
        {Container::Opus, 8000, 8000},   {Container::Opus, 11025, 12000}, {Container::Opus, 44100, 48000},
        {Container::Opus, 96000, 48000}, {Container::Opus, 24000, 24000}, {Container::Mp3, 44100, 44100},
        {Container::Mp3, 96000, 48000},  {Container::Mp3, 11025, 11025},  {Container::Mp3, 7000, 8000},
        {Container::Flac, 96000, 96000}, {Container::Wave, 192000, 192000},
    };
    // Traced through the rows: Opus takes 11025 up to 12000 and 44100 up to 48000, and caps 96000
    // at 48000. MP3 caps 96000 at 48000 and raises 7000 to 8000. FLAC and WAVE keep the rate
    // given.
    for (const auto& row : rows)
        EXPECT_EQ(formatOf(row.container, Sample::Pcm16, row.rate).writableRate(), row.writable) << row.rate;
}

TEST(AudioFiles, ARateTheFormatCannotHoldIsRefusedAndTheDescriptorClosed)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // The count is taken before the file is opened, so it excludes the descriptor that openSink is
    // handed below.
    const int before = openDescriptors();
    const int fd = ::open(dir.file("r.opus").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string reason;
    int systemError = 0;
    EXPECT_FALSE(AudioFiles::openSink(fd, formatOf(Container::Opus, Sample::Pcm16, 44100), reason, systemError));
    EXPECT_NE(reason.find("44100 Hz"), std::string::npos) << reason;
    // The count is back to its starting value, so the refused openSink closed the descriptor it
    // was given; the test never closes it.
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
