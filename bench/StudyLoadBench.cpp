// From a study path to the uploaded volume texture for a 512 x 512 x 400
// 16-bit study, timed in the same iteration as its two parts alone: the
// reader reading the study and a bare upload of a texture of the same size.
// SOLVANE_BENCH_SLICES overrides the slice count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Utils/DcmtkVolumeReader.h"
#include "Views/ViewCamera.h"
#include "Views/Volume.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Study
{
    QTemporaryDir root;
    QString first;
    int dims[3] = {512, 512, 400};
};

Study& TheStudy()
{
    static Study study;
    static const bool written = [] {
        if (const char* env = std::getenv("SOLVANE_BENCH_SLICES"))
            study.dims[2] = std::max(1, std::atoi(env));
        PhantomSpec spec;
        spec.cols = study.dims[0];
        spec.rows = study.dims[1];
        spec.slices = study.dims[2];
        spec.pixelRepresentation = 0;
        spec.intercept = -1024;
        spec.hu = [](int x, int y, int z) {
            const int dx = x - 256, dy = y - 256;
            return dx * dx + dy * dy < 200 * 200 ? 40.0 + ((x ^ y ^ z) & 255) : -1000.0;
        };
        QString error;
        const QStringList files = DicomPhantom::Write(spec, study.root.filePath("study"), &error);
        if (files.isEmpty())
            std::fprintf(stderr, "writing the study failed: %s\n", qPrintable(error));
        else
            study.first = files.first();
        return true;
    }();
    (void)written;
    return study;
}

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

// The reader alone, on a reader of its own.
double TimeReader(const std::string& path, bool* ok)
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    const auto t0 = std::chrono::steady_clock::now();
    *ok = reader.readDICOMDIR(path, "", nullptr);
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Creating, filling and unlocking an R32F texture of the study's size.
double TimeBareUpload(gfx::Device& device, const int dims[3], bool* ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    auto tex = device.createVolumeTexture(dims[0], dims[1], dims[2], gfx::FMT_R32F);
    gfx::LockedBox box;
    *ok = tex && tex->lockBox(&box, gfx::LOCK_DISCARD);
    if (!*ok)
        return 0;
    for (int k = 0; k < dims[2]; ++k)
        for (int r = 0; r < dims[1]; ++r) {
            auto* row = reinterpret_cast<float*>(static_cast<unsigned char*>(box.bits)
                                                 + std::size_t(k) * box.slicePitch + std::size_t(r) * box.rowPitch);
            for (int i = 0; i < dims[0]; ++i)
                row[i] = float(i + r + k);
        }
    tex->unlockBox();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

void BM_StudyPathToTexture(benchmark::State& state)
{
    Study& study = TheStudy();
    if (study.first.isEmpty()) {
        state.SkipWithError("study not written");
        return;
    }
    solvane::test::TempBase base;
    solvaneApp app;
    SetApp(&app);
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    if (!app.m_pDevice->isValid()) {
        SetApp(nullptr);
        state.SkipWithError("no GL device");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        app.m_pVolume[i] = new solvane::Volume;
        app.m_pCamera[i] = new ViewCamera;
    }
    const std::string path = QFile::encodeName(study.first).toStdString();
    double readerSum = 0, uploadSum = 0, loadSum = 0, peak = 0;
    for (auto _ : state) {
        bool ok = false;
        readerSum += TimeReader(path, &ok);
        if (ok)
            uploadSum += TimeBareUpload(*app.m_pDevice, study.dims, &ok);
        if (!ok) {
            state.SkipWithError("reader or bare upload failed");
            break;
        }
        ResetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const int loaded = app.LoadStudyPath(study.first);
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        peak = std::max(peak, PeakMiB());
        if (loaded != 1 || !app.m_pVolumeTexture) {
            state.SkipWithError("study load failed");
            break;
        }
        app.CloseStudy();
        state.SetIterationTime(t);
        loadSum += t;
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["reader_s"] = readerSum / n;
    state.counters["upload_s"] = uploadSum / n;
    state.counters["load_s"] = loadSum / n;
    state.counters["ratio"] = readerSum + uploadSum > 0 ? loadSum / (readerSum + uploadSum) : 0;
    state.counters["peak_MiB"] = peak;
    SetApp(nullptr);
}

} // namespace

BENCHMARK(BM_StudyPathToTexture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
