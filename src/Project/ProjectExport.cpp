#include "Project/ProjectExport.h"

#include "Utils/FileTree.h"
#include "Utils/ZipWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvane {

namespace {

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A path that does not exist yet: resolve its nearest existing parent.
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
        return parent;
    return QDir(resolved(parent)).filePath(info.fileName());
}

QFileInfoList entriesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

bool skipped(const QString& name, const QStringList& skip)
{
    for (const QString& pattern : skip)
        if (name == pattern || (pattern.contains(QLatin1Char('*')) && QDir::match(pattern, name)))
            return true;
    return false;
}

// The path absolute, with ".", ".." and empty parts worked out by their
// spelling, so that a place below the study folder never climbs out of it.
QByteArray plainPath(QByteArray path)
{
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    QList<QByteArray> kept;
    for (const QByteArray& part : path.split('/')) {
        if (part == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            kept << part;
        }
    }
    return '/' + kept.join('/');
}

QString shown(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

struct FolderId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId& o) const { return device == o.device && inode == o.inode; }
};

bool IdOf(int fd, FolderId& id)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// What path is and every folder above it, by identity, as the system walks
// up from it (".." of a bind mount's root is the folder it is mounted in).
// A path that does not exist starts at its nearest existing folder, and
// exact is then false. Empty when nothing of it can be reached.
std::vector<FolderId> IdentityChain(const QString& path, bool* exact)
{
    *exact = true;
    std::vector<FolderId> chain;
    QByteArray p = QFile::encodeName(path);
    if (!p.startsWith('/'))
        p = QFile::encodeName(QDir::currentPath()) + '/' + p;
    int fd = -1;
    while ((fd = ::open(p.constData(), O_PATH | O_CLOEXEC)) < 0) {
        if ((errno != ENOENT && errno != ENOTDIR) || p == "/")
            return chain;
        *exact = false;
        while (p.size() > 1 && p.endsWith('/'))
            p.chop(1);
        const int cut = p.lastIndexOf('/');
        p = cut <= 0 ? QByteArray("/") : p.left(cut);
    }
    FolderId id;
    struct stat st;
    if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
        // A file: the folder it really lies in comes next.
        chain.push_back({st.st_dev, st.st_ino});
        ::close(fd);
        char* real = ::realpath(p.constData(), nullptr);
        if (!real)
            return chain;
        QByteArray folder(real);
        std::free(real);
        folder = folder.left(std::max(1, folder.lastIndexOf('/')));
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return chain;
    }
    // No tree is deeper than this; a loop of mounts would be.
    for (int depth = 0; depth < 4096 && IdOf(fd, id); ++depth) {
        if (!chain.empty() && chain.back() == id)
            break;  // the root is its own parent
        chain.push_back(id);
        const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        if (fd < 0)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return chain;
}

} // namespace

bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    bool folderExists = false;
    const std::vector<FolderId> f = IdentityChain(folder, &folderExists);
    if (folderExists && !f.empty()) {
        bool pathExists = false;
        const std::vector<FolderId> p = IdentityChain(path, &pathExists);
        return std::find(p.begin(), p.end(), f.front()) != p.end();
    }
    // Nothing is there yet to be: only the spelling can tell.
    const QString p = resolved(path);
    const QString r = resolved(folder);
    return p == r || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

QString FolderReplacedBy(const QString& target, const QStringList& folders)
{
    for (const QString& folder : folders)
        if (!folder.isEmpty() && (IsInsideFolder(target, folder) || IsInsideFolder(folder, target)))
            return folder;
    return QString();
}

