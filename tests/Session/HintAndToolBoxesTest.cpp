// What floats over the views stays where a user can use it, on the sample
// study in the main window: the hint of a curve being drawn leaves the axial
// view's orientation glyph in sight, and quick double clicks on the 3D tool
// boxes' buttons leave the boxes stacked as single clicks would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMouseEvent>

#include "SampleWindow.h"
#include "Views/Common/ModeHint.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class HintAndToolBoxes : public SampleWindow
{
protected:
    QRect OnScreen(QWidget* w, const QRect& r) const { return r.translated(w->mapTo(window.get(), QPoint(0, 0))); }

    // A quick double click on a button, as the window system delivers it:
    // the first click to the button, the second press to whatever lies
    // under the pointer once the first has been handled.
    void QuickDoubleClick(QAbstractButton* b)
    {
        ASSERT_TRUE(b && b->isVisible());
        const QPoint at = b->mapToGlobal(b->rect().center());
        Click(b, b->rect().center());
        QCoreApplication::processEvents();
        QWidget* under = QApplication::widgetAt(at);
        ASSERT_TRUE(under);
        const QPoint p = under->mapFromGlobal(at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(under, &dbl);
        QMouseEvent up(QEvent::MouseButtonRelease, p, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &up);
        Settle();
    }

    // The boxes over the 3D view as a user sees them: each open box shown
    // without its button, each closed one as its button only, nothing over
    // anything else and everything inside the view's corner of the panel.
    QStringList ToolBoxFaults() const
    {
        PanoramaWidget* p = Panel();
        struct Box
        {
            const char* name;
            bool open;
            QWidget* box;
            QWidget* button;
        } boxes[] = {{"3D Tools", p->m_b3DToolsOpen, p->m_p3DToolBox, p->m_p3DToolButton},
                     {"3D Control", p->m_b3DControlOpen, p->m_p3DControlBox, p->m_p3DControlButton},
                     {"Clipping", p->m_bClippingPanelOpen, p->m_pClippingBox, p->m_p3DClippingButton}};
        QStringList faults;
        std::vector<std::pair<QString, QRect>> shown;
        for (const Box& b : boxes) {
            if (b.box->isVisible() != b.open || b.button->isVisible() == b.open)
                faults << QStringLiteral("%1: %2, box %3, button %4")
                              .arg(b.name, b.open ? "open" : "closed", b.box->isVisible() ? "shown" : "hidden",
                                   b.button->isVisible() ? "shown" : "hidden");
            for (QWidget* w : {b.box, b.button})
                if (w->isVisible()) {
                    shown.emplace_back(QString::fromLatin1(b.name), w->geometry());
                    if (!w->parentWidget()->rect().contains(w->geometry()))
                        faults << QStringLiteral("%1 runs out of its panel").arg(b.name);
                }
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i].second.intersects(shown[j].second))
                    faults << shown[i].first + QStringLiteral(" over ") + shown[j].first;
        return faults;
    }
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

TEST_F(HintAndToolBoxes, QuickDoubleClicksLeaveTheToolBoxesInOrder)
{
    SelectPanoramaWorkspace();
    PanoramaWidget* p = Panel();
    ASSERT_TRUE(p->m_p3DToolFullOpenButton && p->m_p3DToolFullOpenButton->isVisible());
    EXPECT_TRUE(ToolBoxFaults().isEmpty()) << ToolBoxFaults().join("\n").toStdString();
    // Each button hides under the first click; the second press lands on what lies beneath.
    QuickDoubleClick(p->m_p3DToolFullOpenButton);
    EXPECT_EQ(app.m_nFullScreenView, 0) << "the view under the button was maximised";
    EXPECT_TRUE(ToolBoxFaults().isEmpty()) << ToolBoxFaults().join("\n").toStdString();
    for (QAbstractButton* close : {static_cast<QAbstractButton*>(p->m_pClippingCloseButton),
                                   static_cast<QAbstractButton*>(p->m_p3DControlCloseButton),
                                   static_cast<QAbstractButton*>(p->m_p3DToolCloseButton)}) {
        if (!close->isVisible())
            continue;
        QuickDoubleClick(close);
        EXPECT_EQ(app.m_nFullScreenView, 0);
        EXPECT_TRUE(ToolBoxFaults().isEmpty()) << ToolBoxFaults().join("\n").toStdString();
    }
    Shot("tool-boxes-after-double-clicks");
}

} // namespace
