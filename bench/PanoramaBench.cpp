// The panoramic reformation (1126x400 from a 512x512x400 study along the
// default arch) and the 50-layer band image, drawn the way the panorama views
// draw them (on this machine's software OpenGL: on the processor), beside the
// program's GL pass forced, bare OpenGL drawing the same quads with the same
// 3D texture sampling, and the strongest all-core CPU loop we know of, in one
// run. That loop: one thread a core started once, rows handed out one at a
// time, the eight texels of a sample inside the volume read without a test, a
// band walk whose two ends lie inside sampled with neither a test nor a
// rounding call, and the band's samples 8 columns at once in AVX2 gathers
// where the processor has them. The program's case also times that loop
// between its own frames (interleaved: a busy machine slows both alike) and
// reports the ratio of the pairs.
// Every case checks its own picture, in any order and under any filter: the
// program's against the processor's, the bare loop's and the processor's
// against the program's (drawn untimed when its case did not run first).
// Run manually under Xvfb with Mesa llvmpipe (scripts/bench.sh).

#include "BenchChecks.h"
#include "BenchMode.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaReformation.h"
#include "Views/Panorama/PanoramaReformationCpu.h"
#include "Views/Render/SliceQuads.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/HeapTuning.h"
#include "fixtures/GreyLegend.h"
#include "solvaneApp.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BENCH_X86 1
#endif

namespace {

constexpr int kSize = 512;
constexpr int kDepth = 400;
constexpr float kSpacing = 0.02f;
constexpr int kWidth = 1126;
constexpr int kHeight = 400;
constexpr int kLayers = 50;

using PanoramaReformation::Vertex;

struct Env
{
    std::unique_ptr<solvaneApp> app;
    std::unique_ptr<gfx::SwapChain> chain;
    std::vector<quint16> texels; // the volume as uploaded, for the CPU reference
    std::vector<Vertex> image;   // the panorama layer's quads
    std::vector<Vertex> band;    // the band's quads (near and far side)
    gfx::Matrix wvp;
};

Env* g_env = nullptr;
std::map<int, std::vector<unsigned char>> g_pictures; // 0 image, 1 band: the program's pictures

quint16 Texel(int x, int y, int z) { return quint16(((x ^ (y * 3) ^ (z * 7)) & 1023) + 32768); }

bool fillVolume(gfx::VolumeTexture& vol, std::vector<quint16>& copy)
{
    copy.resize(size_t(kSize) * kSize * kDepth);
    quint16* p = copy.data();
    for (int z = 0; z < kDepth; ++z)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                *p++ = Texel(x, y, z);
    for (int z0 = 0; z0 < kDepth; z0 += 16)
        if (!vol.writeSlices(z0, std::min(16, kDepth - z0), copy.data() + size_t(z0) * kSize * kSize))
            return false;
    return true;
}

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
    if (!app.m_pVolumeTexture || !fillVolume(*app.m_pVolumeTexture, env->texels))
        return false;
    // Slack past the last texel, as the reference keeps: its walks add their step as they go.
    env->texels.resize(env->texels.size() + kSize * kSize + kSize + 8, quint16(32768));
    const int dims[3] = {kSize, kSize, kDepth};
    for (int a = 0; a < 3; ++a) {
        app.m_volumeInfo.dims[a] = dims[a];
        app.m_volumeInfo.extent[a] = kSpacing * float(dims[a] - 1);
    }
    app.m_volumeInfo.m_nMinVoxel = 0;
    app.m_volumeInfo.m_nMaxVoxel = 1023;

    // The default arch of this study, its columns and the band around it.
    PanoramaCurveEditor curve;
    curve.m_grid.extent = gfx::Vec3(app.m_volumeInfo.extent[0], app.m_volumeInfo.extent[1], app.m_volumeInfo.extent[2]);
    for (int a = 0; a < 3; ++a)
        curve.m_grid.dims[a] = dims[a];
    curve.BuildDefaultArch();
    curve.ComputeOffsetCurves();
    curve.ComputeColumnRays();
    const PanoramaCurveState& c = curve.m_curve;
    const float L = c.m_fLength, H = c.m_fHeight;
    PanoramaReformation::Input in;
    in.extent = curve.m_grid.extent;
    in.corners[0] = gfx::Vec3(-L / 2, 0, H / 2);
    in.corners[1] = gfx::Vec3(L / 2, 0, H / 2);
    in.corners[2] = gfx::Vec3(L / 2, 0, -H / 2);
    in.corners[3] = gfx::Vec3(-L / 2, 0, -H / 2);
    PanoramaReformation::BuildColumnQuads(c.m_vecLevelPoints, in, env->image);
    PanoramaReformation::BuildColumnQuads(c.m_vecOffsetCurve1, in, env->band, &c.m_vecOffsetCurve2);
    if (env->image.empty() || env->band.empty())
        return false;

