// Rendering layer against bare OpenGL on the same context: a 512x512 slice view
// (one volume slice plus 200 line strips) and 400 view-aligned slicing fans of a
// 512x512x400 volume. Run through scripts/bench.sh (Xvfb, Mesa llvmpipe).

#include "BenchChecks.h"
#include "BenchMode.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "platform/gfx/Effect.h"

#include <QFile>
#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Side of the square render target and of each volume slice alike. The bare vertex shader writes
// 512 out by hand for its half-pixel shift, and slab() and the slicing loops write out kDepth's
// 400, so a change here must reach those too.
constexpr int kSize = 512;
constexpr int kDepth = 400;

// Members are destroyed in reverse order of declaration, so the textures, chain and effect go
// before the device they were made from. Keep the device first.
struct Env
{
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<gfx::Effect> effect;
    std::unique_ptr<gfx::SwapChain> chain;
    std::unique_ptr<gfx::VolumeTexture> volume;
    std::unique_ptr<gfx::Texture2D> legend;
};

// Shared by the benchmarks: setUp() fills it on first need, and the two bare-GL benchmarks delete
// and null it when they finish, so whichever runs next builds a new one. References taken from it
// end with that delete.
Env* g_env = nullptr;
// The layer's pictures, which the bare loops must reproduce.
std::vector<unsigned char> g_slicePicture, g_slicingPicture;

// Fails the benchmark on a GL error or a picture unlike the reference; with no
// reference yet the picture becomes it.
bool CheckFrame(benchmark::State& state, std::vector<unsigned char>& reference)
{
    auto* f = g_env->device->gl();
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty()) {
        state.SkipWithError(errors.c_str());
        return false;
    }
    auto px = benchcheck::ReadPixels(f, kSize, kSize);
    // Tested before the picture can become the reference, so that a blank frame is never what
    // later runs are compared with.
    if (!benchcheck::HasContent(px)) {
        state.SkipWithError("nothing was drawn");
        return false;
    }
    // Benchmarks run in the order they are registered, so the layer's version normally fills the
    // reference before the bare one compares against it. The library may call one benchmark
    // several times while it settles the iteration count; later calls are then held against the
    // first call's picture.
    if (reference.empty()) {
        reference = std::move(px);
        return true;
    }
    const std::string diff = benchcheck::Compare(px, reference, 2, 64);
    if (!diff.empty())
        state.SkipWithError(diff.c_str());
    return diff.empty();
}

// The process's high-water mark of resident memory, from the number in a line such as "VmHWM:
// 123456 kB". Nothing here resets the mark, so a figure covers all that ran before it in the
// process. 0 means the file or the line was not found.
long peakKiB()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Only the diagonal is written; the other cells must already be zero from the default constructor.
gfx::Matrix identity()
{
    gfx::Matrix m;
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

// Rewrites every voxel under one lock, so nothing of the old contents is needed. False when either
// the lock or the unlock fails.
bool fillVolume(gfx::VolumeTexture& vol)
{
    gfx::LockedBox box;
    if (!vol.lockBox(&box, gfx::LOCK_DISCARD))
        return false;
    for (int z = 0; z < vol.depth(); ++z)
        for (int y = 0; y < vol.height(); ++y) {
            // Both pitches are in bytes, hence the char pointer; rows and slices may be padded, so
            // the offset cannot be worked out from width and height.
            float* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch + size_t(y) * box.rowPitch);
            // The indices stay below 512, so the values run from 0 to 511. A float holds such
            // whole numbers exactly, which lets BM_VolumeUpload compare the read-back with != and
            // no tolerance.
            for (int x = 0; x < vol.width(); ++x)
                row[x] = float((x ^ y ^ z) & 1023);
        }
    return vol.unlockBox();
}

