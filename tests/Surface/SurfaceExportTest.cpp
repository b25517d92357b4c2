/*
 * Tests the way from voxels to a binary STL file and to the vertices used for drawing. A Phantom
 * supplies voxels through its SurfaceSource, MarchingCubeGrid reads them as texture values,
 * ExtractSurface builds a mesh at an iso value, CleanSurface and SmoothSurface rework it, and
 * WriteSurfaceStl stores it. ExportSurfaceStl covers the way from source to file in one call. Some
 * tests take a single stage with values worked out by hand, others check finished files, refusals
 * and progress. The reader and the exporter obtained through GetInstance are shared, so a test
 * must not leave a study behind.
 */
#include "Utils/DcmtkVolumeReader.h"
#include "fixtures/CommaLocale.h"
#include "fixtures/DicomPhantom.h"
#include "Utils/VolumeData.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Render/MarchingCubeTables.h"
#include "platform/gfx/Math.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sys/resource.h>

using namespace solvane;

namespace {

// A study held in memory: stored values from a function of the voxel index,
// element type and signedness as a reader would give them.
struct Phantom
{
    // Owns the voxels that source refers to.
    std::unique_ptr<VData> volume;
    // Holds a bare pointer to what volume owns. Moving a Phantom moves the ownership but not the
    // VData object, so the pointer stays good after Make returns. It must not be used once the
    // Phantom is gone or its volume has been given away and freed.
    SurfaceSource source;

    // T sets only the width of a stored element, while isSigned says how its bits are to be read.
    // With T as unsigned short, a stored -1024 becomes 64512 in the buffer and counts as -1024
    // again when isSigned is true.
    template <typename T>
    static Phantom Make(int nx, int ny, int nz, float spacing, bool isSigned, double slope, double intercept,
                        const std::function<int(int, int, int)>& stored)
    {
        Phantom p;
        const std::size_t n = std::size_t(nx) * std::size_t(ny) * std::size_t(nz);
        std::unique_ptr<T[]> buf(new T[n]);
        // x runs fastest, then y, then z. In a study 24 voxels wide and high, voxel (1, 2, 0) lies
        // at 1 + 24 * 2 = 49.
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    buf[std::size_t(x) + std::size_t(nx) * (std::size_t(y) + std::size_t(ny) * std::size_t(z))] =
                        static_cast<T>(stored(x, y, z));
        p.volume = std::make_unique<VolumeData<T>>(std::move(buf), n, isSigned);
        p.source.volume = p.volume.get();
        p.source.dims[0] = nx;
        p.source.dims[1] = ny;
        p.source.dims[2] = nz;
        p.source.spacing[0] = p.source.spacing[1] = p.source.spacing[2] = spacing;
        p.source.slope = slope;
        p.source.intercept = intercept;
        return p;
    }
};

// Texture-scale ball: tex inside radius r (voxel units) around the centre.
std::function<int(int, int, int)> Ball(int n, double r, int inside, int outside)
{
    // Captures by value because the returned function outlives this call. The centre of 24 voxels
    // is 11.5, between two voxels, so the ball is symmetric, and the value jumps from inside to
    // outside without a ramp.
    return [=](int x, int y, int z) {
        const double c = (n - 1) / 2.0;
        const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        return d <= r ? inside : outside;
    };
}

// Keeps the count claimed by the header apart from the records found in the file, so that a test
// can hold one against the other.
struct StlFile
{
    quint32 count = 0;
    qint64 size = 0;
    std::vector<std::array<float, 12>> facets;
};

// A binary STL has 80 header bytes, a 4-byte triangle count and 50 bytes for each facet. A file
// that cannot be opened, or is shorter than 84 bytes, comes back with count 0 and no facets; size
// then tells a short file from an unopened one unless it is empty.
StlFile ReadStl(const QString& path)
{
    StlFile f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    const QByteArray all = file.readAll();
    f.size = all.size();
    if (all.size() < 84)
        return f;
    std::memcpy(&f.count, all.constData() + 80, 4);
    // Bounded by the file's length and not by the header's count, so a count that is too large
    // cannot lead to a read past the end.
    for (qint64 k = 0; 84 + 50 * (k + 1) <= all.size(); ++k) {
        std::array<float, 12> rec;
        // Copies twelve floats, the normal and then three corners, and leaves out the two
        // attribute bytes that end the record. memcpy is needed because records are not aligned
        // for floats: the second one starts at byte 134.
        std::memcpy(rec.data(), all.constData() + 84 + 50 * k, 48);
        f.facets.push_back(rec);
    }
    return f;
}

// Every undirected edge of the mesh with the number of faces using it.
std::map<std::pair<std::uint32_t, std::uint32_t>, int> EdgeUse(const SurfaceMesh& m)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> use;
    for (std::size_t f = 0; f < m.indices.size(); f += 3)
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = m.indices[f + std::size_t(k)], b = m.indices[f + std::size_t((k + 1) % 3)];
            // Two neighbouring faces run along their common edge in opposite directions. Sorting
            // the ends makes 3-7 and 7-3 the same key.
            if (a > b)
                std::swap(a, b);
            ++use[{a, b}];
        }
    return use;
}

} // namespace

TEST(MarchingCubeTable, HoldsTheStandardCases)
{
    int total = 0;
    // A row lists edge numbers in threes and ends at the first negative entry, so each step of k
    // that finds a valid edge is one triangle.
    for (int c = 0; c < 256; ++c)
        for (int k = 0; k < 16 && kMarchingCubeTriangles[c][k] >= 0; k += 3)
            ++total;
    EXPECT_EQ(total, 820);
    // In case 254 only the bit of corner 0 is clear, so the surface cuts just the three edges that
    // meet there: 0, 3 and 8. Their order decides which way the facet faces.
    const signed char* r254 = kMarchingCubeTriangles[254];
    EXPECT_EQ(r254[0], 0);
    EXPECT_EQ(r254[1], 3);
    EXPECT_EQ(r254[2], 8);
    EXPECT_EQ(r254[3], -1);
}

