#include <gtest/gtest.h>

#include "AppMessages.h"
#include "Report/CaptureList.h"
#include "Report/ImageImport/Layout1SelectDialog.h"
#include "Report/ImageView.h"
#include "Report/ReportExport.h"
#include "Report/ReportSaveDlg.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/Arrow.h"
#include "Report/annotation/DrawScene.h"
#include "Report/annotation/TextItem.h"
#include "fixtures/FolderHolder.h"
#include "fixtures/HostileImages.h"
#include "fixtures/TempBase.h"
#include "Utils/ImageFileReader.h"
#include "Settings/ClinicInfoMgr.h"
#include "solvaneApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QDate>
#include <QDir>
#include <QDrag>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QDropEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <array>
#include <cmath>
#include <QTreeView>

using solvane::test::TempBase;

namespace {

// Answers every message box and counts them.
struct Answers
{
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList titles;
    Answers()
    {
        solvane::SetMessageHandler([this](solvane::MessageKind, const QString& title, const QString&) {
            titles << title;
            return answer;
        });
    }
    ~Answers() { solvane::SetMessageHandler({}); }
};

QString WritePicture(const QString& path, int w, int h, QColor c)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    EXPECT_TRUE(img.save(path));
    return path;
}

TextItem* AddText(ReportWidget& page, const QString& text, QPointF at, QColor color = Qt::blue)
{
    auto* t = new TextItem(nullptr);
    t->setPlainText(text);
    QFont f(QStringLiteral("DejaVu Sans"), 14);
    f.setItalic(true);
    t->setFont(f);
    t->setDefaultTextColor(color);
    t->setZValue(1000);
    page.m_pScene->addItem(t);
    t->setPos(at);
    return t;
}

void AddArrow(ReportWidget& page, QPointF tail, QPointF head, QColor color)
{
    DrawScene* s = page.m_pScene;
    s->m_annotationColor = color;
    const int id = s->AddArrowRecord(tail, head, page.m_nLayout, color);
    s->m_dStartX = tail.x();
    s->m_dStartY = tail.y();
    s->m_dEndX = head.x();
    s->m_dEndY = head.y();
    s->CreateArrow()->SetRecordId(id);
}

int CountOf(ReportWidget& page, int type)
{
    int n = 0;
    for (QGraphicsItem* i : page.m_pScene->items())
        n += i->type() == type;
    return n;
}

void Press(DrawScene* scene, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
    e.setScenePos(at);
    e.setButton(button);
    e.setButtons(button);
    QApplication::sendEvent(scene, &e);
}

} // namespace

TEST(ReportArrow, GeometryOfAHorizontalArrow)
{
    Arrow a(100, 100, 200, 100);
    a.setPen(QPen(QBrush(Qt::green), 3.0));
    a.UpdateSelectionPolygon();
    EXPECT_EQ(a.pos(), QPointF(100, 100));
    EXPECT_EQ(a.line(), QLineF(0, 0, 100, 0));
    EXPECT_EQ(a.LineStartInScene(), QPointF(100, 100));
    EXPECT_EQ(a.LineEndInScene(), QPointF(200, 100));
    // The head: two 5-unit barbs 32 degrees either side.
    const QPainterPath path = a.ArrowPath();
    bool upper = false, lower = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        upper |= std::abs(p.x() - 4.24) < 0.01 && std::abs(p.y() + 2.65) < 0.01;
        lower |= std::abs(p.x() - 4.24) < 0.01 && std::abs(p.y() - 2.65) < 0.01;
    }
    EXPECT_TRUE(upper);
    EXPECT_TRUE(lower);
    const QPolygonF band = a.SelectionPolygon();
    EXPECT_EQ(band, QPolygonF({{0, 20}, {0, -20}, {100, -20}, {100, 20}}));
    EXPECT_EQ(a.boundingRect(), QRectF(0, -20, 100, 40));
    // A press 15 beside the middle selects, 25 does not.
    EXPECT_TRUE(a.shape().contains(QPointF(50, 15)));
    EXPECT_FALSE(a.shape().contains(QPointF(50, 25)));
}

TEST(ReportDrawView, RightClicksReachTheSlotUnderThePointer)
{
    const struct { int layout; QPoint p; int slot; } cases[] = {
        {0, {900, 900}, 1},  {1, {100, 100}, 1}, {1, {400, 100}, 2}, {1, {336, 100}, 0}, {1, {100, 552}, 0},
        {2, {400, 100}, 2},  {2, {400, 300}, 3}, {2, {400, 275}, 0}, {3, {100, 300}, 2}, {3, {400, 300}, 3},
        {4, {336, 300}, 3},  {4, {100, 100}, 1}, {4, {400, 100}, 2}, {5, {336, 100}, 1}, {5, {672, 100}, 0},
        {5, {400, 400}, 3},  {6, {100, 100}, 1}, {6, {400, 100}, 2}, {6, {100, 400}, 3}, {6, {400, 400}, 4},
        {6, {336, 400}, 0},  {7, {100, 100}, 0}, {-1, {100, 100}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DrawView::SlotForContextPoint(c.layout, c.p), c.slot)
            << "layout " << c.layout << " at " << c.p.x() << "," << c.p.y();
}

TEST(ReportImport, TakenNamesGetANumber)
{
    TempBase base;
    const QString folder = base.filePath(QStringLiteral("import"));
    QDir().mkpath(folder);
    EXPECT_EQ(LayoutSelectDialog::UniqueTarget(folder, QStringLiteral("name.png")), folder + "/name.png");
    WritePicture(folder + "/name.png", 2, 2, Qt::red);
    EXPECT_EQ(LayoutSelectDialog::UniqueTarget(folder, QStringLiteral("name.png")), folder + "/name_1.png");
    WritePicture(folder + "/name_1.png", 2, 2, Qt::red);
    EXPECT_EQ(LayoutSelectDialog::UniqueTarget(folder, QStringLiteral("name.png")), folder + "/name_2.png");
    EXPECT_EQ(LayoutSelectDialog::UniqueTarget(folder, QStringLiteral("a.b.jpg")), folder + "/a.b.jpg");

    // Two files of one name: both copies kept, each under its own name.
    const QString a = WritePicture(base.filePath("a/scan.png"), 4, 4, Qt::red);
    const QString b = WritePicture(base.filePath("b/scan.png"), 6, 6, Qt::blue);
    QString reason;
    const QString first = LayoutSelectDialog::CopyToImportFolder(a, &reason);
    const QString second = LayoutSelectDialog::CopyToImportFolder(b, &reason);
    const QString day = base.path() + "/Capture-Data/" + QDate::currentDate().toString("yyyyMMdd") + "/import/";
    EXPECT_EQ(first, day + "scan.png");
    EXPECT_EQ(second, day + "scan_1.png");
    EXPECT_EQ(QImage(second).width(), 6);
    EXPECT_TRUE(LayoutSelectDialog::CopyToImportFolder(base.filePath("missing.png"), &reason).isEmpty());
    EXPECT_FALSE(reason.isEmpty());
}

TEST(ReportImport, OnlyTheCheckedSlotReceivesTheCopy)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.Layout7();
    page.m_strImportFilePath = WritePicture(base.filePath("stick/pano.png"), 40, 20, Qt::darkGreen);
    Layout7SelectDialog dialog(&page, &page);
    dialog.m_slotButtons[0]->click();
    dialog.m_slotButtons[2]->click();
    dialog.SlotOk();
    EXPECT_TRUE(page.SlotPaths(1).isEmpty());
    ASSERT_EQ(page.SlotPaths(3).size(), 1);
    EXPECT_TRUE(page.SlotPaths(3).first().contains(QLatin1String("/import/pano.png")));
    EXPECT_NE(page.SlotPaths(3).first(), page.m_strImportFilePath);
    EXPECT_TRUE(answers.titles.isEmpty());

    // A file that cannot be copied places nothing and says so.
    page.m_strImportFilePath = base.filePath("stick/gone.png");
    Layout7SelectDialog again(&page, &page);
    again.m_slotButtons[1]->click();
    again.SlotOk();
    EXPECT_TRUE(page.SlotPaths(2).isEmpty());
    EXPECT_EQ(answers.titles.size(), 1);
}

