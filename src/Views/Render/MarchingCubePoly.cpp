/*
 * Turns a stored voxel volume into a triangle surface at a threshold and writes it as a binary STL
 * file. ExportSurfaceStl runs the stages in order: a MarchingCubeGrid is laid over the source,
 * ExtractSurface builds an indexed SurfaceMesh, CleanSurface welds and compacts it, SmoothSurface
 * moves its vertices, and WriteSurfaceStl streams it to a temporary file that is renamed at the
 * end. One mesh is handed on and changed in place. The grid reads voxels through a raw pointer, so
 * the volume must outlive extraction. Threads take work from atomic counters, yet ids and output
 * order do not depend on which thread took what.
 */
#include "Views/Render/MarchingCubePoly.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/FileTree.h"
#include "Utils/VolumeData.h"
#include "Views/Render/MarchingCubeTables.h"
#include "Views/Render/VoxelValue.h"
#include "platform/sys/WorkerThreads.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProgressBar>

#include <algorithm>
#include <exception>
#include <new>
#include <cerrno>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace solvane {

namespace {

int MachineThreads()
{
    // hardware_concurrency may return 0 when the count is unknown; that becomes one thread. The
    // cap of 64 also bounds the working memory, since ExtractSurface allocates a set of layers per
    // worker.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 64u));
}

// Runs body(i) for i in [0, count) on up to threads workers; the calling
// thread takes part. An exception of the body is thrown on the calling thread.
void ParallelFor(int count, int threads, const std::function<void(int)>& body)
{
    const int workers = std::max(1, std::min(threads, count));
    if (workers <= 1) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    // Indices are handed out one at a time from a shared counter, so slow items do not hold up a
    // fixed share. The order of calls across threads is open, so a body has to write to places no
    // other index touches. After a failure no further index is started, and some may never run.
    std::atomic<int> next{0};
    sys::FirstError error;
    auto run = [&](int) {
        error.run([&] {
            for (int i = next++; i < count && !error.failed(); i = next++)
                body(i);
        });
    };
    {
        // The helpers live in a block of their own so that they are gone before the error is
        // thrown on; run, next and error are captured by reference and must outlive them.
        sys::WorkerThreads helpers(workers - 1, run);
        run(0);
    }
    error.rethrow();
}

struct CaseTable
{
    // Triangles per cube case, so that the counting pass of ExtractSurface can size its arrays
    // without walking the table rows for each cell.
    unsigned char triangles[256];
    CaseTable()
    {
        for (int c = 0; c < 256; ++c) {
            int n = 0;
            // A row lists edge numbers in threes and ends at a negative entry. The test n < 5
            // comes first, so a full row of five triangles is not read past its fifteenth entry.
            while (n < 5 && kMarchingCubeTriangles[c][3 * n] >= 0)
                ++n;
            triangles[c] = static_cast<unsigned char>(n);
        }
    }
};
const CaseTable& Cases()
{
    // Built on first use; the language makes that initialisation thread-safe. ExtractSurface
    // fetches the reference before it starts its threads.
    static const CaseTable table;
    return table;
}

template <typename T>
void FillRowOf(const T* data, bool isSigned, const int* stored, int step, const int* dims, int y, int z, float slope,
               float offset, float* out)
{
    // stored holds the volume's own dimensions and gives the strides, while dims holds the thinned
    // grid's and gives the loop length. For a 512 x 512 plane, step 2, y = 3 and z = 1 the row
    // starts at 262144 * 2 + 512 * 6 = 527360.
    const std::size_t cols = std::size_t(stored[0]);
    const std::size_t plane = cols * std::size_t(stored[1]);
    const T* row = data + plane * std::size_t(z) * std::size_t(step) + cols * std::size_t(y) * std::size_t(step);
    if (step == 1) {
        for (int x = 0; x < dims[0]; ++x)
            out[x] = TextureValue(float(VolumeData<T>::Interpret(row[x], isSigned)), slope, offset);
    } else {
        for (int x = 0; x < dims[0]; ++x)
            out[x] = TextureValue(float(VolumeData<T>::Interpret(row[std::size_t(x) * std::size_t(step)], isSigned)),
                                  slope, offset);
    }
}

template <typename T, bool isSigned>
unsigned ClassifyRowOf(const T* row, int step, int nx, int lo, int hi, unsigned char* __restrict out)
{
    // A plain count so that the compiler vectorises the row.
    unsigned count = 0;
    // The unit-step loop is kept apart because consecutive reads vectorise well, while strided
    // ones mostly do not. The comparisons are joined with & rather than &&, which leaves no branch
    // in the loop. Both forms write 1 for a value inside [lo, hi], else 0, and return how many
    // were 1.
    if (step == 1) {
        for (int x = 0; x < nx; ++x) {
            const int v = VolumeData<T>::Interpret(row[x], isSigned);
            const unsigned char low = static_cast<unsigned char>((v >= lo) & (v <= hi));
            out[x] = low;
            count += low;
        }
    } else {
        for (int x = 0; x < nx; ++x) {
            const int v = VolumeData<T>::Interpret(row[std::size_t(x) * std::size_t(step)], isSigned);
            const unsigned char low = static_cast<unsigned char>((v >= lo) & (v <= hi));
            out[x] = low;
            count += low;
        }
    }
    return count;
}

template <typename T>
unsigned ClassifyRowOf(const T* data, bool isSigned, const int* stored, int step, const int* dims, int y, int z,
                       const MarchingCubeGrid::StoredRange& below, unsigned char* out)
{
    // An empty range (lo above hi) means that no stored value lies below iso. It is answered
    // before the narrowing to int, and the row is then uniform with a count of 0.
    if (below.lo > below.hi) {
        std::memset(out, 0, std::size_t(dims[0]));
        return 0;
    }
    // The range lies inside the stored values' own (int) range.
    const int lo = int(below.lo), hi = int(below.hi);
    const std::size_t cols = std::size_t(stored[0]);
    const std::size_t plane = cols * std::size_t(stored[1]);
    const T* row = data + plane * std::size_t(z) * std::size_t(step) + cols * std::size_t(y) * std::size_t(step);
    // The signedness becomes a template argument here, so that Interpret sees a constant inside
    // the loop instead of a flag tested per voxel.
    return isSigned ? ClassifyRowOf<T, true>(row, step, dims[0], lo, hi, out)
                    : ClassifyRowOf<T, false>(row, step, dims[0], lo, hi, out);
}

} // namespace

// ---- large arrays ----------------------------------------------------------

namespace {
// Blocks of 4 MiB and more get their own mapping, aligned to 2 MiB. AllocateLarge and FreeLarge
// both decide by kLarge, so the byte count given on release must be the one given on allocation;
// otherwise a block would go back by the wrong route or with the wrong length.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLarge = std::size_t(4) << 20;
} // namespace

