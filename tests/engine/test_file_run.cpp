// The file run on its own, without Qt: a source through the effect into a destination, and what
// is left on disk when it finishes, stops or fails.
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "FileRun.h"
#include "SourceFailure.h"
#include "TestWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 16000;

class Control : public FileRun::Control {
public:
    explicit Control(int blocks = -1)
        : blocksLeft_(blocks)
    {
    }
    // Short-circuit: with a negative count `blocksLeft_` is never touched and every block goes on.
    // With Control(2), goOn answers true, true, then false, which is how StoppedRunLeavesNothing
    // ends its run after two blocks.
    bool goOn() override { return blocksLeft_ < 0 || blocksLeft_-- > 0; }
    // Every run here is bypassed, so the output should be the source itself, only written to 16
    // bits again, even though the processor is set to TimePitch.
    bool bypass() const override { return true; }
    void progress(float fraction) override { last = fraction; }
    float last = -1.0f;

private:
    int blocksLeft_;
};

class FileRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in this writable array in place, and `dir_` copies the
        // result before the array goes out of scope.
        char pattern[] = "/tmp/file-run-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        // One second of a 220 Hz tone at half scale, 16000 samples, which the tests compare the
        // output against.
        for (int i = 0; i < kRate; ++i)
            tone_.push_back(0.5f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / kRate));
        ASSERT_TRUE(TestWave::write(path("in.wav"), tone_, kRate));
        processor_.setKind(EffectKind::TimePitch);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The names in the folder: a run leaves no hidden file or lock behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        // Sorted, so each test can compare against a fixed, alphabetical list of expected names.
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // Builds ends from two paths; every other field keeps its default, so tests change only what
    // they need, such as `replace` or the input path.
    FileRun::Ends ends(const std::string& out) const
    {
        FileRun::Ends e;
        e.input = path("in.wav");
        e.output = path(out);
        return e;
    }

    std::string dir_;
    std::vector<float> tone_;
    EffectProcessor processor_;
};

TEST_F(FileRunTest, FinishedRunNamesTheCompleteOutput)
{
    FileRun run;
    ASSERT_TRUE(run.open(processor_, ends("out.wav"), 512));
    EXPECT_EQ(run.rate(), kRate);
    Control control;
    EXPECT_EQ(run.run(control), FileRun::Outcome::Finished);
    // A finished run reports its last progress as the whole, 1.0.
    EXPECT_FLOAT_EQ(control.last, 1.0f);
    EXPECT_EQ(run.samplesWritten(), static_cast<long long>(tone_.size()));
    // Bypassed, the output keeps the source's time: sample for sample the input, within the step
    // that writing it to 16 bits again may take.
    const std::vector<float> out = TestWave::read(path("out.wav"));
    ASSERT_EQ(out.size(), tone_.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], TestWave::quantised(tone_[i]), 1.01f / 32767.0f) << i;
    // Only the source and the finished output are left: nothing written on the way remains.
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(FileRunTest, StoppedRunLeavesNothing)
{
    FileRun run;
    ASSERT_TRUE(run.open(processor_, ends("out.wav"), 512));
    Control control(2);
    EXPECT_EQ(run.run(control), FileRun::Outcome::Stopped);
    // Stopped after two blocks, the partial output is gone too.
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav"}));
}

