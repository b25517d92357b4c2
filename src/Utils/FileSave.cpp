#include "Utils/FileSave.h"
#include "AppMessages.h"
#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace {

SaveFault& installedFault()
{
    static SaveFault fault;
    return fault;
}

bool faultAt(SaveStep step, const QString& path)
{
    const SaveFault& fault = installedFault();
    return fault && fault(step, path);
}

QString noSpace()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

QString says(const QString& path, const QString& why)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
}

// Writes one file up to, not including, the rename: into file, which open
// opens. path is the file the bytes are meant for, named by messages and
// faults. False with the reason when anything on the way fails; drop then
// removes what was written.
bool stage(QFileDevice& file, const QString& path, const std::function<bool()>& open, const QByteArray& bytes,
           QString* why, const std::function<void()>& drop)
{
    const bool refused = faultAt(SaveStep::Open, path);
    if (refused || !open()) {
        *why = says(path, refused || file.errorString().isEmpty()
                              ? QCoreApplication::translate("FileSave", "the file cannot be created")
                              : file.errorString());
        drop();
        return false;
    }
    const bool cutShort = faultAt(SaveStep::Write, path);
    const QByteArray wanted = cutShort ? bytes.left(bytes.size() / 2) : bytes;
    qint64 done = 0;
    while (done < wanted.size()) {
        const qint64 n = file.write(wanted.constData() + done, wanted.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (cutShort || done != bytes.size()) {
        const QString error = cutShort || file.error() == QFileDevice::NoError ? noSpace() : file.errorString();
        *why = says(path, QCoreApplication::translate("FileSave", "writing stopped after %1 of %2 bytes (%3)")
                              .arg(done)
                              .arg(bytes.size())
                              .arg(error));
        drop();
        return false;
    }
    if (faultAt(SaveStep::Flush, path) || !file.flush()) {
        *why = says(path, QCoreApplication::translate("FileSave", "the data could not be flushed to the disk (%1)")
                              .arg(file.error() == QFileDevice::NoError ? noSpace() : file.errorString()));
        drop();
        return false;
    }
    const qint64 onDisk = faultAt(SaveStep::Size, path) ? file.size() - 1 : file.size();
    if (onDisk != bytes.size()) {
        *why = says(path, QCoreApplication::translate("FileSave", "only %1 of %2 bytes reached the disk")
                              .arg(onDisk)
                              .arg(bytes.size()));
        drop();
        return false;
    }
    return true;
}

bool stage(QSaveFile& file, const QByteArray& bytes, QString* why)
{
    // Unbuffered: a full disk shows at the write that meets it.
    return stage(
        file, file.fileName(), [&file] { return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }, bytes,
        why, [&file] { file.cancelWriting(); });
}

bool commit(QSaveFile& file, QString* why)
{
    if (faultAt(SaveStep::Commit, file.fileName())) {
        *why = says(file.fileName(), QCoreApplication::translate("FileSave", "the new file could not be put in place"));
        file.cancelWriting();
        // The temporary is dropped with the object; the old file was never touched.
        return false;
    }
    if (!file.commit()) {
        *why = says(file.fileName(), file.errorString().isEmpty()
                                         ? QCoreApplication::translate("FileSave", "the new file could not be put in place")
                                         : file.errorString());
        return false;
    }
    return true;
}

FolderLockWait& installedLockWait()
{
    static FolderLockWait wait = TurnEventsWhileWaiting(std::chrono::seconds(5));
    return wait;
}

// An advisory lock on a folder, held while it lives: another save of files
// together in the folder, or a reader settling it, in this process or
// another, waits until this one is done, so that the files left together
// are always those of one save. The wait is bounded (installedLockWait):
// busy() tells a lock another kept all that while.
class FolderLock
{
public:
    explicit FolderLock(const QString& folder)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            qWarning().noquote() << "Cannot lock the folder" << folder << "for a save:" << std::strerror(errno);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                // A file system without locks: the save goes on as before.
                qWarning().noquote() << "Cannot lock the folder" << folder << "for a save:" << std::strerror(errno);
                break;
            }
            const FolderLockWait& wait = installedLockWait();
            if (!wait || !wait(folder, std::chrono::milliseconds(clock.elapsed()))) {
                m_busy = true;
                break;
            }
        }
        ::close(m_fd);
        m_fd = -1;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // drops the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

QString lockedReason(const QString& folder)
{
    return says(folder, QCoreApplication::translate("FileSave", "another program keeps this folder locked"));
}

SaveStepDone& installedStepHook()
{
    static SaveStepDone hook;
    return hook;
}

void stepDone(const char* step)
{
    if (const SaveStepDone& hook = installedStepHook())
        hook(step);
}

// Beside the files of a save together, all hidden and all carrying the
// save's token: the new content until it is put in place, links to the old
// files while the save may still undo itself, and the journal naming them,
// itself first written under a name of its own.
const char kTempPrefix[] = ".svt-";
const char kBackupPrefix[] = ".svb-";
const char kJournalPrefix[] = ".svj-";
const char kJournalTempPrefix[] = ".svjt-";
const char kJournalHead[] = "solvane files saved together 2";
// What an earlier program wrote: read only to keep the files it names.
const char kOldJournalHead[] = "solvane files saved together 1";

QByteArray sysName(const QString& path)
{
    return QFile::encodeName(path);
}

// A token no other save has: the process tells its own from another's (a
// forked process draws the same random numbers as its parent).
QString newToken()
{
    return QString::number(::getpid(), 36) + QLatin1Char('-')
           + QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool isToken(const QString& token)
{
    const int dash = token.indexOf(QLatin1Char('-'));
    if (dash <= 0 || dash == token.size() - 1 || token.indexOf(QLatin1Char('-'), dash + 1) >= 0)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        return c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
}

// The hidden name of a save's file: prefix, the name it is of, its token.
QString hiddenName(const char* prefix, const QString& name, const QString& token)
{
    return QLatin1String(prefix) + name + QLatin1Char('-') + token;
}

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(sysName(path).constData(), &st) == 0;
}

void removeQuietly(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(sysName(path).constData());
}

// A name of the folder a save may put in place: no folder part and none
// of a save's hidden names.
bool plainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    return !name.startsWith(QLatin1String(kTempPrefix)) && !name.startsWith(QLatin1String(kBackupPrefix))
           && !name.startsWith(QLatin1String(kJournalPrefix)) && !name.startsWith(QLatin1String(kJournalTempPrefix));
}

