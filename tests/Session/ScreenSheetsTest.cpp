// Sheets for a person to look at, written only when SOLVANE_SHOTS_DIR names
// a folder: every panel button's face with its tooltip, the open tool boxes
// of the work spaces, and the MPR axial view with a measurement of every kind
// (the region's statistics beside a distance) at the window size that
// SOLVANE_SHOTS_SIZE gives; and every work space at one fixed state, to
// compare two builds picture by picture. A tool, not a test: they assert
// nothing and stay out of every run unless asked for with
// --gtest_also_run_disabled_tests --gtest_filter='ScreenSheets.*'.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

#include "SampleWindow.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Measure/MeasureDrawer.h"
#include "Views/Measure/MeasureEngine.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaView.h"

namespace {

using namespace sessiontest;

class ScreenSheets : public SampleWindow
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("SOLVANE_SHOTS_DIR").isEmpty())
            GTEST_SKIP() << "SOLVANE_SHOTS_DIR not set";
        SampleWindow::SetUp();
    }
    QString Size() const { return QStringLiteral("%1x%2").arg(window->width()).arg(window->height()); }
};

MeasurementRecord Record(int kind, const std::vector<gfx::Vec3>& points)
{
    MeasurementRecord r;
    r.m_nKind = kind;
    std::vector<MeasurePoint>* list = MeasurePointsOf(r);
    for (const gfx::Vec3& p : points) {
        MeasurePoint mp;
        mp.m_vPos = p;
        list->push_back(mp);
    }
    return r;
}

// A record of every kind on a view, placed by fractions of the view's size:
// a region's label where a distance's label starts, a four-point angle at the
// right edge and a note at the foot of the left edge.
template <class View>
void AddEveryKind(View& view, MeasureEngine& engine)
{
    MeasureViewHost& host = view;
    const auto W = [&view, &host](double fx, double fy) {
        return host.ScreenToWorld(float(view.width() * fx), float(view.height() * fy));
    };
    std::vector<MeasurementRecord>& list = engine.m_vecMeasurements;
    MeasurementRecord distance = Record(kMeasureDistance, {W(0.30, 0.40), W(0.50, 0.40)});
    distance.m_distance.m_vLabelPos = W(0.50, 0.40);
    list.push_back(distance);
    MeasurementRecord region = Record(kMeasureRect, {W(0.35, 0.38), W(0.505, 0.38), W(0.505, 0.55), W(0.35, 0.55)});
    region.m_rect.m_vLabelPos = W(0.505, 0.38);
    list.push_back(region);
    MeasurementRecord angle = Record(kMeasureAngle3, {W(0.20, 0.75), W(0.30, 0.65), W(0.40, 0.75)});
    angle.m_angle.m_vLabelPos = W(0.40, 0.75);
    list.push_back(angle);
    MeasurementRecord path = Record(kMeasureLines, {W(0.55, 0.70), W(0.62, 0.62), W(0.70, 0.72)});
    path.m_lines.m_vLabelPos = W(0.55, 0.70);
    list.push_back(path);
    list.push_back(Record(kMeasurePolygon, {W(0.70, 0.20), W(0.80, 0.22), W(0.78, 0.32), W(0.68, 0.30)}));
    list.push_back(Record(kMeasureCircle, {W(0.20, 0.25), W(0.25, 0.25)}));
    list.push_back(Record(kMeasureArrow, {W(0.60, 0.88), W(0.68, 0.80)}));
    MeasurementRecord angle4 = Record(kMeasureAngle4, {W(0.88, 0.50), W(0.985, 0.45)});
    angle4.m_angle4.m_points2 = Record(kMeasureAngle4, {W(0.88, 0.60), W(0.985, 0.62)}).m_angle4.m_points;
    list.push_back(angle4);
    MeasurementRecord note;
    note.m_nKind = kMeasureText;
    note.m_text.m_anchor.m_vPos = W(0.06, 0.97);
    note.m_text.m_strText = QStringLiteral("Note: lingual plate thin");
    list.push_back(note);
}

} // namespace

TEST_F(ScreenSheets, DISABLED_ButtonFacesWithTheirTooltips)
{
    for (const PanelGroup& g : PanelGroups())
        FaceSheet(g).save(QDir(qEnvironmentVariable("SOLVANE_SHOTS_DIR"))
                              .filePath(QStringLiteral("faces-%1.png").arg(g.file)));
}

