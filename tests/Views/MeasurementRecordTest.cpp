/*
 * Checks that measurement records behave as plain values: they start at zero or empty, keep the
 * points of different kinds in separate lists, and copy deeply. Undo records are checked for
 * destroying the payload they hold exactly once, and RadToDeg for its scale.
 */
#include <gtest/gtest.h>

#include "Views/Measure/MeasurementRecord.h"

namespace {

TEST(MeasurementRecord, NewRecordIsEmptyAndKindsStayApart)
{
    MeasurementRecord r;
    EXPECT_EQ(r.m_nKind, 0);
    EXPECT_EQ(r.m_bSelected, 0);
    EXPECT_TRUE(r.m_text.m_strText.isEmpty());
    EXPECT_EQ(r.m_text.m_anchor.m_vPos, gfx::Vec3(0, 0, 0));

    r.m_nKind = kMeasureDistance;
    r.m_distance.m_points.resize(2);
    r.m_distance.m_points[1].m_vPos = gfx::Vec3(1, 2, 3);
    for (const auto* list : {&r.m_arrow.m_points, &r.m_rect.m_points, &r.m_polygon.m_points,
                             &r.m_circle.m_points, &r.m_lines.m_points, &r.m_angle.m_points,
                             &r.m_angle4.m_points, &r.m_angle4.m_points2,
                             &r.m_distance3D.m_points, &r.m_angle3D.m_points})
        EXPECT_TRUE(list->empty());
}

TEST(MeasurementRecord, CopiesOwnTheirTextAndPoints)
{
    MeasurementRecord text;
    text.m_nKind = kMeasureText;
    text.m_text.m_strText = "text";
    text.m_polygon.m_points.resize(1);
    MeasurementRecord copy = text;
    copy.m_text.m_strText = "edited";
    // Points added by resize start at zero, so a buffer shared with the copy would show up as 5 in
    // the original.
    copy.m_polygon.m_points[0].m_vPos.x = 5;
    EXPECT_EQ(text.m_text.m_strText, "text");
    EXPECT_EQ(text.m_polygon.m_points[0].m_vPos.x, 0);
}

TEST(MeasurementRecord, UndoRecordReleasesItsPayloadOnce)
{
    // Static because a member of a local class cannot use an automatic variable of the enclosing
    // function.
    static int released = 0;
    struct Counted : PlacementUndoPayload
    {
        ~Counted() override { ++released; }
    };
    {
        PlacementUndoRecord empty;
        EXPECT_EQ(empty.m_nKind, 0);
    }
    {
        PlacementUndoRecord r;
        r.m_nKind = 7;
        // The count is read after this scope has closed, when the record and its payload are gone.
        r.m_pPayload = std::make_unique<Counted>();
    }
    EXPECT_EQ(released, 1);
}

TEST(MeasurementRecord, RadiansToDegrees)
{
    EXPECT_NEAR(RadToDeg(3.1415927f), 180.0f, 1e-4f);
    EXPECT_EQ(RadToDeg(0.0f), 0.0f);
}

} // namespace