    env->chain = app.m_pDevice->createAdditionalSwapChain(nullptr, kWidth, kHeight);
    if (!env->chain)
        return false;
    app.m_pDevice->setRenderTarget(0, env->chain->getBackBuffer(0));
    app.m_pDevice->setViewport(0, 0, kWidth, kHeight, 0, 1);
    // Looking at the image plane from +y, panorama x to the right and z up.
    const gfx::Matrix view = gfx::MatrixLookAtLH(gfx::Vec3(0, 10, 0), gfx::Vec3(0, 0, 0), gfx::Vec3(0, 0, 1));
    const gfx::Matrix proj = gfx::MatrixOrthoLH(L, H, 0.1f, 100);
    gfx::Effect* e = app.m_pResources.effect(ResourceTable::GeneralEffect);
    e->setMatrix("matWorld", gfx::MatrixIdentity());
    e->setMatrix("matView", view);
    e->setMatrix("matProj", proj);
    env->wvp = view * proj;
    g_env = env.release();
    return true;
}

void tearDown()
{
    if (!g_env)
        return;
    g_env->chain.reset();
    g_env->app.reset();
    SetApp(nullptr);
    delete g_env;
    g_env = nullptr;
}

// GL errors and an empty picture fail the case; else the picture drawn (the
// layer's framebuffer holds the top row first, as the processor's rows).
bool ReadFrame(benchmark::State& state, std::vector<unsigned char>* px)
{
    auto* f = g_env->app->m_pDevice->gl();
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty()) {
        state.SkipWithError(errors.c_str());
        return false;
    }
    *px = benchcheck::ReadPixels(f, kWidth, kHeight);
    if (!benchcheck::HasContent(*px)) {
        state.SkipWithError("nothing was drawn");
        return false;
    }
    return true;
}

void setEffectParameters(gfx::Effect& fx, float alpha)
{
    solvaneApp& app = *g_env->app;
    fx.setTechnique("Volume");
    fx.setTexture("TexVolume", app.m_pVolumeTexture.get());
    fx.setTexture("TexLegend", app.GetTFTexture(app.m_nTF2DPreset));
    fx.setVector("Range", SliceValueRange(0, 1023, 50));
    fx.setFloat("fVolumeAlpha", alpha);
    fx.setFloat("fVolumeLayers", 1);
    fx.setFloat("brightness", 0);
    fx.setFloat("contrast", 1);
}

// The program's frame: argument 0 the panorama layer (pass 9), 1 the 50-layer band (pass 7).
void ProgramFrame(bool band)
{
    solvaneApp& app = *g_env->app;
    gfx::Effect* fx = app.m_pResources.effect(ResourceTable::GeneralEffect);
    app.m_pDevice->clear(0xFF000000);
    setEffectParameters(*fx, band ? 2.5f : 4.0f);
    if (band)
        PanoramaReformation::DrawQuads(*app.m_pDevice, *fx, 7, PanoramaReformation::kBandFvf, g_env->band);
    else
        PanoramaReformation::DrawQuads(*app.m_pDevice, *fx, 9, PanoramaReformation::kImageFvf, g_env->image);
    app.m_pDevice->gl()->glFinish();
}

// The program's picture, drawn once per run by whichever case needs it
// first, so that every case checks its own picture in any order or filter.
const std::vector<unsigned char>* ProgramPicture(benchmark::State& state, int which)
{
    auto it = g_pictures.find(which);
    if (it != g_pictures.end())
        return &it->second;
    ProgramFrame(which == 1);
    std::vector<unsigned char> px;
    if (!ReadFrame(state, &px))
        return nullptr;
    return &(g_pictures[which] = std::move(px));
}

