// A 512x512x400 volume into a 512x512 view: the lit renderer of the 3D views
// (ray cast; the MPR 3D view's full frame at 400 planes and its drag frame,
// asked at 400 / 3), the same picture by lit slicing, and the windowed slab renderer,
// beside bare GL drawing the slicing's polygons with the same sampling on the
// same context. Three phantoms: a ball of bone in soft tissue that the colour
// table shows whole; a CT-like head (air, soft tissue, a jaw of bone and
// teeth, a thin bony plate) in 16 bits under a bone-only colour table, where
// the rays must not pay for what the table hides; and the bundled sample
// study's phantom at the MPR 3D view's size and settings (887 x 514, the first
// table of the program, with faint air and soft tissue, alpha 0.3). The head's
// and the sample's full frames also beside VTK's CPU ray caster on the same
// voxels and table (vtk_volume_render.py, python3-vtk9, one thread a core).
// Run through scripts/bench.sh (Xvfb, Mesa llvmpipe).

#include "BenchChecks.h"
#include "BenchMode.h"
#include "Views/Render/VolumeBlockRanges.h"
#include "Views/Render/VolumeSlicing.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

using namespace gfx;

namespace {

constexpr int kSize = 512;
constexpr int kDepth = 400;
enum class Phantom { Ball, Ct, Sample };

// How far two pictures are apart in colour: the mean per channel and the
// pixels where some channel differs by more than `step` (in 1/255).
struct PictureDifference
{
    double mean = 0;
    size_t far = 0;
};

PictureDifference pictureDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int step)
{
    PictureDifference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) { // colour only: the two blend alpha differently
            const int e = std::abs(int(a[i + c]) - int(b[i + c]));
            d.mean += e;
            worst = std::max(worst, e);
        }
        if (worst > step)
            ++d.far;
    }
    d.mean /= double(a.size() / 4 * 3);
    return d;
}

// Tolerances of the ray cast against the slicing of every plane: 8-bit
// blending of up to 800 layers rounds differently from one float sum, which
// keeps the mean under 2/255; a bone face the rays jumped over or cut short
// differs by far more than 48/255 over a band of pixels, and 1 pixel in
// 2,000 (131 of 512 x 512) allows for rounding at silhouettes only. The drag
// frame must look like the full frame blurred, not speckled: half the width
// and height scaled up differs at sharp edges only, within a mean of 3/255
// and 3 pixels in 400 by more than 48/255 (a third of the planes shaded the
// noisy bone surface differently from pixel to pixel: 1.5 % of the head's
// pixels so far off, and a mean of 3.3/255).
constexpr double kFullMean = 2.0, kDragMean = 3.0;
constexpr int kFarStep = 48;
constexpr size_t kFullFar = size_t(kSize) * kSize / 2000, kDragFar = size_t(kSize) * kSize * 3 / 400;


struct Env
{
    Phantom phantom = Phantom::Ball;
    int width = kSize, height = kSize;
    float alpha = 0.8f; // the renderers' fVolumeAlpha
    std::unique_ptr<solvaneApp> app;
    std::unique_ptr<SwapChain> chain;
    Matrix world, view, proj;
};

Env* g_env = nullptr;

bool fillVolume(VolumeTexture& vol)
{
    LockedBox box;
    if (!vol.lockBox(&box, LOCK_DISCARD))
        return false;
    // A ball of bone in soft tissue, with a little texture so the gradient works.
    for (int z = 0; z < vol.depth(); ++z)
        for (int y = 0; y < vol.height(); ++y) {
            float* row = reinterpret_cast<float*>(static_cast<char*>(box.bits) + size_t(z) * box.slicePitch +
                                                  size_t(y) * box.rowPitch);
            for (int x = 0; x < vol.width(); ++x) {
                const float dx = x - 256.f, dy = y - 256.f, dz = (z - 200.f) * 1.28f;
                const bool bone = dx * dx + dy * dy + dz * dz < 200.f * 200.f;
                row[x] = (bone ? 2500.f : 1000.f) + float((x ^ y ^ z) & 63);
            }
        }
    return vol.unlockBox();
}

// Stored value (HU + 1024) of the CT-like head at voxel (x, y, z): air, an
// elliptic cylinder of soft tissue, a horseshoe jaw of cortical and
// cancellous bone with teeth on it and a bony plate two voxels thick above
// it, with noise as a scanner gives.
float ctValue(int x, int y, int z)
{
    const quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(z) * 83492791u;
    const float noise = float(int(h % 61u) - 30);
    const float hx = (x - 256.f) / 236.f, hy = (y - 256.f) / 210.f;
    if (z < 16 || z > 384 || hx * hx + hy * hy > 1.f)
        return std::max(0.f, 10.f + noise);
    float v = 1040.f + noise;
    // The jaw: a half ring around (256, 230), open towards +y.
    const float jx = x - 256.f, jy = y - 230.f, r = std::sqrt(jx * jx + jy * jy);
    if (jy <= 0 && z >= 120 && z < 230 && r > 130 && r < 170) {
        const float edge = std::min({r - 130, 170 - r, float(z - 120), float(229 - z)});
        v = (edge < 4 ? 2600.f : 1800.f) + noise;
    }
    // Teeth: 14 columns of enamel along the ring, on top of the jaw.
    if (jy <= 0 && z >= 230 && z < 300)
        for (int t = 0; t < 14; ++t) {
            const float a = 3.14159265f * (t + 0.5f) / 14, tx = 150 * std::cos(a), ty = -150 * std::sin(a);
            if ((jx - tx) * (jx - tx) + (jy - ty) * (jy - ty) < 11 * 11)
                v = 3600.f + noise;
        }
    // The plate: two voxels thick, slanted, inside the ring.
    if (r < 120 && jy <= 40 && std::abs(z - 320.f - 0.1f * jx) < 1.f)
        v = 2400.f + noise;
    return v;
}

