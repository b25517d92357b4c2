// The axial view of the MPR work space on a phantom study opened through the
// application, read back pixel by pixel under Xvfb.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QThread>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Capture/CaptureUtility.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/PieMenu.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Settings/ViewSetMgr.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Effect.h"
#include "fixtures/GreyLegend.h"

using gfx::Vec3;
using solvane::test::PhantomSpec;

namespace {

constexpr int kSize = 300;

// Three bands across x of -1000, 0 and +1000 HU, the same on every row and slice.
PhantomSpec BandPhantom()
{
    PhantomSpec spec;
    spec.cols = spec.rows = 32;
    spec.slices = 16;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    spec.hu = [](int x, int, int) { return x < 11 ? -1000.0 : x < 21 ? 0.0 : 1000.0; };
    return spec;
}

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

class MprAxialGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        const QString first = studytest::WriteSeries(root, QStringLiteral("bands"), BandPhantom());
        ASSERT_EQ(env.app.LoadStudyPath(first), 1);
        ASSERT_TRUE(solvane::test::SetLinearGreyLegend(env.app));

        env.app.m_nWorkspace = 0;
        manager = env.viewer->GetMPRManager();
        ASSERT_TRUE(manager);
        axial = manager->GetMPRWidget()->GetAxialView();
        axial->setParent(nullptr);
        axial->resize(kSize, kSize);
        axial->show();
        axial->RenderScene();
        ASSERT_TRUE(axial->SwapChain());
    }

    Rgb pixel(int x, int y)
    {
        const apptest::Rgb p = apptest::readPixel(*env.app.m_pDevice, *axial->SwapChain(), x, y);
        return {p.r, p.g, p.b};
    }
    // The frame as an image, for scans over many pixels.
    QImage frame() { return apptest::readImage(*env.app.m_pDevice, *axial->SwapChain()); }
    static Rgb at(const QImage& image, int x, int y)
    {
        const QRgb c = image.pixel(x, y);
        return {qRed(c), qGreen(c), qBlue(c)};
    }
    QPoint screenOf(const Vec3& w) const { return axial->WorldToScreen(w).toPoint(); }
    // World x of the centre of voxel column i.
    float columnX(int i) const
    {
        const float e = env.app.m_volumeInfo.extent[0];
        return ((float(i) + 0.5f) / float(env.app.m_volumeInfo.dims[0]) - 0.5f) * e;
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held, QWidget* view = nullptr)
    {
        view = view ? view : axial;
        QMouseEvent e(type, p, view->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    // A left click as a user makes it: the pointer comes, presses and lets go.
    void click(QWidget* view, QPoint p)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, view);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, view);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, view);
    }
    // A right press as X11 delivers it: Qt follows the press with its context-menu event.
    void rightPress(QPoint p)
    {
        press(p, Qt::RightButton);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, axial->mapToGlobal(p));
        QCoreApplication::sendEvent(axial, &e);
    }
    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return done();
    }
    void move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { send(QEvent::MouseMove, p, Qt::NoButton, held); }
    void press(QPoint p, Qt::MouseButton b) { send(QEvent::MouseButtonPress, p, b, b); }
    void release(QPoint p, Qt::MouseButton b) { send(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    void wheel(int delta)
    {
        const QPoint c(kSize / 2, kSize / 2);
        QWheelEvent e(QPointF(c), QPointF(axial->mapToGlobal(c)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(axial, &e);
    }
    MprPlaneSet& planes() { return *env.app.m_pVolume[1]->GetMprPlaneSet(); }

    studytest::StudyEnv env{gfx::Device::Mode::Gl};
    QTemporaryDir root;
    MPRManager* manager = nullptr;
    MPRAxialView* axial = nullptr;
};

TEST_F(MprAxialGl, SliceShowsTheBandsInTheWindowingOfTheSettings)
{
    manager->GetMPRWidget()->m_bAxisHidden = true;
    axial->RenderScene();
    // Windowing 50 (neutral), brightness 0, contrast 1: grey = (v - low) / (high - low)
    // of the texture value v = HU + 1024, five slab quads at 0.3 over the background.
    const float low = float(env.app.m_volumeInfo.m_nMinVoxel), high = float(env.app.m_volumeInfo.m_nMaxVoxel);
    const float cover = 1.0f - std::pow(0.7f, 5.0f);
    const float y = -0.25f * env.app.m_volumeInfo.extent[1];
    struct Band
    {
        int column;
        double hu;
    };
    for (const Band& b : {Band{5, -1000}, Band{16, 0}, Band{26, 1000}}) {
        SCOPED_TRACE(b.hu);
        const QPoint p = screenOf(Vec3(columnX(b.column), y, 0));
        const float grey = std::clamp((float(b.hu) + 1024 - low) / (high - low), 0.0f, 1.0f) * 255.0f;
        const Rgb px = pixel(p.x(), p.y());
        EXPECT_NEAR(px.r, grey * cover + 6 * (1 - cover), 8);
        EXPECT_EQ(px.r, px.g);
    }
    // Outside the slice: the flat background.
    const Rgb corner = pixel(3, kSize / 2);
    EXPECT_EQ(corner.r, 6);
    EXPECT_EQ(corner.g, 7);
    EXPECT_EQ(corner.b, 8);
}

TEST_F(MprAxialGl, WheelMovesTheAxialPlaneByOneStepWhateverTheDelta)
{
    struct Step
    {
        int delta;
        float dz;
    };
    for (const Step& s : {Step{120, 0.05f}, Step{15, 0.05f}, Step{0, -0.05f}, Step{-120, -0.05f}}) {
        SCOPED_TRACE(s.delta);
        const float z = planes().m_outlineB[0][0].z;
        wheel(s.delta);
        EXPECT_NEAR(std::fabs(planes().m_outlineB[0][0].z - z), 0.05f, 1e-5);
        EXPECT_NEAR(planes().m_outlineB[0][2].z - planes().m_outlineB[0][0].z, 0.0f, 1e-5);
        if (s.delta > 0) {
            EXPECT_NE(planes().m_outlineB[0][0].z, z);
        }
    }
    // Forwards and backwards cancel.
    const float z = planes().m_outlineB[0][0].z;
    wheel(120);
    wheel(-120);
    EXPECT_NEAR(planes().m_outlineB[0][0].z, z, 1e-5);
}

TEST_F(MprAxialGl, RightDragOfAHundredPixelsInA401PixelViewZoomsByTwo)
{
    axial->resize(kSize, 401);
    axial->RenderScene();
    const float zoom = axial->m_fZoom;
    move(QPoint(150, 100));
    press(QPoint(150, 100), Qt::RightButton);
    move(QPoint(150, 200), Qt::RightButton);
    EXPECT_NEAR(axial->m_fZoom, zoom + 2.0f, 1e-4);
    EXPECT_EQ(env.app.m_bZoomDragging, 1);
    move(QPoint(150, 100), Qt::RightButton);
    EXPECT_NEAR(axial->m_fZoom, zoom, 1e-4);
    release(QPoint(150, 100), Qt::RightButton);
    EXPECT_EQ(axial->m_bRightDown, 0);
}

TEST_F(MprAxialGl, MiddleDragPansTheImageWithTheCursor)
{
    const Vec3 w(columnX(26), 0.1f, 0);
    const QPoint before = screenOf(w);
    move(QPoint(100, 100));
    press(QPoint(100, 100), Qt::MiddleButton);
    move(QPoint(130, 110), Qt::MiddleButton);
    release(QPoint(130, 110), Qt::MiddleButton);
    axial->RenderScene();
    const QPoint after = screenOf(w);
    EXPECT_NEAR(after.x() - before.x(), 30, 1);
    EXPECT_NEAR(after.y() - before.y(), 10, 1);
    // Escape brings the view back.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(axial, &esc);
    axial->RenderScene();
    EXPECT_EQ(screenOf(w), before);
}

TEST_F(MprAxialGl, DraggingTheCrossingMovesBothOtherPlanes)
{
    const QPoint c = screenOf(Vec3(0, 0, 0));
    move(c);
    // What the work space's hover test reports with the cursor on both lines.
    manager->m_bCrosshairCentre = true;
    press(c, Qt::LeftButton);
    EXPECT_EQ(axial->m_bPickingCoronal, 1);
    EXPECT_EQ(axial->m_bPickingSagittal, 1);
    const QPoint to = c + QPoint(20, -15);
    move(to, Qt::LeftButton);
    release(to, Qt::LeftButton);
    const Vec3 w = axial->ScreenToWorld(float(to.x()), float(to.y()));
    EXPECT_NEAR(planes().m_outlineB[2][0].x, w.x, 1e-3); // sagittal plane
    EXPECT_NEAR(planes().m_outlineB[1][0].y, w.y, 1e-3); // coronal plane
    EXPECT_GT(std::fabs(w.x), 0.05f);
    EXPECT_EQ(axial->m_fRotAngleAxial, 0.0f);
}

TEST_F(MprAxialGl, AQuarterTurnOfOneLineTurnsBothPlanesByNinetyDegrees)
{
    const QPoint c = screenOf(Vec3(0, 0, 0));
    // On the sagittal plane's line, away from the crossing.
    const QPoint start = screenOf(Vec3(0, 0.3f * env.app.m_volumeInfo.extent[1], 0));
    ASSERT_GT(std::abs(start.y() - c.y()), 30);
    move(start);
    manager->m_bCrosshairCentre = false;
    press(start, Qt::LeftButton);
    EXPECT_EQ(axial->m_bPickingSagittal, 1);
    EXPECT_EQ(axial->m_bPickingCoronal, 0);
    const double r = std::hypot(start.x() - c.x(), start.y() - c.y());
    const double a0 = std::atan2(start.y() - c.y(), start.x() - c.x());
    for (int i = 1; i <= 9; ++i) {
        const double a = a0 + i * (3.14159265358979 / 2) / 9;
        move(c + QPoint(int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a)))), Qt::LeftButton);
    }
    release(c, Qt::LeftButton);
    EXPECT_NEAR(std::fabs(axial->m_fRotAngleAxial), 90.0f, 1.5f);
    // The sagittal plane (x = 0 at home) now stands across y.
    const Vec3* s = planes().m_outlineB[2];
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(s[1] - s[0], s[3] - s[0]));
    EXPECT_NEAR(std::fabs(n.y), 1.0f, 0.02f);
}

