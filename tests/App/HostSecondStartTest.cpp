// The host program hands over a new study by starting the viewer again with
// its two files: two real processes, as the host runs them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "App/ViewerProgram.h"
#include "fixtures/DicomPhantom.h"
#include "platform/sys/SingleInstance.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

// A running viewer and everything it has written to its output so far.
struct Viewer
{
    QProcess process;
    QByteArray log;

    void collect() { log += process.readAll(); }
    bool running() const { return process.state() == QProcess::Running; }
    // Turns our event loop until done or the viewer has ended.
    bool waitFor(const std::function<bool()>& done, int ms)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            collect();
            if (done())
                return true;
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
            // Other processes' ends arrive through the event loop.
            QCoreApplication::processEvents();
        }
    }
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The host's input file naming one study folder.
bool writeInput(const QString& path, const QString& study)
{
    const QStringList lines = {"[Orvisto]", "Version=4", "# Image File Information", "1", "# ----", "# filenames",
                               study};
    return writeFile(path, lines.join("\r\n").toLocal8Bit() + "\r\n");
}

TEST(HostSecondStart, RunningViewerTakesEachNewStudyAndLives)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();

    QTemporaryDir work, runtime;
    ASSERT_TRUE(work.isValid() && runtime.isValid());
    // Three studies the host hands over one after another; the folders'
    // names carry ".dcm", which is how the host's list names DICOM paths.
    const char* const uids[3] = {"1.2.826.0.1.3680043.9.7433.1.1", "1.2.826.0.1.3680043.9.7433.1.2",
                                 "1.2.826.0.1.3680043.9.7433.1.3"};
    QString studies[3];
    for (int i = 0; i < 3; ++i) {
        PhantomSpec spec;
        spec.cols = 24;
        spec.rows = 20;
        spec.slices = 6 + i;
        spec.seriesUid = uids[i];
        studies[i] = work.filePath(QStringLiteral("study%1.dcm").arg(i));
        QString error;
        ASSERT_FALSE(DicomPhantom::Write(spec, studies[i], &error).isEmpty()) << error.toStdString();
    }
    const QString input = work.filePath("input.txt");
    const QString output = work.filePath("output.ini");
    ASSERT_TRUE(QDir().mkpath(work.filePath("out")));
    ASSERT_TRUE(writeFile(output, "[Output]\r\nFOLDER 'Condole Application' " + work.filePath("out").toLocal8Bit()
                                      + "\r\n"));
    const QStringList hostArguments = {"/read:" + input, "/out:" + output};

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
    // The reader's findings are debugging lines: this test reads them.
    const QString rules = env.value("QT_LOGGING_RULES");
    env.insert("QT_LOGGING_RULES", (rules.isEmpty() ? QString() : rules + ";") + "solvane.dicom.debug=true");
    const auto readsSeries = [](const Viewer& v, const char* uid, int times) {
        return v.log.count(QByteArray("Reading series ") + uid) >= times;
    };

    ASSERT_TRUE(writeInput(input, studies[0]));
    Viewer first;
    first.process.setProcessEnvironment(env);
    first.process.setProcessChannelMode(QProcess::MergedChannels);
    first.process.start(program, hostArguments);
    ASSERT_TRUE(first.process.waitForStarted(30000));
    ASSERT_TRUE(first.waitFor([&] { return readsSeries(first, uids[0], 1); }, 120000)) << first.log.constData();

    // The host starts the viewer again for each new study; the start hands it
    // over and ends, and the running viewer opens it.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(writeInput(input, studies[i]));
        QProcess again;
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(program, hostArguments);
        ASSERT_TRUE(again.waitForStarted(30000));
        const bool handedOver = first.waitFor([&] { return again.state() == QProcess::NotRunning; }, 120000);
        if (!handedOver) {
            again.kill();
            again.waitForFinished(10000);
        }
        ASSERT_TRUE(first.running()) << first.log.constData();
        ASSERT_TRUE(handedOver) << again.readAll().constData() << "\n--- the running viewer:\n"
                                << first.log.constData();
        EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.exitCode(), 0);
        ASSERT_TRUE(first.waitFor([&] { return readsSeries(first, uids[i], 1); }, 120000)) << first.log.constData();
    }

    // A plain start asks for the host's files once more; once that reload
    // has read them, the one before it is over.
    QProcess plain;
    plain.setProcessEnvironment(env);
    plain.setProcessChannelMode(QProcess::ForwardedChannels);
    plain.start(program, QStringList());
    ASSERT_TRUE(plain.waitForStarted(30000));
    EXPECT_TRUE(first.waitFor([&] { return readsSeries(first, uids[2], 2); }, 120000)) << first.log.constData();
    first.waitFor([&] { return plain.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(first.running()) << first.log.constData();
    EXPECT_FALSE(first.log.contains("AddressSanitizer")) << first.log.constData();

    first.process.kill();
    first.process.waitForFinished(10000);
    plain.kill();
    plain.waitForFinished(10000);
}

// A start's exit status and what it said; -1 for one that crashed or never ended.
int runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             const QString& folder, QByteArray* said)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(10000);
        *said = p.readAll();
        return -1;
    }
    *said = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The running viewer listens where every later start looks, whatever the