// The head's 16-bit texels, 16 slices at a time, as a study upload writes them.
bool forCtSlabs(int w, int h, int d, const std::function<bool(const quint16*, int, int)>& slabDone)
{
    std::vector<quint16> slab(size_t(w) * h * 16);
    for (int z0 = 0; z0 < d; z0 += 16) {
        const int n = std::min(16, d - z0);
        quint16* p = slab.data();
        for (int z = z0; z < z0 + n; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    *p++ = quint16(std::lround(ctValue(x, y, z)) + 32768);
        if (!slabDone(slab.data(), z0, n))
            return false;
    }
    return true;
}

// The sample study (tools/MakeSampleStudy): 280 x 280 x 200 voxels of 0.3 mm,
// stored HU + 1024: an elliptic cylinder of soft tissue through every slice,
// a horseshoe mandible of cortical and cancellous bone with nerve canals, and
// 14 teeth on it.
constexpr int kSampleCols = 280, kSampleSlices = 200;

std::vector<quint16> sampleVolume()
{
    constexpr int kArch = 600;
    const auto arch = [](double t, double& x, double& y) {
        const double u = 2 * t - 1;
        x = 140 + 95 * u;
        y = 60 + 130 * u * u;
    };
    std::vector<float> dist(size_t(kSampleCols) * kSampleCols), along(dist.size());
    std::vector<int> tooth(dist.size(), -1);
    for (int y = 0; y < kSampleCols; ++y)
        for (int x = 0; x < kSampleCols; ++x) {
            double best = 1e9;
            int at = 0;
            for (int s = 0; s <= kArch; ++s) {
                double ax, ay;
                arch(double(s) / kArch, ax, ay);
                const double d = (x - ax) * (x - ax) + (y - ay) * (y - ay);
                if (d < best) {
                    best = d;
                    at = s;
                }
            }
            const size_t i = size_t(y) * kSampleCols + x;
            dist[i] = float(std::sqrt(best));
            along[i] = float(double(at) / kArch);
            for (int t = 0; t < 14; ++t) {
                double tx, ty;
                arch((t + 0.5) / 14, tx, ty);
                if ((x - tx) * (x - tx) + (y - ty) * (y - ty) <= 100.0)
                    tooth[i] = t;
            }
        }
    std::vector<quint16> v(dist.size() * kSampleSlices);
    for (int z = 0; z < kSampleSlices; ++z)
        for (int y = 0; y < kSampleCols; ++y)
            for (int x = 0; x < kSampleCols; ++x) {
                const size_t i = size_t(y) * kSampleCols + x;
                const double ex = (x - 140) / 128.0, ey = (y - 135) / 122.0;
                double hu = 40; // soft tissue
                const double d = dist[i];
                if (ex * ex + ey * ey > 1.0)
                    hu = -1000;
                else if (tooth[i] >= 0 && z >= 95 && z < 165)
                    hu = z >= 128 ? 2500 : 1800;
                else if (d <= 15 && z >= 30 && z < 130) {
                    const double t = along[i], dz = z - (55 + 10 * std::abs(2 * t - 1));
                    if ((t < 0.35 || t > 0.65) && d * d + dz * dz <= 9.0)
                        hu = 30;
                    else
                        hu = d > 11 || z < 34 || z >= 126 ? 1500 : 700 + 10 * ((x + y + z) % 7);
                }
                v[size_t(z) * dist.size() + i] = quint16(int(hu) + 1024 + 32768);
            }
    return v;
}

// The program's first 3D table, as the sample study opens with it: every
// entry up to value 1300 (air, soft tissue) at opacity 1/255 in dark reds,
// bone rising to opaque ivory by 3200.
quint32 sampleTableEntry(int column)
{
    const float v = -3660.f + 17660.f * column / 650.f;
    const float t = std::clamp((v - 1300.f) / 1900.f, 0.f, 1.f);
    const int a = v < 1300.f ? 1 : std::min(255, 10 + int(std::lround(245 * std::sqrt(t))));
    const float k = std::clamp((v + 3660.f) / 6860.f, 0.f, 1.f);
    const int r = int(std::lround(0x58 * k + (0xFF - 0x58) * t)), g = int(std::lround(0x1D * k + (0xFA - 0x1D) * t)),
              b = int(std::lround(0x13 * k + (0xEB - 0x13) * t));
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

bool fillCtVolume(VolumeTexture& vol)
{
    return forCtSlabs(vol.width(), vol.height(), vol.depth(),
                      [&](const quint16* texels, int z0, int n) { return vol.writeSlices(z0, n, texels); });
}

// A bone-only table over the program's 651 editor columns (value -3660 at
// column 0, 14000 at 650): clear up to 1400, a ramp to 2200, ivory above.
constexpr int kColumns = 651;

quint32 boneOnlyEntry(int column)
{
    const float v = -3660.f + 17660.f * column / 650.f;
    const float a = std::clamp((v - 1400.f) / 800.f, 0.f, 1.f) * 0.6f;
    return quint32(std::lround(a * 255)) << 24 | 0xF0E6D2u;
}

std::unique_ptr<Texture2D> columnLegend(Device& dev, quint32 (*entry)(int))
{
    auto legend = dev.createTexture(kColumns, 1, FMT_A8R8G8B8);
    LockedRect lr;
    if (!legend || !legend->lockRect(&lr, 0))
        return nullptr;
    for (int i = 0; i < kColumns; ++i)
        static_cast<quint32*>(lr.bits)[i] = entry(i);
    return legend->unlockRect() ? std::move(legend) : nullptr;
}

void tearDown();

bool setUp(Phantom phantom = Phantom::Ball)
{
    if (g_env && g_env->phantom == phantom)
        return true;
    tearDown();
    auto env = std::make_unique<Env>();
    env->phantom = phantom;
    env->app = std::make_unique<solvaneApp>();
    solvaneApp& app = *env->app;
    SetApp(&app);
    app.m_pDevice = std::make_unique<Device>();
    Device& dev = *app.m_pDevice;
    if (!dev.isValid())
        return false;
    // This checkout's effects when no source dir is given: building the bench
    // alone does not copy them next to the program.
    const QByteArray src = qgetenv("SOLVANE_SOURCE_DIR");
    const QString dir = src.isEmpty() ? QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/resources/effects")
                                      : QString::fromLocal8Bit(src) + "/resources/effects";
    QString err;
    auto general = Effect::createFromFile(&dev, Effect::effectPath("solvaneViewer.asm", dir), &err);
    auto volume = Effect::createFromFile(&dev, Effect::effectPath("VolumeShader.asm", dir), &err);
    if (!general || !volume) {
        qWarning("effect: %s", qPrintable(err));
        return false;
    }
    app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(general));
    app.m_pResources.setEffect(ResourceTable::VolumeEffect, std::move(volume));
    for (int slot : {0, 8}) {
        auto legend = dev.createTexture(256, 1, FMT_A8R8G8B8);
        LockedRect lr;
        if (!legend || !legend->lockRect(&lr, 0))
            return false;
        for (int i = 0; i < 256; ++i)
            static_cast<quint32*>(lr.bits)[i] = (i < 64 ? 0u : 0x30000000u) | quint32(i) * 0x010101u;
        legend->unlockRect();
        app.m_pResources.setTexture(slot, std::move(legend));
    }
    if (phantom == Phantom::Ct) {
        auto legend = columnLegend(dev, boneOnlyEntry);
        if (!legend)
            return false;
        app.m_pResources.setTexture(0, std::move(legend));
        app.m_pVolumeTexture = dev.createVolumeTexture(kSize, kSize, kDepth, FMT_L16);
        if (!app.m_pVolumeTexture || !fillCtVolume(*app.m_pVolumeTexture))
            return false;
    } else if (phantom == Phantom::Sample) {
        auto legend = columnLegend(dev, sampleTableEntry);
        if (!legend)
            return false;
        app.m_pResources.setTexture(0, std::move(legend));
        app.m_pVolumeTexture = dev.createVolumeTexture(kSampleCols, kSampleCols, kSampleSlices, FMT_L16);
        if (!app.m_pVolumeTexture || !app.m_pVolumeTexture->writeSlices(0, kSampleSlices, sampleVolume().data()))
            return false;
    } else {
        app.m_pVolumeTexture = dev.createVolumeTexture(kSize, kSize, kDepth, FMT_R32F);
        if (!app.m_pVolumeTexture || !fillVolume(*app.m_pVolumeTexture))
            return false;
    }
    app.m_volumeInfo.extent[0] = app.m_volumeInfo.extent[1] = 0.02f * (kSize - 1);
    app.m_volumeInfo.extent[2] = 0.02f * (kDepth - 1);
    app.m_volumeInfo.m_nMinVoxel = 0;
    app.m_volumeInfo.m_nMaxVoxel = phantom == Phantom::Ct ? 3700 : 2600;
    app.m_fRange[0] = -3660;
    app.m_fRange[1] = 14000;
    app.m_fCutRange[0] = 500;
    app.m_fCutRange[1] = 10000;
    app.m_nTFPreset = 0;
    app.m_nTF2DPreset = 8;
    app.m_nSliceCount = kDepth;
    env->world = MatrixRotationX(-1.57f) * MatrixRotationY(0.5f);
    env->view = MatrixLookAtLH(Vec3(-3.2299f, 2.0845f, -15), Vec3(0, 0, 0), Vec3(0, 1, 0));
    env->proj = MatrixOrthoLH(12, 12, 0.1f, 100);
    if (phantom == Phantom::Sample) {
        // As the program opens it: 0.3 mm voxels, the slice count of its largest
        // side (280 x 1.414), the MPR 3D view's size at 1920 x 1080 and its alpha.
        app.m_volumeInfo.extent[0] = app.m_volumeInfo.extent[1] = 0.03f * kSampleCols;
        app.m_volumeInfo.extent[2] = 0.03f * kSampleSlices;
        app.m_volumeInfo.m_nMaxVoxel = 3524;
        app.m_fCutRange[0] = 750;
        app.m_nSliceCount = int(kSampleCols * 1.414);
        env->width = 887;
        env->height = 514;
        env->alpha = 0.3f;
        env->world = MatrixRotationX(1.85f) * MatrixRotationY(0.45f);
        env->proj = MatrixOrthoLH(7 * 887.f / 514.f, 7, 0.1f, 100);
    }
    env->chain = dev.createAdditionalSwapChain(nullptr, env->width, env->height);
    if (!env->chain)
        return false;
    dev.setRenderTarget(0, env->chain->getBackBuffer(0));
    g_env = env.release();
    return true;
}

void tearDown()
{
    if (!g_env)
        return;
    delete g_env;
    g_env = nullptr;
    SetApp(nullptr);
}

// A frame that left a GL error or drew nothing measured nothing.
void CheckFrame(benchmark::State& state)
{
    auto* f = g_env->app->m_pDevice->gl();
    const std::string errors = benchcheck::GlErrors(f);
    if (!errors.empty())
        state.SkipWithError(errors.c_str());
    else if (!benchcheck::HasContent(benchcheck::ReadPixels(f, g_env->width, g_env->height)))
        state.SkipWithError("nothing was drawn");
}

using LitRenderer = void (*)(Effect*, const Matrix*, const Matrix*, const Matrix*, float, float);

// Mean colour difference per channel of two pictures, alpha left out (the
// renderers blend it differently).
double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(int(a[i]) - int(b[i]));
    return sum / (double(a.size()) * 0.75);
}

