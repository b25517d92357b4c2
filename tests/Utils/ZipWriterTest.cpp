/*
 * Writes real archives into temporary folders with ZipWriter, then reads them back through minizip
 * to compare names, contents and times. The sequence under test is constructor, AddFiles, then
 * Close or destruction: data collects under a ".part" name, and the final name appears once the
 * archive is finished. A failure in between must leave neither file behind and must not touch an
 * older archive of the same name. readZip and writeFile supply the reading side and the input
 * files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <minizip/unzip.h>

#include "Utils/ZipWriter.h"

namespace {

// utf8 mirrors the entry's name-encoding flag; date is minizip's own struct, whose months count
// from zero.
struct ZipEntry { QByteArray data; tm_unz date; bool utf8 = false; };

// Reads an archive back through minizip's reader: name -> contents and time.
std::map<QString, ZipEntry> readZip(const QString& path)
{
    std::map<QString, ZipEntry> out;
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf)
        return out;
    // The loop ends on any code other than UNZ_OK, which covers both the end of the list and a
    // read error; the tests therefore check the number of entries too.
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        unz_file_info64 info;
        // Entry names must stay shorter than this buffer, because minizip adds the terminating
        // zero only when there is room for it.
        char name[512];
        unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        ZipEntry e;
        e.date = info.tmu_date;
        // Bit 11 of the general purpose flags marks the entry name as UTF-8.
        e.utf8 = (info.flag & (1u << 11)) != 0;
        unzOpenCurrentFile(zf);
        char buf[4096];
        int n;
        // Zero means end of data and a negative value an error; both end the loop.
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
            e.data.append(buf, n);
        unzCloseCurrentFile(zf);
        out[QString::fromUtf8(name)] = e;
    }
    unzClose(zf);
    return out;
}

QString writeFile(const QString& path, const QByteArray& data)
{
    // Opening a file for writing does not create its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

TEST(ZipWriter, EntryNames)
{
    // A file below base keeps its relative path, while one outside is reduced to its bare name.
    // "/studyX/4.dcm" begins with the text "/study" but is not in that folder, so a plain prefix
    // match would be wrong.
    struct Case { QString base, file, expect; };
    const Case cases[] = {
        {"C:\\A", "C:\\A\\b.dcm", "b.dcm"},
        {"/study", "/study/sub/1.dcm", "sub/1.dcm"},
        {"/study/", "/study/2.dcm", "2.dcm"},
        {"/study", "/elsewhere/3.dcm", "3.dcm"},
        {"/study", "/studyX/4.dcm", "4.dcm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipWriter::EntryName(c.base, c.file), c.expect) << qPrintable(c.file);
}

TEST(ZipWriter, WritesAnArchiveThatUnzipAccepts)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("study");
    QByteArray big(2500, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    std::vector<ZipFileEntry> files(3);
    files[0].path = writeFile(base + "/IMG0001.dcm", big);
    // March is 3 here, counted from one; the reader reports it as 2.
    files[0].time = {2016, 3, 6, 5, 14, 7, 9, 0};
    files[1].path = writeFile(base + "/series/exact.dcm", QByteArray(1024, 'k'));
    files[2].path = writeFile(base + QString::fromUtf8("/환자.txt"), "name");
    files[1].time = files[2].time = {2020, 12, 1, 31, 23, 59, 58, 0};

    const QString archive = dir.filePath("DicomComp.zip");
    {
        ZipWriter zip(archive, 0);
        ASSERT_TRUE(zip.IsOpen());
        EXPECT_TRUE(zip.AddFiles(base, files));
        EXPECT_FALSE(QFileInfo::exists(archive)) << "final name appears only when closed";
        EXPECT_TRUE(zip.Close());
    }
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(archive + ".part"));

    const auto entries = readZip(archive);
    ASSERT_EQ(entries.size(), 3u);
    const ZipEntry& first = entries.at("IMG0001.dcm");
    EXPECT_EQ(first.data, big);
    EXPECT_EQ(first.date.tm_year, 2016u);
    EXPECT_EQ(first.date.tm_mon, 2u);
    EXPECT_EQ(first.date.tm_mday, 5u);
    EXPECT_EQ(first.date.tm_hour, 14u);
    EXPECT_EQ(first.date.tm_min, 7u);
    // An odd 9 can come back as 8; both halve to 4, so the comparison accepts either.
    EXPECT_EQ(first.date.tm_sec / 2, 9u / 2); // DOS time keeps seconds in steps of two
    // A plain ASCII name leaves the UTF-8 flag off; the Korean one below needs it.
    EXPECT_FALSE(first.utf8);
    EXPECT_EQ(entries.at("series/exact.dcm").data, QByteArray(1024, 'k'));
    const ZipEntry& korean = entries.at(QString::fromUtf8("환자.txt"));
    EXPECT_TRUE(korean.utf8);
    EXPECT_EQ(korean.data, QByteArray("name"));

    // The command line tool gives a second opinion where it is installed, and the step is skipped
    // elsewhere. "-t" tests the entries without extracting them, and -1 waits without a timeout.
    if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
        QProcess unzip;
        unzip.start("unzip", {"-t", archive});
        ASSERT_TRUE(unzip.waitForFinished(-1));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().constData();
    }
}

TEST(ZipWriter, EmptyListGivesAnEmptyArchive)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("empty.zip");
    {
        ZipWriter zip(archive, 0);
        // Close is not called, so the destructor at the end of this scope has to finish the
        // archive.
        EXPECT_TRUE(zip.AddFiles(dir.path(), {}));
    }
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_TRUE(readZip(archive).empty());
}

TEST(ZipWriter, FailedWritesLeaveNoArchive)
{
    QTemporaryDir dir;
    // A file that cannot be read fails the archive.
    const QString archive = dir.filePath("broken.zip");
    {
        ZipWriter zip(archive, 0);
        std::vector<ZipFileEntry> files(2);
        // The readable file comes first, so the failure strikes when there is already something to
        // discard.
        files[0].path = writeFile(dir.filePath("s/a.dcm"), "a");
        files[1].path = dir.filePath("s/missing.dcm");
        EXPECT_FALSE(zip.AddFiles(dir.filePath("s"), files));
        EXPECT_FALSE(zip.Close());
    }
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(archive + ".part"));

    // A folder that does not exist: nothing opens, nothing is written.
    const QString nowhere = dir.filePath("no/such/folder/x.zip");
    ZipWriter zip(nowhere, 0);
    EXPECT_FALSE(zip.IsOpen());
    // An empty list succeeds on an open archive, as in the test above, but must fail when nothing
    // was opened.
    EXPECT_FALSE(zip.AddFiles(dir.path(), {}));
    EXPECT_FALSE(zip.Close());
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // An existing archive is untouched by a failed rewrite.
    const QString kept = writeFile(dir.filePath("kept.zip"), "old contents");
    {
        ZipWriter again(kept, 0);
        std::vector<ZipFileEntry> files(1);
        files[0].path = dir.filePath("absent.dcm");
        // No Close here either: after a failed add, the destructor must not replace the old file.
        EXPECT_FALSE(again.AddFiles(dir.path(), files));
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
}

} // namespace