// Builds the shared environment once and returns at once while it exists. On failure the local
// unique_ptr frees what was made and g_env stays null, so the next benchmark tries again from the
// start.
bool setUp()
{
    if (g_env)
        return true;
    auto env = std::make_unique<Env>();
    env->device = std::make_unique<gfx::Device>();
    if (!env->device->isValid())
        return false;
    QString err;
    const QByteArray src = qgetenv("SOLVANE_SOURCE_DIR");
    // The effect files are copied beside the viewer's executable, next door to ours.
    const QString dir = src.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                      : QString::fromLocal8Bit(src) + "/resources/effects";
    env->effect = gfx::Effect::createFromFile(env->device.get(), gfx::Effect::effectPath("solvaneViewer.asm", dir), &err);
    if (!env->effect) {
        qWarning("effect: %s", qPrintable(err));
        return false;
    }
    env->chain = env->device->createAdditionalSwapChain(nullptr, kSize, kSize);
    env->volume = env->device->createVolumeTexture(kSize, kSize, kDepth, gfx::FMT_R32F);
    env->legend = env->device->createTexture(256, 1, gfx::FMT_A8R8G8B8);
    // The order matters: fillVolume dereferences the volume, so the null tests must come first.
    if (!env->chain || !env->volume || !env->legend || !fillVolume(*env->volume))
        return false;
    gfx::LockedRect lr;
    env->legend->lockRect(&lr, 0);
    // A grey ramp at constant alpha 0x40: entry 128 is 0x40808080. That alpha is about 0.25, and
    // the bare shader multiplies it by 0.3 to get about 0.075, so many planes show through one
    // another.
    for (int i = 0; i < 256; ++i)
        static_cast<quint32*>(lr.bits)[i] = 0x40000000u | quint32(i) * 0x010101u;
    env->legend->unlockRect();
    gfx::Effect& fx = *env->effect;
    // With identity matrices the vertices are given directly in clip space: x and y from -1 to 1,
    // z from 0 to 1.
    for (const char* m : {"matWorld", "matView", "matProj", "matViewProj", "TexTransform"})
        fx.setMatrix(m, identity());
    fx.setTexture("TexVolume", env->volume.get());
    fx.setTexture("TexLegend", env->legend.get());
    // Lower bound, upper bound and one over the width. As the bare shader computes it, value 511
    // gives (511 - 0) / 1023, about 0.4995, so the volume uses the lower half of the legend.
    fx.setVector("Range", gfx::Vec4(0, 1023, 1.f / 1023, 0));
    // Pass 6 drops values outside the cut range: cut nothing, as the windowed
    // slabs do, or every value falls outside the unset (0, 0) range.
    fx.setVector("CutRange", gfx::Vec4(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0, 0));
    fx.setFloat("fVolumeAlpha", 0.3f);
    // The 512 x 512 back buffer stays bound for the benchmarks that follow; the bare loops bind no
    // framebuffer of their own and draw into it too.
    env->device->setRenderTarget(0, env->chain->getBackBuffer(0));
    g_env = env.release();
    return true;
}

// The field order must match the FVF flags and the attribute offsets of the bare loop: 24 bytes,
// with the texture coordinate at byte 12.
struct SliceVertex { float x, y, z, u, v, w; };
// 36 bytes, with the texture coordinate at byte 24, after position and normal. The bare loop skips
// the normal.
struct SlabVertex { float x, y, z, nx, ny, nz, u, v, w; };

std::vector<std::vector<gfx::Vec3>> lineStrips()
{
    std::vector<std::vector<gfx::Vec3>> strips(200);
    for (int i = 0; i < 200; ++i)
        for (int k = 0; k < 20; ++k)
            strips[size_t(i)].push_back(gfx::Vec3(-0.9f + 0.09f * k, -0.9f + 0.009f * i + 0.01f * std::sin(float(k)), 0.f));
    return strips;
}

// Fan k of 400 planes perpendicular to z through the unit cube, back to front.
std::vector<SlabVertex> slab(int k)
{
    // Each plane passes through the middle of a voxel slice: k = 0 gives 0.99875, which times 400
    // is 399.5, the centre of slice 399; k = 399 gives 0.00125, the centre of slice 0.
    const float z = 1.f - (k + 0.5f) / 400.f;
    const float c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<SlabVertex> v;
    for (auto& p : c)
        v.push_back({p[0] * 2 - 1, 1 - p[1] * 2, z, p[0], p[1], z, p[0], p[1], z});
    return v;
}

