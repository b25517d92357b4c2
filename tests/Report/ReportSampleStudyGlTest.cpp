// The report work space with the bundled sample study: two captures laid out,
// an imported picture, arrows, texts and a comment, saved and opened again.
// With SOLVANE_SCREENSHOT_DIR set, the report tab is written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "MainTool/MainToolManager.h"
#include "Report/CaptureList.h"
#include "Report/ImageImport/Layout1SelectDialog.h"
#include "Report/ImageView.h"
#include "Report/ReportExport.h"
#include "Report/ReportSaveDlg.h"
#include "Report/ReportManager.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Report/annotation/TextItem.h"
#include <QGraphicsLineItem>
#include <QTabWidget>
#include <QPainter>
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "fixtures/GlTestSupport.h"

namespace {

// Keeps the event loop turning for at least ms milliseconds, so timers, animations and signals
// queued from other threads are handled, which a plain sleep would hold back. The 10 limits one
// round of events, after which the clock is looked at again.
void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Hands the scene a left press at a point in scene coordinates, without going through a view or
// moving the mouse. No release follows. sendEvent returns after the scene has handled the event,
// so the event can live on the stack and the result can be checked at once.
void Press(DrawScene* scene, QPointF at)
{
    QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
    e.setScenePos(at);
    e.setButton(Qt::LeftButton);
    e.setButtons(Qt::LeftButton);
    QApplication::sendEvent(scene, &e);
}

// Selects a folder in a tree as a click does, once the model has listed it.
bool ClickFolder(QTreeView* tree, const QString& folder)
{
    // The cast is unchecked, so the tree must have a QFileSystemModel as its direct model, with no
    // proxy between.
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    // 3000 tries with a wait of 10 ms give the model at least 30 seconds before the folder counts
    // as not found.
    for (int i = 0; i < 3000; ++i) { // the model lists in a thread of its own: slow on a loaded machine
        const QModelIndex index = model->index(folder);
        if (index.isValid()) {
            // Setting the current index does not emit clicked, so the signal is sent by hand,
            // after the selection is in place as it would be with a mouse.
            tree->setCurrentIndex(index);
            emit tree->clicked(index);
            return true;
        }
        Wait(10);
    }
    return false;
}

} // namespace