TEST_F(FileRunTest, RefusedEndsSayWhyAndLeaveNothing)
{
    // A text file with a sound's name, so the check must look at the content.
    std::ofstream(path("text.wav")) << "not a sound at all, only words\n";
    ASSERT_TRUE(TestWave::write(path("fast.wav"), tone_, 96000));
    struct Case {
        std::string input;
        std::string output;
        int code;
    };
    // Each pair must be refused at open with its code. Going by these cases, the output name must
    // end in ".wav" exactly, so ".wave" is refused as well.
    const Case cases[] = {
        {"text.wav", "out.wav", RunCodes::InputNotWave},
        {"missing.wav", "out.wav", RunCodes::InputUnreadable},
        {"in.wav", "out.txt", RunCodes::OutputMustBeWave},
        {"in.wav", "out.wave", RunCodes::OutputMustBeWave},
        {"in.wav", "no/such/folder/out.wav", RunCodes::OutputRefused},
    };
    for (const Case& c : cases) {
        FileRun run;
        FileRun::Ends e;
        e.input = path(c.input);
        e.output = path(c.output);
        EXPECT_FALSE(run.open(processor_, e, 512)) << c.input << " " << c.output;
        EXPECT_EQ(run.error().code, c.code) << c.input << " " << c.output;
        // `fast.wav` is listed because this test wrote it; a refused open creates no output and
        // leaves no other file.
        EXPECT_EQ(names(), (std::vector<std::string>{"fast.wav", "in.wav", "text.wav"})) << c.input;
    }
    int rate = 0;
    // `rate` is filled in by checkSource when the source is accepted.
    EXPECT_EQ(FileRun::checkSource(path("text.wav"), rate).code, RunCodes::InputNotWave);
    // A rate the effects do not run at is converted, not refused.
    EXPECT_EQ(FileRun::checkSource(path("fast.wav"), rate).code, RunCodes::NoError);
    EXPECT_EQ(rate, 96000);
    EXPECT_EQ(FileRun::checkSource(path("in.wav"), rate).code, RunCodes::NoError);
    EXPECT_EQ(rate, kRate);
}

TEST_F(FileRunTest, SourceIsReadByItsContentWhateverItsName)
{
    // The same wave under a name without ".wav": open still accepts it and the run finishes.
    fs::copy_file(path("in.wav"), path("voice.dat"));
    FileRun run;
    FileRun::Ends e = ends("out.wav");
    e.input = path("voice.dat");
    ASSERT_TRUE(run.open(processor_, e, 512)) << run.error().detail;
    Control control;
    EXPECT_EQ(run.run(control), FileRun::Outcome::Finished);
    EXPECT_EQ(TestWave::read(path("out.wav")).size(), tone_.size());
}

// Rates outside the effects' own are processed at the nearest they run at, and the output goes back
// to the source's rate: as long, and (bypassed) the same sound.
TEST_F(FileRunTest, OtherRatesAreConvertedThereAndBack)
{
    struct Case {
        int rate;
        int processed;
    };
    // 96000, 192000 and 88200 are processed at 48000, 2000 goes up to 4000, and 11025 runs as it
    // is; in every case the written file is back at the source's rate.
    const Case cases[] = {{96000, 48000}, {192000, 48000}, {88200, 48000}, {2000, 4000}, {11025, 11025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<float> tone(static_cast<std::size_t>(c.rate));
        for (int i = 0; i < c.rate; ++i)
            tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / c.rate);
        const std::string in = path("rate.wav");
        ASSERT_TRUE(TestWave::write(in, tone, c.rate));
        FileRun run;
        FileRun::Ends e = ends("out.wav");
        e.input = in;
        ASSERT_TRUE(run.open(processor_, e, 512)) << run.error().detail;
        EXPECT_EQ(run.rate(), c.rate);
        EXPECT_EQ(FileRun::processingRate(c.rate), c.processed);
        Control control;
        ASSERT_EQ(run.run(control), FileRun::Outcome::Finished);
        int rate = 0;
        const std::vector<float> out = TestWave::read(path("out.wav"), &rate);
        EXPECT_EQ(rate, c.rate);
        ASSERT_EQ(out.size(), tone.size());
        // Away from the ends, where the converters' filters meet the tone's abrupt start and stop.
        float worst = 0.0f;
        // Twenty milliseconds at each end are skipped; at 96000 Hz that is 1920 samples.
        const size_t edge = static_cast<size_t>(c.rate / 50);
        for (size_t i = edge; i + edge < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - tone[i]));
        EXPECT_LT(worst, 0.01f);
        // Removed so that each case starts with no destination in place.
        fs::remove(path("out.wav"));
    }
}

