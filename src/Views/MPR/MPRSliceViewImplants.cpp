// The implant steps of the slice views: the waiting fixture under the
// cursor, its placement where the planes cross, and deletion.
#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRSliceView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/Volume.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/DeleteStep.h"
#include "Views/Common/GeometryHelpers.h"
#include "Views/Common/ViewCamera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcMprSlice)

namespace {

// Not built by asking: implants are placed and loaded through the panorama
// work space, so without it there are none to draw or move.
PanoramaManager* Pano() { return g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr; }

// Axis lines 3, 4, 5 and handle lines 6, 7, 8 run along the fixture's own x, y and z.
gfx::Vec3 HandleDirection(int line)
{
    const int axis = line % 3;
    return gfx::Vec3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
}

const MprPlaneSet* MprPlanes()
{
    solvaneApp* app = GetApp();
    return app && app->m_pVolume[1] ? app->m_pVolume[1]->GetMprPlaneSet() : nullptr;
}

// The panorama panel's bone-density model; none until the panel is made.
ImplantModelView* DensityModel()
{
    PanoramaManager* pano = Pano();
    PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
    return panel ? panel->GetImplantModelView() : nullptr;
}

} // namespace

bool MPRSliceView::ImplantAxisShown() const
{
    PanoramaManager* pano = Pano();
    PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
    const PanoramaVolumeView* volume = panel ? panel->GetVolumeView() : nullptr;
    return !volume || volume->m_bShowImplantAxis;
}

void MPRSliceView::RefreshImplantPanels()
{
    PanoramaManager* pano = Pano();
    if (PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr)
        panel->FollowSelection();
}

void MPRSliceView::TrackPlacementCursor(QPoint p)
{
    m_bPlacementTracked = 0;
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
    m_bPlacementTracked = 1;
}

void MPRSliceView::PlaceSelectedFixture()
{
    solvaneApp* app = GetApp();
    if (app && MprImplantSteps::SetUpSelectedFixture(*app, Pano(), m_vPlacementPoint, m_vPlacementPoint)) {
        m_nManipulatorTarget = app->m_nSelectedFixture;
        RefreshImplantPanels();
    }
}

void MPRSliceView::PlaceSelectedAbutment()
{
    solvaneApp* app = GetApp();
    // The density model waits for the fixture's final pose.
    if (app && MprImplantSteps::SetUpSelectedAbutment(*app, Pano()))
        RefreshImplantPanels();
}

void MPRSliceView::PlaceSelectedCrown()
{
    if (solvaneApp* app = GetApp())
        MprImplantSteps::SetUpSelectedCrown(*app);
}

void MPRSliceView::PlaceFixtureAtCrosshair(int target)
{
    solvaneApp* app = GetApp();
    MPRWidget* panel = Panel();
    if (!app || target < 0 || target >= int(app->m_vecFixtures.size()) || !panel)
        return;
    MPRSliceView* axial = panel->GetAxialView();
    MPRSliceView* coronal = panel->GetCoronalView();
    MPRSliceView* sagittal = panel->GetSagittalView();
    if (!axial || !coronal || !sagittal)
        return;
    FixtureObject& f = app->m_vecFixtures[size_t(target)];
    // The tooth chosen in the dialog says which jaw; it holds for one placement.
    MPRManager* m = Manager();
    const bool upper = m && m->m_bFixtureJustAdded;
    if (m)
        m->m_bFixtureJustAdded = false;
    MprImplantSteps::TurnToPlanes(f, sagittal->m_fRotAngle, coronal->m_fRotAngle, axial->m_fRotAngle, upper);
    gfx::Vec3 crossing;
    if (const MprPlaneSet* planes = MprPlanes(); planes && MprImplantSteps::PlanesCommonPoint(*planes, &crossing)) {
        f.m_vPosition = crossing;
        // This view places only from the add-fixture dialog, whose fixture
        // stands half its length into the jaw from the axial plane.
        if (!Constants().placesOnDoubleClick)
            f.m_vPosition =
                MprImplantSteps::DialogPlacement(crossing, MprImplantSteps::PlaneNormal(*planes, 1), f.m_info, upper);
    }
    f.m_bPlaced = 1;
    if (PanoramaManager* pano = Pano())
        pano->m_bPlacing = false;
    MprImplantSteps::SelectImplant(*app, target);
    // Outlines and density of the final pose, once the fixture stands where it goes.
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        ImplantProjection::ProjectImplant(*curve, *app, target);
    BuildDensityCylinder();
    m_bFixturePicked = 1;
    unsetCursor();
    setCursor(Qt::ArrowCursor);
}

