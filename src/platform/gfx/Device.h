#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <map>
#include <set>
#include <memory>
#include <vector>

class QWindow;
class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFunctions_3_3_Core;

namespace gfx {

class Device;
class Effect;
class SwapChain;

// What the recording device keeps of each call, in order.
struct Record
{
    enum class Kind { Draw, Text, Line, RenderState, ClipPlane, Clear, Present };
    Kind kind = Kind::Draw;

    // Draw
    QString technique;
    int pass = -1;
    PrimitiveType primitive = PT_TRIANGLELIST;
    int primitiveCount = 0;
    quint32 fvf = 0;
    int stride = 0;
    QByteArray vertices;
    QByteArray indices;
    bool indexed32 = false;
    std::map<QString, std::vector<float>> params;
    std::map<QString, const void*> paramTextures;
    std::vector<const void*> stageTextures;

    // Text
    QString text;
    Rect rect;
    quint32 flags = 0;
    Color color = 0;
    QString fontFace;
    int fontHeight = 0;
    int fontWeight = 0;
    bool fontBold = false;

    // Line
    std::vector<Vec2> points;
    std::vector<Vec3> points3;
    bool transformed = false;
    Matrix matrix;
    float width = 0;
    quint32 pattern = 0;
    float patternScale = 1;
    bool antialias = false;

    // RenderState / ClipPlane
    int state = 0;
    quint32 value = 0;
    int planeIndex = 0;
    Plane plane;
};

// Base of textures that can sit in a stage or an effect sampler.
class BaseTexture
{
public:
    virtual ~BaseTexture();
    Device* device() const { return m_device; }
    Format format() const { return m_format; }
    unsigned glTexture() const { return m_tex; }
    virtual bool is3D() const = 0;

protected:
    BaseTexture(Device* d, Format f);
    bool alive() const;
    QPointer<Device> m_device;
    quint64 m_generation = 0;
    Format m_format;
    unsigned m_tex = 0;
    friend class Device;
};

// 2D texture with a CPU copy of its texels (Direct3D's managed pool).
class Texture2D : public BaseTexture
{
public:
    ~Texture2D() override;
    bool is3D() const override { return false; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    SurfaceDesc levelDesc() const { return {m_w, m_h, m_format}; }
    bool lockRect(LockedRect* out, quint32 flags = 0);
    bool unlockRect();

private:
    friend class Device;
    Texture2D(Device* d, int w, int h, Format f);
    bool create();
    int m_w, m_h;
    std::vector<unsigned char> m_data;
    bool m_locked = false;
    bool m_readOnlyLock = false;
};

// 3D texture. A lock streams through a transfer buffer and keeps no
// permanent second copy of the texels.
class VolumeTexture : public BaseTexture
{
public:
    ~VolumeTexture() override;
    bool is3D() const override { return true; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    int depth() const { return m_d; }
    bool lockBox(LockedBox* out, quint32 flags = 0);
    bool unlockBox();
    // Writes `count` whole slices from `firstSlice` on, tightly packed in the
    // texture's format, straight from the caller's memory: no transfer buffer
    // of the whole volume. False on a dead device or a GL error.
    bool writeSlices(int firstSlice, int count, const void* texels);
    // What a shader sampling this texture reads, as a value the texels stand
    // for: value = (sampled - zero) * scale. FMT_L16 holds value + 32768.
    float valueScale() const { return m_format == FMT_L16 ? 65535.0f : 1.0f; }
    float valueZero() const { return m_format == FMT_L16 ? float(32768.0 / 65535.0) : 0.0f; }
    // Changes whenever texels are written; unique over all volume textures of the run,
    // so that data derived from the texels can tell a new study from the old one.
    quint64 contentVersion() const { return m_contentVersion; }

private:
    friend class Device;
    VolumeTexture(Device* d, int w, int h, int depth, Format f);
    bool create();
    int m_w, m_h, m_d;
    std::vector<unsigned char> m_cpu; // recording device only
    unsigned m_pbo = 0;
    quint64 m_contentVersion = 0;
    bool m_locked = false;
    bool m_readOnlyLock = false;
};

// A back buffer (view of a swap chain's framebuffer) or an off-screen
// system-memory surface.
class Surface
{
public:
    ~Surface();
    SurfaceDesc desc() const;
    bool lockRect(LockedRect* out, quint32 flags = LOCK_READONLY);
    bool unlockRect();
    bool isBackBuffer() const { return m_swapChain != nullptr; }
    SwapChain* swapChain() const { return m_swapChain; }

private:
    friend class Device;
    friend class SwapChain;
    Surface() = default;
    SwapChain* m_swapChain = nullptr;
    int m_w = 0, m_h = 0;
    Format m_format = FMT_UNKNOWN;
    std::vector<unsigned char> m_data;
};

class VertexBuffer
{
public:
    ~VertexBuffer();
    int size() const { return int(m_data.size()); }
    bool lock(int offset, int size, void** out, quint32 flags = 0);
    bool unlock();
    const unsigned char* data() const { return m_data.data(); }

private:
    friend class Device;
    VertexBuffer() = default;
    QPointer<Device> m_device;
    quint64 m_generation = 0;
    unsigned m_buf = 0;
    std::vector<unsigned char> m_data;
    bool m_dirty = true;
};

class IndexBuffer
{
public:
    ~IndexBuffer();
    int size() const { return int(m_data.size()); }
    Format format() const { return m_format; }
    bool lock(int offset, int size, void** out, quint32 flags = 0);
    bool unlock();

private:
    friend class Device;
    IndexBuffer() = default;
    QPointer<Device> m_device;
    quint64 m_generation = 0;
    unsigned m_buf = 0;
    Format m_format = FMT_INDEX16;
    std::vector<unsigned char> m_data;
    bool m_dirty = true;
};

class VertexDeclaration
{
public:
    const std::vector<VertexElement>& elements() const { return m_elements; }

private:
    friend class Device;
    std::vector<VertexElement> m_elements;
};

// One view's back buffer: a framebuffer with its own depth buffer, drawn
// into the view's window on present. It keeps the last frame.
class SwapChain
{
public:
    ~SwapChain();
    int width() const { return m_w; }
    int height() const { return m_h; }
    QWindow* window() const { return m_window; }
    Device* device() const { return m_device; }
    Surface* getBackBuffer(int index = 0);
    // Draws into the window and swaps without waiting; false when nothing reached the screen.
    bool present();

private:
    friend class Device;
    SwapChain() = default;
    QPointer<Device> m_device;
    quint64 m_generation = 0;
    QPointer<QWindow> m_window;
    int m_w = 0, m_h = 0;
    unsigned m_fbo = 0, m_color = 0, m_depth = 0;
    Surface m_backBuffer;
};

// The one rendering device. Render states, clip planes, vertex format,
// stage textures and the current effect pass are device-wide.
class Device : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Gl, Recording };

