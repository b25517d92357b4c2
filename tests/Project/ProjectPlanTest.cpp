/*
 * Tests the text form of a project plan: what the encoder writes, what the decoder accepts or
 * refuses, and how a decoded plan becomes measurements and nerve canals in the application. Most
 * tests start from one full plan, encode it, change the bytes and decode them again. Plans are
 * mostly compared by encoding both and comparing the bytes, because numbers are written to six
 * digits and need not come back bit for bit. Refused input must leave the plan passed in as it
 * was, which is why several tests decode into a filled plan and compare it with a snapshot. The
 * last step, applying a plan, runs here without work spaces, so only the canals can be built.
 */
#include <gtest/gtest.h>

#include "fixtures/CommaLocale.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include "Utils/CryptographyHelper.h"
#include "solvaneApp.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

using namespace solvane;

namespace {

// The order of the points counts: a point's place in the vector becomes the second number in its
// element name, as in pos_0_1_0 for record 0, point 1, x.
PlanRecord rec(int kind, std::vector<gfx::Vec3> points, QString text = QString())
{
    PlanRecord r;
    r.kind = kind;
    r.points = std::move(points);
    r.text = std::move(text);
    return r;
}

gfx::Vec3 v(float x, float y, float z)
{
    return gfx::Vec3(x, y, z);
}

// A plan with every record kind and every section.
ProjectPlan fullPlan()
{
    // Other tests search the encoded form of this plan for exact text, such as zoom="7.25" or the
    // two nerve point counts. A value changed here has to be changed in their replacements too.
    ProjectPlan p;
    p.interlocked = true;
    p.hasCrop = true;
    p.cropPercent = {1.5f, 98.25f, 2, 97, 3.125f, 96};
    // The accented letter checks that the path survives enciphering and deciphering as Unicode,
    // not just as ASCII.
    p.studyPath = QStringLiteral("/data/Case \u00e9/DICOMDIR");
    p.hasVolume = true;
    // The last coordinate has more digits than the file keeps: it is written as 12.3457, and the
    // round trip compares against that.
    p.volumeCentre = v(0.1f, -2.5f, 12.3456789f);
    p.volumeRotation = gfx::Quaternion(0.1f, 0.2f, 0.3f, 0.927f);
    p.zoom = 7.25f;
    PlanNerve n1;
    // Three points here and two in the second canal give each count a text of its own, so the
    // damage tests can alter one canal and leave the other alone.
    n1.volumePoints = {v(1, 2, 3), v(4, 5, 6), v(7, 8, 9.5f)};
    n1.panoPoints = {v(10, 20, 30), v(40, 50, 60), v(70, 80, 90)};
    n1.radius = 0.15f;
    PlanNerve n2;
    n2.volumePoints = {v(-1, -2, -3), v(-4, -5, -6)};
    n2.panoPoints = {v(1, 1, 1), v(2, 2, 2)};
    p.nerves = {n1, n2};
    p.curvePoints = {v(-3, 1, 0), v(0, 3, 0), v(3, 1, 0.5f)};
    p.curveThickness = 1.25f;
    PlanFixture f;
    f.index = 0;
    f.id = QStringLiteral("11");
    f.product = QStringLiteral("Alpha");
    f.platform = QStringLiteral("4.0");
    f.body = QStringLiteral("4.1");
    f.length = QStringLiteral("10.0");
    f.displayAbutment = 1;
    f.abutProduct = QStringLiteral("Straight");
    f.abutPlatform = QStringLiteral("4.0");
    f.abutAngle = QStringLiteral("15.0");
    f.abutLength = QStringLiteral("5.50");
    f.position = v(1, 2, 3);
    for (int k = 0; k < 12; ++k)
        f.rotation[size_t(k)] = 0.1f * float(k);
    f.xDir = v(1, 0, 0);
    f.yDir = v(0, 1, 0);
    f.zDir = v(0, 0, 1);
    f.abutmentPosition = v(0, 0, 1.2f);
    // The second fixture copies the first and differs only in index, tooth and the hidden
    // abutment, so a decoder that mixed the two up would show in those fields.
    PlanFixture g = f;
    g.index = 1;
    g.id = QStringLiteral("21");
    g.displayAbutment = 0;
    p.fixtures = {f, g};
    PlanCrown c;
    // Index and tooth match those of the second fixture.
    c.index = 1;
    c.id = QStringLiteral("21");
    c.lockCrown = 1;
    c.showCrown = 0;
    c.position = v(5, 6, 7);
    c.rotation = f.rotation;
    c.xDir = v(0, 1, 0);
    c.yDir = v(1, 0, 0);
    c.zDir = v(0, 0, -1);
    p.crowns = {c};
    // Angle brackets, an ampersand, quotes and a line break all have to be escaped or kept by the
    // writer; the round trip compares the text exactly.
    p.comment = QStringLiteral("Upper left: <two> fixtures & \"one\" crown\nsecond line");

    // The order must follow the numeric values of the kinds, 0 to 10, because the round trip
    // expects the record at position k to have kind k. The picks by number below rely on it as
    // well: all[6] is the four-point angle, all[7] the text and all[8] the distance.
    std::vector<PlanRecord> all = {
        rec(kMeasureArrow, {v(0, 0, 0), v(1, 1, 1)}),
        rec(kMeasureRect, {v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0)}),
        rec(kMeasureCircle, {v(2, 2, 2), v(3, 3, 3)}),
        rec(kMeasurePolygon, {v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 2, 0), v(-1, 1, 0)}),
        rec(kMeasureLines, {v(0, 0, 0), v(5, 5, 5)}),
        rec(kMeasureAngle3, {v(0, 0, 0), v(1, 0, 0), v(0, 1, 0)}),
        rec(kMeasureAngle4, {v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0)}),
        rec(kMeasureText, {v(4, 4, 0)}, QStringLiteral("apex & <canal>")),
        rec(kMeasureDistance, {v(0, 0, 0), v(0, 0, 1234567)}),
        rec(kMeasureDistance3D, {v(1, 2, 3), v(4, 5, 6)}),
        rec(kMeasureAngle3D, {v(1, 0, 0), v(0, 0, 0), v(0, 0, 1)}),
    };
    p.tabs[PlanTabMpr].present = true;
    // The second view holds two records, which gives the file a count of 2 for the damage tests to
    // falsify.
    p.tabs[PlanTabMpr].views = {{QStringLiteral("AxialView"), all},
                                {QStringLiteral("CoronalView"), {all[7], all[8]}}};
    p.tabs[PlanTabImplant].present = true;
    p.tabs[PlanTabImplant].views = {{QStringLiteral("PanoView"), {all[6]}},
                                    {QStringLiteral("CS1View"), {all[0], all[3]}}};
    p.tabs[PlanTabCross].present = true; // an empty tab is written as such
    return p;
}

