#include "Views/Render/Volume.h"

#include "Views/Panorama/PanoramaReformation.h"
#include "Views/Render/SliceQuads.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

using gfx::Vec3;

namespace solvane {

namespace {

constexpr quint32 kSliceFvf = gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0);
static_assert(kSliceFvf == 0x10102, "slice quads are XYZ | TEX1 with 3 components");

// The slab shared by the three slice draws: every quad at the view's place
// on screen, sampling at its own depth, composited by the pass.
bool drawSlab(Volume& volume, SliceRenderer renderer, int viewCode, const Vec3 corners[4],
                     int windowing, int thickness)
{
    const int slot = SliceSlot(renderer, viewCode);
    solvaneApp* app = GetApp();
    if (slot < 0 || !app || !app->m_pDevice || !corners)
        return false;
    gfx::Effect* fx = app->m_pResources.effect(ResourceTable::GeneralEffect);
    if (!fx)
        return false;
    gfx::Device& dev = *app->m_pDevice;

    dev.setFVF(kSliceFvf);
    fx->setTechnique("Volume");
    fx->setTexture("TexVolume", app->m_pVolumeTexture.get());
    fx->setTexture("TexLegend", app->GetTFTexture(app->m_nTF2DPreset));
    fx->setVector("Range", SliceValueRange(app->m_volumeInfo.m_nMinVoxel, app->m_volumeInfo.m_nMaxVoxel,
                                           windowing));
    const SlabLayout slab = SlabLayoutFor(renderer, thickness);
    fx->setFloat("fVolumeAlpha", slab.alpha);
    fx->setFloat("brightness", app->m_fBrightness);
    fx->setFloat("contrast", app->m_fContrast);

    const VoxelGrid grid = volume.StudyVoxelGrid();
    const Vec3 n = SlabStep(corners, slab.step);
    SliceVertex* quad = volume.m_sliceQuads[slot];
    // Layers that all sample the slice itself are one quad whose pass blends
    // it as often as the slab has layers, at a fifth of the fill cost.
    const bool coincide = slab.step == 0.0f;
    const int draws = coincide ? 1 : slab.count;
    fx->setFloat("fVolumeLayers", coincide ? float(slab.count) : 1.0f);
    // The panorama's sections go where the reformation draws fastest, as the panorama does.
    if (renderer != SliceRenderer::Mpr && PanoramaReformation::DrawsOnProcessor(dev)) {
        std::vector<std::vector<PanoramaReformation::Vertex>> layers(static_cast<size_t>(draws));
        for (int i = 0; i < draws; ++i) {
            FillSliceQuad(quad, corners, n, slab.depths[i], grid);
            for (int k = 0; k < 4; ++k)
                layers[size_t(i)].push_back({quad[k].m_vPos, quad[k].m_vTex, quad[k].m_vTex});
        }
        const bool drawn = PanoramaReformation::DrawLayers(dev, *fx, layers);
        fx->setFloat("fVolumeLayers", 1.0f);
        if (drawn)
            return true;
        fx->setFloat("fVolumeLayers", coincide ? float(slab.count) : 1.0f);
        dev.setFVF(kSliceFvf);
    }
    fx->begin(nullptr, 0);
    fx->beginPass(0);
    for (int i = 0; i < draws; ++i) {
        FillSliceQuad(quad, corners, n, slab.depths[i], grid);
        dev.drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, int(sizeof(SliceVertex)));
    }
    fx->endPass();
    fx->end();
    fx->setFloat("fVolumeLayers", 1.0f); // the other passes of the shader draw single layers
    return true;
}

} // namespace

bool Volume::DrawMprSlice(int viewCode, const Vec3 corners[4], int windowing)
{
    const int thickness = GetApp() ? GetApp()->m_nSliceThickness : 0;
    return drawSlab(*this, SliceRenderer::Mpr, viewCode, corners, windowing, thickness);
}

bool Volume::DrawPanoSlice(int viewCode, const Vec3 corners[4], int windowing, int curveThickness)
{
    return drawSlab(*this, SliceRenderer::Pano, viewCode, corners, windowing, curveThickness);
}

bool Volume::DrawCrossSectionSlice(int viewCode, const Vec3 corners[4], int windowing, int curveThickness)
{
    return drawSlab(*this, SliceRenderer::CrossSection, viewCode, corners, windowing, curveThickness);
}

} // namespace solvane
