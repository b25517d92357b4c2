/*
 * Carries a Direct3D 9 style drawing interface on an OpenGL 3.3 core context, or, in recording
 * mode, logs calls and keeps resource data in memory without GL. Drawing goes into the framebuffer
 * object of the current swap chain, stored top row first, and a present draws that picture turned
 * over into the window. A draw needs a render target, an active effect and a vertex layout set
 * beforehand; render states are only remembered until then and sent where they differ. Resources
 * carry the device generation they were made in: a reset raises it and replaces the context, so
 * older resources leave their GL names alone. Cached bindings, applied states and uniform versions
 * mirror the context, and code that binds behind them must invalidate them.
 */
#include "platform/gfx/Device.h"
#include "platform/gfx/SwapChainLookup.h"

#include <atomic>

#include "platform/gfx/Effect.h"

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QSaveFile>
#include <QSurfaceFormat>
#include <QWindow>
#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace gfx {

namespace {

// What glTexImage3D needs to know of a format: how GL stores the texels, then the channel order
// and component type they have in memory.
struct TexelFormat
{
    GLenum internal, format, type;
};

// The GL form of a volume texture's format.
TexelFormat texelFormat(Format f)
{
    switch (f) {
    case FMT_R32F: return {GL_R32F, GL_RED, GL_FLOAT};
    case FMT_L16: return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
    // BGRA with unsigned bytes reads a little-endian 0xAARRGGBB word as it lies in memory.
    // createVolumeTexture admits FMT_A8R8G8B8 alone besides the two cases above, so that is what
    // lands here.
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

// Lists need whole sets of vertices, while strips and fans share them: 4 triangles take 12
// vertices as a list but 6 as a strip. Zero primitives must give 0, not the 2 or 1 extra vertices,
// because the draw methods reject a call by testing for n <= 0.
int vertexCount(PrimitiveType t, int prims)
{
    switch (t) {
    case PT_POINTLIST: return prims;
    case PT_LINELIST: return prims * 2;
    case PT_LINESTRIP: return prims > 0 ? prims + 1 : 0;
    case PT_TRIANGLELIST: return prims * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return prims > 0 ? prims + 2 : 0;
    }
    // A value outside the enum counts as nothing to draw.
    return 0;
}

GLenum glMode(PrimitiveType t)
{
    switch (t) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLELIST: return GL_TRIANGLES;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

GLenum glBlend(quint32 b)
{
    switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    }
    // Factors without a case above blend as one, which leaves that side of the sum unscaled.
    return GL_ONE;
}

GLenum glCmp(quint32 c)
{
    switch (c) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    case CMP_ALWAYS: return GL_ALWAYS;
    }
    // The fallback is the same comparison defaultStates() starts with.
    return GL_LEQUAL;
}

// Direct3D 9's initial render states.
std::map<int, quint32> defaultStates()
{
    // A state missing from this list reads as 0 through getRenderState(), so only non-zero
    // defaults strictly have to be here.
    return {{RS_ZENABLE, 1},        {RS_ZWRITEENABLE, 1},  {RS_SRCBLEND, BLEND_ONE},
            {RS_DESTBLEND, BLEND_ZERO}, {RS_CULLMODE, CULL_CCW}, {RS_ZFUNC, CMP_LESSEQUAL},
            {RS_ALPHABLENDENABLE, 0}, {RS_LIGHTING, 1},     {RS_CLIPPLANEENABLE, 0}};
}

// Bytes per overlay vertex: three floats of position (12), a packed colour (4) and two floats of
// texture coordinate (8). drawOverlay's attribute offsets 0, 12 and 16 depend on it.
constexpr int kOverlayStride = 24;

} // namespace

// ---------------------------------------------------------------- resources

BaseTexture::BaseTexture(Device* d, Format f) : m_device(d), m_generation(d ? d->generation() : 0), m_format(f)
{
    // The device keeps the bare pointer in its live set until the destructor takes it out again.
    if (d)
        d->registerTexture(this, true);
}

// Frees the GL name only while the context that made it still stands. After a reset the same
// number may belong to another texture of the new context, so deleting it then would destroy a
// stranger.
BaseTexture::~BaseTexture()
{
    if (m_device && m_device->gl() && m_tex && alive() && m_device->makeCurrent())
        m_device->gl()->glDeleteTextures(1, &m_tex);
    // The device holds bare pointers in its eight stages; one left behind would dangle at the next
    // draw or recording.
    if (m_device) {
        for (int i = 0; i < 8; ++i)
            if (m_device->getTexture(i) == this)
                m_device->setTexture(i, nullptr);
        m_device->registerTexture(this, false);
    }
}

// Device::reset() raises the generation, so a texture from before it stays dead for good and has
// to be created again.
bool BaseTexture::alive() const { return m_device && m_device->generation() == m_generation; }

Texture2D::Texture2D(Device* d, int w, int h, Format f) : BaseTexture(d, f), m_w(w), m_h(h) {}
Texture2D::~Texture2D() = default;

// Builds a zeroed copy in memory and, outside recording mode, a GL texture from it. The copy stays
// for the texture's whole life, since lockRect hands it out and unlockRect uploads from it.
bool Texture2D::create()
{
    try {
        // The cast on the first factor carries the whole product in size_t instead of int.
        m_data.assign(size_t(m_w) * m_h * bytesPerPixel(m_format), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (m_device->isRecording())
        return true;
    auto* f = m_device->gl();
    // The bind below goes around bindTextureUnit(). Without forgetting the cache, a later
    // bindTextureUnit() could believe its texture is still bound and skip the call.
    m_device->invalidateBindings();
    f->glGenTextures(1, &m_tex);
    f->glBindTexture(GL_TEXTURE_2D, m_tex);
    // The texture has a single level. GL's default minifying filter expects mipmaps, and without
    // this limit the texture would count as incomplete.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // One float per texel for R32F, bytes for the colour formats. D24X8 gets storage without the
    // zeros; copyDepthToTexture() fills it by a blit.
    if (m_format == FMT_R32F)
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, m_w, m_h, 0, GL_RED, GL_FLOAT, m_data.data());
    else if (m_format == FMT_D24X8)
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_w, m_h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                        nullptr);
    else
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_w, m_h, 0, m_format == FMT_A8B8G8R8 ? GL_RGBA : GL_BGRA,
                        GL_UNSIGNED_BYTE, m_data.data());
    return f->glGetError() == GL_NO_ERROR;
}

// Gives out the memory copy itself, always the whole image, so no GL call is needed. One lock at a
// time, and none after a reset. Rows are packed tight: a 100 pixel wide four-byte format has a
// pitch of 400.
bool Texture2D::lockRect(LockedRect* out, quint32 flags)
{
    if (!out || m_locked || !alive())
        return false;
    m_locked = true;
    m_readOnlyLock = (flags & LOCK_READONLY) != 0;
    out->pitch = m_w * bytesPerPixel(m_format);
    out->bits = m_data.data();
    return true;
}

// Ends the lock and sends the whole image to GL, however little of it was written.
bool Texture2D::unlockRect()
{
    if (!m_locked)
        return false;
    m_locked = false;
    // A read-only lock has nothing to send, and in recording mode the memory copy is the whole
    // texture. If the context can't be made current the new texels stay in m_data and travel with
    // the next writing unlock, as that uploads everything.
    if (m_readOnlyLock || m_device->isRecording() || !m_device->makeCurrent())
        return true;
    auto* f = m_device->gl();
    m_device->invalidateBindings();
    f->glBindTexture(GL_TEXTURE_2D, m_tex);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (m_format == FMT_R32F)
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_w, m_h, GL_RED, GL_FLOAT, m_data.data());
    else
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_w, m_h, m_format == FMT_A8B8G8R8 ? GL_RGBA : GL_BGRA,
                           GL_UNSIGNED_BYTE, m_data.data());
    return true;
}

namespace {
// One counter serves all volume textures, so no two textures and no two writes share a version.
// Whoever remembers a version can tell by comparing that one number whether the texels are still
// those it saw. The first value handed out is 1.
quint64 nextContentVersion()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

VolumeTexture::VolumeTexture(Device* d, int w, int h, int depth, Format f)
    : BaseTexture(d, f), m_w(w), m_h(h), m_d(depth), m_contentVersion(nextContentVersion())
{
}

// A transfer buffer exists between lockBox and unlockBox, so this matters for a texture destroyed
// while locked. Deleting a mapped buffer also ends its mapping. The base destructor then frees the
// texture itself.
VolumeTexture::~VolumeTexture()
{
    if (m_pbo && alive() && m_device->makeCurrent())
        m_device->gl()->glDeleteBuffers(1, &m_pbo);
}

// Unlike Texture2D, a volume keeps no copy in memory outside recording mode. The GL storage is
// made without data, so its texels are undefined until writeSlices() or a lock fills them.
bool VolumeTexture::create()
{
    const size_t bytes = size_t(m_w) * m_h * m_d * bytesPerPixel(m_format);
    if (m_device->isRecording()) {
        try {
            m_cpu.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    auto* f = m_device->gl();
    // Errors left by earlier calls are drained first, so the check at the end speaks for this
    // creation alone.
    while (f->glGetError() != GL_NO_ERROR) {}
    m_device->invalidateBindings();
    f->glGenTextures(1, &m_tex);
    f->glBindTexture(GL_TEXTURE_3D, m_tex);
    f->glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    const TexelFormat t = texelFormat(m_format);
    // With an unpack buffer bound, the null pointer below would mean offset 0 in that buffer
    // instead of no data.
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glTexImage3D(GL_TEXTURE_3D, 0, GLint(t.internal), m_w, m_h, m_d, 0, t.format, t.type, nullptr);
    return f->glGetError() == GL_NO_ERROR;
}

// Replaces whole slices from tightly packed texels, without the detour through a mapped buffer.
// The range must fit entirely: with a depth of 10, slices from 8 with a count of 3 reach 11 and
// are refused. It is also refused during a lock, whose unlock would overwrite the volume anyway.
bool VolumeTexture::writeSlices(int firstSlice, int count, const void* texels)
{
    if (m_locked || !texels || firstSlice < 0 || count <= 0 || firstSlice + count > m_d || !alive())
        return false;
    const size_t slice = size_t(m_w) * m_h * bytesPerPixel(m_format);
    // The version moves before the upload is tried, so a failed upload also counts as a change and
    // nobody goes on trusting older results.
    m_contentVersion = nextContentVersion();
    if (m_device->isRecording()) {
        std::memcpy(m_cpu.data() + size_t(firstSlice) * slice, texels, slice * size_t(count));
        return true;
    }
    if (!m_device->makeCurrent())
        return false;
    auto* f = m_device->gl();
    while (f->glGetError() != GL_NO_ERROR) {}
    m_device->invalidateBindings();
    const TexelFormat t = texelFormat(m_format);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glBindTexture(GL_TEXTURE_3D, m_tex);
    // Rows follow each other without padding. A 16-bit volume 3 texels wide has rows of 6 bytes,
    // which GL would read as 8 under its usual alignment of 4.
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    f->glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, firstSlice, m_w, m_h, count, t.format, t.type, texels);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return f->glGetError() == GL_NO_ERROR;
}

// Maps a transfer buffer the size of the volume and gives its address to the caller; unlockBox
// copies it back into the texture. Without LOCK_DISCARD the current texels are first fetched from
// GL, which makes the processor wait for the graphics work before it.
bool VolumeTexture::lockBox(LockedBox* out, quint32 flags)
{
    if (!out || m_locked || !alive())
        return false;
    const int bpp = bytesPerPixel(m_format);
    out->rowPitch = m_w * bpp;
    out->slicePitch = m_w * m_h * bpp;
    m_readOnlyLock = (flags & LOCK_READONLY) != 0;
    if (m_device->isRecording()) {
        out->bits = m_cpu.data();
        m_locked = true;
        return true;
    }
    if (!m_device->makeCurrent())
        return false;
    auto* f = m_device->gl();
    const GLsizeiptr bytes = GLsizeiptr(out->slicePitch) * m_d;
    if (!m_pbo)
        f->glGenBuffers(1, &m_pbo);
    while (f->glGetError() != GL_NO_ERROR) {}
    GLenum access = GL_READ_WRITE;
    // With discard nothing is fetched and the mapped memory is undefined. The caller has to write
    // every texel, because unlockBox sends the entire volume.
    if (flags & LOCK_DISCARD) {
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbo);
        f->glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        access = GL_WRITE_ONLY;
    } else {
        // Current texels come back through the same transfer buffer.
        m_device->invalidateBindings();
        // Bound as the pack buffer, it becomes the destination of glGetTexImage, whose null
        // pointer then means offset 0 in it.
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pbo);
        f->glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        f->glBindTexture(GL_TEXTURE_3D, m_tex);
        f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        const TexelFormat t = texelFormat(m_format);
        f->glGetTexImage(GL_TEXTURE_3D, 0, t.format, t.type, nullptr);
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // Both branches must leave the buffer on the unpack target, because the map call below
        // works on that one.
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbo);
    }
    void* p = f->glMapBuffer(GL_PIXEL_UNPACK_BUFFER, m_readOnlyLock ? GL_READ_ONLY : access);
    // The mapping belongs to the buffer, not to the binding, so it survives this. Left bound, the
    // buffer would turn the memory pointers of other uploads into offsets.
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // On failure the buffer goes and m_locked stays false, so a later lockBox can start afresh.
    if (!p || f->glGetError() != GL_NO_ERROR) {
        f->glDeleteBuffers(1, &m_pbo);
        m_pbo = 0;
        return false;
    }
    out->bits = p;
    m_locked = true;
    return true;
}

