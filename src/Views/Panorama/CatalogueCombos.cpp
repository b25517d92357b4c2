/*
 * Builds the text lists for the fixture and abutment choosers by walking the catalogue records,
 * and holds the small mesh and pose calculations that follow a choice. A level keeps the records
 * whose upper-level texts equal the chosen ones, so its items come out in catalogue order. The
 * list builders work from their arguments alone and keep nothing between calls. ApplyCrownMode
 * instead rewrites the fixture and crown it is given, and what it does depends on the lock flag an
 * earlier call left.
 */
#include "Views/Panorama/CatalogueCombos.h"

#include <algorithm>

namespace CatalogueCombos {

void AppendDistinct(QStringList& items, const QString& text)
{
    // Texts that differ in case stay separate items, and the order of first appearance is kept.
    if (!items.contains(text, Qt::CaseSensitive))
        items << text;
}

void AppendRun(QStringList& items, QString& last, const QString& text)
{
    // The empty-list test lets in a first text that is itself empty, since it would equal a fresh
    // last. The walk A, A, B, A gives A, B, A: repeats are avoided only where equal texts are
    // adjacent.
    if (items.isEmpty() || text != last)
        items << text;
    last = text;
}

FixtureLists ForStoredIndices(const std::vector<FixtureInfo>& catalogue, int productIndex, int platformIndex)
{
    FixtureLists l;
    l.company << QStringLiteral("Velmora");
    QString last;
    for (const FixtureInfo& f : catalogue)
        AppendRun(l.product, last, f.m_strProduct);
    // value() returns an empty string for an index outside the list, so such an index leaves the
    // lower lists empty unless a record has an empty product.
    const QString p = l.product.value(productIndex);
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == p)
            AppendDistinct(l.platform, f.m_strPlatform);
    const QString q = l.platform.value(platformIndex);
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == p && f.m_strPlatform == q) {
            AppendDistinct(l.body, f.m_strBody);
            AppendDistinct(l.length, f.m_strLength);
        }
    return l;
}

FixtureLists ForFixture(const std::vector<FixtureInfo>& catalogue, const FixtureInfo& c)
{
    FixtureLists l;
    l.company << QStringLiteral("Velmora");
    // One pass fills every level: a continue drops the record from the levels below the first text
    // that differs, so a length is listed only when product, platform and body all match.
    for (const FixtureInfo& f : catalogue) {
        AppendDistinct(l.product, f.m_strProduct);
        if (f.m_strProduct != c.m_strProduct)
            continue;
        AppendDistinct(l.platform, f.m_strPlatform);
        if (f.m_strPlatform != c.m_strPlatform)
            continue;
        AppendDistinct(l.body, f.m_strBody);
        if (f.m_strBody == c.m_strBody)
            AppendDistinct(l.length, f.m_strLength);
    }
    return l;
}

std::vector<int> UsableAbutmentLines(const QString& useAbutment)
{
    std::vector<int> lines;
    if (useAbutment.isEmpty())
        return lines;
    for (const QString& part : useAbutment.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        // "3, 7,,x" gives 3, 7, 0, 0, so the result has one entry per part.
        lines.push_back(ok ? value : 0);
    }
    return lines;
}

FixtureLists ForFixtureProduct(const std::vector<FixtureInfo>& catalogue, const QString& product,
                               QString* useAbutment)
{
    FixtureLists l;
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == product && !l.platform.contains(f.m_strPlatform)) {
            l.platform << f.m_strPlatform;
            // Stays untouched when no record has the product, so the caller needs a value in it
            // beforehand.
            if (useAbutment)
                *useAbutment = f.m_strUseAbutment;
        }
    const QString platform = l.platform.value(0);
    l.body = FixtureBodies(catalogue, product, platform);
    const QString body = l.body.value(0);
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == product && f.m_strPlatform == platform && f.m_strBody == body)
            AppendDistinct(l.length, f.m_strLength);
    return l;
}

QStringList FixtureBodies(const std::vector<FixtureInfo>& catalogue, const QString& product, const QString& platform)
{
    QStringList items;
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == product && f.m_strPlatform == platform)
            AppendDistinct(items, f.m_strBody);
    return items;
}

QStringList FixtureLengths(const std::vector<FixtureInfo>& catalogue, const QString& product, const QString& platform)
{
    QStringList items;
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == product && f.m_strPlatform == platform)
            AppendDistinct(items, f.m_strLength);
    return items;
}

AbutmentLists AbutmentsForStoredIndices(const std::vector<AbutmentInfo>& catalogue, int productIndex,
                                        int platformIndex)
{
    AbutmentLists l;
    l.company << QStringLiteral("Velmora");
    QString last;
    for (const AbutmentInfo& a : catalogue)
        AppendRun(l.product, last, a.m_strProduct);
    const QString p = l.product.value(productIndex);
    l.platform = AbutmentPlatforms(catalogue, p);
    const QString q = l.platform.value(platformIndex);
    l.angle = AbutmentAngles(catalogue, p, q);
    // The null angle keeps the lengths of every angle of this platform, as the stored indices name
    // no angle.
    l.length = AbutmentLengths(catalogue, p, q, nullptr);
    return l;
}

