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
#include <sys/wait.h>
#include <unistd.h>

#include "AppMessages.h"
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
    // The save's own hidden files left beside the pair, but for what a kill
    // left of a save that had not yet taken the folder's lock.
    QStringList leftOver() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("plan.xml");
        names.removeAll("plan.jpg");
        for (const QString& n : QStringList(names))
            if (n.startsWith(".svt-"))
                names.removeAll(n);
        return names;
    }
};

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
    const auto stopped = [](const Pair& pair) {
        for (int n = 1; n < 100; ++n) {
            if (!pair.save('A'))
                return false;
            killedAtStep(n, [&] { pair.save('B'); });
            if (readAll(pair.jpg()) == "picture B" && readAll(pair.xml()) == "plan A")
                return true;
            solvane::SettleStoppedSaves(pair.folder);
        }
        return false;
    };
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

// A journal that is not whole, or names anything beyond the save's own
// files of its folder, is left as it is, and so are the files.
TEST(FileSave, AJournalNotOfASaveHereIsLeftAlone)
{
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"cut short", "solvane files saved together 1\nforward\nplan.xml .svt-plan.xml-1 - \n"},
        {"a name out of the folder", "solvane files saved together 1\nforward\nplan.xml ..%2Foutside%2F.svt-plan.xml-1 - \nend\n"},
        {"a file of the folder as the new file", "solvane files saved together 1\nforward\nplan.xml plan.jpg - \nend\n"},
        {"another kind", "something else\nforward\nplan.xml .svt-plan.xml-1 - \nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const Pair pair{dir.path()};
        ASSERT_TRUE(pair.save('A'));
        ASSERT_TRUE(writeRaw(dir.filePath("outside/.svt-plan.xml-1"), "plan C"));
        ASSERT_TRUE(writeRaw(dir.filePath(".svt-plan.xml-1"), "plan C"));
        ASSERT_TRUE(writeRaw(dir.filePath(".svj-plan.xml"), c.text));
        EXPECT_EQ(pair.read(), 'A');
        EXPECT_EQ(readAll(dir.filePath(".svt-plan.xml-1")), "plan C");
        EXPECT_EQ(readAll(dir.filePath("outside/.svt-plan.xml-1")), "plan C");
        EXPECT_EQ(readAll(dir.filePath(".svj-plan.xml")), c.text);
    }
}

// A reader that comes while a save of the pair is between its renames waits
// for it (it is seen waiting on the folder's lock) and then reads the new
// pair; the save is told as done.
TEST(FileSave, AReaderWaitsForASaveTogetherGoingOn)
{
    QTemporaryDir dir;
    const Pair pair{dir.path()};
    ASSERT_TRUE(pair.save('A'));
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false, released = false;
    solvane::SetSaveStepHook([&](const char* step) {
        std::unique_lock<std::mutex> lock(mutex);
        if (paused || std::strcmp(step, "new file put in place") != 0)
            return;
        paused = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    bool saved = false;
    std::thread save([&] { saved = pair.save('B'); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return paused; });
    }
    char seen = '?';
    std::thread reader([&] { seen = pair.read(); });
    // Waiting on the lock is what /proc/locks shows as a blocked request of ours.
    const QString ours = QString::number(::getpid());
    bool waiting = false;
    for (int i = 0; i < 6000 && !waiting; ++i) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (locks.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QString& line : QString::fromLatin1(locks.readAll()).split('\n'))
                waiting = waiting || (line.contains(QLatin1String("-> FLOCK")) && line.split(' ', Qt::SkipEmptyParts).contains(ours));
        }
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting) << "the reader did not wait for the save";
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    save.join();
    reader.join();
    solvane::SetSaveStepHook({});
    EXPECT_TRUE(saved);
    EXPECT_EQ(seen, 'B');
    EXPECT_EQ(pair.leftOver().join(", ").toStdString(), "");
}
