/*
 * Reads a DICOM series from a folder, a file or a DICOMDIR and stacks its slices into one
 * greyscale volume with its geometry, spacing and rescale. ReadSeries runs the stages in a fixed
 * order over one SeriesRead record: headers, choice of series, slice list, damaged files, order,
 * pixel checks, buffer, decoding and volume. Later stages rely on what earlier ones left in that
 * record and in the members. Headers and pixels are read on a thread pool, the rest on the calling
 * thread. A refusal sets the last error and returns false; lesser findings are gathered as
 * warnings.
 */
#include "Utils/DcmtkVolumeReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
#include <tuple>
#include <atomic>
#include <cctype>
#include <climits>
#include <limits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdirrec.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "Utils/DicomCodecs.h"
#include "Utils/ProgramLog.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomFileStream.h"
#include "Utils/DicomFileIds.h"
#include "Utils/DicomRead/DicomDirWalk.h"
#include "Utils/DicomRead/FrameFacts.h"
#include "Utils/DicomRead/PersonName.h"
#include "Utils/DicomRead/ReadCommon.h"
#include "Utils/DicomRead/ReadThreadPool.h"
#include "Utils/DicomRead/SeriesRead.h"
#include "Utils/DicomRead/SliceOrder.h"
#include "Utils/DicomRead/VolumePrefault.h"

Q_LOGGING_CATEGORY(lcDicomRead, "solvane.dicom", QtInfoMsg)

using namespace solvane::dicomread;

namespace {

// More slices than any scanner makes; beyond it a file only costs time and memory.
constexpr int kMaxSlices = 16384;

// A rescale of a real image: the steps neither vanish nor explode, and the
// offset stays within what a float holds to the unit, so windows and
// measurements keep their meaning.
bool UsableRescale(double slope, double intercept)
{
    return std::isfinite(slope) && std::isfinite(intercept) && std::fabs(slope) >= 1e-6 && std::fabs(slope) <= 1e6
        && std::fabs(intercept) <= 1e7;
}

template <typename T>
void Normalize(unsigned char* data, std::size_t count, bool isSigned, int bitsStored)
{
    VolumeData<T>::NormalizeStored(reinterpret_cast<T*>(data), count, isSigned, bitsStored);
}

// Picks the voxel type by its width in bytes. Another width leaves the data as it is, but
// CheckPixels lets no width other than 1, 2 and 4 through to the decoding.
void NormalizeSlice(unsigned char* data, std::size_t count, int bytesPerVoxel, bool isSigned, int bitsStored)
{
    switch (bytesPerVoxel) {
    case 1: Normalize<unsigned char>(data, count, isSigned, bitsStored); break;
    case 2: Normalize<unsigned short>(data, count, isSigned, bitsStored); break;
    case 4: Normalize<unsigned int>(data, count, isSigned, bitsStored); break;
    default: break;
    }
}

// Why a file cannot be read at all: it cannot be opened, or its first byte
// cannot be read, or it is a DICOM file (its preamble says so) whose header
// is damaged before it names its series (damaged then set). Empty for any
// other file: one that is not DICOM is no slice.
QString ReadError(const std::string& path, bool* damaged)
{
    *damaged = false;
    // O_NONBLOCK makes the open of a FIFO without a writer return at once; without it this thread
    // would hang there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    char head[132];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    // Kept before the close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (n < 0)
        return QString::fromLocal8Bit(std::strerror(error));
    // A DICOM file starts with a preamble of 128 bytes followed by "DICM", 132 bytes in all. A
    // shorter file cannot carry the mark and counts as not DICOM.
    if (n == ssize_t(sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0) {
        *damaged = true;
        return DcmtkVolumeReader::tr("a damaged DICOM file whose series cannot be told");
    }
    return QString();
}

} // namespace

// Built on the first call, whose constructor also starts loading the codecs. Callers share one
// reader and its state, so a new read replaces the result of the one before.
DcmtkVolumeReader* DcmtkVolumeReader::GetInstance()
{
    static DcmtkVolumeReader reader;
    return &reader;
}

DcmtkVolumeReader::DcmtkVolumeReader()
{
    // Loaded beside whatever the caller does next; a read waits for it.
    DicomCodecs::StartLoading();
    // Elements other software stored as "UN" are read with their dictionary
    // VR; as bytes, a Pixel Spacing "10\\10" would read as 49 ('1').
    dcmEnableUnknownVRConversion.set(OFTrue);
}

DcmtkVolumeReader::~DcmtkVolumeReader()
{
    // The codecs stay registered: other readers and threads may share them.
    Reset();
}

// Null brings back the built-in host, which is why the stages use m_host without a check. Only the
// pointer is kept, so a host must outlive its use here.
void DcmtkVolumeReader::SetHost(DicomReaderHost* host)
{
    m_host = host ? host : &m_defaultHost;
}

// Drops the volume, the directions, the sizes and the file list. Spacing, rescale, window,
// modality and messages are not touched here; ReadSeries and ReadHeader set them anew on the next
// read.
void DcmtkVolumeReader::Reset()
{
    m_pSliceBuffer = nullptr;
    m_pVolume.reset();
    m_vRowDir.Clear();
    m_vColDir.Clear();
    m_vNormal.Clear();
    m_vOrigin.Clear();
    m_nCols = m_nRows = m_nSlices = 0;
    m_nStoredDims[0] = m_nStoredDims[1] = m_nStoredDims[2] = 0;
    m_nFullCols = m_nFullRows = m_nFullSlices = 0;
    m_nBitsStored = m_nSamplesPerPixel = m_nBytesPerVoxel = 0;
    m_seriesFiles.clear();
    m_seriesStamps.clear();
}

// Returns false so that a stage can refuse and leave in one statement. The text replaces an
// earlier one, so the last reason given is what the caller sees.
bool DcmtkVolumeReader::Fail(const QString& why)
{
    m_lastError = why;
    qCDebug(lcDicomRead).noquote() << "DICOM read failed:" << why;
    return false;
}

// A cancel is no failure to warn of: the user closed the progress, or a
// second start ended and stopped the read it had begun.
bool DcmtkVolumeReader::Cancelled()
{
    m_cancel = true;
    m_lastError = tr("The study open was cancelled.");
    return false;
}

// Maps a stage's own count onto its share of the progress bar. The decoding uses from 10 and span
// 70: with 50 of 200 jobs done the bar shows 10 + 50 * 70 / 200 = 27. Without a dialog the
// function returned is empty. As it drives a widget and the event loop, it belongs on the GUI
// thread.
std::function<void(int)> DcmtkVolumeReader::Ticker(QProgressDialog* progress, int from, int span, int count)
{
    if (!progress)
        return {};
    return [this, progress, from, span, count](int done) {
        if (count > 0)
            progress->setValue(from + done * span / count);
        // Also when the value stays: the cancel button must answer.
        QCoreApplication::processEvents();
        // The events just processed may have delivered the click. The flag is what the pool and
        // the decoding loop look at to stop.
        if (progress->wasCanceled())
            m_cancel = true;
    };
}

void DcmtkVolumeReader::Warn(const QString& what)
{
    m_warnings << what;
    qCDebug(lcDicomRead).noquote() << "DICOM read:" << what;
}

// Takes over a finished read from another reader, which is left empty. The slice buffer pointer is
// not carried across: it serves only while a read runs and is null once the volume is built.
void DcmtkVolumeReader::AdoptRead(DcmtkVolumeReader& other)
{
    Reset();
    m_pVolume = std::move(other.m_pVolume);
    m_vRowDir = other.m_vRowDir;
    m_vColDir = other.m_vColDir;
    m_vNormal = other.m_vNormal;
    m_vOrigin = other.m_vOrigin;
    m_nCols = other.m_nCols;
    m_nRows = other.m_nRows;
    m_nSlices = other.m_nSlices;
    m_nFullCols = other.m_nFullCols;
    m_nFullRows = other.m_nFullRows;
    m_nFullSlices = other.m_nFullSlices;
    m_nSliceStep = other.m_nSliceStep;
    std::copy(std::begin(other.m_nStoredDims), std::end(other.m_nStoredDims), m_nStoredDims);
    m_nBitsStored = other.m_nBitsStored;
    m_nSamplesPerPixel = other.m_nSamplesPerPixel;
    m_nBytesPerVoxel = other.m_nBytesPerVoxel;
    m_modality = other.m_modality;
    m_nPixelRepresentation = other.m_nPixelRepresentation;
    m_nWindowWidth = other.m_nWindowWidth;
    m_nWindowCenter = other.m_nWindowCenter;
    std::copy(std::begin(other.m_fSpacing), std::end(other.m_fSpacing), m_fSpacing);
    m_fRescaleIntercept = other.m_fRescaleIntercept;
    m_fRescaleSlope = other.m_fRescaleSlope;
    m_lastError = other.m_lastError;
    m_warnings = other.m_warnings;
    m_seriesFiles = std::move(other.m_seriesFiles);
    m_seriesStamps = std::move(other.m_seriesStamps);
    other.Reset();
}

// Takes the first value of the element and does not search inside sequences: for "10\20" it gives
// "10". A missing element, an empty one and a null item all give an empty text, so a caller cannot
// tell them apart.
std::string DcmtkVolumeReader::GetTagValue(DcmItem* item, const DcmTagKey& tag)
{
    OFString v;
    if (!item || item->findAndGetOFString(tag, v, 0, OFFalse).bad())
        return std::string();
    return v.c_str();
}

std::vector<std::string> DcmtkVolumeReader::ListDirectoryFiles(const std::string& folder)
{
    // Sorted by name: the listing order decides which series is read.
    std::vector<std::string> names = ListDirectory(folder, true);
    std::string prefix = folder;
    // Surplus slashes at the end go, but a lone "/" stays: "/data/ct//" gives "/data/ct/" before
    // the names, and "/" gives "/" and not "//".
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix != "/")
        prefix += '/';
    for (auto& n : names)
        n = prefix + n;
    return names;
}

bool DcmtkVolumeReader::readDICOMDIR(const std::string& path, const std::string& seriesInstanceUID,
                                     QProgressDialog* progress)
{
    // Covers memory that runs out outside readDicomFiles, which has a handler of its own. The
    // unwinding has destroyed the record that owned the raw buffer, so the pointer into it must be
    // cleared as well.
    try {
        return ReadPath(path, seriesInstanceUID, progress);
    } catch (const std::bad_alloc&) {
        m_pSliceBuffer = nullptr;
        m_pVolume.reset();
        return Fail(OutOfMemory(QDir::toNativeSeparators(Q(path))));
    }
}

// Decides by what the path is. A file named DICOMDIR goes to ReadDicomDir; a folder is read
// itself; another file stands for the folder it lies in and is passed on as the pick that names
// the series. A folder without images falls back on a DICOMDIR found in it.
bool DcmtkVolumeReader::ReadPath(const std::string& path, const std::string& seriesInstanceUID,
                                 QProgressDialog* progress)
{
    m_lastError.clear();
    m_warnings.clear();
    m_cancel = false;
    const QString shownPath = QDir::toNativeSeparators(Q(path));
    if (DicomCodecs::AwaitDecoders() == DicomCodecs::Readiness::NoMemory)
        return Fail(OutOfMemory(shownPath));
    solvane::TraceStartUp("dictionary and codecs");
    // Asked by the path's own bytes: a name that is not UTF-8 passes through
    // no QString unchanged.
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        // Never the folder above in its place: that holds another study, or
        // the slices of one that has moved.
        return Fail(tr("%1: no such file or folder").arg(shownPath));
    const bool isDir = S_ISDIR(st.st_mode);
    // Pipes, sockets and devices end here, before anything opens them, as reading one could block
    // or have no end.
    if (!isDir && !S_ISREG(st.st_mode)) {
        const QString hazard = DicomReadHazardNative(path);
        return Fail(hazard.isEmpty() ? tr("%1 is not a regular file; it is not read.").arg(shownPath) : hazard);
    }
    // With a slash left at the end, the search for the last one below would yield an empty name.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // The comparison ignores case, so a copy named "dicomdir" is recognised too. A folder of that
    // name is read like any other folder.
    const bool namesDicomDir = !isDir && QString::fromLatin1(name.c_str()).compare(QLatin1String("DICOMDIR"),
                                                                                   Qt::CaseInsensitive) == 0;
    if (!namesDicomDir) {
        // A folder, or the folder that holds the chosen file.
        std::string folder = trimmed;
        std::string picked;
        if (!isDir) {
            // "/d/a.dcm" gives the folder "/d", "a.dcm" gives ".", and "/a.dcm" gives "/": there
            // the slash is at 0, and the max keeps one character where an empty folder name would
            // result.
            folder = slash == std::string::npos ? std::string(".") : trimmed.substr(0, std::max<std::size_t>(slash, 1));
            picked = (folder == "/" ? folder : folder + '/') + name;
        }
        const std::vector<std::string> files = ListDirectoryFiles(folder);
        // Cleared here as well, because an empty listing skips the read that would set them, and
        // the decisions below look at both.
        m_noImages = false;
        m_unreadableFiles = false;
        if (!files.empty() && readDicomFiles(files, seriesInstanceUID, true, progress, picked))
            return true;
        // The folder does hold images and their read was refused, so that reason stands. Trying a
        // DICOMDIR now would replace it with another.
        if (!files.empty() && !m_noImages)
            return false;
        // The top of a disc: no images of its own, a DICOMDIR beside them.
        for (const std::string& f : files) {
            // The name alone is not enough: the file must also load and hold a directory record
            // sequence before it is taken for a DICOMDIR.
            const QString fileName = QFileInfo(Q(f)).fileName();
            DcmFileFormat probe;
            if (fileName.compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0
                && LoadDicomFile(probe, f, 4096, nullptr).good()
                && probe.getDataset()->tagExists(DCM_DirectoryRecordSequence)) {
                qCDebug(lcDicomRead) << "No image in" << folder.c_str() << "- reading its DICOMDIR";
                // The nested call gets a file of that name, so it takes the ReadDicomDir branch
                // and does not list this folder a second time.
                return readDICOMDIR(f, seriesInstanceUID, progress);
            }
        }
        // Files it could not read were said by name: they may be the images.
        if (m_unreadableFiles)
            return false;
        return Fail(tr("%1 holds no DICOM image.").arg(QDir::toNativeSeparators(Q(folder))));
    }
    return ReadDicomDir(path, shownPath, seriesInstanceUID, progress);
}

