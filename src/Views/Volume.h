#pragma once

#include "platform/gfx/Math.h"

#include <memory>

class DcmtkVolumeReader;
class MprPlaneSet;
class ViewCamera;

// Corner of a slice quad: volume-space position and a 3D texture coordinate.
struct SliceVertex
{
    gfx::Vec3 m_vPos;
    gfx::Vec3 m_vTex;
};
static_assert(sizeof(SliceVertex) == 24, "SliceVertex is drawn as XYZ | TEX1 with 3 components");

// The one sampled grid of a study: the stored volume's voxel counts divided
// by the sample step, the reader's spacing (which already includes the step),
// and extent = spacing * (dims - 1). Texture, renderers, plane set and every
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
