// The running program as a user drives it: the real main window at 1920x1080
// with the bundled sample study, rendering on demand as the program does, and
// events sent to its real widgets. Each case times two end points from the
// event: every shown view presented (presented_ms, the manual time: a 3D view
// that input keeps changing presents its fast frame), and the screen settled
// (settled_ms: the last present, the 3D view's owed full frame and any
// present a window system event caused included). It counts the renders of
// every view and the presents at the swap, and fails when a shown view drew
// more than once for the change, a hidden one drew or presented at all, or a
// view presented more often than it drew frames (a kept frame shown again
// counts as its one present). Counters: the frames of the views drawn alone
// in the same run (frames_alone_ms, each view the kind of frame it drew) and
// presented_ms over them (over_frames_alone).
// Start-up from the launch of the process is StartUpBench's; BM_StartUp here
// times from the main window's construction, the libraries already loaded.
// Run through scripts/bench.sh (Xvfb, Mesa llvmpipe); needs build/Data/SampleStudy.

#include "App/AppTestSupport.h"
#include "MainTool/MainToolManager.h"
#include "Project/ProjectFiles.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Render/Volume.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

RenderScheduler& Scheduler() { return RenderScheduler::Instance(); }

QString BuiltData()
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString root = binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : QFile::decodeName(binary);
    return QDir(root).filePath("Data");
}

// The catalogue, its models and the manipulator meshes of the build, where
// the program looks for them below its base folder.
void CopyData(const QString& base)
{
    const QDir from(BuiltData());
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(base).filePath("Data/" + from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
    QDir().mkpath(catalogue);
    const QString scripts = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR) + "/resources/catalogue";
    for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"}) {
        QFile::remove(QDir(catalogue).filePath(name));
        QFile::copy(QDir(scripts).filePath(name), QDir(catalogue).filePath(name));
    }
}

void Finish()
{
    if (QOpenGLContext* c = QOpenGLContext::currentContext())
        c->functions()->glFinish();
}

