#include "Views/Panorama/PanoramaAxialView.h"

#include "Views/NerveEngine.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

PanoramaAxialView::PanoramaAxialView(QWidget* parent)
    : QWidget(parent)
{
    BindToApp();
}

void PanoramaAxialView::BindToApp()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    m_pCurveHistory = &app->m_vecCurveHistory;
    const VolumeInfo& vi = app->m_volumeInfo;
    m_grid.extent = gfx::Vec3(vi.extent[0], vi.extent[1], vi.extent[2]);
    for (int a = 0; a < 3; ++a)
        m_grid.dims[a] = vi.dims[a];
    m_bStudyLoaded = app->m_bStudyLoaded != 0;
}

void PanoramaAxialView::ResetCurve(bool clearControlPoints)
{
    BindToApp();
    ResetCurveState(clearControlPoints);
    if (clearControlPoints)
        ClearCurveHistory();
}

void PanoramaAxialView::RebuildCurve(bool defaultArch)
{
    BindToApp();
    ClearCurveHistory();
    if (defaultArch)
        BuildDefaultArch();
    else
        RebuildSplineFromControlPoints();
    ComputeOffsetCurves();
    InitSectionIndices();
    ComputeSectionFrames();
    if (solvaneApp* app = GetApp())
        app->ApplyCrossSliceSettings();
}

void PanoramaAxialView::ComputeSectionFrames()
{
    BindToApp();
    solvaneApp* app = GetApp();
    const PanoramaManager* manager = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
    const float tilt = manager ? manager->m_fSectionTilt : 0.0f;
    const float height = app ? app->m_mprPlaneQuads[1][0].z : 0.0f;
    PanoramaCurveEditor::ComputeSectionFrames(tilt, height);
}

void PanoramaAxialView::StepAxialPlane(int direction)
{
    if (solvaneApp* app = GetApp())
        PanoramaCurveEditor::StepAxialPlane(app->m_mprPlaneQuads[1], direction, app->m_volumeInfo.extent[2] / 2);
}

void PanoramaAxialView::SetAxialPlaneHeight(const gfx::Vec3& point)
{
    if (solvaneApp* app = GetApp())
        PanoramaCurveEditor::SetAxialPlaneHeight(app->m_mprPlaneQuads[1], point, app->m_volumeInfo.extent[2] / 2);
}

void PanoramaAxialView::Undo()
{
    BindToApp();
    UndoCurve();
}

void PanoramaAxialView::Redo()
{
    BindToApp();
    RedoCurve();
}

void PanoramaAxialView::OnCurveBoundsChanged()
{
    // The panorama image's bounds follow the curve once that view is built.
}

void PanoramaAxialView::ProjectNerveSamplesToPanorama()
{
    if (GetApp() && NerveProjectionDue())
        NerveEngine::ProjectSamples(m_curve, GetApp()->m_vecNerves);
}

void PanoramaAxialView::ProjectNervePointsToPanorama()
{
    if (GetApp() && NerveProjectionDue()) {
        NerveEngine::ProjectControlPoints(m_curve, GetApp()->m_vecNerves);
        update();
    }
}

void PanoramaAxialView::BuildNervePanoramaTube(int canal)
{
    solvaneApp* app = GetApp();
    if (app && canal >= 0 && canal < int(app->m_vecNerves.size()))
        NerveEngine::BuildPanoramaTube(app->m_vecNerves[size_t(canal)]);
}
