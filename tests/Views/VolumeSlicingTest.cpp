/*
 * Checks how planes of constant depth cut the unit cube, from the lookup tables up to the recorded
 * draws. The geometry tests follow one chain: a matrix gives eight corner depths, the corners
 * below the plane's depth form a mask, the mask picks a row of edges, and the edges give the
 * polygon's points. The RecordedSlicing tests run the renderers on a recording device and compare
 * states, parameters and vertices in its records. They share one application object published
 * through SetApp, and effect parameters persist between draws, so call order matters there. The
 * last test needs no device and turns legend entries into volume values.
 */
#include <gtest/gtest.h>

#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

using namespace gfx;

namespace {

// The corner number packs the coordinates as bits: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
// (binary 101) is therefore (1, 0, 1). The corner depths and the case masks in these tests use the
// same numbering.
Vec3 cornerOf(int c)
{
    return Vec3(float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1));
}

// Counts the edges before the first negative entry, which ends a row. The n < 8 bound keeps the
// scan finite on a row without an end mark, and a row that starts with -1 gives 0.
int rowLength(const SliceCaseRow& row)
{
    int n = 0;
    while (n < 8 && row[size_t(n)] >= 0)
        ++n;
    return n;
}

// Two cut points lie on a common cube face when some coordinate is 0 or 1 in both.
bool onCommonFace(const Vec3& a, const Vec3& b)
{
    // Both points must sit on the same face, not just on some face each: (0, 0.5, 0) and (0, 1,
    // 0.5) share x = 0, while (0, 0.5, 0.5) and (1, 0.5, 0.5) share nothing because their x values
    // differ.
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
        for (float f : {0.0f, 1.0f})
            if (std::fabs(pa[i] - f) < 1e-5f && std::fabs(pb[i] - f) < 1e-5f)
                return true;
    return false;
}

// Gets the midpoint through SlicePlaneEdgePoint itself. Each array holds one coordinate of the
// eight corners, so along the edge's own axis the depth runs from 0 to 1 and the level 0.5 is met
// halfway.
Vec3 edgeMidpoint(int edge)
{
    const float depth[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    const float depthY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const float depthZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Indexed by the edge's axis. With another axis's array both ends of the edge would have the
    // same depth, and the 0.5 plane would not cross it.
    const float* byAxis[3] = {depth, depthY, depthZ};
    Vec3 p;
    SlicePlaneEdgePoint(&p, byAxis[SliceEdgeTable[edge].axis], 0.5f, edge);
    return p;
}

struct Polygon
{
    std::vector<SlicePolygonVertex> v;
};

// Collects the polygons in the order the sweep emits them, which is the order the tests index them
// by. The vertices are copied out of the callback's pointer, so the result does not depend on that
// storage afterwards.
std::vector<Polygon> sweep(const Matrix& m, float divisor, const Vec3& extent, bool flip)
{
    std::vector<Polygon> out;
    const int n = SweepSlicePolygons(m, divisor, extent, flip, [&](const SlicePolygonVertex* v, int k) {
        out.push_back({std::vector<SlicePolygonVertex>(v, v + k)});
    });
    // The sweep's return value must equal the number of callback calls, so each test that uses
    // this helper checks that as well.
    EXPECT_EQ(n, int(out.size()));
    return out;
}

// Depth matrix whose z column is (a, b, c, d): corner depth a x + b y + c z + d.
Matrix depthMatrix(float a, float b, float c, float d)
{
    // Vectors multiply from the left, so the third column alone decides the depth. The rest stays
    // identity, and x and y pass through unchanged.
    Matrix m = MatrixIdentity();
    m._13 = a;
    m._23 = b;
    m._33 = c;
    m._43 = d;
    return m;
}

} // namespace

// Pins the layout the other tests rely on: corners[0] is the end at 0 and corners[1] the end at 1
// along the axis, and fixed holds the two remaining coordinates in ascending axis order. For edge
// 5, along y from corner 4 to corner 6, fixed is x = 0 and then z = 1.
TEST(SliceEdgeTable, EdgesJoinTheirCornersAlongTheirAxis)
{
    for (int e = 0; e < 12; ++e) {
        const SliceEdge& edge = SliceEdgeTable[e];
        const Vec3 a = cornerOf(edge.corners[0]), b = cornerOf(edge.corners[1]);
        const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        EXPECT_EQ(pa[edge.axis], 0.f) << e;
        EXPECT_EQ(pb[edge.axis], 1.f) << e;
        // Counts the entries of fixed used so far. It advances only on the axes the edge does not
        // run along, so it ends at 2.
        int k = 0;
        for (int axis = 0; axis < 3; ++axis)
            if (axis != edge.axis) {
                EXPECT_EQ(pa[axis], edge.fixed[k]) << e;
                EXPECT_EQ(pb[axis], edge.fixed[k]) << e;
                ++k;
            }
    }
}

