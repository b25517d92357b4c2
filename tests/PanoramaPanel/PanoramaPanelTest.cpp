// The panorama work-space panel on the recording device: its grid, the
// maximise and restore slots, the rebuilt boxes and the curve and nerve
// combos on a loaded phantom study.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "App/StudyFixture.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Common/ViewCamera.h"
#include "solvaneViewer.h"
#include "MainTool/MainToolManager.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Panorama/AddControls.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Device.h"

namespace {

// Packs a grid position into a rect so one comparison covers all four numbers: x is the column, y
// the row, width the column span, height the row span. A widget at row 0, column 4 spanning one
// row and two columns gives QRect(4, 0, 2, 1). The widget must already be in the grid, since
// indexOf gives -1 for a stranger and getItemPosition then writes no position.
QRect CellOf(QGridLayout* grid, QWidget* w)
{
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(w), &r, &c, &rs, &cs);
    return QRect(c, r, cs, rs);
}

// Looks at direct children only, so widgets nested inside child boxes do not disturb the number.
// findChildren also matches subclasses of T.
template <typename T>
int Count(QWidget* container)
{
    return container->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// gtest builds a new fixture for each test, so a test may change the app, the viewer and the panel
// freely without undoing it for the next one.
class PanoramaPanel : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so the bodies may use the panel without
    // a null check. The device comes up before the study is loaded, and the panel is fetched last.
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        // A small series of 32 x 32 x 16 keeps the load cheap, as it is repeated for each test.
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("pano"), spec)), 1);
        // Work space 1 is Panorama and 2 is Implant. The same slots give other ids in the second,
        // so the tests that need it set the number themselves.
        env.app.m_nWorkspace = 1;
        panel = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
        // The panel is never shown by these tests, so it gets a definite size here for the
        // geometry checks.
        panel->resize(1200, 800);
    }

    // The recording device keeps what is drawn as a list of records, which the editor tests at the
    // end read back.
    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
    // Borrowed from the panorama manager; the fixture does not delete it.
    PanoramaWidget* panel = nullptr;
};

} // namespace

TEST_F(PanoramaPanel, GridHoldsTheViewsInTheirCells)
{
    QGridLayout* grid = panel->m_pViewGrid;
    ASSERT_TRUE(grid);
    // The eight rows below name seven different containers, because the panorama view and the
    // super panorama share one. The full-screen container checked after the loop is in the grid as
    // well.
    EXPECT_EQ(grid->count(), 9);
    const struct
    {
        QWidget* container;
        QWidget* view;
        QRect cell; // x column, y row, width and height spans
    } table[] = {
        {panel->m_pVolumeContainer, static_cast<QWidget*>(panel->GetVolumeView()), QRect(0, 0, 4, 2)},
        {panel->m_pAxialContainer, panel->GetAxialView(), QRect(4, 0, 2, 1)},
        {panel->m_pTangentContainer, panel->GetTangentView(), QRect(4, 1, 2, 1)},
        {panel->m_pPanoramaContainer, panel->GetPanoramaView(), QRect(0, 2, 3, 1)},
        {panel->m_pPanoramaContainer, panel->GetSuperPano(), QRect(0, 2, 3, 1)},
        {panel->m_pCS2Container, panel->GetCrossSection2View(), QRect(3, 2, 1, 1)},
        {panel->m_pCS0Container, panel->GetCrossSection0View(), QRect(4, 2, 1, 1)},
        {panel->m_pCS1Container, panel->GetCrossSection1View(), QRect(5, 2, 1, 1)},
    };
    // Two links are checked for each row: the view sits in its container, and the container sits
    // in its cell. A view put into the wrong container would pass a check of the cells alone.
    for (const auto& row : table) {
        EXPECT_EQ(row.view->parentWidget(), row.container);
        EXPECT_EQ(CellOf(grid, row.container), row.cell);
    }
    // The full-screen container spans the whole 6 x 3 grid and so overlaps the other cells. Those
    // fill it without a gap: 8 for the volume, 2 each for axial and tangent, 3 for the panorama
    // and 3 for the cross sections make 18.
    EXPECT_EQ(CellOf(grid, panel->m_pFullScreenContainer), QRect(0, 0, 6, 3));
    // A second build changes nothing.
    panel->BuildViewGrid();
    // Adding the containers again would raise this count, so the builder has to cope with a grid
    // that is already filled.
    EXPECT_EQ(grid->count(), 9);
}

