// From a study path to the uploaded volume texture for a 512 x 512 x 400
// 16-bit study, in interleaved rounds with its bare references: a bare
// 8-thread DCMTK loop reading the pixel data, our reader alone, and a bare
// glTexImage3D of ready texels in the format the load chose, both in this
// process and in a fresh process of its own (this binary run with
// --bare-upload), which does nothing else. ratio holds the load against the
// fastest references: the faster read (ours or the bare loop) plus the
// faster bare upload; texture_ratio the texture build against the faster
// bare upload; peak_over_volume the load's peak resident memory against the
// volume's bytes. Every round checks the reader's voxels and the texture read
// back against the phantom's ground truth. SOLVANE_BENCH_SLICES overrides the
// slice count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppMessages.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Hu(int x, int y, int z)
{
    const int dx = x - 256, dy = y - 256;
    return dx * dx + dy * dy < 200 * 200 ? 40.0 + ((x ^ y ^ z) & 255) : -1000.0;
}

struct Study
{
    QTemporaryDir root;
    QStringList files;
    PhantomSpec spec;
    std::uint64_t storedSum = 0; // ground truth of the reader's voxels
};

Study& TheStudy()
{
    static Study study;
    static const bool written = [] {
        PhantomSpec& spec = study.spec;
        spec.cols = 512;
        spec.rows = 512;
        spec.slices = 400;
        if (const char* env = std::getenv("SOLVANE_BENCH_SLICES"))
            spec.slices = std::max(1, std::atoi(env));
        spec.pixelRepresentation = 0;
        spec.intercept = -1024;
        spec.hu = Hu;
        QString error;
        study.files = DicomPhantom::Write(spec, study.root.filePath("study"), &error);
        if (study.files.isEmpty())
            std::fprintf(stderr, "writing the study failed: %s\n", qPrintable(error));
        for (int v : DicomPhantom::ExpectedStored(spec))
            study.storedSum += std::uint64_t(std::int64_t(v) + 32768);
        return true;
    }();
    (void)written;
    return study;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}

// Bare DCMTK: every file's pixel data into its slice of one buffer, 8 threads.
// The buffer is left unfilled, as any reader's would be: zero-filling 200 MiB
// on one thread first would time the page faults, not the read.
double TimeBareDcmtk(const QStringList& files, std::size_t sliceVoxels, std::uint64_t* sum, bool* ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t count = sliceVoxels * std::size_t(files.size());
    std::unique_ptr<Uint16[]> volume(new Uint16[count]);
    std::atomic<int> next{0};
    std::atomic<bool> good{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++) {
                DcmFileFormat ff;
                const Uint16* px = nullptr;
                unsigned long count = 0;
                if (ff.loadFile(QFile::encodeName(files[i]).constData()).bad()
                    || ff.getDataset()->findAndGetUint16Array(DCM_PixelData, px, &count).bad() || !px
                    || count < sliceVoxels) {
                    good = false;
                    continue;
                }
                std::memcpy(volume.get() + std::size_t(i) * sliceVoxels, px, sliceVoxels * 2);
            }
        });
    for (auto& t : threads)
        t.join();
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += std::uint64_t(volume[i]) + 32768; // unsigned stored values, the same bias as the ground truth
    *sum = total;
    *ok = good;
    return s;
}

std::uint64_t VoxelSum(DcmtkVolumeReader& reader)
{
    std::uint64_t total = 0;
    VData* v = reader.m_pVolume.get();
    for (std::size_t i = 0, n = v ? v->GetCount() : 0; i < n; ++i)
        total += std::uint64_t(std::int64_t(v->GetVoxel(int(i))) + 32768);
    return total;
}

// Our reader alone, on a reader of its own; its voxels checked.
double TimeReader(const std::string& path, std::uint64_t* sum, bool* ok)
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    const auto t0 = std::chrono::steady_clock::now();
    *ok = reader.readDICOMDIR(path, "", nullptr);
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    *sum = *ok ? VoxelSum(reader) : 0;
    return s;
}

struct GlFormat
{
    GLenum internal, type;
    int bytes;
};

bool FormatOf(gfx::Format f, GlFormat* out)
{
    switch (f) {
    case gfx::FMT_R32F: *out = {GL_R32F, GL_FLOAT, 4}; return true;
    case gfx::FMT_L16: *out = {GL_R16, GL_UNSIGNED_SHORT, 2}; return true;
    default: return false;
    }
}

// Texels of the loaded texture, read back.
std::vector<unsigned char> ReadBack(gfx::Device& device, gfx::VolumeTexture& tex, const GlFormat& fmt)
{
    auto* f = device.gl();
    device.makeCurrent();
    device.invalidateBindings();
    std::vector<unsigned char> texels(std::size_t(tex.width()) * tex.height() * tex.depth() * fmt.bytes);
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glBindTexture(GL_TEXTURE_3D, tex.glTexture());
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f->glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, fmt.type, texels.data());
    f->glBindTexture(GL_TEXTURE_3D, 0);
    return texels;
}

