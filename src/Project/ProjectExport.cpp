#include "Project/ProjectExport.h"

#include "Utils/FileTree.h"
#include "Utils/ZipWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <set>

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

} // namespace

bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString p = resolved(path);
    const QString f = resolved(folder);
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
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