QStringList UsableAbutmentProducts(const std::vector<AbutmentInfo>& catalogue, const QString& useAbutment)
{
    const std::vector<int> usable = UsableAbutmentLines(useAbutment);
    QStringList items;
    QString last;
    for (const AbutmentInfo& a : catalogue) {
        bool ok = false;
        int line = a.m_strProductLineID.trimmed().toInt(&ok, 10);
        // The same fallback as in UsableAbutmentLines, so a record without a numeric line matches
        // a usable entry of 0.
        if (!ok)
            line = 0;
        // last advances only at usable records, so unusable ones in between do not split a run,
        // and a line number repeated in usable adds nothing.
        for (int u : usable)
            if (u == line)
                AppendRun(items, last, a.m_strProduct);
    }
    return items;
}

QStringList AbutmentPlatforms(const std::vector<AbutmentInfo>& catalogue, const QString& product)
{
    QStringList items;
    for (const AbutmentInfo& a : catalogue)
        if (a.m_strProduct == product)
            AppendDistinct(items, a.m_strPlatform);
    return items;
}

QStringList AbutmentAngles(const std::vector<AbutmentInfo>& catalogue, const QString& product,
                           const QString& platform)
{
    QStringList items;
    for (const AbutmentInfo& a : catalogue)
        if (a.m_strProduct == product && a.m_strPlatform == platform)
            AppendDistinct(items, a.m_strAngle);
    return items;
}

QStringList AbutmentLengths(const std::vector<AbutmentInfo>& catalogue, const QString& product,
                            const QString& platform, const QString* angle)
{
    QStringList items;
    // A null angle means no filter, while a pointer to an empty string selects records whose angle
    // is empty.
    for (const AbutmentInfo& a : catalogue)
        if (a.m_strProduct == product && a.m_strPlatform == platform && (!angle || a.m_strAngle == *angle))
            AppendDistinct(items, a.m_strLength);
    return items;
}

float FixtureLengthShift(float firstLength, float length)
{
    // A first length of 10 and a chosen 12 give (10 - 12) / 20 = -0.1; the first length itself
    // gives 0.
    return (firstLength - length) / 20.0f;
}

float AbutmentLengthShift(float firstLength, float length)
{
    return (length - firstLength) / 20.0f;
}

std::vector<MeshVertex> ShiftedMesh(const std::vector<MeshVertex>& model, const gfx::Vec3& shift)
{
    // Working on a copy leaves the model unmoved, so shifts of successive choices do not add up
    // when the model is passed each time.
    std::vector<MeshVertex> mesh(model);
    for (MeshVertex& v : mesh) {
        v.x += shift.x;
        v.y += shift.y;
        v.z += shift.z;
    }
    return mesh;
}

void MeshBounds(const std::vector<MeshVertex>& mesh, gfx::Vec3* minimum, gfx::Vec3* maximum)
{
    // Starting from the reversed float limits makes the first vertex replace both corners.
    gfx::Vec3 lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    gfx::Vec3 hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const MeshVertex& v : mesh) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    *minimum = lo;
    *maximum = hi;
}

void ApplyCrownMode(FixtureObject& fixture, CrownObject& crown, int mode)
{
    const bool hasMesh = !crown.m_vecModelMesh.empty() || !crown.m_vecMesh.empty();
    switch (mode) {
    case 0: {
        fixture.m_bShowCrown = 1;
        // The pose is converted only when the flag changes; a second inverse on an already locked
        // crown would displace it.
        if (fixture.m_bLockCrown)
            return;
        fixture.m_bLockCrown = 1;
        if (!hasMesh)
            return;
        gfx::Matrix worldInverse, rotationInverse;
        gfx::MatrixInverse(&worldInverse, nullptr, fixture.GetWorldMatrix());
        gfx::MatrixInverse(&rotationInverse, nullptr, fixture.m_matRotation);
        // With a fixture merely shifted by 10 along x, a crown at x = 12 is stored as 2; unlocking
        // after the fixture has moved to 15 puts it at 17.
        crown.m_vPosition = gfx::Vec3TransformCoord(crown.m_vPosition, worldInverse);
        crown.m_matRotation = crown.m_matRotation * rotationInverse;
        return;
    }
    case 1:
        fixture.m_bShowCrown = 1;
        if (!fixture.m_bLockCrown)
            return;
        fixture.m_bLockCrown = 0;
        if (!hasMesh)
            return;
        // Uses the fixture's present matrices, so the crown gets its former pose back only if the
        // fixture has not moved since locking.
        crown.m_vPosition = gfx::Vec3TransformCoord(crown.m_vPosition, fixture.GetWorldMatrix());
        crown.m_matRotation = crown.m_matRotation * fixture.m_matRotation;
        return;
    // Lock flag and pose stay as they are, so a later mode 0 or 1 still knows which frame the pose
    // is in.
    case 2: fixture.m_bShowCrown = 0; return;
    default: return;
    }
}

} // namespace CatalogueCombos
