// The main window on the sample study, rendering on demand as the program
// runs: a change draws each shown view once at the next turn of the event
// loop, hidden views not at all, and a capture taken straight after a change
// already shows it; a tab switch presents each shown view once, counted at
// the swap; a 3D view's fast frame is followed by its full frame once the
// input rests, whatever asked for the fast one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QWindow>

#include <memory>
#include <vector>

#include "App/AppTestSupport.h"
#include "AppMessages.h"
#include "Capture/CaptureUtility.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "DB/Framework/ToothPlacement.h"
#include "MainTool/MainToolManager.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/BuiltData.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

RenderScheduler& Scheduler() { return RenderScheduler::Instance(); }

class RenderOnDemandWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString sample =
            QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("Data/SampleStudy/IM0001");
        if (qgetenv("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo::exists(sample))
            GTEST_SKIP() << "sample study not built";
        solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
        solvane::test::CopyBuiltData(base); // the implant catalogue
        gfx::Device::installDefaultFormat();
        app.m_strEffectFolder = solvane::test::effectDir();
        SetApp(&app);
        Scheduler().SetMode(RenderScheduler::Mode::OnDemand);
        Scheduler().DriveClock(true);
        window = std::make_unique<solvaneViewer>();
        ASSERT_TRUE(app.InitDirect3D(window.get()));
        ASSERT_TRUE(app.CreateVolumeObjects());
        ASSERT_TRUE(window->InitWorkspaces());
        ASSERT_EQ(app.LoadStudyPath(sample), 1);
        window->ShowWorkspaceTab(1);
        window->setGeometry(0, 0, 1200, 800);
        window->show();
        QElapsedTimer t;
        t.start();
        while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && t.elapsed() < 30000)
            Settle(20);
        Settle(200);
    }

    void TearDown() override
    {
        if (window) {
            app.CloseStudy();
            window->hide();
        }
        window.reset();
        Scheduler().DriveClock(false);
        Scheduler().SetMode(RenderScheduler::Mode::Immediate);
        SetApp(nullptr);
        solvane::SetMessageHandler(nullptr);
    }

    // The input rests: the driven clock passes the rest, and the loop turns.
    static void Rest()
    {
        Scheduler().AdvanceClock(RenderScheduler::kSettleMs);
        Settle();
    }

    // Turns of the event loop until nothing shown waits, and at least ms.
    static void Settle(int ms = 60)
    {
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < ms || (Scheduler().PendingCount(true) > 0 && t.elapsed() < 30000));
    }

    MPRWidget* Mpr() const { return window->GetMPRManager()->GetMPRWidget(); }
    std::vector<QWidget*> MprViews() const
    {
        return {Mpr()->GetAxialView(), Mpr()->GetCoronalView(), Mpr()->GetSagittalView(), Mpr()->GetVolumeView()};
    }
    std::vector<QWidget*> HiddenViews() const
    {
        std::vector<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_PaintOnScreen) && w->testAttribute(Qt::WA_NativeWindow) && !w->isVisible())
                out.push_back(w);
        return out;
    }

    void Wheel(QWidget* w, int delta)
    {
        const QPoint p(w->width() / 2, w->height() / 2);
        QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }

    static int DifferingPixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 1 << 30;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40 ? 1 : 0;
        return n;
    }

    // The program's own paths again once the test's base folder is gone.
    struct RestoreBasePath
    {
        ~RestoreBasePath() { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }
    } restoreBasePath;
    solvane::test::TempBase base;
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
};

TEST_F(RenderOnDemandWindow, WheelStepDrawsEachShownViewOnceAtTheNextTurnAndHiddenViewsNever)
{
    ASSERT_EQ(app.m_nWorkspace, 0);
    for (QWidget* v : MprViews())
        ASSERT_TRUE(RenderScheduler::IsShown(v));
    const std::vector<QWidget*> hidden = HiddenViews();
    ASSERT_GE(hidden.size(), 10u) << "the other work spaces' views";

    Scheduler().ResetCounters();
    for (int i = 0; i < 3; ++i)
        Wheel(Mpr()->GetAxialView(), 120); // three steps before the loop turns: drawn together
    EXPECT_EQ(Scheduler().TotalRenders(), 0) << "the handler only asks";
    Settle();
    for (QWidget* v : MprViews())
        EXPECT_EQ(Scheduler().CounterOf(v).renders, 1) << v->metaObject()->className();
    QWidget* volume = Mpr()->GetVolumeView();
    EXPECT_EQ(Scheduler().CounterOf(volume).fastRenders, 1) << "the 3D view's fast frame while the wheel turns";
    // Not before the wheel rests; once it does, the 3D view's full frame, and nothing else.
    Scheduler().AdvanceClock(RenderScheduler::kSettleMs - 1);
    Settle();
    EXPECT_EQ(Scheduler().CounterOf(volume).renders, 1) << "the full frame before the wheel rested";
    Rest();
    for (QWidget* v : MprViews())
        EXPECT_EQ(Scheduler().CounterOf(v).renders, v == volume ? 2 : 1) << v->metaObject()->className();
    EXPECT_EQ(Scheduler().CounterOf(volume).fastRenders, 1);
    EXPECT_FALSE(Scheduler().IsSettling());
    for (QWidget* v : hidden)
        EXPECT_EQ(Scheduler().CounterOf(v).renders, 0) << v->metaObject()->className();
}

