#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Utils/DicomReaderHelpers.h"
#include "Utils/DicomReaderHost.h"
#include "Utils/FileStamp.h"
#include "Utils/VolumeData.h"

class QProgressDialog;
class DcmItem;
class DcmDataset;
class DcmTagKey;
namespace solvane::dicomread {
struct FileFacts;
struct FileLayout;
struct SeriesRead;
}

// Reads one DICOM series (a folder of slice files or a DICOMDIR) into the
// volume of the open study. Voxels hold values on the volume's one rescale
// (the series' own when every slice shares it), which goes to the host.
class DcmtkVolumeReader
{
    Q_DECLARE_TR_FUNCTIONS(DcmtkVolumeReader)

public:
    static DcmtkVolumeReader* GetInstance();

    DcmtkVolumeReader();
    virtual ~DcmtkVolumeReader();
    DcmtkVolumeReader(const DcmtkVolumeReader&) = delete;
    DcmtkVolumeReader& operator=(const DcmtkVolumeReader&) = delete;

    // The application the reader takes its choices from and reports to;
    // null restores a plain default host.
    void SetHost(DicomReaderHost* host);
    DicomReaderHost* Host() const { return m_host; }

    void Reset();

    // path: one file of the study folder (its series is read), a folder
    // (with or without a trailing '/') or a DICOMDIR. A non-empty
    // seriesInstanceUID reads that series only; otherwise a folder or
    // DICOMDIR gives its largest series. A folder without images that holds
    // a DICOMDIR is read through it.
    bool readDICOMDIR(const std::string& path, const std::string& seriesInstanceUID,
                      QProgressDialog* progress);
    // pickedFile, when one of files, chooses the series.
    bool readDicomFiles(const std::vector<std::string>& files, const std::string& seriesInstanceUID,
                        bool skipBroken, QProgressDialog* progress,
                        const std::string& pickedFile = std::string());
    // One slice into the raw buffer of a read in progress at voxelOffset;
    // the number of voxels written, 0 on failure.
    int loadSlice(const std::string& file, quint64 voxelOffset);

    // Why the last read failed, naming the file where one is to blame.
    QString lastError() const { return m_lastError; }
    // What the user should know about a successful read (uneven spacing,
    // skipped damaged files, a guessed slice spacing).
    QStringList warnings() const { return m_warnings; }
    // The last read ended because the user cancelled it.
    bool wasCancelled() const { return m_cancel.load(); }
    // Stops a read running on another thread; it ends as cancelled.
    void RequestCancel() { m_cancel = true; }
    // The files the slices of the last successful read came from, each once,
    // in slice order, as the paths the read was given.
    const std::vector<std::string>& SeriesFiles() const { return m_seriesFiles; }
    // What each of SeriesFiles was when it was read: an export takes only
    // those files, unchanged.
    const std::vector<solvane::FileStamp>& SeriesFileStamps() const { return m_seriesStamps; }

    // Takes over the volume and geometry of another reader's successful read
    // (a study read beside the open one); the other reader is left reset.
    void AdoptRead(DcmtkVolumeReader& other);

    static std::string GetTagValue(DcmItem* item, const DcmTagKey& tag);
    static std::vector<std::string> ListDirectoryFiles(const std::string& folder);

    // The reduced-resolution decision before allocation: sampleStep 2 means
    // the application samples every second voxel; halve means the reader
    // itself keeps every second slice, row and pixel.
    struct ResolutionChoice
    {
        int sampleStep = 1;
        bool halve = false;
    };
    static ResolutionChoice ChooseResolution(int cols, int rows, int slices, int bytesPerVoxel,
                                             unsigned videoMemoryMB, bool half, bool quarter);
    // The choice once a full-resolution buffer could not be allocated.
    static ResolutionChoice FallbackResolution(int cols, int rows, int slices, int bytesPerVoxel,
                                               unsigned videoMemoryMB, bool quarter);

    // Half-open voxel ranges of a crop in percent (x from/to, y from/to
    // counted from the last row, z from/to), clamped and never empty.
    struct CropRanges
    {
        int x[2], y[2], z[2];
    };
    static CropRanges ComputeCropRanges(int cols, int rows, int slices, const std::array<float, 6>& p);

