#include <memory>

#include <QMap>
#include <gtest/gtest.h>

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
    FakeStore(QMap<QString, QString>* secrets, bool available) : m_secrets(secrets), m_available(available) {}
    bool IsAvailable() override { return m_available; }
    ReadResult Read(const QString& key, QString* value) override
    {
        if (!m_available)
            return ReadResult::Failed;
        if (!m_secrets->contains(key))
            return ReadResult::NotFound;
        *value = m_secrets->value(key);
        return ReadResult::Found;
    }
    bool Write(const QString& key, const QString& value) override
    {
        if (m_available)
            m_secrets->insert(key, value);
        return m_available;
    }
    bool Remove(const QString& key) override { return m_available && m_secrets->remove(key) >= 0; }

private:
    QMap<QString, QString>* m_secrets;
    bool m_available;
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

TEST(FTPInfoMgr, WithoutAStoreThePasswordIsNeitherSavedNorLost)
{
    TempBase base;
    const QByteArray withPassword = SettingsXml(kEndpoint + QStringLiteral("<FTPPW>s3cret</FTPPW>"));
    ASSERT_TRUE(WriteFile(ConfigPath(base), withPassword));
    QMap<QString, QString> secrets;
    MainXMLConfigManager config;
    FTPInfoMgr ftp(&config, std::make_unique<FakeStore>(&secrets, false));

    EXPECT_EQ(ftp.GetFTPPW(), QStringLiteral("s3cret"));
    EXPECT_EQ(ReadFile(ConfigPath(base)), withPassword);
    EXPECT_FALSE(ftp.SaveXML());
    EXPECT_TRUE(ftp.PasswordLackedStore());
    EXPECT_TRUE(secrets.isEmpty());
    // The endpoint itself was still written, and no save writes the clear copy back.
    EXPECT_EQ(config.GetValue(QStringLiteral("FTPID")), QStringLiteral("scan"));
    EXPECT_TRUE(config.GetValue(QStringLiteral("FTPPW")).isEmpty());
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