// The last picture of each kind of frame, by the program's renderers and by
// the bare loops: each side checks itself against the other's when it has
// been drawn, and the bare loops draw the program's first when it has not.
std::map<std::string, std::vector<unsigned char>> g_ours, g_bare;

// Fails the benchmark when the frame just drawn differs from the other side's
// picture of key by more than a mean of tol per channel.
void CheckPicture(benchmark::State& state, const std::string& key, double tol, bool bare)
{
    auto& mine = bare ? g_bare[key] : g_ours[key];
    mine = benchcheck::ReadPixels(g_env->app->m_pDevice->gl(), kSize, kSize);
    const auto& other = bare ? g_ours[key] : g_bare[key];
    if (other.empty())
        return;
    const double d = MeanDifference(mine, other);
    state.counters["mean_diff"] = d;
    if (d > tol)
        state.SkipWithError(("the " + key + " picture differs from the " + (bare ? "renderer's" : "bare loop's")
                             + " by a mean of " + std::to_string(d) + " per channel")
                                .c_str());
}

// The picture of the lit renderer at the given count, read back.
std::vector<unsigned char> litPicture(LitRenderer render, float slices)
{
    Device& dev = *g_env->app->m_pDevice;
    Effect* fx = g_env->app->m_pResources.effect(ResourceTable::VolumeEffect);
    dev.clear(0xFF000000);
    fx->setTechnique("VolumeRender");
    render(fx, &g_env->world, &g_env->view, &g_env->proj, slices, g_env->alpha);
    return benchcheck::ReadPixels(dev.gl(), g_env->width, g_env->height);
}

