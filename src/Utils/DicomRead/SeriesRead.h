#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <dcmtk/dcmdata/dcfilefo.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomRead/FrameFacts.h"
#include "Utils/DicomRead/ReadThreadPool.h"
#include "Utils/DicomRead/SeriesPatients.h"
#include "Utils/DicomRead/SliceOrder.h"
#include "Utils/DicomRead/VolumePrefault.h"
#include "Utils/FileStamp.h"

namespace solvane::dicomread {

// One listed file after the parallel header load.
struct ListedFile
{
    FileFacts facts;  // of a file that loaded
    std::unique_ptr<DcmFileFormat> file;
    OFCondition status = EC_Normal;
    QString hazard;  // why it was not handed to DCMTK at all
    QString unreadable;  // why it cannot be read at all (its name, the system)
    solvane::FileStamp stamp;  // the file the header came from
};

// A damaged file that still names its series: a slice of it, or a copy.
struct BrokenFile
{
    std::string name;
    QString why;
    std::unique_ptr<DcmFileFormat> file;
};

// A file that cannot be read at all: any of them may be a slice.
struct UnreadableFile
{
    std::string name;
    QString why;
    bool damaged;  // a DICOM file, damaged: a stray copy or a slice
};

// What the stages of one series read hand on, each to the next.
struct SeriesRead
{
    SeriesRead(const std::vector<std::string>& f, bool skip, QProgressDialog* p, quint64 freeBytes)
        : files(f), skipBroken(skip), progress(p), listed(f.size()), prefault(f.size(), freeBytes)
    {
    }

    const std::vector<std::string>& files;
    // A folder's files: a damaged or foreign one is weighed, not refused.
    const bool skipBroken;
    // A DICOMDIR's: the images its records name each file for; else null.
    const std::unordered_map<std::string, std::vector<std::string>>* namedFor = nullptr;
    QProgressDialog* const progress;

    // The header pass, which also touches the volume's pages.
    std::vector<ListedFile> listed;
    VolumePrefault prefault;
    // Kept from the header pass to the decoding.
    ReadThreadPool pool;

    // The series: its UID, empty for the files that name none.
    std::string filter;
    bool haveFilter = false;
    bool anyImage = false;
    // What its slices are: the SOP class most of its frames are of (empty
    // where none states one), whether any is more than a localizer, and
    // whether they carry positions.
    std::string kind;
    bool beyondLocalizers = false;
    // Colour images are no slices where any is a slice of a volume
    // (IsVolumeSlice); secondary ones (screenshots, captures) where such
    // slices are at least as many, or make one volume the secondary ones do
    // not fit: a scanner may write its slices SECONDARY. Where those are the
    // slices, the primary images that do not fit them are none (primaryApart).
    bool colourApart = false;
    bool secondaryApart = false;
    bool primaryApart = false;
    bool positioned = false;
    // Whose images they are: the patients its files tell of, and the one shown.
    SeriesPatients patients;
    // Instance numbers of the images of the series left out of its slices
    // (localizers, other kinds of image): they may take the first numbers.
    std::vector<LeftOutImage> leftOutInstances;

    // Its slices, and the files that may have been slices.
    std::vector<SliceFileEntry> entries;
    std::vector<BrokenFile> broken;
    std::vector<UnreadableFile> unreadable;
    // Files in which nothing reads as DICOM: slices only if they could be.
    std::vector<UnreadableFile> strays;
    // The first RT dose grid met: no image of the patient.
    QString doseGrid;
    // What the first object of another kind with pixels (a segmentation,
    // say) is, told when the folder holds nothing else.
    QString otherKind;
    // First slice whose orientation differs from the series'.
    QString tilted;
    // The pixel spacing in mm (rows, columns): the header's, then the one
    // the slices agree on.
    double pixelSpacing[2] = {1.0, 1.0};
    // Between slices, in mm.
    float sliceSpacing = 0;
    // The first slice's header, which gives the study texts.
    std::shared_ptr<DcmFileFormat> firstFile;

    // The volume's raw buffer and the resolution it was reserved at.
    RawBuffer raw;
    DcmtkVolumeReader::ResolutionChoice choice;
};

} // namespace solvane::dicomread
