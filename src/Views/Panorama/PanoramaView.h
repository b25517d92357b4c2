#pragma once

#include "Views/Panorama/PanoramaImageView.h"
#include "Views/Panorama/PanoramaReformation.h"

class PanoramaSuperPano;

// The panoramic reformation along the arch curve with its overlays: nerve
// canals, the cross-section and axial lines, measurements. The reference
// view of its panel: it keeps the lines' state for the panel's
// super-panorama view too.
class PanoramaView : public PanoramaMeasuringView
{
    Q_OBJECT

public:
    explicit PanoramaView(QWidget* parent = nullptr);
    ~PanoramaView() override;

    void RenderScene() override;
    void SetEffectMatrices();
    void SetCameraFromImage();
    void SetSlabClipPlanes();
    void UpdateImageBounds();
    void ResetViewport();

    // --- reformation (the quads come from the plain reformation code) ---
    void DrawPanoramaImage();
    // The quads of the current curve, layer and height range.
    bool BuildImageQuads(std::vector<PanoramaReformation::Vertex>& out) const;

    // --- overlays ---
    void DrawNerveTubes();
    void DrawCurrentNerveTube();
    void DrawFixtureOutlines();
    void DrawNervePoints();
    void DrawSectionLines();
    // The section line at section s (of n columns), tilted about axial row
    // a (of k). While held (the axial line dragged, or the pointer over an
    // axial view) it keeps its tilt and ends but follows the section's column.
    void PlaceSectionLine(int s, int n, int a, int k, float length, float height, float tiltDegrees);
    bool SectionLineHeld() const;

    // --- lines ---
    void UpdateHoverState(QPoint p);
    void MoveCrossSectionLine(QPoint p);
    void StepPanoramaLayer(float delta);
    void StepAxialLevel(float delta) { StepPanoramaLayer(delta); }
    // Into both panels' axial views, which keep a copy each.
    void WriteSectionIndex(int s);
    // The sections to curve column s in both panels, their frames made anew.
    void MoveSectionsTo(int s);
    void WriteAxialIndex(int a);
    // The super-panorama view of the same panel.
    PanoramaSuperPano* Twin() const;
    // Sets the panel's cursor from the hover marks and drag flags.
    void UpdateLineCursor();
    // The work space's cross-sections centre on the axial level the line
    // drags chose, at camera-space height y.
    void CentreSectionsOnLevel(float y);

    // --- nerve canals (the nerve engine does the work) ---
    bool AddNervePoint(QPoint p);
    bool AddCurrentNervePoint(const gfx::Vec3& p);
    bool AddCurrentNervePanoramaPoint(const gfx::Vec3& p);
    void BuildCurrentNerveMesh();
    void BuildCurrentNerveMeshFromPanorama();
    void BuildNerveMesh(int canal);
    void BuildNerveMeshFromPanorama(int canal);
    void PickNerveCanal(QPoint p);
    void PickNervePoint(QPoint p);
    void DragSelectedNerve(QPoint p);
    void MoveNervePoint(QPoint p, int canal, int point);
    // After confirmation (ask false skips the question, for callers that asked).
    bool DeleteSelectedNerve(bool ask = true);

    // --- measurements: the region statistics and the line profile follow the curved band ---
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    // A point of the image plane goes back to the volume through its curve
    // column, at its height.
    gfx::Vec3 VolumePointOf(const gfx::Vec3& planePoint) const override;
    bool PlaneBends() const override { return true; }

    int m_nPickedNervePoint = -1;
    int m_bPickNervePoint = 0;
    int m_bPickCSLine = 0, m_bPickCSLineZ = 0, m_bPickCSCross = 0;
    int m_bHoverCSLine = 0, m_bHoverAxialLine = 0, m_bHoverCross = 0;
    int m_bCSLineAtEdge = 0;
    int m_bNervePointHit = 0;
    gfx::Vec3 m_vecCSLine[2];
    float m_fCSLineColumn = 0.0f; // panorama x of the section the line was placed at
    gfx::Vec3 m_vecAxialLine[2];
    int m_bInitCSLine = 1;

public slots:
    // A point move of the stored canals back or forth; false when none was.
    bool Undo();
    bool Redo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A profile end in the grey margin would run the profile past the image.
    bool ProfileEndsOnImageOnly() const override { return true; }
    void NotifyManager(int event, int value);
    bool LineDragged() const { return m_bPickCSLine || m_bPickCSLineZ || m_bPickCSCross; }

    std::vector<PanoramaReformation::Vertex> m_quads; // reused between frames
};
