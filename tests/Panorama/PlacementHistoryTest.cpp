#include <gtest/gtest.h>

#include "Views/Implant/PlacementHistory.h"

#include <map>

using gfx::Vec3;

namespace {

// Implants as a list of (lasting id, position), a drawn nerve as a list of points.
struct FakeStudy : PlacementUndoTarget
{
    struct Implant
    {
        int id;
        Vec3 pos;
    };
    std::vector<Implant> list;
    std::vector<NerveUndoState> nerve;
    bool creating = false;
    std::vector<int> deleted; // ids
    int placed = 0;
    bool canPlace = false;

    Vec3& pos(int id)
    {
        for (Implant& f : list)
            if (f.id == id)
                return f.pos;
        list.push_back(Implant{id, Vec3()});
        return list.back().pos;
    }
    void SetCreateNerve(bool on) override { creating = on; }
    bool RemoveLastNervePoint(NerveUndoState* removed) override
    {
        if (nerve.empty())
            return false;
        *removed = nerve.back();
        nerve.pop_back();
        return true;
    }
    void AppendNervePoint(const NerveUndoState& p) override { nerve.push_back(p); }
    int FixtureIndexOf(int id) const override
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id)
                return int(i);
        return -1;
    }
    bool GetFixturePose(int i, FixtureUndoState* pose) const override
    {
        if (i < 0 || i >= int(list.size()))
            return false;
        pose->m_nFixture = i;
        pose->m_vPosition = list[size_t(i)].pos;
        return true;
    }
    void SetFixturePose(int i, const FixtureUndoState& p) override { list[size_t(i)].pos = p.m_vPosition; }
    bool DeleteImplant(int i) override
    {
        if (i < 0 || i >= int(list.size()))
            return false;
        deleted.push_back(list[size_t(i)].id);
        list.erase(list.begin() + i);
        return true;
    }
    bool PlaceImplant(const ImplantAddUndoState& r, int id, int) override
    {
        if (!canPlace)
            return false;
        ++placed;
        list.push_back(Implant{id, r.pose.m_vPosition});
        return true;
    }
};

std::unique_ptr<PlacementUndoRecord> Move(int fixture, const Vec3& before)
{
    auto r = std::make_unique<PlacementUndoRecord>();
    r->m_nKind = UndoFixtureMoved;
    auto d = std::make_unique<PlacementUndoData<FixtureUndoState>>();
    d->m_state.m_nFixture = fixture;
    d->m_state.m_vPosition = before;
    r->m_pPayload = std::move(d);
    return r;
}

std::unique_ptr<PlacementUndoRecord> Point(float x)
{
    auto r = std::make_unique<PlacementUndoRecord>();
    r->m_nKind = UndoNervePoint;
    auto d = std::make_unique<PlacementUndoData<NerveUndoState>>();
    d->m_state.m_vVolumePos = Vec3(x, 0, 0);
    r->m_pPayload = std::move(d);
    return r;
}

std::unique_ptr<PlacementUndoRecord> Kind(int kind)
{
    auto r = std::make_unique<PlacementUndoRecord>();
    r->m_nKind = kind;
    return r;
}

std::unique_ptr<PlacementUndoRecord> Placed(int fixture)
{
    auto r = Kind(UndoImplantPlaced);
    auto d = std::make_unique<PlacementUndoData<ImplantAddUndoState>>();
    d->m_state.fixture = fixture;
    d->m_state.pose.m_vPosition = Vec3(7, 7, 7);
    r->m_pPayload = std::move(d);
    return r;
}

} // namespace

