/*
 * Keeps the three MPR planes as rectangles in space and answers where they appear in a view.
 * SetExtent must come first, since it builds the outlines that moving, picking and the slice view
 * matrices work from. Moves are written straight into the points of outlines A and B, which shift
 * together. Picking projects outline A through the caller's matrix and treats the plane as a line
 * there.
 */
#include "Views/MPR/MprPlaneSet.h"

#include "Views/Common/GeometryHelpers.h"
#include "Views/Common/ViewCamera.h"

#include <initializer_list>

using namespace gfx;

namespace {

constexpr float kNudgeStep = 0.05f;
constexpr float kLinePickDistance = 0.07f;

// At home this points to +z for slot 0, -y for slot 1 and +x for slot 2, so a positive nudge moves
// the coronal plane towards -y.
Vec3 outlineNormal(const Vec3* p)
{
    return Vec3Normalize(Vec3Cross(p[0] - p[1], p[2] - p[1]));
}

// plane is a slot from 0 here, not a plane number. The corner order matters: the normals, the
// slice view's up vector and the diagonals used for picking all depend on it.
void buildOutline(Vec3* out, int plane, float X, float Y, float Z)
{
    switch (plane) {
    case 0:
        out[0] = Vec3(-X, Y, 0); out[1] = Vec3(X, Y, 0); out[2] = Vec3(X, -Y, 0); out[3] = Vec3(-X, -Y, 0);
        break;
    case 1:
        out[0] = Vec3(-X, 0, Z); out[1] = Vec3(X, 0, Z); out[2] = Vec3(X, 0, -Z); out[3] = Vec3(-X, 0, -Z);
        break;
    default:
        out[0] = Vec3(0, -Y, Z); out[1] = Vec3(0, Y, Z); out[2] = Vec3(0, Y, -Z); out[3] = Vec3(0, -Y, -Z);
        break;
    }
    out[4] = out[0];
}

// Plane numbers 1..3 to slots; anything else is no plane.
int slotOf(int plane)
{
    return plane >= 1 && plane <= 3 ? plane - 1 : -1;
}

// Picking treats every number other than 1 and 2 as the sagittal plane.
int pickSlot(int plane)
{
    return plane == 1 ? 0 : plane == 2 ? 1 : 2;
}

// Recording and reading keep plane 1 and 3 apart; anything else is plane 2.
int recordSlot(int plane)
{
    // Plane 0 therefore lands in slot 1 here, in slot 2 with pickSlot, and is refused by slotOf.
    return plane == 1 ? 0 : plane == 3 ? 2 : 1;
}

} // namespace

void MprPlaneSet::SetExtent(const Vec3* extent)
{
    m_vExtent = *extent;
    // BuildOutlines leaves the rotations alone, so they are reset here to agree with the outlines
    // it puts back home.
    for (Quaternion& q : m_qPlaneRotation)
        q = Quaternion(0, 0, 0, 1);
    BuildOutlines();
}

void MprPlaneSet::BuildOutlines()
{
    const Vec3& e = m_vExtent;
    for (int p = 0; p < 3; ++p) {
        // An extent of 1 gives A corners at -2 and 2, and B corners at -0.5 and 0.5, which is the
        // full extent about the origin.
        buildOutline(m_outlineA[p], p, 2.0f * e.x, 2.0f * e.y, 2.0f * e.z);
        buildOutline(m_outlineB[p], p, e.x / 2.0f, e.y / 2.0f, e.z / 2.0f);
    }
}

void MprPlaneSet::NudgePlane(int plane, float direction)
{
    const int s = slotOf(plane);
    if (s < 0)
        return;
    // A direction of 0 counts as negative and still moves the plane.
    const float step = direction > 0 ? kNudgeStep : -kNudgeStep;
    for (Vec3* outline : {m_outlineA[s], m_outlineB[s]}) {
        const Vec3 n = outlineNormal(outline);
        for (int i = 0; i < 5; ++i)
            outline[i] += n * step;
    }
}

void MprPlaneSet::MovePlaneBy(int plane, const Vec3* offset)
{
    const int s = slotOf(plane);
    if (s < 0)
        return;
    for (Vec3* outline : {m_outlineA[s], m_outlineB[s]}) {
        const Vec3 n = outlineNormal(outline);
        // Only the part of offset along the normal is used, so the plane never slides within
        // itself: an axial plane at home given (0.3, 0.2, 0.1) moves by (0, 0, 0.1).
        const Vec3 move = n * Vec3Dot(n, *offset);
        for (int i = 0; i < 5; ++i)
            outline[i] += move;
    }
}

