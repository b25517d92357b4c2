/*
 * Builds and rearranges the panel of the panorama and implant work spaces: a grid of cell
 * containers, the views inside them, and the tool boxes, info panels and full-screen buttons laid
 * over them. BuildNextPart makes it step by step. A maximised view moves into the full-screen
 * container and back, and its overlay controls are built anew for the container that takes it. The
 * application object keeps the work space, the maximised view's id and the combo choices, so they
 * outlive such a rebuild. Button handlers change that state, the tool panel or the manager, then
 * have the views drawn again.
 */
#include "Views/Panorama/PanoramaWidget.h"
#include "Utils/ProgramLog.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <initializer_list>

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/PieMenu.h"
#include "Settings/StyleSheetUI.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/StlExport.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Common/ModeHint.h"
#include "Views/Measure/MeasureEngine.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/AddControls.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaPanelLayout.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using namespace PanoramaPanelLayout;

namespace {

// Looked up at each call rather than kept, since the panel can be built while there is no viewer;
// callers test the result for null.
PanoramaManager* Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

bool StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

// The numbers as the code below uses them: 0 MPR, 1 panorama, 2 implant, 3 cross-section. Without
// an application the panorama work space is assumed.
int Workspace()
{
    const solvaneApp* app = GetApp();
    return app ? app->m_nWorkspace : 1;
}

// The id of the view that fills the panel, 0 for none. 1 is the 3D view, 2 the axial, 3 the
// tangent, 4 the panorama cell, 5 to 7 the cross-sections 0 to 2. 8 and 9 are the implant axial
// and coronal views, 10 the third section's cell in the implant work space, 11 the implant density
// and 12 the implant sagittal view.
int MaximizedView()
{
    const solvaneApp* app = GetApp();
    return app ? app->m_nFullScreenView : 0;
}

void SetMaximizedView(int id)
{
    if (solvaneApp* app = GetApp())
        app->m_nFullScreenView = id;
}

// Null entries are skipped, so a list may name controls that no builder has made yet. A widget
// shown inside a hidden container stays out of sight until the container is shown too.
void SetShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        if (w)
            w->setVisible(shown);
}

// The container's horizontal layout, made at the first call and kept.
QHBoxLayout* ContainerLayout(QWidget* container)
{
    if (auto* layout = qobject_cast<QHBoxLayout*>(container->layout()))
        return layout;
    // Given the container, the constructor installs the layout on it, so a widget added later
    // becomes the container's child. That is how a view changes cells.
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

const char* const kCurveWidths[] = {"20mm", "40mm", "60mm", "80mm"};
const char* const kCurveIntervals[] = {"0.5mm", "1.0mm", "2.0mm", "5.0mm"};
const char* const kSlabThicknesses[] = {"0.0mm", "1.0mm", "2.0mm", "5.0mm"};
const char* const kNerveThicknesses[] = {"0.5mm", "0.75mm", "1.0mm", "1.25mm", "1.5mm"};
// Entry by entry the same choices as the labels above, in centimetres: 20mm is 2.0 and an interval
// of 0.5mm is 0.05. The combo index picks from both lists, so their order must stay the same.
const float kSectionWidth[4] = {2.0f, 4.0f, 6.0f, 8.0f};
const float kSectionInterval[4] = {0.05f, 0.1f, 0.2f, 0.5f};
// A tenth of the number on the label with the same index: 1.0mm gives 0.1.
const float kNerveRadius[5] = {0.05f, 0.075f, 0.1f, 0.125f, 0.15f};

// Refills with the combo's signals blocked, so that clearing and selecting do not run the
// selection handlers. An index outside the list selects the first entry: with four items both -1
// and 4 give 0.
void Fill(QComboBox* combo, std::initializer_list<const char*> items, int selected)
{
    if (!combo)
        return;
    QSignalBlocker block(combo);
    combo->clear();
    for (const char* text : items)
        combo->addItem(QString::fromLatin1(text));
    combo->setCurrentIndex(selected >= 0 && selected < combo->count() ? selected : 0);
}

} // namespace

PanoramaWidget::PanoramaWidget(QWidget* parent, bool staged)
    : QWidget(parent)
{
    m_pStyleSheetUI = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    // The views are all made before the first build step, because FillViewContainers hands them to
    // their cells without testing them.
    m_pVolumeView = new PanoramaVolumeView(this);
    m_pAdjVolumeView = new PanoramaAdjVolumeView(this);
    m_pAxialView = new PanoramaAxialView(this);
    m_pPanoramaView = new PanoramaView(this);
    m_pTangentView = new PanoramaTangentView(this);
    m_pSuperPano = new PanoramaSuperPano(this);
    m_pCrossSection0View = new CrossSection0View(this);
    m_pCrossSection1View = new CrossSection1View(this);
    m_pCrossSection2View = new CrossSection2View(this);
    m_pAddControls = new AddControls(this);
    m_pAddControls->hide();
    m_titleFont = QFont(QStringLiteral("helvetica"), 10);

    // The tool panel's clipping switch; the Clipping box drives it.
    m_pClippingCheck = new QPushButton(this);
    m_pClippingCheck->setCheckable(true);
    m_pClippingCheck->hide();

    // A staged caller runs BuildNextPart itself until it answers true and can let events through
    // between the steps; otherwise the whole panel is built here.
    if (!staged)
        while (!BuildNextPart()) {
        }
}

// Runs one build step per call and answers true when nothing is left. Steps 0 to 4 answer false;
// step 5 raises the count to 6 and answers true, as does each call after it. The order matters:
// the cells must stand before the tool boxes that lie in them, and the grid before the layout that
// fills it.
bool PanoramaWidget::BuildNextPart()
{
    switch (m_nBuiltParts) {
    case 0:
        BuildViewCells();
        break;
    case 1:
        BuildVolumeToolBox();
        break;
    case 2:
        BuildVolumeInfoPanels();
        break;
    case 3:
        BuildViewGrid();
        break;
    case 4: {
        // 5 lies outside the work spaces 0 to 4, so ShowPanoramaLayout takes its first-time
        // branch. It must run before BuildRadialMenu, because it makes the two implant views that
        // get the menu there.
        ShowPanoramaLayout(5);
        BuildRadialMenu();
        if (m_pSuperPanoButton) {
            m_pSuperPanoButton->setCheckable(true);
            m_pSuperPanoButton->setChecked(true);
        }
        if (m_pVolumeOpacityButton)
            m_pVolumeOpacityButton->setCheckable(true);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);

        // The panel fills the widget that hosts it (the manager's page in tab 0).
        QWidget* parent = parentWidget();
        // Qt allows one layout per widget, so a host that has one already is left as it is.
        if (parent && !parent->layout()) {
            auto* host = new QHBoxLayout(parent);
            host->setContentsMargins(0, 0, 0, 0);
            host->addWidget(this);
        }
        break;
    }
    case 5:
        AddImplantDensityViews();
        BuildModeHints();
        break;
    default:
        return true;
    }
    return ++m_nBuiltParts > 5;
}

void PanoramaWidget::BuildModeHints()
{
    // Each hint gets a view and a function that returns its text, empty while the mode is off. The
    // functions read the state when they are called, so the code that starts or ends a mode need
    // not tell the hints.
    m_pPlacementHint = new ModeHint(
        m_pVolumeView,
        [this] {
            const solvaneApp* app = GetApp();
            const PanoramaManager* m = Manager();
            const int s = app ? app->m_nSelectedFixture : -1;
            // The selected index is checked against the list before it is used: -1 means no
            // selection, and the list may have become shorter. The text stands only while the
            // manager is placing and the selected implant is not placed yet.
            const bool waiting = m && m->m_bPlacing && s >= 0 && s < int(app->m_vecFixtures.size())
                                 && app->m_vecFixtures[size_t(s)].m_bPlaced != 1;
            return waiting ? ModeHint::PlaceFixtureText() : QString();
        },
        this);
    m_pCurveHint = new ModeHint(
        m_pAxialView,
        [this] { return m_pAxialView && m_pAxialView->m_bCreatingCurve ? ModeHint::DrawCurveText() : QString(); },
        this, [this] { return std::vector<QRect>{m_pAxialView->MiniAxisArea()}; });
    m_pNerveHint = new ModeHint(
        m_pPanoramaView,
        [this] {
            const PanoramaManager* m = Manager();
            return m && m->m_bCreateNerve ? ModeHint::DrawNerveText() : QString();
        },
        this);
}

void PanoramaWidget::BuildRadialMenu()
{
    // With the custom policy Qt announces a right click by a signal, which a menu can answer,
    // instead of its default handling.
    for (QWidget* view : std::initializer_list<QWidget*>{m_pAxialView, m_pVolumeView, m_pPanoramaView,
                                                         m_pTangentView, m_pCrossSection0View,
                                                         m_pCrossSection1View, m_pCrossSection2View})
        view->setContextMenuPolicy(Qt::CustomContextMenu);

    // The view pressed last is the one the full-screen shortcut maximises.
    TrackActiveView(m_pVolumeView, 0);
    // These kinds are a series of their own, not the ids of MaximizedView: cross-section 0 is 12
    // here and 5 there. The two panorama views share 3 because they share a cell.
    TrackActiveView(m_pAxialView, 1);
    TrackActiveView(m_pTangentView, 2);
    TrackActiveView(m_pPanoramaView, 3);
    TrackActiveView(m_pSuperPano, 3);
    TrackActiveView(m_pCrossSection0View, 12);
    TrackActiveView(m_pCrossSection1View, 13);
    TrackActiveView(m_pCrossSection2View, 14);

    m_pPieMenu = new PieMenu(this);
    m_pPieMenu->AddMeasureTools(this);

    // The volume and panorama views take the policy but open nothing here.
    for (QWidget* view : std::initializer_list<QWidget*>{m_pAxialView, m_pTangentView, m_pCrossSection0View,
                                                         m_pCrossSection1View, m_pCrossSection2View})
        m_pPieMenu->OpenOnRightClick(view);
    // So do the implant views: the axial and coronal ones, which the first
    // layout made; the sagittal, density and model views where they are
    // made (AddImplantDensityViews).
    for (QWidget* view : std::initializer_list<QWidget*>{m_pImplantAxialView, m_pImplantCoronalView})
        m_pPieMenu->OpenOnRightClick(view);
}

// ---------------------------------------------------------------- grid

QWidget* PanoramaWidget::ContainerOf(int cell) const
{
    switch (static_cast<Cell>(cell)) {
    case Cell::Volume: return m_pVolumeContainer;
    case Cell::Axial: return m_pAxialContainer;
    case Cell::Tangent: return m_pTangentContainer;
    case Cell::CS2: return m_pCS2Container;
    case Cell::CS0: return m_pCS0Container;
    case Cell::CS1: return m_pCS1Container;
    case Cell::Panorama: return m_pPanoramaContainer;
    case Cell::ImplantSagittal: return m_pImplantSagittalContainer;
    case Cell::FullScreen: return m_pFullScreenContainer;
    }
    return nullptr;
}

// Each arrangement calls this first, and only the first call does the work. It also completes a
// panel whose build steps have not all run: the cells are made if they are not there, and the flag
// says whether the volume cell's panels still have to be built.
void PanoramaWidget::BuildViewGrid()
{
    if (layout())
        return;
    BuildViewCells();
    if (!m_bVolumeToolPanelsBuilt)
        BuildVolumeToolPanels();
    BuildOtherToolPanels();
    // Installed last, since a panel that has a layout counts as finished in the test at the top.
    setLayout(m_pMainLayout);
}