// Full resolution needs two and a half times the volume's size in video memory and no side over
// 630 voxels. 512 x 512 x 400 voxels of 2 bytes are 200 MB, so a card of 500 MB or less already
// falls back. A video memory of 0 means unknown and leaves that test out.
DcmtkVolumeReader::ResolutionChoice DcmtkVolumeReader::ChooseResolution(int cols, int rows, int slices,
                                                                        int bytesPerVoxel,
                                                                        unsigned videoMemoryMB,
                                                                        bool half, bool quarter)
{
    const quint64 bytes = quint64(cols) * quint64(rows) * quint64(slices) * quint64(bytesPerVoxel);
    const quint64 mb = bytes / 1048576u;
    const bool fallBack = half || quarter || (videoMemoryMB > 0 && double(mb) * 2.5 >= videoMemoryMB)
        || cols > 630 || rows > 630 || slices > 630;
    if (!fallBack)
        return {};
    return FallbackResolution(cols, rows, slices, bytesPerVoxel, videoMemoryMB, quarter);
}

// The reduced choice always samples every second voxel, and halves the stored volume as well when
// asked for a quarter or when one and a half times its size reaches the video memory. A volume of
// 200 MB is therefore halved on a card of 300 MB or less. The wish for half resolution needs no
// parameter, as the sampling meets it.
DcmtkVolumeReader::ResolutionChoice DcmtkVolumeReader::FallbackResolution(int cols, int rows, int slices,
                                                                          int bytesPerVoxel,
                                                                          unsigned videoMemoryMB,
                                                                          bool quarter)
{
    const quint64 bytes = quint64(cols) * quint64(rows) * quint64(slices) * quint64(bytesPerVoxel);
    const quint64 mb = bytes / 1048576u;
    ResolutionChoice c;
    c.sampleStep = 2;
    c.halve = quarter || (videoMemoryMB > 0 && mb * 15 / 10 >= videoMemoryMB);
    return c;
}

// Turns six percentages, a first and a last one for x, y and z, into voxel ranges whose end is
// exclusive. The last percentage counts in full, hence the added 1: for 512 columns 25 and 74 give
// 128 to 384, and 0 and 99 give the whole width.
DcmtkVolumeReader::CropRanges DcmtkVolumeReader::ComputeCropRanges(int cols, int rows, int slices,
                                                                   const std::array<float, 6>& percent)
{
    float p[6];
    // Percentages that are no finite number count as 0, and the others are held to 0 to 99. This
    // has to come before the conversion to int, which is undefined for NaN or for values out of
    // range.
    for (int i = 0; i < 6; ++i)
        p[i] = std::isfinite(percent[std::size_t(i)]) ? std::clamp(percent[std::size_t(i)], 0.f, 99.f) : 0.f;
    const auto at = [](int n, double pct) { return int(n * pct / 100.0); };
    // Keeps at least one voxel and stays inside the side. The start is capped at n - 1 first, so
    // r[0] + 1 does not pass the upper limit, which std::clamp requires. A range given the wrong
    // way round shrinks to the one voxel at its start.
    const auto fit = [](int* r, int n) {
        r[0] = std::clamp(r[0], 0, std::max(0, n - 1));
        r[1] = std::clamp(r[1], r[0] + 1, std::max(1, n));
    };
    CropRanges c;
    c.x[0] = at(cols, p[0]);
    c.x[1] = at(cols, p[1] + 1.0);
    // y percentages count from the last row.
    c.y[0] = at(rows, 99.0 - p[3]);
    // With 200 rows and percentages 10 and 49 the range is 100 to 180: the larger percentage gives
    // the start and the smaller one the end.
    c.y[1] = at(rows, 100.0 - p[2]);
    c.z[0] = at(slices, p[4]);
    c.z[1] = at(slices, p[5] + 1.0);
    fit(c.x, cols);
    fit(c.y, rows);
    fit(c.z, slices);
    return c;
}

// Fills the series' members from one slice. False means that an element asked for below is
// missing; the fallback values then stand, and ListSlices calls again with the next slice of the
// series. A problem text is different: it refuses the study.
bool DcmtkVolumeReader::ReadHeader(DcmDataset* ds, const std::string& name, double pixelSpacing[2], QString* problem)
{
    qCDebug(lcDicomRead) << "    Study Description : " << GetTagValue(ds, DCM_StudyDescription).c_str();
    qCDebug(lcDicomRead) << "    Series Description : " << GetTagValue(ds, DCM_SeriesDescription).c_str();
    const std::string modality = GetTagValue(ds, DCM_Modality);
    qCDebug(lcDicomRead) << "    Modality : " << modality.c_str();
    std::string lower = modality;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    m_modality = VolumeModality(lower);

    bool done = true;
    const auto whole = [&](const DcmTagKey& tag, OFString& v) {
        if (ds->findAndGetOFStringArray(tag, v).good())
            return true;
        done = false;
        return false;
    };
    OFString v;
    // atoi stops at the first character that is no digit, so a window width of "400\80" or "400.5"
    // gives 400.
    const auto intOf = [&](const DcmTagKey& tag, int fallback, const char* what) {
        if (whole(tag, v))
            return std::atoi(v.c_str());
        if (what)
            qCDebug(lcDicomRead) << "Can't retrieve" << what << "from file " << name.c_str();
        return fallback;
    };
    // Real numbers: the rescale goes to the host as written.
    const auto realOf = [&](const DcmTagKey& tag, double fallback) {
        if (!whole(tag, v))
            return fallback;
        // The first of several values counts: "1\2" is read as "1". Text that is not a decimal
        // number gives the fallback and leaves done as it is, since the element was there.
        const std::string_view t(v.c_str(), v.length());
        double d = fallback;
        return DecimalStringValue(t.substr(0, t.find('\\')), d) ? d : fallback;
    };

    m_nRows = intOf(DCM_Rows, 0, "DCM_Rows");
    m_nCols = intOf(DCM_Columns, 0, "DCM_Columns");
    m_nBitsStored = intOf(DCM_BitsStored, 16, "DCM_BitsStored");
    m_nSamplesPerPixel = intOf(DCM_SamplesPerPixel, 1, "DCM_SamplesPerPixel");
    qCDebug(lcDicomRead).nospace() << "    Size: " << m_nCols << "x" << m_nRows << ", "
                       << m_nBitsStored * m_nSamplesPerPixel << " bits";

    double s[2] = {0, 0};
    QString spacingText;
    unsigned long spacingValues = 0;
    if (DecimalHolder(ds, 0, DCM_PixelMeasuresSequence, DCM_PixelSpacing)
        && !CheckedDistances(ds, 0, DCM_PixelMeasuresSequence, DCM_PixelSpacing, 2, s, spacingText, &spacingValues)) {
        // A spacing given but not a distance: guessing one would mislead every measurement.
        if (problem)
            *problem = PixelSpacingProblem(Q(name), spacingText, spacingValues);
        return false;
    }
    const double s0 = s[0], s1 = s[1];
    // Without a spacing in this file the caller's values stay untouched. CheckPixels settles later
    // what the slices agree on, or that none is known.
    if (s0 > 0 && s1 > 0) {
        qCDebug(lcDicomRead).nospace() << "    PixelSpacing: (" << s0 << "; " << s1 << ")";
        if (s0 != s1)
            qCDebug(lcDicomRead) << "row-spacing != colspacing: " << s0 << " vs. " << s1;
        pixelSpacing[0] = s0;
        pixelSpacing[1] = s1;
    }
    // A file that does not state its Pixel Representation is taken as signed: BuildVolume and the
    // normalisation treat any value but 0 so.
    m_nPixelRepresentation = intOf(DCM_PixelRepresentation, 1, nullptr);
    m_nWindowWidth = intOf(DCM_WindowWidth, 0, nullptr);
    m_nWindowCenter = intOf(DCM_WindowCenter, 0, nullptr);
    m_fRescaleSlope = realOf(DCM_RescaleSlope, 1.0);
    m_fRescaleIntercept = realOf(DCM_RescaleIntercept, 0.0);

    double o[6];
    if (FrameOrientation(ds, 0, o)) {
        m_vRowDir.Set(float(o[0]), float(o[1]), float(o[2]));
        m_vColDir.Set(float(o[3]), float(o[4]), float(o[5]));
    } else {
        qCDebug(lcDicomRead) << "Can't retrieve DCM_ImageOrientationPatient from file " << name.c_str();
    }
    // The normal is the axis the slices are stacked along. For an axial image with rows (1, 0, 0)
    // and columns (0, 1, 0) it is (0, 0, 1), and the projection of a slice's position onto it is
    // its z.
    m_vNormal = Float3::Cross(m_vRowDir, m_vColDir);
    return done;
}

bool DcmtkVolumeReader::readDicomFiles(const std::vector<std::string>& files,
                                       const std::string& seriesInstanceUID, bool skipBroken,
                                       QProgressDialog* progress, const std::string& pickedFile)
{
    try {
        return ReadSeries(files, seriesInstanceUID, skipBroken, progress, pickedFile);
    } catch (const std::bad_alloc&) {
        // A study too large for the memory left: refused, whichever step ran out.
        m_pSliceBuffer = nullptr;
        m_pVolume.reset();
        const QString where = files.empty() ? QString() : QFileInfo(Q(files.front())).absolutePath();
        return Fail(OutOfMemory(QDir::toNativeSeparators(where)));
    }
}

QString DcmtkVolumeReader::OutOfMemory(const QString& what)
{
    return tr("%1: there is not enough memory to read it; the study is too large for the memory this computer "
              "has free.")
        .arg(what);
}

bool DcmtkVolumeReader::ReadSeries(const std::vector<std::string>& files, const std::string& seriesInstanceUID,
                                   bool skipBroken, QProgressDialog* progress, const std::string& pickedFile)
{
    m_lastError.clear();
    m_warnings.clear();
    m_noImages = false;
    m_unreadableFiles = false;
    m_cancel = false;
    // A volume left from an earlier read must not outlive the geometry
    // this read is about to change.
    m_pVolume.reset();
    m_seriesFiles.clear();
    m_seriesStamps.clear();
    if (files.empty())
        return Fail(tr("Loading DICOM data Files Empty !!!"));
    if (DicomCodecs::AwaitDecoders() == DicomCodecs::Readiness::NoMemory)
        return Fail(OutOfMemory(QDir::toNativeSeparators(QFileInfo(Q(files.front())).absolutePath())));
    m_fSpacing[0] = m_fSpacing[1] = m_fSpacing[2] = 1;

    // The stages of a series read, in order; each refuses the study with its
    // reason (lastError) or hands on to the next.
    SeriesRead r(files, skipBroken, progress, m_host->FreeMemoryBytes());
    // Set only where file names were tied to images beforehand; a null pointer makes
    // NamedForOtherImages pass each file.
    r.namedFor = m_imagesNamedFor.empty() ? nullptr : &m_imagesNamedFor;
    if (!ReadHeaders(r))
        return false;
    ChooseSeries(r, seriesInstanceUID, pickedFile);
    // The chain stops at the first stage that refuses. The order is not free: ordering fixes the
    // slice count, the pixel check the bytes per voxel, the reservation needs both to size the
    // buffer, and the decoding writes into that buffer.
    return ListSlices(r) && LeaveOutDamaged(r) && OrderSeries(r) && CheckPixels(r) && ReserveVolume(r)
        && DecodeSlices(r) && BuildVolume(r);
}

