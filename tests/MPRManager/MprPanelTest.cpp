/*
 * Checks the MPR panel in a window that is really shown: the grid of four views, maximising and
 * restoring, the clipping tools, the plane checks and the slice thickness box. The fixture waits
 * for the window because isVisible is true only when a widget's ancestors are shown too. The tests
 * call the panel's handlers or click its buttons, then read parents, geometry and manager->drawn,
 * where a redraw of the views adds four entries. ToggleFullScreenView takes 13 for the axial, 14
 * for the sagittal and 16 for the volume view.
 */
#include "MprManagerFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QWindow>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MprAddControls.h"
#include "Views/Volume/MPRVolumeView.h"

using namespace solvane::test;

namespace {

struct PanelFixture : MprManagerFixture
{
    void SetUp() override
    {
        MprManagerFixture::SetUp();
        manager->resize(800, 600);
        manager->show();
        QElapsedTimer t;
        t.start();
        QWindow* window = manager->windowHandle();
        // The window handle may be null at first, so it is fetched again after each round of
        // events. If the window is not exposed within 30 s, the assertion below fails and the test
        // body does not run.
        while ((!window || !window->isExposed()) && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            window = manager->windowHandle();
        }
        ASSERT_TRUE(window && window->isExposed());
        // Showing the window may already have recorded draws, and the tests count from zero.
        manager->drawn.clear();
    }
};

} // namespace

TEST_F(PanelFixture, GridHoldsTheFourViewsInTheirCells)
{
    MPRWidget* p = panel();
    EXPECT_EQ(p->GetVolumeView()->parentWidget(), p->m_pVolumeFrame);
    EXPECT_EQ(p->GetAxialView()->parentWidget(), p->m_pAxialFrame);
    EXPECT_EQ(p->GetCoronalView()->parentWidget(), p->m_pCoronalFrame);
    EXPECT_EQ(p->GetSagittalView()->parentWidget(), p->m_pSagittalFrame);
    // Volume and axial share the top row, with the coronal cell lower down and the sagittal one
    // under the axial. Positions are compared with each other because the pixels depend on the
    // layout.
    EXPECT_LT(p->m_pVolumeFrame->x(), p->m_pAxialFrame->x());
    EXPECT_EQ(p->m_pVolumeFrame->y(), p->m_pAxialFrame->y());
    EXPECT_LT(p->m_pVolumeFrame->y(), p->m_pCoronalFrame->y());
    EXPECT_EQ(p->m_pSagittalFrame->pos(), QPoint(p->m_pAxialFrame->x(), p->m_pCoronalFrame->y()));
    EXPECT_FALSE(p->m_pFullScreenFrame->isVisible());
    // Built hidden, until a study shows it.
    EXPECT_FALSE(p->m_pSliceInfoPanel->isVisible());
    EXPECT_TRUE(p->m_pClippingButton->isVisible());
    EXPECT_TRUE(p->m_pAddFixtureButton->isVisible());
}

TEST_F(PanelFixture, AxisButtonHidesTheLinesOnlyWithAStudy)
{
    panel()->OnBnClickedMprAxisOnOff();
    EXPECT_FALSE(panel()->m_bAxisHidden);
    EXPECT_TRUE(manager->drawn.empty());

    app.m_bStudyLoaded = 1;
    panel()->OnBnClickedMprAxisOnOff();
    EXPECT_TRUE(panel()->m_bAxisHidden);
    EXPECT_EQ(manager->drawn.size(), 4u);
    panel()->OnBnClickedMprAxisOnOff();
    EXPECT_FALSE(panel()->m_bAxisHidden);
}