void MPRSagittalView::PlaceFixtureFromDialog()
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (!app || !app->m_bStudyLoaded || !pano || !pano->m_bPlacing)
        return;
    // The set-up starts the fixture where the planes cross; no pointer has
    // been tracked for it.
    const MprPlaneSet* planes = MprPlanes();
    gfx::Vec3 crossing(0, 0, 0);
    if (!planes || !MprImplantSteps::PlanesCommonPoint(*planes, &crossing))
        crossing = gfx::Vec3(0, 0, 0);
    m_vPlacementPoint = crossing;
    m_nManipulatorTarget = -1;
    PlaceSelectedFixture();
    PlaceSelectedAbutment();
    PlaceSelectedCrown();
    const int target = m_nManipulatorTarget;
    if (target < 0 || pano->m_bPlacing)
        return;
    PlaceFixtureAtCrosshair(target);
    std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::PlacedRecord(*pano, *app, target);
    pano->PushUndoRecord(record);
    if (MPRManager* m = g_pViewer ? g_pViewer->GetMPRManager() : nullptr)
        m->RefreshViews(0, 0, 0);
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
    if (!DeleteStep::DeleteImplant(*pano, *app, s))
        return false;
    RefreshImplantPanels();
    return true;
}

namespace {

bool PanoToolArmed(const PanoramaManager* pano)
{
    return pano && (pano->m_bPlacing || pano->m_bAnnotationMode || pano->m_bLineProfileMode);
}

} // namespace

void MPRSliceView::PickingFixtureData(QPoint p)
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (!app || app->m_vecFixtures.empty() || app->m_nSelectedFixture < 0 || !pano || PanoToolArmed(pano)
        || m_bFixtureRotating || m_bMeasurementPicked)
        return;
    m_bFixturePicked = 0;
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    gfx::Vec3 nearPoint;
    ScreenToViewPlane(&nearPoint, float(p.x()), float(p.y()), w, h, &m_matProj);
    gfx::Vec3 farPoint = nearPoint;
    farPoint.z = 1.0f;
    const auto hits = [&](int i) {
        const FixtureObject& f = app->m_vecFixtures[size_t(i)];
        const gfx::Matrix M = f.GetWorldMatrix() * m_matWorld;
        gfx::Vec3 o, e;
        ViewToWorld(&o, &nearPoint, &m_matView, &M);
        ViewToWorld(&e, &farPoint, &m_matView, &M);
        const gfx::Vec3 d = gfx::Vec3Normalize(e - o);
        gfx::Vec3 lo = f.m_vBoundsMin, hi = f.m_vBoundsMax;
        if (lo == hi) { // the placement keeps the mesh box as its corners
            lo = hi = f.m_vBoxCorners[0][0];
            for (const auto& face : f.m_vBoxCorners)
                for (const gfx::Vec3& c : face) {
                    lo = gfx::Vec3(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
                    hi = gfx::Vec3(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
                }
        }
        return IntersectRayBox(&o, &d, &lo, &hi);
    };
    // The sagittal view's pick traces the selected fixture's box.
    if (Constants().plane == 3 && app->m_nSelectedFixture < int(app->m_vecFixtures.size())) {
        const FixtureObject& s = app->m_vecFixtures[size_t(app->m_nSelectedFixture)];
        for (const gfx::Vec3& c : {s.m_vBoundsMin, s.m_vBoundsMax})
            qCDebug(lcMprSlice, "bool _check = %f %f %f", double(c.x), double(c.y), double(c.z));
    }
    // The selected fixture first; of several others under the press the
    // first or the last in the list, as the view's constants say.
    const int picked = ImplantSliceSteps::PickFixture(app->m_vecFixtures, app->m_nSelectedFixture, hits,
                                                      Constants().lastFixtureHitWins);
    if (picked < 0)
        return;
    MprImplantSteps::SelectImplant(*app, picked);
    RefreshImplantPanels();
    m_bFixturePicked = 1;
    m_bPickingLine[0] = m_bPickingLine[1] = m_bPickingLine[2] = 0; // never a plane drag too
    unsetCursor();
    setCursor(Qt::ArrowCursor);
}

void MPRSliceView::PickRotationHandle(QPoint p)
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    MPRManager* m = Manager();
    if (!app || (m && m->m_bCrosshairHit) || app->m_vecFixtures.empty() || !pano || PanoToolArmed(pano)
        || m_bFixtureRotating || m_bMeasurementPicked || m_bFixturePicked)
        return;
    // A handle this view does not show is not grabbed.
    const FixtureObject* shown = ShownHandles(true);
    if (!shown)
        return;
    const FixtureObject& f = *shown;
    const gfx::Matrix M = f.GetWorldMatrix() * m_matWorld * m_matView * m_matProj;
    for (int line : Constants().handleLines)
        for (int k = 40; k < 60; ++k) {
            const gfx::Vec3& v = f.m_manip.m_vLine[size_t(line)][size_t(k)];
            const double point[3] = {v.x, v.y, v.z};
            float pixel[2];
            if (!ProjectWithMatrix(point, pixel, M))
                continue;
            const int X = int(pixel[0]), Y = int(pixel[1]);
            if (QRect(QPoint(X - 10, Y - 10), QPoint(X + 10, Y + 10)).contains(p)) {
                m_bFixtureRotating = 1;
                m_nPrevRingIndex = -1; // each grab starts from its own ring index
                return;
            }
        }
    m_bFixtureRotating = 0;
}

