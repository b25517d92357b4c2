#pragma once

#include <QString>

// Where a catalogue database line was written: the source, its line and the
// function's full signature, ahead of the line's own text, so that a line in
// a user's log leads to the code that wrote it.
namespace solvane {

inline QString DbLogPlace(const char* source, int line, const char* function)
{
    return QString::fromLatin1(source) + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ")
        + QString::fromLatin1(function) + QLatin1Char(':');
}

} // namespace solvane

#define SOLVANE_DB_LOG_PLACE(source) solvane::DbLogPlace(source, __LINE__, Q_FUNC_INFO)
