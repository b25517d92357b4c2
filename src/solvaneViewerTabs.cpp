// Work-space switching behind the four tabs.
#include "solvaneViewer.h"
#include "Dialogs/VolumeMeasureDialog.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewSetMgr.h"
#include "Views/MPR/MPRManager.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "Views/Common/EntryCover.h"
#include "Views/Common/RenderScheduler.h"

#include <QElapsedTimer>

namespace {

// Gives null when either the manager or its panel is missing, so callers need one test instead of
// two.
PanoramaWidget* PanoramaPanel(PanoramaManager* m)
{
    return m ? m->GetPanoramaWidget() : nullptr;
}

CrossSectionWidget* CrossPanel(CrossSectionManager* m)
{
    return m ? m->GetCrossSectionWidget() : nullptr;
}

} // namespace

// Both drawing states are reached through the panorama panel: the nerve flag sits on the panel
// itself, the curve flag on its axial view. Without a panel the answer is false.
bool solvaneViewer::CurveOrNerveCreating() const
{
    PanoramaWidget* pw = PanoramaPanel(m_pPanoramaManager);
    if (!pw)
        return false;
    if (pw->m_bCreateNerve)
        return true;
    return pw->GetAxialView() && pw->GetAxialView()->m_bCreatingCurve;
}

void solvaneViewer::EnableMainTabs()
{
    // Switches the tab widget as a whole. A single tab that UpdateTabsEnabled has turned off stays
    // off.
    m_ui.MainTabWidgetContainer->setEnabled(true);
}

bool solvaneViewer::MainTabsEnabled() const
{
    return m_ui.MainTabWidgetContainer->isEnabled();
}

void solvaneViewer::UpdateTabsEnabled()
{
    // Tabs 1 to 3 are closed while a curve or nerve is being drawn. Tab 0 is left out of the loop
    // because the panel that holds the drawing belongs to it.
    const bool enable = !CurveOrNerveCreating();
    for (int i = 1; i <= 3; ++i)
        m_ui.MainTabWidgetContainer->setTabEnabled(i, enable);
}

// Opening is off only in work space 4, the report; without an application object the buttons stay
// on. The answer comes from m_nWorkspace, so SwitchWorkspace has to set the new value before
// calling this.
void solvaneViewer::UpdateFileButtons()
{
    solvaneApp* app = GetApp();
    const bool enable = !(app && app->m_nWorkspace == 4);
    m_ui.m_btnMainOpen->setEnabled(enable);
    m_ui.m_btnMainProjectOpen->setEnabled(enable);
}

void solvaneViewer::MainTabCurrentIndex(int index)
{
    // Without m_bLeftButtonDown an index change does nothing here, so code that changes the tab
    // itself, like ShowWorkspaceTab, has to call SwitchWorkspace as well.
    if (!m_bLeftButtonDown)
        return;
    if (CurveOrNerveCreating()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Create Nerve/Curve"),
                             tr("Please Nerve or Curve finish drawing"),
                             m_pStyleSheet ? m_pStyleSheet->GetMessageBoxStyle() : QString());
        SwitchWorkspace(0);
        return;
    }
    SwitchWorkspace(index);
}

void solvaneViewer::SetSaveToolTip(const QString& text)
{
    m_ui.m_btnMainSave->setToolTip(text);
}

// Tab 0 stands for two work spaces, 1 (panorama) and 2 (implant). The flag notes which one is
// being left, so the next click on tab 0 returns to it: leaving 2 sets it to 1. From 0, 3 or 4 it
// keeps its value. Must run before m_nWorkspace is overwritten, and the caller must have checked
// that the application object exists.
void solvaneViewer::RecordTabZeroMode()
{
    solvaneApp* app = GetApp();
    if (app->m_nWorkspace == 1)
        app->m_bImplantMode = 0;
    else if (app->m_nWorkspace == 2)
        app->m_bImplantMode = 1;
}

// The curve combos of the work space being left: the cross-section panel's
// when leaving it, the panorama panel's otherwise.
void solvaneViewer::StoreCurveCombos(int previous)
{
    if (previous == 3) {
        if (CrossSectionWidget* cw = CrossPanel(m_pCrossSectionManager))
            cw->StoreCurveComboIndices();
    } else if (PanoramaWidget* pw = PanoramaPanel(m_pPanoramaManager)) {
        pw->StoreCurveComboIndices();
    }
}

