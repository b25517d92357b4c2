// What the reader finds (a warning, a refusal) is told to the user in the
// window; on the terminal it is a debugging line of its own category, off
// unless the logging rules turn it on. A second process reads each study, and
// its error output is what a terminal would show.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomReaderHost.h"
#include "fixtures/DicomPhantom.h"

using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

namespace {

const char kConsoleFolderVariable[] = "SOLVANE_READER_CONSOLE_FOLDER";

// The second process: reads the folder it is given and says on its standard
// output what the reader told.
TEST(ReaderConsoleChild, ReadsOnlyAsSecondProcess)
{
    const QByteArray folder = qgetenv(kConsoleFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by the reader console test only";
    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    const bool read = reader.readDICOMDIR(folder.toStdString() + "/", "", nullptr);
    std::printf("READ %s, %d warnings\n", read ? "OK" : "REFUSED", int(reader.warnings().size()));
    std::fflush(stdout);
}

TEST(ReaderConsole, FindingsStayOffTheTerminalUnlessTheRulesAskForThem)
{
    QTemporaryDir uneven, unsized, empty, runtime;
    ASSERT_TRUE(uneven.isValid() && unsized.isValid() && empty.isValid() && runtime.isValid());
    PhantomSpec spec;
    spec.cols = 16;
    spec.rows = 12;
    spec.slices = 5;
    PhantomSpec gaps = spec;
    gaps.slicePositions = {0, 0.5, 1.0, 1.5, 3.0};
    PhantomSpec noSpacing = spec;
    noSpacing.writePixelSpacing = false;
    QString error;
    ASSERT_FALSE(DicomPhantom::Write(gaps, uneven.path(), &error).isEmpty()) << error.toStdString();
    ASSERT_FALSE(DicomPhantom::Write(noSpacing, unsized.path(), &error).isEmpty()) << error.toStdString();
    QFile notes(empty.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("no image\n") == 9);
    notes.close();

    const struct
    {
        const char* what;
        QString folder;
        const char* told;  // on the child's output
        const char* line;  // the debugging line once asked for
    } cases[] = {
        {"slices at uneven gaps", uneven.path(), "READ OK, 1 warnings", "Uneven slice spacing"},
        {"slices without a pixel size", unsized.path(), "READ OK, 1 warnings", "DICOM read: The pixel size"},
        {"a folder refused", empty.path(), "READ REFUSED", "DICOM read failed: "},
    };
    for (const auto& c : cases) {
        for (const bool asked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? ", lines asked for" : ", a normal session"));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QLatin1String(kConsoleFolderVariable), c.folder);
            env.remove(QStringLiteral("QT_LOGGING_CONF"));
            // Else Qt itself says that there is none.
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            // The platform plugin's own lines are not the reader's.
            env.insert(QStringLiteral("QT_LOGGING_RULES"), asked ? QStringLiteral("qt.qpa.*=false;solvane.dicom.debug=true")
                                                                 : QStringLiteral("qt.qpa.*=false"));
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0")
                                                                      : asan + QStringLiteral(":detect_leaks=0"));
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=ReaderConsoleChild.ReadsOnlyAsSecondProcess"),
                         QStringLiteral("--gtest_color=no")});
            ASSERT_TRUE(child.waitForFinished(120000));
            const QByteArray out = child.readAllStandardOutput();
            const QByteArray err = child.readAllStandardError();
            ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData() << err.constData();
            ASSERT_TRUE(out.contains(c.told)) << out.constData();
            if (asked)
                EXPECT_TRUE(err.contains(c.line)) << err.constData();
            else
                EXPECT_EQ(err.toStdString(), "");
        }
    }
}

} // namespace
