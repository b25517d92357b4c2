#pragma once

#include <QString>

#include "DicomDictionaryTable.h"

// One data element of the dictionary: tag text such as "(0010,0010)",
// element name and value representation.
struct DicomDictionaryEntry
{
    QString tag;
    QString name;
    QString vr;
};

// The DICOM data dictionary built into the program. Filled once on
// construction from the compiled-in table and read-only afterwards.
class DicomDictionary
{
public:
    DicomDictionary();
    ~DicomDictionary();

    // Name of the element whose tag text equals tagText exactly, or a null
    // string when no row has that tag text.
    QString FindName(QString tagText) const;

private:
    void Fill();

    DicomDictionaryEntry m_entries[kDicomDictionaryRowCount];
    DicomDictionaryEntry m_extraEntries[2];
};
