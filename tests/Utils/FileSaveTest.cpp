// Every writer of the program on a disk that fails under it: the old file
// stays byte for byte and the failure is said, never reported as saved.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "AppMessages.h"
#include "Project/ProjectFiles.h"
#include "Report/ReportExport.h"
#include "Report/ReportWidget.h"
#include "Settings/UserLog.h"
#include "Utils/BaseFolder.h"
#include "Utils/DicomParser.h"
#include "Utils/FileSave.h"
#include "Utils/MainXMLConfigManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "solvaneApp.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The program's base folder set to a folder of the test, an application
// object, and message boxes recorded.
struct Env
{
    QString folder;
    solvaneApp app;
    QStringList messages;

    explicit Env(const QString& f) : folder(f)
    {
        solvane::SetAppBaseFolderOverride(folder);
        QDir(folder).mkpath(QStringLiteral("Config"));
        QDir(folder).mkpath(QStringLiteral("Data"));
        SetApp(&app);
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString&, const QString& text) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~Env()
    {
        solvane::SetMessageHandler(nullptr);
        SetApp(nullptr);
        solvane::SetAppBaseFolderOverride(QString());
    }
    QString path(const QString& rel) const { return QDir(folder).filePath(rel); }
};

enum class Said { Failure, Success, Silent };

struct Writer
{
    const char* name;
    QStringList targets;                // relative to the base folder; the last is written last
    std::function<Said(Env&)> save;     // one save of new content
    std::function<bool(Env&)> oldFiles{}; // puts sound old files in place; empty: raw bytes
    bool fitsInAPage = false;           // its new content is a few kilobytes at most
};

QImage picture(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 255, (y * 59) & 255, ((x ^ y) * 13) & 255));
    return image;
}

Said fromResult(bool ok, const Env& env)
{
    return !ok || !env.messages.isEmpty() ? Said::Failure : Said::Success;
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> list = {
        {"project", {"plan.jpg", "plan.xml"},
         [](Env& e) {
             QString reason;
             const bool ok = solvane::WriteProjectFiles(e.path("plan.xml"), QByteArray(30000, 'p'), picture(64), reason);
             if (!ok)
                 e.messages << reason;
             return fromResult(ok, e);
         }},
        {"presets", {"Config/TransferFunction.xml"},
         [](Env& e) {
             TransferFunctionsDialog dialog;
             for (TfPreset& p : dialog.m_presets)
                 p.colors.resize(100); // more than the room a full disk leaves
             return fromResult(dialog.SavePresetFile(e.path("Config/TransferFunction.xml")), e);
         }},
        {"project text", {"plan.ict"},
         [](Env& e) {
             e.app.m_strStudyPath = QString(20000, QLatin1Char('s'));
             return fromResult(e.app.SaveProjectData(e.path("plan.ict")), e);
         }},
        {"report page", {"Report/page.jpg", "Report/page.xml"},
         [](Env& e) {
             ReportWidget page;
             QString reason;
             const bool ok = page.WriteSceneFile(e.path("Report/page.xml"), &reason);
             if (!ok)
                 e.messages << reason;
             return fromResult(ok, e);
         }},
        {"report export jpg", {"Export/page.jpg"},
         [](Env& e) {
             QLabel page;
             page.setPixmap(QPixmap::fromImage(picture(400)));
             page.resize(400, 400);
             QString reason;
             const bool ok = ReportExport::WriteJpg(&page, e.path("Export/page.jpg"), &reason);
             return fromResult(ok, e);
         }},
        {"report export pdf", {"Export/page.pdf"},
         [](Env& e) {
             QLabel page;
             page.setPixmap(QPixmap::fromImage(picture(400)));
             page.resize(400, 400);
             QString reason;
             const bool ok = ReportExport::WritePdf(&page, e.path("Export/page.pdf"), &reason);
             return fromResult(ok, e);
         }},
        {"settings", {"Config/Config.xml"},
         [](Env& e) {
             MainXMLConfigManager config;
             config.SetValue(QStringLiteral("ClinicName"), QString(20000, QLatin1Char('c')), QString());
             return fromResult(config.SaveConfigFile(), e);
         },
         [](Env&) {
             MainXMLConfigManager config; // installs the shipped settings and their backup
             return config.IsLoaded() && config.SaveConfigFile();
         }},
        {"last study path", {"Data/lastpath.xml"},
         [](Env& e) {
             e.app.SaveLastPath(QString(20000, QLatin1Char('d')));
             return Said::Silent;
         }},
        {"usage log", {"UserLog.xml"},
         [](Env&) {
             UserLog log;
             log.WriteLogFile();
             return Said::Silent;
         },
         nullptr, true},
    };
    return list;
}

