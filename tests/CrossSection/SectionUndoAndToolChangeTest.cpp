// The cross-section work space through the main window: Undo and Redo step
// the nerve points added in a section view, and choosing another tool ends a
// polygon or polyline still being drawn in a section view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "CrossSectionPanelFixture.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Settings/UserLog.h"
#include "Views/CrossSection/CrossSection1View.h"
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
    ToolGroupButtons* Buttons() { return env.viewer->GetMainToolManager()->m_pGroupButtons; }
    // Three points placed, the pointer on a fourth: the moving end.
    void DrawOpen(CrossSectionView* v)
    {
        Click(v, Inside(v, 0.3f, 0.3f));
        Click(v, Inside(v, 0.7f, 0.3f));
        Click(v, Inside(v, 0.7f, 0.7f));
        Send(v, QEvent::MouseMove, Inside(v, 0.3f, 0.7f), Qt::NoButton);
    }
    CrossSectionView* PanoramaSpaceSlot1()
    {
        CrossSectionView* v = Pano()->GetPanoramaWidget()->GetCrossSection1View();
        v->setParent(nullptr);
        v->resize(400, 300);
        v->RenderScene();
        return v;
    }
};

// Ctrl+Z and Ctrl+Y undo and redo in the panorama and implant work spaces
// only: in the cross-section, MPR and report work spaces a nerve point
// added in view seven stays.
TEST_F(SectionWorkspace, MainWindowUndoAndRedoLeaveANervePointAddedInViewSeven)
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

    for (const int workspace : {3, 0, 4}) {
        SCOPED_TRACE(workspace);
        env.app.m_nWorkspace = workspace;
        env.viewer->Undo();
        ASSERT_EQ(cur.m_controlPoints.size(), 2u);
        env.viewer->Redo();
        env.viewer->Undo();
        ASSERT_EQ(cur.m_controlPoints.size(), 2u);
        ExpectNear(cur.m_controlPoints[1].m_vPos, b, 1e-6f);
        EXPECT_LT(Nearest(cur.m_samples, b), 0.05f * span) << "the tube still runs to the second point";
    }
}

