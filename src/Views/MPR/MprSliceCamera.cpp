#include "Views/MPR/MprSliceCamera.h"

#include <algorithm>
#include <cmath>

#include "Dialogs/DicomCropDialog.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Render/Volume.h"

using gfx::Matrix;
using gfx::Vec3;

namespace {

constexpr float kZoomDragScale = 8.0f;
constexpr float kZoomCeiling = 30.0f;
constexpr float kZoomAfterCeiling = 29.0f;
constexpr float kZoomFloor = 1.1f;
constexpr float kZoomAfterFloor = 1.0f;
constexpr float kSlabThickness = 0.1f;

} // namespace

const MprSliceConstants& MprAxialConstants()
{
    static const MprSliceConstants c{Vec3(0, 0.0001f, -10), Vec3(0, 1, 0), 1, 2, 8, 2, 1,
                                     &DicomCropDialog::m_pAxialSlider, {6, 7}, true, 1.0f, false, -1, false, true,
                                     false, false, 0.5f};
    return c;
}

const MprSliceConstants& MprCoronalConstants()
{
    static const MprSliceConstants c{Vec3(0, 10, 0), Vec3(0, 0, 1), 2, 3, 10, 3, 3,
                                     &DicomCropDialog::m_pCoronalSlider, {6, 8}, true, 1.0f, true, 5, true, false,
                                     true, false, 1.0f, false};
    return c;
}

const MprSliceConstants& MprSagittalConstants()
{
    static const MprSliceConstants c{Vec3(-10, 0, 0), Vec3(0, 0, 1), 3, 4, 9, 4, 4,
                                     &DicomCropDialog::m_pSagittalSlider, {4, 5}, false, -1.0f, false, 6, true, false,
                                     true, true, 1.0f, false, true};
    return c;
}

void MprOtherPlanes(int plane, int* first, int* second)
{
    *first = plane == 1 ? 2 : 1;
    *second = plane == 3 ? 2 : 3;
}

float DegreeToRadianInt(int degrees)
{
    return float(degrees) * 0.017453292f;
}

MprSliceCamera::MprSliceCamera(const MprSliceConstants& constants)
    : m_vEye(constants.defaultEye), m_constants(constants)
{
}

void MprSliceCamera::Reset()
{
    m_vEye = m_constants.defaultEye;
    m_vPan = Vec3(0, 0, 0);
}

void MprSliceCamera::UpdateView(MprPlaneSet& planes, const ViewCamera& camera)
{
    m_matWorld = camera.m_matWorld;
    planes.SetPlaneEye(m_constants.plane, &m_vEye, &m_constants.up);
    planes.ComputeSliceViewMatrix(&m_matView, m_constants.plane, &camera.m_matWorld, &m_vPan);
}

void MprSliceCamera::UpdateProjection(const solvane::Volume& renderer, gfx::Plane* clip0, gfx::Plane* clip1)
{
    const MprPlaneSet* planes = renderer.GetMprPlaneSet();
    if (!planes)
        return;
    const int slot = m_constants.plane - 1;
    Matrix planeWorld;
    planes->GetPlaneWorldMatrix(&planeWorld, m_constants.plane);
    for (int i = 0; i < 4; ++i)
        m_vSliceCorners[i] = gfx::Vec3TransformCoord(planes->m_outlineB[slot][i], planeWorld);

    const Vec3* c = m_vSliceCorners;
    const gfx::Plane slice = gfx::PlaneFromPoints(c[0], c[1], c[2]);
    const Vec3 n = gfx::Vec3Normalize(Vec3(slice.a, slice.b, slice.c));

    const float w = Width() > 0 ? Width() : 1.0f;
    const float h = Height() > 0 ? Height() : 1.0f;
    const float shown = FittedOrthoHeight(m_fZoom, w / h, m_fit);
    m_matProj = gfx::MatrixOrthoLH(shown * (w / h), shown, 1.0f, 100.0f);

    // Planes transform with the inverse transpose of the point transform.
    Matrix inv;
    gfx::MatrixInverse(&inv, nullptr, m_matWorld * m_matView * m_matProj);
    const Matrix toClip = gfx::MatrixTranspose(inv);
    if (clip0)
        *clip0 = gfx::PlaneTransform(slice, toClip);
    if (clip1) {
        const Vec3 d = n * kSlabThickness;
        *clip1 = gfx::PlaneTransform(gfx::PlaneFromPoints(c[2] + d, c[1] + d, c[0] + d), toClip);
    }

    const QPointF p0 = WorldToScreen(renderer, c[0]);
    const QPointF p2 = WorldToScreen(renderer, c[2]);
    m_rcSliceScreen[0] = float(p0.x());
    m_rcSliceScreen[1] = float(p0.y());
    m_rcSliceScreen[2] = float(p2.x());
    m_rcSliceScreen[3] = float(p2.y());
}

