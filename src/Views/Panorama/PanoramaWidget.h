#pragma once

#include <QFont>
#include <QWidget>

#include <initializer_list>

#include "DB/Framework/ImplantInfo.h"
#include "platform/gfx/Math.h"

class AddControls;
class ModeHint;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class PanoramaAxialView;
class PanoramaVolumeView;
class PanoramaAdjVolumeView;
class PanoramaView;
class PanoramaTangentView;
class PanoramaSuperPano;
class CrossSection0View;
class CrossSection1View;
class CrossSection2View;
class PieMenu;
class ImplantAxialView;
class ImplantCoronalView;
class ImplantModelView;
class ImplantDensityView;
class ImplantSagitalView;
class StyleSheetUI;

// Tab 0: the panorama and implant work spaces in one grid of view containers,
// the boxes and info panels laid over the views and the slots behind them.
class PanoramaWidget : public QWidget
{
    Q_OBJECT

public:
    // Staged, the constructor makes the views only and BuildNextPart the
    // rest, one part a call (the grid, the tool boxes in three, the first
    // arrangement, the implant density views): the panel is whole once it
    // has answered true. Not staged, the constructor builds every part.
    explicit PanoramaWidget(QWidget* parent = nullptr, bool staged = false);
    bool BuildNextPart();

    // ---- Grid and arrangements ----
    void BuildViewGrid();
    void BuildViewCells(); // the grid's containers with their views
    void FillViewContainers();
    void ShowPanoramaLayout(int previousWorkspace);
    void ShowImplantLayout(int previousWorkspace);

    // ---- Tool boxes ----
    // The 3D view's boxes (in two halves), then the others'.
    void BuildVolumeToolPanels();
    void BuildVolumeToolBox();
    void BuildVolumeInfoPanels();
    void BuildOtherToolPanels();
    void ShowToolPanels();
    void ResizeToolBox();
    void LayoutAxialViewControls();
    // The Curve Info box at its own place beside the curve buttons, or,
    // where that covers the arch the axial view shows at its present size,
    // down the view's left side to where it covers least of the arch's
    // front. Found from the curve and the view's fit, so that it can stand
    // before the frame that shows the arch. False when there was no arch to
    // keep off (no study, no curve, the view not in its cell).
    bool PlaceCurveInfoBox();
    // The box's last place was found for an arch.
    bool CurveInfoPlacedForArch() const { return m_bCurveInfoOffArch; }
    void LayoutVolumeViewControls();
    void ResetToolBoxFlags();
    void ShowDefaultPanels();
    void ApplyClipping();

    // ---- Combos ----
    void FillCurveCombos();
    void FillNerveThicknessCombo();
    void StoreCurveComboIndices();
    void StoreNerveComboIndex();
    void StoreFixtureComboIndices();
    void RestoreComboSelections(bool update);
    void StoreCurrentNerve();
    // Escape while a nerve is drawn: its points go with their drawing steps,
    // and the button and the tabs leave the drawing mode. False when no
    // nerve was being drawn.
    bool GiveUpNerve();
    void NotifyViewChanged(int /*viewKind*/, int /*changeCode*/) {}

    // ---- Implant catalogue choosers ----
    void FillFixtureCombosFirst();
    void SelectCurrentFixtureInCombos();
    void UpdateFixtureCombos();
    void FillFixtureCombosForProduct();
    void ClearFixtureCombos();
    void InitAbutmentCombos();
    void FillAbutmentCombosForFixture();
    void FillAbutmentCombosForProduct();
    void SelectCurrentAbutmentInCombos();
    void UpdateAbutmentCombos();
    void ClearAbutmentCombos();
    void InitCrownCombo();
    void SetCrownComboIndex(int index);
    // Places the Implant Info panel at the bottom left of the 3D view's container.
    void LayoutImplantInfo();
    // A press in view makes it the active view (kind as the full-screen shortcut reads it).
    void TrackActiveView(QWidget* view, int kind);

    PanoramaAxialView* GetAxialView() const { return m_pAxialView; }
    PanoramaVolumeView* GetVolumeView() const { return m_pVolumeView; }
    PanoramaAdjVolumeView* GetAdjVolumeView() const { return m_pAdjVolumeView; }
    PanoramaView* GetPanoramaView() const { return m_pPanoramaView; }
    PanoramaTangentView* GetTangentView() const { return m_pTangentView; }
    PanoramaSuperPano* GetSuperPano() const { return m_pSuperPano; }
    CrossSection0View* GetCrossSection0View() const { return m_pCrossSection0View; }
    CrossSection1View* GetCrossSection1View() const { return m_pCrossSection1View; }
    CrossSection2View* GetCrossSection2View() const { return m_pCrossSection2View; }

