/*
 * Builds the views of the cross-section panel, opens one radial menu from the axial and section
 * views, and starts the 2D measuring tools from it. The constructor creates the views before
 * BuildPieMenus, which dereferences them. The tool slots go through PrepareMeasure, which asks the
 * cross-section manager for the measuring cursor and hands back the panorama manager, on which the
 * tool is then set. Without a viewer or a panorama manager a slot sets no tool.
 */
#include "Views/Panorama/CrossSection/CrossSectionWidget.h"

#include <QIcon>
#include <QPushButton>

#include <initializer_list>

#include "MainTool/PieMenu.h"
#include "Views/Panorama/CrossSection/CrossSection0View.h"
#include "Views/Panorama/CrossSection/CrossSection1View.h"
#include "Views/Panorama/CrossSection/CrossSection2View.h"
#include "Views/Panorama/CrossSection/CrossSection3View.h"
#include "Views/Panorama/CrossSection/CrossSection4View.h"
#include "Views/Panorama/CrossSection/CrossSection5View.h"
#include "Views/Panorama/CrossSection/CrossSection6View.h"
#include "Views/Panorama/CrossSection/CrossSection7View.h"
#include "Views/Panorama/CrossSection/CrossSection8View.h"
#include "Views/Panorama/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "solvaneViewer.h"

CrossSectionWidget::CrossSectionWidget(QWidget* parent)
    : QWidget(parent)
{
    m_pAxialView = new PanoramaAxialView(this);
    m_pPanoramaView = new PanoramaView(this);
    m_pCs0 = new CrossSection0View(this);
    m_pCs1 = new CrossSection1View(this);
    m_pCs2 = new CrossSection2View(this);
    m_pCs3 = new CrossSection3View(this);
    m_pCs4 = new CrossSection4View(this);
    m_pCs5 = new CrossSection5View(this);
    m_pCs6 = new CrossSection6View(this);
    m_pCs7 = new CrossSection7View(this);
    m_pCs8 = new CrossSection8View(this);
    m_pSuperPanoButton = new QPushButton(this);
    m_pSuperPanoButton->setCheckable(true);

    BuildPieMenus();
}

void CrossSectionWidget::BuildPieMenus()
{
    // The conversions to QWidget* need the section classes to be complete types, so their headers
    // are included above rather than forward declared.
    const std::initializer_list<QWidget*> sections = {m_pCs0, m_pCs1, m_pCs2, m_pCs3, m_pCs4,
                                                      m_pCs5, m_pCs6, m_pCs7, m_pCs8};
    // Under this policy Qt emits customContextMenuRequested on a right click instead of calling
    // the view's contextMenuEvent.
    m_pAxialView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pPanoramaView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* view : sections)
        view->setContextMenuPolicy(Qt::CustomContextMenu);

    // One menu object serves the axial view and all nine sections; as a child of the panel it is
    // deleted with it.
    m_pPieMenu = new PieMenu(this);
    m_pPieMenu->AddMeasureTools(this);

    // The panorama view opens nothing from this panel.
    m_pPieMenu->OpenOnRightClick(m_pAxialView);
    for (QWidget* view : sections)
        m_pPieMenu->OpenOnRightClick(view);
}

namespace {

// The measuring cursor on the cross-section work space; the tools are the
// panorama manager's.
PanoramaManager* PrepareMeasure()
{
    if (!g_pViewer)
        return nullptr;
    // A missing cross-section manager skips just the cursor; the tool can still be set on the
    // panorama manager.
    if (CrossSectionManager* cross = g_pViewer->GetCrossSectionManager())
        cross->SetMeasureCursor(cross);
    return g_pViewer->GetPanoramaManager();
}

} // namespace

void CrossSectionWidget::BtnClick2D_ROI()
{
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
