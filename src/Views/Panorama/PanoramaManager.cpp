/*
 * Holds the state and operations of implant planning behind the panorama panel: placing and
 * removing implants, undo and redo, the mouse cursors, and the redraw of the panel's views. An
 * implant is one index shared by the fixture, abutment and crown lists of the app object, so code
 * that adds or removes a part must keep the three lists aligned. A part is placed by looking up
 * its catalogue entry, appending it, reading its decrypted model and storing the result at the
 * implant's index. Nerve steps and placement steps go to separate histories, and the active view
 * decides which of them an undo or redo touches. The operations change data first, and UpdateViews
 * then turns an event into an ordered list of redraws.
 */
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"


#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "solvaneViewer.h"
#include <QFileInfo>
#include <QCursor>
#include <QKeyEvent>
#include <QPixmap>
#include "Utils/CryptographyHelper.h"
#include <QDebug>

#include <functional>
#include "Settings/GeneralSettingMgr.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Measure/RoiStatistics.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Implant/ImplantSeat.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaViewUpdates.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "solvaneApp.h"
#include "DB/Framework/ImplantManipulators.h"

PanoramaManager::PanoramaManager(QWidget* parent, bool staged)
    : QWidget(parent)
    , WorkspaceTools(true)
{
    m_pPanoramaWidget = new PanoramaWidget(this, staged);
    // One flag for a tooth index, with all teeth free at the start. PlaceFromRecord sets flags for
    // indices 0 to 27, well inside the 38 entries, and the readers test the size before indexing.
    m_toothOccupied.assign(38, false);
    m_dragStartFixture.m_nFixture = -1; // no fixture drag under way
    m_nAxialClipValue = 100;
    m_nSagittalClipValue = 50;
    m_nCoronalClipValue = 50;
    // Fills 28 keys, 2 to 15 and 18 to 31. The numbers 0, 1, 16 and 17 get no entry here, so a
    // lookup with operator[] on one of them would insert a default value.
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        m_mapToothToFdi[n] = ImplantSeat::FdiNumber(n);
}

bool PanoramaManager::BuildNextPart()
{
    return m_pPanoramaWidget->BuildNextPart();
}

namespace {

// The fixture list decides whether implant i exists. The abutment list can be shorter, so callers
// that read an abutment ask for it with needAbutment. An entry that passes may still be an empty
// placeholder, because the test covers the index and not the content.
bool HasImplant(const solvaneApp* app, int i, bool needAbutment)
{
    return app && i >= 0 && i < int(app->m_vecFixtures.size())
           && (!needAbutment || i < int(app->m_vecAbutments.size()));
}

} // namespace

// The offset depends on the catalogue data of both fixture and abutment, so a default vector comes
// back when either entry is missing. SeatSelectedImplant uses the result as the abutment's
// position.
gfx::Vec3 PanoramaManager::GetAbutmentOffset(int i) const
{
    const solvaneApp* app = GetApp();
    if (!HasImplant(app, i, true))
        return gfx::Vec3();
    return ImplantSeat::AbutmentOffset(app->m_vecFixtures[size_t(i)].m_info, app->m_vecAbutments[size_t(i)].m_info);
}

gfx::Vec3 PanoramaManager::GetCrownOffset(int i) const
{
    const solvaneApp* app = GetApp();
    if (!HasImplant(app, i, true))
        return gfx::Vec3();
    return ImplantSeat::CrownOffset(app->m_vecFixtures[size_t(i)].m_info, app->m_vecAbutments[size_t(i)].m_info);
}

// The fixture alone is enough here, so an implant without an abutment still has a height. An
// invalid index gives 0.
float PanoramaManager::GetImplantHeight(int i) const
{
    const solvaneApp* app = GetApp();
    return HasImplant(app, i, false) ? ImplantSeat::ImplantHeight(app->m_vecFixtures[size_t(i)].m_info) : 0.0f;
}

namespace {

void OffsetSelectedCrown(size_t axis, float delta)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_nSelectedFixture < 0 || size_t(app->m_nSelectedFixture) >= app->m_vecCrowns.size())
        return;
    app->m_vecCrowns[size_t(app->m_nSelectedFixture)].m_fScale[axis] += delta;
}

} // namespace

void PanoramaManager::OffsetSelectedCrownX(float delta) { OffsetSelectedCrown(0, delta); }
void PanoramaManager::OffsetSelectedCrownY(float delta) { OffsetSelectedCrown(1, delta); }
void PanoramaManager::OffsetSelectedCrownZ(float delta) { OffsetSelectedCrown(2, delta); }

// Takes the tooth index stored as text in the fixture's m_strID together with its jaw flag, and
// derives the tooth number and the text in the numbering chosen in the settings. The jaw flag must
// be set before the call, as AddFixtureOnLoad does, or the number is worked out for the wrong jaw.
void PanoramaManager::SetToothNumberFromFixture()
{
    solvaneApp* app = GetApp();
    const int i = app ? app->m_nSelectedFixture : -1;
    if (!HasImplant(app, i, false))
        return;
    FixtureObject& f = app->m_vecFixtures[size_t(i)];
    m_nToothNumber = ImplantSeat::ToothNumber(f.m_info.m_strID.toInt(), f.m_bUpperJaw == 1);
    const QString text =
        ImplantSeat::DisplayedToothNumber(m_nToothNumber, GeneralSettingMgr::GetInstance()->GetToothNumber());
    // The text goes both to the placed fixture and to the current choice, so the two show the same
    // tooth.
    f.m_info.m_strToothNumber = text;
    app->m_curFixtureInfo.m_strToothNumber = text;
}

namespace {

// The panel's three section views in slot order.
std::vector<CrossSectionView*> SectionViews(PanoramaWidget* w)
{
    // Missing views are left out, so a position in the result is not a slot number once one is
    // absent. Code that needs a particular slot asks the widget for it, as UpdateViews does.
    std::vector<CrossSectionView*> out;
    for (CrossSectionView* v : {static_cast<CrossSectionView*>(w->GetCrossSection0View()),
                                static_cast<CrossSectionView*>(w->GetCrossSection1View()),
                                static_cast<CrossSectionView*>(w->GetCrossSection2View())})
        if (v)
            out.push_back(v);
    return out;
}

std::vector<ImplantSliceView*> ImplantSliceViews(PanoramaWidget* w)
{
    // The entries are non-null, so loops over the result need no test of their own.
    std::vector<ImplantSliceView*> out;
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(w->GetImplantAxialView()),
                                static_cast<ImplantSliceView*>(w->GetImplantCoronalView()),
                                static_cast<ImplantSliceView*>(w->GetImplantSagitalView())})
        if (v)
            out.push_back(v);
    return out;
}

} // namespace