// Walks the 256 possible masks, where bit c says on which side of the plane corner c lies. An
// empty row means no plane makes that split. For the others, the row must name the cut edges in an
// order that goes round the polygon, since drawing them as a fan in another order would fold it
// over itself.
TEST(SliceCaseTable, RowsOfEveryPlaneSplitGoAroundTheCutPolygon)
{
    const auto& table = SliceCaseTable();
    std::map<int, int> byLength;
    for (int mask = 0; mask < 256; ++mask) {
        const SliceCaseRow& row = table[size_t(mask)];
        const int n = rowLength(row);
        if (n == 0)
            continue;
        ++byLength[n];
        ASSERT_LE(n, 6) << mask;
        EXPECT_EQ(row[size_t(n)], -1) << mask;
        // Exactly the edges whose corners lie on both sides, each once.
        int listed = 0, cut = 0;
        for (int i = 0; i < n; ++i)
            listed |= 1 << row[size_t(i)];
        // Derives the cut edges independently of the table: an edge is cut when its two corner
        // bits differ. Mask 1 has corner 0 alone on one side, so the three edges meeting there are
        // cut and the polygon is a triangle.
        for (int e = 0; e < 12; ++e) {
            const SliceEdge& edge = SliceEdgeTable[e];
            if (((mask >> edge.corners[0]) & 1) != ((mask >> edge.corners[1]) & 1))
                cut |= 1 << e;
        }
        EXPECT_EQ(listed, cut) << mask;
        // Around the polygon: neighbours (and last with first) share a face.
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(onCommonFace(edgeMidpoint(row[size_t(i)]), edgeMidpoint(row[size_t((i + 1) % n)])))
                << "mask " << mask << " edges " << row[size_t(i)] << "," << row[size_t((i + 1) % n)];
    }
    int rows = 0;
    for (const auto& kv : byLength)
        rows += kv.second;
    EXPECT_EQ(rows, 102);
    // The counts follow from the shapes. Triangles: 8 single corners and their complements, 16.
    // Quads: 6 faces plus 12 edges and their complements, 30. Pentagons: 24 corner triples within
    // a face and their complements, 48. Hexagons: 8 corners taken with their three neighbours,
    // whose complements are already in that set. Together 16 + 30 + 48 + 8 = 102.
    EXPECT_EQ(byLength, (std::map<int, int>{{3, 16}, {4, 30}, {5, 48}, {6, 8}}));

    // Splits no plane makes: nothing, everything, opposite corners, a face diagonal.
    for (int mask : {0, 255, 0x81, 0x09, 0x7E, 0x66})
        EXPECT_EQ(table[size_t(mask)][0], -1) << mask;
}

// Approaches the table from the other side: random planes must find a usable row. A split that a
// plane can make but whose row is empty would show up as a polygon of fewer than three points.
TEST(SliceCaseTable, EveryPlaneFindsItsRow)
{
    // The fixed seed repeats the same planes on each run, so a failing mask can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (int i = 0; i < 2000; ++i) {
        const Matrix m = depthMatrix(u(rng), u(rng), u(rng), u(rng));
        float depth[8];
        SliceCornerDepths(m, depth);
        const float d = 3 * u(rng);
        int mask = 0;
        for (int c = 0; c < 8; ++c)
            mask |= depth[c] < d ? 1 << c : 0;
        // All corners lie on one side, so the plane misses the cube and there is no polygon to
        // check. This happens because d is drawn from -3 to 3 whatever depths the matrix gives.
        if (mask == 0 || mask == 255)
            continue;
        SlicePolygonVertex poly[kMaxSlicePolygonVertices];
        const int k = BuildSlicePolygon(depth, d, Vec3(1, 1, 1), false, poly);
        ASSERT_GE(k, 3) << mask;
        for (int j = 0; j < k; ++j) {
            const Vec3& q = poly[j].tex;
            // Puts the texture coordinates back into the depth formula, so each vertex must lie on
            // the plane it was cut by. The tolerance covers the float rounding of the
            // interpolation.
            EXPECT_NEAR(q.x * m._13 + q.y * m._23 + q.z * m._33 + m._43, d, 1e-4f);
            EXPECT_TRUE(onCommonFace(q, poly[(j + 1) % k].tex)) << mask;
        }
    }
}