// Passing true keeps the study path in the file. A plan without a path writes no path element, as
// the golden file shows.
QByteArray encode(const ProjectPlan& p)
{
    return EncodeProjectPlan(p, true);
}

} // namespace

// The exact bytes of a small project: element order, built names, number forms.
TEST(ProjectPlanCodec, GoldenFile)
{
    // Repeated for each locale because a decimal comma in the C library's number formatting would
    // write 0,1 and make the file unreadable elsewhere.
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        ProjectPlan p;
        p.hasVolume = true;
        // Covers the three number forms: 0.1 as it is, 12.3456789 cut to 12.3457, and 1234567
        // turned into 1.23457e+06 because it needs more than six digits.
        p.volumeCentre = v(0.1f, 12.3456789f, 1234567.0f);
        p.volumeRotation = gfx::Quaternion(0, 0, 0, 1);
        p.zoom = 100;
        PlanNerve n;
        n.volumePoints = {v(1, 2, 3)};
        n.panoPoints = {v(4, 5, 6)};
        n.radius = 0.1f;
        p.nerves = {n};
        p.curvePoints = {v(0.5f, 0, -1)};
        p.comment = QStringLiteral("c");
        p.tabs[PlanTabMpr].present = true;
        // A line profile takes position 0 but writes nothing: the text is record 1.
        p.tabs[PlanTabMpr].views = {
            {QStringLiteral("AxialView"), {PlanRecord(), rec(kMeasureText, {v(1, 2, 3)}, QStringLiteral("t"))}}};

        // Element and attribute names are part of the format, including the lower-case y in
        // pano_0_y, which must not be tidied. Parts the plan does not have, such as crop,
        // fixtures, crowns, curve thickness and the other tabs, write nothing. The count is 2
        // although one record is written, and the file ends without a line break.
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ProjectSaveData version=\"310000001\">\n"
            "    <Brimel>0</Brimel>\n"
            "    <Volume pos_0=\"0.1\" pos_1=\"12.3457\" pos_2=\"1.23457e+06\" rot_0=\"0\" rot_1=\"0\" rot_2=\"0\" "
            "rot_3=\"1\" zoom=\"100\"/>\n"
            "    <Nerve NervePointCount=\"1\" volume_0_X=\"1\" volume_0_Y=\"2\" volume_0_Z=\"3\" pano_0_X=\"4\" "
            "pano_0_y=\"5\" pano_0_Z=\"6\" NerveRadius=\"0.1\"/>\n"
            "    <Curve size=\"1\" pos0_0=\"0.5\" pos0_1=\"0\" pos0_2=\"-1\"/>\n"
            "    <Comment>c</Comment>\n"
            "    <MPRTab>\n"
            "        <AxialView>\n"
            "            <count>2</count>\n"
            "            <text>\n"
            "                <pos_1_0_0>1</pos_1_0_0>\n"
            "                <pos_1_0_1>2</pos_1_0_1>\n"
            "                <pos_1_0_2>3</pos_1_0_2>\n"
            "                <string>t</string>\n"
            "            </text>\n"
            "        </AxialView>\n"
            "    </MPRTab>\n"
            "</ProjectSaveData>";
        // Compared as std::string so that a failure prints both texts in readable form.
        EXPECT_EQ(QString::fromUtf8(encode(p)).toStdString(), QString::fromUtf8(expected).toStdString());
    }
}

