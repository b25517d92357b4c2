#include "Utils/DcmtkVolumeReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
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
#include "Utils/DicomElementParser.h"
#include "Utils/DicomFileStream.h"
#include "Utils/DicomFileIds.h"
#include "platform/sys/HeapTuning.h"
#include "platform/sys/WorkerThreads.h"
#include <QLoggingCategory>

// What the reader finds in a study, off unless QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(lcDicomRead, "solvane.dicom", QtInfoMsg)

namespace {

const char* const kBlanks = " \t\n\r";

// A file's own pixel layout, taken on the thread that loaded it.
struct FileLayout
{
    Uint16 rows = 0, cols = 0, samples = 1, allocated = 0;
    std::string photometric;  // trimmed
    // Why its pixel data cannot hold the frames it states, or cannot be
    // decoded here; empty when it can.
    QString pixelData;
    // Its Pixel Spacing, where a file without functional groups has its one
    // place: 0 none, 1 usable distances, 2 not; -1 not taken here.
    int spacing = -1;
    double pixelSpacing[2] = {0, 0};
    QString spacingText;
};

// What the series choice and the slice list read of a file, taken on the
// thread that loaded it, so that the serial part of the read only compares.
struct FileFacts
{
    FileLayout layout;
    bool image = false;  // Pixel Data and a size
    bool doseGrid = false;  // an RT dose grid, no image of the patient
    bool named = false;  // it names its series
    std::string uid;     // its series
    std::string geometry;  // its size and orientation, as the series choice groups files
    Uint16 rows = 0, cols = 0;
    int frames = 1;      // as FrameCount answers
    long instance = 0;
    bool hasOrientation = false;
    double orientation[6] = {0, 0, 0, 0, 0, 0};  // of frame 0, as far as it could be read
    // Frame 0, which is the slice of a single-frame file.
    bool hasPosition = false;
    double position[3] = {0, 0, 0};
    double slope = 1, intercept = 0;
};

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

QString Q(const std::string& s)
{
    return QFile::decodeName(s.c_str());
}

// The records of a DICOMDIR as its file holds them, and the tree their
// offsets link, built here rather than by DCMTK's own DICOMDIR class: that
// opens the file again by its name (a FIFO put there since would block the
// read) and writes the file back when it finds something to mend. Records
// retired by their in-use flag (0000H, an image deleted from the disc the
// way the standard allows) are in neither.
class DicomDirRecords
{
public:
    explicit DicomDirRecords(DcmDataset* ds)
    {
        ds->findAndGetUint32(DCM_OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity, m_root);
        DcmSequenceOfItems* records = nullptr;
        if (ds->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || !records)
            return;
        for (unsigned long i = 0; i < records->card(); ++i) {
            DcmItem* item = records->getItem(i);
            auto* record = dynamic_cast<DcmDirectoryRecord*>(item);
            if (!record)
                continue;
            Uint16 inUse = 0xFFFF;
            if (item->findAndGetUint16(DCM_RecordInUseFlag, inUse).good() && inUse == 0) {
                m_retiredAt.emplace(record->getFileOffset(), item);
                continue;
            }
            m_inUse.push_back(item);
            m_atOffset.emplace(record->getFileOffset(), item);
        }
    }

    // The file IDs of the records in use, in the sequence's order, whatever
    // the links between them say; each once.
    std::vector<std::string> ListedFileIds() const
    {
        std::vector<std::string> ids;
        std::unordered_set<std::string> seen;
        for (DcmItem* record : m_inUse) {
            OFString id;
            if (record->findAndGetOFStringArray(DCM_ReferencedFileID, id).good() && !id.empty()
                && seen.insert(id.c_str()).second)
                ids.push_back(id.c_str());
        }
        return ids;
    }

    // The records of the root entity.
    std::vector<DcmItem*> Root() { return Entity(m_root); }
    // The records of the entity one level below record.
    std::vector<DcmItem*> Below(DcmItem* record)
    {
        Uint32 lower = 0;
        record->findAndGetUint32(DCM_OffsetOfReferencedLowerLevelDirectoryEntity, lower);
        return Entity(lower);
    }

private:
    // The records in use along the next links from offset; a record is
    // reached once in the whole walk, so links in a ring end.
    std::vector<DcmItem*> Entity(Uint32 offset)
    {
        std::vector<DcmItem*> out;
        std::unordered_set<Uint32> here;
        while (offset != 0 && here.insert(offset).second) {
            DcmItem* record = nullptr;
            const auto found = m_atOffset.find(offset);
            // A retired record still linked is passed over, its next taken.
            if (found == m_atOffset.end()) {
                record = RetiredAt(offset);
                if (!record)
                    break;
            } else if (m_walked.insert(found->second).second) {
                out.push_back(found->second);
                record = found->second;
            } else {
                break;
            }
            offset = 0;
            record->findAndGetUint32(DCM_OffsetOfTheNextDirectoryRecord, offset);
        }
        return out;
    }
    DcmItem* RetiredAt(Uint32 offset) const
    {
        const auto found = m_retiredAt.find(offset);
        return found == m_retiredAt.end() ? nullptr : found->second;
    }

    Uint32 m_root = 0;
    std::vector<DcmItem*> m_inUse;
    std::unordered_map<Uint32, DcmItem*> m_atOffset;
    std::unordered_map<Uint32, DcmItem*> m_retiredAt;
    std::unordered_set<DcmItem*> m_walked;
};

// The slice as the user finds it: the file, and the frame of a multi-frame file.
QString Label(const SliceFileEntry& e)
{
    if (e.frames <= 1)
        return Q(e.name);
    return DcmtkVolumeReader::tr("%1 (frame %2)").arg(Q(e.name)).arg(e.frame + 1);
}

// Threads of a read: one for each core the process may run on. The decoding
// of compressed slices wants every core, and the header pass and the copying
// of plain ones gain too (measured on 15 cores, lightly loaded: a JPEG
// lossless study in two thirds of eight threads' time, a plain one in five
// sixths).
int ReadThreads()
{
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    return std::max(cores, 1);
}

// The threads of one read, kept from its header pass to its decoding: each
// pass runs work(i) for i in [0, count) on them and on the calling thread,
// which at the end waits only for the items still on the others. The first
// pass starts the threads once its work is out, so that each goes to it as
// it starts while the calling thread starts the next (measured on 15 cores:
// a plain study's read about a twentieth faster than with every thread
// started before the work). tick(done) runs on the calling thread between
// its items and while it waits, so a modal progress dialog keeps moving.
// Once stop is set, the work left is passed over. Threads the system refuses
// leave the work to the others, or to the calling thread alone. An exception
// of the work passes over the rest and is thrown again on the calling thread.
class ReadThreadPool
{
public:
    ReadThreadPool() : m_crew(std::make_shared<Crew>()) {}
    // Does not wait for the threads: they own what they use and leave on
    // their own, since a sleeping one takes up to a millisecond to wake here
    // and freeing a thread's stack costs the freer too.
    ~ReadThreadPool()
    {
        if (!m_threads)
            return;
        {
            std::lock_guard<std::mutex> lock(m_crew->mutex);
            m_crew->quit = true;
            ++m_crew->generation;
        }
        m_crew->wake.notify_all();
    }
    ReadThreadPool(const ReadThreadPool&) = delete;
    ReadThreadPool& operator=(const ReadThreadPool&) = delete;

    // With last, the threads leave once they are out of the pass: they are
    // awake then, and waking them again to leave would cost the caller the
    // wake-ups. No pass follows a last one.
    void Run(int count, const std::function<void(int)>& work, const std::function<void(int)>& tick,
             const std::atomic<bool>* stop = nullptr, bool last = false)
    {
        if (count <= 0)
            return;
        Crew& c = *m_crew;
        sys::FirstError error;
        {
            std::lock_guard<std::mutex> lock(c.mutex);
            c.count = count;
            c.work = &work;
            c.stop = stop;
            c.error = &error;
            c.next = 0;
            c.done = 0;
            c.last = last;
            ++c.generation;
        }
        c.wake.notify_all();
        if (!m_threads) {
            m_threads.emplace(ReadThreads() - 1, [crew = m_crew](int) { crew->Loop(); });
            m_threads->release();
        }
        const auto tickEvery = std::chrono::milliseconds(30);
        auto ticked = std::chrono::steady_clock::now();
        while (c.Step()) {
            if (tick && (m_threads->started() == 0 || std::chrono::steady_clock::now() - ticked >= tickEvery)) {
                tick(c.done.load());
                ticked = std::chrono::steady_clock::now();
            }
        }
        {
            // No thread is in the pass once this holds: one that wakes later
            // finds no work and sleeps again.
            std::unique_lock<std::mutex> lock(c.mutex);
            while (c.done.load() < count || c.busy > 0) {
                c.finished.wait_for(lock, tickEvery);
                if (tick) {
                    lock.unlock();
                    tick(c.done.load());
                    lock.lock();
                }
            }
            c.work = nullptr;
            c.stop = nullptr;
            c.error = nullptr;
        }
        error.rethrow();
        // Once more at the end, so that a cancel pressed meanwhile is seen
        // however quickly the work went.
        if (tick)
            tick(count);
    }

private:
    // What the threads share; theirs as much as the pool's.
    struct Crew
    {
        // One item; false when none is left.
        bool Step()
        {
            const int i = next.fetch_add(1);
            if (i >= count)
                return false;
            if ((!stop || !stop->load()) && !error->failed())
                error->run([&] { (*work)(i); });
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
            return true;
        }

        void Loop()
        {
            unsigned long long seen = 0;
            bool leave = false;
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    wake.wait(lock, [&] { return generation != seen; });
                    seen = generation;
                    if (quit)
                        return;
                    leave = last;
                    if (!work) {
                        if (leave)
                            return;
                        continue;
                    }
                    ++busy;
                }
                while (Step()) {
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    --busy;
                }
                finished.notify_all();
                if (leave)
                    return;
            }
        }

        std::mutex mutex;
        std::condition_variable wake, finished;
        unsigned long long generation = 0;
        bool quit = false;
        bool last = false;  // the pass is the last
        int busy = 0;  // threads in a pass
        // The pass's, on the calling thread's stack: set while it runs.
        int count = 0;
        const std::function<void(int)>* work = nullptr;
        const std::atomic<bool>* stop = nullptr;
        sys::FirstError* error = nullptr;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
    };

    std::shared_ptr<Crew> m_crew;
    // Started by the first pass.
    std::optional<sys::WorkerThreads> m_threads;
};

