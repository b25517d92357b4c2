// Section views drawn with Mesa under Xvfb: a rod phantom read back at the
// pixel where the rod crosses the section, and the bundled sample study's
// cross-section tab with a curve along its arch.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QShortcut>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "AppMessages.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"

using gfx::Vec3;

namespace {

int Grey(const QImage& image, QPointF p)
{
    return qGray(image.pixel(int(p.x()), int(p.y())));
}

void Send(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
}

void Click(QWidget* view, QPoint p)
{
    Send(view, QEvent::MouseMove, p, Qt::NoButton);
    Send(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

} // namespace

// 64 voxels of 1 mm a side; a bright rod along x through rows 20-23 and
// slices 40-43, i.e. through (x, 1.0, 1.0) cm in volume space. A section
// across it at x = 0.3 shows it as a dot there and nothing elsewhere.
TEST(CrossSectionGl, RodCrossingTheSectionShowsAsADotWhereItCrosses)
{
    studytest::StudyEnv env;
    if (!env.deviceValid())
        GTEST_SKIP() << "no GL device";
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = spec.slices = 64;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 1.0;
    spec.hu = [](int, int y, int z) { return (y >= 20 && y <= 23 && z >= 40 && z <= 43) ? 2500.0 : -1000.0; };
    ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("rod"), spec)), 1);
    env.app.m_nWorkspace = 3;

    PanoramaCurveEditor curve;
    CrossSectionFrame& f = curve.m_sectionFrames[0];
    f.corners[0] = Vec3(0.3f, 1.5f, 2.0f);
    f.corners[1] = Vec3(0.3f, -1.5f, 2.0f);
    f.corners[2] = Vec3(0.3f, -1.5f, -2.0f);
    f.corners[3] = Vec3(0.3f, 1.5f, -2.0f);

    CrossSectionView* v = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget()->Section(0);
    v->setParent(nullptr);
    v->SetCurveSource(&curve);
    v->resize(300, 300);
    v->show();
    v->m_fZoom = 4.5f;
    v->m_vPan = Vec3(0, 0, 0);
    v->RenderScene();
    ASSERT_TRUE(v->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    ASSERT_FALSE(image.isNull());

    const QPointF dot = v->WorldToScreen(Vec3(0.3f, 1.0f, 1.0f), nullptr);
    // Corner 0 (+y, top) is the top-left: the rod at +y, +z is up and left.
    EXPECT_LT(dot.x(), 150);
    EXPECT_LT(dot.y(), 150);
    const int rod = Grey(image, dot);
    const int mirror = Grey(image, v->WorldToScreen(Vec3(0.3f, -1.0f, -1.0f), nullptr));
    const int beside = Grey(image, v->WorldToScreen(Vec3(0.3f, 1.0f, 0.6f), nullptr));
    EXPECT_GT(rod, mirror + 60) << rod << " " << mirror;
    EXPECT_GT(rod, beside + 60) << rod << " " << beside;
    image.save(QDir::temp().filePath("solvane_cs_rod.png"));
}

namespace {

// The bundled sample study in the cross-section tab, a curve laid along its
// arch (x = 140 + 95u, y = 60 + 130u^2 voxels of 0.3 mm, u = -1..1).
class CrossSectionSampleStudy : public ::testing::Test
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
        env.app.m_nWorkspace = 3;

        PanoramaAxialView* axial = Reference();
        std::vector<CurveControlPoint> points;
        for (int i = 0; i <= 10; ++i) {
            const double u = -1.0 + 0.2 * i;
            const double x = 140 + 95 * u, y = 60 + 130 * u * u;
            CurveControlPoint p;
            p.m_vWorld = Vec3(float((x + 0.5) * 0.03 - 4.2), float(4.2 - (y + 0.5) * 0.03), 0.0f);
            points.push_back(p);
        }
        axial->m_curve.m_vecControlPoints = points;
        axial->RebuildCurve(false);
        ASSERT_FALSE(axial->m_curve.m_vecSamples.empty());
    }

    PanoramaAxialView* Reference()
    {
        return env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetAxialView();
    }
    CrossSectionWidget* Panel() { return env.viewer->GetCrossSectionManager()->GetCrossSectionWidget(); }

    studytest::StudyEnv env;
};

} // namespace

