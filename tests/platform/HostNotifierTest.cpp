/*
 * Checks that a notification sent over the D-Bus session bus reaches a listener with its name and
 * both numbers intact, and that sending reports failure when there is no bus. The first check
 * listens on a second connection in the same process. The second starts this test program again
 * with a stripped environment, and an environment variable tells the child run to do the real
 * check. In an ordinary run that child test skips itself.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTemporaryDir>
#include <QVector>

#include <tuple>

#include "SysTestSupport.h"
#include "platform/sys/HostNotifier.h"

using sys::HostNotifier;

namespace {

// Set by the parent test and read by the child test; both sides must use the same name and the
// value "nobus".
const char kRoleVariable[] = "SOLVANE_HOST_NOTIFIER_CHILD";

using Received = std::tuple<QString, int, int>;

class HostListener : public QObject
{
    Q_OBJECT
public:
    QVector<Received> received;
public slots:
    void onNotification(const QString& name, int wparam, int lparam)
    {
        // Appending keeps the order of arrival, which the test compares with the order of sending.
        received.append(Received(name, wparam, lparam));
    }
};

TEST(HostNotifierChild, RunsOnlyWithoutASessionBus)
{
    if (qgetenv(kRoleVariable) != "nobus")
        GTEST_SKIP() << "started by HostNotifier.FalseWithoutASessionBus only";
    EXPECT_FALSE(HostNotifier().notify(QStringLiteral("ImageCaptured.Notification"), 5, 0));
}

TEST(HostNotifier, ListenerOnTheSessionBusReceivesNameAndParameters)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";

    // A connection of its own, as the host program would have.
    QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QStringLiteral("hostListener"));
    ASSERT_TRUE(listener.isConnected());
    HostListener host;
    // The empty service name accepts the signal from any sender, since the notifier's bus name is
    // not known here.
    ASSERT_TRUE(listener.connect(QString(), QLatin1String(HostNotifier::Path), QLatin1String(HostNotifier::Interface),
                                 QLatin1String(HostNotifier::Member), &host,
                                 SLOT(onNotification(QString, int, int))));
    // A round trip on the listener's connection: its match rule is in place after it.
    listener.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));

    // The values 3 and 2 would reveal swapped parameters, and -1 and 2147483647 would reveal a
    // lost sign or a narrowed integer.
    const QVector<Received> sent = {
        Received(QStringLiteral("ImageCaptured.Notification"), 5, 0),
        Received(QStringLiteral("ImageCaptured.Notification"), 3, 2),
        Received(QStringLiteral("Pevrin.ImageCapture.Notification"), 1, 1),
        Received(QStringLiteral("ImageCaptured.Notification"), -1, 2147483647),
    };
    HostNotifier notifier;
    for (const Received& r : sent)
        EXPECT_TRUE(notifier.notify(std::get<0>(r), std::get<1>(r), std::get<2>(r)));

    // Delivery is asynchronous, so the test waits for the count first and then compares contents
    // and order.
    EXPECT_TRUE(systest::waitUntil([&] { return host.received.size() >= sent.size(); }, 10000));
    EXPECT_EQ(host.received, sent);

    listener.disconnect(QString(), QLatin1String(HostNotifier::Path), QLatin1String(HostNotifier::Interface),
                        QLatin1String(HostNotifier::Member), &host, SLOT(onNotification(QString, int, int)));
    // Qt keeps a named connection open until it is closed by name, so letting the local variable
    // go would not end it.
    QDBusConnection::disconnectFromBus(QStringLiteral("hostListener"));
}

TEST(HostNotifier, FalseWithoutASessionBus)
{
    // The bus connection is made once per process, so the check runs in a new one
    // with no bus address, no display to autolaunch one, and no bus socket.
    QTemporaryDir emptyRuntime;
    ASSERT_TRUE(emptyRuntime.isValid());
    QProcessEnvironment env = systest::childEnvironment(kRoleVariable, QStringLiteral("nobus"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    // The directory exists but holds no socket. It is removed when emptyRuntime goes out of scope,
    // so that object must outlive the child run.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), emptyRuntime.path());
    // The filter has to match the suite and test name of the child test above; renaming one means
    // renaming the other.
    const systest::ChildRun child = systest::runSelf(QStringLiteral("HostNotifierChild.RunsOnlyWithoutASessionBus"), env);
    EXPECT_TRUE(child.passed()) << child.output.constData();
}

} // namespace

#include "HostNotifierTest.moc"
