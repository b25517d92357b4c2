/*
 * Faces an orthographic camera at a fixture's section, cuts a thin slab behind it and maps between
 * client pixels and the section; free functions turn, pick and nudge fixtures. The section's four
 * corners are the shared state: CornersOf computes them, SetCorners stores a copy, and Update
 * derives the eye, axes and matrices from them. The projections, picking rays, clip planes and
 * slice rectangle use the matrices of the last Update, so new corners need an Update before these
 * are asked for. The corners are kept without the world matrix, which is applied on the way to the
 * screen.
 */
#include "Views/Implant/ImplantSliceCamera.h"

#include <Qt>

#include <algorithm>
#include <cmath>

#include "DB/Framework/ImplantObject.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprImplantSteps.h"

using gfx::Matrix;
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;

namespace {

constexpr float kDegree = 0.017453292f;
// Thickness of the slab in world units of 10 mm, so 1 mm.
constexpr float kSlab = 0.1f;

ImplantSliceConstants MakeAxial()
{
    ImplantSliceConstants c;
    c.viewId = 8;
    c.activeViewKind = 4;
    c.updateSource = 8;
    c.section = 0;
    c.ringMesh = 5; // flat ring about Z
    c.turnAxis = 2;
    c.ringSin = Vec3(1, 0, 0);
    c.ringCos = Vec3(0, 1, 0);
    c.nudgeHorizontal = 0;
    c.leftSign = 1.0f;
    c.nudgeVertical = 1;
    c.nudgeNeedsPick = true;
    c.upperJawHalfTurn = false;
    c.studyText = true;
    c.traceDrag = false;
    c.ringPickTrace = true;
    c.axisLineAlpha = 0.5f;
    c.teamPictureChord = true;
    c.lastFixtureHitWins = false;
    c.heldRegionRedsStdOnly = true;
    c.ringColour = Vec4(0.14f, 0.24f, 0.59f, 0.1f);
    c.ringColourHit = Vec4(0.14f, 0.24f, 0.8f, 0.5f);
    return c;
}

ImplantSliceConstants MakeCoronal()
{
    ImplantSliceConstants c;
    c.viewId = 9;
    c.activeViewKind = 5;
    c.updateSource = 0;
    c.section = 1;
    c.ringMesh = 4; // flat ring about Y
    c.turnAxis = 1;
    c.ringSin = Vec3(-1.2f, 0, 0);
    c.ringCos = Vec3(0, 0, 1.2f);
    c.nudgeHorizontal = 0;
    c.leftSign = -1.0f;
    c.nudgeVertical = 2;
    c.nudgeNeedsPick = false;
    c.upperJawHalfTurn = true;
    c.studyText = false;
    c.traceDrag = true;
    c.implantAxisDashes = true;
    c.lastFixtureHitWins = true;
    c.heldRegionRedsStdOnly = true;
    c.ringColour = Vec4(0.38f, 0.04f, 0.04f, 0.1f);
    c.ringColourHit = Vec4(0.58f, 0.04f, 0.04f, 0.5f);
    return c;
}

// The non-const overload returns a reference into the fixture, through which TurnFixture writes
// the turned axes back. An index other than 0 or 1 gives the z axis.
Vec3& AxisOf(FixtureObject& f, int axis)
{
    return axis == 0 ? f.m_vAxisX : axis == 1 ? f.m_vAxisY : f.m_vAxisZ;
}

const Vec3& AxisOf(const FixtureObject& f, int axis)
{
    return axis == 0 ? f.m_vAxisX : axis == 1 ? f.m_vAxisY : f.m_vAxisZ;
}

} // namespace

// Built on the first call and kept until the program ends. ImplantSliceCamera stores only a
// reference to its constants, so they must outlive it.
const ImplantSliceConstants& ImplantAxialConstants()
{
    static const ImplantSliceConstants c = MakeAxial();
    return c;
}

const ImplantSliceConstants& ImplantCoronalConstants()
{
    static const ImplantSliceConstants c = MakeCoronal();
    return c;
}