TEST(ReportLayouts, ImagesStayTextsAndArrowsBelongToTheirLayout)
{
    TempBase base;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    page.Layout7();
    for (int s = 1; s <= 4; ++s)
        page.AppendSlotPath(s, WritePicture(base.filePath(QString("c/%1.png").arg(s)), 80, 40, Qt::gray));
    AddText(page, QStringLiteral("caries"), QPointF(12.7, 40.2));
    AddArrow(page, QPointF(10, 10), QPointF(60, 60), Qt::red);
    ASSERT_EQ(page.m_pScene->m_arrowInfos.size(), 1);

    page.Layout1();
    EXPECT_EQ(page.m_nLayout, 0);
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 0);
    EXPECT_EQ(CountOf(page, QGraphicsLineItem::Type), 0);
    EXPECT_TRUE(page.SlotView(1)->HasImage());
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(page.SlotPaths(s).size(), 1);

    page.Layout7();
    for (int s = 1; s <= 4; ++s)
        EXPECT_TRUE(page.SlotView(s)->HasImage()) << s;
    ASSERT_EQ(CountOf(page, QGraphicsTextItem::Type), 1);
    QGraphicsTextItem* text = nullptr;
    Arrow* arrow = nullptr;
    for (QGraphicsItem* i : page.m_pScene->items()) {
        if (i->type() == QGraphicsTextItem::Type)
            text = static_cast<QGraphicsTextItem*>(i);
        if (auto* a = dynamic_cast<Arrow*>(i))
            arrow = a;
    }
    EXPECT_EQ(text->pos(), QPointF(12, 40)); // whole units
    EXPECT_EQ(text->toPlainText(), QStringLiteral("caries"));
    EXPECT_TRUE(text->font().italic());
    EXPECT_EQ(text->defaultTextColor(), QColor(Qt::blue));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Color(), QColor(Qt::red)); // a red arrow stays red

    // A deleted arrow stays deleted across layouts.
    arrow->setSelected(true);
    page.DeleteSelectedAnnotations();
    EXPECT_TRUE(page.m_pScene->m_arrowInfos.isEmpty());
    page.Layout2();
    page.Layout7();
    EXPECT_EQ(CountOf(page, QGraphicsLineItem::Type), 0);

    // Delete All Annotation empties the texts of every layout too.
    page.Layout3();
    page.m_pScene->DeleteAllAnnotations();
    page.Layout7();
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 0);
}

TEST(ReportLayouts, ClearingTheSceneEndsAnArrowBeingDrawn)
{
    TempBase base;
    ReportWidget page;
    ReportToolManager tools(nullptr, &page);
    tools.ArrowButton()->click();
    EXPECT_TRUE(page.m_pScene->m_bArrowMode);
    Press(page.m_pScene, QPointF(5, 5));
    EXPECT_TRUE(page.m_pScene->m_bDrawing);
    page.Layout2();
    EXPECT_FALSE(page.m_pScene->m_bDrawing);
    EXPECT_EQ(page.m_pScene->m_pRubberLine, nullptr);
    EXPECT_FALSE(tools.ArrowButton()->isChecked());
    Press(page.m_pScene, QPointF(50, 50));
    EXPECT_EQ(CountOf(page, QGraphicsLineItem::Type), 0);
}

TEST(ReportToolPanel, ModesFollowTheButtonsAndEndAfterOnePlacement)
{
    TempBase base;
    ReportWidget page;
    ReportToolManager tools(nullptr, &page);
    DrawScene* s = page.m_pScene;
    tools.ArrowButton()->click();
    EXPECT_TRUE(s->m_bArrowMode);
    tools.TextButton()->click();
    EXPECT_TRUE(s->m_bTextMode);
    EXPECT_FALSE(s->m_bArrowMode);
    EXPECT_FALSE(tools.ArrowButton()->isChecked());
    tools.TextButton()->click(); // off again
    EXPECT_FALSE(s->m_bTextMode);
    EXPECT_FALSE(s->m_bArrowMode);

    tools.ArrowButton()->click();
    Press(s, QPointF(10, 10), Qt::RightButton); // no point from a right press
    EXPECT_FALSE(s->m_bDrawing);
    Press(s, QPointF(10, 10));
    Press(s, QPointF(80, 40));
    EXPECT_EQ(CountOf(page, QGraphicsLineItem::Type), 1);
    EXPECT_FALSE(s->m_bArrowMode);
    EXPECT_FALSE(tools.ArrowButton()->isChecked());
    ASSERT_EQ(s->m_arrowInfos.size(), 1);
    EXPECT_EQ(s->m_arrowInfos[0].startPoint, QPointF(10, 10));
    EXPECT_EQ(s->m_arrowInfos[0].endPoint, QPointF(80, 40));

    tools.TextButton()->click();
    Press(s, QPointF(30, 30), Qt::RightButton); // counts, places nothing, ends the mode
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 0);
    EXPECT_EQ(s->m_nTextCount, 1);
    tools.TextButton()->click();
    Press(s, QPointF(30, 30));
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 1);
    EXPECT_FALSE(s->m_bTextMode);
    EXPECT_FALSE(tools.TextButton()->isChecked());

    // Layout group: seven buttons that switch the page.
    tools.LayoutButton(5)->click();
    EXPECT_EQ(page.m_nLayout, 4);
}

TEST(ReportFilePage, RoundTripThroughTheFile)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    page.Layout3();
    const QString one = WritePicture(base.filePath("c/one.png"), 60, 30, Qt::red);
    const QString three = WritePicture(base.filePath("c/three.png"), 30, 60, Qt::blue);
    page.AppendSlotPath(1, one);
    page.AppendSlotPath(3, three);
    page.SlotView(1)->RestoreImage();
    page.SlotView(3)->RestoreImage();
    TextItem* t = AddText(page, QStringLiteral("line one\nline two"), QPointF(-100.5, 33.25), QColor("#123456"));
    QFont f(QStringLiteral("DejaVu Serif"), 17);
    f.setBold(true);
    f.setStrikeOut(true);
    t->setFont(f);
    AddArrow(page, QPointF(-50, -40), QPointF(70, 20), QColor(255, 0, 0));
    page.NameEdit()->setText(QStringLiteral("Doe^Jane"));
    page.CommentEdit()->setPlainText(QStringLiteral("36 <p> 37 & <b>"));

    ASSERT_TRUE(page.SaveReportNamed(QStringLiteral("visit/../1")));
    EXPECT_EQ(answers.titles.last(), QStringLiteral("Success"));
    EXPECT_FALSE(page.IsPageChanged());
    // The typed name stays inside the patient folder.
    const QString folder = base.path() + "/Report-Data/" + QDate::currentDate().toString("yyyyMMdd");
    QStringList found;
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& f : QDir(folder + "/" + sub).entryList(QDir::Files))
            found << sub + "/" + f;
    ASSERT_EQ(found.size(), 2) << found.join(",").toStdString();
    const QString xml = folder + "/" + found.filter(".xml").first();
    EXPECT_TRUE(QImage(folder + "/" + found.filter(".jpg").first()).size() == QSize(695, 942));

    ReportWidget other;
    other.resize(1200, 1000);
    other.show();
    ASSERT_TRUE(other.loadFile(xml));
    EXPECT_EQ(other.m_nLayout, 2);
    EXPECT_EQ(other.SlotPaths(1), QStringList{one});
    EXPECT_TRUE(other.SlotPaths(2).isEmpty());
    EXPECT_EQ(other.SlotPaths(3), QStringList{three});
    EXPECT_TRUE(other.SlotView(3)->HasImage());
    EXPECT_EQ(other.NameEdit()->text(), QStringLiteral("Doe^Jane"));
    EXPECT_EQ(other.CommentEdit()->toPlainText(), QStringLiteral("36 <p> 37 & <b>"));
    const ReportRecord back = other.PageRecord();
    ASSERT_EQ(back.texts.size(), 1);
    EXPECT_EQ(back.texts[0].text, QStringLiteral("line one\nline two"));
    EXPECT_EQ(QPointF(back.texts[0].x, back.texts[0].y), QPointF(-100.5, 33.25));
    EXPECT_EQ(back.texts[0].fontFamily, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(back.texts[0].pointSize, 17);
    EXPECT_TRUE(back.texts[0].bold);
    EXPECT_TRUE(back.texts[0].strikeOut);
    EXPECT_EQ(back.texts[0].color, QColor("#123456"));
    ASSERT_EQ(back.arrows.size(), 1);
    EXPECT_EQ(back.arrows[0].tail, QPointF(-50, -40));
    EXPECT_EQ(back.arrows[0].head, QPointF(70, 20));
    EXPECT_EQ(back.arrows[0].color, QColor(255, 0, 0));
    EXPECT_FALSE(other.IsPageChanged());

    // The arrow read belongs to the stored layout and keeps its colour.
    other.Layout1();
    other.Layout3();
    ASSERT_EQ(other.PageRecord().arrows.size(), 1);
    EXPECT_EQ(other.PageRecord().arrows[0].color, QColor(255, 0, 0));
}

