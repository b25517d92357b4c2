/*
 * Computes the quads, slots and shader values for drawing a slice as a slab. The step from
 * SlabLayoutFor becomes a vector in SlabStep, which FillSliceQuad scales by one of the layout's
 * depths. Nothing here keeps state.
 */
#include "Views/Render/SliceQuads.h"

#include <algorithm>
#include <iterator>

using gfx::Vec3;

int SliceSlot(SliceRenderer renderer, int viewCode)
{
    // The offsets keep the slots disjoint: Mpr gets 0 to 2, Pano 3 to 6, CrossSection 7 to 15, so
    // code 13 gives 4 or 7 depending on the renderer.
    switch (renderer) {
    case SliceRenderer::Mpr:
        return viewCode >= 2 && viewCode <= 4 ? viewCode - 2 : -1;
    case SliceRenderer::Pano:
        if (viewCode == 4)
            return 3;
        return viewCode >= 13 && viewCode <= 15 ? viewCode - 9 : -1;
    case SliceRenderer::CrossSection:
        return viewCode >= 13 && viewCode <= 21 ? viewCode - 6 : -1;
    }
    return -1;
}

SlabLayout SlabLayoutFor(SliceRenderer renderer, int thickness)
{
    const int s = std::clamp(thickness, 0, 3);
    SlabLayout l;
    if (s < 3) {
        // Index 0 has step 0, so its five quads sample the same plane; index 2 reaches 2 * 0.05 =
        // 0.1 cm either way.
        static const float kSteps[3] = {0.0f, 0.025f, 0.05f};
        static const int kDepths[5] = {-2, -1, 0, 1, 2};
        l.step = kSteps[s];
        l.count = 5;
        std::copy(std::begin(kDepths), std::end(kDepths), l.depths);
        l.alpha = 0.3f;
    } else {
        // Ten quads over -5 ... +5 steps: 3 mm in the MPR views, 5 mm elsewhere.
        static const int kDepths[10] = {-5, -4, -3, -2, 0, 1, 2, 3, 4, 5};
        l.step = renderer == SliceRenderer::Mpr ? 0.03f : 0.05f;
        l.count = 10;
        std::copy(std::begin(kDepths), std::end(kDepths), l.depths);
        l.alpha = 0.15f;
    }
    return l;
}

Vec3 SlabStep(const Vec3 corners[4], float step)
{
    // Corner order decides which side positive depths lie on.
    return gfx::Vec3Normalize(gfx::Vec3Cross(corners[1] - corners[0], corners[3] - corners[0])) * step;
}

void FillSliceQuad(SliceVertex out[4], const Vec3 corners[4], const Vec3& stepVector, int depth,
                   const VoxelGrid& grid)
{
    for (int i = 0; i < 4; ++i) {
        out[i].m_vPos = corners[i];
        out[i].m_vTex = GridTexCoord(grid, corners[i] + stepVector * float(depth));
    }
}

gfx::Vec4 SliceValueRange(int low, int high, int windowing)
{
    const float k = float(windowing) / 50.0f;
    // Keeps the division below from hitting zero or a negative width.
    const float span = high > low ? float(high - low) : 1.0f;
    return gfx::Vec4(float(low), float(high), k / span, 0.0f);
}
