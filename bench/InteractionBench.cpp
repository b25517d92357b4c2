// The running program as a user drives it: the real main window at 1920x1080
// with the bundled sample study, rendering on demand as the program does, and
// events sent to its real widgets. Each case times event -> every shown view
// presented (manual time), counts the renders of every view and fails when a
// shown view drew more than once or a hidden one drew at all. Counters: the
// frames of the views drawn alone in the same run (frames_alone_ms, each view
// the kind of frame it drew: a 3D view that input keeps changing draws its
// fast frame) and the event's time over them (over_frames_alone); for input
// that the 3D view answers with its fast frame, the time until its one full
// frame after the input rests (until_full_frame_ms, its fixed wait included).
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
#include <QWheelEvent>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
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

// The program from its main window's construction to the first work space
// complete, as main() starts it with a study on the command line.
struct Program
{
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
    QStringList messages;
    double startupMs = 0;
    std::string failure;

    Program()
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
        if (!app.InitDirect3D(window.get()) || !app.CreateVolumeObjects() || !window->InitWorkspaces()) {
            failure = "start-up failed";
            return;
        }
        if (app.LoadStudyPath(sample) != 1) {
            failure = "study load failed: " + messages.join(" | ").toStdString();
            return;
        }
        window->ShowWorkspaceTab(1);
        window->setGeometry(0, 0, 1920, 1080);
        window->show();
        // Complete: every view of the work space drew and nothing waits.
        const std::vector<QWidget*> mpr = MprViews();
        while (t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            bool all = Scheduler().PendingCount(true) == 0;
            for (QWidget* v : mpr)
                all = all && RenderScheduler::IsShown(v) && Scheduler().CounterOf(v).renders > 0;
            if (all)
                break;
        }
        Finish();
        startupMs = double(t.nsecsElapsed()) / 1e6;
        if (t.elapsed() >= 30000)
            failure = "the MPR work space was not complete after 30 s";
        if (!messages.isEmpty())
            failure = "the program said: " + messages.join(" | ").toStdString();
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
    while (since.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (Scheduler().PendingCount(true) == 0)
            break;
    }
    Finish();
    return since.elapsed() >= 20000 ? -1 : double(since.nsecsElapsed()) / 1e6;
}

// Runs the event loop until the full frames owed after input are drawn too;
// its time in ms, or -1.
double UntilSettled(const QElapsedTimer& since)
{
    while (since.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!Scheduler().IsSettling() && Scheduler().PendingCount(true) == 0)
            break;
    }
    Finish();
    return since.elapsed() >= 20000 ? -1 : double(since.nsecsElapsed()) / 1e6;
}

void Idle()
{
    QElapsedTimer t;
    t.start();
    UntilSettled(t);
    // Late window-system events (exposes) settle too.
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    UntilSettled(t);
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
            d.why = (v->objectName().isEmpty() ? std::string(v->metaObject()->className()) : v->objectName().toStdString())
                    + " drew " + std::to_string(Scheduler().CounterOf(v).renders) + " times, not once";
    if (d.why.empty() && d.most > 1)
        d.why = "a shown view drew " + std::to_string(d.most) + " times for one change";
    if (d.why.empty() && d.hiddenRenders > 0)
        d.why = std::to_string(d.hiddenRenders) + " renders of hidden views:" + hidden;
    if (d.why.empty() && d.views.empty())
        d.why = "nothing was drawn";
    return d;
}

// The same views drawn one by one, each alone and with the kind of frame it
// drew (fast or full): the floor of the change's cost.
double FramesAlone(const std::vector<QWidget*>& views, const std::vector<bool>& fast)
{
    double ms = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        QWidget* v = views[i];
        Scheduler().RequestAgain(v, fast[i]);
        QElapsedTimer t;
        t.start();
        Scheduler().FlushPendingRenders();
        Finish();
        ms += double(t.nsecsElapsed()) / 1e6;
    }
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
        Idle();
    }
    return p.app.m_nWorkspace == workspace;
}

float AxialLevel(const Program& p)
{
    const MprPlaneSet* planes = p.app.m_pVolume[1] ? p.app.m_pVolume[1]->GetMprPlaneSet() : nullptr;
    return planes ? planes->m_outlineB[0][0].z : 0.0f;
}

// One case's loop: `act` sends the event; the views `expected` must draw once.
template <typename Act, typename Expected>
void RunCase(benchmark::State& state, Program& p, Act act, Expected expected)
{
    double alone = 0, took = 0, untilFull = 0;
    int views = 0, most = 0, fastViews = 0;
    std::map<std::string, double> perView; // each view's own frame in the change, ms
    for (auto _ : state) {
        Idle();
        Scheduler().ResetCounters();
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
        const double full = UntilSettled(t);
        for (std::size_t i = 0; i < d.views.size(); ++i) {
            const int want = fast[i] ? 2 : 1;
            if (Scheduler().CounterOf(d.views[i]).renders != want) {
                state.SkipWithError((std::string(d.views[i]->metaObject()->className()) + " drew " +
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
        untilFull += fastViews > 0 ? full : ms;
        alone += FramesAlone(d.views, fast);
    }
    const double n = double(state.iterations());
    state.counters["views_drawn"] = views;
    state.counters["fast_frames"] = fastViews;
    state.counters["max_renders_of_a_shown_view"] = most;
    state.counters["hidden_renders"] = 0; // checked above
    state.counters["event_to_presented_ms"] = took / n;
    state.counters["until_full_frame_ms"] = untilFull / n;
    state.counters["frames_alone_ms"] = alone / n;
    state.counters["over_frames_alone"] = alone > 0 ? took / alone : 0;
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
        state.counters["startup_ms"] = p->startupMs;
        state.counters["views_drawn"] = double(d.views.size());
    }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    Idle();
    const float step = std::abs(AxialLevel(*p) - before);
    int sign = -1;
    double passes = 0, untilFull = 0, volumeFast = 0;
    for (auto _ : state) {
        Idle();
        Scheduler().ResetCounters();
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
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (sent == 20 && Scheduler().PendingCount(true) == 0)
                break;
        }
        Finish();
        state.SetIterationTime(double(afterLast.nsecsElapsed()) / 1e9);
        untilFull += UntilSettled(afterLast);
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
    state.counters["until_full_frame_after_last_ms"] = untilFull / double(state.iterations());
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
    Idle();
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
    Idle();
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
    Idle();
    if (!followed)
        state.SkipWithError("the sections did not follow the line");
}
BENCHMARK(BM_PanoramaSectionDrag)->UseManualTime()->Unit(benchmark::kMillisecond);

// MPR -> panorama and back, alternating; each switch's shown views draw once.
void BM_TabSwitch(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 1, 0)) {
        if (p)
            state.SkipWithError("no MPR work space");
        return;
    }
    bool toPanorama = true;
    RunCase(
        state, *p,
        [&] {
            SwitchTab(*p, toPanorama ? 0 : 1);
            toPanorama = !toPanorama;
        },
        [&] {
            // Back in MPR, its four views; in the panorama, what it shows.
            return p->app.m_nWorkspace == 0 ? p->MprViews() : std::vector<QWidget*>();
        });
}
BENCHMARK(BM_TabSwitch)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 3D colour preset of the panorama panel, bone and soft tissue in turn.
void BM_TransferFunctionChange(benchmark::State& state)
{
    Program* p = Started(state);
    if (!p || !EnsureTab(*p, 0, 1)) {
        if (p)
            state.SkipWithError("no panorama work space");
        return;
    }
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
