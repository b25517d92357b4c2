// The application object's study operations: open, load and close a study,
// and upload its voxels as the volume texture.
#include "Utils/DicomParser.h"
#include "Utils/ProgramLog.h"

#include "AppMessages.h"
#include "Utils/FileSave.h"
#include "Utils/DicomRead/ReadCommon.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/VolumeBlockRanges.h"
#include "Views/Render/VolumeSlicing.h"
#include "Views/Render/VoxelValue.h"
#include "platform/sys/WorkerThreads.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include <optional>
#include <QPushButton>
#include <QSlider>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "MainTool/MainToolManager.h"
#include "Settings/CrossSliceSetMgr.h"
#include "Settings/ViewSetMgr.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "Utils/BaseFolder.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomFileStream.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection3View.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/CrossSection/CrossSection5View.h"
#include "Views/CrossSection/CrossSection6View.h"
#include "Views/CrossSection/CrossSection7View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Common/EditClock.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"
#include "Utils/FileRead.h"

using gfx::Vec3;

namespace solvane {

namespace {

OpenFileDialogFn& FileDialogHook()
{
    static OpenFileDialogFn fn;
    return fn;
}

// Every file is shown: most exports write slices without an extension, and
// a disc's DICOMDIR has none either. A folder can be chosen as it is.
QString ShowStudyDialog(const QString& caption, const QString& start, const QString& filter)
{
    QFileDialog dialog(nullptr, caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    const QFileInfo startInfo(start);
    if (startInfo.isDir()) {
        dialog.setDirectory(startInfo.absoluteFilePath());
    } else if (!start.isEmpty()) {
        dialog.setDirectory(startInfo.absolutePath());
        dialog.selectFile(startInfo.fileName());
    }
    QString folder;
    auto* folderButton = new QPushButton(QObject::tr("Open Folder"), &dialog);
    folderButton->setObjectName(QStringLiteral("openFolderButton"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(folderButton, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignRight);
    QObject::connect(folderButton, &QPushButton::clicked, &dialog, [&] {
        // A folder selected in the list, else the folder shown.
        folder = dialog.directory().absolutePath();
        const QStringList selected = dialog.selectedFiles();
        if (!selected.isEmpty() && QFileInfo(selected.first()).isDir())
            folder = selected.first();
        dialog.reject();
    });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().first();
    return folder;
}

QString AskForStudyFile(const QString& caption, const QString& start, const QString& filter)
{
    if (FileDialogHook())
        return FileDialogHook()(caption, start, filter);
    return ShowStudyDialog(caption, start, filter);
}

void ShowStudyMessage(QWidget* parent, const QString& title, const QString& text)
{
    ShowMessage(parent, MessageKind::Warning, title, text);
}

// Headers only: elements longer than this are skipped, not read.
constexpr Uint32 kProbeReadLength = 4096;

bool LoadHeader(const QString& file, DcmFileFormat& ff)
{
    // Runs on the GUI thread: a FIFO or a deeply nested file must not reach
    // DCMTK, which is handed the file through the checked open.
    return LoadDicomFile(ff, QFile::encodeName(file).toStdString(), kProbeReadLength, nullptr).good();
}

bool IsDicomImageFile(const QString& file)
{
    DcmFileFormat ff;
    if (!LoadHeader(file, ff))
        return false;
    DcmDataset* ds = ff.getDataset();
    return ds && ds->tagExists(DCM_PixelData) && ds->tagExists(DCM_Rows) && ds->tagExists(DCM_Columns);
}

bool IsDicomDirFile(const QString& file)
{
    DcmFileFormat ff;
    if (!LoadHeader(file, ff))
        return false;
    DcmDataset* ds = ff.getDataset();
    return ds && ds->tagExists(DCM_DirectoryRecordSequence);
}

} // namespace

void SetOpenFileDialog(OpenFileDialogFn fn)
{
    FileDialogHook() = std::move(fn);
}

QString StudyFileFilter()
{
    return QObject::tr("All files (*)") + QStringLiteral(";;") + QObject::tr("Load (*.dcm)")
        + QStringLiteral(";;") + QObject::tr("DICOMDIR (DICOMDIR dicomdir)");
}

bool IsStudyPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir()) {
        const QByteArray folder = QFile::encodeName(info.absoluteFilePath());
        for (const std::string& f : DcmtkVolumeReader::ListDirectoryFiles(folder.toStdString()))
            if (IsDicomImageFile(QFile::decodeName(f.c_str())))
                return true;
        return false;
    }
    if (!info.isFile())
        return false;
    if (info.fileName().compare(QLatin1String("DICOMDIR"), Qt::CaseInsensitive) == 0)
        return IsDicomDirFile(path);
    return IsDicomImageFile(path);
}

QString LastPathFile()
{
    return QDir(AppBaseFolder()).filePath(QStringLiteral("Data/lastpath.xml"));
}

} // namespace solvane

namespace {

// The study's steps work on the work spaces built; one built later is
// brought to the open study when it is built (BringPanoramaToStudy,
// BringCrossSectionToStudy).
PanoramaManager* PanoManager()
{
    return g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr;
}

PanoramaWidget* PanoPanel()
{
    PanoramaManager* m = PanoManager();
    return m ? m->GetPanoramaWidget() : nullptr;
}

MPRManager* MprManager()
{
    return g_pViewer ? g_pViewer->GetMPRManager() : nullptr;
}

MPRWidget* MprPanel()
{
    MPRManager* m = MprManager();
    return m ? m->GetMPRWidget() : nullptr;
}

CrossSectionManager* CsManager()
{
    return g_pViewer ? g_pViewer->CrossSectionManagerIfBuilt() : nullptr;
}

CrossSectionWidget* CsPanel()
{
    CrossSectionManager* m = CsManager();
    return m ? m->GetCrossSectionWidget() : nullptr;
}

MainToolManager* ToolPanel()
{
    return g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
}

// The reader takes a folder by a path ending in '/', else the folder of the
// named file.
std::string ReaderPath(const QString& studyPath)
{
    QString p = studyPath;
    if (QFileInfo(p).isDir() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return QFile::encodeName(p).toStdString();
}

void SetSliderValue(QSlider* s, int value)
{
    if (!s)
        return;
    s->setValue(value);
    s->setSliderPosition(value);
}

struct UploadGrid
{
    int dims[3];      // texels per axis
    int stored[3];    // the stored volume's voxel counts
    int step;
};

// One texture row from a stored row; the sign and a unit step are known at
// compile time so that the common case runs as a plain vector loop.
template <typename T, bool Signed, bool UnitStep, typename Texel>
void FillRow(const T* row, Texel* dst, int count, int step, float slope, float offset, float* lo, float* hi)
{
    using S = std::make_signed_t<T>;
    float low = *lo, high = *hi;
    for (int i = 0; i < count; ++i) {
        const T raw = row[UnitStep ? std::size_t(i) : std::size_t(i) * std::size_t(step)];
        const float v = Signed ? float(S(raw)) : float(raw);
        const float t = TextureValue(v, slope, offset);
        low = std::min(low, t);
        high = std::max(high, t);
        if constexpr (std::is_same_v<Texel, float>)
            dst[i] = t;
        else
            dst[i] = Texel(int(t) + 32768); // integral and saturated: exact in 16 bits
    }
    *lo = low;
    *hi = high;
}

// The same row for 16-bit texels under a unit slope, the usual CT rescale, in
// integers: value + offset saturated to 16 bits, as TextureValue gives it
// (stored values of up to 16 bits and the offset's integral float are exact
// in float, and an offset beyond the 16-bit range saturates either way).
template <typename T, bool Signed>
void FillRowUnitSlopeLoop(const T* row, quint16* dst, int count, int offset, int* lo, int* hi)
{
    using S = std::make_signed_t<T>;
    int low = *lo, high = *hi;
    for (int i = 0; i < count; ++i) {
        const int v = (Signed ? int(S(row[i])) : int(row[i])) + offset;
        const int t = std::min(32767, std::max(-32768, v));
        low = std::min(low, t);
        high = std::max(high, t);
        dst[i] = quint16(t + 32768);
    }
    *lo = low;
    *hi = high;
}

// The same for the 16-bit volumes of nearly every study, in 16-bit lanes: the
// sum value + offset lies in the 16-bit range exactly when the value lies in
// [low, high] below, so the value is clamped there first and the offset then
// added with the wrap of 16-bit arithmetic, which gives the sum's two's
// complement, and + 32768 the texel; the clamped values' extremes give the
// sums'. Built for the vector unit the processor has: the texture build's
// workers spend most of it here.
template <typename V>
inline __attribute__((always_inline)) void FillRow16(const V* row, quint16* dst, int count, int offset, int* lo,
                                                     int* hi)
{
    constexpr int least = std::numeric_limits<V>::min(), most = std::numeric_limits<V>::max();
    const int low = std::max(least, -32768 - offset), high = std::min(most, 32767 - offset);
    if (low > high) {
        // Every value saturates to one end.
        const int t = offset > 0 ? 32767 : -32768;
        std::fill(dst, dst + count, quint16(t + 32768));
        if (count > 0) {
            *lo = std::min(*lo, t);
            *hi = std::max(*hi, t);
        }
        return;
    }
    const V l = V(low), h = V(high);
    const quint16 add = quint16(offset + 32768);
    V a = h, c = l;
    for (int i = 0; i < count; ++i) {
        const V v = std::min(std::max(row[i], l), h);
        a = std::min(a, v);
        c = std::max(c, v);
        dst[i] = quint16(quint16(v) + add);
    }
    if (count > 0) {
        *lo = std::min(*lo, int(a) + offset);
        *hi = std::max(*hi, int(c) + offset);
    }
}

__attribute__((target_clones("avx2", "default"))) void FillRowUnitSlopeU16(const unsigned short* row, quint16* dst,
                                                                           int count, int offset, int* lo, int* hi)
{
    FillRow16(row, dst, count, offset, lo, hi);
}

__attribute__((target_clones("avx2", "default"))) void FillRowUnitSlopeS16(const unsigned short* row, quint16* dst,
                                                                           int count, int offset, int* lo, int* hi)
{
    FillRow16(reinterpret_cast<const qint16*>(row), dst, count, offset, lo, hi);
}

template <typename T, bool Signed>
void FillRowUnitSlope(const T* row, quint16* dst, int count, int offset, int* lo, int* hi)
{
    if constexpr (std::is_same_v<T, unsigned short>) {
        if constexpr (Signed)
            FillRowUnitSlopeS16(row, dst, count, offset, lo, hi);
        else
            FillRowUnitSlopeU16(row, dst, count, offset, lo, hi);
    } else {
        FillRowUnitSlopeLoop<T, Signed>(row, dst, count, offset, lo, hi);
    }
}

// Texture rows [first, last) of the slab that starts at texture slice k0,
// packed into out: texel (i, r, k) takes voxel (i*s, rows-1-r*s, k*s), so
// texture row 0 is the slice's last row. Walks the stored volume with its own
// row length and row count.
template <typename T, bool Signed, typename Texel>
void FillRows(const T* data, const UploadGrid& g, float slope, float offset, int k0, std::size_t first,
              std::size_t last, Texel* out, float* lo, float* hi)
{
    const std::size_t rowLen = std::size_t(g.stored[0]);
    const std::size_t sliceLen = rowLen * std::size_t(g.stored[1]);
    const int s = g.step;
    if constexpr (std::is_same_v<Texel, quint16> && sizeof(T) <= 2) {
        if (slope == 1.0f && s == 1) {
            // 16-bit texels come with an integral offset only; one beyond 2^20
            // saturates every stored value of up to 16 bits either way.
            const int whole = int(std::min(1048576.0f, std::max(-1048576.0f, offset)));
            int low = int(*lo), high = int(*hi);
            for (std::size_t n = first; n < last; ++n) {
                const int k = k0 + int(n / std::size_t(g.dims[1]));
                const int r = int(n % std::size_t(g.dims[1]));
                const T* row = data + std::size_t(k) * sliceLen + std::size_t(g.stored[1] - 1 - r) * rowLen;
                FillRowUnitSlope<T, Signed>(row, out + n * std::size_t(g.dims[0]), g.dims[0], whole, &low, &high);
            }
            *lo = std::min(*lo, float(low));
            *hi = std::max(*hi, float(high));
            return;
        }
    }
    for (std::size_t n = first; n < last; ++n) {
        const int k = k0 + int(n / std::size_t(g.dims[1]));
        const int r = int(n % std::size_t(g.dims[1]));
        const T* row = data + std::size_t(k * s) * sliceLen + std::size_t(g.stored[1] - 1 - r * s) * rowLen;
        Texel* dst = out + n * std::size_t(g.dims[0]);
        if (s == 1)
            FillRow<T, Signed, true>(row, dst, g.dims[0], 1, slope, offset, lo, hi);
        else
            FillRow<T, Signed, false>(row, dst, g.dims[0], s, slope, offset, lo, hi);
    }
}

// A few threads that share one job's pieces and wait for each other; the
// calling thread is worker 0. Workers take the pieces in turn as they wake:
// on a virtual machine of 15 cores the last of 14 sleeping threads woke
// 0.5-0.9 ms after the job went out, so with a fixed share each every slab
// waited for the slowest to wake, while now those awake first do its share.
class SlabWorkers
{
public:
    using Job = std::function<void(int worker, int piece)>;

    // Fewer threads than asked (the system refused some) only make the upload slower.
    explicit SlabWorkers(int count)
        : m_threads(count - 1, [this](int i) { Loop(i); }, 1)
    {
        m_count = m_threads.started() + 1;
    }
    ~SlabWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            ++m_generation;
        }
        m_wake.notify_all();
        m_threads.join();
    }
    int Count() const { return m_count; }
    void Run(int pieces, const Job& job)
    {
        Start(pieces, job);
        Take(0);
        Wait();
    }
    // Hands job's pieces to workers 1..Count()-1 only and returns at once, so
    // that the calling thread can do other work meanwhile; job must outlive
    // Wait(). With no other worker, the pieces wait for Run.
    void Start(int pieces, const Job& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_pieces = pieces;
            m_next = 0;
            m_pending = m_count - 1;
            ++m_generation;
        }
        if (m_count > 1)
            m_wake.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

private:
    void Take(int worker)
    {
        for (int p = m_next.fetch_add(1); p < m_pieces; p = m_next.fetch_add(1))
            (*m_job)(worker, p);
    }
    void Loop(int index)
    {
        unsigned long long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_generation != seen; });
                seen = m_generation;
                if (m_quit)
                    return;
            }
            Take(index);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_pending;
            }
            m_done.notify_one();
        }
    }

    int m_count = 1;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    // Set under the mutex before the generation moves on.
    const Job* m_job = nullptr;
    int m_pieces = 0;
    std::atomic<int> m_next{0};
    int m_pending = 0;
    unsigned long long m_generation = 0;
    bool m_quit = false;
    // Last: the threads start once the members they use exist.
    sys::WorkerThreads m_threads;
};

