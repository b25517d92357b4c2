// What the reader refuses rather than show a series with a geometry it does
// not have: slices it cannot read, images a DICOMDIR names outside its
// folder; and a disc whose file IDs differ from the files in case.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomFileIds.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

std::string S(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::vector<int> Voxels(const VData& v)
{
    std::vector<int> out(v.GetCount());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = v.GetVoxel(int(i));
    return out;
}

struct Reading
{
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    Reading() { reader.SetHost(&host); }
    bool Folder(const QString& folder) { return reader.readDICOMDIR(S(folder) + "/", "", nullptr); }
    bool DicomDir(const QString& path) { return reader.readDICOMDIR(S(path), "", nullptr); }
    std::string Error() const { return reader.lastError().toStdString(); }
};

PhantomSpec Series(int slices)
{
    PhantomSpec s;
    s.cols = 16;
    s.rows = 12;
    s.slices = slices;
    return s;
}

QStringList WriteOrFail(const PhantomSpec& spec, const QString& folder)
{
    QString error;
    const QStringList files = DicomPhantom::Write(spec, folder, &error);
    EXPECT_FALSE(files.isEmpty()) << error.toStdString();
    return files;
}

// Cuts a slice file short inside its header, before it names its series:
// still a DICOM file by its preamble, no longer one DCMTK reads.
void CutInHeader(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(200));
}

// Cuts a slice file short where its pixel data begins: a whole header that
// names its series, and no image.
void CutBeforePixels(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const int at = f.readAll().lastIndexOf(QByteArray("\xe0\x7f\x10\x00", 4));
    ASSERT_GT(at, 132);
    ASSERT_TRUE(f.resize(at));
}

// Sets the file ID of every image record of a DICOMDIR from its current one.
void RewriteFileIds(const QString& dicomDir, const std::function<QString(const QString&)>& change)
{
    const QByteArray path = QFile::encodeName(dicomDir);
    DcmDicomDir dd(path.constData());
    ASSERT_TRUE(dd.error().good());
    std::function<void(DcmDirectoryRecord*)> walk = [&](DcmDirectoryRecord* rec) {
        OFString id;
        if (rec->findAndGetOFStringArray(DCM_ReferencedFileID, id).good()) {
            ASSERT_TRUE(rec->putAndInsertString(DCM_ReferencedFileID,
                                                change(QString::fromLatin1(id.c_str())).toLatin1().constData())
                            .good());
        }
        for (unsigned long i = 0; i < rec->cardSub(); ++i)
            walk(rec->getSub(i));
    };
    walk(&dd.getRootRecord());
    ASSERT_TRUE(dd.write().good());
}

const char kChildVariable[] = "SOLVANE_UNREADABLE_FOLDER";

// Run as another process: the folder read by a user who may not read the
// chmod-000 files in it (root reads every file, so it gives that up first).
TEST(DicomReaderRefusalChild, ReadsAsAPlainUser)
{
    const QByteArray folder = qgetenv(kChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by the unreadable-slice test only";
    if (::geteuid() == 0) {
        ASSERT_EQ(::setgid(65534), 0);
        ASSERT_EQ(::setuid(65534), 0);
    }
    Reading r;
    EXPECT_FALSE(r.Folder(QFile::decodeName(folder)));
    // The child tells its finding in its output, for the parent to check.
    std::printf("READ ERROR: %s\n", r.Error().c_str());
}

} // namespace

// A slice that cannot be read leaves no gap in the positions when it is the
// last, or when every other one is: shown without them, the series would
// lose a slice or half its spacing. Refused, naming the file, where the
// series shows it lacks one: its numbers start late or have holes, or it
// states more images than remain.
TEST(DicomReaderRefusal, DamagedSliceThatLeavesNoGapIsRefused)
{
    struct Case
    {
        const char* what;
        std::vector<int> cut;
        std::function<void(const QString&)> damage;
        int stated;  // Images in Acquisition, 0 for none
    };
    const Case cases[] = {{"last slice of a series that states its count", {7}, CutInHeader, 8},
                          {"first slice", {0}, CutInHeader, 0},
                          {"every other slice", {1, 3, 5, 7}, CutInHeader, 0},
                          {"last slice without its pixels", {7}, CutBeforePixels, 0},
                          {"every other slice without its pixels", {0, 2, 4, 6}, CutBeforePixels, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Series(8);
        spec.imagesInAcquisition = c.stated;
        const QStringList files = WriteOrFail(spec, dir.path());
        for (int z : c.cut)
            c.damage(files[z]);
        Reading r;
        EXPECT_FALSE(r.Folder(dir.path()));
        EXPECT_FALSE(r.reader.m_pVolume);
        EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[c.cut.front()]).fileName())) << r.Error();
    }
}

TEST(DicomReaderRefusal, UnreadableSliceIsRefusedNamingIt)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QStringList files = WriteOrFail(Series(8), dir.path());
    for (const QString& f : files)
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(files.last()).constData(), 0), 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildVariable), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DicomReaderRefusalChild.ReadsAsAPlainUser")});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.constData();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
    const int at = output.indexOf("READ ERROR: ");
    ASSERT_GE(at, 0) << output.constData();
    const QByteArray error = output.mid(at, output.indexOf('\n', at) - at);
    EXPECT_TRUE(error.contains(QFile::encodeName(QFileInfo(files.last()).fileName()))) << error.constData();
    EXPECT_TRUE(error.contains(QByteArray(std::strerror(EACCES)))) << error.constData();
}

