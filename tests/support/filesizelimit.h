#pragma once
// The largest file this process may write, for as long as the object lives:
// a write beyond it fails as it does on a disk that has filled up. The
// signal the system sends then is ignored by the test main as by the
// program's own (platform/filesizesignal.h), not here: a road that would
// end the program ends the test.
#include <sys/resource.h>

namespace pvtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};

} // namespace pvtest
