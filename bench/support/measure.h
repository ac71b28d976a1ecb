#pragma once
// What the benchmarks share: their checks of what they measured and the
// median of repeated runs.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline bool& failed()
{
    static bool f = false;
    return f;
}

inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("CHECK FAILED: %s\n", what);
        failed() = true;
    }
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of each run of `step` (given the run's number), the median.
inline double measure(int runs, const std::function<void(int)>& step)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        step(r);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

} // namespace bench