// The leading number of one value of a decimal element, trimmed.
bool ElementDecimal(DcmElement* element, unsigned long pos, double& out)
{
    OFString v;
    if (!element || element->getOFString(v, pos).bad())
        return false;
    const std::string t = TrimString(v.c_str(), kBlanks);
    if (t.empty())
        return false;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

bool DecimalValue(DcmItem* item, const DcmTagKey& tag, unsigned long pos, double& out)
{
    DcmElement* element = nullptr;
    return item->findAndGetElement(tag, element).good() && ElementDecimal(element, pos, out);
}

bool Position(DcmItem* item, double p[3])
{
    return DecimalValue(item, DCM_ImagePositionPatient, 0, p[0])
        && DecimalValue(item, DCM_ImagePositionPatient, 1, p[1])
        && DecimalValue(item, DCM_ImagePositionPatient, 2, p[2]);
}

// The item of a functional-group macro for one frame of an enhanced
// multi-frame object: the frame's own first, else the shared one.
DcmItem* MacroItem(DcmItem* ds, int frame, const DcmTagKey& macro)
{
    DcmItem* group = nullptr;
    DcmItem* item = nullptr;
    if (ds->findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, frame).good() && group
        && group->findAndGetSequenceItem(macro, item, 0).good() && item)
        return item;
    group = nullptr;
    if (ds->findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, group, 0).good() && group
        && group->findAndGetSequenceItem(macro, item, 0).good() && item)
        return item;
    return nullptr;
}

// A decimal value of one frame: from its functional-group macro where the
// file has one, else from the dataset itself.
bool FrameDecimal(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, unsigned long pos,
                  double& out)
{
    if (DcmItem* m = MacroItem(ds, frame, macro))
        if (DecimalValue(m, tag, pos, out))
            return true;
    return DecimalValue(ds, tag, pos, out);
}

// Values [0, count) of a decimal element of one frame, each from its
// functional-group macro where the file has it there, else from the dataset;
// the macro item is looked up once.
bool FrameDecimals(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count, double* out)
{
    DcmItem* m = MacroItem(ds, frame, macro);
    for (int i = 0; i < count; ++i)
        if (!(m && DecimalValue(m, tag, unsigned(i), out[i])) && !DecimalValue(ds, tag, unsigned(i), out[i]))
            return false;
    return true;
}

bool FramePosition(DcmItem* ds, int frame, bool ownOnly, double p[3])
{
    if (ownOnly) {
        DcmItem* group = nullptr;
        DcmItem* item = nullptr;
        if (ds->findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, frame).bad() || !group
            || group->findAndGetSequenceItem(DCM_PlanePositionSequence, item, 0).bad() || !item)
            return false;
        return Position(item, p);
    }
    return FrameDecimals(ds, frame, DCM_PlanePositionSequence, DCM_ImagePositionPatient, 3, p);
}

bool FrameOrientation(DcmItem* ds, int frame, double o[6])
{
    return FrameDecimals(ds, frame, DCM_PlaneOrientationSequence, DCM_ImageOrientationPatient, 6, o);
}

// Frames of a file: 1 when Number of Frames is missing, -1 when it is not
// a number (the file's frames cannot be told).
int FramesOf(DcmElement* numberOfFrames)
{
    OFString v;
    if (!numberOfFrames || numberOfFrames->getOFString(v, 0).bad())
        return 1;
    const std::string t = TrimString(v.c_str(), kBlanks);
    if (t.empty())
        return 1;
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || n < 0)
        return -1;
    if (n > INT_MAX)
        return INT_MAX;
    return n > 1 ? int(n) : 1;
}

int FrameCount(DcmItem* ds)
{
    DcmElement* element = nullptr;
    return ds->findAndGetElement(DCM_NumberOfFrames, element).good() ? FramesOf(element) : 1;
}

// Angle in degrees between two directions, 180 for a zero vector.
double AngleBetween(const double a[3], const double b[3])
{
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la < 1e-9 || lb < 1e-9)
        return 180.0;
    const double c = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI;
}

// Distances in mm a series can have: below a tenth of a micrometre or above
// a metre the views would show nothing or overflow.
bool UsableDistance(double mm)
{
    return std::isfinite(mm) && mm >= 1e-4 && mm <= 1e3;
}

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

// Where a decimal element stands for a frame: its functional-group macro
// item, else the dataset; null when it is in neither.
DcmItem* DecimalHolder(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag)
{
    if (DcmItem* m = MacroItem(ds, frame, macro))
        if (m->tagExists(tag))
            return m;
    return ds->tagExists(tag) ? ds : nullptr;
}

// A distance element of a frame that is present: its values, each a usable
// distance; false with the element's text when one is not.
bool CheckedDistances(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count,
                      double* out, QString& text)
{
    DcmItem* holder = DecimalHolder(ds, frame, macro, tag);
    OFString whole;
    holder->findAndGetOFStringArray(tag, whole);
    text = QString::fromLatin1(whole.c_str());
    for (int i = 0; i < count; ++i)
        if (!DecimalValue(holder, tag, unsigned(i), out[i]) || !UsableDistance(out[i]))
            return false;
    return true;
}

// Slices of a series lie within this angle of the first one; text rounding
// of the direction cosines stays far below it.
constexpr double kMaxTiltDegrees = 0.5;

// A file that carries an image: Pixel Data and a non-zero size.
bool IsImage(DcmItem* item)
{
    Uint16 rows = 0, cols = 0;
    return item->tagExists(DCM_PixelData) && item->findAndGetUint16(DCM_Rows, rows).good()
        && item->findAndGetUint16(DCM_Columns, cols).good() && rows > 0 && cols > 0;
}

Uint16 U16(DcmItem* item, const DcmTagKey& tag, Uint16 fallback)
{
    Uint16 v = fallback;
    if (item->findAndGetUint16(tag, v).bad())
        return fallback;
    return v;
}

template <typename T>
void Normalize(unsigned char* data, std::size_t count, bool isSigned, int bitsStored)
{
    VolumeData<T>::NormalizeStored(reinterpret_cast<T*>(data), count, isSigned, bitsStored);
}

void NormalizeSlice(unsigned char* data, std::size_t count, int bytesPerVoxel, bool isSigned, int bitsStored)
{
    switch (bytesPerVoxel) {
    case 1: Normalize<unsigned char>(data, count, isSigned, bitsStored); break;
    case 2: Normalize<unsigned short>(data, count, isSigned, bitsStored); break;
    case 4: Normalize<unsigned int>(data, count, isSigned, bitsStored); break;
    default: break;
    }
}

// The gaps between neighbouring slices in order (at least two), sorted too,
// their median, and whether one strays from it by more than text rounding
// of the positions does.
struct SliceGaps
{
    std::vector<float> gaps, sorted;
    float median = 0;
    bool uneven = false;
};

SliceGaps GapsOf(const std::vector<SliceFileEntry>& entries)
{
    SliceGaps g;
    for (std::size_t i = 1; i < entries.size(); ++i)
        g.gaps.push_back(entries[i].position - entries[i - 1].position);
    g.sorted = g.gaps;
    std::sort(g.sorted.begin(), g.sorted.end());
    g.median = g.sorted[g.sorted.size() / 2];
    const float tolerance = std::max(1e-3f, std::fabs(g.median) * 0.01f);
    g.uneven = std::fabs(g.sorted.front() - g.median) > tolerance || std::fabs(g.sorted.back() - g.median) > tolerance;
    return g;
}

// Orders the slices along the normal (by instance number and frame when a
// slice has no usable position) and answers the slice spacing in mm; what
// the user should know about it goes to warnings.
float OrderSlices(std::vector<SliceFileEntry>& entries, const Float3& normal, QStringList& warnings, QString& error)
{
    const bool normalUsable = Float3::Dot(normal, normal) > 1e-6f;
    const bool allPositioned = normalUsable
        && std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; });
    DcmDataset* first = entries.front().file->getDataset();
    const int firstFrame = entries.front().frame;
    double between = 0, thickness = 0;
    const bool hasBetween =
        FrameDecimal(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SpacingBetweenSlices, 0, between)
        && between > 0;
    const bool hasThickness =
        FrameDecimal(first, firstFrame, DCM_PixelMeasuresSequence, DCM_SliceThickness, 0, thickness)
        && thickness > 0;
    // The stated spacing stands in where positions are missing or one slice
    // has no neighbour: it must then be a distance.
    const auto unusable = [&](double mm) {
        error = DcmtkVolumeReader::tr("%1: its slice spacing \"%2\" mm is not a usable distance; the file is "
                                      "damaged.")
                    .arg(Label(entries.front()))
                    .arg(mm);
        return 0.0f;
    };
    const bool needsStated = !allPositioned || entries.size() < 2;
    if (needsStated && hasBetween && !UsableDistance(between))
        return unusable(between);
    if (needsStated && !hasBetween && hasThickness && !UsableDistance(thickness))
        return unusable(thickness);
    if (!allPositioned) {
        std::stable_sort(entries.begin(), entries.end(), [](const SliceFileEntry& a, const SliceFileEntry& b) {
            if (a.instance != b.instance)
                return a.instance < b.instance;
            return a.name != b.name ? a.name < b.name : a.frame < b.frame;
        });
        float spacing = 1.0f;
        if (hasBetween)
            spacing = float(between);
        else if (hasThickness)
            spacing = float(thickness);
        qWarning() << "Slices without a usable position: ordered by instance number, spacing" << spacing << "mm";
        if (entries.size() > 1)
            warnings << DcmtkVolumeReader::tr("The slices carry no usable position: they are stacked by their "
                                              "numbers, %1 mm apart.")
                            .arg(double(spacing));
        return spacing;
    }
    std::stable_sort(entries.begin(), entries.end(), SliceFileEntry::IsBefore);
    if (entries.size() < 2) {
        // One slice: its own thickness, as for slices without a position.
        if (hasThickness)
            return float(thickness);
        return hasBetween ? float(between) : 1.0f;
    }
    // Checked over all slices: an uneven series gets the median gap.
    const SliceGaps spread = GapsOf(entries);
    const std::vector<float>& gaps = spread.gaps;
    const std::vector<float>& sorted = spread.sorted;
    const float median = spread.median;
    if (spread.uneven) {
        qWarning() << "Uneven slice spacing in the series; using the median" << median << "mm";
        // The gap furthest from the rest, named: a slice missing there, say.
        std::size_t worst = 0;
        for (std::size_t i = 1; i < gaps.size(); ++i)
            if (std::fabs(gaps[i] - median) > std::fabs(gaps[worst] - median))
                worst = i;
        if (median != 0.0f)
            warnings << DcmtkVolumeReader::tr("The slices are unevenly spaced (gaps from %1 mm to %2 mm; %3 mm "
                                              "between %4 and %5); they are shown %6 mm apart, so distances across "
                                              "the slices may be off.")
                            .arg(double(sorted.front()))
                            .arg(double(sorted.back()))
                            .arg(double(gaps[worst]))
                            .arg(Label(entries[worst]), Label(entries[worst + 1]))
                            .arg(double(median));
    }
    if (median == 0.0f) {
        // Most slices repeat another's place: no volume can be built of them.
        std::size_t at = 0;
        while (at + 1 < gaps.size() && gaps[at] != 0.0f)
            ++at;
        error = DcmtkVolumeReader::tr("%1 and %2 lie at the same place, as do %3 of the %4 slices of the series; "
                                      "they cannot be stacked into a volume.")
                    .arg(Label(entries[at]), Label(entries[at + 1]))
                    .arg(std::count(gaps.begin(), gaps.end(), 0.0f) + 1)
                    .arg(entries.size());
        return 0.0f;
    }
    if (!UsableDistance(double(median))) {
        error = DcmtkVolumeReader::tr("%1: its slices lie %2 mm apart, which is not a usable distance; the "
                                      "positions are damaged.")
                    .arg(Label(entries.front()))
                    .arg(double(median));
        return 0.0f;
    }
    return median;
}