// Raises the cover only if the tab leads to a different work space. It compares with m_nWorkspace,
// so it has to run before SwitchWorkspace changes that value.
void solvaneViewer::CoverEntryOf(int tab)
{
    // Long work under way (a study or a project opening) shows its own progress.
    const solvaneApp* app = GetApp();
    if (!app || RenderScheduler::Instance().IsHeld())
        return;
    static constexpr int kWorkspaceOfTab[] = {1, 0, 3, 4};
    if (tab < 0 || tab > 3)
        return;
    // Tab 0 is the one exception to the table: with m_bImplantMode at 1 it leads to 2 instead of
    // 1. Tab 2 gives 3, so a click there while already in 3 raises no cover.
    const int workspace = tab == 0 && app->m_bImplantMode == 1 ? 2 : kWorkspaceOfTab[tab];
    if (workspace == app->m_nWorkspace)
        return;
    if (!m_pEntryCover)
        m_pEntryCover = std::make_unique<EntryCover>(this);
    m_pEntryCover->Raise();
}

// Covers and builds first, then runs the entry steps only when the target differs from
// m_nWorkspace. Each branch keeps the old number in prev before overwriting it, because the
// layouts and the storing of combos depend on the work space being left. Managers and panels may
// be missing, so their pointers are tested at each use.
void solvaneViewer::SwitchWorkspace(int tab)
{
    QElapsedTimer took;
    took.start();
    CoverEntryOf(tab);
    // A click on a tab comes before its page shows: the work space is built first.
    BuildWorkspaceOfTab(tab);
    qCDebug(lcEntry) << "tab" << tab << "covered and built in" << took.elapsed() << "ms";
    // The destructor logs the total on every way out of the method. busy is declared later and so
    // destroyed first, which puts its release inside the measured time.
    struct Handled
    {
        QElapsedTimer& took;
        ~Handled() { qCDebug(lcEntry) << "the click handled in" << took.elapsed() << "ms"; }
    } handled{took};
    // The volume measurement is of the work space it was opened in: it does
    // not stay over the next one (nor over that one's dialogs).
    if (tab != m_nTabType && m_pVolumeMeasureDialog)
        m_pVolumeMeasureDialog->hide();
    // Set only after the comparison above, which needs the previous tab.
    m_nTabType = tab;
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // The work space entered draws once it is built.
    RenderScheduler::BusyWork busy;
    MainToolManager* tools = m_pMainToolManager;
    // Looked up after BuildWorkspaceOfTab, so that panels created by that call are found.
    PanoramaWidget* pw = PanoramaPanel(m_pPanoramaManager);
    CrossSectionWidget* cw = CrossPanel(m_pCrossSectionManager);
    const auto resetTools = [tools] {
        if (tools)
            tools->ResetToolState();
    };

    if (tab == 0) {
        if (app->m_bImplantMode == 1) {
            if (app->m_nWorkspace != 2) {
                resetTools();
                const int prev = app->m_nWorkspace;
                app->m_nWorkspace = 2;
                SetSaveToolTip(tr("Project Save"));
                if (tools)
                    tools->OnBnClickedImplantView();
                if (prev == 3 && cw)
                    cw->StoreCurveComboIndices();
                if (m_pPanoramaManager)
                    m_pPanoramaManager->UpdateViews(0, 0, 0);
                if (pw) {
                    pw->StoreCurveComboIndices();
                    pw->ShowImplantLayout(prev);
                    // A loaded plan's implants: the choosers start again from the selected one.
                    if (app->m_bImplantsRestored) {
                        pw->FillFixtureCombosFirst();
                        pw->SelectCurrentFixtureInCombos();
                        // Cleared so that later entries leave the choosers alone. Without a panel
                        // this is not reached, and the flag waits for the next entry.
                        app->m_bImplantsRestored = false;
                    }
                }
                UpdateFileButtons();
            }
        } else if (app->m_nWorkspace != 1) {
            resetTools();
            const int prev = app->m_nWorkspace;
            if (prev == 3 && cw)
                cw->StoreCurveComboIndices();
            app->m_nWorkspace = 1;
            SetSaveToolTip(tr("Project Save(Ctrl+O)"));
            if (tools)
                tools->OnBnClickedPanoramaView();
            if (pw) {
                pw->ShowPanoramaLayout(prev);
                pw->StoreCurveComboIndices();
                pw->StoreFixtureComboIndices();
            }
            if (m_pPanoramaManager)
                m_pPanoramaManager->UpdateViews(2, 0, 0);
            UpdateFileButtons();
            if (tools) {
                // In Qt, show() does nothing on a widget that is already visible; hiding it first
                // makes the call take effect again.
                tools->hide();
                tools->show();
            }
        }
        // Reached in both modes, even when the work space was already current, so a repeated click
        // on tab 0 still refreshes the panorama views.
        if (m_pPanoramaManager)
            m_pPanoramaManager->UpdateViews(0, 0, 0);
        return;
    }

    if (tab == 1) {
        RecordTabZeroMode();
        if (app->m_nWorkspace != 0) {
            // Unlike the other branches, this one leaves m_nWorkspace at the old value during the
            // tool and view calls. Code that reads it in those calls still sees the work space
            // being left.
            const int prev = app->m_nWorkspace;
            resetTools();
            StoreCurveCombos(prev);
            SetSaveToolTip(tr("Project Save"));
            if (tools)
                tools->OnBnClickedMPRView();
            if (pw && pw->m_pImplantSagittalContainer)
                pw->m_pImplantSagittalContainer->hide();
            if (m_pMPRManager) {
                m_pMPRManager->ReinitViewDevices();
                m_pMPRManager->show();
                m_pMPRManager->RefreshViews(0, 0, 0);
            }
            if (pw)
                pw->StoreFixtureComboIndices();
            // The file buttons follow the work space being entered.
            app->m_nWorkspace = 0;
            UpdateFileButtons();
            if (tools)
                tools->show();
        }
        app->m_nWorkspace = 0;
        return;
    }

    if (tab == 2) {
        RecordTabZeroMode();
        if (app->m_nWorkspace == 3)
            return;
        resetTools();
        const int prev = app->m_nWorkspace;
        if (prev == 1 && pw)
            pw->StoreCurveComboIndices();
        app->m_nWorkspace = 3;
        SetSaveToolTip(tr("Project Save"));
        if (tools)
            tools->OnBnClickedLayout3x3();
        if (cw) {
            cw->ActivateLayout(prev);
            cw->OnBnClickedSuperPanoButton();
        }
        UpdateFileButtons();
        if (tools)
            tools->show();
        return;
    }

    // Tab 3 needs no test of its own: the branches for 0, 1 and 2 have all returned by now.
    if (app->m_nWorkspace == 4)
        return;
    resetTools();
    const int prev = app->m_nWorkspace;
    StoreCurveCombos(prev);
    app->m_nWorkspace = 4;
    SetSaveToolTip(tr("Report Save"));
    if (pw)
        pw->StoreFixtureComboIndices();
    if (tools)
        tools->OnBnClickedReport();
    if (m_pReportManager) {
        if (ReportWidget* rw = m_pReportManager->GetReportWidget())
            rw->RefreshPatientInfo();
        m_pReportManager->show();
        if (ReportWidget* rw = m_pReportManager->GetReportWidget())
            rw->RefreshCaptureCount();
    }
    // With m_nWorkspace at 4 this turns the open buttons off. The other entry branches make the
    // same call, which turns them on again after the report.
    UpdateFileButtons();
}