TEST(MarchingCubeGrid, CornerCaseCellCutsThreeEdgesAtThreeTenths)
{
    // Corner 0 at 1000 on the texture scale, the others 0, iso 700.
    Phantom p = Phantom::Make<unsigned short>(2, 2, 2, 1.0f, false, 1.0, -1024.0,
                                              [](int x, int y, int z) { return x + y + z == 0 ? 1000 : 0; });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    // Two voxels of size 1 give a box from -1 to 1. Grid points sit at the voxel centres, half a
    // cell in from each side, hence -0.5 and 0.5.
    EXPECT_FLOAT_EQ(grid.Coordinate(0, 0), -0.5f);
    EXPECT_FLOAT_EQ(grid.Coordinate(0, 1), 0.5f);
    const SurfaceMesh m = ExtractSurface(grid, 700.0f, 1);
    ASSERT_EQ(m.TriangleCount(), 1u);
    ASSERT_EQ(m.VertexCount(), 3u);
    // t = 0.3 from corner 0 along x (edge 0), y (edge 3) and z (edge 8).
    std::vector<std::array<float, 3>> expected = {{-0.2f, -0.5f, -0.5f}, {-0.5f, -0.2f, -0.5f}, {-0.5f, -0.5f, -0.2f}};
    // The order in which the three vertices are numbered is left open, so each is looked up among
    // the expected ones.
    for (int k = 0; k < 3; ++k) {
        const float* v = m.positions.data() + std::size_t(m.indices[std::size_t(k)]) * 3;
        bool found = false;
        for (const auto& e : expected)
            found |= std::fabs(v[0] - e[0]) < 1e-6f && std::fabs(v[1] - e[1]) < 1e-6f && std::fabs(v[2] - e[2]) < 1e-6f;
        EXPECT_TRUE(found) << v[0] << " " << v[1] << " " << v[2];
    }
    // The facet faces away from the dense corner.
    const float* A = m.positions.data() + std::size_t(m.indices[0]) * 3;
    const float* B = m.positions.data() + std::size_t(m.indices[1]) * 3;
    const float* C = m.positions.data() + std::size_t(m.indices[2]) * 3;
    const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Corner 0 lies at the low end of all three axes, so a normal that points away from it has
    // components with a positive sum.
    EXPECT_GT(n[0] + n[1] + n[2], 0.0f);
}

TEST(MarchingCubeGrid, BoxFacesLieOnTheVoxelBoundariesOfTheStudyBox)
{
    // Voxels 10..29 of 40 dense; spacing 0.05 cm; box -1..1 cm. Iso midway
    // puts each face on the boundary between voxel 9 and 10: -1 + 10 * 0.05.
    Phantom p = Phantom::Make<unsigned short>(40, 40, 40, 0.05f, false, 1.0, -1024.0, [](int x, int y, int z) {
        auto in = [](int i) { return i >= 10 && i < 30; };
        return in(x) && in(y) && in(z) ? 2000 : 0;
    });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    const SurfaceMesh m = ExtractSurface(grid, 1000.0f, 4);
    ASSERT_GT(m.VertexCount(), 0u);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (std::size_t v = 0; v < m.VertexCount(); ++v)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], m.positions[v * 3 + std::size_t(a)]);
            hi[a] = std::max(hi[a], m.positions[v * 3 + std::size_t(a)]);
        }
    // Point 9 lies at -1 + 9.5 * 0.05 = -0.525 and point 10 at -0.475. With 0 and 2000 on either
    // side of iso 1000 the cut falls halfway, at -0.5. Points 29 and 30, at 0.475 and 0.525, give
    // 0.5 in the same way.
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], -0.5f, 1e-5f);
        EXPECT_NEAR(hi[a], 0.5f, 1e-5f);
    }
}

