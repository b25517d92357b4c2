#include <memory>

#include <QMap>
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Settings/FTPInfoMgr.h"
#include "Settings/KeychainSecretStore.h"
#include "Settings/SecretStore.h"
#include "Settings/SettingsTestUtil.h"
#include "Utils/MainXMLConfigManager.h"

using namespace solvane::test;

namespace {

// An in-memory store shared with the test through a pointer to its contents.
class FakeStore : public SecretStore
{
public:
    FakeStore(QMap<QString, QString>* secrets, bool available, bool refuses = false, int* asked = nullptr)
        : m_secrets(secrets), m_available(available), m_refuses(refuses), m_asked(asked)
    {
    }
    bool IsAvailable() override
    {
        Asked();
        return m_available;
    }
    ReadResult Read(const QString& key, QString* value) override
    {
        Asked();
        if (!m_available)
            return ReadResult::Failed;
        if (!m_secrets->contains(key))
            return ReadResult::NotFound;
        *value = m_secrets->value(key);
        return ReadResult::Found;
    }
    bool Write(const QString& key, const QString& value) override
    {
        Asked();
        if (!m_available || m_refuses)
            return false;
        m_secrets->insert(key, value);
        return true;
    }
    bool Remove(const QString& key) override { return m_available && m_secrets->remove(key) >= 0; }

private:
    void Asked()
    {
        if (m_asked)
            ++*m_asked;
    }

    QMap<QString, QString>* m_secrets;
    bool m_available;
    bool m_refuses;
    int* m_asked;
};

const QString kEndpoint = QStringLiteral("<FTPIP>10.0.0.5</FTPIP><FTPPort>21</FTPPort><FTPID>scan</FTPID>");

} // namespace

TEST(FTPInfoMgr, ClearPasswordMovesToTheStoreAndLeavesBothFiles)
{
    TempBase base;
    const QByteArray withPassword = SettingsXml(kEndpoint + QStringLiteral("<FTPPW>s3cret</FTPPW>"));
    ASSERT_TRUE(WriteFile(ConfigPath(base), withPassword));
    ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(QStringLiteral("<FTPPW>older</FTPPW>"))));
    QMap<QString, QString> secrets;
    {
        MainXMLConfigManager config;
        FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, true));
        EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("s3cret"));
        EXPECT_EQ(ftp.GetFTPIP(), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(secrets.value(QStringLiteral("FTPPW")), QStringLiteral("s3cret"));
    }
    EXPECT_FALSE(ReadFile(ConfigPath(base)).contains("FTPPW"));
    EXPECT_FALSE(ReadFile(BackUpPath(base)).contains("FTPPW"));
    EXPECT_TRUE(ReadFile(ConfigPath(base)).contains("10.0.0.5"));

    // The next start reads it from the store, and saving keeps it out of the files.
    MainXMLConfigManager config;
    FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, true));
    EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("s3cret"));
    EXPECT_TRUE(ftp.SaveXML());
    ASSERT_TRUE(config.SaveConfigFile());
    EXPECT_FALSE(ReadFile(ConfigPath(base)).contains("s3cret"));
}

// A desktop's secret store can take long to answer (or to say there is
// none): it is asked when the password is wanted, never for the endpoint, a
// save of it, or the program's start.
TEST(FTPInfoMgr, TheStoreIsAskedOnlyWhenThePasswordIsWanted)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(kEndpoint)));
    QMap<QString, QString> secrets{{QStringLiteral("FTPPW"), QStringLiteral("kept")}};
    int asked = 0;
    MainXMLConfigManager config;
    FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, true, false, &asked));
    EXPECT_EQ(ftp.GetFTPIP(), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(ftp.SaveXML());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(secrets.value(QStringLiteral("FTPPW")), QStringLiteral("kept"));
    EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("kept"));
    EXPECT_GT(asked, 0);
}

TEST(FTPInfoMgr, PasswordOnlyInTheBackUpIsMovedToo)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(kEndpoint)));
    ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(kEndpoint + QStringLiteral("<FTPPW>old</FTPPW>"))));
    QMap<QString, QString> secrets;
    MainXMLConfigManager config;
    FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, true));
    EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("old"));
    EXPECT_EQ(secrets.value(QStringLiteral("FTPPW")), QStringLiteral("old"));
    EXPECT_FALSE(ReadFile(BackUpPath(base)).contains("FTPPW"));
}

