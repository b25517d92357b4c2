/*
 * Checks how command-line arguments turn into a start-up plan, and the update helpers used around
 * program start. A table feeds ParseStartupArgs with host, updater and malformed argument lists
 * and compares each field of the resulting StartupPlan. Single arguments are tried against real
 * files and folders, because there the outcome depends on what exists on disk. Tests that change
 * the current directory restore it, as it is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "StartupArgs.h"
#include "fixtures/TempBase.h"

using solvane::ParseStartupArgs;
using solvane::StartupPlan;

namespace {

// Rows are filled by position and seven neighbouring fields are plain bools, so a changed order
// compiles without complaint. The sequence is early update check, updater restart, host start,
// updater interlock, incomplete, early notes, late notes.
struct ArgCase
{
    const char* name;
    QStringList args;
    bool checkUpdateEarly, updaterRestart, hostStart, updaterInterlock, incomplete;
    bool notesEarly, notesLate;
    QString input, output;
};

// It holds no state; it exists so that TEST_P can hand each row to the test through GetParam.
class StartupArgsTable : public ::testing::TestWithParam<ArgCase>
{
};

TEST_P(StartupArgsTable, Plan)
{
    const ArgCase& c = GetParam();
    const StartupPlan p = ParseStartupArgs(c.args);
    EXPECT_EQ(p.checkUpdateEarly, c.checkUpdateEarly);
    EXPECT_EQ(p.updaterRestart, c.updaterRestart);
    EXPECT_EQ(p.hostStart, c.hostStart);
    EXPECT_EQ(p.updaterInterlock, c.updaterInterlock);
    EXPECT_EQ(p.hostArgumentsIncomplete, c.incomplete);
    EXPECT_EQ(p.releaseNotesEarly, c.notesEarly);
    EXPECT_EQ(p.releaseNotesLate, c.notesLate);
    EXPECT_EQ(p.inputPath, c.input);
    EXPECT_EQ(p.outputPath, c.output);
    // This has no column of its own: a plan is interlocked if either the host or the updater
    // supplied the files.
    EXPECT_EQ(p.interlocked(), c.hostStart || c.updaterInterlock);
}

// The early update check belongs to a start without arguments. A leading "UpdateParam" marks an
// updater restart, and release notes need "Completed" after it: early with fewer than two paths,
// late with two. Host paths come out with forward slashes, so "C:\a\in.txt" becomes "C:/a/in.txt".
// A /read: or /out: marker without its partner makes the arguments incomplete, even when two are
// given.
const ArgCase kCases[] = {
    {"Nothing", {}, true, false, false, false, false, false, false, "", ""},
    {"HostWindowsPaths", {"/read:C:\\a\\in.txt", "/out:C:\\a\\out.txt"}, false, false, true, false, false, false, false,
     "C:/a/in.txt", "C:/a/out.txt"},
    {"HostUnixPaths", {"/read:/srv/host/in file.txt", "/out:/srv/host/out.txt"}, false, false, true, false, false,
     false, false, "/srv/host/in file.txt", "/srv/host/out.txt"},
    // Without markers the whole arguments are the two files.
    {"HostNoMarkers", {"in.txt", "out.txt"}, false, false, true, false, false, false, false, "in.txt", "out.txt"},
    {"OnlyRead", {"/read:C:\\a\\in.txt"}, false, false, false, false, true, false, false, "", ""},
    {"ReadWithoutOut", {"/read:in.txt", "out.txt"}, false, false, false, false, true, false, false, "", ""},
    {"OutWithoutRead", {"in.txt", "/out:out.txt"}, false, false, false, false, true, false, false, "", ""},
    {"SingleFile", {"study.dcm"}, false, false, false, false, true, false, false, "", ""},
    {"UpdaterCompleted", {"UpdateParam", "Completed"}, false, true, false, false, false, true, false, "", ""},
    {"UpdaterFailed", {"UpdateParam", "Failed"}, false, true, false, false, false, false, false, "", ""},
    {"UpdaterOnePath", {"UpdateParam", "Completed", "C:\\a\\in.txt"}, false, true, false, true, false, true, false,
     "C:\\a\\in.txt", ""},
    // The updater hands the paths back as they were given to it.
    {"UpdaterTwoPaths", {"UpdateParam", "Completed", "C:\\a\\in.txt", "C:\\a\\out.txt"}, false, true, false, true,
     false, false, true, "C:\\a\\in.txt", "C:\\a\\out.txt"},
    {"UpdaterTwoPathsNotCompleted", {"UpdateParam", "x", "in", "out"}, false, true, false, true, false, false, false,
     "in", "out"},
};

INSTANTIATE_TEST_SUITE_P(Startup, StartupArgsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ArgCase>& i) { return std::string(i.param.name); });

TEST(Startup, SingleArgumentNamingAStudyOpensIt)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("study folder"));
    ASSERT_TRUE(dir.mkpath("disc"));
    // The files are left empty, so a DICOMDIR can only be recognised by its name. The two
    // spellings sit in different folders, where they cannot collide on a file system that ignores
    // letter case.
    for (const char* name : {"disc/DICOMDIR", "dicomdir", "IM0001.dcm"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char* name;
        QString argument;
        QString study; // empty: the host-argument report
    };
    // A trailing slash is dropped from a folder. An existing slice file is no study, and neither
    // is a real folder behind a /read: marker.
    const Case cases[] = {
        {"Folder", dir.filePath("study folder"), dir.filePath("study folder")},
        {"FolderWithSlash", dir.filePath("study folder") + "/", dir.filePath("study folder")},
        {"Dicomdir", dir.filePath("disc/DICOMDIR"), dir.filePath("disc/DICOMDIR")},
        {"DicomdirAnyCase", dir.filePath("dicomdir"), dir.filePath("dicomdir")},
        {"SliceFile", dir.filePath("IM0001.dcm"), {}},
        {"MissingFolder", dir.filePath("absent"), {}},
        {"Empty", QString(), {}},
        {"ReadMarkerBeforeAFolder", "/read:" + dir.filePath("study folder"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupPlan p = ParseStartupArgs({c.argument});
        EXPECT_EQ(p.studyPath, c.study);
        // One argument has two possible outcomes: it names a study or it is reported as incomplete
        // host arguments.
        EXPECT_EQ(p.hostArgumentsIncomplete, c.study.isEmpty());
        EXPECT_FALSE(p.interlocked());
        EXPECT_FALSE(p.checkUpdateEarly);
        EXPECT_FALSE(p.updaterRestart);
    }

    // A relative name is taken from the current folder and handed on whole.
    const QString cwd = QDir::currentPath();
    // The working directory is changed so that the bare folder name resolves, and the expected
    // result is the absolute path.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    EXPECT_EQ(ParseStartupArgs({"study folder"}).studyPath, dir.filePath("study folder"));
    QDir::setCurrent(cwd);
    // With a second argument a folder is no study: the host's two files.
    EXPECT_TRUE(ParseStartupArgs({dir.filePath("study folder"), dir.filePath("disc")}).studyPath.isEmpty());
}

// The arguments are whether the updater is present, the installed revision and the offered one.
// Equal revisions give no offer. An installed revision of -1 is below 57 and would pass a plain
// comparison, so it has to be ruled out separately; an offered 0 is simply not higher than 56.
TEST(Startup, UpdateOfferedOnlyForAKnownLowerRevisionWithTheUpdater)
{
    EXPECT_TRUE(solvane::ShouldOfferUpdate(true, 56, 57));
    EXPECT_FALSE(solvane::ShouldOfferUpdate(true, 57, 57));
    EXPECT_FALSE(solvane::ShouldOfferUpdate(false, 56, 57));
    EXPECT_FALSE(solvane::ShouldOfferUpdate(true, -1, 57));
    EXPECT_FALSE(solvane::ShouldOfferUpdate(true, 56, 0)); // download failed
}

TEST(Startup, LeftoverFoldersGoFromTheBaseFolderNotTheCurrentDirectory)
{
    solvane::test::TempBase base;
    solvane::test::TempBase cwdBase; // stands for the current directory
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwdBase.path()));
    // Both roots get the same tree, so a removal that went by the current directory would delete
    // the wrong copy and be seen.
    for (const QString& root : {base.path(), cwdBase.path()}) {
        ASSERT_TRUE(QDir(root).mkpath("miniViewer/Data/sub"));
        QFile f(root + "/miniViewer/Data/sub/a.dcm");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Two TempBase objects are alive, so the base folder is set explicitly to the first before
    // anything is removed.
    solvane::SetAppBaseFolderOverride(base.path());
    EXPECT_TRUE(solvane::RemoveBaseSubfolder("miniViewer"));
    EXPECT_FALSE(QFileInfo::exists(base.filePath("miniViewer")));
    EXPECT_TRUE(QFileInfo::exists(cwdBase.filePath("miniViewer/Data/sub/a.dcm")));
    EXPECT_TRUE(solvane::RemoveBaseSubfolder("downloadUpdateFiles")); // absent is fine
    // A name that climbs out of the base folder with ".." is refused, which keeps this recursive
    // delete inside it.
    EXPECT_FALSE(solvane::RemoveBaseSubfolder("../miniViewer"));
    QDir::setCurrent(cwd);
}

// Only the folder part of the path is compared, so the updater itself need not be present when the
// test runs.
TEST(Startup, UpdaterLivesInTheInstallationFolder)
{
    EXPECT_EQ(QFileInfo(solvane::UpdaterProgramPath()).absolutePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
}

} // namespace