// Slices converted and written per step: bounds the staging memory to a
// sliver of the volume while keeping each GL upload large.
constexpr int kSlabSlices = 16;

// Converts the voxels slab by slab and writes each slab into the texture; the
// only staging is two slabs. The other cores start on the next slab while the
// calling thread hands the current one to GL, which copies it; so the build
// costs about what a bare upload of ready texels does. With ranges, the
// workers also fold each written slab into the block ranges, which then need
// no read-back of the texture. False when a write fails.
template <typename T, bool Signed, typename Texel>
bool UploadSlabs(const T* data, const UploadGrid& g, float slope, float offset, gfx::VolumeTexture& tex,
                 QProgressDialog* progress, float* lo, float* hi, VolumeBlockRangeBuilder* ranges)
{
    const std::size_t rowTexels = std::size_t(g.dims[0]);
    const int slab = std::min(kSlabSlices, g.dims[2]);
    const std::size_t slabTexels = rowTexels * std::size_t(g.dims[1]) * std::size_t(slab);
    // Left uninitialised: every texel is written before it is uploaded.
    std::unique_ptr<Texel[]> staging[2] = {std::unique_ptr<Texel[]>(new Texel[slabTexels]),
                                          std::unique_ptr<Texel[]>(new Texel[slabTexels])};
    SlabWorkers workers(int(std::max(1u, std::min(16u, std::thread::hardware_concurrency()))));
    const int n = workers.Count();
    std::vector<float> low(std::size_t(n), *lo), high(std::size_t(n), *hi);
    const int depth = g.dims[2] * g.step;
    // A slab's rows and block rows in a few pieces a worker: small enough
    // that the first awake take the late ones' share.
    const int fillPieces = 4 * n;
    const int foldPieces = ranges ? std::min(ranges->BlockRows(), 4 * n) : 0;
    // Piece p of fillPieces of the rows of the slab at k0, into buffer; w's bounds.
    const auto fill = [&](int k0, Texel* buffer, int w, int p) {
        const std::size_t rows = std::size_t(std::min(slab, g.dims[2] - k0)) * std::size_t(g.dims[1]);
        const std::size_t part = std::size_t(p), parts = std::size_t(fillPieces);
        FillRows<T, Signed>(data, g, slope, offset, k0, rows * part / parts, rows * (part + 1) / parts, buffer,
                            &low[std::size_t(w)], &high[std::size_t(w)]);
    };
    // Piece p of foldPieces of the block rows of the slab at k0: each block row has one owner.
    const auto fold = [&](int k0, const Texel* buffer, int p) {
        const int rows = ranges->BlockRows();
        ranges->AddSlices(buffer, k0, std::min(slab, g.dims[2] - k0), rows * p / foldPieces,
                          rows * (p + 1) / foldPieces);
    };
    workers.Run(fillPieces, [&](int w, int p) { fill(0, staging[0].get(), w, p); });
    bool ok = true;
    for (int k0 = 0, b = 0; k0 < g.dims[2]; k0 += slab, b ^= 1) {
        const int count = std::min(slab, g.dims[2] - k0);
        const int next = k0 + slab;
        const bool more = next < g.dims[2];
        // Workers 1.. convert the next slab while the calling thread hands
        // the current one to GL, and take the current slab's ranges in the
        // same go: GL only reads it meanwhile.
        const SlabWorkers::Job ahead = [&](int w, int p) {
            if (p < foldPieces)
                fold(k0, staging[b].get(), p);
            else
                fill(next, staging[b ^ 1].get(), w, p - foldPieces);
        };
        const int pieces = foldPieces + (more ? fillPieces : 0);
        const bool overlap = n > 1 && pieces > 0;
        if (overlap)
            workers.Start(pieces, ahead);
        ok = ok && tex.writeSlices(k0, count, staging[b].get());
        if (overlap)
            workers.Wait();
        else if (ok)
            workers.Run(pieces, ahead);
        if (!ok)
            return false;
        // Once a slab: a modal dialog's every new value runs the event loop.
        if (progress)
            progress->setValue((k0 + count - 1) * g.step * 20 / depth + 80);
    }
    *lo = *std::min_element(low.begin(), low.end());
    *hi = *std::max_element(high.begin(), high.end());
    return true;
}