// Mean grey difference of the layer's picture to the processor's.
double MeanGreyDiff(const std::vector<unsigned char>& gl, const std::vector<unsigned char>& grey)
{
    double diff = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            diff += std::abs(int(gl[(size_t(y) * kWidth + size_t(x)) * 4]) - int(grey[size_t(y) * kWidth + size_t(x)]));
    return diff / (double(kWidth) * kHeight);
}

// The phantom changes at every texel, so sub-texel differences in the
// coordinates show; a wrong mapping differs by tens of greys.
constexpr double kMaxMeanGreyDiff = 8;

const std::vector<unsigned char>& CpuPicture(int which);
void CpuFrame(bool band, std::vector<unsigned char>& grey);

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ours timed in pairs with the CPU reference's frame (a busy machine slows
// both alike): the iteration time is ours, the counters the reference's
// median and the median ratio of the pairs.
void TimedBesideCpuReference(benchmark::State& state, bool band, std::vector<unsigned char>& grey,
                             const std::function<void()>& ours)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> refs, ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        CpuFrame(band, grey);
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
        refs.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    state.counters["cpu_reference_ms"] = Median(refs) * 1e3;
    state.counters["over_cpu_reference"] = Median(ratios);
}

// The program's frame, the way the views draw it (the path the engine
// chooses on this machine), with the CPU reference timed between frames.
void BM_PanoramaFrame(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    PanoramaReformation::ChoosePath(PanoramaReformation::Path::Automatic);
    const bool band = state.range(0) == 1;
    using Clock = std::chrono::steady_clock;
    // The first picture of a fresh device and volume (its shaders built on
    // the way, as in the GL pass's case): on the processor it also reads the
    // texels back once.
    tearDown();
    if (!setUp())
        return state.SkipWithError("no device");
    const auto first = Clock::now();
    ProgramFrame(band);
    state.counters["first_picture_ms"] = std::chrono::duration<double>(Clock::now() - first).count() * 1e3;
    std::vector<unsigned char> grey;
    benchmode::WarmUp([&] {
        ProgramFrame(band);
        CpuFrame(band, grey);
    });
    TimedBesideCpuReference(state, band, grey, [band] { ProgramFrame(band); });
    state.counters["on_processor"] = PanoramaReformation::DrawsOnProcessor(*g_env->app->m_pDevice) ? 1 : 0;
    std::vector<unsigned char> px;
    if (!ReadFrame(state, &px))
        return;
    // Checked against the processor's trilinear picture of the same.
    const double diff = MeanGreyDiff(px, CpuPicture(int(state.range(0))));
    state.counters["mean_grey_diff_to_cpu"] = diff;
    if (diff > kMaxMeanGreyDiff)
        return state.SkipWithError("the program's picture differs from the processor's");
    g_pictures[int(state.range(0))] = std::move(px);
}
BENCHMARK(BM_PanoramaFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The program's GL pass forced, as a machine with a GPU draws it.
void BM_PanoramaFrame_GlPass(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const bool band = state.range(0) == 1;
    PanoramaReformation::ChoosePath(PanoramaReformation::Path::Gl);
    // The first picture of a fresh device and volume, as the program's case has it.
    tearDown();
    if (!setUp())
        return state.SkipWithError("no device");
    const auto first = std::chrono::steady_clock::now();
    ProgramFrame(band);
    state.counters["first_picture_ms"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count() * 1e3;
    benchmode::WarmUp([&] { ProgramFrame(band); });
    for (auto _ : state)
        ProgramFrame(band);
    std::vector<unsigned char> px;
    const bool read = ReadFrame(state, &px);
    PanoramaReformation::ChoosePath(PanoramaReformation::Path::Automatic);
    if (!read)
        return;
    const double diff = MeanGreyDiff(px, CpuPicture(int(state.range(0))));
    state.counters["mean_grey_diff_to_cpu"] = diff;
    if (diff > kMaxMeanGreyDiff)
        return state.SkipWithError("the GL pass's picture differs from the processor's");
}
BENCHMARK(BM_PanoramaFrame_GlPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The program's processor path without putting its picture on the target
// (no upload, no blended quad, no clear): the part the CPU loop compares
// with, interleaved with it as in the program's case.
void BM_PanoramaFrame_ProcessorOnly(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const bool band = state.range(0) == 1;
    solvaneApp& app = *g_env->app;
    gfx::Texture2D* legend = app.GetTFTexture(app.m_nTF2DPreset);
    gfx::LockedRect lr;
    if (!legend || !legend->lockRect(&lr, gfx::LOCK_READONLY))
        return state.SkipWithError("no legend");
    std::vector<quint32> legendTexels(static_cast<const quint32*>(lr.bits),
                                      static_cast<const quint32*>(lr.bits) + legend->width());
    legend->unlockRect();
    PanoramaReformation::Cpu::Volume volume;
    volume.texels = g_env->texels.data();
    volume.dims[0] = volume.dims[1] = kSize;
    volume.dims[2] = kDepth;
    PanoramaReformation::Cpu::Look look;
    look.legend = legendTexels.data();
    look.legendWidth = int(legendTexels.size());
    look.range = SliceValueRange(0, 1023, 50);
    look.alpha = band ? 2.5f : 4.0f;
    look.band = band;
    std::vector<quint32> picture(size_t(kWidth) * kHeight);
    PanoramaReformation::Cpu::Target target;
    target.width = kWidth;
    target.height = kHeight;
    target.wvp = g_env->wvp;
    target.out = picture.data();
    const std::vector<Vertex>& quads = band ? g_env->band : g_env->image;
    std::vector<unsigned char> grey;
    bool drawn = true;
    benchmode::WarmUp([&] {
        drawn = PanoramaReformation::Cpu::Render(quads, volume, look, target) && drawn;
        CpuFrame(band, grey);
    });
    if (!drawn)
        return state.SkipWithError("the quads are no strip the processor follows");
    TimedBesideCpuReference(state, band, grey, [&] { PanoramaReformation::Cpu::Render(quads, volume, look, target); });
    state.counters["vector_gathers"] = PanoramaReformation::Cpu::UsesVectorGathers() ? 1 : 0;
    // Its grey against the CPU loop's picture.
    double diff = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        diff += std::abs(int(picture[i] & 0xff) - int(grey[i]));
    diff /= double(picture.size());
    state.counters["mean_grey_diff_to_cpu"] = diff;
    if (diff > kMaxMeanGreyDiff)
        state.SkipWithError("the processor path's picture differs from the CPU loop's");
}
BENCHMARK(BM_PanoramaFrame_ProcessorOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

const char* kBareVs = R"(#version 330 core
layout(location=0) in vec3 pos; layout(location=3) in vec3 tex; layout(location=5) in vec3 tex2;
out vec3 t; out vec3 t2; uniform mat4 wvp; uniform vec2 shift;
// Direct3D's pixel centres, as the layer places them.
void main() { t = tex; t2 = tex2; vec4 c = wvp * vec4(pos, 1.0);
  gl_Position = vec4(c.x + c.w * shift.x, -c.y + c.w * shift.y, 2.0 * c.z - c.w, c.w); })";
const char* kBareFs = R"(#version 330 core
in vec3 t; in vec3 t2; out vec4 o; uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range;
uniform float alpha; uniform vec2 decode; uniform int layers;
void main() {
  float v = 0.0;
  for (int i = 0; i < layers; ++i)
    v += (texture(vol, layers == 1 ? t : mix(t, t2, float(i) / float(layers - 1))).r - decode.y) * decode.x;
  v /= float(layers);
  vec4 c = texture(lut, vec2(clamp((v - range.x) * range.z, 0.0, 1.0), 0.5));
  c.rgb = clamp(c.rgb, 0.0, 1.0);
  o = vec4(c.rgb, clamp(c.a * alpha, 0.0, 1.0)); })";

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

void BM_PanoramaFrame_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    solvaneApp& app = *g_env->app;
    gfx::Device& dev = *app.m_pDevice;
    // The program's picture first: the bare loop then binds GL objects behind the layer's back.
    const std::vector<unsigned char>* want = ProgramPicture(state, int(state.range(0)));
    if (!want)
        return;
    auto* f = dev.gl();
    dev.makeCurrent();
    dev.invalidateBindings();
    const bool band = state.range(0) == 1;
    // The same quads as one triangle list.
    std::vector<Vertex> list;
    const std::vector<Vertex>& quads = band ? g_env->band : g_env->image;
    for (size_t q = 0; q + 3 < quads.size(); q += 4)
        for (int k : {0, 1, 2, 0, 2, 3})
            list.push_back(quads[q + size_t(k)]);
    const gfx::Vec4 range = SliceValueRange(0, 1023, 50);

    const GLuint prog = bareProgram(f);
    GLuint sampler = 0, legendSampler = 0, vao = 0, vbo = 0;
    f->glGenSamplers(1, &sampler);
    f->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        f->glSamplerParameteri(sampler, w, GL_CLAMP_TO_BORDER);
    const float zero = app.m_pVolumeTexture->valueZero(), border[4] = {zero, zero, zero, zero};
    f->glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    f->glGenSamplers(1, &legendSampler);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glSamplerParameteri(legendSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glEnableVertexAttribArray(0);
    f->glEnableVertexAttribArray(3);
    f->glEnableVertexAttribArray(5);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f->glDisable(GL_DEPTH_TEST);
        f->glDisable(GL_CULL_FACE);
        f->glUseProgram(prog);
        f->glUniformMatrix4fv(f->glGetUniformLocation(prog, "wvp"), 1, GL_FALSE, &g_env->wvp._11);
        f->glUniform2f(f->glGetUniformLocation(prog, "shift"), 1.0f / kWidth, 1.0f / kHeight);
        f->glUniform1i(f->glGetUniformLocation(prog, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(prog, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(prog, "range"), range.x, range.y, range.z, range.w);
        f->glUniform1f(f->glGetUniformLocation(prog, "alpha"), band ? 2.5f : 4.0f);
        f->glUniform1i(f->glGetUniformLocation(prog, "layers"), band ? kLayers : 1);
        f->glUniform2f(f->glGetUniformLocation(prog, "decode"), app.m_pVolumeTexture->valueScale(),
                       app.m_pVolumeTexture->valueZero());
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindSampler(0, sampler);
        f->glBindSampler(1, legendSampler);
        f->glBindTexture(GL_TEXTURE_3D, app.m_pVolumeTexture->glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindTexture(GL_TEXTURE_2D, app.GetTFTexture(app.m_nTF2DPreset)->glTexture());
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * list.size()), list.data(), GL_STREAM_DRAW);
        f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        f->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        f->glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
        f->glDrawArrays(GL_TRIANGLES, 0, GLsizei(list.size()));
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    // The bare loop must reproduce the program's picture.
    std::vector<unsigned char> px;
    if (ReadFrame(state, &px)) {
        const std::string diff = benchcheck::Compare(px, *want, 2, 64);
        if (!diff.empty())
            state.SkipWithError(diff.c_str());
    }
    f->glDisableVertexAttribArray(5);
    f->glDisableVertexAttribArray(3);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteSamplers(1, &legendSampler);
    f->glDeleteProgram(prog);
    // The bare loop bound GL objects behind the layer's back: start the next run fresh.
    tearDown();
}
BENCHMARK(BM_PanoramaFrame_BareGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Trilinear sample of the uploaded texels at a texture coordinate (texel
// centres at (i + 0.5) / n, outside the volume 0). Inside the volume, as
// nearly every sample of the arch is, the eight texels are read without a
// test each.
constexpr size_t kRow = kSize, kPlane = size_t(kSize) * kSize;

// Texel coordinates (the texture coordinate times the size, less half a
// texel) whose eight texels all lie inside the volume.
inline bool Inside(float fx, float fy, float fz)
{
    return fx >= 0 && fy >= 0 && fz >= 0 && fx < float(kSize - 1) && fy < float(kSize - 1) && fz < float(kDepth - 1);
}

// The trilinear sample at texel coordinates that are Inside(): the cast
// rounds down there, where std::floor would be a library call a sample on a
// processor without SSE4.1's rounding.
inline float TrilinearInside(const quint16* v, float fx, float fy, float fz)
{
    const int x0 = int(fx), y0 = int(fy), z0 = int(fz);
    const float ax = fx - float(x0), ay = fy - float(y0), az = fz - float(z0);
    const quint16* p = v + size_t(z0) * kPlane + size_t(y0) * kRow + size_t(x0);
    auto at = [](const quint16* q) { return float(int(*q) - 32768); };
    const float c00 = at(p) + (at(p + 1) - at(p)) * ax;
    const float c01 = at(p + kRow) + (at(p + kRow + 1) - at(p + kRow)) * ax;
    const float c10 = at(p + kPlane) + (at(p + kPlane + 1) - at(p + kPlane)) * ax;
    const float c11 = at(p + kPlane + kRow) + (at(p + kPlane + kRow + 1) - at(p + kPlane + kRow)) * ax;
    const float c0 = c00 + (c01 - c00) * ay, c1 = c10 + (c11 - c10) * ay;
    return c0 + (c1 - c0) * az;
}

// At texel coordinates anywhere: outside the volume the texels read as 0.
inline float Trilinear(const quint16* v, float fx, float fy, float fz)
{
    if (Inside(fx, fy, fz))
        return TrilinearInside(v, fx, fy, fz);
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy)), z0 = int(std::floor(fz));
    const float ax = fx - float(x0), ay = fy - float(y0), az = fz - float(z0);
    float sum = 0;
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int x = x0 + dx, y = y0 + dy, z = z0 + dz;
                const float wgt = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay) * (dz ? az : 1 - az);
                if (x < 0 || y < 0 || z < 0 || x >= kSize || y >= kSize || z >= kDepth)
                    continue;
                sum += wgt * float(int(v[size_t(z) * kPlane + size_t(y) * kRow + size_t(x)]) - 32768);
            }
    return sum;
}

// One thread a core, started once and woken for every frame: a reference
// that started its threads in every frame paid for that in every frame.
class RowPool
{
public:
    explicit RowPool(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~RowPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            ++m_round;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    unsigned threads() const { return unsigned(m_threads.size()); }
    // job(row) for every row, on all the threads; back when every row is done.
    void run(int rows, const std::function<void(int)>& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_rows = rows;
            m_next = 0;
            m_busy = threads();
            ++m_round;
        }
        m_wake.notify_all();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_busy == 0; });
    }

