/*
 * Checks effects from their source text to the pixels they draw: loading and its errors,
 * techniques and passes, parameters by name, culling, and volume sampling. An effect is created
 * from a file or from memory, a technique is chosen, and draws on the device happen between
 * begin(), beginPass(), endPass() and end(). Parameters can be set before or inside a pass and
 * keep their values afterwards. Some tests use the shared s_effect and others compile small
 * sources of their own, which keeps their settings out of the shared one.
 */
#include "GlFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace gfx;
using namespace gfxtest;

namespace {

// The smallest effect that draws: one colour and one pass that sets no render state, so what the
// device has set stays in force. inPosition, gfxEmit and fragColor are used without a declaration
// here; the loader has to supply them.
const char* kTiny = R"(
@common
uniform vec4 LineColor;
@vertex vs
void main() { gfxEmit(vec4(inPosition, 1.0)); }
@fragment fs
void main() { fragColor = LineColor; }
@technique T
@pass 0 vertex=vs fragment=fs
)";

} // namespace

TEST_F(GlTest, ShippedEffectsHoldEveryTechniqueAndPassTheViewsUse)
{
    struct Use { const char* tech; std::vector<int> passes; };
    // Pass numbers are identifiers with gaps, not a count: Mesh has no 7, 8 or 11 in this list. A
    // view that starts using another pass needs it added here.
    const std::vector<Use> main = {{"BackGround", {0}}, {"MiniAxis", {0}}, {"Tech", {0, 1}},
                                   {"Mesh", {0, 1, 2, 3, 4, 5, 6, 9, 10, 12, 13, 14}}, {"Volume", {0, 1, 2, 6, 7, 8}}};
    for (const Use& u : main) {
        ASSERT_TRUE(s_effect->setTechnique(u.tech)) << u.tech;
        ASSERT_TRUE(s_effect->begin(nullptr, 0));
        for (int p : u.passes) {
            // An EXPECT, so one run reports every absent pass, while an absent technique stops the
            // test at once.
            EXPECT_TRUE(s_effect->beginPass(p)) << u.tech << " pass " << p;
            s_effect->endPass();
        }
        s_effect->end();
    }
    QString err;
    auto volume = Effect::createFromFile(s_device, Effect::effectPath("VolumeShader.asm", effectDir()), &err);
    ASSERT_TRUE(volume) << err.toStdString();
    ASSERT_TRUE(volume->setTechnique("VolumeRender"));
    volume->begin(nullptr, 0);
    EXPECT_TRUE(volume->beginPass(0));
    volume->endPass();
    volume->end();
    EXPECT_FALSE(s_effect->setTechnique("NoSuchTechnique"));
}

TEST_F(GlTest, ParametersPersistReadBackAndKeepUnwrittenComponents)
{
    Matrix m = identity();
    // _41 and _23 have no equal at their mirrored places, so a matrix that came back transposed
    // would fail.
    m._41 = 3;
    m._23 = -2;
    ASSERT_TRUE(s_effect->setMatrix("matView", m));
    Matrix back;
    ASSERT_TRUE(s_effect->getMatrix("matView", &back));
    EXPECT_EQ(back._41, 3);
    EXPECT_EQ(back._23, -2);
    ASSERT_TRUE(s_effect->setVector("vecEye", Vec4(1, 2, 3, 4)));
    const float three[3] = {7, 8, 9};
    // Writes only 12 of the vector's 16 bytes; w must keep the 4 set just before.
    ASSERT_TRUE(s_effect->setValue("vecEye", three, sizeof(three)));
    Vec4 v;
    ASSERT_TRUE(s_effect->getVector("vecEye", &v));
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.z, 9);
    EXPECT_EQ(v.w, 4);
    float pow = 0;
    ASSERT_TRUE(s_effect->getFloat("fPow", &pow));
    EXPECT_EQ(pow, 10); // the file's default
    ASSERT_TRUE(s_effect->setBool("bBonePreset", true));
    bool bone = false;
    ASSERT_TRUE(s_effect->getBool("bBonePreset", &bone));
    EXPECT_TRUE(bone);
    const float lightData[7] = {1, 1, 1, 1, -0.99f, -0.1f, 0};
    // Seven floats, 28 bytes, written in one piece into a parameter that is set here as raw data
    // rather than by a typed setter.
    EXPECT_TRUE(s_effect->setValue("light", lightData, 28));
    EXPECT_FALSE(s_effect->setFloat("noSuchParameter", 1));
    // The name exists but belongs to a vector, so the texture setter has to refuse it, even for a
    // null texture.
    EXPECT_FALSE(s_effect->setTexture("LineColor", nullptr));
    // Put back, because the shared effect keeps its parameters for the tests that follow.
    s_effect->setBool("bBonePreset", false);
}

