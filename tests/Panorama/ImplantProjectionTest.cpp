#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "solvaneApp.h"

using gfx::Vec3;
namespace ip = ImplantProjection;

namespace {

// A straight arch along x from -L/2 to L/2 at y = 0, N columns (step L/(N-1)),
// the band W wide: offset curve 1 at y = +W/2, curve 2 at y = -W/2.
PanoramaCurveState straightCurve(float L = 30.0f, int N = 601, float W = 2.0f)
{
    PanoramaCurveState c;
    for (int j = 0; j < N; ++j) {
        const float x = -L / 2 + L / float(N - 1) * float(j);
        CurveSample s, a, b;
        s.m_vWorld = Vec3(x, 0, 0.3f);
        a.m_vWorld = Vec3(x, W / 2, 0.3f);
        b.m_vWorld = Vec3(x, -W / 2, 0.3f);
        c.m_vecSamples.push_back(s);
        c.m_vecOffsetCurve1.push_back(a);
        c.m_vecOffsetCurve2.push_back(b);
    }
    c.m_nColumns = N;
    c.m_fLength = L;
    c.m_fThickness = W;
    return c;
}

std::vector<MeshVertex> mesh(std::initializer_list<Vec3> points)
{
    std::vector<MeshVertex> m;
    for (const Vec3& p : points)
        m.push_back(MeshVertex{p.x, p.y, p.z, 0, 0, 1});
    return m;
}

// One implant: fixture at position with length text, abutment and crown
// of one vertex each at their seats.
void addImplant(solvaneApp& app, Vec3 position, const std::vector<MeshVertex>& fixtureMesh, const QString& length)
{
    app.m_vecFixtures.emplace_back();
    app.m_vecAbutments.emplace_back();
    app.m_vecCrowns.emplace_back();
    FixtureObject& f = app.m_vecFixtures.back();
    f.m_vPosition = position;
    f.m_vecMesh = fixtureMesh;
    f.m_info.m_strLength = length;
}

} // namespace

TEST(ImplantProjection, ColumnsAcrossAndHeight)
{
    const PanoramaCurveState curve = straightCurve();
    const float W = 2.0f;
    // Fixture at the middle of the arch, 10 mm long: e = 0.5, window of ten columns.
    const auto o = ip::Project(curve,
                               mesh({{0, 0, 0}, {0, W / 2, -0.4f}, {0, -W / 2, 0}, {0.25f, 0, 0}, {-0.3f, 0.5f, 0.2f}}),
                               gfx::MatrixIdentity(), Vec3(0, 0, 0), 0.5f);
    ASSERT_EQ(o.points.size(), 5u);
    const struct
    {
        const char* what;
        Vec3 want;
        float tol;
    } cases[] = {
        {"on the curve in the middle column", {0, 0, 0}, 0.011f * W},
        // On the band's edges a vertex is W/2 from every column: it keeps the one before.
        {"on offset curve 1, its own height", {0, W / 2, -0.4f}, 1e-5f},
        {"on offset curve 2", {0, -W / 2, 0}, 0.011f * W},
        {"five columns on: x = j L/(N-1) - L/2", {0.25f, 0, 0}, 0.011f * W},
        {"inside the band", {-0.3f, 0.5f, 0.2f}, 0.011f * W},
    };
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(o.points[k].x, cases[k].want.x, 1e-4f) << cases[k].what;
        EXPECT_NEAR(o.points[k].y, cases[k].want.y, cases[k].tol) << cases[k].what;
        EXPECT_FLOAT_EQ(o.points[k].z, cases[k].want.z) << cases[k].what;
    }
    EXPECT_FLOAT_EQ(o.maxY, W / 2);
    EXPECT_NEAR(o.minY, -W / 2, 0.011f * W);
}