// Closes the lock in the reverse order of lockBox: unmap, copy from the buffer into the texture,
// free the buffer. The lock counts as over even when the context is gone and false is returned.
bool VolumeTexture::unlockBox()
{
    if (!m_locked)
        return false;
    m_locked = false;
    // A writing lock counts as a change whether or not the caller touched a texel; a read-only one
    // keeps the version.
    if (!m_readOnlyLock)
        m_contentVersion = nextContentVersion();
    if (m_device->isRecording())
        return true;
    if (!alive() || !m_device->makeCurrent())
        return false;
    auto* f = m_device->gl();
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbo);
    // GL may not read from a buffer that is still mapped, so this has to come before the upload.
    f->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    if (!m_readOnlyLock) {
        m_device->invalidateBindings();
        f->glBindTexture(GL_TEXTURE_3D, m_tex);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const TexelFormat t = texelFormat(m_format);
        // The null pointer is offset 0 in the transfer buffer, which must therefore stay bound
        // until this call is made.
        f->glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, m_w, m_h, m_d, t.format, t.type, nullptr);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glDeleteBuffers(1, &m_pbo);
    m_pbo = 0;
    return true;
}

Surface::~Surface() = default;

// A back buffer has no size or storage of its own and answers for its swap chain. It reports a
// format without alpha, though its texture has an alpha channel.
SurfaceDesc Surface::desc() const
{
    if (m_swapChain)
        return {m_swapChain->width(), m_swapChain->height(), FMT_X8R8G8B8};
    return {m_w, m_h, m_format};
}

// Works for plain memory surfaces alone. A back buffer's pixels live in GL and have to be fetched
// with getRenderTargetData() into such a surface first.
bool Surface::lockRect(LockedRect* out, quint32)
{
    if (!out || m_swapChain || m_data.empty())
        return false;
    out->pitch = m_w * bytesPerPixel(m_format);
    out->bits = m_data.data();
    return true;
}

bool Surface::unlockRect() { return !m_swapChain; }

// Points into the memory copy without touching GL and marks it dirty, whatever the flags say. The
// next drawPrimitive or drawIndexedPrimitive from this buffer uploads it whole, so writes must be
// finished by then. An offset equal to the size is accepted and leaves no room to write.
bool VertexBuffer::lock(int offset, int size, void** out, quint32)
{
    if (!out || offset < 0 || offset > int(m_data.size()))
        return false;
    if (size <= 0 || offset + size > int(m_data.size()))
        size = int(m_data.size()) - offset;
    *out = m_data.data() + offset;
    m_dirty = true;
    return true;
}
bool VertexBuffer::unlock() { return true; }
// The GL name goes only if its context is still the current generation's. The device's stream
// source is cleared afterwards so that no later draw follows a dangling pointer.
VertexBuffer::~VertexBuffer()
{
    if (m_buf && m_device && m_device->generation() == m_generation && m_device->makeCurrent())
        m_device->gl()->glDeleteBuffers(1, &m_buf);
    if (m_device && m_device->streamSource() == this)
        m_device->setStreamSource(0, nullptr, 0, 0);
}

// The requested size plays no part: the pointer is valid up to the end of the memory copy, and the
// whole copy is uploaded at the next indexed draw.
bool IndexBuffer::lock(int offset, int size, void** out, quint32)
{
    if (!out || offset < 0 || offset > int(m_data.size()))
        return false;
    (void)size;
    *out = m_data.data() + offset;
    m_dirty = true;
    return true;
}
bool IndexBuffer::unlock() { return true; }
// Mirrors VertexBuffer's destructor, with the device's index buffer as the pointer to clear.
IndexBuffer::~IndexBuffer()
{
    if (m_buf && m_device && m_device->generation() == m_generation && m_device->makeCurrent())
        m_device->gl()->glDeleteBuffers(1, &m_buf);
    if (m_device && m_device->indices() == this)
        m_device->setIndices(nullptr);
}

// ---------------------------------------------------------------- swap chain

namespace {

// Every swap chain alive, with the device generation it was made in.
std::map<SwapChain*, quint64>& LiveSwapChains()
{
    // Living inside the function, the map is built at first use and needs no order among static
    // objects. newSwapChain() adds to it and the SwapChain destructor removes, so the bare keys
    // point at living chains.
    static std::map<SwapChain*, quint64> chains;
    return chains;
}

} // namespace

// Instead of deleting its framebuffer, a chain offers it to the device, so that one re-created for
// the same window and size can take it over without new storage. For a chain without a window the
// device deletes the framebuffer at once.
SwapChain::~SwapChain()
{
    LiveSwapChains().erase(this);
    if (!m_device)
        return;
    // The back buffer is a member and dies with the chain, so the device must stop drawing to it
    // first.
    if (m_device->getRenderTarget() == &m_backBuffer)
        m_device->setRenderTarget(0, nullptr);
    if (m_fbo && m_device->generation() == m_generation)
        m_device->spareFramebuffer({m_window, m_window.data(), m_w, m_h, m_fbo, m_color, m_depth});
}

Surface* SwapChain::getBackBuffer(int index) { return index == 0 ? &m_backBuffer : nullptr; }

// Draws the chain's picture into its window and swaps. False means nothing was shown: the chain is
// from before a reset, the window is gone or not exposed, its presents are held, or no context
// could be made current on it. In recording mode the present is logged and counted, and the
// presented signal stays silent.
bool SwapChain::present()
{
    if (!m_device || m_device->isRecording()) {
        if (m_device) {
            Record r;
            r.kind = Record::Kind::Present;
            m_device->record(r);
            ++m_device->m_presents[m_window.data()];
        }
        return m_device != nullptr;
    }
    if (m_device->generation() != m_generation || !m_window || !m_window->isExposed() || !m_window->handle())
        return false;
    // Climbs from the window through its parents. If the held window is this one or an ancestor,
    // the present is refused and remembered, once per window, for presentOwed().
    for (const QWindow* w = m_window; m_device->m_presentsHeldIn && w; w = w->parent()) {
        if (w != m_device->m_presentsHeldIn)
            continue;
        if (!m_device->owesPresent(m_window))
            m_device->m_owedPresents.emplace_back(m_window.data());
        return false;
    }
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || !ctx->makeCurrent(m_window))
        return false;
    // From here on the window's own framebuffer is the target, so the scissor and the clear
    // concern the window, not the chain's picture.
    auto* f = m_device->gl();
    f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject());
    // Both the clear and the draw would otherwise be limited to a scissor rectangle meant for the
    // picture.
    f->glDisable(GL_SCISSOR_TEST);
    const qreal dpr = m_window->devicePixelRatio();
    // GL counts device pixels while Qt gives logical ones: a window 600 high at a ratio of 1.5 has
    // 900 rows.
    const int wh = int(m_window->height() * dpr);
    // The picture may be smaller than the window; what it doesn't cover shows black.
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT);
    m_device->drawPicture(m_color, m_w, m_h, wh);
    ctx->swapBuffers(m_window);
    ++m_device->m_presents[m_window.data()];
    auto& owed = m_device->m_owedPresents;
    // Whatever led to this present, the window has now been served and owes nothing.
    owed.erase(std::remove(owed.begin(), owed.end(), m_window), owed.end());
    // Draws don't bind a framebuffer themselves; they rely on the target's being bound. Leaving
    // the window's here would send the next draw past the picture.
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_device->getRenderTarget() ? m_device->getRenderTarget()->swapChain()->m_fbo : 0);
    emit m_device->presented(m_window.data());
    return true;
}

// ---------------------------------------------------------------- device

