// The report's PDF, JPEG and print are the page as drawn: the dashed frame
// of the arrow or text selected on the screen stays on the screen.
#include "SampleWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "Report/ReportExport.h"
#include "Report/ReportManager.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Utils/BaseFolder.h"

namespace sessiontest {
namespace {

class ReportOutputAsDrawn : public SampleWindow
{
protected:
    ReportWidget* Page() const { return window->GetReportManager()->GetReportWidget(); }
    ReportToolManager* Tools() const { return window->GetMainToolManager()->GetReportToolManager(); }
    QPushButton* Tool(const char* name) const
    {
        auto* b = Tools()->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_TRUE(b && b->isVisible()) << name;
        return b;
    }
    QWidget* Drawn() const { return Page()->View()->viewport(); }

    // The export button, the name typed and PDF and JPEG ticked, OK.
    void Export(const QString& name)
    {
        messages.clear();
        WhenModal([name](QWidget* modal) {
            auto* dialog = qobject_cast<ReportExport*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->line_filename->setText(name);
            dialog->chkBox_PDF->setChecked(true);
            dialog->chkBox_JPG->setChecked(true);
            dialog->btn_OK->click();
        });
        Tool("Button_Pdf")->click();
        Settle(100);
        EXPECT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
        for (const QString& m : messages)
            EXPECT_TRUE(m.startsWith(QLatin1String("Export complete"))) << m.toStdString();
    }

    // The print button, the dialog's file printer on this file, Print.
    void Print(const QString& pdf)
    {
        WhenModal([pdf](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                for (int i = 0; i < printers->count(); ++i)
                    if (printers->itemText(i).contains(QLatin1String("PDF")))
                        printers->setCurrentIndex(i);
            if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(pdf);
            dialog->printer()->setOutputFileName(pdf);
            dialog->accept();
        });
        Tool("Button_Print")->click();
        Settle(100);
        ASSERT_TRUE(QFileInfo::exists(pdf)) << messages.join(" | ").toStdString();
    }

    // A PDF's page as poppler draws it.
    QImage PdfPage(const QString& pdf) const
    {
        const QString out = QFileInfo(pdf).absolutePath() + "/" + QFileInfo(pdf).completeBaseName() + "-page";
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                 out});
        // However long a busy machine makes it take: a hung one is for the
        // test command's limit to stop.
        EXPECT_TRUE(p.waitForFinished(-1));
        return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
    }
    static QString Folder() { return solvane::AppBaseFolder() + QStringLiteral("/Report-Data/"); }
};

// The pixels where two pictures of one page differ.
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24;
        }
    return n;
}

// An arrow and a text on the page; exported and printed with each selected
// and with nothing selected: the files are alike, the screen keeps the
// selection drawn after each.
TEST_F(ReportOutputAsDrawn, ExportAndPrintLeaveTheSelectionOnTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm not installed";
    ClickTab(3);
    ASSERT_TRUE(Page()->isVisible());
    QApplication::setActiveWindow(window.get());
    Settle(100);
    const QPoint tail = At(Drawn(), 0.15, 0.25), head = At(Drawn(), 0.45, 0.1);
    Tools()->ArrowButton()->click();
    Click(Drawn(), tail);
    Click(Drawn(), head);
    Settle();
    Tools()->TextButton()->click();
    const QPoint text = At(Drawn(), 0.55, 0.2);
    Click(Drawn(), text);
    QTest::keyClicks(Drawn(), QStringLiteral("Caries 36"));
    // A click beside ends the writing and leaves nothing selected.
    const QPoint empty = At(Drawn(), 0.8, 0.8);
    Click(Drawn(), empty);
    Settle();
    ASSERT_EQ(Page()->m_pScene->items().size(), 2);
    ASSERT_TRUE(Page()->m_pScene->selectedItems().isEmpty());
    const QImage plainShot = ShotOf(Drawn());
    Export(QStringLiteral("plain"));
    Print(base.filePath(QStringLiteral("plain-print.pdf")));
    const QImage plainJpg = QImage(Folder() + "plain.jpg").convertToFormat(QImage::Format_RGB32);
    const QImage plainPdf = PdfPage(Folder() + "plain.pdf");
    const QImage plainPrint = PdfPage(base.filePath(QStringLiteral("plain-print.pdf")));
    ASSERT_FALSE(plainJpg.isNull() || plainPdf.isNull() || plainPrint.isNull());

    const struct
    {
        const char* name;
        QPoint at;
    } selections[] = {{"arrow", (tail + head) / 2}, {"text", text + QPoint(12, 8)}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        Click(Drawn(), empty);
        Click(Drawn(), s.at);
        Settle();
        ASSERT_EQ(Page()->m_pScene->selectedItems().size(), 1);
        const QImage selectedShot = ShotOf(Drawn());
        ASSERT_GT(Differing(selectedShot, plainShot), 20) << "the selection shows on the screen";
        const QString name = QString::fromLatin1(s.name);
        Export(name);
        Print(base.filePath(name + "-print.pdf"));
        EXPECT_EQ(Differing(QImage(Folder() + name + ".jpg").convertToFormat(QImage::Format_RGB32), plainJpg), 0);
        EXPECT_EQ(Differing(PdfPage(Folder() + name + ".pdf"), plainPdf), 0);
        EXPECT_EQ(Differing(PdfPage(base.filePath(name + "-print.pdf")), plainPrint), 0);
        // The screen is as it was: the same item selected, its frame drawn.
        Settle();
        EXPECT_EQ(Page()->m_pScene->selectedItems().size(), 1);
        EXPECT_EQ(Differing(ShotOf(Drawn()), selectedShot), 0);
    }
}

} // namespace
} // namespace sessiontest
