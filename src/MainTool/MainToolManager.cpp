#include "MainTool/MainToolManager.h"

#include <QSlider>

#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

MainToolManager::MainToolManager(QWidget* parent)
    : QWidget(parent)
{
    m_pBrightnessSlider = new QSlider(Qt::Horizontal, this);
    m_pContrastSlider = new QSlider(Qt::Horizontal, this);
    m_pTransferSlider = new QSlider(Qt::Horizontal, this);
    for (QSlider* s : {m_pBrightnessSlider, m_pContrastSlider, m_pTransferSlider})
        s->setRange(0, 100);
}

void MainToolManager::RenderCurrentWorkspace()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded || !g_pViewer)
        return;
    switch (app->m_nWorkspace) {
    case 0:
        if (g_pViewer->GetMPRManager())
            g_pViewer->GetMPRManager()->RefreshViews(0, 0, 0);
        break;
    case 1:
    case 2:
        if (g_pViewer->GetPanoramaManager())
            g_pViewer->GetPanoramaManager()->UpdateViews(0, 0, 0);
        break;
    case 3:
        if (g_pViewer->GetCrossSectionManager())
            g_pViewer->GetCrossSectionManager()->UpdateViews(0, 0, 0);
        break;
    default: break;
    }
}

void MainToolManager::SetSharpenFlags()
{
    if (!g_pViewer)
        return;
    if (PanoramaManager* p = g_pViewer->GetPanoramaManager()) {
        p->m_bSharpen = m_bSharpen;
        p->m_bSharpenHard = m_bSharpenHard;
    }
    if (MPRManager* m = g_pViewer->GetMPRManager()) {
        m->m_bSharpen = m_bSharpen;
        m->m_bSharpenHard = m_bSharpenHard;
    }
}

void MainToolManager::OnBnClickedSharpening()
{
    m_bSharpenHard = false;
    m_bSharpen = !m_bSharpen;
    SetSharpenFlags();
    RenderCurrentWorkspace();
}

void MainToolManager::OnBnClickedSharpeningHard()
{
    m_bSharpen = false;
    m_bSharpenHard = !m_bSharpenHard;
    SetSharpenFlags();
    RenderCurrentWorkspace();
}

void MainToolManager::ValueChangedBrightness()
{
    if (solvaneApp* app = GetApp())
        app->m_fBrightness = float(m_pBrightnessSlider->value()) * 0.01f - 0.5f;
    RenderCurrentWorkspace();
}

void MainToolManager::ValueChangedContrast()
{
    if (solvaneApp* app = GetApp())
        app->m_fContrast = float(m_pContrastSlider->value()) * 0.02f;
    RenderCurrentWorkspace();
}

void MainToolManager::ValueChangedTrasfer()
{
    // The transfer-function dialog takes the value with the transfer-function work.
    RenderCurrentWorkspace();
}

void MainToolManager::ValueChangeRange()
{
    if (g_pViewer && g_pViewer->GetRangeSlider())
        g_pViewer->m_nWindowing = g_pViewer->GetRangeSlider()->value();
    RenderCurrentWorkspace();
}
