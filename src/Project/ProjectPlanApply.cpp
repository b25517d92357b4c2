#include "Project/ProjectPlanApply.h"

#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/ViewCamera.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QCoreApplication>
#include <QDebug>

namespace solvane {

namespace {

PanoramaWidget* panoPanel(const PlanWorkspaces& ws)
{
    return ws.pano ? ws.pano->GetPanoramaWidget() : nullptr;
}

MPRWidget* mprPanel(const PlanWorkspaces& ws)
{
    return ws.mpr ? ws.mpr->GetMPRWidget() : nullptr;
}

// The MPR views' lists in the order the tab names them.
std::vector<std::vector<MeasurementRecord>*> mprLists(const PlanWorkspaces& ws)
{
    MPRWidget* w = mprPanel(ws);
    if (!w || !w->GetAxialView() || !w->GetSagittalView() || !w->GetCoronalView())
        return {};
    return {&w->GetAxialView()->m_vecMeasurements, &w->GetSagittalView()->m_vecMeasurements,
            &w->GetCoronalView()->m_vecMeasurements};
}

void rotationToPlan(const gfx::Matrix& m, std::array<float, 12>& out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[size_t(r * 4 + c)] = m.m[r][c];
}

void rotationFromPlan(const std::array<float, 12>& in, gfx::Matrix& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = in[size_t(r * 4 + c)];
}

void notApplied(QStringList& list, const QString& what)
{
    qWarning().noquote() << "Project load incomplete:" << what;
    list << what;
}

} // namespace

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

ProjectPlan GatherProjectPlan(const solvaneApp& app, const PlanWorkspaces& ws, const QString& comment)
{
    ProjectPlan plan;
    plan.interlocked = ws.interlocked;
    plan.studyPath = app.m_strStudyPath;
    const bool hasStudy = !plan.studyPath.isEmpty();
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
        for (size_t i = 0; i < canal.m_controlPoints.size(); ++i) {
            nerve.volumePoints.push_back(canal.m_controlPoints[i].m_vPos);
            // The panorama list runs in step; a shorter one gives zeros.
            nerve.panoPoints.push_back(i < canal.m_panoControlPoints.size() ? canal.m_panoControlPoints[i].m_vPos
                                                                            : gfx::Vec3());
        }
        nerve.radius = canal.m_fRadius;
        plan.nerves.push_back(std::move(nerve));
    }

    if (pano && pano->GetAxialView())
        for (const CurveControlPoint& p : pano->GetAxialView()->m_curve.m_vecControlPoints)
            plan.curvePoints.push_back(p.m_vWorld);

