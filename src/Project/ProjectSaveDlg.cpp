#include "Project/ProjectSaveDlg.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "solvaneViewer.h"

ProjectSaveDlg::ProjectSaveDlg(QWidget* parent)
    : QDialog(parent)
{
}

int ProjectSaveDlg::exec()
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("project file"),
                         tr("Saving a project is not available in this version."));
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->m_bProjectSaveCancelled = true;
    return QDialog::Rejected;
}
