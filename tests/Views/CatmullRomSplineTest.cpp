/*
 * Checks the spline's interpolation formula and its three ways of sampling: a fixed count per
 * span, a total count shared out by length, and a fixed spacing. Lengths are planar, ignoring z,
 * so points stacked above one another form an empty span. Most cases lie on the x axis, where the
 * expected positions can be worked out by hand. Sample alters the control array, which is why the
 * tests tend to build a new spline for a new run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Views/Panorama/CatmullRomSpline.h"

using gfx::Vec3;

namespace {

CatmullRomSpline splineOf(std::initializer_list<Vec3> points)
{
    CatmullRomSpline s;
    for (const Vec3& p : points)
        s.AddPoint(0, &p);
    return s;
}

// A size mismatch leaves this helper only; the calling test carries on.
void expectXs(const std::vector<Vec3>& pts, const std::vector<float>& expect)
{
    ASSERT_EQ(pts.size(), expect.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, expect[i], 1e-4) << i;
        EXPECT_NEAR(pts[i].y, 0, 1e-5) << i;
        EXPECT_NEAR(pts[i].z, 0, 1e-5) << i;
    }
}

TEST(CatmullRomSpline, BasisPassesThroughTheInnerPoints)
{
    CatmullRomSpline s;
    // The outer values 7 and -4 have no weight at either end of the span: t = 0 gives the second
    // value and t = 1 the third.
    EXPECT_DOUBLE_EQ(s.Basis(7, 1, 3, -4, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(s.Basis(7, 1, 3, -4, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(s.Basis(0, 1, 2, 3, 0.5), 1.5); // evenly spaced points stay linear
}

TEST(CatmullRomSpline, UniformSampleOfNerveCanals)
{
    std::vector<Vec3> out;
    CatmullRomSpline none;
    EXPECT_EQ(none.Sample(out, 80), 0);
    CatmullRomSpline one = splineOf({{1, 2, 3}});
    EXPECT_EQ(one.Sample(out, 80), 0);
    EXPECT_TRUE(out.empty());

    CatmullRomSpline two = splineOf({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(two.Sample(out, 3), 3);
    expectXs(out, {0, 1, 2});
    // Two points were added and four are there after sampling, so the count no longer equals the
    // number of points put in.
    EXPECT_EQ(two.GetPointCount(), 4); // it samples in its own control array

    out.clear();
    CatmullRomSpline three = splineOf({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    // Two spans of 3 samples share the joint at x = 2, which is stored once: 3 + 3 - 1 = 5.
    EXPECT_EQ(three.Sample(out, 3), 5);
    EXPECT_NEAR(out[0].x, 0, 1e-6);
    EXPECT_NEAR(out[2].x, 2, 1e-6);
    EXPECT_NEAR(out[4].x, 4, 1e-6);
    // Between control points the x position depends on the neighbouring controls, so only its
    // bounds are checked.
    EXPECT_GT(out[1].x, 0);
    EXPECT_LT(out[1].x, 2);

    // Rounding of the accumulated parameter: 10 loses the span's end, 80 does not.
    for (const auto& c : {std::pair<int, size_t>{10, 9}, {80, 80}, {9, 9}}) {
        std::vector<Vec3> pts;
        CatmullRomSpline s = splineOf({{0, 0, 0}, {5, 0, 0}});
        s.Sample(pts, c.first);
        EXPECT_EQ(pts.size(), c.second) << "count " << c.first;
    }
}

TEST(CatmullRomSpline, ArchSamplingByCountAndSpacing)
{
    const auto line = [] { return splineOf({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}); };
    std::vector<Vec3> out;
    // Each span is half the length and yields 4 points 2.5 apart. A span's end is left out, so 10
    // comes from the second span's start and 20 is missing.
    EXPECT_EQ(line().SampleByCount(out, 10), 8);
    expectXs(out, {0, 2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f});

    out.clear();
    // By spacing, both ends of a span are stored: 5 points per span, with the joint at 10
    // appearing twice.
    EXPECT_EQ(line().SampleBySpacing(out, 2.5), 10);
    expectXs(out, {0, 2.5f, 5, 7.5f, 10, 10, 12.5f, 15, 17.5f, 20});

    // All points above one another: nothing to sample, out emptied.
    CatmullRomSpline stacked = splineOf({{1, 1, 0}, {1, 1, 5}, {1, 1, 9}});
    // The vector is filled beforehand so that an empty result proves it was cleared.
    out.assign(3, Vec3());
    EXPECT_EQ(stacked.SampleByCount(out, 10), 0);
    EXPECT_TRUE(out.empty());
    out.assign(3, Vec3());
    EXPECT_EQ(stacked.SampleBySpacing(out, 1), 0);
    EXPECT_TRUE(out.empty());
}

TEST(CatmullRomSpline, CoincidentControlPointsAreSkippedNotFatal)
{
    // A doubled click on the arch: the empty span is skipped, the rest sampled.
    CatmullRomSpline s = splineOf({{0, 0, 0}, {0, 0, 5}, {10, 0, 0}});
    std::vector<Vec3> out;
    // The first span has planar length 0 and adds nothing; the second gets the whole count of 10
    // and, without its end, gives 9 points.
    EXPECT_EQ(s.SampleByCount(out, 10), 9);
    for (const Vec3& p : out) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_GE(p.x, -1e-4f);
        EXPECT_LE(p.x, 10.0f);
    }
    EXPECT_NEAR(out.front().z, 5, 1e-4);

    CatmullRomSpline doubled = splineOf({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {8, 0, 0}});
    out.clear();
    doubled.SampleBySpacing(out, 1);
    ASSERT_FALSE(out.empty());
    for (const Vec3& p : out)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(out.back().x, 8, 1e-4);
}

TEST(CatmullRomSpline, ShortSpanFallsBackToFineSteps)
{
    // One span of 0.5 in a curve of 100.5 with count 100: its share is below one sample.
    CatmullRomSpline s = splineOf({{0, 0, 0}, {0.5f, 0, 0}, {100.5f, 0, 0}});
    std::vector<Vec3> out;
    // The short span's share is 100 * 0.5 / 100.5, about 0.498. It is sampled with about 100 steps
    // instead of being dropped.
    s.SampleByCount(out, 100);
    size_t onShortSpan = 0;
    for (const Vec3& p : out)
        onShortSpan += p.x < 0.5f ? 1 : 0;
    EXPECT_NEAR(double(onShortSpan), 100.0, 1.0);
}

TEST(CatmullRomSpline, PlanarDistances)
{
    const Vec3 a(0, 0, 7), b(3, 4, -2);
    // The z values differ by 9 but must not count: sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(CatmullRomSpline::PlanarDistance(&a, &b), 5.0f);
    const double da[3] = {0, 0, 7}, db[3] = {3, 4, -2};
    EXPECT_DOUBLE_EQ(CatmullRomSpline::PlanarDistanceDouble(da, db), 5.0);
}

} // namespace
