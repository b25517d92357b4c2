/*
 * Checks how measurements on a view are picked, dragged, deleted and cleared with the mouse. Tests
 * put finished records straight into engine.m_vecMeasurements, or draw one through arm, press and
 * move, then call the engine with pixel positions and read back the records. A pick marks a point,
 * label or text anchor; the drag calls move what is marked, and EndMeasureDrag ends the drag. W
 * turns pixels into the world points that records store, so expected values read as screen
 * coordinates. The last test draws first, because picking then goes by the boxes in
 * m_vecDrawnLabels.
 */
#include "MeasureFixture.h"

#include <QFont>
#include <QFontMetrics>

using gfx::Vec3;
using measure_test::EngineFixture;
using measure_test::expectNear;

namespace {

struct Picking : EngineFixture
{
    Picking() { tools.m_nAnnotationView = 2; }

    // A finished record of kind with the given pixel points in its first list.
    MeasurementRecord& add(int kind, std::initializer_list<QPoint> pts)
    {
        MeasurementRecord r;
        r.m_nKind = kind;
        // The list stays null for a kind without a case, such as kMeasureText, so such a kind may
        // only come with no points; text records are built by addText.
        std::vector<MeasurePoint>* list = nullptr;
        switch (kind) {
        case kMeasureArrow: list = &r.m_arrow.m_points; break;
        case kMeasureRect: list = &r.m_rect.m_points; break;
        case kMeasureCircle: list = &r.m_circle.m_points; break;
        case kMeasurePolygon: list = &r.m_polygon.m_points; break;
        case kMeasureLines: list = &r.m_lines.m_points; break;
        case kMeasureAngle3: list = &r.m_angle.m_points; break;
        case kMeasureAngle4: list = &r.m_angle4.m_points; break;
        case kMeasureDistance: list = &r.m_distance.m_points; break;
        default: break;
        }
        for (QPoint p : pts) {
            MeasurePoint mp;
            mp.m_vPos = W(float(p.x()), float(p.y()));
            list->push_back(mp);
        }
        engine.m_vecMeasurements.push_back(r);
        // The reference points into m_vecMeasurements. Use it before another record is added or
        // deleted, and read the record through rec(index) after that.
        return engine.m_vecMeasurements.back();
    }
    MeasurementRecord& addText(QPoint at, const QString& text)
    {
        MeasurementRecord r;
        r.m_nKind = kMeasureText;
        r.m_text.m_anchor.m_vPos = W(float(at.x()), float(at.y()));
        r.m_text.m_strText = text;
        engine.m_vecMeasurements.push_back(r);
        return engine.m_vecMeasurements.back();
    }
    void pickPoint(int x, int y) { engine.PickMeasurementPoint(QPoint(x, y), false); }
    void drag(int x, int y) { engine.DragPickedPoints(QPoint(x, y)); }
};

TEST_F(Picking, SixPixelsHitSevenMiss)
{
    struct Case { int dx, dy; bool hit; };
    // The reach is a square, with 6 pixels counted in on both axes: (6, 6) hits although it is
    // about 8.5 pixels from the point, while (7, 0) misses. The misses come after the hits, so
    // they also show that the marks of an earlier hit are gone.
    const Case cases[] = {
        {0, 0, true},  {6, 6, true},   {-6, -6, true}, {6, -6, true}, {-6, 6, true},
        {7, 0, false}, {0, 7, false},  {-7, 0, false}, {0, -7, false}, {7, 7, false},
    };
    add(kMeasureDistance, {QPoint(150, 120), QPoint(250, 120)});
    for (const Case& c : cases) {
        pickPoint(150 + c.dx, 120 + c.dy);
        EXPECT_EQ(rec(0).m_distance.m_points[0].m_bActive, c.hit ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(rec(0).m_bSelected, c.hit ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(engine.m_bMeasurementPicked, c.hit ? 1 : 0) << c.dx << "," << c.dy;
        engine.EndMeasureDrag();
    }
}

// Delete takes the one record the last press picked: a record after the hit
// loses the selection of an earlier pick.
TEST_F(Picking, TheEarlierRecordWinsAndIsTheOnlyOneSelected)
{
    // Both records have a point at (100, 100): the arrow's second and the circle's centre. The
    // arrow stands earlier in the list, so the search must end there and leave the circle's point
    // inactive.
    add(kMeasureArrow, {QPoint(50, 50), QPoint(100, 100)});
    add(kMeasureCircle, {QPoint(100, 100), QPoint(120, 100)});
    rec(1).m_bSelected = 1;
    pickPoint(100, 100);
    EXPECT_EQ(rec(0).m_bSelected, 1);
    EXPECT_EQ(rec(0).m_arrow.m_points[1].m_bActive, 1);
    EXPECT_EQ(rec(1).m_circle.m_points[0].m_bActive, 0);
    EXPECT_EQ(rec(1).m_bSelected, 0);
    // A miss leaves nothing selected.
    pickPoint(300, 280);
    EXPECT_EQ(rec(0).m_bSelected, 0);
    EXPECT_EQ(rec(1).m_bSelected, 0);
}

TEST_F(Picking, FourPointAngleSecondPairIsPicked)
{
    MeasurementRecord& r = add(kMeasureAngle4, {QPoint(10, 10), QPoint(60, 10)});
    MeasurePoint b0, b1;
    b0.m_vPos = W(10, 50);
    b1.m_vPos = W(60, 100);
    r.m_angle4.m_points2 = {b0, b1};
    // The press is 2 pixels off the point at (60, 100) on both axes, within reach. The drag then
    // puts the point exactly at the cursor, (70, 110), without keeping that offset.
    pickPoint(62, 98);
    EXPECT_EQ(rec(0).m_angle4.m_points2[1].m_bActive, 1);
    drag(70, 110);
    expectNear(rec(0).m_angle4.m_points2[1].m_vPos, W(70, 110));
    expectNear(rec(0).m_angle4.m_points[1].m_vPos, W(60, 10));
}

TEST_F(Picking, NothingIsPickedOverAPlaneLineOrWithTheLineProfile)
{
    add(kMeasureArrow, {QPoint(50, 50), QPoint(100, 100)});
    engine.PickMeasurementPoint(QPoint(50, 50), true);
    EXPECT_EQ(rec(0).m_arrow.m_points[0].m_bActive, 0);
    tools.m_bLineProfileMode = true;
    pickPoint(50, 50);
    EXPECT_EQ(rec(0).m_arrow.m_points[0].m_bActive, 0);
}

// After a record was finished in another view, the first press here picks
// this view's point and label; while another view's record is still being
// drawn, nothing here is picked.
TEST_F(Picking, FirstPressAfterAnotherViewPicks)
{
    MeasurementRecord& d = add(kMeasureDistance, {QPoint(50, 50), QPoint(100, 100)});
    d.m_distance.m_vLabelPos = W(200, 200);
    struct Case { const char* name; bool drawingThere; bool picks; };
    const Case cases[] = {{"finished there", false, true}, {"drawing there", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.m_bMeasurementPicked = 0;
        tools.m_nAnnotationView = 3;
        tools.m_bAnnotationInProgress = c.drawingThere;
        press(50, 50);
        EXPECT_EQ(rec(0).m_distance.m_points[0].m_bActive, c.picks ? 1 : 0);
        EXPECT_EQ(engine.m_bMeasurementPicked, c.picks ? 1 : 0);
        engine.EndMeasureDrag();
        engine.m_bMeasurementPicked = 0;
        // Set to the other view again, because the first press may have moved it to this one; the
        // label press has to begin from the same state as the point press.
        tools.m_nAnnotationView = 3;
        press(205, 200);
        EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, c.picks ? 1 : 0);
        engine.EndMeasureDrag();
    }
}

TEST_F(Picking, TextBoxIsTheTextWidthAndLineHeightAroundItsAnchor)
{
    addText(QPoint(200, 150), "Implant");
    const QFontMetrics fm{QFont()};
    const int w = fm.horizontalAdvance("Implant"), h = fm.height();
    pickPoint(200 + w, 150 + h);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 1);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bDragging, 1);
    EXPECT_EQ(rec(0).m_bSelected, 1);
    pickPoint(200 + w + 1, 150);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 0);
    EXPECT_EQ(engine.m_bMeasurementPicked, 0);
    EXPECT_EQ(rec(0).m_bSelected, 0); // a press beside it lets it go
}

