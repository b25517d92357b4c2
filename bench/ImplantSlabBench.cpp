// The implant slice views' slab pass at 512x512 on a 512x512x400 study:
// three times the study's slice count through the whole volume, cut to the
// 0.1 slab by the two user clip planes, beside the MPR axial slice render at
// the same size, in one run. Only the slab's own samples may cost: the slab
// pass is held to three times the slice, and its picture to the clipped
// slices' (the whole sweep, each slice clipped by the device).
// Run manually under Xvfb with Mesa llvmpipe (scripts/bench.sh).

#include "BenchChecks.h"
#include "BenchMode.h"
#include "DB/Framework/ImplantObject.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "fixtures/GreyLegend.h"
#include "solvaneApp.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kDepth = 400;
constexpr float kSpacing = 0.02f;

struct Env
{
    std::unique_ptr<solvaneApp> app;
    std::unique_ptr<gfx::SwapChain> chain;
    std::unique_ptr<solvane::Volume> volume;
    gfx::Vec3 axialCorners[4];
};

Env* g_env = nullptr;

// Bone-like texels: a slowly varying pattern, so a slab picture has content.
bool FillVolume(gfx::VolumeTexture& vol)
{
    std::vector<quint16> slab(size_t(vol.width()) * vol.height() * 16);
    for (int z0 = 0; z0 < vol.depth(); z0 += 16) {
        const int n = std::min(16, vol.depth() - z0);
        quint16* p = slab.data();
        for (int z = z0; z < z0 + n; ++z)
            for (int y = 0; y < vol.height(); ++y)
                for (int x = 0; x < vol.width(); ++x)
                    *p++ = quint16((((x / 8) ^ (y / 8) ^ (z / 8)) & 1023) + 32768);
        if (!vol.writeSlices(z0, n, slab.data()))
            return false;
    }
    return true;
}

bool SetUp()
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
    const QString dir = src.isEmpty() ? QString::fromUtf8(SOLVANE_BENCH_SOURCE_DIR) + "/resources/effects"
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
    if (!app.m_pVolumeTexture || !FillVolume(*app.m_pVolumeTexture))
        return false;
    const int dims[3] = {kSize, kSize, kDepth};
    for (int a = 0; a < 3; ++a) {
        app.m_volumeInfo.dims[a] = dims[a];
        app.m_volumeInfo.extent[a] = kSpacing * float(dims[a] - 1);
    }
    app.m_volumeInfo.m_nMinVoxel = 0;
    app.m_volumeInfo.m_nMaxVoxel = 1023;
    // The study load's slice count for this width.
    app.m_nSliceCount = int(float(700 * 320) / float(kSize));
    app.m_bStudyLoaded = 1;

    env->chain = app.m_pDevice->createAdditionalSwapChain(nullptr, kSize, kSize);
    if (!env->chain)
        return false;
    app.m_pDevice->setRenderTarget(0, env->chain->getBackBuffer(0));
    env->volume = std::make_unique<solvane::Volume>();
    const float X = app.m_volumeInfo.extent[0], Y = app.m_volumeInfo.extent[1];
    env->axialCorners[0] = gfx::Vec3(-X / 2, Y / 2, 0);
    env->axialCorners[1] = gfx::Vec3(X / 2, Y / 2, 0);
    env->axialCorners[2] = gfx::Vec3(X / 2, -Y / 2, 0);
    env->axialCorners[3] = gfx::Vec3(-X / 2, -Y / 2, 0);
    g_env = env.release();
    return true;
}

void MprAxialFrame()
{
    solvaneApp& app = *g_env->app;
    gfx::Effect* e = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const float X = app.m_volumeInfo.extent[0], Y = app.m_volumeInfo.extent[1];
    e->setMatrix("matWorld", gfx::MatrixIdentity());
    e->setMatrix("matView", gfx::MatrixLookAtLH(gfx::Vec3(0, 0, -10), gfx::Vec3(0, 0, 0), gfx::Vec3(0, 1, 0)));
    e->setMatrix("matProj", gfx::MatrixOrthoLH(X, Y, 0.1f, 100));
    app.m_pDevice->clear(0xFF000000);
    g_env->volume->DrawMprSlice(2, g_env->axialCorners, 50);
    app.m_pDevice->gl()->glFinish();
}