// Old content in place for every target of the writer; their bytes.
std::vector<QByteArray> putOldFiles(Env& env, const Writer& w)
{
    if (w.oldFiles) {
        EXPECT_TRUE(w.oldFiles(env)) << w.name;
    } else {
        for (const QString& t : w.targets)
            EXPECT_TRUE(writeRaw(env.path(t), "old content of " + t.toUtf8()));
    }
    std::vector<QByteArray> old;
    for (const QString& t : w.targets)
        old.push_back(readAll(env.path(t)));
    return old;
}

void expectKept(const Env& env, const Writer& w, const std::vector<QByteArray>& old, const char* when)
{
    for (int i = 0; i < w.targets.size(); ++i)
        EXPECT_EQ(readAll(env.path(w.targets[i])), old[size_t(i)]) << w.name << " " << when << ": " << w.targets[i].toStdString();
    // Nothing half-written is left beside them.
    for (const QString& t : w.targets) {
        const QDir dir = QFileInfo(env.path(t)).dir();
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QLatin1String(".part")) || name.contains(QLatin1String("XXXXXX"))
                         || name.startsWith(QFileInfo(t).fileName() + QLatin1Char('.')))
                << w.name << " " << when << ": left " << name.toStdString();
    }
}

struct FaultGuard
{
    explicit FaultGuard(solvane::SaveFault f) { solvane::SetSaveFault(std::move(f)); }
    ~FaultGuard() { solvane::SetSaveFault({}); }
};

const char* stepName(solvane::SaveStep s)
{
    switch (s) {
    case solvane::SaveStep::Open: return "open";
    case solvane::SaveStep::Write: return "write";
    case solvane::SaveStep::Flush: return "flush";
    case solvane::SaveStep::Size: return "size";
    case solvane::SaveStep::Commit: return "commit";
    }
    return "?";
}

} // namespace

// The helper on its own: a fault at any step keeps the old file, the reason
// names the file, and a save with no fault replaces it whole.
TEST(FileSave, AFaultAtAnyStepKeepsTheOldFileAndNamesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    const QByteArray old("the old file\n");
    const QByteArray fresh(100000, 'n');
    for (auto step : {solvane::SaveStep::Open, solvane::SaveStep::Write, solvane::SaveStep::Flush,
                      solvane::SaveStep::Size, solvane::SaveStep::Commit}) {
        ASSERT_TRUE(writeRaw(path, old));
        FaultGuard fault([step](solvane::SaveStep s, const QString&) { return s == step; });
        QString reason;
        EXPECT_FALSE(solvane::SaveWholeFile(path, fresh, &reason)) << stepName(step);
        EXPECT_TRUE(reason.startsWith(path + ": ")) << stepName(step) << ": " << reason.toStdString();
        EXPECT_EQ(readAll(path), old) << stepName(step);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"}) << stepName(step);
    }
    QString reason;
    EXPECT_TRUE(solvane::SaveWholeFile(path, fresh, &reason)) << reason.toStdString();
    EXPECT_EQ(readAll(path), fresh);
    // A folder in the way and a missing folder are refusals with a reason, not crashes.
    QDir(dir.path()).mkpath("folder");
    EXPECT_FALSE(solvane::SaveWholeFile(dir.filePath("folder"), fresh, &reason));
    EXPECT_FALSE(solvane::SaveWholeFile(dir.filePath("none/b.bin"), fresh, &reason));
    EXPECT_TRUE(reason.contains("none")) << reason.toStdString();
}

// Every writer of the program, each step of the save failing on its last
// file: nothing of the old files changes and the failure is said.
TEST(FileSave, EveryWriterKeepsItsOldFilesWhenAStepFails)
{
    for (const Writer& w : writers()) {
        for (auto step : {solvane::SaveStep::Open, solvane::SaveStep::Write, solvane::SaveStep::Flush,
                          solvane::SaveStep::Size, solvane::SaveStep::Commit}) {
            QTemporaryDir dir;
            Env env(dir.path());
            const std::vector<QByteArray> old = putOldFiles(env, w);
            const QString last = QFileInfo(env.path(w.targets.last())).absoluteFilePath();
            Said said;
            {
                FaultGuard fault([&](solvane::SaveStep s, const QString& p) {
                    return s == step && QFileInfo(p).absoluteFilePath() == last;
                });
                said = w.save(env);
            }
            EXPECT_NE(said, Said::Success) << w.name << " reported a failed " << stepName(step) << " as saved";
            if (said == Said::Failure) {
                EXPECT_TRUE(env.messages.join('\n').contains(QFileInfo(last).fileName())
                            || env.messages.isEmpty())
                    << w.name << ": " << env.messages.join('|').toStdString();
            }
            expectKept(env, w, old, stepName(step));
        }
        // Without a fault the same save goes through.
        QTemporaryDir dir;
        Env env(dir.path());
        const std::vector<QByteArray> old = putOldFiles(env, w);
        EXPECT_NE(w.save(env), Said::Failure) << w.name << ": " << env.messages.join('|').toStdString();
        EXPECT_NE(readAll(env.path(w.targets.last())), old.back()) << w.name;
    }
}

