// Start-up as a user sees it: from the launch of the process to the screen
// settled, for the program on the bundled sample study (argument 0) and on a
// 512 x 512 x 400 series (argument 1, a head-like phantom written for the
// run) beside a bare viewer that reads the same study and shows it
// (bench/bare/BareStudyViewer: the read on a thread a core beside its Qt and
// GL set-up, one 3D texture, three slices and a ray-cast 3D picture in a
// window of the size of the program's window: in one picture presented once,
// and with --views as four views that tile the window, each a window of its
// own presented once, as the program's work space shows them). The X
// server's screen is read every 5 ms (shared memory where the server offers
// it); the screen has settled at its last change once nothing has changed
// for two seconds. Rounds interleave the three launches, after one untimed
// launch of each (page cache, fonts); medians are reported.
// Counters: settled_s (launch -> last change of the screen), first_s (launch
// -> first change), for the program, the one-picture bare viewer (bare_) and
// the four-view one (views_), ratio (program over the one picture, settled)
// and views_ratio (program over the four views, settled). Each launch's last picture must show something (a
// tenth of the screen not background); with SOLVANE_BENCH_SHOTS set to a
// folder the last pictures are written there to look at.
// SOLVANE_BENCH_ROUNDS overrides the number of rounds (5). With
// SOLVANE_BENCH_TRACE set, every launch's clock at its start and each change
// of the screen (time from launch, pixels changed) are printed, to lay beside
// the program's own steps ("solvane.startup.debug=true" in QT_LOGGING_RULES).
// Run through scripts/bench.sh (Xvfb, Mesa llvmpipe); needs the build's
// bin/solvaneViewer, Data/SampleStudy and bench/bare/BareStudyViewer.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchStats.h"
#include "fixtures/DicomPhantom.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

using benchstats::Median;