TEST(ReportFilePage, DamagedFilesLeaveThePageAndForeignRecordsGo)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.Layout2();
    AddText(page, QStringLiteral("keep"), QPointF(1, 2));
    page.CommentEdit()->setPlainText(QStringLiteral("kept"));
    ReportRecord good;
    good.layout = 6;
    const QByteArray bytes = ReportFile::Write(good);
    const struct { const char* name; QByteArray content; } cases[] = {
        {"truncated.xml", bytes.left(bytes.size() - 30)},
        {"damaged.xml", QByteArray("<SceneData><Layout>2</Layout><textItem xCoord=\"1\"")},
        {"garbage.xml", QByteArray("not a report")}};
    for (const auto& c : cases) {
        QFile f(base.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        answers.titles.clear();
        EXPECT_FALSE(page.loadFile(f.fileName())) << c.name;
        EXPECT_EQ(answers.titles.size(), 1) << c.name;
        EXPECT_EQ(page.m_nLayout, 1) << c.name;
        EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 1) << c.name;
        EXPECT_EQ(page.CommentEdit()->toPlainText(), QStringLiteral("kept")) << c.name;
    }
    EXPECT_FALSE(page.loadFile(base.filePath("missing.xml")));

    // A sound file replaces the page, and the texts kept for other layouts
    // (another patient's) do not come back.
    page.Layout5(); // "keep" now lies in layout 2's list
    QFile f(base.filePath("good.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(page.loadFile(f.fileName()));
    EXPECT_EQ(page.m_nLayout, 6);
    page.Layout2();
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 0);
}

TEST(ReportFilePage, AFailedSaveIsReportedAndKeepsTheOldReport)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.CommentEdit()->setPlainText(QStringLiteral("first"));
    ASSERT_TRUE(page.SaveReportNamed(QStringLiteral("r1")));
    const QString folder = base.path() + "/Report-Data/" + QDate::currentDate().toString("yyyyMMdd");
    const QString patient = folder + "/" + QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
    QFile old(patient + "/r1.xml");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // A folder that refuses new files (not for root, who may write anyway),
    // a picture path taken by a folder, and a folder another program keeps
    // locked (the wait gives up when asked): neither file is replaced.
    FolderHolder holder;
    CountedLockWait wait(1);
    const struct { const char* what; std::function<bool()> block; std::function<void()> unblock; } cases[] = {
        {"read-only folder",
         [&] { return QFile::setPermissions(patient, QFile::ReadOwner | QFile::ExeOwner)
                   && !QFileInfo(patient + "/.").isWritable(); },
         [&] { QFile::setPermissions(patient, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }},
        {"picture path is a folder",
         [&] { QFile::remove(patient + "/r1.jpg"); return QDir().mkdir(patient + "/r1.jpg"); },
         [&] { QDir().rmdir(patient + "/r1.jpg"); }},
        {"folder locked by another program",
         [&] { return FolderHolder::Available() && holder.Hold(patient); },
         [&] { holder.Release(); }},
    };
    for (const auto& c : cases) {
        const bool blocked = c.block();
        if (!blocked) {
            c.unblock();
            continue; // root writes into a read-only folder
        }
        page.CommentEdit()->setPlainText(QStringLiteral("second"));
        answers.titles.clear();
        EXPECT_FALSE(page.SaveReportNamed(QStringLiteral("r1"))) << c.what;
        c.unblock();
        EXPECT_TRUE(answers.titles.contains(QStringLiteral("Report Save Failed"))) << c.what;
        EXPECT_FALSE(answers.titles.contains(QStringLiteral("Success"))) << c.what;
        EXPECT_TRUE(page.IsPageChanged()) << c.what;
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), before) << c.what;
        old.close();
    }
}

TEST(ReportFilePage, TheSaveQuestionComesOnlyForAChangedPage)
{
    TempBase base;
    Answers answers;
    answers.answer = QMessageBox::Cancel;
    ReportWidget page;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool asks;
    };
    const Step steps[] = {
        {"new page", [] {}, false},
        {"header filled by the study", [&] { page.RefreshPatientInfo(); }, false},
        {"a text placed", [&] { AddText(page, "t", {1, 1}); page.m_pScene->contentChanged(); }, true},
        {"saved", [&] { page.SaveReportNamed("q"); }, false},
        {"comment typed", [&] { page.CommentEdit()->setPlainText("c"); }, true},
        {"saved again", [&] { answers.answer = QMessageBox::Yes; page.SaveReportNamed("q"); }, false},
        {"layout changed", [&] { page.Layout4(); }, true},
        {"image cleared", [&] { page.SaveReportNamed("q"); page.ClearSlotPaths(2); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        answers.titles.clear();
        answers.answer = QMessageBox::Cancel;
        const bool goOn = page.MaybeSaveReport();
        answers.answer = QMessageBox::Yes;
        EXPECT_EQ(!answers.titles.isEmpty(), s.asks) << s.what;
        EXPECT_EQ(goOn, !s.asks) << s.what; // Cancel stops the open
    }
}

TEST(ReportThumbnails, ScaledIntoTheIconSizeAndStaleOnesDropped)
{
    TempBase base;
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(ReportWidget::ScaleThumbnail(small, QSize(500, 500)).size(), QSize(500, 250));
    QImage big(2000, 1000, QImage::Format_RGB32);
    EXPECT_EQ(ReportWidget::ScaleThumbnail(big, QSize(500, 500)).size(), QSize(500, 250));

    const QString folder = base.path() + "/Capture-Data/20240101/P_1";
    WritePicture(folder + "/a.jpg", 100, 50, Qt::red);
    WritePicture(folder + "/b.bmp", 50, 100, Qt::blue);
    QFile broken(folder + "/c.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    ReportWidget page;
    page.show();
    QTreeView* tree = page.CaptureTree();
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    QModelIndex index = model->index(folder);
    for (int i = 0; i < 200 && !index.isValid(); ++i) {
        QApplication::processEvents();
        index = model->index(folder);
    }
    ASSERT_TRUE(index.isValid());
    tree->setCurrentIndex(index);
    page.FillThumbnails(true);
    const int generation = page.ThumbnailGeneration();
    ASSERT_EQ(page.ThumbnailModel()->rowCount(), 3);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    QStandardItem* first = page.ThumbnailModel()->item(0);
    EXPECT_EQ(first->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(first->icon().availableSizes().value(0), QSize(500, 250));
    EXPECT_EQ(page.ThumbnailModel()->item(2)->text(), QStringLiteral("c.png"));

    // An arrival of an older listing changes nothing.
    QImage stale(10, 10, QImage::Format_RGB32);
    page.CaptureSetThumbs(generation - 1, 0, stale);
    EXPECT_EQ(page.ThumbnailModel()->item(0)->icon().availableSizes().value(0), QSize(500, 250));
    page.CaptureSetThumbs(generation, 0, stale);
    EXPECT_EQ(page.ThumbnailModel()->item(0)->icon().availableSizes().value(0), QSize(10, 10));
    page.CaptureSetThumbs(generation, 7, stale); // beyond the listing
}

namespace {

// A press on a list entry, through the list's viewport as the mouse gives it.
void PressEntry(CaptureList* list, int row, Qt::MouseButton button)
{
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// Makes a folder the tree's current one, as a click on it does.
bool ChooseFolder(QTreeView* tree, const QString& folder)
{
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    QModelIndex index = model->index(folder);
    for (int i = 0; i < 200 && !index.isValid(); ++i) {
        QApplication::processEvents();
        index = model->index(folder);
    }
    tree->setCurrentIndex(index);
    return index.isValid();
}

QStringList EntryNames(ReportWidget& page)
{
    QStringList names;
    for (int r = 0; r < page.ThumbnailModel()->rowCount(); ++r)
        names << page.ThumbnailModel()->item(r)->text();
    return names;
}

} // namespace

// "Remove" of the right-click menu takes the entry under the click, not the
// one selected before it, in the capture tab and in the report tab; No
// keeps the file.
TEST(ReportCaptureList, RemoveTakesTheRightClickedEntry)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 900);
    page.show();
    const QString captures = base.path() + "/Capture-Data/20240101/P_1";
    const QString reports = base.path() + "/Report-Data/20240101/P_1";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WritePicture(captures + "/" + name, 40, 30, Qt::red);
    for (const char* name : {"page1", "page2"}) {
        WritePicture(reports + "/" + name + ".jpg", 40, 30, Qt::blue);
        QFile xml(reports + "/" + name + ".xml");
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write("<Report/>");
    }
    // Chooses the menu's one entry as soon as the menu opens.
    QStringList menus;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menus << menu->actions().value(0)->text();
            menu->setActiveAction(menu->actions().value(0));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        }
    });
    chooser.start(20);
    CaptureList* list = page.ThumbnailList();

    page.m_bCaptureTabActive = true;
    page.m_bReportTabActive = false;
    page.m_strCaptureFolderPath = captures;
    ASSERT_TRUE(ChooseFolder(page.CaptureTree(), captures));
    page.FillThumbnails(true);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    ASSERT_EQ(EntryNames(page), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    PressEntry(list, 0, Qt::LeftButton);
    PressEntry(list, 2, Qt::RightButton);
    EXPECT_EQ(menus, QStringList({"Remove \"c.jpg\""}));
    EXPECT_EQ(answers.titles, QStringList({"Report"}));
    EXPECT_FALSE(QFileInfo::exists(captures + "/c.jpg"));
    EXPECT_TRUE(QFileInfo::exists(captures + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(captures + "/b.jpg"));
    // Listed again, the folder shows the two left.
    ASSERT_TRUE(ChooseFolder(page.CaptureTree(), captures));
    page.FillThumbnails(true);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    EXPECT_EQ(EntryNames(page), QStringList({"a.jpg", "b.jpg"}));

    answers.answer = QMessageBox::No;
    PressEntry(list, 1, Qt::RightButton);
    EXPECT_TRUE(QFileInfo::exists(captures + "/b.jpg"));
    answers.answer = QMessageBox::Yes;

    page.m_bCaptureTabActive = false;
    page.m_bReportTabActive = true;
    page.m_strReportFolderPath = reports;
    ASSERT_TRUE(ChooseFolder(page.ReportTree(), reports));
    page.FillThumbnails(false);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    ASSERT_EQ(EntryNames(page), QStringList({"page1.jpg", "page2.jpg"}));
    PressEntry(list, 0, Qt::LeftButton);
    PressEntry(list, 1, Qt::RightButton);
    chooser.stop();
    EXPECT_FALSE(QFileInfo::exists(reports + "/page2.jpg"));
    EXPECT_FALSE(QFileInfo::exists(reports + "/page2.xml"));
    EXPECT_TRUE(QFileInfo::exists(reports + "/page1.jpg"));
    EXPECT_TRUE(QFileInfo::exists(reports + "/page1.xml"));
    EXPECT_FALSE(EntryNames(page).contains("page2.jpg"));
}

TEST(ReportExportDialog, NamesLoseForbiddenCharacters)
{
    const struct { const char* typed; const char* clean; } cases[] = {
        {"a.b/c:d", "abcd"}, {"x\\y*z", "xyz"}, {"<>|,?\"", ""}, {"tab\there", "tabhere"}, {"..", ""},
        {"Report 1", "Report 1"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportExport::CleanExportName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.clean)) << c.typed;
}

TEST(ReportExportDialog, WritesAPdfWithTextsAndAJpegOfThePage)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    page.NameEdit()->setText(QStringLiteral("Patientname"));
    page.CommentEdit()->setPlainText(QStringLiteral("Distal caries on 36"));
    AddText(page, QStringLiteral("Annotationtext"), QPointF(-50, 0));
    ReportExport dialog(&page);
    dialog.line_filename->setText(QStringLiteral("exp/ort"));
    dialog.chkBox_JPG->setChecked(true);
    dialog.OnBnclickedOK();
    const QString pdf = base.path() + "/Report-Data/export.pdf";
    const QString jpg = base.path() + "/Report-Data/export.jpg";
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(QImage(jpg).size(), QSize(695, 942));
    EXPECT_EQ(answers.titles, QStringList({"Export complete", "Export complete"}));

    // Again: the overwrite question names both files; No writes nothing.
    answers.titles.clear();
    answers.answer = QMessageBox::No;
    dialog.OnBnclickedOK();
    EXPECT_EQ(answers.titles, QStringList({"Save File"}));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"Patientname", "Your Clinic Name", "Comment", "Distal caries on 36", "Annotationtext"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        return;
    p.start(pdfinfo, {pdf});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegExp(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("(A4)"))) << info.toStdString();
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        return;
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                       pdf, base.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QImage shown(base.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 210.0 / 297.0, 0.01);
    // The header (frames and clinic name) is drawn in its top fifth, the
    // empty image frame's middle stays white.
    int dark = 0;
    for (int y = 0; y < shown.height() / 5; ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    EXPECT_GT(qGray(shown.pixel(shown.width() / 4, shown.height() / 2)), 200);
}

