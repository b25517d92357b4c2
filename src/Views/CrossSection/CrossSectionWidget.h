#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class AddControls;
class ModeHint;
class CrossSectionView;
class PanoramaAxialView;
class PanoramaSuperPano;
class PanoramaView;
class CrossSection0View;
class CrossSection1View;
class CrossSection2View;
class CrossSection3View;
class CrossSection4View;
class CrossSection5View;
class CrossSection6View;
class CrossSection7View;
class CrossSection8View;
class PieMenu;
class StyleSheetUI;

// The cross-section work-space panel: its own curve view, the panoramic view
// (or the super-panorama) and nine sections, in a grid of nine sections or
// of eight; the Curve Info tool box and the Super Pano button over them.
class CrossSectionWidget : public QWidget
{
    Q_OBJECT

public:
    // Staged, the constructor makes the views only and BuildNextPart the
    // grid, then the menus: the panel is whole once it has answered true.
    explicit CrossSectionWidget(QWidget* parent = nullptr, bool staged = false);
    bool BuildNextPart();
    ~CrossSectionWidget() override;

    // Section slot shown by each grid cell, in curve order (-4 .. +4 intervals).
    static const int kCellSlot[9];
    // Grid place (row, column) of section cell i in the nine- or eight-section grid;
    // false when the grid has no place for it.
    static bool SectionCellPlace(bool nineSections, int cell, int* row, int* column);
    // Slot n's cell index in curve order.
    static int CellOfSlot(int slot);

    // --- what the main window and the study load reach ---
    void ActivateLayout(int workspace);
    void MaximizeView(int id);
    void RestoreView(int id);
    void FillCurveCombos();
    void RestoreCurveCombos(bool update);
    void StoreCurveComboIndices();
    void LayoutAxialViewControls();
    void NotifyViewChanged(int kind, int code) { (void)kind, (void)code; }

    PanoramaAxialView* GetAxialView() const { return m_pAxialView; }
    PanoramaView* GetPanoramaView() const { return m_pPanoramaView; }
    PanoramaSuperPano* GetSuperPano() const { return m_pSuperPano; }
    CrossSection0View* GetCrossSection0View() const { return m_pCs0; }
    CrossSection1View* GetCrossSection1View() const { return m_pCs1; }
    CrossSection2View* GetCrossSection2View() const { return m_pCs2; }
    CrossSection3View* GetCrossSection3View() const { return m_pCs3; }
    CrossSection4View* GetCrossSection4View() const { return m_pCs4; }
    CrossSection5View* GetCrossSection5View() const { return m_pCs5; }
    CrossSection6View* GetCrossSection6View() const { return m_pCs6; }
    CrossSection7View* GetCrossSection7View() const { return m_pCs7; }
    CrossSection8View* GetCrossSection8View() const { return m_pCs8; }
    CrossSectionView* Section(int slot) const;
    QWidget* SectionCell(int cell) const { return cell >= 0 && cell < 9 ? m_pSectionCell[cell] : nullptr; }
    QWidget* FullCell() const { return m_pFullCell; }
    QWidget* AxialCell() const { return m_pAxialCell; }
    QWidget* PanoramaCell() const { return m_pPanoramaCell; }
    QGridLayout* CurrentGrid() const;
    // The panorama work space's curve view: the curve every section reads.
    PanoramaAxialView* ReferenceAxialView() const;

    // The radial menu of the 2D tools that a right click on a 2D view opens.
    PieMenu* GetPieMenu() const { return m_pPieMenu; }

    // Controls made by AddControls; a rebuild replaces them.
    QPointer<QLabel> m_pCurveInfoPanel;
    QPointer<QPushButton> m_pCurveInfoButton;
    QPointer<QPushButton> m_pCurveInfoCollapsedButton;
    QPointer<QPushButton> m_pDrawCurveButton;
    QPointer<QComboBox> m_pWidthCombo;
    QPointer<QComboBox> m_pIntervalCombo;
    QPointer<QComboBox> m_pThicknessCombo;
    QPointer<QPushButton> m_pPatientInfoButton;
    QPointer<QPushButton> m_pChangeLayoutButton;
    QPointer<QPushButton> m_pSuperPanoButton;
    // Says over the curve view how a curve being drawn ends.
    ModeHint* m_pCurveHint = nullptr;
    bool m_bCurveInfoExpanded = true;
    bool m_bSuperPano = false;
    int m_bNineSectionLayout = 1;

public slots:
    void OnBnClickedCreateCurveButton();
    void OnCbnSelchangeComboCurveWidth(int index);
    void OnCbnSelchangeComboCurveInterval(int index);
    void OnCbnSelchangeComboCurveThickness(int index);
    void OnClickedCurveInfoBtn();
    void OnBnClickedPatientInfoButton();
    void OnBnClickedChangeLayout();
    void OnBnClickedSuperPanoButton();
    // Radial-menu tools: the measuring cursor on this work space, then the
    // panorama manager's tool, which the section views read.
    void BtnClick2D_ROI();
    void BtnClick2D_Distance();
    void BtnClick2D_Angle();
    void BtnClick2D_LineProfile();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent*) override {}

private:
    void BuildGrid(bool nineSections);
    void PlaceViewsInCells();
    void AddCellControls();
    void SetGridCellsVisible(bool visible);
    void MoveInto(QWidget* cell, QWidget* view);
    // A choice made in a curve combo, kept as width 0, thickness 1, interval 2.
    void StoreCurveComboChoice(int entry, int index);
    void BuildPieMenus();
    int m_nBuiltParts = 0;
    void RunUpdate(int source, int event);

    StyleSheetUI* m_pStyleSheet = nullptr;
    PieMenu* m_pPieMenu = nullptr;
    PanoramaAxialView* m_pAxialView = nullptr;
    PanoramaView* m_pPanoramaView = nullptr;
    PanoramaSuperPano* m_pSuperPano = nullptr;
    CrossSection0View* m_pCs0 = nullptr;
    CrossSection1View* m_pCs1 = nullptr;
    CrossSection2View* m_pCs2 = nullptr;
    CrossSection3View* m_pCs3 = nullptr;
    CrossSection4View* m_pCs4 = nullptr;
    CrossSection5View* m_pCs5 = nullptr;
    CrossSection6View* m_pCs6 = nullptr;
    CrossSection7View* m_pCs7 = nullptr;
    CrossSection8View* m_pCs8 = nullptr;
    AddControls* m_pAddControls = nullptr;

    // The installed arrangement: its outer layout, its grid and its twelve cells.
    QVBoxLayout* m_pOuterLayout = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QWidget* m_pSectionCell[9] = {};
    QWidget* m_pFullCell = nullptr;
    QWidget* m_pAxialCell = nullptr;
    QWidget* m_pPanoramaCell = nullptr;
    bool m_bGridIsNine = true;
};
