#include "solvaneViewer.h"

#include "MainTool/MainToolManager.h"
#include "Report/ReportManager.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaManager.h"

solvaneViewer* g_pViewer = nullptr;

solvaneViewer::solvaneViewer(QWidget* parent)
    : QMainWindow(parent)
{
}

solvaneViewer::~solvaneViewer()
{
    delete m_pMainToolManager;
    delete m_pCrossSectionManager;
    delete m_pPanoramaManager;
    delete m_pMPRManager;
    delete m_pReportManager;
    m_pMainToolManager = nullptr;
    m_pCrossSectionManager = nullptr;
    m_pPanoramaManager = nullptr;
    m_pMPRManager = nullptr;
    m_pReportManager = nullptr;
    if (g_pViewer == this)
        g_pViewer = nullptr;
}

bool solvaneViewer::InitWorkspaces()
{
    g_pViewer = this;
    m_pPanoramaManager = new PanoramaManager(this);
    m_pCrossSectionManager = new CrossSectionManager(this);
    m_pMPRManager = new MPRManager(this);
    m_pReportManager = new ReportManager(this);
    m_pMainToolManager = new MainToolManager(this);
    return true;
}