// The fewest compressed bytes a frame can take in a syntax whose codes
// have a floor: lossless JPEG spends at least one bit per pixel, baseline
// and extended JPEG two bits per 8 x 8 block, RLE two bytes per 128 bytes
// of a byte plane. 0 where the syntax has no floor.
quint64 LeastCompressedFrameBytes(E_TransferSyntax xfer, int rows, int cols, int bytesPerPixel)
{
    const quint64 pixels = quint64(rows) * quint64(cols);
    switch (xfer) {
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1: return pixels / 8;
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4: return pixels / 256;
    case EXS_RLELossless: return pixels * quint64(bytesPerPixel) / 64;
    default: return 0;
    }
}

// Compressed pixel data must hold the frames its header declares: at least
// one fragment each, and no fewer bytes than the codec can write them in.
// Checked before a volume is reserved for them.
QString CheckCompressedFrames(const std::string& name, int frames, DcmElement* element, int rows, int cols,
                              int bytesPerPixel)
{
    if (!element)
        return QString();
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    E_TransferSyntax current = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (!pixels)
        return QString();
    pixels->getCurrentRepresentationKey(current, parameter);
    if (!DcmXfer(current).isEncapsulated() || pixels->getEncapsulatedRepresentation(current, parameter, sequence).bad()
        || !sequence)
        return QString();
    // The first item is the offset table.
    const unsigned long items = sequence->card();
    const quint64 fragments = items > 0 ? items - 1 : 0;
    quint64 compressed = 0;
    for (unsigned long k = 1; k < items; ++k) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, k).good() && item)
            compressed += item->getLength();
    }
    if (fragments < quint64(frames))
        return DcmtkVolumeReader::tr("%1: its pixel data holds %2 frames where the file states %3")
            .arg(Q(name))
            .arg(fragments)
            .arg(frames);
    const quint64 least = LeastCompressedFrameBytes(current, rows, cols, bytesPerPixel) * quint64(frames);
    if (compressed < least)
        return DcmtkVolumeReader::tr("%1: its %2 bytes of compressed pixel data cannot hold %3 frames of %4 x %5 "
                                     "pixels; the file is damaged.")
            .arg(Q(name))
            .arg(compressed)
            .arg(frames)
            .arg(cols)
            .arg(rows);
    return QString();
}

// Whether a file's pixel data can hold the frames it states, of the size it
// states, and be decoded here; answers why not, or an empty text.
QString CheckPixelData(const std::string& name, int frames, DcmDataset* ds, DcmElement* pixels, int rows, int cols,
                       int allocated)
{
    const E_TransferSyntax xfer = ds->getOriginalXfer();
    const DcmXfer x(xfer);
    if (!x.isEncapsulated() && pixels) {
        // Native pixel data says how many frames it holds.
        const quint64 frame = quint64(rows) * quint64(cols) * quint64(allocated / 8);
        const quint64 length = pixels->getLength();
        // Too much is another frame; too little a file cut short or a
        // size no memory need be reserved for.
        if (frame > 0 && (length >= frame * quint64(frames + 1) || length < frame * quint64(frames)))
            return DcmtkVolumeReader::tr("%1: its pixel data holds %2 frames where the file states %3")
                .arg(Q(name))
                .arg(length / frame)
                .arg(frames);
    }
    if (x.isEncapsulated() && !DcmCodecList::canChangeCoding(xfer, EXS_LittleEndianExplicit))
        return DcmtkVolumeReader::tr("%1: no decoder for the transfer syntax %2")
            .arg(Q(name), QString::fromLatin1(x.getXferName()));
    if (x.isEncapsulated())
        return CheckCompressedFrames(name, frames, pixels, rows, cols, allocated / 8);
    return QString();
}

// Every file of the series must match its frame layout before anything is
// written into the shared buffer; answers why the first that does not, in
// slice order, does not, or an empty text. Each file's own layout was taken
// on the thread that loaded it.
QString CheckFrameLayout(const std::vector<SliceFileEntry>& entries, int rows, int cols, int bytesPerVoxel,
                         int bitsStored)
{
    const DcmFileFormat* last = nullptr;
    for (const SliceFileEntry& e : entries) {
        if (e.file.get() == last)
            continue;
        last = e.file.get();
        const FileLayout& l = e.layout;
        if (l.rows != rows || l.cols != cols || l.samples != 1)
            return DcmtkVolumeReader::tr("%1: image size differs from the rest of the series").arg(Q(e.name));
        if (l.allocated != bytesPerVoxel * 8)
            return DcmtkVolumeReader::tr("%1: unsupported pixel format (%2 bits allocated for %3 bits stored)")
                .arg(Q(e.name))
                .arg(l.allocated)
                .arg(bitsStored);
        const std::string& pi = l.photometric;
        if (!pi.empty() && pi != "MONOCHROME1" && pi != "MONOCHROME2")
            return DcmtkVolumeReader::tr("%1: unsupported pixel format (%2)").arg(Q(e.name), Q(pi));
        if (!l.pixelData.isEmpty())
            return l.pixelData;
    }
    return QString();
}

// Whether one frame's pixel data can be decoded at all.
bool CanDecode(DcmDataset* ds, int frame)
{
    DcmElement* element = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element)
        return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    Uint32 size = 0;
    if (!pixels || pixels->getUncompressedFrameSize(ds, size).bad() || size == 0 || size > 0xFFFFFFF0u)
        return false;
    std::vector<unsigned char> buffer(std::size_t(size) + (size & 1u));
    Uint32 fragment = 0;
    OFString colorModel;
    return pixels->getUncompressedFrame(ds, Uint32(frame), fragment, buffer.data(), Uint32(buffer.size()), colorModel)
        .good();
}

// Raw buffer of a read: typed so the volume can adopt it without a copy.
// Left uninitialised: the decoding threads touch their own slices.
struct RawBuffer
{
    std::unique_ptr<unsigned char[]> u8;
    std::unique_ptr<unsigned short[]> u16;
    std::unique_ptr<unsigned int[]> u32;

    unsigned char* Allocate(int bytesPerVoxel, std::size_t count)
    {
        unsigned char* p = nullptr;
        switch (bytesPerVoxel) {
        case 1: u8.reset(new (std::nothrow) unsigned char[count]); p = u8.get(); break;
        case 2: u16.reset(new (std::nothrow) unsigned short[count]);
            p = reinterpret_cast<unsigned char*>(u16.get());
            break;
        case 4: u32.reset(new (std::nothrow) unsigned int[count]);
            p = reinterpret_cast<unsigned char*>(u32.get());
            break;
        default: return nullptr;
        }
        // The decoding threads first touch it all at once.
        solvane::AdviseHugePages(p, count * std::size_t(bytesPerVoxel));
        return p;
    }
    unsigned char* Data() const
    {
        if (u8)
            return u8.get();
        if (u16)
            return reinterpret_cast<unsigned char*>(u16.get());
        return reinterpret_cast<unsigned char*>(u32.get());
    }
};

// The volume's pages first touched while the headers are read. The kernel
// zeroes every page it hands out; left to the decoding threads, all of them
// touching fresh pages at once, that zeroing took longer than the decoding,
// while spread over the header reads it overlaps their parsing. A buffer
// for as many slices as files of the first image size read is reserved, but
// pages are touched only up to the pixel bytes of the image files read so
// far, and never more than eight times their bytes on disk: a header that
// claims a huge image costs nothing. The volume takes the buffer when the
// series fits it; its pages past the volume go back at once.
// Only the buffer's whole 2 MiB blocks get huge pages; its two ends, small
// pages by the hundred, are touched first, while the parsing hides them (the
// last end taken last held the header pass up by a millisecond and more).
class VolumePrefault
{
public:
    static constexpr std::size_t kChunk = std::size_t(2) << 20;

    VolumePrefault(std::size_t files, quint64 freeBytes) : m_files(files), m_free(freeBytes) {}

    // A file of one frame of rows x cols voxels of bytesPerVoxel whose
    // pixel data holds it; fileBytes its size on disk. Any thread.
    void Add(int bytesPerVoxel, int rows, int cols, quint64 fileBytes)
    {
        const std::size_t frame = std::size_t(rows) * std::size_t(cols);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_started) {
                m_started = true;
                const quint64 bytes = quint64(frame) * quint64(bytesPerVoxel) * quint64(m_files);
                // Only what fits the memory free now, as the read would check.
                if (frame == 0 || (m_free > 0 && bytes > m_free / 2) || bytes > (quint64(1) << 40))
                    return;
                m_base = m_raw.Allocate(bytesPerVoxel, frame * m_files);
                if (!m_base)
                    return;
                m_bpv = bytesPerVoxel;
                m_frame = frame;
                m_capacity = std::size_t(bytes);
                const auto base = reinterpret_cast<std::uintptr_t>(m_base);
                m_hugeBegin = std::min(std::size_t((base + kChunk - 1) / kChunk * kChunk - base), m_capacity);
                m_hugeEnd = std::max(std::size_t((base + m_capacity) / kChunk * kChunk - base), m_hugeBegin);
                m_pieces = (m_hugeBegin > 0 ? 1 : 0) + (m_hugeEnd < m_capacity ? 1 : 0)
                    + (m_hugeEnd - m_hugeBegin) / kChunk;
            }
            if (!m_base || bytesPerVoxel != m_bpv || frame != m_frame)
                return;
            m_owed = std::min<quint64>({m_owed + frame * std::size_t(bytesPerVoxel), quint64(m_capacity),
                                        m_onDisk * 8 + fileBytes * 8});
            m_onDisk += fileBytes;
        }
        Touch();
    }

    // The buffer into raw when it holds count voxels of bytesPerVoxel.
    bool Take(int bytesPerVoxel, std::size_t count, RawBuffer& raw)
    {
        if (!m_base || bytesPerVoxel != m_bpv || count * std::size_t(bytesPerVoxel) > m_capacity)
            return false;
        // The pages past the volume that the buffer holds whole go back to
        // the system (a page it shares holds the heap's other blocks).
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<std::uintptr_t>(m_base);
        const auto begin = (base + count * std::size_t(bytesPerVoxel) + page - 1) / page * page;
        const auto end = (base + m_capacity) / page * page;
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
        raw = std::move(m_raw);
        m_base = nullptr;
        return true;
    }