    // The radial menu of the 2D tools that a right click on a 2D view opens.
    PieMenu* GetPieMenu() const { return m_pPieMenu; }

    void OnBnClickedAddImplantButton(); // the one opener of the add-fixture dialog

public slots:
    // Radial-menu tools: the measuring cursor, then the panorama manager's tool.
    void BtnClick2D_ROI();
    void BtnClick2D_Distance();
    void BtnClick2D_Angle();
    void BtnClick2D_LineProfile();

    // Maximise and restore.
    void OnBnClickedFullScreenVolumeViewButton();
    void OnBnClickedFullScreenVolumeViewOffButton();
    void OnBnClickedFullScreenAxialViewButton();
    void OnBnClickedFullScreenAxailViewOffButton();
    void OnBnClickedFullScreenTangentViewButton();
    void OnBnClickedFullScreenTangentViewOffButton();
    void OnBnClickedFullScreenPanoramaViewButton();
    void OnBnClickedFullScreenPanoramaViewOffButton();
    void OnBnClickedFullScreenCS0ViewButton();
    void OnBnClickedFullScreenCS0ViewOffButton();
    void OnBnClickedFullScreenCS1ViewButton();
    void OnBnClickedFullScreenCS1ViewOffButton();
    void OnBnClickedFullScreenCS2ViewButton();
    void OnBnClickedFullScreenCS2ViewOffButton();
    void OnBnClickedFullScreenImplantSagittalButton();
    void OnBnClickedFullScreenImplantSagittalOffButton();

    // Tool strip and boxes.
    void onBnclicked3DToolFullButton();
    void onBnClicked3DToolButton();
    void onBnClicked3DControlButton();
    void onBnclicked3DClipingButton();
    void OnBnClickedPresetButton();
    void OnBnClickedViewportButton();
    // The preset of row index (0..9) chosen for the program: the 3D views,
    // the editor's row and the 3D HU slider follow, and what shows it draws
    // again; with the panel built, its views too. A button's choice is its
    // face (ShowPresetLook) and this.
    static void ChoosePreset(int index, bool twoD, PanoramaWidget* panel);
    // The preset button's face for row index, as a choice leaves it.
    void ShowPresetLook(int index);
    void OnBnClickedPreset_Bone();
    void OnBnClickedPreset_SoftTissue();
    void OnBnClickedPreset_Grayscale();
    void OnBnClickedViewport_FrontButton();
    void OnBnClickedViewport_SidetButton();
    void OnBnClickedViewport_BackButton();
    void OnBnClicked_2D3DButton();
    void OnBnClickedVisibleNerveButton();
    void OnBnClickedVisibleImplantAxisButton();
    void OnBnClickedTFButton();
    void onBnClickedVolumeOpacityButton();

    // Curve and nerve panels.
    void OnBnClickedCreateCurveButton();
    void OnBnClickedCreateNerveButton();
    void SetCreateNerve(bool on);
    void OnCbnSelchangeComboCurveWidth(int index);
    void OnCbnSelchangeComboCurveInterval(int index);
    void OnCbnSelchangeComboCurveThickness(int index);
    void OnCbnSelechangeComboNerveThickness(int index);
    void OnBnClickedPatientInfoButton();
    void OnBnClickedCurveOnOffButton();
    void OnBnClickedSuperPanoButton();
    void OnClickedCurveInfoBtn();
    void OnClickedNerveInfoBtn();
    void Undo() {}

    // Implant Info and Abutment Info panels: a choice swaps the selected
    // implant's part only when its model was found, decrypted and read.
    void OnBnClickedFixtureInfoBtn();
    void OnBnClickedAbutmentInfoBtnon();
    void OnCbnSelchangeComboCrown(int index);
    void OnBnClickedCompanyButton();
    void OnBnClickedProductButton();
    void OnBnClickedPlatformButton();
    void OnBnClickedBodyButton();
    void OnBnClickedLengthButton();
    void OnBnClickedAbtCompanyButton();
    void OnBnClickedAbutProductButton();
    void OnBnClickedAbutPlaformButton();
    void OnBnClickedAbutAngleButton();
    void OnBnClickedAbutLengthButton();