TEST(SourceFailure, EachKindSaysTheFileAndTheCause)
{
    struct Case {
        SourceError::Kind kind;
        std::string detail;
        double seconds;
        int code;
        std::string said;  // empty: the system's words for its error number
    };
    // Times are printed as minutes, seconds and one decimal, rounded: 62.46 gives 1:02.5, and
    // 59.96 rounds into the next minute as 1:00.0. A Format error's detail stands alone, without
    // the path.
    const Case cases[] = {
        {SourceError::Kind::NotAudio, "", 0.0, RunCodes::InputNotWave, "/m/notes.mp3: not an audio file this build reads"},
        {SourceError::Kind::Codec, "ALAC", 0.0, RunCodes::InputNotWave,
         "/m/notes.mp3: codec ALAC is not supported by this build"},
        {SourceError::Kind::Damaged, "bad frame", 62.46, RunCodes::InputUnreadable,
         "/m/notes.mp3: damaged at 1:02.5 (bad frame)"},
        {SourceError::Kind::Damaged, "", 59.96, RunCodes::InputUnreadable, "/m/notes.mp3: damaged at 1:00.0"},
        {SourceError::Kind::Format, "24 bits per sample", 0.0, RunCodes::InputUnreadable, "24 bits per sample"},
        {SourceError::Kind::System, "", 0.0, RunCodes::InputUnreadable, ""},
    };
    for (const Case& c : cases) {
        SourceError why;
        why.kind = c.kind;
        why.detail = c.detail;
        why.seconds = c.seconds;
        // Only the System kind carries an error number, and it must come through to the RunError
        // unchanged.
        why.systemError = c.kind == SourceError::Kind::System ? ENOENT : 0;
        const RunError error = SourceFailure::of("/m/notes.mp3", why);
        EXPECT_EQ(error.code, c.code) << c.said;
        EXPECT_EQ(error.detail, c.said);
        EXPECT_EQ(error.systemError, why.systemError);
    }
    SourceError why;
    why.kind = SourceError::Kind::NotAudio;
    // An empty path is named "standard input" in the message.
    EXPECT_EQ(SourceFailure::of("", why).detail, "standard input: not an audio file this build reads");
    // Minutes are not folded into hours: 3725.04 s is 62 minutes and 5.04 s, printed 62:05.0.
    EXPECT_EQ(SourceFailure::clock(3725.04), "62:05.0");
}

TEST_F(FileRunTest, KeptDestinationMadeMeanwhileStays)
{
    FileRun run;
    FileRun::Ends e = ends("out.wav");
    // With `replace` off, the destination must not exist when the run writes it; the file made
    // after open makes the run fail with EEXIST.
    e.replace = false;
    ASSERT_TRUE(run.open(processor_, e, 512));
    std::ofstream(path("out.wav")) << "somebody else's";
    Control control;
    EXPECT_EQ(run.run(control), FileRun::Outcome::Failed);
    EXPECT_EQ(run.error().systemError, EEXIST);
    // The other file's content is kept, not overwritten or removed.
    std::ifstream kept(path("out.wav"));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "somebody else's");
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(FileRunTest, StreamsAtBothEnds)
{
    // Streams are given in place of paths, so the run reads and writes them directly. The output
    // is opened for reading as well as writing.
    std::FILE* in = std::fopen(path("in.wav").c_str(), "rb");
    std::FILE* out = std::fopen(path("piped.wav").c_str(), "w+b");
    ASSERT_TRUE(in && out);
    FileRun run;
    FileRun::Ends e;
    e.inputStream = in;
    e.outputStream = out;
    ASSERT_TRUE(run.open(processor_, e, 512));
    Control control;
    EXPECT_EQ(run.run(control), FileRun::Outcome::Finished);
    // The streams stay the caller's; a regular file behind one gets its real sizes.
    EXPECT_EQ(std::fclose(in), 0);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_TRUE(TestWave::sizesMatchFile(path("piped.wav")));
    EXPECT_EQ(TestWave::read(path("piped.wav")).size(), tone_.size());
}

}  // namespace