void BM_VolumeUpload(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    for (auto _ : state) {
        if (!fillVolume(*g_env->volume))
            return state.SkipWithError("lock failed");
        // GL may only queue the work; waiting here brings the upload itself into the measured
        // time.
        g_env->device->gl()->glFinish();
    }
    // Taken before the read-back below allocates its own 400 MiB (512 x 512 x 400 floats), which
    // would otherwise raise the mark.
    state.counters["peak_MiB"] = double(peakKiB()) / 1024.0;
    // One slice read back must hold what was written.
    auto* f = g_env->device->gl();
    g_env->device->invalidateBindings();
    std::vector<float> all(size_t(kSize) * kSize * kDepth);
    // With a pack buffer bound, glGetTexImage would take the pointer as an offset into that buffer
    // instead of writing to the vector.
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    f->glBindTexture(GL_TEXTURE_3D, g_env->volume->glTexture());
    f->glGetTexImage(GL_TEXTURE_3D, 0, GL_RED, GL_FLOAT, all.data());
    for (int z : {0, kDepth / 2, kDepth - 1})
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (all[(size_t(z) * kSize + y) * kSize + x] != float((x ^ y ^ z) & 1023))
                    return state.SkipWithError("texture read back differs from what was written");
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty())
        state.SkipWithError(errors.c_str());
}
BENCHMARK(BM_VolumeUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SliceViewFrame(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    gfx::Device& dev = *g_env->device;
    gfx::Effect& fx = *g_env->effect;
    // Covers the whole target. Depth coordinate 0.5 is 200 in slices, the boundary between slices
    // 199 and 200, so a linear filter blends the two.
    const SliceVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0.5f}, {1, 1, 0.5f, 1, 0, 0.5f}, {1, -1, 0.5f, 1, 1, 0.5f}, {-1, -1, 0.5f, 0, 1, 0.5f}};
    const auto strips = lineStrips();
    auto frame = [&] {
        dev.clear(0xFF000000);
        dev.setFVF(gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0));
        fx.setTechnique("Volume");
        fx.begin(nullptr, 0);
        fx.beginPass(0);
        // The count is of primitives, not vertices: a fan of 4 vertices makes 2 triangles, and
        // below a strip of 20 points makes 19 lines.
        dev.drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, sizeof(SliceVertex));
        fx.endPass();
        fx.end();
        dev.setFVF(gfx::FVF_XYZ);
        fx.setTechnique("Mesh");
        for (size_t i = 0; i < strips.size(); ++i) {
            // Set anew for each strip, before begin(), so the state change is part of the measured
            // cost: odd strips are yellow, even ones green.
            fx.setVector("LineColor", gfx::Vec4(float(i % 2), 1, 0, 1));
            fx.begin(nullptr, 0);
            fx.beginPass(4);
            dev.drawPrimitiveUP(gfx::PT_LINESTRIP, int(strips[i].size()) - 1, strips[i].data(), 12);
            fx.endPass();
            fx.end();
        }
        dev.gl()->glFinish();
    };
    // Outside the timed loop, so costs that arise only on first use need not fall into the
    // measurement.
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    state.counters["peak_MiB"] = double(peakKiB()) / 1024.0;
    CheckFrame(state, g_slicePicture);
}
BENCHMARK(BM_SliceViewFrame)->Unit(benchmark::kMillisecond);

void BM_ViewAlignedSlicing400(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    gfx::Device& dev = *g_env->device;
    gfx::Effect& fx = *g_env->effect;
    std::vector<std::vector<SlabVertex>> fans;
    // Built before timing, so the frame measures drawing and not the making of vertices.
    for (int k = 0; k < 400; ++k)
        fans.push_back(slab(k));
    auto frame = [&] {
        dev.clear(0xFF000000);
        dev.setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0));
        fx.setTechnique("Volume");
        // The order of the fans must be kept: blending is order-dependent and slab() numbers the
        // planes from the far side.
        for (const auto& f : fans) {
            fx.begin(nullptr, 0);
            fx.beginPass(6);
            dev.drawPrimitiveUP(gfx::PT_TRIANGLEFAN, int(f.size()) - 2, f.data(), sizeof(SlabVertex));
            fx.endPass();
            fx.end();
        }
        dev.gl()->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    state.counters["peak_MiB"] = double(peakKiB()) / 1024.0;
    CheckFrame(state, g_slicingPicture);
}
BENCHMARK(BM_ViewAlignedSlicing400)->Unit(benchmark::kMillisecond);

