#include <gtest/gtest.h>

#include "Views/Panorama/PlacementHistory.h"

#include <map>

using gfx::Vec3;

namespace {

// Fixtures as positions, a drawn nerve as a list of points.
struct FakeStudy : PlacementUndoTarget
{
    std::map<int, Vec3> fixtures;
    std::vector<NerveUndoState> nerve;
    bool creating = false;
    std::vector<int> deleted;
    int placed = 0;
    bool canPlace = false;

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
    bool GetFixturePose(int i, FixtureUndoState* pose) const override
    {
        auto it = fixtures.find(i);
        if (it == fixtures.end())
            return false;
        pose->m_nFixture = i;
        pose->m_vPosition = it->second;
        return true;
    }
    void SetFixturePose(int i, const FixtureUndoState& p) override { fixtures[i] = p.m_vPosition; }
    bool DeleteImplant(int i) override
    {
        deleted.push_back(i);
        return fixtures.erase(i) > 0;
    }
    bool PlaceImplant(const ImplantAddUndoState& r) override
    {
        if (!canPlace)
            return false;
        ++placed;
        fixtures[r.fixture] = r.pose.m_vPosition;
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
    s.fixtures[0] = Vec3(0, 0, 0);
    s.fixtures[1] = Vec3(10, 0, 0);
    // Fixture 0 moves to 1 and 2, fixture 1 to 11, fixture 0 to 3.
    h.Push(Move(0, s.fixtures[0]));
    s.fixtures[0] = Vec3(1, 0, 0);
    h.Push(Move(0, s.fixtures[0]));
    s.fixtures[0] = Vec3(2, 0, 0);
    h.Push(Move(1, s.fixtures[1]));
    s.fixtures[1] = Vec3(11, 0, 0);
    h.Push(Move(0, s.fixtures[0]));
    s.fixtures[0] = Vec3(3, 0, 0);

    const float back0[] = {2, 2, 1, 0};
    const float back1[] = {10, 10, 10, 10};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(h.Undo(s));
        EXPECT_EQ(s.fixtures[0].x, back0[k]) << k;
        EXPECT_EQ(s.fixtures[1].x, k == 0 ? 11 : back1[k]) << k;
    }
    EXPECT_FALSE(h.Undo(s));
    const float fwd0[] = {1, 2, 2, 3};
    const float fwd1[] = {10, 10, 11, 11};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(h.Redo(s));
        EXPECT_EQ(s.fixtures[0].x, fwd0[k]) << k;
        EXPECT_EQ(s.fixtures[1].x, fwd1[k]) << k;
    }
    EXPECT_FALSE(h.Redo(s));
    EXPECT_EQ(h.Cursor(), 4);
}

TEST(PlacementHistory, PlacementUndoDeletesTheRecordedImplantAndRedoNeverDeletes)
{
    FakeStudy s;
    PlacementHistory h(false);
    s.fixtures[0] = Vec3();
    s.fixtures[1] = Vec3();
    s.fixtures[2] = Vec3();
    h.Push(Placed(1));
    ASSERT_TRUE(h.Undo(s));
    EXPECT_EQ(s.deleted, std::vector<int>{1});
    EXPECT_EQ(s.fixtures.count(0) + s.fixtures.count(2), 2u);
    // Without a way to place it again the redo refuses and the cursor stays.
    EXPECT_FALSE(h.Redo(s));
    EXPECT_EQ(h.Cursor(), 0);
    EXPECT_EQ(s.deleted.size(), 1u);
    s.canPlace = true;
    ASSERT_TRUE(h.Redo(s));
    EXPECT_EQ(s.placed, 1);
    EXPECT_EQ(s.fixtures[1], Vec3(7, 7, 7));
    EXPECT_EQ(s.deleted.size(), 1u);
}

TEST(PlacementHistory, NerveDrawingSteps)
{
    FakeStudy s;
    PlacementHistory h(true);
    ASSERT_TRUE(h.Push(Kind(UndoNerveStarted)));
    s.creating = true;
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
    EXPECT_EQ(h.Size(), 4);
    EXPECT_FALSE(h.Redo(s));
    // Undoing past the points turns drawing off; the end of a nerve empties the history.
    h.Undo(s);
    h.Undo(s);
    h.Undo(s);
    h.Undo(s);
    EXPECT_FALSE(s.creating);
    EXPECT_TRUE(h.Push(Kind(UndoNerveEnded)));
    EXPECT_EQ(h.Size(), 0);
    EXPECT_EQ(h.Cursor(), 0);
}

TEST(PlacementHistory, PushesErasesAndKinds)
{
    FakeStudy s;
    PlacementHistory placements(false), nerves(true);
    EXPECT_FALSE(placements.Push(nullptr));
    EXPECT_FALSE(placements.Push(Kind(UndoNerveStarted)));
    EXPECT_FALSE(nerves.Push(Move(0, Vec3())));
    s.fixtures[0] = Vec3();
    for (int i = 0; i < 3; ++i)
        placements.Push(Move(0, Vec3(float(i), 0, 0)));
    placements.Erase(1);
    EXPECT_EQ(placements.Size(), 1);
    EXPECT_EQ(placements.Cursor(), 1);
    ASSERT_TRUE(placements.Undo(s));
    EXPECT_EQ(s.fixtures[0].x, 0.0f);
    placements.Erase(0);
    EXPECT_EQ(placements.Cursor(), 0);
    EXPECT_FALSE(placements.Undo(s));
    EXPECT_FALSE(placements.Redo(s));
    // A record naming a fixture that is gone restores nothing and keeps the cursor.
    placements.Push(Move(5, Vec3(1, 1, 1)));
    EXPECT_FALSE(placements.Undo(s));
    EXPECT_EQ(placements.Cursor(), 1);
}