void* AllocateLarge(std::size_t bytes)
{
    if (bytes < kLarge)
        return ::operator new(bytes);
    // Its own mapping, aligned to a huge page and returned whole on release.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // mmap promises page alignment only, so one huge page extra is mapped and the parts outside
    // the aligned block are cut off. A request of 5 MiB is rounded to 6, mapped as 8, and 2 MiB in
    // total are given back at the front and the end.
    void* raw = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* const begin = static_cast<char*>(raw);
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage);
    if (aligned > begin)
        munmap(begin, std::size_t(aligned - begin));
    char* const end = begin + rounded + kHugePage;
    if (aligned + rounded < end)
        munmap(aligned + rounded, std::size_t(end - (aligned + rounded)));
#ifdef MADV_HUGEPAGE
    madvise(aligned, rounded, MADV_HUGEPAGE); // advice only: a refusal changes nothing
#endif
    return aligned;
}

void FreeLarge(void* p, std::size_t bytes)
{
    if (bytes < kLarge) {
        ::operator delete(p);
        return;
    }
    // The same rounding as in AllocateLarge, so the length covers exactly what was kept there
    // after the trimming.
    munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
}

// ---- source and grid -------------------------------------------------------

SurfaceSource SurfaceSource::FromReader(const DcmtkVolumeReader& reader)
{
    SurfaceSource s;
    // Without a volume the default source is returned, and callers are expected to test IsValid.
    // The pointer taken below is a plain one: the source does not keep the reader's volume alive.
    if (!reader.m_pVolume)
        return s;
    s.volume = reader.m_pVolume.get();
    for (int a = 0; a < 3; ++a) {
        s.dims[a] = reader.m_nStoredDims[a];
        s.spacing[a] = reader.m_fSpacing[a];
    }
    s.slope = reader.m_fRescaleSlope;
    s.intercept = reader.m_fRescaleIntercept;
    return s;
}

bool SurfaceSource::IsValid() const
{
    if (!volume)
        return false;
    std::size_t count = 1;
    for (int a = 0; a < 3; ++a) {
        // Written as !(spacing > 0) so that a NaN spacing is refused along with zero and negative
        // ones. Dimensions are checked before the cast, since a negative one would turn into a
        // huge unsigned number.
        if (dims[a] <= 0 || !(spacing[a] > 0))
            return false;
        count *= std::size_t(dims[a]);
    }
    // The strides in FillRow, ClassifyRow and ValueAt are computed from dims alone, with no bounds
    // check. This equality is what keeps their reads inside the volume.
    return count == volume->GetCount();
}

bool MarchingCubeGrid::Init(const SurfaceSource& source, int step)
{
    // On false the grid may be partly set up and must not be used for extraction. The source is
    // copied, but the voxels it points to are not.
    m_source = source;
    m_nStep = std::max(1, step);
    if (!source.IsValid())
        return false;
    for (int a = 0; a < 3; ++a) {
        // Rounded up, so the last point still falls on a stored voxel: 511 voxels at step 2 give
        // 256 points, the last at voxel 510, and 512 voxels also give 256 with the last at 510.
        // Fewer than two points along an axis leave no cell to walk.
        m_nDim[a] = (source.dims[a] + m_nStep - 1) / m_nStep;
        if (m_nDim[a] < 2)
            return false;
        m_vCellSize[a] = source.spacing[a] * float(m_nStep);
        // Points at the stored voxels' centres of the box spacing * dims.
        const float lo = -0.5f * source.spacing[a] * float(source.dims[a]);
        m_coords[a].resize(std::size_t(m_nDim[a]));
        // The origin is the centre of the full box, not of the thinned points. Four voxels of
        // spacing 1 start at lo = -2 and give -1.5, -0.5, 0.5, 1.5 at step 1, and -1.5, 0.5 at
        // step 2, so a coarser grid stays in register with a finer one.
        for (int i = 0; i < m_nDim[a]; ++i)
            m_coords[a][std::size_t(i)] = lo + (float(i * m_nStep) + 0.5f) * source.spacing[a];
    }
    return true;
}

void MarchingCubeGrid::FillLayer(int z, float* out) const
{
    // out takes one float per grid point of the layer, x running fastest, then y.
    for (int y = 0; y < m_nDim[1]; ++y)
        FillRow(y, z, out + std::size_t(y) * std::size_t(m_nDim[0]));
}

void MarchingCubeGrid::FillRow(int y, int z, float* out) const
{
    const VData* v = m_source.volume;
    const float slope = float(m_source.slope);
    const float offset = float(m_source.intercept + 1024.0);
    // The const is cast away only to call GetData; the voxels are just read. The switch picks the
    // element type by width, and the sign is left to Interpret.
    void* data = const_cast<VData*>(v)->GetData();
    switch (v->GetBytesPerVoxel()) {
    case 1:
        FillRowOf(static_cast<const unsigned char*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim, y, z, slope,
                  offset, out);
        break;
    case 2:
        FillRowOf(static_cast<const unsigned short*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim, y, z,
                  slope, offset, out);
        break;
    default:
        FillRowOf(static_cast<const unsigned int*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim, y, z, slope,
                  offset, out);
        break;
    }
}

// Turns the threshold test on converted values into an integer interval on stored ones, so that
// classifying a voxel takes two int comparisons. It uses the same TextureValue arguments as
// ValueAt, which keeps the flags in agreement with the values interpolated later.
MarchingCubeGrid::StoredRange MarchingCubeGrid::BelowIso(float iso) const
{
    StoredRange r;
    const VData* v = m_source.volume;
    if (!v)
        return r;
    // The stored values as Interpret gives them, as int.
    long long dmin = 0, dmax = 0;
    const int bits = v->GetBytesPerVoxel() * 8;
    if (bits >= 32) {
        dmin = std::numeric_limits<int>::min();
        dmax = std::numeric_limits<int>::max();
    } else if (v->IsSigned()) {
        dmin = -(1LL << (bits - 1));
        dmax = (1LL << (bits - 1)) - 1;
    } else {
        dmax = (1LL << bits) - 1;
    }
    auto below = [&](long long s) {
        return TextureValue(int(s), m_source.slope, m_source.intercept) < iso;
    };
    // float(s) * slope + offset, clamped, never decreases with s for a slope
    // of zero or more (NaN ends constant) and never increases for a negative
    // one: the values below iso are a prefix or a suffix of the domain.
    const bool rising = !(m_source.slope < 0);
    // First s in [dmin, dmax + 1) where below(s) differs from below(dmin).
    long long a = dmin, b = dmax + 1;
    const bool first = below(dmin);
    // Bisection that keeps below(a) == first and, once b has moved, below(b) != first. It takes
    // about 32 evaluations for the widest domain. If unsigned 8-bit values 0 to 99 are below iso,
    // it ends with a = 99 and b = 100, and the range is [0, 99].
    while (a + 1 < b) {
        const long long m = a + (b - a) / 2;
        if (below(m) == first)
            a = m;
        else
            b = m;
    }
    // below(dmin .. a) == first, below(b .. dmax) == !first.
    if (first) {
        r.lo = dmin;
        r.hi = a;
    } else if (!rising && b <= dmax) {
        r.lo = b;
        r.hi = dmax;
    }
    return r;
}