TEST_F(CrossSectionSampleStudy, CentreSectionCutsTheJawAndADistanceAcrossItReadsNineMillimetres)
{
    CrossSectionView* v = Panel()->Section(0);
    v->setParent(nullptr);
    v->resize(400, 300);
    v->show();
    v->ResetCamera();
    v->RenderScene();
    ASSERT_TRUE(v->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    image.save(QDir::temp().filePath("solvane_cs_centre.png"));

    // The centre of the section lies on the curve: bone there, mid-height of the mandible
    // (slices 30 to 130 of 200: z = -0.585 cm at slice 80).
    const Vec3* c = v->m_vCorner;
    const Vec3 mid = (c[0] + c[2]) * 0.5f;
    const Vec3 across = gfx::Vec3Normalize(c[1] - c[0]);
    const Vec3 bone(mid.x, mid.y, -0.585f);
    const int inBone = Grey(image, v->WorldToScreen(bone, nullptr));
    const int outside = Grey(image, v->WorldToScreen(bone + across * 1.0f, nullptr));
    EXPECT_GT(inBone, outside + 20) << inBone << " " << outside;

    // Find the bone's two edges along that row on screen and measure across them.
    const QPointF from = v->WorldToScreen(bone - across * 1.0f, nullptr);
    const QPointF to = v->WorldToScreen(bone + across * 1.0f, nullptr);
    const int y = int(from.y());
    const int threshold = (inBone + outside) / 2;
    int first = -1, last = -1;
    for (int x = int(std::min(from.x(), to.x())); x <= int(std::max(from.x(), to.x())); ++x)
        if (qGray(image.pixel(x, y)) > threshold) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    env.viewer->GetPanoramaManager()->SetToolDistance();
    env.app.m_bToolActive = 1;
    Click(v, QPoint(first, y));
    Click(v, QPoint(last + 1, y));
    ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
    const std::vector<MeasurePoint>& pts = v->m_vecMeasurements[0].m_distance.m_points;
    ASSERT_EQ(pts.size(), 2u);
    const float mm = gfx::Vec3Length(pts[1].m_vPos - pts[0].m_vPos) * 10;
    // The mandible reaches 15 voxels either side of the arch: 31 voxels of
    // 0.3 mm, 9.3 mm from edge to edge; read within a voxel.
    EXPECT_NEAR(mm, 9.3f, 0.3f);
}

// Between the line profile's two presses the section shows the red line to
// the pointer with a 2 mm arrowhead at each end, both red and pointing
// outwards.
TEST_F(CrossSectionSampleStudy, LineProfileBandHasAnArrowheadAtEachEnd)
{
    CrossSectionView* v = Panel()->Section(0);
    v->setParent(nullptr);
    v->resize(400, 300);
    v->show();
    v->ResetCamera();
    v->RenderScene();
    env.viewer->GetPanoramaManager()->SetToolLineProfile();
    const QPoint first(120, 150), pointer(280, 170);
    Send(v, QEvent::MouseMove, first, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, first, Qt::LeftButton);
    Send(v, QEvent::MouseButtonRelease, first, Qt::LeftButton);
    ASSERT_EQ(v->Measure().m_vecLineProfilePoints.size(), 1u);
    Send(v, QEvent::MouseMove, pointer, Qt::NoButton);
    v->RenderScene();
    ASSERT_TRUE(v->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    image.save(QDir::temp().filePath("solvane_cs_line_profile.png"));

    const Vec3 s = v->Measure().m_vecLineProfilePoints.front().m_vWorld;
    const Vec3 e = v->ScreenToWorld(float(pointer.x()), float(pointer.y()));
    const Vec3* c = v->m_vCorner;
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(c[1] - c[0], c[3] - c[0]));
    const Vec3 d = gfx::Vec3Normalize(e - s);
    const Vec3 side = gfx::Vec3Normalize(gfx::Vec3Cross(d, n));
    const auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    // Inside each head, 1.5 mm in from its tip and 0.4 mm off the line, on
    // both sides: both heads in the line's red.
    for (float aside : {-0.04f, 0.04f}) {
        const QPointF atStart = v->WorldToScreen(s + d * 0.15f + side * aside, nullptr);
        const QPointF atEnd = v->WorldToScreen(e - d * 0.15f + side * aside, nullptr);
        EXPECT_TRUE(isRed(image.pixel(atStart.toPoint()))) << atStart.x() << "," << atStart.y();
        EXPECT_TRUE(isRed(image.pixel(atEnd.toPoint()))) << atEnd.x() << "," << atEnd.y();
        // Outside the heads, past the ends, nothing of the band.
        const QPointF beforeStart = v->WorldToScreen(s - d * 0.1f + side * aside, nullptr);
        const QPointF pastEnd = v->WorldToScreen(e + d * 0.1f + side * aside, nullptr);
        EXPECT_FALSE(isRed(image.pixel(beforeStart.toPoint())));
        EXPECT_FALSE(isRed(image.pixel(pastEnd.toPoint())));
    }
    env.viewer->GetPanoramaManager()->m_bLineProfileMode = false;
}

TEST_F(CrossSectionSampleStudy, GridScreenshotShowsNineSectionsThroughTheJaw)
{
    CrossSectionManager* m = env.viewer->GetCrossSectionManager();
    CrossSectionWidget* panel = Panel();
    panel->setParent(nullptr);
    panel->resize(1500, 900);
    panel->show();
    panel->ActivateLayout(3);
    QCoreApplication::processEvents();
    m->ResetViewports();
    m->UpdateViews(0, 0, 0);
    QCoreApplication::processEvents();

    QImage grid(panel->size(), QImage::Format_RGB32);
    grid.fill(Qt::black);
    int sectionsWithBone = 0;
    for (int n = 0; n < 9; ++n) {
        CrossSectionView* v = panel->Section(n);
        v->RenderScene();
        ASSERT_TRUE(v->SwapChain()) << n;
        const QImage img = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        const QPoint at = v->mapTo(panel, QPoint(0, 0));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                grid.setPixel(at.x() + x, at.y() + y, img.pixel(x, y));
        // The middle column of each section crosses the jaw: some of it is bright.
        int bright = 0;
        for (int y = 0; y < img.height(); ++y)
            bright += qGray(img.pixel(img.width() / 2, y)) > 120 ? 1 : 0;
        sectionsWithBone += bright > img.height() / 10 ? 1 : 0;
    }
    grid.save(QDir::temp().filePath("solvane_cs_grid.png"));
    EXPECT_EQ(sectionsWithBone, 9);

    // The wheel steps all nine; Escape puts the zoom back.
    const int centre = Reference()->m_nSectionIndex;
    CrossSectionView* v0 = panel->Section(0);
    QWheelEvent wheel(QPointF(50, 50), v0->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v0, &wheel);
    EXPECT_LT(Reference()->m_nSectionIndex, centre);
}

TEST_F(CrossSectionSampleStudy, RightDragZoomsAllNineCtrlOnlyOneAndEscapeResets)
{
    CrossSectionWidget* panel = Panel();
    CrossSectionView* v = panel->Section(0);
    v->setParent(nullptr);
    v->resize(300, 401);
    v->show();
    env.viewer->GetCrossSectionManager()->ResetViewports();
    v->RenderScene();
    const float start = v->m_fZoom;
    v->m_bHovered = 1;
    Send(v, QEvent::MouseButtonPress, QPoint(100, 0), Qt::RightButton);
    Send(v, QEvent::MouseMove, QPoint(100, 400), Qt::RightButton);
    Send(v, QEvent::MouseButtonRelease, QPoint(100, 400), Qt::RightButton);
    EXPECT_NEAR(v->m_fZoom, start + 8, 1e-3);
    for (int n = 1; n < 9; ++n)
        EXPECT_FLOAT_EQ(panel->Section(n)->m_fZoom, v->m_fZoom) << n;

    // With Ctrl held only this view zooms, and it says so.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(v, &ctrl);
    v->m_bHovered = 1;
    Send(v, QEvent::MouseButtonPress, QPoint(100, 400), Qt::RightButton);
    Send(v, QEvent::MouseMove, QPoint(100, 200), Qt::RightButton);
    Send(v, QEvent::MouseButtonRelease, QPoint(100, 200), Qt::RightButton);
    EXPECT_NEAR(v->m_fZoom, start + 4, 1e-3);
    EXPECT_NEAR(panel->Section(3)->m_fZoom, start + 8, 1e-3);
    v->RenderScene();
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    int green = 0; // "Ctrl On" in green at the top left
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 90; ++x) {
            const QRgb p = image.pixel(x, y);
            green += (qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80) ? 1 : 0;
        }
    EXPECT_GT(green, 20);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &ctrlUp);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &esc);
    for (int n = 0; n < 9; ++n)
        EXPECT_FLOAT_EQ(panel->Section(n)->m_fZoom, start) << n;
}

