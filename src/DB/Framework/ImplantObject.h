#pragma once

#include <array>
#include <vector>

#include "DB/Framework/ImplantInfo.h"
#include "Views/Measure/MeasurementRecord.h"
#include "platform/gfx/Math.h"

// Placed implant parts. Element i of the application's fixture, abutment and
// crown lists belongs to implant i. Records are plain values: copies own
// their own lists.

// Vertex of the bone-density cylinder around a fixture.
struct DensityVertex
{
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

// Sampled pick geometry of one part's manipulator, in model space.
struct ManipulatorGeometry
{
    static constexpr int kRingPoints = 361; // one per degree, 0..360 inclusive
    static constexpr int kLinePoints = 100;

    // 0 about X, 1 about Y, 2 about Z
    std::array<std::array<gfx::Vec3, kRingPoints>, 3> m_vRing{};
    // 0..2 arrows X, Y, Z; 3..5 axis lines; 6..8 short lines (fixtures only)
    std::array<std::array<gfx::Vec3, kLinePoints>, 9> m_vLine{};
};

namespace gfx {
class Device;
class Effect;
} // namespace gfx

// Box corners of a read model, minus the box centre, as two rows of four.
using BoxCorners = std::array<std::array<gfx::Vec3, 4>, 2>;

class FixtureObject
{
public:
    FixtureObject();

    // m_matRotation x translation(m_vPosition): turned about the model
    // origin, then moved to the position.
    gfx::Matrix GetWorldMatrix() const;
    gfx::Matrix GetTranslationMatrix() const;
    // The drawn mesh in green, positions and normals, through "Mesh" pass 4
    // with matWorld = world x extra; false without an effect or a vertex.
    bool DrawMesh(gfx::Device& device, gfx::Effect* effect, const gfx::Matrix* extra) const;
    // Whether its crown is drawn: not hidden by the crown choice, and shown
    // with its abutment. Every view that draws crowns asks this.
    bool CrownShown() const { return m_bShowCrown && m_info.m_bDisplayAbutment; }

    std::vector<MeshVertex> m_vecMesh;
    std::vector<MeshVertex> m_vecModelMesh;
    std::vector<gfx::Vec3> m_vecPanoOutline;
    gfx::Vec3 m_vPlacePoint;
    gfx::Vec3 m_vPosition;
    gfx::Vec3 m_vAxisX{1, 0, 0};
    gfx::Vec3 m_vAxisY{0, 1, 0};
    gfx::Vec3 m_vAxisZ{0, 0, 1};
    gfx::Matrix m_matRotation;
    int m_bPlaced = 0;
    int m_bFlipped = 0; // turned 180 degrees about its own Y axis
    int m_bSelected = 0;
    int m_bHighlighted = 0;
    int m_bViewTarget = 0;
    int m_bPickRotX = 0;
    int m_bPickRotY = 0;
    int m_bPickRotZ = 0;
    int m_bPickMoveX = 0;
    int m_bPickMoveY = 0;
    int m_bPickMoveZ = 0;
    gfx::Vec3 m_vBoundsMin;
    gfx::Vec3 m_vBoundsMax;
    FixtureInfo m_info;
    int m_bUpperJaw = 0;
    gfx::Vec3 m_vManipCenter;
    gfx::Vec3 m_vDensityCenter;
    // [0..2] rings X, Y, Z; [3..5] 2D rings; [6..8] arrows; [9] axis arrow
    std::array<std::vector<MeshVertex>, 10> m_vecManipMesh;
    ManipulatorGeometry m_manip;
    BoxCorners m_vBoxCorners{};
    gfx::Vec3 m_vNearestNervePoint;
    float m_fNerveDistance = 50.0f;
    std::array<std::array<gfx::Vec3, 2>, 3> m_vGuideLine{};
    std::array<std::array<gfx::Vec3, 4>, 3> m_vGuideQuad{};
    int m_bLockCrown = 0;
    int m_bShowCrown = 0;
    int m_nListIndex = 0;
    // Names this implant for its life, whatever its place in the lists; copies
    // keep it. Undo records name implants by it.
    int m_nImplantId = 0;
    std::array<DensityVertex, 740> m_densityCylinder{};
    float m_fPanoMinY = 0.0f;
    float m_fPanoMaxY = 0.0f;
    // Shift of the drawn mesh from the model for the length chosen in the
    // Implant Info panel.
    gfx::Vec3 m_vLengthOffset;
};

class AbutmentObject
{
public:
    AbutmentObject();

    gfx::Matrix GetTranslationMatrix() const;

    std::vector<MeshVertex> m_vecMesh;
    std::vector<MeshVertex> m_vecModelMesh;
    std::vector<gfx::Vec3> m_vecPanoOutline;
    gfx::Vec3 m_vPosition; // seat in the model space of its fixture
    gfx::Vec3 m_vAxisX{1, 0, 0};
    gfx::Vec3 m_vAxisY{0, 1, 0};
    gfx::Vec3 m_vAxisZ{0, 0, 1};
    gfx::Matrix m_matRotation;
    std::array<float, 3> m_fAngle{}; // degrees about local X, Y, Z
    int m_bDisplay = 0;
    int m_bPlaced = 0;
    int m_bSelected = 0;
    int m_bHighlighted = 0;
    int m_bViewTarget = 0;
    int m_bPickRotX = 0;
    int m_bPickRotY = 0;
    int m_bPickMoveX = 0;
    int m_bPickMoveY = 0;
    int m_bPickMoveZ = 0;
    gfx::Vec3 m_vBoundsMin;
    gfx::Vec3 m_vBoundsMax;
    AbutmentInfo m_info;
    gfx::Vec3 m_vManipCenter;
    // [0..1] rings X, Y; [2..4] arrows X, Y, Z; [5] axis arrow
    std::array<std::vector<MeshVertex>, 6> m_vecManipMesh;
    ManipulatorGeometry m_manip;
    BoxCorners m_vBoxCorners{};
    std::array<std::array<gfx::Vec3, 2>, 2> m_vGuideLine{};
    std::array<std::array<gfx::Vec3, 4>, 3> m_vGuideQuad{};
    // The turn about its X axis that set the sagittal guide quad.
    gfx::Matrix m_matSagittalGuideRotation;
};

class CrownObject
{
public:
    CrownObject();

    gfx::Matrix GetWorldMatrix() const;

    std::vector<MeshVertex> m_vecMesh;
    std::vector<MeshVertex> m_vecModelMesh;
    std::vector<gfx::Vec3> m_vecPanoOutline;
    gfx::Vec3 m_vPosition;
    gfx::Vec3 m_vAxisX{1, 0, 0};
    gfx::Vec3 m_vAxisY{0, 1, 0};
    gfx::Vec3 m_vAxisZ{0, 0, 1};
    gfx::Matrix m_matRotation;
    std::array<float, 3> m_fScale{{1.0f, 1.0f, 1.0f}};
    int m_bPlaced = 0;
    int m_bSelected = 0;
    int m_bHighlighted = 0;
    int m_bPickRotX = 0;
    int m_bPickRotY = 0;
    int m_bPickRotZ = 0;
    int m_bPickMoveX = 0;
    int m_bPickMoveY = 0;
    int m_bPickMoveZ = 0;
    gfx::Vec3 m_vBoundsMin;
    gfx::Vec3 m_vBoundsMax;
    CrownInfo m_info;
    gfx::Vec3 m_vManipCenter;
    // as a fixture's; [9] stays empty
    std::array<std::vector<MeshVertex>, 10> m_vecManipMesh;
    ManipulatorGeometry m_manip;
};
