// The questions and lists a clinician meets around saving, on the sample
// study in the main window: Settings' Cancel asks only when something would
// be lost, closing the window always asks, and the open-project list shows
// every project's whole name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QLineEdit>
#include <QTextEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QScrollBar>
#include <QStandardItemModel>

#include "App/StudyFixture.h"
#include "AppMessages.h"
#include "Dialogs/SettingDialog.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "PanoramaViews/ArchPhantomFixture.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectSaveDlg.h"
#include "RoundTripSupport.h"
#include "SampleWindow.h"
#include "Utils/SafeFileName.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class SessionPrompts : public SampleWindow
{
protected:
    void SetUp() override
    {
        SampleWindow::SetUp();
        // A project saved again under its name is replaced; every other
        // question is counted and answered Cancel: nothing closes on one.
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            messages << t + ": " + x;
            if (k != solvane::MessageKind::Question && k != solvane::MessageKind::QuestionWithCancel)
                return QMessageBox::Ok;
            if (x.contains(QLatin1String("overwrite")))
                return QMessageBox::Yes;
            questions << x;
            return QMessageBox::Cancel;
        });
    }

    // A distance on the panorama work space's axial slice.
    void MeasureDistance(double fy)
    {
        PanoramaAxialView* axial = Panel()->GetAxialView();
        const QRect slice = axial->SliceScreenRect() & axial->rect();
        window->GetMainToolManager()->m_pGroupButtons->m_pBtnDistance->click();
        Settle();
        Click(axial, slice.topLeft() + QPoint(slice.width() * 2 / 5, int(slice.height() * fy)));
        Click(axial, slice.topLeft() + QPoint(slice.width() * 3 / 5, int(slice.height() * fy)));
        Settle();
    }

    // Every question from now on answered so and kept in asked; other
    // messages are Ok'd.
    void AnswerQuestions(QMessageBox::StandardButton answer, QStringList* asked)
    {
        solvane::SetMessageHandler([this, answer, asked](solvane::MessageKind k, const QString& t, const QString& x) {
            messages << t + ": " + x;
            if (k != solvane::MessageKind::Question && k != solvane::MessageKind::QuestionWithCancel)
                return QMessageBox::Ok;
            *asked << x;
            return answer;
        });
    }

    QStringList questions;
};

TEST_F(SessionPrompts, SettingsCancelAsksOnlyAfterAnEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(SettingDialog&)> edit;
        bool asks;
    } cases[] = {
        {"looked at every page and the About box",
         [](SettingDialog& d) {
             for (int row = 0; row < d.ui.SettingListWidget->count(); ++row) {
                 d.ui.SettingListWidget->setCurrentRow(row);
                 Settle(30);
             }
             WhenModal([](QWidget* about) { about->close(); });
             d.ui.m_pBtnAbout->click();
             Settle(30);
         },
         false},
        {"nothing at all", [](SettingDialog&) {}, false},
        {"the clinic's name typed over",
         [](SettingDialog& d) { d.ui.m_lEditName->setText(d.ui.m_lEditName->text() + QStringLiteral(" East")); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        bool stillOpen = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<SettingDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            c.edit(*dialog);
            dialog->ui.m_pBtnCancel->click();
            Settle(30);
            stillOpen = dialog->isVisible();
            // Asked and answered Cancel it stays open; closed by hand now.
            if (stillOpen)
                dialog->close();
        });
        window->GetUi().m_btnMainSetting->click();
        Settle(60);
        EXPECT_EQ(!questions.isEmpty(), c.asks) << questions.join(" | ").toStdString();
        EXPECT_EQ(stillOpen, c.asks);
    }
}

