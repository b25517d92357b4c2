// Camera, projection and screen/world mapping of the MPR slice views, without a window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Render/Volume.h"

using gfx::Vec3;

namespace {

// The MPR renderer's plane set and camera for a box of 8 x 6 x 10 cm.
struct Scene
{
    solvane::Volume renderer;
    ViewCamera camera;
    Scene()
    {
        renderer.m_pMprPlaneSet = std::make_unique<MprPlaneSet>();
        const Vec3 extent(8, 6, 10);
        renderer.m_pMprPlaneSet->SetExtent(&extent);
        camera.Reset(nullptr, 15);
        camera.UpdateMatrices(1);
        renderer.m_pCamera = &camera;
    }
    MprPlaneSet& planes() { return *renderer.GetMprPlaneSet(); }
    void frame(MprSliceCamera& c, int w, int h)
    {
        c.m_rcClient = QRect(0, 0, w, h);
        c.UpdateView(planes(), camera);
        c.UpdateProjection(renderer, nullptr, nullptr);
    }
};

struct PlaneCase
{
    const MprSliceConstants& (*constants)();
    Vec3 points[3]; // points on the plane at home
};

TEST(MprSliceCamera, WorldToScreenAndBackIsTheSamePointOnEveryPlane)
{
    const PlaneCase cases[] = {
        {MprAxialConstants, {Vec3(0, 0, 0), Vec3(1.5f, -2, 0), Vec3(-3, 2.5f, 0)}},
        {MprCoronalConstants, {Vec3(0, 0, 0), Vec3(2, 0, -4), Vec3(-3.5f, 0, 1)}},
        {MprSagittalConstants, {Vec3(0, 0, 0), Vec3(0, 2, 3), Vec3(0, -2.5f, -4.5f)}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.constants().plane);
        Scene s;
        MprSliceCamera cam(c.constants());
        cam.m_fZoom = 12;
        cam.m_vPan = Vec3(0.3f, -0.2f, 0.1f);
        s.frame(cam, 320, 200);
        for (const Vec3& p : c.points) {
            const QPointF px = cam.WorldToScreen(s.renderer, p);
            const Vec3 back = cam.ScreenToWorld(s.renderer, float(px.x()), float(px.y()));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
            EXPECT_NEAR(back.z, p.z, 1e-3);
        }
    }
}

TEST(MprSliceCamera, ZoomIsTheVisibleHeightWhateverTheWindowWidth)
{
    Scene s;
    MprSliceCamera cam(MprAxialConstants());
    cam.m_fZoom = 10;
    s.frame(cam, 400, 200);
    // Twice as wide as high: 20 world units across, 10 high.
    EXPECT_FLOAT_EQ(cam.m_matProj._11, 2.0f / 20.0f);
    EXPECT_FLOAT_EQ(cam.m_matProj._22, 2.0f / 10.0f);
    const float across = float(cam.WorldToScreen(s.renderer, Vec3(1, 0, 0)).x() - cam.WorldToScreen(s.renderer, Vec3(0, 0, 0)).x());
    s.frame(cam, 600, 200);
    const float wider = float(cam.WorldToScreen(s.renderer, Vec3(1, 0, 0)).x() - cam.WorldToScreen(s.renderer, Vec3(0, 0, 0)).x());
    EXPECT_NEAR(std::fabs(across), 20.0f, 0.01f);
    EXPECT_NEAR(std::fabs(wider), std::fabs(across), 0.01f);
}

TEST(MprSliceCamera, SliceCornersAndTheirScreenRectangleFollowTheVolumeOutline)
{
    Scene s;
    MprSliceCamera cam(MprAxialConstants());
    cam.m_fZoom = 10;
    s.frame(cam, 200, 200);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cam.m_vSliceCorners[i], s.planes().m_outlineB[0][i]);
    // The 8 x 6 slice in a 10-high view of 200 px: 160 x 120 px about the centre.
    EXPECT_NEAR(std::fabs(cam.m_rcSliceScreen[2] - cam.m_rcSliceScreen[0]), 160.0f, 0.5f);
    EXPECT_NEAR(std::fabs(cam.m_rcSliceScreen[3] - cam.m_rcSliceScreen[1]), 120.0f, 0.5f);
    EXPECT_NEAR((cam.m_rcSliceScreen[0] + cam.m_rcSliceScreen[2]) / 2, 100.0f, 0.5f);
}

