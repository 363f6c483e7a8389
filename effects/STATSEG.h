// STATSEG: one analysis segment with its odd-frequency spectrum, levels and cepstral pitch candidates.
#pragma once

#include <complex>
#include <vector>

class TRANSFORM;
class WINDOW;

class STATSEG {
public:
    static constexpr int maxCandidates = 8;

    explicit STATSEG(int segmentLength);

    // Whether a segment of this length is analysed by a transform and window of these lengths: the
    // transform as long as the segment, with a window of that length, or 2, 4 or 8 times shorter, with
    // a window of the transform's length. The pitch tracker builds all three alike.
    static constexpr bool fits(int segmentLength, int transformLength, int windowLength)
    {
        if (transformLength == segmentLength)
            return windowLength == segmentLength;
        if (transformLength <= 0 || transformLength > segmentLength)
            return false;
        const int pieces = segmentLength / transformLength;
        return (pieces == 2 || pieces == 4 || pieces == 8) && windowLength == transformLength;
    }

    // Windows samples and stores their odd-frequency transform in spectrum, or, for a transform
    // shorter than the segment, the transforms of half-overlapping pieces in subSpectra. The three
    // lengths must fit().
    void dirsegtrans(const TRANSFORM& transform, const WINDOW& window);
    // n equal to the segment length: power and level of spectrum; otherwise level of subSpectra.
    void segpower(int n);
    // Cepstrum of level (left in samples) and its strongest peaks as pitch candidates.
    // Clears power.
    void pitchcand(const TRANSFORM& transform, float fs, int frameLength);

    int segmentLength() const { return segmentLength_; }
    int subSegmentCount() const { return subSegmentCount_; }
    double* samples() { return samples_.data(); }
    const double* samples() const { return samples_.data(); }
    const std::complex<double>* spectrum() const { return spectrum_.data(); }
    const std::complex<double>* subSpectra() const { return subSpectra_.data(); }
    const double* power() const { return power_.data(); }
    const double* level() const { return level_.data(); }
    int candidateCount() const { return candidateCount_; }
    const double* candidateMagnitudes() const { return candidateMagnitudes_; }
    const double* candidateBins() const { return candidateBins_; }

private:
    void transformInto(const double* x, int length, const TRANSFORM& transform, std::complex<double>* out);
    void rank(double magnitude, double bin);

    int segmentLength_;
    int halfLength_;
    int quarterLength_;
    int subSegmentCount_ = 1;
    std::vector<double> samples_;
    std::vector<double> workRe_;
    std::vector<double> workIm_;
    std::vector<std::complex<double>> spectrum_;
    std::vector<std::complex<double>> subSpectra_;
    std::vector<double> subSegment_;
    std::vector<double> power_;
    std::vector<double> level_;
    int candidateCount_ = 0;
    double candidateMagnitudes_[maxCandidates] = {};
    double candidateBins_[maxCandidates] = {};
    // Ranking slots of the running pitchcand call.
    int slotCount_ = 0;
    double slotMagnitudes_[maxCandidates] = {};
    double slotBins_[maxCandidates] = {};
};
