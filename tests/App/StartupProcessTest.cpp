#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

#include "App/ViewerProgram.h"

namespace {

bool waitFinished(QProcess& p, int ms)
{
    QDeadlineTimer deadline(ms);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        p.waitForFinished(50);
    return p.state() == QProcess::NotRunning;
}

// The viewer's own runtime folder (its lock and socket) and no leak report.
QProcessEnvironment ViewerEnvironment(const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
    return env;
}

// A second plain start hands over to the running viewer and ends, saying so
// with status 2, instead of running beside it (both would write the
// configuration file).
TEST(StartupProcess, SecondPlainStartHandsOverAndExits)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QTemporaryDir runtime;
    const QProcessEnvironment env = ViewerEnvironment(runtime.path());

    QProcess first;
    QProcessEnvironment firstEnv = env;
    const QString rules = env.value("QT_LOGGING_RULES");
    firstEnv.insert("QT_LOGGING_RULES", (rules.isEmpty() ? QString() : rules + ";") + "solvane.instance.debug=true");
    first.setProcessEnvironment(firstEnv);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, QStringList());
    ASSERT_TRUE(first.waitForStarted(30000));
    // The running instance listens once it is up, however long a busy
    // machine makes that take.
    QByteArray firstSaid;
    while (!firstSaid.contains("Listening on") && !firstSaid.contains("Cannot listen")
           && first.state() == QProcess::Running) {
        first.waitForReadyRead(50);
        firstSaid += first.readAll();
    }
    ASSERT_EQ(first.state(), QProcess::Running) << firstSaid.constData();
    ASSERT_TRUE(firstSaid.contains("Listening on")) << firstSaid.constData();

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program, QStringList());
    ASSERT_TRUE(second.waitForStarted(30000));
    const bool ended = waitFinished(second, 90000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A running viewer that is stopped still has its connection taken by the
    // system, but never answers: the start says so and ends with 3.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess third;
    third.setProcessEnvironment(env);
    third.setProcessChannelMode(QProcess::MergedChannels);
    third.start(program, QStringList());
    ASSERT_TRUE(third.waitForStarted(30000));
    const bool thirdEnded = waitFinished(third, 90000);
    ::kill(pid_t(first.processId()), SIGCONT);
    if (!thirdEnded)
        third.kill();
    EXPECT_TRUE(thirdEnded);
    const QByteArray said = third.readAll();
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 3) << said.constData();
    EXPECT_TRUE(said.contains("does not answer")) << said.constData();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
    second.waitForFinished(10000);
    third.waitForFinished(10000);
}

// Whether the screen shows anything but its empty background.
bool ScreenShowsAWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull())
        return false;
    const QRgb background = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

// A plain start without a study writes nothing on its terminal: the debugging
// lines (the installed version among them) are off unless asked for.
TEST(StartupProcess, APlainStartWritesNothingOnTheTerminal)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    ASSERT_FALSE(ScreenShowsAWindow()) << "the screen is not empty before the start";
    QTemporaryDir runtime;
    const QProcessEnvironment env = ViewerEnvironment(runtime.path());

    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.start(program, QStringList());
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // Up to its window on the screen, drawn: everything before the event loop has run.
    QDeadlineTimer up(180000);
    while (!ScreenShowsAWindow() && !up.hasExpired() && viewer.state() == QProcess::Running)
        viewer.waitForFinished(200);
    const bool shown = viewer.state() == QProcess::Running && ScreenShowsAWindow();
    viewer.kill();
    viewer.waitForFinished(10000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QString::fromLocal8Bit(viewer.readAll()).toStdString(), "");
}

} // namespace