// The main layout's existence marks the cells as made. It is not put on the panel here but in
// BuildViewGrid, once the tool panels are there too.
void PanoramaWidget::BuildViewCells()
{
    if (m_pMainLayout)
        return;
    m_pMainLayout = new QVBoxLayout;
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pViewGrid = new QGridLayout;
    m_pViewGrid->setHorizontalSpacing(5);
    m_pViewGrid->setVerticalSpacing(5);
    m_pViewGrid->setContentsMargins(0, 0, 0, 0);
    m_pMainLayout->addLayout(m_pViewGrid, 0);

    // The containers get the panel as parent at once: the grid is not installed on a widget yet,
    // so adding them to it would leave them without one.
    for (QWidget** c : {&m_pVolumeContainer, &m_pAxialContainer, &m_pTangentContainer, &m_pCS2Container,
                        &m_pCS0Container, &m_pCS1Container, &m_pPanoramaContainer, &m_pImplantSagittalContainer,
                        &m_pFullScreenContainer})
        *c = new QWidget(this);

    // Placed first, the full-screen container lies under all the others.
    for (Cell cell : {Cell::FullScreen, Cell::Volume, Cell::Axial, Cell::Tangent, Cell::ImplantSagittal, Cell::CS2,
                      Cell::CS0, Cell::CS1, Cell::Panorama}) {
        const GridCell g = GridCellOf(cell);
        m_pViewGrid->addWidget(ContainerOf(int(cell)), g.row, g.column, g.rowSpan, g.columnSpan);
    }
    // Only a maximised view brings out the first of these, and only the implant work space the
    // second.
    m_pFullScreenContainer->hide();
    m_pImplantSagittalContainer->hide();
    // Equal columns and rows, so the grid does not follow the views' hints.
    for (int c = 0; c < 6; ++c)
        m_pViewGrid->setColumnStretch(c, 1);
    for (int r = 0; r < 3; ++r)
        m_pViewGrid->setRowStretch(r, 1);

    FillViewContainers();
}

// Puts each view into its home cell. The two panorama views go into one cell, where
// ApplySuperPanoChoice settles which of them shows. The last two containers only get an empty
// layout: the implant sagittal view and MaximizeInto fill them later.
void PanoramaWidget::FillViewContainers()
{
    ContainerLayout(m_pVolumeContainer)->addWidget(m_pVolumeView);
    ContainerLayout(m_pAxialContainer)->addWidget(m_pAxialView);
    ContainerLayout(m_pTangentContainer)->addWidget(m_pTangentView);
    ContainerLayout(m_pCS2Container)->addWidget(m_pCrossSection2View);
    ContainerLayout(m_pCS0Container)->addWidget(m_pCrossSection0View);
    ContainerLayout(m_pCS1Container)->addWidget(m_pCrossSection1View);
    ContainerLayout(m_pPanoramaContainer)->addWidget(m_pPanoramaView);
    ContainerLayout(m_pPanoramaContainer)->addWidget(m_pSuperPano);
    ContainerLayout(m_pImplantSagittalContainer);
    ContainerLayout(m_pFullScreenContainer);
    m_pAdjVolumeView->hide();
}

// ---------------------------------------------------------------- arrangements

void PanoramaWidget::ShowPanoramaLayout(int previousWorkspace)
{
    BuildViewGrid();
    // A view still maximised is dealt with before the cells are touched, since it may be restored
    // on the way and clear the flag and the id that are tested further down.
    FollowWorkspaceInFullScreen();
    ShowImplantSliceViews(false);
    PlaceImplantDensityViews();
    const auto hideImplantInfo = [this] {
        SetShown({m_pFixtureInfoTitleButton, m_pFixtureInfoTitleBar, m_pFixtureInfoPanel, m_pCompanyCombo,
                  m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo, m_pCrownCombo,
                  m_pAbutmentInfoTitleBar, m_pAbutmentInfoTitleButton, m_pAbutmentInfoPanel, m_pAbutCompanyCombo,
                  m_pAbutProductCombo, m_pAbutPlatformCombo, m_pAbutAngleCombo, m_pAbutLengthCombo},
                 false);
    };
    // The 3D view is maximised and the cells stay hidden. Its off handler calls this method again
    // once the id is back to 0, and the arrangement is made then.
    if (MaximizedView() == 1) {
        hideImplantInfo();
        return;
    }
    // previousWorkspace is the number of the work space being left. Anything outside 0 to 4 means
    // the first arrangement, which shows views only: their containers were never hidden, apart
    // from the two that BuildViewCells hides.
    const bool known = previousWorkspace >= 0 && previousWorkspace <= 4;
    if (!known) {
        SetShown({m_pTangentView, m_pCrossSection2View, m_pCrossSection0View, m_pPanoramaView,
                  m_pCrossSection1View, m_pAxialView},
                 true);
        SetShown({m_pSuperPano, m_pAdjVolumeView}, false);
    } else {
        if (previousWorkspace == 2)
            SetShown({m_pImplantSagittalContainer, m_pAdjVolumeView}, false);
        // Another view fills the panel. The full-screen container lies under the cells, so showing
        // them now would cover it; AfterRestore brings the containers back.
        if (m_bFullScreen)
            return;
        SetShown({m_pVolumeView, m_pAxialView, m_pTangentView}, true);
        ApplySuperPanoChoice();
        SetShown({m_pVolumeContainer, m_pAxialContainer, m_pTangentContainer, m_pCS2Container, m_pCS0Container,
                  m_pCS1Container, m_pPanoramaContainer, m_pCrossSection1View, m_pCrossSection2View,
                  m_pCrossSection0View},
                 true);
    }
    // Without a study the combos are not filled, and the last line keeps the curve and patient
    // buttons hidden for the same case.
    if (StudyLoaded())
        FillCurveCombos();
    LayoutAxialViewControls();
    ShowCurveInfo(m_bCurveInfoOpen);
    hideImplantInfo();
    SetShown({m_pCreateCurveButton, m_pPatientInfoButton}, StudyLoaded());
}

void PanoramaWidget::ShowImplantLayout(int previousWorkspace)
{
    // The counterpart of ShowPanoramaLayout. The grid, the maximised view and the implant density
    // views are settled first, because these steps are needed even when the method returns early
    // for a view in full screen.
    BuildViewGrid();
    FollowWorkspaceInFullScreen();
    PlaceImplantDensityViews();
    if (MaximizedView() == 1)
        return;
    if (m_bFullScreen)
        return; // the cells come back with the restore
    if (previousWorkspace == 1)
        SetShown({m_pTangentView, m_pCrossSection0View, m_pCrossSection1View, m_pCrossSection2View,
                  m_pCS0Container, m_pCS1Container},
                 false);
    // The curve, tangent and section views give their cells to the implant views.
    SetShown({m_pVolumeContainer, m_pVolumeView, m_pAxialContainer, m_pTangentContainer, m_pCS2Container,
              m_pPanoramaContainer},
             true);
    // The axial, tangent and third section cells stay and lose only their panorama view, as an
    // implant view takes its place in each. The cells of cross-sections 0 and 1 go as a whole.
    SetShown({m_pAxialView, m_pTangentView, m_pCrossSection2View, m_pCS0Container, m_pCrossSection1View,
              m_pCrossSection0View, m_pCS1Container},
             false);
    if (m_bSuperPanoShown) {
        SetShown({m_pSuperPano}, true);
        SetShown({m_pPanoramaView, m_pCreateNerveButton}, false);
    } else {
        SetShown({m_pPanoramaView}, true);
        SetShown({m_pSuperPano}, false);
    }
    SetShown({m_pImplantSagittalContainer}, true);
    ShowImplantSliceViews(true);
    RefreshViews();
    LayoutVolumeViewControls();
    // The curve belongs to the panorama axial view, which is hidden here, so its controls go too.
    // This comes after the layout calls above so that none of them leaves a control showing.
    SetShown({m_pCurveInfoPanel, m_pCurveInfoTitleBar, m_pCurveInfoTitleButton, m_pWidthCombo, m_pIntervalCombo,
              m_pThicknessCombo, m_pCreateCurveButton, m_pPatientInfoButton},
             false);
}

// A work-space switch while a view is maximised: the view's partner in the
// new work space takes the full screen under its own id; a view that has no
// partner there is restored, rather than left maximised out of sight.
void PanoramaWidget::FollowWorkspaceInFullScreen()
{
    if (!m_bFullScreen)
        return;
    const int id = MaximizedView();
    // The work space number is already the new one here, while the id still tells which view was
    // maximised in the old one.
    const bool implant = Workspace() == 2;
    switch (id) {
    case 2:
    case 8:
        // Id 2 in the implant work space gives false != true, so the maximise handler runs again,
        // shows the cell's other view and stores 8. Id 8 there gives true != true, and nothing has
        // to change. The next two pairs work alike.
        if ((id == 8) != implant)
            OnBnClickedFullScreenAxialViewButton();
        break;
    case 3:
    case 9:
        if ((id == 9) != implant)
            OnBnClickedFullScreenTangentViewButton();
        break;
    case 7:
    case 10:
        if ((id == 10) != implant)
            OnBnClickedFullScreenCS2ViewButton();
        break;
    // Cross-sections 0 and 1 have no implant partner. Their off handler ends in ShowImplantLayout,
    // which calls this method a second time; the full-screen flag is cleared by then, so that call
    // returns at once.
    case 5:
        if (implant)
            OnBnClickedFullScreenCS0ViewOffButton();
        break;
    case 6:
        if (implant)
            OnBnClickedFullScreenCS1ViewOffButton();
        break;
    // The implant density and sagittal views exist for the implant work space alone, so here the
    // test is the other way round: leaving it restores them.
    case 11:
        if (!implant)
            OnBnClickedFullScreenImplantDensityOffButton();
        break;
    case 12:
        if (!implant)
            OnBnClickedFullScreenImplantSagittalOffButton();
        break;
    default: break; // the 3D and panorama views serve both work spaces
    }
}

// Exactly one of the two views in the panorama cell shows. Setting the button by setChecked emits
// toggled but not clicked, so keeping it in step does not count as a press.
void PanoramaWidget::ApplySuperPanoChoice()
{
    SetShown({m_pSuperPano}, m_bSuperPanoShown);
    SetShown({m_pPanoramaView}, !m_bSuperPanoShown);
    if (m_pSuperPanoButton)
        m_pSuperPanoButton->setChecked(m_bSuperPanoShown);
}

