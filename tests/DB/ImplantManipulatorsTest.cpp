/*
 * Runs the manipulator loader on small STL files built in memory or written to a temporary folder,
 * and compares the results with figures worked out by hand. Ring and arrow facets go through
 * makeStl into bytes, then either straight into ReadMesh or through the nine files, a Files object
 * and one of the Load functions, which fill mesh slots, pick rings, lines and guide quads on a
 * part. The STL files have to be on disk before a part is loaded. The last test needs no files and
 * feeds bounds and angles to BuildAbutmentGuideQuads directly.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "DB/Framework/ImplantManipulators.h"
#include "TestHelpers.h"
#include "Utils/BaseFolder.h"
#include "solvaneApp.h"

using dbtest::Facet;
using dbtest::makeStl;
using dbtest::writeFile;
using gfx::Vec3;
namespace im = ImplantManipulators;

namespace {

constexpr float kPi = 3.14159265f;

// A ring of radius 8 (file units) in the plane normal to axis, as facets
// whose three vertices all lie on the circle.
std::vector<Facet> ringFile(int axis)
{
    std::vector<Facet> facets;
    // Maps an angle to a point in the plane across the axis. For axis 1 an angle of 0 gives (8, 0,
    // 0) and a quarter turn gives (0, 0, 8).
    auto at = [axis](float a) {
        const float u = 8 * std::cos(a), v = 8 * std::sin(a);
        return axis == 0 ? std::array<float, 3>{0, u, v} : axis == 1 ? std::array<float, 3>{u, 0, v}
                                                                     : std::array<float, 3>{u, v, 0};
    };
    for (int k = 0; k < 12; ++k) {
        // The third vertex sits halfway between the other two, at 15, 45, 75 degrees and so on.
        // The box spanned by the third vertices is therefore symmetric about zero, and centring on
        // it leaves the ring round its own centre. An uneven spread here would shift the loaded
        // rings off the radius the tests expect.
        const auto a = at(2 * kPi * k / 12), b = at(2 * kPi * (k + 1) / 12), c = at(2 * kPi * (k + 0.5f) / 12);
        facets.push_back(Facet{{0, 0, 1}, {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
    }
    return facets;
}

// An arrow from -12 to 12 along axis, as two thin facets.
std::vector<Facet> arrowFile(int axis)
{
    // The side value goes into all three components first and the axis component is then
    // overwritten, so the thin offset ends up on both other axes.
    auto p = [axis](float along, float side) {
        std::array<float, 3> v{side, side, side};
        v[size_t(axis)] = along;
        return v;
    };
    const auto a = p(-12, 0.3f), b = p(12, 0.3f), c = p(-12, -0.3f), d = p(12, -0.3f);
    // Both facets end in a vertex at +12 (b and d). A box taken from third vertices has its centre
    // at that tip, not at the middle of the arrow, so tests that check arrow positions need a file
    // of their own, as AxisArrowKeepsItsThinScale writes.
    return {Facet{{1, 0, 0}, {{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {b[0], b[1], b[2]}}},
            Facet{{1, 0, 0}, {{b[0], b[1], b[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}}};
}

// The nine files in folder, but those named in skip.
void writeManipulators(const QString& folder, const QStringList& skip = {})
{
    // Relies on the order of the file numbers: the directions X, Y, Z come first as 0, 1, 2 and
    // serve as the axis directly, and the rotation files follow in X, Y, Z order, 3D and then 2D,
    // so that the remainder by 3 is the axis.
    for (int f = 0; f < im::kFileCount; ++f) {
        if (skip.contains(im::FileName(f)))
            continue;
        const auto facets = f <= im::DirectionZ ? arrowFile(f) : ringFile((f - im::RotationX) % 3);
        // The count field is written as 0, so a loader that believed it would find no facets in
        // these files. A failed write ends this helper at once, but the calling test carries on.
        ASSERT_TRUE(writeFile(QDir(folder).filePath(im::FileName(f)), makeStl(facets, 0)));
    }
}

// Uses non-fatal checks, so a wrong point reports every component that is off, with its label.
void expectNear(const Vec3& a, const Vec3& b, const char* what, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

QByteArray bytes(const std::vector<Facet>& facets, quint32 count, const QByteArray& tail = {})
{
    return makeStl(facets, count, tail);
}

} // namespace

TEST(ImplantManipulators, ReadsWholeFacetsByLength)
{
    // The normal has length 2 on purpose: a reader that normalised it would give 1.
    const Facet f{{0, 0, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    // The expected sizes follow from the length alone: 84 bytes of head and count, then 50 per
    // facet. With two facets and 30 stray bytes there are 214 bytes, (214 - 84) / 50 is 2 whole
    // facets, and that makes 6 vertices.
    const struct
    {
        const char* name;
        QByteArray data;
        size_t vertices;
    } cases[] = {
        {"count agrees", bytes({f, f}, 2), 6},
        {"count 0, twelve facets", bytes(std::vector<Facet>(12, f), 0), 36},
        {"count too high", bytes({f}, 99), 3},
        {"partial last facet dropped", bytes({f, f}, 3, QByteArray(30, 'x')), 6},
        {"head only", bytes({}, 0), 0},
        {"shorter than the head", QByteArray(40, 'h'), 0},
    };
    for (const auto& c : cases) {
        const auto mesh = im::ReadMesh(c.data, 1.0f, 1.0f, Vec3(0, 0, 0));
        EXPECT_EQ(mesh.size(), c.vertices) << c.name;
        for (const MeshVertex& v : mesh)
            EXPECT_EQ(v.nz, 2.0f) << c.name; // normals as stored, not scaled
    }
}

TEST(ImplantManipulators, BoxCentreFollowsThirdVerticesOnly)
{
    // Third vertices span x -1..3; a first vertex at x = 9 must not widen the box.
    const auto data = bytes({Facet{{0, 0, 1}, {{9, 0, 0}, {0, 0, 0}, {-1, 0, 0}}},
                             Facet{{0, 0, 1}, {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}}},
                            2);
    // The centre in x is (-1 + 3) / 2 = 1, so a vertex moves by 10 - 1 = 9: -1 lands on 8 and 9 on
    // 18. Had the first vertex counted, the centre would be 4 and the same vertices would land on
    // 5 and 15.
    const auto mesh = im::ReadMesh(data, 1.0f, 1.0f, Vec3(10, 20, 30));
    ASSERT_EQ(mesh.size(), 6u);
    EXPECT_FLOAT_EQ(mesh[2].x, 10 - 2); // -1 with the centre x = 1 moved to 10
    EXPECT_FLOAT_EQ(mesh[0].x, 10 + 8);
    EXPECT_FLOAT_EQ(mesh[0].y, 20);
    // Same file at another centre: the same mesh shifted.
    const auto moved = im::ReadMesh(data, 1.0f, 1.0f, Vec3(11, 22, 33));
    for (size_t k = 0; k < mesh.size(); ++k)
        expectNear(Vec3(moved[k].x, moved[k].y, moved[k].z), Vec3(mesh[k].x + 1, mesh[k].y + 2, mesh[k].z + 3), "shift");
}

// Gives each test a temporary folder of its own, removed with the fixture object, so files left
// out or overwritten by one test cannot affect another. The manipulator files go in a subfolder
// whose path folder() builds.
class ManipulatorFolder : public ::testing::Test
{
protected:
    QString folder() const { return dir.filePath(QStringLiteral("Manipulator")); }
    QTemporaryDir dir;
};

TEST_F(ManipulatorFolder, AxisArrowKeepsItsThinScale)
{
    writeManipulators(folder());
    // Third vertices (1,2,3) and (-1,-2,-3): the box centre stays at the origin.
    ASSERT_TRUE(writeFile(QDir(folder()).filePath(QStringLiteral("DirectionZ.stl")),
                          makeStl({Facet{{0, 0, 5}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
                                   Facet{{0, 0, 5}, {{-1, -2, -3}, {-1, -2, -3}, {-1, -2, -3}}}},
                                  2)));
    // Loading comes after the overwrite of DirectionZ.stl, so that slots 8 and 9, which are both
    // filled from that file, hold the two known facets.
    im::Files files(folder());
    FixtureObject f;
    im::LoadFixture(f, files);
    ASSERT_EQ(f.m_vecManipMesh[9].size(), 6u);
    const MeshVertex& v = f.m_vecManipMesh[9][0];
    // The axis arrow takes the vertex (1, 2, 3) at 0.07, which gives 0.07 and 0.14 across. Along z
    // a further factor of 8 applies: 3 * 0.07 * 8 = 1.68.
    expectNear(Vec3(v.x, v.y, v.z), Vec3(0.07f, 0.14f, 1.68f), "axis arrow");
    EXPECT_EQ(v.nz, 5.0f); // the stretch leaves normals alone
    // The Z arrow of the same file at the common scale.
    const MeshVertex& arrow = f.m_vecManipMesh[8][0];
    // The common scale is 0.15 on all three axes, with no stretch along z.
    expectNear(Vec3(arrow.x, arrow.y, arrow.z), Vec3(0.15f, 0.3f, 0.45f), "arrow");
}

// Every part kind: each drawn ring lies on its pick ring of radius 1.2.
TEST_F(ManipulatorFolder, DrawnRingsLieOnTheirPickRings)
{
    writeManipulators(folder());
    im::Files files(folder());
    FixtureObject f;
    CrownObject c;
    AbutmentObject a;
    // The box of all three vertices runs from (1, 2, 3) to (3, 4, 5), so its centre is (2, 3, 4).
    // Third vertices alone, the rule for the manipulator files, would give (1, 4, 3) instead.
    a.m_vecModelMesh = {MeshVertex{1, 2, 3, 0, 0, 1}, MeshVertex{3, 4, 5, 0, 0, 1}, MeshVertex{1, 4, 3, 0, 0, 1}};
    im::LoadFixture(f, files);
    im::LoadCrown(c, files);
    im::LoadAbutment(a, files);
    const Vec3 abutmentCentre(2, 3, 4);
    expectNear(a.m_vManipCenter, abutmentCentre, "abutment centre");
    // One row per part kind. The pointers refer to the objects above, and meshes points at slot 0,
    // so ring r is meshes[r]. An abutment has two rings where the others have three.
    struct Kind
    {
        const char* name;
        const std::vector<MeshVertex>* meshes;
        const ManipulatorGeometry* geometry;
        int rings;
        Vec3 centre;
    };
    const Kind kinds[] = {{"fixture", f.m_vecManipMesh.data(), &f.m_manip, 3, Vec3(0, 0, 0)},
                          {"crown", c.m_vecManipMesh.data(), &c.m_manip, 3, Vec3(0, 0, 0)},
                          {"abutment", a.m_vecManipMesh.data(), &a.m_manip, 2, abutmentCentre}};
    for (const Kind& k : kinds) {
        for (int r = 0; r < k.rings; ++r) {
            // An empty mesh would let the vertex loop below pass without checking anything.
            ASSERT_FALSE(k.meshes[r].empty()) << k.name << r;
            for (const MeshVertex& v : k.meshes[r]) {
                // The ring files have radius 8, and 8 * 0.15 = 1.2, the radius of the pick ring.
                // The distance is taken from the part's own centre, since the abutment's rings are
                // moved to its box centre.
                const float d = gfx::Vec3Length(Vec3(v.x, v.y, v.z) - k.centre);
                EXPECT_NEAR(d, 1.2f, 1e-4f) << k.name << " ring " << r;
            }
            for (const Vec3& p : k.geometry->m_vRing[size_t(r)])
                EXPECT_NEAR(gfx::Vec3Length(p - k.centre), 1.2f, 1e-5f) << k.name;
        }
    }
    // The 2D rings of fixtures and crowns too.
    for (int r = 3; r < 6; ++r)
        for (const MeshVertex& v : f.m_vecManipMesh[size_t(r)])
            EXPECT_NEAR(gfx::Vec3Length(Vec3(v.x, v.y, v.z)), 1.2f, 1e-4f) << "2D ring " << r;
    // Slot 9 holds the axis arrow of a fixture; a crown gets none.
    EXPECT_TRUE(c.m_vecManipMesh[9].empty());
    EXPECT_FALSE(a.m_vecManipMesh[5].empty()); // the abutment's axis arrow
}

TEST_F(ManipulatorFolder, SampleRingsLinesAndQuads)
{
    writeManipulators(folder());
    im::Files files(folder());
    FixtureObject f;
    im::LoadFixture(f, files);
    const auto& ring = f.m_manip.m_vRing;
    const auto& line = f.m_manip.m_vLine;
    const struct
    {
        const char* what;
        Vec3 got, want;
    } points[] = {
        {"ring 0 point 0", ring[0][0], {0, 1.2f, 0}},          {"ring 0 point 90", ring[0][90], {0, 0, -1.2f}},
        {"ring 1 point 0", ring[1][0], {0, 0, 1.2f}},          {"ring 1 point 90", ring[1][90], {1.2f, 0, 0}},
        {"ring 2 point 0", ring[2][0], {0, 1.2f, 0}},          {"ring 2 point 90", ring[2][90], {1.2f, 0, 0}},
        {"ring 0 closes", ring[0][360], ring[0][0]},           {"line 0 point 0", line[0][0], {-5, 0, 0}},
        {"line 0 point 50", line[0][50], {0, 0, 0}},           {"line 0 point 99", line[0][99], {4.9f, 0, 0}},
        {"line 2 point 0", line[2][0], {0, 0, -50}},           {"line 2 point 99", line[2][99], {0, 0, 49}},
        {"axis line 5 point 0", line[5][0], {0, 0, -5}},       {"handle 6 point 40", line[6][40], {-1.5f, 0, 0}},
        {"handle 6 point 59", line[6][59], {1.35f, 0, 0}},     {"handle 7 point 40", line[7][40], {0, -1.5f, 0}},
        {"handle 6 point 39", line[6][39], {0, 0, 0}},         {"handle 7 point 60", line[7][60], {0, 0, 0}},
        {"quad XY 0", f.m_vGuideQuad[0][0], {-4, -2, 0}},      {"quad XY 2", f.m_vGuideQuad[0][2], {4, 2, 0}},
        {"quad XZ 0", f.m_vGuideQuad[1][0], {-4, 0, 2}},       {"quad YZ 1", f.m_vGuideQuad[2][1], {0, 4, 2}},
        {"pair XY", f.m_vGuideLine[0][0], {-1.2f, 0, 0}},      {"pair XY'", f.m_vGuideLine[0][1], {1.2f, 0, 0}},
        {"turned pair", f.m_vGuideLine[1][0], {-1.2f, 0, 0}},  {"pair YZ", f.m_vGuideLine[2][0], {0, -2.4f, 0}},
        {"pair YZ'", f.m_vGuideLine[2][1], {0, 2.4f, 0}},
    };
    for (const auto& p : points)
        expectNear(p.got, p.want, p.what);
}

TEST_F(ManipulatorFolder, AMissingFileLeavesItsOwnSlotAlone)
{
    writeManipulators(folder(), {QStringLiteral("RotationY.stl"), QStringLiteral("DirectionZ.stl")});
    FixtureObject f;
    // The 7s and 8s mark what was there before. A load that cleared or overwrote the slots of the
    // missing files would lose them.
    f.m_vecManipMesh[1] = {MeshVertex{7, 7, 7, 0, 0, 0}};
    f.m_vecManipMesh[8] = {MeshVertex{8, 8, 8, 0, 0, 0}};
    f.m_manip.m_vRing[1][0] = Vec3(7, 7, 7);
    f.m_manip.m_vLine[2][0] = Vec3(8, 8, 8);
    im::Files files(folder());
    im::LoadFixture(f, files);
    EXPECT_EQ(f.m_vecManipMesh[1].size(), 1u);
    EXPECT_EQ(f.m_vecManipMesh[8].size(), 1u);
    // The axis arrow comes from DirectionZ.stl too, so its slot is left as it was, here empty.
    EXPECT_TRUE(f.m_vecManipMesh[9].empty());
    expectNear(f.m_manip.m_vRing[1][0], Vec3(7, 7, 7), "ring 1 kept");
    expectNear(f.m_manip.m_vLine[2][0], Vec3(8, 8, 8), "line 2 kept");
    expectNear(f.m_manip.m_vLine[5][0], Vec3(0, 0, -5), "axis lines still built");
    EXPECT_FALSE(f.m_vecManipMesh[0].empty());
    // The comparison includes the order: DirectionZ.stl comes first although the skip list names
    // it last.
    EXPECT_EQ(files.Missing(), (QStringList{QStringLiteral("DirectionZ.stl"), QStringLiteral("RotationY.stl")}));
}

TEST_F(ManipulatorFolder, AMissingFileIsToldOncePerPlacement)
{
    // Placements read below the program's base folder.
    solvane::SetAppBaseFolderOverride(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Data/Manipulator"));
    writeManipulators(dir.filePath(QStringLiteral("Data/Manipulator")), {QStringLiteral("RotationX.stl")});
    solvaneApp app;
    std::vector<QStringList> reports;
    // Collects one entry per call, so the size of reports counts how often the user would be told.
    const im::Reporter report = [&](const QStringList& missing) { reports.push_back(missing); };
    for (int implant = 0; implant < 2; ++implant) {
        // LoadAddedPart finds the part by its index, so all three lists get their entry for this
        // implant before the first load.
        app.m_vecFixtures.emplace_back();
        app.m_vecAbutments.emplace_back();
        app.m_vecCrowns.emplace_back();
        im::LoadAddedPart(app, implant, im::Part::Fixture, report);
        im::LoadAddedPart(app, implant, im::Part::Abutment, report);
        im::LoadAddedPart(app, implant, im::Part::Crown, report);
        // Three parts are loaded for each implant and the same file is missing for all of them,
        // yet only one report may be added: one in total after the first implant, two after the
        // second.
        ASSERT_EQ(reports.size(), size_t(implant + 1)) << "implant " << implant;
        EXPECT_EQ(reports.back(), QStringList{QStringLiteral("RotationX.stl")});
        // The file for slot 1 is present, so the crown still gets that ring despite the missing
        // one.
        EXPECT_FALSE(app.m_vecCrowns.back().m_vecManipMesh[1].empty());
    }
    // The override outlives the test body while the temporary folder does not, so it must not stay
    // in force for tests that run later in the same process.
    solvane::SetAppBaseFolderOverride(QString());
}

// An abutment's guide quads with s = 2 round its box centre m = (1, 0, 3):
// the axial one stays at its origin, the coronal one turns back by the Z
// angle and the sagittal one on by the X angle, each round m.
TEST(ImplantManipulators, AbutmentGuideQuads)
{
    constexpr float kRad = 0.017453292f;
    // This is the centre of the bounds set below, (0, -1, 2) to (2, 1, 4).
    const Vec3 m(1, 0, 3);
    // Points written as an offset plus m show the turn about the box centre. In the last case (-2,
    // 0, 2) goes to (0, -2, 2) by the rotation and back to (-2, 0, 2) by the Z angle, while the
    // sagittal point ignores the Z angle and stays turned.
    struct Case
    {
        const char* what;
        gfx::Matrix rotation;
        float angleX, angleZ;
        // The ends of the sagittal line are not at a fixed distance from m: 1.2 in the upright and
        // Z angle cases, but 2, the full s, in the two cases where the sagittal quad itself is
        // turned.
        Vec3 coronal0, sagittal1, lineA, lineB;
    };
    const Case cases[] = {
        {"upright", gfx::MatrixIdentity(), 0, 0, Vec3(-2, 0, 2) + m, Vec3(0, 2, 2) + m, Vec3(1, -1.2f, 3),
         Vec3(1, 1.2f, 3)},
        // Turned 90 degrees about X: the YZ quad lies across, (x, y, z) -> (x, -z, y).
        {"X angle 90", gfx::MatrixIdentity(), 90, 0, Vec3(-2, 0, 2) + m, Vec3(0, -2, 2) + m, Vec3(1, 0, 1),
         Vec3(1, 0, 5)},
        // A Z angle of 90 turns the XZ quad back by 90: (x, y, z) -> (y, -x, z).
        {"Z angle 90", gfx::MatrixIdentity(), 0, 90, Vec3(0, 2, 2) + m, Vec3(0, 2, 2) + m, Vec3(1, -1.2f, 3),
         Vec3(1, 1.2f, 3)},
        // The abutment turned 90 about Z with a Z angle of 90: the coronal quad is square again.
        {"turned and angled back", gfx::MatrixRotationAxis(Vec3(0, 0, 1), 90 * kRad), 0, 90, Vec3(-2, 0, 2) + m,
         Vec3(-2, 0, 2) + m, Vec3(3, 0, 3), Vec3(-1, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AbutmentObject a;
        // The bounds are set by hand and no mesh is loaded, so the guide quads depend on the
        // bounds, the rotation and the angles given here.
        a.m_vBoundsMin = Vec3(0, -1, 2);
        a.m_vBoundsMax = Vec3(2, 1, 4);
        a.m_matRotation = c.rotation;
        a.m_fAngle = {{c.angleX, 0, c.angleZ}};
        im::BuildAbutmentGuideQuads(a, 2.0f);
        // The axial values are literals because no case changes them: neither the rotation, the
        // angles nor m enters.
        expectNear(a.m_vGuideQuad[0][0], Vec3(-2, -2, 0), "axial 0");
        expectNear(a.m_vGuideQuad[0][2], Vec3(2, 2, 0), "axial 2");
        expectNear(a.m_vGuideLine[0][0], Vec3(-1.2f, 0, 0), "axial A");
        expectNear(a.m_vGuideLine[0][1], Vec3(1.2f, 0, 0), "axial B");
        expectNear(a.m_vGuideQuad[1][0], c.coronal0, "coronal 0");
        expectNear(a.m_vGuideQuad[2][1], c.sagittal1, "sagittal 1");
        expectNear(a.m_vGuideLine[1][0], c.lineA, "sagittal A");
        expectNear(a.m_vGuideLine[1][1], c.lineB, "sagittal B");
        // The stored matrix carries the X angle alone. In the last case the abutment is turned
        // about Z, and the y axis must still come out unchanged.
        const Vec3 y = gfx::Vec3TransformCoord(Vec3(0, 1, 0), a.m_matSagittalGuideRotation);
        expectNear(y, c.angleX == 90 ? Vec3(0, 0, 1) : Vec3(0, 1, 0), "sagittal rotation kept");
    }
}
