/*
 * Carries a plan between its plain-value form and the running program. GatherProjectPlan copies
 * the app's lists and the state of the open views into a ProjectPlan, and ApplyPlanParts puts such
 * a plan back, having the panorama manager re-create the implants and then overwriting their pose
 * with the saved one. ApplyPlanParts appends nerves and fixtures to the app's lists, so
 * ResetPlanState has to empty them first. Both directions reach the measurement lists through
 * tabLists, so a view it does not know is neither gathered nor restored. A part that cannot be
 * restored is logged and added to the caller's list while the rest goes on.
 */
#include "Project/ProjectPlanApply.h"

#include "Views/Common/ViewCamera.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection3View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection5View.h"
#include "Views/CrossSection/CrossSection6View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <map>

namespace solvane {

namespace {

// Null when the work space is not open, so callers test one pointer instead of the manager and
// then its widget.
PanoramaWidget* panoPanel(const PlanWorkspaces& ws)
{
    return ws.pano ? ws.pano->GetPanoramaWidget() : nullptr;
}

MPRWidget* mprPanel(const PlanWorkspaces& ws)
{
    return ws.mpr ? ws.mpr->GetMPRWidget() : nullptr;
}

using MeasureList = std::vector<MeasurementRecord>;

// For views that keep their list behind Measure(). The result points into the view itself, so
// clearing or appending through it changes what the view holds, and it must not outlive the view.
template <class View>
MeasureList* listOf(View* view)
{
    return view ? &view->Measure().m_vecMeasurements : nullptr;
}

// A tab's measurement lists in the order PlanTabViewNames gives its views;
// null for a view whose work space is not open.
std::vector<MeasureList*> tabLists(const PlanWorkspaces& ws, int tab)
{
    // Starts with one null entry per name, so the result has the same length and order as the
    // names even when no work space is open. Callers rely on this to use one index for both.
    const std::vector<QString>& names = PlanTabViewNames(tab);
    std::vector<MeasureList*> lists(names.size(), nullptr);
    // Finds the slot by name, so the calls below may come in any order. A name that
    // PlanTabViewNames does not give for this tab is dropped without a message, and its view is
    // then neither gathered nor restored.
    const auto put = [&](const char* name, MeasureList* list) {
        const auto at = std::find(names.begin(), names.end(), QLatin1String(name));
        if (at != names.end())
            lists[size_t(at - names.begin())] = list;
    };
    // For views that hold the list as a member of their own, without the Measure() object that
    // listOf goes through.
    const auto axial = [](auto* view) { return view ? &view->m_vecMeasurements : nullptr; };
    if (tab == PlanTabMpr) {
        if (MPRWidget* w = mprPanel(ws)) {
            put("AxialView", axial(w->GetAxialView()));
            put("SagittalView", axial(w->GetSagittalView()));
            put("CoronalView", axial(w->GetCoronalView()));
        }
    } else if (tab == PlanTabImplant) {
        if (PanoramaWidget* w = panoPanel(ws)) {
            put("AxialView", axial(w->GetAxialView()));
            put("VolumeView", axial(w->GetVolumeView()));
            put("TangentView", listOf(w->GetTangentView()));
            put("CS0View", listOf(w->GetCrossSection0View()));
            put("CS1View", listOf(w->GetCrossSection1View()));
            put("CS2View", listOf(w->GetCrossSection2View()));
            put("PanoView", listOf(w->GetPanoramaView()));
            put("ImplantAxialView", listOf(w->GetImplantAxialView()));
            put("ImplantCoronalView", listOf(w->GetImplantCoronalView()));
            put("ImplantSagittalView", listOf(w->GetImplantSagitalView()));
        }
    } else if (tab == PlanTabCross) {
        if (CrossSectionWidget* w = ws.cross ? ws.cross->GetCrossSectionWidget() : nullptr) {
            put("AxialView", axial(w->GetAxialView()));
            put("PanoView", listOf(w->GetPanoramaView()));
            put("CS0View", listOf(w->GetCrossSection0View()));
            put("CS1View", listOf(w->GetCrossSection1View()));
            put("CS2View", listOf(w->GetCrossSection2View()));
            put("CS3View", listOf(w->GetCrossSection3View()));
            put("CS4View", listOf(w->GetCrossSection4View()));
            put("CS5View", listOf(w->GetCrossSection5View()));
            put("CS6View", listOf(w->GetCrossSection6View()));
            put("CS7View", listOf(w->GetCrossSection7View()));
            put("CS8View", listOf(w->GetCrossSection8View()));
        }
    }
    return lists;
}

// The 3D view shows only 3D distances and angles; other views take any kind.
bool ViewShowsKind(const QString& view, int kind)
{
    // A plain distance on "VolumeView" gives false and a 3D distance gives true; on a view such as
    // "AxialView" both give true.
    const bool is3D = kind == kMeasureDistance3D || kind == kMeasureAngle3D;
    return view == QLatin1String("VolumeView") ? is3D : true;
}

// The tab's name for the messages to the user; the cross-section tab is the default case.
QString tabText(int tab)
{
    switch (tab) {
    case PlanTabImplant:
        return QCoreApplication::translate("ProjectFile", "panorama");
    case PlanTabMpr:
        return QCoreApplication::translate("ProjectFile", "MPR");
    default:
        return QCoreApplication::translate("ProjectFile", "cross-section");
    }
}

// Pairs the app's nerve history with its cursor, the form in which NerveEngine::ClearHistory takes
// them.
NerveEngine::History nerveHistory(solvaneApp& app)
{
    return NerveEngine::History{app.m_vecNerveHistory, app.m_nNerveHistoryCursor};
}

// Stores the first three rows one after the other, so m[1][3] lands at 1 * 4 + 3 = 7 and m[2][3]
// at 11, the last element. The fourth row is not kept.
void rotationToPlan(const gfx::Matrix& m, std::array<float, 12>& out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[size_t(r * 4 + c)] = m.m[r][c];
}

// The inverse of rotationToPlan, with the same index rule. The matrix's fourth row is not touched,
// so it stays as the re-created object has it.
void rotationFromPlan(const std::array<float, 12>& in, gfx::Matrix& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = in[size_t(r * 4 + c)];
}

// ApplyPlanParts tells success by whether the list has grown, so a failure that should make it
// return false has to go through here or be added to the list in another way.
void notApplied(QStringList& list, const QString& what)
{
    qWarning().noquote() << "Project load incomplete:" << what;
    list << what;
}

} // namespace

// With no viewer the default work spaces are returned. The managers are only borrowed from the
// viewer, which goes on owning them.
PlanWorkspaces PlanWorkspaces::Of(solvaneViewer* viewer)
{
    PlanWorkspaces ws;
    if (!viewer)
        return ws;
    ws.pano = viewer->GetPanoramaManager();
    ws.mpr = viewer->GetMPRManager();
    ws.cross = viewer->GetCrossSectionManager();
    ws.interlocked = viewer->GetInterlockMngr()->IsInterlocked();
    return ws;
}

// A panel or view that is not open leaves its part of the plan at the default values; gathering
// itself never fails.
ProjectPlan GatherProjectPlan(const solvaneApp& app, const PlanWorkspaces& ws, const QString& comment)
{
    ProjectPlan plan;
    plan.interlocked = ws.interlocked;
    plan.studyPath = app.m_strStudyPath;
    const bool hasStudy = !plan.studyPath.isEmpty();
    // Without a study path there is neither a crop nor a volume in the plan. The six crop values
    // are copied either way, so hasCrop decides whether they mean anything.
    plan.hasCrop = hasStudy && app.m_bCropEnabled != 0;
    for (int i = 0; i < 6; ++i)
        plan.cropPercent[size_t(i)] = app.m_fCropPercent[i];
    plan.hasVolume = hasStudy;
    if (const ViewCamera* camera = app.m_pCamera[0]) {
        plan.volumeCentre = camera->m_vCenter;
        plan.volumeRotation = camera->m_qRotation;
    }
    PanoramaWidget* pano = panoPanel(ws);
    if (pano && pano->GetVolumeView())
        plan.zoom = pano->GetVolumeView()->m_fZoom;

    for (const NerveCanal& canal : app.m_vecNerves) {
        PlanNerve nerve;
        // Runs over the volume points only, so both lists of the plan come out equally long, as
        // PlanNerve requires. With five volume points and three panorama points, the last two
        // panorama entries are zeros; panorama points beyond the fifth would be left out.
        for (size_t i = 0; i < canal.m_controlPoints.size(); ++i) {
            nerve.volumePoints.push_back(canal.m_controlPoints[i].m_vPos);
            // The panorama list runs in step; a shorter one gives zeros.
            nerve.panoPoints.push_back(i < canal.m_panoControlPoints.size() ? canal.m_panoControlPoints[i].m_vPos
                                                                            : gfx::Vec3());
        }
        nerve.radius = canal.m_fRadius;
        plan.nerves.push_back(std::move(nerve));
    }

    if (pano && pano->GetAxialView()) {
        for (const CurveControlPoint& p : pano->GetAxialView()->m_curve.m_vecControlPoints)
            plan.curvePoints.push_back(p.m_vWorld);
        plan.curveThickness = pano->GetAxialView()->m_curve.m_fThickness;
    }

    // Only placed parts: one still waiting for its double click has no pose
    // yet, and the reader would stand it in the plan as placed.
    for (size_t i = 0; i < app.m_vecFixtures.size(); ++i) {
        const FixtureObject& fo = app.m_vecFixtures[i];
        if (fo.m_bPlaced != 1)
            continue;
        PlanFixture f;
        // The slot in the app's list, not the place in the plan. With slots 0, 1 and 2 where slot
        // 1 is not yet placed, the plan holds two fixtures with indexes 0 and 2. Crowns find their
        // fixture by this number, so it must not be closed up.
        f.index = int(i);
        f.id = fo.m_info.m_strID;
        f.product = fo.m_info.m_strProduct;
        f.platform = fo.m_info.m_strPlatform;
        f.body = fo.m_info.m_strBody;
        f.length = fo.m_info.m_strLength;
        // Any value other than 1 is written as 0, so the plan holds only these two.
        f.displayAbutment = fo.m_info.m_bDisplayAbutment == 1 ? 1 : 0;
        // Abutments share the slot number of their fixture. When that list is shorter, the
        // abutment's texts stay empty.
        if (i < app.m_vecAbutments.size()) {
            const AbutmentObject& a = app.m_vecAbutments[i];
            f.abutProduct = a.m_info.m_strProduct;
            f.abutPlatform = a.m_info.m_strPlatform;
            f.abutAngle = a.m_info.m_strAngle;
            f.abutLength = a.m_info.m_strLength;
            f.abutmentPosition = a.m_vPosition;
        }
        f.position = fo.m_vPosition;
        rotationToPlan(fo.m_matRotation, f.rotation);
        f.xDir = fo.m_vAxisX;
        f.yDir = fo.m_vAxisY;
        f.zDir = fo.m_vAxisZ;
        plan.fixtures.push_back(std::move(f));
    }

    for (size_t i = 0; i < app.m_vecCrowns.size(); ++i) {
        const CrownObject& co = app.m_vecCrowns[i];
        if (co.m_bPlaced != 1)
            continue;
        PlanCrown c;
        // The same numbering as the fixtures' index, which is what ties the crown to its fixture
        // when the plan is applied.
        c.index = int(i);
        c.id = co.m_info.m_strID;
        // The lock and show flags are kept on the fixture in the crown's slot, not on the crown,
        // so they are read from there and written back there by ApplyPlanParts.
        if (i < app.m_vecFixtures.size()) {
            c.lockCrown = app.m_vecFixtures[i].m_bLockCrown == 1 ? 1 : 0;
            c.showCrown = app.m_vecFixtures[i].m_bShowCrown == 1 ? 1 : 0;
        }
        c.position = co.m_vPosition;
        rotationToPlan(co.m_matRotation, c.rotation);
        c.xDir = co.m_vAxisX;
        c.yDir = co.m_vAxisY;
        c.zDir = co.m_vAxisZ;
        plan.crowns.push_back(std::move(c));
    }

    plan.comment = comment;

    for (int t = 0; t < PlanTabCount; ++t) {
        const std::vector<MeasureList*> lists = tabLists(ws, t);
        const std::vector<QString>& names = PlanTabViewNames(t);
        PlanTab& tab = plan.tabs[size_t(t)];
        // Views that are closed or have no records are left out, and the tab counts as present
        // once one view has something to store.
        for (size_t v = 0; v < lists.size(); ++v) {
            if (!lists[v] || lists[v]->empty())
                continue;
            tab.present = true;
            PlanView view;
            view.name = names[v];
            // Each record gets an entry, including those of a kind the file does not store:
            // ToPlanRecord turns these into left-out positions, which keeps the later records at
            // their places.
            for (const MeasurementRecord& r : *lists[v])
                view.records.push_back(ToPlanRecord(r));
            tab.views.push_back(std::move(view));
        }
    }
    return plan;
}

// Has to run before ApplyPlanParts, which appends to these lists: otherwise the earlier plan's
// nerves and implants would stay beside the new ones. The managers' occupied teeth and pending
// placement are cleared as well, since they refer to the fixtures just removed.
void ResetPlanState(solvaneApp& app, const PlanWorkspaces& ws)
{
    app.m_vecNerves.clear();
    app.m_curNerve.Reset();
    app.m_vecFixtures.clear();
    app.m_vecAbutments.clear();
    app.m_vecCrowns.clear();
    // No fixture is selected; the bone density step of ApplyPlanParts runs only for a selection of
    // 0 or more.
    app.m_nSelectedFixture = -1;
    // A project opened, like a study, starts every history afresh.
    app.StartEditHistoriesAfresh(ws.pano);
    if (ws.pano) {
        std::fill(ws.pano->m_toothOccupied.begin(), ws.pano->m_toothOccupied.end(), false);
        // A fixture that waited for its double click went with the lists.
        ws.pano->m_bPlacing = false;
    }
}

// Returns true when this call added nothing to missing. A part that fails is reported and passed
// over, so on false the app holds whatever could be restored. The steps build on each other:
// crowns need their fixtures' slots, and the outlines need both the implants' poses and the
// rebuilt curve.
bool ApplyPlanParts(const ProjectPlan& plan, solvaneApp& app, const PlanWorkspaces& ws, QStringList& missing)
{
    // The caller's list may already hold entries. If it comes in with two and leaves with two, the
    // result is true; with three it is false.
    const int missingBefore = missing.size();

    // Nerve canals with their tubes, built as the views build them; the
    // history of earlier point moves names other canals and is dropped.
    for (const PlanNerve& nerve : plan.nerves) {
        NerveCanal canal;
        for (size_t i = 0; i < nerve.volumePoints.size(); ++i) {
            // One point object serves both lists and only its position changes between the two, so
            // the canal gets equally many volume and panorama points.
            NervePoint p;
            p.m_vPos = nerve.volumePoints[i];
            canal.m_controlPoints.push_back(p);
            p.m_vPos = i < nerve.panoPoints.size() ? nerve.panoPoints[i] : gfx::Vec3();
            canal.m_panoControlPoints.push_back(p);
        }
        canal.m_fRadius = nerve.radius;
        // Both tubes are built after the points and the radius are in place, and before the canal
        // is moved into the app's list, after which the local canal must not be used.
        NerveEngine::RebuildVolumeTube(canal, NerveEngine::TubeNormals::Face);
        NerveEngine::RebuildPanoramaTube(canal);
        app.m_vecNerves.push_back(std::move(canal));
    }
    NerveEngine::ClearHistory(nerveHistory(app));

    // Implants are re-created by the panorama work space from the saved
    // catalogue keys; what it cannot re-create it lists, and that list goes
    // into this one report (nothing of an earlier action is mixed in).
    PanoramaManager* manager = ws.pano;
    if (manager)
        manager->TakeLoadProblems();
    // Moves the manager's own messages into the report and says whether there were any. The
    // callers give their general message only when there were none, so one failure is not listed
    // twice. It uses manager without a test and may be called only where manager is known to be
    // set.
    const auto takeProblems = [&]() {
        const QStringList problems = manager->TakeLoadProblems();
        for (const QString& p : problems)
            notApplied(missing, p);
        return !problems.isEmpty();
    };
    std::map<int, int> placedAt; // a plan's fixture index to where it was placed
    for (const PlanFixture& f : plan.fixtures) {
        if (!manager) {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "fixture %1 (tooth %2, %3): the panorama work space is not open")
                                    .arg(f.index)
                                    .arg(f.id, f.product));
            continue;
        }
        // AddFixtureOnLoad takes no arguments: the fixture and abutment settings filled in here
        // are its input. Both are references into the manager and are reset first, so that no
        // field of the previous fixture carries over into this one.
        FixtureInfo& fixture = manager->m_fixtureSetting;
        fixture = FixtureInfo();
        fixture.m_strID = f.id;
        fixture.m_strProduct = f.product;
        fixture.m_strPlatform = f.platform;
        fixture.m_strBody = f.body;
        fixture.m_strLength = f.length;
        fixture.m_bDisplayAbutment = f.displayAbutment;
        AbutmentInfo& abut = manager->m_abutmentSetting;
        abut = AbutmentInfo();
        abut.m_strID = f.id;
        abut.m_strProduct = f.abutProduct;
        abut.m_strPlatform = f.abutPlatform;
        abut.m_strAngle = f.abutAngle;
        abut.m_strLength = f.abutLength;

