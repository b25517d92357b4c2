#pragma once

// The clinician's edits are numbered in the order they were made, across
// every undo history, so a view whose Ctrl+Z reaches more than one history
// takes back the newest step of them, and its Ctrl+Y the one undone last.
namespace EditClock {

inline long long Next()
{
    static long long last = 0;
    return ++last;
}

} // namespace EditClock
