/*
 * Removes, creates, copies and replaces files and folders through Linux system calls, with a
 * message in reason when a step fails. New content is made under a random name beside its target,
 * in the same folder, so that a rename can put it in place. CreateFileBeside keeps a lock on its
 * file as the sign of a live writer, and ClearLeftoversBeside deletes such files only where it
 * gets that lock. CopyFileNative therefore holds the descriptor open until the rename is done.
 * ReplaceWithFolder does the same job for a whole folder, swapping the names and then removing the
 * old tree.
 */
#include "Utils/FileTree.h"
#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace {

QString shown(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString cannotRemove(const QByteArray& path, int error)
{
    return QCoreApplication::translate("FileTree", "%1 cannot be removed: %2").arg(shown(path), errorText(error));
}

QString cannotRead(const QByteArray& path, int error)
{
    return QCoreApplication::translate("FileTree", "%1 cannot be read: %2").arg(shown(path), errorText(error));
}

QString cannotWrite(const QByteArray& path, int error)
{
    return QCoreApplication::translate("FileTree", "%1 cannot be written: %2").arg(shown(path), errorText(error));
}

QString cannotReplace(const QByteArray& path, int error)
{
    return QCoreApplication::translate("FileTree", "%1 cannot be replaced: %2").arg(shown(path), errorText(error));
}

bool fail(QString* reason, const QString& why)
{
    // The false returned lets a caller store the message and leave in one statement.
    if (reason)
        *reason = why;
    return false;
}

// A trailing slash would make the system resolve a final link.
QByteArray withoutTrailingSlash(QByteArray path)
{
    // The root keeps its only slash: "/a//" becomes "/a", "/" stays "/".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray folderOf(const QByteArray& path)
{
    // "a" gives ".", "/a" gives "/", "/x/a" gives "/x".
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A name beside path that nothing uses yet; short, so that it fits wherever
// path's own name fits.
const char kBesidePrefix[] = ".sv-";
// ClearLeftoversBeside knows the files by the prefix and this count together (4 + 8 = 12
// characters); after a change of either it no longer finds files left under the old form.
const int kBesideLetters = 8;

QByteArray freeNameBeside(const QByteArray& path, const char* prefix)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray folder = folderOf(path);
    if (!folder.endsWith('/'))
        folder += '/';
    for (;;) {
        QByteArray name = folder + prefix;
        // The 1 taken off leaves out the closing NUL, so the 36 letters and digits are drawn from.
        for (int i = 0; i < kBesideLetters; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
        // This is only a look, and the name may be taken before it is used; CreateFileBeside and
        // CreateFolderBeside therefore create exclusively and draw again on EEXIST. With lstat, a
        // link to nothing counts as taken.
        struct stat st;
        // Any other failure shows at the step that uses the name.
        if (::lstat(name.constData(), &st) != 0)
            return name;
    }
}

// Works on a name within an open folder, not on the full path, so a parent renamed or swapped for
// a link during the walk does not lead it elsewhere. The path serves the messages only. Each level
// of depth keeps one descriptor open.
bool removeAt(int folder, const QByteArray& name, const QByteArray& path, QString* reason)
{
    // Tried as a file first, which removes a link itself and not what it points to. What is
    // already gone counts as removed.
    if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    // These are the answers unlink gives for a folder: EISDIR on Linux, EPERM by POSIX. Anything
    // else is a real failure.
    if (errno != EISDIR && errno != EPERM)
        return fail(reason, cannotRemove(path, errno));
    // O_NOFOLLOW keeps the walk from entering a link that took the folder's place since the
    // unlink.
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        return fail(reason, cannotRemove(path, errno));
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // Saved before close can change errno. The descriptor is still ours here; once fdopendir
        // succeeds, closedir closes it.
        const int error = errno;
        ::close(fd);
        return fail(reason, cannotRemove(path, error));
    }
    // Listed first: removing while reading the folder may skip entries.
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
        // Without this the walk would go into the folder itself and climb to its parent.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    bool ok = true;
    for (const QByteArray& n : names) {
        // The first failure ends the walk and its message is kept; entries removed before it stay
        // removed.
        if (!removeAt(::dirfd(dir), n, path + '/' + n, reason)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    if (!ok)
        return false;
    // Succeeds only on an empty folder, so an entry added since the listing shows here as a
    // failure.
    if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return true;
    return fail(reason, cannotRemove(path, errno));
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    // A write may take only part: of 100 bytes with 60 taken, the next round writes 40 from data +
    // 60.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and the callers build their message from it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The errors by which a kernel or file system says it lacks an operation, as opposed to the
// operation failing; the renames below then take another way.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

bool RemoveTree(const QString& path, QString* reason)
{
    return RemoveTreeNative(QFile::encodeName(path), reason);
}

bool RemoveTreeNative(const QByteArray& path, QString* reason)
{
    // An empty path names nothing, so there is nothing to remove.
    if (path.isEmpty())
        return true;
    const QByteArray p = withoutTrailingSlash(path);
    return removeAt(AT_FDCWD, p, p, reason);
}

// The caller owns the returned descriptor and must keep it open until the file is renamed or
// removed, as closing it gives up the lock. tempPath must not be null and is set only on success;
// -1 means failure.
int CreateFileBeside(const QByteArray& target, QByteArray* tempPath, QString* reason)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = freeNameBeside(target, kBesidePrefix);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Locked while open: a file beside that nobody holds is a
            // leftover of a stopped writer (ClearLeftoversBeside).
            struct stat st;
            // The lock may have to wait for a cleaner that holds the file. A link count of 0
            // afterwards means the name was deleted, and what is written would be lost at close,
            // so another name is tried.
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                *tempPath = name;
                return fd;
            }
            // Taken for a leftover between its creation and its lock.
            ::close(fd);
            continue;
        }
        if (errno != EEXIST)
            break;
    }
    fail(reason, QCoreApplication::translate("FileTree", "cannot create a file in %1: %2")
                     .arg(shown(folderOf(target)), errorText(errno)));
    return -1;
}

// Covers the whole folder of target, not just files made for target. It reports nothing: what
// cannot be opened or locked is passed over.
void ClearLeftoversBeside(const QByteArray& target)
{
    const QByteArray folder = folderOf(withoutTrailingSlash(target));
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const std::size_t prefixLength = std::strlen(kBesidePrefix);
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
        // Prefix and exact length must both fit, so a longer name that merely begins alike is
        // kept.
        if (std::strncmp(e->d_name, kBesidePrefix, prefixLength) == 0
            && std::strlen(e->d_name) == prefixLength + kBesideLetters)
            names.emplace_back(e->d_name);
    }
    for (const QByteArray& name : names) {
        struct stat entry;
        // Links and folders are passed over; the folders of CreateFolderBeside carry no lock that
        // would show them to be in use.
        if (::fstatat(dirFd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode))
            continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The device and inode compared below make sure that the file locked is the one whose type
        // was checked, as the name may have passed to another in between.
        struct stat held;
        // Held by a writer (this process's included): not a leftover.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_ino == entry.st_ino
            && held.st_dev == entry.st_dev)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool MakeFolders(const QString& path, QString* reason)
{
    // An absolute, cleaned path has no ".." or double slashes, so each cut at a slash is a parent
    // of the next. For "/a/b" the loop tries "/a" at end 2 and "/a/b" at end 4.
    const QByteArray native = withoutTrailingSlash(QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())));
    for (int end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native.at(end) != '/')
            continue;
        const QByteArray part = native.left(end);
        const auto isFolder = [&part] {
            struct stat st;
            // stat follows links, so a link to a folder is good as a parent.
            return ::stat(part.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        };
        if (isFolder())
            continue;
        // Folders made on the way stay when a later one fails.
        if (::mkdir(part.constData(), 0777) == 0)
            continue;
        const int error = errno;
        if (error != EEXIST)
            return fail(reason, QCoreApplication::translate("FileTree", "%1 cannot be made: %2")
                                    .arg(shown(part), errorText(error)));
        // Made meanwhile, or something else is there (a file, a link to nothing).
        if (!isFolder())
            return fail(reason,
                        QCoreApplication::translate("FileTree", "%1 is there and is not a folder").arg(shown(part)));
    }
    return true;
}