void Device::drawPicture(unsigned picture, int width, int height, int windowHeight)
{
    // Our framebuffer holds the picture top row first; the window's origin
    // is bottom-left. A quad of our own turns it over: the driver's blit of
    // one format into the other cost a software rasterizer its own code
    // generation at the first present, longer than the first frame's drawing.
    auto* f = m_gl;
    // These stand in for the device's states during this draw alone. m_states keeps the caller's
    // values, and the next draw sends back whatever differs.
    const std::pair<RenderStateType, quint32> states[] = {
        {RS_ZENABLE, 0}, {RS_ALPHABLENDENABLE, 0}, {RS_CULLMODE, CULL_NONE}, {RS_CLIPPLANEENABLE, 0}};
    applyRenderStates(states, int(std::size(states)));
    useProgram(m_pictureProgram);
    // The shader's sampler uniform is never set and so keeps GL's initial value 0, which is this
    // unit.
    bindTextureUnit(0, GL_TEXTURE_2D, picture, 0);
    // A negative location means not looked up yet; createContext() sets it so for each new
    // program.
    if (m_pictureRowsLocation < 0)
        m_pictureRowsLocation = f->glGetUniformLocation(m_pictureProgram, "pictureRows");
    // The picture sits at the window's top left. With 900 window rows and 880 picture rows the
    // pair is 20 and 880: window row 20 fetches texel row 880 - 1 - 0 = 879, the picture's last,
    // and window row 899 fetches row 0, its first.
    f->glUniform2i(m_pictureRowsLocation, windowHeight - height, height);
    f->glViewport(0, windowHeight - height, width, height);
    // The quad has no vertex data, so it uses an array object without attributes. m_vao must be
    // bound again afterwards, since m_enabledAttribs describes that one.
    f->glBindVertexArray(m_pictureVao);
    f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    f->glBindVertexArray(m_vao);
    // Set directly and not through setViewport(), which would raise the viewport version and make
    // each program take its pixel shift again.
    f->glViewport(m_vpX, m_vpY, m_vpW, m_vpH);
    // Never left bound where the next frame draws into it.
    bindTextureUnit(0, GL_TEXTURE_2D, 0, 0);
}

// While held, presents to this window and those inside it fail and are noted as owed. Passing null
// lifts the hold but shows nothing by itself; presentOwed() does that.
void Device::holdPresentsIn(QWindow* top)
{
    m_presentsHeldIn = top;
}

bool Device::owesPresent(const QWindow* window) const
{
    return std::find(m_owedPresents.begin(), m_owedPresents.end(), window) != m_owedPresents.end();
}

// Presents once to each window that missed out during a hold. A window destroyed since then, or
// left without a chain of this generation, is passed over.
void Device::presentOwed()
{
    std::vector<QPointer<QWindow>> owed;
    // present() itself adds to and removes from m_owedPresents, which would upset a loop over it.
    // Taking the list away first also lets a window that is still held be noted again.
    owed.swap(m_owedPresents);
    for (const QPointer<QWindow>& w : owed)
        if (SwapChain* chain = w ? SwapChainOf(w) : nullptr)
            chain->present();
}

int Device::presentsTo(const QWindow* window) const
{
    const auto it = m_presents.find(window);
    return it == m_presents.end() ? 0 : it->second;
}

int Device::totalPresents() const
{
    int n = 0;
    for (const auto& kv : m_presents)
        n += kv.second;
    return n;
}

// Sets the process-wide format that createContext() starts from and that Qt's other windows get by
// default.
void Device::installDefaultFormat()
{
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    // Buffer swaps don't wait for the screen's refresh, so several windows presented in a row
    // don't add up their waits.
    fmt.setSwapInterval(0);
    fmt.setDepthBufferSize(24);
    // No alpha buffer: Qt gives every window whose format is the default
    // (dialogs, progress, file choosers, the views' own windows) a visual to
    // match, and with alpha that is an ARGB one a compositor blends with the
    // desktop. Pictures are made in our own RGBA framebuffers, so the windows
    // need none.
    fmt.setAlphaBufferSize(0);
    // With this the context's isValid() reports a graphics reset, which is how
    // testCooperativeLevel() learns of a real loss.
    fmt.setOption(QSurfaceFormat::ResetNotification);
    if (!(QSurfaceFormat::defaultFormat() == fmt))
        QSurfaceFormat::setDefaultFormat(fmt);
}

// A recording device is valid at once and never gets a context, so m_gl stays null there.
// Otherwise the caller has to look at validity, as a failed context leaves an object that refuses
// to create textures and swap chains.
Device::Device(Mode mode, QObject* parent) : QObject(parent), m_mode(mode)
{
    m_states = defaultStates();
    invalidateBindings();
    if (m_mode == Mode::Recording) {
        m_valid = true;
        return;
    }
    m_valid = createContext();
}

Device::~Device()
{
    destroyContext();
}

// Makes the context and everything that belongs to the device itself: the vertex array, the
// streaming buffers and the two built-in programs. It serves the constructor and reset() alike, so
// each cache about GL has to be put back here. After a false return, destroyContext() clears up
// what was made so far.
bool Device::createContext()
{
    QSurfaceFormat fmt = QSurfaceFormat::defaultFormat();
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setSwapInterval(0);
    m_context = new QOpenGLContext(this);
    m_context->setFormat(fmt);
    if (!m_context->create()) {
        qWarning() << "gfx: OpenGL context creation failed";
        return false;
    }
    // The context needs some surface to be current on before a window exists, or when the target's
    // window has no platform handle. It takes the format the context really got, so that the two
    // fit together.
    m_offscreen = new QOffscreenSurface(nullptr, this);
    m_offscreen->setFormat(m_context->format());
    m_offscreen->create();
    if (!m_context->makeCurrent(m_offscreen)) {
        qWarning() << "gfx: cannot make the OpenGL context current";
        return false;
    }
    const QSurfaceFormat got = m_context->format();
    // A driver may hand out a context below the version that was asked for, so the result is
    // checked as well as the success.
    if (got.version() < qMakePair(3, 3)) {
        qWarning() << "gfx: OpenGL 3.3 is not available, got" << got.majorVersion() << got.minorVersion();
        return false;
    }
    m_gl = m_context->versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!m_gl || !m_gl->initializeOpenGLFunctions())
        return false;
    // A core profile draws nothing without a vertex array object. This one stays bound throughout,
    // apart from the moment drawPicture() uses its own.
    m_gl->glGenVertexArrays(1, &m_vao);
    m_gl->glBindVertexArray(m_vao);
    m_gl->glGenBuffers(1, &m_streamVbo);
    m_gl->glGenBuffers(1, &m_streamIbo);
    // Object numbers start over in a new context. An old entry in these caches could match a
    // different object, and the state or uniform it needs would never be sent.
    m_streamVboCap = m_streamIboCap = m_streamVboOff = m_streamIboOff = 0;
    m_enabledAttribs = 0;
    m_appliedStates.clear();
    m_preludeVersions.clear();
    m_overlayUniforms = OverlayUniforms{};
    invalidateBindings();

    // Overlay vertices come in clip space already and get a w of 1. They still pass through
    // gfxEmit, so they share the flip and the pixel shift of other geometry.
    static const char* overlayVs = R"(
out vec4 vColor;
out vec2 vTex;
void main() { vColor = inColor; vTex = inTex0.xy; gfxEmit(vec4(inPosition, 1.0)); }
)";
    // Mode 0 draws the plain colour, 1 multiplies it by a texture, 2 draws a patterned line. In
    // mode 2 a distance of 35.4 floors to 35, and 35 mod 32 tests bit 3 of the pattern.
    // Antialiasing keeps full alpha over the inner half of the line's width and fades outside it:
    // at 0.75 across, (1 - 0.75) * 2 gives 0.5.
    static const char* overlayFs = R"(
in vec4 vColor;
in vec2 vTex;
uniform sampler2D overlayTex;
uniform int overlayMode;
uniform uint overlayPattern;
uniform int overlayAntialias;
void main() {
    vec4 c = vColor;
    if (overlayMode == 1) {
        c *= texture(overlayTex, vTex);
    } else if (overlayMode == 2) {
        // vTex.x: distance along the line in pattern steps; vTex.y: -1..1 across it
        uint bit = uint(mod(floor(vTex.x), 32.0));
        if (((overlayPattern >> bit) & 1u) == 0u) discard;
        if (overlayAntialias != 0) c.a *= clamp((1.0 - abs(vTex.y)) * 2.0, 0.0, 1.0);
    }
    fragColor = c;
}
)";
    QString log;
    m_overlayProgram = compileProgram(QByteArray(overlayVs), QByteArray(overlayFs), &log);
    if (!m_overlayProgram) {
        qWarning() << "gfx: overlay program:" << log;
        return false;
    }
    // The present's quad covers the viewport from its four vertex numbers;
    // each window pixel takes its texel whole, rows turned over. Blending
    // leaves partial alpha in our picture (slices, lines, labels): a window
    // with an alpha channel would show the desktop through it wherever a
    // compositor honours it, so what reaches a window is opaque.
    static const char* pictureVs = R"(
void main() { gl_Position = vec4((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0, 0.0, 1.0); }
)";
    static const char* pictureFs = R"(
uniform sampler2D picture;
uniform ivec2 pictureRows; // the window row of the picture's last row, and the picture's rows
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    fragColor = vec4(texelFetch(picture, ivec2(at.x, pictureRows.y - 1 - (at.y - pictureRows.x)), 0).rgb, 1.0);
}
)";
    m_pictureProgram = compileProgram(QByteArray(pictureVs), QByteArray(pictureFs), &log);
    if (!m_pictureProgram) {
        qWarning() << "gfx: present program:" << log;
        return false;
    }
    // The location belongs to the former program; drawPicture() asks again when it sees a negative
    // one.
    m_pictureRowsLocation = -1;
    m_gl->glGenVertexArrays(1, &m_pictureVao);
    m_gl->glBindVertexArray(m_vao);
    return true;
}

// Deletes the device's own GL objects if the context still works, and otherwise just forgets them.
// Textures, buffers and swap chains belong to their holders and aren't touched; after reset() the
// raised generation tells them their names are gone.
void Device::destroyContext()
{
    if (!m_context)
        return;
    if (m_context->isValid() && makeCurrent()) {
        dropSpareFramebuffers();
        if (m_overlayProgram)
            m_gl->glDeleteProgram(m_overlayProgram);
        if (m_pictureProgram)
            m_gl->glDeleteProgram(m_pictureProgram);
        if (m_pictureVao)
            m_gl->glDeleteVertexArrays(1, &m_pictureVao);
        m_gl->glDeleteBuffers(1, &m_streamVbo);
        m_gl->glDeleteBuffers(1, &m_streamIbo);
        m_gl->glDeleteVertexArrays(1, &m_vao);
        if (m_depthCopyFbo)
            m_gl->glDeleteFramebuffers(1, &m_depthCopyFbo);
        if (m_colorCopyFbo)
            m_gl->glDeleteFramebuffers(1, &m_colorCopyFbo);
        m_context->doneCurrent();
    }
    // A lost context took the spares' names with it.
    m_spareFramebuffers.clear();
    m_overlayProgram = 0;
    m_pictureProgram = 0;
    m_pictureVao = 0;
    m_depthCopyFbo = 0;
    m_colorCopyFbo = 0;
    m_gl = nullptr;
    // The caller's render may still be on the stack: let the old context go later.
    m_context->deleteLater();
    m_context = nullptr;
    if (m_offscreen) {
        m_offscreen->deleteLater();
        m_offscreen = nullptr;
    }
}