unsigned MarchingCubeGrid::ClassifyRow(int y, int z, const StoredRange& below, unsigned char* out) const
{
    // Writes one flag per grid point of the row, 1 for below iso, and returns their number, from
    // which SlabWork::Classify tells a uniform row from a mixed one. The range must come from
    // BelowIso on the same grid, as it is in units of the stored values.
    const VData* v = m_source.volume;
    void* data = const_cast<VData*>(v)->GetData();
    switch (v->GetBytesPerVoxel()) {
    case 1:
        return ClassifyRowOf(static_cast<const unsigned char*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim, y,
                             z, below, out);
    case 2:
        return ClassifyRowOf(static_cast<const unsigned short*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim,
                             y, z, below, out);
    default:
        return ClassifyRowOf(static_cast<const unsigned int*>(data), v->IsSigned(), m_source.dims, m_nStep, m_nDim, y,
                             z, below, out);
    }
}

float MarchingCubeGrid::ValueAt(int x, int y, int z) const
{
    // Grid indices are scaled by the step to reach stored voxels, with the same layout as the row
    // readers. There is no range check, so x, y and z must lie inside the grid dimensions.
    const std::size_t i = std::size_t(x) * std::size_t(m_nStep)
                          + std::size_t(m_source.dims[0])
                                * (std::size_t(y) * std::size_t(m_nStep)
                                   + std::size_t(m_source.dims[1]) * std::size_t(z) * std::size_t(m_nStep));
    return TextureValue(m_source.volume->GetVoxel(int(i)), m_source.slope, m_source.intercept);
}

// Takes a position in the coordinates built by Init and returns 0 outside the box of grid points,
// or if the grid has not been set up.
float MarchingCubeGrid::SampleTrilinear(float x, float y, float z) const
{
    const float p[3] = {x, y, z};
    int i[3];
    float t[3];
    for (int a = 0; a < 3; ++a) {
        const int n = m_nDim[a];
        if (n < 2 || !(m_vCellSize[a] > 0))
            return 0.0f;
        // A rounding's width of slack: a point on a face of the box is inside.
        float u = (p[a] - m_coords[a][0]) / m_vCellSize[a];
        // The negated comparison also sends a NaN position to the outside answer.
        if (!(u >= -1e-4f) || u > float(n - 1) + 1e-4f)
            return 0.0f;
        u = std::clamp(u, 0.0f, float(n - 1));
        // The cell index stops at n - 2 so that its upper corner exists. On the far face with n =
        // 4, u = 3 gives cell 2 with t = 1, which yields the value of point 3 exactly.
        i[a] = std::min(int(u), n - 2);
        t[a] = u - float(i[a]);
    }
    float c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                c[dx][dy][dz] = ValueAt(i[0] + dx, i[1] + dy, i[2] + dz);
    const auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
    float face[2];
    for (int dz = 0; dz < 2; ++dz)
        face[dz] = lerp(lerp(c[0][0][dz], c[0][1][dz], t[1]), lerp(c[1][0][dz], c[1][1][dz], t[1]), t[0]);
    return lerp(face[0], face[1], t[2]);
}

void MarchingCubeGrid::Gradient(float out[3], const float p[3], float hx, float hy, float hz) const
{
    // Central differences taken as lower minus upper, so the result points towards falling values.
    // It is scaled to unit length, without regard to the sizes of hx, hy and hz, and is zero where
    // the samples do not differ. Samples beyond the box count as 0, which bends the direction near
    // its faces.
    const float h[3] = {hx, hy, hz};
    double g[3];
    for (int a = 0; a < 3; ++a) {
        float lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
        lo[a] -= h[a];
        hi[a] += h[a];
        g[a] = double(SampleTrilinear(lo[0], lo[1], lo[2])) - double(SampleTrilinear(hi[0], hi[1], hi[2]));
    }
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (int a = 0; a < 3; ++a)
        out[a] = len > 0 ? float(g[a] / len) : 0.0f;
}

// ---- extraction ------------------------------------------------------------

namespace {

// One z layer of a slab's working set: below-iso flags and per-row
// uniformity (0 all above, 1 all below, 2 mixed). No values: the few edges
// that cross read their two ends from the study. Left uninitialised: every
// entry read was written first.
struct Layer
{
    std::unique_ptr<unsigned char[]> below;
    std::unique_ptr<unsigned char[]> rowState;

    // new without parentheses leaves the bytes unset, which spares touching memory that Classify
    // fills anyway.
    void Resize(int nx, int ny)
    {
        const std::size_t n = std::size_t(nx) * std::size_t(ny);
        below.reset(new unsigned char[n]);
        rowState.reset(new unsigned char[std::size_t(ny)]);
    }
};

// The vertex ids of the x, y and z edges starting at each point of a layer;
// only two layers' worth are alive at once.
struct EdgeIds
{
    // An entry is written only when its edge crosses the surface; the others keep whatever an
    // earlier layer left. Readers must therefore go by the case table, which names crossing edges
    // only.
    std::unique_ptr<std::uint32_t[]> ex, ey, ez;

    void Resize(int nx, int ny)
    {
        const std::size_t n = std::size_t(nx) * std::size_t(ny);
        ex.reset(new std::uint32_t[n]);
        ey.reset(new std::uint32_t[n]);
        ez.reset(new std::uint32_t[n]);
    }
};

// What one worker thread reuses slab after slab.
struct WorkerLayers
{
    // Three layers are needed at a time: a cell of layer z reads layers z and z + 1, and numbering
    // the z edges that start in z + 1 reads z + 2. Two sets of ids suffice, since a cell has no
    // edge starting in layer z + 2.
    Layer layers[3];
    EdgeIds ids[2];
};

struct SlabWork
{
    // Holds nothing that changes during the walk and its methods are const, so the threads share
    // one object and bring their own layers and ids.
    const MarchingCubeGrid& grid;
    float iso;
    int nx, ny, nz;

    MarchingCubeGrid::StoredRange below;

