// PipeWireLibrary: pw_init once per process.
#include "PipeWireLibrary.h"

#include <pipewire/pipewire.h>

#include <mutex>

void PipeWireLibrary::init()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}
