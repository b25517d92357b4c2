/*
 * Draws small known pictures through the GL device and checks the pixels that come back, along
 * with refusals, state defaults, device loss and window output. A typical test makes a chain with
 * begin() or createAdditionalSwapChain(), sets effect parameters by name, calls draw() with a
 * technique and pass, then copies the back buffer out with readBack() and compares chosen pixels.
 * s_device and s_effect are not local to a test body, so what one test leaves bound or enabled can
 * reach another. That is why bodies end by unbinding local textures and buffers, switching
 * clipping off or restoring a matrix.
 */
#include "GlFixture.h"

#include <QDir>
#include <QOpenGLFunctions_3_3_Core>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>

using namespace gfx;
using namespace gfxtest;

namespace {

// Position followed by a three-part texture coordinate, 24 bytes without padding. That is the
// stride passed with FVF_XYZ | FVF_TEX1 | FVF_TEXCOORDSIZE3(0), so a new field would have to
// change both.
struct XyzTex { float x, y, z, u, v, w; };

// Compares red, green and blue within tol and leaves alpha out, so a test that cares about alpha
// must look at it itself. The checks are EXPECTs: a wrong pixel is reported with its position and
// the test goes on. Pass a tol of 0 where the bytes must match exactly.
void expectColor(const Readback& rb, int x, int y, int r, int g, int b, int tol = 3)
{
    const Pixel p = rb.at(x, y);
    EXPECT_NEAR(p.r, r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tol) << "at " << x << "," << y;
}

// Full-window quad as a fan in clip coordinates.
const Vec3 kQuad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};

} // namespace

// The three colour bytes all differ, so a swap of red and blue or a wrong channel offset cannot
// pass unnoticed.
TEST_F(GlTest, ClearReadsBackTheBytes)
{
    ViewWidget w(40, 30);
    auto sc = begin(w, 0xFF060708);
    ASSERT_TRUE(sc);
    const Readback rb = readBack(*s_device, *sc);
    ASSERT_EQ(rb.w, 40);
    // Forty pixels of four bytes make 160; rows may be padded beyond that, so the pitch is only
    // bounded from below.
    ASSERT_GE(rb.pitch, 160);
    // The first pixel, the last one (39, 29) and one in the middle: a wrong pitch or row count
    // would show at the far corner.
    for (auto [x, y] : {std::pair{0, 0}, {39, 29}, {20, 15}}) {
        const Pixel p = rb.at(x, y);
        EXPECT_EQ(p.b, 0x08);
        EXPECT_EQ(p.g, 0x07);
        EXPECT_EQ(p.r, 0x06);
    }
}

