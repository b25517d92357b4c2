#pragma once

// DCMTK writes its own warnings to stderr (gigabytes of them for a large
// file of zeros). They go to the program's debug category "solvane.dcmtk"
// instead, off unless QT_LOGGING_RULES turns it on; with it off DCMTK does
// not even format them. Safe to call from any thread; the first call does it.
namespace DicomLog {

void RouteDcmtkLog();

} // namespace DicomLog
