// FfmpegLibrary: FFmpeg's three libraries opened by their sonames, never closed.
#include "FfmpegLibrary.h"

#include <dlfcn.h>

#include <initializer_list>
#include <mutex>

namespace {

// Builds a soname from the headers' major version, so the library loaded has the same major
// version as the headers the function pointer types below were compiled against.
#define TREVALIN_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)

struct Loaded {
    FfmpegLibrary functions;
    std::string failure;
    bool ok = false;
};

const Loaded& loaded()
{
    // One result for the whole process: the first call loads, every later call sees the same
    // outcome, a failure included, and nothing is retried.
    static Loaded result;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handles[3] = {};
        const char* names[3] = {TREVALIN_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                                TREVALIN_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                TREVALIN_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
        for (int i = 0; i < 3; ++i) {
            handles[i] = ::dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
            // Loading stops at the first library that cannot be opened; failure holds the loader's
            // message, or the soname when it gives none, and ok stays false.
            if (!handles[i]) {
                const char* why = ::dlerror();
                result.failure = why ? why : names[i];
                return;
            }
        }
        // Looks a name up in the three libraries in order and takes the first match; a name found
        // in none records failure, and the macro then returns from the loader with ok still false.
        auto find = [&](const char* name) -> void* {
            for (void* handle : handles)
                if (void* symbol = ::dlsym(handle, name))
                    return symbol;
            result.failure = std::string("no ") + name + " in FFmpeg's libraries";
            return nullptr;
        };
#define TREVALIN_FFMPEG_FIND(name)                                                      \
    result.functions.name = reinterpret_cast<decltype(&::name)>(find(#name));          \
    if (!result.functions.name)                                                         \
        return;
        TREVALIN_FFMPEG_FUNCTIONS(TREVALIN_FFMPEG_FIND)
#undef TREVALIN_FFMPEG_FIND
        result.ok = true;
    });
    return result;
}

}  // namespace

const FfmpegLibrary* FfmpegLibrary::get()
{
    // Non-null only when all three libraries opened and every listed function was found.
    return loaded().ok ? &loaded().functions : nullptr;
}

const std::string& FfmpegLibrary::failure()
{
    return loaded().failure;
}
