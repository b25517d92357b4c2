/*
 * Checks how the settings manager loads, edits, saves and recovers its XML file, using real files
 * in a temporary base folder. Each test puts a settings file, a backup or something unusable at
 * the expected paths, constructs a MainXMLConfigManager and compares its answers and notices with
 * the bytes left on disk. The manager is given no path, so the TempBase has to exist before it.
 * Loading and recovery happen during construction, so a second manager on the same base stands for
 * the next start of the program.
 */
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <vector>
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Settings/SettingsTestUtil.h"
#include "Utils/MainXMLConfigManager.h"

using namespace solvane::test;

namespace {

// Every element name and its values, in document order.
QMap<QString, QStringList> AllValues(const QByteArray& xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    QMap<QString, QStringList> values;
    // Walks the direct children of the root only, and text() joins the text of everything below an
    // element. So <Group><Nested>inner</Nested></Group> gives Group the value "inner" and makes no
    // entry for Nested.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        values[e.tagName()].append(e.text());
    return values;
}

} // namespace

TEST(MainXMLConfigManager, FirstStartCreatesFoldersAndInstallsTemplate)
{
    TempBase base;
    MainXMLConfigManager config;

    // Parents are listed beside their children, so a failure names the level at which creation
    // stopped.
    for (const char* folder : {"Config", "Data", "Data/DB", "Data/Implant", "Data/Language", "App",
                               "App/Gallery", "App/Splash", "Capture-Data", "Gallery-Data",
                               "Report-Data", "ProjectFiles"})
        EXPECT_TRUE(QFileInfo(base.filePath(QString::fromLatin1(folder))).isDir()) << folder;

    EXPECT_TRUE(config.IsLoaded());
    // Compared byte for byte: the template is installed as it stands, not parsed and written out
    // again.
    EXPECT_EQ(ReadFile(ConfigPath(base)), ReadFile(MainXMLConfigManager::TemplatePath()));
    // Loading alone makes no backup; that is left to the first save.
    EXPECT_FALSE(QFileInfo::exists(BackUpPath(base)));
    EXPECT_TRUE(config.RecoveryNotice().isEmpty()); // a first start is nothing to report

    // Every key of the installed file answers with its values, also after a
    // save and a fresh start.
    const QMap<QString, QStringList> expected = AllValues(ReadFile(MainXMLConfigManager::TemplatePath()));
    // AllValues ignores parse errors and would return an empty map for a missing or broken
    // template. The loop below would then pass without checking a thing, so the test stops here
    // instead.
    ASSERT_GT(expected.size(), 100);
    ASSERT_TRUE(config.SaveConfigFile());
    MainXMLConfigManager reloaded;
    ASSERT_TRUE(reloaded.IsLoaded());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(reloaded.GetValueList(it.key()), it.value()) << it.key().toStdString();
        // first() is valid here because AllValues makes a key only by appending a value to its
        // list.
        EXPECT_EQ(reloaded.GetValue(it.key()), it.value().first()) << it.key().toStdString();
    }
    EXPECT_FALSE(expected.contains(QStringLiteral("FTPPW")));
}

