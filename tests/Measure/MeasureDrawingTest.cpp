#include "MeasureFixture.h"

#include "Views/Measure/MeasureDrawer.h"

#include <cmath>

using gfx::Record;
using gfx::Vec3;
using gfx::Vec4;
using measure_test::EngineFixture;
using measure_test::expectNear;

namespace {

// Red is an outline at rest, green one that is selected or has an active point, white a ring or
// leader, orange the rings of an active point.
const Vec4 kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kWhite(1, 1, 1, 1), kOrange(1, 0.5f, 0, 1);

struct Drawing : EngineFixture
{
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
    // app.m_pDevice without checking it.
    void SetUp() override { ASSERT_TRUE(installRecordingDevice()); }

    // Bypasses the mouse path: positions are set and the other fields keep their defaults, so a
    // test sets the label position itself. The returned reference points into the engine's vector
    // and may dangle after the next add(), so finish with one record before adding another.
    MeasurementRecord& add(int kind, std::vector<Vec3> pts)
    {
        MeasurementRecord r;
        r.m_nKind = kind;
        // The list is a member of the local record and is chosen by its kind, so the kind is set
        // before this call and the points are filled in before the record is copied into the
        // engine.
        std::vector<MeasurePoint>* list = MeasurePointsOf(r);
        for (const Vec3& p : pts) {
            MeasurePoint mp;
            mp.m_vPos = p;
            list->push_back(mp);
        }
        engine.m_vecMeasurements.push_back(r);
        return engine.m_vecMeasurements.back();
    }