    // Raw voxels of the read in progress; null outside a read.
    unsigned char* m_pSliceBuffer = nullptr;
    Float3 m_vRowDir;
    Float3 m_vColDir;
    Float3 m_vNormal;
    Float3 m_vOrigin;
    int m_nCols = 0, m_nRows = 0, m_nSlices = 0;
    int m_nFullCols = 0, m_nFullRows = 0, m_nFullSlices = 0;
    int m_nSliceStep = 1;
    // Voxel counts of the stored volume (m_pVolume): the crop lengths after a
    // cropped read, else m_nCols, m_nRows, m_nSlices.
    int m_nStoredDims[3] = {0, 0, 0};
    int m_nBitsStored = 0;
    int m_nSamplesPerPixel = 0;
    int m_nBytesPerVoxel = 0;
    VolumeModality m_modality;
    int m_nPixelRepresentation = 0;
    int m_nWindowWidth = 0, m_nWindowCenter = 0;
    float m_fSpacing[3] = {1, 1, 1};  // cm: x along a row, y between rows, z between slices
    double m_fRescaleIntercept = 0;
    double m_fRescaleSlope = 1;
    std::unique_ptr<VData> m_pVolume;

private:
    // readDICOMDIR and readDicomFiles, which turn running out of memory into a refusal.
    bool ReadPath(const std::string& path, const std::string& seriesInstanceUID, QProgressDialog* progress);
    // The DICOMDIR walk (DicomRead/DicomDirWalk.cpp): the images its records
    // name, of the series asked for, go to the series read.
    bool ReadDicomDir(const std::string& path, const QString& shownPath, const std::string& seriesInstanceUID,
                      QProgressDialog* progress);
    bool ReadSeries(const std::vector<std::string>& files, const std::string& seriesInstanceUID, bool skipBroken,
                    QProgressDialog* progress, const std::string& pickedFile);
    // The stages of ReadSeries, in their order: every file's header, the
    // series, its slices, the damaged files weighed, the slice order, the
    // pixel format and spacing, the buffer at the resolution memory allows,
    // the pixels, and the volume with the study texts.
    using SeriesRead = solvane::dicomread::SeriesRead;
    bool ReadHeaders(SeriesRead& r);
    void ChooseSeries(SeriesRead& r, const std::string& seriesInstanceUID, const std::string& pickedFile);
    bool ListSlices(SeriesRead& r);
    // What the slices of the chosen series are, and why a file of it is none.
    void TakeSeriesKind(SeriesRead& r);
    QString LeftOutOfTheSeries(const SeriesRead& r, const solvane::dicomread::FileFacts& f);
    // Why a file of the chosen series is of another patient or study than
    // the series (the text takes its name), or an empty text.
    // Why a file of the chosen series is not the image a DICOMDIR's records
    // name it for (they name it for several, or for another), or an empty text.
    static QString NamedForOtherImages(const SeriesRead& r, const std::string& name,
                                       const solvane::dicomread::FileFacts& f);
    static QString OfAnotherPatient(const SeriesRead& r, std::size_t file);
    bool LeaveOutDamaged(SeriesRead& r);
    bool OrderSeries(SeriesRead& r);
    bool CheckPixels(SeriesRead& r);
    bool ReserveVolume(SeriesRead& r);
    bool DecodeSlices(SeriesRead& r);
    bool BuildVolume(SeriesRead& r);
    // Refuses the series for the files that cannot be read at all; where a
    // slice may be missing, as the user reads it, when that can be told.
    bool RefuseUnreadable(const SeriesRead& r, const QString& where = QString());
    // The refusal of a study too large for the memory left; what names the file or folder.
    static QString OutOfMemory(const QString& what);
    bool Fail(const QString& why);
    void Warn(const QString& what);
    // layout: what the header pass read of the file's pixel elements, which
    // then size the frame; else DCMTK finds them again.
    int DecodeSlice(DcmDataset* dataset, int frame, quint64 voxelOffset, std::vector<unsigned char>& scratch,
                    QString* error, const solvane::dicomread::FileLayout* layout = nullptr);
    // Brings slices of differing rescale to one scale; false (error set) when
    // a slice's values cannot be held on it.
    bool UnifyRescale(const std::vector<double>& slopes, const std::vector<double>& intercepts,
                      const std::vector<QString>& labels);
    // problem: why the file's header cannot stand for the series.
    bool ReadHeader(DcmDataset* dataset, const std::string& name, double pixelSpacing[2], QString* problem);
    bool Cancelled();
    // Advances progress from from to from + span as done of count go, and
    // notes a press of its cancel button.
    std::function<void(int)> Ticker(QProgressDialog* progress, int from, int span, int count);
    void HandOverStudyTexts(DcmDataset* dataset);

    PlainDicomReaderHost m_defaultHost;
    DicomReaderHost* m_host = &m_defaultHost;
    QString m_lastError;
    QStringList m_warnings;
    std::vector<std::string> m_seriesFiles;
    std::vector<solvane::FileStamp> m_seriesStamps;
    // During a DICOMDIR's series read: the images (SOP Instance UIDs) its
    // records name each file for.
    std::unordered_map<std::string, std::vector<std::string>> m_imagesNamedFor;
    // The last folder read found no image at all.
    bool m_noImages = false;
    // The last read met files it could not read at all.
    bool m_unreadableFiles = false;
    std::atomic<bool> m_cancel{false};
};