// --- the same work in bare GL on the same context and framebuffer ---

GLuint bareProgram(QOpenGLFunctions_3_3_Core* f, const char* vs, const char* fs)
{
    auto sh = [&](GLenum t, const char* s) {
        GLuint id = f->glCreateShader(t);
        f->glShaderSource(id, 1, &s, nullptr);
        f->glCompileShader(id);
        return id;
    };
    GLuint p = f->glCreateProgram();
    f->glAttachShader(p, sh(GL_VERTEX_SHADER, vs));
    f->glAttachShader(p, sh(GL_FRAGMENT_SHADER, fs));
    f->glLinkProgram(p);
    return p;
}

// One pixel is 2/512 in clip space, so 1/512 is half a pixel. Negating y turns the picture over to
// match the layer's, and 2z - 1 takes Direct3D's 0..1 depth to OpenGL's -1..1: 0.5 becomes 0.
const char* kBareVs = R"(#version 330 core
layout(location=0) in vec3 pos; layout(location=3) in vec3 tex; out vec3 t;
// Direct3D's pixel centres, as the layer places them.
void main() { t = tex; gl_Position = vec4(pos.x + 1.0 / 512.0, -pos.y + 1.0 / 512.0, 2.0 * pos.z - 1.0, 1.0); })";
// The voxel is scaled to 0..1 and looked up in the legend; 0.5 is the middle of its single row.
const char* kBareVolumeFs = R"(#version 330 core
in vec3 t; out vec4 o; uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range; uniform float alpha;
void main() { vec4 c = texture(lut, vec2(clamp((texture(vol, t).r - range.x) * range.z, 0.0, 1.0), 0.5)); o = vec4(c.rgb, c.a * alpha); })";
const char* kBareColorFs = R"(#version 330 core
out vec4 o; uniform vec4 color; void main() { o = color; })";

void BM_SliceViewFrame_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    gfx::Device& dev = *g_env->device;
    auto* f = dev.gl();
    // Raw GL calls act on whichever context is current, so this must precede the first of them.
    dev.makeCurrent();
    const GLuint volProg = bareProgram(f, kBareVs, kBareVolumeFs), lineProg = bareProgram(f, kBareVs, kBareColorFs);
    // The legend is clamped to its edge because lookups at 0 and 1 lie half a texel beyond the
    // outer texel centres and would otherwise mix in the border colour.
    const GLuint sampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_BORDER),
                 legendSampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_EDGE);
    GLuint vao = 0, vbo = 0;
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    const SliceVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 0.5f}, {1, 1, 0.5f, 1, 0, 0.5f}, {1, -1, 0.5f, 1, 1, 0.5f}, {-1, -1, 0.5f, 0, 1, 0.5f}};
    const auto strips = lineStrips();
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glEnableVertexAttribArray(0);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthMask(GL_TRUE);
        f->glDepthFunc(GL_LEQUAL);
        f->glUseProgram(volProg);
        f->glUniform1i(f->glGetUniformLocation(volProg, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(volProg, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(volProg, "range"), 0, 1023, 1.f / 1023, 0);
        f->glUniform1f(f->glGetUniformLocation(volProg, "alpha"), 0.3f);
        f->glActiveTexture(GL_TEXTURE0);
        // A bound sampler object overrides the texture's own filter and wrap settings, so the
        // layer's textures can be used without changing them.
        f->glBindSampler(0, sampler);
        f->glBindSampler(1, legendSampler);
        f->glBindTexture(GL_TEXTURE_3D, g_env->volume->glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindTexture(GL_TEXTURE_2D, g_env->legend->glTexture());
        // Uploaded again on every draw, as the layer's drawPrimitiveUP is also handed its vertices
        // from client memory each time.
        f->glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
        f->glEnableVertexAttribArray(3);
        f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SliceVertex), nullptr);
        f->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(SliceVertex), reinterpret_cast<void*>(12));
        f->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // Strips carry positions only. Left enabled, this array would step 24 bytes per vertex and
        // run past a strip's 240-byte buffer.
        f->glDisableVertexAttribArray(3);
        f->glDisable(GL_DEPTH_TEST);
        f->glUseProgram(lineProg);
        const GLint colorLoc = f->glGetUniformLocation(lineProg, "color");
        for (size_t i = 0; i < strips.size(); ++i) {
            f->glUniform4f(colorLoc, float(i % 2), 1, 0, 1);
            f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(strips[i].size() * 12), strips[i].data(), GL_STREAM_DRAW);
            f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            f->glDrawArrays(GL_LINE_STRIP, 0, GLsizei(strips[i].size()));
        }
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    // Must come before the clean-up: it reads the framebuffer through g_env's device.
    CheckFrame(state, g_slicePicture);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteSamplers(1, &legendSampler);
    f->glDeleteProgram(volProg);
    f->glDeleteProgram(lineProg);
    dev.reset(); // leave no doubt about the layer's cached GL state
    delete g_env;
    g_env = nullptr;
}
BENCHMARK(BM_SliceViewFrame_BareGL)->Unit(benchmark::kMillisecond);

