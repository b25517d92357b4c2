// The bone-surface export on a 512 x 512 x 400 phantom: the whole export
// (extraction, clean-up, smoothing, file) and its stages, the peak memory,
// and a volume-measure slider tick once the histogram stands.
#include "Utils/VolumeData.h"
#include "Views/MarchingCubePoly.h"
#include "Views/VolumeHistogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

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

void BM_WholeExport(benchmark::State& state)
{
    Study& s = TheStudy();
    QTemporaryDir dir;
    MarchingCubePoly& poly = MarchingCubePoly::GetInstance();
    poly.SetThreadCount(int(state.range(0)));
    const double before = PeakMB();
    int k = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("jaw%1.stl").arg(k++));
        QString why;
        if (!poly.ExportSurfaceStl(s.source, path, 0, nullptr, kIso, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["triangles"] = poly.TriangleCount();
    state.counters["vertices"] = poly.VertexCount();
    const double meshMB = (double(poly.VertexCount()) * 12 + double(poly.TriangleCount()) * 12) / (1024.0 * 1024.0);
    state.counters["mesh_MB"] = meshMB;
    state.counters["volume_MB"] = double(kX) * kY * kZ * 2 / (1024.0 * 1024.0);
    state.counters["peak_MB"] = PeakMB();
    state.counters["peak_before_MB"] = before;
}
BENCHMARK(BM_WholeExport)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
        auto t1 = std::chrono::steady_clock::now();
        CleanSurface(m);
        auto t2 = std::chrono::steady_clock::now();
        SmoothSurface(m, 1, 0.7f, -0.53f, 8);
        auto t3 = std::chrono::steady_clock::now();
        {
            QFile f(dir.filePath(QStringLiteral("s%1.stl").arg(k++)));
            f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            WriteSurfaceStl(m, f, 8, nullptr);
            f.close();
            f.remove();
        }
        auto t4 = std::chrono::steady_clock::now();
        write += std::chrono::duration<double, std::milli>(t4 - t3).count();
        extract += std::chrono::duration<double, std::milli>(t1 - t0).count();
        clean += std::chrono::duration<double, std::milli>(t2 - t1).count();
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
    for (auto _ : state)
        h.Build(s.source.volume, s.source.dims, 1, 1.0, -1024.0);
}
BENCHMARK(BM_HistogramBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SliderTick(benchmark::State& state)
{
    Study& s = TheStudy();
    VolumeHistogram h;
    h.Build(s.source.volume, s.source.dims, 1, 1.0, -1024.0);
    int lower = 700;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.CountBetween(lower, 3000));
        lower = lower == 700 ? 701 : 700;
    }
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