    // Returns copies, which stay valid after the next frame clears the device. Draw records alone
    // are kept; label texts are read from host.texts instead.
    std::vector<Record> draw()
    {
        app.m_pDevice->clearRecords();
        host.texts.clear();
        engine.DrawMeasurements();
        std::vector<Record> out;
        for (const Record& r : app.m_pDevice->records())
            if (r.kind == Record::Kind::Draw)
                out.push_back(r);
        return out;
    }
};

Vec4 colorOf(const Record& r)
{
    // at() throws when the colour was not set for this draw, so a missing parameter fails the test
    // instead of reading as black.
    const std::vector<float>& c = r.params.at("LineColor");
    return Vec4(c[0], c[1], c[2], c[3]);
}

// Reads the raw vertex bytes as packed positions, which holds only for strips in the position-only
// format that expectStrip checks.
std::vector<Vec3> verticesOf(const Record& r)
{
    const Vec3* p = reinterpret_cast<const Vec3*>(r.vertices.constData());
    return std::vector<Vec3>(p, p + r.vertices.size() / int(sizeof(Vec3)));
}

void expectStrip(const Record& r, int vertexCount, int pass)
{
    EXPECT_EQ(r.technique, "Mesh");
    EXPECT_EQ(r.fvf, gfx::FVF_XYZ);
    EXPECT_EQ(r.primitive, gfx::PT_LINESTRIP);
    // A line strip of n vertices has n - 1 segments: 2 vertices make 1 line, 361 make 360.
    EXPECT_EQ(r.primitiveCount, vertexCount - 1);
    EXPECT_EQ(r.vertices.size(), vertexCount * int(sizeof(Vec3)));
    EXPECT_EQ(r.pass, pass);
}

// Two rings per handle: radius 0.1 then 0.03 about the point, in the slice plane.
void expectRings(const Record* r, const Vec3& centre, int pass, const Vec4& color)
{
    const float radii[2] = {0.1f, 0.03f};
    // r must point at two consecutive records, the larger ring first. A handle therefore takes two
    // places in the frame's list, and the next handle starts at index + 2.
    for (int i = 0; i < 2; ++i) {
        expectStrip(r[i], 361, pass);
        EXPECT_EQ(colorOf(r[i]), color);
        const std::vector<Vec3> v = verticesOf(r[i]);
        for (size_t k : {size_t(0), size_t(90), size_t(200), size_t(360)}) {
            EXPECT_NEAR(gfx::Vec3Length(v[k] - centre), radii[i], 1e-5f) << k;
            EXPECT_NEAR(v[k].z, centre.z, 1e-5f);
        }
        // A strip does not close itself, so vertex 360 has to repeat vertex 0.
        expectNear(v[360], v[0], 1e-5f);
    }
}

TEST_F(Drawing, ArrowHasShaftHeadAndRingsButNoText)
{
    const Vec3 p0(0, 0, 0), p1(2, 0, 0);
    add(kMeasureArrow, {p0, p1});
    const std::vector<Record> d = draw();
    // One shaft, one head and two rings for each of the two ends: 1 + 1 + 4. The rings of p0 are
    // at 2 and 3, those of p1 at 4 and 5.
    ASSERT_EQ(d.size(), 6u);
    expectStrip(d[0], 2, 4);
    EXPECT_EQ(colorOf(d[0]), kRed);
    EXPECT_EQ(verticesOf(d[0]), (std::vector<Vec3>{p0, p1}));
    expectStrip(d[1], 3, 4);
    const std::vector<Vec3> head = verticesOf(d[1]);
    // The head's ends lie 0.6 behind the tip and 0.4 to either side: a tip at (2, 0) gives (1.4,
    // -0.4) and (1.4, 0.4). With the tip as the middle vertex, one strip draws both barbs.
    expectNear(head[0], Vec3(1.4f, -0.4f, 0));
    expectNear(head[1], p1);
    expectNear(head[2], Vec3(1.4f, 0.4f, 0));
    expectRings(&d[2], p0, 0, kWhite);
    expectRings(&d[4], p1, 0, kWhite);
    // The rings start along the arrow's direction.
    expectNear(verticesOf(d[2])[0], Vec3(0.1f, 0, 0));
    EXPECT_TRUE(host.texts.empty());
}

// 12 px of the stand-in view are 15 mm.
TEST_F(Drawing, DistanceLabelAndLiftedSegment)
{
    // Goes through the mouse path instead of add(), so the engine itself places the label: from
    // the second press at (112, 100) it starts 10 px right and 10 px up, at (122, 90).
    arm(kMeasureDistance);
    press(100, 100);
    move(112, 100);
    press(112, 100);
    engine.EndMeasureDrag();
    // A selected record has a green outline; clearing the flag lets the resting red be checked.
    rec(0).m_bSelected = 0;
    std::vector<Record> d = draw();
    ASSERT_EQ(d.size(), 5u); // segment and two rings a point; no leader yet
    expectStrip(d[0], 2, 4);
    EXPECT_EQ(colorOf(d[0]), kRed);
    const std::vector<Vec3> seg = verticesOf(d[0]);
    // The segment is drawn 0.05 off the slice plane in z, while the rings stay at the points' own
    // depth.
    expectNear(seg[0], W(100, 100) + Vec3(0, 0, -0.05f));
    expectNear(seg[1], W(112, 100) + Vec3(0, 0, -0.05f));
    expectRings(&d[1], W(100, 100), 4, kWhite);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "Dis : 15.00 mm");
    EXPECT_EQ(host.texts[0].rect, QRect(122, 90, 40, 20)); // 10 px right of its anchor
    EXPECT_EQ(host.texts[0].format, 4u);
    EXPECT_EQ(host.texts[0].argb, 0xFF00FF00u);
    EXPECT_FALSE(host.texts[0].bold);

    // A dragged label gets a leader from the midpoint; a held label is red.
    rec(0).m_distance.m_vLabelPos = W(150, 140);
    rec(0).m_distance.m_bLabelGrabbed = 1;
    d = draw();
    ASSERT_EQ(d.size(), 6u);
    expectStrip(d[5], 2, 4);
    // The midpoint of x = 100 and x = 112 is 106. The leader is not lifted by 0.05 as the segment
    // is.
    EXPECT_EQ(verticesOf(d[5]), (std::vector<Vec3>{W(106, 100), W(150, 140)}));
    EXPECT_EQ(colorOf(d[5]), kWhite);
    EXPECT_EQ(host.texts[0].argb, 0xFFFF0000u);
}