TEST_F(PanelFixture, MaximisingTheAxialViewAndBack)
{
    MPRWidget* p = panel();
    p->ToggleFullScreenView(13);
    QApplication::processEvents();
    EXPECT_TRUE(p->m_bViewMaximized);
    EXPECT_EQ(app.m_nFullScreenView, 13);
    EXPECT_TRUE(p->m_pFullScreenFrame->isVisible());
    EXPECT_FALSE(p->m_pVolumeFrame->isVisible());
    EXPECT_EQ(p->GetAxialView()->parentWidget(), p->m_pFullScreenFrame);
    // The slice info panel travels with the axial view. It was built hidden, but maximising shows
    // it and it stays shown after the restore.
    EXPECT_EQ(p->m_pSliceInfoPanel->parentWidget(), p->m_pFullScreenFrame);
    EXPECT_TRUE(p->m_pSliceInfoPanel->isVisible());
    EXPECT_TRUE(p->m_pThicknessCombo->isVisible());
    EXPECT_EQ(p->m_pThicknessCombo->count(), 4);
    EXPECT_TRUE(manager->drawn.empty());

    p->ToggleFullScreenView(13);
    QApplication::processEvents();
    EXPECT_FALSE(p->m_bViewMaximized);
    EXPECT_EQ(app.m_nFullScreenView, 0);
    EXPECT_EQ(p->GetAxialView()->parentWidget(), p->m_pAxialFrame);
    EXPECT_EQ(p->m_pSliceInfoPanel->parentWidget(), p->m_pAxialFrame);
    EXPECT_TRUE(p->m_pSliceInfoPanel->isVisible());
    for (QWidget* frame : {p->m_pAxialFrame, p->m_pVolumeFrame, p->m_pCoronalFrame, p->m_pSagittalFrame})
        EXPECT_TRUE(frame->isVisible());
    // The full-screen frame lies over the four cells: left shown, it would
    // cover them with an empty ground.
    EXPECT_FALSE(p->m_pFullScreenFrame->isVisible());
    for (QWidget* view : std::initializer_list<QWidget*>{p->GetAxialView(), p->GetVolumeView(), p->GetCoronalView(),
                                                          p->GetSagittalView()}) {
        // childAt returns the topmost visible child at a point, so a frame left lying over the
        // middle of the view would be found instead of the view.
        QWidget* top = p->childAt(view->mapTo(p, view->rect().center()));
        EXPECT_TRUE(top == view || view->isAncestorOf(top)) << "a view is covered after the restore";
    }
    EXPECT_EQ(manager->drawn.size(), 4u);
}

TEST_F(PanelFixture, RestoringPutsBackTheMaximisedViewWhateverCodeComes)
{
    MPRWidget* p = panel();
    p->ToggleFullScreenView(14);
    EXPECT_EQ(p->GetSagittalView()->parentWidget(), p->m_pFullScreenFrame);
    // The restore goes by the view that is maximised, not by the code passed: 16 names the volume
    // view, yet the sagittal view is the one put back.
    p->ToggleFullScreenView(16); // the active view went stale meanwhile
    QApplication::processEvents();
    EXPECT_FALSE(p->m_bViewMaximized);
    EXPECT_EQ(p->GetSagittalView()->parentWidget(), p->m_pSagittalFrame);
    EXPECT_TRUE(p->GetSagittalView()->isVisible());
    EXPECT_EQ(p->GetVolumeView()->parentWidget(), p->m_pVolumeFrame);
}

TEST_F(PanelFixture, MaximisingTheVolumeViewKeepsTheClippingPanelClosedAndTheSliders)
{
    MPRWidget* p = panel();
    QSlider* old = p->m_pClipSlider[1];
    old->setValue(37);
    p->OnBnClickedClipping();
    p->ToggleFullScreenView(16);
    QApplication::processEvents();
    EXPECT_EQ(p->GetVolumeView()->parentWidget(), p->m_pFullScreenFrame);
    EXPECT_EQ(p->m_pClippingButton->parentWidget(), p->m_pFullScreenFrame);
    EXPECT_FALSE(p->m_bClippingPanelOpen);
    EXPECT_FALSE(p->m_bClippingActive);
    // Read through m_pClipSlider again, not through the earlier pointer, so the check holds
    // whether the slider was moved to the new frame or built anew.
    EXPECT_EQ(p->m_pClipSlider[1]->value(), 37);
    const int w = p->m_pFullScreenFrame->width();
    // Right aligned: starting 50 from the edge with a width of 40 leaves a margin of 10, so a
    // frame 800 wide puts the button at x = 750.
    EXPECT_EQ(p->m_pClippingButton->geometry(), QRect(w - 50, 15, 40, 40));

    p->ToggleFullScreenView(16);
    QApplication::processEvents();
    p->ResizeToolBox();
    EXPECT_EQ(p->GetVolumeView()->parentWidget(), p->m_pVolumeFrame);
    EXPECT_EQ(p->m_pClippingButton->parentWidget(), p->m_pVolumeFrame);
    EXPECT_FALSE(p->m_bClippingPanelOpen);
    EXPECT_TRUE(p->m_pClippingButton->isVisible());
    EXPECT_EQ(p->m_pClippingButton->geometry(), QRect(p->m_pVolumeFrame->width() - 50, 15, 40, 40));
    EXPECT_EQ(p->m_pClipSlider[1]->value(), 37);
}

