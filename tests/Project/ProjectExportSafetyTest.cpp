#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Project/ProjectExport.h"
#include "Project/ProjectSaveDlg.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/FileTree.h"
#include "Utils/MainXMLConfigManager.h"
#include "fixtures/DicomPhantom.h"
#include "fixtures/NativeFiles.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <set>
#include <vector>

#include <dirent.h>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The study copy and the portable export take the files of the series that
// was read, whatever their names, and nothing else; neither they nor the
// start's clearing of the staging folder follow a link into another folder.
using namespace solvane;
using namespace solvane::test;

namespace {

struct Shown
{
    MessageKind kind;
    QString title, text;
};

// The entry names of a zip archive, from its central directory.
std::set<QByteArray> zipNames(const QByteArray& archive)
{
    const QByteArray bytes = ReadBytes(archive);
    std::set<QByteArray> names;
    for (int at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= bytes.size();
         at = bytes.indexOf("PK\x01\x02", at + 46)) {
        const int length = quint8(bytes[at + 28]) | quint8(bytes[at + 29]) << 8;
        names.insert(bytes.mid(at + 46, length));
    }
    return names;
}

// Settings for a test's base folder: the whole shipped file, since settings
// an export reads stay in force for the rest of the process, whose later
// tests need every setting.
QByteArray ShippedSettings()
{
    QFile shipped(MainXMLConfigManager::TemplatePath());
    return shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
}

// A study read by the program's reader from a folder that holds more than
// its series, with the program object, the message boxes and the folder
// choices answered by the test.
class ExportSafety : public ::testing::Test
{
protected:
    TempBase base;
    QTemporaryDir dir;
    QByteArray savedCache;
    solvaneApp app;
    QWidget owner;
    std::vector<Shown> shown;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString folderAnswer;
    QByteArray study;
    std::set<QByteArray> seriesNames;

    QByteArray at(const char* name) const { return QFile::encodeName(dir.path()) + '/' + name; }

    void SetUp() override
    {
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", at("cache"));
        SetApp(&app);
        SetMessageHandler([this](MessageKind k, const QString& t, const QString& x) {
            shown.push_back({k, t, x});
            return k == MessageKind::Question ? answer : QMessageBox::Ok;
        });
        ProjectSaveDlg::Hooks hooks;
        hooks.chooseFolder = [this](const QString&) { return folderAnswer; };
        hooks.exportChoice = [] { return 1; };
        hooks.openFolder = [](const QString&) {};
        ProjectSaveDlg::SetHooks(hooks);
        owner.resize(320, 200);

        // The series: one slice named in bytes that are not UTF-8, one with
        // the longest name a folder takes.
        study = at("study");
        PhantomSpec spec;
        ASSERT_EQ(DicomPhantom::Write(spec, QFile::decodeName(study)).size(), 8);
        const QByteArray odd = "IM\xff\xfe" "03";
        const QByteArray longest = "IM0005" + QByteArray(249, 'x');
        ASSERT_EQ(::rename((study + "/IM0003").constData(), (study + '/' + odd).constData()), 0);
        ASSERT_EQ(::rename((study + "/IM0005").constData(), (study + '/' + longest).constData()), 0);
        seriesNames = {"IM0001", "IM0002", odd, "IM0004", longest, "IM0006", "IM0007", "IM0008"};
        // Beside it: another patient's subfolder, a stray slice of another
        // series and a file of no series at all.
        PhantomSpec other;
        other.patientId = "OTHER";
        other.patientName = "OTHER^PATIENT";
        ASSERT_FALSE(DicomPhantom::Write(other, QFile::decodeName(study + "/other")).isEmpty());
        other.slices = 1;
        other.fileName = [](int) { return QStringLiteral("XX0001"); };
        ASSERT_FALSE(DicomPhantom::Write(other, QFile::decodeName(study)).isEmpty());
        ASSERT_TRUE(WriteBytes(study + "/notes.txt", "not a slice"));

        DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
        ASSERT_TRUE(reader->readDICOMDIR(study.toStdString(), std::string(), nullptr))
            << reader->lastError().toStdString();
        ASSERT_EQ(reader->m_nSlices, 8) << "every slice of the series is read, whatever its name";
        app.m_strStudyPath = QFile::decodeName(study);
        app.m_studyInfo.patientId = QStringLiteral("PH0001");
        app.m_studyInfo.patientName = QStringLiteral("PHANTOM^TEST");
    }

