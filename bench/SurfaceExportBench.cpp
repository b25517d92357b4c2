// The bone-surface export on a 512 x 512 x 400 phantom: the whole export
// (extraction, clean-up, smoothing, file) and its stages, the peak memory,
// the same surface through Debian's VTK in an outside process
// (vtk_surface_export.py: flying edges, windowed sinc, binary STL writer) as
// the reference, and a volume-measure slider tick once the histogram stands.
#include "BenchMode.h"
#include "Utils/VolumeData.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Render/VolumeHistogram.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility>

using namespace solvane;

namespace {

constexpr int kX = 512, kY = 512, kZ = 400;
constexpr float kSpacing = 0.02f; // cm
constexpr float kIso = 1424.0f;  // 400 HU on the texture scale

// Peak resident memory of the process in MB (VmHWM).
double PeakMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// CPU time of all the process's threads so far, in ms: the work done, which
// other load on the machine disturbs less than the wall time.
double ProcessCpuMs()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
           + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

// Starts a new peak: the resident peak is reset to what is resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A jaw-like phantom written once: a horseshoe arch of cortical bone with a
// softer core and teeth, in soft tissue, stored as unsigned 16 bits with
// intercept -1024 (texture value = stored value).
struct Study
{
    std::unique_ptr<VData> volume;
    SurfaceSource source;
    Study()
    {
        const std::size_t n = std::size_t(kX) * kY * kZ;
        std::unique_ptr<unsigned short[]> v(new unsigned short[n]);
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x) {
                    const double dx = (x - 256) / 180.0, dy = (y - 300) / 200.0;
                    const double arch = std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0) * 180.0; // voxels off the arch
                    const double h = std::fabs(z - 200) / 120.0;
                    int value = 1064; // soft tissue, 40 HU
                    if (y > 300 + 20)
                        value = 0; // air behind
                    else if (arch < 28 && h < 1.0)
                        value = arch < 18 ? 1500 + int(300 * std::sin(x * 0.05) * std::cos(z * 0.07)) : 2400;
                    if (arch < 12 && z > 300 && z < 360 && (x / 24) % 2 == 0 && y < 300)
                        value = 3500; // teeth
                    v[std::size_t(x) + std::size_t(kX) * (std::size_t(y) + std::size_t(kY) * std::size_t(z))] =
                        static_cast<unsigned short>(value + ((x * 7 + y * 13 + z * 17) % 23)); // a little noise
                }
        volume = std::make_unique<VolumeData<unsigned short>>(std::move(v), n, false);
        source.volume = volume.get();
        source.dims[0] = kX;
        source.dims[1] = kY;
        source.dims[2] = kZ;
        source.spacing[0] = source.spacing[1] = source.spacing[2] = kSpacing;
        source.slope = 1.0;
        source.intercept = -1024.0;
    }
};

Study& TheStudy()
{
    static Study s;
    return s;
}

// The phantom's voxels as a raw little-endian file for the outside process,
// written once.
struct RawStudy
{
    QTemporaryDir dir;
    QString path;
    QString error;
    RawStudy()
    {
        Study& s = TheStudy();
        path = dir.filePath(QStringLiteral("phantom.raw"));
        QFile f(path);
        const qint64 bytes = qint64(s.volume->GetCount()) * 2;
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || f.write(static_cast<const char*>(s.volume->GetData()), bytes) != bytes || !f.flush())
            error = QStringLiteral("cannot write the phantom: ") + f.errorString();
    }
};

RawStudy& TheRawStudy()
{
    static RawStudy r;
    return r;
}

// The first 48 bits of the file's SHA-1, exact in a counter.
double FileHash(const QString& path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha1);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return -1;
    const QByteArray d = h.result();
    double v = 0;
    for (int i = 0; i < 6; ++i)
        v = v * 256 + double(static_cast<unsigned char>(d[i]));
    return v;
}
double g_ourHash = 0;

// Triangles of our last whole export, for the reference's sanity check (ours
// lacks the faces that welding collapses where a voxel equals the iso value:
// a few per cent here, the phantom being integers).
double g_ourTriangles = 0;

