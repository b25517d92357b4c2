#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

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

// Writes one file up to, not including, the rename: into file, which is
// opened here with mode. path is the file the bytes are meant for, named by
// messages and faults. False with the reason when anything on the way
// fails; drop then removes what was written.
bool stage(QFileDevice& file, const QString& path, QIODevice::OpenMode mode, const QByteArray& bytes, QString* why,
           const std::function<void()>& drop)
{
    // Unbuffered: a full disk shows at the write that meets it.
    const bool refused = faultAt(SaveStep::Open, path);
    if (refused || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode)) {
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
    return stage(file, file.fileName(), {}, bytes, why, [&file] { file.cancelWriting(); });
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

// An advisory lock on a folder, held while it lives: another save of files
// together in the folder, or a reader settling it, in this process or
// another, waits until this one is done, so that the files left together
// are always those of one save.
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
        int done;
        while ((done = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (done != 0) {
            // A file system without locks: the save goes on as before.
            qWarning().noquote() << "Cannot lock the folder" << folder << "for a save:" << std::strerror(errno);
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // drops the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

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

// Beside the files of a save together, all hidden: the new content until it
// is put in place, links to the old files while the save may still undo
// itself, and the journal naming them, itself first written under a name of
// its own.
const char kTempPrefix[] = ".svt-";
const char kBackupPrefix[] = ".svb-";
const char kJournalPrefix[] = ".svj-";
const char kJournalTempPrefix[] = ".svjt-";
const char kJournalHead[] = "solvane files saved together 1";

QByteArray sysName(const QString& path)
{
    return QFile::encodeName(path);
}

// A name no other file has: the process tells its own from another's (a
// forked process draws the same random numbers as its parent).
QString besideName(const QString& folder, const char* prefix, const QString& name)
{
    const quint64 tag = QRandomGenerator::global()->generate64();
    return QDir(folder).filePath(QLatin1String(prefix) + name + QLatin1Char('-') + QString::number(::getpid(), 36)
                                 + QLatin1Char('-') + QString::number(tag, 36));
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

// One file of a save together; every name is in the folder of the save.
struct Entry
{
    QString target;
    QString temp;
    QString backup; // empty: there was no old file
    dev_t device = 0; // of the new file, to know it again in place
    ino_t inode = 0;
};

enum class Way { Forward, Back };

// The journal whole under its own name or not at all: written beside it
// and renamed over it.
bool writeJournal(const QString& journal, Way way, const std::vector<Entry>& entries)
{
    QByteArray text = QByteArray(kJournalHead) + '\n' + (way == Way::Forward ? "forward" : "back") + '\n';
    for (const Entry& e : entries) {
        for (const QString* name : {&e.target, &e.temp, &e.backup})
            text += (name->isEmpty() ? QByteArray("*") : sysName(QFileInfo(*name).fileName()).toPercentEncoding()) + ' ';
        text += '\n';
    }
    text += "end\n";
    const QFileInfo info(journal);
    const QString temp = besideName(info.path(), kJournalTempPrefix, info.fileName());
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

// A plain name of the folder, made by a save (the prefix given), or, for
// the target, any other.
bool plainName(const QString& name, const char* prefix)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return false;
    if (prefix)
        return name.startsWith(QLatin1String(prefix));
    return !name.startsWith(QLatin1String(kTempPrefix)) && !name.startsWith(QLatin1String(kBackupPrefix))
           && !name.startsWith(QLatin1String(kJournalPrefix)) && !name.startsWith(QLatin1String(kJournalTempPrefix));
}

// The journal at path, read; false for one that is not whole or names
// anything outside the save's own files in its folder.
bool readJournal(const QString& path, Way* way, std::vector<Entry>* entries)
{
    QByteArray text;
    if (!ReadWholeFile(path, &text, 64 * 1024))
        return false;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kJournalHead || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
        return false;
    if (lines[1] == "forward")
        *way = Way::Forward;
    else if (lines[1] == "back")
        *way = Way::Back;
    else
        return false;
    const QString folder = QFileInfo(path).path();
    for (int i = 2; i < lines.size() - 2; ++i) {
        const QList<QByteArray> names = lines[i].split(' ');
        if (names.size() != 4 || !names[3].isEmpty())
            return false;
        QString plain[3];
        for (int k = 0; k < 3; ++k)
            plain[k] = names[k] == "*" ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(names[k]));
        if (!plainName(plain[0], nullptr) || !plainName(plain[1], kTempPrefix)
            || (!plain[2].isEmpty() && !plainName(plain[2], kBackupPrefix)))
            return false;
        const QDir dir(folder);
        entries->push_back({dir.filePath(plain[0]), dir.filePath(plain[1]),
                            plain[2].isEmpty() ? QString() : dir.filePath(plain[2])});
    }
    return !entries->empty();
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
        } else if (!exists(e.temp)) {
            // Without an old file, a target whose new file has gone from
            // its temporary name is that new file.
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

// The stopped saves of folder, whose lock the caller holds.
void settleLocked(const QString& folder)
{
    const QDir dir(folder);
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList journals =
        dir.entryList({QLatin1String(kJournalPrefix) + QLatin1Char('*')}, kinds | QDir::NoSymLinks);
    QStringList kept; // still named by a journal left for later
    for (const QString& name : journals) {
        const QString journal = dir.filePath(name);
        Way way;
        std::vector<Entry> entries;
        if (!readJournal(journal, &way, &entries)) {
            // Not one of ours, or not whole: left as it is.
            qWarning().noquote() << "A journal of a save that cannot be read is left as it is:" << journal;
            continue;
        }
        if (!carryOut(journal, way, entries)) {
            for (const Entry& e : entries)
                kept << QFileInfo(e.temp).fileName() << QFileInfo(e.backup).fileName();
        }
    }
    // Links to old files and unfinished journals are made only under the
    // lock: any the journals do not name are a killed save's.
    for (const char* prefix : {kBackupPrefix, kJournalTempPrefix}) {
        for (const QString& name : dir.entryList({QLatin1String(prefix) + QLatin1Char('*')}, kinds)) {
            if (!kept.contains(name))
                removeQuietly(dir.filePath(name));
        }
    }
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

// The bytes of f in a new file beside it, with the old file's permissions.
bool stageBeside(const FileBytes& f, Entry* entry, QString* why)
{
    const QFileInfo info(f.path);
    entry->target = info.absoluteFilePath();
    entry->temp = besideName(info.absolutePath(), kTempPrefix, info.fileName());
    QFile file(entry->temp);
    if (!stage(file, f.path, QIODevice::NewOnly, f.bytes, why, [&] {
            file.close();
            removeQuietly(entry->temp);
        }))
        return false;
    struct stat st;
    if (::stat(sysName(entry->target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(file.handle(), st.st_mode & 07777);
    if (::fstat(file.handle(), &st) == 0) {
        entry->device = st.st_dev;
        entry->inode = st.st_ino;
    }
    // On the disk before its name can replace the old file's.
    if (::fsync(file.handle()) != 0) {
        *why = says(f.path, QCoreApplication::translate("FileSave", "the data could not be flushed to the disk (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        file.close();
        removeQuietly(entry->temp);
        return false;
    }
    file.close();
    return true;
}

QString journalOf(const QString& lastPath)
{
    const QFileInfo info(lastPath);
    return QDir(info.absolutePath()).filePath(QLatin1String(kJournalPrefix) + info.fileName());
}

bool saveTogether(const QVector<FileBytes>& files, QString* reason)
{
    const QString folder = QFileInfo(files.first().path).absolutePath();
    for (const FileBytes& f : files) {
        if (QFileInfo(f.path).absolutePath() != folder) {
            *reason = says(f.path, QCoreApplication::translate("FileSave", "files saved together must lie in one folder"));
            return false;
        }
    }
    std::vector<Entry> entries;
    const auto dropAll = [&entries] {
        for (const Entry& e : entries) {
            removeQuietly(e.temp);
            removeQuietly(e.backup);
        }
    };
    for (const FileBytes& f : files) {
        Entry e;
        if (!stageBeside(f, &e, reason)) {
            dropAll();
            return false;
        }
        entries.push_back(e);
        stepDone("new file written");
    }

    FolderLock lock(folder);
    // A save a kill stopped here is finished first: it may be of these files.
    settleLocked(folder);
    for (int i = 0; i < files.size(); ++i) {
        Entry& e = entries[size_t(i)];
        struct stat st;
        if (::lstat(sysName(e.target).constData(), &st) != 0 && errno == ENOENT)
            continue;
        e.backup = besideName(folder, kBackupPrefix, QFileInfo(e.target).fileName());
        if (!keepOld(e.target, e.backup)) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            dropAll();
            *reason = says(files[i].path, QCoreApplication::translate("FileSave", "the old file cannot be kept while the new one is put in place (%1)")
                                              .arg(error));
            return false;
        }
        stepDone("old file kept");
    }
    const QString journal = journalOf(files.last().path);
    if (!writeJournal(journal, Way::Forward, entries)) {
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
            if (!writeJournal(journal, Way::Back, entries))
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

void SettleStoppedSaves(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    FolderLock lock(folder);
    settleLocked(folder);
}

} // namespace solvane