TEST_F(PanoramaPanel, EachViewMaximisesWithItsIdAndComesBackToItsCell)
{
    using Slot = void (PanoramaWidget::*)();
    const struct
    {
        Slot enter, leave;
        QWidget* view;
        // A pointer to member instead of the widget itself, so the panel's field can be read again
        // after the restore and a swapped container would be noticed.
        QWidget* PanoramaWidget::*container;
        int id;
    } table[] = {
        {&PanoramaWidget::OnBnClickedFullScreenVolumeViewButton, &PanoramaWidget::OnBnClickedFullScreenVolumeViewOffButton,
         static_cast<QWidget*>(panel->GetVolumeView()), &PanoramaWidget::m_pVolumeContainer, 1},
        {&PanoramaWidget::OnBnClickedFullScreenAxialViewButton, &PanoramaWidget::OnBnClickedFullScreenAxailViewOffButton,
         panel->GetAxialView(), &PanoramaWidget::m_pAxialContainer, 2},
        {&PanoramaWidget::OnBnClickedFullScreenTangentViewButton,
         &PanoramaWidget::OnBnClickedFullScreenTangentViewOffButton, panel->GetTangentView(),
         &PanoramaWidget::m_pTangentContainer, 3},
        {&PanoramaWidget::OnBnClickedFullScreenPanoramaViewButton,
         &PanoramaWidget::OnBnClickedFullScreenPanoramaViewOffButton, panel->GetPanoramaView(),
         &PanoramaWidget::m_pPanoramaContainer, 4},
        {&PanoramaWidget::OnBnClickedFullScreenCS0ViewButton, &PanoramaWidget::OnBnClickedFullScreenCS0ViewOffButton,
         panel->GetCrossSection0View(), &PanoramaWidget::m_pCS0Container, 5},
        {&PanoramaWidget::OnBnClickedFullScreenCS1ViewButton, &PanoramaWidget::OnBnClickedFullScreenCS1ViewOffButton,
         panel->GetCrossSection1View(), &PanoramaWidget::m_pCS1Container, 6},
        {&PanoramaWidget::OnBnClickedFullScreenCS2ViewButton, &PanoramaWidget::OnBnClickedFullScreenCS2ViewOffButton,
         panel->GetCrossSection2View(), &PanoramaWidget::m_pCS2Container, 7},
    };
    // Taken before the first view is maximised. The loop must end with the same number of direct
    // children, which catches a container that is created on restore and never removed.
    const int children = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    for (const auto& row : table) {
        // The container as it was before maximising, kept to compare with the field afterwards.
        QWidget* container = panel->*row.container;
        (panel->*row.enter)();
        EXPECT_EQ(env.app.m_nFullScreenView, row.id);
        // Maximising moves the view itself to another parent; no second view is made. Its old
        // container is hidden meanwhile, so the cell does not show through.
        EXPECT_EQ(row.view->parentWidget(), panel->m_pFullScreenContainer) << row.id;
        // isVisibleTo asks whether the widget would show if the panel did. isVisible would be
        // false throughout, as the panel is not on screen.
        EXPECT_TRUE(panel->m_pFullScreenContainer->isVisibleTo(panel));
        EXPECT_FALSE(container->isVisibleTo(panel)) << row.id;
        (panel->*row.leave)();
        // 0 stands for no maximised view. The id, the flag, the parent and the visibility have to
        // go back together, or the next maximise starts from a mixed state.
        EXPECT_EQ(env.app.m_nFullScreenView, 0);
        EXPECT_FALSE(panel->m_bFullScreen);
        EXPECT_EQ(panel->*row.container, container) << "the cell keeps its container";
        EXPECT_EQ(row.view->parentWidget(), container) << row.id;
        EXPECT_TRUE(container->isVisibleTo(panel)) << row.id;
        EXPECT_FALSE(panel->m_pFullScreenContainer->isVisibleTo(panel));
    }
    // No container was left behind hidden in the grid.
    EXPECT_EQ(panel->m_pViewGrid->count(), 9);
    EXPECT_EQ(panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), children);
}

// The slots are the ones Panorama uses, but in work space 2 the tangent cell reports 9 instead of
// 3 and the axial cell 8 instead of 2.
TEST_F(PanoramaPanel, ImplantWorkspaceUsesItsOwnIds)
{
    env.app.m_nWorkspace = 2;
    panel->OnBnClickedFullScreenTangentViewButton();
    EXPECT_EQ(env.app.m_nFullScreenView, 9);
    panel->OnBnClickedFullScreenTangentViewOffButton();
    EXPECT_EQ(env.app.m_nFullScreenView, 0);
    EXPECT_EQ(CellOf(panel->m_pViewGrid, panel->m_pTangentContainer), QRect(4, 1, 2, 1));
    panel->OnBnClickedFullScreenAxialViewButton();
    EXPECT_EQ(env.app.m_nFullScreenView, 8);
    panel->OnBnClickedFullScreenAxailViewOffButton();

    // Back to Panorama: the cross sections return, the implant cell goes.
    env.app.m_nWorkspace = 1;
    // The argument is the work space being left, and m_nWorkspace already holds the new one when
    // the layout is called. The switching test further down keeps the same order.
    panel->ShowPanoramaLayout(2);
    EXPECT_FALSE(panel->m_pImplantSagittalContainer->isVisibleTo(panel));
    // The containers are checked along with the views, since a view counts as hidden whenever its
    // parent is.
    for (QWidget* w : {static_cast<QWidget*>(panel->GetCrossSection0View()),
                       static_cast<QWidget*>(panel->GetCrossSection1View()),
                       static_cast<QWidget*>(panel->GetCrossSection2View()), panel->m_pCS0Container,
                       panel->m_pCS1Container})
        EXPECT_TRUE(w->isVisibleTo(panel));
}