TEST_F(Drawing, LengthsShowTwoDecimalsForADistanceAndOneForAPolyline)
{
    const Vec3 a(0, 0, 0), b(1.5f, 2.0f, 0), c(1.5f, 2.047f, 0); // 25.0 mm + 0.47 mm
    // 2.547 units are 25.47 mm and keep both decimals; the polyline's 25.0 + 0.47 mm has the same
    // length but is rounded to 25.5.
    MeasurementRecord& dist = add(kMeasureDistance, {a, Vec3(2.547f, 0, 0)});
    dist.m_distance.m_vLabelPos = Vec3(2.547f, 0, 0);
    // This call may move the records in memory, so dist must not be used from here on; its label
    // position was set beforehand.
    MeasurementRecord& line = add(kMeasureLines, {a, b, c});
    line.m_lines.m_vLabelPos = a;
    const std::vector<Record> d = draw();
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[0].text, "Dis : 25.47 mm");
    EXPECT_EQ(host.texts[1].text, "Dis : 25.5 mm");
    // The polyline: one two-vertex strip per segment, then its rings; its
    // label would print over the distance's and goes below it, on a leader.
    EXPECT_EQ(d.size(), 5u + 2u + 6u + 1u);
    // The distance takes records 0 to 4, one segment and four rings, so the polyline's two
    // segments are 5 and 6.
    expectStrip(d[5], 2, 4);
    expectStrip(d[6], 2, 4);
    // Screen y grows downwards, so a larger top means a lower label.
    EXPECT_GT(host.texts[1].rect.top(), host.texts[0].rect.top());
}

// With no segment to add up the length is 0, and the label is still drawn.
TEST_F(Drawing, PolylineOfOnePointIsLabelledZero)
{
    MeasurementRecord& line = add(kMeasureLines, {Vec3(1, 1, 0)});
    line.m_lines.m_vLabelPos = Vec3(1, 1, 0);
    const std::vector<Record> d = draw();
    EXPECT_EQ(d.size(), 2u); // its rings only
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "Dis : 0.0 mm");
}

TEST_F(Drawing, RectangleShowsFourStatisticsLines)
{
    MeasurementRecord& r = add(kMeasureRect, {W(100, 100), W(200, 100), W(200, 150), W(100, 150)});
    r.m_rect.m_vLabelPos = W(200, 100);
    // The label takes 1024 off the average: 1012.26 - 1024 = -11.74, shown as -11.7.
    host.stats[0] = 1012.26f;
    const std::vector<Record> d = draw();
    ASSERT_EQ(d.size(), 1u + 8u);
    // Four corners need five vertices, the last repeating the first to close the outline.
    expectStrip(d[0], 5, 4);
    const std::vector<Vec3> outline = verticesOf(d[0]);
    EXPECT_EQ(outline.front(), outline.back());
    ASSERT_EQ(host.texts.size(), 4u);
    // The host's figures are on the texture's scale; the label reads HU.
    const char* expect[4] = {"Average : -11.7", "Minimum : -1027.0", "Maximum : 1024.0", "Std : 12.3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.texts[size_t(i)].text, expect[i]);
        // The block starts 20 px right and 10 px above the label position (200, 100), and its
        // lines step by 12 px: tops at 90, 102, 114 and 126.
        EXPECT_EQ(host.texts[size_t(i)].rect.topLeft(), QPoint(220, 90 + 12 * i)) << "no font: the least step";
    }
    // The lines step by the label font's line height.
    for (const int line : {12, 20, 27}) {
        host.lineHeight = line;
        draw();
        ASSERT_EQ(host.texts.size(), 4u);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(host.texts[size_t(i)].rect.top() - host.texts[size_t(i - 1)].rect.top(), line) << line;
    }
    // When the host cannot give statistics the whole label is left out, so no line shows an
    // invalid figure.
    host.statsOk = false;
    draw();
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(Drawing, RightAngleReadsNinetyAndTwoSeventy)
{
    // The middle point is the vertex, with one arm going up and one going right. The external
    // angle is the rest of the turn, 360 - 90 = 270.
    MeasurementRecord& r = add(kMeasureAngle3, {W(100, 50), W(100, 100), W(150, 100)});
    r.m_angle.m_vLabelPos = W(150, 100);
    const std::vector<Record> d = draw();
    // Two legs, two rings for each of three points, and last the faint ring of radius 0.4 about
    // the vertex, which is record 8.
    ASSERT_EQ(d.size(), 2u + 6u + 1u);
    const Record& ring = d[8];
    expectStrip(ring, 361, 4);
    EXPECT_EQ(colorOf(ring), Vec4(1, 1, 1, 0.3f));
    EXPECT_NEAR(gfx::Vec3Length(verticesOf(ring)[0] - W(100, 100)), 0.4f, 1e-5f);
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[0].text, "Internal : 90.0 deg");
    EXPECT_EQ(host.texts[1].text, "External : 270.0 deg");
    EXPECT_EQ(host.texts[1].rect, host.texts[0].rect.translated(0, 12));
    host.lineHeight = 21;
    draw();
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[1].rect, host.texts[0].rect.translated(0, 21));
}

