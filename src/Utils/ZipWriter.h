#pragma once

#include <QProgressDialog>
#include <QByteArray>
#include <QString>

#include <vector>

#include "Utils/FileStamp.h"

// Broken-down local time of a file, as the caller reads it.
struct ZipTime
{
    int wYear = 1980, wMonth = 1, wDayOfWeek = 0, wDay = 1;
    int wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

struct ZipFileEntry
{
    QString path; // full path of the file to pack
    ZipTime time;
    // Where set, the file's path and its entry name as the system spells
    // them (a name need not be UTF-8); path is then not used.
    QByteArray nativePath;
    QByteArray name;
    // Where known, the file must be this very one, unchanged, and not a link.
    solvane::FileStamp stamp;
};

// Packs files into a new zip archive, with a small progress dialog. The
// archive is written as "<name>.part" and renamed when it is closed whole,
// so a failed write never leaves a half archive under the final name.
class ZipWriter
{
public:
    ZipWriter(const QString& archivePath, int append);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return m_archive != nullptr; }

    // Adds every file in list order, deflated at level 1, named by its path
    // below basePath. False when the archive is not open or any file could
    // not be read or written whole.
    bool AddFiles(const QString& basePath, const std::vector<ZipFileEntry>& files);

    // Finishes the archive and moves it under its final name; false (and no
    // archive left) when anything failed. Called by the destructor too.
    bool Close();

    // What went wrong first, naming the file to blame; empty while nothing did.
    QString ErrorString() const { return m_error; }

    // The entry name of filePath below basePath: '/' separators, never a
    // leading separator; a file outside basePath keeps only its name.
    static QString EntryName(const QString& basePath, const QString& filePath);

private:
    bool addFile(const QByteArray& entryName, const ZipFileEntry& entry);
    void noteError(const QString& error);

    QString m_finalPath;
    QString m_partPath;
    QString m_error;
    void* m_archive = nullptr; // minizip zipFile
    bool m_failed = false;
    bool m_closed = false;
    QProgressDialog m_progress;
};