// A capture taken while the 3D view shows its fast frame shows the full one.
TEST_F(RenderOnDemandWindow, GrabRightAfterAWheelStepShowsTheFullFrame)
{
    QWidget* volume = Mpr()->GetVolumeView();
    Scheduler().ResetCounters();
    Wheel(Mpr()->GetAxialView(), 120);
    Settle();
    ASSERT_EQ(Scheduler().CounterOf(volume).renders, 1);
    ASSERT_EQ(Scheduler().CounterOf(volume).fastRenders, 1);
    ASSERT_TRUE(Scheduler().IsSettling());
    const QImage grabbed = CaptureUtility::GrabWithViews(window.get());
    EXPECT_EQ(Scheduler().CounterOf(volume).renders, 2) << "the grab drew the full frame first";
    EXPECT_FALSE(Scheduler().IsSettling());
    Rest();
    EXPECT_EQ(Scheduler().CounterOf(volume).renders, 2) << "and no other after it";
    const QImage settled = CaptureUtility::GrabWithViews(window.get());
    EXPECT_EQ(DifferingPixels(grabbed, settled), 0) << "the grab showed the fast frame";
}

TEST_F(RenderOnDemandWindow, GrabRightAfterAChangeShowsTheNewSlice)
{
    // Moving the coronal slice moves its line across the axial, sagittal and 3D views.
    QWidget* coronal = Mpr()->GetCoronalView();
    ASSERT_TRUE(RenderScheduler::IsShown(coronal));
    const QImage before = CaptureUtility::GrabWithViews(window.get());
    for (int i = 0; i < 15; ++i)
        Wheel(coronal, 120);
    ASSERT_GT(Scheduler().PendingCount(true), 0);
    const QImage grabbed = CaptureUtility::GrabWithViews(window.get());
    Settle();
    const QImage settled = CaptureUtility::GrabWithViews(window.get());
    const int moved = DifferingPixels(before, settled);
    EXPECT_GT(moved, 300) << "fifteen steps move the slice visibly";
    EXPECT_LE(DifferingPixels(grabbed, settled), moved / 100) << "the grab showed a stale frame";
}

TEST_F(RenderOnDemandWindow, ChangeMadeWhileHiddenIsDrawnOnceWhenTheWorkSpaceIsShownAgain)
{
    window->ShowWorkspaceTab(0);
    Settle(150);
    ASSERT_FALSE(Mpr()->GetAxialView()->isVisible());
    Scheduler().ResetCounters();
    window->GetMPRManager()->RefreshViews(0, 0, 0); // e.g. a windowing change made from another work space
    Settle();
    for (QWidget* v : MprViews())
        EXPECT_EQ(Scheduler().CounterOf(v).renders, 0) << v->metaObject()->className();
    window->ShowWorkspaceTab(1);
    Settle(150);
    for (QWidget* v : MprViews())
        EXPECT_EQ(Scheduler().CounterOf(v).renders, 1) << v->metaObject()->className();
}

// Every view of the window: the widgets drawn through the device.
std::vector<QWidget*> DeviceViews(QWidget* window)
{
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->testAttribute(Qt::WA_PaintOnScreen) && w->testAttribute(Qt::WA_NativeWindow))
            out.push_back(w);
    return out;
}

