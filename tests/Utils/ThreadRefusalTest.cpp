// Threads the system refuses (no memory left for their stacks, as under a
// tight address-space limit): the study read, the histogram and the surface
// extraction still finish, on the calling thread, with the same result.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>

#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomCodecs.h"
#include "Utils/VolumeData.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Render/VolumeHistogram.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

// While it lives, every new thread asks for a stack no system can give.
class RefusedThreads
{
public:
    RefusedThreads()
    {
        m_saved = pthread_getattr_default_np(&m_attr) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~RefusedThreads()
    {
        if (m_saved) {
            pthread_setattr_default_np(&m_attr);
            pthread_attr_destroy(&m_attr);
        }
    }
    static bool Refused()
    {
        try {
            std::thread t([] {});
            t.join();
            return false;
        } catch (const std::system_error&) {
            return true;
        }
    }

private:
    pthread_attr_t m_attr;
    bool m_saved = false;
};

struct Reading
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    Reading() { reader.SetHost(&host); }
};

std::vector<int> Voxels(const VData& v)
{
    std::vector<int> out(v.GetCount());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = v.GetVoxel(int(i));
    return out;
}

TEST(ThreadRefusal, StudyReadFinishesOnTheCallingThread)
{
    QTemporaryDir dir;
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 12;
    spec.slices = 24;
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(spec, dir.path(), &error).isEmpty()) << error.toStdString();
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";

    Reading r;
    {
        RefusedThreads refused;
        ASSERT_TRUE(RefusedThreads::Refused());
        ASSERT_TRUE(r.reader.readDICOMDIR(folder, "", nullptr)) << r.reader.lastError().toStdString();
    }
    ASSERT_TRUE(r.reader.m_pVolume);
    EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(spec));
}

TEST(ThreadRefusal, HistogramCountsEveryVoxel)
{
    const int dims[3] = {20, 10, 40};
    const std::size_t n = std::size_t(dims[0]) * dims[1] * dims[2];
    std::unique_ptr<unsigned short[]> buf(new unsigned short[n]);
    for (std::size_t i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned short>((i * 37) % 3000);
    VolumeData<unsigned short> volume(std::move(buf), n, false);

    solvane::VolumeHistogram refusedHistogram;
    {
        RefusedThreads refused;
        ASSERT_TRUE(refusedHistogram.Build(&volume, dims, 1, 1.0, -1024.0, 8));
    }
    EXPECT_EQ(refusedHistogram.Total(), n);
    for (const auto& range : {std::pair<int, int>{-2000, 5000}, {0, 1000}, {-500, 1500}})
        EXPECT_EQ(refusedHistogram.CountBetween(range.first, range.second),
                  solvane::VolumeHistogram::CountDirect(&volume, dims, 1, 1.0, -1024.0, range.first, range.second));
}

TEST(ThreadRefusal, SurfaceIsTheSameOnOneThread)
{
    const int n = 24;
    const std::size_t count = std::size_t(n) * n * n;
    std::unique_ptr<unsigned short[]> buf(new unsigned short[count]);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double c = (n - 1) / 2.0;
                const double d2 = (x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c);
                buf[std::size_t(x) + std::size_t(n) * (std::size_t(y) + std::size_t(n) * std::size_t(z))] =
                    d2 <= 64 ? 2000 : 0;
            }
    VolumeData<unsigned short> volume(std::move(buf), count, false);
    solvane::SurfaceSource source;
    source.volume = &volume;
    source.dims[0] = source.dims[1] = source.dims[2] = n;
    source.spacing[0] = source.spacing[1] = source.spacing[2] = 0.05f;
    source.intercept = -1024.0;
    solvane::MarchingCubeGrid grid;
    ASSERT_TRUE(grid.Init(source, 1));

    const auto extract = [&] {
        int reports = 0;
        solvane::SurfaceMesh mesh = solvane::ExtractSurface(grid, 1500.0f, 4, [&](int, int) { ++reports; });
        EXPECT_GT(reports, 0);
        solvane::CleanSurface(mesh);
        solvane::SmoothSurface(mesh, 1, 0.7f, -0.53f, 4);
        return mesh;
    };
    const solvane::SurfaceMesh threaded = extract();
    solvane::SurfaceMesh alone;
    {
        RefusedThreads refused;
        alone = extract();
    }
    ASSERT_GT(threaded.TriangleCount(), 0u);
    EXPECT_EQ(std::vector<float>(alone.positions.begin(), alone.positions.end()),
              std::vector<float>(threaded.positions.begin(), threaded.positions.end()));
    EXPECT_EQ(std::vector<std::uint32_t>(alone.indices.begin(), alone.indices.end()),
              std::vector<std::uint32_t>(threaded.indices.begin(), threaded.indices.end()));
}

const char kLimitVariable[] = "SOLVANE_ADDRESS_LIMIT_MB";
const char kFolderVariable[] = "SOLVANE_ADDRESS_LIMIT_FOLDER";
const char kStlVariable[] = "SOLVANE_ADDRESS_LIMIT_STL";
const char kFirstVariable[] = "SOLVANE_ADDRESS_LIMIT_FIRST";

// This process's address space in bytes.
rlim_t AddressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    return 0;
}

