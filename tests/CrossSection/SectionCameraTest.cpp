// Geometry of a section view against frames worked out by hand, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "Views/CrossSection/SectionCamera.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Panorama/PanoramaCurve.h"

using gfx::Vec3;

namespace {

// A section centred on h, across the curve along p (horizontal unit vector),
// w wide and ht high, turned by tilt radians about p through h.
CrossSectionFrame MakeFrame(Vec3 h, Vec3 p, float w, float ht, float tilt = 0.0f)
{
    // Tilting the vertical about p leaves p itself alone, so the section's horizontal edges keep
    // their direction and only its upright edges lean.
    const Vec3 up(0, 0, 1);
    const gfx::Matrix turn = gfx::MatrixRotationAxis(p, tilt);
    const Vec3 z = gfx::Vec3TransformNormal(up, turn);
    CrossSectionFrame f;
    // Corners go round the rectangle: 0 and 1 on top, 2 and 3 below. From 0 to 1 is a step of -p *
    // w, and from 0 to 3 is a step of -z * ht. The tests below rely on this order.
    f.corners[0] = h + p * (w / 2) + z * (ht / 2);
    f.corners[1] = h - p * (w / 2) + z * (ht / 2);
    f.corners[2] = h - p * (w / 2) - z * (ht / 2);
    f.corners[3] = h + p * (w / 2) - z * (ht / 2);
    return f;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A point is kept when its signed distance is zero or more for each plane, so a point exactly on a
// plane counts as kept.
bool KeptByAll(const gfx::Plane planes[4], const Vec3& q)
{
    for (int i = 0; i < 4; ++i)
        if (gfx::PlaneDotCoord(planes[i], q) < 0)
            return false;
    return true;
}

// Takes the point through the same matrices as the view and tests all four components before any
// division by w, as clip planes are applied. It should agree with KeptByAll, which works on the
// untransformed point.
bool KeptInClipSpace(const SectionCamera& cam, const gfx::Plane clip[4], const Vec3& q)
{
    const gfx::Vec4 c = gfx::Vec3Transform(q, cam.m_matWorld * cam.m_matView * cam.m_matProj);
    for (int i = 0; i < 4; ++i)
        if (clip[i].a * c.x + clip[i].b * c.y + clip[i].c * c.z + clip[i].d * c.w < 0)
            return false;
    return true;
}

} // namespace

TEST(SectionCamera, ShowsZoomHighWindowAroundSectionCentreWithCornerZeroTopLeft)
{
    // Zoom is the height of the window in volume units. At 800 x 400 with zoom 8, a unit is 400 /
    // 8 = 50 px and the window is 800 / 50 = 16 units wide.
    SectionCamera cam;
    cam.m_fZoom = 8;
    const Vec3 h(1, 2, 0.5f);
    const Vec3 p(1, 0, 0);
    cam.Update(MakeFrame(h, p, 4, 6), 800, 400, 16);

    const QPointF c = cam.WorldToScreen(h);
    EXPECT_NEAR(c.x(), 400, 0.01);
    EXPECT_NEAR(c.y(), 200, 0.01);
    // 16 wide: 8 units across the section reach the side edges.
    const QPointF right = cam.WorldToScreen(h - p * 8);
    // Corner 0 lies on the +p side and belongs at the left, so +p runs to the left on screen: h +
    // p * 8 lands at 400 - 8 * 50 = 0.
    const QPointF left = cam.WorldToScreen(h + p * 8);
    EXPECT_NEAR(right.x(), 800, 0.05);
    EXPECT_NEAR(left.x(), 0, 0.05);
    // 8 high: 4 units up reach the top edge.
    EXPECT_NEAR(cam.WorldToScreen(h + Vec3(0, 0, 4)).y(), 0, 0.05);
    EXPECT_NEAR(cam.WorldToScreen(h - Vec3(0, 0, 4)).y(), 400, 0.05);

    // Corner 0 top-left, corner 2 bottom-right, 50 px per unit.
    EXPECT_NEAR(cam.m_rcSection[0], 400 - 2 * 50, 0.05);
    EXPECT_NEAR(cam.m_rcSection[1], 200 - 3 * 50, 0.05);
    EXPECT_NEAR(cam.m_rcSection[2], 400 + 2 * 50, 0.05);
    EXPECT_NEAR(cam.m_rcSection[3], 200 + 3 * 50, 0.05);
}

TEST(SectionCamera, ScreenToVolumeAtCornersAndCentre)
{
    SectionCamera cam;
    // (0.6, 0.8, 0) already has length 1, which MakeFrame needs for the section to be truly 4
    // wide.
    const CrossSectionFrame f = MakeFrame(Vec3(-2, 1, 0), Vec3(0.6f, 0.8f, 0), 4, 6);
    cam.Update(f, 640, 480, 16);
    const QPointF s0 = cam.WorldToScreen(f.corners[0]);
    const QPointF s2 = cam.WorldToScreen(f.corners[2]);
    // The result is optional. Dereferencing it here relies on the section covering an area on
    // screen, which a frame seen face-on does.
    ExpectNear(*cam.ScreenToVolume(float(s0.x()), float(s0.y())), f.corners[0], 1e-4f);
    ExpectNear(*cam.ScreenToVolume(float(s2.x()), float(s2.y())), f.corners[2], 1e-4f);
    // The pixel halfway between corners 0 and 2 must give the centre of the section.
    ExpectNear(*cam.ScreenToVolume(float(s0.x() + s2.x()) / 2, float(s0.y() + s2.y()) / 2), Vec3(-2, 1, 0),
               1e-4f);
}

// A section seen edge-on projects to a line: no pixel names a point of it,
// where the division by the rectangle's width or height would give infinities.
TEST(SectionCamera, DegenerateProjectedSectionGivesNoPoint)
{
    // A section of 1 x 1 in the plane y = 0, in the same corner order as MakeFrame's.
    const Vec3 c[4] = {Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, 0)};
    struct Case
    {
        float rect[4];
        bool point;
    };
    const Case cases[] = {
        {{10, 20, 110, 220}, true},
        {{10, 20, 10, 220}, false},  // corners share x
        {{10, 20, 110, 20}, false},  // corners share y
        {{10, 20, 10, 20}, false},   // one pixel
        {{110, 220, 10, 20}, true},  // mirrored still spans an area
    };
    for (const Case& k : cases) {
        // Pixel (60, 120) is the middle of the first rectangle: (60 - 10) / 100 = 0.5 and (120 -
        // 20) / 200 = 0.5, which gives (0.5, 0, 0.5). The mirrored rectangle gives the same
        // fractions, as -50 / -100 and -100 / -200, so the one expected point serves both.
        const std::optional<Vec3> p = SectionCamera::ScreenToVolume(k.rect, 60, 120, c);
        EXPECT_EQ(p.has_value(), k.point) << k.rect[0] << "," << k.rect[1] << "," << k.rect[2] << "," << k.rect[3];
        if (p) {
            EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z));
            ExpectNear(*p, Vec3(0.5f, 0, 0.5f), 1e-5f);
        }
    }
}