    void TearDown() override
    {
        // Qt's removal passes over names that are not UTF-8.
        RemoveTree(dir.path());
        DcmtkVolumeReader::GetInstance()->Reset();
        ProjectSaveDlg::SetHooks({});
        SetMessageHandler(nullptr);
        SetApp(nullptr);
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCache);
    }

    bool save(bool exportViewer)
    {
        ProjectSaveDlg dlg(&owner);
        (exportViewer ? dlg.ExportViewer : dlg.DICOMSaveCheck)->setChecked(true);
        dlg.m_lineEditFileName->setText(QStringLiteral("plan"));
        dlg.SaveAs();
        return dlg.result() == QDialog::Accepted;
    }

    // Chosen as the export's place with the program running from
    // baseFolder: refused with a warning naming it, nothing asked, and the
    // other patient's plan on the stick stays as the only file.
    void ExpectRefusedSparingThePlans(const QByteArray& stick, const QByteArray& chosen, const QByteArray& baseFolder)
    {
        ASSERT_TRUE(WriteBytes(stick + "/miniViewer/inner/ProjectFiles/OTHER/plan.xml", "other patient"));
        SetAppBaseFolderOverride(QFile::decodeName(baseFolder));
        folderAnswer = QFile::decodeName(chosen);
        answer = QMessageBox::Yes;
        shown.clear();
        EXPECT_FALSE(save(true));
        SetAppBaseFolderOverride(base.path());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().kind, MessageKind::Warning);
        EXPECT_TRUE(shown.back().text.contains(QFile::decodeName(baseFolder))) << shown.back().text.toStdString();
        for (const Shown& s : shown)
            EXPECT_NE(s.kind, MessageKind::Question) << "asked to replace: " << s.text.toStdString();
        EXPECT_EQ(ReadBytes(stick + "/miniViewer/inner/ProjectFiles/OTHER/plan.xml"), "other patient");
        EXPECT_EQ(FilesBelow(stick + "/miniViewer"), std::set<QByteArray>{"inner/ProjectFiles/OTHER/plan.xml"});
    }

    // A folder the links point into, with a file that must survive.
    QByteArray precious(const char* name)
    {
        const QByteArray p = at(name);
        ::mkdir(p.constData(), 0755);
        EXPECT_TRUE(WriteBytes(p + "/keep.txt", "keep"));
        return p;
    }
};

} // namespace

TEST_F(ExportSafety, TheStudyCopyTakesTheSeriesReadAndNothingBeside)
{
    folderAnswer = QFile::decodeName(at("copy"));
    QDir().mkpath(folderAnswer);
    ASSERT_TRUE(save(false)) << (shown.empty() ? std::string() : shown.back().text.toStdString());
    std::set<QByteArray> expected = seriesNames;
    expected.insert("plan.xml");
    expected.insert("plan.jpg");
    EXPECT_EQ(FilesBelow(at("copy")), expected);
    for (const QByteArray& name : seriesNames)
        EXPECT_EQ(ReadBytes(at("copy") + '/' + name), ReadBytes(study + '/' + name)) << name.toStdString();
}

TEST_F(ExportSafety, TheExportPacksTheSeriesAndReplacesALinkNotItsFolder)
{
    const QByteArray keep = precious("precious");
    const QByteArray chosen = at("export");
    ASSERT_EQ(::mkdir(chosen.constData(), 0755), 0);
    ASSERT_EQ(::symlink(keep.constData(), (chosen + "/miniViewer").constData()), 0);
    // A staging folder that is a link, left by an earlier run.
    const QByteArray stagingKeep = precious("precious2");
    QDir().mkpath(ExportCacheFolder());
    ASSERT_EQ(::symlink(stagingKeep.constData(), QFile::encodeName(ExportStagingFolder()).constData()), 0);
    // Settings kept aside after damage stay on this computer.
    QDir().mkpath(base.filePath("Config"));
    ASSERT_TRUE(WriteBytes(QFile::encodeName(base.filePath("Config/Config.xml")), ShippedSettings()));
    ASSERT_TRUE(WriteBytes(QFile::encodeName(base.filePath("Config/Config.xml.damaged-20260101-000000")),
                           "<ApplicationSetting><FTPPW>secret</FTPPW>"));

    folderAnswer = QFile::decodeName(chosen);
    answer = QMessageBox::Yes; // replace the existing miniViewer
    ASSERT_TRUE(save(true)) << (shown.empty() ? std::string() : shown.back().text.toStdString());
    EXPECT_EQ(FilesBelow(keep), std::set<QByteArray>{"keep.txt"});
    EXPECT_EQ(FilesBelow(stagingKeep), std::set<QByteArray>{"keep.txt"});
    EXPECT_FALSE(IsLink(chosen + "/miniViewer"));
    const QByteArray mini = chosen + "/miniViewer";
    EXPECT_EQ(zipNames(mini + "/solvane/DicomComp.zip"), seriesNames);
    const std::set<QByteArray> exported = FilesBelow(mini);
    EXPECT_TRUE(exported.count("solvane/info.xml"));
    EXPECT_TRUE(exported.count("Config/Config.xml"));
    for (const QByteArray& f : exported)
        EXPECT_FALSE(f.contains("damaged")) << f.toStdString();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, QStringLiteral("export viewer completed"));
    EXPECT_FALSE(QFileInfo::exists(ExportStagingFolder()));
    // Nothing of the assembly is left beside the export.
    EXPECT_EQ(FilesBelow(chosen).size(), exported.size());
}