void BM_WholeExport(benchmark::State& state)
{
    Study& s = TheStudy();
    QTemporaryDir dir;
    MarchingCubePoly& poly = MarchingCubePoly::GetInstance();
    poly.SetThreadCount(int(state.range(0)));
    ResetPeak();
    const double before = PeakMB();
    const double cpu0 = ProcessCpuMs();
    int k = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("jaw%1.stl").arg(k++));
        QString why;
        if (!poly.ExportSurfaceStl(s.source, path, 0, nullptr, kIso, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
        state.PauseTiming();
        const qint64 size = QFileInfo(path).size();
        const double hash = FileHash(path);
        QFile::remove(path);
        state.ResumeTiming();
        if (poly.TriangleCount() < 1000000 || size != 84 + 50 * qint64(poly.TriangleCount())) {
            state.SkipWithError("the file does not hold the surface's triangles");
            break;
        }
        // The same bytes whatever the thread count.
        if (g_ourHash != 0 && hash != g_ourHash) {
            state.SkipWithError("the file differs from the other thread count's");
            break;
        }
        g_ourHash = hash;
    }
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpu0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["file_hash"] = g_ourHash;
    g_ourTriangles = poly.TriangleCount();
    state.counters["triangles"] = poly.TriangleCount();
    state.counters["vertices"] = poly.VertexCount();
    const double meshMB = (double(poly.VertexCount()) * 12 + double(poly.TriangleCount()) * 12) / (1024.0 * 1024.0);
    state.counters["mesh_MB"] = meshMB;
    state.counters["volume_MB"] = double(kX) * kY * kZ * 2 / (1024.0 * 1024.0);
    const double peak = PeakMB();
    state.counters["peak_MB"] = peak;
    state.counters["peak_before_MB"] = before;
    state.counters["peak_extra_MB"] = peak - before;
}
BENCHMARK(BM_WholeExport)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Debian's VTK on the same voxels and iso value, 8 threads, timed inside the
// outside process (stages only, not its start or the file read): three
// rounds in one process, as ours runs three iterations in this one.
void BM_VtkReference(benchmark::State& state)
{
    const RawStudy& raw = TheRawStudy();
    if (!raw.error.isEmpty()) {
        state.SkipWithError(raw.error.toStdString().c_str());
        return;
    }
    const QString script = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/bench/vtk_surface_export.py");
    // Debian's interpreter, which python3-vtk9 belongs to.
    const QString python =
        QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    const QString out = raw.dir.filePath(QStringLiteral("vtk.stl"));
    std::map<std::string, double> sum;
    int runs = 0;
    for (auto _ : state) {
        QFile::remove(out);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Arguments as a list: no shell sees them.
        p.start(python, {script, raw.path, out, QStringLiteral("--dims"), QString::number(kX), QString::number(kY),
                         QString::number(kZ), QStringLiteral("--spacing"), QString::number(double(kSpacing)),
                         QStringLiteral("--iso"), QString::number(double(kIso)), QStringLiteral("--threads"),
                         QString::number(state.range(0)), QStringLiteral("--rounds"), QStringLiteral("3")});
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError("the VTK process did not finish");
            return;
        }
        const std::string text = p.readAll().toStdString();
        std::map<std::string, double> v;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq != std::string::npos && word.compare(0, eq, "error") != 0)
                v[word.substr(0, eq)] = QByteArray(word.c_str() + eq + 1).toDouble(); // a point whatever the locale
        }
        if (p.exitCode() != 0 || !v.count("stl_ms")) {
            state.SkipWithError(("VTK reference failed: " + text).c_str());
            return;
        }
        const double tris = v["triangles"];
        if (QFileInfo(out).size() != qint64(84 + 50 * tris)
            || (g_ourTriangles > 0 && std::fabs(tris - g_ourTriangles) > 0.05 * g_ourTriangles)) {
            state.SkipWithError(("VTK's surface is not ours: " + text).c_str());
            return;
        }
        state.SetIterationTime((v["flying_edges_ms"] + v["sinc_ms"] + v["stl_ms"]) / 1000.0);
        for (const auto& kv : v)
            sum[kv.first] += kv.second;
        ++runs;
    }
    QFile::remove(out);
    for (const auto& kv : sum)
        state.counters[kv.first] = kv.second / std::max(1, runs);
}
BENCHMARK(BM_VtkReference)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Empty when every sampled vertex of a fresh extraction lies on a grid edge
// whose two voxels straddle the iso value, where linear interpolation of the
// phantom's own voxels puts it; else the first vertex that does not.
std::string CheckOnIsoEdges(const SurfaceMesh& m)
{
    const Study& s = TheStudy();
    const int dims[3] = {kX, kY, kZ};
    // Texture value = stored value under the phantom's intercept of -1024.
    const auto value = [&](const int p[3]) {
        return float(s.volume->GetVoxel(int(p[0] + std::size_t(kX) * (p[1] + std::size_t(kY) * p[2]))));
    };
    const auto inside = [&](const int p[3]) {
        return p[0] >= 0 && p[0] < kX && p[1] >= 0 && p[1] < kY && p[2] >= 0 && p[2] < kZ;
    };
    // Where on the edge from p to q the iso value lies, or -1 when it does not cross it.
    const auto crossing = [&](const int p[3], const int q[3]) {
        const float v0 = value(p), v1 = value(q);
        return (v0 < kIso) == (v1 < kIso) ? -1.0f : (kIso - v0) / (v1 - v0);
    };
    const std::size_t n = m.VertexCount();
    for (std::size_t v = 0; v < n; v += 97) {
        const std::string name = "vertex " + std::to_string(v);
        float g[3];
        int near[3];
        int along = 0;
        float off = -1;
        for (int a = 0; a < 3; ++a) {
            const float lo = -0.5f * kSpacing * float(dims[a]);
            g[a] = (m.positions[3 * v + std::size_t(a)] - lo) / kSpacing - 0.5f;
            near[a] = int(std::lround(g[a]));
            const float d = std::fabs(g[a] - float(near[a]));
            if (d > off) {
                off = d;
                along = a;
            }
        }
        if (!inside(near))
            return name + " lies outside the volume";
        if (off < 1e-3f) {
            // At a voxel: that voxel holds the iso value, or an edge from it crosses iso right there.
            bool found = value(near) == kIso;
            for (int a = 0; a < 3 && !found; ++a)
                for (int d : {-1, 1}) {
                    int q[3] = {near[0], near[1], near[2]};
                    q[a] += d;
                    const float t = inside(q) ? crossing(near, q) : -1.0f;
                    found = found || (t >= 0 && t < 2e-3f);
                }
            if (!found)
                return name + " sits on a voxel where the phantom does not cross the iso value";
            continue;
        }
        for (int a = 0; a < 3; ++a)
            if (a != along && std::fabs(g[a] - float(near[a])) > 1e-3f)
                return name + " lies on no grid edge";
        int p[3] = {near[0], near[1], near[2]}, q[3];
        p[along] = int(std::floor(g[along]));
        std::copy(p, p + 3, q);
        ++q[along];
        if (!inside(p) || !inside(q))
            return name + " lies outside the volume";
        const float t = crossing(p, q);
        if (t < 0)
            return name + " lies on an edge that does not cross the iso value";
        if (std::fabs(t - (g[along] - float(p[along]))) > 0.01f)
            return name + " lies " + std::to_string(g[along] - float(p[along]))
                   + " along its edge, the voxels put the iso value at " + std::to_string(t);
    }
    return n > 0 ? std::string() : "no vertices";
}

