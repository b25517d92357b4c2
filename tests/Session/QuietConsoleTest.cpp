// A session on the sample study writes nothing to the console: opening the
// study, the tool panel, a measurement, the catalogue dialog, the report page
// and an STL export on a desktop without a file browser leave the Qt log
// empty unless QT_LOGGING_RULES asks for debugging lines.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "DB/Framework/AddFixtureDialog.h"
#include "Dialogs/StlExport.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "SampleWindow.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

QStringList& ConsoleLines()
{
    static QStringList lines;
    return lines;
}

// Every line the program hands to Qt's log would reach the terminal.
void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    ConsoleLines() << text;
}

class QuietConsole : public SampleWindow
{
protected:
    // The window only: the study is opened by the test, with the log watched.
    void SetUp() override { ShowWindow(); }
};

TEST_F(QuietConsole, ASessionWritesNothingOnTheConsole)
{
    if (IsSkipped())
        return;
    // The desktop has no program to show a folder with.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    // What the window's own start left to do is done before the log is watched.
    Settle();
    ConsoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&Collect);
    window->GetUi().m_btnMainOpen->click();
    Settle(300);
    const bool opened = app.m_bStudyLoaded == 1;
    if (opened) {
        PanoramaAxialView* axial = Panel()->GetAxialView();
        const QRect slice = axial->SliceScreenRect() & axial->rect();
        window->GetMainToolManager()->m_pGroupButtons->m_pBtnDistance->click();
        Settle();
        Click(axial, slice.center());
        Click(axial, slice.center() + QPoint(slice.width() / 6, 0));
        Settle();
        WhenModal([](QWidget* modal) {
            if (auto* dialog = qobject_cast<AddFixtureDialog*>(modal)) {
                dialog->ui.cboProduct_f->setCurrentIndex(1);
                emit dialog->ui.cboProduct_f->activated(1);
                dialog->ui.Button_Cancel->click();
            } else {
                modal->close();
            }
        });
        Panel()->m_pAddImplantButton->click();
        Settle();
        window->GetMainToolManager()->m_pGroupButtons->m_pBtnAngle->click();
        Settle();

        // Clicks on the report page.
        window->GetUi().MainTabWidgetContainer->setCurrentIndex(3);
        Settle();
        DrawView* page = window->GetReportManager()->GetReportWidget()->View();
        Click(page->viewport(), page->viewport()->rect().center());
        Click(page->viewport(), page->viewport()->rect().center() + QPoint(20, 20));
        Settle();

        // A surface exported: the folder cannot be shown, which the user is told.
        QTemporaryDir out;
        StlExport stl(window.get());
        stl.SetFolderChooser([&](QWidget*) { return out.path(); });
        stl.line_filename->setText(QStringLiteral("jaw"));
        stl.show();
        // Closed only once the server has mapped it (see OnScreen).
        EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&stl); }, 60000));
        messages.clear();
        stl.OnBnclickedOK();
        EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("jaw.stl"))));
        ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[1].contains(QDir::toNativeSeparators(out.path())) && messages[1].contains("file browser"))
            << messages[1].toStdString();
    }
    qInstallMessageHandler(previous);
    qputenv("PATH", path);
    ASSERT_TRUE(opened) << messages.join(" | ").toStdString();
    EXPECT_TRUE(ConsoleLines().isEmpty()) << ConsoleLines().join(QStringLiteral("\n")).toStdString();
}

} // namespace
