// The implant chooser lists built from a small catalogue.
#include <gtest/gtest.h>

#include "Views/Panorama/CatalogueCombos.h"

using namespace CatalogueCombos;

namespace {

// Fills the four texts the fixture lists are built from; the other fields of the record keep their
// defaults.
FixtureInfo Record(const char* product, const char* platform, const char* body, const char* length)
{
    FixtureInfo f;
    f.m_strProduct = QString::fromLatin1(product);
    f.m_strPlatform = QString::fromLatin1(platform);
    f.m_strBody = QString::fromLatin1(body);
    f.m_strLength = QString::fromLatin1(length);
    return f;
}

// A product that comes back after another one, two bodies with their own lengths.
const std::vector<FixtureInfo> kCatalogue = {
    Record("Alpha", "4.0", "3.5", "8.5"),  Record("Alpha", "4.0", "4.0", "10.0"),
    Record("Alpha", "4.5", "4.5", "11.5"), Record("Beta", "3.5", "3.3", "7.0"),
    Record("Alpha", "4.0", "3.5", "13.0"),
};

} // namespace

// Products are listed once per run of equal names, so Alpha stands before and after Beta. Index 0,
// 0 means Alpha on platform 4.0; its records give 8.5, 10.0 and 13.0, although 10.0 belongs to
// another body than the other two.
TEST(CatalogueCombos, StoredIndicesListProductsByRunAndLengthsUnnarrowedByBody)
{
    const FixtureLists l = ForStoredIndices(kCatalogue, 0, 0);
    EXPECT_EQ(l.company, QStringList{QStringLiteral("Velmora")});
    EXPECT_EQ(l.product, (QStringList{"Alpha", "Beta", "Alpha"}));
    EXPECT_EQ(l.platform, (QStringList{"4.0", "4.5"}));
    EXPECT_EQ(l.body, (QStringList{"3.5", "4.0"}));
    EXPECT_EQ(l.length, (QStringList{"8.5", "10.0", "13.0"}));

    // Product index 7 lies past the three entries, so the lists that depend on a product come back
    // empty.
    const FixtureLists none = ForStoredIndices(kCatalogue, 7, 0);
    EXPECT_TRUE(none.platform.isEmpty());
    EXPECT_TRUE(none.length.isEmpty());
}

