#pragma once

namespace solvane {

// Corners 0..7 of a cell with lowest corner (x, y, z): (x,y,z) (x+1,y,z)
// (x+1,y+1,z) (x,y+1,z), then the same at z+1. Edges 0..11 join corners
// 0-1 1-2 3-2 0-3 4-5 5-6 7-6 4-7 0-4 1-5 2-6 3-7. Bit k of a case is set
// when corner k lies below the iso value.
extern const signed char kMarchingCubeTriangles[256][16];

} // namespace solvane