// A file that cannot be written is reported by name, the dialog stays open
// and what stood at the path is left as it was.
TEST(ReportExportDialog, AFailedWriteIsReportedAndLeavesWhatWasThere)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    const QString folder = base.path() + "/Report-Data";
    // A folder where each file would go: no file can replace it.
    ASSERT_TRUE(QDir().mkpath(folder + "/blocked.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder + "/blocked.jpg"));
    ReportExport dialog(&page);
    dialog.line_filename->setText(QStringLiteral("blocked"));
    dialog.chkBox_JPG->setChecked(true);
    dialog.show();
    dialog.OnBnclickedOK();
    EXPECT_EQ(answers.titles, QStringList({"Save File", "Export Failed", "Export Failed"}));
    EXPECT_TRUE(QFileInfo(folder + "/blocked.pdf").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/blocked.jpg").isDir());
    EXPECT_TRUE(dialog.isVisible()) << "a failed export keeps the dialog for another name";
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));

    // One of two failing: the other is written and both outcomes are told.
    answers.titles.clear();
    ASSERT_TRUE(QDir(folder).rmdir("blocked.jpg"));
    dialog.OnBnclickedOK();
    EXPECT_EQ(answers.titles, QStringList({"Save File", "Export Failed", "Export complete"}));
    EXPECT_FALSE(QImage(folder + "/blocked.jpg").isNull());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ReportFilePage, PatientTextsAndTypedNamesStayInsideReportData)
{
    TempBase base;
    Answers answers;
    solvaneApp app;
    SetApp(&app);
    app.m_studyInfo.patientId = QStringLiteral("../../outside");
    app.m_studyInfo.patientName = QStringLiteral("Doe/Jane:*?");
    {
        ReportWidget page;
        EXPECT_TRUE(page.SaveReportNamed(QStringLiteral("../../../escaped")));
    }
    SetApp(nullptr);
    const QString root = base.path() + "/Report-Data";
    int inside = 0;
    QDirIterator it(base.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!QFileInfo(f).fileName().contains(QLatin1String("escaped")))
            continue;
        EXPECT_TRUE(f.startsWith(root + "/")) << f.toStdString();
        inside += f.startsWith(root + "/");
        EXPECT_EQ(QDir(root).relativeFilePath(f).count(QLatin1Char('/')), 2) << f.toStdString();
    }
    EXPECT_EQ(inside, 2);
}

// What the report page shows a reader: the whole patient name, and pictures
// no wider than the list they stand in, at a full-HD and a laptop window.
TEST(ReportPageLooks, WholeNameAndThumbnailsInsideTheList)
{
    TempBase base;
    Answers answers;
    solvaneApp app;
    SetApp(&app);
    app.m_studyInfo.patientName = QStringLiteral("SAMPLE^PHANTOM");
    const QString folder = base.path() + "/Capture-Data/20240101/P_1";
    WritePicture(folder + "/wide.jpg", 1200, 600, Qt::red);
    for (const QSize& window : {QSize(1920, 1000), QSize(1280, 720)}) {
        SCOPED_TRACE(window.width());
        ReportWidget page;
        page.resize(window);
        page.show();
        page.RefreshPatientInfo();
        QApplication::processEvents();
        QLineEdit* name = page.NameEdit();
        EXPECT_EQ(name->text(), QStringLiteral("SAMPLE^PHANTOM"));
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width() - 4);

        QTreeView* tree = page.CaptureTree();
        auto* model = static_cast<QFileSystemModel*>(tree->model());
        QModelIndex index = model->index(folder);
        for (int i = 0; i < 200 && !index.isValid(); ++i) {
            QApplication::processEvents();
            index = model->index(folder);
        }
        ASSERT_TRUE(index.isValid());
        tree->setCurrentIndex(index);
        page.FillThumbnails(true);
        page.ThumbnailTask().waitForFinished();
        QApplication::processEvents();
        CaptureList* list = page.ThumbnailList();
        ASSERT_EQ(page.ThumbnailModel()->rowCount(), 1);
        const QRect item = list->visualRect(page.ThumbnailModel()->index(0, 0));
        EXPECT_GT(item.width(), 32);
        EXPECT_LE(item.right(), list->viewport()->width()) << item.width() << " in " << list->viewport()->width();
    }
    SetApp(nullptr);
}

