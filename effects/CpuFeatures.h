// CpuFeatures: the widest vector unit that the effects' kernels may use, found once at run time.
#pragma once

#if defined(__x86_64__)
// GCC 12 takes the intrinsics' deliberately undefined start values for uninitialised ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace cpufeatures {

// Base: the compiler's baseline (SSE2 on x86-64); Avx2: 256-bit kernels; Avx512: the widest ones.
enum class Level { Base, Avx2, Avx512 };

// Every level from the lowest, for checking each kernel against the others.
constexpr Level kLevels[] = {Level::Base, Level::Avx2, Level::Avx512};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];

#if defined(__x86_64__)
// Marks a function compiled for the Avx2 level. No FMA: the effects round every product.
#define TREVALIN_AVX2 __attribute__((target("avx2")))
// Marks a function compiled for the Avx512 level: AVX-512 F, DQ, BW and VL.
#define TREVALIN_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))
#else
// Other processors have the Base level only: the wider levels' kernels build for them, never run.
#define TREVALIN_AVX2
#define TREVALIN_AVX512
#endif

// The processor's widest supported level (operating-system support included), at most the cap.
Level level();
// Lowers the level that effects built from now on use, so every kernel can be checked on one machine.
void capLevel(Level cap);

// The one way an effect picks its kernels: perLevel holds a kernel (or a table of kernels) for every
// level, Base first, and the effect keeps the entry for level() when it is built, never per call.
template <typename Kernels>
const Kernels& chosen(const Kernels (&perLevel)[kLevelCount])
{
    return perLevel[static_cast<int>(level())];
}

}  // namespace cpufeatures