QPointF MprSliceCamera::WorldToScreen(const solvane::Volume& renderer, const Vec3& world) const
{
    Vec3 out(0, 0, 0);
    renderer.ProjectPoint(&out, &world, Width(), Height(), m_constants.plane, &m_matProj, &m_matWorld);
    return QPointF(out.x, out.y);
}

Vec3 MprSliceCamera::ScreenToWorld(const solvane::Volume& renderer, float x, float y) const
{
    Vec3 out(0, 0, 0);
    renderer.ScreenToPlanePoint(&out, x, y, Width(), Height(), m_constants.plane, &m_matProj, true, &m_matWorld);
    return out;
}

float MprSliceCamera::ZoomAfterDrag(int lastY, int y) const
{
    // The client rectangle's top minus bottom, as the drag scale counts it.
    const float span = -(Height() - 1.0f);
    float zoom = m_fZoom;
    if (span != 0.0f)
        zoom -= float(y - lastY) / span * kZoomDragScale;
    if (zoom > kZoomCeiling)
        zoom = kZoomAfterCeiling;
    if (zoom < kZoomFloor)
        zoom = kZoomAfterFloor;
    return zoom;
}

Vec3 MprSliceCamera::PanStep(QPoint last, QPoint p) const
{
    Vec3 a, b;
    UnprojectScreenPoint(&a, float(last.x()), float(last.y()), Width(), Height(), &m_matView, &m_matProj, nullptr);
    UnprojectScreenPoint(&b, float(p.x()), float(p.y()), Width(), Height(), &m_matView, &m_matProj, nullptr);
    return b - a;
}

float MprSliceCamera::RotationStep(const MprPlaneSet& planes, QPoint last, QPoint p) const
{
    int first = 0, second = 0;
    MprOtherPlanes(m_constants.plane, &first, &second);
    const Matrix m = ViewMatrixChain();
    Vec3 crossing;
    planes.GetLinesCrossing(&crossing, first, second, &m, false);
    const gfx::Vec4 clip(crossing.x, crossing.y, crossing.z, 1.0f);
    Vec3 c;
    ClipToScreen(&c, &clip, Width(), Height());
    const float ax = float(last.x()) - c.x, ay = float(last.y()) - c.y;
    const float bx = float(p.x()) - c.x, by = float(p.y()) - c.y;
    return std::atan2(by, bx) - std::atan2(ay, ax);
}

float MprSliceCamera::TurnPlanesByDrag(solvane::Volume& renderer, QPoint last, QPoint p) const
{
    const MprPlaneSet* planes = renderer.GetMprPlaneSet();
    if (!planes)
        return 0.0f;
    const float d = RotationStep(*planes, last, p);
    const Matrix chain = ViewMatrixChain();
    renderer.RotatePlane(m_constants.plane, m_constants.rotationSign * d, &chain);
    return d;
}

bool MprSliceCamera::ProjectWithMatrix(const double point[3], float pixel[2], const Matrix& m) const
{
    const float x = float(point[0] * m._11 + point[1] * m._21 + point[2] * m._31 + m._41);
    const float y = float(point[0] * m._12 + point[1] * m._22 + point[2] * m._32 + m._42);
    const float w = float(point[0] * m._14 + point[1] * m._24 + point[2] * m._34 + m._44);
    if (!(w > 0.0f))
        return false;
    pixel[0] = float(int(0.5f * Width() * (x / w + 1.0f)));
    pixel[1] = float(int(0.5f * Height() * (1.0f - y / w)));
    return true;
}

MiniAxisFrame MprSliceCamera::ComputeMiniAxis() const
{
    return ComputeMiniAxisFrame(m_matWorld, m_matView, Width(), Height());
}

