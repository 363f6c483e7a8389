// RunPlan: the names a plan takes.
#include "RunPlan.h"

#include "SinkFormat.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

bool RunPlan::isWritablePath(const std::string& path)
{
    return SinkFormat::fromPath(path).has_value();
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
