#pragma once
// A write beyond the largest file the system lets the process write (a
// limit set for the user or the session) ends the process with a signal
// unless the signal is ignored. Ignored, the write fails with "File too
// large" and the program says so as it says a full disk, keeping what it
// wrote before readable.
#include <csignal>

namespace pv {

inline void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace pv
