// Analysis toolkit: transforms against their defining sums, window, segment spectra, cepstral candidates, fatal errors.
#include "CpuFeatures.h"
#include "STATSEG.h"
#include "TRANSFORM.h"
#include "WINDOW.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Uniform values in [-1, 1). A fixed seed makes each sequence repeatable.
std::vector<double> randomSequence(int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(length);
    for (double& v : x)
        v = d(rng);
    return x;
}

// Puts even samples in re and odd ones in im, the packed layout the transform takes for a real
// sequence of x.size() samples in two half-length arrays.
void pack(const std::vector<double>& x, std::vector<double>& re, std::vector<double>& im)
{
    const int m = static_cast<int>(x.size()) / 2;
    re.assign(m, 0.0);
    im.assign(m, 0.0);
    for (int k = 0; k < m; ++k) {
        re[k] = x[2 * k];
        im[k] = x[2 * k + 1];
    }
}

// sum x[n] * e^(-j 2 pi (n + n0)(k + k0) / L)
void directSum(const std::vector<double>& x, int k, double n0, double k0, double& re, double& im)
{
    // n0 and k0 shift time and frequency. k0 = 0.5 gives the odd DFT, and n0 = 0.5 + L/4 with k0 =
    // 0.5 gives the MDCT phase.
    const double l = static_cast<double>(x.size());
    re = 0.0;
    im = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double angle = 2.0 * kPi * (n + n0) * (k + k0) / l;
        re += x[n] * std::cos(angle);
        im -= x[n] * std::sin(angle);
    }
}

enum class Case { Dft, OddDft, Mdct };

struct SumCase {
    int length;
    Case kind;
};

}  // namespace

class TransformSums : public ::testing::TestWithParam<SumCase> {};

TEST_P(TransformSums, ForwardMatchesTheDefiningSum)
{
    const SumCase c = GetParam();
    const int l = c.length;
    const int m = l / 2;
    TRANSFORM t(l);
    const std::vector<double> x = randomSequence(l, 17u + l);
    std::vector<double> re, im;
    pack(x, re, im);
    // The tolerance grows with L because each value sums L rounded terms.
    const double tol = 1e-10 * l;
    if (c.kind == Case::Dft) {
        t.dirtrans(re.data(), im.data(), TRANSFORM::Dft);
        double er, ei;
        directSum(x, 0, 0.0, 0.0, er, ei);
        // A real input's DFT is real at k = 0 and at k = L/2. The packed output keeps both in the
        // first slot, bin 0 in re[0] and the Nyquist value in im[0].
        EXPECT_NEAR(re[0], er, tol);
        directSum(x, m, 0.0, 0.0, er, ei);
        EXPECT_NEAR(im[0], er, tol) << "Nyquist value";
        for (int k = 1; k < m; ++k) {
            directSum(x, k, 0.0, 0.0, er, ei);
            EXPECT_NEAR(re[k], er, tol) << "k " << k;
            EXPECT_NEAR(im[k], ei, tol) << "k " << k;
        }
    } else if (c.kind == Case::OddDft) {
        t.dirtrans(re.data(), im.data(), TRANSFORM::OddDft);
        for (int k = 0; k < m; ++k) {
            double er, ei;
            directSum(x, k, 0.0, 0.5, er, ei);
            EXPECT_NEAR(re[k], er, tol) << "k " << k;
            EXPECT_NEAR(im[k], ei, tol) << "k " << k;
        }
    } else {
        // Types 1 then 2: the MDCT in re (and minus the matching sine sum in im).
        t.dirtrans(re.data(), im.data(), TRANSFORM::OddDft);
        // The rotation is applied to the odd-DFT output already in re and im, so the two calls
        // must come in this order.
        t.dirtrans(re.data(), im.data(), TRANSFORM::MdctRotation);
        for (int k = 0; k < m; ++k) {
            double er, ei;
            directSum(x, k, 0.5 + l / 4.0, 0.5, er, ei);
            EXPECT_NEAR(re[k], er, tol) << "k " << k;
            EXPECT_NEAR(im[k], ei, tol) << "k " << k;
        }
    }
}