// The name without its last ending.
QString stemOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Whether two names are one name with different endings ("plan.xml" and
// "plan.jpg", or "plan" and "plan.jpg"): the files of one save.
bool oneName(const QString& a, const QString& b)
{
    return stemOf(a) == stemOf(b) || stemOf(a) == b || stemOf(b) == a;
}

// One file of a save together; every name is in the folder of the save.
struct Entry
{
    QString target;
    QString temp;
    QString backup; // empty: there was no old file
    dev_t device = 0; // of the new file, to know it again in place
    ino_t inode = 0;
    ino_t backupInode = 0;
};

enum class Way { Forward, Back };

// The journal whole under its own name or not at all: written beside it
// and renamed over it.
bool writeJournal(const QString& journal, const QString& token, Way way, const std::vector<Entry>& entries)
{
    QByteArray text = QByteArray(kJournalHead) + "\nsave " + token.toLatin1() + '\n'
                      + (way == Way::Forward ? "forward" : "back") + '\n';
    for (const Entry& e : entries) {
        text += sysName(QFileInfo(e.target).fileName()).toPercentEncoding() + ' ' + QByteArray::number(quint64(e.inode))
                + ' ' + (e.backup.isEmpty() ? QByteArray("*") : QByteArray::number(quint64(e.backupInode))) + '\n';
    }
    text += "end\n";
    const QFileInfo info(journal);
    const QString temp = QDir(info.path()).filePath(hiddenName(kJournalTempPrefix, info.fileName(), newToken()));
    const int fd = ::open(sysName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool whole = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole || ::rename(sysName(temp).constData(), sysName(journal).constData()) != 0) {
        removeQuietly(temp);
        return false;
    }
    return true;
}

// What a journal of the folder is: one of a save of this program, to be
// ended its way; one to be left as it is, with the hidden files it names
// (an earlier program's, or one whose files are not as that save left
// them); or one that cannot be read at all, whose files are not known.
enum class JournalKind { Ours, LeftAlone, Unknown };

struct Journal
{
    JournalKind kind = JournalKind::Unknown;
    Way way = Way::Forward;
    std::vector<Entry> entries;
    QStringList names; // the hidden files it names, for a journal left alone
};

bool readPlain(const QString& path, QByteArray* text)
{
    struct stat st;
    int error = 0;
    const int fd = OpenRegularFile(sysName(path), st, &error, false);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return ReadAtMost(file, 64 * 1024, text);
}

// The hidden names of an earlier program's journal (its temporaries and
// links to old files), or false when it is not one.
bool readOldJournal(const QList<QByteArray>& lines, QStringList* names)
{
    if (lines.size() < 4 || lines[0] != kOldJournalHead || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return false;
    for (int i = 2; i < lines.size() - 2; ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() != 4)
            return false;
        for (int k = 1; k < 3; ++k) {
            const QString name = QFile::decodeName(QByteArray::fromPercentEncoding(parts[k]));
            if (parts[k] != "*" && !name.contains(QLatin1Char('/')))
                *names << name;
        }
    }
    return true;
}

// Is the file at path what the save left there: a plain file (never a
// link, nor one with other names) or, for a link to an old file, the very
// one kept (inode given).
bool plainFile(const QString& path, ino_t inode, bool linkMayBeKept)
{
    struct stat st;
    if (::lstat(sysName(path).constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return linkMayBeKept && inode != 0 && st.st_ino == inode;
    return S_ISREG(st.st_mode) && (inode == 0 || st.st_ino == inode);
}

// Whether the files the journal names are as its save left them: the way
// is then safe to follow to its end, else nothing is done.
bool asTheSaveLeftThem(Way way, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        const bool hasTemp = exists(e.temp);
        if (way == Way::Forward) {
            // The new file still waiting: the very one the save wrote, with
            // one name.
            struct stat st;
            if (hasTemp && (!plainFile(e.temp, e.inode, false) || ::lstat(sysName(e.temp).constData(), &st) != 0
                            || st.st_nlink != 1))
                return false;
        } else if (!e.backup.isEmpty()) {
            // The old file to be put back: the very one kept.
            if (exists(e.backup) && !plainFile(e.backup, e.backupInode, true))
                return false;
        } else if (!hasTemp && exists(e.target) && !plainFile(e.target, e.inode, false)) {
            // Without an old file the target is taken away: only when it
            // is the save's new file.
            return false;
        }
    }
    return true;
}

// The journal at path, read and judged.
Journal readJournal(const QString& path)
{
    Journal journal;
    QByteArray text;
    if (!readPlain(path, &text))
        return journal;
    const QList<QByteArray> lines = text.split('\n');
    if (readOldJournal(lines, &journal.names)) {
        journal.kind = JournalKind::LeftAlone;
        return journal;
    }
    if (lines.size() < 6 || lines[0] != kJournalHead || !lines[1].startsWith("save ")
        || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return journal;
    const QString token = QString::fromLatin1(lines[1].mid(5));
    if (!isToken(token))
        return journal;
    if (lines[2] == "forward")
        journal.way = Way::Forward;
    else if (lines[2] == "back")
        journal.way = Way::Back;
    else
        return journal;
    const QDir dir(QFileInfo(path).path());
    QStringList targets;
    for (int i = 3; i < lines.size() - 2; ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.size() != 3)
            return journal;
        bool inodeRead = false, backupRead = parts[2] == "*";
        const quint64 inode = parts[1].toULongLong(&inodeRead);
        const quint64 backupInode = backupRead ? 0 : parts[2].toULongLong(&backupRead);
        const QString target = QFile::decodeName(QByteArray::fromPercentEncoding(parts[0]));
        if (!inodeRead || !backupRead || !plainName(target) || targets.contains(target))
            return journal;
        targets << target;
        Entry e;
        e.target = dir.filePath(target);
        e.temp = dir.filePath(hiddenName(kTempPrefix, target, token));
        e.inode = ino_t(inode);
        if (parts[2] != "*") {
            e.backup = dir.filePath(hiddenName(kBackupPrefix, target, token));
            e.backupInode = ino_t(backupInode);
        }
        journal.entries.push_back(e);
        journal.names << QFileInfo(e.temp).fileName() << QFileInfo(e.backup).fileName();
    }
    // Named after the save's last file, with its token; every file one
    // name of it with another ending.
    journal.kind = JournalKind::LeftAlone;
    if (targets.isEmpty() || QFileInfo(path).fileName() != hiddenName(kJournalPrefix, targets.last(), token))
        return journal;
    for (const QString& t : targets) {
        if (!oneName(t, targets.last()))
            return journal;
    }
    if (asTheSaveLeftThem(journal.way, journal.entries))
        journal.kind = JournalKind::Ours;
    return journal;
}

// Puts every new file still waiting in place. Safe to repeat: a kill on the
// way leaves the rest to the next call.
bool goForward(const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        if (exists(e.temp)) {
            if (::rename(sysName(e.temp).constData(), sysName(e.target).constData()) != 0) {
                qWarning().noquote() << "Cannot put" << e.target << "in place:" << std::strerror(errno);
                return false;
            }
            stepDone("new file put in place");
        }
    }
    return true;
}

// Puts every old file back and takes away the new ones. Safe to repeat.
bool goBack(const std::vector<Entry>& entries)
{
    bool whole = true;
    for (const Entry& e : entries) {
        if (!e.backup.isEmpty()) {
            // The link to the old file becomes the file again (nothing
            // happens when the target still is that file).
            if (exists(e.backup) && ::rename(sysName(e.backup).constData(), sysName(e.target).constData()) != 0) {
                qWarning().noquote() << "Cannot put back" << e.target << ":" << std::strerror(errno);
                whole = false;
                continue;
            }
        } else if (!exists(e.temp) && plainFile(e.target, e.inode, false)) {
            // Without an old file, a target whose new file has gone from
            // its temporary name is that new file (the very one).
            removeQuietly(e.target);
        }
        removeQuietly(e.temp);
        stepDone("old file put back");
    }
    return whole;
}

// Ends the save the journal tells of, its own way, then drops what it kept.
// False leaves the journal for a later try.
bool carryOut(const QString& journal, Way way, const std::vector<Entry>& entries)
{
    if (!(way == Way::Forward ? goForward(entries) : goBack(entries)))
        return false;
    for (const Entry& e : entries) {
        removeQuietly(e.temp);
        removeQuietly(e.backup);
    }
    stepDone("old files let go");
    if (::unlink(sysName(journal).constData()) != 0 && errno != ENOENT)
        return false;
    stepDone("journal removed");
    return true;
}

// Takes away a temporary of a killed save: one whose writer's lock on it
// is free (a save holds it from making the file, under the folder's lock,
// until the file is in place). Kept where the lock cannot be known.
void removeIfNoOneWrites(const QString& path)
{
    const QByteArray name = sysName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlink(name.constData());
    ::close(fd);
}

// The stopped saves of folder, whose lock the caller holds.
void settleLocked(const QString& folder)
{
    const QDir dir(folder);
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList journals =
        dir.entryList({QLatin1String(kJournalPrefix) + QLatin1Char('*')}, kinds | QDir::NoSymLinks);
    QStringList kept; // named by a journal left as it is or for later
    bool allKnown = true;
    for (const QString& name : journals) {
        const QString path = dir.filePath(name);
        const Journal journal = readJournal(path);
        if (journal.kind != JournalKind::Ours) {
            // Not a save of ours, or not whole: left as it is, and so is
            // every file it names.
            qWarning().noquote() << "A journal that is not of a save here is left as it is:" << path;
            kept << journal.names;
            allKnown = allKnown && journal.kind == JournalKind::LeftAlone;
            continue;
        }
        if (!carryOut(path, journal.way, journal.entries))
            kept << journal.names;
    }
    // Beside a journal that cannot be read, any hidden file may be one it
    // names: all stay.
    if (!allKnown)
        return;
    // Links to old files and unfinished journals are made only under the
    // lock: any the journals do not name are a killed save's.
    for (const char* prefix : {kBackupPrefix, kJournalTempPrefix}) {
        for (const QString& name : dir.entryList({QLatin1String(prefix) + QLatin1Char('*')}, kinds)) {
            if (!kept.contains(name))
                removeQuietly(dir.filePath(name));
        }
    }
    for (const QString& name : dir.entryList({QLatin1String(kTempPrefix) + QLatin1Char('*')}, kinds)) {
        if (!kept.contains(name))
            removeIfNoOneWrites(dir.filePath(name));
    }
}

// Whether anything a save leaves beside its files is in folder: else there
// is nothing to settle, nor a save going on to wait for.
bool hasSaveFiles(const QString& folder)
{
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    for (const char* prefix : {kJournalPrefix, kTempPrefix, kBackupPrefix, kJournalTempPrefix}) {
        if (!QDir(folder).entryList({QLatin1String(prefix) + QLatin1Char('*')}, kinds).isEmpty())
            return true;
    }
    return false;
}

// A link to the old file at target under backup, or a copy where the file
// system has no links; the target itself, when a link, is kept as that link.
bool keepOld(const QString& target, const QString& backup)
{
    const QByteArray from = sysName(target);
    const QByteArray to = sysName(backup);
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) == 0)
        return true;
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        QByteArray pointsTo(int(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(from.constData(), pointsTo.data(), size_t(pointsTo.size()));
        return n > 0 && n < pointsTo.size() && ::symlink(pointsTo.left(int(n)).constData(), to.constData()) == 0;
    }
    QByteArray old;
    if (!S_ISREG(st.st_mode) || !ReadWholeFile(target, &old, std::numeric_limits<qint64>::max() / 2))
        return false;
    QFile copy(backup);
    return copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) && copy.write(old) == old.size() && copy.flush();
}

