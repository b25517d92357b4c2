/*
 * Tests that project files are written whole or not at all, that names and paths stay inside the
 * folders meant for them, and that the project lists act on the right entry. Each test builds its
 * own folder tree on the real disk, runs one operation and compares what is left with the expected
 * set of files. The list tests drive real dialogs with synthetic mouse and key events, so the
 * dialog must be shown and pending events processed before item rectangles are asked for.
 * Process-wide state that a test changes, such as the file-size limit, the working folder or the
 * message and remove hooks, is put back before later tests run.
 */
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Project/ProjectExport.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectLoadDlg.h"
#include "Project/ProjectPlan.h"
#include "Utils/SafeFileName.h"
#include "fixtures/TempBase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace solvane;

namespace {

// Creates the parent folders first, so callers can name a nested path in one step. The assertion
// inside returns from this helper only: the calling test is marked as failed but carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that can't be opened reads as empty, the same as a file of no bytes. Where presence
// matters, the tests use treeOf or QFileInfo::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 32 by 24 size matters to the remove test, where this picture has to sort behind a 64 by 64
// one.
QImage smallImage(QColor colour)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every file below folder, as paths relative to it.
std::set<QString> treeOf(const QString& folder)
{
    std::set<QString> out;
    QDir dir(folder);
    // The lambda calls itself, so it is held in a std::function and captured by reference; an auto
    // lambda could not name itself here. Folders add no entry of their own, so an empty folder
    // leaves no trace in the result.
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        // Hidden and System bring in dot files, pipes and dangling links. Without them a leftover
        // temporary or a copied pipe would go unnoticed by the exact comparisons below.
        const QFileInfoList entries =
            QDir(dir.filePath(rel)).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& e : entries) {
            const QString r = rel.isEmpty() ? e.fileName() : rel + '/' + e.fileName();
            // A link to a folder is recorded as one entry and not entered, so a link that was
            // copied shows up under its own name and a looping link can't trap the walk.
            if (e.isDir() && !e.isSymLink())
                walk(r);
            else
                out.insert(r);
        }
    };
    walk(QString());
    return out;
}

} // namespace

TEST(ProjectFiles, ImageBesideTheProjectChangesOnlyTheEnding)
{
    // Only the last ending may change: replacing every ".xml" would turn the folder into
    // "/a.jpg.d". The match is case-sensitive, so "p.XML" has no known ending and gets ".jpg"
    // added, giving "p.XML.jpg". The way back from image to project follows the same rule.
    EXPECT_EQ(ProjectImagePath("/a.xml.d/p.xml"), "/a.xml.d/p.jpg");
    EXPECT_EQ(ProjectImagePath("/a/p.XML"), "/a/p.XML.jpg");
    EXPECT_EQ(ProjectFileOfImage("/f/plan.jpg"), "/f/plan.xml");
    EXPECT_EQ(ProjectFileOfImage("/f/A.JPG"), "/f/A.JPG.xml");
}

TEST(ProjectFiles, PatientFolderAndNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* id;
        const char* name;
    };
    // The literal is split before "b" because a hex escape takes every hex digit that follows:
    // "\x1fb" would be read as one escape, not as the control character and a letter.
    const Case cases[] = {{"../..", "x"}, {"12/34", "Doe^John"}, {"1", "a\x01\x1f" "b"}, {"..", ".."}, {"", ""}};
    for (const Case& c : cases) {
        const QString folder = ProjectPatientFolder("/base", "20260101", c.id, c.name);
        EXPECT_TRUE(folder.startsWith("/base/ProjectFiles/20260101/")) << folder.toStdString();
        // What remains after the date must be a single path component. A slash in it would add a
        // level, and "." or ".." would resolve to the date folder or its parent, although the
        // prefix check above still passes.
        const QString part = folder.mid(QStringLiteral("/base/ProjectFiles/20260101/").size());
        EXPECT_FALSE(part.contains('/')) << folder.toStdString();
        EXPECT_NE(part, "..");
        EXPECT_NE(part, ".");
        for (QChar ch : part)
            EXPECT_NE(ch.category(), QChar::Other_Control) << folder.toStdString();
    }
    // Here the rule is stricter than for the patient folder: ".." may not appear anywhere in the
    // name, not just as the whole of it.
    for (const char* typed : {"../../evil", "a/b", "..", "x\x02y"}) {
        const QString name = SafeFileNamePart(typed);
        EXPECT_FALSE(name.contains('/')) << typed;
        EXPECT_FALSE(name.contains("..")) << typed;
    }
}