TEST_F(CrossSectionSampleStudy, CanalTracedInTwoPosteriorSectionsShowsAsATubeInTheSlab)
{
    CrossSectionWidget* panel = Panel();
    PanoramaAxialView* axial = Reference();
    CrossSectionView* v = panel->Section(0);
    v->setParent(nullptr);
    v->resize(400, 300);
    v->show();
    env.viewer->GetCrossSectionManager()->ResetViewports();
    env.viewer->GetPanoramaManager()->m_bCreateNerve = true;
    env.viewer->GetPanoramaManager()->m_nNerveSize = 3;

    // The phantom's canal: 3 voxels round, at slice 55 + 10 |2t - 1| along the
    // arch parameter t, in the posterior quarters (t < 0.35). Two sections at
    // t = 0.15 and 0.25, each clicked on the canal's centre.
    const int samples = int(axial->m_curve.m_vecSamples.size());
    for (double t : {0.15, 0.25}) {
        axial->m_nSectionIndex = int(t * (samples - 1));
        axial->ComputeSectionFrames();
        v->RenderScene();
        const Vec3* c = v->m_vCorner;
        const Vec3 mid = (c[0] + c[2]) * 0.5f;
        // The arch parameter of the section's centre, as the phantom finds it.
        const double vx = (mid.x + 4.2) / 0.03 - 0.5, vy = (4.2 - mid.y) / 0.03 - 0.5;
        double along = 0, best = 1e9;
        for (int s = 0; s <= 600; ++s) {
            const double u = 2.0 * s / 600 - 1;
            const double dx = vx - (140 + 95 * u), dy = vy - (60 + 130 * u * u);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                along = s / 600.0;
            }
        }
        ASSERT_LT(along, 0.35) << t;
        const float z = float((55 + 10 * std::abs(2 * along - 1) + 0.5) * 0.03 - 3.0);
        const QPointF at = v->WorldToScreen(Vec3(mid.x, mid.y, z), nullptr);
        Click(v, QPoint(int(at.x() + 0.5), int(at.y() + 0.5)));
    }
    ASSERT_EQ(env.app.m_curNerve.m_controlPoints.size(), 2u);
    ASSERT_FALSE(env.app.m_curNerve.m_tube.empty());

    // A section between the two cuts the tube: a red disc where the canal is.
    axial->m_nSectionIndex = int(0.2 * (samples - 1));
    axial->ComputeSectionFrames();
    v->RenderScene();
    const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    image.save(QDir::temp().filePath("solvane_cs_canal.png"));
    const Vec3 a = env.app.m_curNerve.m_controlPoints[0].m_vPos;
    const Vec3 b = env.app.m_curNerve.m_controlPoints[1].m_vPos;
    const QPointF at = v->WorldToScreen((a + b) * 0.5f, nullptr);
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QRgb p = image.pixel(int(at.x()) + dx, int(at.y()) + dy);
            red += (qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40) ? 1 : 0;
        }
    EXPECT_GT(red, 10);
}