TEST(ImplantProjection, EmptyWhenFarOrWithoutCurve)
{
    const auto m = mesh({{0, 0, 0}});
    EXPECT_TRUE(ip::Project(straightCurve(), m, gfx::MatrixIdentity(), Vec3(0, 1.6f, 0), 0.5f).points.empty());
    EXPECT_FALSE(ip::Project(straightCurve(), m, gfx::MatrixIdentity(), Vec3(0, 1.4f, 0), 0.5f).points.empty());
    PanoramaCurveState noLength = straightCurve();
    noLength.m_fLength = 0.0f;
    EXPECT_TRUE(ip::Project(noLength, m, gfx::MatrixIdentity(), Vec3(0, 0, 0), 0.5f).points.empty());
    EXPECT_TRUE(ip::Project(PanoramaCurveState{}, m, gfx::MatrixIdentity(), Vec3(0, 0, 0), 0.5f).points.empty());
}

// A vertex outside the band takes the nearest point of its cross line;
// nothing of the old sentinel (y = -99.5 W) reaches the outline or the range.
TEST(ImplantProjection, VerticesOutsideTheBandStayOnItsEdge)
{
    const float W = 2.0f;
    const auto o = ip::Project(straightCurve(), mesh({{0, 0, 0}, {0.1f, 1.8f, 0}, {0.1f, -1.9f, 0}}),
                               gfx::MatrixIdentity(), Vec3(0, 0, 0), 0.5f);
    ASSERT_EQ(o.points.size(), 3u);
    EXPECT_FLOAT_EQ(o.points[1].y, W / 2);
    EXPECT_NEAR(o.points[2].y, -W / 2, 0.011f * W);
    EXPECT_GE(o.minY, -W / 2 - 1e-5f);
    EXPECT_LE(o.maxY, W / 2);
}

TEST(ImplantProjection, AVertexOutOfReachKeepsThePreviousColumn)
{
    // Window of two columns each way; the second vertex lies 40 columns on.
    const auto o = ip::Project(straightCurve(), mesh({{0.05f, 0, 0}, {2.0f, 0, 0}}), gfx::MatrixIdentity(),
                               Vec3(0, 0, 0), 0.1f);
    ASSERT_EQ(o.points.size(), 2u);
    EXPECT_NEAR(o.points[1].x, o.points[0].x, 1e-6f);
}

TEST(ImplantProjection, SeatsMoveOnceByTheFixtureMatrix)
{
    const PanoramaCurveState curve = straightCurve();
    solvaneApp app;
    addImplant(app, Vec3(0, 0, 0), mesh({{0, 0, 0}}), QStringLiteral("10.0"));
    FixtureObject& f = app.m_vecFixtures[0];
    // Turned a quarter about y: the seat (0, 0, 0.8) lands at x = 0.8 (twice moved it would be 1.6).
    f.m_matRotation = gfx::MatrixRotationY(90 * 0.017453292f);
    f.m_vecMesh = mesh({{0, 0, 0}});
    AbutmentObject& a = app.m_vecAbutments[0];
    a.m_vPosition = Vec3(0, 0, 0.8f);
    a.m_vecMesh = mesh({{0, 0, 0}});
    a.m_info.m_strLength = QStringLiteral("1.00");
    CrownObject& c = app.m_vecCrowns[0];
    c.m_vPosition = Vec3(0, 0, 0.8f);
    c.m_vecMesh = mesh({{0, 0, 0}});
    f.m_bLockCrown = 1;
    f.m_fPanoMinY = f.m_fPanoMaxY = 55.0f;

    ip::ProjectImplant(curve, app, 0);
    ASSERT_EQ(a.m_vecPanoOutline.size(), 1u);
    EXPECT_NEAR(a.m_vecPanoOutline[0].x, 0.8f, 1e-4f);
    ASSERT_EQ(c.m_vecPanoOutline.size(), 1u);
    EXPECT_NEAR(c.m_vecPanoOutline[0].x, 0.8f, 1e-4f);
    ASSERT_EQ(f.m_vecPanoOutline.size(), 1u);
    EXPECT_NEAR(f.m_fPanoMaxY, 0.0f, 0.011f * 2);

    // A crown not locked to its fixture stands at its own position.
    f.m_bLockCrown = 0;
    c.m_vPosition = Vec3(-1.0f, 0, 0);
    ip::ProjectCrown(curve, app, 0);
    ASSERT_EQ(c.m_vecPanoOutline.size(), 1u);
    EXPECT_NEAR(c.m_vecPanoOutline[0].x, -1.0f, 1e-4f);

    // Index checks: nothing happens for an implant that is not there.
    ip::ProjectImplant(curve, app, 1);
    ip::ProjectImplant(curve, app, -1);
}