TEST(ProjectPlanCodec, RoundTripKeepsEveryPartToSixDigits)
{
    for (const char* locale : kNumberLocales) {
        SET_NUMBER_LOCALE(locale);
        const ProjectPlan p = fullPlan();
        const QByteArray bytes = encode(p);
        ProjectPlan back;
        QString error;
        ASSERT_TRUE(DecodeProjectPlan(bytes, back, error)) << error.toStdString();

        // Equal to six significant digits is equal bytes once written again.
        EXPECT_EQ(encode(back).toStdString(), bytes.toStdString());

        EXPECT_EQ(back.studyPath, p.studyPath);
        EXPECT_TRUE(back.interlocked);
        EXPECT_TRUE(back.hasCrop);
        EXPECT_EQ(back.cropPercent, p.cropPercent);
        EXPECT_EQ(back.comment, p.comment);
        ASSERT_EQ(back.nerves.size(), 2u);
        EXPECT_EQ(back.nerves[0].panoPoints.size(), 3u);
        EXPECT_FLOAT_EQ(back.nerves[0].radius, 0.15f);
        EXPECT_EQ(back.curvePoints.size(), 3u);
        EXPECT_FLOAT_EQ(back.curveThickness, 1.25f);
        ASSERT_EQ(back.fixtures.size(), 2u);
        EXPECT_EQ(back.fixtures[1].displayAbutment, 0);
        EXPECT_EQ(back.fixtures[0].abutLength, QStringLiteral("5.50"));
        ASSERT_EQ(back.crowns.size(), 1u);
        EXPECT_EQ(back.crowns[0].lockCrown, 1);
        // The expected value is the six-digit one, not the constant set in fullPlan.
        EXPECT_FLOAT_EQ(back.volumeCentre.z, 12.3457f);
        ASSERT_EQ(back.tabs[PlanTabMpr].views.size(), 2u);
        const std::vector<PlanRecord>& axial = back.tabs[PlanTabMpr].views[0].records;
        ASSERT_EQ(axial.size(), 11u);
        // Proves both that no record was lost and that each returned to its own position, though
        // the file groups values under element names and not in one numbered list.
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(axial[size_t(k)].kind, k);
        EXPECT_EQ(axial[6].points.size(), 4u); // both lines of the four-point angle
        EXPECT_EQ(axial[7].text, QStringLiteral("apex & <canal>"));
        // A tab that was present but empty must come back as present; taking it for absent would
        // lose that difference at the next save.
        EXPECT_TRUE(back.tabs[PlanTabCross].present);
        EXPECT_TRUE(back.tabs[PlanTabCross].views.empty());
    }
}

TEST(ProjectPlanCodec, ExportCopyLeavesThePathOut)
{
    // With false the path element is left out entirely, not written empty, and the remaining parts
    // decode as usual.
    const QByteArray bytes = EncodeProjectPlan(fullPlan(), false);
    EXPECT_FALSE(bytes.contains("<path>"));
    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(bytes, back, error)) << error.toStdString();
    EXPECT_TRUE(back.studyPath.isEmpty());
    EXPECT_TRUE(back.hasVolume);
}