// Delete in a section view takes the selected measurement first, without a
// question; without one it asks about the selected canal, as the panorama
// view asks, and only OK takes the canal off the picture.
TEST_F(CrossSectionSampleStudy, DeleteTakesTheMeasurementFirstAndAsksBeforeTheCanal)
{
    CrossSectionWidget* panel = Panel();
    PanoramaAxialView* axial = Reference();
    CrossSectionView* v = panel->Section(0);
    v->setParent(nullptr);
    v->resize(400, 300);
    v->show();
    env.viewer->GetCrossSectionManager()->ResetViewports();
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    pano->m_bCreateNerve = true;
    pano->m_nNerveSize = 3;
    // The phantom's canal, clicked in two posterior sections as above, then
    // ended with the nerve button: a stored canal, selected.
    const int samples = int(axial->m_curve.m_vecSamples.size());
    for (double t : {0.15, 0.25}) {
        axial->m_nSectionIndex = int(t * (samples - 1));
        axial->ComputeSectionFrames();
        v->RenderScene();
        const Vec3* c = v->m_vCorner;
        const Vec3 mid = (c[0] + c[2]) * 0.5f;
        const double vx = (mid.x + 4.2) / 0.03 - 0.5, vy = (4.2 - mid.y) / 0.03 - 0.5;
        double along = 0, best = 1e9;
        for (int k = 0; k <= 600; ++k) {
            const double u = 2.0 * k / 600 - 1;
            const double dx = vx - (140 + 95 * u), dy = vy - (60 + 130 * u * u);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                along = k / 600.0;
            }
        }
        const float z = float((55 + 10 * std::abs(2 * along - 1) + 0.5) * 0.03 - 3.0);
        const QPointF at = v->WorldToScreen(Vec3(mid.x, mid.y, z), nullptr);
        Click(v, QPoint(int(at.x() + 0.5), int(at.y() + 0.5)));
    }
    pano->GetPanoramaWidget()->m_pCreateNerveButton->click();
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    ASSERT_EQ(env.app.m_vecNerves[0].m_bSelected, 1);

    axial->m_nSectionIndex = int(0.2 * (samples - 1));
    axial->ComputeSectionFrames();
    const auto frame = [&] {
        v->RenderScene();
        return apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    };
    const Vec3 a = env.app.m_vecNerves[0].m_controlPoints[0].m_vPos;
    const Vec3 b = env.app.m_vecNerves[0].m_controlPoints[1].m_vPos;
    const QPointF canal = v->WorldToScreen((a + b) * 0.5f, nullptr);
    const auto canalShown = [&](const QImage& image) {
        int red = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QRgb p = image.pixel(int(canal.x()) + dx, int(canal.y()) + dy);
                red += (qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40) ? 1 : 0;
            }
        return red > 10;
    };
    const auto changed = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i)
                n += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j))) > 6;
        return n;
    };
    Send(v, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    const QImage withCanal = frame();
    ASSERT_TRUE(canalShown(withCanal));

    // A distance from the canal up to the crest; a press on its end at the
    // canal selects both the distance and the canal.
    const QPoint d0(int(canal.x() + 0.5), int(canal.y() + 0.5)), d1(int(canal.x()) + 30, int(canal.y()) - 80);
    pano->SetToolDistance();
    env.app.m_bToolActive = 1;
    Click(v, d0);
    Click(v, d1);
    ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
    env.app.m_bToolActive = 0;
    Click(v, d0);
    ASSERT_EQ(env.app.m_vecNerves[0].m_bSelected, 1);
    Send(v, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    ASSERT_GT(changed(frame(), withCanal), 20) << "the distance is drawn";

    struct Step
    {
        const char* what;
        QMessageBox::StandardButton answer;
        size_t questions; // asked so far
        bool distance, canal; // shown after the key
    } steps[] = {
        {"the measurement goes first, unasked", QMessageBox::Ok, 0, false, true},
        {"the canal is asked about; Cancel keeps it", QMessageBox::Cancel, 1, false, true},
        {"OK takes it", QMessageBox::Ok, 2, false, false},
    };
    // Whatever ends the test, later boxes get an answer that holds nothing of it.
    struct Restore
    {
        ~Restore()
        {
            solvane::SetMessageHandler(
                [](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
        }
    } restore;
    std::vector<QString> questions;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
            questions.push_back(text);
            return step.answer;
        });
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &key);
        const QImage after = frame();
        EXPECT_EQ(questions.size(), step.questions);
        EXPECT_EQ(canalShown(after), step.canal);
        EXPECT_EQ(v->m_vecMeasurements.size(), step.distance ? 1u : 0u);
        // Against the picture with the canal alone: the distance is what differs.
        if (step.canal && step.distance) {
            EXPECT_GT(changed(after, withCanal), 20) << "the distance left the picture";
        } else if (step.canal) {
            EXPECT_LT(changed(after, withCanal), 10) << "the distance is still drawn";
        }
    }
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back(), QStringLiteral("Do you want to delete selected nerve?"));
}