// ---------------------------------------------------------------- camera

ImplantSliceCamera::ImplantSliceCamera(const ImplantSliceConstants& constants)
    : m_constants(constants)
{
    m_matWorld = gfx::MatrixIdentity();
    // The default eye lies 0.0001 off the z axis because the default up is z itself: looking
    // exactly along z, the cross product of up and direction would be zero and there would be no
    // right axis.
    Orthonormalise();
    BuildLookAtMatrix(&m_matView, &m_vEye, &m_vTarget, &m_vUp);
    m_matProj = gfx::MatrixOrthoLH(m_fZoom, m_fZoom, 1.0f, 100.0f);
}

void ImplantSliceCamera::Orthonormalise()
{
    // The order matters: right is taken from the old up and the new direction, then up is rebuilt
    // from those two. The incoming up need only be roughly right, but must not be parallel to the
    // view direction.
    m_vDir = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vDir));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vDir, m_vRight));
}

void ImplantSliceCamera::CornersOf(const FixtureObject& f, Vec3 out[4]) const
{
    const Matrix w = f.GetWorldMatrix();
    const auto& quad = f.m_vGuideQuad[size_t(m_constants.section)];
    for (int i = 0; i < 4; ++i)
        out[i] = gfx::Vec3TransformCoord(quad[size_t(i)], w);
}

void ImplantSliceCamera::SetCorners(const Vec3 corners[4])
{
    for (int i = 0; i < 4; ++i)
        m_vSliceCorners[i] = corners[i];
}

void ImplantSliceCamera::ClearCorners()
{
    for (Vec3& c : m_vSliceCorners)
        c = Vec3(0, 0, 0);
}

bool ImplantSliceCamera::HasSection() const
{
    const Vec3* c = m_vSliceCorners;
    // The cross product's length is the area spanned by the edges from corner 0 to 1 and 0 to 3.
    // It is 0 for the corners ClearCorners leaves and for corners in one line, which have no
    // normal to face.
    return gfx::Vec3Length(gfx::Vec3Cross(c[1] - c[0], c[3] - c[0])) > 1e-8f;
}

void ImplantSliceCamera::Update(const Matrix& world, float volumeExtentX, bool upperJaw, int width, int height)
{
    m_rcClient = QRect(0, 0, width, height);
    // No section, no camera: the frame keeps the last one instead of facing zero corners.
    if (!m_bCameraLocked && HasSection()) {
        const Vec3* c = m_vSliceCorners;
        const Vec3 centre = (c[0] + c[2]) * 0.5f;
        const gfx::Plane pl = gfx::PlaneFromPoints(c[0], c[1], c[2]);
        const Vec3 n = gfx::Vec3Normalize(Vec3(pl.a, pl.b, pl.c));
        // The eye stands volumeExtentX away from the section's centre along its normal. The
        // distance is measured before the world matrix, which then moves eye and target together.
        m_vEye = gfx::Vec3TransformCoord(centre + n * volumeExtentX, world);
        m_vTarget = gfx::Vec3TransformCoord(centre, world);
        const bool turned = m_constants.upperJawHalfTurn && upperJaw;
        // The axial view's up runs from corner 0 to 3; the coronal view keeps
        // the crown up, which for an upper-jaw fixture is the other way.
        const Vec3 up = m_constants.upperJawHalfTurn && !turned ? c[0] - c[3] : c[3] - c[0];
        // Up is a direction, so it is transformed without the world matrix's translation.
        m_vUp = gfx::Vec3Normalize(gfx::Vec3TransformNormal(up, world));
        Orthonormalise();
    }
    // From here on the steps also run for a locked camera or a missing section, so a resize, a
    // zoom or a new world matrix still takes effect.
    m_matWorld = world;
    BuildLookAtMatrix(&m_matView, &m_vEye, &m_vTarget, &m_vUp);
    // The zoom is the visible height in world units and the width follows the client: 800 x 400 at
    // zoom 4 shows 8 x 4. A zero height falls back to a square view instead of dividing by zero.
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    m_matProj = gfx::MatrixOrthoLH(m_fZoom * aspect, m_fZoom, 1.0f, 100.0f);
}

