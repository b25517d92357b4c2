/*
 * Reads two kinds of text file written by a host program and sends that host notices about saved,
 * deleted and captured work. Each load method resets the loaded flag and the error, checks that
 * the path is a file and runs its parser; on failure it combines the path with the parser's
 * m_strProblem into one logged sentence in m_strError. The input parser sorts the listed paths
 * into three lists by file type, and GetStudyPath later picks the study from the DICOM list. The
 * notices use none of this state and can be sent at any time.
 */
#include "Interlock/InterlockMngr.h"
#include "Utils/ProgramLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "platform/sys/HostNotifier.h"
#include "Utils/FileRead.h"

const char* const InterlockMngr::ImageCapturedMessage = "ImageCaptured.Notification";
const char* const InterlockMngr::CaptureNotifyMessage = "Pevrin.ImageCapture.Notification";

namespace {

// Reads the host's text files a line at a time, in the locale's 8-bit
// encoding, without line ends. A line over the limit or holding a NUL byte
// ends the reading and is reported once.
class HostFileReader
{
public:
    enum class Status { Line, End, Bad };

    // Keeps a reference, so the file must be open already and must outlive the reader.
    HostFileReader(QFile& file, const QString& name) : m_file(file), m_name(name) {}

    Status next(QString* line)
    {
        // End and Bad are final: once reached, they are returned again without touching the file.
        if (m_status != Status::Line)
            return m_status;
        // Tested before reading, so a line end at the very end of the file does not yield one more
        // empty line.
        if (m_file.atEnd())
            return m_status = Status::End;
        // One byte more than a line may hold, plus its line end.
        QByteArray bytes = m_file.readLine(InterlockMngr::MaxLineLength + 3);
        ++m_lineNumber;
        // The line feed goes first and then the carriage return, so files with either kind of line
        // end give the same text.
        const bool ended = bytes.endsWith('\n');
        if (ended)
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // A piece without a line end is accepted only as the last of the file; anywhere else the
        // line was cut off by the read limit.
        if (bytes.size() > InterlockMngr::MaxLineLength || (!ended && !m_file.atEnd())) {
            qWarning().noquote() << QStringLiteral("Line %1 of %2 is longer than %3 characters.")
                                        .arg(m_lineNumber)
                                        .arg(m_name)
                                        .arg(InterlockMngr::MaxLineLength);
            return m_status = Status::Bad;
        }
        if (bytes.contains('\0')) {
            qWarning().noquote()
                << QStringLiteral("Line %1 of %2 is not text.").arg(m_lineNumber).arg(m_name);
            // On Bad and End the caller's line keeps its former text, so the status has to be
            // tested before the line is used.
            return m_status = Status::Bad;
        }
        *line = QString::fromLocal8Bit(bytes);
        return Status::Line;
    }

private:
    QFile& m_file;
    QString m_name;
    int m_lineNumber = 0;
    Status m_status = Status::Line;
};

QString beforeFirst(const QString& text, QChar c)
{
    // "3 # files" cut at '#' gives "3 " with its space; a text without the character comes back
    // whole.
    const int at = text.indexOf(c);
    return at < 0 ? text : text.left(at);
}

QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The last argument only names the notice in the log; the host is sent the message name and the
// two numbers.
bool notifyHost(const char* name, int wparam, int lparam, const char* what)
{
    if (!sys::HostNotifier().notify(QLatin1String(name), wparam, lparam)) {
        qWarning().noquote()
            << QStringLiteral("It is failed to send the broadcast message notify [%1].").arg(QLatin1String(what));
        return false;
    }
    qCDebug(lcProgram).noquote()
        << QStringLiteral("It is succeeded to send the broadcast message notify [%1].").arg(QLatin1String(what));
    return true;
}

} // namespace

