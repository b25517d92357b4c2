// Rebuilding all twenty lookup tables, which the editor does on every drag
// step, and filling the twenty textures from them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Views/Render/TransferFunctionsDialog.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "solvaneApp.h"

namespace {

// Two benchmarks work from one preset file: one times only the rebuilding of the tables, the other
// builds them once and times only the texture updates. Each checks its outcome after the timed
// loop, so the checks add nothing to the figure and a wrong outcome becomes an error. The texture
// case registers a global app with a GL device before it creates the dialog, and reads the
// textures back through that same device.
const QString kShipped = QStringLiteral(":/solvaneViewer/Resources/Config/TransferFunction.xml");

void BM_BuildTransferTables(benchmark::State& state)
{
    TransferFunctionsDialog dlg;
    dlg.LoadPresetFile(kShipped);
    dlg.BuildTransferTables();
    // A copy, not a reference: the loop rebuilds the member in place, and comparing it with itself
    // would prove nothing.
    const auto first = dlg.m_pColorTable;
    for (auto _ : state) {
        dlg.BuildTransferTables();
        benchmark::DoNotOptimize(dlg.m_pColorTable[0].data());
    }
    // Every rebuild gives the same tables, and the shipped presets colour some.
    if (dlg.m_pColorTable != first)
        return state.SkipWithError("a rebuild gave other tables");
    // A table without entries counts as all zero here, so a single non-zero colour in one table is
    // enough to pass.
    if (std::all_of(first.begin(), first.end(), [](const auto& t) {
            return std::all_of(t.begin(), t.end(), [](quint32 c) { return c == 0; });
        }))
        return state.SkipWithError("every lookup table came out empty");
}
BENCHMARK(BM_BuildTransferTables)->Unit(benchmark::kMicrosecond);

// Every built table's texture, read back, holds the table's colours entry by
// entry; empty when so, else the first entry that differs.
std::string TexturesHoldTables(solvaneApp& app, const TransferFunctionsDialog& dlg)
{
    auto* f = app.m_pDevice->gl();
    app.m_pDevice->makeCurrent();
    app.m_pDevice->invalidateBindings();
    int built = 0;
    for (int i = 0; i < TransferFunctionsDialog::PresetCount; ++i) {
        const std::vector<quint32>& table = dlg.m_pColorTable[std::size_t(i)];
        // Skipped tables do not count as built, so if all are empty the final return still reports
        // a failure.
        if (table.empty())
            continue;
        const gfx::Texture2D* tex = app.m_pResources.texture(i);
        // This also bounds the read below: glGetTexImage writes the whole level, which must fit
        // the table.size() words of texels.
        if (!tex || tex->width() != int(table.size()) || tex->height() != 1)
            return "table " + std::to_string(i) + " has no texture of its size";
        std::vector<quint32> texels(table.size());
        // With a pack buffer bound, GL would take texels.data() as an offset into that buffer
        // instead of a memory address.
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        f->glBindTexture(GL_TEXTURE_2D, tex->glTexture());
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // BGRA bytes: the table's 0xAARRGGBB words on a little-endian machine.
        f->glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        for (std::size_t k = 0; k < table.size(); ++k)
            if (texels[k] != table[k]) {
                char msg[128];
                std::snprintf(msg, sizeof msg, "texture %d entry %zu holds %08x, its table %08x", i, k,
                              unsigned(texels[k]), unsigned(table[k]));
                return msg;
            }
        ++built;
    }
    return built > 0 ? std::string() : "no table was built";
}

void BM_UpdateTransferTextures(benchmark::State& state)
{
    solvaneApp app;
    // The registered pointer is to a local, so it is cleared again before app is destroyed.
    SetApp(&app);
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    {
        // The inner block destroys the dialog while the app and its device still exist.
        TransferFunctionsDialog dlg;
        dlg.LoadPresetFile(kShipped);
        dlg.BuildTransferTables();
        if (!app.m_pDevice->isValid()) {
            state.SkipWithError("no GL device");
        } else {
            for (auto _ : state)
                dlg.UpdateTransferTextures();
            // A GL error flag stays set until it is read, so one check covers all iterations.
            if (app.m_pDevice->gl()->glGetError() != GL_NO_ERROR)
                state.SkipWithError("GL error after the texture updates");
            else if (const std::string wrong = TexturesHoldTables(app, dlg); !wrong.empty())
                state.SkipWithError(wrong.c_str());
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
    // Qt reads this attribute while constructing the application object, so it has to be set
    // before qapp.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