template <typename T>
bool UploadSlabs(const T* data, bool isSigned, const UploadGrid& g, float slope, float offset,
                 gfx::VolumeTexture& tex, QProgressDialog* progress, float* lo, float* hi,
                 VolumeBlockRangeBuilder* ranges)
{
    const bool half = tex.format() == gfx::FMT_L16;
    if (isSigned)
        return half ? UploadSlabs<T, true, quint16>(data, g, slope, offset, tex, progress, lo, hi, ranges)
                    : UploadSlabs<T, true, float>(data, g, slope, offset, tex, progress, lo, hi, ranges);
    return half ? UploadSlabs<T, false, quint16>(data, g, slope, offset, tex, progress, lo, hi, ranges)
                : UploadSlabs<T, false, float>(data, g, slope, offset, tex, progress, lo, hi, ranges);
}

// The texel format for a rescale: 16 bits when every texel value is an
// integer, which holds when the float slope and offset are integral (products
// beyond 2^24 are integral floats, and the saturation keeps the range);
// 32-bit floats for a fractional rescale.
gfx::Format VolumeFormatFor(double slope, double intercept)
{
    const float fSlope = float(slope);
    const float offset = float(intercept + 1024.0);
    const auto integral = [](float v) { return std::isfinite(v) && std::trunc(v) == v; };
    return integral(fSlope) && integral(offset) ? gfx::FMT_L16 : gfx::FMT_R32F;
}

// The grid of the reader's stored volume, or false when it doesn't fit the voxels.
bool UploadGridOf(const DcmtkVolumeReader& reader, int sampleStep, UploadGrid* out)
{
    if (!reader.m_pVolume)
        return false;
    const StudyGrid grid = ComputeStudyGrid(reader, sampleStep);
    out->step = sampleStep > 1 ? sampleStep : 1;
    std::size_t count = 1;
    for (int a = 0; a < 3; ++a) {
        out->dims[a] = grid.dims[a];
        out->stored[a] = reader.m_nStoredDims[a];
        if (out->dims[a] <= 0)
            return false;
        count *= std::size_t(out->stored[a]);
    }
    return count == reader.m_pVolume->GetCount();
}

// Fills the texture from the reader's voxels, and the block ranges when
// asked for; false for a voxel size the volume cannot have or a failed write.
bool FillFromReader(DcmtkVolumeReader& reader, const UploadGrid& g, double slope, double intercept,
                    gfx::VolumeTexture& tex, QProgressDialog* progress, float* lo, float* hi,
                    VolumeBlockRangeBuilder* ranges = nullptr)
{
    VData* vol = reader.m_pVolume.get();
    const float fSlope = float(slope);
    const float offset = float(intercept + 1024.0);
    const bool isSigned = vol->IsSigned();
    switch (vol->GetBytesPerVoxel()) {
    case 1:
        return UploadSlabs(static_cast<const unsigned char*>(vol->GetData()), isSigned, g, fSlope, offset, tex,
                           progress, lo, hi, ranges);
    case 2:
        return UploadSlabs(static_cast<const unsigned short*>(vol->GetData()), isSigned, g, fSlope, offset, tex,
                           progress, lo, hi, ranges);
    case 4:
        return UploadSlabs(static_cast<const unsigned int*>(vol->GetData()), isSigned, g, fSlope, offset, tex,
                           progress, lo, hi, ranges);
    default: return false;
    }
}

} // namespace

void solvaneApp::SaveLastPath(const QString& path)
{
    const QString file = solvane::LastPathFile();
    if (!QFileInfo(QFileInfo(file).path()).isDir()) {
        qWarning() << "No folder for" << file;
        return;
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("LastPathSave"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("v1.0"));
    xml.writeTextElement(QStringLiteral("LastPath"), path);
    xml.writeEndElement();
    xml.writeEndDocument();
    QString reason;
    if (!solvane::SaveWholeFile(file, bytes, &reason))
        qWarning().noquote() << "Cannot write the last study path:" << reason;
}

void solvaneApp::LoadLastPath()
{
    // One path.
    constexpr qint64 kMaxBytes = 1024 * 1024;
    QByteArray bytes;
    if (!solvane::ReadWholeFile(solvane::LastPathFile(), &bytes, kMaxBytes))
        return;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("LastPath"))
            m_strLastPath = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
}

// The panels go back to their default tool panels before a study comes in.
// They are built hidden and shown only once the load has ended: shown at
// once they would lie over the load's progress on a work space without views.
static void RebuildPanoramaPanels(PanoramaWidget* p)
{
    for (int part = 0; part < 3; ++part)
        solvaneApp::RebuildPanoramaPanelsPart(p, part);
}

// The panels placed in their views, hidden until the load has ended.
static void PlacePanoramaPanels(PanoramaWidget* p)
{
    p->ResizeToolBox();
    // The only part its builder puts up at once; it waits with the rest.
    if (p->m_pCurveInfoTitleBar)
        p->m_pCurveInfoTitleBar->hide();
}

void solvaneApp::RebuildPanoramaPanelsPart(PanoramaWidget* p, int part)
{
    switch (part) {
    case 0: p->BuildVolumeToolBox(); break;
    case 1: p->BuildVolumeInfoPanels(); break;
    default:
        p->BuildOtherToolPanels();
        PlacePanoramaPanels(p);
        break;
    }
}

static void RebuildPanels()
{
    if (PanoramaWidget* p = PanoPanel())
        RebuildPanoramaPanels(p);
}

static void ShowPanoramaPanels(PanoramaWidget* p)
{
    p->ShowDefaultPanels();
    p->ShowToolPanels();
}

// Once the load has ended, whatever its outcome: the progress, if any, goes first.
static void ShowRebuiltPanels(QProgressDialog* progress)
{
    if (progress)
        progress->cancel();
    if (PanoramaWidget* p = PanoPanel())
        ShowPanoramaPanels(p);
    if (MPRWidget* m = MprPanel())
        m->ShowSliceInfoPanel();
}