void MprPlaneSet::SetPlaneEye(int plane, const Vec3* eye, const Vec3* up)
{
    const int s = recordSlot(plane);
    m_vPlaneEye[s] = *eye;
    m_vPlaneUp[s] = *up;
}

Matrix* MprPlaneSet::ComputeSliceViewMatrix(Matrix* out, int plane, const Matrix* world, const Vec3* target)
{
    const int s = recordSlot(plane);
    Vec3 q[5];
    for (int i = 0; i < 5; ++i)
        q[i] = Vec3TransformCoord(m_outlineA[s][i], *world);
    // This normal is opposite to outlineNormal. With an identity world and target 0, it puts the
    // eye at (0, 0, -10), (0, 10, 0) and (-10, 0, 0) for planes 1 to 3 at home.
    const Vec3 n = Vec3Normalize(Vec3Cross(q[1] - q[0], q[3] - q[0]));
    const Vec3 c = (q[0] + q[2]) * 0.5f;
    // target is taken from both eye and at, so panning shifts the camera without turning it.
    const Vec3 eye = c + n * 10.0f - *target;
    const Vec3 at = c - *target;
    const Vec3 up = Vec3Normalize(q[1] - q[2]);
    BuildLookAtMatrix(&m_matSliceView[s], &eye, &at, &up);
    *out = m_matSliceView[s];
    return out;
}

Matrix* MprPlaneSet::GetSliceViewMatrix(Matrix* out, int plane) const
{
    *out = m_matSliceView[recordSlot(plane)];
    return out;
}

// Identity for any plane, because moves already sit in the outline points and would otherwise be
// applied twice.
Matrix* MprPlaneSet::GetPlaneWorldMatrix(Matrix* out, int) const
{
    *out = MatrixIdentity();
    return out;
}

Matrix* MprPlaneSet::GetPlaneRotation(Matrix* out, int plane) const
{
    const int s = slotOf(plane);
    *out = s < 0 ? MatrixIdentity() : MatrixRotationQuaternion(m_qPlaneRotation[s]);
    return out;
}

void MprPlaneSet::projectedDiagonal(int plane, const Matrix& matrix, Vec3* from, Vec3* to) const
{
    // The lengths compared below include depth, not just the distance seen on screen.
    const int s = pickSlot(plane);
    Vec3 t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = Vec3TransformCoord(m_outlineA[s][i], matrix);
    // Seen edge-on the rectangle collapses onto its longer diagonal; a tie keeps t0-t2.
    if (Vec3Length(t[3] - t[1]) > Vec3Length(t[2] - t[0])) {
        *from = t[1];
        *to = t[3];
    } else {
        *from = t[0];
        *to = t[2];
    }
}

bool MprPlaneSet::HitTestPlaneLine(int plane, const Vec2* point, const Matrix* matrix) const
{
    if (!matrix)
        return false;
    Vec3 a, b;
    projectedDiagonal(plane, *matrix, &a, &b);
    const Vec2 a2(a.x, a.y), b2(b.x, b.y);
    // point must be in the space matrix maps to, as the pick distance is measured there.
    return DistancePointToLine2D(&a2, &b2, point) < kLinePickDistance;
}

bool MprPlaneSet::GetLinesCrossing(Vec3* out, int planeA, int planeB, const Matrix* matrix,
                                   bool backToWorld) const
{
    if (!matrix)
        return false;
    Vec3 a0, a1, b0, b1;
    projectedDiagonal(planeA, *matrix, &a0, &a1);
    projectedDiagonal(planeB, *matrix, &b0, &b1);
    const Vec2 pa0(a0.x, a0.y), pa1(a1.x, a1.y), pb0(b0.x, b0.y), pb1(b1.x, b1.y);
    Vec2 crossing(0, 0);
    const bool crosses = IntersectSegments2D(&crossing, &pa0, &pa1, &pb0, &pb1);
    // out is filled even without a crossing. RotationStep ignores the return value and then turns
    // about (0, 0), the centre in clip space.
    if (!crosses)
        crossing = Vec2(0, 0);
    if (out) {
        // Depth is set to 0 before mapping back, so the world point lies under the crossing on
        // screen but not necessarily on either plane.
        Vec3 v(crossing.x, crossing.y, 0);
        if (backToWorld) {
            Matrix inv;
            MatrixInverse(&inv, nullptr, *matrix);
            v = Vec3TransformCoord(v, inv);
        }
        *out = v;
    }
    return crosses;
}
