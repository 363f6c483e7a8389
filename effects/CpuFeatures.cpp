/*
 * Detects the processor's vector level once, on the first level() call, and returns it limited by
 * a cap that capLevel can lower. The cap starts at Avx512, so by default the detected level
 * stands.
 */
#include "CpuFeatures.h"

#include <atomic>

namespace cpufeatures {

namespace {

Level detected()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vl"))
        return Level::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return Level::Avx2;
#endif
    return Level::Base;
}

std::atomic<Level> cap{Level::Avx512};

}  // namespace

Level level()
{
    static const Level present = detected();
    const Level limit = cap.load(std::memory_order_relaxed);
    return present < limit ? present : limit;
}

void capLevel(Level limit)
{
    cap.store(limit, std::memory_order_relaxed);
}

}  // namespace cpufeatures