// The builders are called again when controls are rebuilt, so a second run has to replace or reuse
// the first set. A leftover set would show up as a higher count.
TEST_F(PanoramaPanel, BuildersRunTwiceLeaveOneSet)
{
    AddControls* builder = panel->m_pAddControls;
    QWidget* axial = panel->m_pAxialContainer;
    QWidget* volume = panel->m_pVolumeContainer;
    builder->AddCurveInfoPanel(axial, panel);
    // The baseline is taken after one explicit build, so it holds whatever the panel had built on
    // its own before.
    const int combos = Count<QComboBox>(axial), buttons = Count<QPushButton>(axial), labels = Count<QLabel>(axial);
    builder->AddCurveInfoPanel(axial, panel);
    EXPECT_EQ(Count<QComboBox>(axial), combos);
    EXPECT_EQ(Count<QPushButton>(axial), buttons);
    EXPECT_EQ(Count<QLabel>(axial), labels);
    // Comparing two runs would also pass if nothing were built; the fixed number rules that out.
    EXPECT_EQ(combos, 3);

    // The four builders of the volume container run as one group and in the same order both times,
    // so the counts before and after describe the same sequence.
    const auto all = [&] {
        builder->Add3DToolFullButton(volume, panel);
        builder->VolumeViewlToolBoxWidget(volume, panel);
        builder->Add3DControlBox(volume, panel);
        builder->AddClippingBox(volume, panel);
    };
    all();
    // These searches go through all levels, unlike Count, because the tool boxes hold their
    // buttons and menus as nested children.
    const int widgets = volume->findChildren<QWidget*>().size();
    // Menus and actions are counted separately. An action is not a widget, so a duplicate one
    // would not change the widget count.
    const int menus = volume->findChildren<QMenu*>().size();
    const int actions = volume->findChildren<QAction*>().size();
    all();
    EXPECT_EQ(volume->findChildren<QWidget*>().size(), widgets);
    EXPECT_EQ(volume->findChildren<QMenu*>().size(), menus);
    EXPECT_EQ(volume->findChildren<QAction*>().size(), actions);
    EXPECT_EQ(menus, 2);
}

TEST_F(PanoramaPanel, OpeningTheStripTwiceOpensOnceAndClosingClearsIt)
{
    panel->ShowDefaultPanels();
    panel->ResizeToolBox();
    // One press opens the three groups: tools, 3D control and clipping.
    panel->onBnclicked3DToolFullButton();
    EXPECT_TRUE(panel->m_b3DToolsOpen && panel->m_b3DControlOpen && panel->m_bClippingPanelOpen);
    // The open 3D Control box shows its title, close arrow and editor button only.
    EXPECT_TRUE(panel->m_p3DControlTitle->isVisibleTo(panel) && panel->m_pTFButton->isVisibleTo(panel)
                && panel->m_p3DControlCloseButton->isVisibleTo(panel));
    EXPECT_FALSE(panel->m_pVolumeOpacityButton->isVisibleTo(panel));
    EXPECT_FALSE(panel->m_pOpacitySlider->isVisibleTo(panel));
    EXPECT_FALSE(panel->m_p3DControlBackground->isVisibleTo(panel));
    // Remembered so the second press can be shown to move nothing. Boxes placed relative to their
    // current position would drift with each call.
    const QRect control = panel->m_p3DControlBox->geometry(), clipping = panel->m_pClippingBox->geometry();
    panel->onBnclicked3DToolFullButton();
    EXPECT_EQ(panel->m_p3DControlBox->geometry(), control);
    EXPECT_EQ(panel->m_pClippingBox->geometry(), clipping);
    // From top to bottom the order is tool box, control box, clipping box. QRect::bottom() is the
    // last row inside the rect, so this comparison lets neighbours share one row at most.
    EXPECT_LE(panel->m_p3DToolBox->geometry().bottom(), control.top());
    EXPECT_LE(control.bottom(), clipping.top());
    EXPECT_TRUE(env.viewer->GetPanoramaManager()->m_bClipping);
    for (QSlider* s : panel->m_pClipSlider)
        EXPECT_TRUE(s->isEnabled());

    panel->onBnClicked3DToolButton();
    EXPECT_FALSE(panel->m_bToolBoxesExpanded);
    // Folding the tool box pulls the control box up by 190 pixels. Using translated() also
    // requires its x and its size to stay as they were.
    EXPECT_EQ(panel->m_p3DControlBox->geometry(), control.translated(0, -190));
    // Opening the strip turned clipping on, so this press turns it off in the manager as well as
    // closing the box.
    panel->onBnclicked3DClipingButton();
    EXPECT_FALSE(env.viewer->GetPanoramaManager()->m_bClipping);
    panel->onBnClicked3DControlButton();
    // With the tool box folded and the other two groups closed, the strip's own background has to
    // be showing.
    EXPECT_TRUE(panel->m_p3DToolFullBackground->isVisibleTo(panel));
}