// Every file's header, on the read's threads: the facts the series choice
// and the slice list compare.
bool DcmtkVolumeReader::ReadHeaders(SeriesRead& r)
{
    // Headers only: long elements such as Pixel Data stay on disk.
    const int fileCount = int(r.files.size());
    qCDebug(lcDicomRead) << "Reading metadata from " << fileCount << " files...";
    r.pool.Run(
        fileCount,
        [&](int i) {
            // DCMTK blocks on a FIFO and recurses without a limit: such files
            // never reach it.
            ListedFile& lf = r.listed[std::size_t(i)];
            // Each task writes to its own element of r.listed, so the list needs no lock. Memory
            // that runs out is turned into a status here, which ListSlices later answers by
            // refusing the study.
            try {
                auto f = std::make_unique<DcmFileFormat>();
                lf.status = LoadDicomFile(*f, r.files[std::size_t(i)], 4096, &lf.stamp, &lf.hazard);
                if (lf.status.good()) {
                    TakeFileFacts(*f, r.files[std::size_t(i)], lf.facts);
                    const FileFacts& ff = lf.facts;
                    // Files of one frame, one sample and 1, 2 or 4 whole bytes per voxel are
                    // announced to r.prefault as soon as their size is known. ReserveVolume asks
                    // it for a buffer before it allocates one.
                    const int bpv = ff.layout.allocated / 8;
                    if (ff.image && ff.frames == 1 && ff.layout.samples == 1 && ff.layout.pixelData.isEmpty()
                        && (bpv == 1 || bpv == 2 || bpv == 4) && ff.layout.allocated % 8 == 0)
                        r.prefault.Add(bpv, ff.rows, ff.cols, quint64(lf.stamp.size));
                }
                // Kept even when loading failed: the part that was read may still name the series
                // and the position, which ListSlices and LeaveOutDamaged look for.
                if (lf.hazard.isEmpty())
                    lf.file = std::move(f);
            } catch (const std::bad_alloc&) {
                r.listed[std::size_t(i)].file.reset();
                r.listed[std::size_t(i)].status = EC_MemoryExhausted;
            }
        },
        Ticker(r.progress, 0, 10, fileCount), &m_cancel);
    if (m_cancel)
        return Cancelled();
    return true;
}

// Leaves its answer in r.filter and r.haveFilter. A given UID is taken as it is, a picked file
// comes next, and only then are the images of the folder counted. With no image the viewer shows,
// haveFilter stays false and ListSlices ends without slices.
void DcmtkVolumeReader::ChooseSeries(SeriesRead& r, const std::string& seriesInstanceUID, const std::string& pickedFile)
{
    // The series: the given one, the picked file's, or the one with the most
    // image slices of one geometry (a scout or a single radiograph is not
    // the study). Images that make no volume (screenshots, radiographs,
    // photographs) are a series only where the folder holds no other.
    r.filter = seriesInstanceUID;
    // Files without a series UID form a series of their own: the empty UID.
    r.haveFilter = !r.filter.empty();
    bool pickedPicture = false;
    std::string pickedPictureSeries;
    if (!r.haveFilter && !pickedFile.empty()) {
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            if (r.files[i] != pickedFile)
                continue;
            ListedFile& lf = r.listed[i];
            if (lf.status.good() && IsShownImage(lf.facts) && !IsVolumeSlice(lf.facts)) {
                // A picked picture does not settle the series yet. It is remembered until the
                // groups are counted, as it gives way to a volume found beside it.
                pickedPicture = true;
                pickedPictureSeries = lf.facts.uid;
            } else if (lf.status.good() && IsShownImage(lf.facts)) {
                r.filter = lf.facts.uid;
                r.haveFilter = true;
                qCDebug(lcDicomRead) << "    Loading the series of the chosen file: " << r.filter.c_str();
            } else if (lf.status.bad() && lf.file && lf.file->getDataset()->tagExists(DCM_SeriesInstanceUID)) {
                // A damaged pick still names its series; the read then
                // decides whether the series can do without it.
                r.filter = SeriesUidOf(lf.file.get());
                r.haveFilter = true;
            } else {
                qCDebug(lcDicomRead) << "    The chosen file holds no image; taking the folder's largest series";
            }
            break;
        }
    }
    if (!r.haveFilter) {
        // One series can form several groups: two scouts and 300 slices that share a UID but not a
        // geometry count as 2 and 300, not as 302.
        struct Group
        {
            std::string uid, geometry;
            bool volume = false;
            bool placed = false;  // its images have a position and orientation
            long slices = 0;
            std::size_t first = 0;
        };
        std::vector<Group> groups;
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            ListedFile& lf = r.listed[i];
            // Only images of a kind the viewer shows: a segmentation or a
            // report beside the study never wins, however many frames it has.
            if (lf.status.bad() || !IsShownImage(lf.facts))
                continue;
            const FileFacts& ff = lf.facts;
            const std::string& geometry = ff.geometry;
            const std::string& uid = ff.uid;
            // Pictures (screenshots, captures, localizers, colour images)
            // beside a volume never win, whatever their number or class.
            const bool volume = IsVolumeSlice(ff);
            const bool placed = ff.hasPosition && ff.hasOrientation;
            auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                return x.uid == uid && x.geometry == geometry && x.volume == volume && x.placed == placed;
            });
            if (g == groups.end()) {
                groups.push_back({uid, geometry, volume, placed, 0, i});
                g = groups.end() - 1;
            }
            // A multi-frame file counts with its frames. The max makes a file whose frame count
            // could not be read count as one.
            g->slices += std::max(1, ff.frames);
        }
        // Each series counts its largest group of one geometry, a volume's
        // before any picture's, placed slices before unplaced ones; ties go
        // to the series listed first.
        const auto rank = [](const Group& g) { return std::make_tuple(g.volume, g.placed, g.slices); };
        // Tuples compare from the left, so 40 placed volume slices beat 300 unplaced ones, and
        // those beat 900 pictures. The number of slices decides only between groups that are equal
        // in the other two.
        const Group* best = nullptr;
        for (const Group& g : groups)
            if (!best || rank(g) > rank(*best) || (rank(g) == rank(*best) && g.first < best->first))
                best = &g;
        // The picked picture is honoured when no group in the folder is a volume, even if another
        // series holds more pictures.
        if (best && pickedPicture && !best->volume) {
            r.anyImage = true;
            r.filter = pickedPictureSeries;
            r.haveFilter = true;
        } else if (best) {
            r.anyImage = true;
            r.filter = best->uid;
            r.haveFilter = true;
            qCDebug(lcDicomRead).noquote() << QStringLiteral("Reading series %1: %2 slices of %3 (%4 groups of series and "
                                                "geometry found)")
                                     .arg(Q(r.filter))
                                     .arg(best->slices)
                                     .arg(Q(best->geometry))
                                     .arg(groups.size());
        }
    }
}