TEST_F(SectionWorkspace, ChoosingAnotherToolEndsTheOpenOutlineOfASectionView)
{
    struct Case
    {
        const char* name;
        int kind;
        int slot;
    };
    const Case cases[] = {{"polygon", kMeasurePolygon, 5}, {"polyline", kMeasureLines, 8}, {"polygon", kMeasurePolygon, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolGroupButtons* g = Buttons();
        QPushButton* tool = c.kind == kMeasurePolygon ? g->m_pBtnArea : g->m_pBtnPath;
        tool->click();
        ASSERT_EQ(Pano()->m_nToolKind, c.kind);
        CrossSectionView* v = Shown(c.slot);
        DrawOpen(v);
        ASSERT_TRUE(Pano()->m_bAnnotationInProgress);
        const MeasurementRecord& r = v->m_vecMeasurements.back();
        const std::vector<MeasurePoint>& pts = c.kind == kMeasurePolygon ? r.m_polygon.m_points : r.m_lines.m_points;
        const size_t before = pts.size();
        ASSERT_EQ(before, 4u);
        const Vec3 third = pts[2].m_vPos;

        g->m_pBtnArrow->click();
        EXPECT_FALSE(Pano()->m_bAnnotationInProgress);
        if (c.kind == kMeasurePolygon) {
            ASSERT_EQ(pts.size(), before);
            ExpectNear(pts.back().m_vPos, pts.front().m_vPos, 0.0f);
        } else {
            ASSERT_EQ(pts.size(), before - 1);
            ExpectNear(pts.back().m_vPos, third, 0.0f);
        }
        // The tool chosen is armed all the same.
        EXPECT_EQ(Pano()->m_nToolKind, kMeasureArrow);
        EXPECT_TRUE(Pano()->m_bAnnotationMode);
        EXPECT_TRUE(g->m_pBtnArrow->isChecked());
        EXPECT_FALSE(tool->isChecked());
        g->m_pBtnArrow->click(); // off again
    }
}

// Slot 1 stands in both work spaces under one code: ending the drawing in
// one must leave the other's finished polyline as it is.
TEST_F(SectionWorkspace, EndingAPolylineLeavesTheOtherWorkspacesSlotAlone)
{
    ToolGroupButtons* g = Buttons();
    env.app.m_nWorkspace = 1;
    CrossSectionView* panoSpace = PanoramaSpaceSlot1();
    g->m_pBtnPath->click();
    DrawOpen(panoSpace);
    g->m_pBtnArrow->click();
    ASSERT_EQ(panoSpace->m_vecMeasurements.size(), 1u);
    const std::vector<MeasurePoint> kept = panoSpace->m_vecMeasurements[0].m_lines.m_points;
    ASSERT_EQ(kept.size(), 3u);
    g->m_pBtnArrow->click();

    env.app.m_nWorkspace = 3;
    CrossSectionView* crossSpace = Shown(1);
    ASSERT_NE(crossSpace, panoSpace);
    g->m_pBtnPath->click();
    DrawOpen(crossSpace);
    g->m_pBtnArrow->click();
    ASSERT_EQ(crossSpace->m_vecMeasurements.size(), 1u);
    EXPECT_EQ(crossSpace->m_vecMeasurements[0].m_lines.m_points.size(), 3u);
    const std::vector<MeasurePoint>& now = panoSpace->m_vecMeasurements[0].m_lines.m_points;
    ASSERT_EQ(now.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        ExpectNear(now[i].m_vPos, kept[i].m_vPos, 0.0f);
}

// The usage log gathers what the views and the report page count: a line
// profile opened in cross-section view 0, 1 or 2 of either work space, the
// report page's layout slots and its arrows and texts.
TEST_F(SectionWorkspace, UsageLogGathersSectionLineProfilesAndReportUses)
{
    ToolGroupButtons* g = Buttons();
    // The profile's window is modal: close each one as it opens.
    int profilesShown = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++profilesShown;
            modal->close();
        }
    });
    closer.start(20);
    const auto profile = [&](CrossSectionView* v) {
        g->m_pBtnLineProfile->click();
        Click(v, Inside(v, 0.3f, 0.4f));
        Click(v, Inside(v, 0.7f, 0.6f));
    };
    env.app.m_nWorkspace = 3;
    profile(Shown(0));
    profile(Shown(2));
    profile(Shown(2));
    env.app.m_nWorkspace = 1;
    profile(PanoramaSpaceSlot1());
    closer.stop();
    EXPECT_EQ(profilesShown, 4);

    ReportWidget* report = env.viewer->GetReportManager()->GetReportWidget();
    ASSERT_NE(report, nullptr);
    report->Layout3();
    report->Layout3();
    report->Layout7();
    // One arrow (two presses) and one text (a right press counts and places nothing).
    const auto press = [report](QPointF at, Qt::MouseButton button) {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
        e.setScenePos(at);
        e.setButton(button);
        e.setButtons(button);
        QApplication::sendEvent(report->m_pScene, &e);
    };
    report->DrawTheLine();
    press(QPointF(10, 10), Qt::LeftButton);
    press(QPointF(80, 40), Qt::LeftButton);
    report->DrawTheText();
    press(QPointF(30, 30), Qt::RightButton);
    const int arrows = 1, texts = 1;
    EXPECT_EQ(report->GetArrowCount(), arrows);
    EXPECT_EQ(report->GetTextCount(), texts);
    EXPECT_EQ(report->GetLayoutCount(2), 2);
    EXPECT_EQ(report->GetLayoutCount(6), 1);

    QFile::remove(UserLog::LogFilePath());
    env.viewer->GatherUsageLog();
    QFile log(UserLog::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const struct
    {
        const char* leaf;
        int count;
    } expected[] = {{"C0_LineProFile", 1}, {"C1_LineProFile", 1}, {"C2_LineProFile", 2}, {"C0_Arrow", 0},
                    {"C2_Distance", 0},    {"Layout1", 0},        {"Layout3", 2},        {"Layout7", 1},
                    {"arrow_count", arrows}, {"text_count", texts}};
    for (const auto& e : expected) {
        const QByteArray element = QStringLiteral("<%1>%2</%1>").arg(e.leaf).arg(e.count).toUtf8();
        EXPECT_TRUE(text.contains(element)) << element.toStdString();
    }
}

} // namespace
