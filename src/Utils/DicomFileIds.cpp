/*
 * Resolves a backslash-separated file ID one component at a time, each looked up in the folder the
 * previous one gave. A name that does not exist as written goes to Match, which keeps its folder
 * listings in the object between calls. Once the components are used up, links are resolved and
 * the real path must lie under the canonical root.
 */
#include "Utils/DicomFileIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DicomFileIdResolver::DicomFileIdResolver(const QString& folder)
    : m_folder(QDir(folder).absolutePath())
    , m_canonical(QFileInfo(m_folder).canonicalFilePath())
{
    // The slash makes the prefix test in Resolve stop at a folder boundary: without it /disc would
    // also accept /disc10/a.
    if (!m_canonical.isEmpty() && !m_canonical.endsWith(QLatin1Char('/')))
        m_canonical += QLatin1Char('/');
}

QString DicomFileIdResolver::Match(const QString& folder, const QString& part, bool wantDir)
{
    // A listing is kept for the object's lifetime, so a file added later is found only by its
    // exact name.
    auto listing = m_listings.find(folder);
    if (listing == m_listings.end()) {
        ++m_listed;
        QHash<QString, QVector<Entry>> byName;
        const QFileInfoList infos = QDir(folder).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : infos)
            byName[info.fileName().toCaseFolded()].append({info.fileName(), info.isDir()});
        listing = m_listings.insert(folder, byName);
    }
    // Entries are in name order, so where two differ only in case the first of the wanted kind
    // wins.
    for (const Entry& e : listing->value(part.toCaseFolded()))
        if (e.isDir == wantDir)
            return e.name;
    return QString();
}

DicomFileIdResolver::Result DicomFileIdResolver::Resolve(const std::string& fileId)
{
    Result outside;
    outside.outside = true;
    const QStringList parts = QFile::decodeName(fileId.c_str()).split(QLatin1Char('\\'));
    QString folder = m_folder;
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // An empty part comes from an empty ID or a doubled, leading or trailing backslash.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.contains(QLatin1Char('/')) || QDir::isAbsolutePath(part))
            return outside;
        const bool last = i == parts.size() - 1;
        QString name = part;
        const QString asWritten = QDir(folder).filePath(part);
        if (!QFileInfo::exists(asWritten)) {
            name = Match(folder, part, !last);
            if (name.isEmpty()) {
                Result missing;
                missing.path = asWritten;
                return missing;
            }
        }
        path = QDir(folder).filePath(name);
        folder = path;
    }
    // Where the path really leads: a link may point anywhere.
    const QString real = QFileInfo(path).canonicalFilePath();
    // A dangling link gets this far through Match, but has no canonical path.
    if (real.isEmpty()) {
        Result missing;
        missing.path = path;
        return missing;
    }
    if (m_canonical.isEmpty() || !real.startsWith(m_canonical))
        return outside;
    Result found;
    found.path = real;
    return found;
}