// Source 0 with event 0 names no view: in PanoramaUpdate the pair has no row, so it stands for the
// general list of the current layout.
void PanoramaWidget::RefreshViews()
{
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// ---------------------------------------------------------------- full screen

void PanoramaWidget::HideViewContainers()
{
    SetShown({m_pVolumeContainer, m_pAxialContainer, m_pTangentContainer, m_pCS2Container, m_pCS0Container,
              m_pCS1Container, m_pPanoramaContainer, m_pImplantSagittalContainer},
             false);
}

// Qt takes a widget out of its old layout and gives it the new container as parent when it is
// added, so no step removes the views from their cells. The work space picks the id: the axial
// cell is 2 in the panorama and 8 in the implant one. FollowWorkspaceInFullScreen may call this
// while a view is maximised already; then in effect only the id changes.
void PanoramaWidget::MaximizeInto(std::initializer_list<QWidget*> views, int idPanorama, int idImplant)
{
    m_bFullScreen = true;
    HideViewContainers();
    m_pFullScreenContainer->show();
    for (QWidget* v : views)
        if (v)
            ContainerLayout(m_pFullScreenContainer)->addWidget(v);
    SetMaximizedView(Workspace() == 2 ? idImplant : idPanorama);
    if (PanoramaManager* m = Manager())
        m->show();
}

// Undoes MaximizeInto for the views of one cell. The id and the flag are cleared first, since the
// layout methods return early while they are set. The cells are still hidden afterwards: the
// caller adds the overlay controls again and then brings the cells back through AfterRestore or a
// layout call.
void PanoramaWidget::RestoreInto(QWidget* container, std::initializer_list<QWidget*> views)
{
    SetMaximizedView(0);
    m_bFullScreen = false;
    m_pFullScreenContainer->hide();
    for (QWidget* v : views)
        if (v)
            ContainerLayout(container)->addWidget(v);
}

// In the panorama work space the cells only have to come out again. The implant one runs its whole
// layout, because other views live in its cells; 2 as the previous work space skips the part for
// coming from the panorama. Any other work space changes nothing.
void PanoramaWidget::AfterRestore()
{
    if (Workspace() == 1) {
        SetShown({m_pVolumeContainer, m_pAxialContainer, m_pTangentContainer, m_pCS2Container, m_pCS0Container,
                  m_pCS1Container, m_pPanoramaContainer},
                 true);
        SetShown({m_pImplantSagittalContainer}, false);
        RefreshViews();
    } else if (Workspace() == 2) {
        ShowImplantLayout(2);
    }
}

void PanoramaWidget::OnBnClickedFullScreenVolumeViewButton()
{
    // Stored before the controls are built again, as the choices of the old combos are lost with
    // them.
    StoreFixtureComboIndices();
    MaximizeInto({m_pVolumeView}, 1, 1);
    m_pVolumeView->show();
    m_pAddControls->Add3DToolFullButton(m_pFullScreenContainer, this);
    m_pAddControls->VolumeViewlToolBoxWidget(m_pFullScreenContainer, this);
    m_pAddControls->Add3DControlBox(m_pFullScreenContainer, this);
    m_pAddControls->AddClippingBox(m_pFullScreenContainer, this);
    ApplyClipping();
    ShowDefaultPanels();
    // The order of these last calls matters. ShowDefaultPanels closes the boxes and collapses the
    // strip, ResizeToolBox then places it by the width of the full-screen container, which it
    // finds by the id 1 set above, and ResyncClipping comes last because it may open the Clipping
    // box that was just closed.
    ResizeToolBox();
    ResyncClipping();
}

void PanoramaWidget::OnBnClickedFullScreenVolumeViewOffButton()
{
    // This resets the id to 0, so the ResizeToolBox call below measures the volume cell and not
    // the full-screen container.
    StoreFixtureComboIndices();
    RestoreInto(m_pVolumeContainer, {m_pVolumeView});
    m_pVolumeView->show();
    m_pAddControls->Add3DToolFullButton(m_pVolumeContainer, this);
    m_pAddControls->VolumeViewlToolBoxWidget(m_pVolumeContainer, this);
    m_pAddControls->Add3DControlBox(m_pVolumeContainer, this);
    m_pAddControls->AddClippingBox(m_pVolumeContainer, this);
    m_pAddControls->AddFullScreenButton(m_pVolumeContainer, this, &PanoramaWidget::OnBnClickedFullScreenVolumeViewButton,
                                        m_pFullScreenVolumeViewButton);
    ResizeToolBox();
    ShowDefaultPanels();
    ApplyClipping();
    ResyncClipping();
    // Each layout method is told that the other work space came before, so that it also hides what
    // belongs there: 2 hides the implant sagittal cell, 1 the tangent and section views.
    if (Workspace() == 1) {
        SetShown({m_pVolumeContainer, m_pAxialContainer, m_pTangentContainer, m_pCS2Container, m_pCS0Container,
                  m_pCS1Container, m_pPanoramaContainer},
                 true);
        SetShown({m_pImplantSagittalContainer}, false);
        ShowPanoramaLayout(2);
    } else if (Workspace() == 2) {
        ShowImplantLayout(1);
    }
    RefreshViews();
}

void PanoramaWidget::OnBnClickedFullScreenAxialViewButton()
{
    // The choices are saved before AddCurveInfoPanel replaces the combos, and FillCurveCombos at
    // the end selects them again from the application's copy.
    StoreCurveComboIndices();
    // Both axial views move together, and only the one of the current work space is shown. The
    // implant view may not be made yet; a null entry is passed over.
    MaximizeInto({m_pAxialView, m_pImplantAxialView}, 2, 8);
    const bool implant = Workspace() == 2;
    m_pAxialView->setVisible(!implant);
    SetShown({m_pImplantAxialView}, implant);
    m_pAddControls->AddCurveInfoPanel(m_pFullScreenContainer, this);
    if (implant) {
        // The curve is drawn on the panorama axial view, which is not shown.
        SetShown({m_pCurveInfoPanel, m_pCurveInfoTitleBar, m_pCurveInfoTitleButton, m_pWidthCombo, m_pIntervalCombo,
                  m_pThicknessCombo, m_pCreateCurveButton, m_pPatientInfoButton},
                 false);
        return;
    }
    ShowCurveInfo(m_bCurveInfoOpen);
    SetShown({m_pCreateCurveButton, m_pPatientInfoButton}, true);
    FillCurveCombos();
}

void PanoramaWidget::OnBnClickedFullScreenAxailViewOffButton()
{
    StoreCurveComboIndices();
    RestoreInto(m_pAxialContainer, {m_pAxialView, m_pImplantAxialView});
    m_pAddControls->AddCurveInfoPanel(m_pAxialContainer, this);
    m_pAddControls->AddFullScreenButton(m_pAxialContainer, this, &PanoramaWidget::OnBnClickedFullScreenAxialViewButton,
                                        m_pFullScreenAxialViewButton);
    LayoutAxialViewControls();
    ShowCurveInfo(m_bCurveInfoOpen);
    if (Workspace() == 1) {
        SetShown({m_pCreateCurveButton, m_pPatientInfoButton}, true);
        FillCurveCombos();
    }
    // Must come last: in the implant work space it runs ShowImplantLayout, which hides the curve
    // controls that have just been built and shown in the cell.
    AfterRestore();
}

void PanoramaWidget::OnBnClickedFullScreenTangentViewButton()
{
    // The tangent and the implant coronal view share a cell, so both move and the work space
    // decides which one shows, as in the axial cell.
    MaximizeInto({m_pTangentView, m_pImplantCoronalView}, 3, 9);
    const bool implant = Workspace() == 2;
    m_pTangentView->setVisible(!implant);
    SetShown({m_pImplantCoronalView}, implant);
}

void PanoramaWidget::OnBnClickedFullScreenTangentViewOffButton()
{
    RestoreInto(m_pTangentContainer, {m_pTangentView, m_pImplantCoronalView});
    m_pAddControls->AddFullScreenButton(m_pTangentContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenTangentViewButton,
                                        m_pFullScreenTangentViewButton);
    AfterRestore();
}

void PanoramaWidget::OnBnClickedFullScreenCS2ViewButton()
{
    MaximizeInto({m_pCrossSection2View}, 7, 10);
    // In the implant work space this cell shows the implant model view; the section view moves
    // along but stays hidden.
    m_pCrossSection2View->setVisible(Workspace() != 2);
    PlaceImplantDensityViews(); // the implant model view shares the cell
}

void PanoramaWidget::OnBnClickedFullScreenCS2ViewOffButton()
{
    RestoreInto(m_pCS2Container, {m_pCrossSection2View});
    m_pAddControls->AddFullScreenButton(m_pCS2Container, this, &PanoramaWidget::OnBnClickedFullScreenCS2ViewButton,
                                        m_pFullScreenCS2ViewButton);
    AfterRestore();
    // AfterRestore places the implant views only through the implant layout. This call does it in
    // the panorama work space as well, after the cells are back.
    PlaceImplantDensityViews();
}

void PanoramaWidget::OnBnClickedFullScreenCS0ViewButton()
{
    // One id for both work spaces: cross-section 0 has no implant view as partner.
    // FollowWorkspaceInFullScreen relies on 5 to restore it when the implant work space comes.
    MaximizeInto({m_pCrossSection0View}, 5, 5);
    m_pCrossSection0View->show();
}

void PanoramaWidget::OnBnClickedFullScreenCS0ViewOffButton()
{
    RestoreInto(m_pCS0Container, {m_pCrossSection0View});
    m_pAddControls->AddFullScreenButton(m_pCS0Container, this, &PanoramaWidget::OnBnClickedFullScreenCS0ViewButton,
                                        m_pFullScreenCS0ViewButton);
    AfterRestore();
}

void PanoramaWidget::OnBnClickedFullScreenCS1ViewButton()
{
    MaximizeInto({m_pCrossSection1View}, 6, 6);
    m_pCrossSection1View->show();
}

void PanoramaWidget::OnBnClickedFullScreenCS1ViewOffButton()
{
    RestoreInto(m_pCS1Container, {m_pCrossSection1View});
    m_pAddControls->AddFullScreenButton(m_pCS1Container, this, &PanoramaWidget::OnBnClickedFullScreenCS1ViewButton,
                                        m_pFullScreenCS1ViewButton);
    AfterRestore();
}

void PanoramaWidget::OnBnClickedFullScreenPanoramaViewButton()
{
    // The old combo is read before AddNerveInfoPanel makes a new one, and FillNerveThicknessCombo
    // selects the stored entry in it at the end.
    StoreNerveComboIndex();
    MaximizeInto({m_pSuperPano, m_pPanoramaView}, 4, 4);
    m_pAddControls->AddNerveInfoPanel(m_pFullScreenContainer, this);
    ShowNerveInfo(m_bNerveInfoOpen);
    ApplySuperPanoChoice();
    SetShown({m_pSuperPanoButton}, true);
    // Canals are drawn on the panorama view, so the button goes away while the super-panorama
    // covers that cell.
    SetShown({m_pCreateNerveButton}, !m_bSuperPanoShown);
    RefreshViews();
    FillNerveThicknessCombo();
}

void PanoramaWidget::OnBnClickedFullScreenPanoramaViewOffButton()
{
    StoreNerveComboIndex();
    RestoreInto(m_pPanoramaContainer, {m_pPanoramaView, m_pSuperPano});
    m_pAddControls->AddNerveInfoPanel(m_pPanoramaContainer, this);
    m_pAddControls->AddFullScreenButton(m_pPanoramaContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenPanoramaViewButton,
                                        m_pFullScreenPanoramaViewButton);
    // The rebuilt cell carries the nerve controls in both work spaces, as it
    // did before the full screen; the implant layout then hides what it hides.
    if (Workspace() == 1 || Workspace() == 2) {
        ShowNerveInfo(m_bNerveInfoOpen);
        ApplySuperPanoChoice();
        SetShown({m_pSuperPanoButton}, true);
        SetShown({m_pCreateNerveButton}, !m_bSuperPanoShown);
        FillNerveThicknessCombo();
    }
    AfterRestore();
}

void PanoramaWidget::OnBnClickedFullScreenImplantSagittalButton()
{
    // No view is named: only the containers, the flag and the id change here.
    MaximizeInto({}, 12, 12);
    PlaceImplantDensityViews(); // moves the implant sagittal view over
}

void PanoramaWidget::OnBnClickedFullScreenImplantSagittalOffButton()
{
    // The empty list resets the full-screen state alone. The view itself returns with
    // PlaceImplantDensityViews, which needs the id back at 0 first.
    RestoreInto(m_pImplantSagittalContainer, {});
    m_pAddControls->AddFullScreenButton(m_pImplantSagittalContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenImplantSagittalButton,
                                        m_pFullScreenImplantSagittalButton);
    AfterRestore();
    PlaceImplantDensityViews();
}

// The rebuilt Clipping box follows the clipping state the tool panel keeps:
// open with its sliders live while clipping is on, closed and parked below
// the strip while it is off. The state itself is not toggled.
void PanoramaWidget::ResyncClipping()
{
    MainToolManager* tool = ToolPanel();
    // Without a tool panel clipping counts as off.
    const bool clippingOn = tool && !tool->m_bClippingOff;
    if (!m_p3DClippingButton)
        return;
    if (!clippingOn) {
        m_bClippingPanelOpen = false;
        SetShown({m_pClippingBox}, false);
        m_p3DClippingButton->setGeometry(ClippingButtonParked(m_p3DClippingButton->geometry()));
        return;
    }
    // Only the button's rectangle goes in and only the box's rectangle is used of the result, so
    // the tool and control parts of the stack can keep their default values.
    ToolStack s;
    s.clippingButton = m_p3DClippingButton->geometry();
    OpenClippingBox(s);
    m_bClippingPanelOpen = true;
    m_pClippingBox->setGeometry(s.clippingBox);
    SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton, m_p3DClippingButton}, false);
    SetShown({m_pClippingBox, m_pClippingTitle, m_pClippingCloseButton, m_pClipSlider[0], m_pClipSlider[1],
              m_pClipSlider[2], m_pFlipButton},
             true);
    for (QSlider* s2 : m_pClipSlider)
        if (s2)
            s2->setEnabled(true);
    m_pClippingBox->raise();
}

