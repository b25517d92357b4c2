#include "Views/Panorama/CrossSection/CrossSectionWidget.h"

#include <QPushButton>

#include "Views/Panorama/CrossSection/CrossSection0View.h"
#include "Views/Panorama/CrossSection/CrossSection1View.h"
#include "Views/Panorama/CrossSection/CrossSection2View.h"
#include "Views/Panorama/CrossSection/CrossSection3View.h"
#include "Views/Panorama/CrossSection/CrossSection4View.h"
#include "Views/Panorama/CrossSection/CrossSection5View.h"
#include "Views/Panorama/CrossSection/CrossSection6View.h"
#include "Views/Panorama/CrossSection/CrossSection7View.h"
#include "Views/Panorama/CrossSection/CrossSection8View.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaView.h"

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
}