TEST(SectionCamera, ScreenRoundTripOnTiltedFrame)
{
    SectionCamera cam;
    // Zoom, pan, tilt and a view that isn't square are all set at once, so a term missing from one
    // direction of the mapping can't cancel out.
    cam.m_fZoom = 9;
    cam.m_vPan = Vec3(0.3f, -0.4f, 0);
    const Vec3 p = gfx::Vec3Normalize(Vec3(1, -1, 0));
    const CrossSectionFrame f = MakeFrame(Vec3(1.5f, -2, 0.2f), p, 4, 7, 0.35f);
    cam.Update(f, 500, 700, 16);
    const Vec3* c = f.corners;
    const float uv[][2] = {{0.1f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.75f}, {0.33f, 0.97f}};
    for (const auto& t : uv) {
        // Walks from corner 0 along the top edge by the first fraction and down the side by the
        // second. For {0.1, 0.2} on this 4 x 7 section that is 0.4 across and 1.4 down.
        const Vec3 q = c[0] + (c[1] - c[0]) * t[0] + (c[3] - c[0]) * t[1];
        const QPointF s = cam.WorldToScreen(q);
        SCOPED_TRACE(testing::Message() << t[0] << "," << t[1]);
        // The shared base turn is -1.57, not -pi/2: screen up leans 0.0008 rad
        // off the section's up, a skew of well under a tenth of a millimetre.
        ExpectNear(*cam.ScreenToVolume(float(s.x()), float(s.y())), q, 0.005f);
    }
}

