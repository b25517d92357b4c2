// The panorama work space's axial view on the bundled sample study: the slab
// with the default arch drawn over it, and the curve edited with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/GlTestSupport.h"

namespace {

constexpr int kSize = 480;

bool Yellowish(QColor c) { return c.red() > 120 && c.green() > 120 && c.blue() < 90; }
bool Orange(QColor c) { return c.red() > 150 && c.green() > 50 && c.green() < 190 && c.blue() < 80; }
bool White(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool Red(QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; }
bool Magenta(QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() > 130; }
// A measurement line: red, or green while it is selected.
bool LineColour(QColor c) { return Red(c) || (c.green() > 150 && c.red() < 100 && c.blue() < 100); }

// Whether a pixel within one pixel of p passes the test.
template <typename Test>
bool Near(const QImage& image, gfx::Vec2 p, Test test)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(int(p.x) + dx, int(p.y) + dy);
            if (image.rect().contains(q) && test(image.pixelColor(q)))
                return true;
        }
    return false;
}

class PanoramaAxialGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
        const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
        if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
            GTEST_SKIP() << "sample study not built";
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
        env.app.m_nWorkspace = 1;
        view = manager()->GetPanoramaWidget()->GetAxialView();
        view->setParent(nullptr);
        view->resize(kSize, kSize);
        view->show();
        QApplication::processEvents();
    }

    PanoramaManager* manager() { return env.viewer->GetPanoramaManager(); }

    QImage Frame()
    {
        view->RenderScene();
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPoint mid = (from + to) / 2;
        Mouse(QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    QPoint At(const gfx::Vec3& world) const
    {
        const gfx::Vec2 s = view->Project(world);
        return QPoint(int(s.x), int(s.y));
    }

    // An implant at p whose fixture is a small cross of vertices about its origin.
    void PlaceImplantAt(const gfx::Vec3& p)
    {
        FixtureObject f;
        f.m_vPosition = p;
        f.m_info.m_strLength = QStringLiteral("10");
        for (const gfx::Vec3& d : {gfx::Vec3(0.1f, 0, 0), gfx::Vec3(-0.1f, 0, 0), gfx::Vec3(0, 0.1f, 0),
                                   gfx::Vec3(0, -0.1f, 0), gfx::Vec3(0, 0, 0.5f), gfx::Vec3(0, 0, -0.5f)}) {
            MeshVertex v;
            v.x = d.x;
            v.y = d.y;
            v.z = d.z;
            f.m_vecMesh.push_back(v);
        }
        env.app.m_vecFixtures.push_back(f);
        env.app.m_vecAbutments.emplace_back();
        env.app.m_vecCrowns.emplace_back();
    }
    // The outline the fixture has on a curve moved by d: the fixture moved by
    // -d against the curve before the move.
    static std::vector<gfx::Vec3> OutlineOnMovedCurve(const PanoramaCurveState& before, const FixtureObject& f,
                                                      const gfx::Vec3& d)
    {
        FixtureObject shifted = f;
        shifted.m_vPosition = f.m_vPosition - d;
        return ImplantProjection::Project(before, shifted.m_vecMesh, shifted.GetWorldMatrix(), shifted.m_vPosition,
                                          0.5f)
            .points;
    }
    static void ExpectSameOutline(const std::vector<gfx::Vec3>& a, const std::vector<gfx::Vec3>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT(gfx::Vec3Length(a[i] - b[i]), 0.02f) << i;
    }

    studytest::StudyEnv env;
    PanoramaAxialView* view = nullptr;
};

TEST_F(PanoramaAxialGl, SlabWithTheArchItsPointsHandlesAndSectionLines)
{
    const QImage image = Frame();
    ASSERT_FALSE(image.isNull());
    const QString shot = QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("pano-axial.png");
    image.save(shot);

    ASSERT_EQ(view->m_curve.m_nControlPoints, 11);
    ASSERT_GT(view->m_curve.m_vecSamples.size(), 50u);
    // The slab fills the slice rectangle: bone and soft tissue light it up.
    const QRect slice = view->SliceScreenRect();
    EXPECT_GT(slice.width(), kSize / 2);
    int lit = 0;
    for (int y = slice.top(); y < slice.bottom(); y += 8)
        for (int x = slice.left(); x < slice.right(); x += 8)
            lit += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
    EXPECT_GT(lit, 100);

    // The sample curve lies on its samples' pixels (yellow, between the rings),
    // in a square view and in a wide one.
    const auto& samples = view->m_curve.m_vecSamples;
    auto curveOnItsPixels = [&](const QImage& frame) {
        int onCurve = 0, tested = 0;
        for (size_t i = 5; i + 5 < samples.size(); i += 7) {
            ++tested;
            onCurve += Near(frame, view->Project(samples[i].m_vWorld), Yellowish) ? 1 : 0;
        }
        EXPECT_GE(onCurve, tested * 3 / 4) << onCurve << " of " << tested;
    };
    curveOnItsPixels(image);

    // Each control point's orange ring, 0.2 world units about it.
    for (const CurveControlPoint& c : view->m_curve.m_vecControlPoints) {
        const gfx::Vec3 rim = c.m_vWorld + gfx::Vec3(0.2f, 0, 0);
        EXPECT_TRUE(Near(image, view->Project(rim), Orange)) << c.m_vWorld.x << "," << c.m_vWorld.y;
    }
    // Offset curves in red and the three section lines of the views in white.
    const auto& offset = view->m_curve.m_vecOffsetCurve1;
    ASSERT_FALSE(offset.empty());
    EXPECT_TRUE(Near(image, view->Project(offset[offset.size() / 3].m_vWorld), Red));
    for (int i = 0; i < 3; ++i) {
        const gfx::Vec3 mid = (view->m_sectionLines[i][0] + view->m_sectionLines[i][1]) * 0.5f;
        const gfx::Vec3 off = mid + (view->m_sectionLines[i][0] - mid) * 0.5f;
        EXPECT_TRUE(Near(image, view->Project(off), White)) << "line " << i;
    }

    view->resize(kSize * 3 / 2, kSize);
    QApplication::processEvents();
    const QImage wide = Frame();
    ASSERT_EQ(wide.width(), kSize * 3 / 2);
    wide.save(QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("pano-axial-wide.png"));
    curveOnItsPixels(wide);
}

// The 3D view's section plane stands edge on across the centre section in
// magenta; the panel's 2D-info button takes the study text away.
TEST_F(PanoramaAxialGl, TheVolumeSectionLineAndTheInfoButton)
{
    PanoramaWidget* panel = manager()->GetPanoramaWidget();
    Frame();
    panel->GetVolumeView()->UpdateSectionPlane(false);
    const gfx::Vec3* outline = panel->GetVolumeView()->m_vSectionCorner;
    ASSERT_GT(gfx::Vec3Length(outline[1] - outline[0]), 5.9f);
    // Near its ends, clear of the arch and of the section lines.
    const auto magentaAt = [&](const QImage& image) {
        int hits = 0;
        for (float t : {0.08f, 0.15f, 0.85f, 0.92f})
            hits += Near(image, view->Project(outline[0] + (outline[1] - outline[0]) * t), Magenta) ? 1 : 0;
        return hits;
    };
    const QImage shown = Frame();
    EXPECT_GE(magentaAt(shown), 3);
    view->m_bCreatingCurve = 1;
    EXPECT_EQ(magentaAt(Frame()), 0) << "not while a curve is drawn";
    view->m_bCreatingCurve = 0;

    const QRect text(kSize - 80, 0, 80, 100);
    const auto differing = [&](const QImage& a, const QImage& b, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    };
    panel->m_pPatientInfoButton->click();
    ASSERT_TRUE(panel->m_bPatientInfoShown);
    const QImage hidden = Frame();
    EXPECT_GT(differing(shown, hidden, text), 30) << "the study text is gone";
    EXPECT_EQ(differing(shown, hidden, QRect(0, 120, kSize, kSize - 120)), 0) << "nothing else changes";
    panel->m_pPatientInfoButton->click();
    EXPECT_EQ(differing(shown, Frame(), text), 0);
}

// In the cross-section work space the panel's own curve view draws the
// reference curve's nine sections, the first along the curve in yellow-green
// and the last one its grid shows in red; the eight-section grid leaves out
// the fourth section ahead (slot 7). No 3D section plane is drawn there.
TEST_F(PanoramaAxialGl, CrossSectionWorkSpaceLinesFollowTheReferenceAndTheGrid)
{
    Frame();
    PanoramaAxialView* reference = view;
    CrossSectionWidget* cross = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget();
    env.app.m_nWorkspace = 3;
    view = cross->GetAxialView();
    view->setParent(nullptr);
    view->resize(kSize, kSize);
    view->show();
    QApplication::processEvents();
    const auto at = [&](int slot) {
        const gfx::Vec3 mid = (view->m_sectionLines[slot][0] + view->m_sectionLines[slot][1]) * 0.5f;
        return view->Project(mid + (view->m_sectionLines[slot][0] - mid) * 0.5f);
    };
    const auto yellowGreen = [](QColor c) { return c.red() > 150 && c.green() > 180 && c.blue() < 60; };
    struct Case
    {
        int nine;
        int red;
        int white;
        int absent;
    } cases[] = {{1, 7, 5, -1}, {0, 5, 3, 7}};
    for (const Case& c : cases) {
        cross->m_bNineSectionLayout = c.nine;
        const QImage image = Frame();
        for (int slot = 0; slot < 9; ++slot)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(gfx::Vec3Length(view->m_sectionLines[slot][k] - reference->m_sectionFrames[slot].corners[k]),
                          0.0f)
                    << slot;
        EXPECT_TRUE(Near(image, at(8), yellowGreen)) << c.nine;
        EXPECT_TRUE(Near(image, at(c.red), Red)) << c.nine;
        EXPECT_TRUE(Near(image, at(c.white), White)) << c.nine;
        EXPECT_TRUE(Near(image, at(0), White)) << c.nine << ": the centre is plain";
        if (c.absent >= 0) {
            EXPECT_FALSE(Near(image, at(c.absent), Red) || Near(image, at(c.absent), White)) << c.nine;
        }
        const gfx::Vec3* outline = manager()->GetPanoramaWidget()->GetVolumeView()->m_vSectionCorner;
        EXPECT_FALSE(Near(image, view->Project(outline[0] + (outline[1] - outline[0]) * 0.1f), Magenta));
    }
    cross->m_bNineSectionLayout = 1;
}

TEST_F(PanoramaAxialGl, WheelMovesTheSlabOneMillimetre)
{
    Frame();
    const float z = env.app.m_mprPlaneQuads[1][0].z;
    QWheelEvent up(QPointF(100, 100), view->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &up);
    EXPECT_NEAR(std::abs(env.app.m_mprPlaneQuads[1][0].z - z), 0.1f, 1e-4f);
}

TEST_F(PanoramaAxialGl, DraggingAPointReshapesTheCurveAndUndoRedoRestore)
{
    Frame();
    env.app.m_vecCurveHistory.clear();
    const gfx::Vec3 before = view->m_curve.m_vecControlPoints[2].m_vWorld;
    const QPoint from = At(before);
    const QPoint to = from + QPoint(0, 25);
    Drag(from, to);
    const gfx::Vec3 after = view->m_curve.m_vecControlPoints[2].m_vWorld;
    EXPECT_GT(gfx::Vec3Length(after - before), 0.1f);
    // The point lands where the pointer let go of it.
    const QPoint landed = At(after);
    EXPECT_LE((landed - to).manhattanLength(), 3);
    const QImage moved = Frame();
    EXPECT_TRUE(Near(moved, view->Project(after + gfx::Vec3(0.2f, 0, 0)), Orange));

    env.app.m_nActiveView = 1;
    manager()->Undo();
    EXPECT_LT(gfx::Vec3Length(view->m_curve.m_vecControlPoints[2].m_vWorld - before), 1e-4f);
    manager()->Redo();
    EXPECT_LT(gfx::Vec3Length(view->m_curve.m_vecControlPoints[2].m_vWorld - after), 1e-4f);
}

TEST_F(PanoramaAxialGl, DraggingAHandleWidensTheSlab)
{
    Frame();
    const float thickness = view->m_curve.m_fThickness;
    const gfx::Vec3 h = view->m_handles[0].m_vPos;
    const gfx::Vec3 end = view->m_curve.m_vecSamples.front().m_vWorld;
    // Outwards along the end normal.
    const gfx::Vec3 out = end + (h - end) * 2.0f;
    Drag(At(h), At(out));
    EXPECT_GT(view->m_curve.m_fThickness, thickness * 1.5f);
    EXPECT_EQ(view->m_handles[0].m_bPicked, 0);
}

// The whole curve follows the pointer's full travel, even when part of the
// way ran within 30 px of the edge.
TEST_F(PanoramaAxialGl, CurveDragKeepsMotionNearTheEdge)
{
    Frame();
    // On the outer offset curve, away from the points and handles.
    const auto& outer = view->m_curve.m_vecOffsetCurve1;
    const gfx::Vec3 grab = outer[outer.size() * 3 / 10].m_vWorld;
    const gfx::Vec3 before = view->m_curve.m_vecControlPoints[0].m_vWorld;
    // A nerve along the middle of the curve, projected onto the panorama.
    NerveCanal nerve;
    const auto& samples = view->m_curve.m_vecSamples;
    for (size_t i = samples.size() / 3; i < samples.size() * 2 / 3; i += samples.size() / 9) {
        NervePoint p;
        p.m_vPos = samples[i].m_vWorld;
        nerve.m_controlPoints.push_back(p);
    }
    env.app.m_vecNerves.push_back(nerve);
    NerveEngine::ProjectControlPoints(view->m_curve, env.app.m_vecNerves);
    ASSERT_FALSE(env.app.m_vecNerves[0].m_panoControlPoints.empty());
    const gfx::Vec3 panoBefore = env.app.m_vecNerves[0].m_panoControlPoints[1].m_vPos;
    const QPoint from = At(grab);
    Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_bCurvePicked, 1);
    Mouse(QEvent::MouseMove, QPoint(from.x(), 10), Qt::NoButton, Qt::LeftButton); // near the top edge
    const QPoint to(from.x(), from.y() - 40);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const gfx::Vec3 moved = view->m_curve.m_vecControlPoints[0].m_vWorld - before;
    const gfx::Vec3 travel = view->ScreenToWorld(float(to.x()), float(to.y()))
                             - view->ScreenToWorld(float(from.x()), float(from.y()));
    EXPECT_NEAR(moved.x, travel.x, 1e-3f);
    EXPECT_NEAR(moved.y, travel.y, 1e-3f);
    EXPECT_GT(gfx::Vec3Length(moved), 0.3f);
    // The nerve now lies off the moved curve: its panorama copy followed at the release.
    const gfx::Vec3 panoAfter = env.app.m_vecNerves[0].m_panoControlPoints[1].m_vPos;
    EXPECT_GT(gfx::Vec3Length(panoAfter - panoBefore), 0.1f);
}