// The texel value of each phantom voxel: HU + 1024, rows flipped.
std::string CheckTexels(const std::vector<unsigned char>& texels, const GlFormat& fmt, const int dims[3])
{
    for (int k = 0; k < dims[2]; ++k)
        for (int r = 0; r < dims[1]; ++r)
            for (int i = 0; i < dims[0]; ++i) {
                const std::size_t at = (std::size_t(k) * dims[1] + r) * dims[0] + i;
                double got = 0;
                if (fmt.type == GL_FLOAT) {
                    float v;
                    std::memcpy(&v, texels.data() + at * 4, 4);
                    got = v;
                } else {
                    quint16 v;
                    std::memcpy(&v, texels.data() + at * 2, 2);
                    got = double(v) - 32768.0; // 16-bit texels hold the value + 32768
                }
                const double want = Hu(i, dims[1] - 1 - r, k) + 1024.0;
                if (got != want) {
                    char msg[160];
                    std::snprintf(msg, sizeof msg, "texel (%d, %d, %d) is %g, the phantom says %g", i, r, k, got,
                                  want);
                    return msg;
                }
            }
    return {};
}

// Bare GL: one glTexImage3D of ready texels and a finish.
double TimeBareUpload(gfx::Device& device, const std::vector<unsigned char>& texels, const GlFormat& fmt,
                      const int dims[3], bool* ok)
{
    auto* f = device.gl();
    device.makeCurrent();
    device.invalidateBindings();
    while (f->glGetError() != GL_NO_ERROR) {}
    const auto t0 = std::chrono::steady_clock::now();
    GLuint tex = 0;
    f->glGenTextures(1, &tex);
    f->glBindTexture(GL_TEXTURE_3D, tex);
    f->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glTexImage3D(GL_TEXTURE_3D, 0, GLint(fmt.internal), dims[0], dims[1], dims[2], 0, GL_RED, fmt.type,
                    texels.data());
    f->glFinish();
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    *ok = f->glGetError() == GL_NO_ERROR;
    f->glBindTexture(GL_TEXTURE_3D, 0);
    f->glDeleteTextures(1, &tex);
    return s;
}

// The phantom's texels as the load uploads them (value + 1024, rows flipped;
// 16-bit texels hold the value + 32768).
std::vector<unsigned char> PhantomTexels(const GlFormat& fmt, const int dims[3])
{
    std::vector<unsigned char> texels(std::size_t(dims[0]) * dims[1] * dims[2] * fmt.bytes);
    for (int k = 0; k < dims[2]; ++k)
        for (int r = 0; r < dims[1]; ++r)
            for (int i = 0; i < dims[0]; ++i) {
                const std::size_t at = (std::size_t(k) * dims[1] + r) * dims[0] + i;
                const double v = Hu(i, dims[1] - 1 - r, k) + 1024.0;
                if (fmt.type == GL_FLOAT) {
                    const float f = float(v);
                    std::memcpy(texels.data() + at * 4, &f, 4);
                } else {
                    const quint16 u = quint16(v + 32768.0);
                    std::memcpy(texels.data() + at * 2, &u, 2);
                }
            }
    return texels;
}

// In a process of its own (this binary with --bare-upload w h d format): a
// device, the texels, one timed bare upload; prints the seconds, or fails.
int StandaloneUpload(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    const int dims[3] = {args[0].toInt(), args[1].toInt(), args[2].toInt()};
    GlFormat fmt{};
    if (!FormatOf(gfx::Format(args[3].toInt()), &fmt))
        return 2;
    gfx::Device device(gfx::Device::Mode::Gl);
    if (!device.isValid())
        return 3;
    const std::vector<unsigned char> texels = PhantomTexels(fmt, dims);
    bool ok = false;
    const double s = TimeBareUpload(device, texels, fmt, dims, &ok);
    if (!ok)
        return 4;
    std::printf("%.6f\n", s);
    return 0;
}

// The bare upload in a fresh process; seconds, or a negative number when it failed.
double TimeStandaloneUpload(gfx::Format format, const int dims[3])
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--bare-upload"), QString::number(dims[0]), QString::number(dims[1]),
                 QString::number(dims[2]), QString::number(int(format))});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double s = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? s : -1;
}

