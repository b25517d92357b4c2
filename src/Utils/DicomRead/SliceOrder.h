#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Utils/DicomReaderHelpers.h"
#include "Utils/DicomRead/FrameFacts.h"
#include "Utils/FileStamp.h"

// The slices of the chosen series: their order along the slice normal, the
// spacing between them, and the checks every slice of one volume passes.
namespace solvane::dicomread {

// One slice of the chosen series: a single-frame file or one frame of a
// multi-frame file.
struct SliceFileEntry
{
    std::string name;
    int frame = 0;
    int frames = 1;  // frames of its file
    float position = 0;
    bool hasPosition = false;
    long instance = 0;
    bool hasInstance = false;
    QString instanceProblem;  // of its file, as FileFacts has it
    long statedImages = 0;    // of its file, as FileFacts has it
    bool hasAcquisition = false;
    long acquisition = 0;     // its Acquisition Number, where it has one
    double slope = 1, intercept = 0;
    std::shared_ptr<DcmFileFormat> file;  // header; Pixel Data stays on disk
    solvane::FileStamp stamp;  // its file when the header was read
    FileLayout layout;         // of its file

    static bool IsBefore(const SliceFileEntry& a, const SliceFileEntry& b)
    {
        if (a.position != b.position)
            return a.position < b.position;
        if (a.instance != b.instance)
            return a.instance < b.instance;
        if (a.name != b.name)
            return a.name < b.name;
        return a.frame < b.frame;
    }
};

// Sorts entries as std::stable_sort sorts them, moving each entry once at
// most: an entry is large, and the slices mostly come in order already.
template <typename Less>
void StableSortEntries(std::vector<SliceFileEntry>& entries, Less less)
{
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(entries[a], entries[b]); });
    bool inOrder = true;
    for (std::size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = order[i] == i;
    if (inOrder)
        return;
    std::vector<SliceFileEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// The slice as the user finds it: the file, and the frame of a multi-frame file.
QString Label(const SliceFileEntry& e);

// Angle in degrees between two directions, 180 for a zero vector.
double AngleBetween(const double a[3], const double b[3]);

// Slices of a series lie within this angle of the first one; text rounding
// of the direction cosines stays far below it.
constexpr double kMaxTiltDegrees = 0.5;

// The gaps between neighbouring slices in order (at least two), sorted too,
// their median, and whether one strays from it by more than text rounding
// of the positions does.
struct SliceGaps
{
    std::vector<float> gaps, sorted;
    float median = 0;
    bool uneven = false;
};

SliceGaps GapsOf(const std::vector<SliceFileEntry>& entries);

// Orders the slices along the normal (by instance number and frame when a
// slice has no usable position; a file without a number is then taken out)
// and answers the slice spacing in mm; what the user should know about it
// goes to warnings.
float OrderSlices(std::vector<SliceFileEntry>& entries, const Float3& normal, QStringList& warnings, QString& error);

// Every file of the series must match its frame layout before anything is
// written into the shared buffer; answers why the first that does not, in
// slice order, does not, or an empty text. Each file's own layout was taken
// on the thread that loaded it.
QString CheckFrameLayout(const std::vector<SliceFileEntry>& entries, int rows, int cols, int bytesPerVoxel,
                         int bitsStored);

// Slices of one volume share its pixel spacing: one that differs would be
// stacked at the scale of the others, and lengths on it would be off; one
// that states none among slices that do is of a mixed series. Text rounding
// of the values stays far below the tolerance. The spacing the slices agree
// on (rows, columns in mm) goes to spacing, with known set; known false when
// no slice states one. Answers why not, or an empty text.
QString CheckPixelSpacing(const std::vector<SliceFileEntry>& entries, double spacing[2], bool* known);

// Whether images make one volume of consistent geometry: two frames at
// least, of one size, pixel spacing and orientation, no two at one place.
bool OneVolume(const std::vector<const FileFacts*>& images);

// Whether images differ from the slices of a volume in what its slices
// share: their size, pixel spacing or orientation, or a place of a slice.
bool ApartFrom(const std::vector<const FileFacts*>& images, const std::vector<const FileFacts*>& slices);

// An image of the series left out of its slices (a localizer, another kind
// of image): its instance number, in its acquisition.
struct LeftOutImage
{
    long instance = 0;
    bool hasAcquisition = false;
    long acquisition = 0;
};

// A sign that the ordered slices lack one, and where, as the user reads it
// (empty where it cannot be told): a gap between their positions, a late
// start or a hole in the instance numbers of their files (which start at 0
// or 1), fewer slices than the Images in Acquisition they state, or one of
// candidates (files that could be slices) named next to or among them in
// their own naming run. Without such a sign a damaged file beside them is no
// slice they miss.
// leftOut: the instance numbers of the series' other images (localizers,
// other kinds of image), which may take the first numbers and count in its
// Images in Acquisition. Where the slices are of more than one acquisition,
// the numbers and the count each states are weighed per acquisition.
struct MissingSliceSign
{
    bool found = false;
    QString where;
};
MissingSliceSign SignOfAMissingSlice(const std::vector<SliceFileEntry>& entries,
                                     const std::vector<std::string>& candidates,
                                     const std::vector<LeftOutImage>& leftOut = {});

// What the user is told where the ordered slices, every file read, say a
// slice of the series is missing at an end, and which end (empty where they
// do not): their instance numbers start late (past 1) and the Images in
// Acquisition they state do not say the series whole, or they state more
// images than the series holds and their numbers, or their even spacing,
// say where. Numbers that repeat or do not follow the slices' order tell no
// end; a hole between slices shows in their gaps, not here.
QString MissingAtAnEnd(const std::vector<SliceFileEntry>& entries, const std::vector<LeftOutImage>& leftOut);

// A scan repeated over the same places in one series: of two acquisitions
// (by their Acquisition Number) where most slices of the earlier lie at the
// places of the later, the earlier's are taken out, their instance numbers
// to leftOut. Answers what the user is told of each acquisition left out.
QStringList LeaveOutRepeatedScans(std::vector<SliceFileEntry>& entries, std::vector<LeftOutImage>& leftOut);

// Whether a file that holds nothing DICOM can read could have been a slice
// of the ordered slices: a name in their naming run, whatever its size; else
// a DICOM-like name or extension, or about their file size (a slice
// zero-filled or overwritten), never one far larger than any of them.
bool CouldBeASlice(const std::string& path, quint64 size, const std::vector<SliceFileEntry>& entries);

} // namespace solvane::dicomread
