// The panorama image views' phantom: a linear ramp with a bright rod along
// the default arch, opened through the application, with the panorama
// panel's views at hand.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/GreyLegend.h"

namespace rodphantom {

using gfx::Vec3;
using solvane::test::PhantomSpec;

constexpr int kCols = 64, kRows = 64, kSlices = 32;
constexpr int kRodLow = 20, kRodHigh = 23; // slices of the rod
constexpr float kRodRadius = 3.0f;          // voxels around the arch

// The default arch in voxel units of the phantom's x-y plane. The volume
// texture holds the rows bottom up: texture row v is DICOM row rows - 1 - v.
inline std::vector<Vec3> ArchInVoxels()
{
    PanoramaCurveEditor e;
    e.m_grid.extent = Vec3(float(kCols), float(kRows), float(kSlices));
    e.m_grid.dims[0] = kCols;
    e.m_grid.dims[1] = kRows;
    e.m_grid.dims[2] = kSlices;
    e.BuildDefaultArch();
    std::vector<Vec3> pts;
    for (const CurveSample& s : e.m_curve.m_vecSamples)
        pts.push_back(Vec3(s.m_vWorld.x + kCols / 2.0f - 0.5f, kRows / 2.0f - 0.5f - s.m_vWorld.y, 0));
    return pts;
}

// A linear ramp (exact under trilinear sampling) with a bright rod that
// follows the arch at slices 20 to 23.
inline double Ramp(double x, double y, double z) { return 6 * x + 3 * y + 10 * z - 700; }

inline PhantomSpec RodPhantom()
{
    static const std::vector<Vec3> arch = ArchInVoxels();
    PhantomSpec spec;
    spec.cols = kCols;
    spec.rows = kRows;
    spec.slices = kSlices;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        double hu = Ramp(x, y, z);
        if (z >= kRodLow && z <= kRodHigh) {
            float best = 1e9f;
            for (const Vec3& p : arch)
                best = std::min(best, std::hypot(p.x - float(x), p.y - float(y)));
            if (best <= kRodRadius)
                hu += 2500;
        }
        return hu;
    };
    return spec;
}

// One wheel notch (delta 120) or more over the middle of a view.
inline void Wheel(QWidget* w, int delta)
{
    const QPoint c(w->width() / 2, w->height() / 2);
    QWheelEvent e(QPointF(c), QPointF(w->mapToGlobal(c)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

class PanoramaViewGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        const QString first = studytest::WriteSeries(root, QStringLiteral("rod"), RodPhantom());
        ASSERT_EQ(env.app.LoadStudyPath(first), 1);
        ASSERT_TRUE(solvane::test::SetLinearGreyLegend(env.app));
        env.viewer->m_nWindowing = 50;
        env.app.m_nWorkspace = 1;
        manager = env.viewer->GetPanoramaManager();
        ASSERT_TRUE(manager);
        panel = manager->GetPanoramaWidget();
        axial = panel->GetAxialView();
        view = panel->GetPanoramaView();
        ASSERT_GT(axial->m_curve.m_vecLevelPoints.size(), 10u);
        view->setParent(nullptr);
        view->resize(640, 320);
        view->show();
        view->RenderScene();
        ASSERT_TRUE(view->SwapChain());
    }

    QImage frame() { return apptest::readImage(*env.app.m_pDevice, *view->SwapChain()); }
    static int grey(const QImage& im, int x, int y) { return qRed(im.pixel(x, y)); }
    // Texture value (HU + 1024) to the grey the linear legend gives.
    float expectedGrey(double hu) const
    {
        const float low = float(env.app.m_volumeInfo.m_nMinVoxel), high = float(env.app.m_volumeInfo.m_nMaxVoxel);
        return std::clamp((float(hu) + 1024 - low) / (high - low), 0.0f, 1.0f) * 255.0f;
    }
    QPoint screenOf(const Vec3& p) const
    {
        const gfx::Vec2 s = view->ToScreen(p);
        return QPoint(int(s.x), int(s.y));
    }
    void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // A canal traced on the panorama in nerve mode from a to b, above the
    // middle, and ended with a double click on b.
    void TraceCanal(QPoint* a, QPoint* b)
    {
        manager->m_bCreateNerve = true;
        const float y = view->m_rcImage[1] + 0.3f * (view->m_rcImage[3] - view->m_rcImage[1]);
        *a = QPoint(int(view->m_rcImage[0] + 0.3f * (view->m_rcImage[2] - view->m_rcImage[0])), int(y));
        *b = QPoint(int(view->m_rcImage[0] + 0.6f * (view->m_rcImage[2] - view->m_rcImage[0])), int(y));
        for (QPoint p : {*a, *b}) {
            send(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
        QMouseEvent dbl(QEvent::MouseButtonDblClick, *b, view->mapToGlobal(*b), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dbl);
    }

    studytest::StudyEnv env{gfx::Device::Mode::Gl};
    QTemporaryDir root;
    PanoramaManager* manager = nullptr;
    PanoramaWidget* panel = nullptr;
    PanoramaAxialView* axial = nullptr;
    PanoramaView* view = nullptr;
};

} // namespace rodphantom
