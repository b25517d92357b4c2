// The reformation's column quads and texture coordinates, without a device.
#include <gtest/gtest.h>

#include "Views/Panorama/PanoramaReformation.h"

#include <cmath>

using gfx::Vec3;
using PanoramaReformation::Vertex;

namespace {

// Only m_vWorld is filled in, so an expectation built on these samples must not depend on another
// field of CurveSample.
std::vector<CurveSample> Columns(std::initializer_list<Vec3> worlds)
{
    std::vector<CurveSample> s;
    for (const Vec3& w : worlds) {
        CurveSample c;
        c.m_vWorld = w;
        s.push_back(c);
    }
    return s;
}

// The corners run upper left, upper right, lower right, lower left in the plane y = 0, centred on
// the origin. L and H size the image, while extent is the volume that world positions are divided
// by, so the two can differ. Height range and tilt stay as Input sets them until a test changes
// them.
PanoramaReformation::Input ImageOf(float L, float H, Vec3 extent)
{
    PanoramaReformation::Input in;
    in.extent = extent;
    in.corners[0] = Vec3(-L / 2, 0, H / 2);
    in.corners[1] = Vec3(L / 2, 0, H / 2);
    in.corners[2] = Vec3(L / 2, 0, -H / 2);
    in.corners[3] = Vec3(-L / 2, 0, -H / 2);
    return in;
}

} // namespace

TEST(PanoramaReformation, QuadsTileTheImageFromLeftToRight)
{
    // Five columns make four quads of four vertices. Their world x runs from -2 to 2, yet the
    // quads must span -3 to 3, since the width comes from the image corners.
    const auto cols = Columns({Vec3(-2, 0, 0), Vec3(-1, 0.5f, 0), Vec3(0, 1, 0), Vec3(1, 0.5f, 0), Vec3(2, 0, 0)});
    const auto in = ImageOf(6, 4, Vec3(8, 8, 4));
    std::vector<Vertex> q;
    PanoramaReformation::BuildColumnQuads(cols, in, q);
    ASSERT_EQ(q.size(), 4u * 4);
    EXPECT_FLOAT_EQ(q.front().pos.x, -3);
    // Third from the end is vertex 1 of the last quad, its upper right corner.
    EXPECT_FLOAT_EQ(q[q.size() - 3].pos.x, 3);
    // The bound leaves out the last quad, because q[i + 4] reads the first vertex of the next one.
    for (size_t i = 0; i + 4 < q.size(); i += 4) {
        EXPECT_FLOAT_EQ(q[i + 1].pos.x, q[i + 4].pos.x) << "quads touch without gaps";
        EXPECT_FLOAT_EQ(q[i + 2].pos.x, q[i + 1].pos.x);
        EXPECT_FLOAT_EQ(q[i + 3].pos.x, q[i].pos.x);
    }
    // Full height: corners' z; w 1 at the top, 0 at the bottom.
    EXPECT_FLOAT_EQ(q[0].pos.z, 2);
    EXPECT_FLOAT_EQ(q[3].pos.z, -2);
    EXPECT_FLOAT_EQ(q[0].tex.z, 1);
    EXPECT_FLOAT_EQ(q[3].tex.z, 0);
}

// A world position p maps to p / extent + 0.5 on each axis: x = 2 of 8 gives 0.75, and y = -3 of 6
// gives 0.
TEST(PanoramaReformation, TextureCoordinatesAreTheColumnsVolumePositions)
{
    const Vec3 extent(8, 6, 4);
    struct Case
    {
        Vec3 world;
        float u, v;
    } cases[] = {
        {Vec3(0, 0, 0), 0.5f, 0.5f},
        {Vec3(-4, 0, 0), 0.0f, 0.5f},
        {Vec3(4, -3, 0), 1.0f, 0.0f},
        {Vec3(2, 1.5f, 0), 0.75f, 0.75f},
    };
    for (const Case& k : cases) {
        // The second column is there because one column gives no quad; corners 0 and 3, checked
        // below, both belong to the first.
        const auto cols = Columns({k.world, k.world + Vec3(0.1f, 0, 0)});
        std::vector<Vertex> q;
        PanoramaReformation::BuildColumnQuads(cols, ImageOf(1, 4, extent), q);
        ASSERT_EQ(q.size(), 4u);
        for (int corner : {0, 3}) {
            EXPECT_NEAR(q[size_t(corner)].tex.x, k.u, 1e-6);
            EXPECT_NEAR(q[size_t(corner)].tex.y, k.v, 1e-6);
        }
        EXPECT_EQ(q[0].tex2.x, q[0].tex.x) << "the copy travels with the vertex";
    }
}

