// FileSizeLimit: while it lives, files of this process cannot grow past a given size, as on a full
// disk: writes beyond fail with EFBIG instead of raising SIGXFSZ.
#pragma once

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Gives the files back their room before the end of the scope.
    void lift()
    {
        if (lifted_)
            return;
        lifted_ = true;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

    bool ok = false;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool lifted_ = false;
};