TEST_F(MprAxialGl, PlaneLinesInTheirColoursAndTheOrientationLetters)
{
    const QPoint c = screenOf(Vec3(0, 0, 0));
    axial->RenderScene();
    // Above and left of the slice the lines cross the background alone.
    const Rgb sagittal = pixel(c.x(), 12);
    EXPECT_NEAR(sagittal.r, 174, 12);
    EXPECT_NEAR(sagittal.g, 234, 12);
    EXPECT_NEAR(sagittal.b, 148, 12);
    const Rgb coronal = pixel(12, c.y());
    EXPECT_NEAR(coronal.r, 224, 12);
    EXPECT_NEAR(coronal.g, 107, 12);
    EXPECT_NEAR(coronal.b, 27, 12);

    // The letters the glyph shows carry the text colour; the hidden one leaves its place dark.
    const MiniAxisFrame f = axial->Camera().ComputeMiniAxis();
    const QImage image = frame();
    int visibleLit = 0;
    for (const MiniAxisLetter& letter : f.letters) {
        int lit = 0;
        for (int y = letter.rect.top(); y < letter.rect.top() + 20; ++y)
            for (int x = letter.rect.left(); x < letter.rect.left() + 20; ++x) {
                if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                    continue;
                const Rgb p = at(image, x, y);
                lit += p.b > 150 && p.g > 150 && p.r < p.b ? 1 : 0;
            }
        if (letter.visible)
            visibleLit += lit > 3 ? 1 : 0;
    }
    EXPECT_GE(visibleLit, 4);
}