TEST(ProjectPlanCodec, EarlierFilesStillRead)
{
    // Tolerances files of earlier versions rely on: missing values read 0,
    // flags above 1 read 1, curves of size 1 or 1000 are passed over, an
    // unknown element is skipped, and positions of unwritten records stay.
    const QByteArray bytes =
        "<?xml version=\"1.0\"?><ProjectSaveData version=\"1\"><Brimel>0</Brimel>"
        "<Curve size=\"1000\" pos0_0=\"1\"/>"
        "<Fixture index=\"0\" info_ID=\"40\" info_DisplayAbut=\"2\"/>"
        "<Crown indexCrown=\"3\" crown_LockCrown=\"-1\" crown_ShowCrown=\"7\"/>"
        "<Future thing=\"1\"><x/></Future>"
        "<MPRTab><AxialView><count>3</count><distance><pos_2_0_0>1</pos_2_0_0><pos_2_0_1>2</pos_2_0_1>"
        "<pos_2_0_2>3</pos_2_0_2><pos_2_1_0>4</pos_2_1_0><pos_2_1_1/><pos_2_1_2>6</pos_2_1_2></distance>"
        "</AxialView></MPRTab></ProjectSaveData>";
    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(bytes, back, error)) << error.toStdString();
    // The curve names a first coordinate but declares 1000 points, so it is dropped as a whole and
    // the file is still accepted.
    EXPECT_TRUE(back.curvePoints.empty());
    ASSERT_EQ(back.fixtures.size(), 1u);
    // The file says 2, and a flag above 1 reads as 1.
    EXPECT_EQ(back.fixtures[0].displayAbutment, 1);
    EXPECT_EQ(back.fixtures[0].id, QStringLiteral("40"));
    // The element has no position at all, so each coordinate falls back to 0.
    EXPECT_EQ(back.fixtures[0].position, gfx::Vec3());
    ASSERT_EQ(back.crowns.size(), 1u);
    EXPECT_EQ(back.crowns[0].index, 3);
    // Flags are brought into 0 or 1 from both sides: -1 reads as 0 here, and the 7 of showCrown
    // reads as 1.
    EXPECT_EQ(back.crowns[0].lockCrown, 0);
    EXPECT_EQ(back.crowns[0].showCrown, 1);
    const std::vector<PlanRecord>& axial = back.tabs[PlanTabMpr].views.at(0).records;
    // The count of 3 sets the length, and the only record written is at position 2. Positions 0
    // and 1 are filled with line-profile placeholders, so the distance keeps its number.
    ASSERT_EQ(axial.size(), 3u);
    EXPECT_EQ(axial[0].kind, kMeasureLineProfile);
    EXPECT_EQ(axial[2].kind, kMeasureDistance);
    // The middle coordinate is an empty element, pos_2_1_1, and reads 0. An empty element is
    // accepted, whereas one left out altogether is refused by the damage test.
    EXPECT_EQ(axial[2].points[1], v(4, 0, 6));

    // A curve without its band thickness (every file before it was kept):
    // read, with no thickness of its own.
    const QByteArray curve = "<?xml version=\"1.0\"?><ProjectSaveData version=\"1\">"
                             "<Curve size=\"2\" pos0_0=\"1\" pos0_1=\"2\" pos0_2=\"0\" pos1_0=\"3\" pos1_1=\"2\" "
                             "pos1_2=\"0\"/></ProjectSaveData>";
    ProjectPlan old;
    ASSERT_TRUE(DecodeProjectPlan(curve, old, error)) << error.toStdString();
    EXPECT_EQ(old.curvePoints.size(), 2u);
    // Zero stands for "no thickness stored". The encoder leaves the attribute out in that case, so
    // saving such a file again does not invent a value.
    EXPECT_EQ(old.curveThickness, 0.0f);
    EXPECT_FALSE(EncodeProjectPlan(old, true).contains("thickness"));
}

TEST(ProjectPlanCodec, EveryCutOfASmallProjectIsRefused)
{
    ProjectPlan p = fullPlan();
    // The plan is cut down because the loop decodes once for every byte of the file; the full plan
    // would make it much slower.
    p.nerves.resize(1);
    p.tabs[PlanTabMpr].views.resize(1);
    p.tabs[PlanTabMpr].views[0].records.resize(3);
    p.tabs[PlanTabImplant] = PlanTab();
    const QByteArray bytes = encode(p);
    ProjectPlan before = fullPlan();
    const QByteArray snapshot = encode(before);
    // Runs from no bytes at all to all but the last one. Even the last cut is damage, because the
    // file ends in the closing bracket of its root and not in a line break that could be lost
    // without harm.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        QString error;
        EXPECT_FALSE(DecodeProjectPlan(bytes.left(cut), before, error)) << "cut at " << cut;
        EXPECT_FALSE(error.isEmpty()) << "cut at " << cut;
    }
    // The same plan was handed to every failed decode, so one comparison here shows that none of
    // them left a partial result in it.
    EXPECT_EQ(encode(before), snapshot);
}

