/*
 * Checks how SingleInstance decides which process is the running one, how a later start reaches
 * it, and where its socket and locks live. Tests that need a second process run this same program
 * again with a role in its environment, and the child test acts on that role. The fixture gives
 * each test a runtime folder of its own through XDG_RUNTIME_DIR, which parent and child must share
 * to meet at the same socket and locks. An instance holds its role for as long as the object
 * lives, so the blocks around instances in the tests matter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "SysTestSupport.h"
#include "platform/sys/SingleInstance.h"

using sys::SingleInstance;

namespace {

const char kRoleVariable[] = "SOLVANE_SINGLE_INSTANCE_CHILD";
// Must match the suite and test name of the child test below, since runChild picks the test to run
// by this string.
const char kChildTest[] = "SingleInstanceChild.RunsOnlyAsSecondProcess";

// The second process: what it does depends on the role it was given.
TEST(SingleInstanceChild, RunsOnlyAsSecondProcess)
{
    const QByteArray role = qgetenv(kRoleVariable);
    // In an ordinary run of all tests no role is set, and the child test steps aside.
    if (role.isEmpty())
        GTEST_SKIP() << "started by the other single-instance tests only";

    SingleInstance instance;
    if (role == "notify") {
        // The parent holds the channel, so start() must give Secondary before the request is sent.
        EXPECT_EQ(instance.start(), SingleInstance::Role::Secondary);
        EXPECT_TRUE(instance.notifyRunningInstance());
    } else if (role == "host") {
        // The parent holds the host lock: it must be visible from here, and an attempt to take it
        // must fail.
        EXPECT_TRUE(instance.isHostInstanceRunning());
        EXPECT_FALSE(instance.lockHostInstance());
    } else if (role == "crash") {
        // SIGKILL cannot be caught, so the destructor of instance does not run and the socket file
        // stays on disk for the parent to find.
        ASSERT_EQ(instance.start(), SingleInstance::Role::Primary);
        ASSERT_TRUE(instance.lockHostInstance());
        // Die holding both locks and the socket, as a crash would.
        ::kill(::getpid(), SIGKILL);
    } else {
        // A mistyped role fails here instead of passing as a child that did nothing.
        FAIL() << "unknown role " << role.constData();
    }
}

// Keeps the tests away from a viewer the user may have running, whose socket and locks lie in the
// real runtime folder.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void TearDown() override
    {
        // A null array means the variable was not set at all, which differs from set but empty;
        // each is put back as it was.
        if (m_savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    systest::ChildRun runChild(const char* role)
    {
        QProcessEnvironment env = systest::childEnvironment(kRoleVariable, QLatin1String(role));
        // Without the same folder the child would look for its socket elsewhere and not find the
        // parent's instance.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return systest::runSelf(kChildTest, env);
    }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
};

TEST_F(SingleInstanceTest, SecondStartReachesTheRunningInstance)
{
    SingleInstance first;
    ASSERT_EQ(first.start(), SingleInstance::Role::Primary);
    int reloads = 0;
    // Connected before the child starts, so that no reload can be missed.
    QObject::connect(&first, &SingleInstance::reloadRequested, [&reloads] { ++reloads; });

    const systest::ChildRun second = runChild("notify");
    EXPECT_TRUE(second.passed()) << second.output.constData();
    // The child's success shows that it was answered; the reload itself may run only while this
    // thread waits here.
    EXPECT_TRUE(systest::waitUntil([&reloads] { return reloads > 0; }, 10000));
    EXPECT_EQ(reloads, 1);

    // Within one process a second object finds the first as well.
    SingleInstance again;
    EXPECT_EQ(again.start(), SingleInstance::Role::Secondary);
}

TEST_F(SingleInstanceTest, NobodyListensWhenNoInstanceRuns)
{
    // start() is not called and the folder is fresh, so nothing listens and the request must come
    // back as false.
    SingleInstance alone;
    EXPECT_FALSE(alone.notifyRunningInstance(500));
}

TEST_F(SingleInstanceTest, SocketBelongsToTheUserAndIsClosedToOthers)
{
    SingleInstance first;
    ASSERT_EQ(first.start(), SingleInstance::Role::Primary);
    const QString path = SingleInstance::serverPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(m_runtime.path()).absolutePath());

    struct stat st;
    // lstat looks at the entry itself, so a link to a socket would not pass for one.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    // Root ignores mode bits, so the bits themselves are what shuts others out.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 0777);
    // A mode of 0 would also pass the check above; at least one owner bit must remain.
    EXPECT_NE(st.st_mode & S_IRWXU, 0u);
}

TEST_F(SingleInstanceTest, RuntimeFolderFallsBackToAPrivateFolderOfTheUser)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString expected = QDir(tmp.path()).filePath(QStringLiteral("solvaneViewer-%1").arg(::geteuid()));

    // An existingMode of -1 means that the folder is not there beforehand; other values are the
    // mode it is given. Where usable is false, runtimeFolder() must be empty and start() must give
    // Unavailable.
    struct Case { const char* what; int existingMode; bool usable; };
    const Case cases[] = {
        {"created", -1, true},
        {"already ours and private", 0700, true},
        {"open to others", 0777, false},
        {"open to the group", 0750, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, or its folder and mode would carry over into this one.
        QDir(expected).removeRecursively();
        if (c.existingMode >= 0) {
            ASSERT_TRUE(QDir().mkpath(expected));
            // mkpath is subject to the umask, so chmod sets the exact mode that the case asks for.
            ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), c.existingMode), 0);
        }
        EXPECT_EQ(SingleInstance::runtimeFolder(), c.usable ? expected : QString());
        SingleInstance instance;
        EXPECT_EQ(instance.start(),
                  c.usable ? SingleInstance::Role::Primary : SingleInstance::Role::Unavailable);
    }
    struct stat st;
    // The last case left a folder of mode 0750, which would be refused. Once it is gone,
    // runtimeFolder() itself has to create a new one, without any start().
    QDir(expected).removeRecursively();
    ASSERT_FALSE(SingleInstance::runtimeFolder().isEmpty());
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A temporary folder that is not the same from every working folder, or
    // that no socket path fits below, gives way to /tmp.
    const QString deep = QDir(tmp.path()).filePath(QString(100, 'd'));
    // The folder exists, so it is its length and not its absence that rules it out.
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString& tmpdir : {QStringLiteral("relative/tmp"), deep}) {
        SCOPED_TRACE(tmpdir.toStdString());
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        EXPECT_EQ(SingleInstance::runtimeFolder().toStdString(),
                  QStringLiteral("/tmp/solvaneViewer-%1").arg(::geteuid()).toStdString());
    }

    // TearDown restores XDG_RUNTIME_DIR but not TMPDIR, so this test does it itself.
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

// Whatever of the program's own lies where the socket goes (this user's, no
// more than a file, a link or an empty folder) is cleared by the instance
// that takes the lock, which then listens; a link goes itself, never what it
// leads to. What is not its own (another user's, a folder with something in
// it) stays as it is, and a second start is told why.
TEST_F(SingleInstanceTest, WhatStandsWhereTheSocketGoesIsClearedOnlyWhereItIsOwn)
{
    enum Kind { EmptyFolder, File, Link, FullFolder, OthersFile };
    const struct
    {
        const char* what;
        Kind kind;
        // When set, this is also the text that socketObstacle() must contain.
        const char* stays; // why it stays; null: cleared
    } cases[] = {{"an empty folder", EmptyFolder, nullptr},
                 {"a file", File, nullptr},
                 {"a link to a file elsewhere", Link, nullptr},
                 {"a folder with a file in it", FullFolder, "a folder with something in it"},
                 {"another user's file", OthersFile, "belongs to another user"}};
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString kept = QDir(elsewhere.path()).filePath(QStringLiteral("kept"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = SingleInstance::serverPath();
        ASSERT_EQ(QFileInfo(path).absolutePath(), QDir(m_runtime.path()).absolutePath());
        const QByteArray native = QFile::encodeName(path);
        const auto write = [](const QString& file) {
            QFile f(file);
            // True only when all 5 bytes of "kept\n" were written.
            return f.open(QIODevice::WriteOnly) && f.write("kept\n") == 5;
        };
        switch (c.kind) {
        case EmptyFolder: ASSERT_TRUE(QDir().mkdir(path)); break;
        case File: ASSERT_TRUE(write(path)); break;
        case Link:
            // The target has to exist, so that its loss would show if clearing followed the link.
            ASSERT_TRUE(write(kept));
            ASSERT_TRUE(QFile::link(kept, path));
            break;
        case FullFolder:
            ASSERT_TRUE(QDir().mkdir(path));
            ASSERT_TRUE(write(path + QStringLiteral("/inside")));
            break;
        case OthersFile:
            ASSERT_TRUE(write(path));
            // Skipping leaves the whole test, not just this case, so the case has to stay last in
            // the table.
            if (::chown(native.constData(), 65534, 65534) != 0)
                GTEST_SKIP() << "only root can give a file to another user";
            break;
        }
        {
            SingleInstance first;
            // The role comes from the lock and not from the socket: first is Primary even where
            // the obstacle stays and it cannot listen.
            ASSERT_EQ(first.start(), SingleInstance::Role::Primary);
            struct stat st;
            // Without following links, so a link still in the way is seen as a link.
            ASSERT_EQ(::lstat(native.constData(), &st), 0);
            if (!c.stays) {
                EXPECT_TRUE(S_ISSOCK(st.st_mode)) << std::oct << st.st_mode;
                EXPECT_EQ(SingleInstance::socketObstacle(), QString());
                int reloads = 0;
                QObject::connect(&first, &SingleInstance::reloadRequested, [&reloads] { ++reloads; });
                // A full request from another process shows that the new socket is really listened
                // on, not merely present.
                const systest::ChildRun second = runChild("notify");
                EXPECT_TRUE(second.passed()) << second.output.constData();
                EXPECT_TRUE(systest::waitUntil([&reloads] { return reloads > 0; }, 10000));
            } else {
                EXPECT_FALSE(S_ISSOCK(st.st_mode));
                EXPECT_TRUE(SingleInstance::socketObstacle().contains(QLatin1String(c.stays)))
                    << SingleInstance::socketObstacle().toStdString();
                SingleInstance again;
                // The lock is still held by first, so this start is Secondary, yet its request
                // fails because no socket answers.
                EXPECT_EQ(again.start(), SingleInstance::Role::Secondary);
                EXPECT_FALSE(again.notifyRunningInstance(500));
            }
        }
        // By now first is destroyed, so these checks cover what it did on leaving as well as on
        // starting.
        if (c.kind == Link) {
            EXPECT_TRUE(QFileInfo(kept).isFile()) << "what the link led to went with it";
        }
        if (c.kind == FullFolder) {
            EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isFile()) << "the folder's content went";
        }
        if (c.kind == OthersFile) {
            EXPECT_TRUE(QFileInfo(path).isFile()) << "another user's file went";
        }
        // The next case starts on a clear place.
        QFile::remove(path + QStringLiteral("/inside"));
        // rmdir takes only an empty folder, hence the file inside goes first. Calls that do not
        // fit the kind of this case simply fail, and the check below judges the outcome.
        QDir().rmdir(path);
        QFile::remove(path);
        // exists() follows links and would miss a dangling one, so isSymLink() is asked too.
        ASSERT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    }
}

TEST_F(SingleInstanceTest, HostStartLockIsHeldAcrossProcesses)
{
    {
        // The block ends the life of hostStarted, and with it the lock, before later asks for it.
        SingleInstance hostStarted;
        EXPECT_FALSE(hostStarted.isHostInstanceRunning());
        ASSERT_TRUE(hostStarted.lockHostInstance());
        // The owner sees its own lock as a running host instance too, not only other processes do.
        EXPECT_TRUE(hostStarted.isHostInstanceRunning());

        const systest::ChildRun second = runChild("host");
        EXPECT_TRUE(second.passed()) << second.output.constData();
    }
    // Released with its owner.
    SingleInstance later;
    EXPECT_FALSE(later.isHostInstanceRunning());
    EXPECT_TRUE(later.lockHostInstance());
}

TEST_F(SingleInstanceTest, LocksOfACrashedInstanceAreTakenOver)
{
    const systest::ChildRun crashed = runChild("crash");
    ASSERT_TRUE(crashed.finished);
    // A failed assertion in the child would end it normally; CrashExit shows that it got as far as
    // the kill.
    ASSERT_EQ(crashed.status, QProcess::CrashExit) << crashed.output.constData();
    // Makes sure there is a dead socket to replace, or the takeover below would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::serverPath()));

    SingleInstance next;
    // The lock must count as free although its owner had no chance to release it.
    EXPECT_FALSE(next.isHostInstanceRunning());
    ASSERT_EQ(next.start(), SingleInstance::Role::Primary);
    EXPECT_TRUE(next.lockHostInstance());

    // The socket the dead instance left behind was replaced by a live one.
    int reloads = 0;
    QObject::connect(&next, &SingleInstance::reloadRequested, [&reloads] { ++reloads; });
    const systest::ChildRun second = runChild("notify");
    EXPECT_TRUE(second.passed()) << second.output.constData();
    EXPECT_TRUE(systest::waitUntil([&reloads] { return reloads > 0; }, 10000));
}

} // namespace