TEST_F(ExportSafety, AStudyFileThatCannotBeReadIsNamedAndNothingIsReplaced)
{
    const QByteArray chosen = at("export");
    QDir().mkpath(QFile::decodeName(chosen + "/miniViewer"));
    ASSERT_TRUE(WriteBytes(chosen + "/miniViewer/old.txt", "old"));
    folderAnswer = QFile::decodeName(chosen);
    struct Case
    {
        const char* what;
        std::function<void(const QByteArray&)> spoil;
    };
    const Case cases[] = {
        {"gone", [](const QByteArray& p) { ::unlink(p.constData()); }},
        {"a pipe", [](const QByteArray& p) {
             ::unlink(p.constData());
             ::mkfifo(p.constData(), 0600);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray slice = study + "/IM0006";
        const QByteArray kept = ReadBytes(slice);
        c.spoil(slice);
        shown.clear();
        EXPECT_FALSE(save(true));
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown.back().text.contains(QFile::decodeName(slice))) << shown.back().text.toStdString();
        EXPECT_EQ(ReadBytes(chosen + "/miniViewer/old.txt"), "old");
        ::unlink(slice.constData());
        ASSERT_TRUE(WriteBytes(slice, kept));
    }
}

TEST_F(ExportSafety, ClearingTheStagingFolderRemovesALinkNotWhatItPointsTo)
{
    const QByteArray keep = precious("precious");
    QDir().mkpath(ExportCacheFolder());
    const QByteArray staging = QFile::encodeName(ExportStagingFolder());
    ASSERT_EQ(::symlink(keep.constData(), staging.constData()), 0);
    EXPECT_TRUE(ClearExportStaging());
    EXPECT_FALSE(IsLink(staging));
    EXPECT_EQ(FilesBelow(keep), std::set<QByteArray>{"keep.txt"});
    // A real staging folder goes with what is in it.
    QDir().mkpath(ExportStagingFolder() + "/solvane");
    ASSERT_TRUE(WriteBytes(staging + "/solvane/x", "x"));
    EXPECT_TRUE(ClearExportStaging());
    EXPECT_FALSE(QFileInfo::exists(ExportStagingFolder()));
}

// A slice that became a link to a file outside the study, another file under
// its name, or was cut short after the read: neither the study copy nor the
// viewer export carries it; both refuse, naming the slice, and the outside
// file's content goes nowhere.
TEST_F(ExportSafety, ASliceChangedSinceTheReadIsNeitherCopiedNorExported)
{
    const QByteArray secret = at("secret.key");
    const QByteArray secretBytes = QByteArray(5000, 'K');
    ASSERT_TRUE(WriteBytes(secret, secretBytes));
    struct Case
    {
        const char* what;
        std::function<void(const QByteArray& slice)> change;
    };
    const QByteArray other = study + "/IM0001";
    const Case cases[] = {
        {"a link to an outside file",
         [&](const QByteArray& p) {
             ::unlink(p.constData());
             ASSERT_EQ(::symlink(secret.constData(), p.constData()), 0);
         }},
        {"a hard link to an outside file",
         [&](const QByteArray& p) {
             ::unlink(p.constData());
             ASSERT_EQ(::link(secret.constData(), p.constData()), 0);
         }},
        {"another slice under its name",
         [&](const QByteArray& p) {
             ::unlink(p.constData());
             ASSERT_TRUE(WriteBytes(p, ReadBytes(other)));
         }},
        {"cut short", [&](const QByteArray& p) { ASSERT_EQ(::truncate(p.constData(), 1000), 0); }},
        {"rewritten in place, its size and time kept",
         [&](const QByteArray& p) {
             struct stat before;
             ASSERT_EQ(::stat(p.constData(), &before), 0);
             const QByteArray bytes = ReadBytes(other);
             ASSERT_EQ(qint64(bytes.size()), qint64(before.st_size));
             const int fd = ::open(p.constData(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
             ::close(fd);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.constData(), times, 0), 0);
         }},
    };
    for (const bool exportViewer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (exportViewer ? ", viewer export" : ", study copy"));
            const QByteArray chosen = at(exportViewer ? "export" : "copy");
            RemoveTreeNative(chosen);
            ASSERT_EQ(::mkdir(chosen.constData(), 0755), 0);
            folderAnswer = QFile::decodeName(chosen);
            const QByteArray slice = study + "/IM0006";
            const QByteArray kept = ReadBytes(slice);
            c.change(slice);
            shown.clear();
            EXPECT_FALSE(save(exportViewer));
            ASSERT_FALSE(shown.empty());
            EXPECT_TRUE(shown.back().text.contains(QFile::decodeName(slice))) << shown.back().text.toStdString();
            // Nothing of the outside file was written anywhere below the target.
            for (const QByteArray& f : FilesBelow(chosen))
                EXPECT_FALSE(ReadBytes(chosen + '/' + f).contains(secretBytes.left(64))) << f.toStdString();
            ::unlink(slice.constData());
            ASSERT_TRUE(WriteBytes(slice, kept));
            // The slice put back is a new file: the study is read anew.
            DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
            ASSERT_TRUE(reader->readDICOMDIR(study.toStdString(), std::string(), nullptr))
                << reader->lastError().toStdString();
        }
    }
    // Read anew, the study copies as before.
    const QByteArray chosen = at("copy");
    RemoveTreeNative(chosen);
    ASSERT_EQ(::mkdir(chosen.constData(), 0755), 0);
    folderAnswer = QFile::decodeName(chosen);
    shown.clear();
    EXPECT_TRUE(save(false)) << (shown.empty() ? std::string() : shown.back().text.toStdString());
}

