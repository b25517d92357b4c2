/*
 * Arranges an axial curve view, a panorama that can give way to a super-panorama, and nine section
 * views in one panel, and turns the panel's controls into curve and section settings. The views
 * are made once in the constructor, while the cells that hold them are replaced when the grid
 * changes, so views are moved from cell to cell instead of being rebuilt. Curve controls do not
 * outlast a rebuild either; their choices are kept in the app's m_nCurveCombo and read back
 * afterwards. Width, interval and a finished curve are written to the panorama work space's axial
 * view, and RunUpdate then has the cross-section manager refresh the views.
 */
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Utils/ProgramLog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <initializer_list>

#include "MainTool/MainToolManager.h"
#include "MainTool/PieMenu.h"
#include "Settings/StyleSheetUI.h"
#include "Views/Common/ModeHint.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection3View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection5View.h"
#include "Views/CrossSection/CrossSection6View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/AddControls.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

constexpr int kAxialId = 2;
constexpr int kPanoramaId = 17;
// Sections take the nine ids from here on, so a slot is the id less 18: id 20 is slot 2 and id 26
// is slot 8.
constexpr int kFirstSectionId = 18;

bool StudyLoaded()
{
    // Without an app object the answer is false, so callers need no null test of their own.
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

QHBoxLayout* BoxOf(QWidget* cell)
{
    if (!cell)
        return nullptr;
    // A cell gets its box on first use and keeps it; later calls return the same one, so several
    // views can share a cell.
    if (auto* box = qobject_cast<QHBoxLayout*>(cell->layout()))
        return box;
    // Giving the cell as parent installs the layout on it, which is how cell->layout() finds it
    // next time.
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

// Curve order: slots 8, 6, 4, 2 precede the centre, 1, 3, 5, 7 follow it.
const int CrossSectionWidget::kCellSlot[9] = {8, 6, 4, 2, 0, 1, 3, 5, 7};

// On false, row and column are left as they were, so callers set them beforehand. Cell 5 goes to
// row 1, column 4 of the nine-section grid, but to row 2, column 1 of the eight-section one.
bool CrossSectionWidget::SectionCellPlace(bool nineSections, int cell, int* row, int* column)
{
    if (cell < 0 || cell > 8)
        return false;
    // Columns 0 and 1 belong to the axial and panorama cells, so the three by three block of
    // sections starts at column 2.
    if (nineSections) {
        *row = cell / 3;
        *column = 2 + cell % 3;
        return true;
    }
    // Row 0 holds the axial and panorama cells here, and two rows of four leave the last cell,
    // which carries slot 7, without a place.
    if (cell == 8)
        return false;
    *row = 1 + cell / 4;
    *column = cell % 4;
    return true;
}

// The inverse of kCellSlot, found by search: slot 0 is in cell 4, slot 7 in cell 8. An unknown
// slot gives -1, which SectionCellPlace refuses.
int CrossSectionWidget::CellOfSlot(int slot)
{
    for (int i = 0; i < 9; ++i)
        if (kCellSlot[i] == slot)
            return i;
    return -1;
}

CrossSectionWidget::CrossSectionWidget(QWidget* parent, bool staged)
    : QWidget(parent)
{
    // Stays null when the panel is made before the viewer exists; the message box then goes
    // without a style.
    m_pStyleSheet = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    m_pAxialView = new PanoramaAxialView(this);
    m_pPanoramaView = new PanoramaView(this);
    m_pSuperPano = new PanoramaSuperPano(this);
    m_pCs0 = new CrossSection0View(this);
    m_pCs1 = new CrossSection1View(this);
    m_pCs2 = new CrossSection2View(this);
    m_pCs3 = new CrossSection3View(this);
    m_pCs4 = new CrossSection4View(this);
    m_pCs5 = new CrossSection5View(this);
    m_pCs6 = new CrossSection6View(this);
    m_pCs7 = new CrossSection7View(this);
    m_pCs8 = new CrossSection8View(this);
    m_pAddControls = new AddControls(this);
    m_pAddControls->hide();

    // Unstaged, both parts are built here in two calls, the second of which answers true.
    if (!staged)
        while (!BuildNextPart()) {
        }
}

bool CrossSectionWidget::BuildNextPart()
{
    // The counter makes each part run once and in order. Calls after the last part change nothing
    // and answer true again.
    switch (m_nBuiltParts) {
    case 0:
        BuildGrid(true);
        break;
    case 1:
        BuildPieMenus();
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        m_bNineSectionLayout = 1;
        m_pAxialView->show();
        // The text callback returns an empty string unless a curve is being drawn, so the hint
        // follows m_bCreatingCurve without being told of changes.
        m_pCurveHint = new ModeHint(
            m_pAxialView,
            [this] { return m_pAxialView && m_pAxialView->m_bCreatingCurve ? ModeHint::DrawCurveText() : QString(); },
            this, [this] { return std::vector<QRect>{m_pAxialView->MiniAxisArea()}; });
        break;
    default:
        return true;
    }
    // After the grid the count is 1 and the answer false; after the menus it is 2 and the answer
    // true.
    return ++m_nBuiltParts > 1;
}

CrossSectionWidget::~CrossSectionWidget() = default;

// Slot 0 is the centre of the curve order, even slots lie before it and odd ones after. A slot
// outside 0 to 8 gives null.
CrossSectionView* CrossSectionWidget::Section(int slot) const
{
    CrossSectionView* const views[9] = {m_pCs0, m_pCs1, m_pCs2, m_pCs3, m_pCs4, m_pCs5, m_pCs6, m_pCs7, m_pCs8};
    return slot >= 0 && slot < 9 ? views[slot] : nullptr;
}

QGridLayout* CrossSectionWidget::CurrentGrid() const
{
    return m_pGrid;
}

PanoramaAxialView* CrossSectionWidget::ReferenceAxialView() const
{
    // The viewer, its panorama manager and the manager's panel may each be absent; the result is
    // then null and callers have to test it.
    PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
    PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
    return panel ? panel->GetAxialView() : nullptr;
}

// Does nothing while there is no viewer or no cross-section manager.
void CrossSectionWidget::RunUpdate(int source, int event)
{
    if (CrossSectionManager* m = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
        m->UpdateViews(source, event, 0);
}

// ---------------------------------------------------------------- arrangements

void CrossSectionWidget::BuildGrid(bool nine)
{
    // When the wanted arrangement already stands, cells and views stay where they are and just the
    // controls are renewed.
    if (m_pOuterLayout && m_bGridIsNine == nine) {
        if (nine)
            AddCellControls();
        FillCurveCombos();
        return;
    }
    // The old cells are remembered here because the members are overwritten below. On the first
    // build they are null, and deleting null has no effect.
    QWidget* oldCells[12] = {};
    for (int i = 0; i < 9; ++i)
        oldCells[i] = m_pSectionCell[i];
    oldCells[9] = m_pFullCell;
    oldCells[10] = m_pAxialCell;
    oldCells[11] = m_pPanoramaCell;
    // The old outer layout goes with its grid; the cells are replaced below.
    delete m_pOuterLayout;
    // Deleting a Qt layout leaves the widgets it managed alive, so the old cells still hold their
    // views at this point.
    m_pOuterLayout = nullptr;
    m_pGrid = nullptr;

    m_pOuterLayout = new QVBoxLayout;
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pGrid = new QGridLayout;
    m_pGrid->setHorizontalSpacing(5);
    m_pGrid->setVerticalSpacing(5);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->addLayout(m_pGrid, 0);

    for (QWidget*& cell : m_pSectionCell)
        cell = new QWidget(this);
    m_pFullCell = new QWidget(this);
    m_pAxialCell = new QWidget(this);
    m_pPanoramaCell = new QWidget(this);
    BoxOf(m_pFullCell);
    const int columns = nine ? 5 : 4;
    // The full cell covers the whole grid, three rows by five or four columns, on top of the other
    // cells. It stays hidden until a view is maximised.
    m_pGrid->addWidget(m_pFullCell, 0, 0, 3, columns);
    m_pFullCell->hide();
    // With nine sections the axial cell takes a two by two block with the panorama beneath it;
    // with eight they stand side by side in the top row. RestoreView repeats the axial spans, so
    // change both together.
    if (nine) {
        m_pGrid->addWidget(m_pAxialCell, 0, 0, 2, 2);
        m_pGrid->addWidget(m_pPanoramaCell, 2, 0, 1, 2);
    } else {
        m_pGrid->addWidget(m_pAxialCell, 0, 0, 1, 2);
        m_pGrid->addWidget(m_pPanoramaCell, 0, 2, 1, 2);
    }
    for (int i = 0; i < 9; ++i) {
        int row = 0, column = 0;
        if (SectionCellPlace(nine, i, &row, &column))
            m_pGrid->addWidget(m_pSectionCell[i], row, column, 1, 1);
        else
            m_pSectionCell[i]->hide();
    }
    // Set before anything asks for the arrangement again: SetGridCellsVisible, RestoreView and the
    // early return above all go by this flag.
    m_bGridIsNine = nine;
    // Has to come before the old cells are deleted, because a QWidget deletes its children and
    // would take the views with it.
    PlaceViewsInCells();
    // For eight sections no controls are made here; OnBnClickedChangeLayout adds those of the
    // axial cell after the switch.
    if (nine)
        AddCellControls();
    // Qt refuses a second layout on a widget, so this works because the previous outer layout was
    // deleted first.
    setLayout(m_pOuterLayout);
    // Replaced cells go now: their views have moved, their controls with them.
    for (QWidget* old : oldCells)
        delete old;
    FillCurveCombos();
}

void CrossSectionWidget::PlaceViewsInCells()
{
    // The cells run in curve order, so cell 0 receives slot 8, cell 4 the centre slot 0 and cell 8
    // slot 7.
    for (int i = 0; i < 9; ++i)
        MoveInto(m_pSectionCell[i], Section(kCellSlot[i]));
    MoveInto(m_pPanoramaCell, m_pPanoramaView);
    // Both panoramas share one cell and one of them is shown at a time. The super-panorama starts
    // hidden here, and ActivateLayout then applies m_bSuperPano.
    MoveInto(m_pPanoramaCell, m_pSuperPano);
    m_pSuperPano->hide();
    MoveInto(m_pAxialCell, m_pAxialView);
}

void CrossSectionWidget::MoveInto(QWidget* cell, QWidget* view)
{
    if (!cell || !view)
        return;
    // Adding the view to the box makes the cell its new parent and takes it out of its former
    // cell's layout. A change of parent hides a widget, so MaximizeView and RestoreView show it
    // again after the move.
    if (QHBoxLayout* box = BoxOf(cell))
        box->addWidget(view);
}

void CrossSectionWidget::AddCellControls()
{
    m_pAddControls->AddControlToCrossSectionWidget(m_pAxialCell, this);
    m_pAddControls->AddSuperPanoButton(m_pPanoramaCell, this);
}

// Swaps the grid's cells for the full cell or back; the two are never shown together by this
// method.
void CrossSectionWidget::SetGridCellsVisible(bool visible)
{
    for (int i = 0; i < 9; ++i) {
        int row = 0, column = 0;
        // Asking for a place as well keeps the ninth cell hidden in the eight-section grid, even
        // when the others are shown.
        m_pSectionCell[i]->setVisible(visible && SectionCellPlace(m_bGridIsNine, i, &row, &column));
    }
    m_pAxialCell->setVisible(visible);
    m_pPanoramaCell->setVisible(visible);
    m_pFullCell->setVisible(!visible);
}

void CrossSectionWidget::ActivateLayout(int)
{
    if (StudyLoaded())
        FillCurveCombos();
    // The arrangement comes from m_bNineSectionLayout; the argument of this method is not used.
    BuildGrid(m_bNineSectionLayout != 0);
    if (MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
        tools->HideCaptureList();
    for (int n = 0; n < 9; ++n) {
        // A section view's own visibility follows its cell: in the eight-section grid slot 7 maps
        // to cell 8, which has no place, and is hidden.
        const int cell = CellOfSlot(n);
        int row = 0, column = 0;
        Section(n)->setVisible(SectionCellPlace(m_bGridIsNine, cell, &row, &column));
    }
    if (m_pCurveInfoButton && m_bCurveInfoExpanded)
        m_pCurveInfoButton->show();
    m_pSuperPano->setVisible(m_bSuperPano);
    m_pPanoramaView->setVisible(!m_bSuperPano);
    m_pAxialView->show();

    const PanoramaAxialView* reference = ReferenceAxialView();
    // Without a reference view the height counts as 0 and zoom and pan keep their values.
    const float height = reference ? reference->m_curve.m_fHeight : 0.0f;
    // A volume taller than 8 units is shown 8 units high and shifted by half the excess. A height
    // of 10 gives a lift of about 1. SectionCamera::ResetZoom uses the same rule, so the two must
    // agree.
    if (height > 7.9999f) {
        const float lift = (height - 7.9999f) / 2;
        m_pPanoramaView->m_fSlabHeight = 8.0f;
        m_pPanoramaView->m_fSlabCenterOffset = lift;
        for (int n = 0; n < 9; ++n) {
            Section(n)->m_fZoom = 8.0f;
            Section(n)->m_vPan.y = lift;
        }
    }
}

// Takes id 2 for the axial view, 17 for the panorama and 18 to 26 for the sections, and moves that
// view into the full cell.
void CrossSectionWidget::MaximizeView(int id)
{
    solvaneApp* app = GetApp();
    SetGridCellsVisible(false);
    if (app)
        app->m_nFullScreenView = id;
    m_pFullCell->show();
    if (id == kAxialId) {
        // The choices are stored first because the controls are made anew in the full cell;
        // FillCurveCombos then puts them back into the new combos.
        StoreCurveComboIndices();
        MoveInto(m_pFullCell, m_pAxialView);
        m_pAxialView->show();
        m_pAddControls->AddControlToCrossSectionWidget(m_pFullCell, this);
        FillCurveCombos();
    } else if (id == kPanoramaId) {
        MoveInto(m_pFullCell, m_pPanoramaView);
        // Both panoramas move, so that the Super Pano button can switch between them while the
        // cell is maximised.
        MoveInto(m_pFullCell, m_pSuperPano);
        m_pAddControls->AddSuperPanoButton(m_pFullCell, this);
        m_pSuperPano->setVisible(m_bSuperPano);
        m_pPanoramaView->setVisible(!m_bSuperPano);
    } else if (id >= kFirstSectionId && id < kFirstSectionId + 9) {
        CrossSectionView* v = Section(id - kFirstSectionId);
        MoveInto(m_pFullCell, v);
        v->show();
    }
}

void CrossSectionWidget::RestoreView(int id)
{
    solvaneApp* app = GetApp();
    // The combos about to be rebuilt show what is chosen now, not what was
    // stored before the view was maximised.
    StoreCurveComboIndices();
    // The axial view returns to its cell whatever id is given, since its controls are rebuilt
    // there below.
    MoveInto(m_pAxialCell, m_pAxialView);
    m_pAxialView->show();
    SetGridCellsVisible(true);
    // Zero marks that no view is maximised.
    if (app)
        app->m_nFullScreenView = 0;
    if (id == kPanoramaId) {
        MoveInto(m_pPanoramaCell, m_pPanoramaView);
        MoveInto(m_pPanoramaCell, m_pSuperPano);
        m_pAddControls->AddSuperPanoButton(m_pPanoramaCell, this);
        m_pSuperPano->setVisible(m_bSuperPano);
        m_pPanoramaView->setVisible(!m_bSuperPano);
    } else if (id >= kFirstSectionId && id < kFirstSectionId + 9) {
        const int slot = id - kFirstSectionId;
        CrossSectionView* v = Section(slot);
        // The section goes back to the cell that carries its slot: id 25 is slot 7, which belongs
        // in cell 8.
        MoveInto(m_pSectionCell[CellOfSlot(slot)], v);
        v->show();
    }
    // These spans must match the ones BuildGrid gives the axial cell.
    if (m_bGridIsNine)
        m_pGrid->addWidget(m_pAxialCell, 0, 0, 2, 2);
    else
        m_pGrid->addWidget(m_pAxialCell, 0, 0, 1, 2);
    m_pAddControls->AddControlToCrossSectionWidget(m_pAxialCell, this);
    FillCurveCombos();
}

// ---------------------------------------------------------------- curve combos

void CrossSectionWidget::FillCurveCombos()
{
    // The combos are guarded pointers that turn null when their widgets are deleted, so a call
    // between two builds does nothing.
    if (!m_pWidthCombo || !m_pIntervalCombo || !m_pThicknessCombo)
        return;
    m_pWidthCombo->clear();
    m_pIntervalCombo->clear();
    m_pThicknessCombo->clear();
    // The order of the entries is tied to the value tables in the selection slots: index 2 is 60mm
    // here and 6.0 in kWidth.
    m_pWidthCombo->addItems({QStringLiteral("20mm"), QStringLiteral("40mm"), QStringLiteral("60mm"),
                             QStringLiteral("80mm")});
    m_pIntervalCombo->addItems({QStringLiteral("0.5mm"), QStringLiteral("1.0mm"), QStringLiteral("2.0mm"),
                                QStringLiteral("5.0mm")});
    m_pThicknessCombo->addItems({QStringLiteral("0.0mm"), QStringLiteral("1.0mm"), QStringLiteral("2.0mm"),
                                 QStringLiteral("5.0mm")});
    // An empty combo takes its first entry as current when items are added, so the stored choices
    // have to be set again.
    RestoreCurveCombos(false);
}

void CrossSectionWidget::RestoreCurveCombos(bool update)
{
    const solvaneApp* app = GetApp();
    if (app && m_pWidthCombo && m_pIntervalCombo && m_pThicknessCombo) {
        // Stored as width, thickness, interval.
        m_pWidthCombo->setCurrentIndex(app->m_nCurveCombo[0]);
        m_pIntervalCombo->setCurrentIndex(app->m_nCurveCombo[2]);
        m_pThicknessCombo->setCurrentIndex(app->m_nCurveCombo[1]);
    }
    // The refresh is run even when there were no combos to restore.
    if (update)
        RunUpdate(0, 0);
}

void CrossSectionWidget::StoreCurveComboIndices()
{
    solvaneApp* app = GetApp();
    if (!app || !m_pWidthCombo || !m_pIntervalCombo || !m_pThicknessCombo)
        return;
    const int w = m_pWidthCombo->currentIndex();
    const int i = m_pIntervalCombo->currentIndex();
    const int t = m_pThicknessCombo->currentIndex();
    // A combo without entries reports -1. One such index stops the whole store, so the three kept
    // choices stay a matching set.
    if (w < 0 || i < 0 || t < 0)
        return;
    app->m_nCurveCombo[0] = w;
    app->m_nCurveCombo[1] = t;
    app->m_nCurveCombo[2] = i;
}

void CrossSectionWidget::StoreCurveComboChoice(int entry, int index)
{
    // The combos are filled again from the stored choices whenever the panel
    // rebuilds them (layout change, maximise, tab switch).
    if (solvaneApp* app = GetApp())
        app->m_nCurveCombo[entry] = index;
}

void CrossSectionWidget::LayoutAxialViewControls()
{
    if (m_pCurveInfoPanel)
        m_pCurveInfoPanel->setGeometry(55, 25, 104, 92);
    if (m_pCurveInfoButton)
        m_pCurveInfoButton->setGeometry(55, 10, 104, 16);
    // Both buttons take the same place, because OnClickedCurveInfoBtn shows one and hides the
    // other.
    if (m_pCurveInfoCollapsedButton)
        m_pCurveInfoCollapsedButton->setGeometry(55, 10, 104, 16);
    // The combos follow the panel's top edge: with the panel at 25 they stand at 33, 61 and 89.
    const int top = m_pCurveInfoPanel ? m_pCurveInfoPanel->y() : 25;
    QComboBox* combos[3] = {m_pWidthCombo, m_pIntervalCombo, m_pThicknessCombo};
    for (int k = 0; k < 3; ++k)
        if (combos[k])
            combos[k]->setGeometry(80, top + 8 + 28 * k, 70, 20);
    if (StudyLoaded())
        RestoreCurveCombos(true);
}

// ---------------------------------------------------------------- slots

void CrossSectionWidget::OnBnClickedCreateCurveButton()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    QMessageBox box;
    box.setWindowTitle(tr("Manual curve draw"));
    box.setText(tr("Do you want draw new Curve line?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    if (m_pStyleSheet)
        box.setStyleSheet(m_pStyleSheet->GetMessageBoxStyle());
    MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    // One button both starts and finishes a curve. The flag is flipped first, and its new value
    // tells which of the two this click means.
    m_pAxialView->m_bCreatingCurve = !m_pAxialView->m_bCreatingCurve;
    if (m_pAxialView->m_bCreatingCurve) {
        if (box.exec() != QMessageBox::Ok) {
            // Cancelled, the flag goes back and nothing else has changed yet.
            m_pAxialView->m_bCreatingCurve = 0;
            return;
        }
        // The current curve stays until the new one is finished: given up,
        // it comes back as it was.
        m_pAxialView->StartNewCurve();
        m_pAxialView->RenderScene();
        // Called once when drawing starts and once when it ends. The cancelled and too-short paths
        // skip it, which keeps the two calls paired.
        if (tools)
            tools->ToggleToolButtonsEnabled();
        return;
    }
    // With fewer than two control points the flag is set again, so drawing goes on after the
    // notice.
    if (m_pAxialView->m_curve.m_vecControlPoints.size() < 2) {
        m_pAxialView->m_bCreatingCurve = 1;
        box.setWindowTitle(tr("Notice"));
        box.setText(tr("More than 2 Points Necessary"));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return;
    }
    // The order matters: the curve is kept first, the sections are computed along it, and the plan
    // is projected onto it last.
    m_pAxialView->KeepNewCurve();
    m_pAxialView->ComputeSectionFrames();
    // The stored canals and the placed implants onto the new curve, as the
    // panorama panel's button does.
    m_pAxialView->ProjectPlanOntoCurve();
    // The new curve is the reference's now, with its sections.
    if (PanoramaAxialView* reference = ReferenceAxialView(); reference && reference != m_pAxialView) {
        reference->m_curve = m_pAxialView->m_curve;
        reference->m_nCurveHistoryCursor = m_pAxialView->m_nCurveHistoryCursor;
        // The reference recomputes its own frames, since the width and interval combos set their
        // values on it and not on this panel's view.
        reference->ComputeSectionFrames();
    }
    if (tools)
        tools->ToggleToolButtonsEnabled();
}

void CrossSectionWidget::OnCbnSelchangeComboCurveWidth(int index)
{
    // One unit is 10 mm, so the 40mm entry at index 1 becomes 4.0.
    static const float kWidth[4] = {2.0f, 4.0f, 6.0f, 8.0f};
    PanoramaAxialView* reference = ReferenceAxialView();
    // An index of -1, as from an emptied combo, changes no setting, yet the views are still
    // refreshed below.
    if (reference && index >= 0 && index < 4) {
        reference->m_fSectionWidth = kWidth[index];
        reference->ComputeSectionFrames();
        StoreCurveComboChoice(0, index);
    }
    RunUpdate(0, 0);
}

void CrossSectionWidget::OnCbnSelchangeComboCurveInterval(int index)
{
    // Same scale as the widths: the 0.5mm entry becomes 0.05.
    static const float kInterval[4] = {0.05f, 0.1f, 0.2f, 0.5f};
    PanoramaAxialView* reference = ReferenceAxialView();
    if (reference && index >= 0 && index < 4) {
        reference->m_fSectionInterval = kInterval[index];
        reference->ComputeSectionFrames();
        StoreCurveComboChoice(2, index);
    }
    RunUpdate(0, 0);
}

void CrossSectionWidget::OnCbnSelchangeComboCurveThickness(int index)
{
    // Only the four slab choices the sections know are kept.
    PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
    if (pano && index >= 0 && index < 4) {
        // The index itself is the setting here, not a length, and the section frames are not
        // recomputed for it.
        pano->m_nSlabSetting = index;
        StoreCurveComboChoice(1, index);
    }
    RunUpdate(0, 0);
}

void CrossSectionWidget::OnClickedCurveInfoBtn()
{
    // These parts make up the open box; the collapsed button is its counterpart. Any of them may
    // be null before the controls exist.
    QWidget* open[5] = {m_pCurveInfoPanel, m_pCurveInfoButton, m_pWidthCombo, m_pIntervalCombo,
                        m_pThicknessCombo};
    for (QWidget* w : open)
        if (w)
            w->setVisible(!m_bCurveInfoExpanded);
    if (m_pCurveInfoCollapsedButton)
        m_pCurveInfoCollapsedButton->setVisible(m_bCurveInfoExpanded);
    // Flipped last, because the visibilities above are worked out from the old state.
    m_bCurveInfoExpanded = !m_bCurveInfoExpanded;
}

void CrossSectionWidget::OnBnClickedPatientInfoButton()
{
    if (StudyLoaded())
        RunUpdate(2, 10);
}

void CrossSectionWidget::OnBnClickedChangeLayout()
{
    if (m_bNineSectionLayout == 0) {
        m_bNineSectionLayout = 1;
    } else {
        m_bNineSectionLayout = 0;
        // The ninth cell has no place in the eight-section grid.
        if (m_pSectionCell[8])
            m_pSectionCell[8]->hide();
    }
    const solvaneApp* app = GetApp();
    ActivateLayout(app ? app->m_nWorkspace : 3);
    // Comes after ActivateLayout, which has replaced the axial cell along with its controls.
    m_pAddControls->AddControlToCrossSectionWidget(m_pAxialCell, this);
    FillCurveCombos();
    // These calls put the axial and panorama views back into grid cells and clear a maximised
    // state that the switch may have met.
    RestoreView(kAxialId);
    RestoreView(kPanoramaId);
}

void CrossSectionWidget::OnBnClickedSuperPanoButton()
{
    if (!StudyLoaded())
        return;
    // The button's checked state decides, and a missing button counts as unchecked. m_bSuperPano
    // records the result for later layout changes.
    if (m_pSuperPanoButton && m_pSuperPanoButton->isChecked()) {
        m_pPanoramaView->hide();
        m_pSuperPano->show();
        m_bSuperPano = true;
    } else {
        m_pSuperPano->hide();
        m_bSuperPano = false;
        m_pPanoramaView->show();
    }
    RunUpdate(0, 0);
}

// The event is neither passed on to QWidget nor ignored, so a key press that reaches the panel
// ends here.
void CrossSectionWidget::keyPressEvent(QKeyEvent*)
{
    qCDebug(lcProgram) << "pano Widget!!!!";
}

// ---------------------------------------------------------------- radial menu

void CrossSectionWidget::BuildPieMenus()
{
    // With this policy a right click makes the view emit customContextMenuRequested instead of
    // calling its contextMenuEvent.
    m_pAxialView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pPanoramaView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int n = 0; n < 9; ++n)
        Section(n)->setContextMenuPolicy(Qt::CustomContextMenu);

    m_pPieMenu = new PieMenu(this);
    m_pPieMenu->AddMeasureTools(this);

    // The panorama view opens nothing from this panel.
    m_pPieMenu->OpenOnRightClick(m_pAxialView);
    for (int n = 0; n < 9; ++n)
        m_pPieMenu->OpenOnRightClick(Section(n));
}

namespace {

// The measuring cursor on the cross-section work space; the tools are the
// panorama manager's.
PanoramaManager* PrepareMeasure()
{
    if (!g_pViewer)
        return nullptr;
    // A missing cross-section manager just leaves the cursor alone; the tool can still be chosen.
    if (CrossSectionManager* cross = g_pViewer->GetCrossSectionManager())
        cross->SetMeasureCursor(cross);
    // May be null, and the callers then select no tool.
    return g_pViewer->GetPanoramaManager();
}

} // namespace

void CrossSectionWidget::BtnClick2D_ROI()
{
    // The condition does two jobs: it sets the measuring cursor and fetches the manager, so the
    // cursor is in place before the tool is chosen. The other three tool slots work the same way.
    if (PanoramaManager* pano = PrepareMeasure())
        pano->SetToolRect();
}

void CrossSectionWidget::BtnClick2D_Distance()
{
    if (PanoramaManager* pano = PrepareMeasure())
        pano->SetToolDistance();
}

void CrossSectionWidget::BtnClick2D_Angle()
{
    if (PanoramaManager* pano = PrepareMeasure())
        pano->SetToolAngle3Point();
}

void CrossSectionWidget::BtnClick2D_LineProfile()
{
    if (PanoramaManager* pano = PrepareMeasure())
        pano->SetToolLineProfile();
}
