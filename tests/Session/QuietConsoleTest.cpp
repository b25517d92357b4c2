// A session on the sample study writes no debugging lines to the console:
// opening the study, the tool panel, a measurement and the catalogue dialog
// leave the Qt log without debug messages unless QT_LOGGING_RULES asks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "DB/Framework/AddFixtureDialog.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "SampleWindow.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

QStringList& DebugLines()
{
    static QStringList lines;
    return lines;
}

void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        DebugLines() << text;
}

class QuietConsole : public SampleWindow
{
protected:
    // The window only: the study is opened by the test, with the log watched.
    void SetUp() override { ShowWindow(); }
};

TEST_F(QuietConsole, ASessionWritesNoDebugLines)
{
    if (IsSkipped())
        return;
    DebugLines().clear();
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
    }
    qInstallMessageHandler(previous);
    ASSERT_TRUE(opened) << messages.join(" | ").toStdString();
    EXPECT_TRUE(DebugLines().isEmpty()) << DebugLines().join(QStringLiteral("\n")).toStdString();
}

} // namespace