// Nothing readable at all is said as such, not as a folder without images.
TEST(DicomReaderRefusal, FolderOfUnreadableFilesSaysSo)
{
    QTemporaryDir dir;
    const QStringList files = WriteOrFail(Series(4), dir.path());
    for (const QString& f : files)
        CutInHeader(f);
    Reading r;
    EXPECT_FALSE(r.Folder(dir.path()));
    EXPECT_TRUE(r.reader.lastError().contains("None of the 4 files")) << r.Error();
    EXPECT_FALSE(r.reader.lastError().contains("no DICOM image")) << r.Error();
}

// A disc's image reached through a link that leaves its folder is not read,
// however the ID spells it; a link within the folder is followed.
TEST(DicomReaderRefusal, DicomDirImageLinkedOutOfItsFolderIsRefused)
{
    struct Case
    {
        const char* what;
        bool linkFile;  // the image file is the link, else the folder it is in
        bool lowerCaseIds;
        bool outside;
    };
    const Case cases[] = {{"file linked outside", true, false, true},
                          {"file linked outside, ID in another case", true, true, true},
                          {"folder linked outside", false, false, true},
                          {"file linked within", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString disc = root.filePath("disc");
        PhantomSpec spec = Series(3);
        spec.writeDicomDir = true;
        spec.fileName = [](int z) { return QStringLiteral("SUB/IM%1").arg(z + 1, 4, 10, QLatin1Char('0')); };
        ASSERT_TRUE(QDir().mkpath(QDir(disc).filePath("SUB")));
        const QStringList files = WriteOrFail(spec, disc);
        // The same image elsewhere: outside the disc, or in another folder of it.
        const QString elsewhere = c.outside ? root.filePath("secret") : QDir(disc).filePath("OTHER");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        if (c.linkFile) {
            const QString target = QDir(elsewhere).filePath("IM0002");
            ASSERT_TRUE(QFile::rename(files[1], target));
            ASSERT_TRUE(QFile::link(target, files[1]));
        } else {
            const QString sub = QFileInfo(files[0]).path();
            for (const QString& f : files)
                ASSERT_TRUE(QFile::rename(f, QDir(elsewhere).filePath(QFileInfo(f).fileName())));
            ASSERT_TRUE(QDir().rmdir(sub));
            ASSERT_TRUE(QFile::link(elsewhere, sub));
        }
        const QString dicomDir = QDir(disc).filePath("DICOMDIR");
        if (c.lowerCaseIds)
            RewriteFileIds(dicomDir, [](const QString& id) { return id.toLower(); });
        Reading r;
        const bool read = r.DicomDir(dicomDir);
        if (c.outside) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(r.reader.m_pVolume);
            EXPECT_TRUE(r.reader.lastError().contains("outside")) << r.Error();
            EXPECT_TRUE(r.reader.lastError().contains("DICOMDIR")) << r.Error();
        } else {
            ASSERT_TRUE(read) << r.Error();
            EXPECT_EQ(r.reader.m_nSlices, 3);
        }
    }
}