// A tab switch draws each view it shows once and presents that frame once:
// the window system's exposes of the views shown again, and Qt's own repaints
// of them, must not swap the same picture to the screen again.
TEST_F(RenderOnDemandWindow, TabSwitchPresentsEachShownViewOnce)
{
    QTabBar* tabs = window->GetUi().MainTabWidgetContainer->tabBar();
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab == 0 ? "MPR -> panorama" : "panorama -> MPR");
        Settle(300);
        Scheduler().ResetCounters();
        app.m_pDevice->resetPresentCounts();
        const QPoint c = tabs->tabRect(tab).center();
        QMouseEvent down(QEvent::MouseButtonPress, c, tabs->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tabs, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, c, tabs->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(tabs, &up);
        Settle(600); // late exposes too
        ASSERT_EQ(app.m_nWorkspace, tab == 0 ? 1 : 0);
        int shown = 0;
        for (QWidget* v : DeviceViews(window.get())) {
            const int presents = app.m_pDevice->presentsTo(v->windowHandle());
            if (!RenderScheduler::IsShown(v)) {
                EXPECT_EQ(presents, 0) << "hidden " << v->metaObject()->className();
                continue;
            }
            ++shown;
            EXPECT_EQ(Scheduler().CounterOf(v).renders, 1) << v->metaObject()->className();
            EXPECT_EQ(presents, 1) << v->metaObject()->className();
        }
        EXPECT_GE(shown, 4);
    }
}

// With an implant selected (as after a project load or a placement) the
// panorama 3D view answers the pointer passing over it with fast frames. Once
// the pointer has gone on (to a preset button, say), the view must show its
// full frame, not stay at the half-size fast one until the next input.
TEST_F(RenderOnDemandWindow, FastFramesOfThePointerPassingOverThe3DViewEndInTheFullFrame)
{
    window->ShowWorkspaceTab(0);
    Settle(300);
    ASSERT_EQ(app.m_nWorkspace, 1);
    PanoramaManager* pano = window->GetPanoramaManager();
    ASSERT_FALSE(app.m_vecFixtureCatalog.empty()) << "no implant catalogue";
    pano->m_fixtureSetting = app.m_vecFixtureCatalog.front();
    ASSERT_TRUE(ToothPlacement::Place(*pano, app, 15, false));
    ASSERT_GE(app.m_nSelectedFixture, 0);
    PanoramaVolumeView* volume = pano->GetPanoramaWidget()->GetVolumeView();
    ASSERT_TRUE(RenderScheduler::IsShown(volume));
    Rest();

    Scheduler().ResetCounters();
    for (int x : {40, 44, 48, 52}) {
        QMouseEvent move(QEvent::MouseMove, QPoint(x, 40), volume->mapToGlobal(QPoint(x, 40)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(volume, &move);
        Settle(20);
    }
    ASSERT_GT(Scheduler().CounterOf(volume).fastRenders, 0) << "the pointer's moves drew fast frames";
    Rest();
    EXPECT_FALSE(Scheduler().IsSettling());
    const QImage shown = apptest::readImage(*app.m_pDevice, *volume->SwapChain());
    Scheduler().RequestAgain(volume, false);
    Scheduler().FlushPendingRenders();
    const QImage full = apptest::readImage(*app.m_pDevice, *volume->SwapChain());
    ASSERT_FALSE(full.isNull());
    EXPECT_TRUE(shown == full) << "the 3D view still shows a fast frame (" << DifferingPixels(shown, full)
                               << " pixels differ by more than 40 grey levels)";
}

// The cross-section work space's super-panorama keeps its band image (fifty
// samples a pixel) while only what is drawn over it may change, as when the
// sections step; what the band is drawn from draws it anew: the brightness.
TEST_F(RenderOnDemandWindow, SuperPanoramaBandIsKeptForTheMarksAndDrawnAnewForWhatItShows)
{
    window->ShowWorkspaceTab(2);
    Settle(300);
    ASSERT_EQ(app.m_nWorkspace, 3);
    CrossSectionWidget* panel = window->GetCrossSectionManager()->GetCrossSectionWidget();
    PanoramaSuperPano* super = panel->GetSuperPano();
    ASSERT_TRUE(RenderScheduler::IsShown(super));
    const auto picture = [&] { return apptest::readImage(*app.m_pDevice, *super->SwapChain()); };
    const QImage before = picture();
    ASSERT_FALSE(before.isNull());

    Scheduler().ResetCounters();
    Wheel(panel->GetCrossSection4View(), 120);
    Settle();
    ASSERT_EQ(Scheduler().CounterOf(super).renders, 1) << "the step redraws the super-panorama";
    const QImage stepped = picture();
    EXPECT_LT(DifferingPixels(before, stepped), before.width() * before.height() / 20) << "the same band";

    QSlider* brightness = window->GetMainToolManager()->m_ui.Slider_Brightness;
    brightness->setValue(brightness->value() + 30);
    Settle();
    const QImage brighter = picture();
    EXPECT_GT(DifferingPixels(stepped, brighter), before.width() * before.height() / 10)
        << "the band did not follow the brightness";

    brightness->setValue(brightness->value() - 30);
    Settle();
    EXPECT_EQ(DifferingPixels(picture(), stepped), 0) << "the brightness set back shows the band as before";
}

} // namespace
