// Every file the program reads is opened the one checked way: a FIFO, a
// folder or a device under the name is refused at once, never waited on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppMessages.h"
#include "DB/Framework/ImplantManipulators.h"
#include "DB/Framework/ImplantStl.h"
#include "Dialogs/ReleaseNote.h"
#include "Interlock/InterlockMngr.h"
#include "Project/ProjectFiles.h"
#include "Report/ReportFile.h"
#include "Report/ReportWidget.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileRead.h"
#include "Utils/MainXMLConfigManager.h"
#include "Utils/ImageFileReader.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "fixtures/StlFile.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// Runs read here, as the program does on its own thread. Should it wait on
// the FIFO for more than a generous while, a guard opens the FIFO's other
// end so that the read ends, and waited says so.
bool ReadGuarded(const QString& fifo, const std::function<bool()>& read, bool* waited)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool released = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (finished.wait_for(lock, std::chrono::minutes(2), [&] { return done; }))
            return;
        released = true;
        while (!done) {
            lock.unlock();
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
        }
    });
    const bool ok = read();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    guard.join();
    *waited = released;
    return ok;
}

// A file that never ends and reports no size, as a file under /proc does;
// it counts the bytes asked of it.
class EndlessFile : public QIODevice
{
public:
    qint64 asked = 0;
    qint64 size() const override { return 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::memset(data, 'x', size_t(maxSize));
        asked += maxSize;
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

TEST(FileRead, OpensRegularFilesAndResourcesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plain.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain\n");
    }
    QFile opened;
    QString why;
    ASSERT_TRUE(solvane::OpenForReading(opened, file, &why)) << why.toStdString();
    EXPECT_EQ(opened.readAll(), "plain\n");
    QFile resource;
    EXPECT_TRUE(solvane::OpenForReading(resource, QStringLiteral(":/solvaneViewer/Resources/Config/Config.xml")));
    struct Case
    {
        QString path;
        int error;
    };
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Case& c : {Case{dir.path(), EISDIR}, Case{fifo, EINVAL}, Case{QStringLiteral("/dev/zero"), EINVAL},
                          Case{dir.filePath("missing"), ENOENT}}) {
        QFile f;
        int error = 0;
        why.clear();
        EXPECT_FALSE(solvane::OpenForReading(f, c.path, &why, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.error) << c.path.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(f.isOpen());
    }
    QByteArray bytes;
    EXPECT_FALSE(solvane::ReadWholeFile(file, &bytes, 3, &why));
    EXPECT_TRUE(solvane::ReadWholeFile(file, &bytes, 6, &why));
    EXPECT_EQ(bytes, "plain\n");
}

// The readers of the presets, the host's exchange files, report pages,
// projects, model files and pictures, each handed a FIFO in place of its
// file: refused, without waiting for a writer.
TEST(FileRead, EveryReaderRefusesAFifoWithoutWaiting)
{
    solvaneApp app;
    SetApp(&app);
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    struct Case
    {
        const char* what;
        std::function<bool(const QString&)> read;
    };
    const Case cases[] = {
        {"transfer-function presets",
         [](const QString& p) {
             std::array<TfPreset, solvaneDialogs::TransferFunctionsDialog::PresetCount> presets;
             QString why;
             return solvaneDialogs::TransferFunctionsDialog::ReadPresetFile(p, &presets, &why);
         }},
        {"the interworking path file", [&](const QString& p) { return app.ReadInterworkingFilePath(p); }},
        {"the host's input file", [](const QString& p) { return InterlockMngr().ParsingOrvistoInputFile(p); }},
        {"the host's output file", [](const QString& p) { return InterlockMngr().ParsingOutPutFile(p); }},
        {"a report page",
         [](const QString& p) {
             ReportWidget page;
             return page.loadFile(p);
         }},
        {"a project",
         [](const QString& p) {
             QByteArray bytes;
             QString reason;
             return solvane::ReadProjectBytes(p, bytes, reason);
         }},
        {"a project text file",
         [&](const QString& p) {
             ProjectTextData data;
             return app.LoadProjectData(p, data);
         }},
        {"a model file",
         [](const QString& p) {
             std::vector<MeshVertex> vertices;
             BoxCorners box;
             return ReadImplantStl(p, vertices, box, nullptr);
         }},
        {"a picture", [](const QString& p) { return !solvane::ReadImageFile(p, nullptr).isNull(); }},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fifo = dir.filePath(QStringLiteral("pipe%1").arg(++n));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        bool waited = false;
        EXPECT_FALSE(ReadGuarded(fifo, [&] { return c.read(fifo); }, &waited));
        EXPECT_FALSE(waited) << "the reader waited on the FIFO";
    }
    solvane::SetMessageHandler(nullptr);
    SetApp(nullptr);
}

// However small a size the file reports, no more than the limit and one
// byte is asked of it, and one that goes on beyond the limit is refused.
TEST(FileRead, ReadsAtMostItsLimitWhateverSizeTheFileReports)
{
    for (const qint64 limit : {qint64(0), qint64(7), qint64(1 << 20), qint64(3 << 20) + 5}) {
        SCOPED_TRACE(limit);
        EndlessFile file;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QByteArray bytes("kept");
        QString why;
        EXPECT_FALSE(solvane::ReadAtMost(file, limit, &bytes, &why));
        EXPECT_LE(file.asked, limit + 1);
        EXPECT_EQ(bytes, "kept");
        EXPECT_TRUE(why.contains(QString::number(limit))) << why.toStdString();
    }
}

// The readers of report pages, model files, the settings, the host's path
// file and projects, each handed a file that reports size 0 and goes on for
// gigabytes: refused at their own limits.
TEST(FileRead, EveryReaderStopsAtItsLimitInAFileOfNoReportedSize)
{
    const QString endless = QStringLiteral("/proc/self/pagemap");
    {
        QFile probe;
        if (!solvane::OpenForReading(probe, endless) || probe.read(8).size() != 8)
            GTEST_SKIP() << "no readable page map here";
    }
    QTemporaryDir dir;
    solvane::SetAppBaseFolderOverride(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Config"));
    solvaneApp app;
    SetApp(&app);
    QString told;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
        told = text;
        return QMessageBox::Ok;
    });
    struct Case
    {
        const char* what;
        std::function<bool(const QString&)> read;
    };
    const Case cases[] = {
        {"a report page",
         [&](const QString& p) {
             ReportWidget page;
             const bool ok = page.loadFile(p);
             // Refused at the page's limit, not after reading all there is.
             EXPECT_TRUE(told.contains(QStringLiteral("larger than %1 bytes").arg(ReportFile::kMaxFileBytes)))
                 << told.toStdString();
             return ok;
         }},
        {"a model file",
         [](const QString& p) {
             std::vector<MeshVertex> vertices;
             BoxCorners box;
             QString why;
             const bool ok = ReadImplantStl(p, vertices, box, &why);
             EXPECT_TRUE(why.contains(QStringLiteral("larger than"))) << why.toStdString();
             return ok;
         }},
        {"the settings",
         [&](const QString& p) {
             const QString config = QDir(dir.path()).filePath(QStringLiteral("Config/Config.xml"));
             QFile::remove(config);
             EXPECT_TRUE(QFile::link(p, config));
             MainXMLConfigManager settings;
             EXPECT_TRUE(settings.RecoveryNotice().contains(QStringLiteral("larger than")))
                 << settings.RecoveryNotice().toStdString();
             // The run has the shipped settings in memory; the file itself is never taken.
             EXPECT_EQ(settings.GetValue(QStringLiteral("LanguageValue")), QStringLiteral("en"));
             return settings.LoadSettingFile(p);
         }},
        {"the interworking path file", [&](const QString& p) { return app.ReadInterworkingFilePath(p); }},
        {"a project",
         [](const QString& p) {
             QByteArray bytes;
             QString reason;
             return solvane::ReadProjectBytes(p, bytes, reason);
         }},
        {"a project text file",
         [&](const QString& p) {
             ProjectTextData data;
             return app.LoadProjectData(p, data);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.read(endless));
    }
    solvane::SetMessageHandler(nullptr);
    SetApp(nullptr);
    solvane::SetAppBaseFolderOverride(QString());
}

// The manipulator meshes, the release note and the map mesh each take a file
// as long as their limit and refuse one a byte longer, and stop at that limit
// in a file of no reported size. Each file is sparse: its head, then zeros.
TEST(FileRead, TheManipulatorsTheReleaseNoteAndTheMapStopAtTheirOwnLimits)
{
    solvane::test::TempBase base;
    ASSERT_TRUE(QDir().mkpath(base.filePath(QStringLiteral("Data/Manipulator"))));
    solvaneApp app;
    const QByteArray stl =
        solvane::test::BinaryStl({{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, 1);
    const QByteArray note = QByteArrayLiteral("3D Viewer 1.0\r\n");
    const QString manipulator = QDir(ImplantManipulators::DefaultFolder()).filePath(ImplantManipulators::FileName(0));
    struct Case
    {
        const char* what;
        QString path;
        qint64 limit;
        QByteArray head;
        std::function<bool()> taken; // the reader took the file
    };
    const Case cases[] = {
        {"a manipulator mesh", manipulator, 84 + 50 * 1000 * 1000, stl,
         [] {
             ImplantManipulators::Files files;
             return files.Data(0) != nullptr && files.Missing().isEmpty();
         }},
        {"the release note", ReleaseNote::NotePath(), 4 * 1024 * 1024, note,
         [] { return ReleaseNote::ReadNote(ReleaseNote::NotePath()).startsWith(QStringLiteral("3D Viewer 1.0")); }},
        {"the map mesh", base.filePath(QStringLiteral("Data/Map.stl")), 84 + 50 * 1000 * 1000, stl,
         [&app] {
             app.LoadMapMesh();
             return app.m_vecMapVertices.size() == 3;
         }},
    };
    const QString endless = QStringLiteral("/proc/self/pagemap");
    QFile probe;
    const bool haveEndless = solvane::OpenForReading(probe, endless) && probe.read(8).size() == 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const qint64 size : {c.limit, c.limit + 1}) {
            QFile::remove(c.path);
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.head), c.head.size());
            ASSERT_TRUE(file.resize(size));
            file.close();
            EXPECT_EQ(c.taken(), size == c.limit) << size << " bytes";
        }
        if (haveEndless) {
            QFile::remove(c.path);
            ASSERT_TRUE(QFile::link(endless, c.path));
            EXPECT_FALSE(c.taken()) << "a file of no reported size";
        }
        QFile::remove(c.path);
    }
}
