// MPR slice frame of a 512x512x400 study at 512x512 through the renderer,
// beside bare OpenGL drawing the same slab quads on the same context.
// Run manually under Xvfb with Mesa llvmpipe (scripts/bench.sh).

#include "BenchChecks.h"
#include "BenchMode.h"
#include "Views/Render/SliceQuads.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "platform/gfx/Effect.h"
#include "fixtures/GreyLegend.h"
#include "solvaneApp.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

// Side of the volume's slices and of the back buffer alike. kBareVs writes the same number as
// 512.0 in its text, so a new value has to go there too.
constexpr int kSize = 512;
constexpr int kDepth = 400;
constexpr float kSpacing = 0.02f;

// What the benchmarks share between runs. The swap chain comes from the app's device, so it has to
// go before the app does; tearDown keeps that order.
struct Env
{
    std::unique_ptr<solvaneApp> app;
    std::unique_ptr<gfx::SwapChain> chain;
    std::unique_ptr<solvane::Volume> volume;
    gfx::Vec3 corners[4];
    gfx::Matrix wvp;
};

// Set only once setUp has succeeded in full, so a non-null pointer means that every member is
// ready.
Env* g_env = nullptr;
// The renderer's picture per slab thickness; the bare loop must reproduce it.
std::map<int, std::vector<unsigned char>> g_pictures;

// Checks the last frame after the timed loop, so reading back costs the measurement nothing. The
// first picture of a thickness becomes the reference and passes; later ones are compared with it.
// References outlive tearDown, so pictures from different devices can be compared.
bool CheckFrame(benchmark::State& state, int thickness)
{
    auto* f = g_env->app->m_pDevice->gl();
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty()) {
        state.SkipWithError(errors.c_str());
        return false;
    }
    auto px = benchcheck::ReadPixels(f, kSize, kSize);
    if (!benchcheck::HasContent(px)) {
        state.SkipWithError("nothing was drawn");
        return false;
    }
    // The lookup creates an empty entry for a thickness not seen before, and empty is what marks a
    // missing reference.
    auto& reference = g_pictures[thickness];
    if (reference.empty()) {
        reference = std::move(px);
        return true;
    }
    const std::string diff = benchcheck::Compare(px, reference, 2, 64);
    if (!diff.empty())
        state.SkipWithError(diff.c_str());
    return diff.empty();
}

// The 16-bit texels a study load makes, slab by slab.
bool fillVolume(gfx::VolumeTexture& vol)
{
    // One buffer serves all slabs: 512 x 512 x 16 texels of two bytes, 8 MiB, instead of 200 MiB
    // for the whole volume.
    std::vector<quint16> slab(size_t(vol.width()) * vol.height() * 16);
    for (int z0 = 0; z0 < vol.depth(); z0 += 16) {
        // A last slab may be thinner than 16 slices. With 400 slices there are exactly 25 full
        // ones.
        const int n = std::min(16, vol.depth() - z0);
        quint16* p = slab.data();
        // Packs x fastest, then y, then z. The texel at (5, 3, 1) gets 5 ^ 3 ^ 1 = 7, stored as
        // 32775. With coordinates below 512 the XOR stays below 512 too, so the mask cuts nothing
        // off and the sum fits 16 bits.
        for (int z = z0; z < z0 + n; ++z)
            for (int y = 0; y < vol.height(); ++y)
                for (int x = 0; x < vol.width(); ++x)
                    *p++ = quint16(((x ^ y ^ z) & 1023) + 32768);
        if (!vol.writeSlices(z0, n, slab.data()))
            return false;
    }
    return true;
}

