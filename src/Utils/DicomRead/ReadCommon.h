#pragma once

#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <string>

// What the reader finds in a study, off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcDicomRead)

namespace solvane::dicomread {

// What the reader trims off DICOM texts.
inline const char* const kBlanks = " \t\n\r";

// A file name as the user reads it.
inline QString Q(const std::string& s)
{
    return QFile::decodeName(s.c_str());
}

} // namespace solvane::dicomread
