// What the panorama work space's update dispatch draws, on the work space
// itself rendering on demand: each update code draws every shown view it
// names once and no other shown view, and leaves a view it names that is
// hidden asking, so the view draws when it is shown.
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
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaViewUpdates.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/GlTestSupport.h"

using namespace PanoramaUpdate;

namespace {

RenderScheduler& Scheduler() { return RenderScheduler::Instance(); }

// The renders as the letters of the plan: V Vf Q F A P S T 0 1 2 H, implant
// views I, Vi the 3D view while input goes on.
std::string Letters(const std::vector<Step>& steps)
{
    static const char* names[] = {"V", "Vf", "Q", "F", "A", "P", "S", "T", "0", "1", "2", "H", "Ia", "Ic", "Is",
                                  "Id", "Im", "Vi"};
    std::string s;
    for (Step st : steps)
        s += std::string(s.empty() ? "" : " ") + names[st];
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

// The main window on a small phantom in the panorama work space, drawing on
// demand as the program does.
class PanoramaDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("pano"), spec)), 1);
        Scheduler().SetMode(RenderScheduler::Mode::OnDemand);
        Scheduler().DriveClock(true);
        env.viewer->setGeometry(0, 0, 1500, 940);
        env.viewer->show();
        // Into the panorama work space from another, as a user comes to it.
        env.viewer->ShowWorkspaceTab(1);
        env.viewer->ShowWorkspaceTab(0);
        ASSERT_EQ(env.app.m_nWorkspace, 1);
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

    PanoramaManager* Manager() const { return env.viewer->GetPanoramaManager(); }
    PanoramaWidget* Panel() const { return Manager()->GetPanoramaWidget(); }

    // Every view of the panel by its name in the tables.
    std::vector<std::pair<std::string, QWidget*>> Views() const
    {
        PanoramaWidget* w = Panel();
        return {{"V", w->GetVolumeView()},          {"P", w->GetPanoramaView()},
                {"S", w->GetSuperPano()},           {"A", w->GetAxialView()},
                {"T", w->GetTangentView()},         {"0", w->GetCrossSection0View()},
                {"1", w->GetCrossSection1View()},   {"2", w->GetCrossSection2View()},
                {"H", w->GetAdjVolumeView()},       {"Ia", w->GetImplantAxialView()},
                {"Ic", w->GetImplantCoronalView()}, {"Is", w->GetImplantSagitalView()},
                {"Id", w->GetImplantDensityView()}, {"Im", w->GetImplantModelView()}};
    }

    // Sends the update `times` times and checks what was drawn against the
    // views that must show it. Returns the names of the shown views.
    std::string ExpectDraws(const std::string& what, int source, int event, int value, const std::string& mustDraw,
                            int times = 1)
    {
        const std::set<std::string> named = Names(mustDraw);
        // Requests an earlier case left with hidden views are drawn first.
        Scheduler().FlushPendingRenders(true);
        Settle();
        Scheduler().ResetCounters();
        for (int i = 0; i < times; ++i) {
            Manager()->UpdateViews(source, event, value);
            Settle();
        }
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

// The refresh and the views that follow a change made in one view. Source
// codes: 2 axial, 3 super-panorama, 4 tangent, 5 panorama, 6 3D, 8 an
// implant view, 13-15 sections 0-2; events: 1 move (value 1: a drag of the
// section or the layer), 2 wheel, 4 panorama press, 7 press, 8 release, 10 key.
TEST_F(PanoramaDispatch, EachUpdateDrawsTheViewsThatShowTheChangeOnceAndNoOther)
{
    const std::string all = "V P S A T 0 1 2";
    const std::string sections = "0 1 2";
    struct Case
    {
        const char* what;
        int source, event, value;
        std::string mustDraw;
    };
    const Case panorama[] = {
        {"refresh", 0, 0, 0, all},
        {"axial: section line moved", 2, 1, 0, all},
        {"axial: slice wheel", 2, 2, 0, "V A S"},
        {"axial: release", 2, 8, 0, "P S A T " + sections},
        {"axial: press", 2, 7, 0, all},
        {"panorama: press", 5, 4, 0, "P A T " + sections},
        {"panorama: move", 5, 1, 0, "V P A T Im " + sections},
        {"panorama: wheel", 5, 2, 0, "P A"},
        {"panorama: release", 5, 8, 0, "P V"},
        {"super-panorama: layer drag", 3, 1, 1, "V P S A T Im " + sections},
        {"super-panorama: release", 3, 8, 0, "P V"},
        {"tangent: release", 4, 8, 0, "T"},
        {"tangent: drag", 4, 1, 1, all},
        {"tangent: wheel", 4, 2, 0, "T A"},
        {"tangent: press", 4, 7, 0, all},
        {"section 0: move", 13, 1, 0, all},
        {"section 1: move", 14, 1, 0, all},
        {"section 2: move", 15, 1, 0, all},
        {"section: drag", 14, 1, 1, all},
        {"section: wheel", 13, 2, 0, "P S A T " + sections},
        {"section 1: release", 14, 8, 0, "1"},
        {"section 2: key", 15, 10, 0, "2"},
        {"3D: release", 6, 8, 0, "V"},
        {"implant view: move", 8, 1, 0, all},
        // The 3D view's own moves draw on every second one: two draw the work space once.
        {"3D: two moves", 6, 1, 0, all},
        {"3D: two drags", 6, 1, 1, "V"},
    };
    // Once with the panoramic view shown, once with the super-panorama in its place.
    for (const bool superPano : {false, true}) {
        if (Panel()->m_bSuperPanoShown != superPano)
            Panel()->m_pSuperPanoButton->click();
        Settle();
        ASSERT_EQ(RenderScheduler::IsShown(Panel()->GetSuperPano()), superPano);
        for (const Case& c : panorama) {
            const bool twice = std::string(c.what).find("two") != std::string::npos;
            const std::string shown = ExpectDraws(std::string(superPano ? "super-panorama shown, " : "") + c.what,
                                                  c.source, c.event, c.value, c.mustDraw, twice ? 2 : 1);
            EXPECT_EQ(shown, superPano ? "V S A T 0 1 2 " : "V P A T 0 1 2 ") << c.what;
        }
    }

    // The 2D/3D button: the section and tangent wheels move the 3D view's section too.
    Manager()->m_b2D3D = true;
    ExpectDraws("3D sections: tangent wheel", 4, 2, 0, "T A V");
    ExpectDraws("3D sections: section wheel", 13, 2, 0, "V P S A T " + sections);
    Manager()->m_b2D3D = false;

    // A view maximised: only the 3D view, when it is the one.
    env.app.m_nFullScreenView = 1;
    ExpectDraws("3D maximised", 0, 0, 0, "V");
    env.app.m_nFullScreenView = 2;
    ExpectDraws("another view maximised", 0, 0, 0, "");
    env.app.m_nFullScreenView = 0;

    // In the cross-section work space a section wheel refreshes the panel.
    env.app.m_nWorkspace = 3;
    ExpectDraws("section wheel in the cross-section work space", 13, 2, 0, all);
    env.app.m_nWorkspace = 1;
}

TEST_F(PanoramaDispatch, TheImplantLayoutDrawsItsOwnViews)
{
    env.app.m_bImplantMode = 1;
    env.viewer->ShowWorkspaceTab(0);
    Settle();
    ASSERT_EQ(env.app.m_nWorkspace, 2);
    const std::string shown = ExpectDraws("implant layout refresh", 0, 0, 0, "V H P S Ia Ic Is Id Im");
    for (const char* view : {"V ", "Ia ", "Ic ", "Is ", "Id ", "Im "})
        EXPECT_NE(shown.find(view), std::string::npos) << view << "not shown in the implant layout: " << shown;
}

// The plan behind the dispatch: a drag or a selected fixture makes the 3D
// view's move its fast frame, which the draw counts cannot tell from a full one.
TEST(PanoramaViewUpdates, VolumeMovesRenderEverySecondTime)
{
    Context ctx;
    int counter = 0;
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "V P A T P S 0 1 2");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 1, &counter)), "Vf");
    EXPECT_EQ(counter, 3);
    ctx.fixtureSelected = true;
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "");
    EXPECT_EQ(Letters(Plan(ctx, 6, 1, 0, &counter)), "Vf");
}

// An implant moved, let go or chosen beside the implant views asks for the
// implant views of the implant layout only; other layouts and a full-screen
// view have none of them to draw.
TEST(PanoramaViewUpdates, AnImplantShownBesideTheImplantViewsDrawsThem)
{
    struct Case
    {
        bool implantLayout;
        int fullScreenView;
        const char* plan;
    } cases[] = {
        {true, 0, "Ia Ic Is Id Im"},
        {false, 0, ""},
        {true, 1, ""},
    };
    for (const Case& c : cases) {
        Context ctx;
        ctx.implantLayout = c.implantLayout;
        ctx.fullScreenView = c.fullScreenView;
        EXPECT_EQ(Letters(Plan(ctx, 3, ImplantShown, 0, nullptr)), c.plan) << c.implantLayout << c.fullScreenView;
    }
}
