// RunPlan: the names a plan takes.
#include "RunPlan.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <strings.h>
#include <sys/stat.h>

bool RunPlan::isWavePath(const std::string& path)
{
    // A plain suffix test on the bytes: a name need not be valid UTF-8.
    static const char suffix[] = ".wav";
    const size_t length = sizeof(suffix) - 1;
    return path.size() > length && ::strcasecmp(path.c_str() + path.size() - length, suffix) == 0;
}

bool RunPlan::sameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    // Another spelling of an existing file (relative path, symlink) is the same file too.
    const std::unique_ptr<char, decltype(&std::free)> realA(::realpath(a.c_str(), nullptr), &std::free);
    const std::unique_ptr<char, decltype(&std::free)> realB(::realpath(b.c_str(), nullptr), &std::free);
    if (realA && realB && std::string(realA.get()) == realB.get())
        return true;
    // So is another name of it: a hard link, or the file seen through a bind mount.
    struct stat infoA;
    struct stat infoB;
    return ::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}