    // On stored values: no conversion of the whole volume to texture values.
    void Classify(int z, Layer& L) const
    {
        for (int y = 0; y < ny; ++y) {
            const unsigned count = grid.ClassifyRow(y, z, below, L.below.get() + std::size_t(y) * std::size_t(nx));
            L.rowState[std::size_t(y)] = static_cast<unsigned char>(count == unsigned(nx) ? 1 : (count ? 2 : 0));
        }
    }

    // Two mixed rows do not count as the same, since their flags may differ at single points.
    static bool SameUniform(unsigned char a, unsigned char b) { return a != 2 && a == b; }

    // Walks the edges starting in layer z (next = layer z + 1, or null on the
    // last layer) in the global vertex order: rows, points, then +x, +y, +z.
    // makeVertex(axis, x, y) makes one vertex; ids are numbered from counter.
    template <typename Emit>
    void Edges(int /*z*/, const Layer& L, EdgeIds& ids, const Layer* next, std::uint32_t& counter,
               Emit&& makeVertex) const
    {
        for (int y = 0; y < ny; ++y) {
            const std::size_t r = std::size_t(y) * std::size_t(nx);
            const unsigned char s = L.rowState[std::size_t(y)];
            // xs, ys and zs say that no edge of that direction can cross along this row. ys is
            // also true on the last row and zs when next is null, which keeps the reads of
            // L.below[i + nx] and next->below[i] in bounds. A row with all three set is passed
            // over whole; in a typical volume that is the bulk of the rows.
            const bool xs = s != 2;
            const bool ys = y + 1 >= ny || SameUniform(s, L.rowState[std::size_t(y + 1)]);
            const bool zs = !next || SameUniform(s, next->rowState[std::size_t(y)]);
            if (xs && ys && zs)
                continue;
            for (int x = 0; x < nx; ++x) {
                const std::size_t i = r + std::size_t(x);
                const unsigned char b = L.below[i];
                if (!xs && x + 1 < nx && L.below[i + 1] != b) {
                    // The counter moves on before makeVertex is called, so the callback finds its
                    // own id as counter - 1. Both passes, and the neighbouring slab, go through
                    // this same order; changing it in one place only would break the ids.
                    ids.ex[i] = counter++;
                    makeVertex(0, x, y);
                }
                if (!ys && L.below[i + std::size_t(nx)] != b) {
                    ids.ey[i] = counter++;
                    makeVertex(1, x, y);
                }
                if (!zs && next->below[i] != b) {
                    ids.ez[i] = counter++;
                    makeVertex(2, x, y);
                }
            }
        }
    }

    // Cells of layer z between L and next; cell(caseIndex, x, y) per cell
    // that has triangles.
    template <typename Cell>
    void Cells(const Layer& L, const Layer& next, Cell&& cell) const
    {
        for (int y = 0; y + 1 < ny; ++y) {
            const unsigned char s = L.rowState[std::size_t(y)];
            // If all four rows around this line of cells are uniformly on one side, each case
            // would be 0 or 255, so the line is skipped.
            if (s != 2 && s == L.rowState[std::size_t(y + 1)] && s == next.rowState[std::size_t(y)]
                && s == next.rowState[std::size_t(y + 1)])
                continue;
            const std::size_t r0 = std::size_t(y) * std::size_t(nx);
            const std::size_t r1 = r0 + std::size_t(nx);
            for (int x = 0; x + 1 < nx; ++x) {
                const std::size_t i = std::size_t(x);
                // Bits 0 to 3 go round the lower face: (x, y), (x + 1, y), (x + 1, y + 1), (x, y +
                // 1); bits 4 to 7 repeat that in the next layer. With only the corner (x, y) below
                // iso in both layers the case is 1 + 16 = 17. The order has to match
                // kMarchingCubeTriangles.
                const unsigned c = unsigned(L.below[r0 + i]) | unsigned(L.below[r0 + i + 1]) << 1
                                   | unsigned(L.below[r1 + i + 1]) << 2 | unsigned(L.below[r1 + i]) << 3
                                   | unsigned(next.below[r0 + i]) << 4 | unsigned(next.below[r0 + i + 1]) << 5
                                   | unsigned(next.below[r1 + i + 1]) << 6 | unsigned(next.below[r1 + i]) << 7;
                if (c != 0 && c != 255)
                    cell(c, x, y);
            }
        }
    }
};

} // namespace