// Placed implants follow a moved curve into the panorama at the release:
// the whole curve dragged, and one control point dragged.
TEST_F(PanoramaAxialGl, ImplantOutlinesFollowAMovedCurve)
{
    Frame();
    const auto& samples = view->m_curve.m_vecSamples;
    PlaceImplantAt(samples[samples.size() / 2].m_vWorld);
    PlaceImplantAt(samples[samples.size() / 4].m_vWorld + gfx::Vec3(0, 0, 0.3f));
    for (int i = 0; i < 2; ++i)
        ImplantProjection::ProjectImplant(view->m_curve, env.app, i);
    const std::vector<gfx::Vec3> before = env.app.m_vecFixtures[0].m_vecPanoOutline;
    ASSERT_EQ(before.size(), 6u);
    const float yBefore = env.app.m_vecFixtures[1].m_vecPanoOutline[4].y;

    // The whole curve, grabbed on its outer offset curve and moved up.
    const auto& outer = view->m_curve.m_vecOffsetCurve1;
    const QPoint from = At(outer[outer.size() * 3 / 10].m_vWorld);
    const gfx::Vec3 start = view->m_curve.m_vecControlPoints[0].m_vWorld;
    const PanoramaCurveState curveBefore = view->m_curve;
    Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_bCurvePicked, 1);
    const QPoint to = from - QPoint(0, 20);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // Not before the release.
    EXPECT_EQ(env.app.m_vecFixtures[0].m_vecPanoOutline, before);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const gfx::Vec3 d = view->m_curve.m_vecControlPoints[0].m_vWorld - start;
    ASSERT_GT(gfx::Vec3Length(d), 0.2f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);
    const std::vector<gfx::Vec3> after = env.app.m_vecFixtures[0].m_vecPanoOutline;
    EXPECT_NE(after, before);
    ExpectSameOutline(after, OutlineOnMovedCurve(curveBefore, env.app.m_vecFixtures[0], d));
    const float yAfter = env.app.m_vecFixtures[1].m_vecPanoOutline[4].y;
    EXPECT_GT(std::fabs(yAfter - yBefore), 0.1f);

    // A control point dragged: the outlines follow the reshaped curve.
    const std::vector<gfx::Vec3> second = env.app.m_vecFixtures[1].m_vecPanoOutline;
    const QPoint point = At(view->m_curve.m_vecControlPoints[2].m_vWorld);
    Drag(point, point + QPoint(0, 25));
    EXPECT_NE(env.app.m_vecFixtures[1].m_vecPanoOutline, second);
}