void PanoramaWidget::ApplyClipping()
{
    PanoramaManager* m = Manager();
    MainToolManager* tool = ToolPanel();
    if (!m_pClipSlider[0])
        return;
    // Slider values survive a rebuild through the tool panel's own copy.
    const int values[3] = {m_pClipSlider[0]->value(), m_pClipSlider[1]->value(), m_pClipSlider[2]->value()};
    Q_UNUSED(values);
    if (tool) {
        tool->ValueChangedClipping_Axial();
        tool->ValueChangedClipping_Sagital();
        tool->ValueChangedClipping_Coronal();
    }
    if (m)
        m->UpdateViews(0, 0, 0);
}

// ---------------------------------------------------------------- tool boxes

void PanoramaWidget::BuildVolumeToolPanels()
{
    BuildVolumeToolBox();
    BuildVolumeInfoPanels();
}

void PanoramaWidget::BuildVolumeToolBox()
{
    if (!m_pVolumeContainer)
        return;
    m_pAddControls->Add3DToolFullButton(m_pVolumeContainer, this);
    m_pAddControls->VolumeViewToolBox(m_pVolumeContainer, this);
}

void PanoramaWidget::BuildVolumeInfoPanels()
{
    if (!m_pVolumeContainer)
        return;
    // BuildViewGrid reads this flag. Steps 1 and 2 of the build have run by the time step 3 calls
    // it, so it finds the flag set and does not build these panels twice.
    m_bVolumeToolPanelsBuilt = true;
    m_pAddControls->VolumeViewImplantInfo(m_pVolumeContainer, this);
    m_pAddControls->Add3DControlBox(m_pVolumeContainer, this);
    m_pAddControls->AddClippingBox(m_pVolumeContainer, this);
    m_pAddControls->AddFullScreenButton(m_pVolumeContainer, this, &PanoramaWidget::OnBnClickedFullScreenVolumeViewButton,
                                        m_pFullScreenVolumeViewButton);
}

void PanoramaWidget::BuildOtherToolPanels()
{
    if (!m_pVolumeContainer)
        return;
    m_pAddControls->AddCurveInfoPanel(m_pAxialContainer, this);
    m_pAddControls->AddFullScreenButton(m_pAxialContainer, this, &PanoramaWidget::OnBnClickedFullScreenAxialViewButton,
                                        m_pFullScreenAxialViewButton);
    m_pAddControls->AddFullScreenButton(m_pTangentContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenTangentViewButton,
                                        m_pFullScreenTangentViewButton);
    m_pAddControls->AddFullScreenButton(m_pCS2Container, this, &PanoramaWidget::OnBnClickedFullScreenCS2ViewButton,
                                        m_pFullScreenCS2ViewButton);
    m_pAddControls->AddFullScreenButton(m_pCS0Container, this, &PanoramaWidget::OnBnClickedFullScreenCS0ViewButton,
                                        m_pFullScreenCS0ViewButton);
    m_pAddControls->AddFullScreenButton(m_pCS1Container, this, &PanoramaWidget::OnBnClickedFullScreenCS1ViewButton,
                                        m_pFullScreenCS1ViewButton);
    m_pAddControls->AddNerveInfoPanel(m_pPanoramaContainer, this);
    m_pAddControls->AddFullScreenButton(m_pPanoramaContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenPanoramaViewButton,
                                        m_pFullScreenPanoramaViewButton);
    m_pAddControls->AddFullScreenButton(m_pImplantSagittalContainer, this,
                                        &PanoramaWidget::OnBnClickedFullScreenImplantSagittalButton,
                                        m_pFullScreenImplantSagittalButton);
    QPalette clear;
    clear.setColor(QPalette::Button, Qt::transparent);
    for (QPushButton* b : {m_pCreateNerveButton, m_pCreateCurveButton})
        if (b)
            b->setPalette(clear);
}

void PanoramaWidget::ShowToolPanels()
{
    // Each raise puts a control on top of its siblings, so the list is also the stacking order
    // within a container: backgrounds and panels stand before the buttons and the combo that lie
    // on them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolButton, m_p3DControlButton, m_p3DClippingButton,
             m_p3DToolFullOpenButton, m_pCreateCurveButton, m_pPatientInfoButton, m_pSuperPanoButton,
             m_pCreateNerveButton, m_pNerveInfoTitleBar, m_pNerveInfoPanel, m_pNerveThicknessCombo})
        if (w) {
            w->show();
            w->raise();
        }
    // Over the panorama the button follows the super-panorama choice.
    if (m_bSuperPanoShown && m_pCreateNerveButton)
        m_pCreateNerveButton->hide();
    // The Curve Info panel was built anew, hidden: it comes back open or
    // closed as the user left it, where the curve's axial view is shown.
    if (Workspace() == 2)
        SetShown({m_pCurveInfoPanel, m_pCurveInfoTitleBar, m_pCurveInfoTitleButton, m_pWidthCombo, m_pIntervalCombo,
                  m_pThicknessCombo, m_pCreateCurveButton, m_pPatientInfoButton},
                 false);
    else
        ShowCurveInfo(m_bCurveInfoOpen);
    // The strip lies over the collapsed buttons' background.
    for (QWidget* w : std::initializer_list<QWidget*>{m_p3DToolFullOpenButton, m_p3DToolButton, m_p3DControlButton,
                                                      m_p3DClippingButton})
        if (w)
            w->raise();
}

void PanoramaWidget::ResetToolBoxFlags()
{
    m_bToolBoxesExpanded = false;
    m_b3DToolsOpen = false;
    m_b3DControlOpen = false;
    m_bClippingPanelOpen = false;
}

void PanoramaWidget::ShowDefaultPanels()
{
    // The flags are reset together with the boxes below, because the toggle handlers go by the
    // flags alone: one left at true would make the next press close a box that is not open.
    ResetToolBoxFlags();
    SetShown({m_p3DToolBox, m_p3DControlBox, m_pClippingBox}, false);
    // The collapsed strip, its open arrow with it, as a box's close leaves it.
    SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton, m_p3DToolButton,
              m_p3DControlButton, m_p3DClippingButton},
             true);
    if (m_p3DToolButton) {
        // Collapsed: the three group buttons one below the other in the
        // strip; a freshly built tool button has no place yet.
        const QRect g = PlaceToolStrip(m_p3DToolButton->parentWidget()->width(), 0, 0, 0, 0).toolButton;
        m_p3DToolButton->setGeometry(g);
        // Steps of 50 for buttons 40 high leave a gap of 10: with the tool button at y 30 the
        // others stand at 80 and 130.
        if (m_p3DControlButton)
            m_p3DControlButton->setGeometry(g.x(), g.y() + 50, 40, 40);
        if (m_p3DClippingButton)
            m_p3DClippingButton->setGeometry(g.x(), g.y() + 100, 40, 40);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_p3DToolFullOpenButton), static_cast<QWidget*>(m_p3DToolButton),
                       static_cast<QWidget*>(m_p3DControlButton), static_cast<QWidget*>(m_p3DClippingButton)})
        if (w)
            w->raise();
}

// Places the strip and its boxes for the width of the container that holds them now, the
// full-screen one only while the 3D view is maximised. The present y of the buttons and boxes goes
// in with the width, because opening and closing boxes moves them along the strip. Nothing is
// placed until the strip's main parts are built.
void PanoramaWidget::ResizeToolBox()
{
    QWidget* host = MaximizedView() == 1 ? m_pFullScreenContainer : m_pVolumeContainer;
    if (!host || !m_p3DToolButton || !m_p3DControlButton || !m_p3DClippingButton || !m_p3DToolFullHeader
        || !m_p3DToolFullBackground || !m_p3DToolFullOpenButton)
        return;
    const int w = host->width();
    qCDebug(lcProgram) << "ResizeToolBox width" << w;
    const ToolStrip t = PlaceToolStrip(w, m_p3DControlButton->y(), m_p3DClippingButton->y(),
                                       m_p3DControlBox ? m_p3DControlBox->y() : 0,
                                       m_pClippingBox ? m_pClippingBox->y() : 0);
    m_p3DToolFullHeader->setGeometry(t.header);
    m_p3DToolFullBackground->setGeometry(t.background);
    m_p3DToolFullOpenButton->setGeometry(t.openButton);
    // The open and the close arrow take the same place.
    if (m_p3DToolFullCloseButton)
        m_p3DToolFullCloseButton->setGeometry(t.openButton);
    m_p3DToolButton->setGeometry(t.toolButton);
    m_p3DControlButton->setGeometry(t.controlButton);
    m_p3DClippingButton->setGeometry(t.clippingButton);
    if (m_p3DToolBox)
        m_p3DToolBox->setGeometry(t.toolBox);
    if (m_p3DControlBox)
        m_p3DControlBox->setGeometry(t.controlBox);
    if (m_pClippingBox)
        m_pClippingBox->setGeometry(t.clippingBox);
}

void PanoramaWidget::LayoutAxialViewControls()
{
    // A builder may be half way through its run when a resize comes in.
    if (!m_pCurveInfoPanel || !m_pCurveInfoTitleBar || !m_pCurveInfoTitleButton || !m_pWidthCombo
        || !m_pIntervalCombo || !m_pThicknessCombo)
        return;
    PlaceCurveInfoBox();
    if (StudyLoaded())
        RestoreComboSelections(true);
}

// Places the curve box clear of the arch drawn in the axial view. ArchOnScreen gives the arch's
// points in two lists, CurveInfoShift turns them into a shift, and PlaceCurveInfo makes the
// rectangles from it; without an arch the shift stays zero. Returns whether an arch was taken into
// account, which is also kept in m_bCurveInfoOffArch, and false while the controls are not all
// built.
bool PanoramaWidget::PlaceCurveInfoBox()
{
    if (!m_pCurveInfoPanel || !m_pCurveInfoTitleBar || !m_pCurveInfoTitleButton || !m_pWidthCombo
        || !m_pIntervalCombo || !m_pThicknessCombo)
        return false;
    QPoint shift;
    std::vector<QPointF> front, rest;
    // Over the panel's own axial view only (a maximised view has a box of its own).
    QWidget* host = m_pCurveInfoPanel->parentWidget();
    // The order of the tests matters: host is checked before it is asked, and ArchOnScreen comes
    // last because it fills the lists. In full screen the box has another parent than the axial
    // cell, so this is false there.
    const bool arch = m_pAxialView && host && host == m_pAxialContainer && host->isAncestorOf(m_pAxialView)
                      && !m_pAxialView->isHidden() && m_pAxialView->ArchOnScreen(m_pAxialView->size(), front, rest);
    if (arch) {
        // Into the box's coordinates: the view may stand off its container's corner.
        const QPointF offset(m_pAxialView->mapTo(host, QPoint(0, 0)));
        // With the view at (5, 3) in its container, the arch point (100, 50) becomes (105, 53).
        for (std::vector<QPointF>* points : {&front, &rest})
            for (QPointF& p : *points)
                p += offset;
        // The room is measured from the container's corner like the points, so it includes the
        // offset: a view 400 wide that stands 5 to the right gives 405.
        const QSize room(m_pAxialView->width() + int(offset.x()), m_pAxialView->height() + int(offset.y()));
        // Placed for the open box, so that closing or opening it moves nothing.
        shift = CurveInfoShift(room, true, front, rest);
    }
    const CurveInfo c = PlaceCurveInfo(shift);
    // Moved only when the place changes: each move uncovers part of the view.
    if (m_pCurveInfoPanel->geometry() == c.panel && m_pCurveInfoTitleBar->geometry() == c.titleBar
        && m_pWidthCombo->geometry() == c.width) {
        // The flag is brought up to date even though nothing moves: an arch may have come or gone
        // without changing the place.
        m_bCurveInfoOffArch = arch;
        return arch;
    }
    m_pCurveInfoPanel->setGeometry(c.panel);
    m_pCurveInfoTitleBar->setGeometry(c.titleBar);
    m_pCurveInfoTitleButton->setGeometry(c.titleButton);
    m_pWidthCombo->setGeometry(c.width);
    m_pIntervalCombo->setGeometry(c.interval);
    m_pThicknessCombo->setGeometry(c.thickness);
    m_bCurveInfoOffArch = arch;
    return arch;
}