// Builds the environment on the first call and reuses it until tearDown. A failure leaves g_env
// null, so the next benchmark tries again from the start.
bool setUp()
{
    if (g_env)
        return true;
    auto env = std::make_unique<Env>();
    env->app = std::make_unique<solvaneApp>();
    SetApp(env->app.get());
    solvaneApp& app = *env->app;
    app.m_pDevice = std::make_unique<gfx::Device>();
    if (!app.m_pDevice->isValid())
        return false;
    const QByteArray src = qgetenv("SOLVANE_SOURCE_DIR");
    const QString dir = src.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                      : QString::fromLocal8Bit(src) + "/resources/effects";
    QString err;
    auto fx = gfx::Effect::createFromFile(app.m_pDevice.get(), gfx::Effect::effectPath("solvaneViewer.asm", dir), &err);
    if (!fx) {
        qWarning("effect: %s", qPrintable(err));
        return false;
    }
    app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(fx));
    if (!solvane::test::SetLinearGreyLegend(app))
        return false;
    app.m_pVolumeTexture = app.m_pDevice->createVolumeTexture(kSize, kSize, kDepth, gfx::FMT_L16);
    if (!app.m_pVolumeTexture || !fillVolume(*app.m_pVolumeTexture))
        return false;
    const int dims[3] = {kSize, kSize, kDepth};
    // The extent runs from the first voxel's centre to the last one's, hence one less than the
    // count: 0.02 * 511 = 10.22 across, 0.02 * 399 = 7.98 in depth.
    for (int a = 0; a < 3; ++a) {
        app.m_volumeInfo.dims[a] = dims[a];
        app.m_volumeInfo.extent[a] = kSpacing * float(dims[a] - 1);
    }
    // Voxel values without the 32768 that fillVolume adds. The other two benchmarks pass the same
    // 0 and 1023 to SliceValueRange; the three must agree or the pictures differ.
    app.m_volumeInfo.m_nMinVoxel = 0;
    app.m_volumeInfo.m_nMaxVoxel = 1023;

    env->chain = app.m_pDevice->createAdditionalSwapChain(nullptr, kSize, kSize);
    if (!env->chain)
        return false;
    // The bare GL loop binds no framebuffer of its own and relies on this target staying set.
    app.m_pDevice->setRenderTarget(0, env->chain->getBackBuffer(0));
    env->volume = std::make_unique<solvane::Volume>();
    // The slice plane z = 0, centred on the origin. Seen from the eye at z = -10 the corners run
    // clockwise from the top left, an order that a triangle fan can draw as it is.
    const float X = app.m_volumeInfo.extent[0], Y = app.m_volumeInfo.extent[1];
    env->corners[0] = gfx::Vec3(-X / 2, Y / 2, 0);
    env->corners[1] = gfx::Vec3(X / 2, Y / 2, 0);
    env->corners[2] = gfx::Vec3(X / 2, -Y / 2, 0);
    env->corners[3] = gfx::Vec3(-X / 2, -Y / 2, 0);
    const gfx::Matrix view = gfx::MatrixLookAtLH(gfx::Vec3(0, 0, -10), gfx::Vec3(0, 0, 0), gfx::Vec3(0, 1, 0));
    // The view is as wide and high as the slice, so the quad fills the target. The slice lies 10
    // from the eye, well between the near and far planes.
    const gfx::Matrix proj = gfx::MatrixOrthoLH(X, Y, 0.1f, 100);
    gfx::Effect* e = app.m_pResources.effect(ResourceTable::GeneralEffect);
    // BM_MprSliceFrame_FiveLayers sets no matrices itself and draws with what the effect holds
    // from here.
    e->setMatrix("matWorld", gfx::MatrixIdentity());
    e->setMatrix("matView", view);
    e->setMatrix("matProj", proj);
    // The world matrix is the identity, so view times projection is the whole transform for the
    // bare shader.
    env->wvp = view * proj;
    g_env = env.release();
    return true;
}

// Releases what needs the device before the app that owns it. Does nothing without an environment,
// so main may call it after the bare benchmark already has.
void tearDown()
{
    if (!g_env)
        return;
    g_env->volume.reset();
    g_env->chain.reset();
    g_env->app.reset();
    SetApp(nullptr);
    delete g_env;
    g_env = nullptr;
}