TEST(MprSliceCamera, RightDragZoomsEightUnitsPerClientHeightWithinItsBounds)
{
    struct Case
    {
        float zoom;
        int dy;
        float expected;
    };
    const Case cases[] = {
        {10.0f, 100, 12.0f},  // down: zoom out
        {10.0f, -100, 8.0f},  // up: zoom in
        {28.5f, 100, 29.0f},  // 30.5 leaves 29
        {3.05f, -100, 1.0f},  // 1.05 leaves 1
        {30.0f, 0, 30.0f},    // 30 itself stays
        {1.1f, 0, 1.1f},      // 1.1 itself stays
    };
    MprSliceCamera cam(MprAxialConstants());
    cam.m_rcClient = QRect(0, 0, 300, 401);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        cam.m_fZoom = c.zoom;
        EXPECT_NEAR(cam.ZoomAfterDrag(200, 200 + c.dy), c.expected, 1e-4);
    }
}

TEST(MprSliceCamera, PanStepIsTheWorldDistanceUnderTheCursor)
{
    Scene s;
    MprSliceCamera cam(MprAxialConstants());
    cam.m_fZoom = 10;
    s.frame(cam, 200, 200);
    const Vec3 step = cam.PanStep(QPoint(100, 100), QPoint(140, 100));
    EXPECT_NEAR(gfx::Vec3Length(step), 2.0f, 1e-4); // 40 px of a 10-unit, 200-px view
    const Vec3 before(1, 1, 0);
    const QPointF p0 = cam.WorldToScreen(s.renderer, before);
    cam.m_vPan += step;
    s.frame(cam, 200, 200);
    const QPointF p1 = cam.WorldToScreen(s.renderer, before);
    EXPECT_NEAR(p1.x() - p0.x(), 40.0, 0.01);
    EXPECT_NEAR(p1.y() - p0.y(), 0.0, 0.01);
}

TEST(MprSliceCamera, AQuarterTurnAboutTheCrossingIsAQuarterOfPi)
{
    Scene s;
    MprSliceCamera cam(MprAxialConstants());
    cam.m_fZoom = 10;
    s.frame(cam, 200, 200);
    const QPointF c = cam.WorldToScreen(s.renderer, Vec3(0, 0, 0));
    const QPoint centre = c.toPoint();
    const float d = cam.RotationStep(s.planes(), centre + QPoint(0, -50), centre + QPoint(50, 0));
    EXPECT_NEAR(std::fabs(d), 3.14159265f / 2, 1e-3);
}

TEST(MprSliceCamera, ProjectWithMatrixFailsBehindTheEyeAndLeavesThePixel)
{
    MprSliceCamera cam(MprAxialConstants());
    cam.m_rcClient = QRect(0, 0, 200, 100);
    gfx::Matrix m = gfx::MatrixIdentity();
    float px[2] = {-7, -7};
    const double centre[3] = {0, 0, 0};
    EXPECT_TRUE(cam.ProjectWithMatrix(centre, px, m));
    EXPECT_EQ(px[0], 100.0f);
    EXPECT_EQ(px[1], 50.0f);
    m._44 = 0;
    float kept[2] = {-7, -7};
    EXPECT_FALSE(cam.ProjectWithMatrix(centre, kept, m));
    EXPECT_EQ(kept[0], -7.0f);
}

