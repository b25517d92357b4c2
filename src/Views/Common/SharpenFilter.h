#pragma once

#include <memory>

namespace gfx {
class Device;
class Effect;
class SwapChain;
class Texture2D;
} // namespace gfx

// The screen sharpen filter every slice, panorama and section view shares:
// the finished frame is read back from the swap chain into an opaque texture
// and drawn over the whole view through the main effect's "Tech" passes
// (0 soft, 1 hard).
class SharpenFilter
{
public:
    SharpenFilter();
    ~SharpenFilter();

    // Copies the chain's back buffer; false (and no image) when it cannot be read.
    bool ReadBack(gfx::Device* dev, gfx::SwapChain* chain);
    // Draws the read image with the soft or hard kernel and lets the image go.
    // Nothing is drawn when no image was read.
    void Draw(gfx::Device* dev, gfx::Effect* fx, bool hard);
    void Release();

    bool HasImage() const { return m_pTexture != nullptr; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    std::unique_ptr<gfx::Texture2D> m_pTexture;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