// IDs that differ from the files in case: each folder is listed once, not
// once an image (thousands of images made the read take minutes).
TEST(DicomReaderRefusal, CaseDifferingFileIdsListEachFolderOnce)
{
    QTemporaryDir disc;
    const int perFolder = 40;
    for (const char* folder : {"A", "B"}) {
        ASSERT_TRUE(QDir(disc.path()).mkpath(QStringLiteral("DICOM/%1").arg(folder)));
        for (int i = 0; i < perFolder; ++i) {
            QFile f(disc.filePath(QStringLiteral("DICOM/%1/IM%2").arg(folder).arg(i, 4, 10, QLatin1Char('0'))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    DicomFileIdResolver resolver(disc.path());
    for (const char* folder : {"a", "b"})
        for (int i = 0; i < perFolder; ++i) {
            const QString id = QStringLiteral("dicom\\%1\\im%2").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
            const DicomFileIdResolver::Result r = resolver.Resolve(S(id));
            ASSERT_FALSE(r.outside) << id.toStdString();
            EXPECT_EQ(r.path, QFileInfo(disc.filePath(id.toUpper().replace('\\', '/'))).canonicalFilePath());
        }
    // The disc's top, DICOM, A and B.
    EXPECT_EQ(resolver.FoldersListed(), 4);
    // A missing image is reported by the read, as the ID spells it.
    const DicomFileIdResolver::Result missing = resolver.Resolve("DICOM\\A\\IM9999");
    EXPECT_FALSE(missing.outside);
    EXPECT_FALSE(QFileInfo::exists(missing.path));
    EXPECT_TRUE(missing.path.endsWith("IM9999"));
}

// A read that finds nothing to show says where it looked.
TEST(DicomReaderRefusal, EmptyReadsNameWhereTheyLooked)
{
    QTemporaryDir dir;
    PhantomSpec spec = Series(3);
    spec.writeDicomDir = true;
    const QStringList files = WriteOrFail(spec, dir.path());
    const QString dicomDir = dir.filePath("DICOMDIR");
    {
        Reading r;
        EXPECT_FALSE(r.reader.readDICOMDIR(S(dicomDir), "1.2.3.4.5.6.7", nullptr));
        EXPECT_TRUE(r.reader.lastError().contains(dicomDir)) << r.Error();
        EXPECT_TRUE(r.reader.lastError().contains("1.2.3.4.5.6.7")) << r.Error();
    }
    {
        // A series no file of the folder belongs to.
        Reading r;
        EXPECT_FALSE(r.reader.readDICOMDIR(S(dir.path()) + "/", "1.2.3.4.5.6.7", nullptr));
        EXPECT_TRUE(r.reader.lastError().contains(dir.path())) << r.Error();
    }
    {
        // The images a DICOMDIR names replaced by reports.
        for (const QString& f : files) {
            DcmFileFormat report;
            DcmDataset* ds = report.getDataset();
            ds->putAndInsertString(DCM_SOPClassUID, UID_BasicTextSRStorage);
            ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
            ds->putAndInsertString(DCM_Modality, "SR");
            ASSERT_TRUE(report.saveFile(QFile::encodeName(f).constData(), EXS_LittleEndianExplicit).good());
        }
        Reading r;
        EXPECT_FALSE(r.DicomDir(dicomDir));
        EXPECT_TRUE(r.reader.lastError().contains(dicomDir)) << r.Error();
    }
}

// A slice missing inside the series: shown at the usual spacing with a
// warning that names the slices on either side of the gap.
TEST(DicomReaderRefusal, MissingSliceIsWarnedAboutByName)
{
    QTemporaryDir dir;
    const QStringList files = WriteOrFail(Series(8), dir.path());
    ASSERT_TRUE(QFile::remove(files[4]));
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.Error();
    ASSERT_EQ(r.reader.warnings().size(), 1);
    const QString w = r.reader.warnings().first();
    EXPECT_TRUE(w.contains(QFileInfo(files[3]).fileName()) && w.contains(QFileInfo(files[5]).fileName()))
        << w.toStdString();
    EXPECT_TRUE(w.contains("2 mm")) << w.toStdString();
}

namespace {

// Runs a change of the study folder at the moment the reader has read every
// header and is about to read the pixels: it sets the sample step then.
struct HostBetweenPasses : PlainDicomReaderHost
{
    std::function<void()> between;
    void SetSampleStep(int step) override
    {
        PlainDicomReaderHost::SetSampleStep(step);
        if (between)
            std::exchange(between, nullptr)();
    }
};

} // namespace

// A slice swapped for a FIFO, removed or replaced by another file between the
// header pass and the pixel pass: the read ends, naming the slice, and never
// waits on the FIFO (were it to, the guard below opens the FIFO's other end
// and fails the case rather than hang).
TEST(DicomReaderRefusal, SliceChangedBetweenHeaderAndPixelsEndsTheReadNamingIt)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString& slice, const QString& other)> change;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO in its place",
         [](const QString& slice, const QString&) {
             ASSERT_TRUE(QFile::remove(slice));
             ASSERT_EQ(::mkfifo(S(slice).c_str(), 0600), 0);
         },
         "not a regular file"},
        {"removed", [](const QString& slice, const QString&) { ASSERT_TRUE(QFile::remove(slice)); },
         "no longer there"},
        {"another slice copied over it",
         [](const QString& slice, const QString& other) {
             ASSERT_TRUE(QFile::remove(slice));
             ASSERT_TRUE(QFile::copy(other, slice));
         },
         // Another file, or the same inode number given to the copy and its content changed.
         "since"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // Pixel data longer than the header pass reads stays on disk.
        PhantomSpec spec = Series(4);
        spec.cols = 64;
        spec.rows = 64;
        const QStringList files = WriteOrFail(spec, dir.path());
        ASSERT_EQ(files.size(), 4);
        const QString slice = files[2];
        HostBetweenPasses host;
        host.between = [&] { c.change(slice, files[0]); };
        DcmtkVolumeReader reader;
        reader.SetHost(&host);
        auto read = std::async(std::launch::async,
                               [&] { return reader.readDICOMDIR(S(dir.path()) + "/", "", nullptr); });
        const bool ended = read.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        if (!ended) {
            // The reader waits for a writer of the FIFO: give it one that closes at once.
            for (int i = 0; i < 1000 && read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
                 ++i) {
                const int fd = ::open(S(slice).c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        const bool ok = read.get();
        EXPECT_TRUE(ended) << "the read waited on the FIFO";
        EXPECT_FALSE(ok);
        EXPECT_FALSE(reader.m_pVolume);
        EXPECT_TRUE(reader.lastError().contains(QDir::toNativeSeparators(slice))) << reader.lastError().toStdString();
        EXPECT_TRUE(reader.lastError().contains(QLatin1String(c.says))) << reader.lastError().toStdString();
    }
}

namespace {

// Adds shift to the offsets of a DICOMDIR's links (the root's first and last
// record, each record's next and lower one) written in little-endian
// explicit VR; only: the first image record's next link when onlyFirstImage.
void ShiftRecordOffsets(const QString& dicomDir, qint32 shift, bool onlyFirstImage)
{
    QFile f(dicomDir);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    int nexts = 0;
    for (int at = 0; at + 12 <= b.size(); ++at) {
        if (b.at(at) != char(0x04) || b.at(at + 1) != char(0x00)
            || b.mid(at + 4, 4) != QByteArray("UL\x04\x00", 4))
            continue;
        const quint16 element = quint16(quint8(b[at + 2]) | quint8(b[at + 3]) << 8);
        const bool link = element == 0x1200 || element == 0x1202 || element == 0x1400 || element == 0x1420;
        if (!link)
            continue;
        if (element == 0x1400)
            ++nexts;
        // Records: patient, study, series, then the images.
        if (onlyFirstImage && !(element == 0x1400 && nexts == 4))
            continue;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(b[at + 8 + i])) << (8 * i);
        if (v == 0)
            continue;
        v = onlyFirstImage ? 0 : quint32(qint64(v) + shift);
        for (int i = 0; i < 4; ++i)
            b[at + 8 + i] = char((v >> (8 * i)) & 0xff);
    }
    ASSERT_GE(nexts, 9);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(b), b.size());
}

} // namespace

// A DICOMDIR whose links between records are off: the images its sequence
// lists are read all the same, with a warning, not the few the links reach.
TEST(DicomReaderRefusal, DicomDirWithDamagedRecordLinksReadsTheImagesItLists)
{
    struct Case
    {
        const char* what;
        qint32 shift;
        bool onlyFirstImage;
    };
    const Case cases[] = {{"every offset shifted", 8, false},
                          {"the first image's next link cut", 0, true},
                          {"links whole", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir disc;
        PhantomSpec spec = Series(6);
        spec.writeDicomDir = true;
        WriteOrFail(spec, disc.path());
        const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
        if (c.shift != 0 || c.onlyFirstImage)
            ShiftRecordOffsets(dicomDir, c.shift, c.onlyFirstImage);
        Reading r;
        ASSERT_TRUE(r.DicomDir(dicomDir)) << r.Error();
        EXPECT_EQ(r.reader.m_nSlices, 6);
        const bool damaged = c.shift != 0 || c.onlyFirstImage;
        EXPECT_EQ(r.reader.warnings().join('\n').contains("links between its records are damaged"), damaged)
            << r.reader.warnings().join('\n').toStdString();
    }
}

// A study folder with a stray broken file beside complete series (here the
// copy of a slice of another series, cut to a third): the series is shown,
// with a warning naming the file. Only where the series shows it may lack a
// slice (a gap in its positions) is the study refused.
TEST(DicomReaderRefusal, DamagedStrayFileLeavesAWholeSeriesShown)
{
    for (const bool gap : {false, true}) {
        SCOPED_TRACE(gap ? "a slice of the series missing" : "the series whole");
        QTemporaryDir dir;
        PhantomSpec a = Series(12);
        a.fileName = [](int z) { return QStringLiteral("A%1").arg(z + 1, 3, 10, QLatin1Char('0')); };
        const QStringList aFiles = WriteOrFail(a, dir.path());
        PhantomSpec b = Series(5);
        b.fileName = [](int z) { return QStringLiteral("B%1").arg(z + 1, 3, 10, QLatin1Char('0')); };
        const QStringList bFiles = WriteOrFail(b, dir.path());
        {
            QFile readme(dir.filePath("README"));
            ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
            readme.write("Exported by the scanner.\n");
        }
        const QString stray = dir.filePath("B002 copy");
        ASSERT_TRUE(QFile::copy(bFiles[1], stray));
        {
            QFile f(stray);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(f.size() / 3));
        }
        if (gap) {
            ASSERT_TRUE(QFile::remove(aFiles[5]));
        }
        Reading r;
        const bool read = r.Folder(dir.path());
        if (gap) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(r.reader.m_pVolume);
            EXPECT_TRUE(r.reader.lastError().contains("B002 copy")) << r.Error();
            continue;
        }
        ASSERT_TRUE(read) << r.Error();
        EXPECT_EQ(r.reader.m_nSlices, 12);
        EXPECT_EQ(Voxels(*r.reader.m_pVolume), DicomPhantom::ExpectedStored(a));
        ASSERT_EQ(r.reader.warnings().size(), 1) << r.reader.warnings().join('\n').toStdString();
        EXPECT_TRUE(r.reader.warnings().first().contains(QDir::toNativeSeparators(stray)))
            << r.reader.warnings().first().toStdString();
    }
}

namespace {

// What an interrupted copy or a crash leaves of a file: cut to a few bytes,
// zero-filled or overwritten, with no DICOM preamble left to tell it by.
std::function<void(const QString&)> CutTo(int bytes)
{
    return [bytes](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(bytes));
    };
}

void FillWith(const QString& path, char byte)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(QByteArray(int(size), byte)), size);
}

