#pragma once
// Figures of interleaved rounds.

#include <algorithm>
#include <vector>

namespace benchstats {

// The median: one round slowed by another process moves it little.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace benchstats
