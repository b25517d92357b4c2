#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppMessages.h"
#include "Project/ProjectExport.h"
#include "Settings/SettingsTestUtil.h"
#include "Utils/MainXMLConfigManager.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// A damaged settings file is kept for the user without the password an
// older version wrote in clear text, copies kept by earlier starts lose it
// too, the export leaves kept copies behind, and a settings file that cannot
// be read is named with the reason.
using namespace solvane::test;

namespace {

QStringList SetAside(const TempBase& base)
{
    return QDir(base.filePath(QStringLiteral("Config"))).entryList({QStringLiteral("Config.xml.damaged-*")}, QDir::Files);
}

} // namespace

TEST(ConfigSetAside, TheKeptCopyHoldsNoClearPassword)
{
    struct Case
    {
        const char* name;
        QByteArray damaged;
        QByteArray kept; // what the copy must hold
    };
    const Case cases[] = {
        {"cut off after the password",
         "<ApplicationSetting><FTPID>clinic</FTPID><FTPPW>s3cr3t!</FTPPW><Lang",
         "<ApplicationSetting><FTPID>clinic</FTPID><FTPPW></FTPPW><Lang"},
        {"cut off inside the password", "<ApplicationSetting><FTPPW attr=\"1\">s3cr3t!",
         "<ApplicationSetting><FTPPW attr=\"1\">"},
        {"cut off inside its tag", "<ApplicationSetting><FTPID>x</FTPID><FTPPW", "<ApplicationSetting><FTPID>x</FTPID>"},
        {"two, and one alike in name", "<FTPPWX>seen</FTPPWX><FTPPW>s3cr3t!</FTPPW><x><FTPPW >again</FTPPW></x",
         "<FTPPWX>seen</FTPPWX><FTPPW></FTPPW><x><FTPPW ></FTPPW></x"},
        {"empty element", "<ApplicationSetting><FTPPW/><Lang", "<ApplicationSetting><FTPPW/><Lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBase base;
        ASSERT_TRUE(WriteFile(ConfigPath(base), c.damaged));
        MainXMLConfigManager config;
        EXPECT_TRUE(config.IsLoaded());
        const QStringList aside = SetAside(base);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(ReadFile(base.filePath(QStringLiteral("Config/") + aside.first())), c.kept);
        const bool held = c.damaged != c.kept;
        EXPECT_EQ(config.RecoveryNotice().contains(QStringLiteral("FTP password")), held)
            << config.RecoveryNotice().toStdString();
    }

    // A copy kept by an earlier start loses the password at the next one;
    // other copies stay as they are.
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(QStringLiteral("<LanguageValue>en</LanguageValue>"))));
    const QString old = base.filePath(QStringLiteral("Config/Config.xml.damaged-20250101-000000"));
    const QString plain = base.filePath(QStringLiteral("Config/Config.xml.damaged-20250101-000001"));
    ASSERT_TRUE(WriteFile(old, "<ApplicationSetting><FTPPW>s3cr3t!</FTPPW><Lang"));
    ASSERT_TRUE(WriteFile(plain, "<ApplicationSetting><Lang"));
    MainXMLConfigManager config;
    EXPECT_EQ(ReadFile(old), QByteArray("<ApplicationSetting><FTPPW></FTPPW><Lang"));
    EXPECT_EQ(ReadFile(plain), QByteArray("<ApplicationSetting><Lang"));
    EXPECT_TRUE(config.RecoveryNotice().isEmpty());

    // Two damaged files in one second are both kept.
    ASSERT_TRUE(WriteFile(ConfigPath(base), "<Broken"));
    MainXMLConfigManager first;
    ASSERT_TRUE(WriteFile(ConfigPath(base), "<Broken again"));
    MainXMLConfigManager second;
    EXPECT_EQ(SetAside(base).size(), 4);
}

TEST(ConfigSetAside, TheExportLeavesKeptCopiesBehind)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(base.filePath(QStringLiteral("Config/Config.xml")), "c"));
    ASSERT_TRUE(WriteFile(base.filePath(QStringLiteral("Config/TransferFunction.xml")), "t"));
    ASSERT_TRUE(WriteFile(base.filePath(QStringLiteral("Config/Config.xml.damaged-20250101-000000")), "<FTPPW>x"));
    solvane::ExportSources sources;
    sources.baseFolder = base.path();
    QTemporaryDir staging;
    for (const solvane::ExportItem& item : solvane::BuildExportList(sources)) {
        QString reason;
        ASSERT_TRUE(solvane::CopyTree(item.source, QDir(staging.path()).filePath(item.target), item.skip, reason))
            << reason.toStdString();
    }
    // The settings file itself is written by the export, never copied.
    EXPECT_EQ(QDir(staging.filePath(QStringLiteral("Config"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("TransferFunction.xml")}));
}

TEST(ConfigSetAside, ASettingsFileThatCannotBeReadIsNamedWithTheReason)
{
    TempBase base;
    QDir().mkpath(base.filePath(QStringLiteral("Config")));
    // Reading a process's memory at address 0 fails, for any user.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), ConfigPath(base)));
    std::vector<std::pair<QString, QString>> shown;
    solvane::SetMessageHandler([&shown](solvane::MessageKind, const QString& title, const QString& text) {
        shown.emplace_back(title, text);
        return QMessageBox::Ok;
    });
    {
        MainXMLConfigManager config;
        // The run goes on with the shipped settings, saved nowhere.
        EXPECT_TRUE(config.IsLoaded());
        EXPECT_EQ(config.GetValue(QStringLiteral("LanguageValue")), QStringLiteral("en"));
        EXPECT_FALSE(config.SaveConfigFile());
        EXPECT_TRUE(config.ShowRecoveryNotice(nullptr));
    }
    solvane::SetMessageHandler({});
    ASSERT_EQ(shown.size(), 1u);
    const QString& text = shown.front().second;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ConfigPath(base)))) << text.toStdString();
    QFile probe(QStringLiteral("/proc/self/mem"));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    probe.read(1);
    EXPECT_TRUE(text.contains(probe.errorString())) << text.toStdString();
    // Left as it is for the user.
    EXPECT_TRUE(QFileInfo(ConfigPath(base)).isSymLink());
    EXPECT_TRUE(SetAside(base).isEmpty());
}