// Describes the present state in a context, lets Plan choose the steps for this source and event,
// and runs them in the order given. The move counter is passed by address because Plan needs it
// from one call to the next. A step whose view does not exist is skipped.
void PanoramaManager::UpdateViews(int source, int event, int value)
{
    solvaneApp* app = GetApp();
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    PanoramaUpdate::Context ctx;
    // Without an app object the flags taken from it are false and the full-screen view is 0, so a
    // plan is still made and the views that exist can still be drawn.
    ctx.implantLayout = app && app->m_bImplantMode == 1;
    ctx.fullScreenView = app ? app->m_nFullScreenView : 0;
    ctx.section3D = m_b2D3D;
    ctx.crossSectionWorkspace = app && app->m_nWorkspace == 3;
    ctx.fixtureSelected = app && app->m_nSelectedFixture >= 0;
    using namespace PanoramaUpdate;
    for (Step step : Plan(ctx, source, event, value, &m_nVolumeMoveCount)) {
        switch (step) {
        case SectionFrames:
            if (w->GetAxialView())
                w->GetAxialView()->ComputeSectionFrames();
            break;
        case SectionPlane:
            if (w->GetVolumeView())
                w->GetVolumeView()->UpdateSectionPlane(false);
            break;
        // Both steps render the same scene; the argument is true for VolumeFast alone.
        case Volume:
        case VolumeFast:
            if (w->GetVolumeView())
                w->GetVolumeView()->RenderScene(step == VolumeFast);
            break;
        // Whether to render fast is asked when the step runs, not when the plan is made, so the
        // answer fits the input state of that moment.
        case VolumeWhileInput:
            if (PanoramaVolumeView* v = w->GetVolumeView())
                v->RenderScene(RenderScheduler::Instance().FastWhileInput(v));
            break;
        case Axial:
            if (w->GetAxialView())
                w->GetAxialView()->RenderScene();
            break;
        case Panorama:
            if (w->GetPanoramaView())
                w->GetPanoramaView()->RenderScene();
            break;
        case SuperPano:
            if (w->GetSuperPano())
                w->GetSuperPano()->RenderScene();
            break;
        case Tangent:
            if (w->GetTangentView())
                w->GetTangentView()->RenderScene();
            break;
        case Cross0:
        case Cross1:
        case Cross2: {
            // The casts give the three branches one pointer type, which the conditional operator
            // needs.
            CrossSectionView* v = step == Cross0   ? static_cast<CrossSectionView*>(w->GetCrossSection0View())
                                  : step == Cross1 ? static_cast<CrossSectionView*>(w->GetCrossSection1View())
                                                   : static_cast<CrossSectionView*>(w->GetCrossSection2View());
            if (v)
                v->RenderScene();
            break;
        }
        case HeightRange:
            if (w->GetAdjVolumeView())
                w->GetAdjVolumeView()->RenderScene();
            break;
        case ImplantAxial:
            if (w->GetImplantAxialView())
                w->GetImplantAxialView()->RenderScene();
            break;
        case ImplantCoronal:
            if (w->GetImplantCoronalView())
                w->GetImplantCoronalView()->RenderScene();
            break;
        case PanoramaUpdate::ImplantSagittal:
            if (w->GetImplantSagitalView())
                w->GetImplantSagitalView()->RenderScene();
            break;
        case PanoramaUpdate::ImplantDensity:
            if (w->GetImplantDensityView())
                w->GetImplantDensityView()->RenderScene();
            break;
        case PanoramaUpdate::ImplantModel:
            if (w->GetImplantModelView())
                w->GetImplantModelView()->RenderScene();
            break;
        }
    }

    // Picks, deletions, placements and ended 3D tools of any view come
    // through here: the panel's implant choosers and tool buttons follow.
    w->FollowSelection();
}

namespace {

// Implant i's outlines on the panorama follow its pose.
void ProjectToPanorama(solvaneApp& app, int i)
{
    // Without a curve there is nothing to project onto, so the outlines stay as they were.
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        ImplantProjection::ProjectImplant(*curve, app, i);
}

// Undo and redo of placement steps on the study's lists.
class StudyUndoTarget : public PlacementUndoTarget
{
public:
    // Carries the histories' generic steps over to this study's data. Both pointers are borrowed,
    // and the object is made on the stack for a single undo or redo step, so it must not be kept
    // longer than that.
    StudyUndoTarget(PanoramaManager* m, solvaneApp* app) : m_manager(m), m_app(app) {}
    void SetCreateNerve(bool on) override
    {
        m_manager->m_bCreateNerve = on;
        // The button shows the mode, and the other work spaces open only outside it.
        if (PanoramaWidget* w = m_manager->GetPanoramaWidget())
            w->SetCreateNerve(on);
        if (g_pViewer)
            g_pViewer->UpdateTabsEnabled();
    }
    // Takes the last point from the volume list and from the panorama list. It fails only when
    // both are empty; with one of them empty, the other still loses its point and the step counts
    // as done.
    bool RemoveLastNervePoint(NerveUndoState* removed) override
    {
        NerveCanal& n = m_app->m_curNerve;
        if (n.m_controlPoints.empty() && n.m_panoControlPoints.empty())
            return false;
        if (!n.m_controlPoints.empty()) {
            removed->m_vVolumePos = n.m_controlPoints.back().m_vPos;
            n.m_controlPoints.pop_back();
        }
        if (!n.m_panoControlPoints.empty()) {
            removed->m_vPanoPos = n.m_panoControlPoints.back().m_vPos;
            n.m_panoControlPoints.pop_back();
        }
        // The argument works in both directions: the removed positions were written into it for a
        // later redo, while the section to return to is read from it.
        MoveSectionsTo(removed->m_nSectionBefore);
        return true;
    }
    // The counterpart of RemoveLastNervePoint: both lists grow by one point, and the sections go
    // to where they stood after the point was first set.
    void AppendNervePoint(const NerveUndoState& p) override
    {
        NervePoint v, q;
        v.m_vPos = p.m_vVolumePos;
        q.m_vPos = p.m_vPanoPos;
        m_app->m_curNerve.m_controlPoints.push_back(v);
        m_app->m_curNerve.m_panoControlPoints.push_back(q);
        MoveSectionsTo(p.m_nSectionAfter);
    }
    // History steps name an implant by its lasting id, and this finds its present index. The index
    // must be looked up afresh for a step, since removing an earlier implant shifts the later ones
    // down. -1 means the implant is no longer in the list.
    int FixtureIndexOf(int implantId) const override
    {
        for (size_t i = 0; i < m_app->m_vecFixtures.size(); ++i)
            if (m_app->m_vecFixtures[i].m_nImplantId == implantId)
                return int(i);
        return -1;
    }
    // Fills the index, position, rotation and three axes. On an invalid index it returns false and
    // leaves the pose untouched.
    bool GetFixturePose(int i, FixtureUndoState* pose) const override
    {
        if (i < 0 || i >= int(m_app->m_vecFixtures.size()))
            return false;
        const FixtureObject& f = m_app->m_vecFixtures[size_t(i)];
        pose->m_nFixture = i;
        pose->m_vPosition = f.m_vPosition;
        pose->m_matRotation = f.m_matRotation;
        pose->m_vDirX = f.m_vAxisX;
        pose->m_vDirY = f.m_vAxisY;
        pose->m_vDirZ = f.m_vAxisZ;
        return true;
    }
    // The index is not tested here, so it must come from a successful lookup. Rotation matrix and
    // axes are stored separately and have to be written together, or they would describe different
    // orientations.
    void SetFixturePose(int i, const FixtureUndoState& p) override
    {
        FixtureObject& f = m_app->m_vecFixtures[size_t(i)];
        f.m_vPosition = p.m_vPosition;
        f.m_matRotation = p.m_matRotation;
        f.m_vAxisX = p.m_vDirX;
        f.m_vAxisY = p.m_vDirY;
        f.m_vAxisZ = p.m_vDirZ;
        m_app->m_nSelectedFixture = i;
        // What is derived from the pose follows it back: the outlines on the
        // panorama and the bone density around the fixture.
        ProjectToPanorama(*m_app, i);
        if (PanoramaWidget* w = m_manager->GetPanoramaWidget())
            if (ImplantModelView* model = w->GetImplantModelView())
                model->UpdateDensityTexture();
    }
    // RemoveImplant also clears the selection; StepPlacementHistory deals with that once the step
    // is done.
    bool DeleteImplant(int i) override { return m_manager->RemoveImplant(i); }
    bool PlaceImplant(const ImplantAddUndoState& r, int implantId, int toothIndex) override
    {
        return m_manager->PlaceFromRecord(r, implantId, toothIndex);
    }

private:
    // The sections follow a canal point's undo and redo; -1 leaves them.
    void MoveSectionsTo(int section)
    {
        PanoramaWidget* w = m_manager->GetPanoramaWidget();
        // The && binds tighter than the ?:, so the view is fetched only for a section of 0 or more
        // and an existing widget; otherwise v is null and the sections stay where they are.
        if (PanoramaView* v = section >= 0 && w ? w->GetPanoramaView() : nullptr)
            v->MoveSectionsTo(section);
    }

