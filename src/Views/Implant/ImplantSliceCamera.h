#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>
#include <functional>
#include <vector>

#include "Views/Implant/PlacementHistory.h"
#include "platform/gfx/Math.h"

class FixtureObject;

// What tells the implant slice views apart; each view is the shared base
// with one of these.
struct ImplantSliceConstants
{
    int viewId = 8;         // drawing owner and maximised-view id
    int activeViewKind = 4; // solvaneApp::m_nActiveView while the cursor moves here
    int updateSource = 8;   // source code handed to PanoramaManager::UpdateViews
    int section = 0;        // guide quad of the fixture: 0 XY, 1 XZ, 2 YZ
    int ringMesh = 5;       // slot of the fixture's manipulator meshes holding the flat ring
    int turnAxis = 2;       // fixture axis the ring turns about: 0 x, 1 y, 2 z
    // Ring table entry d (degrees): ringSin * sin d + ringCos * cos d, fixture frame.
    gfx::Vec3 ringSin{1, 0, 0};
    gfx::Vec3 ringCos{0, 1, 0};
    // Arrow keys: Left adds leftSign * step along nudgeHorizontal, Right the
    // opposite; Up adds +step along nudgeVertical, Down -step.
    int nudgeHorizontal = 0;
    float leftSign = 1.0f;
    int nudgeVertical = 1;
    bool nudgeNeedsPick = true; // the arrows move only a picked fixture
    bool upperJawHalfTurn = false;
    bool studyText = false;
    bool traceDrag = false; // the axial section's trace is drawn and dragged here
    bool ringPickTrace = false; // a ring press writes its two angles to the debug log
    // Alpha of the fixture's A-B line (or trace); the axial view's lies
    // translucent over the cut.
    float axisLineAlpha = 1.0f;
    // The implant's own axis shows dashed here while the 3D view's axis switch is on.
    bool implantAxisDashes = false;
    bool teamPictureChord = false; // Ctrl, Shift, Alt, F1 and F10 held together open the team picture
    // Of several fixtures under a press, none of them selected, the last in
    // the list is picked (else the first).
    bool lastFixtureHitWins = false;
    // While a region's label is held, only its last line (the standard
    // deviation) turns red.
    bool heldRegionRedsStdOnly = false;
    gfx::Vec4 ringColour{0, 0, 0, 0.1f};
    gfx::Vec4 ringColourHit{0, 0, 0, 0.5f};
    // Maximised-view id where it differs from the drawing owner (0: viewId).
    int fullScreenId = 0;
    int FullScreenId() const { return fullScreenId ? fullScreenId : viewId; }
};

const ImplantSliceConstants& ImplantAxialConstants();
const ImplantSliceConstants& ImplantCoronalConstants();
const ImplantSliceConstants& ImplantSagittalConstants();

// Camera, projection, slab and mapping of one implant slice view: plain
// state that needs no window or device.
class ImplantSliceCamera
{
public:
    explicit ImplantSliceCamera(const ImplantSliceConstants& constants);

    const ImplantSliceConstants& Constants() const { return m_constants; }

    // The section corners of f: its guide quad of this view through its world matrix.
    void CornersOf(const FixtureObject& f, gfx::Vec3 out[4]) const;
    void SetCorners(const gfx::Vec3 corners[4]);
    void ClearCorners();
    // The corners span a rectangle (a fixture's section is shown).
    bool HasSection() const;

    // Camera facing the section (unless locked or without a section), then
    // view and projection for a client of width x height.
    void Update(const gfx::Matrix& world, float volumeExtentX, bool upperJaw, int width, int height);
    // The slab's two planes in world space: the points kept lie on the
    // non-negative side of both, the 0.1 thick layer behind the section.
    bool SlabPlanes(gfx::Plane* p0, gfx::Plane* p1) const;
    // The same planes in clip space, as the device takes them.
    bool ClipPlanes(gfx::Plane* p0, gfx::Plane* p1) const;
    // The section's screen rectangle from its projected corners.
    void UpdateSliceRect();
    // Whole pixels of the section rectangle; records are made only inside it.
    QRect SliceRect() const;

    QPointF WorldToScreen(const gfx::Vec3& p, const gfx::Matrix* model = nullptr) const;
    // The point of the section under a client pixel: the exact inverse of the
    // projection onto the section plane. False without a section.
    bool ScreenToVolume(float x, float y, gfx::Vec3* out) const;
    // Row-vector projection to whole client pixels; false when w <= 0.
    bool ProjectWithMatrix(const double point[3], float pixel[2], const gfx::Matrix& m) const;
    // The cursor ray in the frame of model (a fixture's world matrix).
    void RayInFrame(QPoint p, const gfx::Matrix& model, gfx::Vec3* origin, gfx::Vec3* direction) const;
    // The point of the view plane (depth 0) under a client pixel, in world space.
    gfx::Vec3 ViewPlanePoint(QPoint p) const;

    QRect m_rcClient;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Vec3 m_vEye{0, 0.0001f, -10};
    gfx::Vec3 m_vTarget{0, 0, 0};
    gfx::Vec3 m_vUp{0, 0, 1};
    gfx::Vec3 m_vDir;
    gfx::Vec3 m_vRight;
    float m_fZoom = 4.0f;
    float m_rcSlice[4] = {0, 0, 0, 0}; // left, top, right, bottom
    gfx::Vec3 m_vSliceCorners[4];
    int m_bCameraLocked = 0;

private:
    void Orthonormalise();
    const ImplantSliceConstants& m_constants;
};

// The implant slice views' steps that need no window.
namespace ImplantSliceSteps {

// Ring table of the view: 361 points, entry d at d degrees (0 and 360 coincide).
std::array<gfx::Vec3, 361> RingTable(const ImplantSliceConstants& c);
// 360 - the nearest entry's index (the lowest wins a tie; 360 when none is within 10000 px).
float RingAngle(const std::vector<gfx::Vec2>& projectedRing, gfx::Vec2 cursor);
// Turns f by degrees about its own axis (0 x, 1 y, 2 z); the other two axes follow.
void TurnFixture(FixtureObject& f, int axis, float degrees);

// A press picks the selected fixture when hit, else the first hit in list
// order (lastHitWins: the last); every other fixture loses its selected and
// picked flags. The index picked, -1 when nothing was hit (then no fixture
// keeps a flag).
int PickFixture(std::vector<FixtureObject>& fixtures, int selected, const std::function<bool(int)>& hit,
                bool lastHitWins = false);

// The axis points of the trace drag: (0, 0, t), t = (k - 100) * 0.05, k = 0..199.
constexpr int kAxisPoints = 200;
gfx::Vec3 AxisPoint(int k);
// Slides the fixture's axial section and its traces along its axis by dz.
void SlideAxialSection(FixtureObject& f, float dz);

// Offset an arrow key gives f (zero for other keys or an unpicked fixture
// where the view needs a pick).
gfx::Vec3 NudgeOffset(const ImplantSliceConstants& c, const FixtureObject& f, int key, bool ctrl);

// The pose differs from the one kept before the drag.
bool PoseChanged(const FixtureUndoState& before, const FixtureObject& now);

} // namespace ImplantSliceSteps
