#include "Views/Panorama/PanoramaManager.h"

#include "Views/Panorama/PanoramaWidget.h"

PanoramaManager::PanoramaManager(QWidget* parent)
    : QWidget(parent)
{
    m_pPanoramaWidget = new PanoramaWidget(this);
}