TEST(MprSliceCamera, GlyphSitsBottomRightAtOneScaleAndHidesTheFarLetter)
{
    Scene s;
    for (const QSize& size : {QSize(2000, 700), QSize(400, 300), QSize(300, 600)}) {
        SCOPED_TRACE(size.width());
        MprSliceCamera cam(MprAxialConstants());
        cam.m_fZoom = 10;
        s.frame(cam, size.width(), size.height());
        const MiniAxisFrame f = cam.ComputeMiniAxis();
        ASSERT_EQ(f.letters.size(), 6u);
        // Centre at (0.9, -0.8) in device coordinates where its letters fit
        // there; otherwise moved in, still in the bottom-right quarter, so
        // that each letter shown stands whole in the view.
        const gfx::Vec3 centre = gfx::Vec3TransformCoord(Vec3(0, 0, 0), f.world * f.view * f.proj);
        if (size.width() >= 2 * size.height() && size.height() >= 700) {
            EXPECT_NEAR(centre.x, 0.9f, 1e-5);
            EXPECT_NEAR(centre.y, -0.8f, 1e-5);
        } else {
            EXPECT_LT(centre.x, 0.9f);
            EXPECT_GT(centre.x, 0.0f);
            EXPECT_LT(centre.y, 0.0f);
            EXPECT_GE(centre.y, -0.8f);
        }
        for (const MiniAxisLetter& letter : f.letters)
            if (letter.visible) {
                EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(letter.rect)) << letter.text.toStdString();
            }
        // An axis seen side-on spans 0.28 of the device range: 14 % of the height.
        const gfx::Matrix wvp = f.world * f.view * f.proj;
        float top[2], bottom[2];
        ASSERT_TRUE(cam.ProjectWithMatrix(std::array<double, 3>{0, 0.7, 0}.data(), top, wvp));
        ASSERT_TRUE(cam.ProjectWithMatrix(std::array<double, 3>{0, -0.7, 0}.data(), bottom, wvp));
        const float h = std::hypot(top[0] - bottom[0], top[1] - bottom[1]);
        EXPECT_NEAR(h, 0.14f * size.height(), 2.0f);

        int hidden = 0;
        float deepest = -1e9f;
        int deepestIndex = -1;
        const Vec3 at[6] = {Vec3(0, -0.85f, 0), Vec3(0, 0.85f, 0), Vec3(0.85f, 0, 0),
                            Vec3(-0.85f, 0, 0), Vec3(0, 0, 0.85f), Vec3(0, 0, -0.85f)};
        for (int i = 0; i < 6; ++i) {
            const float z = gfx::Vec3TransformCoord(at[i], f.world * f.view).z;
            if (z > deepest) {
                deepest = z;
                deepestIndex = i;
            }
            hidden += f.letters[size_t(i)].visible ? 0 : 1;
            EXPECT_EQ(f.letters[size_t(i)].rect.width(), 20);
        }
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(f.letters[size_t(deepestIndex)].visible);
        // The axial view looks along the head-foot axis: one of its ends is the far one.
        EXPECT_TRUE(deepestIndex == 4 || deepestIndex == 5) << deepestIndex;
        EXPECT_EQ(f.letters[0].text, "P");
        EXPECT_EQ(f.letters[5].text, "F");
    }
}

TEST(MprSliceCamera, TiltingThePlaneTiltsTheGlyph)
{
    Scene s;
    MprSliceCamera cam(MprAxialConstants());
    cam.m_fZoom = 10;
    s.frame(cam, 300, 300);
    const MiniAxisFrame before = cam.ComputeMiniAxis();
    // Turn the axial plane about x by a quarter of a right angle, as a drag in
    // another view does: the slice view follows the plane, the glyph with it.
    const gfx::Matrix tilt = gfx::MatrixRotationX(3.14159265f / 8);
    for (Vec3& p : s.planes().m_outlineA[0])
        p = gfx::Vec3TransformCoord(p, tilt);
    for (Vec3& p : s.planes().m_outlineB[0])
        p = gfx::Vec3TransformCoord(p, tilt);
    s.frame(cam, 300, 300);
    const MiniAxisFrame after = cam.ComputeMiniAxis();
    EXPECT_NE(before.letters[1].rect, after.letters[1].rect); // "A" moves
    EXPECT_NE(before.letters[5].rect, after.letters[5].rect); // "F" leaves the centre
}

} // namespace