// The slices of the chosen series, each file weighed: unreadable, damaged,
// of another series, or a slice (each frame of a multi-frame file).
bool DcmtkVolumeReader::ListSlices(SeriesRead& r)
{
    // TakeSeriesKind has to run before the loop: the checks for another patient and for images to
    // leave out read the kind, the flags and the patients it records.
    const int fileCount = int(r.files.size());
    TakeSeriesKind(r);
    bool headerDone = false;
    double seriesRow[3] = {0, 0, 0}, seriesCol[3] = {0, 0, 0};
    bool haveSeriesOrientation = false;
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        const std::string& name = r.files[i];
        ListedFile& lf = r.listed[i];
        if (lf.status == EC_MemoryExhausted)
            return Fail(OutOfMemory(Q(name)));
        // For a file that failed to load, the part that was read is asked whether it names a
        // series. Such a file is weighed as a possible slice, while an unnamed one is examined
        // further below.
        const bool named = lf.status.good() ? lf.facts.named
                                            : lf.file && lf.file->getDataset()->tagExists(DCM_SeriesInstanceUID);
        bool damaged = false;
        // Opens the file again to tell one the system will not hand over from a damaged DICOM file
        // and from a file that is not DICOM at all. The last gives an empty text and goes on to
        // the strays.
        if (lf.unreadable.isEmpty() && lf.hazard.isEmpty() && lf.status.bad() && !named)
            lf.unreadable = ReadError(name, &damaged);
        if (!lf.unreadable.isEmpty()) {
            if (!r.skipBroken)
                return Fail(tr("%1 cannot be read: %2").arg(Q(name), lf.unreadable));
            qCDebug(lcDicomRead).noquote() << "Cannot read" << Q(name) << ":" << lf.unreadable;
            r.unreadable.push_back({name, lf.unreadable, damaged});
            lf.file.reset();
            continue;
        }
        if (!lf.hazard.isEmpty()) {
            if (!r.skipBroken)
                return Fail(lf.hazard);
            Warn(lf.hazard);
            continue;
        }
        if (lf.status.bad()) {
            // A damaged file whose readable start names the series may be a
            // slice of it: then the read must not close the gap. Without
            // skipBroken (a DICOMDIR's images) a file that names nothing fails.
            if (!r.skipBroken && !named)
                return Fail(tr("Error loading file %1: %2").arg(Q(name), QString::fromLatin1(lf.status.text())));
            qCDebug(lcDicomRead) << "Skipping file " << name.c_str() << ": " << lf.status.text();
            // The loaded part goes along, because LeaveOutDamaged still needs the position in it
            // to see whether an intact slice covers the place.
            if (named)
                r.broken.push_back({name, QString::fromLatin1(lf.status.text()), std::move(lf.file)});
            else
                // Nothing of it reads as DICOM: weighed once the slices are
                // known, as it may be one cut short, zero-filled or overwritten.
                r.strays.push_back({name, tr("nothing in it reads as DICOM"), true});
            lf.file.reset();
            continue;
        }
        DcmDataset* ds = lf.file->getDataset();
        const FileFacts& facts = lf.facts;
        if (lcDicomRead().isDebugEnabled() && !ds->tagExists(DCM_StudyInstanceUID))
            qCDebug(lcDicomRead) << "no StudyInstanceUID in file " << name.c_str();
        if (!facts.named)
            qCDebug(lcDicomRead) << "no SeriesInstanceUID in file " << name.c_str();
        const std::string& uid = facts.uid;
        if (facts.doseGrid) {
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " is an RT dose grid - skipping";
            if (r.doseGrid.isEmpty())
                r.doseGrid = Q(name);
            lf.file.reset();
            continue;
        }
        // A DICOMDIR, a report or any file without an image never picks
        // the series nor becomes a slice.
        if (!facts.image) {
            // One that says it is an image is a slice cut short.
            if (ClaimsImage(*lf.file)) {
                const QString why = tr("its image data is missing");
                // Without a series UID it cannot be said to belong here, so it is weighed with the
                // unreadable files once the slices are in order. With one it is treated as a
                // damaged slice of the series it names.
                if (!facts.named) {
                    if (!r.skipBroken)
                        return Fail(tr("%1 cannot be read: %2").arg(Q(name), why));
                    r.unreadable.push_back({name, why, true});
                    lf.file.reset();
                } else {
                    r.broken.push_back({name, why, std::move(lf.file)});
                }
                continue;
            }
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " holds no image - skipping";
            lf.file.reset();
            continue;
        }
        if (!IsShownImage(facts)) {
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " is no image the viewer shows - skipping";
            if (r.otherKind.isEmpty())
                r.otherKind = tr("%1 holds no image of the patient's slices but an object of another kind (%2); it "
                                 "is not opened as a study.")
                                  .arg(QDir::toNativeSeparators(Q(name)), KindOf(facts));
            // Within the series, left out by name.
            if (r.haveFilter && uid == r.filter)
                Warn(tr("%1 holds no image of the patient's slices but an object of another kind (%2), and was "
                        "left out of its series.")
                         .arg(QDir::toNativeSeparators(Q(name)), KindOf(facts)));
            lf.file.reset();
            continue;
        }
        r.anyImage = true;
        // Another kind of image, a localizer or an image without a position
        // among the series' slices is left out by name, before it gives the
        // series' header.
        if (r.haveFilter && uid == r.filter) {
            // A file the DICOMDIR's records tie to other images refuses the whole study. The two
            // checks after it leave out just this file and name it in a warning.
            const QString misnamed = NamedForOtherImages(r, name, facts);
            if (!misnamed.isEmpty())
                return Fail(misnamed);
            // A slice of another patient or study is no image of this series.
            QString why = OfAnotherPatient(r, i);
            const bool foreign = !why.isEmpty();
            if (!foreign)
                why = LeftOutOfTheSeries(r, facts);
            if (!why.isEmpty()) {
                Warn(why.arg(QDir::toNativeSeparators(Q(name))));
                // The numbers of the series' own files that are left out are kept for the search
                // for missing slices, so that a gap they leave can be explained. A foreign file's
                // number says nothing about this series and is not noted.
                if (!foreign && facts.hasInstance)
                    r.leftOutInstances.push_back({facts.instance, facts.hasAcquisition, facts.acquisition});
                lf.file.reset();
                continue;
            }
        }
        // A number of the series' slices misread would misplace or misscale it.
        if (!facts.numbers.isEmpty() && (!r.haveFilter || uid == r.filter))
            return Fail(facts.numbers);
        // Slices of the series are read here until one has every element ReadHeader asks for. It
        // must happen before the entries are made, since their positions are projections onto the
        // normal that ReadHeader sets.
        if (!headerDone) {
            if (!r.haveFilter) {
                r.haveFilter = true;
                r.filter = uid;
                qCDebug(lcDicomRead) << "    Now loading first series found: " << uid.c_str();
            }
            if (uid == r.filter) {
                QString problem;
                headerDone = ReadHeader(ds, name, r.pixelSpacing, &problem);
                if (!problem.isEmpty())
                    return Fail(problem);
            }
        }
        if (uid != r.filter) {
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " has different SeriesInstanceUID - skipping";
            lf.file.reset();
            continue;
        }
        // The frames of one file share its data set: each entry holds a reference, and the file is
        // freed when the last one lets go.
        std::shared_ptr<DcmFileFormat> file(lf.file.release());
        const int frames = facts.frames;
        if (frames < 0)
            return Fail(tr("%1: its Number of Frames \"%2\" is not a number; its frames cannot be told.")
                            .arg(Q(name), Q(GetTagValue(ds, DCM_NumberOfFrames))));
        // The first test keeps the subtraction from going below zero, and subtracting avoids a sum
        // that could overflow. With 16000 slices listed, a file of 400 frames is refused, as 16000
        // is more than 16384 - 400 = 15984.
        if (frames > kMaxSlices || int(r.entries.size()) > kMaxSlices - frames)
            return Fail(tr("%1: the series would have more than %2 slices, more than any scanner makes; the file "
                           "is not read.")
                            .arg(Q(name))
                            .arg(kMaxSlices));
        const long instance = facts.instance;
        // Frames without positions of their own advance by the spacing
        // the file states.
        bool ownPositions = frames > 1;
        double frameStep = 0;
        // Offsets of the frames from the file's position (RT dose grids).
        std::vector<double> frameOffsets;
        if (frames > 1) {
            double p[3];
            // Frames count as placed only if each has a position of its own. One without it sends
            // the whole file to the placement by offsets or by spacing.
            for (int f = 0; f < frames && ownPositions; ++f)
                ownPositions = FramePosition(ds, f, true, p);
            double v = 0;
            if (!ownPositions) {
                for (int f = 0; f < frames && DecimalValue(ds, DCM_GridFrameOffsetVector, unsigned(f), v); ++f)
                    frameOffsets.push_back(v);
                // An offset list shorter than the frame count could not place the last frames, so
                // it is dropped whole and the spacing is used.
                if (int(frameOffsets.size()) != frames)
                    frameOffsets.clear();
                // Makes the offsets relative to the first frame: 5, 8, 11 become 0, 3, 6. The loop
                // runs backwards because the first element is what is subtracted; going forwards
                // it would turn to 0 at once and leave the others as they were.
                for (std::size_t f = frameOffsets.size(); f-- > 0;)
                    frameOffsets[f] -= frameOffsets[0];
            }
            if (!ownPositions && frameOffsets.empty()) {
                // The spacing then places the frames: one that cannot be read refuses.
                const QString unreadSpacing = UnreadableFrameNumber(ds, 0, DCM_PixelMeasuresSequence,
                                                                    DCM_SpacingBetweenSlices, name);
                if (!unreadSpacing.isEmpty())
                    return Fail(unreadSpacing);
                // The stated distance between slices is preferred. The slice thickness stands in
                // for it with a warning, since slices may overlap or leave gaps. With neither, the
                // study is refused, as an invented step would falsify lengths along the stack.
                if (FrameDecimal(ds, 0, DCM_PixelMeasuresSequence, DCM_SpacingBetweenSlices, 0, v) && v > 0) {
                    if (!UsableDistance(v))
                        return Fail(tr("%1: its slice spacing \"%2\" mm is not a usable distance; the file is "
                                       "damaged.")
                                        .arg(Q(name))
                                        .arg(v));
                    frameStep = v;
                } else if (FrameDecimal(ds, 0, DCM_PixelMeasuresSequence, DCM_SliceThickness, 0, v) && v > 0) {
                    if (!UsableDistance(v))
                        return Fail(tr("%1: its slice spacing \"%2\" mm is not a usable distance; the file is "
                                       "damaged.")
                                        .arg(Q(name))
                                        .arg(v));
                    frameStep = v;
                    Warn(tr("%1: its %2 frames carry no positions nor a spacing between them; they are shown "
                            "%3 mm apart, the slice thickness.")
                             .arg(Q(name))
                             .arg(frames)
                             .arg(v));
                } else {
                    const QString unread = UnreadableFrameNumber(ds, 0, DCM_PixelMeasuresSequence,
                                                                 DCM_SliceThickness, name);
                    if (!unread.isEmpty())
                        return Fail(unread);
                    return Fail(tr("%1: a file of %2 frames without their positions nor a slice spacing; "
                                   "the distance between its frames is unknown.")
                                    .arg(Q(name))
                                    .arg(frames));
                }
            }
        }
        // Frame 0 was read on the loading thread.
        const double* base = facts.position;
        const bool hasBase = facts.hasPosition;
        // One entry per frame, so that from here on a frame of a large file and a file of its own
        // are handled alike.
        for (int f = 0; f < frames; ++f) {
            SliceFileEntry e;
            e.name = name;
            e.frame = f;
            e.frames = frames;
            e.file = file;
            e.stamp = lf.stamp;
            e.layout = facts.layout;
            e.instance = instance;
            e.hasInstance = facts.hasInstance;
            e.instanceProblem = facts.instanceProblem;
            e.statedImages = facts.statedImages;
            e.hasAcquisition = facts.hasAcquisition;
            e.acquisition = facts.acquisition;
            double p[3];
            // The frames start from the file's one position. With a projection of -50 and a step
            // of 2.5, frame 4 lies at -50 + 4 * 2.5 = -40. Without that position none of the
            // frames counts as placed.
            if (frames > 1 && !ownPositions) {
                e.hasPosition = hasBase;
                if (hasBase) {
                    Float3 pos;
                    pos.Set(float(base[0]), float(base[1]), float(base[2]));
                    e.position = Float3::Dot(m_vNormal, pos)
                        + float(frameOffsets.empty() ? f * frameStep : frameOffsets[std::size_t(f)]);
                }
            } else {
                // Frame 0 comes from the facts gathered with the header and later frames are
                // looked up in the data set. The copy below runs even without a position, but p is
                // then not used.
                e.hasPosition = f == 0 ? hasBase : FramePosition(ds, f, false, p);
                if (f == 0)
                    std::copy(base, base + 3, p);
                if (e.hasPosition) {
                    Float3 pos;
                    pos.Set(float(p[0]), float(p[1]), float(p[2]));
                    e.position = Float3::Dot(m_vNormal, pos);
                } else {
                    qCDebug(lcDicomRead) << "Can't retrieve DCM_ImagePositionPatient from file " << name.c_str();
                }
            }
            // A position past what a float holds would leave the order undefined.
            if (e.hasPosition && !std::isfinite(e.position))
                return Fail(tr("%1: its image position is out of range; the file is damaged.").arg(Label(e)));
            double v = 0;
            if (f == 0) {
                e.slope = facts.slope;
                e.intercept = facts.intercept;
            } else {
                // A slope of 0 is passed over as if none were stated; it would give each voxel the
                // same value.
                if (FrameDecimal(ds, f, DCM_PixelValueTransformationSequence, DCM_RescaleSlope, 0, v) && v != 0)
                    e.slope = v;
                if (FrameDecimal(ds, f, DCM_PixelValueTransformationSequence, DCM_RescaleIntercept, 0, v))
                    e.intercept = v;
            }
            if (!UsableRescale(e.slope, e.intercept))
                return Fail(tr("%1: its rescale (slope %2, intercept %3) gives values no image can hold; the "
                               "file is damaged.")
                                .arg(Label(e))
                                .arg(e.slope)
                                .arg(e.intercept));
            double o[6];
            bool oriented = false;
            if (f == 0) {
                std::copy(facts.orientation, facts.orientation + 6, o);
                oriented = facts.hasOrientation;
            } else {
                oriented = FrameOrientation(ds, f, o);
            }
            if (oriented) {
                // The first oriented frame in listing order sets the reference. Of those turned
                // further than the limit in row or column direction, the first is remembered; the
                // refusal waits until after the loop, where reasons such as an unreadable file
                // come first.
                if (!haveSeriesOrientation) {
                    std::copy(o, o + 3, seriesRow);
                    std::copy(o + 3, o + 6, seriesCol);
                    haveSeriesOrientation = true;
                } else if (r.tilted.isEmpty()
                           && (AngleBetween(o, seriesRow) > kMaxTiltDegrees
                               || AngleBetween(o + 3, seriesCol) > kMaxTiltDegrees)) {
                    r.tilted = Label(e);
                }
            }
            r.entries.push_back(std::move(e));
        }
    }
    // ReadPath looks at this after a failure: with unreadable files it keeps the message that
    // names them and does not say that the folder is empty.
    m_unreadableFiles = !r.unreadable.empty();
    // Only damaged slices of a series: that is what to say.
    if (r.entries.empty() && r.unreadable.empty() && !r.broken.empty())
        return Fail(tr("%1: damaged slice of the series (%2)").arg(Q(r.broken.front().name), r.broken.front().why));
    // The most telling reason comes first: a dose grid, an object of another kind, unreadable
    // files, no image at all, and last a series that is not among the files.
    if (r.entries.empty()) {
        if (!r.anyImage && r.unreadable.empty() && !r.doseGrid.isEmpty())
            return Fail(tr("%1 is a radiotherapy dose grid (RT Dose), not an image of the patient: its values are "
                           "doses, not densities, so it is not opened as a study.")
                            .arg(QDir::toNativeSeparators(r.doseGrid)));
        if (!r.anyImage && r.unreadable.empty() && !r.otherKind.isEmpty())
            return Fail(r.otherKind);
        // This flag lets ReadPath go on to a DICOMDIR in the folder. The two refusals above leave
        // it false, so their message is final.
        m_noImages = !r.anyImage;
        if (m_noImages && m_unreadableFiles) {
            const QString folder = QDir::toNativeSeparators(QFileInfo(Q(r.files.front())).absolutePath());
            if (int(r.unreadable.size()) == fileCount)
                return Fail(tr("None of the %1 files in %2 can be read (%3: %4).")
                                .arg(fileCount)
                                .arg(folder, Q(r.unreadable.front().name), r.unreadable.front().why));
            return Fail(tr("%1 of the %2 files in %3 cannot be read (%4: %5); the others hold no DICOM image.")
                            .arg(r.unreadable.size())
                            .arg(fileCount)
                            .arg(folder, Q(r.unreadable.front().name), r.unreadable.front().why));
        }
        if (m_noImages)
            return Fail(tr("No DICOM image found among %1 files.").arg(fileCount));
        return Fail(tr("No image of the series %1 found among the %2 files in %3.")
                        .arg(Q(r.filter))
                        .arg(fileCount)
                        .arg(QDir::toNativeSeparators(QFileInfo(Q(r.files.front())).absolutePath())));
    }
    // Where an unreadable file would go in the series cannot be told; shown
    // without it, the series could lose its last slice or half its spacing.
    // Only damaged DICOM files are weighed against the series once it is in
    // order (below); a file the system will not hand over refuses it here.
    if (std::any_of(r.unreadable.begin(), r.unreadable.end(), [](const UnreadableFile& u) { return !u.damaged; }))
        return RefuseUnreadable(r);
    if (!r.tilted.isEmpty())
        return Fail(tr("%1: this slice is turned against the first slice of its series; a series of slices "
                       "in different orientations (radial or localizer images) cannot be stacked into a volume.")
                        .arg(r.tilted));
    return true;
}

