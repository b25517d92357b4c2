/*
 * Gives a test a running application with a written 32 x 32 x 16 series loaded and short routes to
 * the panel, its managers and the view that holds the curve. Mouse input is built as Qt events and
 * sent directly, so handlers have run by the next line and no event loop is needed. Shown detaches
 * a section from its cell, so its parent no longer tells where the layout put it.
 */
#pragma once
// The cross-section panel on the recording device with a small phantom study
// loaded, and mouse helpers, for the panel and section-view tests.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "App/StudyFixture.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"

namespace cstest {

inline void Send(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    // Qt reports the changed button on press and release and the held ones on a move. A drag step
    // is thus a MouseMove with the dragging button passed in.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
}

inline void Click(QWidget* view, QPoint p)
{
    // The view sees the pointer arrive before the press, as with a real mouse.
    Send(view, QEvent::MouseMove, p, Qt::NoButton);
    Send(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

// The one-cell widget at (row, column): the full-size cell spans the grid too.
inline QWidget* CellAt(QGridLayout* grid, int row, int column)
{
    for (int i = 0; i < grid->count(); ++i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (r == row && c == column && rs == 1 && cs == 1)
            return grid->itemAt(i)->widget();
    }
    return nullptr;
}

class CrossSectionPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 32;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("cs"), spec)), 1);
        env.app.m_nWorkspace = 3;
        // A failed ASSERT in SetUp skips the test body, so tests can rely on curve samples being
        // there.
        ASSERT_FALSE(Reference()->m_curve.m_vecSamples.empty());
    }

    CrossSectionManager* Manager() { return env.viewer->GetCrossSectionManager(); }
    CrossSectionWidget* Panel() { return Manager()->GetCrossSectionWidget(); }
    PanoramaManager* Pano() { return env.viewer->GetPanoramaManager(); }
    PanoramaAxialView* Reference() { return Pano()->GetPanoramaWidget()->GetAxialView(); }
    CrossSectionView* Shown(int slot, int w = 400, int h = 300)
    {
        CrossSectionView* v = Panel()->Section(slot);
        v->setParent(nullptr);
        v->resize(w, h);
        v->RenderScene();
        return v;
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
};

} // namespace cstest
