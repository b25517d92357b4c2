/*
 * Lets tests draw through a real device and check the resulting pixels. The suite setup creates a
 * device and an effect that its tests share, and the setup before each test puts the effect's
 * matrices back to identity. A test then calls begin() to get a cleared target, draw() to render
 * into it and readBack() to copy the pixels out. The swap chain from begin() belongs to the test
 * and has to stay alive through the drawing and the reading.
 */
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

#include "fixtures/GlTestSupport.h"

namespace gfxtest {

using solvane::test::effectDir;
using solvane::test::ViewWidget;


struct Pixel
{
    // The order matches the bytes in memory, because at() fills the fields by position.
    int b = 0, g = 0, r = 0, a = 0;
};

// Reads a back buffer through an off-screen surface, as the views do.
struct Readback
{
    int w = 0, h = 0, pitch = 0;
    std::vector<unsigned char> bytes;
    Pixel at(int x, int y) const
    {
        // Rows are pitch bytes apart, which may be more than w * 4. With a pitch of 256, pixel (3,
        // 2) starts at byte 2 * 256 + 3 * 4 = 524.
        const unsigned char* p = bytes.data() + size_t(y) * pitch + size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// On failure the result is empty with w and h at 0, so at() must not be called on it.
inline Readback readBack(gfx::Device& dev, gfx::SwapChain& sc)
{
    Readback rb;
    gfx::Surface* bb = sc.getBackBuffer(0);
    const gfx::SurfaceDesc d = bb->desc();
    auto sys = dev.createOffscreenPlainSurface(d.width, d.height, d.format);
    EXPECT_TRUE(sys);
    if (!sys || !dev.getRenderTargetData(bb, sys.get()))
        return rb;
    gfx::LockedRect lr;
    EXPECT_TRUE(sys->lockRect(&lr, gfx::LOCK_READONLY));
    rb.w = d.width;
    rb.h = d.height;
    rb.pitch = lr.pitch;
    // The bytes are copied, padding included, because the locked pointer is of no use after
    // unlockRect().
    rb.bytes.assign(static_cast<unsigned char*>(lr.bits), static_cast<unsigned char*>(lr.bits) + size_t(lr.pitch) * d.height);
    sys->unlockRect();
    return rb;
}

inline gfx::Matrix identity()
{
    gfx::Matrix m;
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

inline gfx::Matrix multiply(const gfx::Matrix& a, const gfx::Matrix& b)
{
    gfx::Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

struct XyzColor
{
    float x, y, z;
    quint32 color;
};

// One device and the main effect for every GL test.
class GlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gfx::Device::installDefaultFormat();
        s_device = new gfx::Device(gfx::Device::Mode::Gl);
        QString err;
        // release() passes ownership to the static pointer, and TearDownTestSuite() deletes it.
        s_effect = gfx::Effect::createFromFile(s_device, gfx::Effect::effectPath("solvaneViewer.asm", effectDir()), &err).release();
        if (!s_effect)
            ADD_FAILURE() << err.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The effect was created from the device, so it goes first.
        delete s_effect;
        s_effect = nullptr;
        delete s_device;
        s_device = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_device && s_device->isValid());
        ASSERT_TRUE(s_effect);
        // The effect outlives each test, so matrices set by one test would otherwise carry over
        // into the next.
        for (const char* m : {"matWorld", "matView", "matProj", "matViewProj"})
            s_effect->setMatrix(m, identity());
    }
    // Swap chain of a shown view, made the render target and cleared.
    std::unique_ptr<gfx::SwapChain> begin(ViewWidget& w, gfx::Color clear = 0xFF000000)
    {
        auto sc = s_device->createAdditionalSwapChain(w.windowHandle(), w.width(), w.height());
        EXPECT_TRUE(sc);
        if (!sc)
            return sc;
        s_device->setRenderTarget(0, sc->getBackBuffer(0));
        s_device->clear(clear, 1.0f);
        return sc;
    }
    void draw(const char* tech, int pass, gfx::PrimitiveType t, int count, const void* v, int stride, quint32 fvf)
    {
        s_device->setFVF(fvf);
        s_effect->setTechnique(tech);
        s_effect->begin(nullptr, 0);
        s_effect->beginPass(pass);
        EXPECT_TRUE(s_device->drawPrimitiveUP(t, count, v, stride));
        s_effect->endPass();
        s_effect->end();
    }
    static gfx::Device* s_device;
    static gfx::Effect* s_effect;
};

} // namespace gfxtest