// One turn of the event loop, waiting up to ms for something to happen:
// a wait that spun would take a core from the renderer's threads.
void Turn(int ms = 5)
{
    QTimer::singleShot(ms, [] {});
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The program from its main window's construction to the first work space
// complete, as main() starts it with a study on the command line.
struct Program
{
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
    QStringList messages;
    double startupMs = 0;
    QElapsedTimer pictured; // started at the pass that completed the first picture
    std::string failure;

    // buildRest: wait for the work spaces the start leaves for later before
    // any case, as they are built by the time a user first turns to them;
    // without, the program is left as its first picture finds it.
    explicit Program(bool buildRest = true)
    {
        const QString sample = BuiltData() + "/SampleStudy/IM0001";
        if (!QFileInfo::exists(sample)) {
            failure = "sample study not built: " + sample.toStdString();
            return;
        }
        // One base folder for the process: the settings managers keep the first one.
        static solvane::test::TempBase base;
        static const bool copied = (CopyData(base.path()), true);
        (void)copied;
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& t, const QString& x) {
            messages << t + ": " + x;
            return QMessageBox::Ok;
        });
        app.m_strEffectFolder = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR) + "/resources/effects";
        SetApp(&app);
        Scheduler().ResetCounters();
        QElapsedTimer t;
        t.start();
        window = std::make_unique<solvaneViewer>();
        // As main() does: the read begins beside the set-up, which enters MPR.
        app.StartStudyRead(sample);
        window->SetStartWorkspace(1);
        if (!app.InitDirect3D(window.get()) || !app.CreateVolumeObjects() || !window->InitWorkspaces()) {
            failure = "start-up failed";
            return;
        }
        if (app.LoadStudyPath(sample) != 1) {
            failure = "study load failed: " + messages.join(" | ").toStdString();
            return;
        }
        window->BuildRemainingWorkspacesWhenIdle();
        window->setGeometry(0, 0, 1920, 1080);
        window->show();
        // Complete: every view of the work space drew and nothing waits. Its
        // time is taken at the pass that completes it, before anything the
        // same turn of the event loop runs after it (a work space built ahead).
        const std::vector<QWidget*> mpr = MprViews();
        const auto complete = [&] {
            bool all = Scheduler().PendingCount(true) == 0;
            for (QWidget* v : mpr)
                all = all && RenderScheduler::IsShown(v) && Scheduler().CounterOf(v).renders > 0;
            return all;
        };
        QObject watch;
        QObject::connect(&Scheduler(), &RenderScheduler::FramesPresented, &watch, [&] {
            if (startupMs == 0 && complete()) {
                Finish();
                startupMs = double(t.nsecsElapsed()) / 1e6;
                pictured.start();
            }
        });
        while (t.elapsed() < 30000 && !complete())
            Turn();
        Finish();
        if (startupMs == 0) {
            startupMs = double(t.nsecsElapsed()) / 1e6;
            pictured.start();
        }
        if (t.elapsed() >= 30000)
            failure = "the MPR work space was not complete after 30 s";
        if (buildRest)
            BuildRest();
        if (!messages.isEmpty())
            failure = "the program said: " + messages.join(" | ").toStdString();
    }

    bool AllBuilt() const
    {
        return window->PanoramaManagerIfBuilt() && window->CrossSectionManagerIfBuilt()
            && window->ReportManagerIfBuilt();
    }

    // The work spaces the start left for later, built as the program builds them.
    void BuildRest()
    {
        QElapsedTimer rest;
        rest.start();
        while (!AllBuilt() && rest.elapsed() < 30000)
            Turn(20);
        if (!AllBuilt() && failure.empty())
            failure = "the work spaces left for later were not built within 30 s";
    }

    ~Program()
    {
        if (window) {
            app.CloseStudy();
            window->hide();
        }
        window.reset();
        SetApp(nullptr);
        solvane::SetMessageHandler(nullptr);
    }

    MPRWidget* Mpr() const { return window->GetMPRManager()->GetMPRWidget(); }
    PanoramaWidget* Pano() const { return window->GetPanoramaManager()->GetPanoramaWidget(); }
    std::vector<QWidget*> MprViews() const
    {
        return {Mpr()->GetAxialView(), Mpr()->GetCoronalView(), Mpr()->GetSagittalView(), Mpr()->GetVolumeView()};
    }
    // Every view of the program: the widgets drawn through the device.
    std::vector<QWidget*> AllViews() const
    {
        std::vector<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_PaintOnScreen) && w->testAttribute(Qt::WA_NativeWindow))
                out.push_back(w);
        return out;
    }
};

std::unique_ptr<Program> g_program;

Program* Started(benchmark::State& state)
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    if (!g_program->failure.empty()) {
        state.SkipWithError(g_program->failure.c_str());
        return nullptr;
    }
    return g_program.get();
}

// Runs the event loop until no shown view waits; its time in ms, or -1.
double UntilPresented(const QElapsedTimer& since)
{
    while (since.elapsed() < 20000 && Scheduler().PendingCount(true) > 0)
        Turn();
    Finish();
    return since.elapsed() >= 20000 ? -1 : double(since.nsecsElapsed()) / 1e6;
}

// Presents that reached the view's window since the counts were reset.
int PresentsOf(const Program& p, const QWidget* v)
{
    return v->windowHandle() ? p.app.m_pDevice->presentsTo(v->windowHandle()) : 0;
}

// No present for this long after the last one, nothing owed or waiting: the screen has settled.
constexpr int kQuietMs = 250;

// Runs the event loop until the full frames owed after input are drawn too
// and the screen has settled; the time of the last present in ms (of the
// last pass that drew when none presented), or -1.
double UntilSettled(const Program& p, const QElapsedTimer& since)
{
    const gfx::Device& dev = *p.app.m_pDevice;
    int presents = dev.totalPresents();
    double last = double(since.nsecsElapsed()) / 1e6;
    QElapsedTimer quiet;
    quiet.start();
    while (since.elapsed() < 20000) {
        const int drawn = Scheduler().TotalRenders();
        Turn();
        if (dev.totalPresents() != presents || Scheduler().TotalRenders() != drawn) {
            presents = dev.totalPresents();
            Finish();
            last = double(since.nsecsElapsed()) / 1e6;
            quiet.restart();
        }
        if (!Scheduler().IsSettling() && Scheduler().PendingCount(true) == 0 && quiet.elapsed() >= kQuietMs)
            break;
    }
    return since.elapsed() >= 20000 ? -1 : last;
}

