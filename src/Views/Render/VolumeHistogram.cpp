/*
 * Counts sampled voxels by scaled value so that a threshold query needs no second pass over the
 * volume. Build shares the sampled slices out among threads, each slab filling its own tables,
 * then folds these into a running sum by integer part and a separate count of whole-number values.
 * CountBetween reads only those two tables, so it answers for the step, slope and intercept of the
 * last successful Build. CountDirect keeps no state and recounts from the voxels.
 */
#include "Views/Render/VolumeHistogram.h"

#include "Utils/VolumeData.h"
#include "Views/Render/VoxelValue.h"
#include "platform/sys/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace solvane {

namespace {

struct Counts
{
    // Both tables are indexed by floor(value) + 32768; exact holds the subset of bins whose value
    // has no fraction.
    std::vector<std::uint64_t> bins, exact;
};

// z0 must be a multiple of step, or the slab would sample other slices than a single pass from 0
// does. No index is checked: the caller has matched dims to the data, and the 16-bit saturation of
// the value keeps the bin within 0 to 65535.
template <typename T>
void CountSlices(const T* data, bool isSigned, const int* dims, int step, float slope, float offset, int z0, int z1,
                 Counts& c)
{
    const std::size_t cols = std::size_t(dims[0]);
    const std::size_t plane = cols * std::size_t(dims[1]);
    for (int z = z0; z < z1; z += step)
        for (int y = 0; y < dims[1]; y += step) {
            const T* row = data + plane * std::size_t(z) + cols * std::size_t(y);
            for (int x = 0; x < dims[0]; x += step) {
                const float v = TextureValue(float(VolumeData<T>::Interpret(row[x], isSigned)), slope, offset);
                const float f = std::floor(v);
                const int b = int(f) + 32768;
                ++c.bins[std::size_t(b)];
                // A value of 100.0 counts in both tables, 100.5 only in bins; CountBetween needs
                // the difference to leave out its lower bound.
                if (f == v)
                    ++c.exact[std::size_t(b)];
            }
        }
}

template <typename Fn>
void Dispatch(const VData* v, Fn&& fn)
{
    // GetData is called on a non-const volume, hence the cast; the voxels are only read, through
    // const pointers.
    void* data = const_cast<VData*>(v)->GetData();
    switch (v->GetBytesPerVoxel()) {
    case 1:
        fn(static_cast<const unsigned char*>(data));
        break;
    case 2:
        fn(static_cast<const unsigned short*>(data));
        break;
    // Any width other than 1 or 2 bytes is read as 32-bit.
    default:
        fn(static_cast<const unsigned int*>(data));
        break;
    }
}

bool Fits(const VData* volume, const int dims[3])
{
    if (!volume || dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0)
        return false;
    // Multiplied as size_t because the product can exceed int. The count must match exactly, as
    // the row and plane strides are taken from dims alone.
    return std::size_t(dims[0]) * std::size_t(dims[1]) * std::size_t(dims[2]) == volume->GetCount();
}

} // namespace

void VolumeHistogram::Clear()
{
    m_prefix.clear();
    m_exact.clear();
    m_nTotal = 0;
}

