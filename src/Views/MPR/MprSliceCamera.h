#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <vector>

#include "Views/Common/ViewCamera.h"
#include "platform/gfx/Math.h"

class MprPlaneSet;
class ViewCamera;
class SpanSlider;
class DicomCropDialog;
namespace solvane {
class Volume;
}

// What tells the three slice views of the MPR family apart.
struct MprSliceConstants
{
    gfx::Vec3 defaultEye;   // camera eye after a reset
    gfx::Vec3 up;           // up vector handed to the plane set
    int plane = 1;          // 1 axial, 2 coronal, 3 sagittal
    int sliceViewCode = 2;  // slice drawing code of the renderer
    int activeViewKind = 8; // solvaneApp::m_nActiveView while the cursor moves here
    int viewCode = 2;       // MprViewCode given to the work-space manager
    int panelHoverCode = 1; // second argument of MPRWidget::NotifyViewChanged
    // The crop dialog's span slider shown as crop lines while the dialog holds the view.
    SpanSlider* DicomCropDialog::*cropSlider = nullptr;
    // The selected fixture's two handle lines lying in this plane (lines of
    // its manipulator, along its own axes: 6..8 the short move handles, 3..5
    // the whole axis lines), and the same two axes span the ring a handle is
    // turned round.
    int handleLines[2] = {6, 7};
    // A waiting fixture is placed by a double click here (the sagittal view
    // places from the add-fixture dialog).
    bool placesOnDoubleClick = true;
    // Factor on the swept angle handed to Volume::RotatePlane, which negates
    // it for the sagittal plane: with it the grabbed line follows the pointer.
    float rotationSign = 1.0f;
    // The crop dialog's slider for this plane stands vertically: horizontal
    // crop lines (the others are vertical).
    bool cropLinesHorizontal = false;
    // The MPR work space's clipping quad (solvaneApp::m_mprPlaneQuads) that
    // the wheel steps along with the slice; -1 for none. A press in the ring
    // round the view's centre holds it still until the next press.
    int clipQuad = -1;
    // A fixture is slid only while the pointer is over the slice.
    bool slidesWithinSlice = false;
    // The patient and study text block stands in the axial view only.
    bool showsStudyText = false;
    // Of several fixtures under a press, none of them selected, the last in
    // the list is picked (else the first).
    bool lastFixtureHitWins = false;
    // The selected fixture's lines stand whenever it is selected and placed
    // (the sagittal view's whole axis lines, which a press grabs); the short
    // handles of the others only while the pointer is over the view.
    bool fixtureLinesOffPointer = false;
    // Opacity of those lines while they are not being dragged.
    float fixtureLineAlpha = 1.0f;
    // A move off the view ends the polygon or polyline being drawn here.
    bool finishesWhenLeft = true;
    // A region's statistics stay where its first corner was pressed
    // instead of riding on corner 1 while it is drawn.
    bool regionLabelAtFirstCorner = false;
};

const MprSliceConstants& MprAxialConstants();
const MprSliceConstants& MprCoronalConstants();
const MprSliceConstants& MprSagittalConstants();

// The two planes other than plane, in the order (lower number, higher number).
void MprOtherPlanes(int plane, int* first, int* second);

// Whole degrees to radians with the single-precision factor the MPR views share.
float DegreeToRadianInt(int degrees);

// One letter of the orientation glyph: where it goes and whether it shows.
struct MiniAxisLetter
{
    QString text;
    QRect rect;
    bool visible = true;
};

// The orientation glyph's matrices and letters for one frame.
struct MiniAxisFrame
{
    gfx::Matrix world;
    gfx::Matrix view;
    gfx::Matrix proj;
    std::vector<MiniAxisLetter> letters; // P, A, L, R, H, F
};

// The glyph of a view whose slice is turned by world, then view, into a
// client area of width x height pixels (shared by every 2D view that shows one).
MiniAxisFrame ComputeMiniAxisFrame(const gfx::Matrix& world, const gfx::Matrix& view, float width, float height);

// Camera, projection and the mapping between client pixels and world points
// of one MPR slice view; plain state that needs no window or device.
class MprSliceCamera
{
public:
    explicit MprSliceCamera(const MprSliceConstants& constants);

    const MprSliceConstants& Constants() const { return m_constants; }

    // Eye and plane-set view matrix from the MPR camera (no effect involved).
    void UpdateView(MprPlaneSet& planes, const ViewCamera& camera);
    // Slice corners, orthographic projection and the slice's screen rectangle.
    // clip0/clip1 receive the slab clip planes in clip space.
    void UpdateProjection(const solvane::Volume& renderer, gfx::Plane* clip0, gfx::Plane* clip1);

    QPointF WorldToScreen(const solvane::Volume& renderer, const gfx::Vec3& world) const;
    gfx::Vec3 ScreenToWorld(const solvane::Volume& renderer, float x, float y) const;

    // World x view x projection of the slice view.
    gfx::Matrix ViewMatrixChain() const { return m_matWorld * m_matView * m_matProj; }

    // A right-drag step from last.y to y; the new zoom, kept within 1 .. 29.
    float ZoomAfterDrag(int lastY, int y) const;
    // Pan offset added by a middle-drag step.
    gfx::Vec3 PanStep(QPoint last, QPoint p) const;
    // Angle in radians that a left-drag step turns the other planes about their crossing.
    float RotationStep(const MprPlaneSet& planes, QPoint last, QPoint p) const;
    // Turns the other two planes about their crossing by the angle the pointer
    // swept from last to p; that angle in radians.
    float TurnPlanesByDrag(solvane::Volume& renderer, QPoint last, QPoint p) const;

    // Row-vector projection to client pixels; false when w <= 0 (pixel unchanged).
    bool ProjectWithMatrix(const double point[3], float pixel[2], const gfx::Matrix& m) const;
    // The glyph of the current slice view, turned as the MPR camera turns the
    // volume (m_matWorld).
    MiniAxisFrame ComputeMiniAxis() const;

    void Reset();
    float Width() const { return float(m_rcClient.width()); }
    float Height() const { return float(m_rcClient.height()); }

    QRect m_rcClient;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Vec3 m_vEye;
    gfx::Vec3 m_vPan;
    float m_fZoom = 10.0f;
    OrthoFit m_fit; // the slice kept whole at the home zoom
    float m_rcSliceScreen[4] = {0, 0, 0, 0}; // x0, y0 of corner 0; x2, y2 of corner 2
    gfx::Vec3 m_vSliceCorners[4];

private:
    const MprSliceConstants& m_constants;
};