TEST_F(CrossSectionSampleStudy, ArmedCaptureFramesTheViewGreenAndAPressWritesTheJpeg)
{
    CrossSectionView* v = Panel()->Section(0);
    v->setParent(nullptr);
    v->resize(320, 240);
    v->show();
    CrossSectionManager* m = env.viewer->GetCrossSectionManager();
    m->m_bCaptureMode = true;
    v->m_bHovered = 1;
    Send(v, QEvent::MouseMove, QPoint(150, 120), Qt::NoButton);
    EXPECT_EQ(v->m_bCaptureArmed, 1);
    v->RenderScene();
    const QImage framed = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    EXPECT_EQ(qGreen(framed.pixel(1, 120)), 255);
    EXPECT_EQ(qRed(framed.pixel(1, 120)), 0);

    Send(v, QEvent::MouseButtonPress, QPoint(150, 120), Qt::LeftButton);
    Send(v, QEvent::MouseButtonRelease, QPoint(150, 120), Qt::LeftButton);
    EXPECT_EQ(v->m_bCaptureArmed, 0);
    EXPECT_FALSE(m->m_bCaptureMode);
    QStringList jpegs;
    QDirIterator it(env.base.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(".jpg"))
            jpegs << f;
    }
    ASSERT_EQ(jpegs.size(), 1);
    EXPECT_EQ(QImage(jpegs.first()).size(), QSize(320, 240));
}

TEST_F(CrossSectionSampleStudy, RectangleStatisticsInCancellousBone)
{
    CrossSectionView* v = Panel()->Section(0);
    v->setParent(nullptr);
    v->resize(400, 300);
    v->RenderScene();
    // Below the teeth (slices 45 to 85) and within 6 voxels of the arch:
    // cancellous bone of 700 + 10 ((x + y + z) mod 7) HU, mean about 730.
    const Vec3* c = v->m_vCorner;
    const Vec3 mid = (c[0] + c[2]) * 0.5f;
    const Vec3 across = gfx::Vec3Normalize(c[1] - c[0]);
    const auto z = [](int slice) { return float((slice + 0.5) * 0.03 - 3.0); };
    const Vec3 top(mid.x, mid.y, z(85)), bottom(mid.x, mid.y, z(45));
    const Vec3 corners[4] = {top + across * 0.18f, top - across * 0.18f, bottom - across * 0.18f,
                             bottom + across * 0.18f};
    float stats[4] = {0, 0, 0, 0};
    ASSERT_TRUE(v->ComputeRoiStatistics(corners, stats));
    EXPECT_NEAR(stats[0] - 1024, 730, 10);
    EXPECT_GE(stats[1] - 1024, 699);
    EXPECT_LE(stats[2] - 1024, 761);
    EXPECT_GT(stats[3], 5);
}