TEST(PlacementHistory, FixtureMovesGoBackAndForthOnTheirOwnRecords)
{
    FakeStudy s;
    PlacementHistory h(false);
    s.pos(0) = Vec3(0, 0, 0);
    s.pos(1) = Vec3(10, 0, 0);
    // Fixture 0 moves to 1 and 2, fixture 1 to 11, fixture 0 to 3.
    h.Push(Move(0, s.pos(0)), 0);
    s.pos(0) = Vec3(1, 0, 0);
    h.Push(Move(0, s.pos(0)), 0);
    s.pos(0) = Vec3(2, 0, 0);
    h.Push(Move(1, s.pos(1)), 1);
    s.pos(1) = Vec3(11, 0, 0);
    h.Push(Move(0, s.pos(0)), 0);
    s.pos(0) = Vec3(3, 0, 0);

    const float back0[] = {2, 2, 1, 0};
    const float back1[] = {10, 10, 10, 10};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(h.Undo(s));
        EXPECT_EQ(s.pos(0).x, back0[k]) << k;
        EXPECT_EQ(s.pos(1).x, k == 0 ? 11 : back1[k]) << k;
    }
    EXPECT_FALSE(h.Undo(s));
    const float fwd0[] = {1, 2, 2, 3};
    const float fwd1[] = {10, 10, 11, 11};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(h.Redo(s));
        EXPECT_EQ(s.pos(0).x, fwd0[k]) << k;
        EXPECT_EQ(s.pos(1).x, fwd1[k]) << k;
    }
    EXPECT_FALSE(h.Redo(s));
    EXPECT_EQ(h.Cursor(), 4);
}

TEST(PlacementHistory, PlacementUndoDeletesTheRecordedImplantAndRedoNeverDeletes)
{
    FakeStudy s;
    PlacementHistory h(false);
    s.pos(10);
    s.pos(11);
    s.pos(12);
    h.Push(Placed(1), 11);
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.deleted, std::vector<int>{11});
    EXPECT_EQ(s.FixtureIndexOf(10), 0);
    EXPECT_EQ(s.FixtureIndexOf(12), 1);
    // A placement that cannot be built again is dropped, never deleted.
    EXPECT_FALSE(h.Redo(s));
    EXPECT_EQ(h.Size(), 0);
    EXPECT_EQ(s.deleted.size(), 1u);

    h.Push(Placed(1), 12);
    ASSERT_TRUE(h.Undo(s));
    s.canPlace = true;
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(s.placed, 1);
    EXPECT_EQ(s.pos(12), Vec3(7, 7, 7)); // built again under its own id
    EXPECT_EQ(s.deleted.size(), 2u);
}

// Implants leaving the middle of the lists shift the later ones down; the
// records still reach the implant they were made for.
TEST(PlacementHistory, RecordsFollowTheirImplantWhenEarlierOnesAreRemoved)
{
    FakeStudy s;
    PlacementHistory h(false);
    s.canPlace = true;
    s.pos(1) = Vec3(1, 0, 0); // A, index 0
    s.pos(2) = Vec3(2, 0, 0); // B, index 1
    s.pos(3) = Vec3(3, 0, 0); // C, index 2
    // C placed, then moved; B placed; then C moved again.
    h.Push(Placed(2), 3);
    h.Push(Move(2, s.pos(3)), 3);
    s.pos(3) = Vec3(30, 0, 0);
    h.Push(Move(2, s.pos(3)), 3);
    s.pos(3) = Vec3(31, 0, 0);
    // A leaves the lists outside the history: C is now index 1.
    s.list.erase(s.list.begin());
    ASSERT_EQ(s.FixtureIndexOf(3), 1);

    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.pos(3).x, 30.0f);
    EXPECT_EQ(s.pos(2).x, 2.0f); // B, now at C's old index, untouched
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.pos(3).x, 3.0f);
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.deleted, std::vector<int>{3}); // C itself, not whatever sits at index 2
    EXPECT_EQ(s.FixtureIndexOf(2), 0);

    // Redo builds C again and its later moves reach it again.
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(s.FixtureIndexOf(3), 1);
    ASSERT_TRUE(h.Redo(s));
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(s.pos(3).x, 31.0f);
    EXPECT_EQ(s.pos(2).x, 2.0f);
    EXPECT_EQ(h.Cursor(), 3);
}

// Records of an implant that is gone are dropped, so older steps stay reachable.
TEST(PlacementHistory, RecordsOfAGoneImplantAreDropped)
{
    FakeStudy s;
    PlacementHistory h(false);
    s.pos(1) = Vec3(1, 0, 0);
    s.pos(2) = Vec3(2, 0, 0);
    h.Push(Move(0, Vec3(0.5f, 0, 0)), 1);
    h.Push(Move(1, Vec3(1.5f, 0, 0)), 2);
    h.Push(Move(1, Vec3(1.7f, 0, 0)), 2);
    s.list.pop_back(); // implant 2 deleted
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.pos(1).x, 0.5f);
    EXPECT_EQ(h.Size(), 1);
    EXPECT_EQ(h.Cursor(), 0);
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(s.pos(1).x, 1.0f);
}