void benchLit(benchmark::State& state, LitRenderer render, Phantom phantom = Phantom::Ball)
{
    if (!setUp(phantom))
        return state.SkipWithError("no device");
    Device& dev = *g_env->app->m_pDevice;
    Effect* fx = g_env->app->m_pResources.effect(ResourceTable::VolumeEffect);
    const float slices = float(state.range(0));
    auto frame = [&] {
        dev.clear(0xFF000000);
        fx->setTechnique("VolumeRender");
        render(fx, &g_env->world, &g_env->view, &g_env->proj, slices, g_env->alpha);
        dev.gl()->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    CheckFrame(state);
}

// The MPR 3D view's volume: full frame (400) and drag frame (133). The full
// frame must show the slicing's picture.
void BM_RenderVolumeSlicesLit(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    if (state.range(0) == kDepth) {
        const std::vector<unsigned char> a = litPicture(RenderVolumeSlicesLitSliced, kDepth);
        const std::vector<unsigned char> b = litPicture(RenderVolumeSlicesLit, kDepth);
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (i % 4 != 3) // colour only: the two blend alpha differently
                sum += std::abs(int(a[i]) - int(b[i]));
        if (sum / (double(a.size()) * 0.75) > 2.0)
            return state.SkipWithError("the ray-cast picture differs from the slicing's");
        return benchLit(state, RenderVolumeSlicesLit);
    }
    // The drag frame shows the full slicing's picture, blurred.
    const std::vector<unsigned char> full = litPicture(RenderVolumeSlicesLitSliced, kDepth);
    benchLit(state, RenderVolumeSlicesLit);
    if (state.error_occurred())
        return;
    const PictureDifference d =
        pictureDifference(benchcheck::ReadPixels(g_env->app->m_pDevice->gl(), kSize, kSize), full, kFarStep);
    state.counters["mean_diff"] = d.mean;
    state.counters["far_share"] = double(d.far) / (double(kSize) * kSize);
    if (d.mean > kDragMean || d.far > kDragFar)
        state.SkipWithError("the drag frame's picture differs from the full slicing's");
}
BENCHMARK(BM_RenderVolumeSlicesLit)->Arg(kDepth)->Arg(kDepth / 3)->Unit(benchmark::kMillisecond);

// Lit slicing must show the ray cast's picture (and the bare loop's, checked there).
void BM_RenderVolumeSlicesLitSliced(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const std::vector<unsigned char> ray = litPicture(RenderVolumeSlicesLit, float(state.range(0)));
    benchLit(state, RenderVolumeSlicesLitSliced);
    if (state.error_occurred())
        return;
    const std::string key = "lit " + std::to_string(state.range(0));
    g_ours[key] = benchcheck::ReadPixels(g_env->app->m_pDevice->gl(), kSize, kSize);
    const double d = MeanDifference(g_ours[key], ray);
    state.counters["mean_diff"] = d;
    if (d > 2.0)
        state.SkipWithError("the slicing's picture differs from the ray cast's");
}
BENCHMARK(BM_RenderVolumeSlicesLitSliced)->Arg(kDepth)->Unit(benchmark::kMillisecond);

void BM_RenderVolumeSlicesWindowed(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    Device& dev = *g_env->app->m_pDevice;
    Effect* fx = g_env->app->m_pResources.effect(ResourceTable::GeneralEffect);
    fx->setMatrix("matProj", g_env->proj);
    const Matrix worldView = g_env->world * g_env->view;
    const float slices = float(state.range(0));
    auto frame = [&] {
        dev.clear(0xFF000000);
        RenderVolumeSlicesWindowed(fx, &worldView, slices, 1, 0, 50);
        dev.gl()->glFinish();
    };
    benchmode::WarmUp(frame);
    for (auto _ : state)
        frame();
    CheckFrame(state);
    if (!state.error_occurred())
        CheckPicture(state, "windowed " + std::to_string(state.range(0)), 2, false);
}
BENCHMARK(BM_RenderVolumeSlicesWindowed)->Arg(400)->Unit(benchmark::kMillisecond);

// The slicing geometry alone, without drawing: what the renderers add on the CPU.
void BM_SweepSlicePolygons(benchmark::State& state)
{
    const Matrix depth = MatrixRotationX(-1.57f) * MatrixRotationY(0.5f) *
                         MatrixLookAtLH(Vec3(-3.2299f, 2.0845f, -15), Vec3(0, 0, 0), Vec3(0, 1, 0));
    const Vec3 extent(10.22f, 10.22f, 7.98f);
    for (auto _ : state) {
        int vertices = 0;
        SweepSlicePolygons(depth, float(state.range(0)), extent, false,
                           [&](const SlicePolygonVertex*, int k) { vertices += k; });
        benchmark::DoNotOptimize(vertices);
    }
    // What the sweep must give: about one polygon per plane, each of 3 to 6
    // corners on the box's edges (two unit-cube coordinates at 0 or 1), all
    // corners of a polygon on one plane of the unit cube's view depth, the
    // planes from far to near.
    int polygons = 0;
    float last = 1e30f;
    std::string wrong;
    SweepSlicePolygons(depth, float(state.range(0)), extent, false, [&](const SlicePolygonVertex* v, int k) {
        ++polygons;
        if (!wrong.empty())
            return;
        if (k < 3 || k > kMaxSlicePolygonVertices)
            wrong = "a polygon of " + std::to_string(k) + " corners";
        float z0 = 0;
        for (int i = 0; i < k && wrong.empty(); ++i) {
            const Vec3& p = v[i].position;
            const Vec3& t = v[i].tex;
            int onFace = 0;
            for (float c : {t.x, t.y, t.z}) {
                if (c < -1e-4f || c > 1 + 1e-4f)
                    wrong = "a corner outside the box";
                onFace += std::fabs(c) < 1e-4f || std::fabs(c - 1) < 1e-4f ? 1 : 0;
            }
            if (onFace < 2)
                wrong = "a corner off the box's edges";
            if (std::fabs(p.x - (t.x - 0.5f) * extent.x) > 1e-4f || std::fabs(p.y - (t.y - 0.5f) * extent.y) > 1e-4f
                || std::fabs(p.z - (t.z - 0.5f) * extent.z) > 1e-4f)
                wrong = "a corner whose position is not its texture coordinate's";
            // The planes are flat in unit-cube space: depth of the unit-cube point.
            const float z = t.x * depth._13 + t.y * depth._23 + t.z * depth._33;
            if (i == 0)
                z0 = z;
            else if (std::fabs(z - z0) > 1e-3f)
                wrong = "a polygon whose corners lie at different depths";
        }
        if (wrong.empty() && z0 > last + 1e-4f)
            wrong = "a plane behind the one before it";
        last = z0;
    });
    state.counters["polygons"] = polygons;
    if (wrong.empty() && (polygons < state.range(0) - 2 || polygons > state.range(0) + 1))
        wrong = std::to_string(polygons) + " polygons for " + std::to_string(state.range(0)) + " planes";
    if (!wrong.empty())
        state.SkipWithError(("the sweep gave " + wrong).c_str());
}
BENCHMARK(BM_SweepSlicePolygons)->Arg(400)->Unit(benchmark::kMicrosecond);

// --- the same polygons in bare GL ---

const char* kBareVs = R"(#version 330 core
layout(location = 0) in vec3 pos; layout(location = 3) in vec3 tex; out vec3 t;
uniform mat4 wvp; uniform vec2 shift; // Direct3D's pixel centres, rows top first, as the layer draws
void main() { t = tex; vec4 p = vec4(pos, 1.0) * wvp; gl_Position = vec4(p.x + shift.x * p.w, -p.y + shift.y * p.w, 2.0 * p.z - p.w, p.w); })";

// What the lit pass does per fragment: cut, lookup, central-difference gradient, shading.
const char* kBareLitFs = R"(#version 330 core
in vec3 t; out vec4 o;
uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range; uniform vec4 cut; uniform vec3 light; uniform float alpha;
uniform vec2 decode; // 16-bit texels hold value + 32768
float val(vec3 p) { return (texture(vol, p).r - decode.y) * decode.x; }
void main() {
    float v = val(t);
    if (v < cut.x || v > cut.y) discard;
    vec4 c = texture(lut, vec2(clamp((v - range.x) * range.z, 0.0, 1.0), 0.5));
    if (c.a <= 0.0) discard;
    vec3 d = 1.0 / vec3(textureSize(vol, 0));
    vec3 g = vec3(val(t + vec3(d.x, 0, 0)) - val(t - vec3(d.x, 0, 0)),
                  val(t + vec3(0, d.y, 0)) - val(t - vec3(0, d.y, 0)),
                  val(t + vec3(0, 0, d.z)) - val(t - vec3(0, 0, d.z)));
    float gl = length(g);
    vec3 rgb = gl > 0.0 ? c.rgb * (0.35 + 0.65 * abs(dot(-g / gl, normalize(light)))) : c.rgb;
    o = vec4(clamp((rgb - 0.5) * 1.0 + 0.5, 0.0, 1.0), c.a * alpha);
})";

const char* kBareWindowedFs = R"(#version 330 core
in vec3 t; out vec4 o;
uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range; uniform vec4 cut; uniform vec3 light; uniform float alpha;
void main() {
    vec4 c = texture(lut, vec2(clamp((texture(vol, t).r - range.x) * range.z, 0.0, 1.0), 0.5));
    o = vec4(clamp((c.rgb - 0.5) * 1.0 + 0.5, 0.0, 1.0), c.a * alpha);
})";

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

// Why the bare picture just drawn is not the slicing's (want), empty when it
// is; its difference goes to the counters.
std::string NotTheSlicing(benchmark::State& state, QOpenGLFunctions_3_3_Core* f, const std::vector<unsigned char>& want,
                          const char* what)
{
    const PictureDifference d = pictureDifference(benchcheck::ReadPixels(f, kSize, kSize), want, kFarStep);
    state.counters["mean_diff"] = d.mean;
    state.counters["far_pixels"] = double(d.far);
    if (d.mean <= kFullMean && d.far <= kFullFar)
        return {};
    char b[160];
    std::snprintf(b, sizeof b, "%s is not the slicing's (mean %.2f, %zu pixels by more than %d)", what, d.mean, d.far,
                  kFarStep);
    return b;
}