// A settings path that leads to no file (a link to a share not yet mounted,
// a folder, a FIFO, a device) holds nothing known to be damaged: it is left
// as it is, nothing is moved aside or written there or to the backup, and
// the user is told why. The run has the shipped settings in memory (the
// shortcuts and every page work) and saves nothing; once the share is back
// its settings are read.
TEST(MainXMLConfigManager, APathThatLeadsToNoFileIsLeftAsItIsAndTheDefaultsServeTheRun)
{
    enum Kind { DanglingLink, Folder, Fifo, DeviceLink };
    const struct
    {
        const char* what;
        Kind kind;
        // Part of the reason the user must read, looked for both in the notice at the start and in
        // the error of the refused save.
        const char* told;
    } cases[] = {{"a link to a share not mounted", DanglingLink, "where there is no file"},
                 {"a folder", Folder, "it is a folder"},
                 {"a FIFO", Fifo, "it is not a regular file"},
                 {"a link to a device", DeviceLink, "it is not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempBase base;
        const QString config = ConfigPath(base);
        // Only named here, not created, which is what makes the link dangle. Its absence is
        // checked again after the save.
        const QString share = base.filePath(QStringLiteral("share"));
        const QString target = QDir(share).filePath(QStringLiteral("Config.xml"));
        // The manager has not run yet, and neither a link nor a FIFO can be made in a folder that
        // does not exist.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(config).path()));
        switch (c.kind) {
        case DanglingLink: ASSERT_TRUE(QFile::link(target, config)); break;
        // mkpath makes the settings path itself a folder, and the child inside it shows later that
        // its contents were left alone.
        case Folder: ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/inside"))); break;
        // No process writes to this FIFO, so an ordinary blocking open for reading would wait
        // forever. The type has to be found out before the path is opened.
        case Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(config).constData(), 0600), 0); break;
        // Reading /dev/zero never reaches an end, so an attempt to load the whole "file" would not
        // finish.
        case DeviceLink: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), config)); break;
        }
        // A backup of the user's own, which is not what the run takes either.
        const QByteArray backUp = SettingsXml(QStringLiteral("<LanguageValue>ko</LanguageValue>"));
        ASSERT_TRUE(WriteFile(BackUpPath(base), backUp));
        struct stat before;
        // lstat describes the link itself. stat would follow it, fail on the dangling one and
        // report the device for the other.
        ASSERT_EQ(::lstat(QFile::encodeName(config).constData(), &before), 0);

        MainXMLConfigManager settings;
        EXPECT_TRUE(settings.IsLoaded());
        // The backup says ko, so en shows that the shipped settings were taken and the backup was
        // passed over.
        EXPECT_EQ(settings.GetValue(QStringLiteral("LanguageValue")), QStringLiteral("en"));
        EXPECT_EQ(settings.GetValue(QStringLiteral("SHortCut_AddFixture")), QStringLiteral("Ctrl+Shift+I"));
        const QString notice = settings.RecoveryNotice();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(config))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("cannot be used"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QLatin1String(c.told))) << notice.toStdString();
        // That word belongs to the notice for a file that was moved aside, which does not happen
        // here.
        EXPECT_FALSE(notice.contains(QStringLiteral("damaged"))) << notice.toStdString();

        // A save (the settings dialog's, the one at the end of the run) says why and writes nothing.
        ASSERT_TRUE(settings.SetValue(QStringLiteral("LanguageValue"), QStringLiteral("ko"), QString()));
        // The edit above was accepted in memory, so there is a real change to lose; the refusal
        // comes from the path and not from a lack of anything to save.
        EXPECT_FALSE(settings.SaveConfigFile());
        EXPECT_TRUE(settings.LastSaveError().contains(QDir::toNativeSeparators(config)))
            << settings.LastSaveError().toStdString();
        EXPECT_TRUE(settings.LastSaveError().contains(QLatin1String(c.told))) << settings.LastSaveError().toStdString();

        struct stat after;
        ASSERT_EQ(::lstat(QFile::encodeName(config).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "what is there was replaced";
        // The type alone would miss a replacement of the same kind, such as a new link renamed
        // over the old one; that would have another inode.
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.kind == DanglingLink || c.kind == DeviceLink) {
            EXPECT_EQ(QFileInfo(config).symLinkTarget(), c.kind == DanglingLink ? target : QStringLiteral("/dev/zero"));
        }
        if (c.kind == Folder) {
            EXPECT_TRUE(QFileInfo(config + QStringLiteral("/inside")).isDir());
        }
        // QDir::System is needed to list FIFOs and dangling links. The exact list also rules out a
        // copy set aside or a temporary file left behind.
        EXPECT_EQ(QDir(QFileInfo(config).path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Config.xml"), QStringLiteral("ConfigBackUp.xml")}));
        EXPECT_EQ(ReadFile(BackUpPath(base)), backUp);
        EXPECT_FALSE(QFileInfo::exists(share)) << "something was made behind the link";

        if (c.kind == DanglingLink) {
            // The share comes back: its settings are the ones read.
            ASSERT_TRUE(WriteFile(target, SettingsXml(QStringLiteral("<LanguageValue>ko</LanguageValue>"))));
            MainXMLConfigManager later;
            // The user's backup holds ko as well, so it is the empty notice that shows the value
            // below was read through the link and not recovered.
            EXPECT_TRUE(later.RecoveryNotice().isEmpty()) << later.RecoveryNotice().toStdString();
            EXPECT_EQ(later.GetValue(QStringLiteral("LanguageValue")), QStringLiteral("ko"));
        }
    }
}

TEST(MainXMLConfigManager, LookUpsAndEditsFollowDocumentOrder)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(QStringLiteral(
        "<Twice>first</Twice><Twice>second</Twice>"
        "<Group><Nested>inner</Nested></Group>"
        "<Empty/>"
        "<Keep>old</Keep>"))));
    MainXMLConfigManager config;
    ASSERT_TRUE(config.IsLoaded());

    EXPECT_EQ(config.GetValue(QStringLiteral("Twice")), QStringLiteral("first"));
    EXPECT_EQ(config.GetValueList(QStringLiteral("Twice")), (QStringList{"first", "second"}));
    EXPECT_TRUE(config.GetValue(QStringLiteral("Missing")).isEmpty());

    EXPECT_TRUE(config.SetValue(QStringLiteral("Twice"), QStringLiteral("changed"), QString()));
    // Only the first of two equal names is written; the second keeps its value.
    EXPECT_EQ(config.GetValueList(QStringLiteral("Twice")), (QStringList{"changed", "second"}));

    // A nested key is read, but a write lands in a new direct child at the end.
    EXPECT_EQ(config.GetValue(QStringLiteral("Nested")), QStringLiteral("inner"));
    EXPECT_TRUE(config.SetValue(QStringLiteral("Nested"), QStringLiteral("outer"), QString()));
    EXPECT_EQ(config.GetValueList(QStringLiteral("Nested")), (QStringList{"inner", "outer"}));

    // An empty element and a missing one both answer with an empty string, so GetValue cannot tell
    // them apart.
    EXPECT_TRUE(config.GetValue(QStringLiteral("Empty")).isEmpty());
    EXPECT_TRUE(config.SetValue(QStringLiteral("Empty"), QStringLiteral("filled"), QString()));
    EXPECT_EQ(config.GetValue(QStringLiteral("Empty")), QStringLiteral("filled"));

    // An empty value or an empty key is refused and changes nothing, so a setting is taken out
    // with RemoveValue and not by writing an empty string.
    EXPECT_FALSE(config.SetValue(QStringLiteral("Keep"), QString(), QString()));
    EXPECT_FALSE(config.SetValue(QString(), QStringLiteral("x"), QString()));
    EXPECT_EQ(config.GetValue(QStringLiteral("Keep")), QStringLiteral("old"));

    // Removal takes every element of that name, unlike SetValue, which touches one. The second
    // call finds none left and returns false.
    EXPECT_TRUE(config.RemoveValue(QStringLiteral("Twice")));
    EXPECT_TRUE(config.GetValueList(QStringLiteral("Twice")).isEmpty());
    EXPECT_FALSE(config.RemoveValue(QStringLiteral("Twice")));
}