namespace {

// The report page on the screen with its tool panel, driven by the mouse
// over the annotation view; what it shows is read back from the view.
struct ShownPage
{
    TempBase base;
    ReportWidget page;
    ReportToolManager tools{nullptr, &page};
    QWidget* surface = nullptr;

    ShownPage()
    {
        page.resize(1280, 800);
        page.show();
        tools.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tools));
        auto* view = page.findChild<DrawView*>();
        surface = view ? view->viewport() : nullptr;
    }
    void Click(QPoint at) { QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at); }
    void Move(QPoint to)
    {
        QMouseEvent e(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &e);
    }
    void Pick(QPushButton* tool) { QTest::mouseClick(tool, Qt::LeftButton); }
    QImage Screen() const { return surface->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Whether the annotation green shows within radius of at.
bool GreenNear(const QImage& im, QPointF at, int radius = 1)
{
    for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y)
        for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x) {
            if (!im.rect().contains(x, y))
                continue;
            const QRgb c = im.pixel(x, y);
            if (qGreen(c) > 150 && qRed(c) < 110 && qBlue(c) < 110)
                return true;
        }
    return false;
}

// An arrow pointing left with its tip at head: its two arms show beside the
// line, and nothing stands farther out.
void ExpectHeadAt(const QImage& im, QPoint head, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_TRUE(GreenNear(im, QPointF(head.x() + 40, head.y()))) << "the line";
    EXPECT_TRUE(GreenNear(im, QPointF(head.x() + 7, head.y() - 5))) << "upper arm";
    EXPECT_TRUE(GreenNear(im, QPointF(head.x() + 7, head.y() + 5))) << "lower arm";
    EXPECT_FALSE(GreenNear(im, QPointF(head.x() + 40, head.y() - 5))) << "a line wider than drawn";
    EXPECT_FALSE(GreenNear(im, QPointF(head.x() + 7, head.y() - 11), 0));
    EXPECT_FALSE(GreenNear(im, QPointF(head.x() + 7, head.y() + 11), 0));
}

} // namespace

// The arrow tool shows the arrow with its head while it is drawn, the head
// following the pointer, and leaves it there at the second click.
TEST(ReportArrowOnScreen, TheArrowShowsItsHeadWhileDrawnAndAfter)
{
    ShownPage p;
    ASSERT_NE(p.surface, nullptr);
    const QPoint tail(420, 300), head(220, 300);
    p.Pick(p.tools.ArrowButton());
    p.Click(tail);
    p.Move(QPoint(250, 300));
    p.Move(head);
    ExpectHeadAt(p.Screen(), head, "while drawn");
    p.Click(head);
    ExpectHeadAt(p.Screen(), head, "made");
}

// Picking Text while an arrow is half drawn ends the arrow: its rubber line
// goes, the next click places the text, and the next arrow starts where it
// is begun, not at the old first click.
TEST(ReportArrowOnScreen, PickingTextEndsAnArrowBegun)
{
    ShownPage p;
    ASSERT_NE(p.surface, nullptr);
    const QPoint first(200, 150), pointer(300, 200);
    p.Pick(p.tools.ArrowButton());
    p.Click(first);
    p.Move(pointer);
    EXPECT_TRUE(GreenNear(p.Screen(), QPointF(250, 175))) << "the rubber line follows the pointer";

    p.Pick(p.tools.TextButton());
    EXPECT_FALSE(GreenNear(p.Screen(), QPointF(250, 175), 2)) << "the rubber line stays after Text was picked";
    const QPoint textAt(450, 400);
    p.Move(textAt);
    p.Click(textAt);
    QApplication::processEvents();
    const QImage afterText = p.Screen();
    EXPECT_FALSE(GreenNear(afterText, QPointF(325, 275), 2)) << "the click for the text ended the old arrow";
    int texts = 0;
    for (QGraphicsItem* i : p.page.m_pScene->items())
        texts += i->type() == QGraphicsTextItem::Type;
    EXPECT_EQ(texts, 1);

    // The arrow tool again: the arrow runs between its own two clicks.
    p.Pick(p.tools.ArrowButton());
    p.Click(QPoint(100, 450));
    p.Move(QPoint(160, 450));
    p.Click(QPoint(160, 450));
    const QImage after = p.Screen();
    EXPECT_TRUE(GreenNear(after, QPointF(130, 450)));
    EXPECT_FALSE(GreenNear(after, QPointF(180, 300), 2)) << "an arrow from the first arrow's start";
}

// Every press on the page writes where it landed to the page's debugging
// category, which is off unless the logging rules turn it on.
TEST(ReportScene, APressIsWrittenToTheDebuggingCategoryOnlyWhenItIsOn)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category ? context.category : "") == "solvane.report.scene")
                lines << text;
        });
    DrawScene scene;
    const auto press = [&](QPointF at) {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
        e.setScenePos(at);
        e.setButton(Qt::LeftButton);
        e.setButtons(Qt::LeftButton);
        QApplication::sendEvent(&scene, &e);
    };
    press(QPointF(12, 34));
    EXPECT_TRUE(lines.isEmpty()) << "off by default";
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.report.scene.debug=true"));
    press(QPointF(56, 78));
    QLoggingCategory::setFilterRules(QString());
    press(QPointF(90, 12));
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("report scene press"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("56"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("78"))) << lines[0].toStdString();
}

// A text placed before any colour was chosen takes the colour the tool
// panel's swatch shows, the new arrows' green: in black it was all but lost
// on the dark captures it annotates. Once a colour is chosen the swatch and
// the next text show it together.
TEST(ReportTextOnScreen, ANewTextTakesTheColourTheSwatchShows)
{
    ShownPage p;
    ASSERT_NE(p.surface, nullptr);
    // On a dark picture, as a capture is.
    p.page.Layout1();
    p.page.SlotView(1)->PlaceDroppedImage(WritePicture(p.base.filePath("dark.png"), 600, 500, QColor(20, 20, 20)));
    QApplication::processEvents();
    QLabel* swatchLabel = p.tools.findChild<QLabel*>(QStringLiteral("label_ColorState"));
    ASSERT_NE(swatchLabel, nullptr);
    const auto swatch = [&] {
        QApplication::processEvents();
        return QColor(swatchLabel->grab().toImage().pixel(swatchLabel->width() / 2, swatchLabel->height() / 2));
    };
    // The annotation surface as the screen shows it, over the picture.
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint o = p.surface->mapTo(&p.page, QPoint(0, 0));
        return p.page.screen()
            ->grabWindow(p.page.winId(), o.x(), o.y(), p.surface->width(), p.surface->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Of the pixels the text typed at a point changed on the page: how many
    // are near the colour given, and how many are not.
    const auto typeAt = [&](QPoint at, const QString& word, const QColor& colour) {
        const QImage before = onScreen();
        p.Pick(p.tools.TextButton());
        p.Move(at);
        p.Click(at);
        EXPECT_NE(p.page.m_pScene->m_pNewText, nullptr);
        QTest::keyClicks(p.surface, word);
        // A click beside it ends the typing and its frame.
        p.Click(QPoint(600, 460));
        const QImage shown = onScreen();
        // The text cursor, a bar at the end while the text is edited (when
        // it blinks on), is left out: the columns at the right end.
        int right = -1;
        for (int y = at.y() - 10; y < at.y() + 40; ++y)
            for (int x = at.x() - 10; x < at.x() + 120; ++x)
                if (shown.pixel(x, y) != before.pixel(x, y))
                    right = std::max(right, x);
        int near = 0, other = 0;
        for (int y = at.y() - 10; y < at.y() + 40; ++y)
            for (int x = at.x() - 10; x < right - 3; ++x) {
                const QRgb c = shown.pixel(x, y);
                if (c == before.pixel(x, y))
                    continue;
                EXPECT_LT(qGray(before.pixel(x, y)), 40) << "typed on the dark picture";
                // Brighter than the picture, the hue of the colour (its edges
                // blend with the dark).
                const bool bright = std::max({qRed(c), qGreen(c), qBlue(c)}) > 150;
                const bool hue = (qRed(c) > 110) == (colour.red() > 110) && (qGreen(c) > 110) == (colour.green() > 110)
                                 && (qBlue(c) > 110) == (colour.blue() > 110);
                if (bright)
                    (hue ? near : other)++;
            }
        return std::array<int, 2>{near, other};
    };
    const QColor first = swatch();
    EXPECT_EQ(first, QColor(0, 255, 0)) << "the swatch's green at the start";
    const std::array<int, 2> a = typeAt(QPoint(300, 250), QStringLiteral("LESION"), first);
    EXPECT_GT(a[0], 40) << "the text in the swatch's colour";
    EXPECT_EQ(a[1], 0) << "in no other";
    ASSERT_NE(p.page.m_pScene->m_pNewText, nullptr);
    EXPECT_EQ(p.page.m_pScene->m_pNewText->defaultTextColor(), first);

    // Pure red chosen in the colour dialog, with nothing selected.
    p.page.m_pScene->clearSelection();
    QTimer::singleShot(0, [] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()), 120000);
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    p.tools.findChild<QPushButton*>(QStringLiteral("Button_Color"))->click();
    const QColor second = swatch();
    EXPECT_EQ(second, QColor(Qt::red)) << "the swatch shows the chosen red";
    const std::array<int, 2> b = typeAt(QPoint(300, 320), QStringLiteral("ROOT"), second);
    EXPECT_GT(b[0], 40) << "the next text in the swatch's red";
    EXPECT_EQ(b[1], 0) << "in no other";
}

