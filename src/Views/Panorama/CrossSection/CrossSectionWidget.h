#pragma once

#include <QWidget>

class QPushButton;
class PanoramaAxialView;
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

// The cross-section work-space panel with its own axial, panorama and nine
// section views. Layout, combos and tools come with the cross-section work;
// until then those operations change nothing.
class CrossSectionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CrossSectionWidget(QWidget* parent = nullptr);

    void FillCurveCombos() {}
    void RestoreCurveCombos(bool /*update*/) {}
    void OnBnClickedSuperPanoButton() {}
    // ---- What the main window reaches (main-window work) ----
    void StoreCurveComboIndices() {}
    void ActivateLayout(int /*previous*/) {}
    void MaximizeView(int /*code*/) {}
    void RestoreView(int /*code*/) {}
    // ---- end of the main-window block ----

    PanoramaAxialView* GetAxialView() const { return m_pAxialView; }
    PanoramaView* GetPanoramaView() const { return m_pPanoramaView; }
    CrossSection0View* GetCrossSection0View() const { return m_pCs0; }
    CrossSection1View* GetCrossSection1View() const { return m_pCs1; }
    CrossSection2View* GetCrossSection2View() const { return m_pCs2; }
    CrossSection3View* GetCrossSection3View() const { return m_pCs3; }
    CrossSection4View* GetCrossSection4View() const { return m_pCs4; }
    CrossSection5View* GetCrossSection5View() const { return m_pCs5; }
    CrossSection6View* GetCrossSection6View() const { return m_pCs6; }
    CrossSection7View* GetCrossSection7View() const { return m_pCs7; }
    CrossSection8View* GetCrossSection8View() const { return m_pCs8; }

    QPushButton* m_pSuperPanoButton = nullptr;

    // The radial menu of the 2D tools that a right click on a 2D view opens.
    PieMenu* GetPieMenu() const { return m_pPieMenu; }

public slots:
    // Radial-menu tools: the measuring cursor on this work space, then the
    // panorama manager's tool, which the section views read.
    void BtnClick2D_ROI();
    void BtnClick2D_Distance();
    void BtnClick2D_Angle();
    void BtnClick2D_LineProfile();

private:
    void BuildPieMenus();

    PieMenu* m_pPieMenu = nullptr;
    PanoramaAxialView* m_pAxialView = nullptr;
    PanoramaView* m_pPanoramaView = nullptr;
    CrossSection0View* m_pCs0 = nullptr;
    CrossSection1View* m_pCs1 = nullptr;
    CrossSection2View* m_pCs2 = nullptr;
    CrossSection3View* m_pCs3 = nullptr;
    CrossSection4View* m_pCs4 = nullptr;
    CrossSection5View* m_pCs5 = nullptr;
    CrossSection6View* m_pCs6 = nullptr;
    CrossSection7View* m_pCs7 = nullptr;
    CrossSection8View* m_pCs8 = nullptr;
};
