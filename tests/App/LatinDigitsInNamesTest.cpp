// Dates and times in the names and records the program writes keep Latin
// digits whatever the language setting: a folder of today's reports, captures
// or projects is found by the same name on every machine, and a set-aside
// copy sorts by its stamp. The writers run in a child process started under
// a Persian setting, whose own digits are not Latin.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <string>

#include "AppMessages.h"
#include "Capture/CaptureUtility.h"
#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "Project/ProjectSaveDlg.h"
#include "Report/ReportWidget.h"
#include "Settings/UserLog.h"
#include "Utils/BaseFolder.h"
#include "Utils/MainXMLConfigManager.h"
#include "solvaneApp.h"

namespace {

using namespace ImplantCatalogue;

// The same test body serves both processes: this variable is unset in the parent and holds the
// folder to fill in the child.
const char* const kChildFolder = "SOLVANE_LATIN_DIGITS_FOLDER";
const char* const kPersian = "fa_IR.UTF-8";

// Opening a file does not create its folder, so the path is made first. A failed mkpath shows up
// as a failed open, and a short write also returns false.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// In the child: every writer of a dated name or record, below folder.
void WriteEverything(const QString& folder)
{
    // With nullptr setlocale only asks for the current locale. Its text is copied because a later
    // call may reuse the storage. The rfind from position 0 tests for a prefix, so any "fa_IR"
    // variant passes.
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_EQ(ctype.rfind("fa_IR", 0), 0u) << "the locale " << kPersian << " is missing on this machine (it is "
                                           << ctype << "): scripts/install-deps.sh makes it";
    // Without this check a child that fell back to Latin digits would let every later expectation
    // pass while proving nothing.
    ASSERT_NE(QLocale::system().zeroDigit(), QLatin1Char('0'))
        << "the child does not run under a setting with other digits: " << QLocale::system().name().toStdString();
    solvane::SetAppBaseFolderOverride(folder);
    // Messages are answered with Ok at once, so none of them holds up the child waiting for a
    // click.
    solvane::SetMessageHandler(
        [](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    // SetApp gets the address of this local object, so the pointer is cleared again at the end of
    // the function. The two patient fields give the "P1_DOE^J" folder that the parent looks for.
    solvaneApp app;
    SetApp(&app);
    app.m_studyInfo.patientId = QStringLiteral("P1");
    app.m_studyInfo.patientName = QStringLiteral("DOE^J");

    {
        UserLog log;
        log.SetCurrentCount(0, 1);
        EXPECT_TRUE(log.GatherCounters());
    }
    // A damaged settings file and implant catalogue are set aside under a stamp.
    ASSERT_TRUE(WriteBytes(folder + "/Config/Config.xml", "<ApplicationSetting><Lang"));
    {
        // Nothing is called on the object: its lifetime alone has to deal with the cut-off XML
        // written just before.
        MainXMLConfigManager config;
    }
    const QDir scripts(QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath("resources/catalogue"));
    for (const QString& name : {TableScriptName(), DataScriptName()})
        ASSERT_TRUE(QDir().mkpath(DBFolder()) && QFile::copy(scripts.filePath(name), QDir(DBFolder()).filePath(name)))
            << name.toStdString();
    // The 12-byte text repeated 400 times gives 4800 bytes that are no database. The scripts
    // copied beside it are there so that the build below can still succeed.
    ASSERT_TRUE(WriteBytes(QDir(DBFolder()).filePath(DatabaseFileName()), QByteArray("no database\n").repeated(400)));
    {
        FixtureDBManager db;
        EXPECT_TRUE(db.BuildImplantDataFromDB());
        EXPECT_FALSE(db.DamagedCopy().isEmpty());
    }
    {
        ReportWidget page;
        EXPECT_TRUE(page.SaveReportNamed(QStringLiteral("page")));
    }
    {
        CaptureUtility capture;
        // A new QImage has uninitialised pixels, hence the fill before it is captured.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(capture.CaptureImage(image));
    }
    {
        QWidget owner;
        ProjectSaveDlg dialog(&owner);
        // The dialog is not shown; its name field is filled directly and SaveAs called as if the
        // user had typed "plan".
        dialog.m_lineEditFileName->setText(QStringLiteral("plan"));
        dialog.SaveAs();
    }
    SetApp(nullptr);
    solvane::SetMessageHandler(nullptr);
    solvane::SetAppBaseFolderOverride(QString());
}

// Every name below folder, as paths relative to it.
QStringList NamesBelow(const QString& folder)
{
    QStringList names;
    // Folders are listed as well as files, because the project pattern matches a folder. Paths are
    // relative, so the temporary folder's own name affects neither the ASCII check nor the
    // anchored patterns.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    return names;
}

// Stricter than its name: anything outside ASCII fails. Persian digits start at U+06F0, far above
// 0x7f, so a single one is enough.
bool AllLatin(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

TEST(LatinDigits, TheDatedNamesAndRecordsWrittenUnderAPersianSetting)
{
    const QString childFolder = qEnvironmentVariable(kChildFolder);
    // The child returns here; going on would make it start a child of its own.
    if (!childFolder.isEmpty()) {
        WriteEverything(childFolder);
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The locale is read from the environment, so it has to be in place before the process starts.
    // LC_ALL outranks the others where it is honoured.
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG", "LANGUAGE"})
        env.insert(name, kPersian);
    env.insert(kChildFolder, dir.path());
    // Inherited sharding variables could assign the one filtered test to another shard, and the
    // child would then run nothing and still exit with 0.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter spells out this test's own suite and name and has to change with them. Colour is
    // off so that no escape codes split the "PASSED" line searched for below.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LatinDigits.TheDatedNamesAndRecordsWrittenUnderAPersianSetting"),
                 QStringLiteral("--gtest_color=no")});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(600000));
    const QString said = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << said.toStdString();
    // Exit code 0 also results when the filter matches no test, so the count of one is checked
    // too.
    ASSERT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();

    const QStringList names = NamesBelow(dir.path());
    for (const QString& name : names)
        EXPECT_TRUE(AllLatin(name)) << name.toStdString();
    // Each writer's name, found by its Latin stamp.
    const struct
    {
        const char* writer;
        const char* pattern;
    } expected[] = {
        {"settings set aside", "^Config/Config\\.xml\\.damaged-[0-9]{8}-[0-9]{6}$"},
        {"catalogue set aside", "\\.db\\.damaged-[0-9]{8}-[0-9]{6}$"},
        {"report folder", "^Report-Data/[0-9]{8}/P1_DOE\\^J/page\\.xml$"},
        {"capture", "^Capture-Data/[0-9]{8}/P1_DOE\\^J/[0-9]{6}\\.jpg$"},
        {"project folder", "^ProjectFiles/[0-9]{8}/P1_DOE\\^J$"},
    };
    // A match may begin anywhere in a name, so the anchors in the patterns carry weight.
    // "Config/Config.xml.damaged-20300102-030405" fits the first one; the same name with a suffix
    // does not.
    for (const auto& e : expected) {
        const QRegularExpression re(QString::fromLatin1(e.pattern));
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return re.match(n).hasMatch(); }))
            << e.writer << " not found in:\n" << names.join('\n').toStdString();
    }
    QFile log(dir.filePath("UserLog.xml"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(log.readAll()));
    // If the element is missing, at(0) gives a null node and the text is empty, which fails the
    // pattern below instead of crashing.
    const QString last = doc.elementsByTagName(QStringLiteral("LastLog")).at(0).toElement().text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}/[0-9]{2}:[0-9]{2}:[0-9]{2}$"))
                    .match(last)
                    .hasMatch())
        << last.toStdString();
}

} // namespace