// The delete dialog's three choices and Cancel, through its own buttons:
// what stays on the page is read from the page as it is drawn (red
// pictures, a blue arrow). "Delete All" and "Delete All Images" ask first;
// No to the images' question keeps the dialog open.
TEST(ReportDeleteDialog, EachChoiceClearsWhatItNamesAndNoKeepsEverything)
{
    TempBase base;
    struct Case
    {
        const char* choice; // radio button text, or nullptr for Cancel
        QMessageBox::StandardButton answer;
        bool picturesGone, arrowGone, asked, staysOpen;
    } cases[] = {
        {"Delete All", QMessageBox::Yes, true, true, true, false},
        {"Delete All", QMessageBox::No, false, false, true, false},
        {"Delete All Annotation", QMessageBox::Yes, false, true, false, false},
        {"Delete All Images", QMessageBox::Yes, true, false, true, false},
        {"Delete All Images", QMessageBox::No, false, false, true, true},
        {nullptr, QMessageBox::Yes, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "Cancel");
        Answers answers;
        answers.answer = c.answer;
        ReportWidget page;
        page.resize(1200, 1000);
        page.show();
        page.Layout7();
        for (int s = 1; s <= 4; ++s) {
            page.AppendSlotPath(s, WritePicture(base.filePath(QString("d/%1.png").arg(s)), 80, 40, Qt::red));
            page.SlotView(s)->RestoreImage();
        }
        AddArrow(page, QPointF(100, 100), QPointF(300, 260), Qt::blue);
        QApplication::processEvents();
        const auto shown = [&](bool red) {
            const QImage im = page.Page()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x) {
                    const QRgb p = im.pixel(x, y);
                    n += red ? (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                             : (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60);
                }
            return n;
        };
        ASSERT_GT(shown(true), 100) << "the pictures";
        ASSERT_GT(shown(false), 20) << "the arrow";
        bool stayedOpen = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<ReportDelete*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            driver.stop();
            if (!c.choice) {
                dialog->Cancel_BUtton->click();
                return;
            }
            for (QRadioButton* b : dialog->findChildren<QRadioButton*>())
                if (b->text() == QLatin1String(c.choice))
                    b->click();
            dialog->OK_Button->click();
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                dialog->Cancel_BUtton->click();
        });
        driver.start(10);
        page.ClickedDellAll();
        driver.stop();
        QApplication::processEvents();
        EXPECT_EQ(shown(true) == 0, c.picturesGone);
        EXPECT_EQ(shown(false) == 0, c.arrowGone);
        EXPECT_EQ(!answers.titles.isEmpty(), c.asked);
        EXPECT_EQ(stayedOpen, c.staysOpen);
    }
}

// A picture dragged from the capture list onto slot 2 is shown there: the
// drag starts with a left-button move on the list, which lets the mouse
// through the annotation view to the slots, and the drop gives the mouse
// back to it. The same drop from anything but the list (a file manager's
// drag has no source in the program) is refused and the slot stays empty.
TEST(ReportCaptureList, ADragFromTheListOntoASlotShowsThePicture)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 900);
    page.show();
    page.Layout7();
    const QString captures = base.path() + "/Capture-Data/20240101/P_1";
    WritePicture(captures + "/a.jpg", 80, 60, Qt::red);
    page.m_bCaptureTabActive = true;
    page.m_bReportTabActive = false;
    page.m_strCaptureFolderPath = captures;
    ASSERT_TRUE(ChooseFolder(page.CaptureTree(), captures));
    page.FillThumbnails(true);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    ASSERT_EQ(EntryNames(page), QStringList({"a.jpg"}));
    ImageView* slot = page.SlotView(2);
    ASSERT_TRUE(slot && slot->isVisible());
    QWidget* target = slot->viewport();
    const QPoint centre = target->rect().center();
    const auto redShown = [&] {
        const QImage im = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QRgb p = im.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return n;
    };
    // Enters, moves over and drops on the slot, as the window system passes a drag on.
    const auto dropOnSlot = [&](const QString& path) {
        QMimeData mime;
        mime.setText(path);
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    };

    // From outside the program: refused.
    EXPECT_FALSE(dropOnSlot(captures + "/a.jpg"));
    QApplication::processEvents();
    EXPECT_EQ(redShown(), 0);
    EXPECT_TRUE(page.SlotPaths(2).isEmpty());

    // From the list: the drag runs its own loop; the drop arrives during it.
    CaptureList* list = page.ThumbnailList();
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    bool transparentDuringDrag = false, accepted = false, dropped = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (dropped)
            return;
        dropped = true;
        during.stop();
        transparentDuringDrag = page.View()->testAttribute(Qt::WA_TransparentForMouseEvents);
        accepted = dropOnSlot(captures + "/a.jpg");
        // Ends the drag as the user's Escape would.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(list, &escape);
    });
    during.start(50);
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    const QPoint away = at + QPoint(QApplication::startDragDistance() + 10, 0);
    QMouseEvent move(QEvent::MouseMove, away, list->viewport()->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    during.stop();
    QApplication::processEvents();
    ASSERT_TRUE(dropped) << "the drag started";
    EXPECT_TRUE(transparentDuringDrag) << "the annotations let the drag through";
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(page.View()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "and take the mouse again";
    ASSERT_EQ(page.SlotPaths(2).size(), 1);
    EXPECT_EQ(page.SlotPaths(2).first(), captures + "/a.jpg");
    EXPECT_GT(redShown(), 100) << "the picture in the slot";
}

// The picture a capture's drag carries is read the checked way, within the
// size limit of the page's other pictures: a capture shows it; one beyond the
// limit, or a link to one, carries none; a capture swapped for a FIFO after
// the list was filled carries none and the FIFO is never opened.
TEST(ReportCaptureList, ADraggedCaptureIsReadTheCheckedWay)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 900);
    page.show();
    page.Layout7();
    const QString captures = base.path() + "/Capture-Data/20240101/P_1";
    WritePicture(captures + "/a.jpg", 80, 60, Qt::red);
    // A whole picture, then zeros up to beyond the limit (a sparse file).
    const QString oversized = WritePicture(captures + "/b.jpg", 80, 60, Qt::red);
    {
        QFile f(oversized);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(solvane::kMaxImageFileBytes + 4096));
    }
    ASSERT_TRUE(QFile::link(oversized, captures + "/c.jpg"));
    WritePicture(captures + "/d.jpg", 80, 60, Qt::red);
    page.m_bCaptureTabActive = true;
    page.m_bReportTabActive = false;
    page.m_strCaptureFolderPath = captures;
    ASSERT_TRUE(ChooseFolder(page.CaptureTree(), captures));
    page.FillThumbnails(true);
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    ASSERT_EQ(EntryNames(page), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    // The listed capture d.jpg is swapped for a FIFO.
    ASSERT_TRUE(QFile::remove(captures + "/d.jpg"));
    solvane::test::FifoFeeder fifo(captures + "/d.jpg");
    ASSERT_TRUE(fifo.IsValid());

    CaptureList* list = page.ThumbnailList();
    // The size of the picture the drag of row carries (invalid: none).
    const auto dragOf = [&](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        bool seen = false;
        QSize carried;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            const QList<QDrag*> drags = list->findChildren<QDrag*>();
            if (seen || drags.isEmpty())
                return;
            seen = true;
            during.stop();
            const QPixmap pixmap = drags.last()->pixmap();
            carried = pixmap.isNull() ? QSize() : pixmap.size();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(list, &escape);
        });
        during.start(50);
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        const QPoint away = at + QPoint(QApplication::startDragDistance() + 10, 0);
        QMouseEvent move(QEvent::MouseMove, away, list->viewport()->mapToGlobal(away), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, away, list->viewport()->mapToGlobal(away), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        during.stop();
        QApplication::processEvents();
        EXPECT_TRUE(seen) << "the drag of row " << row << " started";
        return carried;
    };
    EXPECT_EQ(dragOf(0), QSize(300, 225)) << "a capture carries its picture, at the drag's size";
    EXPECT_FALSE(dragOf(1).isValid()) << "beyond the size limit";
    EXPECT_FALSE(dragOf(2).isValid()) << "a link to a file beyond the size limit";
    EXPECT_FALSE(dragOf(3).isValid()) << "a FIFO swapped in";
    EXPECT_EQ(fifo.ReadersSeen(), 0) << "the FIFO was opened";
}