bool ImplantSliceCamera::SlabPlanes(gfx::Plane* p0, gfx::Plane* p1) const
{
    if (!HasSection())
        return false;
    // Taking the corners in the order 2, 1, 0 reverses the normal Update uses for the eye, so the
    // first plane faces away from the viewer. The second passes through the corners moved 0.1
    // along that normal and is wound 0, 1, 2 to face back; the slab lies between them.
    const Vec3* c = m_vSliceCorners;
    *p0 = gfx::PlaneNormalize(gfx::PlaneFromPoints(c[2], c[1], c[0]));
    const Vec3 n0(p0->a, p0->b, p0->c);
    const Vec3 e0 = c[0] + n0 * kSlab, e1 = c[1] + n0 * kSlab, e2 = c[2] + n0 * kSlab;
    *p1 = gfx::PlaneNormalize(gfx::PlaneFromPoints(e0, e1, e2));
    return true;
}

bool ImplantSliceCamera::ClipPlanes(gfx::Plane* p0, gfx::Plane* p1) const
{
    gfx::Plane w0, w1;
    if (!SlabPlanes(&w0, &w1))
        return false;
    Matrix inv;
    if (!gfx::MatrixInverse(&inv, nullptr, m_matWorld * m_matView * m_matProj))
        return false;
    // With row vectors a plane is carried over by the inverse transpose of the matrix that moves
    // the points. The outputs are written only after the inverse succeeded, so a false return
    // leaves them as they were.
    const Matrix M = gfx::MatrixTranspose(inv);
    *p0 = gfx::PlaneTransform(w0, M);
    *p1 = gfx::PlaneTransform(w1, M);
    return true;
}

void ImplantSliceCamera::UpdateSliceRect()
{
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Corner 0 seeds all four bounds, so the zeros above never count as a corner. Minimum and
    // maximum are searched because a turned camera can put any corner at the left or top.
    for (int i = 0; i < 4; ++i) {
        const QPointF s = WorldToScreen(m_vSliceCorners[i]);
        if (i == 0 || s.x() < x0)
            x0 = float(s.x());
        if (i == 0 || s.x() > x1)
            x1 = float(s.x());
        if (i == 0 || s.y() < y0)
            y0 = float(s.y());
        if (i == 0 || s.y() > y1)
            y1 = float(s.y());
    }
    m_rcSlice[0] = x0;
    m_rcSlice[1] = y0;
    m_rcSlice[2] = x1;
    m_rcSlice[3] = y1;
}

QRect ImplantSliceCamera::SliceRect() const
{
    // Position and size are cut to whole pixels separately: left 10.6 and right 20.4 give x 10 and
    // width 9.
    return QRect(int(m_rcSlice[0]), int(m_rcSlice[1]), int(m_rcSlice[2] - m_rcSlice[0]),
                 int(m_rcSlice[3] - m_rcSlice[1]));
}

QPointF ImplantSliceCamera::WorldToScreen(const Vec3& p, const Matrix* model) const
{
    // Points are row vectors, so the model matrix comes first. Without a model, p is in the frame
    // of the stored corners.
    const Matrix M = model ? *model * m_matWorld : m_matWorld;
    Vec3 out;
    ProjectToScreen(&out, &p, float(m_rcClient.width()), float(m_rcClient.height()), &m_matView, &m_matProj, &M);
    return QPointF(out.x, out.y);
}

