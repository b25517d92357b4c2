// A large file in a study folder (gigabytes of zeros, sparse on disk) once
// held the open for minutes and wrote gigabytes of DCMTK's warnings to the
// terminal. Each read runs in a process of its own with a generous limit,
// so that a read that hangs fails the test instead of holding the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

constexpr qint64 kLarge = qint64(4) << 30;
const char kFolderVariable[] = "SOLVANE_LARGE_FILE_FOLDER";

PhantomSpec Series()
{
    PhantomSpec s;
    s.cols = 20;
    s.rows = 16;
    s.slices = 24;
    return s;
}

// Grows a file to kLarge with a hole: no disk space, zeros when read.
void GrowSparse(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(kLarge)) << f.errorString().toStdString();
}

struct Outcome
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

// The read of folder in a child process of this test binary.
Outcome ReadInChild(const QString& folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A runtime folder of its own, so that Qt has nothing to say about one.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QLatin1String(kFolderVariable), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's own settings: its debugging lines off, as by default.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DicomLargeFileChild.Read")});
    Outcome o;
    // Far more than the read needs anywhere; the reads this test stands for took minutes.
    o.finished = child.waitForFinished(180000);
    if (!o.finished) {
        child.kill();
        child.waitForFinished();
    }
    o.exitCode = child.exitCode();
    o.out = child.readAllStandardOutput();
    o.err = child.readAllStandardError();
    return o;
}

QByteArray Line(const QByteArray& out, const char* key)
{
    const int at = out.indexOf(key);
    if (at < 0)
        return {};
    const int end = out.indexOf('\n', at);
    return out.mid(at + int(std::strlen(key)), end < 0 ? -1 : end - at - int(std::strlen(key)));
}

} // namespace

// In the child: reads the folder and says what came of it.
TEST(DicomLargeFileChild, Read)
{
    const QByteArray folder = qgetenv(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by DicomLargeFile";
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    const bool ok = reader.readDICOMDIR(folder.toStdString() + "/", "", nullptr);
    bool voxelsRight = false;
    if (ok && reader.m_pVolume) {
        const std::vector<int> want = DicomPhantom::ExpectedStored(Series());
        voxelsRight = reader.m_pVolume->GetCount() == want.size();
        for (std::size_t i = 0; voxelsRight && i < want.size(); ++i)
            voxelsRight = reader.m_pVolume->GetVoxel(int(i)) == want[i];
    }
    std::printf("READ %s\nSLICES %d\nVOXELS %s\nERROR %s\nWARNINGS %s\n", ok ? "yes" : "no", reader.m_nSlices,
                voxelsRight ? "right" : "wrong", qPrintable(reader.lastError()),
                qPrintable(reader.warnings().join(QLatin1Char(' '))));
    std::fflush(stdout);
}

// A file of zeros without a preamble is no DICOM file, and a slice padded
// with zeros to gigabytes is still its slice: both are recognised from
// their first bytes, the series is read whole with the phantom's values,
// and DCMTK's warnings about the zeros stay off the terminal.
TEST(DicomLargeFile, ZerosBesideTheSeriesAreRecognisedAtOnce)
{
    struct Case
    {
        const char* what;
        bool padSlice;  // the zeros pad a slice of the series, else a file of their own
    };
    for (const Case& c : {Case{"a file of zeros", false}, Case{"a slice padded with zeros", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QString error;
        const QStringList files = DicomPhantom::Write(Series(), dir.path(), &error);
        ASSERT_FALSE(files.isEmpty()) << error.toStdString();
        const QString large = c.padSlice ? files[11] : QDir(dir.path()).filePath(QStringLiteral("junk.dcm"));
        if (!c.padSlice) {
            ASSERT_TRUE(QFile(large).open(QIODevice::WriteOnly));
        }
        GrowSparse(large);
        ASSERT_EQ(QFileInfo(large).size(), kLarge);

        const Outcome o = ReadInChild(dir.path());
        ASSERT_TRUE(o.finished) << "the read did not end";
        ASSERT_EQ(o.exitCode, 0) << o.out.constData() << o.err.constData();
        EXPECT_EQ(Line(o.out, "READ "), "yes") << o.out.constData();
        EXPECT_EQ(Line(o.out, "SLICES "), "24") << o.out.constData();
        EXPECT_EQ(Line(o.out, "VOXELS "), "right") << o.out.constData();
        // Nothing of DCMTK's on the terminal, nor any line at all.
        EXPECT_TRUE(o.err.trimmed().isEmpty()) << o.err.left(2000).constData();
    }
}

// A DICOM preamble followed by gigabytes of zeros is a damaged DICOM file:
// it is told as such at once, naming it, whatever the study then makes of it.
TEST(DicomLargeFile, PreambleFollowedByZerosIsToldAtOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(Series(), dir.path(), &error).isEmpty()) << error.toStdString();
    const QString large = QDir(dir.path()).filePath(QStringLiteral("junk.dcm"));
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(128, '\0') + "DICM");
    }
    GrowSparse(large);

    const Outcome o = ReadInChild(dir.path());
    ASSERT_TRUE(o.finished) << "the read did not end";
    ASSERT_EQ(o.exitCode, 0) << o.out.constData() << o.err.constData();
    const QByteArray said = Line(o.out, "ERROR ") + Line(o.out, "WARNINGS ");
    EXPECT_TRUE(said.contains("junk.dcm")) << o.out.constData();
    EXPECT_FALSE(o.err.contains("found twice")) << o.err.left(2000).constData();
}