    PanoramaManager* m_manager;
    solvaneApp* m_app;
};

} // namespace

// Sorts a record into its history by kind: 1 to 4 go to the nerve history, 5 to 8 to the placement
// history. For a null record or another kind it returns false before any move, so the caller still
// owns the record.
bool PanoramaManager::PushUndoRecord(std::unique_ptr<PlacementUndoRecord>& record)
{
    if (!record)
        return false;
    const int kind = record->m_nKind;
    if ((kind < 1 || kind > 8))
        return false;
    if (kind <= 4)
        return m_nerveHistory.Push(std::move(record));
    // The record names its implant by list index; the history keeps the
    // implant's lasting id, which later removals from the lists do not shift.
    int index = -1;
    // The payload's type tells where the list index is kept. A payload of another type, or none,
    // leaves the index at -1, and the record is then pushed with id 0 and tooth -1.
    if (record->m_pPayload) {
        if (auto* d = dynamic_cast<PlacementUndoData<ImplantAddUndoState>*>(record->m_pPayload.get()))
            index = d->m_state.fixture;
        else if (auto* m = dynamic_cast<PlacementUndoData<FixtureUndoState>*>(record->m_pPayload.get()))
            index = m->m_state.m_nFixture;
    }
    const solvaneApp* app = GetApp();
    int implantId = 0, tooth = -1;
    // The view active at this moment is kept with the record; PanoramaPlacementStepFirst later
    // uses it to tell whether the step was made in the panorama.
    const int view = app ? app->m_nActiveView : -1;
    if (app && index >= 0 && index < int(app->m_vecFixtures.size())) {
        implantId = app->m_vecFixtures[size_t(index)].m_nImplantId;
        // toInt gives 0 for text that is not a number, and 0 is also a usable tooth index, so the
        // flag is needed to tell the two apart.
        bool ok = false;
        tooth = app->m_vecFixtures[size_t(index)].m_info.m_strID.toInt(&ok);
        if (!ok)
            tooth = -1;
    }
    return m_placementHistory.Push(std::move(record), implantId, tooth, view);
}

// History 1 means the nerve history; any other value selects the placement history.
void PanoramaManager::EraseUndoRecords(int index, int history)
{
    (history == 1 ? m_nerveHistory : m_placementHistory).Erase(index);
}

void PanoramaManager::Undo() { RunUndoStep(true); }

// Runs one step of the placement history and returns false when none was made. Redrawing is left
// to the caller, so that it happens after the layout has been put right.
bool PanoramaManager::StepPlacementHistory(bool undo)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    StudyUndoTarget target(this, app);
    if (!(undo ? m_placementHistory.Undo(target) : m_placementHistory.Redo(target)))
        return false;
    // An undone placement takes the selected implant: its layout would show
    // an empty set of implant views.
    const int s = app->m_nSelectedFixture;
    // The selection is checked after the step because the step may have removed the implant or
    // cleared the selection. Implant mode ends in any work space, but the switch to work space 0
    // is made only when work space 2 is the one showing.
    if (app->m_bImplantMode == 1 && !HasImplant(app, s, false)) {
        app->m_bImplantMode = 0;
        if (g_pViewer && app->m_nWorkspace == 2)
            g_pViewer->SwitchWorkspace(0);
    }
    return true;
}

void PanoramaManager::Redo() { RunUndoStep(false); }

// Undo and redo share this path so that they choose the same history for a view. View 1 steps the
// curve, views 0, 4, 5 and 7 the placements, and views 3, 12, 13 and 14 choose between canal and
// placement steps. Any other view does nothing.
void PanoramaManager::RunUndoStep(bool undo)
{
    solvaneApp* app = GetApp();
    if (!app || !m_pPanoramaWidget)
        return;
    switch (app->m_nActiveView) {
    case 1: {
        // The axial view's undo is the curve's alone.
        PanoramaAxialView* axial = m_pPanoramaWidget->GetAxialView();
        if (undo)
            axial->Undo();
        else
            axial->Redo();
        // The frames have to be computed again after the curve has changed and before the two
        // updates draw with them.
        axial->ComputeSectionFrames();
        UpdateViews(2, 0, 0);
        UpdateViews(0, 0, 0);
        return;
    }
    case 0:
    case 4:
    case 5:
    case 7:
        // The views are redrawn only when a step was really made, so an undo on an empty history
        // costs no rendering.
        if (StepPlacementHistory(undo))
            UpdateViews(0, 0, 0);
        return;
    case 3:
    case 12:
    case 13:
    case 14: {
        // The steps of the canal being drawn while there are any, else the
        // point moves of the stored canals, which the panorama view keeps.
        const bool drawing = m_nerveHistory.Size() > 0;
        const NerveEngine::History moves{app->m_vecNerveHistory, app->m_nNerveHistoryCursor};
        // Finds when the next canal step was made, without carrying it out. While a canal is being
        // drawn the stamp comes from its own history, otherwise from the moves of the stored
        // canals.
        const long long canal = drawing ? (undo ? m_nerveHistory.NextUndo() : m_nerveHistory.NextRedo()).stamp
                                        : (undo ? NerveEngine::NextUndoStamp(moves) : NerveEngine::NextRedoStamp(moves));
        if (PanoramaPlacementStepFirst(undo, canal)) {
            if (StepPlacementHistory(undo))
                UpdateViews(0, 0, 0);
            return;
        }
        // This branch returns even when no step was left, so an undo or redo during drawing does
        // not go on to the stored canals.
        if (drawing) {
            if (StepNerveHistory(undo))
                UpdateViews(0, 0, 0);
            return;
        }
        PanoramaView* v = m_pPanoramaWidget->GetPanoramaView();
        // Every view draws the canals' tubes.
        if (v && (undo ? v->Undo() : v->Redo()))
            UpdateViews(0, 0, 0);
        return;
    }
    default: return;
    }
}

bool PanoramaManager::PanoramaPlacementStepFirst(bool undo, long long otherStamp) const
{
    // The panorama views also drag implants (the super-panorama): the
    // placement step is theirs when it was made there, and it goes before or
    // after the other step by when each was made.
    const solvaneApp* app = GetApp();
    const PlacementHistory::Next placed = undo ? m_placementHistory.NextUndo() : m_placementHistory.NextRedo();
    // Undo takes the newest step first and redo the oldest. With a placement stamped 12 and a
    // canal step stamped 9, undo takes the placement and redo takes the canal step. A canal stamp
    // of 0 means there is none, so the placement goes ahead. Views 12, 13 and 14 share the calling
    // branch but fail the test for view 3, so they get canal steps.
    return app && app->m_nActiveView == 3 && placed.view == 3 && placed.stamp > 0
           && (otherStamp == 0 || (undo ? placed.stamp > otherStamp : placed.stamp < otherStamp));
}

void PanoramaManager::NervePointMoved()
{
    m_nerveHistory.Erase(m_nerveHistory.Cursor());
}

// Steps the history of the canal being drawn and rebuilds what is made from its points. The caller
// redraws.
bool PanoramaManager::StepNerveHistory(bool undo)
{
    solvaneApp* app = GetApp();
    if (!app || m_nerveHistory.Size() == 0)
        return false;
    StudyUndoTarget target(this, app);
    if (!(undo ? m_nerveHistory.Undo(target) : m_nerveHistory.Redo(target)))
        return false;
    // Without this the tube still ran through an undone point.
    if (PanoramaView* v = m_pPanoramaWidget ? m_pPanoramaWidget->GetPanoramaView() : nullptr) {
        // The canal has one point list in the volume and one on the panorama, and each has its own
        // mesh, so both are rebuilt.
        v->BuildCurrentNerveMesh();
        v->BuildCurrentNerveMeshFromPanorama();
    }
    return true;
}

bool PanoramaManager::CalcRoiStatistics(float* mean, float* volume, float* minimum, float* maximum, float* stdDev,
                                        const gfx::Vec3 corners[4]) const
{
    // Corner 0 and its neighbours 1 and 3 span the rectangle, so corner 2 is not read. The array
    // must still hold at least four entries.
    return ComputeRoiStatistics(mean, volume, minimum, maximum, stdDev, corners[0], corners[1], corners[3]);
}