// What the slices of the chosen series are: the SOP class most of its frames
// are of, whether any is more than a localizer, and whether they carry
// positions.
void DcmtkVolumeReader::TakeSeriesKind(SeriesRead& r)
{
    // Cleared first, so that with no series chosen nothing is left out on the strength of these
    // flags.
    r.kind.clear();
    r.beyondLocalizers = r.positioned = r.colourApart = r.secondaryApart = r.primaryApart = false;
    if (!r.haveFilter)
        return;
    std::vector<std::pair<std::string, long>> kinds;
    const auto inSeries = [&](const ListedFile& lf) {
        return lf.status.good() && lf.facts.uid == r.filter && IsShownImage(lf.facts);
    };
    for (const ListedFile& lf : r.listed) {
        if (!inSeries(lf) || lf.facts.sopClass.empty())
            continue;
        auto k = std::find_if(kinds.begin(), kinds.end(), [&](const auto& x) { return x.first == lf.facts.sopClass; });
        if (k == kinds.end())
            k = kinds.insert(kinds.end(), {lf.facts.sopClass, 0});
        k->second += std::max(1, lf.facts.frames);
    }
    // Ties go to the kind listed first.
    const std::pair<std::string, long>* most = nullptr;
    for (const auto& k : kinds)
        if (!most || k.second > most->second)
            most = &k;
    if (most)
        r.kind = most->first;
    // Whose images they are, by what every file says of its patient.
    std::vector<const FileFacts*> ofSeries(r.listed.size(), nullptr);
    // Kept as long as r.listed, with null for files outside the series, so that the answer can be
    // looked up by the file's index in OfAnotherPatient.
    for (std::size_t i = 0; i < r.listed.size(); ++i)
        if (inSeries(r.listed[i]))
            ofSeries[i] = &r.listed[i].facts;
    r.patients = TellPatients(ofSeries);
    // A file that states no SOP class passes as one of the kind; it cannot be shown to be another.
    const auto ofKind = [&](const FileFacts& f) { return r.kind.empty() || f.sopClass.empty() || f.sopClass == r.kind; };
    // A class whose images make one volume (CT slices) is the slices' before
    // pictures of another (secondary captures), whatever their number.
    const auto volumeOf = [&](const std::string& sopClass, bool secondary) {
        // Gathers the greyscale images of one class that are no localizers and could make a
        // volume, either the secondary ones or the others, and asks whether together they form one
        // volume.
        std::vector<const FileFacts*> files;
        for (const ListedFile& lf : r.listed)
            if (inSeries(lf) && lf.facts.sopClass == sopClass && IsGreyscale(lf.facts) && !lf.facts.localizer
                && lf.facts.secondary == secondary && MakesAVolume(lf.facts))
                files.push_back(&lf.facts);
        return OneVolume(files);
    };
    if (kinds.size() > 1)
        for (const auto& k : kinds)
            if (volumeOf(k.first, false) || volumeOf(k.first, true)) {
                // The majority gives way only if it makes no volume itself. With 40 CT slices that
                // stack and 60 captures that do not, the kind becomes CT. The first class that
                // makes a volume ends the search.
                if (!volumeOf(r.kind, false) && !volumeOf(r.kind, true))
                    r.kind = k.first;
                break;
            }
    // Counts frames, not files, within the chosen kind. Localizers and colour pictures enter
    // neither sum.
    long volumeFrames = 0, secondaryFrames = 0;
    for (const ListedFile& lf : r.listed) {
        if (!inSeries(lf) || !ofKind(lf.facts))
            continue;
        if (!lf.facts.localizer)
            r.beyondLocalizers = true;
        if (IsVolumeSlice(lf.facts))
            volumeFrames += std::max(1, lf.facts.frames);
        else if (IsGreyscale(lf.facts) && lf.facts.secondary && !lf.facts.localizer)
            secondaryFrames += std::max(1, lf.facts.frames);
    }
    // One volume slice is enough to set colour pictures apart. Secondary images are set apart at
    // once if they are no more than the slices: 20 captures beside 100 slices go, while 200 beside
    // 3 slices are first compared by geometry.
    r.colourApart = volumeFrames > 0;
    r.secondaryApart = volumeFrames > 0 && volumeFrames >= secondaryFrames;
    // More secondary images than slices are the series' slices only where
    // they fit them (one size, spacing and orientation, places of their
    // own); else the kind that makes one volume is the study.
    if (volumeFrames > 0 && !r.secondaryApart) {
        std::vector<const FileFacts*> primary, secondary;
        for (const ListedFile& lf : r.listed)
            if (inSeries(lf) && ofKind(lf.facts) && IsGreyscale(lf.facts) && !lf.facts.localizer
                && (lf.facts.secondary || IsVolumeSlice(lf.facts)))
                (lf.facts.secondary ? secondary : primary).push_back(&lf.facts);
        // At most one of the two flags becomes true. The slices win if they make one volume, else
        // the secondary images if those do; if neither does, both stay in the series.
        if (ApartFrom(secondary, primary)) {
            r.secondaryApart = OneVolume(primary);
            r.primaryApart = !r.secondaryApart && OneVolume(secondary);
        }
    }
    // Comes last because it repeats the tests of LeftOutOfTheSeries with the flags set above: only
    // a file that stays in the series may decide that its slices carry positions. Otherwise a
    // localizer with a position could have all the slices without one left out.
    for (const ListedFile& lf : r.listed)
        if (inSeries(lf) && ofKind(lf.facts) && (!lf.facts.localizer || !r.beyondLocalizers)
            && (IsGreyscale(lf.facts) || !r.colourApart) && (!lf.facts.secondary || !r.secondaryApart)
            && (!r.primaryApart || !IsVolumeSlice(lf.facts)) && lf.facts.hasPosition)
            r.positioned = true;
}

// Compares a file with the image UIDs recorded for its name. Two images for one file, or one UID
// that differs from the file's own, give a text that refuses the study. A file with no instance
// UID cannot be compared and passes.
QString DcmtkVolumeReader::NamedForOtherImages(const SeriesRead& r, const std::string& name, const FileFacts& f)
{
    if (!r.namedFor)
        return QString();
    const auto named = r.namedFor->find(name);
    if (named == r.namedFor->end() || named->second.empty())
        return QString();
    const std::vector<std::string>& images = named->second;
    const QString shown = QDir::toNativeSeparators(Q(name));
    if (images.size() > 1)
        return tr("%1: the DICOMDIR's records name this one file for %2 different images; the disc is damaged, and "
                  "the images they name are not on it, so the series is not shown.")
            .arg(shown)
            .arg(images.size());
    if (!f.instanceUid.empty() && images.front() != f.instanceUid)
        return tr("%1: the DICOMDIR's record names this file for the image %2, but it holds the image %3; the disc "
                  "is damaged, and the image the record names is not on it, so the series is not shown.")
            .arg(shown, QString::fromLatin1(images.front().c_str()), QString::fromLatin1(f.instanceUid.c_str()));
    return QString();
}

// Tells why a file does not belong to the patient or study shown, or gives an empty text. The
// index is the file's place in r.listed. The text keeps a "%1", which ListSlices fills with the
// file's name.
QString DcmtkVolumeReader::OfAnotherPatient(const SeriesRead& r, std::size_t file)
{
    const SeriesPatients& patients = r.patients;
    if (file >= patients.of.size() || patients.of[file] == SeriesPatients::kNotInSeries)
        return QString();
    const FileFacts& f = r.listed[file].facts;
    const int of = patients.of[file];
    // Silence about the patient matters only where the series holds several; beside a single
    // patient the file is accepted. Both arguments are replaced in one pass, so the "%1" put in
    // for the name is not itself replaced by the number.
    if (of == SeriesPatients::kUntold && patients.patients.size() > 1)
        return tr("%1 does not say whose image it is (it has no Patient ID and no Patient's Name), and its series "
                  "holds images of %2 patients, so it was left out.")
            .arg(QStringLiteral("%1"), QString::number(patients.patients.size()));
    if (of == SeriesPatients::kUnsure)
        return tr("%1 does not say which of the %2 patients whose images its series holds it is of (its Patient ID "
                  "and Patient's Name fit more than one of them), so it was left out.")
            .arg(QStringLiteral("%1"), QString::number(patients.patients.size()));
    QStringList differ;
    // A file of the patient shown differs from it in nothing; one that says
    // nothing of its patient, beside a single patient, in a birth date at most.
    if (patients.shown >= 0 && of != patients.shown) {
        const SeriesPatients::Patient& o = patients.patients[std::size_t(patients.shown)];
        // What DICOM means, not the bytes: a value one file leaves empty is unknown.
        const bool id = !SameKnown(f.patientId, o.id);
        const NameMatch name = CompareNames(f.patientName, o.name);
        if (id)
            differ << tr("Patient ID");
        // Names that are clearly apart count as a difference. A match that is neither full nor
        // apart counts only if the name is known and the Patient ID does not differ already.
        if (name == NameMatch::Apart || (!id && name != NameMatch::One && NameKnown(f.patientName)))
            differ << tr("Patient's Name");
        if (!SameKnown(f.birthDate, o.birthDate))
            differ << tr("Patient's Birth Date");
        // Told apart by what the others say of their patient.
        if (differ.isEmpty() && of >= 0)
            differ << (f.patientId.empty() ? tr("Patient's Name") : tr("Patient ID"));
    }
    // Settled before the study is compared, so that a file differing in the Study Instance UID
    // alone is reported as of another study, not of another patient.
    const bool otherPatient = !differ.isEmpty();
    if (!SameKnown(f.studyUid, patients.studyUid))
        differ << tr("Study Instance UID");
    if (differ.isEmpty())
        return QString();
    const QString in = differ.join(QLatin1String(", "));
    if (otherPatient)
        return tr("%1 is of another patient than the other slices of its series and was left out (it differs from "
                  "them in %2).")
            .arg(QStringLiteral("%1"), in);
    return tr("%1 is of another study than the other slices of its series and was left out (it differs from them "
              "in %2).")
        .arg(QStringLiteral("%1"), in);
}

// Why a file of the chosen series is no slice of it (the text takes its
// name), or an empty text.
QString DcmtkVolumeReader::LeftOutOfTheSeries(const SeriesRead& r, const FileFacts& f)
{
    // The rules are tried in turn and the first that applies gives the reason. The temporary facts
    // carry nothing but the series' class, which is what KindOf needs to put it into words.
    if (!r.kind.empty() && !f.sopClass.empty() && f.sopClass != r.kind) {
        FileFacts series;
        series.sopClass = r.kind;
        return tr("%1 is another kind of image (%2) than the slices of its series (%3) and was left out.")
            .arg(QStringLiteral("%1"), KindOf(f), KindOf(series));
    }
    if (f.localizer && r.beyondLocalizers)
        return tr("%1 is a localizer image, not a slice of its series, and was left out.");
    if (r.colourApart && !IsGreyscale(f))
        return tr("%1 is a colour image, not a greyscale slice of its series, and was left out.");
    if (r.secondaryApart && f.secondary)
        return tr("%1 is a secondary image (a screenshot or capture), not a slice of its series, and was left out.");
    if (r.primaryApart && IsVolumeSlice(f))
        return tr("%1 does not fit the geometry of the slices of its series (its size, pixel spacing, orientation or "
                  "place) and was left out.");
    // A position that is no number is refused as such, not taken for none.
    if (!f.hasPosition && r.positioned && f.numbers.isEmpty())
        return tr("%1 carries no position in the patient, unlike the other slices of its series, and was left out.");
    return QString();
}

// Where an unreadable file would go in the series cannot be told; shown
// without it, the series could lose its last slice or half its spacing.
bool DcmtkVolumeReader::RefuseUnreadable(const SeriesRead& r, const QString& where)
{
    // Words the refusal for one file or several and, if known, with the place where a slice may be
    // missing. Of several files the first is named with its reason and the others are counted.
    const std::vector<UnreadableFile>& unreadable = r.unreadable;
    if (unreadable.size() == 1 && !where.isEmpty())
        return Fail(tr("%1 cannot be read (%2); a slice of the series may be missing %3, so the series is not shown "
                       "without it.")
                        .arg(Q(unreadable.front().name), unreadable.front().why, where));
    if (!where.isEmpty())
        return Fail(tr("%1 and %2 other files cannot be read (%3); a slice of the series may be missing %4, so the "
                       "series is not shown without them.")
                        .arg(Q(unreadable.front().name))
                        .arg(unreadable.size() - 1)
                        .arg(unreadable.front().why, where));
    if (unreadable.size() == 1)
        return Fail(tr("%1 cannot be read (%2); it may be a slice of the series, which is not shown without it.")
                        .arg(Q(unreadable.front().name), unreadable.front().why));
    return Fail(tr("%1 and %2 other files cannot be read (%3); they may be slices of the series, which is not "
                   "shown without them.")
                    .arg(Q(unreadable.front().name))
                    .arg(unreadable.size() - 1)
                    .arg(unreadable.front().why));
}

