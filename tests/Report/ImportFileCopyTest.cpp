// The one-slot dialog's copy of files and folder trees, called directly:
// nothing in the program calls it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include "Report/ImageImport/Layout1SelectDialog.h"

namespace {

QStringList& ImportCopyLines()
{
    static QStringList lines;
    return lines;
}

void CollectImportCopyLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg && QByteArray(context.category ? context.category : "") == "solvane.program")
        ImportCopyLines() << text;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Every path below root, relative and sorted, folders ending in "/".
QStringList Tree(const QString& root)
{
    QStringList out;
    const std::function<void(const QString&)> walk = [&](const QString& at) {
        for (const QFileInfo& e : QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot
                                                             | QDir::System,
                                                         QDir::Name)) {
            const QString rel = QDir(root).relativeFilePath(e.absoluteFilePath());
            if (e.isDir() && !e.isSymLink()) {
                out << rel + QLatin1Char('/');
                walk(e.absoluteFilePath());
            } else {
                out << rel;
            }
        }
    };
    walk(root);
    return out;
}

class ImportFileCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath(QStringLiteral("src"));
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(src) && QDir().mkpath(out));
        ASSERT_TRUE(WriteBytes(src + "/a.png", "new picture"));
    }
    QTemporaryDir dir;
    QString src, out;
};

} // namespace

// A file over a file replaces it; into a folder it goes under its own name,
// never over what is there; a link as the target is neither followed nor
// replaced; "." and ".." copy nothing.
TEST_F(ImportFileCopy, FilesGoOverAFileOrIntoAFolder)
{
    ASSERT_TRUE(WriteBytes(out + "/old.png", "old picture"));
    ASSERT_TRUE(WriteBytes(out + "/kept.png", "kept"));
    ASSERT_TRUE(QFile::link(out + "/kept.png", out + "/link.png"));
    ASSERT_TRUE(QDir().mkpath(out + "/taken"));
    ASSERT_TRUE(WriteBytes(out + "/taken/a.png", "already there"));
    struct Case
    {
        const char* name;
        QString source, target;
        bool result;
        QString written; // where the copy lands, when it does
    };
    const Case cases[] = {
        {"over a file", src + "/a.png", out + "/old.png", true, out + "/old.png"},
        {"into a folder", src + "/a.png", out, true, out + "/a.png"},
        {"into a folder holding the name", src + "/a.png", out + "/taken", false, {}},
        {"over a link", src + "/a.png", out + "/link.png", false, {}},
        {"onto nothing", src + "/a.png", out + "/none/b.png", false, {}},
        {"from nothing", src + "/none.png", out, false, {}},
        {"dot", src + "/.", out, true, {}},
        {"dot dot", src + "/..", out, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = Tree(out);
        EXPECT_EQ(Layout1SelectDialog::ImportFileCopy(c.source, c.target), c.result);
        if (!c.written.isEmpty())
            EXPECT_EQ(ReadBytes(c.written), QByteArray("new picture"));
        else
            EXPECT_EQ(Tree(out), before) << "nothing changed";
    }
    EXPECT_EQ(ReadBytes(out + "/taken/a.png"), QByteArray("already there"));
    EXPECT_EQ(ReadBytes(out + "/kept.png"), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(out + "/link.png").isSymLink());
    EXPECT_EQ(Tree(out), (QStringList{"a.png", "kept.png", "link.png", "old.png", "taken/", "taken/a.png"}))
        << "no file left beside the targets";
}

// A folder is copied as a new folder named by its base name, every entry in
// it through the same copy, with the three debugging lines; a linked folder
// inside is not followed, and a target within the source is refused.
TEST_F(ImportFileCopy, AFolderTreeIsCopiedUnderItsBaseName)
{
    const QString tree = dir.filePath(QStringLiteral("scans.2024"));
    ASSERT_TRUE(QDir().mkpath(tree + "/inner"));
    ASSERT_TRUE(WriteBytes(tree + "/one.png", "1"));
    ASSERT_TRUE(WriteBytes(tree + "/.hidden", "h"));
    ASSERT_TRUE(WriteBytes(tree + "/inner/two.png", "2"));
    ASSERT_TRUE(QFile::link(dir.path(), tree + "/up"));

    const QtMessageHandler previous = qInstallMessageHandler(&CollectImportCopyLines);
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.program.debug=true"));
    ImportCopyLines().clear();
    const bool copied = Layout1SelectDialog::ImportFileCopy(tree, out);
    const QStringList lines = ImportCopyLines();
    ImportCopyLines().clear();
    const bool intoItself = Layout1SelectDialog::ImportFileCopy(tree, tree + "/inner");
    const QStringList refusedLines = ImportCopyLines();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_TRUE(copied);
    EXPECT_EQ(Tree(out), (QStringList{"scans/", "scans/.hidden", "scans/inner/", "scans/inner/two.png",
                                      "scans/one.png"}));
    EXPECT_EQ(ReadBytes(out + "/scans/inner/two.png"), QByteArray("2"));
    const QString made = QFileInfo(out + "/scans").absoluteFilePath();
    const QString madeInner = QFileInfo(out + "/scans/inner").absoluteFilePath();
    const QString root = QFileInfo(tree).absoluteFilePath();
    EXPECT_EQ(lines, (QStringList{
                         "SFI Abs Path: " + QFileInfo(dir.path()).absoluteFilePath(),
                         "Mkdir output true",
                         "Copy params:  " + root + "/.hidden " + made,
                         "Copy params:  " + root + "/inner " + made,
                         "SFI Abs Path: " + root,
                         "Mkdir output true",
                         "Copy params:  " + root + "/inner/two.png " + madeInner,
                         "Copy params:  " + root + "/one.png " + made,
                     }));

    EXPECT_FALSE(intoItself);
    EXPECT_TRUE(refusedLines.isEmpty()) << refusedLines.join(" | ").toStdString();
    EXPECT_EQ(Tree(tree), (QStringList{".hidden", "inner/", "inner/two.png", "one.png", "up"}));
}

// A link in the target at the name the folder's copy takes would carry the
// tree out of the target: the copy is refused and nothing goes through it.
TEST_F(ImportFileCopy, ALinkWhereTheFolderWouldBeIsNotFollowed)
{
    const QString tree = dir.filePath(QStringLiteral("scans"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(tree) && QDir().mkpath(elsewhere));
    ASSERT_TRUE(WriteBytes(tree + "/one.png", "1"));
    ASSERT_TRUE(QFile::link(elsewhere, out + "/scans"));
    ASSERT_TRUE(WriteBytes(out + "/plain", "a file"));

    EXPECT_FALSE(Layout1SelectDialog::ImportFileCopy(tree, out));
    EXPECT_TRUE(Tree(elsewhere).isEmpty()) << Tree(elsewhere).join(" ").toStdString();
    EXPECT_TRUE(QFileInfo(out + "/scans").isSymLink());

    // A file at the name is no folder to copy into either.
    ASSERT_TRUE(QFile::remove(out + "/scans"));
    ASSERT_TRUE(QFile::rename(out + "/plain", out + "/scans"));
    EXPECT_FALSE(Layout1SelectDialog::ImportFileCopy(tree, out));
    EXPECT_EQ(ReadBytes(out + "/scans"), QByteArray("a file"));
}
