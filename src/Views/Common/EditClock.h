#pragma once

// The clinician's edits are numbered in the order they were made, across
// every undo history, so a view whose Ctrl+Z reaches more than one history
// takes back the newest step of them, and its Ctrl+Y the one undone last.
// A new edit of any kind ends what could be redone before it, in every
// history: an undone step keeps Last() of its undoing and can be redone only
// while no edit has come since (IsRedoable).
namespace EditClock {

namespace detail {
inline long long& Counter()
{
    static long long last = 0;
    return last;
}
} // namespace detail

// A new edit: its stamp.
inline long long Next() { return ++detail::Counter(); }

// The newest edit's stamp; 0 before the first.
inline long long Last() { return detail::Counter(); }

// Whether a step undone when Last() was undoneAt may still be redone.
inline bool IsRedoable(long long undoneAt) { return undoneAt == Last(); }

} // namespace EditClock
