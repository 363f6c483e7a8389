// Files that are not what they say, cut short or broken: every one gives a clear error or reads
// what is sound in it, with no crash and nothing left open. The sanitizer build runs these too.
#include "IoFiles.h"

#include <fstream>
#include <iterator>
#include <random>
#include <utility>

#include <sys/stat.h>

using namespace IoFiles;

namespace {

std::vector<char> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spill(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a hostile file must come to.
enum class Outcome {
    Refused,         // openSource fails with the kind given
    Damaged,         // opens, then reading stops with Damaged at a time in the window given
    ReadsOrDamaged,  // opens and either reads to the end or stops with Damaged
};

struct Hostile {
    const char* name;
    Outcome outcome;
    SourceError::Kind kind;  // for Refused
    const char* detail;      // a part of the error's detail, or null
    double damagedFrom;      // for Damaged: the window of seconds the damage is placed in
    double damagedTo;
};

std::ostream& operator<<(std::ostream& out, const Hostile& h)
{
    return out << h.name;
}

class HostileMaker {
protected:
    // Makes the named hostile file in the scratch folder from a 3-second voice.
    std::string make(const std::string& name)
    {
        const std::string path = dir_.file(name);
        SinkFormat format;
        format.rate = 16000;
        const auto voice3 = voice(16000, 3.0);
        if (name == "truncated.flac" || name == "header_only.flac") {
            format.container = SinkFormat::Container::Flac;
            writeFile(dir_.file("whole.flac"), format, voice3);
            std::vector<char> bytes = slurp(dir_.file("whole.flac"));
            bytes.resize(name == "truncated.flac" ? bytes.size() * 6 / 10 : 100);
            spill(path, bytes);
        } else if (name == "garbage_frames.mp3") {
            format.container = SinkFormat::Container::Mp3;
            writeFile(dir_.file("whole.mp3"), format, voice3);
            std::vector<char> bytes = slurp(dir_.file("whole.mp3"));
            std::mt19937 random(7);
            for (std::size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i)
                bytes[i] = static_cast<char>(random());
            spill(path, bytes);
        } else if (name == "zero_length.opus") {
            spill(path, {});
        } else if (name == "text.mp3") {
            const std::string text = "Lista de compras:\n- pao\n- leite\n";
            spill(path, std::vector<char>(text.begin(), text.end()));
        } else if (name == "fmt_size_huge.wav" || name == "bits_0.wav" || name == "channels_65535.wav") {
            spill(path, slurp(std::string(TREVALIN_TEST_DATA) + "/wave_corpus/" + name));
        } else if (name == "fmt_1gib_on_a_stream.wav" || name == "list_4gib_before_data.wav" ||
                   name == "list_past_the_end_spins_libsndfile.wav") {
            // Found by the fuzzer: sizes that libsndfile and FFmpeg once allocated a gigabyte for,
            // or that libsndfile loops on for ever.
            spill(path, slurp(std::string(TREVALIN_TEST_DATA) + "/audio_corpus/" + name));
        } else if (name == "no_moov.m4a") {
            format.container = SinkFormat::Container::Wave;
            writeFile(dir_.file("whole.wav"), format, voice3);
            run("ffmpeg -y -i '" + dir_.file("whole.wav") + "' -c:a aac '" + dir_.file("whole.m4a") + "'");
            std::vector<char> bytes = slurp(dir_.file("whole.m4a"));
            bytes.resize(bytes.size() / 2);
            spill(path, bytes);
        } else if (name == "undecodable.m4a") {
            // An SMV track (a 3GPP voice codec FFmpeg names but cannot decode): an AAC track
            // relabelled in its sample description, its AAC configuration hidden.
            format.container = SinkFormat::Container::Wave;
            writeFile(dir_.file("whole.wav"), format, voice3);
            run("ffmpeg -y -i '" + dir_.file("whole.wav") + "' -c:a aac -movflags +faststart '" + dir_.file("whole.m4a") + "'");
            std::vector<char> bytes = slurp(dir_.file("whole.m4a"));
            for (const auto& [from, to] : {std::pair{"mp4a", "ssmv"}, std::pair{"esds", "xsds"}}) {
                auto at = std::search(bytes.begin(), bytes.end(), from, from + 4);
                if (at != bytes.end())
                    std::copy_n(to, 4, at);
            }
            spill(path, bytes);
        } else if (name == "ogg_page_only.opus") {
            format.container = SinkFormat::Container::Opus;
            format.rate = 48000;
            writeFile(dir_.file("whole.opus"), format, voice(48000, 1.0));
            std::vector<char> bytes = slurp(dir_.file("whole.opus"));
            bytes.resize(60);
            spill(path, bytes);
        } else if (name == "folder.wav") {
            ::mkdir(path.c_str(), 0755);
        } else if (name == "fifo.flac") {
            ::mkfifo(path.c_str(), 0644);
        }
        return path;
    }

    ScratchDir dir_;
};

class HostileFiles : public HostileMaker, public ::testing::TestWithParam<Hostile> {};
class HostileStreams : public HostileMaker, public ::testing::Test {};

TEST_P(HostileFiles, AClearErrorAndNothingLeftOpen)
{
    const Hostile& h = GetParam();
    ASSERT_TRUE(dir_.ok());
    const std::string path = make(h.name);
    const int before = openDescriptors();
    {
        SourceError error;
        auto source = AudioFiles::openSource(path, {}, error);
        if (h.outcome == Outcome::Refused) {
            EXPECT_FALSE(source) << "read as " << source->formatName();
            EXPECT_EQ(error.kind, h.kind) << error.detail;
            if (h.detail) {
                EXPECT_NE(error.detail.find(h.detail), std::string::npos) << error.detail;
            }
        } else {
            ASSERT_TRUE(source) << error.detail;
            const std::vector<float> read = readAll(*source);
            const double seconds = static_cast<double>(read.size()) / source->rate();
            if (h.outcome == Outcome::Damaged || source->error()) {
                EXPECT_EQ(source->error().kind, SourceError::Kind::Damaged);
                EXPECT_FALSE(source->error().detail.empty());
                EXPECT_GE(source->error().seconds, h.damagedFrom);
                EXPECT_LE(source->error().seconds, h.damagedTo);
                EXPECT_NEAR(source->error().seconds, seconds, 0.1);
            }
            // Nothing more comes after the end or the damage.
            float more[16];
            EXPECT_EQ(source->read(more, 16), 0);
        }
    }
    EXPECT_EQ(openDescriptors(), before);
}

const Hostile kHostile[] = {
    {"truncated.flac", Outcome::Damaged, {}, nullptr, 0.3, 2.9},
    // Its header and not one frame: damaged at the start, not an empty recording.
    {"header_only.flac", Outcome::Damaged, {}, nullptr, 0.0, 0.1},
    {"garbage_frames.mp3", Outcome::ReadsOrDamaged, {}, nullptr, 0.3, 2.9},
    {"zero_length.opus", Outcome::Refused, SourceError::Kind::NotAudio, nullptr, 0, 0},
    {"text.mp3", Outcome::Refused, SourceError::Kind::NotAudio, nullptr, 0, 0},
    {"fmt_size_huge.wav", Outcome::Refused, SourceError::Kind::Format, nullptr, 0, 0},
    // FFmpeg has no codec for the one and no decoder that opens the other: the WAVE reader's
    // reason is the one that tells.
    {"bits_0.wav", Outcome::Refused, SourceError::Kind::Format, "0 bits per sample", 0, 0},
    {"channels_65535.wav", Outcome::Refused, SourceError::Kind::Format, "65535 channels", 0, 0},
    {"fmt_1gib_on_a_stream.wav", Outcome::Refused, SourceError::Kind::Format, "bits per sample", 0, 0},
    {"list_4gib_before_data.wav", Outcome::Refused, SourceError::Kind::Format, nullptr, 0, 0},
    {"list_past_the_end_spins_libsndfile.wav", Outcome::Refused, SourceError::Kind::Format, nullptr, 0, 0},
    {"no_moov.m4a", Outcome::Refused, SourceError::Kind::NotAudio, nullptr, 0, 0},
    {"undecodable.m4a", Outcome::Refused, SourceError::Kind::Codec, "smv", 0, 0},
    {"ogg_page_only.opus", Outcome::Refused, SourceError::Kind::NotAudio, nullptr, 0, 0},
    {"folder.wav", Outcome::Refused, SourceError::Kind::Format, "not a regular file", 0, 0},
    {"fifo.flac", Outcome::Refused, SourceError::Kind::Format, "not a regular file", 0, 0},
    {"missing.flac", Outcome::Refused, SourceError::Kind::System, nullptr, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(kHostile), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// The same bytes down a pipe: refused alike, or read within bounds; never a crash or a hang.
TEST_F(HostileStreams, FromStandardInputTheSameRefusalAndNoCrash)
{
    ASSERT_TRUE(dir_.ok());
    for (const Hostile& h : kHostile) {
        const std::string path = make(h.name);
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;  // a folder, a FIFO, nothing: no bytes to send
        SCOPED_TRACE(h.name);
        std::FILE* pipe = ::popen(("cat '" + path + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        SourceError error;
        auto source = AudioFiles::openStreamSource(pipe, {}, error);
        if (h.outcome == Outcome::Refused) {
            EXPECT_FALSE(source);
            EXPECT_EQ(error.kind, h.kind) << error.detail;
        } else {
            ASSERT_TRUE(source) << error.detail;
            readAll(*source);
            EXPECT_TRUE(!source->error() || source->error().kind == SourceError::Kind::Damaged);
        }
        source.reset();
        // Drain what the readers left, so that cat ends.
        while (std::fgetc(pipe) != EOF) {
        }
        ::pclose(pipe);
    }
}

}  // namespace
