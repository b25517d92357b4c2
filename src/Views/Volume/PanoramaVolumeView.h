#pragma once

#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

#include "Views/Measure/MeasurementRecord.h"
#include "Views/Volume/LitVolumeView.h"

// The 3D view of the panorama work space: the lit volume with the band
// outline and section planes, nerve canals, placed implants with their
// manipulators, 3D measurements, sculpture, proximity warnings and capture.
// Camera #1 (the application's first camera) is shared with the other
// panorama views; the zoom is this view's own. The window-free steps live in
// PanoramaVolumeSteps.
class PanoramaVolumeView : public LitVolumeView
{
    Q_OBJECT

public:
    explicit PanoramaVolumeView(QWidget* parent = nullptr);
    ~PanoramaVolumeView() override;

    // ---- camera, frame ----
    void RenderScene(bool interactive);
    void UpdateCameraAndLight();
    void RenderVolume(bool interactive);
    void RotateByDrag(QPoint p);
    void ZoomByDrag(float dy);
    void SetHoverFocus(QPoint p);
    // What the pointer's place alone sets (the view in use, its hover, the
    // capture mark), for a press with no move before it as for a move.
    void PointerAt(QPoint p);
    int WorldToScreen(const gfx::Vec3* point, float* out, const gfx::Matrix* world) const;
    void DrawTextLabel(const QString& text, int left, int top, int right, int bottom, unsigned format,
                       unsigned color, int font);
    void DrawFrame();

    // ---- overlays and capture ----
    // The lines and end marks (texts false), drawn before the volume, or the
    // values (texts true), drawn over it.
    void DrawMeasurements3D(bool texts);
    void DrawDistance3D(int index, bool texts);
    void DrawAngle3D(int index, bool texts);
    void DrawSculptPolygon();
    void DrawNerveWarnings();
    void DrawFixtureWarnings();
    void DrawFixturePairWarning(int first, int second);

    // ---- input ----
    void OnLButtonDown(QPoint pos);
    void OnRButtonDown(QPoint pos);
    void OnMButtonDown(QPoint pos);
    void OnMouseMove(QPoint pos);
    void OnLButtonUp(QPoint pos);
    void CloseSculptPolygon();
    void ResetViewport();
    void AddSculptPoint(QPoint pos);
    void TrackSculptPoint(QPoint pos);
    void ApplySculpture(QPoint pos);

    // ---- placement and projection ----
    void PlaceSelectedFixture();
    void PlaceSelectedAbutment();
    void PlaceSelectedCrown();
    void ProjectFixtureToPanorama(int index);
    void ProjectAbutmentToPanorama(int index);
    void ProjectCrownToPanorama(int index);
    void BuildFixtureAxisLines(int index);
    // The pick ray through the cursor and where it meets bone; true on bone.
    bool HitTestBone(float x, float y);
    // Shows the fixture that waits for its double click at once: under the
    // pointer when it is over the view, else at the view's centre.
    void ShowWaitingFixture();

    // ---- manipulators ----
    // Whether the view shows the manipulator of a part kind (0 fixture,
    // 1 crown, 2 abutment) on implant index: the one rule of both what is
    // drawn and what a press can grab.
    bool ManipulatorShown(int kind, int index) const;
    void CheckFixtureManipulatorPicking(QPoint pos);
    void CheckCrownManipulatorPicking(QPoint pos);
    void CheckAbutmentManipulatorPicking(QPoint pos);
    void SelectFixtureAtCursor(QPoint pos);
    void SelectCrownAtCursor(QPoint pos);
    void BuildFixturePickLines();
    bool DragFixtureManipulator(const float* cursor);
    bool DragCrownManipulator(const float* cursor);
    // Turns the selected, highlighted fixture by degrees about its long axis
    // (its locked crown's axes follow) and projects the implant onto the
    // panorama again; false when nothing turned. The implant views' wheels
    // call it too.
    bool RotateSelectedFixture(float angle);
    gfx::Matrix* GetFixturePickMatrix(gfx::Matrix* out, int index) const;
    gfx::Matrix* GetAbutmentPickMatrix(gfx::Matrix* out, int index) const;
    gfx::Matrix* GetCrownPickMatrix(gfx::Matrix* out, int index) const;
    static MeshVertex* TransformMeshVertex(MeshVertex* out, const MeshVertex& vertex, const gfx::Matrix& m);

    // ---- section planes, clipping, outline, mini axis ----
    void ApplyClipPlanes();
    void RenderPanoramaGeometry();
    void UpdateSectionPlane(bool atCentre);
    void DrawSectionPlane();
    void DrawCrossSectionPlane();
    void DrawFirstOffsetCurve();
    void DrawSecondOffsetCurve();
    void DrawNerveCanals();

