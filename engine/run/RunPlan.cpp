// RunPlan: the names a plan takes.
#include "RunPlan.h"

#include <strings.h>

bool RunPlan::isWavePath(const std::string& path)
{
    // A plain suffix test on the bytes: a name need not be valid UTF-8.
    static const char suffix[] = ".wav";
    const size_t length = sizeof(suffix) - 1;
    return path.size() > length && ::strcasecmp(path.c_str() + path.size() - length, suffix) == 0;
}