// A fixture in the middle of the volume, turned off the volume's axes as a
// planned implant is; the implant axial view's camera and slab on it.
struct Slab
{
    ImplantSliceCamera camera{ImplantAxialConstants()};
    Slab()
    {
        FixtureObject f;
        const float s = 2.0f;
        f.m_vGuideQuad[0] = {gfx::Vec3(-2 * s, -s, 0), gfx::Vec3(2 * s, -s, 0), gfx::Vec3(2 * s, s, 0),
                             gfx::Vec3(-2 * s, s, 0)};
        f.m_matRotation = gfx::MatrixRotationX(0.25f) * gfx::MatrixRotationZ(0.4f);
        gfx::Vec3 c[4];
        camera.CornersOf(f, c);
        camera.SetCorners(c);
        camera.Update(gfx::MatrixIdentity(), g_env->app->m_volumeInfo.extent[0], false, kSize, kSize);
    }
};

// planes: the slab's two planes bound the samples (the pass measured); none:
// the whole sweep as slices, each clipped by the device (the reference).
void ImplantSlabFrame(const Slab& slab, bool planes = true)
{
    solvaneApp& app = *g_env->app;
    gfx::Device& dev = *app.m_pDevice;
    gfx::Effect* e = app.m_pResources.effect(ResourceTable::GeneralEffect);
    const ImplantSliceCamera& cam = slab.camera;
    e->setMatrix("matWorld", cam.m_matWorld);
    e->setMatrix("matView", cam.m_matView);
    e->setMatrix("matProj", cam.m_matProj);
    dev.clear(0xFF000000);
    gfx::Plane p0, p1;
    cam.ClipPlanes(&p0, &p1);
    dev.setClipPlane(0, p0);
    dev.setClipPlane(1, p1);
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 3);
    const gfx::Matrix worldView = cam.m_matWorld * cam.m_matView;
    gfx::Plane keep[2];
    cam.SlabPlanes(&keep[0], &keep[1]);
    RenderVolumeSlicesWindowed(e, &worldView, float(app.m_nSliceCount) * 3.0f, 1.0f, 0, 50, keep, planes ? 2 : 0);
    dev.setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    dev.gl()->glFinish();
}

bool CheckPicture(benchmark::State& state)
{
    auto* f = g_env->app->m_pDevice->gl();
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty()) {
        state.SkipWithError(errors.c_str());
        return false;
    }
    if (!benchcheck::HasContent(benchcheck::ReadPixels(f, kSize, kSize))) {
        state.SkipWithError("nothing was drawn");
        return false;
    }
    return true;
}

void BM_MprAxialSlice(benchmark::State& state)
{
    if (!SetUp())
        return state.SkipWithError("no device");
    benchmode::WarmUp(MprAxialFrame);
    for (auto _ : state)
        MprAxialFrame();
    CheckPicture(state);
}
BENCHMARK(BM_MprAxialSlice)->Unit(benchmark::kMillisecond);

void BM_ImplantSlab(benchmark::State& state)
{
    if (!SetUp())
        return state.SkipWithError("no device");
    const Slab slab;
    benchmode::WarmUp([&] { ImplantSlabFrame(slab); });
    for (auto _ : state)
        ImplantSlabFrame(slab);
    if (!CheckPicture(state))
        return;
    // The picture must be the clipped slices' own.
    auto* f = g_env->app->m_pDevice->gl();
    const std::vector<unsigned char> got = benchcheck::ReadPixels(f, kSize, kSize);
    ImplantSlabFrame(slab, false);
    const std::string diff = benchcheck::Compare(got, benchcheck::ReadPixels(f, kSize, kSize), 1);
    if (!diff.empty())
        state.SkipWithError(diff.c_str());
}
BENCHMARK(BM_ImplantSlab)->Unit(benchmark::kMillisecond);

// Both in one round, interleaved, so a loaded machine slows both alike; fails
// when the slab takes more than three slices' time.
void BM_ImplantSlabAgainstMprSlice(benchmark::State& state)
{
    if (!SetUp())
        return state.SkipWithError("no device");
    const Slab slab;
    using Clock = std::chrono::steady_clock;
    double slabTotal = 0, sliceTotal = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        MprAxialFrame();
        const auto t1 = Clock::now();
        ImplantSlabFrame(slab);
        const auto t2 = Clock::now();
        sliceTotal += std::chrono::duration<double, std::milli>(t1 - t0).count();
        slabTotal += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++rounds;
    }
    if (!CheckPicture(state) || rounds == 0)
        return;
    const double ratio = slabTotal / sliceTotal;
    state.counters["slice_ms"] = sliceTotal / rounds;
    state.counters["slab_ms"] = slabTotal / rounds;
    state.counters["ratio"] = ratio;
    if (benchmode::GoalMissed(ratio > 3.0))
        state.SkipWithError("the slab pass takes more than three times the MPR slice");
}
BENCHMARK(BM_ImplantSlabAgainstMprSlice)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gfx::Device::installDefaultFormat();
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
