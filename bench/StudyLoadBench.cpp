// From a study path to the uploaded volume texture for a 512 x 512 x 400
// 16-bit study, in interleaved rounds with its bare references: the bare
// DCMTK loop of BareDicomRead.h (a thread a core) and our reader alone, timed
// as DicomReadBench times them, and a bare
// glTexImage3D of ready texels in the format the load chose, both in this
// process and in a fresh process of its own (this binary run with
// --bare-upload), which does nothing else. The bare read also runs in a
// process of its own (--bare-read). ratio holds the load against the faster
// bare read plus the faster bare upload; texture_ratio the texture build
// against the faster bare upload; peak_over_volume the load's peak resident
// memory against the volume's bytes. Each round also runs the first load of a
// fresh process (--cold-load) beside a fresh process that reads the study with
// the bare loop and uploads it bare (--cold-bare): cold_ratio, and the first
// load's peak (cold_peak_over_volume). Every round
// checks the reader's voxels and the texture read back against the phantom's
// ground truth. SOLVANE_BENCH_SLICES overrides the slice count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QProgressDialog>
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppMessages.h"
#include "BareDicomRead.h"
#include "BenchStats.h"
#include "Utils/DicomCodecs.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/BaseFolder.h"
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

using benchstats::Median;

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
    std::int64_t storedValues = 0; // of the bare loop's
};

PhantomSpec StudySpec()
{
    PhantomSpec spec;
    spec.cols = 512;
    spec.rows = 512;
    spec.slices = 400;
    if (const char* env = std::getenv("SOLVANE_BENCH_SLICES"))
        spec.slices = std::max(1, std::atoi(env));
    spec.pixelRepresentation = 0;
    spec.intercept = -1024;
    spec.hu = Hu;
    return spec;
}

// The ground truth of the reader's voxels (each biased by 32768) and of the
// bare loop's stored values.
void TrueSums(const PhantomSpec& spec, std::uint64_t* biased, std::int64_t* stored)
{
    *biased = 0;
    *stored = 0;
    for (int v : DicomPhantom::ExpectedStored(spec)) {
        *biased += std::uint64_t(std::int64_t(v) + 32768);
        *stored += v;
    }
}