TEST(ProjectPlanCodec, DamagedInputsAreRefusedWithTheirFault)
{
    const QByteArray good = encode(fullPlan());
    const int pathStart = good.indexOf("<path>");
    const int pathEnd = good.indexOf("</path>");
    // indexOf gives -1 when the text is not found, and the replacement below would then work on a
    // meaningless range.
    ASSERT_GT(pathStart, 0);
    QByteArray badCipher = good;
    // Replaces the opening tag and the path's content but not the closing tag, so the XML stays
    // well formed and the refusal has to come from deciphering.
    badCipher.replace(pathStart, pathEnd - pathStart, "<path>bm90IGEgY2lwaGVy");

    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* fault; // a piece of the error text
    };
    // Each occurrence of the text is replaced, which keeps start and end tags in step when the
    // root is renamed. The check that the text exists stops a case from passing on unchanged bytes
    // after fullPlan was edited.
    auto replaced = [&](const char* from, const char* to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from;
        b.replace(from, to);
        return b;
    };
    // Each case is expected to fail for its own reason, so the error text is checked and not just
    // the refusal. The value 1e300 fits a double but not a float, whose largest value is about
    // 3.4e38, so it has to be caught on narrowing. Taking out all three coordinates of the arrow's
    // second point leaves one point where 2 belong, while taking out only the x leaves a y without
    // it and is reported as out of order.
    const Case cases[] = {
        {"broken tag", replaced("<Comment>", "<Comment"), "damaged"},
        {"mismatched end tag", replaced("</Comment>", "</Coment>"), "damaged"},
        {"count above its records", replaced("<count>2</count>", "<count>1</count>"), "count"},
        {"nerve count beyond its values", replaced("NervePointCount=\"2\"", "NervePointCount=\"900000000\""),
         "nerve"},
        {"nerve values beyond its count", replaced("NervePointCount=\"3\"", "NervePointCount=\"2\""), "nerve"},
        {"NaN attribute", replaced("zoom=\"7.25\"", "zoom=\"nan\""), "finite"},
        {"infinite text", replaced("<pos_0_1_0>1</pos_0_1_0>", "<pos_0_1_0>inf</pos_0_1_0>"), "finite"},
        {"overflowing float", replaced("zoom=\"7.25\"", "zoom=\"1e300\""), "finite"},
        {"not a number", replaced("zoom=\"7.25\"", "zoom=\"seven\""), "not a number"},
        {"record short of its kind",
         replaced("<pos_0_1_0>1</pos_0_1_0>", "").replace("<pos_0_1_1>1</pos_0_1_1>", "").replace(
             "<pos_0_1_2>1</pos_0_1_2>", ""),
         "1 points where 2 belong"},
        {"coordinate missing", replaced("<pos_0_1_0>1</pos_0_1_0>", ""), "out of order"},
        {"polygon count mismatch", replaced("<control_point>5</control_point>", "<control_point>6</control_point>"),
         "points"},
        {"unknown record", replaced("<circle>", "<ellipse>").replace("</circle>", "</ellipse>"), "unknown"},
        {"foreign root", replaced("ProjectSaveData", "ReportData"), "not a project"},
        {"newer version", replaced("version=\"310000001\"", "version=\"310000002\""), "another version"},
        {"version not a number", replaced("version=\"310000001\"", "version=\"3.1\""), "another version"},
        {"version missing", replaced(" version=\"310000001\"", ""), "another version"},
        {"bad cipher", badCipher, "decipher"},
        {"document type", replaced("<ProjectSaveData", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><ProjectSaveData"),
         "document type"},
        {"second root", good + "<ProjectSaveData version=\"1\"/>", "damaged"},
        {"empty", QByteArray(), "cut off"},
    };
    // The changed comment sets this plan apart from the one the damaged bytes were made from, so a
    // decode that copied anything over would show in the snapshot.
    ProjectPlan before = fullPlan();
    before.comment = QStringLiteral("untouched");
    const QByteArray snapshot = encode(before);
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(DecodeProjectPlan(c.bytes, before, error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.fault), Qt::CaseInsensitive))
            << c.what << ": " << error.toStdString();
    }
    EXPECT_EQ(encode(before), snapshot);
}

TEST(ProjectPlanCodec, OversizedInputIsRefusedBeforeParsing)
{
    // One byte above the limit, and all spaces. If the parser ran first, it would complain about
    // the content; the word "larger" shows that the size was checked before it.
    QByteArray huge(int(kProjectFileMaxBytes) + 1, ' ');
    ProjectPlan p;
    QString error;
    EXPECT_FALSE(DecodeProjectPlan(huge, p, error));
    EXPECT_TRUE(error.contains(QLatin1String("larger")));
}

TEST(ProjectPlanCodec, TextsTheUserTypedCannotBreakTheFile)
{
    ProjectPlan p;
    // The control characters are cut off from the letters by splitting the literal, since "b" and
    // "c" are hex digits and would join the escape. The rest imitates the end of the comment
    // followed by a crop element.
    p.comment = QStringLiteral("a\x01" "b\x1f" "c</Comment><Crop axial_0=\"1\"/>");
    p.tabs[PlanTabMpr].present = true;
    p.tabs[PlanTabMpr].views = {{QStringLiteral("AxialView"), {rec(kMeasureText, {v(0, 0, 0)}, "x\x02y")}}};
    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(encode(p), back, error)) << error.toStdString();
    // Control characters are dropped, because XML 1.0 has no way to hold them, not even escaped.
    // The markup comes back as plain text.
    EXPECT_EQ(back.comment, QStringLiteral("abc</Comment><Crop axial_0=\"1\"/>"));
    // Had the text been written unescaped, the decoder would have met a real Crop element and set
    // this flag.
    EXPECT_FALSE(back.hasCrop);
    EXPECT_EQ(back.tabs[PlanTabMpr].views[0].records[0].text, QStringLiteral("xy"));
}