// The key is taken by value on purpose: PlacePart passes m_fixtureSetting itself, which is
// overwritten below before the key's tooth is copied back. With a reference the tooth index would
// already be lost by then. When nothing matches, the current choice and the setting stay
// unchanged.
bool PanoramaManager::FindCatalogueFixture(FixtureInfo key)
{
    solvaneApp* app = GetApp();
    const int i = app ? ImplantSeat::FindFixture(app->m_vecFixtureCatalog, key) : -1;
    if (i < 0)
        return false;
    const FixtureInfo& e = app->m_vecFixtureCatalog[size_t(i)];
    // Only the catalogue fields are copied here. Other fields of the current choice, such as its
    // tooth, keep their values until PlacePart stores the full setting after the model has been
    // read.
    FixtureInfo& cur = app->m_curFixtureInfo;
    cur.m_strProduct = e.m_strProduct;
    cur.m_strPlatform = e.m_strPlatform;
    cur.m_strBody = e.m_strBody;
    cur.m_strLength = e.m_strLength;
    cur.m_strGH = e.m_strGH;
    cur.m_strUseAbutment = e.m_strUseAbutment;
    cur.m_strFilePath = e.m_strFilePath;
    m_fixtureSetting = e;
    // The tooth and the abutment display flag belong to this placement and not to the catalogue
    // entry, so they are put back from the key.
    m_fixtureSetting.m_strID = key.m_strID;
    m_fixtureSetting.m_bDisplayAbutment = key.m_bDisplayAbutment;
    return true;
}

// Works like the fixture lookup, with two differences: a miss opens a message box, also while a
// plan is loading, and the whole setting is replaced by the catalogue entry, its m_strID included.
bool PanoramaManager::FindAbutment(AbutmentInfo key)
{
    solvaneApp* app = GetApp();
    const int i = app ? ImplantSeat::FindAbutment(app->m_vecAbutmentCatalog, key) : -1;
    if (i < 0) {
        solvane::ShowMessage(this, solvane::MessageKind::Information, tr("Abutment"), tr("Not Found Abutment File"));
        return false;
    }
    const AbutmentInfo& e = app->m_vecAbutmentCatalog[size_t(i)];
    AbutmentInfo& cur = app->m_curAbutmentInfo;
    cur.m_strProduct = e.m_strProduct;
    cur.m_strModel = e.m_strModel;
    cur.m_strPlatform = e.m_strPlatform;
    cur.m_strLength = e.m_strLength;
    cur.m_strUnderLength = e.m_strUnderLength;
    cur.m_strAngle = e.m_strAngle;
    cur.m_strFilePath = e.m_strFilePath;
    m_abutmentSetting = e;
    return true;
}

// Only the id and the model path go to the current choice here. The setting takes the whole entry,
// and PlacePart copies that to the current choice once the model has been read.
bool PanoramaManager::FindCrown(CrownInfo key)
{
    solvaneApp* app = GetApp();
    const int i = app ? ImplantSeat::FindCrown(app->m_vecCrownCatalog, key) : -1;
    if (i < 0) {
        solvane::ShowMessage(this, solvane::MessageKind::Information, tr("Crown"), tr("Not Found Crown File"));
        return false;
    }
    const CrownInfo& e = app->m_vecCrownCatalog[size_t(i)];
    app->m_curCrownInfo.m_strID = e.m_strID;
    app->m_curCrownInfo.m_strFilePath = e.m_strFilePath;
    m_crownSetting = e;
    return true;
}

// An index outside the table counts as not implanted. The test for negative values comes first,
// since the cast would turn them into huge indices.
bool PanoramaManager::IsToothImplanted(int tooth) const
{
    return tooth >= 0 && tooth < int(m_toothOccupied.size()) && m_toothOccupied[size_t(tooth)];
}

// Has to run before the fixture lookup, because FindCatalogueFixture carries these two fields over
// from the key into the new setting.
void PanoramaManager::SyncToothNumber()
{
    m_fixtureSetting.m_strID = QString::number(m_nToothNumber);
    m_fixtureSetting.m_bDisplayAbutment = m_bAbutmentMode ? 1 : 0;
}

namespace {

// Light sheet of the placement's message boxes.
const char kPlacementSheet[] =
    "QMessageBox { background-color: rgb(185, 195, 205); font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94); }"
    "QMessageBox QLabel { font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94); }"
    "QMessageBox QPushButton { border: none; min-width: 75px; max-width: 75px; min-height: 24px;"
    " max-height: 24px; background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24.png\"); }"
    "QMessageBox QPushButton:hover { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Over.png\"); }"
    "QMessageBox QPushButton:pressed { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Pressed.png\"); }"
    "QMessageBox QPushButton:disabled { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Disabled.png\"); }";

// NotDecrypted means the reader never ran; NotRead means it ran on the decrypted model and refused
// it. PlacePart reports the two differently.
enum class ModelRead { Read, NotDecrypted, NotRead };

// Decrypts a catalogue model into a private file that is gone again when the
// reader returns, so no plain model stays on disk.
ModelRead ReadModel(const QString& encrypted, const std::function<bool(const QString&)>& reader)
{
    // Set from inside the callback, this is what separates a failed decryption from a refused
    // model: if it is still false after the call, there was no plain file to read.
    bool ran = false;
    bool read = false;
    Qorin::CryptographyHelper::DecryptVelmoraFileForReading(encrypted, [&](const QString& plain) {
        ran = true;
        read = reader(plain);
        return read;
    });
    if (!ran)
        return ModelRead::NotDecrypted;
    return read ? ModelRead::Read : ModelRead::NotRead;
}

// Entry i exists (empty parts before it keep later implants at their index).
template <typename T>
void EnsureSlot(std::vector<T>& list, size_t i)
{
    // The list only ever grows here. With 1 entry and i = 3 it is resized to 4, and the new
    // entries are default-made, empty parts.
    if (list.size() <= i)
        list.resize(i + 1);
}

// Moves the part just appended to slot i of its list.
template <typename T>
void SettleAt(std::vector<T>& list, size_t i)
{
    // The part is moved out before the list changes size. Example: one old entry plus the appended
    // part, with i = 3. The pop leaves 1 entry, the list grows to 4, entries 1 and 2 stay empty
    // and entry 3 receives the part. If slot i already held a part, that part is replaced. The
    // list must not be empty.
    T part = std::move(list.back());
    list.pop_back();
    EnsureSlot(list, i);
    list[i] = std::move(part);
}

void KeepBox(BoxCorners& corners, const gfx::Vec3* box)
{
    // Splits eight corners in a row into two groups of four: corner 5 goes to group 1, place 1.
    // The source must hold all eight.
    for (int k = 0; k < 8; ++k)
        corners[size_t(k / 4)][size_t(k % 4)] = box[k];
}

QString FixtureText(const FixtureInfo& f)
{
    // The four-argument form of arg fills the places in one pass, so a percent sign followed by a
    // digit in a product name is not taken for another place.
    return QStringLiteral("%1 %2/%3/%4").arg(f.m_strProduct, f.m_strPlatform, f.m_strBody, f.m_strLength);
}

} // namespace