// Without a study the panorama work space shows its Curve Info on empty
// views; a load puts it away before the progress comes up, as its views do
// not draw during the load and a panel put away later would stay on them as
// drawn. A read that comes to nothing shows again what was put away.
using PutAway = std::vector<QPointer<QWidget>>;

static PutAway PutCurveInfoAwayForLoad(const solvaneApp& app)
{
    PutAway hidden;
    PanoramaWidget* p = PanoPanel();
    if (app.m_bStudyLoaded || !p)
        return hidden;
    for (QWidget* w : std::initializer_list<QWidget*>{p->m_pCurveInfoPanel, p->m_pCurveInfoTitleBar,
                                                      p->m_pCurveInfoTitleButton, p->m_pWidthCombo,
                                                      p->m_pIntervalCombo, p->m_pThicknessCombo})
        if (w && !w->isHidden()) {
            w->hide();
            hidden.emplace_back(w);
        }
    return hidden;
}

static void ShowAgain(const PutAway& hidden)
{
    for (const QPointer<QWidget>& w : hidden)
        if (w)
            w->show();
}

static void MarkStudyLoaded(solvaneApp* app)
{
    app->m_bStudyLoaded = 1;
    if (g_pViewer)
        g_pViewer->EnableMainTabs();
    if (PanoramaWidget* p = PanoPanel())
        p->m_pOpacitySlider->setEnabled(app->m_bStudyLoaded != 0);
}

// The panorama's clipping after a load: flip and panel off, the sliders
// where the tool panel's reset put them (quietly), disabled.
static void ResetPanoramaClipping(PanoramaManager* pm, PanoramaWidget* pano, bool clearManagerFlag)
{
    pm->m_bClipFlip = false;
    pano->m_bClippingPanelOpen = false;
    if (const MainToolManager* tool = ToolPanel()) {
        const int values[3] = {tool->m_nPanoClipAxial, tool->m_nPanoClipSagittal, tool->m_nPanoClipCoronal};
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker quiet(pano->m_pClipSlider[i]);
            pano->m_pClipSlider[i]->setValue(values[i]);
        }
    }
    for (QSlider* s : pano->m_pClipSlider)
        s->setEnabled(false);
    if (clearManagerFlag)
        pm->m_bClipping = false;
}

// Clipping back to its start: defaults pending, clipping and flip off, sliders disabled.
static void ResetClipping(bool clearManagerFlag)
{
    MainToolManager* tool = ToolPanel();
    if (tool) {
        tool->m_bClipResetPending = true;
        tool->m_bClippingOff = true;
        tool->DefaultSliderValue(1);
    }
    if (PanoramaManager* pm = PanoManager())
        ResetPanoramaClipping(pm, pm->GetPanoramaWidget(), clearManagerFlag);
}

static void ResetSuperPano(PanoramaWidget* p)
{
    p->m_pSuperPanoButton->setChecked(true);
    p->OnBnClickedSuperPanoButton();
}

static void ResetSuperPano(CrossSectionWidget* c)
{
    c->m_pSuperPanoButton->setChecked(true);
    c->OnBnClickedSuperPanoButton();
}

static void ResetSuperPanoButtons()
{
    if (PanoramaWidget* p = PanoPanel())
        ResetSuperPano(p);
    if (CrossSectionWidget* c = CsPanel())
        ResetSuperPano(c);
}

// Named, not anonymous: solvaneApp::StartedRead holds a StagedStudy.
namespace studyread {

// Keeps what a read hands over. A read started before the device exists
// waits for the device's video memory where it comes to need it.
class StagedHost : public PlainDicomReaderHost
{
public:
    unsigned VideoMemoryMB() const override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_told.wait(lock, [this] { return m_bKnown; });
        return videoMemoryMB;
    }
    void AwaitVideoMemory()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bKnown = false;
    }
    void TellVideoMemory(unsigned mb)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bKnown)
                videoMemoryMB = mb;
            m_bKnown = true;
        }
        m_told.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_told;
    bool m_bKnown = true;
};

// A study read beside the open one: its own reader and a host that keeps
// what the read hands over until the study replaces the open one.
struct StagedStudy
{
    StagedHost host;
    DcmtkVolumeReader reader;

    void TakeChoices(const solvaneApp& app)
    {
        host.halfResolution = app.HalfResolution();
        host.quarterResolution = app.QuarterResolution();
        host.cropEnabled = app.CropEnabled();
        host.cropPercent = app.CropPercent();
        host.videoMemoryMB = app.VideoMemoryMB();
        reader.SetHost(&host);
    }
    // The read was made with the choices the application has now.
    bool MadeWith(const solvaneApp& app) const
    {
        return host.halfResolution == app.HalfResolution() && host.quarterResolution == app.QuarterResolution()
            && host.cropEnabled == app.CropEnabled() && host.cropPercent == app.CropPercent()
            && host.VideoMemoryMB() == app.VideoMemoryMB();
    }

    bool Read(solvaneApp& app, const QString& path, QProgressDialog* progress)
    {
        TakeChoices(app);
        return reader.readDICOMDIR(ReaderPath(path), std::string(), progress);
    }

    // The read becomes the open study's: voxels into the one reader, the
    // handed-over values into the application.
    void Adopt(solvaneApp& app)
    {
        DcmtkVolumeReader::GetInstance()->AdoptRead(reader);
        app.SetRescale(host.slope, host.intercept);
        app.SetSampleStep(host.sampleStep);
        if (host.volumeCropped) {
            app.SetSampledDims(host.sampledDims[0], host.sampledDims[1], host.sampledDims[2]);
            app.SetVolumeCropped(true);
        }
        for (int i = 0; i < int(StudyText::Count); ++i)
            app.SetStudyText(StudyText(i), host.Text(StudyText(i)));
    }
};

std::unique_ptr<QProgressDialog> MakeLoadProgress()
{
    auto progress = std::make_unique<QProgressDialog>(nullptr, Qt::WindowFlags());
    progress->setWindowModality(Qt::WindowModal);
    progress->setLabelText(QObject::tr("Loading Dicom Files..."));
    // The read can be cancelled; the open study then stays as it was.
    progress->setCancelButtonText(QObject::tr("Cancel"));
    progress->setRange(0, 100);
    progress->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint
                             | Qt::WindowStaysOnTopHint);
    progress->setFixedSize(300, 140);
    progress->setStyleSheet(
        QStringLiteral("background-color:rgb(30, 37, 45);font-size : 24px; font-family :helvetica; color : white;"));
    // Shown at once: left to its own delayed show it would open over a
    // message of the load (the catalogue's, say) and hide it while that waits.
    progress->setMinimumDuration(0);
    progress->setValue(0);
    return progress;
}

// Why the volume of study could not go into the graphics device.
QString TextureFailure(long code, const QString& study, const StudyGrid& grid)
{
    switch (code) {
    case solvane::TextureNoMemory:
        return QObject::tr("%1: there is not enough memory for its volume of %2 x %3 x %4 voxels; the study is too "
                           "large for the memory this computer has free.")
            .arg(study)
            .arg(grid.dims[0])
            .arg(grid.dims[1])
            .arg(grid.dims[2]);
    case solvane::TextureCreateFailed:
        return QObject::tr("%1: the graphics device cannot hold its volume of %2 x %3 x %4 voxels; the study is too "
                           "large for this computer.")
            .arg(study)
            .arg(grid.dims[0])
            .arg(grid.dims[1])
            .arg(grid.dims[2]);
    default:
        return QObject::tr("%1: its volume could not be loaded into the graphics device.").arg(study);
    }
}

void ShowReadFailure(const QString& reason)
{
    solvane::ShowStudyMessage(nullptr, QObject::tr("File Open Error"),
                              QObject::tr("The study could not be opened.\n%1").arg(reason));
}

// What the user should know about the study just opened.
void ShowReadWarnings()
{
    const QStringList warnings = DcmtkVolumeReader::GetInstance()->warnings();
    if (!warnings.isEmpty())
        solvane::ShowStudyMessage(nullptr, QObject::tr("Opening the study"), warnings.join(QStringLiteral("\n\n")));
}

