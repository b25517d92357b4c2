#include "Utils/FileSave.h"
#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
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

// Writes one file up to, not including, the rename. False with the reason
// when anything on the way fails; the temporary is then dropped.
bool stage(QSaveFile& file, const QByteArray& bytes, QString* why)
{
    const QString path = file.fileName();
    // Unbuffered: a full disk shows at the write that meets it.
    const bool refused = faultAt(SaveStep::Open, path);
    if (refused || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = says(path, refused || file.errorString().isEmpty()
                              ? QCoreApplication::translate("FileSave", "the file cannot be created")
                              : file.errorString());
        file.cancelWriting();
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
        file.cancelWriting();
        return false;
    }
    if (faultAt(SaveStep::Flush, path) || !file.flush()) {
        *why = says(path, QCoreApplication::translate("FileSave", "the data could not be flushed to the disk (%1)")
                              .arg(file.error() == QFileDevice::NoError ? noSpace() : file.errorString()));
        file.cancelWriting();
        return false;
    }
    const qint64 onDisk = faultAt(SaveStep::Size, path) ? file.size() - 1 : file.size();
    if (onDisk != bytes.size()) {
        *why = says(path, QCoreApplication::translate("FileSave", "only %1 of %2 bytes reached the disk")
                              .arg(onDisk)
                              .arg(bytes.size()));
        file.cancelWriting();
        return false;
    }
    return true;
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

// An advisory lock on each folder of a set of files, held while it lives:
// another save of files in the same folders, in this process or another,
// waits until this one has put all of its files in place, so that the files
// left together are always those of one save.
class FolderLocks
{
public:
    explicit FolderLocks(const QVector<FileBytes>& files)
    {
        QStringList folders;
        for (const FileBytes& f : files)
            folders << QFileInfo(f.path).absolutePath();
        // One order for every save, so two never wait on each other.
        folders.sort();
        folders.removeDuplicates();
        for (const QString& folder : folders) {
            const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                qWarning().noquote() << "Cannot lock the folder" << folder << "for a save:" << std::strerror(errno);
                continue;
            }
            int done;
            while ((done = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (done != 0) {
                // A file system without locks: the save goes on as before.
                qWarning().noquote() << "Cannot lock the folder" << folder << "for a save:" << std::strerror(errno);
                ::close(fd);
                continue;
            }
            m_fds.push_back(fd);
        }
    }
    ~FolderLocks()
    {
        for (auto it = m_fds.rbegin(); it != m_fds.rend(); ++it)
            ::close(*it); // drops the lock
    }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

private:
    std::vector<int> m_fds;
};

} // namespace

SaveFault SetSaveFault(SaveFault fault)
{
    SaveFault before = std::move(installedFault());
    installedFault() = std::move(fault);
    return before;
}

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    return SaveWholeFiles({FileBytes{path, bytes}}, reason);
}

bool SaveWholeFiles(const QVector<FileBytes>& files, QString* reason)
{
    QString why;
    std::vector<std::unique_ptr<QSaveFile>> staged;
    for (const FileBytes& f : files) {
        staged.push_back(std::make_unique<QSaveFile>(f.path));
        if (!stage(*staged.back(), f.bytes, &why)) {
            for (auto& s : staged)
                s->cancelWriting();
            if (reason)
                *reason = why;
            return false;
        }
    }
    // The renames come one after another: should a later one fail, the
    // files already replaced get their old content back. Another save of
    // the same files waits meanwhile, from the content kept to the last
    // rename, or the pair left could be half its and half ours.
    std::unique_ptr<FolderLocks> locks;
    std::vector<std::pair<bool, QByteArray>> before;
    if (files.size() > 1) {
        locks = std::make_unique<FolderLocks>(files);
        for (const FileBytes& f : files) {
            QFile old;
            const bool existed = OpenForReading(old, f.path);
            before.emplace_back(existed, existed ? old.readAll() : QByteArray());
        }
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!commit(*staged[i], &why)) {
            for (auto& rest : staged)
                rest->cancelWriting();
            for (size_t k = 0; k < i; ++k) {
                const QString& path = files[int(k)].path;
                if (!before[k].first)
                    QFile::remove(path);
                else if (!SaveWholeFile(path, before[k].second))
                    qWarning().noquote() << "Cannot put back" << path;
            }
            if (reason)
                *reason = why;
            return false;
        }
    }
    return true;
}

} // namespace solvane
