/*
 * Draws the outlines of the three MPR planes, converts between slice-view pixels and volume
 * points, and moves or turns the planes as the user drags them. The outlines in m_pMprPlaneSet are
 * the shared state: dragging and turning change them, and drawing, corner lookup and picking read
 * them. Plane numbers start at 1 while the outline arrays start at 0. Projection and its inverse
 * combine the set's slice view matrix with a world matrix, which must be the one the slice was
 * drawn with for a press to land where the user sees it.
 */
#include "Views/Render/Volume.h"

#include "Views/Common/GeometryHelpers.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprPlaneOps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

using gfx::Matrix;
using gfx::Vec3;

namespace solvane {

namespace {

// Planes 1 and 3 keep their own slot; any other number reads plane 2.
int cornerSlot(int plane)
{
    return plane == 1 ? 0 : plane == 3 ? 2 : 1;
}

// Without a camera the planes are taken to be in world space already.
Matrix cameraWorld(const ViewCamera* camera)
{
    return camera ? camera->m_matWorld : gfx::MatrixIdentity();
}

// Turns outline kind (A or B) of planes q and r about the given plane's
// normal through the crossing of q's and r's lines.
void rotateOutlines(MprPlaneSet& set, bool outlineB, int plane, int q, int r, float angle,
                    const Matrix& matrix)
{
    // Returns a pointer into the set, so the loop below changes the stored outlines in place.
    auto outline = [&](int p) { return outlineB ? set.m_outlineB[p - 1] : set.m_outlineA[p - 1]; };
    const Vec3* o = outline(plane);
    // Points 1 and 3 are the two neighbours of corner 0, so the cross product of these edges is
    // the plane's normal. The plane's own outline is not turned here, which keeps the axis the
    // same for kinds A and B.
    const Vec3 axis = gfx::Vec3Normalize(gfx::Vec3Cross(o[1] - o[0], o[3] - o[0]));
    Vec3 pivot;
    // The pivot has to be read before the loop moves q and r, whose lines define it.
    set.GetLinesCrossing(&pivot, q, r, &matrix, true);
    const gfx::Quaternion rotation = gfx::QuaternionRotationAxis(axis, angle);
    // Scale 1 and no translation: a pure turn that leaves the pivot where it is.
    const Matrix m = gfx::MatrixAffineTransformation(1.0f, &pivot, &rotation, nullptr);
    for (int p : {r, q}) {
        Vec3* points = outline(p);
        // All five points turn, because the line strip in DrawMprPlaneOutlines reads the fifth to
        // close the outline.
        for (int i = 0; i < 5; ++i)
            points[i] = gfx::Vec3TransformCoord(points[i], m);
    }
}

} // namespace

bool Volume::DrawMprPlaneOutlines(bool picked1, bool picked2, bool picked3, bool altHighlight, int viewCode)
{
    if (!m_pMprPlaneSet)
        return false;
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!fx || !app->m_pDevice)
        return false;
    gfx::Device& dev = *app->m_pDevice;

    fx->setTechnique("Mesh");
    dev.setFVF(gfx::FVF_XYZ);
    fx->setMatrix("matWorld", cameraWorld(m_pCamera));
    const bool picked[3] = {picked1, picked2, picked3};
    for (const auto& group : MprOutlineDrawOrder(picked, altHighlight, viewCode)) {
        fx->begin(nullptr, 0);
        for (const OutlineDraw& d : group) {
            const Vec3* points = d.outlineB ? m_pMprPlaneSet->m_outlineB[d.plane - 1]
                                            : m_pMprPlaneSet->m_outlineA[d.plane - 1];
            fx->setVector("LineColor", d.color);
            fx->beginPass(4);
            // The slice views, codes 1 to 3, draw the whole outline: 4 segments over its 5 stored
            // points.
            if (viewCode >= 1 && viewCode <= 3) {
                dev.drawPrimitiveUP(gfx::PT_LINESTRIP, 4, points, int(sizeof(Vec3)));
            } else {
                // In 3D a turned or moved plane stops at the volume's box.
                std::vector<Vec3> loop = ClipPolygonToBox(points, 4, m_vExtent * 0.5f);
                // Empty when no part of the plane lies in the box; front() would then be invalid.
                if (!loop.empty()) {
                    // The clipped polygon comes back open, so its first point is repeated. Five
                    // cut corners become 6 points and 5 segments.
                    loop.push_back(loop.front());
                    dev.drawPrimitiveUP(gfx::PT_LINESTRIP, int(loop.size()) - 1, loop.data(), int(sizeof(Vec3)));
                }
            }
            fx->endPass();
        }
        fx->end();
    }
    return true;
}

// With no plane set, or an index above 4, *out keeps the caller's value; the returned pointer is
// out in either case.
Vec3* Volume::GetPlaneCorner(Vec3* out, unsigned short index, int plane) const
{
    if (m_pMprPlaneSet && index < 5)
        *out = m_pMprPlaneSet->m_outlineA[cornerSlot(plane)][index];
    return out;
}

