// The panorama image views on a phantom study opened through the
// application, read back pixel by pixel under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Dialogs/LineProfileDialog.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "Utils/BaseFolder.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaLines.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/ShownBox.h"
#include "Settings/StyleSheetUI.h"
#include "RodPhantomFixture.h"

using gfx::Vec3;
using solvane::test::PhantomSpec;
using namespace rodphantom;

TEST_F(PanoramaViewGl, RodAlongTheArchLandsOnItsImageRow)
{
    const QImage im = frame();
    const float H = axial->m_curve.m_fHeight;
    // The rod's middle height: between slices 20 and 23, texel centres at (i + 0.5) / 32.
    const float w = (float(kRodLow + kRodHigh) / 2 + 0.5f) / float(kSlices);
    const float z = (w - 0.5f) * H;
    const float L = axial->m_curve.m_fLength;
    int onRow = 0;
    for (float fx : {-0.35f, -0.2f, 0.0f, 0.2f, 0.35f}) {
        const QPoint c = screenOf(Vec3(fx * L, view->m_vecImageCorner[0].y, z));
        // The brightest row of this column lies on the rod's row.
        int best = -1, bestY = -1;
        for (int y = 0; y < im.height(); ++y)
            if (grey(im, c.x(), y) > best) {
                best = grey(im, c.x(), y);
                bestY = y;
            }
        const float rowPixels = float(im.height()) / view->m_fZoom * (H / float(kSlices));
        EXPECT_NEAR(bestY, c.y(), 2.0f * rowPixels + 1) << "column at " << fx;
        if (std::abs(bestY - c.y()) <= 2.0f * rowPixels + 1)
            ++onRow;
        EXPECT_GT(best, grey(im, c.x(), c.y() + int(4 * rowPixels)) + 60) << "the rod stands out";
    }
    EXPECT_EQ(onRow, 5);
}

TEST_F(PanoramaViewGl, ReformationMatchesTrilinearSamplesOfTheRamp)
{
    const QImage im = frame();
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const float* e = env.app.m_volumeInfo.extent;
    const int n = int(cols.size());
    const float H = axial->m_curve.m_fHeight;
    int checked = 0;
    for (float fu : {0.15f, 0.3f, 0.5f, 0.7f, 0.85f})
        for (float fv : {0.1f, 0.45f, 0.9f}) { // off the rod's slices and the axial line
            const float x = view->m_rcImage[0] + fu * (view->m_rcImage[2] - view->m_rcImage[0]);
            const float y = view->m_rcImage[1] + fv * (view->m_rcImage[3] - view->m_rcImage[1]);
            // The column under the pixel centre and the height fraction there.
            const float u = (x + 0.5f - view->m_rcImage[0]) / (view->m_rcImage[2] - view->m_rcImage[0]);
            const float t = u * float(n - 1);
            const int i = std::clamp(int(t), 0, n - 2);
            const Vec3 world = cols[size_t(i)].m_vWorld + (cols[size_t(i) + 1].m_vWorld - cols[size_t(i)].m_vWorld) * (t - float(i));
            const float w = 1.0f - (y + 0.5f - view->m_rcImage[1]) / (view->m_rcImage[3] - view->m_rcImage[1]);
            (void)H;
            // Texture coordinate to voxel index: texel centres at (k + 0.5) / dims.
            const double vx = (world.x / e[0] + 0.5) * kCols - 0.5;
            const double vy = kRows - 1 - ((world.y / e[1] + 0.5) * kRows - 0.5);
            const double vz = double(w) * kSlices - 0.5;
            const float expect = expectedGrey(Ramp(vx, vy, vz));
            EXPECT_NEAR(grey(im, int(x), int(y)), expect, 6) << "u " << fu << " v " << fv;
            ++checked;
        }
    EXPECT_EQ(checked, 15);
}

