#pragma once

#include <QStringList>

#include <vector>

#include "DB/Framework/ImplantInfo.h"
#include "DB/Framework/ImplantObject.h"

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

// The lists when a fixture product is chosen: its platforms, the bodies of
// the first platform, the lengths of the first platform and body.
// useAbutment takes the UseAbutment of the record that gave the last platform.
FixtureLists ForFixtureProduct(const std::vector<FixtureInfo>& catalogue, const QString& product,
                               QString* useAbutment);
// Bodies and lengths of one product and platform; the body does not narrow
// the lengths.
QStringList FixtureBodies(const std::vector<FixtureInfo>& catalogue, const QString& product, const QString& platform);
QStringList FixtureLengths(const std::vector<FixtureInfo>& catalogue, const QString& product, const QString& platform);

struct AbutmentLists
{
    QStringList company, product, platform, angle, length;
};

// As for fixtures, with the angle in place of the body.
AbutmentLists AbutmentsForStoredIndices(const std::vector<AbutmentInfo>& catalogue, int productIndex,
                                        int platformIndex);
// The products usable with a fixture, in catalogue order by the run rule; the
// other levels are left empty.
QStringList UsableAbutmentProducts(const std::vector<AbutmentInfo>& catalogue, const QString& useAbutment);
// Platforms of product; angles of product and platform; lengths of product,
// platform and (when given) angle.
QStringList AbutmentPlatforms(const std::vector<AbutmentInfo>& catalogue, const QString& product);
QStringList AbutmentAngles(const std::vector<AbutmentInfo>& catalogue, const QString& product,
                           const QString& platform);
QStringList AbutmentLengths(const std::vector<AbutmentInfo>& catalogue, const QString& product,
                            const QString& platform, const QString* angle);

// Shift along z of a model when length L is chosen and L0 heads the length
// list: a longer fixture moves down, a longer abutment up.
float FixtureLengthShift(float firstLength, float length);
float AbutmentLengthShift(float firstLength, float length);

// The mesh drawn: each position of the model moved by shift, normals kept.
std::vector<MeshVertex> ShiftedMesh(const std::vector<MeshVertex>& model, const gfx::Vec3& shift);
// The box of the positions of a mesh; min above max when it is empty.
void MeshBounds(const std::vector<MeshVertex>& mesh, gfx::Vec3* minimum, gfx::Vec3* maximum);

// Crown mode of an implant, the crown combo's items: 0 lock the crown to the
// fixture (its pose taken into the fixture's frame), 1 hold it in world space,
// 2 hide it. Anything else changes nothing.
void ApplyCrownMode(FixtureObject& fixture, CrownObject& crown, int mode);

} // namespace CatalogueCombos