void ZeroFill(const QString& path)
{
    FillWith(path, '\0');
}

void Overwrite(const QString& path)
{
    FillWith(path, 'x');
}

// What another program left in a slice's place: noise of times its size.
std::function<void(const QString&)> NoiseOf(int times)
{
    return [times](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray noise(int(f.size()) * times, '\0');
        quint32 x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(noise), noise.size());
    };
}

} // namespace

// A slice at either end that nothing can read leaves the other slices evenly
// placed and numbered: its name in the slices' own run (or numbers that start
// late) tells where a slice may be missing, and the series is refused naming
// the file and its neighbour, whether or not its DICOM marker survived,
// whatever number the series starts from and whatever size the file has now.
// A file that could have been a slice, with nothing to show one missing,
// leaves the series shown with a warning naming it; a README, or a large file
// named outside the run, is no slice and says nothing.
TEST(DicomReaderRefusal, UnreadableFileAtAnEndIsWeighedAsASlice)
{
    struct Case
    {
        const char* what;
        int firstInstance;
        int damaged;  // the slice damaged, -1: none
        std::function<void(const QString&)> damage;
        const char* stray;  // a file written beside the series from slice 4, or null
        std::function<void(const QString&)> strayDamage;
        int neighbour;  // the slice the refusal names beside it, -1: the series is shown
        const char* end;
    };
    const auto readme = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Exported by the scanner.\n");
    };
    const Case cases[] = {
        {"last slice cut to nothing", 1, 23, CutTo(0), nullptr, {}, 22, "the last slice"},
        {"last slice cut to 131 bytes", 1, 23, CutTo(131), nullptr, {}, 22, "the last slice"},
        {"first slice zero-filled", 1, 0, ZeroFill, nullptr, {}, 1, "the first slice"},
        {"last slice overwritten, numbered from 0", 0, 23, Overwrite, nullptr, {}, 22, "the last slice"},
        {"first slice cut in its header, numbered from 0", 0, 0, CutInHeader, nullptr, {}, 1, "the first slice"},
        {"last slice cut in its header", 1, 23, CutInHeader, nullptr, {}, 22, "the last slice"},
        {"a zero-filled copy under another name", 1, -1, {}, "IM0005 copy", ZeroFill, -1, nullptr},
        {"another series' slice cut short", 1, -1, {}, "B0003", CutTo(100), -1, nullptr},
        {"a README", 1, -1, {}, "README", readme, -1, nullptr},
        {"noise of three slices' size named next in the run", 1, -1, {}, "IM0025", NoiseOf(3), 23,
         "the last slice"},
        {"noise of three slices' size named far on in the run", 1, -1, {}, "IM0100", NoiseOf(3), -1, nullptr},
        {"noise of three slices' size under another name", 1, -1, {}, "scan.bin", NoiseOf(3), -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Series(24);
        spec.cols = 8;
        spec.rows = 6;
        spec.firstInstance = c.firstInstance;
        const QStringList files = WriteOrFail(spec, dir.path());
        if (c.damaged >= 0)
            c.damage(files[c.damaged]);
        QString stray;
        if (c.stray) {
            stray = dir.filePath(QLatin1String(c.stray));
            ASSERT_TRUE(QFile::copy(files[4], stray));
            c.strayDamage(stray);
        }
        Reading r;
        const bool read = r.Folder(dir.path());
        if (c.neighbour >= 0) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(r.reader.m_pVolume);
            const QString e = r.reader.lastError();
            const QString bad = c.damaged >= 0 ? files[c.damaged] : stray;
            EXPECT_TRUE(e.contains(QFileInfo(bad).fileName() + " cannot be read")) << r.Error();
            EXPECT_TRUE(e.contains("next to " + files[c.neighbour] + ", " + c.end)) << r.Error();
            continue;
        }
        ASSERT_TRUE(read) << r.Error();
        EXPECT_EQ(r.reader.m_nSlices, 24);
        const QStringList w = r.reader.warnings();
        if (QLatin1String(c.stray) == QLatin1String("README") || QLatin1String(c.stray) == QLatin1String("scan.bin")) {
            EXPECT_TRUE(w.isEmpty()) << w.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(w.size(), 1) << w.join('\n').toStdString();
        EXPECT_TRUE(w.first().contains(stray + " cannot be read")) << w.first().toStdString();
    }
}