SurfaceMesh ExtractSurface(const MarchingCubeGrid& grid, float iso, int threads,
                           const std::function<void(int, int)>& slabDone)
{
    // Works in two passes over the same slabs. The first counts vertices and triangles, running
    // sums then give each slab its place in the arrays, and the second writes there without locks.
    // Both must meet the same crossings in the same order, or a slab would run into its
    // neighbour's slots. Grids below two points along an axis give an empty mesh.
    SurfaceMesh mesh;
    const int* d = grid.GetDimensions();
    const int nx = d[0], ny = d[1], nz = d[2];
    if (nx < 2 || ny < 2 || nz < 2)
        return mesh;
    threads = std::max(1, threads);
    const SlabWork work{grid, iso, nx, ny, nz, grid.BelowIso(iso)};
    const CaseTable& cases = Cases();

    // Slab s owns the vertices of layers [first[s], first[s+1]) (the last one
    // also layer nz - 1) and the cells of the same layers below nz - 1.
    const int cellLayers = nz - 1;
    // About four slabs per thread even out the load, as the surface is rarely spread evenly over
    // z. No slab is empty, because there are at most as many slabs as cell layers. With 101 layers
    // and 8 threads there are 32 slabs over 100 cell layers, starting at 0, 3, 6 and so on.
    const int slabs = std::max(1, std::min(cellLayers, threads * 4));
    std::vector<int> first(std::size_t(slabs) + 1);
    for (int s = 0; s <= slabs; ++s)
        first[std::size_t(s)] = int((long long)cellLayers * s / slabs);
    // The last slab ends at nz instead of nz - 1, so that the x and y edges of the top layer,
    // which carries no cells of its own, are counted too.
    auto layerEnd = [&](int s) { return s + 1 == slabs ? nz : first[std::size_t(s) + 1]; };

    std::vector<std::uint64_t> vCount(static_cast<std::size_t>(slabs)), tCount(static_cast<std::size_t>(slabs));
    std::vector<std::uint64_t> vFirst(std::size_t(slabs) + 1, 0), tFirst(std::size_t(slabs) + 1, 0);
    std::vector<std::vector<std::uint32_t>> candidates(static_cast<std::size_t>(slabs));

    // One slab, counting (generate false) or writing vertices and triangles
    // into the slots the counts gave. Edge ids of layer z + 1 are made before
    // the cells of layer z read them; the first layer past the slab is
    // numbered as its owner numbers it.
    const int workers = std::min(threads, slabs);
    // Allocated up front on the calling thread and kept for both passes, so the memory in use
    // grows with the number of workers, not of slabs.
    std::vector<WorkerLayers> perWorker(static_cast<std::size_t>(workers));
    for (WorkerLayers& w : perWorker) {
        for (Layer& l : w.layers)
            l.Resize(nx, ny);
        for (EdgeIds& e : w.ids)
            e.Resize(nx, ny);
    }
    auto runSlab = [&](int s, bool generate, WorkerLayers& w) {
        Layer* cur = &w.layers[0];
        Layer* nxt = &w.layers[1];
        Layer* after = &w.layers[2];
        // Ids of layer z live in ids[(z - z0) % 2].
        EdgeIds* curIds = &w.ids[0];
        EdgeIds* nxtIds = &w.ids[1];
        const int z0 = first[std::size_t(s)], z1 = layerEnd(s);
        // When writing, the slab's own vertices count on from its first id. The shared layer z1
        // counts from the next slab's first id, so triangles on both sides of the seam name the
        // same vertices. If slab 0 has 5 vertices, it refers to layer z1 from id 5 on. While
        // counting, only counter is kept.
        std::uint32_t counter = generate ? std::uint32_t(vFirst[std::size_t(s)]) : 0;
        std::uint32_t nextCounter = generate ? std::uint32_t(vFirst[std::size_t(s) + 1]) : 0;
        std::uint64_t tris = 0;
        std::uint32_t* tri = generate ? mesh.indices.data() + tFirst[std::size_t(s)] * 3 : nullptr;
        std::vector<std::uint32_t>& cand = candidates[std::size_t(s)];
        auto edges = [&](int z, const Layer& L, EdgeIds& ids, const Layer* above) {
            std::uint32_t& c = z < z1 ? counter : nextCounter;
            // Here just the ids are filled in: either nothing is written yet, or the layer belongs
            // to the next slab, which writes the positions itself.
            if (!generate || z >= z1) {
                work.Edges(z, L, ids, above, c, [](int, int, int) {});
                return;
            }
            const float cz = grid.Coordinate(2, z);
            work.Edges(z, L, ids, above, c, [&](int axis, int x, int y) {
                const float s0 = grid.ValueAt(x, y, z);
                const float s1 = grid.ValueAt(x + (axis == 0), y + (axis == 1), z + (axis == 2));
                // One end is below iso and the other is not, so s1 - s0 cannot be zero. With s0 =
                // 100, s1 = 300 and iso = 150, t is 0.25, and between coordinates 10 and 12 the
                // vertex falls at 10.5.
                const float t = (iso - s0) / (s1 - s0);
                float p[3] = {grid.Coordinate(0, x), grid.Coordinate(1, y), cz};
                const float lo = p[axis];
                const int i1 = (axis == 0 ? x : axis == 1 ? y : z) + 1;
                const float hi = grid.Coordinate(axis, i1);
                p[axis] = lo * (1.0f - t) + hi * t;
                const std::uint32_t id = c - 1;
                std::memcpy(mesh.positions.data() + std::size_t(id) * 3, p, sizeof p);
                // A vertex exactly on a grid point can be met again by other edges ending at that
                // point, up to six in total. Those strictly inside an edge belong to that edge
                // alone, so only these need to go to the weld in CleanSurface.
                if (p[axis] == lo || p[axis] == hi)
                    cand.push_back(id);
            });
        };
        work.Classify(z0, *cur);
        if (z0 + 1 < nz)
            work.Classify(z0 + 1, *nxt);
        edges(z0, *cur, *curIds, z0 + 1 < nz ? nxt : nullptr);
        const int cellEnd = std::min(z1, nz - 1);
        for (int z = z0; z < cellEnd; ++z) {
            const bool hasAfter = z + 2 < nz;
            // The layer after is needed even for the shared layer z1: its z edges take ids between
            // the x and y ones, so leaving them out would shift the numbering away from the
            // owner's.
            if (hasAfter)
                work.Classify(z + 2, *after);
            // Past the slab only layer z1 is needed, for its x and y ids.
            if (z + 1 <= z1)
                edges(z + 1, *nxt, *nxtIds, hasAfter ? after : nullptr);
            work.Cells(*cur, *nxt, [&](unsigned c, int x, int y) {
                if (!generate) {
                    tris += cases.triangles[c];
                    return;
                }
                const std::size_t i = std::size_t(y) * std::size_t(nx) + std::size_t(x);
                const std::size_t nxs = std::size_t(nx);
                const EdgeIds& a = *curIds;
                const EdgeIds& b = *nxtIds;
                // The cell's twelve edges in the numbering of the table: 0 to 3 round the lower
                // face, 4 to 7 round the upper one, 8 to 11 upwards from corners 0 to 3. An edge
                // is stored at its lower end, so edge 1, for example, is the y edge starting at x
                // + 1.
                const std::uint32_t e[12] = {a.ex[i], a.ey[i + 1], a.ex[i + nxs],     a.ey[i],
                                             b.ex[i], b.ey[i + 1], b.ex[i + nxs],     b.ey[i],
                                             a.ez[i], a.ez[i + 1], a.ez[i + nxs + 1], a.ez[i + nxs]};
                const signed char* row = kMarchingCubeTriangles[c];
                for (int k = 0; row[k] >= 0; k += 3) {
                    // In table order (B - A) x (C - A) faces away from the
                    // side at or above iso.
                    tri[0] = e[row[k]];
                    tri[1] = e[row[k + 1]];
                    tri[2] = e[row[k + 2]];
                    tri += 3;
                }
            });
            // Moves one layer up by exchanging pointers: the oldest buffer is reused for the next
            // Classify, and the ids just made for z + 1 become the lower ones. Each layer is thus
            // classified once per slab and pass.
            Layer* old = cur;
            cur = nxt;
            nxt = after;
            after = old;
            std::swap(curIds, nxtIds);
        }
        if (!generate) {
            vCount[std::size_t(s)] = counter;
            tCount[std::size_t(s)] = tris;
        }
    };

    {
        std::atomic<int> nextSlab{0};
        sys::FirstError error;
        auto countRun = [&](int w) {
            error.run([&] {
                for (int s = nextSlab++; s < slabs && !error.failed(); s = nextSlab++)
                    runSlab(s, false, perWorker[std::size_t(w)]);
            });
        };
        {
            // The calling thread works with perWorker[0], so the helpers must be numbered from 1;
            // two threads on one set would overwrite each other's layers.
            sys::WorkerThreads helpers(workers - 1, countRun, 1);
            countRun(0);
        }
        error.rethrow();
    }
    for (int s = 0; s < slabs; ++s) {
        // Running sums with one extra entry at the end: counts of 5 and 3 give starts 0 and 5 and
        // a total of 8. They are 64 bits wide so that a total beyond the 32-bit ids is noticed
        // below instead of wrapping.
        vFirst[std::size_t(s) + 1] = vFirst[std::size_t(s)] + vCount[std::size_t(s)];
        tFirst[std::size_t(s) + 1] = tFirst[std::size_t(s)] + tCount[std::size_t(s)];
    }
    if (vFirst.back() >= 0xFFFFFFFFull)
        return mesh; // beyond 32-bit indices
    mesh.positions.resize(std::size_t(vFirst.back()) * 3);
    mesh.indices.resize(std::size_t(tFirst.back()) * 3);

    // The calling thread reports finished slabs in order.
    std::vector<unsigned char> done(std::size_t(slabs), 0);
    std::mutex m;
    std::condition_variable cv;
    // The flag is set under the mutex the reporting thread waits with, so its test and its going
    // to sleep cannot miss the change.
    auto slabBody = [&](int s, int w) {
        runSlab(s, true, perWorker[std::size_t(w)]);
        {
            std::lock_guard<std::mutex> lock(m);
            done[std::size_t(s)] = 1;
        }
        cv.notify_all();
    };

    std::atomic<int> next{0};
    sys::FirstError error;
    {
        sys::WorkerThreads pool(workers, [&](int w) {
            error.run([&] {
                for (int s = next++; s < slabs && !error.failed(); s = next++)
                    slabBody(s, w);
            });
            // A failed slab is never done: wake the reporting thread.
            if (error.failed()) {
                // The lock is taken although nothing is written: it keeps the wake-up from falling
                // between the waiting thread's test of error.failed() and its sleep, after which
                // it could wait for ever.
                std::lock_guard<std::mutex> lock(m);
                cv.notify_all();
            }
        });
        if (pool.started() == 0) {
            // No thread to spare: the calling thread does the slabs itself.
            for (int s = 0; s < slabs; ++s) {
                runSlab(s, true, perWorker[0]);
                if (slabDone)
                    slabDone(s + 1, slabs);
            }
        }
        // Here the calling thread does not compute. It waits for slab 0, then 1, and so on, so
        // slabDone runs on the caller's thread with a rising count even if slab 3 finishes first.
        // The lock is released before the callback so that workers are not held up by it.
        for (int s = 0; s < slabs && pool.started() > 0; ++s) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return done[std::size_t(s)] != 0 || error.failed(); });
            if (error.failed())
                break;
            lock.unlock();
            if (slabDone)
                slabDone(s + 1, slabs);
        }
    }
    error.rethrow();
    // Joined in slab order after the threads are done, which gives the same list whichever thread
    // ran which slab.
    for (const auto& c : candidates)
        mesh.weldCandidates.insert(mesh.weldCandidates.end(), c.begin(), c.end());
    return mesh;
}

