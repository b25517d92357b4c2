#include "Views/MPR/MPRManager.h"

#include "Views/MPR/MPRWidget.h"

MPRManager::MPRManager(QWidget* parent)
    : QWidget(parent)
{
    m_pMPRWidget = new MPRWidget(this);
}