void PanoramaWidget::LayoutVolumeViewControls()
{
    // The Implant Info panel follows the selected implant.
    ShowSelectedImplantChoice(false);
    LayoutImplantInfo();
    if (StudyLoaded())
        RestoreComboSelections(true);
}

void PanoramaWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Without a study no overlay control is placed, so the strip may still stand where it was
    // built when the first study comes.
    if (!StudyLoaded())
        return;
    ResizeToolBox();
    // Saved before LayoutAxialViewControls, which writes the stored indices back into the combos.
    // The other way round, a choice not stored yet would be overwritten by the older one.
    StoreCurveComboIndices();
    StoreFixtureComboIndices();
    if (m_pAxialContainer)
        LayoutAxialViewControls();
    if (Workspace() == 2)
        LayoutImplantInfo();
    // The nerve box hangs at the bottom of its cell, so a change of height has to move it. While
    // the panorama is maximised, id 4, the box belongs to the full-screen container and the cell's
    // height says nothing about it.
    if (m_pPanoramaContainer && m_pNerveInfoPanel && m_pNerveInfoTitleBar && m_pNerveInfoTitleButton
        && m_pNerveThicknessCombo && MaximizedView() != 4) {
        const NerveInfo n = PlaceNerveInfoAtBottom(m_pPanoramaContainer->height());
        m_pNerveInfoPanel->setGeometry(n.panel);
        m_pNerveInfoTitleBar->setGeometry(n.titleBar);
        m_pNerveInfoTitleButton->setGeometry(n.titleButton);
        m_pNerveThicknessCombo->setGeometry(n.combo);
    }
}

void PanoramaWidget::keyPressEvent(QKeyEvent* event)
{
    // Escape goes to a placement under way first. Only when there is none to cancel does it reset
    // the tool state, so one press never does both.
    if (event->key() == Qt::Key_Escape) {
        if (PanoramaManager* m = Manager(); m && m->CancelPlacement())
            return;
        if (MainToolManager* tool = ToolPanel())
            tool->ResetToolStateOnEscape();
    }
}

// ---------------------------------------------------------------- strip and boxes

namespace {

// StackOf and ApplyStack use these six widgets without a test, so each handler below asks here
// first.
bool StackBuilt(const PanoramaWidget& p)
{
    return p.m_p3DToolButton && p.m_p3DToolBox && p.m_p3DControlButton && p.m_p3DControlBox && p.m_p3DClippingButton
           && p.m_pClippingBox;
}

// Takes a copy of the strip's rectangles and open flags. The handlers let the open and close
// functions shift the rectangles in the copy and then write them back in one go with ApplyStack,
// so the layout rules work on plain data and not on widgets.
ToolStack StackOf(const PanoramaWidget& p)
{
    ToolStack s;
    s.toolButton = p.m_p3DToolButton->geometry();
    s.toolBox = p.m_p3DToolBox->geometry();
    s.controlButton = p.m_p3DControlButton->geometry();
    s.controlBox = p.m_p3DControlBox->geometry();
    s.clippingButton = p.m_p3DClippingButton->geometry();
    s.clippingBox = p.m_pClippingBox->geometry();
    s.toolOpen = p.m_b3DToolsOpen;
    s.controlOpen = p.m_b3DControlOpen;
    s.clippingOpen = p.m_bClippingPanelOpen;
    return s;
}

void ApplyStack(PanoramaWidget& p, const ToolStack& s)
{
    p.m_p3DToolButton->setGeometry(s.toolButton);
    p.m_p3DToolBox->setGeometry(s.toolBox);
    p.m_p3DControlButton->setGeometry(s.controlButton);
    p.m_p3DControlBox->setGeometry(s.controlBox);
    p.m_p3DClippingButton->setGeometry(s.clippingButton);
    p.m_pClippingBox->setGeometry(s.clippingBox);
}

} // namespace

// Opens the boxes that are closed by running their own handlers. A box that is open already is
// skipped, since its handler is a toggle and would close it. Closing any one box later clears
// m_bToolBoxesExpanded, so the strip can be expanded again.
void PanoramaWidget::onBnclicked3DToolFullButton()
{
    if (m_bToolBoxesExpanded)
        return;
    m_bToolBoxesExpanded = true;
    SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton}, false);
    if (!m_b3DToolsOpen)
        onBnClicked3DToolButton();
    if (!m_b3DControlOpen)
        onBnClicked3DControlButton();
    if (!m_bClippingPanelOpen)
        onBnclicked3DClipingButton();
    m_bToolBoxesExpanded = true;
}

void PanoramaWidget::onBnClicked3DToolButton()
{
    if (!StackBuilt(*this))
        return;
    ToolStack s = StackOf(*this);
    // The flag decides between opening and closing. It changes before the widgets do, but s still
    // holds what StackOf read, and the functions that shift the stack work on that copy.
    if (!m_b3DToolsOpen) {
        OpenToolBox(s);
        m_b3DToolsOpen = true;
        SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton, m_p3DToolButton}, false);
        // The rectangles are written before the box is shown, so it appears in its final place and
        // does not jump.
        ApplyStack(*this, s);
        m_p3DToolBox->show();
        m_p3DToolBox->raise();
        // The collapsed strip is gone now, so a group whose box is closed needs its own button in
        // sight to be opened by.
        if (!s.controlOpen)
            SetShown({m_p3DControlButton}, true);
        if (!s.clippingOpen)
            SetShown({m_p3DClippingButton}, true);
    } else {
        CloseToolBox(s);
        m_b3DToolsOpen = false;
        m_bToolBoxesExpanded = false;
        m_p3DToolBox->hide();
        m_p3DToolButton->show();
        ApplyStack(*this, s);
        // The collapsed strip comes back only when the last open box closes: with the control or
        // the clipping box still open, the tool button stands alone above or between them.
        if (!s.controlOpen && !s.clippingOpen)
            SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton}, true);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_p3DToolButton), static_cast<QWidget*>(m_p3DControlButton),
                       static_cast<QWidget*>(m_p3DClippingButton)})
        w->raise();
}

// Works like the tool box handler: copy the stack, shift it, write it back. Opening hides the
// group's button because the box has a close button of its own; closing brings the button back.
void PanoramaWidget::onBnClicked3DControlButton()
{
    if (!StackBuilt(*this))
        return;
    ToolStack s = StackOf(*this);
    if (!m_b3DControlOpen) {
        OpenControlBox(s);
        m_b3DControlOpen = true;
        SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton, m_p3DControlButton}, false);
        ApplyStack(*this, s);
        SetShown({m_p3DControlBox, m_pTFButton, m_p3DControlCloseButton, m_p3DControlTitle}, true);
        if (s.clippingOpen)
            m_pClippingBox->show();
        m_p3DControlBox->raise();
    } else {
        CloseControlBox(s);
        m_b3DControlOpen = false;
        m_bToolBoxesExpanded = false;
        SetShown({m_p3DControlBox, m_p3DControlBackground, m_p3DControlTitle, m_p3DControlCloseButton, m_pTFButton,
                  m_pVolumeOpacityButton, m_pOpacitySlider},
                 false);
        ApplyStack(*this, s);
        m_p3DControlButton->show();
        m_p3DControlButton->raise();
        if (!m_b3DToolsOpen && !m_bClippingPanelOpen)
            SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton}, true);
    }
}

void PanoramaWidget::onBnclicked3DClipingButton()
{
    if (!StackBuilt(*this))
        return;
    MainToolManager* tool = ToolPanel();
    PanoramaManager* m = Manager();
    // Without a study the key reaches a strip never placed (the panel places
    // it only on a resize with one): placed first, the box opens at the
    // view's right edge, not past its left one.
    if (!m_bClippingPanelOpen && !StudyLoaded())
        ResizeToolBox();
    ToolStack s = StackOf(*this);
    if (!m_bClippingPanelOpen) {
        OpenClippingBox(s);
        m_bClippingPanelOpen = true;
        // Turned on from a known off state, whatever the flags said before.
        if (tool) {
            // OnChkBoxClickedClipping flips the state, so both copies of it, the tool panel's and
            // the manager's, are put to off first; the flip then surely ends in on.
            tool->m_bClippingOff = true;
            if (m)
                m->m_bClipping = false;
            tool->OnChkBoxClickedClipping();
        }
        SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton, m_p3DClippingButton}, false);
        ApplyStack(*this, s);
        SetShown({m_pClippingBox, m_pClippingTitle, m_pClippingCloseButton, m_pClipSlider[0], m_pClipSlider[1],
                  m_pClipSlider[2], m_pFlipButton},
                 true);
        m_pClippingBox->raise();
    } else {
        CloseClippingBox(s);
        m_bClippingPanelOpen = false;
        m_bToolBoxesExpanded = false;
        SetShown({m_pClippingBox, m_pClippingBackground, m_pClippingTitle, m_pClipSlider[0], m_pClipSlider[1],
                  m_pClipSlider[2], m_pFlipButton, m_pClippingCloseButton},
                 false);
        ApplyStack(*this, s);
        m_p3DClippingButton->show();
        m_p3DClippingButton->raise();
        if (!m_b3DToolsOpen && !m_b3DControlOpen)
            SetShown({m_p3DToolFullBackground, m_p3DToolFullHeader, m_p3DToolFullOpenButton}, true);
        // The same call flips the state back. It is made only while clipping is on, as it would
        // otherwise turn clipping on with the box closed.
        if (tool && !tool->m_bClippingOff)
            tool->OnChkBoxClickedClipping();
    }
}

void PanoramaWidget::OnBnClickedPresetButton()
{
    const bool open = !m_bPresetMenuOpen;
    SetShown({m_pPreset1Button, m_pPreset2Button, m_pPreset3Button}, open);
    if (open)
        SetShown({m_pViewportFrontButton, m_pViewportSideButton, m_pViewportBackButton}, false);
    m_bPresetMenuOpen = open;
}

void PanoramaWidget::OnBnClickedViewportButton()
{
    const bool open = !m_bViewportMenuOpen;
    SetShown({m_pViewportFrontButton, m_pViewportSideButton, m_pViewportBackButton}, open);
    if (open)
        SetShown({m_pPreset1Button, m_pPreset2Button, m_pPreset3Button}, false);
    m_bViewportMenuOpen = open;
}