// runtime folder the session gives: a relative XDG_RUNTIME_DIR is ignored as
// the XDG rules say, one too deep for a socket is passed over (the lock is
// not held where nobody can be reached), and a relative temporary folder does
// not make each working folder another fallback. A viewer that is stopped is
// told from one that answers in StartupProcess.
TEST(SecondStart, EveryStartFindsTheFolderTheRunningViewerListensIn)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QTemporaryDir work, tmp;
    ASSERT_TRUE(work.isValid() && tmp.isValid());
    const auto privateFolder = [](const QString& path) {
        return QDir().mkpath(path)
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString own = QStringLiteral("solvaneViewer-%1").arg(::geteuid());
    // The folders exist and are private from where the viewers start.
    ASSERT_TRUE(privateFolder(work.filePath("relative/path")));
    const QString deep = work.filePath(QString(90, 'd'));
    ASSERT_TRUE(privateFolder(deep));
    ASSERT_GT(QFile::encodeName(deep + "/solvaneViewer.socket").size(), 107);
    for (const char* folder : {"a/tmp", "b/tmp"})
        ASSERT_TRUE(QDir().mkpath(work.filePath(folder)));

    const struct
    {
        const char* what;
        QString xdg;  // null: unset
        QString tmpdir;
        QString firstFolder, secondFolder;  // working folders of the two starts
        QString listensIn;
        QStringList noLockIn;
    } cases[] = {
        {"a relative XDG_RUNTIME_DIR", "relative/path", tmp.path(), work.path(), work.path(),
         QDir(tmp.path()).filePath(own), {work.filePath("relative/path")}},
        {"an XDG_RUNTIME_DIR too deep for a socket", deep, tmp.path(), work.path(), work.path(),
         QDir(tmp.path()).filePath(own), {deep}},
        {"a relative TMPDIR without XDG_RUNTIME_DIR", QString(), "tmp", work.filePath("a"), work.filePath("b"),
         QDir("/tmp").filePath(own), {work.filePath("a/tmp/" + own), work.filePath("b/tmp/" + own)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The machine's own /tmp: one copy of this case at a time, and none
        // while a viewer of this user without a runtime folder runs.
        int machineWide = -1;
        if (c.listensIn.startsWith("/tmp/")) {
            ASSERT_TRUE(QDir(c.listensIn).exists() || privateFolder(c.listensIn));
            machineWide = ::open(QFile::encodeName(c.listensIn).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(machineWide, 0);
            ASSERT_EQ(::flock(machineWide, LOCK_EX), 0);
            QLockFile probe(QDir(c.listensIn).filePath("solvaneViewer.lock"));
            probe.setStaleLockTime(0);
            if (!probe.tryLock(0) && probe.error() == QLockFile::LockFailedError && !probe.removeStaleLockFile()) {
                ::close(machineWide);
                GTEST_SKIP() << "a viewer of this user runs in " << c.listensIn.toStdString();
            }
            probe.unlock();
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (c.xdg.isNull())
            env.remove("XDG_RUNTIME_DIR");
        else
            env.insert("XDG_RUNTIME_DIR", c.xdg);
        env.insert("TMPDIR", c.tmpdir);
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
        QProcessEnvironment firstEnv = env;
        const QString rules = env.value("QT_LOGGING_RULES");
        firstEnv.insert("QT_LOGGING_RULES",
                        (rules.isEmpty() ? QString() : rules + ";") + "solvane.instance.debug=true");

        Viewer first;
        first.process.setProcessEnvironment(firstEnv);
        first.process.setWorkingDirectory(c.firstFolder);
        first.process.setProcessChannelMode(QProcess::MergedChannels);
        first.process.start(program, QStringList());
        EXPECT_TRUE(first.process.waitForStarted(30000));
        EXPECT_TRUE(first.waitFor(
            [&] { return first.log.contains("Listening on") || first.log.contains("Cannot listen"); }, 180000))
            << first.log.constData();
        EXPECT_TRUE(first.log.contains("Listening on \"" + QFile::encodeName(c.listensIn) + "/solvaneViewer.socket\""))
            << first.log.constData();
        for (const QString& folder : c.noLockIn)
            EXPECT_FALSE(QFileInfo::exists(folder + "/solvaneViewer.lock")) << folder.toStdString();

        QByteArray said;
        EXPECT_EQ(runToEnd(program, {}, env, c.secondFolder, &said), 2) << said.constData();
        // Without a runtime folder Qt says so itself too.
        EXPECT_TRUE(said.contains("A solvaneViewer is already running; use that window.\n")) << said.constData();

        first.collect();
        EXPECT_TRUE(first.running()) << first.log.constData();
        EXPECT_FALSE(first.log.contains("AddressSanitizer")) << first.log.constData();
        first.process.kill();
        first.process.waitForFinished(10000);
        if (machineWide >= 0)
            ::close(machineWide);
    }
}

// Everything below a folder, as paths relative to it.
QStringList everythingBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A plain start while a viewer runs opens nothing of its own: it says so on
// the terminal and ends with a status that is not success, also while the
// running viewer's main thread is busy, and so does a start that finds no
// channel to the running viewer. None of them writes anything below its
// base folder.
TEST(SecondStart, APlainStartSaysAViewerRunsAndEndsWithFailure)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString built = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(built)) << built.toStdString();
    QTemporaryDir work, runtime, base;
    ASSERT_TRUE(work.isValid() && runtime.isValid() && base.isValid());
    // The program's base folder is its own folder's parent: a copy in a
    // fresh one shows what a start writes there.
    ASSERT_TRUE(QDir(base.path()).mkdir("bin"));
    const QString program = base.filePath("bin/solvaneViewer");
    ASSERT_TRUE(QFile::copy(built, program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 16;
    spec.slices = 4;
    const QString study = work.filePath("other-study");
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(spec, study, &error).isEmpty()) << error.toStdString();

    // This process stands for the running viewer.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        sys::SingleInstance running;
        ASSERT_EQ(running.start(), sys::SingleInstance::Role::Primary);
        int reloads = 0;
        QObject::connect(&running, &sys::SingleInstance::reloadRequested, [&] { ++reloads; });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
        // turning: whether the running side turns its event loop meanwhile;
        // without it the running viewer is as one whose main thread is busy.
        const auto start = [&](const QStringList& arguments, QByteArray* output, bool turning = true) {
            QProcess again;
            again.setProcessEnvironment(env);
            again.setProcessChannelMode(QProcess::MergedChannels);
            again.start(program, arguments);
            EXPECT_TRUE(again.waitForStarted(30000));
            QDeadlineTimer deadline(180000);
            while (again.state() != QProcess::NotRunning && !deadline.hasExpired()) {
                again.waitForFinished(20);
                if (turning)
                    QCoreApplication::processEvents();
            }
            if (again.state() != QProcess::NotRunning) {
                again.kill();
                again.waitForFinished(10000);
                ADD_FAILURE() << "the second start did not end";
            }
            *output = again.readAll();
            return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
        };

        QByteArray said;
        EXPECT_EQ(start({study}, &said), 2) << said.constData();
        EXPECT_TRUE(said.contains("already running")) << said.constData();
        EXPECT_TRUE(said.contains(QFile::encodeName(study))) << said.constData();
        EXPECT_EQ(start({}, &said), 2) << said.constData();
        EXPECT_TRUE(said.contains("already running")) << said.constData();
        QDeadlineTimer heard(60000);
        while (reloads < 2 && !heard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(reloads, 2);

        // The running viewer's main thread is busy (opening a study, in a
        // dialog) the whole time: the start is answered all the same, and the
        // reload follows when the main thread is free.
        EXPECT_EQ(start({study}, &said, false), 2) << said.constData();
        EXPECT_TRUE(said.contains("already running")) << said.constData();
        EXPECT_EQ(reloads, 2);
        QDeadlineTimer followed(60000);
        while (reloads < 3 && !followed.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(reloads, 3);

        // The terminal shows the one message, no developer line.
        const QByteArray deaf = "A solvaneViewer is already running, but it does not answer. Close it and start again.\n";

        // The running viewer holds its lock but its channel is gone.
        const QString socket = sys::SingleInstance::serverPath();
        ASSERT_TRUE(QFile::remove(socket));
        EXPECT_EQ(start({study}, &said), 3) << said.constData();
        EXPECT_EQ(said, deaf);

        // A folder with something in it stands there, which is not the
        // viewer's to clear: it is named, and left as it is.
        ASSERT_TRUE(QDir().mkpath(socket + "/kept"));
        EXPECT_EQ(start({study}, &said), 3) << said.constData();
        EXPECT_EQ(said, QString("A solvaneViewer is already running, but it does not answer: %1 stands where it "
                                "listens (it is a folder with something in it). Close the running viewer, have %1 "
                                "removed and start again.\n")
                            .arg(QDir::toNativeSeparators(socket))
                            .toLocal8Bit());
        EXPECT_TRUE(QFileInfo(socket + "/kept").isDir());
        ASSERT_TRUE(QDir(socket).removeRecursively());
    }
    EXPECT_EQ(everythingBelow(base.path()).join(", ").toStdString(), "bin, bin/solvaneViewer");
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
