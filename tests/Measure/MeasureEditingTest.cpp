#include "MeasureFixture.h"

using gfx::Vec3;
using measure_test::EngineFixture;
using measure_test::expectNear;

namespace {

using Editing = EngineFixture;

// The finishing sequence: tool flags, the tool-active flag and one panel reset.
void expectFinished(EngineFixture& f, bool resetPanel)
{
    EXPECT_FALSE(f.tools.m_bAnnotationMode);
    EXPECT_FALSE(f.tools.m_bAnnotationInProgress);
    EXPECT_EQ(f.app.m_bToolActive, 0);
    ASSERT_EQ(f.host.finished.size(), 1u);
    EXPECT_EQ(f.host.finished[0], resetPanel);
}

TEST_F(Editing, RectangleCornersFollowTheTwoPresses)
{
    arm(kMeasureRect);
    press(100, 100);
    EXPECT_TRUE(tools.m_bAnnotationInProgress);
    EXPECT_EQ(tools.m_nAnnotationView, 2);
    EXPECT_EQ(engine.m_nEditingAnnotation, 0);
    move(150, 120);
    move(200, 150);
    const MeasureRect& r = rec(0).m_rect;
    ASSERT_EQ(r.m_points.size(), 4u);
    expectNear(r.m_vLabelPos, W(200, 100)); // the last tracked corner 1
    press(200, 150);
    expectNear(r.m_points[0].m_vPos, W(100, 100));
    expectNear(r.m_points[1].m_vPos, W(200, 100));
    expectNear(r.m_points[2].m_vPos, W(200, 150));
    expectNear(r.m_points[3].m_vPos, W(100, 150));
    expectNear(r.m_vLabelPos, W(200, 100));
    expectFinished(*this, true);
}

// Escape, a tool reset or another tool while a record is half made: that
// record goes, and only it; the finished ones, here and in another view, and
// a note just placed stay.
TEST_F(Editing, AHalfMadeRecordIsGivenUpAndOnlyIt)
{
    measure_test::FakeHost otherHost;
    MeasureEngine other{otherHost, tools, 3};
    arm(kMeasureDistance);
    other.CreateMeasurement(QPoint(20, 20));
    other.CreateMeasurement(QPoint(80, 20));
    arm(kMeasureText);
    press(200, 200);
    arm(kMeasureDistance);
    press(10, 10);
    press(60, 10);
    arm(kMeasureAngle3);
    press(100, 100);
    press(150, 100);
    move(150, 150);
    ASSERT_EQ(engine.m_vecMeasurements.size(), 3u);
    ASSERT_TRUE(tools.m_bAnnotationInProgress);

    EXPECT_TRUE(MeasureEngine::GiveUpRecordsInProgress());
    ASSERT_EQ(engine.m_vecMeasurements.size(), 2u);
    EXPECT_EQ(rec(0).m_nKind, kMeasureText);
    EXPECT_EQ(rec(1).m_nKind, kMeasureDistance);
    expectNear(rec(1).m_distance.m_points[1].m_vPos, W(60, 10));
    EXPECT_EQ(other.m_vecMeasurements.size(), 1u);
    EXPECT_FALSE(tools.m_bAnnotationInProgress);
    EXPECT_FALSE(MeasureEngine::GiveUpRecordsInProgress()) << "nothing is being drawn";
    // The tool still armed begins a record of its own at the next press.
    press(200, 100);
    ASSERT_EQ(engine.m_vecMeasurements.size(), 3u);
    EXPECT_EQ(rec(2).m_angle.m_points.size(), 2u);
}

TEST_F(Editing, ArrowEndsWhereTheSecondPressWas)
{
    arm(kMeasureArrow);
    press(50, 50);
    move(70, 90);
    expectNear(rec(0).m_arrow.m_points[1].m_vPos, W(70, 90));
    press(120, 60);
    ASSERT_EQ(rec(0).m_arrow.m_points.size(), 2u);
    expectNear(rec(0).m_arrow.m_points[0].m_vPos, W(50, 50));
    expectNear(rec(0).m_arrow.m_points[1].m_vPos, W(120, 60));
    expectFinished(*this, true);
    // The tool is armed for one record only.
    press(200, 200);
    EXPECT_EQ(engine.m_vecMeasurements.size(), 1u);
}

TEST_F(Editing, PolygonClosesOnItsFirstPoint)
{
    arm(kMeasurePolygon);
    press(10, 10); // A
    move(60, 10);
    press(60, 10); // B
    move(60, 60);
    press(60, 60); // C
    move(20, 70);
    press(20, 70);  // D: the first click of the double click
    engine.FinishAnnotation();
    const std::vector<MeasurePoint>& p = rec(0).m_polygon.m_points;
    ASSERT_EQ(p.size(), 5u);
    const Vec3 expect[5] = {W(10, 10), W(60, 10), W(60, 60), W(20, 70), W(10, 10)};
    for (int i = 0; i < 5; ++i)
        expectNear(p[size_t(i)].m_vPos, expect[i]);
    expectFinished(*this, true);
}

TEST_F(Editing, PolylineDropsItsLivePoint)
{
    arm(kMeasureLines);
    press(10, 10);
    move(60, 10);
    press(60, 10);
    move(90, 40); // the live point
    engine.FinishAnnotation();
    const std::vector<MeasurePoint>& p = rec(0).m_lines.m_points;
    ASSERT_EQ(p.size(), 2u);
    expectNear(p[0].m_vPos, W(10, 10));
    expectNear(p[1].m_vPos, W(60, 10));
    expectNear(rec(0).m_lines.m_vLabelPos, W(10, 10));
    expectFinished(*this, true);
}

TEST_F(Editing, ThreePointAngleTakesItsThirdPointFromTheFinishingPress)
{
    arm(kMeasureAngle3);
    press(100, 50);
    move(100, 100);
    press(100, 100); // the third point is appended here and follows the cursor
    move(150, 100);
    move(160, 110);
    // A pen's press lands where no move went: it finishes without adding a
    // point, the third one where the press is.
    press(300, 250);
    const std::vector<MeasurePoint>& p = rec(0).m_angle.m_points;
    ASSERT_EQ(p.size(), 3u);
    expectNear(p[2].m_vPos, W(300, 250));
    expectNear(rec(0).m_angle.m_vLabelPos, W(300, 250));
    expectFinished(*this, true);
}

// Presses alone, with no move between them, make the records that the same
// presses make with the pointer moved to each first.
TEST_F(Editing, PressesAloneMakeTheRecordsOfPressesAfterMoves)
{
    struct Case
    {
        const char* name;
        int kind;
        std::vector<QPoint> presses;
    };
    const std::vector<Case> cases = {
        {"distance", kMeasureDistance, {{20, 20}, {120, 80}}},
        {"three-point angle", kMeasureAngle3, {{20, 80}, {70, 20}, {130, 80}}},
        {"lines", kMeasureLines, {{20, 20}, {60, 70}, {120, 30}}},
        {"arrow", kMeasureArrow, {{20, 20}, {90, 60}}},
        {"rectangle", kMeasureRect, {{20, 20}, {90, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<gfx::Vec3>> made;
        std::vector<int> selected;
        for (bool moved : {true, false}) {
            WorkspaceTools own{false};
            MeasureEngine e{host, own, 2};
            own.m_bAnnotationMode = true;
            own.m_nToolKind = c.kind;
            for (const QPoint& p : c.presses) {
                if (moved)
                    e.TrackDrawingPoint(p);
                e.PickMeasurementPoint(p, false);
                e.CreateMeasurement(p);
                e.PickMeasurementLabel(p, false);
            }
            ASSERT_FALSE(e.m_vecMeasurements.empty());
            std::vector<gfx::Vec3> points;
            for (const MeasurePoint& p : *MeasurePointsOf(e.m_vecMeasurements[0]))
                points.push_back(p.m_vPos);
            made.push_back(points);
            selected.push_back(e.m_vecMeasurements[0].m_bSelected);
        }
        EXPECT_EQ(selected[1], selected[0]) << "the last press picks what it picks after a move";
        ASSERT_EQ(made[0].size(), made[1].size());
        for (size_t i = 0; i < made[0].size(); ++i)
            expectNear(made[1][i], made[0][i]);
    }
}

TEST_F(Editing, FourPointAngleTakesFourPressesAndResetsThePanel)
{
    arm(kMeasureAngle4);
    press(10, 10);
    move(60, 10);
    press(60, 10); // fixes the first line, adds nothing
    const MeasureTwoLines& a = rec(0).m_angle4;
    EXPECT_EQ(a.m_points.size(), 2u);
    EXPECT_TRUE(a.m_points2.empty());
    EXPECT_EQ(a.m_bFirstLineDone, 1);
    move(80, 80); // the first line stays
    expectNear(a.m_points[1].m_vPos, W(60, 10));
    press(10, 50);
    EXPECT_EQ(a.m_points2.size(), 2u);
    move(60, 100);
    press(60, 100);
    expectNear(a.m_points2[0].m_vPos, W(10, 50));
    expectNear(a.m_points2[1].m_vPos, W(60, 100));
    expectFinished(*this, true); // the panel's button and the cursors are reset too
}

TEST_F(Editing, DistanceLabelFollowsTheEndPoint)
{
    arm(kMeasureDistance);
    press(100, 100);
    move(110, 100);
    expectNear(rec(0).m_distance.m_vLabelPos, W(110, 100));
    press(115, 100);
    expectNear(rec(0).m_distance.m_points[1].m_vPos, W(115, 100));
    expectNear(rec(0).m_distance.m_vLabelPos, W(115, 100));
    expectFinished(*this, true);
}

TEST_F(Editing, PressesOutsideTheSliceOrWithTheLineProfileDoNothing)
{
    arm(kMeasureArrow);
    press(400, 100);
    press(100, 300);
    press(100, -1);
    EXPECT_TRUE(engine.m_vecMeasurements.empty());
    tools.m_bLineProfileMode = true;
    press(100, 100);
    EXPECT_TRUE(engine.m_vecMeasurements.empty());
    tools.m_bLineProfileMode = false;
    press(399, 299); // the slice rectangle's last pixel
    EXPECT_EQ(engine.m_vecMeasurements.size(), 1u);
    // Moves outside the slice do not track.
    move(400, 299);
    expectNear(rec(0).m_arrow.m_points[1].m_vPos, W(399, 299));
}

// The view loses its image while a distance is drawn (an implant view whose
// section goes): there is no edge to hold the end on, so a move or a press
// off the view leaves the end where it was and the distance still open.
TEST_F(Editing, ADistanceWithoutAnImageKeepsItsEnd)
{
    for (const QRect& gone : {QRect(), QRect(50, 40, 0, 0), QRect(50, 40, -10, 20)}) {
        engine.m_vecMeasurements.clear();
        host.slice = QRect(0, 0, 400, 300);
        tools.m_bAnnotationInProgress = false;
        arm(kMeasureDistance);
        press(100, 100);
        move(120, 90);
        ASSERT_EQ(engine.m_vecMeasurements.size(), 1u);
        host.slice = gone;
        move(500, 120);
        press(500, 120);
        expectNear(rec(0).m_distance.m_points[1].m_vPos, W(120, 90));
        expectNear(rec(0).m_distance.m_vLabelPos, W(120, 90));
        EXPECT_TRUE(tools.m_bAnnotationInProgress) << "the distance was ended off a view without an image";
    }
}

TEST_F(Editing, AnotherViewsRecordInProgressIsRefused)
{
    arm(kMeasureArrow);
    tools.m_bAnnotationInProgress = true;
    tools.m_nAnnotationView = 3;
    press(100, 100);
    EXPECT_TRUE(engine.m_vecMeasurements.empty());
    EXPECT_EQ(tools.m_nAnnotationView, 3);
}

// The tool panel asks every view to finish; a view that does not draw the
// record keeps its own older polyline whole.
TEST_F(Editing, FinishFromThePanelLeavesAFinishedPolylineWhole)
{
    arm(kMeasureLines);
    press(10, 10);
    move(60, 10);
    press(60, 10);
    move(60, 60);
    press(60, 60);
    engine.FinishAnnotation();
    ASSERT_EQ(rec(0).m_lines.m_points.size(), 3u);

    // The same tool again, now drawing in the coronal view.
    arm(kMeasureLines);
    tools.m_bAnnotationInProgress = true;
    tools.m_nAnnotationView = 3;
    engine.FinishAnnotation();
    EXPECT_EQ(rec(0).m_lines.m_points.size(), 3u);
    EXPECT_TRUE(tools.m_bAnnotationMode);
    EXPECT_TRUE(tools.m_bAnnotationInProgress);
}

TEST_F(Editing, FinishDoesNothingWhenTheToolKindChanged)
{
    arm(kMeasurePolygon);
    press(10, 10);
    press(60, 10);
    tools.m_nToolKind = kMeasureLines;
    engine.FinishAnnotation();
    EXPECT_EQ(rec(0).m_polygon.m_points.size(), 3u);
    EXPECT_TRUE(tools.m_bAnnotationInProgress);
}

// ---- text ----

QKeyEvent key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    return QKeyEvent(QEvent::KeyPress, code, mods, text);
}

TEST_F(Editing, TextIsCreatedInEditModeAndFinishedAtOnce)
{
    arm(kMeasureText);
    press(100, 100);
    ASSERT_EQ(engine.m_vecMeasurements.size(), 1u);
    EXPECT_EQ(rec(0).m_nKind, kMeasureText);
    EXPECT_EQ(rec(0).m_text.m_strText, "text");
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 1);
    expectNear(rec(0).m_text.m_anchor.m_vPos, W(100, 100));
    EXPECT_EQ(engine.m_nEditingAnnotation, 0);
    expectFinished(*this, true);
}

TEST_F(Editing, TypingTable)
{
    arm(kMeasureText);
    press(100, 100);
    struct Case
    {
        int code;
        Qt::KeyboardModifiers mods;
        QString text; // what the keyboard produced
        QString expect;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", "texta"},
        {Qt::Key_B, Qt::NoModifier, "b", "textab"},
        {Qt::Key_A, Qt::ShiftModifier, "A", "textabA"},        // Shift
        {Qt::Key_C, Qt::NoModifier, "C", "textabAC"},          // Caps Lock
        {Qt::Key_D, Qt::ShiftModifier, "d", "textabACd"},      // Caps Lock and Shift
        {Qt::Key_Space, Qt::NoModifier, " ", "textabACd "},
        {Qt::Key_5, Qt::NoModifier, "5", "textabACd 5"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", "textabACd 5!"},
        {Qt::Key_BracketLeft, Qt::NoModifier, "[", "textabACd 5!["},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, "~", "textabACd 5![~"},
        {Qt::Key_F1, Qt::NoModifier, "", "textabACd 5![~"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "textabACd 5![~"}, // keypad Enter does not end
        {Qt::Key_Backspace, Qt::NoModifier, "", "textabACd 5!["},
        {0x00E9, Qt::NoModifier, QString(QChar(0x00E9)), "textabACd 5!["}, // outside printable ASCII
    };
    // What is typed goes after the new note's word.
    for (const Case& c : cases) {
        QKeyEvent e = key(c.code, c.mods, c.text);
        engine.OnAnnotationTextKey(&e);
        EXPECT_EQ(rec(0).m_text.m_strText, c.expect) << c.code;
    }
    EXPECT_EQ(host.textEnded, 0);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 1);
}

TEST_F(Editing, BackspaceEmptiesAndReturnOrEscapeEnds)
{
    for (int endKey : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        engine.ClearAnnotations();
        host.textEnded = 0;
        arm(kMeasureText);
        press(100, 100);
        for (int i = 0; i < 6; ++i) {
            QKeyEvent e = key(Qt::Key_Backspace);
            engine.OnAnnotationTextKey(&e);
        }
        EXPECT_EQ(rec(0).m_text.m_strText, "");
        tools.m_bAnnotationMode = true; // ended by the key, whatever the flags say
        QKeyEvent end = key(endKey);
        engine.OnAnnotationTextKey(&end);
        EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 0);
        EXPECT_FALSE(tools.m_bAnnotationMode);
        EXPECT_EQ(host.textEnded, 1);
        QKeyEvent after = key(Qt::Key_A, Qt::NoModifier, "a");
        engine.OnAnnotationTextKey(&after);
        EXPECT_EQ(rec(0).m_text.m_strText, "");
    }
}