namespace {

// A 40 x 40 preset button face from the artwork of one name; a state
// without its own picture shows the normal one.
QString ExpandSheet(const QString& name)
{
    // Builds one style rule per button state. For the state suffix "_Over" the picture is the name
    // with _Over.png, if the resources hold it, and the plain .png if not; the disabled state
    // always takes the plain one.
    const QString base = QStringLiteral(":/solvaneViewer/Resources/Panorama/3D Tool/Open/3d Tools/") + name;
    const auto picture = [&base](const char* suffix) {
        const QString path = base + QLatin1String(suffix) + QStringLiteral(".png");
        return QFile::exists(path) ? path : base + QStringLiteral(".png");
    };
    // %1 takes the state selector, empty for the normal state, and %2 the picture's path. The
    // two-argument form of arg fills both in one pass, so text put in for the first is not
    // searched again.
    const QString rule = QStringLiteral("QPushButton%1{border:0;min-width:40px;max-width:40px;min-height:40px;"
                                        "max-height:40px;background-image:url(\"%2\");}\n");
    return rule.arg(QString(), picture("")) + rule.arg(QStringLiteral(":hover"), picture("_Over"))
           + rule.arg(QStringLiteral(":pressed"), picture("_Pressed"))
           + rule.arg(QStringLiteral(":disabled"), picture(""));
}

// The editor's preset rows 0..9: how the preset button looks and what is
// drawn again.
enum class PresetRender { ByWorkspace, Panorama, VolumeView, PanoramaAndMpr };
// Each row sets either expand or sheet and leaves the other null. ShowPresetLook calls the sheet
// getter only where expand is null, so a new row must keep to this.
struct PresetLook
{
    const char* expand; // artwork name, or null for a sheet getter
    QString (StyleSheetUI::*sheet)() const;
    PresetRender render;
};
// The row number is the preset's index: it is stored in the application, selected in the editor
// and passed by the handlers below, for example 1 for grayscale and 2 for soft tissue. The order
// of the rows can't change without them.
const PresetLook kPresetLooks[10] = {
    {"Bone Group", nullptr, PresetRender::ByWorkspace},
    {"Bone Group/Grayscale", nullptr, PresetRender::Panorama},
    {"Bone Group/SoftTissue", nullptr, PresetRender::Panorama},
    {nullptr, &StyleSheetUI::GetPresetBone2Style, PresetRender::VolumeView},
    {nullptr, &StyleSheetUI::GetPresetSoftTissueBone1Style, PresetRender::VolumeView},
    {nullptr, &StyleSheetUI::GetPresetXrayStyle, PresetRender::VolumeView},
    {nullptr, &StyleSheetUI::GetPresetXrayFillingStyle, PresetRender::VolumeView},
    {nullptr, &StyleSheetUI::GetPresetBoneDensityStyle, PresetRender::VolumeView},
    {nullptr, &StyleSheetUI::GetPresetXray2DStyle, PresetRender::PanoramaAndMpr},
    {nullptr, &StyleSheetUI::GetPresetXrayFilling2DStyle, PresetRender::PanoramaAndMpr},
};

} // namespace

void PanoramaWidget::ApplyPresetLook(int index, bool twoD)
{
    if (index < 0 || index >= 10)
        return;
    ShowPresetLook(index);
    ChoosePreset(index, twoD, this);
}

// Changes this panel's button only. Storing the preset and drawing are ChoosePreset's work, so the
// button can follow a choice that was made elsewhere.
void PanoramaWidget::ShowPresetLook(int index)
{
    if (index < 0 || index >= 10)
        return;
    const PresetLook& look = kPresetLooks[index];
    if (look.expand)
        SetShown({m_pPreset1Button, m_pPreset2Button, m_pPreset3Button}, false);
    // The first three rows get a sheet made from their artwork, the others one from the style
    // sheet object, which may be null when the panel was built without a viewer.
    if (m_pPresetButton) {
        if (look.expand)
            m_pPresetButton->setStyleSheet(ExpandSheet(QString::fromLatin1(look.expand)));
        else if (m_pStyleSheetUI)
            m_pPresetButton->setStyleSheet((m_pStyleSheetUI->*look.sheet)());
    }
    if (look.expand)
        m_bPresetMenuOpen = false;
}

// Stores the preset, selects it in the editor and draws what its row asks for. The panel may be
// null: the preset is still stored, but then only the MPR or cross-section views are drawn.
void PanoramaWidget::ChoosePreset(int index, bool twoD, PanoramaWidget* panel)
{
    if (index < 0 || index >= 10)
        return;
    const PresetLook& look = kPresetLooks[index];
    // The conditional yields the variable itself, so the index lands in one of the two and the
    // other keeps its preset: index 8 with twoD set goes to m_nTF2DPreset and leaves m_nTFPreset
    // alone.
    if (solvaneApp* app = GetApp())
        (twoD ? app->m_nTF2DPreset : app->m_nTFPreset) = index;
    if (auto* editor = g_pViewer ? g_pViewer->GetTransferFunctionsDialog() : nullptr) {
        editor->m_nCurPreset = index;
        editor->SelectPresetRow(index);
    }
    if (MainToolManager* tool = ToolPanel())
        tool->ResetTransferSlider();
    // The panorama's own views draw only when it is built.
    PanoramaManager* m = panel ? Manager() : nullptr;
    switch (look.render) {
    // Bone is redrawn wherever the user is: the current work space picks the manager, and any
    // other number draws nothing.
    case PresetRender::ByWorkspace:
        switch (Workspace()) {
        case 0:
            if (MPRManager* mpr = g_pViewer ? g_pViewer->GetMPRManager() : nullptr)
                mpr->RefreshViews(0, 0, 0);
            break;
        case 1:
        case 2:
            if (panel)
                panel->RefreshViews();
            break;
        case 3:
            if (CrossSectionManager* cs = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
                cs->UpdateViews(0, 0, 0);
            break;
        default: break;
        }
        break;
    case PresetRender::Panorama:
        if (panel)
            panel->RefreshViews();
        break;
    case PresetRender::VolumeView:
        if (panel)
            panel->m_pVolumeView->RenderScene(false);
        break;
    case PresetRender::PanoramaAndMpr:
        if (m)
            m->UpdateViews(0, 0, 0);
        if (MPRManager* mpr = g_pViewer ? g_pViewer->GetMPRManager() : nullptr)
            mpr->RefreshViews(0, 0, 0);
        break;
    }
}

void PanoramaWidget::OnBnClickedPreset_Bone()
{
    ApplyPresetLook(0, false);
}

void PanoramaWidget::OnBnClickedPreset_SoftTissue()
{
    ApplyPresetLook(2, false);
}

void PanoramaWidget::OnBnClickedPreset_Grayscale()
{
    ApplyPresetLook(1, false);
}

void PanoramaWidget::OnBnClickedPreset_Bone2()
{
    ApplyPresetLook(3, false);
}

void PanoramaWidget::OnBnClickedPreset_SoftTissue_Bone1()
{
    ApplyPresetLook(4, false);
}

void PanoramaWidget::OnBnClickedPreset_Xray()
{
    ApplyPresetLook(5, false);
}

void PanoramaWidget::OnBnClickedPreset_Xray_Filling()
{
    ApplyPresetLook(6, false);
}

void PanoramaWidget::OnBnClickedPreset_BoneDensity()
{
    ApplyPresetLook(7, false);
}

void PanoramaWidget::OnBnClickedPreset_Xray2D()
{
    // The last two presets are the 2D ones: true sends the index to the 2D setting, and their rows
    // have the MPR views drawn too.
    ApplyPresetLook(8, true);
}

void PanoramaWidget::OnBnClickedPreset_XrayFilling2D()
{
    ApplyPresetLook(9, true);
}

namespace {

// The viewport button's face after a choice: the chosen view's picture, or
// the group's own when there is no picture of that view.
QString ViewportSheet(const char* name)
{
    const QString folder = QStringLiteral(":/solvaneViewer/Resources/Panorama/3D Tool/Open/3d Tools/");
    const QString face = QString::fromLatin1(name);
    return ExpandSheet(QFile::exists(folder + face + QStringLiteral(".png")) ? face : QStringLiteral("FrontGroup"));
}

} // namespace

void PanoramaWidget::ChooseViewport(const char* face, void (PanoramaVolumeView::*preset)())
{
    // The handlers differ only in the picture and in the camera method they pass. The menu is
    // closed and the button's face set first, then the method is called on the volume view.
    SetShown({m_pViewportFrontButton, m_pViewportSideButton, m_pViewportBackButton}, false);
    if (m_pViewportButton)
        m_pViewportButton->setStyleSheet(ViewportSheet(face));
    m_bViewportMenuOpen = false;
    (m_pVolumeView->*preset)();
}

void PanoramaWidget::OnBnClickedViewport_FrontButton()
{
    ChooseViewport("Front Group/Front", &PanoramaVolumeView::SetViewportFront);
}

// The 3D reset: the whole volume again (a sculpture is dropped), seen as at the start.
void PanoramaWidget::BtnClickd3D_Reset()
{
    if (solvaneApp* app = GetApp())
        app->ResetVolumeSculpture();
    ChooseViewport("Front Group/Front", &PanoramaVolumeView::ResetViewport);
}

void PanoramaWidget::OnBnClickedViewport_SidetButton()
{
    ChooseViewport("Front Group/Right", &PanoramaVolumeView::SetViewportSide);
}

void PanoramaWidget::OnBnClickedViewport_BackButton()
{
    ChooseViewport("Front Group/Back", &PanoramaVolumeView::SetViewportBack);
}

void PanoramaWidget::OnBnClicked_2D3DButton()
{
    if (!StudyLoaded())
        return;
    PanoramaManager* m = Manager();
    if (!m)
        return;
    // The manager holds the switch, as it applies to all the panel's views; the button's face is
    // set from it after the flip.
    m->m_b2D3D = !m->m_b2D3D;
    if (m_p2D3DButton && m_pStyleSheetUI)
        m_p2D3DButton->setStyleSheet(m->m_b2D3D ? m_pStyleSheetUI->Get3dShow2dOnStyle()
                                                : m_pStyleSheetUI->Get3dShow2dOffStyle());
    m->UpdateViews(0, 0, 0);
}

void PanoramaWidget::OnBnClickedVisibleNerveButton()
{
    m_bNerveVisible = !m_bNerveVisible;
    if (m_pVisibleNerveButton && m_pStyleSheetUI)
        m_pVisibleNerveButton->setStyleSheet(m_bNerveVisible ? m_pStyleSheetUI->GetNerveOnStyle()
                                                             : m_pStyleSheetUI->GetNerveOffStyle());
    // The 3D view draws the canals by the manager's flag.
    if (PanoramaManager* m = Manager())
        m->m_bShowNerves = m_bNerveVisible;
    RefreshViews();
}

void PanoramaWidget::OnBnClickedVisibleImplantAxisButton()
{
    // The views draw the axis by the 3D view's flag; the button follows.
    m_pVolumeView->m_bShowImplantAxis = m_pVolumeView->m_bShowImplantAxis ? 0 : 1;
    m_pVolumeView->RenderScene(false);
    m_bImplantAxisVisible = !m_bImplantAxisVisible;
    if (m_pVisibleImplantAxisButton && m_pStyleSheetUI)
        m_pVisibleImplantAxisButton->setStyleSheet(m_bImplantAxisVisible ? m_pStyleSheetUI->GetImplantAxisOnStyle()
                                                                         : m_pStyleSheetUI->GetImplantAxisOffStyle());
    RefreshViews();
}

void PanoramaWidget::OnBnClickedTFButton()
{
    if (!StudyLoaded() || !g_pViewer)
        return;
    if (auto* dialog = static_cast<QWidget*>(g_pViewer->GetTransferFunctionsDialog())) {
        if (solvaneApp* app = GetApp())
            app->m_bTFDialogOpen = 1;
        dialog->show();
        dialog->raise();
    }
}

void PanoramaWidget::onBnClickedVolumeOpacityButton()
{
    if (m_pOpacitySlider && m_pVolumeOpacityButton)
        m_pOpacitySlider->setEnabled(m_pVolumeOpacityButton->isChecked());
}

void PanoramaWidget::OnOpacitySliderMoved(int value)
{
    // The slider spans 0..2 of the volume's opacity.
    m_pVolumeView->m_fOpacity = 2.0f * float(value) * 0.01f;
    m_pVolumeView->RenderScene(false);
}

void PanoramaWidget::OnBnClickedStlExport()
{
    // One dialog per click, gone when it has run.
    StlExport dialog;
    dialog.exec();
}

void PanoramaWidget::OnBnClickedVolumeMeasureButton()
{
    VolumeMeasureDialog* dialog = g_pViewer ? g_pViewer->GetVolumeMeasureDialog() : nullptr;
    if (!dialog)
        return;
    dialog->UpdateLowerThreshold();
    dialog->UpdateUpperThreshold();
    dialog->show();
    dialog->raise();
}

namespace {

// Arms one of the two 3D tools and lets go of the other. The record in progress and both flags are
// cleared before SetTool3DDistance or SetTool3DAngle is called, so a switch in the middle of a
// measurement does not carry its points into the next tool.
void ArmTool3D(PanoramaWidget& panel, bool distance)
{
    PanoramaManager* m = Manager();
    if (!m)
        return;
    m->m_bAnnotationMode = false;
    // A measurement being drawn is abandoned.
    MeasureEngine::GiveUpRecordsInProgress();
    m->m_bAnnotationInProgress = false;
    m->m_b3DAngle = false;
    m->m_b3DDistance = false;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
    StyleSheetUI* sheets = panel.m_pStyleSheetUI;
    if (distance) {
        if (panel.m_p3DAngleButton && sheets)
            panel.m_p3DAngleButton->setStyleSheet(sheets->Get3dAngleStyle());
        m->SetTool3DDistance();
        if (panel.m_p3DDistanceButton && sheets)
            panel.m_p3DDistanceButton->setStyleSheet(sheets->Get3dMeasureOnStyle());
    } else {
        if (panel.m_p3DDistanceButton && sheets)
            panel.m_p3DDistanceButton->setStyleSheet(sheets->Get3dMeasureStyle());
        m->SetTool3DAngle();
        if (panel.m_p3DAngleButton && sheets)
            panel.m_p3DAngleButton->setStyleSheet(sheets->Get3dAngleOnStyle());
    }
}

} // namespace

void PanoramaWidget::BtnClick3D_Distance()
{
    ArmTool3D(*this, true);
    // Read back from the manager rather than taken for granted: 1 for distance, 2 for angle, and 0
    // if the tool did not come on.
    if (PanoramaManager* m = Manager())
        m_n3DToolShown = m->m_b3DDistance ? 1 : 0;
}

void PanoramaWidget::BtnClick3D_Angle()
{
    ArmTool3D(*this, false);
    if (PanoramaManager* m = Manager())
        m_n3DToolShown = m->m_b3DAngle ? 2 : 0;
}

void PanoramaWidget::OnBnClickedDicomCropButton()
{
    solvaneApp* app = GetApp();
    DicomCropDialog* crop = g_pViewer ? g_pViewer->GetDicomCropDialog() : nullptr;
    const QString sheet = m_pStyleSheetUI ? m_pStyleSheetUI->GetMessageBoxStyle() : QString();
    if (!StudyLoaded() || !app) {
        solvane::ShowMessage(this, solvane::MessageKind::Plain, QString(), tr("Please load dicom data"), sheet);
        return;
    }
    if (!crop)
        return;
    // The study read again drops the implants, the canal and the sculpture
    // with it: a plan changed since it was opened or saved is asked about
    // first, as Open asks, and Cancel leaves everything as it is.
    if (g_pViewer && !g_pViewer->MayLeavePlan(solvaneViewer::PlanCloser::Crop))
        return;
    // The crop starts from the normal arrangement: the 3D view's off handler puts the view and its
    // tool boxes back into their cell and lays the grid out again.
    SetMaximizedView(1);
    OnBnClickedFullScreenVolumeViewOffButton();
    if (solvane::ShowMessage(this, solvane::MessageKind::Question, tr("Dicom Crop"),
                             tr("All Dicom Images wiil be initalized.") + QLatin1Char('\n')
                                 + tr("Are you want to Dicom Crop Run?"),
                             sheet)
        != QMessageBox::Yes)
        return;
    // The order matters here. The crop range is reset before the study is read, so that the files
    // come in whole, and the curve drawn on the cropped volume goes before the study is closed.
    // m_bStudyLoaded is set only after the files were read.
    if (app->m_bVolumeCropped) {
        // The earlier crop goes: the whole study is read again first.
        crop->ResetCropRange();
        m_pAxialView->ResetCurve(true);
        app->CloseStudy(true);
        // A study that can no longer be read (its folder moved, say) was
        // told by name; there is nothing left to crop.
        if (!app->LoadDicomFiles(true))
            return;
        app->m_bStudyLoaded = 1;
    }
    // The dialog's OK applies the crop and reads the study again; Cancel leaves it.
    bool applied = false;
    // The result of exec is not used; a connection of its own notes the click on OK. It writes to
    // a local variable by reference, so it must be cut as soon as exec returns, or a later click
    // would write to a variable that is gone.
    const QMetaObject::Connection watch =
        connect(crop->ui.Btn_Ok, &QPushButton::clicked, this, [&applied] { applied = true; });
    crop->AttachMPRViews();
    crop->SetPatientInfo();
    crop->setModal(true);
    crop->show();
    // Called between show and exec, because the dialog's views have their laid-out sizes only once
    // it is shown.
    crop->FitViewFrames();
    crop->exec();
    disconnect(watch);

    StoreNerveComboIndex();
    StoreCurveComboIndices();
    if (!applied)
        return;
    PanoramaManager* m = Manager();
    MainToolManager* tool = ToolPanel();
    // From here on the volume is a new one. Measurements and viewports of the panorama and MPR
    // views refer to the old one and are dropped, and the views are drawn only at the very end,
    // when all state fits the new volume.
    if (m) {
        m->ClearAnnotations();
        m->ResetViewports();
    }
    if (MPRManager* mpr = g_pViewer->GetMPRManager()) {
        mpr->ClearAnnotations();
        mpr->ResetViewports();
        if (MPRWidget* mw = mpr->GetMPRWidget())
            mw->SetAxisHidden(true);
    }
    // Clipping is turned off in each place that keeps it: the tool panel's flag, this panel's box
    // flag and the manager's flag. One left on would disagree with the disabled sliders.
    if (tool) {
        tool->m_bClippingOff = true;
        tool->DefaultSliderValue(1);
    }
    m_bClippingPanelOpen = false;
    if (m) {
        m->m_bClipFlip = false;
        m->m_bClipping = false;
    }
    for (QSlider* s : m_pClipSlider)
        if (s)
            s->setEnabled(false);
    app->m_nWorkspace = 1;
    app->ResetViewZoom();
    RefreshViews();
}

// The kind travels with the view as a dynamic property, so one event filter serves all the views
// without a table of them.
void PanoramaWidget::TrackActiveView(QWidget* view, int kind)
{
    if (!view)
        return;
    view->setProperty("solvaneActiveViewKind", kind);
    view->installEventFilter(this);
}

// Only notes which view was pressed. A watched object without the property gives an invalid value
// and is passed over. The base class returns false, so the press still reaches the view.
bool PanoramaWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const QVariant kind = watched->property("solvaneActiveViewKind");
        if (kind.isValid())
            if (solvaneApp* app = GetApp())
                app->m_nActiveView = kind.toInt();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- curve and nerve

void PanoramaWidget::ShowCurveInfo(bool open)
{
    // The open box and its closed title button replace each other, so just one of them is in
    // sight. The raises below go from the panel to the combos, which leaves the combos on top of
    // the panel's ground.
    SetShown({m_pCurveInfoPanel, m_pCurveInfoTitleBar, m_pWidthCombo, m_pIntervalCombo, m_pThicknessCombo}, open);
    SetShown({m_pCurveInfoTitleButton}, !open);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pCurveInfoPanel, m_pCurveInfoTitleBar, m_pCurveInfoTitleButton,
                                                      m_pWidthCombo, m_pIntervalCombo, m_pThicknessCombo})
        if (w)
            w->raise();
}