namespace {

// Each letter of the glyph names the patient direction the slice shows on its
// side: L along world +x, A along +y, H along +z, and the others opposite.
TEST(MprSliceCamera, GlyphLettersPointWhereTheSliceShowsTheirDirection)
{
    const Vec3 directions[6] = {Vec3(0, -1, 0), Vec3(0, 1, 0), Vec3(1, 0, 0),
                                Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)};
    for (const auto constants : {MprAxialConstants, MprCoronalConstants, MprSagittalConstants}) {
        SCOPED_TRACE(constants().plane);
        Scene s;
        MprSliceCamera cam(constants());
        cam.m_fZoom = 10;
        s.frame(cam, 300, 300);
        const MiniAxisFrame f = cam.ComputeMiniAxis();
        float centre[2];
        ASSERT_TRUE(cam.ProjectWithMatrix(std::array<double, 3>{0, 0, 0}.data(), centre, f.world * f.view * f.proj));
        const QPointF origin = cam.WorldToScreen(s.renderer, Vec3(0, 0, 0));
        int checked = 0;
        for (int i = 0; i < 6; ++i) {
            const QPointF shown = cam.WorldToScreen(s.renderer, directions[i]) - origin;
            if (std::hypot(shown.x(), shown.y()) < 1.0)
                continue; // seen end-on
            const QPointF letter = QPointF(f.letters[size_t(i)].rect.center()) - QPointF(centre[0], centre[1]);
            const double cosine = (shown.x() * letter.x() + shown.y() * letter.y())
                                  / (std::hypot(shown.x(), shown.y()) * std::hypot(letter.x(), letter.y()));
            EXPECT_GT(cosine, 0.95) << f.letters[size_t(i)].text.toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, 4);
    }
}

// In a small view ("RA", "H/R" were seen) no two letters share a pixel, and
// each letter still lies on its own side of the glyph: the four axes seen
// side-on keep their letters, and so does the end-on one at the centre.
TEST(MprSliceCamera, GlyphLettersKeepClearOfEachOtherInASmallView)
{
    const gfx::Matrix tilt = gfx::MatrixRotationX(3.14159265f / 4) * gfx::MatrixRotationY(3.14159265f / 5);
    for (const auto constants : {MprAxialConstants, MprCoronalConstants, MprSagittalConstants}) {
        for (const QSize& size : {QSize(120, 90), QSize(90, 160), QSize(60, 50), QSize(400, 300)}) {
            for (bool tilted : {false, true}) {
                SCOPED_TRACE(testing::Message() << constants().plane << " " << size.width() << "x" << size.height()
                                                << (tilted ? " tilted" : ""));
                Scene s;
                MprSliceCamera cam(constants());
                cam.m_fZoom = 10;
                s.frame(cam, size.width(), size.height());
                if (tilted)
                    cam.m_matWorld = tilt * cam.m_matWorld;
                const MiniAxisFrame f = cam.ComputeMiniAxis();
                const gfx::Vec3 c = gfx::Vec3TransformCoord(Vec3(0, 0, 0), f.world * f.view * f.proj);
                const QPointF centre(0.5 * size.width() * (c.x + 1), 0.5 * size.height() * (1 - c.y));
                int shown = 0;
                for (size_t i = 0; i < 6; ++i) {
                    const MiniAxisLetter& a = f.letters[i];
                    if (!a.visible)
                        continue;
                    ++shown;
                    for (size_t j = i + 1; j < 6; ++j)
                        if (f.letters[j].visible) {
                            EXPECT_FALSE(a.rect.intersects(f.letters[j].rect))
                                << a.text.toStdString() << " " << f.letters[j].text.toStdString();
                        }
                    // Still on the side of its axis end.
                    const Vec3 end = gfx::Vec3TransformCoord(
                        i < 2 ? Vec3(0, i == 0 ? -1.f : 1.f, 0)
                              : i < 4 ? Vec3(i == 2 ? 1.f : -1.f, 0, 0) : Vec3(0, 0, i == 4 ? 1.f : -1.f),
                        f.world * f.view * f.proj);
                    const QPointF axis(0.5 * size.width() * (end.x + 1) - centre.x(),
                                       0.5 * size.height() * (1 - end.y) - centre.y());
                    const QPointF letter = QPointF(a.rect.center()) + QPointF(0.5, 0.5) - centre;
                    if (std::hypot(axis.x(), axis.y()) > 3) {
                        EXPECT_GT(axis.x() * letter.x() + axis.y() * letter.y(), 0) << a.text.toStdString();
                    }
                }
                if (!tilted)
                    EXPECT_EQ(shown, 5);
                else
                    EXPECT_GE(shown, 3);
            }
        }
    }
}

} // namespace