bool ImplantSliceCamera::ScreenToVolume(float x, float y, Vec3* out) const
{
    if (!HasSection())
        return false;
    // Corners 0, 1 and 3 span the section; their pixels span its image.
    const Vec3* c = m_vSliceCorners;
    const QPointF s0 = WorldToScreen(c[0]), s1 = WorldToScreen(c[1]), s3 = WorldToScreen(c[3]);
    const double ax = s1.x() - s0.x(), ay = s1.y() - s0.y();
    const double bx = s3.x() - s0.x(), by = s3.y() - s0.y();
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9)
        return false; // seen edge-on or not on screen at all
    // Solves pixel = s0 + u (s1 - s0) + v (s3 - s0) by Cramer's rule, which holds because an
    // orthographic projection keeps ratios along lines. With s0 (100, 100), s1 (300, 100) and s3
    // (100, 500), pixel (150, 300) gives u 0.25 and v 0.5. Neither is clamped, so a pixel outside
    // the section gives a point of its plane beyond the edges.
    const double px = x - s0.x(), py = y - s0.y();
    const double u = (px * by - py * bx) / det;
    const double v = (ax * py - ay * px) / det;
    *out = c[0] + (c[1] - c[0]) * float(u) + (c[3] - c[0]) * float(v);
    return true;
}

bool ImplantSliceCamera::ProjectWithMatrix(const double p[3], float pixel[2], const Matrix& m) const
{
    // The comparison is written so that a NaN is refused along with zero and negative w. The
    // matrix passed in must lead all the way to clip space, since no member matrix is applied
    // here.
    const float w = float(p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44);
    if (!(w > 0.0f))
        return false;
    const float u = float(p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41) / w;
    const float v = float(p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42) / w;
    // Clip x from -1 to 1 spans the width, and y is flipped because pixels count downwards: at
    // width 800, u = 0.25 gives 0.5 * 800 * 1.25 = 500.
    pixel[0] = float(int(0.5f * float(m_rcClient.width()) * (u + 1.0f)));
    pixel[1] = float(int(0.5f * float(m_rcClient.height()) * (1.0f - v)));
    return true;
}

void ImplantSliceCamera::RayInFrame(QPoint p, const Matrix& model, Vec3* origin, Vec3* direction) const
{
    Vec3 nearPoint;
    ScreenToViewPlane(&nearPoint, float(p.x()), float(p.y()), float(m_rcClient.width()),
                      float(m_rcClient.height()), &m_matProj);
    // Rays of an orthographic view run parallel to the view's z axis, so two points with the same
    // x and y at depths 0 and 1 define the ray. Both are then taken back into the model's frame.
    nearPoint.z = 0.0f;
    Vec3 farPoint = nearPoint;
    farPoint.z = 1.0f;
    const Matrix M = model * m_matWorld * m_matView;
    Matrix inv;
    // A model matrix without an inverse gives a zero origin and direction, so a zero direction
    // means there is no ray.
    if (!gfx::MatrixInverse(&inv, nullptr, M)) {
        *origin = *direction = Vec3(0, 0, 0);
        return;
    }
    *origin = gfx::Vec3TransformCoord(nearPoint, inv);
    *direction = gfx::Vec3Normalize(gfx::Vec3TransformCoord(farPoint, inv) - *origin);
}

Vec3 ImplantSliceCamera::ViewPlanePoint(QPoint p) const
{
    Vec3 out;
    UnprojectScreenPoint(&out, float(p.x()), float(p.y()), float(m_rcClient.width()), float(m_rcClient.height()),
                         &m_matView, &m_matProj, &m_matWorld);
    return out;
}

// ---------------------------------------------------------------- steps