TEST(ProjectFiles, BothFilesAreWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.xml");
    QString reason;
    ASSERT_TRUE(WriteProjectFiles(path, "<new/>", smallImage(Qt::red), reason)) << reason.toStdString();
    EXPECT_EQ(readFile(path), "<new/>");
    EXPECT_FALSE(QImage(dir.filePath("plan.jpg")).isNull());
    // Comparing the whole tree also proves that no temporary file stays behind after a successful
    // save.
    EXPECT_EQ(treeOf(dir.path()), (std::set<QString>{"plan.xml", "plan.jpg"}));
}

TEST(ProjectFiles, AWriteFailingOnTheDeviceKeepsTheOldProject)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.xml");
    writeFile(path, "<old/>");
    writeFile(dir.filePath("plan.jpg"), "old picture");

    // The file-size limit makes the device refuse the write part-way.
    const QByteArray big(64 * 1024, 'x');
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Ignored, the write past the limit returns an
    // error instead, which is the failure this test needs.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, to 4096 bytes against 65,536 to be written. The hard limit stays,
    // so the process may raise the soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString reason;
    const bool written = WriteProjectFiles(path, big, smallImage(Qt::blue), reason);
    // The limit applies to every file the process writes, so it is lifted before any expectation
    // can report or any other test can save.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(readFile(path), "<old/>");
    EXPECT_EQ(treeOf(dir.path()), (std::set<QString>{"plan.xml", "plan.jpg"})); // no temporary left
}

TEST(ProjectFiles, OversizedFilesAreNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing 65 MiB of data, which keeps the test quick. The
        // inner scope closes the file before it is read.
        ASSERT_TRUE(f.resize(65 * 1024 * 1024));
    }
    QByteArray bytes;
    QString reason;
    EXPECT_FALSE(ReadProjectBytes(path, bytes, reason));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(ProjectFiles, TreeCopySkipsNamesAndPatternsAndFollowsNoLinks)
{
    QTemporaryDir dir;
    const QString study = dir.filePath("study");
    writeFile(study + "/IM1", "1");
    writeFile(study + "/sub/IM2", "2");
    writeFile(study + "/sub/CT.JPG", "skip");
    writeFile(study + "/test.ict", "skip");
    writeFile(dir.filePath("secret/key"), "secret");
    // The link leads out of the study folder. If the copy followed it, "link/key" would turn up in
    // the target.
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), study + "/link"));
    // A pipe left in the study folder would block the copy for good.
    ASSERT_EQ(mkfifo(QFile::encodeName(study + "/sub/pipe").constData(), 0600), 0);
    const QString target = dir.filePath("target");
    // The target already holds a file of the same name with other content, so the check for "2"
    // below proves that the copy overwrites.
    writeFile(target + "/sub/IM2", "old");

    QString reason;
    // "CT.JPG" is skipped although it lies one level down, so the skip list applies at each depth
    // and takes both plain names and wildcard patterns.
    ASSERT_TRUE(CopyTree(study, target, {"CT.JPG", "*.ict"}, reason)) << reason.toStdString();
    EXPECT_EQ(treeOf(target), (std::set<QString>{"IM1", "sub/IM2"}));
    EXPECT_EQ(readFile(target + "/sub/IM2"), "2");

    // The first path does not exist yet and still has to be judged, and a folder counts as inside
    // itself. "study2" shares its leading characters with "study", so a plain prefix comparison
    // would wrongly accept it.
    EXPECT_TRUE(IsInsideFolder(study + "/sub/new", study));
    EXPECT_TRUE(IsInsideFolder(study, study));
    EXPECT_TRUE(IsInsideFolder(study + "/link/x", dir.filePath("secret")));
    EXPECT_FALSE(IsInsideFolder(dir.filePath("study2"), study));
    EXPECT_FALSE(IsInsideFolder(target, study));
}

