#pragma once

#include "platform/gfx/Math.h"

namespace gfx {
class Device;
class Effect;
} // namespace gfx

// How one view draws the line-profile tool's rubber band.
struct LineProfileBandStyle
{
    int linePass = 0;       // effect pass of the line (the arrowheads always use pass 0)
    gfx::Vec4 endHeadColour{0, 0, 1, 1}; // of the head at the pointer; the first point's is red

    // Both heads in the line's red: the panorama, its tangent and the sections.
    static LineProfileBandStyle RedHeads()
    {
        LineProfileBandStyle s;
        s.endHeadColour = gfx::Vec4(1, 0, 0, 1);
        return s;
    }
};

// The line-profile tool's rubber band on a slice: a red line from the first
// point to the pointer and a 2 mm arrowhead at each end pointing
// outwards, in the plane whose normal is given. Uses the effect's "Mesh"
// technique with the matrices the view has already set.
void DrawLineProfileBand(gfx::Device& dev, gfx::Effect& fx, const gfx::Vec3& start, const gfx::Vec3& end,
                         const gfx::Vec3& planeNormal, const LineProfileBandStyle& style = {});

// The three corners' triangles of the band's two arrowheads (start head, then
// end head), tip first.
void LineProfileArrowheads(const gfx::Vec3& start, const gfx::Vec3& end, const gfx::Vec3& planeNormal,
                           gfx::Vec3 startHead[3], gfx::Vec3 endHead[3]);

// Normal of a slice quad: normalize(normalize(c1 - c0) x normalize(c3 - c0)).
gfx::Vec3 QuadNormal(const gfx::Vec3 corners[4]);