// Places one part in numbered steps, the same for a choice in the dialog and for a loaded plan.
// The fixture has to come first, since it creates and selects the implant that the abutment and
// crown attach to. With onLoad set, the settings are used as they stand and failures are gathered
// in m_loadProblems.
bool PanoramaManager::PlacePart(PartKind kind, bool onLoad)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;

    // The abutment and crown go with the selected fixture; without one they
    // would land at another implant's index.
    const int selected = app->m_nSelectedFixture;
    if (kind != PartKind::Fixture && (selected < 0 || selected >= int(app->m_vecFixtures.size()))) {
        qWarning() << "No fixture to place the part on";
        return false;
    }
    // A failed abutment or crown leaves an empty part at its implant's index.
    auto leaveEmptySlot = [&] {
        // A fixture needs no placeholder, because without a fixture there is no implant index to
        // fill. The guard above has already proved the selected index valid for the other two
        // kinds.
        if (kind == PartKind::Abutment)
            EnsureSlot(app->m_vecAbutments, size_t(selected));
        else if (kind == PartKind::Crown)
            EnsureSlot(app->m_vecCrowns, size_t(selected));
    };

    // 1: complete the settings (the dialog only; a plan's saved keys are looked up as they are).
    if (!onLoad) {
        if (kind == PartKind::Fixture) {
            SyncToothNumber();
        } else if (kind == PartKind::Abutment) {
            // With abutment mode off, a fixed healing abutment is looked up in place of a chosen
            // one, so the implant still gets an abutment entry.
            if (!m_bAbutmentMode) {
                m_abutmentSetting.m_strID = m_fixtureSetting.m_strID;
                m_abutmentSetting.m_strProduct = QStringLiteral("Healing");
                m_abutmentSetting.m_strPlatform = QStringLiteral("3.7");
                m_abutmentSetting.m_strLength = QStringLiteral("8.60");
                m_abutmentSetting.m_strAngle = QStringLiteral("0.0");
            }
        } else {
            const int index = m_fixtureSetting.m_strID.toInt();
            // Indices below 14 belong to the upper jaw: index 13 is passed as upper and index 14
            // as lower.
            m_crownSetting.m_strID = QString::number(ImplantSeat::ToothNumber(index, index < 14));
        }
    }

    // 2: the catalogue entry.
    bool found = false;
    // A successful lookup overwrites the setting and the catalogue fields of the current choice,
    // so the steps below read the values of the entry found.
    switch (kind) {
    case PartKind::Fixture: found = FindCatalogueFixture(m_fixtureSetting); break;
    case PartKind::Abutment: found = FindAbutment(m_abutmentSetting); break;
    case PartKind::Crown: found = FindCrown(m_crownSetting); break;
    }
    if (!found) {
        // In the dialog the user is told at once. While loading, one line per failed part is
        // collected, and ReportLoadProblems shows them together.
        if (!onLoad)
            solvane::ShowMessage(this, solvane::MessageKind::Plain, QString(), tr("Please Load Dicom Files"),
                                 QString::fromLatin1(kPlacementSheet));
        else if (kind == PartKind::Fixture)
            m_loadProblems << tr("Fixture %1: not in the implant catalogue").arg(FixtureText(m_fixtureSetting));
        else if (kind == PartKind::Abutment)
            m_loadProblems << tr("Abutment %1 %2/%3/%4: not in the implant catalogue")
                                  .arg(m_abutmentSetting.m_strProduct, m_abutmentSetting.m_strPlatform,
                                       m_abutmentSetting.m_strAngle, m_abutmentSetting.m_strLength);
        else
            m_loadProblems << tr("Crown of tooth %1: not in the implant catalogue").arg(m_crownSetting.m_strID);
        leaveEmptySlot();
        return false;
    }

    // 3: append; the fixture append selects the new fixture.
    bool appended = false;
    switch (kind) {
    case PartKind::Fixture: appended = app->AddFixture(m_fixtureSetting); break;
    case PartKind::Abutment: appended = app->AddAbutment(m_abutmentSetting); break;
    case PartKind::Crown: appended = app->AddCrown(m_crownSetting); break;
    }
    if (!appended) {
        leaveEmptySlot();
        return false;
    }
    // For a fixture the index is read after the append, which has just selected it. For the other
    // parts it is the index checked at the start.
    const int i = kind == PartKind::Fixture ? app->m_nSelectedFixture : selected;
    // The append puts the part at the end of its list, which is the wrong index if the implant is
    // not the last one or earlier implants lack this part. Adding a part again to the same implant
    // replaces the old one.
    if (kind == PartKind::Abutment)
        SettleAt(app->m_vecAbutments, size_t(i));
    else if (kind == PartKind::Crown)
        SettleAt(app->m_vecCrowns, size_t(i));

    // 4-6: the model, decrypted only for the read.
    std::vector<MeshVertex> mesh;
    const QString model = kind == PartKind::Fixture    ? app->m_curFixtureInfo.m_strFilePath
                          : kind == PartKind::Abutment ? app->m_curAbutmentInfo.m_strFilePath
                                                       : app->m_curCrownInfo.m_strFilePath;
    QString why;
    // The reader picks the loader for the kind. The mesh and the reason for a refusal are filled
    // through references, so they outlive the temporary file.
    const ModelRead result = ReadModel(model, [&](const QString& plain) {
        switch (kind) {
        case PartKind::Fixture: return app->LoadFixtureStl(plain, mesh, &why);
        case PartKind::Abutment: return app->LoadAbutmentStl(plain, mesh, &why);
        case PartKind::Crown: return app->LoadCrownStl(plain, mesh, &why);
        }
        return false;
    });
    if (result != ModelRead::Read) {
        const QString what = kind == PartKind::Fixture    ? FixtureText(m_fixtureSetting)
                              : kind == PartKind::Abutment ? m_abutmentSetting.m_strProduct
                                                           : m_crownSetting.m_strID;
        if (result == ModelRead::NotDecrypted) {
            // A failed decryption opens a box for a fixture, and for a crown while loading; for an
            // abutment, or a crown from the dialog, it is only logged. The reason text is empty in
            // this case, since no reader ran to give one.
            if (kind == PartKind::Fixture || (kind == PartKind::Crown && onLoad))
                solvane::ShowMessage(this, solvane::MessageKind::Plain, tr("Error - Load fail"),
                                     tr("Failed to load fixture file"));
            else
                qWarning() << "Can NOT change the fixture.\nThe fixture file can NOT decrypt.";
        }
        // The log alone would leave the user guessing which model failed and why.
        const QString reason = why.isEmpty()
            ? QString()
            : tr("The model %1 was refused: %2").arg(QFileInfo(model).fileName(), why);
        if (result != ModelRead::NotDecrypted && !onLoad) {
            QString text = tr("Failed to load the stl file. Can not update data for current fixture.");
            if (!reason.isEmpty())
                text += QStringLiteral("\n\n") + reason;
            solvane::ShowMessage(this, solvane::MessageKind::Plain, QString(), text,
                                 QString::fromLatin1(kPlacementSheet));
        }
        // Failed decryptions are recorded here as well as refused models, so the final report
        // names each part that could not be read.
        if (onLoad) {
            QString problem = tr("%1: its model could not be read").arg(what);
            if (!reason.isEmpty())
                problem += QStringLiteral(" (%1)").arg(reason);
            m_loadProblems << problem;
        }
        // A fixture without its model would shift the parts of later implants.
        if (kind == PartKind::Fixture) {
            // Abutments and crowns need no removal on failure: the entry appended for them stays
            // at the implant's index without a mesh, which keeps the lists aligned.
            app->m_vecFixtures.erase(app->m_vecFixtures.begin() + i);
            app->m_nSelectedFixture = -1;
        }
        return false;
    }

    // 7, 8: mesh, box and record into entry i and the current choice.
    switch (kind) {
    case PartKind::Fixture: {
        FixtureObject& f = app->m_vecFixtures[size_t(i)];
        f.m_vecModelMesh = std::move(mesh);
        // The box belongs to the app object and not to this implant, so its corners are copied
        // into the entry.
        KeepBox(f.m_vBoxCorners, app->m_fixtureBox);
        f.m_info = m_fixtureSetting;
        app->m_curFixtureInfo = m_fixtureSetting;
        // A new implant's crown is shown and rides on its fixture; a loaded
        // plan sets both from its record.
        if (!onLoad) {
            f.m_bLockCrown = 1;
            f.m_bShowCrown = 1;
        }
        break;
    }
    case PartKind::Abutment: {
        AbutmentObject& a = app->m_vecAbutments[size_t(i)];
        a.m_vecModelMesh = std::move(mesh);
        KeepBox(a.m_vBoxCorners, app->m_abutmentBox);
        a.m_info = m_abutmentSetting;
        app->m_curAbutmentInfo = m_abutmentSetting;
        break;
    }
    // A crown entry gets its mesh and record, but no box corners are stored for it here.
    case PartKind::Crown: {
        CrownObject& c = app->m_vecCrowns[size_t(i)];
        c.m_vecModelMesh = std::move(mesh);
        c.m_info = m_crownSetting;
        app->m_curCrownInfo = m_crownSetting;
        break;
    }
    }
    // The manipulators every view draws and picks; a missing file is told once per implant.
    ImplantManipulators::LoadAddedPart(*app, i,
                                       kind == PartKind::Fixture    ? ImplantManipulators::Part::Fixture
                                       : kind == PartKind::Abutment ? ImplantManipulators::Part::Abutment
                                                                    : ImplantManipulators::Part::Crown,
                                       ImplantManipulators::MessageReporter(this));
    return true;
}