namespace {

// Index of the curve sample nearest to a point of the axial plane.
int NearestSample(const PanoramaCurveState& curve, const Vec3& p)
{
    int best = -1;
    float bestD = 1e30f;
    for (size_t i = 0; i < curve.m_vecSamples.size(); ++i) {
        const Vec3 d = curve.m_vecSamples[i].m_vWorld - p;
        const float dd = d.x * d.x + d.y * d.y;
        if (dd < bestD) {
            bestD = dd;
            best = int(i);
        }
    }
    return best;
}

bool IsColour(QRgb p, int r, int g, int b)
{
    return std::abs(qRed(p) - r) <= 2 && std::abs(qGreen(p) - g) <= 2 && std::abs(qBlue(p) - b) <= 2;
}

} // namespace

TEST_F(CrossSectionSampleStudy, NineSectionsInCurveOrderWithTheirMarksAndTheEightGrid)
{
    CrossSectionManager* m = env.viewer->GetCrossSectionManager();
    CrossSectionWidget* panel = Panel();
    panel->setParent(nullptr);
    panel->resize(1500, 900);
    panel->show();
    panel->ActivateLayout(3);
    QCoreApplication::processEvents();
    m->ResetViewports();
    m->UpdateViews(0, 0, 0);
    QCoreApplication::processEvents();

    // Reading the grid row by row gives slots 8, 6, 4, 2, 0, 1, 3, 5, 7, and
    // their sections lie ever further along the curve.
    std::vector<std::pair<QPoint, int>> cells;
    for (int n = 0; n < 9; ++n)
        cells.push_back({panel->Section(n)->mapTo(panel, QPoint(0, 0)), n});
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    const int order[9] = {8, 6, 4, 2, 0, 1, 3, 5, 7};
    int previous = -1;
    for (int i = 0; i < 9; ++i) {
        const int slot = cells[size_t(i)].second;
        EXPECT_EQ(slot, order[i]) << i;
        CrossSectionView* v = panel->Section(slot);
        v->RenderScene();
        const int along = NearestSample(Reference()->m_curve, v->m_camera.SectionCentre());
        EXPECT_GT(along, previous) << "slot " << slot;
        previous = along;
    }

    // Frames: the first section yellow, the last red, the others none.
    const auto leftEdge = [&](int slot) {
        CrossSectionView* v = panel->Section(slot);
        v->RenderScene();
        const QImage img = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        return img.pixel(1, img.height() / 2);
    };
    EXPECT_TRUE(IsColour(leftEdge(8), 255, 228, 0));
    EXPECT_TRUE(IsColour(leftEdge(7), 255, 0, 0));
    for (int n : {0, 1, 5, 6})
        EXPECT_LT(qGray(leftEdge(n)), 40) << n;

    // The wheel over any section moves all nine.
    Vec3 before[9];
    for (int n = 0; n < 9; ++n)
        before[n] = panel->Section(n)->m_camera.SectionCentre();
    CrossSectionView* v5 = panel->Section(5);
    QWheelEvent wheel(QPointF(50, 50), v5->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v5, &wheel);
    for (int n = 0; n < 9; ++n) {
        panel->Section(n)->RenderScene();
        EXPECT_GT(gfx::Vec3Length(panel->Section(n)->m_camera.SectionCentre() - before[n]), 0.01f) << n;
    }

    // View 6 carries the orientation glyph in its lower right corner.
    {
        CrossSectionView* v6 = panel->Section(6);
        v6->RenderScene();
        const QImage img = apptest::readImage(*env.app.m_pDevice, *v6->SwapChain());
        const int cx = int(0.95 * img.width()), cy = int(0.9 * img.height()), r = img.height() / 10;
        int coloured = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= std::min(cx + r, img.width() - 1); ++x) {
                const QRgb p = img.pixel(x, y);
                coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
            }
        EXPECT_GT(coloured, 10);
        img.save(QDir::temp().filePath("solvane_cs_view6.png"));
    }

    // Eight sections: view 7 has no place and view 5, the last shown, is framed red.
    panel->OnBnClickedChangeLayout();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->Section(7)->isVisible());
    EXPECT_TRUE(panel->Section(5)->isVisible());
    EXPECT_TRUE(IsColour(leftEdge(5), 255, 0, 0));
    EXPECT_TRUE(IsColour(leftEdge(8), 255, 228, 0));
    panel->OnBnClickedChangeLayout();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->Section(7)->isVisible());
    EXPECT_LT(qGray(leftEdge(5)), 40);
}

