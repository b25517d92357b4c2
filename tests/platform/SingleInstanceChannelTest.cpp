// The running instance's channel under the host's second starts: the reload
// turns the event loop (its dialogs), clients leave meanwhile, and clients
// that never speak must not close the channel.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "SysTestSupport.h"
#include "platform/sys/SingleInstance.h"

using sys::SingleInstance;

namespace {

const char kRoleVariable[] = "SOLVANE_CHANNEL_CHILD";
const char kChildTest[] = "SingleInstanceChannelChild.RunsOnlyAsSecondProcess";
const char kIdleCountVariable[] = "SOLVANE_CHANNEL_IDLE";

// Said on the child's output for the parent to read.
void tellParent(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The running viewer whose main thread hangs on a lock another thread holds
// while its other threads (the listener's among them) run on; the parent is
// the second start. The lock goes when the parent says so on our input.
void runWithHungMainThread()
{
    SingleInstance instance;
    ASSERT_EQ(instance.start(), SingleInstance::Role::Primary);
    int reloads = 0;
    QObject::connect(&instance, &SingleInstance::reloadRequested, [&] { ++reloads; });
    std::atomic<int> left{0};
    QObject::connect(&instance, &SingleInstance::clientLeft, &instance, [&] { ++left; }, Qt::DirectConnection);

    std::mutex held;
    std::atomic<bool> taken{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(held);
        taken = true;
        // Longer than a live main thread is ever silent.
        std::this_thread::sleep_for(std::chrono::milliseconds(SingleInstance::AliveWindowMs + 1000));
        tellParent("HUNG");
        char word[16];
        std::fgets(word, sizeof word, stdin);
    });
    while (!taken)
        std::this_thread::yield();
    held.lock();  // the main thread stands here, turning nothing
    held.unlock();
    holder.join();
    // Whatever was queued for the main thread meanwhile has run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 0) << "a request nobody was answered for reloaded";
    tellParent("ALIVE");
    // The parent's next start is heard and reloads, once.
    ASSERT_TRUE(systest::waitUntil([&] { return reloads > 0 && left >= 2; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
}

// The second process: connections that never speak, then a host's start; or
// the running viewer whose main thread hangs.
TEST(SingleInstanceChannelChild, RunsOnlyAsSecondProcess)
{
    const QByteArray role = qgetenv(kRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "started by the channel tests only";
    if (role == "hung-main-thread") {
        runWithHungMainThread();
        return;
    }
    ASSERT_EQ(role, "idle-then-notify");
    // The parent's lowered limit is not ours.
    struct rlimit files;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    const int idle = qEnvironmentVariableIntValue(kIdleCountVariable);
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < idle; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(SingleInstance::serverPath());
        // The server may already have closed an older one: only the connecting counts.
        held.back()->waitForConnected(5000);
    }
    SingleInstance instance;
    EXPECT_EQ(instance.start(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(instance.notifyRunningInstance());
}

// Turns a real event loop (as a modal dialog does, deleting what was
// deleted later) until done.
void turnEventLoopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

class SingleInstanceChannel : public ::testing::Test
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
        if (m_savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    // A client that asks for a reload and leaves.
    static void askAndLeave(QLocalSocket& client)
    {
        client.connectToServer(SingleInstance::serverPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(QByteArray(SingleInstance::ReloadMessage) + "\n");
        ASSERT_TRUE(client.waitForBytesWritten(5000));
        client.disconnectFromServer();
    }

    // Takes the channel and counts the connections it has let go of.
    void startFirst(SingleInstance& first)
    {
        ASSERT_EQ(first.start(), SingleInstance::Role::Primary);
        // Counted in the listener thread, where it is emitted: a reload that
        // turns our event loop sees it at once.
        QObject::connect(&first, &SingleInstance::clientLeft, &first, [this] { ++m_left; }, Qt::DirectConnection);
    }

    QTemporaryDir m_runtime;
    std::atomic<int> m_left{0};
    QByteArray m_savedRuntime;
};

// The host's second start asks and leaves while the viewer reloads; the
// channel must not read the client it has deleted meanwhile.
TEST_F(SingleInstanceChannel, ClientLeavingDuringTheReloadIsNotReadAfterIt)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    int reloads = 0;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] {
        ++reloads;
        // Until the client of this reload's request has left.
        turnEventLoopUntil([&] { return m_left >= reloads; });
    });
    // Several lines in one go: the channel reads on after the first.
    QLocalSocket client;
    client.connectToServer(SingleInstance::serverPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(QByteArray(SingleInstance::ReloadMessage) + "\nnoise\n" + SingleInstance::ReloadMessage + "\n");
    ASSERT_TRUE(client.waitForBytesWritten(5000));
    client.disconnectFromServer();

    ASSERT_TRUE(systest::waitUntil([&] { return reloads > 0 && m_left == 1; }, 20000));
    // Both lines came before the reload began: one reload reads the files.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);

    // And the channel still answers.
    QLocalSocket next;
    askAndLeave(next);
    EXPECT_TRUE(systest::waitUntil([&] { return reloads == 2; }, 20000));
}

// A line is a request only when it is exactly one: a long line whose tail
// holds the request words, or words with more on their line, ask nothing.
TEST_F(SingleInstanceChannel, OnlyALineThatIsExactlyTheRequestReloads)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    int reloads = 0;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] { ++reloads; });
    // Each case is judged once the channel let its connection go.

    const QByteArray words(SingleInstance::ReloadMessage);
    const QByteArray cases[] = {
        QByteArray(256, 'x') + words + "\n",
        QByteArray(255, 'x') + " " + words + "\n",
        QByteArray(4000, 'x') + words + "\n" + words + "\n",
        "junk " + words + "\n",
        words + " junk\n",
        words.left(words.size() - 1) + "\n",
    };
    int sent = 0;
    for (const QByteArray& bytes : cases) {
        ++sent;
        QLocalSocket client;
        client.connectToServer(SingleInstance::serverPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(bytes);
        client.waitForBytesWritten(5000);
        client.disconnectFromServer();
        ASSERT_TRUE(systest::waitUntil([&] { return m_left == sent; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(reloads, 0) << bytes.left(40).constData() << "... (" << bytes.size() << " bytes)";
    }

    QLocalSocket next;
    askAndLeave(next);
    EXPECT_TRUE(systest::waitUntil([&] { return reloads == 1; }, 20000));
}

// A request that comes while the viewer reloads follows that reload; it
// never starts a second one inside it.
TEST_F(SingleInstanceChannel, RequestDuringAReloadFollowsIt)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    int reloads = 0, depth = 0, deepest = 0;
    QLocalSocket second;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] {
        ++reloads;
        ++depth;
        deepest = std::max(deepest, depth);
        if (reloads == 1) {
            askAndLeave(second);
            // Until the second request has been read and its client is gone.
            turnEventLoopUntil([&] { return m_left == 2; });
            EXPECT_EQ(reloads, 1);
        }
        --depth;
    });
    QLocalSocket client;
    askAndLeave(client);
    ASSERT_TRUE(systest::waitUntil([&] { return reloads >= 2; }, 20000));
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(deepest, 1);
}

// A request while the viewer opens a study (its progress turns the event
// loop) waits until the open is over.
TEST_F(SingleInstanceChannel, RequestWhileBusyWaitsForTheWorkToEnd)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    bool busy = true;
    first.setBusyCheck([&] { return busy; });
    int reloads = 0;
    bool reloadedWhileBusy = false;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] {
        ++reloads;
        reloadedWhileBusy = reloadedWhileBusy || busy;
    });
    QLocalSocket client, another;
    askAndLeave(client);
    askAndLeave(another);
    // Both requests read and their clients gone, the work still going on.
    turnEventLoopUntil([&] { return m_left == 2; });
    ASSERT_EQ(m_left.load(), 2);
    EXPECT_EQ(reloads, 0);

