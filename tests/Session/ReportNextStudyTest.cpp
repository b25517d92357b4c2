// The report page belongs to its patient: an arrow, a text and a comment on
// the first study's page are gone from the page of the study opened next,
// never without a question while unsaved, and stay on a crop or the same
// study opened again. Quitting, Open and a crop ask before an unsaved page
// or plan goes, and each answer does what it says.
#include "SampleWindow.h"

#include <QDirIterator>
#include <QGraphicsView>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "Project/ProjectPlan.h"
#include "Report/ReportSaveDlg.h"

#include "App/StudyFixture.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "Report/ReportManager.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"

namespace sessiontest {
namespace {

// The boxes and dialogs seen, readable in a failure.
std::string Said(const QStringList& seen)
{
    return seen.join(QStringLiteral(" | ")).toStdString();
}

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

    // The study open on the report page; blank is the empty page.
    void OpenOnThePage(const QString& study = BuiltData() + "/SampleStudy/IM0001")
    {
        ASSERT_NO_FATAL_FAILURE(OpenStudy(study));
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

    // The open button; the file dialog, when it comes, noted in seen as "(file)".
    void PressOpen(QStringList& seen)
    {
        solvane::SetOpenFileDialog([this, &seen](const QString&, const QString&, const QString&) {
            seen << QStringLiteral("(file)");
            return sample;
        });
        window->GetUi().m_btnMainOpen->click();
        Settle(300);
        solvane::SetOpenFileDialog([this](const QString&, const QString&, const QString&) { return sample; });
    }

    // The page with the marks and the comment MarkThePage put on it, unsaved.
    void ExpectThePageKept()
    {
        EXPECT_LT(Differing(PageShown(), marked, Marks()), 20) << "the page lost its marks";
        EXPECT_EQ(Page()->CommentEdit()->toPlainText().toStdString(), "Recall in 6 months");
        EXPECT_TRUE(Page()->IsPageChanged()) << "the kept page no longer counts as unsaved";
    }

    // The empty page, with nothing to save.
    void ExpectAnEmptyPage()
    {
        EXPECT_EQ(Differing(PageShown(), blank, Marks()), 0) << "the previous page's arrow and text are on the page";
        EXPECT_TRUE(Page()->CommentEdit()->toPlainText().isEmpty()) << Page()->CommentEdit()->toPlainText().toStdString();
        EXPECT_FALSE(Page()->IsPageChanged());
    }

    // The one report file written, with the page's text and comment.
    void ExpectThePageWritten(const QString& patientFolder)
    {
        const QStringList written = ReportsWritten();
        ASSERT_EQ(written.size(), 1) << written.join(" | ").toStdString();
        EXPECT_TRUE(written.first().endsWith("/" + patientFolder + "/visit one.xml")) << written.first().toStdString();
        QFile file(written.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        EXPECT_TRUE(saved.contains("Recall in 6 months"));
        EXPECT_TRUE(saved.contains("Caries 36"));
    }

    QString PatientFolder() const
    {
        return solvane::SafeFileNamePart(app.m_studyInfo.patientId) + QLatin1Char('_')
               + solvane::SafeFileNamePart(app.m_studyInfo.patientName);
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
// plan's question with planAnswer (Yes names the project "visit plan" and
// saves it), the report's with reportAnswer (Yes names the page "visit one"
// and saves it), the crop dialog with a narrower span and OK, any other box
// with Yes or OK. A report question while none is expected (NoButton) fails
// the test and is answered Cancel. seen keeps the texts of the boxes in
// order, and "(name)", "(project)" and "(crop)" for the dialogs. Each click
// comes once the poll has returned: a box that the click opens is answered
// by the next poll, never waited for inside this one.
class Answering
{
public:
    explicit Answering(QMessageBox::StandardButton report = QMessageBox::NoButton,
                       QMessageBox::StandardButton plan = QMessageBox::No)
        : reportAnswer(report), planAnswer(plan)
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
    static QString PlanQuestion()
    {
        return QCoreApplication::translate("solvaneViewer", "Do you want to save project file?");
    }
    static QString CropQuestion()
    {
        return QCoreApplication::translate("PanoramaWidget", "All Dicom Images wiil be initalized.") + QLatin1Char('\n')
               + QCoreApplication::translate("PanoramaWidget", "Are you want to Dicom Crop Run?");
    }
    QStringList seen;
    QMessageBox::StandardButton reportAnswer, planAnswer;

private:
    static void ClickLater(QAbstractButton* button)
    {
        QTimer::singleShot(0, button, [button] { button->click(); });
    }

    void Answer()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !top->isVisible()) {
            m_answered = nullptr;
            return;
        }
        // Its click is on its way.
        if (top == m_answered)
            return;
        if (auto* name = qobject_cast<ReportSaveDlg*>(top)) {
            seen << QStringLiteral("(name)");
            name->line_filename->selectAll();
            QTest::keyClick(name->line_filename, Qt::Key_Backspace);
            QTest::keyClicks(name->line_filename, QStringLiteral("visit one"));
            ClickLater(name->btn_OK);
        } else if (auto* project = qobject_cast<ProjectSaveDlg*>(top)) {
            seen << QStringLiteral("(project)");
            project->m_lineEditFileName->setText(QStringLiteral("visit plan"));
            ClickLater(project->btnOK);
        } else if (auto* crop = qobject_cast<DicomCropDialog*>(top)) {
            seen << QStringLiteral("(crop)");
            crop->m_pAxialSlider->setSpan(20, 79);
            ClickLater(crop->ui.Btn_Ok);
        } else if (auto* box = qobject_cast<QMessageBox*>(top)) {
            seen << box->text();
            QMessageBox::StandardButton answer = box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            if (box->text() == ReportQuestion()) {
                if (reportAnswer == QMessageBox::NoButton)
                    ADD_FAILURE() << "a report question where none is expected";
                answer = reportAnswer == QMessageBox::NoButton ? QMessageBox::Cancel : reportAnswer;
            } else if (box->text() == PlanQuestion()) {
                answer = planAnswer;
            }
            QAbstractButton* button = box->button(answer);
            if (!button) {
                ADD_FAILURE() << "no button to answer " << box->text().toStdString();
                return;
            }
            ClickLater(button);
        } else {
            return;
        }
        m_answered = top;
    }

    QPointer<QWidget> m_answered;
    QTimer m_poll;
};

// Opening another study over a page never saved asks as the report's own
// close asks, before the file dialog. Cancel keeps the study and its page,
// shows no file dialog and writes nothing; No opens the next study on an
// empty page and writes nothing; Yes saves the page under the patient it
// belongs to, then opens the next study on an empty page.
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
    const QString patientFolder = PatientFolder();

    // The open button is off in the report work space: the clinician leaves it.
    ClickTab(0);
    sample = next;
    QStringList seen;
    {
        Answering user(answer);
        PressOpen(user.seen);
        seen = user.seen;
    }
    const QStringList written = ReportsWritten();
    if (answer == QMessageBox::Cancel) {
        EXPECT_EQ(Said(seen), Said({Answering::ReportQuestion()}));
        EXPECT_EQ(app.m_strStudyPath.toStdString(), first.toStdString()) << "Cancel did not keep the open study";
        ExpectThePageKept();
        EXPECT_TRUE(written.isEmpty()) << written.join(" | ").toStdString();
        return;
    }
    EXPECT_EQ(app.m_strStudyPath.toStdString(), next.toStdString());
    // A page of nothing has nothing to save.
    ExpectAnEmptyPage();
    if (answer == QMessageBox::No) {
        EXPECT_EQ(Said(seen), Said({Answering::ReportQuestion(), QStringLiteral("(file)")}));
        EXPECT_TRUE(written.isEmpty()) << written.join(" | ").toStdString();
        return;
    }
    EXPECT_EQ(Said(seen), Said({Answering::ReportQuestion(), QStringLiteral("(name)"),
                                QCoreApplication::translate("ReportWidget", "Report save complete"),
                                QStringLiteral("(file)")}));
    ExpectThePageWritten(patientFolder);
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
    EXPECT_EQ(app.m_strStudyPath.toStdString(), next.toStdString());
    EXPECT_EQ(Differing(PageShown(), blank, Marks()), 0) << "the previous patient's page is on the next study";
}

// The same study read again is the same patient's: a crop (the first, and
// one over a crop, which reads the whole study first) keeps every mark and
// the comment and asks nothing; the same folder opened again asks before
// the file dialog, as every Open does, and keeps the page when answered No.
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
            user.reportAnswer = QMessageBox::No;
            PressOpen(user.seen);
            EXPECT_EQ(Said(user.seen), Said({Answering::ReportQuestion(), QStringLiteral("(file)")}));
        } else {
            Panel()->m_pDicomCropButton->click();
            Settle(300);
            EXPECT_EQ(Said(user.seen), Said({Answering::CropQuestion(), QStringLiteral("(crop)")}));
            EXPECT_LT(voxels(), whole) << "the study was not cropped";
        }
        ASSERT_EQ(app.m_bStudyLoaded, 1);
        ExpectThePageKept();
    }
}