TEST_F(ScreenSheets, DISABLED_ToolBoxesAndMeasurementsOfEveryKind)
{
    // The panorama work space with its 3D Tools, 3D Control and Clipping boxes open.
    Panel()->onBnclicked3DToolFullButton();
    Settle(150);
    if (!Panel()->m_p3DToolBox || !Panel()->m_p3DToolBox->isVisible())
        Panel()->onBnClicked3DToolButton();
    Panel()->onBnClicked3DControlButton();
    Panel()->onBnclicked3DClipingButton();
    Settle(300);
    Shot("boxes-panorama-" + Size());

    // The MPR work space: the clipping panel open and every kind of measurement
    // on the axial view, the region's label where the distance's label starts,
    // the four-point angle at the right edge and a note under Slice Info.
    ClickTab(1);
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    mpr->OnBnClickedClipping();
    MPRAxialView* axial = mpr->GetAxialView();
    AddEveryKind(*axial, axial->Measure());
    window->GetMPRManager()->RefreshViews(0, 0, 0);
    Settle(400);
    Shot("mpr-measurements-" + Size());

    ClickTab(2);
    Shot("cross-section-" + Size());
    CrossSectionView* section = window->GetCrossSectionManager()->GetCrossSectionWidget()->Section(4);
    if (section) {
        AddEveryKind(*section, section->Measure());
        window->GetCrossSectionManager()->UpdateViews(0, 0, 0);
        Settle(400);
        Shot("cross-section-measurements-" + Size());
    }

    // The panorama with every kind, beside the Implant Info panel.
    ClickTab(0);
    if (PanoramaView* pano = Panel()->GetPanoramaView()) {
        // The work space opens on the thick-slab panorama, which hides this one.
        if (!pano->isVisible())
            Panel()->m_pSuperPanoButton->click();
        Settle(100);
        AddEveryKind(*pano, pano->Measure());
        Manager()->UpdateViews(0, 0, 0);
        Settle(400);
        Shot("panorama-measurements-" + Size());
    }
}

// Every work space of the sample study at one state, in a 1920 x 1080
// window: the arch drawn through the jaw, a distance on the panorama and one
// on the MPR axial view. Nothing moves between the pictures (the pointer
// rests off the views, the text cursor does not blink), so two runs of one
// build give the same pictures and two builds differ where they draw
// differently.
TEST_F(ScreenSheets, DISABLED_EveryWorkSpace)
{
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    QCursor::setPos(1, 1);
    window->setGeometry(0, 0, 1920, 1080);
    Settle(400);
    ASSERT_EQ(app.m_nWorkspace, 1) << "the study opens in the panorama work space";
    ASSERT_NO_FATAL_FAILURE(DrawCurve());

    // A distance measured on the single-layer panorama with the tool panel's Distance tool.
    PanoramaView* pano = Panel()->GetPanoramaView();
    if (!pano->isVisible())
        Panel()->m_pSuperPanoButton->click();
    Settle(100);
    ASSERT_TRUE(pano->isVisible());
    const QRect image = pano->SliceScreenRect() & pano->rect();
    const auto P = [image](double fx, double fy) {
        return QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * fy));
    };
    QPushButton* distanceTool = nullptr;
    for (QPushButton* b : window->GetMainToolManager()->findChildren<QPushButton*>())
        if (!distanceTool && b->toolTip() == QLatin1String("Distance"))
            distanceTool = b;
    ASSERT_TRUE(distanceTool && distanceTool->isEnabled());
    distanceTool->click();
    Settle();
    Click(pano, P(0.40, 0.60));
    Click(pano, P(0.60, 0.60));
    Settle();
    ASSERT_EQ(pano->Measure().m_vecMeasurements.size(), 1u);

    SelectPanoramaWorkspace();
    Shot("workspace-1-panorama");
    SelectImplantWorkspace();
    Shot("workspace-2-implant");

    ClickTab(1);
    // Placed in the study's own measure, not the view's pixels: the view may
    // still be taking its final size when the tab has just been clicked.
    MPRAxialView* axial = window->GetMPRManager()->GetMPRWidget()->GetAxialView();
    // The volume's centre is the world's origin; the slice's height is the view's.
    const gfx::Vec3 centre(0, 0, axial->ScreenToWorld(float(axial->width()) / 2, float(axial->height()) / 2).z);
    const float ex = app.m_volumeInfo.extent[0], ey = app.m_volumeInfo.extent[1];
    const gfx::Vec3 from = centre + gfx::Vec3(-0.25f * ex, -0.1f * ey, 0), to = centre + gfx::Vec3(0.05f * ex, -0.1f * ey, 0);
    MeasurementRecord distance = Record(kMeasureDistance, {from, to});
    distance.m_distance.m_vLabelPos = to;
    axial->Measure().m_vecMeasurements.push_back(distance);
    window->GetMPRManager()->RefreshViews(0, 0, 0);
    Settle(400);
    Shot("workspace-3-mpr");

    ClickTab(2);
    Shot("workspace-4-cross-section");
    ClickTab(3);
    Shot("workspace-5-report");
    QApplication::setCursorFlashTime(flashTime);
}
