// The report page belongs to its patient: an arrow, a text and a comment on
// the first study's page are gone from the page of the study opened next,
// never without a question while unsaved, and stay on a crop or the same
// study opened again.
#include "SampleWindow.h"

#include <QDirIterator>
#include <QGraphicsView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "Report/ReportSaveDlg.h"

#include "App/StudyFixture.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "Report/ReportManager.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"

namespace sessiontest {
namespace {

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

class ReportNextStudy : public StudiesWindow
{
protected:
    ReportWidget* Page() const { return window->GetReportManager()->GetReportWidget(); }
    ReportToolManager* Tools() const { return window->GetMainToolManager()->GetReportToolManager(); }
    QWidget* Drawn() const { return Page()->View()->viewport(); }
    QRect Marks() const { return QRect(At(Drawn(), 0.1, 0.05), At(Drawn(), 0.75, 0.3)); }

    // The sample study open on the report page; blank is the empty page.
    void OpenOnThePage()
    {
        ASSERT_NO_FATAL_FAILURE(OpenStudy(BuiltData() + "/SampleStudy/IM0001"));
        ClickTab(3);
        ASSERT_TRUE(Page()->isVisible());
        QApplication::setActiveWindow(window.get());
        Settle(100);
        blank = ShotOf(Drawn());
    }

    // An arrow, a text and a comment put on the page; marked is its picture.
    void MarkThePage()
    {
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
        marked = ShotOf(Drawn());
        ASSERT_GT(Differing(marked, blank, Marks()), 100) << "the arrow and the text show on the page";
    }

    // The page as shown on the report tab.
    QImage PageShown()
    {
        ClickTab(3);
        EXPECT_TRUE(Page()->isVisible());
        Settle(100);
        return ShotOf(Drawn());
    }

    // The report files written below the program's folder.
    QStringList ReportsWritten() const
    {
        QStringList found;
        QDirIterator it(base.path() + "/Report-Data", {QStringLiteral("*.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QImage blank, marked;
};

// Answers the real boxes and dialogs as they come up, as a user would: the
// report's question with reportAnswer, its name dialog with a name and OK,
// the crop dialog with a narrower span and OK, any other box with Yes or OK. seen keeps the
// texts of the boxes in order.
class Answering
{
public:
    explicit Answering(QMessageBox::StandardButton reportAnswer = QMessageBox::Cancel) : m_answer(reportAnswer)
    {
        solvane::SetMessageHandler({});
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Answer(); });
        m_poll.start();
    }
    ~Answering() { m_poll.stop(); }

    static QString ReportQuestion()
    {
        return QCoreApplication::translate("ReportWidget", "Do you want to save your changes?");
    }
    QStringList seen;

private:
    void Answer()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !top->isVisible())
            return;
        if (auto* name = qobject_cast<ReportSaveDlg*>(top)) {
            seen << QStringLiteral("(name)");
            name->line_filename->selectAll();
            QTest::keyClick(name->line_filename, Qt::Key_Backspace);
            QTest::keyClicks(name->line_filename, QStringLiteral("visit one"));
            name->btn_OK->click();
        } else if (auto* crop = qobject_cast<DicomCropDialog*>(top)) {
            seen << QStringLiteral("(crop)");
            crop->m_pAxialSlider->setSpan(20, 79);
            crop->ui.Btn_Ok->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(top)) {
            seen << box->text();
            QAbstractButton* button = box->text() == ReportQuestion() ? box->button(m_answer)
                                      : box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                                      : box->button(QMessageBox::Ok);
            ASSERT_NE(button, nullptr) << box->text().toStdString();
            button->click();
        }
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_poll;
};

// Opening another study over a page never saved asks as the report's own
// close asks. Cancel keeps the study and its page and writes nothing; No
// opens the next study on an empty page and writes nothing; Yes saves the
// page under the patient it belongs to, then opens the next study on an
// empty page.
class ReportAnswer : public ReportNextStudy, public ::testing::WithParamInterface<QMessageBox::StandardButton>
{
};

TEST_P(ReportAnswer, TheNextStudysPageShowsNothingOfThePreviousPatient)
{
    const QString next = studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom());
    ASSERT_FALSE(next.isEmpty());
    const QMessageBox::StandardButton answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const QString first = app.m_strStudyPath;
    const QString patientFolder = solvane::SafeFileNamePart(app.m_studyInfo.patientId) + QLatin1Char('_')
                                  + solvane::SafeFileNamePart(app.m_studyInfo.patientName);