TEST_F(Picking, LabelBoxAndGrabOffset)
{
    MeasurementRecord& r = add(kMeasureDistance, {QPoint(20, 20), QPoint(40, 20)});
    r.m_distance.m_vLabelPos = W(200, 150);
    struct Case { int x, y; bool hit; };
    // With the label at (200, 150) the box runs from x 190 to 280 and from y 130 to 170, edges
    // included. Hits and misses alternate, and no drag is ended between them, so each miss also
    // shows that the grab before it is dropped.
    const Case cases[] = {
        {190, 150, true}, {189, 150, false}, {280, 150, true}, {281, 150, false},
        {200, 130, true}, {200, 129, false}, {200, 170, true}, {200, 171, false},
    };
    for (const Case& c : cases) {
        engine.PickMeasurementLabel(QPoint(c.x, c.y), false);
        EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, c.hit ? 1 : 0) << c.x << "," << c.y;
    }
    engine.PickMeasurementLabel(QPoint(230, 160), false);
    // The offset goes from the cursor to the left edge of the box: 190 - 230 = -40. A later drag
    // adds it to the cursor's x, so 255 - 40 = 215, the same as 190 + 25. No offset is kept for y,
    // which takes the cursor's 170.
    EXPECT_EQ(engine.m_nLabelGrabOffsetX, 190 - 230);
    EXPECT_EQ(engine.m_bMeasurementPicked, 1);
    // Moving the cursor by dx puts the label at W(int(s.x - 10) + dx, cursor y).
    engine.DragPickedLabel(QPoint(255, 170), QPoint(230, 160));
    expectNear(rec(0).m_distance.m_vLabelPos, W(190 + 25, 170));
    engine.EndMeasureDrag();
    EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, 0);
}