// The study read is the open one again (a crop, the same folder): its
// report page belongs to it.
bool IsOpenStudy(const solvaneApp& app, const QString& path, const StagedHost& host)
{
    if (!app.m_bStudyLoaded)
        return false;
    const auto folder = [](const QString& p) {
        const QFileInfo f(p);
        return f.isDir() ? f.canonicalFilePath() : f.canonicalPath();
    };
    return folder(path) == folder(app.m_strStudyPath)
        && host.Text(StudyText::PatientId) == app.m_studyInfo.patientId
        && host.Text(StudyText::PatientName) == app.m_studyInfo.patientName;
}

// A report page with unsaved work goes only once the user has answered.
bool MayDropReportPage()
{
    return !g_pViewer || g_pViewer->MayLeaveReportPage();
}

} // namespace studyread
using namespace studyread;

// A read begun while the program sets itself up, on a thread of its own.
struct solvaneApp::StartedRead
{
    QString path;
    StagedStudy staged;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool read = false;

    ~StartedRead()
    {
        // Not taken over: stopped, and nothing waits for the device any more.
        if (thread.joinable()) {
            staged.reader.RequestCancel();
            staged.host.TellVideoMemory(0);
            thread.join();
        }
    }
};

void solvaneApp::StartedReadDeleter::operator()(StartedRead* read) const
{
    delete read;
}

void solvaneApp::StartStudyRead(const QString& path)
{
    m_pStartedRead.reset();
    if (path.isEmpty())
        return;
    std::unique_ptr<StartedRead, StartedReadDeleter> started(new StartedRead);
    started->path = path;
    started->staged.TakeChoices(*this);
    if (!m_pDevice)
        started->staged.host.AwaitVideoMemory();
    StartedRead* r = started.get();
    const std::string readerPath = ReaderPath(path);
    try {
        r->thread = std::thread([r, readerPath] {
            const bool read = r->staged.reader.readDICOMDIR(readerPath, std::string(), nullptr);
            solvane::TraceStartUp("read ended");
            {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->read = read;
                r->done = true;
            }
            r->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return; // no thread: the load reads the study itself
    }
    m_pStartedRead = std::move(started);
}

void solvaneApp::TellStartedReadVideoMemory()
{
    if (m_pStartedRead)
        m_pStartedRead->staged.host.TellVideoMemory(VideoMemoryMB());
}

bool solvaneApp::StartedReadEnded(const QString& path) const
{
    if (!m_pStartedRead || m_pStartedRead->path != path)
        return false;
    std::lock_guard<std::mutex> lock(m_pStartedRead->mutex);
    return m_pStartedRead->done;
}

std::unique_ptr<solvaneApp::StartedRead, solvaneApp::StartedReadDeleter>
solvaneApp::TakeStartedRead(const QString& path, QProgressDialog* progress)
{
    std::unique_ptr<StartedRead, StartedReadDeleter> started = std::move(m_pStartedRead);
    if (!started || started->path != path)
        return nullptr;
    started->staged.host.TellVideoMemory(VideoMemoryMB());
    // The progress keeps answering, its cancel too, while the read ends.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(started->mutex);
            if (started->ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return started->done; }))
                break;
        }
        if (progress) {
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                started->staged.reader.RequestCancel();
        }
    }
    started->thread.join();
    // Choices changed since it began (no step of the start-up changes them): read again.
    if (!started->staged.reader.wasCancelled() && !started->staged.MadeWith(*this))
        return nullptr;
    return started;
}

bool solvaneApp::OpenDicomFile(int mode)
{
    QString path;
    if (mode == 0) {
        // A plan changed since it was opened or saved, and a report page never
        // saved, are not lost unasked: both questions come before the file
        // dialog, as a document's do. Kept as a dialog cancelled keeps them.
        if (g_pViewer
            && (!g_pViewer->MayLeavePlan(solvaneViewer::PlanCloser::StudyOpen) || !MayDropReportPage())) {
            m_bCropEnabled = 0;
            m_bHalfResolution = 0;
            m_bQuarterResolution = 0;
            return false;
        }
        LoadLastPath();
        const QString choice = solvane::AskForStudyFile(QObject::tr("Select a dcm file to open"), m_strLastPath,
                                                        solvane::StudyFileFilter());
        m_bCropEnabled = 0;
        if (choice.isEmpty()) {
            // The open study stays, with its path.
            m_bHalfResolution = 0;
            m_bQuarterResolution = 0;
            return false;
        }
        SaveLastPath(choice);
        path = choice;
    } else {
        path = m_strStudyPath;
    }

    // The new study is read before the open one is closed: a study that
    // cannot be read leaves the open one as it was.
    std::optional<RenderScheduler::BusyWork> busy(std::in_place);
    const PutAway putAway = PutCurveInfoAwayForLoad(*this);
    const std::unique_ptr<QProgressDialog> progress = MakeLoadProgress();
    const auto keepOpenStudy = [&] {
        progress->cancel();
        ShowAgain(putAway);
        busy.reset();
        m_bHalfResolution = 0;
        m_bQuarterResolution = 0;
    };
    StagedStudy staged;
    if (!staged.Read(*this, path, progress.get())) {
        keepOpenStudy();
        // A cancelled open is what the user asked for: nothing to report.
        if (!staged.reader.wasCancelled())
            ShowReadFailure(staged.reader.lastError());
        return false;
    }
    // Open asked before its dialog. A crop reads the open study again; one
    // that finds another patient there asks now.
    const bool sameStudy = IsOpenStudy(*this, path, staged.host);
    if (mode != 0 && !sameStudy && !MayDropReportPage()) {
        keepOpenStudy();
        return false;
    }
    // Past this point the open study is replaced: no more cancelling.
    progress->setCancelButton(nullptr);
    m_strStudyPath = path;

    if (mode == 1) {
        m_nWorkspace = 1;
        if (PanoramaWidget* p = PanoPanel())
            p->ShowPanoramaLayout(2);
    }
    CloseStudy(sameStudy);
    RebuildPanels();
    if (PanoramaManager* pm = PanoManager())
        pm->m_b2D3D = false;

    staged.Adopt(*this);
    QString failure;
    solvane::TraceStartUp("panels rebuilt, study adopted");
    const bool loaded = FinishStudyLoad(progress.get(), true, &failure);
    solvane::TraceStartUp("study's load finished");
    ShowRebuiltPanels(progress.get());
    if (!loaded) {
        busy.reset();
        m_bHalfResolution = 0;
        m_bQuarterResolution = 0;
        ShowReadFailure(failure);
        return false;
    }
    MarkStudyLoaded(this);

    MainToolManager* tool = ToolPanel();
    ResetClipping(true);
    m_bHalfResolution = 0;
    m_bQuarterResolution = 0;
    ResetSuperPanoButtons();
    if (g_pViewer)
        SetSliderValue(g_pViewer->GetRangeSlider(), 50);
    if (tool) {
        SetSliderValue(tool->m_pBrightnessSlider, 50);
        tool->ResetCapturePanel();
        tool->ValueChangedTrasfer();
        tool->ValueChangedBrightness();
        tool->ValueChangeRange();
        ViewSetMgr* view = ViewSetMgr::GetInstance();
        if (view->GetDefaultHU() == QLatin1String("1")) {
            tool->m_pTransferSlider->setValue(35);
            tool->ValueChangedTrasfer();
        }
        if (view->GetDefaultContrast() == QLatin1String("1")) {
            tool->m_pContrastSlider->setValue(40);
            tool->ValueChangedContrast();
        }
    }
    if (PanoramaManager* pm = PanoManager()) {
        pm->UpdateViews(0, 0, 0);
        pm->UpdateViews(0, 0, 0);
    }
    busy.reset();
    // A study only opened has nothing to save: quitting asks only after a change.
    if (g_pViewer)
        g_pViewer->NoteProjectSaved();
    // A reload shows the same study again; its warnings were told at its open.
    if (mode == 0)
        ShowReadWarnings();
    return true;
}

