/*
 * Renders the axial slice of a ball phantom through real GL and judges the picture read back. The
 * study is loaded, uploaded as a texture and given to a volume, whose plane set supplies the quad
 * corners. The device must exist before the upload, and Init must run before the plane set is
 * fetched.
 */
#include <gtest/gtest.h>

#include "VolumeLookupsStudy.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Common/ViewCamera.h"
#include "platform/GlFixture.h"

using gfx::Matrix;
using gfx::Vec3;
using solvane::test::LoadedStudy;

namespace {

// The axial MPR view's path: second camera, plane set, slice view matrix,
// outline B corners, slab of five quads.
TEST(VolumeSlicesGl, AxialSliceOfABallIsBrightInTheMiddleDarkAtTheCorners)
{
    LoadedStudy s;
    ASSERT_TRUE(solvane::test::installDevice(s.app, gfx::Device::Mode::Gl));
    ASSERT_TRUE(s.load(solvane::test::spherePhantom())) << qPrintable(LoadedStudy::reader()->lastError());
    ASSERT_TRUE(s.upload());
    // The ball's 1000 HU are stored with intercept -1024, so the texture holds 1000 + 1024 = 2024.
    EXPECT_EQ(s.app.m_volumeInfo.m_nMaxVoxel, 2024);

    ViewCamera camera;
    camera.Reset(nullptr, 15);
    camera.UpdateMatrices(1);
    solvane::Volume volume;
    ASSERT_TRUE(volume.Init(LoadedStudy::reader(), &camera, true));
    MprPlaneSet* set = volume.GetMprPlaneSet();
    ASSERT_TRUE(set);
    Matrix view;
    const Vec3 target(0, 0, 0);
    set->ComputeSliceViewMatrix(&view, 1, &camera.m_matWorld, &target);
    const float X = s.app.m_volumeInfo.extent[0], Y = s.app.m_volumeInfo.extent[1];
    // The projection is as wide as the volume, so 32 voxels fill 128 pixels, 4 pixels each.
    const Matrix proj = gfx::MatrixOrthoLH(X, Y, 0.1f, 100);

    gfxtest::ViewWidget widget(128, 128);
    auto chain = s.app.m_pDevice->createAdditionalSwapChain(widget.windowHandle(), 128, 128);
    ASSERT_TRUE(chain);
    s.app.m_pDevice->setRenderTarget(0, chain->getBackBuffer(0));
    s.app.m_pDevice->clear(0xFF000000, 1.0f);
    gfx::Effect* fx = s.app.m_pResources.effect(ResourceTable::GeneralEffect);
    // DrawMprSlice takes no matrices, so the effect must have them before the call.
    fx->setMatrix("matWorld", camera.m_matWorld);
    fx->setMatrix("matView", view);
    fx->setMatrix("matProj", proj);
    s.app.m_nSliceThickness = 1;
    ASSERT_TRUE(volume.DrawMprSlice(2, set->m_outlineB[0], 50));

    const gfxtest::Readback rb = gfxtest::readBack(*s.app.m_pDevice, *chain);
    ASSERT_EQ(rb.w, 128);
    const gfxtest::Pixel centre = rb.at(64, 64);
    EXPECT_GT(centre.r, 150);
    EXPECT_EQ(centre.r, centre.g);
    for (const auto& p : {rb.at(3, 3), rb.at(124, 3), rb.at(3, 124), rb.at(124, 124)})
        EXPECT_LT(p.r, 40);
    // The ball is round: its edge lies as far out along both axes.
    int left = 0, top = 0;
    // Both scans walk inwards from the border and stop at the centre at the latest.
    while (left < 64 && rb.at(left, 64).r < 100)
        ++left;
    while (top < 64 && rb.at(64, top).r < 100)
        ++top;
    EXPECT_NEAR(left, top, 2);
    // The radius is 10 of 16 voxels, 40 pixels, so the edge is expected at 64 - 40 = 24, give or
    // take one voxel.
    EXPECT_NEAR(left, 64 - 64 * 10.0 / 16, 4);
}

} // namespace