void BM_Stages(benchmark::State& state)
{
    Study& s = TheStudy();
    MarchingCubeGrid grid;
    grid.Init(s.source, 1);
    double extract = 0, clean = 0, smooth = 0, write = 0;
    QTemporaryDir dir;
    int k = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        SurfaceMesh m = ExtractSurface(grid, kIso, 8);
        const auto t1 = std::chrono::steady_clock::now();
        extract += std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (k == 0) {
            state.PauseTiming();
            const std::string wrong = CheckOnIsoEdges(m);
            state.ResumeTiming();
            if (!wrong.empty())
                return state.SkipWithError(wrong.c_str());
        }
        const auto tc = std::chrono::steady_clock::now();
        CleanSurface(m);
        auto t2 = std::chrono::steady_clock::now();
        const std::size_t triangles = m.TriangleCount(), vertices = m.VertexCount();
        SmoothSurface(m, 1, 0.7f, -0.53f, 8);
        auto t3 = std::chrono::steady_clock::now();
        qint64 size = -1;
        {
            QFile f(dir.filePath(QStringLiteral("s%1.stl").arg(k++)));
            f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            WriteSurfaceStl(m, f, 8, nullptr);
            f.close();
            size = f.size();
            f.remove();
        }
        auto t4 = std::chrono::steady_clock::now();
        // Smoothing moves vertices only; the file holds every triangle (84 + 50 per triangle bytes).
        if (triangles < 1000000 || m.TriangleCount() != triangles || m.VertexCount() != vertices)
            return state.SkipWithError("smoothing changed the mesh's counts, or the surface is too small");
        if (size != 84 + 50 * qint64(triangles))
            return state.SkipWithError("the file does not hold the surface's triangles");
        write += std::chrono::duration<double, std::milli>(t4 - t3).count();
        clean += std::chrono::duration<double, std::milli>(t2 - tc).count();
        smooth += std::chrono::duration<double, std::milli>(t3 - t2).count();
        benchmark::DoNotOptimize(m.positions.data());
    }
    const double n = double(state.iterations());
    state.counters["extract_ms"] = extract / n;
    state.counters["clean_ms"] = clean / n;
    state.counters["smooth_ms"] = smooth / n;
    state.counters["write_remove_ms"] = write / n;
}
BENCHMARK(BM_Stages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HistogramBuild(benchmark::State& state)
{
    Study& s = TheStudy();
    VolumeHistogram h;
    bool built = true;
    for (auto _ : state)
        built = h.Build(s.source.volume, s.source.dims, 1, 1.0, -1024.0) && built;
    // Every voxel counted once, and the counts between thresholds those of the voxels themselves.
    if (!built || h.Total() != s.volume->GetCount())
        return state.SkipWithError("the histogram does not count every voxel once");
    for (const auto& range : {std::pair<int, int>{0, 1100}, {1424, 3000}, {3000, 4000}})
        if (h.CountBetween(range.first, range.second)
            != VolumeHistogram::CountDirect(s.source.volume, s.source.dims, 1, 1.0, -1024.0, range.first,
                                            range.second))
            return state.SkipWithError("the histogram's count differs from the voxels'");
}
BENCHMARK(BM_HistogramBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What a slider tick of the volume window computes once the histogram
// stands: the count between the thresholds and the two read-outs (the
// preview's redraw is a frame, measured with the views).
void BM_SliderTick(benchmark::State& state)
{
    Study& s = TheStudy();
    VolumeHistogram h;
    h.Build(s.source.volume, s.source.dims, 1, 1.0, -1024.0);
    for (int lower : {700, 1424}) {
        if (h.CountBetween(lower, 3000)
            != VolumeHistogram::CountDirect(s.source.volume, s.source.dims, 1, 1.0, -1024.0, lower, 3000)) {
            state.SkipWithError("the histogram's count differs from the voxels'");
            return;
        }
    }
    const float voxelMm3 = kSpacing * kSpacing * kSpacing * 1000.0f;
    int lower = 700;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const float mm3 = float(h.CountBetween(lower, 3000)) * voxelMm3;
        benchmark::DoNotOptimize(FormatVolumeMm3(mm3));
        benchmark::DoNotOptimize(FormatVolumeCc(mm3));
        lower = lower == 3000 ? 700 : lower + 1;
    }
    const double perTickMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()
        / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["tick_ms"] = perTickMs;
    if (benchmode::GoalMissed(perTickMs >= 1.0))
        state.SkipWithError("a slider tick takes 1 ms or more");
}
BENCHMARK(BM_SliderTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