// With a study open, closing asks to save the project whether or not the
// plan changed since the last save; Cancel keeps the window, No closes it.
TEST_F(SessionPrompts, ClosingAsksToSaveEvenRightAfterASave)
{
    const QStringList exitQuestion{QStringLiteral("Do you want to save project file?")};
    MeasureDistance(0.6);
    window->close();
    Settle();
    EXPECT_EQ(questions, exitQuestion);
    EXPECT_TRUE(window->isVisible());

    const QString project = SaveProject(QStringLiteral("before closing"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    questions.clear();
    messages.clear();
    window->close();
    Settle();
    EXPECT_EQ(questions, exitQuestion) << "right after the save";
    EXPECT_TRUE(messages.contains(QStringLiteral("Exit: Do you want to save project file?")))
        << messages.join(" | ").toStdString();
    EXPECT_TRUE(window->isVisible());

    questions.clear();
    solvane::SetMessageHandler([this](solvane::MessageKind k, const QString&, const QString& x) {
        if (k == solvane::MessageKind::QuestionWithCancel)
            questions << x;
        return k == solvane::MessageKind::QuestionWithCancel ? QMessageBox::No : QMessageBox::Ok;
    });
    window->close();
    Settle();
    EXPECT_EQ(questions, exitQuestion);
    EXPECT_FALSE(window->isVisible()) << "No closes the window";
}

TEST_F(SessionPrompts, OpenProjectListShowsWholeNames)
{
    const QStringList names = {QStringLiteral("Lower left premolar, second opinion plan"),
                               QStringLiteral("Upper incisors")};
    QString folder;
    for (const QString& name : names)
        folder = QFileInfo(SaveProject(name)).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder)) << messages.join(" | ").toStdString();
    QStringList faults;
    int listed = 0;
    OpenProjectDialog(folder, [&](ProjectLoad* dialog) {
        SaveListVeiw* list = dialog->m_pListView;
        listed = dialog->m_pThumbModel->rowCount();
        const QRect port = list->viewport()->rect();
        if (list->horizontalScrollBar()->maximum() > 0)
            faults << QStringLiteral("the list scrolls sideways");
        for (int row = 0; row < listed; ++row) {
            const QModelIndex item = dialog->m_pThumbModel->index(row, 0);
            list->scrollTo(item);
            Settle(30);
            const QRect r = list->visualRect(item);
            const QString text = item.data().toString();
            // The picture and the whole name, wrapped to the item's width, in view at once.
            const QRect words = list->fontMetrics().boundingRect(QRect(0, 0, r.width(), 10000),
                                                                 Qt::AlignHCenter | Qt::TextWordWrap, text);
            if (!port.contains(r) || words.width() > r.width()
                || words.height() + list->iconSize().height() > r.height())
                faults << QStringLiteral("\"%1\": item %2,%3 %4x%5 in %6x%7, its words %8x%9 under a %10-pixel picture")
                              .arg(text)
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(port.width())
                              .arg(port.height())
                              .arg(words.width())
                              .arg(words.height())
                              .arg(list->iconSize().height());
        }
        const QString shots = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath("open-project-list.png"));
        dialog->reject();
    });
    Settle(100);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// Open, of a study or of a project, asks the exit's question before it
// replaces a plan changed since the study was opened or the project saved:
// Yes saves first and goes on only once the project was written, No goes on,
// Cancel keeps the study. Nothing is asked when nothing changed. The Open
// button loaded the next study at once and the unsaved plan was gone.
TEST_F(SessionPrompts, OpeningAnotherStudyOrProjectAsksBeforeAChangedPlanIsLost)
{
    enum Button { StudyOpen, ProjectOpen };
    enum Save { NoSave, SaveWritten, SaveCancelled };
    struct Case
    {
        const char* name;
        bool changed;
        Button button;
        QMessageBox::StandardButton answer;
        Save save;
        bool goesOn; // the file or project dialog comes, and the plan is replaced
    } cases[] = {
        {"nothing changed", false, StudyOpen, QMessageBox::Cancel, NoSave, true},
        {"a distance, Cancel", true, StudyOpen, QMessageBox::Cancel, NoSave, false},
        {"a distance, Yes, the save cancelled", true, StudyOpen, QMessageBox::Yes, SaveCancelled, false},
        {"a distance, No", true, StudyOpen, QMessageBox::No, NoSave, true},
        {"a distance, Yes, saved", true, StudyOpen, QMessageBox::Yes, SaveWritten, true},
        {"a distance, the project list, Cancel", true, ProjectOpen, QMessageBox::Cancel, NoSave, false},
        {"a distance, the project list, No", true, ProjectOpen, QMessageBox::No, NoSave, true},
    };
    PanoramaAxialView* axial = Panel()->GetAxialView();
    int project = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectPanoramaWorkspace();
        const QImage opened = ShotOf(axial);
        if (c.changed)
            MeasureDistance(0.6);
        const QImage changed = ShotOf(axial);
        QStringList asked;
        AnswerQuestions(c.answer, &asked);
        int fileDialogs = 0;
        solvane::SetOpenFileDialog([&](const QString&, const QString&, const QString&) {
            ++fileDialogs;
            return sample;
        });
        QStringList dialogs;
        const QString name = QStringLiteral("kept before open %1").arg(++project);
        // The save dialog answered as the case says, the project list
        // closed; a study's load runs its course.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal))
                return;
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            if (auto* save = qobject_cast<ProjectSaveDlg*>(modal); save && c.save == SaveWritten) {
                save->m_lineEditFileName->setText(name);
                save->btnOK->click();
            } else {
                modal->close();
            }
        });
        poll.start();
        QAbstractButton* open = c.button == StudyOpen ? window->GetUi().m_btnMainOpen : window->GetUi().m_btnMainProjectOpen;
        open->click();
        Settle(300);
        poll.stop();

        EXPECT_EQ(asked, c.changed ? QStringList{QStringLiteral("Do you want to save project file?")} : QStringList());
        EXPECT_EQ(c.button == StudyOpen ? fileDialogs == 1 : dialogs.contains("ProjectLoad"), c.goesOn)
            << dialogs.join(", ").toStdString();
        const QString folder = solvane::ProjectPatientFolder(base.path(), QDate::currentDate().toString("yyyyMMdd"),
                                                             app.m_studyInfo.patientId, app.m_studyInfo.patientName);
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(solvane::SafeFileNamePart(name) + ".xml")),
                  c.save == SaveWritten);
        SelectPanoramaWorkspace();
        const QImage now = ShotOf(axial);
        const int allowed = now.width() * now.height() / 500;
        if (c.goesOn && c.button == StudyOpen) {
            EXPECT_LE(DifferingPixels(now, opened), allowed) << "the study opened again, without the distance";
        } else if (!c.goesOn) {
            EXPECT_LE(DifferingPixels(now, changed), allowed) << "the study kept with its distance";
            EXPECT_EQ(app.m_bStudyLoaded, 1);
        }
        // The plan back to what was opened, for the next case.
        if (!c.goesOn || c.button == ProjectOpen) {
            sample = app.m_strStudyPath;
            solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) {
                return QMessageBox::No;
            });
            window->GetUi().m_btnMainOpen->click();
            Settle(300);
        }
    }
}

