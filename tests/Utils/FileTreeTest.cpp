#include <gtest/gtest.h>

#include "Utils/FileTree.h"
#include "fixtures/NativeFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace solvane;
using namespace solvane::test;

namespace {

class FileTreeTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray at(const char* name) const { return QFile::encodeName(dir.path()) + '/' + name; }
    // A folder outside the tree that links point into, with a file that must survive.
    QByteArray precious()
    {
        const QByteArray p = at("precious");
        ::mkdir(p.constData(), 0755);
        EXPECT_TRUE(WriteBytes(p + "/keep.txt", "keep"));
        return p;
    }
};

} // namespace

TEST_F(FileTreeTest, RemovingNeverFollowsALinkAndTakesEveryName)
{
    const QByteArray keep = precious();
    // A link in the place of the folder goes itself, also when named with a trailing slash.
    for (const char* spelling : {"", "/"}) {
        const QByteArray link = at("staging");
        ASSERT_EQ(::symlink(keep.constData(), link.constData()), 0);
        EXPECT_TRUE(RemoveTreeNative(link + spelling));
        EXPECT_FALSE(Present(link));
        EXPECT_EQ(ReadBytes(keep + "/keep.txt"), "keep");
    }

    // A real folder with links to the outside, names that are not UTF-8 and a FIFO.
    const QByteArray tree = at("tree");
    ASSERT_EQ(::mkdir(tree.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((tree + "/sub").constData(), 0755), 0);
    ASSERT_EQ(::symlink(keep.constData(), (tree + "/sub/toFolder").constData()), 0);
    ASSERT_EQ(::symlink((keep + "/keep.txt").constData(), (tree + "/toFile").constData()), 0);
    ASSERT_TRUE(WriteBytes(tree + "/sub/IM\xff\xfe", "slice"));
    ASSERT_EQ(::mkdir((tree + "/\xe9t\xe9").constData(), 0755), 0);
    ASSERT_TRUE(WriteBytes(tree + "/\xe9t\xe9/x", "x"));
    ASSERT_EQ(::mkfifo((tree + "/pipe").constData(), 0600), 0);
    QString why;
    EXPECT_TRUE(RemoveTreeNative(tree, &why)) << why.toStdString();
    EXPECT_FALSE(Present(tree));
    EXPECT_EQ(ReadBytes(keep + "/keep.txt"), "keep");
    EXPECT_TRUE(RemoveTree(QFile::decodeName(at("never-there")))); // nothing there is nothing to do
}

TEST_F(FileTreeTest, CopyReplacesWholeOrNotAtAllAndFitsTheLongestName)
{
    const QByteArray keep = precious();
    const QByteArray source = at("source");
    ASSERT_TRUE(WriteBytes(source, QByteArray(3 * 1024 * 1024 + 7, 'a')));
    ::chmod(source.constData(), 0755);

    // The longest name a folder takes: no suffix may be added to it.
    const QByteArray longest = at(QByteArray(255, 'n').constData());
    QString why;
    ASSERT_TRUE(CopyFileNative(source, longest, &why)) << why.toStdString();
    EXPECT_EQ(ReadBytes(longest).size(), 3 * 1024 * 1024 + 7);
    struct stat st;
    ASSERT_EQ(::stat(longest.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a program copied keeps its right to run";

    // A link at the target is replaced, what it points to stays.
    const QByteArray link = at("link");
    ASSERT_EQ(::symlink((keep + "/keep.txt").constData(), link.constData()), 0);
    ASSERT_TRUE(CopyFileNative(source, link, &why)) << why.toStdString();
    EXPECT_FALSE(IsLink(link));
    EXPECT_EQ(ReadBytes(keep + "/keep.txt"), "keep");

    // A source that is not a regular file, or is gone, leaves the old target
    // and no temporary beside it.
    const QByteArray old = at("old");
    ASSERT_TRUE(WriteBytes(old, "old"));
    const QByteArray pipe = at("pipe");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const std::set<QByteArray> before = FilesBelow(QFile::encodeName(dir.path()), false);
    for (const QByteArray& bad : {pipe, at("gone"), keep}) {
        why.clear();
        EXPECT_FALSE(CopyFileNative(bad, old, &why)) << bad.toStdString();
        EXPECT_TRUE(why.contains(QFile::decodeName(bad))) << why.toStdString();
        EXPECT_EQ(ReadBytes(old), "old");
    }
    EXPECT_EQ(FilesBelow(QFile::encodeName(dir.path()), false), before);
    // A folder that is not there names where it looked.
    EXPECT_FALSE(CopyFileNative(source, at("no/such/file"), &why));
    EXPECT_TRUE(why.contains(QFile::decodeName(at("no/such")))) << why.toStdString();
}

TEST_F(FileTreeTest, AFolderTakesThePlaceOfAFolderAFileOrALink)
{
    const QByteArray keep = precious();
    const auto fresh = [&](const QByteArray& beside, const QByteArray& content) {
        QString why;
        const QByteArray f = CreateFolderBeside(beside, &why);
        EXPECT_FALSE(f.isEmpty()) << why.toStdString();
        EXPECT_TRUE(WriteBytes(f + "/new.txt", content));
        return f;
    };
    const QByteArray target = at("miniViewer");
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a folder", [&] {
             ::mkdir(target.constData(), 0755);
             ::mkdir((target + "/old").constData(), 0755);
             ASSERT_TRUE(WriteBytes(target + "/old/x", "x"));
         }},
        {"a file", [&] { ASSERT_TRUE(WriteBytes(target, "file")); }},
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(keep.constData(), target.constData()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTreeNative(target);
        c.make();
        const QByteArray f = fresh(target, c.what);
        QString why;
        ASSERT_TRUE(ReplaceWithFolder(f, target, &why)) << why.toStdString();
        EXPECT_FALSE(IsLink(target));
        EXPECT_EQ(FilesBelow(target, false), std::set<QByteArray>{"new.txt"});
        EXPECT_EQ(ReadBytes(target + "/new.txt"), c.what);
        EXPECT_FALSE(Present(f));
        EXPECT_EQ(FilesBelow(keep, false), std::set<QByteArray>{"keep.txt"});
    }
    // Nothing but the target and the folder it links to is left.
    EXPECT_EQ(FilesBelow(QFile::encodeName(dir.path()), false), (std::set<QByteArray>{"miniViewer", "precious"}));

    // A move that must not replace refuses an existing name.
    const QByteArray a = at("a");
    ASSERT_TRUE(WriteBytes(a, "a"));
    QString why;
    EXPECT_FALSE(RenameNoReplace(a, target + "/new.txt", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(RenameNoReplace(a, at("b"), &why));
    EXPECT_EQ(ReadBytes(at("b")), "a");
}