// In a view of the size of a cell of the work space's grid, wider than high,
// every letter the glyph shows stands whole in the view in the text colour:
// the one at the right-hand end of the axis across the view went past the edge.
TEST_F(MprAxialGl, EveryOrientationLetterShowsInAGridCell)
{
    MPRWidget* panel = manager->GetMPRWidget();
    MPRSliceView* views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    for (const QSize& size : {QSize(420, 280), QSize(280, 420)}) {
        for (MPRSliceView* v : views) {
            SCOPED_TRACE(testing::Message() << "plane " << v->Constants().plane << " " << size.width() << "x"
                                            << size.height());
            v->setParent(nullptr);
            v->resize(size);
            v->show();
            v->RenderScene();
            ASSERT_TRUE(v->SwapChain());
            const QImage image = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
            ASSERT_EQ(image.size(), size);
            const MiniAxisFrame f = v->Camera().ComputeMiniAxis();
            int shown = 0;
            for (const MiniAxisLetter& letter : f.letters) {
                if (!letter.visible)
                    continue;
                ++shown;
                EXPECT_TRUE(image.rect().contains(letter.rect)) << letter.text.toStdString();
                const QRect r = letter.rect & image.rect();
                int lit = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const Rgb p = at(image, x, y);
                        lit += p.b > 150 && p.g > 150 && p.r < p.b ? 1 : 0;
                    }
                EXPECT_GT(lit, 3) << letter.text.toStdString();
            }
            // Four ends of the two axes across the slice, and the near end of the third.
            EXPECT_EQ(shown, 5);
        }
    }
}

