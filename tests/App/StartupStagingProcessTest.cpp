#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "App/ViewerProgram.h"

namespace {

// The start clears what an earlier export left in its staging folder: where
// a link stands in its place, the link goes and the folder it points to
// keeps what it holds.
TEST(StartupProcess, TheStagingFolderIsClearedWithoutFollowingALink)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString program = viewerProgram();
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QTemporaryDir dir;
    const QString precious = dir.filePath("precious");
    ASSERT_TRUE(QDir().mkpath(precious));
    {
        QFile keep(precious + "/keep.txt");
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
    }
    const QString cache = dir.filePath("cache");
    const QString staging = cache + "/solvaneViewer/miniViewer";
    ASSERT_TRUE(QDir().mkpath(cache + "/solvaneViewer"));
    ASSERT_TRUE(QFile::link(precious, staging));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", cache);
    // A runtime folder of its own, private as the system makes it: the
    // start is the first instance whatever else runs on the machine.
    const QString runtime = dir.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    env.insert("XDG_RUNTIME_DIR", runtime);
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? QString("detect_leaks=0") : asan + ":detect_leaks=0");
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(program, QStringList());
    ASSERT_TRUE(viewer.waitForStarted(30000));
    // Until the start has dealt with the staging folder one way or the other.
    QDeadlineTimer deadline(120000);
    while (QFileInfo(staging).isSymLink() && QFileInfo::exists(precious + "/keep.txt") && !deadline.hasExpired()
           && viewer.state() == QProcess::Running)
        viewer.waitForFinished(50);
    viewer.kill();
    viewer.waitForFinished(10000);

    EXPECT_TRUE(QFileInfo::exists(precious + "/keep.txt"));
    EXPECT_FALSE(QFileInfo(staging).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(staging));
}

} // namespace