TEST_F(PanelFixture, ClippingPanelOpensLeftOfItsButtonAndCloses)
{
    MPRWidget* p = panel();
    const QRect button = p->m_pClippingButton->geometry();
    p->OnBnClickedClipping();
    EXPECT_TRUE(p->m_bClippingPanelOpen);
    EXPECT_FALSE(p->m_pClippingButton->isVisible());
    // The panel takes the hidden button's place with the right edges in line: x - 120 + 160 = x +
    // 40. Add Fixture drops by the panel's height of 100 plus a gap of 10.
    EXPECT_EQ(p->m_pClippingPanel->geometry(), QRect(button.x() - 120, button.y(), 160, 100));
    EXPECT_TRUE(p->m_pClippingPanel->isVisible());
    EXPECT_TRUE(p->m_pAxialCheck->isVisible());
    EXPECT_EQ(p->m_pAddFixtureButton->geometry(), QRect(button.x(), button.y() + 110, 40, 40));

    p->OnBnClickedClipping();
    EXPECT_FALSE(p->m_bClippingPanelOpen);
    // Closing the panel with its button leaves clipping active, whereas maximising while it is
    // open ends with this flag false.
    EXPECT_TRUE(p->m_bClippingActive);
    EXPECT_FALSE(p->m_pClippingPanel->isVisible());
    EXPECT_TRUE(p->m_pClippingButton->isVisible());
    EXPECT_EQ(p->m_pClippingButton->y(), p->m_pClippingPanel->y());
    EXPECT_EQ(p->m_pAddFixtureButton->geometry(),
              QRect(button.x(), p->m_pClippingButton->y() + 50, 40, 40));
}

// The transfer-function editor's button sits under "Add Fixture" wherever the
// clipping panel puts that, and does nothing without a study.
TEST_F(PanelFixture, EditorButtonFollowsAddFixture)
{
    MPRWidget* p = panel();
    ASSERT_NE(p->m_pTFButton, nullptr);
    // Reads Add Fixture's place afresh on each call because that button moves. With the clipping
    // button at y = 15, Add Fixture and the editor sit at 65 and 115 while the panel is closed,
    // and at 125 and 175 while it is open.
    const auto under = [p] {
        const QRect a = p->m_pAddFixtureButton->geometry();
        return QRect(a.x(), a.y() + 50, 40, 40);
    };
    EXPECT_TRUE(p->m_pTFButton->isVisible());
    EXPECT_EQ(p->m_pTFButton->geometry(), under());
    EXPECT_FALSE(p->m_pTFButton->toolTip().isEmpty());
    p->OnBnClickedClipping();
    EXPECT_EQ(p->m_pTFButton->geometry(), under());
    p->OnBnClickedClipping();
    EXPECT_EQ(p->m_pTFButton->geometry(), under());
    p->ToggleFullScreenView(16);
    EXPECT_EQ(p->m_pTFButton->parentWidget(), p->m_pFullScreenFrame);
    EXPECT_EQ(p->m_pTFButton->geometry(), under());
    p->ToggleFullScreenView(16);
    EXPECT_EQ(p->m_pTFButton->parentWidget(), p->m_pVolumeFrame);
    p->m_pTFButton->click();
    EXPECT_EQ(app.m_bTFDialogOpen, 0);
}

TEST_F(PanelFixture, PlaneChecksAndAllOnOff)
{
    MPRWidget* p = panel();
    p->OnBnClickedClipping();
    p->m_pAllOnOffCheck->click();
    EXPECT_TRUE(p->m_pAxialCheck->isChecked() && p->m_pSagittalCheck->isChecked() && p->m_pCoronalCheck->isChecked());
    // One click switches three planes but redraws the views once, giving 4 draws and not 12. The
    // record is not cleared, so the next click brings it to 8.
    EXPECT_EQ(manager->drawn.size(), 4u);
    p->m_pAxialCheck->click();
    EXPECT_FALSE(p->m_pAxialCheck->isChecked());
    // The common check must not stay on once a plane is off, and dropping it must not switch off
    // the other planes.
    EXPECT_FALSE(p->m_pAllOnOffCheck->isChecked());
    EXPECT_TRUE(p->m_pSagittalCheck->isChecked());
    EXPECT_EQ(manager->drawn.size(), 8u);
}