// Run as another process: the read under an address-space limit of so many
// megabytes above what the process already holds.
TEST(ThreadRefusalChild, ReadsUnderTheLimit)
{
    const QByteArray folder = qgetenv(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by the address-limit test only";
    // Limited first: DCMTK's dictionary loads under the limit too.
    const bool limitFirst = qEnvironmentVariableIsSet(kFirstVariable);
    std::optional<Reading> reading;
    if (!limitFirst)
        reading.emplace();
    const std::string path = folder.toStdString() + "/";
    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &limit), 0);
    limit.rlim_cur = AddressSpace() + rlim_t(qEnvironmentVariableIntValue(kLimitVariable)) * 1048576;
    const rlim_t unlimited = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    if (limitFirst) {
        reading.emplace();
        if (DicomCodecs::AwaitDecoders() == DicomCodecs::Readiness::NoMemory)
            std::printf("DICTIONARY OUT OF MEMORY\n");
    }
    Reading& r = *reading;
    const QByteArray stl = qgetenv(kStlVariable);
    if (!stl.isEmpty()) {
        // The study read with room; the surface made under the limit.
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_AS, &limit);
        ASSERT_TRUE(r.reader.readDICOMDIR(path, "", nullptr)) << r.reader.lastError().toStdString();
        const solvane::SurfaceSource source = solvane::SurfaceSource::FromReader(r.reader);
        limit.rlim_cur = AddressSpace() + rlim_t(qEnvironmentVariableIntValue(kLimitVariable)) * 1048576;
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        QString why;
        const bool written = solvane::MarchingCubePoly::GetInstance().ExportSurfaceStl(
            source, QFile::decodeName(stl), 0, nullptr, 2000.0f, &why);
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_AS, &limit);
        if (written)
            std::printf("STL OK\n");
        else
            std::printf("STL REFUSED %s\n", why.toLocal8Bit().constData());
        std::fflush(stdout);
        return;
    }
    const bool read = r.reader.readDICOMDIR(path, "", nullptr);
    // Room again to tell what happened.
    limit.rlim_cur = unlimited;
    ::setrlimit(RLIMIT_AS, &limit);
    if (read)
        std::printf("READ OK %d\n", r.reader.m_nSlices);
    else
        std::printf("READ REFUSED %s\n", r.reader.lastError().toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

// A study a little too large for the memory left: the read finishes or is
// refused naming the study and the reason; it never aborts. AddressSanitizer
// reserves far more address space than any limit lets through, so this runs
// in the release build.
TEST(ThreadRefusal, StudyReadUnderAnAddressSpaceLimitNeverAborts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits and AddressSanitizer do not mix";
#endif
    QTemporaryDir dir;
    PhantomSpec spec;
    spec.cols = 256;
    spec.rows = 256;
    spec.slices = 48;  // 6 MB of voxels
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(spec, dir.path(), &error).isEmpty()) << error.toStdString();
    int read = 0, refused = 0, dictionaryRefused = 0;
    // Limited after the reader is made, and before it (its dictionary loads
    // on a thread of its own from then on, under the limit). The largest
    // limits leave room for what the reader's threads reserve beside the
    // voxels: each thread that meets a busy malloc arena makes one of its own,
    // 64 MB of address space, so a loaded many-core machine needs more.
    for (const bool first : {false, true})
    for (int mb : {1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 128, 256, 1024, 4096}) {
        SCOPED_TRACE(mb);
        SCOPED_TRACE(first ? "limited before the reader" : "limited after the reader");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kFolderVariable), dir.path());
        env.insert(QLatin1String(kLimitVariable), QString::number(mb));
        if (first)
            env.insert(QLatin1String(kFirstVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ThreadRefusalChild.ReadsUnderTheLimit")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
        if (output.contains("READ OK")) {
            EXPECT_TRUE(output.contains("READ OK 48")) << output.constData();
            ++read;
        } else {
            const int at = output.indexOf("READ REFUSED ");
            ASSERT_GE(at, 0) << output.constData();
            // The study's folder or one of its files, and why.
            const QByteArray why = output.mid(at, output.indexOf('\n', at) - at);
            EXPECT_TRUE(why.contains(QFile::encodeName(dir.path()))) << why.constData();
            EXPECT_TRUE(why.toLower().contains("memory")) << why.constData();
            ++refused;
            dictionaryRefused += output.contains("DICTIONARY OUT OF MEMORY") ? 1 : 0;
        }
    }
    // The limits reach from too little to enough, the dictionary's load included.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
    EXPECT_GT(dictionaryRefused, 0);
}

// The same for the STL export: the surface is written whole or refused for
// want of memory, and nothing is left under the chosen name.
TEST(ThreadRefusal, StlExportUnderAnAddressSpaceLimitNeverAborts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits and AddressSanitizer do not mix";
#endif
    QTemporaryDir dir;
    PhantomSpec spec;
    spec.cols = 128;
    spec.rows = 128;
    spec.slices = 64;
    // A checkerboard: a surface around every voxel, far more memory than the volume.
    spec.hu = [](int x, int y, int z) { return ((x ^ y ^ z) & 1) ? 2000.0 : 0.0; };
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(spec, dir.path(), &error).isEmpty()) << error.toStdString();
    QTemporaryDir out;
    int written = 0, refused = 0;
    for (int mb : {8, 32, 128, 512, 2048}) {
        SCOPED_TRACE(mb);
        const QString target = out.filePath(QStringLiteral("surface%1.stl").arg(mb));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kFolderVariable), dir.path());
        env.insert(QLatin1String(kLimitVariable), QString::number(mb));
        env.insert(QLatin1String(kStlVariable), target);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ThreadRefusalChild.ReadsUnderTheLimit")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
        if (output.contains("STL OK")) {
            EXPECT_GT(QFileInfo(target).size(), 84) << output.constData();
            ++written;
        } else {
            ASSERT_TRUE(output.contains("STL REFUSED")) << output.constData();
            EXPECT_TRUE(output.toLower().contains("memory")) << output.constData();
            EXPECT_FALSE(QFileInfo::exists(target));
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(written, 0);
}