QByteArray CreateFolderBeside(const QByteArray& target, QString* reason)
{
    const QByteArray t = withoutTrailingSlash(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = freeNameBeside(t, kBesidePrefix);
        // mkdir fails on an existing name, so success means the folder is new and this call made
        // it.
        if (::mkdir(name.constData(), 0777) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    fail(reason, QCoreApplication::translate("FileTree", "cannot create a folder in %1: %2")
                     .arg(shown(folderOf(t)), errorText(errno)));
    return QByteArray();
}

// The old target stays untouched until the rename. Each step after the copying runs only while why
// is empty, so the first failure is the one reported, and the temporary file is then deleted.
bool CopyFileNative(const QByteArray& source, const QByteArray& target, QString* reason, const FileStamp* expected)
{
    // Not blocking: a FIFO in the place of a file would wait for a writer.
    struct stat st;
    int error = 0;
    const int in = OpenRegularFile(source, st, &error, !expected);
    if (in < 0 && expected)
        return fail(reason, FileStampMismatch(source, *expected));
    if (in < 0 && (error == EINVAL || error == EISDIR))
        return fail(reason, QCoreApplication::translate("FileTree", "%1 is not a regular file").arg(shown(source)));
    if (in < 0)
        return fail(reason, cannotRead(source, error));
    if (expected) {
        // Checked before any temporary file is made, so a changed source leaves nothing to clean
        // up.
        const QString changed = StampMismatch(st, *expected, source);
        if (!changed.isEmpty()) {
            ::close(in);
            return fail(reason, changed);
        }
    }
    QByteArray temp;
    const int out = CreateFileBeside(target, &temp, reason);
    if (out < 0) {
        ::close(in);
        return false;
    }
    QString why;
    // One buffer of 1 MiB for all rounds, on the heap as it is large for a stack.
    const std::unique_ptr<char[]> buffer(new char[1 << 20]);
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), 1 << 20);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = cannotRead(source, errno);
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer.get(), n)) {
            why = cannotWrite(target, errno);
            break;
        }
        copied += n;
    }
    ::close(in);
    // Cut short or grown while it was copied.
    if (why.isEmpty() && expected && expected->known && copied != expected->size)
        why = QCoreApplication::translate("FileStamp", "%1 was changed since the study was read from it")
                  .arg(shown(source));
    // The program files keep their right to run.
    if (why.isEmpty() && ::fchmod(out, st.st_mode & 0777) != 0)
        why = cannotWrite(target, errno);
    // Write errors held back by the system can show up at the sync, so it must come before the
    // rename; otherwise a crash could leave the target's name on incomplete data.
    struct stat written;
    if (why.isEmpty() && (::fdatasync(out) != 0 || ::fstat(out, &written) != 0))
        why = cannotWrite(target, errno);
    // written is filled whenever why is still empty here, since a failed sync or fstat has set
    // why.
    if (why.isEmpty() && written.st_size != copied)
        why = cannotWrite(target, ENOSPC);
    // Renamed while still open and locked, so that no one takes it for a
    // leftover; its bytes are on the disk already.
    if (why.isEmpty() && std::rename(temp.constData(), target.constData()) != 0)
        why = cannotReplace(target, errno);
    ::close(out);
    // After the rename the temporary name is gone, so only failures go on to the unlink.
    if (why.isEmpty())
        return true;
    ::unlink(temp.constData());
    return fail(reason, why);
}