TEST_F(PanoramaPanel, VolumeFullScreenKeepsTheClippingState)
{
    panel->ShowDefaultPanels();
    panel->ResizeToolBox();
    // Clipping off: the box stays closed, its button parked at y 127.
    panel->OnBnClickedFullScreenVolumeViewButton();
    EXPECT_FALSE(panel->m_bClippingPanelOpen);
    // The parked place continues the column of group buttons: 27, 77 and 127 are 50 apart, a 40
    // pixel button and a 10 pixel gap.
    EXPECT_EQ(panel->m_p3DClippingButton->y(), 127);
    // The controls move to the full-screen container with the view. The fields are read again
    // after each change, since the strip is rebuilt and an old pointer may no longer be the
    // current button.
    EXPECT_EQ(panel->m_p3DClippingButton->parentWidget(), panel->m_pFullScreenContainer);
    // The rebuilt strip's group buttons stand one below the other at the right edge.
    const int right = panel->m_pFullScreenContainer->width() - 69;
    EXPECT_EQ(panel->m_p3DToolButton->geometry(), QRect(right, 27, 40, 40));
    EXPECT_EQ(panel->m_p3DControlButton->geometry(), QRect(right, 77, 40, 40));
    EXPECT_EQ(panel->m_p3DClippingButton->x(), right);
    panel->OnBnClickedFullScreenVolumeViewOffButton();
    EXPECT_EQ(panel->m_p3DClippingButton->parentWidget(), panel->m_pVolumeContainer);

    // Clipping on: the rebuilt box opens again with its sliders live.
    panel->onBnclicked3DClipingButton();
    ASSERT_TRUE(env.viewer->GetPanoramaManager()->m_bClipping);
    panel->OnBnClickedFullScreenVolumeViewButton();
    EXPECT_TRUE(panel->m_bClippingPanelOpen);
    EXPECT_TRUE(panel->m_pClippingBox->isVisibleTo(panel->m_pFullScreenContainer));
    // Rebuilding the box must not run the toggle again, which would turn off the clipping that the
    // user had set.
    EXPECT_TRUE(env.viewer->GetPanoramaManager()->m_bClipping);
    for (QSlider* s : panel->m_pClipSlider)
        EXPECT_TRUE(s->isEnabled());
    panel->OnBnClickedFullScreenVolumeViewOffButton();
    EXPECT_TRUE(panel->m_bClippingPanelOpen);
    EXPECT_TRUE(env.viewer->GetPanoramaManager()->m_bClipping);
}

TEST_F(PanoramaPanel, CurveCombosStoreOnlyWhenAllThreeHaveAChoice)
{
    panel->FillCurveCombos();
    ASSERT_EQ(panel->m_pThicknessCombo->count(), 4);
    EXPECT_EQ(panel->m_pThicknessCombo->itemText(3), QStringLiteral("5.0mm"));
    // Three different indices, so a mixed-up slot would show. Stored in the order width,
    // thickness, interval, they give 2, 1, 3.
    panel->m_pWidthCombo->setCurrentIndex(2);
    panel->m_pIntervalCombo->setCurrentIndex(3);
    panel->m_pThicknessCombo->setCurrentIndex(1);
    panel->StoreCurveComboIndices();
    EXPECT_EQ(env.app.m_nCurveCombo[0], 2);
    EXPECT_EQ(env.app.m_nCurveCombo[1], 1);
    EXPECT_EQ(env.app.m_nCurveCombo[2], 3);

    // An empty QComboBox has the current index -1. One missing choice must stop the whole store,
    // so the new width 0 is not written either and slot 0 keeps its 2.
    panel->m_pIntervalCombo->clear();
    panel->m_pWidthCombo->setCurrentIndex(0);
    panel->StoreCurveComboIndices();
    EXPECT_EQ(env.app.m_nCurveCombo[0], 2);
    EXPECT_EQ(env.app.m_nCurveCombo[2], 3);

    // Refilled, the combos show the stored choice again.
    panel->FillCurveCombos();
    EXPECT_EQ(panel->m_pWidthCombo->currentIndex(), 2);
    EXPECT_EQ(panel->m_pIntervalCombo->currentIndex(), 3);
}

TEST_F(PanoramaPanel, CurveSlotsChangeTheSectionsAndKeepOnlyKnownSlabs)
{
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    PanoramaAxialView* axial = panel->GetAxialView();
    // The slots take a combo index, not a length: width entry 3 is 8.0, and interval entry 0 is
    // 0.05.
    panel->OnCbnSelchangeComboCurveWidth(3);
    EXPECT_FLOAT_EQ(axial->m_fSectionWidth, 8.0f);
    panel->OnCbnSelchangeComboCurveInterval(0);
    EXPECT_FLOAT_EQ(axial->m_fSectionInterval, 0.05f);
    // Index 7 is past the width list. It must leave the earlier 8.0 alone and not read beyond the
    // table.
    panel->OnCbnSelchangeComboCurveWidth(7);
    EXPECT_FLOAT_EQ(axial->m_fSectionWidth, 8.0f);
    panel->OnCbnSelchangeComboCurveThickness(3);
    EXPECT_EQ(pano->m_nSlabSetting, 3);
    // -1 is what a QComboBox reports when nothing is selected, 4 is the first index past the four
    // thickness entries, and 9 lies well outside. The setting 3 has to survive each of them.
    for (int bad : {-1, 4, 9}) {
        panel->OnCbnSelchangeComboCurveThickness(bad);
        EXPECT_EQ(pano->m_nSlabSetting, 3) << bad;
    }
}