void Idle(const Program& p)
{
    QElapsedTimer t;
    t.start();
    UntilSettled(p, t);
}

// What one change drew, checked: shown views at most once and `expected` of
// them exactly once, hidden views never.
struct Drawn
{
    std::vector<QWidget*> views;
    int hiddenRenders = 0;
    int most = 0;
    std::string why;
};

std::string NameOf(const QWidget* v)
{
    return v->objectName().isEmpty() ? std::string(v->metaObject()->className()) : v->objectName().toStdString();
}

// Every present counted at the swap: a view presents each frame it draws
// once, or its kept frame once when it drew none; a hidden view never.
std::string CheckPresents(const Program& p)
{
    for (QWidget* v : p.AllViews()) {
        const int presents = PresentsOf(p, v), renders = Scheduler().CounterOf(v).renders;
        if (presents > std::max(renders, 1))
            return NameOf(v) + " presented " + std::to_string(presents) + " times for " + std::to_string(renders) +
                   " frames";
        if (!RenderScheduler::IsShown(v) && presents > 0)
            return "the hidden " + NameOf(v) + " presented " + std::to_string(presents) + " times";
    }
    return {};
}

Drawn CheckRenders(const Program& p, const std::vector<QWidget*>& expected)
{
    Drawn d;
    std::string hidden;
    for (QWidget* v : p.AllViews()) {
        const int n = Scheduler().CounterOf(v).renders;
        if (!RenderScheduler::IsShown(v)) {
            d.hiddenRenders += n;
            if (n > 0)
                hidden += std::string(" ") + v->metaObject()->className() + " " + std::to_string(n);
            continue;
        }
        d.most = std::max(d.most, n);
        if (n > 0)
            d.views.push_back(v);
    }
    for (QWidget* v : expected)
        if (Scheduler().CounterOf(v).renders != 1 && d.why.empty())
            d.why = NameOf(v) + " drew " + std::to_string(Scheduler().CounterOf(v).renders) + " times, not once";
    if (d.why.empty() && d.most > 1)
        d.why = "a shown view drew " + std::to_string(d.most) + " times for one change";
    if (d.why.empty() && d.hiddenRenders > 0)
        d.why = std::to_string(d.hiddenRenders) + " renders of hidden views:" + hidden;
    if (d.why.empty() && d.views.empty())
        d.why = "nothing was drawn";
    return d;
}

// The same views drawn one by one, each alone and with the kind of frame it
// drew (fast or full), at a turn of the event loop as the program draws
// them: the floor of the change's cost. A fast frame's owed full frame is
// drawn afterwards, untimed; its time alone is *fullAfterFast.
double FramesAlone(const Program& p, const std::vector<QWidget*>& views, const std::vector<bool>& fast,
                   double* fullAfterFast)
{
    double ms = 0;
    *fullAfterFast = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        QWidget* v = views[i];
        Scheduler().RequestAgain(v, fast[i]);
        QElapsedTimer t;
        t.start();
        while (Scheduler().IsPending(v) && t.elapsed() < 20000)
            Turn();
        Finish();
        ms += double(t.nsecsElapsed()) / 1e6;
        if (fast[i]) {
            Scheduler().RequestAgain(v, false);
            t.restart();
            Scheduler().FlushPendingRenders();
            Finish();
            *fullAfterFast += double(t.nsecsElapsed()) / 1e6;
        }
    }
    Idle(p);
    return ms;
}

void SwitchTab(Program& p, int index)
{
    QTabBar* bar = p.window->GetUi().MainTabWidgetContainer->tabBar();
    const QPoint c = bar->tabRect(index).center();
    QMouseEvent down(QEvent::MouseButtonPress, c, bar->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, c, bar->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &up);
}