// The start and end records come from the create-nerve button: the
// panorama work space's tests drive them through it.
TEST(PlacementHistory, NervePointSteps)
{
    FakeStudy s;
    PlacementHistory h(true);
    for (float x : {1.0f, 2.0f, 3.0f}) {
        s.nerve.push_back(NerveUndoState{Vec3(x, 0, 0), Vec3()});
        h.Push(Point(x));
    }
    h.Undo(s);
    h.Undo(s);
    ASSERT_EQ(s.nerve.size(), 1u);
    h.Redo(s);
    ASSERT_EQ(s.nerve.size(), 2u);
    EXPECT_EQ(s.nerve[1].m_vVolumePos.x, 2.0f);
    // A new point drops the remaining undone record.
    s.nerve.push_back(NerveUndoState{Vec3(9, 0, 0), Vec3()});
    h.Push(Point(9));
    EXPECT_EQ(h.Size(), 3);
    EXPECT_FALSE(h.Redo(s));
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.nerve.back().m_vVolumePos.x, 2.0f);
}

TEST(PlacementHistory, PushesErasesAndKinds)
{
    FakeStudy s;
    PlacementHistory placements(false), nerves(true);
    EXPECT_FALSE(placements.Push(nullptr));
    EXPECT_FALSE(placements.Push(Kind(UndoNerveStarted)));
    EXPECT_FALSE(nerves.Push(Move(0, Vec3())));
    s.pos(0) = Vec3();
    for (int i = 0; i < 3; ++i)
        placements.Push(Move(0, Vec3(float(i), 0, 0)), 0);
    placements.Erase(1);
    EXPECT_EQ(placements.Size(), 1);
    EXPECT_EQ(placements.Cursor(), 1);
    ASSERT_TRUE(placements.Undo(s));
    EXPECT_EQ(s.pos(0).x, 0.0f);
    placements.Erase(0);
    EXPECT_EQ(placements.Cursor(), 0);
    EXPECT_FALSE(placements.Undo(s));
    EXPECT_FALSE(placements.Redo(s));
    // A record naming a fixture that is gone restores nothing and is dropped.
    placements.Push(Move(5, Vec3(1, 1, 1)), 5);
    EXPECT_FALSE(placements.Undo(s));
    EXPECT_EQ(placements.Size(), 0);
    EXPECT_EQ(placements.Cursor(), 0);
}

// The step each history would take next, with when and in which view it was
// made: a view whose Ctrl+Z reaches two histories takes back the newer step
// and redoes the one undone last.
TEST(PlacementHistory, NextStepsTellWhenAndWhereTheyWereMade)
{
    FakeStudy s;
    s.pos(0) = Vec3();
    PlacementHistory placements(false), nerves(true);
    EXPECT_EQ(placements.NextUndo().stamp, 0);
    EXPECT_EQ(placements.NextRedo().stamp, 0);
    ASSERT_TRUE(nerves.Push(Kind(UndoNerveStarted)));
    ASSERT_TRUE(placements.Push(Move(0, Vec3(1, 0, 0)), 0, -1, 3));
    ASSERT_TRUE(nerves.Push(Point(2)));
    s.nerve.push_back(NerveUndoState{});
    const PlacementHistory::Next move = placements.NextUndo();
    EXPECT_EQ(move.view, 3);
    EXPECT_GT(move.stamp, 0);
    EXPECT_GT(nerves.NextUndo().stamp, move.stamp) << "the point came after the move";
    EXPECT_EQ(placements.NextRedo().stamp, 0);
    // Undone, the move is the one to redo, with its own stamp; the newer
    // nerve point is redone after it.
    ASSERT_TRUE(nerves.Undo(s));
    ASSERT_TRUE(placements.Undo(s));
    EXPECT_EQ(placements.NextRedo().stamp, move.stamp);
    EXPECT_EQ(placements.NextRedo().view, 3);
    EXPECT_LT(placements.NextRedo().stamp, nerves.NextRedo().stamp);
    EXPECT_EQ(placements.NextUndo().stamp, 0);
}