TEST_F(Picking, RectangleDraggedByACornerStaysAScreenRectangle)
{
    for (int corner = 0; corner < 4; ++corner) {
        engine.ClearAnnotations();
        add(kMeasureRect, {QPoint(100, 100), QPoint(200, 100), QPoint(200, 150), QPoint(100, 150)});
        const QPoint c[4] = {QPoint(100, 100), QPoint(200, 100), QPoint(200, 150), QPoint(100, 150)};
        const QPoint opposite = c[(corner + 2) % 4];
        pickPoint(c[corner].x(), c[corner].y());
        ASSERT_EQ(rec(0).m_rect.m_points[size_t(corner)].m_bActive, 1);
        const QPoint to(c[corner].x() + (corner == 0 || corner == 3 ? -30 : 30), c[corner].y() + 20);
        drag(to.x(), to.y());
        const std::vector<MeasurePoint>& p = rec(0).m_rect.m_points;
        expectNear(p[size_t((corner + 2) % 4)].m_vPos, W(float(opposite.x()), float(opposite.y())));
        expectNear(p[size_t(corner)].m_vPos, W(float(to.x()), float(to.y())));
        // Neighbours: one shares the cursor's y, the other its x.
        for (int n : {(corner + 1) % 4, (corner + 3) % 4}) {
            const QPointF s = host.WorldToScreen(p[size_t(n)].m_vPos);
            const bool sharesY = std::abs(s.y() - to.y()) < 1e-3;
            const bool sharesX = std::abs(s.x() - to.x()) < 1e-3;
            // Exactly one of the two must hold. For corner 0 dragged to (70, 120), corner 1 ends
            // at (200, 120) and shares the y, corner 3 at (70, 150) and shares the x; the
            // coordinate not shared stays that of the opposite corner.
            EXPECT_TRUE(sharesY != sharesX) << corner << " " << n;
            if (sharesY)
                EXPECT_NEAR(s.x(), opposite.x(), 1e-3);
            else
                EXPECT_NEAR(s.y(), opposite.y(), 1e-3);
        }
    }
}

TEST_F(Picking, CircleMovesByItsCentreAndResizesByItsRim)
{
    // The first point is the centre, the second lies on the rim. Dragging the centre by (50, 20)
    // carries the rim point from (130, 100) to (180, 120), so the radius of 30 is kept. Dragging
    // the rim point to (180, 160) leaves the centre alone and makes the radius 50.
    add(kMeasureCircle, {QPoint(100, 100), QPoint(130, 100)});
    pickPoint(100, 100);
    drag(150, 120);
    expectNear(rec(0).m_circle.m_points[0].m_vPos, W(150, 120));
    expectNear(rec(0).m_circle.m_points[1].m_vPos, W(180, 120));
    engine.EndMeasureDrag();
    pickPoint(180, 120);
    drag(180, 160);
    expectNear(rec(0).m_circle.m_points[0].m_vPos, W(150, 120));
    expectNear(rec(0).m_circle.m_points[1].m_vPos, W(180, 160));
}

TEST_F(Picking, PolygonEndsMoveTogether)
{
    // A closed polygon stores its first point again at the end. The press hits the front copy, so
    // the drag has to move the back one along with it or the outline would open.
    add(kMeasurePolygon, {QPoint(10, 10), QPoint(60, 10), QPoint(60, 60), QPoint(10, 10)});
    pickPoint(10, 10); // the first point is hit first
    drag(20, 25);
    const std::vector<MeasurePoint>& p = rec(0).m_polygon.m_points;
    expectNear(p.front().m_vPos, W(20, 25));
    expectNear(p.back().m_vPos, W(20, 25));
    engine.EndMeasureDrag();
    pickPoint(60, 60);
    drag(70, 70);
    expectNear(p[2].m_vPos, W(70, 70));
    expectNear(p.front().m_vPos, W(20, 25));
}

