// The running instance's channel on what clients of the same user may send:
// the corpus of requests, then a bounded, deterministic run of mutations,
// sent in pieces by clients that leave, vanish or stay; the reload turns the
// event loop as the viewer's dialogs do. No crash; no more reloads than
// reads that found a request; the next start is still heard.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/sys/SingleInstance.h"

using sys::SingleInstance;

namespace {

class RequestMutator : public fuzz::TextMutator
{
public:
    explicit RequestMutator(uint64_t seed)
        : TextMutator(seed, {"0", "-1", "4294967296"},
                      {"\n", "\r\n", "\r", "\x01", "reload interlock files\n", " ", "\xff"}, 300)
    {
    }
    uint64_t pick(uint64_t n) { return next() % n; }
};

// Turns the event loop as a dialog would, for a few turns.
void turnEventLoop()
{
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
}

// The lines of the bytes the instance takes for a request.
int requestLines(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    int n = 0;
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed() == SingleInstance::ReloadMessage)
            ++n;
    return n;
}

} // namespace

TEST(SingleInstanceFuzz, ChannelSurvivesWhatClientsSend)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        SingleInstance instance;
        ASSERT_EQ(instance.start(), SingleInstance::Role::Primary);
        int reloads = 0;
        QObject::connect(&instance, &SingleInstance::reloadRequested, [&] {
            ++reloads;
            for (int i = 0; i < 3; ++i)
                turnEventLoop();
        });

        const auto corpus = fuzz::ReadCorpus(QStringLiteral("single-instance"));
        ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
        RequestMutator mutator(0x51a91e);
        std::vector<std::unique_ptr<QLocalSocket>> staying;
        int asking = 0;
        const int rounds = 300;
        for (int round = -int(corpus.size()); round < rounds; ++round) {
            const bool plain = round < 0;
            const auto& seed = corpus[size_t(plain ? round + int(corpus.size()) : round) % corpus.size()];
            const QByteArray bytes = plain ? seed.second : mutator.mutate(seed.second);

            auto client = std::make_unique<QLocalSocket>();
            client->connectToServer(SingleInstance::serverPath());
            ASSERT_TRUE(client->waitForConnected(5000)) << seed.first.toStdString() << " round " << round;
            // All at once, leaving before the instance has read it (as a
            // host's start does), or in one to three pieces, the event loop
            // turning between them.
            const bool leaveAtOnce = mutator.pick(3) == 0;
            const int pieces = leaveAtOnce ? 1 : 1 + int(mutator.pick(3));
            for (int p = 0; p < pieces; ++p) {
                const int from = bytes.size() * p / pieces, to = bytes.size() * (p + 1) / pieces;
                client->write(bytes.mid(from, to - from));
                client->flush();
                if (!leaveAtOnce)
                    turnEventLoop();
            }
            // What one read finds asks for one reload at most.
            asking += std::min(requestLines(bytes), pieces);
            if (leaveAtOnce) {
                client->waitForBytesWritten(1000);
                client->disconnectFromServer();
            }
            switch (mutator.pick(4)) {
            case 0: client->disconnectFromServer(); break;
            case 1: client->abort(); break;
            case 2: staying.push_back(std::move(client)); break;  // never speaks again
            default: break;                                      // deleted: closed
            }
            if (staying.size() > size_t(2 * SingleInstance::MaxClients))
                staying.erase(staying.begin());
            turnEventLoop();
        }
        for (int i = 0; i < 20; ++i)
            turnEventLoop();
        EXPECT_LE(reloads, asking);

        // The next start is heard, whoever still holds a connection. The
        // listener reads in a thread of its own, so requests of the rounds
        // may still be on their way: any reload after this one counts.
        const int before = reloads;
        SingleInstance second;
        ASSERT_EQ(second.start(), SingleInstance::Role::Secondary);
        QLocalSocket last;
        last.connectToServer(SingleInstance::serverPath());
        ASSERT_TRUE(last.waitForConnected(5000));
        last.write(QByteArray(SingleInstance::ReloadMessage) + "\n");
        ASSERT_TRUE(last.waitForBytesWritten(5000));
        const QDeadlineTimer deadline(120000);
        while (reloads == before && !deadline.hasExpired())
            turnEventLoop();
        EXPECT_GT(reloads, before);
        EXPECT_GT(reloads, 0);
        EXPECT_LE(reloads, asking + 1);
        staying.clear();
    }
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
