// Every writer of the program on a disk that fails under it: the old file
// stays byte for byte and the failure is said, never reported as saved.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppMessages.h"
#include "fixtures/FolderHolder.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectLoadDlg.h"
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
    // The second save waits out the first however long a busy disk keeps it:
    // the program's own wait gives up after a few seconds.
    struct RestoreWait
    {
        solvane::FolderLockWait was;
        ~RestoreWait() { solvane::SetFolderLockWait(was); }
    } const restore{solvane::SetFolderLockWait([](const QString&, std::chrono::milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    })};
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

namespace {

// Runs work in a child process that is killed at its n-th step on the disk
// (from 1: each step of a save or its settling, and each check a fault could
// fail); fault (when given) is asked as ever. True when the child was killed
// there, false when the work ended before its n-th step.
bool killedAtStep(int n, const std::function<void()>& work, const solvane::SaveFault& fault = {})
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int steps = 0;
        const auto step = [&steps, n] {
            if (++steps == n)
                ::raise(SIGKILL);
        };
        solvane::SetSaveStepHook([step](const char*) { step(); });
        solvane::SetSaveFault([step, fault](solvane::SaveStep s, const QString& path) {
            step();
            return fault && fault(s, path);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "step " << n;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A plan and its picture, each naming the save it is of.
struct Pair
{
    QString folder;
    QString xml() const { return QDir(folder).filePath("plan.xml"); }
    QString jpg() const { return QDir(folder).filePath("plan.jpg"); }
    bool save(char which) const
    {
        const QByteArray tag(1, which);
        return solvane::SaveWholeFiles({{jpg(), "picture " + tag}, {xml(), "plan " + tag}});
    }
    // The save the two files are of as the program reads them: the letter,
    // '-' for neither file there, 'x' for two saves' files side by side.
    char read() const
    {
        QByteArray plan;
        QString why;
        const bool hasPlan = solvane::ReadProjectBytes(xml(), plan, why);
        const QByteArray picture = readAll(jpg());
        const bool hasPicture = picture != "<missing>";
        if (!hasPlan && !hasPicture)
            return '-';
        if (hasPlan && hasPicture && plan.size() == 6 && plan.startsWith("plan ") && picture == "picture " + plan.right(1))
            return plan.back();
        return 'x';
    }
    // The save's own hidden files left beside the pair, the new files of a
    // save killed while writing them among them.
    QStringList leftOver() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("plan.xml");
        names.removeAll("plan.jpg");
        return names;
    }
};

// A save of B over A killed between its renames (the new picture beside the
// old plan, its journal there); false when no step of it left that.
bool stoppedBetweenRenames(const Pair& pair)
{
    for (int n = 1; n < 100; ++n) {
        if (!pair.save('A'))
            return false;
        killedAtStep(n, [&] { pair.save('B'); });
        if (readAll(pair.jpg()) == "picture B" && readAll(pair.xml()) == "plan A")
            return true;
        solvane::SettleStoppedSaves(pair.folder);
    }
    return false;
}

} // namespace

// A save of a plan and its picture killed at each of its steps: the two
// files read afterwards are both of the old save or both of the new one,
// over old files, as a first save and over links (which are replaced, never
// written through); a finished save leaves nothing of its own beside them.
TEST(FileSave, AKillAtAnyStepOfASaveTogetherLeavesBothFilesOfOneSave)
{
    enum Before { OldPair, NoFiles, Links };
    const struct
    {
        const char* name;
        Before before;
    } cases[] = {{"over an old pair", OldPair}, {"a first save", NoFiles}, {"over links to an old pair", Links}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char old = c.before == NoFiles ? '-' : 'A';
        int n = 1;
        for (;; ++n) {
            SCOPED_TRACE(n);
            QTemporaryDir dir;
            const Pair pair{dir.path()};
            const Pair elsewhere{dir.filePath("elsewhere")};
            if (c.before == OldPair) {
                ASSERT_TRUE(pair.save('A'));
            }
            if (c.before == Links) {
                ASSERT_TRUE(QDir().mkpath(elsewhere.folder));
                ASSERT_TRUE(elsewhere.save('A'));
                ASSERT_TRUE(QFile::link(elsewhere.xml(), pair.xml()));
                ASSERT_TRUE(QFile::link(elsewhere.jpg(), pair.jpg()));
            }
            const bool killed = killedAtStep(n, [&] { pair.save('B'); });
            const char seen = pair.read();
            EXPECT_TRUE(seen == old || seen == 'B') << "files of two saves side by side, or of none";
            EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
            if (c.before == Links) {
                EXPECT_EQ(elsewhere.read(), 'A') << "a save wrote through a link";
                if (seen == 'B') {
                    EXPECT_FALSE(QFileInfo(pair.xml()).isSymLink() || QFileInfo(pair.jpg()).isSymLink());
                }
            }
            if (!killed) {
                EXPECT_EQ(seen, 'B');
                break;
            }
        }
        EXPECT_GT(n, 10) << "the kills never reached the renames";
    }
}

// A save stopped between its renames, then a reader killed at each step of
// finishing it: the next reader finishes it, and both files are the new save's.
// A save that fails on its last rename and is killed while undoing itself
// leaves the old pair or the new one whole, never a mix.
TEST(FileSave, AStoppedSaveTogetherIsFinishedByTheNextReaderWhateverKillsIt)
{
    const auto stoppedAfterFirstRename = [](const Pair& pair) {
        int n = 0;
        bool mixed = false;
        // The step that leaves the new picture beside the old plan.
        while (!mixed) {
            ++n;
            EXPECT_TRUE(pair.save('A'));
            EXPECT_TRUE(killedAtStep(n, [&] { pair.save('B'); }));
            mixed = readAll(pair.jpg()) == "picture B" && readAll(pair.xml()) == "plan A";
            if (!mixed)
                solvane::SettleStoppedSaves(pair.folder);
            if (n > 100)
                return -1;
        }
        return n;
    };
    {
        QTemporaryDir dir;
        const Pair pair{dir.path()};
        const int stop = stoppedAfterFirstRename(pair);
        ASSERT_GT(stop, 0);
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            QTemporaryDir here;
            const Pair again{here.path()};
            ASSERT_TRUE(again.save('A'));
            ASSERT_TRUE(killedAtStep(stop, [&] { again.save('B'); }));
            const bool killed = killedAtStep(k, [&] { solvane::SettleStoppedSaves(again.folder); });
            EXPECT_EQ(again.read(), 'B');
            EXPECT_EQ(again.leftOver().join(", ").toStdString(), "");
            if (!killed)
                break;
        }
    }
    const solvane::SaveFault lastRenameFails = [](solvane::SaveStep s, const QString& path) {
        return s == solvane::SaveStep::Commit && path.endsWith(".xml");
    };
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        QTemporaryDir dir;
        const Pair pair{dir.path()};
        ASSERT_TRUE(pair.save('A'));
        const bool killed = killedAtStep(n, [&] { pair.save('B'); }, lastRenameFails);
        const char seen = pair.read();
        EXPECT_TRUE(seen == 'A' || seen == 'B') << seen;
        if (!killed) {
            EXPECT_EQ(seen, 'A') << "a failed save left its files";
            EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
            break;
        }
    }
}

