#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRect>

#include <memory>
#include <vector>

#include "Views/Common/WorkspaceTools.h"
#include "Views/Measure/MeasureEngine.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

namespace measure_test {

// A slice view stand-in with a known affine mapping: one pixel is 1.25 mm
// (0.125 world units, exact in binary), pixel (96, 80) is the world origin,
// y points up, and the slice lies at world z = m_fDepth. The slice covers
// pixels 0..400 x 0..300.
class FakeHost : public MeasureViewHost
{
public:
    struct Text
    {
        QString text;
        QRect rect;
        unsigned format;
        unsigned argb;
        bool bold;
    };

    float m_fDepth = 0;
    int lineHeight = 0; // of the label font; 0: no font yet
    std::vector<Text> texts;
    std::vector<bool> finished; // resetPanel of each finished record
    int textEnded = 0;
    int profileClosed = 0;
    float stats[4] = {1012.25f, -3.0f, 2047.96f, 12.34f};
    bool statsOk = true;

    gfx::Vec3 ScreenToWorld(float x, float y) const override
    {
        return gfx::Vec3((x - 96.0f) * 0.125f, -(y - 80.0f) * 0.125f, m_fDepth);
    }
    QPointF WorldToScreen(const gfx::Vec3& w) const override
    {
        return QPointF(double(w.x * 8.0f + 96.0f), double(-w.y * 8.0f + 80.0f));
    }
    QRect slice{0, 0, 400, 300}; // empty: the view shows no image
    QRect SliceScreenRect() const override { return slice; }
    void GetSliceCorners(gfx::Vec3 c[4]) const override
    {
        c[0] = ScreenToWorld(0, 0);
        c[1] = ScreenToWorld(400, 0);
        c[2] = ScreenToWorld(400, 300);
        c[3] = ScreenToWorld(0, 300);
    }
    // Text of this stand-in is 7 pixels a character and 12 high, centred on
    // the rectangle's middle (across it too with DT_CENTER); measuring draws nothing.
    static QRect Measured(const QString& text, const QRect& rect, unsigned format = 0)
    {
        const int w = 7 * int(text.size());
        const int left = (format & gfx::DT_CENTER) ? rect.left() + (rect.width() - w) / 2 : rect.left();
        return QRect(left, rect.top() + rect.height() / 2 - 6, w, 12);
    }
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold) override
    {
        if (format & gfx::DT_CALCRECT) {
            rect = Measured(text, rect, format);
            return;
        }
        texts.push_back({text, rect, format, argb, bold});
    }
    int LabelLineHeight() const override { return lineHeight; }
    // The stand-in's client area and the panels floating over it.
    QRect area{0, 0, 400, 300};
    std::vector<QRect> covers;
    QRect LabelArea() const override { return area; }
    std::vector<QRect> LabelCovers() const override { return covers; }
    bool ComputeRoiStatistics(const gfx::Vec3[4], float out[4]) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = stats[i];
        return statsOk;
    }
    void OnMeasureToolFinished(bool resetPanel) override { finished.push_back(resetPanel); }
    void OnTextEntryEnded() override { ++textEnded; }
    void OnLineProfileClosed() override { ++profileClosed; }
};

// An application object, the MPR tool state and one axial-view engine (code 2).
struct EngineFixture : ::testing::Test
{
    solvane::test::TempBase base;
    solvaneApp app;
    FakeHost host;
    WorkspaceTools tools{false};
    MeasureEngine engine{host, tools, 2};

    EngineFixture() { SetApp(&app); }
    ~EngineFixture() override { SetApp(nullptr); }

    void arm(int kind)
    {
        tools.m_bAnnotationMode = true;
        tools.m_bLineProfileMode = false;
        tools.m_nToolKind = kind;
        app.m_bToolActive = 1;
    }
    // One left press as the view routes it: point pick, create, label pick.
    void press(int x, int y)
    {
        engine.PickMeasurementPoint(QPoint(x, y), false);
        engine.CreateMeasurement(QPoint(x, y));
        engine.PickMeasurementLabel(QPoint(x, y), false);
    }
    void move(int x, int y) { engine.TrackDrawingPoint(QPoint(x, y)); }
    gfx::Vec3 W(float x, float y) const { return host.ScreenToWorld(x, y); }
    MeasurementRecord& rec(size_t i) { return engine.m_vecMeasurements.at(i); }

    // Gives the application a recording device with the main effect.
    bool installRecordingDevice()
    {
        app.m_pDevice = std::make_unique<gfx::Device>(gfx::Device::Mode::Recording);
        const QByteArray root = qgetenv("SOLVANE_SOURCE_DIR");
        const QString dir = root.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                           : QString::fromLocal8Bit(root) + "/resources/effects";
        QString err;
        auto fx = gfx::Effect::createFromFile(app.m_pDevice.get(), gfx::Effect::effectPath("solvaneViewer.asm", dir),
                                              &err);
        EXPECT_TRUE(fx) << qPrintable(err);
        if (!fx)
            return false;
        app.m_pResources.setEffect(ResourceTable::GeneralEffect, std::move(fx));
        return true;
    }
};

inline void expectNear(const gfx::Vec3& v, const gfx::Vec3& e, float tol = 1e-4f)
{
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

} // namespace measure_test
