/*
 * Turns flat catalogues into the entries of dependent lists: product, platform, body and length
 * for fixtures, and product, platform, angle and length for abutments. The functions scan the
 * vector they are given and keep no state, so a list has to be built again once a choice above it
 * changes. UsableAbutments yields the text from which AbutmentProducts picks the abutment lines
 * that go with a fixture product.
 */
#include "DB/Framework/FixtureCascade.h"

namespace FixtureCascade {

namespace {

// Keeps the first occurrence of each text, so the order is the catalogue's and not numeric: 4.5,
// 3.5, 4.5 gives 4.5, 3.5. No match gives an empty list.
template <typename Record, typename Match, typename Text>
QStringList Distinct(const std::vector<Record>& catalog, Match match, Text text)
{
    QStringList out;
    for (const Record& r : catalog)
        if (match(r) && !out.contains(text(r)))
            out << text(r);
    return out;
}

} // namespace

// Compares only with the last entry, so a product's records have to stand together for it to
// appear once: A, A, B gives A, B, but A, B, A gives A, B, A.
QStringList Products(const std::vector<FixtureInfo>& catalog)
{
    QStringList out;
    for (const FixtureInfo& r : catalog)
        if (out.isEmpty() || out.last() != r.m_strProduct)
            out << r.m_strProduct;
    return out;
}

QStringList Platforms(const std::vector<FixtureInfo>& catalog, const QString& product)
{
    return Distinct(
        catalog, [&](const FixtureInfo& r) { return r.m_strProduct == product; },
        [](const FixtureInfo& r) { return r.m_strPlatform; });
}

QStringList Bodies(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform)
{
    return Distinct(
        catalog, [&](const FixtureInfo& r) { return r.m_strProduct == product && r.m_strPlatform == platform; },
        [](const FixtureInfo& r) { return r.m_strBody; });
}

// Without a body the lengths of all bodies on the platform are merged; the overload below narrows
// them to one body.
QStringList Lengths(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform)
{
    return Distinct(
        catalog, [&](const FixtureInfo& r) { return r.m_strProduct == product && r.m_strPlatform == platform; },
        [](const FixtureInfo& r) { return r.m_strLength; });
}

QStringList Lengths(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform,
                    const QString& body)
{
    return Distinct(
        catalog,
        [&](const FixtureInfo& r) {
            return r.m_strProduct == product && r.m_strPlatform == platform && r.m_strBody == body;
        },
        [](const FixtureInfo& r) { return r.m_strLength; });
}

// Takes the first record of each platform, and each new platform overwrites the result. Records P1
// with 1, P1 with 2, P2 with 3 and P1 with 4 give 3. An unknown product gives an empty text.
QString UsableAbutments(const std::vector<FixtureInfo>& catalog, const QString& product)
{
    QStringList seen;
    QString usable;
    for (const FixtureInfo& r : catalog)
        if (r.m_strProduct == product && !seen.contains(r.m_strPlatform)) {
            seen << r.m_strPlatform;
            usable = r.m_strUseAbutment;
        }
    return usable;
}

// Runs to the end, so the last of several records with the same four texts wins; -1 means none
// matched.
int FindFixture(const std::vector<FixtureInfo>& catalog, const FixtureInfo& key)
{
    int found = -1;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const FixtureInfo& r = catalog[i];
        if (r.m_strProduct == key.m_strProduct && r.m_strPlatform == key.m_strPlatform
            && r.m_strBody == key.m_strBody && r.m_strLength == key.m_strLength)
            found = int(i);
    }
    return found;
}

// Line IDs are compared as integers, so a part 3 matches an ID of 03, and a part that is no number
// counts as 0. The result follows the catalogue's order, not the text's, and a line named twice
// does not repeat its product.
QStringList AbutmentProducts(const std::vector<AbutmentInfo>& catalog, const QString& usable)
{
    QList<int> lines;
    for (const QString& part : usable.split(QLatin1Char(',')))
        lines << part.trimmed().toInt();
    QStringList out;
    for (const AbutmentInfo& r : catalog) {
        const int line = r.m_strProductLineID.toInt();
        for (int l : lines)
            if (l == line && (out.isEmpty() || out.last() != r.m_strProduct))
                out << r.m_strProduct;
    }
    return out;
}

QStringList AbutmentPlatforms(const std::vector<AbutmentInfo>& catalog, const QString& product)
{
    return Distinct(
        catalog, [&](const AbutmentInfo& r) { return r.m_strProduct == product; },
        [](const AbutmentInfo& r) { return r.m_strPlatform; });
}

QStringList AbutmentAngles(const std::vector<AbutmentInfo>& catalog, const QString& product, const QString& platform)
{
    return Distinct(
        catalog, [&](const AbutmentInfo& r) { return r.m_strProduct == product && r.m_strPlatform == platform; },
        [](const AbutmentInfo& r) { return r.m_strAngle; });
}

QStringList AbutmentLengths(const std::vector<AbutmentInfo>& catalog, const QString& product,
                            const QString& platform, const QString& angle)
{
    return Distinct(
        catalog,
        [&](const AbutmentInfo& r) {
            return r.m_strProduct == product && r.m_strPlatform == platform && r.m_strAngle == angle;
        },
        [](const AbutmentInfo& r) { return r.m_strLength; });
}

} // namespace FixtureCascade
