// Index arithmetic, hover boxes, tilt and layer steps of the panorama lines.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaLines.h"

#include <cmath>

using gfx::Vec3;
namespace PL = PanoramaLines;

TEST(PanoramaLines, DragsMoveTheSectionIndexByTheImageWidth)
{
    // 800 px image, 1000 columns: 8 px to the right is 10 columns.
    EXPECT_EQ(PL::RelativeSectionIndex(500, 1000, 100, 108, 0, 800), 510);
    EXPECT_EQ(PL::RelativeSectionIndex(500, 1000, 108, 100, 0, 800), 490);
    // Absolute moves on the edges; relative moves never leave the columns.
    EXPECT_EQ(PL::AbsoluteSectionIndex(1000, 0, 0, 800), 0);
    EXPECT_EQ(PL::AbsoluteSectionIndex(1000, 800, 0, 800), 999);
    EXPECT_EQ(PL::RelativeSectionIndex(5, 1000, 300, 0, 0, 800), 0);
    EXPECT_EQ(PL::RelativeSectionIndex(995, 1000, 0, 300, 0, 800), 999);
    // Axial index: 0 on the lower edge, the last slice on the upper one.
    EXPECT_EQ(PL::AxialIndex(400, 600, 100, 600), 0);
    EXPECT_EQ(PL::AxialIndex(400, 100, 100, 600), 399);
    EXPECT_EQ(PL::AxialIndex(400, 350, 100, 600), 200);
}

TEST(PanoramaLines, TiltFollowsThePointerAroundTheCrossing)
{
    const Vec3 X(0, 0, 0);
    struct Case
    {
        Vec3 m;
        float angle;
    } cases[] = {
        {Vec3(0, 0, 1), 0},     {Vec3(-1, 0, 1), 45},  {Vec3(1, 0, 1), -45},
        {Vec3(1, 0, -1), 45},   {Vec3(-1, 0, -1), 315},
    };
    for (const Case& k : cases) {
        bool stop = true;
        EXPECT_NEAR(PL::TiltAngle(k.m, X, 0, &stop), k.angle, 1e-3) << k.m.x << "," << k.m.z;
        EXPECT_FALSE(stop);
    }
    // Past 60 degrees while moving away from the vertical: held at 60, the drag ends.
    bool stop = false;
    EXPECT_NEAR(PL::TiltAngle(Vec3(-2, 0, 0.5f), X, 3, &stop), 60, 1e-4);
    EXPECT_TRUE(stop);
    // Moving back toward the vertical is not stopped.
    EXPECT_GT(PL::TiltAngle(Vec3(-2, 0, 0.5f), X, -3, &stop), 60);
    EXPECT_FALSE(stop);
}

TEST(PanoramaLines, WheelStepsTheLayerAndStopsAtTheOffsetCurves)
{
    EXPECT_NEAR(PL::StepLayer(0.5f, 120), 0.511f, 1e-6);
    EXPECT_NEAR(PL::StepLayer(0.5f, -120), 0.489f, 1e-6);
    float f = 0.5f;
    for (int i = 0; i < 46; ++i)
        f = PL::StepLayer(f, 120);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(PL::StepLayer(f, 120), 1.0f);
    EXPECT_EQ(PL::StepLayer(0.005f, -1), 0.0f);
}

TEST(PanoramaLines, HoverBoxesIncludeTheirEdges)
{
    // A vertical line on pixel column 100 from row 0 to 999.
    const auto project = [](const Vec3& w) { return gfx::Vec2(100.4f, w.z); };
    const Vec3 a(0, 0, 0), b(0, 0, 999);
    struct Case
    {
        float x;
        int hx;
        bool hit;
    } cases[] = {{106, 6, true}, {107, 6, false}, {94, 6, true}, {93, 6, false}, {115, 15, true}, {116, 15, false}};
    for (const Case& k : cases)
        EXPECT_EQ(PL::SegmentHit(a, b, project, k.x, 500, k.hx, 4), k.hit) << k.x << " box " << k.hx;
    EXPECT_TRUE(PL::Marks(true, true).cross);
    EXPECT_FALSE(PL::Marks(true, true).line);
    EXPECT_TRUE(PL::Marks(true, false).line);
}

