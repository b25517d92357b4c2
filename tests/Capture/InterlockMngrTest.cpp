/*
 * Tests InterlockMngr with small files written for each case: the input file listing a study's
 * images, and the output file whose FOLDER line names a folder. The Parsing calls are checked for
 * their result and what they read, the Load calls for the interlocked state and the error text
 * they leave behind. The last test sends the three notifications over the D-Bus session bus to a
 * listener object, which receives them only while events are processed.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVector>

#include <functional>
#include <tuple>

#include "CaptureTestSupport.h"
#include "Interlock/InterlockMngr.h"
#include "platform/sys/HostNotifier.h"

using captest::writeFile;

namespace {

QByteArray dicomBytes()
{
    // A DICOM file starts with a 128-byte preamble followed by "DICM". The 16 bytes after it are
    // filler, so this is enough for a signature check but holds no real data.
    return QByteArray(128, '\0') + "DICM" + QByteArray(16, '\1');
}

class InterlockFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // These files all have the same DICOM content whatever their suffix, so differences in the
        // lists come from the names. Only plain.dcm below lacks the signature.
        for (const char* name : {"D/E/F/a.dcm", "D/E/F/b.dcm", "D/E/F/c.dcm", "D/E/F/plan.npj", "D/E/F/pano.bmp",
                                 "D/E/F/UPPER.DCM", "D/E/F/both.dcm.bmp", "D/E/F/notes.txt"})
            ASSERT_TRUE(writeFile(path(name), dicomBytes()));
        ASSERT_TRUE(writeFile(path("D/E/F/plain.dcm"), QByteArray("not a dicom file")));
    }
    QString path(const char* rel) const { return m_dir.filePath(QLatin1String(rel)); }

    // The host's input file: its preamble, the marker, count, a skipped line,
    // the header and the path lines, with Windows line ends.
    QString input(const QString& count, const QStringList& paths, const QString& marker = "# Image File Information",
                  const QString& header = "# filenames")
    {
        QStringList lines = {"[Orvisto]", "Version=4", marker, count, "# ----", header};
        lines += paths;
        // Each call overwrites the same file, so a test must parse one input before it writes the
        // next.
        const QString file = path("input.txt");
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(writeFile(file, lines.join("\r\n").toLocal8Bit() + "\r\n"));
        return file;
    }
    QString output(const QByteArray& text)
    {
        const QString file = path("output.ini");
        EXPECT_TRUE(writeFile(file, text));
        return file;
    }
    QStringList abc() const { return {path("D/E/F/a.dcm"), path("D/E/F/b.dcm"), path("D/E/F/c.dcm")}; }

    QTemporaryDir m_dir;
};

TEST_F(InterlockFiles, InputFileGrammarCases)
{
    const QStringList three = abc();
    // A failed parse can leave entries behind, so ok and dicoms are separate: a count of 4 with
    // three files fails, yet three stay listed.
    struct Case
    {
        const char* what;
        QString count;
        QStringList paths;
        QString marker, header;
        bool ok;
        int dicoms;
    };
    const QString m = "# Image File Information", h = "# filenames";
    // The announced count is held against the DICOM, project and bitmap files together, so one of
    // each satisfies 3. Reading stops at the first missing file or empty line: with a.dcm,
    // gone.dcm and c.dcm only a.dcm is listed, which passes with count 1 and fails with count 3.
    const QVector<Case> cases = {
        {"three files, count 3", "3", three, m, h, true, 3},
        {"marker and header in capitals", "3", three, "# IMAGE FILE INFORMATION", "# FILENAMES", true, 3},
        {"header with a comment after ';'", "3", three, m, "# Filenames; the study's files", true, 3},
        {"header with a blank before '#'", "3", three, m, " # filenames", false, 0},
        {"count with a '#' comment", "3 # number of files", three, m, h, true, 3},
        {"count line starting with '#'", "# 3", three, m, h, false, 0},
        {"count that is no number", "three", three, m, h, false, 0},
        {"count 4 for three files", "4", three, m, h, false, 3},
        {"extension in capitals is not listed", "3", {three[0], three[1], path("D/E/F/UPPER.DCM")}, m, h, false, 2},
        {"missing file ends the list, count decides", "1", {three[0], path("D/E/F/gone.dcm"), three[2]}, m, h, true, 1},
        {"missing file ends the list early", "3", {three[0], path("D/E/F/gone.dcm"), three[2]}, m, h, false, 1},
        {"empty line ends the list", "2", {three[0], three[1], "", three[2]}, m, h, true, 2},
        {"project and bitmap lists count too", "3", {three[0], path("D/E/F/plan.npj"), path("D/E/F/pano.bmp")}, m, h, true, 1},
        {"unsupported file fails the count", "2", {three[0], path("D/E/F/notes.txt")}, m, h, false, 1},
        {"no marker line", "3", three, "# Images", h, false, 0},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so entries left by a failed parse cannot add to the next.
        InterlockMngr mngr;
        EXPECT_EQ(mngr.ParsingOrvistoInputFile(input(c.count, c.paths, c.marker, c.header)), c.ok) << c.what;
        EXPECT_EQ(mngr.GetDicomFiles().size(), c.dicoms) << c.what;
    }
}

TEST_F(InterlockFiles, PathWithBothExtensionsGoesToTheDicomListOnly)
{
    InterlockMngr mngr;
    // Count 1 passes only if the path enters a single list; counted as a bitmap too, it would make
    // 2.
    ASSERT_TRUE(mngr.ParsingOrvistoInputFile(input("1", {path("D/E/F/both.dcm.bmp")})));
    EXPECT_EQ(mngr.GetDicomFiles(), QStringList{path("D/E/F/both.dcm.bmp")});
    EXPECT_EQ(mngr.GetProjectFileCount(), 0);
}

TEST_F(InterlockFiles, BackslashPathsAreListedWithSlashesAndCapturedFolderIsThreeUp)
{
    QString a = path("D/E/F/a.dcm");
    a.replace('/', '\\');
    InterlockMngr mngr;
    EXPECT_FALSE(mngr.ParsingOrvistoInputFile(input("1", {"  " + a + "  "})))
        << "a path line is tested for existence as written";
    ASSERT_TRUE(mngr.ParsingOrvistoInputFile(input("1", {a})));
    EXPECT_EQ(mngr.GetDicomFiles(), QStringList{path("D/E/F/a.dcm")});
    // Going up from D/E/F/a.dcm past the file name, F and E leaves D, where Captured is appended.
    EXPECT_EQ(mngr.GetCapturedFolder(), path("D") + "/Captured");
}

TEST_F(InterlockFiles, OverLongAndBinaryLinesAreReportedAndFail)
{
    // The file name alone is 10 characters over the limit, so the line is too long wherever the
    // temporary folder lies.
    const QString longPath = path("D/E/F/") + QString(InterlockMngr::MaxLineLength + 10, 'x') + ".dcm";
    InterlockMngr mngr;
    EXPECT_FALSE(mngr.ParsingOrvistoInputFile(input("1", {longPath})));
    EXPECT_TRUE(mngr.GetDicomFiles().isEmpty());

    // A huge preamble line without any line end.
    const QString file = path("huge.txt");
    // One MiB without a line end: the reader has to give up on length, as no end of line will
    // come.
    ASSERT_TRUE(writeFile(file, QByteArray(1 << 20, 'A')));
    EXPECT_FALSE(mngr.ParsingOrvistoInputFile(file));
    EXPECT_FALSE(mngr.LoadOrvistoInputFile(file));

    // The path names a real file, so the zero byte after it is what fails the parse. The length 7
    // is given because the literal would otherwise end at that zero.
    ASSERT_TRUE(writeFile(file, QByteArray("# Image File Information\r\n1\r\n\r\n# filenames\r\n") + path("D/E/F/a.dcm").toLocal8Bit()
                                    + QByteArray("\0junk\r\n", 7)));
    EXPECT_FALSE(mngr.ParsingOrvistoInputFile(file));

    // A line exactly at the limit is still read.
    const QString atLimit = QString(InterlockMngr::MaxLineLength - 4, ' ') + "# x";
    // The count line is "1", then MaxLineLength - 4 blanks, then the three characters "# x", which
    // is exactly MaxLineLength. The comment is cut off and the count is 1.
    ASSERT_TRUE(writeFile(file, ("# Image File Information\r\n1" + atLimit + "\r\n-\r\n# filenames\r\n" + path("D/E/F/a.dcm") + "\r\n")
                                    .toLocal8Bit()));
    EXPECT_TRUE(mngr.ParsingOrvistoInputFile(file));
}

TEST_F(InterlockFiles, OutputFolderLineCases)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        bool ok;
        QString folder;
    };
    // The folder is the text after the first marker, up to a second marker or the line's end. It
    // is not trimmed at the end, so "/a " keeps its blank. An over-long line fails the whole file,
    // even with a good FOLDER line after it.
    const QVector<Case> cases = {
        {"backslashes become slashes", "# x\r\nJPEG\r\nFOLDER\t\t'Condole Application' C:\\Orvisto4\\CT\\Captured\r\n",
         true, "C:/Orvisto4/CT/Captured"},
        {"first FOLDER line counts", "FOLDER\t'Condole Application' /a/b\nFOLDER\t'Condole Application' /c\n", true, "/a/b"},
        {"text up to a second marker", "FOLDER 'Condole Application' /a 'Condole Application' /b\n", true, "/a "},
        {"lower-case folder is no FOLDER line", "folder 'Condole Application' /a\n", false, "/kept"},
        {"no FOLDER line keeps the folder", "JPEG\n", false, "/kept"},
        {"FOLDER line without the marker", "FOLDER /a/b\n", false, "/kept"},
        {"FOLDER line with nothing after the marker", "FOLDER 'Condole Application' \n", false, "/kept"},
        {"over-long line before it", QByteArray(InterlockMngr::MaxLineLength + 1, 'x') + "\nFOLDER 'Condole Application' /a\n",
         false, "/kept"},
    };
    for (const Case& c : cases) {
        InterlockMngr mngr;
        // Sets a known folder first, to show that a failed parse leaves the earlier one in place.
        ASSERT_TRUE(mngr.ParsingOutPutFile(output("FOLDER 'Condole Application' /kept")));
        EXPECT_EQ(mngr.ParsingOutPutFile(output(c.text)), c.ok) << c.what;
        EXPECT_EQ(mngr.GetOutputFolder(), c.folder) << c.what;
    }
}

TEST_F(InterlockFiles, LoadsSetAndClearTheInterlockedState)
{
    captest::MessageRecorder messages;
    InterlockMngr mngr;
    EXPECT_FALSE(mngr.IsInterlocked());
    ASSERT_TRUE(mngr.LoadOrvistoInputFile(input("3", abc())));
    EXPECT_TRUE(mngr.IsInterlocked());
    EXPECT_TRUE(messages.messages.isEmpty());

    // A failed output file clears it; the main window tells the user why.
    EXPECT_FALSE(mngr.LoadInterlockOutputFIle(output("JPEG\n")));
    // The state follows the latest load of either kind, so a bad output file undoes the good input
    // file before it.
    EXPECT_FALSE(mngr.IsInterlocked());
    EXPECT_FALSE(mngr.ErrorString().isEmpty());
    EXPECT_FALSE(mngr.LoadInterlockOutputFIle(path("none.ini")));

    // A later success sets the state again and empties the error text of the earlier failure.
    EXPECT_TRUE(mngr.LoadInterlockOutputFIle(output("FOLDER 'Condole Application' /x\n")));
    EXPECT_TRUE(mngr.IsInterlocked());
    EXPECT_TRUE(mngr.ErrorString().isEmpty());
    EXPECT_FALSE(mngr.LoadOrvistoInputFile(path("none.txt")));
    EXPECT_FALSE(mngr.IsInterlocked());
    // Neither loader shows anything itself.
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(InterlockFiles, AFailedLoadNamesItsFileAndWhy)
{
    struct Case
    {
        const char* what;
        bool input;
        // A function and not a path, because the cases share input.txt and output.ini; written in
        // advance, only the last content of each would remain.
        std::function<QString()> file; // written when the case runs
        QString why;                    // part of the reason
    };
    // The third case must name the missing path itself and not merely report that the counts
    // differ.
    const Case cases[] = {
        {"missing input", true, [&] { return path("none.txt"); }, "does not exist"},
        {"folder as input", true, [&] { return path("D"); }, "is not a file"},
        {"input listing a missing file", true,
         [&] { return input("2", {path("D/E/F/a.dcm"), path("D/E/F/gone.dcm")}); },
         QDir::toNativeSeparators(path("D/E/F/gone.dcm"))},
        {"input announcing more files", true, [&] { return input("5", abc()); }, "announces 5 files and lists 3"},
        {"input without its marker", true, [&] { return input("3", abc(), "# Other"); }, "not in the expected form"},
        {"missing output", false, [&] { return path("none.ini"); }, "does not exist"},
        {"output without FOLDER", false, [&] { return output("JPEG\n"); }, "not in the expected form"},
        {"output naming no folder", false, [&] { return output("FOLDER 'Condole Application' \n"); },
         "names no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterlockMngr mngr;
        const QString file = c.file();
        EXPECT_FALSE(c.input ? mngr.LoadOrvistoInputFile(file) : mngr.LoadInterlockOutputFIle(file));
        const QString error = mngr.ErrorString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.input ? "input file" : "output file")) << error.toStdString();
        // The error includes the file's path, so a case's file must not carry the other kind's
        // word in its name.
        EXPECT_FALSE(error.contains(c.input ? "output" : "input")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
    }
}

TEST_F(InterlockFiles, StudyPathIsTheFirstListedDicomOnDiskOrNothing)
{
    InterlockMngr mngr;
    // Only a project and a bitmap: the parse passes and there is no study.
    ASSERT_TRUE(mngr.ParsingOrvistoInputFile(input("2", {path("D/E/F/plan.npj"), path("D/E/F/pano.bmp")})));
    EXPECT_TRUE(mngr.GetDicomFiles().isEmpty());
    // A project or bitmap file is never offered as the study, even when nothing else is listed.
    EXPECT_TRUE(mngr.GetStudyPath().isEmpty());

    // A ".dcm" that is no DICOM file is passed over.
    ASSERT_TRUE(mngr.ParsingOrvistoInputFile(input("2", {path("D/E/F/plain.dcm"), path("D/E/F/b.dcm")})));
    // plain.dcm exists and has the right suffix but not the DICOM signature, so the second entry
    // is taken.
    EXPECT_EQ(mngr.GetStudyPath(), path("D/E/F/b.dcm"));
    ASSERT_TRUE(mngr.ParsingOrvistoInputFile(input("1", {path("D/E/F/plain.dcm")})));
    EXPECT_TRUE(mngr.GetStudyPath().isEmpty());

    // A folder passes as well. D/E has no files of its own here, only the subfolder F with the
    // DICOM files.
    EXPECT_TRUE(InterlockMngr::IsDicomStudyPath(path("D/E")));
    EXPECT_FALSE(InterlockMngr::IsDicomStudyPath(path("D/E/missing")));
}

using Received = std::tuple<QString, int, int>;

// Collects notifications in order of arrival. The string-based connect below finds the slot
// through moc, which is why the generated .moc is included at the end.
class HostListener : public QObject
{
    Q_OBJECT
public:
    QVector<Received> received;
public slots:
    void onNotification(const QString& name, int wparam, int lparam) { received.append(Received(name, wparam, lparam)); }
};

TEST(InterlockNotify, HostReceivesTheThreeNotifications)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    // A connection of its own, apart from the shared session bus connection, so that the listener
    // is a separate client on the bus.
    QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "captureHost");
    ASSERT_TRUE(listener.isConnected());
    HostListener host;
    ASSERT_TRUE(listener.connect(QString(), QLatin1String(sys::HostNotifier::Path), QLatin1String(sys::HostNotifier::Interface),
                                 QLatin1String(sys::HostNotifier::Member), &host, SLOT(onNotification(QString, int, int))));
    // A blocking round trip to the bus. The bus handles a connection's messages in order, so once
    // the reply is here the subscription before it is active, and a notification sent from now on
    // is not missed.
    listener.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));

    InterlockMngr mngr;
    EXPECT_TRUE(mngr.NotifyProjectSavedMsg2Orvisto());
    EXPECT_TRUE(mngr.NotifyProjectDeletedMsg2Orvisto(7));
    EXPECT_TRUE(mngr.NotifyImageCapturedMsg2Orvisto());

    // An upper limit of 60 seconds for a slow machine; the loop ends as soon as three
    // notifications have arrived.
    QDeadlineTimer deadline(60000);
    while (host.received.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Order counts as well as content. The deletion passes its argument 7 on as the first number,
    // and the image notification goes out under a different name from the two for projects.
    const QVector<Received> expected = {
        Received("ImageCaptured.Notification", 5, 0),
        Received("ImageCaptured.Notification", 7, 2),
        Received("Pevrin.ImageCapture.Notification", 1, 1),
    };
    EXPECT_EQ(host.received, expected);
    // The listener is a local object, so its subscription is taken back before the named
    // connection is dropped.
    listener.disconnect(QString(), QLatin1String(sys::HostNotifier::Path), QLatin1String(sys::HostNotifier::Interface),
                        QLatin1String(sys::HostNotifier::Member), &host, SLOT(onNotification(QString, int, int)));
    QDBusConnection::disconnectFromBus("captureHost");
}

} // namespace

#include "InterlockMngrTest.moc"