// What the paths are decides, not how they are spelled: a chain of links,
// ".." after a link (which leaves where the link points), doubled slashes,
// the working folder reached through /proc.
TEST(ProjectFiles, InsideAFolderIsToldByWhatThePathsAre)
{
    QTemporaryDir dir;
    const QString study = dir.filePath("study");
    writeFile(study + "/sub/IM1", "1");
    writeFile(dir.filePath("elsewhere/deep/x"), "x");
    ASSERT_TRUE(QFile::link(study, dir.filePath("b")));
    ASSERT_TRUE(QFile::link(dir.filePath("b"), dir.filePath("a")));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere/deep"), study + "/out"));
    // The working folder belongs to the whole process. It moves to the temporary folder so that
    // /proc/self/cwd leads there, and is put back at the end.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case
    {
        QString path, folder;
        bool inside;
    };
    // Links here run a to b to study, and study/out to elsewhere/deep. So "study/out/../new" goes
    // to elsewhere/deep, up to elsewhere and ends as elsewhere/new: outside study, inside
    // elsewhere. Dropping "out/.." as text would give study/new and the wrong answer.
    const Case cases[] = {
        {dir.filePath("a/sub/new"), study, true},
        {dir.filePath("a"), study, true},
        {study, dir.filePath("a/sub"), false},
        {study + "/out/../new", study, false},
        {study + "/out/../new", dir.filePath("elsewhere"), true},
        {study + "/out/x", dir.filePath("elsewhere/deep"), true},
        {dir.path() + "//study///sub/", study, true},
        {QStringLiteral("/proc/self/cwd/study/sub/IM1"), study, true},
        {QStringLiteral("/proc/self/cwd/elsewhere"), dir.filePath("a"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path.toStdString() << " in " << c.folder.toStdString();
    ASSERT_TRUE(QDir::setCurrent(cwd));
}

TEST(ProjectFiles, ExportTakesOnlyThisPatientsFoldersFromTheInstallation)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("base");
    const QString program = base + "/solvane";
    // Each file holds its own name as content, so a file that is renamed on export can still be
    // recognised by what it contains.
    for (const char* f : {"solvaneViewer", "solvaneViewer.asm", "VolumeShader.asm", "mViewer", "mLink",
                          "translations/solvane_de.qm"})
        writeFile(program + '/' + f, f);
    writeFile(base + "/Config/Config.xml", "c");
    writeFile(base + "/Data/Language/de.qm", "l");
    writeFile(base + "/Data/Implant/model.stl", "not exported");
    writeFile(base + "/Gallery-Data/g.jpg", "g");
    // Both patients get the same set of files, with projects under two dates. Anything of 2_Beta
    // in the staging tree means the patient filter failed, and a missing date means that not every
    // date folder was searched.
    for (const char* p : {"1_Alpha", "2_Beta"}) {
        writeFile(base + "/Capture-Data/20260101/" + p + "/c.jpg", p);
        writeFile(base + "/ProjectFiles/20260102/" + p + "/plan.xml", p);
        writeFile(base + "/ProjectFiles/20260103/" + p + "/plan.jpg", p);
        writeFile(base + "/Report-Data/" + p + "/report.xml", p);
    }

    ExportSources s;
    s.baseFolder = base;
    s.programFolder = program;
    s.executableName = "solvaneViewer";
    s.patientFolder = "1_Alpha";
    const QString staging = dir.filePath("staging");
    // Item targets are relative to the staging folder. The copy is given only a source and a
    // target, so any new name a file gets comes from the list.
    for (const ExportItem& item : BuildExportList(s)) {
        QString reason;
        ASSERT_TRUE(CopyTree(item.source, QDir(staging).filePath(item.target), {}, reason)) << reason.toStdString();
    }
    // The set is compared exactly, so it also states what must stay behind: the implant models,
    // the other patient's files, and mViewer and mLink under their own names.
    const std::set<QString> expected = {
        "solvane/solvaneViewer",
        "solvane/solvaneViewer.asm",
        "solvane/VolumeShader.asm",
        "solvane/translations/solvane_de.qm",
        "solvaneViewer.sh",
        "Config/Config.xml",
        "Data/Language/de.qm",
        "Gallery-Data/g.jpg",
        "Capture-Data/20260101/1_Alpha/c.jpg",
        "ProjectFiles/20260102/1_Alpha/plan.xml",
        "ProjectFiles/20260103/1_Alpha/plan.jpg",
        "Report-Data/1_Alpha/report.xml",
    };
    EXPECT_EQ(treeOf(staging), expected);
    EXPECT_EQ(readFile(staging + "/solvane/solvaneViewer"), "mViewer"); // the portable viewer under its export name

    // A patient part that could climb out of the data folders lists no patient folder.
    s.patientFolder = "..";
    // Only the three kinds of patient folder are checked, since the program and settings items do
    // not depend on the patient. With ".." joined in, "Capture-Data/20260101/.." would mean the
    // data of every patient.
    for (const ExportItem& item : BuildExportList(s))
        EXPECT_FALSE(item.target.startsWith("Capture-Data") || item.target.startsWith("ProjectFiles")
                     || item.target.startsWith("Report-Data"))
            << item.target.toStdString();
}

TEST(ProjectLoadList, RemoveActsOnTheThumbnailUnderTheClick)
{
    test::TempBase base;
    const QString folder = base.filePath("ProjectFiles/20260101/1_Alpha");
    // Sizes differ, so the list's order (largest first) is known: b, then a.
    QDir().mkpath(folder);
    smallImage(Qt::red).save(folder + "/a.jpg");
    QImage(64, 64, QImage::Format_RGB32).save(folder + "/b.jpg", "JPG", 100);
    writeFile(folder + "/a.xml", "a");
    writeFile(folder + "/b.xml", "b");

    ProjectLoad dialog;
    dialog.resize(1013, 548);
    dialog.show();
    dialog.ListFolder(folder);
    QStandardItemModel* model = dialog.m_pThumbModel;
    ASSERT_EQ(model->rowCount(), 2);
    // Items carry their file names from the start, before any thumbnail arrives.
    EXPECT_EQ(model->item(0)->text(), "b.jpg");
    EXPECT_EQ(model->item(1)->text(), "a.jpg");

    SaveListVeiw* list = dialog.m_pListView;
    // Makes b both current and selected, so a removal that used the selection rather than the
    // clicked position would delete the wrong project and fail below.
    list->setCurrentIndex(model->index(0, 0));
    list->selectedIndex(model->index(0, 0)); // b pressed and selected
    QStringList asked;
    // The hook stands in for the question put to the user: it notes the name asked about and
    // answers yes. The name comes without its ending, "a" and not "a.jpg".
    SaveListVeiw::SetRemoveHook([&](const QString& name) {
        asked << name;
        return true;
    });
    // Pending events have to run first, so that the rectangle taken next is where the item really
    // lies when the click arrives.
    QApplication::processEvents();
    const QRect rect = list->visualRect(model->index(1, 0));
    ASSERT_TRUE(rect.isValid());
    QMouseEvent press(QEvent::MouseButtonPress, rect.center(), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // Item views receive mouse events through their viewport, and visualRect gives viewport
    // coordinates, so the press goes there and not to the list itself.
    QApplication::sendEvent(list->viewport(), &press);
    // The hook is static and refers to the local list of names, so it must be gone before this
    // test ends.
    SaveListVeiw::SetRemoveHook(nullptr);

    EXPECT_EQ(asked, QStringList{"a"});
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.xml"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.xml"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->item(0)->text(), "b.jpg");
}

TEST(ProjectLoadList, ThumbnailsOfAnOlderListingAreDropped)
{
    test::TempBase base;
    const QString one = base.filePath("one");
    const QString two = base.filePath("two");
    QDir().mkpath(one);
    QDir().mkpath(two);
    for (int i = 0; i < 5; ++i)
        smallImage(Qt::green).save(QString("%1/p%2.jpg").arg(one).arg(i));
    smallImage(Qt::blue).save(two + "/q.jpg");

    ProjectLoad dialog;
    dialog.ListFolder(one);
    dialog.ListFolder(two); // stops the first task and waits for it
    // A late arrival of the first listing finds a different list.
    dialog.CaptureSetThumbs(0, 0, smallImage(Qt::red));
    // Queued thumbnails arrive through the event loop; these rounds give any stray one its chance
    // to add or rename a row before the list is checked.
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    ASSERT_EQ(dialog.m_pThumbModel->rowCount(), 1);
    EXPECT_EQ(dialog.m_pThumbModel->item(0)->text(), "q.jpg");
    EXPECT_EQ(dialog.ListedFolder(), two);
}

TEST(ProjectLoadList, SimpleListDeleteTellsTheHostItsRowsAndKeepsTheFiles)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << dir.filePath(name);
        smallImage(Qt::gray).save(paths.back());
    }
    // A path without a file gets no row: four paths go in and three rows come out.
    paths << dir.filePath("missing.jpg");
    std::vector<int> told;
    ProjectLoadDlg dlg(paths, nullptr, [&](int row) { told.push_back(row); });
    ASSERT_EQ(dlg.m_pList->count(), 3);
    dlg.m_pList->item(0)->setSelected(true);
    dlg.m_pList->item(2)->setSelected(true);
    dlg.OnDelete();
    // Rows are reported from the highest down, so each number still fits the host's own list as it
    // removes them. Row 0 first would move c from row 2 to row 1.
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
    ASSERT_EQ(dlg.m_pList->count(), 1);
    EXPECT_EQ(dlg.m_pList->item(0)->toolTip(), paths[1]);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFileInfo::exists(paths[i]));

    std::vector<QString> warned;
    // Catches the message in place of a box that would wait for a click. The handler writes to a
    // local vector, so it is reset once exec has returned.
    SetMessageHandler([&](MessageKind, const QString& title, const QString&) {
        warned.push_back(title);
        return QMessageBox::Ok;
    });
    ProjectLoadDlg empty({dir.filePath("none.jpg")});
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
    SetMessageHandler(nullptr);
    EXPECT_EQ(warned, std::vector<QString>{"Error - Initialize"});
}