TEST_F(PanoramaPanel, NerveThicknessWritesTheSelectedNervesOwnRadius)
{
    NerveCanal stored;
    stored.m_bSelected = 1;
    stored.m_fRadius = 0.1f;
    // The selected nerve is placed second on purpose: code that simply wrote to the first entry
    // would fail the check on entry 0.
    env.app.m_vecNerves = {NerveCanal(), stored};
    // Entry 4 means 0.15. It goes to the current nerve and to the selected stored one, while the
    // unselected nerve keeps the 0.1 it was constructed with.
    panel->OnCbnSelechangeComboNerveThickness(4);
    EXPECT_FLOAT_EQ(env.app.m_curNerve.m_fRadius, 0.15f);
    EXPECT_FLOAT_EQ(env.app.m_vecNerves[1].m_fRadius, 0.15f);
    EXPECT_FLOAT_EQ(env.app.m_vecNerves[0].m_fRadius, 0.1f);
    // Index 5 is not accepted, so the radius set by the previous call stays.
    panel->OnCbnSelechangeComboNerveThickness(5);
    EXPECT_FLOAT_EQ(env.app.m_vecNerves[1].m_fRadius, 0.15f);
}

TEST_F(PanoramaPanel, CreateNerveStoresOnlyANerveWithPoints)
{
    // The button is a toggle: the first press starts a nerve, and the manager and the panel each
    // hold a flag for it.
    panel->OnBnClickedCreateNerveButton();
    EXPECT_TRUE(env.viewer->GetPanoramaManager()->m_bCreateNerve);
    EXPECT_TRUE(panel->m_bCreateNerve);
    const size_t before = env.app.m_vecNerves.size();
    // The second press ends the nerve. No point was set in between, so the list must not grow by
    // an empty canal.
    panel->OnBnClickedCreateNerveButton();
    EXPECT_EQ(env.app.m_vecNerves.size(), before);
    EXPECT_FALSE(panel->m_bCreateNerve);
}

TEST_F(PanoramaPanel, SuperPanoSwapsTheImageView)
{
    // The slot is called directly, which does not toggle the button as a click would, so the
    // checked state is set by hand first.
    panel->m_pSuperPanoButton->setChecked(true);
    panel->OnBnClickedSuperPanoButton();
    EXPECT_TRUE(panel->GetSuperPano()->isVisibleTo(panel));
    EXPECT_FALSE(panel->GetPanoramaView()->isVisibleTo(panel));
    // The nerve button goes away with the panorama view and comes back with it.
    EXPECT_FALSE(panel->m_pCreateNerveButton->isVisibleTo(panel));
    panel->m_pSuperPanoButton->setChecked(false);
    panel->OnBnClickedSuperPanoButton();
    EXPECT_FALSE(panel->GetSuperPano()->isVisibleTo(panel));
    EXPECT_TRUE(panel->GetPanoramaView()->isVisibleTo(panel));
    EXPECT_TRUE(panel->m_pCreateNerveButton->isVisibleTo(panel));

    // Restoring the panorama view keeps the super-panorama choice.
    panel->m_pSuperPanoButton->setChecked(true);
    panel->OnBnClickedSuperPanoButton();
    // Both views live in the same container, so a restore that just showed the panorama view would
    // override the super panorama while its button stayed checked.
    panel->OnBnClickedFullScreenPanoramaViewButton();
    panel->OnBnClickedFullScreenPanoramaViewOffButton();
    EXPECT_TRUE(panel->GetSuperPano()->isVisibleTo(panel));
    EXPECT_TRUE(panel->m_pSuperPanoButton->isChecked());
    EXPECT_FALSE(panel->m_pCreateNerveButton->isVisibleTo(panel));
}