    // The open button is off in the report work space: the clinician leaves it.
    ClickTab(0);
    sample = next;
    QStringList seen;
    {
        Answering user(answer);
        window->GetUi().m_btnMainOpen->click();
        Settle(300);
        seen = user.seen;
    }
    ASSERT_FALSE(seen.isEmpty()) << "no question before the unsaved page went";
    EXPECT_EQ(seen.first(), Answering::ReportQuestion());
    const QImage shown = PageShown();
    const QStringList written = ReportsWritten();
    if (answer == QMessageBox::Cancel) {
        EXPECT_EQ(seen.size(), 1) << seen.join(" | ").toStdString();
        EXPECT_EQ(app.m_strStudyPath, first) << "Cancel did not keep the open study";
        EXPECT_LT(Differing(shown, marked, Marks()), 20) << "Cancel did not keep the page";
        EXPECT_EQ(Page()->CommentEdit()->toPlainText(), QStringLiteral("Recall in 6 months"));
        EXPECT_TRUE(Page()->IsPageChanged()) << "the kept page no longer counts as unsaved";
        EXPECT_TRUE(written.isEmpty()) << written.join(" | ").toStdString();
        return;
    }
    EXPECT_EQ(app.m_strStudyPath, next);
    EXPECT_EQ(Differing(shown, blank, Marks()), 0) << "the previous patient's arrow and text are on the page";
    EXPECT_TRUE(Page()->CommentEdit()->toPlainText().isEmpty()) << Page()->CommentEdit()->toPlainText().toStdString();
    // A page of nothing has nothing to save.
    EXPECT_FALSE(Page()->IsPageChanged());
    if (answer == QMessageBox::No) {
        EXPECT_EQ(seen.size(), 1) << seen.join(" | ").toStdString();
        EXPECT_TRUE(written.isEmpty()) << written.join(" | ").toStdString();
        return;
    }
    EXPECT_EQ(seen.mid(1), (QStringList{QStringLiteral("(name)"),
                                        QCoreApplication::translate("ReportWidget", "Report save complete")}));
    ASSERT_EQ(written.size(), 1) << written.join(" | ").toStdString();
    EXPECT_TRUE(written.first().endsWith("/" + patientFolder + "/visit one.xml")) << written.first().toStdString();
    QFile file(written.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("Recall in 6 months"));
    EXPECT_TRUE(saved.contains("Caries 36"));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReportAnswer, ::testing::Values(QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes),
                         [](const ::testing::TestParamInfo<QMessageBox::StandardButton>& info) {
                             return std::string(info.param == QMessageBox::Cancel ? "Cancel"
                                                : info.param == QMessageBox::No   ? "No"
                                                                                  : "Yes");
                         });

// A page saved has nothing to lose: the next study drops it unasked.
TEST_F(ReportNextStudy, ASavedPageGoesWithoutAQuestion)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const QString next = studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom());
    ASSERT_FALSE(next.isEmpty());
    Answering user;
    ASSERT_TRUE(Page()->saveAs());
    ASSERT_EQ(ReportsWritten().size(), 1);
    EXPECT_FALSE(Page()->IsPageChanged());
    ClickTab(0);
    user.seen.clear();
    sample = next;
    window->GetUi().m_btnMainOpen->click();
    Settle(300);
    EXPECT_TRUE(user.seen.isEmpty()) << user.seen.join(" | ").toStdString();
    EXPECT_EQ(app.m_strStudyPath, next);
    EXPECT_EQ(Differing(PageShown(), blank, Marks()), 0) << "the previous patient's page is on the next study";
}

// The same study read again is the same patient's: a crop (the first, and
// one over a crop, which reads the whole study first) and the same folder
// opened again keep every mark and the comment, and ask nothing.
TEST_F(ReportNextStudy, ACropOrTheSameStudyAgainKeepsThePage)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const auto voxels = [this] {
        return qint64(app.m_volumeInfo.dims[0]) * app.m_volumeInfo.dims[1] * app.m_volumeInfo.dims[2];
    };
    const qint64 whole = voxels();
    Answering user;
    for (const char* how : {"crop", "crop again", "same study again"}) {
        SCOPED_TRACE(how);
        ClickTab(0);
        user.seen.clear();
        if (std::string(how) == "same study again") {
            window->GetUi().m_btnMainOpen->click();
            Settle(300);
            EXPECT_TRUE(user.seen.isEmpty()) << user.seen.join(" | ").toStdString();
        } else {
            Panel()->m_pDicomCropButton->click();
            Settle(300);
            EXPECT_TRUE(user.seen.contains(QStringLiteral("(crop)"))) << user.seen.join(" | ").toStdString();
            EXPECT_FALSE(user.seen.contains(Answering::ReportQuestion()));
            EXPECT_LT(voxels(), whole) << "the study was not cropped";
        }
        ASSERT_EQ(app.m_bStudyLoaded, 1);
        EXPECT_LT(Differing(PageShown(), marked, Marks()), 20) << "the page lost its marks";
        EXPECT_EQ(Page()->CommentEdit()->toPlainText(), QStringLiteral("Recall in 6 months"));
        EXPECT_TRUE(Page()->IsPageChanged()) << "the kept page no longer counts as unsaved";
    }
}

} // namespace
} // namespace sessiontest
