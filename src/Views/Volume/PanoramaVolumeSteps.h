#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "DB/Framework/ImplantObject.h"
#include "platform/gfx/Math.h"

struct NerveCanal;

// The window-free steps of the panorama 3D view: placement, pick matrices,
// manipulator picks and drag steps, proximity checks, 3D measurement texts,
// section plane, arrow keys and the sculpture mask. The view routes events
// to these and draws; the MPR and implant views share the manipulator steps.
namespace PanoVolume {

// Implant i has a fixture, an abutment and a crown: selection, drawing and
// drags skip any other index.
bool HasAllParts(const std::vector<FixtureObject>& f, const std::vector<AbutmentObject>& a,
                 const std::vector<CrownObject>& c, int i);

// ---- placement ----

// Seats fixture f at the bone point (view-space point: the part poses'
// space; world: the same point through the camera). Copies the model mesh,
// measures its box, builds its axis lines and guide quads, turns an upper-jaw fixture 180 degrees about its Y axis
// and marks it placed. False (nothing changed) when it is placed already or
// has no model mesh. listIndex is written before the mesh test, as placement
// always did.
bool PlaceFixture(FixtureObject& f, const gfx::Vec3& pointView, const gfx::Vec3& pointWorld, int listIndex);
// The abutment on its seat (fixture model space); its box centre is the
// manipulator centre; its guide quads are built. False when placed already
// or without model mesh.
bool PlaceAbutment(AbutmentObject& a, const gfx::Vec3& seat);
// The crown on its seat; an upper-jaw fixture turns the crown's X and Z axes.
bool PlaceCrown(CrownObject& c, const gfx::Vec3& seat, const FixtureObject& fixture);
// Lines 0 to 2 (the click's pick lines) along the fixture's axes:
// centre + axis * (j - 50) * 0.1. The manipulators themselves are loaded
// when the part is added (ImplantManipulators).
void BuildFixturePickLines(FixtureObject& f);

// ---- pick matrices (C: the scene camera's world matrix) ----

gfx::Matrix FixturePickMatrix(const FixtureObject& f, const gfx::Matrix& C);
gfx::Matrix AbutmentPickMatrix(const AbutmentObject& a, const FixtureObject& f, const gfx::Matrix& C);
gfx::Matrix CrownPickMatrix(const CrownObject& c, const FixtureObject& f, const gfx::Matrix& C);

// The projection of the pickers: a model point through M, V and P to pixels
// of a W x H window (W, H: the client's right and bottom).
struct ScreenMap
{
    gfx::Matrix M, V, P;
    float W = 0, H = 0;
    gfx::Vec2 operator()(const gfx::Vec3& p) const;
};

// The edge test: the 2D cross product (C - S) x (E - S) >= 0; NaN counts as inside.
bool IsPointInsideEdge(const gfx::Vec3& S, const gfx::Vec3& E, const gfx::Vec3& C);
// Whether a projected triangle of the accepted sense holds the cursor.
bool TriangleContains(const gfx::Vec2& A, const gfx::Vec2& B, const gfx::Vec2& C, const gfx::Vec2& p);
// Whether any triangle of the mesh holds the cursor.
bool MeshUnderCursor(const std::vector<MeshVertex>& mesh, const ScreenMap& map, const gfx::Vec2& cursor);
// Index of the ring sample nearest to the cursor; the lowest wins a tie.
int NearestRingSample(const std::array<gfx::Vec3, ManipulatorGeometry::kRingPoints>& ring, const ScreenMap& map,
                      const gfx::Vec2& cursor);

// ---- drag steps ----

// Degrees a ring drag turns from the grabbed sample to the current one
// (rings 0 and 2: start - now; ring 1: now - start); not wrapped.
float RingDragAngle(int ring, float pickStart, float pickNow);
// Turns a part (fixture or crown) by degrees about one of its axes (0 X,
// 1 Y, 2 Z): the rotation is post-multiplied and the two other axes turn.
// Returns the rotation used so a locked crown's axes can follow.
gfx::Matrix TurnAboutOwnAxis(gfx::Matrix& rotation, gfx::Vec3 axes[3], int axis, float degrees);
void TurnAxes(gfx::Vec3 axes[3], int axis, const gfx::Matrix& R);
// The wheel's turn of the highlighted fixture about its Z axis; its locked
// crown's X and Y axes follow. False when i names no implant with all parts
// or the fixture is not highlighted.
bool RotateFixture(std::vector<FixtureObject>& f, const std::vector<AbutmentObject>& a, std::vector<CrownObject>& c,
                   int i, float degrees);
// Degrees of one wheel notch, for every view that turns the fixture by the
// wheel: +-5, +-1 with Control; 0 for a zero delta (a horizontal wheel).
float WheelAngle(int delta, bool ctrl);

// The arrow keys' move of the selected fixture: step 0.2 (0.05 with Control)
// along its normalised axis; Up/Down go along Z, or -Y/+Y with Shift.
enum class ArrowKey { Left, Right, Up, Down };
gfx::Vec3 ArrowKeyMove(ArrowKey key, bool shift, bool ctrl, const gfx::Vec3& axisX, const gfx::Vec3& axisY,
                       const gfx::Vec3& axisZ);

// ---- click selection ----

// Of the boxes the ray meets (origin and direction in the scene's space, each
// candidate's box in its own model space through its pick matrix without C),
// the part nearest to the ray origin, all distances measured in the scene's
// space; at equal distance the later index. -1 when none.
struct SelectCandidate
{
    gfx::Matrix world; // model space to the scene's space
    gfx::Vec3 boxMin, boxMax;
    bool eligible = true;
};
int PickNearestAlongRay(const std::vector<SelectCandidate>& parts, const gfx::Vec3& origin, const gfx::Vec3& dir);

// ---- proximity ----

// Vertex step of the fixture-to-fixture check: every max(1, n div 50)-th vertex.
int ProximityStep(size_t vertexCount);
struct NerveProximity
{
    float distance = 1000.0f; // to the nearest canal's surface; 1000 beyond 1 unit
    gfx::Vec3 nearest;        // the canal axis point nearest to the fixture
};
// The exact smallest distance between the fixture's triangles and the canal
// tubes (axis through the samples, widened by the radius); negative inside.
NerveProximity FixtureNerveDistance(const FixtureObject& f, const std::vector<NerveCanal>& nerves);
// Smallest sampled distance between two fixtures' meshes (through their
// world matrices), 1000 when none within 1 unit; fixtures whose positions lie
// more than 1 unit apart are not compared (1000).
float FixturePairDistance(const FixtureObject& a, const FixtureObject& b, const gfx::Matrix& C);
constexpr float kNerveWarningDistance = 0.2f;
constexpr float kFixtureWarningDistance = 0.1f;

// ---- 3D measurements ----

QString Distance3DText(const gfx::Vec3& p0, const gfx::Vec3& p1);
// Empty texts unless three points with |p2 - p1| > 0.1.
bool Angle3DTexts(const std::vector<gfx::Vec3>& points, QString* internal, QString* external);

// ---- section plane ----

// Corners C0..C3 of the section plane through the middle of section line
// (p0, p1), 6 units wide along the arch, the volume's depth high, moved by
// offset across the arch.
void SectionPlaneCorners(const gfx::Vec3& p0, const gfx::Vec3& p1, float offset, float depth, gfx::Vec3 out[4]);
// The offset after one wheel notch with Control: +-0.05, within +- half the width.
float StepSectionOffset(float offset, int delta, float sectionWidth);

// ---- sculpture ----

// Even-odd test of a point against a closed outline.
bool InsideOutline(const std::vector<gfx::Vec2>& outline, const gfx::Vec2& p);
// 1 for every voxel (x fastest) whose centre projects outside the outline,
// 0 for those inside (cut away). project maps a voxel centre in the volume's
// centred space to normalised client coordinates.
std::vector<unsigned char> SculptMask(const std::vector<gfx::Vec2>& outline, const int dims[3],
                                      const gfx::Vec3& extent,
                                      const std::function<gfx::Vec2(const gfx::Vec3&)>& project);

} // namespace PanoVolume
