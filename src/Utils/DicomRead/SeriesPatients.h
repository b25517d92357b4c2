#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Utils/DicomRead/FrameFacts.h"

// Whose images the files of one series are: the patients they tell of, each
// known by what all its files say of it, and the one the series shows.
namespace solvane::dicomread {

struct SeriesPatients
{
    // What the files of one patient say of it, each filling in what others
    // leave empty.
    struct Patient
    {
        std::string id, name, birthDate;  // as FileFacts holds them
        long slices = 0;
        std::size_t first = 0;  // its first file, as listed
    };
    // A listed file's patient: an index into patients, or one of these.
    static constexpr int kNotInSeries = -1;
    static constexpr int kUntold = -2;  // it says nothing of its patient
    static constexpr int kUnsure = -3;  // what it says fits more than one
    std::vector<Patient> patients;
    std::vector<int> of;
    // The patient the series shows: the one with the most slices (ties: the
    // first listed); -1 where no file tells of one.
    int shown = -1;
    // The Study Instance UID most of its files have (ties: the first listed).
    std::string studyUid;
};

// files: the facts of each listed file, null for those not of the series.
// Two Patient IDs that differ are two patients, whatever the files between
// them leave empty; without IDs, two names are one patient only where they
// share a group and agree on every group both have. Without ID and name, the
// birth date tells the patients apart.
SeriesPatients TellPatients(const std::vector<const FileFacts*>& files);

} // namespace solvane::dicomread
