#pragma once

#include "platform/gfx/Math.h"

// The orthographic orbit camera of the views: world = base orientation, then
// the accumulated user rotation, then the pan; a left-handed look-at view and
// an orthographic projection, each kept with its inverse.
class ViewCamera
{
public:
    ViewCamera();
    ~ViewCamera() = default;

    // direction null: the default eye and zoom 10; otherwise the eye at
    // distance along direction and the zoom kept.
    void Reset(const gfx::Vec3* direction, float distance);
    void UpdateMatrices(float aspect);
    void RotateAboutViewX(float angle);
    void RotateAboutViewY(float angle);
    void RotateAboutViewZ(float angle);
    gfx::Matrix* GetRotationMatrix(gfx::Matrix* out, bool baseOnly) const;
    gfx::Vec3* Unproject(gfx::Vec3* out, float x, float y, float width, float height) const;
    gfx::Vec3* Project(gfx::Vec3* out, const gfx::Vec3* point, float width, float height) const;
    // Width and height on the screen, in world units, of a box of this
    // extent centred at the origin, seen from the camera's home position
    // (the default eye, no user turn).
    static void HomeExtent(const gfx::Vec3& box, float* width, float* height);

    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Matrix m_matInvWorld;
    gfx::Matrix m_matInvView;
    gfx::Matrix m_matInvProj;
    gfx::Quaternion m_qRotation;
    gfx::Vec3 m_vEye;
    gfx::Vec3 m_vTarget;
    gfx::Vec3 m_vCenter;
    float m_fZoom = 10.0f;
    gfx::Quaternion m_qBase;

private:
    void appendRotation(const gfx::Vec3& axis, float angle);
};

// What an orthographic view keeps whole in sight at its home zoom: the
// world extent of its picture, measured at that zoom. Where the view is
// narrower or lower than the picture there, its projection widens so that
// nothing of it is cut; a zoom away from home scales the same, and a view
// with room to spare keeps its zoom. home 0: no fit, the zoom as it is.
struct OrthoFit
{
    float home = 0.0f;   // the zoom (orthographic height) the extent belongs to
    float width = 0.0f;  // world width to keep in sight at that zoom
    float height = 0.0f; // world height to keep in sight at that zoom
};

// The orthographic height a view of aspect (width / height) uses for zoom.
float FittedOrthoHeight(float zoom, float aspect, const OrthoFit& fit);

// Window coordinates: x to the right, y downwards, pixels of a width x height view.
gfx::Vec3* ScreenToNdc(gfx::Vec3* out, float x, float y, float width, float height);
gfx::Vec3* ScreenToViewPlane(gfx::Vec3* out, float x, float y, float width, float height,
                             const gfx::Matrix* proj);
gfx::Vec3* ViewToWorld(gfx::Vec3* out, const gfx::Vec3* viewPoint, const gfx::Matrix* view,
                       const gfx::Matrix* world);
gfx::Vec3* UnprojectScreenPoint(gfx::Vec3* out, float x, float y, float width, float height,
                                const gfx::Matrix* view, const gfx::Matrix* proj,
                                const gfx::Matrix* world);
gfx::Vec3* ProjectToScreen(gfx::Vec3* out, const gfx::Vec3* point, float width, float height,
                           const gfx::Matrix* view, const gfx::Matrix* proj,
                           const gfx::Matrix* world);
gfx::Vec3* ClipToScreen(gfx::Vec3* out, const gfx::Vec4* clip, float width, float height);
gfx::Matrix* BuildLookAtMatrix(gfx::Matrix* out, const gfx::Vec3* eye, const gfx::Vec3* at,
                               const gfx::Vec3* up);
