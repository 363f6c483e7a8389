// After prime, processBlock must not touch the heap, for every kind at every rate and request size.
#include "AllocationCounter.h"
#include "EffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(EffectNoAlloc, ProcessBlockAllocatesNothingAfterPrime)
{
    for (unsigned kind = 0; kind < 7; ++kind) {
        for (int fs : {8000, 11025, 16000, 22050, 32000, 44100}) {
            for (int r : {128, 256, 512, 1024}) {
                EffectProcessor p;
                p.setKind(kind);
                p.configure(r, fs);
                p.setFactorFromSlider(kind == 6 ? 5 : 70);
                p.prime();
                const int n = p.blockSize();
                std::vector<float> in(n), out(n);
                const long before = heapAllocations();
                for (int b = 0; b < 8; ++b) {
                    for (int i = 0; i < n; ++i)
                        in[i] = 0.4f * std::sin(0.031f * static_cast<float>(b * n + i)) +
                                0.2f * std::sin(0.17f * static_cast<float>(b * n + i));
                    p.processBlock(in.data(), out.data(), b % 3 == 2);
                }
                EXPECT_EQ(heapAllocations() - before, 0)
                    << "kind " << kind << " fs " << fs << " R " << r;
            }
        }
    }
}

TEST(EffectNoAlloc, TheCounterSeesAllocations)
{
    const long before = heapAllocations();
    // Kept in a volatile pointer so that the compiler cannot drop the new and delete pair.
    static std::vector<float>* volatile escaped;
    escaped = new std::vector<float>(10);
    delete escaped;
    EXPECT_GE(heapAllocations() - before, 2);
}