// The readers of such pairs settle their folder first: the project lists
// (the program's own and the host's), the project file and a report page.
TEST(FileSave, EveryReaderOfFilesSavedTogetherSeesOneSave)
{
    QTemporaryDir base;
    Env env(base.path());
    const auto stopped = stoppedBetweenRenames;
    const auto both = [](const Pair& pair) {
        return readAll(pair.jpg()) == "picture B" && readAll(pair.xml()) == "plan B";
    };
    {
        const Pair pair{env.path("ProjectFiles/20260101/1_A")};
        ASSERT_TRUE(QDir().mkpath(pair.folder));
        ASSERT_TRUE(stopped(pair));
        ProjectLoad dialog;
        dialog.ListFolder(pair.folder);
        EXPECT_TRUE(both(pair)) << "the project list";
    }
    {
        const Pair pair{env.path("host")};
        ASSERT_TRUE(QDir().mkpath(pair.folder));
        ASSERT_TRUE(stopped(pair));
        ProjectLoadDlg dialog({pair.jpg()}, nullptr, [](int) {});
        EXPECT_TRUE(both(pair)) << "the host's project list";
    }
    {
        const Pair pair{env.path("plans")};
        ASSERT_TRUE(QDir().mkpath(pair.folder));
        ASSERT_TRUE(stopped(pair));
        QByteArray bytes;
        QString why;
        EXPECT_TRUE(solvane::ReadProjectBytes(pair.xml(), bytes, why));
        EXPECT_EQ(bytes, "plan B") << "the project file";
    }
    {
        const Pair pair{env.path("Report")};
        ASSERT_TRUE(QDir().mkpath(pair.folder));
        ASSERT_TRUE(stopped(pair));
        ReportWidget page;
        page.loadFile(pair.xml()); // not a page: only the settling counts here
        EXPECT_TRUE(both(pair)) << "the report page";
    }
    {
        // The report list, its folder chosen in the list's tree.
        const Pair pair{env.path("Report-Data/20260101/1_A")};
        ASSERT_TRUE(QDir().mkpath(pair.folder));
        ASSERT_TRUE(stopped(pair));
        ReportWidget page;
        auto* model = static_cast<QFileSystemModel*>(page.ReportTree()->model());
        QModelIndex folder = model->index(pair.folder);
        for (int i = 0; i < 200 && !folder.isValid(); ++i) {
            QCoreApplication::processEvents();
            folder = model->index(pair.folder);
        }
        ASSERT_TRUE(folder.isValid());
        page.ReportTree()->setCurrentIndex(folder);
        page.FillThumbnails(false);
        page.ThumbnailTask().waitForFinished();
        EXPECT_TRUE(both(pair)) << "the report list";
    }
}


namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A hidden file planted beside a pair: its bytes, or a link (symbolic or
// hard) to another file of the test.
struct Planted
{
    const char* name;
    QByteArray bytes;
    const char* symlinkTo = nullptr;
    const char* hardLinkTo = nullptr;
};

} // namespace

// A journal the program did not write is never obeyed, even where it reads
// like one: it is left as it is and so is every file it names, nothing else
// of the folder is deleted, replaced or read through a link, and the pair
// reads as saved. Among them the journals of an earlier program, a stopped
// save's too: what they name all stays, so nothing of the user's is lost.
TEST(FileSave, AJournalNotOfASaveHereIsLeftAlone)
{
    const QByteArray v2 = "solvane files saved together 2\nsave 1-1\n";
    const QByteArray v1 = "solvane files saved together 1\n";
    // The journal's text, given the folder its planted files are in.
    using Text = std::function<QByteArray(const QDir&)>;
    const auto fixed = [](const QByteArray& t) { return Text([t](const QDir&) { return t; }); };
    const auto inode = [](const QDir& d, const char* name) { return QByteArray::number(quint64(inodeOf(d.filePath(name)))); };
    const struct
    {
        const char* name;
        const char* journal;
        Text text;
        std::vector<Planted> planted;
    } cases[] = {
        {"cut short", ".svj-plan.xml-1-1", fixed(v2 + "forward\nplan.xml 5 *\n"), {{".svt-plan.xml-1-1", "plan C"}}},
        {"another kind", ".svj-plan.xml-1-1", fixed("something else\nforward\nplan.xml 5 *\nend\n"),
         {{".svt-plan.xml-1-1", "plan C"}}},
        {"an earlier one going back over another file", ".svj-plan.xml",
         fixed(v1 + "back\nnotes.txt .svt-notes.txt-1 * \nend\n"), {}},
        {"one going back over another file", ".svj-notes.txt-1-1", fixed(v2 + "back\nnotes.txt 12345 *\nend\n"), {}},
        {"an earlier one whose new file is a link", ".svj-plan.xml",
         fixed(v1 + "forward\nplan.xml .svt-plan.xml-1 * \nend\n"), {{".svt-plan.xml-1", {}, "outside/plan.xml"}}},
        {"one whose new file is a link", ".svj-plan.xml-1-1",
         [&](const QDir& d) { return v2 + "forward\nplan.xml " + inode(d, ".svt-plan.xml-1-1") + " *\nend\n"; },
         {{".svt-plan.xml-1-1", {}, "outside/plan.xml"}}},
        {"one whose new file has another name too", ".svj-plan.xml-1-1",
         [&](const QDir& d) { return v2 + "forward\nplan.xml " + inode(d, ".svt-plan.xml-1-1") + " *\nend\n"; },
         {{".svt-plan.xml-1-1", {}, nullptr, "notes.txt"}}},
        {"one whose new file is not the one it wrote", ".svj-plan.xml-1-1", fixed(v2 + "forward\nplan.xml 1 *\nend\n"),
         {{".svt-plan.xml-1-1", "plan C"}}},
        {"one naming files of two names", ".svj-plan.xml-1-1",
         [&](const QDir& d) {
             return v2 + "forward\nnotes.txt " + inode(d, ".svt-notes.txt-1-1") + " *\nplan.xml "
                    + inode(d, ".svt-plan.xml-1-1") + " *\nend\n";
         },
         {{".svt-notes.txt-1-1", "notes C"}, {".svt-plan.xml-1-1", "plan C"}}},
        {"one without its token in its name", ".svj-plan.xml",
         [&](const QDir& d) { return v2 + "forward\nplan.xml " + inode(d, ".svt-plan.xml-1-1") + " *\nend\n"; },
         {{".svt-plan.xml-1-1", "plan C"}}},
        {"an earlier one naming a file out of the folder", ".svj-plan.xml",
         fixed(v1 + "forward\nplan.xml ..%2Foutside%2F.svt-plan.xml-1 * \nend\n"), {}},
        {"an earlier one of a stopped save", ".svj-plan.xml",
         fixed(v1 + "forward\nplan.jpg .svt-plan.jpg-1-2 .svb-plan.jpg-1-2 \nplan.xml .svt-plan.xml-1-2 .svb-plan.xml-1-2 \nend\n"),
         {{".svt-plan.jpg-1-2", "picture B"}, {".svt-plan.xml-1-2", "plan B"}, {".svb-plan.jpg-1-2", {}, nullptr, "plan.jpg"},
          {".svb-plan.xml-1-2", {}, nullptr, "plan.xml"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const Pair pair{dir.path()};
        ASSERT_TRUE(pair.save('A'));
        ASSERT_TRUE(writeRaw(d.filePath("notes.txt"), "notes"));
        ASSERT_TRUE(writeRaw(d.filePath("outside/plan.xml"), "plan outside"));
        ASSERT_TRUE(writeRaw(d.filePath("outside/.svt-plan.xml-1"), "plan C"));
        for (const Planted& p : c.planted) {
            const QString path = d.filePath(p.name);
            if (p.symlinkTo)
                ASSERT_TRUE(QFile::link(d.filePath(p.symlinkTo), path));
            else if (p.hardLinkTo)
                ASSERT_EQ(::link(QFile::encodeName(d.filePath(p.hardLinkTo)).constData(), QFile::encodeName(path).constData()), 0);
            else
                ASSERT_TRUE(writeRaw(path, p.bytes));
        }
        const QByteArray text = c.text(d);
        ASSERT_TRUE(writeRaw(d.filePath(c.journal), text));
        std::vector<QByteArray> before;
        for (const Planted& p : c.planted)
            before.push_back(readAll(d.filePath(p.name)));

        EXPECT_EQ(pair.read(), 'A');
        EXPECT_FALSE(QFileInfo(pair.xml()).isSymLink() || QFileInfo(pair.jpg()).isSymLink());
        EXPECT_EQ(readAll(d.filePath("notes.txt")), "notes");
        EXPECT_EQ(readAll(d.filePath("outside/plan.xml")), "plan outside");
        EXPECT_EQ(readAll(d.filePath("outside/.svt-plan.xml-1")), "plan C");
        EXPECT_EQ(readAll(d.filePath(c.journal)), text);
        for (size_t i = 0; i < c.planted.size(); ++i) {
            const Planted& p = c.planted[i];
            EXPECT_EQ(readAll(d.filePath(p.name)), before[i]) << p.name;
            EXPECT_EQ(QFileInfo(d.filePath(p.name)).isSymLink(), p.symlinkTo != nullptr) << p.name;
        }
    }
}

// Another program holding the folder's lock never stops the program for
// long. A save, held before it starts or once its files are written, waits
// as long as the wait goes on, then fails naming the folder, and leaves the
// old pair with nothing beside it. A read reads what stands there and says
// so; the stopped save it could not finish is finished once the folder is
// free, and a folder with nothing to finish is read without a wait. The wait
// is the test's own: it gives up when asked the third time.
TEST(FileSave, AFolderLockedByAnotherProgramIsWaitedForOnlyAWhile)
{
    if (!FolderHolder::Available())
        GTEST_SKIP() << "no flock program here";
    QTemporaryDir base;
    Env env(base.path());
    const struct
    {
        const char* name;
        bool fromTheStart;
    } saves[] = {{"held before the save", true}, {"held once its files are written", false}};
    for (const auto& c : saves) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const Pair pair{dir.path()};
        ASSERT_TRUE(pair.save('A'));
        FolderHolder holder;
        int written = 0;
        if (c.fromTheStart) {
            ASSERT_TRUE(holder.Hold(pair.folder));
        } else {
            solvane::SetSaveStepHook([&](const char* step) {
                if (std::strcmp(step, "new file written") == 0 && ++written == 2) {
                    EXPECT_TRUE(holder.Hold(pair.folder));
                }
            });
        }
        CountedLockWait wait(3);
        QString reason;
        const bool saved = solvane::SaveWholeFiles({{pair.jpg(), "picture B"}, {pair.xml(), "plan B"}}, &reason);
        solvane::SetSaveStepHook({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(wait.asked, 3);
        EXPECT_EQ(wait.folders.value(0), pair.folder);
        EXPECT_TRUE(reason.startsWith(QDir::toNativeSeparators(pair.folder) + ": ")) << reason.toStdString();
        EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
        holder.Release();
        EXPECT_EQ(pair.read(), 'A');
    }

    QTemporaryDir dir;
    const Pair pair{dir.path()};
    ASSERT_TRUE(stoppedBetweenRenames(pair));
    FolderHolder holder;
    ASSERT_TRUE(holder.Hold(pair.folder));
    {
        CountedLockWait wait(3);
        env.messages.clear();
        QByteArray bytes;
        QString why;
        EXPECT_TRUE(solvane::ReadProjectBytes(pair.xml(), bytes, why)) << why.toStdString();
        EXPECT_EQ(bytes, "plan A") << "the plan that stands there";
        EXPECT_EQ(wait.asked, 3);
        ASSERT_EQ(env.messages.size(), 1);
        EXPECT_TRUE(env.messages[0].contains(QDir::toNativeSeparators(pair.folder))) << env.messages[0].toStdString();
        EXPECT_FALSE(pair.leftOver().filter(".svj-").isEmpty()) << "the stopped save was not kept for later";
    }
    holder.Release();
    env.messages.clear();
    EXPECT_EQ(pair.read(), 'B');
    EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
    ASSERT_TRUE(holder.Hold(pair.folder));
    {
        CountedLockWait wait(3);
        EXPECT_EQ(pair.read(), 'B');
        EXPECT_EQ(wait.asked, 0) << "a folder with nothing to finish was waited for";
    }
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join('|').toStdString();
}

// The program's own wait turns the events while the folder is held (a timer
// due meanwhile fires), and ends once its time is over, however short.
TEST(FileSave, TheWaitForALockedFolderTurnsTheEvents)
{
    if (!FolderHolder::Available())
        GTEST_SKIP() << "no flock program here";
    QTemporaryDir dir;
    const Pair pair{dir.path()};
    ASSERT_TRUE(pair.save('A'));
    FolderHolder holder;
    ASSERT_TRUE(holder.Hold(pair.folder));
    const solvane::FolderLockWait before = solvane::SetFolderLockWait(solvane::TurnEventsWhileWaiting(std::chrono::milliseconds(0)));
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    EXPECT_FALSE(pair.save('B'));
    solvane::SetFolderLockWait(before);
    EXPECT_TRUE(fired) << "the events stood still while the folder was waited for";
    holder.Release();
    EXPECT_EQ(pair.read(), 'A');
}

// While a save in another process is writing its new files, a reader
// settling the folder takes none of them: the save goes on and puts both in
// place. (The new files of a save killed while writing are taken away by the
// next reader: the kills above leave nothing beside the pair.)
TEST(FileSave, TheNewFilesOfASaveGoingOnAreNeverTaken)
{
    QTemporaryDir dir;
    const Pair pair{dir.path()};
    ASSERT_TRUE(pair.save('A'));
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool paused = false;
        solvane::SetSaveStepHook([&](const char* step) {
            if (paused || std::strcmp(step, "new file written") != 0)
                return;
            paused = true;
            char c = 'w';
            if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1)
                ::_exit(2);
        });
        ::_exit(pair.save('B') ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    const QStringList during = QDir(pair.folder).entryList({".svt-*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(during.size(), 2) << during.join(", ").toStdString();
    EXPECT_TRUE(solvane::SettleStoppedSaves(pair.folder));
    EXPECT_EQ(pair.read(), 'A');
    EXPECT_EQ(QDir(pair.folder).entryList({".svt-*"}, QDir::Files | QDir::Hidden), during);
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save going on failed";
    EXPECT_EQ(pair.read(), 'B');
    EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
}

// A reader that comes while a save of the pair is between its renames waits
// for it (it is seen asking its wait to go on) and then reads the new pair;
// the save is told as done.
TEST(FileSave, AReaderWaitsForASaveTogetherGoingOn)
{
    QTemporaryDir dir;
    const Pair pair{dir.path()};
    ASSERT_TRUE(pair.save('A'));
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false, released = false, waiting = false;
    solvane::SetSaveStepHook([&](const char* step) {
        std::unique_lock<std::mutex> lock(mutex);
        if (paused || std::strcmp(step, "new file put in place") != 0)
            return;
        paused = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    const solvane::FolderLockWait before = solvane::SetFolderLockWait([&](const QString&, std::chrono::milliseconds) {
        std::unique_lock<std::mutex> lock(mutex);
        waiting = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return released; });
        return true;
    });
    bool saved = false;
    std::thread save([&] { saved = pair.save('B'); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return paused; });
    }
    char seen = '?';
    std::thread reader([&] { seen = pair.read(); });
    {
        // Bounded only so that a reader that never waits fails the test.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return waiting; });
        EXPECT_TRUE(waiting) << "the reader did not wait for the save";
        released = true;
        changed.notify_all();
    }
    save.join();
    reader.join();
    solvane::SetSaveStepHook({});
    solvane::SetFolderLockWait(before);
    EXPECT_TRUE(saved);
    EXPECT_EQ(seen, 'B');
    EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
}

// Files saved together are one name with different endings, as the journal
// that finishes a stopped save names them: a save of such files stopped
// between its renames is finished by the next reader, and files of two
// names are refused before anything is written.
TEST(FileSave, FilesSavedTogetherAreOneNameWithDifferentEndings)
{
    const struct
    {
        const char* first;
        const char* last;
        bool together;
    } cases[] = {{"plan.jpg", "plan.xml", true},
                 {"plan.jpg", "plan", true},
                 {"a.b.jpg", "a.b", true},
                 {"notes.txt", "plan.xml", false},
                 {"plan.xml", "plan.xml", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.last);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto save = [&](const QByteArray& tag, QString* reason = nullptr) {
            return solvane::SaveWholeFiles({{d.filePath(c.first), "first " + tag}, {d.filePath(c.last), "last " + tag}}, reason);
        };
        QString reason;
        EXPECT_EQ(save("A", &reason), c.together) << reason.toStdString();
        if (!c.together) {
            EXPECT_TRUE(reason.startsWith(QDir::toNativeSeparators(d.filePath(c.first)))) << reason.toStdString();
            EXPECT_TRUE(d.entryList(QDir::Files | QDir::Hidden).isEmpty());
            continue;
        }
        bool mixed = false;
        for (int n = 1; n < 100 && !mixed; ++n) {
            killedAtStep(n, [&] { save("B"); });
            mixed = readAll(d.filePath(c.first)) == "first B" && readAll(d.filePath(c.last)) == "last A";
            if (!mixed) {
                ASSERT_TRUE(save("A"));
            }
        }
        ASSERT_TRUE(mixed) << "no kill left the first file new and the last old";
        EXPECT_TRUE(solvane::SettleStoppedSaves(dir.path()));
        EXPECT_EQ(readAll(d.filePath(c.first)), "first B");
        EXPECT_EQ(readAll(d.filePath(c.last)), "last B");
        EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden).size(), 2) << d.entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    }
}
