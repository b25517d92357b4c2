// Reading a 512 x 512 x 400 16-bit study from page cache, against reading
// the same files' bytes. SOLVANE_BENCH_SLICES overrides the slice count.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;
using solvane::test::PhantomSyntax;

namespace {

const PhantomSyntax kSyntaxes[] = {PhantomSyntax::LittleExplicit, PhantomSyntax::Rle, PhantomSyntax::JpegLossless};

struct Study
{
    QTemporaryDir root;
    std::vector<QStringList> files;  // per syntax
    bool ok = true;
    std::int64_t storedSum = 0;      // ground truth of every syntax's voxels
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

void Write(Study* s)
{
    const char* env = std::getenv("SOLVANE_BENCH_SLICES");
    const int slices = env ? std::max(1, std::atoi(env)) : 400;
    s->files.resize(std::size(kSyntaxes));
    std::vector<std::thread> writers;
    for (std::size_t i = 0; i < std::size(kSyntaxes); ++i)
        writers.emplace_back([s, i, slices] {
            PhantomSpec spec;
            spec.cols = spec.rows = 512;
            spec.slices = slices;
            spec.bitsStored = 16;
            spec.pixelRepresentation = 0;
            spec.intercept = -1024;
            spec.syntax = kSyntaxes[i];
            spec.hu = [](int x, int y, int z) {
                const int dx = x - 256, dy = y - 256;
                return dx * dx + dy * dy < 200 * 200 ? 40.0 + ((x ^ y ^ z) & 255) : -1000.0;
            };
            QString error;
            s->files[i] = DicomPhantom::Write(spec, s->root.filePath(QString::number(i)), &error);
            if (s->files[i].isEmpty())
                std::fprintf(stderr, "writing the study failed: %s\n", qPrintable(error));
        });
    for (auto& w : writers)
        w.join();
    PhantomSpec spec;
    spec.cols = spec.rows = 512;
    spec.slices = slices;
    spec.pixelRepresentation = 0;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        const int dx = x - 256, dy = y - 256;
        return dx * dx + dy * dy < 200 * 200 ? 40.0 + ((x ^ y ^ z) & 255) : -1000.0;
    };
    for (int v : DicomPhantom::ExpectedStored(spec))
        s->storedSum += v;
    for (const auto& f : s->files)
        s->ok = s->ok && !f.isEmpty();
    // Warm the page cache before anything is timed.
    for (const auto& f : s->files)
        ReadBytes(f);
}

// Written once per run, on first use; removed at exit.
Study& TheStudy()
{
    static Study study;
    static const bool written = (Write(&study), true);
    (void)written;
    return study;
}


// Peak resident memory since the last reset, in MiB.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void BM_ReadStudy(benchmark::State& state)
{
    Study& study = TheStudy();
    if (!study.ok) {
        state.SkipWithError("study not written");
        return;
    }
    const QStringList& files = study.files[std::size_t(state.range(0))];
    const std::string path = QFile::encodeName(files.first()).toStdString();
    PlainDicomReaderHost host;
    double readSum = 0, bytesSum = 0, peak = 0;
    for (auto _ : state) {
        bytesSum += ReadBytes(files);
        auto reader = std::make_unique<DcmtkVolumeReader>();
        reader->SetHost(&host);
        ResetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = reader->readDICOMDIR(path, "", nullptr);
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        peak = std::max(peak, PeakMiB());
        if (!ok) {
            state.SkipWithError(qPrintable(reader->lastError()));
            return;
        }
        // The voxels read must be the phantom's.
        std::int64_t sum = 0;
        VData* v = reader->m_pVolume.get();
        for (std::size_t i = 0, n = v ? v->GetCount() : 0; i < n; ++i)
            sum += v->GetVoxel(int(i));
        if (sum != study.storedSum) {
            state.SkipWithError("the reader read the wrong voxels");
            return;
        }
        state.SetIterationTime(t);
        readSum += t;
    }
    const double n = double(state.iterations());
    state.counters["bytes_s"] = bytesSum / n;
    state.counters["read_s"] = readSum / n;
    state.counters["ratio"] = bytesSum > 0 ? readSum / bytesSum : 0;
    state.counters["peak_MiB"] = peak;
    state.counters["volume_MiB"] = 512.0 * 512.0 * 2.0 * files.size() / 1048576.0;
}

} // namespace

BENCHMARK(BM_ReadStudy)
    ->ArgName("syntax")  // 0 uncompressed, 1 RLE, 2 JPEG lossless
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
