#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString viewerProgram()
{
    const QByteArray bin = qgetenv("SOLVANE_BINARY_DIR");
    const QString dir = bin.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                      : QString::fromLocal8Bit(bin) + "/bin";
    return QDir(dir).filePath("solvaneViewer");
}

bool waitFinished(QProcess& p, int ms)
{
    QDeadlineTimer deadline(ms);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        p.waitForFinished(50);
    return p.state() == QProcess::NotRunning;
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, QStringList());
    ASSERT_TRUE(first.waitForStarted(30000));
    // The running instance owns its lock and socket once it is up.
    QDeadlineTimer up(60000);
    while (QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() < 2
           && !up.hasExpired() && first.state() == QProcess::Running)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(first.state(), QProcess::Running);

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

    first.kill();
    first.waitForFinished(10000);
    second.waitForFinished(10000);
}

} // namespace
