#pragma once

#include "platform/gfx/Math.h"

// The three planes of the MPR work space: 1 axial (z = 0 at home),
// 2 coronal (y = 0), 3 sagittal (x = 0). Each has a picking outline A with
// corners at twice the extent and a drawing outline B at half the extent,
// five points each (the fifth repeats the first).
class MprPlaneSet
{
public:
    MprPlaneSet() = default;

    // Resets every plane to its home position for a volume of this physical extent.
    void SetExtent(const gfx::Vec3* extent);
    void BuildOutlines();
    void NudgePlane(int plane, float direction);
    void MovePlaneBy(int plane, const gfx::Vec3* offset);
    void SetPlaneEye(int plane, const gfx::Vec3* eye, const gfx::Vec3* up);
    gfx::Matrix* ComputeSliceViewMatrix(gfx::Matrix* out, int plane, const gfx::Matrix* world,
                                        const gfx::Vec3* target);
    gfx::Matrix* GetSliceViewMatrix(gfx::Matrix* out, int plane) const;
    gfx::Matrix* GetPlaneWorldMatrix(gfx::Matrix* out, int plane) const;
    gfx::Matrix* GetPlaneRotation(gfx::Matrix* out, int plane) const;
    bool HitTestPlaneLine(int plane, const gfx::Vec2* point, const gfx::Matrix* matrix) const;
    bool GetLinesCrossing(gfx::Vec3* out, int planeA, int planeB, const gfx::Matrix* matrix,
                          bool backToWorld) const;

    gfx::Quaternion m_qPlaneRotation[3];
    gfx::Vec3 m_vPlaneEye[3];
    gfx::Vec3 m_vExtent;
    gfx::Vec3 m_outlineA[3][5];
    gfx::Vec3 m_outlineB[3][5];
    gfx::Vec3 m_vPlaneUp[3];
    gfx::Matrix m_matSliceView[3];

private:
    // The plane's line as matrix shows it: the longer diagonal of outline A.
    void projectedDiagonal(int plane, const gfx::Matrix& matrix, gfx::Vec3* from, gfx::Vec3* to) const;
};
