// VectorTypes: the compiler's portable vector types that the effects' kernels use, with unaligned
// loads and stores. A kernel built for a wider vector unit compiles them to its own instructions.
#pragma once

#include <cstring>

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

}  // namespace vectortypes