TEST(SlicePlaneEdgePoint, PointOnTheEdgeAndOriginForUnknownEdges)
{
    const float depth[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    Vec3 p;
    // Edge 5 runs along y at x 0, z 1 from corner 4 (depth 4) to corner 6 (depth 6).
    EXPECT_EQ(SlicePlaneEdgePoint(&p, depth, 4.5f, 5), &p);
    // The fraction along the edge is (4.5 - 4) / (6 - 4) = 0.25, which becomes y while x and z
    // keep the edge's fixed values.
    EXPECT_EQ(p, Vec3(0, 0.25f, 1));
    SlicePlaneEdgePoint(&p, depth, 2.0f, 10); // corners 1 and 5
    // Corner 1 has depth 1 and corner 5 depth 5, so level 2 lies (2 - 1) / (5 - 1) = 0.25 of the
    // way along z.
    EXPECT_EQ(p, Vec3(1, 0, 0.25f));
    for (int edge : {-1, 12, 99}) {
        // The 9s show that the call overwrites the output for an unknown edge instead of leaving
        // it as it was.
        p = Vec3(9, 9, 9);
        SlicePlaneEdgePoint(&p, depth, 1.0f, edge);
        EXPECT_EQ(p, Vec3(0, 0, 0));
    }
}

TEST(SweepSlicePolygons, ViewAlongTheSlicesCutsFacesBackToFront)
{
    const Vec3 extent(10, 8, 6);
    const auto polys = sweep(depthMatrix(0, 0, 1, 0), 4, extent, false);
    ASSERT_EQ(polys.size(), 4u);
    // Depth equals texture z here, so four planes over the range 0 to 1 lie at z = 1, 0.75, 0.5
    // and 0.25. Positions are centred and scaled by the extent: (0.75 - 0.5) * 6 = 1.5. The near
    // face at z = 0 gets no plane of its own.
    const float z[4] = {3.0f, 1.5f, 0.0f, -1.5f};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(polys[i].v.size(), 4u);
        // The extremes prove that each polygon spans the full 10 by 8 face. The checks on single
        // vertices would also pass for a smaller rectangle.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const SlicePolygonVertex& v : polys[i].v) {
            EXPECT_FLOAT_EQ(v.position.z, z[i]);
            EXPECT_FLOAT_EQ(v.tex.z, 1.0f - 0.25f * float(i));
            EXPECT_EQ(v.normal, v.tex);
            EXPECT_FLOAT_EQ(v.position.x, (v.tex.x - 0.5f) * 10);
            EXPECT_FLOAT_EQ(v.position.y, (v.tex.y - 0.5f) * 8);
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        EXPECT_EQ(minX, -5.f);
        EXPECT_EQ(maxX, 5.f);
        EXPECT_EQ(minY, -4.f);
        EXPECT_EQ(maxY, 4.f);
    }
    // Looking the other way (depth -z) starts at the z = 0 face.
    const auto back = sweep(depthMatrix(0, 0, -1, 0), 2, extent, false);
    ASSERT_EQ(back.size(), 2u);
    // Depths now run from -1 to 0, so the sweep starts at z = 0, which is position -3. The second
    // plane is at depth -0.5, thus z = 0.5 and position 0.
    EXPECT_FLOAT_EQ(back[0].v[0].position.z, -3.0f);
    EXPECT_FLOAT_EQ(back[1].v[0].position.z, 0.0f);
}

TEST(SweepSlicePolygons, ObliqueViewGivesTrianglesAndHexagons)
{
    // Depth x + y + z over the cube: 0 at corner 0, 3 at corner 7.
    const auto polys = sweep(depthMatrix(1, 1, 1, 0), 2, Vec3(2, 2, 2), false);
    // The range of 3 split by 2 gives a step of 1.5, so the planes are at depths 3 and 1.5.
    ASSERT_EQ(polys.size(), 2u);
    // The first plane passes through the farthest corner: a zero-area triangle there.
    ASSERT_EQ(polys[0].v.size(), 3u);
    for (const SlicePolygonVertex& v : polys[0].v) {
        EXPECT_EQ(v.tex, Vec3(1, 1, 1));
        EXPECT_EQ(v.position, Vec3(1, 1, 1));
    }
    // Through the centre: the regular hexagon, centred on the origin.
    ASSERT_EQ(polys[1].v.size(), 6u);
    Vec3 centre;
    for (size_t i = 0; i < 6; ++i) {
        const SlicePolygonVertex& v = polys[1].v[i];
        EXPECT_NEAR(v.tex.x + v.tex.y + v.tex.z, 1.5f, 1e-6f);
        centre += v.position / 6.0f;
        const Vec3 next = polys[1].v[(i + 1) % 6].position;
        // The hexagon joins midpoints of neighbouring cube edges, sqrt(0.5) apart in the unit
        // cube. The extent of 2 doubles that length.
        EXPECT_NEAR(Vec3Length(next - v.position), std::sqrt(0.5f) * 2, 1e-5f);
    }
    EXPECT_NEAR(Vec3Length(centre), 0.f, 1e-6f);

    // Depth x + z: every plane cuts a rectangle (the first one degenerate, the far edge).
    const auto tilted = sweep(depthMatrix(1, 0, 1, 0), 4, Vec3(1, 1, 1), false);
    // Depths run from 0 to 2 in steps of 0.5, giving planes at 2, 1.5, 1 and 0.5. The first
    // collapses onto the edge x = z = 1 but still carries four vertices.
    ASSERT_EQ(tilted.size(), 4u);
    for (const Polygon& p : tilted)
        EXPECT_EQ(p.v.size(), 4u);
}

TEST(SweepSlicePolygons, FlipSamplesTheTextureUpsideDown)
{
    const auto polys = sweep(depthMatrix(0, 0, 1, 0), 2, Vec3(4, 4, 4), true);
    ASSERT_FALSE(polys.empty());
    for (const SlicePolygonVertex& v : polys[0].v) {
        // Recovers the unflipped coordinate from the position by undoing the centring and the
        // extent of 4. Flipping must change the texture lookup and leave the geometry where it is.
        const float geometryY = v.position.y / 4 + 0.5f;
        EXPECT_FLOAT_EQ(v.tex.y, 1.0f - geometryY);
        EXPECT_EQ(v.normal, v.tex);
    }
}