TEST_F(MprAxialGl, ArmedCaptureFramesTheViewGreenAndAPressWritesTheJpegAndTheList)
{
    CaptureUtility* capture = env.viewer->GetMainToolManager()->GetCaptureUtility();
    ASSERT_NE(capture, nullptr);
    manager->m_bCaptureMode = true;
    move(QPoint(150, 150));
    EXPECT_EQ(axial->m_bCaptureArmed, 1);
    axial->RenderScene();
    const Rgb frame = pixel(1, 150);
    EXPECT_EQ(frame.g, 255);
    EXPECT_EQ(frame.r, 0);

    press(QPoint(150, 150), Qt::LeftButton);
    release(QPoint(150, 150), Qt::LeftButton);
    EXPECT_EQ(axial->m_bCaptureArmed, 0);
    EXPECT_FALSE(manager->m_bCaptureMode);

    const QString folder = capture->GetCaptureFolder();
    QStringList jpegs, lists;
    QDirIterator it(env.base.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(".jpg"))
            jpegs << f;
        if (f.endsWith(".capture"))
            lists << f;
    }
    ASSERT_EQ(jpegs.size(), 1) << folder.toStdString();
    ASSERT_EQ(lists.size(), 1);
    const QImage image(jpegs.first());
    EXPECT_EQ(image.size(), QSize(kSize, kSize));
    QFile list(lists.first());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains(QFileInfo(jpegs.first()).fileName().toUtf8()));
}

// A study opened without the file dialog (by the host, or named on the
// command line) is drawn in the windowing the viewer started with, and the
// windowing slider shows that one: the slices were drawn at a stored 30
// under a slider at 50, and black for a stored 0 under a slider at 50.
TEST(MprWindowingAtStart, TheSliderShowsTheWindowingTheSliceIsDrawnIn)
{
    const struct
    {
        const char* stored;
        int shown;
    } cases[] = {{"0", 50}, {"30", 30}};
    const QString kept = ViewSetMgr::GetInstance()->GetWindowing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ViewSetMgr::GetInstance()->SetWindowing(QString::fromLatin1(c.stored));
        studytest::StudyEnv env;
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        QTemporaryDir root;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("bands"), BandPhantom())), 1);
        ASSERT_TRUE(solvane::test::SetLinearGreyLegend(env.app));
        env.app.m_nWorkspace = 0;
        EXPECT_EQ(env.viewer->GetRangeSlider()->value(), c.shown);

        MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
        panel->m_bAxisHidden = true;
        MPRAxialView* axial = panel->GetAxialView();
        axial->setParent(nullptr);
        axial->resize(kSize, kSize);
        axial->show();
        axial->RenderScene();
        ASSERT_TRUE(axial->SwapChain());
        const QImage image = apptest::readImage(*env.app.m_pDevice, *axial->SwapChain());
        // The 0 HU band: its grey follows the windowing the slider shows
        // (50 neutral), five slab quads at 0.3 over the background.
        const float low = float(env.app.m_volumeInfo.m_nMinVoxel), high = float(env.app.m_volumeInfo.m_nMaxVoxel);
        const float e = env.app.m_volumeInfo.extent[0];
        const float x = ((16 + 0.5f) / float(env.app.m_volumeInfo.dims[0]) - 0.5f) * e;
        const QPoint p = axial->WorldToScreen(Vec3(x, -0.25f * env.app.m_volumeInfo.extent[1], 0)).toPoint();
        const float cover = 1.0f - std::pow(0.7f, 5.0f);
        const float grey =
            std::clamp((1024 - low) / (high - low) * float(env.viewer->GetRangeSlider()->value()) / 50.0f, 0.0f, 1.0f)
            * 255.0f;
        EXPECT_NEAR(qRed(image.pixel(p)), grey * cover + 6 * (1 - cover), 8);
    }
    ViewSetMgr::GetInstance()->SetWindowing(kept);
}