// A portable copy runs from "<stick>/miniViewer": an export whose folder
// would be, hold or lie inside the running installation is refused before
// anything is replaced, links resolved, and the other patients' plans stay.
TEST_F(ExportSafety, TheExportNeverReplacesTheProgramsOwnFolders)
{
    // The settings are read on the test's own base, not on the stick.
    MainXMLConfigManager::GetInstance();
    ApplicationPathSetMgr::GetInstance();
    const QByteArray stick = at("stick");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(stick + "/miniViewer/inner/ProjectFiles/OTHER")));
    ASSERT_EQ(::symlink(stick.constData(), at("stickLink").constData()), 0);
    struct Case
    {
        const char* what;
        QByteArray chosen;
        QByteArray baseFolder;
    };
    const Case cases[] = {
        {"the export is the base folder", stick, stick + "/miniViewer"},
        {"the same through a link", at("stickLink"), stick + "/miniViewer"},
        {"the export holds the base folder", stick, stick + "/miniViewer/inner"},
        {"the export lies inside the base folder", stick + "/miniViewer", stick + "/miniViewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedSparingThePlans(stick, c.chosen, c.baseFolder);
    }
}

namespace {

const char kBindMountChild[] = "SOLVANE_BIND_MOUNT_CHILD";

// Binds folder at place, as an administrator would mount a stick twice.
bool Bind(const QByteArray& folder, const QByteArray& place)
{
    return ::mkdir(place.constData(), 0755) == 0
        && ::mount(folder.constData(), place.constData(), nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

// Run in a user and mount namespace of its own by the test below: the stick,
// or the base folder itself, mounted a second time elsewhere. Chosen through
// the other mount, the export is still the program's own folder.
TEST_F(ExportSafety, ThroughABindMountTheExportSparesTheProgramsFolders)
{
    if (qEnvironmentVariableIsEmpty(kBindMountChild))
        GTEST_SKIP() << "started in a mount namespace of its own by the bind-mount test only";
    MainXMLConfigManager::GetInstance();
    ApplicationPathSetMgr::GetInstance();
    const QByteArray stick = at("stick");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(stick + "/miniViewer/inner/ProjectFiles/OTHER")));
    if (!Bind(stick, at("stickAgain")))
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] {
        for (const QByteArray& place : {at("holder") + "/miniViewer", at("stickAgain")})
            ::umount2(place.constData(), MNT_DETACH);
    });
    ASSERT_EQ(::mkdir(at("holder").constData(), 0755), 0);
    ASSERT_TRUE(Bind(stick + "/miniViewer", at("holder") + "/miniViewer")) << std::strerror(errno);
    struct Case
    {
        const char* what;
        QByteArray chosen;
        QByteArray baseFolder;
    };
    const Case cases[] = {
        {"the stick mounted again", at("stickAgain"), stick + "/miniViewer"},
        {"the base folder mounted again", at("holder"), stick + "/miniViewer"},
        {"the export holds the base folder through the other mount", at("stickAgain"), stick + "/miniViewer/inner"},
        {"the other mount is the base folder", stick, at("stickAgain") + "/miniViewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedSparingThePlans(stick, c.chosen, c.baseFolder);
    }
}

