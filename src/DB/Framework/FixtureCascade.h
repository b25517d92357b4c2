#pragma once

#include "DB/Framework/ImplantInfo.h"

#include <QStringList>

#include <vector>

// The add-fixture dialog's catalogue cascades as lists of texts: entries
// keep the catalogue's order, texts are compared exactly.
namespace FixtureCascade {

// A product is listed again whenever another product came between its records.
QStringList Products(const std::vector<FixtureInfo>& catalog);
QStringList Platforms(const std::vector<FixtureInfo>& catalog, const QString& product);
QStringList Bodies(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform);
// The body does not filter the lengths; an empty body list keeps that.
QStringList Lengths(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform);
QStringList Lengths(const std::vector<FixtureInfo>& catalog, const QString& product, const QString& platform,
                    const QString& body);
// The usable-abutment list of the last record that added a platform.
QString UsableAbutments(const std::vector<FixtureInfo>& catalog, const QString& product);

// Index of the catalogue record with these four texts (the last of several);
// -1 when none has them.
int FindFixture(const std::vector<FixtureInfo>& catalog, const FixtureInfo& key);

// Abutments whose product line is in the fixture's usable list; a part that
// is not a number reads as 0.
QStringList AbutmentProducts(const std::vector<AbutmentInfo>& catalog, const QString& usable);
QStringList AbutmentPlatforms(const std::vector<AbutmentInfo>& catalog, const QString& product);
QStringList AbutmentAngles(const std::vector<AbutmentInfo>& catalog, const QString& product, const QString& platform);
QStringList AbutmentLengths(const std::vector<AbutmentInfo>& catalog, const QString& product,
                            const QString& platform, const QString& angle);

} // namespace FixtureCascade