// Tries three ways in turn: a rename that refuses an existing target in one step, a hard link, and
// a check followed by a plain rename. Only a way that is not supported leads to the next; an
// existing target is reported at once.
bool RenameNoReplace(const QByteArray& from, const QByteArray& to, QString* reason)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (unsupported(error)) {
        // A second name, then the first one goes: never over an existing file.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        error = errno;
        // Folders come this way too, since link refuses them with EPERM.
        if (error == EPERM || unsupported(error)) {
            // No hard links either (FAT): a check, then the move.
            struct stat st;
            if (::lstat(to.constData(), &st) == 0)
                error = EEXIST;
            else if (std::rename(from.constData(), to.constData()) == 0)
                return true;
            else
                error = errno;
        }
    }
    return fail(reason,
                QCoreApplication::translate("FileTree", "%1 cannot be created: %2").arg(shown(to), errorText(error)));
}

// fresh must be on the same file system as target, as a rename cannot cross to another;
// CreateFolderBeside gives such a place. On failure fresh is left for the caller to remove.
bool ReplaceWithFolder(const QByteArray& fresh, const QByteArray& target, QString* reason)
{
    const QByteArray t = withoutTrailingSlash(target);
    struct stat st;
    // With nothing at target a plain move is enough, and one that does not replace reports
    // anything that appears there meanwhile. Other lstat failures show at the exchange.
    if (::lstat(t.constData(), &st) != 0 && errno == ENOENT)
        return RenameNoReplace(fresh, t, reason);
    QString why;
    // The exchange swaps both names in one step, so target is never missing. Once it is done the
    // new folder stands, and failing to remove the old one is only a warning.
    if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, t.constData(), RENAME_EXCHANGE) == 0) {
        // fresh now names what was at target.
        if (!RemoveTreeNative(fresh, &why))
            qWarning().noquote() << "The replaced folder stays:" << why;
        return true;
    }
    if (!unsupported(errno))
        return fail(reason, cannotReplace(t, errno));
    // One move after the other; a failure of the second puts the old back.
    const QByteArray old = freeNameBeside(t, kBesidePrefix);
    // The old folder has to move away first, because rename does not replace a folder that has
    // entries.
    if (std::rename(t.constData(), old.constData()) != 0)
        return fail(reason, cannotReplace(t, errno));
    if (std::rename(fresh.constData(), t.constData()) != 0) {
        // Kept before the move back can change errno, so the message tells why the new folder
        // could not be placed.
        const int error = errno;
        std::rename(old.constData(), t.constData());
        return fail(reason, cannotReplace(t, error));
    }
    if (!RemoveTreeNative(old, &why))
        qWarning().noquote() << "The replaced folder stays:" << why;
    return true;
}

} // namespace solvane
