/*
 * Checks what DrawBackground draws for a style number, first as a recorded draw call and then as
 * pixels read back from a swap chain. The function is given only the style, so a test sets its own
 * solvaneApp with SetApp before the call and clears it afterwards. The recorded runs install the
 * general effect by hand, while the pixel run lets InitDirect3D load it from the effect folder.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AppTestSupport.h"
#include "Views/Render/Volume.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

namespace {

struct Vertex
{
    float x, y, z;
    quint32 color;
};

struct StyleCase
{
    int style;
    quint32 left, right;
};

class BackgroundStyles : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(BackgroundStyles, RecordedFan)
{
    solvaneApp app;
    SetApp(&app);
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Recording);
    QString err;
    app.m_pResources.setEffect(
        ResourceTable::GeneralEffect,
        gfx::Effect::createFromFile(app.m_pDevice.get(),
                                    gfx::Effect::effectPath("solvaneViewer.asm", apptest::effectDir()), &err));
    ASSERT_TRUE(app.m_pResources.effect(ResourceTable::GeneralEffect)) << err.toStdString();

    EXPECT_TRUE(DrawBackground(GetParam().style));
    SetApp(nullptr);

    const auto& rec = app.m_pDevice->records();
    auto draw = std::find_if(rec.begin(), rec.end(), [](const gfx::Record& r) { return r.kind == gfx::Record::Kind::Draw; });
    ASSERT_NE(draw, rec.end());
    EXPECT_EQ(draw->technique, QString("BackGround"));
    EXPECT_EQ(draw->pass, 0);
    EXPECT_EQ(draw->primitive, gfx::PT_TRIANGLEFAN);
    EXPECT_EQ(draw->primitiveCount, 2);
    EXPECT_EQ(draw->fvf, 0x42u);
    EXPECT_EQ(draw->stride, 16);
    // Four vertices of 16 bytes make 64; any other size must end the test here, before memcpy
    // reads sizeof v bytes.
    ASSERT_EQ(draw->vertices.size(), 64);
    Vertex v[4];
    std::memcpy(v, draw->vertices.constData(), sizeof v);
    // The fan goes round the corners from x = -1, so vertices 0 and 1 carry the left colour and 2
    // and 3 the right one; four vertices give two triangles.
    const float pos[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, pos[i][0]);
        EXPECT_EQ(v[i].y, pos[i][1]);
        EXPECT_EQ(v[i].z, pos[i][2]);
        EXPECT_EQ(v[i].color, i < 2 ? GetParam().left : GetParam().right) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Background, BackgroundStyles,
                         ::testing::Values(StyleCase{0, 0xFF10161B, 0xFF0B0F13}, StyleCase{1, 0xFF060708, 0xFF060708},
                                           StyleCase{2, 0xFF060708, 0xFF060708}, StyleCase{3, 0xFF060708, 0xFF060708},
                                           StyleCase{4, 0xFF000000, 0xFF000000}, StyleCase{7, 0xFF000000, 0xFF000000},
                                           StyleCase{-1, 0xFF000000, 0xFF000000}));

TEST(Background, NoEffectYetDrawsNothing)
{
    solvaneApp app;
    SetApp(&app);
    // Without a device or an effect there is nothing to draw with, and that still counts as
    // success.
    EXPECT_TRUE(DrawBackground(0));
    SetApp(nullptr);
}

TEST(Background, GradientPixelsOnTheDevice)
{
    solvane::test::TempBase base;
    apptest::MessageLog messages;
    gfx::Device::installDefaultFormat();
    solvaneApp app;
    app.m_strEffectFolder = apptest::effectDir();
    SetApp(&app);
    QWidget main;
    ASSERT_TRUE(app.InitDirect3D(&main));
    {
        apptest::ViewWidget view(64, 32);
        auto sc = app.m_pDevice->createAdditionalSwapChain(view.windowHandle(), 64, 32);
        ASSERT_TRUE(sc);
        gfx::Device& dev = *app.m_pDevice;
        dev.setRenderTarget(0, sc->getBackBuffer(0));
        // Red at 0xFF is far from the colours expected below, so a pixel left unfilled fails the
        // checks.
        dev.clear(0xFFFF0000, 0.5f);
        // Depth must neither block the fill nor be written by it.
        dev.setRenderState(gfx::RS_ZENABLE, 1);
        EXPECT_TRUE(DrawBackground(0));
        // Pixel centres sit half a pixel inside the edges: red falls 5 levels, from 0x10 to 0x0B,
        // over 64 pixels, so column 0 is only about 0.04 off its corner value, well within the
        // tolerance of 2.
        const apptest::Rgb l = apptest::readPixel(dev, *sc, 0, 16), r = apptest::readPixel(dev, *sc, 63, 16);
        EXPECT_NEAR(l.r, 0x10, 2);
        EXPECT_NEAR(l.g, 0x16, 2);
        EXPECT_NEAR(l.b, 0x1B, 2);
        EXPECT_NEAR(r.r, 0x0B, 2);
        EXPECT_NEAR(r.g, 0x0F, 2);
        EXPECT_NEAR(r.b, 0x13, 2);
        EXPECT_EQ(apptest::readPixel(dev, *sc, 10, 0).r, apptest::readPixel(dev, *sc, 10, 31).r); // horizontal only

        EXPECT_TRUE(DrawBackground(2));
        for (auto [x, y] : {std::pair{0, 0}, {63, 31}, {32, 16}}) {
            const apptest::Rgb p = apptest::readPixel(dev, *sc, x, y);
            EXPECT_EQ(p.r, 0x06);
            EXPECT_EQ(p.g, 0x07);
            EXPECT_EQ(p.b, 0x08);
        }
    }
    SetApp(nullptr);
}

} // namespace