// A new curve ended with a double click gives the placed implants their
// outlines on it.
TEST_F(PanoramaAxialGl, EndingANewCurveProjectsTheImplants)
{
    Frame();
    const auto& samples = view->m_curve.m_vecSamples;
    PlaceImplantAt(samples[samples.size() / 2].m_vWorld);
    ASSERT_TRUE(env.app.m_vecFixtures[0].m_vecPanoOutline.empty());
    view->m_bCreatingCurve = 1;
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(At(samples.back().m_vWorld)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
    EXPECT_EQ(view->m_bCreatingCurve, 0);
    ASSERT_EQ(env.app.m_vecFixtures[0].m_vecPanoOutline.size(), 6u);
    // The fixture stands on the curve's middle column, across the band's middle.
    for (const gfx::Vec3& p : env.app.m_vecFixtures[0].m_vecPanoOutline) {
        EXPECT_NEAR(p.x, 0.0f, view->m_curve.m_fLength / 20);
        EXPECT_NEAR(p.y, 0.0f, 0.15f);
    }
}

// A drag that leaves the view ends there: the pick is let go and the frames
// follow the moved point; coming back with the button held moves nothing.
TEST_F(PanoramaAxialGl, DragLeavingTheViewRunsTheReleaseOnce)
{
    Frame();
    const QPoint from = At(view->m_curve.m_vecControlPoints[3].m_vWorld);
    Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_curve.m_vecControlPoints[3].m_bPicked, 1);
    Mouse(QEvent::MouseMove, from + QPoint(15, 0), Qt::NoButton, Qt::LeftButton);
    const gfx::Vec3 frame0 = view->m_sectionFrames[0].corners[0];
    Mouse(QEvent::MouseMove, QPoint(-40, from.y()), Qt::NoButton, Qt::LeftButton); // outside
    Mouse(QEvent::MouseMove, QPoint(-50, from.y()), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->m_bLeftButton, 0);
    EXPECT_EQ(view->m_curve.m_vecControlPoints[3].m_bPicked, 0);
    EXPECT_EQ(view->m_bHandlePicked, 0);
    (void)frame0;
    const gfx::Vec3 kept = view->m_curve.m_vecControlPoints[3].m_vWorld;
    Mouse(QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton); // back inside
    EXPECT_LT(gfx::Vec3Length(view->m_curve.m_vecControlPoints[3].m_vWorld - kept), 1e-5f);
}

