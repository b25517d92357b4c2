// The report page belongs to its patient: an arrow, a text and a comment on
// the first study's page are gone from the page of the study opened next.
#include "SampleWindow.h"

#include <QGraphicsView>
#include <QTest>
#include <QTextEdit>

#include "App/StudyFixture.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "Report/ReportManager.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"

namespace sessiontest {
namespace {

class ReportNextStudy : public StudiesWindow
{
protected:
    ReportWidget* Page() const { return window->GetReportManager()->GetReportWidget(); }
    ReportToolManager* Tools() const { return window->GetMainToolManager()->GetReportToolManager(); }
    QWidget* Drawn() const { return Page()->View()->viewport(); }
};

// Pixels of a part of the page that differ between two pictures of it.
int Differing(const QImage& a, const QImage& b, const QRect& part)
{
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24;
        }
    return n;
}

TEST_F(ReportNextStudy, TheNextStudysPageShowsNothingOfThePreviousPatient)
{
    ASSERT_NO_FATAL_FAILURE(OpenStudy(BuiltData() + "/SampleStudy/IM0001"));
    ClickTab(3);
    ASSERT_TRUE(Page()->isVisible());
    QApplication::setActiveWindow(window.get());
    Settle(100);
    const QRect marks(At(Drawn(), 0.1, 0.05), At(Drawn(), 0.75, 0.3));
    const QImage blank = ShotOf(Drawn());

    Tools()->ArrowButton()->click();
    Click(Drawn(), At(Drawn(), 0.15, 0.25));
    Click(Drawn(), At(Drawn(), 0.45, 0.1));
    Settle();
    Tools()->TextButton()->click();
    Click(Drawn(), At(Drawn(), 0.55, 0.2));
    QTest::keyClicks(Drawn(), QStringLiteral("Caries 36"));
    Click(Drawn(), At(Drawn(), 0.8, 0.8));
    Page()->CommentEdit()->setFocus();
    QTest::keyClicks(Page()->CommentEdit(), QStringLiteral("Recall in 6 months"));
    Settle();
    const QImage marked = ShotOf(Drawn());
    ASSERT_GT(Differing(marked, blank, marks), 100) << "the arrow and the text show on the page";

    // The open button is off in the report work space: the clinician leaves it.
    ClickTab(0);
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom())));
    ClickTab(3);
    ASSERT_TRUE(Page()->isVisible());
    Settle(100);
    const QImage next = ShotOf(Drawn());
    EXPECT_EQ(Differing(next, blank, marks), 0) << "the previous patient's arrow and text are on the page";
    EXPECT_TRUE(Page()->CommentEdit()->toPlainText().isEmpty()) << Page()->CommentEdit()->toPlainText().toStdString();
    // A page of nothing has nothing to save.
    EXPECT_FALSE(Page()->IsPageChanged());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

} // namespace
} // namespace sessiontest
