#include "Views/Panorama/PanoramaManager.h"

#include "Settings/GeneralSettingMgr.h"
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
