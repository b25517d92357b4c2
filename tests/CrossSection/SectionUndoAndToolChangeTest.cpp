// The cross-section work space through the main window: Undo and Redo step
// the nerve points added in a section view.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CrossSectionPanelFixture.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using gfx::Vec3;
using namespace cstest;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class SectionWorkspace : public CrossSectionPanel
{
protected:
    static QPoint Inside(const CrossSectionView* v, float u, float w)
    {
        const float* rc = v->m_rcSection;
        return QPoint(int(rc[0] + (rc[2] - rc[0]) * u), int(rc[1] + (rc[3] - rc[1]) * w));
    }
    static float Distance(const Vec3& a, const Vec3& b) { return gfx::Vec3Length(a - b); }
    static float Nearest(const std::vector<Vec3>& samples, const Vec3& p)
    {
        float best = 1e30f;
        for (const Vec3& s : samples)
            best = std::min(best, Distance(s, p));
        return best;
    }
};

TEST_F(SectionWorkspace, MainWindowUndoAndRedoStepANervePointAddedInViewSeven)
{
    CrossSectionView* v7 = Shown(7);
    Pano()->m_bCreateNerve = true;
    Pano()->m_nNerveSize = 3;
    Click(v7, Inside(v7, 0.3f, 0.5f));
    Click(v7, Inside(v7, 0.7f, 0.5f));
    const NerveCanal& cur = env.app.m_curNerve;
    ASSERT_EQ(cur.m_controlPoints.size(), 2u);
    const Vec3 a = cur.m_controlPoints[0].m_vPos, b = cur.m_controlPoints[1].m_vPos;
    const float span = Distance(a, b);
    ASSERT_GT(span, 0.0f);
    ASSERT_LT(Nearest(cur.m_samples, b), 0.05f * span);
    EXPECT_EQ(env.app.m_nActiveView, 19);

    // Outside the work spaces that undo, nothing happens.
    env.app.m_nWorkspace = 4;
    env.viewer->Undo();
    EXPECT_EQ(cur.m_controlPoints.size(), 2u);

    env.app.m_nWorkspace = 3;
    env.viewer->Undo();
    ASSERT_EQ(cur.m_controlPoints.size(), 1u);
    ASSERT_EQ(cur.m_panoControlPoints.size(), 1u);
    ExpectNear(cur.m_controlPoints[0].m_vPos, a, 1e-6f);
    // The tube no longer runs to the point taken back.
    EXPECT_GT(Nearest(cur.m_samples, b), 0.5f * span);

    env.viewer->Redo();
    ASSERT_EQ(cur.m_controlPoints.size(), 2u);
    ExpectNear(cur.m_controlPoints[1].m_vPos, b, 1e-6f);
    EXPECT_LT(Nearest(cur.m_samples, b), 0.05f * span);

    // The history's start and end hold.
    env.viewer->Redo();
    EXPECT_EQ(cur.m_controlPoints.size(), 2u);
    env.viewer->Undo();
    env.viewer->Undo();
    EXPECT_TRUE(cur.m_controlPoints.empty());
    env.viewer->Undo();
    EXPECT_TRUE(cur.m_controlPoints.empty());
}

} // namespace
