/*
 * Draws a wireframe cube with coloured axes and arrowheads, then hands the visible letters to the
 * caller's function. The frame's matrices are set on the effect once, before the line pieces that
 * share them, and the letters come last. The area the glyph takes on screen is derived from the
 * letters' rectangles alone, not from the line vertices.
 */
#include "Views/Common/MiniAxisGlyph.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

using gfx::Vec4;

namespace {

// Position + diffuse colour, the glyph's vertex.
struct ColorVertex
{
    // The order of the fields must match the FVF given to the device, position and then colour,
    // and the struct's size is the vertex stride.
    float x, y, z;
    quint32 color;
};
static_assert(sizeof(ColorVertex) == 16, "glyph vertices are XYZ | DIFFUSE");

} // namespace

void DrawMiniAxisGlyph(gfx::Device& dev, gfx::Effect& fx, const MiniAxisFrame& f,
                       const std::function<void(const MiniAxisLetter&)>& drawLetter)
{
    fx.setMatrix("matWorld", f.world);
    fx.setMatrix("matView", f.view);
    fx.setMatrix("matProj", f.proj);
    fx.setVector("LineColor", Vec4(0.5f, 0.5f, 0.5f, 0.25f));

    const quint32 grey = 0xFF808080;
    // The first corner is repeated at the end to close the square: five vertices, four strip
    // segments.
    const ColorVertex top[5] = {{-0.4f, -0.4f, 0.4f, grey}, {0.4f, -0.4f, 0.4f, grey}, {0.4f, 0.4f, 0.4f, grey},
                                {-0.4f, 0.4f, 0.4f, grey}, {-0.4f, -0.4f, 0.4f, grey}};
    const ColorVertex bottom[5] = {{-0.4f, -0.4f, -0.4f, grey}, {0.4f, -0.4f, -0.4f, grey},
                                   {0.4f, 0.4f, -0.4f, grey}, {-0.4f, 0.4f, -0.4f, grey},
                                   {-0.4f, -0.4f, -0.4f, grey}};
    // Each pair joins a bottom corner to the top corner above it.
    const ColorVertex edges[8] = {{-0.4f, -0.4f, -0.4f, grey}, {-0.4f, -0.4f, 0.4f, grey},
                                  {0.4f, -0.4f, -0.4f, grey},  {0.4f, -0.4f, 0.4f, grey},
                                  {0.4f, 0.4f, -0.4f, grey},   {0.4f, 0.4f, 0.4f, grey},
                                  {-0.4f, 0.4f, -0.4f, grey},  {-0.4f, 0.4f, 0.4f, grey}};
    // The shafts have alpha 0x7D, 125 of 255; the heads below repeat their colours with full
    // alpha.
    const quint32 ax = 0x7D00FF00, ay = 0x7D8080FF, az = 0x7DFF0000;
    const ColorVertex axes[6] = {{-0.7f, 0, 0, ax}, {0.7f, 0, 0, ax}, {0, -0.7f, 0, ay},
                                 {0, 0.7f, 0, ay},  {0, 0, -0.7f, az}, {0, 0, 0.7f, az}};
    const quint32 hx = 0xFF00FF00, hy = 0xFF8080FF, hz = 0xFFFF0000;
    // Each row is one arrowhead of two lines that meet at the tip. A line list shares no vertices,
    // so the tip is given twice: 6 heads * 2 lines * 2 ends = 24. The x and y heads lie flat in z
    // = 0, the z heads in y = 0.
    const ColorVertex heads[24] = {
        {-0.65f, -0.05f, 0, hx}, {-0.7f, 0, 0, hx}, {-0.7f, 0, 0, hx}, {-0.65f, 0.05f, 0, hx},
        {0.65f, -0.05f, 0, hx},  {0.7f, 0, 0, hx},  {0.7f, 0, 0, hx},  {0.65f, 0.05f, 0, hx},
        {-0.05f, -0.65f, 0, hy}, {0, -0.7f, 0, hy}, {0, -0.7f, 0, hy}, {0.05f, -0.65f, 0, hy},
        {-0.05f, 0.65f, 0, hy},  {0, 0.7f, 0, hy},  {0, 0.7f, 0, hy},  {0.05f, 0.65f, 0, hy},
        {-0.05f, 0, 0.65f, hz},  {0, 0, 0.7f, hz},  {0, 0, 0.7f, hz},  {0.05f, 0, 0.65f, hz},
        {-0.05f, 0, -0.65f, hz}, {0, 0, -0.7f, hz}, {0, 0, -0.7f, hz}, {0.05f, 0, -0.65f, hz},
    };
    // count is in primitives, not vertices: a strip of 5 vertices has 4, a list of 24 has 12. Too
    // high a count would read past the array.
    const auto piece = [&](gfx::PrimitiveType type, int count, const ColorVertex* v) {
        fx.setTechnique("MiniAxis");
        dev.setFVF(gfx::FVF_XYZ | gfx::FVF_DIFFUSE);
        fx.begin(nullptr, 0);
        fx.beginPass(0);
        dev.drawPrimitiveUP(type, count, v, int(sizeof(ColorVertex)));
        fx.endPass();
        fx.end();
    };
    piece(gfx::PT_LINESTRIP, 4, top);
    piece(gfx::PT_LINESTRIP, 4, bottom);
    piece(gfx::PT_LINELIST, 4, edges);
    piece(gfx::PT_LINELIST, 3, axes);
    piece(gfx::PT_LINELIST, 12, heads);

    for (const MiniAxisLetter& letter : f.letters) {
        if (letter.visible)
            drawLetter(letter);
    }
}

QRect MiniAxisArea(const MiniAxisFrame& f)
{
    // The letters stand at the axes' ends; the arrowheads reach a little further.
    QRect area;
    // Hidden letters count too, so the area does not depend on which letters are visible. The null
    // rectangle it starts from adds nothing to the union.
    for (const MiniAxisLetter& letter : f.letters)
        area |= letter.rect;
    // Four pixels more on each side: a 40 x 40 union at (10,10) becomes 48 x 48 at (6,6).
    return area.adjusted(-4, -4, 4, 4);
}
