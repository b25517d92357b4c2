#pragma once

#include "platform/gfx/Math.h"

// Pure picking and line helpers of the views.

// Whether the closed segments a0-a1 and b0-b1 cross (touching ends count);
// out, when given, receives the crossing.
bool IntersectSegments2D(gfx::Vec2* out, const gfx::Vec2* a0, const gfx::Vec2* a1,
                         const gfx::Vec2* b0, const gfx::Vec2* b1);
// Whether the infinite line through p0 and p1 meets the plane.
bool IntersectLinePlane(gfx::Vec3* out, const gfx::Plane* plane, const gfx::Vec3* p0,
                        const gfx::Vec3* p1);
// Distance of p from the infinite line through a and b.
float DistancePointToLine2D(const gfx::Vec2* a, const gfx::Vec2* b, const gfx::Vec2* p);
// Slab test; an origin inside the box is a hit.
bool IntersectRayBox(const gfx::Vec3* origin, const gfx::Vec3* direction, const gfx::Vec3* boxMin,
                     const gfx::Vec3* boxMax);
// Only the front face (normal against the ray) is hit; edges miss.
bool IntersectRayTriangle(const gfx::Vec3* origin, const gfx::Vec3* direction, const gfx::Vec3* A,
                          const gfx::Vec3* B, const gfx::Vec3* C);