TEST_F(PanoramaViewGl, WheelStepsTheLayerAndTheImageCornersFollow)
{
    const QPoint c(320, 160);
    QWheelEvent e(QPointF(c), QPointF(view->mapToGlobal(c)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &e);
    EXPECT_NEAR(axial->m_curve.m_fLevel, 0.511f, 1e-6);
    const float T = axial->m_curve.m_fThickness;
    EXPECT_NEAR(view->m_vecImageCorner[0].y, (1 - 0.511f) * T - T / 2, 1e-5);
    // The columns moved onto the new layer.
    const auto& a = axial->m_curve.m_vecOffsetCurve1[10].m_vWorld;
    const auto& b = axial->m_curve.m_vecOffsetCurve2[10].m_vWorld;
    const Vec3 expect = a + (b - a) * 0.511f;
    EXPECT_NEAR(axial->m_curve.m_vecLevelPoints[10].m_vWorld.x, expect.x, 1e-5);
}

TEST_F(PanoramaViewGl, DraggingTheLinesMovesTheSectionIndexAndTheAxialLevel)
{
    const int n = int(axial->m_curve.m_vecSamples.size());
    const int k = int(axial->m_curve.m_vecRowPoints.size());
    // Grab the section line away from the axial line and drag it right.
    const QPoint start = screenOf(Vec3(view->m_vecCSLine[0].x, 0, view->m_vecImageCorner[0].z * 0.8f));
    send(view, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bHoverCSLine);
    const int s0 = axial->m_nSectionIndex;
    send(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->m_bPickCSLine);
    const QPoint to = start + QPoint(40, 0);
    send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    const float width = view->m_rcImage[2] - view->m_rcImage[0];
    EXPECT_NEAR(axial->m_nSectionIndex, s0 + int(float(n) * 40 / width), 1);
    send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->m_bPickCSLine);
    // The line is drawn at its new column.
    view->RenderScene();
    EXPECT_NEAR(view->m_vecCSLine[0].x,
                CurveColumns::ImageX(n, axial->m_curve.m_fLength, float(axial->m_nSectionIndex)), 1e-4);

    // The axial line, grabbed at a quarter of the image width, moves the axial level.
    const float h0 = env.app.m_mprPlaneQuads[1][0].z;
    const QPoint a = screenOf(Vec3(view->m_vecImageCorner[0].x * 0.5f, 0, h0));
    send(view, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bHoverAxialLine);
    send(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    const QPoint up = a - QPoint(0, 30);
    send(view, QEvent::MouseMove, up, Qt::NoButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
    const float h1 = env.app.m_mprPlaneQuads[1][0].z;
    EXPECT_GT(h1, h0);
    EXPECT_EQ(axial->m_nSectionRow, std::clamp(int(float(k) * (float(up.y()) - view->m_rcImage[3])
                                                    / (view->m_rcImage[1] - view->m_rcImage[3])), 0, k - 1));
}

// A release over a line ends its drag with the arrow; the next move over
// the line shows the line's cursor again.
TEST_F(PanoramaViewGl, AReleaseOverALineShowsTheArrow)
{
    const QPoint on = screenOf(Vec3(view->m_vecCSLine[0].x, 0, view->m_vecImageCorner[0].z * 0.8f));
    send(view, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bHoverCSLine);
    ASSERT_NE(view->cursor().shape(), Qt::ArrowCursor) << "the line's cursor while over it";
    const QCursor overLine = view->cursor();
    send(view, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "after the release over the line";
    send(view, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->cursor().shape(), overLine.shape()) << "the next move over the line";
}

TEST_F(PanoramaViewGl, ClicksInNerveModeTraceACanalShownInThePanorama)
{
    manager->m_bCreateNerve = true;
    // Above the middle, so a canal drawn upside down would show elsewhere.
    const float y = view->m_rcImage[1] + 0.3f * (view->m_rcImage[3] - view->m_rcImage[1]);
    const QPoint a(int(view->m_rcImage[0] + 0.3f * (view->m_rcImage[2] - view->m_rcImage[0])), int(y));
    const QPoint b(int(view->m_rcImage[0] + 0.6f * (view->m_rcImage[2] - view->m_rcImage[0])), int(y));
    for (QPoint p : {a, b}) {
        send(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    const NerveCanal& cur = env.app.m_curNerve;
    ASSERT_EQ(cur.m_controlPoints.size(), 2u);
    EXPECT_EQ(cur.m_samples.size(), 80u);
    EXPECT_EQ(cur.m_panoTube.size(), 25272u);
    // The tube is drawn in its colour between the two points.
    view->RenderScene();
    const QImage im = frame();
    const QPoint mid((a.x() + b.x()) / 2, int(y));
    const QRgb c = im.pixel(mid);
    EXPECT_GT(qRed(c), qGreen(c) + 40) << "nerve red over the grey image";
    const QRgb mirrored = im.pixel(mid.x(), int(view->m_rcImage[1] + 0.7f * (view->m_rcImage[3] - view->m_rcImage[1])));
    EXPECT_LT(qRed(mirrored), qGreen(mirrored) + 10);
    // Its volume points stand at the clicked height.
    const float H = axial->m_curve.m_fHeight;
    EXPECT_NEAR(cur.m_controlPoints[0].m_vPos.z, H * 0.2f, H / 50);
    EXPECT_NEAR(cur.m_panoControlPoints[0].m_vPos.z, H * 0.2f, H / 50);
    // The tangent view, standing at the last point's column, shows the canal through its plane.
    PanoramaTangentView* tangent = panel->GetTangentView();
    // Wide enough for the whole plane at this zoom, which sets the scale.
    tangent->setParent(nullptr);
    tangent->resize(900, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    ASSERT_TRUE(tangent->SwapChain());
    const QImage t = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
    int red = 0, traceRed = 0;
    for (int ty = 0; ty < t.height(); ++ty)
        for (int tx = 0; tx < t.width(); ++tx) {
            const QRgb c = t.pixel(tx, ty);
            if (qRed(c) > qGreen(c) + 60) {
                ++red;
                // The canal being traced is dark red (0.58, 0.02, 0.02).
                traceRed += std::abs(qRed(c) - 148) <= 8 && qGreen(c) <= 12 && qBlue(c) <= 12;
            }
        }
    EXPECT_GT(red, 20) << "the canal crosses the tangent plane";
    EXPECT_GT(traceRed, red / 2) << "in the colour of a canal being traced";
    // Closing the study drops the canals and the history of their point moves.
    env.app.m_vecNerveHistory.push_back(NerveHistoryEntry{});
    env.app.m_nNerveHistoryCursor = 1;
    // A double click ends the canal and stores it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, b, view->mapToGlobal(b), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    EXPECT_FALSE(manager->m_bCreateNerve);
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    EXPECT_TRUE(env.app.m_curNerve.m_controlPoints.empty());
    env.app.CloseStudy();
    EXPECT_TRUE(env.app.m_vecNerves.empty());
    EXPECT_TRUE(env.app.m_vecNerveHistory.empty());
    EXPECT_EQ(env.app.m_nNerveHistoryCursor, 0);
}

TEST_F(PanoramaViewGl, TangentAndSuperPanoramaViewsShowTheirImages)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    // Wide enough for the whole plane at this zoom, which sets the scale.
    tangent->setParent(nullptr);
    tangent->resize(900, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    ASSERT_TRUE(tangent->SwapChain());
    const QImage t = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
    // The slab's centre shows the ramp's value there, not the background.
    EXPECT_NE(qRed(t.pixel(150, 150)), 6);

    PanoramaSuperPano* sp = panel->GetSuperPano();
    sp->setParent(nullptr);
    sp->resize(640, 320);
    sp->show();
    sp->RenderScene();
    ASSERT_TRUE(sp->SwapChain());
    const QImage s = apptest::readImage(*env.app.m_pDevice, *sp->SwapChain());
    const int cx = int(0.5f * (sp->m_rcImage[0] + sp->m_rcImage[2]));
    const int cy = int(0.5f * (sp->m_rcImage[1] + sp->m_rcImage[3]));
    EXPECT_NE(s.pixel(cx, cy), QColor(6, 7, 8).rgb());
    EXPECT_FLOAT_EQ(sp->m_fZoom, view->m_fZoom) << "the super-panorama shares the panorama's zoom";
}

namespace {

void Key(QWidget* w, QEvent::Type type, int key)
{
    QKeyEvent e(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Largest red excess over green in a 5 px wide strip about column x, rows y0..y1.
int RedExcess(const QImage& im, int x, int y0, int y1)
{
    int best = -255;
    for (int y = y0; y <= y1; ++y)
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx >= 0 && x + dx < im.width() && y >= 0 && y < im.height())
                best = std::max(best, qRed(im.pixel(x + dx, y)) - qGreen(im.pixel(x + dx, y)));
    return best;
}

} // namespace

TEST_F(PanoramaViewGl, WheelInASectionViewMovesTheSectionLineThePanoramaDraws)
{
    const int n = int(axial->m_curve.m_vecSamples.size());
    const float L = axial->m_curve.m_fLength;
    const auto columnOf = [&](int s) { return CurveColumns::ImageX(n, L, float(s)); };
    const int s0 = axial->m_nSectionIndex;
    ASSERT_NEAR(view->m_vecCSLine[0].x, columnOf(s0), 1e-4);
    const float z = view->m_vecImageCorner[0].z * 0.7f; // above the axial line
    const int oldX = screenOf(Vec3(columnOf(s0), 0, z)).x();

    // Four notches: the sections step along the arch, and the panorama is
    // drawn again by the manager's update, with no render of its own here.
    for (int i = 0; i < 4; ++i)
        Wheel(panel->GetCrossSection0View(), 120);
    const int s1 = axial->m_nSectionIndex;
    ASSERT_NE(s1, s0);
    EXPECT_NEAR(view->m_vecCSLine[0].x, columnOf(s1), 1e-4);
    const QImage im = frame();
    const int newX = screenOf(Vec3(columnOf(s1), 0, z)).x();
    ASSERT_GT(std::abs(newX - oldX), 8);
    const int y = screenOf(Vec3(0, 0, z)).y();
    EXPECT_GT(RedExcess(im, newX, y - 3, y + 3), 40) << "the line stands at the new section";
    EXPECT_LT(RedExcess(im, oldX, y - 3, y + 3), 20) << "and no longer at the old one";
}

TEST_F(PanoramaViewGl, CtrlWheelInTheAxialViewStepsThePanoramaLayerAndThePlainWheelTheSlice)
{
    const float level0 = axial->m_curve.m_fLevel;
    const float h0 = env.app.m_mprPlaneQuads[1][0].z;
    Key(axial, QEvent::KeyPress, Qt::Key_Control);
    Wheel(axial, 120);
    EXPECT_NEAR(axial->m_curve.m_fLevel, PanoramaLines::StepLayer(level0, 120.0f), 1e-6);
    EXPECT_NE(axial->m_curve.m_fLevel, level0);
    EXPECT_FLOAT_EQ(env.app.m_mprPlaneQuads[1][0].z, h0) << "the slice stays";
    const float T = axial->m_curve.m_fThickness;
    EXPECT_NEAR(view->m_vecImageCorner[0].y, (1 - axial->m_curve.m_fLevel) * T - T / 2, 1e-5);

    // Any key release ends Ctrl: the wheel moves the axial slice and not the layer.
    Key(axial, QEvent::KeyRelease, Qt::Key_Control);
    const float level1 = axial->m_curve.m_fLevel;
    Wheel(axial, 120);
    EXPECT_FLOAT_EQ(axial->m_curve.m_fLevel, level1);
    EXPECT_NE(env.app.m_mprPlaneQuads[1][0].z, h0);
}

// Every view of the work space counts its notes into the one count the tool
// panel shows, the 3D view and the implant views among them, and one clear
// takes them all away.
TEST_F(PanoramaViewGl, AnnotationsOfEveryViewAreCountedAndClearedTogether)
{
    MeasurementRecord r;
    r.m_nKind = kMeasureArrow;
    MeasurementRecord r3;
    r3.m_nKind = kMeasureDistance3D;
    PanoramaTangentView* tangent = panel->GetTangentView();
    PanoramaVolumeView* volume = panel->GetVolumeView();
    CrossSectionView* sections[3] = {panel->GetCrossSection0View(), panel->GetCrossSection1View(),
                                     panel->GetCrossSection2View()};
    ImplantSliceView* implants[3] = {panel->GetImplantAxialView(), panel->GetImplantCoronalView(),
                                     panel->GetImplantSagitalView()};
    axial->m_vecMeasurements = {r, r};
    view->Measure().m_vecMeasurements = {r};
    tangent->Measure().m_vecMeasurements = {r};
    volume->m_vecMeasurements = {r3, r3, r3};
    for (CrossSectionView* v : sections)
        v->Measure().m_vecMeasurements = {r};
    for (ImplantSliceView* v : implants)
        v->Measure().m_vecMeasurements = {r};
    // 2 axial + panorama + tangent + 3 in 3D + 3 sections + 3 implant views.
    EXPECT_EQ(manager->GetAnnotationCount(), 13);
    EXPECT_EQ(manager->GetAnnotationCount(), 13) << "counted afresh, not added up";

    // The cross-section work space counts its own curve and panoramic views with its sections.
    CrossSectionManager* cross = env.viewer->GetCrossSectionManager();
    CrossSectionWidget* crossPanel = cross->GetCrossSectionWidget();
    crossPanel->GetAxialView()->m_vecMeasurements = {r};
    crossPanel->GetPanoramaView()->Measure().m_vecMeasurements = {r, r};
    crossPanel->Section(4)->Measure().m_vecMeasurements = {r};
    EXPECT_EQ(cross->GetAnnotationCount(), 4);

    manager->ClearAnnotations();
    EXPECT_EQ(manager->GetAnnotationCount(), 0);
    EXPECT_TRUE(axial->m_vecMeasurements.empty());
    EXPECT_TRUE(view->Measure().m_vecMeasurements.empty());
    EXPECT_TRUE(tangent->Measure().m_vecMeasurements.empty());
    EXPECT_TRUE(volume->m_vecMeasurements.empty()) << "the 3D view's";
    for (CrossSectionView* v : sections)
        EXPECT_EQ(v->CountAnnotations(), 0);
    for (ImplantSliceView* v : implants)
        EXPECT_TRUE(v->Measure().m_vecMeasurements.empty());
    EXPECT_EQ(cross->GetAnnotationCount(), 4) << "the other work space keeps its own";
    cross->ClearAnnotations();
    EXPECT_EQ(cross->GetAnnotationCount(), 0);
    EXPECT_EQ(cross->m_nAnnotationCount, 0);
}

TEST_F(PanoramaViewGl, OneViewIsHoveredAndAHoveredAxialViewHoldsTheLineOnItsSection)
{
    // A move over the panorama clears the curve view's flag and the sections'.
    axial->m_bHovered = 1;
    panel->GetCrossSection1View()->m_bHovered = 1;
    send(view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bHovered, 1);
    EXPECT_EQ(axial->m_bHovered, 0);
    EXPECT_EQ(panel->GetCrossSection1View()->m_bHovered, 0);

    // While the pointer is over the curve view the tilted line keeps its
    // ends, but a section moved there still moves the line with it.
    manager->m_fSectionTilt = 30.0f;
    view->RenderScene();
    const Vec3 a0 = view->m_vecCSLine[0], b0 = view->m_vecCSLine[1];
    ASSERT_GT(std::abs(a0.x - b0.x), 0.1f) << "the line is tilted";
    axial->m_bHovered = 1;
    const int n = int(axial->m_curve.m_vecSamples.size());
    const float L = axial->m_curve.m_fLength;
    const int s0 = axial->m_nSectionIndex;
    axial->m_nSectionIndex = s0 + n / 10;
    manager->m_fSectionTilt = 0.0f; // a tilt change is not taken while held
    view->RenderScene();
    const float dx = CurveColumns::ArcOf(n, L, float(n / 10));
    EXPECT_NEAR(view->m_vecCSLine[0].x, a0.x + dx, 1e-4);
    EXPECT_NEAR(view->m_vecCSLine[1].x, b0.x + dx, 1e-4);
    EXPECT_NEAR(view->m_vecCSLine[0].z, a0.z, 1e-5);
    EXPECT_NEAR(view->m_vecCSLine[1].z, b0.z, 1e-5);

    // Once the pointer leaves for the panorama the line is placed afresh, upright.
    send(view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    view->RenderScene();
    EXPECT_NEAR(view->m_vecCSLine[0].x, CurveColumns::ImageX(n, L, float(axial->m_nSectionIndex)), 1e-4);
    EXPECT_NEAR(view->m_vecCSLine[1].x, view->m_vecCSLine[0].x, 1e-4);
}

namespace {

class PanoramaMeasureGl : public PanoramaViewGl
{
protected:
    QPoint at(float fu, float fv) const
    {
        return QPoint(int(view->m_rcImage[0] + fu * (view->m_rcImage[2] - view->m_rcImage[0])),
                      int(view->m_rcImage[1] + fv * (view->m_rcImage[3] - view->m_rcImage[1])));
    }
    void click(QPoint p)
    {
        send(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void doubleClick(QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    const std::vector<MeasurementRecord>& records() { return view->Measure().m_vecMeasurements; }
};

} // namespace

TEST_F(PanoramaMeasureGl, DistanceOfOneUnitOnThePanoramaReadsTenMillimetres)
{
    manager->SetToolDistance();
    // One world unit to the right of A, on the image plane.
    const Vec3 a = view->ImagePointAt(at(0.3f, 0.2f));
    const gfx::Vec2 bs = view->ToScreen(a + Vec3(1, 0, 0));
    const QPoint A = at(0.3f, 0.2f);
    const QPoint B(int(std::lround(bs.x)), A.y());
    click(A);
    click(B);
    ASSERT_EQ(records().size(), 1u);
    const MeasurementRecord& r = records()[0];
    ASSERT_EQ(r.m_nKind, kMeasureDistance);
    ASSERT_EQ(r.m_distance.m_points.size(), 2u);
    const Vec3 d = r.m_distance.m_points[1].m_vPos - r.m_distance.m_points[0].m_vPos;
    // "Dis : 10.00 mm" to two decimals: the length within half a hundredth of a millimetre per pixel step.
    const float pixel = 1.0f / (bs.x - float(A.x()));
    EXPECT_NEAR(gfx::Vec3Length(d), 1.0f, pixel);
    EXPECT_NEAR(r.m_distance.m_points[0].m_vPos.y, view->m_vecImageCorner[0].y, 1e-5) << "on the panorama layer";
    EXPECT_EQ(view->LogCount(3), 1) << "one distance in the usage counters";
    EXPECT_EQ(view->LogCount(0), 0);
}

TEST_F(PanoramaMeasureGl, PolygonClosesOnItsFirstPointAndPolylineKeepsItsPoints)
{
    const QPoint A = at(0.3f, 0.2f), B = at(0.5f, 0.2f), C = at(0.4f, 0.4f);
    manager->SetToolPolygon();
    click(A);
    click(B);
    click(C);
    doubleClick(C);
    ASSERT_EQ(records().size(), 1u);
    const auto& poly = records()[0].m_polygon.m_points;
    ASSERT_GE(poly.size(), 4u);
    EXPECT_EQ(poly.front().m_vPos, poly.back().m_vPos) << "closed on A";
    EXPECT_NEAR(poly[1].m_vPos.x, view->ImagePointAt(B).x, 1e-4);

    manager->SetToolLines();
    click(A);
    click(B);
    click(C);
    doubleClick(C);
    ASSERT_EQ(records().size(), 2u);
    const auto& lines = records()[1].m_lines.m_points;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NEAR(lines[0].m_vPos.x, view->ImagePointAt(A).x, 1e-4);
    EXPECT_NEAR(lines[2].m_vPos.z, view->ImagePointAt(C).z, 1e-4);
    EXPECT_EQ(view->LogCount(6), 1);
    EXPECT_EQ(view->LogCount(7), 1);
}

// Choosing another tool while a polyline is open on the panorama finishes it
// there, without its rubber-band point.
TEST_F(PanoramaMeasureGl, ToolChangeFinishesAnOpenPolyline)
{
    manager->SetToolLines();
    for (const QPoint& p : {at(0.3f, 0.2f), at(0.5f, 0.2f), at(0.4f, 0.4f)})
        click(p);
    send(view, QEvent::MouseMove, at(0.6f, 0.5f), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(manager->m_bAnnotationInProgress);
    env.viewer->GetMainToolManager()->CheckAnnotationDraw();
    EXPECT_FALSE(manager->m_bAnnotationInProgress);
    EXPECT_FALSE(manager->m_bAnnotationMode);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].m_lines.m_points.size(), 3u);
}

TEST_F(PanoramaMeasureGl, BandStatisticsReadTheVolumeAlongTheCurveAndSkipWhatLiesOutside)
{
    // A narrow rectangle at the arch's middle, from 55 % to 35 % of the height.
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight, y0 = view->m_vecImageCorner[0].y;
    const Vec3 c[4] = {Vec3(-0.02f * L, y0, 0.05f * H), Vec3(0.02f * L, y0, 0.05f * H),
                       Vec3(0.02f * L, y0, -0.15f * H), Vec3(-0.02f * L, y0, -0.15f * H)};
    float stats[4] = {};
    ASSERT_TRUE(view->ComputeRoiStatistics(c, stats));
    // Ground truth: the ramp at the rectangle's centre, at the curve's middle column.
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const Vec3 mid = cols[cols.size() / 2].m_vWorld;
    const float* e = env.app.m_volumeInfo.extent;
    const double vx = (mid.x / e[0] + 0.5) * kCols - 0.5;
    const double vy = kRows - 1 - ((mid.y / e[1] + 0.5) * kRows - 0.5);
    const double vz = (-0.05 + 0.5) * kSlices - 0.5;
    EXPECT_NEAR(stats[0], Ramp(vx, vy, vz) + 1024, 25);
    EXPECT_LT(stats[1], stats[0]);
    EXPECT_GT(stats[2], stats[0]);
    EXPECT_GT(stats[3], 0);

    // Half of the rectangle above the volume: only the inside half counts.
    const Vec3 up[4] = {Vec3(-0.02f * L, y0, 0.75f * H), Vec3(0.02f * L, y0, 0.75f * H),
                        Vec3(0.02f * L, y0, 0.25f * H), Vec3(-0.02f * L, y0, 0.25f * H)};
    ASSERT_TRUE(view->ComputeRoiStatistics(up, stats));
    EXPECT_LE(stats[2], Ramp(vx + 3, vy + 3, kSlices - 1) + 1024 + 1) << "no value from beyond the top";
    EXPECT_NEAR(stats[0], Ramp(vx, vy, (0.375 + 0.5) * kSlices - 0.5) + 1024, 40);
    // Wholly outside: nothing to report.
    const Vec3 out[4] = {Vec3(0, y0, 2 * H), Vec3(0.1f, y0, 2 * H), Vec3(0.1f, y0, 1.5f * H), Vec3(0, y0, 1.5f * H)};
    EXPECT_FALSE(view->ComputeRoiStatistics(out, stats));
}

TEST_F(PanoramaViewGl, CapturePressWritesTheViewAsAJpeg)
{
    const QString root = QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Capture-Data"));
    QDir(root).removeRecursively();
    manager->m_bCaptureMode = true;
    const QPoint p(320, 160);
    send(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bCaptureTarget);
    const QImage shown = frame();
    send(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(manager->m_bCaptureMode) << "a capturing press ends the capture mode";
    QStringList jpegs;
    QDirIterator it(root, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        jpegs << it.next();
    ASSERT_EQ(jpegs.size(), 1);
    const QImage saved(jpegs.first());
    ASSERT_EQ(saved.size(), QSize(640, 320));
    // The saved picture is the frame on screen (JPEG-close).
    for (QPoint q : {QPoint(320, 100), QPoint(200, 250), QPoint(500, 60)})
        EXPECT_NEAR(qGray(saved.pixel(q)), qGray(shown.pixel(q)), 14) << q.x() << "," << q.y();
}

namespace {

// A flat square of panorama space (two triangles) about c, at depth y.
std::vector<Vec3> Square(const Vec3& c, float half)
{
    const Vec3 a(c.x - half, c.y, c.z + half), b(c.x + half, c.y, c.z + half), d(c.x + half, c.y, c.z - half),
        e(c.x - half, c.y, c.z - half);
    return {a, b, d, a, d, e};
}

int GreenExcess(const QImage& im, QPoint p)
{
    const QRgb c = im.pixel(p);
    return qGreen(c) - std::max(qRed(c), qBlue(c));
}

// The panel shows its super-panorama view in place of the panorama view.
class SuperPanoramaGl : public PanoramaViewGl
{
protected:
    void SetUp() override
    {
        PanoramaViewGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sp = panel->GetSuperPano();
        sp->setParent(nullptr);
        sp->resize(640, 320);
        view->hide();
        sp->show();
        sp->RenderScene();
        ASSERT_TRUE(sp->SwapChain());
    }
    QImage spFrame() { return apptest::readImage(*env.app.m_pDevice, *sp->SwapChain()); }
    QPoint spScreen(const Vec3& p) const
    {
        const gfx::Vec2 s = sp->ToScreen(p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    Vec3 crossing() const
    {
        Vec3 X;
        EXPECT_TRUE(PanoramaLines::IntersectLines(view->m_vecCSLine[0], view->m_vecCSLine[1], view->m_vecAxialLine[0],
                                                  view->m_vecAxialLine[1], &X));
        return X;
    }

    PanoramaSuperPano* sp = nullptr;
};

} // namespace

TEST_F(SuperPanoramaGl, BothButtonsOnTheSectionLineTiltItAboutTheCrossing)
{
    const Vec3 X = crossing();
    const float d = 0.25f * axial->m_curve.m_fHeight;
    const QPoint grab = spScreen(X + Vec3(0, 0, d));
    send(sp, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bHoverCSLine) << "the shown super-panorama marks the reference's line";
    send(sp, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->m_bPickCSLine);
    send(sp, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // Up and left of the crossing at 45 degrees.
    const QPoint to = spScreen(X + Vec3(-d, 0, d));
    send(sp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_NEAR(manager->m_fSectionTilt, 45.0f, 1.0f);
    EXPECT_FLOAT_EQ(view->m_fZoom, sp->m_fZoom) << "the left button keeps the right one from zooming";
    send(sp, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::LeftButton);
    EXPECT_FALSE(view->m_bPickCSLine);

    // The line now runs through the pointer and no longer straight up.
    sp->RenderScene();
    QImage im = spFrame();
    EXPECT_GT(RedExcess(im, to.x(), to.y() - 3, to.y() + 3), 40);
    EXPECT_LT(RedExcess(im, grab.x(), grab.y() - 3, grab.y() + 3), 20);
    const QPoint below = spScreen(X + Vec3(d, 0, -d));
    EXPECT_GT(RedExcess(im, below.x(), below.y() - 3, below.y() + 3), 40) << "a straight line through the crossing";

    // Escape stands it upright and takes the pan of both views back.
    view->m_vecCenterPos = Vec3(0.3f, 0, 0);
    Key(sp, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(manager->m_fSectionTilt, 0.0f);
    EXPECT_EQ(sp->m_fRotAngle, 0.0f);
    EXPECT_EQ(view->m_vecCenterPos.x, 0.0f);
    sp->RenderScene();
    im = spFrame();
    EXPECT_GT(RedExcess(im, grab.x(), grab.y() - 3, grab.y() + 3), 40);
}

TEST_F(SuperPanoramaGl, ATiltDragOnThePanoramaViewIsTakenFromThePanoramaView)
{
    // The panel shows the panorama view: its own buttons and pointer tilt the line.
    sp->hide();
    view->show();
    view->RenderScene();
    const Vec3 X = crossing();
    const float d = 0.25f * axial->m_curve.m_fHeight;
    const QPoint grab = screenOf(X + Vec3(0, 0, d));
    send(view, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view->m_bHoverCSLine);
    send(view, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(view, QEvent::MouseMove, screenOf(X + Vec3(d, 0, d)), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_NEAR(manager->m_fSectionTilt, -45.0f, 1.0f);
    send(view, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
}

TEST_F(SuperPanoramaGl, AFixturePickedOnTheBandSlidesAlongTheLayerAndStopsAtTheLastColumn)
{
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    env.app.m_vecFixtures.resize(1);
    FixtureObject& f = env.app.m_vecFixtures[0];
    // Drawn on the band whatever its depth.
    f.m_vecPanoOutline = Square(Vec3(-0.2f * L, 0.3f, 0.1f * H), 0.05f * H);
    sp->RenderScene();
    const QPoint at = spScreen(Vec3(-0.2f * L, 0, 0.1f * H));
    QImage im = spFrame();
    EXPECT_GE(qGray(im.pixel(at)), 250) << "a fixture is white on the band";

    // A press 5 px from a drawn vertex (the upper right corner) picks it.
    const QPoint corner = spScreen(Vec3(-0.2f * L + 0.05f * H, 0, 0.15f * H));
    const QPoint miss = corner + QPoint(7, 0);
    send(sp, QEvent::MouseMove, miss, Qt::NoButton, Qt::NoButton);
    send(sp, QEvent::MouseButtonPress, miss, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(sp->m_bFixturePicked) << "7 px away misses";
    send(sp, QEvent::MouseButtonRelease, miss, Qt::LeftButton, Qt::NoButton);
    const QPoint press = corner + QPoint(-3, 4);
    send(sp, QEvent::MouseMove, press, Qt::NoButton, Qt::NoButton);
    send(sp, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(sp->m_bFixturePicked);
    EXPECT_EQ(f.m_bHighlighted, 1);
    sp->RenderScene();
    EXPECT_GT(GreenExcess(spFrame(), at), 200) << "and green while picked";

    const QPoint mid = spScreen(Vec3(0.1f * L, 0, -0.2f * H));
    send(sp, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(env.app.m_nSelectedFixture, 0);
    const Vec3 expect = PanoramaSuperPano::FixtureDragTarget(axial->m_curve.m_vecLevelPoints, sp->m_rcImage,
                                                             sp->m_vecImageCorner, float(mid.x()), float(mid.y()));
    EXPECT_EQ(f.m_vPosition, expect);
    // With a narrowed band, even after the panorama view wrote its own
    // corners over the view's, the fixture goes to the height under the pointer.
    panel->GetVolumeView()->m_fRangeHigh = 0.8f;
    panel->GetVolumeView()->m_fRangeLow = 0.3f;
    sp->RenderScene();
    view->RenderScene();
    const QPoint low = spScreen(Vec3(0.1f * L, 0, -0.1f * H));
    send(sp, QEvent::MouseMove, low, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(f.m_vPosition.z, -0.1f * H, H / 50);
    // Below the narrowed band it stays on the band's lower edge.
    send(sp, QEvent::MouseMove, spScreen(Vec3(0.1f * L, 0, -0.4f * H)), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(f.m_vPosition.z, -0.2f * H, 1e-4);

    // Past the right edge: on the last column of the layer, not one beyond it.
    const QPoint out(int(sp->m_rcImage[2]) + 40, mid.y());
    send(sp, QEvent::MouseMove, out, Qt::NoButton, Qt::LeftButton);
    const Vec3 last = axial->m_curve.m_vecLevelPoints.back().m_vWorld;
    EXPECT_FLOAT_EQ(f.m_vPosition.x, last.x);
    EXPECT_FLOAT_EQ(f.m_vPosition.y, last.y);

    send(sp, QEvent::MouseButtonRelease, out, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(sp->m_bFixturePicked);
    EXPECT_EQ(f.m_bHighlighted, 0);
}

TEST_F(SuperPanoramaGl, AHiddenAbutmentLeavesOutOnlyItselfAndItsCrown)
{
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    env.app.m_vecFixtures.resize(2);
    env.app.m_vecAbutments.resize(2);
    env.app.m_vecCrowns.resize(2);
    const Vec3 a0(-0.3f * L, 0, 0.25f * H), a1(0.3f * L, 0, 0.25f * H);
    const Vec3 c0(-0.3f * L, 0, -0.25f * H), c1(0.3f * L, 0, -0.25f * H);
    env.app.m_vecAbutments[0].m_vecPanoOutline = Square(a0, 0.05f * H);
    env.app.m_vecAbutments[1].m_vecPanoOutline = Square(a1, 0.05f * H);
    env.app.m_vecCrowns[0].m_vecPanoOutline = Square(c0, 0.05f * H);
    env.app.m_vecCrowns[1].m_vecPanoOutline = Square(c1, 0.05f * H);
    env.app.m_vecFixtures[0].m_info.m_bDisplayAbutment = 0;
    env.app.m_vecFixtures[1].m_info.m_bDisplayAbutment = 1;
    env.app.m_vecFixtures[0].m_bShowCrown = env.app.m_vecFixtures[1].m_bShowCrown = 1;
    sp->RenderScene();
    const QImage im = spFrame();
    EXPECT_LT(GreenExcess(im, spScreen(a0)), 10);
    EXPECT_LT(GreenExcess(im, spScreen(c0)), 10);
    EXPECT_GT(GreenExcess(im, spScreen(a1)), 50) << "the next implant's abutment still shows";
    EXPECT_GT(GreenExcess(im, spScreen(c1)), 50);
}

TEST_F(SuperPanoramaGl, ANarrowedHeightRangeShowsItsPartOfTheBandUndistorted)
{
    const float H = axial->m_curve.m_fHeight;
    // The rod's middle height.
    const float z = ((float(kRodLow + kRodHigh) / 2 + 0.5f) / float(kSlices) - 0.5f) * H;
    const auto rodRow = [&](const QImage& im, int x) {
        int best = -1, bestY = -1;
        for (int y = int(sp->m_rcImage[1]) + 1; y < int(sp->m_rcImage[3]) - 1; ++y)
            if (qGray(im.pixel(x, y)) > best) {
                best = qGray(im.pixel(x, y));
                bestY = y;
            }
        return bestY;
    };
    const float fullHeight = sp->m_rcImage[3] - sp->m_rcImage[1];
    const float rowPixels = fullHeight / float(kSlices);
    const int x = spScreen(Vec3(0, 0, 0)).x();
    EXPECT_NEAR(rodRow(spFrame(), x), spScreen(Vec3(0, 0, z)).y(), 2 * rowPixels + 1);

    panel->GetVolumeView()->m_fRangeHigh = 0.9f;
    panel->GetVolumeView()->m_fRangeLow = 0.5f;
    sp->RenderScene();
    EXPECT_NEAR(sp->m_rcImage[3] - sp->m_rcImage[1], 0.4f * fullHeight, 1.5f);
    EXPECT_NEAR(sp->m_vecImageCorner[0].z, 0.4f * H, 1e-5);
    EXPECT_NEAR(sp->m_vecImageCorner[2].z, 0.0f, 1e-5);
    // The rod stays at its own height: the picture is cut, not squeezed.
    EXPECT_NEAR(rodRow(spFrame(), x), spScreen(Vec3(0, 0, z)).y(), 2 * rowPixels + 1);
    // Rendered again, the heights are not narrowed a second time.
    sp->RenderScene();
    EXPECT_NEAR(sp->m_vecImageCorner[0].z, 0.4f * H, 1e-5);
}

TEST_F(SuperPanoramaGl, CapturePressWritesTheBandAsAJpegAndEndsTheCaptureMode)
{
    const QString root = QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Capture-Data"));
    QDir(root).removeRecursively();
    manager->m_bCaptureMode = true;
    const QPoint p(320, 60);
    send(sp, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(sp->m_bCaptureTarget);
    const QImage shown = spFrame();
    EXPECT_EQ(shown.pixel(1, 100), qRgb(0, 255, 0)) << "the green capture frame";
    send(sp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(sp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(manager->m_bCaptureMode);
    EXPECT_FALSE(sp->m_bCaptureTarget);
    QStringList jpegs;
    QDirIterator it(root, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        jpegs << it.next();
    ASSERT_EQ(jpegs.size(), 1);
    const QImage saved(jpegs.first());
    ASSERT_EQ(saved.size(), QSize(640, 320));
    for (QPoint q : {QPoint(320, 100), QPoint(200, 250), QPoint(500, 60)})
        EXPECT_NEAR(qGray(saved.pixel(q)), qGray(shown.pixel(q)), 14) << q.x() << "," << q.y();
}

TEST_F(PanoramaViewGl, AFixtureOutlineShowsWhileTheLayerPassesThroughIt)
{
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    const float y = view->m_vecImageCorner[0].y;
    env.app.m_vecFixtures.resize(1);
    FixtureObject& f = env.app.m_vecFixtures[0];
    const Vec3 c(0.15f * L, y, 0.2f * H);
    f.m_vecPanoOutline = Square(c, 0.05f * H);
    // In front of the layer: not cut, not drawn.
    f.m_fPanoMinY = y + 0.05f;
    f.m_fPanoMaxY = y + 0.3f;
    view->RenderScene();
    EXPECT_LT(GreenExcess(frame(), screenOf(c)), 10);
    f.m_fPanoMinY = y - 0.1f;
    view->RenderScene();
    EXPECT_GT(GreenExcess(frame(), screenOf(c)), 50) << "translucent green where the layer cuts it";
}

TEST_F(PanoramaViewGl, TangentKeysKeepShiftAndEscapeResetsTheWorkSpaceAndTheTool)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->RenderScene();
    Key(tangent, QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(tangent->m_bShiftDown, 1);
    Key(tangent, QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(tangent->m_bShiftDown, 0);

    manager->SetToolArrow();
    env.app.m_bToolActive = 1;
    tangent->m_vecCenterPos = Vec3(0.4f, 0.2f, 0);
    view->m_vecCenterPos = Vec3(0.3f, 0, 0);
    manager->m_fSectionTilt = 20.0f;
    Key(tangent, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(env.app.m_bToolActive, 0) << "the armed tool is let go";
    EXPECT_FALSE(manager->m_bAnnotationMode);
    EXPECT_EQ(tangent->m_vecCenterPos.x, 0.0f);
    EXPECT_EQ(view->m_vecCenterPos.x, 0.0f) << "the whole work space is reset";
    EXPECT_EQ(manager->m_fSectionTilt, 0.0f);
}

// A left press in the tangent view switches every marker whose 20-pixel box
// (y counted from the bottom of the view) holds it, edges included.
TEST_F(PanoramaViewGl, ATangentPressSwitchesTheMarkersUnderIt)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 200);
    tangent->show();
    env.app.m_vecMarkerPos = {Vec3(100, 50, 0), Vec3(105, 55, 0), Vec3(250, 150, 0)};
    struct Case
    {
        QPoint press;
        std::array<unsigned char, 3> on;
    } cases[] = {
        {QPoint(100, 150), {{1, 1, 0}}}, // inside the first two boxes
        {QPoint(90, 160), {{0, 1, 0}}},  // the first box's lower left corner only
        {QPoint(89, 150), {{0, 1, 0}}},  // just outside every box
        {QPoint(260, 40), {{0, 1, 1}}},  // the third box's upper right corner
    };
    for (const Case& c : cases) {
        send(tangent, QEvent::MouseButtonPress, c.press, Qt::LeftButton, Qt::LeftButton);
        send(tangent, QEvent::MouseButtonRelease, c.press, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(env.app.m_bMarkerOn, c.on) << c.press.x() << "," << c.press.y();
    }
}

TEST_F(PanoramaViewGl, AFiveMillimetreTangentSlabReachesTheRodBesideThePlane)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    // 2 mm across the arch: beside the rod (1.5 mm radius), inside a 5 mm slab.
    panel->GetVolumeView()->m_fSectionOffset = 0.2f;
    const float H = axial->m_curve.m_fHeight;
    const float z = ((float(kRodLow + kRodHigh) / 2 + 0.5f) / float(kSlices) - 0.5f) * H;
    const auto rodGrey = [&](int setting) {
        manager->m_nSlabSetting = setting;
        tangent->RenderScene();
        const Vec3* c = tangent->m_vecPlaneCorner;
        const gfx::Vec2 s = tangent->ToScreen(Vec3((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, z));
        const QImage im = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
        return qGray(im.pixel(int(s.x), int(s.y)));
    };
    const int plane = rodGrey(0);
    const int slab = rodGrey(3);
    EXPECT_GT(slab, plane + 15) << "the thick slab takes in the rod";
}

TEST_F(PanoramaViewGl, TheTangentAnd3DViewsShareOneSectionPlaneAndTheSuperPanoramaItsBand)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    PanoramaVolumeView* volume = panel->GetVolumeView();
    PanoramaSuperPano* sp = panel->GetSuperPano();
    ASSERT_TRUE(tangent && volume && sp);
    const auto samePlane = [&] {
        volume->UpdateSectionPlane(false);
        tangent->SetEffectMatrices();
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(tangent->m_vecPlaneCorner[k].x, volume->m_vSectionCorner[k].x, 1e-5) << k;
            EXPECT_NEAR(tangent->m_vecPlaneCorner[k].y, volume->m_vSectionCorner[k].y, 1e-5) << k;
            EXPECT_NEAR(tangent->m_vecPlaneCorner[k].z, volume->m_vSectionCorner[k].z, 1e-5) << k;
        }
    };
    // The 3D view moves the plane: the tangent view follows.
    volume->m_fSectionOffset = 0.15f;
    samePlane();
    // The tangent view's wheel moves the 3D view's plane with its own.
    tangent->m_fSectionOffset = 0.0f;
    Wheel(tangent, -120);
    EXPECT_FLOAT_EQ(volume->m_fSectionOffset, 0.10f);
    samePlane();

    // The super-panorama shows the 3D view's height band.
    const float H = axial->m_curve.m_fHeight;
    volume->m_fRangeHigh = 0.75f;
    volume->m_fRangeLow = 0.25f;
    sp->SetEffectMatrices();
    EXPECT_NEAR(sp->m_vecImageCorner[0].z, 0.25f * H, 1e-5);
    EXPECT_NEAR(sp->m_vecImageCorner[2].z, -0.25f * H, 1e-5);
}

TEST_F(PanoramaViewGl, TheTangentViewCutsFixturesAndShownAbutmentsAtItsPlane)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    const float H = axial->m_curve.m_fHeight;
    // Two upright crossed squares about the model origin: any upright plane
    // through the origin cuts one of them across.
    const float r = 0.06f * H;
    const auto vertex = [](float x, float y, float z) {
        MeshVertex v;
        v.x = x;
        v.y = y;
        v.z = z;
        return v;
    };
    const std::vector<MeshVertex> cross = {
        vertex(-r, 0, r), vertex(r, 0, r),  vertex(r, 0, -r), vertex(-r, 0, r), vertex(r, 0, -r), vertex(-r, 0, -r),
        vertex(0, -r, r), vertex(0, r, r),  vertex(0, r, -r), vertex(0, -r, r), vertex(0, r, -r), vertex(0, -r, -r)};
    const Vec3* c = tangent->m_vecPlaneCorner;
    const Vec3 centre((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, 0);
    const Vec3 along = gfx::Vec3Normalize(c[1] - c[0]);
    const Vec3 across = gfx::Vec3Normalize(gfx::Vec3Cross(along, Vec3(0, 0, 1)));
    env.app.m_vecFixtures.resize(3);
    env.app.m_vecAbutments.resize(3);
    const Vec3 on = centre + along * 0.5f + Vec3(0, 0, 0.2f * H);
    const Vec3 off = centre - along * 0.5f + across * 0.5f + Vec3(0, 0, 0.2f * H); // half a unit beside the plane
    const Vec3 hidden = centre + Vec3(0, 0, -0.25f * H);
    env.app.m_vecFixtures[0].m_vecMesh = cross;
    env.app.m_vecFixtures[0].m_vPosition = on;
    env.app.m_vecFixtures[1].m_vecMesh = cross;
    env.app.m_vecFixtures[1].m_vPosition = off;
    // Fixture 2 has no mesh of its own; its abutment sits on it (seat at 0) and is hidden.
    env.app.m_vecFixtures[2].m_vPosition = hidden;
    env.app.m_vecAbutments[2].m_vecMesh = cross;
    env.app.m_vecFixtures[2].m_info.m_bDisplayAbutment = 0;
    tangent->RenderScene();
    QImage im = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
    const auto green = [&](const QImage& frame, const Vec3& p) {
        const gfx::Vec2 s = tangent->ToScreen(p);
        int best = -255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::max(best, GreenExcess(frame, QPoint(int(s.x) + dx, int(s.y) + dy)));
        return best;
    };
    EXPECT_GT(green(im, on), 100) << "a fixture at the plane shows";
    EXPECT_LT(green(im, off - across * 0.5f), 10) << "one beside it is cut away";
    EXPECT_LT(green(im, hidden), 10) << "a hidden abutment does not show";
    env.app.m_vecFixtures[2].m_info.m_bDisplayAbutment = 1;
    tangent->RenderScene();
    im = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
    EXPECT_GT(green(im, hidden), 100) << "shown, it stands on its fixture";
}

TEST_F(PanoramaViewGl, TheTangentViewShowsItsOrientationGlyphLowerRight)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->RenderScene();
    const QImage im = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
    // The glyph stands about (0.9, -0.8) of clip space: pixels (285, 270).
    int coloured = 0;
    for (int y = 240; y < 300; ++y)
        for (int x = 250; x < 300; ++x) {
            const QRgb c = im.pixel(x, y);
            if (std::abs(qRed(c) - qGreen(c)) > 40 || std::abs(qGreen(c) - qBlue(c)) > 40)
                ++coloured;
        }
    EXPECT_GT(coloured, 10);
    int elsewhere = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 60; ++x) {
            const QRgb c = im.pixel(x, y);
            if (std::abs(qRed(c) - qGreen(c)) > 40 || std::abs(qGreen(c) - qBlue(c)) > 40)
                ++elsewhere;
        }
    EXPECT_EQ(elsewhere, 0) << "and nowhere else";
}

namespace {

// Two upright crossed squares of half size r about the model origin.
std::vector<MeshVertex> CrossedSquares(float r)
{
    const auto v = [](float x, float y, float z) {
        MeshVertex m;
        m.x = x;
        m.y = y;
        m.z = z;
        return m;
    };
    return {v(-r, 0, r), v(r, 0, r),  v(r, 0, -r), v(-r, 0, r), v(r, 0, -r), v(-r, 0, -r),
            v(0, -r, r), v(0, r, r),  v(0, r, -r), v(0, -r, r), v(0, r, -r), v(0, -r, -r)};
}

// Implant 0 with its fixture at world point p, an abutment seated 2 r above it.
void PlaceImplant(solvaneApp& app, const Vec3& p, float r)
{
    app.m_vecFixtures.resize(1);
    app.m_vecAbutments.resize(1);
    app.m_vecCrowns.resize(1);
    FixtureObject& f = app.m_vecFixtures[0];
    f.m_vecMesh = CrossedSquares(r);
    f.m_vPosition = p;
    f.m_info.m_strLength = QStringLiteral("10");
    f.m_bPlaced = 1;
    AbutmentObject& a = app.m_vecAbutments[0];
    a.m_vecMesh = CrossedSquares(r / 2);
    a.m_vPosition = Vec3(0, 0, 2 * r);
    a.m_info.m_strLength = QStringLiteral("5");
    f.m_info.m_bDisplayAbutment = 1;
    f.m_bShowCrown = 1;
}

// A flat crown 2 x half wide and 2 x tall high, lifted above its fixture 0.
void GiveFlatCrown(solvaneApp& app, float half, float tall, float above)
{
    const auto v = [](float x, float zz) {
        MeshVertex m;
        m.x = x;
        m.z = zz;
        return m;
    };
    CrownObject& c = app.m_vecCrowns[0];
    c.m_vecMesh = {v(-half, tall), v(half, tall), v(half, -tall), v(-half, tall), v(half, -tall), v(-half, -tall)};
    c.m_vPosition = Vec3(0, 0, above);
}

float MeanX(const std::vector<Vec3>& pts)
{
    float s = 0;
    for (const Vec3& p : pts)
        s += p.x;
    return pts.empty() ? 0.0f : s / float(pts.size());
}

} // namespace

TEST_F(PanoramaViewGl, APlacedFixtureIsOutlinedOnThePanoramaWhereItStands)
{
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const int n = int(cols.size());
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    const int j = n / 3;
    const float z = 0.2f * H;
    PlaceImplant(env.app, Vec3(cols[size_t(j)].m_vWorld.x, cols[size_t(j)].m_vWorld.y, z), 0.06f * H);
    ImplantProjection::ProjectImplant(axial->m_curve, env.app, 0);
    const FixtureObject& f = env.app.m_vecFixtures[0];
    ASSERT_FALSE(f.m_vecPanoOutline.empty());
    const float y = view->m_vecImageCorner[0].y;
    EXPECT_LE(f.m_fPanoMinY, y);
    EXPECT_GE(f.m_fPanoMaxY, y) << "the layer passes through it";
    view->RenderScene();
    const QImage im = frame();
    // Ground truth: column j of n is at j L / (n - 1) - L / 2 along the image.
    const QPoint at = screenOf(Vec3(CurveColumns::ImageX(n, L, float(j)), y, z));
    EXPECT_GT(GreenExcess(im, at), 50) << "green over the fixture's place";
    const QPoint away = screenOf(Vec3(-CurveColumns::ImageX(n, L, float(j)), y, z));
    EXPECT_LT(GreenExcess(im, away), 10) << "and nowhere else";
}

TEST_F(SuperPanoramaGl, ADraggedFixtureTakesItsAbutmentAndItsOutlinesAlong)
{
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const int n = int(cols.size());
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    const int j = n / 3;
    const float z = 0.2f * H;
    PlaceImplant(env.app, Vec3(cols[size_t(j)].m_vWorld.x, cols[size_t(j)].m_vWorld.y, z), 0.06f * H);
    ImplantProjection::ProjectImplant(axial->m_curve, env.app, 0);
    const FixtureObject& f = env.app.m_vecFixtures[0];
    const AbutmentObject& a = env.app.m_vecAbutments[0];
    ASSERT_FALSE(a.m_vecPanoOutline.empty());
    sp->RenderScene();
    // Grab it by a drawn vertex.
    const gfx::Vec2 v = sp->ToScreen(Vec3(f.m_vecPanoOutline[1].x, 0, f.m_vecPanoOutline[1].z));
    const QPoint grab(int(v.x), int(v.y));
    send(sp, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    send(sp, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(sp->m_bFixturePicked);
    // To two thirds along the arch, lower down.
    const int k = 2 * n / 3;
    const float x = CurveColumns::ImageX(n, L, float(k));
    const QPoint to = spScreen(Vec3(x, 0, -0.1f * H));
    send(sp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(sp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(MeanX(f.m_vecPanoOutline), x, 0.05f * L) << "the outline follows the fixture";
    EXPECT_NEAR(MeanX(a.m_vecPanoOutline), MeanX(f.m_vecPanoOutline), 0.02f * L) << "and the abutment's too";
    sp->RenderScene();
    const QImage im = spFrame();
    EXPECT_GE(qGray(im.pixel(to)), 250) << "the fixture is drawn under the pointer";
    const QPoint seat = spScreen(Vec3(MeanX(a.m_vecPanoOutline), 0, -0.1f * H + 0.12f * H));
    EXPECT_GT(GreenExcess(im, seat), 50) << "its abutment above it";
    EXPECT_LT(qGray(im.pixel(grab)), 250) << "nothing is left where it was";
}

// An implant whose seat stands just outside the band, nearer its edge than
// 0.3 of the abutment's length: its abutment shows above the fixture, as the
// fixture itself does. Both parts are flat squares facing the panorama, set
// towards the arch so that they reach into the band.
TEST_F(SuperPanoramaGl, AnAbutmentSeatedJustOutsideTheBandShowsAboveItsFixture)
{
    // A band narrower than the phantom's arch is wide: the implant stands
    // beside the front of the arch, nearer to it than to the sides.
    ASSERT_TRUE(axial->RestoreThickness(0.6f));
    axial->RebuildCurve(false);
    const PanoramaCurveState& curve = axial->m_curve;
    const int n = int(curve.m_vecSamples.size());
    const float L = curve.m_fLength, H = curve.m_fHeight, W = curve.m_fThickness;
    const int j = n / 2;
    const Vec3 s = curve.m_vecSamples[size_t(j)].m_vWorld;
    Vec3 middle;
    for (const CurveSample& c : curve.m_vecSamples)
        middle += c.m_vWorld / float(n);
    Vec3 in = curve.m_vecOffsetCurve1[size_t(j)].m_vWorld - s;
    in.z = 0;
    in = gfx::Vec3Normalize(in);
    if (gfx::Vec3Dot(in, middle - s) < 0)
        in = in * -1.0f;
    const float z = 0.2f * H, r = 0.06f * H;
    // The seat 0.03 past the band's edge, which the abutment "5" reaches by 0.15.
    PlaceImplant(env.app, s + in * (W / 2 + 0.03f) + Vec3(0, 0, z), r);
    const auto square = [&](float half) {
        const Vec3 c = in * -0.06f; // towards the arch, into the band
        const auto v = [&](float x, float zz) {
            MeshVertex m;
            m.x = c.x + x * -in.y;
            m.y = c.y + x * in.x;
            m.z = zz;
            return m;
        };
        return std::vector<MeshVertex>{v(-half, half), v(half, half), v(half, -half),
                                       v(-half, half), v(half, -half), v(-half, -half)};
    };
    env.app.m_vecFixtures[0].m_vecMesh = square(r);
    env.app.m_vecAbutments[0].m_vecMesh = square(r / 2);
    ImplantProjection::ProjectImplant(curve, env.app, 0);
    ASSERT_FALSE(env.app.m_vecFixtures[0].m_vecPanoOutline.empty());
    ASSERT_FALSE(env.app.m_vecAbutments[0].m_vecPanoOutline.empty()) << "the abutment is not found along the arch";
    sp->RenderScene();
    const QImage im = spFrame();
    // Beside the section line that runs through the column.
    const float x = CurveColumns::ImageX(n, L, float(j)) + 0.06f;
    EXPECT_GE(qGray(im.pixel(spScreen(Vec3(x, 0, z)))), 250) << "the fixture";
    EXPECT_GT(GreenExcess(im, spScreen(Vec3(x, 0, z + 2 * r))), 50) << "its abutment above it";
}

TEST_F(SuperPanoramaGl, ASectionDragOnTheBandMovesTheSectionsOfBothPanels)
{
    PanoramaAxialView* other = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget()->GetAxialView();
    const int n = int(axial->m_curve.m_vecSamples.size());
    const Vec3 X = crossing();
    const QPoint grab = spScreen(X + Vec3(0, 0, 0.25f * axial->m_curve.m_fHeight));
    send(sp, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    send(sp, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->m_bPickCSLine);
    const int s0 = axial->m_nSectionIndex;
    const QPoint to = grab + QPoint(40, 0);
    send(sp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(sp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const float width = sp->m_rcImage[2] - sp->m_rcImage[0];
    EXPECT_NEAR(axial->m_nSectionIndex, s0 + int(float(n) * 40 / width), 1);
    EXPECT_EQ(other->m_nSectionIndex, axial->m_nSectionIndex) << "the cross-section panel's copy follows";
}

// A record finished or a line profile closed in the panorama or tangent view
// lets the tool go as in the other views: the tool panel's button is released
// and the cursors reset; the profile dialog's modal run took the release, so
// the view must not go on counting the left button as held (plain moves would
// drag the selected canal).
TEST_F(PanoramaMeasureGl, FinishingInThePanoramaAndTangentViewsReleasesTheToolPanel)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->RenderScene();
    ToolGroupButtons* buttons = env.viewer->GetMainToolManager()->m_pGroupButtons;
    ASSERT_TRUE(buttons);
    const auto arm = [&](QPushButton* button, void (PanoramaManager::*setter)()) {
        const QSignalBlocker quiet(button);
        button->setChecked(true);
        (manager->*setter)();
        env.app.m_bToolActive = 1;
    };
    // Closes the profile dialog once its modal run shows it.
    int profiles = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<solvaneDialogs::LineProfileDialog*>(QApplication::activeModalWidget())) {
            ++profiles;
            d->close();
        }
    });
    closer.start(10);

    struct Case
    {
        const char* name;
        PanoramaImageView* v;
        MeasureEngine& measure;
    };
    for (const Case& c : {Case{"panorama", view, view->Measure()}, Case{"tangent", tangent, tangent->Measure()}}) {
        SCOPED_TRACE(c.name);
        PanoramaImageView* v = c.v;
        const float* r = v->m_rcImage;
        ASSERT_GT(r[2] - r[0], 20.0f);
        ASSERT_GT(r[3] - r[1], 20.0f);
        const auto at = [r](float fu, float fv) {
            return QPoint(int(r[0] + fu * (r[2] - r[0])), int(r[1] + fv * (r[3] - r[1])));
        };
        const QPoint A = at(0.3f, 0.3f), B = at(0.6f, 0.4f);
        const auto press = [&](QPoint p) {
            send(v, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        };
        const auto click = [&](QPoint p) {
            press(p);
            send(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        };

        arm(buttons->m_pBtnDistance, &PanoramaManager::SetToolDistance);
        v->setCursor(Qt::CrossCursor);
        const size_t before = c.measure.m_vecMeasurements.size();
        click(A);
        click(B);
        EXPECT_EQ(c.measure.m_vecMeasurements.size(), before + 1);
        EXPECT_FALSE(buttons->m_pBtnDistance->isChecked());
        EXPECT_EQ(env.app.m_bToolActive, 0);
        EXPECT_FALSE(manager->m_bAnnotationMode);
        EXPECT_EQ(v->cursor().shape(), Qt::ArrowCursor);

        arm(buttons->m_pBtnLineProfile, &PanoramaManager::SetToolLineProfile);
        const int shown = profiles;
        click(A);
        press(B); // the dialog runs inside this press and swallows its release
        EXPECT_EQ(profiles, shown + 1);
        EXPECT_EQ(v->m_bLButtonDown, 0);
        EXPECT_FALSE(buttons->m_pBtnLineProfile->isChecked());
        EXPECT_FALSE(manager->m_bLineProfileMode);
        EXPECT_EQ(env.app.m_bToolActive, 0);
    }
}

// The white hover frame and the green capture frame of the panorama image
// views run one pixel inside every edge, as in every other view.
TEST_F(PanoramaViewGl, HoverAndCaptureFramesSitOnePixelInsideEveryEdge)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    PanoramaSuperPano* sp = panel->GetSuperPano();
    for (PanoramaImageView* v : {static_cast<PanoramaImageView*>(tangent), static_cast<PanoramaImageView*>(sp)}) {
        v->setParent(nullptr);
        v->resize(300, 200);
        v->show();
    }
    const struct { bool hover, capture; QRgb colour; } cases[] = {
        {true, false, 0xFFFFFFFF}, {false, true, 0xFF00FF00}, {true, true, 0xFF00FF00}};
    for (PanoramaImageView* v : {static_cast<PanoramaImageView*>(view), static_cast<PanoramaImageView*>(tangent),
                                 static_cast<PanoramaImageView*>(sp)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v->metaObject()->className()) + (c.hover ? " hovered" : "")
                         + (c.capture ? " capture" : ""));
            v->m_bHovered = c.hover;
            v->m_bCaptureTarget = c.capture;
            v->RenderScene();
            ASSERT_TRUE(v->SwapChain());
            const QImage im = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
            const apptest::FrameLines f = apptest::frameLines(im, c.colour);
            EXPECT_EQ(f.left, std::vector<int>{1});
            EXPECT_EQ(f.right, std::vector<int>{im.width() - 2});
            EXPECT_EQ(f.top, std::vector<int>{1});
            EXPECT_EQ(f.bottom, std::vector<int>{im.height() - 2});
        }
        v->m_bHovered = v->m_bCaptureTarget = 0;
    }
}

// A molar crown 10 mm wide on its abutment is drawn as wide as it is on the
// super-panorama, not squeezed into a window sized by the abutment's length:
// each end where its foot on the arch lies.
TEST_F(SuperPanoramaGl, ACrownIsDrawnAsWideAsItIs)
{
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const auto& samples = axial->m_curve.m_vecSamples;
    const int n = int(cols.size()), ns = int(samples.size());
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    // The front of the arch.
    const int j = n / 2;
    const float z = -0.2f * H;
    const Vec3 at(cols[size_t(j)].m_vWorld.x, cols[size_t(j)].m_vWorld.y, z);
    PlaceImplant(env.app, at, 0.06f * H);
    env.app.m_vecFixtures[0].m_bLockCrown = 1;
    CrownObject& c = env.app.m_vecCrowns[0];
    // A flat crown 1 unit (10 mm) wide and 0.1 H high, 0.35 H above the fixture.
    const float half = 0.5f;
    GiveFlatCrown(env.app, half, 0.05f * H, 0.35f * H);
    ImplantProjection::ProjectImplant(axial->m_curve, env.app, 0);
    ASSERT_EQ(c.m_vecPanoOutline.size(), 6u);
    sp->RenderScene();
    const QImage im = spFrame();

    // Ground truth: the arch column nearest to each end of the crown.
    const auto foot = [&](float x) {
        int best = 0;
        float d = 1e9f;
        for (int k = 0; k < ns; ++k) {
            const float e = std::hypot(samples[size_t(k)].m_vWorld.x - x, samples[size_t(k)].m_vWorld.y - at.y);
            if (e < d) {
                d = e;
                best = k;
            }
        }
        return CurveColumns::ImageX(ns, L, float(best));
    };
    const float h = z + 0.35f * H;
    const QPoint left = spScreen(Vec3(foot(at.x - half), 0, h)), right = spScreen(Vec3(foot(at.x + half), 0, h));
    int first = -1, last = -1;
    for (int x = 0; x < im.width(); ++x)
        if (GreenExcess(im, QPoint(x, left.y())) > 20) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0) << "the crown on the picture";
    const int want = right.x() - left.x();
    ASSERT_GT(want, 20);
    EXPECT_NEAR(last - first, want, 0.05 * want + 2) << "drawn " << last - first << " px for " << want << " px";
    EXPECT_NEAR(first, left.x(), 0.05 * want + 2);
    EXPECT_NEAR(last, right.x(), 0.05 * want + 2);
}

// The crown choice of the Implant Info panel hides the crown in the
// super-panorama as in the other views; the fixture and abutment stay.
TEST_F(SuperPanoramaGl, TheCrownChoiceHidesAndShowsTheCrown)
{
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const float H = axial->m_curve.m_fHeight;
    const Vec3 at(cols[cols.size() / 2].m_vWorld.x, cols[cols.size() / 2].m_vWorld.y, -0.2f * H);
    PlaceImplant(env.app, at, 0.06f * H);
    env.app.m_vecFixtures[0].m_bLockCrown = 1;
    GiveFlatCrown(env.app, 0.3f, 0.05f * H, 0.35f * H);
    ImplantProjection::ProjectImplant(axial->m_curve, env.app, 0);
    env.app.m_nSelectedFixture = 0;
    const auto centreOf = [&](const std::vector<Vec3>& outline) {
        float z = 0;
        for (const Vec3& p : outline)
            z += p.z;
        return spScreen(Vec3(MeanX(outline), 0, z / float(std::max<size_t>(outline.size(), 1))));
    };
    const QPoint crown = centreOf(env.app.m_vecCrowns[0].m_vecPanoOutline);
    const QPoint fixture = centreOf(env.app.m_vecFixtures[0].m_vecPanoOutline);
    ASSERT_TRUE(sp->rect().contains(crown));
    QComboBox* combo = panel->m_pCrownCombo;
    ASSERT_TRUE(combo);
    const struct
    {
        int choice;
        bool shown;
    } choices[] = {{0, true}, {2, false}, {1, true}, {2, false}, {0, true}};
    sp->RenderScene();
    const QRgb fixtureShown = spFrame().pixel(fixture);
    ASSERT_GT(qGreen(fixtureShown), 60) << "the fixture's outline on the band";
    for (const auto& c : choices) {
        SCOPED_TRACE(c.choice);
        combo->setCurrentIndex(c.choice);
        emit combo->activated(c.choice);
        sp->RenderScene();
        const QImage im = spFrame();
        if (c.shown)
            EXPECT_GT(GreenExcess(im, crown), 50) << "the crown shows";
        else
            EXPECT_LT(GreenExcess(im, crown), 10) << "the hidden crown's outline is drawn";
        EXPECT_EQ(im.pixel(fixture), fixtureShown) << "the fixture stays";
    }
}

// Between the line profile's two presses the panorama and the tangent view
// show the red line to the pointer with a filled red head at each end, both
// pointing outwards.
TEST_F(PanoramaMeasureGl, LineProfileBandHasARedHeadAtEachEnd)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(400, 400);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    for (PanoramaMeasuringView* v : {static_cast<PanoramaMeasuringView*>(view), static_cast<PanoramaMeasuringView*>(tangent)}) {
        SCOPED_TRACE(v->metaObject()->className());
        manager->SetToolLineProfile();
        // Where the image shows in the view.
        const float* r = v->m_rcImage;
        const QRectF shown = QRectF(QPointF(r[0], r[1]), QPointF(r[2], r[3])).intersected(QRectF(v->rect()));
        const auto on = [shown](double fu, double fv) {
            return QPoint(int(shown.left() + fu * shown.width()), int(shown.top() + fv * shown.height()));
        };
        const QPoint first = on(0.3, 0.4), pointer = on(0.7, 0.6);
        send(v, QEvent::MouseMove, first, Qt::NoButton, Qt::NoButton);
        send(v, QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton);
        send(v, QEvent::MouseButtonRelease, first, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(v->Measure().m_vecLineProfilePoints.size(), 1u);
        send(v, QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
        v->RenderScene();
        const QImage im = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        const Vec3 s = v->Measure().m_vecLineProfilePoints.front().m_vWorld;
        const Vec3 e = v->ScreenToWorld(float(pointer.x()), float(pointer.y()));
        const Vec3 d = gfx::Vec3Normalize(e - s);
        // Across the line on screen, one world unit long.
        const QPointF along = v->WorldToScreen(s + d) - v->WorldToScreen(s);
        const double unit = std::hypot(along.x(), along.y());
        ASSERT_GT(unit, 30.0) << "a head spans a few pixels";
        const QPointF across(-along.y(), along.x());
        const auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
        // Inside each head, 1.5 mm in from its tip and 0.5 mm off the line, on both sides.
        for (double aside : {-0.05, 0.05}) {
            const QPointF atStart = v->WorldToScreen(s + d * 0.15f) + across * aside;
            const QPointF atEnd = v->WorldToScreen(e - d * 0.15f) + across * aside;
            EXPECT_TRUE(isRed(im.pixel(atStart.toPoint()))) << atStart.x() << "," << atStart.y();
            EXPECT_TRUE(isRed(im.pixel(atEnd.toPoint()))) << atEnd.x() << "," << atEnd.y();
            // Beside the middle of the line, no head.
            const QPointF middle = v->WorldToScreen((s + e) * 0.5f) + across * aside;
            EXPECT_FALSE(isRed(im.pixel(middle.toPoint())));
        }
        manager->m_bLineProfileMode = false;
        v->Measure().m_vecLineProfilePoints.clear();
    }
}

// Delete over the panorama with a canal selected asks in the program's
// styled box over the view, OK or Cancel with Cancel the default: Enter
// keeps the canal on screen, OK takes it away.
TEST_F(PanoramaViewGl, DeletingASelectedCanalAsksInTheStyledBox)
{
    QPoint a, b;
    TraceCanal(&a, &b);
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    env.app.m_vecNerves[0].m_bSelected = 1;
    const QPoint mid((a.x() + b.x()) / 2, a.y());
    const auto canalShown = [&] {
        view->RenderScene();
        const QRgb c = frame().pixel(mid);
        return qRed(c) > qGreen(c) + 40;
    };
    ASSERT_TRUE(canalShown());
    const QString sheet = env.viewer->GetStyleSheet()->GetMessageBoxStyle();
    ASSERT_FALSE(sheet.isEmpty());
    const auto pressDelete = [&] { Key(view, QEvent::KeyPress, Qt::Key_Delete); };
    const boxtest::ShownBox box = boxtest::AnswerBox(pressDelete, QMessageBox::NoButton);
    EXPECT_EQ(box.parent, view);
    EXPECT_EQ(box.sheet, sheet);
    EXPECT_EQ(box.text, QString("Do you want to delete selected nerve?"));
    EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.defaultButton, QMessageBox::Cancel);
    EXPECT_TRUE(canalShown()) << "Enter cancels";
    boxtest::AnswerBox(pressDelete, QMessageBox::Ok);
    EXPECT_TRUE(env.app.m_vecNerves.empty());
    EXPECT_FALSE(canalShown()) << "OK deletes";
}

// A canal picked where it crosses the tangent view: Delete there asks about
// it; Cancel keeps it, OK takes it out of the tangent view's picture. With
// no canal picked Delete asks nothing.
TEST_F(PanoramaViewGl, DeleteInTheTangentViewTakesTheCanalPickedThere)
{
    QPoint a, b;
    TraceCanal(&a, &b);
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);

    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    // The canal's pixels in the tangent view, and their middle; the
    // orientation glyph in the lower right corner left out.
    const auto canal = [&](QPoint* middle) {
        tangent->RenderScene();
        const QImage t = apptest::readImage(*env.app.m_pDevice, *tangent->SwapChain());
        int n = 0;
        QPoint sum;
        for (int ty = 0; ty < t.height() * 2 / 3; ++ty)
            for (int tx = 0; tx < t.width(); ++tx) {
                const QRgb c = t.pixel(tx, ty);
                if (qRed(c) > qGreen(c) + 60) {
                    ++n;
                    sum += QPoint(tx, ty);
                }
            }
        if (middle && n > 0)
            *middle = sum / n;
        return n;
    };
    QPoint on;
    ASSERT_GT(canal(&on), 20) << "the canal crosses the tangent plane";

    const auto click = [&](QPoint p) {
        send(tangent, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(tangent, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(tangent, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    const auto pressDelete = [&] { Key(tangent, QEvent::KeyPress, Qt::Key_Delete); };
    // A press beside the canal picks none: Delete asks nothing.
    click(QPoint(10, 10));
    EXPECT_TRUE(boxtest::AnswerBox([&] { pressDelete(); QCoreApplication::processEvents(); }, QMessageBox::Ok)
                    .text.isEmpty());
    EXPECT_EQ(env.app.m_vecNerves.size(), 1u);

    click(on);
    const boxtest::ShownBox box = boxtest::AnswerBox(pressDelete, QMessageBox::Cancel);
    EXPECT_EQ(box.text, QStringLiteral("Do you want to delete selected nerve?"));
    EXPECT_EQ(env.app.m_vecNerves.size(), 1u) << "Cancel keeps the canal";
    EXPECT_GT(canal(nullptr), 20);

    boxtest::AnswerBox(pressDelete, QMessageBox::Ok);
    EXPECT_TRUE(env.app.m_vecNerves.empty());
    EXPECT_EQ(canal(nullptr), 0) << "the canal is still drawn in the tangent view";
}

// A tool button pressed after another leaves only the last tool armed: the
// clicks on the panorama then make what the last tool makes, and nothing of
// the first.
TEST_F(PanoramaMeasureGl, TheToolArmedLastIsTheOneTheClicksUse)
{
    ToolGroupButtons* buttons = env.viewer->GetMainToolManager()->m_pGroupButtons;
    ASSERT_TRUE(buttons);
    int profiles = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<solvaneDialogs::LineProfileDialog*>(QApplication::activeModalWidget())) {
            ++profiles;
            d->close();
        }
    });
    closer.start(10);
    struct Case
    {
        const char* name;
        QPushButton* first;
        QPushButton* second;
        int clicks;
        int kind; // of the record made, -1 for a line profile (no record)
    } cases[] = {
        {"profile after distance", buttons->m_pBtnDistance, buttons->m_pBtnLineProfile, 2, -1},
        {"distance after profile", buttons->m_pBtnLineProfile, buttons->m_pBtnDistance, 2, kMeasureDistance},
        {"angle after arrow", buttons->m_pBtnArrow, buttons->m_pBtnAngle, 3, kMeasureAngle3},
    };
    const QPoint points[3] = {at(0.2f, 0.3f), at(0.4f, 0.35f), at(0.5f, 0.6f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->Measure().m_vecMeasurements.clear();
        c.first->click();
        c.second->click();
        ASSERT_TRUE(c.second->isChecked());
        ASSERT_FALSE(c.first->isChecked());
        const int shown = profiles;
        for (int k = 0; k < c.clicks; ++k)
            click(points[k]);
        if (c.kind < 0) {
            EXPECT_EQ(profiles, shown + 1) << "the profile opened";
            EXPECT_TRUE(records().empty()) << "and no record of the first tool";
        } else {
            EXPECT_EQ(profiles, shown) << "no profile";
            ASSERT_EQ(records().size(), 1u);
            EXPECT_EQ(records()[0].m_nKind, c.kind);
        }
        if (c.second->isChecked())
            c.second->click();
    }
}

// The tool panel's sharpen button sharpens the panorama, tangent and
// super-panorama pictures: edges gain contrast while the mean grey stays,
// and a second click shows each picture as it was.
TEST_F(PanoramaViewGl, SharpenSteepensTheEdgesOfThePanoramaTangentAndSuperPanorama)
{
    PanoramaTangentView* tangent = panel->GetTangentView();
    tangent->setParent(nullptr);
    tangent->resize(300, 300);
    tangent->show();
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    PanoramaSuperPano* sp = panel->GetSuperPano();
    sp->setParent(nullptr);
    sp->resize(640, 320);
    sp->show();
    QPushButton* sharpen = env.viewer->GetMainToolManager()->m_ui.Button_Sharpening;
    ASSERT_NE(sharpen, nullptr);
    // Mean grey and mean step between neighbouring pixels, inside the image.
    struct Look
    {
        double grey = 0, step = 0;
    };
    const auto look = [](const QImage& im, const QRect& r) {
        Look l;
        int n = 0;
        for (int y = r.top(); y < r.bottom(); ++y)
            for (int x = r.left(); x < r.right(); ++x) {
                const int g = qGray(im.pixel(x, y));
                l.grey += g;
                l.step += std::abs(g - qGray(im.pixel(x + 1, y))) + std::abs(g - qGray(im.pixel(x, y + 1)));
                ++n;
            }
        l.grey /= n;
        l.step /= n;
        return l;
    };
    const auto shot = [&](PanoramaImageView* v) {
        v->RenderScene();
        return apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    };
    const auto inside = [](PanoramaImageView* v) {
        const float* r = v->m_rcImage;
        QRect rect(QPoint(int(r[0]) + 4, int(r[1]) + 4), QPoint(int(r[2]) - 4, int(r[3]) - 4));
        return rect.intersected(QRect(QPoint(4, 4), v->size() - QSize(8, 8)));
    };
    PanoramaImageView* views[3] = {view, tangent, sp};
    QImage plain[3];
    for (int i = 0; i < 3; ++i)
        plain[i] = shot(views[i]);
    sharpen->click();
    ASSERT_TRUE(manager->m_bSharpen);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(views[i]->metaObject()->className());
        const QRect r = inside(views[i]);
        ASSERT_GT(r.width() * r.height(), 400);
        const Look before = look(plain[i], r), after = look(shot(views[i]), r);
        ASSERT_GT(before.step, 0.2) << "something to sharpen";
        EXPECT_GT(after.step, before.step * 1.2) << "steeper edges";
        EXPECT_NEAR(after.grey, before.grey, 0.1 * before.grey + 3) << "the same picture";
    }
    sharpen->click();
    ASSERT_FALSE(manager->m_bSharpen);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shot(views[i]), plain[i]) << views[i]->metaObject()->className();
}