TEST_F(MprAxialGl, WithoutAStudyOnlyTheBackgroundShows)
{
    env.app.CloseStudy();
    env.app.m_nWorkspace = 0;
    axial->m_bMouseInside = 1;
    axial->RenderScene();
    for (const QPoint& p : {QPoint(150, 150), QPoint(1, 1), QPoint(285, 270)}) {
        const Rgb px = pixel(p.x(), p.y());
        EXPECT_EQ(px.r, 6);
        EXPECT_EQ(px.g, 7);
        EXPECT_EQ(px.b, 8);
    }
}

TEST_F(MprAxialGl, ALongPatientNameStaysInsideTheView)
{
    env.app.m_studyInfo.patientName = QStringLiteral("PHANTOM^LONGFAMILYNAME");
    axial->RenderScene();
    // The study text is 0xE1FFFF: find its lit columns over the text block.
    const QImage image = frame();
    int leftmost = kSize, rightmost = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb p = at(image, x, y);
            if (p.g > 150 && p.b > 150 && p.r > 120 && p.r < p.g) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    ASSERT_GE(rightmost, 0) << "no study text drawn";
    EXPECT_LE(rightmost, kSize - 10);
    EXPECT_LT(leftmost, kSize - 80); // the block moved left to make room
}

// The band edges lie 10 columns of 0.5 mm apart: a distance measured between
// them where the screen shows them reads 5 mm.
TEST_F(MprAxialGl, DistanceBetweenTheBandEdgesShownReadsTheirPhysicalSpacing)
{
    manager->GetMPRWidget()->m_bAxisHidden = true;
    axial->RenderScene();
    const QImage image = frame();
    const int row = screenOf(Vec3(0, -0.25f * env.app.m_volumeInfo.extent[1], 0)).y();
    const int air = at(image, screenOf(Vec3(columnX(5), 0, 0)).x(), row).r;
    const int tissue = at(image, screenOf(Vec3(columnX(16), 0, 0)).x(), row).r;
    const int bone = at(image, screenOf(Vec3(columnX(26), 0, 0)).x(), row).r;
    ASSERT_LT(air + 20, tissue);
    ASSERT_LT(tissue + 20, bone);
    // Where the grey crosses half way between neighbouring bands.
    int edge1 = -1, edge2 = -1;
    for (int x = 1; x < kSize; ++x) {
        const int g = at(image, x, row).r;
        if (edge1 < 0 && g >= (air + tissue) / 2)
            edge1 = x;
        if (edge2 < 0 && g >= (tissue + bone) / 2)
            edge2 = x;
    }
    ASSERT_GT(edge1, 0);
    ASSERT_GT(edge2, edge1);

    manager->SetToolDistance();
    for (const int x : {edge1, edge2}) {
        move(QPoint(x, row));
        press(QPoint(x, row), Qt::LeftButton);
        release(QPoint(x, row), Qt::LeftButton);
    }
    ASSERT_EQ(axial->m_vecMeasurements.size(), 1u);
    const MeasurementRecord& r = axial->m_vecMeasurements[0];
    ASSERT_EQ(r.m_distance.m_points.size(), 2u);
    const float mm = gfx::Vec3Length(r.m_distance.m_points[1].m_vPos - r.m_distance.m_points[0].m_vPos) * 10;
    const float mmPerPixel = 10 * axial->m_fZoom / float(kSize);
    EXPECT_NEAR(mm, 5.0f, 2 * mmPerPixel);
    EXPECT_FALSE(manager->m_bAnnotationMode); // the tool is spent
}

