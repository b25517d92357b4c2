#pragma once

#include <QString>

// Plain value records of the implant catalogue. Numbers from the database
// are held as formatted text, so records are shown and compared as text.

struct FixtureCompany
{
    int m_nID = 0;
    QString m_strName;
};

struct FixtureProductLine
{
    int m_nID = 0;
    FixtureCompany m_company; // copy of the company the line belongs to
    QString m_strName;
};

struct AbutmentInfo
{
    QString m_strID;
    QString m_strProduct;
    QString m_strProductLineID;
    QString m_strModel;
    QString m_strPlatform;    // "%.1f"
    QString m_strGH;          // "%.1f"
    QString m_strType;
    QString m_strLength;      // "%.2f"
    QString m_strUnderLength; // "%.2f"
    QString m_strStrength;
    QString m_strAngle;       // "%.1f"
    QString m_strFilePath;    // encrypted model file

    void Clear();
};

struct FixtureInfo
{
    QString m_strID;
    QString m_strProduct;
    QString m_strToothNumber;
    QString m_strModel;
    QString m_strPlatform;     // "%.1f"
    QString m_strBody;         // "%.1f"
    QString m_strLength;       // "%.1f"
    QString m_strGH;           // "%.1f"
    QString m_strUseAbutment;  // comma-separated abutment product-line ids
    QString m_strFilePath;     // encrypted model file
    QString m_strPlacedLength; // length the seats are computed from once placed
    int m_bDisplayAbutment = 0;
    AbutmentInfo m_abutment;

    // Empties the catalogue texts; the placed length, the display flag and
    // the carried abutment stay.
    void Clear();
};

struct CrownInfo
{
    QString m_strID; // tooth number
    QString m_strFilePath;

    void Clear();
};
