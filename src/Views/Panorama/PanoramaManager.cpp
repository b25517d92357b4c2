#include "Views/Panorama/PanoramaManager.h"


#include "AppMessages.h"
#include "Settings/GeneralSettingMgr.h"
#include "Views/RoiStatistics.h"
#include "Views/Panorama/ImplantSeat.h"
#include "Views/Panorama/PanoramaAdjVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaViewUpdates.h"
#include "Views/Panorama/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Panorama/CrossSection/CrossSection0View.h"
#include "Views/Panorama/CrossSection/CrossSection1View.h"
#include "Views/Panorama/CrossSection/CrossSection2View.h"
#include "solvaneApp.h"

PanoramaManager::PanoramaManager(QWidget* parent)
    : QWidget(parent)
    , WorkspaceTools(true)
{
    m_pPanoramaWidget = new PanoramaWidget(this);
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        m_mapToothToFdi[n] = ImplantSeat::FdiNumber(n);
}

namespace {

bool HasImplant(const solvaneApp* app, int i, bool needAbutment)
{
    return app && i >= 0 && i < int(app->m_vecFixtures.size())
           && (!needAbutment || i < int(app->m_vecAbutments.size()));
}

} // namespace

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

float PanoramaManager::GetImplantHeight(int i) const
{
    const solvaneApp* app = GetApp();
    return HasImplant(app, i, false) ? ImplantSeat::ImplantHeight(app->m_vecFixtures[size_t(i)].m_info) : 0.0f;
}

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
    f.m_info.m_strToothNumber = text;
    app->m_curFixtureInfo.m_strToothNumber = text;
}

void PanoramaManager::UpdateViews(int source, int event, int value)
{
    solvaneApp* app = GetApp();
    PanoramaWidget* w = m_pPanoramaWidget;
    if (!w)
        return;
    PanoramaUpdate::Context ctx;
    ctx.implantLayout = app && app->m_bImplantMode == 1;
    ctx.fullScreenView = app ? app->m_nFullScreenView : 0;
    ctx.section3D = m_b2D3D;
    ctx.crossSectionWorkspace = app && app->m_nWorkspace == 3;
    ctx.fixtureSelected = app && app->m_nSelectedFixture >= 0;
    using namespace PanoramaUpdate;
    for (Step step : Plan(ctx, source, event, value, &m_nVolumeMoveCount)) {
        QWidget* view = nullptr;
        switch (step) {
        case SectionFrames:
            if (w->GetAxialView())
                w->GetAxialView()->ComputeSectionFrames();
            break;
        case SectionPlane: break; // the 3D view's outline comes with that view's work
        case Volume:
        case VolumeFast: view = w->GetVolumeView(); break;
        case Axial: view = w->GetAxialView(); break;
        case Panorama: view = w->GetPanoramaView(); break;
        case SuperPano: view = w->GetSuperPano(); break;
        case Tangent: view = w->GetTangentView(); break;
        case Cross0: view = w->GetCrossSection0View(); break;
        case Cross1: view = w->GetCrossSection1View(); break;
        case Cross2: view = w->GetCrossSection2View(); break;
        case HeightRange: view = w->GetAdjVolumeView(); break;
        default: break; // the implant views are not in this panel yet
        }
        if (view)
            view->update();
    }
}