// Slices whose pixel spacing differs from the series' would be stacked at
// its scale, lengths on them off by a third or a half: refused, naming the
// slice and both spacings. Text rounding of the values is no difference.
TEST(DicomReaderRefusal, SlicesOfDifferentPixelSpacingAreRefused)
{
    struct Case
    {
        const char* what;
        int slices;
        std::function<void(int z, double* spacing)> spacingOf;
        int odd;  // the slice named, -1: the series reads
    };
    const Case cases[] = {
        {"one slice of 25 at 0.45 mm among 0.3 mm", 25,
         [](int z, double* s) { s[0] = s[1] = z == 12 ? 0.45 : 0.3; }, 12},
        {"the last 8 of 40 at 0.4 mm", 40, [](int z, double* s) { s[0] = s[1] = z >= 32 ? 0.4 : 0.3; }, 32},
        {"one slice whose rows alone lie further apart", 8,
         [](int z, double* s) {
             s[0] = 0.3;
             s[1] = z == 3 ? 0.31 : 0.3;
         },
         3},
        {"values that differ by their rounding only", 8, [](int z, double* s) { s[0] = s[1] = z == 3 ? 0.30001 : 0.3; },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Series(c.slices);
        spec.cols = 8;
        spec.rows = 6;
        spec.pixelSpacingOf = c.spacingOf;
        const QStringList files = WriteOrFail(spec, dir.path());
        Reading r;
        const bool read = r.Folder(dir.path());
        if (c.odd < 0) {
            EXPECT_TRUE(read) << r.Error();
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_FALSE(r.reader.m_pVolume);
        EXPECT_TRUE(r.reader.lastError().contains(QFileInfo(files[c.odd]).fileName())) << r.Error();
        EXPECT_TRUE(r.reader.lastError().contains("pixel spacing")) << r.Error();
    }
}

namespace {

// Rewrites one slice file through DCMTK.
void EditSlice(const QString& path, const std::function<void(DcmDataset*)>& change)
{
    DcmFileFormat ff;
    ASSERT_TRUE(ff.loadFile(S(path).c_str()).good());
    ASSERT_TRUE(ff.loadAllDataIntoMemory().good());
    change(ff.getDataset());
    ASSERT_TRUE(ff.saveFile(S(path).c_str(), EXS_LittleEndianExplicit).good());
}

} // namespace

// The pixel spacing is the one the slices agree on, never the header file's
// alone: a slice without one (the first file, which gives the header, or
// one that has only Imager Pixel Spacing) among slices of 0.3 mm makes a
// mixed series, refused naming it; where no slice states one the series is
// shown at 1 mm and the user is told its pixel size is unknown.
TEST(DicomReaderRefusal, PixelSpacingIsWhatTheSlicesAgreeOn)
{
    struct Case
    {
        const char* what;
        std::function<bool(int z)> without;  // the slices that state no Pixel Spacing
        bool imagerSpacing;                  // those state Imager Pixel Spacing instead
        int named;                           // the slice named, -1: the series is shown
    };
    const Case cases[] = {
        {"the header file without one", [](int z) { return z == 0; }, false, 0},
        {"the header file with Imager Pixel Spacing only", [](int z) { return z == 0; }, true, 0},
        {"a middle slice without one", [](int z) { return z == 5; }, false, 5},
        {"the last slices without one", [](int z) { return z >= 7; }, false, 7},
        {"no slice with one", [](int) { return true; }, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        PhantomSpec spec = Series(10);
        spec.spacing[0] = spec.spacing[1] = 0.3;
        const QStringList files = WriteOrFail(spec, dir.path());
        for (int z = 0; z < spec.slices; ++z)
            if (c.without(z))
                EditSlice(files[z], [&](DcmDataset* ds) {
                    delete ds->remove(DCM_PixelSpacing);
                    if (c.imagerSpacing)
                        ds->putAndInsertString(DCM_ImagerPixelSpacing, "0.3\\0.3");
                });
        Reading r;
        const bool read = r.Folder(dir.path());
        if (c.named >= 0) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(r.reader.m_pVolume);
            EXPECT_TRUE(r.reader.lastError().contains(files[c.named] + " states no pixel spacing")) << r.Error();
            EXPECT_TRUE(r.reader.lastError().contains("0.3 x 0.3 mm")) << r.Error();
            continue;
        }
        ASSERT_TRUE(read) << r.Error();
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.1f);
        EXPECT_FLOAT_EQ(r.reader.m_fSpacing[1], 0.1f);
        ASSERT_EQ(r.reader.warnings().size(), 1) << r.reader.warnings().join('\n').toStdString();
        EXPECT_TRUE(r.reader.warnings().first().contains("pixel size of this series is unknown"))
            << r.reader.warnings().first().toStdString();
    }
    // Slices that agree read at their spacing, whatever file comes first.
    QTemporaryDir dir;
    PhantomSpec spec = Series(10);
    spec.spacing[0] = 0.3;
    spec.spacing[1] = 0.25;
    WriteOrFail(spec, dir.path());
    Reading r;
    ASSERT_TRUE(r.Folder(dir.path())) << r.Error();
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[0], 0.03f);
    EXPECT_FLOAT_EQ(r.reader.m_fSpacing[1], 0.025f);
    EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
}