TEST(PanoramaLines, CrossingOfTheTwoLines)
{
    Vec3 x(0, 7, 0);
    ASSERT_TRUE(PL::IntersectLines(Vec3(1, 0, 5), Vec3(1, 0, -5), Vec3(-10, 0, 2), Vec3(10, 0, 2), &x));
    EXPECT_FLOAT_EQ(x.x, 1);
    EXPECT_FLOAT_EQ(x.z, 2);
    EXPECT_FLOAT_EQ(x.y, 7);
    // Parallel, or a short axial line that misses a tilted section line: no crossing.
    EXPECT_FALSE(PL::IntersectLines(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1), &x));
    EXPECT_FALSE(PL::IntersectLines(Vec3(5, 0, 5), Vec3(4, 0, -5), Vec3(-1, 0, 0), Vec3(1, 0, 0), &x));
}

TEST(PanoramaLines, SectionLineStandsAtItsColumnAndReachesThreeUnitsBeyond)
{
    // 101 columns over a curve of length 10: the first on the left edge, the last on the right.
    Vec3 a, b;
    PL::SectionLine(0, 101, 50, 100, 10, 4, 0, &a, &b);
    EXPECT_FLOAT_EQ(a.x, -5);
    EXPECT_FLOAT_EQ(a.z, 2 + 3);
    EXPECT_FLOAT_EQ(b.z, -2 - 3);
    PL::SectionLine(100, 101, 50, 100, 10, 4, 0, &a, &b);
    EXPECT_FLOAT_EQ(a.x, 5);
    // Tilted 30 degrees about its pivot at height 0 in the middle column.
    PL::SectionLine(50, 101, 50, 100, 10, 4, 30, &a, &b);
    EXPECT_NEAR(std::atan2(std::fabs(a.x), a.z) * 57.29578f, 30, 1e-3);
    EXPECT_NEAR(std::hypot(a.x, a.z), 5, 1e-4);
}

TEST(PanoramaLines, ColumnsAndImagePlacesAreOneMapping)
{
    // n columns over a curve of length L on an image of 700 px: each column's
    // image x is its arc position less L/2, a click there names the column
    // again and its section line stands there.
    const float L = 7.3f, left = 40, right = 740;
    for (int n : {2, 3, 146}) {
        for (int k = 0; k < n; ++k) {
            const float x = CurveColumns::ImageX(n, L, float(k));
            EXPECT_NEAR(x + L / 2, CurveColumns::ArcOf(n, L, float(k)), 1e-5f);
            EXPECT_NEAR(CurveColumns::ArcOf(n, L, float(k)), L * float(k) / float(n - 1), 1e-5f);
            EXPECT_EQ(CurveColumns::NearestColumn(n, L, x), k);
            const float px = left + (x + L / 2) / L * (right - left);
            EXPECT_EQ(PL::AbsoluteSectionIndex(n, px, left, right), k) << n << " " << k;
            Vec3 a, b;
            PL::SectionLine(k, n, 0, 10, L, 4, 0, &a, &b);
            EXPECT_NEAR(a.x, x, 1e-5f);
        }
        // Half a spacing either side still names the column; the edges hold.
        const float half = 0.49f * CurveColumns::Spacing(n, L);
        EXPECT_EQ(CurveColumns::NearestColumn(n, L, CurveColumns::ImageX(n, L, 1) + half), 1);
        EXPECT_EQ(CurveColumns::NearestColumn(n, L, CurveColumns::ImageX(n, L, 1) - half), 1);
        EXPECT_EQ(CurveColumns::NearestColumn(n, L, -L), 0);
        EXPECT_EQ(CurveColumns::NearestColumn(n, L, L), n - 1);
    }
}