// Argument: the slab-thickness index (0: five quads on the slice, 3: ten).
void BM_MprSliceFrame(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    solvaneApp& app = *g_env->app;
    // DrawMprSlice takes no thickness, so the index is set on the app before the first frame.
    app.m_nSliceThickness = int(state.range(0));
    auto frame = [&] {
        app.m_pDevice->clear(0xFF000000);
        // The 50 matches the last argument of SliceValueRange in the other two benchmarks; change
        // them together.
        g_env->volume->DrawMprSlice(2, g_env->corners, 50);
        // Waits until GL has finished drawing; otherwise the loop would time little more than
        // handing over the commands.
        app.m_pDevice->gl()->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    CheckFrame(state, int(state.range(0)));
}
// Benchmarks run in the order they are registered. Standing first, this one stores the reference
// for 0 and 3 before the others compare against it.
BENCHMARK(BM_MprSliceFrame)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The thinnest slab as it was drawn before its layers went as one quad: five
// coinciding quads, each blended on its own through the layer.
void BM_MprSliceFrame_FiveLayers(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    solvaneApp& app = *g_env->app;
    gfx::Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const SlabLayout slab = SlabLayoutFor(SliceRenderer::Mpr, 0);
    VoxelGrid grid;
    for (int a = 0; a < 3; ++a) {
        grid.extent[a] = app.m_volumeInfo.extent[a];
        grid.dims[a] = app.m_volumeInfo.dims[a];
    }
    SliceVertex quad[4];
    // The layers coincide, so one quad at offset 0 is filled once and drawn slab.count times.
    FillSliceQuad(quad, g_env->corners, SlabStep(g_env->corners, slab.step), 0, grid);
    auto frame = [&] {
        app.m_pDevice->clear(0xFF000000);
        app.m_pDevice->setFVF(gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0));
        fx->setTechnique("Volume");
        fx->setTexture("TexVolume", app.m_pVolumeTexture.get());
        fx->setTexture("TexLegend", app.GetTFTexture(app.m_nTF2DPreset));
        fx->setVector("Range", SliceValueRange(0, 1023, 50));
        fx->setFloat("fVolumeAlpha", slab.alpha);
        // Each draw counts as a single layer, since the loop below does the repeating. The layer
        // count here would apply the opacity twice over.
        fx->setFloat("fVolumeLayers", 1);
        for (int i = 0; i < slab.count; ++i) {
            fx->begin(nullptr, 0);
            fx->beginPass(0);
            app.m_pDevice->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, int(sizeof(SliceVertex)));
            fx->endPass();
            fx->end();
        }
        app.m_pDevice->gl()->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    // Five blended layers of the thinnest slab show what its one quad shows.
    CheckFrame(state, 0);
}
BENCHMARK(BM_MprSliceFrame_FiveLayers)->Unit(benchmark::kMillisecond);

// Clip space spans 2 over 512 pixels, so c.w / 512 shifts by half a pixel. y is flipped, and depth
// goes from 0..1 to -1..1: 0.5 becomes 0. Locations 0 and 3 must match the attribute pointers set
// in the frame.
const char* kBareVs = R"(#version 330 core
layout(location=0) in vec3 pos; layout(location=3) in vec3 tex; out vec3 t; uniform mat4 wvp;
// Direct3D's pixel centres, as the layer places them.
void main() { t = tex; vec4 c = wvp * vec4(pos, 1.0);
  gl_Position = vec4(c.x + c.w / 512.0, -c.y + c.w / 512.0, 2.0 * c.z - c.w, c.w); })";