// Runs before the ordering and removes what would count twice: first repeated scans, then damaged
// files whose place is covered, then copies that cannot be decoded. A damaged slice whose place
// nothing else covers refuses the study.
bool DcmtkVolumeReader::LeaveOutDamaged(SeriesRead& r)
{
    // A scan repeated over the same places is shown once, the later; its
    // copies are no damaged duplicates to decode.
    if (Float3::Dot(m_vNormal, m_vNormal) > 1e-6f)
        for (const QString& w : LeaveOutRepeatedScans(r.entries, r.leftOutInstances))
            Warn(w);
    // Damaged files of the series: one that repeats the position of an
    // intact slice is left out; any other would leave a gap.
    const float duplicateTolerance = 0.01f;
    // Places up to 0.01 mm apart count as one: a damaged slice at -40.004 is covered by an intact
    // one at -40.
    const auto positionTaken = [&](float position) {
        return std::any_of(r.entries.begin(), r.entries.end(), [&](const SliceFileEntry& e) {
            return e.hasPosition && std::fabs(e.position - position) <= duplicateTolerance;
        });
    };
    for (BrokenFile& b : r.broken) {
        if (SeriesUidOf(b.file.get()) != r.filter)
            continue;
        double p[3];
        // No place can be worked out for a file of several frames, for one without a position, or
        // without a normal to project onto. The squared length of the normal is close to 0 when
        // the row and column directions give none.
        if (FrameCount(b.file->getDataset()) > 1 || !Position(b.file->getDataset(), p)
            || Float3::Dot(m_vNormal, m_vNormal) <= 1e-6f)
            return Fail(tr("%1: damaged slice of the series (%2); its place in the series cannot be told.")
                            .arg(Q(b.name), b.why));
        Float3 pos;
        pos.Set(float(p[0]), float(p[1]), float(p[2]));
        if (!positionTaken(Float3::Dot(m_vNormal, pos)))
            return Fail(tr("%1: damaged slice of the series (%2)").arg(Q(b.name), b.why));
        Warn(tr("%1 is damaged and was left out; an intact file holds a slice at the same place.").arg(Q(b.name)));
    }

    // Slices at one place: a copy that cannot be decoded is left out while
    // another copy can.
    {
        // Sorted so that slices at one place stand side by side, since the loop below compares
        // neighbours only.
        StableSortEntries(r.entries, SliceFileEntry::IsBefore);
        std::vector<bool> drop(r.entries.size(), false);
        std::size_t i = 0;
        while (i < r.entries.size()) {
            std::size_t j = i + 1;
            // Each candidate is measured against the first slice of its group, not the one before
            // it, so a row of close slices cannot stretch a group beyond the tolerance.
            while (j < r.entries.size() && r.entries[i].hasPosition && r.entries[j].hasPosition
                   && std::fabs(r.entries[j].position - r.entries[i].position) <= duplicateTolerance)
                ++j;
            if (j - i > 1) {
                // The test for decoding is made only where a place is taken more than once; a
                // slice alone at its place is left to the real decoding.
                std::vector<bool> ok(j - i);
                for (std::size_t k = i; k < j; ++k)
                    ok[k - i] = CanDecode(r.entries[k].file->getDataset(), r.entries[k].frame);
                // If no copy can be decoded all of them stay, as dropping them would open a gap
                // without a word.
                if (std::any_of(ok.begin(), ok.end(), [](bool b) { return b; })) {
                    for (std::size_t k = i; k < j; ++k)
                        if (!ok[k - i]) {
                            drop[k] = true;
                            Warn(tr("%1 is damaged and was left out; an intact file holds a slice at the same "
                                    "place.")
                                     .arg(Label(r.entries[k])));
                        }
                }
            }
            i = j;
        }
        // Closes the gaps in place and keeps the order: with the second of three entries dropped,
        // the third moves to index 1 and the list shrinks to 2. The test for w != k avoids moving
        // an entry onto itself.
        std::size_t w = 0;
        for (std::size_t k = 0; k < r.entries.size(); ++k)
            if (!drop[k]) {
                if (w != k)
                    r.entries[w] = std::move(r.entries[k]);
                ++w;
            }
        r.entries.resize(w);
    }
    return true;
}

// The slices in order along the normal, their spacing, and the origin.
bool DcmtkVolumeReader::OrderSeries(SeriesRead& r)
{
    QString orderError;
    QStringList orderWarnings;
    // Comes first in this stage, because the strays and the signs of a missing slice are judged
    // against slices already in order. The warnings are held back in a list of their own until the
    // refusals below are past.
    r.sliceSpacing = OrderSlices(r.entries, m_vNormal, orderWarnings, orderError);
    if (!orderError.isEmpty())
        return Fail(orderError);
    // Of the files nothing reads as DICOM, those that could have been slices
    // (by their name or size; not a README) are weighed with the damaged ones.
    for (const UnreadableFile& s : r.strays) {
        // A stray that has vanished since the listing, or that does not look like a slice, is
        // passed over without a warning.
        struct stat st;
        if (::stat(s.name.c_str(), &st) == 0 && CouldBeASlice(s.name, quint64(st.st_size), r.entries))
            r.unreadable.push_back(s);
    }
    // A damaged file the series shows no sign of missing is left out, said
    // by name; real study folders often hold a stray broken copy.
    if (!r.unreadable.empty()) {
        std::vector<std::string> candidates;
        for (const UnreadableFile& u : r.unreadable)
            candidates.push_back(u.name);
        const MissingSliceSign sign = SignOfAMissingSlice(r.entries, candidates, r.leftOutInstances);
        if (sign.found)
            return RefuseUnreadable(r, sign.where);
        for (const UnreadableFile& u : r.unreadable)
            Warn(tr("%1 cannot be read (%2) and was left out. It could have been a slice, but nothing shows one "
                    "missing: the slices lie evenly, are numbered without a gap and none is named next to it.")
                     .arg(QDir::toNativeSeparators(Q(u.name)), u.why));
    }
    m_warnings << orderWarnings;
    // Every file read, the series may still lack one at an end: shown, and said.
    const QString end = MissingAtAnEnd(r.entries, r.leftOutInstances);
    if (!end.isEmpty())
        Warn(end);
    // A reference of its own: the decoding lets go of each slice's file when its job is done, and
    // BuildVolume still needs this one afterwards.
    r.firstFile = r.entries.front().file;
    DcmDataset* first = r.firstFile->getDataset();
    double origin[3] = {0, 0, 0};
    if (FramePosition(first, r.entries.front().frame, false, origin)) {
        m_vOrigin.Set(float(origin[0]), float(origin[1]), float(origin[2]));
        const float n2 = Float3::Dot(m_vNormal, m_vNormal);
        // Moves the origin along the normal until its projection equals the first slice's
        // position. With the normal (0, 0, 1), a file position of z = -50 and a first slice at
        // -60, delta is -10 and the origin lies at z = -60. Dividing by the squared length keeps
        // this right for a normal not quite of length 1.
        if (r.entries.front().hasPosition && n2 > 1e-6f) {
            // Frames placed by their spacing sit off the file's one position.
            const float delta = (r.entries.front().position - Float3::Dot(m_vNormal, m_vOrigin)) / n2;
            m_vOrigin.Set(m_vOrigin.x + m_vNormal.x * delta, m_vOrigin.y + m_vNormal.y * delta,
                          m_vOrigin.z + m_vNormal.z * delta);
        }
    } else {
        m_vOrigin.Clear();
    }
    // Counted only now, when repeated, damaged and foreign files are out of the list. The size of
    // the buffer follows from it.
    m_nSlices = int(r.entries.size());
    return true;
}

bool DcmtkVolumeReader::CheckPixels(SeriesRead& r)
{
    // Pixel format of the series.
    const int bits = m_nBitsStored * m_nSamplesPerPixel;
    if (m_nSamplesPerPixel != 1)
        return Fail(tr("%1: unsupported pixel format (%2 samples per pixel, %3 bits); "
                       "only greyscale series can be read")
                        .arg(Q(r.entries.front().name)).arg(m_nSamplesPerPixel).arg(bits));
    // There is one sample per pixel by now, so bits equals the bits stored. 12 and 14 bits occupy
    // words of 16. A number not listed, such as 10, is refused, and the stages after this one meet
    // only 1, 2 or 4 bytes per voxel.
    switch (bits) {
    case 8: m_nBytesPerVoxel = 1; break;
    case 12: case 14: case 16: m_nBytesPerVoxel = 2; break;
    case 32: m_nBytesPerVoxel = 4; break;
    default:
        return Fail(tr("%1: unsupported pixel format (%2 bits stored)")
                        .arg(Q(r.entries.front().name)).arg(bits));
    }
    // The slices go into one buffer at equal strides, so their layout is compared with the
    // header's rows, columns and widths before any memory is reserved.
    const QString layoutError = CheckFrameLayout(r.entries, m_nRows, m_nCols, m_nBytesPerVoxel, m_nBitsStored);
    if (!layoutError.isEmpty())
        return Fail(layoutError);
    // The spacing the slices agree on, never one file's alone.
    bool spacingKnown = false;
    const QString spacingError = CheckPixelSpacing(r.entries, r.pixelSpacing, &spacingKnown);
    if (!spacingError.isEmpty())
        return Fail(spacingError);
    if (!spacingKnown) {
        r.pixelSpacing[0] = r.pixelSpacing[1] = 1.0;
        Warn(tr("The pixel size of this series is unknown: none of its slices states a Pixel Spacing. It is shown "
                "at 1 mm a pixel, so lengths, areas and volumes measured in it are not those of the patient."));
    }

    // Pixel Spacing's first value is the distance between rows (y).
    m_fSpacing[0] = float(r.pixelSpacing[1] * 0.1);
    // DICOM states these distances in millimetres; the factor 0.1 makes them centimetres. A Pixel
    // Spacing of "0.7\0.5" gives 0.05 in x and 0.07 in y.
    m_fSpacing[1] = float(r.pixelSpacing[0] * 0.1);
    m_fSpacing[2] = float(r.sliceSpacing * 0.1);
    // Remembered before the reservation may halve the sizes: DecodeSlice still needs the full ones
    // to measure and step through a frame as the file holds it.
    m_nFullCols = m_nCols;
    m_nFullRows = m_nRows;
    m_nFullSlices = m_nSlices;
    m_nSliceStep = 1;
    return true;
}

// The resolution the memory allows, and the raw buffer at it.
bool DcmtkVolumeReader::ReserveVolume(SeriesRead& r)
{
    const bool half = m_host->HalfResolution();
    const bool quarter = m_host->QuarterResolution();
    const unsigned vram = m_host->VideoMemoryMB();
    r.choice = ChooseResolution(m_nCols, m_nRows, m_nSlices, m_nBytesPerVoxel, vram, half, quarter);
    // A volume that cannot fit even halved is refused before anything is
    // reserved, naming the file that declares it.
    if (const quint64 free = m_host->FreeMemoryBytes()) {
        // The least the volume can take is half of each side, an eighth of the whole: 512 x 512 x
        // 400 voxels of 2 bytes need 200 MB, halved 25 MB. A side of one voxel rules halving out,
        // and the full size counts then.
        const bool halvable = m_nFullCols >= 2 && m_nFullRows >= 2 && m_nFullSlices >= 2;
        const int d = halvable ? 2 : 1;
        const quint64 least = quint64(m_nFullCols / d) * quint64(m_nFullRows / d) * quint64(m_nFullSlices / d)
            * quint64(m_nBytesPerVoxel);
        if (least > free)
            return Fail(tr("%1: its series declares a volume of %2 x %3 x %4 voxels, more than the %5 MB of memory "
                           "free; the files are damaged or the study is too large for this computer.")
                            .arg(Q(r.entries.front().name))
                            .arg(m_nFullCols)
                            .arg(m_nFullRows)
                            .arg(m_nFullSlices)
                            .arg(free / 1048576u));
    }
    const auto apply = [&](ResolutionChoice& c) {
        // A dimension of one voxel is never halved away.
        if (m_nFullCols < 2 || m_nFullRows < 2 || m_nFullSlices < 2)
            c.halve = false;
        // Starts from the full sizes each time, so a second call does not halve what the first one
        // halved. An odd side loses its last voxel: 401 slices become 200.
        m_nCols = m_nFullCols;
        m_nRows = m_nFullRows;
        m_nSlices = m_nFullSlices;
        m_nSliceStep = 1;
        if (c.halve) {
            m_nCols /= 2;
            m_nRows /= 2;
            m_nSlices /= 2;
            m_nSliceStep = 2;
        }
        const std::size_t count = std::size_t(m_nCols) * std::size_t(m_nRows) * std::size_t(m_nSlices);
        // Uses the buffer prepared while the headers were read if it fits, else allocates one. In
        // both cases r.raw owns the memory and m_pSliceBuffer merely points into it.
        m_pSliceBuffer = r.prefault.Take(m_nBytesPerVoxel, count, r.raw) ? r.raw.Data() : r.raw.Allocate(m_nBytesPerVoxel, count);
        return m_pSliceBuffer != nullptr;
    };
    // Only a full-resolution choice gets a second attempt, with the reduced one. If that fails
    // too, the pointer is null and the study is refused below.
    if (!apply(r.choice) && r.choice.sampleStep == 1) {
        r.choice = FallbackResolution(m_nFullCols, m_nFullRows, m_nFullSlices, m_nBytesPerVoxel, vram, quarter);
        apply(r.choice);
    }
    if (!m_pSliceBuffer)
        return Fail(tr("Not enough memory for a volume of %1 x %2 x %3 voxels (%4)")
                        .arg(m_nCols).arg(m_nRows).arg(m_nSlices).arg(Q(r.entries.front().name)));
    // Sampled every second voxel, one slice would leave a volume no slice deep.
    if (r.choice.sampleStep > 1 && m_nFullSlices < r.choice.sampleStep) {
        m_pSliceBuffer = nullptr;
        return Fail(tr("%1 is a single image of %2 x %3 pixels, not a volume of slices; a study of this size is "
                       "shown at reduced resolution, which leaves nothing of one image to show.")
                        .arg(Label(r.entries.front()))
                        .arg(m_nFullCols)
                        .arg(m_nFullRows));
    }
    // Set on every read, so a full-resolution study after a reduced one is
    // sized right.
    m_host->SetSampleStep(r.choice.sampleStep);
    // Sampling and halving each double the distance between the voxels shown; with both, a spacing
    // of 0.05 becomes 0.2. Sizes and spacing change together, so the volume keeps its extent.
    const float factor = float(r.choice.sampleStep) * (r.choice.halve ? 2.f : 1.f);
    for (float& s : m_fSpacing)
        s *= factor;
    return true;
}