    busy = false;
    EXPECT_TRUE(systest::waitUntil([&] { return reloads > 0; }, 20000));
    EXPECT_FALSE(reloadedWhileBusy);
}

// The main thread may be opening a study or waiting in a dialog for longer
// than a second start waits: the request is answered all the same, and the
// reload runs once the main thread is free.
TEST_F(SingleInstanceChannel, BusyMainThreadStillAnswersAndReloadsAfterwards)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    int reloads = 0;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] { ++reloads; });

    QProcessEnvironment env = systest::childEnvironment(kRoleVariable, QStringLiteral("idle-then-notify"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QLatin1String(kIdleCountVariable), QStringLiteral("0"));
    // Our main thread stands still until the child has ended.
    const systest::ChildRun child = systest::runSelf(kChildTest, env, 120000, false);
    EXPECT_TRUE(child.passed()) << child.output.constData();
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(systest::waitUntil([&] { return reloads == 1; }, 20000));
}

// A viewer whose main thread is stopped or deadlocked while its other
// threads run has not taken a request: the second start is not answered and
// fails, and nothing is reloaded, not even once the main thread is free again.
TEST_F(SingleInstanceChannel, HungMainThreadLeavesTheRequestUnanswered)
{
    QProcess running;
    running.setProcessEnvironment(systest::childEnvironment(kRoleVariable, QStringLiteral("hung-main-thread")));
    QProcessEnvironment env = running.processEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=") + kChildTest, QStringLiteral("--gtest_color=no")});
    ASSERT_TRUE(running.waitForStarted(30000));
    QByteArray said;
    const auto saw = [&](const char* line) {
        return systest::waitUntil(
            [&] {
                said += running.readAll();
                return said.contains(line) || running.state() == QProcess::NotRunning;
            },
            120000)
            && said.contains(line);
    };
    const auto end = [&] {
        if (!running.waitForFinished(60000))
            running.kill();
        running.waitForFinished(10000);
        said += running.readAll();
    };
    if (!saw("HUNG")) {
        end();
        FAIL() << said.constData();
    }

    SingleInstance second;
    EXPECT_EQ(second.start(), SingleInstance::Role::Secondary);
    EXPECT_FALSE(second.notifyRunningInstance());

    running.write("go\n");
    const bool alive = saw("ALIVE");
    EXPECT_TRUE(alive) << said.constData();
    if (alive)
        EXPECT_TRUE(second.notifyRunningInstance());
    end();
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test.")) << said.constData();
}

// Clients that connect and never speak, more than the process may hold
// files: the channel drops the oldest and stays open for the host's start.
TEST_F(SingleInstanceChannel, IdleClientsNeverCloseTheChannel)
{
    SingleInstance first;
    ASSERT_NO_FATAL_FAILURE(startFirst(first));
    int reloads = 0;
    QObject::connect(&first, &SingleInstance::reloadRequested, [&] { ++reloads; });

    // Few files to spare, as a process that has used up its limit.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size();
    struct rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(open + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    QProcessEnvironment env = systest::childEnvironment(kRoleVariable, QStringLiteral("idle-then-notify"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QLatin1String(kIdleCountVariable), QStringLiteral("150"));
    const systest::ChildRun child = systest::runSelf(kChildTest, env);
    EXPECT_TRUE(child.passed()) << child.output.constData();
    EXPECT_TRUE(systest::waitUntil([&] { return reloads == 1; }, 20000));

    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    // The next start is still heard.
    QLocalSocket next;
    askAndLeave(next);
    EXPECT_TRUE(systest::waitUntil([&] { return reloads == 2; }, 20000));
}

} // namespace