// With nowhere safe to keep it, a clear password does not stay in the files:
// it is held for this run, removed from both files, and the user is told.
TEST(FTPInfoMgr, WithoutAStoreAClearPasswordLeavesTheFilesAndIsTold)
{
    struct Case
    {
        const char* name;
        bool inConfig, inBackUp, storeAvailable;
    };
    const Case cases[] = {
        {"no store, in the file", true, false, false},
        {"no store, in both", true, true, false},
        {"no store, in the backup only", false, true, false},
        {"store refuses it", true, true, true},
    };
    for (const Case& c : cases) {
        TempBase base;
        const QString pw = QStringLiteral("<FTPPW>s3cret</FTPPW>");
        ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(kEndpoint + (c.inConfig ? pw : QString()))));
        ASSERT_TRUE(WriteFile(BackUpPath(base), SettingsXml(kEndpoint + (c.inBackUp ? pw : QString()))));
        QMap<QString, QString> secrets;
        MainXMLConfigManager config;
        FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, c.storeAvailable, true));

        EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("s3cret")) << c.name; // usable for this run
        EXPECT_FALSE(ReadFile(ConfigPath(base)).contains("s3cret")) << c.name;
        EXPECT_FALSE(ReadFile(BackUpPath(base)).contains("s3cret")) << c.name;
        EXPECT_TRUE(ReadFile(ConfigPath(base)).contains("10.0.0.5")) << c.name;
        EXPECT_TRUE(secrets.isEmpty()) << c.name;
        const QString notice = ftp.ClearPasswordNotice();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(ConfigPath(base)))) << c.name << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("s3cret"))) << c.name;

        QStringList shown;
        solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
            shown << text;
            return QMessageBox::Ok;
        });
        EXPECT_TRUE(ftp.ShowClearPasswordNotice(nullptr)) << c.name;
        EXPECT_FALSE(ftp.ShowClearPasswordNotice(nullptr)) << c.name; // once
        solvane::SetMessageHandler(nullptr);
        EXPECT_EQ(shown, QStringList{notice}) << c.name;

        // A later save still keeps no clear copy and says the password was not kept.
        EXPECT_FALSE(ftp.SaveXML()) << c.name;
        ASSERT_TRUE(config.SaveConfigFile()) << c.name;
        EXPECT_FALSE(ReadFile(ConfigPath(base)).contains("s3cret")) << c.name;
    }
}

TEST(FTPInfoMgr, DesktopWithoutSecretStoreAnswersWithoutHanging)
{
    // Point the session bus nowhere: no store can answer.
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/solvane-test-bus");

    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(kEndpoint)));
    MainXMLConfigManager config;
    auto store = std::make_unique<KeychainSecretStore>(QStringLiteral("solvaneViewer-test"), 2000);
    KeychainSecretStore* raw = store.get();
    FTPInfoMgr ftp(&config, std::move(store));

    EXPECT_FALSE(raw->IsAvailable());
    EXPECT_FALSE(ftp.IsSecretStoreAvailable());
    EXPECT_TRUE(ftp.GetFTPPW().isEmpty());
    // No password held: nothing to keep, so nothing failed.
    EXPECT_TRUE(ftp.SaveXML());
    EXPECT_FALSE(ftp.PasswordLackedStore());
    QString value;
    EXPECT_EQ(raw->Read(QStringLiteral("FTPPW"), &value), SecretStore::ReadResult::Failed);
    EXPECT_FALSE(raw->Write(QStringLiteral("FTPPW"), QStringLiteral("x")));
    EXPECT_FALSE(ReadFile(ConfigPath(base)).contains("FTPPW"));

    if (oldBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
}

// A backup cut off inside the password does not parse: the password is cut
// out of its bytes all the same, and the user hears of it.
TEST(FTPInfoMgr, ACutOffBackUpLosesItsClearPassword)
{
    TempBase base;
    ASSERT_TRUE(WriteFile(ConfigPath(base), SettingsXml(kEndpoint)));
    const QByteArray whole = SettingsXml(kEndpoint + QStringLiteral("<FTPPW>s3cret</FTPPW>"));
    ASSERT_TRUE(WriteFile(BackUpPath(base), whole.left(whole.indexOf("s3cret") + 6)));
    QMap<QString, QString> secrets;
    MainXMLConfigManager config;
    FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, true));
    EXPECT_FALSE(ReadFile(BackUpPath(base)).contains("s3cret"));
    EXPECT_TRUE(ReadFile(BackUpPath(base)).contains("10.0.0.5"));
    EXPECT_TRUE(ftp.ClearPasswordNotice().contains(QDir::toNativeSeparators(BackUpPath(base))))
        << ftp.ClearPasswordNotice().toStdString();
    EXPECT_FALSE(ftp.ClearPasswordNotice().contains(QStringLiteral("s3cret")));
}