void BM_StudyPathToTexture(benchmark::State& state)
{
    Study& study = TheStudy();
    if (study.files.isEmpty())
        return state.SkipWithError("study not written");
    solvane::test::TempBase base;
    // The catalogue the load reads after the texture, from this checkout's scripts.
    const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
    QDir().mkpath(catalogue);
    for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"})
        if (!QFile::copy(QDir(QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/resources/catalogue")).filePath(name),
                         QDir(catalogue).filePath(name)))
            return state.SkipWithError("no catalogue scripts to copy");
    std::vector<QString> messages;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
        messages.push_back(text);
        return QMessageBox::Ok;
    });
    solvaneApp app;
    SetApp(&app);
    struct Reset
    {
        ~Reset()
        {
            solvane::SetMessageHandler(nullptr);
            SetApp(nullptr);
        }
    } reset;
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    if (!app.m_pDevice->isValid())
        return state.SkipWithError("no GL device");
    for (int i = 0; i < 2; ++i) {
        app.m_pVolume[i] = new solvane::Volume;
        app.m_pCamera[i] = new ViewCamera;
    }
    const int dims[3] = {study.spec.cols, study.spec.rows, study.spec.slices};
    const std::size_t sliceVoxels = std::size_t(dims[0]) * dims[1];
    const double volumeMiB = double(sliceVoxels) * dims[2] * 2 / 1048576.0;
    const std::string path = QFile::encodeName(study.files.first()).toStdString();
    std::vector<double> bareRead, reader, bareUpload, standaloneUpload, load, build, peak;
    double textureMiB = 0;
    std::vector<unsigned char> texels;
    GlFormat fmt{};
    for (auto _ : state) {
        // Rounds interleave the parts so that other load on the machine hits them alike.
        bool ok = false;
        std::uint64_t sum = 0;
        bareRead.push_back(TimeBareDcmtk(study.files, sliceVoxels, &sum, &ok));
        if (!ok || sum != study.storedSum)
            return state.SkipWithError("bare DCMTK read the wrong voxels");
        reader.push_back(TimeReader(path, &sum, &ok));
        if (!ok || sum != study.storedSum)
            return state.SkipWithError("the reader read the wrong voxels");

        messages.clear();
        const double before = StatusMiB("VmRSS:");
        ResetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const int loaded = app.LoadStudyPath(study.files.first());
        app.m_pDevice->gl()->glFinish();
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        peak.push_back(StatusMiB("VmHWM:") - before);
        if (!messages.empty())
            return state.SkipWithError(("the load showed: " + messages.front().toStdString()).c_str());
        if (loaded != 1 || !app.m_pVolumeTexture)
            return state.SkipWithError("study load failed");
        if (app.m_pDevice->gl()->glGetError() != GL_NO_ERROR)
            return state.SkipWithError("GL error after the load");
        gfx::VolumeTexture& tex = *app.m_pVolumeTexture;
        if (tex.width() != dims[0] || tex.height() != dims[1] || tex.depth() != dims[2]
            || !FormatOf(tex.format(), &fmt))
            return state.SkipWithError("texture of the wrong size or format");
        if (VoxelSum(*DcmtkVolumeReader::GetInstance()) != study.storedSum)
            return state.SkipWithError("the loaded study holds the wrong voxels");
        texels = ReadBack(*app.m_pDevice, tex, fmt);
        const std::string wrong = CheckTexels(texels, fmt, dims);
        if (!wrong.empty())
            return state.SkipWithError(wrong.c_str());
        textureMiB = double(texels.size()) / 1048576.0;
        // The texture part alone, as after a lost device: from the reader's voxels to the texture.
        // The old texture goes first, untimed, as the bare upload has none to free either.
        app.m_pVolumeTexture.reset();
        app.m_pDevice->gl()->glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        if (app.Buildup3DVolumeTexture(nullptr) != 0)
            return state.SkipWithError("texture rebuild failed");
        app.m_pDevice->gl()->glFinish();
        build.push_back(Seconds(std::chrono::steady_clock::now() - t1));
        app.CloseStudy();
        state.SetIterationTime(t);
        load.push_back(t);

        bareUpload.push_back(TimeBareUpload(*app.m_pDevice, texels, fmt, dims, &ok));
        if (!ok)
            return state.SkipWithError("bare upload failed");
        std::vector<unsigned char>().swap(texels);
        standaloneUpload.push_back(TimeStandaloneUpload(tex.format(), dims));
        if (standaloneUpload.back() < 0)
            return state.SkipWithError("the bare upload in a process of its own failed");
    }
    // The load is held against the fastest references: the faster of the two
    // reads (ours or the bare loop) and the faster bare upload (in this
    // process, or in a fresh one that does nothing else).
    const double bare = Median(bareRead), r = std::min(Median(reader), bare),
                 u = std::min(Median(bareUpload), Median(standaloneUpload)), l = Median(load), b = Median(build);
    state.counters["bare_dcmtk_s"] = bare;
    state.counters["reader_s"] = Median(reader);
    state.counters["bare_upload_in_process_s"] = Median(bareUpload);
    state.counters["bare_upload_standalone_s"] = Median(standaloneUpload);
    state.counters["load_s"] = l;
    state.counters["texture_s"] = b;
    state.counters["texture_ratio"] = u > 0 ? b / u : 0;
    state.counters["ratio"] = r + u > 0 ? l / (r + u) : 0;
    state.counters["peak_MiB"] = Median(peak);
    state.counters["volume_MiB"] = volumeMiB;
    state.counters["texture_MiB"] = textureMiB;
    state.counters["peak_over_volume"] = Median(peak) / volumeMiB;
}

} // namespace

BENCHMARK(BM_StudyPathToTexture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    QApplication qapp(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare-upload") == 0)
        return StandaloneUpload(QCoreApplication::arguments().mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