// ---- clean-up and smoothing -----------------------------------------------

void CleanSurface(SurfaceMesh& mesh)
{
    const std::size_t nv = mesh.VertexCount();
    // Serves twice: first it sends a vertex to the one it is welded to, later an old id to its
    // place in the compacted array.
    std::vector<std::uint32_t> remap(nv);
    for (std::size_t i = 0; i < nv; ++i)
        remap[i] = std::uint32_t(i);

    // Weld: candidates sorted by exact position, then id; each takes the
    // lowest id of its group.
    std::vector<std::uint32_t> c = mesh.weldCandidates;
    const float* p = mesh.positions.data();
    auto key = [&](std::uint32_t v) {
        std::uint32_t b[3];
        // The bits are compared as integers, which gives the sort a strict order. It is not the
        // numeric order: negative floats sort after positive ones.
        std::memcpy(b, p + std::size_t(v) * 3, sizeof b);
        return std::make_tuple(b[0], b[1], b[2]);
    };
    auto same = [&](std::uint32_t a, std::uint32_t b) {
        return p[std::size_t(a) * 3] == p[std::size_t(b) * 3] && p[std::size_t(a) * 3 + 1] == p[std::size_t(b) * 3 + 1]
               && p[std::size_t(a) * 3 + 2] == p[std::size_t(b) * 3 + 2];
    };
    std::sort(c.begin(), c.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto ka = key(a), kb = key(b);
        return ka != kb ? ka < kb : a < b;
    });
    for (std::size_t i = 0; i < c.size();) {
        std::size_t j = i + 1;
        // The first of a run has the lowest id and stands for the others: candidates 7, 12 and 30
        // at one point send 12 and 30 to 7. Vertices that are not candidates keep their own id.
        while (j < c.size() && same(c[i], c[j]))
            remap[c[j++]] = c[i];
        i = j;
    }

    // Faces: re-pointed, those repeating a vertex dropped.
    std::size_t out = 0;
    std::vector<unsigned char> used(nv, 0);
    for (std::size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
        const std::uint32_t a = remap[mesh.indices[f]], b = remap[mesh.indices[f + 1]], cc = remap[mesh.indices[f + 2]];
        // Welding can pull two corners of a small triangle together, leaving it without area. The
        // faces are compacted in place; out does not overtake f, so no index is overwritten before
        // it is read.
        if (a == b || b == cc || a == cc)
            continue;
        mesh.indices[out++] = a;
        mesh.indices[out++] = b;
        mesh.indices[out++] = cc;
        used[a] = used[b] = used[cc] = 1;
    }
    mesh.indices.resize(out);

    // Unused vertices out; the rest keep their order.
    std::uint32_t n = 0;
    for (std::size_t v = 0; v < nv; ++v) {
        if (!used[v])
            continue;
        // n is at most v, so the move goes towards the front and over entries already dealt with.
        // If vertices 0, 2 and 5 are in use, they become 0, 1 and 2. The faces are turned to the
        // new ids only after this loop, when the mapping is complete.
        if (n != v)
            std::memmove(mesh.positions.data() + std::size_t(n) * 3, mesh.positions.data() + v * 3, 3 * sizeof(float));
        remap[v] = n++;
    }
    mesh.positions.resize(std::size_t(n) * 3);
    for (std::uint32_t& i : mesh.indices)
        i = remap[i];
    // The candidates hold ids from before the compaction, so they no longer fit the mesh.
    mesh.weldCandidates.clear();
    mesh.weldCandidates.shrink_to_fit();
}

