// The tool panel's controls show what the screen shows: the "MPR axes
// on/off" button after a crop hid the lines, and the work space's own
// controls after a study is opened over it with the open key.
// SOLVANE_SHOTS_DIR keeps the screens compared.
#include <QTest>

#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "MainTool/MainToolManager.h"
#include "RoundTripSupport.h"
#include "Settings/ShortCutSetMgr.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"

namespace {

using namespace sessiontest;

class ControlsInStep : public RoundTripWindow
{
protected:
    Ui_MainToolManager& Tools() const { return window->GetMainToolManager()->m_ui; }

    // The panorama work space's DICOM crop, from its 3D Tools box, over a
    // narrower span; its question is answered Yes.
    void Crop()
    {
        Enter(Panorama);
        const qint64 before = qint64(app.m_volumeInfo.dims[0]) * app.m_volumeInfo.dims[1] * app.m_volumeInfo.dims[2];
        bool cropped = false;
        WhenModal([&cropped](QWidget* modal) {
            auto* crop = qobject_cast<DicomCropDialog*>(modal);
            if (!crop) {
                modal->close();
                return;
            }
            cropped = true;
            crop->m_pAxialSlider->setSpan(20, 79);
            crop->ui.Btn_Ok->click();
        });
        if (!Panel()->m_pDicomCropButton->isVisible())
            Press(Panel()->m_p3DToolButton, QStringLiteral("3D Tools"));
        Press(Panel()->m_pDicomCropButton, QStringLiteral("DICOM Crop"));
        ASSERT_TRUE(WaitUntil([&] { return cropped && app.m_bStudyLoaded == 1; }));
        Settle(300);
        ASSERT_LT(qint64(app.m_volumeInfo.dims[0]) * app.m_volumeInfo.dims[1] * app.m_volumeInfo.dims[2], before)
            << "the study was not cropped";
        if (Panel()->m_p3DToolCloseButton->isVisible())
            Press(Panel()->m_p3DToolCloseButton, QStringLiteral("3D Tools close"));
    }

    // The MPR work space's four views as the screen shows them.
    QImage MprViews()
    {
        Settle(100);
        return ShotOf(window->GetMPRManager()->GetMPRWidget());
    }

    // The axes button as it looks with the pointer over it.
    QImage AxesButton()
    {
        QPushButton* b = Tools().btnMprLineOff;
        QTest::mouseMove(b, b->rect().center());
        Settle(80);
        return ShotOf(b);
    }
};

} // namespace

// After a crop the MPR work space shows no crosshair lines and no plane
// frames while the axes button showed its normal state: its first press
// changed nothing. It now shows the lines hidden, as a press that hid them
// does; its first press brings them back and the second hides them again.
TEST_F(ControlsInStep, AfterACropTheMprAxesButtonShowsTheLinesHidden)
{
    Enter(Mpr);
    QPushButton* axes = Tools().btnMprLineOff;
    ASSERT_TRUE(OnScreen(axes) && axes->isVisible());
    const QImage withLines = MprViews();
    Press(axes, QStringLiteral("MPR axes on/off"));
    const QImage hiddenLook = AxesButton();
    const QImage withoutLines = MprViews();
    ASSERT_GT(DifferingPixels(withLines, withoutLines), 200) << "the press hid the lines";
    Press(axes, QStringLiteral("MPR axes on/off"));
    const QImage shownLook = AxesButton();
    ASSERT_LE(DifferingPixels(MprViews(), withLines), withLines.width() * withLines.height() / 500)
        << "the second press shows the lines again";
    ASSERT_GT(DifferingPixels(hiddenLook, shownLook), 20) << "the button's two looks";

    ASSERT_NO_FATAL_FAILURE(Crop());
    Enter(Mpr);
    const QImage afterCrop = MprViews();
    Keep(QStringLiteral("mpr-after-crop"));
    EXPECT_LE(DifferingPixels(AxesButton(), hiddenLook), 3) << "the button shows the lines hidden";
    Press(axes, QStringLiteral("MPR axes on/off"));
    EXPECT_GT(DifferingPixels(MprViews(), afterCrop), 200) << "the first press brings the lines back";
    EXPECT_LE(DifferingPixels(AxesButton(), shownLook), 3) << "and the button shows them";
    Press(axes, QStringLiteral("MPR axes on/off"));
    const QImage again = MprViews();
    EXPECT_LE(DifferingPixels(again, afterCrop), afterCrop.width() * afterCrop.height() / 500)
        << "the second press hides them as the crop left them";
    EXPECT_LE(DifferingPixels(AxesButton(), hiddenLook), 3);
}

// A study opened with the open key over a work space leaves that work space
// on the screen with its own tool panel: in the MPR one the axes button was
// gone until the tab was left and entered again.
TEST_F(ControlsInStep, TheOpenKeyLeavesTheWorkSpacesOwnToolPanel)
{
    QWidget* panel = window->GetMainToolManager();
    const QString open = ShortCutSetMgr::GetInstance()->GetShortCutFileOpen();
    ASSERT_FALSE(open.isEmpty());
    for (const Space s : {Mpr, Cross, Panorama}) {
        SCOPED_TRACE(SpaceName(s));
        Enter(s);
        // The pointer off the panel, so no button shows its hover.
        QTest::mouseMove(Page(), QPoint(5, 5));
        Settle(100);
        const QImage before = ShotOf(panel);
        const bool axesShown = Tools().btnMprLineOff->isVisible();
        EXPECT_EQ(axesShown, s == Mpr);
        messages.clear();
        PressKeys(open);
        Settle(200);
        ASSERT_TRUE(WaitUntil([this] { return app.m_bStudyLoaded == 1; }));
        Settle(300);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        QTest::mouseMove(Page(), QPoint(5, 5));
        Settle(100);
        const QImage after = ShotOf(panel);
        EXPECT_LE(DifferingPixels(before, after), 20) << "the tool panel as before the open";
        EXPECT_EQ(Tools().btnMprLineOff->isVisible(), axesShown);
        if (s == Mpr) {
            const QImage withLines = MprViews();
            Press(Tools().btnMprLineOff, QStringLiteral("MPR axes on/off"));
            EXPECT_GT(DifferingPixels(withLines, MprViews()), 200) << "the axes button hides the lines";
            Press(Tools().btnMprLineOff, QStringLiteral("MPR axes on/off"));
        }
    }
}