Vec3* Volume::ProjectPlaneCorner(Vec3* out, unsigned short index, float width, float height, int plane,
                                 const Matrix* proj) const
{
    if (!m_pMprPlaneSet || !proj)
        return out;
    Matrix view, rotation;
    m_pMprPlaneSet->GetSliceViewMatrix(&view, plane);
    m_pMprPlaneSet->GetPlaneRotation(&rotation, plane);
    // Points are row vectors, so the leftmost matrix applies first: plane rotation, world, slice
    // view, projection. ProjectPoint leaves the plane rotation out.
    const Matrix m = rotation * cameraWorld(m_pCamera) * view * *proj;
    Vec3 corner;
    GetPlaneCorner(&corner, index, plane);
    const gfx::Vec4 clip = gfx::Vec3Transform(corner, m);
    return ClipToScreen(out, &clip, width, height);
}

Vec3* Volume::ProjectPoint(Vec3* out, const Vec3* point, float width, float height, int plane,
                           const Matrix* proj, const Matrix* drawnWorld) const
{
    if (!m_pMprPlaneSet || !proj)
        return out;
    Matrix view;
    m_pMprPlaneSet->GetSliceViewMatrix(&view, plane);
    const Matrix world = drawnWorld ? *drawnWorld : cameraWorld(m_pCamera);
    return ProjectToScreen(out, point, width, height, &view, proj, &world);
}

// With onPlane false the result is the plain unprojected point; with it true, that position is
// carried along the view direction onto the plane's outline A. Without a plane set or projection
// *out is left untouched.
Vec3* Volume::ScreenToPlanePoint(Vec3* out, float x, float y, float width, float height, int plane,
                                 const Matrix* proj, bool onPlane, const Matrix* drawnWorld) const
{
    if (!m_pMprPlaneSet || !proj)
        return out;
    Matrix view;
    m_pMprPlaneSet->GetSliceViewMatrix(&view, plane);
    // The slice view matrix was built from the world the view drew with; the
    // camera's may have moved on since (the 3D view's first frame turns it
    // after the slices drew), and the two mixed map a press far off the slice.
    const Matrix world = drawnWorld ? *drawnWorld : cameraWorld(m_pCamera);
    if (!onPlane)
        return UnprojectScreenPoint(out, x, y, width, height, &view, proj, &world);

    Vec3 v0;
    ScreenToViewPlane(&v0, x, y, width, height, proj);
    // Same x and y, one unit deeper: the two points span a line along the view direction, whatever
    // depth the plane has.
    const Vec3 v1(v0.x, v0.y, 1.0f);
    Vec3 p0, p1;
    ViewToWorld(&p0, &v0, &view, &world);
    ViewToWorld(&p1, &v1, &view, &world);
    // Numbers other than 1 and 2 read the third slot here, whereas cornerSlot sends unknown
    // numbers to the second.
    const Vec3* a = m_pMprPlaneSet->m_outlineA[plane == 1 ? 0 : plane == 2 ? 1 : 2];
    const gfx::Plane pl = gfx::PlaneFromPoints(a[0], a[1], a[2]);
    // A ray along the plane never happens in the slice views (they look
    // along the normal); it keeps the point on the view plane.
    if (!IntersectLinePlane(out, &pl, &p0, &p1))
        *out = p0;
    return out;
}

// Dragging in one plane's view shifts the other two planes and leaves the viewed one alone. from
// and to are screen positions, and the shift is relative: in a drag sent as several calls, each
// from should be the previous to, or earlier movement is applied again.
void Volume::DragPlane(int plane, const Vec3* from, const Vec3* to, float width, float height,
                       const Matrix* proj, const Matrix* drawnWorld)
{
    int first = 0, second = 0;
    if (!m_pMprPlaneSet || !proj || !from || !to || !OtherPlanes(plane, &first, &second))
        return;
    Vec3 w;
    ScreenToPlanePoint(&w, to->x, to->y, width, height, plane, proj, true, drawnWorld);
    // A drag whose end leaves outline B is dropped whole, before either plane has moved.
    if (!InsideOutlineB(m_pMprPlaneSet->m_outlineB[plane - 1], plane, w))
        return;
    Matrix view;
    m_pMprPlaneSet->GetSliceViewMatrix(&view, plane);
    const Matrix world = drawnWorld ? *drawnWorld : cameraWorld(m_pCamera);
    Vec3 a, b;
    // Both ends go through the same matrices, so their difference is the pointer's movement in
    // volume space.
    UnprojectScreenPoint(&a, from->x, from->y, width, height, &view, proj, &world);
    UnprojectScreenPoint(&b, to->x, to->y, width, height, &view, proj, &world);
    const Vec3 d = b - a;
    m_pMprPlaneSet->MovePlaneBy(first, &d);
    m_pMprPlaneSet->MovePlaneBy(second, &d);
}

void Volume::RotatePlane(int plane, float angle, const Matrix* matrix)
{
    int q = 0, r = 0;
    if (!m_pMprPlaneSet || !matrix || !OtherPlanes(plane, &q, &r))
        return;
    // Plane 3 turns the opposite way for the same input: an angle of 0.1 is applied as -0.1.
    const float a = plane == 3 ? -angle : angle;
    // Both outline kinds get the same angle; turning only one would leave A, used for picking, out
    // of line with B, which limits drags.
    rotateOutlines(*m_pMprPlaneSet, false, plane, q, r, a, *matrix);
    rotateOutlines(*m_pMprPlaneSet, true, plane, q, r, a, *matrix);
}

void Volume::EndPlaneDrag(int /*plane*/)
{
}

} // namespace solvane