// The word a new note shows is neither selected nor replaced: the first
// key is written after it and Backspace takes its last letter, as in any
// note; one that keeps it, or one picked again later, is written on at its end.
TEST_F(Editing, TheNewNotesWordIsWrittenOnAtItsEnd)
{
    const auto type = [&](int code, const QString& text) {
        QKeyEvent e = key(code, Qt::NoModifier, text);
        engine.OnAnnotationTextKey(&e);
    };
    arm(kMeasureText);
    press(100, 100);
    type(Qt::Key_Backspace, QString());
    EXPECT_EQ(rec(0).m_text.m_strText, "tex") << "one Backspace takes one letter";
    type(Qt::Key_X, "x");
    EXPECT_EQ(rec(0).m_text.m_strText, "texx");

    arm(kMeasureText);
    press(100, 200);
    type(Qt::Key_F1, QString()); // writes nothing: the word stays
    type(Qt::Key_Return, QString());
    EXPECT_EQ(rec(1).m_text.m_strText, "text") << "a note ended untouched keeps its word";
    // Picked again with no tool armed, it is written on at its end.
    press(100, 200);
    ASSERT_EQ(rec(1).m_text.m_anchor.m_bActive, 1);
    type(Qt::Key_Y, "y");
    EXPECT_EQ(rec(1).m_text.m_strText, "texty");
    EXPECT_EQ(rec(0).m_text.m_strText, "texx");
}

