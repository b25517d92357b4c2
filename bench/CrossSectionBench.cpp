// The cross-section work space on the bundled sample study with a curve along
// its arch: one full update of the work space (its fan-out renders every view
// of the panel), and one section view's frame with its swap chain made anew
// (as every render does) beside the same frame into a kept swap chain.
// Run through scripts/bench.sh (Xvfb, Mesa llvmpipe); needs build/Data/SampleStudy.

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "platform/sys/HeapTuning.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Built in SetUp and shared by both benchmarks. main resets it while the QApplication still lives,
// because Qt widgets must not outlast it.
std::unique_ptr<studytest::StudyEnv> g_env;
QString g_failure;

// SOLVANE_BINARY_DIR, when set and not empty, names the build tree; otherwise the folder above the
// executable's own is taken.
QString SampleStudy()
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString root = binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.."
                                          : QFile::decodeName(binary);
    return QDir(root).filePath("Data/SampleStudy/IM0001");
}

CrossSectionWidget* Panel()
{
    return g_env->viewer->GetCrossSectionManager()->GetCrossSectionWidget();
}

bool SetUp()
{
    if (g_env)
        return true;
    if (!QFileInfo::exists(SampleStudy())) {
        g_failure = "sample study not built: " + SampleStudy();
        return false;
    }
    g_env = std::make_unique<studytest::StudyEnv>();
    studytest::StudyEnv& env = *g_env;
    if (!env.deviceValid()) {
        g_failure = "no GL device";
        return false;
    }
    const QString effects = QStringLiteral(SOLVANE_BENCH_SOURCE_DIR) + "/resources/effects";
    env.app.m_strEffectFolder = effects;
    // The study is loaded only once the device is up, since || stops at the first failure; any
    // result other than 1 counts as a failed load.
    if (!env.app.InitDirect3D(env.viewer.get()) || env.app.LoadStudyPath(SampleStudy()) != 1) {
        g_failure = "study load failed";
        return false;
    }
    env.app.m_nWorkspace = 3;
    PanoramaAxialView* axial = env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetAxialView();
    std::vector<CurveControlPoint> points;
    // Eleven points with u from -1 to 1 trace a parabola in pixels, column 140 + 95u and row 60 +
    // 130u², turned into world units at 0.03 per pixel from pixel centres. For u = 0 that gives x
    // = 140.5 * 0.03 - 4.2 = 0.015 and y = 4.2 - 60.5 * 0.03 = 2.385; for u = -1, x = -2.835 and y
    // = -1.515.
    for (int i = 0; i <= 10; ++i) {
        const double u = -1.0 + 0.2 * i;
        CurveControlPoint p;
        p.m_vWorld = gfx::Vec3(float((140 + 95 * u + 0.5) * 0.03 - 4.2), float(4.2 - (60 + 130 * u * u + 0.5) * 0.03),
                               0.0f);
        points.push_back(p);
    }
    axial->m_curve.m_vecControlPoints = points;
    axial->RebuildCurve(false);
    CrossSectionWidget* panel = Panel();
    // Without a parent the panel is a window of its own, so the size set here holds and no hidden
    // parent keeps it from showing. setParent also hides a widget, so show() has to come after it.
    panel->setParent(nullptr);
    panel->resize(1500, 900);
    panel->show();
    panel->ActivateLayout(3);
    // Lets the pending show and resize events arrive before the viewports are reset.
    QCoreApplication::processEvents();
    env.viewer->GetCrossSectionManager()->ResetViewports();
    return true;
}

// GL calls may return before the drawing is done; waiting here puts the whole frame inside the
// timed iteration. Without a current context it does nothing.
void Finish()
{
    if (QOpenGLContext* c = QOpenGLContext::currentContext())
        c->functions()->glFinish();
}

// The centre section must show the jaw: bright bone in its middle column.
bool CentreShowsBone(std::string* why)
{
    CrossSectionView* v = Panel()->Section(0);
    const QImage img = apptest::readImage(*g_env->app.m_pDevice, *v->SwapChain());
    int bright = 0;
    for (int y = 0; y < img.height(); ++y)
        bright += qGray(img.pixel(img.width() / 2, y)) > 120 ? 1 : 0;
    // More than a tenth of the column must be brighter than grey 120: over 90 pixels in a picture
    // 900 high. A null image has height 0, and 0 > 0 fails, so an unreadable picture is reported
    // too.
    if (bright > img.height() / 10)
        return true;
    *why = "the centre section shows no bone";
    return false;
}

void BM_WorkspaceUpdate(benchmark::State& state)
{
    if (!SetUp()) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    CrossSectionManager* m = g_env->viewer->GetCrossSectionManager();
    for (auto _ : state) {
        m->UpdateViews(0, 0, 0);
        Finish();
    }
    // The picture is read back after the loop, so the check adds nothing to the measured time.
    std::string why;
    if (!CentreShowsBone(&why))
        state.SkipWithError(why.c_str());
}
BENCHMARK(BM_WorkspaceUpdate)->Unit(benchmark::kMillisecond);

// Arg 1: swap chain made anew per frame; 0: the kept one.
void BM_SectionFrame(benchmark::State& state)
{
    if (!SetUp()) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    CrossSectionView* v = Panel()->Section(0);
    // One untimed frame first, so that the kept case has a swap chain to draw into from its first
    // iteration.
    v->RenderScene();
    const bool anew = state.range(0) == 1;
    for (auto _ : state) {
        if (anew)
            v->RenderScene();
        else
            v->RenderIntoSwapChain();
        Finish();
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(v->width()).arg(v->height()).toStdString());
    std::string why;
    if (!CentreShowsBone(&why))
        state.SkipWithError(why.c_str());
}
BENCHMARK(BM_SectionFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering();
    // Qt heeds this attribute only when it is set before the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_env) {
        Panel()->hide();
        g_env.reset();
    }
    return 0;
}
