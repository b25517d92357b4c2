/*
 * Creates the cross-section panel as a Qt child, so it is deleted with the manager.
 */
#include "Views/Panorama/CrossSection/CrossSectionManager.h"

#include "Views/Panorama/CrossSection/CrossSectionWidget.h"

CrossSectionManager::CrossSectionManager(QWidget* parent)
    : QWidget(parent)
{
    m_pCrossSectionWidget = new CrossSectionWidget(this);
}
