// Every picture the code names by resource path is compiled in. A missing one
// fails quietly: an empty button, a menu entry without its picture, a plain
// cursor, a window without its icon.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString SourceRoot()
{
    return QFile::decodeName(qgetenv("SOLVANE_SOURCE_DIR"));
}

const QRegularExpression kLiteral(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
const QRegularExpression kPicture(QStringLiteral("[A-Za-z0-9)]\\.(png|jpg|jpeg|bmp|ico|svg|gif)$"),
                                  QRegularExpression::CaseInsensitiveOption);

// The pictures one source file names that are not compiled in. A name with a
// root (":/...") stands alone; a bare file name ("Back.png", "Bone
// Group/Bone.png") is joined to the resource folders the same file names,
// directly or through one of its sub-folder names ("TitleBtr Icon").
QStringList MissingPictures(const QString& source)
{
    QStringList literals;
    for (auto it = kLiteral.globalMatch(source); it.hasNext();)
        literals << it.next().captured(1);
    QStringList roots, subs{QString()};
    for (const QString& l : literals) {
        if (l.startsWith(QLatin1String(":/")) && l.endsWith(QLatin1Char('/')))
            roots << l;
        else if (!l.isEmpty() && !l.contains(QLatin1Char('.')) && !l.contains(QLatin1Char(':'))
                 && !l.contains(QLatin1Char('%')) && l.size() < 80)
            subs << (l.endsWith(QLatin1Char('/')) ? l : l + QLatin1Char('/'));
    }
    QStringList missing;
    // Pictures a style sheet in the text names.
    static const QRegularExpression url(QStringLiteral("url\\((:[^)\"%]+)\\)"));
    for (const QString& l : literals)
        for (auto it = url.globalMatch(l); it.hasNext();) {
            const QString path = it.next().captured(1);
            if (kPicture.match(path).hasMatch() && !QFile::exists(path))
                missing << path;
        }
    for (const QString& l : literals) {
        // Wildcards of file filters and suffixes glued to a name elsewhere are no pictures.
        if (!kPicture.match(l).hasMatch() || l.contains(QLatin1Char('*')) || l.contains(QLatin1Char('%'))
            || l.startsWith(QLatin1Char('_')) || l.startsWith(QLatin1Char('.')))
            continue;
        if (l.startsWith(QLatin1String(":/"))) {
            if (!QFile::exists(l))
                missing << l;
            continue;
        }
        // Files on disk (captures, exports) name no resource folder.
        if (roots.isEmpty())
            continue;
        bool found = false;
        for (const QString& root : roots)
            for (const QString& sub : subs)
                found = found || QFile::exists(root + sub + l);
        if (!found)
            missing << roots.first() + l;
    }
    return missing;
}

} // namespace

TEST(ResourceNames, EveryPictureTheCodeNamesIsCompiledIn)
{
    const QString root = SourceRoot();
    if (root.isEmpty())
        GTEST_SKIP() << "SOLVANE_SOURCE_DIR not set";
    int files = 0;
    QStringList missing;
    QDirIterator it(QDir(root).filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++files;
        for (const QString& m : MissingPictures(QString::fromUtf8(f.readAll())))
            missing << QDir(root).relativeFilePath(f.fileName()) + QStringLiteral(": ") + m;
    }
    ASSERT_GT(files, 100);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// The scan itself: what it takes for a named picture and where it looks.
TEST(ResourceNames, TheScanFindsNamesWithAndWithoutTheirFolder)
{
    const QString present = QStringLiteral(":/solvaneViewer/Resources/Panorama/3D Tool/Open/3d Tools/FrontGroup.png");
    ASSERT_TRUE(QFile::exists(present));
    const struct
    {
        const char* name;
        const char* source;
        QStringList missing;
    } cases[] = {
        {"a rooted name present", R"(QIcon(":/solvaneViewer/Resources/Panorama/3D Tool/Open/3d Tools/FrontGroup.png"))",
         {}},
        {"a rooted name absent", R"(QIcon(":/solvaneViewer/Resources/Panorama/none_icon.png"))",
         {QStringLiteral(":/solvaneViewer/Resources/Panorama/none_icon.png")}},
        {"a name below its file's folder", R"(kDir[] = ":/solvaneViewer/Resources/Panorama/3D Tool/"; f("Open/3d Tools/FrontGroup.png");)",
         {}},
        {"through a sub-folder name", R"(kDir[] = ":/solvaneViewer/Resources/Panorama/"; sub = "3D Tool/Open/3d Tools"; f("FrontGroup.png");)",
         {}},
        {"a name absent from its folder", R"(kDir[] = ":/solvaneViewer/Resources/Panorama/"; f("Nothing Group/Back.png");)",
         {QStringLiteral(":/solvaneViewer/Resources/Panorama/Nothing Group/Back.png")}},
        {"a style sheet's picture", R"(sheet("QSlider::handle{background-image: url(:/solvaneViewer/Resources/Common/Knob.png);}"))",
         {QStringLiteral(":/solvaneViewer/Resources/Common/Knob.png")}},
        {"files on disk, filters and suffixes", R"(save(name + ".jpg"); filter("*.png"); f("CT.JPG"); base + "_Normal.png")",
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissingPictures(QString::fromUtf8(c.source)), c.missing) << c.name;
}
