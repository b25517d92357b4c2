// The implant sagittal view's mapping, slab, ring, nudges and wheel, without a window.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "DB/Framework/ImplantObject.h"
#include "Views/Implant/ImplantSliceCamera.h"

using gfx::Vec3;

namespace {

// A fixture with its YZ guide quad at edge unit 2: corners (0, +-4, +-2).
FixtureObject SagittalFixture(const Vec3& position)
{
    FixtureObject f;
    const float s = 2.0f;
    f.m_vGuideQuad[2] = {Vec3(0, -2 * s, s), Vec3(0, 2 * s, s), Vec3(0, 2 * s, -s), Vec3(0, -2 * s, -s)};
    f.m_vPosition = position;
    f.m_matRotation = gfx::MatrixIdentity();
    return f;
}

void Aim(ImplantSliceCamera& cam, const FixtureObject& f, bool upperJaw, int w, int h)
{
    Vec3 c[4];
    cam.CornersOf(f, c);
    cam.SetCorners(c);
    cam.Update(gfx::MatrixIdentity(), 16.0f, upperJaw, w, h);
    cam.UpdateSliceRect();
}

} // Zoom 4 at 800 x 400 shows 8 x 4 units: the section fills the view, seen
// from the fixture's -x side with its crown up; an upper-jaw fixture (crown
// down in the volume) is shown turned by half a turn, crown up again.
TEST(ImplantSagittalView, CornersOfALowerAndAnUpperJawFixture)
{
    struct Case
    {
        const char* name;
        bool upper;
        QPointF corner[4];
    };
    const Case cases[] = {
        {"lower jaw", false, {{0, 0}, {800, 0}, {800, 400}, {0, 400}}},
        {"upper jaw", true, {{800, 400}, {0, 400}, {0, 0}, {800, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ImplantSliceCamera cam(ImplantSagittalConstants());
        const FixtureObject f = SagittalFixture(Vec3(0.4f, -1.0f, 0.3f));
        Aim(cam, f, k.upper, 800, 400);
        const QPointF centre = cam.WorldToScreen(f.m_vPosition);
        EXPECT_NEAR(centre.x(), 400, 1e-2);
        EXPECT_NEAR(centre.y(), 200, 1e-2);
        for (int i = 0; i < 4; ++i) {
            const QPointF s = cam.WorldToScreen(cam.m_vSliceCorners[i]);
            EXPECT_NEAR(s.x(), k.corner[i].x(), 1e-2) << "corner " << i;
            EXPECT_NEAR(s.y(), k.corner[i].y(), 1e-2) << "corner " << i;
            Vec3 back;
            ASSERT_TRUE(cam.ScreenToVolume(float(k.corner[i].x()), float(k.corner[i].y()), &back));
            EXPECT_LT(gfx::Vec3Length(back - cam.m_vSliceCorners[i]), 1e-4f) << "corner " << i;
        }
        // The camera looks along the fixture's +x, from the -x side.
        EXPECT_GT(gfx::Vec3Dot(cam.m_vDir, Vec3(1, 0, 0)), 0.999f);
    }
}

// The slab keeps the 0.1 layer on the far side of the YZ plane.
TEST(ImplantSagittalView, ClipPlanesKeepTheLayerBehindTheSection)
{
    ImplantSliceCamera cam(ImplantSagittalConstants());
    const FixtureObject f = SagittalFixture(Vec3(0.2f, 0.1f, -0.3f));
    Aim(cam, f, false, 400, 400);
    gfx::Plane p0, p1;
    ASSERT_TRUE(cam.SlabPlanes(&p0, &p1));
    struct Case { float x; bool kept; };
    for (const Case& k : {Case{0.05f, true}, Case{0.0f, true}, Case{0.15f, false}, Case{-0.05f, false}}) {
        const Vec3 p = f.m_vPosition + Vec3(k.x, 0.7f, -0.4f);
        const bool kept = gfx::PlaneDotCoord(p0, p) >= -1e-5f && gfx::PlaneDotCoord(p1, p) >= -1e-5f;
        EXPECT_EQ(kept, k.kept) << "x offset " << k.x;
    }
}

// Ring of radius 1.2 about the fixture's x axis: on +y at 0, on -z at 90.
TEST(ImplantSagittalView, RingTurnsAboutX)
{
    const auto ring = ImplantSliceSteps::RingTable(ImplantSagittalConstants());
    struct Case { int d; Vec3 p; };
    for (const Case& k : {Case{0, Vec3(0, 1.2f, 0)}, Case{90, Vec3(0, 0, -1.2f)}, Case{180, Vec3(0, -1.2f, 0)},
                          Case{270, Vec3(0, 0, 1.2f)}, Case{360, Vec3(0, 1.2f, 0)}}) {
        EXPECT_LT(gfx::Vec3Length(ring[size_t(k.d)] - k.p), 1e-5f) << k.d;
    }
    FixtureObject f = SagittalFixture(Vec3());
    ImplantSliceSteps::TurnFixture(f, 0, 90.0f);
    EXPECT_LT(gfx::Vec3Length(f.m_vAxisX - Vec3(1, 0, 0)), 1e-5f); // the turning axis stays
    EXPECT_LT(std::abs(gfx::Vec3Dot(f.m_vAxisZ, Vec3(0, 0, 1))), 1e-5f);
}

TEST(ImplantSagittalView, ArrowsNudgeAlongYAndZ)
{
    FixtureObject f = SagittalFixture(Vec3());
    f.m_vAxisY = Vec3(0, 2, 0); // normalised before use
    f.m_bHighlighted = 1;
    struct Case { int key; bool ctrl; Vec3 offset; };
    const Case cases[] = {
        {Qt::Key_Left, false, Vec3(0, -0.2f, 0)},  {Qt::Key_Right, false, Vec3(0, 0.2f, 0)},
        {Qt::Key_Up, false, Vec3(0, 0, 0.2f)},     {Qt::Key_Down, false, Vec3(0, 0, -0.2f)},
        {Qt::Key_Left, true, Vec3(0, -0.05f, 0)},  {Qt::Key_Up, true, Vec3(0, 0, 0.05f)},
        {Qt::Key_Delete, false, Vec3(0, 0, 0)},
    };
    for (const Case& k : cases) {
        const Vec3 o = ImplantSliceSteps::NudgeOffset(ImplantSagittalConstants(), f, k.key, k.ctrl);
        EXPECT_LT(gfx::Vec3Length(o - k.offset), 1e-6f) << k.key << (k.ctrl ? " ctrl" : "");
    }
    f.m_bHighlighted = 0; // only a picked fixture moves
    EXPECT_EQ(ImplantSliceSteps::NudgeOffset(ImplantSagittalConstants(), f, Qt::Key_Up, false), Vec3(0, 0, 0));
}
