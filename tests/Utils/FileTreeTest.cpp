#include <gtest/gtest.h>

#include "Utils/FileTree.h"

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

namespace {

void writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray readBytes(const QByteArray& path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<none>";
    return f.readAll();
}

bool present(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

bool isLink(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Names in a folder by their bytes (Qt's listing leaves out names that are not UTF-8).
std::set<QByteArray> namesIn(const QByteArray& folder)
{
    std::set<QByteArray> out;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..")
                out.insert(e->d_name);
        ::closedir(d);
    }
    return out;
}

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
        writeBytes(p + "/keep.txt", "keep");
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
        EXPECT_FALSE(present(link));
        EXPECT_EQ(readBytes(keep + "/keep.txt"), "keep");
    }

    // A real folder with links to the outside, names that are not UTF-8 and a FIFO.
    const QByteArray tree = at("tree");
    ASSERT_EQ(::mkdir(tree.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((tree + "/sub").constData(), 0755), 0);
    ASSERT_EQ(::symlink(keep.constData(), (tree + "/sub/toFolder").constData()), 0);
    ASSERT_EQ(::symlink((keep + "/keep.txt").constData(), (tree + "/toFile").constData()), 0);
    writeBytes(tree + "/sub/IM\xff\xfe", "slice");
    ASSERT_EQ(::mkdir((tree + "/\xe9t\xe9").constData(), 0755), 0);
    writeBytes(tree + "/\xe9t\xe9/x", "x");
    ASSERT_EQ(::mkfifo((tree + "/pipe").constData(), 0600), 0);
    QString why;
    EXPECT_TRUE(RemoveTreeNative(tree, &why)) << why.toStdString();
    EXPECT_FALSE(present(tree));
    EXPECT_EQ(readBytes(keep + "/keep.txt"), "keep");
    EXPECT_TRUE(RemoveTree(QFile::decodeName(at("never-there")))); // nothing there is nothing to do
}

TEST_F(FileTreeTest, CopyReplacesWholeOrNotAtAllAndFitsTheLongestName)
{
    const QByteArray keep = precious();
    const QByteArray source = at("source");
    writeBytes(source, QByteArray(3 * 1024 * 1024 + 7, 'a'));
    ::chmod(source.constData(), 0755);

    // The longest name a folder takes: no suffix may be added to it.
    const QByteArray longest = at(QByteArray(255, 'n').constData());
    QString why;
    ASSERT_TRUE(CopyFileNative(source, longest, &why)) << why.toStdString();
    EXPECT_EQ(readBytes(longest).size(), 3 * 1024 * 1024 + 7);
    struct stat st;
    ASSERT_EQ(::stat(longest.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a program copied keeps its right to run";

    // A link at the target is replaced, what it points to stays.
    const QByteArray link = at("link");
    ASSERT_EQ(::symlink((keep + "/keep.txt").constData(), link.constData()), 0);
    ASSERT_TRUE(CopyFileNative(source, link, &why)) << why.toStdString();
    EXPECT_FALSE(isLink(link));
    EXPECT_EQ(readBytes(keep + "/keep.txt"), "keep");

    // A source that is not a regular file, or is gone, leaves the old target
    // and no temporary beside it.
    const QByteArray old = at("old");
    writeBytes(old, "old");
    const QByteArray pipe = at("pipe");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const std::set<QByteArray> before = namesIn(QFile::encodeName(dir.path()));
    for (const QByteArray& bad : {pipe, at("gone"), keep}) {
        why.clear();
        EXPECT_FALSE(CopyFileNative(bad, old, &why)) << bad.toStdString();
        EXPECT_TRUE(why.contains(QFile::decodeName(bad))) << why.toStdString();
        EXPECT_EQ(readBytes(old), "old");
    }
    EXPECT_EQ(namesIn(QFile::encodeName(dir.path())), before);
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
        writeBytes(f + "/new.txt", content);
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
             writeBytes(target + "/old/x", "x");
         }},
        {"a file", [&] { writeBytes(target, "file"); }},
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(keep.constData(), target.constData()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveTreeNative(target);
        c.make();
        const QByteArray f = fresh(target, c.what);
        QString why;
        ASSERT_TRUE(ReplaceWithFolder(f, target, &why)) << why.toStdString();
        EXPECT_FALSE(isLink(target));
        EXPECT_EQ(namesIn(target), std::set<QByteArray>{"new.txt"});
        EXPECT_EQ(readBytes(target + "/new.txt"), c.what);
        EXPECT_FALSE(present(f));
        EXPECT_EQ(namesIn(keep), std::set<QByteArray>{"keep.txt"});
    }
    // Nothing but the target and the folder it links to is left.
    EXPECT_EQ(namesIn(QFile::encodeName(dir.path())), (std::set<QByteArray>{"miniViewer", "precious"}));

    // A move that must not replace refuses an existing name.
    const QByteArray a = at("a");
    writeBytes(a, "a");
    QString why;
    EXPECT_FALSE(RenameNoReplace(a, target + "/new.txt", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(RenameNoReplace(a, at("b"), &why));
    EXPECT_EQ(readBytes(at("b")), "a");
}
