#include "platform/GlFixture.h"

#include "Dialogs/LineProfileDialog.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Font.h"
#include "solvaneApp.h"

#include <QApplication>

namespace {

using solvaneDialogs::LineProfileDialog;

// The dialog on the GL device: black background, white axes, the yellow curve.
TEST(LineProfileGl, DrawsAxesAndTheCurveIntoItsGraphWidget)
{
    solvane::test::TempBase base;
    solvaneApp app;
    SetApp(&app);
    gfx::Device::installDefaultFormat();
    app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Gl);
    ASSERT_TRUE(app.m_pDevice->isValid());
    QString err;
    auto fx = gfx::Effect::createFromFile(app.m_pDevice.get(),
                                          gfx::Effect::effectPath("solvaneViewer.asm", gfxtest::effectDir()), &err);
    ASSERT_TRUE(fx) << qPrintable(err);
    app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(fx));
    app.m_pResources.setFont(ResourceTable::LargeFont, gfx::Font::create(app.m_pDevice.get(), 20, 8, 100, "Calibri"));

    {
        LineProfileDialog d;
        d.show();
        QElapsedTimer t;
        t.start();
        while ((!d.m_pGraphWidget->windowHandle() || !d.m_pGraphWidget->windowHandle()->isExposed())
               && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        d.InitDevice();
        ASSERT_TRUE(d.m_pSwapChain);
        // A flat profile: the curve runs along the value line that reads its
        // value, the fourth from the top (30 + 231 x 3 / 7).
        for (float& v : d.m_fValues)
            v = 1000;
        d.m_fMin = d.m_fMax = 1000;
        d.m_fDistance = 2.0f;
        d.Render();
        const gfxtest::Readback rb = gfxtest::readBack(*app.m_pDevice, *d.m_pSwapChain);
        ASSERT_EQ(rb.w, 751);
        ASSERT_EQ(rb.h, 291);

        const gfxtest::Pixel bg = rb.at(20, 5);
        EXPECT_EQ(bg.r + bg.g + bg.b, 0);
        // The distance axis along the bottom of the graph (y = 261), white.
        const gfxtest::Pixel axis = rb.at(400, 261);
        EXPECT_GT(axis.r, 200);
        EXPECT_GT(axis.b, 200);
        // The curve yellow, on one of the two rows a 2 px line covers.
        bool yellow = false;
        for (int y = 127; y <= 131; ++y) {
            const gfxtest::Pixel p = rb.at(300, y);
            yellow = yellow || (p.r > 200 && p.g > 200 && p.b < 80);
        }
        EXPECT_TRUE(yellow);
    }
    app.m_pResources.release(ResourceTable::LargeFont);
    app.m_pResources.release(ResourceTable::GeneralEffect);
    SetApp(nullptr);
}

} // namespace