void MPRSliceView::TakeDragSnapshot()
{
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (!app || !pano || app->m_nSelectedFixture < 0 || pano->m_dragStartFixture.m_nFixture >= 0)
        return;
    pano->m_dragStartFixture = MprImplantSteps::PoseOf(*app, app->m_nSelectedFixture);
}

void MPRSliceView::MoveFixtureByDrag(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecFixtures.empty() || m_bFixtureRotating || m_bMeasurementPicked)
        return;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()) || !app->m_vecFixtures[size_t(s)].m_bHighlighted)
        return;
    // Out of the slice the fixture waits until the pointer comes back.
    if (Constants().slidesWithinSlice) {
        const float* rc = m_rcSliceScreen;
        const QRect slice = QRect(int(rc[0]), int(rc[1]), int(rc[2] - rc[0]), int(rc[3] - rc[1])).normalized();
        if (!slice.contains(p))
            return;
    }
    m_bFixtureDragging = 1;
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    gfx::Vec3 a, b;
    UnprojectScreenPoint(&a, float(p.x()), float(p.y()), w, h, &m_matView, &m_matProj, &m_matWorld);
    UnprojectScreenPoint(&b, float(m_ptLast.x()), float(m_ptLast.y()), w, h, &m_matView, &m_matProj, &m_matWorld);
    app->m_vecFixtures[size_t(s)].m_vPosition = app->m_vecFixtures[size_t(s)].m_vPosition + (a - b);
}

void MPRSliceView::RotateFixtureByDrag(QPoint p)
{
    solvaneApp* app = GetApp();
    MPRManager* m = Manager();
    if (!app || !m_bFixtureRotating || (m && m->m_bAnnotationMode))
        return;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()))
        return;
    FixtureObject& f = app->m_vecFixtures[size_t(s)];
    const gfx::Matrix M = f.GetTranslationMatrix() * m_matWorld * m_matView * m_matProj;
    // The ring lies in this slice, spanned by the two handle directions.
    const gfx::Vec3 u0 = HandleDirection(Constants().handleLines[0]);
    const gfx::Vec3 u1 = HandleDirection(Constants().handleLines[1]);
    std::vector<gfx::Vec2> ring;
    ring.reserve(361);
    for (int k = 0; k <= 360; ++k) {
        const gfx::Vec3 r = u0 * std::sin(float(k) * 0.017453292f) + u1 * std::cos(float(k) * 0.017453292f);
        const double point[3] = {r.x, r.y, r.z};
        float pixel[2] = {1e6f, 1e6f};
        ProjectWithMatrix(point, pixel, M);
        ring.emplace_back(pixel[0], pixel[1]);
    }
    const int n = MprImplantSteps::NearestRingIndex(ring, gfx::Vec2(float(p.x()), float(p.y())));
    const float step = m_nPrevRingIndex < 0 ? 0.0f : MprImplantSteps::RingStepDegrees(n, m_nPrevRingIndex);
    m_nPrevRingIndex = n;
    if (step == 0.0f)
        return;
    const gfx::Vec3 N = gfx::Vec3Normalize(gfx::Vec3Cross(m_vSliceCorners[1] - m_vSliceCorners[0],
                                                          m_vSliceCorners[3] - m_vSliceCorners[0]));
    const gfx::Matrix R = gfx::MatrixRotationAxis(N, step * 0.017453292f);
    f.m_matRotation = f.m_matRotation * R;
    // The density model follows each step, as the implant views' turns do.
    if (ImplantModelView* model = DensityModel())
        model->UpdateDensityTextureRotating(FixturePose{N, gfx::Vec3(), R});
    f.m_vAxisX = gfx::Vec3TransformNormal(f.m_vAxisX, R);
    f.m_vAxisY = gfx::Vec3TransformNormal(f.m_vAxisY, R);
    f.m_vAxisZ = gfx::Vec3TransformNormal(f.m_vAxisZ, R);
}

