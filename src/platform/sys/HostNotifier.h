#pragma once

#include <QString>

namespace sys {

// Notifications to the host image-management program, sent as a D-Bus signal
// on the session bus: member Notification(s name, i wparam, i lparam) on our own
// interface and path. The name carries the message name (D-Bus member names
// cannot hold its dots).
class HostNotifier
{
public:
    static const char* const Interface;
    static const char* const Path;
    static const char* const Member;

    // False when there is no session bus or the signal could not be queued.
    bool notify(const QString& name, int wparam, int lparam) const;
};

} // namespace sys