// The descriptors of a save's new files, each holding the writer's lock on
// its file until the save is over.
struct HeldFiles
{
    std::vector<int> fds;
    ~HeldFiles()
    {
        for (int fd : fds)
            ::close(fd);
    }
};

// The new files of a save, made empty and locked under the folder's lock,
// so that a reader settling the folder never takes one for a killed save's.
bool makeTemps(const QString& folder, const QString& token, std::vector<Entry>* entries, HeldFiles* held,
               QString* why)
{
    FolderLock lock(folder);
    if (lock.busy()) {
        *why = lockedReason(folder);
        return false;
    }
    for (Entry& e : *entries) {
        e.temp = QDir(folder).filePath(hiddenName(kTempPrefix, QFileInfo(e.target).fileName(), token));
        const int fd = ::open(sysName(e.temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            *why = says(e.target, QCoreApplication::translate("FileSave", "the file cannot be created") + QStringLiteral(" (")
                                      + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
            e.temp.clear();
            return false;
        }
        held->fds.push_back(fd);
        // A file system without locks keeps such files (never knowing
        // whether their writer is gone); the save goes on.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    return true;
}

// The bytes of f written into the new file made for it (held open at fd),
// with the old file's permissions.
bool stageBeside(const FileBytes& f, int fd, Entry* entry, QString* why)
{
    QFile file;
    const auto drop = [&] {
        file.close();
        removeQuietly(entry->temp);
    };
    if (!stage(
            file, f.path, [&] { return file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle); },
            f.bytes, why, drop))
        return false;
    struct stat st;
    if (::stat(sysName(entry->target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    if (::fstat(fd, &st) == 0) {
        entry->device = st.st_dev;
        entry->inode = st.st_ino;
    }
    // On the disk before its name can replace the old file's.
    if (::fsync(fd) != 0) {
        *why = says(f.path, QCoreApplication::translate("FileSave", "the data could not be flushed to the disk (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        drop();
        return false;
    }
    file.close();
    return true;
}

bool saveTogether(const QVector<FileBytes>& files, QString* reason)
{
    const QString folder = QFileInfo(files.first().path).absolutePath();
    const QString last = QFileInfo(files.last().path).fileName();
    QStringList names;
    for (const FileBytes& f : files) {
        const QString name = QFileInfo(f.path).fileName();
        if (QFileInfo(f.path).absolutePath() != folder) {
            *reason = says(f.path, QCoreApplication::translate("FileSave", "files saved together must lie in one folder"));
            return false;
        }
        if (!plainName(name) || !oneName(name, last) || names.contains(name)) {
            *reason = says(f.path, QCoreApplication::translate("FileSave", "files saved together must be one name with different endings"));
            return false;
        }
        names << name;
    }
    const QString token = newToken();
    std::vector<Entry> entries(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i)
        entries[size_t(i)].target = QFileInfo(files[i].path).absoluteFilePath();
    HeldFiles held;
    const auto dropAll = [&entries] {
        for (const Entry& e : entries) {
            removeQuietly(e.temp);
            removeQuietly(e.backup);
        }
    };
    if (!makeTemps(folder, token, &entries, &held, reason)) {
        dropAll();
        return false;
    }
    for (int i = 0; i < files.size(); ++i) {
        if (!stageBeside(files[i], held.fds[size_t(i)], &entries[size_t(i)], reason)) {
            dropAll();
            return false;
        }
        stepDone("new file written");
    }

    FolderLock lock(folder);
    if (lock.busy()) {
        dropAll();
        *reason = lockedReason(folder);
        return false;
    }
    // A save a kill stopped here is finished first: it may be of these files.
    settleLocked(folder);
    for (int i = 0; i < files.size(); ++i) {
        Entry& e = entries[size_t(i)];
        struct stat st;
        if (::lstat(sysName(e.target).constData(), &st) != 0 && errno == ENOENT)
            continue;
        e.backup = QDir(folder).filePath(hiddenName(kBackupPrefix, QFileInfo(e.target).fileName(), token));
        if (!keepOld(e.target, e.backup) || ::lstat(sysName(e.backup).constData(), &st) != 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            dropAll();
            *reason = says(files[i].path, QCoreApplication::translate("FileSave", "the old file cannot be kept while the new one is put in place (%1)")
                                              .arg(error));
            return false;
        }
        e.backupInode = st.st_ino;
        stepDone("old file kept");
    }
    const QString journal = QDir(folder).filePath(hiddenName(kJournalPrefix, QFileInfo(entries.back().target).fileName(), token));
    if (!writeJournal(journal, token, Way::Forward, entries)) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        dropAll();
        *reason = says(files.last().path, QCoreApplication::translate("FileSave", "the new files could not be put in place (%1)")
                                              .arg(error));
        return false;
    }
    stepDone("journal written");
    for (int i = 0; i < files.size(); ++i) {
        const Entry& e = entries[size_t(i)];
        const bool refused = faultAt(SaveStep::Commit, files[i].path);
        if (refused || ::rename(sysName(e.temp).constData(), sysName(e.target).constData()) != 0) {
            const QString error = refused ? QString() : QString::fromLocal8Bit(std::strerror(errno));
            *reason = says(files[i].path, error.isEmpty()
                                              ? QCoreApplication::translate("FileSave", "the new file could not be put in place")
                                              : error);
            // Undone the way a reader would finish it, should a kill stop the undoing.
            if (!writeJournal(journal, token, Way::Back, entries))
                qWarning().noquote() << "Cannot note the undoing of a save in" << journal;
            if (!carryOut(journal, Way::Back, entries))
                qWarning().noquote() << "Cannot put back all the files of" << journal;
            return false;
        }
        stepDone("new file put in place");
    }
    carryOut(journal, Way::Forward, entries);
    // Each name holds the file written, or the save is not told as done.
    for (int i = 0; i < files.size(); ++i) {
        const Entry& e = entries[size_t(i)];
        struct stat st;
        if (::lstat(sysName(e.target).constData(), &st) != 0 || st.st_dev != e.device || st.st_ino != e.inode) {
            *reason = says(files[i].path, QCoreApplication::translate("FileSave", "the new file is gone from its place"));
            return false;
        }
    }
    return true;
}

} // namespace

FolderLockWait TurnEventsWhileWaiting(std::chrono::milliseconds most)
{
    return [most](const QString&, std::chrono::milliseconds waited) {
        // The window stays drawn and answers its desktop; what the user does
        // waits, so nothing else starts in the middle of this.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (waited >= most)
            return false;
        QThread::msleep(15);
        return true;
    };
}

FolderLockWait SetFolderLockWait(FolderLockWait wait)
{
    FolderLockWait before = std::move(installedLockWait());
    installedLockWait() = std::move(wait);
    return before;
}

SaveFault SetSaveFault(SaveFault fault)
{
    SaveFault before = std::move(installedFault());
    installedFault() = std::move(fault);
    return before;
}

SaveStepDone SetSaveStepHook(SaveStepDone hook)
{
    SaveStepDone before = std::move(installedStepHook());
    installedStepHook() = std::move(hook);
    return before;
}

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QString why;
    QSaveFile file(path);
    if (!stage(file, bytes, &why) || !commit(file, &why)) {
        if (reason)
            *reason = why;
        return false;
    }
    return true;
}

bool SaveWholeFiles(const QVector<FileBytes>& files, QString* reason)
{
    if (files.isEmpty())
        return true;
    if (files.size() == 1)
        return SaveWholeFile(files.first().path, files.first().bytes, reason);
    QString why;
    if (saveTogether(files, &why))
        return true;
    if (reason)
        *reason = why;
    return false;
}

bool SettleStoppedSaves(const QString& folder, QString* reason)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !hasSaveFiles(folder))
        return true;
    FolderLock lock(folder);
    if (lock.busy()) {
        if (reason)
            *reason = lockedReason(folder);
        return false;
    }
    settleLocked(folder);
    return true;
}

void SettleBeforeReading(const QString& folder)
{
    if (SettleStoppedSaves(folder))
        return;
    ShowMessage(nullptr, MessageKind::Warning, QCoreApplication::translate("FileSave", "Folder in use"),
                QCoreApplication::translate("FileSave", "Another program keeps the folder %1 locked. A save there that "
                                                        "was stopped cannot be finished now; its files are read as "
                                                        "they stand.")
                    .arg(QDir::toNativeSeparators(folder)));
}

} // namespace solvane
