/*
 * Sets an orthographic camera facing a section given by four corners, and converts points between
 * curve space, the screen and the section. Update runs the chain of corners, eye, matrices and
 * projected rectangle; each step reads what the one before it stored, so the order has to stay.
 * Hit tests, slab planes and pan steps use those stored results and hold for the last update. The
 * drag and stepping helpers return a new value and leave storing it to the caller.
 */
#include "Views/CrossSection/SectionCamera.h"

#include <algorithm>
#include <cmath>

#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Panorama/PanoramaCurve.h"

using gfx::Matrix;
using gfx::Plane;
using gfx::Vec3;

namespace {

// The tiny y offset keeps the view direction from being parallel to the z up vector that Reset
// sets; otherwise the cross product in Orthonormalise would be zero.
const Vec3 kDefaultEye(0, 0.0001f, -10);
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;
// The section must lie between the near and far planes with its slab and
// meshes around it, whatever the study's width (a cropped study can be under
// 10 mm wide).
constexpr float kMinEyeDistance = 3.0f;
// Keeps the section well inside the far plane at 100.
constexpr float kMaxEyeDistance = 50.0f;
constexpr float kMaxShownHeight = 7.9999f;
constexpr float kZoomDragScale = 8.0f;

} // namespace

SectionCamera::SectionCamera()
{
    // Curve space's vertical axis becomes the screen's: the shared cameras' base turn.
    m_matWorld = gfx::MatrixRotationX(-1.57f);
    m_matView = gfx::MatrixIdentity();
    m_matProj = gfx::MatrixIdentity();
    Reset();
}

void SectionCamera::Orthonormalise()
{
    // Right is derived from the rough up vector, then up is derived again from forward and right,
    // which leaves three perpendicular axes. The up vector given must not be parallel to the view
    // direction.
    m_vForward = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vForward));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vForward, m_vRight));
}

void SectionCamera::Reset()
{
    m_vEye = kDefaultEye;
    m_vTarget = Vec3(0, 0, 0);
    m_vUp = Vec3(0, 0, 1);
    m_vPan = Vec3(0, 0, 0);
    Orthonormalise();
}

void SectionCamera::ResetZoom(float volumeHeight)
{
    // A height of 6 gives zoom 6 without pan; a height of 10 gives zoom 8 and a vertical pan of
    // about 1.
    if (volumeHeight > kMaxShownHeight) {
        m_fZoom = 8.0f;
        m_vPan = Vec3(0, (volumeHeight - kMaxShownHeight) / 2, 0);
    } else {
        m_fZoom = volumeHeight;
        m_vPan = Vec3(0, 0, 0);
    }
}

void SectionCamera::SetFrame(const CrossSectionFrame& frame)
{
    for (int i = 0; i < 4; ++i)
        m_vCorner[i] = frame.corners[i];
}