TEST(ProjectPlanCodec, RecordsConvertBothWays)
{
    MeasurementRecord angle4;
    angle4.m_nKind = kMeasureAngle4;
    // A four-point angle keeps its two lines in separate lists of two. The plan record joins them,
    // first line then second, so m_points2[1] becomes points[3], and the way back splits them
    // again.
    angle4.m_angle4.m_points.resize(2);
    angle4.m_angle4.m_points2.resize(2);
    angle4.m_angle4.m_points2[1].m_vPos = v(9, 9, 9);
    const PlanRecord p = ToPlanRecord(angle4);
    ASSERT_EQ(p.kind, kMeasureAngle4);
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_EQ(p.points[3], v(9, 9, 9));
    MeasurementRecord back;
    ASSERT_TRUE(FromPlanRecord(p, back));
    EXPECT_EQ(back.m_angle4.m_points2[1].m_vPos, v(9, 9, 9));

    // An unfinished record (one point of a distance) and a line profile keep
    // their position but nothing else.
    MeasurementRecord unfinished;
    unfinished.m_nKind = kMeasureDistance;
    unfinished.m_distance.m_points.resize(1);
    // The kind changes to the one that writes nothing but still counts, so the records after it
    // keep their positions in the file.
    EXPECT_EQ(ToPlanRecord(unfinished).kind, kMeasureLineProfile);
    MeasurementRecord profile;
    profile.m_nKind = kMeasureLineProfile;
    // False tells the caller that there is nothing to restore at this position.
    EXPECT_FALSE(FromPlanRecord(ToPlanRecord(profile), back));
}

// A loaded measurement's label stands beside its own points, where its tool
// leaves it when finished; labels of different measurements do not pile up
// on one spot.
TEST(ProjectPlanCodec, LoadedLabelsStandBesideTheirMeasurement)
{
    // Where the label belongs depends on the kind: a distance and a three-point angle use their
    // last point, a rectangle its second corner and a polyline its first point. The points are
    // chosen so that these four places differ from each other.
    const struct
    {
        int kind;
        std::vector<gfx::Vec3> points;
        gfx::Vec3 label;
    } cases[] = {
        {kMeasureDistance, {v(1, 2, 0), v(3, 4, 0)}, v(3, 4, 0)},
        {kMeasureRect, {v(-2, -2, 0), v(2, -2, 0), v(2, 1, 0), v(-2, 1, 0)}, v(2, -2, 0)},
        {kMeasureLines, {v(5, 5, 0), v(6, 7, 0), v(8, 5, 0)}, v(5, 5, 0)},
        {kMeasureAngle3, {v(0, 3, 0), v(1, 3, 0), v(1, 5, 0)}, v(1, 5, 0)},
    };
    std::vector<gfx::Vec3> labels;
    for (const auto& c : cases) {
        MeasurementRecord r;
        ASSERT_TRUE(FromPlanRecord(rec(c.kind, c.points), r)) << c.kind;
        // Each kind keeps its points and label in its own member of the record, so the label has
        // to be read from the member that fits the kind.
        const gfx::Vec3 label = c.kind == kMeasureDistance ? r.m_distance.m_vLabelPos
                                : c.kind == kMeasureRect   ? r.m_rect.m_vLabelPos
                                : c.kind == kMeasureLines  ? r.m_lines.m_vLabelPos
                                                           : r.m_angle.m_vLabelPos;
        EXPECT_EQ(label, c.label) << "kind " << c.kind;
        // Compares with the labels of all earlier cases. A loader that left every label at the
        // origin would fail here as well as in the check above.
        for (const gfx::Vec3& other : labels)
            EXPECT_NE(label, other) << "kind " << c.kind;
        labels.push_back(label);
    }
    // A polyline saved without points still loads, its label left alone.
    MeasurementRecord empty;
    // With no first point to stand at, the label stays at its default and the record is still
    // accepted.
    EXPECT_TRUE(FromPlanRecord(rec(kMeasureLines, {}), empty));
    EXPECT_EQ(empty.m_lines.m_vLabelPos, v(0, 0, 0));
}

// Without the work spaces (headless) the canals still come back drawn, and
// every part that needs a work space is named instead of the load saying
// it is complete.
TEST(ProjectPlanApply, WithoutWorkSpacesEveryPartLeftOutIsNamed)
{
    ProjectPlan plan;
    PlanNerve nerve;
    nerve.volumePoints = {v(0, 0, 0), v(1, 0, 0), v(2, 1, 0)};
    nerve.panoPoints = {v(0, 0, 0), v(1, 0, 0), v(2, 0, 1)};
    nerve.radius = 0.1f;
    plan.nerves.push_back(nerve);
    PlanFixture fixture;
    fixture.index = 0;
    fixture.id = QStringLiteral("3");
    fixture.product = QStringLiteral("Corvale");
    plan.fixtures.push_back(fixture);
    PlanCrown crown;
    crown.index = 0;
    crown.id = QStringLiteral("2");
    plan.crowns.push_back(crown);
    PlanView pano;
    pano.name = QStringLiteral("PanoView");
    pano.records.push_back(rec(kMeasureDistance, {v(0, 0, 0), v(1, 0, 0)}));
    // Placeholders must not be counted among the lost measurements: this view holds two records,
    // but the message speaks of 1.
    pano.records.push_back(PlanRecord()); // a slot the file counts but keeps nothing in
    plan.tabs[PlanTabImplant].views.push_back(pano);

    solvaneApp app;
    // Leaves an undo history of three steps from before the load, so that the checks at the end
    // can show it being emptied and its cursor returned to 0.
    app.m_vecNerveHistory.resize(3);
    app.m_nNerveHistoryCursor = 3;
    QStringList missing;
    EXPECT_FALSE(ApplyPlanParts(plan, app, PlanWorkspaces(), missing));
    // One entry for each part left out, in the order fixtures, crowns, measurements. Only the
    // beginning of each text is compared, so what follows it may be worded freely.
    ASSERT_EQ(missing.size(), 3) << missing.join('|').toStdString();
    EXPECT_TRUE(missing[0].startsWith("fixture 0 (tooth 3, Corvale)"));
    EXPECT_TRUE(missing[1].startsWith("crown 0 (tooth 2)"));
    EXPECT_TRUE(missing[2].startsWith("1 measurement(s) of the panorama view PanoView"));

    ASSERT_EQ(app.m_vecNerves.size(), 1u);
    const NerveCanal& canal = app.m_vecNerves[0];
    // Three points make two spans, 159 samples in all.
    EXPECT_EQ(canal.m_samples.size(), 80u + 79u);
    // The tube is built around the inner samples, leaving out the two ends: 159 samples give 157
    // times 324 entries, or 50,868.
    EXPECT_EQ(canal.m_tube.size(), (canal.m_samples.size() - 2) * 324);
    EXPECT_EQ(canal.m_panoTube.size(), (canal.m_panoSamples.size() - 2) * 324);
    EXPECT_TRUE(app.m_vecNerveHistory.empty());
    EXPECT_EQ(app.m_nNerveHistoryCursor, 0);
    // A fixture that can't be placed is reported and not kept half built in the list.
    EXPECT_TRUE(app.m_vecFixtures.empty());
}