void SmoothSurface(SurfaceMesh& mesh, int steps, float lambda, float mu, int threads,
                   const std::function<void(int)>& afterPass)
{
    // A step is two passes in the manner of Taubin smoothing: with a positive lambda vertices move
    // towards the mean of their neighbours, which also shrinks the surface, and with a negative mu
    // they move away from it, which largely undoes the shrinking. Indices are left alone, so F
    // stays valid throughout.
    const std::size_t nv = mesh.VertexCount();
    if (nv == 0 || steps <= 0)
        return;
    // Neighbour counts once: every face edge counts the other end at each end.
    const std::uint32_t* F = mesh.indices.data();
    const std::size_t nf = mesh.indices.size() / 3;
    std::vector<std::uint32_t> count(nv, 0);
    // A corner sees two neighbours per face. On a closed surface each neighbour is therefore
    // counted twice, once for either face on the edge, and the mean stays even: six faces give a
    // count of 12 over six neighbours. On an open border the end neighbours count once.
    for (std::size_t k = 0; k < nf * 3; ++k)
        count[F[k]] += 2;
    // Each worker owns a vertex range and walks all faces in order, adding
    // the neighbours of its own vertices: per vertex the same sums in the same
    // order whatever the thread count, and no adjacency table (6 ids a face).
    decltype(mesh.positions) other(mesh.positions.size()); // each worker fills its own range
    const int chunks = int(std::min<std::size_t>(nv, std::size_t(std::max(1, threads))));
    auto pass = [&](float factor) {
        // Fetched anew in each pass, because the swap at the end exchanges the two buffers. All
        // reads come from the old positions, so the order of vertices does not affect the result.
        const float* src = mesh.positions.data();
        float* dst = other.data();
        ParallelFor(chunks, threads, [&](int ch) {
            // Ranges without gap or overlap: 10 vertices in 4 chunks start at 0, 2, 5 and 7. Every
            // chunk reads all faces, so the total work grows with the thread count while the
            // memory does not.
            const std::uint32_t v0 = std::uint32_t(nv * std::size_t(ch) / std::size_t(chunks));
            const std::uint32_t v1 = std::uint32_t(nv * std::size_t(ch + 1) / std::size_t(chunks));
            std::fill(dst + std::size_t(v0) * 3, dst + std::size_t(v1) * 3, 0.0f);
            auto add = [&](std::uint32_t v, std::uint32_t q0, std::uint32_t q1) {
                if (v < v0 || v >= v1)
                    return;
                float* sv = dst + std::size_t(v) * 3;
                const float* p0 = src + std::size_t(q0) * 3;
                const float* p1 = src + std::size_t(q1) * 3;
                sv[0] += p0[0];
                sv[1] += p0[1];
                sv[2] += p0[2];
                sv[0] += p1[0];
                sv[1] += p1[1];
                sv[2] += p1[2];
            };
            for (std::size_t f = 0; f < nf; ++f) {
                const std::uint32_t a = F[3 * f], b = F[3 * f + 1], c = F[3 * f + 2];
                add(a, b, c);
                add(b, a, c);
                add(c, a, b);
            }
            for (std::uint32_t v = v0; v < v1; ++v) {
                const float* pv = src + std::size_t(v) * 3;
                float* d = dst + std::size_t(v) * 3;
                // A vertex no face uses has no mean to move to; it is copied, which also avoids
                // dividing by zero.
                if (count[v] == 0) {
                    std::memcpy(d, pv, 3 * sizeof(float));
                    continue;
                }
                const float cnt = float(count[v]);
                // d holds the sum of the neighbours until this line replaces it. With a position
                // of 0, a mean of 1 and a factor of 0.7 the result is 0.7; with -0.53 it is -0.53.
                for (int k = 0; k < 3; ++k)
                    d[k] = pv[k] + factor * (d[k] / cnt - pv[k]);
            }
        });
        mesh.positions.swap(other);
    };
    for (int s = 0; s < steps; ++s) {
        pass(lambda);
        // The callback gets the number of finished passes, 1 to 2 * steps, on the calling thread.
        if (afterPass)
            afterPass(2 * s + 1);
        pass(mu);
        if (afterPass)
            afterPass(2 * s + 2);
    }
}

// ---- file ------------------------------------------------------------------