TEST_F(GlTest, AChangeInsideAPassAppliesAtTheNextDraw)
{
    ViewWidget w(16, 16);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    const Vec3 left[4] = {{-1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {-1, -1, 0}};
    const Vec3 right[4] = {{0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {0, -1, 0}};
    s_device->setFVF(FVF_XYZ);
    s_effect->setTechnique("Mesh");
    s_effect->setVector("LineColor", Vec4(1, 0, 0, 1));
    s_effect->begin(nullptr, 0);
    s_effect->beginPass(0);
    s_device->drawPrimitiveUP(PT_TRIANGLEFAN, 2, left, 12);
    // There is no commitChanges() before the next draw, so the draw itself has to pick up the new
    // colour. The left half, already drawn, stays red.
    s_effect->setVector("LineColor", Vec4(0, 1, 0, 1));
    s_device->drawPrimitiveUP(PT_TRIANGLEFAN, 2, right, 12);
    s_effect->endPass();
    s_effect->end();
    const Readback rb = readBack(*s_device, *sc);
    EXPECT_EQ(rb.at(3, 8).r, 255);
    EXPECT_EQ(rb.at(12, 8).g, 255);
    EXPECT_EQ(rb.at(12, 8).r, 0);
}

TEST_F(GlTest, CompileErrorsCarryTheCompilerText)
{
    QString err;
    QByteArray broken(kTiny);
    // The name is declared nowhere, so the shader compiler rejects it, and the message must carry
    // that name to the caller.
    broken.replace("fragColor = LineColor;", "fragColor = undeclaredThing;");
    EXPECT_FALSE(Effect::createFromMemory(s_device, broken, &err));
    EXPECT_TRUE(err.contains("undeclaredThing")) << err.toStdString();
    // The pass names two shaders that no section defines. That is an error of the effect text,
    // found without a shader to compile, and it must be explained too.
    EXPECT_FALSE(Effect::createFromMemory(s_device, "@technique X\n@pass 0 vertex=a fragment=b\n", &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(Effect::createFromFile(s_device, "/nonexistent/none.asm", &err));
}

TEST_F(GlTest, OnlyTheFirst102400BytesOfAFileAreRead)
{
    QTemporaryDir dir;
    // Valid text up to the limit, garbage after it: loads.
    QByteArray src(kTiny);
    // Newlines pad the source to exactly the limit, so the garbage written after it begins at the
    // first byte that is not read.
    src.append(QByteArray(int(Effect::kMaxSourceBytes) - src.size(), '\n'));
    QFile f(dir.filePath("cut.asm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(src + "this is not an effect");
    f.close();
    QString err;
    EXPECT_TRUE(Effect::createFromFile(s_device, f.fileName(), &err)) << err.toStdString();
    // The same garbage a byte earlier falls inside the limit and fails.
    QFile g(dir.filePath("bad.asm"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // With one byte less in front, just the "t" of the garbage falls inside the limit, and that
    // single character must already make the load fail.
    g.write(src.left(src.size() - 1) + "this is not an effect");
    g.close();
    EXPECT_FALSE(Effect::createFromFile(s_device, g.fileName(), &err));
}

TEST_F(GlTest, DefaultCullingDropsCounterClockwiseTrianglesAsSeenOnScreen)
{
    // A pass that leaves culling to the device: Direct3D's default culls
    // triangles that run counter-clockwise on screen.
    QString err;
    auto fx = Effect::createFromMemory(s_device, kTiny, &err);
    ASSERT_TRUE(fx) << err.toStdString();
    ViewWidget w(32, 32);
    auto sc = begin(w);
    ASSERT_TRUE(sc);
    // The pass leaves culling alone, so the result below means something only if the device still
    // has its default here.
    ASSERT_EQ(s_device->getRenderState(RS_CULLMODE), quint32(CULL_CCW));
    const Vec3 clockwise[3] = {{-1, 1, 0}, {0, 1, 0}, {-1, 0, 0}};      // top-left, on screen: right, then down-left
    const Vec3 counter[3] = {{1, -1, 0}, {1, 0, 0}, {0, -1, 0}};         // bottom-right, on screen: up, then left
    fx->setVector("LineColor", Vec4(1, 1, 1, 1));
    s_device->setFVF(FVF_XYZ);
    // No technique was chosen, so begin() has to fall back on the only one in the source.
    fx->begin(nullptr, 0);
    fx->beginPass(0);
    s_device->drawPrimitiveUP(PT_TRIANGLELIST, 1, clockwise, 12);
    s_device->drawPrimitiveUP(PT_TRIANGLELIST, 1, counter, 12);
    fx->endPass();
    fx->end();
    const Readback rb = readBack(*s_device, *sc);
    // Both pixels lie inside their triangles, so the second can only be black because its triangle
    // was culled.
    EXPECT_EQ(rb.at(3, 3).r, 255);
    EXPECT_EQ(rb.at(29, 29).r, 0);
}

// A shader reading a volume through its decoding pair gets the value each
// texel was written for, in 16 bits as in floats, and 0 outside the volume.
TEST_F(GlTest, VolumeTexelsReadAsTheirValuesInEveryFormat)
{
    // A channel read back holds just 8 bits, so the shader spreads a 16-bit value over red and
    // green. A value of 515 becomes 33283, that is 130 * 256 + 3, and gives red 130 and green 3.
    // Blue shows how far the decoded value was from a whole number. Point filtering keeps
    // neighbours out, and the border address gives 0 outside.
    const char* src = R"(
@common
uniform sampler3D TexVolume;
uniform vec2 TexVolumeDecode;
uniform float fDepth;
@vertex vs
void main() { gfxEmit(vec4(inPosition, 1.0)); }
@fragment fs
void main()
{
    // The texel centre under this pixel; its value + 32768 as two bytes, the
    // distance to the nearest integer in blue.
    vec3 p = vec3(floor(gl_FragCoord.xy) + 0.5, fDepth + 0.5) / vec3(textureSize(TexVolume, 0));
    float v = (texture(TexVolume, p).r - TexVolumeDecode.y) * TexVolumeDecode.x;
    float u = floor(v + 0.5) + 32768.0;
    float hi = floor(u / 256.0);
    fragColor = vec4(hi / 255.0, (u - hi * 256.0) / 255.0, abs(v - floor(v + 0.5)), 1.0);
}
@sampler TexVolume filter=point address=border
@technique T
@pass 0 vertex=vs fragment=fs
)";
    QString err;
    auto fx = Effect::createFromMemory(s_device, src, &err);
    ASSERT_TRUE(fx) << err.toStdString();
    // Every signed 16-bit value once: texel (x, y, z) holds -32768 + x + 256 y + 32768 z.
    const int w = 256, h = 128, d = 2;
    std::vector<quint16> half(std::size_t(w) * h * d);
    std::vector<float> full(half.size());
    for (std::size_t i = 0; i < half.size(); ++i) {
        // The 16-bit volume stores the value plus 32768, so index 0 stands for -32768 and 65535
        // for 32767. The float volume stores the value itself.
        half[i] = quint16(i);
        full[i] = float(int(i) - 32768);
    }
    auto vol16 = s_device->createVolumeTexture(w, h, d, FMT_L16);
    auto vol32 = s_device->createVolumeTexture(w, h, d, FMT_R32F);
    ASSERT_TRUE(vol16 && vol32);
    ASSERT_TRUE(vol16->writeSlices(0, 1, half.data()));
    // The 16-bit volume is filled one slice at a time and the float one in a single call, so both
    // ways of writing are covered.
    ASSERT_TRUE(vol16->writeSlices(1, 1, half.data() + std::size_t(w) * h));
    ASSERT_TRUE(vol32->writeSlices(0, 2, full.data()));
    EXPECT_FALSE(vol32->writeSlices(1, 2, full.data())); // past the last slice
    LockedBox box;
    ASSERT_TRUE(vol16->lockBox(&box, LOCK_READONLY));
    // The lock must return the stored 16-bit words unchanged, two bytes a texel.
    EXPECT_EQ(std::memcmp(box.bits, half.data(), half.size() * 2), 0);
    vol16->unlockBox();

    ViewWidget view(w, h + 2); // two rows below the volume
    for (VolumeTexture* vol : {vol16.get(), vol32.get()}) {
        SCOPED_TRACE(vol->format() == FMT_L16 ? "16-bit" : "float");
        // TexVolumeDecode is never set in this test: the right pair has to come with the texture,
        // for either format.
        fx->setTexture("TexVolume", vol);
        for (int z = 0; z < d; ++z) {
            auto sc = begin(view);
            ASSERT_TRUE(sc);
            fx->setFloat("fDepth", float(z));
            const Vec3 quad[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
            s_device->setFVF(FVF_XYZ);
            fx->begin(nullptr, 0);
            fx->beginPass(0);
            ASSERT_TRUE(s_device->drawPrimitiveUP(PT_TRIANGLEFAN, 2, quad, 12));
            fx->endPass();
            fx->end();
            const Readback rb = readBack(*s_device, *sc);
            int wrong = 0;
            for (int y = 0; y < h + 2; ++y)
                for (int x = 0; x < w; ++x) {
                    const Pixel p = rb.at(x, y);
                    // Rows inside the volume expect the texel's index: x = 3, y = 2, z = 1 gives 3
                    // + 512 + 32768 = 33283. The two rows below it expect 32768, the code for 0.
                    const int want = y < h ? x + w * y + w * h * z : 32768;
                    if ((p.r * 256 + p.g != want || p.b != 0) && ++wrong <= 5)
                        ADD_FAILURE() << "(" << x << ", " << y << ", " << z << ") reads " << p.r * 256 + p.g - 32768
                                      << " off by " << p.b << "/255, want " << want - 32768;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    // The volumes are declared after the effect and so die before it; it must not be left holding
    // them.
    fx->setTexture("TexVolume", nullptr);
}