// Each kind is tested at the smallest length, 8, and at least one long one.
INSTANTIATE_TEST_SUITE_P(Lengths, TransformSums,
                         ::testing::Values(SumCase{8, Case::Dft}, SumCase{8, Case::OddDft}, SumCase{8, Case::Mdct},
                                           SumCase{16, Case::Dft}, SumCase{64, Case::OddDft},
                                           SumCase{256, Case::Dft}, SumCase{256, Case::Mdct},
                                           SumCase{512, Case::OddDft}, SumCase{1024, Case::Mdct},
                                           SumCase{2048, Case::Dft}, SumCase{2048, Case::OddDft}));

// The inverse odd transform of a real spectrum d is expected to give (2/L) times the cosine sum,
// returned in the packed layout.
TEST(Transform, InverseOfRealOddSpectrumIsTheCosineSum)
{
    const int l = 64;
    TRANSFORM t(l);
    const std::vector<double> d = randomSequence(l / 2, 5u);
    std::vector<double> re = d, im(l / 2, 0.0);
    t.invtrans(re.data(), im.data(), TRANSFORM::OddDft);
    for (int n = 0; n < l; ++n) {
        double expected = 0.0;
        for (int k = 0; k < l / 2; ++k)
            expected += d[k] * std::cos(2.0 * kPi * n * (k + 0.5) / l);
        expected *= 2.0 / l;
        // Odd n is read from im[n / 2] and even n from re[n / 2], the reverse of pack.
        EXPECT_NEAR(n % 2 ? im[n / 2] : re[n / 2], expected, 1e-12) << "n " << n;
    }
}

TEST(Transform, InverseRotationSpreadsTheRealPart)
{
    const int l = 32;
    TRANSFORM t(l);
    const std::vector<double> d = randomSequence(l / 2, 9u);
    std::vector<double> re = d, im = randomSequence(l / 2, 10u);
    // The inverse rotation ignores the incoming im. It writes d[k] times cos and sin of theta; for
    // L = 32 and k = 0, theta = 17 pi / 64.
    t.invtrans(re.data(), im.data(), TRANSFORM::MdctRotation);
    for (int k = 0; k < l / 2; ++k) {
        const double theta = kPi * (2 * k + 1) * (l / 2 + 1) / (2.0 * l);
        EXPECT_NEAR(re[k], d[k] * std::cos(theta), 1e-15);
        EXPECT_NEAR(im[k], d[k] * std::sin(theta), 1e-15);
    }
}

// Forward then inverse must return the input within 1e-13, for every power of two from 8 to 2048
// and both types. The inverse therefore carries all the scaling.
TEST(Transform, InverseAfterForwardReturnsTheInput)
{
    for (int l = 8; l <= 2048; l *= 2) {
        TRANSFORM t(l);
        for (int type : {TRANSFORM::Dft, TRANSFORM::OddDft}) {
            const std::vector<double> x = randomSequence(l, 100u + l + type);
            std::vector<double> re, im;
            pack(x, re, im);
            t.dirtrans(re.data(), im.data(), type);
            t.invtrans(re.data(), im.data(), type);
            double worst = 0.0;
            for (int k = 0; k < l / 2; ++k)
                worst = std::max({worst, std::fabs(re[k] - x[2 * k]), std::fabs(im[k] - x[2 * k + 1])});
            EXPECT_LT(worst, 1e-13) << "L " << l << " type " << type;
        }
    }
}

