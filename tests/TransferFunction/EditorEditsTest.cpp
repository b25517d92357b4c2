// Point edits of the transfer-function editor on one preset, and the dialog's
// double click and Delete with the colour chooser answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TfTestSupport.h"
#include "Views/Render/TfPresetEdits.h"
#include "solvaneApp.h"

using namespace tftest;

namespace {

// Drives the transfer-function editor's point edits at two levels. The first two tests call the
// tfedit functions directly on a small preset, using fixed areas for the colour bar and the
// opacity curve. The last test sends the same kinds of gesture through the dialog's mouse
// handlers, so preset, tables, selection and the modified flag are checked together. That test
// depends on order: the application object is set before the dialog is built, the tables are built
// after the preset is filled, and the chooser and the application object are cleared again at the
// end.
const QRect kBar(QPoint(0, 0), QPoint(650, 27));
// Corners given as two points are inclusive, so this area holds rows 27 to 161 and shares row 27
// with the bar. Its lowest row stands for opacity 0 and its top row for 1.
const QRect kOpacity(QPoint(0, 27), QPoint(650, 161));

// The expected numbers below rest on these points: an inner colour point at column 300, and inner
// opacity points at 200 and 400 between ends at 0 and 651.
TfPreset Sample()
{
    return MakePreset({{0, 0, 0, 0}, {300, 200, 100, 50}, {650, 255, 255, 255}},
                      {{0, 161}, {200, 120}, {400, 60}, {651, 27}});
}

// One opacity per table column, all equal, which puts the curve on a single known row.
std::vector<float> FlatTable(float a) { return std::vector<float>(651, a); }

TEST(TfEdits, EdgeCases)
{
    // An edit and its check are kept apart so that the loop can run both on a new preset. Edits
    // that return a result test it themselves, as a check sees only the preset.
    struct Case
    {
        std::string name;
        std::function<void(TfPreset&)> edit;
        std::function<void(const TfPreset&)> check;
    };
    // A drag moves the points marked as picked, so setting the flags here stands in for a press
    // and needs no hit test.
    const auto pickColor = [](TfPreset& p, size_t i) { p.colors[i].picked = p.colors[i].selected = 1; };
    const auto pickOpacity = [](TfPreset& p, size_t i) { p.opacities[i].picked = p.opacities[i].selected = 1; };
    // The drag functions take the new pointer position first and the previous one second. Moving
    // from column 300 to 320 therefore carries the inner colour point to 320, while a pointer at
    // 700 lies beyond the neighbour at 650 and leaves it at 300.
    const Case cases[] = {
        {"first colour point cannot pass the second",
         [&](TfPreset& p) { pickColor(p, 0); tfedit::DragPickedPoints(p, {400, 10}, {0, 10}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors[0].cx, 299.0f); }},
        {"first colour point stops at 0",
         [&](TfPreset& p) { p.colors[0].cx = 5; pickColor(p, 0);
                            // The pointer goes 20 columns left while the point has only 5 to go,
                            // so it ends at 0 and not at -15.
                            tfedit::DragPickedPoints(p, {0, 10}, {20, 10}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors[0].cx, 0.0f); }},
        {"last colour point stops at 651",
         [&](TfPreset& p) { pickColor(p, 2); tfedit::DragPickedPoints(p, {700, 10}, {600, 10}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors[2].cx, 651.0f); }},
        {"inner colour point moves only with the pointer between its neighbours",
         [&](TfPreset& p) { pickColor(p, 1); tfedit::DragPickedPoints(p, {700, 10}, {300, 10}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors[1].cx, 300.0f); }},
        {"inner colour point follows inside",
         [&](TfPreset& p) { pickColor(p, 1); tfedit::DragPickedPoints(p, {320, 10}, {300, 10}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors[1].cx, 320.0f); }},
        {"opacity end points keep their columns, heights clamp to the area",
         [&](TfPreset& p) { pickOpacity(p, 0); tfedit::DragPickedPoints(p, {50, 10}, {0, 161}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.opacities[0].cx, 0.0f); EXPECT_EQ(p.opacities[0].cy, 27.0f); }},
        {"last opacity point goes to column 651",
         [&](TfPreset& p) { pickOpacity(p, 3); tfedit::DragPickedPoints(p, {600, 200}, {640, 27}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.opacities[3].cx, 651.0f); EXPECT_EQ(p.opacities[3].cy, 161.0f); }},
        {"inner opacity point is held one column from its neighbour",
         [&](TfPreset& p) { pickOpacity(p, 1); tfedit::DragPickedPoints(p, {500, 120}, {200, 120}, kBar, kOpacity); },
         [](const TfPreset& p) { EXPECT_EQ(p.opacities[1].cx, 399.0f); }},
        {"curve shift moves the inner points only",
         [&](TfPreset& p) { EXPECT_TRUE(tfedit::DragOpacityLine(p, {310, 100}, {300, 100}, true)); },
         [](const TfPreset& p) {
             // The pointer moved 10 columns, so 200 becomes 210 and 400 becomes 410.
             EXPECT_EQ(p.opacities[1].cx, 210.0f); EXPECT_EQ(p.opacities[2].cx, 410.0f);
             EXPECT_EQ(p.opacities[0].cx, 0.0f); EXPECT_EQ(p.opacities[3].cx, 651.0f); }},
        {"curve shift past 650 is undone whole",
         [&](TfPreset& p) { EXPECT_FALSE(tfedit::DragOpacityLine(p, {600, 100}, {300, 100}, true)); },
         [](const TfPreset& p) { EXPECT_EQ(p.opacities[1].cx, 200.0f); EXPECT_EQ(p.opacities[2].cx, 400.0f); }},
        {"curve shift outside rows 30..160 does nothing",
         [&](TfPreset& p) { EXPECT_FALSE(tfedit::DragOpacityLine(p, {310, 165}, {300, 165}, true)); },
         [](const TfPreset& p) { EXPECT_EQ(p.opacities[1].cx, 200.0f); }},
        {"added colour point keeps the bar's colour and its order",
         [&](TfPreset& p) { std::vector<quint32> t(651, 0xFF102030u);
                            // The table is one plain colour, so the new point can have got its red
                            // 0x10 and blue 0x30 only from there.
                            EXPECT_TRUE(tfedit::AddColorPoint(p, t, {100, 10}, kBar)); },
         [](const TfPreset& p) { ASSERT_EQ(p.colors.size(), 4u); EXPECT_EQ(p.colors[1].cx, 100.0f);
                                 EXPECT_EQ(p.colors[1].r, 0x10); EXPECT_EQ(p.colors[1].b, 0x30); }},
        {"added opacity point lands in column order",
         [&](TfPreset& p) { EXPECT_TRUE(tfedit::AddOpacityPoint(p, {300, 90}, kOpacity)); },
         [](const TfPreset& p) { ASSERT_EQ(p.opacities.size(), 5u); EXPECT_EQ(p.opacities[2].cx, 300.0f);
                                 EXPECT_EQ(p.opacities[2].oy, 90.0f); }},
        {"no point is added to an empty list",
         [&](TfPreset& p) { p.opacities.clear(); EXPECT_FALSE(tfedit::AddOpacityPoint(p, {300, 90}, kOpacity)); },
         [](const TfPreset& p) { EXPECT_TRUE(p.opacities.empty()); }},
        {"delete removes a selected inner point of each list",
         [&](TfPreset& p) { p.colors[1].selected = 1; p.opacities[2].selected = 1;
                            EXPECT_TRUE(tfedit::DeleteSelected(p)); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors.size(), 2u); ASSERT_EQ(p.opacities.size(), 3u);
                                 // The old last point has moved down from index 3 to 2, which
                                 // shows that the inner point at 400 went.
                                 EXPECT_EQ(p.opacities[2].cx, 651.0f); }},
        {"delete keeps the first and last points",
         [&](TfPreset& p) { p.colors[0].selected = 1; p.opacities[3].selected = 1;
                            EXPECT_FALSE(tfedit::DeleteSelected(p)); },
         [](const TfPreset& p) { EXPECT_EQ(p.colors.size(), 3u); EXPECT_EQ(p.opacities.size(), 4u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new sample, so no flag or moved point reaches the next one.
        TfPreset p = Sample();
        c.edit(p);
        c.check(p);
    }
}

TEST(TfEdits, PressPicksAndSelectsTheFirstPointUnderThePointer)
{
    TfPreset p = Sample();
    // Curve at 0.5 opacity: row 161 - 67 = 94.
    EXPECT_TRUE(tfedit::PickAtPress(p, FlatTable(0.5f), {100, 95}, kBar, kOpacity));
    // The result is true for a press on the curve and false for one on a point. This press is two
    // rows below the point at row 120 and still hits it.
    EXPECT_FALSE(tfedit::PickAtPress(p, FlatTable(0.5f), {200, 122}, kBar, kOpacity));
    EXPECT_EQ(p.opacities[1].picked, 1);
    EXPECT_EQ(p.opacities[1].selected, 1);
    EXPECT_FALSE(tfedit::PickAtPress(p, FlatTable(0.5f), {302, 20}, kBar, kOpacity));
    EXPECT_EQ(p.colors[1].selected, 1);
    EXPECT_EQ(p.opacities[1].selected, 0); // a press elsewhere drops the old selection
    // Hovering a point hides the curve's hover.
    EXPECT_FALSE(tfedit::UpdateHover(p, FlatTable(120.0f / 161.0f), {200, 120}, kBar, kOpacity));
    EXPECT_EQ(p.opacities[1].hovered, 1);
}

TEST(TfEdits, DialogDoubleClickTakesTheChosenColourAndCancelKeepsIt)
{
    solvaneApp app;
    SetApp(&app);
    TransferFunctionsDialog dlg;
    dlg.m_rcColorBar = kBar;
    dlg.m_rcOpacity = kOpacity;
    dlg.m_presets[0] = Sample();
    dlg.BuildTransferTables();
    QColor answer(10, 20, 30);
    // The lambda holds answer by reference, so assigning to it later changes what the next double
    // click receives.
    TransferFunctionsDialog::SetColorChooser([&](const QColor& initial, QWidget*) {
        EXPECT_EQ(initial, QColor(200, 100, 50));
        return answer;
    });
    dlg.HandleDoubleClick({301, 10});
    EXPECT_EQ(dlg.m_presets[0].colors[1].r, 10);
    EXPECT_EQ(dlg.m_presets[0].colors.size(), 3u); // a hit adds no point
    EXPECT_EQ(dlg.m_bModified, 1);
    dlg.m_bModified = 0;
    answer = QColor(); // cancelled
    // The chooser expects to be offered 200, 100, 50 at each call, so the colour taken above has
    // to be put back first.
    dlg.m_presets[0].colors[1].r = 200;
    dlg.m_presets[0].colors[1].g = 100;
    dlg.m_presets[0].colors[1].b = 50;
    dlg.HandleDoubleClick({301, 10});
    EXPECT_EQ(dlg.m_presets[0].colors[1].r, 200);
    EXPECT_EQ(dlg.m_bModified, 0);
    // The chooser is static and refers to locals of this test, so it must not outlive them.
    TransferFunctionsDialog::SetColorChooser(nullptr);

    // Press, drag and release move an opacity point and mark the presets modified.
    app.m_bStudyLoaded = 1;
    // The press hits the inner opacity point exactly. The drag then adds 30 columns and takes off
    // 10 rows, giving 230 and 110.
    dlg.HandleMousePress({200, 120});
    dlg.HandleMouseMove({230, 110});
    dlg.HandleMouseRelease({230, 110});
    EXPECT_EQ(dlg.m_presets[0].opacities[1].cx, 230.0f);
    EXPECT_EQ(dlg.m_presets[0].opacities[1].cy, 110.0f);
    EXPECT_EQ(dlg.m_presets[0].opacities[1].picked, 0);
    EXPECT_EQ(dlg.m_presets[0].opacities[1].selected, 1);
    EXPECT_EQ(dlg.m_bModified, 1);
    // Release clears picked but leaves selected set, and it is the selection that Delete works on:
    // four points become three.
    dlg.DeleteSelectedPoints();
    EXPECT_EQ(dlg.m_presets[0].opacities.size(), 3u);
    SetApp(nullptr);
}

} // namespace