bool CopyTree(const QString& source, const QString& target, const QStringList& skip, QString& reason)
{
    const QFileInfo info(source);
    if (info.isSymLink())
        return true; // links are not followed
    if (info.isDir()) {
        if (!QDir().mkpath(target)) {
            reason = QCoreApplication::translate("ProjectFile", "cannot create the folder %1").arg(QDir::toNativeSeparators(target));
            return false;
        }
        for (const QFileInfo& e : entriesOf(source))
            if (!skipped(e.fileName(), skip)
                && !CopyTree(e.filePath(), QDir(target).filePath(e.fileName()), skip, reason))
                return false;
        return true;
    }
    if (!info.exists()) {
        reason = QCoreApplication::translate("ProjectFile", "%1 does not exist").arg(QDir::toNativeSeparators(source));
        return false;
    }
    if (!info.isFile())
        return true; // pipes, sockets and devices hold no study data, and reading one can block
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        reason = QCoreApplication::translate("ProjectFile", "cannot create the folder of %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Copied beside the target and checked whole before one rename replaces
    // the old copy, which a failure leaves as it was.
    return CopyFileNative(QFile::encodeName(source), QFile::encodeName(target), &reason);
}

std::vector<StudyFile> StudyFilesOf(const QString& studyFolder, const std::vector<std::string>& readFiles,
                                    const std::vector<FileStamp>& stamps)
{
    const QByteArray base = plainPath(QFile::encodeName(QFileInfo(studyFolder).absoluteFilePath())) + '/';
    std::vector<StudyFile> files;
    std::set<QByteArray> placed;
    for (std::size_t i = 0; i < readFiles.size(); ++i) {
        StudyFile file;
        file.path = QByteArray::fromStdString(readFiles[i]);
        if (i < stamps.size())
            file.stamp = stamps[i];
        const QByteArray plain = plainPath(file.path);
        file.relative = plain.startsWith(base) ? plain.mid(base.size()) : plain.mid(plain.lastIndexOf('/') + 1);
        if (!file.relative.isEmpty() && placed.insert(file.relative).second)
            files.push_back(file);
    }
    return files;
}

QStringList StudyFilesToReplace(const std::vector<StudyFile>& files, const QString& target)
{
    QStringList out;
    const QByteArray folder = QFile::encodeName(target) + '/';
    for (const StudyFile& f : files) {
        struct stat st;
        if (::lstat((folder + f.relative).constData(), &st) == 0)
            out << QFile::decodeName(folder + f.relative);
    }
    return out;
}

bool CopyStudyFiles(const std::vector<StudyFile>& files, const QString& target, QString& reason)
{
    const QByteArray folder = QFile::encodeName(target) + '/';
    for (const StudyFile& f : files) {
        const QByteArray to = folder + f.relative;
        const int slash = f.relative.lastIndexOf('/');
        if (slash > 0 && !QDir().mkpath(QFile::decodeName(folder + f.relative.left(slash)))) {
            reason = QCoreApplication::translate("ProjectFile", "cannot create the folder of %1").arg(shown(to));
            return false;
        }
        if (!CopyFileNative(f.path, to, &reason, f.stamp.known ? &f.stamp : nullptr))
            return false;
    }
    return true;
}

bool StudyArchiveEntries(const std::vector<StudyFile>& files, std::vector<ZipFileEntry>& entries, QString& reason)
{
    entries.clear();
    for (const StudyFile& f : files) {
        struct stat st;
        if (::stat(f.path.constData(), &st) != 0) {
            reason = QCoreApplication::translate("ProjectFile", "%1 cannot be read: %2")
                         .arg(shown(f.path), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ZipFileEntry entry;
        entry.nativePath = f.path;
        entry.name = f.relative;
        entry.stamp = f.stamp;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toLocalTime();
        entry.time.wYear = local.date().year();
        entry.time.wMonth = local.date().month();
        entry.time.wDayOfWeek = local.date().dayOfWeek() % 7;
        entry.time.wDay = local.date().day();
        entry.time.wHour = local.time().hour();
        entry.time.wMinute = local.time().minute();
        entry.time.wSecond = local.time().second();
        entries.push_back(entry);
    }
    return true;
}

std::vector<ExportItem> BuildExportList(const ExportSources& s)
{
    std::vector<ExportItem> items;
    auto add = [&](const QString& source, const QString& target, const QStringList& skip = {}) {
        const QFileInfo info(source);
        if (info.exists() && !info.isSymLink())
            items.push_back({source, target, skip});
    };
    const QDir program(s.programFolder);
    const QDir base(s.baseFolder);

    // Program files, the portable viewer and its start script under their export names.
    // The portable viewer, where installed, stands in for the executable.
    if (QFileInfo::exists(program.filePath(QStringLiteral("mViewer"))))
        add(program.filePath(QStringLiteral("mViewer")), QStringLiteral("solvane/solvaneViewer"));
    else if (!s.executableName.isEmpty())
        add(program.filePath(s.executableName), QStringLiteral("solvane/") + s.executableName);
    add(program.filePath(QStringLiteral("solvaneViewer.asm")), QStringLiteral("solvane/solvaneViewer.asm"));
    add(program.filePath(QStringLiteral("VolumeShader.asm")), QStringLiteral("solvane/VolumeShader.asm"));
    add(program.filePath(QStringLiteral("translations")), QStringLiteral("solvane/translations"));
    add(program.filePath(QStringLiteral("mLink")), QStringLiteral("solvaneViewer.sh"));

    // Settings files on disk may hold what the settings in force no longer
    // do (a password in clear text, in a cut-off backup, a copy set aside or
    // a file that could not be rewritten): they stay on this computer.
    add(base.filePath(QStringLiteral("Config")), QStringLiteral("Config"),
        {QStringLiteral("Config.xml*"), QStringLiteral("ConfigBackUp.xml*"), QStringLiteral("*.damaged-*"),
         QStringLiteral(".*")});
    add(base.filePath(QStringLiteral("Data/Language")), QStringLiteral("Data/Language"));
    add(base.filePath(QStringLiteral("Gallery-Data")), QStringLiteral("Gallery-Data"));

    // Only this patient's folders: directly below a data folder or below a day folder.
    if (!s.patientFolder.isEmpty() && s.patientFolder != QLatin1String(".")
        && s.patientFolder != QLatin1String("..") && !s.patientFolder.contains(QLatin1Char('/'))) {
        for (const QString& root : {QStringLiteral("Capture-Data"), QStringLiteral("ProjectFiles"),
                                   QStringLiteral("Report-Data")}) {
            const QDir rootDir(base.filePath(root));
            add(rootDir.filePath(s.patientFolder), root + QLatin1Char('/') + s.patientFolder);
            const QStringList days =
                rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            for (const QString& day : days)
                if (day != s.patientFolder)
                    add(rootDir.filePath(day + QLatin1Char('/') + s.patientFolder),
                        root + QLatin1Char('/') + day + QLatin1Char('/') + s.patientFolder);
        }
    }
    return items;
}

QString ExportCacheFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::temp().filePath(QStringLiteral("solvaneViewer"));
    return cache;
}

QString ExportStagingFolder()
{
    return QDir(ExportCacheFolder()).filePath(QStringLiteral("miniViewer"));
}

bool ClearExportStaging(QString* reason)
{
    return RemoveTree(ExportStagingFolder(), reason);
}

} // namespace solvane