    // The rest of the preset table and the 3D tools.
    void OnBnClickedPreset_Bone2();
    void OnBnClickedPreset_SoftTissue_Bone1();
    void OnBnClickedPreset_Xray();
    void OnBnClickedPreset_Xray_Filling();
    void OnBnClickedPreset_BoneDensity();
    void OnBnClickedPreset_Xray2D();
    void OnBnClickedPreset_XrayFilling2D();
    void OnBnClickedStlExport();
    void OnBnClickedDicomCropButton();
    void OnBnClickedVolumeMeasureButton();
    void BtnClick3D_Distance();
    void BtnClick3D_Angle();
    void BtnClickd3D_Reset();
    void OnOpacitySliderMoved(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}

public:
    // Containers of the grid; a restore slot reuses its container.
    QVBoxLayout* m_pMainLayout = nullptr;
    QGridLayout* m_pViewGrid = nullptr;
    QWidget* m_pVolumeContainer = nullptr;
    QWidget* m_pAxialContainer = nullptr;
    QWidget* m_pTangentContainer = nullptr;
    QWidget* m_pCS2Container = nullptr;
    QWidget* m_pCS0Container = nullptr;
    QWidget* m_pCS1Container = nullptr;
    QWidget* m_pPanoramaContainer = nullptr;
    QWidget* m_pImplantSagittalContainer = nullptr;
    QWidget* m_pFullScreenContainer = nullptr;

    StyleSheetUI* m_pStyleSheetUI = nullptr;
    AddControls* m_pAddControls = nullptr;
    QFont m_titleFont;
    bool m_bFullScreen = false;
    bool m_bSuperPanoShown = false;

    // Tool strip and the 3D Tools box.
    QLabel* m_p3DToolFullHeader = nullptr;
    QLabel* m_p3DToolFullBackground = nullptr;
    QPushButton* m_p3DToolFullOpenButton = nullptr;
    QPushButton* m_p3DToolFullCloseButton = nullptr;
    QWidget* m_p3DToolBox = nullptr;
    QLabel* m_p3DToolTitle = nullptr;
    QPushButton* m_p3DToolButton = nullptr;
    QPushButton* m_p3DToolCloseButton = nullptr;
    QPushButton* m_pStlExportButton = nullptr;
    QPushButton* m_pAddImplantButton = nullptr;
    QPushButton* m_pPresetButton = nullptr;
    QPushButton* m_pPreset1Button = nullptr;
    QPushButton* m_pPreset2Button = nullptr;
    QPushButton* m_pPreset3Button = nullptr;
    QPushButton* m_pViewportButton = nullptr;
    QPushButton* m_pViewportFrontButton = nullptr;
    QPushButton* m_pViewportSideButton = nullptr;
    QPushButton* m_pViewportBackButton = nullptr;
    QPushButton* m_p3DAngleButton = nullptr;
    QPushButton* m_p3DDistanceButton = nullptr;
    QPushButton* m_p2D3DButton = nullptr;
    QPushButton* m_pDicomCropButton = nullptr;
    QPushButton* m_pVisibleNerveButton = nullptr;
    QPushButton* m_pVisibleImplantAxisButton = nullptr;
    QPushButton* m_pCurveOnOffButton = nullptr;
    QPushButton* m_pFullScreenVolumeViewButton = nullptr;
    QPushButton* m_pFullScreenAxialViewButton = nullptr;
    QPushButton* m_pFullScreenTangentViewButton = nullptr;
    QPushButton* m_pFullScreenCS2ViewButton = nullptr;
    QPushButton* m_pFullScreenCS0ViewButton = nullptr;
    QPushButton* m_pFullScreenCS1ViewButton = nullptr;
    QPushButton* m_pFullScreenPanoramaViewButton = nullptr;
    QPushButton* m_pFullScreenImplantSagittalButton = nullptr;

    bool m_bToolBoxesExpanded = false;
    bool m_b3DToolsOpen = false;
    bool m_bPresetMenuOpen = false;
    bool m_bViewportMenuOpen = false;
    bool m_bNerveVisible = true;
    bool m_bImplantAxisVisible = true;
    bool m_b3DControlOpen = false;

    // 3D Control box.
    QWidget* m_p3DControlBox = nullptr;
    QLabel* m_p3DControlBackground = nullptr;
    QLabel* m_p3DControlTitle = nullptr;
    QPushButton* m_p3DControlButton = nullptr;
    QPushButton* m_p3DControlCloseButton = nullptr;
    QPushButton* m_pVolumeOpacityButton = nullptr;
    QPushButton* m_pTFButton = nullptr;
    QSlider* m_pOpacitySlider = nullptr;

