/*
 * Keeps a linear undo and redo list of placement steps and replays them on a target object.
 * Records below the cursor can be undone, those from the cursor on can be redone. Push drops the
 * redo part before it appends, and Undo and Redo move the cursor only after Apply succeeds, so a
 * failed step leaves the position unchanged.
 */
#include "Views/Panorama/PlacementHistory.h"

#include <algorithm>

bool PlacementHistory::Push(std::unique_ptr<PlacementUndoRecord> record)
{
    if (!record)
        return false;
    const int kind = record->m_nKind;
    const bool nerveKind = kind >= 1 && kind <= 4;
    // A history takes either the nerve kinds 1 to 4 or the kinds 5 to 8, depending on m_bNerves;
    // others are refused before anything is erased.
    if (nerveKind != m_bNerves || (!nerveKind && (kind < 5 || kind > 8)))
        return false;
    // With 5 records and the cursor at 2, records 2 to 4 go, and the new one becomes index 2 with
    // the cursor at 3.
    Erase(m_nCursor);
    m_records.push_back(std::move(record));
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
    m_nCursor = std::min(std::max(m_nCursor, 0), int(m_records.size()));
}

namespace {

template <typename T>
T* Payload(PlacementUndoRecord& r)
{
    // Gives null for a missing payload or one of another type, which Apply reports as failure.
    auto* d = dynamic_cast<PlacementUndoData<T>*>(r.m_pPayload.get());
    return d ? &d->m_state : nullptr;
}

} // namespace

bool PlacementHistory::Apply(PlacementUndoRecord& r, bool undo, PlacementUndoTarget& target)
{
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
        FixtureUndoState now;
        if (!p || !target.GetFixturePose(p->m_nFixture, &now))
            return false;
        // The record and the fixture swap poses, so the same code serves both directions: undo
        // leaves the newer pose in the record for redo.
        target.SetFixturePose(p->m_nFixture, *p);
        *p = now;
        return true;
    }
    case UndoImplantPlaced: {
        ImplantAddUndoState* p = Payload<ImplantAddUndoState>(r);
        if (!p)
            return false;
        return undo ? target.DeleteImplant(p->fixture) : target.PlaceImplant(*p);
    }
    default:
        return true; // the end of a nerve changes nothing by itself
    }
}

bool PlacementHistory::Undo(PlacementUndoTarget& target)
{
    const int i = m_nCursor - 1;
    if (i < 0 || i >= int(m_records.size()))
        return false;
    if (!Apply(*m_records[size_t(i)], true, target))
        return false;
    m_nCursor = i;
    return true;
}

bool PlacementHistory::Redo(PlacementUndoTarget& target)
{
    const int i = m_nCursor;
    if (i < 0 || i >= int(m_records.size()))
        return false;
    if (!Apply(*m_records[size_t(i)], false, target))
        return false;
    m_nCursor = i + 1;
    return true;
}
