/*
 * Starts real programs through sys::startProgram and judges it by its return value and by the
 * files that touch leaves in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "SysTestSupport.h"
#include "platform/sys/Process.h"

namespace {

TEST(StartProgram, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Each argument must become one file of exactly that name in the working folder.
    const QStringList names = {QStringLiteral("a b;touch injected"), QStringLiteral("$(touch injected)"),
                               QStringLiteral("C:\\study\\in.txt"), QStringLiteral("'quoted' \"twice\"")};
    ASSERT_TRUE(sys::startProgram(touch, names, dir.path()));
    const QDir d(dir.path());
    EXPECT_TRUE(systest::waitUntil([&] {
        // touch works in a process of its own, so its files are polled for, up to the limit given
        // below.
        for (const QString& n : names)
            if (!QFileInfo::exists(d.filePath(n)))
                return false;
        return true;
    }, 20000));
    EXPECT_FALSE(QFileInfo::exists(d.filePath(QStringLiteral("injected"))));
    // Four arguments must give exactly four files; one split at its blank would leave extra names
    // such as "a".
    EXPECT_EQ(d.entryList(QDir::Files).size(), names.size());
}

TEST(StartProgram, MissingProgramIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder is empty, so this path cannot exist.
    EXPECT_FALSE(sys::startProgram(QDir(dir.path()).filePath(QStringLiteral("Decompressor/dcmdjpeg")), {}));
    EXPECT_FALSE(sys::startProgram(QString(), {QStringLiteral("x")}));
}

} // namespace
