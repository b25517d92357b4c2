#pragma once

#include <QPoint>
#include <QPointF>

#include <optional>

#include "platform/gfx/Math.h"

struct MiniAxisFrame;

struct CrossSectionFrame;

// Camera, projection and the mapping between client pixels and curve-space
// points of one section view; plain state that needs no window or device.
// Curve space: x, y the axial plane, z up, origin the volume centre, 1 = 10 mm.
class SectionCamera
{
public:
    SectionCamera();

    // Camera to its defaults (eye, target, up, pan); zoom is left alone.
    void Reset();
    // Zoom and vertical pan for a volume this high: the view shows at most
    // 8 units, centred on the upper part of a higher volume.
    void ResetZoom(float volumeHeight);

    // One render's geometry, in order: the frame shown now, the camera from
    // it, the matrices, the section's screen rectangle. extentX: the
    // volume's x extent, the eye's distance from the section.
    void Update(const CrossSectionFrame& frame, int width, int height, float extentX);
    void SetFrame(const CrossSectionFrame& frame);
    void SetCameraFromSection(float extentX);
    void UpdateMatrices();
    void ProjectSectionCorners();

    // Client pixel of a curve-space point (object: an extra model matrix applied first).
    QPointF WorldToScreen(const gfx::Vec3& p, const gfx::Matrix* object = nullptr) const;
    // Pixel of a point through a complete matrix; false for w <= 0 (out unchanged).
    static bool ProjectWithMatrix(const gfx::Vec3& p, int out[2], const gfx::Matrix& m, int width, int height);
    // Curve-space point of the section under a pixel; linear beyond the
    // rectangle. None while the projected section has no area (corners 0 and
    // 2 share an x or a y): no pixel then names a point.
    static std::optional<gfx::Vec3> ScreenToVolume(const float rect[4], float px, float py,
                                                   const gfx::Vec3 corners[4]);
    std::optional<gfx::Vec3> ScreenToVolume(float px, float py) const
    {
        return ScreenToVolume(m_rcSection, px, py, m_vCorner);
    }
    // Whether a pixel falls on the section's screen rectangle (edges included).
    bool SectionContains(float px, float py) const;

    // Half thickness of the slab for the panorama manager's slab setting.
    static float SlabHalfThickness(int setting);
    // The four slab planes, in curve space and in clip space; a point is
    // kept where every plane's value is >= 0.
    void SlabClipPlanes(int setting, gfx::Plane curve[4], gfx::Plane clip[4]) const;

    // Zoom after a right-drag step from lastY to y: 8 units per view height,
    // down shrinks the image; kept within 1 .. 29.
    float ZoomAfterDrag(int lastY, int y) const;
    // Render-space offset that a middle-drag step adds to the pan.
    gfx::Vec3 PanStep(QPoint last, QPoint p) const;

    // Samples per section step: interval over the spacing of the first two
    // samples, at least 1 (also when they coincide).
    static int SectionStep(float interval, const gfx::Vec3& first, const gfx::Vec3& second);
    // Centre index after a wheel step, kept on the curve.
    static int SteppedIndex(int index, int delta, int step, int sampleCount);

    // The orientation glyph for a view of width x height pixels: the patient's
    // axes as the section shows them.
    MiniAxisFrame MiniAxis(int width, int height) const;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    gfx::Vec3 SectionCentre() const;
    gfx::Vec3 SectionNormal() const; // from the eye's side toward the section

    int m_nWidth = 0;
    int m_nHeight = 0;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Vec3 m_vEye;
    gfx::Vec3 m_vTarget;
    gfx::Vec3 m_vUp;
    gfx::Vec3 m_vForward;
    gfx::Vec3 m_vRight;
    gfx::Vec3 m_vPan;
    float m_fZoom = 8.0f;
    float m_rcSection[4] = {0, 0, 0, 0}; // x, y of corner 0; x, y of corner 2
    gfx::Vec3 m_vCorner[4];

private:
    void Orthonormalise();
};
