#include "DicomDictionary.h"

DicomDictionary::DicomDictionary()
{
    Fill();
}

DicomDictionary::~DicomDictionary() = default;

void DicomDictionary::Fill()
{
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        const DicomDictionaryRow& row = kDicomDictionaryRows[i];
        m_entries[i].tag = row.tag;
        m_entries[i].name = row.name;
        m_entries[i].vr = row.vr;
    }
}

QString DicomDictionary::FindName(QString tagText) const
{
    QString name;
    // A plain scan: the table is small and looked up once per element read.
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        if (m_entries[i].tag == tagText) {
            name = m_entries[i].name;
            break;
        }
    }
    return name;
}
