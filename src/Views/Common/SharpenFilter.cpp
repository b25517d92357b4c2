/*
 * Redraws a finished frame through a filter effect. ReadBack copies the swap chain's back buffer
 * into a texture, and Draw covers the target with that texture and then drops it. Each Draw
 * therefore needs its own successful ReadBack before it; without one it draws nothing.
 */
#include "Views/Common/SharpenFilter.h"

#include <QtGlobal>
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace {

// Position + one texture coordinate pair, the filter quad's vertex.
struct TexVertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(TexVertex) == 20, "filter vertices are XYZ | TEX1");

} // namespace

SharpenFilter::SharpenFilter() = default;
SharpenFilter::~SharpenFilter() = default;

void SharpenFilter::Release()
{
    m_pTexture.reset();
}

bool SharpenFilter::ReadBack(gfx::Device* dev, gfx::SwapChain* chain)
{
    // Dropped first, so a failure further down leaves no older picture for Draw.
    m_pTexture.reset();
    if (!dev || !chain)
        return false;
    gfx::Surface* back = chain->getBackBuffer(0);
    if (!back)
        return false;
    const gfx::SurfaceDesc d = back->desc();
    std::unique_ptr<gfx::Surface> copy = dev->createOffscreenPlainSurface(d.width, d.height, d.format);
    if (!copy || !dev->getRenderTargetData(back, copy.get()))
        return false;
    gfx::LockedRect src;
    if (!copy->lockRect(&src, gfx::LOCK_READONLY))
        return false;
    std::unique_ptr<gfx::Texture2D> tex = dev->createTexture(d.width, d.height, gfx::FMT_A8R8G8B8);
    gfx::LockedRect dst;
    if (tex && tex->lockRect(&dst, gfx::LOCK_DISCARD)) {
        // The back buffer's alpha is whatever the frame left; the filter wants it opaque.
        for (int y = 0; y < d.height; ++y) {
            // Rows are found by each surface's own pitch in bytes, since the two may differ and
            // may exceed the width of the pixels.
            const quint32* s = reinterpret_cast<const quint32*>(static_cast<const uchar*>(src.bits)
                                                                + size_t(y) * size_t(src.pitch));
            quint32* t = reinterpret_cast<quint32*>(static_cast<uchar*>(dst.bits) + size_t(y) * size_t(dst.pitch));
            // Keeps the colour and sets the alpha: 0x00123456 becomes 0xFF123456.
            for (int x = 0; x < d.width; ++x)
                t[x] = (s[x] & 0x00FFFFFFu) | 0xFF000000u;
        }
        tex->unlockRect();
        m_pTexture = std::move(tex);
        m_nWidth = d.width;
        m_nHeight = d.height;
    }
    copy->unlockRect();
    return m_pTexture != nullptr;
}

void SharpenFilter::Draw(gfx::Device* dev, gfx::Effect* fx, bool hard)
{
    if (!dev || !fx || !m_pTexture) {
        m_pTexture.reset();
        return;
    }
    fx->setTechnique("Tech");
    // One texel in texture coordinates, 0.00125 for a width of 800.
    fx->setFloat("_dx", 1.0f / float(m_nWidth));
    fx->setFloat("_dy", 1.0f / float(m_nHeight));
    // Strip order, with v running down while y runs up, so the picture stays upright.
    const TexVertex quad[4] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}};
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_TEX1);
    dev->setTexture(0, m_pTexture.get());
    fx->begin(nullptr, 0);
    fx->beginPass(hard ? 1 : 0);
    dev->drawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, quad, int(sizeof(TexVertex)));
    fx->endPass();
    fx->end();
    // Unbound before the texture is destroyed on the next line.
    dev->setTexture(0, nullptr);
    m_pTexture.reset();
}