bool PanoramaManager::AddFixture() { return PlacePart(PartKind::Fixture, false); }

bool PanoramaManager::AddAbutment() { return PlacePart(PartKind::Abutment, false); }

bool PanoramaManager::AddCrown() { return PlacePart(PartKind::Crown, false); }

// Re-creates a fixture with its abutment from the current settings. The result tells whether the
// abutment was placed, so false does not mean the fixture is missing: it may stand in the list
// with an empty abutment. A caller that needs to know about the fixture has to look at the list,
// as PlaceFromRecord does.
bool PanoramaManager::AddFixtureOnLoad()
{
    if (!PlacePart(PartKind::Fixture, true))
        return false;
    solvaneApp* app = GetApp();
    const int i = app->m_nSelectedFixture;
    const bool abutment = PlacePart(PartKind::Abutment, true);
    if (abutment)
        app->m_vecAbutments[size_t(i)].m_bDisplay = 1;
    // The tooth is known from the plan even when the abutment failed.
    app->m_vecFixtures[size_t(i)].m_bUpperJaw = m_fixtureSetting.m_strID.toInt() < 14 ? 1 : 0;
    // Comes after the jaw flag has been set, because the tooth number is worked out from it.
    SetToothNumberFromFixture();
    SeatSelectedImplant(false);
    // The 3D view's placement builds the drawn meshes, bounds and guides
    // every view draws a placed implant from; the loader sets the pose after.
    if (PanoramaVolumeView* view = m_pPanoramaWidget ? m_pPanoramaWidget->GetVolumeView() : nullptr) {
        view->PlaceSelectedFixture();
        if (abutment)
            view->PlaceSelectedAbutment();
    }
    return abutment;
}

// Needs the fixture still selected and m_crownSetting.m_strID filled in by the caller, since
// loading does not derive the crown's tooth. The seat is set before the 3D view places the crown.
bool PanoramaManager::AddCrownOnLoad()
{
    if (!PlacePart(PartKind::Crown, true))
        return false;
    SeatSelectedImplant(true);
    if (PanoramaVolumeView* view = m_pPanoramaWidget ? m_pPanoramaWidget->GetVolumeView() : nullptr)
        view->PlaceSelectedCrown();
    return true;
}

void PanoramaManager::SeatSelectedImplant(bool crown)
{
    // The 3D view builds the drawn meshes and manipulators when it places the
    // implant; the seats on the fixture are the manager's.
    solvaneApp* app = GetApp();
    const int i = app->m_nSelectedFixture;
    // An abutment entry is required for the crown too, because the crown's seat is worked out from
    // both the fixture and the abutment below it.
    if (!HasImplant(app, i, true))
        return;
    if (!crown)
        app->m_vecAbutments[size_t(i)].m_vPosition = GetAbutmentOffset(i);
    else if (i < int(app->m_vecCrowns.size()))
        app->m_vecCrowns[size_t(i)].m_vPosition = GetCrownOffset(i);
}

QStringList PanoramaManager::TakeLoadProblems()
{
    // The swap empties the member, so a problem is handed out once and does not appear again after
    // the next load.
    QStringList problems;
    problems.swap(m_loadProblems);
    return problems;
}

void PanoramaManager::ReportLoadProblems()
{
    const QStringList problems = TakeLoadProblems();
    if (problems.isEmpty())
        return;
    solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Load Failed"),
                         tr("These implants of the plan could not be re-created:") + QLatin1Char('\n')
                             + problems.join(QLatin1Char('\n')));
}

// Takes back an implant that was added but not yet set down. True means an implant was removed and
// the views redrawn; keyPressEvent relies on this to decide whether Escape has done its work.
bool PanoramaManager::CancelPlacement()
{
    solvaneApp* app = GetApp();
    if (!m_bPlacing || !app)
        return false;
    // Cleared before the checks, so the placing state ends even when no unplaced fixture is
    // selected. A fixture with m_bPlaced at 1 is kept.
    m_bPlacing = false;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || app->m_vecFixtures[size_t(s)].m_bPlaced == 1)
        return false;
    // The id is read before the removal, because the entry is gone afterwards. It is needed to
    // drop the implant's steps from the history, which would otherwise refer to an implant that no
    // longer exists.
    const int implantId = app->m_vecFixtures[size_t(s)].m_nImplantId;
    if (!RemoveImplant(s))
        return false;
    m_placementHistory.DropImplant(implantId);
    UpdateViews(0, 0, 0);
    return true;
}

// Takes implant i out of the three lists and frees its tooth. The histories and the views are left
// to the caller, which lets undo use it as a plain step.
bool PanoramaManager::RemoveImplant(int i)
{
    solvaneApp* app = GetApp();
    if (!HasImplant(app, i, false))
        return false;
    bool known = false;
    const int tooth = app->m_vecFixtures[size_t(i)].m_info.m_strID.toInt(&known);
    // The same index leaves every list, so the later implants move down together and their parts
    // still match. The abutment and crown lists may end before i, which is why they are tested.
    app->m_vecFixtures.erase(app->m_vecFixtures.begin() + i);
    if (i < int(app->m_vecAbutments.size()))
        app->m_vecAbutments.erase(app->m_vecAbutments.begin() + i);
    if (i < int(app->m_vecCrowns.size()))
        app->m_vecCrowns.erase(app->m_vecCrowns.begin() + i);
    app->m_nSelectedFixture = -1;
    bool still = false;
    // Another implant may carry the same tooth index; the tooth then stays marked as occupied.
    for (const FixtureObject& f : app->m_vecFixtures)
        still = still || f.m_info.m_strID == QString::number(tooth);
    // Without the known flag, an id that is not a number would read as 0 and free tooth 0 by
    // mistake.
    if (known && !still && tooth >= 0 && tooth < int(m_toothOccupied.size()))
        m_toothOccupied[size_t(tooth)] = false;
    return true;
}