// A study path that names nothing is refused by its name, never read as the
// folder above it (which holds another study, or the slices of a moved one);
// nor is a FIFO. A folder whose name is not UTF-8 is read as itself.
TEST(DicomReaderRefusal, PathThatNamesNothingIsRefusedByName)
{
    QTemporaryDir dir;
    WriteOrFail(Series(4), dir.path());
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(S(fifo).c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        const char* says;
    };
    const Case cases[] = {{S(dir.filePath("gone_folder")), "no such file or folder"},
                          {S(dir.filePath("gone_folder")) + "/", "no such file or folder"},
                          {S(dir.filePath("IM0001")) + "/", "no such file or folder"},
                          {S(fifo), "not a regular file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Reading r;
        EXPECT_FALSE(r.reader.readDICOMDIR(c.path, "", nullptr));
        EXPECT_FALSE(r.reader.m_pVolume);
        EXPECT_TRUE(r.reader.lastError().contains(QFile::decodeName(c.path.c_str()).section('/', -1, -1, QString::SectionSkipEmpty)))
            << r.Error();
        EXPECT_TRUE(r.reader.lastError().contains(c.says)) << r.Error();
    }
    const std::string odd = S(dir.path()) + "/study\xff\xfe";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    PhantomSpec other = Series(3);
    other.cols = 10;
    const QString staged = dir.filePath("staged");
    WriteOrFail(other, staged);
    for (const QString& f : QDir(staged).entryList(QDir::Files))
        ASSERT_EQ(::rename(S(QDir(staged).filePath(f)).c_str(), (odd + '/' + S(f)).c_str()), 0);
    for (const std::string& path : {odd, odd + "/", odd + "/IM0002"}) {
        Reading r;
        ASSERT_TRUE(r.reader.readDICOMDIR(path, "", nullptr)) << r.Error();
        EXPECT_EQ(r.reader.m_nSlices, 3);
        EXPECT_EQ(r.reader.m_nCols, 10);
    }
}

// RT dose grids hold doses, not the patient's densities: never the study's
// series, and alone refused by what they are.
TEST(DicomReaderRefusal, DoseGridIsNoStudy)
{
    QTemporaryDir dir;
    PhantomSpec dose = Series(20);
    dose.modality = "RTDOSE";
    dose.fileName = [](int z) { return QStringLiteral("RD%1").arg(z + 1, 3, 10, QLatin1Char('0')); };
    const QStringList doseFiles = WriteOrFail(dose, dir.filePath("dose"));
    Reading alone;
    EXPECT_FALSE(alone.Folder(dir.filePath("dose")));
    EXPECT_FALSE(alone.reader.m_pVolume);
    EXPECT_TRUE(alone.reader.lastError().contains("dose grid")) << alone.Error();
    EXPECT_TRUE(alone.reader.lastError().contains("RD0")) << alone.Error();

    // Beside a CT series, the larger dose grid is passed over.
    const PhantomSpec ct = Series(6);
    WriteOrFail(ct, dir.filePath("dose"));
    Reading both;
    ASSERT_TRUE(both.Folder(dir.filePath("dose"))) << both.Error();
    EXPECT_EQ(both.reader.m_nSlices, 6);
    EXPECT_EQ(Voxels(*both.reader.m_pVolume), DicomPhantom::ExpectedStored(ct));
    Reading picked;
    ASSERT_TRUE(picked.reader.readDICOMDIR(S(doseFiles[3]), "", nullptr)) << picked.Error();
    EXPECT_EQ(picked.reader.m_nSlices, 6);
}

namespace {

// The values of one (0004,gggg) element of every record of a DICOMDIR in
// little-endian explicit VR, in the order the file holds them: where each
// value lies.
std::vector<int> RecordValues(const QByteArray& b, quint16 element, const char* vr)
{
    std::vector<int> at;
    const QByteArray tag = QByteArray("\x04\x00", 2) + char(element & 0xff) + char(element >> 8) + QByteArray(vr, 2);
    for (int i = b.indexOf(tag); i >= 0; i = b.indexOf(tag, i + 1))
        at.push_back(i + 8);
    return at;
}

// Retires the last image record of a DICOMDIR of one series the way the
// standard allows: its in-use flag 0000H, the image before it linked past it.
void RetireLastImageRecord(const QString& dicomDir)
{
    QFile f(dicomDir);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const std::vector<int> nexts = RecordValues(b, 0x1400, "UL");
    const std::vector<int> flags = RecordValues(b, 0x1410, "US");
    ASSERT_EQ(nexts.size(), flags.size());
    ASSERT_GE(nexts.size(), 5u);
    const int last = int(nexts.size()) - 1;
    b.replace(nexts[std::size_t(last - 1)], 4, b.mid(nexts[std::size_t(last)], 4));
    b.replace(flags[std::size_t(last)], 2, QByteArray(2, '\0'));
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(b), b.size());
}

} // namespace

