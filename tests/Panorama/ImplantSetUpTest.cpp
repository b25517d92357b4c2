/*
 * Runs the set-up of a newly placed implant without a window: fixture first, then its abutment,
 * then its crown, all working on the implant that m_nSelectedFixture names. The steps share the
 * solvaneApp record, where the three parts of one implant have the same index in three vectors.
 * Each step returns whether it did anything, and the tests check the poses, boxes and flags it
 * leaves behind.
 */
#include <gtest/gtest.h>

#include "Views/Implant/ImplantSeat.h"
#include "Views/MPR/MprImplantSteps.h"
#include "solvaneApp.h"

using gfx::Vec3;
namespace steps = MprImplantSteps;

// The set-up a placing double click runs, on records alone.
namespace {

std::vector<MeshVertex> triangles()
{
    return {MeshVertex{-0.2f, 0, -0.5f, 0, 0, 1}, MeshVertex{0.2f, 0.1f, -0.5f, 0, 0, 1},
            MeshVertex{0, 0.3f, 0.6f, 0, 0, 1},   MeshVertex{0.1f, -0.3f, 0.2f, 1, 0, 0},
            MeshVertex{0, 0, 0, 1, 0, 0},         MeshVertex{0, 0, 0.1f, 1, 0, 0}};
}

// Adds an implant as it is before set-up: only the model meshes are filled, the drawn meshes are
// still empty, and nothing is marked as placed. The new implant becomes the selected one.
void addImplant(solvaneApp& app, bool upper)
{
    app.m_vecFixtures.emplace_back();
    app.m_vecAbutments.emplace_back();
    app.m_vecCrowns.emplace_back();
    FixtureObject& f = app.m_vecFixtures.back();
    f.m_vecModelMesh = triangles();
    f.m_bFlipped = f.m_bUpperJaw = upper ? 1 : 0;
    f.m_info.m_strLength = QStringLiteral("10.0");
    f.m_bSelected = f.m_bHighlighted = f.m_bViewTarget = 1; // as a picked earlier implant would be
    AbutmentObject& a = app.m_vecAbutments.back();
    // The box of this mesh runs from (1, 2, 3) to (3, 4, 5), so its middle is (2, 3, 4), while the
    // mean of the vertices would be (1.67, 2.67, 3.67). The two differ so that a test can tell
    // which one is used.
    a.m_vecModelMesh = {MeshVertex{1, 2, 3, 0, 0, 1}, MeshVertex{3, 2, 5, 0, 0, 1}, MeshVertex{1, 4, 3, 0, 0, 1}};
    a.m_vBoxCorners[0][0] = Vec3(-1, -1, 1);
    a.m_bSelected = 1;
    app.m_vecCrowns.back().m_vecModelMesh = triangles();
    app.m_vecCrowns.back().m_bSelected = 1;
    app.m_nSelectedFixture = int(app.m_vecFixtures.size()) - 1;
}

void expectNear(const Vec3& a, const Vec3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

} // namespace

TEST(ImplantSetUp, DrawnMeshBoxSelectionAndOwnIndices)
{
    solvaneApp app;
    for (int k = 0; k < 3; ++k)
        addImplant(app, false);
    // Three finished implants stand before the new one, so that a step that used index 0 instead
    // of the selected index would show.
    for (int k = 0; k < 3; ++k)
        app.m_vecFixtures[size_t(k)].m_bPlaced = app.m_vecAbutments[size_t(k)].m_bPlaced =
            app.m_vecCrowns[size_t(k)].m_bPlaced = 1;
    addImplant(app, false);
    app.m_nSelectedFixture = 3;
    const Vec3 placement(0.5f, -0.25f, 1.0f), anchor(2, 2, 2);
    ASSERT_TRUE(steps::SetUpSelectedFixture(app, nullptr, placement, anchor));
    ASSERT_TRUE(steps::SetUpSelectedAbutment(app, nullptr));
    ASSERT_TRUE(steps::SetUpSelectedCrown(app));

    const FixtureObject& f = app.m_vecFixtures[3];
    ASSERT_EQ(f.m_vecMesh.size(), f.m_vecModelMesh.size());
    for (size_t k = 0; k < f.m_vecMesh.size(); ++k) {
        EXPECT_EQ(f.m_vecMesh[k].x, f.m_vecModelMesh[k].x);
        EXPECT_EQ(f.m_vecMesh[k].nx, f.m_vecModelMesh[k].nx);
    }
    expectNear(f.m_vBoundsMin, Vec3(-0.2f, -0.3f, -0.5f), "box min");
    expectNear(f.m_vBoundsMax, Vec3(0.2f, 0.3f, 0.6f), "box max");
    expectNear(f.m_vPosition, placement, "position");
    expectNear(f.m_vPlacePoint, anchor, "anchor");
    EXPECT_EQ(f.m_bPlaced, 1);
    EXPECT_EQ(f.m_bLockCrown, 1);
    EXPECT_EQ(f.m_info.m_strPlacedLength, QStringLiteral("10.0"));
    EXPECT_EQ(f.m_nListIndex, 3);
    // Only the new fixture keeps its marks; the earlier ones lose theirs. Abutments and crowns end
    // up unselected throughout, the new implant's own included.
    for (int k = 0; k < 4; ++k) {
        const int on = k == 3 ? 1 : 0;
        EXPECT_EQ(app.m_vecFixtures[size_t(k)].m_bSelected, on) << k;
        EXPECT_EQ(app.m_vecFixtures[size_t(k)].m_bHighlighted, on) << k;
        EXPECT_EQ(app.m_vecFixtures[size_t(k)].m_bViewTarget, on) << k;
        EXPECT_EQ(app.m_vecAbutments[size_t(k)].m_bSelected, 0) << k;
        EXPECT_EQ(app.m_vecCrowns[size_t(k)].m_bSelected, 0) << k;
    }

    // The abutment sits on its seat; its box corners move into mesh coordinates.
    const AbutmentObject& a = app.m_vecAbutments[3];
    expectNear(a.m_vPosition, ImplantSeat::AbutmentOffset(f.m_info, a.m_info), "abutment seat");
    expectNear(a.m_vManipCenter, Vec3(2, 3, 4), "abutment centre");
    // The corner (-1, -1, 1) was given relative to the centre; adding (2, 3, 4) yields (1, 2, 5).
    // Adding it a second time would push the box off the mesh, one reason a repeated run must do
    // nothing.
    expectNear(a.m_vBoxCorners[0][0], Vec3(1, 2, 5), "abutment corner");
    const CrownObject& c = app.m_vecCrowns[3];
    expectNear(c.m_vPosition, ImplantSeat::CrownOffset(f.m_info, a.m_info), "crown seat");
    EXPECT_EQ(c.m_bPlaced, 1);

    // A second run changes nothing.
    const FixtureObject before = f;
    EXPECT_FALSE(steps::SetUpSelectedFixture(app, nullptr, Vec3(9, 9, 9), Vec3(9, 9, 9)));
    EXPECT_FALSE(steps::SetUpSelectedAbutment(app, nullptr));
    EXPECT_FALSE(steps::SetUpSelectedCrown(app));
    expectNear(app.m_vecFixtures[3].m_vPosition, before.m_vPosition, "second run");
}

TEST(ImplantSetUp, UpperJawTurnsOver)
{
    solvaneApp app;
    addImplant(app, true);
    ASSERT_TRUE(steps::SetUpSelectedFixture(app, nullptr, Vec3(), Vec3()));
    steps::SetUpSelectedAbutment(app, nullptr);
    ASSERT_TRUE(steps::SetUpSelectedCrown(app));
    const FixtureObject& f = app.m_vecFixtures[0];
    // A half turn about y reverses x and z and keeps y, which the three axis checks below spell
    // out. The angle in radians is rounded, so the entries are compared with a tolerance.
    const gfx::Matrix half = gfx::MatrixRotationY(180 * 0.017453292f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(f.m_matRotation.m[r][k], half.m[r][k], 1e-6f);
    expectNear(f.m_vAxisX, Vec3(-1, 0, 0), "fixture X");
    expectNear(f.m_vAxisY, Vec3(0, 1, 0), "fixture Y");
    expectNear(f.m_vAxisZ, Vec3(0, 0, -1), "fixture Z");
    // The drawn mesh stays the model: the turn is in the pose.
    EXPECT_EQ(f.m_vecMesh[0].z, f.m_vecModelMesh[0].z);
    // The turned handle pair follows the turn.
    expectNear(f.m_vGuideLine[1][0], Vec3(1.2f, 0, 0), "turned pair");
    const CrownObject& c = app.m_vecCrowns[0];
    expectNear(c.m_vAxisX, Vec3(-1, 0, 0), "crown X");
    expectNear(c.m_vAxisZ, Vec3(0, 0, -1), "crown Z");
    // The crown's axes are turned, but its own matrix is not: set-up locks the crown to its
    // fixture, whose matrix already brings the half turn. Turning both would cancel out and leave
    // the crown upright.
    EXPECT_EQ(c.m_matRotation, gfx::MatrixIdentity());
}

// Covers the two cases in which set-up must refuse: no selection, marked by -1, where all three
// steps return false, and a selected fixture with an empty model mesh, which has to stay unplaced.
TEST(ImplantSetUp, NothingSelectedOrNoModel)
{
    solvaneApp app;
    addImplant(app, false);
    app.m_nSelectedFixture = -1;
    EXPECT_FALSE(steps::SetUpSelectedFixture(app, nullptr, Vec3(), Vec3()));
    EXPECT_FALSE(steps::SetUpSelectedAbutment(app, nullptr));
    EXPECT_FALSE(steps::SetUpSelectedCrown(app));
    app.m_nSelectedFixture = 0;
    app.m_vecFixtures[0].m_vecModelMesh.clear();
    EXPECT_FALSE(steps::SetUpSelectedFixture(app, nullptr, Vec3(), Vec3()));
    EXPECT_EQ(app.m_vecFixtures[0].m_bPlaced, 0);
}