void bareSlices(benchmark::State& state, const char* fs, const Matrix& depth, const Matrix& wvp, bool flipY,
                int legendSlot, Vec4 range, Phantom phantom = Phantom::Ball,
                const std::vector<unsigned char>* want = nullptr, float alpha = 0.8f, const std::string& key = {},
                double tol = 0, const std::function<void()>& ours = {})
{
    if (!setUp(phantom))
        return state.SkipWithError("no device");
    // The picture the program's renderer draws of the same fans, made before
    // the bare loop takes the context over.
    if (ours && g_ours[key].empty()) {
        ours();
        g_ours[key] = benchcheck::ReadPixels(g_env->app->m_pDevice->gl(), kSize, kSize);
    }
    solvaneApp& app = *g_env->app;
    Device& dev = *app.m_pDevice;
    dev.makeCurrent();
    auto* f = dev.gl();
    const Vec3 extent(app.m_volumeInfo.extent[0], app.m_volumeInfo.extent[1], app.m_volumeInfo.extent[2]);
    std::vector<std::vector<SlicePolygonVertex>> fans;
    SweepSlicePolygons(depth, float(state.range(0)), extent, flipY, [&](const SlicePolygonVertex* v, int k) {
        fans.emplace_back(v, v + k);
    });
    std::vector<SlicePolygonVertex> packed;
    std::vector<GLint> firsts;
    for (const auto& fan : fans) {
        firsts.push_back(GLint(packed.size()));
        packed.insert(packed.end(), fan.begin(), fan.end());
    }
    const GLuint prog = bareProgram(f, kBareVs, fs);
    // The lit pass's light: (1, 1, 1) in world space, taken into the model.
    Matrix invWorld;
    MatrixInverse(&invWorld, nullptr, g_env->world);
    const Vec4 light = Vec4Transform(Vec4(1, 1, 1, 1), invWorld);
    GLuint sampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_BORDER), vao = 0, vbo = 0;
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glEnableVertexAttribArray(0);
    f->glEnableVertexAttribArray(3);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClearDepth(1.0);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthFunc(GL_LEQUAL);
        f->glDepthMask(GL_FALSE);
        f->glDisable(GL_CULL_FACE);
        f->glUseProgram(prog);
        f->glUniformMatrix4fv(f->glGetUniformLocation(prog, "wvp"), 1, GL_TRUE, &wvp._11);
        f->glUniform2f(f->glGetUniformLocation(prog, "shift"), 1.f / kSize, 1.f / kSize);
        f->glUniform1i(f->glGetUniformLocation(prog, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(prog, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(prog, "range"), range.x, range.y, range.z, range.w);
        f->glUniform4f(f->glGetUniformLocation(prog, "cut"), 500, 10000, 1.f / 9500, 0);
        f->glUniform3f(f->glGetUniformLocation(prog, "light"), light.x, light.y, light.z);
        f->glUniform1f(f->glGetUniformLocation(prog, "alpha"), alpha);
        const VolumeTexture& volume = *app.m_pVolumeTexture;
        f->glUniform2f(f->glGetUniformLocation(prog, "decode"), volume.valueScale(), volume.valueZero());
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindSampler(0, sampler);
        f->glBindTexture(GL_TEXTURE_3D, app.m_pVolumeTexture->glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindSampler(1, 0);
        f->glBindTexture(GL_TEXTURE_2D, app.GetTFTexture(legendSlot)->glTexture());
        // One upload per frame of every fan, then one draw per plane.
        f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(SlicePolygonVertex)), packed.data(),
                        GL_STREAM_DRAW);
        f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SlicePolygonVertex), nullptr);
        f->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(SlicePolygonVertex), reinterpret_cast<void*>(24));
        for (size_t i = 0; i < fans.size(); ++i)
            f->glDrawArrays(GL_TRIANGLE_FAN, firsts[i], GLsizei(fans[i].size()));
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    // A reference must draw the picture it stands for.
    const std::string differs = want ? NotTheSlicing(state, f, *want, "the bare picture") : std::string();
    for (auto _ : state)
        frame();
    CheckFrame(state);
    if (!differs.empty())
        state.SkipWithError(differs.c_str());
    else if (ours)
        CheckPicture(state, key, tol, true);
    state.counters["fans"] = double(fans.size());
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteProgram(prog);
    // The layer caches GL bindings: start the next run from a fresh device.
    tearDown();
}

void BM_RenderVolumeSlicesLit_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const Matrix worldView = g_env->world * g_env->view;
    const float slices = float(state.range(0));
    // The bare shader lights from a fixed direction where the renderer takes
    // the view's light: the two agree within a mean of about 4 levels, where a
    // missing or misplaced volume differs by tens.
    bareSlices(state, kBareLitFs, worldView, worldView * g_env->proj, false, 0, Vec4(-3660, 14000, 1.f / 17660, 0),
               Phantom::Ball, nullptr, 0.8f, "lit " + std::to_string(state.range(0)), 6,
               [&] { litPicture(RenderVolumeSlicesLitSliced, slices); });
}
BENCHMARK(BM_RenderVolumeSlicesLit_BareGL)->Arg(400)->Arg(400 / 3)->Unit(benchmark::kMillisecond);

void BM_RenderVolumeSlicesWindowed_BareGL(benchmark::State& state)
{
    if (!setUp())
        return state.SkipWithError("no device");
    const Matrix worldView = g_env->world * g_env->view;
    const float slices = float(state.range(0));
    // Alpha as the windowed renderer's at alpha level 0; the renderer takes
    // worldView as a texture transform; the bare stage draws rows top first as the layer does.
    bareSlices(state, kBareWindowedFs, worldView, worldView * g_env->proj, false, 8, Vec4(0, 2600, 1.f / 2600, 0),
               Phantom::Ball, nullptr, 1.0f, "windowed " + std::to_string(state.range(0)), 2, [&] {
                   Device& dev = *g_env->app->m_pDevice;
                   Effect* fx = g_env->app->m_pResources.effect(ResourceTable::GeneralEffect);
                   fx->setMatrix("matProj", g_env->proj);
                   dev.clear(0xFF000000);
                   RenderVolumeSlicesWindowed(fx, &worldView, slices, 1, 0, 50);
                   dev.gl()->glFinish();
               });
}
BENCHMARK(BM_RenderVolumeSlicesWindowed_BareGL)->Arg(400)->Unit(benchmark::kMillisecond);


// --- the CT-like head under a bone-only colour table ---

// The MPR 3D view's volume on the head: full frame (400) and drag frame
// (133), each checked against the slicing's picture of all 400 planes.
void BM_CtRayCast(benchmark::State& state)
{
    if (!setUp(Phantom::Ct))
        return state.SkipWithError("no device");
    const bool full = state.range(0) == kDepth;
    const std::vector<unsigned char> sliced = litPicture(RenderVolumeSlicesLitSliced, kDepth);
    const std::vector<unsigned char> cast = litPicture(RenderVolumeSlicesLit, float(state.range(0)));
    const PictureDifference d = pictureDifference(sliced, cast, kFarStep);
    state.counters["mean_diff"] = d.mean;
    state.counters["far_pixels"] = double(d.far);
    state.counters["far_share"] = double(d.far) / (double(kSize) * kSize);
    if (d.mean > (full ? kFullMean : kDragMean) || d.far > (full ? kFullFar : kDragFar)) {
        char b[160];
        std::snprintf(b, sizeof b, "the ray-cast picture differs from the slicing's (mean %.2f, %zu pixels by more than %d)",
                      d.mean, d.far, kFarStep);
        return state.SkipWithError(b);
    }
    benchLit(state, RenderVolumeSlicesLit, Phantom::Ct);
}
BENCHMARK(BM_CtRayCast)->Arg(kDepth)->Arg(kDepth / 3)->Unit(benchmark::kMillisecond);

