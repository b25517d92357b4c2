/*
 * Derives the sampled grid from the reader's stored volume and hands its size to the volume and,
 * on request, to a plane set. Init must run first, since ResizePlaneSet only passes on the current
 * extent.
 */
#include "Views/Volume.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Views/MprPlaneSet.h"
#include "solvaneApp.h"

StudyGrid ComputeStudyGrid(const DcmtkVolumeReader& reader, int sampleStep)
{
    StudyGrid g;
    const int step = sampleStep > 1 ? sampleStep : 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Integer division drops an incomplete last sample: 513 stored voxels at step 2 give 256.
        g.dims[axis] = reader.m_nStoredDims[axis] / step;
        g.spacing[axis] = reader.m_fSpacing[axis];
        // Measured between the outer voxel centres, so a single slice has extent 0.
        g.extent[axis] = g.dims[axis] > 1 ? g.spacing[axis] * float(g.dims[axis] - 1) : 0.0f;
    }
    return g;
}

namespace solvane {

Volume::Volume() = default;
Volume::~Volume() = default;

bool Volume::Init(const DcmtkVolumeReader* reader, ViewCamera* camera, bool withPlaneSet)
{
    m_pCamera = camera;
    const StudyGrid g = ComputeStudyGrid(*reader, GetApp() ? GetApp()->m_nSampleStep : 1);
    m_vDims = gfx::Vec3(float(g.dims[0]), float(g.dims[1]), float(g.dims[2]));
    m_vExtent = gfx::Vec3(g.extent[0], g.extent[1], g.extent[2]);
    if (withPlaneSet) {
        m_pMprPlaneSet = std::make_unique<MprPlaneSet>();
        m_pMprPlaneSet->SetExtent(&m_vExtent);
    }
    return true;
}

void Volume::ResizePlaneSet()
{
    if (m_pMprPlaneSet)
        m_pMprPlaneSet->SetExtent(&m_vExtent);
}

} // namespace solvane
