/*
 * Keeps one list of steps and a cursor: entries before the cursor are done and can be undone,
 * entries from it on are undone and can be redone. Push cuts off the undone tail and appends,
 * while Undo and Redo move the cursor and let Apply carry the step out on a PlacementUndoTarget. A
 * step that Apply cannot make is dropped and the next one is tried. EditClock stamps tell when a
 * step was made and whether an undone one may still be redone.
 */
#include "Views/Implant/PlacementHistory.h"

#include "Views/Common/EditClock.h"

#include <algorithm>

bool PlacementHistory::Push(std::unique_ptr<PlacementUndoRecord> record, int implantId, int toothIndex, int view)
{
    if (!record)
        return false;
    const int kind = record->m_nKind;
    const bool nerveKind = kind >= 1 && kind <= 4;
    // Kinds are told apart by range, 1 to 4 for nerves and 5 to 8 for implants, so a nerve history
    // refuses kind 5 and both histories refuse kind 0.
    if (nerveKind != m_bNerves || (!nerveKind && (kind < 5 || kind > 8)))
        return false;
    Erase(m_nCursor);
    m_records.push_back(Entry{std::move(record), implantId, toothIndex, EditClock::Next(), view});
    // After the end of a nerve its drawing steps can no longer be undone.
    if (kind == UndoNerveEnded)
        m_records.clear();
    m_nCursor = int(m_records.size());
    return true;
}

void PlacementHistory::Erase(int index)
{
    index = std::max(0, index);
    if (index < int(m_records.size()))
        m_records.erase(m_records.begin() + index, m_records.end());
    // The cursor is clamped even when nothing was erased, so it ends between 0 and the size.
    m_nCursor = std::min(std::max(m_nCursor, 0), int(m_records.size()));
}

PlacementHistory::Next PlacementHistory::NextUndo() const
{
    const int i = std::min(m_nCursor, int(m_records.size())) - 1;
    return i >= 0 ? Next{m_records[size_t(i)].stamp, m_records[size_t(i)].view} : Next{};
}

PlacementHistory::Next PlacementHistory::NextRedo() const
{
    const int i = std::max(m_nCursor, 0);
    return i < int(m_records.size()) && EditClock::IsRedoable(m_records[size_t(i)].undoneAt)
        ? Next{m_records[size_t(i)].stamp, m_records[size_t(i)].view}
        : Next{};
}

int PlacementHistory::DropImplant(int implantId)
{
    int dropped = 0;
    // Runs from the back so that erasing leaves the indices still to visit unchanged. With ids 7,
    // 9, 7, 9 and cursor 3, dropping 7 removes index 2 (cursor 2) and index 0 (cursor 1), so the
    // first 9 is still the next to undo. Id 0 stands for no implant and matches nothing.
    for (size_t i = m_records.size(); i-- > 0;) {
        if (m_records[i].implantId != implantId || implantId == 0)
            continue;
        if (int(i) < m_nCursor)
            --m_nCursor;
        m_records.erase(m_records.begin() + std::ptrdiff_t(i));
        ++dropped;
    }
    return dropped;
}

namespace {

template <typename T>
T* Payload(PlacementUndoRecord& r)
{
    // A missing payload or one of another type gives null; Apply then fails and the record is
    // dropped.
    auto* d = dynamic_cast<PlacementUndoData<T>*>(r.m_pPayload.get());
    return d ? &d->m_state : nullptr;
}

} // namespace

bool PlacementHistory::Apply(Entry& e, bool undo, PlacementUndoTarget& target)
{
    PlacementUndoRecord& r = *e.record;
    switch (r.m_nKind) {
    case UndoNerveStarted:
        target.SetCreateNerve(!undo);
        return true;
    case UndoNervePoint: {
        NerveUndoState* p = Payload<NerveUndoState>(r);
        if (!p)
            return false;
        if (undo)
            return target.RemoveLastNervePoint(p);
        target.AppendNervePoint(*p);
        return true;
    }
    case UndoFixtureMoved: {
        FixtureUndoState* p = Payload<FixtureUndoState>(r);
        if (!p)
            return false;
        // The id is turned into the index of this moment, and the current pose then replaces the
        // stored one, so the same record serves the opposite step next time.
        const int i = target.FixtureIndexOf(e.implantId);
        FixtureUndoState now;
        if (i < 0 || !target.GetFixturePose(i, &now))
            return false;
        p->m_nFixture = i;
        target.SetFixturePose(i, *p);
        *p = now;
        return true;
    }
    case UndoImplantPlaced: {
        ImplantAddUndoState* p = Payload<ImplantAddUndoState>(r);
        if (!p)
            return false;
        const int i = target.FixtureIndexOf(e.implantId);
        if (undo) {
            if (i < 0)
                return false;
            p->fixture = i;
            return target.DeleteImplant(i);
        }
        // Placing again never deletes; an implant still present is left as it is.
        return i >= 0 || target.PlaceImplant(*p, e.implantId, e.toothIndex);
    }
    default:
        return true; // the end of a nerve changes nothing by itself
    }
}

bool PlacementHistory::Undo(PlacementUndoTarget& target)
{
    m_nCursor = std::min(std::max(m_nCursor, 0), int(m_records.size()));
    while (m_nCursor > 0) {
        const int i = m_nCursor - 1;
        // The index is used again after Apply returns, so the target's calls must leave this list
        // unchanged.
        if (Apply(m_records[size_t(i)], true, target)) {
            m_records[size_t(i)].undoneAt = EditClock::Last();
            m_nCursor = i;
            return true;
        }
        m_records.erase(m_records.begin() + i);
        m_nCursor = i;
    }
    return false;
}

bool PlacementHistory::Redo(PlacementUndoTarget& target)
{
    m_nCursor = std::min(std::max(m_nCursor, 0), int(m_records.size()));
    while (m_nCursor < int(m_records.size())) {
        const int i = m_nCursor;
        // Undone before an edit that came since: what it was undone for is gone.
        if (!EditClock::IsRedoable(m_records[size_t(i)].undoneAt)) {
            // Entries after this one were undone even earlier, so the whole tail goes with it.
            Erase(i);
            return false;
        }
        if (Apply(m_records[size_t(i)], false, target)) {
            m_nCursor = i + 1;
            return true;
        }
        // The next entry slides into index i, so the cursor stays where it is.
        m_records.erase(m_records.begin() + i);
    }
    return false;
}