// Another study takes the page even where it looks like the open one: the
// same patient in another folder, and the same folder now holding another
// patient's study. Each opens on an empty page once the question is
// answered No.
TEST_F(ReportNextStudy, AnotherFolderOfThePatientOrAnotherPatientInTheFolderTakesThePage)
{
    solvane::test::PhantomSpec patient = rodphantom::RodPhantom();
    patient.patientName = "SAME^PATIENT";
    patient.patientId = "SP01";
    solvane::test::PhantomSpec other = patient;
    other.patientName = "OTHER^PATIENT";
    other.patientId = "OP02";
    const struct
    {
        const char* name;
        const char* folder;
        const char* again; // the folder opened next
        const solvane::test::PhantomSpec& next;
    } cases[] = {
        {"another folder of the same patient", "first", "second", patient},
        {"the same folder holding another patient", "third", "third", other},
    };
    Answering user(QMessageBox::No);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = studytest::WriteSeries(root, QString::fromLatin1(c.folder), patient);
        ASSERT_FALSE(first.isEmpty());
        ClickTab(0);
        ASSERT_NO_FATAL_FAILURE(OpenOnThePage(first));
        ASSERT_EQ(app.m_strStudyPath.toStdString(), first.toStdString());
        ASSERT_NO_FATAL_FAILURE(MarkThePage());
        const QString next = studytest::WriteSeries(root, QString::fromLatin1(c.again), c.next);
        ASSERT_FALSE(next.isEmpty());
        ClickTab(0);
        user.seen.clear();
        sample = next;
        PressOpen(user.seen);
        EXPECT_EQ(Said(user.seen), Said({Answering::ReportQuestion(), QStringLiteral("(file)")}));
        EXPECT_EQ(app.m_studyInfo.patientName.toStdString(), c.next.patientName);
        ExpectAnEmptyPage();
    }
}

