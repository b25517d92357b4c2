// The cross-section work space's update fan-out: the steps that prepare the
// sections, against a stand-in that records them, and what the fan-out draws,
// on the work space itself rendering on demand.
// The rest after which a 3D view's fast frame is followed by its full one runs
// on a clock the test drives, so a slow machine draws no more than a fast one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "App/StudyFixture.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionUpdates.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/GlTestSupport.h"

namespace {

// Records the steps that are not renders; the renders are checked on the views.
class Recorder : public CrossSectionUpdateTarget
{
public:
    bool lineDragged = false; // section-line flag 1
    bool linePicked = false;  // any section-line flag
    bool pointMoved = false;
    bool panoDrags = false;
    std::vector<std::string> calls;

    void RedrawTransferEditor() override { calls.push_back("TF"); }
    bool AxialSectionLineDragged() const override { return lineDragged; }
    bool AxialSectionLinePicked() const override { return linePicked; }
    bool AnyControlPointMoved() const override { return pointMoved; }
    bool PanoramaDragsSection() const override { return panoDrags; }
    void StepSections() override { calls.push_back("step"); }
    void ComputeAxialFrames() override { calls.push_back("frames"); }
    void UpdateVolumeSectionPlane() override { calls.push_back("plane"); }
    void RenderAxial() override {}
    void RenderPanorama() override {}
    void RenderSuperPano() override {}
    void RenderVolume() override {}
    void RenderSection(int) override {}
};

std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : " ") + x;
    return s;
}

std::set<std::string> Names(const std::string& list)
{
    std::istringstream in(list);
    std::set<std::string> out;
    for (std::string name; in >> name;)
        out.insert(name);
    return out;
}

RenderScheduler& Scheduler() { return RenderScheduler::Instance(); }

} // namespace

// The sections step before the frames are computed from them, and the frames
// before the 3D view's section plane follows them.
TEST(CrossSectionUpdates, SectionsStepBeforeTheirFramesAreTaken)
{
    struct Case
    {
        int source, event;
        bool lineDragged, linePicked, pointMoved, panoDrags;
        std::string expected;
    };
    const Case cases[] = {
        // The full update: the frames of the panel's curve once.
        {0, 0, false, false, false, false, "TF frames plane"},
        {13, 2, false, false, false, false, "TF frames plane"},
        // Section line held or a moved control point: the reference frames follow first.
        {0, 0, false, true, false, false, "TF step frames plane"},
        {0, 0, false, false, true, false, "TF step frames plane"},
        {0, 0, false, true, true, false, "TF step step frames plane"},
        // The curve view's release steps only while its section line is dragged (flag 1).
        {2, 8, false, false, false, false, "TF plane"},
        {2, 8, true, true, false, false, "TF plane step"},
        {2, 8, false, true, false, false, "TF plane"},
        {2, 10, false, false, false, false, "TF"},
        // The panoramic view moves the sections only while it drags one.
        {5, 1, false, false, false, false, "TF"},
        {5, 1, false, false, false, true, "TF step frames plane"},
        {3, 1, false, false, false, false, "TF"},
        {5, 2, false, false, false, false, "TF"},
        {13, 8, false, false, false, false, "TF"},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.lineDragged = c.lineDragged;
        r.linePicked = c.linePicked;
        r.pointMoved = c.pointMoved;
        r.panoDrags = c.panoDrags;
        RunCrossSectionUpdate(r, c.source, c.event);
        EXPECT_EQ(Join(r.calls), c.expected) << "source " << c.source << " event " << c.event;
    }
}