// A right drag zooms and opens no pie menu, neither during the drag nor at
// its release; a right click, even one whose hand shakes by a pixel, leaves
// the zoom and opens the menu.
TEST_F(MprAxialGl, RightDragZoomsWithoutThePieMenuAndARightClickOpensIt)
{
    PieMenu* menu = manager->GetMPRWidget()->GetPieMenu();
    ASSERT_NE(menu, nullptr);
    env.app.m_bToolActive = 0;
    const auto open = [menu] { return menu->menuWindow()->isVisible(); };

    const float zoom = axial->m_fZoom;
    move(QPoint(150, 100));
    rightPress(QPoint(150, 100));
    waitFor(open, 300);
    EXPECT_FALSE(open()) << "opened while the button is held";
    move(QPoint(150, 160), Qt::RightButton);
    release(QPoint(150, 160), Qt::RightButton);
    EXPECT_NE(axial->m_fZoom, zoom);
    waitFor(open, 400);
    EXPECT_FALSE(open()) << "opened after a zoom drag";

    // A drag that comes back to where it started is still a drag.
    move(QPoint(150, 100));
    rightPress(QPoint(150, 100));
    move(QPoint(150, 140), Qt::RightButton);
    move(QPoint(150, 100), Qt::RightButton);
    release(QPoint(150, 100), Qt::RightButton);
    waitFor(open, 400);
    EXPECT_FALSE(open()) << "opened after a drag back to the press";

    const float zoomed = axial->m_fZoom;
    move(QPoint(150, 100));
    rightPress(QPoint(150, 100));
    move(QPoint(151, 101), Qt::RightButton);
    release(QPoint(151, 101), Qt::RightButton);
    EXPECT_EQ(axial->m_fZoom, zoomed);
    EXPECT_TRUE(waitFor(open, 30000)) << "a right click opens the menu";
    menu->hideMenu();
}

// A distance finished in the coronal view leaves the record code there; the
// very first press on a point of the axial view's distance picks it, and a
// drag moves it.
TEST_F(MprAxialGl, FirstPressPicksAMeasurementAfterMeasuringInAnotherView)
{
    manager->GetMPRWidget()->m_bAxisHidden = true;
    MPRCoronalView* coronal = manager->GetMPRWidget()->GetCoronalView();
    coronal->setParent(nullptr);
    coronal->resize(kSize, kSize);
    coronal->show();
    coronal->RenderScene();

    const auto measure = [&](QWidget* view, QRect slice) {
        manager->SetToolDistance();
        const QPoint c = slice.center();
        click(view, c - QPoint(slice.width() / 4, slice.height() / 4));
        click(view, c + QPoint(slice.width() / 4, slice.height() / 4));
    };
    measure(axial, axial->SliceScreenRect());
    measure(coronal, coronal->SliceScreenRect());
    ASSERT_EQ(axial->m_vecMeasurements.size(), 1u);
    ASSERT_EQ(coronal->m_vecMeasurements.size(), 1u);

    MeasurementRecord& r = axial->m_vecMeasurements[0];
    const QPoint at = axial->WorldToScreen(r.m_distance.m_points[0].m_vPos).toPoint();
    move(at);
    press(at, Qt::LeftButton);
    EXPECT_EQ(r.m_distance.m_points[0].m_bActive, 1);
    EXPECT_EQ(r.m_bSelected, 1);
    const QPoint to = at + QPoint(12, 0);
    move(to, Qt::LeftButton);
    release(to, Qt::LeftButton);
    EXPECT_NEAR(axial->WorldToScreen(r.m_distance.m_points[0].m_vPos).x(), to.x(), 1.0);
    coronal->hide();
}

} // namespace