// The bare slicing of the same picture: 400 planes, the reference of the full frame.
void BM_CtSlicesLit_BareGL(benchmark::State& state)
{
    if (!setUp(Phantom::Ct))
        return state.SkipWithError("no device");
    const std::vector<unsigned char> sliced = litPicture(RenderVolumeSlicesLitSliced, float(state.range(0)));
    const Matrix worldView = g_env->world * g_env->view;
    bareSlices(state, kBareLitFs, worldView, worldView * g_env->proj, false, 0, Vec4(-3660, 14000, 1.f / 17660, 0),
               Phantom::Ct, &sliced);
}
BENCHMARK(BM_CtSlicesLit_BareGL)->Arg(kDepth)->Unit(benchmark::kMillisecond);

// A bare ray cast of the same picture: one full-target quad, one ray a pixel
// through the sweep's planes (the slicing's sample points), front to back,
// the bare slicing's shading, ending near full opacity; no block skipping,
// no tiles. Samples under half a level of the 8-bit target are left out, as
// any ray cast that draws the slicing's picture must (hundreds of them would
// sum to a haze the slicing never draws).
const char* kBareRayVs = R"(#version 330 core
layout(location = 0) in vec2 pos; out vec2 clip;
uniform vec2 shift; // Direct3D's pixel centres, rows top first, as the layer draws
void main() { clip = vec2(pos.x - shift.x, shift.y - pos.y); gl_Position = vec4(pos, 0.0, 1.0); })";

const char* kBareRayFs = R"(#version 330 core
in vec2 clip; out vec4 o;
uniform mat4 invWvp; uniform vec3 extent; uniform vec4 plane; uniform vec3 steps;
uniform sampler3D vol; uniform sampler2D lut; uniform vec4 range; uniform vec4 cut; uniform vec3 light; uniform float alpha;
uniform vec2 decode; // 16-bit texels hold value + 32768
float val(vec3 p) { return (texture(vol, p).r - decode.y) * decode.x; }
vec3 unit(float z) { vec4 m = vec4(clip, z, 1.0) * invWvp; return m.xyz / m.w / extent + 0.5; }
void main() {
    vec3 p0 = unit(0.0), dir = unit(1.0) - p0;
    vec3 inv = 1.0 / mix(dir, vec3(1e-20), equal(dir, vec3(0.0)));
    vec3 ta = -p0 * inv, tb = (1.0 - p0) * inv;
    vec3 lo = min(ta, tb), hi = max(ta, tb);
    float t0 = max(max(max(lo.x, lo.y), lo.z), 0.0), t1 = min(min(min(hi.x, hi.y), hi.z), 1.0);
    if (t1 <= t0) discard;
    // Plane k lies at depth far - k * spacing of the unit cube's points.
    float D0 = dot(p0, plane.xyz) + plane.w, dD = dot(dir, plane.xyz);
    if (abs(dD) < 1e-12) discard;
    float far = steps.x, spacing = steps.y;
    float ka = (far - (D0 + t0 * dD)) / spacing, kb = (far - (D0 + t1 * dD)) / spacing;
    float k0 = clamp(dD > 0.0 ? floor(ka) : ceil(ka), 0.0, steps.z - 1.0);
    float k1 = clamp(dD > 0.0 ? ceil(kb) : floor(kb), 0.0, steps.z - 1.0);
    float kStep = dD > 0.0 ? -1.0 : 1.0;
    int n = int((k1 - k0) * kStep) + 1;
    vec3 d = 1.0 / vec3(textureSize(vol, 0));
    vec4 acc = vec4(0.0);
    for (int i = 0; i < n && acc.a < 0.99; ++i) {
        vec3 p = p0 + ((far - (k0 + float(i) * kStep) * spacing - D0) / dD) * dir;
        float v = val(p);
        if (v < cut.x || v > cut.y) continue;
        vec4 c = texture(lut, vec2(clamp((v - range.x) * range.z, 0.0, 1.0), 0.5));
        float a = c.a * alpha;
        if (c.a <= 0.0 || a < 0.5 / 255.0) continue;
        vec3 g = vec3(val(p + vec3(d.x, 0, 0)) - val(p - vec3(d.x, 0, 0)),
                      val(p + vec3(0, d.y, 0)) - val(p - vec3(0, d.y, 0)),
                      val(p + vec3(0, 0, d.z)) - val(p - vec3(0, 0, d.z)));
        float gl = length(g);
        vec3 rgb = gl > 0.0 ? c.rgb * (0.35 + 0.65 * abs(dot(-g / gl, normalize(light)))) : c.rgb;
        a = clamp(a, 0.0, 1.0);
        acc.rgb += (1.0 - acc.a) * a * clamp(rgb, 0.0, 1.0);
        acc.a += (1.0 - acc.a) * a;
    }
    if (acc.a <= 0.0) discard;
    o = acc;
})";

// The CT head's full frame by the bare ray cast: the reference of the
// program's ray cast, checked against the slicing's picture of all planes.
void BM_CtRayCast_BareGL(benchmark::State& state)
{
    if (!setUp(Phantom::Ct))
        return state.SkipWithError("no device");
    const std::vector<unsigned char> sliced = litPicture(RenderVolumeSlicesLitSliced, float(state.range(0)));
    solvaneApp& app = *g_env->app;
    Device& dev = *app.m_pDevice;
    dev.makeCurrent();
    auto* f = dev.gl();
    const Matrix worldView = g_env->world * g_env->view;
    Matrix wvp = worldView * g_env->proj, invWvp;
    MatrixInverse(&invWvp, nullptr, wvp);
    // The sweep's planes, as the slicing lays them.
    float depth[8];
    SliceCornerDepths(worldView, depth);
    const float dmin = *std::min_element(depth, depth + 8), dmax = *std::max_element(depth, depth + 8);
    const float spacing = (dmax - dmin) / float(state.range(0));
    const float planes = std::ceil((dmax - dmin) / spacing);
    const GLuint prog = bareProgram(f, kBareRayVs, kBareRayFs);
    Matrix invWorld;
    MatrixInverse(&invWorld, nullptr, g_env->world);
    const Vec4 light = Vec4Transform(Vec4(1, 1, 1, 1), invWorld);
    GLuint sampler = benchcheck::LinearSampler(f, GL_CLAMP_TO_BORDER), vao = 0, vbo = 0;
    const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    f->glGenVertexArrays(1, &vao);
    f->glGenBuffers(1, &vbo);
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    const Vec4 range(-3660, 14000, 1.f / 17660, 0);
    auto frame = [&] {
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        f->glDisable(GL_DEPTH_TEST);
        f->glDepthMask(GL_FALSE);
        f->glDisable(GL_CULL_FACE);
        f->glUseProgram(prog);
        f->glUniformMatrix4fv(f->glGetUniformLocation(prog, "invWvp"), 1, GL_TRUE, &invWvp._11);
        f->glUniform2f(f->glGetUniformLocation(prog, "shift"), 1.f / kSize, 1.f / kSize);
        f->glUniform3f(f->glGetUniformLocation(prog, "extent"), app.m_volumeInfo.extent[0], app.m_volumeInfo.extent[1],
                       app.m_volumeInfo.extent[2]);
        f->glUniform4f(f->glGetUniformLocation(prog, "plane"), worldView._13, worldView._23, worldView._33,
                       worldView._43);
        f->glUniform3f(f->glGetUniformLocation(prog, "steps"), dmax, spacing, planes);
        f->glUniform1i(f->glGetUniformLocation(prog, "vol"), 0);
        f->glUniform1i(f->glGetUniformLocation(prog, "lut"), 1);
        f->glUniform4f(f->glGetUniformLocation(prog, "range"), range.x, range.y, range.z, range.w);
        f->glUniform4f(f->glGetUniformLocation(prog, "cut"), 500, 10000, 1.f / 9500, 0);
        f->glUniform3f(f->glGetUniformLocation(prog, "light"), light.x, light.y, light.z);
        f->glUniform1f(f->glGetUniformLocation(prog, "alpha"), g_env->alpha);
        const VolumeTexture& volume = *app.m_pVolumeTexture;
        f->glUniform2f(f->glGetUniformLocation(prog, "decode"), volume.valueScale(), volume.valueZero());
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindSampler(0, sampler);
        f->glBindTexture(GL_TEXTURE_3D, volume.glTexture());
        f->glActiveTexture(GL_TEXTURE1);
        f->glBindSampler(1, 0);
        f->glBindTexture(GL_TEXTURE_2D, app.GetTFTexture(0)->glTexture());
        f->glBindVertexArray(vao);
        f->glDrawArrays(GL_TRIANGLES, 0, 6);
        f->glFinish();
    };
    benchmode::WarmUp(frame);
    // A reference must draw the picture it stands for.
    const std::string differs = NotTheSlicing(state, f, sliced, "the bare ray cast's picture");
    for (auto _ : state)
        frame();
    CheckFrame(state);
    if (!differs.empty())
        state.SkipWithError(differs.c_str());
    f->glDeleteBuffers(1, &vbo);
    f->glDeleteVertexArrays(1, &vao);
    f->glDeleteSamplers(1, &sampler);
    f->glDeleteProgram(prog);
    // The layer caches GL bindings: start the next run from a fresh device.
    tearDown();
}
BENCHMARK(BM_CtRayCast_BareGL)->Arg(kDepth)->Unit(benchmark::kMillisecond);