// Brings back a removed implant for undo or redo: the parts are loaded again from the catalogue by
// the recorded keys, then the recorded id and pose replace what loading set. It overwrites the
// fixture, abutment and crown settings.
bool PanoramaManager::PlaceFromRecord(const ImplantAddUndoState& r, int implantId, int toothIndex)
{
    solvaneApp* app = GetApp();
    if (!app || toothIndex < 0 || toothIndex >= 28)
        return false;
    // The plan-load path, from the keys the record kept.
    m_fixtureSetting.m_strID = QString::number(toothIndex);
    m_fixtureSetting.m_strProduct = r.fixtureProduct;
    m_fixtureSetting.m_strPlatform = r.fixturePlatform;
    m_fixtureSetting.m_strBody = r.fixtureBody;
    m_fixtureSetting.m_strLength = r.fixtureLength;
    m_abutmentSetting.m_strProduct = r.abutmentProduct;
    m_abutmentSetting.m_strPlatform = r.abutmentPlatform;
    m_abutmentSetting.m_strAngle = r.abutmentAngle;
    m_abutmentSetting.m_strLength = r.abutmentLength;
    // The number of problems noted so far. Lines added while re-creating the implant are cut off
    // again below, so they do not turn up in the report of a plan load.
    const int problems = m_loadProblems.size();
    const size_t before = app->m_vecFixtures.size();
    AddFixtureOnLoad();
    const int i = app->m_nSelectedFixture;
    // The return value of AddFixtureOnLoad cannot be used, as it is also false when only the
    // abutment failed. The fixture is there if the list grew by exactly one and the new last entry
    // is selected.
    if (app->m_vecFixtures.size() != before + 1 || i != int(before)) {
        m_loadProblems = m_loadProblems.mid(0, problems);
        return false;
    }
    FixtureObject& f = app->m_vecFixtures[size_t(i)];
    // The old id is given back so that other steps of the history find this implant again through
    // FixtureIndexOf.
    f.m_nImplantId = implantId;
    // The pose is set after AddFixtureOnLoad because placing in the 3D view comes first and the
    // recorded pose has to win. The same goes for the abutment position below.
    f.m_vPosition = r.pose.m_vPosition;
    f.m_matRotation = r.pose.m_matRotation;
    f.m_vAxisX = r.pose.m_vDirX;
    f.m_vAxisY = r.pose.m_vDirY;
    f.m_vAxisZ = r.pose.m_vDirZ;
    f.m_bPlaced = 1;
    if (i < int(app->m_vecAbutments.size()))
        app->m_vecAbutments[size_t(i)].m_vPosition = r.abutmentPosition;
    m_crownSetting.m_strID = QString::number(ImplantSeat::ToothNumber(toothIndex, toothIndex < 14));
    // The result is not checked: the implant counts as restored even when its crown could not be
    // loaded.
    AddCrownOnLoad();
    m_loadProblems = m_loadProblems.mid(0, problems);
    m_toothOccupied[size_t(toothIndex)] = true;
    // Runs last because the outlines are computed from the pose, which must be the recorded one by
    // now.
    ProjectToPanorama(*app, i);
    return true;
}

// ---------------------------------------------------------------- tools, cursors, broadcasts

namespace {

// The hot spot is the pixel of the image that points, counted from its upper left corner. The
// annotation and measure cursors use (0, 20), the others (0, 0).
QCursor ResourceCursor(const char* file, int hotX, int hotY)
{
    return QCursor(QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/") + QLatin1String(file)),
                   hotX, hotY);
}

void MarkToolActive()
{
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 1;
}

} // namespace

void PanoramaManager::SetToolAngle4Point()
{
    m_bAnnotationMode = true;
    m_bLineProfileMode = false;
    m_nToolKind = 6;
    MarkToolActive();
}

// 3D distance and 3D angle exclude each other, so this setter and SetTool3DAngle each switch the
// other's flag off. m_nToolKind is 9 here and 10 there.
void PanoramaManager::SetTool3DDistance()
{
    m_bAnnotationMode = true;
    m_b3DDistance = true;
    m_b3DAngle = false;
    m_nToolKind = 9;
    MarkToolActive();
}

void PanoramaManager::SetTool3DAngle()
{
    m_bAnnotationMode = true;
    m_b3DAngle = true;
    m_b3DDistance = false;
    m_nToolKind = 10;
    MarkToolActive();
}

// Lists the views a measuring cursor applies to: the panorama first, then the implant slices in
// work space 2 or the panorama space's slices elsewhere. Entries may be null, so callers test each
// one.
std::vector<QWidget*> PanoramaManager::MeasureViews() const
{
    const PanoramaWidget* w = m_pPanoramaWidget;
    std::vector<QWidget*> views;
    if (!w)
        return views;
    views.push_back(static_cast<QWidget*>(w->GetPanoramaView()));
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 2) {
        for (ImplantSliceView* v : ImplantSliceViews(m_pPanoramaWidget))
            views.push_back(v);
        return views;
    }
    for (QWidget* v : PanoramaSpaceSliceViews())
        views.push_back(v);
    return views;
}

std::vector<QWidget*> PanoramaManager::PanoramaSpaceSliceViews() const
{
    const PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return {};
    // Five fixed places, with null for a view that does not exist; nothing is filtered out here.
    return {static_cast<QWidget*>(w->GetAxialView()), static_cast<QWidget*>(w->GetTangentView()),
            static_cast<QWidget*>(w->GetCrossSection0View()), static_cast<QWidget*>(w->GetCrossSection1View()),
            static_cast<QWidget*>(w->GetCrossSection2View())};
}

void PanoramaManager::SetAnnotationCursor()
{
    if (!m_pPanoramaWidget)
        return;
    // The 3D view is given the plain arrow, so a special cursor left by an earlier tool does not
    // stay on it.
    if (QWidget* v = static_cast<QWidget*>(m_pPanoramaWidget->GetVolumeView()))
        v->setCursor(Qt::ArrowCursor);
    const QCursor c = ResourceCursor("Mouse_Annotation.png", 0, 20);
    for (QWidget* v : MeasureViews())
        if (v)
            v->setCursor(c);
}

void PanoramaManager::SetMeasureCursor()
{
    if (!m_pPanoramaWidget)
        return;
    if (QWidget* v = static_cast<QWidget*>(m_pPanoramaWidget->GetVolumeView()))
        v->setCursor(Qt::ArrowCursor);
    const QCursor c = ResourceCursor("Mouse_Measure_.png", 0, 20);
    for (QWidget* v : MeasureViews())
        if (v)
            v->setCursor(c);
}

void PanoramaManager::SetRotationCursor()
{
    if (QWidget* v = m_pPanoramaWidget ? static_cast<QWidget*>(m_pPanoramaWidget->GetVolumeView()) : nullptr)
        v->setCursor(ResourceCursor("Mouse_3DRotation.png", 0, 0));
}

void PanoramaManager::SetPanningCursor(QWidget* view)
{
    if (view)
        view->setCursor(ResourceCursor("Mouse_Panning.png", 0, 0));
}

void PanoramaManager::SetZoomCursur()
{
    // Sets the cursor on the manager itself. In Qt a child widget without a cursor of its own
    // shows its parent's, while a view that has been given one keeps it.
    setCursor(ResourceCursor("Mouse_Enlargement_.png", 0, 0));
}

void PanoramaManager::SetCaptureCursor()
{
    if (!m_pPanoramaWidget)
        return;
    const QCursor c = ResourceCursor("Mouse_Capture.png", 0, 0);
    // Unlike the annotation and measure cursors, the capture cursor is shown on the 3D view as
    // well.
    if (QWidget* v = static_cast<QWidget*>(m_pPanoramaWidget->GetVolumeView()))
        v->setCursor(c);
    for (QWidget* v : MeasureViews())
        if (v)
            v->setCursor(c);
}

void PanoramaManager::ResetCursors()
{
    if (!m_pPanoramaWidget)
        return;
    // Both work spaces' views: a tool armed in one may end in the other.
    std::vector<QWidget*> views = {static_cast<QWidget*>(m_pPanoramaWidget->GetVolumeView()),
                                   static_cast<QWidget*>(m_pPanoramaWidget->GetPanoramaView())};
    for (QWidget* v : PanoramaSpaceSliceViews())
        views.push_back(v);
    for (ImplantSliceView* v : ImplantSliceViews(m_pPanoramaWidget))
        views.push_back(v);
    for (QWidget* v : views)
        if (v)
            v->setCursor(Qt::ArrowCursor);
}

