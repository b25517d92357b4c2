// The MPR 3D view's window-free steps: rotation bands, zoom clamps, outline
// flags, the surface pick and the glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Utils/VolumeData.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Volume/MprVolumeInteraction.h"

using gfx::Vec3;

namespace {

TEST(MprVolumeInteraction, RotationBandsOfA400PixelView)
{
    const QRect client(0, 0, 400, 300);
    struct Case
    {
        int from, to;
        MprRotationBand band;
    };
    const Case cases[] = {
        {0, 39, MprRotationBand::RollLeft},
        {40, 359, MprRotationBand::Turn},
        {360, 360, MprRotationBand::None},
        {361, 399, MprRotationBand::RollRight},
    };
    for (const Case& c : cases)
        for (int x = c.from; x <= c.to; ++x)
            EXPECT_EQ(MprRotationBandAt(x, client), c.band) << x;

    // Dragging down rolls the two edges opposite ways; the centre turns about x and y.
    const MprRotationStep left = MprComputeRotationStep({5, 100}, {5, 150}, client);
    EXPECT_GT(left.aboutZ, 0.0f);
    EXPECT_FLOAT_EQ(left.aboutZ, 3.0f * 50.0f / 299.0f);
    const MprRotationStep right = MprComputeRotationStep({395, 100}, {395, 150}, client);
    EXPECT_FLOAT_EQ(right.aboutZ, -left.aboutZ);
    const MprRotationStep centre = MprComputeRotationStep({200, 100}, {240, 150}, client);
    EXPECT_FLOAT_EQ(centre.aboutY, -3.0f * 40.0f / 399.0f);
    EXPECT_FLOAT_EQ(centre.aboutX, -3.0f * 50.0f / 299.0f);
    EXPECT_EQ(centre.aboutZ, 0.0f);
    const MprRotationStep dead = MprComputeRotationStep({360, 100}, {360, 150}, client);
    EXPECT_EQ(dead.aboutX + dead.aboutY + dead.aboutZ, 0.0f);
}

TEST(MprVolumeInteraction, ZoomStepsClampAndOnePixelViewsDoNothing)
{
    const QRect client(0, 0, 400, 301); // top - bottom = -300
    struct Case
    {
        float zoom, delta, expected;
    };
    const Case cases[] = {
        {30.0f, -18.75f, 29.0f}, // would give 30.5
        {1.5f, 16.875f, 1.0f},   // would give 1.05
        {10.0f, 0.0f, 10.0f},
        {10.0f, -300.0f, 18.0f}, // the full height changes it by 8
        {10.0f, 150.0f, 6.0f},
        {0.0f, 10.0f, 1.0f}, // before a study the zoom starts from 0
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MprZoomAfterStep(c.zoom, c.delta, client), c.expected) << c.zoom << " " << c.delta;

    // One pixel high or wide: no zoom or rotation step, nothing divided by zero.
    EXPECT_EQ(MprZoomAfterStep(10.0f, 5.0f, QRect(0, 0, 400, 1)), 10.0f);
    for (const QRect& r : {QRect(0, 0, 1, 300), QRect(0, 0, 400, 1)}) {
        const MprRotationStep s = MprComputeRotationStep({0, 0}, {5, 7}, r);
        EXPECT_EQ(s.band, MprRotationBand::None);
        EXPECT_TRUE(std::isfinite(s.aboutX) && std::isfinite(s.aboutY) && std::isfinite(s.aboutZ));
        EXPECT_EQ(s.aboutX + s.aboutY + s.aboutZ, 0.0f);
    }
}

TEST(MprVolumeInteraction, OutlineFlagsFollowTheActiveSliceViewsHover)
{
    using F = MprOutlineFlags;
    struct Case
    {
        int view;
        int hover[3]; // axial, coronal, sagittal line
        bool axisHidden;
        F expected;
    };
    const Case cases[] = {
        {8, {0, 1, 1}, false, {false, true, true, false}},
        {8, {0, 0, 1}, false, {false, false, true, false}},
        {8, {0, 1, 0}, true, {false, true, false, false}},
        {8, {1, 0, 0}, false, {false, false, false, false}}, // its own plane never lights
        {9, {1, 1, 0}, false, {true, true, false, false}},
        {9, {1, 0, 0}, false, {true, false, false, false}},
        {9, {0, 1, 0}, false, {false, true, false, false}},
        {10, {1, 0, 1}, false, {true, false, true, false}},
        {10, {1, 0, 0}, false, {true, false, false, false}},
        {10, {0, 0, 1}, false, {false, false, true, false}},
        {8, {0, 0, 0}, false, {false, false, false, false}},
        {8, {0, 0, 0}, true, {true, true, true, true}},
        {11, {1, 1, 1}, false, {false, false, false, false}}, // the 3D view: the axis switch alone
        {11, {1, 1, 1}, true, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const F f = MprComputeOutlineFlags(c.view, c.hover, c.axisHidden);
        EXPECT_EQ(f.axial, c.expected.axial);
        EXPECT_EQ(f.coronal, c.expected.coronal);
        EXPECT_EQ(f.sagittal, c.expected.sagittal);
        EXPECT_EQ(f.hidden, c.expected.hidden);
    }
}

// A 20 x 20 x 20 stored box of 2 cm with a dense cube in its centre; values
// above 32767 would turn negative if read as signed 16 bits.
struct PickPhantom
{
    VoxelGrid grid;
    std::unique_ptr<VolumeData<unsigned short>> voxels;
    explicit PickPhantom(int step, unsigned short dense)
    {
        const int n = 20;
        std::vector<unsigned short> v(size_t(n * n * n), 0);
        for (int z = 6; z < 14; ++z)
            for (int y = 6; y < 14; ++y)
                for (int x = 6; x < 14; ++x)
                    v[size_t(x + y * n + z * n * n)] = dense;
        const float dims[3] = {float(n), float(n), float(n)};
        voxels = std::make_unique<VolumeData<unsigned short>>(v.data(), dims, false);
        for (int a = 0; a < 3; ++a) {
            grid.extent[a] = 2.0f;
            grid.storedDims[a] = n;
            grid.dims[a] = n / step;
        }
        grid.step = step;
    }
};

TEST(MprVolumeInteraction, SurfacePickReadsValuesAsTheTextureHoldsThem)
{
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        // Stored 40000 with intercept -1024: as unsigned it is far above the threshold.
        PickPhantom ph(step, 40000);
        const Vec3 origin(0, 0, -50), dir(0, 0, 1);
        const MprSurfacePick hit = MprPickSurface(ph.grid, *ph.voxels, 1.0, -1024.0, 500.0f, origin, dir);
        ASSERT_TRUE(hit.hit);
        // The cube's face is at z = -0.4; the first sample inside lies within one step of
        // it, and the point reported is 0.5 beyond that sample.
        EXPECT_NEAR(hit.point.z, -0.4f + 0.5f, 0.1f + 1e-3f);
        EXPECT_GE(hit.point.z, -0.4f + 0.5f - 1e-3f);

        // Through empty space the pick ends at the last sample, t = 499.9.
        const MprSurfacePick miss = MprPickSurface(ph.grid, *ph.voxels, 1.0, -1024.0, 500.0f,
                                                   Vec3(5, 5, -50), dir);
        EXPECT_FALSE(miss.hit);
        EXPECT_NEAR(miss.point.z, -50.0f + 499.9f, 0.05f);
        EXPECT_EQ(miss.point.x, 5.0f);
    }
}

TEST(MprVolumeInteraction, GlyphHidesOneLetterAndIgnoresPanAndZoom)
{
    ViewCamera camera;
    camera.Reset(nullptr, 15);
    camera.RotateAboutViewY(0.4f);
    camera.RotateAboutViewX(0.3f);
    camera.UpdateMatrices(400.0f / 300.0f);
    const QRect client(0, 0, 400, 300);
    const MiniAxisFrame f = MprVolumeMiniAxis(camera, client);
    ASSERT_EQ(f.letters.size(), 6u);
    int hidden = 0;
    for (const MiniAxisLetter& l : f.letters) {
        hidden += l.visible ? 0 : 1;
        // Near the bottom-right corner, each letter shown whole in the view.
        EXPECT_GT(l.rect.center().x(), 300);
        EXPECT_GT(l.rect.center().y(), 200);
        if (l.visible) {
            EXPECT_TRUE(client.contains(l.rect)) << l.text.toStdString();
        }
    }
    // The far end's letter, and at this slant one landing on another's box.
    EXPECT_GE(hidden, 1);
    EXPECT_LE(hidden, 2);
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j)
            if (f.letters[i].visible && f.letters[j].visible) {
                EXPECT_FALSE(f.letters[i].rect.intersects(f.letters[j].rect)) << i << " " << j;
            }

    // A pan, which moves the camera's centre as the middle drag does, leaves it as it is.
    ViewCamera panned = camera;
    panned.m_vCenter += Vec3(3.0f, -2.0f, 1.0f);
    panned.UpdateMatrices(400.0f / 300.0f);
    ASSERT_NEAR(panned.m_matWorld._41 - camera.m_matWorld._41, 3.0f, 1e-5f) << "the pan moves the world";
    const MiniAxisFrame g = MprVolumeMiniAxis(panned, client);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g.letters[i].rect, f.letters[i].rect);
        EXPECT_EQ(g.letters[i].visible, f.letters[i].visible);
    }

    // Turning the camera turns the glyph.
    ViewCamera turned = camera;
    turned.RotateAboutViewY(1.0f);
    turned.UpdateMatrices(400.0f / 300.0f);
    const MiniAxisFrame h = MprVolumeMiniAxis(turned, client);
    bool moved = false;
    for (size_t i = 0; i < 6; ++i)
        moved = moved || h.letters[i].rect != f.letters[i].rect;
    EXPECT_TRUE(moved);
}

} // namespace
