// Counts heap allocations made through operator new or the C allocator (malloc and its kin, which C
// libraries such as libsoxr use), for tests that require none on a hot path.
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>

// These functions run before a sanitizer's runtime has set itself up (its start-up allocates):
// they must not be instrumented.
#define UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "thread")))

namespace {

long allocations = 0;
// Static TLS of the executable: reading it never allocates, so the allocator may count with it.
__thread long threadAllocations __attribute__((tls_model("initial-exec"))) = 0;

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);
using AlignedAllocFn = void* (*)(std::size_t, std::size_t);

// The allocator these definitions stand in front of (the C library's, or a sanitizer's).
struct NextAllocator {
    MallocFn malloc = nullptr;
    CallocFn calloc = nullptr;
    ReallocFn realloc = nullptr;
    FreeFn free = nullptr;
    PosixMemalignFn posixMemalign = nullptr;
    AlignedAllocFn alignedAlloc = nullptr;
    AlignedAllocFn memalign = nullptr;
};
NextAllocator next;
bool resolving = false;

// dlsym may allocate while the real functions are still being looked up: those few requests are
// served from here and never freed.
alignas(std::max_align_t) char arena[16384];
std::size_t arenaUsed = 0;

UNINSTRUMENTED bool inArena(const void* p)
{
    return p >= static_cast<const void*>(arena) && p < static_cast<const void*>(arena + sizeof arena);
}

UNINSTRUMENTED void* fromArena(std::size_t size)
{
    const std::size_t step = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (arenaUsed + step > sizeof arena)
        return nullptr;
    void* p = arena + arenaUsed;
    arenaUsed += step;
    return p;
}

template <class Fn>
UNINSTRUMENTED Fn lookUp(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

UNINSTRUMENTED bool resolved()
{
    if (next.free)
        return true;
    if (resolving)
        return false;
    resolving = true;
    next.malloc = lookUp<MallocFn>("malloc");
    next.calloc = lookUp<CallocFn>("calloc");
    next.realloc = lookUp<ReallocFn>("realloc");
    next.posixMemalign = lookUp<PosixMemalignFn>("posix_memalign");
    next.alignedAlloc = lookUp<AlignedAllocFn>("aligned_alloc");
    next.memalign = lookUp<AlignedAllocFn>("memalign");
    next.free = lookUp<FreeFn>("free");
    resolving = false;
    return next.free != nullptr;
}

UNINSTRUMENTED void count()
{
    __atomic_fetch_add(&allocations, 1, __ATOMIC_RELAXED);
    ++threadAllocations;
}

void* fromMalloc(std::size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

}  // namespace

long heapAllocations()
{
    return __atomic_load_n(&allocations, __ATOMIC_RELAXED);
}

long threadHeapAllocations()
{
    return threadAllocations;
}

extern "C" {

UNINSTRUMENTED void* malloc(std::size_t size)
{
    if (!resolved())
        return fromArena(size);
    count();
    return next.malloc(size);
}

UNINSTRUMENTED void* calloc(std::size_t n, std::size_t size)
{
    if (!resolved()) {
        // The arena is static storage: already zero.
        return n != 0 && size > sizeof arena / n ? nullptr : fromArena(n * size);
    }
    count();
    return next.calloc(n, size);
}

UNINSTRUMENTED void* realloc(void* p, std::size_t size)
{
    if (inArena(p)) {
        void* moved = malloc(size);
        if (moved)
            std::memcpy(moved, p, std::min<std::size_t>(size, static_cast<std::size_t>(arena + sizeof arena - static_cast<char*>(p))));
        return moved;
    }
    if (!resolved())
        return fromArena(size);
    count();
    return next.realloc(p, size);
}

UNINSTRUMENTED void free(void* p)
{
    if (!p || inArena(p))
        return;
    if (resolved())
        next.free(p);
}

UNINSTRUMENTED int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    if (!resolved())
        return ENOMEM;
    count();
    return next.posixMemalign(p, alignment, size);
}

UNINSTRUMENTED void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    if (!resolved())
        return nullptr;
    count();
    return next.alignedAlloc(alignment, size);
}

UNINSTRUMENTED void* memalign(std::size_t alignment, std::size_t size)
{
    if (!resolved())
        return nullptr;
    count();
    return next.memalign(alignment, size);
}

}  // extern "C"

void* operator new(std::size_t size)
{
    if (void* p = fromMalloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return fromMalloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return fromMalloc(size);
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
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
