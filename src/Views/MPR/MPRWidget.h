#pragma once

#include <QFont>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class MPRAxialView;
class MPRCoronalView;
class MPRManager;
class MPRSagittalView;
class MPRVolumeView;
class MprAddControls;
class PieMenu;

// The MPR work-space panel: the four views in a two-by-two grid with their
// floating tool boxes, one view maximised on request, and the 2D pie menu
// of the slice views.
class MPRWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MPRWidget(QWidget* parent = nullptr);
    ~MPRWidget() override;

    MPRVolumeView* GetVolumeView() const { return m_pVolumeView; }
    MPRAxialView* GetAxialView() const { return m_pAxialView; }
    MPRCoronalView* GetCoronalView() const { return m_pCoronalView; }
    MPRSagittalView* GetSagittalView() const { return m_pSagittalView; }

    void BuildViewLayout();
    void ShowSliceInfoPanel();
    void FillSliceThicknessCombo();
    // 13 axial, 14 sagittal, 15 coronal, 16 volume; restores the grid while a view is maximised.
    void ToggleFullScreenView(int code);
    void NotifyViewChanged(int, int) {}

    // The manager this panel belongs to; without one the main window's.
    // The panel's work space; its views' measurement tools follow its tool state.
    void SetManager(MPRManager* manager);
    MPRManager* Manager() const;
    PieMenu* GetPieMenu() const { return m_pPieMenu; }

    MPRVolumeView* m_pVolumeView = nullptr;
    MPRAxialView* m_pAxialView = nullptr;
    MPRCoronalView* m_pCoronalView = nullptr;
    MPRSagittalView* m_pSagittalView = nullptr;
    MprAddControls* m_pAddControls = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QWidget* m_pAxialFrame = nullptr;
    QWidget* m_pVolumeFrame = nullptr;
    QWidget* m_pCoronalFrame = nullptr;
    QWidget* m_pSagittalFrame = nullptr;
    QWidget* m_pFullScreenFrame = nullptr;
    bool m_bClippingPanelOpen = false;
    QFont m_font;
    // Built by MprAddControls into these members.
    QWidget* m_pClippingPanel = nullptr;
    QLabel* m_pClippingBackdrop = nullptr;
    QLabel* m_pClippingCaption = nullptr;
    QPushButton* m_pClippingButton = nullptr;
    QPushButton* m_pClippingCloseButton = nullptr;
    QPushButton* m_pAddFixtureButton = nullptr;
    QSlider* m_pClipSlider[3] = {nullptr, nullptr, nullptr}; // axial, sagittal, coronal
    QPushButton* m_p2D3DClipButton = nullptr;
    QPushButton* m_pFlipButton = nullptr;
    QPushButton* m_pAxialCheck = nullptr;
    QPushButton* m_pSagittalCheck = nullptr;
    QPushButton* m_pCoronalCheck = nullptr;
    QPushButton* m_pAllOnOffCheck = nullptr;
    QLabel* m_pSliceInfoPanel = nullptr;
    QPushButton* m_pSliceInfoCollapseButton = nullptr;
    QPushButton* m_pSliceInfoExpandButton = nullptr;
    QComboBox* m_pThicknessCombo = nullptr;
    bool m_bAxisHidden = false;
    bool m_bSliceInfoExpanded = false;
    bool m_bClippingActive = false;
    bool m_b2D3DClipping = false;
    QGridLayout* m_pGridLayout = nullptr;
    QHBoxLayout* m_pFullScreenLayout = nullptr;
    bool m_bViewMaximized = false;
    // The slice views are lent to the crop dialog: a press picks no crosshair line.
    bool m_bCropMode = false;
    // Built by MprAddControls below "Add Fixture".
    QPushButton* m_pTFButton = nullptr;

public slots:
    void OnChekBoxClickedAxial();
    void OnChekBoxClickedSagittal();
    void OnChekBoxClickedCoronal();
    void OnBnClickedMprAxisOnOff();
    // Hides or shows the crosshair lines and plane frames, the tool panel's
    // "MPR axes on/off" button down while they are hidden.
    void SetAxisHidden(bool hidden);
    void OnClickedSliceInfoBtn();
    void OnCbnSelechangeComboSliceThickness(int index);
    void BtnClick2D_ROI();
    void BtnClick2D_LineProfile();
    void BtnClick2D_Angle();
    void BtnClick2D_Distance();
    void BtnClicked2D3D_Clipping();
    void ResizeToolBox();
    void OnBnClickedClipping();
    void OnBnClickedFlipping();
    void OnBnClickedAllOnOff2D3D();
    // Shows the transfer-function editor; nothing without a study.
    void OnBnClickedTFButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ResetVolumeToolBox();
    // The editor button stays under "Add Fixture" wherever that goes.
    void PlaceEditorButton();
    // The plane check's new state; switches "all on/off" off with it.
    void PlaneCheckClicked(QPushButton* check);
    void RefreshAll();
    void PlaceSliceInfo(QWidget* frame, int comboOffset);
    // The tool box is built anew on another frame: keeps the sliders' values
    // and the tool panel's connections.
    void RebuildVolumeToolBox(QWidget* frame);
    void ConnectClipSliders();

    MPRManager* m_pManager = nullptr;
    PieMenu* m_pPieMenu = nullptr;
    int m_nMaximizedCode = 0;
};