// The first full frame after the volume's texels change (a study loaded).
// Argument 1, as a study load leaves it: the upload kept the rays' block
// ranges, folded from the texels on their way into the texture (checked equal
// to those read back); the frame classifies them. Argument 0, a texture filled
// without them: the ranges are read back from the texture and built before
// the frame (what every first frame cost before the upload kept them). The
// bottom slice is written again with its own voxels to make the change; the
// picture must stay the slicing's.
void BM_CtRayCastFirstFrame(benchmark::State& state)
{
    if (!setUp(Phantom::Ct))
        return state.SkipWithError("no device");
    const bool kept = state.range(0) == 1;
    VolumeTexture& volume = *g_env->app->m_pVolumeTexture;
    std::vector<quint16> slice(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            slice[size_t(y) * kSize + x] = quint16(std::lround(ctValue(x, y, 0)) + 32768);
    static VolumeBlockRanges folded;
    if (kept && folded.minMax.empty()) {
        VolumeBlockRangeBuilder builder(kSize, kSize, kDepth, FMT_L16);
        forCtSlabs(kSize, kSize, kDepth, [&](const quint16* texels, int z0, int n) {
            builder.AddSlices(texels, z0, n, 0, builder.BlockRows());
            return true;
        });
        folded = builder.Finish(0);
        VolumeBlockRanges readBack;
        if (!ReadVolumeBlockRanges(volume, &readBack) || readBack.minMax != folded.minMax) {
            folded = VolumeBlockRanges();
            return state.SkipWithError("the ranges folded from the texels differ from those read back");
        }
    }
    const std::vector<unsigned char> sliced = litPicture(RenderVolumeSlicesLitSliced, kDepth);
    for (auto _ : state) {
        state.PauseTiming();
        volume.writeSlices(0, 1, slice.data());
        if (kept) {
            VolumeBlockRanges ranges = folded;
            ranges.contentVersion = volume.contentVersion();
            KeepVolumeBlockRanges(*g_env->app, std::move(ranges));
        }
        g_env->app->m_pDevice->gl()->glFinish();
        state.ResumeTiming();
        litPicture(RenderVolumeSlicesLit, kDepth);
    }
    const PictureDifference d = pictureDifference(sliced, litPicture(RenderVolumeSlicesLit, kDepth), kFarStep);
    if (d.mean > kFullMean || d.far > kFullFar)
        return state.SkipWithError("the ray-cast picture differs from the slicing's");
    CheckFrame(state);
}
BENCHMARK(BM_CtRayCastFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a change of the colour table costs the rays: the head's 64 x 64 x 50
// blocks (each block's value range with the voxel around it, as the renderer
// keeps them) classified through the table, and each block's distance to the
// nearest block that shows. Checked: bone blocks show, air and soft tissue
// do not, and every distance is one more than its nearest neighbour's.
void BM_CtRayClassification(benchmark::State& state)
{
    constexpr int kBlock = 8, bx = kSize / kBlock, by = kSize / kBlock, bz = kDepth / kBlock;
    static const std::vector<float> minMax = [] {
        std::vector<float> mm(size_t(bx) * by * bz * 2);
        for (size_t i = 0; i < mm.size(); i += 2) {
            mm[i] = 1e9f;
            mm[i + 1] = -1e9f;
        }
        for (int z = 0; z < kDepth; ++z)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const float v = std::round(ctValue(x, y, z));
                    // Each voxel reaches the blocks whose filtering reads it.
                    for (int zb = std::max(0, (z - 1) / kBlock); zb <= std::min(bz - 1, (z + 1) / kBlock); ++zb)
                        for (int yb = std::max(0, (y - 1) / kBlock); yb <= std::min(by - 1, (y + 1) / kBlock); ++yb)
                            for (int xb = std::max(0, (x - 1) / kBlock); xb <= std::min(bx - 1, (x + 1) / kBlock);
                                 ++xb) {
                                float* m = &mm[((size_t(zb) * by + yb) * bx + xb) * 2];
                                m[0] = std::min(m[0], v);
                                m[1] = std::max(m[1], v);
                            }
                }
        return mm;
    }();
    std::vector<quint32> legend(kColumns);
    for (int i = 0; i < kColumns; ++i)
        legend[size_t(i)] = boneOnlyEntry(i);
    const Vec4 range(-3660, 14000, 1.f / 17660, 0), cut(500, 10000, 1.f / 9500, 0);
    std::vector<quint8> shows, distances;
    for (auto _ : state) {
        shows = RayBlockOccupancy(minMax, legend.data(), kColumns, range, cut);
        distances = RayBlockDistances(shows, bx, by, bz);
        benchmark::DoNotOptimize(distances.data());
    }
    size_t shown = 0;
    for (size_t b = 0; b < shows.size(); ++b) {
        const float hi = minMax[2 * b + 1];
        if ((hi >= 2200.f && !shows[b]) || (hi < 1300.f && shows[b]))
            return state.SkipWithError("a block is classified against its value range");
        if ((distances[b] == 0) != (shows[b] != 0))
            return state.SkipWithError("a distance of 0 is not a block that shows");
        shown += shows[b];
    }
    for (int z = 0; z < bz; ++z)
        for (int y = 0; y < by; ++y)
            for (int x = 0; x < bx; ++x) {
                const int d = distances[(size_t(z) * by + y) * bx + x];
                int nearest = 255;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy, nz = z + dz;
                            if ((dx || dy || dz) && nx >= 0 && ny >= 0 && nz >= 0 && nx < bx && ny < by && nz < bz)
                                nearest = std::min<int>(nearest, distances[(size_t(nz) * by + ny) * bx + nx]);
                        }
                if (d != 0 && d != 255 && d != nearest + 1)
                    return state.SkipWithError("a distance is not one more than its nearest neighbour's");
            }
    state.counters["shown_blocks"] = double(shown);
}
BENCHMARK(BM_CtRayClassification)->Unit(benchmark::kMillisecond);