        const size_t before = app.m_vecFixtures.size();
        const bool abutmentPlaced = manager->AddFixtureOnLoad();
        const bool told = takeProblems();
        const int i = app.m_nSelectedFixture;
        // The fixture counts as re-created only if the list grew by exactly one and the new last
        // slot is selected. With two fixtures before the call, that means three afterwards and a
        // selection of 2. Otherwise nothing is entered in placedAt, so a crown of this fixture is
        // reported as well.
        if (app.m_vecFixtures.size() != before + 1 || i != int(before)) {
            if (!told)
                notApplied(missing, QCoreApplication::translate("ProjectFile", "fixture %1 (tooth %2, %3): it could not be re-created")
                                        .arg(f.index)
                                        .arg(f.id, f.product));
            continue;
        }
        // A fixture stays in the plan without its abutment; only the abutment is reported.
        if (!abutmentPlaced && !told)
            notApplied(missing, QCoreApplication::translate("ProjectFile", "the abutment of fixture %1 (%2): it could not be re-created")
                                    .arg(f.index)
                                    .arg(f.abutProduct));
        // Slots close up when a fixture was missing or failed. Plan indexes 0 and 2 may end up in
        // slots 0 and 1, and the crown with index 2 then has to go to slot 1.
        placedAt[f.index] = i;
        FixtureObject& target = app.m_vecFixtures[size_t(i)];
        target.m_info.m_strID = f.id;
        target.m_info.m_bDisplayAbutment = f.displayAbutment;
        // The saved pose replaces whatever AddFixtureOnLoad gave the new object, so it can be
        // written only after that call.
        target.m_vPosition = f.position;
        rotationFromPlan(f.rotation, target.m_matRotation);
        target.m_vAxisX = f.xDir;
        target.m_vAxisY = f.yDir;
        target.m_vAxisZ = f.zDir;
        target.m_bPlaced = 1;
        if (abutmentPlaced && size_t(i) < app.m_vecAbutments.size()) {
            app.m_vecAbutments[size_t(i)].m_vPosition = f.abutmentPosition;
            app.m_vecAbutments[size_t(i)].m_bPlaced = 1;
        }
        // The tooth is marked only if the id is a whole number within the list. An id of "36"
        // marks entry 36 when the list has at least 37; an empty or non-numeric id leaves numeric
        // false and marks nothing. The sign is tested before the cast, which would turn a negative
        // number into a huge index.
        bool numeric = false;
        const int tooth = f.id.toInt(&numeric);
        if (numeric && tooth >= 0 && size_t(tooth) < manager->m_toothOccupied.size())
            manager->m_toothOccupied[size_t(tooth)] = true;
    }

    // Crowns belong to the fixture of their plan index, wherever that fixture
    // was placed; one whose fixture is missing is passed over.
    for (const PlanCrown& c : plan.crowns) {
        const auto at = placedAt.find(c.index);
        if (!manager || at == placedAt.end()) {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "crown %1 (tooth %2): its fixture was not placed").arg(c.index).arg(c.id));
            continue;
        }
        const int i = at->second;
        // AddCrownOnLoad takes no arguments either, so the selection and the crown setting are put
        // in place before it. The selection is not put back afterwards: the fixture of the last
        // crown tried stays selected, and the density step below uses it.
        app.m_nSelectedFixture = i;
        app.m_vecFixtures[size_t(i)].m_bLockCrown = c.lockCrown;
        app.m_vecFixtures[size_t(i)].m_bShowCrown = c.showCrown;
        manager->m_crownSetting = CrownInfo();
        manager->m_crownSetting.m_strID = c.id;
        const bool placed = manager->AddCrownOnLoad();
        const bool told = takeProblems();
        // The crown is expected in its fixture's slot, so a list too short to have that slot
        // counts as a failure too. The lock and show flags set above stay on the fixture in that
        // case.
        if (!placed || size_t(i) >= app.m_vecCrowns.size()) {
            if (!told)
                notApplied(missing, QCoreApplication::translate("ProjectFile", "crown %1 (tooth %2): it could not be re-created").arg(c.index).arg(c.id));
            continue;
        }
        CrownObject& target = app.m_vecCrowns[size_t(i)];
        target.m_vPosition = c.position;
        rotationFromPlan(c.rotation, target.m_matRotation);
        target.m_vAxisX = c.xDir;
        target.m_vAxisY = c.yDir;
        target.m_vAxisZ = c.zDir;
        target.m_bPlaced = 1;
    }
    // The panel's choosers wait for the implant work space to refill them.
    if (!placedAt.empty())
        app.m_bImplantsRestored = true;

    // The arch curve, rebuilt from its control points.
    PanoramaWidget* pano = panoPanel(ws);
    // Fewer than two points make no curve: the present one is left as it stands and nothing is
    // reported.
    if (plan.curvePoints.size() >= 2) {
        if (pano && pano->GetAxialView()) {
            PanoramaAxialView* axial = pano->GetAxialView();
            axial->m_curve.m_vecControlPoints.clear();
            for (const gfx::Vec3& p : plan.curvePoints) {
                CurveControlPoint cp;
                cp.m_vWorld = p;
                axial->m_curve.m_vecControlPoints.push_back(cp);
            }
            // The curve keeps its number of points apart from the list, so it has to be set along
            // with it.
            axial->m_curve.m_nControlPoints = int(plan.curvePoints.size());
            // The order matters: the reset sets a thickness of its own, so the saved one can be
            // put back only after it, and the rebuild comes last to work with the final value. A
            // saved thickness of 0 leaves the reset one in use.
            axial->ResetCurve(false);
            // The band the plan was made on; the reset one for older files.
            if (plan.curveThickness > 0.0f)
                axial->RestoreThickness(plan.curveThickness);
            axial->RebuildCurve(false);
        } else {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "the arch curve: the panorama work space is not open"));
        }
    }

    // The implants' outlines on the panorama, of their saved pose on the
    // curve as it now stands; without them the panorama views skip them.
    if (pano && pano->GetAxialView())
        for (int i = 0; i < int(app.m_vecFixtures.size()); ++i)
            ImplantProjection::ProjectImplant(pano->GetAxialView()->m_curve, app, i);
    // The selected fixture's bone density, sampled at its saved pose.
    if (pano && pano->GetImplantModelView() && app.m_nSelectedFixture >= 0
        && app.m_nSelectedFixture < int(app.m_vecFixtures.size()))
        pano->GetImplantModelView()->BuildDensityCylinder();

    // Measurements and annotations back into the same views' lists; a list
    // the plan does not name is emptied, as the plan replaces them all. The
    // 3D view also drops a measurement it was still drawing.
    if (pano && pano->GetVolumeView())
        pano->GetVolumeView()->ClearAnnotations();
    for (int t = 0; t < PlanTabCount; ++t) {
        const std::vector<MeasureList*> lists = tabLists(ws, t);
        const std::vector<QString>& names = PlanTabViewNames(t);
        for (MeasureList* list : lists)
            if (list)
                list->clear();
        for (const PlanView& view : plan.tabs[size_t(t)].views) {
            const auto named = std::find(names.begin(), names.end(), view.name);
            // Null in two cases: the tab has no view of that name, or the view is not open. Both
            // end in the same message below.
            MeasureList* list = named == names.end() ? nullptr : lists[size_t(named - names.begin())];
            // Counts the stored records that could not be put back, for one message per view. If a
            // plan gives "VolumeView" three complete 3D distances and two texts, the three go into
            // the list and the message says 2.
            int unread = 0;
            for (const PlanRecord& r : view.records) {
                // A slot the file counts but stores no record for (line profiles).
                if (PlanRecordPointCount(r.kind) < 0)
                    continue;
                // The tests run from left to right, so a record is converted only when there is a
                // list to take it and the view shows its kind. A record that FromPlanRecord
                // refuses counts as unread as well.
                MeasurementRecord m;
                if (list && ViewShowsKind(view.name, r.kind) && FromPlanRecord(r, m))
                    list->push_back(std::move(m));
                else
                    ++unread;
            }
            // Left-out positions are not counted, so a view that has nothing else gives no
            // message.
            if (unread == 0)
                continue;
            if (!list)
                notApplied(missing, QCoreApplication::translate("ProjectFile", "%1 measurement(s) of the %2 view %3: that view is not open or keeps no measurements")
                                        .arg(unread)
                                        .arg(tabText(t), view.name));
            else
                notApplied(missing, QCoreApplication::translate("ProjectFile", "%1 measurement(s) of the %2 view %3: of a kind this version cannot show")
                                        .arg(unread)
                                        .arg(tabText(t), view.name));
        }
    }

    // The 3D pose and zoom last, once nothing else can reset them.
    if (plan.hasVolume) {
        // Slot 0 is the camera GatherProjectPlan reads the pose from. A plan without a volume
        // leaves both the pose and the zoom as they are.
        if (ViewCamera* camera = app.m_pCamera[0]) {
            camera->m_vCenter = plan.volumeCentre;
            camera->m_qRotation = plan.volumeRotation;
        }
        if (pano && pano->GetVolumeView())
            pano->GetVolumeView()->m_fZoom = plan.zoom;
    }
    return missing.size() == missingBefore;
}

} // namespace solvane
