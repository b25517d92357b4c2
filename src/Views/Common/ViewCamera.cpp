/*
 * Turns the camera's eye, target, pan and rotation into world, view and projection matrices, and
 * maps points between window pixels and world space. Reset and the RotateAbout calls change only
 * the state, so UpdateMatrices must run before the matrices, Project or Unproject reflect it. The
 * free functions below hold the mapping itself and work on whatever matrices they are given; the
 * camera passes its own. Matrices multiply row vectors, so the leftmost factor applies first.
 */
#include "Views/Common/ViewCamera.h"

#include <algorithm>

using namespace gfx;

namespace {
const Vec3 kDefaultEyeOffset(-3.2299f, 2.0845f, -15.0f);
constexpr float kBaseAngle = -1.57f; // deliberately not -pi/2: stored projects depend on it
constexpr float kNear = 0.1f;
constexpr float kFar = 100.0f;
} // namespace

ViewCamera::ViewCamera()
{
    m_matWorld = m_matView = m_matProj = MatrixIdentity();
    m_matInvWorld = m_matInvView = m_matInvProj = MatrixIdentity();
    m_qBase = QuaternionRotationAxis(Vec3(1, 0, 0), kBaseAngle);
}

void ViewCamera::Reset(const Vec3* direction, float distance)
{
    m_vCenter = Vec3(0, 0, 0);
    m_vTarget = m_vCenter;
    if (!direction) {
        m_vEye = m_vCenter + kDefaultEyeOffset;
        m_fZoom = 10.0f;
    } else {
        // The direction is not normalised here, so its length multiplies the distance.
        m_vEye = m_vCenter + *direction * distance;
    }
    m_qRotation = Quaternion(0, 0, 0, 1);
}

void ViewCamera::UpdateMatrices(float aspect)
{
    const Matrix t = MatrixTranslation(m_vCenter.x, m_vCenter.y, m_vCenter.z);
    const Matrix r = MatrixRotationQuaternion(QuaternionMultiply(m_qBase, m_qRotation));
    m_matWorld = MatrixMultiply(r, t);
    const Vec3 up(0, 1, 0);
    BuildLookAtMatrix(&m_matView, &m_vEye, &m_vTarget, &up);
    // The zoom is the visible height in world units: zoom 10 at aspect 1.5 shows 15 x 10, and a
    // larger zoom makes the picture smaller.
    m_matProj = MatrixOrthoLH(m_fZoom * aspect, m_fZoom, kNear, kFar);
    MatrixInverse(&m_matInvWorld, nullptr, m_matWorld);
    MatrixInverse(&m_matInvView, nullptr, m_matView);
    MatrixInverse(&m_matInvProj, nullptr, m_matProj);
}

void ViewCamera::appendRotation(const Vec3& axis, float angle)
{
    // Appended after the earlier turns, so the axis is taken in world space, not in the turned
    // object's own axes.
    m_qRotation = QuaternionMultiply(m_qRotation, QuaternionRotationAxis(axis, angle));
}

void ViewCamera::RotateAboutViewX(float angle)
{
    // The first column of the view matrix is the screen's x axis in world space; the next two
    // methods take y and z likewise. It dates from the last UpdateMatrices.
    appendRotation(Vec3(m_matView._11, m_matView._21, m_matView._31), angle);
}

void ViewCamera::RotateAboutViewY(float angle)
{
    appendRotation(Vec3(m_matView._12, m_matView._22, m_matView._32), angle);
}

void ViewCamera::RotateAboutViewZ(float angle)
{
    appendRotation(Vec3(m_matView._13, m_matView._23, m_matView._33), angle);
}

Matrix* ViewCamera::GetRotationMatrix(Matrix* out, bool baseOnly) const
{
    *out = MatrixRotationQuaternion(baseOnly ? m_qBase : QuaternionMultiply(m_qBase, m_qRotation));
    return out;
}

Vec3* ViewCamera::Unproject(Vec3* out, float x, float y, float width, float height) const
{
    // No world matrix is passed, so the result is in world space, with pan and rotation still in
    // it.
    return UnprojectScreenPoint(out, x, y, width, height, &m_matView, &m_matProj, nullptr);
}

Vec3* ViewCamera::Project(Vec3* out, const Vec3* point, float width, float height) const
{
    return ProjectToScreen(out, point, width, height, &m_matView, &m_matProj, nullptr);
}

