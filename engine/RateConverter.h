// RateConverter: converts a mono stream from one sample rate to another as the output is pulled,
// with libsoxr at its high-quality setting; once started, pulling allocates nothing.
#pragma once

#include <memory>
#include <string>

struct soxr;

class RateConverter {
public:
    // Reads up to `frames` input frames into `buffer`; returns how many, 0 once the input has ended.
    using Source = int (*)(void* context, float* buffer, int frames);

    // Builds the converter for pulls of at most maxPullFrames output frames; check isValid().
    RateConverter(int inputRate, int outputRate, int maxPullFrames);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // A mono float converter at high quality on one thread, for this class and the sink-side one;
    // null with the library's words in error.
    static soxr* create(int inputRate, int outputRate, std::string& error);

    bool isValid() const { return soxr_ != nullptr; }
    // The library's words for a converter that could not be built; empty when valid.
    const std::string& error() const { return error_; }
    int inputRate() const { return inputRate_; }
    int outputRate() const { return outputRate_; }
    int maxPullFrames() const { return maxPullFrames_; }

    // Readies the converter for a new stream read through `source`. It runs the conversion over a
    // stretch of silence first, so that everything the library allocates lazily is allocated here
    // and not in pull(); the output of that silence is dropped, so the stream keeps its timing. The
    // source may already be read here (the converter looks ahead).
    bool start(Source source, void* context);
    // Writes up to `frames` (at most maxPullFrames) converted frames to `out` and returns how many:
    // all of them until the input has ended and its converted tail is out. The output of an input
    // of n frames is n x outputRate / inputRate frames long, rounded. Its samples lie on the 16-bit
    // grid, as in a file recorded at the output rate: a converted stream is otherwise exactly empty
    // above the source's band, and the pitch tracker's log spectrum reads that emptiness as the
    // voice's shape and loses the pitch of low voices.
    int pull(float* out, int frames);

private:
    static std::size_t supply(void* self, const void** data, std::size_t requested);
    std::size_t supply(const void** data, std::size_t requested);
    long long framesLeft() const;

    int inputRate_;
    int outputRate_;
    int maxPullFrames_;
    int inputCapacity_;
    soxr* soxr_ = nullptr;
    std::string error_;
    std::unique_ptr<float[]> input_;
    std::unique_ptr<float[]> scratch_;  // the dropped output of the warm-up
    Source source_ = nullptr;
    void* context_ = nullptr;
    long long silenceLeft_ = 0;  // warm-up input frames not yet supplied
    long long inputFrames_ = 0;  // frames the source has given since start()
    bool inputEnded_ = false;
    long long pulled_ = 0;       // frames pull() has given since start()
};
