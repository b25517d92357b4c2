/*
 * Checks the numbers an implant's parts are seated by: the offsets of abutment and crown, the
 * implant's height, the tooth number an index gives, and the catalogue entry a record matches. The
 * tests share no state; they fill info records, whose measures are texts in millimetres, and
 * compare the results with worked cases. Lengths come back in units of 10 mm, so "10.0" gives 1.0.
 */
#include <gtest/gtest.h>

#include <set>

#include "Views/Implant/ImplantSeat.h"

namespace {

AbutmentInfo Abutment(const char* angle, const char* platform, const char* length = "5.50",
                      const char* under = "1.00")
{
    AbutmentInfo a;
    a.m_strAngle = angle;
    a.m_strPlatform = platform;
    a.m_strLength = length;
    a.m_strUnderLength = under;
    return a;
}

} // namespace

TEST(ImplantSeat, AbutmentTiltOffsets)
{
    // The last three rows share platform 5.0, so the angle alone makes their difference: an empty
    // angle counts like "0.0", a negative one gives no shift. The steps don't lie on a straight
    // line: 17 degrees gives 0.08, where a line from 15 to 25 would give 0.06.
    struct Case { const char* angle; const char* platform; float x; } cases[] = {
        {"15.0", "4.5", 0.05f}, {"25.0", "4.0", 0.1f}, {"17.0", "4.8", 0.08f}, {"0.0", "5.0", 0.01f},
        {"-5.0", "5.0", 0.0f}, {"", "5.0", 0.01f},
    };
    FixtureInfo f;
    for (const Case& c : cases)
        EXPECT_NEAR(ImplantSeat::AbutmentOffset(f, Abutment(c.angle, c.platform)).x, c.x, 1e-6) << c.angle;
}

TEST(ImplantSeat, SeatHeightsCountGingivalHeightForTwoLinesOnly)
{
    // For the two named lines the GH of 2.0 mm adds 0.2 to the height and to the crown's seat, and
    // half of that, 0.1, to the abutment's. The match is case sensitive: "nalvest" gets no
    // addition.
    struct Case { const char* product; float abutmentZ, crownZ, height; } cases[] = {
        {"Nalvest", 0.475f, 0.95f, 1.2f}, {"Parvel2", 0.475f, 0.95f, 1.2f}, {"Other", 0.375f, 0.75f, 1.0f},
        {"nalvest", 0.375f, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        FixtureInfo f;
        f.m_strProduct = c.product;
        f.m_strGH = "2.0";
        f.m_strLength = "10.0";
        const AbutmentInfo a = Abutment("0.0", "4.0");
        EXPECT_NEAR(ImplantSeat::AbutmentOffset(f, a).z, c.abutmentZ, 1e-6) << c.product;
        EXPECT_NEAR(ImplantSeat::CrownOffset(f, a).z, c.crownZ, 1e-6) << c.product;
        EXPECT_EQ(ImplantSeat::CrownOffset(f, a).x, 0.0f);
        EXPECT_NEAR(ImplantSeat::ImplantHeight(f), c.height, 1e-6) << c.product;
    }
}

TEST(ImplantSeat, ToothNumbersAndStandardFdi)
{
    // Upper indices are shifted by 2 and lower ones by 4, so 13 gives 15 and 14 gives 18: numbers
    // 16 and 17 are skipped.
    struct Case { int index; bool upper; int tooth; const char* fdi; } cases[] = {
        {0, true, 2, "17"},   {6, true, 8, "11"},   {7, true, 9, "21"},   {13, true, 15, "27"},
        {14, false, 18, "37"}, {20, false, 24, "31"}, {21, false, 25, "41"}, {27, false, 31, "47"},
    };
    for (const Case& c : cases) {
        const int n = ImplantSeat::ToothNumber(c.index, c.upper);
        EXPECT_EQ(n, c.tooth);
        EXPECT_EQ(ImplantSeat::DisplayedToothNumber(n, "FDI"), c.fdi) << n;
        EXPECT_EQ(ImplantSeat::DisplayedToothNumber(n, "UNS"), QString::number(c.tooth));
    }
    // Wisdom teeth, and 0 for no tooth, have no FDI number here and show as "0".
    for (int n : {0, 1, 16, 17, 32})
        EXPECT_EQ(ImplantSeat::DisplayedToothNumber(n, "FDI"), "0") << n;
    // Each FDI number is given once.
    std::set<int> seen;
    for (int n = 1; n <= 32; ++n)
        if (int f = ImplantSeat::FdiNumber(n)) {
            EXPECT_TRUE(seen.insert(f).second) << f;
        }
    // 32 teeth less the four wisdom teeth, which return 0 and never enter the set.
    EXPECT_EQ(seen.size(), 28u);
}

TEST(ImplantSeat, CatalogueLookupsMatchTextsAndTakeTheLastEntry)
{
    std::vector<FixtureInfo> fixtures(3);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        fixtures[i].m_strProduct = "Nalvest";
        fixtures[i].m_strPlatform = "4.0";
        fixtures[i].m_strBody = "4.5";
        fixtures[i].m_strLength = i == 1 ? "8.5" : "10.0";
        fixtures[i].m_strFilePath = QString("f%1").arg(i);
    }
    // Entries 0 and 2 differ only in file path, which the lookup ignores, so a copy of entry 0
    // finds the later one, 2.
    FixtureInfo key = fixtures[0];
    EXPECT_EQ(ImplantSeat::FindFixture(fixtures, key), 2);
    key.m_strLength = "10"; // texts, not numbers
    EXPECT_EQ(ImplantSeat::FindFixture(fixtures, key), -1);

    std::vector<AbutmentInfo> abutments(2);
    abutments[0].m_strAngle = "15.0";
    abutments[1].m_strAngle = "25.0";
    AbutmentInfo a;
    a.m_strAngle = "25.0";
    EXPECT_EQ(ImplantSeat::FindAbutment(abutments, a), 1);
    a.m_strAngle = "17.0";
    EXPECT_EQ(ImplantSeat::FindAbutment(abutments, a), -1);

    std::vector<CrownInfo> crowns(3);
    crowns[0].m_strID = "9";
    crowns[1].m_strID = "9";
    crowns[2].m_strID = "10";
    CrownInfo c;
    c.m_strID = "9";
    EXPECT_EQ(ImplantSeat::FindCrown(crowns, c), 1);
    c.m_strID = "40";
    EXPECT_EQ(ImplantSeat::FindCrown(crowns, c), -1);
}