TEST_F(PanelFixture, ThicknessComboAndSliceInfoToggle)
{
    MPRWidget* p = panel();
    app.m_nSliceThickness = 3;
    p->FillSliceThicknessCombo();
    EXPECT_EQ(p->m_pThicknessCombo->currentText(), "3.0mm");
    EXPECT_TRUE(manager->drawn.empty());
    // Emitted directly to act as a user's choice: Qt sends activated for user picks, not when code
    // changes the index, which fits with filling the box above drawing nothing.
    p->m_pThicknessCombo->activated(2);
    EXPECT_EQ(app.m_nSliceThickness, 2);
    EXPECT_EQ(manager->drawn.size(), 4u);

    p->ShowSliceInfoPanel();
    EXPECT_TRUE(p->m_pSliceInfoPanel->isVisible());
    p->m_pSliceInfoCollapseButton->click(); // the first click collapses what the user sees
    EXPECT_FALSE(p->m_pSliceInfoPanel->isVisible());
    EXPECT_FALSE(p->m_pThicknessCombo->isVisible());
    EXPECT_TRUE(p->m_pSliceInfoExpandButton->isVisible());
    p->m_pSliceInfoExpandButton->click();
    EXPECT_TRUE(p->m_pSliceInfoPanel->isVisible());
    EXPECT_FALSE(p->m_pSliceInfoExpandButton->isVisible());
}

TEST_F(PanelFixture, BuildersReplaceTheirBoxAndPlaceIt)
{
    MPRWidget* p = panel();
    MprAddControls builder;
    QWidget frame;
    frame.resize(300, 700);
    builder.AddSliceInfoPanel(&frame, p);
    builder.AddSliceInfoPanel(&frame, p);
    // No events run between the two calls, so an old box merely queued with deleteLater and still
    // attached to the frame would be counted here as a second one.
    EXPECT_EQ(frame.findChildren<QComboBox*>().size(), 1);
    // Places are measured from the bottom of the 700-high frame: 700 - 35 = 665 for the panel, 700
    // - 51 = 649 for the collapse button and 700 - 21 = 679 for the expand button.
    EXPECT_EQ(p->m_pSliceInfoPanel->pos(), QPoint(5, 665));
    EXPECT_EQ(p->m_pSliceInfoCollapseButton->pos(), QPoint(5, 649));
    EXPECT_EQ(p->m_pSliceInfoExpandButton->pos(), QPoint(5, 679));
    EXPECT_EQ(p->m_pThicknessCombo->pos(), QPoint(31, 673));

    builder.AddVolumeToolBox(&frame, p);
    builder.AddVolumeToolBox(&frame, p);
    EXPECT_EQ(frame.findChildren<QSlider*>().size(), 3);
    // Clipping, Add Fixture, the editor and the slice panel's two title buttons.
    EXPECT_EQ(frame.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 5);
    for (QSlider* s : p->m_pClipSlider) {
        EXPECT_FALSE(s->isEnabled());
        // isHidden is used because the frame itself is never shown: isVisible would be false for
        // every child, while isHidden tells that the slider itself is hidden.
        EXPECT_TRUE(s->isHidden());
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 100);
    }
    // The builder puts the buttons at x = 10 whatever the frame's width. Right alignment as in the
    // shown panel would give 300 - 50 = 250 here.
    EXPECT_EQ(p->m_pClippingButton->geometry(), QRect(10, 15, 40, 40));
    EXPECT_EQ(p->m_pAddFixtureButton->geometry(), QRect(10, 65, 40, 40));
    EXPECT_EQ(p->m_pAxialCheck->toolTip(), "Axial");
    EXPECT_TRUE(p->m_pAxialCheck->isCheckable());
    EXPECT_TRUE(p->styleSheet().contains("rgba(0,0,0,0)"));
}
