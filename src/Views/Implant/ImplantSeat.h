#pragma once

#include "DB/Framework/ImplantInfo.h"
#include "platform/gfx/Math.h"

#include <QString>

#include <vector>

// Where an abutment and a crown sit on their fixture and how teeth are
// numbered: plain arithmetic over catalogue records (millimetre texts in,
// world units of 10 mm out).
namespace ImplantSeat {

// The fixture's gingival height counts only for the lines that build it in.
float GingivalHeight(const FixtureInfo& fixture);
gfx::Vec3 AbutmentOffset(const FixtureInfo& fixture, const AbutmentInfo& abutment);
gfx::Vec3 CrownOffset(const FixtureInfo& fixture, const AbutmentInfo& abutment);
float ImplantHeight(const FixtureInfo& fixture);

// Tooth index 0-13 upper jaw, 14-27 lower; tooth numbers 2-15 and 18-31.
int ToothNumber(int toothIndex, bool upperJaw);
// The FDI number of a tooth number, 0 when it has none.
int FdiNumber(int toothNumber);
// The text a placed fixture shows under the tooth-numbering setting.
QString DisplayedToothNumber(int toothNumber, const QString& numbering);

// Catalogue entries matching a choice's key texts (compared as texts, the
// way the catalogue formats them); the last match, or -1.
int FindFixture(const std::vector<FixtureInfo>& catalogue, const FixtureInfo& key);
int FindAbutment(const std::vector<AbutmentInfo>& catalogue, const AbutmentInfo& key);
int FindCrown(const std::vector<CrownInfo>& catalogue, const CrownInfo& key);

} // namespace ImplantSeat
