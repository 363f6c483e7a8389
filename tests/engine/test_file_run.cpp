// The file run on its own, without Qt: a source through the effect into a destination, and what
// is left on disk when it finishes, stops or fails.
#include "EffectCatalogue.h"
#include "EffectProcessor.h"
#include "FileRun.h"
#include "TestWave.h"

#include <gtest/gtest.h>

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
    bool goOn() override { return blocksLeft_ < 0 || blocksLeft_-- > 0; }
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
        char pattern[] = "/tmp/file-run-XXXXXX";
        dir_ = ::mkdtemp(pattern);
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
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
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
    EXPECT_FLOAT_EQ(control.last, 1.0f);
    EXPECT_EQ(run.samplesWritten(), static_cast<long long>(tone_.size()));
    // Bypassed, the output keeps the source's time: sample for sample the input, within the step
    // that writing it to 16 bits again may take.
    const std::vector<float> out = TestWave::read(path("out.wav"));
    ASSERT_EQ(out.size(), tone_.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], TestWave::quantised(tone_[i]), 1.01f / 32767.0f) << i;
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(FileRunTest, StoppedRunLeavesNothing)
{
    FileRun run;
    ASSERT_TRUE(run.open(processor_, ends("out.wav"), 512));
    Control control(2);
    EXPECT_EQ(run.run(control), FileRun::Outcome::Stopped);
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav"}));
}

TEST_F(FileRunTest, RefusedEndsSayWhyAndLeaveNothing)
{
    std::ofstream(path("text.wav")) << "not a sound at all, only words\n";
    ASSERT_TRUE(TestWave::write(path("fast.wav"), tone_, 96000));
    struct Case {
        std::string input;
        std::string output;
        int code;
    };
    const Case cases[] = {
        {"text.wav", "out.wav", RunCodes::InputUnreadable},
        {"missing.wav", "out.wav", RunCodes::InputUnreadable},
        {"in.txt", "out.wav", RunCodes::InputNotWave},
        {"in.wav", "out.txt", RunCodes::OutputMustBeWave},
        {"fast.wav", "out.wav", RunCodes::FileRateNotSupported},
        {"in.wav", "no/such/folder/out.wav", RunCodes::OutputRefused},
    };
    for (const Case& c : cases) {
        FileRun run;
        FileRun::Ends e;
        e.input = path(c.input);
        e.output = path(c.output);
        EXPECT_FALSE(run.open(processor_, e, 512)) << c.input << " " << c.output;
        EXPECT_EQ(run.error().code, c.code) << c.input << " " << c.output;
        EXPECT_EQ(names(), (std::vector<std::string>{"fast.wav", "in.wav", "text.wav"})) << c.input;
    }
    int rate = 0;
    EXPECT_EQ(FileRun::checkSource(path("fast.wav"), rate).code, RunCodes::FileRateNotSupported);
    EXPECT_EQ(rate, 96000);
    EXPECT_EQ(FileRun::checkSource(path("in.wav"), rate).code, RunCodes::NoError);
}

TEST_F(FileRunTest, KeptDestinationMadeMeanwhileStays)
{
    FileRun run;
    FileRun::Ends e = ends("out.wav");
    e.replace = false;
    ASSERT_TRUE(run.open(processor_, e, 512));
    std::ofstream(path("out.wav")) << "somebody else's";
    Control control;
    EXPECT_EQ(run.run(control), FileRun::Outcome::Failed);
    EXPECT_EQ(run.error().systemError, EEXIST);
    std::ifstream kept(path("out.wav"));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "somebody else's");
    EXPECT_EQ(names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(FileRunTest, StreamsAtBothEnds)
{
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