void solvaneViewer::ApplyStartWorkspace()
{
    // A start tab of 0 or more wins over the saved layout. Returning here skips the build at the
    // end, since SwitchWorkspace has already done it.
    if (m_nStartTab >= 0) {
        ShowWorkspaceTab(m_nStartTab);
        return;
    }
    if (m_pPanoramaManager)
        m_pPanoramaManager->update();
    const QString layout = ViewSetMgr::GetInstance()->GetMPRLayout();
    if (layout == QLatin1String("Panorama") || layout == QLatin1String("Implant")) {
        // Only the index is set. If tab 0 is already current, Qt sends no change signal, and the
        // build at the end is what prepares its page.
        m_ui.MainTabWidgetContainer->setCurrentIndex(0);
    } else if (layout == QLatin1String("MPR")) {
        ShowWorkspaceTab(1);
    } else {
        // Any other layout name starts in the cross-section work space.
        ShowWorkspaceTab(2);
    }
    // The form's own page may stay the one shown: it is built all the same.
    BuildWorkspaceOfTab(m_ui.MainTabWidgetContainer->currentIndex());
}

void solvaneViewer::ShowWorkspaceTab(int tab)
{
    // The cover goes up before the index changes, so the new page appears beneath it.
    CoverEntryOf(tab);
    m_ui.MainTabWidgetContainer->setCurrentIndex(tab);
    SwitchWorkspace(tab);
}