TEST(SectionCamera, EachUpdateLooksAtTheFrameItShows)
{
    SectionCamera cam;
    cam.Update(MakeFrame(Vec3(0, 0, 0), Vec3(1, 0, 0), 4, 6), 300, 300, 16);
    // The second frame differs in both place and direction. If the camera kept anything from the
    // first, the new centre would miss the middle of the view at (150, 150).
    const Vec3 next(2, -3, 0.5f);
    cam.Update(MakeFrame(next, Vec3(0, 1, 0), 4, 6), 300, 300, 16);
    const QPointF s = cam.WorldToScreen(next);
    EXPECT_NEAR(s.x(), 150, 0.01);
    EXPECT_NEAR(s.y(), 150, 0.01);
}

TEST(SectionCamera, SectionStaysBetweenNearAndFarForAnyStudyWidth)
{
    // The widths run from below the section's own 0.5 up to 200, because the depth range must hold
    // the slab for small and large studies alike.
    for (float extentX : {0.3f, 0.9f, 1.6f, 16.0f, 200.0f}) {
        SCOPED_TRACE(extentX);
        SectionCamera cam;
        const Vec3 h(0.1f, 0.05f, 0);
        cam.Update(MakeFrame(h, Vec3(1, 0, 0), 0.5f, 1, 0), 100, 100, extentX);
        const gfx::Vec4 clip = gfx::Vec3Transform(h, cam.m_matWorld * cam.m_matView * cam.m_matProj);
        // The whole slab (at most 1 either side) lies inside depth 0..1.
        for (float off : {-1.0f, 0.0f, 1.0f}) {
            // The section runs along x and isn't tilted, so its normal is the y axis and the
            // offset moves the point straight towards or away from the camera.
            const gfx::Vec4 d =
                gfx::Vec3Transform(h + Vec3(0, off, 0), cam.m_matWorld * cam.m_matView * cam.m_matProj);
            // Both limits are strict: a point exactly on the near or far plane would fail too.
            EXPECT_GT(d.z / d.w, 0.0f);
            EXPECT_LT(d.z / d.w, 1.0f);
        }
        EXPECT_NEAR(clip.x / clip.w, 0, 1e-4);
    }
}

TEST(SectionCamera, SlabPlanesKeepOnlyTheSlabBetweenTheSectionEdges)
{
    struct Case
    {
        int setting;
        float half;
    };
    // Settings 0 to 3 have their own half thickness. The 7 and the -1 stand for settings outside
    // the list, which both get 1.0.
    const Case cases[] = {{0, 0.02f}, {1, 0.04f}, {2, 0.06f}, {3, 0.1f}, {7, 1.0f}, {-1, 1.0f}};
    const Vec3 h(0.5f, -1, 0.25f);
    const Vec3 p = gfx::Vec3Normalize(Vec3(3, 4, 0));
    const CrossSectionFrame f = MakeFrame(h, p, 4, 6, 0.2f);
    SectionCamera cam;
    cam.Update(f, 400, 400, 16);
    // The normal belongs to the frame given to Update, so it is read only after that call.
    const Vec3 n = cam.SectionNormal();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        EXPECT_FLOAT_EQ(SectionCamera::SlabHalfThickness(k.setting), k.half);
        gfx::Plane curve[4], clip[4];
        // One call yields the same slab twice: curve for points in volume coordinates, clip for
        // points already in clip space. Each sample point below must get the same answer from
        // both.
        cam.SlabClipPlanes(k.setting, curve, clip);
        // The points sit 10 percent inside and outside the slab's faces; for setting 3 that is
        // 0.09 and 0.11. The section is 4 wide, so its side edges are 2 from the centre and 1.9
        // and 2.1 fall on either side of them.
        const struct
        {
            Vec3 q;
            bool kept;
        } points[] = {
            {h, true},
            {h + n * (0.9f * k.half), true},
            {h - n * (0.9f * k.half), true},
            {h + n * (1.1f * k.half), false},
            {h - n * (1.1f * k.half), false},
            {h + p * 1.9f, true},
            {h - p * 1.9f, true},
            {h + p * 2.1f, false},
            {h - p * 2.1f, false},
        };
        for (const auto& pt : points) {
            EXPECT_EQ(KeptByAll(curve, pt.q), pt.kept) << pt.q.x << " " << pt.q.y << " " << pt.q.z;
            EXPECT_EQ(KeptInClipSpace(cam, clip, pt.q), pt.kept) << pt.q.x << " " << pt.q.y << " " << pt.q.z;
        }
    }
}