// An image deleted from a disc the way the standard allows (its record
// retired, unlinked, its file removed or left): the disc reads without it
// and without a word of damaged links.
TEST(DicomReaderRefusal, RetiredDicomDirRecordsAreSkipped)
{
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "its file removed" : "its file left");
        QTemporaryDir disc;
        PhantomSpec spec = Series(6);
        spec.writeDicomDir = true;
        const QStringList files = WriteOrFail(spec, disc.path());
        const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
        RetireLastImageRecord(dicomDir);
        if (removed) {
            ASSERT_TRUE(QFile::remove(files.last()));
        }
        Reading r;
        ASSERT_TRUE(r.DicomDir(dicomDir)) << r.Error();
        EXPECT_EQ(r.reader.m_nSlices, 5);
        EXPECT_TRUE(r.reader.warnings().isEmpty()) << r.reader.warnings().join('\n').toStdString();
        for (const std::string& f : r.reader.SeriesFiles())
            EXPECT_NE(QFileInfo(QFile::decodeName(f.c_str())).fileName(), QFileInfo(files.last()).fileName());
    }
}

// The DICOMDIR is opened once, through the checked open, and never again by
// its name: a second open could read another file that took the name since
// the check. The opens are counted as the kernel reports them, whatever the
// timing of the read.
TEST(DicomReaderRefusal, TheDicomDirIsOpenedOnce)
{
    QTemporaryDir disc;
    PhantomSpec spec = Series(4);
    spec.writeDicomDir = true;
    WriteOrFail(spec, disc.path());
    const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The closes too: the kernel folds an event into the same one unread
    // before it, so two opens in a row would read as one.
    ASSERT_GE(::inotify_add_watch(watch, S(disc.path()).c_str(), IN_OPEN | IN_CLOSE), 0);
    Reading r;
    ASSERT_TRUE(r.DicomDir(dicomDir)) << r.Error();
    EXPECT_EQ(r.reader.m_nSlices, 4);
    int opens = 0;
    alignas(struct inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
            opens += e->len > 0 && std::strcmp(e->name, "DICOMDIR") == 0 && (e->mask & IN_OPEN);
            at += ssize_t(sizeof(struct inotify_event) + e->len);
        }
    ::close(watch);
    EXPECT_EQ(opens, 1) << "the DICOMDIR was opened " << opens << " times";
}

