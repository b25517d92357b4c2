#include "platform/sys/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

// The single-instance lines are for the developer; the user is told by the
// second start's message.
Q_LOGGING_CATEGORY(lcInstance, "solvane.instance", QtInfoMsg)

namespace sys {

namespace {

const char kInstanceLockName[] = "solvaneViewer.lock";
const char kHostLockName[] = "solvaneviewer_mutex.lock";
const char kSocketName[] = "solvaneViewer.socket";
const int kMaxLine = 256;
// How often the main thread's event loop marks that it turned.
const int kTurnMarkMs = 500;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether a socket can be bound at the path at all: the system holds its
// name in a fixed buffer, terminator included.
bool socketPathFits(const QString& path)
{
    return QFile::encodeName(path).size() < int(sizeof(sockaddr_un::sun_path));
}

QString socketIn(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kSocketName));
}

// A folder we may put a socket and locks into: a real directory of ours that
// nobody else can enter.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// What lies at the socket's path. The program's own, which it may clear
// away, is an entry of this user's in the private runtime folder that is no
// more than a socket, a file or a link (the link itself, never what it
// leads to) or an empty folder; why names what stays there otherwise.
struct SocketPlace
{
    bool taken = false; // something is there
    bool socket = false;
    bool own = false;
    bool folder = false;
    QString why; // empty for a socket
};

SocketPlace inspectSocketPlace(const QByteArray& path)
{
    SocketPlace place;
    struct stat st;
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return place;
    place.taken = true;
    place.socket = S_ISSOCK(st.st_mode);
    place.folder = S_ISDIR(st.st_mode);
    const bool mine = st.st_uid == ::geteuid();
    const bool empty = !place.folder
        || QDir(QFile::decodeName(path)).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    place.own = mine && empty;
    if (!mine)
        place.why = QCoreApplication::translate("SingleInstance", "it belongs to another user");
    else if (!empty)
        place.why = QCoreApplication::translate("SingleInstance", "it is a folder with something in it");
    else if (!place.socket)
        place.why = QCoreApplication::translate("SingleInstance", "it is no socket");
    return place;
}

std::unique_ptr<QLockFile> makeLock(const QString& name)
{
    const QString folder = SingleInstance::runtimeFolder();
    if (folder.isEmpty())
        return nullptr;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(name));
    // Held for the whole run: only a dead owner makes it stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

// Takes the lock; a lock whose owner died is removed and taken. A live owner
// keeps its file locked, so the removal fails for it.
bool takeLock(QLockFile& lock)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() == QLockFile::LockFailedError && lock.removeStaleLockFile())
        return lock.tryLock(0);
    return false;
}

// The socket's side in the listener thread: it reads and answers there, so a
// main thread that opens a study or waits in a dialog (both turn its event
// loop) never keeps a second start waiting. A request is taken only while the
// main thread lives: one whose main thread has not turned its loop lately
// waits for it, and a client that gives up first has asked for nothing. A
// process that is stopped or whose main thread hangs answers nothing.
// Created, used and emptied in that thread.
class Listener : public QObject
{
public:
    std::function<bool()> alive;  // the main thread has turned its event loop lately
    std::function<void()> heard;  // a request was read and answered
    std::function<void()> left;   // a connection has ended

    bool listen(const QString& path)
    {
        m_waitPoll = new QTimer(this);
        m_waitPoll->setInterval(20);
        connect(m_waitPoll, &QTimer::timeout, this, &Listener::answerWaiting);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::onNewConnection);
        if (m_server->listen(path)) {
            qCDebug(lcInstance) << "Listening on" << path;
            return true;
        }
        qCDebug(lcInstance) << "Cannot listen on" << path << m_server->errorString();
        return false;
    }

    void close()
    {
        // Its timer, like the sockets, goes in this thread.
        delete m_waitPoll;
        m_waitPoll = nullptr;
        if (m_server)
            m_server->close();
        // Deleted here, in their own thread.
        const QList<QLocalSocket*> clients = m_clients;
        m_clients.clear();
        m_waiting.clear();
        for (QLocalSocket* socket : clients) {
            socket->disconnect(this);
            delete socket;
        }
        delete m_server;
        m_server = nullptr;
    }