namespace {

// A project holding only the given elements.
QByteArray projectOf(const QByteArray& body)
{
    // The version equals the one the encoder writes, so a refusal comes from the body and not from
    // the version check. The body is inserted as it is, without escaping.
    return "<?xml version=\"1.0\"?>\n<ProjectSaveData version=\"310000001\">\n" + body + "\n</ProjectSaveData>";
}

// The number of points written and the number declared are separate, so a test can make the two
// disagree. Each point brings six values, and the element adds its count and radius: 2,001 points
// make 12,008 attributes.
QByteArray nerveElement(int points, int declared)
{
    QByteArray e = "<Nerve NervePointCount=\"" + QByteArray::number(declared) + "\"";
    for (int i = 0; i < points; ++i) {
        const QByteArray n = QByteArray::number(i);
        e += " volume_" + n + "_X=\"1\" volume_" + n + "_Y=\"2\" volume_" + n + "_Z=\"3\" pano_" + n + "_X=\"4\" pano_" + n
            + "_y=\"5\" pano_" + n + "_Z=\"6\"";
    }
    return e + " NerveRadius=\"0.1\"/>";
}

QByteArray manyAttributes(const char* element, int count)
{
    QByteArray e = "<" + QByteArray(element);
    // Numbering the names keeps them distinct; XML does not allow an attribute name twice in one
    // element, and the parser would refuse the file for that instead.
    for (int i = 0; i < count; ++i)
        e += " a" + QByteArray::number(i) + "=\"1\"";
    return e + "/>";
}

} // namespace

// Counts far beyond any plan: each is refused with what it exceeds, before
// the reader (or what is built from it) spends time or memory on them.
TEST(ProjectPlanCodec, CountsBeyondAnyPlanAreRefusedWithTheirLimit)
{
    const QByteArray fixture = "<Fixture index=\"0\" info_ID=\"11\"/>";
    const QByteArray crown = "<Crown indexCrown=\"0\" crown_ID=\"11\"/>";
    // Exactly the largest count one view may declare, so a single list passes and only eleven
    // together, 110,000 records, exceed the limit for the whole file.
    const QByteArray bigList = "<AxialView><count>10000</count></AxialView>";
    // The sizes are chosen to reach one limit at a time. The canal of 2,001 points has 12,008
    // values, below the 12,016 an element may hold, so it is stopped by the point limit; 50,000
    // points exceed the value limit first. Thirty elements of 12,000 values each pass on their own
    // and fail only as a sum. The byte arrays with zero bytes give their lengths, 22 and 10,
    // because a plain literal would end at the first zero.
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* fault;
    } cases[] = {
        {"a canal of 50,000 points", projectOf(nerveElement(50000, 50000)), "\"Nerve\" holds more than 12016 values"},
        {"a canal of 2,001 points", projectOf(nerveElement(2001, 2001)), "2001 points, more than the 2000"},
        {"a canal declaring 2,001 points", projectOf(nerveElement(3, 2001)), "2001 points"},
        {"17 canals", projectOf(nerveElement(2, 2).repeated(17)), "more than 16 nerve canals"},
        {"65 fixtures", projectOf(fixture.repeated(65)), "more than 64 fixtures"},
        {"65 crowns", projectOf(fixture + crown.repeated(65)), "more than 64 crowns"},
        {"150,000 attributes on an unknown element", projectOf(manyAttributes("Unknown", 150000)),
         "\"Unknown\" holds more than 12016 values"},
        {"thirty large unknown elements", projectOf(manyAttributes("Unknown", 12000).repeated(30)),
         "more values than any file"},
        {"a view list of 10,001", projectOf("<MPRTab><AxialView><count>10001</count></AxialView></MPRTab>"),
         "count \"10001\""},
        {"view lists of 110,000 together", projectOf("<MPRTab>" + bigList.repeated(11) + "</MPRTab>"),
         "more than 100000 records"},
        {"a zero byte", projectOf(QByteArray("<Comment>a\0b</Comment>", 22)), "zero byte"},
        {"UTF-16 text", QByteArray("\xff\xfe<\0P\0/\0>\0", 10), "zero byte"},
    };
    ProjectPlan before = fullPlan();
    const QByteArray snapshot = encode(before);
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(DecodeProjectPlan(c.bytes, before, error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.fault))) << c.what << ": " << error.toStdString();
    }
    EXPECT_EQ(encode(before), snapshot);
}