TEST(SectionCamera, ResetZoomFollowsVolumeHeight)
{
    SectionCamera cam;
    // A volume lower than the limit sets the zoom to its own height and needs no pan. The
    // tolerance of 0 below asks for a pan of exactly zero.
    cam.ResetZoom(7.5f);
    EXPECT_FLOAT_EQ(cam.m_fZoom, 7.5f);
    ExpectNear(cam.m_vPan, Vec3(0, 0, 0), 0);
    // A volume 10 high doesn't fit the zoom of 8, so the pan takes half of the excess: (10 -
    // 7.9999) / 2 = 1.00005.
    cam.ResetZoom(10.0f);
    EXPECT_FLOAT_EQ(cam.m_fZoom, 8.0f);
    ExpectNear(cam.m_vPan, Vec3(0, (10.0f - 7.9999f) / 2, 0), 1e-6f);
}

TEST(SectionCamera, ZoomDragScalesByViewHeightWithinLimits)
{
    SectionCamera cam;
    // The drag is divided by the height less one, so 401 makes the divisor a round 400. Each drag
    // adds 8 * (to - from) / 400 to the zoom.
    cam.m_nHeight = 401;
    cam.m_fZoom = 8;
    EXPECT_NEAR(cam.ZoomAfterDrag(0, 400), 16, 1e-4);  // top to bottom: +8
    // This expects 8 - 8 = 0 before the floor, which also shows that the call above returned its
    // 16 without storing it in m_fZoom.
    EXPECT_NEAR(cam.ZoomAfterDrag(400, 0), 0 + 1, 1e-4); // would be 0: the floor gives 1
    cam.m_fZoom = 27;
    // 27 + 8 * 200 / 400 = 31, which is over the upper limit and comes back as 29.
    EXPECT_FLOAT_EQ(cam.ZoomAfterDrag(0, 200), 29); // 31 -> 29
    cam.m_fZoom = 2;
    // 2 - 8 * 47 / 400 = 1.06 is still above 1 and yet becomes 1, so the floor takes hold a little
    // before 1 is reached. The 1.6 of the last case is left alone.
    EXPECT_FLOAT_EQ(cam.ZoomAfterDrag(0, -47), 1); // 1.06 -> 1
    cam.m_fZoom = 2;
    EXPECT_NEAR(cam.ZoomAfterDrag(0, -20), 1.6f, 1e-5);
}

TEST(SectionCamera, PanStepMovesContentWithTheMouse)
{
    SectionCamera cam;
    const Vec3 h(0, 0, 0);
    cam.Update(MakeFrame(h, Vec3(1, 0, 0), 4, 6), 400, 400, 16);
    const QPointF before = cam.WorldToScreen(h);
    // PanStep only works out the distance. The caller adds it to the pan, and the screen positions
    // follow once UpdateMatrices has run; no new frame is needed.
    cam.m_vPan += cam.PanStep(QPoint(100, 100), QPoint(130, 80));
    cam.UpdateMatrices();
    const QPointF after = cam.WorldToScreen(h);
    EXPECT_NEAR(after.x() - before.x(), 30, 1e-3);
    EXPECT_NEAR(after.y() - before.y(), -20, 1e-3);
}