namespace ImplantSliceSteps {

std::array<Vec3, 361> RingTable(const ImplantSliceConstants& c)
{
    std::array<Vec3, 361> t;
    for (int d = 0; d <= 360; ++d) {
        const float r = float(d) * kDegree;
        t[size_t(d)] = c.ringSin * std::sin(r) + c.ringCos * std::cos(r);
    }
    return t;
}

float RingAngle(const std::vector<Vec2>& projectedRing, Vec2 cursor)
{
    const int d = MprImplantSteps::NearestRingIndex(projectedRing, cursor);
    // A negative index, meaning no entry was near enough, is raised to 0 and gives 360, the same
    // turn as entry 0. Entry 90 gives 270.
    return 360.0f - float(std::max(d, 0));
}

void TurnFixture(FixtureObject& f, int axis, float degrees)
{
    // The fixture's axis is used as it stands now, and R is multiplied on the right so that it
    // acts after the rotation so far. The turn axis maps onto itself and is skipped below; the
    // other two must follow, or later turns and nudges would use old directions.
    const Matrix R = gfx::MatrixRotationAxis(AxisOf(f, axis), degrees * kDegree);
    f.m_matRotation = f.m_matRotation * R;
    for (int a = 0; a < 3; ++a)
        if (a != axis)
            AxisOf(f, a) = gfx::Vec3TransformNormal(AxisOf(f, a), R);
}

int PickFixture(std::vector<FixtureObject>& fixtures, int selected, const std::function<bool(int)>& hit,
                bool lastHitWins)
{
    int picked = -1;
    const int n = int(fixtures.size());
    // The selected fixture is tested first so that it stays picked when others overlap it. The
    // loop then passes over it, and with three fixtures and lastHitWins it tries 2, 1, 0.
    if (selected >= 0 && selected < n && hit(selected))
        picked = selected;
    for (int k = 0; picked < 0 && k < n; ++k) {
        const int i = lastHitWins ? n - 1 - k : k;
        if (i != selected && hit(i))
            picked = i;
    }
    // The flags are rewritten only after the hit tests and for the whole list, so at most one
    // fixture stays flagged and a miss clears them all.
    for (int i = 0; i < int(fixtures.size()); ++i) {
        FixtureObject& f = fixtures[size_t(i)];
        f.m_bSelected = f.m_bHighlighted = i == picked ? 1 : 0;
    }
    return picked;
}

Vec3 AxisPoint(int k)
{
    // The clamp keeps an index past either end on the axis: k = 0 gives -5, 100 gives 0 and 199
    // gives 4.95.
    k = std::clamp(k, 0, kAxisPoints - 1);
    return Vec3(0, 0, float(k - 100) * 0.05f);
}

void SlideAxialSection(FixtureObject& f, float dz)
{
    // The shift is in the fixture's own frame, so it follows the implant's axis whatever its pose.
    // Corners already handed to a camera are copies and must be fetched again with CornersOf.
    const Vec3 d(0, 0, dz);
    for (Vec3& c : f.m_vGuideQuad[0])
        c += d;
    // The section's trace seen across it in the coronal (line 0) and sagittal (line 2) views.
    for (size_t line : {size_t(0), size_t(2)})
        for (Vec3& p : f.m_vGuideLine[line])
            p += d;
}

Vec3 NudgeOffset(const ImplantSliceConstants& c, const FixtureObject& f, int key, bool ctrl)
{
    if (c.nudgeNeedsPick && !f.m_bHighlighted)
        return Vec3(0, 0, 0);
    // Steps are in world units: 2 mm, or 0.5 mm with Ctrl. The axes are normalised so that the
    // step keeps this length. The offset is only returned; the caller has to apply it.
    const float step = ctrl ? 0.05f : 0.2f;
    const Vec3 h = gfx::Vec3Normalize(AxisOf(f, c.nudgeHorizontal));
    const Vec3 v = gfx::Vec3Normalize(AxisOf(f, c.nudgeVertical));
    switch (key) {
    case Qt::Key_Left: return h * (c.leftSign * step);
    case Qt::Key_Right: return h * (-c.leftSign * step);
    case Qt::Key_Up: return v * step;
    case Qt::Key_Down: return v * -step;
    default: return Vec3(0, 0, 0);
    }
}

bool PoseChanged(const FixtureUndoState& before, const FixtureObject& now)
{
    // An exact comparison: the smallest difference in position or rotation counts as a change,
    // while a slid axial section alone does not.
    return before.m_vPosition != now.m_vPosition || before.m_matRotation != now.m_matRotation;
}

} // namespace ImplantSliceSteps
