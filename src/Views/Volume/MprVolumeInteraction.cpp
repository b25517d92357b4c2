/*
 * Turns pointer input and the camera state of the MPR 3D view into plain values: rotation steps, a
 * zoom, outline flags, a picked surface point and a glyph frame. The functions hold no state; the
 * caller passes the client rectangle and applies what comes back. A rotation step first looks up
 * the band of the previous pointer column, and that band decides which of the three angles is
 * filled.
 */
#include "Views/Volume/MprVolumeInteraction.h"

#include "Utils/VolumeData.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/VoxelValue.h"

using gfx::Vec3;

MprRotationBand MprRotationBandAt(int lastX, const QRect& client)
{
    // The central test uses the right edge, the edge tests the width: the
    // column at 0.9 * right .. 0.9 * width turns nothing.
    const float right = float(client.right());
    const float width = float(client.width());
    if (0.1f * right < float(lastX) && float(lastX) < 0.9f * right)
        return MprRotationBand::Turn;
    if (float(lastX) > 0.9f * width)
        return MprRotationBand::RollRight;
    if (float(lastX) < 0.1f * width)
        return MprRotationBand::RollLeft;
    return MprRotationBand::None;
}

MprRotationStep MprComputeRotationStep(QPoint last, QPoint now, const QRect& client)
{
    MprRotationStep step;
    if (client.right() <= 0 || client.bottom() <= 0)
        return step;
    const float dy = float(now.y() - last.y()) / float(client.bottom());
    const float dx = float(now.x() - last.x()) / float(client.right());
    step.band = MprRotationBandAt(last.x(), client);
    switch (step.band) {
    case MprRotationBand::Turn:
        // A drag across the whole view turns by 3 radians: with right = 100, a move of 10 px to
        // the right gives dx 0.1 and aboutY -0.3.
        step.aboutY = -3.0f * dx;
        step.aboutX = -3.0f * dy;
        break;
    case MprRotationBand::RollRight:
        step.aboutZ = -3.0f * dy;
        break;
    case MprRotationBand::RollLeft:
        // The sign is opposite to the right band's, so moving down at the left edge rolls the same
        // way as moving up at the right edge.
        step.aboutZ = 3.0f * dy;
        break;
    case MprRotationBand::None:
        break;
    }
    return step;
}

float MprZoomAfterStep(float zoom, float delta, const QRect& client)
{
    // Negative for a normal view, so a positive delta lowers the zoom: with top 0 and bottom 400,
    // delta 50 changes it by 50 / -400 * 8 = -1.
    const int span = client.top() - client.bottom();
    if (delta == 0.0f || span == 0)
        return zoom;
    zoom += delta / float(span) * 8.0f;
    if (zoom > 30.0f)
        zoom = 29.0f;
    if (zoom < 1.1f)
        zoom = 1.0f;
    return zoom;
}

MprOutlineFlags MprComputeOutlineFlags(int activeView, const int hoverLine[3], bool axisHidden)
{
    int own = 0; // the active view's own plane never lights up
    switch (activeView) {
    case 8: own = 1; break;
    case 9: own = 3; break;
    case 10: own = 2; break;
    default: break;
    }
    MprOutlineFlags f;
    if (own != 0 && hoverLine) {
        f.axial = own != 1 && hoverLine[0] != 0;
        f.coronal = own != 2 && hoverLine[1] != 0;
        f.sagittal = own != 3 && hoverLine[2] != 0;
    }
    // A lit line wins over axisHidden; only with no line lit do all four flags take its value
    // together.
    if (!f.axial && !f.coronal && !f.sagittal)
        f.axial = f.coronal = f.sagittal = f.hidden = axisHidden;
    return f;
}

MprSurfacePick MprPickSurface(const VoxelGrid& grid, const VData& voxels, double slope, double intercept,
                              float threshold, const Vec3& origin, const Vec3& dir)
{
    MprSurfacePick pick;
    const std::size_t count = voxels.GetCount();
    float t = 0.0f;
    for (int i = 0; i < 5000; ++i, t += 0.1f) {
        const Vec3 p = origin + dir * t;
        const int index = GridStoredIndex(grid, p);
        // A sample without a stored voxel is passed over and does not end the march, so a ray that
        // starts outside the grid can still enter it.
        if (index >= 0 && std::size_t(index) < count
            && TextureValue(voxels.GetVoxel(index), slope, intercept) > threshold) {
            pick.hit = true;
            pick.point = origin + dir * (t + 0.5f);
            return pick;
        }
        pick.point = p;
    }
    return pick;
}

MiniAxisFrame MprVolumeMiniAxis(const ViewCamera& camera, const QRect& client)
{
    MprSliceCamera glyph(MprAxialConstants());
    glyph.m_rcClient = client;
    glyph.m_matWorld = camera.m_matWorld;
    glyph.m_matView = camera.m_matView;
    return glyph.ComputeMiniAxis();
}
