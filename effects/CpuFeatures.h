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

// Marks a function compiled for the Avx2 level. No FMA: the effects round every product.
#define TREVALIN_AVX2 __attribute__((target("avx2")))

// Marks a function compiled for the Avx512 level: AVX-512 F, DQ, BW and VL.
#define TREVALIN_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))

// The processor's widest supported level (operating-system support included), at most the cap.
Level level();
// Lowers the level that effects built from now on use, so every kernel can be checked on one machine.
void capLevel(Level cap);

}  // namespace cpufeatures
