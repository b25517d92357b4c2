#include "Views/Panorama/PanoramaManager.h"

#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"

PanoramaManager::PanoramaManager(QWidget* parent)
    : QWidget(parent)
    , WorkspaceTools(true)
{
    m_pPanoramaWidget = new PanoramaWidget(this);
}
