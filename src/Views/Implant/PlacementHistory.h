#pragma once

#include "Views/Measure/MeasurementRecord.h"
#include "platform/gfx/Math.h"

#include <QString>

#include <memory>
#include <vector>

// Undo records of nerve drawing and implant placement. Each record holds
// what its step changed and swaps it with the current state on undo and on
// redo, so a step goes back and forth on its own record, whatever fixture it
// names and whatever the other history did meanwhile.
enum PlacementUndoKind
{
    UndoNerveStarted = 1,
    UndoNervePoint = 2,
    UndoNerveEnded = 4,
    UndoImplantPlaced = 5,
    UndoFixtureMoved = 7,
};

struct ImplantAddUndoState
{
    int tooth = 0;
    QString fixtureProduct, fixturePlatform, fixtureBody, fixtureLength;
    int fixtureCombos[4] = {0, 0, 0, 0};
    QString abutmentProduct, abutmentPlatform, abutmentAngle, abutmentLength;
    int abutmentCombos[4] = {0, 0, 0, 0};
    int fixture = -1;     // index of the placed implant
    int storedIndex = -1; // the fixture's own list index
    FixtureUndoState pose;
    gfx::Vec3 abutmentPosition;
};

// What undo and redo change; the manager implements it on the study.
// Implants are named by their lasting id (FixtureObject::m_nImplantId), so a
// record keeps naming its implant when others leave the lists before it.
class PlacementUndoTarget
{
public:
    virtual ~PlacementUndoTarget() = default;
    virtual void SetCreateNerve(bool on) = 0;
    // Removes the drawn nerve's last point, and puts the sections back where
    // they stood before it was added; false when it has none.
    virtual bool RemoveLastNervePoint(NerveUndoState* removed) = 0;
    // Adds the point again, the sections where its adding put them.
    virtual void AppendNervePoint(const NerveUndoState& point) = 0;
    // Where the implant with this id is in the lists now; -1 when it is gone.
    virtual int FixtureIndexOf(int implantId) const = 0;
    // The pose of fixture i; false when there is no such fixture.
    virtual bool GetFixturePose(int fixture, FixtureUndoState* pose) const = 0;
    virtual void SetFixturePose(int fixture, const FixtureUndoState& pose) = 0;
    virtual bool DeleteImplant(int fixture) = 0;
    // Builds the implant of a placement record again, under the given id;
    // false when it cannot be built.
    virtual bool PlaceImplant(const ImplantAddUndoState& record, int implantId, int toothIndex) = 0;
};

class PlacementHistory
{
public:
    // Kinds of the other history are refused.
    explicit PlacementHistory(bool nerves) : m_bNerves(nerves) {}

    // implantId names the implant a placement or move record is about;
    // toothIndex is the placed implant's tooth (placements only); view is the
    // code of the view the step was made in.
    bool Push(std::unique_ptr<PlacementUndoRecord> record, int implantId = 0, int toothIndex = -1, int view = -1);
    // Drops the records from index on; the cursor stays within what is left.
    void Erase(int index);
    // Drops the records about this implant (it was deleted); the others keep
    // their order and the cursor stays on the same step. Returns how many.
    int DropImplant(int implantId);
    // One step back or forth. Records whose implant is gone, or whose step can
    // no longer be made, are dropped on the way. False when nothing was done.
    bool Undo(PlacementUndoTarget& target);
    bool Redo(PlacementUndoTarget& target);

    // The step Undo or Redo would take next: when it was made (EditClock) and
    // in which view; stamp 0 when there is none.
    struct Next
    {
        long long stamp = 0;
        int view = -1;
    };
    Next NextUndo() const;
    Next NextRedo() const;

    int Size() const { return int(m_records.size()); }
    int Cursor() const { return m_nCursor; }
    const PlacementUndoRecord* Record(int i) const { return m_records[size_t(i)].record.get(); }
    int ImplantId(int i) const { return m_records[size_t(i)].implantId; }

private:
    struct Entry
    {
        std::unique_ptr<PlacementUndoRecord> record;
        int implantId = 0;
        int toothIndex = -1;
        long long stamp = 0;
        int view = -1;
        long long undoneAt = 0; // EditClock::Last() when it was undone
    };
    // False when the record's step cannot be made (it is then dropped).
    bool Apply(Entry& e, bool undo, PlacementUndoTarget& target);

    bool m_bNerves;
    std::vector<Entry> m_records;
    int m_nCursor = 0;
};