TEST_F(Drawing, AnglesWithoutTwoRealArmsShowNoValue)
{
    struct Case { Vec3 p0, p1, p2; };
    const Vec3 v(2, 2, 0);
    // The limit of 1 mm is 0.1 units: 0.05 is 0.5 mm and 0.08 is 0.8 mm, both too short, and an
    // arm of no length has no direction at all.
    const Case cases[] = {
        {Vec3(0, 2, 0), v, v + Vec3(0.05f, 0, 0)}, // third point within 1 mm of the vertex
        {v, v, Vec3(4, 2, 0)},                      // first arm of no length
        {v + Vec3(0, 0.08f, 0), v, Vec3(4, 2, 0)},  // first arm shorter than 1 mm
    };
    for (const Case& c : cases) {
        // Records of the previous case would otherwise be drawn again and add to the counts.
        engine.ClearAnnotations();
        add(kMeasureAngle3, {c.p0, c.p1, c.p2});
        const std::vector<Record> d = draw();
        EXPECT_EQ(d.size(), 2u + 6u); // legs and rings only
        EXPECT_TRUE(host.texts.empty());
    }
    engine.ClearAnnotations();
    // Two points make one leg and four rings; there is no second arm yet to measure against.
    add(kMeasureAngle3, {Vec3(0, 2, 0), v});
    EXPECT_EQ(draw().size(), 1u + 4u);
    EXPECT_TRUE(host.texts.empty());
}

TEST_F(Drawing, AngleOfNearlyParallelArmsStaysANumber)
{
    // Rounding can push the cosine of parallel unit vectors past 1.
    float deg = -1;
    // The arc cosine of a number above 1 is NaN. The arms may differ in length, and deg starts at
    // -1 so that an output left unwritten fails the check below.
    ASSERT_TRUE(MeasureDrawer::AngleBetween(Vec3(0.3f, 0.7f, 0.1f), Vec3(0.3f, 0.7f, 0.1f) * 3.0f, &deg));
    EXPECT_FALSE(std::isnan(deg));
    // The arc cosine is steep near 1: a cosine off by 6e-8 already gives about 0.02 degrees, hence
    // the tolerance of 0.1.
    EXPECT_NEAR(deg, 0.0f, 0.1f);
    ASSERT_TRUE(MeasureDrawer::AngleBetween(Vec3(0.3f, 0.7f, 0.1f), Vec3(-0.3f, -0.7f, -0.1f), &deg));
    EXPECT_NEAR(deg, 180.0f, 0.1f);
}

TEST_F(Drawing, FourPointAngleTextAppearsWithTheSecondLine)
{
    // add() fills the first pair of points; the second line lives in m_points2 and is set by hand
    // below.
    add(kMeasureAngle4, {W(10, 10), W(60, 10)});
    std::vector<Record> d = draw();
    EXPECT_EQ(d.size(), 1u + 4u);
    EXPECT_TRUE(host.texts.empty());

    MeasurePoint b0, b1;
    b0.m_vPos = W(100, 10);
    b1.m_vPos = W(100, 60);
    b1.m_bActive = 1;
    rec(0).m_angle4.m_points2 = {b0, b1};
    d = draw();
    ASSERT_EQ(d.size(), 2u + 8u);
    // One colour for both lines, decided by the second pair.
    EXPECT_EQ(colorOf(d[0]), kGreen);
    // The first line has no active point of its own; b1 in the second pair turns it green as well.
    EXPECT_EQ(colorOf(d[1]), kGreen);
    expectRings(&d[2], W(10, 10), 4, kWhite);
    expectRings(&d[6], W(100, 10), 0, kWhite);
    expectRings(&d[8], W(100, 60), 0, kOrange);
    ASSERT_EQ(host.texts.size(), 1u);
    // The two lines do not touch. The angle is between their directions, one horizontal and one
    // vertical.
    EXPECT_EQ(host.texts[0].text, "Angle : 90.00");
    // The label hangs from the first line's second point (60, 10), 10 px right and 10 px up.
    EXPECT_EQ(host.texts[0].rect, QRect(70, 0, 40, 20));
    EXPECT_EQ(host.texts[0].argb, 0xFF00FF00u);
}