    // ---- 3D measurements ----
    void AddDistance3DPoint(QPoint pos);
    void PickDistance3DPoints(QPoint pos);
    void AddAngle3DPoint(QPoint pos);
    void PickAngle3DPoints(QPoint pos);
    void TrackDistance3DEnd(QPoint pos);
    void DragDistance3DPoints(QPoint pos);
    void MoveDistance3D(QPoint pos);
    void TrackAngle3DEnd(QPoint pos);
    void DragAngle3DPoints(QPoint pos);
    void MoveAngle3D(QPoint pos);
    // Removes the first selected measurement; true when one went.
    bool DeleteSelectedMeasurement();
    void ClearAnnotations();
    // Escape while a 3D distance or angle has only its first points, or a
    // sculpture outline is open or waits for its cut: it is given up and the
    // view draws again. False when nothing was being drawn.
    bool GiveUpDrawing();

    // ---- implant drawing and the rest ----
    void DrawImplantParts();
    // After the prompt; true when an implant was deleted.
    bool DeleteSelectedFixture();
    void ClearFixtures();
    void ClearAbutments();
    void ClearCrowns();
    void SetViewportFront();
    void SetViewportBack();
    void SetViewportSide();
    void UpdateImplantMode();

    // Drawing.
    gfx::Vec3 m_vEye; // the light's eye
    float m_fOpacity = 1.0f; // the study load and the opacity slider write it
    int m_nTFIndex = 0;
    int m_bShowImplantAxis = 1;
    gfx::Vec3 m_vSectionCorner[4];
    float m_fSectionOffset = 0.0f;
    gfx::Vec3 m_vClipPoint[3];
    gfx::Plane m_clipPlane;
    int m_bHovered = 0;
    int m_bCaptureHighlight = 0;
    int m_bNavigating = 1;

    // Input, pick and drag state.
    int m_bLButtonDown = 0, m_bRButtonDown = 0, m_bMButtonDown = 0;
    int m_bCtrlDown = 0, m_bShiftDown = 0;
    int m_bMouseLeft = 0;
    QPoint m_ptPress;
    QPoint m_ptLastCursor;
    gfx::Vec3 m_vRayOrigin, m_vRayDir;
    int m_bHoverOnBone = 0;
    gfx::Vec3 m_vHoverPointView; // the part poses' space
    gfx::Vec3 m_vHoverPoint;     // the same through camera #1's world matrix
    int m_bFixturePicked = 0, m_bAbutmentPicked = 0, m_bCrownPicked = 0;
    int m_nDragMode = 0;
    float m_fPickAngleStart = 0.0f, m_fPickAngle = 0.0f;
    int m_bPickLock = 0;
    int m_bFixtureClicked = 0;
    float m_fWheelAngle = 0.0f;
    std::vector<MeasurementRecord> m_vecMeasurements;
    int m_nCurMeasurement = -1;
    int m_nDistance3DCount = 0, m_nAngle3DCount = 0;
    gfx::Vec3 m_vDistanceEnd;
    bool m_bDistanceEndSet = false; // an end was tracked for the distance being drawn
    int m_bMeasuring3D = 0;         // the first point of a 3D measurement is placed
    std::vector<gfx::Vec3> m_vecSculptPolygon;
    float m_fRangeHigh = 1.0f, m_fRangeLow = 0.0f;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Its three Calibri fonts; the glyph's letters are in the first.
    void CreateFonts(gfx::Device& dev) override;
    gfx::Font* GlyphFont() override;

private:
    // The pick ray at pos in the scene's model space; its march to the lower cut.
    bool MarchPickRay(QPoint pos, gfx::Vec3* hit);
    void PickMeasurePoints(QPoint pos, int kind);
    void DragMeasurePoints(QPoint pos, int kind, bool rigid);
    bool PickPartManipulator(int kind, int index, QPoint pos);
    bool DragPartStep(int kind, const float* cursor);
    void DrawPointCircle(float x, float y, unsigned color);

    // Mini-axis letters; manipulator labels; warnings and measurement texts.
    std::unique_ptr<gfx::Font> m_pFont[3];
    // Client-pixel boxes of this frame's texts, for the labels placed after them.
    std::vector<QRect> m_labelsDrawn;

public:
    // The wheel's step of the centre cross-section while the 2D sections are
    // shown in 3D: the panel's centre section view moves by delta.
    void StepCentreSection(int delta);
};