// The crown's outline lies where the views draw the crown: with its own turn
// and scale, locked or not. An unlocked crown of an upper-jaw implant carries
// the half turn about y that the fixture was placed with.
TEST(ImplantProjection, TheCrownOutlineFollowsItsTurnAndScale)
{
    const PanoramaCurveState curve = straightCurve();
    const gfx::Matrix halfTurn = gfx::MatrixRotationY(180 * 0.017453292f);
    const struct
    {
        const char* name;
        bool locked;
        gfx::Matrix crownTurn;
        float scale;
        Vec3 seat;
    } cases[] = {
        {"locked, as placed", true, gfx::MatrixIdentity(), 1.0f, Vec3(0, 0, 0.8f)},
        {"unlocked upper jaw", false, halfTurn, 1.0f, Vec3(0, 0, -0.8f)},
        {"locked and turned", true, gfx::MatrixRotationZ(90 * 0.017453292f), 1.0f, Vec3(0, 0, 0.8f)},
        {"unlocked and scaled", false, gfx::MatrixIdentity(), 1.5f, Vec3(0.2f, 0, 0.8f)},
    };
    for (const auto& k : cases) {
        solvaneApp app;
        addImplant(app, Vec3(0, 0, 0), mesh({{0, 0, 0}}), QStringLiteral("10.0"));
        FixtureObject& f = app.m_vecFixtures[0];
        f.m_matRotation = k.locked ? gfx::MatrixIdentity() : halfTurn;
        f.m_bLockCrown = k.locked ? 1 : 0;
        CrownObject& c = app.m_vecCrowns[0];
        c.m_vPosition = k.seat;
        c.m_matRotation = k.crownTurn;
        c.m_fScale = {{k.scale, k.scale, k.scale}};
        c.m_vecMesh = mesh({{0.3f, 0, 0}, {0, 0, 0.3f}, {-0.3f, 0, 0.1f}});
        ip::ProjectCrown(curve, app, 0);
        ASSERT_EQ(c.m_vecPanoOutline.size(), 3u) << k.name;
        const gfx::Matrix drawn = gfx::MatrixScaling(k.scale, k.scale, k.scale) * c.GetWorldMatrix()
                                  * (k.locked ? f.GetWorldMatrix() : gfx::MatrixIdentity());
        for (size_t v = 0; v < 3; ++v) {
            const Vec3 w = gfx::Vec3TransformCoord(Vec3(c.m_vecMesh[v].x, c.m_vecMesh[v].y, c.m_vecMesh[v].z), drawn);
            EXPECT_NEAR(c.m_vecPanoOutline[v].x, w.x, 30.0f / 600.0f) << k.name << ", vertex " << v;
            EXPECT_NEAR(c.m_vecPanoOutline[v].z, w.z, 1e-4f) << k.name << ", vertex " << v;
        }
    }
}