// Undoes the texel encoding, maps the value through range to a legend position, then folds equal
// layers into one alpha. Five layers of alpha 0.2 leave 0.8^5 = 0.328 of the background, so one
// quad of alpha 0.672 blends the same.
const char* kBareFs = R"(#version 330 core
in vec3 t; out vec4 o; uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range; uniform float alpha;
uniform float brightness; uniform float contrast; uniform float layers; uniform vec2 decode;
void main() {
  float v = (texture(vol, t).r - decode.y) * decode.x;
  vec4 c = texture(lut, vec2(clamp((v - range.x) * range.z, 0.0, 1.0), 0.5));
  c.rgb = clamp((c.rgb - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
  float a = c.a * alpha;
  o = vec4(c.rgb, layers == 1.0 ? a : 1.0 - pow(1.0 - a, layers)); })";

// Needs the context to be current. The caller owns the program and deletes it.
GLuint bareProgram(QOpenGLFunctions_3_3_Core* f)
{
    auto sh = [&](GLenum t, const char* s) {
        GLuint id = f->glCreateShader(t);
        f->glShaderSource(id, 1, &s, nullptr);
        f->glCompileShader(id);
        return id;
    };
    GLuint p = f->glCreateProgram();
    f->glAttachShader(p, sh(GL_VERTEX_SHADER, kBareVs));
    f->glAttachShader(p, sh(GL_FRAGMENT_SHADER, kBareFs));
    f->glLinkProgram(p);
    return p;
}

void BM_MprSliceFrame_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    solvaneApp& app = *g_env->app;
    gfx::Device& dev = *app.m_pDevice;
    auto* f = dev.gl();
    dev.makeCurrent();
    dev.invalidateBindings();

    // The same quads the renderer draws.
    VoxelGrid grid;
    for (int a = 0; a < 3; ++a) {
        grid.extent[a] = app.m_volumeInfo.extent[a];
        grid.dims[a] = app.m_volumeInfo.dims[a];
    }
    const SlabLayout slab = SlabLayoutFor(SliceRenderer::Mpr, int(state.range(0)));
    const gfx::Vec3 n = SlabStep(g_env->corners, slab.step);
    // Coinciding layers: one quad that blends as all of them.
    const int layers = slab.step == 0.0f ? slab.count : 1;
    // Five coinciding layers give 5 / 5 = 1 quad; ten spaced ones give 10 / 1 = 10, kept in the
    // order of slab.depths because blending depends on it.
    std::vector<std::array<SliceVertex, 4>> quads(size_t(slab.count / layers));
    for (int i = 0; i < int(quads.size()); ++i)
        FillSliceQuad(quads[size_t(i)].data(), g_env->corners, n, slab.depths[i], grid);
    const gfx::Vec4 range = SliceValueRange(0, 1023, 50);

    const GLuint prog = bareProgram(f);
    GLuint sampler = 0, vao = 0, vbo = 0;
    // A sampler object overrides the texture's own filter and wrap settings, so the shared volume
    // texture keeps its own.
    f->glGenSamplers(1, &sampler);
    f->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        f->glSamplerParameteri(sampler, w, GL_CLAMP_TO_BORDER);
    // A sample outside the volume returns the border, which the shader decodes as (zero - zero) *
    // scale = 0, the lowest voxel value.
    const float zero = app.m_pVolumeTexture->valueZero(), border[4] = {zero, zero, zero, zero};
    f->glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // The legend: linear, clamped to its end entries.
    GLuint legendSampler = 0;
    f->glGenSamplers(1, &legendSampler);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    // The vertex array has to be bound first, as it is what records the enabled attributes.
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glEnableVertexAttribArray(0);
    f->glEnableVertexAttribArray(3);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthFunc(GL_LEQUAL);
        // Without depth writes no quad can hide another, so all of a slab's quads blend.
        f->glDepthMask(GL_FALSE);
        f->glUseProgram(prog);
        // The matrix is laid out for row vectors. Passed untransposed, its rows become GLSL's
        // columns, and wvp * pos gives the same result.
        f->glUniformMatrix4fv(f->glGetUniformLocation(prog, "wvp"), 1, GL_FALSE, &g_env->wvp._11);
        f->glUniform1i(f->glGetUniformLocation(prog, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(prog, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(prog, "range"), range.x, range.y, range.z, range.w);
        f->glUniform1f(f->glGetUniformLocation(prog, "alpha"), slab.alpha);
        f->glUniform1f(f->glGetUniformLocation(prog, "brightness"), 0);
        f->glUniform1f(f->glGetUniformLocation(prog, "contrast"), 1);
        f->glUniform1f(f->glGetUniformLocation(prog, "layers"), float(layers));
        f->glUniform2f(f->glGetUniformLocation(prog, "decode"), app.m_pVolumeTexture->valueScale(),
                       app.m_pVolumeTexture->valueZero());
        f->glActiveTexture(GL_TEXTURE0);
        // Units 0 and 1 match the vol and lut uniforms. glBindSampler names its unit directly,
        // while glBindTexture follows the active one.
        f->glBindSampler(0, sampler);
        f->glBindSampler(1, legendSampler);
        f->glBindTexture(GL_TEXTURE_3D, app.m_pVolumeTexture->glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindTexture(GL_TEXTURE_2D, app.GetTFTexture(app.m_nTF2DPreset)->glTexture());
        for (const auto& q : quads) {
            f->glBufferData(GL_ARRAY_BUFFER, sizeof(SliceVertex) * 4, q.data(), GL_STREAM_DRAW);
            f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SliceVertex), nullptr);
            // The texture coordinate starts 12 bytes in, after the three floats of the position.
            f->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(SliceVertex), reinterpret_cast<void*>(12));
            f->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    // Has to come before tearDown, since it reads the picture through the environment's device.
    CheckFrame(state, int(state.range(0)));
    f->glDisableVertexAttribArray(3);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteSamplers(1, &legendSampler);
    f->glDeleteProgram(prog);
    // The bare loop bound GL objects behind the layer's back (its vertex array
    // is gone): the next run starts from a fresh device.
    tearDown();
}
BENCHMARK(BM_MprSliceFrame_BareGL)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    // Without a display or a chosen platform Qt could not start, so it gets the offscreen one. The
    // variable counts only if set before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gfx::Device::installDefaultFormat();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Frees the GL objects while the QGuiApplication still exists.
    tearDown();
    return 0;
}
