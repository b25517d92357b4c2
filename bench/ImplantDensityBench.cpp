// The density model's update on one drag move (re-sampling the cylinder and
// the mean over the mesh, as the implant views ask for it) for the sample
// catalogue's largest fixture, against one frame of the implant sagittal
// view, both on the sample study in the same run. The target: an update
// costs less than a tenth of a sagittal frame.
// Run under Xvfb with Mesa llvmpipe (scripts/bench.sh), from the build tree
// (the sample study and catalogue under <build>/Data).

#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "AppMessages.h"
#include "BenchChecks.h"
#include "BenchMode.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

namespace D = ImplantDensity;

// The least mean grey the sagittal frame shows of the sample study's bone
// beside the fixture: its cancellous bone shows about 125, the soft tissue
// around 80, air black.
constexpr double kBoneGrey = 100;

struct Env
{
    solvaneApp app;
    std::unique_ptr<solvaneViewer> viewer;
    ImplantModelView* model = nullptr;
    ImplantDensityView* density = nullptr;
    ImplantSagitalView* sagittal = nullptr;
    QString error;
    size_t meshVertices = 0;
};
Env* g_env = nullptr;

FixtureObject& Selected()
{
    return g_env->app.m_vecFixtures[size_t(g_env->app.m_nSelectedFixture)];
}

// Sample study, the catalogue's largest fixture (body x length) placed in
// the bone under tooth 19's place, the views shown at 600 x 500.
bool SetUp()
{
    auto* e = new Env;
    g_env = e;
    SetApp(&e->app);
    e->app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    for (int i = 0; i < 2; ++i) {
        e->app.m_pVolume[i] = new solvane::Volume;
        e->app.m_pCamera[i] = new ViewCamera;
    }
    solvane::SetMessageHandler([e](solvane::MessageKind, const QString& title, const QString& text) {
        e->error = title + ": " + text;
        return QMessageBox::Ok;
    });
    e->app.m_strEffectFolder = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR "/resources/effects");
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
    e->viewer = std::make_unique<solvaneViewer>();
    e->viewer->InitWorkspaces();
    if (!e->app.m_pDevice->isValid() || !e->app.InitDirect3D(e->viewer.get())) {
        e->error = "no GL device";
        return false;
    }
    const QString study = QDir(QCoreApplication::applicationDirPath()).filePath("../Data/SampleStudy/IM0001");
    if (!QFileInfo::exists(study) || e->app.LoadStudyPath(study) != 1) {
        e->error = "the sample study did not load: " + study;
        return false;
    }
    if (e->app.m_vecFixtureCatalog.empty()) {
        e->error = "no implant catalogue";
        return false;
    }
    PanoramaManager* pano = e->viewer->GetPanoramaManager();
    const FixtureInfo* largest = nullptr;
    for (const FixtureInfo& f : e->app.m_vecFixtureCatalog)
        if (!largest || f.m_strBody.toFloat() * f.m_strLength.toFloat()
                            > largest->m_strBody.toFloat() * largest->m_strLength.toFloat())
            largest = &f;
    pano->m_fixtureSetting = *largest;
    if (!ToothPlacement::Place(*pano, e->app, 15, false)) {
        e->error = "the fixture could not be placed";
        return false;
    }
    // Tooth 19's place on the sample study's arch, in its bone above the canal.
    const double t = 2.5 / 14.0, u = 2 * t - 1;
    const gfx::Vec3 voxel(float(140 + 95 * u), float(60 + 130 * u * u), 80.0f);
    const gfx::Vec3 o0(0, 0, 0), o1(1, 1, 1);
    gfx::Vec3 v0, v1;
    e->app.m_pVolume[0]->WorldToVoxel(&v0, &o0);
    e->app.m_pVolume[0]->WorldToVoxel(&v1, &o1);
    const gfx::Vec3 at((voxel.x - v0.x) / (v1.x - v0.x), (voxel.y - v0.y) / (v1.y - v0.y),
                       (voxel.z - v0.z) / (v1.z - v0.z));
    FixtureObject& f = Selected();
    PanoVolume::PlaceFixture(f, at, at, e->app.m_nSelectedFixture);
    f.m_bSelected = f.m_bHighlighted = 1;
    e->meshVertices = f.m_vecMesh.size();
    e->app.m_nWorkspace = 2;
    e->app.m_nFullScreenView = 0;
    PanoramaWidget* panel = pano->GetPanoramaWidget();
    e->model = panel->GetImplantModelView();
    e->density = panel->GetImplantDensityView();
    e->sagittal = panel->GetImplantSagitalView();
    for (QWidget* w : {static_cast<QWidget*>(e->model), static_cast<QWidget*>(e->sagittal)}) {
        w->setParent(nullptr);
        w->resize(600, 500);
        w->show();
    }
    QCoreApplication::processEvents();
    if (!e->model->BuildDensityCylinder() || !e->model->DensityTexture()) {
        e->error = "no density cylinder";
        return false;
    }
    return true;
}

void Finish()
{
    if (auto* f = g_env->app.m_pDevice->gl())
        f->glFinish();
}

// One drag move: the fixture slides a little, the views ask for the update.
void Move(int i)
{
    Selected().m_vPosition.y += (i & 1) ? 0.01f : -0.01f;
    g_env->model->UpdateDensityTextureMoving(gfx::Vec3());
}