// The header shows the study's texts; a kVp or tube current that was never
// read ("NULL") or is empty shows as blanks, the other fields show "NULL".
TEST(ReportPageHeader, UnreadTubeValuesShowBlanksAndTheOthersNull)
{
    TempBase base;
    solvaneApp app;
    SetApp(&app);
    const auto fieldTexts = [](ReportWidget& page) {
        QStringList texts;
        for (QLineEdit* e : page.findChildren<QLineEdit*>())
            texts << e->text();
        return texts;
    };
    {
        app.m_studyInfo = StudyInfo();
        for (QString* s : {&app.m_studyInfo.patientId, &app.m_studyInfo.patientName, &app.m_studyInfo.age,
                           &app.m_studyInfo.sex, &app.m_studyInfo.studyDate})
            *s = QStringLiteral("NULL");
        app.m_studyInfo.kvp = QStringLiteral("NULL");
        app.m_studyInfo.tubeCurrent = QString();
        ReportWidget page;
        page.RefreshPatientInfo();
        const QStringList texts = fieldTexts(page);
        EXPECT_EQ(texts.count(QString(10, QLatin1Char(' '))), 2) << texts.join('|').toStdString();
        EXPECT_EQ(texts.count(QStringLiteral("NULL")), 5) << texts.join('|').toStdString();
    }
    {
        app.m_studyInfo.kvp = QStringLiteral("120");
        app.m_studyInfo.tubeCurrent = QStringLiteral("7");
        app.m_studyInfo.patientName = QStringLiteral("Doe^Jane");
        ReportWidget page;
        page.RefreshPatientInfo();
        const QStringList texts = fieldTexts(page);
        EXPECT_TRUE(texts.contains(QStringLiteral("120")));
        EXPECT_TRUE(texts.contains(QStringLiteral("7")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Doe^Jane")));
        EXPECT_EQ(texts.count(QString(10, QLatin1Char(' '))), 0);
    }
    SetApp(nullptr);
}

// Coming back to the report work space refills the header only for another
// study: what the user typed into it (or a report opened from the list
// brought) stays while the same study is open.
TEST(ReportPageHeader, TypedHeaderTextsStayUntilAnotherStudyOpens)
{
    TempBase base;
    solvaneApp app;
    SetApp(&app);
    app.m_studyInfo.patientId = QStringLiteral("P-17");
    app.m_studyInfo.patientName = QStringLiteral("Doe^Jane");
    app.m_studyInfo.age = QStringLiteral("041Y");
    ReportWidget page;
    page.show();
    page.RefreshPatientInfo(); // the work space entered
    QLineEdit* name = page.NameEdit();
    ASSERT_EQ(name->text(), QStringLiteral("Doe^Jane"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Doe^Janet"));
    ASSERT_EQ(name->text(), QStringLiteral("Doe^Janet"));

    page.RefreshPatientInfo(); // left and entered again, same study
    EXPECT_EQ(name->text(), QStringLiteral("Doe^Janet"));

    app.m_studyInfo.patientId = QStringLiteral("P-18");
    app.m_studyInfo.patientName = QStringLiteral("Roe^Rick");
    page.RefreshPatientInfo(); // entered with another study open
    EXPECT_EQ(name->text(), QStringLiteral("Roe^Rick"));
    SetApp(nullptr);
}

// The clinic's name, address and phone number on the page are those of the
// settings when the report work space is entered, also after a change in
// the settings dialog.
TEST(ReportPageHeader, TheClinicTextsFollowTheSettings)
{
    TempBase base;
    ClinicInfoMgr* clinic = ClinicInfoMgr::GetInstance();
    const QString name = clinic->GetClinicName(), address = clinic->GetClinicAddress(),
                  phone = clinic->GetClinicPhoneNum();
    clinic->SetClinicName(QStringLiteral("Harbour Dental"));
    ReportWidget page;
    page.show();
    page.RefreshPatientInfo();
    const auto shown = [&page] {
        QStringList texts;
        for (QLabel* l : page.Page()->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    };
    EXPECT_TRUE(shown().contains(QStringLiteral("Harbour Dental")));
    clinic->SetClinicName(QStringLiteral("Hillside Clinic"));
    clinic->SetClinicAddress(QStringLiteral("3 Hill Lane"));
    clinic->SetClinicPhoneNum(QStringLiteral("555-0101"));
    page.RefreshPatientInfo(); // the work space entered again
    const QStringList texts = shown();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hillside Clinic"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("3 Hill Lane")));
    EXPECT_TRUE(texts.contains(QStringLiteral("555-0101")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Harbour Dental")));
    clinic->SetClinicName(name);
    clinic->SetClinicAddress(address);
    clinic->SetClinicPhoneNum(phone);
}

// The comment box takes 300 characters: the 301st typed, or a paste that
// goes past them, is cut off and the cursor stays at the end.
TEST(ReportPageHeader, TheCommentStopsAtThreeHundredCharacters)
{
    TempBase base;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    QTextEdit* box = page.CommentEdit();
    box->setFocus();
    const QString typed = QString(299, QLatin1Char('a'));
    box->setPlainText(typed);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("b"));
    EXPECT_EQ(box->toPlainText(), typed + "b") << "300 stay as typed";
    QTest::keyClicks(box, QStringLiteral("c"));
    EXPECT_EQ(box->toPlainText(), typed + "b") << "the 301st is cut";
    EXPECT_EQ(box->textCursor().position(), 300);
    // A paste in the middle that makes it longer keeps the first 300.
    box->setPlainText(QStringLiteral("start"));
    QTextCursor c = box->textCursor();
    c.setPosition(2);
    box->setTextCursor(c);
    QApplication::clipboard()->setText(QString(400, QLatin1Char('x')));
    QTest::keySequence(box, QKeySequence::Paste);
    const QString pasted = box->toPlainText();
    EXPECT_EQ(pasted.size(), 300);
    EXPECT_TRUE(pasted.startsWith(QStringLiteral("stxx")));
    EXPECT_EQ(box->textCursor().position(), 300);
}

// Print: the print dialog's file printer, landscape chosen in the dialog,
// gets the page in portrait on A4 with its texts and its picture; a
// cancelled dialog prints nothing.
TEST(ReportPrint, ThePagePrintsInPortraitOnA4WithItsTextsAndPicture)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 1000);
    page.show();
    page.Layout1();
    page.AppendSlotPath(1, WritePicture(base.filePath("p/one.png"), 80, 60, Qt::red));
    page.SlotView(1)->RestoreImage();
    page.NameEdit()->setText(QStringLiteral("Patientname"));
    AddText(page, QStringLiteral("Annotationtext"), QPointF(-50, 0));
    const QString pdf = base.filePath("printed.pdf");
    // Answers the dialog: the file printer, the file, landscape; or Cancel.
    bool cancel = true, seen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        driver.stop();
        seen = true;
        if (cancel) {
            dialog->reject();
            return;
        }
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QLatin1String("PDF")))
                    printers->setCurrentIndex(i);
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        dialog->printer()->setOutputFileName(pdf);
        dialog->printer()->setPageOrientation(QPageLayout::Landscape);
        dialog->accept();
    });
    driver.start(20);
    page.Print();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "cancelled: nothing printed";
    cancel = false;
    seen = false;
    driver.start(20);
    page.Print();
    driver.stop();
    ASSERT_TRUE(seen);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << answers.titles.join('|').toStdString();
    EXPECT_TRUE(answers.titles.isEmpty()) << "no failure reported";

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler tools not installed";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"Patientname", "Annotationtext"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                       pdf, base.filePath(QStringLiteral("printed"))});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QImage shown(base.filePath(QStringLiteral("printed.png")));
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 210.0 / 297.0, 0.01) << "portrait A4";
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    EXPECT_GT(red, 50) << "the picture printed";
}

