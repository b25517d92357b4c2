/*
 * Drives the main window in-process against a temporary base folder and reads the outcome from its
 * stored paths, its settings and the messages it raises, which are logged as entries instead of
 * waiting for a user. The tests build the same fixture and then call the window directly. They
 * cover host files that fail to load, a reload with and without stored paths, windowing saved to
 * the settings, and the transfer function editor surviving a second creation. The settings objects
 * are singletons that outlive a fixture, so a test that writes them has to put back what it found.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

using apptest::MessageLog;

namespace {

// Members are built in the order written, so the base folder and the message log are there before
// the application and the window, and go after them. SetApp runs once all four exist, and is
// cleared before the first of them is destroyed.
struct WindowFixture
{
    solvane::test::TempBase base;
    MessageLog messages;
    solvaneApp app;
    solvaneViewer window;
    WindowFixture() { SetApp(&app); }
    ~WindowFixture() { SetApp(nullptr); }
};

TEST(StartupWindow, HostFilesThatCannotBeReadAreReportedAndKept)
{
    WindowFixture f;
    f.window.OpenInterlockedStudy("/host/in.txt", "/host/out.txt");
    // The paths are kept although the load fails; the reload below depends on that.
    EXPECT_EQ(f.window.GetInterlockInputPath(), "/host/in.txt");
    EXPECT_EQ(f.window.GetInterlockOutputPath(), "/host/out.txt");
    ASSERT_EQ(f.messages.entries.size(), 1u);
    EXPECT_EQ(f.messages.entries[0].kind, solvane::MessageKind::Warning);
    EXPECT_EQ(f.messages.entries[0].title, "Interlock Error");
    // The general words, then which file and why.
    EXPECT_TRUE(f.messages.entries[0].text.startsWith("Can NOT load the interlocked Orvisto inputfile.\nIt is "
                                                      "failed to be interlocked by Image Management Program.\n"));
    EXPECT_TRUE(f.messages.entries[0].text.contains("/host/in.txt")) << f.messages.entries[0].text.toStdString();
    EXPECT_FALSE(f.window.GetInterlockMngr()->IsInterlocked());
    EXPECT_TRUE(f.app.m_strStudyPath.isEmpty());

    // The reload on a second start reads the stored files again.
    f.window.ReloadInterlockFiles();
    EXPECT_EQ(f.messages.entries.size(), 2u);
}

TEST(StartupWindow, AnOutputFileThatCannotBeReadIsNamedAsTheOutputFile)
{
    WindowFixture f;
    const QString in = f.base.filePath("in.txt");
    const QString slice = f.base.filePath("IM0001.dcm");
    // The slice is 128 zero bytes and the DICM mark, with no data set behind it. The input file
    // announces one file name and gives that slice, while out.txt is never written, so the output
    // file is the one that fails.
    for (const auto& [path, bytes] : {std::pair<QString, QByteArray>{slice, QByteArray(128, '\0') + "DICM"},
                                      {in, "# Image File Information\r\n1\r\n# ----\r\n# filenames\r\n"
                                               + slice.toLocal8Bit() + "\r\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    f.window.OpenInterlockedStudy(in, f.base.filePath("out.txt"));
    ASSERT_EQ(f.messages.entries.size(), 1u);
    const QString text = f.messages.entries[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f.base.filePath("out.txt")))) << text.toStdString();
    EXPECT_TRUE(text.contains("output file")) << text.toStdString();
    EXPECT_FALSE(text.contains("input")) << text.toStdString();
}

TEST(StartupWindow, ReloadWithoutHostFilesDoesNothing)
{
    WindowFixture f;
    f.window.ReloadInterlockFiles();
    EXPECT_TRUE(f.messages.entries.empty());
}

TEST(StartupWindow, ExitStoresTheWindowingValue)
{
    WindowFixture f;
    // The settings object is made once a run, where the base folder was then:
    // the build's own folder when an earlier test made it there. What this
    // test stores there goes back after it, or the programs run from that
    // folder later (the benchmarks' picture checks) draw in its windowing.
    MainXMLConfigManager* config = MainXMLConfigManager::GetInstance();
    // True only when a settings file exists outside this fixture's base folder; a file inside it
    // goes with the folder and needs no restoring.
    const bool elsewhere =
        QFileInfo::exists(config->GetConfigPath()) && !config->GetConfigPath().startsWith(f.base.path());
    // Read before SaveViewSettings overwrites it.
    const QString kept = ViewSetMgr::GetInstance()->GetWindowing();
    f.window.m_nWindowing = 30;
    f.window.SaveViewSettings();
    EXPECT_EQ(ViewSetMgr::GetInstance()->GetWindowing(), "30");
    EXPECT_EQ(config->GetValue("Windowing"), "30");
    // The checks above are EXPECTs, which do not end the test, so the old value goes back even
    // when one of them fails.
    if (elsewhere) {
        ViewSetMgr::GetInstance()->SetWindowing(kept);
        ViewSetMgr::GetInstance()->SaveXML();
        EXPECT_TRUE(config->SaveConfigFile());
    }
}

TEST(StartupWindow, TransferFunctionEditorIsKeptOverARecreation)
{
    WindowFixture f;
    EXPECT_EQ(f.window.GetTransferFunctionsDialog(), nullptr);
    EXPECT_TRUE(f.window.CreateTransferFunctionsDialog());
    auto* first = f.window.GetTransferFunctionsDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &f.window);
    EXPECT_TRUE(f.window.CreateTransferFunctionsDialog());
    EXPECT_EQ(f.window.GetTransferFunctionsDialog(), first); // rebuilt in place, edits kept
}

} // namespace