    // Default surface format the device and every view window share (3.3 core).
    static void installDefaultFormat();

    explicit Device(Mode mode = Mode::Gl, QObject* parent = nullptr);
    ~Device() override;

    bool isValid() const { return m_valid; }
    bool isRecording() const { return m_mode == Mode::Recording; }
    quint64 generation() const { return m_generation; }

    CoopLevel testCooperativeLevel() const;
    void simulateLoss();
    // Rebuilds the context. Objects made before become dead and must be re-created.
    bool reset();

    std::unique_ptr<SwapChain> createAdditionalSwapChain(QWindow* window, int width, int height);
    // An off-screen chain that draws straight into color (FMT_A8R8G8B8, of
    // the chain's size), without a depth buffer: what is drawn is sampled
    // without a copy. The texture must outlive the chain.
    std::unique_ptr<SwapChain> createTextureSwapChain(Texture2D* color);
    bool setRenderTarget(int index, Surface* backBuffer);
    Surface* getRenderTarget() const;
    // The current target's depth buffer into a FMT_D24X8 texture of its size,
    // for passes that test against the depth of what was drawn before.
    bool copyDepthToTexture(Texture2D* dest);
    // The current target's colour into a FMT_A8R8G8B8 texture of its size, on
    // the GPU, for a pass that draws a picture made off screen; the texture's
    // CPU copy (what a lock returns) is left as it was.
    bool copyColorToTexture(Texture2D* dest);
    // The reverse: a FMT_A8R8G8B8 texture of the current target's size into
    // its colour, on the GPU (a picture kept by copyColorToTexture put back).
    bool copyTextureToColor(Texture2D* source);
    void clear(Color argb, float z = 1.0f, bool target = true, bool zbuffer = true);
    // Opaque pixels (bytes R, G, B, A, top row first, rows pitch pixels apart)
    // put straight into the current target's colour, width x height of them
    // from (x, y) of the viewport's upper left corner: what a quad drawing them
    // there without a blend leaves, at the cost of a copy rather than a pass.
    // False (nothing written) on a recording device, a target drawing into a
    // texture of its own, or a rectangle that leaves the target.
    bool writeTargetPixels(int x, int y, int width, int height, const quint32* pixels, int pitch);
    void setViewport(int x, int y, int width, int height, float minZ = 0.f, float maxZ = 1.f);
    void beginScene() {}
    void endScene();

