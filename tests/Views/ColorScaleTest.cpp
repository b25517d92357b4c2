/*
 * Checks the packed colour type, the fixed-capacity colour list, and the 1000-entry colour table
 * with its texture. BuildScales has to run first: until then GetColor fails and CreateTextures
 * makes nothing. The texture test installs an app object with a recording device, then compares
 * locked texels with the table byte by byte.
 */
#include <gtest/gtest.h>

#include "Views/Common/ColorScale.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

using namespace gfx;

namespace {

struct Argb { int a, r, g, b; };

void expectColor(const ArgbColor& c, Argb e)
{
    EXPECT_EQ(c.GetAlpha(), e.a);
    EXPECT_EQ(c.GetRed(), e.r);
    EXPECT_EQ(c.GetGreen(), e.g);
    EXPECT_EQ(c.GetBlue(), e.b);
}

} // namespace

TEST(ArgbColor, PacksAndUnpacks)
{
    // Alpha sits in the top byte, followed by red, green and blue.
    EXPECT_EQ(MakeArgb(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    // Only the low 8 bits of each component count.
    expectColor(ArgbColor(MakeArgb(511, 256, 2, 3)), {255, 0, 2, 3});
    // A default colour is opaque black, not transparent.
    expectColor(ArgbColor(), {255, 0, 0, 0});
    ArgbColor c;
    c.FromComponents(10, 20, 30, 40);
    EXPECT_EQ(c.Value(), 0x0A141E28u);
    // Memory order is the A8R8G8B8 texel: blue, green, red, alpha.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&c);
    // Blue comes first because the packed value is stored little-endian, lowest byte first.
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[3], 10);
}

TEST(ColorPointList, AddsUpToItsCapacity)
{
    auto list = std::make_unique<ColorPointList>();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_TRUE(list->Add(255, 1, 2, 3));
    EXPECT_EQ(list->At(0).Value(), 0xFF010203u);
    // Starts at 1 because one colour is already in the list.
    for (int i = 1; i < ColorPointList::Capacity; ++i)
        ASSERT_TRUE(list->Add(255, 0, 0, 0));
    // A full list refuses the colour and keeps its count.
    EXPECT_FALSE(list->Add(255, 9, 9, 9));
    EXPECT_EQ(list->Count(), int(ColorPointList::Capacity));
}

TEST(ColorScaleTexture, TableEntries)
{
    ColorScaleTexture scale;
    ArgbColor c;
    EXPECT_FALSE(scale.GetColor(&c, 0.5f));
    EXPECT_EQ(scale.GetTexture(), nullptr);
    scale.BuildScales();
    ASSERT_EQ(scale.Count(), 1000);
    const ArgbColor* t = scale.Table();
    expectColor(t[0], {255, 120, 0, 0});
    expectColor(t[500], {255, 231, 255, 178});
    expectColor(t[999], {255, 4, 14, 217});
    // Entry 18 is the one exception in alpha, and the test pins it as it is.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(t[i].GetAlpha(), i == 18 ? 254 : 255) << i;

    struct Lookup { float fraction; int entry; };
    // The table runs backwards: fraction 1 is entry 0 and fraction 0 is entry 999. In between the
    // index is cut down to a whole number: (1 - 0.25) * 999 = 749.25 gives 749.
    for (const Lookup& l : {Lookup{1.0f, 0}, Lookup{0.0f, 999}, Lookup{0.5f, 499}, Lookup{0.25f, 749}}) {
        ASSERT_TRUE(scale.GetColor(&c, l.fraction));
        EXPECT_EQ(c, t[l.entry]) << l.fraction;
    }
    // Outside 0..1 the ends, never past the table.
    scale.GetColor(&c, -0.5f);
    EXPECT_EQ(c, t[999]);
    scale.GetColor(&c, 1.5f);
    EXPECT_EQ(c, t[0]);
}

TEST(ColorScaleTexture, TextureHoldsTheTableAsTexels)
{
    solvaneApp app;
    SetApp(&app);
    // The device must be in place before CreateTextures, which takes no device argument.
    app.m_pDevice = std::make_unique<Device>(Device::Mode::Recording);
    {
        // The inner scope destroys the scale while the app and its device still exist.
        ColorScaleTexture scale;
        scale.CreateTextures(); // no table yet: nothing is made
        EXPECT_EQ(scale.GetTexture(), nullptr);
        scale.BuildScales();
        scale.CreateTextures();
        // A repeated call must still leave a valid texture.
        scale.CreateTextures();
        Texture2D* tex = scale.GetTexture();
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width(), 1000);
        EXPECT_EQ(tex->height(), 1);
        EXPECT_EQ(tex->format(), FMT_A8R8G8B8);
        LockedRect lr;
        ASSERT_TRUE(tex->lockRect(&lr, LOCK_READONLY));
        const auto* texel = static_cast<const unsigned char*>(lr.bits);
        // Entry 18 is included because its alpha of 254 differs from the usual 255.
        for (int i : {0, 18, 500, 999}) {
            const ArgbColor& c = scale.Table()[i];
            EXPECT_EQ(texel[4 * i + 0], c.GetBlue()) << i;
            EXPECT_EQ(texel[4 * i + 1], c.GetGreen()) << i;
            EXPECT_EQ(texel[4 * i + 2], c.GetRed()) << i;
            EXPECT_EQ(texel[4 * i + 3], c.GetAlpha()) << i;
        }
        tex->unlockRect();
    }
    SetApp(nullptr);
}