private:
    // Pieces in the order they are touched, none over kChunk bytes: the
    // small-page ends, then the huge pages.
    void Piece(std::size_t i, std::size_t& from, std::size_t& bytes) const
    {
        if (m_hugeBegin > 0) {
            if (i == 0) {
                from = 0;
                bytes = m_hugeBegin;
                return;
            }
            --i;
        }
        if (m_hugeEnd < m_capacity) {
            if (i == 0) {
                from = m_hugeEnd;
                bytes = m_capacity - m_hugeEnd;
                return;
            }
            --i;
        }
        from = m_hugeBegin + i * kChunk;
        bytes = kChunk;
    }

    // Pieces up to what is owed, each by the thread that claims it.
    void Touch()
    {
        for (;;) {
            std::size_t piece = m_next.load();
            std::size_t owed = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                owed = std::size_t(m_owed);
            }
            if (piece >= m_pieces || piece * kChunk >= owed)
                return;
            if (!m_next.compare_exchange_weak(piece, piece + 1))
                continue;
            std::size_t from = 0, bytes = 0;
            Piece(piece, from, bytes);
            volatile unsigned char* p = m_base + from;
            for (std::size_t i = 0; i < bytes; i += 4096)
                p[i] = 0;
        }
    }

    const std::size_t m_files;
    const quint64 m_free;
    std::mutex m_mutex;
    bool m_started = false;
    RawBuffer m_raw;
    unsigned char* m_base = nullptr;
    int m_bpv = 0;
    std::size_t m_frame = 0, m_capacity = 0;
    // Offsets of the first and past the last whole 2 MiB block; pieces in all.
    std::size_t m_hugeBegin = 0, m_hugeEnd = 0, m_pieces = 0;
    quint64 m_owed = 0, m_onDisk = 0;
    std::atomic<std::size_t> m_next{0};
};

// Whether a file says it is an image, by its SOP class (in its meta header
// or its dataset), whatever it holds.
bool ClaimsImage(DcmFileFormat& file)
{
    OFString uid;
    if (file.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, uid).bad() || uid.empty())
        file.getDataset()->findAndGetOFString(DCM_SOPClassUID, uid);
    return !uid.empty() && dcmIsImageStorageSOPClassUID(uid.c_str());
}

// An RT dose grid, by its SOP class or its modality: its values are doses,
// not the patient's densities, and shown as a study they would read as HU.
bool IsDoseGrid(DcmFileFormat& file)
{
    for (DcmItem* item : {static_cast<DcmItem*>(file.getMetaInfo()), static_cast<DcmItem*>(file.getDataset())}) {
        OFString uid;
        const DcmTagKey tag = item == file.getMetaInfo() ? DCM_MediaStorageSOPClassUID : DCM_SOPClassUID;
        if (item->findAndGetOFString(tag, uid).good() && TrimString(uid.c_str(), kBlanks) == UID_RTDoseStorage)
            return true;
    }
    std::string modality = TrimString(DcmtkVolumeReader::GetTagValue(file.getDataset(), DCM_Modality), kBlanks);
    std::transform(modality.begin(), modality.end(), modality.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    return modality == "RTDOSE";
}

// Why a file cannot be read at all: it cannot be opened, or its first byte
// cannot be read, or it is a DICOM file (its preamble says so) whose header
// is damaged before it names its series (damaged then set). Empty for any
// other file: one that is not DICOM is no slice.
QString ReadError(const std::string& path, bool* damaged)
{
    *damaged = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    char head[132];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    const int error = errno;
    ::close(fd);
    if (n < 0)
        return QString::fromLocal8Bit(std::strerror(error));
    if (n == ssize_t(sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0) {
        *damaged = true;
        return DcmtkVolumeReader::tr("a damaged DICOM file whose series cannot be told");
    }
    return QString();
}

// The facts of a file that loaded, read as FrameOrientation, FramePosition,
// FrameDecimal and the others read them. DCMTK finds an element by walking
// the data set's list, a missing one by walking all of it: the elements are
// taken in one pass, and a file with functional groups (an enhanced
// multi-frame object) goes the long way.
void TakeFacts(DcmFileFormat& file, const std::string& name, FileFacts& f)
{
    DcmDataset* ds = file.getDataset();
    DcmElement *series = nullptr, *rows = nullptr, *cols = nullptr, *frames = nullptr, *instance = nullptr;
    DcmElement *orientation = nullptr, *position = nullptr, *slope = nullptr, *intercept = nullptr;
    DcmElement *samples = nullptr, *allocated = nullptr, *photometric = nullptr, *pixels = nullptr;
    DcmElement* spacing = nullptr;
    bool groups = false;
    for (DcmObject* o = ds->nextInContainer(nullptr); o; o = ds->nextInContainer(o)) {
        const DcmTagKey key = o->getTag();
        auto* e = static_cast<DcmElement*>(o);
        if (key == DCM_SeriesInstanceUID)
            series = e;
        else if (key == DCM_Rows)
            rows = e;
        else if (key == DCM_Columns)
            cols = e;
        else if (key == DCM_PixelData)
            pixels = e;
        else if (key == DCM_SamplesPerPixel)
            samples = e;
        else if (key == DCM_BitsAllocated)
            allocated = e;
        else if (key == DCM_PhotometricInterpretation)
            photometric = e;
        else if (key == DCM_NumberOfFrames)
            frames = e;
        else if (key == DCM_InstanceNumber)
            instance = e;
        else if (key == DCM_ImageOrientationPatient)
            orientation = e;
        else if (key == DCM_ImagePositionPatient)
            position = e;
        else if (key == DCM_RescaleSlope)
            slope = e;
        else if (key == DCM_RescaleIntercept)
            intercept = e;
        else if (key == DCM_PixelSpacing)
            spacing = e;
        else if (key == DCM_PerFrameFunctionalGroupsSequence || key == DCM_SharedFunctionalGroupsSequence)
            groups = true;
    }
    if (series) {
        f.named = true;
        OFString uid;
        series->getOFString(uid, 0);
        f.uid = uid.c_str();
    }
    f.doseGrid = IsDoseGrid(file);
    Uint16 r = 0, c = 0;
    f.image = pixels != nullptr && rows && cols && rows->getUint16(r).good() && cols->getUint16(c).good() && r > 0 && c > 0;
    if (!f.image)
        return;
    f.rows = r;
    f.cols = c;
    f.frames = FramesOf(frames);
    FileLayout& l = f.layout;
    l.rows = r;
    l.cols = c;
    // As U16 and GetTagValue read them.
    if (!samples || samples->getUint16(l.samples).bad())
        l.samples = 1;
    if (!allocated || allocated->getUint16(l.allocated).bad())
        l.allocated = 0;
    OFString pi;
    if (photometric && photometric->getOFString(pi, 0).good())
        l.photometric = TrimString(pi.c_str(), kBlanks);
    if (f.frames >= 0)
        l.pixelData = CheckPixelData(name, f.frames, ds, pixels, r, c, l.allocated);
    OFString inst;
    if (instance && instance->getOFString(inst, 0).good())
        f.instance = std::atol(inst.c_str());
    double v = 0;
    if (groups) {
        f.hasOrientation = FrameOrientation(ds, 0, f.orientation);
        f.hasPosition = FramePosition(ds, 0, false, f.position);
        if (FrameDecimal(ds, 0, DCM_PixelValueTransformationSequence, DCM_RescaleSlope, 0, v) && v != 0)
            f.slope = v;
        if (FrameDecimal(ds, 0, DCM_PixelValueTransformationSequence, DCM_RescaleIntercept, 0, v))
            f.intercept = v;
        return;
    }
    // As CheckedDistances reads it.
    l.spacing = 0;
    if (spacing) {
        OFString whole;
        spacing->getOFStringArray(whole);
        l.spacingText = QString::fromLatin1(whole.c_str());
        l.spacing = 1;
        for (unsigned long i = 0; i < 2 && l.spacing == 1; ++i)
            if (!ElementDecimal(spacing, i, l.pixelSpacing[i]) || !UsableDistance(l.pixelSpacing[i]))
                l.spacing = 2;
    }
    f.hasOrientation = true;
    for (unsigned long i = 0; i < 6 && f.hasOrientation; ++i)
        f.hasOrientation = ElementDecimal(orientation, i, f.orientation[i]);
    f.hasPosition = true;
    for (unsigned long i = 0; i < 3 && f.hasPosition; ++i)
        f.hasPosition = ElementDecimal(position, i, f.position[i]);
    if (ElementDecimal(slope, 0, v) && v != 0)
        f.slope = v;
    if (ElementDecimal(intercept, 0, v))
        f.intercept = v;
}

// The facts of a file that loaded, and its geometry for the series choice.
void TakeFileFacts(DcmFileFormat& file, const std::string& name, FileFacts& f)
{
    TakeFacts(file, name, f);
    if (!f.image)
        return;
    const double* o = f.orientation;
    char geometry[160];
    std::snprintf(geometry, sizeof geometry, "%ux%u %.2f %.2f %.2f %.2f %.2f %.2f", f.rows, f.cols, o[0], o[1], o[2],
                  o[3], o[4], o[5]);
    f.geometry = geometry;
}

// Slices of one volume share its pixel spacing: one that differs would be
// stacked at the scale of the others, and lengths on it would be off. Text
// rounding of the values stays far below the tolerance. Answers why not,
// or an empty text; slices without a spacing are not compared.
QString CheckPixelSpacing(const std::vector<SliceFileEntry>& entries, const double* reference,
                          const QString& referenceName)
{
    for (const SliceFileEntry& e : entries) {
        double s[2] = {0, 0};
        QString text;
        // Taken on the loading thread where the file has it in one place.
        int state = e.frame == 0 ? e.layout.spacing : -1;
        if (state >= 0) {
            std::copy(e.layout.pixelSpacing, e.layout.pixelSpacing + 2, s);
            text = e.layout.spacingText;
        } else {
            DcmDataset* ds = e.file->getDataset();
            state = !DecimalHolder(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing) ? 0
                : CheckedDistances(ds, e.frame, DCM_PixelMeasuresSequence, DCM_PixelSpacing, 2, s, text) ? 1
                                                                                                           : 2;
        }
        if (state == 0)
            continue;
        if (state == 2)
            return DcmtkVolumeReader::tr("%1: its pixel spacing \"%2\" is not a usable distance; the file is damaged.")
                .arg(Label(e), text);
        if (!reference)
            continue;
        for (int i = 0; i < 2; ++i)
            if (std::fabs(s[i] - reference[i]) > std::max(1e-4, 1e-3 * reference[i]))
                return DcmtkVolumeReader::tr("%1: its pixels are %2 x %3 mm where those of %4 are %5 x %6 mm; slices "
                                             "of different pixel spacing cannot be stacked into one volume, whose "
                                             "lengths would be off on some of them.")
                    .arg(Label(e))
                    .arg(s[1])
                    .arg(s[0])
                    .arg(referenceName)
                    .arg(reference[1])
                    .arg(reference[0]);
    }
    return QString();
}

// Whether the ordered slices show a sign of one they lack: a gap between
// their positions, a hole in the instance numbers of their files (which
// start at 1), or fewer slices than the Images in Acquisition they state.
// Without such a sign a damaged file beside them is no slice they miss.
bool MayLackASlice(const std::vector<SliceFileEntry>& entries)
{
    if (entries.size() < 2)
        return true;
    if (std::all_of(entries.begin(), entries.end(), [](const SliceFileEntry& e) { return e.hasPosition; })
        && GapsOf(entries).uneven)
        return true;
    std::vector<long> instances;
    std::unordered_set<const DcmFileFormat*> files;
    for (const SliceFileEntry& e : entries)
        if (files.insert(e.file.get()).second)
            instances.push_back(e.instance);
    std::sort(instances.begin(), instances.end());
    for (std::size_t i = 0; i < instances.size(); ++i)
        if (instances[i] != long(i) + 1)
            return true;
    double stated = 0;
    return DecimalValue(entries.front().file->getDataset(), DCM_ImagesInAcquisition, 0, stated)
        && stated > double(entries.size());
}

} // namespace

DcmtkVolumeReader* DcmtkVolumeReader::GetInstance()
{
    static DcmtkVolumeReader reader;
    return &reader;
}

DcmtkVolumeReader::DcmtkVolumeReader()
{
    DicomCodecs::RegisterDecoders();
    // Elements other software stored as "UN" are read with their dictionary
    // VR; as bytes, a Pixel Spacing "10\\10" would read as 49 ('1').
    dcmEnableUnknownVRConversion.set(OFTrue);
}

DcmtkVolumeReader::~DcmtkVolumeReader()
{
    // The codecs stay registered: other readers and threads may share them.
    Reset();
}

void DcmtkVolumeReader::SetHost(DicomReaderHost* host)
{
    m_host = host ? host : &m_defaultHost;
}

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

bool DcmtkVolumeReader::Fail(const QString& why)
{
    m_lastError = why;
    qWarning().noquote() << "DICOM read failed:" << why;
    return false;
}

bool DcmtkVolumeReader::Cancelled()
{
    m_cancel = true;
    return Fail(tr("The study open was cancelled."));
}

std::function<void(int)> DcmtkVolumeReader::Ticker(QProgressDialog* progress, int from, int span, int count)
{
    if (!progress)
        return {};
    return [this, progress, from, span, count](int done) {
        if (count > 0)
            progress->setValue(from + done * span / count);
        // Also when the value stays: the cancel button must answer.
        QCoreApplication::processEvents();
        if (progress->wasCanceled())
            m_cancel = true;
    };
}

void DcmtkVolumeReader::Warn(const QString& what)
{
    m_warnings << what;
    qWarning().noquote() << "DICOM read:" << what;
}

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
    try {
        return ReadPath(path, seriesInstanceUID, progress);
    } catch (const std::bad_alloc&) {
        m_pSliceBuffer = nullptr;
        m_pVolume.reset();
        return Fail(OutOfMemory(QDir::toNativeSeparators(Q(path))));
    }
}