Study& TheStudy()
{
    static Study study;
    static const bool written = [] {
        study.spec = StudySpec();
        QString error;
        study.files = DicomPhantom::Write(study.spec, study.root.filePath("study"), &error);
        if (study.files.isEmpty())
            std::fprintf(stderr, "writing the study failed: %s\n", qPrintable(error));
        std::int64_t stored = 0;
        TrueSums(study.spec, &study.storedSum, &stored);
        study.storedValues = stored;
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

// Reads every file's bytes once, so that the page cache holds them.
void WarmPageCache(const QStringList& files)
{
    std::vector<char> buffer(1 << 20);
    for (const QString& f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            while (file.read(buffer.data(), qint64(buffer.size())) > 0) {
            }
    }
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

// This binary in a process of its own with args; its printed numbers, or
// none when it failed.
std::vector<double> RunChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    std::vector<double> out;
    for (const QString& v : QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        out.push_back(v.trimmed().toDouble(&ok));
        if (!ok)
            return {};
    }
    return out;
}

// The bare upload in a fresh process; seconds, or a negative number when it failed.
double TimeStandaloneUpload(gfx::Format format, const int dims[3])
{
    const std::vector<double> s = RunChild({QStringLiteral("--bare-upload"), QString::number(dims[0]),
                                            QString::number(dims[1]), QString::number(dims[2]),
                                            QString::number(int(format))});
    return s.size() == 1 ? s[0] : -1;
}

// An application object as the program has one for a study load: a base
// folder of its own with this checkout's catalogue scripts (the load reads
// the catalogue after the texture), a GL device, the two volumes and cameras.
// The messages the load would show are kept.
struct LoadingApp
{
    std::optional<solvane::test::TempBase> ownBase;
    QString baseFolder;
    std::string error;
    const bool based;
    std::vector<QString> messages;
    solvaneApp app;

    // In a base folder of its own, or in the one given (whose catalogue is
    // made already, as on any start but the first).
    explicit LoadingApp(const QString& folder = QString()) : based(Base(folder))
    {
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString&, const QString& text) {
            messages.push_back(text);
            return QMessageBox::Ok;
        });
        SetApp(&app);
        app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
        if (!app.m_pDevice->isValid())
            error = "no GL device";
        for (int i = 0; i < 2; ++i) {
            app.m_pVolume[i] = new solvane::Volume;
            app.m_pCamera[i] = new ViewCamera;
        }
    }
    ~LoadingApp()
    {
        solvane::SetMessageHandler(nullptr);
        SetApp(nullptr);
        if (!ownBase)
            solvane::SetAppBaseFolderOverride(QString());
    }
    LoadingApp(const LoadingApp&) = delete;
    LoadingApp& operator=(const LoadingApp&) = delete;

    bool Base(const QString& folder)
    {
        if (!folder.isEmpty()) {
            solvane::SetAppBaseFolderOverride(folder);
            baseFolder = folder;
            return true;
        }
        ownBase.emplace();
        baseFolder = ownBase->path();
        const QString catalogue = ApplicationPathSetMgr::GetInstance()->GetDBFilePath();
        QDir().mkpath(catalogue);
        for (const char* name : {"ImplantDBTableScript.sql", "ImplantDBDataScript.sql"})
            if (!QFile::copy(QDir(QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/resources/catalogue")).filePath(name),
                             QDir(catalogue).filePath(name))) {
                error = "no catalogue scripts to copy";
                return false;
            }
        return true;
    }

    // The timed load of file, to the texture uploaded; checks what the load
    // left (messages, texture, GL errors, the voxels against sum). Seconds,
    // or negative with wrong set.
    double Load(const QString& file, const int dims[3], std::uint64_t sum, std::string* wrong)
    {
        messages.clear();
        const auto t0 = std::chrono::steady_clock::now();
        const int loaded = app.LoadStudyPath(file);
        app.m_pDevice->gl()->glFinish();
        const double t = Seconds(std::chrono::steady_clock::now() - t0);
        GlFormat fmt{};
        if (!messages.empty())
            *wrong = "the load showed: " + messages.front().toStdString();
        else if (loaded != 1 || !app.m_pVolumeTexture)
            *wrong = "study load failed";
        else if (app.m_pDevice->gl()->glGetError() != GL_NO_ERROR)
            *wrong = "GL error after the load";
        else if (app.m_pVolumeTexture->width() != dims[0] || app.m_pVolumeTexture->height() != dims[1]
                 || app.m_pVolumeTexture->depth() != dims[2] || !FormatOf(app.m_pVolumeTexture->format(), &fmt))
            *wrong = "texture of the wrong size or format";
        else if (VoxelSum(*DcmtkVolumeReader::GetInstance()) != sum)
            *wrong = "the loaded study holds the wrong voxels";
        return wrong->empty() ? t : -1;
    }
};

// The first load of a process of its own (this binary with --cold-load, the
// study's first file, the base folder and the ground truth of the voxels):
// prints the seconds, or fails.
int ColdLoad(const QStringList& args)
{
    if (args.size() < 3)
        return 2;
    const PhantomSpec spec = StudySpec();
    const std::uint64_t sum = args[2].toULongLong();
    LoadingApp loading(args[1]);
    if (!loading.error.empty()) {
        std::fprintf(stderr, "%s\n", loading.error.c_str());
        return 3;
    }
    // The program loads a study with its window up: Qt's style and fonts
    // are made by then. Here a dialog like the load's own makes them.
    {
        QProgressDialog warm;
        warm.setLabelText(QStringLiteral("Loading"));
    }
    const int dims[3] = {spec.cols, spec.rows, spec.slices};
    std::string wrong;
    // The peak over what the process held before, as the warm rounds take theirs.
    const double before = StatusMiB("VmRSS:");
    ResetPeak();
    const double t = loading.Load(args.first(), dims, sum, &wrong);
    const double peak = StatusMiB("VmHWM:") - before;
    if (t < 0) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        return 4;
    }
    std::printf("%.6f %.3f\n", t, peak);
    return 0;
}