    void setRenderState(RenderStateType state, quint32 value);
    quint32 getRenderState(RenderStateType state) const;
    bool setClipPlane(int index, const Plane& plane);
    Plane getClipPlane(int index) const;

    void setFVF(quint32 fvf);
    quint32 getFVF() const { return m_fvf; }
    std::unique_ptr<VertexDeclaration> createVertexDeclaration(const std::vector<VertexElement>& elements);
    void setVertexDeclaration(VertexDeclaration* decl);

    void setTexture(int stage, BaseTexture* texture);
    BaseTexture* getTexture(int stage) const;

    bool drawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, int stride);
    bool drawIndexedPrimitiveUP(PrimitiveType type, int minVertexIndex, int numVertices, int primitiveCount,
                                const void* indices, Format indexFormat, const void* vertices, int stride);
    std::unique_ptr<VertexBuffer> createVertexBuffer(int bytes);
    std::unique_ptr<IndexBuffer> createIndexBuffer(int bytes, Format format);
    void setStreamSource(int stream, VertexBuffer* vb, int offset, int stride);
    void setIndices(IndexBuffer* ib);
    VertexBuffer* streamSource() const { return m_vb; }
    IndexBuffer* indices() const { return m_ib; }
    bool drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount);
    bool drawIndexedPrimitive(PrimitiveType type, int baseVertex, int minIndex, int numVertices, int startIndex,
                              int primitiveCount);

    // A failed allocation returns null so that the caller's fallback runs.
    std::unique_ptr<Texture2D> createTexture(int width, int height, Format format);
    std::unique_ptr<VolumeTexture> createVolumeTexture(int width, int height, int depth, Format format);
    std::unique_ptr<Surface> createOffscreenPlainSurface(int width, int height, Format format);
    bool getRenderTargetData(Surface* renderTarget, Surface* dest);

    const std::vector<Record>& records() const { return m_records; }
    void clearRecords() { m_records.clear(); }

    // Presents to top and the windows inside it held back while a cover
    // keeps the screen as it was: a held present draws nothing and is owed.
    // A present that reaches the window pays what it owed.
    void holdPresentsIn(QWindow* top);
    void releasePresents() { m_presentsHeldIn = nullptr; }
    bool presentsHeld() const { return m_presentsHeldIn != nullptr; }
    // The frames held back and not presented since, presented now.
    void presentOwed();
    // A present to this window is owed.
    bool owesPresent(const QWindow* window) const;
    int owedPresentCount() const { return int(m_owedPresents.size()); }

    // Presents that reached each window, counted at the swap, since the last reset.
    int presentsTo(const QWindow* window) const;
    int totalPresents() const;
    void resetPresentCounts() { m_presents.clear(); }

signals:
    // A frame reached the window (after the swap).
    void presented(QWindow* window);

public:

    // --- used by Effect, Font and LineDrawer ---
    QOpenGLFunctions_3_3_Core* gl() const { return m_gl; }
    bool makeCurrent();
    void setActivePass(Effect* effect);
    Effect* activeEffect() const { return m_activeEffect; }
    void setRenderStateQuiet(RenderStateType state, quint32 value);
    void record(Record r);
    bool isLiveTexture(const BaseTexture* t) const { return t && m_liveTextures.count(t) != 0; }
    void registerTexture(const BaseTexture* t, bool live);
    int viewportWidth() const { return m_vpW; }
    int viewportHeight() const { return m_vpH; }
    // Internal overlay draw in the D3D clip space of the target: vertices are
    // position(3) colour(BGRA) uv(2), 24 bytes; mode 0 colour, 1 text texture, 2 patterned line.
    bool drawOverlay(PrimitiveType type, int primitiveCount, const void* vertices, int mode, unsigned texture,
                     quint32 pattern, bool antialias);
    // Skips binds the context already has; anything binding behind its back invalidates.
    void useProgram(unsigned program);
    void bindTextureUnit(int unit, unsigned target, unsigned texture, unsigned sampler);
    void invalidateBindings();
    unsigned compileProgram(const QByteArray& vs, const QByteArray& fs, QString* log);
    static QByteArray vertexPrelude();
    static QByteArray fragmentPrelude();

