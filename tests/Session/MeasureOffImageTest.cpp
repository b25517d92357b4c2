// A 2D distance whose second click falls on a view's black margin, off the
// image: it ends at the image's edge with its line and marks, and the tool
// measures again at once.
#include <QTest>

#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class MeasureOffImage : public RoundTripWindow
{
protected:
    // The pointer rests in a corner of the view, over nothing it could pick.
    QImage SeenOf(QWidget* w)
    {
        Mouse(w, QEvent::MouseMove, QPoint(w->width() - 6, 6));
        Settle(120);
        return ShotOf(w);
    }

    // The views a distance is drawn on, each in its work space.
    struct Case
    {
        const char* name;
        Space space;
        std::function<QWidget*()> widget;
        std::function<MeasureViewHost*()> host;
        std::function<MeasureEngine&()> engine;
    };
    std::vector<Case> Views(bool panoramaAxial)
    {
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        PanoramaWidget* p = Panel();
        std::vector<Case> cases = {
            {"MPR axial", Mpr, [mpr]() -> QWidget* { return mpr->GetAxialView(); },
             [mpr]() -> MeasureViewHost* { return mpr->GetAxialView(); },
             [mpr]() -> MeasureEngine& { return mpr->GetAxialView()->Measure(); }},
            {"panorama cross-section", Panorama, [p]() -> QWidget* { return p->GetCrossSection0View(); },
             [p]() -> MeasureViewHost* { return p->GetCrossSection0View(); },
             [p]() -> MeasureEngine& { return p->GetCrossSection0View()->Measure(); }},
        };
        if (panoramaAxial)
            cases.insert(cases.begin() + 1,
                         {"panorama axial", Panorama, [p]() -> QWidget* { return p->GetAxialView(); },
                          [p]() -> MeasureViewHost* { return p->GetAxialView(); },
                          [p]() -> MeasureEngine& { return p->GetAxialView()->m_measure; }});
        return cases;
    }
};

TEST_F(MeasureOffImage, ASecondClickOnTheMarginEndsTheDistanceAtTheImagesEdge)
{
    for (const Case& c : Views(true)) {
        SCOPED_TRACE(c.name);
        Enter(c.space);
        QWidget* w = c.widget();
        const QRect image = c.host()->SliceScreenRect() & w->rect();
        ASSERT_GT(image.left(), 20) << "a black margin left of the image";
        const QImage before = SeenOf(w);
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        // On the image, then straight onto the margin on its left, below the
        // panorama axial view's Curve Info box.
        const QPoint a(image.left() + image.width() / 2, image.top() + image.height() * 3 / 5);
        const QPoint margin(image.left() / 2, a.y());
        Click(w, a);
        Settle(80);
        Mouse(w, QEvent::MouseMove, margin);
        Click(w, margin);
        Settle(120);
        const QImage ended = SeenOf(w);
        Keep(QStringLiteral("off-image-%1").arg(c.name));
        const QPoint edge(image.left(), a.y());
        EXPECT_GT(DrawnAlong(before, ended, a, edge), 0.8) << "the line up to the image's edge";
        EXPECT_FALSE(Buttons().m_pBtnDistance->isChecked()) << "the tool lets go once the distance is made";

        // The tool measures again: a second distance lower on the image.
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        const QPoint from(image.left() + image.width() / 4, image.top() + image.height() * 3 / 4);
        const QPoint to(image.left() + image.width() * 3 / 4, from.y());
        Click(w, from);
        Settle(80);
        Mouse(w, QEvent::MouseMove, to);
        Click(w, to);
        Settle(120);
        EXPECT_GT(DrawnAlong(ended, SeenOf(w), from, to), 0.8) << "the next distance's line";
        EXPECT_FALSE(Buttons().m_pBtnDistance->isChecked());
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(100);
    }
}

// While the pointer is on the margin, before the second click, the distance's
// end follows it along the image's edge at the pointer's height and the line
// runs up to there, never into the margin.
TEST_F(MeasureOffImage, WhileThePointerIsOnTheMarginTheDistancesEndFollowsTheImagesEdge)
{
    // The panorama axial view's Curve Info box stands over the margin's top.
    for (const Case& c : Views(false)) {
        SCOPED_TRACE(c.name);
        Enter(c.space);
        QWidget* w = c.widget();
        const QRect image = c.host()->SliceScreenRect() & w->rect();
        ASSERT_GT(image.left(), 20) << "a black margin left of the image";
        const QImage before = SeenOf(w);
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        const QPoint a(image.left() + image.width() / 2, image.top() + image.height() * 3 / 5);
        Click(w, a);
        Settle(80);
        // Straight from the first end onto the margin, above it, then lower down.
        for (const double fy : {0.35, 0.8}) {
            const QPoint margin(image.left() / 2, image.top() + int(image.height() * fy));
            Mouse(w, QEvent::MouseMove, margin);
            Settle(120);
            const QImage now = ShotOf(w);
            Keep(QStringLiteral("margin-%1-%2").arg(QLatin1String(c.name)).arg(fy));
            const QPoint edge(image.left(), margin.y());
            EXPECT_GT(DrawnAlong(before, now, a, edge), 0.8) << "the line up to the image's edge at " << fy;
            const std::vector<MeasurementRecord>& records = c.engine().m_vecMeasurements;
            ASSERT_FALSE(records.empty());
            ASSERT_EQ(records.back().m_distance.m_points.size(), 2u);
            const QPointF end = c.host()->WorldToScreen(records.back().m_distance.m_points[1].m_vPos);
            EXPECT_NEAR(end.x(), edge.x(), 1.5) << "the end on the image's edge at " << fy;
            EXPECT_NEAR(end.y(), edge.y(), 1.5) << "the end at the pointer's height at " << fy;
        }
        Click(w, QPoint(image.left() / 2, image.top() + int(image.height() * 0.8)));
        Settle(120);
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(100);
    }
}

} // namespace