private:
    void onNewConnection()
    {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (m_clients.size() >= SingleInstance::MaxClients) {
                QLocalSocket* oldest = m_clients.first();
                forget(oldest);
                oldest->abort();
            }
            m_clients.append(socket);
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
            readRequests(socket);
        }
    }

    void forget(QLocalSocket* socket)
    {
        if (!m_clients.removeOne(socket))
            return;
        m_waiting.removeOne(socket);
        socket->deleteLater();
        left();
    }

    void readRequests(QLocalSocket* socket)
    {
        bool reload = false;
        while (socket->canReadLine()) {
            const QByteArray raw = socket->readLine(kMaxLine + 1);
            // A line longer than any request is no request, nor is its tail.
            if (!raw.endsWith('\n')) {
                socket->abort();
                break;
            }
            if (raw.trimmed() == SingleInstance::ReloadMessage)
                reload = true;
        }
        if (socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() > kMaxLine)
            socket->abort();
        if (!reload)
            return;
        // Answered at once while the main thread lives, the reload itself may
        // wait for it to be free; else the answer waits for the main thread.
        if (alive()) {
            answer(socket);
            heard();
        } else if (socket->state() == QLocalSocket::ConnectedState && !m_waiting.contains(socket)) {
            qCDebug(lcInstance) << "A request waits for the main thread";
            m_waiting.append(socket);
            m_waitPoll->start();
        }
    }

    static bool answer(QLocalSocket* socket)
    {
        if (socket->state() != QLocalSocket::ConnectedState)
            return false;
        socket->write(QByteArray(SingleInstance::ReloadAnswer) + '\n');
        socket->flush();
        return true;
    }

    // The requests that wait, once the main thread has turned again; those
    // whose clients left meanwhile were forgotten with them.
    void answerWaiting()
    {
        if (m_waiting.isEmpty()) {
            m_waitPoll->stop();
            return;
        }
        if (!alive())
            return;
        const QList<QLocalSocket*> waiting = m_waiting;
        m_waiting.clear();
        m_waitPoll->stop();
        bool answered = false;
        for (QLocalSocket* socket : waiting)
            answered = answer(socket) || answered;
        if (answered)
            heard();
    }

    QLocalServer* m_server = nullptr;
    QTimer* m_waitPoll = nullptr;
    QList<QLocalSocket*> m_clients;  // oldest first
    QList<QLocalSocket*> m_waiting;  // asked while the main thread was silent
};

} // namespace

const char* const SingleInstance::ReloadMessage = "reload interlock files";
const char* const SingleInstance::ReloadAnswer = "reload taken";

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(100);
    connect(m_retry, &QTimer::timeout, this, &SingleInstance::requestReload);
}

SingleInstance::~SingleInstance()
{
    stopListening();
}

void SingleInstance::stopListening()
{
    if (!m_thread)
        return;
    auto* listener = static_cast<Listener*>(m_listener);
    QMetaObject::invokeMethod(listener, [listener] { listener->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Its thread has ended: nothing of it runs any more.
    delete listener;
    m_listener = nullptr;
    m_thread.reset();
}

QString SingleInstance::runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    // The XDG rules: a relative value is ignored, as if unset (each working
    // folder would make it another folder). One whose socket path the system
    // cannot bind is passed over too: the lock there would be held by an
    // instance nobody can reach.
    const bool absolute = xdg.startsWith('/');
    const bool fits = socketPathFits(socketIn(QFile::decodeName(xdg)));
    if (absolute && fits && isPrivateFolder(xdg))
        return QFile::decodeName(xdg);
    if (!xdg.isEmpty())
        qCDebug(lcInstance) << (!absolute ? "XDG_RUNTIME_DIR is not an absolute path, ignored:"
                                          : !fits ? "XDG_RUNTIME_DIR is too deep for a socket, not used:"
                                                  : "XDG_RUNTIME_DIR is not a private folder of this user, not used:")
                            << xdg;

    // The same folder from every working folder and for every start: a
    // relative TMPDIR is not one (Qt makes it absolute against the working
    // folder), and one too deep for a socket would leave the running
    // instance deaf.
    const QString own = QStringLiteral("solvaneViewer-%1").arg(::geteuid());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    QString fallback = QDir(QDir::tempPath()).filePath(own);
    if ((!tmpdir.isEmpty() && !tmpdir.startsWith('/')) || !socketPathFits(socketIn(fallback))) {
        qCDebug(lcInstance) << "TMPDIR is relative or too deep for a socket, not used:" << tmpdir;
        fallback = QDir(QStringLiteral("/tmp")).filePath(own);
    }
    const QByteArray native = QFile::encodeName(fallback);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCDebug(lcInstance) << "Cannot create the runtime folder" << fallback << std::strerror(errno);
        return QString();
    }
    if (!isPrivateFolder(native)) {
        qCDebug(lcInstance) << "The runtime folder" << fallback << "is not a private folder of this user";
        return QString();
    }
    return fallback;
}

