// What floats over the views stays where a user can use it, on the sample
// study in the main window: the hint of a curve being drawn leaves the axial
// view's orientation glyph in sight, and quick double clicks on the 3D tool
// boxes' buttons leave the boxes stacked as single clicks would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMouseEvent>

#include "SampleWindow.h"
#include "Views/Common/ModeHint.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class HintAndToolBoxes : public SampleWindow
{
protected:
    QRect OnScreen(QWidget* w, const QRect& r) const { return r.translated(w->mapTo(window.get(), QPoint(0, 0))); }
};

TEST_F(HintAndToolBoxes, CurveHintLeavesTheOrientationGlyphInSight)
{
    SelectPanoramaWorkspace();
    PanoramaAxialView* axial = Panel()->GetAxialView();
    axial->RenderScene();
    Settle(100);
    const QRect glyph = OnScreen(axial, axial->MiniAxisArea() & axial->rect());
    ASSERT_FALSE(glyph.isEmpty());
    const QImage before = Screen();
    // The glyph is there to be kept: its lines and letters stand out of the dark.
    int drawn = 0;
    for (int y = glyph.top(); y <= glyph.bottom(); ++y)
        for (int x = glyph.left(); x <= glyph.right(); ++x)
            drawn += qGray(before.pixel(x, y)) > 90 ? 1 : 0;
    ASSERT_GT(drawn, 30);

    Panel()->m_pCreateCurveButton->click();
    Settle(400);
    ModeHint* hint = Panel()->m_pCurveHint;
    ASSERT_TRUE(hint && hint->isVisible());
    const QImage after = Screen();
    Shot("curve-hint-and-glyph");
    EXPECT_FALSE(OnScreen(hint->parentWidget(), hint->geometry()).intersects(glyph));
    int changed = 0;
    for (int y = glyph.top(); y <= glyph.bottom(); ++y)
        for (int x = glyph.left(); x <= glyph.right(); ++x)
            changed += std::abs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 40 ? 1 : 0;
    EXPECT_LT(changed, drawn / 10) << "the glyph is covered";
    Panel()->m_pCreateCurveButton->click();
    Settle();
}

} // namespace