// Says NotReset for a simulated loss or a context that has become invalid; the way back from both
// is reset(). A recording device can only lose itself by simulateLoss().
CoopLevel Device::testCooperativeLevel() const
{
    if (m_lost)
        return CoopLevel::NotReset;
    if (m_mode == Mode::Gl && (!m_context || !m_context->isValid()))
        return CoopLevel::NotReset;
    return CoopLevel::Ok;
}

void Device::simulateLoss() { m_lost = true; }

// Starts over with a new context and default states. Textures, buffers and chains made earlier
// stay as objects but are dead, and their holders must create new ones. The cached viewport
// numbers are kept, and the next setRenderTarget() replaces them.
bool Device::reset()
{
    // Raised before the old context goes, so that from here on no older resource takes its GL name
    // for a valid one.
    ++m_generation;
    m_target = nullptr;
    m_activeEffect = nullptr;
    m_vb = nullptr;
    m_ib = nullptr;
    m_decl = nullptr;
    std::fill(std::begin(m_stages), std::end(m_stages), nullptr);
    m_states = defaultStates();
    for (auto& p : m_clipPlanes)
        p = Plane();
    // The planes have changed, and programs compare this number to decide whether to take them
    // again.
    ++m_clipVersion;
    m_fvf = 0;
    m_layout = Layout();
    m_lost = false;
    if (m_mode == Mode::Recording)
        return m_valid = true;
    destroyContext();
    m_valid = createContext();
    return m_valid;
}

// Does nothing if the context is already current, whatever surface it is on. Otherwise it prefers
// the render target's window and falls back on the offscreen surface, which is enough because
// drawing goes to framebuffer objects.
bool Device::makeCurrent()
{
    if (m_mode == Mode::Recording)
        return true;
    if (!m_context)
        return false;
    if (QOpenGLContext::currentContext() == m_context)
        return true;
    QSurface* s = m_offscreen;
    if (m_target && m_target->swapChain()->window() && m_target->swapChain()->window()->handle())
        s = m_target->swapChain()->window();
    return m_context->makeCurrent(s) || (s != m_offscreen && m_context->makeCurrent(m_offscreen));
}

// Fills in what window and texture chains have in common and lists the chain as live. The GL
// objects are left to the caller.
std::unique_ptr<SwapChain> Device::newSwapChain(QWindow* window, int width, int height)
{
    std::unique_ptr<SwapChain> sc(new SwapChain);
    sc->m_device = this;
    sc->m_generation = m_generation;
    sc->m_window = window;
    sc->m_w = width;
    sc->m_h = height;
    sc->m_backBuffer.m_swapChain = sc.get();
    LiveSwapChains()[sc.get()] = m_generation;
    return sc;
}

// Judges the framebuffer just built and still bound, then binds the current target's again on
// success and failure alike, so creating a chain in the middle of a frame doesn't redirect the
// drawing.
bool Device::framebufferMade()
{
    auto* f = m_gl;
    const bool ok = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && f->glGetError() == GL_NO_ERROR;
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->swapChain()->m_fbo : 0);
    return ok;
}

// Makes a colour texture and a depth buffer of the given size for a window, or takes over those of
// an earlier chain. Neither way clears them, so the first frame has to.
std::unique_ptr<SwapChain> Device::createAdditionalSwapChain(QWindow* window, int width, int height)
{
    if (width <= 0 || height <= 0 || !m_valid)
        return nullptr;
    std::unique_ptr<SwapChain> sc = newSwapChain(window, width, height);
    if (m_mode == Mode::Recording)
        return sc;
    if (!makeCurrent())
        return nullptr;
    // The references write the spare's three names straight into the new chain, which then owns
    // them.
    if (takeSpareFramebuffer(window, width, height, sc->m_fbo, sc->m_color, sc->m_depth))
        return sc;
    auto* f = m_gl;
    while (f->glGetError() != GL_NO_ERROR) {}
    f->glGenFramebuffers(1, &sc->m_fbo);
    // The colour is a texture: the present draws the window from it.
    f->glGenTextures(1, &sc->m_color);
    bindTextureUnit(0, GL_TEXTURE_2D, sc->m_color, 0);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture must not stay bound for sampling while it is also what the framebuffer draws
    // into.
    bindTextureUnit(0, GL_TEXTURE_2D, 0, 0);
    f->glGenRenderbuffers(1, &sc->m_depth);
    f->glBindRenderbuffer(GL_RENDERBUFFER, sc->m_depth);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f->glBindFramebuffer(GL_FRAMEBUFFER, sc->m_fbo);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sc->m_color, 0);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sc->m_depth);
    if (!framebufferMade())
        return nullptr;
    return sc;
}

// Lets the caller draw into a texture of its own. The chain borrows it: m_color is left unset, so
// the texture isn't deleted along with the framebuffer and must outlive the chain's use. There is
// no depth buffer, so depth tests pass, and no window, so present() returns false outside
// recording mode.
std::unique_ptr<SwapChain> Device::createTextureSwapChain(Texture2D* color)
{
    if (!m_valid || !isLiveTexture(color) || color->format() != FMT_A8R8G8B8)
        return nullptr;
    std::unique_ptr<SwapChain> sc = newSwapChain(nullptr, color->width(), color->height());
    if (m_mode == Mode::Recording)
        return sc;
    if (!makeCurrent())
        return nullptr;
    auto* f = m_gl;
    while (f->glGetError() != GL_NO_ERROR) {}
    f->glGenFramebuffers(1, &sc->m_fbo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, sc->m_fbo);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->glTexture(), 0);
    if (!framebufferMade())
        return nullptr; // the chain's destructor lets its framebuffer go
    return sc;
}

// GL ignores the name 0, so a spare without a colour or depth object of its own needs no special
// case.
void Device::deleteFramebuffer(const SpareFramebuffer& spare)
{
    if (!makeCurrent())
        return;
    m_gl->glDeleteFramebuffers(1, &spare.fbo);
    m_gl->glDeleteTextures(1, &spare.color);
    invalidateBindings(); // its name may come back for another texture
    m_gl->glDeleteRenderbuffers(1, &spare.depth);
}

void Device::spareFramebuffer(SpareFramebuffer spare)
{
    // One spare per window, and none for a window that is gone: a chain
    // re-created at another size leaves nothing behind.
    auto& spares = m_spareFramebuffers;
    // Clears out the spare this window already had and those of destroyed windows. The key is the
    // plain address, still comparable after the guarded pointer has become null.
    for (auto it = spares.begin(); it != spares.end();) {
        if (it->key == spare.key || !it->window) {
            deleteFramebuffer(*it);
            it = spares.erase(it);
        } else {
            ++it;
        }
    }
    // There is no window a later chain could be made for, so keeping it would serve nobody.
    if (!spare.window) {
        deleteFramebuffer(spare);
        return;
    }
    spares.push_back(spare);
}

bool Device::takeSpareFramebuffer(QWindow* window, int w, int h, unsigned& fbo, unsigned& color, unsigned& depth)
{
    auto& spares = m_spareFramebuffers;
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        // Address and guarded pointer are both checked, because a new window may be allocated
        // where a destroyed one was. The size must match exactly: an 800 by 600 spare is no use to
        // a chain of 801 by 600.
        if (it->key != window || !it->window || it->w != w || it->h != h)
            continue;
        fbo = it->fbo;
        color = it->color;
        depth = it->depth;
        spares.erase(it);
        return true;
    }
    return false;
}

void Device::dropSpareFramebuffers()
{
    for (const SpareFramebuffer& spare : m_spareFramebuffers)
        deleteFramebuffer(spare);
    m_spareFramebuffers.clear();
}

SwapChain* SwapChainOf(const QWindow* window)
{
    // Texture chains have a null window too, and without this test one of them would be found.
    if (!window)
        return nullptr;
    // A chain a view still holds from before a reset has nothing to read.
    for (const auto& [chain, generation] : LiveSwapChains())
        if (chain->window() == window && chain->device() && chain->device()->generation() == generation)
            return chain;
    return nullptr;
}

// Makes a back buffer the target of the following draws and clears. Null just takes the target
// away, after which they do nothing or return false until a new one is set. Index 0 is the one
// slot there is.
bool Device::setRenderTarget(int index, Surface* backBuffer)
{
    if (index != 0)
        return false;
    if (backBuffer && !backBuffer->isBackBuffer())
        return false;
    m_target = backBuffer;
    if (!backBuffer) {
        return true;
    }
    SwapChain* sc = backBuffer->swapChain();
    if (m_mode == Mode::Gl) {
        if (sc->m_generation != m_generation)
            return false;
        QWindow* w = sc->window();
        // A window without a platform handle can't carry the context, but any surface will do,
        // since the drawing goes to the framebuffer object.
        if (!(w && w->handle() && m_context->makeCurrent(w)) && !makeCurrent())
            return false;
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, sc->m_fbo);
    }
    // Direct3D resets the viewport to the whole target.
    setViewport(0, 0, sc->width(), sc->height());
    return true;
}

Surface* Device::getRenderTarget() const { return m_target; }

bool Device::copyDepthToTexture(Texture2D* dest)
{
    return copyTargetToTexture(dest, FMT_D24X8, GL_DEPTH_ATTACHMENT, GL_DEPTH_BUFFER_BIT, m_depthCopyFbo);
}

bool Device::copyColorToTexture(Texture2D* dest)
{
    return copyTargetToTexture(dest, FMT_A8R8G8B8, GL_COLOR_ATTACHMENT0, GL_COLOR_BUFFER_BIT, m_colorCopyFbo);
}

// The same blit run backwards, from the texture into the target. Its source must be a texture of
// the target's exact size.
bool Device::copyTextureToColor(Texture2D* source)
{
    return copyTargetToTexture(source, FMT_A8R8G8B8, GL_COLOR_ATTACHMENT0, GL_COLOR_BUFFER_BIT, m_colorCopyFbo, true);
}

// One blit between the current target's buffer and a texture of its size and format.
bool Device::copyTargetToTexture(Texture2D* texture, Format format, unsigned attachment, unsigned bufferBit,
                                 unsigned& fbo, bool toTarget)
{
    // No pixels exist in recording mode, so a live texture is all that can be checked.
    if (m_mode == Mode::Recording)
        return isLiveTexture(texture);
    if (!m_target || !isLiveTexture(texture) || texture->format() != format || !makeCurrent())
        return false;
    SwapChain* sc = m_target->swapChain();
    // Nothing is scaled or cut: a texture left over from another window size is refused, and the
    // caller has to make a new one.
    if (texture->width() != sc->width() || texture->height() != sc->height())
        return false;
    auto* f = m_gl;
    while (f->glGetError() != GL_NO_ERROR) {}
    // The caller passes m_depthCopyFbo or m_colorCopyFbo by reference, so each helper framebuffer
    // is made once and kept until destroyContext().
    if (!fbo)
        f->glGenFramebuffers(1, &fbo);
    // The texture hangs on the helper framebuffer, and the chain's framebuffer takes the other
    // end. Normally the helper is drawn to and the target read; with toTarget the two swap roles.
    f->glBindFramebuffer(toTarget ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, fbo);
    f->glFramebufferTexture2D(toTarget ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D,
                              texture->glTexture(), 0);
    f->glBindFramebuffer(toTarget ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER, sc->m_fbo);
    // The scissor would cut the blit short.
    const GLboolean scissor = f->glIsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        f->glDisable(GL_SCISSOR_TEST);
    f->glBlitFramebuffer(0, 0, sc->width(), sc->height(), 0, 0, sc->width(), sc->height(), bufferBit, GL_NEAREST);
    if (scissor)
        f->glEnable(GL_SCISSOR_TEST);
    // GL_FRAMEBUFFER sets the read and the draw binding together, so later draws go to the target
    // again.
    f->glBindFramebuffer(GL_FRAMEBUFFER, sc->m_fbo);
    return f->glGetError() == GL_NO_ERROR;
}