TEST(SectionCamera, ProjectWithMatrix)
{
    // -7 is a pixel that neither projection here can produce, so it reveals whether the output was
    // written.
    int px[2] = {-7, -7};
    const gfx::Matrix affine = gfx::MatrixScaling(0.5f, 0.5f, 1) * gfx::MatrixTranslation(0.2f, 0, 0);
    EXPECT_TRUE(SectionCamera::ProjectWithMatrix(Vec3(1, 1, 5), px, affine, 200, 100));
    // Points are row vectors, so the scaling acts first and the shift second: 1 * 0.5 + 0.2 = 0.7.
    // Pixel y is counted from the top, hence 1 - 0.5 in the next line.
    EXPECT_EQ(px[0], 170); // x 0.7 -> 0.5 * 200 * 1.7
    EXPECT_EQ(px[1], 25);  // y 0.5 -> 0.5 * 100 * 0.5
    gfx::Matrix behind = gfx::MatrixIdentity();
    // With these two entries w becomes the point's z. The first point gets w = -1 and the second w
    // = 0, and both must be refused without touching the output.
    behind._44 = 0;
    behind._34 = 1;
    px[0] = px[1] = -7;
    EXPECT_FALSE(SectionCamera::ProjectWithMatrix(Vec3(0, 0, -1), px, behind, 200, 100));
    EXPECT_FALSE(SectionCamera::ProjectWithMatrix(Vec3(0, 0, 0), px, behind, 200, 100));
    EXPECT_EQ(px[0], -7);
}

TEST(SectionCamera, StepArithmetic)
{
    struct Case
    {
        float interval;
        Vec3 s1;
        int step;
    };
    const Vec3 s0(1, 1, 0);
    // The step is the interval divided by the distance between two neighbouring samples, cut to a
    // whole number and at least 1: 0.2 / 0.05 = 4, 0.2 / 0.3 is under 1 and becomes 1, 0.25 / 0.1
    // = 2.5 becomes 2.
    const Case steps[] = {
        {0.2f, Vec3(1.05f, 1, 0), 4},  // interval of four samples
        {0.2f, Vec3(1.3f, 1, 0), 1},   // interval shorter than a sample: one
        {0.2f, Vec3(1, 1, 0), 1},      // coincident samples: one, no division by zero
        {0.25f, Vec3(1, 1.1f, 0), 2},  // truncated toward zero
    };
    for (const Case& c : steps)
        EXPECT_EQ(SectionCamera::SectionStep(c.interval, s0, c.s1), c.step) << c.interval << " " << c.s1.x;

    struct Move
    {
        int index, delta, step, count, result;
    };
    // Only the sign of the wheel delta matters here: 10 + 4 = 14, 10 - 4 = 6, and 0 stays. Results
    // are held within 0 and count - 1, so 98 + 4 gives 99 and 2 - 4 gives 0. An empty curve gives
    // 0 and not -1.
    const Move moves[] = {
        {10, 120, 4, 100, 14}, {10, -120, 4, 100, 6}, {10, 0, 4, 100, 10}, {98, 120, 4, 100, 99},
        {99, 120, 1, 100, 99}, {2, -120, 4, 100, 0},  {5, 0, 1, 0, 0},
    };
    for (const Move& m : moves)
        EXPECT_EQ(SectionCamera::SteppedIndex(m.index, m.delta, m.step, m.count), m.result)
            << m.index << " " << m.delta;
}

