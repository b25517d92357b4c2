#pragma once

#include <optional>

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include <memory>
#include <new>
#include <utility>

class QIODevice;
class QProgressBar;
class VData;
class DcmtkVolumeReader;

namespace gfx {
class Effect;
class IndexBuffer;
class VertexBuffer;
class VertexDeclaration;
class VolumeTexture;
struct Matrix;
} // namespace gfx

namespace solvane {

// The voxels a surface is taken from, as the study stores them, with the
// rescale that carries them to the texture's scale (stored * slope +
// intercept + 1024). Spacing in cm between stored voxels.
struct SurfaceSource
{
    const VData* volume = nullptr;
    int dims[3] = {0, 0, 0};
    float spacing[3] = {0, 0, 0};
    double slope = 1.0;
    double intercept = 0.0;

    // The reader's stored grid; empty (volume null) without a study.
    static SurfaceSource FromReader(const DcmtkVolumeReader& reader);
    bool IsValid() const;
};

// Large mesh arrays on huge pages where the system offers them: first
// touches of fresh pages dominate the export on some machines.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

// An allocator whose resize leaves new elements uninitialised: the mesh's
// arrays are sized first and then written by the worker threads, which so
// also take their first-touch page faults in parallel.
template <typename T>
struct UninitAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <typename U>
    UninitAllocator(const UninitAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// An indexed triangle mesh: three floats a vertex, three indices a face.
struct SurfaceMesh
{
    std::vector<float, UninitAllocator<float>> positions;
    std::vector<std::uint32_t, UninitAllocator<std::uint32_t>> indices;
    // Vertices that may share a position with another one (those lying
    // exactly on a grid point); the weld looks only at these.
    std::vector<std::uint32_t> weldCandidates;

    std::size_t VertexCount() const { return positions.size() / 3; }
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// The scalar grid the extraction walks: every step-th stored voxel, valued
// on the texture's scale, its points at the voxel centres of the study's
// box (extent = spacing * stored dims, centred on the origin).
class MarchingCubeGrid
{
public:
    // step 1 takes every voxel; false when the grid would have fewer than
    // two points along an axis or the source is empty.
    bool Init(const SurfaceSource& source, int step);

    const int* GetDimensions() const { return m_nDim; }
    const float* GetCellSize() const { return m_vCellSize; }
    // World position (cm) of grid point index i along axis a.
    float Coordinate(int axis, int i) const { return m_coords[axis][std::size_t(i)]; }
    // Texture-scale value at a grid point.
    float ValueAt(int x, int y, int z) const;
    // Fills one z layer of values (nx * ny, x fastest).
    void FillLayer(int z, float* out) const;
    // Trilinear value at a world position (cm); 0 outside the grid's box.
    float SampleTrilinear(float x, float y, float z) const;
    // Central-difference gradient at p with offsets h (cm), normalised; it
    // points from higher towards lower values, so out of a dense object.
    // Zero where the field is flat.
    void Gradient(float out[3], const float p[3], float hx, float hy, float hz) const;

    // The stored values whose texture value lies below iso: an interval
    // [lo, hi] of stored values (empty when lo > hi), the rescale being
    // monotonic, found with the very arithmetic of ValueAt so that the test
    // on stored values agrees with the test on texture values.
    struct StoredRange
    {
        long long lo = 1, hi = 0;
    };
    StoredRange BelowIso(float iso) const;
    // Row y of layer z against that range: out[x] = 1 below iso, else 0;
    // returns how many are below.
    unsigned ClassifyRow(int y, int z, const StoredRange& below, unsigned char* out) const;

private:
    // Fills one row (nx values) of layer z.
    void FillRow(int y, int z, float* out) const;

    SurfaceSource m_source;
    int m_nStep = 1;
    int m_nDim[3] = {0, 0, 0};
    float m_vCellSize[3] = {0, 0, 0};
    std::vector<float> m_coords[3];
};

// Extracts the iso-surface (points at or above iso inside) in parallel over
// z slabs: the same mesh whatever the thread count. slabDone, called on the
// calling thread only, receives the finished slab count and the total.
SurfaceMesh ExtractSurface(const MarchingCubeGrid& grid, float iso, int threads,
                           const std::function<void(int done, int total)>& slabDone = {});

// Welds the weld candidates with exactly equal positions, drops the faces
// that then repeat a vertex and the vertices no face uses.
void CleanSurface(SurfaceMesh& mesh);

// Taubin's lambda/mu smoothing: each step moves every used vertex by lambda,
// then by mu, towards the mean of its face neighbours (each face edge counts
// the other end once). afterPass(k) runs on the calling thread after half
// step k (1-based).
void SmoothSurface(SurfaceMesh& mesh, int steps, float lambda, float mu, int threads,
                   const std::function<void(int halfSteps)>& afterPass = {});

// Binary STL of the mesh; every write checked. False with a reason on error.
bool WriteSurfaceStl(const SurfaceMesh& mesh, QIODevice& device, int threads, QString* error);

// The one surface object of the run.
class MarchingCubePoly
{
    Q_DECLARE_TR_FUNCTIONS(MarchingCubePoly)

public:
    static MarchingCubePoly& GetInstance();

    MarchingCubePoly();
    ~MarchingCubePoly();
    MarchingCubePoly(const MarchingCubePoly&) = delete;
    MarchingCubePoly& operator=(const MarchingCubePoly&) = delete;

    void ReleaseBuffers();
    void Release() { ReleaseBuffers(); }

    // The STL export of the loaded study, for the export dialog: writes its
    // surface at the current transfer-function preset's threshold
    // (TransferFunctionsDialog::GetPresetThreshold, on the texture's scale)
    // as binary STL, in cm centred on the volume, to a
    // new file at path. Never replaces a file, and creates nothing when it
    // refuses. quality 0 takes every stored voxel, q > 0 every 2q-th.
    // progress (may be null) runs 2, 5, 5..40 by slab, 45, 50, 70, 90, 95,
    // 100, set on the calling thread only; the work runs on ThreadCount()
    // threads inside the call, which returns when the file is complete.
    // The caller hands that threshold (none: there is no preset).
    // False with a reason in error (may be null) when no study is loaded,
    // there is no preset to take the threshold from, the file exists or
    // cannot be made, or a write fails (the partial file is then removed;
    // an existing file and the bar are left untouched on refusal).
    bool ExportVolumeStl(const QString& path, int quality, QProgressBar* progress,
                         std::optional<float> presetThreshold, QString* error = nullptr);
    // The same on a given source at a given threshold (texture scale).
    bool ExportSurfaceStl(const SurfaceSource& source, const QString& path, int quality,
                          QProgressBar* progress, float threshold, QString* error = nullptr);

    // Worker threads of the extraction; 0 = the machine's.
    void SetThreadCount(int threads) { m_nThreads = threads; }
    int ThreadCount() const;

    int TriangleCount() const { return m_nTriangleCount; }
    int VertexCount() const { return m_nVertexCount; }

    // Surface drawing; nothing is drawn until a build made the buffers.
    bool DrawVolumePoly(gfx::Effect* effect, const gfx::Matrix& world, const gfx::Matrix& view,
                        const gfx::Matrix& proj);
    // The export's extraction at threshold (texture scale) into the surface
    // buffers: 28-byte vertices, triangles reversed for the view.
    bool BuildVolumePolygonMarchingCube2(QProgressBar* bar, float threshold = 700.0f);
    // One point a voxel of every second slice, coloured by density; no
    // triangles (drawn as points).
    bool BuildVolumePolygon();
    bool DrawRayVolume(gfx::Effect* effect);
    bool BuildVolumeNormal();
    bool BuildRayVolume();
    bool HasSurfaceBuffers() const { return m_pSurfaceVB != nullptr; }
    bool HasBox() const { return m_pBoxVB != nullptr; }
    int LastDrawMsec() const { return m_nLastDrawMsec; }

    // The vertex images the builds upload (headless parts of the builds).
    static std::vector<float> MakeBoxVertices(); // 36 x (x, y, z, u, v, w)
    // 28-byte vertices of the point surface over a source sampled by step;
    // extent in cm.
    static std::vector<unsigned char> MakePointSurface(const SurfaceSource& source, int step,
                                                       const float extent[3]);
    static unsigned PointColour(int value);
    // 28-byte vertices of an extracted surface as the surface build uploads
    // them: y mirrored for the view, white, with the field's gradient normal
    // (pointing from dense to less dense, so out of bone).
    static std::vector<unsigned char> MakeSurfaceVertices(const MarchingCubeGrid& grid, const SurfaceMesh& mesh);

private:
    std::unique_ptr<gfx::VolumeTexture> m_pNormalVolume;
    std::unique_ptr<gfx::VertexBuffer> m_pSurfaceVB;
    std::unique_ptr<gfx::VertexDeclaration> m_pSurfaceDecl;
    std::unique_ptr<gfx::VertexBuffer> m_pBoxVB;
    std::unique_ptr<gfx::VertexDeclaration> m_pBoxDecl;
    std::unique_ptr<gfx::IndexBuffer> m_pSurfaceIB;
    int m_nLastDrawMsec = 0;
    float m_fDrawAngle = 0.0f;
    int m_nThreads = 0;
    int m_nTriangleCount = 0;
    int m_nVertexCount = 0;
};

} // namespace solvane