// Views make their chain again at every render: frames alternating between
// two windows and sizes each show only what they cleared and drew, the depth
// of an earlier frame included.
TEST_F(GlTest, ChainsMadeAgainEachFrameShowOnlyTheirOwnFrame)
{
    ViewWidget a(40, 30), b(40, 30);
    // Both quads cover the whole target and differ only in depth, 0.2 against 0.8, so the colour
    // left at a pixel tells which one won the depth test.
    const Vec3 nearQuad[4] = {{-1, 1, 0.2f}, {1, 1, 0.2f}, {1, -1, 0.2f}, {-1, -1, 0.2f}};
    const Vec3 farQuad[4] = {{-1, 1, 0.8f}, {1, 1, 0.8f}, {1, -1, 0.8f}, {-1, -1, 0.8f}};
    struct Frame { ViewWidget* view; QSize size; Color clear; bool nearFirst; };
    // The order matters. View a draws a near quad in the first frame and only a far one in the
    // third, so a surviving depth of 0.2 would hide the green quad there. The fourth frame shrinks
    // a to 24 x 18 and the sixth returns it to 40 x 30, which covers a change of size both ways.
    const Frame frames[] = {
        {&a, {40, 30}, 0xFF102030, true},  {&b, {40, 30}, 0xFF405060, false}, {&a, {40, 30}, 0xFF708090, false},
        {&a, {24, 18}, 0xFF112233, true},  {&b, {40, 30}, 0xFF445566, true},  {&a, {40, 30}, 0xFF778899, false},
        {&a, {40, 30}, 0xFF0A0B0C, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(QString("%1 %2x%3").arg(f.view == &a ? "a" : "b").arg(f.size.width()).arg(f.size.height()).toStdString());
        auto sc = s_device->createAdditionalSwapChain(f.view->windowHandle(), f.size.width(), f.size.height());
        ASSERT_TRUE(sc);
        s_device->setRenderTarget(0, sc->getBackBuffer(0));
        s_device->clear(f.clear, 1.0f);
        // Read once before anything is drawn, so a picture left from an earlier frame is told
        // apart from a fault in the quads that follow.
        Readback rb = readBack(*s_device, *sc);
        ASSERT_EQ(rb.w, f.size.width());
        expectColor(rb, f.size.width() / 2, f.size.height() / 2, (f.clear >> 16) & 0xFF, (f.clear >> 8) & 0xFF,
                    f.clear & 0xFF, 0);
        // A far quad after a near one stays hidden; alone it shows, whatever
        // an earlier frame left in the depth buffer.
        s_effect->setVector("LineColor", Vec4(1, 0, 0, 1));
        // With the near quad first, red at 0.2 stays and the later green at 0.8 fails the depth
        // test, giving (255, 0, 0). Without it, green meets the cleared depth of 1 and gives (0,
        // 255, 0).
        if (f.nearFirst)
            draw("Mesh", 0, PT_TRIANGLEFAN, 2, nearQuad, 12, FVF_XYZ);
        s_effect->setVector("LineColor", Vec4(0, 1, 0, 1));
        draw("Mesh", 0, PT_TRIANGLEFAN, 2, farQuad, 12, FVF_XYZ);
        rb = readBack(*s_device, *sc);
        expectColor(rb, 3, 3, f.nearFirst ? 255 : 0, f.nearFirst ? 0 : 255, 0);
        // The chain is destroyed at the end of each turn of the loop, so its back buffer is taken
        // off the device first.
        s_device->setRenderTarget(0, nullptr);
    }
}

// Clip coordinates map to this 64 x 48 target as column (x + 1) * 32 and row (1 - y) * 24. The
// triangle therefore has its corners at (0, 0), (32, 0) and (0, 24), and the marker runs from (48,
// 0) to (64, 12).
TEST_F(GlTest, MeshTriangleLandsTopLeftAndMarkerTopRight)
{
    ViewWidget w(64, 48);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    // Red triangle over the top-left quadrant.
    const Vec3 tri[3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
    // The Mesh pass takes its colour from this parameter, while the BackGround pass below takes it
    // from the vertices, so the test covers both sources.
    s_effect->setVector("LineColor", Vec4(1, 0, 0, 1));
    draw("Mesh", 0, PT_TRIANGLELIST, 1, tri, 12, FVF_XYZ);
    // Green corner marker through per-vertex colour: proves orientation and BGRA order.
    const XyzColor marker[4] = {{0.5f, 1, 0, 0xFF00FF00}, {1, 1, 0, 0xFF00FF00}, {1, 0.5f, 0, 0xFF00FF00}, {0.5f, 0.5f, 0, 0xFF00FF00}};
    // Sixteen bytes a vertex: twelve of position, then the packed colour. The FVF flags must
    // describe the same layout.
    draw("BackGround", 0, PT_TRIANGLEFAN, 2, marker, 16, FVF_XYZ | FVF_DIFFUSE);
    const Readback rb = readBack(*s_device, *sc);
    expectColor(rb, 2, 2, 255, 0, 0);
    // Close to the hypotenuse, where column / 32 + row / 24 reaches 1: (28, 2) gives about 0.96
    // and is inside, while (30, 20) below gives about 1.77 and is outside.
    expectColor(rb, 28, 2, 255, 0, 0);
    expectColor(rb, 2, 20, 255, 0, 0);
    expectColor(rb, 30, 20, 0, 0, 0); // beyond the hypotenuse
    expectColor(rb, 60, 2, 0, 255, 0);
    expectColor(rb, 60, 45, 0, 0, 0);
    expectColor(rb, 2, 45, 0, 0, 0);
    // Exact quadrant edges: the marker covers columns 48..63 and rows 0..11.
    expectColor(rb, 48, 11, 0, 255, 0);
    // One column left of the marker and, on the next line, one row below it. A picture shifted by
    // a single pixel fails here even though the checks in the middle of the shapes would still
    // pass.
    expectColor(rb, 47, 5, 0, 0, 0);
    expectColor(rb, 55, 12, 0, 0, 0);
}

// The plane x = 0 falls at column (0 + 1) * 32 = 32, the border between columns 31 and 32.
// Checking both sides of it on the top, middle and bottom rows shows that the cut is vertical and
// exact to the pixel.
TEST_F(GlTest, ClipPlaneRemovesExactlyTheNegativeHalf)
{
    ViewWidget w(64, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    s_device->setClipPlane(0, Plane(1, 0, 0, 0)); // keep x >= 0
    s_device->setRenderState(RS_CLIPPLANEENABLE, 1);
    s_effect->setVector("LineColor", Vec4(1, 1, 1, 1));
    draw("Mesh", 0, PT_TRIANGLEFAN, 2, kQuad, 12, FVF_XYZ);
    // Clipping is state of the shared device and would cut the left half out of later draws if it
    // stayed on.
    s_device->setRenderState(RS_CLIPPLANEENABLE, 0);
    const Readback rb = readBack(*s_device, *sc);
    for (int y : {0, 16, 31}) {
        expectColor(rb, 0, y, 0, 0, 0);
        expectColor(rb, 31, y, 0, 0, 0);
        expectColor(rb, 32, y, 255, 255, 255);
        expectColor(rb, 63, y, 255, 255, 255);
    }
}

// Draws the two halves of the target within one open pass, first from plain arrays and then from
// buffers. Each half has its own colour, so a failure tells which path broke and whether the
// second draw still used the vertices of the first.
TEST_F(GlTest, IndexedDrawsFromUserMemoryAndBuffers)
{
    ViewWidget w(32, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    s_effect->setVector("LineColor", Vec4(0, 0, 1, 1));
    // Left half from user memory with 16-bit indices.
    const Vec3 left[4] = {{-1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {-1, -1, 0}};
    // Two triangles share the diagonal from vertex 0 to vertex 2, so four vertices are enough. The
    // same order is used again for the 32-bit indices.
    const quint16 idx16[6] = {0, 1, 2, 0, 2, 3};
    s_device->setFVF(FVF_XYZ);
    s_effect->setTechnique("Mesh");
    s_effect->begin(nullptr, 0);
    s_effect->beginPass(0);
    EXPECT_TRUE(s_device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, idx16, FMT_INDEX16, left, 12));
    // Right half from buffers with 32-bit indices and a declaration whose stride skips a tangent.
    struct V { float x, y, z; float t[3]; };
    // Four vertices of 24 bytes, 96 in all: twelve for the position and twelve for the tangent,
    // which the declaration below places at offset 12.
    auto vb = s_device->createVertexBuffer(4 * sizeof(V));
    auto ib = s_device->createIndexBuffer(6 * 4, FMT_INDEX32);
    ASSERT_TRUE(vb && ib);
    void* p = nullptr;
    ASSERT_TRUE(vb->lock(0, 0, &p, LOCK_DISCARD));
    // The nines are a trap: read with a stride of 12 instead of 24, the second vertex would be (9,
    // 9, 9) and the right half would not be covered as expected.
    const V right[4] = {{0, 1, 0, {9, 9, 9}}, {1, 1, 0, {9, 9, 9}}, {1, -1, 0, {9, 9, 9}}, {0, -1, 0, {9, 9, 9}}};
    std::memcpy(p, right, sizeof(right));
    vb->unlock();
    ASSERT_TRUE(ib->lock(0, 0, &p, LOCK_DISCARD));
    const quint32 idx32[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(p, idx32, sizeof(idx32));
    ib->unlock();
    auto decl = s_device->createVertexDeclaration({{0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0}, {12, DECLTYPE_FLOAT3, DECLUSAGE_TANGENT, 0}});
    s_device->setVertexDeclaration(decl.get());
    s_device->setStreamSource(0, vb.get(), 0, sizeof(V));
    s_device->setIndices(ib.get());
    s_effect->setVector("LineColor", Vec4(0, 1, 0, 1));
    // The colour changes while the pass is still open, so it is committed before the next draw;
    // the blue half already drawn must keep its colour.
    s_effect->commitChanges();
    EXPECT_TRUE(s_device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2));
    s_effect->endPass();
    s_effect->end();
    const Readback rb = readBack(*s_device, *sc);
    expectColor(rb, 3, 16, 0, 0, 255);
    expectColor(rb, 28, 16, 0, 255, 0);
    // The buffers and the declaration are locals that die at the end of the test, so the device
    // lets go of them here.
    s_device->setStreamSource(0, nullptr, 0, 0);
    s_device->setIndices(nullptr);
    s_device->setVertexDeclaration(nullptr);
}

// Quads at the same depth must all pass the depth test, which needs a comparison that accepts
// equality. With a strict one only the first slab would be blended.
TEST_F(GlTest, FiveSlabQuadsAtOneDepthAllComposite)
{
    ViewWidget w(32, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    auto vol = s_device->createVolumeTexture(4, 4, 4, FMT_R32F);
    // Both legend entries are opaque white, so whatever value the volume gives, the colour looked
    // up is white and the result depends on the blending alone.
    auto legend = s_device->createTexture(2, 1, FMT_A8R8G8B8);
    ASSERT_TRUE(vol && legend);
    LockedBox box;
    ASSERT_TRUE(vol->lockBox(&box, LOCK_DISCARD));
    for (int i = 0; i < 64; ++i)
        static_cast<float*>(box.bits)[i] = 1.0f;
    vol->unlockBox();
    LockedRect lr;
    ASSERT_TRUE(legend->lockRect(&lr, 0));
    static_cast<quint32*>(lr.bits)[0] = 0xFFFFFFFF;
    static_cast<quint32*>(lr.bits)[1] = 0xFFFFFFFF;
    legend->unlockRect();
    s_effect->setTexture("TexVolume", vol.get());
    s_effect->setTexture("TexLegend", legend.get());
    // Lower bound, upper bound and the reciprocal of their distance, as the other volume test also
    // fills it with 0, 1000 and 1 / 1000. The third part has to follow when the bounds change.
    s_effect->setVector("Range", Vec4(0, 1, 1, 0));
    s_effect->setFloat("fVolumeAlpha", 0.3f);
    s_effect->setFloat("brightness", 0);
    s_effect->setFloat("contrast", 1);
    const XyzTex q[4] = {{-1, 1, 0.5f, 0, 0, 0.5f}, {1, 1, 0.5f, 1, 0, 0.5f}, {1, -1, 0.5f, 1, 1, 0.5f}, {-1, -1, 0.5f, 0, 1, 0.5f}};
    for (int k = 0; k < 5; ++k)
        draw("Volume", 0, PT_TRIANGLEFAN, 2, q, 24, FVF_XYZ | FVF_TEX1 | FVF_TEXCOORDSIZE3(0));
    const Readback rb = readBack(*s_device, *sc);
    // Each slab blends 0.3 of white over the target and leaves 0.7 of the darkness. After five,
    // 0.7^5 = 0.168 is left, so 255 * 0.832 gives 212. Four slabs would give about 194, well
    // outside the tolerance of 4.
    const int expected = int(std::lround(255 * (1 - std::pow(0.7, 5))));
    expectColor(rb, 16, 16, expected, expected, expected, 4);
    // The effect outlives the two local textures, so it must not keep pointing at them.
    s_effect->setTexture("TexVolume", nullptr);
    s_effect->setTexture("TexLegend", nullptr);
}

// Fills a 32-voxel cube with a ball of radius 10 around 15.5, the middle of the index range 0..31,
// and draws the slice at half depth. This checks the slice and row layout of a lock as well as the
// path from value through range and legend to colour.
TEST_F(GlTest, VolumeSliceThroughSphereIsBrightInsideDarkOutside)
{
    ViewWidget w(64, 64);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    const int n = 32;
    auto vol = s_device->createVolumeTexture(n, n, n, FMT_R32F);
    auto legend = s_device->createTexture(256, 1, FMT_A8R8G8B8);
    ASSERT_TRUE(vol && legend);
    LockedBox box;
    ASSERT_TRUE(vol->lockBox(&box, LOCK_DISCARD));
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y) {
            // The pitches are in bytes, hence the step through char* before the cast to float.
            // Using them keeps the fill right even when rows or slices are padded.
            float* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + z * box.slicePitch + y * box.rowPitch);
            for (int x = 0; x < n; ++x) {
                const float dx = x - 15.5f, dy = y - 15.5f, dz = z - 15.5f;
                row[x] = std::sqrt(dx * dx + dy * dy + dz * dz) < 10 ? 1000.f : 0.f;
            }
        }
    vol->unlockBox();
    // A lock without discard hands back the current texels.
    ASSERT_TRUE(vol->lockBox(&box, LOCK_READONLY));
    // Texel (16, 16, 16) lies half a voxel from the centre on each axis, about 0.87 away and so
    // inside the ball. Texel (0, 0, 0) is about 26.8 away and stays 0.
    const float* centre = reinterpret_cast<const float*>(static_cast<char*>(box.bits) + 16 * box.slicePitch + 16 * box.rowPitch) + 16;
    EXPECT_EQ(*centre, 1000.f);
    EXPECT_EQ(*static_cast<const float*>(box.bits), 0.f);
    vol->unlockBox();
    LockedRect lr;
    ASSERT_TRUE(legend->lockRect(&lr, 0));
    for (int i = 0; i < 256; ++i)
        static_cast<quint32*>(lr.bits)[i] = 0xFF000000u | quint32(i) * 0x010101u;
    legend->unlockRect();
    s_effect->setTexture("TexVolume", vol.get());
    s_effect->setTexture("TexLegend", legend.get());
    // Value 1000 scales to 1 and takes the bright end of the ramp, value 0 the black end, which
    // gives the bright and dark thresholds below.
    s_effect->setVector("Range", Vec4(0, 1000, 1.0f / 1000, 0));
    s_effect->setFloat("fVolumeAlpha", 1.0f);
    const XyzTex q[4] = {{-1, 1, 0.5f, 0, 0, 0.5f}, {1, 1, 0.5f, 1, 0, 0.5f}, {1, -1, 0.5f, 1, 1, 0.5f}, {-1, -1, 0.5f, 0, 1, 0.5f}};
    draw("Volume", 0, PT_TRIANGLEFAN, 2, q, 24, FVF_XYZ | FVF_TEX1 | FVF_TEXCOORDSIZE3(0));
    const Readback rb = readBack(*s_device, *sc);
    EXPECT_GT(rb.at(32, 32).r, 240);
    EXPECT_GT(rb.at(32, 16).r, 200); // 5 voxels from the centre
    EXPECT_LT(rb.at(2, 2).r, 10);
    EXPECT_LT(rb.at(32, 2).r, 10);   // 15 voxels from the centre
    s_effect->setTexture("TexVolume", nullptr);
    s_effect->setTexture("TexLegend", nullptr);
}

// Pass 0 of Tech reads its picture from device stage 0 rather than from a named effect parameter,
// so the texture is set on the device itself.
TEST_F(GlTest, SharpenPassReadsStageZeroWithoutShifting)
{
    ViewWidget w(16, 16);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    // A copy with one grey column: pass 0 must keep it in place and raise its contrast.
    auto tex = s_device->createTexture(16, 16, FMT_A8R8G8B8);
    ASSERT_TRUE(tex);
    LockedRect lr;
    ASSERT_TRUE(tex->lockRect(&lr, LOCK_DISCARD));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<quint32*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] = x == 5 ? 0xFF808080u : 0xFF404040u;
    tex->unlockRect();
    s_device->setTexture(0, tex.get());
    // The size of one texel in a 16-texel picture; both steps must follow the texture's size.
    s_effect->setFloat("_dx", 1.0f / 16);
    s_effect->setFloat("_dy", 1.0f / 16);
    struct V { float x, y, z, u, v; };
    // Strip order is top left, bottom left, top right, bottom right, so the two triangles share
    // the middle pair. At 20 bytes a vertex this matches FVF_XYZ | FVF_TEX1.
    const V strip[4] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}};
    draw("Tech", 0, PT_TRIANGLESTRIP, 2, strip, 20, FVF_XYZ | FVF_TEX1);
    s_device->setTexture(0, nullptr);
    const Readback rb = readBack(*s_device, *sc);
    // Column 5 must rise from 128 to above 168 and its neighbour, column 4, fall from 64 to below
    // 44. Column 10 has only equal neighbours and stays near 64. A picture shifted by one column
    // would put the bright value in the wrong place.
    EXPECT_GT(rb.at(5, 8).r, 0x80 + 40);
    EXPECT_LT(rb.at(4, 8).r, 0x40 - 20);
    EXPECT_NEAR(rb.at(10, 8).r, 0x40, 2);
}