// The colour is 0xAARRGGBB with 255 as full: 0xFF336699 clears to red 0.2, green 0.4, blue 0.6,
// alpha 1. The whole target is cleared, whatever the viewport. In recording mode the colour alone
// is kept, not the depth or the two switches.
void Device::clear(Color argb, float z, bool target, bool zbuffer)
{
    if (m_mode == Mode::Recording) {
        Record r;
        r.kind = Record::Kind::Clear;
        r.color = argb;
        m_records.push_back(r);
        return;
    }
    if (!m_target || !makeCurrent())
        return;
    auto* f = m_gl;
    GLbitfield bits = 0;
    if (target) {
        f->glClearColor(((argb >> 16) & 0xFF) / 255.f, ((argb >> 8) & 0xFF) / 255.f, (argb & 0xFF) / 255.f,
                        ((argb >> 24) & 0xFF) / 255.f);
        // A clear obeys the write masks, so they are opened first.
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (zbuffer) {
        f->glClearDepth(z);
        f->glDepthMask(GL_TRUE);
        // The depth mask was changed behind applyRenderStates(). Forgetting its entry makes the
        // next draw send its own setting, without which a pass with depth writes off would still
        // write.
        m_appliedStates.erase(RS_ZWRITEENABLE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    f->glDisable(GL_SCISSOR_TEST);
    f->glClear(bits);
}

// Copies pixels into the target at a place counted from the viewport's corner: with the viewport
// at 100, 50 the point 10, 5 is column 110, row 55. A rectangle reaching outside the target is
// refused, not trimmed. The pitch counts pixels, not bytes, and each pixel lies in memory as red,
// green, blue, alpha. Chains made for a texture have no colour texture of their own and are
// refused.
bool Device::writeTargetPixels(int x, int y, int width, int height, const quint32* pixels, int pitch)
{
    if (m_mode != Mode::Gl || !m_target || !pixels || width <= 0 || height <= 0 || pitch < width || !makeCurrent())
        return false;
    const SwapChain* sc = m_target->swapChain();
    const int left = m_vpX + x, top = m_vpY + y;
    if (!sc->m_color || sc->m_generation != m_generation || left < 0 || top < 0 || left + width > sc->width()
        || top + height > sc->height())
        return false;
    // The colour texture is stored top row first, as the framebuffer; its
    // format is the pixels' own, so a software renderer copies them.
    auto* f = m_gl;
    bindTextureUnit(0, GL_TEXTURE_2D, sc->m_color, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Tells GL how far apart the rows are, so a part of a wider image can be sent without
    // repacking.
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    f->glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // This setting is context-wide. Left in place, it would make the next texture upload step
    // through its memory with the wrong row length.
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    bindTextureUnit(0, GL_TEXTURE_2D, 0, 0);
    return true;
}

// Remembers the viewport for gfxPixelShift, drawPicture and writeTargetPixels as well as setting
// it in GL. Sizes are raised to at least 1, because the pixel shift divides by them.
void Device::setViewport(int x, int y, int width, int height, float minZ, float maxZ)
{
    m_vpX = x;
    m_vpY = y;
    m_vpW = std::max(1, width);
    m_vpH = std::max(1, height);
    // Programs compare this number to learn that their gfxPixelShift is out of date.
    ++m_viewportVersion;
    if (m_mode == Mode::Gl && m_gl && makeCurrent()) {
        // The framebuffer is stored top row first, so Direct3D's y is GL's y.
        m_gl->glViewport(x, y, m_vpW, m_vpH);
        m_gl->glDepthRange(minZ, maxZ);
    }
}

void Device::endScene()
{
    // Hands the queued commands to the driver without waiting for them to finish.
    if (m_mode == Mode::Gl && m_gl && makeCurrent())
        m_gl->glFlush();
}

// Logs the change in recording mode, then stores it. GL hears of it at the next draw, through
// applyRenderStates().
void Device::setRenderState(RenderStateType state, quint32 value)
{
    if (m_mode == Mode::Recording) {
        Record r;
        r.kind = Record::Kind::RenderState;
        r.state = state;
        r.value = value;
        m_records.push_back(r);
    }
    setRenderStateQuiet(state, value);
}

// Stores a state without logging it.
void Device::setRenderStateQuiet(RenderStateType state, quint32 value)
{
    // The clip mask reaches the shaders together with the planes, as a uniform, so a new mask has
    // to raise their common version. Setting the same mask again costs no upload.
    if (state == RS_CLIPPLANEENABLE && getRenderState(state) != value)
        ++m_clipVersion;
    m_states[state] = value;
}

quint32 Device::getRenderState(RenderStateType state) const
{
    auto it = m_states.find(state);
    return it == m_states.end() ? 0 : it->second;
}

// Sets one of six planes. Storing it doesn't switch it on; that takes its bit in
// RS_CLIPPLANEENABLE.
bool Device::setClipPlane(int index, const Plane& plane)
{
    if (index < 0 || index >= 6)
        return false;
    m_clipPlanes[index] = plane;
    ++m_clipVersion;
    if (m_mode == Mode::Recording) {
        Record r;
        r.kind = Record::Kind::ClipPlane;
        r.planeIndex = index;
        r.plane = plane;
        m_records.push_back(r);
    }
    return true;
}

Plane Device::getClipPlane(int index) const { return (index >= 0 && index < 6) ? m_clipPlanes[index] : Plane(); }

// Walks the parts in their fixed order (position, normal, colour, texture coordinates) and adds up
// offsets. Position, colour and one two-float coordinate set come to 0, 12 and 16, with a size of
// 24. The locations match those declared in vertexPrelude().
Device::Layout Device::layoutFromFVF(quint32 fvf) const
{
    Layout l;
    int off = 0;
    if (fvf & FVF_XYZ) {
        l.attrs.push_back({0, 3, GL_FLOAT, false, off});
        off += 12;
    }
    if (fvf & FVF_NORMAL) {
        l.attrs.push_back({1, 3, GL_FLOAT, false, off});
        off += 12;
    }
    if (fvf & FVF_DIFFUSE) {
        // GL_BGRA in place of a component count makes GL swap red and blue, so a packed 0xAARRGGBB
        // colour arrives in the right order. GL demands normalised bytes with it.
        l.attrs.push_back({2, GL_BGRA, GL_UNSIGNED_BYTE, true, off});
        off += 4;
    }
    // Bits 8 to 11 hold the number of coordinate sets. From bit 16 on, two bits per set choose its
    // size through the table below: 0 means two floats, 1 three, 2 four and 3 one.
    const int texCount = int((fvf >> 8) & 0xF);
    for (int i = 0; i < texCount; ++i) {
        static const int sizes[4] = {2, 3, 4, 1};
        const int n = sizes[(fvf >> (16 + 2 * i)) & 3];
        // The shaders take two coordinate sets, at locations 3 and 5, as 4 is the tangent. Further
        // sets get no attribute but must still move the offset on.
        if (i < 2)
            l.attrs.push_back({i == 0 ? 3 : 5, n, GL_FLOAT, false, off});
        off += 4 * n;
    }
    l.size = off;
    return l;
}

// Uses the offsets the elements bring along. An element with no matching shader input is left out
// of the attributes but still counts towards the vertex size.
Device::Layout Device::layoutFromDecl(const VertexDeclaration* d) const
{
    Layout l;
    for (const VertexElement& e : d->elements()) {
        int loc = -1;
        switch (e.usage) {
        case DECLUSAGE_POSITION: loc = 0; break;
        case DECLUSAGE_NORMAL: loc = 1; break;
        case DECLUSAGE_COLOR: loc = 2; break;
        case DECLUSAGE_TEXCOORD: loc = e.usageIndex == 0 ? 3 : (e.usageIndex == 1 ? 5 : -1); break;
        case DECLUSAGE_TANGENT: loc = 4; break;
        }
        int bytes = 0;
        if (e.type == DECLTYPE_D3DCOLOR) {
            if (loc >= 0)
                l.attrs.push_back({loc, GL_BGRA, GL_UNSIGNED_BYTE, true, e.offset});
            bytes = 4;
        } else {
            // Types other than the packed colour are taken as floats, one more than the type's
            // value: value 2 is three floats, 12 bytes.
            const int n = int(e.type) + 1;
            if (loc >= 0)
                l.attrs.push_back({loc, n, GL_FLOAT, false, e.offset});
            bytes = 4 * n;
        }
        // The size is the furthest end of an element, so their order in the declaration doesn't
        // matter.
        l.size = std::max(l.size, e.offset + bytes);
    }
    return l;
}

// A format code and a declaration replace each other, and the one set last decides m_layout. The
// layout is worked out here once and not at each draw.
void Device::setFVF(quint32 fvf)
{
    m_fvf = fvf;
    m_decl = nullptr;
    m_layout = layoutFromFVF(fvf);
}

std::unique_ptr<VertexDeclaration> Device::createVertexDeclaration(const std::vector<VertexElement>& elements)
{
    std::unique_ptr<VertexDeclaration> d(new VertexDeclaration);
    d->m_elements = elements;
    return d;
}

// The declaration isn't owned, though its layout is copied out here. Null leaves an empty layout,
// with which the attributes read their constant values.
void Device::setVertexDeclaration(VertexDeclaration* decl)
{
    m_decl = decl;
    m_fvf = 0;
    m_layout = decl ? layoutFromDecl(decl) : Layout();
}

// Only remembers the pointer, without owning it or binding anything in GL. A stage outside 0 to 7
// is ignored.
void Device::setTexture(int stage, BaseTexture* texture)
{
    if (stage >= 0 && stage < 8)
        m_stages[stage] = texture;
}

BaseTexture* Device::getTexture(int stage) const { return (stage >= 0 && stage < 8) ? m_stages[stage] : nullptr; }

void Device::setActivePass(Effect* effect) { m_activeEffect = effect; }

// Skips the call if the program is already in use. Code that switches programs another way has to
// call invalidateBindings().
void Device::useProgram(unsigned program)
{
    if (m_boundProgram != program) {
        m_gl->glUseProgram(program);
        m_boundProgram = program;
    }
}

// Binds a texture and a sampler object to a unit, sending only what differs from the cache. A
// sampler of 0 leaves the filtering to the texture's own parameters.
void Device::bindTextureUnit(int unit, unsigned target, unsigned texture, unsigned sampler)
{
    if (unit < 0 || unit >= 16)
        return;
    if (m_unitTexture[unit] != texture || m_unitTarget[unit] != target) {
        m_gl->glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        // A unit has a separate slot for each target, so a 3D texture would stay bound beside a
        // new 2D one. A cached target of 0 means unknown, and then there is nothing to name for
        // unbinding.
        if (m_unitTarget[unit] != target && m_unitTarget[unit] != 0)
            m_gl->glBindTexture(m_unitTarget[unit], 0);
        m_gl->glBindTexture(target, texture);
        m_unitTexture[unit] = texture;
        m_unitTarget[unit] = target;
    }
    if (m_unitSampler[unit] != sampler) {
        m_gl->glBindSampler(GLuint(unit), sampler);
        m_unitSampler[unit] = sampler;
    }
}

// Fills the caches with values no real object is expected to have, so the next useProgram() and
// bindTextureUnit() calls go through. Applied render states and enabled attributes are tracked
// apart and not affected.
void Device::invalidateBindings()
{
    m_boundProgram = ~0u;
    std::fill(std::begin(m_unitTexture), std::end(m_unitTexture), ~0u);
    std::fill(std::begin(m_unitTarget), std::end(m_unitTarget), 0u);
    std::fill(std::begin(m_unitSampler), std::end(m_unitSampler), ~0u);
}

void Device::registerTexture(const BaseTexture* t, bool live)
{
    if (live)
        m_liveTextures.insert(t);
    else
        m_liveTextures.erase(t);
}

void Device::record(Record r) { m_records.push_back(std::move(r)); }

// Brings GL in line with the remembered states, sending those that differ from what was last sent.
// Overrides win over remembered values without changing them; as they are noted as sent, the
// following draw puts the real ones back.
void Device::applyRenderStates(const std::pair<RenderStateType, quint32>* overrides, int overrideCount)
{
    auto* f = m_gl;
    // Shadows the member function on purpose, so the lines below see the overrides first.
    auto getRenderState = [&](RenderStateType s) {
        for (int i = 0; i < overrideCount; ++i)
            if (overrides[i].first == s)
                return overrides[i].second;
        return this->getRenderState(s);
    };
    // Answers whether a state must be sent and notes it as sent in the same step, so a true result
    // has to be followed by the GL call.
    auto changed = [&](int s) {
        auto it = m_appliedStates.find(s);
        const quint32 v = getRenderState(RenderStateType(s));
        if (it != m_appliedStates.end() && it->second == v)
            return false;
        m_appliedStates[s] = v;
        return true;
    };
    if (changed(RS_ZENABLE))
        getRenderState(RS_ZENABLE) ? f->glEnable(GL_DEPTH_TEST) : f->glDisable(GL_DEPTH_TEST);
    if (changed(RS_ZWRITEENABLE))
        f->glDepthMask(getRenderState(RS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
    if (changed(RS_ZFUNC))
        f->glDepthFunc(glCmp(getRenderState(RS_ZFUNC)));
    if (changed(RS_ALPHABLENDENABLE))
        getRenderState(RS_ALPHABLENDENABLE) ? f->glEnable(GL_BLEND) : f->glDisable(GL_BLEND);
    // Both are asked before the test. Inside the || a change of the first would skip the second,
    // whose new value would go unnoted and cause a needless call later.
    const bool src = changed(RS_SRCBLEND), dst = changed(RS_DESTBLEND);
    if (src || dst)
        f->glBlendFunc(glBlend(getRenderState(RS_SRCBLEND)), glBlend(getRenderState(RS_DESTBLEND)));
    if (changed(RS_CULLMODE)) {
        // With y flipped into our framebuffer, Direct3D's clockwise is GL's counter-clockwise.
        const quint32 c = getRenderState(RS_CULLMODE);
        if (c == CULL_NONE) {
            f->glDisable(GL_CULL_FACE);
        } else {
            f->glEnable(GL_CULL_FACE);
            f->glFrontFace(GL_CCW);
            // The front face is counter-clockwise in GL, which here means Direct3D's clockwise, so
            // culling Direct3D's counter-clockwise faces means culling GL's back.
            f->glCullFace(c == CULL_CCW ? GL_BACK : GL_FRONT);
        }
    }
    if (changed(RS_CLIPPLANEENABLE)) {
        const quint32 mask = getRenderState(RS_CLIPPLANEENABLE);
        // Each bit switches one clip distance: a mask of 5 turns on 0 and 2 and turns off the
        // other four.
        for (int i = 0; i < 6; ++i)
            (mask & (1u << i)) ? f->glEnable(GL_CLIP_DISTANCE0 + i) : f->glDisable(GL_CLIP_DISTANCE0 + i);
    }
}

// Uniform values live in the program, so each program has its own pair of versions, clip first and
// viewport second. The program must be in use, since glUniform writes to the current one. One that
// doesn't use a uniform gets location -1, which GL ignores.
void Device::uploadPreludeUniforms(unsigned program)
{
    auto& v = m_preludeVersions[program];
    auto* f = m_gl;
    if (v.first != m_clipVersion) {
        float planes[24];
        for (int i = 0; i < 6; ++i) {
            planes[i * 4 + 0] = m_clipPlanes[i].a;
            planes[i * 4 + 1] = m_clipPlanes[i].b;
            planes[i * 4 + 2] = m_clipPlanes[i].c;
            planes[i * 4 + 3] = m_clipPlanes[i].d;
        }
        f->glUniform4fv(f->glGetUniformLocation(program, "gfxClipPlanes"), 6, planes);
        f->glUniform1i(f->glGetUniformLocation(program, "gfxClipMask"), int(getRenderState(RS_CLIPPLANEENABLE)));
        v.first = m_clipVersion;
    }
    if (v.second != m_viewportVersion) {
        // Half a pixel in clip units: at 800 pixels the range from -1 to 1 gives 2/800 per pixel,
        // so half of it is 1/800 = 0.00125.
        f->glUniform2f(f->glGetUniformLocation(program, "gfxPixelShift"), 1.0f / m_vpW, 1.0f / m_vpH);
        v.second = m_viewportVersion;
    }
}

// Appends data to a streaming buffer and returns the byte offset where it landed. The buffer stays
// bound to the target, which the draw relies on. The byte count must be above zero, as GL can't
// map an empty range.
size_t Device::streamUpload(unsigned& buf, size_t& cap, size_t& off, unsigned target, const void* data, size_t bytes)
{
    auto* f = m_gl;
    f->glBindBuffer(target, buf);
    // Rounds up to the next multiple of 64: 100 becomes 163 with its low six bits cleared, which
    // is 128.
    const size_t aligned = (off + 63) & ~size_t(63);
    // With a capacity of 1048576, 1000 bytes at 1048000 would end at 1049000, so new storage is
    // taken and writing restarts at 0. The capacity starts at 0, so the first call comes here too.
    // It never shrinks and is at least 1 MiB.
    if (aligned + bytes > cap) {
        // Orphan the storage: the driver keeps the old one alive for draws in flight.
        cap = std::max(cap, std::max<size_t>(bytes, 1 << 20));
        f->glBufferData(target, GLsizeiptr(cap), nullptr, GL_STREAM_DRAW);
        off = 0;
    } else {
        off = aligned;
    }
    // Appending never touches data a queued draw still reads, so no wait is needed.
    void* dst = f->glMapBufferRange(target, GLintptr(off), GLsizeiptr(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    // If mapping fails the data still goes in by the plain call, just with more work for the
    // driver.
    if (dst) {
        std::memcpy(dst, data, bytes);
        f->glUnmapBuffer(target);
    } else {
        f->glBufferSubData(target, GLintptr(off), GLsizeiptr(bytes), data);
    }
    const size_t at = off;
    off += bytes;
    return at;
}

// Points the shader inputs into a buffer. The start of the data is added to each attribute's
// offset, so draws can count their vertices from 0. Stride comes from the caller and not from the
// layout's size.
void Device::bindLayout(const Layout& l, unsigned buffer, size_t baseOffset, int stride)
{
    auto* f = m_gl;
    f->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    unsigned mask = 0;
    for (const Attr& a : l.attrs) {
        mask |= 1u << a.loc;
        f->glVertexAttribPointer(GLuint(a.loc), a.size, a.type, a.norm ? GL_TRUE : GL_FALSE, stride,
                                 reinterpret_cast<const void*>(baseOffset + size_t(a.offset)));
    }
    // Switches only the inputs whose use has changed since the last call. Position, colour and
    // first coordinates give a mask of 1 + 4 + 8 = 13; coming from a layout with normals as well,
    // 15, just input 1 is turned off. m_enabledAttribs is right only while m_vao stays bound.
    for (int i = 0; i < 6; ++i) {
        const bool want = mask & (1u << i), have = m_enabledAttribs & (1u << i);
        if (want && !have)
            f->glEnableVertexAttribArray(GLuint(i));
        else if (!want && have)
            f->glDisableVertexAttribArray(GLuint(i));
    }
    m_enabledAttribs = mask;
    // Missing attributes read as Direct3D's defaults: white diffuse, zero elsewhere.
    if (!(mask & (1u << 2)))
        m_context->functions()->glVertexAttrib4f(2, 1, 1, 1, 1);
}

// The gate every draw except the overlay passes. Recording mode takes a snapshot of the effect;
// otherwise a target, a current context and a willing effect are needed.
bool Device::prepareDraw(Record* rec)
{
    if (!m_activeEffect) {
        qWarning() << "gfx: draw outside an effect pass is ignored";
        return false;
    }
    if (m_mode == Mode::Recording) {
        if (rec)
            m_activeEffect->snapshot(*rec);
        return true;
    }
    if (!m_target || !makeCurrent() || !m_activeEffect->prepareDraw())
        return false;
    // The effect goes first, since glUniform calls write to the program in use and the prelude
    // uniforms follow right after.
    applyRenderStates();
    uploadPreludeUniforms(m_activeEffect->currentProgram());
    return true;
}

// Copies vertices and indices into the record, so the caller may reuse its memory at once. The
// textures are kept as pointers, not as texels. The record is added only once prepareDraw() has
// agreed, so a refused draw leaves no trace.
bool Device::recordDraw(PrimitiveType type, int count, const void* verts, int nverts, int stride, const void* idx,
                        int nidx, bool idx32)
{
    Record r;
    r.kind = Record::Kind::Draw;
    r.primitive = type;
    r.primitiveCount = count;
    r.fvf = m_fvf;
    r.stride = stride;
    if (verts && nverts > 0)
        r.vertices = QByteArray(static_cast<const char*>(verts), nverts * stride);
    if (idx && nidx > 0)
        r.indices = QByteArray(static_cast<const char*>(idx), nidx * (idx32 ? 4 : 2));
    r.indexed32 = idx32;
    for (int i = 0; i < 8; ++i)
        r.stageTextures.push_back(m_stages[i]);
    if (!prepareDraw(&r))
        return false;
    m_records.push_back(std::move(r));
    return true;
}

// Draws from the caller's memory, which is copied into the streaming buffer and free again on
// return. Two triangles as a strip with a stride of 24 send 4 vertices, 96 bytes.
bool Device::drawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, int stride)
{
    const int n = vertexCount(type, primitiveCount);
    if (n <= 0 || !vertices || stride <= 0)
        return false;
    if (m_mode == Mode::Recording) {
        return recordDraw(type, primitiveCount, vertices, n, stride, nullptr, 0, false);
    }
    if (!prepareDraw(nullptr))
        return false;
    const size_t at = streamUpload(m_streamVbo, m_streamVboCap, m_streamVboOff, GL_ARRAY_BUFFER, vertices,
                                   size_t(n) * stride);
    bindLayout(m_layout, m_streamVbo, at, stride);
    m_gl->glDrawArrays(glMode(type), 0, n);
    return true;
}

bool Device::drawIndexedPrimitiveUP(PrimitiveType type, int minVertexIndex, int numVertices, int primitiveCount,
                                    const void* indices, Format indexFormat, const void* vertices, int stride)
{
    const int n = vertexCount(type, primitiveCount);
    const bool i32 = indexFormat == FMT_INDEX32;
    // Indices count from the start of the array, not from minVertexIndex, so everything up to the
    // last vertex used has to be sent: a minimum of 10 with 4 vertices means 14.
    const int nv = minVertexIndex + numVertices;
    if (n <= 0 || !indices || !vertices || stride <= 0 || nv <= 0)
        return false;
    if (m_mode == Mode::Recording) {
        return recordDraw(type, primitiveCount, vertices, nv, stride, indices, n, i32);
    }
    if (!prepareDraw(nullptr))
        return false;
    const size_t at = streamUpload(m_streamVbo, m_streamVboCap, m_streamVboOff, GL_ARRAY_BUFFER, vertices,
                                   size_t(nv) * stride);
    bindLayout(m_layout, m_streamVbo, at, stride);
    // The index buffer binding is part of the bound vertex array, and from there glDrawElements
    // takes it; the pointer argument is then the offset inside it.
    const size_t iat = streamUpload(m_streamIbo, m_streamIboCap, m_streamIboOff, GL_ELEMENT_ARRAY_BUFFER, indices,
                                    size_t(n) * (i32 ? 4 : 2));
    m_gl->glDrawElements(glMode(type), n, i32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(iat));
    return true;
}

// Creates the zeroed memory copy and the GL name. Storage in GL comes later, when a draw finds the
// buffer dirty.
std::unique_ptr<VertexBuffer> Device::createVertexBuffer(int bytes)
{
    if (bytes <= 0)
        return nullptr;
    std::unique_ptr<VertexBuffer> vb(new VertexBuffer);
    vb->m_device = this;
    vb->m_generation = m_generation;
    try {
        vb->m_data.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (m_mode == Mode::Gl) {
        if (!makeCurrent())
            return nullptr;
        m_gl->glGenBuffers(1, &vb->m_buf);
    }
    return vb;
}

// The format fixes the index size for the buffer's life; drawIndexedPrimitive reads it from here.
std::unique_ptr<IndexBuffer> Device::createIndexBuffer(int bytes, Format format)
{
    if (bytes <= 0 || (format != FMT_INDEX16 && format != FMT_INDEX32))
        return nullptr;
    std::unique_ptr<IndexBuffer> ib(new IndexBuffer);
    ib->m_device = this;
    ib->m_generation = m_generation;
    ib->m_format = format;
    try {
        ib->m_data.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (m_mode == Mode::Gl) {
        if (!makeCurrent())
            return nullptr;
        m_gl->glGenBuffers(1, &ib->m_buf);
    }
    return ib;
}

// Streams other than 0 are ignored without a sign. The buffer isn't owned, and its destructor
// clears this setting.
void Device::setStreamSource(int stream, VertexBuffer* vb, int offset, int stride)
{
    if (stream != 0)
        return;
    m_vb = vb;
    m_vbOffset = offset;
    m_vbStride = stride;
}

void Device::setIndices(IndexBuffer* ib) { m_ib = ib; }

bool Device::drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount)
{
    const int n = vertexCount(type, primitiveCount);
    if (!m_vb || n <= 0 || m_vbStride <= 0)
        return false;
    // The whole range must lie inside the buffer. With a stride of 24 and no offset, start vertex
    // 2 begins at byte 48, and 3 listed triangles take 9 * 24 = 216 more, so 264 bytes are needed.
    const size_t first = size_t(m_vbOffset) + size_t(startVertex) * m_vbStride;
    if (first + size_t(n) * m_vbStride > m_vb->m_data.size())
        return false;
    if (m_mode == Mode::Recording) {
        return recordDraw(type, primitiveCount, m_vb->m_data.data() + first, n, m_vbStride, nullptr, 0, false);
    }
    if (!prepareDraw(nullptr))
        return false;
    // The whole copy goes up at the first draw after a lock; further draws reuse what GL has.
    if (m_vb->m_dirty) {
        m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vb->m_buf);
        m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vb->m_data.size()), m_vb->m_data.data(), GL_DYNAMIC_DRAW);
        m_vb->m_dirty = false;
    }
    // The start vertex is already contained in the byte offset, which is why the draw itself
    // begins at 0.
    bindLayout(m_layout, m_vb->m_buf, first, m_vbStride);
    m_gl->glDrawArrays(glMode(type), 0, n);
    return true;
}

bool Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, int minIndex, int numVertices, int startIndex,
                                  int primitiveCount)
{
    (void)minIndex;
    (void)numVertices;
    const int n = vertexCount(type, primitiveCount);
    if (!m_vb || !m_ib || n <= 0 || m_vbStride <= 0)
        return false;
    const bool i32 = m_ib->m_format == FMT_INDEX32;
    const size_t isz = i32 ? 4 : 2;
    // Checked in bytes: 6 indices of 16 bits from position 6 need (6 + 6) * 2 = 24.
    if ((size_t(startIndex) + n) * isz > m_ib->m_data.size())
        return false;
    if (m_mode == Mode::Recording) {
        return recordDraw(type, primitiveCount, m_vb->m_data.data() + m_vbOffset, int((m_vb->m_data.size() - m_vbOffset) / m_vbStride),
                   m_vbStride, m_ib->m_data.data() + startIndex * isz, n, i32);
    }
    if (!prepareDraw(nullptr))
        return false;
    if (m_vb->m_dirty) {
        m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vb->m_buf);
        m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vb->m_data.size()), m_vb->m_data.data(), GL_DYNAMIC_DRAW);
        m_vb->m_dirty = false;
    }
    // The base vertex is left out of this offset, because the draw call below adds it to each
    // index: index 5 with a base of 100 fetches vertex 105.
    bindLayout(m_layout, m_vb->m_buf, size_t(m_vbOffset), m_vbStride);
    // Bound before the dirty check, since the upload goes to whatever buffer sits on this target.
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ib->m_buf);
    if (m_ib->m_dirty) {
        m_gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_ib->m_data.size()), m_ib->m_data.data(), GL_DYNAMIC_DRAW);
        m_ib->m_dirty = false;
    }
    m_gl->glDrawElementsBaseVertex(glMode(type), n, i32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(startIndex * isz), baseVertex);
    return true;
}