bool VolumeHistogram::Build(const VData* volume, const int dims[3], int step, double slope, double intercept,
                            int threads)
{
    // Cleared before the check, so a failed Build leaves no counts of an earlier study.
    Clear();
    if (!Fits(volume, dims))
        return false;
    step = std::max(1, step);
    // hardware_concurrency may return 0 when the number is unknown; the outer max turns that into
    // one thread.
    if (threads <= 0)
        threads = int(std::max(1u, std::min(std::thread::hardware_concurrency(), 16u)));
    // Slabs of whole sampled slices, one count table each, summed in order.
    const int sampled = (dims[2] + step - 1) / step;
    // No more parts than sampled slices, so no slab is empty. With dims[2] = 10 and step = 3,
    // slices 0, 3, 6 and 9 are sampled and at most 4 parts made.
    const int parts = std::max(1, std::min(threads, sampled));
    // Made here: the threads allocate nothing, so nothing can throw in them.
    std::vector<Counts> counts(static_cast<std::size_t>(parts));
    for (Counts& c : counts) {
        c.bins.assign(kBins, 0);
        c.exact.assign(kBins, 0);
    }
    const float fSlope = float(slope), offset = float(intercept + 1024.0);
    auto work = [&](int p) {
        Counts& c = counts[std::size_t(p)];
        // Part p ends where p + 1 starts, so each slice is counted once. Four sampled slices in 3
        // parts give 0-1, 1-2 and 2-4; long long keeps the product from overflowing.
        const int s0 = int((long long)sampled * p / parts), s1 = int((long long)sampled * (p + 1) / parts);
        Dispatch(volume, [&](auto* data) {
            CountSlices(data, volume->IsSigned(), dims, step, fSlope, offset, s0 * step, std::min(dims[2], s1 * step),
                        c);
        });
    };
    // Each thread takes the next slab, so fewer threads than parts still count all.
    std::atomic<int> next{0};
    const auto run = [&](int) {
        for (int p = next++; p < parts; p = next++)
            work(p);
    };
    {
        // The calling thread works as well, hence one helper fewer than parts. The tables are
        // summed right after this scope, so every slab must be finished when it closes.
        sys::WorkerThreads helpers(parts - 1, run);
        run(0);
    }
    // One entry more than there are bins: entry 0 stays 0 and entry kBins holds the total, so an
    // upper bound past the last bin still has an entry to read.
    m_prefix.assign(std::size_t(kBins) + 1, 0);
    m_exact.assign(kBins, 0);
    for (int b = 0; b < kBins; ++b) {
        std::uint64_t n = 0;
        for (const Counts& c : counts) {
            n += c.bins[std::size_t(b)];
            m_exact[std::size_t(b)] += c.exact[std::size_t(b)];
        }
        m_prefix[std::size_t(b) + 1] = m_prefix[std::size_t(b)] + n;
    }
    m_nTotal = m_prefix.back();
    return true;
}

std::uint64_t VolumeHistogram::CountBetween(int lower, int upper) const
{
    if (m_prefix.empty() || lower >= upper)
        return 0;
    // Values in [lower, upper) by their integer part, less those equal to lower.
    const int lo = std::clamp(lower - kLow, 0, kBins);
    const int hi = std::clamp(upper - kLow, 0, kBins);
    // For 100 and 200 this counts integer parts 100 to 199, which takes in 199.5 but not 200;
    // removing the values equal to 100 leaves the open interval.
    std::uint64_t n = m_prefix[std::size_t(hi)] - m_prefix[std::size_t(lo)];
    // A lower bound outside the bins has no exact entry, and no value can equal it.
    if (lower - kLow >= 0 && lower - kLow < kBins)
        n -= m_exact[std::size_t(lower - kLow)];
    return n;
}

std::uint64_t VolumeHistogram::CountDirect(const VData* volume, const int dims[3], int step, double slope,
                                           double intercept, int lower, int upper)
{
    if (!Fits(volume, dims))
        return 0;
    step = std::max(1, step);
    std::uint64_t n = 0;
    for (int z = 0; z < dims[2]; z += step)
        for (int y = 0; y < dims[1]; y += step)
            for (int x = 0; x < dims[0]; x += step) {
                // x runs fastest, then y, then z, the same layout CountSlices walks by row and
                // plane.
                const int i = x + dims[0] * (y + dims[1] * z);
                const float v = TextureValue(volume->GetVoxel(i), slope, intercept);
                if (float(lower) < v && v < float(upper))
                    ++n;
            }
    return n;
}

QString FormatVolumeMm3(float mm3)
{
    // The 'g' format turns to an exponent once six digits can't hold the integer part: 1234567
    // reads 1.23457e+06.
    return QString::number(double(mm3), 'g', 6);
}

QString FormatVolumeCc(float mm3)
{
    // 1 cc is 1000 mm^3, so 2500 reads 2.5.
    return QString::number(double(mm3 * 0.001f), 'g', 6);
}

} // namespace solvane
