/*
 * Broadcasts a name and two integers as a D-Bus signal; a signal has no reply, so the sender
 * learns nothing about listeners.
 */
#include "platform/sys/HostNotifier.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QtDebug>

namespace sys {

const char* const HostNotifier::Interface = "org.solvane.Viewer.Host";
const char* const HostNotifier::Path = "/org/solvane/Viewer";
const char* const HostNotifier::Member = "Notification";

bool HostNotifier::notify(const QString& name, int wparam, int lparam) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qWarning() << "No session bus for the host notification" << name << bus.lastError().message();
        return false;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(Path), QLatin1String(Interface),
                                                     QLatin1String(Member));
    // The order and types of these arguments form the signature receivers see.
    signal << name << wparam << lparam;
    // True means queued for sending, not received.
    return bus.send(signal);
}

} // namespace sys