TEST_F(Drawing, SelectionAndPickedPointColours)
{
    MeasurementRecord& r = add(kMeasureCircle, {W(100, 100), W(120, 100)});
    r.m_bSelected = 1;
    std::vector<Record> d = draw();
    ASSERT_EQ(d.size(), 1u + 4u);
    expectStrip(d[0], 361, 4);
    // The second point lies on the circle: 20 px x 0.125 = 2.5 units. Vertex 123 is an arbitrary
    // place on the outline.
    EXPECT_NEAR(gfx::Vec3Length(verticesOf(d[0])[123] - W(100, 100)), 2.5f, 1e-4f); // 20 px radius
    EXPECT_EQ(colorOf(d[0]), kGreen);
    expectRings(&d[1], W(100, 100), 4, kWhite);
    expectRings(&d[3], W(120, 100), 4, kWhite);

    // With the selection off, one active point is enough to keep the outline green, and that
    // point's rings alone turn orange. Selection by itself leaves the rings white.
    rec(0).m_bSelected = 0;
    rec(0).m_circle.m_points[1].m_bActive = 1;
    d = draw();
    EXPECT_EQ(colorOf(d[0]), kGreen);
    expectRings(&d[1], W(100, 100), 4, kWhite);
    expectRings(&d[3], W(120, 100), 4, kOrange);

    rec(0).m_circle.m_points[1].m_bActive = 0;
    d = draw();
    EXPECT_EQ(colorOf(d[0]), kRed);
}

TEST_F(Drawing, TextIsBoldGreenWhileTypedAndRedAfter)
{
    arm(kMeasureText);
    press(200, 150);
    draw();
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "text");
    // A note's rectangle is 400 px wide and centred on the press: x = 200 - 200, y = 150 - 10.
    EXPECT_EQ(host.texts[0].rect, QRect(0, 140, 400, 20));
    EXPECT_EQ(host.texts[0].format, 5u);
    EXPECT_TRUE(host.texts[0].bold);
    EXPECT_EQ(host.texts[0].argb, 0xFF00FF00u);
    rec(0).m_text.m_anchor.m_bActive = 0;
    // A note has no rings or outline, so a frame holding nothing else records no strips, while its
    // text still arrives.
    EXPECT_TRUE(draw().empty());
    EXPECT_EQ(host.texts[0].argb, 0xFFE10000u);
}

TEST_F(Drawing, ThreeDKindsAndTheLineProfileDrawNothing)
{
    for (int kind : {int(kMeasureDistance3D), int(kMeasureAngle3D), int(kMeasureLineProfile)}) {
        MeasurementRecord r;
        r.m_nKind = kind;
        MeasurePoint p;
        // The 3D point lists are filled so that the kind, not a lack of points, is what keeps the
        // frame empty.
        r.m_distance3D.m_points = {p, p};
        r.m_angle3D.m_points = {p, p, p};
        engine.m_vecMeasurements.push_back(r);
    }
    EXPECT_TRUE(draw().empty());
    EXPECT_TRUE(host.texts.empty());
}

// Every record on every slice, unless the view draws only its own section.
TEST_F(Drawing, SectionFilterSkipsRecordsOffTheShownSection)
{
    add(kMeasureArrow, {Vec3(0, 0, 0), Vec3(1, 0, 0)});
    add(kMeasureArrow, {Vec3(0, 0, 1), Vec3(1, 0, 1)});
    EXPECT_FALSE(engine.DrawsCurrentSectionOnly());
    // Two arrows of six strips each; without the filter their different z does not matter.
    EXPECT_EQ(draw().size(), 12u);
    engine.SetDrawCurrentSectionOnly(true);
    std::vector<Record> d = draw();
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(verticesOf(d[0])[0].z, 0.0f);
    // The filter compares with the host's depth at drawing time, so a new depth takes effect on
    // the next frame with no other call.
    host.m_fDepth = 1.0f; // scrolled to the other record's section
    d = draw();
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(verticesOf(d[0])[0].z, 1.0f);
}