QString InterlockMngr::DescribeFailure(bool input, const QString& path, bool found) const
{
    const QString file = QDir::toNativeSeparators(path);
    if (!found) {
        return input ? QCoreApplication::translate("InterlockMngr",
                                                   "The host's input file %1 does not exist or is not a file.")
                           .arg(file)
                     : QCoreApplication::translate("InterlockMngr",
                                                   "The host's output file %1 does not exist or is not a file.")
                           .arg(file);
    }
    // Read only when the file was found, because only then has a parser run and cleared the
    // problem left by an earlier load.
    const QString why = m_strProblem.isEmpty()
        ? QCoreApplication::translate("InterlockMngr", "it is not in the expected form")
        : m_strProblem;
    return input
        ? QCoreApplication::translate("InterlockMngr", "The host's input file %1 cannot be read: %2").arg(file, why)
        : QCoreApplication::translate("InterlockMngr", "The host's output file %1 cannot be read: %2").arg(file, why);
}

bool InterlockMngr::LoadOrvistoInputFile(const QString& path)
{
    m_bLoaded = false;
    m_strError.clear();
    const bool found = QFileInfo(path).isFile();
    // For a missing file the parser is not run, so the lists of an earlier load stay in place;
    // m_bLoaded tells whether they belong to this one.
    if (!found || !ParsingOrvistoInputFile(path)) {
        m_strError = DescribeFailure(true, path, found);
        qWarning().noquote() << m_strError;
        return false;
    }
    m_bLoaded = true;
    return true;
}

bool InterlockMngr::LoadInterlockOutputFIle(const QString& path)
{
    // The flag is shared with the input file, so it describes whichever load came last.
    m_bLoaded = false;
    m_strError.clear();
    const bool found = QFileInfo(path).isFile();
    if (!found || !ParsingOutPutFile(path)) {
        m_strError = DescribeFailure(false, path, found);
        qWarning().noquote() << m_strError;
        return false;
    }
    m_bLoaded = true;
    return true;
}

// Expects the marker line, a count line such as "3 # files", one line of any content, a "#
// filenames" header and then one path per line up to an empty line or the end of the file.
bool InterlockMngr::ParsingOrvistoInputFile(const QString& path)
{
    ClearLists();
    m_strProblem.clear();
    QFile file;
    if (!solvane::OpenForReading(file, path, &m_strProblem))
        return false;
    HostFileReader reader(file, path);
    QString line;

    // Everything up to the marker line is the host's own preamble.
    for (;;) {
        if (reader.next(&line) != HostFileReader::Status::Line)
            return false;
        if (line.compare(QLatin1String("# Image File Information"), Qt::CaseInsensitive) == 0)
            break;
    }

    if (reader.next(&line) != HostFileReader::Status::Line)
        return false;
    const QString countText = beforeFirst(line, QLatin1Char('#'));
    if (countText.isEmpty())
        return false;
    // Text that is not a number converts to 0 and is refused by the next check together with zero
    // and negative counts.
    const int expected = countText.trimmed().toInt(nullptr, 10);
    if (expected < 1)
        return false;

    if (reader.next(&line) != HostFileReader::Status::Line) // skipped, whatever it holds
        return false;
    if (reader.next(&line) != HostFileReader::Status::Line)
        return false;
    // Whatever follows a ';' is ignored, so "# filenames;size" is accepted as the header.
    const QString header = beforeFirst(line, QLatin1Char(';'));
    if (header.isEmpty() || header.compare(QLatin1String("# filenames"), Qt::CaseInsensitive) != 0)
        return false;

    for (;;) {
        const HostFileReader::Status status = reader.next(&line);
        if (status == HostFileReader::Status::Bad)
            return false;
        // End is tested first because the line then still holds the previous path.
        if (status == HostFileReader::Status::End || line.isEmpty())
            break;
        m_strLastPath = QDir::cleanPath(slashed(line));
        if (!QFileInfo::exists(slashed(line))) {
            // Set before leaving the loop so that the error names the missing path; the count
            // check below does not overwrite it.
            m_strProblem = QCoreApplication::translate("InterlockMngr", "%1, listed in it, does not exist")
                               .arg(QDir::toNativeSeparators(slashed(line)));
            break;
        }
        // The endings are matched in lower case and in this order. A line that fits none is only
        // logged and not counted, so it makes the total differ from the announced one.
        if (line.contains(QLatin1String(".dcm")))
            m_dicomFiles.append(slashed(line.trimmed()));
        else if (line.contains(QLatin1String(".npj")))
            m_projectFiles.append(line.trimmed());
        else if (line.contains(QLatin1String(".bmp")))
            m_bitmapFiles.append(line.trimmed());
        else
            qWarning() << "NOT SUPPORT FILE";
    }

    const int listed = m_dicomFiles.size() + m_projectFiles.size() + m_bitmapFiles.size();
    // Two .dcm files and one .npj file match an announced 3; any other total fails the load.
    const bool result = expected == listed;
    if (!result && m_strProblem.isEmpty())
        m_strProblem = QCoreApplication::translate("InterlockMngr", "it announces %1 files and lists %2")
                           .arg(expected)
                           .arg(listed);
    file.close();
    if (result) {
        // Starts at the last listed file itself, so the first step up only removes the file name:
        // "D:/a/b/c/d/x.dcm" leads to "D:/a/b" and the folder "D:/a/b/Captured".
        QDir dir(m_strLastPath);
        for (int i = 0; i < 3; ++i)
            dir.cdUp(); // stays put when the parent is missing
        m_strCapturedFolder = dir.path() + QStringLiteral("/Captured");
    }
    return result;
}

