#pragma once

// Helpers of the system-service tests: running this test executable again as a
// second process, and waiting on the event loop without QtTest.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

namespace systest {

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct ChildRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray output;

    // The child ran the one selected test and it passed.
    bool passed() const
    {
        return finished && status == QProcess::NormalExit && exitCode == 0
            && output.contains("[  PASSED  ] 1 test.");
    }
};

// Runs one test of this executable in a new process with env, keeping our event
// loop turning meanwhile so that servers in this process answer it (unless
// turning is false: then our main thread stands still as one that is busy).
inline ChildRun runSelf(const QString& testName, const QProcessEnvironment& env, int timeoutMs = 60000,
                        bool turning = true)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_color=no")});
    ChildRun run;
    if (!p.waitForStarted(timeoutMs))
        return run;
    run.finished = turning ? waitUntil([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs)
                           : p.waitForFinished(timeoutMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.status = p.exitStatus();
    run.exitCode = p.exitCode();
    run.output = p.readAll();
    return run;
}

// Our environment, headless, with the given changes.
inline QProcessEnvironment childEnvironment(const QString& roleVariable, const QString& role)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child's verdict is its test result; Qt's offscreen plugin keeps its
    // screen objects to the end, which LeakSanitizer would turn into a failure.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    env.insert(roleVariable, role);
    return env;
}

} // namespace systest
