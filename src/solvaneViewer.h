#pragma once

#include <QMainWindow>
#include <QSlider>
#include <QString>

#include "Interlock/InterlockMngr.h"

namespace solvaneDialogs {
class TransferFunctionsDialog;
}
class MPRManager;
class PanoramaManager;
class CrossSectionManager;
class ReportManager;
class MainToolManager;
namespace solvaneDialogs {
class TransferFunctionsDialog;
}

// The frameless main window with its work-space tabs and tool panel.
// Only what the application core calls stands here so far; the main-window
// work fills in the frame, tabs, shortcuts and tool panel.
class solvaneViewer : public QMainWindow
{
    Q_OBJECT

public:
    explicit solvaneViewer(QWidget* parent = nullptr);
    ~solvaneViewer() override;

    // Second-stage set-up: sets g_pViewer and creates the work-space managers.
    bool InitWorkspaces();

    void SetDuplicateInstance(bool duplicate) { m_bDuplicateInstance = duplicate; }
    bool IsDuplicateInstance() const { return m_bDuplicateInstance; }

    MPRManager* GetMPRManager() const { return m_pMPRManager; }
    PanoramaManager* GetPanoramaManager() const { return m_pPanoramaManager; }
    CrossSectionManager* GetCrossSectionManager() const { return m_pCrossSectionManager; }
    ReportManager* GetReportManager() const { return m_pReportManager; }
    MainToolManager* GetMainToolManager() const { return m_pMainToolManager; }

    int m_nWindowing = 50; // the 2D windowing slider's value

    // --- Start-up, host interlock, exit and device recovery ---
    // Stores the host's two file paths, reads them and opens the first study
    // the input file lists; a file that cannot be read is reported.
    void OpenInterlockedStudy(const QString& inputPath, const QString& outputPath);
    // A second start asked the running instance to read its host files again.
    void ReloadInterlockFiles();
    // Stores the slider and windowing values in the view settings and writes
    // the configuration file; needs the work spaces.
    void SaveViewSettings();
    // A new transfer-function editor, also after a device recovery.
    bool CreateTransferFunctionsDialog();
    solvaneDialogs::TransferFunctionsDialog* GetTransferFunctionsDialog() const { return m_pTransferFunctionsDialog; }
    InterlockMngr* GetInterlockMngr() { return &m_interlockMngr; }
    QString GetInterlockInputPath() const { return m_strInterlockInputPath; }
    QString GetInterlockOutputPath() const { return m_strInterlockOutputPath; }

    // ---- What the study open, load and close reach (study work) ----
    // The tab widget comes with the main-window work; the flag keeps the state.
    void EnableMainTabs() { m_bMainTabsEnabled = true; }
    bool MainTabsEnabled() const { return m_bMainTabsEnabled; }
    void SwitchWorkspace(int tab, int /*second*/) { m_nTabType = tab; }
    // The 2D windowing slider ("Slider_Range" of the main window's form).
    QSlider* GetRangeSlider()
    {
        if (!m_pSliderRange) {
            m_pSliderRange = new QSlider(Qt::Horizontal, this);
            m_pSliderRange->setObjectName(QStringLiteral("Slider_Range"));
            m_pSliderRange->setRange(0, 100);
        }
        return m_pSliderRange;
    }
    bool m_bMainTabsEnabled = false;
    QSlider* m_pSliderRange = nullptr;
    // ---- end of the study block ----

public slots:
    int GetTabType() const { return m_nTabType; }

private:
    bool m_bDuplicateInstance = false;
    int m_nTabType = 0;
    MPRManager* m_pMPRManager = nullptr;
    PanoramaManager* m_pPanoramaManager = nullptr;
    CrossSectionManager* m_pCrossSectionManager = nullptr;
    ReportManager* m_pReportManager = nullptr;
    MainToolManager* m_pMainToolManager = nullptr;

    // --- Start-up, host interlock, exit and device recovery ---
    void LoadInterlockFiles();
    solvaneDialogs::TransferFunctionsDialog* m_pTransferFunctionsDialog = nullptr;
    QString m_strInterlockInputPath;
    InterlockMngr m_interlockMngr;
    QString m_strInterlockOutputPath;
};

// The one main window once its work spaces are being built; null before.
extern solvaneViewer* g_pViewer;
