// VectorTypes: the compiler's portable vector types that the effects' kernels use, with unaligned
// loads and stores. A kernel built for a wider vector unit compiles them to its own instructions.
#pragma once

#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vectortypes {

typedef float Floats4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef float Floats16 __attribute__((vector_size(64)));
typedef int Ints4 __attribute__((vector_size(16)));
typedef int Ints8 __attribute__((vector_size(32)));
typedef int Ints16 __attribute__((vector_size(64)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));
typedef long long Longs4 __attribute__((vector_size(32)));
typedef long long Longs8 __attribute__((vector_size(64)));

// The helpers, and the includers' own kernel helpers, are always inlined into the kernels: no call
// passes a vector, so no calling convention is at stake.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V, typename T>
__attribute__((always_inline)) inline V load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
__attribute__((always_inline)) inline void store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// The correctly rounded square root of every float lane: four at a time on the instruction every
// x86-64 processor has, lane by lane elsewhere.
template <typename F>
__attribute__((always_inline)) inline F squareRoots(F x)
{
    F r;
#if defined(__SSE__)
    for (size_t h = 0; h < sizeof(F); h += 16) {
        __m128 part;
        std::memcpy(&part, reinterpret_cast<const char*>(&x) + h, sizeof part);
        part = _mm_sqrt_ps(part);
        std::memcpy(reinterpret_cast<char*>(&r) + h, &part, sizeof part);
    }
#else
    for (size_t i = 0; i < sizeof(F) / sizeof(float); ++i)
        r[i] = __builtin_sqrtf(x[i]);
#endif
    return r;
}

}  // namespace vectortypes