// --- the sample study at the MPR 3D view's size and settings ---

// Full frame (395 planes) and drag frame (131), each checked against the
// slicing's picture of all 395 planes.
void BM_SampleRayCast(benchmark::State& state)
{
    if (!setUp(Phantom::Sample))
        return state.SkipWithError("no device");
    const bool full = state.range(0) == g_env->app->m_nSliceCount;
    const size_t pixels = size_t(g_env->width) * g_env->height;
    const std::vector<unsigned char> sliced = litPicture(RenderVolumeSlicesLitSliced, float(g_env->app->m_nSliceCount));
    const std::vector<unsigned char> cast = litPicture(RenderVolumeSlicesLit, float(state.range(0)));
    const PictureDifference d = pictureDifference(sliced, cast, kFarStep);
    state.counters["mean_diff"] = d.mean;
    state.counters["far_pixels"] = double(d.far);
    state.counters["far_share"] = double(d.far) / double(pixels);
    if (d.mean > (full ? kFullMean : kDragMean) || d.far > (full ? pixels / 2000 : pixels * 3 / 400)) {
        char b[160];
        std::snprintf(b, sizeof b, "the ray-cast picture differs from the slicing's (mean %.2f, %zu pixels by more than %d)",
                      d.mean, d.far, kFarStep);
        return state.SkipWithError(b);
    }
    benchLit(state, RenderVolumeSlicesLit, Phantom::Sample);
}
BENCHMARK(BM_SampleRayCast)->Arg(395)->Arg(395 / 3)->Unit(benchmark::kMillisecond);

// The slicing of all 395 planes: the picture the ray cast is checked against.
void BM_SampleSlicesLit(benchmark::State& state)
{
    if (!setUp(Phantom::Sample))
        return state.SkipWithError("no device");
    benchLit(state, RenderVolumeSlicesLitSliced, Phantom::Sample);
}
BENCHMARK(BM_SampleSlicesLit)->Arg(395)->Unit(benchmark::kMillisecond);

// --- VTK's CPU ray caster on the same voxels ---

// VTK's CPU ray caster (vtk_volume_render.py in a process of its own) on the
// phantom's stored values under the same table, at the same target size, the
// same number of samples across the volume, shaded, from a similar oblique
// direction with a parallel projection of the same height: the CPU reference
// of the full frame. The renders after its first (which builds VTK's gradient
// cache) are timed inside that process; its median is the case's time. The
// picture must show the volume (the share of pixels not background is
// reported). Without python3-vtk9 the case says so instead of a figure.
void vtkCpuFrame(benchmark::State& state, Phantom phantom)
{
    const bool ct = phantom == Phantom::Ct;
    const int dims[3] = {ct ? kSize : kSampleCols, ct ? kSize : kSampleCols, ct ? kDepth : kSampleSlices};
    const double spacing = ct ? 0.02 : 0.03;
    const int width = ct ? kSize : 887, height = ct ? kSize : 514;
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("volume.raw"));
    {
        QFile out(raw);
        if (!out.open(QIODevice::WriteOnly))
            return state.SkipWithError("cannot write the raw volume");
        // Stored values (HU + 1024), the texels without their bias.
        const auto write = [&](const quint16* texels, std::size_t n) {
            std::vector<quint16> stored(n);
            for (std::size_t i = 0; i < n; ++i)
                stored[i] = quint16(texels[i] - 32768);
            return out.write(reinterpret_cast<const char*>(stored.data()), qint64(n * 2)) == qint64(n * 2);
        };
        const bool ok = ct ? forCtSlabs(dims[0], dims[1], dims[2],
                                        [&](const quint16* t, int, int n) {
                                            return write(t, std::size_t(dims[0]) * dims[1] * std::size_t(n));
                                        })
                           : [&] {
                                 const std::vector<quint16> v = sampleVolume();
                                 return write(v.data(), v.size());
                             }();
        if (!ok)
            return state.SkipWithError("cannot write the raw volume");
    }
    // The table's columns as points over the stored values (the editor's
    // value -3660 at column 0, 14000 at column 650).
    QStringList table;
    quint32 (*entry)(int) = ct ? boneOnlyEntry : sampleTableEntry;
    for (int c = 0; c < kColumns; ++c) {
        const double v = -3660.0 + 17660.0 * c / 650.0;
        if (v < 0 && c + 1 < kColumns && -3660.0 + 17660.0 * (c + 1) / 650.0 < 0)
            continue; // below the stored range
        const quint32 e = entry(c);
        for (double x : {std::max(v, 0.0), double((e >> 16) & 255) / 255, double((e >> 8) & 255) / 255,
                         double(e & 255) / 255, double(e >> 24) / 255})
            table << QString::number(x, 'g', 6);
    }
    const int samples = ct ? kDepth : 395;
    const QString script = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/bench/vtk_volume_render.py");
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QStringList args{script, raw, QStringLiteral("--dims")};
    for (int d : dims)
        args << QString::number(d);
    args << QStringLiteral("--spacing") << QString::number(spacing) << QString::number(spacing)
         << QString::number(spacing) << QStringLiteral("--size") << QString::number(width) << QString::number(height)
         << QStringLiteral("--direction") << QStringLiteral("0.48") << QStringLiteral("-0.85")
         << QStringLiteral("0.2") << QStringLiteral("--up") << QStringLiteral("0") << QStringLiteral("0")
         << QStringLiteral("1") << QStringLiteral("--height") << QString::number(ct ? 12.0 : 7.0)
         << QStringLiteral("--samples") << QString::number(samples) << QStringLiteral("--table") << table;
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(python, args); // arguments as a list: no shell sees them
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit)
            return state.SkipWithError("the VTK process did not finish");
        const std::string text = p.readAll().toStdString();
        std::map<std::string, double> v;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq != std::string::npos && word.compare(0, eq, "error") != 0)
                v[word.substr(0, eq)] = QByteArray(word.c_str() + eq + 1).toDouble(); // a point whatever the locale
        }
        if (p.exitCode() != 0 || !v.count("median_ms"))
            return state.SkipWithError(("VTK: " + text.substr(0, 300)).c_str());
        if (v["shown"] < 0.02)
            return state.SkipWithError("VTK's picture shows nothing of the volume");
        state.SetIterationTime(v["median_ms"] / 1e3);
        state.counters["fastest_ms"] = v["fastest_ms"];
        state.counters["shown"] = v["shown"];
        state.counters["threads"] = v["threads"];
    }
}

void BM_CtRayCast_VtkCpu(benchmark::State& state) { vtkCpuFrame(state, Phantom::Ct); }
BENCHMARK(BM_CtRayCast_VtkCpu)->Arg(kDepth)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SampleRayCast_VtkCpu(benchmark::State& state) { vtkCpuFrame(state, Phantom::Sample); }
BENCHMARK(BM_SampleRayCast_VtkCpu)->Arg(395)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Device::installDefaultFormat();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    return 0;
}