void PanoramaManager::ReinitViewDevices()
{
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    if (w->GetPanoramaView())
        w->GetPanoramaView()->InitDevice();
    if (w->GetVolumeView())
        w->GetVolumeView()->InitDevice();
    if (w->GetAxialView())
        w->GetAxialView()->InitDevice();
    if (w->GetTangentView())
        w->GetTangentView()->InitDevice();
    if (w->GetSuperPano())
        w->GetSuperPano()->InitDevice();
    for (CrossSectionView* v : SectionViews(w))
        v->InitDevice();
    if (w->GetAdjVolumeView())
        w->GetAdjVolumeView()->InitDevice();
    for (ImplantPerspectiveView* v : {static_cast<ImplantPerspectiveView*>(w->GetImplantDensityView()),
                                      static_cast<ImplantPerspectiveView*>(w->GetImplantModelView())})
        if (v)
            v->InitDevice();
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(w->GetImplantAxialView()),
                                static_cast<ImplantSliceView*>(w->GetImplantCoronalView()),
                                static_cast<ImplantSliceView*>(w->GetImplantSagitalView())})
        if (v)
            v->InitDevice();
}

void PanoramaManager::UpdateHoverCursor(QPoint pt)
{
    PanoramaView* panorama = nullptr;
    PanoramaSuperPano* superPano = nullptr;
    const solvaneApp* app = GetApp();
    // Work space 3 has its own panel with its own panorama views, so the hover is worked out there
    // and not on this manager's widget.
    if (app && app->m_nWorkspace == 3) {
        CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
        if (CrossSectionWidget* w = c ? c->GetCrossSectionWidget() : nullptr) {
            panorama = w->GetPanoramaView();
            superPano = w->GetSuperPano();
        }
    } else if (m_pPanoramaWidget) {
        panorama = m_pPanoramaWidget->GetPanoramaView();
        superPano = m_pPanoramaWidget->GetSuperPano();
    }
    if (!panorama)
        return;
    panorama->UpdateHoverState(pt);
    // The marks are those of the view the panel shows: the super-panorama's
    // only where it stands in place of the panorama.
    if (superPano && superPano->isVisible() && !panorama->isVisible())
        superPano->UpdateHoverState(pt);
    // Follows the hover updates, so the cursor is chosen for the present pointer position and not
    // for the previous one.
    panorama->UpdateLineCursor();
    if (superPano)
        superPano->setCursor(panorama->cursor());
    if (m_bAnnotationMode)
        panorama->setCursor(ResourceCursor("Mouse_Annotation.png", 0, 20));
}

void PanoramaManager::ClearHoverFlags()
{
    const solvaneApp* app = GetApp();
    // In work space 3 the flags belong to the cross-section manager's panel, and this panel's are
    // left alone.
    if (app && app->m_nWorkspace == 3) {
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            c->ClearHoverFlags();
        return;
    }
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    if (w->GetAxialView())
        w->GetAxialView()->m_bHovered = 0;
    if (w->GetAdjVolumeView())
        w->GetAdjVolumeView()->m_bHovered = 0;
    // Else its frame stayed lit once it had been pointed at.
    if (w->GetVolumeView())
        w->GetVolumeView()->m_bHovered = 0;
    for (PanoramaImageView* v : {static_cast<PanoramaImageView*>(w->GetPanoramaView()),
                                 static_cast<PanoramaImageView*>(w->GetTangentView()),
                                 static_cast<PanoramaImageView*>(w->GetSuperPano())})
        if (v)
            v->m_bHovered = 0;
    for (CrossSectionView* v : SectionViews(w))
        v->m_bHovered = 0;
    for (ImplantPerspectiveView* v : {static_cast<ImplantPerspectiveView*>(w->GetImplantDensityView()),
                                      static_cast<ImplantPerspectiveView*>(w->GetImplantModelView())})
        if (v)
            v->m_bHover = 0;
    for (ImplantSliceView* v : ImplantSliceViews(w))
        v->m_bHovered = 0;
}

void PanoramaManager::ClearCaptureMarks()
{
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    using viewframe::ClearCaptureMark;
    if (PanoramaVolumeView* v = w->GetVolumeView())
        ClearCaptureMark(v, v->m_bCaptureHighlight);
    if (PanoramaAxialView* v = w->GetAxialView())
        ClearCaptureMark(v, v->m_bCaptureTarget);
    if (PanoramaAdjVolumeView* v = w->GetAdjVolumeView())
        ClearCaptureMark(v, v->m_bCaptureTarget);
    for (PanoramaImageView* v : {static_cast<PanoramaImageView*>(w->GetPanoramaView()),
                                 static_cast<PanoramaImageView*>(w->GetTangentView()),
                                 static_cast<PanoramaImageView*>(w->GetSuperPano())})
        if (v)
            ClearCaptureMark(v, v->m_bCaptureTarget);
    for (CrossSectionView* v : SectionViews(w))
        ClearCaptureMark(v, v->m_bCaptureArmed);
    for (ImplantPerspectiveView* v : {static_cast<ImplantPerspectiveView*>(w->GetImplantDensityView()),
                                      static_cast<ImplantPerspectiveView*>(w->GetImplantModelView())})
        if (v)
            ClearCaptureMark(v, v->m_bCaptureTarget);
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(w->GetImplantAxialView()),
                                static_cast<ImplantSliceView*>(w->GetImplantCoronalView()),
                                static_cast<ImplantSliceView*>(w->GetImplantSagitalView())})
        if (v)
            ClearCaptureMark(v, v->m_bCaptureTarget);
}

void PanoramaManager::ClearAnnotations()
{
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    if (w->GetVolumeView())
        w->GetVolumeView()->ClearAnnotations();
    if (w->GetAxialView())
        w->GetAxialView()->ClearAnnotations();
    if (w->GetTangentView())
        w->GetTangentView()->ClearAnnotations();
    if (w->GetPanoramaView())
        w->GetPanoramaView()->ClearAnnotations();
    for (CrossSectionView* v : SectionViews(w))
        v->ClearAnnotations();
    for (ImplantSliceView* v : ImplantSliceViews(w))
        v->Measure().ClearAnnotations();
}

// Covers the 3D, axial, tangent, panorama, super-panorama and section views. The implant views are
// not touched here.
void PanoramaManager::ResetViewports()
{
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    if (w->GetVolumeView())
        w->GetVolumeView()->ResetViewport();
    if (w->GetAxialView())
        w->GetAxialView()->ResetCamera();
    if (w->GetTangentView())
        w->GetTangentView()->ResetViewport();
    if (w->GetPanoramaView())
        w->GetPanoramaView()->ResetViewport();
    if (w->GetSuperPano())
        w->GetSuperPano()->ResetViewport();
    for (CrossSectionView* v : SectionViews(w))
        v->ResetCamera();
}

// Adds up the same views that ClearAnnotations empties, so a view added to one belongs in the
// other too.
int PanoramaManager::GetAnnotationCount() const
{
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return 0;
    int count = 0;
    if (w->GetPanoramaView())
        count += w->GetPanoramaView()->Measure().CountAnnotations();
    if (w->GetAxialView())
        count += w->GetAxialView()->m_measure.CountAnnotations();
    if (w->GetVolumeView())
        count += int(w->GetVolumeView()->m_vecMeasurements.size());
    if (w->GetTangentView())
        count += w->GetTangentView()->Measure().CountAnnotations();
    for (CrossSectionView* v : SectionViews(w))
        count += v->CountAnnotations();
    for (ImplantSliceView* v : ImplantSliceViews(w))
        count += v->Measure().CountAnnotations();
    return count;
}

void PanoramaManager::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    // One press of Escape ends one thing: when it has taken back an unplaced implant, the tool
    // state is left as it is, and another press resets the tool.
    if (CancelPlacement())
        return;
    if (MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
        tool->ResetToolStateOnEscape();
}

// Found here, where the panel that holds the curve is known.
const PanoramaCurveState* PanoramaManager::WorkspaceCurve()
{
    // Any link of this chain may be missing, and the result is then null, which callers must test.
    // The pointer leads into the axial view, which keeps owning the curve, so it must not be held
    // beyond the life of that view.
    PanoramaManager* manager = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
    PanoramaWidget* panel = manager ? manager->GetPanoramaWidget() : nullptr;
    PanoramaAxialView* axial = panel ? panel->GetAxialView() : nullptr;
    return axial ? &axial->m_curve : nullptr;
}