QString SingleInstance::serverPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : socketIn(folder);
}

SingleInstance::Role SingleInstance::start()
{
    if (m_role == Role::Primary)
        return m_role;
    m_instanceLock = makeLock(QLatin1String(kInstanceLockName));
    if (!m_instanceLock) {
        m_role = Role::Unavailable;
        return m_role;
    }
    if (!takeLock(*m_instanceLock)) {
        m_role = m_instanceLock->error() == QLockFile::LockFailedError ? Role::Secondary : Role::Unavailable;
        if (m_role == Role::Unavailable)
            qCDebug(lcInstance) << "Cannot create the instance lock in" << runtimeFolder();
        m_instanceLock.reset();
        return m_role;
    }
    m_role = Role::Primary;

    // We hold the lock, so a socket left there belongs to a dead instance;
    // what else of ours is in its way goes too. What is not ours stays, and
    // a second start names it.
    const QString path = serverPath();
    const QByteArray native = QFile::encodeName(path);
    const SocketPlace place = inspectSocketPlace(native);
    if (place.taken && !place.own) {
        // Never listened on: the server would rename its socket over it.
        qCDebug(lcInstance) << "Left in the way of the socket:" << path << place.why;
        return m_role;
    }
    if (place.taken && (place.folder ? ::rmdir(native.constData()) : ::unlink(native.constData())) != 0) {
        qCDebug(lcInstance) << "Cannot clear" << path << std::strerror(errno);
        return m_role;
    }
    // The main thread lives while its event loop turns (a study open, a save
    // and a modal dialog turn it too).
    m_lastTurn = nowMs();
    m_turnMark = new QTimer(this);
    m_turnMark->setInterval(kTurnMarkMs);
    connect(m_turnMark, &QTimer::timeout, this, [this] { m_lastTurn = nowMs(); });
    m_turnMark->start();
    auto* listener = new Listener;
    listener->alive = [this] { return nowMs() - m_lastTurn.load() < AliveWindowMs; };
    listener->heard = [this] {
        // Told from our own event loop, never from inside a signal: the
        // reload's dialogs turn the event loop. Requests before the reload
        // starts make one reload.
        if (!m_reloadQueued.exchange(true))
            QMetaObject::invokeMethod(this, &SingleInstance::requestReload, Qt::QueuedConnection);
    };
    listener->left = [this] { emit clientLeft(); };
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("solvane.instance"));
    listener->moveToThread(m_thread.get());
    m_listener = listener;
    m_thread->start();
    bool listening = false;
    QMetaObject::invokeMethod(listener, [&] { listening = listener->listen(path); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        stopListening();
        delete m_turnMark;
        m_turnMark = nullptr;
    }
    return m_role;
}

void SingleInstance::requestReload()
{
    m_reloadQueued = false;
    m_reloadPending = true;
    if (m_reloading)
        return;  // the reload under way runs again once it is done
    m_reloading = true;
    while (m_reloadPending) {
        if (m_busy && m_busy()) {
            m_retry->start();
            break;
        }
        m_reloadPending = false;
        emit reloadRequested();
    }
    m_reloading = false;
}

bool SingleInstance::notifyRunningInstance(int timeoutMs) const
{
    const QString path = serverPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        qCDebug(lcInstance) << "Cannot reach the running instance:" << socket.errorString();
        return false;
    }
    socket.write(QByteArray(ReloadMessage) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        qCDebug(lcInstance) << "Cannot send to the running instance:" << socket.errorString();
        return false;
    }
    // The kernel takes a connection and a request even for a process that is
    // stopped: only the answer shows that the viewer heard it.
    QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            qCDebug(lcInstance) << "The running instance does not answer:" << socket.errorString();
            return false;
        }
    }
    if (socket.readLine(kMaxLine + 1).trimmed() != ReloadAnswer) {
        qCDebug(lcInstance) << "The running instance answered something else";
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

QString SingleInstance::socketObstacle()
{
    return inspectSocketPlace(QFile::encodeName(serverPath())).why;
}

bool SingleInstance::isHostInstanceRunning() const
{
    if (m_hostLock)
        return true;
    std::unique_ptr<QLockFile> probe = makeLock(QLatin1String(kHostLockName));
    if (!probe)
        return false;
    if (takeLock(*probe)) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}

bool SingleInstance::lockHostInstance()
{
    if (m_hostLock)
        return true;
    std::unique_ptr<QLockFile> lock = makeLock(QLatin1String(kHostLockName));
    if (!lock || !takeLock(*lock))
        return false;
    m_hostLock = std::move(lock);
    return true;
}

} // namespace sys