TEST(MainXMLConfigManager, BackUpIsMadeOnceFromTheFileOnDisk)
{
    TempBase base;
    const QByteArray original = SettingsXml(QStringLiteral("<Key>one</Key>"));
    ASSERT_TRUE(WriteFile(ConfigPath(base), original));
    MainXMLConfigManager config;

    ASSERT_TRUE(config.SetValue(QStringLiteral("Key"), QStringLiteral("two"), QString()));
    ASSERT_TRUE(config.SaveConfigFile());
    // Memory already held "two" at the save, so the backup comes from the bytes on disk before
    // they were overwritten.
    EXPECT_EQ(ReadFile(BackUpPath(base)), original);

    ASSERT_TRUE(config.SetValue(QStringLiteral("Key"), QStringLiteral("three"), QString()));
    ASSERT_TRUE(config.SaveConfigFile());
    // The file on disk said "two" before this save, yet the backup still says "one": an existing
    // backup is not refreshed.
    EXPECT_EQ(ReadFile(BackUpPath(base)), original);

    MainXMLConfigManager reloaded;
    EXPECT_EQ(reloaded.GetValue(QStringLiteral("Key")), QStringLiteral("three"));
}

TEST(MainXMLConfigManager, DamagedFileIsKeptAsideAndReplaced)
{
    struct Case
    {
        const char* name;
        QByteArray damaged;
        bool withBackUp;
        QString expectedLanguage;
    };
    // The damaged files that name a language and the template all say en, so ko can only have come
    // from this backup.
    const QByteArray backup = SettingsXml(QStringLiteral("<LanguageValue>ko</LanguageValue>"));
    const Case cases[] = {
        {"truncated, from backup", "<ApplicationSetting><LanguageValue>en</Lang", true, "ko"},
        {"truncated, from template", "<ApplicationSetting><LanguageValue>en</Lang", false, "en"},
        {"foreign root, from backup", "<Other><LanguageValue>en</LanguageValue></Other>", true, "ko"},
        {"empty file, from template", "", false, "en"},
    };
    for (const Case& c : cases) {
        TempBase base;
        ASSERT_TRUE(WriteFile(ConfigPath(base), c.damaged));
        if (c.withBackUp) {
            ASSERT_TRUE(WriteFile(BackUpPath(base), backup));
        }

        MainXMLConfigManager config;
        EXPECT_TRUE(config.IsLoaded()) << c.name;
        EXPECT_EQ(config.GetValue(QStringLiteral("LanguageValue")), c.expectedLanguage) << c.name;
        // The user is told where the settings came from and where the damaged file went.
        const QString notice = config.RecoveryNotice();
        EXPECT_TRUE(notice.contains(QStringLiteral("damaged"))) << c.name;
        // Checked in both directions: the phrase must also be absent when the template served.
        EXPECT_EQ(notice.contains(QStringLiteral("backup copy. ")), c.withBackUp) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Config.xml.damaged-"))) << c.name;

        const QStringList aside = QDir(base.filePath(QStringLiteral("Config")))
                                      .entryList({QStringLiteral("Config.xml.damaged-*")}, QDir::Files);
        // Stops the test if no copy was kept, because first() on an empty list is invalid.
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(ReadFile(base.filePath(QStringLiteral("Config/") + aside.first())), c.damaged) << c.name;
        // After a recovery saving works again, unlike with a path that leads to no file, where it
        // is refused.
        EXPECT_TRUE(config.SaveConfigFile()) << c.name;
    }
}