MiniAxisFrame ComputeMiniAxisFrame(const Matrix& world, const Matrix& view, float width, float height)
{
    MiniAxisFrame f;
    // The glyph's axes are the patient's, turned exactly as the slice's world
    // points are (the view's turn, then the slice view), so each letter lies
    // on the side where the slice shows that direction.
    f.world = world;
    f.world._41 = f.world._42 = f.world._43 = 0.0f;

    f.view = view;
    f.view._41 = f.view._42 = f.view._43 = 0.0f;

    f.proj = gfx::MatrixIdentity();
    const float w = width > 0 ? width : 1.0f;
    f.proj._11 = 0.2f * height / w;
    f.proj._22 = 0.2f;
    f.proj._33 = 0.0f;
    // In a small view the letters would stand closer than a label box to the
    // glyph's centre and cover each other: they move out along their axes to
    // one box (and a pixel for rounding) from it.
    const float box = 21.0f;
    const float reach = 0.5f * 0.2f * 0.85f * height;
    // The glyph stands at (0.9, -0.8); there a letter at the end of an axis
    // across the view ran past the right edge in any view less than twice as
    // wide as high (axial and coronal lost their L, sagittal its A), and the
    // bottom letter touched the lower edge. Where its letters' boxes, however
    // the glyph turns, would not fit, it moves in just far enough.
    const float extent = std::max(reach, box) + 10.0f;
    const float cornerX = 0.95f * w, cornerY = 0.9f * height;
    const float placedX = std::min(cornerX, std::max(w - extent, 0.5f * w));
    const float placedY = std::min(cornerY, std::max(height - extent, 0.5f * height));
    f.proj._41 = placedX < cornerX ? 2.0f * placedX / w - 1.0f : 0.9f;
    f.proj._42 = height > 0 && placedY < cornerY ? 1.0f - 2.0f * placedY / height : -0.8f;
    const Matrix wv = f.world * f.view;
    const Matrix wvp = wv * f.proj;
    static const struct { const char* text; Vec3 at; } kLetters[6] = {
        {"P", Vec3(0, -0.85f, 0)}, {"A", Vec3(0, 0.85f, 0)}, {"L", Vec3(0.85f, 0, 0)},
        {"R", Vec3(-0.85f, 0, 0)}, {"H", Vec3(0, 0, 0.85f)}, {"F", Vec3(0, 0, -0.85f)},
    };
    float hidden = std::max(0.0f, gfx::Vec3TransformCoord(Vec3(0, 0, 0), wv).z);
    float depth[6];
    for (int i = 0; i < 6; ++i) {
        depth[i] = gfx::Vec3TransformCoord(kLetters[i].at, wv).z;
        hidden = std::max(hidden, depth[i]);
    }
    const float spread = reach > 0 && reach < box ? box / reach : 1.0f;
    const float cx = 0.5f * width * (wvp._41 / wvp._44 + 1.0f), cy = 0.5f * height * (1.0f - wvp._42 / wvp._44);
    float offset[6] = {};
    for (int i = 0; i < 6; ++i) {
        const double at[3] = {kLetters[i].at.x, kLetters[i].at.y, kLetters[i].at.z};
        float px[2] = {0, 0};
        const float x = float(at[0] * wvp._11 + at[1] * wvp._21 + at[2] * wvp._31 + wvp._41);
        const float y = float(at[0] * wvp._12 + at[1] * wvp._22 + at[2] * wvp._32 + wvp._42);
        const float q = float(at[0] * wvp._14 + at[1] * wvp._24 + at[2] * wvp._34 + wvp._44);
        if (q > 0.0f) {
            const float sx = 0.5f * width * (x / q + 1.0f), sy = 0.5f * height * (1.0f - y / q);
            offset[i] = std::hypot(sx - cx, sy - cy);
            // An axis seen at a slant is shorter: its letter too keeps a box
            // from the centre, where the end-on axis has its letter.
            float scale = spread;
            if (offset[i] * spread > 2.0f && offset[i] * spread < box)
                scale = box / offset[i];
            px[0] = float(int(scale == 1.0f ? sx : cx + (sx - cx) * scale));
            px[1] = float(int(scale == 1.0f ? sy : cy + (sy - cy) * scale));
        }
        MiniAxisLetter letter;
        letter.text = QString::fromLatin1(kLetters[i].text);
        // Left, top, right and bottom at 10 px about the letter's point.
        letter.rect = QRect(int(px[0] - 10), int(px[1] - 10), 20, 20);
        letter.visible = depth[i] != hidden;
        f.letters.push_back(letter);
    }
    // Two axes seen at a slant can still land on one spot ("RA"): the letter
    // of the axis seen longer on screen keeps it, the other is left out.
    int order[6] = {0, 1, 2, 3, 4, 5};
    std::stable_sort(order, order + 6, [&](int a, int b) { return offset[a] > offset[b]; });
    for (int k = 0; k < 6; ++k) {
        MiniAxisLetter& letter = f.letters[size_t(order[k])];
        for (int j = 0; j < k && letter.visible; ++j) {
            const MiniAxisLetter& kept = f.letters[size_t(order[j])];
            if (kept.visible && kept.rect.intersects(letter.rect))
                letter.visible = false;
        }
    }
    return f;
}
