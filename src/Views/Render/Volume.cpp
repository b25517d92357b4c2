/*
 * Turns a reader's stored dimensions and spacing into the sampled grid, copies that grid into the
 * volume renderer, and paints a view's background. Init takes the sample step from the
 * application, or 1 when there is none, and can create a plane set sized to the grid;
 * ResizePlaneSet hands the current extent to that plane set again. DrawBackground only picks two
 * colours, and DrawBackgroundGradient draws them with the application's device and general effect.
 */
#include "Views/Render/Volume.h"

#include <algorithm>

#include "Utils/DcmtkVolumeReader.h"
#include "Views/MPR/MprPlaneSet.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

StudyGrid ComputeStudyGrid(const DcmtkVolumeReader& reader, int sampleStep)
{
    StudyGrid g;
    const int step = sampleStep > 1 ? sampleStep : 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Never a dimension of no voxel: the texture could not be made.
        const int stored = reader.m_nStoredDims[axis];
        // The division drops the remainder: 513 voxels at step 2 give 256. Five voxels at step 8
        // would give 0 and are raised to 1, while a stored count of 0 stays 0.
        g.dims[axis] = stored > 0 ? std::max(1, stored / step) : 0;
        g.spacing[axis] = reader.m_fSpacing[axis];
        // The box spans the voxels' cells, so that texture and voxel lookups,
        // which split it into dims cells, keep the study's spacing exactly.
        g.extent[axis] = g.spacing[axis] * float(g.dims[axis]);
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
        // Needs m_vExtent filled above. Without withPlaneSet, a plane set from an earlier Init
        // stays and is not told the new extent here.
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

bool DrawBackground(int style)
{
    gfx::Color left = 0xFF000000, right = 0xFF000000;
    if (style == 0) {
        left = 0xFF10161B;
        right = 0xFF0B0F13;
    } else if (style >= 1 && style <= 3) {
        left = right = 0xFF060708;
    }
    return DrawBackgroundGradient(left, right);
}

bool DrawBackgroundGradient(gfx::Color left, gfx::Color right)
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!fx || !app->m_pDevice)
        return true; // nothing to draw with yet

    struct Vertex
    {
        float x, y, z;
        gfx::Color color;
    };
    static_assert(sizeof(Vertex) == 16, "position | diffuse");
    // Corners run top left, bottom left, bottom right, top right, so the fan's two triangles share
    // the first corner and colour changes only from left to right.
    const Vertex quad[4] = {{-1, 1, 0, left}, {-1, -1, 0, left}, {1, -1, 0, right}, {1, 1, 0, right}};

    gfx::Device* device = app->m_pDevice.get();
    device->setFVF(gfx::FVF_XYZ | gfx::FVF_DIFFUSE);
    fx->setTechnique(QStringLiteral("BackGround"));
    unsigned passes = 0;
    fx->begin(&passes, 0);
    fx->beginPass(0);
    device->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    fx->endPass();
    fx->end();
    return true;
}
