// The panorama 3D view's full frame on the sample study with three placed
// implants (planes, band outline, canal, implants, manipulators, warnings,
// glyph, frame) beside the render core's bare volume render of the same
// camera into the same target, in the same run. The overlays should cost at
// most a fifth of the bare render.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "App/StudyFixture.h"
#include "BenchChecks.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Common/ViewCamera.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/VolumeSlicing.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

namespace {

// The least strongly coloured pixels of the picked implant's manipulators and
// the proximity warning (about 1850 at 884 x 630; the volume and background
// have none).
constexpr long kOverlayPixels = 1000;

QString BuiltData()
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    return QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : QFile::decodeName(binary))
        .filePath("Data");
}

void CopyData(const solvane::test::TempBase& base)
{
    const QDir from(BuiltData());
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(base.path()).filePath("Data/" + from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
}

struct Scene
{
    std::unique_ptr<studytest::StudyEnv> env;
    PanoramaVolumeView* view = nullptr;
    QString error;
};
Scene* g_scene = nullptr;

// Three implants on bone across the view's middle row.
bool PlaceImplants(Scene& s)
{
    solvaneApp& app = s.env->app;
    PanoramaManager* m = s.env->viewer->GetPanoramaManager();
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
    if (app.LoadFixtureCatalog() <= 0)
        return false;
    app.LoadAbutmentCatalog();
    app.LoadCrownCatalog();
    const FixtureInfo& e = app.m_vecFixtureCatalog.front();
    int placed = 0;
    const int w = s.view->width(), h = s.view->height();
    for (int x = w / 5; x < w && placed < 3; x += w / 12) {
        for (int y = h / 3; y < 2 * h / 3 && placed < 3; y += 10) {
            if (!s.view->HitTestBone(float(x), float(y)))
                continue;
            m->m_nToothNumber = 18 + placed;
            m->m_bAbutmentMode = false;
            m->m_fixtureSetting.m_strProduct = e.m_strProduct;
            m->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
            m->m_fixtureSetting.m_strBody = e.m_strBody;
            m->m_fixtureSetting.m_strLength = e.m_strLength;
            if (!m->AddFixture() || !m->AddAbutment() || !m->AddCrown())
                return false;
            s.view->PlaceSelectedFixture();
            s.view->PlaceSelectedAbutment();
            s.view->PlaceSelectedCrown();
            ++placed;
            break;
        }
    }
    if (placed < 3)
        return false;
    MprImplantSteps::SelectImplant(app, 1); // manipulators and guide line shown
    // A canal past the first fixture: the proximity checks run every frame.
    NerveCanal canal;
    const gfx::Vec3 p0 = app.m_vecFixtures[0].m_vPosition;
    for (int k = -40; k <= 40; ++k)
        canal.m_samples.emplace_back(p0.x + 0.05f * float(k), p0.y + 0.3f, p0.z);
    app.m_vecNerves.push_back(canal);
    return true;
}

void Sync(solvaneApp& app, int w, int h)
{
    auto* f = app.m_pDevice->gl();
    unsigned char px[4];
    f->glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

// The render core's bare lit volume with the view's camera, drawn into a new
// swap chain of the view's size and presented; its picture when asked for.
QImage BareVolume(Scene& s, bool read)
{
    solvaneApp& app = s.env->app;
    gfx::Device& dev = *app.m_pDevice;
    ViewCamera* camera = app.m_pCamera[0];
    gfx::Effect* volumeFx = app.m_pResources.effect(ResourceTable::VolumeEffect);
    std::unique_ptr<gfx::SwapChain> chain =
        dev.createAdditionalSwapChain(s.view->windowHandle(), s.view->width(), s.view->height());
    dev.setRenderTarget(0, chain->getBackBuffer(0));
    dev.clear(0x00000000, 1.0f);
    dev.setViewport(0, 0, chain->width(), chain->height(), 0.0f, 1.0f);
    dev.beginScene();
    volumeFx->setTechnique("VolumeRender");
    volumeFx->setMatrix("matProj", s.view->m_matProj);
    RenderVolumeSlicesLit(volumeFx, &camera->m_matWorld, &camera->m_matView, &s.view->m_matProj,
                          float(app.m_nSliceCount), s.view->m_fOpacity / 2.5f);
    dev.endScene();
    const QImage picture = read ? benchcheck::ReadChain(dev, *chain) : QImage();
    chain->present();
    Sync(app, s.view->width(), s.view->height());
    return picture;
}

// The full frame shows the bare volume at the same size with the overlays on
// top: about as many bone-coloured pixels (warm, light) as the bare picture,
// and the manipulators' and warnings' strongly coloured pixels besides. (The
// view pans the volume a little to the left of where the bare call puts it,
// so the two are compared by what they show, not pixel by pixel.) Empty when so.
std::string CheckFrameAgainstBare(Scene& s, benchmark::State& state)
{
    s.view->RenderScene(false);
    const QImage full = s.view->SwapChain() ? benchcheck::ReadChain(*s.env->app.m_pDevice, *s.view->SwapChain())
                                            : QImage();
    const QImage bare = BareVolume(s, true);
    if (full.isNull() || full.size() != bare.size())
        return "the pictures could not be read";
    const auto bone = [](QRgb c) { return qRed(c) > qBlue(c) + 30 && qGray(c) > 60; };
    const auto strong = [](QRgb c) {
        return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 120;
    };
    long boneFull = 0, boneBare = 0, overlay = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            boneFull += bone(full.pixel(x, y)) ? 1 : 0;
            boneBare += bone(bare.pixel(x, y)) ? 1 : 0;
            overlay += strong(full.pixel(x, y)) ? 1 : 0;
        }
    const double n = double(full.width()) * full.height();
    state.counters["bone_share_bare"] = double(boneBare) / n;
    state.counters["bone_share_full"] = double(boneFull) / n;
    state.counters["overlay_px"] = double(overlay);
    if (double(boneBare) / n < 0.1)
        return "the bare volume shows no bone";
    if (std::abs(double(boneFull - boneBare)) > 0.2 * double(boneBare))
        return "the full frame shows another volume than the bare call";
    if (overlay < kOverlayPixels)
        return "no manipulators or warnings over the volume in the full frame";
    return {};
}

void BM_PanoramaVolumeFullFrame(benchmark::State& state)
{
    Scene& s = *g_scene;
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    if (const std::string wrong = CheckFrameAgainstBare(s, state); !wrong.empty())
        return state.SkipWithError(wrong.c_str());
    for (auto _ : state) {
        s.view->RenderScene(false);
        Sync(s.env->app, s.view->width(), s.view->height());
    }
    const std::string err = benchcheck::GlErrors(s.env->app.m_pDevice->gl());
    if (!err.empty())
        state.SkipWithError(err.c_str());
}
BENCHMARK(BM_PanoramaVolumeFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The render core alone: clear and the lit volume with the view's camera.
void BM_PanoramaVolumeBareVolume(benchmark::State& state)
{
    Scene& s = *g_scene;
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    // The camera and projection of a frame, and the pictures checked.
    if (const std::string wrong = CheckFrameAgainstBare(s, state); !wrong.empty())
        return state.SkipWithError(wrong.c_str());
    for (auto _ : state)
        BareVolume(s, false);
    const std::string err = benchcheck::GlErrors(s.env->app.m_pDevice->gl());
    if (!err.empty())
        state.SkipWithError(err.c_str());
}
BENCHMARK(BM_PanoramaVolumeBareVolume)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    Scene scene;
    g_scene = &scene;
    scene.env = std::make_unique<studytest::StudyEnv>(gfx::Device::Mode::Gl, CopyData);
    solvaneApp& app = scene.env->app;
    const QString folder = BuiltData() + "/SampleStudy";
    app.m_strEffectFolder = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/resources/effects");
    if (!scene.env->deviceValid() || !QFileInfo(folder + "/IM0001").exists())
        scene.error = QStringLiteral("no GL device or no sample study");
    else if (!app.InitDirect3D(scene.env->viewer.get()) || app.LoadStudyPath(folder + "/IM0001") != 1)
        scene.error = QStringLiteral("the sample study did not load");
    if (scene.error.isEmpty()) {
        app.m_nWorkspace = 1;
        scene.view = scene.env->viewer->GetPanoramaManager()->GetPanoramaWidget()->GetVolumeView();
        scene.view->setParent(nullptr);
        scene.view->resize(884, 630);
        scene.view->show();
        QCoreApplication::processEvents();
        scene.view->RenderScene(false);
        if (!PlaceImplants(scene))
            scene.error = QStringLiteral("three implants could not be placed");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene.env.reset();
    return 0;
}