// A click on a project's thumbnail shows that project's comment in the
// preview; a click on another shows its own.
TEST(ProjectLoadList, AClickOnAThumbnailShowsItsComment)
{
    test::TempBase base;
    const QString folder = base.filePath("ProjectFiles/20260101/1_Alpha");
    QDir().mkpath(folder);
    const std::map<QString, QString> comments = {{"a.jpg", "Implant at 36, bone class D2"},
                                                 {"b.jpg", "Canal traced on the left"}};
    // The map is walked in key order, so a.jpg gets 16 pixels and b.jpg 64, and the larger b is
    // expected on top.
    int size = 16;
    for (const auto& [jpg, comment] : comments) {
        solvane::ProjectPlan plan;
        plan.comment = comment;
        QString reason;
        QImage shot(size, size, QImage::Format_RGB32);
        shot.fill(Qt::gray);
        size *= 4; // sizes differ, so the list's order is fixed
        const QString xml = folder + "/" + QString(jpg).replace(".jpg", ".xml");
        ASSERT_TRUE(WriteProjectFiles(xml, solvane::EncodeProjectPlan(plan, false), shot, reason))
            << reason.toStdString();
    }
    ProjectLoad dialog;
    dialog.resize(1013, 548);
    dialog.show();
    dialog.ListFolder(folder);
    QStandardItemModel* model = dialog.m_pThumbModel;
    ASSERT_EQ(model->rowCount(), 2);
    SaveListVeiw* list = dialog.m_pListView;
    QApplication::processEvents();
    // Going back to row 0 shows that the preview follows each click and does not just keep the
    // latest comment it loaded.
    for (int row : {0, 1, 0}) {
        const QRect rect = list->visualRect(model->index(row, 0));
        ASSERT_TRUE(rect.isValid());
        QMouseEvent press(QEvent::MouseButtonPress, rect.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, rect.center(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        // The expected comment is looked up by the row's file name, so this check holds whichever
        // order the list chose.
        EXPECT_EQ(dialog.label_3->text(), comments.at(model->item(row)->text())) << row;
    }
}

// The thumbnail the user moved to with the arrow keys is the chosen one: the
// preview shows its comment and Load reads its project, not the one the
// mouse pressed last.
TEST(ProjectLoadList, TheArrowKeysChooseTheProjectShownAndLoaded)
{
    test::TempBase base;
    const QString folder = base.filePath("ProjectFiles/20260101/1_Alpha");
    QDir().mkpath(folder);
    // Largest picture first: a, b, c down the list.
    const std::vector<std::pair<QString, QString>> projects = {
        {"a", "Implant at 36, bone class D2"}, {"b", "Canal traced on the left"}, {"c", "Crown on 46"}};
    int size = 64;
    for (const auto& [name, comment] : projects) {
        solvane::ProjectPlan plan;
        plan.comment = comment;
        QString reason;
        QImage shot(size, size, QImage::Format_RGB32);
        shot.fill(Qt::gray);
        size /= 2;
        ASSERT_TRUE(WriteProjectFiles(folder + "/" + name + ".xml", solvane::EncodeProjectPlan(plan, false), shot,
                                      reason))
            << reason.toStdString();
    }
    ProjectLoad dialog;
    dialog.resize(1013, 548);
    dialog.show();
    dialog.ListFolder(folder);
    QStandardItemModel* model = dialog.m_pThumbModel;
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->item(0)->text(), "a.jpg");
    SaveListVeiw* list = dialog.m_pListView;
    QApplication::processEvents();
    const QRect first = list->visualRect(model->index(0, 0));
    ASSERT_TRUE(first.isValid());
    QMouseEvent press(QEvent::MouseButtonPress, first.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, first.center(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    ASSERT_EQ(dialog.label_3->text(), projects[0].second);

    // One mouse press on row 0 comes before these keys and none between them, so code that
    // remembered the pressed item would go on giving a's comment and path.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const auto& [k, row] : steps) {
        QKeyEvent key(QEvent::KeyPress, k, Qt::NoModifier);
        // Keys go to the list itself, not to its viewport as the mouse events do.
        QApplication::sendEvent(list, &key);
        ASSERT_TRUE(list->selectionModel()->isSelected(model->index(row, 0))) << row;
        EXPECT_EQ(dialog.label_3->text().toStdString(), projects[size_t(row)].second.toStdString()) << row;
        EXPECT_EQ(list->SelectedProjectPath().toStdString(),
                  (folder + "/" + projects[size_t(row)].first + ".xml").toStdString());
    }
}
