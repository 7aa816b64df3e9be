// A file-size limit on the calling process while the object lives: what a full disk does to a
// write, without a full disk. Writes past the limit fail with EFBIG (SIGXFSZ, which would end the
// process, is ignored meanwhile). The old limit and signal handling come back at the end.
// Header only, POSIX only.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testfiles {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        isSet_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        isSet_ = isSet_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (isSet_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test cannot show anything then.
    bool isSet() const { return isSet_; }

private:
    rlimit saved_ {};
    void (*oldHandler_)(int) = SIG_DFL;
    bool isSet_ = false;
};

} // namespace testfiles