TEST(Transform, EveryKernelGivesTheSameValues)
{
    for (int l = 8; l <= 2048; l *= 2) {
        for (int type : {TRANSFORM::Dft, TRANSFORM::OddDft}) {
            const std::vector<double> x = randomSequence(l, 300u + l + type);
            std::vector<double> forward[3], inverse[3];
            int at = 0;
            for (cpufeatures::Level level : cpufeatures::kLevels) {
                // Each level is capped in turn and a fresh TRANSFORM is built under that cap.
                // Results are compared for exact equality, not within a tolerance.
                cpufeatures::capLevel(level);
                TRANSFORM t(l);
                std::vector<double> re, im;
                pack(x, re, im);
                t.dirtrans(re.data(), im.data(), type);
                forward[at] = re;
                forward[at].insert(forward[at].end(), im.begin(), im.end());
                pack(x, re, im);
                t.invtrans(re.data(), im.data(), type);
                inverse[at] = re;
                inverse[at].insert(inverse[at].end(), im.begin(), im.end());
                ++at;
            }
            // Puts the cap back at Avx512 so later tests are not held to the last level tried.
            cpufeatures::capLevel(cpufeatures::Level::Avx512);
            for (int i = 1; i < at; ++i) {
                EXPECT_EQ(forward[i], forward[0]) << "L " << l << " type " << type << " level " << i;
                EXPECT_EQ(inverse[i], inverse[0]) << "L " << l << " type " << type << " level " << i;
            }
        }
    }
}

TEST(Transform, ConstantAndImpulse)
{
    for (int l : {8, 512, 2048}) {
        TRANSFORM t(l);
        const int m = l / 2;
        // A constant 0.75 in all L samples has a DFT of 0.75 L at bin 0 and zero everywhere else,
        // the Nyquist value in im[0] included.
        std::vector<double> re(m, 0.75), im(m, 0.75);
        t.dirtrans(re.data(), im.data(), TRANSFORM::Dft);
        EXPECT_NEAR(re[0], 0.75 * l, 1e-12 * l);
        EXPECT_NEAR(im[0], 0.0, 1e-12 * l);
        for (int k = 1; k < m; ++k) {
            EXPECT_NEAR(re[k], 0.0, 1e-12 * l) << "L " << l << " k " << k;
            EXPECT_NEAR(im[k], 0.0, 1e-12 * l) << "L " << l << " k " << k;
        }

        std::vector<double> pr(m, 0.0), pi(m, 0.0);
        // pr[0] is sample 0, so the input is a unit impulse whose odd DFT is 1 at every level.
        pr[0] = 1.0;
        t.dirtrans(pr.data(), pi.data(), TRANSFORM::OddDft);
        for (int k = 0; k < m; ++k) {
            EXPECT_NEAR(pr[k], 1.0, 1e-13) << "L " << l << " k " << k;
            EXPECT_NEAR(pi[k], 0.0, 1e-13) << "L " << l << " k " << k;
        }
    }
}