int solvaneApp::LoadStudyPath(const QString& path)
{
    ReadInterworkingFilePath(InterworkingFilePath());
    if (path.isEmpty())
        return 0;
    // A work space put together partly before is built anew for this study.
    if (g_pViewer)
        g_pViewer->DropPartsBuiltAhead();
    // The views draw once the study is in, in the work space shown then.
    std::optional<RenderScheduler::BusyWork> busy(std::in_place);
    const PutAway putAway = PutCurveInfoAwayForLoad(*this);
    // A read begun at start-up that has already ended leaves the texture to
    // build, a moment with nothing to cancel: no progress comes up for it,
    // and the window's first paint waits for its views instead of running
    // inside the build at every slab.
    std::unique_ptr<QProgressDialog> progress = StartedReadEnded(path) ? nullptr : MakeLoadProgress();
    const auto endProgress = [&] {
        if (progress)
            progress->cancel();
    };
    // A read begun at start-up is taken over; any other study is read now.
    const std::unique_ptr<StartedRead, StartedReadDeleter> started = TakeStartedRead(path, progress.get());
    solvane::TraceStartUp("read taken over");
    // Read again after all (the choices changed since it began): the read has its progress and its cancel.
    if (!started && !progress)
        progress = MakeLoadProgress();
    StagedStudy fresh;
    StagedStudy& staged = started ? started->staged : fresh;
    if (!(started ? started->read : staged.Read(*this, path, progress.get()))) {
        endProgress();
        ShowAgain(putAway);
        busy.reset();
        if (!staged.reader.wasCancelled())
            ShowReadFailure(staged.reader.lastError());
        return 0;
    }
    const bool sameStudy = IsOpenStudy(*this, path, staged.host);
    if (!sameStudy && !MayDropReportPage()) {
        endProgress();
        ShowAgain(putAway);
        busy.reset();
        return -1;
    }
    if (progress)
        progress->setCancelButton(nullptr);
    m_strStudyPath = path;
    CloseStudy(sameStudy);
    RebuildPanels();
    staged.Adopt(*this);
    QString failure;
    solvane::TraceStartUp("panels rebuilt, study adopted");
    const bool loaded = FinishStudyLoad(progress.get(), true, &failure);
    solvane::TraceStartUp("study's load finished");
    ShowRebuiltPanels(progress.get());
    if (!loaded) {
        busy.reset();
        ShowReadFailure(failure);
        return 0;
    }
    MarkStudyLoaded(this);

    ResetClipping(false);
    ResetSuperPanoButtons();
    if (MainToolManager* tool = ToolPanel())
        tool->ValueChangedTrasfer();
    if (PanoramaManager* pm = PanoManager())
        pm->UpdateViews(0, 0, 0);
    if (CrossSectionManager* cm = CsManager())
        cm->UpdateViews(0, 0, 0);
    busy.reset();
    // A study only opened has nothing to save: quitting asks only after a change.
    if (g_pViewer)
        g_pViewer->NoteProjectSaved();
    ShowReadWarnings();
    return 1;
}

void solvaneApp::CloseStudy(bool keepReportPage)
{
    if (m_bStudyLoaded == 1) {
        // A drawing of the study closed ends with it, as Esc ends it.
        if (MainToolManager* tool = ToolPanel())
            tool->GiveUpDrawing();
        if (g_pViewer)
            g_pViewer->DropPartsBuiltAhead();
        // The implant tab opens on the panorama layout, as at a fresh start,
        // from whichever work space the study is closed: its implants go.
        m_bImplantMode = 0;
        if (m_nWorkspace == 2 && g_pViewer)
            g_pViewer->SwitchWorkspace(0);
        PanoramaWidget* pano = PanoPanel();
        if (pano)
            pano->GetAxialView()->ResetCurve(true);
        if (MPRManager* m = MprManager())
            m->ClearAnnotations();
        if (CrossSectionManager* c = CsManager())
            c->ClearAnnotations();
        if (PanoramaManager* p = PanoManager())
            p->ClearAnnotations();
        // The report page is the closed patient's: none of it goes onto the next.
        if (!keepReportPage)
            if (ReportManager* r = g_pViewer ? g_pViewer->ReportManagerIfBuilt() : nullptr)
                if (ReportWidget* page = r->GetReportWidget())
                    page->ClearPage();
        if (MPRManager* m = MprManager())
            m->ResetViewports();
        if (CrossSectionManager* c = CsManager())
            c->ResetViewports();
        if (PanoramaManager* p = PanoManager())
            p->ResetViewports();
        ResetVolumeSculpture();
        if (pano) {
            PanoramaVolumeView* v = pano->GetVolumeView();
            v->ClearFixtures();
            v->ClearAbutments();
            v->ClearCrowns();
            v->m_bFixturePicked = 0;
        } else {
            m_vecFixtures.clear();
            m_vecAbutments.clear();
            m_vecCrowns.clear();
            m_nSelectedFixture = -1;
        }
        if (PanoramaManager* p = PanoManager())
            std::fill(p->m_toothOccupied.begin(), p->m_toothOccupied.end(), false);
        if (MainToolManager* tool = ToolPanel()) {
            tool->OnBnClickedPanoramaView();
            // The work space left on screen keeps its own controls.
            tool->FitToWorkspace(m_nWorkspace);
        }
        DcmtkVolumeReader::GetInstance()->Reset();
    }

    m_bStudyLoaded = 0;
    m_pVolumeTexture.reset();
    m_pSculptTexture.reset();
    m_volumeInfo.Clear();
    m_vecNerves.clear();
    // Point moves of the canals just dropped must never be applied to later ones.
    StartEditHistoriesAfresh(PanoManager());
    m_studyInfo.Reset();
    if (PanoramaWidget* pano = PanoPanel()) {
        pano->GetAdjVolumeView()->ResetRange();
    }
    if (VolumeMeasureDialog* measure = g_pViewer ? g_pViewer->VolumeMeasureDialogIfMade() : nullptr)
        measure->StudyReplaced();
}

void solvaneApp::StartEditHistoriesAfresh(PanoramaManager* pano)
{
    if (pano) {
        pano->EraseUndoRecords(0, 0);
        pano->EraseUndoRecords(0, 1);
        if (PanoramaWidget* w = pano->GetPanoramaWidget())
            w->GetAxialView()->ClearCurveHistory();
    }
    m_vecCurveHistory.clear();
    m_vecNerveHistory.clear();
    m_nNerveHistoryCursor = 0;
    // A history kept anywhere else holds nothing redoable past this either.
    EditClock::Next();
}

bool solvaneApp::LoadDicomFiles(bool defaultCurve)
{
    RenderScheduler::BusyWork busy;
    const std::unique_ptr<QProgressDialog> progress = MakeLoadProgress();
    // The open study is already closed here: a cancel would leave none.
    progress->setCancelButton(nullptr);
    StagedStudy staged;
    if (!staged.Read(*this, m_strStudyPath, progress.get())) {
        qCDebug(lcDicomRead).noquote() << "Study not loaded:" << staged.reader.lastError();
        progress->cancel();
        ShowReadFailure(staged.reader.lastError());
        return false;
    }
    staged.Adopt(*this);
    return FinishStudyLoad(progress.get(), defaultCurve);
}

bool solvaneApp::FinishStudyLoad(QProgressDialog* progress, bool defaultCurve, QString* failure)
{
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    if (m_pVolume[0])
        m_pVolume[0]->Init(reader, m_pCamera[0], false);
    if (m_pVolume[1])
        m_pVolume[1]->Init(reader, m_pCamera[1], true);

    const StudyGrid grid = ComputeStudyGrid(*reader, m_nSampleStep);
    for (int a = 0; a < 3; ++a) {
        m_volumeInfo.dims[a] = grid.dims[a];
        m_volumeInfo.spacing[a] = grid.spacing[a];
        m_volumeInfo.extent[a] = grid.extent[a];
        // mm of one sampled voxel: the step thins the stored grid.
        m_volumeInfo.voxelSize[a] = grid.spacing[a] * float(std::max(m_nSampleStep, 1)) * 10.0f;
    }
    const int largest = std::max({reader->m_nFullCols, reader->m_nFullRows, reader->m_nFullSlices});
    m_nSliceCount = std::min(600, int(double(largest) * 1.414));

    InitVolumeRanges();

    solvane::TraceStartUp("volume objects initialised");
    const long texture = Buildup3DVolumeTexture(progress);
    solvane::TraceStartUp("texture built");
    if (texture) {
        solvane::ShowStudyMessage(progress, QString(), QObject::tr("Error : Texture Generation Failed !!"));
        if (failure)
            *failure = TextureFailure(texture, QDir::toNativeSeparators(m_strStudyPath), grid);
        return false;
    }
    if (g_pViewer && g_pViewer->GetTransferFunctionsDialog())
        g_pViewer->GetTransferFunctionsDialog()->OnStudyChanged();
    if (PanoramaWidget* p = PanoPanel())
        p->GetAxialView()->RebuildCurve(defaultCurve);
    LoadImplantCatalogs();

    if (PanoramaWidget* p = PanoPanel()) {
        p->FillCurveCombos();
        p->RestoreComboSelections(true);
        p->FillNerveThicknessCombo();
    }
    if (MPRWidget* m = MprPanel())
        m->FillSliceThicknessCombo();
    if (CrossSectionWidget* c = CsPanel()) {
        c->FillCurveCombos();
        c->RestoreCurveCombos(true);
    }
    ResetViewZoom();
    ApplyViewPresets();
    ApplyCrossSliceSettings();
    if (VolumeMeasureDialog* measure = g_pViewer ? g_pViewer->VolumeMeasureDialogIfMade() : nullptr)
        measure->StudyReplaced();
    if (progress)
        progress->cancel();
    return true;
}

