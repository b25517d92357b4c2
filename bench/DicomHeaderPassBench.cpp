// The built-in reader's series pass over a 512 x 512 x 400 16-bit study in
// page cache, against reading the same files' bytes. SOLVANE_BENCH_SLICES
// overrides the slice count. ratio_later is the median of the passes after
// the process's first against the median one-buffer read; first_pass_s is
// the first pass alone.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Utils/BinaryFile.h"
#include "Utils/DicomElementParser.h"
#include "fixtures/DicomPhantom.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

// The phantom's value range: air outside the disc, 40 + (x ^ y ^ z) & 255 HU inside.
constexpr double kAirHu = -1000.0;
constexpr double kDiscTopHu = 40.0 + 255.0;

struct Study
{
    QTemporaryDir root;
    QStringList files;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Reads every file whole into memory of its own, one after another.
double ReadBytes(const QStringList& files)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<char[]>> all;
    all.reserve(std::size_t(files.size()));
    for (const QString& f : files) {
        std::FILE* fp = std::fopen(QFile::encodeName(f).constData(), "rb");
        if (!fp)
            continue;
        std::fseek(fp, 0, SEEK_END);
        const long size = std::ftell(fp);
        std::fseek(fp, 0, SEEK_SET);
        all.emplace_back(new char[std::size_t(std::max(size, 1L))]);
        benchmark::DoNotOptimize(std::fread(all.back().get(), 1, std::size_t(size), fp));
        std::fclose(fp);
    }
    benchmark::DoNotOptimize(all.data());
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Reads every file whole into one buffer, reused from file to file, as the
// pass itself holds one file at a time.
double ReadBytesOneAtATime(const QStringList& files)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<char> buffer;
    for (const QString& f : files) {
        std::FILE* fp = std::fopen(QFile::encodeName(f).constData(), "rb");
        if (!fp)
            continue;
        std::fseek(fp, 0, SEEK_END);
        const long size = std::ftell(fp);
        std::fseek(fp, 0, SEEK_SET);
        buffer.resize(std::size_t(std::max(size, 1L)));
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, std::size_t(size), fp));
        std::fclose(fp);
        benchmark::DoNotOptimize(buffer.data());
    }
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Written once per run, on first use; removed at exit.
Study& TheStudy()
{
    static Study study;
    static const bool written = [] {
        const char* env = std::getenv("SOLVANE_BENCH_SLICES");
        PhantomSpec spec;
        spec.cols = spec.rows = 512;
        spec.slices = env ? std::max(1, std::atoi(env)) : 400;
        spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.3;
        spec.sliceThickness = 0.3;
        spec.bitsStored = 16;
        spec.pixelRepresentation = 0;
        spec.intercept = -1024;
        spec.hu = [](int x, int y, int z) {
            const int dx = x - 256, dy = y - 256;
            return dx * dx + dy * dy < 200 * 200 ? 40.0 + ((x ^ y ^ z) & 255) : -1000.0;
        };
        spec.fileName = [](int z) { return QStringLiteral("IM%1.dcm").arg(z + 1, 4, 10, QLatin1Char('0')); };
        QString error;
        study.files = DicomPhantom::Write(spec, study.root.path(), &error);
        if (study.files.isEmpty())
            std::fprintf(stderr, "writing the study failed: %s\n", qPrintable(error));
        ReadBytes(study.files); // warm the page cache
        return true;
    }();
    (void)written;
    return study;
}

void BM_SeriesHeaderPass(benchmark::State& state)
{
    Study& study = TheStudy();
    if (study.files.isEmpty()) {
        state.SkipWithError("study not written");
        return;
    }
    auto app = std::make_unique<solvaneApp>();
    double passSum = 0, bytesSum = 0, oneSum = 0, faults = 0;
    // The first pass of a process first touches the ~23 MB of element
    // records the pass keeps (46 records of 1232 bytes per file); page faults
    // are dear on virtual machines, so that pass is reported on its own.
    std::vector<double> passes, ones;
    for (auto _ : state) {
        bytesSum += ReadBytes(study.files);
        ones.push_back(ReadBytesOneAtATime(study.files));
        oneSum += ones.back();
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto t0 = std::chrono::steady_clock::now();
        const int result = app->ReadSeriesHeaders(study.root.path());
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        getrusage(RUSAGE_SELF, &after);
        faults += double(after.ru_minflt - before.ru_minflt);
        if (result != DicomPassOk || app->m_volumeInfo.dims[2] != study.files.size()) {
            state.SkipWithError(qPrintable(app->m_strDicomError));
            return;
        }
        state.SetIterationTime(t);
        passSum += t;
        passes.push_back(t);
    }
    const double n = double(state.iterations());
    if (passes.size() > 1) {
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            const std::size_t h = v.size() / 2;
            return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
        };
        const double later = median(std::vector<double>(passes.begin() + 1, passes.end()));
        const double oneMedian = median(ones);
        state.counters["first_pass_s"] = passes.front();
        state.counters["later_pass_s"] = later;
        state.counters["ratio_later"] = oneMedian > 0 ? later / oneMedian : 0;
    }
    state.counters["bytes_s"] = bytesSum / n;
    state.counters["pass_s"] = passSum / n;
    state.counters["bytes_one_s"] = oneSum / n;
    state.counters["ratio"] = bytesSum > 0 ? passSum / bytesSum : 0;
    state.counters["page_faults"] = faults / n;
    state.counters["ratio_one"] = oneSum > 0 ? passSum / oneSum : 0;
}