bool InterlockMngr::ParsingOutPutFile(const QString& path)
{
    m_strProblem.clear();
    QFile file;
    if (!solvane::OpenForReading(file, path, &m_strProblem))
        return false;
    HostFileReader reader(file, path);
    QString line;
    for (;;) {
        // A file that ends before a FOLDER line fails without a problem text, and the user then
        // gets the general wording.
        if (reader.next(&line) != HostFileReader::Status::Line)
            return false;
        if (line.startsWith(QLatin1String("FOLDER")))
            break;
    }
    // A FOLDER line without the application marker, or with nothing after
    // it, names no folder.
    const QStringList pieces = line.split(QStringLiteral("'Condole Application' "));
    if (pieces.size() < 2 || pieces.at(1).isEmpty()) {
        qWarning().noquote() << QStringLiteral("The FOLDER line of %1 names no folder.").arg(path);
        m_strProblem = QCoreApplication::translate("InterlockMngr", "its FOLDER line names no folder");
        return false;
    }
    // A line "FOLDER 'Condole Application' D:\Out" splits into "FOLDER " and "D:\Out" and is
    // stored as "D:/Out". A failed parse leaves the former folder unchanged.
    m_strOutputFolder = slashed(pieces.at(1));
    return true;
}

// Only the input parser calls this, so loading an output file keeps the lists.
void InterlockMngr::ClearLists()
{
    m_dicomFiles.clear();
    m_projectFiles.clear();
    m_bitmapFiles.clear();
}

// Returns the first entry, in the order of the host's list, that passes the check on disk, or an
// empty string when none does.
QString InterlockMngr::GetStudyPath() const
{
    for (const QString& path : m_dicomFiles) {
        if (IsDicomStudyPath(path))
            return path;
    }
    return QString();
}

bool InterlockMngr::IsDicomStudyPath(const QString& path)
{
    const QFileInfo info(path);
    // A folder is accepted without a look at its contents.
    if (info.isDir())
        return true;
    if (!info.isFile())
        return false;
    // DICOMDIR and every DICOM part-10 file carry "DICM" after a 128-byte preamble.
    QFile file;
    if (!solvane::OpenForReading(file, path) || !file.seek(128))
        return false;
    // A file shorter than 132 bytes gives fewer than four bytes here and so fails the comparison.
    return file.read(4) == "DICM";
}

bool InterlockMngr::NotifyProjectSavedMsg2Orvisto() const
{
    return notifyHost(ImageCapturedMessage, 5, 0, "ProjectSaved");
}

bool InterlockMngr::NotifyProjectDeletedMsg2Orvisto(int index) const
{
    // Here the first number is the caller's index, passed on unchanged, while the other two
    // notices send fixed numbers.
    return notifyHost(ImageCapturedMessage, index, 2, "ProjectDeleted");
}

bool InterlockMngr::NotifyImageCapturedMsg2Orvisto() const
{
    return notifyHost(CaptureNotifyMessage, 1, 1, "CapturedImageSaved");
}