// Here a name that comes back is not listed again. Body 3.5 also narrows the lengths: 10.0 drops
// out, because the one record with it has body 4.0.
TEST(CatalogueCombos, AroundAFixtureEveryLevelNarrows)
{
    const FixtureLists l = ForFixture(kCatalogue, Record("Alpha", "4.0", "3.5", "8.5"));
    EXPECT_EQ(l.product, (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(l.platform, (QStringList{"4.0", "4.5"}));
    EXPECT_EQ(l.body, (QStringList{"3.5", "4.0"}));
    EXPECT_EQ(l.length, (QStringList{"8.5", "13.0"}));
}

TEST(CatalogueCombos, UsableAbutmentLinesReadNumbersAndCountOthersAsZero)
{
    // Each piece between commas gives one number, so "7,,9" keeps its middle place as 0. Hex text
    // such as "0x1F" is not read as 31.
    const struct
    {
        const char* text;
        std::vector<int> lines;
    } table[] = {
        {"", {}}, {"12", {12}}, {"3,17,5", {3, 17, 5}}, {"x,4", {0, 4}}, {"7,,9", {7, 0, 9}}, {"0x1F", {0}},
    };
    for (const auto& row : table)
        EXPECT_EQ(UsableAbutmentLines(QString::fromLatin1(row.text)), row.lines) << row.text;
}

namespace {

AbutmentInfo Abutment(const char* product, const char* line, const char* platform, const char* angle,
                      const char* length)
{
    AbutmentInfo a;
    a.m_strProduct = QString::fromLatin1(product);
    a.m_strProductLineID = QString::fromLatin1(line);
    a.m_strPlatform = QString::fromLatin1(platform);
    a.m_strAngle = QString::fromLatin1(angle);
    a.m_strLength = QString::fromLatin1(length);
    return a;
}

// Straight comes back on platform 4.5 after Angled and Healing, which tells a list built by runs
// from one built by distinct names.
const std::vector<AbutmentInfo> kAbutments = {
    Abutment("Straight", "1", "4.0", "0.0", "5.00"),  Abutment("Straight", "1", "4.0", "15.0", "7.00"),
    Abutment("Angled", "2", "3.5", "15.0", "5.00"),   Abutment("Healing", "x", "3.7", "0.0", "8.60"),
    Abutment("Straight", "1", "4.5", "0.0", "9.00"),
};

} // namespace

TEST(CatalogueCombos, AbutmentListsNarrowLikeTheFixtureOnes)
{
    const AbutmentLists l = AbutmentsForStoredIndices(kAbutments, 0, 0);
    EXPECT_EQ(l.product, (QStringList{"Straight", "Angled", "Healing", "Straight"}));
    EXPECT_EQ(l.platform, (QStringList{"4.0", "4.5"}));
    EXPECT_EQ(l.angle, (QStringList{"0.0", "15.0"}));
    // The angle does not narrow the lengths.
    EXPECT_EQ(l.length, (QStringList{"5.00", "7.00"}));
    // Passing an angle narrows the lengths to the records that have it: on Straight 4.0 that
    // leaves the 7.00 one.
    const QString angle = QStringLiteral("15.0");
    EXPECT_EQ(AbutmentLengths(kAbutments, "Straight", "4.0", &angle), QStringList{"7.00"});
}

// For "1,1" the two Straight runs give one entry, as neither record between them is usable; for
// "2,1" Angled stands between them and Straight is named twice. The order of the ids in the text
// has no effect.
TEST(CatalogueCombos, UsableProductsFollowTheCatalogueOrderAndNameALineOnce)
{
    const struct
    {
        const char* useAbutment;
        QStringList products;
    } table[] = {
        {"2,1", {"Straight", "Angled", "Straight"}},
        {"1,1", {"Straight"}},
        {"0", {"Healing"}}, // a line id that is no number reads as 0
        {"", {}},
        {"9", {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(UsableAbutmentProducts(kAbutments, QString::fromLatin1(row.useAbutment)), row.products)
            << row.useAbutment;
}

TEST(CatalogueCombos, ProductChoiceTakesTheFirstPlatformAndBodyAndItsUsableAbutments)
{
    std::vector<FixtureInfo> catalogue = kCatalogue;
    catalogue[0].m_strUseAbutment = QStringLiteral("1");
    // Record 2 brings in platform 4.5, the last one added, so its text is handed back. Record 4
    // comes later but repeats 4.0 and does not replace it.
    catalogue[2].m_strUseAbutment = QStringLiteral("1,2");
    QString use;
    const FixtureLists l = ForFixtureProduct(catalogue, QStringLiteral("Alpha"), &use);
    EXPECT_EQ(l.platform, (QStringList{"4.0", "4.5"}));
    EXPECT_EQ(l.body, (QStringList{"3.5", "4.0"}));
    EXPECT_EQ(l.length, (QStringList{"8.5", "13.0"})); // narrowed by the first body here
    EXPECT_EQ(use, QStringLiteral("1,2"));             // the record that gave the last platform
    EXPECT_EQ(FixtureLengths(catalogue, "Alpha", "4.0"), (QStringList{"8.5", "10.0", "13.0"}));
}

// The shift is half the length difference at 0.1 per millimetre: with 8 first and 13 chosen, (8 -
// 13) * 0.05 = -0.25 for the fixture and +0.25 for the abutment.
TEST(CatalogueCombos, LengthShiftsRunOppositeWaysAlongZ)
{
    const struct
    {
        float first, chosen, fixture, abutment;
    } table[] = {
        {8.5f, 8.5f, 0.0f, 0.0f},
        {8.0f, 13.0f, -0.25f, 0.25f},
        {13.0f, 8.0f, 0.25f, -0.25f},
    };
    for (const auto& row : table) {
        EXPECT_FLOAT_EQ(FixtureLengthShift(row.first, row.chosen), row.fixture);
        EXPECT_FLOAT_EQ(AbutmentLengthShift(row.first, row.chosen), row.abutment);
    }
    // Vertices 0 and 2 lie at z = 0 and vertex 1 at z = 1, so a shift of -0.25 gives bounds from
    // -0.25 to 0.75. The shift must leave nz as it is.
    std::vector<MeshVertex> model(3);
    model[1].z = 1.0f;
    model[2].nz = 1.0f;
    const std::vector<MeshVertex> moved = ShiftedMesh(model, gfx::Vec3(0, 0, -0.25f));
    EXPECT_FLOAT_EQ(moved[1].z, 0.75f);
    EXPECT_FLOAT_EQ(moved[2].nz, 1.0f);
    gfx::Vec3 lo, hi;
    MeshBounds(moved, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.z, -0.25f);
    EXPECT_FLOAT_EQ(hi.z, 0.75f);
}

// Mode 0 locks, 1 unlocks and 2 hides. The pose is converted when the lock flag changes, not on a
// repeat: with the fixture at z = 3 the crown goes from 4 to 1 and back to 4.
TEST(CatalogueCombos, CrownLockUnlockAndHide)
{
    FixtureObject f;
    f.m_vPosition = gfx::Vec3(1, 2, 3);
    CrownObject k;
    k.m_vecModelMesh.resize(3);
    k.m_vPosition = gfx::Vec3(1, 2, 4);

    ApplyCrownMode(f, k, 0); // lock: the crown's pose goes into the fixture's frame
    EXPECT_EQ(f.m_bLockCrown, 1);
    EXPECT_EQ(f.m_bShowCrown, 1);
    EXPECT_FLOAT_EQ(k.m_vPosition.z, 1.0f);
    ApplyCrownMode(f, k, 0); // locked again: nothing moves
    EXPECT_FLOAT_EQ(k.m_vPosition.z, 1.0f);
    ApplyCrownMode(f, k, 2);
    EXPECT_EQ(f.m_bShowCrown, 0);
    ApplyCrownMode(f, k, 0); // hidden and locked: shown, not moved
    EXPECT_EQ(f.m_bShowCrown, 1);
    EXPECT_FLOAT_EQ(k.m_vPosition.z, 1.0f);
    ApplyCrownMode(f, k, 1); // back to world space
    EXPECT_EQ(f.m_bLockCrown, 0);
    EXPECT_FLOAT_EQ(k.m_vPosition.z, 4.0f);
    f.m_bShowCrown = 0;
    ApplyCrownMode(f, k, 1); // unlocked already: only shown
    EXPECT_EQ(f.m_bShowCrown, 1);
    EXPECT_FLOAT_EQ(k.m_vPosition.z, 4.0f);
    // A mode outside 0 to 2 leaves the crown shown as it was.
    ApplyCrownMode(f, k, 7);
    EXPECT_EQ(f.m_bShowCrown, 1);
}