// What loading the files through BinaryFile alone costs, for comparison.
void BM_LoadToMemory(benchmark::State& state)
{
    Study& study = TheStudy();
    if (study.files.isEmpty())
        return state.SkipWithError("study not written");
    std::uint64_t want = 0;
    for (const QString& f : study.files)
        want += std::uint64_t(QFileInfo(f).size());
    for (auto _ : state) {
        std::uint64_t loaded = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const QString& f : study.files) {
            BinaryFile file;
            file.SetPath(f);
            if (file.LoadToMemory())
                loaded += file.GetSize();
            benchmark::DoNotOptimize(file.GetCursor());
        }
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - t0));
        // Every file whole in memory: its bytes add up to the files' sizes.
        if (loaded != want)
            return state.SkipWithError("the files were not loaded whole");
    }
}

// One file's elements from memory (pixel scan included), and its whole
// header pass with loading: where the pass's time per file goes.
void BM_ParseOneFile(benchmark::State& state)
{
    Study& study = TheStudy();
    BinaryFile file;
    file.SetPath(study.files.first());
    if (!file.LoadToMemory()) {
        state.SkipWithError("cannot load");
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(file.GetCursor());
    DicomElementParser parser;
    auto e = std::make_unique<DicomElementParser::Element>();
    DicomElementParser::Status s = DicomElementParser::Status::End;
    bool scanned = false;
    double lo = 0, hi = 0;
    for (auto _ : state) {
        s = parser.Begin(data, file.GetSize());
        while (s == DicomElementParser::Status::Element) {
            s = parser.Next(*e);
            if (s == DicomElementParser::Status::Element && e->pixelsScanned) {
                scanned = true;
                lo = e->pixelMin;
                hi = e->pixelMax;
            }
        }
        benchmark::DoNotOptimize(e->pixelMax);
    }
    // The first slice's pixels: air at -1000 HU, the disc up to 40 + 255 HU.
    if (s != DicomElementParser::Status::End)
        state.SkipWithError("the parse did not reach the end of the file");
    else if (!scanned || lo != kAirHu || hi != kDiscTopHu)
        state.SkipWithError(("the pixel scan gave " + std::to_string(lo) + " .. " + std::to_string(hi)
                             + " HU, the phantom holds -1000 .. 295")
                                .c_str());
}

void BM_ReadHeadersOneFile(benchmark::State& state)
{
    Study& study = TheStudy();
    auto app = std::make_unique<solvaneApp>();
    int result = DicomPassOk;
    for (auto _ : state) {
        result = app->ReadHeaders(study.files.first());
        benchmark::DoNotOptimize(result);
    }
    // What the phantom's header says: 512 x 512, 0.3 mm pixels, intercept -1024,
    // values up to 295 HU in the first slice.
    const VolumeInfo& vi = app->m_volumeInfo;
    if (result != DicomPassOk)
        state.SkipWithError(qPrintable(app->m_strDicomError));
    else if (vi.dims[0] != 512 || vi.dims[1] != 512 || vi.rescaleIntercept != -1024.0
             || std::fabs(vi.voxelSize[0] - 0.3f) > 1e-6f || std::fabs(vi.voxelSize[1] - 0.3f) > 1e-6f
             || vi.valueMax != int(kDiscTopHu))
        state.SkipWithError("the header pass read other values than the phantom's header holds");
}

// A hostile file for the pass: n undefined-length sequences nested in one
// another (kind 0), or n private elements side by side (kind 1).
QByteArray HostileFile(int kind, int n)
{
    QByteArray b(128, '\0');
    b += "DICM";
    const auto u16 = [&](unsigned v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    const auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    const QByteArray ts("1.2.840.10008.1.2.1", 20);
    u16(0x0002), u16(0x0010), b += "UI", u16(unsigned(ts.size())), b += ts;
    for (int i = 0; i < n; ++i) {
        if (kind == 0) {
            u16(0x0008), u16(0x1140), b += "SQ", u16(0), u32(0xFFFFFFFFu);
            u16(0xFFFE), u16(0xE000), u32(0xFFFFFFFFu);
        } else {
            u16(0x0009), u16(0x1000 + unsigned(i % 0xE000)), b += "LO", u16(8), b += "private ";
        }
    }
    for (int i = 0; kind == 0 && i < n; ++i) {
        u16(0xFFFE), u16(0xE00D), u32(0);
        u16(0xFFFE), u16(0xE0DD), u32(0);
    }
    return b;
}

// The pass over hostile files of growing n: ns_per_n stays flat when the
// pass is linear, and records stays at the few the study texts need.
void BM_HostileHeaderPass(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int n = int(state.range(1));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("hostile.dcm"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(HostileFile(kind, n)) < 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    auto app = std::make_unique<solvaneApp>();
    double seconds = 0;
    for (auto _ : state) {
        app->m_pFileRecords.assign(1, {});
        app->m_nFileIndex = 0;
        app->m_nFileCount = 1;
        const auto t0 = std::chrono::steady_clock::now();
        const int result = app->ReadHeaders(path);
        seconds += Seconds(std::chrono::steady_clock::now() - t0);
        if (result != DicomPassOk) {
            state.SkipWithError(qPrintable(app->m_strDicomError));
            return;
        }
    }
    state.counters["ns_per_n"] = seconds * 1e9 / double(state.iterations()) / double(n);
    state.counters["records"] = double(app->m_pFileRecords[0].size());
}

} // namespace

BENCHMARK(BM_HostileHeaderPass)
    ->ArgsProduct({{0, 1}, {10000, 50000, 250000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ParseOneFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadHeadersOneFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadToMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SeriesHeaderPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
