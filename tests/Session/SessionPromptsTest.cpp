// The questions and lists a clinician meets around saving, on the sample
// study in the main window: Settings' Cancel and closing the window ask only
// when something would be lost, and the open-project list shows every
// project's whole name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QLineEdit>
#include <QTextEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>

#include "AppMessages.h"
#include "Dialogs/SettingDialog.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectSaveDlg.h"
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

TEST_F(SessionPrompts, ClosingRightAfterASaveAsksNothing)
{
    MeasureDistance(0.6);
    // Unsaved work: closing asks, and Cancel keeps the window.
    window->close();
    Settle();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(window->isVisible());

    const QString project = SaveProject(QStringLiteral("before closing"));
    ASSERT_TRUE(QFileInfo::exists(project)) << messages.join(" | ").toStdString();
    questions.clear();
    // A second measurement after the save is work to lose again.
    MeasureDistance(0.7);
    window->close();
    Settle();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(window->isVisible());

    SaveProject(QStringLiteral("before closing"));
    questions.clear();
    window->close();
    Settle();
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
    EXPECT_FALSE(window->isVisible());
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

} // namespace