void PanoramaWidget::ShowNerveInfo(bool open)
{
    SetShown({m_pNerveInfoPanel, m_pNerveInfoTitleBar, m_pNerveThicknessCombo}, open);
    SetShown({m_pNerveInfoTitleButton}, !open);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pNerveInfoPanel, m_pNerveInfoTitleBar,
                                                      m_pNerveInfoTitleButton, m_pNerveThicknessCombo})
        if (w)
            w->raise();
}

void PanoramaWidget::FillCurveCombos()
{
    const solvaneApp* app = GetApp();
    // Stored as width, thickness, interval.
    Fill(m_pWidthCombo, {kCurveWidths[0], kCurveWidths[1], kCurveWidths[2], kCurveWidths[3]},
         app ? app->m_nCurveCombo[0] : 0);
    Fill(m_pIntervalCombo, {kCurveIntervals[0], kCurveIntervals[1], kCurveIntervals[2], kCurveIntervals[3]},
         app ? app->m_nCurveCombo[2] : 0);
    Fill(m_pThicknessCombo, {kSlabThicknesses[0], kSlabThicknesses[1], kSlabThicknesses[2], kSlabThicknesses[3]},
         app ? app->m_nCurveCombo[1] : 0);
}

void PanoramaWidget::FillNerveThicknessCombo()
{
    const solvaneApp* app = GetApp();
    // Without an application entry 2, 1.0mm, is selected.
    Fill(m_pNerveThicknessCombo,
         {kNerveThicknesses[0], kNerveThicknesses[1], kNerveThicknesses[2], kNerveThicknesses[3], kNerveThicknesses[4]},
         app ? app->m_nNerveThickness : 2);
}

void PanoramaWidget::StoreCurveComboIndices()
{
    solvaneApp* app = GetApp();
    if (!app || !m_pWidthCombo || !m_pIntervalCombo || !m_pThicknessCombo)
        return;
    // A combo without entries has the index -1. Nothing is stored then, so a panel just built and
    // not filled yet does not wipe out the remembered choices.
    if (m_pWidthCombo->currentIndex() < 0 || m_pIntervalCombo->currentIndex() < 0
        || m_pThicknessCombo->currentIndex() < 0)
        return;
    app->m_nCurveCombo[0] = m_pWidthCombo->currentIndex();
    app->m_nCurveCombo[1] = m_pThicknessCombo->currentIndex();
    app->m_nCurveCombo[2] = m_pIntervalCombo->currentIndex();
}

void PanoramaWidget::StoreNerveComboIndex()
{
    solvaneApp* app = GetApp();
    if (app && m_pNerveThicknessCombo && m_pNerveThicknessCombo->currentIndex() >= 0)
        app->m_nNerveThickness = m_pNerveThicknessCombo->currentIndex();
}

// Writes the stored choices into the combos with their signals blocked, so the change handlers do
// not run. An index that does not fit leaves the combo as it is, whereas Fill would select the
// first entry. The fixture combos go the other way: their present indices are copied into the
// panel.
void PanoramaWidget::RestoreComboSelections(bool /*update*/)
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    const auto select = [](QComboBox* combo, int index) {
        if (combo && index >= 0 && index < combo->count()) {
            QSignalBlocker block(combo);
            combo->setCurrentIndex(index);
        }
    };
    select(m_pWidthCombo, app->m_nCurveCombo[0]);
    select(m_pThicknessCombo, app->m_nCurveCombo[1]);
    select(m_pIntervalCombo, app->m_nCurveCombo[2]);
    select(m_pNerveThicknessCombo, app->m_nNerveThickness);
    QComboBox* fixture[5] = {m_pCompanyCombo, m_pProductCombo, m_pPlatformCombo, m_pBodyCombo, m_pLengthCombo};
    for (int i = 0; i < 5; ++i)
        if (fixture[i])
            m_nFixtureComboIndex[i] = fixture[i]->currentIndex();
}

// Ends a drawing by appending a copy of the current canal to the stored ones, marked as selected.
// A canal without points is not stored. The current canal is reset in both cases, so the next
// drawing starts empty.
void PanoramaWidget::StoreCurrentNerve()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    if (!app->m_curNerve.m_controlPoints.empty()) {
        app->m_vecNerves.push_back(app->m_curNerve);
        app->m_vecNerves.back().m_bSelected = 1;
        // The drawing tube faces inward; a finished canal is lit from outside.
        NerveEngine::RebuildVolumeTube(app->m_vecNerves.back(), NerveEngine::TubeNormals::Face);
    }
    app->m_curNerve.Reset();
}

