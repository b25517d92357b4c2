/*
 * Derives where a project's XML and screenshot lie, and writes and reads them. Each path comes
 * from the other by swapping the ending, so the load dialog needs to keep only the image path.
 * Writing hands both files to SaveWholeFiles in one call; reading goes through a settled folder
 * and a size limit. Both return false with the reason on failure.
 */
#include "Project/ProjectFiles.h"

#include "Project/ProjectPlan.h"
#include "Utils/FileSave.h"
#include "Utils/SafeFileName.h"
#include "Utils/FileRead.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace solvane {

QString ProjectImagePath(const QString& xmlPath)
{
    QString base = xmlPath;
    if (base.endsWith(QLatin1String(".xml")))
        base.chop(4);
    return base + QStringLiteral(".jpg");
}

// Case counts and other endings are kept: "1.jpg" gives "1.xml", but "1.JPG" gives "1.JPG.xml".
QString ProjectFileOfImage(const QString& imagePath)
{
    QString base = imagePath;
    if (base.endsWith(QLatin1String(".jpg")))
        base.chop(4);
    return base + QStringLiteral(".xml");
}

bool WriteProjectFiles(const QString& xmlPath, const QByteArray& xml, const QImage& screenshot, QString& reason)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory first, so a screenshot that is null or fails to encode returns before
        // either file is touched.
        if (screenshot.isNull() || !screenshot.save(&buffer, "JPG")) {
            reason = QCoreApplication::translate("ProjectFile", "the screenshot could not be encoded");
            return false;
        }
    }
    return SaveWholeFiles({{ProjectImagePath(xmlPath), jpeg}, {xmlPath, xml}}, &reason);
}

bool ReadProjectBytes(const QString& path, QByteArray& bytes, QString& reason)
{
    SettleBeforeReading(QFileInfo(path).absolutePath());
    QFile file;
    if (!OpenForReading(file, path, &reason))
        return false;
    if (file.size() > kProjectFileMaxBytes) {
        reason = QCoreApplication::translate("ProjectFile", "the file is larger than any project (%1 bytes)").arg(file.size());
        return false;
    }
    // The limit is passed again because the file can grow after the size check.
    return ReadAtMost(file, kProjectFileMaxBytes, &bytes, &reason);
}

QString ProjectPatientFolder(const QString& baseFolder, const QString& day, const QString& patientId,
                             const QString& patientName)
{
    return QDir(baseFolder).filePath(QStringLiteral("ProjectFiles/") + day + QLatin1Char('/')
                                     + SafeFileNamePart(patientId + QLatin1Char('_') + patientName));
}

QString StudyFolderOf(const QString& studyPath)
{
    if (studyPath.isEmpty())
        return QString();
    const QFileInfo info(studyPath);
    if (info.isDir())
        return info.absoluteFilePath();
    // A path that does not exist lands here too and gives its parent.
    return info.absolutePath();
}

} // namespace solvane