// Draws and presents two windows in turn, then checks both the back buffers and the screen. The
// windows differ in width and colour, so a picture that reached the wrong one is noticed.
TEST_F(GlTest, TwoViewsKeepTheirOwnPictures)
{
    ViewWidget a(32, 24), b(48, 24);
    // Side by side: the screen shows each window's own picture only where none lies over it.
    b.move(a.x() + a.width() + 16, a.y());
    // Lets the window system carry out the move before anything is presented.
    QCoreApplication::processEvents();
    auto sa = begin(a, 0xFFFF0000);
    ASSERT_TRUE(sa);
    const Vec3 corner[3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
    s_effect->setVector("LineColor", Vec4(0, 1, 0, 1));
    draw("Mesh", 0, PT_TRIANGLELIST, 1, corner, 12, FVF_XYZ);
    sa->present();
    auto sb = begin(b, 0xFF0000FF);
    ASSERT_TRUE(sb);
    sb->present();
    // Both chains are read after both presents, so presenting must keep a back buffer's content,
    // and drawing B must not have touched A.
    const Readback ra = readBack(*s_device, *sa), rbb = readBack(*s_device, *sb);
    expectColor(ra, 2, 2, 0, 255, 0, 0);
    expectColor(ra, 30, 22, 255, 0, 0, 0);
    expectColor(rbb, 40, 5, 0, 0, 255, 0);
    // What present put on the screen.
    QCoreApplication::processEvents();
    // Grabbed from the screen rather than read from the chain: this is the only part of the test
    // that sees what present() really delivered.
    const QImage shownA = QGuiApplication::primaryScreen()->grabWindow(a.winId()).toImage();
    const QImage shownB = QGuiApplication::primaryScreen()->grabWindow(b.winId()).toImage();
    ASSERT_FALSE(shownA.isNull());
    EXPECT_EQ(QColor(shownA.pixel(2, 2)), QColor(0, 255, 0)); // the top-left corner stays on top
    EXPECT_EQ(QColor(shownA.pixel(30, 22)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shownB.pixel(40, 5)), QColor(0, 0, 255));
    // Rendering A again leaves B untouched.
    s_device->setRenderTarget(0, sa->getBackBuffer(0));
    // A turns completely green, including the part that was red, while B must still read blue.
    s_device->clear(0xFF00FF00);
    sa->present();
    expectColor(readBack(*s_device, *sb), 40, 5, 0, 0, 255, 0);
    expectColor(readBack(*s_device, *sa), 5, 5, 0, 255, 0, 0);
}

// Present puts the picture on the window pixel for pixel, the right way up
// and opaque where blending left partial alpha, at the window's top when the
// window is taller than the chain; the device's states, clip planes and
// viewport still hold for the next draw.
TEST_F(GlTest, PresentShowsEveryPixelAndLeavesTheDeviceAsItWas)
{
    ViewWidget w(37, 29);
    const int cw = 37, ch = 23; // the chain is shorter than its window
    auto sc = s_device->createAdditionalSwapChain(w.windowHandle(), cw, ch);
    ASSERT_TRUE(sc);
    ASSERT_TRUE(s_device->setRenderTarget(0, sc->getBackBuffer(0)));
    // Gives each position its own expected colour. Red is x * 6, at most 216, and green is y * 11,
    // at most 242, so neither overflows its byte, and a shift or flip changes them. Blue is masked
    // because its sum passes 255. Every third diagonal has an alpha of 0x40, which must not darken
    // the window.
    const auto pattern = [](int x, int y) {
        const quint32 alpha = (x + y) % 3 == 0 ? 0x40u : 0xFFu;
        return alpha << 24 | quint32(x * 6) << 16 | quint32(y * 11) << 8 | quint32((x * 7 + y * 13) & 0xFF);
    };
    auto picture = s_device->createTexture(cw, ch, FMT_A8R8G8B8);
    ASSERT_TRUE(picture);
    LockedRect lr;
    ASSERT_TRUE(picture->lockRect(&lr, LOCK_DISCARD));
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            reinterpret_cast<quint32*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] = pattern(x, y);
    picture->unlockRect();
    // Puts the pattern into the back buffer without a draw, so effect and blending have no say in
    // the bytes that present() starts from.
    ASSERT_TRUE(s_device->copyTextureToColor(picture.get()));

    // What a view's drawing leaves in force: a clip plane, depth, a viewport of a part.
    s_device->setClipPlane(0, Plane(1, 0, 0, 0)); // keep x >= 0 of the viewport
    s_device->setRenderState(RS_CLIPPLANEENABLE, 1);
    // Present must ignore this viewport and the clip plane: if it obeyed them, only part of the
    // window would show the pattern.
    s_device->setViewport(0, 0, 20, 10);
    ASSERT_TRUE(sc->present());
    QCoreApplication::processEvents();
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage();
    ASSERT_EQ(shown.size(), QSize(37, 29));
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // Rows 23 to 28 lie below the chain and must be black. Alpha is masked off on both
            // sides, since only the visible colour counts.
            const QRgb want = y < ch ? pattern(x, y) & 0xFFFFFFu : 0u;
            // Counts each wrong pixel but describes only the first five, so a picture that is
            // wrong throughout does not flood the log.
            if ((shown.pixel(x, y) & 0xFFFFFFu) != want && ++wrong <= 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << (shown.pixel(x, y) & 0xFFFFFFu)
                              << " for " << want;
        }
    EXPECT_EQ(wrong, 0);
    // The back buffer still holds the frame.
    const Readback kept = readBack(*s_device, *sc);
    // The last pixel of the chain: red 216, green 242 and blue (252 + 286) & 0xFF = 26.
    expectColor(kept, 36, 22, 36 * 6, 22 * 11, (36 * 7 + 22 * 13) & 0xFF, 0);

    // The next draw: a quad at depth 0.5 over a depth of 1, then one behind it.
    s_device->clear(0xFF000000, 1.0f);
    s_effect->setVector("LineColor", Vec4(1, 1, 1, 1));
    draw("Mesh", 0, PT_TRIANGLEFAN, 2, kQuad, 12, FVF_XYZ);
    // Presenting between the two quads is the point: the depth of 0.5 just written, the depth
    // test, the clip plane and the viewport must all survive it.
    ASSERT_TRUE(sc->present());
    const Vec3 behind[4] = {{-1, 1, 0.8f}, {1, 1, 0.8f}, {1, -1, 0.8f}, {-1, -1, 0.8f}};
    s_effect->setVector("LineColor", Vec4(1, 0, 0, 1));
    draw("Mesh", 0, PT_TRIANGLEFAN, 2, behind, 12, FVF_XYZ);
    s_device->setRenderState(RS_CLIPPLANEENABLE, 0);
    const Readback rb = readBack(*s_device, *sc);
    // Within a viewport 20 columns wide, x = 0 falls at column 10, so column 4 is clipped and
    // column 15 is kept.
    expectColor(rb, 4, 5, 0, 0, 0);        // the clip plane's negative half
    expectColor(rb, 15, 5, 255, 255, 255); // in front, kept by the depth test
    expectColor(rb, 15, 15, 0, 0, 0);      // outside the viewport
    expectColor(rb, 25, 5, 0, 0, 0);
}