bool WriteSurfaceStl(const SurfaceMesh& mesh, QIODevice& device, int threads, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const std::size_t tris = mesh.TriangleCount();
    if (tris > 0xFFFFFFFFull)
        return fail(MarchingCubePoly::tr("The surface has too many triangles for an STL file."));
    // Binary STL begins with 80 free bytes, left zero here, and the triangle count in
    // little-endian order: 1000 triangles give E8 03 00 00. The count is written first, so the
    // mesh must not change during the call. An empty mesh gives just these 84 bytes and counts as
    // success.
    unsigned char header[84] = {};
    const std::uint32_t count = std::uint32_t(tris);
    header[80] = static_cast<unsigned char>(count & 0xFF);
    header[81] = static_cast<unsigned char>((count >> 8) & 0xFF);
    header[82] = static_cast<unsigned char>((count >> 16) & 0xFF);
    header[83] = static_cast<unsigned char>((count >> 24) & 0xFF);
    auto writeAll = [&](const char* data, qint64 size) {
        // A device may take less than it was offered, so the rest is offered again. A result of 0
        // is treated as a failure, since the loop would otherwise not end.
        while (size > 0) {
            const qint64 n = device.write(data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    };
    if (!writeAll(reinterpret_cast<const char*>(header), 84))
        return fail(MarchingCubePoly::tr("Writing the STL file failed: %1").arg(device.errorString()));

    constexpr std::size_t kChunk = 1 << 16; // triangles a write
    // Sized for one chunk, or for the whole mesh if that is smaller, and reused for each write; a
    // full chunk takes 65536 * 50 = 3276800 bytes.
    std::vector<unsigned char> buffer(std::min(tris, kChunk) * 50);
    const float* P = mesh.positions.data();
    const std::uint32_t* I = mesh.indices.data();
    for (std::size_t t0 = 0; t0 < tris; t0 += kChunk) {
        const std::size_t n = std::min(kChunk, tris - t0);
        const int parts = int(std::min<std::size_t>(n, std::size_t(std::max(1, threads))));
        // A record's place follows from its index, so the threads fill separate parts of the
        // buffer. The device itself is used from the calling thread alone, after a chunk is
        // complete.
        ParallelFor(parts, threads, [&](int part) {
            const std::size_t a0 = n * std::size_t(part) / std::size_t(parts);
            const std::size_t a1 = n * std::size_t(part + 1) / std::size_t(parts);
            for (std::size_t k = a0; k < a1; ++k) {
                const std::uint32_t* f = I + (t0 + k) * 3;
                const float* A = P + std::size_t(f[0]) * 3;
                const float* B = P + std::size_t(f[1]) * 3;
                const float* C = P + std::size_t(f[2]) * 3;
                const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
                const float v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
                // The normal is (B - A) x (C - A), the same winding ExtractSurface puts out, taken
                // from the smoothed positions.
                float nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
                // A zero-area facet gets a zero normal, not a division by zero.
                for (float& c : nrm)
                    c = len > 0 ? c / len : 0.0f;
                // A record has 50 bytes: the normal and three corners at 12 bytes each, then two
                // attribute bytes set to zero. The parts are copied one by one because a struct of
                // them could be padded to 52.
                unsigned char* rec = buffer.data() + k * 50;
                std::memcpy(rec, nrm, 12);
                std::memcpy(rec + 12, A, 12);
                std::memcpy(rec + 24, B, 12);
                std::memcpy(rec + 36, C, 12);
                rec[48] = rec[49] = 0;
            }
        });
        if (!writeAll(reinterpret_cast<const char*>(buffer.data()), qint64(n * 50)))
            return fail(MarchingCubePoly::tr("Writing the STL file failed: %1").arg(device.errorString()));
    }
    return true;
}

// ---- the object ------------------------------------------------------------

MarchingCubePoly& MarchingCubePoly::GetInstance()
{
    // Created at the first call and kept until the program ends.
    static MarchingCubePoly instance;
    return instance;
}


int MarchingCubePoly::ThreadCount() const
{
    // A positive setting wins; zero or a negative one means the number the machine offers.
    return m_nThreads > 0 ? m_nThreads : MachineThreads();
}

bool MarchingCubePoly::ExportVolumeStl(const QString& path, int quality, QProgressBar* progress,
                                       std::optional<float> presetThreshold, QString* error)
{
    // The source points into the reader's volume, so the study has to stay loaded until this call
    // returns.
    const SurfaceSource source = SurfaceSource::FromReader(*DcmtkVolumeReader::GetInstance());
    if (!source.IsValid()) {
        if (error)
            *error = tr("No study is open.");
        return false;
    }
    // An absent threshold is refused rather than replaced by a default; 0 is a valid value and
    // passes, since the optional is tested and not the number.
    if (!presetThreshold) {
        if (error)
            *error = tr("There is no transfer-function preset to take the threshold from.");
        return false;
    }
    return ExportSurfaceStl(source, path, quality, progress, *presetThreshold, error);
}

bool MarchingCubePoly::ExportSurfaceStl(const SurfaceSource& source, const QString& path, int quality,
                                        QProgressBar* progress, float threshold, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Refuse before anything exists on disk.
    if (!source.IsValid())
        return fail(tr("No study is open."));
    MarchingCubeGrid grid;
    // quality counts downwards in detail: 0 or less takes every voxel, 1 every second one, 2 every
    // fourth.
    if (!grid.Init(source, quality > 0 ? 2 * quality : 1))
        return fail(tr("The study is too small for a surface."));
    // An existing file is never replaced: refused before any work.
    const QByteArray target = QFile::encodeName(path);
    struct stat existing;
    // lstat does not follow links, so a link whose target is gone also counts as existing. This
    // early test merely saves the work; the rename at the end makes the binding one.
    if (::lstat(target.constData(), &existing) == 0)
        return fail(tr("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(EEXIST))));
    // Written beside under a temporary name and given its own name only
    // whole, so that a stop at any moment leaves no cut-off file under it;
    // what stopped exports left there before goes now.
    solvane::ClearLeftoversBeside(target);
    QByteArray temp;
    QString why;
    const int fd = solvane::CreateFileBeside(target, &temp, &why);
    if (fd < 0)
        return fail(tr("Cannot create %1: %2").arg(path, why));
    QFile file;
    // With AutoCloseHandle the QFile owns the descriptor from here on, and closing the file closes
    // it.
    file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // From here to the rename each failure leaves through drop, which closes and removes the
    // temporary file before it reports. A new early return has to do the same, or the file stays
    // behind.
    auto drop = [&](const QString& reason) {
        file.close();
        ::unlink(temp.constData());
        return fail(reason);
    };

    auto bar = [&](int v) {
        if (progress)
            progress->setValue(v);
    };
    const int threads = ThreadCount();
    bar(2);
    bar(5);
    bar(5);
    // Memory running out on any thread of the work ends the export, not the program.
    try {
        // Extraction moves the bar from 5 to 40: 16 of 32 slabs give 16 * 35 / 32 + 5 = 22.
        // ExtractSurface makes these calls on this thread, so the widget is not touched from a
        // worker.
        SurfaceMesh mesh = ExtractSurface(grid, threshold, threads,
                                          [&](int done, int total) { bar((done * 35) / total + 5); });
        bar(45);
#ifdef __GLIBC__
        // The workers' layers went back to the heap; hand them to the system
        // so that the stages after do not stack on top of them.
        malloc_trim(0);
#endif
        CleanSurface(mesh);
        bar(50);
        // Cleaning has to come first: unwelded twins would have different neighbours and drift
        // apart here. The two passes bring the bar to 70 and 90.
        SmoothSurface(mesh, 1, 0.7f, -0.53f, threads, [&](int half) { bar((half * 40) / 2 + 50); });
        bar(90);
        bar(95);
        // Clamped, as the members are ints. They are set before the writing, so they describe the
        // mesh even if the write then fails.
        m_nTriangleCount = int(std::min<std::size_t>(mesh.TriangleCount(), std::size_t(INT32_MAX)));
        m_nVertexCount = int(std::min<std::size_t>(mesh.VertexCount(), std::size_t(INT32_MAX)));
        const bool written = WriteSurfaceStl(mesh, file, threads, &why) && file.flush();
        if (!written || file.error() != QFileDevice::NoError) {
            // A failed flush gives no reason of its own, so the file's error text is used when why
            // is still empty.
            if (why.isEmpty())
                why = tr("Writing the STL file failed: %1").arg(file.errorString());
            return drop(why);
        }
        // Comes after flush, since fdatasync sees only what has left Qt's buffer. The data is thus
        // asked onto the disk before the rename gives the file its final name.
        if (::fdatasync(file.handle()) != 0)
            return drop(tr("Writing the STL file failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        const qint64 expected = 84 + 50 * qint64(mesh.TriangleCount());
        // A last check on the length, 50084 bytes for 1000 triangles. A mismatch is reported as a
        // full disk, as there is no errno to go by here.
        if (file.size() != expected)
            return drop(tr("Writing the STL file failed: %1").arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    } catch (const std::bad_alloc&) {
        return drop(tr("There is not enough memory to make the surface of this study."));
    } catch (const std::exception& e) {
        return drop(tr("Making the surface failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // Never over a file that appeared meanwhile; renamed while still open and
    // locked, so that no other export takes it for a leftover.
    if (!solvane::RenameNoReplace(temp, target, &why))
        return drop(why);
    file.close();
    bar(100);
    return true;
}

} // namespace solvane
