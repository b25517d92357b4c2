#pragma once

#include <QPoint>
#include <QRect>

#include "Views/MPR/MprSliceCamera.h"
#include "Views/Render/VoxelLookup.h"
#include "platform/gfx/Math.h"

class VData;
class ViewCamera;

// Window-free pieces of the MPR 3D view: the drag steps, the outline flags,
// the surface pick and the glyph, so they can be checked without a device.

// Which kind of turn a left drag makes from the previous pointer column.
enum class MprRotationBand { None, Turn, RollRight, RollLeft };

struct MprRotationStep
{
    MprRotationBand band = MprRotationBand::None;
    float aboutX = 0.0f; // radians, about the screen's horizontal axis
    float aboutY = 0.0f; // about the vertical axis
    float aboutZ = 0.0f; // about the viewing direction (roll)
};

// The band of column lastX in client (right = width - 1).
MprRotationBand MprRotationBandAt(int lastX, const QRect& client);
// One rotation step from last to now; no turn in a view one pixel wide or high.
MprRotationStep MprComputeRotationStep(QPoint last, QPoint now, const QRect& client);

// The orthographic height after a right-drag step of delta pixels (positive
// upwards), clamped to 1 .. 29; unchanged for delta 0 or a one-pixel-high view.
float MprZoomAfterStep(float zoom, float delta, const QRect& client);

// Which MPR plane outlines the 3D view highlights (white), and whether the
// highlight is hidden instead.
struct MprOutlineFlags
{
    bool axial = false;
    bool coronal = false;
    bool sagittal = false;
    bool hidden = false;
    bool operator==(const MprOutlineFlags& o) const
    {
        return axial == o.axial && coronal == o.coronal && sagittal == o.sagittal && hidden == o.hidden;
    }
};

// activeView: 8 axial, 9 sagittal, 10 coronal, anything else no slice view.
// hoverLine: the active slice view's line-hover flags, index plane - 1
// (planes 1 axial, 2 coronal, 3 sagittal).
MprOutlineFlags MprComputeOutlineFlags(int activeView, const int hoverLine[3], bool axisHidden);

// The surface pick along a ray in the volume's model space.
struct MprSurfacePick
{
    bool hit = false;
    gfx::Vec3 point; // model space: 0.5 beyond the first sample above the threshold, else the last sample
};

// Samples origin + dir * t for t = 0, 0.1, ... (5000 samples); values are
// read through the stored-grid lookup as the volume texture holds them.
MprSurfacePick MprPickSurface(const VoxelGrid& grid, const VData& voxels, double slope, double intercept,
                              float threshold, const gfx::Vec3& origin, const gfx::Vec3& dir);

// The 3D view's glyph: the slice family's computation fed with the MPR camera.
MiniAxisFrame MprVolumeMiniAxis(const ViewCamera& camera, const QRect& client);
