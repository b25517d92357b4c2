// The panorama and implant work spaces' 3D view clipped by the clipping
// panel keeps its planes where the sliders put them when an MPR slice view is
// reset (Escape): the jaw stays whole, not cut to a block around the centre.
#include <gtest/gtest.h>

#include <QTest>

#include "SampleWindow.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRSliceView.h"
#include "Views/MPR/MPRWidget.h"

namespace {

using namespace sessiontest;

class ClipAfterMprReset : public SampleWindow
{
protected:
    // The shown widgets lying over the 3D view (its tool boxes), in its coordinates.
    QRegion ControlsOver() const
    {
        QWidget* view = Panel()->GetVolumeView();
        const QRect area(view->mapTo(window.get(), QPoint()), view->size());
        QRegion over;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == view || !w->isVisible() || w->isAncestorOf(view) || view->isAncestorOf(w))
                continue;
            const QRect at(w->mapTo(window.get(), QPoint()), w->size());
            if (at.intersects(area))
                over += at.translated(-area.topLeft());
        }
        return over;
    }

    // Pixels of the view that differ between two shots, outside the boxes over it.
    int Changed(const QImage& a, const QImage& b) const
    {
        const QRegion skip = ControlsOver();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (skip.contains(QPoint(x, y)))
                    continue;
                const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
                n += std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                               std::abs(qBlue(u) - qBlue(v))})
                     > 24;
            }
        return n;
    }

    // Escape in the MPR work space's axial (0), coronal (1) or sagittal (2) view.
    void EscapeInMprSlice(int which)
    {
        ClickTab(1);
        ASSERT_EQ(app.m_nWorkspace, 0);
        MPRWidget* w = window->GetMPRManager()->GetMPRWidget();
        MPRSliceView* const views[3] = {w->GetAxialView(), w->GetCoronalView(), w->GetSagittalView()};
        MPRSliceView* v = views[which];
        ASSERT_TRUE(v && v->isVisible());
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Escape);
        Settle(100);
    }
};

TEST_F(ClipAfterMprReset, TheClipped3DViewKeepsTheWholeJaw)
{
    SelectPanoramaWorkspace();
    if (!Panel()->m_p3DToolBox->isVisible())
        Panel()->m_p3DToolButton->click();
    Settle(100);
    const QImage unclipped = VolumeViewDrawnAnew();
    // The clipping panel turns clipping on with every plane at the far faces:
    // nothing is cut yet.
    ASSERT_TRUE(Panel()->m_p3DClippingButton->isVisible());
    Panel()->m_p3DClippingButton->click();
    Settle(100);
    ASSERT_TRUE(Manager()->m_bClipping);
    const QImage clipped = VolumeViewDrawnAnew();
    const int area = clipped.width() * clipped.height();
    ASSERT_LT(Changed(unclipped, clipped), area / 200) << "clipping on cut the jaw before any slider moved";
    Shot(QStringLiteral("clip-before-mpr"));

    for (int which = 0; which < 3; ++which) {
        ASSERT_NO_FATAL_FAILURE(EscapeInMprSlice(which));
        ClickTab(0);
        SelectPanoramaWorkspace();
        ASSERT_TRUE(Panel()->GetVolumeView()->isVisible());
        ASSERT_TRUE(Manager()->m_bClipping);
        const QImage after = VolumeViewDrawnAnew();
        Shot(QStringLiteral("clip-after-mpr-%1").arg(which));
        EXPECT_LT(Changed(clipped, after), area / 200) << "the 3D view after a reset of MPR view " << which;
    }

    // Clipping off, an MPR slice reset, clipping on again: the planes come
    // back where the sliders stand, not through the centre.
    Panel()->m_pClippingCloseButton->click();
    Settle(100);
    ASSERT_FALSE(Manager()->m_bClipping);
    ASSERT_NO_FATAL_FAILURE(EscapeInMprSlice(0));
    ClickTab(0);
    SelectPanoramaWorkspace();
    ASSERT_TRUE(Panel()->GetVolumeView()->isVisible());
    Panel()->m_p3DClippingButton->click();
    Settle(100);
    ASSERT_TRUE(Manager()->m_bClipping);
    const QImage again = VolumeViewDrawnAnew();
    Shot(QStringLiteral("clip-again"));
    EXPECT_LT(Changed(clipped, again), area / 200) << "the 3D view with clipping on again";
}

} // namespace