namespace {

// Undo and redo of placement steps on the study's lists.
class StudyUndoTarget : public PlacementUndoTarget
{
public:
    StudyUndoTarget(PanoramaManager* m, solvaneApp* app) : m_manager(m), m_app(app) {}
    void SetCreateNerve(bool on) override { m_manager->m_bCreateNerve = on; }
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
        return true;
    }
    void AppendNervePoint(const NerveUndoState& p) override
    {
        NervePoint v, q;
        v.m_vPos = p.m_vVolumePos;
        q.m_vPos = p.m_vPanoPos;
        m_app->m_curNerve.m_controlPoints.push_back(v);
        m_app->m_curNerve.m_panoControlPoints.push_back(q);
    }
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
    void SetFixturePose(int i, const FixtureUndoState& p) override
    {
        FixtureObject& f = m_app->m_vecFixtures[size_t(i)];
        f.m_vPosition = p.m_vPosition;
        f.m_matRotation = p.m_matRotation;
        f.m_vAxisX = p.m_vDirX;
        f.m_vAxisY = p.m_vDirY;
        f.m_vAxisZ = p.m_vDirZ;
        m_app->m_nSelectedFixture = i;
    }
    bool DeleteImplant(int i) override
    {
        if (i < 0 || i >= int(m_app->m_vecFixtures.size()))
            return false;
        m_app->m_vecFixtures.erase(m_app->m_vecFixtures.begin() + i);
        if (i < int(m_app->m_vecAbutments.size()))
            m_app->m_vecAbutments.erase(m_app->m_vecAbutments.begin() + i);
        if (i < int(m_app->m_vecCrowns.size()))
            m_app->m_vecCrowns.erase(m_app->m_vecCrowns.begin() + i);
        m_app->m_nSelectedFixture = -1;
        return true;
    }
    // Placing again from the record needs the placement path, not built yet.
    bool PlaceImplant(const ImplantAddUndoState&) override { return false; }

private:
    PanoramaManager* m_manager;
    solvaneApp* m_app;
};

} // namespace

bool PanoramaManager::PushUndoRecord(std::unique_ptr<PlacementUndoRecord>& record)
{
    if (!record)
        return false;
    PlacementHistory& h = record->m_nKind <= 4 ? m_nerveHistory : m_placementHistory;
    const int kind = record->m_nKind;
    if ((kind < 1 || kind > 8))
        return false;
    return h.Push(std::move(record));
}

void PanoramaManager::EraseUndoRecords(int index, int history)
{
    (history == 1 ? m_nerveHistory : m_placementHistory).Erase(index);
}

void PanoramaManager::Undo() { RunUndoStep(true); }

void PanoramaManager::Redo() { RunUndoStep(false); }

void PanoramaManager::RunUndoStep(bool undo)
{
    solvaneApp* app = GetApp();
    if (!app || !m_pPanoramaWidget)
        return;
    StudyUndoTarget target(this, app);
    switch (app->m_nActiveView) {
    case 1: {
        // The axial view's undo is the curve's alone.
        PanoramaAxialView* axial = m_pPanoramaWidget->GetAxialView();
        if (undo)
            axial->Undo();
        else
            axial->Redo();
        axial->ComputeSectionFrames();
        UpdateViews(2, 0, 0);
        UpdateViews(0, 0, 0);
        return;
    }
    case 0:
    case 4:
    case 5:
    case 7:
        if (undo ? m_placementHistory.Undo(target) : m_placementHistory.Redo(target))
            UpdateViews(0, 0, 0);
        return;
    case 3:
    case 12:
    case 13:
    case 14:
        // Edits of stored nerves are the panorama view's, not built yet.
        if (m_nerveHistory.Size() > 0 && (undo ? m_nerveHistory.Undo(target) : m_nerveHistory.Redo(target)))
            UpdateViews(0, 0, 0);
        return;
    default: return;
    }
}

bool PanoramaManager::CalcRoiStatistics(float* mean, float* volume, float* minimum, float* maximum, float* stdDev,
                                        const gfx::Vec3 corners[4]) const
{
    return ComputeRoiStatistics(mean, volume, minimum, maximum, stdDev, corners[0], corners[1], corners[3]);
}

bool PanoramaManager::FindCatalogueFixture(FixtureInfo key)
{
    solvaneApp* app = GetApp();
    const int i = app ? ImplantSeat::FindFixture(app->m_vecFixtureCatalog, key) : -1;
    if (i < 0)
        return false;
    const FixtureInfo& e = app->m_vecFixtureCatalog[size_t(i)];
    FixtureInfo& cur = app->m_curFixtureInfo;
    cur.m_strProduct = e.m_strProduct;
    cur.m_strPlatform = e.m_strPlatform;
    cur.m_strBody = e.m_strBody;
    cur.m_strLength = e.m_strLength;
    cur.m_strGH = e.m_strGH;
    cur.m_strUseAbutment = e.m_strUseAbutment;
    cur.m_strFilePath = e.m_strFilePath;
    m_fixtureSetting = e;
    m_fixtureSetting.m_strID = key.m_strID;
    m_fixtureSetting.m_bDisplayAbutment = key.m_bDisplayAbutment;
    return true;
}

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