// With a changed plan and an unsaved page, Open asks the plan's question,
// then the page's, and only then shows its file dialog; a Cancel at either
// keeps the study, its plan and its page.
TEST_F(ReportNextStudy, OpenAsksForThePlanThenThePageBeforeItsFileDialog)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const QString first = app.m_strStudyPath;
    ClickTab(0);
    SelectPanoramaWorkspace();
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    const QString next = studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom());
    ASSERT_FALSE(next.isEmpty());
    sample = next;
    const struct
    {
        const char* name;
        QMessageBox::StandardButton plan, report;
        QStringList seen;
    } cases[] = {
        {"the plan's Cancel", QMessageBox::Cancel, QMessageBox::NoButton, {Answering::PlanQuestion()}},
        {"the page's Cancel", QMessageBox::No, QMessageBox::Cancel,
         {Answering::PlanQuestion(), Answering::ReportQuestion()}},
        {"both No", QMessageBox::No, QMessageBox::No,
         {Answering::PlanQuestion(), Answering::ReportQuestion(), QStringLiteral("(file)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answering user(c.report, c.plan);
        PressOpen(user.seen);
        EXPECT_EQ(Said(user.seen), Said(c.seen));
        if (c.seen.contains(QStringLiteral("(file)"))) {
            EXPECT_EQ(app.m_strStudyPath.toStdString(), next.toStdString());
            ExpectAnEmptyPage();
            continue;
        }
        EXPECT_EQ(app.m_strStudyPath.toStdString(), first.toStdString());
        EXPECT_GE(Panel()->GetAxialView()->m_curve.m_vecControlPoints.size(), 4u) << "the curve went";
        ExpectThePageKept();
        ClickTab(0);
    }
    EXPECT_TRUE(ReportsWritten().isEmpty()) << ReportsWritten().join(" | ").toStdString();
}

// Quitting over an unsaved page asks the plan's question, then the page's.
// A Cancel at either keeps the program open with its page; No ends without
// writing the page; Yes writes it as the report's save does, then ends.
struct ExitCase
{
    const char* name;
    QMessageBox::StandardButton plan, report;
};

class ExitAnswer : public ReportNextStudy, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitAnswer, QuittingNeverDropsAnUnsavedPageUnasked)
{
    const ExitCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const QString patientFolder = PatientFolder();
    QStringList seen;
    {
        Answering user(c.report, c.plan);
        window->close();
        Settle(300);
        seen = user.seen;
    }
    const bool ends = c.plan != QMessageBox::Cancel && c.report != QMessageBox::Cancel;
    EXPECT_EQ(!window->isVisible(), ends);
    QStringList expected{Answering::PlanQuestion()};
    if (c.plan != QMessageBox::Cancel)
        expected << Answering::ReportQuestion();
    if (c.report == QMessageBox::Yes)
        expected << QStringLiteral("(name)") << QCoreApplication::translate("ReportWidget", "Report save complete");
    EXPECT_EQ(Said(seen), Said(expected));
    if (c.report == QMessageBox::Yes) {
        ExpectThePageWritten(patientFolder);
        return;
    }
    EXPECT_TRUE(ReportsWritten().isEmpty()) << ReportsWritten().join(" | ").toStdString();
    if (!ends)
        ExpectThePageKept();
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitAnswer,
                         ::testing::Values(ExitCase{"PlanCancel", QMessageBox::Cancel, QMessageBox::NoButton},
                                           ExitCase{"PageCancel", QMessageBox::No, QMessageBox::Cancel},
                                           ExitCase{"PageNo", QMessageBox::No, QMessageBox::No},
                                           ExitCase{"PageYes", QMessageBox::No, QMessageBox::Yes}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// A project of another study replaces the page only as Open does: after the
// page's question. Cancel keeps the study and its page and says nothing
// more (the project's load was the user's to stop); No loads the project's
// study on an empty page.
TEST_F(ReportNextStudy, AProjectOfAnotherStudyAsksForThePageAndKeptSaysNothingMore)
{
    const QString other = studytest::WriteSeries(root, QStringLiteral("B"), rodphantom::RodPhantom());
    ASSERT_FALSE(other.isEmpty());
    ASSERT_NO_FATAL_FAILURE(OpenStudy(other));
    const QString project = SaveProject(QStringLiteral("of the other study"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenOnThePage());
    ASSERT_NO_FATAL_FAILURE(MarkThePage());
    const QString first = app.m_strStudyPath;
    ClickTab(0);
    Answering user;
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Cancel ? "Cancel" : "No");
        user.reportAnswer = answer;
        user.seen.clear();
        ReopenProject(project);
        EXPECT_EQ(Said(user.seen), Said({Answering::ReportQuestion()}));
        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(app.m_strStudyPath.toStdString(), first.toStdString());
            ExpectThePageKept();
            ClickTab(0);
        } else {
            EXPECT_EQ(app.m_strStudyPath.toStdString(), other.toStdString());
            ExpectAnEmptyPage();
        }
    }
    EXPECT_TRUE(ReportsWritten().isEmpty()) << ReportsWritten().join(" | ").toStdString();
}

// A crop reads the study again and drops the implants with the plan: a plan
// changed since it was opened is asked about first. Cancel keeps the study
// whole with its implant and asks nothing more; No crops without saving;
// Yes saves the project with its implant first, then crops.
class CropAnswer : public ReportNextStudy, public ::testing::WithParamInterface<QMessageBox::StandardButton>
{
};

TEST_P(CropAnswer, ACropOverAChangedPlanAsksForThePlanFirst)
{
    const QMessageBox::StandardButton answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenStudy(BuiltData() + "/SampleStudy/IM0001"));
    SelectPanoramaWorkspace();
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    SelectPanoramaWorkspace();
    const auto voxels = [this] {
        return qint64(app.m_volumeInfo.dims[0]) * app.m_volumeInfo.dims[1] * app.m_volumeInfo.dims[2];
    };
    const qint64 whole = voxels();
    const QString project =
        QDir(solvane::ProjectPatientFolder(base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                           app.m_studyInfo.patientId, app.m_studyInfo.patientName))
            .filePath(QStringLiteral("visit plan.xml"));
    QStringList seen;
    {
        Answering user(QMessageBox::NoButton, answer);
        Panel()->m_pDicomCropButton->click();
        Settle(300);
        seen = user.seen;
    }
    ASSERT_EQ(app.m_bStudyLoaded, 1);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value(0).toStdString(), Answering::PlanQuestion().toStdString());
    if (answer == QMessageBox::Cancel) {
        EXPECT_EQ(seen.size(), 1) << Said(seen);
        EXPECT_EQ(voxels(), whole) << "Cancel cropped the study";
        ASSERT_EQ(app.m_vecFixtures.size(), 1u) << "Cancel dropped the implant";
        EXPECT_EQ(app.m_vecFixtures[0].m_bPlaced, 1);
        EXPECT_FALSE(QFileInfo::exists(project));
        return;
    }
    EXPECT_EQ(Said(seen.mid(seen.size() - 2)), Said({Answering::CropQuestion(), QStringLiteral("(crop)")}));
    EXPECT_LT(voxels(), whole) << "the study was not cropped";
    EXPECT_TRUE(app.m_vecFixtures.empty()) << "the crop kept the implant";
    if (answer == QMessageBox::No) {
        EXPECT_EQ(seen.size(), 3) << Said(seen);
        EXPECT_FALSE(QFileInfo::exists(project));
        return;
    }
    EXPECT_EQ(seen.value(1).toStdString(), "(project)") << Said(seen);
    QByteArray bytes;
    QString reason;
    solvane::ProjectPlan saved;
    ASSERT_TRUE(solvane::ReadProjectBytes(project, bytes, reason)) << reason.toStdString();
    ASSERT_TRUE(solvane::DecodeProjectPlan(bytes, saved, reason)) << reason.toStdString();
    EXPECT_EQ(saved.fixtures.size(), 1u) << "the project saved before the crop holds the implant";
}

INSTANTIATE_TEST_SUITE_P(Answers, CropAnswer, ::testing::Values(QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes),
                         [](const ::testing::TestParamInfo<QMessageBox::StandardButton>& info) {
                             return std::string(info.param == QMessageBox::Cancel ? "Cancel"
                                                : info.param == QMessageBox::No   ? "No"
                                                                                  : "Yes");
                         });

} // namespace
} // namespace sessiontest