private:
    void serve()
    {
        unsigned seen = 0;
        for (;;) {
            const std::function<void(int)>* job = nullptr;
            int rows = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_round != seen; });
                seen = m_round;
                if (m_stop)
                    return;
                job = m_job;
                rows = m_rows;
            }
            for (int r; (r = m_next++) < rows;)
                (*job)(r);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_busy == 0)
                m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    std::atomic<int> m_next{0};
    int m_rows = 0;
    unsigned m_busy = 0, m_round = 0;
    bool m_stop = false;
};

RowPool& Pool()
{
    static RowPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

// The reference's columns, made once as the reference makes its curve: for
// each pixel column, the near and the far point of the walk at the image's
// upper edge and their change to the lower edge, in texel units (texture
// coordinate * size - 1/2), at the program's pixel centres (x / width).
struct RefColumns
{
    std::vector<float> x, y, dxRow, dyRow;     // near point at the top, its change per unit of height
    std::vector<float> fx, fy, dfxRow, dfyRow; // far point likewise
    float zTop = 0, zBottom = 0;               // the height in texels is the same in every column
};

const RefColumns& Columns(bool band)
{
    static RefColumns made[2];
    static bool done[2] = {false, false};
    RefColumns& c = made[band ? 1 : 0];
    if (done[band ? 1 : 0])
        return c;
    const std::vector<Vertex>& quads = band ? g_env->band : g_env->image;
    const int columns = int(quads.size() / 4);
    for (auto* v : {&c.x, &c.y, &c.dxRow, &c.dyRow, &c.fx, &c.fy, &c.dfxRow, &c.dfyRow})
        v->resize(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const float t = float(x) / float(kWidth) * float(columns);
        const int q = std::clamp(int(t), 0, columns - 1);
        const float a = t - float(q);
        const Vertex* v = &quads[size_t(q) * 4];
        const gfx::Vec3 hi = v[0].tex + (v[1].tex - v[0].tex) * a, lo = v[3].tex + (v[2].tex - v[3].tex) * a;
        const gfx::Vec3 hi2 = v[0].tex2 + (v[1].tex2 - v[0].tex2) * a, lo2 = v[3].tex2 + (v[2].tex2 - v[3].tex2) * a;
        c.x[x] = hi.x * kSize - 0.5f;
        c.y[x] = hi.y * kSize - 0.5f;
        c.dxRow[x] = (lo.x - hi.x) * kSize;
        c.dyRow[x] = (lo.y - hi.y) * kSize;
        c.fx[x] = hi2.x * kSize - 0.5f;
        c.fy[x] = hi2.y * kSize - 0.5f;
        c.dfxRow[x] = (lo2.x - hi2.x) * kSize;
        c.dfyRow[x] = (lo2.y - hi2.y) * kSize;
        c.zTop = hi.z * kDepth - 0.5f;
        c.zBottom = lo.z * kDepth - 0.5f;
    }
    done[band ? 1 : 0] = true;
    return c;
}

unsigned char Grey(float value) { return (unsigned char)(std::clamp(value / 1023.0f, 0.0f, 1.0f) * 255.0f + 0.5f); }

#ifdef BENCH_X86
// Eight columns of a row at once, every walk inside: per sample four 32-bit
// gathers fetch the texel pairs (x, x + 1) of the two rows of the row's two
// planes. Back: the 8 means less the texels' offset.
__attribute__((target("avx2,fma"))) void BandEight(const quint16* plane0, float fz, const float* x0, const float* y0,
                                                 const float* dx, const float* dy, float* out)
{
    const __m256 FZ = _mm256_set1_ps(fz);
    const __m256i ROW = _mm256_set1_epi32(int(kRow)), LOW = _mm256_set1_epi32(0xffff);
    const __m256 DX = _mm256_loadu_ps(dx), DY = _mm256_loadu_ps(dy);
    __m256 X = _mm256_loadu_ps(x0), Y = _mm256_loadu_ps(y0), acc = _mm256_setzero_ps();
    const int* b00 = reinterpret_cast<const int*>(plane0);
    const int* b01 = reinterpret_cast<const int*>(plane0 + kRow);
    const int* b10 = reinterpret_cast<const int*>(plane0 + kPlane);
    const int* b11 = reinterpret_cast<const int*>(plane0 + kPlane + kRow);
    for (int k = 0; k < kLayers; ++k) {
        const __m256 I = _mm256_floor_ps(X), J = _mm256_floor_ps(Y);
        const __m256 fx = _mm256_sub_ps(X, I), fy = _mm256_sub_ps(Y, J);
        const __m256i idx = _mm256_add_epi32(_mm256_cvttps_epi32(I), _mm256_mullo_epi32(_mm256_cvttps_epi32(J), ROW));
        __m256 c[4];
        const int* bases[4] = {b00, b01, b10, b11};
        for (int e = 0; e < 4; ++e) {
            const __m256i p = _mm256_i32gather_epi32(bases[e], idx, 2);
            const __m256 lo = _mm256_cvtepi32_ps(_mm256_and_si256(p, LOW));
            const __m256 hi = _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16));
            c[e] = _mm256_fmadd_ps(_mm256_sub_ps(hi, lo), fx, lo);
        }
        const __m256 c0 = _mm256_fmadd_ps(_mm256_sub_ps(c[1], c[0]), fy, c[0]);
        const __m256 c1 = _mm256_fmadd_ps(_mm256_sub_ps(c[3], c[2]), fy, c[2]);
        acc = _mm256_add_ps(acc, _mm256_fmadd_ps(_mm256_sub_ps(c1, c0), FZ, c0));
        X = _mm256_add_ps(X, DX);
        Y = _mm256_add_ps(Y, DY);
    }
    const __m256 mean = _mm256_sub_ps(_mm256_div_ps(acc, _mm256_set1_ps(float(kLayers))), _mm256_set1_ps(32768.0f));
    _mm256_storeu_ps(out, mean);
}

