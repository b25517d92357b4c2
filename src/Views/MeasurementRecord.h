#pragma once

// Small records shared by the views and the placed implant parts.

// One vertex of a binary STL mesh (fixtures, abutments, crowns, manipulators,
// map meshes): position then normal, drawn as XYZ | NORMAL with a 24-byte stride.
struct MeshVertex
{
    float x = 0, y = 0, z = 0;    // position
    float nx = 0, ny = 0, nz = 0; // normal
};
static_assert(sizeof(MeshVertex) == 24, "MeshVertex must keep the 24-byte vertex layout");