// What the update must leave: the samples of the pose and the mean of the mesh.
bool Check(benchmark::State& state)
{
    const FixtureObject& f = Selected();
    D::Texels want;
    D::SampleCylinder(want, f.m_densityCylinder, f.GetWorldMatrix(), D::VoxelSource::FromApp());
    const auto mean = D::MeanDensity(f.m_vecMesh, f.GetWorldMatrix(), D::VoxelSource::FromApp());
    if (want != g_env->model->m_texels || !mean || g_env->density->m_fDensityMean != mean) {
        state.SkipWithError("the update left other samples or another mean than the pose's");
        return false;
    }
    // The fixture sits in bone: its class is one of D1-D4.
    if (D::DensityClass(mean) < 1) {
        state.SkipWithError("no bone class");
        return false;
    }
    return true;
}

void BM_DensityUpdatePerMove(benchmark::State& state)
{
    if (!g_env || !g_env->error.isEmpty()) {
        state.SkipWithError(g_env ? qPrintable(g_env->error) : "no set-up");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        Move(i++);
        Finish();
    }
    state.counters["mesh_vertices"] = double(g_env->meshVertices);
    Check(state);
}
BENCHMARK(BM_DensityUpdatePerMove)->Unit(benchmark::kMicrosecond);

// What the sagittal frame shows of the fixture set in bone: its yellow
// dashed axis down the middle column, and bone (light grey) on either side.
std::string CheckSagittalPicture(benchmark::State& state)
{
    ImplantSagitalView* v = g_env->sagittal;
    if (!v->SwapChain())
        return "the sagittal view has no swap chain";
    const QImage im = benchcheck::ReadChain(*g_env->app.m_pDevice, *v->SwapChain());
    if (im.size() != QSize(600, 500))
        return "the sagittal picture could not be read";
    int yellow = 0, gaps = 0;
    bool was = false;
    for (int y = 0; y < im.height(); ++y) {
        bool is = false;
        for (int x = im.width() / 2 - 2; x <= im.width() / 2 + 2; ++x) {
            const QRgb c = im.pixel(x, y);
            is = is || (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80);
        }
        yellow += is ? 1 : 0;
        gaps += was && !is ? 1 : 0;
        was = is;
    }
    // Mean grey of two 20 x 20 blocks a tenth of the width either side of the axis, mid-height.
    double grey = 0;
    for (int side : {-1, 1})
        for (int y = im.height() / 2 - 10; y < im.height() / 2 + 10; ++y)
            for (int x = im.width() / 2 + side * im.width() / 10 - 10;
                 x < im.width() / 2 + side * im.width() / 10 + 10; ++x)
                grey += qGray(im.pixel(x, y));
    grey /= 800.0;
    state.counters["axis_px"] = yellow;
    state.counters["axis_gaps"] = gaps;
    state.counters["bone_grey"] = grey;
    if (yellow < im.height() / 10 || gaps < 5)
        return "no dashed fixture axis down the middle of the sagittal frame";
    if (grey < kBoneGrey)
        return "no bone beside the fixture in the sagittal frame";
    return {};
}

void BM_SagittalFrame(benchmark::State& state)
{
    if (!g_env || !g_env->error.isEmpty()) {
        state.SkipWithError(g_env ? qPrintable(g_env->error) : "no set-up");
        return;
    }
    for (auto _ : state) {
        g_env->sagittal->RenderScene();
        Finish();
    }
    const std::string wrong = CheckSagittalPicture(state);
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
}
BENCHMARK(BM_SagittalFrame)->Unit(benchmark::kMillisecond);

// Both interleaved in each round: ten moves, then one frame; the ratio of one
// move to one frame must stay under 0.1.
void BM_UpdateToFrameRatio(benchmark::State& state)
{
    if (!g_env || !g_env->error.isEmpty()) {
        state.SkipWithError(g_env ? qPrintable(g_env->error) : "no set-up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double moves = 0, frames = 0;
    int rounds = 0, i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 10; ++k)
            Move(i++);
        Finish();
        const auto t1 = Clock::now();
        g_env->sagittal->RenderScene();
        Finish();
        const auto t2 = Clock::now();
        moves += std::chrono::duration<double, std::milli>(t1 - t0).count() / 10.0;
        frames += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++rounds;
    }
    if (!Check(state) || rounds == 0)
        return;
    const double ratio = moves / frames;
    state.counters["move_ms"] = moves / rounds;
    state.counters["frame_ms"] = frames / rounds;
    state.counters["ratio"] = ratio;
    if (benchmode::GoalMissed(ratio >= 0.1))
        state.SkipWithError("a drag move's density update costs a tenth of a sagittal frame or more");
}
BENCHMARK(BM_UpdateToFrameRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    gfx::Device::installDefaultFormat();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!SetUp())
        fprintf(stderr, "set-up: %s\n", qPrintable(g_env->error));
    benchmark::RunSpecifiedBenchmarks();
    if (g_env) {
        g_env->app.CloseStudy();
        solvane::SetMessageHandler(nullptr);
        g_env->viewer.reset();
        SetApp(nullptr);
    }
    return 0;
}