TEST(MarchingCubeGrid, BallIsClosedFacesOutwardAndStaysWithinACellOfItsRadius)
{
    const int n = 32;
    const double r = 10.3;
    Phantom p = Phantom::Make<unsigned short>(n, n, n, 0.1f, false, 1.0, -1024.0, [&](int x, int y, int z) {
        // A smooth field: texture value 1000 at radius r, falling outwards.
        const double c = (n - 1) / 2.0;
        const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        // The ramp falls by 100 per voxel and reaches 0 ten voxels outside the radius. It is cut
        // off there because the store is unsigned and the corners of the cube lie further out
        // still.
        return int(std::lround(std::max(0.0, 1000.0 + 100.0 * (r - d))));
    });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    SurfaceMesh m = ExtractSurface(grid, 1000.0f, 3);
    ASSERT_GT(m.TriangleCount(), 100u);
    for (std::size_t v = 0; v < m.VertexCount(); ++v) {
        const float* q = m.positions.data() + v * 3;
        const double d = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2]);
        // A radius of 10.3 voxels at 0.1 cm is 1.03 cm; the tolerance is one cell.
        EXPECT_NEAR(d, r * 0.1, 0.1) << v;
    }
    for (std::size_t f = 0; f < m.indices.size(); f += 3) {
        const float* A = m.positions.data() + std::size_t(m.indices[f]) * 3;
        const float* B = m.positions.data() + std::size_t(m.indices[f + 1]) * 3;
        const float* C = m.positions.data() + std::size_t(m.indices[f + 2]) * 3;
        const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, w[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
        const float nn[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const float cx = A[0] + B[0] + C[0], cy = A[1] + B[1] + C[1], cz = A[2] + B[2] + C[2];
        // The box is centred on the origin, so the sum of the three corners points from the ball's
        // centre towards the facet. Its dot product with the normal is negative only for a facet
        // turned inwards; zero is allowed for a facet without area.
        EXPECT_GE(nn[0] * cx + nn[1] * cy + nn[2] * cz, 0.0f) << f;
    }
    // EdgeUse compares vertex numbers and not positions, so vertices that coincide must be welded
    // before edges are counted. After that, a closed surface has exactly two faces at each edge;
    // one would mean a hole.
    CleanSurface(m);
    for (const auto& e : EdgeUse(m))
        ASSERT_EQ(e.second, 2) << e.first.first << "-" << e.first.second;
}

TEST(MarchingCubeGrid, StoredRangeBelowIsoAgreesWithTheTextureValues)
{
    // Every stored value of 8- and 16-bit storage, signed or not, with rising,
    // fractional, falling, flat and non-finite rescales: the stored range
    // must mark exactly the values whose texture value is below iso.
    struct Case
    {
        int bytes;
        bool isSigned;
        double slope, intercept;
        float iso;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The texture value is slope * stored + intercept + 1024. In the first case the values below
    // iso are those stored below 1424. A falling slope turns this round: with slope -1, intercept
    // 0 and iso 1000, they are the values from 25 upwards. A flat rescale with intercept 5 gives
    // 1029 everywhere, so all values are below 1030 and none is below 1028.
    const Case cases[] = {
        {2, false, 1.0, -1024.0, 1424.0f}, {2, true, 1.0, 0.0, 1000.0f},     {2, false, 0.5, -1024.0, 1000.5f},
        {2, true, 0.37, -3.3, 77.25f},     {2, true, -1.0, 0.0, 1000.0f},   {2, false, -0.25, 100.0, -3000.0f},
        {2, false, 1.0, -1024.0, 40000.0f}, {2, true, 1.0, 0.0, -40000.0f}, {2, true, 0.0, 5.0, 1030.0f},
        {2, true, 0.0, 5.0, 1028.0f},      {2, true, inf, 0.0, 0.0f},       {2, true, -inf, 0.0, 0.0f},
        {2, true, std::nan(""), 0.0, 0.0f}, {1, false, 3.0, -1024.0, 300.0f}, {1, true, -3.0, 0.0, 1100.0f},
        {2, false, 1.0, -1024.0, std::nanf("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.isSigned << " " << c.slope << " " << c.intercept
                                        << " " << c.iso);
        const int count = 1 << (8 * c.bytes);
        // Every element value once, in a count x 1 x 1 study... as rows of 256.
        const int nx = 256, ny = count / 256;
        // For two bytes, x + 256 * y runs through 0 to 65535 once. For one byte, a single row
        // already holds all 256 values, and the second row repeats them.
        Phantom p = c.bytes == 2 ? Phantom::Make<unsigned short>(nx, ny, 2, 0.1f, c.isSigned, c.slope, c.intercept,
                                                                   [&](int x, int y, int) { return x + nx * y; })
                                 : Phantom::Make<unsigned char>(nx, 2, 2, 0.1f, c.isSigned, c.slope, c.intercept,
                                                                [&](int x, int, int) { return x; });
        MarchingCubeGrid grid;
        ASSERT_TRUE(grid.Init(p.source, 1));
        const MarchingCubeGrid::StoredRange range = grid.BelowIso(c.iso);
        std::vector<unsigned char> row(static_cast<std::size_t>(nx));
        int wrong = 0;
        // Takes the row count from the grid because ny is 1 for one-byte storage while that
        // phantom has two rows.
        for (int y = 0; y < grid.GetDimensions()[1]; ++y) {
            const unsigned n = grid.ClassifyRow(y, 0, range, row.data());
            unsigned expected = 0;
            for (int x = 0; x < nx; ++x) {
                // ValueAt is the yardstick for the quicker ClassifyRow. A comparison with NaN is
                // false, so with a NaN iso or rescale no voxel may be marked.
                const bool below = grid.ValueAt(x, y, 0) < c.iso;
                expected += below ? 1 : 0;
                // Compares the flag as zero or not zero, so the mark for "below" may be any other
                // number.
                wrong += (row[std::size_t(x)] != 0) != below ? 1 : 0;
            }
            EXPECT_EQ(n, expected) << y;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MarchingCubeGrid, SameMeshWhateverTheThreadCount)
{
    // The wave stays within 600 to 2600, which fits the unsigned store, and the rise of 30 per
    // slice carries it through iso 1500 inside the study.
    Phantom p = Phantom::Make<unsigned short>(37, 29, 41, 0.1f, false, 1.0, -1024.0, [](int x, int y, int z) {
        return int(1000 + 400 * std::sin(x * 0.4) * std::cos(y * 0.3) + 30 * z);
    });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    const SurfaceMesh one = ExtractSurface(grid, 1500.0f, 1);
    ASSERT_GT(one.TriangleCount(), 0u);
    // The comparison is exact, in value and in order, so neither the numbering of vertices nor
    // that of faces may depend on how the work is shared out. The 40 layers of cells do not divide
    // evenly by 3 or 16.
    for (int threads : {2, 3, 8, 16}) {
        const SurfaceMesh m = ExtractSurface(grid, 1500.0f, threads);
        EXPECT_EQ(m.positions, one.positions) << threads;
        EXPECT_EQ(m.indices, one.indices) << threads;
    }
}

TEST(SurfaceSmooth, SamePositionsWhateverTheThreadCount)
{
    Phantom p = Phantom::Make<unsigned short>(37, 29, 41, 0.1f, false, 1.0, -1024.0, [](int x, int y, int z) {
        return int(1000 + 400 * std::sin(x * 0.4) * std::cos(y * 0.3) + 30 * z);
    });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    SurfaceMesh base = ExtractSurface(grid, 1500.0f, 1);
    CleanSurface(base);
    ASSERT_GT(base.VertexCount(), 100u);
    // Each run starts from a fresh copy of base, since SmoothSurface changes the mesh it is given.
    SurfaceMesh one = base;
    SmoothSurface(one, 1, 0.7f, -0.53f, 1);
    // If smoothing did nothing, all thread counts would agree as well, so this makes sure the
    // points have moved.
    EXPECT_NE(one.positions, base.positions);
    for (int threads : {2, 3, 8, 16}) {
        SurfaceMesh m = base;
        SmoothSurface(m, 1, 0.7f, -0.53f, threads);
        EXPECT_EQ(m.positions, one.positions) << threads;
    }
}

TEST(SurfaceClean, WeldsEqualPositionsDropsDegenerateFacesAndUnusedVertices)
{
    SurfaceMesh m;
    // v3 repeats v1; v4 is used by nobody.
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 5, 5, 5, 1, 1, 0};
    m.indices = {0, 1, 2, /* becomes degenerate */ 0, 1, 3, /* re-pointed */ 3, 5, 2};
    // Names the two vertices that share the position (1, 0, 0).
    m.weldCandidates = {1, 3};
    // Vertex 3 is replaced by 1. Face (0, 1, 3) becomes (0, 1, 1) and is dropped, and face (3, 5,
    // 2) becomes (1, 5, 2). With the unused vertex 4 taken out, vertex 5 moves down to 3, which
    // gives the final (1, 3, 2).
    CleanSurface(m);
    ASSERT_EQ(m.VertexCount(), 4u);
    EXPECT_EQ(m.positions, (decltype(m.positions){0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(m.indices, (decltype(m.indices){0, 1, 2, 1, 3, 2}));
}

TEST(SurfaceSmooth, LambdaThenMuAgainstHandValues)
{
    SurfaceMesh m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.indices = {0, 1, 2};
    std::vector<int> passes;
    // One round consists of two passes, first with lambda and then with mu, and the callback is
    // told the number of each.
    SmoothSurface(m, 1, 0.7f, -0.53f, 2, [&](int h) { passes.push_back(h); });
    EXPECT_EQ(passes, (std::vector<int>{1, 2}));
    // After lambda: (0.35, 0.35), (0.3, 0.35), (0.35, 0.3); after mu below.
    const float expected[9] = {0.36325f, 0.36325f, 0, 0.2735f, 0.36325f, 0, 0.36325f, 0.2735f, 0};
    // Worked for v0: the mean of its neighbours is (0.5, 0.5), and 0.7 of the way there is 0.35.
    // The neighbours then average 0.325, and 0.35 - 0.53 * (0.325 - 0.35) = 0.36325. Both passes
    // must read the old positions of all neighbours, not ones already moved in the same pass.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.positions[std::size_t(i)], expected[i], 1e-6f) << i;

    // Each face edge counts: v0 of the quad (0,1,2)+(0,2,3) sees v2 twice.
    SurfaceMesh q;
    q.positions = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 8, 0};
    q.indices = {0, 1, 2, 0, 2, 3};
    // A lambda of 1 moves each vertex all the way to the mean of its neighbours, and a mu of 0
    // leaves it there, so the result shows the weights directly.
    SmoothSurface(q, 1, 1.0f, 0.0f, 1);
    // mean of v1, v2, v2, v3 = (3, 4).
    EXPECT_FLOAT_EQ(q.positions[0], 3.0f);
    EXPECT_FLOAT_EQ(q.positions[1], 4.0f);
}

namespace {

// Each test gets a fixture of its own and with it a new temporary folder, which is removed
// afterwards, so file names cannot clash between tests.
class ExportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The ball ends more than four voxels from each side of the cube, so its surface is closed.
    // Iso 1000 lies midway between its two values.
    static Phantom BallStudy()
    {
        return Phantom::Make<unsigned short>(24, 24, 24, 0.1f, false, 1.0, -1024.0, Ball(24, 7.2, 2000, 0));
    }
};

} // namespace

TEST_F(ExportTest, ExistingFileIsLeftAloneAndTheBarUntouched)
{
    const QString path = Path("old.stl");
    {
        // The inner scope closes the file, so that "keep" is on disk before the export looks at
        // the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    Phantom p = BallStudy();
    QProgressBar bar;
    // A value set beforehand shows that the refusal comes before any progress is reported.
    bar.setValue(17);
    QString why;
    EXPECT_FALSE(MarchingCubePoly::GetInstance().ExportSurfaceStl(p.source, path, 0, &bar, 1000.0f, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(bar.value(), 17);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

TEST_F(ExportTest, NoStudyRefusesBeforeCreatingTheFile)
{
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    // The reader is shared, so this fails if another test in the same process has left its study
    // in it.
    ASSERT_EQ(reader->m_pVolume, nullptr);
    QString why;
    const QString path = Path("none.stl");
    EXPECT_FALSE(MarchingCubePoly::GetInstance().ExportVolumeStl(path, 0, nullptr, 1000.0f, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ExportTest, ReaderStudyIsExportedWithItsRescale)
{
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    Phantom p = BallStudy();
    // From here the shared reader owns the voxels. The export gets a source built from the
    // reader's own fields, which is why sizes, spacing and rescale are set by hand below.
    reader->m_pVolume = std::move(p.volume);
    for (int a = 0; a < 3; ++a) {
        reader->m_nStoredDims[a] = 24;
        reader->m_fSpacing[a] = 0.1f;
    }
    reader->m_fRescaleSlope = 1.0;
    reader->m_fRescaleIntercept = -1024.0;
    const QString path = Path("reader.stl");
    QString why;
    const bool ok = MarchingCubePoly::GetInstance().ExportSurfaceStl(SurfaceSource::FromReader(*reader), path, 0,
                                                                     nullptr, 1000.0f, &why);
    // Without a preset there is no threshold: refused, no file.
    QString noPreset;
    const QString other = Path("nopreset.stl");
    const bool exported = MarchingCubePoly::GetInstance().ExportVolumeStl(other, 0, nullptr, std::nullopt, &noPreset);
    // The study is taken out before the first ASSERT. A failing ASSERT leaves the test at once,
    // and the voxels would stay in the shared reader for the tests that follow. For the same
    // reason both results are only stored above and checked below.
    reader->m_pVolume.reset();
    ASSERT_TRUE(ok) << why.toStdString();
    const StlFile f = ReadStl(path);
    EXPECT_GT(f.count, 0u);
    EXPECT_EQ(f.size, 84 + 50 * qint64(f.count));
    EXPECT_FALSE(exported);
    EXPECT_FALSE(noPreset.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

// A study read and exported under a language setting with a decimal comma
// gives the STL it gives under a decimal point: its 0.3 mm pixels, 0.5 mm
// slices and its rescale (slope 0.5, intercept -1024.5) read alike, and its
// ball stays a ball.
TEST_F(ExportTest, StudyReadUnderEveryNumberLocaleExportsTheSameStl)
{
    test::PhantomSpec spec;
    spec.cols = spec.rows = 24;
    spec.slices = 16;
    spec.spacing[0] = spec.spacing[1] = 0.3;
    spec.spacing[2] = 0.5;
    spec.slope = 0.5;
    spec.intercept = -1024.5;
    // Distances are in millimetres from the middle of 24 pixels and 16 slices. The radius of 2.4
    // stays inside the half widths of 3.6 and 4.0. On the texture scale the two values are 2024
    // and 24, so the iso of 1024 used below lies midway. With this rescale they are stored as the
    // whole numbers 4049 and 49.
    spec.hu = [](int x, int y, int z) {
        const double dx = (x - 11.5) * 0.3, dy = (y - 11.5) * 0.3, dz = (z - 7.5) * 0.5;
        return std::sqrt(dx * dx + dy * dy + dz * dz) <= 2.4 ? 1000.0 : -1000.0;
    };
    const QString folder = Path("study");
    QString error;
    ASSERT_FALSE(test::DicomPhantom::Write(spec, folder, &error).isEmpty()) << error.toStdString();
    QByteArray first;
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        PlainDicomReaderHost host;
        // A new reader for each locale keeps nothing that was parsed under the previous one. The
        // host is declared before it and so outlives it.
        DcmtkVolumeReader reader;
        reader.SetHost(&host);
        ASSERT_TRUE(reader.readDICOMDIR(QFile::encodeName(folder).toStdString() + "/", "", nullptr))
            << reader.lastError().toStdString();
        const QString path = Path(locale) + QStringLiteral(".stl");
        QString why;
        ASSERT_TRUE(MarchingCubePoly::GetInstance().ExportSurfaceStl(SurfaceSource::FromReader(reader), path, 0,
                                                                     nullptr, 1024.0f, &why))
            << why.toStdString();
        const StlFile f = ReadStl(path);
        ASSERT_GT(f.count, 0u);
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        // Each record starts with the normal, so the corners are the triples 1 to 3.
        for (const auto& facet : f.facets)
            for (int v = 1; v < 4; ++v)
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], facet[std::size_t(v * 3 + a)]);
                    high[a] = std::max(high[a], facet[std::size_t(v * 3 + a)]);
                }
        const float across = high[0] - low[0], along = high[2] - low[2];
        // The ball is as wide as it is long. If pixel spacing and slice spacing were not read
        // alike, the ratio would move away from 1; the margin of 0.2 covers the coarse voxel
        // steps.
        EXPECT_NEAR(across / along, 1.0f, 0.2f) << across << " across, " << along << " along the slices";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file written under the first locale is the reference for all later ones.
        if (first.isEmpty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "the STL differs from the one under a decimal point";
    }
}

TEST_F(ExportTest, FailingWritesAnswerFalse)
{
    Phantom p = BallStudy();
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    SurfaceMesh m = ExtractSurface(grid, 1000.0f, 2);
    ASSERT_GT(m.TriangleCount(), 0u);
    // A device that takes 100 bytes, then refuses.
    class Short : public QBuffer
    {
    protected:
        // Accepts part of a block until 100 bytes are held and then answers -1, so the writer can
        // meet a short write as well as an outright error. The limit lies beyond the 84 bytes of
        // header and count, inside the first facet.
        qint64 writeData(const char* data, qint64 len) override
        {
            if (size() >= 100)
                return -1;
            return QBuffer::writeData(data, std::min<qint64>(len, 100 - size()));
        }
    } dev;
    ASSERT_TRUE(dev.open(QIODevice::WriteOnly));
    QString why;
    EXPECT_FALSE(WriteSurfaceStl(m, dev, 2, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(SurfaceStl, FacetNormalIsTheUnitNormalAndZeroForAZeroAreaFacet)
{
    SurfaceMesh m;
    // A right triangle in z = 0 (counter-clockwise from +z), three points on
    // one line, a vertex repeated, and a sliver whose area is tiny but not zero.
    m.positions = {0, 0, 0, 2, 0, 0, 0, 3, 0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 0, 0, 1e-3f};
    // For the sliver (0, 1, 6) the edges are (2, 0, 0) and (0, 0, 0.001). Their cross product is
    // (0, -0.002, 0), which is short but still has a direction and must give (0, -1, 0).
    m.indices = {0, 1, 2, 3, 4, 5, 0, 0, 1, 0, 1, 6};
    QBuffer dev;
    ASSERT_TRUE(dev.open(QIODevice::WriteOnly));
    QString why;
    ASSERT_TRUE(WriteSurfaceStl(m, dev, 2, &why)) << why.toStdString();
    const QByteArray bytes = dev.data();
    ASSERT_EQ(bytes.size(), 84 + 4 * 50);
    const struct
    {
        const char* facet;
        float n[3];
    } expected[] = {{"right triangle", {0, 0, 1}},
                    {"collinear", {0, 0, 0}},
                    {"repeated vertex", {0, 0, 0}},
                    {"sliver", {0, -1, 0}}};
    for (int k = 0; k < 4; ++k) {
        float n[3];
        std::memcpy(n, bytes.constData() + 84 + 50 * k, 12);
        for (int a = 0; a < 3; ++a) {
            // Dividing a zero-length cross product by its own length would give NaN, so the facets
            // without area must be written with a zero normal.
            EXPECT_TRUE(std::isfinite(n[a])) << expected[k].facet;
            EXPECT_NEAR(n[a], expected[k].n[a], 1e-5f) << expected[k].facet << " axis " << a;
        }
    }
}

// Provokes a write error in the real file system, where the export has to fail and also remove
// what it had begun.
TEST_F(ExportTest, FileSizeLimitLeavesNoPartialFile)
{
    Phantom p = BallStudy();
    const QString path = Path("limited.stl");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default, writing beyond the limit raises SIGXFSZ and ends the process. With the signal
    // ignored, the write itself fails and the export can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    // 1000 bytes hold the header and 18 facets, fewer than this ball needs.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool ok = MarchingCubePoly::GetInstance().ExportSurfaceStl(p.source, path, 0, nullptr, 1000.0f, &why);
    // Limit and handler belong to the whole process, so both are put back before the first check
    // that could leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ExportTest, IsoAboveEveryValueWritesAnEmptyFile)
{
    Phantom p = BallStudy();
    const QString path = Path("empty.stl");
    // A surface without triangles is not an error: the export succeeds and writes only the 80
    // header bytes and a count of 0.
    ASSERT_TRUE(MarchingCubePoly::GetInstance().ExportSurfaceStl(p.source, path, 0, nullptr, 30000.0f));
    const StlFile f = ReadStl(path);
    EXPECT_EQ(f.size, 84);
    EXPECT_EQ(f.count, 0u);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(80), QByteArray(80, '\0'));
}

TEST_F(ExportTest, FileHoldsOnlySurvivingFacetsAndReportsProgressInOrder)
{
    // Iso equal to the inside value: every crossing lies on a grid point, so
    // welding makes degenerate faces that must not reach the file.
    Phantom p = Phantom::Make<unsigned short>(24, 24, 24, 0.1f, false, 1.0, -1024.0, Ball(24, 7.2, 2000, 0));
    const QString path = Path("ball.stl");
    QProgressBar bar;
    bar.setRange(0, 100);
    std::vector<int> seen;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    bar.setValue(0);
    // Setting the bar to 0 may itself send a signal, so the list is emptied to start with the
    // export's first step.
    seen.clear();
    ASSERT_TRUE(MarchingCubePoly::GetInstance().ExportSurfaceStl(p.source, path, 0, &bar, 2000.0f));
    const StlFile f = ReadStl(path);
    ASSERT_GT(f.count, 0u);
    EXPECT_EQ(f.size, 84 + 50 * qint64(f.count));
    // The shared exporter remembers the triangle count of its last export, which must be that of
    // the cleaned mesh in the file.
    EXPECT_EQ(int(f.count), MarchingCubePoly::GetInstance().TriangleCount());
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    EXPECT_LT(f.count, ExtractSurface(grid, 2000.0f, 1).TriangleCount()); // some were dropped
    for (const auto& r : f.facets) {
        // Compares corners a and b of a record, skipping the three floats of the normal; corner 1
        // takes up places 6 to 8. A facet with two equal corners should have been dropped.
        auto eq = [&](int a, int b) {
            return r[std::size_t(3 + 3 * a)] == r[std::size_t(3 + 3 * b)]
                   && r[std::size_t(4 + 3 * a)] == r[std::size_t(4 + 3 * b)]
                   && r[std::size_t(5 + 3 * a)] == r[std::size_t(5 + 3 * b)];
        };
        EXPECT_FALSE(eq(0, 1) || eq(1, 2) || eq(0, 2));
    }
    // 2, 5 (twice: QProgressBar signals changes only), 5..40 per slab, then
    // 45, 50, 70, 90, 95, 100.
    ASSERT_GE(seen.size(), 9u);
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 5);
    std::size_t i = 2;
    int last = 5;
    // The number of slab steps is left open. They only have to rise and to end at 40.
    while (i < seen.size() && seen[i] <= 40) {
        EXPECT_GE(seen[i], last);
        last = seen[i++];
    }
    EXPECT_EQ(last, 40);
    EXPECT_EQ(std::vector<int>(seen.begin() + std::ptrdiff_t(i), seen.end()),
              (std::vector<int>{45, 50, 70, 90, 95, 100}));
}

TEST_F(ExportTest, SignedUnsignedAndFractionalSlopeGiveTheSameSurface)
{
    // Texture values 0 outside, 2000 inside in each storage.
    Phantom s = Phantom::Make<unsigned short>(24, 24, 24, 0.1f, true, 1.0, 0.0,
                                              [](int x, int y, int z) { return Ball(24, 7.2, 976, -1024)(x, y, z); });
    Phantom u = Phantom::Make<unsigned short>(24, 24, 24, 0.1f, false, 1.0, -1024.0, Ball(24, 7.2, 2000, 0));
    Phantom h = Phantom::Make<unsigned short>(24, 24, 24, 0.1f, false, 0.5, -1024.0, Ball(24, 7.2, 4000, 0));
    // The three rescales lead to the same texture values: 976 + 1024 = 2000 for the signed store,
    // 2000 - 1024 + 1024 = 2000 for the unsigned one, and 4000 * 0.5 - 1024 + 1024 = 2000 for the
    // slope of 0.5. The files must therefore agree byte for byte.
    QByteArray files[3];
    int k = 0;
    for (Phantom* p : {&s, &u, &h}) {
        const QString path = Path(("same" + std::to_string(k) + ".stl").c_str());
        ASSERT_TRUE(MarchingCubePoly::GetInstance().ExportSurfaceStl(p->source, path, 0, nullptr, 1000.0f));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        files[k++] = f.readAll();
    }
    EXPECT_GT(files[0].size(), 84);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[1], files[2]);
}

TEST_F(ExportTest, QualityTakesEverySecondVoxelAtItsPlace)
{
    Phantom p = BallStudy();
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 2));
    // 24 voxels taken in steps of two leave 12 points. The box still runs from -1.2 to 1.2, point
    // 0 stays at the centre of voxel 0, and point 1 is the centre of voxel 2, so the cell is 0.2
    // wide.
    EXPECT_EQ(grid.GetDimensions()[0], 12);
    EXPECT_FLOAT_EQ(grid.Coordinate(0, 0), -1.2f + 0.05f);
    EXPECT_FLOAT_EQ(grid.Coordinate(0, 1), -1.2f + 0.25f);
    EXPECT_FLOAT_EQ(grid.GetCellSize()[0], 0.2f);
}

TEST(SurfaceDrawing, WithoutABuildNothingIsDrawnAndTheTimeIsKept)
{
    // An object of its own and not the shared one, so that nothing has been built in it.
    MarchingCubePoly poly;
    const gfx::Matrix id = gfx::MatrixIdentity();
    // The millisecond field of the call's time is kept. The call is made
    // where that field lies well away from 0 (a time never written) and
    // again when the second turned during it.
    for (;;) {
        const int before = QTime::currentTime().msec();
        if (before < 100 || before > 800) {
            QThread::msleep(20);
            continue;
        }
        // With no surface built, a null device is accepted and the call still answers true.
        EXPECT_TRUE(poly.DrawVolumePoly(nullptr, id, id, id));
        const int after = QTime::currentTime().msec();
        if (after < before)
            continue;
        EXPECT_GE(poly.LastDrawMsec(), before);
        EXPECT_LE(poly.LastDrawMsec(), after);
        break;
    }
    EXPECT_FALSE(poly.HasSurfaceBuffers());
}

// The surface build's vertices: y mirrored for the view, white, and the
// normal of the density field, which on a ball points straight out of it.
TEST(SurfaceDrawing, SurfaceVerticesCarryTheBallsRadialNormal)
{
    const int n = 32;
    const double r = 10.3, c = (n - 1) / 2.0;
    Phantom p = Phantom::Make<unsigned short>(n, n, n, 0.1f, false, 1.0, -1024.0, [&](int x, int y, int z) {
        const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        return int(std::lround(std::max(0.0, 1000.0 + 100.0 * (r - d))));
    });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    const SurfaceMesh m = ExtractSurface(grid, 1000.0f, 2);
    ASSERT_GT(m.VertexCount(), 100u);
    const std::vector<unsigned char> image = MarchingCubePoly::MakeSurfaceVertices(grid, m);
    // A vertex takes 28 bytes: 12 for the position, 4 for the colour and 12 for the normal.
    ASSERT_EQ(image.size(), m.VertexCount() * 28);
    double worst = 0, sum = 0;
    for (std::size_t v = 0; v < m.VertexCount(); ++v) {
        float pos[3], nrm[3];
        quint32 colour = 0;
        std::memcpy(pos, image.data() + v * 28, 12);
        std::memcpy(&colour, image.data() + v * 28 + 12, 4);
        std::memcpy(nrm, image.data() + v * 28 + 16, 12);
        ASSERT_EQ(colour, 0xFFFFFFFFu);
        const float* q = m.positions.data() + v * 3;
        ASSERT_EQ(pos[0], q[0]);
        ASSERT_EQ(pos[1], -q[1]);
        ASSERT_EQ(pos[2], q[2]);
        const double len = std::sqrt(double(nrm[0]) * nrm[0] + double(nrm[1]) * nrm[1] + double(nrm[2]) * nrm[2]);
        ASSERT_NEAR(len, 1.0, 1e-4) << v;
        const double d = std::sqrt(double(pos[0]) * pos[0] + double(pos[1]) * pos[1] + double(pos[2]) * pos[2]);
        // The position has its y mirrored, so the cosine is close to 1 only if the normal is
        // mirrored too and points outwards.
        const double cosine = (pos[0] * nrm[0] + pos[1] * nrm[1] + pos[2] * nrm[2]) / d;
        // Rounding can lift the cosine slightly above 1, where acos would give NaN, so it is
        // capped.
        const double degrees = std::acos(std::min(1.0, cosine)) * 180.0 / M_PI;
        worst = std::max(worst, degrees);
        sum += degrees;
    }
    // The faces' own normals of this mesh stray by about 2 degrees on
    // average and 4 at worst; the field's gradient stays well within one.
    const double mean = sum / double(m.VertexCount());
    EXPECT_LT(mean, 1.0) << "worst " << worst;
    EXPECT_LT(worst, 3.0) << "mean " << mean;
}

TEST(MarchingCubeGrid, TrilinearSampleInsideTheBoxAndZeroOutside)
{
    // Value 100 x + 10 y + z at grid point (x, y, z), 0.1 cm apart.
    Phantom p = Phantom::Make<unsigned short>(3, 3, 3, 0.1f, false, 1.0, -1024.0,
                                              [](int x, int y, int z) { return 100 * x + 10 * y + z; });
    MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(p.source, 1));
    // Turns steps of the grid into centimetres, counted from the first grid point.
    const auto at = [&](float x, float y, float z) {
        return grid.SampleTrilinear(grid.Coordinate(0, 0) + x * 0.1f, grid.Coordinate(1, 0) + y * 0.1f,
                                    grid.Coordinate(2, 0) + z * 0.1f);
    };
    const struct
    {
        const char* where;
        float x, y, z, expected;
    } cases[] = {
        {"first point", 0, 0, 0, 0},        {"a point", 1, 2, 1, 121},      {"between", 0.5f, 0.5f, 0.5f, 55.5f},
        {"far corner", 2, 2, 2, 222},       {"far face", 2, 1.25f, 0, 212.5f}, {"beyond the far face", 2.01f, 1, 1, 0},
        {"before the first", -0.01f, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(at(c.x, c.y, c.z), c.expected, 0.05f) << c.where;
    // The gradient points down the values, unit length; zero on a flat field.
    float g[3];
    const float p0[3] = {grid.Coordinate(0, 1), grid.Coordinate(1, 1), grid.Coordinate(2, 1)};
    // Probes a quarter of a cell away from the middle point, so all samples stay inside the box.
    // The slopes stand as 100 to 10 to 1; scaled to unit length and turned round, x becomes -100 /
    // 100.504, about -0.995.
    grid.Gradient(g, p0, 0.025f, 0.025f, 0.025f);
    const float len = std::sqrt(100.0f * 100 + 10 * 10 + 1);
    EXPECT_NEAR(g[0], -100 / len, 1e-4f);
    EXPECT_NEAR(g[1], -10 / len, 1e-4f);
    EXPECT_NEAR(g[2], -1 / len, 1e-4f);
    Phantom flat = Phantom::Make<unsigned short>(3, 3, 3, 0.1f, false, 1.0, -1024.0, [](int, int, int) { return 7; });
    // The same grid is set up again with other voxels. Their differences are all zero, and the
    // result must be a zero vector and not a division by zero length.
    ASSERT_TRUE(grid.Init(flat.source, 1));
    grid.Gradient(g, p0, 0.025f, 0.025f, 0.025f);
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_EQ(g[1], 0.0f);
    EXPECT_EQ(g[2], 0.0f);
}

TEST(SurfaceDrawing, ProxyBoxCornersCarryTextureCoordinatesZeroOrOne)
{
    const std::vector<float> v = MarchingCubePoly::MakeBoxVertices();
    // Twelve triangles have 36 corners, each with three floats of position and three of texture
    // coordinate: 36 * 6 * 4 = 864 bytes.
    ASSERT_EQ(v.size() * sizeof(float), 864u);
    for (std::size_t k = 0; k < 36; ++k)
        for (int a = 0; a < 3; ++a) {
            const float p = v[k * 6 + std::size_t(a)], t = v[k * 6 + 3 + std::size_t(a)];
            EXPECT_TRUE(p == -5.0f || p == 5.0f);
            // On each axis the texture coordinate follows the side of the box, -5 giving 0 and 5
            // giving 1.
            EXPECT_EQ(t, p > 0 ? 1.0f : 0.0f);
        }
    EXPECT_EQ(MarchingCubePoly::MakeBoxVertices(), v);
}

TEST(SurfaceDrawing, PointSurfaceVisitsEverySecondSliceAndColoursBone)
{
    struct Case { int slices; std::size_t visited; };
    // Half the slice count, rounded down, is visited. Each visited slice gives 3 * 2 = 6 points of
    // 28 bytes, so 5 slices make 2 * 6 * 28 = 336 bytes and 6 slices make 504.
    for (const Case& c : {Case{5, 2}, Case{6, 3}}) {
        Phantom p = Phantom::Make<unsigned short>(3, 2, c.slices, 0.1f, false, 1.0, -1024.0,
                                                  [](int, int, int) { return 700; });
        const float extent[3] = {0.3f, 0.2f, 0.1f * float(c.slices)};
        EXPECT_EQ(MarchingCubePoly::MakePointSurface(p.source, 1, extent).size(), c.visited * 6 * 28) << c.slices;
    }
    // Checks both edges of the bone range: 651 and 3000 are still white, while 650 and 3001
    // already get the other colour.
    EXPECT_EQ(MarchingCubePoly::PointColour(650), 0x1E0000FFu);
    EXPECT_EQ(MarchingCubePoly::PointColour(651), 0xFFFFFFFFu);
    EXPECT_EQ(MarchingCubePoly::PointColour(3000), 0xFFFFFFFFu);
    EXPECT_EQ(MarchingCubePoly::PointColour(3001), 0x1E0000FFu);
}