// The same study read and uploaded bare in a process of its own (this binary
// with --cold-bare, the study's folder, the texture format and the ground
// truth of the stored values): DCMTK's start (its dictionary) and the bare
// loop, then one bare upload of the phantom's texels; prints both seconds, or
// fails.
int ColdBare(const QStringList& args)
{
    if (args.size() < 3)
        return 2;
    const PhantomSpec spec = StudySpec();
    const std::int64_t stored = args[2].toLongLong();
    QStringList files;
    const QDir folder(args[0]);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);
    GlFormat fmt{};
    if (!FormatOf(gfx::Format(args[1].toInt()), &fmt))
        return 2;
    gfx::Device device(gfx::Device::Mode::Gl);
    if (!device.isValid())
        return 3;
    const int dims[3] = {spec.cols, spec.rows, spec.slices};
    const std::vector<unsigned char> texels = PhantomTexels(fmt, dims);
    const auto t0 = std::chrono::steady_clock::now();
    DicomCodecs::RegisterDecoders();
    const benchread::BareRead read =
        benchread::BareDcmtkRead(files, std::size_t(dims[0]) * std::size_t(dims[1]) * 2, false);
    const double r = Seconds(std::chrono::steady_clock::now() - t0);
    if (!read.ok || read.storedSum != stored)
        return 4;
    bool ok = false;
    const double u = TimeBareUpload(device, texels, fmt, dims, &ok);
    if (!ok)
        return 5;
    std::printf("%.6f %.6f\n", r, u);
    return 0;
}

// The bare loop in a process of its own that does nothing else (this binary
// with --bare-read, the study's folder and the ground truth of the stored
// values): one untimed read (the process's first pages), then three; prints
// their median, or fails. This process's heap, with the texture and the
// load's buffers in it, can make the same loop slower here.
int StandaloneBareRead(const QStringList& args)
{
    if (args.size() < 2)
        return 2;
    const PhantomSpec spec = StudySpec();
    const std::int64_t stored = args[1].toLongLong();
    QStringList files;
    const QDir folder(args[0]);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        const benchread::BareRead read =
            benchread::BareDcmtkRead(files, std::size_t(spec.cols) * std::size_t(spec.rows) * 2, false);
        if (!read.ok || read.storedSum != stored)
            return 4;
        if (i > 0)
            times.push_back(read.seconds);
    }
    std::printf("%.6f\n", Median(times));
    return 0;
}