    for (size_t i = 0; i < app.m_vecFixtures.size(); ++i) {
        const FixtureObject& fo = app.m_vecFixtures[i];
        PlanFixture f;
        f.index = int(i);
        f.id = fo.m_info.m_strID;
        f.product = fo.m_info.m_strProduct;
        f.platform = fo.m_info.m_strPlatform;
        f.body = fo.m_info.m_strBody;
        f.length = fo.m_info.m_strLength;
        f.displayAbutment = fo.m_info.m_bDisplayAbutment == 1 ? 1 : 0;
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
        PlanCrown c;
        c.index = int(i);
        c.id = co.m_info.m_strID;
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

    // The MPR views keep their lists; the panorama and cross-section views
    // have none in this build, so their tabs carry nothing yet.
    const std::vector<std::vector<MeasurementRecord>*> lists = mprLists(ws);
    PlanTab& mprTab = plan.tabs[PlanTabMpr];
    const std::vector<QString>& names = PlanTabViewNames(PlanTabMpr);
    for (size_t v = 0; v < lists.size(); ++v) {
        if (lists[v]->empty())
            continue;
        mprTab.present = true;
        PlanView view;
        view.name = names[v];
        for (const MeasurementRecord& r : *lists[v])
            view.records.push_back(ToPlanRecord(r));
        mprTab.views.push_back(std::move(view));
    }
    return plan;
}

void ResetPlanState(solvaneApp& app, const PlanWorkspaces& ws)
{
    app.m_vecNerves.clear();
    app.m_curNerve.Reset();
    app.m_vecFixtures.clear();
    app.m_vecAbutments.clear();
    app.m_vecCrowns.clear();
    app.m_nSelectedFixture = -1;
    if (ws.pano)
        std::fill(ws.pano->m_toothOccupied.begin(), ws.pano->m_toothOccupied.end(), false);
}

bool ApplyPlanParts(const ProjectPlan& plan, solvaneApp& app, const PlanWorkspaces& ws, QStringList& missing)
{
    const int missingBefore = missing.size();

    // Nerve canals: their points go back whole. Their samples and tubes are
    // built by the panorama view's nerve point adders, which this build
    // lacks, so the canals are not drawn until they are edited.
    for (const PlanNerve& nerve : plan.nerves) {
        NerveCanal canal;
        for (size_t i = 0; i < nerve.volumePoints.size(); ++i) {
            NervePoint p;
            p.m_vPos = nerve.volumePoints[i];
            canal.m_controlPoints.push_back(p);
            p.m_vPos = i < nerve.panoPoints.size() ? nerve.panoPoints[i] : gfx::Vec3();
            canal.m_panoControlPoints.push_back(p);
        }
        canal.m_fRadius = nerve.radius;
        app.m_vecNerves.push_back(std::move(canal));
    }
    if (!plan.nerves.empty())
        notApplied(missing, QCoreApplication::translate("ProjectFile", "the tubes of %1 nerve canal(s): their points are restored, but this version "
                               "cannot rebuild a canal's tube")
                                .arg(plan.nerves.size()));

    // Fixtures with their abutments, looked up in the catalogue as placed.
    bool toothFlagsMissing = false;
    for (const PlanFixture& f : plan.fixtures) {
        FixtureInfo info;
        info.m_strID = f.id;
        info.m_strProduct = f.product;
        info.m_strPlatform = f.platform;
        info.m_strBody = f.body;
        info.m_strLength = f.length;
        info.m_bDisplayAbutment = f.displayAbutment;
        AbutmentInfo abut;
        abut.m_strProduct = f.abutProduct;
        abut.m_strPlatform = f.abutPlatform;
        abut.m_strAngle = f.abutAngle;
        abut.m_strLength = f.abutLength;
        if (ws.pano) {
            ws.pano->m_fixtureSetting.m_strID = f.id;
            ws.pano->m_fixtureSetting.m_strProduct = f.product;
            ws.pano->m_fixtureSetting.m_strPlatform = f.platform;
            ws.pano->m_fixtureSetting.m_strBody = f.body;
            ws.pano->m_fixtureSetting.m_strLength = f.length;
            ws.pano->m_fixtureSetting.m_bDisplayAbutment = f.displayAbutment;
        }
        const size_t before = app.m_vecFixtures.size();
        if (!app.AddFixture(info) || app.m_vecFixtures.size() != before + 1) {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "fixture %1 (tooth %2, %3): not found in the implant catalogue")
                                    .arg(f.index)
                                    .arg(f.id, f.product));
            continue;
        }
        FixtureObject& placed = app.m_vecFixtures.back();
        placed.m_info.m_bDisplayAbutment = f.displayAbutment;
        // The catalogue's own record of the abutment the file names: the file
        // keeps product, platform, angle and length only.
        for (const AbutmentInfo& e : app.m_vecAbutmentCatalog)
            if (e.m_strProduct == abut.m_strProduct && e.m_strPlatform == abut.m_strPlatform
                && e.m_strAngle == abut.m_strAngle && e.m_strLength == abut.m_strLength) {
                abut = e;
                break;
            }
        // A placed fixture's ID is its tooth number.
        placed.m_info.m_strID = f.id;
        if (!app.AddAbutment(abut))
            notApplied(missing, QCoreApplication::translate("ProjectFile", "the abutment of fixture %1 (%2): not found in the implant catalogue")
                                    .arg(f.index)
                                    .arg(f.abutProduct));
        bool numeric = false;
        const int tooth = f.id.toInt(&numeric);
        if (ws.pano) {
            if (ws.pano->m_toothOccupied.empty())
                toothFlagsMissing = true;
            else if (tooth >= 0 && size_t(tooth) < ws.pano->m_toothOccupied.size())
                ws.pano->m_toothOccupied[size_t(tooth)] = true;
        }
        if (f.index >= 0 && size_t(f.index) < app.m_vecFixtures.size()) {
            FixtureObject& target = app.m_vecFixtures[size_t(f.index)];
            target.m_vPosition = f.position;
            rotationFromPlan(f.rotation, target.m_matRotation);
            target.m_vAxisX = f.xDir;
            target.m_vAxisY = f.yDir;
            target.m_vAxisZ = f.zDir;
            target.m_bPlaced = 1;
            if (size_t(f.index) < app.m_vecAbutments.size()) {
                app.m_vecAbutments[size_t(f.index)].m_vPosition = f.abutmentPosition;
                app.m_vecAbutments[size_t(f.index)].m_bPlaced = 1;
            }
        }
    }
    if (toothFlagsMissing)
        notApplied(missing, QCoreApplication::translate("ProjectFile", "the occupied-tooth marks: the panorama work space keeps none in this version"));

    // Crowns belong to the fixture of their index; one whose fixture is
    // missing, or that follows a crown that could not be placed, is passed over.
    for (const PlanCrown& c : plan.crowns) {
        if (c.index < 0 || size_t(c.index) >= app.m_vecFixtures.size() || size_t(c.index) > app.m_vecCrowns.size()) {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "crown %1 (tooth %2): its fixture was not placed").arg(c.index).arg(c.id));
            continue;
        }
        app.m_nSelectedFixture = c.index;
        app.m_vecFixtures[size_t(c.index)].m_bLockCrown = c.lockCrown;
        app.m_vecFixtures[size_t(c.index)].m_bShowCrown = c.showCrown;
        if (ws.pano)
            ws.pano->m_crownSetting.m_strID = c.id;
        CrownInfo info;
        info.m_strID = c.id;
        if (!app.AddCrown(info)) {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "crown %1 (tooth %2): not found in the implant catalogue").arg(c.index).arg(c.id));
            continue;
        }
        if (size_t(c.index) < app.m_vecCrowns.size()) {
            CrownObject& target = app.m_vecCrowns[size_t(c.index)];
            target.m_vPosition = c.position;
            rotationFromPlan(c.rotation, target.m_matRotation);
            target.m_vAxisX = c.xDir;
            target.m_vAxisY = c.yDir;
            target.m_vAxisZ = c.zDir;
            target.m_bPlaced = 1;
        }
    }

    // The arch curve, rebuilt from its control points.
    PanoramaWidget* pano = panoPanel(ws);
    if (plan.curvePoints.size() >= 2) {
        if (pano && pano->GetAxialView()) {
            PanoramaAxialView* axial = pano->GetAxialView();
            axial->m_curve.m_vecControlPoints.clear();
            for (const gfx::Vec3& p : plan.curvePoints) {
                CurveControlPoint cp;
                cp.m_vWorld = p;
                axial->m_curve.m_vecControlPoints.push_back(cp);
            }
            axial->m_curve.m_nControlPoints = int(plan.curvePoints.size());
            axial->ResetCurve(false);
            axial->RebuildCurve(false);
        } else {
            notApplied(missing, QCoreApplication::translate("ProjectFile", "the arch curve: the panorama work space is not open"));
        }
    }

    // Measurements and annotations back into the same views' lists.
    const std::vector<std::vector<MeasurementRecord>*> lists = mprLists(ws);
    const std::vector<QString>& mprNames = PlanTabViewNames(PlanTabMpr);
    for (size_t v = 0; v < lists.size(); ++v) {
        std::vector<MeasurementRecord> records;
        for (const PlanView& view : plan.tabs[PlanTabMpr].views)
            if (view.name == mprNames[v])
                for (const PlanRecord& r : view.records) {
                    MeasurementRecord m;
                    if (FromPlanRecord(r, m))
                        records.push_back(std::move(m));
                }
        *lists[v] = std::move(records);
    }
    if (lists.empty() && !plan.tabs[PlanTabMpr].views.empty())
        notApplied(missing, QCoreApplication::translate("ProjectFile", "the MPR views' measurements: the MPR work space is not open"));
    for (int t : {int(PlanTabImplant), int(PlanTabCross)}) {
        int count = 0;
        for (const PlanView& view : plan.tabs[size_t(t)].views)
            for (const PlanRecord& r : view.records)
                count += PlanRecordPointCount(r.kind) >= 0 ? 1 : 0;
        if (count > 0)
            notApplied(missing, QCoreApplication::translate("ProjectFile", "%1 measurement(s) of the %2 views: those views keep no measurement lists in "
                                   "this version")
                                    .arg(count)
                                    .arg(t == PlanTabImplant ? QCoreApplication::translate("ProjectFile", "panorama") : QCoreApplication::translate("ProjectFile", "cross-section")));
    }

    // The 3D pose and zoom last, once nothing else can reset them.
    if (plan.hasVolume) {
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