bool DcmtkVolumeReader::DecodeSlices(SeriesRead& r)
{
    qCDebug(lcDicomRead).nospace() << "We have " << m_nSlices << " slices. [" << m_nCols << "x" << m_nRows << "]";
    qCDebug(lcDicomRead).nospace() << "Spacing: (" << m_fSpacing[0] << "; " << m_fSpacing[1] << "; " << m_fSpacing[2] << ")";
    qCDebug(lcDicomRead) << "Building volume...";
    qCDebug(lcDicomRead) << "Reading slice data from " << int(r.entries.size()) << " files...";

    if (r.progress)
        r.progress->setValue(10);
    // Voxels per slice at the stored size, so slice k starts at voxel k * perSlice of the buffer.
    const quint64 perSlice = quint64(m_nCols) * quint64(m_nRows);
    // Frames of one file are decoded one after another by one thread: a
    // file's pixel data is not to be shared between threads.
    std::vector<std::vector<int>> jobs;
    {
        std::vector<const DcmFileFormat*> owners;
        // k counts stored slices and the entry is k times the step: in a halved volume, slice 3 is
        // read from entry 6.
        for (int k = 0; k < m_nSlices; ++k) {
            const DcmFileFormat* f = r.entries[std::size_t(k) * std::size_t(m_nSliceStep)].file.get();
            auto it = std::find(owners.begin(), owners.end(), f);
            // owners and jobs grow together, so an index found in one is valid in the other. Two
            // single files followed by a file of three frames give the jobs 0, 1 and 2-3-4.
            if (it == owners.end() || r.entries[std::size_t(k) * std::size_t(m_nSliceStep)].frames == 1) {
                owners.push_back(f);
                jobs.push_back({k});
            } else {
                jobs[std::size_t(it - owners.begin())].push_back(k);
            }
        }
    }
    // The flag makes the other threads stop before their next slice. The message and its slice
    // number are written under the mutex, as several threads may fail at about the same time.
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    int failedSlice = -1;
    QString sliceError;
    thread_local std::vector<unsigned char> scratch;
    r.pool.Run(
        int(jobs.size()),
        [&](int j) {
            for (int k : jobs[std::size_t(j)]) {
                if (failed.load())
                    return;
                if (m_cancel.load())
                    return;
                SliceFileEntry& e = r.entries[std::size_t(k) * std::size_t(m_nSliceStep)];
                QString why;
                int n = 0;
                bool outOfMemory = false;
                try {
                    // Threads write to the buffer without a lock, because each slice has a range
                    // of its own in it and belongs to one job.
                    n = DecodeSlice(e.file->getDataset(), e.frame, quint64(k) * perSlice, scratch, &why, &e.layout);
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                }
                if (n == 0) {
                    failed = true;
                    // A slice removed or swapped since its header was read
                    // is named as such, not as damaged.
                    const QString changed = outOfMemory
                        ? QString()
                        : solvane::FileStampMismatch(QByteArray::fromStdString(e.name), e.stamp);
                    std::lock_guard<std::mutex> lock(errorMutex);
                    // Of the failures met, the lowest slice is the one reported, whichever thread
                    // came first.
                    if (failedSlice < 0 || k < failedSlice) {
                        failedSlice = k;
                        if (outOfMemory)
                            sliceError = OutOfMemory(Label(e));
                        else if (!changed.isEmpty())
                            sliceError = tr("%1; the study is not shown without this slice.").arg(changed);
                        else
                            sliceError = QStringLiteral("%1: %2").arg(Label(e), why);
                    }
                }
            }
            // The first slice's file still gives the study texts.
            for (int k : jobs[std::size_t(j)])
                r.entries[std::size_t(k) * std::size_t(m_nSliceStep)].file.reset();
        },
        Ticker(r.progress, 10, 70, int(jobs.size())), &m_cancel, true);
    // The pool has finished, so no thread writes to the buffer any longer and the pointer can be
    // dropped. A cancel goes before a failure, as the user no longer waits for a reason.
    if (m_cancel) {
        m_pSliceBuffer = nullptr;
        return Cancelled();
    }
    if (failed) {
        m_pSliceBuffer = nullptr;
        return Fail(sliceError);
    }
    {
        // The rescales are brought together only after all slices are decoded, since the voxel
        // values decide whether they fit. Only the entries that were stored take part; a halved
        // volume skips every second one.
        std::vector<double> slopes, intercepts;
        std::vector<QString> labels;
        for (int k = 0; k < m_nSlices; ++k) {
            const SliceFileEntry& e = r.entries[std::size_t(k) * std::size_t(m_nSliceStep)];
            slopes.push_back(e.slope);
            intercepts.push_back(e.intercept);
            labels.push_back(Label(e));
        }
        if (!UnifyRescale(slopes, intercepts, labels)) {
            m_pSliceBuffer = nullptr;
            return false;
        }
        m_host->SetRescale(m_fRescaleSlope, m_fRescaleIntercept);
    }
    if (r.progress)
        r.progress->setValue(80);
    return true;
}

bool DcmtkVolumeReader::BuildVolume(SeriesRead& r)
{
    const bool isSigned = m_nPixelRepresentation != 0;
    const quint64 perSlice = quint64(m_nCols) * quint64(m_nRows);
    const std::size_t count = std::size_t(perSlice) * std::size_t(m_nSlices);
    // The crop applies to 16-bit volumes alone. The cropped volume is built from a plain pointer
    // while r keeps the buffer; the branches below hand the buffer itself over to the volume.
    if (m_nBytesPerVoxel == 2 && m_host->CropEnabled()) {
        const CropRanges c = ComputeCropRanges(m_nCols, m_nRows, m_nSlices, m_host->CropPercent());
        const float dims[3] = {float(m_nCols), float(m_nRows), float(m_nSlices)};
        // Stored values are normalised per slice already, and a common
        // rescale may have moved them past BitsStored.
        m_pVolume = std::make_unique<VolumeData<unsigned short>>(r.raw.u16.get(), dims, c.x, c.y, c.z, isSigned);
        const int step = r.choice.sampleStep;
        // The host is told the size after sampling: a crop of 256 columns at a step of 2 gives
        // 128. The stored dimensions below stay those of the crop itself.
        m_host->SetSampledDims((c.x[1] - c.x[0]) / step, (c.y[1] - c.y[0]) / step, (c.z[1] - c.z[0]) / step);
        m_host->SetVolumeCropped(true);
        m_nStoredDims[0] = c.x[1] - c.x[0];
        m_nStoredDims[1] = c.y[1] - c.y[0];
        m_nStoredDims[2] = c.z[1] - c.z[0];
    } else if (m_nBytesPerVoxel == 1) {
        m_pVolume = std::make_unique<VolumeData<unsigned char>>(std::move(r.raw.u8), count, isSigned);
    } else if (m_nBytesPerVoxel == 2) {
        m_pVolume = std::make_unique<VolumeData<unsigned short>>(std::move(r.raw.u16), count, isSigned);
    } else {
        m_pVolume = std::make_unique<VolumeData<unsigned int>>(std::move(r.raw.u32), count, isSigned);
    }
    if (!(m_nBytesPerVoxel == 2 && m_host->CropEnabled())) {
        m_nStoredDims[0] = m_nCols;
        m_nStoredDims[1] = m_nRows;
        m_nStoredDims[2] = m_nSlices;
    }
    // The buffer now belongs to the volume or goes away with r. A null pointer makes a later
    // DecodeSlice refuse and not write into it.
    m_pSliceBuffer = nullptr;
    qCDebug(lcDicomRead) << "Building volume complete.";

    HandOverStudyTexts(r.firstFile->getDataset());
    // A multi-frame file has many entries but is listed once, in slice order. Files and stamps are
    // added together, so equal indexes belong to one file.
    std::unordered_set<std::string> named;
    for (const SliceFileEntry& e : r.entries)
        if (named.insert(e.name).second) {
            m_seriesFiles.push_back(e.name);
            m_seriesStamps.push_back(e.stamp);
        }
    return true;
}

// Decodes one frame into the buffer at voxelOffset, which counts stored voxels, not bytes. Returns
// the number of voxels written, or 0 with the reason in error. The buffer must be reserved and the
// sizes set first; scratch belongs to the caller, so that its memory can serve for several slices.
int DcmtkVolumeReader::DecodeSlice(DcmDataset* ds, int frame, quint64 voxelOffset,
                                   std::vector<unsigned char>& scratch, QString* error, const FileLayout* layout)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return 0;
    };
    if (!m_pSliceBuffer)
        return fail(tr("no read in progress"));
    DcmElement* element = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element)
        return fail(tr("no pixel data"));
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    if (!pixels)
        return fail(tr("pixel data of an unexpected kind"));
    const quint64 frameBytes = quint64(m_nFullCols) * quint64(m_nFullRows) * quint64(m_nBytesPerVoxel);
    quint64 frameSize = 0;
    OFCondition c = EC_Normal;
    // Sized as DCMTK sizes it, from the same elements of the same data set.
    if (layout && layout->samples > 0 && layout->allocated > 0 && layout->allocated % 8 == 0) {
        // Worked out in 64 bits from the facts read with the header. Without a usable layout, as
        // when loadSlice calls, DCMTK is asked for the size.
        frameSize = quint64(layout->rows) * quint64(layout->cols) * quint64(layout->samples)
            * quint64(layout->allocated / 8);
    } else {
        Uint32 size = 0;
        c = pixels->getUncompressedFrameSize(ds, size);
        if (c.bad())
            return fail(tr("cannot size the frame: %1").arg(QString::fromLatin1(c.text())));
        frameSize = size;
    }
    // The frame must have exactly the size the buffer was planned for, or it would run into the
    // next slice or leave a part unset. The upper limit keeps the size, rounded up to even, within
    // the 32 bits DCMTK takes.
    if (frameSize != frameBytes || frameBytes > 0xFFFFFFF0u)
        return fail(tr("frame of %1 bytes where %2 were expected").arg(frameSize).arg(frameBytes));
    // DCMTK wants an even buffer size; odd 8-bit frames go through scratch.
    const quint64 evenBytes = frameBytes + (frameBytes & 1u);
    // A full-resolution frame of even size is decoded straight into its place. One of 511 x 511
    // voxels of 8 bits has 261121 bytes; decoded there with its pad byte it would touch the next
    // slice, so it takes the way through scratch.
    const bool direct = m_nSliceStep == 1 && evenBytes == frameBytes;
    unsigned char* target = nullptr;
    if (direct) {
        target = m_pSliceBuffer + voxelOffset * quint64(m_nBytesPerVoxel);
    } else {
        scratch.resize(std::size_t(evenBytes));
        target = scratch.data();
    }
    Uint32 fragment = 0;
    OFString colorModel;
    c = pixels->getUncompressedFrame(ds, Uint32(frame), fragment, target, Uint32(evenBytes), colorModel);
    if (c.bad())
        return fail(tr("cannot decode the pixel data (%1, %2)")
                        .arg(QString::fromLatin1(DcmXfer(ds->getOriginalXfer()).getXferName()),
                             QString::fromLatin1(c.text())));
    const int bpv = m_nBytesPerVoxel;
    const DcmXfer original(ds->getOriginalXfer());
    if (bpv == 4 && !original.isEncapsulated() && original.getByteOrder() == EBO_BigEndian
        && element->getVR() == EVR_OW) {
        // DCMTK swaps OW data word by word; a 32-bit voxel's two words
        // then still sit in big-endian order.
        auto* v = reinterpret_cast<Uint32*>(target);
        // The value 0x11223344 arrives here as 0x33441122 on a little-endian machine; exchanging
        // the halves restores it. Compressed data and other representations do not come this way.
        for (std::size_t i = 0, n = std::size_t(frameBytes) / 4; i < n; ++i)
            v[i] = (v[i] << 16) | (v[i] >> 16);
    }
    unsigned char* out = m_pSliceBuffer + voxelOffset * quint64(bpv);
    // Copies frameBytes, not evenBytes, and so leaves the pad byte behind.
    if (m_nSliceStep == 1 && !direct) {
        std::memcpy(out, target, std::size_t(frameBytes));
    } else if (m_nSliceStep != 1) {
        // Halving takes every second voxel of every second row and averages nothing, so the values
        // stay ones the file holds: row 3, column 5 of the result comes from row 6, column 10. The
        // source row is measured with the full width.
        const std::size_t srcRow = std::size_t(m_nFullCols) * std::size_t(bpv);
        for (int i = 0; i < m_nRows; ++i) {
            const unsigned char* src = target + std::size_t(i) * std::size_t(m_nSliceStep) * srcRow;
            unsigned char* dst = out + std::size_t(i) * std::size_t(m_nCols) * std::size_t(bpv);
            for (int j = 0; j < m_nCols; ++j)
                std::memcpy(dst + std::size_t(j) * std::size_t(bpv),
                            src + std::size_t(j) * std::size_t(m_nSliceStep) * std::size_t(bpv), std::size_t(bpv));
        }
    }
    const std::size_t voxels = std::size_t(m_nCols) * std::size_t(m_nRows);
    // Done after the halving, on the voxels that are kept, and before UnifyRescale reads them,
    // which expects values already freed of unused bits.
    NormalizeSlice(out, voxels, bpv, m_nPixelRepresentation != 0, m_nBitsStored);
    return int(voxels);
}