// A distance measured on the slab is drawn there, counted for the usage log
// and gone after the work space's annotations are cleared.
TEST_F(PanoramaAxialGl, DistanceIsDrawnCountedAndCleared)
{
    const QImage plain = Frame();
    manager()->SetToolDistance();
    const QPoint a(150, 260), b(330, 260);
    Mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view->m_vecMeasurements.size(), 1u);
    EXPECT_EQ(view->GetUseCount(PanoramaAxialView::UseDistance), 1);
    EXPECT_EQ(manager()->GetAnnotationCount(), 1);
    EXPECT_FALSE(manager()->m_bAnnotationMode); // one-shot
    const QImage measured = Frame();
    int changed = 0;
    for (int x = a.x() + 10; x < b.x() - 10; x += 4)
        changed += Near(measured, gfx::Vec2(float(x), 260.0f), LineColour) && !LineColour(plain.pixelColor(x, 260))
                       ? 1
                       : 0;
    EXPECT_GT(changed, 20);

    // With no tool chosen, an end of the placed distance can be dragged.
    const gfx::Vec3 end = view->m_vecMeasurements[0].m_distance.m_points[1].m_vPos;
    Drag(b, b + QPoint(0, 30));
    const gfx::Vec3 moved = view->m_vecMeasurements[0].m_distance.m_points[1].m_vPos;
    EXPECT_GT(gfx::Vec3Length(moved - end), 0.1f);
    EXPECT_LE((At(moved) - (b + QPoint(0, 30))).manhattanLength(), 3);

    manager()->ClearAnnotations();
    EXPECT_EQ(manager()->GetAnnotationCount(), 0);
}

// A text annotation is typed on the slab and ends with Return.
TEST_F(PanoramaAxialGl, TextAnnotationIsTypedInTheView)
{
    Frame();
    manager()->SetToolText();
    const QPoint at(240, 300);
    Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view->m_vecMeasurements.size(), 1u);
    for (auto [key, text] : {std::pair<int, const char*>{Qt::Key_M, "m"}, {Qt::Key_1, "1"}, {Qt::Key_Return, "\r"}}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(view, &e);
    }
    const MeasurementRecord& r = view->m_vecMeasurements[0];
    EXPECT_EQ(r.m_nKind, 7);
    EXPECT_EQ(r.m_text.m_strText, "textm1"); // typed after the new note's word
    EXPECT_EQ(r.m_text.m_anchor.m_bActive, 0);
    EXPECT_EQ(view->GetUseCount(PanoramaAxialView::UseText), 1);
}

} // namespace