// Makes a texture in one of five formats, or returns null. The context is made current first
// because Texture2D::create() calls GL without asking.
std::unique_ptr<Texture2D> Device::createTexture(int width, int height, Format format)
{
    if (width <= 0 || height <= 0
        || (format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8 && format != FMT_A8B8G8R8 && format != FMT_R32F
            && format != FMT_D24X8))
        return nullptr;
    if (!m_valid || !makeCurrent())
        return nullptr;
    // The constructor already registers the texture with the device. If create() fails, the
    // destructor takes it out again on the way back.
    std::unique_ptr<Texture2D> t(new Texture2D(this, width, height, format));
    if (!t->create())
        return nullptr;
    return t;
}

// Admits exactly the three formats texelFormat() has an answer for; another one would silently be
// treated as four-byte colour.
std::unique_ptr<VolumeTexture> Device::createVolumeTexture(int width, int height, int depth, Format format)
{
    if (width <= 0 || height <= 0 || depth <= 0
        || (format != FMT_R32F && format != FMT_L16 && format != FMT_A8R8G8B8))
        return nullptr;
    if (!m_valid || !makeCurrent())
        return nullptr;
    std::unique_ptr<VolumeTexture> t(new VolumeTexture(this, width, height, depth, format));
    if (!t->create())
        return nullptr;
    return t;
}

