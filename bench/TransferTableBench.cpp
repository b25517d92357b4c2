// Rebuilding all twenty lookup tables, which the editor does on every drag
// step, and filling the twenty textures from them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "Views/MPR/TransferFunctionsDialog.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

namespace {

const QString kShipped = QStringLiteral(":/solvaneViewer/Resources/Config/TransferFunction.xml");

void BM_BuildTransferTables(benchmark::State& state)
{
    TransferFunctionsDialog dlg;
    dlg.LoadPresetFile(kShipped);
    for (auto _ : state) {
        dlg.BuildTransferTables();
        benchmark::DoNotOptimize(dlg.m_pColorTable[0].data());
    }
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
        }
    }
    SetApp(nullptr);
}
BENCHMARK(BM_UpdateTransferTextures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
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
