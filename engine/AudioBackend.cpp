#include "AudioBackend.h"

#include "BackendFactory.h"

// Transitional: the run code still asks the seam itself; BackendFactory is where backends are made.
std::unique_ptr<AudioBackend> AudioBackend::create(unsigned api)
{
    return BackendFactory::create(api);
}