TEST_F(Drawing, NothingWithoutADevice)
{
    add(kMeasureArrow, {Vec3(0, 0, 0), Vec3(1, 0, 0)});
    // The device stays installed and only the effect is taken away. The engine is then called
    // directly, because draw() would filter out records of other kinds that must be absent too.
    app.m_pResources.release(ResourceTable::GeneralEffect);
    app.m_pDevice->clearRecords();
    engine.DrawMeasurements();
    EXPECT_TRUE(app.m_pDevice->records().empty());
}

} // namespace

// A region's statistics drawn beside a distance whose label sits where the
// region's label starts: the values stay readable, each block clear of the
// other, in either order and with the label font's real line step.
TEST_F(Drawing, ValueLabelsOfNeighbouringMeasurementsDoNotOverprint)
{
    // Groups consecutive texts by owner, so it relies on the lines of one record being drawn
    // without another's in between. A text starting with "Dis" belongs to the distance, any other
    // to the region.
    const auto blocks = [this] {
        // One box per record: the union of its lines as the stand-in measures them.
        std::vector<QRect> out;
        QRect block;
        QString owner;
        for (const measure_test::FakeHost::Text& t : host.texts) {
            const QString kind = t.text.startsWith(QLatin1String("Dis")) ? QStringLiteral("dis") : QStringLiteral("roi");
            if (kind != owner && !block.isNull()) {
                out.push_back(block);
                block = QRect();
            }
            owner = kind;
            // Uniting with a null rectangle gives the other one, so the first line of a block
            // needs no special case.
            block |= measure_test::FakeHost::Measured(t.text, t.rect);
        }
        // The loop stores a block when the owner changes; the last one has no successor and is
        // stored here.
        if (!block.isNull())
            out.push_back(block);
        return out;
    };
    // Both orders are run because the record drawn first keeps its place and the later one has to
    // give way.
    for (const bool distanceFirst : {true, false})
        for (const int line : {0, 16}) {
            SCOPED_TRACE(std::string(distanceFirst ? "distance first" : "region first") + ", line " + std::to_string(line));
            engine.m_vecMeasurements.clear();
            host.lineHeight = line;
            const auto addDistance = [this] {
                MeasurementRecord& d = add(kMeasureDistance, {W(150, 118), W(200, 118)});
                d.m_distance.m_vLabelPos = W(200, 118);
            };
            const auto addRegion = [this] {
                // Left alone, the labels would collide: the distance's starts at (210, 108), and
                // the region's at (222, 100) runs down to at least y = 148.
                MeasurementRecord& r = add(kMeasureRect, {W(120, 110), W(202, 110), W(202, 160), W(120, 160)});
                r.m_rect.m_vLabelPos = W(202, 110);
            };
            if (distanceFirst) {
                addDistance();
                addRegion();
            } else {
                addRegion();
                addDistance();
            }
            const std::vector<Record> d = draw();
            ASSERT_EQ(host.texts.size(), 5u);
            const std::vector<QRect> b = blocks();
            ASSERT_EQ(b.size(), 2u);
            EXPECT_FALSE(b[0].intersects(b[1])) << "labels overprint";
            // The first drawn keeps its place by its own anchor: a distance's
            // label 10 px right of it, a region's 20.
            EXPECT_EQ(host.texts[0].rect.left(), distanceFirst ? 210 : 222);
            // The moved label is tied to its measurement by a leader down to it.
            const Vec3 anchor = distanceFirst ? W(202, 110) : W(200, 118);
            // The moved label belongs to the record drawn second, so its leader is the last strip
            // of the frame.
            const std::vector<Vec3> leader = verticesOf(d.back());
            ASSERT_EQ(leader.size(), 2u);
            // World y grows upwards, so a smaller y is lower on the screen; 0.5 units are 4 px.
            EXPECT_LT(leader[1].y, anchor.y - 0.5f);
        }
}