void BM_StudyPathToTexture(benchmark::State& state)
{
    Study& study = TheStudy();
    if (study.files.isEmpty())
        return state.SkipWithError("study not written");
    LoadingApp loading;
    if (!loading.error.empty())
        return state.SkipWithError(loading.error.c_str());
    solvaneApp& app = loading.app;
    const int dims[3] = {study.spec.cols, study.spec.rows, study.spec.slices};
    const std::size_t sliceVoxels = std::size_t(dims[0]) * dims[1];
    const double volumeMiB = double(sliceVoxels) * dims[2] * 2 / 1048576.0;
    const std::string path = QFile::encodeName(study.files.first()).toStdString();
    std::vector<double> bareRead, reader, bareUpload, standaloneUpload, load, build, peak, coldLoad, coldRead,
        coldUpload, coldPeak, standaloneRead;
    double textureMiB = 0;
    std::vector<unsigned char> texels;
    GlFormat fmt{};
    benchstats::LoadWatch hostLoad;
    for (auto _ : state) {
        hostLoad.Sample();
        // Rounds interleave the parts so that other load on the machine hits them alike.
        // The files in the page cache first, untimed: whichever reads first must not pay for the others.
        WarmPageCache(study.files);
        // The bare loop and our reader timed as DicomReadBench times them.
        const char* readWrong = nullptr;
        const auto bareTurn = [&] {
            const benchread::BareRead bare = benchread::BareDcmtkRead(study.files, sliceVoxels * 2, false);
            if (!bare.ok || bare.storedSum != study.storedValues)
                return (readWrong = "bare DCMTK read the wrong voxels"), false;
            bareRead.push_back(bare.seconds);
            return true;
        };
        const auto readerTurn = [&] {
            bool good = false;
            std::uint64_t sum = 0;
            reader.push_back(TimeReader(path, &sum, &good));
            if (!good || sum != study.storedSum)
                return (readWrong = "the reader read the wrong voxels"), false;
            return true;
        };
        if (!benchread::ReadRound(load.size(), bareTurn, readerTurn))
            return state.SkipWithError(readWrong);
        bool ok = false;

        const double before = StatusMiB("VmRSS:");
        ResetPeak();
        std::string wrong;
        const double t = loading.Load(study.files.first(), dims, study.storedSum, &wrong);
        peak.push_back(StatusMiB("VmHWM:") - before);
        if (t < 0)
            return state.SkipWithError(wrong.c_str());
        gfx::VolumeTexture& tex = *app.m_pVolumeTexture;
        // Taken now: the texture goes before the uploads below.
        const gfx::Format format = tex.format();
        FormatOf(format, &fmt);
        texels = ReadBack(*app.m_pDevice, tex, fmt);
        wrong = CheckTexels(texels, fmt, dims);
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
        standaloneUpload.push_back(TimeStandaloneUpload(format, dims));
        if (standaloneUpload.back() < 0)
            return state.SkipWithError("the bare upload in a process of its own failed");
        const std::vector<double> ownRead = RunChild({QStringLiteral("--bare-read"),
                                                      QFileInfo(study.files.first()).absolutePath(),
                                                      QString::number(study.storedValues)});
        if (ownRead.size() != 1)
            return state.SkipWithError("the bare read in a process of its own failed");
        standaloneRead.push_back(ownRead[0]);

        // The first load of a fresh process, beside a fresh bare read and upload.
        const std::vector<double> cold =
            RunChild({QStringLiteral("--cold-load"), study.files.first(), loading.baseFolder,
                      QString::number(study.storedSum)});
        if (cold.size() != 2)
            return state.SkipWithError("the first load in a process of its own failed");
        coldLoad.push_back(cold[0]);
        coldPeak.push_back(cold[1]);
        const std::vector<double> coldBare =
            RunChild({QStringLiteral("--cold-bare"), QFileInfo(study.files.first()).absolutePath(),
                      QString::number(int(format)), QString::number(study.storedValues)});
        if (coldBare.size() != 2)
            return state.SkipWithError("the bare read and upload in a process of its own failed");
        coldRead.push_back(coldBare[0]);
        coldUpload.push_back(coldBare[1]);
    }
    // The load against the bare read and the faster bare upload (in this
    // process, or in a fresh one that does nothing else); the first load of a
    // fresh process against a fresh bare read and upload.
    const double r = std::min(Median(bareRead), Median(standaloneRead)),
                 u = std::min(Median(bareUpload), Median(standaloneUpload)),
                 l = Median(load), b = Median(build), cl = Median(coldLoad), cr = Median(coldRead),
                 cu = Median(coldUpload);
    state.counters["bare_dcmtk_s"] = r; // the faster of the two below
    state.counters["bare_read_in_process_s"] = Median(bareRead);
    state.counters["bare_read_standalone_s"] = Median(standaloneRead);
    state.counters["reader_s"] = Median(reader);
    state.counters["bare_upload_in_process_s"] = Median(bareUpload);
    state.counters["bare_upload_standalone_s"] = Median(standaloneUpload);
    state.counters["load_s"] = l;
    state.counters["texture_s"] = b;
    state.counters["texture_ratio"] = u > 0 ? b / u : 0;
    state.counters["ratio"] = r + u > 0 ? l / (r + u) : 0;
    state.counters["cold_load_s"] = cl;
    state.counters["cold_bare_read_s"] = cr;
    state.counters["cold_bare_upload_s"] = cu;
    state.counters["cold_ratio"] = cr + cu > 0 ? cl / (cr + cu) : 0;
    state.counters["peak_MiB"] = Median(peak);
    state.counters["volume_MiB"] = volumeMiB;
    state.counters["texture_MiB"] = textureMiB;
    state.counters["peak_over_volume"] = Median(peak) / volumeMiB;
    state.counters["cold_peak_MiB"] = Median(coldPeak);
    state.counters["cold_peak_over_volume"] = Median(coldPeak) / volumeMiB;
    // Each round's ratios, against that round's faster bare read and upload.
    std::vector<double> bare, upload, coldBare;
    for (size_t i = 0; i < load.size(); ++i) {
        upload.push_back(std::min(bareUpload[i], standaloneUpload[i]));
        bare.push_back(std::min(bareRead[i], standaloneRead[i]) + upload.back());
        coldBare.push_back(coldRead[i] + coldUpload[i]);
    }
    benchstats::SetSpread(state.counters, "ratio", benchstats::Ratios(load, bare));
    benchstats::SetSpread(state.counters, "texture_ratio", benchstats::Ratios(build, upload));
    benchstats::SetSpread(state.counters, "cold_ratio", benchstats::Ratios(coldLoad, coldBare));
    state.counters["load_max"] = hostLoad.Max();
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
    if (argc > 1 && std::strcmp(argv[1], "--cold-load") == 0)
        return ColdLoad(QCoreApplication::arguments().mid(2));
    if (argc > 1 && std::strcmp(argv[1], "--bare-read") == 0)
        return StandaloneBareRead(QCoreApplication::arguments().mid(2));
    if (argc > 1 && std::strcmp(argv[1], "--cold-bare") == 0)
        return ColdBare(QCoreApplication::arguments().mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