void MPRSliceView::BuildDensityCylinder()
{
    if (ImplantModelView* model = DensityModel())
        model->BuildDensityCylinder();
}

void MPRSliceView::UpdateDensityAfterMove()
{
    solvaneApp* app = GetApp();
    ImplantModelView* model = DensityModel();
    if (!app || !model)
        return;
    // A turn's press fell beside every body and left the fixture unpicked:
    // the selected one is what was slid or turned.
    const int s = app->m_nSelectedFixture;
    if (s >= 0 && s < int(app->m_vecFixtures.size()))
        model->UpdateDensityTextureMoving();
}

void MPRSliceView::EndImplantDrag()
{
    EndMeasureDrag();
    // A press that picked, slid or turned a fixture leaves the density model on its pose.
    if (m_bFixturePicked || m_bFixtureDragging || m_bFixtureRotating)
        UpdateDensityAfterMove();
    solvaneApp* app = GetApp();
    PanoramaManager* pano = Pano();
    if (app && pano) {
        const int s = app->m_nSelectedFixture;
        // One record per drag that moved something; a click records nothing.
        if (s >= 0 && pano->m_dragStartFixture.m_nFixture == s && s < int(app->m_vecFixtures.size())) {
            const FixtureUndoState now = MprImplantSteps::PoseOf(*app, s);
            const FixtureUndoState& before = pano->m_dragStartFixture;
            if (!(now.m_vPosition == before.m_vPosition) || now.m_matRotation != before.m_matRotation) {
                std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::MovedRecord(before);
                pano->PushUndoRecord(record);
                // The outlines on the panorama follow the new pose; the
                // abutment and the crown ride on the fixture.
                if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
                    ImplantProjection::ProjectImplant(*curve, *app, s);
            }
        }
        pano->m_dragStartFixture.m_nFixture = -1;
    }
    m_bFixtureRotating = m_bFixtureDragging = m_bFixturePicked = 0;
}

namespace {

gfx::Effect* SharedEffect()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
}

} // namespace

const FixtureObject* MPRSliceView::ShownHandles(bool pointerHere) const
{
    const solvaneApp* app = GetApp();
    if (!app || app->m_vecFixtures.empty())
        return nullptr;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()))
        return nullptr;
    const FixtureObject& f = app->m_vecFixtures[size_t(s)];
    // A press beside every fixture unselects it but leaves its handles; a
    // pick of another part (a crown in the 3D view) takes them away.
    if (!f.m_bViewTarget || f.m_bPlaced != 1)
        return nullptr;
    if (!ImplantAxisShown())
        return nullptr;
    if (!pointerHere && !Constants().fixtureLinesOffPointer)
        return nullptr;
    return &f;
}

void MPRSliceView::DrawFixtureManipulator()
{
    gfx::Effect* fx = SharedEffect();
    const FixtureObject* shown = ShownHandles(m_bMouseInside != 0);
    if (!fx || !shown)
        return;
    const FixtureObject& f = *shown;
    fx->setMatrix("matWorld", f.GetWorldMatrix() * m_matWorld);
    DrawRotationHandles();
    fx->setMatrix("matWorld", m_matWorld);
}

void MPRSliceView::DrawRotationHandles()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = SharedEffect();
    gfx::Device* dev = app && app->m_pDevice ? app->m_pDevice.get() : nullptr;
    if (!app || !fx || !dev)
        return;
    const int s = app->m_nSelectedFixture;
    if (s < 0 || s >= int(app->m_vecFixtures.size()))
        return;
    const FixtureObject& f = app->m_vecFixtures[size_t(s)];
    fx->setVector("LineColor",
                  m_bFixtureRotating ? gfx::Vec4(1, 0, 0, 1) : gfx::Vec4(1, 1, 0, Constants().fixtureLineAlpha));
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->begin(nullptr, 0);
    fx->beginPass(4);
    // Fifty separate segments each: dashes through the fixture.
    for (int line : Constants().handleLines)
        dev->drawPrimitiveUP(gfx::PT_LINELIST, ManipulatorGeometry::kLinePoints / 2,
                             f.m_manip.m_vLine[size_t(line)].data(), int(sizeof(gfx::Vec3)));
    fx->endPass();
    fx->end();
}