bool HasGathers()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#else
bool HasGathers() { return false; }
#endif

// The strongest CPU loop we know, drawing the same picture in grey: every
// pixel's column from the columns made once, one trilinear sample (the
// layer) or the mean of 50 along the band's walk, on the pool's threads.
void CpuFrame(bool band, std::vector<unsigned char>& grey)
{
    const RefColumns& c = Columns(band);
    grey.resize(size_t(kWidth) * kHeight);
    const quint16* texels = g_env->texels.data();
    const float last = float(kLayers - 1);
    const bool gathers = HasGathers();
    const std::function<void(int)> row = [&](int r) {
        // Height from the upper edge, as the program's pixel centres place it.
        const float h = float(r) / float(kHeight);
        const float z = c.zTop + (c.zBottom - c.zTop) * h;
        unsigned char* out = grey.data() + size_t(r) * kWidth;
        if (!band) {
            for (int x = 0; x < kWidth; ++x)
                out[x] = Grey(Trilinear(texels, c.x[x] + c.dxRow[x] * h, c.y[x] + c.dyRow[x] * h, z));
            return;
        }
        const auto walk = [&](int x, float* x0, float* y0, float* dx, float* dy) {
            *x0 = c.x[x] + c.dxRow[x] * h;
            *y0 = c.y[x] + c.dyRow[x] * h;
            *dx = (c.fx[x] + c.dfxRow[x] * h - *x0) / last;
            *dy = (c.fy[x] + c.dfyRow[x] * h - *y0) / last;
            return Inside(*x0, *y0, z) && Inside(*x0 + *dx * last, *y0 + *dy * last, z);
        };
        const auto scalar = [&](int x) {
            float x0, y0, dx, dy, sum = 0;
            if (walk(x, &x0, &y0, &dx, &dy)) {
                for (int k = 0; k < kLayers; ++k)
                    sum += TrilinearInside(texels, x0 + dx * float(k), y0 + dy * float(k), z);
            } else {
                for (int k = 0; k < kLayers; ++k)
                    sum += Trilinear(texels, x0 + dx * float(k), y0 + dy * float(k), z);
            }
            return Grey(sum / float(kLayers));
        };
        int x = 0;
#ifdef BENCH_X86
        if (gathers && z >= 0 && z < float(kDepth - 1)) {
            const int k0 = int(z);
            const quint16* plane0 = texels + size_t(k0) * kPlane;
            for (; x + 8 <= kWidth; x += 8) {
                float x0[8], y0[8], dx[8], dy[8], mean[8];
                bool inside = true;
                for (int e = 0; e < 8; ++e)
                    inside = walk(x + e, &x0[e], &y0[e], &dx[e], &dy[e]) && inside;
                if (!inside) {
                    for (int e = 0; e < 8; ++e)
                        out[x + e] = scalar(x + e);
                    continue;
                }
                BandEight(plane0, z - float(k0), x0, y0, dx, dy, mean);
                for (int e = 0; e < 8; ++e)
                    out[x + e] = Grey(mean[e]);
            }
        }
#endif
        for (; x < kWidth; ++x)
            out[x] = scalar(x);
    };
    Pool().run(kHeight, row);
}

std::map<int, std::vector<unsigned char>> g_cpuPictures;

const std::vector<unsigned char>& CpuPicture(int which)
{
    auto it = g_cpuPictures.find(which);
    if (it == g_cpuPictures.end()) {
        it = g_cpuPictures.emplace(which, std::vector<unsigned char>()).first;
        CpuFrame(which == 1, it->second);
    }
    return it->second;
}

void BM_PanoramaFrame_CpuReference(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const bool band = state.range(0) == 1;
    const std::vector<unsigned char>* want = ProgramPicture(state, int(state.range(0)));
    if (!want)
        return;
    std::vector<unsigned char> grey;
    CpuFrame(band, grey);
    for (auto _ : state)
        CpuFrame(band, grey);
    // The processor's picture agrees with the program's on average.
    const double diff = MeanGreyDiff(*want, grey);
    state.counters["mean_grey_diff"] = diff;
    if (diff > kMaxMeanGreyDiff)
        state.SkipWithError("the processor's picture differs from the program's");
    state.counters["threads"] = Pool().threads();
}
BENCHMARK(BM_PanoramaFrame_CpuReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gfx::Device::installDefaultFormat();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    return 0;
}
