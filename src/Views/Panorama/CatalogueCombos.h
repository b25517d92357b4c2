#pragma once

#include <QStringList>

#include <vector>

#include "DB/Framework/ImplantInfo.h"

// The items of the implant catalogue choosers, narrowed level by level by
// text equality with the catalogue records; no widgets involved.
namespace CatalogueCombos {

// Appended only when no item has that text yet.
void AppendDistinct(QStringList& items, const QString& text);
// Appended when it differs from the text the same walk appended last.
void AppendRun(QStringList& items, QString& last, const QString& text);

struct FixtureLists
{
    QStringList company, product, platform, body, length;
};

// The lists for the stored product and platform indices: products by the run
// rule, the rest distinct; the body does not narrow the lengths.
FixtureLists ForStoredIndices(const std::vector<FixtureInfo>& catalogue, int productIndex, int platformIndex);
// The lists around one fixture: every level narrowed by the levels above it.
FixtureLists ForFixture(const std::vector<FixtureInfo>& catalogue, const FixtureInfo& current);

// The abutment product lines a fixture takes, as integers; a part that is no
// number counts as 0, empty parts are kept.
std::vector<int> UsableAbutmentLines(const QString& useAbutment);

} // namespace CatalogueCombos
