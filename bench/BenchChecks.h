#pragma once
// Result checks shared by the rendering benchmarks (a benchmark whose picture
// is wrong or that left a GL error measures nothing and must say so), and the
// bare references' own GL pieces.

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <benchmark/benchmark.h>

#include "platform/gfx/Device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace benchcheck {

// The bound read framebuffer's colour, bottom row first.
inline std::vector<unsigned char> ReadPixels(QOpenGLFunctions_3_3_Core* f, int w, int h)
{
    std::vector<unsigned char> px(std::size_t(w) * h * 4);
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// A linear sampler whose three coordinates wrap as wrap says (GL_CLAMP_TO_BORDER:
// the volume's black border; GL_CLAMP_TO_EDGE: a legend's end entries).
inline GLuint LinearSampler(QOpenGLFunctions_3_3_Core* f, GLenum wrap)
{
    GLuint s = 0;
    f->glGenSamplers(1, &s);
    f->glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        f->glSamplerParameteri(s, w, GLint(wrap));
    return s;
}

// Empty when no GL error is pending, else its code.
inline std::string GlErrors(QOpenGLFunctions_3_3_Core* f)
{
    std::string out;
    for (GLenum e = f->glGetError(); e != GL_NO_ERROR; e = f->glGetError()) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%04x ", e);
        out += b;
    }
    return out.empty() ? out : "GL error " + out;
}

// Empty when the two pictures agree within tol per channel on all but
// `spare` pixels, else how they differ.
inline std::string Compare(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want, int tol,
                           std::size_t spare = 0)
{
    if (got.size() != want.size())
        return "pictures of different sizes";
    std::size_t bad = 0, first = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) // the views' back buffers show no alpha
            d = std::max(d, std::abs(int(got[i + c]) - int(want[i + c])));
        worst = std::max(worst, d);
        if (d > tol && bad++ == 0)
            first = i / 4;
    }
    if (bad <= spare)
        return {};
    char b[128];
    std::snprintf(b, sizeof b, "%zu pixels differ from the reference (worst by %d, first at pixel %zu)", bad, worst,
                  first);
    return b;
}

// A picture with nothing drawn in it is as wrong as a different one.
inline bool HasContent(const std::vector<unsigned char>& px)
{
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i] || px[i + 1] || px[i + 2])
            return true;
    return false;
}

// What a view's swap chain last drew, top row first; null when it cannot be read.
inline QImage ReadChain(gfx::Device& device, gfx::SwapChain& chain)
{
    gfx::Surface* back = chain.getBackBuffer(0);
    const gfx::SurfaceDesc d = back->desc();
    auto copy = device.createOffscreenPlainSurface(d.width, d.height, d.format);
    gfx::LockedRect lr;
    if (!copy || !device.getRenderTargetData(back, copy.get()) || !copy->lockRect(&lr, gfx::LOCK_READONLY))
        return QImage();
    QImage image(int(d.width), int(d.height), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const unsigned char*>(lr.bits) + std::size_t(y) * lr.pitch,
                    std::size_t(image.width()) * 4); // BGRA bytes are RGB32's layout
    copy->unlockRect();
    return image;
}

} // namespace benchcheck