// A plan as a clinician makes it, with canals of a few hundred points and one
// at the largest size a canal may have: every part comes back, and the canals
// are built with tubes that grow with their points.
TEST(ProjectPlanCodec, APlanWithLongCanalsRoundTripsAndBuildsItsTubes)
{
    ProjectPlan p = fullPlan();
    p.nerves.clear();
    // Two canals of ordinary length and one of exactly 2,000 points, the most that is accepted;
    // one point more is refused in the test above.
    for (int points : {300, 450, 2000}) {
        PlanNerve n;
        for (int i = 0; i < points; ++i) {
            // Quarter steps print exactly in six digits.
            n.volumePoints.push_back(v(0.25f * float(i), 0.5f * float(i % 7), -3.75f));
            n.panoPoints.push_back(v(0.25f * float(i), -1.5f, 0.125f * float(i % 5)));
        }
        n.radius = 0.125f;
        p.nerves.push_back(n);
    }
    p.curvePoints.clear();
    // 999 is the longest curve that is read back, since a size of 1000 is passed over. Its
    // coordinates are quarter and half steps as well, so they can be compared exactly.
    for (int i = 0; i < 999; ++i)
        p.curvePoints.push_back(v(0.5f * float(i) - 200.0f, 0.25f * float(i % 40), 1.5f));

    ProjectPlan back;
    QString error;
    ASSERT_TRUE(DecodeProjectPlan(encode(p), back, error)) << error.toStdString();
    ASSERT_EQ(back.nerves.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.nerves[k].radius, 0.125f);
        ASSERT_EQ(back.nerves[k].volumePoints.size(), p.nerves[k].volumePoints.size());
        for (size_t i = 0; i < p.nerves[k].volumePoints.size(); ++i) {
            // Exact comparison is possible because the values survive both six digits and binary:
            // the largest x is 0.25 times 1999, or 499.75.
            EXPECT_EQ(back.nerves[k].volumePoints[i], p.nerves[k].volumePoints[i]) << k << " " << i;
            EXPECT_EQ(back.nerves[k].panoPoints[i], p.nerves[k].panoPoints[i]) << k << " " << i;
        }
    }
    ASSERT_EQ(back.curvePoints.size(), 999u);
    EXPECT_EQ(back.curvePoints[998], p.curvePoints[998]);
    EXPECT_EQ(back.fixtures.size(), 2u);
    EXPECT_EQ(back.crowns.size(), 1u);
    EXPECT_EQ(encode(back), encode(p));

    solvaneApp app;
    QStringList missing;
    // The result is ignored on purpose: without work spaces the fixtures, crowns and measurements
    // are reported as left out, and only the canals matter here.
    ApplyPlanParts(back, app, PlanWorkspaces(), missing);
    ASSERT_EQ(app.m_vecNerves.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const NerveCanal& canal = app.m_vecNerves[k];
        const size_t points = p.nerves[k].volumePoints.size();
        // At least one sample a point, at most 2,000 or one a point.
        EXPECT_GE(canal.m_samples.size(), points) << k;
        // For 300 and 450 points the ceiling is 2,000 samples. For the 2,000-point canal both
        // bounds meet, so it must have exactly one sample a point.
        EXPECT_LE(canal.m_samples.size(), std::max<size_t>(2000, points)) << k;
        // The size depends on the samples and not on the points, so the cap on samples also bounds
        // the memory a long canal takes.
        EXPECT_EQ(canal.m_tube.size(), (canal.m_samples.size() - 2) * 324) << k;
        EXPECT_EQ(canal.m_panoTube.size(), (canal.m_panoSamples.size() - 2) * 324) << k;
        // The samples run from the first point to the last.
        EXPECT_LT(gfx::Vec3Length(canal.m_samples.front() - p.nerves[k].volumePoints.front()), 1e-4f) << k;
        // A small tolerance is allowed because the samples are computed from the points and may
        // differ in the last digits.
        EXPECT_LT(gfx::Vec3Length(canal.m_samples.back() - p.nerves[k].volumePoints.back()), 1e-4f) << k;
    }
}
