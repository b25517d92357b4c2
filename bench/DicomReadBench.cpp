// Reading a 512 x 512 x 400 16-bit study from page cache, in rounds that
// interleave the reader with its references: the bare DCMTK loop of
// BareDicomRead.h (ratio: reader / bare loop) and the same files' bytes read
// through the page cache by as many threads into a buffer of the reader's own kind
// (over_bytes: reader / bytes). Each side's voxels are checked against the
// phantom's. SOLVANE_BENCH_SLICES overrides the slice count.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BareDicomRead.h"
#include "BenchStats.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "fixtures/DicomPhantom.h"
#include "platform/sys/HeapTuning.h"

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

// Reads every file's bytes through the page cache into one buffer, one
// thread a core (as the bare loop and the reader) taking files in turn. The buffer is the reader's own kind: left unfilled
// and advised onto huge pages before the first touch, so the bare reference
// pays the same first touches, no more and no fewer.
// False in *whole when a file was not read to its end.
double ReadBytes(const QStringList& files, bool* whole = nullptr)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::size_t> offsets(std::size_t(files.size()) + 1, 0);
    std::vector<std::string> names;
    for (int i = 0; i < files.size(); ++i) {
        names.push_back(QFile::encodeName(files[i]).toStdString());
        struct stat st{};
        offsets[std::size_t(i) + 1] =
            offsets[std::size_t(i)] + (::stat(names.back().c_str(), &st) == 0 ? std::size_t(st.st_size) : 0);
    }
    const std::size_t bytes = std::max<std::size_t>(offsets.back(), 1);
    std::unique_ptr<char[]> all(new char[bytes]);
    solvane::AdviseHugePages(all.get(), bytes);
    std::atomic<int> next{0};
    std::atomic<bool> complete{true};
    std::vector<std::thread> threads;
    for (int t = 0, n = benchread::CoreThreads(); t < n; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++) {
                const int fd = ::open(names[std::size_t(i)].c_str(), O_RDONLY);
                if (fd < 0) {
                    complete = false;
                    continue;
                }
                char* at = all.get() + offsets[std::size_t(i)];
                std::size_t left = offsets[std::size_t(i) + 1] - offsets[std::size_t(i)];
                while (left > 0) {
                    const ssize_t got = ::read(fd, at, left);
                    if (got <= 0)
                        break;
                    at += got;
                    left -= std::size_t(got);
                }
                ::close(fd);
                if (left > 0)
                    complete = false;
            }
        });
    for (auto& t : threads)
        t.join();
    benchmark::DoNotOptimize(all.get());
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    if (whole)
        *whole = complete && offsets.back() > 0;
    return s;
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
    std::vector<double> reads, bares, bytes;
    double peak = 0;
    benchstats::LoadWatch hostLoad;
    for (auto _ : state) {
        hostLoad.Sample();
        // Each round runs all three, so that load on the machine hits them
        // alike: the reader and the bare loop as ReadRound takes them (the
        // study load's benchmark times its pair the same way), the bytes last.
        const auto bareRound = [&] {
            const benchread::BareRead bare = benchread::BareDcmtkRead(files, 512 * 512 * 2, false);
            if (!bare.ok || bare.storedSum != study.storedSum) {
                state.SkipWithError("the bare DCMTK loop read the wrong voxels");
                return false;
            }
            bares.push_back(bare.seconds);
            return true;
        };
        const auto readerRound = [&] {
            auto reader = std::make_unique<DcmtkVolumeReader>();
            reader->SetHost(&host);
            ResetPeak();
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = reader->readDICOMDIR(path, "", nullptr);
            const double t = Seconds(std::chrono::steady_clock::now() - t0);
            peak = std::max(peak, PeakMiB());
            if (!ok) {
                state.SkipWithError(qPrintable(reader->lastError()));
                return false;
            }
            // The voxels read must be the phantom's.
            std::int64_t sum = 0;
            VData* v = reader->m_pVolume.get();
            for (std::size_t i = 0, n = v ? v->GetCount() : 0; i < n; ++i)
                sum += v->GetVoxel(int(i));
            if (sum != study.storedSum) {
                state.SkipWithError("the reader read the wrong voxels");
                return false;
            }
            reads.push_back(t);
            return true;
        };
        if (!benchread::ReadRound(reads.size(), bareRound, readerRound))
            return;
        bool whole = false;
        bytes.push_back(ReadBytes(files, &whole));
        if (!whole) {
            state.SkipWithError("the bare read did not read every file whole");
            return;
        }
        state.SetIterationTime(reads.back());
    }
    const double read = benchstats::Median(reads), bare = benchstats::Median(bares),
                 byteRead = benchstats::Median(bytes);
    state.counters["read_s"] = read;
    state.counters["bare_dcmtk_s"] = bare;
    state.counters["bytes_s"] = byteRead;
    state.counters["ratio"] = bare > 0 ? read / bare : 0;
    state.counters["over_bytes"] = byteRead > 0 ? read / byteRead : 0;
    benchstats::SetSpread(state.counters, "ratio", benchstats::Ratios(reads, bares));
    state.counters["peak_MiB"] = peak;
    state.counters["volume_MiB"] = 512.0 * 512.0 * 2.0 * files.size() / 1048576.0;
    state.counters["threads"] = benchread::CoreThreads();
    state.counters["load_max"] = hostLoad.Max();
}

} // namespace

BENCHMARK(BM_ReadStudy)
    ->ArgName("syntax")  // 0 uncompressed, 1 RLE, 2 JPEG lossless
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