// Where a label box goes, in a 400 x 300 view.
TEST(LabelPlace, InsideTheViewAndClearOfWhatIsThere)
{
    const QRect area(0, 0, 400, 300);
    struct Case
    {
        const char* name;
        QRect box;
        std::vector<QRect> taken;
        QRect expect;
    };
    // A box is first pulled into the area, then moved 2 px clear of what is taken. Below a label
    // at 95 to 115 gives 117; above one starting at 280, a box 12 high goes to 280 - 2 - 12 = 266.
    // The panel case needs both steps: x from 380 to 340, then y to 270 - 2 - 12 = 256. In the
    // last case y = 152 leaves one of 20 rows clear, where y = 50 leaves none.
    const Case cases[] = {
        {"free: stays", QRect(100, 100, 60, 12), {}, QRect(100, 100, 60, 12)},
        {"past the right edge", QRect(370, 100, 60, 12), {}, QRect(340, 100, 60, 12)},
        {"past the foot", QRect(100, 295, 60, 48), {}, QRect(100, 252, 60, 48)},
        {"past the left and the top", QRect(-20, -5, 60, 12), {}, QRect(0, 0, 60, 12)},
        {"wider than the view: from its left", QRect(50, 10, 500, 12), {}, QRect(0, 10, 500, 12)},
        {"on a label: below it", QRect(100, 100, 60, 12), {QRect(90, 95, 80, 20)}, QRect(100, 117, 60, 12)},
        {"on a label at the foot: above it", QRect(100, 288, 60, 12), {QRect(90, 280, 80, 20)},
         QRect(100, 266, 60, 12)},
        {"past the edge onto a panel", QRect(380, 280, 60, 12), {QRect(300, 270, 100, 30)}, QRect(340, 256, 60, 12)},
        {"no room anywhere: its own place", QRect(100, 100, 60, 12), {QRect(0, 0, 400, 300)},
         QRect(100, 100, 60, 12)},
        {"no room clear: where it hides the least", QRect(100, 50, 60, 20), {QRect(0, 0, 400, 150), QRect(0, 153, 400, 147)},
         QRect(100, 152, 60, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceLabelBox(c.box, area, c.taken), c.expect) << c.name;
    // Without an area nothing is pulled in.
    EXPECT_EQ(PlaceLabelBox(QRect(390, 100, 60, 12), QRect(), {}), QRect(390, 100, 60, 12));
}

namespace {

// The boxes the stand-in's texts were drawn in this frame.
std::vector<QRect> textBoxes(const measure_test::FakeHost& host)
{
    // Gives one box for each text line, not for each record. The format goes along because a
    // note's rectangle is far wider than its text, and the format decides where in it the text
    // sits.
    std::vector<QRect> out;
    for (const measure_test::FakeHost::Text& t : host.texts)
        out.push_back(measure_test::FakeHost::Measured(t.text, t.rect, t.format));
    return out;
}

} // namespace

// Every kind's value label and a note, measured next to each edge and corner
// of the view: all of each text is inside the view, near its measurement.
TEST_F(Drawing, LabelsNextToEveryEdgeStayWholeInTheView)
{
    const QPoint places[] = {{395, 150}, {398, 297}, {200, 296}, {3, 150}, {200, 2}, {2, 2}, {396, 4}};
    const int kinds[] = {kMeasureDistance, kMeasureRect, kMeasureLines, kMeasureAngle3, kMeasureAngle4, kMeasureText};
    for (const QPoint a : places)
        for (const int kind : kinds) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " at " + std::to_string(a.x()) + "," + std::to_string(a.y()));
            engine.ClearAnnotations();
            // B: a second point a fifth of the way to the view's middle.
            const QPoint b = a + (QPoint(200, 150) - a) / 5;
            // For a = (395, 150), b is (356, 150): the measurement runs inwards, and its label
            // position A is 5 px from the edge, too near for a label to fit on its right.
            const Vec3 A = W(float(a.x()), float(a.y())), B = W(float(b.x()), float(b.y()));
            switch (kind) {
            case kMeasureDistance: add(kind, {B, A}).m_distance.m_vLabelPos = A; break;
            case kMeasureRect:
                add(kind, {B, W(float(a.x()), float(b.y())), A, W(float(b.x()), float(a.y()))}).m_rect.m_vLabelPos = A;
                break;
            case kMeasureLines: add(kind, {A, B}).m_lines.m_vLabelPos = A; break;
            case kMeasureAngle3: add(kind, {W(float(b.x()), float(b.y() + 20)), B, A}).m_angle.m_vLabelPos = A; break;
            case kMeasureAngle4: {
                // A has to be the second point, since this kind's label hangs from the end of its
                // first line and not from a stored label position.
                MeasurementRecord& r = add(kind, {B, A});
                MeasurePoint b0, b1;
                b0.m_vPos = W(float(b.x()), float(b.y() + 20));
                b1.m_vPos = W(float(b.x() + 20), float(b.y()));
                r.m_angle4.m_points2 = {b0, b1};
                break;
            }
            case kMeasureText: {
                // Built by hand because a note needs its string as well as a position, and add()
                // sets positions alone.
                MeasurementRecord r;
                r.m_nKind = kMeasureText;
                r.m_text.m_anchor.m_vPos = A;
                r.m_text.m_strText = QStringLiteral("Lingual plate thin");
                engine.m_vecMeasurements.push_back(r);
                break;
            }
            default: break;
            }
            draw();
            const std::vector<QRect> boxes = textBoxes(host);
            // Without this check a frame with no labels would pass, as the loop below would have
            // nothing to test.
            ASSERT_FALSE(boxes.empty());
            for (const QRect& box : boxes) {
                EXPECT_TRUE(host.area.contains(box)) << "cut at the edge: " << box.x() << "," << box.y() << " "
                                                     << box.width() << "x" << box.height();
                const QPoint gap = box.center() - a;
                // Staying inside the view is not enough: a label moved to the far side would pass
                // that check, so the distance from its centre to the measured place is bounded
                // too.
                EXPECT_LT(std::abs(gap.x()) + std::abs(gap.y()), 160) << "strayed from its measurement";
            }
        }
}