// Delete while a text of the page is being written takes the character
// after the cursor, as in any text box; the text stays on the page.
// Outside writing, Delete still takes the selected annotations.
TEST(ReportAnnotationKeys, DeleteInAnEditedTextErasesACharacterNotTheText)
{
    TempBase base;
    ReportWidget page;
    ReportToolManager tools(nullptr, &page);
    page.resize(1200, 1000);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Keys reach the page only in the active window.
    QApplication::setActiveWindow(&page);
    QGraphicsView* view = page.View();
    DrawScene* s = page.m_pScene;
    tools.TextButton()->click();
    const QPoint at = view->mapFromScene(QPointF(30, 30));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(CountOf(page, QGraphicsTextItem::Type), 1);
    QGraphicsTextItem* text = nullptr;
    for (QGraphicsItem* i : s->items())
        if (i->type() == QGraphicsTextItem::Type)
            text = static_cast<QGraphicsTextItem*>(i);
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(view->viewport(), QStringLiteral("abc"));
    ASSERT_EQ(text->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(view->viewport(), Qt::Key_Home);
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    ASSERT_EQ(CountOf(page, QGraphicsTextItem::Type), 1) << "the text went with the key";
    EXPECT_EQ(text->toPlainText(), QStringLiteral("bc"));

    // Writing ended, the text selected: Delete takes it.
    text->clearFocus();
    text->setSelected(true);
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(CountOf(page, QGraphicsTextItem::Type), 0);
}

// A colour picked with several annotations selected recolours each of them,
// and an arrow keeps its new colour when its layout comes back.
TEST(ReportAnnotationColour, EverySelectedAnnotationTakesThePickedColour)
{
    TempBase base;
    ReportWidget page;
    ReportToolManager tools(nullptr, &page);
    page.resize(1200, 1000);
    page.show();
    page.Layout2();
    AddArrow(page, QPointF(10, 10), QPointF(60, 60), Qt::green);
    AddArrow(page, QPointF(100, 10), QPointF(160, 60), Qt::green);
    TextItem* text = AddText(page, QStringLiteral("root"), QPointF(40, 120), Qt::black);
    for (QGraphicsItem* i : page.m_pScene->items())
        i->setSelected(true);
    ASSERT_EQ(page.m_pScene->selectedItems().size(), 3);

    QPushButton* colour = tools.findChild<QPushButton*>(QStringLiteral("Button_Color"));
    ASSERT_NE(colour, nullptr);
    // The user picks pure red in the colour dialog.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()), 120000);
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        dialog->setCurrentColor(Qt::red);
        dialog->accept();
    });
    colour->click();

    std::vector<Arrow*> arrows;
    for (QGraphicsItem* i : page.m_pScene->items())
        if (auto* a = dynamic_cast<Arrow*>(i))
            arrows.push_back(a);
    ASSERT_EQ(arrows.size(), 2u);
    for (Arrow* a : arrows)
        EXPECT_EQ(a->Color(), QColor(Qt::red));
    EXPECT_EQ(text->defaultTextColor(), QColor(Qt::red));

    page.Layout1();
    page.Layout2();
    int red = 0;
    for (QGraphicsItem* i : page.m_pScene->items())
        if (auto* a = dynamic_cast<Arrow*>(i))
            red += a->Color() == QColor(Qt::red);
    EXPECT_EQ(red, 2);
}

// A report opened from the report list leaves the list a report list:
// "Remove" on another report there deletes that report's two files, and a
// capture of the same name in the capture folder chosen before stays.
TEST(ReportCaptureList, AfterOpeningAReportRemoveStillTakesAReport)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    page.resize(1200, 900);
    page.show();
    const QString captures = base.path() + "/Capture-Data/20240101/P_1";
    const QString reports = base.path() + "/Report-Data/20240101/P_1";
    WritePicture(captures + "/page2.jpg", 40, 30, Qt::red);
    for (const char* name : {"page1", "page2"}) {
        WritePicture(reports + "/" + name + ".jpg", 40, 30, Qt::blue);
        QFile xml(reports + "/" + name + ".xml");
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write("<Report/>");
    }
    QTimer chooser; // takes the menu's one entry as soon as the menu opens
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().value(0));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        }
    });
    chooser.start(20);
    // The capture folder clicked first, then the report tab and its folder.
    ASSERT_TRUE(ChooseFolder(page.CaptureTree(), captures));
    emit page.CaptureTree()->clicked(page.CaptureTree()->currentIndex());
    QTabWidget* tabs = page.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(ChooseFolder(page.ReportTree(), reports));
    emit page.ReportTree()->clicked(page.ReportTree()->currentIndex());
    page.ThumbnailTask().waitForFinished();
    QApplication::processEvents();
    ASSERT_EQ(EntryNames(page), QStringList({"page1.jpg", "page2.jpg"}));

    CaptureList* list = page.ThumbnailList();
    // A double click opens page1: press, release, double click, release.
    PressEntry(list, 0, Qt::LeftButton);
    const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, first, list->viewport()->mapToGlobal(first), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &twice);
    QMouseEvent up(QEvent::MouseButtonRelease, first, list->viewport()->mapToGlobal(first), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &up);
    PressEntry(list, 1, Qt::RightButton);
    chooser.stop();
    EXPECT_TRUE(QFileInfo::exists(captures + "/page2.jpg")) << "a capture was deleted";
    EXPECT_FALSE(QFileInfo::exists(reports + "/page2.jpg"));
    EXPECT_FALSE(QFileInfo::exists(reports + "/page2.xml"));
    EXPECT_TRUE(QFileInfo::exists(reports + "/page1.jpg"));
    EXPECT_EQ(EntryNames(page), QStringList({"page1.jpg"}));
}

namespace {

// Runs step on the report's name dialog once its own event loop has it up.
void OnSaveDialog(std::function<void(ReportSaveDlg*)> step)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        auto* dialog = qobject_cast<ReportSaveDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        step(dialog);
    });
    poll->start();
}

void TypeName(ReportSaveDlg* d, const QString& name)
{
    d->line_filename->selectAll();
    QTest::keyClick(d->line_filename, Qt::Key_Backspace);
    QTest::keyClicks(d->line_filename, name);
}

// The report files of that name below the base folder.
QStringList ReportsNamed(const QString& base, const QString& name)
{
    QStringList found;
    QDirIterator it(base, {name + ".xml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// The name dialog of a report save: it proposes the time as "hhmmss"; OK
// saves under the typed name; an empty name is refused with its message and
// the dialog stays, as it does on Enter; Cancel, Escape and the window's
// close button save nothing and keep the name the page had.
TEST(ReportSaveDialog, OkSavesUnderTheTypedNameAndEveryOtherWayOutSavesNothing)
{
    TempBase base;
    Answers answers;
    ReportWidget page;
    QString proposed;
    OnSaveDialog([&](ReportSaveDlg* d) {
        proposed = d->line_filename->text();
        TypeName(d, QStringLiteral("first visit"));
        QTest::mouseClick(d->btn_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(page.saveAs());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-2][0-9][0-5][0-9][0-5][0-9]$")).match(proposed).hasMatch())
        << proposed.toStdString();
    EXPECT_EQ(ReportsNamed(base.path(), QStringLiteral("first visit")).size(), 1);

    const struct
    {
        const char* way;
        std::function<void(ReportSaveDlg*)> leave;
    } ways[] = {
        {"Cancel", [](ReportSaveDlg* d) { QTest::mouseClick(d->btn_Cancel, Qt::LeftButton); }},
        {"Escape", [](ReportSaveDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"the close button", [](ReportSaveDlg* d) { d->close(); }},
    };
    for (const auto& w : ways) {
        OnSaveDialog([&](ReportSaveDlg* d) {
            TypeName(d, QStringLiteral("not saved"));
            w.leave(d);
        });
        EXPECT_FALSE(page.saveAs()) << w.way;
        EXPECT_TRUE(ReportsNamed(base.path(), QStringLiteral("not saved")).isEmpty()) << w.way;
        EXPECT_EQ(page.m_strSaveFileName, QStringLiteral("first visit")) << w.way;
    }

    bool stayedOnEmpty = false, stayedOnEnter = false;
    answers.titles.clear();
    OnSaveDialog([&](ReportSaveDlg* d) {
        TypeName(d, QString());
        QTest::mouseClick(d->btn_OK, Qt::LeftButton);
        stayedOnEmpty = d->isVisible();
        TypeName(d, QStringLiteral("second visit"));
        QTest::keyClick(d->line_filename, Qt::Key_Return);
        stayedOnEnter = d->isVisible();
        QTest::mouseClick(d->btn_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(page.saveAs());
    EXPECT_TRUE(answers.titles.contains(QStringLiteral("File name is empty")))
        << answers.titles.join(", ").toStdString();
    EXPECT_TRUE(stayedOnEmpty) << "an empty name closed the dialog";
    EXPECT_TRUE(stayedOnEnter) << "Enter closed the dialog";
    EXPECT_EQ(ReportsNamed(base.path(), QStringLiteral("second visit")).size(), 1);
}
