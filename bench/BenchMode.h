#pragma once
// The test command runs every benchmark once, at its smallest, for the checks
// it makes of what it measured (SOLVANE_BENCH_CHECK=1, bench/check-one.sh):
// a change to the program that breaks a benchmark's picture or values fails
// there. A goal on the time itself is a benchmark's figure, not a check, and
// waits for a real run.

#include <cstdlib>
#include <cstring>

namespace benchmode {

inline bool ChecksOnly()
{
    static const bool on = [] {
        const char* v = std::getenv("SOLVANE_BENCH_CHECK");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

// A missed time goal fails a real run only.
inline bool GoalMissed(bool missed) { return missed && !ChecksOnly(); }

// A benchmark's size in a real run, or its smallest for the checks.
inline int Size(int real, int smallest) { return ChecksOnly() ? smallest : real; }

// Frames drawn before the measured one: Mesa compiles shader variants on
// first use, and a real run lets the caches settle over three. The checks
// draw one, so the frame they read is still a second frame and not a first.
template <typename F>
void WarmUp(F&& frame)
{
    for (int i = 0, n = ChecksOnly() ? 1 : 3; i < n; ++i)
        frame();
}

} // namespace benchmode
