/*
 * Supplies the MPR views with line colours, the list of outlines to draw, a point test against
 * outline B and the clipping of a plane's polygon to a box. The functions share no state: each
 * result depends on the arguments alone. Planes are numbered from 1, so per-plane arrays are read
 * at plane - 1. The draw list takes its colours from MprPlaneColor unless a plane is picked.
 */
#include "Views/MPR/MprPlaneOps.h"

#include <algorithm>

using gfx::Vec3;
using gfx::Vec4;

Vec4 MprPlaneColor(int plane)
{
    switch (plane) {
    case 1: return Vec4(164 / 255.0f, 155 / 255.0f, 220 / 255.0f, 1.0f);
    case 2: return Vec4(224 / 255.0f, 107 / 255.0f, 27 / 255.0f, 1.0f);
    case 3: return Vec4(174 / 255.0f, 234 / 255.0f, 148 / 255.0f, 1.0f);
    default: return Vec4(1, 1, 1, 1);
    }
}

std::vector<std::vector<OutlineDraw>> MprOutlineDrawOrder(const bool picked[3], bool altHighlight,
                                                          int viewCode)
{
    const Vec4 highlight = altHighlight ? Vec4(0, 0, 0, 0) : Vec4(1, 1, 1, 1);
    // plane must be 1 to 3, because it indexes picked at plane - 1.
    const auto item = [&](bool outlineB, int plane) {
        return OutlineDraw{outlineB, plane, picked[plane - 1] ? highlight : MprPlaneColor(plane)};
    };
    std::vector<std::vector<OutlineDraw>> groups;
    // viewCode 2 gives {B2}, then {A1, A3, A2}; viewCode 0 gives the single group {B1, B3, B2}.
    if (viewCode >= 1 && viewCode <= 3) {
        groups.push_back({item(true, viewCode)});
        groups.push_back({item(false, 1), item(false, 3), item(false, 2)});
    } else {
        groups.push_back({item(true, 1), item(true, 3), item(true, 2)});
    }
    return groups;
}

namespace {

void inPlane(int plane, const Vec3& p, float* u, float* v)
{
    switch (plane) {
    case 1: *u = p.x; *v = p.y; break;
    case 2: *u = p.x; *v = p.z; break;
    default: *u = p.y; *v = p.z; break;
    }
}

} // namespace

bool InsideOutlineB(const Vec3 outlineB[5], int plane, const Vec3& w)
{
    // The coordinate of w across the plane is dropped, so the caller must supply a point already
    // on it.
    float b0u, b0v, b2u, b2v, wu, wv;
    inPlane(plane, outlineB[0], &b0u, &b0v);
    inPlane(plane, outlineB[2], &b2u, &b2v);
    inPlane(plane, w, &wu, &wv);
    // Point 0 is the upper u end once it lies right of the centre, the lower
    // v end while it lies at or below it.
    const float uLow = b0u > 0.001f ? b2u : b0u;
    const float uHigh = b0u > 0.001f ? b0u : b2u;
    const float vLow = b0v < 0.001f ? b0v : b2v;
    const float vHigh = b0v < 0.001f ? b2v : b0v;
    return wu >= uLow && wu <= uHigh && wv >= vLow && wv <= vHigh;
}

// On false, first and second keep their old values. The order differs from MprOtherPlanes, which
// gives (2, 3) for plane 1.
bool OtherPlanes(int plane, int* first, int* second)
{
    switch (plane) {
    case 1: *first = 3; *second = 2; return true;
    case 2: *first = 3; *second = 1; return true;
    case 3: *first = 2; *second = 1; return true;
    default: return false;
    }
}

std::vector<gfx::Vec3> ClipPolygonToBox(const gfx::Vec3* points, int count, const gfx::Vec3& half)
{
    std::vector<gfx::Vec3> poly(points, points + std::max(count, 0));
    for (int axis = 0; axis < 3 && !poly.empty(); ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // Signed distance inside the face: >= 0 keeps the point.
            const auto inside = [&](const gfx::Vec3& p) { return (&half.x)[axis] - side * (&p.x)[axis]; };
            std::vector<gfx::Vec3> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const gfx::Vec3& a = poly[i];
                const gfx::Vec3& b = poly[(i + 1) % poly.size()];
                const float da = inside(a), db = inside(b);
                if (da >= 0)
                    out.push_back(a);
                // The edge crosses the face, so da and db differ and the division is defined. With
                // half.x = 1, an edge from x = 0 to x = 4 has da = 1 and db = -3, and is cut at
                // 1/4, x = 1.
                if ((da >= 0) != (db >= 0))
                    out.push_back(a + (b - a) * (da / (da - db)));
            }
            poly = std::move(out);
            if (poly.size() < 3)
                return {};
        }
    return poly;
}