void BM_ViewAlignedSlicing400_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    gfx::Device& dev = *g_env->device;
    auto* f = dev.gl();
    dev.makeCurrent();
    const GLuint prog = bareProgram(f, kBareVs, kBareVolumeFs);
    const GLuint sampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_BORDER),
                 legendSampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_EDGE);
    GLuint vao = 0, vbo = 0;
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    std::vector<std::vector<SlabVertex>> fans;
    for (int k = 0; k < 400; ++k)
        fans.push_back(slab(k));
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glEnableVertexAttribArray(0);
    f->glEnableVertexAttribArray(3);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // No depth test here: the planes come back to front, and blending alone decides the
        // result.
        f->glDisable(GL_DEPTH_TEST);
        f->glUseProgram(prog);
        f->glUniform1i(f->glGetUniformLocation(prog, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(prog, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(prog, "range"), 0, 1023, 1.f / 1023, 0);
        f->glUniform1f(f->glGetUniformLocation(prog, "alpha"), 0.3f);
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindSampler(0, sampler);
        f->glBindSampler(1, legendSampler);
        f->glBindTexture(GL_TEXTURE_3D, g_env->volume->glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindTexture(GL_TEXTURE_2D, g_env->legend->glTexture());
        for (const auto& fan : fans) {
            f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fan.size() * sizeof(SlabVertex)), fan.data(), GL_STREAM_DRAW);
            f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SlabVertex), nullptr);
            f->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(SlabVertex), reinterpret_cast<void*>(24));
            f->glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(fan.size()));
        }
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    CheckFrame(state, g_slicingPicture);
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteSamplers(1, &legendSampler);
    f->glDeleteProgram(prog);
    dev.reset();
    // After this, dev and f no longer refer to anything valid; the counter below reads only the
    // process status.
    delete g_env;
    g_env = nullptr;
    state.counters["peak_MiB"] = double(peakKiB()) / 1024.0;
}
BENCHMARK(BM_ViewAlignedSlicing400_BareGL)->Unit(benchmark::kMillisecond);

// A view renders by making its chain again at its client size, clearing it
// and drawing: the chain's making for a 1200x800 view, with a clear.
void BM_ViewChainMadeAgainEachFrame(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    gfx::Device& dev = *g_env->device;
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(1200, 800);
    window.create();
    auto frame = [&] {
        auto chain = dev.createAdditionalSwapChain(&window, 1200, 800);
        dev.setRenderTarget(0, chain->getBackBuffer(0));
        dev.clear(0xFF000000, 1.0f);
        dev.gl()->glFinish();
        // The chain dies when the lambda returns, so its back buffer is taken off the device
        // first.
        dev.setRenderTarget(0, nullptr);
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    // Gives the shared 512 x 512 target back, since setUp() does not bind it again while g_env
    // exists.
    dev.setRenderTarget(0, g_env->chain->getBackBuffer(0));
}
BENCHMARK(BM_ViewChainMadeAgainEachFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    // Without a display Qt's usual Linux platform plugin cannot start. The variable is read when
    // the application object is built, so it must be set before that.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gfx::Device::installDefaultFormat();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Frees the device while the QGuiApplication still exists. The pointer is null if a bare-GL
    // benchmark ran last, and deleting null does nothing.
    delete g_env;
    return 0;
}