// The panorama work space's share of the load (LoadStudyPath's order), for
// one built while the study is open; the parts for every work space (the
// texture, the catalogue, the tool panel, the MPR views) were done at the load.
void solvaneApp::BringPanoramaToStudy(bool panelsForStudy)
{
    PanoramaManager* pm = PanoManager();
    PanoramaWidget* p = PanoPanel();
    if (!m_bStudyLoaded || !pm || !p)
        return;
    RenderScheduler::BusyWork busy;
    if (!panelsForStudy)
        RebuildPanoramaPanels(p);
    else
        PlacePanoramaPanels(p);
    p->GetAxialView()->RebuildCurve(true);
    p->FillCurveCombos();
    p->RestoreComboSelections(true);
    p->FillNerveThicknessCombo();
    ResetPanoramaZoom(p);
    ApplyPanoramaPresets(p);
    ApplyPanoramaSliceSettings(p);
    ShowPanoramaPanels(p);
    p->m_pOpacitySlider->setEnabled(true);
    ResetPanoramaClipping(pm, p, false);
    ResetSuperPano(p);
    pm->UpdateViews(0, 0, 0);
}

void solvaneApp::BringCrossSectionToStudy()
{
    CrossSectionManager* cm = CsManager();
    CrossSectionWidget* c = CsPanel();
    if (!m_bStudyLoaded || !cm || !c)
        return;
    RenderScheduler::BusyWork busy;
    c->FillCurveCombos();
    c->RestoreCurveCombos(true);
    ResetCrossSectionZoom(c);
    ResetSuperPano(c);
    cm->UpdateViews(0, 0, 0);
}

void solvaneApp::InitVolumeRanges()
{
    m_volumeInfo.valueMin = -3660;
    m_volumeInfo.valueMax = 14000;
    m_fRange[0] = -3660.0f;
    m_fRange[1] = 14000.0f;
    m_fCutRange[0] = 500.0f;
    m_fCutRange[1] = 10000.0f;

    const float x = m_volumeInfo.extent[0] / 2;
    const float y = m_volumeInfo.extent[1] / 2;
    const float z = m_volumeInfo.extent[2] / 2;
    const Vec3 axial[4] = {Vec3(-x, -y, 0), Vec3(x, -y, 0), Vec3(x, y, 0), Vec3(-x, y, 0)};
    const Vec3 coronal[4] = {Vec3(-x, 0, z), Vec3(x, 0, z), Vec3(x, 0, -z), Vec3(-x, 0, -z)};
    const Vec3 sagittal[4] = {Vec3(0, -y, z), Vec3(0, -y, -z), Vec3(0, y, -z), Vec3(0, y, z)};
    for (int c = 0; c < 4; ++c) {
        m_mprPlaneQuads[0][c] = axial[c];
        m_mprPlaneQuads[1][c] = axial[c];
        m_mprPlaneQuads[2][c] = coronal[c];
        m_mprPlaneQuads[3][c] = sagittal[c];
        m_mprPlaneQuads[4][c] = axial[c];
        m_mprPlaneQuads[5][c] = coronal[c];
        m_mprPlaneQuads[6][c] = sagittal[c];
    }
    if (m_pVolume[1])
        m_pVolume[1]->ResizePlaneSet();
}

namespace {

// Panorama slabs stay 8 cm high, centred on the curve's height: the slab
// height h and the height e cut off, from the panorama's curve (0 without).
void PanoramaSlab(const PanoramaWidget* pano, float* h, float* e)
{
    *h = pano ? pano->GetAxialView()->m_curve.m_fHeight : 0.0f;
    *e = 0.0f;
    if (*h > 7.9999f) {
        *e = *h - 7.9999f;
        *h = *h / (*h / 8);
    }
}

// The preset row of the view settings' colour preset (the panel's Bone, Soft
// Tissue or Grayscale button).
int StoredPresetLook()
{
    const QString preset = ViewSetMgr::GetInstance()->GetColorPreset();
    if (preset == QLatin1String("Default"))
        return 0;
    return preset == QLatin1String("Soft Tissue1") ? 2 : 1;
}

} // namespace

void solvaneApp::ResetViewZoom()
{
    if (PanoramaWidget* pano = PanoPanel())
        ResetPanoramaZoom(pano);
    const float X = m_volumeInfo.extent[0];
    const float Y = m_volumeInfo.extent[1];
    const float Z = m_volumeInfo.extent[2];
    // The 3D view opens on the whole box as its home camera sees it.
    float boxWidth = 0, boxHeight = 0;
    ViewCamera::HomeExtent(Vec3(X, Y, Z), &boxWidth, &boxHeight);
    if (MPRWidget* m = MprPanel()) {
        m->GetAxialView()->m_fZoom = X + 0.6f;
        m->GetSagittalView()->m_fZoom = Z + 0.6f;
        m->GetCoronalView()->m_fZoom = Z + 0.6f;
        m->GetVolumeView()->m_fZoom = Z + 0.6f;
        // Each slice whole with the same margin, whatever the volume's shape.
        m->GetAxialView()->m_fit = {X + 0.6f, X + 0.6f, Y + 0.6f};
        m->GetSagittalView()->m_fit = {Z + 0.6f, Y + 0.6f, Z + 0.6f};
        m->GetCoronalView()->m_fit = {Z + 0.6f, X + 0.6f, Z + 0.6f};
        m->GetVolumeView()->m_fit = {Z + 0.6f, boxWidth + 0.6f, boxHeight + 0.6f};
    }
    if (CrossSectionWidget* c = CsPanel())
        ResetCrossSectionZoom(c);
}

void solvaneApp::ResetPanoramaZoom(PanoramaWidget* pano)
{
    const float a = m_volumeInfo.extent[0] / 10;
    const float Y = m_volumeInfo.extent[1];
    float h = 0.0f, e = 0.0f;
    PanoramaSlab(pano, &h, &e);
    if (e > 0.0f) {
        pano->GetPanoramaView()->m_fSlabCenterOffset = e / 2;
        pano->GetCrossSection0View()->m_fSlabCenterOffset = e / 2;
        pano->GetCrossSection1View()->m_fSlabCenterOffset = e / 2;
        pano->GetCrossSection2View()->m_fSlabCenterOffset = e / 2;
        for (Vec3& corner : m_mprPlaneQuads[1])
            corner.z = -e / 2;
    }
    pano->GetAxialView()->m_fZoom = 10 * a;
    pano->GetTangentView()->m_fSlabHeight = h;
    pano->GetPanoramaView()->m_fSlabHeight = h;
    pano->GetVolumeView()->m_fZoom = 12 * a;
    // The 3D view opens on the whole box as its home camera sees it.
    float boxWidth = 0, boxHeight = 0;
    ViewCamera::HomeExtent(Vec3(m_volumeInfo.extent[0], Y, m_volumeInfo.extent[2]), &boxWidth, &boxHeight);
    pano->GetVolumeView()->m_fit = {12 * a, boxWidth + 0.6f, boxHeight + 0.6f};
    pano->GetAdjVolumeView()->m_fFullHeight = 8 * a;
    pano->GetSuperPano()->m_fSlabHeight = h;
    pano->GetCrossSection0View()->m_fSlabHeight = h;
    pano->GetCrossSection1View()->m_fSlabHeight = h;
    pano->GetCrossSection2View()->m_fSlabHeight = h;
    pano->GetVolumeView()->m_vEye = pano->GetVolumeView()->m_vEye * (Y / 8);
}