TEST(SweepSlicePolygons, PlaneCountsAndDegenerateSweeps)
{
    const Vec3 extent(1, 1, 1);
    // The corner depths run from 4.3 to 5.5. Steps such as 1.2 / 7 have no exact float value, so
    // their running sum may leave room for one more plane at the near corner; hence n or n + 1 is
    // accepted below.
    const Matrix m = depthMatrix(0.3f, -0.7f, 0.2f, 5.0f);
    for (int n : {1, 3, 7, 100, 400}) {
        const size_t count = sweep(m, float(n), extent, false).size();
        EXPECT_TRUE(count == size_t(n) || count == size_t(n) + 1) << n << " gave " << count;
    }
    // No depth range: nothing drawn.
    EXPECT_TRUE(sweep(depthMatrix(0, 0, 0, 2), 10, extent, false).empty());
    // Divisor 0: only the plane through the farthest corner.
    EXPECT_EQ(sweep(m, 0, extent, false).size(), 1u);
    // A negative divisor would never end: nothing.
    EXPECT_TRUE(sweep(m, -4, extent, false).empty());
}

// --- the renderers on the recording device ---

namespace {

// Looks in the source tree when SOLVANE_SOURCE_DIR is set and not empty, otherwise in the bin
// folder beside the one the test program runs from.
QString effectFile(const char* name)
{
    const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
    const QString dir = root.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                       : QString::fromLocal8Bit(root) + "/resources/effects";
    return Effect::effectPath(name, dir);
}

// Gives each test a fresh application with a recording device, both effects, textures and fixed
// settings. The numbers in SetUp are the source of the expected values below: extent 10, 8, 6,
// range -3660 to 14000, cut 500 to 10000, voxels -1000 to 3000.
class RecordedSlicing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Publishes the fixture's application before anything else. RenderVolumeSlicesAdj, for
        // one, receives no effect as an argument and still has to find one.
        SetApp(&app);
        app.m_pDevice = std::make_unique<Device>(Device::Mode::Recording);
        Device& dev = *app.m_pDevice;
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the device, effects and swap chain without checking them again.
        ASSERT_TRUE(dev.isValid());
        QString err;
        auto general = Effect::createFromFile(&dev, effectFile("solvaneViewer.asm"), &err);
        ASSERT_TRUE(general) << err.toStdString();
        auto volume = Effect::createFromFile(&dev, effectFile("VolumeShader.asm"), &err);
        ASSERT_TRUE(volume) << err.toStdString();
        app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(general));
        app.m_pResources.setEffect(ResourceTable::VolumeEffect, std::move(volume));
        for (int i = 0; i < 20; ++i)
            app.m_pResources.setTexture(i, dev.createTexture(4, 1, FMT_A8R8G8B8));
        app.m_pVolumeTexture = dev.createVolumeTexture(4, 4, 4, FMT_R32F);
        app.m_pSculptTexture = dev.createVolumeTexture(4, 4, 4, FMT_R32F);
        chain = dev.createAdditionalSwapChain(nullptr, 64, 64);
        ASSERT_TRUE(chain);
        dev.setRenderTarget(0, chain->getBackBuffer(0));
        app.m_volumeInfo.extent[0] = 10;
        app.m_volumeInfo.extent[1] = 8;
        app.m_volumeInfo.extent[2] = 6;
        app.m_volumeInfo.m_nMinVoxel = -1000;
        app.m_volumeInfo.m_nMaxVoxel = 3000;
        app.m_fRange[0] = -3660;
        app.m_fRange[1] = 14000;
        app.m_fCutRange[0] = 500;
        app.m_fCutRange[1] = 10000;
        app.m_nTFPreset = 5;
        app.m_nTF2DPreset = 8;
        app.m_fBrightness = 0.1f;
        app.m_fContrast = 1.5f;
    }
    void TearDown() override
    {
        // Releases the swap chain while the device that made it still exists, then clears the
        // global pointer so it does not outlive the application object.
        chain.reset();
        SetApp(nullptr);
    }
    Effect* general() { return app.m_pResources.effect(ResourceTable::GeneralEffect); }
    Effect* volume() { return app.m_pResources.effect(ResourceTable::VolumeEffect); }
    // Returns copies of the draw records in recording order, so a caller can keep them past the
    // next clearRecords.
    std::vector<Record> draws() const
    {
        std::vector<Record> out;
        for (const Record& r : app.m_pDevice->records())
            if (r.kind == Record::Kind::Draw)
                out.push_back(r);
        return out;
    }
    // Tells whether the state was set to the value at some point since the last clearRecords. It
    // says nothing about which draw that setting applied to.
    bool stateRecorded(int state, quint32 value) const
    {
        for (const Record& r : app.m_pDevice->records())
            if (r.kind == Record::Kind::RenderState && r.state == state && r.value == value)
                return true;
        return false;
    }
    // Every draw is one fan of 3 to 6 slicing vertices; flip tells how y is sampled.
    void expectFans(const std::vector<Record>& d, bool flip) const
    {
        for (const Record& r : d) {
            EXPECT_EQ(r.primitive, PT_TRIANGLEFAN);
            EXPECT_EQ(r.fvf, 0x10112u);
            EXPECT_EQ(r.stride, 36);
            // A fan of k vertices has k - 2 triangles: a hexagon fills 6 * 36 = 216 bytes and
            // draws 4 primitives.
            const int k = r.vertices.size() / 36;
            EXPECT_EQ(r.primitiveCount, k - 2);
            EXPECT_GE(k, 3);
            EXPECT_LE(k, 6);
            const auto* v = reinterpret_cast<const SlicePolygonVertex*>(r.vertices.constData());
            for (int i = 0; i < k; ++i) {
                // The 8 is extent[1] from SetUp. A test that changes that extent cannot use this
                // check as it stands.
                const float geometryY = v[i].position.y / 8 + 0.5f;
                EXPECT_NEAR(v[i].tex.y, flip ? 1 - geometryY : geometryY, 1e-6f);
                EXPECT_EQ(v[i].normal, v[i].tex);
            }
        }
    }
    static std::vector<float> vec(float a, float b, float c, float d) { return {a, b, c, d}; }

    // Declared before the swap chain, so it is destroyed after it.
    solvaneApp app;
    std::unique_ptr<SwapChain> chain;
    // Depths 0 and 1 over the unit cube: n planes exactly for a power-of-two n.
    const Matrix along = MatrixIdentity();
};

} // namespace