void ViewCamera::HomeExtent(const Vec3& box, float* width, float* height)
{
    ViewCamera home;
    home.Reset(nullptr, 0.0f);
    // Only the world and view matrices are used below, so the aspect has no effect on the result.
    home.UpdateMatrices(1.0f);
    const Matrix m = MatrixMultiply(home.m_matWorld, home.m_matView);
    float lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k pick the side on x, y and z: k = 5 gives (+x, -y, +z). Corner 0
        // seeds the limits.
        const Vec3 corner((k & 1 ? 0.5f : -0.5f) * box.x, (k & 2 ? 0.5f : -0.5f) * box.y,
                          (k & 4 ? 0.5f : -0.5f) * box.z);
        const Vec3 v = Vec3TransformCoord(corner, m);
        lo[0] = k ? std::min(lo[0], v.x) : v.x;
        hi[0] = k ? std::max(hi[0], v.x) : v.x;
        lo[1] = k ? std::min(lo[1], v.y) : v.y;
        hi[1] = k ? std::max(hi[1], v.y) : v.y;
    }
    *width = hi[0] - lo[0];
    *height = hi[1] - lo[1];
}

float FittedOrthoHeight(float zoom, float aspect, const OrthoFit& fit)
{
    // Written as negated comparisons so that NaN also returns the zoom unchanged.
    if (!(fit.home > 0.0f) || !(aspect > 0.0f))
        return zoom;
    // With home 10, width 20 and height 8, aspect 1 gives max(1, 0.8, 2) = 2, so zoom 10 becomes
    // 20; aspect 2.5 gives 1 and the zoom stays.
    const float scale = std::max({1.0f, fit.height / fit.home, fit.width / (fit.home * aspect)});
    return zoom * scale;
}

Vec3* ScreenToNdc(Vec3* out, float x, float y, float width, float height)
{
    *out = Vec3(2.0f * x / width - 1.0f, -(2.0f * y / height - 1.0f), 0.0f);
    return out;
}

// Dividing by the projection's scale undoes it: 15 units wide, _11 is 2/15 and the right edge
// lands at 7.5. This holds for a centred orthographic projection. The point lies at view depth 0,
// in the plane through the eye.
Vec3* ScreenToViewPlane(Vec3* out, float x, float y, float width, float height, const Matrix* proj)
{
    *out = Vec3((2.0f * x / width - 1.0f) / proj->_11, -(2.0f * y / height - 1.0f) / proj->_22, 0.0f);
    return out;
}

Vec3* ViewToWorld(Vec3* out, const Vec3* viewPoint, const Matrix* view, const Matrix* world)
{
    // With a world matrix the result is in the object's own space, without one in world space.
    const Matrix m = world ? MatrixMultiply(*world, *view) : *view;
    Matrix inv;
    MatrixInverse(&inv, nullptr, m);
    *out = Vec3TransformCoord(*viewPoint, inv);
    return out;
}

Vec3* UnprojectScreenPoint(Vec3* out, float x, float y, float width, float height,
                           const Matrix* view, const Matrix* proj, const Matrix* world)
{
    Vec3 onPlane;
    ScreenToViewPlane(&onPlane, x, y, width, height, proj);
    return ViewToWorld(out, &onPlane, view, world);
}

Vec3* ProjectToScreen(Vec3* out, const Vec3* point, float width, float height, const Matrix* view,
                      const Matrix* proj, const Matrix* world)
{
    Matrix m = MatrixMultiply(*view, *proj);
    if (world)
        m = MatrixMultiply(*world, m);
    const Vec4 clip = Vec3Transform(*point, m);
    return ClipToScreen(out, &clip, width, height);
}

Vec3* ClipToScreen(Vec3* out, const Vec4* clip, float width, float height)
{
    *out = Vec3((clip->x / clip->w * 0.5f + 0.5f) * width,
                (clip->y / clip->w * -0.5f + 0.5f) * height, 0.0f);
    return out;
}

Matrix* BuildLookAtMatrix(Matrix* out, const Vec3* eye, const Vec3* at, const Vec3* up)
{
    // The eye must differ from the target and up must not be parallel to the line of sight, or the
    // axes cannot be formed.
    const Vec3 z = Vec3Normalize(*at - *eye);
    const Vec3 x = Vec3Normalize(Vec3Cross(*up, z));
    const Vec3 y = Vec3Normalize(Vec3Cross(z, x));
    Matrix m = MatrixIdentity();
    m._11 = x.x; m._12 = y.x; m._13 = z.x;
    m._21 = x.y; m._22 = y.y; m._23 = z.y;
    m._31 = x.z; m._32 = y.z; m._33 = z.z;
    // The matrix holds only the rotation at this point, so this is the eye in view axes; its
    // negative moves the eye to the origin.
    const Vec3 e = Vec3TransformCoord(*eye, m);
    m._41 = -e.x; m._42 = -e.y; m._43 = -e.z;
    *out = m;
    return out;
}