TEST_F(PanoramaPanel, ViewportEntriesTurnTheCameraOfThe3DView)
{
    // Camera 0 is the one the viewport entries of the 3D view act on.
    ViewCamera* camera = env.app.m_pCamera[0];
    ASSERT_TRUE(camera);
    QMenu* menu = panel->m_pViewportButton->menu();
    ASSERT_TRUE(menu);
    // The entries are picked by position below, so their number is fixed before an index is used.
    ASSERT_EQ(menu->actions().size(), 4);
    const struct
    {
        int entry; // Front view, Side view, Back view (Reset 3D view is the fourth)
        gfx::Vec3 eye; // distance 15 along the preset's direction
    } table[] = {
        {0, gfx::Vec3(0, 0, -15)},
        {1, gfx::Vec3(-15, 0, 0)},
        {2, gfx::Vec3(0, 0, 15)},
    };
    for (const auto& row : table) {
        // A turned, moved camera and the option row open.
        camera->m_vCenter = gfx::Vec3(1, 2, 3);
        camera->m_vEye = gfx::Vec3(4, 5, 6);
        // The rotation is held apart from the eye. A preset that set the eye alone would leave
        // this turn in place, and the picture would still be tilted.
        camera->RotateAboutViewX(0.5f);
        panel->OnBnClickedViewportButton();
        ASSERT_TRUE(panel->m_pViewportFrontButton->isVisibleTo(panel->m_p3DToolBox));
        // Read while the option row is open, so the comparison at the end of the loop shows that
        // the button's look changes when the row closes.
        const QString before = panel->m_pViewportButton->styleSheet();

        // trigger() emits the action's signal, so the connection of the menu entry is tested along
        // with the slot behind it.
        menu->actions()[row.entry]->trigger();
        EXPECT_FLOAT_EQ(camera->m_vEye.x, row.eye.x) << row.entry;
        EXPECT_FLOAT_EQ(camera->m_vEye.y, row.eye.y) << row.entry;
        EXPECT_FLOAT_EQ(camera->m_vEye.z, row.eye.z) << row.entry;
        // A zero length means the target is back at the origin, so the camera looks along the
        // preset's axis.
        EXPECT_FLOAT_EQ(gfx::Vec3Length(camera->m_vTarget), 0.0f);
        // A unit quaternion with w = 1 is the identity, that is, no rotation.
        EXPECT_FLOAT_EQ(camera->m_qRotation.w, 1.0f) << "the turn is undone";
        // Up stays +Y in the view the camera builds.
        camera->UpdateMatrices(1.0f);
        // With row vectors the second column of a view matrix holds the camera's up axis, so _12,
        // _22 and _32 must read 0, 1, 0.
        EXPECT_NEAR(camera->m_matView._12, 0.0f, 1e-6f);
        EXPECT_NEAR(camera->m_matView._22, 1.0f, 1e-6f);
        EXPECT_NEAR(camera->m_matView._32, 0.0f, 1e-6f);
        for (QPushButton* b : {panel->m_pViewportFrontButton, panel->m_pViewportSideButton,
                               panel->m_pViewportBackButton})
            EXPECT_FALSE(b->isVisibleTo(panel->m_p3DToolBox));
        EXPECT_FALSE(panel->m_bViewportMenuOpen);
        EXPECT_NE(panel->m_pViewportButton->styleSheet(), before) << row.entry;
    }
    // The reset entry puts the camera back where the view starts.
    camera->m_vEye = gfx::Vec3(4, 5, 6);
    camera->RotateAboutViewX(0.5f);
    // Unlike the three presets, the reset returns to an oblique starting eye, not to a point on an
    // axis.
    menu->actions()[3]->trigger();
    EXPECT_FLOAT_EQ(camera->m_vEye.x, -3.2299f);
    EXPECT_FLOAT_EQ(camera->m_vEye.y, 2.0845f);
    EXPECT_FLOAT_EQ(camera->m_vEye.z, -15.0f);
    EXPECT_FLOAT_EQ(camera->m_qRotation.w, 1.0f);
}

TEST_F(PanoramaPanel, ImplantViewsMaximiseAndRestoreByTheShortcut)
{
    env.app.m_nWorkspace = 2;
    // The layout call puts the implant views into the cells; the 1 names Panorama as the work
    // space left behind.
    panel->ShowImplantLayout(1);
    const struct
    {
        int kind; // the view pressed last
        int id;
        QWidget* view;
        // The implant sagittal view has a cell of its own and therefore no partner, hence the null
        // in its row.
        QWidget* hidden; // the other view of its cell
        QWidget* PanoramaWidget::*container;
    } table[] = {
        {4, 8, panel->GetImplantAxialView(), panel->GetAxialView(), &PanoramaWidget::m_pAxialContainer},
        {5, 9, panel->GetImplantCoronalView(), panel->GetTangentView(), &PanoramaWidget::m_pTangentContainer},
        {6, 10, panel->GetImplantModelView(), panel->GetCrossSection2View(), &PanoramaWidget::m_pCS2Container},
        {7, 12, panel->GetImplantSagitalView(), nullptr, &PanoramaWidget::m_pImplantSagittalContainer},
    };
    for (const auto& row : table) {
        QWidget* container = panel->*row.container;
        ASSERT_EQ(row.view->parentWidget(), container) << row.id;
        env.app.m_nActiveView = row.kind;
        // The shortcut chooses the view by m_nActiveView and acts as a toggle: the first press
        // maximises, the next one restores.
        env.viewer->FullScreenShortCut();
        EXPECT_EQ(env.app.m_nFullScreenView, row.id);
        EXPECT_EQ(row.view->parentWidget(), panel->m_pFullScreenContainer) << row.id;
        EXPECT_TRUE(row.view->isVisibleTo(panel)) << row.id;
        EXPECT_FALSE(container->isVisibleTo(panel)) << row.id;
        if (row.hidden) {
            // The partner must stay hidden through both steps. A restore that showed everything in
            // the cell would put two views on top of each other.
            EXPECT_FALSE(row.hidden->isVisibleTo(panel)) << row.id;
        }

        env.viewer->FullScreenShortCut();
        EXPECT_EQ(env.app.m_nFullScreenView, 0);
        EXPECT_EQ(row.view->parentWidget(), container) << row.id;
        EXPECT_TRUE(row.view->isVisibleTo(panel)) << row.id;
        EXPECT_TRUE(container->isVisibleTo(panel)) << row.id;
        EXPECT_FALSE(panel->m_pFullScreenContainer->isVisibleTo(panel));
        if (row.hidden) {
            EXPECT_FALSE(row.hidden->isVisibleTo(panel)) << row.id;
        }
    }
    // The curve is not drawn here: its panel stays away in full screen too.
    env.app.m_nActiveView = 4;
    env.viewer->FullScreenShortCut();
    EXPECT_FALSE(panel->m_pCurveInfoPanel->isVisibleTo(panel));
    EXPECT_FALSE(panel->m_pCreateCurveButton->isVisibleTo(panel));
    env.viewer->FullScreenShortCut();
    // Back in Panorama the cell shows the panorama axial view again.
    env.app.m_nWorkspace = 1;
    panel->ShowPanoramaLayout(2);
    EXPECT_TRUE(panel->GetAxialView()->isVisibleTo(panel));
    EXPECT_FALSE(panel->GetImplantAxialView()->isVisibleTo(panel));
}