Vec3 SectionCamera::SectionCentre() const
{
    const Vec3* c = m_vCorner;
    // Takes the middle of edge 0-1 for x and y and of edge 0-3 for z, which fits an upright
    // section whose top and bottom edges are level.
    return Vec3((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, (c[0].z + c[3].z) / 2);
}

Vec3 SectionCamera::SectionNormal() const
{
    const Vec3* c = m_vCorner;
    return gfx::Vec3Normalize(gfx::Vec3Cross(c[1] - c[0], c[2] - c[0]));
}

void SectionCamera::SetCameraFromSection(float extentX)
{
    const Vec3 centre = SectionCentre();
    // The projection is orthographic, so the distance does not change the size shown, only what
    // falls between the near and far planes. An extent of 1 is raised to 3.
    const float d = std::min(std::max(extentX, kMinEyeDistance), kMaxEyeDistance);
    // Eye and target are turned by the world matrix too, because the view matrix is applied after
    // it. Curve space's z axis comes out as y, hence the up vector below.
    m_vEye = gfx::Vec3TransformCoord(centre + SectionNormal() * d, m_matWorld);
    m_vTarget = gfx::Vec3TransformCoord(centre, m_matWorld);
    m_vUp = Vec3(0, 1, 0);
    Orthonormalise();
}

void SectionCamera::UpdateMatrices()
{
    // A view without a size yet counts as one pixel, which avoids dividing by zero in the aspect
    // ratio.
    const float w = m_nWidth > 0 ? float(m_nWidth) : 1.0f;
    const float h = m_nHeight > 0 ? float(m_nHeight) : 1.0f;
    // The home zoom is the section's height (8 units of a taller study): a
    // section wider than a narrow view there shows whole too.
    const float high = gfx::Vec3Length(m_vCorner[0] - m_vCorner[3]);
    const float home = high > kMaxShownHeight ? 8.0f : high;
    const float shown = FittedOrthoHeight(m_fZoom, w / h, OrthoFit{home, gfx::Vec3Length(m_vCorner[1] - m_vCorner[0]), home});
    // The height shown is fixed first and the width follows the aspect: 6 units in an 800 by 400
    // view show 12 by 6.
    m_matProj = gfx::MatrixOrthoLH(shown * (w / h), shown, kNear, kFar);
    // Eye and target shift together, so the pan moves the picture without turning it.
    m_matView = gfx::MatrixLookAtLH(m_vEye - m_vPan, m_vTarget - m_vPan, m_vUp);
}

void SectionCamera::ProjectSectionCorners()
{
    // Corners 0 and 2 lie opposite each other and so fix the rectangle. Its values are not sorted;
    // SectionContains sorts them itself.
    const QPointF p0 = WorldToScreen(m_vCorner[0]);
    const QPointF p2 = WorldToScreen(m_vCorner[2]);
    m_rcSection[0] = float(p0.x());
    m_rcSection[1] = float(p0.y());
    m_rcSection[2] = float(p2.x());
    m_rcSection[3] = float(p2.y());
}

void SectionCamera::Update(const CrossSectionFrame& frame, int width, int height, float extentX)
{
    m_nWidth = width;
    m_nHeight = height;
    SetFrame(frame);
    SetCameraFromSection(extentX);
    UpdateMatrices();
    ProjectSectionCorners();
}

QPointF SectionCamera::WorldToScreen(const Vec3& p, const Matrix* object) const
{
    // The object's own transform is applied before the shared world turn.
    const Matrix world = object ? *object * m_matWorld : m_matWorld;
    Vec3 out;
    ProjectToScreen(&out, &p, float(m_nWidth), float(m_nHeight), &m_matView, &m_matProj, &world);
    return QPointF(out.x, out.y);
}

bool SectionCamera::ProjectWithMatrix(const Vec3& p, int out[2], const Matrix& m, int width, int height)
{
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    // Written as a negation so that NaN is refused along with points at or behind the eye.
    if (!(w > 0.0f))
        return false;
    const float x = (p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41) / w;
    const float y = (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42) / w;
    // Clip x from -1 to 1 spans the width, so 0.5 in an 800 pixel view gives 600. Clip y points up
    // and is flipped for the screen.
    out[0] = int(0.5f * float(width) * (x + 1.0f));
    out[1] = int(0.5f * float(height) * (1.0f - y));
    return true;
}

std::optional<Vec3> SectionCamera::ScreenToVolume(const float rect[4], float px, float py, const Vec3 c[4])
{
    const float dx = rect[2] - rect[0];
    const float dy = rect[3] - rect[1];
    // A section seen edge-on, or one not projected yet, has no extent to divide by.
    if (!(std::fabs(dx) > 0.0f) || !(std::fabs(dy) > 0.0f))
        return std::nullopt;
    const float u = (px - rect[0]) / dx;
    const float v = (py - rect[1]) / dy;
    // Moves by u along edge 0-1 and by v along edge 1-2. In a rectangle from (100, 50) to (300,
    // 250), pixel (150, 100) gives 0.25 for both. Pixels outside are not clamped and land beyond
    // the section.
    return c[0] + (c[1] - c[0]) * u + (c[2] - c[1]) * v;
}

bool SectionCamera::SectionContains(float px, float py) const
{
    const float l = std::min(m_rcSection[0], m_rcSection[2]), r = std::max(m_rcSection[0], m_rcSection[2]);
    const float t = std::min(m_rcSection[1], m_rcSection[3]), b = std::max(m_rcSection[1], m_rcSection[3]);
    return px >= l && px <= r && py >= t && py <= b;
}

// Measured to one side of the section, so setting 1 makes a slab 0.08 thick. A setting outside 0
// to 3 gives 1.0.
float SectionCamera::SlabHalfThickness(int setting)
{
    switch (setting) {
    case 0: return 0.02f;
    case 1: return 0.04f;
    case 2: return 0.06f;
    case 3: return 0.1f;
    default: return 1.0f;
    }
}

void SectionCamera::SlabClipPlanes(int setting, Plane curve[4], Plane clip[4]) const
{
    const float t = SlabHalfThickness(setting);
    const Vec3* c = m_vCorner;
    const Plane back = gfx::PlaneFromPoints(c[2], c[1], c[0]);
    const Vec3 b = gfx::Vec3Normalize(Vec3(back.a, back.b, back.c));
    const Vec3 bt = b * t;
    // The two faces lie t on either side of the section; the reversed corner order makes their
    // normals face each other.
    curve[0] = gfx::PlaneFromPoints(c[2] - bt, c[1] - bt, c[0] - bt);
    curve[1] = gfx::PlaneFromPoints(c[0] + bt, c[1] + bt, c[2] + bt);
    // Serves just to give a third point off the section; its length does not alter the two planes
    // through the side edges.
    const Vec3 b2 = -b * 0.9f;
    curve[2] = gfx::PlaneFromPoints(c[2] + b2, c[2], c[1]);
    curve[3] = gfx::PlaneFromPoints(c[0], c[3], c[3] + b2);

    // Planes go to clip space by the inverse transpose of the point transform.
    Matrix inv;
    gfx::MatrixInverse(&inv, nullptr, m_matWorld * m_matView * m_matProj);
    const Matrix toClip = gfx::MatrixTranspose(inv);
    for (int i = 0; i < 4; ++i)
        clip[i] = gfx::PlaneTransform(curve[i], toClip);
}

float SectionCamera::ZoomAfterDrag(int lastY, int y) const
{
    // Client top minus bottom, as the drag scale counts it.
    const float span = -float(m_nHeight - 1);
    float zoom = m_fZoom;
    // The span is negative, so dragging down raises the zoom: 50 pixels in a view 401 high add 1.
    if (span != 0.0f)
        zoom -= float(y - lastY) / span * kZoomDragScale;
    // Values past a limit snap to slightly different ones: above 30 becomes 29, below 1.1 becomes
    // 1.
    if (zoom > 30.0f)
        zoom = 29.0f;
    if (zoom < 1.1f)
        zoom = 1.0f;
    return zoom;
}

Vec3 SectionCamera::PanStep(QPoint last, QPoint p) const
{
    Vec3 a, b;
    const float w = float(m_nWidth), h = float(m_nHeight);
    // No world matrix is passed, so the step comes out in the turned space where the eye, target
    // and pan live.
    UnprojectScreenPoint(&a, float(last.x()), float(last.y()), w, h, &m_matView, &m_matProj, nullptr);
    UnprojectScreenPoint(&b, float(p.x()), float(p.y()), w, h, &m_matView, &m_matProj, nullptr);
    return b - a;
}

int SectionCamera::SectionStep(float interval, const Vec3& first, const Vec3& second)
{
    const float spacing = gfx::Vec3Length(second - first);
    // Coincident samples have no spacing to divide by, and the step falls back to 1.
    if (!(spacing > 0.0f))
        return 1;
    const float q = interval / spacing;
    // Cut to a whole number of samples: an interval of 0.1 over a spacing of 0.03 steps by 3. The
    // cap keeps the conversion within int.
    const int step = q < 2147483000.0f ? int(q) : 2147483000;
    return step > 0 ? step : 1;
}

int SectionCamera::SteppedIndex(int index, int delta, int step, int sampleCount)
{
    // Only the sign of delta counts, not its size.
    if (delta > 0)
        index += step;
    else if (delta < 0)
        index -= step;
    if (index > sampleCount - 1)
        index = sampleCount - 1;
    // Tested after the upper limit, so an empty curve, where that limit is -1, still yields 0.
    if (index < 0)
        index = 0;
    return index;
}

MiniAxisFrame SectionCamera::MiniAxis(int width, int height) const
{
    // The glyph's frame: the section's normal, its up and its left edge direction.
    const Vec3* c = m_vCorner;
    const Vec3 q = gfx::Vec3Normalize(c[1] - c[2]);
    const Vec3 p = gfx::Vec3Normalize(c[3] - c[2]);
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(q, p));
    Matrix world = gfx::MatrixIdentity();
    // The axes fill the columns, so a row vector multiplied by this matrix gives its components
    // along n, q and p.
    world._11 = n.x, world._12 = q.x, world._13 = p.x;
    world._21 = n.y, world._22 = q.y, world._23 = p.y;
    world._31 = n.z, world._32 = q.z, world._33 = p.z;
    return ComputeMiniAxisFrame(world, m_matView, float(std::max(1, width)), float(height));
}