// A DICOMDIR swapped for a FIFO the moment the reader has checked it: the
// read ends without waiting for a writer (were it to, the guard opens the
// FIFO's other end after a generous wait and fails the case, not hang).
TEST(DicomReaderRefusal, DicomDirSwappedForAFifoIsNeverWaitedOn)
{
    QTemporaryDir disc;
    QTemporaryDir beside;
    PhantomSpec spec = Series(4);
    spec.writeDicomDir = true;
    WriteOrFail(spec, disc.path());
    const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
    const std::string fifo = S(beside.filePath("fifo"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The first time the DICOMDIR is closed after a read, the FIFO takes its name.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, S(disc.path()).c_str(), IN_CLOSE_NOWRITE), 0);
    std::atomic<bool> stop{false};
    std::atomic<bool> swapped{false};
    std::thread swapper([&] {
        alignas(struct inotify_event) char buffer[4096];
        while (!stop && !swapped) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                if (e->len > 0 && std::strcmp(e->name, "DICOMDIR") == 0 && !swapped) {
                    swapped = ::rename(fifo.c_str(), S(dicomDir).c_str()) == 0;
                }
                at += ssize_t(sizeof(struct inotify_event) + e->len);
            }
        }
    });
    // The read waits at its first question to the host, after the DICOMDIR
    // is read, for the swap (or a generous while): however quick the read
    // and however slow the swapper is to run, the swap falls inside it.
    struct SwapAwaitingHost : PlainDicomReaderHost
    {
        const std::atomic<bool>* swapped = nullptr;
        quint64 FreeMemoryBytes() const override
        {
            for (int i = 0; i < 2000 && !*swapped; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return PlainDicomReaderHost::FreeMemoryBytes();
        }
    };
    Reading r;
    SwapAwaitingHost host;
    host.swapped = &swapped;
    r.reader.SetHost(&host);
    auto read = std::async(std::launch::async, [&] { return r.DicomDir(dicomDir); });
    const bool ended = read.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    for (int i = 0; !ended && i < 1000 && read.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++i) {
        const int fd = ::open(S(dicomDir).c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    const bool ok = read.get();
    stop = true;
    swapper.join();
    ::close(watch);
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(ended) << "the read waited on the FIFO";
    if (!ok) {
        EXPECT_TRUE(r.reader.lastError().contains("DICOMDIR")) << r.Error();
    }
}

namespace {

// Where the records of a DICOMDIR of one series link straight to its first
// image, past the levels between, as some disc writers link them.
enum class LinkedPast { RootToImages, PatientToImages, StudyToImages };

// Records: patient, study, series, then the images, in file order.
void LinkPastTheSeries(const QString& dicomDir, LinkedPast how)
{
    QFile f(dicomDir);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const std::vector<int> lowers = RecordValues(b, 0x1420, "UL");
    const std::vector<int> nexts = RecordValues(b, 0x1400, "UL");
    ASSERT_GE(lowers.size(), 3u);
    ASSERT_GE(nexts.size(), 5u);
    const QByteArray firstImage = b.mid(lowers[2], 4);
    switch (how) {
    case LinkedPast::RootToImages: {
        const std::vector<int> first = RecordValues(b, 0x1200, "UL");
        const std::vector<int> last = RecordValues(b, 0x1202, "UL");
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(last.size(), 1u);
        b.replace(first[0], 4, firstImage);
        // The last image: where the one before it links to.
        b.replace(last[0], 4, b.mid(nexts[nexts.size() - 2], 4));
        break;
    }
    case LinkedPast::PatientToImages: b.replace(lowers[0], 4, firstImage); break;
    case LinkedPast::StudyToImages: b.replace(lowers[1], 4, firstImage); break;
    }
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(b), b.size());
}

// Adds copies records of the first image record of a DICOMDIR of one
// series, each naming the same file.
void NameTheFirstImageAgain(const QString& dicomDir, int copies)
{
    DcmDicomDir dd(QFile::encodeName(dicomDir).constData());
    ASSERT_TRUE(dd.error().good());
    DcmDirectoryRecord* patient = dd.getRootRecord().getSub(0);
    ASSERT_TRUE(patient && patient->getSub(0) && patient->getSub(0)->getSub(0));
    DcmDirectoryRecord* series = patient->getSub(0)->getSub(0);
    ASSERT_TRUE(series->getSub(0));
    for (int i = 0; i < copies; ++i)
        ASSERT_TRUE(series->insertSub(new DcmDirectoryRecord(*series->getSub(0))).good());
    ASSERT_TRUE(dd.write().good());
}

} // namespace

// A disc whose records link past a level (the root, a patient or a study
// straight to the images) reads the images they name, and a file named by
// many records is read once: the series shows each slice once.
TEST(DicomReaderRefusal, DicomDirRecordsNamingImagesAtAnyLevelAreReadOnceEach)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"the root linked to the images", [](const QString& d) { LinkPastTheSeries(d, LinkedPast::RootToImages); }},
        {"a patient linked to the images",
         [](const QString& d) { LinkPastTheSeries(d, LinkedPast::PatientToImages); }},
        {"a study linked to the images", [](const QString& d) { LinkPastTheSeries(d, LinkedPast::StudyToImages); }},
        {"one image named by 2,000 records", [](const QString& d) { NameTheFirstImageAgain(d, 2000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir disc;
        PhantomSpec spec = Series(6);
        spec.writeDicomDir = true;
        WriteOrFail(spec, disc.path());
        const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
        c.change(dicomDir);
        Reading r;
        const bool read = r.DicomDir(dicomDir);
        EXPECT_TRUE(read) << r.Error();
        if (!read)
            continue;
        EXPECT_EQ(r.reader.m_nSlices, 6);
        EXPECT_EQ(r.reader.SeriesFiles().size(), 6u);
        EXPECT_FALSE(r.reader.warnings().join('\n').contains("links between its records are damaged"))
            << r.reader.warnings().join('\n').toStdString();
    }
}

namespace {

// Changes the image records of a DICOMDIR, k counting them in walk order.
void ChangeImageRecords(const QString& dicomDir, const std::function<void(int k, DcmDirectoryRecord*)>& change)
{
    DcmDicomDir dd(QFile::encodeName(dicomDir).constData());
    ASSERT_TRUE(dd.error().good());
    int k = 0;
    std::function<void(DcmDirectoryRecord*)> walk = [&](DcmDirectoryRecord* rec) {
        if (rec->getRecordType() == ERT_Image)
            change(k++, rec);
        for (unsigned long i = 0; i < rec->cardSub(); ++i)
            walk(rec->getSub(i));
    };
    walk(&dd.getRootRecord());
    ASSERT_EQ(k, 6);
    ASSERT_TRUE(dd.write().good());
}

} // namespace

// Image records that name one file for several images, or a file for an
// image it does not hold, are a damaged disc: the images they name are not
// on it, and the series is refused naming the file (read once, the file
// would be shown as the whole series). Records that repeat one image are
// read once, above.
TEST(DicomReaderRefusal, DicomDirRecordsNamingAFileForOtherImagesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(int, DcmDirectoryRecord*, const OFString& firstId)> change;
        int named;  // the file the refusal names
        const char* says;
    };
    const Case cases[] = {
        {"six records naming the first file",
         [](int, DcmDirectoryRecord* rec, const OFString& firstId) {
             rec->putAndInsertString(DCM_ReferencedFileID, firstId.c_str());
         },
         0, "the DICOMDIR's records name this one file for 6 different images; the disc is damaged"},
        {"one record naming another image in its file",
         [](int k, DcmDirectoryRecord* rec, const OFString&) {
             if (k == 3)
                 rec->putAndInsertString(DCM_ReferencedSOPInstanceUIDInFile, "1.2.826.0.1.3680043.2.1125.77.10");
         },
         3, "the DICOMDIR's record names this file for the image 1.2.826.0.1.3680043.2.1125.77.10, but it holds "
            "the image "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir disc;
        PhantomSpec spec = Series(6);
        spec.writeDicomDir = true;
        const QStringList files = WriteOrFail(spec, disc.path());
        const QString dicomDir = QDir(disc.path()).filePath("DICOMDIR");
        OFString firstId;
        ChangeImageRecords(dicomDir, [&](int k, DcmDirectoryRecord* rec) {
            if (k == 0)
                rec->findAndGetOFStringArray(DCM_ReferencedFileID, firstId);
            c.change(k, rec, firstId);
        });
        Reading r;
        EXPECT_FALSE(r.DicomDir(dicomDir));
        EXPECT_FALSE(r.reader.m_pVolume);
        EXPECT_TRUE(r.reader.lastError().startsWith(QDir::toNativeSeparators(files[c.named]) + ": ")) << r.Error();
        EXPECT_TRUE(r.reader.lastError().contains(c.says)) << r.Error();
    }
}
