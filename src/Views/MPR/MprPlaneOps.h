#pragma once

#include "platform/gfx/Math.h"

#include <vector>

class MprPlaneSet;

// Colour of an MPR plane's lines (1 axial, 2 coronal, 3 sagittal).
gfx::Vec4 MprPlaneColor(int plane);

// One outline to draw: outline B (the box face) or outline A (the line of
// the slice views), of a plane, in a colour.
struct OutlineDraw
{
    bool outlineB = false;
    int plane = 0;
    gfx::Vec4 color;
};

// The outlines a view draws, grouped by effect Begin/End, in drawing order.
// viewCode 1 to 3 is the slice view of that plane, anything else the MPR
// volume view. picked[p - 1] draws plane p in the highlight colour, which
// altHighlight turns from opaque white to (0, 0, 0, 0).
std::vector<std::vector<OutlineDraw>> MprOutlineDrawOrder(const bool picked[3], bool altHighlight,
                                                          int viewCode);

// Whether w, a point on the plane, lies inside the plane's outline B in the
// plane's in-plane axes ((x, y) axial, (x, z) coronal, (y, z) sagittal),
// faces included.
bool InsideOutlineB(const gfx::Vec3 outlineB[5], int plane, const gfx::Vec3& w);

// The two other planes of a view's plane, in the order they are moved or
// turned: (3, 2) for 1, (3, 1) for 2, (2, 1) for 3. False for another number.
bool OtherPlanes(int plane, int* first, int* second);

// The part of a flat convex polygon inside the box centred on the origin with
// the given half extents (Sutherland-Hodgman, one face at a time): what the
// MPR volume view draws of a plane, which may reach far beyond the volume once
// turned or moved. Empty when nothing lies inside.
std::vector<gfx::Vec3> ClipPolygonToBox(const gfx::Vec3* points, int count, const gfx::Vec3& half);
