/*
 * Turns the millimetre texts of catalogue records into seat offsets in units of 10 mm, converts
 * tooth indices to tooth numbers and FDI numbers, and finds catalogue entries by their key texts.
 * Measurements are read through one parser that takes an unreadable text as 0 instead of failing.
 * The functions keep no state, so their order of calls does not matter.
 */
#include "Views/Implant/ImplantSeat.h"

namespace ImplantSeat {

namespace {

float Number(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

} // namespace

float GingivalHeight(const FixtureInfo& fixture)
{
    const QString& p = fixture.m_strProduct;
    return p == QLatin1String("Parvel2") || p == QLatin1String("Nalvest") ? Number(fixture.m_strGH) : 0.0f;
}

gfx::Vec3 AbutmentOffset(const FixtureInfo& fixture, const AbutmentInfo& abutment)
{
    // Half the gingival height and half the length but the whole under length, in units of 10 mm:
    // 2, 6 and 1 give 0.1 + 0.3 + 0.1 = 0.5, half of what CrownOffset gives for the same records.
    float z = 0.0f;
    z += GingivalHeight(fixture) / 20;
    z += Number(abutment.m_strLength) / 20;
    z += Number(abutment.m_strUnderLength) / 10;
    const float a = Number(abutment.m_strAngle);
    const float p = Number(abutment.m_strPlatform);
    float x = 0.0f;
    // The sideways shift is the platform over a divisor chosen by the angle: platform 4.5 gives
    // 0.05 at angle 15 and 0.009 at 0. An unreadable angle reads as 0 and takes the last branch; a
    // negative one leaves x at 0.
    if (a == 15.0f)
        x = p / 90;
    else if (a == 25.0f)
        x = p / 40;
    else if (a > 0.0f)
        x = p / 60;
    else if (a == 0.0f)
        x = p / 500;
    return gfx::Vec3(x, 0, z);
}

gfx::Vec3 CrownOffset(const FixtureInfo& fixture, const AbutmentInfo& abutment)
{
    float z = 0.0f;
    z += GingivalHeight(fixture) / 10;
    z += Number(abutment.m_strLength) / 10;
    z += Number(abutment.m_strUnderLength) / 5;
    return gfx::Vec3(0, 0, z);
}

float ImplantHeight(const FixtureInfo& fixture)
{
    return 0.0f + Number(fixture.m_strLength) / 10 + GingivalHeight(fixture) / 10;
}

int ToothNumber(int toothIndex, bool upperJaw) { return upperJaw ? toothIndex + 2 : toothIndex + 4; }

int FdiNumber(int n)
{
    // Upper jaw 2..15 from the patient's right: 17..11, then 21..27.
    if (n >= 2 && n <= 8)
        return 19 - n;
    if (n >= 9 && n <= 15)
        return 12 + n;
    // Lower jaw 18..31 from the patient's left: 37..31, then 41..47.
    if (n >= 18 && n <= 24)
        return 55 - n;
    if (n >= 25 && n <= 31)
        return 16 + n;
    // Numbers outside the four ranges, such as 1, 16, 17 and 32, end here.
    return 0;
}

QString DisplayedToothNumber(int toothNumber, const QString& numbering)
{
    return QString::number(numbering == QLatin1String("FDI") ? FdiNumber(toothNumber) : toothNumber);
}

int FindFixture(const std::vector<FixtureInfo>& c, const FixtureInfo& k)
{
    // The loop runs to the end so that a later duplicate replaces an earlier match. Texts must be
    // identical: 4 and 4.0 differ.
    int found = -1;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].m_strProduct == k.m_strProduct && c[i].m_strPlatform == k.m_strPlatform && c[i].m_strBody == k.m_strBody
            && c[i].m_strLength == k.m_strLength)
            found = int(i);
    return found;
}

int FindAbutment(const std::vector<AbutmentInfo>& c, const AbutmentInfo& k)
{
    // The under length is not compared, though AbutmentOffset reads it: of entries that differ
    // only there, the last is returned.
    int found = -1;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].m_strProduct == k.m_strProduct && c[i].m_strPlatform == k.m_strPlatform
            && c[i].m_strLength == k.m_strLength && c[i].m_strAngle == k.m_strAngle)
            found = int(i);
    return found;
}

int FindCrown(const std::vector<CrownInfo>& c, const CrownInfo& k)
{
    int found = -1;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].m_strID == k.m_strID)
            found = int(i);
    return found;
}

} // namespace ImplantSeat
