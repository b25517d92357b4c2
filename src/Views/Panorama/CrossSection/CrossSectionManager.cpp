#include "Views/Panorama/CrossSection/CrossSectionManager.h"

CrossSectionManager::CrossSectionManager(QWidget* parent)
    : QWidget(parent)
{
}