bool DcmtkVolumeReader::ReadPath(const std::string& path, const std::string& seriesInstanceUID,
                                 QProgressDialog* progress)
{
    m_lastError.clear();
    m_warnings.clear();
    m_cancel = false;
    const QString shownPath = QDir::toNativeSeparators(Q(path));
    // Asked by the path's own bytes: a name that is not UTF-8 passes through
    // no QString unchanged.
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        // Never the folder above in its place: that holds another study, or
        // the slices of one that has moved.
        return Fail(tr("%1: no such file or folder").arg(shownPath));
    const bool isDir = S_ISDIR(st.st_mode);
    if (!isDir && !S_ISREG(st.st_mode)) {
        const QString hazard = DicomReadHazardNative(path);
        return Fail(hazard.isEmpty() ? tr("%1 is not a regular file; it is not read.").arg(shownPath) : hazard);
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    const bool namesDicomDir = !isDir && QString::fromLatin1(name.c_str()).compare(QLatin1String("DICOMDIR"),
                                                                                   Qt::CaseInsensitive) == 0;
    if (!namesDicomDir) {
        // A folder, or the folder that holds the chosen file.
        std::string folder = trimmed;
        std::string picked;
        if (!isDir) {
            folder = slash == std::string::npos ? std::string(".") : trimmed.substr(0, std::max<std::size_t>(slash, 1));
            picked = (folder == "/" ? folder : folder + '/') + name;
        }
        const std::vector<std::string> files = ListDirectoryFiles(folder);
        m_noImages = false;
        m_unreadableFiles = false;
        if (!files.empty() && readDicomFiles(files, seriesInstanceUID, true, progress, picked))
            return true;
        if (!files.empty() && !m_noImages)
            return false;
        // The top of a disc: no images of its own, a DICOMDIR beside them.
        for (const std::string& f : files) {
            const QString fileName = QFileInfo(Q(f)).fileName();
            DcmFileFormat probe;
            if (fileName.compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0
                && LoadDicomFile(probe, f, 4096, nullptr).good()
                && probe.getDataset()->tagExists(DCM_DirectoryRecordSequence)) {
                qCDebug(lcDicomRead) << "No image in" << folder.c_str() << "- reading its DICOMDIR";
                return readDICOMDIR(f, seriesInstanceUID, progress);
            }
        }
        // Files it could not read were said by name: they may be the images.
        if (m_unreadableFiles)
            return false;
        return Fail(tr("%1 holds no DICOM image.").arg(QDir::toNativeSeparators(Q(folder))));
    }

    // Read once, through the checked open every DICOM file takes.
    DcmFileFormat dicomDir;
    QString hazard;
    const OFCondition loaded = LoadDicomFile(dicomDir, path, 4096, nullptr, &hazard);
    if (!hazard.isEmpty())
        return Fail(hazard);
    if (loaded.bad() || !dicomDir.getDataset()->tagExists(DCM_DirectoryRecordSequence))
        return Fail(tr("%1: not a DICOMDIR").arg(shownPath));
    const auto cut = path.rfind('/');
    DicomFileIdResolver resolver(cut == std::string::npos ? QStringLiteral(".")
                                                          : Q(path.substr(0, std::max<std::size_t>(cut, 1))));
    DicomDirRecords records(dicomDir.getDataset());
    std::vector<std::string> files;
    // The links between the records may leave some out without a word; the
    // sequence lists them all.
    const std::vector<std::string> listed = records.ListedFileIds();
    std::vector<std::pair<DcmItem*, std::vector<DcmItem*>>> series;  // taken series and their images
    std::unordered_set<std::string> reached;
    const auto note = [&](DcmItem* record) {
        OFString id;
        if (record->findAndGetOFStringArray(DCM_ReferencedFileID, id).good())
            reached.insert(id.c_str());
    };
    for (DcmItem* patient : records.Root()) {
        note(patient);
        qCDebug(lcDicomRead) << "Patient Name : " << GetTagValue(patient, DCM_PatientName).c_str();
        for (DcmItem* study : records.Below(patient)) {
            note(study);
            qCDebug(lcDicomRead) << "Study, UID : " << GetTagValue(study, DCM_StudyInstanceUID).c_str();
            qCDebug(lcDicomRead) << "Study Description : " << GetTagValue(study, DCM_StudyDescription).c_str();
            for (DcmItem* serie : records.Below(study)) {
                note(serie);
                std::vector<DcmItem*> images = records.Below(serie);
                for (DcmItem* image : images)
                    note(image);
                series.emplace_back(serie, std::move(images));
            }
        }
    }
    const std::size_t lost = std::size_t(
        std::count_if(listed.begin(), listed.end(), [&](const std::string& id) { return !reached.count(id); }));
    QString damagedLinks;
    const auto outside = [&](const std::string& fileId) {
        return Fail(tr("%1: its image \"%2\" lies outside the DICOMDIR's folder; it is not read, nor is the series.")
                        .arg(shownPath, Q(fileId)));
    };
    if (lost > 0) {
        damagedLinks = tr("%1: the links between its records are damaged and reach %2 of the %3 images it lists; "
                          "the images were taken from its list instead.")
                           .arg(shownPath)
                           .arg(listed.size() - lost)
                           .arg(listed.size());
        for (const std::string& fileId : listed) {
            const DicomFileIdResolver::Result resolved = resolver.Resolve(fileId.c_str());
            if (resolved.outside)
                return outside(fileId);
            files.push_back(QFile::encodeName(resolved.path).toStdString());
        }
    }
    for (std::size_t r = 0; lost == 0 && r < series.size(); ++r) {
        DcmItem* serie = series[r].first;
        const std::string uid = GetTagValue(serie, DCM_SeriesInstanceUID);
        if (!seriesInstanceUID.empty() && uid != seriesInstanceUID)
            continue;
        qCDebug(lcDicomRead) << "Series, Instance UID : " << uid.c_str();
        qCDebug(lcDicomRead) << "Series Description : " << GetTagValue(serie, DCM_SeriesDescription).c_str();
        qCDebug(lcDicomRead) << "Modality : " << GetTagValue(serie, DCM_Modality).c_str();
        for (DcmItem* image : series[r].second) {
            OFString fileId;
            if (image->findAndGetOFStringArray(DCM_ReferencedFileID, fileId).bad()) {
                qCDebug(lcDicomRead) << "Can't retrieve DCM_ReferencedFileID from DICOMDIR file!";
                continue;
            }
            const DicomFileIdResolver::Result resolved = resolver.Resolve(fileId.c_str());
            // Left out, the image would leave a gap the series could not show.
            if (resolved.outside)
                return outside(fileId.c_str());
            files.push_back(QFile::encodeName(resolved.path).toStdString());
        }
    }
    if (files.empty())
        return Fail(seriesInstanceUID.empty()
                        ? tr("%1: the DICOMDIR names no image.").arg(shownPath)
                        : tr("%1: the DICOMDIR names no image of the series %2.").arg(shownPath,
                                                                                     Q(seriesInstanceUID)));
    if (readDicomFiles(files, seriesInstanceUID, false, progress)) {
        if (!damagedLinks.isEmpty())
            Warn(damagedLinks);
        return true;
    }
    if (m_noImages)
        return Fail(tr("%1: none of the %2 files the DICOMDIR names holds a DICOM image.")
                        .arg(shownPath)
                        .arg(files.size()));
    return false;
}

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

DcmtkVolumeReader::CropRanges DcmtkVolumeReader::ComputeCropRanges(int cols, int rows, int slices,
                                                                   const std::array<float, 6>& percent)
{
    float p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = std::isfinite(percent[std::size_t(i)]) ? std::clamp(percent[std::size_t(i)], 0.f, 99.f) : 0.f;
    const auto at = [](int n, double pct) { return int(n * pct / 100.0); };
    const auto fit = [](int* r, int n) {
        r[0] = std::clamp(r[0], 0, std::max(0, n - 1));
        r[1] = std::clamp(r[1], r[0] + 1, std::max(1, n));
    };
    CropRanges c;
    c.x[0] = at(cols, p[0]);
    c.x[1] = at(cols, p[1] + 1.0);
    // y percentages count from the last row.
    c.y[0] = at(rows, 99.0 - p[3]);
    c.y[1] = at(rows, 100.0 - p[2]);
    c.z[0] = at(slices, p[4]);
    c.z[1] = at(slices, p[5] + 1.0);
    fit(c.x, cols);
    fit(c.y, rows);
    fit(c.z, slices);
    return c;
}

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
        const std::string t = TrimString(v.c_str(), kBlanks);
        char* end = nullptr;
        const double d = std::strtod(t.c_str(), &end);
        return end == t.c_str() || !std::isfinite(d) ? fallback : d;
    };

    m_nRows = intOf(DCM_Rows, 0, "DCM_Rows");
    m_nCols = intOf(DCM_Columns, 0, "DCM_Columns");
    m_nBitsStored = intOf(DCM_BitsStored, 16, "DCM_BitsStored");
    m_nSamplesPerPixel = intOf(DCM_SamplesPerPixel, 1, "DCM_SamplesPerPixel");
    qCDebug(lcDicomRead).nospace() << "    Size: " << m_nCols << "x" << m_nRows << ", "
                       << m_nBitsStored * m_nSamplesPerPixel << " bits";

    double s[2] = {0, 0};
    QString spacingText;
    if (DecimalHolder(ds, 0, DCM_PixelMeasuresSequence, DCM_PixelSpacing)
        && !CheckedDistances(ds, 0, DCM_PixelMeasuresSequence, DCM_PixelSpacing, 2, s, spacingText)) {
        // A spacing given but not a distance: guessing one would mislead every measurement.
        if (problem)
            *problem = tr("%1: its pixel spacing \"%2\" is not a usable distance; the file is damaged.")
                           .arg(Q(name), spacingText);
        return false;
    }
    const double s0 = s[0], s1 = s[1];
    if (s0 > 0 && s1 > 0) {
        qCDebug(lcDicomRead).nospace() << "    PixelSpacing: (" << s0 << "; " << s1 << ")";
        if (s0 != s1)
            qCDebug(lcDicomRead) << "row-spacing != colspacing: " << s0 << " vs. " << s1;
        pixelSpacing[0] = s0;
        pixelSpacing[1] = s1;
    }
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
    DicomCodecs::RegisterDecoders();
    m_fSpacing[0] = m_fSpacing[1] = m_fSpacing[2] = 1;
    double pixelSpacing[2] = {1.0, 1.0};
    const int fileCount = int(files.size());
    qCDebug(lcDicomRead) << "Reading metadata from " << fileCount << " files...";

    // Headers only: long elements such as Pixel Data stay on disk.
    std::vector<ListedFile> listed(files.size());
    VolumePrefault prefault(files.size(), m_host->FreeMemoryBytes());
    ReadThreadPool pool;
    pool.Run(
        fileCount,
        [&](int i) {
            // DCMTK blocks on a FIFO and recurses without a limit: such files
            // never reach it.
            ListedFile& lf = listed[std::size_t(i)];
            try {
                auto f = std::make_unique<DcmFileFormat>();
                lf.status = LoadDicomFile(*f, files[std::size_t(i)], 4096, &lf.stamp, &lf.hazard);
                if (lf.status.good()) {
                    TakeFileFacts(*f, files[std::size_t(i)], lf.facts);
                    const FileFacts& ff = lf.facts;
                    const int bpv = ff.layout.allocated / 8;
                    if (ff.image && ff.frames == 1 && ff.layout.samples == 1 && ff.layout.pixelData.isEmpty()
                        && (bpv == 1 || bpv == 2 || bpv == 4) && ff.layout.allocated % 8 == 0)
                        prefault.Add(bpv, ff.rows, ff.cols, quint64(lf.stamp.size));
                }
                if (lf.hazard.isEmpty())
                    lf.file = std::move(f);
            } catch (const std::bad_alloc&) {
                listed[std::size_t(i)].file.reset();
                listed[std::size_t(i)].status = EC_MemoryExhausted;
            }
        },
        Ticker(progress, 0, 10, fileCount), &m_cancel);
    if (m_cancel)
        return Cancelled();

    // The series: the given one, the picked file's, or the one with the most
    // image slices of one geometry (a scout or a single radiograph is not
    // the study).
    std::string filter = seriesInstanceUID;
    // Files without a series UID form a series of their own: the empty UID.
    bool haveFilter = !filter.empty();
    const auto uidOf = [](DcmFileFormat* f) {
        OFString uid;
        if (f)
            f->getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, uid);
        return std::string(uid.c_str());
    };
    if (!haveFilter && !pickedFile.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i] != pickedFile)
                continue;
            ListedFile& lf = listed[i];
            if (lf.status.good() && lf.facts.image && !lf.facts.doseGrid) {
                filter = lf.facts.uid;
                haveFilter = true;
                qCDebug(lcDicomRead) << "    Loading the series of the chosen file: " << filter.c_str();
            } else if (lf.status.bad() && lf.file && lf.file->getDataset()->tagExists(DCM_SeriesInstanceUID)) {
                // A damaged pick still names its series; the read then
                // decides whether the series can do without it.
                filter = uidOf(lf.file.get());
                haveFilter = true;
            } else {
                qCDebug(lcDicomRead) << "    The chosen file holds no image; taking the folder's largest series";
            }
            break;
        }
    }
    bool anyImage = false;
    if (!haveFilter) {
        struct Group
        {
            std::string uid, geometry;
            long slices = 0;
            std::size_t first = 0;
        };
        std::vector<Group> groups;
        for (std::size_t i = 0; i < files.size(); ++i) {
            ListedFile& lf = listed[i];
            if (lf.status.bad() || !lf.facts.image || lf.facts.doseGrid)
                continue;
            const FileFacts& ff = lf.facts;
            const std::string& geometry = ff.geometry;
            const std::string& uid = ff.uid;
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return x.uid == uid && x.geometry == geometry; });
            if (g == groups.end()) {
                groups.push_back({uid, geometry, 0, i});
                g = groups.end() - 1;
            }
            g->slices += std::max(1, ff.frames);
        }
        // Each series counts its largest group of one geometry; ties go to
        // the series listed first.
        const Group* best = nullptr;
        for (const Group& g : groups)
            if (!best || g.slices > best->slices || (g.slices == best->slices && g.first < best->first))
                best = &g;
        if (best) {
            anyImage = true;
            filter = best->uid;
            haveFilter = true;
            qCDebug(lcDicomRead).noquote() << QStringLiteral("Reading series %1: %2 slices of %3 (%4 groups of series and "
                                                "geometry found)")
                                     .arg(Q(filter))
                                     .arg(best->slices)
                                     .arg(Q(best->geometry))
                                     .arg(groups.size());
        }
    }

    bool headerDone = false;
    std::vector<SliceFileEntry> entries;
    struct Broken
    {
        std::string name;
        QString why;
        std::unique_ptr<DcmFileFormat> file;
    };
    std::vector<Broken> broken;
    // First slice whose orientation differs from the series'.
    QString tilted;
    double seriesRow[3] = {0, 0, 0}, seriesCol[3] = {0, 0, 0};
    bool haveSeriesOrientation = false;
    // Files that cannot be read at all: any of them may be a slice.
    struct Unreadable
    {
        std::string name;
        QString why;
        bool damaged;  // a DICOM file, damaged: a stray copy or a slice
    };
    std::vector<Unreadable> unreadable;
    // The first RT dose grid met: no image of the patient.
    QString doseGrid;
    // The file the series' pixel spacing came from.
    std::string spacingFrom;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        ListedFile& lf = listed[i];
        if (lf.status == EC_MemoryExhausted)
            return Fail(OutOfMemory(Q(name)));
        const bool named = lf.status.good() ? lf.facts.named
                                            : lf.file && lf.file->getDataset()->tagExists(DCM_SeriesInstanceUID);
        bool damaged = false;
        if (lf.unreadable.isEmpty() && lf.hazard.isEmpty() && lf.status.bad() && !named)
            lf.unreadable = ReadError(name, &damaged);
        if (!lf.unreadable.isEmpty()) {
            if (!skipBroken)
                return Fail(tr("%1 cannot be read: %2").arg(Q(name), lf.unreadable));
            qWarning().noquote() << "Cannot read" << Q(name) << ":" << lf.unreadable;
            unreadable.push_back({name, lf.unreadable, damaged});
            lf.file.reset();
            continue;
        }
        if (!lf.hazard.isEmpty()) {
            if (!skipBroken)
                return Fail(lf.hazard);
            Warn(lf.hazard);
            continue;
        }
        if (lf.status.bad()) {
            // A damaged file whose readable start names the series may be a
            // slice of it: then the read must not close the gap. Without
            // skipBroken (a DICOMDIR's images) a file that names nothing fails.
            if (!skipBroken && !named)
                return Fail(tr("Error loading file %1: %2").arg(Q(name), QString::fromLatin1(lf.status.text())));
            qCDebug(lcDicomRead) << "Skipping file " << name.c_str() << ": " << lf.status.text();
            if (named)
                broken.push_back({name, QString::fromLatin1(lf.status.text()), std::move(lf.file)});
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
            if (doseGrid.isEmpty())
                doseGrid = Q(name);
            lf.file.reset();
            continue;
        }
        // A DICOMDIR, a report or any file without an image never picks
        // the series nor becomes a slice.
        if (!facts.image) {
            // One that says it is an image is a slice cut short.
            if (ClaimsImage(*lf.file)) {
                const QString why = tr("its image data is missing");
                if (!facts.named) {
                    if (!skipBroken)
                        return Fail(tr("%1 cannot be read: %2").arg(Q(name), why));
                    unreadable.push_back({name, why, true});
                    lf.file.reset();
                } else {
                    broken.push_back({name, why, std::move(lf.file)});
                }
                continue;
            }
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " holds no image - skipping";
            lf.file.reset();
            continue;
        }
        anyImage = true;
        if (!headerDone) {
            if (!haveFilter) {
                haveFilter = true;
                filter = uid;
                qCDebug(lcDicomRead) << "    Now loading first series found: " << uid.c_str();
            }
            if (uid == filter) {
                QString problem;
                headerDone = ReadHeader(ds, name, pixelSpacing, &problem);
                if (!problem.isEmpty())
                    return Fail(problem);
                if (DecimalHolder(ds, 0, DCM_PixelMeasuresSequence, DCM_PixelSpacing))
                    spacingFrom = name;
            }
        }
        if (uid != filter) {
            qCDebug(lcDicomRead) << "  File " << name.c_str() << " has different SeriesInstanceUID - skipping";
            lf.file.reset();
            continue;
        }
        std::shared_ptr<DcmFileFormat> file(lf.file.release());
        const int frames = facts.frames;
        if (frames < 0)
            return Fail(tr("%1: its Number of Frames \"%2\" is not a number; its frames cannot be told.")
                            .arg(Q(name), Q(GetTagValue(ds, DCM_NumberOfFrames))));
        if (frames > kMaxSlices || int(entries.size()) > kMaxSlices - frames)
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
            for (int f = 0; f < frames && ownPositions; ++f)
                ownPositions = FramePosition(ds, f, true, p);
            double v = 0;
            if (!ownPositions) {
                for (int f = 0; f < frames && DecimalValue(ds, DCM_GridFrameOffsetVector, unsigned(f), v); ++f)
                    frameOffsets.push_back(v);
                if (int(frameOffsets.size()) != frames)
                    frameOffsets.clear();
                for (std::size_t f = frameOffsets.size(); f-- > 0;)
                    frameOffsets[f] -= frameOffsets[0];
            }
            if (!ownPositions && frameOffsets.empty()) {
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
        for (int f = 0; f < frames; ++f) {
            SliceFileEntry e;
            e.name = name;
            e.frame = f;
            e.frames = frames;
            e.file = file;
            e.stamp = lf.stamp;
            e.layout = facts.layout;
            e.instance = instance;
            double p[3];
            if (frames > 1 && !ownPositions) {
                e.hasPosition = hasBase;
                if (hasBase) {
                    Float3 pos;
                    pos.Set(float(base[0]), float(base[1]), float(base[2]));
                    e.position = Float3::Dot(m_vNormal, pos)
                        + float(frameOffsets.empty() ? f * frameStep : frameOffsets[std::size_t(f)]);
                }
            } else {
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
                if (!haveSeriesOrientation) {
                    std::copy(o, o + 3, seriesRow);
                    std::copy(o + 3, o + 6, seriesCol);
                    haveSeriesOrientation = true;
                } else if (tilted.isEmpty()
                           && (AngleBetween(o, seriesRow) > kMaxTiltDegrees
                               || AngleBetween(o + 3, seriesCol) > kMaxTiltDegrees)) {
                    tilted = Label(e);
                }
            }
            entries.push_back(std::move(e));
        }
    }
    m_unreadableFiles = !unreadable.empty();
    // Only damaged slices of a series: that is what to say.
    if (entries.empty() && unreadable.empty() && !broken.empty())
        return Fail(tr("%1: damaged slice of the series (%2)").arg(Q(broken.front().name), broken.front().why));
    if (entries.empty()) {
        if (!anyImage && unreadable.empty() && !doseGrid.isEmpty())
            return Fail(tr("%1 is a radiotherapy dose grid (RT Dose), not an image of the patient: its values are "
                           "doses, not densities, so it is not opened as a study.")
                            .arg(QDir::toNativeSeparators(doseGrid)));
        m_noImages = !anyImage;
        if (m_noImages && m_unreadableFiles) {
            const QString folder = QDir::toNativeSeparators(QFileInfo(Q(files.front())).absolutePath());
            if (int(unreadable.size()) == fileCount)
                return Fail(tr("None of the %1 files in %2 can be read (%3: %4).")
                                .arg(fileCount)
                                .arg(folder, Q(unreadable.front().name), unreadable.front().why));
            return Fail(tr("%1 of the %2 files in %3 cannot be read (%4: %5); the others hold no DICOM image.")
                            .arg(unreadable.size())
                            .arg(fileCount)
                            .arg(folder, Q(unreadable.front().name), unreadable.front().why));
        }
        if (m_noImages)
            return Fail(tr("No DICOM image found among %1 files.").arg(fileCount));
        return Fail(tr("No image of the series %1 found among the %2 files in %3.")
                        .arg(Q(filter))
                        .arg(fileCount)
                        .arg(QDir::toNativeSeparators(QFileInfo(Q(files.front())).absolutePath())));
    }
    // Where an unreadable file would go in the series cannot be told; shown
    // without it, the series could lose its last slice or half its spacing.
    // Only damaged DICOM files are weighed against the series once it is in
    // order (below); a file the system will not hand over refuses it here.
    const auto refuseUnreadable = [&] {
        if (unreadable.size() == 1)
            return Fail(tr("%1 cannot be read (%2); it may be a slice of the series, which is not shown without it.")
                            .arg(Q(unreadable.front().name), unreadable.front().why));
        return Fail(tr("%1 and %2 other files cannot be read (%3); they may be slices of the series, which is not "
                       "shown without them.")
                        .arg(Q(unreadable.front().name))
                        .arg(unreadable.size() - 1)
                        .arg(unreadable.front().why));
    };
    if (std::any_of(unreadable.begin(), unreadable.end(), [](const Unreadable& u) { return !u.damaged; }))
        return refuseUnreadable();
    if (!tilted.isEmpty())
        return Fail(tr("%1: this slice is turned against the first slice of its series; a series of slices "
                       "in different orientations (radial or localizer images) cannot be stacked into a volume.")
                        .arg(tilted));

    // Damaged files of the series: one that repeats the position of an
    // intact slice is left out; any other would leave a gap.
    const float duplicateTolerance = 0.01f;
    const auto positionTaken = [&](float position) {
        return std::any_of(entries.begin(), entries.end(), [&](const SliceFileEntry& e) {
            return e.hasPosition && std::fabs(e.position - position) <= duplicateTolerance;
        });
    };
    for (Broken& b : broken) {
        if (uidOf(b.file.get()) != filter)
            continue;
        double p[3];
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
        std::stable_sort(entries.begin(), entries.end(), SliceFileEntry::IsBefore);
        std::vector<bool> drop(entries.size(), false);
        std::size_t i = 0;
        while (i < entries.size()) {
            std::size_t j = i + 1;
            while (j < entries.size() && entries[i].hasPosition && entries[j].hasPosition
                   && std::fabs(entries[j].position - entries[i].position) <= duplicateTolerance)
                ++j;
            if (j - i > 1) {
                std::vector<bool> ok(j - i);
                for (std::size_t k = i; k < j; ++k)
                    ok[k - i] = CanDecode(entries[k].file->getDataset(), entries[k].frame);
                if (std::any_of(ok.begin(), ok.end(), [](bool b) { return b; })) {
                    for (std::size_t k = i; k < j; ++k)
                        if (!ok[k - i]) {
                            drop[k] = true;
                            Warn(tr("%1 is damaged and was left out; an intact file holds a slice at the same "
                                    "place.")
                                     .arg(Label(entries[k])));
                        }
                }
            }
            i = j;
        }
        std::size_t w = 0;
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (!drop[k]) {
                if (w != k)
                    entries[w] = std::move(entries[k]);
                ++w;
            }
        entries.resize(w);
    }

    QString orderError;
    QStringList orderWarnings;
    const float sliceSpacing = OrderSlices(entries, m_vNormal, orderWarnings, orderError);
    if (!orderError.isEmpty())
        return Fail(orderError);
    // A damaged file the series shows no sign of missing is left out, said
    // by name; real study folders often hold a stray broken copy.
    if (!unreadable.empty()) {
        if (MayLackASlice(entries))
            return refuseUnreadable();
        for (const Unreadable& u : unreadable)
            Warn(tr("%1 cannot be read (%2) and was left out: the series shows no sign of a missing slice (its "
                    "slices lie evenly and are numbered without a gap).")
                     .arg(QDir::toNativeSeparators(Q(u.name)), u.why));
    }
    m_warnings << orderWarnings;
    std::shared_ptr<DcmFileFormat> firstFile = entries.front().file;
    DcmDataset* first = firstFile->getDataset();
    double origin[3] = {0, 0, 0};
    if (FramePosition(first, entries.front().frame, false, origin)) {
        m_vOrigin.Set(float(origin[0]), float(origin[1]), float(origin[2]));
        const float n2 = Float3::Dot(m_vNormal, m_vNormal);
        if (entries.front().hasPosition && n2 > 1e-6f) {
            // Frames placed by their spacing sit off the file's one position.
            const float delta = (entries.front().position - Float3::Dot(m_vNormal, m_vOrigin)) / n2;
            m_vOrigin.Set(m_vOrigin.x + m_vNormal.x * delta, m_vOrigin.y + m_vNormal.y * delta,
                          m_vOrigin.z + m_vNormal.z * delta);
        }
    } else {
        m_vOrigin.Clear();
    }
    m_nSlices = int(entries.size());

    // Pixel format of the series.
    const int bits = m_nBitsStored * m_nSamplesPerPixel;
    if (m_nSamplesPerPixel != 1)
        return Fail(tr("%1: unsupported pixel format (%2 samples per pixel, %3 bits); "
                       "only greyscale series can be read")
                        .arg(Q(entries.front().name)).arg(m_nSamplesPerPixel).arg(bits));
    switch (bits) {
    case 8: m_nBytesPerVoxel = 1; break;
    case 12: case 14: case 16: m_nBytesPerVoxel = 2; break;
    case 32: m_nBytesPerVoxel = 4; break;
    default:
        return Fail(tr("%1: unsupported pixel format (%2 bits stored)")
                        .arg(Q(entries.front().name)).arg(bits));
    }
    const QString layoutError = CheckFrameLayout(entries, m_nRows, m_nCols, m_nBytesPerVoxel, m_nBitsStored);
    if (!layoutError.isEmpty())
        return Fail(layoutError);
    const QString spacingError = CheckPixelSpacing(entries, spacingFrom.empty() ? nullptr : pixelSpacing,
                                                   QDir::toNativeSeparators(Q(spacingFrom)));
    if (!spacingError.isEmpty())
        return Fail(spacingError);

    // Pixel Spacing's first value is the distance between rows (y).
    m_fSpacing[0] = float(pixelSpacing[1] * 0.1);
    m_fSpacing[1] = float(pixelSpacing[0] * 0.1);
    m_fSpacing[2] = float(sliceSpacing * 0.1);
    m_nFullCols = m_nCols;
    m_nFullRows = m_nRows;
    m_nFullSlices = m_nSlices;
    m_nSliceStep = 1;

    const bool half = m_host->HalfResolution();
    const bool quarter = m_host->QuarterResolution();
    const unsigned vram = m_host->VideoMemoryMB();
    ResolutionChoice choice = ChooseResolution(m_nCols, m_nRows, m_nSlices, m_nBytesPerVoxel, vram, half, quarter);
    // A volume that cannot fit even halved is refused before anything is
    // reserved, naming the file that declares it.
    if (const quint64 free = m_host->FreeMemoryBytes()) {
        const bool halvable = m_nFullCols >= 2 && m_nFullRows >= 2 && m_nFullSlices >= 2;
        const int d = halvable ? 2 : 1;
        const quint64 least = quint64(m_nFullCols / d) * quint64(m_nFullRows / d) * quint64(m_nFullSlices / d)
            * quint64(m_nBytesPerVoxel);
        if (least > free)
            return Fail(tr("%1: its series declares a volume of %2 x %3 x %4 voxels, more than the %5 MB of memory "
                           "free; the files are damaged or the study is too large for this computer.")
                            .arg(Q(entries.front().name))
                            .arg(m_nFullCols)
                            .arg(m_nFullRows)
                            .arg(m_nFullSlices)
                            .arg(free / 1048576u));
    }
    RawBuffer raw;
    const auto apply = [&](ResolutionChoice& c) {
        // A dimension of one voxel is never halved away.
        if (m_nFullCols < 2 || m_nFullRows < 2 || m_nFullSlices < 2)
            c.halve = false;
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
        m_pSliceBuffer = prefault.Take(m_nBytesPerVoxel, count, raw) ? raw.Data() : raw.Allocate(m_nBytesPerVoxel, count);
        return m_pSliceBuffer != nullptr;
    };
    if (!apply(choice) && choice.sampleStep == 1) {
        choice = FallbackResolution(m_nFullCols, m_nFullRows, m_nFullSlices, m_nBytesPerVoxel, vram, quarter);
        apply(choice);
    }
    if (!m_pSliceBuffer)
        return Fail(tr("Not enough memory for a volume of %1 x %2 x %3 voxels (%4)")
                        .arg(m_nCols).arg(m_nRows).arg(m_nSlices).arg(Q(entries.front().name)));
    // Sampled every second voxel, one slice would leave a volume no slice deep.
    if (choice.sampleStep > 1 && m_nFullSlices < choice.sampleStep) {
        m_pSliceBuffer = nullptr;
        return Fail(tr("%1 is a single image of %2 x %3 pixels, not a volume of slices; a study of this size is "
                       "shown at reduced resolution, which leaves nothing of one image to show.")
                        .arg(Label(entries.front()))
                        .arg(m_nFullCols)
                        .arg(m_nFullRows));
    }
    // Set on every read, so a full-resolution study after a reduced one is
    // sized right.
    m_host->SetSampleStep(choice.sampleStep);
    const float factor = float(choice.sampleStep) * (choice.halve ? 2.f : 1.f);
    for (float& s : m_fSpacing)
        s *= factor;

    qCDebug(lcDicomRead).nospace() << "We have " << m_nSlices << " slices. [" << m_nCols << "x" << m_nRows << "]";
    qCDebug(lcDicomRead).nospace() << "Spacing: (" << m_fSpacing[0] << "; " << m_fSpacing[1] << "; " << m_fSpacing[2] << ")";
    qCDebug(lcDicomRead) << "Building volume...";
    qCDebug(lcDicomRead) << "Reading slice data from " << int(entries.size()) << " files...";

    if (progress)
        progress->setValue(10);
    const quint64 perSlice = quint64(m_nCols) * quint64(m_nRows);
    // Frames of one file are decoded one after another by one thread: a
    // file's pixel data is not to be shared between threads.
    std::vector<std::vector<int>> jobs;
    {
        std::vector<const DcmFileFormat*> owners;
        for (int k = 0; k < m_nSlices; ++k) {
            const DcmFileFormat* f = entries[std::size_t(k) * std::size_t(m_nSliceStep)].file.get();
            auto it = std::find(owners.begin(), owners.end(), f);
            if (it == owners.end() || entries[std::size_t(k) * std::size_t(m_nSliceStep)].frames == 1) {
                owners.push_back(f);
                jobs.push_back({k});
            } else {
                jobs[std::size_t(it - owners.begin())].push_back(k);
            }
        }
    }
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    int failedSlice = -1;
    QString sliceError;
    thread_local std::vector<unsigned char> scratch;
    pool.Run(
        int(jobs.size()),
        [&](int j) {
            for (int k : jobs[std::size_t(j)]) {
                if (failed.load())
                    return;
                if (m_cancel.load())
                    return;
                SliceFileEntry& e = entries[std::size_t(k) * std::size_t(m_nSliceStep)];
                QString why;
                int n = 0;
                bool outOfMemory = false;
                try {
                    n = DecodeSlice(e.file->getDataset(), e.frame, quint64(k) * perSlice, scratch, &why);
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
                entries[std::size_t(k) * std::size_t(m_nSliceStep)].file.reset();
        },
        Ticker(progress, 10, 70, int(jobs.size())), &m_cancel, true);
    if (m_cancel) {
        m_pSliceBuffer = nullptr;
        return Cancelled();
    }
    if (failed) {
        m_pSliceBuffer = nullptr;
        return Fail(sliceError);
    }
    {
        std::vector<double> slopes, intercepts;
        std::vector<QString> labels;
        for (int k = 0; k < m_nSlices; ++k) {
            const SliceFileEntry& e = entries[std::size_t(k) * std::size_t(m_nSliceStep)];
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
    if (progress)
        progress->setValue(80);

    const bool isSigned = m_nPixelRepresentation != 0;
    const std::size_t count = std::size_t(perSlice) * std::size_t(m_nSlices);
    if (m_nBytesPerVoxel == 2 && m_host->CropEnabled()) {
        const CropRanges c = ComputeCropRanges(m_nCols, m_nRows, m_nSlices, m_host->CropPercent());
        const float dims[3] = {float(m_nCols), float(m_nRows), float(m_nSlices)};
        // Stored values are normalised per slice already, and a common
        // rescale may have moved them past BitsStored.
        m_pVolume = std::make_unique<VolumeData<unsigned short>>(raw.u16.get(), dims, c.x, c.y, c.z, isSigned);
        const int step = choice.sampleStep;
        m_host->SetSampledDims((c.x[1] - c.x[0]) / step, (c.y[1] - c.y[0]) / step, (c.z[1] - c.z[0]) / step);
        m_host->SetVolumeCropped(true);
        m_nStoredDims[0] = c.x[1] - c.x[0];
        m_nStoredDims[1] = c.y[1] - c.y[0];
        m_nStoredDims[2] = c.z[1] - c.z[0];
    } else if (m_nBytesPerVoxel == 1) {
        m_pVolume = std::make_unique<VolumeData<unsigned char>>(std::move(raw.u8), count, isSigned);
    } else if (m_nBytesPerVoxel == 2) {
        m_pVolume = std::make_unique<VolumeData<unsigned short>>(std::move(raw.u16), count, isSigned);
    } else {
        m_pVolume = std::make_unique<VolumeData<unsigned int>>(std::move(raw.u32), count, isSigned);
    }
    if (!(m_nBytesPerVoxel == 2 && m_host->CropEnabled())) {
        m_nStoredDims[0] = m_nCols;
        m_nStoredDims[1] = m_nRows;
        m_nStoredDims[2] = m_nSlices;
    }
    m_pSliceBuffer = nullptr;
    qCDebug(lcDicomRead) << "Building volume complete.";

    HandOverStudyTexts(first);
    std::unordered_set<std::string> named;
    for (const SliceFileEntry& e : entries)
        if (named.insert(e.name).second) {
            m_seriesFiles.push_back(e.name);
            m_seriesStamps.push_back(e.stamp);
        }
    return true;
}

int DcmtkVolumeReader::DecodeSlice(DcmDataset* ds, int frame, quint64 voxelOffset,
                                   std::vector<unsigned char>& scratch, QString* error)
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
    Uint32 frameSize = 0;
    OFCondition c = pixels->getUncompressedFrameSize(ds, frameSize);
    if (c.bad())
        return fail(tr("cannot size the frame: %1").arg(QString::fromLatin1(c.text())));
    if (quint64(frameSize) != frameBytes || frameBytes > 0xFFFFFFF0u)
        return fail(tr("frame of %1 bytes where %2 were expected").arg(frameSize).arg(frameBytes));
    // DCMTK wants an even buffer size; odd 8-bit frames go through scratch.
    const quint64 evenBytes = frameBytes + (frameBytes & 1u);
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
        for (std::size_t i = 0, n = std::size_t(frameBytes) / 4; i < n; ++i)
            v[i] = (v[i] << 16) | (v[i] >> 16);
    }
    unsigned char* out = m_pSliceBuffer + voxelOffset * quint64(bpv);
    if (m_nSliceStep == 1 && !direct) {
        std::memcpy(out, target, std::size_t(frameBytes));
    } else if (m_nSliceStep != 1) {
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
    NormalizeSlice(out, voxels, bpv, m_nPixelRepresentation != 0, m_nBitsStored);
    return int(voxels);
}

namespace {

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

template <typename T>
void Rescale(unsigned char* data, std::size_t count, bool isSigned, long long ratio, long long shift)
{
    T* v = reinterpret_cast<T*>(data);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = T(VolumeData<T>::Interpret(v[i], isSigned) * ratio + shift);
}

} // namespace

bool DcmtkVolumeReader::UnifyRescale(const std::vector<double>& slopes, const std::vector<double>& intercepts,
                                     const std::vector<QString>& labels)
{
    const std::size_t n = slopes.size();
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
        lo[k] = lo[k] * ratio[k] + offset[k];
        hi[k] = hi[k] * ratio[k] + offset[k];
        all[0] = std::min(all[0], lo[k]);
        all[1] = std::max(all[1], hi[k]);
    }
    // A common intercept that keeps every value within the voxel type.
    long long shift = 0;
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
        if (ratio[k] == 1 && offset[k] + shift == 0)
            continue;
        unsigned char* data = m_pSliceBuffer + k * perSlice * std::size_t(bpv);
        switch (bpv) {
        case 1: Rescale<unsigned char>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        case 2: Rescale<unsigned short>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        default: Rescale<unsigned int>(data, perSlice, isSigned, ratio[k], offset[k] + shift); break;
        }
    }
    m_fRescaleSlope = slope;
    m_fRescaleIntercept = intercepts[ref] - double(shift) * slope;
    qCDebug(lcDicomRead) << "Slices of differing rescale brought to slope" << m_fRescaleSlope << "intercept"
             << m_fRescaleIntercept;
    return true;
}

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
    // convert it, the local 8-bit encoding stands in.
    std::unique_ptr<DcmDataset> converted(new DcmDataset);
    for (const auto& t : kTexts) {
        DcmElement* e = nullptr;
        if (ds->findAndGetElement(t.tag, e).good() && e)
            converted->insert(OFstatic_cast(DcmElement*, e->clone()));
    }
    DcmElement* cs = nullptr;
    if (ds->findAndGetElement(DCM_SpecificCharacterSet, cs).good() && cs)
        converted->insert(OFstatic_cast(DcmElement*, cs->clone()));
    const bool utf8 = converted->convertToUTF8().good();
    if (!utf8)
        qWarning() << "Study texts could not be converted from their character set"
                   << GetTagValue(ds, DCM_SpecificCharacterSet).c_str();
    DcmDataset* source = utf8 ? converted.get() : ds;
    for (const auto& t : kTexts) {
        OFString v;
        if (source->findAndGetOFStringArray(t.tag, v).bad())
            continue;
        const QString text = utf8 ? QString::fromUtf8(v.c_str()) : QString::fromLocal8Bit(v.c_str());
        m_host->SetStudyText(t.field, text);
        if (t.field == StudyText::StudyDate && v.length() != 8 && v.length() != 10)
            qCDebug(lcDicomRead) << "Study Date has unknown format: " << v.c_str();
    }
}