// Saves the back buffer after it was presented and reads the files back with Qt, so the
// orientation and channel order of the written image are checked by a decoder outside the device
// code.
TEST_F(GlTest, JpegFromBackBufferDecodesToTheFrameAfterPresent)
{
    ViewWidget w(64, 48);
    auto sc = begin(w, 0xFF2040C0);
    ASSERT_TRUE(sc);
    const Vec3 tri[3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
    s_effect->setVector("LineColor", Vec4(1, 1, 0, 1));
    draw("Mesh", 0, PT_TRIANGLELIST, 1, tri, 12, FVF_XYZ);
    sc->present();
    QTemporaryDir dir;
    const QString jpg = dir.filePath("capture.jpg");
    ASSERT_TRUE(saveSurface(sc->getBackBuffer(0), jpg, ImageFileFormat::Jpg));
    QImage img(jpg);
    ASSERT_EQ(img.size(), QSize(64, 48));
    const QColor tl = img.pixelColor(4, 4), br = img.pixelColor(56, 40);
    // JPEG is lossy, so colours may be off by 12. The points lie well inside the flat areas, away
    // from the triangle's edge, where the error would be larger.
    EXPECT_NEAR(tl.red(), 255, 12);
    EXPECT_NEAR(tl.green(), 255, 12);
    EXPECT_NEAR(tl.blue(), 0, 12);
    EXPECT_NEAR(br.red(), 0x20, 12);
    EXPECT_NEAR(br.green(), 0x40, 12);
    EXPECT_NEAR(br.blue(), 0xC0, 12);
    ASSERT_TRUE(saveSurface(sc->getBackBuffer(0), dir.filePath("c.png"), ImageFileFormat::Png));
    // PNG keeps the bytes, so the colour has to match exactly.
    EXPECT_EQ(QImage(dir.filePath("c.png")).pixelColor(56, 40), QColor(0x20, 0x40, 0xC0));
    ASSERT_TRUE(saveSurface(sc->getBackBuffer(0), dir.filePath("c.bmp"), ImageFileFormat::Bmp));
    // The folder does not exist: saving reports failure and does not count as done.
    EXPECT_FALSE(saveSurface(sc->getBackBuffer(0), dir.filePath("missing/x.jpg"), ImageFileFormat::Jpg));
}

TEST_F(GlTest, DirectXDefaultStatesAndEffectRestoresWhatItsPassesChange)
{
    // A device of its own, because s_device may already carry states changed by other tests.
    Device dev(Device::Mode::Recording);
    EXPECT_EQ(dev.getRenderState(RS_ZENABLE), 1u);
    EXPECT_EQ(dev.getRenderState(RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(dev.getRenderState(RS_ZFUNC), quint32(CMP_LESSEQUAL));
    EXPECT_EQ(dev.getRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(dev.getRenderState(RS_CULLMODE), quint32(CULL_CCW));
    EXPECT_EQ(dev.getRenderState(RS_LIGHTING), 1u);
    // The GL device: BackGround turns z off inside its pass and end() brings it back.
    s_device->setRenderState(RS_ZENABLE, 1);
    s_effect->setTechnique("BackGround");
    s_effect->begin(nullptr, 0);
    s_effect->beginPass(0);
    EXPECT_EQ(s_device->getRenderState(RS_ZENABLE), 0u);
    s_effect->endPass();
    s_effect->end();
    EXPECT_EQ(s_device->getRenderState(RS_ZENABLE), 1u);
}

// Uses its own device instead of the fixture's, since a simulated loss would pull the objects out
// from under the other tests. It follows the whole cycle: Ok, loss, NotReset, reset(), Ok, and
// then real drawing on the device that was reset.
TEST(GlDeviceLoss, SimulatedLossIsNotResetAndResetRebuilds)
{
    // The default format has to be in place before the device and the window are made.
    Device::installDefaultFormat();
    Device dev;
    ASSERT_TRUE(dev.isValid());
    EXPECT_EQ(dev.testCooperativeLevel(), CoopLevel::Ok);
    ViewWidget w(16, 16);
    // Made before the loss and held across the reset, to be released only afterwards.
    auto before = dev.createAdditionalSwapChain(w.windowHandle(), 16, 16);
    ASSERT_TRUE(before);
    dev.simulateLoss();
    EXPECT_EQ(dev.testCooperativeLevel(), CoopLevel::NotReset);
    ASSERT_TRUE(dev.reset());
    EXPECT_EQ(dev.testCooperativeLevel(), CoopLevel::Ok);
    before.reset(); // an object of the lost device goes away harmlessly
    QString err;
    // Loading the effect anew shows that shaders can be compiled on the device after the reset.
    auto fx = Effect::createFromFile(&dev, Effect::effectPath("solvaneViewer.asm", effectDir()), &err);
    ASSERT_TRUE(fx) << err.toStdString();
    auto sc = dev.createAdditionalSwapChain(w.windowHandle(), 16, 16);
    ASSERT_TRUE(sc);
    dev.setRenderTarget(0, sc->getBackBuffer(0));
    dev.clear(0xFF112233);
    const Readback rb = readBack(dev, *sc);
    EXPECT_EQ(rb.at(8, 8).r, 0x11);
    EXPECT_EQ(rb.at(8, 8).b, 0x33);
}

// The amount may be unknown, so 0 passes too; the bound of 1 << 22 MB, about four million, only
// catches nonsense such as a wrapped negative number. A recording device must answer exactly 0.
TEST(GlVideoMemory, AnswersANumberOrZero)
{
    Device::installDefaultFormat();
    Device dev;
    ASSERT_TRUE(dev.isValid());
    const unsigned mb = queryVideoMemoryMB(&dev);
    EXPECT_LT(mb, 1u << 22);
    RecordProperty("video_memory_mb", int(mb));
    Device rec(Device::Mode::Recording);
    EXPECT_EQ(queryVideoMemoryMB(&rec), 0u);
}

// Checks that whole-number coordinates light exactly the intended pixel and not its neighbour, for
// a point and for a horizontal and a vertical line.
TEST_F(GlTest, PixelSpacePointsAndLinesThroughViewProjLandOnTheirPixels)
{
    const int w = 32, h = 16;
    ViewWidget view(w, h);
    auto sc = begin(view);
    ASSERT_TRUE(sc);
    // matViewProj maps pixels, y counted from the bottom edge, onto the window.
    Matrix vp = identity();
    // Vectors multiply from the left, so the shift sits in the fourth row. For the point (10, 5),
    // x becomes 10 * 2 / 32 - 1 = -0.375 and y becomes 5 * 2 / 16 - 1 = -0.375.
    vp._11 = 2.f / w;
    vp._22 = 2.f / h;
    vp._41 = -1.f;
    vp._42 = -1.f;
    s_effect->setMatrix("matViewProj", vp);
    s_effect->setVector("LineColor", Vec4(1, 1, 1, 1));
    const Vec3 point[1] = {{10, 5, 0}};
    draw("Mesh", 1, PT_POINTLIST, 1, point, 12, FVF_XYZ);
    const Vec3 segs[4] = {{0, 2, 0}, {32, 2, 0}, {20, 0, 0}, {20, 16, 0}};
    draw("Mesh", 1, PT_LINELIST, 2, segs, 12, FVF_XYZ);
    const Readback rb = readBack(*s_device, *sc);
    // Readback rows count from the top, so height 5 is row 16 - 5 = 11. The dark neighbours to the
    // left and above rule out a point that is too big or shifted.
    EXPECT_EQ(rb.at(10, h - 5).r, 255);
    EXPECT_EQ(rb.at(9, h - 5).r, 0);
    EXPECT_EQ(rb.at(10, h - 6).r, 0);
    EXPECT_EQ(rb.at(5, h - 2).r, 255);
    EXPECT_EQ(rb.at(5, h - 3).r, 0);
    EXPECT_EQ(rb.at(20, 3).r, 255);
    EXPECT_EQ(rb.at(21, 3).r, 0);
    // The other tests give their vertices in clip coordinates and rely on this matrix being the
    // identity.
    s_effect->setMatrix("matViewProj", identity());
}

// Uses four different texels, so a vertical flip, a mirrored row and swapped channels each give a
// different wrong picture.
TEST_F(GlTest, TextureRowZeroIsTheTopWhereTexCoordVIsZero)
{
    ViewWidget w(32, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    auto tex = s_device->createTexture(2, 2, FMT_A8R8G8B8);
    ASSERT_TRUE(tex);
    LockedRect lr;
    ASSERT_TRUE(tex->lockRect(&lr, 0));
    const quint32 texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<char*>(lr.bits) + y * lr.pitch, texels[y], 8);
    // Unlocking reports whether the texels reached the texture, so its result is checked before
    // anything is read back.
    ASSERT_TRUE(tex->unlockRect());
    // A lock without discard sees what was written.
    ASSERT_TRUE(tex->lockRect(&lr, LOCK_READONLY));
    // One pitch down from the start is the first texel of the second row, which was written as
    // blue.
    EXPECT_EQ(*reinterpret_cast<const quint32*>(static_cast<char*>(lr.bits) + lr.pitch), 0xFF0000FFu);
    tex->unlockRect();
    s_effect->setTexture("TexColor", tex.get());
    struct V { float x, y, z, u, v; };
    const V quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
    draw("Mesh", 9, PT_TRIANGLEFAN, 2, quad, 20, FVF_XYZ | FVF_TEX1);
    s_effect->setTexture("TexColor", nullptr);
    const Readback rb = readBack(*s_device, *sc);
    expectColor(rb, 1, 1, 255, 0, 0, 8);
    expectColor(rb, 30, 1, 0, 255, 0, 8);
    expectColor(rb, 1, 30, 0, 0, 255, 8);
    expectColor(rb, 30, 30, 255, 255, 255, 8);
}

namespace {

// Two by two texels: red, green over blue, white.
std::unique_ptr<Texture2D> quadrantsTexture(Device& dev)
{
    auto tex = dev.createTexture(2, 2, FMT_A8R8G8B8);
    LockedRect lr;
    // A null result stands for a failure at any step, creation, lock or unlock, so callers must
    // check it before use.
    if (!tex || !tex->lockRect(&lr, 0))
        return nullptr;
    const quint32 texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<char*>(lr.bits) + y * lr.pitch, texels[y], 8);
    return tex->unlockRect() ? std::move(tex) : nullptr;
}

// Twenty bytes, the stride given to each draw that uses the two quads below.
struct TexVertex { float x, y, z, u, v; };
// A quad over the target with the texture across it, and the same read with
// Direct3D's pixel centres (a half-texel offset reads each texel of a 32 x 32
// texture whole).
const TexVertex kTexturedQuad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
// Half a texel is 1 / 64. With it, pixel column x reads u = (x + 0.5) / 32, the middle of texel x;
// without it the read falls on the border of two texels and filtering could mix them.
constexpr float kHalf32 = 0.5f / 32;
const TexVertex kTexelQuad32[4] = {{-1, 1, 0.5f, kHalf32, kHalf32}, {1, 1, 0.5f, 1 + kHalf32, kHalf32},
                                   {1, -1, 0.5f, 1 + kHalf32, 1 + kHalf32}, {-1, -1, 0.5f, kHalf32, 1 + kHalf32}};

} // namespace

// A picture drawn off screen, copied into a texture and drawn from it onto a
// view, comes out as it was drawn: top row first, not shifted.
TEST_F(GlTest, ColourCopiedIntoATextureDrawsBackAsItWas)
{
    auto quadrants = quadrantsTexture(*s_device);
    ASSERT_TRUE(quadrants);

    // No window is given: the chain exists only to be drawn into and read.
    auto offscreen = s_device->createAdditionalSwapChain(nullptr, 32, 32);
    ASSERT_TRUE(offscreen);
    ASSERT_TRUE(s_device->setRenderTarget(0, offscreen->getBackBuffer(0)));
    s_device->clear(0xFF000000, 1.0f);
    s_effect->setTexture("TexColor", quadrants.get());
    draw("Mesh", 9, PT_TRIANGLEFAN, 2, kTexturedQuad, 20, FVF_XYZ | FVF_TEX1);
    auto copy = s_device->createTexture(32, 32, FMT_A8R8G8B8);
    auto small = s_device->createTexture(16, 16, FMT_A8R8G8B8);
    auto single = s_device->createTexture(32, 32, FMT_R32F);
    ASSERT_TRUE(copy && small && single);
    // A refused copy returns false instead of scaling or converting: the texture must match the
    // target in both size and format.
    EXPECT_FALSE(s_device->copyColorToTexture(small.get())) << "another size";
    EXPECT_FALSE(s_device->copyColorToTexture(single.get())) << "another format";
    ASSERT_TRUE(s_device->copyColorToTexture(copy.get()));

    ViewWidget w(32, 32);
    // The grey clear is a colour the picture does not contain, so a quad that fails to draw is not
    // mistaken for a correct one.
    auto sc = begin(w, 0xFF202020);
    ASSERT_TRUE(sc);
    s_effect->setTexture("TexColor", copy.get());
    draw("Mesh", 9, PT_TRIANGLEFAN, 2, kTexelQuad32, 20, FVF_XYZ | FVF_TEX1);
    s_effect->setTexture("TexColor", nullptr);
    const Readback rb = readBack(*s_device, *sc);
    // The off-screen chain is read only now, after the view was drawn, and serves as the
    // reference, so it must still hold its picture.
    const Readback drawn = readBack(*s_device, *offscreen);
    ASSERT_EQ(rb.w, drawn.w);
    // Confirms that the reference itself is right; otherwise two equally blank pictures would
    // compare as equal below.
    expectColor(drawn, 2, 2, 255, 0, 0);
    expectColor(drawn, 29, 29, 255, 255, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Pixel p = drawn.at(x, y);
            expectColor(rb, x, y, p.r, p.g, p.b, 1);
        }
}

// A chain drawing straight into a texture: what it draws is there to draw
// from, with no copy, the right way up; only a live colour texture is taken.
TEST_F(GlTest, AChainDrawingIntoATextureLeavesThePictureInIt)
{
    auto quadrants = quadrantsTexture(*s_device);
    ASSERT_TRUE(quadrants);

    auto single = s_device->createTexture(32, 32, FMT_R32F);
    ASSERT_TRUE(single);
    EXPECT_FALSE(s_device->createTextureSwapChain(single.get())) << "another format";
    EXPECT_FALSE(s_device->createTextureSwapChain(nullptr));
    auto picture = s_device->createTexture(32, 32, FMT_A8R8G8B8);
    ASSERT_TRUE(picture);
    auto into = s_device->createTextureSwapChain(picture.get());
    ASSERT_TRUE(into);
    // The caller passes no size, so the chain takes it from the texture.
    EXPECT_EQ(into->width(), 32);
    EXPECT_EQ(into->height(), 32);
    ASSERT_TRUE(s_device->setRenderTarget(0, into->getBackBuffer(0)));
    s_device->clear(0xFF000000, 1.0f);
    s_effect->setTexture("TexColor", quadrants.get());
    draw("Mesh", 9, PT_TRIANGLEFAN, 2, kTexturedQuad, 20, FVF_XYZ | FVF_TEX1);
    // The chain gone, the texture keeps the picture.
    into.reset();

    ViewWidget w(32, 32);
    auto sc = begin(w, 0xFF202020);
    ASSERT_TRUE(sc);
    // Drawing from the texture straight away shows that no copy or other closing step is needed
    // once its chain is gone.
    s_effect->setTexture("TexColor", picture.get());
    draw("Mesh", 9, PT_TRIANGLEFAN, 2, kTexelQuad32, 20, FVF_XYZ | FVF_TEX1);
    s_effect->setTexture("TexColor", nullptr);
    const Readback rb = readBack(*s_device, *sc);
    expectColor(rb, 2, 2, 255, 0, 0);
    expectColor(rb, 29, 2, 0, 255, 0);
    expectColor(rb, 2, 29, 0, 0, 255);
    expectColor(rb, 29, 29, 255, 255, 255);
}

TEST_F(GlTest, TextureTheDriverCannotHoldIsRefused)
{
    GLint max3d = 0;
    // The direct GL query below needs this device's context to be current.
    s_device->makeCurrent();
    s_device->gl()->glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3d);
    ASSERT_GT(max3d, 0);
    // Twice the driver's own limit, so this fails on whatever hardware runs the test. The small
    // volume after it shows that the refusal is about size, and the last check that a depth format
    // is not taken for a colour texture.
    EXPECT_FALSE(s_device->createVolumeTexture(max3d * 2, 2, 2, FMT_R32F));
    EXPECT_TRUE(s_device->createVolumeTexture(4, 4, 4, FMT_A8R8G8B8));
    EXPECT_FALSE(s_device->createTexture(4, 4, FMT_D16));
}

// Pixels written straight into the target land where the viewport places
// them, in their byte order, and leave every other pixel; a rectangle that
// leaves the target and a chain drawing into a texture of its own take none.
TEST_F(GlTest, PixelsWrittenIntoTheTargetLandWhereTheViewportPlacesThem)
{
    ViewWidget w(40, 30);
    auto sc = begin(w, 0xFF060708);
    ASSERT_TRUE(sc);
    s_device->setViewport(5, 4, 20, 12);
    // Three by two pixels (bytes R, G, B, A), rows four pixels apart.
    const quint32 block[8] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0,
                              0xFFFFFFFFu, 0xFF804020u, 0xFF000000u, 0};
    // The position is relative to the viewport: (1, 2) from (5, 4) lands at (6, 6), and the block
    // covers columns 6 to 8 and rows 6 to 7.
    EXPECT_TRUE(s_device->writeTargetPixels(1, 2, 3, 2, block, 4));
    // The right end would be 5 + 33 + 3 = 41 in a target 40 wide. In the next check the first row
    // would be 4 - 5 = -1.
    EXPECT_FALSE(s_device->writeTargetPixels(33, 0, 3, 2, block, 4)) << "past the right edge";
    EXPECT_FALSE(s_device->writeTargetPixels(0, -5, 3, 2, block, 4)) << "above the top";
    EXPECT_FALSE(s_device->writeTargetPixels(0, 0, 3, 2, block, 2)) << "rows closer than their width";
    const Readback rb = readBack(*s_device, *sc);
    expectColor(rb, 6, 6, 255, 0, 0, 0);
    expectColor(rb, 7, 6, 0, 255, 0, 0);
    expectColor(rb, 8, 6, 0, 0, 255, 0);
    expectColor(rb, 6, 7, 255, 255, 255, 0);
    // 0xFF804020 lies in memory as 20 40 80 FF on a little-endian machine, so red is 0x20 and blue
    // 0x80.
    expectColor(rb, 7, 7, 0x20, 0x40, 0x80, 0);
    expectColor(rb, 8, 7, 0, 0, 0, 0);
    // Four pixels just around the block, two target corners, and (38, 4), where the first refused
    // write would have begun. Pixel (9, 6) would also show the unused fourth entry of a row.
    for (auto [x, y] : {std::pair{5, 6}, {9, 6}, {6, 5}, {8, 8}, {0, 0}, {39, 29}, {38, 4}})
        expectColor(rb, x, y, 6, 7, 8, 0);

    auto picture = s_device->createTexture(8, 8, FMT_A8R8G8B8);
    ASSERT_TRUE(picture);
    auto into = s_device->createTextureSwapChain(picture.get());
    ASSERT_TRUE(into && s_device->setRenderTarget(0, into->getBackBuffer(0)));
    // The block would fit this 8 x 8 target, so it is the kind of chain that is refused, not the
    // rectangle.
    EXPECT_FALSE(s_device->writeTargetPixels(0, 0, 3, 2, block, 4)) << "a chain drawing into a texture";
}