TEST(Transform, UnknownTypeIsReportedAndRunsAsDft)
{
    TRANSFORM t(32);
    const std::vector<double> x = randomSequence(32, 3u);
    std::vector<double> re, im, re0, im0;
    pack(x, re, im);
    pack(x, re0, im0);
    t.dirtrans(re0.data(), im0.data(), TRANSFORM::Dft);
    ::testing::internal::CaptureStderr();
    // Type 7 is unknown. The transform must write the message to stderr and give exactly the Dft
    // result.
    t.dirtrans(re.data(), im.data(), 7);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown Transform type (DFT considered)\n");
    EXPECT_EQ(re, re0);
    EXPECT_EQ(im, im0);
    ::testing::internal::CaptureStderr();
    // An unknown inverse type also runs as the DFT inverse, so it brings back the packed input.
    t.invtrans(re.data(), im.data(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown Transform type (DFT considered)\n");
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(re[k], x[2 * k], 1e-14);
}

TEST(Transform, SupportsPowersOfTwoUpTo2048)
{
    // Rejected lengths: too long, not a power of two, too short, zero and negative.
    for (int length : {4096, 1000, 2, 0, -8, 3, 2047})
        EXPECT_FALSE(TRANSFORM::supports(length)) << length;
    for (int l = 4; l <= 2048; l *= 2) {
        EXPECT_TRUE(TRANSFORM::supports(l)) << l;
        TRANSFORM t(l);
        EXPECT_EQ(t.halfLength(), l / 2);
        // stageCount is log2 of the half length, so for L = 2048 it is 10 and 1 << 10 = 1024.
        EXPECT_EQ(1 << t.stageCount(), l / 2);
    }
}

TEST(Statseg, FitsOnlyMatchingTransformAndWindow)
{
    struct Case {
        int segment, transform, window;
        bool fits;
    };
    // A segment fits when its length equals the transform and window length, or when it is 2, 4 or
    // 8 times the transform length with a window of the transform length.
    const Case cases[] = {
        {8, 16, 16, false},   // transform longer than the segment
        {16, 16, 32, false},  // whole segment, window of another length
        {48, 16, 16, false},  // three pieces
        {32, 16, 32, false},  // pieces, window of the segment's length
        {16, 16, 16, true},   {32, 16, 16, true}, {64, 16, 16, true}, {128, 16, 16, true},
        {256, 16, 16, false},  // sixteen pieces
    };
    for (const Case& c : cases)
        EXPECT_EQ(STATSEG::fits(c.segment, c.transform, c.window), c.fits)
            << c.segment << " " << c.transform << " " << c.window;
}

TEST(Window, IsTheScaledSineWindow)
{
    WINDOW w(64);
    EXPECT_EQ(w.type(), WINDOW::Sine);
    std::vector<double> x(64, 2.0);
    // A sine window scaled by sqrt(2), so a constant 2 becomes 2 sqrt(2) sin(pi (i + 0.5) / 64).
    w.apply(x.data());
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(x[i], 2.0 * std::sqrt(2.0) * std::sin(kPi * (i + 0.5) / 64), 1e-15);
}

TEST(Statseg, SpectrumIsTheOddTransformOfTheWindowedSegment)
{
    const int ls = 64;
    TRANSFORM t(ls), half(ls / 2);
    WINDOW w(ls), wHalf(ls / 2);
    STATSEG seg(ls);
    const std::vector<double> x = randomSequence(ls, 21u);
    std::copy(x.begin(), x.end(), seg.samples());
    seg.dirsegtrans(t, w);
    seg.segpower(ls);
    EXPECT_EQ(seg.subSegmentCount(), 1);
    std::vector<double> windowed(ls);
    for (int i = 0; i < ls; ++i)
        windowed[i] = x[i] * w.values()[i];
    for (int k = 0; k < ls / 2; ++k) {
        double er, ei;
        directSum(windowed, k, 0.0, 0.5, er, ei);
        EXPECT_NEAR(seg.spectrum()[k].real(), er, 1e-12);
        EXPECT_NEAR(seg.spectrum()[k].imag(), ei, 1e-12);
        // Power is |X|^2 plus a floor of 0.0001, and level is 10 log10 of that power.
        EXPECT_NEAR(seg.power()[k], er * er + ei * ei + 0.0001, 1e-10);
        EXPECT_NEAR(seg.level()[k], 10.0 * std::log10(er * er + ei * ei + 0.0001), 1e-9);
    }

    // Two half-overlapping pieces of half the length, centred in the segment.
    std::copy(x.begin(), x.end(), seg.samples());
    // With a transform half the segment long, the two pieces start at 8 and 24 for a 64-sample
    // segment. They overlap by 16 and cover samples 8..55 around the centre.
    seg.dirsegtrans(half, wHalf);
    seg.segpower(ls / 2);
    EXPECT_EQ(seg.subSegmentCount(), 2);
    for (int s = 0; s < 2; ++s) {
        std::vector<double> piece(ls / 2);
        for (int i = 0; i < ls / 2; ++i)
            piece[i] = x[ls / 4 - ls / 8 + s * ls / 4 + i] * wHalf.values()[i];
        for (int k = 0; k < ls / 4; ++k) {
            double er, ei;
            directSum(piece, k, 0.0, 0.5, er, ei);
            // Piece s stores its ls / 4 values from s * ls / 4, in both subSpectra and level.
            const int at = s * ls / 4 + k;
            EXPECT_NEAR(seg.subSpectra()[at].real(), er, 1e-12);
            EXPECT_NEAR(seg.subSpectra()[at].imag(), ei, 1e-12);
            EXPECT_NEAR(seg.level()[at], 10.0 * std::log10(er * er + ei * ei + 0.0001), 1e-9);
        }
    }
}

TEST(Statseg, SilenceGivesTheFloorLevel)
{
    const int ls = 1024;
    TRANSFORM t(ls);
    WINDOW w(ls);
    STATSEG seg(ls);
    std::fill(seg.samples(), seg.samples() + ls, 0.0);
    seg.dirsegtrans(t, w);
    seg.segpower(ls);
    for (int k = 0; k < ls / 2; ++k) {
        EXPECT_DOUBLE_EQ(seg.power()[k], 0.0001);
        // Silence leaves only the floor: 10 log10 0.0001 = -40 dB.
        EXPECT_DOUBLE_EQ(seg.level()[k], -40.0);
    }
    // After pitchcand on silence every power value reads exactly 0.
    seg.pitchcand(t, 16000.0f, ls);
    for (int k = 0; k < ls / 2; ++k)
        EXPECT_EQ(seg.power()[k], 0.0);
}

TEST(Statseg, PulseTrainYieldsItsPeriodAmongTheFirstCandidates)
{
    const int ls = 1024;
    TRANSFORM t(ls);
    WINDOW w(ls);
    STATSEG seg(ls);
    for (int period : {24, 50, 64, 100, 160, 230, 400}) {
        double* x = seg.samples();
        for (int i = 0; i < ls; ++i)
            x[i] = i % period == 3 ? 8000.0 : 0.0;
        seg.dirsegtrans(t, w);
        seg.segpower(ls);
        seg.pitchcand(t, 16000.0f, ls);
        ASSERT_GE(seg.candidateCount(), 1) << "P " << period;
        bool found = false;
        for (int i = 0; i < std::min(3, seg.candidateCount()); ++i)
            found = found || seg.candidateBins()[i] == static_cast<double>(ls) / period;
        EXPECT_TRUE(found) << "P " << period << ": first bin " << seg.candidateBins()[0];
    }
}

TEST(Statseg, AtMostEightCandidatesInFallingOrder)
{
    const int ls = 512;
    TRANSFORM t(ls);
    WINDOW w(ls);
    STATSEG seg(ls);
    std::mt19937 rng(4);
    std::normal_distribution<double> d(0.0, 3000.0);
    for (int trial = 0; trial < 20; ++trial) {
        double* x = seg.samples();
        for (int i = 0; i < ls; ++i)
            x[i] = d(rng) + (trial % 2 ? 0.0 : 5000.0 * std::sin(0.05 * (trial + 1) * i));
        seg.dirsegtrans(t, w);
        seg.segpower(ls);
        seg.pitchcand(t, 11025.0f, ls);
        // At most eight candidates, each with positive magnitude and none above the one before it.
        ASSERT_LE(seg.candidateCount(), 8);
        EXPECT_GT(seg.candidateCount(), 0) << "noise has cepstral peaks";
        for (int i = 0; i < seg.candidateCount(); ++i) {
            EXPECT_GT(seg.candidateMagnitudes()[i], 0.0);
            if (i > 0) {
                EXPECT_LE(seg.candidateMagnitudes()[i], seg.candidateMagnitudes()[i - 1]);
            }
        }
    }
}