// The root window's pixels, read whole.
class Screen
{
public:
    Screen()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        m_width = DisplayWidth(m_display, screen);
        m_height = DisplayHeight(m_display, screen);
        if (XShmQueryExtension(m_display)) {
            m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), unsigned(DefaultDepth(m_display, screen)),
                                      ZPixmap, nullptr, &m_shm, unsigned(m_width), unsigned(m_height));
            if (m_image) {
                m_shm.shmid = shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
                m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
                m_shm.readOnly = False;
                m_shared = m_shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_display, &m_shm);
                XSync(m_display, False);
                shmctl(m_shm.shmid, IPC_RMID, nullptr); // gone once both sides detach
                if (!m_shared) {
                    m_image->data = nullptr;
                    XDestroyImage(m_image);
                    m_image = nullptr;
                }
            }
        }
    }
    ~Screen()
    {
        if (m_shared) {
            XShmDetach(m_display, &m_shm);
            m_image->data = nullptr;
            XDestroyImage(m_image);
            shmdt(m_shm.shmaddr);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Valid() const { return m_display && m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The screen's pixels as 0xRRGGBB, row after row.
    bool Read(std::vector<std::uint32_t>& out)
    {
        out.resize(std::size_t(m_width) * m_height);
        XImage* image = nullptr;
        if (m_shared) {
            if (!XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes))
                return false;
            image = m_image;
        } else {
            image = XGetImage(m_display, m_root, 0, 0, unsigned(m_width), unsigned(m_height), AllPlanes, ZPixmap);
            if (!image)
                return false;
        }
        const bool direct = image->bits_per_pixel == 32;
        for (int y = 0; y < m_height; ++y) {
            std::uint32_t* row = out.data() + std::size_t(y) * m_width;
            if (direct) {
                std::memcpy(row, image->data + std::size_t(y) * image->bytes_per_line, std::size_t(m_width) * 4);
                for (int x = 0; x < m_width; ++x)
                    row[x] &= 0xFFFFFFu;
            } else {
                for (int x = 0; x < m_width; ++x)
                    row[x] = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
        }
        if (!m_shared)
            XDestroyImage(image);
        return true;
    }

private:
    Display* m_display = nullptr;
    Window m_root = 0;
    int m_width = 0, m_height = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
    bool m_shared = false;
};

// A change of fewer pixels than this (a text caret blinking) is not the picture changing.
constexpr std::size_t kMinChange = 64;
constexpr double kQuietS = 2.0, kLimitS = 60.0;

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Polls until nothing changed for quietS (counted from the first change when
// a child is launched); the time of the last change from t0 (0 when nothing
// changed), or a negative number after the limit.
double UntilQuiet(Screen& screen, Clock::time_point t0, double quietS, std::vector<std::uint32_t>& last,
                  double* first, const QProcess* child)
{
    std::vector<std::uint32_t> now;
    if (!screen.Read(last))
        return -1;
    double lastChange = 0;
    *first = 0;
    Clock::time_point quietSince = Clock::now();
    while (Since(t0) < kLimitS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!screen.Read(now))
            return -1;
        const std::size_t changed = Differing(now, last);
        if (changed >= kMinChange) {
            lastChange = Since(t0);
            if (child && std::getenv("SOLVANE_BENCH_TRACE"))
                std::fprintf(stderr, "screen changed at %.1f ms: %zu pixels\n", lastChange * 1e3, changed);
            if (*first == 0)
                *first = lastChange;
            quietSince = Clock::now();
            last.swap(now);
        } else if ((!child || *first > 0) && std::chrono::duration<double>(Clock::now() - quietSince).count() >= quietS) {
            return lastChange;
        }
        if (child && child->state() == QProcess::NotRunning)
            return -1;
    }
    return -1;
}

struct Launch
{
    double settled = -1, first = 0;
    QRect shown; // what the launch changed on the screen, its bounding box
    std::string failure;
};

// Launches the command, waits for the screen to settle, checks the picture and ends the process.
Launch LaunchAndSettle(Screen& screen, const QString& program, const QStringList& args, const QString& shot)
{
    Launch out;
    std::vector<std::uint32_t> before, after;
    double unused = 0;
    // What an earlier launch left is gone first.
    if (UntilQuiet(screen, Clock::now(), 0.3, before, &unused, nullptr) < 0) {
        out.failure = "the screen did not come to rest before the launch";
        return out;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // A runtime folder of its own: the program hands a second start over to
    // an instance already running for the same folder (another run's, or the user's).
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    const Clock::time_point t0 = Clock::now();
    if (std::getenv("SOLVANE_BENCH_TRACE"))
        std::fprintf(stderr, "launch of %s at %.1f ms\n", program.toLocal8Bit().constData(),
                     std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count());
    child.start(program, args);
    if (!child.waitForStarted(10000)) {
        out.failure = "could not start " + program.toStdString();
        return out;
    }
    out.settled = UntilQuiet(screen, t0, kQuietS, after, &out.first, &child);
    if (out.settled < 0)
        out.failure = child.state() == QProcess::NotRunning ? program.toStdString() + " ended before its screen settled"
                                                             : "the screen did not settle within a minute";
    else if (out.first == 0)
        out.failure = program.toStdString() + " never changed the screen";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            shown += after[i] != 0;
            const int x = int(i % std::size_t(screen.Width())), y = int(i / std::size_t(screen.Width()));
            out.shown |= QRect(x, y, 1, 1);
        }
    if (out.failure.empty() && shown < after.size() / 10)
        out.failure = program.toStdString() + " showed too little: " + std::to_string(shown) + " pixels";
    if (!shot.isEmpty() && !after.empty()) {
        QImage image(reinterpret_cast<const uchar*>(after.data()), screen.Width(), screen.Height(),
                     QImage::Format_RGB32);
        image.save(shot);
    }
    child.terminate();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    return out;
}

// A 512 x 512 x 400 series of 0.3 mm, 16-bit, unsigned with intercept
// -1024: a head of soft tissue in air, a skull of bone around it and a jaw's
// arch of bone and teeth in its lower half.
solvane::test::PhantomSpec LargeSeries()
{
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 512;
    spec.slices = 400;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.3;
    spec.pixelRepresentation = 0;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        const double dx = x - 256.0, dy = y - 256.0, r = std::sqrt(dx * dx + dy * dy);
        if (r > 230)
            return -1000.0;
        if (r > 215)
            return 1400.0; // the skull
        // The arch: a parabola towards the front, in the lower half.
        const double u = dx / 160.0, archY = 150.0 + 180.0 * u * u;
        if (z > 60 && z < 200 && std::abs(u) < 1.0 && std::abs(dy + 256.0 - archY) < 14.0)
            return z > 140 ? 2500.0 : 1200.0; // teeth above the jaw
        return 40.0 + ((x ^ y ^ z) & 31);
    };
    return spec;
}

void BM_LaunchToSettledScreen(benchmark::State& state)
{
    const QDir build(QCoreApplication::applicationDirPath() + "/..");
    const QString program = build.filePath("bin/solvaneViewer"), bare = build.filePath("bench/bare/BareStudyViewer");
    QString study = build.filePath("Data/SampleStudy");
    QTemporaryDir written;
    if (state.range(0) == 1) {
        study = written.filePath("series");
        QString error;
        if (solvane::test::DicomPhantom::Write(LargeSeries(), study, &error).isEmpty())
            return state.SkipWithError(("writing the 512 series failed: " + error).toStdString().c_str());
    }
    for (const QString& f : {program, bare, study + "/IM0001"})
        if (!QFileInfo::exists(f))
            return state.SkipWithError(("not built: " + f).toStdString().c_str());
    Screen screen;
    if (!screen.Valid())
        return state.SkipWithError("no X display to read");
    const QString shots = qEnvironmentVariable("SOLVANE_BENCH_SHOTS");
    const auto shot = [&](const char* name) {
        return shots.isEmpty() ? QString()
                               : QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(name).arg(state.range(0)));
    };
    const char* env = std::getenv("SOLVANE_BENCH_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 5;
    std::vector<double> programSettled, bareSettled, programFirst, bareFirst, viewsSettled, viewsFirst;
    int bareWidth = 0, bareHeight = 0;
    benchstats::LoadWatch load;
    for (auto _ : state) {
        // One untimed launch of each: files in the page cache, fonts and shaders cached.
        // The program's window as it came up gives the bare viewer its size.
        const Launch warm = LaunchAndSettle(screen, program, {study}, QString());
        if (!warm.failure.empty())
            return state.SkipWithError(warm.failure.c_str());
        const QStringList bareArgs{study, QString::number(warm.shown.width()), QString::number(warm.shown.height())};
        const Launch warmBare = LaunchAndSettle(screen, bare, bareArgs, QString());
        if (!warmBare.failure.empty())
            return state.SkipWithError(warmBare.failure.c_str());
        const QStringList viewsArgs = QStringList{QStringLiteral("--views")} + bareArgs;
        const Launch warmViews = LaunchAndSettle(screen, bare, viewsArgs, QString());
        if (!warmViews.failure.empty())
            return state.SkipWithError(warmViews.failure.c_str());
        bareWidth = warm.shown.width();
        bareHeight = warm.shown.height();
        for (int r = 0; r < rounds; ++r) {
            const bool last = r == rounds - 1;
            load.Sample();
            const Launch a = LaunchAndSettle(screen, program, {study}, last ? shot("program") : QString());
            if (!a.failure.empty())
                return state.SkipWithError(a.failure.c_str());
            const Launch b = LaunchAndSettle(screen, bare, bareArgs, last ? shot("bare") : QString());
            if (!b.failure.empty())
                return state.SkipWithError(b.failure.c_str());
            const Launch c = LaunchAndSettle(screen, bare, viewsArgs, last ? shot("bare-views") : QString());
            if (!c.failure.empty())
                return state.SkipWithError(c.failure.c_str());
            viewsSettled.push_back(c.settled);
            viewsFirst.push_back(c.first);
            programSettled.push_back(a.settled);
            programFirst.push_back(a.first);
            bareSettled.push_back(b.settled);
            bareFirst.push_back(b.first);
        }
        state.SetIterationTime(Median(programSettled));
    }
    state.counters["settled_s"] = Median(programSettled);
    state.counters["first_s"] = Median(programFirst);
    state.counters["bare_settled_s"] = Median(bareSettled);
    state.counters["bare_first_s"] = Median(bareFirst);
    state.counters["ratio"] = Median(bareSettled) > 0 ? Median(programSettled) / Median(bareSettled) : 0;
    benchstats::SetSpread(state.counters, "ratio", benchstats::Ratios(programSettled, bareSettled));
    state.counters["views_settled_s"] = Median(viewsSettled);
    state.counters["views_first_s"] = Median(viewsFirst);
    state.counters["views_ratio"] = Median(viewsSettled) > 0 ? Median(programSettled) / Median(viewsSettled) : 0;
    benchstats::SetSpread(state.counters, "views_ratio", benchstats::Ratios(programSettled, viewsSettled));
    state.counters["rounds"] = rounds;
    state.counters["load_max"] = load.Max();
    state.counters["window_width"] = bareWidth;
    state.counters["window_height"] = bareHeight;
}
BENCHMARK(BM_LaunchToSettledScreen)
    ->ArgName("study") // 0 the sample study, 1 the 512 series
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
