// After prime, processBlock must not touch the heap, for every kind at every rate and request size.
#include "EffectProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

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
                const long before = allocations.load();
                for (int b = 0; b < 8; ++b) {
                    for (int i = 0; i < n; ++i)
                        in[i] = 0.4f * std::sin(0.031f * static_cast<float>(b * n + i)) +
                                0.2f * std::sin(0.17f * static_cast<float>(b * n + i));
                    p.processBlock(in.data(), out.data(), b % 3 == 2);
                }
                EXPECT_EQ(allocations.load() - before, 0)
                    << "kind " << kind << " fs " << fs << " R " << r;
            }
        }
    }
}

TEST(EffectNoAlloc, TheCounterSeesAllocations)
{
    const long before = allocations.load();
    std::vector<float>* v = new std::vector<float>(10);
    delete v;
    EXPECT_GE(allocations.load() - before, 2);
}