namespace {

// Works in long long, so that signed and unsigned voxels up to 32 bits compare alike. With no
// voxels, lo stays at the largest value and hi at the smallest.
template <typename T>
void MinMax(const unsigned char* data, std::size_t count, bool isSigned, long long& lo, long long& hi)
{
    const T* v = reinterpret_cast<const T*>(data);
    lo = std::numeric_limits<long long>::max();
    hi = std::numeric_limits<long long>::min();
    for (std::size_t i = 0; i < count; ++i) {
        const long long x = VolumeData<T>::Interpret(v[i], isSigned);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
}

// UnifyRescale has checked that the results fit the voxel type before it calls this. A negative
// value in a signed volume is stored as its bit pattern: -5 in 16 bits becomes 65531.
template <typename T>
void Rescale(unsigned char* data, std::size_t count, bool isSigned, long long ratio, long long shift)
{
    T* v = reinterpret_cast<T*>(data);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = T(VolumeData<T>::Interpret(v[i], isSigned) * ratio + shift);
}

} // namespace

// Brings slices of differing slope and intercept to one scale, changing the stored numbers but not
// what they mean. With slopes 1 and 2 and both intercepts -1024, a 500 in the second slice becomes
// 1000: 500 * 2 - 1024 and 1000 * 1 - 1024 are both -24. Checks come before the first change, so a
// refusal leaves the voxels as they were.
bool DcmtkVolumeReader::UnifyRescale(const std::vector<double>& slopes, const std::vector<double>& intercepts,
                                     const std::vector<QString>& labels)
{
    const std::size_t n = slopes.size();
    // The tolerance grows with the value but does not fall below 1e-9, so differences from
    // rounding do not set off a conversion.
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); };
    bool uniform = true;
    for (std::size_t k = 1; k < n; ++k)
        uniform = uniform && same(slopes[k], slopes[0]) && same(intercepts[k], intercepts[0]);
    if (n == 0 || uniform) {
        m_fRescaleSlope = n ? slopes[0] : 1.0;
        m_fRescaleIntercept = n ? intercepts[0] : 0.0;
        return true;
    }
    // The volume's scale: the finest slope, so every slice's step is a
    // whole number of volume steps.
    std::size_t ref = 0;
    // The test is written as not greater than 0 so that it catches NaN as well. A slope that is
    // zero or negative has no whole ratio to the finest one, and is refused once the slices
    // differ.
    for (std::size_t k = 0; k < n; ++k) {
        if (!(slopes[k] > 0) || !std::isfinite(slopes[k]) || !std::isfinite(intercepts[k]))
            return Fail(tr("%1: its rescale (slope %2, intercept %3) cannot be brought to the series' scale.")
                            .arg(labels[k]).arg(slopes[k]).arg(intercepts[k]));
        if (slopes[k] < slopes[ref])
            ref = k;
    }
    const double slope = slopes[ref];
    const bool isSigned = m_nPixelRepresentation != 0;
    const int bpv = m_nBytesPerVoxel;
    // The range of the voxel type, which the converted values must not leave. It is held in long
    // long, so that sums beyond the type can still be compared.
    long long typeLo = 0, typeHi = 0;
    switch (bpv) {
    case 1: typeLo = isSigned ? -128 : 0; typeHi = isSigned ? 127 : 255; break;
    case 2: typeLo = isSigned ? -32768 : 0; typeHi = isSigned ? 32767 : 65535; break;
    default: typeLo = isSigned ? INT_MIN : 0; typeHi = INT_MAX; break;
    }
    const std::size_t perSlice = std::size_t(m_nCols) * std::size_t(m_nRows);
    std::vector<long long> ratio(n), offset(n), lo(n), hi(n);
    long long all[2] = {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
    for (std::size_t k = 0; k < n; ++k) {
        // Ratio and offset are counted in steps of the finest slope: at a slope of 0.5, an
        // intercept of -1000 beside a reference of -1024 is an offset of 48. Both must come out
        // whole within a small tolerance, or the conversion would have to round the values.
        const double r = slopes[k] / slope;
        const double d = (intercepts[k] - intercepts[ref]) / slope;
        // No voxel type holds values a million steps of the finest slope apart.
        if (!(r <= 1e6) || std::fabs(r - std::round(r)) > 1e-6 * r || std::fabs(d - std::round(d)) > 1e-3
            || std::fabs(d) > 1e12)
            return Fail(tr("%1: its rescale (slope %2, intercept %3) cannot be brought to the scale of the "
                           "series (slope %4, intercept %5) without changing its values.")
                            .arg(labels[k]).arg(slopes[k]).arg(intercepts[k]).arg(slope).arg(intercepts[ref]));
        ratio[k] = std::llround(r);
        offset[k] = std::llround(d);
        unsigned char* data = m_pSliceBuffer + k * perSlice * std::size_t(bpv);
        switch (bpv) {
        case 1: MinMax<unsigned char>(data, perSlice, isSigned, lo[k], hi[k]); break;
        case 2: MinMax<unsigned short>(data, perSlice, isSigned, lo[k], hi[k]); break;
        default: MinMax<unsigned int>(data, perSlice, isSigned, lo[k], hi[k]); break;
        }
        // The limits above keep this within 64 bits: a 32-bit value times a million, plus 1e12 at
        // most. As the ratio is positive, lo stays the lower end.
        lo[k] = lo[k] * ratio[k] + offset[k];
        hi[k] = hi[k] * ratio[k] + offset[k];
        all[0] = std::min(all[0], lo[k]);
        all[1] = std::max(all[1], hi[k]);
    }
    // A common intercept that keeps every value within the voxel type.
    long long shift = 0;
    // Shifts just far enough: if the lowest value is -33000 in a signed 16-bit volume, the shift
    // is -32768 + 33000 = 232. Only one end is looked at here; the loop below finds out whether
    // the other still fits.
    if (all[0] < typeLo)
        shift = typeLo - all[0];
    else if (all[1] > typeHi)
        shift = typeHi - all[1];
    for (std::size_t k = 0; k < n; ++k)
        if (lo[k] + shift < typeLo || hi[k] + shift > typeHi)
            return Fail(tr("%1: its values cannot be held together with the other slices of the series on one "
                           "rescale (slope %2, intercept %3).")
                            .arg(labels[k]).arg(slopes[k]).arg(intercepts[k]));
    for (std::size_t k = 0; k < n; ++k) {
        // Slices already on the common scale are skipped and keep their voxels untouched.
        if (ratio[k] == 1 && offset[k] + shift == 0)
            continue;
        unsigned char* data = m_pSliceBuffer + k * perSlice * std::size_t(bpv);
        switch (bpv) {
        case 1: Rescale<unsigned char>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        case 2: Rescale<unsigned short>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        default: Rescale<unsigned int>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        }
    }
    // The intercept takes back what the shift added. With a shift of 232, slope 1 and a reference
    // intercept of -1024 it becomes -1256, so a value v stored as v + 232 still means v - 1024.
    m_fRescaleSlope = slope;
    m_fRescaleIntercept = intercepts[ref] - double(shift) * slope;
    qCDebug(lcDicomRead) << "Slices of differing rescale brought to slope" << m_fRescaleSlope << "intercept"
             << m_fRescaleIntercept;
    return true;
}

// Loads one file and decodes its first frame into the buffer of a read in progress, at the given
// voxel. Without such a buffer DecodeSlice refuses. Failures are logged and give 0, and the last
// error stays as it was.
int DcmtkVolumeReader::loadSlice(const std::string& file, quint64 voxelOffset)
{
    DcmFileFormat f;
    QString hazard;
    const OFCondition c = LoadDicomFile(f, file, 4096, nullptr, &hazard);
    if (!hazard.isEmpty()) {
        qCDebug(lcDicomRead).noquote() << hazard;
        return 0;
    }
    if (c.bad()) {
        qCDebug(lcDicomRead) << "Error loading file " << file.c_str() << ": " << c.text();
        return 0;
    }
    std::vector<unsigned char> scratch;
    QString why;
    const int n = DecodeSlice(f.getDataset(), 0, voxelOffset, scratch, &why);
    if (n == 0)
        qCDebug(lcDicomRead) << "Failed to read pixel data of" << file.c_str() << ":" << why;
    return n;
}

void DcmtkVolumeReader::HandOverStudyTexts(DcmDataset* ds)
{
    // Pairs the DICOM elements with the texts the host knows. The loops below both run over this
    // table, so a new entry is copied, converted and handed over without further change.
    static const struct
    {
        DcmTagKey tag;
        StudyText field;
    } kTexts[] = {
        {DCM_PatientName, StudyText::PatientName}, {DCM_PatientID, StudyText::PatientId},
        {DCM_Modality, StudyText::Modality},       {DCM_PatientBirthDate, StudyText::BirthDate},
        {DCM_PatientAge, StudyText::Age},          {DCM_PatientSex, StudyText::Sex},
        {DCM_KVP, StudyText::Kvp},                 {DCM_XRayTubeCurrent, StudyText::TubeCurrent},
        {DCM_StudyDate, StudyText::StudyDate},
    };
    // Texts are decoded by the series' character set; when DCMTK cannot
    // convert it, the system's conversion, else the local 8-bit encoding.
    std::unique_ptr<DcmDataset> converted(new DcmDataset);
    // Copies just these few elements, so the conversion does not have to go through the whole
    // header and ds stays as read for the fallback. The clones belong to the new data set once
    // they are inserted.
    for (const auto& t : kTexts) {
        DcmElement* e = nullptr;
        if (ds->findAndGetElement(t.tag, e).good() && e)
            converted->insert(OFstatic_cast(DcmElement*, e->clone()));
    }
    DcmElement* cs = nullptr;
    if (ds->findAndGetElement(DCM_SpecificCharacterSet, cs).good() && cs)
        converted->insert(OFstatic_cast(DcmElement*, cs->clone()));
    // The conversion reads the character set copied in just above. If it fails, the copies are not
    // used and the texts come from ds in their original bytes.
    const bool utf8 = converted->convertToUTF8().good();
    if (!utf8)
        qCDebug(lcDicomRead) << "Study texts could not be converted from their character set"
                             << GetTagValue(ds, DCM_SpecificCharacterSet).c_str();
    DcmDataset* source = utf8 ? converted.get() : ds;
    // An element the file lacks is passed over and the host is not told, so clearing a text from
    // an earlier study is not done here.
    for (const auto& t : kTexts) {
        OFString v;
        if (source->findAndGetOFStringArray(t.tag, v).bad())
            continue;
        QString text;
        if (utf8)
            text = QString::fromUtf8(v.c_str());
        else if (!DecodeDicomText(std::string_view(v.c_str(), v.length()), GetTagValue(ds, DCM_SpecificCharacterSet), text))
            text = QString::fromLocal8Bit(v.c_str());
        m_host->SetStudyText(t.field, text);
        // Lengths 8 and 10 are those of YYYYMMDD and of the older YYYY.MM.DD. Another form is
        // logged, but the host has received the text all the same.
        if (t.field == StudyText::StudyDate && v.length() != 8 && v.length() != 10)
            qCDebug(lcDicomRead) << "Study Date has unknown format: " << v.c_str();
    }
}