// An export through a bind mount of the stick or of the base folder: refused
// as any other spelling of the program's own folders, the other patient's
// plan kept. Needs a namespace of its own to mount in (unshare -rm).
TEST(ExportSafetyBindMount, AnExportThroughABindMountIsRefused)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare program";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kBindMountChild), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare, {QStringLiteral("-rm"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=ExportSafety.ThroughABindMountTheExportSparesTheProgramsFolders")});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QByteArray output = child.readAll();
    if (!output.contains("[==========]") || output.contains("[  SKIPPED ] 1 test"))
        GTEST_SKIP() << "no namespace to mount in: " << output.left(400).constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
}

// Whatever state the settings folder is in (a cut-off backup, a settings
// file that could not be rewritten, copies set aside, a writer's hidden
// file), the exported tree holds no file with the FTP password; it carries
// the settings as a settings file, and the other files of the folder.
TEST_F(ExportSafety, TheExportedTreeHoldsNoClearPassword)
{
    // Made at run time: the exported program is this test, whose bytes
    // must not hold it.
    const QByteArray secret = "pw-" + QByteArray::number(7 * 6151) + "-Secret";
    const QByteArray config = QFile::encodeName(base.filePath("Config"));
    QDir().mkpath(QFile::decodeName(config));
    QByteArray settings = ShippedSettings();
    ASSERT_TRUE(settings.contains("<FTPIP></FTPIP>"));
    settings.replace("<FTPIP></FTPIP>", "<FTPIP>10.0.0.9</FTPIP>\n <FTPPW>" + secret + "</FTPPW>");
    ASSERT_TRUE(WriteBytes(config + "/Config.xml", settings));
    ASSERT_TRUE(WriteBytes(config + "/ConfigBackUp.xml", settings.left(settings.indexOf(secret) + secret.size())));
    ASSERT_TRUE(WriteBytes(config + "/Config.xml.damaged-20260101-000000", settings.left(70) + secret));
    ASSERT_TRUE(WriteBytes(config + "/.sv-Config.xml-a1b2", settings));
    ASSERT_TRUE(WriteBytes(config + "/TransferFunction.xml", "<TransferFunction/>"));

    const QByteArray chosen = at("export");
    ASSERT_EQ(::mkdir(chosen.constData(), 0755), 0);
    folderAnswer = QFile::decodeName(chosen);
    ASSERT_TRUE(save(true)) << (shown.empty() ? std::string() : shown.back().text.toStdString());
    const QByteArray mini = chosen + "/miniViewer";
    const std::set<QByteArray> exported = FilesBelow(mini);
    for (const QByteArray& f : exported)
        EXPECT_FALSE(ReadBytes(mini + '/' + f).contains(secret)) << f.toStdString();
    EXPECT_TRUE(ReadBytes(mini + "/Config/Config.xml").contains("<ApplicationSetting"));
    EXPECT_EQ(ReadBytes(mini + "/Config/TransferFunction.xml"), "<TransferFunction/>");
    EXPECT_FALSE(exported.count("Config/ConfigBackUp.xml"));
}
