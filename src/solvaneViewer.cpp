#include "solvaneViewer.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/MainXMLConfigManager.h"
#include "Views/MPR/TransferFunctionsDialog.h"
#include "solvaneApp.h"

#include <QDebug>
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
    CreateTransferFunctionsDialog();
    g_pViewer = this;
    m_pPanoramaManager = new PanoramaManager(this);
    m_pCrossSectionManager = new CrossSectionManager(this);
    m_pMPRManager = new MPRManager(this);
    m_pReportManager = new ReportManager(this);
    m_pMainToolManager = new MainToolManager(this);
    return true;
}

// --- Start-up, host interlock, exit and device recovery ---

bool solvaneViewer::CreateTransferFunctionsDialog()
{
    // The editor made before stays a hidden child of the window.
    m_pTransferFunctionsDialog = new TransferFunctionsDialog(this);
    m_pTransferFunctionsDialog->Initialize();
    return true;
}

void solvaneViewer::OpenInterlockedStudy(const QString& inputPath, const QString& outputPath)
{
    // Kept even when the files cannot be read: a later reload reads them again.
    m_strInterlockInputPath = inputPath;
    m_strInterlockOutputPath = outputPath;
    LoadInterlockFiles();
}

void solvaneViewer::ReloadInterlockFiles()
{
    // A plain second start while no host files were handed over: nothing to read.
    if (m_strInterlockInputPath.isEmpty() && m_strInterlockOutputPath.isEmpty())
        return;
    LoadInterlockFiles();
}

void solvaneViewer::LoadInterlockFiles()
{
    if (!m_interlockMngr.LoadOrvistoInputFile(m_strInterlockInputPath)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             tr("Can NOT load the interlocked Orvisto inputfile.\nIt is failed to be "
                                "interlocked by Image Management Program.\n"));
        return;
    }
    if (!m_interlockMngr.LoadInterlockOutputFIle(m_strInterlockOutputPath)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             tr("Can NOT load the interlocked Orvisto OutputFile.\nIt is failed to be "
                                "interlocked by Image Management Program.\n"));
        return;
    }
    // Only a DICOM file, folder or DICOMDIR of the host's list is opened.
    const QString study = m_interlockMngr.GetStudyPath();
    if (study.isEmpty()) {
        qWarning() << "The host's input file lists no study:" << m_strInterlockInputPath;
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             tr("Can NOT load the interlocked Orvisto inputfile.\nIt is failed to be "
                                "interlocked by Image Management Program.\n"));
        return;
    }
    if (GetApp())
        GetApp()->LoadStudyPath(study);
}

void solvaneViewer::SaveViewSettings()
{
    ViewSetMgr* view = ViewSetMgr::GetInstance();
    // The brightness, contrast, transfer and opacity sliders come with the tool
    // panel and the panorama panel; until then their stored values stay.
    view->SetWindowing(QString::number(m_nWindowing));
    view->SaveXML();
    if (!MainXMLConfigManager::GetInstance()->SaveConfigFile())
        qWarning() << "The configuration file could not be written.";
}