void Wheel(QWidget* w, int delta)
{
    const QPoint p(w->width() / 2, w->height() / 2);
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

bool EnsureTab(Program& p, int tab, int workspace)
{
    if (p.app.m_nWorkspace != workspace) {
        SwitchTab(p, tab);
        Idle(p);
    }
    return p.app.m_nWorkspace == workspace;
}

float AxialLevel(const Program& p)
{
    const MprPlaneSet* planes = p.app.m_pVolume[1] ? p.app.m_pVolume[1]->GetMprPlaneSet() : nullptr;
    return planes ? planes->m_outlineB[0][0].z : 0.0f;
}

// One case's loop: `act` sends the event; the views `expected` must draw
// once; `before` sets each iteration up, untimed.
template <typename Act, typename Expected>
void RunCase(benchmark::State& state, Program& p, Act act, Expected expected,
             const std::function<void()>& before = {})
{
    double alone = 0, took = 0, settled = 0, fullAlone = 0;
    int views = 0, most = 0, fastViews = 0, presents = 0;
    std::map<std::string, double> perView; // each view's own frame in the change, ms
    for (auto _ : state) {
        if (before)
            before();
        Idle(p);
        Scheduler().ResetCounters();
        p.app.m_pDevice->resetPresentCounts();
        QElapsedTimer t;
        t.start();
        act();
        const double ms = UntilPresented(t);
        if (ms < 0) {
            state.SkipWithError("the views did not finish drawing within 20 s");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        const Drawn d = CheckRenders(p, expected());
        if (!d.why.empty()) {
            state.SkipWithError(d.why.c_str());
            return;
        }
        took += ms;
        std::vector<bool> fast;
        for (QWidget* v : d.views) {
            perView[v->metaObject()->className()] += double(Scheduler().CounterOf(v).nanoseconds) / 1e6;
            fast.push_back(Scheduler().CounterOf(v).fastRenders > 0);
        }
        views = int(d.views.size());
        most = std::max(most, d.most);
        fastViews = int(std::count(fast.begin(), fast.end(), true));
        // A fast frame is followed by exactly one full frame once the input rests, and nothing else draws.
        const double end = UntilSettled(p, t);
        if (end < 0) {
            state.SkipWithError("the screen did not settle within 20 s");
            return;
        }
        for (std::size_t i = 0; i < d.views.size(); ++i) {
            const int want = fast[i] ? 2 : 1;
            if (Scheduler().CounterOf(d.views[i]).renders != want) {
                state.SkipWithError((NameOf(d.views[i]) + " drew " +
                                     std::to_string(Scheduler().CounterOf(d.views[i]).renders) + " times, not " +
                                     std::to_string(want) + " once the input rested")
                                        .c_str());
                return;
            }
        }
        if (Scheduler().TotalRenders() != views + fastViews) {
            state.SkipWithError("another view drew once the input rested");
            return;
        }
        const std::string wrong = CheckPresents(p);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        presents = p.app.m_pDevice->totalPresents();
        settled += end;
        double full = 0;
        alone += FramesAlone(p, d.views, fast, &full);
        fullAlone += full;
    }
    const double n = double(state.iterations());
    state.counters["views_drawn"] = views;
    state.counters["fast_frames"] = fastViews;
    state.counters["max_renders_of_a_shown_view"] = most;
    state.counters["presents"] = presents; // checked above: one per frame drawn
    state.counters["presented_ms"] = took / n;
    state.counters["settled_ms"] = settled / n;
    state.counters["frames_alone_ms"] = alone / n;
    state.counters["over_frames_alone"] = alone > 0 ? took / alone : 0;
    if (fastViews > 0) { // the settled end point's floor: the fast frames, the rest, the full frames
        state.counters["full_frames_alone_ms"] = fullAlone / n;
        state.counters["rest_ms"] = RenderScheduler::kSettleMs;
    }
    for (const auto& kv : perView)
        state.counters[kv.first + "_ms"] = kv.second / n;
}

void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        g_program.reset();
        g_program = std::make_unique<Program>();
        Program* p = Started(state);
        if (!p)
            return;
        state.SetIterationTime(p->startupMs / 1e3);
        // Only the work space that opens first draws, each of its views once.
        const Drawn d = CheckRenders(*p, p->MprViews());
        if (!d.why.empty()) {
            state.SkipWithError(d.why.c_str());
            return;
        }
        state.counters["from_window_construction_ms"] = p->startupMs;
        state.counters["views_drawn"] = double(d.views.size());
    }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first entry into a work space right after the start (arguments: the
// tab, 0 panorama, 2 cross-section; the wait in ms after the first picture):
// a fresh program started as main starts it, and its tab clicked that long
// after the MPR work space's first picture is complete (0: at the first turn
// of the event loop after it, before anything else is waited for; 250: a
// quick user's reaction to the picture; -1: once the idle build has built
// every work space, as a user finds it who looked at the MPR a while). Every
// view the work space shows must present once, hidden views never;
// presented_ms and settled_ms from when the click was due, so that what ran
// before it (a build step) counts, as it does for a user whose click waits
// for it (click_late_ms); built_before the work spaces the click found built.
void BM_FirstEntry(benchmark::State& state)
{
    const int tab = int(state.range(0)), wait = int(state.range(1));
    const int workspace = tab == 0 ? 1 : 3;
    double presented = 0, settled = 0;
    int presents = 0, views = 0, built = 0;
    for (auto _ : state) {
        g_program.reset();
        g_program = std::make_unique<Program>(false);
        Program* p = Started(state);
        if (!p)
            return;
        while (p->pictured.elapsed() < wait)
            Turn(std::max(1, wait - int(p->pictured.elapsed())));
        if (wait < 0) {
            p->BuildRest();
            if (!p->failure.empty())
                return state.SkipWithError(p->failure.c_str());
        }
        built = (p->window->PanoramaManagerIfBuilt() ? 1 : 0) + (p->window->CrossSectionManagerIfBuilt() ? 1 : 0)
              + (p->window->ReportManagerIfBuilt() ? 1 : 0);
        Scheduler().ResetCounters();
        p->app.m_pDevice->resetPresentCounts();
        // After the idle build the click is due when the last work space is built.
        const double late = wait < 0 ? 0 : double(p->pictured.nsecsElapsed()) / 1e6 - wait;
        state.counters["click_late_ms"] = late;
        QElapsedTimer t;
        t.start();
        double firstPass = 0; // the click to the end of the first pass that drew
        QObject watch;
        QObject::connect(&Scheduler(), &RenderScheduler::FramesPresented, &watch, [&] {
            if (firstPass == 0)
                firstPass = double(t.nsecsElapsed()) / 1e6;
        });
        SwitchTab(*p, tab);
        state.counters["click_ms"] = double(t.nsecsElapsed()) / 1e6; // the click's own handling
        const double ms = UntilPresented(t);
        const double end = ms < 0 ? -1 : UntilSettled(*p, t);
        if (ms < 0 || end < 0)
            return state.SkipWithError("the work space did not finish drawing within 20 s");
        if (p->app.m_nWorkspace != workspace)
            return state.SkipWithError("the click did not open its work space");
        const Drawn d = CheckRenders(*p, {});
        if (!d.why.empty())
            return state.SkipWithError(d.why.c_str());
        const std::string wrong = CheckPresents(*p);
        if (!wrong.empty())
            return state.SkipWithError(wrong.c_str());
        state.SetIterationTime((late + ms) / 1e3);
        presented = late + ms;
        settled = late + end;
        presents = p->app.m_pDevice->totalPresents();
        views = int(d.views.size());
        double frames = 0;
        for (QWidget* v : d.views) {
            const double f = double(Scheduler().CounterOf(v).nanoseconds) / 1e6;
            state.counters[std::string(v->metaObject()->className()) + "_ms"] = f;
            frames += f;
        }
        state.counters["frames_ms"] = frames; // the views' own frames in the entry
        state.counters["first_pass_ms"] = firstPass;
        // Left as the other cases find the program: every work space built.
        p->BuildRest();
        if (!p->failure.empty())
            return state.SkipWithError(p->failure.c_str());
    }
    state.counters["presented_ms"] = presented;
    state.counters["settled_ms"] = settled;
    state.counters["presents"] = presents;
    state.counters["views_drawn"] = views;
    state.counters["built_before"] = built;
}
BENCHMARK(BM_FirstEntry)
    ->ArgNames({"tab", "wait"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({0, 250})
    ->Args({2, 250})
    ->Args({0, -1})
    ->Args({2, -1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Wheel steps in the MPR axial view while the work spaces the start left for
// later are being built: a fresh program, and from its first picture on a
// step due every so often (a timer posts it; it is sent when the event loop
// gets to it, behind whatever runs then), the next one due once the last has
// presented, the 3D view's full frame has been drawn (a build waits for it)
// and a rest of 7 to 157 ms has passed (the rests cycle, so the steps land at
// every point of the builds), until every work space is built.
// A step's time is from when it was due to every shown view presented;
// presented_ms is the slowest step's, frames_alone_ms the MPR views' frames
// of one step drawn alone, once the building is done; over_one_frame the
// slowest step beyond them, in frames of the slowest of those views (a step
// must not wait more than one frame behind a build).
void BM_WheelDuringLateBuild(benchmark::State& state)
{
    double worst = 0, alone = 0, frame = 0;
    int steps = 0;
    for (auto _ : state) {
        g_program.reset();
        g_program = std::make_unique<Program>(false);
        Program* p = Started(state);
        if (!p)
            return;
        QWidget* axial = p->Mpr()->GetAxialView();
        int sign = 1;
        steps = 0;
        worst = 0;
        const int rests[] = {7, 57, 107, 157, 32, 82, 132};
        QElapsedTimer all;
        all.start();
        bool moved = true;
        do {
            Scheduler().ResetCounters();
            p->app.m_pDevice->resetPresentCounts();
            const int rest = rests[std::size_t(steps) % std::size(rests)];
            QElapsedTimer due;
            due.start();
            bool sent = false;
            QTimer::singleShot(rest, [&] {
                const float before = AxialLevel(*p);
                Wheel(axial, 120 * sign);
                moved = moved && AxialLevel(*p) != before;
                sent = true;
            });
            while (!sent && due.elapsed() < 20000)
                Turn();
            while (due.elapsed() < 20000 && Scheduler().PendingCount(true) > 0)
                Turn();
            Finish();
            const double ms = double(due.nsecsElapsed()) / 1e6 - rest;
            if (!sent || due.elapsed() >= 20000)
                return state.SkipWithError("the views did not finish drawing within 20 s");
            if (!moved)
                return state.SkipWithError("the wheel did not move the axial slice");
            const Drawn d = CheckRenders(*p, p->MprViews());
            if (!d.why.empty())
                return state.SkipWithError(d.why.c_str());
            sign = -sign;
            worst = std::max(worst, ms);
            ++steps;
            // The 3D view's full frame drawn: only then may a build step start.
            QElapsedTimer settle;
            settle.start();
            while ((Scheduler().IsSettling() || Scheduler().PendingCount(true) > 0) && settle.elapsed() < 20000)
                Turn();
            Finish();
        } while (!p->AllBuilt() && all.elapsed() < 30000);
        if (!p->AllBuilt())
            return state.SkipWithError("the work spaces left for later were not built within 30 s");
        // One step's frames alone, each view the kind of frame the step drew,
        // now that nothing is built beside them.
        Idle(*p);
        Scheduler().ResetCounters();
        QElapsedTimer once;
        once.start();
        Wheel(axial, 120 * sign);
        UntilPresented(once);
        const std::vector<QWidget*> views = p->MprViews();
        std::vector<bool> fast;
        for (QWidget* v : views)
            fast.push_back(Scheduler().CounterOf(v).fastRenders > 0);
        Idle(*p);
        alone = frame = 0;
        for (std::size_t i = 0; i < views.size(); ++i) {
            Scheduler().RequestAgain(views[i], fast[i]);
            QElapsedTimer t;
            t.start();
            while (Scheduler().IsPending(views[i]) && t.elapsed() < 20000)
                Turn();
            Finish();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            alone += ms;
            frame = std::max(frame, ms);
            Idle(*p);
        }
        state.SetIterationTime(worst / 1e3);
    }
    state.counters["presented_ms"] = worst;
    state.counters["steps"] = steps;
    state.counters["frames_alone_ms"] = alone;
    state.counters["slowest_frame_ms"] = frame;
    state.counters["over_one_frame"] = frame > 0 ? (worst - alone) / frame : 0;
}
BENCHMARK(BM_WheelDuringLateBuild)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MprWheelStep(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 1, 0)) {
        if (p)
            state.SkipWithError("no MPR work space");
        return;
    }
    QWidget* axial = p->Mpr()->GetAxialView();
    int sign = 1;
    float moved = 0;
    RunCase(
        state, *p,
        [&] {
            const float before = AxialLevel(*p);
            Wheel(axial, 120 * sign);
            moved = std::abs(AxialLevel(*p) - before);
            sign = -sign;
        },
        [&] { return p->MprViews(); });
    if (moved <= 0)
        state.SkipWithError("the wheel did not move the axial slice");
}
BENCHMARK(BM_MprWheelStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// Twenty steps sent within 200 ms as a wheel sends them: events that arrive
// while a frame is drawn wait for it and are handled together. Time from the
// last event to every view done; all twenty steps must have moved the slice.
void BM_MprWheelBurst(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 1, 0)) {
        if (p)
            state.SkipWithError("no MPR work space");
        return;
    }
    QWidget* axial = p->Mpr()->GetAxialView();
    const float before = AxialLevel(*p);
    Wheel(axial, 120);
    Idle(*p);
    const float step = std::abs(AxialLevel(*p) - before);
    int sign = -1;
    double passes = 0, untilFull = 0, volumeFast = 0;
    for (auto _ : state) {
        Idle(*p);
        Scheduler().ResetCounters();
        p->app.m_pDevice->resetPresentCounts();
        const float start = AxialLevel(*p);
        QElapsedTimer t;
        t.start();
        QElapsedTimer afterLast;
        int sent = 0;
        while (t.elapsed() < 30000) {
            while (sent < 20 && t.elapsed() >= sent * 10) {
                Wheel(axial, 120 * sign);
                if (++sent == 20)
                    afterLast.start();
            }
            if (sent == 20 && Scheduler().PendingCount(true) == 0)
                break;
            Turn(1); // the next step is due within 10 ms
        }
        Finish();
        state.SetIterationTime(double(afterLast.nsecsElapsed()) / 1e9);
        untilFull += UntilSettled(*p, afterLast);
        const std::string wrong = CheckPresents(*p);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        if (std::abs(std::abs(AxialLevel(*p) - start) - 20 * step) > 0.25f * step) {
            state.SkipWithError("the slice did not move by the twenty steps");
            return;
        }
        passes = Scheduler().CounterOf(axial).renders;
        volumeFast = Scheduler().CounterOf(p->Mpr()->GetVolumeView()).fastRenders;
        // The last frame shows where the slice ended.
        const QImage shown = apptest::readImage(*p->app.m_pDevice, *p->Mpr()->GetAxialView()->SwapChain());
        Scheduler().RequestAgain(axial);
        Scheduler().FlushPendingRenders();
        const QImage fresh = apptest::readImage(*p->app.m_pDevice, *p->Mpr()->GetAxialView()->SwapChain());
        if (shown.isNull() || shown != fresh) {
            state.SkipWithError("the axial view's last frame is not the slice's final position");
            return;
        }
        sign = -sign;
    }
    state.counters["axial_frames_for_20_steps"] = passes;
    state.counters["volume_fast_frames"] = volumeFast;
    state.counters["settled_after_last_ms"] = untilFull / double(state.iterations());
}
BENCHMARK(BM_MprWheelBurst)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PanoramaSectionDrag(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 0, 1)) {
        if (p)
            state.SkipWithError("no panorama work space");
        return;
    }
    PanoramaView* view = p->Pano()->GetPanoramaView();
    PanoramaAxialView* axial = p->Pano()->GetAxialView();
    if (!view->isVisible()) // the single-layer panorama, not the thick slab
        p->Pano()->m_pSuperPanoButton->click();
    Idle(*p);
    if (!view->isVisible()) {
        state.SkipWithError("the panorama view is not shown");
        return;
    }
    const gfx::Vec2 s = view->ToScreen(gfx::Vec3(view->m_vecCSLine[0].x, 0, view->m_vecImageCorner[0].z * 0.8f));
    const QPoint start(int(s.x), int(s.y));
    Mouse(view, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    if (!view->m_bPickCSLine) {
        Mouse(view, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        state.SkipWithError("the section line was not grabbed");
        return;
    }
    Idle(*p);
    int dx = 24;
    QPoint at = start;
    int index = axial->m_nSectionIndex;
    bool followed = true;
    RunCase(
        state, *p,
        [&] {
            at += QPoint(dx, 0);
            dx = -dx;
            Mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            followed = followed && axial->m_nSectionIndex != index;
            index = axial->m_nSectionIndex;
        },
        [] { return std::vector<QWidget*>(); });
    Mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Idle(*p);
    if (!followed)
        state.SkipWithError("the sections did not follow the line");
}
BENCHMARK(BM_PanoramaSectionDrag)->UseManualTime()->Unit(benchmark::kMillisecond);

// A switch from one work space's tab to another's (arguments: the tabs, 1
// MPR, 0 panorama, 2 cross-section), the switch there made untimed before
// each; the shown views draw once and present once.
void BM_TabSwitch(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p)
        return;
    const int from = int(state.range(0)), to = int(state.range(1));
    const auto workspaceOf = [](int tab) { return tab == 1 ? 0 : tab == 0 ? 1 : 3; };
    RunCase(
        state, *p, [&] { SwitchTab(*p, to); },
        [&] {
            // Into MPR, its four views; elsewhere, what the work space shows.
            return p->app.m_nWorkspace == 0 ? p->MprViews() : std::vector<QWidget*>();
        },
        [&] {
            if (!EnsureTab(*p, from, workspaceOf(from)))
                state.SkipWithError("the switch's first work space did not open");
        });
    if (p->app.m_nWorkspace != workspaceOf(to))
        state.SkipWithError("the switch did not open its work space");
}
BENCHMARK(BM_TabSwitch)
    ->ArgNames({"from", "to"})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A wheel step in a section view of the cross-section work space: the nine
// sections step along the curve, and the curve view, the panorama and the
// super-panorama follow.
void BM_CrossSectionWheelStep(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 2, 3)) {
        if (p)
            state.SkipWithError("no cross-section work space");
        return;
    }
    CrossSectionWidget* panel = p->window->GetCrossSectionManager()->GetCrossSectionWidget();
    CrossSectionView* section = panel->GetCrossSection4View();
    const PanoramaCurveEditor* curve = section->ReferenceCurve();
    if (!RenderScheduler::IsShown(section) || !curve) {
        state.SkipWithError("the section view is not shown");
        return;
    }
    int sign = 1, index = curve->m_nSectionIndex;
    bool followed = true;
    RunCase(
        state, *p,
        [&] {
            Wheel(section, 120 * sign);
            sign = -sign;
            followed = followed && curve->m_nSectionIndex != index;
            index = curve->m_nSectionIndex;
        },
        [] { return std::vector<QWidget*>(); });
    if (!followed)
        state.SkipWithError("the wheel did not step the sections");
}
BENCHMARK(BM_CrossSectionWheelStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 3D colour preset of the panorama panel, bone and soft tissue in turn.
// The preset shown before is shown again at the end, untimed: the soft
// tissue's 3D frame costs two to three times the bone's, and the cases run
// in any order.
void BM_TransferFunctionChange(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 0, 1)) {
        if (p)
            state.SkipWithError("no panorama work space");
        return;
    }
    const int shown = p->app.m_nTFPreset;
    bool bone = true;
    RunCase(
        state, *p,
        [&] {
            if (bone)
                p->Pano()->OnBnClickedPreset_Bone();
            else
                p->Pano()->OnBnClickedPreset_SoftTissue();
            bone = !bone;
        },
        [] { return std::vector<QWidget*>(); });
    if (p->app.m_nTFPreset != shown) {
        p->Pano()->ShowPresetLook(shown);
        PanoramaWidget::ChoosePreset(shown, false, p->Pano());
        Idle(*p);
    }
}
BENCHMARK(BM_TransferFunctionChange)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    QApplication app(argc, argv);
    RenderScheduler::Instance().SetMode(RenderScheduler::Mode::OnDemand);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_program.reset();
    return 0;
}