TEST(MainXMLConfigManager, LostFileComesBackFromTheBackUpAndIsToldOnce)
{
    struct Case
    {
        const char* name;
        QByteArray backup; // empty: no backup file at all
        QString expectedLanguage;
        bool told;
    };
    const QByteArray good = SettingsXml(QStringLiteral("<LanguageValue>ko</LanguageValue><Key>mine</Key>"));
    const Case cases[] = {
        {"intact backup", good, "ko", true},
        {"damaged backup", "<ApplicationSetting><LanguageValue>ko</Lang", "en", true},
        {"no backup: first start", {}, "en", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBase base;
        if (!c.backup.isEmpty()) {
            ASSERT_TRUE(WriteFile(BackUpPath(base), c.backup));
        }
        std::vector<QString> shown;
        // Stands in for the message box, so nothing waits for a click. It holds a reference to
        // shown and is therefore taken out again before the case ends.
        solvane::SetMessageHandler([&shown](solvane::MessageKind kind, const QString&, const QString& text) {
            EXPECT_EQ(kind, solvane::MessageKind::Warning);
            shown.push_back(text);
            return QMessageBox::Ok;
        });

        MainXMLConfigManager config;
        EXPECT_TRUE(config.IsLoaded());
        EXPECT_EQ(config.GetValue(QStringLiteral("LanguageValue")), c.expectedLanguage);
        // True for the intact backup alone. The restored file must equal it byte for byte.
        if (c.expectedLanguage == QLatin1String("ko")) {
            EXPECT_EQ(ReadFile(ConfigPath(base)), good);
            EXPECT_EQ(config.GetValue(QStringLiteral("Key")), QStringLiteral("mine"));
        }
        if (!c.backup.isEmpty()) {
            EXPECT_EQ(ReadFile(BackUpPath(base)), c.backup); // the backup itself is never rewritten
        }

        // Returns whether a message was shown, so a first start gives false on the first call too.
        EXPECT_EQ(config.ShowRecoveryNotice(nullptr), c.told);
        EXPECT_FALSE(config.ShowRecoveryNotice(nullptr)); // once
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(shown.front().contains(QStringLiteral("missing")));
            EXPECT_TRUE(shown.front().contains(QDir::toNativeSeparators(ConfigPath(base))));
        }
        solvane::SetMessageHandler({});

        // A later start finds the restored file whole and says nothing.
        MainXMLConfigManager again;
        EXPECT_TRUE(again.RecoveryNotice().isEmpty());
    }
}

