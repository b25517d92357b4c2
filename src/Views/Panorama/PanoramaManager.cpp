#include "Views/Panorama/PanoramaManager.h"

#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"

PanoramaManager::PanoramaManager(QWidget* parent)
    : QWidget(parent)
{
    m_pPanoramaWidget = new PanoramaWidget(this);
}

void PanoramaManager::ArmTool(int kind)
{
    m_bAnnotationMode = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    m_bLineProfile = false;
    m_nToolKind = kind;
}

void PanoramaManager::SetToolLineProfile()
{
    m_bLineProfile = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
    m_nToolKind = 11;
}

void PanoramaManager::SetToolVolumeSculpture()
{
    m_bSculpture = true;
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
}