TEST_F(RecordedSlicing, MembersDrawTheirPassesWithTheirInputs)
{
    // One renderer call and what its first draw must carry. The plane count is the slice count
    // times the factor passed with it, as in 4 * 2 = 8 for Clipped and 8 * 0.5 = 4 for Windowed.
    // The third number of range is the reciprocal of its width, as in 1 / (1200 - 200) for
    // Density.
    struct Case
    {
        const char* name;
        std::function<void()> render;
        int pass;
        int planes;
        bool flip;
        gfx::BaseTexture* volume;
        int legend;
        float alpha;
        std::vector<float> range;
    };
    const float density[2] = {200, 1200};
    const float cut[2] = {1500, 2500};
    const float appRange = 1.0f / (14000.0f + 3660.0f);
    const std::vector<Case> cases = {
        {"Clipped", [&] { RenderVolumeSlicesClipped(general(), &along, 4, 11, 0.6f, 2); }, 6, 8, false,
         app.m_pSculptTexture.get(), 11, 0.6f, vec(-3660, 14000, appRange, 0)},
        {"Windowed", [&] { RenderVolumeSlicesWindowed(general(), &along, 8, 0.5f, 1, 50); }, 6, 4, false,
         app.m_pVolumeTexture.get(), 8, 0.75f, vec(-1000, 3000, 1.0f / 4000, 0)},
        {"Adj", [&] { RenderVolumeSlicesAdj(&along, 4, 1, 0.5f); }, 6, 4, false, app.m_pVolumeTexture.get(), 5,
         0.5f, vec(-3660, 14000, appRange, 0)},
        {"Density", [&] { RenderVolumeSlicesDensity(general(), &along, 2, 0.3f, density, 1); }, 1, 2, true,
         app.m_pVolumeTexture.get(), 5, 0.3f, vec(200, 1200, 1.0f / 1000, 0)},
        {"Measure", [&] { RenderVolumeSlicesMeasure(general(), &along, 16, cut, 1); }, 2, 16, false,
         app.m_pVolumeTexture.get(), 2, 0.5f, vec(-3660, 14000, appRange, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects a different technique first, so finding "Volume" in the record proves that the
        // renderer chose it itself.
        general()->setTechnique("Mesh");
        app.m_pDevice->clearRecords();
        c.render();
        EXPECT_TRUE(stateRecorded(RS_CULLMODE, CULL_NONE));
        const auto d = draws();
        ASSERT_EQ(int(d.size()), c.planes);
        expectFans(d, c.flip);
        const Record& r = d.front();
        EXPECT_EQ(r.technique, QString("Volume"));
        EXPECT_EQ(r.pass, c.pass);
        EXPECT_EQ(r.paramTextures.at("TexVolume"), c.volume);
        EXPECT_EQ(r.paramTextures.at("TexLegend"), app.GetTFTexture(c.legend));
        EXPECT_FLOAT_EQ(r.params.at("fVolumeAlpha")[0], c.alpha);
        EXPECT_EQ(r.params.at("Range"), c.range);
        // Compares the 16 matrix entries as one run of floats starting at _11, so the parameter
        // must hold them in memory order and not transposed.
        EXPECT_EQ(r.params.at("TexTransform"), std::vector<float>(&along._11, &along._11 + 16));
        EXPECT_EQ(r.params.at("fWidth")[0], 10.f);
        EXPECT_EQ(r.params.at("fHeight")[0], 8.f);
        EXPECT_EQ(r.params.at("fDepth")[0], 6.f);
        // The first plane passes through the far face z = 1 of the box.
        const auto* v = reinterpret_cast<const SlicePolygonVertex*>(r.vertices.constData());
        EXPECT_FLOAT_EQ(v[0].position.z, 3.0f);
    }
    // Clipped and Adj carry the application's cut range, Measure its own
    // thresholds; Windowed and Density, drawn after either, cut nothing.
    const float big = std::numeric_limits<float>::max();
    app.m_pDevice->clearRecords();
    RenderVolumeSlicesMeasure(general(), &along, 1, cut, 1);
    // The cut parameter has the same form as the range, low, high and reciprocal width: 2500 -
    // 1500 = 1000.
    EXPECT_EQ(draws().back().params.at("CutRange"), vec(1500, 2500, 1.0f / 1000, 0));
    RenderVolumeSlicesWindowed(general(), &along, 1, 1, 0, 50);
    // Measure's thresholds are still in the effect when this draw starts, so the unlimited cut
    // must have been written by Windowed. Reordering these calls would lose that proof.
    EXPECT_EQ(draws().back().params.at("CutRange"), vec(-big, big, 0, 0));
    RenderVolumeSlicesClipped(general(), &along, 1, 0, 1, 1);
    // The application's cut is 10000 - 500 = 9500 wide.
    EXPECT_EQ(draws().back().params.at("CutRange"), vec(500, 10000, 1.0f / 9500, 0));
    RenderVolumeSlicesDensity(general(), &along, 1, 0.3f, density, 1);
    EXPECT_EQ(draws().back().params.at("CutRange"), vec(-big, big, 0, 0));
    RenderVolumeSlicesAdj(&along, 1, 1, 0.5f);
    EXPECT_EQ(draws().back().params.at("CutRange"), vec(500, 10000, 1.0f / 9500, 0));
}

TEST_F(RecordedSlicing, WindowedFollowsAlphaLevelAndWindowing)
{
    // A recognisable leftover cut. If the first draw did not write CutRange, these four numbers
    // would appear in its record.
    const float sentinel[4] = {1, 2, 3, 4};
    general()->setFloatArray("CutRange", sentinel, 4);
    struct Case { int level; int windowing; float alpha; float k; };
    // Levels 0 to 3 map to opacities 1, 0.75, 0.5 and 0.25. The last two rows expect 0.25 because
    // level 3 was drawn just before them, so the order of the rows matters. The last column is
    // windowing / 50: 100 gives 2 and doubles the range's scale from 1/4000 to 2/4000.
    const Case cases[] = {
        {0, 50, 1.0f, 1.0f}, {1, 50, 0.75f, 1.0f}, {2, 100, 0.5f, 2.0f}, {3, 25, 0.25f, 0.5f},
        {7, 50, 0.25f, 1.0f}, {-1, 50, 0.25f, 1.0f}, // outside 0..3: the previous opacity stays
    };
    for (const Case& c : cases) {
        app.m_pDevice->clearRecords();
        RenderVolumeSlicesWindowed(general(), &along, 1, 1, c.level, c.windowing);
        const auto d = draws();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_FLOAT_EQ(d[0].params.at("fVolumeAlpha")[0], c.alpha) << c.level;
        EXPECT_FLOAT_EQ(d[0].params.at("Range")[2], c.k / 4000.0f) << c.windowing;
        EXPECT_FLOAT_EQ(d[0].params.at("brightness")[0], 0.1f);
        EXPECT_FLOAT_EQ(d[0].params.at("contrast")[0], 1.5f);
        // The cut another view left is replaced by one that cuts nothing.
        const float big = std::numeric_limits<float>::max();
        EXPECT_EQ(d[0].params.at("CutRange"), vec(-big, big, 0, 0));
    }
}

TEST_F(RecordedSlicing, LitSetsMatricesEyeAndLight)
{
    const Matrix world = MatrixTranslation(1, 2, 3);
    const Matrix view = MatrixIdentity();
    const Matrix proj = MatrixOrthoLH(20, 20, 0.1f, 100);
    volume()->setTechnique("VolumeRender");
    RenderVolumeSlicesLitSliced(volume(), &world, &view, &proj, 4, 0.3f);
    const auto d = draws();
    ASSERT_EQ(d.size(), 4u);
    expectFans(d, false);
    const Record& r = d.front();
    EXPECT_EQ(r.technique, QString("VolumeRender"));
    EXPECT_EQ(r.pass, 0);
    EXPECT_EQ(r.paramTextures.at("TexVolume"), app.m_pVolumeTexture.get());
    EXPECT_EQ(r.paramTextures.at("TexLegend"), app.GetTFTexture(5));
    EXPECT_FLOAT_EQ(r.params.at("fVolumeAlpha")[0], 0.3f);
    EXPECT_EQ(r.params.at("Range"), vec(-3660, 14000, 1.0f / 17660, 0));
    EXPECT_EQ(r.params.at("CutRange"), vec(500, 10000, 1.0f / 9500, 0));
    EXPECT_EQ(r.params.at("matProj"), std::vector<float>(&proj._11, &proj._11 + 16));
    const std::vector<float> inv = r.params.at("matInvWVP");
    // Entries 12 to 14 are the translation row, here the inverse of the world move. The projection
    // is not part of it: with this one included, entry 14 would be -3 + 0.1 = -2.9.
    EXPECT_FLOAT_EQ(inv[12], -1);
    EXPECT_FLOAT_EQ(inv[13], -2);
    EXPECT_FLOAT_EQ(inv[14], -3);
    // The origin taken back through the inverse matrix, which is the eye in the volume's own
    // space.
    EXPECT_EQ(r.params.at("vecEye"), vec(-1, -2, -3, 1));
    // The expected light is (0, -1, -2, 1) divided by its length over four components, sqrt(0 + 1
    // + 4 + 1) = sqrt(6). The first three are the point (1, 1, 1) moved by the inverse
    // translation, and w is scaled along with them.
    const float s = 1.0f / std::sqrt(6.0f);
    const std::vector<float> light = r.params.at("vecLight");
    EXPECT_NEAR(light[0], 0, 1e-6f);
    EXPECT_NEAR(light[1], -s, 1e-6f);
    EXPECT_NEAR(light[2], -2 * s, 1e-6f);
    EXPECT_NEAR(light[3], s, 1e-6f);
    EXPECT_EQ(r.params.at("bBonePreset")[0], 0.f);
    EXPECT_FALSE(stateRecorded(RS_LIGHTING, 1));
    // With a preset other than 3, lighting stays off and the seven light values are zero. The Bone
    // test below expects them filled.
    EXPECT_EQ(r.params.at("light"), std::vector<float>(7, 0.f));
    // The translation moves the box to depths 3..4 and the first plane to its far face.
    const auto* v = reinterpret_cast<const SlicePolygonVertex*>(r.vertices.constData());
    EXPECT_FLOAT_EQ(v[0].position.z, 3.0f);
}

TEST_F(RecordedSlicing, LitBonePresetDoublesThePlanesAndLights)
{
    app.m_nTFPreset = 3;
    const Matrix m = MatrixIdentity();
    volume()->setTechnique("VolumeRender");
    RenderVolumeSlicesLitSliced(volume(), &m, &m, &m, 4, 1);
    const auto d = draws();
    // Four planes were asked for and preset 3 doubles them.
    ASSERT_EQ(d.size(), 8u);
    EXPECT_TRUE(stateRecorded(RS_LIGHTING, 1));
    const Record& r = d.front();
    EXPECT_EQ(r.params.at("bBonePreset")[0], 1.f);
    EXPECT_EQ(r.paramTextures.at("TexLegend"), app.GetTFTexture(3));
    // Length of the direction (-10, -1, 0): sqrt(100 + 1). The last three light values are that
    // direction at unit length, the first four are all 1.
    const float n = std::sqrt(101.0f);
    const std::vector<float> light = r.params.at("light");
    ASSERT_EQ(light.size(), 7u);
    const float expected[7] = {1, 1, 1, 1, -10 / n, -1 / n, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(light[size_t(i)], expected[i], 1e-6f) << i;
    EXPECT_EQ(r.params.at("material"), vec(0.6f, 0.7f, 0.7f, 0.0f));
    EXPECT_EQ(r.params.at("ambientLight"), vec(0.6f, 0.7f, 0.7f, 0.0f));
}

// The lit renderer casts rays through the slicing's planes: one quad, and
// the plane count and opacity exponent the rays use.
TEST_F(RecordedSlicing, LitCastsRaysThroughTheSweepsPlanes)
{
    const Matrix world = MatrixTranslation(1, 2, 3);
    const Matrix view = MatrixIdentity();
    const Matrix proj = MatrixOrthoLH(20, 20, 0.1f, 100);
    struct Case { int preset; int studySlices; float asked; float count; float exponent; };
    // The exponent is the full frame's plane count over the count drawn: 12 / 4 = 3 for the drag
    // frame. Under preset 3 both double, 24 / 8, so it remains 3 while the count becomes 8.
    // Without a study count it is 1.
    const Case cases[] = {
        {5, 0, 4, 4, 1},    // no study count: as asked
        {5, 12, 12, 12, 1}, // the full frame
        {5, 12, 4, 4, 3},   // the drag frame keeps the full frame's opacity
        {3, 12, 4, 8, 3},   // the Bone preset doubles both
    };
    for (const Case& c : cases) {
        app.m_nTFPreset = c.preset;
        app.m_nSliceCount = c.studySlices;
        app.m_pDevice->clearRecords();
        volume()->setTechnique("VolumeRender");
        RenderVolumeSlicesLit(volume(), &world, &view, &proj, c.asked, 0.3f);
        const auto d = draws();
        ASSERT_EQ(d.size(), 1u);
        // Pass 1 casts the rays, whereas the sliced variant tested above draws with pass 0.
        EXPECT_EQ(d[0].pass, 1);
        // As the sweep: its running sum may leave room for one sliver plane at the near corner.
        EXPECT_GE(d[0].params.at("vecSliceSteps")[2], c.count) << c.asked;
        EXPECT_LE(d[0].params.at("vecSliceSteps")[2], c.count + 1) << c.asked;
        EXPECT_FLOAT_EQ(d[0].params.at("vecSliceSteps")[3], c.exponent) << c.asked;
        // The box lies at depths 3..4 of the unit cube's sweep.
        EXPECT_FLOAT_EQ(d[0].params.at("vecSliceSteps")[0], 4.0f);
        // The step is the depth range, 4 - 3 = 1, divided by the plane count after any doubling.
        EXPECT_FLOAT_EQ(d[0].params.at("vecSliceSteps")[1], 1.0f / c.count);
        EXPECT_EQ(d[0].paramTextures.at("TexLegend"), app.GetTFTexture(c.preset));
        EXPECT_FLOAT_EQ(d[0].params.at("fVolumeAlpha")[0], 0.3f);
    }
    // Nothing to cast when no plane can be placed.
    app.m_pDevice->clearRecords();
    RenderVolumeSlicesLit(volume(), &world, &view, &proj, 0, 0.3f);
    EXPECT_TRUE(draws().empty());
}

// The surface a 3D pick stops at is the one the legend draws: values the
// legend leaves transparent (soft tissue under a bone legend) are passed.
TEST(VolumeSlicing, LowestVisibleValueIsWhereTheLegendFirstShowsInsideTheCut)
{
    // 4000 values over 256 entries: 15.625 per entry; entry i covers values
    // from -1000 + (i - 0.5) * 15.625 on (lookups blend neighbouring entries).
    const gfx::Vec4 range(-1000.0f, 3000.0f, 1.0f / 4000.0f, 0.0f);
    // Four zeros mean that there is no cut, not a cut from 0 to 0. The first case depends on this:
    // it expects -1000 + 127.5 * 15.625 = 992.1875 and not 0.
    const gfx::Vec4 noCut(0.0f, 0.0f, 0.0f, 0.0f);
    const struct
    {
        int firstOpaque; // -1: the legend shows nothing
        gfx::Vec4 cut;
        float want;
        const char* what;
    } cases[] = {
        {128, noCut, -1000.0f + 127.5f * 15.625f, "the legend's first opaque entry"},
        {128, gfx::Vec4(500.0f, 10000.0f, 1.0f / 9500.0f, 0.0f), -1000.0f + 127.5f * 15.625f,
         "a cut below the legend changes nothing"},
        {10, gfx::Vec4(500.0f, 10000.0f, 1.0f / 9500.0f, 0.0f), 500.0f, "a cut above it is where drawing starts"},
        {-1, gfx::Vec4(500.0f, 10000.0f, 1.0f / 9500.0f, 0.0f), 500.0f, "nothing shown: the cut's low end"},
        {250, gfx::Vec4(500.0f, 2000.0f, 1.0f / 1500.0f, 0.0f), 500.0f, "opaque only above the cut: the cut's low end"},
    };
    // Entries below the first opaque one carry a faint tint (alpha 1), as
    // the presets' do: they show nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        quint32 legend[256];
        for (int i = 0; i < 256; ++i)
            legend[i] = c.firstOpaque >= 0 && i >= c.firstOpaque ? 0xFFE0D0C0u : 0x01E0D0C0u;
        // Traced for the other cases: entry 10 starts at -1000 + 9.5 * 15.625 = -851.5625, below
        // the cut, so 500 wins. Entry 250 starts at 2898.4375, above the cut's top of 2000, so
        // nothing shows inside and the low end 500 is returned.
        EXPECT_NEAR(LowestVisibleValue(legend, 256, range, c.cut), c.want, 1e-2f);
    }
    // A transparent entry between opaque ones does not move the start.
    quint32 legend[256];
    for (int i = 0; i < 256; ++i)
        legend[i] = i >= 100 && i != 101 ? 0x80FFFFFFu : 0x00FFFFFFu;
    // Entry 100 starts to blend in at 99.5 * 15.625 above -1000, which is 554.6875. The alpha of
    // 0x80 already counts as visible, so full opacity is not needed.
    EXPECT_NEAR(LowestVisibleValue(legend, 256, range, noCut), -1000.0f + 99.5f * 15.625f, 1e-2f);
    // A wider legend spreads the same range over more entries: 651 here.
    quint32 wide[651];
    for (int i = 0; i < 651; ++i)
        wide[i] = i >= 200 ? 0x40FFFFFFu : 0x01FFFFFFu;
    // Each entry now covers 4000 / 651, about 6.14 values, so entry 200 starts near 225.8. The
    // result has to follow the size passed in; the width of 256 entries would put it near 2117.
    EXPECT_NEAR(LowestVisibleValue(wide, 651, range, noCut), -1000.0f + 199.5f * 4000.0f / 651.0f, 1e-2f);
}