TEST(TextCase, ShiftAndCapsLockEachFlipTheCase)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        QString text;
        bool upper;
    };
    const Case cases[] = {
        {Qt::NoModifier, "a", false},
        {Qt::ShiftModifier, "A", true},
        {Qt::NoModifier, "A", true},      // Caps Lock on
        {Qt::ShiftModifier, "a", false},  // Caps Lock on, Shift held
        {Qt::ShiftModifier, "", true},    // no character reported: Shift alone decides
        {Qt::NoModifier, "", false},
        {Qt::ShiftModifier, "!", true},
    };
    for (const Case& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_A, c.mods, c.text);
        EXPECT_EQ(MeasureEngine::UpperCaseFor(e), c.upper) << qPrintable(c.text) << " " << int(c.mods);
    }
}

TEST_F(Editing, UpperCaseFlagFollowsTheLastKey)
{
    QKeyEvent shifted = key(Qt::Key_Q, Qt::ShiftModifier, "Q");
    engine.OnAnnotationTextKey(&shifted);
    EXPECT_EQ(engine.m_bUpperCase, 1);
    QKeyEvent plain = key(Qt::Key_Q, Qt::NoModifier, "q");
    engine.OnAnnotationTextKey(&plain);
    EXPECT_EQ(engine.m_bUpperCase, 0);
}

} // namespace