TEST_F(Picking, TextDragMovesByTheCursorsWorldStep)
{
    addText(QPoint(200, 150), "a");
    pickPoint(203, 152); // anywhere in its box
    // The press is at (3, 2) from the anchor and that offset is kept: the anchor moves by the
    // cursor's step, from 200 to 210 in x, and does not jump to the cursor as a picked point does.
    engine.DragPickedLabel(QPoint(213, 152), QPoint(203, 152));
    expectNear(rec(0).m_text.m_anchor.m_vPos, W(210, 150)); // 10 px = 1.25 cm to the right
    engine.EndMeasureDrag();
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bDragging, 0);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 1); // still being edited
}

TEST_F(Picking, NoDragWhileAToolIsChosenOrOutsideTheSlice)
{
    add(kMeasureArrow, {QPoint(50, 50), QPoint(100, 100)});
    pickPoint(50, 50);
    tools.m_bAnnotationMode = true;
    drag(70, 70);
    expectNear(rec(0).m_arrow.m_points[0].m_vPos, W(50, 50));
    tools.m_bAnnotationMode = false;
    // x = 401 lies outside the slice, so this drag is ignored, but the point stays picked: the
    // next drag back inside moves it without a new press.
    drag(401, 70);
    expectNear(rec(0).m_arrow.m_points[0].m_vPos, W(50, 50));
    drag(70, 70);
    expectNear(rec(0).m_arrow.m_points[0].m_vPos, W(70, 70));
}

TEST_F(Picking, DeleteRemovesTheEarlierSelectedRecordFirst)
{
    add(kMeasureArrow, {QPoint(10, 10), QPoint(20, 20)});
    add(kMeasureCircle, {QPoint(100, 100), QPoint(110, 100)});
    add(kMeasureDistance, {QPoint(200, 200), QPoint(210, 200)});
    rec(1).m_bSelected = 1;
    rec(2).m_bSelected = 1;
    // One call removes one record. The circle goes first, which moves the distance from index 2 to
    // 1 with its selection still set, ready for the second call.
    engine.DeleteSelectedMeasurement();
    ASSERT_EQ(engine.m_vecMeasurements.size(), 2u);
    EXPECT_EQ(rec(1).m_nKind, kMeasureDistance);
    engine.DeleteSelectedMeasurement();
    ASSERT_EQ(engine.m_vecMeasurements.size(), 1u);
    EXPECT_EQ(rec(0).m_nKind, kMeasureArrow);
    engine.DeleteSelectedMeasurement(); // nothing selected
    EXPECT_EQ(engine.m_vecMeasurements.size(), 1u);
}

// Deleting the record being drawn releases the other views and the index.
TEST_F(Picking, DeletingTheRecordInProgressEndsIt)
{
    add(kMeasureArrow, {QPoint(10, 10), QPoint(20, 20)});
    arm(kMeasurePolygon);
    press(100, 100);
    ASSERT_TRUE(tools.m_bAnnotationInProgress);
    ASSERT_EQ(engine.m_nEditingAnnotation, 1);
    rec(1).m_bSelected = 1;
    engine.DeleteSelectedMeasurement();
    EXPECT_EQ(engine.m_nEditingAnnotation, -1);
    EXPECT_FALSE(tools.m_bAnnotationInProgress);
    // The tool stays chosen: the next press starts a new record.
    press(150, 150);
    ASSERT_EQ(engine.m_vecMeasurements.size(), 2u);
    EXPECT_EQ(rec(1).m_nKind, kMeasurePolygon);
    EXPECT_EQ(engine.m_nEditingAnnotation, 1);
}

TEST_F(Picking, DeletingAnEarlierRecordKeepsTheIndexOnItsRecord)
{
    add(kMeasureArrow, {QPoint(10, 10), QPoint(20, 20)});
    arm(kMeasureLines);
    press(100, 100);
    move(150, 100);
    press(150, 100);
    rec(0).m_bSelected = 1;
    engine.DeleteSelectedMeasurement();
    // Removing record 0 moves the lines record from index 1 to 0, and the editing index must
    // follow it. Left at 1 it would point past the end of the list.
    EXPECT_EQ(engine.m_nEditingAnnotation, 0);
    EXPECT_TRUE(tools.m_bAnnotationInProgress);
    move(150, 150);
    engine.FinishAnnotation();
    // The two presses gave (100, 100) and (150, 100). The last move to (150, 150) was not pressed,
    // so it adds no point to the finished record.
    EXPECT_EQ(rec(0).m_lines.m_points.size(), 2u);
}

