/*
 * Resets catalogue records: an abutment wholly, by assigning a fresh one, a fixture or crown by
 * emptying its catalogue texts.
 */
#include "DB/Framework/ImplantInfo.h"

void AbutmentInfo::Clear()
{
    *this = AbutmentInfo();
}

void FixtureInfo::Clear()
{
    for (QString* s : {&m_strID, &m_strProduct, &m_strToothNumber, &m_strModel, &m_strPlatform,
                       &m_strBody, &m_strLength, &m_strGH, &m_strUseAbutment, &m_strFilePath})
        s->clear();
}

void CrownInfo::Clear()
{
    m_strID.clear();
    m_strFilePath.clear();
}
