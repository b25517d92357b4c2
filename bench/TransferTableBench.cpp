// Rebuilding all twenty lookup tables, which the editor does on every drag
// step, and filling the twenty textures from them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>

#include "Views/MPR/TransferFunctionsDialog.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"

namespace {

const QString kShipped = QStringLiteral(":/solvaneViewer/Resources/Config/TransferFunction.xml");

void BM_BuildTransferTables(benchmark::State& state)
{
    TransferFunctionsDialog dlg;
    dlg.LoadPresetFile(kShipped);
    dlg.BuildTransferTables();
    const auto first = dlg.m_pColorTable;
    for (auto _ : state) {
        dlg.BuildTransferTables();
        benchmark::DoNotOptimize(dlg.m_pColorTable[0].data());
    }
    // Every rebuild gives the same tables, and the shipped presets colour some.
    if (dlg.m_pColorTable != first)
        return state.SkipWithError("a rebuild gave other tables");
    if (std::all_of(first.begin(), first.end(), [](const auto& t) {
            return std::all_of(t.begin(), t.end(), [](quint32 c) { return c == 0; });
        }))
        return state.SkipWithError("every lookup table came out empty");
}
BENCHMARK(BM_BuildTransferTables)->Unit(benchmark::kMicrosecond);

void BM_UpdateTransferTextures(benchmark::State& state)
{
    solvaneApp app;
    SetApp(&app);
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    {
        TransferFunctionsDialog dlg;
        dlg.LoadPresetFile(kShipped);
        dlg.BuildTransferTables();
        if (!app.m_pDevice->isValid()) {
            state.SkipWithError("no GL device");
        } else {
            for (auto _ : state)
                dlg.UpdateTransferTextures();
            if (app.m_pDevice->gl()->glGetError() != GL_NO_ERROR)
                state.SkipWithError("GL error after the texture updates");
        }
    }
    SetApp(nullptr);
}
BENCHMARK(BM_UpdateTransferTextures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    solvane::TuneHeapForRendering(); // as the program does
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