// A note put down at the foot of the view's left edge and a distance whose
// label starts there, with the Slice Info panel and its title bar over that
// corner: both are drawn above the panel, neither over the other, and the
// moved label keeps a leader to its measurement.
TEST_F(Drawing, NotesAndLabelsStayOffThePanelsOverTheView)
{
    const QRect title(5, 249, 104, 16), panel(5, 265, 104, 32);
    // The title ends at y = 265, where the panel begins, so together they cover y from 249 to 297.
    // The distance's label would start at (30, 270) and the note is centred on (60, 285), both
    // underneath.
    host.covers = {title, panel};
    MeasurementRecord& d = add(kMeasureDistance, {W(20, 200), W(20, 280)});
    d.m_distance.m_vLabelPos = W(20, 280);
    MeasurementRecord note;
    note.m_nKind = kMeasureText;
    note.m_text.m_anchor.m_vPos = W(60, 285);
    note.m_text.m_strText = QStringLiteral("Lingual plate thin");
    engine.m_vecMeasurements.push_back(note);
    const std::vector<Record> drawn = draw();
    const std::vector<QRect> boxes = textBoxes(host);
    ASSERT_EQ(boxes.size(), 2u);
    for (const QRect& box : boxes) {
        EXPECT_TRUE(host.area.contains(box));
        EXPECT_FALSE(box.intersects(title) || box.intersects(panel)) << "hidden under the panel";
        EXPECT_LT(std::abs(box.center().y() - 280), 80) << "strayed from where it was put";
    }
    // Both texts are pushed away from the same panel, so they compete for the free space above it
    // and must avoid each other as well.
    EXPECT_FALSE(boxes[0].intersects(boxes[1]));
    // The distance's leader runs from its middle to the label's box.
    const std::vector<Vec3> leader = verticesOf(drawn.back());
    // The note adds no strips after the distance's, so the last one recorded is the leader.
    ASSERT_EQ(leader.size(), 2u);
    expectNear(leader[0], W(20, 240));
    const QPointF end = host.WorldToScreen(leader[1]);
    // One pixel of slack allows for rounding on the way from pixels to world floats and back.
    EXPECT_TRUE(boxes[0].adjusted(-1, -1, 1, 1).contains(end.toPoint()));
}