// Axial, tangent and the third cross section share a cell with an implant view, so the ids pair up
// as 2 with 8, 3 with 9 and 7 with 10. A view without a partner cannot stay maximised across a
// switch and is put back in its cell.
TEST_F(PanoramaPanel, SwitchingWorkSpaceKeepsAMaximisedPairAndRestoresALoneView)
{
    using Slot = void (PanoramaWidget::*)();
    const struct
    {
        int from; // work space the view was maximised in
        Slot enter;
        int id;      // the id it had
        int afterId; // after the switch: the partner's id, or 0 when restored
        QWidget* shown;
    } table[] = {
        {2, &PanoramaWidget::OnBnClickedFullScreenAxialViewButton, 8, 2, panel->GetAxialView()},
        {2, &PanoramaWidget::OnBnClickedFullScreenTangentViewButton, 9, 3, panel->GetTangentView()},
        {2, &PanoramaWidget::OnBnClickedFullScreenCS2ViewButton, 10, 7, panel->GetCrossSection2View()},
        {2, &PanoramaWidget::OnBnClickedFullScreenImplantSagittalButton, 12, 0, panel->GetCrossSection1View()},
        {1, &PanoramaWidget::OnBnClickedFullScreenAxialViewButton, 2, 8, panel->GetImplantAxialView()},
        {1, &PanoramaWidget::OnBnClickedFullScreenTangentViewButton, 3, 9, panel->GetImplantCoronalView()},
        {1, &PanoramaWidget::OnBnClickedFullScreenCS0ViewButton, 5, 0, panel->GetImplantSagitalView()},
    };
    for (const auto& row : table) {
        // Each row sets its own starting work space and layout, because the previous row ended in
        // the other one.
        env.app.m_nWorkspace = row.from;
        row.from == 2 ? panel->ShowImplantLayout(1) : panel->ShowPanoramaLayout(2);
        (panel->*row.enter)();
        ASSERT_EQ(env.app.m_nFullScreenView, row.id);

        // The switch is made while the view is still maximised; the layout call alone has to hand
        // the full-screen place to the partner or restore.
        const int to = row.from == 2 ? 1 : 2;
        env.app.m_nWorkspace = to;
        to == 1 ? panel->ShowPanoramaLayout(row.from) : panel->ShowImplantLayout(row.from);
        EXPECT_EQ(env.app.m_nFullScreenView, row.afterId) << row.id;
        EXPECT_EQ(panel->m_bFullScreen, row.afterId != 0) << row.id;
        EXPECT_TRUE(row.shown->isVisibleTo(panel)) << row.id;
        // Only a view that stayed maximised needs the second press. The shortcut goes by the
        // active view, so the id is translated first: 2 to 1, 3 to 2, 7 to 14, 8 to 4, and the
        // remaining 9 to 5.
        if (row.afterId) {
            EXPECT_EQ(row.shown->parentWidget(), panel->m_pFullScreenContainer) << row.id;
            EXPECT_FALSE(panel->m_pVolumeContainer->isVisibleTo(panel)) << row.id;
            // The shortcut's next press in the new work space restores it.
            env.app.m_nActiveView = row.afterId == 2 ? 1 : row.afterId == 3 ? 2 : row.afterId == 7 ? 14
                                    : row.afterId == 8 ? 4 : 5;
            env.viewer->FullScreenShortCut();
            EXPECT_EQ(env.app.m_nFullScreenView, 0) << row.id;
            EXPECT_TRUE(row.shown->isVisibleTo(panel)) << row.id;
        }
        // Checked for both outcomes: after a restore by the switch itself and after one by the
        // shortcut, the volume cell must be back.
        EXPECT_TRUE(panel->m_pVolumeContainer->isVisibleTo(panel)) << row.id;
    }
}

// While the transfer-function editor is open, every 3D frame of the panorama
// work space brings a fresh picture of the editor with it.
TEST_F(PanoramaPanel, The3DViewRedrawsTheOpenTransferFunctionEditor)
{
    solvaneDialogs::TransferFunctionsDialog* editor = env.viewer->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    editor->show();
    // Lets the events caused by show() run now, so they cannot add frames to the count later.
    QCoreApplication::processEvents();
    env.app.m_nWorkspace = 1;
    PanoramaVolumeView* volume = panel->GetVolumeView();
    volume->resize(200, 200);
    // Renders one frame and counts the pictures presented. The records are cleared first, so
    // earlier drawing does not enter the number.
    const auto presents = [&] {
        env.app.m_pDevice->clearRecords();
        volume->RenderScene(false);
        int n = 0;
        for (const gfx::Record& r : env.app.m_pDevice->records())
            n += r.kind == gfx::Record::Kind::Present ? 1 : 0;
        return n;
    };
    for (int open : {1, 0}) {
        // The flag is set directly while the window itself stays shown, so the second round proves
        // that the flag decides. The view presents once by itself: 1 + 1 = 2 when open, 1 + 0 = 1
        // when closed.
        env.app.m_bTFDialogOpen = open;
        EXPECT_EQ(presents(), 1 + open) << open;
    }
    editor->hide();
}