// One long run, because the stages feed each other: the captures fill the tree, their files fill
// the page, and the saved page is what gets opened at the end. It needs the sample study and a GL
// device, and is skipped when either is absent.
TEST(ReportSampleStudy, CapturesLaidOutSavedAndOpenedAgain)
{
    // An unset variable has to be tested as well as the file, because an empty path makes QDir
    // look in the current directory.
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString study = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    if (binary.isEmpty() || !QFileInfo(study + "/IM0001").exists())
        GTEST_SKIP() << "sample study not built";
    studytest::StudyEnv env;
    if (!env.deviceValid())
        GTEST_SKIP() << "no GL device";
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    ASSERT_EQ(env.app.LoadStudyPath(study + "/IM0001"), 1);
    solvaneViewer& w = *env.viewer;
    w.resize(1600, 1000);
    w.show();
    w.SwitchWorkspace(1);
    Wait(300);

    // Two captures of the MPR views.
    MPRWidget* mpr = w.GetMPRManager()->GetMPRWidget();
    mpr->GetAxialView()->RenderScene();
    mpr->GetAxialView()->CaptureView();
    Wait(1100); // a capture is named by the second
    mpr->GetCoronalView()->RenderScene();
    mpr->GetCoronalView()->CaptureView();
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    const QString captureDay = env.base.path() + "/Capture-Data/" + day;
    const QStringList patients = QDir(captureDay).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Counted before the import below, which adds an import folder beside the patient's; after
    // that, first() could give the wrong one.
    ASSERT_EQ(patients.size(), 1);
    const QString captures = captureDay + "/" + patients.first();
    const QStringList shots = QDir(captures).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    // Two files also show that the captures did not share a name. Sorting by name keeps shots[0]
    // and shots[1] the same from run to run.
    ASSERT_EQ(shots.size(), 2);

    // The report tab: header from the study, the capture tree and thumbnails.
    w.GetUi().MainTabWidgetContainer->setCurrentIndex(3);
    w.SwitchWorkspace(3);
    ReportWidget* page = w.GetReportManager()->GetReportWidget();
    ReportToolManager* tools = w.GetMainToolManager()->GetReportToolManager();
    ASSERT_TRUE(page && tools);
    EXPECT_FALSE(page->NameEdit()->text().isEmpty());
    ASSERT_TRUE(ClickFolder(page->CaptureTree(), captures));
    // Waiting for the task blocks this thread, so whatever it has queued for the thread is
    // delivered only in the Wait that follows. The row count is right only after both.
    page->ThumbnailTask().waitForFinished();
    Wait(200);
    ASSERT_EQ(page->ThumbnailModel()->rowCount(), 2);
    // value(0) gives an invalid size of width -1 for an icon without pictures, so the check fails
    // instead of reading past the list.
    EXPECT_EQ(page->ThumbnailModel()->item(0)->icon().availableSizes().value(0).width(), 500);

    // Layout 7: both captures dropped, a picture imported into slot 3.
    tools->LayoutGroupButton()->click();
    // The group slides open; a loaded machine may take longer than the animation says.
    for (int waited = 0; waited < 10000 && tools->LayoutButton(7)->height() != 49; waited += 50)
        Wait(50);
    // The loop above gives up after 200 rounds of 50 ms, so a group that never opens is reported
    // here and does not hang the run.
    EXPECT_TRUE(tools->IsLayoutGroupOpen());
    EXPECT_EQ(tools->LayoutButton(7)->height(), 49);
    tools->LayoutButton(7)->click();
    // The button is numbered from 1 and the field from 0, so button 7 gives 6.
    ASSERT_EQ(page->m_nLayout, 6);
    page->SlotView(1)->PlaceDroppedImage(captures + "/" + shots[0]);
    page->SlotView(2)->PlaceDroppedImage(captures + "/" + shots[1]);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(235, 235, 230));
    {
        // The painter lives in a block of its own because it must be finished with the image
        // before the image is saved.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 6));
        p.setBrush(QColor(250, 250, 245));
        p.drawRoundedRect(QRectF(150, 60, 100, 180), 40, 40); // a crown outline
    }
    // Lies outside the capture folder, so a path under import can only be that of a copy.
    const QString png = env.base.filePath("usb/intraoral.png");
    QDir().mkpath(QFileInfo(png).absolutePath());
    ASSERT_TRUE(picture.save(png));
    page->m_strImportFilePath = png;
    {
        Layout7SelectDialog dialog(page, page);
        // The buttons count from 0, so index 2 is slot 3. SlotOk is called directly and the dialog
        // is never run modally, which would wait for a user.
        dialog.m_slotButtons[2]->click();
        dialog.SlotOk();
    }
    ASSERT_EQ(page->SlotPaths(3).size(), 1);
    EXPECT_TRUE(page->SlotPaths(3).first().startsWith(captureDay + "/import/"));

    // Arrows and texts in the scene's frame (its origin lies mid-page).
    DrawScene* scene = page->m_pScene;
    tools->ArrowButton()->click();
    Press(scene, QPointF(-250, -150));
    Press(scene, QPointF(-190, -90));
    scene->SetAnnotationColor(QColor(255, 60, 40)); // as the colour dialog does
    tools->ArrowButton()->click();
    Press(scene, QPointF(250, 160));
    Press(scene, QPointF(170, 110));
    page->m_color = QColor(255, 220, 0);
    tools->TextButton()->click();
    Press(scene, QPointF(-320, -60));
    // Read afresh after each press, because the second text replaces the first in this pointer.
    QGraphicsTextItem* text = scene->m_pNewText;
    ASSERT_NE(text, nullptr);
    text->setPlainText(QStringLiteral("Periapical lesion 46"));
    page->m_color = QColor(20, 60, 160);
    tools->TextButton()->click();
    Press(scene, QPointF(20, 200));
    scene->m_pNewText->setPlainText(QStringLiteral("Implant site 36"));
    scene->clearSelection();
    page->CommentEdit()->setPlainText(
        QStringLiteral("Periapical radiolucency at 46. Planned implant 36: bone height 11 mm. Review in 3 months."));

    // Away to layout 1 and back: images, arrows and texts return.
    tools->LayoutButton(1)->click();
    tools->LayoutButton(7)->click();
    // Counts by type(), so it relies on the arrow and text items keeping the type numbers of their
    // Qt base classes. An item class that overrides type() would no longer be counted.
    int arrows = 0, texts = 0;
    for (QGraphicsItem* i : scene->items()) {
        arrows += i->type() == QGraphicsLineItem::Type;
        texts += i->type() == QGraphicsTextItem::Type;
    }
    EXPECT_EQ(arrows, 2);
    EXPECT_EQ(texts, 2);
    for (int s = 1; s <= 3; ++s)
        EXPECT_TRUE(page->SlotView(s)->HasImage()) << s;

    ASSERT_TRUE(page->SaveReportNamed(QStringLiteral("Consultation")));
    const ReportRecord saved = page->PageRecord();

    // Another page on screen, then the saved one opened from the report list.
    tools->LayoutButton(2)->click();
    // A second report in a different layout: the list then holds more than the one wanted, and
    // opening Consultation has to bring the page back from layout index 1 to 6.
    page->SaveReportNamed(QStringLiteral("Other"));
    const QString reportDay = env.base.path() + "/Report-Data/" + day;
    const QString reports = reportDay + "/" + QDir(reportDay).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
    QTabWidget* tabs = page->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(ClickFolder(page->ReportTree(), reports));
    page->ThumbnailTask().waitForFinished();
    Wait(200);
    // Stays -1 when no name matches, and the assertion below then stops the test before the row is
    // used. The search goes by name, so the order of the list does not matter.
    int row = -1;
    for (int r = 0; r < page->ThumbnailModel()->rowCount(); ++r)
        if (page->ThumbnailModel()->item(r)->text() == QLatin1String("Consultation.jpg"))
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex index = page->ThumbnailModel()->index(row, 0);
    page->ThumbnailList()->setCurrentIndex(index);
    // Set by hand because no mouse press comes before the emitted double click.
    page->ThumbnailList()->m_pressedIndex = index;
    emit page->ThumbnailList()->doubleClicked(index);
    EXPECT_EQ(page->m_nLayout, 6);
    const ReportRecord opened = page->PageRecord();
    // Texts and arrows are compared by number only: coordinates are rounded to six digits in the
    // file and a text's scale is not read back, so the items need not be equal.
    EXPECT_EQ(opened.texts.size(), saved.texts.size());
    EXPECT_EQ(opened.arrows.size(), saved.arrows.size());
    EXPECT_EQ(opened.header.comment, saved.header.comment);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(opened.images[s], saved.images[s]) << s;

    tabs->setCurrentIndex(0);
    ASSERT_TRUE(ClickFolder(page->CaptureTree(), captures));
    page->ThumbnailTask().waitForFinished();
    Wait(400);
    const QString shotsDir = QString::fromLocal8Bit(qgetenv("SOLVANE_SCREENSHOT_DIR"));
    // The checks end here. The pictures are for looking at, and a failed save or PDF does not fail
    // the test.
    if (!shotsDir.isEmpty()) {
        w.grab().save(shotsDir + "/report_tab.png");
        page->Page()->grab().save(shotsDir + "/report_page.png");
        QString reason;
        ReportExport::WritePdf(page->Page(), shotsDir + "/report.pdf", &reason);
        ReportSaveDlg save(page);
        // Shown without exec, which would block until someone closed the dialog.
        save.show();
        save.grab().save(shotsDir + "/save_dialog.png");
        Layout3SelectDialog slotDialog(page, page);
        slotDialog.show();
        slotDialog.m_slotButtons[1]->setChecked(true);
        slotDialog.grab().save(shotsDir + "/slot_dialog.png");
        ReportDelete del(page, page);
        del.show();
        del.grab().save(shotsDir + "/delete_dialog.png");
        tools->ExportDialog()->show();
        tools->ExportDialog()->grab().save(shotsDir + "/export_dialog.png");
        // This dialog is reached through tools and outlives the block, so it is hidden again; the
        // others are locals and go away by themselves.
        tools->ExportDialog()->hide();
    }
}