namespace {

// How far world point w lies off the plane of outline o.
float OffPlane(const Vec3* o, const Vec3& w)
{
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(o[1] - o[0], o[3] - o[0]));
    return std::fabs(gfx::Vec3Dot(n, w - o[0]));
}

// A line grabbed away from the crossing and dragged a quarter turn round it
// stays under the pointer all the way, in each view and for either line. A
// turn against the pointer would leave it 2 x 10 degrees off after the first
// step, so every step is checked (at the end both senses give one line).
TEST(MprSliceCamera, ALineDraggedRoundTheCrossingStaysUnderThePointer)
{
    struct Case
    {
        const MprSliceConstants& (*constants)();
        int grabbed;
        Vec3 start; // on the grabbed plane's line in this slice, 2.5 units from the crossing
    };
    const Case cases[] = {
        {MprAxialConstants, 2, Vec3(2.5f, 0, 0)},    {MprAxialConstants, 3, Vec3(0, 2.5f, 0)},
        {MprCoronalConstants, 1, Vec3(2.5f, 0, 0)},  {MprCoronalConstants, 3, Vec3(0, 0, 2.5f)},
        {MprSagittalConstants, 1, Vec3(0, 2.5f, 0)}, {MprSagittalConstants, 2, Vec3(0, 0, 2.5f)},
    };
    for (const Case& c : cases) {
        for (const int sense : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "view " << c.constants().plane << ", line " << c.grabbed
                                            << ", sense " << sense);
            Scene s;
            MprSliceCamera cam(c.constants());
            cam.m_fZoom = 12;
            s.frame(cam, 300, 300);
            const QPointF centre = cam.WorldToScreen(s.renderer, Vec3(0, 0, 0));
            const QPointF start = cam.WorldToScreen(s.renderer, c.start);
            const double r = std::hypot(start.x() - centre.x(), start.y() - centre.y());
            ASSERT_GT(r, 50.0);
            const double a0 = std::atan2(start.y() - centre.y(), start.x() - centre.x());
            QPoint last = start.toPoint();
            for (int i = 1; i <= 9; ++i) {
                const double a = a0 + sense * i * (3.14159265358979 / 2) / 9;
                const QPoint p(int(std::lround(centre.x() + r * std::cos(a))),
                               int(std::lround(centre.y() + r * std::sin(a))));
                cam.TurnPlanesByDrag(s.renderer, last, p);
                last = p;
                s.frame(cam, 300, 300);
                const Vec3 under = cam.ScreenToWorld(s.renderer, float(p.x()), float(p.y()));
                // Within a pixel (12 units over 300 px) of the grabbed plane.
                EXPECT_LT(OffPlane(s.planes().m_outlineB[c.grabbed - 1], under), 0.04f) << "step " << i;
            }
            // Both planes turned about their crossing, which stays where it was.
            for (int plane = 1; plane <= 3; ++plane)
                EXPECT_LT(OffPlane(s.planes().m_outlineB[plane - 1], Vec3(0, 0, 0)), 1e-3f) << plane;
        }
    }
}

} // namespace
