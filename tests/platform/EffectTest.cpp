#include "GlFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace gfx;
using namespace gfxtest;

namespace {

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
    const std::vector<Use> main = {{"BackGround", {0}}, {"MiniAxis", {0}}, {"Tech", {0, 1}},
                                   {"Mesh", {0, 1, 2, 3, 4, 5, 6, 9, 10, 12, 13, 14}}, {"Volume", {0, 1, 2, 6, 7, 8}}};
    for (const Use& u : main) {
        ASSERT_TRUE(s_effect->setTechnique(u.tech)) << u.tech;
        ASSERT_TRUE(s_effect->begin(nullptr, 0));
        for (int p : u.passes) {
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
    m._41 = 3;
    m._23 = -2;
    ASSERT_TRUE(s_effect->setMatrix("matView", m));
    Matrix back;
    ASSERT_TRUE(s_effect->getMatrix("matView", &back));
    EXPECT_EQ(back._41, 3);
    EXPECT_EQ(back._23, -2);
    ASSERT_TRUE(s_effect->setVector("vecEye", Vec4(1, 2, 3, 4)));
    const float three[3] = {7, 8, 9};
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
    EXPECT_TRUE(s_effect->setValue("light", lightData, 28));
    EXPECT_FALSE(s_effect->setFloat("noSuchParameter", 1));
    EXPECT_FALSE(s_effect->setTexture("LineColor", nullptr));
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
    broken.replace("fragColor = LineColor;", "fragColor = undeclaredThing;");
    EXPECT_FALSE(Effect::createFromMemory(s_device, broken, &err));
    EXPECT_TRUE(err.contains("undeclaredThing")) << err.toStdString();
    EXPECT_FALSE(Effect::createFromMemory(s_device, "@technique X\n@pass 0 vertex=a fragment=b\n", &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(Effect::createFromFile(s_device, "/nonexistent/none.asm", &err));
}

TEST_F(GlTest, OnlyTheFirst102400BytesOfAFileAreRead)
{
    QTemporaryDir dir;
    // Valid text up to the limit, garbage after it: loads.
    QByteArray src(kTiny);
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
    ASSERT_EQ(s_device->getRenderState(RS_CULLMODE), quint32(CULL_CCW));
    const Vec3 clockwise[3] = {{-1, 1, 0}, {0, 1, 0}, {-1, 0, 0}};      // top-left, on screen: right, then down-left
    const Vec3 counter[3] = {{1, -1, 0}, {1, 0, 0}, {0, -1, 0}};         // bottom-right, on screen: up, then left
    fx->setVector("LineColor", Vec4(1, 1, 1, 1));
    s_device->setFVF(FVF_XYZ);
    fx->begin(nullptr, 0);
    fx->beginPass(0);
    s_device->drawPrimitiveUP(PT_TRIANGLELIST, 1, clockwise, 12);
    s_device->drawPrimitiveUP(PT_TRIANGLELIST, 1, counter, 12);
    fx->endPass();
    fx->end();
    const Readback rb = readBack(*s_device, *sc);
    EXPECT_EQ(rb.at(3, 3).r, 255);
    EXPECT_EQ(rb.at(29, 29).r, 0);
}