TEST(MainXMLConfigManager, FailedWriteLeavesTheOldFileWhole)
{
    TempBase base;
    const QByteArray original = SettingsXml(QStringLiteral("<Key>one</Key>"));
    ASSERT_TRUE(WriteFile(ConfigPath(base), original));
    MainXMLConfigManager config;
    // Done before the limit is set, so that the later failure concerns the settings file and not
    // the making of the backup.
    ASSERT_TRUE(config.SaveConfigFile()); // makes the backup
    // Read back after the save, since writing the document may lay out the XML differently from
    // the original bytes.
    const QByteArray saved = ReadFile(ConfigPath(base));

    // Nothing larger than a few bytes can be written while the limit holds.
    ASSERT_TRUE(config.SetValue(QStringLiteral("Key"), QString(4096, QLatin1Char('x')), QString()));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the manager can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since an ordinary process may raise it again up to the
    // unchanged hard limit. The 4096 characters set above cannot fit into 64 bytes.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is lifted, because the limit holds for the
    // whole process, including test output sent to a file.
    const bool ok = config.SaveConfigFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(ConfigPath(base)), saved);
    // The settings file and its backup: no partly written file stays behind.
    EXPECT_EQ(QDir(base.filePath(QStringLiteral("Config"))).entryList(QDir::Files).size(), 2);
}

TEST(MainXMLConfigManager, BackUpKeyRemoval)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(QStringLiteral("<A>1</A>"))));
    MainXMLConfigManager config;
    // With no backup the key is already absent from it, which counts as success, whereas
    // RemoveValue returns false when it finds nothing.
    EXPECT_TRUE(config.RemoveValueFromBackUp(QStringLiteral("A"))); // no backup at all

    // Written after the manager was constructed, so the calls below must read the backup from disk
    // when they are made. Both A elements have to go while B between them stays.
    ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(QStringLiteral("<A>1</A><B>2</B><A>3</A>"))));
    EXPECT_EQ(config.GetBackUpValue(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_TRUE(config.RemoveValueFromBackUp(QStringLiteral("A")));
    EXPECT_TRUE(config.GetBackUpValue(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(config.GetBackUpValue(QStringLiteral("B")), QStringLiteral("2"));
}
