#include "Views/Panorama/PanoramaManager.h"

PanoramaManager::PanoramaManager(QWidget* parent)
    : QWidget(parent)
{
}