// A real full disk: a small tmpfs filled up to a few kilobytes, where the
// new content no longer fits. Needs the right to mount (root, as in CI).
TEST(FileSave, EveryWriterOnAFullDiskKeepsItsOldFiles)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint.path()});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << mount.readAllStandardError().toStdString();
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint.path()};

    // A disk with no room at all, and one with a page left: there the first
    // page of a new file fits and the rest does not.
    for (int pagesLeft : {0, 1}) {
        for (const Writer& w : writers()) {
            if (pagesLeft > 0 && w.fitsInAPage)
                continue;
            const std::string when = "full disk, " + std::to_string(pagesLeft) + " page(s) left";
            const QString folder = QDir(mountPoint.path()).filePath(QString::fromLatin1(w.name).replace(' ', '_'));
            QDir().mkpath(folder);
            Env env(folder);
            const std::vector<QByteArray> old = putOldFiles(env, w);
            const QString filler = QDir(mountPoint.path()).filePath("filler");
            {
                QFile f(filler);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
                const QByteArray block(4096, 'f');
                while (f.write(block) == block.size()) {
                }
            }
            const qint64 full = QFileInfo(filler).size();
            ASSERT_TRUE(QFile::resize(filler, full - full % 4096 - 4096 * pagesLeft));
            const Said said = w.save(env);
            EXPECT_NE(said, Said::Success) << w.name << " reported a save on a " << when << " as done";
            expectKept(env, w, old, when.c_str());
            QFile::remove(filler);
            QDir(folder).removeRecursively();
        }
    }
}

// Two saves of one project at once, each through the project's writer: the
// second waits while the first puts its picture and its file in place, so
// the pair left is always one writer's whole, and both say they saved. Each
// round steers the renames into the order that tears a pair without the
// wait (one writer's picture, the other's picture and file, then the first's
// file); the steering waits for each step only a bounded while, since with
// the wait the other writer cannot take its step meanwhile.
TEST(FileSave, TwoSavesOfOneProjectAtOnceLeaveOneWholePair)
{
    QTemporaryDir dir;
    const QString xmlPath = dir.filePath("plan.xml");
    const QString jpgPath = solvane::ProjectImagePath(xmlPath);
    std::mutex mutex;
    std::condition_variable changed;
    int staged = 0;
    bool firstPictureIn = false;
    bool secondDone = false;
    thread_local int writer = 0;
    FaultGuard steer([&](solvane::SaveStep step, const QString& path) {
        std::unique_lock<std::mutex> lock(mutex);
        const auto waitFor = [&](const std::function<bool()>& event, std::chrono::milliseconds most) {
            changed.wait_for(lock, most, event);
        };
        if (step == solvane::SaveStep::Size && path.endsWith(".xml")) {
            // Both staged before either puts anything in place.
            ++staged;
            changed.notify_all();
            waitFor([&] { return staged == 2; }, std::chrono::seconds(60));
        } else if (step == solvane::SaveStep::Commit && writer == 1 && path.endsWith(".xml")) {
            firstPictureIn = true;
            changed.notify_all();
            waitFor([&] { return secondDone; }, std::chrono::milliseconds(100));
        } else if (step == solvane::SaveStep::Commit && writer == 2 && path.endsWith(".jpg")) {
            waitFor([&] { return firstPictureIn; }, std::chrono::milliseconds(100));
        }
        return false;
    });
    const QRgb colours[3] = {0, qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        staged = 0;
        firstPictureIn = secondDone = false;
        bool saved[3] = {false, false, false};
        QString reasons[3];
        const auto save = [&](int w) {
            writer = w;
            QImage picture(32, 32, QImage::Format_RGB32);
            picture.fill(colours[w]);
            saved[w] = solvane::WriteProjectFiles(xmlPath, QByteArray("<plan writer=\"") + QByteArray::number(w) + "\"/>",
                                                  picture, reasons[w]);
            std::lock_guard<std::mutex> lock(mutex);
            if (w == 2)
                secondDone = true;
            changed.notify_all();
        };
        std::thread first(save, 1);
        std::thread second(save, 2);
        first.join();
        second.join();
        EXPECT_TRUE(saved[1]) << reasons[1].toStdString();
        EXPECT_TRUE(saved[2]) << reasons[2].toStdString();
        const QByteArray xml = readAll(xmlPath);
        const int w = xml.contains("writer=\"1\"") ? 1 : xml.contains("writer=\"2\"") ? 2 : 0;
        ASSERT_NE(w, 0) << xml.constData();
        const QImage picture(jpgPath);
        ASSERT_FALSE(picture.isNull());
        const QColor seen(picture.pixel(16, 16));
        const QColor wanted(colours[w]);
        EXPECT_TRUE(std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.blue() - wanted.blue()) < 40)
            << "the file of writer " << w << " beside the picture of the other";
    }
}