private:
    struct Attr { int loc; int size; unsigned type; bool norm; int offset; };
    struct Layout { std::vector<Attr> attrs; int size = 0; };
    Layout layoutFromFVF(quint32 fvf) const;
    Layout layoutFromDecl(const VertexDeclaration* d) const;
    const Layout& currentLayout() const { return m_layout; }
    bool createContext();
    void destroyContext();
    bool prepareDraw(Record* rec);
    // Sends the states that differ from the context's; overrides stand in for the device's values.
    void applyRenderStates(const std::pair<RenderStateType, quint32>* overrides = nullptr, int overrideCount = 0);
    void bindLayout(const Layout& l, unsigned buffer, size_t baseOffset, int stride);
    size_t streamUpload(unsigned& buf, size_t& cap, size_t& off, unsigned target, const void* data, size_t bytes);
    bool recordDraw(PrimitiveType type, int count, const void* verts, int nverts, int stride, const void* idx,
                    int nidx, bool idx32);
    void uploadPreludeUniforms(unsigned program);
    void bindTexturesForEffect();
    // One blit between the current target's buffer and a texture of its size
    // and format; toTarget: from the texture into the target.
    bool copyTargetToTexture(Texture2D* texture, Format format, unsigned attachment, unsigned bufferBit,
                             unsigned& fbo, bool toTarget = false);

    Mode m_mode;
    bool m_valid = false;
    bool m_lost = false;
    quint64 m_generation = 1;
    QOpenGLContext* m_context = nullptr;
    QOffscreenSurface* m_offscreen = nullptr;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    unsigned m_vao = 0;
    unsigned m_streamVbo = 0, m_streamIbo = 0;
    unsigned m_depthCopyFbo = 0, m_colorCopyFbo = 0;
    // Views release and re-create their swap chain at every render; the
    // framebuffer a window's chain released is kept for its next one of the
    // same size, so that a frame does not allocate and clear two buffers of
    // the view's size again.
    struct SpareFramebuffer
    {
        QPointer<QWindow> window;
        const QWindow* key = nullptr;
        int w = 0, h = 0;
        unsigned fbo = 0, color = 0, depth = 0;
    };
    std::vector<SpareFramebuffer> m_spareFramebuffers;
    void spareFramebuffer(SpareFramebuffer spare);
    bool takeSpareFramebuffer(QWindow* window, int w, int h, unsigned& fbo, unsigned& color, unsigned& depth);
    // A chain of the device not yet drawing anywhere, and the last step of
    // making a framebuffer: whether it is complete, the target's bound again.
    std::unique_ptr<SwapChain> newSwapChain(QWindow* window, int width, int height);
    bool framebufferMade();
    void deleteFramebuffer(const SpareFramebuffer& spare);
    void dropSpareFramebuffers();
    size_t m_streamVboCap = 0, m_streamVboOff = 0, m_streamIboCap = 0, m_streamIboOff = 0;
    unsigned m_overlayProgram = 0;
    // The present's: a swap chain's picture drawn into its window.
    unsigned m_pictureProgram = 0, m_pictureVao = 0;
    int m_pictureRowsLocation = -1;
    void drawPicture(unsigned picture, int width, int height, int windowHeight);
    // What the overlay program's uniforms hold, so that a draw sends only changes.
    struct OverlayUniforms
    {
        unsigned program = 0;
        int mode = -1, pattern = -1, antialias = -1, pixelShift = -1;
        quint64 viewportVersion = 0;
        int lastMode = -1, lastAntialias = -1;
        quint32 lastPattern = 0;
        bool patternSet = false;
    };
    OverlayUniforms m_overlayUniforms;

    std::map<int, quint32> m_states;
    std::map<int, quint32> m_appliedStates;
    Plane m_clipPlanes[6];
    quint64 m_clipVersion = 1;
    quint32 m_fvf = 0;
    VertexDeclaration* m_decl = nullptr;
    Layout m_layout;
    BaseTexture* m_stages[8] = {};
    VertexBuffer* m_vb = nullptr;
    int m_vbOffset = 0, m_vbStride = 0;
    IndexBuffer* m_ib = nullptr;
    Effect* m_activeEffect = nullptr;
    Surface* m_target = nullptr;
    int m_vpX = 0, m_vpY = 0, m_vpW = 1, m_vpH = 1;
    quint64 m_viewportVersion = 1;
    unsigned m_enabledAttribs = 0;
    std::map<unsigned, std::pair<quint64, quint64>> m_preludeVersions; // program -> (clip, viewport)
    unsigned m_boundProgram = ~0u;
    unsigned m_unitTexture[16];
    unsigned m_unitTarget[16];
    unsigned m_unitSampler[16];
    std::vector<Record> m_records;
    std::set<const BaseTexture*> m_liveTextures;
    std::map<const QWindow*, int> m_presents;
    QPointer<QWindow> m_presentsHeldIn;
    std::vector<QPointer<QWindow>> m_owedPresents;
    friend class SwapChain;
};

// Largest dedicated video memory known to the driver in MiB; 0 when unknown.
unsigned queryVideoMemoryMB(Device* device);

// Writes a surface as JPEG, BMP or PNG; false when the file can't be written.
bool saveSurface(Surface* surface, const QString& path, ImageFileFormat format);

} // namespace gfx