// Makes a surface in plain memory. It needs no context and is unaffected by a reset.
std::unique_ptr<Surface> Device::createOffscreenPlainSurface(int width, int height, Format format)
{
    if (width <= 0 || height <= 0 || bytesPerPixel(format) == 0)
        return nullptr;
    std::unique_ptr<Surface> s(new Surface);
    s->m_w = width;
    s->m_h = height;
    s->m_format = format;
    try {
        // Four bytes are set aside per pixel whatever the format, while lockRect() computes its
        // pitch from the format's own size.
        s->m_data.assign(size_t(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return s;
}

// Reads the back buffer into a memory surface of the same size and four bytes per pixel. It waits
// until the drawing so far is done. In recording mode it reports success and leaves the surface as
// it was.
bool Device::getRenderTargetData(Surface* renderTarget, Surface* dest)
{
    if (!renderTarget || !dest || !renderTarget->isBackBuffer() || dest->isBackBuffer())
        return false;
    SwapChain* sc = renderTarget->swapChain();
    if (dest->m_w != sc->width() || dest->m_h != sc->height() || bytesPerPixel(dest->m_format) != 4)
        return false;
    if (m_mode == Mode::Recording)
        return true;
    if (sc->m_generation != m_generation || !makeCurrent())
        return false;
    auto* f = m_gl;
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, sc->m_fbo);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the address below would be taken as an offset into it.
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Row 0 of our framebuffer is the top row, as the caller expects it in memory.
    f->glReadPixels(0, 0, sc->width(), sc->height(), GL_BGRA, GL_UNSIGNED_BYTE, dest->m_data.data());
    // Only the read side was moved, so only that is put back.
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target ? m_target->swapChain()->m_fbo : 0);
    return f->glGetError() == GL_NO_ERROR;
}

// Draws lines, labels and the like with the device's own program, so no effect has to be active.
// Vertices must have the fixed 24 byte form, whatever format or declaration is set. Overlays
// aren't recorded: recording mode returns false.
bool Device::drawOverlay(PrimitiveType type, int primitiveCount, const void* vertices, int mode, unsigned texture,
                         quint32 pattern, bool antialias)
{
    const int n = vertexCount(type, primitiveCount);
    if (m_mode == Mode::Recording || n <= 0 || !m_target || !makeCurrent())
        return false;
    auto* f = m_gl;
    // On top of everything, blended, unclipped. Only what differs from the
    // context's state is sent: every re-sent state or uniform makes the
    // driver copy its state for the draw, which costs more than the draw.
    const std::pair<RenderStateType, quint32> overlayStates[] = {
        {RS_ZENABLE, 0}, {RS_ZWRITEENABLE, 0}, {RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, BLEND_SRCALPHA},
        {RS_DESTBLEND, BLEND_INVSRCALPHA}, {RS_CULLMODE, CULL_NONE}, {RS_CLIPPLANEENABLE, 0}};
    applyRenderStates(overlayStates, int(std::size(overlayStates)));
    useProgram(m_overlayProgram);
    OverlayUniforms& u = m_overlayUniforms;
    // First use in this context: the locations are looked up, and the two uniforms that never
    // change are set once and for all. createContext() empties the cache, so a new program that
    // gets the old number is still noticed.
    if (u.program != m_overlayProgram) {
        u = OverlayUniforms{};
        u.program = m_overlayProgram;
        u.mode = f->glGetUniformLocation(m_overlayProgram, "overlayMode");
        u.pattern = f->glGetUniformLocation(m_overlayProgram, "overlayPattern");
        u.antialias = f->glGetUniformLocation(m_overlayProgram, "overlayAntialias");
        u.pixelShift = f->glGetUniformLocation(m_overlayProgram, "gfxPixelShift");
        f->glUniform1i(f->glGetUniformLocation(m_overlayProgram, "gfxClipMask"), 0);
        f->glUniform1i(f->glGetUniformLocation(m_overlayProgram, "overlayTex"), 0);
    }
    if (u.viewportVersion != m_viewportVersion) {
        f->glUniform2f(u.pixelShift, 1.0f / m_vpW, 1.0f / m_vpH);
        u.viewportVersion = m_viewportVersion;
    }
    if (u.lastMode != mode)
        f->glUniform1i(u.mode, u.lastMode = mode);
    // All 32-bit values are possible patterns, so none could stand for not yet sent; hence the
    // separate flag.
    if (!u.patternSet || u.lastPattern != pattern) {
        f->glUniform1ui(u.pattern, u.lastPattern = pattern);
        u.patternSet = true;
    }
    if (u.lastAntialias != int(antialias))
        f->glUniform1i(u.antialias, u.lastAntialias = int(antialias));
    // Unit 0 gets the texture even in the modes that don't sample it, since the shader's sampler
    // points there.
    bindTextureUnit(0, GL_TEXTURE_2D, texture, 0);
    Layout l;
    // Position, colour and first coordinates at bytes 0, 12 and 16. This layout is passed to
    // bindLayout alone, so m_layout stays as the caller set it.
    l.attrs = {{0, 3, GL_FLOAT, false, 0}, {2, GL_BGRA, GL_UNSIGNED_BYTE, true, 12}, {3, 2, GL_FLOAT, false, 16}};
    l.size = kOverlayStride;
    const size_t at = streamUpload(m_streamVbo, m_streamVboCap, m_streamVboOff, GL_ARRAY_BUFFER, vertices,
                                   size_t(n) * kOverlayStride);
    bindLayout(l, m_streamVbo, at, kOverlayStride);
    f->glDrawArrays(glMode(type), 0, n);
    return true;
}

// Text put before every vertex shader. Its locations must agree with layoutFromFVF, layoutFromDecl
// and drawOverlay, and shaders must end in gfxEmit to land correctly. For depth, 2z - w maps z = 0
// to -1 and z = w to w, GL's near and far ends. Negating y puts the top edge, y = 1, at GL's row
// 0. The clip distances use the position before any of this.
QByteArray Device::vertexPrelude()
{
    return QByteArray(R"(#version 330 core
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec3 inTex0;
layout(location = 4) in vec3 inTangent;
layout(location = 5) in vec3 inTex1;
out float gl_ClipDistance[6];
uniform vec4 gfxClipPlanes[6];
uniform int gfxClipMask;
uniform vec2 gfxPixelShift;
// Takes a Direct3D clip-space position: clip distances first, then Direct3D's
// pixel centres, the top-left origin of our framebuffer and GL's depth range.
void gfxEmit(vec4 p)
{
    for (int i = 0; i < 6; ++i)
        gl_ClipDistance[i] = ((gfxClipMask >> i) & 1) != 0 ? dot(gfxClipPlanes[i], p) : 1.0;
    gl_Position = vec4(p.x + gfxPixelShift.x * p.w, -p.y + gfxPixelShift.y * p.w, 2.0 * p.z - p.w, p.w);
}
vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
)");
}

// Put before every fragment shader; the colour has to be written to fragColor.
QByteArray Device::fragmentPrelude()
{
    return QByteArray(R"(#version 330 core
out vec4 fragColor;
vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
)");
}

// Compiles both stages with their preludes and links them. The result is the program's name, owned
// by the caller, or 0 with the messages added to the log if one was given.
unsigned Device::compileProgram(const QByteArray& vs, const QByteArray& fs, QString* log)
{
    if (!m_gl || !makeCurrent())
        return 0;
    auto* f = m_gl;
    // GL may give a new program the number of a deleted one. If the cache still held it,
    // useProgram() would take the new one for already in use.
    invalidateBindings();
    auto compile = [&](GLenum type, const QByteArray& body, const char* what) -> GLuint {
        // The #line directive restarts counting after the prelude, so error messages name lines of
        // the caller's own text.
        const QByteArray src = (type == GL_VERTEX_SHADER ? vertexPrelude() : fragmentPrelude()) + "#line 1 1\n" + body;
        GLuint s = f->glCreateShader(type);
        const char* p = src.constData();
        f->glShaderSource(s, 1, &p, nullptr);
        f->glCompileShader(s);
        GLint ok = 0;
        f->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            f->glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
            // At least one byte, so that the text is usable even if the driver reports an empty
            // log.
            QByteArray buf(std::max(1, len), 0);
            f->glGetShaderInfoLog(s, len, nullptr, buf.data());
            if (log)
                *log += QString("%1 shader: %2").arg(what, QString::fromUtf8(buf.constData()));
            f->glDeleteShader(s);
            return 0;
        }
        return s;
    };
    // Both stages are compiled before either is judged, so the log can hold the errors of both.
    GLuint v = compile(GL_VERTEX_SHADER, vs, "vertex");
    GLuint fr = compile(GL_FRAGMENT_SHADER, fs, "fragment");
    if (!v || !fr) {
        if (v)
            f->glDeleteShader(v);
        if (fr)
            f->glDeleteShader(fr);
        return 0;
    }
    GLuint prog = f->glCreateProgram();
    f->glAttachShader(prog, v);
    f->glAttachShader(prog, fr);
    f->glLinkProgram(prog);
    // An attached shader is merely marked here and disappears with its program, so nobody has to
    // keep track of it.
    f->glDeleteShader(v);
    f->glDeleteShader(fr);
    GLint ok = 0;
    f->glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        f->glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        QByteArray buf(std::max(1, len), 0);
        f->glGetProgramInfoLog(prog, len, nullptr, buf.data());
        if (log)
            *log += QString("link: %1").arg(QString::fromUtf8(buf.constData()));
        f->glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// ---------------------------------------------------------------- helpers

unsigned queryVideoMemoryMB(Device* device)
{
    // Zero is the answer for unknown, here and when none of the three queries below works.
    if (!device || device->isRecording() || !device->gl() || !device->makeCurrent())
        return 0;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    auto* f = device->gl();
    while (f->glGetError() != GL_NO_ERROR) {}
    // The second query fills four values, of which the first is used, so the array must have room
    // for them all.
    GLint kb[4] = {0, 0, 0, 0};
    if (ctx->hasExtension("GL_NVX_gpu_memory_info")) {
        f->glGetIntegerv(0x9047 /* dedicated video memory, KiB */, kb);
        // From KiB to MiB: 8388608 becomes 8192.
        if (f->glGetError() == GL_NO_ERROR && kb[0] > 0)
            return unsigned(kb[0] / 1024);
    }
    // This figure is what is free at the moment, not the size of the memory, so it can differ
    // between calls.
    if (ctx->hasExtension("GL_ATI_meminfo")) {
        f->glGetIntegerv(0x87FC /* texture free memory, KiB */, kb);
        if (f->glGetError() == GL_NO_ERROR && kb[0] > 0)
            return unsigned(kb[0] / 1024);
    }
    // Mesa's renderer query lives in GLX; the pointer is null where it doesn't exist.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        using QueryFn = int (*)(int, unsigned*);
        auto fn = reinterpret_cast<QueryFn>(ctx->getProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned mb = 0;
        if (fn && fn(0x8187 /* video memory, MiB */, &mb))
            return mb;
    }
    return 0;
}

// Writes a surface to an image file, first fetching the pixels if it is a back buffer, which can't
// be locked. A back buffer of a recording device has none and gives false.
bool saveSurface(Surface* surface, const QString& path, ImageFileFormat format)
{
    if (!surface || path.isEmpty())
        return false;
    SurfaceDesc d = surface->desc();
    QImage img;
    std::unique_ptr<Surface> copy;
    if (surface->isBackBuffer()) {
        // Read the back buffer through a system-memory copy.
        Device* dev = surface->swapChain()->device();
        if (!dev || dev->isRecording())
            return false;
        copy = dev->createOffscreenPlainSurface(d.width, d.height, FMT_X8R8G8B8);
        if (!copy || !dev->getRenderTargetData(surface, copy.get()))
            return false;
        surface = copy.get();
        d = surface->desc();
    }
    // R32F also has four bytes per pixel, but they are a float and would come out as meaningless
    // colours.
    if (bytesPerPixel(d.format) != 4 || d.format == FMT_R32F)
        return false;
    LockedRect lr;
    if (!surface->lockRect(&lr, LOCK_READONLY))
        return false;
    // The constructor merely wraps the surface's memory; copy() gives the image pixels of its own
    // before the lock ends. RGB32 ignores the alpha byte, so partly transparent pixels are saved
    // opaque.
    img = QImage(static_cast<const uchar*>(lr.bits), d.width, d.height, lr.pitch, QImage::Format_RGB32).copy();
    surface->unlockRect();
    const char* fmt = format == ImageFileFormat::Jpg ? "JPG" : (format == ImageFileFormat::Bmp ? "BMP" : "PNG");
    // Written beside and renamed whole: a stop never leaves a cut-off image.
    QSaveFile file(path);
    // The steps are chained so that commit() is reached only after a complete encoding; otherwise
    // the file at the path stays as it was. JPG is saved at quality 95, and -1 leaves the others
    // at Qt's default.
    return file.open(QIODevice::WriteOnly) && img.save(&file, fmt, format == ImageFileFormat::Jpg ? 95 : -1)
        && file.commit();
}

} // namespace gfx
