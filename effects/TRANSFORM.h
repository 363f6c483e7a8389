// TRANSFORM: in-place DFT, odd-frequency DFT and MDCT rotation of real power-of-two sequences.
#pragma once

#include <vector>

class TRANSFORM {
public:
    // Transform codes of dirtrans and invtrans.
    enum Type { Dft = 0, OddDft = 1, MdctRotation = 2 };

    // Builds the transform for length real samples (see init).
    explicit TRANSFORM(int length);

    // The lengths the tables are built for: powers of two from 4 to kMaxLength. Every block length
    // the effect catalogue chooses gives one; another is a programming error that a debug build
    // stops at.
    static constexpr int kMaxLength = 2048;
    static constexpr bool supports(int length)
    {
        return length >= 4 && length <= kMaxLength && (length & (length - 1)) == 0;
    }

    // Sets the lengths and builds every table, for a length that supports() takes.
    void init(int length);

    // re and im hold halfLength values each: x[2k] and x[2k+1] on the time side, the complex
    // spectrum on the frequency side.
    void dirtrans(double* re, double* im, int type) const;
    void invtrans(double* re, double* im, int type) const;

    int length() const { return length_; }
    int halfLength() const { return halfLength_; }
    int quarterLength() const { return quarterLength_; }
    int stageCount() const { return stageCount_; }

private:
    struct Twiddles {
        std::vector<double> cos;
        std::vector<double> sin;
    };

    static int checkedType(int type);
    void swap(double* re, double* im) const;
    void forwardSplit(double* re, double* im, int first, int partnerSum, const Twiddles& split) const;
    void inverseSplit(double* re, double* im, int first, int partnerSum, const Twiddles& split) const;

    int length_ = 0;
    int halfLength_ = 0;
    int quarterLength_ = 0;
    int stageCount_ = 0;
    int swapCount_ = 0;
    std::vector<int> swapFrom_;
    std::vector<int> swapTo_;
    // The radix-2 stages on this processor's vectors: forward or inverse, with their twiddles.
    void (*stages_)(double* re, double* im, int m, const double* cos, const double* sin, bool forward) = nullptr;
    Twiddles forward_[2];  // per type, radix-2 stages stored one after the other
    Twiddles inverse_[2];
    Twiddles split_[2];    // per type, factors that separate the real spectrum from the packed FFT
    Twiddles rotation_;    // MDCT phase factors
};
