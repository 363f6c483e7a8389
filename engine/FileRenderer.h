// FileRenderer: the file-to-file loop, one block read, processed and written after another until
// the source ends; used by the engine's file runs and the command line's pipes alike. Its output
// keeps the source's time: the effect's latency is taken off the front, the last block is flushed
// through, and an effect that rings on (the reverberator) keeps its tail.
#pragma once

#include <memory>

class EffectProcessor;

class FileRenderer {
public:
    // Where the blocks come from and go to, and whether the run goes on.
    class Io {
    public:
        virtual ~Io() = default;
        // Up to `frames` frames of the source; fewer once it has ended.
        virtual int read(float* buffer, int frames) = 0;
        // Appends n processed samples (it may change them); false when the write failed.
        virtual bool write(float* samples, int n) = 0;
        // Asked after every block: false stops the run (it may wait meanwhile, as a pause does).
        virtual bool goOn() = 0;
        virtual bool bypass() const = 0;
    };

    enum class Outcome { Finished, Stopped, WriteFailed };

    // Less than one step of the 16-bit samples the WAVE writer truncates to: written, it is silence.
    static constexpr float kQuiet = 1.0f / 32767.0f;

    // Blocks of up to maxBlock samples.
    explicit FileRenderer(int maxBlock);

    // Runs the processor, configured and primed, over the whole source.
    Outcome run(EffectProcessor& processor, Io& io);

private:
    // Writes what the effect gives after the source's end, holding a quiet stretch back until
    // something is heard after it; quietHeld counts the samples held. False when a write failed.
    bool writeTail(Io& io, float* samples, int n, long long& quietHeld);
    bool writeSilence(Io& io, long long n);

    const int maxBlock_;
    std::unique_ptr<float[]> in_;
    std::unique_ptr<float[]> out_;
    std::unique_ptr<float[]> silence_;
};
