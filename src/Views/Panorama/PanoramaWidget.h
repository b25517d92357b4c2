#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QSlider;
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

// The panorama work-space panel: its views, tool boxes and the controls the
// study open and load reach. The layouts, tool boxes and presets come with
// the panorama panel work; until then those operations change nothing.
class PanoramaWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PanoramaWidget(QWidget* parent = nullptr);

    void ShowPanoramaLayout(int /*type*/) {}
    void BuildToolPanels() {}
    void ResizeToolBox() {}
    void ShowDefaultPanels() {}
    void ShowToolPanels() {}
    void OnBnClickedSuperPanoButton() {}
    void FillCurveCombos() {}
    void RestoreComboSelections(bool /*update*/) {}
    void FillNerveThicknessCombo() {}
    void OnBnClickedPreset_Bone() {}
    void OnBnClickedPreset_SoftTissue() {}
    void OnBnClickedPreset_Grayscale() {}

    PanoramaAxialView* GetAxialView() const { return m_pAxialView; }
    PanoramaVolumeView* GetVolumeView() const { return m_pVolumeView; }
    PanoramaAdjVolumeView* GetAdjVolumeView() const { return m_pAdjVolumeView; }
    PanoramaView* GetPanoramaView() const { return m_pPanoramaView; }
    PanoramaTangentView* GetTangentView() const { return m_pTangentView; }
    PanoramaSuperPano* GetSuperPano() const { return m_pSuperPano; }
    CrossSection0View* GetCrossSection0View() const { return m_pCrossSection0View; }
    CrossSection1View* GetCrossSection1View() const { return m_pCrossSection1View; }
    CrossSection2View* GetCrossSection2View() const { return m_pCrossSection2View; }

    QSlider* m_pOpacitySlider = nullptr;
    QSlider* m_pClipSlider[3] = {nullptr, nullptr, nullptr}; // axial, sagittal, coronal
    bool m_bClippingPanelOpen = false;
    QPushButton* m_pClippingCheck = nullptr; // clicked(bool): clipping on/off
    QPushButton* m_pFlipButton = nullptr;    // clicked(bool): flip the clip planes
    QPushButton* m_pSuperPanoButton = nullptr;
    QComboBox* m_pWidthCombo = nullptr;

    // ---- What the main window reaches (main-window work); the panel work
    // fills these in ----
    void ShowImplantLayout(int /*previous*/) {}
    void StoreCurveComboIndices() {}
    void StoreFixtureComboIndices() {}
    void onBnclicked3DClipingButton() {}
    void OnBnClickedAddImplantButton(); // the one opener of the add-fixture dialog
    void OnBnClickedFullScreenVolumeViewButton() {}
    void OnBnClickedFullScreenVolumeViewOffButton() {}
    void OnBnClickedFullScreenAxialViewButton() {}
    void OnBnClickedFullScreenAxailViewOffButton() {}
    void OnBnClickedFullScreenTangentViewButton() {}
    void OnBnClickedFullScreenTangentViewOffButton() {}
    void OnBnClickedFullScreenPanoramaViewButton() {}
    void OnBnClickedFullScreenPanoramaViewOffButton() {}
    void OnBnClickedFullScreenCS0ViewButton() {}
    void OnBnClickedFullScreenCS0ViewOffButton() {}
    void OnBnClickedFullScreenCS1ViewButton() {}
    void OnBnClickedFullScreenCS1ViewOffButton() {}
    void OnBnClickedFullScreenCS2ViewButton() {}
    void OnBnClickedFullScreenCS2ViewOffButton() {}
    void OnBnClickedFullScreenImplantSagittalButton() {}
    void OnBnClickedFullScreenImplantSagittalOffButton() {}
    bool m_bCreateNerve = false;
    QWidget* m_pImplantSagittalFrame = nullptr; // made with the implant layout
    // ---- end of the main-window block ----
    QComboBox* m_pThicknessCombo = nullptr;
    QComboBox* m_pIntervalCombo = nullptr;

    // The radial menu of the 2D tools that a right click on a 2D view opens.
    PieMenu* GetPieMenu() const { return m_pPieMenu; }

public slots:
    // Radial-menu tools: the measuring cursor, then the panorama manager's tool.
    void BtnClick2D_ROI();
    void BtnClick2D_Distance();
    void BtnClick2D_Angle();
    void BtnClick2D_LineProfile();

private:
    void BuildRadialMenu();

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
};