// Abutments and crowns are drawn as wide as they are: every column is open to
// their vertices, whatever the abutment's length. A straight arch of 601
// columns 0.5 mm apart; the parts stand on the fixture in its middle.
TEST(ImplantProjection, AbutmentsAndCrownsKeepTheirWidthAlongTheArch)
{
    const PanoramaCurveState curve = straightCurve();
    const auto width = [](const std::vector<Vec3>& outline) {
        float lo = 1e9f, hi = -1e9f;
        for (const Vec3& p : outline) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return outline.empty() ? 0.0f : hi - lo;
    };
    const struct
    {
        const char* abutmentLength; // mm; the old window was 0.3 of it each way
        float abutmentHalf, crownHalf; // half widths in world units (1 = 10 mm)
    } cases[] = {
        {"5.5", 0.3f, 0.5f},  // a 6 mm abutment under a 10 mm molar crown
        {"8.6", 0.3f, 0.55f}, // the Healing abutment under an 11 mm crown
        {"1.0", 0.2f, 0.2f},  // a short abutment: once its own column alone
    };
    for (const auto& c : cases) {
        solvaneApp app;
        addImplant(app, Vec3(0, 0, 0), mesh({{0, 0, 0}}), QStringLiteral("10.0"));
        app.m_vecFixtures[0].m_bLockCrown = 1;
        AbutmentObject& a = app.m_vecAbutments[0];
        a.m_vPosition = Vec3(0, 0, 0.5f);
        a.m_info.m_strLength = QString::fromLatin1(c.abutmentLength);
        a.m_vecMesh = mesh({{-c.abutmentHalf, 0, 0}, {0, 0.1f, 0.2f}, {c.abutmentHalf, 0, 0}});
        CrownObject& k = app.m_vecCrowns[0];
        k.m_vPosition = Vec3(0, 0, 1.0f);
        k.m_vecMesh = mesh({{-c.crownHalf, 0, 0}, {0, -0.2f, 0.3f}, {c.crownHalf, 0.1f, 0}});
        ip::ProjectImplant(curve, app, 0);
        const float step = 30.0f / 600.0f;
        ASSERT_EQ(a.m_vecPanoOutline.size(), 3u) << c.abutmentLength;
        EXPECT_NEAR(width(a.m_vecPanoOutline), 2 * c.abutmentHalf, step) << "abutment, " << c.abutmentLength << " mm";
        ASSERT_EQ(k.m_vecPanoOutline.size(), 3u) << c.abutmentLength;
        EXPECT_NEAR(width(k.m_vecPanoOutline), 2 * c.crownHalf, step) << "crown on a " << c.abutmentLength
                                                                        << " mm abutment";
        EXPECT_NEAR(k.m_vecPanoOutline[0].x, -c.crownHalf, step);
        EXPECT_NEAR(k.m_vecPanoOutline[2].x, c.crownHalf, step);
    }
}

// An implant whose top stands just outside the band: the abutment and its
// crown are still found along the arch within W/2 plus 0.3 of the
// abutment's length, as the fixture is within W/2 plus half its own, and
// show beside it. A little farther out they are not found.
TEST(ImplantProjection, AbutmentAndCrownNearTheBandsEdgeAreFoundByTheAbutmentsLength)
{
    const PanoramaCurveState curve = straightCurve(); // W = 2
    const struct
    {
        const char* what;
        float seatOff; // the seat's distance from the curve
        bool found;
    } cases[] = {
        {"inside the band", 0.9f, true},
        {"past W/2, within W/2 + e", 1.05f, true},  // e = 5.5 mm x 0.3 = 0.165
        {"past W/2 + e", 1.2f, false},
    };
    for (const auto& k : cases) {
        solvaneApp app;
        addImplant(app, Vec3(0, k.seatOff, 0), mesh({{0, 0, 0}}), QStringLiteral("10.0"));
        app.m_vecFixtures[0].m_bLockCrown = 1;
        AbutmentObject& a = app.m_vecAbutments[0];
        a.m_vPosition = Vec3(0, 0, 0.5f);
        a.m_info.m_strLength = QStringLiteral("5.5");
        a.m_vecMesh = mesh({{0, 0, 0}});
        CrownObject& c = app.m_vecCrowns[0];
        c.m_vPosition = Vec3(0, 0, 1.0f);
        c.m_vecMesh = mesh({{0, 0, 0}});
        ip::ProjectImplant(curve, app, 0);
        EXPECT_EQ(app.m_vecFixtures[0].m_vecPanoOutline.size(), 1u) << k.what << ": the fixture";
        EXPECT_EQ(a.m_vecPanoOutline.size(), k.found ? 1u : 0u) << k.what << ": the abutment";
        EXPECT_EQ(c.m_vecPanoOutline.size(), k.found ? 1u : 0u) << k.what << ": the crown";
        if (k.found && !a.m_vecPanoOutline.empty() && !c.m_vecPanoOutline.empty()) {
            EXPECT_NEAR(a.m_vecPanoOutline[0].x, 0.0f, 1e-4f) << k.what;
            EXPECT_NEAR(c.m_vecPanoOutline[0].x, 0.0f, 1e-4f) << k.what;
        }
    }
}
