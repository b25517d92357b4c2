#pragma once

#include <QWidget>

#include "Views/Panorama/PanoramaCurve.h"

// The arch curve on an axial slice. The curve state, its building, editing
// and undo are the plain editor's; the view supplies the study's grid, the
// shared history and the axial slice. Its drawing and mouse handling come
// with the panorama rendering work and until then do nothing.
class PanoramaAxialView : public QWidget, public PanoramaCurveEditor
{
public:
    explicit PanoramaAxialView(QWidget* parent = nullptr);

    // Replacing the curve (study close, study load, project load) forgets
    // the moves of the one it replaces.
    void ResetCurve(bool clearControlPoints);
    void RebuildCurve(bool defaultArch);
    void ComputeSectionFrames();
    void StepAxialPlane(int direction);
    void SetAxialPlaneHeight(const gfx::Vec3& point);
    void Undo();
    void Redo();
    // Only while a control point is dragged or a finished curve is applied.
    void ProjectNerveSamplesToPanorama();
    void ProjectNervePointsToPanorama();
    void BuildNervePanoramaTube(int canal);

    float m_fZoom = 0.0f; // cm

protected:
    void OnCurveBoundsChanged() override;

private:
    // Takes the loaded study's grid and the application's history.
    void BindToApp();
};
