#pragma once

#include <QImage>

#include <cstring>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/gfx/Device.h"

#include "AppMessages.h"

#include "fixtures/GlTestSupport.h"

namespace apptest {

using solvane::test::effectDir;
using solvane::test::ViewWidget;

// Answers the application's message boxes and keeps what they said.
struct MessageLog
{
    struct Entry
    {
        solvane::MessageKind kind;
        QString title, text;
    };
    std::vector<Entry> entries;
    QMessageBox::StandardButton answer = QMessageBox::No;

    MessageLog()
    {
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            entries.push_back({k, t, x});
            return k == solvane::MessageKind::Question ? answer : QMessageBox::Ok;
        });
    }
    ~MessageLog() { solvane::SetMessageHandler({}); }
};


struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// The back buffer's pixel at (x, y), read through an off-screen surface as the views do.
// The whole back buffer at once, for tests that scan many pixels.
inline QImage readImage(gfx::Device& device, gfx::SwapChain& chain)
{
    gfx::Surface* back = chain.getBackBuffer(0);
    const gfx::SurfaceDesc d = back->desc();
    auto copy = device.createOffscreenPlainSurface(d.width, d.height, d.format);
    if (!copy || !device.getRenderTargetData(back, copy.get()))
        return QImage();
    gfx::LockedRect lr;
    if (!copy->lockRect(&lr, gfx::LOCK_READONLY))
        return QImage();
    QImage image(int(d.width), int(d.height), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        memcpy(image.scanLine(y), static_cast<const unsigned char*>(lr.bits) + size_t(y) * lr.pitch,
               size_t(image.width()) * 4); // BGRA bytes are RGB32's layout
    copy->unlockRect();
    return image;
}

inline Rgb readPixel(gfx::Device& device, gfx::SwapChain& chain, int x, int y)
{
    const QImage image = readImage(device, chain);
    if (image.isNull())
        return Rgb();
    const QRgb c = image.pixel(x, y);
    return {qRed(c), qGreen(c), qBlue(c)};
}

// Where a view's frame of colour c lies: the columns lit in c within four
// pixels of the left and right edges along the row a quarter down, and the
// rows lit within four pixels of the top and bottom along the column a
// quarter across (clear of the lines views draw through their middle).
struct FrameLines
{
    std::vector<int> left, right, top, bottom;
};
inline FrameLines frameLines(const QImage& im, QRgb c)
{
    FrameLines f;
    const int w = im.width(), h = im.height();
    const auto is = [&](int x, int y) { return (im.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu); };
    for (int x = 0; x < 4; ++x) {
        if (is(x, h / 4))
            f.left.push_back(x);
        if (is(w - 4 + x, h / 4))
            f.right.push_back(w - 4 + x);
    }
    for (int y = 0; y < 4; ++y) {
        if (is(w / 4, y))
            f.top.push_back(y);
        if (is(w / 4, h - 4 + y))
            f.bottom.push_back(h - 4 + y);
    }
    return f;
}

} // namespace apptest