void PanoramaWidget::OnCbnSelchangeComboCurveWidth(int index)
{
    // Entry 1, 40mm, sets 4.0. The frames are computed again before the views are drawn, since
    // these are cut along them. An index outside the list, such as the -1 a cleared combo reports,
    // leaves the width alone.
    if (index >= 0 && index < 4 && m_pAxialView) {
        m_pAxialView->m_fSectionWidth = kSectionWidth[index];
        m_pAxialView->ComputeSectionFrames();
    }
    StoreCurveComboIndices();
    RefreshViews();
}

void PanoramaWidget::OnCbnSelchangeComboCurveInterval(int index)
{
    // Entry 2, 2.0mm, sets 0.2. The frames stand at this spacing, so they have to be computed
    // again as well.
    if (index >= 0 && index < 4 && m_pAxialView) {
        m_pAxialView->m_fSectionInterval = kSectionInterval[index];
        m_pAxialView->ComputeSectionFrames();
    }
    StoreCurveComboIndices();
    RefreshViews();
}

void PanoramaWidget::OnCbnSelchangeComboCurveThickness(int index)
{
    // Only the four slab choices the views know are kept.
    PanoramaManager* m = Manager();
    if (m && index >= 0 && index < 4)
        m->m_nSlabSetting = index;
    StoreCurveComboIndices();
    RefreshViews();
}

void PanoramaWidget::OnCbnSelechangeComboNerveThickness(int index)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // Only the first selected canal takes the new thickness. With none selected the choice still
    // counts for the canal being drawn and for later ones.
    int selected = -1;
    for (size_t i = 0; i < app->m_vecNerves.size(); ++i)
        if (app->m_vecNerves[i].m_bSelected) {
            selected = int(i);
            break;
        }
    if (index < 0 || index >= 5)
        return;
    app->m_curNerve.m_fRadius = kNerveRadius[index];
    app->m_nNerveThickness = index;
    if (PanoramaManager* m = Manager())
        m->m_nNerveSize = index;
    if (selected >= 0) {
        // Each canal is built with its own radius: the stored one takes the choice.
        app->m_vecNerves[size_t(selected)].m_fRadius = kNerveRadius[index];
        // A canal has two meshes, one for the volume and one for the panorama. Both carry the
        // radius, so both are built again.
        m_pPanoramaView->BuildNerveMesh(selected);
        m_pPanoramaView->BuildNerveMeshFromPanorama(selected);
        RefreshViews();
    }
}

void PanoramaWidget::OnBnClickedCreateCurveButton()
{
    if (!StudyLoaded() || !m_pAxialView)
        return;
    const QString sheet = m_pStyleSheetUI ? m_pStyleSheetUI->GetMessageBoxStyle() : QString();
    PanoramaAxialView* axial = m_pAxialView;
    // One button starts and ends the drawing. The flag flips first and is put back where the step
    // does not happen: to 0 when the question is declined, to 1 when the curve is too short to
    // end.
    axial->m_bCreatingCurve = !axial->m_bCreatingCurve;
    if (axial->m_bCreatingCurve) {
        const auto answer = solvane::ShowMessage(this, solvane::MessageKind::Question, tr("Manual Draw Curve"),
                                                 tr("Do you want draw new curve?"), sheet);
        if (answer != QMessageBox::Yes && answer != QMessageBox::Ok) {
            axial->m_bCreatingCurve = 0;
            return;
        }
        // The current curve and the measurements along it stay until the new
        // one is finished: given up, it leaves them as they were.
        axial->StartNewCurve();
        axial->RenderScene();
        if (g_pViewer)
            g_pViewer->UpdateTabsEnabled();
        if (MainToolManager* tool = ToolPanel())
            tool->ToggleToolButtonsEnabled();
        return;
    }
    // A curve needs two control points. With fewer the drawing goes on, and the points set so far
    // stay.
    if (axial->m_curve.m_vecControlPoints.size() < 2) {
        axial->m_bCreatingCurve = 1;
        solvane::ShowMessage(this, solvane::MessageKind::Plain, tr("Notice"), tr("More than 2 Points Necessary"),
                             sheet);
        return;
    }
    axial->m_bCreatingCurve = 0;
    // The new curve replaces the old one before anything is derived from it. The frames and the
    // projections of the canals into the panorama are then made while m_bCurveChanged is up, and
    // it is down again before the views are drawn.
    axial->KeepNewCurve();
    axial->m_bCurveChanged = 1;
    if (g_pViewer)
        g_pViewer->UpdateTabsEnabled();
    axial->ComputeSectionFrames();
    axial->ProjectNerveSamplesToPanorama();
    axial->ProjectNervePointsToPanorama();
    axial->m_bCurveChanged = 0;
    if (MainToolManager* tool = ToolPanel())
        tool->ToggleToolButtonsEnabled();
    // Placed implants follow the new curve into the panorama.
    axial->ProjectPlacedImplants();
    RefreshViews();
}

void PanoramaWidget::OnBnClickedCreateNerveButton()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!StudyLoaded() || !app || !m)
        return;
    m->m_bCreateNerve = !m->m_bCreateNerve;
    // Resetting the canal, here or in StoreCurrentNerve, would lose the thickness chosen in the
    // combo, so the radius is put aside and set again afterwards.
    const float radius = app->m_curNerve.m_fRadius;
    if (m->m_bCreateNerve) {
        app->m_curNerve.Reset();
        // Remembered so that GiveUpNerve can return to the section shown before the first point;
        // -1 means there is none to return to.
        m_nNerveStartSection = m_pAxialView ? m_pAxialView->m_nSectionIndex : -1;
        if (m_pNerveThicknessCombo)
            m->m_nNerveSize = m_pNerveThicknessCombo->currentIndex();
    } else {
        StoreCurrentNerve();
        m->UpdateViews(0, 0, 0);
    }
    app->m_curNerve.m_fRadius = radius;
    SetCreateNerve(m->m_bCreateNerve);
    // The start and the end bound a canal's drawing steps in the undo history;
    // the end drops them, so none of them can be redone into the next canal.
    auto record = std::make_unique<PlacementUndoRecord>();
    record->m_nKind = m->m_bCreateNerve ? UndoNerveStarted : UndoNerveEnded;
    m->PushUndoRecord(record);
    if (g_pViewer)
        g_pViewer->UpdateTabsEnabled();
}

// Drops the canal being drawn: unlike the second press of the button, nothing is stored. Returns
// false when no canal is being drawn, so a caller can tell whether there was something to give up.
bool PanoramaWidget::GiveUpNerve()
{
    solvaneApp* app = GetApp();
    PanoramaManager* m = Manager();
    if (!app || !m || !m->m_bCreateNerve)
        return false;
    m->m_bCreateNerve = false;
    const float radius = app->m_curNerve.m_fRadius;
    app->m_curNerve.Reset();
    app->m_curNerve.m_fRadius = radius;
    SetCreateNerve(false);
    // Each point showed its section: the sections shown before come back.
    if (m_nNerveStartSection >= 0 && m_pAxialView) {
        // The cross-section panel's axial view keeps a section index of its own, so it is set
        // along with this panel's. Each step on the way to it may be null.
        CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
        PanoramaAxialView* twin = c && c->GetCrossSectionWidget() ? c->GetCrossSectionWidget()->GetAxialView() : nullptr;
        for (PanoramaAxialView* a : {m_pAxialView, twin})
            if (a)
                a->m_nSectionIndex = m_nNerveStartSection;
        m_pAxialView->ComputeSectionFrames();
    }
    // Cleared so that the section is returned to once per drawing.
    m_nNerveStartSection = -1;
    // The end of a drawing empties its steps: none of the given-up points
    // comes back with Ctrl+Y.
    auto record = std::make_unique<PlacementUndoRecord>();
    record->m_nKind = UndoNerveEnded;
    m->PushUndoRecord(record);
    if (g_pViewer)
        g_pViewer->UpdateTabsEnabled();
    m->UpdateViews(0, 0, 0);
    return true;
}

// Sets the button's face and the panel's own flag only. The manager's m_bCreateNerve, which the
// nerve hint reads, is the callers' business and must be set to the same value.
void PanoramaWidget::SetCreateNerve(bool on)
{
    if (m_pCreateNerveButton && m_pStyleSheetUI)
        m_pCreateNerveButton->setStyleSheet(on ? m_pStyleSheetUI->GetNeuralOnStyle()
                                               : m_pStyleSheetUI->GetNeuralOffStyle());
    m_bCreateNerve = on;
}

void PanoramaWidget::OnBnClickedPatientInfoButton()
{
    if (!StudyLoaded() || !m_pPatientInfoButton)
        return;
    m_bPatientInfoShown = m_pPatientInfoButton->isChecked();
    // In PanoramaUpdate source 2 with event 10, a key, draws the axial view alone, which is enough
    // for this switch.
    if (PanoramaManager* m = Manager())
        m->UpdateViews(2, 10, 0);
}

void PanoramaWidget::OnBnClickedCurveOnOffButton()
{
    if (!StudyLoaded() || !m_pCurveOnOffButton)
        return;
    m_bCurveOff = m_pCurveOnOffButton->isChecked();
    // Source 6 with event 10 draws the 3D view alone.
    if (PanoramaManager* m = Manager())
        m->UpdateViews(6, 10, 0);
}

void PanoramaWidget::OnBnClickedSuperPanoButton()
{
    if (!StudyLoaded() || !m_pSuperPanoButton)
        return;
    m_bSuperPanoShown = m_pSuperPanoButton->isChecked();
    ApplySuperPanoChoice();
    // The button follows the view that canals are drawn on, as it does after a change to or from
    // full screen.
    SetShown({m_pCreateNerveButton}, !m_bSuperPanoShown);
}

void PanoramaWidget::OnClickedCurveInfoBtn()
{
    m_bCurveInfoOpen = !m_bCurveInfoOpen;
    ShowCurveInfo(m_bCurveInfoOpen);
}

void PanoramaWidget::OnClickedNerveInfoBtn()
{
    m_bNerveInfoOpen = !m_bNerveInfoOpen;
    ShowNerveInfo(m_bNerveInfoOpen);
}

// ---------------------------------------------------------------- radial menu

void PanoramaWidget::BtnClick2D_ROI()
{
    // The four measuring entries work alike: the cursor is set, then the manager takes the tool.
    // Without a manager they do nothing.
    if (PanoramaManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolRect();
    }
}

void PanoramaWidget::BtnClick2D_Distance()
{
    if (PanoramaManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolDistance();
    }
}

void PanoramaWidget::BtnClick2D_Angle()
{
    if (PanoramaManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolAngle3Point();
    }
}

void PanoramaWidget::BtnClick2D_LineProfile()
{
    if (PanoramaManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolLineProfile();
    }
}

// ---------------------------------------------------------------- implant axial and coronal views

void PanoramaWidget::ShowImplantSliceViews(bool implant)
{
    if (!m_pAxialContainer || !m_pTangentContainer)
        return;
    // Made at the first call, which comes from the first panorama layout with implant false, so
    // they start out hidden. The two are made together, and the axial pointer stands for both.
    if (!m_pImplantAxialView) {
        m_pImplantAxialView = new ImplantAxialView(this);
        m_pImplantCoronalView = new ImplantCoronalView(this);
        ContainerLayout(m_pAxialContainer)->addWidget(m_pImplantAxialView);
        ContainerLayout(m_pTangentContainer)->addWidget(m_pImplantCoronalView);
    }
    SetShown({m_pImplantAxialView, m_pImplantCoronalView}, implant);
    // The containers are only ever shown here and not hidden, since the panorama's axial and
    // tangent views live in them too.
    if (implant)
        SetShown({m_pAxialContainer, m_pTangentContainer}, true);
}
