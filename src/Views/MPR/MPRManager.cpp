#include "Views/MPR/MPRManager.h"

#include "Views/MPR/MPRWidget.h"
#include "solvaneApp.h"

MPRManager::MPRManager(QWidget* parent)
    : QWidget(parent)
{
    m_pMPRWidget = new MPRWidget(this);
}

void MPRManager::ArmTool(int kind)
{
    m_bAnnotationMode = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    m_bLineProfile = false;
    m_nToolKind = kind;
}

// The MPR views keep the kind of the tool armed before.
void MPRManager::SetToolLineProfile()
{
    m_bLineProfile = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
}

void MPRManager::SetToolVolumeSculpture()
{
    m_bSculpture = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
}
