#pragma once

#include <QString>
#include <QStringList>

// The exchange with the host image-management program: reads the input file
// that lists the study's files and the output file that names its output
// folder, and notifies the host of captures and projects.
class InterlockMngr
{
public:
    // Longest line, in bytes, taken from the host's files; a longer line is
    // reported and fails the parse.
    static constexpr int MaxLineLength = 4096;

    static const char* const ImageCapturedMessage; // "ImageCaptured.Notification"
    static const char* const CaptureNotifyMessage; // "Pevrin.ImageCapture.Notification"

    InterlockMngr() = default;

    bool LoadOrvistoInputFile(const QString& path);
    bool LoadInterlockOutputFIle(const QString& path);
    // Why the last load failed, naming the file; empty after a load that worked.
    QString ErrorString() const { return m_strError; }
    bool ParsingOrvistoInputFile(const QString& path);
    bool ParsingOutPutFile(const QString& path);
    void ClearLists();

    bool IsInterlocked() const { return m_bLoaded; }
    QString GetOutputFolder() const { return m_strOutputFolder; }
    QString GetCapturedFolder() const { return m_strCapturedFolder; }
    QStringList GetDicomFiles() const { return m_dicomFiles; }
    int GetProjectFileCount() const { return int(m_projectFiles.size()); }

    // The study to open: the first listed DICOM entry that is a folder, a
    // DICOMDIR or a DICOM file on disk; empty when the list has none.
    QString GetStudyPath() const;

    bool NotifyProjectSavedMsg2Orvisto() const;
    bool NotifyProjectDeletedMsg2Orvisto(int index) const;
    bool NotifyImageCapturedMsg2Orvisto() const;

    // A folder, a DICOMDIR or a file carrying the DICOM preamble.
    static bool IsDicomStudyPath(const QString& path);

private:
    QString DescribeFailure(bool input, const QString& path, bool found) const;

    bool m_bLoaded = false;
    QString m_strError;
    QString m_strProblem; // why the last parse failed, without the file's name
    QString m_strLastPath;
    QString m_strCapturedFolder;
    QString m_strOutputFolder;
    QStringList m_dicomFiles;
    QStringList m_projectFiles;
    QStringList m_bitmapFiles;
};