// A study the host hands over replaces the one open after a change only as
// Open would: once the question is answered No; Cancel keeps the study and
// its plan. The host's study came without a question and the distance was
// lost.
TEST_F(SessionPrompts, AStudyHandedOverByTheHostAsksBeforeAChangedPlanIsLost)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    solvane::test::PhantomSpec spec = archphantom::ArchPhantom();
    spec.patientName = "HOST^HANDED";
    spec.patientId = "HOST01";
    // The host lists DICOM files by their extension.
    spec.fileName = [](int z) { return QStringLiteral("IM%1.dcm").arg(z + 1, 4, 10, QLatin1Char('0')); };
    const QString hosts = studytest::WriteSeries(root, QStringLiteral("host"), spec);
    ASSERT_FALSE(hosts.isEmpty());
    // The host's files: its list of the study's files and where it wants its answers.
    const QString input = QDir(root.path()).filePath(QStringLiteral("input.txt"));
    const QString output = QDir(root.path()).filePath(QStringLiteral("output.ini"));
    for (const auto& [path, bytes] :
         {std::pair<QString, QByteArray>{input, "[Orvisto]\r\nVersion=4\r\n# Image File Information\r\n1\r\n# ----\r\n"
                                                "# filenames\r\n" + hosts.toLocal8Bit() + "\r\n"},
          {output, "FOLDER 'Condole Application' /x\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const struct
    {
        const char* name;
        bool changed;
        QMessageBox::StandardButton answer;
        bool handedOver;
    } cases[] = {
        // The host's link is no edit of the plan: nothing to ask. First, while
        // no hand-over has linked the session yet.
        {"nothing changed", false, QMessageBox::Cancel, true},
        {"a distance, Cancel", true, QMessageBox::Cancel, false},
        {"a distance, No", true, QMessageBox::No, true},
    };
    PanoramaAxialView* axial = Panel()->GetAxialView();
    const QString own = app.m_studyInfo.patientName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectPanoramaWorkspace();
        if (c.changed)
            MeasureDistance(0.6);
        const QImage changed = ShotOf(axial);
        QStringList asked;
        AnswerQuestions(c.answer, &asked);
        messages.clear();
        window->OpenInterlockedStudy(input, output);
        Settle(300);
        EXPECT_EQ(asked, c.changed ? QStringList{QStringLiteral("Do you want to save project file?")} : QStringList())
            << asked.join(" | ").toStdString() << " -- " << messages.join(" | ").toStdString();
        EXPECT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
        EXPECT_EQ(app.m_studyInfo.patientName.toStdString(), (c.handedOver ? QStringLiteral("HOST^HANDED") : own).toStdString());
        if (!c.handedOver) {
            SelectPanoramaWorkspace();
            const QImage now = ShotOf(axial);
            EXPECT_LE(DifferingPixels(now, changed), now.width() * now.height() / 500)
                << "the study kept with its distance";
        }
        // The sample study back, its plan as opened, for the next case.
        solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::No; });
        solvane::SetOpenFileDialog([this](const QString&, const QString&, const QString&) { return sample; });
        window->GetUi().m_btnMainOpen->click();
        Settle(300);
        ASSERT_EQ(app.m_studyInfo.patientName.toStdString(), own.toStdString());
    }
}

} // namespace
