// BackendFactory: the AudioBackend that serves an audio API number in this build.
#pragma once

#include "AudioBackend.h"

#include <memory>

class BackendFactory {
public:
    // The backend for an AudioApi number; null when this build has no such API.
    static std::unique_ptr<AudioBackend> create(unsigned api);
};