namespace {

// The main window on a small phantom in the cross-section work space,
// drawing on demand as the program does.
class CrossSectionDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("cs"), spec)), 1);
        Scheduler().SetMode(RenderScheduler::Mode::OnDemand);
        Scheduler().DriveClock(true);
        env.viewer->setGeometry(0, 0, 1500, 940);
        env.viewer->show();
        env.viewer->ShowWorkspaceTab(2);
        ASSERT_EQ(env.app.m_nWorkspace, 3);
        QElapsedTimer t;
        t.start();
        while ((!env.viewer->windowHandle() || !env.viewer->windowHandle()->isExposed()) && t.elapsed() < 30000)
            Settle(20);
        Settle(100);
    }

    void TearDown() override
    {
        Scheduler().DriveClock(false);
        Scheduler().SetMode(RenderScheduler::Mode::Immediate);
        env.viewer->hide();
    }

    // Turns of the event loop until no shown view waits, and at least ms.
    static void Settle(int ms = 30)
    {
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < ms || (Scheduler().PendingCount(true) > 0 && t.elapsed() < 30000));
    }

    CrossSectionManager* Manager() const { return env.viewer->GetCrossSectionManager(); }
    CrossSectionWidget* Panel() const { return Manager()->GetCrossSectionWidget(); }

    // The panel's views and the panorama work space's 3D view, by name.
    std::vector<std::pair<std::string, QWidget*>> Views() const
    {
        CrossSectionWidget* w = Panel();
        std::vector<std::pair<std::string, QWidget*>> out = {
            {"A", w->GetAxialView()},
            {"P", w->GetPanoramaView()},
            {"S", w->GetSuperPano()},
            {"V", env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetVolumeView()}};
        for (int n = 0; n < 9; ++n)
            out.push_back({std::to_string(n), w->Section(n)});
        return out;
    }

    // Sends the update and checks what was drawn against the views that must
    // show it; the names of the shown views.
    std::string ExpectDraws(const std::string& what, int source, int event, const std::string& mustDraw)
    {
        const std::set<std::string> named = Names(mustDraw);
        Scheduler().FlushPendingRenders(true); // what earlier cases left with hidden views
        Settle();
        Scheduler().ResetCounters();
        Manager()->UpdateViews(source, event, 0);
        Settle();
        std::string shown;
        for (const auto& [name, view] : Views()) {
            if (!view)
                continue;
            const int draws = Scheduler().CounterOf(view).renders;
            if (RenderScheduler::IsShown(view)) {
                shown += name + " ";
                EXPECT_EQ(draws, named.count(name) ? 1 : 0) << what << ": view " << name;
            } else {
                EXPECT_EQ(draws, 0) << what << ": hidden view " << name;
                EXPECT_EQ(Scheduler().IsPending(view), named.count(name) != 0) << what << ": hidden view " << name;
            }
        }
        return shown;
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
};

} // namespace

// Source codes: 2 curve view, 3 super-panorama, 5 panorama, 13-15 sections
// 0-2, 20 the panel; events: 1 move, 2 wheel, 4 panorama press, 7 press,
// 8 release, 9 double click, 10 key.
TEST_F(CrossSectionDispatch, EachUpdateDrawsTheViewsThatShowTheChangeOnceAndNoOther)
{
    const std::string sections = "0 1 2 3 4 5 6 7 8";
    const std::string full = "A P S " + sections;
    struct Case
    {
        const char* what;
        int source, event;
        std::string mustDraw;
    };
    const Case cases[] = {
        {"refresh", 0, 0, full},
        {"panel", 20, 1, full},
        {"section wheel: all nine show the new sections", 13, 2, full},
        {"section move", 14, 1, full},
        {"curve view move", 2, 1, full},
        {"super-panorama press", 3, 7, full},
        {"curve view release", 2, 8, full},
        {"curve view key", 2, 10, "A 0"},
        {"panorama move", 5, 1, full},
        {"super-panorama move", 3, 1, full},
        {"panorama wheel", 5, 2, "P A"},
        {"super-panorama panorama press", 3, 4, "P 0 1 2"},
        {"panorama release", 5, 8, "P V"},
        {"panorama double click", 5, 9, "V P S A 0 1 2"},
        {"super-panorama key", 3, 10, "A"},
        {"section 0 release", 13, 8, "0"},
        {"section 1 release", 14, 8, "1"},
        {"section 2 key", 15, 10, "2"},
    };
    // Once with the panoramic view shown, once with the super-panorama in its place.
    for (const bool superPano : {false, true}) {
        if (Panel()->m_bSuperPano != superPano)
            Panel()->m_pSuperPanoButton->click();
        Settle();
        ASSERT_EQ(RenderScheduler::IsShown(Panel()->GetSuperPano()), superPano);
        for (const Case& c : cases) {
            const std::string shown =
                ExpectDraws(std::string(superPano ? "super-panorama shown, " : "") + c.what, c.source, c.event, c.mustDraw);
            EXPECT_EQ(shown, std::string(superPano ? "A S " : "A P ") + sections + " ") << c.what;
        }
    }
}
