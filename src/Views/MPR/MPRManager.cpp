#include "Views/MPR/MPRManager.h"

MPRManager::MPRManager(QWidget* parent)
    : QWidget(parent)
{
}
