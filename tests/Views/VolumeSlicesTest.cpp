/*
 * Checks how a slice through the volume becomes a slab of textured quads. The first tests call the
 * free functions that pick the slot, the slab layout, the quad's vertices and the value range. The
 * later ones run the draw calls of solvane::Volume on a recording device and read back what was
 * submitted. RecordedStudy gives those tests a 4 x 4 x 4 volume with extents 8, 6 and 10 and
 * values 0 to 4000, from which the expected numbers follow. Records pile up on the device from
 * call to call, so a test either clears them between draws or counts the sum.
 */
#include <gtest/gtest.h>

#include "VolumeLookupsStudy.h"
#include "Views/Render/SliceQuads.h"

#include <vector>

using gfx::Record;
using gfx::Vec3;
using gfx::Vec4;
using solvane::test::LoadedStudy;

namespace {

// Sets nothing but the extents, which are what the expected texture coordinates are worked out
// from.
VoxelGrid extentGrid(float ex, float ey, float ez)
{
    VoxelGrid g;
    g.extent[0] = ex; g.extent[1] = ey; g.extent[2] = ez;
    return g;
}

// Outline B of the axial plane at home: n points along -z.
void axialCorners(Vec3 c[4], float X, float Y, float z = 0)
{
    // The corner order fixes the side the normal points to: edge 0-1 is (2X, 0, 0), edge 1-2 is
    // (0, -2Y, 0), and their cross product is (0, 0, -4XY). Listing the corners the other way
    // round would turn it to +z.
    c[0] = Vec3(-X, Y, z); c[1] = Vec3(X, Y, z); c[2] = Vec3(X, -Y, z); c[3] = Vec3(-X, -Y, z);
}

// Returns pointers to the device's records in the order they were drawn, so the list must be taken
// again after clearRecords().
std::vector<const Record*> draws(const gfx::Device& dev)
{
    std::vector<const Record*> out;
    for (const Record& r : dev.records())
        if (r.kind == Record::Kind::Draw)
            out.push_back(&r);
    return out;
}

const SliceVertex* vertices(const Record& r)
{
    // Reads the raw bytes as vertices without checking their number; four vertices of 24 bytes
    // need the 96 bytes that the MPR test asserts first.
    return reinterpret_cast<const SliceVertex*>(r.vertices.constData());
}

// A view code means nothing without its renderer: code 4 is slot 2 for Mpr but 3 for Pano, and
// code 13 is slot 4 for Pano but 7 for CrossSection. A code the renderer does not serve gives -1.
TEST(VolumeSlices, SlotsOfTheViews)
{
    struct Case { SliceRenderer r; int code; int slot; };
    const Case cases[] = {
        {SliceRenderer::Mpr, 2, 0}, {SliceRenderer::Mpr, 3, 1}, {SliceRenderer::Mpr, 4, 2},
        {SliceRenderer::Mpr, 1, -1}, {SliceRenderer::Mpr, 13, -1},
        {SliceRenderer::Pano, 4, 3}, {SliceRenderer::Pano, 13, 4}, {SliceRenderer::Pano, 15, 6},
        {SliceRenderer::Pano, 16, -1}, {SliceRenderer::Pano, 2, -1},
        {SliceRenderer::CrossSection, 13, 7}, {SliceRenderer::CrossSection, 21, 15},
        {SliceRenderer::CrossSection, 22, -1}, {SliceRenderer::CrossSection, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliceSlot(c.r, c.code), c.slot) << int(c.r) << " code " << c.code;
}

TEST(VolumeSlices, SlabLayouts)
{
    // Twice the layers go with half the alpha, so count times alpha stays 1.5: 5 x 0.3 or 10 x
    // 0.15. At thickness 3 the step also depends on the renderer, 0.03 for Mpr and 0.05 for the
    // others.
    struct Case { SliceRenderer r; int s; float step; int count; float alpha; };
    const Case cases[] = {
        {SliceRenderer::Mpr, 0, 0, 5, 0.3f}, {SliceRenderer::Mpr, 1, 0.025f, 5, 0.3f},
        {SliceRenderer::Mpr, 2, 0.05f, 5, 0.3f}, {SliceRenderer::Mpr, 3, 0.03f, 10, 0.15f},
        {SliceRenderer::Pano, 3, 0.05f, 10, 0.15f}, {SliceRenderer::CrossSection, 3, 0.05f, 10, 0.15f},
        {SliceRenderer::CrossSection, 1, 0.025f, 5, 0.3f},
    };
    for (const Case& c : cases) {
        const SlabLayout l = SlabLayoutFor(c.r, c.s);
        EXPECT_EQ(l.step, c.step);
        EXPECT_EQ(l.count, c.count);
        EXPECT_EQ(l.alpha, c.alpha);
    }
    const SlabLayout wide = SlabLayoutFor(SliceRenderer::Mpr, 3);
    // Depth -1 is left out, which makes ten layers of the eleven steps from -5 to 5.
    EXPECT_EQ(std::vector<int>(wide.depths, wide.depths + 10), (std::vector<int>{-5, -4, -3, -2, 0, 1, 2, 3, 4, 5}));
    const SlabLayout thin = SlabLayoutFor(SliceRenderer::Pano, 1);
    EXPECT_EQ(std::vector<int>(thin.depths, thin.depths + 5), (std::vector<int>{-2, -1, 0, 1, 2}));
}

TEST(VolumeSlices, AxialSlabTextureDepths)
{
    Vec3 c[4];
    axialCorners(c, 4, 3);
    const Vec3 n = SlabStep(c, 0.025f);
    EXPECT_NEAR(n.z, -0.025f, 1e-7);
    const VoxelGrid g = extentGrid(8, 6, 10);
    // The step runs along -z and the extent is 10, so w = 0.5 - depth x 0.025 / 10; depth -2 gives
    // 0.5 + 0.005 = 0.505.
    const float expectW[5] = {0.505f, 0.5025f, 0.5f, 0.4975f, 0.495f};
    const int depths[5] = {-2, -1, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        SliceVertex q[4];
        FillSliceQuad(q, c, n, depths[i], g);
        for (int k = 0; k < 4; ++k) {
            // The layers differ in texture coordinates alone; the positions stay on the slice's
            // own corners at every depth.
            EXPECT_EQ(q[k].m_vPos, c[k]);
            EXPECT_NEAR(q[k].m_vTex.z, expectW[i], 1e-6);
        }
        // The corners span the whole extent, so corner 0 at (-4, 3) maps to (0, 1) and corner 2 at
        // (4, -3) to (1, 0).
        EXPECT_EQ(q[0].m_vTex.x, 0);
        EXPECT_EQ(q[0].m_vTex.y, 1);
        EXPECT_EQ(q[2].m_vTex.x, 1);
        EXPECT_EQ(q[2].m_vTex.y, 0);
    }
}

TEST(VolumeSlices, ValueRange)
{
    // The third component is (setting / 50) / (max - min): 50 gives 1 / 4000 = 0.00025, and 100
    // doubles it.
    EXPECT_EQ(SliceValueRange(0, 4000, 50), Vec4(0, 4000, 0.00025f, 0));
    EXPECT_EQ(SliceValueRange(0, 4000, 100), Vec4(0, 4000, 0.0005f, 0));
    EXPECT_EQ(SliceValueRange(-1000, 3000, 25).z, 0.5f / 4000);
    // An all-zero volume gives a finite range.
    EXPECT_EQ(SliceValueRange(0, 0, 50), Vec4(0, 0, 1, 0));
}

// The recorded draws of a slab: technique, pass, format and parameters.
struct RecordedStudy : LoadedStudy
{
    RecordedStudy()
    {
        // The device must be in place before the volume texture is created from it below. A fatal
        // ASSERT cannot stand here, because it returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(solvane::test::installDevice(app, gfx::Device::Mode::Recording));
        for (int a = 0; a < 3; ++a)
            app.m_volumeInfo.dims[a] = 4;
        // Twice the half sizes 4 and 3 given to axialCorners, so the outline covers the full x and
        // y extents.
        app.m_volumeInfo.extent[0] = 8;
        app.m_volumeInfo.extent[1] = 6;
        app.m_volumeInfo.extent[2] = 10;
        app.m_volumeInfo.m_nMinVoxel = 0;
        app.m_volumeInfo.m_nMaxVoxel = 4000;
        app.m_fBrightness = 0.1f;
        app.m_fContrast = 1.5f;
        app.m_pVolumeTexture = app.m_pDevice->createVolumeTexture(4, 4, 4, gfx::FMT_R32F);
        axialCorners(corners, 4, 3);
    }
    Vec3 corners[4];
};

TEST(VolumeSlices, MprSliceDrawsFiveQuadsThroughVolumePassZero)
{
    RecordedStudy s;
    solvane::Volume volume;
    // DrawMprSlice has no thickness argument and takes the slab from the application.
    s.app.m_nSliceThickness = 1;
    ASSERT_TRUE(volume.DrawMprSlice(2, s.corners, 50));
    const auto d = draws(*s.app.m_pDevice);
    // Fatal, because the loop below indexes five draws.
    ASSERT_EQ(d.size(), 5u);
    const float expectW[5] = {0.505f, 0.5025f, 0.5f, 0.4975f, 0.495f};
    for (int i = 0; i < 5; ++i) {
        const Record& r = *d[size_t(i)];
        EXPECT_EQ(r.technique, "Volume");
        EXPECT_EQ(r.pass, 0);
        EXPECT_EQ(r.primitive, gfx::PT_TRIANGLEFAN);
        EXPECT_EQ(r.primitiveCount, 2);
        EXPECT_EQ(r.fvf, 0x10102u);
        EXPECT_EQ(r.stride, 24);
        ASSERT_EQ(r.vertices.size(), 96);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(vertices(r)[k].m_vPos, s.corners[k]);
            EXPECT_NEAR(vertices(r)[k].m_vTex.z, expectW[i], 1e-6);
        }
        EXPECT_EQ(r.params.at("Range"), (std::vector<float>{0, 4000, 0.00025f, 0}));
        EXPECT_EQ(r.params.at("fVolumeAlpha"), std::vector<float>{0.3f});
        EXPECT_EQ(r.params.at("brightness"), std::vector<float>{0.1f});
        EXPECT_EQ(r.params.at("contrast"), std::vector<float>{1.5f});
        EXPECT_EQ(r.paramTextures.at("TexVolume"), s.app.m_pVolumeTexture.get());
        EXPECT_EQ(r.paramTextures.at("TexLegend"), s.app.GetTFTexture(s.app.m_nTF2DPreset));
    }
    // The axial view's slot holds the last quad.
    EXPECT_NEAR(volume.m_sliceQuads[0][0].m_vTex.z, 0.495f, 1e-6);

    for (const Record* r : d)
        EXPECT_EQ(r->params.at("fVolumeLayers"), std::vector<float>{1.0f});

    // Slab 0: the five layers coincide on the slice and go as one quad that
    // blends as five.
    s.app.m_pDevice->clearRecords();
    s.app.m_nSliceThickness = 0;
    ASSERT_TRUE(volume.DrawMprSlice(2, s.corners, 100));
    const auto flat = draws(*s.app.m_pDevice);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(vertices(*flat[0])[0].m_vTex.z, 0.5f);
    EXPECT_EQ(flat[0]->params.at("Range")[2], 0.0005f);
    EXPECT_EQ(flat[0]->params.at("fVolumeAlpha"), std::vector<float>{0.3f});
    EXPECT_EQ(flat[0]->params.at("fVolumeLayers"), std::vector<float>{5.0f});
    // The other passes of the shader draw single layers again.
    float layers = 0;
    ASSERT_TRUE(s.app.m_pResources.effect(ResourceTable::GeneralEffect)->getFloat("fVolumeLayers", &layers));
    EXPECT_EQ(layers, 1.0f);
}

TEST(VolumeSlices, WidestSlabOfEachRendererDrawsTenFaintQuads)
{
    RecordedStudy s;
    solvane::Volume volume;
    s.app.m_nSliceThickness = 3;
    struct Case { int op; int code; float step; };
    const Case cases[] = {{0, 3, 0.03f}, {1, 13, 0.05f}, {2, 21, 0.05f}};
    for (const Case& c : cases) {
        // Without this the second renderer would be counted with the first one's ten draws.
        s.app.m_pDevice->clearRecords();
        const bool ok = c.op == 0 ? volume.DrawMprSlice(c.code, s.corners, 50)
                      : c.op == 1 ? volume.DrawPanoSlice(c.code, s.corners, 50, 3)
                                  : volume.DrawCrossSectionSlice(c.code, s.corners, 50, 3);
        ASSERT_TRUE(ok);
        const auto d = draws(*s.app.m_pDevice);
        ASSERT_EQ(d.size(), 10u) << c.op;
        // Depths -5 ... +5 steps along -z, skipping -1.
        EXPECT_NEAR(vertices(*d[0])[0].m_vTex.z, 0.5f + 5 * c.step / 10, 1e-6);
        // The fifth draw is depth 0, since only -5, -4, -3 and -2 come before it.
        EXPECT_NEAR(vertices(*d[4])[0].m_vTex.z, 0.5f, 1e-6);
        EXPECT_NEAR(vertices(*d[9])[0].m_vTex.z, 0.5f - 5 * c.step / 10, 1e-6);
        for (const Record* r : d)
            EXPECT_EQ(r->params.at("fVolumeAlpha"), std::vector<float>{0.15f});
    }
}

// The panorama draws take the curve thickness they are given, not the MPR
// slab; a cross-section view 0 uses the slot of its work space.
TEST(VolumeSlices, PanoramaAndCrossSectionSlots)
{
    RecordedStudy s;
    solvane::Volume volume;
    s.app.m_nSliceThickness = 3;
    Vec3 other[4];
    // Differs from the study's corners in size and depth, so that the slots checked below show
    // which call filled them.
    axialCorners(other, 2, 1, 0.5f);
    ASSERT_TRUE(volume.DrawPanoSlice(13, s.corners, 50, 1));
    ASSERT_TRUE(volume.DrawCrossSectionSlice(13, other, 50, 2));
    // Five draws from each call. Had they followed the application's thickness of 3, there would
    // be twenty, at alpha 0.15.
    EXPECT_EQ(draws(*s.app.m_pDevice).size(), 10u);
    EXPECT_EQ(volume.m_sliceQuads[4][1].m_vPos, s.corners[1]);
    EXPECT_EQ(volume.m_sliceQuads[7][1].m_vPos, other[1]);
    EXPECT_EQ(draws(*s.app.m_pDevice)[0]->params.at("fVolumeAlpha"), std::vector<float>{0.3f});
}

// Whether a code is served depends on the call: 2 is a valid MPR view but not a panorama one. A
// refused call has to return false before it submits any quad.
TEST(VolumeSlices, UnservedViewCodesDrawNothing)
{
    RecordedStudy s;
    solvane::Volume volume;
    EXPECT_FALSE(volume.DrawMprSlice(5, s.corners, 50));
    EXPECT_FALSE(volume.DrawPanoSlice(2, s.corners, 50, 0));
    EXPECT_FALSE(volume.DrawCrossSectionSlice(22, s.corners, 50, 0));
    EXPECT_TRUE(draws(*s.app.m_pDevice).empty());
}

} // namespace
