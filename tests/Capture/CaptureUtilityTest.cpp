/*
 * Runs CaptureUtility from input to files: an image or a dragged area goes in, and the tests read
 * back the JPG, the patient's XML record, the clipboard, and the image and script for the host.
 * The fixture empties both output folders, sets the study and fixes the clock, so the paths are
 * known beforehand. Hooks and a signal feed counters that tell whether a capture was counted and
 * whether capture mode ended. Host output needs both the application's interlocked flag and a
 * manager whose last load succeeded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "Capture/CaptureUtility.h"
#include "CaptureTestSupport.h"
#include "Interlock/InterlockMngr.h"
#include "Utils/SafeFileName.h"

using namespace captest;

namespace {

// The expected paths follow from this time: day folder 20260304 and file 090807.jpg.
const QDateTime kNow(QDate(2026, 3, 4), QTime(9, 8, 7));

// Each test gets a new CaptureUtility, so drag state and hooks do not carry over. The application
// object, the clipboard and the folders on disk do, which is why SetUp resets the study, the flag
// and the folders.
class Capture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A JPG left from an earlier test would push the next name to 090807_01.jpg, and an old
        // host image would pass for a new one.
        QDir(captureRoot()).removeRecursively();
        QDir(CaptureUtility::HostExchangeFolder()).removeRecursively();
        setStudy("P001", "Doe^Jane");
        app().m_bInterlocked = 0;
        // The clock reads the member at each call, so a test moves time by assigning to now.
        cu.SetClock([this] { return now; });
        CaptureUtility::Hooks hooks;
        // Hands over the old value and clears it, so a second call gets false until the flag is
        // raised again.
        hooks.takeFreeAreaFlag = [this] {
            const bool was = freeArea;
            freeArea = false;
            return was;
        };
        hooks.resetToolState = [this] { ++toolResets; };
        hooks.unsetWorkspaceCursors = [this] { ++captureModeEnds; };
        cu.SetHooks(hooks);
        QObject::connect(&cu, &CaptureUtility::IncreaseCaptureCount, [this] { ++counted; });
    }
    // The flag lives on the shared application object; TearDown runs after a failed ASSERT too, so
    // no later test starts interlocked.
    void TearDown() override { app().m_bInterlocked = 0; }

    QString patientFolder(const QString& dir = "P001_Doe^Jane") const
    {
        return captureRoot() + "/20260304/" + dir;
    }
    // The record is named after its folder, as in P001_Doe^Jane/P001_Doe^Jane.capture. A missing
    // file gives an empty document, whose lookups yield empty texts.
    QDomDocument record(const QString& dir = "P001_Doe^Jane") const
    {
        QDomDocument doc;
        doc.setContent(readFile(patientFolder(dir) + "/" + dir + ".capture"));
        return doc;
    }
    // Names come in document order, which the tests compare with the order of the captures.
    static QStringList listedFiles(const QDomDocument& doc)
    {
        QStringList names;
        const QDomNodeList files = doc.elementsByTagName("FileName");
        for (int i = 0; i < files.size(); ++i)
            names << files.at(i).toElement().text();
        return names;
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        // On a release Qt reports the button as no longer held, hence NoButton for the held
        // buttons.
        QMouseEvent e(type, p, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&cu, &e);
    }
    // A grab whose left half is red and right half blue.
    static QPixmap twoColourGrab()
    {
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(Qt::red);
        // The temporary painter ends with this statement, so the drawing is finished before the
        // image is converted.
        QPainter(&img).fillRect(100, 0, 100, 100, Qt::blue);
        return QPixmap::fromImage(img);
    }
    // Prepares a free-area capture over the whole grab. The flag goes up last and is expected to
    // be down again once the capture is saved or given up.
    void armArea(const QPixmap& grab)
    {
        cu.SetCaptureArea(grab.rect(), grab.rect());
        cu.BeginCapture(grab);
        freeArea = true;
    }

    CaptureUtility cu;
    QDateTime now = kNow;
    bool freeArea = false;
    int toolResets = 0, captureModeEnds = 0, counted = 0;
};

TEST_F(Capture, ViewCaptureSavesTheImageThenTheRecordThatListsIt)
{
    ASSERT_TRUE(cu.CaptureImage(solidImage(40, 30, Qt::red)));
    const QString jpg = patientFolder() + "/090807.jpg";
    const QImage saved(jpg);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(40, 30));
    // The tolerance allows for JPG loss.
    EXPECT_NEAR(QColor(saved.pixel(20, 15)).red(), 255, 8);

    const QDomDocument doc = record();
    EXPECT_EQ(doc.documentElement().tagName(), "CaptureInfo");
    EXPECT_EQ(doc.elementsByTagName("PatientID").at(0).toElement().text(), "P001");
    EXPECT_EQ(doc.elementsByTagName("PatientName").at(0).toElement().text(), "Doe^Jane");
    EXPECT_EQ(doc.elementsByTagName("PatientAge").at(0).toElement().text(), "045Y");
    EXPECT_EQ(doc.elementsByTagName("PatientGender").at(0).toElement().text(), "F");
    EXPECT_EQ(listedFiles(doc), QStringList{"090807.jpg"});
    EXPECT_EQ(doc.elementsByTagName("ImageType").at(0).toElement().text(), "CT");
    EXPECT_EQ(doc.elementsByTagName("CreateDate").at(0).toElement().text(), "2026/03/04");

    // One capture is counted once and ends capture mode once.
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(captureModeEnds, 1);
    // The clipboard holds the rendered image itself.
    const QImage clip = QApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(40, 30));
    // Compared exactly, unlike the JPG: the clipboard must not be filled from the lossy file.
    EXPECT_EQ(QColor(clip.pixel(5, 5)), QColor(Qt::red));
    // Nothing for the host without it.
    EXPECT_FALSE(QFile::exists(CaptureUtility::HostImagePath()));
    EXPECT_FALSE(QFile::exists(CaptureUtility::HostScriptPath()));
}

TEST_F(Capture, CapturesWithinOneSecondKeepTheirOrder)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, QColor(i * 100, 0, 0))));
    now = kNow.addSecs(1);
    ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::white)));
    // A second capture in the same second gets _01, the third _02. As '.' sorts before '_', plain
    // name order is also the order of capture.
    const QStringList inOrder = {"090807.jpg", "090807_01.jpg", "090807_02.jpg", "090808.jpg"};
    EXPECT_EQ(QDir(patientFolder()).entryList({"*.jpg"}, QDir::Files, QDir::Name | QDir::IgnoreCase), inOrder);
    EXPECT_EQ(listedFiles(record()), inOrder);
    EXPECT_EQ(counted, 4);
    // Outside a capture the path is the one a capture now would take.
    EXPECT_EQ(cu.GetCaptureFilePath(), patientFolder() + "/090808_01.jpg");
}

TEST_F(Capture, PatientTextsCannotLeaveTheDayFolder)
{
    // The literal is split after \x01 because the following 'e' is a hex digit and would otherwise
    // become part of the escape.
    setStudy("../..", "a/b\\c:d\x01" "e..f");
    ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::green)));
    // The cleaning is applied to the joined text, id, underscore and name, and not to each part
    // alone.
    const QString dir = solvane::SafeFileNamePart("../.._a/b\\c:d\x01" "e..f");
    EXPECT_FALSE(dir.contains('/'));
    EXPECT_FALSE(dir.contains(".."));
    const QStringList days = QDir(captureRoot() + "/20260304").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Exactly one folder lies in the day folder, so the slashes in the texts made no further
    // levels.
    EXPECT_EQ(days, QStringList{dir});
    EXPECT_TRUE(QFile::exists(patientFolder(dir) + "/090807.jpg"));
    // The record keeps the texts as the study has them.
    const QDomDocument doc = record(dir);
    EXPECT_EQ(doc.elementsByTagName("PatientID").at(0).toElement().text(), "../..");
    EXPECT_EQ(listedFiles(doc), QStringList{"090807.jpg"});
    EXPECT_FALSE(QDir(captureRoot()).exists("../etc"));
}

TEST_F(Capture, FailedSaveIsShownNotCountedAndStillEndsCaptureMode)
{
    // Takes the warnings, so that no message box opens during the test.
    MessageRecorder messages;
    // A file where the day folder should be: nothing can be saved below it.
    ASSERT_TRUE(writeFile(captureRoot() + "/20260304", "blocked"));
    EXPECT_FALSE(cu.CaptureImage(solidImage(8, 8, Qt::red)));
    // One failed capture gives one warning, not separate ones for the image and the record.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].kind, solvane::MessageKind::Warning);
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(captureModeEnds, 1);

    // An image that could not be read back fails the same way.
    QDir(captureRoot()).removeRecursively();
    // With the blocking file gone, the null image alone makes this capture fail; the counters go
    // on from the first failure, hence 2 below.
    EXPECT_FALSE(cu.CaptureImage(QImage()));
    EXPECT_EQ(messages.messages.size(), 2);
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(captureModeEnds, 2);
    EXPECT_TRUE(QDir(patientFolder()).entryList(QDir::Files).isEmpty()) << "no record and no image";
}

TEST_F(Capture, HostCopyAndScriptOnlyWhenStartedByTheHost)
{
    InterlockMngr interlock;
    // The utility sees later loads through this pointer. The manager is local and dies before the
    // fixture's cu, so no capture may run after the test body.
    cu.SetInterlockMngr(&interlock);
    const QString outFile = QDir(solvane::AppBaseFolder()).filePath("host-out.ini");
    // This folder cannot be used on the test machine, so the image is expected in
    // HostExchangeFolder().
    ASSERT_TRUE(writeFile(outFile, "FOLDER\t\t'Condole Application' C:\\Orvisto4\\CT\\Captured\r\n"));
    ASSERT_TRUE(interlock.LoadInterlockOutputFIle(outFile));

    // Loaded files alone do not make a host start.
    ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::red)));
    EXPECT_FALSE(QFile::exists(CaptureUtility::HostImagePath()));
    EXPECT_FALSE(cu.WriteHostOutputScript());

    // Flag and loaded file are now both present, which is what the host copy needs.
    app().m_bInterlocked = 1;
    ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::blue)));
    const QImage hostCopy(CaptureUtility::HostImagePath());
    ASSERT_FALSE(hostCopy.isNull());
    EXPECT_NEAR(QColor(hostCopy.pixel(4, 4)).blue(), 255, 8);

    // The script names the folder it sits in, in the host's own grammar.
    const QByteArray script = readFile(CaptureUtility::HostScriptPath());
    EXPECT_TRUE(script.startsWith(QByteArray(73, '#') + "\r\n#Start of sample script file\r\n\r\n"));
    EXPECT_TRUE(script.contains("Zel_ScriptOutput_Type002\t\t# Script Version Indicator (Always Should-be)\r\n\r\n"));
    EXPECT_TRUE(script.contains("JPEG\t\t\t\t\t# Output file type : 'BMP' or 'JPEG'\r\n\r\n"));
    // The closing row of 73 signs has no line end after it.
    EXPECT_TRUE(script.endsWith("#End of sample script file\r\n" + QByteArray(73, '#')));
    InterlockMngr reader;
    // Reading the script with the manager's own output parser shows that its FOLDER line has the
    // form that parser accepts.
    ASSERT_TRUE(reader.ParsingOutPutFile(CaptureUtility::HostScriptPath()));
    EXPECT_EQ(reader.GetOutputFolder(), CaptureUtility::HostExchangeFolder());
    EXPECT_EQ(QFileInfo(CaptureUtility::HostImagePath()).path(), CaptureUtility::HostExchangeFolder());

    // Host files that failed to load: no copy and no script.
    QDir(CaptureUtility::HostExchangeFolder()).removeRecursively();
    MessageRecorder quiet;
    // The failed load clears the manager's interlocked state, so m_bInterlocked still being 1 is
    // not enough. The capture itself still succeeds.
    EXPECT_FALSE(interlock.LoadInterlockOutputFIle(QDir(solvane::AppBaseFolder()).filePath("missing.ini")));
    ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::red)));
    EXPECT_FALSE(QFile::exists(CaptureUtility::HostImagePath()));
    EXPECT_FALSE(QFile::exists(CaptureUtility::HostScriptPath()));
}

namespace {

// The warnings written while it lives.
struct WarningLog
{
    // Starts with an empty list, so warnings from an earlier case do not count, and keeps the
    // handler it replaces for the destructor.
    WarningLog() : previous(qInstallMessageHandler(&WarningLog::handler)) { lines() = QStringList(); }
    ~WarningLog() { qInstallMessageHandler(previous); }
    // Static because Qt takes a plain function pointer and the handler has no object. All
    // instances share the list, so one should live at a time.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Other message types are dropped, and warnings are not passed on to the previous handler,
        // so they do not show in the test output.
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler previous;
};

} // namespace

// The host names its folder on the FOLDER line of its output file: the
// exchange image goes there, and the script names it; a folder that cannot
// be used falls back to the setting's folder with a log line.
TEST_F(Capture, HostCopyGoesToTheFolderTheHostNames)
{
    QTemporaryDir host;
    ASSERT_TRUE(host.isValid());
    // The temporary path may itself run through a link. The utility reports resolved folders, so
    // the expected ones must start from a resolved path.
    const QString hostDir = QFileInfo(host.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(hostDir).mkpath("sub"));
    ASSERT_TRUE(writeFile(hostDir + "/plain.txt", "x"));
    ASSERT_TRUE(QFile::link(hostDir + "/sub", hostDir + "/link"));
    ASSERT_TRUE(QDir(hostDir).mkpath("locked"));
    // The owner may read and enter the folder but not write to it.
    QFile::setPermissions(hostDir + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockedIsWritable = QFileInfo(hostDir + "/locked").isWritable(); // root writes anyway

    InterlockMngr interlock;
    cu.SetInterlockMngr(&interlock);
    app().m_bInterlocked = 1;
    const QString outFile = QDir(solvane::AppBaseFolder()).filePath("host-out.ini");
    const struct
    {
        const char* name;
        QString folder;   // as written on the FOLDER line
        QString expected; // where the image lands; empty: the setting's folder
    } cases[] = {
        {"the host's folder", hostDir, hostDir},
        {"parent steps resolved", hostDir + "/sub/../sub", hostDir + "/sub"},
        {"a link taken to its target", hostDir + "/link", hostDir + "/sub"},
        {"missing folder", hostDir + "/missing", QString()},
        {"a file", hostDir + "/plain.txt", QString()},
        {"relative path", "sub", QString()},
        {"read-only folder", hostDir + "/locked", lockedIsWritable ? hostDir + "/locked" : QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An image left by the previous case, in either kind of folder, would pass for this one's.
        QDir(CaptureUtility::HostExchangeFolder()).removeRecursively();
        for (const QString& d : {hostDir, hostDir + "/sub", hostDir + "/locked"})
            QFile::remove(d + "/0000.jpg");
        ASSERT_TRUE(writeFile(outFile, "FOLDER\t\t'Condole Application' " + c.folder.toUtf8() + "\r\n"));
        ASSERT_TRUE(interlock.LoadInterlockOutputFIle(outFile));
        // Opened after the load, so a line about the host's folder can only come from the capture.
        WarningLog log;
        // Gives each case its own second, and so its own file name in the patient folder.
        now = now.addSecs(1);
        ASSERT_TRUE(cu.CaptureImage(solidImage(8, 8, Qt::green)));
        const QString landed = c.expected.isEmpty() ? CaptureUtility::HostExchangeFolder() : c.expected;
        const QImage copy(landed + "/0000.jpg");
        ASSERT_FALSE(copy.isNull()) << landed.toStdString();
        EXPECT_NEAR(QColor(copy.pixel(4, 4)).green(), 255, 8);
        // HostImagePath() lies in the setting's folder, so it exists only in the fallback cases.
        EXPECT_EQ(QFile::exists(CaptureUtility::HostImagePath()), c.expected.isEmpty());
        // A missing host folder must not be created on the way.
        EXPECT_FALSE(QFile::exists(hostDir + "/missing"));
        InterlockMngr reader;
        ASSERT_TRUE(reader.ParsingOutPutFile(CaptureUtility::HostScriptPath()));
        // The script must name the folder the image really went to, also after a fallback.
        EXPECT_EQ(reader.GetOutputFolder(), landed);
        bool logged = false;
        for (const QString& line : WarningLog::lines())
            logged = logged || line.contains("host's output folder");
        EXPECT_EQ(logged, c.expected.isEmpty());
    }
    // Gives the write right back, so that the temporary folder and what is in it can be removed.
    QFile::setPermissions(hostDir + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Capture, AreaCaptureSavesTheSelectionClampedToTheArea)
{
    const QPixmap grab = twoColourGrab();
    armArea(grab);
    // A press on the area's left or top edge starts nothing.
    mouse(QEvent::MouseButtonPress, QPoint(0, 50));
    EXPECT_FALSE(cu.isDragging());
    mouse(QEvent::MouseButtonPress, QPoint(50, 0));
    EXPECT_FALSE(cu.isDragging());

    mouse(QEvent::MouseButtonPress, QPoint(150, 20));
    ASSERT_TRUE(cu.isDragging());
    mouse(QEvent::MouseMove, QPoint(900, 900));
    // The grab is 200 by 100, so the far corner is held at (200, 100), one beyond its last pixel
    // (199, 99).
    EXPECT_EQ(cu.selection(), QRect(QPoint(150, 20), QPoint(200, 100)));
    mouse(QEvent::MouseButtonRelease, QPoint(900, 900));

    const QImage saved(patientFolder() + "/090807.jpg");
    // Only pixels inside the grab are saved: columns 150 to 199 make 50, rows 20 to 99 make 80.
    ASSERT_EQ(saved.size(), QSize(50, 80));
    // Pixel (25, 40) of the cut-out is (175, 60) in the grab, in the blue half.
    EXPECT_NEAR(QColor(saved.pixel(25, 40)).blue(), 255, 8);
    EXPECT_NEAR(QColor(saved.pixel(25, 40)).red(), 0, 8);
    EXPECT_EQ(listedFiles(record()), QStringList{"090807.jpg"});
    EXPECT_FALSE(freeArea);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), QSize(50, 80));
    EXPECT_FALSE(cu.isVisible());

    // Dragging up and to the left stops at the area's left and top edges.
    armArea(grab);
    mouse(QEvent::MouseButtonPress, QPoint(60, 70));
    mouse(QEvent::MouseMove, QPoint(-50, -40));
    EXPECT_EQ(cu.selection(), QRect(QPoint(0, 0), QPoint(60, 70)));
    mouse(QEvent::MouseButtonRelease, QPoint(-50, -40));
    // The clock has not moved, so this second capture gets the _01 suffix.
    const QImage second(patientFolder() + "/090807_01.jpg");
    // Both corners belong to the selection: 0 to 60 is 61 columns, 0 to 70 is 71 rows.
    ASSERT_EQ(second.size(), QSize(61, 71));
    EXPECT_NEAR(QColor(second.pixel(30, 30)).red(), 255, 8);
}

TEST_F(Capture, WindowCaptureSavesTheWholeGrab)
{
    const QPixmap grab = twoColourGrab();
    cu.SetCaptureArea(grab.rect(), QRect(10, 10, 20, 20));
    cu.BeginCapture(grab);
    // The free-area flag is down here, so the 20 by 20 rectangle does not cut the image and the
    // full 200 by 100 is saved.
    cu.SaveAreaCapture(QRect(10, 10, 20, 20));
    EXPECT_EQ(QImage(patientFolder() + "/090807.jpg").size(), grab.size());
    EXPECT_EQ(counted, 1);
}

TEST_F(Capture, AreaCaptureEndedWithoutSavingClearsTheFreeAreaFlag)
{
    MessageRecorder messages;
    // The drag starts at (50, 40). Releasing at (50, 80) leaves no width, at (90, 40) no height.
    // The two messages differ in their capitals, and both are compared exactly.
    const struct
    {
        const char* what;
        QPoint release; // null: Escape instead
        QString title, text;
    } cases[] = {
        {"Escape", QPoint(), QString(), QString()},
        {"no width", QPoint(50, 80), "No data has Captured.", "Check your capture range."},
        {"no height", QPoint(90, 40), "No data has captured.", "Check Your Capture Range"},
    };
    for (const auto& c : cases) {
        messages.messages.clear();
        armArea(twoColourGrab());
        mouse(QEvent::MouseButtonPress, QPoint(50, 40));
        // A QPoint is null when both coordinates are 0, so a release at (0, 0) cannot be a case of
        // its own.
        if (c.release.isNull()) {
            QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QApplication::sendEvent(&cu, &other);
            EXPECT_TRUE(freeArea) << "other keys do nothing";
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&cu, &esc);
            // Escape is a single case and resets the tool once; the other key before it must not
            // have done so.
            EXPECT_EQ(toolResets, 1);
        } else {
            mouse(QEvent::MouseButtonRelease, c.release);
            ASSERT_EQ(messages.messages.size(), 1) << c.what;
            EXPECT_EQ(messages.messages[0].title, c.title);
            EXPECT_EQ(messages.messages[0].text, c.text);
        }
        EXPECT_FALSE(freeArea) << c.what;
        EXPECT_FALSE(cu.isVisible()) << c.what;
        EXPECT_FALSE(cu.isDragging()) << c.what;
        // Not even the patient folder is made when nothing is saved.
        EXPECT_FALSE(QDir(patientFolder()).exists()) << c.what;
    }
    EXPECT_EQ(counted, 0);
}

TEST(CaptureBlur, SpreadsInsideItsRectangleOnly)
{
    QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(10, 20, 30));
    // Radius below 1 is no blur; a uniform image stays uniform.
    EXPECT_EQ(CaptureUtility::BlurImage(img, img.rect(), 0, false), img);
    EXPECT_EQ(CaptureUtility::BlurImage(img, img.rect(), 3, false), img);

    // Two bright spots on the dark ground: (5, 5) lies inside the 10 by 10 rectangle blurred
    // below, (15, 15) outside it.
    img.setPixel(5, 5, qRgb(250, 250, 250));
    img.setPixel(15, 15, qRgb(250, 250, 250));
    const QImage out = CaptureUtility::BlurImage(img, QRect(0, 0, 10, 10), 3, false);
    // The spot must lose brightness to its neighbours, which in turn rise above the ground value
    // of 10.
    EXPECT_LT(QColor(out.pixel(5, 5)).red(), 250);
    EXPECT_GT(QColor(out.pixel(6, 5)).red(), 10);
    EXPECT_GT(QColor(out.pixel(5, 6)).red(), 10);
    EXPECT_EQ(out.pixel(15, 15), img.pixel(15, 15)) << "outside the rectangle";
    // Alpha only leaves the colour bytes alone.
    EXPECT_EQ(qRed(CaptureUtility::BlurImage(img, QRect(0, 0, 10, 10), 3, true).pixel(5, 5)), 250);
}

} // namespace
