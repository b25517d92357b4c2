#include "Views/Panorama/PanoramaWidget.h"

#include <QComboBox>
#include <QIcon>
#include <QPushButton>
#include <QSlider>

#include <initializer_list>

#include "MainTool/PieMenu.h"
#include "Views/Panorama/CrossSection/CrossSection0View.h"
#include "Views/Panorama/CrossSection/CrossSection1View.h"
#include "Views/Panorama/CrossSection/CrossSection2View.h"
#include "Views/Panorama/PanoramaAdjVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaVolumeView.h"
#include "solvaneViewer.h"

PanoramaWidget::PanoramaWidget(QWidget* parent)
    : QWidget(parent)
{
    m_pAxialView = new PanoramaAxialView(this);
    m_pVolumeView = new PanoramaVolumeView(this);
    m_pAdjVolumeView = new PanoramaAdjVolumeView(this);
    m_pPanoramaView = new PanoramaView(this);
    m_pTangentView = new PanoramaTangentView(this);
    m_pSuperPano = new PanoramaSuperPano(this);
    m_pCrossSection0View = new CrossSection0View(this);
    m_pCrossSection1View = new CrossSection1View(this);
    m_pCrossSection2View = new CrossSection2View(this);

    m_pOpacitySlider = new QSlider(Qt::Horizontal, this);
    m_pOpacitySlider->setRange(0, 100);
    for (QSlider*& s : m_pClipSlider) {
        s = new QSlider(Qt::Horizontal, this);
        s->setRange(0, 100);
        s->setValue(100);
    }
    m_pClippingCheck = new QPushButton(this);
    m_pClippingCheck->setCheckable(true);
    m_pFlipButton = new QPushButton(this);
    m_pFlipButton->setCheckable(true);
    m_pSuperPanoButton = new QPushButton(this);
    m_pSuperPanoButton->setCheckable(true);
    m_pWidthCombo = new QComboBox(this);
    m_pThicknessCombo = new QComboBox(this);
    m_pIntervalCombo = new QComboBox(this);

    // The controls keep their state for the tool panel; the panel's layout
    // comes with the panorama work, so nothing is shown loose until then.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pOpacitySlider, m_pClipSlider[0], m_pClipSlider[1],
                                                      m_pClipSlider[2], m_pClippingCheck, m_pFlipButton,
                                                      m_pSuperPanoButton, m_pWidthCombo, m_pThicknessCombo,
                                                      m_pIntervalCombo})
        w->hide();

    BuildRadialMenu();
}

void PanoramaWidget::BuildRadialMenu()
{
    // The implant views join these when the implant layout is built.
    for (QWidget* view : std::initializer_list<QWidget*>{m_pAxialView, m_pVolumeView, m_pPanoramaView,
                                                         m_pTangentView, m_pCrossSection0View,
                                                         m_pCrossSection1View, m_pCrossSection2View})
        view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_pPieMenu = new PieMenu(this);
    m_pPieMenu->AddMeasureTools(this);

    // The volume and panorama views take the policy but open nothing here.
    for (QWidget* view : std::initializer_list<QWidget*>{m_pAxialView, m_pTangentView, m_pCrossSection0View,
                                                         m_pCrossSection1View, m_pCrossSection2View})
        m_pPieMenu->OpenOnRightClick(view);
}

namespace {

PanoramaManager* Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

} // namespace

void PanoramaWidget::BtnClick2D_ROI()
{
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
