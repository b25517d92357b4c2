/*
 * Checks the capture list against real image files in a temporary folder: column order after a
 * fill, removal of selected files, wheel steps and the count for today. The fixture gives each
 * test a new folder and a new widget. Files are written before FillCaptures, because the columns
 * reflect what is on disk at that moment. The recount test works on the capture root instead, with
 * the shared study and the widget's own clock.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "Capture/CaptureListWidget.h"
#include "Capture/CaptureUtility.h"
#include "CaptureTestSupport.h"

using namespace captest;

namespace {

void writeImage(const QString& path, QColor c = Qt::gray)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased first, so "b.BMP" is written as BMP; a suffix other than jpg or
    // bmp gives PNG. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(solidImage(4, 4, c).save(path, suffix == "jpg" ? "JPG" : suffix == "bmp" ? "BMP" : "PNG"));
}

class CaptureList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QObject::connect(&list, &CaptureListWidget::DecreaseCaptureCount, [this] { ++decreases; });
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    void wheel(int delta)
    {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // Sent to the viewport because a Qt scroll area takes its wheel events there.
        QApplication::sendEvent(list.viewport(), &e);
    }

    QTemporaryDir dir;
    CaptureListWidget list;
    int decreases = 0;
};

TEST_F(CaptureList, NewestFirstAndOnlyImageFiles)
{
    for (const char* name : {"090000.jpg", "090001_01.jpg", "090001.jpg", "A.png", "b.BMP"})
        writeImage(file(name));
    // Neither a text file nor a folder with an image suffix may become a column, so seven entries
    // give five.
    ASSERT_TRUE(writeFile(file("notes.txt"), "x"));
    QDir().mkpath(file("folder.jpg"));

    EXPECT_EQ(list.FillCaptures(dir.path(), QSize(800, 400)), 5);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.m_nColumnCount, 5);
    // The order is by name, descending. "090001_01.jpg" comes before "090001.jpg" because it is
    // the later capture of that second, and '_' sorts after '.'.
    const QStringList expected = {"b.BMP", "A.png", "090001_01.jpg", "090001.jpg", "090000.jpg"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(QFileInfo(list.FilePathAt(c)).fileName(), expected[c]) << c;
    EXPECT_FALSE(list.item(0, 0)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    // The width passed in is taken over, but the height is 200 and not the 400 offered.
    EXPECT_EQ(list.size(), QSize(800, 200));
    EXPECT_EQ(list.GetCaptureFolder(), dir.path());
}

TEST_F(CaptureList, AFillShowsTheNewestFiveHundred)
{
    const int n = CaptureListWidget::MaxThumbnails + 3;
    // Four digits with leading zeros make name order equal number order. The three oldest, 0000 to
    // 0002, fall off, so the last column shows 0003.
    for (int i = 0; i < n; ++i)
        writeImage(file(QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0'))));
    EXPECT_EQ(list.FillCaptures(dir.path(), QSize(800, 400)), CaptureListWidget::MaxThumbnails);
    EXPECT_EQ(list.columnCount(), CaptureListWidget::MaxThumbnails);
    EXPECT_EQ(QFileInfo(list.FilePathAt(0)).fileName(), QStringLiteral("%1.png").arg(n - 1, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(QFileInfo(list.FilePathAt(CaptureListWidget::MaxThumbnails - 1)).fileName(), "0003.png");
}

TEST_F(CaptureList, RemovingDeletesEachSelectedCapturesOwnFile)
{
    for (const char* name : {"090000.jpg", "090001.jpg", "090002.jpg", "090003.jpg"})
        writeImage(file(name));
    list.FillCaptures(dir.path(), QSize(800, 400));
    // A capture made after the fill must not shift what a column deletes.
    writeImage(file("090004.jpg"));

    // Columns 0 and 2 show 090003 and 090001; selected right to left.
    list.item(0, 2)->setSelected(true);
    list.item(0, 0)->setSelected(true);
    // Removal must not lose track of columns: once column 0 is gone, column 2 would show
    // 090000.jpg, the wrong file to delete.
    EXPECT_TRUE(list.RemoveSelectedCaptures());
    EXPECT_EQ(QDir(dir.path()).entryList({"*.jpg"}, QDir::Files, QDir::Name),
              QStringList({"090000.jpg", "090002.jpg", "090004.jpg"}));
    EXPECT_EQ(decreases, 2);
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(QFileInfo(list.FilePathAt(0)).fileName(), "090002.jpg");
    EXPECT_EQ(QFileInfo(list.FilePathAt(1)).fileName(), "090000.jpg");

    // Selects the two remaining columns. 090004.jpg is on disk but was never listed, so it
    // survives.
    list.selectAll();
    EXPECT_TRUE(list.RemoveSelectedCaptures());
    EXPECT_EQ(list.columnCount(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.jpg"}, QDir::Files), QStringList{"090004.jpg"});
}

TEST_F(CaptureList, WheelMovesOneColumnAndStopsAtTheEnds)
{
    for (int i = 0; i < 10; ++i)
        writeImage(file(QStringLiteral("%1.png").arg(i)));
    list.FillCaptures(dir.path(), QSize(800, 400));
    list.m_nScrollPos = 10;
    wheel(120); // away from the user, at the end: three columns before it
    EXPECT_EQ(list.m_nScrollPos, 7);
    wheel(120);
    EXPECT_EQ(list.m_nScrollPos, 6);
    // From 6, eight single steps would reach 14; the position stops at 10.
    for (int i = 0; i < 8; ++i)
        wheel(-120);
    EXPECT_EQ(list.m_nScrollPos, 10);
    list.m_nScrollPos = 1;
    wheel(120);
    wheel(120);
    EXPECT_EQ(list.m_nScrollPos, 0);
}

TEST_F(CaptureList, RecountLooksAtTodaysFolderOfThePatientOnly)
{
    setStudy("P9", "Roe^Rick");
    const QDateTime today(QDate(2026, 5, 6), QTime(10, 0, 0));
    list.GetCaptureUtility()->SetClock([today] { return today; });
    // Starts at -1 so that a sink that was never called differs from one called with 0.
    int sink = -1;
    list.SetCountSink([&sink](int n) { sink = n; });
    QDir(captureRoot()).removeRecursively();
    // The first three match both the day and the patient folder. The fourth is from the day
    // before, the fifth belongs to another patient.
    for (const char* name : {"20260506/P9_Roe^Rick/1.jpg", "20260506/P9_Roe^Rick/2.png", "20260506/P9_Roe^Rick/3.bmp",
                             "20260505/P9_Roe^Rick/4.jpg", "20260506/P8_Other/5.jpg"})
        writeImage(captureRoot() + "/" + name);
    EXPECT_EQ(list.UpdateCaptureCount(), 3);
    EXPECT_EQ(sink, 3);
}

} // namespace
