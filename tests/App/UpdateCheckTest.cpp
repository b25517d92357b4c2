/*
 * Checks how the app fetches a version file over HTTP, reads the announced revision from it and
 * reports failure. A small loopback server supplies the answer, and a fixture registers the app
 * and redirects the cache folder to a temporary one. Tests either call GetServerVerFile with an
 * address and a target folder, or go through GetVersionInfo, which finds both itself. Server and
 * app share one thread, so an answer is sent only while the app's call processes events.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

// A one-route HTTP server on 127.0.0.1: answers every GET with the given
// status and body, or stays silent.
class TinyHttpServer : public QObject
{
public:
    QByteArray status = "200 OK";
    QByteArray body;
    bool silent = false;
    QByteArray lastRequestLine;

    TinyHttpServer()
    {
        // Without a port argument the system picks a free one, which base() reads back. EXPECT is
        // used because the ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // A request may arrive in several pieces, so the bytes are collected until the
                    // blank line that ends the HTTP headers. In silent mode the connection stays
                    // open without an answer, which leaves the client to its own time limit.
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || silent)
                        return;
                    lastRequestLine = m_request.left(m_request.indexOf("\r\n"));
                    m_request.clear();
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the client still
                    // receives the whole body.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QString("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

struct UpdateFixture
{
    solvane::test::TempBase base;
    QTemporaryDir cache;
    // Read by the member initialiser, before the constructor body replaces the variable.
    QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    solvaneApp app;
    TinyHttpServer server;
    UpdateFixture()
    {
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        SetApp(&app);
    }
    ~UpdateFixture()
    {
        // The global pointer is cleared here because the app member is destroyed right after this
        // body.
        SetApp(nullptr);
        if (oldCache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", oldCache);
    }
    QString versionUrl() const { return server.base() + "/Version/3DViewer.xml"; }
};

TEST(UpdateCheck, ReadsTheAnnouncedRevision)
{
    UpdateFixture f;
    // The two numbers sit at different depths, so the result shows that document order decides and
    // not the nesting level.
    f.server.body = "<?xml version=\"1.0\"?><root><info><revisionNum>57</revisionNum></info>"
                    "<revisionNum>60</revisionNum></root>";
    EXPECT_TRUE(f.app.GetServerVerFile(f.versionUrl(), f.base.path()));
    EXPECT_EQ(f.app.m_nServerRevision, 57); // the first one
    EXPECT_EQ(f.server.lastRequestLine, QByteArray("GET /Version/3DViewer.xml HTTP/1.1"));
    QFile kept(f.base.filePath("3DViewer.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), f.server.body);
}

struct BadAnswer
{
    const char* name;
    QByteArray status, body;
};

class UpdateCheckFailures : public ::testing::TestWithParam<BadAnswer>
{
};

TEST_P(UpdateCheckFailures, KeepTheRevision)
{
    UpdateFixture f;
    // A version file of an earlier run must not be read again.
    QFile stale(f.base.filePath("3DViewer.xml"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("<root><revisionNum>99</revisionNum></root>");
    stale.close();
    // Three distinct numbers tell the outcomes apart: 3 means untouched, 99 the stale file and 57
    // the body of a rejected answer.
    f.app.m_nServerRevision = 3;
    f.server.status = GetParam().status;
    f.server.body = GetParam().body;
    EXPECT_FALSE(f.app.GetServerVerFile(f.versionUrl(), f.base.path()));
    EXPECT_EQ(f.app.m_nServerRevision, 3);
}

// The 404 entry carries a perfectly readable revision, so it fails only if the HTTP status is
// respected. NotXml has the right word but no element.
const BadAnswer kBad[] = {
    {"NoRevision", "200 OK", "<root><version>1.0</version></root>"},
    {"NotXml", "200 OK", "revisionNum 57"},
    {"Empty", "200 OK", ""},
    {"NotFound", "404 Not Found", "<root><revisionNum>57</revisionNum></root>"},
};

INSTANTIATE_TEST_SUITE_P(UpdateCheck, UpdateCheckFailures, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadAnswer>& i) { return std::string(i.param.name); });

// An element that is present but not numeric still counts as a successful read: the 3 is
// overwritten with 0, unlike in the failure cases, which keep it.
TEST(UpdateCheck, NotANumberCountsAsZero)
{
    UpdateFixture f;
    f.app.m_nServerRevision = 3;
    f.server.body = "<root><revisionNum>abc</revisionNum></root>";
    EXPECT_TRUE(f.app.GetServerVerFile(f.versionUrl(), f.base.path()));
    EXPECT_EQ(f.app.m_nServerRevision, 0);
}

// Takes as long as the app's own time limit, as the test sets none.
TEST(UpdateCheck, SilentServerEndsWithTheTimeOut)
{
    UpdateFixture f;
    f.server.silent = true;
    EXPECT_FALSE(f.app.GetServerVerFile(f.versionUrl(), f.base.path()));
    EXPECT_EQ(f.app.m_nServerRevision, 0);
}

TEST(UpdateCheck, VersionInfoDownloadsIntoTheCacheFolder)
{
    UpdateFixture f;
    f.server.body = "<root><revisionNum>12</revisionNum></root>";
    // Given with a trailing slash here and without one in the host start test; both forms have to
    // lead to a working download.
    f.app.m_strUpdateServer = f.server.base() + "/";
    EXPECT_TRUE(f.app.GetVersionInfo(false));
    EXPECT_EQ(f.app.m_nServerRevision, 12);
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    EXPECT_TRUE(cacheDir.startsWith(f.cache.path()));
    EXPECT_TRUE(QFileInfo::exists(QDir(cacheDir).filePath("3DViewer.xml")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("3DViewer.xml")));
    // Without a host start the viewer configuration is not consulted, so the path remains empty.
    EXPECT_TRUE(f.app.m_strExecutablePath.isEmpty());
}

TEST(UpdateCheck, HostStartReadsTheExecutablePathFromTheViewerConfig)
{
    UpdateFixture f;
    f.server.body = "<root><revisionNum>12</revisionNum></root>";
    f.app.m_strUpdateServer = f.server.base();
    ASSERT_TRUE(QDir(f.base.path()).mkpath("Config"));
    QFile cfg(f.base.filePath("Config/solvaneImageViewerConfig.xml"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("<Config><Paths><ExecutableFileFullPath>C:\\Velmora\\solvaneviewer.exe</ExecutableFileFullPath>"
              "</Paths></Config>");
    cfg.close();
    EXPECT_TRUE(f.app.GetVersionInfo(true));
    EXPECT_EQ(f.app.m_strExecutablePath, "C:\\Velmora\\solvaneviewer.exe");

    // A configuration file that is not usable stops the check.
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write("<Config><Other/></Config>");
    cfg.close();
    // The server would still announce 12, so a remaining 0 shows that the unusable configuration
    // ended the check before any revision was taken over.
    f.app.m_nServerRevision = 0;
    EXPECT_FALSE(f.app.GetVersionInfo(true));
    EXPECT_EQ(f.app.m_nServerRevision, 0);
}

// The fixture's server is running, but its address is never handed to the app.
TEST(UpdateCheck, NoServerConfiguredNoCheck)
{
    UpdateFixture f;
    EXPECT_FALSE(f.app.GetVersionInfo(false));
    EXPECT_EQ(f.app.m_nServerRevision, 0);
}

TEST(UpdateCheck, InstalledRevisionIsCompiledIn)
{
    solvaneApp app;
    EXPECT_EQ(app.GetInstalledVersion(), solvaneApp::InstalledRevision());
    EXPECT_GE(solvaneApp::InstalledRevision(), 0);
}

} // namespace
