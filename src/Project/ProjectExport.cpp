#include "Project/ProjectExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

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

void collectReplaced(const QString& source, const QString& target, const QStringList& skip, QStringList& out)
{
    const QFileInfo info(source);
    if (info.isSymLink())
        return;
    if (info.isDir()) {
        for (const QFileInfo& e : entriesOf(source))
            if (!skip.contains(e.fileName()))
                collectReplaced(e.filePath(), QDir(target).filePath(e.fileName()), skip, out);
        return;
    }
    if (QFileInfo::exists(target))
        out << target;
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

QStringList FilesToReplace(const QString& source, const QString& target, const QStringList& skip)
{
    QStringList out;
    collectReplaced(source, target, skip, out);
    return out;
}

QStringList StudyCopySkipNames()
{
    return {QStringLiteral("CT.JPG"), QStringLiteral("demographics_effective.txt"), QStringLiteral("-Header.txt"),
            QStringLiteral("test.ict")};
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
            if (!skip.contains(e.fileName())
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
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile file(source);
    if (!file.copy(part)) {
        reason = QCoreApplication::translate("ProjectFile", "cannot copy %1: %2").arg(QDir::toNativeSeparators(source), file.errorString());
        QFile::remove(part);
        return false;
    }
    if (QFileInfo(part).size() != info.size()
        || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        reason = QCoreApplication::translate("ProjectFile", "cannot replace %1").arg(QDir::toNativeSeparators(target));
        QFile::remove(part);
        return false;
    }
    return true;
}

std::vector<ExportItem> BuildExportList(const ExportSources& s)
{
    std::vector<ExportItem> items;
    auto add = [&](const QString& source, const QString& target) {
        const QFileInfo info(source);
        if (info.exists() && !info.isSymLink())
            items.push_back({source, target});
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

    add(base.filePath(QStringLiteral("Config")), QStringLiteral("Config"));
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

} // namespace solvane
