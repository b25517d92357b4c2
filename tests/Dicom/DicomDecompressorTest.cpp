/*
 * Follows a compressed DICOM file from finding the external decompressor to reading the copy it
 * leaves. The lookup is tested alone with an explicit PATH value; the other two tests change or
 * use the process environment and call RunDecompressor, first with a shell script that records its
 * arguments, then with the installed dcmdjpeg. They do not count on the program having ended when
 * that call returns, so both poll for its output with WaitFor.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "Utils/DicomElementParser.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

using namespace solvane::test;

namespace {

// Returns the path, or an empty string when the text could not be written in full, which callers
// check with isEmpty(). Without the execute bits the file serves as the case of a program that may
// not be run.
QString WriteProgram(const QString& path, const QByteArray& text, bool executable = true)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    // Flushes the text before the file is made executable.
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// Sets an environment variable for one scope.
struct ScopedEnv
{
    const char* name;
    QByteArray old;
    bool had;
    // The old state is read by the initialisers, before the body overwrites it. qgetenv gives an
    // empty value both for an unset and for an empty variable, so had is kept to tell them apart
    // on the way out.
    ScopedEnv(const char* n, const QByteArray& value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

// Checks the condition before the clock, so a condition that already holds succeeds even with a
// limit of 0. It sleeps between checks without running an event loop, so the condition should
// depend on things outside this thread, such as files.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST(DicomDecompressor, ProgramLookup)
{
    QTemporaryDir tmp;
    const QDir bin(tmp.path());
    const QString program = WriteProgram(bin.filePath(QStringLiteral("dcmdjpeg")), "#!/bin/sh\n");
    const QString plain = WriteProgram(bin.filePath(QStringLiteral("plain")), "#!/bin/sh\n", false);
    ASSERT_FALSE(program.isEmpty());
    const QByteArray binPath = QFile::encodeName(tmp.path());
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path())); // a program in the working directory is never taken
    struct Case
    {
        const char* what;
        QString setting;
        QByteArray path;
        QString expected;
    };
    // An absolute setting is used without the PATH. A bare name is searched in absolute PATH
    // entries only: the double colon makes an empty entry, which shells take as the working
    // directory, and the lookup has to pass on to the next one. Settings with a relative folder
    // part find nothing, even though "./dcmdjpeg" exists here.
    const Case cases[] = {
        {"absolute", program, QByteArray("/nowhere"), program},
        {"absolute, not executable", plain, QByteArray(), QString()},
        {"name on the PATH", QStringLiteral("dcmdjpeg"), "/nowhere::" + binPath, program},
        {"only relative PATH entries", QStringLiteral("dcmdjpeg"), QByteArray(".::sub"), QString()},
        {"relative with folders", QStringLiteral("./dcmdjpeg"), binPath, QString()},
        {"relative below the working directory", QStringLiteral("Decompressor/dcmdjpeg"), binPath, QString()},
        {"not found", QStringLiteral("missing"), binPath, QString()},
        {"empty", QString(), binPath, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindDecompressorProgram(c.setting, c.path), c.expected) << c.what;
    // Goes back before the temporary folder is deleted. The loop uses EXPECT, so a failed case
    // still gets here.
    QDir::setCurrent(cwd);
}

// The paths reach the program as two whole arguments, whatever they hold,
// and the copy goes into Decompress.
TEST(DicomDecompressor, StandInSeesWholeArguments)
{
    TempBase base;
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    // Blanks, quotes and a command substitution: if a shell parsed the path, it would split it or
    // run "touch x".
    const QString folder = root.filePath(QStringLiteral("a b \"q\" $(touch x) 'c'"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString input = QDir(folder).filePath(QStringLiteral("IMG 0001 $(x).dcm"));
    QFile(input).open(QIODevice::WriteOnly);
    const QString seen = root.filePath(QStringLiteral("seen.txt"));
    // The script writes the argument count and then one argument per line. It fills a .tmp file
    // and renames it at the end, so once seen.txt exists it is complete.
    ASSERT_FALSE(WriteProgram(root.filePath(QStringLiteral("bin/dcmdjpeg")),
                              "#!/bin/sh\n"
                              "printf '%s\\n' \"$#\" > \"$STANDIN_OUT.tmp\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$STANDIN_OUT.tmp\"; done\n"
                              "mv \"$STANDIN_OUT.tmp\" \"$STANDIN_OUT\"\n")
                     .isEmpty());
    ScopedEnv out("STANDIN_OUT", QFile::encodeName(seen));
    // The script's folder goes first so that it wins over an installed dcmdjpeg; the rest stays
    // because the script needs mv.
    ScopedEnv path("PATH", QFile::encodeName(root.filePath(QStringLiteral("bin"))) + ":" + qgetenv("PATH"));

    solvaneApp app;
    app.m_strCurrentPath = input;
    app.RunDecompressor(input, 7);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(seen); }, 60000));
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The number 7 passed to RunDecompressor turns up in the name Images7.dcm, inside a Decompress
    // folder beside the input.
    const QStringList expected = {QStringLiteral("2"), input,
                                  QDir(folder).filePath(QStringLiteral("Decompress/Images7.dcm"))};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Decompress"))).isDir());
    // No x in either place shows that the substitution in the folder name never ran.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
}

// With Debian's dcmdjpeg, a JPEG-lossless file written by DCMTK comes back
// in Decompress with the original's voxels.
TEST(DicomDecompressor, DebianDecompressorRestoresVoxels)
{
    if (FindDecompressorProgram(QStringLiteral("dcmdjpeg"), qgetenv("PATH")).isEmpty())
        GTEST_SKIP() << "dcmdjpeg not installed";
    TempBase base;
    QTemporaryDir tmp;
    // One slice of 16 by 12 gives 192 stored values. Pixel representation 0 means unsigned, which
    // fits the Uint16 read below.
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 12;
    spec.slices = 1;
    spec.pixelRepresentation = 0;
    spec.intercept = -1024;
    spec.syntax = PhantomSyntax::JpegLossless;
    spec.fileName = [](int) { return QStringLiteral("IMG0001.dcm"); };
    QString error;
    const QStringList files = DicomPhantom::Write(spec, tmp.path(), &error);
    ASSERT_EQ(files.size(), 1) << error.toStdString();

    solvaneApp app;
    ASSERT_EQ(app.ReadJpegLossless(files.first()), 1);
    app.m_strCurrentPath = files.first();
    app.RunDecompressor(files.first(), 7);
    const QString output = QDir(tmp.path()).filePath(QStringLiteral("Decompress/Images7.dcm"));
    const std::vector<int> expected = DicomPhantom::ExpectedStored(spec);
    std::vector<int> voxels;
    E_TransferSyntax xfer = EXS_Unknown;
    // The output may exist while it is still being written, so a failed load or a wrong value
    // count means "not yet" rather than an error.
    const bool done = WaitFor(
        [&] {
            if (!QFileInfo::exists(output))
                return false;
            DcmFileFormat ff;
            if (ff.loadFile(QFile::encodeName(output).constData()).bad())
                return false;
            const Uint16* px = nullptr;
            unsigned long count = 0;
            if (ff.getDataset()->findAndGetUint16Array(DCM_PixelData, px, &count).bad() || count != expected.size())
                return false;
            xfer = ff.getDataset()->getOriginalXfer();
            // px points into ff, which is gone when the lambda returns, so the values are copied.
            voxels.assign(px, px + count);
            return true;
        },
        60000);
    ASSERT_TRUE(done) << "no decompressed copy at " << output.toStdString();
    EXPECT_FALSE(DcmXfer(xfer).isEncapsulated());
    EXPECT_EQ(voxels, expected);
    // The same check that gave 1 for the input gives 0 for the copy, so the copy is no longer
    // taken for JPEG lossless.
    EXPECT_EQ(app.ReadJpegLossless(output), 0);
}