TEST_F(Picking, ClearReleasesTheRecordInProgressOfThisViewOnly)
{
    arm(kMeasureArrow);
    press(100, 100);
    engine.ClearAnnotations();
    EXPECT_EQ(engine.m_nEditingAnnotation, -1);
    EXPECT_FALSE(tools.m_bAnnotationInProgress);

    tools.m_bAnnotationInProgress = true;
    tools.m_nAnnotationView = 4;
    engine.ClearAnnotations();
    EXPECT_TRUE(tools.m_bAnnotationInProgress);
}

} // namespace

// A label drawn away from its own place (off a panel over the view, or below a
// label drawn before it) is grabbed where the user sees it, not at its place.
TEST_F(Picking, AMovedLabelIsGrabbedWhereItIsDrawn)
{
    ASSERT_TRUE(installRecordingDevice());
    const QRect panel(200, 130, 120, 40);
    host.covers = {panel};
    MeasurementRecord& d = add(kMeasureDistance, {QPoint(100, 150), QPoint(200, 150)});
    d.m_distance.m_vLabelPos = W(200, 150);
    // Drawing fills m_vecDrawnLabels with the label boxes and their shifts, and picking then goes
    // by these. LabelBoxAndGrabOffset draws nothing, so there the box around the stored position
    // counts.
    engine.DrawMeasurements();
    ASSERT_EQ(engine.m_vecDrawnLabels.size(), 1u);
    const QRect box = engine.m_vecDrawnLabels[0].box;
    ASSERT_FALSE(box.intersects(panel));

    engine.PickMeasurementLabel(QPoint(230, 150), false);
    EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, 0) << "grabbed under the panel, where nothing is seen";
    engine.PickMeasurementLabel(box.center(), false);
    EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, 1);
    EXPECT_EQ(engine.m_bMeasurementPicked, 1);
    // The drag starts from the label as drawn: no jump back to under the panel.
    const QPoint s = host.WorldToScreen(W(200, 150)).toPoint() + engine.m_vecDrawnLabels[0].shift;
    engine.DragPickedLabel(box.center() + QPoint(25, 0), box.center());
    expectNear(rec(0).m_distance.m_vLabelPos, W(float(s.x() - 10 + 25), float(box.center().y())));
    engine.EndMeasureDrag();

    // Two labels on one place: the second, drawn below the first, is its own.
    host.covers.clear();
    engine.ClearAnnotations();
    add(kMeasureDistance, {QPoint(100, 100), QPoint(200, 100)}).m_distance.m_vLabelPos = W(200, 100);
    add(kMeasureDistance, {QPoint(100, 104), QPoint(200, 104)}).m_distance.m_vLabelPos = W(200, 102);
    engine.DrawMeasurements();
    ASSERT_EQ(engine.m_vecDrawnLabels.size(), 2u);
    const QRect second = engine.m_vecDrawnLabels[1].box;
    ASSERT_GT(second.top(), engine.m_vecDrawnLabels[0].box.bottom());
    // Right of the first label's own pick box, on the second's text.
    const QPoint onSecond(second.right() - 5, second.center().y());
    // Both stored positions have x 200, so their own boxes end at 280. A hit further right can
    // only come from the drawn box.
    ASSERT_GT(onSecond.x(), 280);
    engine.PickMeasurementLabel(onSecond, false);
    EXPECT_EQ(rec(0).m_distance.m_bLabelGrabbed, 0);
    EXPECT_EQ(rec(1).m_distance.m_bLabelGrabbed, 1);
    engine.EndMeasureDrag();

    // A note moved up off a panel at the view's foot.
    engine.ClearAnnotations();
    // The two panels stand on top of each other, y 249 to 264 and 265 to 296, with the note's
    // anchor in the lower one. Moving just clear of the lower panel would put the note on the
    // upper, so it has to end above 249.
    host.covers = {QRect(5, 249, 104, 16), QRect(5, 265, 104, 32)};
    addText(QPoint(60, 285), "Lingual plate thin");
    engine.DrawMeasurements();
    ASSERT_EQ(engine.m_vecDrawnLabels.size(), 1u);
    const QRect note = engine.m_vecDrawnLabels[0].box;
    ASSERT_LT(note.bottom(), 249);
    pickPoint(60, 285);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 0) << "picked under the panel";
    pickPoint(note.center().x(), note.center().y());
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bActive, 1);
    EXPECT_EQ(rec(0).m_text.m_anchor.m_bDragging, 1);
}
