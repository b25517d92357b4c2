/*
 * Draws the line-profile rubber band as one line and two arrowhead triangles, whose corners
 * LineProfileArrowheads computes from the two ends and the plane normal.
 */
#include "Views/Measure/LineProfileDrawer.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

using gfx::Vec3;
using gfx::Vec4;

void LineProfileArrowheads(const Vec3& s, const Vec3& e, const Vec3& n, Vec3 startHead[3], Vec3 endHead[3])
{
    const Vec3 d = gfx::Vec3Normalize(e - s);
    // Perpendicular to the line but within the plane: a line along +x with normal +z gives side
    // -y.
    const Vec3 side = gfx::Vec3Normalize(gfx::Vec3Cross(d, n));
    startHead[0] = s;
    // Both base corners lie 0.2 inward from the tip, so the head points away from the line.
    startHead[1] = s + d * 0.2f - side * 0.1f;
    startHead[2] = s + d * 0.2f + side * 0.1f;
    endHead[0] = e;
    endHead[1] = e - d * 0.2f - side * 0.1f;
    endHead[2] = e - d * 0.2f + side * 0.1f;
}

Vec3 QuadNormal(const Vec3 corners[4])
{
    return gfx::Vec3Normalize(
        gfx::Vec3Cross(gfx::Vec3Normalize(corners[1] - corners[0]), gfx::Vec3Normalize(corners[3] - corners[0])));
}

void DrawLineProfileBand(gfx::Device& dev, gfx::Effect& fx, const Vec3& s, const Vec3& e, const Vec3& n,
                         const LineProfileBandStyle& style)
{
    // Sets the colour before each begin, since the line and the end head may differ in colour and
    // pass.
    const auto draw = [&](gfx::PrimitiveType type, int pass, const Vec3* points, const Vec4& colour) {
        fx.setTechnique("Mesh");
        dev.setFVF(gfx::FVF_XYZ);
        fx.setVector("LineColor", colour);
        fx.begin(nullptr, 0);
        fx.beginPass(pass);
        dev.drawPrimitiveUP(type, 1, points, int(sizeof(Vec3)));
        fx.endPass();
        fx.end();
    };
    const Vec3 line[2] = {s, e};
    draw(gfx::PT_LINESTRIP, style.linePass, line, Vec4(1, 0, 0, 1));
    Vec3 head0[3], head1[3];
    LineProfileArrowheads(s, e, n, head0, head1);
    draw(gfx::PT_TRIANGLELIST, 0, head0, Vec4(1, 0, 0, 1));
    draw(gfx::PT_TRIANGLELIST, 0, head1, style.endHeadColour);
}
