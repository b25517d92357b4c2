#pragma once
// Figures of interleaved rounds.

#include <algorithm>
#include <cstdlib>
#include <string>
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

// Round by round, a over b (0 where b is 0): the ratio's spread, as the
// rounds measured it.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return r;
}

// The lowest and the highest round, as counters name_lo and name_hi beside
// the median's name: how far apart the rounds lay.
template <typename Counters>
void SetSpread(Counters& counters, const std::string& name, const std::vector<double>& v)
{
    if (v.empty())
        return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    counters[name + "_lo"] = *lo;
    counters[name + "_hi"] = *hi;
}

// The worst one-minute load of the host any round began at: the table gives
// no figure of a case measured above its load limit.
class LoadWatch
{
public:
    void Sample()
    {
        double load = 0;
        if (getloadavg(&load, 1) == 1)
            m_max = std::max(m_max, load);
    }
    double Max() const { return m_max; }

private:
    double m_max = 0;
};

} // namespace benchstats
