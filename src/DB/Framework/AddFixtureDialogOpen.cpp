// The panorama panel's add-implant command, kept with the dialog it opens.
#include "AppMessages.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "Settings/StyleSheetUI.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

void PanoramaWidget::OnBnClickedAddImplantButton()
{
    const solvaneApp* app = GetApp();
    if (!app || app->m_bStudyLoaded != 1) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, QString(), tr("Please load dicom data"),
                             g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle()
                                                                     : QString());
        return;
    }
    // An implant chosen before still waits for its double click.
    if (const PanoramaManager* m = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr)
        if (m->m_bPlacing)
            return;
    // One dialog per opening, gone when it has run.
    AddFixtureDialog dialog(this);
    dialog.move(200, 200);
    dialog.m_bSkipMprPlacement = !(g_pViewer && g_pViewer->GetTabType() == 1);
    dialog.exec();
}
