#include <csignal>
#include <sys/resource.h>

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
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        values[e.tagName()].append(e.text());
    return values;
}

} // namespace

TEST(MainXMLConfigManager, FirstStartCreatesFoldersAndInstallsTemplate)
{
    TempBase base;
    MainXMLConfigManager config;

    for (const char* folder : {"Config", "Data", "Data/DB", "Data/Implant", "Data/Language", "App",
                               "App/Gallery", "App/Splash", "Capture-Data", "Gallery-Data",
                               "Report-Data", "ProjectFiles"})
        EXPECT_TRUE(QFileInfo(base.filePath(QString::fromLatin1(folder))).isDir()) << folder;

    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(ReadFile(ConfigPath(base)), ReadFile(MainXMLConfigManager::TemplatePath()));
    EXPECT_FALSE(QFileInfo::exists(BackUpPath(base)));
    EXPECT_TRUE(config.RecoveryNotice().isEmpty()); // a first start is nothing to report

    // Every key of the installed file answers with its values, also after a
    // save and a fresh start.
    const QMap<QString, QStringList> expected = AllValues(ReadFile(MainXMLConfigManager::TemplatePath()));
    ASSERT_GT(expected.size(), 100);
    ASSERT_TRUE(config.SaveConfigFile());
    MainXMLConfigManager reloaded;
    ASSERT_TRUE(reloaded.IsLoaded());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(reloaded.GetValueList(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(reloaded.GetValue(it.key()), it.value().first()) << it.key().toStdString();
    }
    EXPECT_FALSE(expected.contains(QStringLiteral("FTPPW")));
}

// A folder where the file should be is as unusable as a damaged file: it is
// kept aside, the settings come from the backup (else the shipped ones), and
// the user is told.
TEST(MainXMLConfigManager, FolderInPlaceOfTheFileIsKeptAsideAndTold)
{
    for (bool withBackUp : {true, false}) {
        TempBase base;
        QDir().mkpath(ConfigPath(base) + QStringLiteral("/inside"));
        if (withBackUp) {
            ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(QStringLiteral("<LanguageValue>ko</LanguageValue>"))));
        }
        MainXMLConfigManager config;

        EXPECT_TRUE(config.IsLoaded());
        EXPECT_EQ(config.GetValue(QStringLiteral("LanguageValue")), withBackUp ? "ko" : "en");
        EXPECT_TRUE(QFileInfo(ConfigPath(base)).isFile());
        const QStringList aside = QDir(base.filePath(QStringLiteral("Config")))
                                      .entryList({QStringLiteral("Config.xml.damaged-*")}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QFileInfo(base.filePath(QStringLiteral("Config/") + aside.first() + "/inside")).isDir());
        const QString notice = config.RecoveryNotice();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(ConfigPath(base)))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(aside.first())) << notice.toStdString();
        EXPECT_TRUE(config.SaveConfigFile());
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
    EXPECT_EQ(config.GetValueList(QStringLiteral("Twice")), (QStringList{"changed", "second"}));

    // A nested key is read, but a write lands in a new direct child at the end.
    EXPECT_EQ(config.GetValue(QStringLiteral("Nested")), QStringLiteral("inner"));
    EXPECT_TRUE(config.SetValue(QStringLiteral("Nested"), QStringLiteral("outer"), QString()));
    EXPECT_EQ(config.GetValueList(QStringLiteral("Nested")), (QStringList{"inner", "outer"}));

    EXPECT_TRUE(config.GetValue(QStringLiteral("Empty")).isEmpty());
    EXPECT_TRUE(config.SetValue(QStringLiteral("Empty"), QStringLiteral("filled"), QString()));
    EXPECT_EQ(config.GetValue(QStringLiteral("Empty")), QStringLiteral("filled"));

    EXPECT_FALSE(config.SetValue(QStringLiteral("Keep"), QString(), QString()));
    EXPECT_FALSE(config.SetValue(QString(), QStringLiteral("x"), QString()));
    EXPECT_EQ(config.GetValue(QStringLiteral("Keep")), QStringLiteral("old"));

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
    EXPECT_EQ(ReadFile(BackUpPath(base)), original);

    ASSERT_TRUE(config.SetValue(QStringLiteral("Key"), QStringLiteral("three"), QString()));
    ASSERT_TRUE(config.SaveConfigFile());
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
        EXPECT_EQ(notice.contains(QStringLiteral("backup copy. ")), c.withBackUp) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Config.xml.damaged-"))) << c.name;

        const QStringList aside = QDir(base.filePath(QStringLiteral("Config")))
                                      .entryList({QStringLiteral("Config.xml.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(ReadFile(base.filePath(QStringLiteral("Config/") + aside.first())), c.damaged) << c.name;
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
        solvane::SetMessageHandler([&shown](solvane::MessageKind kind, const QString&, const QString& text) {
            EXPECT_EQ(kind, solvane::MessageKind::Warning);
            shown.push_back(text);
            return QMessageBox::Ok;
        });

        MainXMLConfigManager config;
        EXPECT_TRUE(config.IsLoaded());
        EXPECT_EQ(config.GetValue(QStringLiteral("LanguageValue")), c.expectedLanguage);
        if (c.expectedLanguage == QLatin1String("ko")) {
            EXPECT_EQ(ReadFile(ConfigPath(base)), good);
            EXPECT_EQ(config.GetValue(QStringLiteral("Key")), QStringLiteral("mine"));
        }
        if (!c.backup.isEmpty()) {
            EXPECT_EQ(ReadFile(BackUpPath(base)), c.backup); // the backup itself is never rewritten
        }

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
    ASSERT_TRUE(config.SaveConfigFile()); // makes the backup
    const QByteArray saved = ReadFile(ConfigPath(base));

    // Nothing larger than a few bytes can be written while the limit holds.
    ASSERT_TRUE(config.SetValue(QStringLiteral("Key"), QString(4096, QLatin1Char('x')), QString()));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = config.SaveConfigFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(ConfigPath(base)), saved);
    EXPECT_EQ(QDir(base.filePath(QStringLiteral("Config"))).entryList(QDir::Files).size(), 2);
}

TEST(MainXMLConfigManager, BackUpKeyRemoval)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(QStringLiteral("<A>1</A>"))));
    MainXMLConfigManager config;
    EXPECT_TRUE(config.RemoveValueFromBackUp(QStringLiteral("A"))); // no backup at all

    ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(QStringLiteral("<A>1</A><B>2</B><A>3</A>"))));
    EXPECT_EQ(config.GetBackUpValue(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_TRUE(config.RemoveValueFromBackUp(QStringLiteral("A")));
    EXPECT_TRUE(config.GetBackUpValue(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(config.GetBackUpValue(QStringLiteral("B")), QStringLiteral("2"));
}