void solvaneApp::ResetCrossSectionZoom(CrossSectionWidget* c)
{
    const float a = m_volumeInfo.extent[0] / 10;
    float h = 0.0f, e = 0.0f;
    PanoramaSlab(PanoPanel(), &h, &e);
    c->GetAxialView()->m_fZoom = 10 * a;
    const auto set = [h, e](auto* view) {
        view->m_fSlabHeight = h;
        view->m_fSlabCenterOffset = e / 2;
    };
    set(c->GetPanoramaView());
    set(c->GetCrossSection0View());
    set(c->GetCrossSection1View());
    set(c->GetCrossSection2View());
    set(c->GetCrossSection3View());
    set(c->GetCrossSection4View());
    set(c->GetCrossSection5View());
    set(c->GetCrossSection6View());
    set(c->GetCrossSection7View());
    set(c->GetCrossSection8View());
}

void solvaneApp::ApplyViewPresets()
{
    ViewSetMgr* view = ViewSetMgr::GetInstance();
    m_fBrightness = view->GetBrightnessValue().toFloat() * 0.01f - 0.5f;
    m_fContrast = 2 * view->GetContrastValue().toFloat() * 0.01f;
    // The stored colour preset is the program's, panorama built or not.
    PanoramaWidget* pano = PanoPanel();
    if (pano)
        ApplyPanoramaPresets(pano);
    PanoramaWidget::ChoosePreset(StoredPresetLook(), false, pano);

    const auto clearManagerFlags = [] {
        if (PanoramaManager* p = PanoManager())
            p->m_bSharpen = p->m_bSharpenHard = false;
        if (MPRManager* m = MprManager())
            m->m_bSharpen = m->m_bSharpenHard = false;
    };
    MainToolManager* tool = ToolPanel();
    switch (view->GetSharpenFilterMode().toInt()) {
    case 1:
        if (tool && !tool->m_bSharpen) {
            clearManagerFlags();
            tool->OnBnClickedSharpening();
        }
        break;
    case 2:
        if (tool && !tool->m_bSharpenHard) {
            clearManagerFlags();
            tool->OnBnClickedSharpeningHard();
        }
        break;
    default:
        clearManagerFlags();
        if (tool && tool->m_bSharpen)
            tool->OnBnClickedSharpening();
        if (tool && tool->m_bSharpenHard)
            tool->OnBnClickedSharpeningHard();
        break;
    }

    const float thickness = view->GetMPRThickness().toFloat();
    const int index = thickness == 0.0f ? 0 : thickness == 1.0f ? 1 : thickness == 2.0f ? 2 : 3;
    m_nSliceThickness = index;
    if (MPRWidget* m = MprPanel())
        if (m->m_pThicknessCombo)
            m->m_pThicknessCombo->setCurrentIndex(index);
}

void solvaneApp::ApplyPanoramaPresets(PanoramaWidget* pano)
{
    pano->GetVolumeView()->m_fOpacity = 2 * ViewSetMgr::GetInstance()->GetOpacityValue().toFloat() * 0.01f;
    pano->ShowPresetLook(StoredPresetLook());
}

void solvaneApp::ApplyCrossSliceSettings()
{
    CrossSliceSetMgr* cs = CrossSliceSetMgr::GetInstance();
    const float width = cs->GetSliceWidth().toFloat();
    const float thickness = cs->GetSliceThickness().toFloat();
    const float interval = cs->GetSliceInterval().toFloat();

    const int wi = width == 20.0f ? 0 : width == 40.0f ? 1 : width == 60.0f ? 2 : 3;
    const int ti = thickness == 0.0f ? 0 : thickness == 1.0f ? 1 : thickness == 2.0f ? 2 : 3;
    const int ii = interval == 0.5f ? 0 : interval == 1.0f ? 1 : interval == 2.0f ? 2 : 3;
    m_nCurveCombo[0] = wi;
    m_nCurveCombo[1] = ti;
    m_nCurveCombo[2] = ii;
    if (PanoramaWidget* pano = PanoPanel())
        ApplyPanoramaSliceSettings(pano);
}

void solvaneApp::ApplyPanoramaSliceSettings(PanoramaWidget* pano)
{
    static const float widths[4] = {2, 4, 6, 8};
    static const float thicknesses[4] = {0, 1, 2, 3};
    static const float intervals[4] = {0.05f, 0.1f, 0.2f, 0.5f};
    const int wi = m_nCurveCombo[0], ti = m_nCurveCombo[1], ii = m_nCurveCombo[2];
    pano->m_pWidthCombo->setCurrentIndex(wi);
    pano->m_pThicknessCombo->setCurrentIndex(ti);
    pano->m_pIntervalCombo->setCurrentIndex(ii);
    PanoramaAxialView* axial = pano->GetAxialView();
    axial->m_fSectionWidth = widths[wi];
    axial->m_fSectionThickness = thicknesses[ti];
    axial->m_fSectionInterval = intervals[ii];
    axial->ComputeSectionFrames();
}

long solvaneApp::Buildup3DVolumeTexture(QProgressDialog* progress)
try {
    m_pVolumeTexture.reset();
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    UploadGrid g{};
    if (!m_pDevice || !UploadGridOf(*reader, m_nSampleStep, &g)) {
        qCDebug(lcProgram) << "Failed Texture Loading !!";
        return solvane::TextureNoVolume;
    }

    if (progress)
        progress->setLabelText(QObject::tr("HardWare Texture... "));
    const gfx::Format format = VolumeFormatFor(m_volumeInfo.rescaleSlope, m_volumeInfo.rescaleIntercept);
    std::unique_ptr<gfx::VolumeTexture> tex = m_pDevice->createVolumeTexture(g.dims[0], g.dims[1], g.dims[2], format);
    if (!tex) {
        // The device has one kind of volume texture; the second try stands
        // in for the software fallback.
        tex = m_pDevice->createVolumeTexture(g.dims[0], g.dims[1], g.dims[2], format);
        if (!tex) {
            qCDebug(lcProgram) << "Failed Texture Loading !!";
            return solvane::TextureCreateFailed;
        }
        if (progress)
            progress->setLabelText(QObject::tr("SoftWare Texture... "));
    }

    // Written slab by slab straight from the reader's voxels; a write that
    // fails drops the texture and leaves the window range as it was.
    float lo = 0.0f, hi = 0.0f;
    VolumeBlockRangeBuilder ranges(g.dims[0], g.dims[1], g.dims[2], format);
    if (!FillFromReader(*reader, g, m_volumeInfo.rescaleSlope, m_volumeInfo.rescaleIntercept, *tex, progress, &lo,
                        &hi, &ranges)) {
        qCDebug(lcProgram) << "error";
        return solvane::TextureLockFailed;
    }
    m_volumeInfo.m_nMinVoxel = int(lo);
    m_volumeInfo.m_nMaxVoxel = int(hi);
    // The 3D views' first frame then reads nothing back.
    KeepVolumeBlockRanges(*this, ranges.Finish(tex->contentVersion()));
    m_pVolumeTexture = std::move(tex);
    return 0;
} catch (const std::bad_alloc&) {
    // Refused like any texture that cannot be made, never an abort.
    m_pVolumeTexture.reset();
    qWarning() << "No memory for the volume texture";
    return solvane::TextureNoMemory;
}

long solvaneApp::BuildAuxVolumeTexture()
try {
    m_pSculptTexture.reset();
    DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    UploadGrid g{};
    if (!m_pDevice || !UploadGridOf(*reader, m_nSampleStep, &g))
        return solvane::TextureNoVolume;
    // The sculpted view draws from this texture in place of the volume
    // texture, so it starts as the same volume in the same format.
    std::unique_ptr<gfx::VolumeTexture> tex = m_pDevice->createVolumeTexture(
        g.dims[0], g.dims[1], g.dims[2], VolumeFormatFor(m_volumeInfo.rescaleSlope, m_volumeInfo.rescaleIntercept));
    if (!tex)
        return solvane::TextureCreateFailed;
    float lo = 0.0f, hi = 0.0f;
    if (!FillFromReader(*reader, g, m_volumeInfo.rescaleSlope, m_volumeInfo.rescaleIntercept, *tex, nullptr, &lo,
                        &hi))
        return solvane::TextureLockFailed;
    m_pSculptTexture = std::move(tex);
    return 0;
} catch (const std::bad_alloc&) {
    // Refused like any texture that cannot be made, never an abort.
    m_pSculptTexture.reset();
    qWarning() << "No memory for the sculpture texture";
    return solvane::TextureNoMemory;
}

void solvaneApp::ResetVolumeSculpture()
{
    m_pSculptTexture.reset();
    m_bSculptActive = 0;
}