    // Clipping box; the sliders are axial, sagittal, coronal.
    bool m_bClippingPanelOpen = false;
    QWidget* m_pClippingBox = nullptr;
    QLabel* m_pClippingBackground = nullptr;
    QLabel* m_pClippingTitle = nullptr;
    QPushButton* m_p3DClippingButton = nullptr;
    QPushButton* m_pClippingCloseButton = nullptr;
    QSlider* m_pClipSlider[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_pFlipButton = nullptr;
    QPushButton* m_pClippingCheck = nullptr; // clicked(bool): the tool panel's clipping on/off

    // Curve Info panel over the axial view.
    bool m_bCurveInfoOpen = true;
    bool m_bCurveInfoOffArch = false; // placed for the arch the axial view shows
    bool m_bPatientInfoShown = false;
    bool m_bCurveOff = false;
    QLabel* m_pCurveInfoPanel = nullptr;
    QPushButton* m_pCurveInfoTitleBar = nullptr;
    QPushButton* m_pCurveInfoTitleButton = nullptr;
    QPushButton* m_pCreateCurveButton = nullptr;
    QPushButton* m_pPatientInfoButton = nullptr;
    QComboBox* m_pWidthCombo = nullptr;
    QComboBox* m_pIntervalCombo = nullptr;
    QComboBox* m_pThicknessCombo = nullptr;

    // Nerve Info panel over the panorama view.
    bool m_bNerveInfoOpen = true;
    bool m_bCreateNerve = false; // the create-nerve button shows drawing
    int m_nNerveStartSection = -1; // the centre section when the nerve drawn was begun
    QLabel* m_pNerveInfoPanel = nullptr;
    QPushButton* m_pNerveInfoTitleBar = nullptr;
    QPushButton* m_pNerveInfoTitleButton = nullptr;
    QComboBox* m_pNerveThicknessCombo = nullptr;
    QPushButton* m_pSuperPanoButton = nullptr;
    QPushButton* m_pCreateNerveButton = nullptr;

    // Implant Info (fixture and crown) and Abutment Info panels over the 3D view.
    QPushButton* m_pVolumeMeasureButton = nullptr;
    bool m_bFixtureInfoOpen = true;
    bool m_bAbutmentInfoOpen = false;
    QLabel* m_pFixtureInfoPanel = nullptr;
    QPushButton* m_pFixtureInfoTitleBar = nullptr;
    QPushButton* m_pFixtureInfoTitleButton = nullptr;
    QComboBox* m_pCompanyCombo = nullptr;
    QComboBox* m_pProductCombo = nullptr;
    QComboBox* m_pPlatformCombo = nullptr;
    QComboBox* m_pBodyCombo = nullptr;
    QComboBox* m_pLengthCombo = nullptr;
    QComboBox* m_pCrownCombo = nullptr;
    QLabel* m_pAbutmentInfoPanel = nullptr;
    QPushButton* m_pAbutmentInfoTitleBar = nullptr;
    QPushButton* m_pAbutmentInfoTitleButton = nullptr;
    QComboBox* m_pAbutCompanyCombo = nullptr;
    QComboBox* m_pAbutProductCombo = nullptr;
    QComboBox* m_pAbutPlatformCombo = nullptr;
    QComboBox* m_pAbutAngleCombo = nullptr;
    QComboBox* m_pAbutLengthCombo = nullptr;
    // Company, product, platform, body or angle, length: the index last chosen.
    int m_nFixtureComboIndex[5] = {0, 0, 0, 0, 0};
    int m_nAbutmentComboIndex[5] = {0, 0, 0, 0, 0};

    // What the views wait for: a fixture to place (3D view), a curve (axial
    // view) or a nerve (panorama view) being drawn, and how each ends; made
    // once by the constructor.
    void BuildModeHints();
    ModeHint* m_pPlacementHint = nullptr;
    ModeHint* m_pCurveHint = nullptr;
    ModeHint* m_pNerveHint = nullptr;

private:
    int m_nBuiltParts = 0;
    bool m_bVolumeToolPanelsBuilt = false;
    void BuildRadialMenu();
    QWidget* ContainerOf(int cell) const;
    void HideViewContainers();
    void MaximizeInto(std::initializer_list<QWidget*> views, int idPanorama, int idImplant);
    void RestoreInto(QWidget* container, std::initializer_list<QWidget*> views);
    void AfterRestore();
    void ResyncClipping();
    void RefreshViews();
    void ShowCurveInfo(bool open);
    void ShowNerveInfo(bool open);
    void ApplySuperPanoChoice();
    void FollowWorkspaceInFullScreen();
    void ShowFixtureInfo(bool open);
    void ShowAbutmentInfo(bool open);
    // The catalogue combos after a choice that did not commit: back to the
    // selected implant's parts (or the choice before).
    void RevertFixtureChoice(const FixtureInfo& before);
    void RevertAbutmentChoice(const AbutmentInfo& before);
    // Reads the catalogue model of the current choice and puts it on the
    // selected implant; false, with nothing changed, when it cannot.
    bool SwapFixtureModel(const FixtureInfo& before, const gfx::Vec3& shift, bool keepsBounds);
    bool SwapAbutmentModel(const AbutmentInfo& before, const gfx::Vec3& shift, bool reseat);
    // After a swap: the selected implant's axis, panorama outlines and
    // density cylinder again, then every view.
    void RefreshSwappedImplant();
    void ApplyPresetLook(int index, bool twoD);
    // A viewport menu entry: the option row closes, the button shows the
    // choice and the 3D view's camera takes the preset.
    void ChooseViewport(const char* face, void (PanoramaVolumeView::*preset)());

    PieMenu* m_pPieMenu = nullptr;
    PanoramaAxialView* m_pAxialView = nullptr;
    PanoramaVolumeView* m_pVolumeView = nullptr;
    PanoramaAdjVolumeView* m_pAdjVolumeView = nullptr;
    PanoramaView* m_pPanoramaView = nullptr;
    PanoramaTangentView* m_pTangentView = nullptr;
    PanoramaSuperPano* m_pSuperPano = nullptr;
    CrossSection0View* m_pCrossSection0View = nullptr;
    CrossSection1View* m_pCrossSection1View = nullptr;
    CrossSection2View* m_pCrossSection2View = nullptr;

    // ---- implant axial and coronal views ----
public:
    ImplantAxialView* GetImplantAxialView() const { return m_pImplantAxialView; }
    ImplantCoronalView* GetImplantCoronalView() const { return m_pImplantCoronalView; }

private:
    // Makes the two views once, in the axial and tangent cells, and shows
    // them in the implant arrangement only.
    void ShowImplantSliceViews(bool implant);
    ImplantAxialView* m_pImplantAxialView = nullptr;
    ImplantCoronalView* m_pImplantCoronalView = nullptr;
    // ---- end of the implant slice views block ----

    // ---- Implant model, density and sagittal views (PanoramaWidgetImplantViews.cpp) ----
public:
    ImplantModelView* GetImplantModelView() const { return m_pImplantModelView; }
    ImplantDensityView* GetImplantDensityView() const { return m_pImplantDensityView; }
    ImplantSagitalView* GetImplantSagitalView() const { return m_pImplantSagitalView; }
    // Creates the views; called once by the constructor.
    void AddImplantDensityViews();
    // Puts each view in its cell (the model view in the CS2 cell, the density
    // view beside the sagittal cell's view) or, maximised, in the full-screen
    // container; shown only in the implant work space.
    void PlaceImplantDensityViews();
    void OnBnClickedFullScreenImplantDensityButton();
    void OnBnClickedFullScreenImplantDensityOffButton();

private:
    ImplantModelView* m_pImplantModelView = nullptr;
    ImplantDensityView* m_pImplantDensityView = nullptr;
    ImplantSagitalView* m_pImplantSagitalView = nullptr;
    // ---- end of the implant model, density and sagittal views ----

    // ---- the panel follows the selected implant and the 3D tools ----
public:
    // Called by every view update of the panorama manager, so a pick, a
    // delete or a placement in any view reaches the panel: when the selected
    // implant changed, the catalogue combos and info buttons show its choice
    // (empty and disabled without one); a 3D measuring tool that has ended
    // gives its button the normal look again.
    void FollowSelection();
    // A rebuild made new combos and tool buttons: they show no implant and
    // no tool until the next view update fills and styles them.
    void ForgetFollowedImplant()
    {
        m_followed = FollowedImplant();
        m_n3DToolShown = -1;
    }

private:
    struct FollowedImplant
    {
        int selected = -2; // none followed yet
        int count = -1;
        int implantId = -1;
        bool operator==(const FollowedImplant& o) const
        {
            return selected == o.selected && count == o.count && implantId == o.implantId;
        }
    };
    FollowedImplant CurrentImplant() const;
    // Fills the combos for the selected implant, or empties and disables
    // them; a pick also opens the Implant Info group.
    void ShowSelectedImplantChoice(bool picked);
    void EnableImplantChoosers(bool on);
    void Show3DToolArmed(int tool);
    FollowedImplant m_followed;
    int m_n3DToolShown = 0; // 0 none, 1 distance, 2 angle, -1 not styled yet
    // ---- end of the following block ----
};