// The section glyph at the front of the arch: H above, F below, P and A to
// either side, the left-right axis end-on at the centre (its far end left
// out). Shrinking the view keeps every letter on its side of the glyph,
// moves them apart so that no two share a pixel, and drops only a letter
// that lands on another (a slanted section: "PR" at 160 px).
TEST(SectionCamera, GlyphLettersKeepTheirSidesAndClearOfEachOtherAtEverySize)
{
    const Vec3 h(1, 2, 0.5f);
    // Sets up a fresh camera for each size, returns its glyph and stores the pixel of the glyph's
    // origin in centre, against which the letters are measured.
    const auto glyph = [&](const Vec3& across, QSize size, QPointF* centre) {
        SectionCamera cam;
        cam.m_fZoom = 8;
        cam.Update(MakeFrame(h, across, 4, 6), size.width(), size.height(), 16);
        const MiniAxisFrame f = cam.MiniAxis(size.width(), size.height());
        // The origin goes through the glyph's own matrices. The result runs from -1 to 1 with y
        // upwards, so the next step scales it to pixels and flips y.
        const gfx::Vec3 o = gfx::Vec3TransformCoord(Vec3(0, 0, 0), f.world * f.view * f.proj);
        *centre = QPointF(0.5 * size.width() * (o.x + 1), 0.5 * size.height() * (1 - o.y));
        return f;
    };
    QPointF c;
    // The section runs along y with +y to the left. This call also fills c, which the lambda below
    // reads by reference, so it has to come first.
    const MiniAxisFrame front = glyph(Vec3(0, 1, 0), QSize(800, 400), &c);
    ASSERT_EQ(front.letters.size(), 6u);
    // QRect's centre is a pixel index, while c is a continuous position. Adding half a pixel
    // brings the two to the same scale.
    const auto at = [&](size_t i) { return QPointF(front.letters[i].rect.center()) + QPointF(0.5, 0.5) - c; };
    EXPECT_LT(at(4).y(), -20); // H
    EXPECT_GT(at(5).y(), 20);  // F
    EXPECT_LT(at(0).x(), -20); // P
    EXPECT_GT(at(1).x(), 20);  // A
    // Letters 2 and 3 are the two ends of the axis seen end-on. They share the centre, so exactly
    // one of them may be shown.
    EXPECT_NE(front.letters[2].visible, front.letters[3].visible);
    EXPECT_LT(std::hypot(at(2).x(), at(2).y()) + std::hypot(at(3).x(), at(3).y()), 4.0);

    for (const Vec3& across : {Vec3(0, 1, 0), Vec3(1, 0, 0), gfx::Vec3Normalize(Vec3(-0.8f, 0.6f, 0))}) {
        QPointF bigCentre;
        // The glyph at the large size is the reference for direction and visibility at each
        // smaller size.
        const MiniAxisFrame big = glyph(across, QSize(800, 400), &bigCentre);
        for (const QSize& size : {QSize(800, 400), QSize(160, 120), QSize(90, 70)}) {
            SCOPED_TRACE(testing::Message() << across.x << "," << across.y << " " << size.width());
            QPointF centre;
            const MiniAxisFrame f = glyph(across, size, &centre);
            int shown = 0;
            for (size_t i = 0; i < 6; ++i) {
                const MiniAxisLetter& a = f.letters[i];
                if (!a.visible)
                    continue;
                ++shown;
                // Shrinking may drop a letter but must not bring up one that the large glyph
                // leaves out.
                EXPECT_TRUE(big.letters[i].visible) << a.text.toStdString();
                for (size_t j = i + 1; j < 6; ++j)
                    if (f.letters[j].visible) {
                        EXPECT_FALSE(a.rect.intersects(f.letters[j].rect))
                            << a.text.toStdString() << " " << f.letters[j].text.toStdString();
                    }
                const QPointF large = QPointF(big.letters[i].rect.center()) - bigCentre;
                const QPointF small = QPointF(a.rect.center()) - centre;
                // So close to the centre the direction is mostly rounding, and the division below
                // could be by zero.
                if (std::hypot(large.x(), large.y()) < 4.0)
                    continue; // end-on: at the centre
                const double cosine = (large.x() * small.x() + large.y() * small.y())
                                      / (std::hypot(large.x(), large.y()) * std::hypot(small.x(), small.y()));
                // The cosine compares directions and ignores distance, since letters may move
                // outwards. 0.95 allows a turn of about 18 degrees.
                EXPECT_GT(cosine, 0.95) << a.text.toStdString();
            }
            // Of six letters, one is hidden at the far end of the end-on axis and at most one more
            // may give way to a neighbour.
            EXPECT_GE(shown, 4);
        }
    }
}
