#include "Views/MPR/MPRManager.h"

#include "Views/MPR/MPRWidget.h"
#include "solvaneApp.h"

MPRManager::MPRManager(QWidget* parent)
    : QWidget(parent)
    , WorkspaceTools(false)
{
    m_pMPRWidget = new MPRWidget(this);
}