// Every opacity point of the edited preset shows its value number, also
// where the points stand so close that the places beside them are taken;
// no number covers another.
TEST_F(PanoramaPanel, EveryOpacityPointOfTheEditorShowsItsNumber)
{
    solvaneDialogs::TransferFunctionsDialog* editor = env.viewer->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    editor->show();
    QCoreApplication::processEvents();
    // A reference, so the edits below change the preset the editor draws and not a copy.
    TfPreset& preset = editor->m_presets[size_t(editor->m_nCurPreset)];
    // Six points a few pixels apart on a short rise, the ends at the edges.
    preset.opacities.resize(8);
    for (size_t k = 0; k < preset.opacities.size(); ++k) {
        // The ends sit at (0, 161) and (651, 27). Between them k = 1 gives (304, 98) and k = 6
        // gives (324, 88), each point 4 to the right of the last and 2 higher.
        TfOpacityPoint& q = preset.opacities[k];
        q.cx = k == 0 ? 0.0f : k == 7 ? 651.0f : 300.0f + 4.0f * float(k);
        q.cy = k == 0 ? 161.0f : k == 7 ? 27.0f : 100.0f - 2.0f * float(k);
    }
    // The tables are derived from the points, so they are rebuilt after the edit and before the
    // drawing.
    editor->BuildTransferTables();
    env.app.m_pDevice->clearRecords();
    editor->RenderEditor();
    std::vector<gfx::Rect> numbers;
    // The editor draws other things too. The numbers are recognised by being text in this one
    // colour, so a change of that colour has to be made here as well.
    for (const gfx::Record& r : env.app.m_pDevice->records())
        if (r.kind == gfx::Record::Kind::Text && r.color == 0xFF7D7DC0u)
            numbers.push_back(r.rect);
    EXPECT_EQ(numbers.size(), preset.opacities.size()) << "a point without its number";
    // Each pair is compared once, with j below i; eight numbers make 28 pairs.
    for (size_t i = 0; i < numbers.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            // The recorded right and bottom lie just outside the rect, while QRect takes its last
            // inside corner, hence the - 1. A number from 10 to 30 covers 10 to 29 and does not
            // intersect one that starts at 30.
            const QRect a(QPoint(numbers[i].left, numbers[i].top), QPoint(numbers[i].right - 1, numbers[i].bottom - 1));
            const QRect b(QPoint(numbers[j].left, numbers[j].top), QPoint(numbers[j].right - 1, numbers[j].bottom - 1));
            EXPECT_FALSE(a.intersects(b)) << "numbers " << j << " and " << i << " overlap";
        }
    editor->hide();
}

// The buttons of the 3D view's viewport row each show their own picture (a
// back view that looked like the front one read as a second front view);
// the nerve button looks pressed while a canal is being drawn, and as it
// was once the canal is ended.
TEST_F(PanoramaPanel, ViewportAndNerveButtonsShowWhatTheyDo)
{
    // Counts unequal pixels and calls two pictures different above a fiftieth of the area, so a
    // few stray pixels do not decide. For 40 x 40 that is 1600 / 50 = 32, and 33 pixels are
    // needed. Pictures of different size differ at once.
    const auto differ = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return true;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n > a.width() * a.height() / 50;
    };
    panel->OnBnClickedViewportButton();
    ASSERT_TRUE(panel->m_pViewportBackButton->isVisibleTo(panel->m_p3DToolBox));
    // grab() paints the widget into a pixmap, so the real look is compared even though no window
    // is on screen.
    const QImage front = panel->m_pViewportFrontButton->grab().toImage();
    const QImage side = panel->m_pViewportSideButton->grab().toImage();
    const QImage back = panel->m_pViewportBackButton->grab().toImage();
    EXPECT_TRUE(differ(front, back)) << "the back view's button shows the front one's picture";
    EXPECT_TRUE(differ(front, side));
    EXPECT_TRUE(differ(side, back));

    QPushButton* nerve = panel->m_pCreateNerveButton;
    const QImage idle = nerve->grab().toImage();
    // click() goes through the button's own signal, so the connection to the slot is covered too.
    nerve->click();
    ASSERT_TRUE(env.viewer->GetPanoramaManager()->m_bCreateNerve);
    const QImage drawing = nerve->grab().toImage();
    nerve->click();
    ASSERT_FALSE(env.viewer->GetPanoramaManager()->m_bCreateNerve);
    EXPECT_TRUE(differ(idle, drawing)) << "the button looks the same while a canal is drawn";
    // The same tolerance is used the other way round: the ended state has to match the idle
    // picture to within a fiftieth of the pixels.
    EXPECT_FALSE(differ(idle, nerve->grab().toImage())) << "and not as before once it is ended";
}
