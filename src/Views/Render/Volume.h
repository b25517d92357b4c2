#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

#include <memory>

class DcmtkVolumeReader;
class MprPlaneSet;
class ViewCamera;
struct VoxelGrid;

// Corner of a slice quad: volume-space position and a 3D texture coordinate.
struct SliceVertex
{
    gfx::Vec3 m_vPos;
    gfx::Vec3 m_vTex;
};
static_assert(sizeof(SliceVertex) == 24, "SliceVertex is drawn as XYZ | TEX1 with 3 components");

// The one sampled grid of a study: the stored volume's voxel counts divided
// by the sample step, the reader's spacing (which already includes the step),
// and extent = spacing * dims (the box holds dims voxel cells, voxel centres
// half a cell inside its faces). Texture, renderers, plane set and every
// voxel lookup use it.
struct StudyGrid
{
    int dims[3] = {0, 0, 0};
    float spacing[3] = {0, 0, 0};
    float extent[3] = {0, 0, 0};
};
StudyGrid ComputeStudyGrid(const DcmtkVolumeReader& reader, int sampleStep);

namespace solvane {

// The renderer the views share for the study volume. Volume space: cm, the
// box centred on the origin spanning +-extent/2; x along the columns (column 0
// at -x), y against the rows (row 0 at +y), z along the slices (slice 0 at -z).
class Volume
{
public:
    enum { SliceSlots = 16 };

    Volume();
    ~Volume();
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    // Takes the study's sampled grid from the reader (the stored volume's
    // dimensions and spacing) and the camera; withPlaneSet gives this
    // renderer a fresh MPR plane set.
    bool Init(const DcmtkVolumeReader* reader, ViewCamera* camera, bool withPlaneSet);
    void ResizePlaneSet();
    MprPlaneSet* GetMprPlaneSet() const { return m_pMprPlaneSet.get(); }

    // --- Slice quads of the 2D views (VolumeSlices.cpp) ---
    // Draw the view's quad as a slab through technique "Volume" pass 0 with
    // the matrices the caller set. corners: the view's four corners in volume
    // space; windowing: the 2D windowing slider (50 is neutral);
    // curveThickness: the curve-thickness index 0 to 3. False, with nothing
    // drawn, for a view code the operation does not serve or without a device
    // and main effect.
    bool DrawMprSlice(int viewCode, const gfx::Vec3 corners[4], int windowing);
    bool DrawPanoSlice(int viewCode, const gfx::Vec3 corners[4], int windowing, int curveThickness);
    bool DrawCrossSectionSlice(int viewCode, const gfx::Vec3 corners[4], int windowing,
                               int curveThickness);

    // --- MPR plane operations (VolumePlanes.cpp); planes 1 axial, 2 coronal, 3 sagittal ---
    bool DrawMprPlaneOutlines(bool picked1, bool picked2, bool picked3, bool altHighlight, int viewCode);
    gfx::Vec3* GetPlaneCorner(gfx::Vec3* out, unsigned short index, int plane) const;
    gfx::Vec3* ProjectPlaneCorner(gfx::Vec3* out, unsigned short index, float width, float height,
                                  int plane, const gfx::Matrix* proj) const;
    // drawnWorld: the camera's world matrix the slice view last drew with (the
    // plane's slice view matrix was built from it); null takes the camera's now.
    gfx::Vec3* ProjectPoint(gfx::Vec3* out, const gfx::Vec3* point, float width, float height, int plane,
                            const gfx::Matrix* proj, const gfx::Matrix* drawnWorld = nullptr) const;
    gfx::Vec3* ScreenToPlanePoint(gfx::Vec3* out, float x, float y, float width, float height, int plane,
                                  const gfx::Matrix* proj, bool onPlane,
                                  const gfx::Matrix* drawnWorld = nullptr) const;
    void DragPlane(int plane, const gfx::Vec3* from, const gfx::Vec3* to, float width, float height,
                   const gfx::Matrix* proj, const gfx::Matrix* drawnWorld = nullptr);
    void RotatePlane(int plane, float angle, const gfx::Matrix* matrix);
    void EndPlaneDrag(int plane);

    // --- Voxel lookups and the ray march (VolumeLookups.cpp), on the current study ---
    gfx::Vec3* WorldToTexCoord(gfx::Vec3* out, const gfx::Vec3* point);
    // Index into the study's stored voxels; -1 outside the volume box.
    int WorldToVoxelIndex(const gfx::Vec3* point);
    // Sampled voxel coordinates; below the box they go to or below 0.
    gfx::Vec3* WorldToVoxel(gfx::Vec3* out, const gfx::Vec3* point);
    bool MarchToThreshold(const gfx::Vec3* start, const gfx::Vec3* direction, float threshold,
                          gfx::Vec3* hit);
    // The loaded study's lookup grid; also refreshes m_vExtent and m_vDims from it.
    VoxelGrid StudyVoxelGrid();

    ViewCamera* m_pCamera = nullptr;
    std::unique_ptr<MprPlaneSet> m_pMprPlaneSet;
    gfx::Vec3 m_vExtent;
    gfx::Vec3 m_vDims;
    SliceVertex m_sliceQuads[SliceSlots][4];
};

} // namespace solvane

// Full-view background quad of a view: style 0 a dark horizontal gradient,
// 1 to 3 a flat dark grey, anything else black.
bool DrawBackground(int style);
// The same quad from left to right between two colours.
bool DrawBackgroundGradient(gfx::Color left, gfx::Color right);