TEST_F(CrossSectionSampleStudy, SectionsOneAndTwoShowTheSameInBothWorkSpaces)
{
    PanoramaWidget* pw = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
    CrossSectionView* pairs[2][2] = {{Panel()->Section(1), pw->GetCrossSection1View()},
                                     {Panel()->Section(2), pw->GetCrossSection2View()}};
    for (auto& pair : pairs) {
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            CrossSectionView* v = pair[k];
            env.app.m_nWorkspace = k == 0 ? 3 : 1;
            v->setParent(nullptr);
            v->resize(320, 260);
            v->show();
            v->m_fZoom = 6.0f;
            v->m_vPan = Vec3(0, 0.5f, 0);
            v->RenderScene();
            images[k] = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        }
        SCOPED_TRACE(pair[0]->Slot().slot);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(gfx::Vec3Length(pair[0]->m_vCorner[i] - pair[1]->m_vCorner[i]), 0.0f, 1e-6f) << i;
        double diff = 0;
        int bright = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 320; ++x) {
                diff += std::abs(qGray(images[0].pixel(x, y)) - qGray(images[1].pixel(x, y)));
                bright += qGray(images[0].pixel(x, y)) > 120;
            }
        EXPECT_LT(diff / (320.0 * 260.0), 3.0);
        EXPECT_GT(bright, 320 * 260 / 50); // the jaw is in both
        images[0].save(QDir::temp().filePath(QStringLiteral("solvane_cs_slot%1_ws3.png").arg(pair[0]->Slot().slot)));
        images[1].save(QDir::temp().filePath(QStringLiteral("solvane_cs_slot%1_ws1.png").arg(pair[0]->Slot().slot)));
    }
}

// The sharpened copy lies over the image it was read from, row for row, also
// at an odd width: the jaw's edges stay where the plain image has them.
TEST_F(CrossSectionSampleStudy, SharpenedImageKeepsItsRowsAtAnOddWidth)
{
    CrossSectionView* v = Panel()->Section(4);
    v->setParent(nullptr);
    v->resize(401, 301);
    v->show();
    env.viewer->GetCrossSectionManager()->ResetViewports();
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    QImage images[2];
    const auto edges = [&](bool sharpen) {
        pano->m_bSharpen = sharpen;
        v->RenderScene();
        const QImage img = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        images[sharpen ? 1 : 0] = img;
        // First and last bright column of every tenth row.
        std::vector<std::pair<int, int>> out;
        for (int y = 10; y < img.height() - 10; y += 10) {
            int first = -1, last = -1;
            for (int x = 5; x < img.width() - 5; ++x)
                if (qGray(img.pixel(x, y)) > 60) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            out.push_back({first, last});
        }
        return out;
    };
    const auto plain = edges(false);
    const auto sharp = edges(true);
    pano->m_bSharpen = false;
    ASSERT_EQ(plain.size(), sharp.size());
    int rowsWithJaw = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].first < 0)
            continue;
        ++rowsWithJaw;
        EXPECT_NEAR(sharp[i].first, plain[i].first, 2) << "row " << i * 10 + 10;
        EXPECT_NEAR(sharp[i].second, plain[i].second, 2) << "row " << i * 10 + 10;
    }
    EXPECT_GT(rowsWithJaw, 10);
    // The filter did run: edges are steeper, so some pixels changed.
    int changed = 0;
    for (int y = 0; y < images[0].height(); ++y)
        for (int x = 0; x < images[0].width(); ++x)
            changed += std::abs(qGray(images[0].pixel(x, y)) - qGray(images[1].pixel(x, y))) > 8;
    EXPECT_GT(changed, 100);
}

namespace {

// A measurement lies on the section it was made in; one wheel step on, it is
// not shown, and the image under it is only image.
class SectionMeasureElsewhere : public CrossSectionSampleStudy
{
protected:
    void SetUp() override
    {
        CrossSectionSampleStudy::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        v = Panel()->Section(7);
        v->setParent(nullptr);
        v->resize(400, 300);
        v->show();
        v->ResetCamera();
        v->RenderScene();
        // A distance across the section, drawn with the tool and two clicks.
        const QRect section = v->SliceScreenRect();
        ASSERT_GT(section.width(), 60);
        a = QPoint(section.left() + 15, 100);
        b = QPoint(section.right() - 20, 100);
        env.viewer->GetPanoramaManager()->SetToolDistance();
        env.app.m_bToolActive = 1;
        Click(v, a);
        Click(v, b);
        env.app.m_bToolActive = 0;
        ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
    }

    // One wheel step along the curve, the view drawn at its new section.
    void Wheel(int delta)
    {
        QWheelEvent wheel(QPointF(200, 280), v->mapToGlobal(QPoint(200, 280)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v, &wheel);
    }

    QImage Frame()
    {
        v->RenderScene();
        return apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
    }

    // Red or green: a measurement line, not the grey image.
    static bool LineNear(const QImage& image, QPoint at)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb p = image.pixel(at.x() + dx, at.y() + dy);
                const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
                const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
                if (hi - lo > 120 && qBlue(p) < 80)
                    return true;
            }
        return false;
    }

    static QPoint Mid(QPoint p, QPoint q) { return (p + q) / 2; }

    CrossSectionView* v = nullptr;
    QPoint a, b;
};

} // namespace