TEST(PanoramaReformation, NarrowedHeightRangeSamplesItsOwnHeights)
{
    const auto cols = Columns({Vec3(-1, 0, 0), Vec3(1, 0, 0)});
    auto in = ImageOf(2, 4, Vec3(4, 4, 4));
    // With H = 4, the top lies at (0.75 - 0.5) * 4 = 1 and the bottom at -1.
    in.rangeTop = 0.75f;
    in.rangeBottom = 0.25f;
    std::vector<Vertex> q;
    PanoramaReformation::BuildColumnQuads(cols, in, q);
    ASSERT_EQ(q.size(), 4u);
    // The quad spans -H/4 .. H/4 and samples exactly those heights: undistorted.
    EXPECT_FLOAT_EQ(q[0].pos.z, 1);
    EXPECT_FLOAT_EQ(q[2].pos.z, -1);
    EXPECT_FLOAT_EQ(q[0].tex.z, 0.75f);
    EXPECT_FLOAT_EQ(q[2].tex.z, 0.25f);
    for (const Vertex& v : q)
        EXPECT_NEAR(v.tex.z, v.pos.z / 4 + 0.5f, 1e-6) << "w is the vertex height's fraction";
}

TEST(PanoramaReformation, TiltLeansTheLowerEndsOnly)
{
    const Vec3 extent(4, 4, 2);
    const auto cols = Columns({Vec3(0, 0, 0), Vec3(0.5f, 0, 0)});
    auto in = ImageOf(1, 2, extent);
    // sin 30 is 0.5, so the lower end moves 2 in y and its coordinate goes from 0.5 to 2 / 4 + 0.5
    // = 1.
    in.tiltDegrees = 30;
    std::vector<Vertex> q;
    PanoramaReformation::BuildColumnQuads(cols, in, q);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_NEAR(q[0].tex.y, 0.5f, 1e-6);
    // The lower end moves by 2 * depth * sin(tilt) in y.
    EXPECT_NEAR(q[3].tex.y, (2 * 2 * 0.5f) / 4 + 0.5f, 1e-5);
    EXPECT_NEAR(q[3].tex.x, q[0].tex.x, 1e-6);
}

TEST(PanoramaReformation, FewerThanTwoColumnsGiveNoQuads)
{
    // The vector starts with three vertices, so the check also shows that old contents are
    // cleared.
    std::vector<Vertex> q(3);
    PanoramaReformation::BuildColumnQuads(Columns({Vec3(0, 0, 0)}), ImageOf(1, 1, Vec3(1, 1, 1)), q);
    EXPECT_TRUE(q.empty());
}

TEST(PanoramaReformation, BandQuadsCarryTheFarSideInTheSecondCoordinate)
{
    const auto near = Columns({Vec3(-1, -0.5f, 0), Vec3(1, -0.5f, 0)});
    const auto far = Columns({Vec3(-1, 0.5f, 0), Vec3(1, 0.5f, 0)});
    std::vector<Vertex> q;
    // With extent.y = 2, near y = -0.5 gives 0.25 and far y = 0.5 gives 0.75.
    PanoramaReformation::BuildColumnQuads(near, ImageOf(2, 2, Vec3(4, 2, 2)), q, &far);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_NEAR(q[0].tex.y, 0.25f, 1e-6);
    EXPECT_NEAR(q[0].tex2.y, 0.75f, 1e-6);
    std::vector<CurveSample> mid;
    // Fraction 0.5 lies halfway between paired samples: y = -0.5 and 0.5 give 0.
    PanoramaReformation::LayerSamples(near, far, 0.5f, mid);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_FLOAT_EQ(mid[1].m_vWorld.y, 0.0f);
}
