// The implant steps of the slice views: the waiting fixture under the
// cursor, its placement where the planes cross, and deletion.
#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRSliceView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

PanoramaManager* Pano() { return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr; }

std::array<gfx::Vec2, 4> Projected(const MPRSliceView& view, const gfx::Vec3 corners[4])
{
    std::array<gfx::Vec2, 4> out;
    for (size_t k = 0; k < 4; ++k) {
        const QPointF p = view.WorldToScreen(corners[k]);
        out[k] = gfx::Vec2(float(p.x()), float(p.y()));
    }
    return out;
}

} // namespace

void MPRSliceView::TrackPlacementCursor(QPoint p)
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (!app || !app->m_bStudyLoaded || !pano || !pano->m_bPlacing)
        return;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || app->m_vecFixtures[size_t(s)].m_vecModelMesh.empty())
        return;
    const float* rc = m_rcSliceScreen;
    const QRect slice{int(rc[0]), int(rc[1]), int(rc[2] - rc[0]), int(rc[3] - rc[1])};
    if (!slice.contains(p))
        return;
    const gfx::Vec3 q = ScreenToWorld(float(p.x()), float(p.y()));
    app->m_vecFixtures[size_t(s)].m_vPosition = q;
    m_vPlacementPoint = q;
}

void MPRSliceView::PlaceFixtureAtCrosshair(int target)
{
    solvaneApp* app = GetApp();
    MPRWidget* panel = Panel();
    if (!app || target < 0 || target >= int(app->m_vecFixtures.size()) || !panel)
        return;
    MPRSliceView* coronal = panel->GetCoronalView();
    MPRSliceView* sagittal = panel->GetSagittalView();
    if (!coronal || !sagittal)
        return;
    FixtureObject& f = app->m_vecFixtures[size_t(target)];
    // Orientation by the three planes' turns; the upper-jaw choice turns
    // the sagittal one the other way.
    MPRManager* m = Manager();
    const bool upper = m && m->m_bFixtureJustAdded;
    if (m)
        m->m_bFixtureJustAdded = false;
    const float angles[3] = {upper ? sagittal->m_fRotAngle : -sagittal->m_fRotAngle, coronal->m_fRotAngle,
                             m_fRotAngle};
    gfx::Vec3* axes[3] = {&f.m_vAxisX, &f.m_vAxisY, &f.m_vAxisZ};
    for (int k = 0; k < 3; ++k) {
        const gfx::Matrix R = gfx::MatrixRotationAxis(*axes[k], angles[k] * 0.017453292f);
        f.m_matRotation = f.m_matRotation * R;
        for (int j = 0; j < 3; ++j)
            if (j != k)
                *axes[j] = gfx::Vec3TransformCoord(*axes[j], R);
    }
    gfx::Vec2 crossing;
    if (MprImplantSteps::PlaneCrossing(Projected(*this, coronal->m_vSliceCorners),
                                       Projected(*this, sagittal->m_vSliceCorners), &crossing))
        f.m_vPosition = ScreenToWorld(crossing.x, crossing.y);
    f.m_bPlaced = 1;
    if (PanoramaManager* pano = Pano())
        pano->m_bPlacing = false;
    MprImplantSteps::SelectImplant(*app, target);
    m_bFixturePicked = 1;
    unsetCursor();
    setCursor(Qt::ArrowCursor);
}

bool MPRSliceView::DeleteSelectedFixture()
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (!app || !pano)
        return false;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || !app->m_vecFixtures[size_t(s)].m_bSelected)
        return false;
    const QString sheet =
        g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Delete Fixture"),
                             tr("Do you want to delete this fixture?"), sheet)
        != QMessageBox::Yes)
        return false;
    return MprImplantSteps::DeleteImplant(*pano, *app, s);
}