// A left drag from where a hidden measurement's end projects changes window
// and level; the measurement keeps its end in its own section.
TEST_F(SectionMeasureElsewhere, ADragOverAHiddenMeasurementLeavesItAsItWasMade)
{
    ASSERT_TRUE(LineNear(Frame(), Mid(a, b)));
    Wheel(-120);
    const QImage away = Frame();
    ASSERT_FALSE(LineNear(away, Mid(a, b))) << "the distance is not shown one section on";

    Send(v, QEvent::MouseMove, b, Qt::NoButton);
    Send(v, QEvent::MouseButtonPress, b, Qt::LeftButton);
    for (int k = 1; k <= 8; ++k)
        Send(v, QEvent::MouseMove, b + QPoint(k, 10 * k), Qt::LeftButton);
    Send(v, QEvent::MouseButtonRelease, b + QPoint(8, 80), Qt::LeftButton);
    const QImage dragged = Frame();
    // What the drag was for: the image got darker and steeper (window and level).
    int darker = 0;
    for (int y = 0; y < away.height(); y += 4)
        for (int x = 0; x < away.width(); x += 4)
            darker += qGray(dragged.pixel(x, y)) + 4 < qGray(away.pixel(x, y));
    EXPECT_GT(darker, 50);

    Wheel(120);
    const QImage back = Frame();
    EXPECT_TRUE(LineNear(back, Mid(a, b))) << "the distance from a to b, as made";
    EXPECT_FALSE(LineNear(back, Mid(a, b + QPoint(8, 80)))) << "its end was not dragged in the other section";
    back.save(QDir::temp().filePath("solvane_cs7_measure_back.png"));
}

// Delete in a section that does not show the selected measurement keeps it.
TEST_F(SectionMeasureElsewhere, DeleteOneSectionOnKeepsTheMeasurementSelectedInItsOwn)
{
    Click(v, b); // a press on its end selects it
    ASSERT_TRUE(LineNear(Frame(), Mid(a, b)));
    Wheel(-120);
    ASSERT_FALSE(LineNear(Frame(), Mid(a, b)));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &key);
    Wheel(120);
    EXPECT_TRUE(LineNear(Frame(), Mid(a, b))) << "the distance is still there in its section";
    // Where it is shown, Delete takes it.
    QCoreApplication::sendEvent(v, &key);
    EXPECT_FALSE(LineNear(Frame(), Mid(a, b)));
}

// A note being typed, then the wheel one section on: the keys typed there
// reach no note out of sight. Back in its section the note reads what was
// typed before the wheel, and it is no longer being typed (red, not green).
TEST_F(SectionMeasureElsewhere, ANoteLeftBehindByTheWheelTakesNoMoreKeys)
{
    const auto type = [this](Qt::Key key, const char* text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(v, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(v, &release);
    };
    const QPoint at(v->SliceScreenRect().center().x(), 200);
    // The note's pixels in a colour, in its box: green while typed, red once done.
    const auto notePixels = [at](const QImage& image, bool green) {
        std::vector<QPoint> out;
        for (int y = at.y() - 12; y <= at.y() + 12; ++y)
            for (int x = at.x() - 100; x <= at.x() + 100; ++x) {
                const QRgb p = image.pixel(x, y);
                const bool g = qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80;
                const bool r = qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
                if (green ? g : r)
                    out.push_back(QPoint(x, y));
            }
        return out;
    };
    env.viewer->GetPanoramaManager()->SetToolText();
    env.app.m_bToolActive = 1;
    Click(v, at);
    env.app.m_bToolActive = 0;
    ASSERT_EQ(v->m_vecMeasurements.size(), 2u);
    // The main window's single-key shortcuts that are on.
    const auto shortcutsOn = [this] {
        const QList<QShortcut*> all = env.viewer->findChildren<QShortcut*>();
        return std::count_if(all.begin(), all.end(), [](const QShortcut* s) { return s->isEnabled(); });
    };
    // The new note's word erased first: what is typed goes after it.
    for (int i = 0; i < 4; ++i)
        type(Qt::Key_Backspace, "");
    type(Qt::Key_W, "w");
    type(Qt::Key_I, "i");
    const std::vector<QPoint> typed = notePixels(Frame(), true);
    ASSERT_GT(typed.size(), 20u) << "the note shows green while typed";
    const auto whileTyped = shortcutsOn();
    Wheel(-120);
    ASSERT_TRUE(notePixels(Frame(), true).empty()) << "the note is not shown one section on";
    EXPECT_GT(shortcutsOn(), whileTyped) << "the keys went back to the shortcuts";
    for (Qt::Key key : {Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M})
        type(key, "m");
    type(Qt::Key_Backspace, "");
    Wheel(120);
    const QImage back = Frame();
    EXPECT_TRUE(notePixels(back, true).empty()) << "the note is still being typed";
    const std::vector<QPoint> done = notePixels(back, false);
    EXPECT_TRUE(done == typed) << "the note does not read what was typed before the wheel: " << done.size()
                               << " pixels, " << typed.size() << " before";
}
