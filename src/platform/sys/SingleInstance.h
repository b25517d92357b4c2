#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLockFile;
class QThread;
class QTimer;

namespace sys {

// One running viewer per user, and at most one started by the host program.
// Two per-user lock files hold the two facts ("an instance runs", "a host-started
// instance runs"); a lock left by a crashed process is taken over. The running
// instance listens on a local socket in the user's runtime folder that only the
// same user can reach; a second start uses it to ask for a reload of the
// interlock files. The socket is served by a thread of its own, so a request
// is answered while the main thread works and turns its event loop; one whose
// main thread has not turned it within AliveWindowMs is answered only once it
// turns again. The reload runs on the main thread.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Primary,     // this process is the running instance and listens for requests
        Secondary,   // another instance of this user runs
        Unavailable  // no usable runtime folder or lock file; nothing is known,
                     // so the caller runs as if alone
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance lock; when it is ours, starts listening. Call once.
    Role start();
    Role role() const { return m_role; }

    // From a second start: asks the running instance to reload its interlock
    // files. False when it cannot be reached or does not answer within the time.
    bool notifyRunningInstance(int timeoutMs = 3000) const;

    // Whether some process (this one included) holds the host-start lock.
    bool isHostInstanceRunning() const;
    // Takes the host-start lock while this object lives (keep it to the end of
    // the process). False when another process holds it or it cannot be created.
    bool lockHostInstance();

    // The folder of the lock files and the socket: XDG_RUNTIME_DIR (an
    // absolute path only, shallow enough for a socket), else a folder of this
    // user's own under the temporary folder (/tmp when that is relative or
    // too deep). Empty when no safe folder exists.
    static QString runtimeFolder();
    // Full path of the socket the running instance listens on.
    static QString serverPath();
    // Why what lies at serverPath() is in the way of the socket: something
    // the running instance could not clear at its start (another user's, a
    // folder with something in it) or that came after. Empty when nothing or
    // a socket is there. The instance that takes the lock clears the
    // program's own: this user's, no more than a file, a link (never what it
    // leads to) or an empty folder.
    static QString socketObstacle();

    static const char* const ReloadMessage;
    // The running instance's answer to it, sent before the reload runs.
    static const char* const ReloadAnswer;

    // While busy answers true (long work such as a study opening, which turns
    // the event loop), requests wait for it to end.
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }

    // Connections held at once; a new one beyond them closes the oldest, so
    // clients that never speak nor leave cannot use up the process's files.
    static const int MaxClients = 16;
    // A main thread that has not turned its event loop for this long is
    // stopped or hangs, as far as a second start can tell.
    static const int AliveWindowMs = 10000;

signals:
    // The running instance was asked to reload its interlock files. Never
    // emitted while a handler of it still runs nor while busy: a request
    // that comes in meanwhile (the reload's dialogs turn the event loop)
    // follows it.
    void reloadRequested();
    // A connection to the running instance has ended, after the request it
    // carried (if any) was queued for reloadRequested. Emitted in the
    // listener thread.
    void clientLeft();

private:
    void stopListening();
    void requestReload();

    Role m_role = Role::Unavailable;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<QLockFile> m_hostLock;
    std::unique_ptr<QThread> m_thread;
    QObject* m_listener = nullptr;  // lives in m_thread
    std::function<bool()> m_busy;
    QTimer* m_retry = nullptr;  // asks again while busy
    QTimer* m_turnMark = nullptr;  // marks each turn of the main thread's loop
    std::atomic<qint64> m_lastTurn{0};  // when it last did, in steady ms
    std::atomic<bool> m_reloadQueued{false};
    bool m_reloading = false;
    bool m_reloadPending = false;
};

} // namespace sys
