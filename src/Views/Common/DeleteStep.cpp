/*
 * Asks before a selected nerve canal or an implant is deleted, leaves the removal itself to the
 * engine of each, and then advances the edit clock. The clock moves only after a deletion that
 * succeeded, so a declined or failed one leaves earlier undone steps redoable.
 */
#include "Views/Common/DeleteStep.h"

#include <QCoreApplication>

#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Views/Common/EditClock.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/NerveEngine.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace DeleteStep {

namespace {

QString BoxStyle()
{
    // Without a viewer or a style sheet the style is empty, and the question is still asked.
    return g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
}

} // namespace

bool DeleteSelectedCanal(QWidget* view, solvaneApp& app)
{
    // Found before the question and used after it, so the canal list must keep its order while the
    // box is open.
    const int k = NerveEngine::FirstSelected(app.m_vecNerves);
    if (k < 0)
        return false;
    if (solvane::ShowMessage(view, solvane::MessageKind::Confirm, QCoreApplication::translate("DeleteStep", "Nerve"),
                             QCoreApplication::translate("DeleteStep", "Do you want to delete selected nerve?"),
                             BoxStyle())
        != QMessageBox::Ok)
        return false;
    if (!NerveEngine::DeleteCanal(app.m_vecNerves,
                                  NerveEngine::History{app.m_vecNerveHistory, app.m_nNerveHistoryCursor}, k))
        return false;
    EditClock::Next(); // a deletion is an edit: nothing undone before comes back
    return true;
}

bool DeleteImplant(PanoramaManager& manager, solvaneApp& app, int index)
{
    // Checked before asking, so an index out of range brings up no question.
    if (index < 0 || index >= int(app.m_vecFixtures.size()))
        return false;
    // Yes the default: the Delete key was pressed on the implant picked for it.
    // The box stands alone, owned by no view.
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question,
                             QCoreApplication::translate("DeleteStep", "Delete Fixture"),
                             QCoreApplication::translate("DeleteStep", "Do you want to delete this fixture?"),
                             BoxStyle(), QMessageBox::Yes)
        != QMessageBox::Yes)
        return false;
    if (!MprImplantSteps::DeleteImplant(manager, app, index))
        return false;
    // A step undone at stamp 7 compares 7 with Last(), which is now 8, and can no longer be
    // redone.
    EditClock::Next();
    return true;
}

} // namespace DeleteStep
