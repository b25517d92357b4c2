#include <gtest/gtest.h>

#include "Views/NerveEngine.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "solvaneApp.h"

#include <cmath>

using gfx::Vec3;

namespace {

// A straight curve along x of 200 level points over length 6, slab 1 thick;
// offset curve 1 lies on the -y side (the normal of +x is (0,-1,0)).
PanoramaCurveState StraightCurve()
{
    PanoramaCurveState c;
    for (int i = 0; i < 200; ++i) {
        CurveSample s;
        s.m_vWorld = Vec3(-3 + i * 0.03f, 0, 0);
        c.m_vecSamples.push_back(s);
        c.m_vecLevelPoints.push_back(s);
        CurveSample a = s, b = s;
        a.m_vWorld.y = -0.5f;
        b.m_vWorld.y = 0.5f;
        c.m_vecOffsetCurve1.push_back(a);
        c.m_vecOffsetCurve2.push_back(b);
    }
    c.m_nColumns = 200;
    c.m_fLength = 6;
    return c;
}

} // namespace

TEST(NerveEngine, ProjectsAlongAndAcrossTheCurve)
{
    const PanoramaCurveState c = StraightCurve();
    struct Case { Vec3 p; Vec3 expect; } cases[] = {
        {Vec3(-3 + 40 * 0.03f, 0, 0.7f), Vec3(-1.8f, 0, 0.7f)},
        {Vec3(-3 + 40 * 0.03f, 0.2f, 0), Vec3(-1.8f, -0.2f, 0)}, // nearer offset curve 2
        {Vec3(-3 + 40 * 0.03f, -0.2f, 0), Vec3(-1.8f, 0.2f, 0)},
        {Vec3(-3, 0, 0), Vec3(-3, 0, 0)},
    };
    for (const auto& k : cases) {
        Vec3 q;
        ASSERT_TRUE(NerveEngine::ProjectToPanorama(c, k.p, &q));
        EXPECT_NEAR(q.x, k.expect.x, 1e-4);
        EXPECT_NEAR(q.y, k.expect.y, 1e-4);
        EXPECT_NEAR(q.z, k.expect.z, 1e-6);
    }
}

TEST(NerveEngine, CurvesWithoutTwoLevelPointsGiveNoPanoramaCopy)
{
    PanoramaCurveState c = StraightCurve();
    c.m_vecLevelPoints.resize(1);
    Vec3 q;
    EXPECT_FALSE(NerveEngine::ProjectToPanorama(c, Vec3(0, 0, 0), &q));
    std::vector<NerveCanal> canals(1);
    canals[0].m_samples = {Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0.2f, 0, 0)};
    canals[0].m_controlPoints.resize(2);
    canals[0].m_panoSamples = {Vec3(9, 9, 9)};
    NerveEngine::ProjectSamples(c, canals);
    NerveEngine::ProjectControlPoints(c, canals);
    EXPECT_TRUE(canals[0].m_panoSamples.empty());
    EXPECT_TRUE(canals[0].m_panoControlPoints.empty());
    EXPECT_EQ(canals[0].m_nPanoTubeVertexCount, 0);
}

TEST(NerveEngine, TubeSizes)
{
    for (int n : {0, 1, 2, 3, 10}) {
        NerveCanal canal;
        canal.m_fRadius = 0.1f;
        for (int i = 0; i < n; ++i)
            canal.m_panoSamples.push_back(Vec3(-1 + 0.1f * i, 0.05f * i, 0.3f));
        NerveEngine::BuildPanoramaTube(canal);
        const int expected = n > 2 ? (n - 2) * 36 * 9 : 0;
        EXPECT_EQ(canal.m_nPanoTubeVertexCount, expected) << n;
        EXPECT_EQ(int(canal.m_panoTube.size()), expected) << n;
        // Every ring vertex lies one radius from its centre line point.
        for (size_t v = 0; v + 9 <= canal.m_panoTube.size(); v += 9) {
            const size_t seg = v / (36 * 9);
            const Vec3 a = canal.m_panoTube[v + 1].m_vPos;
            EXPECT_NEAR(gfx::Vec3Length(a - canal.m_panoSamples[seg]), 0.1f, 1e-4);
            EXPECT_EQ(canal.m_panoTube[v + 8].m_vPos, canal.m_panoSamples[seg]);
        }
    }
    // Samples in line with the origin still give a ring of the radius.
    NerveCanal canal;
    canal.m_panoSamples = {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)};
    NerveEngine::BuildPanoramaTube(canal);
    ASSERT_EQ(canal.m_nPanoTubeVertexCount, 324);
    for (const TubeVertex& t : canal.m_panoTube)
        EXPECT_FALSE(std::isnan(t.m_vPos.y) || std::isnan(t.m_vNormal.x));
}
