// The implant chooser lists built from a small catalogue.
#include <gtest/gtest.h>

#include "Views/Panorama/CatalogueCombos.h"

using namespace CatalogueCombos;

namespace {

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

TEST(CatalogueCombos, StoredIndicesListProductsByRunAndLengthsUnnarrowedByBody)
{
    const FixtureLists l = ForStoredIndices(kCatalogue, 0, 0);
    EXPECT_EQ(l.company, QStringList{QStringLiteral("Velmora")});
    EXPECT_EQ(l.product, (QStringList{"Alpha", "Beta", "Alpha"}));
    EXPECT_EQ(l.platform, (QStringList{"4.0", "4.5"}));
    EXPECT_EQ(l.body, (QStringList{"3.5", "4.0"}));
    EXPECT_EQ(l.length, (QStringList{"8.5", "10.0", "13.0"}));

    const FixtureLists none = ForStoredIndices(kCatalogue, 7, 0);
    EXPECT_TRUE(none.platform.isEmpty());
    EXPECT_TRUE(none.length.isEmpty());
}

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
