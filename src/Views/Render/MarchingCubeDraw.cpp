// Surface buffers, proxy box and normal volume of the surface object.
#include "Views/Render/MarchingCubePoly.h"
#include "Utils/ProgramLog.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/VoxelValue.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <QDebug>
#include <QTime>

#include <cmath>
#include <cstring>

namespace solvane {

namespace {

// Null without an application or device; the callers test for it before they build or draw.
gfx::Device* AppDevice()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pDevice.get() : nullptr;
}

// Writes one 28-byte vertex: position at 0, colour at 12, normal at 16. kSurfaceDecl, the stride
// in DrawVolumePoly and the buffer sizes repeat this layout and must change with it.
void PutVertex(unsigned char* at, const float p[3], quint32 colour, const float n[3])
{
    std::memcpy(at, p, 12);
    std::memcpy(at + 12, &colour, 4);
    std::memcpy(at + 16, n, 12);
}

const std::vector<gfx::VertexElement> kSurfaceDecl = {
    {0, gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_POSITION, 0},
    {12, gfx::DECLTYPE_D3DCOLOR, gfx::DECLUSAGE_COLOR, 0},
    {16, gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_NORMAL, 0}};

} // namespace

MarchingCubePoly::MarchingCubePoly() = default;

MarchingCubePoly::~MarchingCubePoly()
{
    ReleaseBuffers();
}

// Each build method calls this first, so the surface, the proxy box and the normal volume replace
// one another. The zeroed triangle count also matters: it makes DrawVolumePoly draw points until
// an index buffer has been filled.
void MarchingCubePoly::ReleaseBuffers()
{
    m_pNormalVolume.reset();
    m_pSurfaceVB.reset();
    m_pSurfaceIB.reset();
    m_pSurfaceDecl.reset();
    m_pBoxVB.reset();
    m_pBoxDecl.reset();
    m_nTriangleCount = 0;
    m_nVertexCount = 0;
}

// Draws whichever surface was built last, as triangles or points. The effect argument is ignored
// in favour of the shared general effect, and the result is true even when a missing buffer,
// device or camera means nothing is drawn.
bool MarchingCubePoly::DrawVolumePoly(gfx::Effect*, const gfx::Matrix& world, const gfx::Matrix& view,
                                      const gfx::Matrix& proj)
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    gfx::Device* dev = AppDevice();
    if (m_pSurfaceVB && fx && dev && app->m_pCamera[0]) {
        const int now = QTime::currentTime().msec();
        m_fDrawAngle += 0.001f * float(quint32(now) - quint32(m_nLastDrawMsec));
        qCDebug(lcProgram) << "time" << std::sin(m_fDrawAngle);
        ViewCamera* cam = app->m_pCamera[0];
        gfx::Matrix inv;
        // Light and eye are carried back through the inverse of the camera's world matrix; a
        // matrix that cannot be inverted is replaced by the identity, leaving both unrotated.
        if (!gfx::MatrixInverse(&inv, nullptr, cam->m_matWorld))
            inv = gfx::MatrixIdentity();
        const gfx::Vec4 light = gfx::Vec4Normalize(gfx::Vec4Transform({1, 1, -1, 1}, inv));
        const gfx::Vec4 eye = gfx::Vec4Normalize(gfx::Vec3Transform(cam->m_vEye, inv));
        fx->setTechnique(QStringLiteral("Mesh"));
        fx->setVector("vecLight", light);
        fx->setVector("vecEye", eye);
        fx->setVector("LineColor", {1, 1, 1, 1});
        fx->setMatrix("matWorld", world);
        fx->setMatrix("matView", view);
        fx->setMatrix("matProj", proj);
        fx->begin(nullptr, 0);
        fx->beginPass(14);
        dev->setVertexDeclaration(m_pSurfaceDecl.get());
        dev->setStreamSource(0, m_pSurfaceVB.get(), 0, 28);
        // Zero triangles means the buffer holds the point cloud of BuildVolumePolygon, or a mesh
        // whose index buffer could not be filled.
        if (m_nTriangleCount != 0) {
            dev->setIndices(m_pSurfaceIB.get());
            dev->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, m_nVertexCount, 0, m_nTriangleCount);
        } else {
            dev->drawPrimitive(gfx::PT_POINTLIST, 0, m_nVertexCount);
        }
        fx->endPass();
        fx->end();
    }
    m_nLastDrawMsec = QTime::currentTime().msec();
    return true;
}

// Extracts the surface at the threshold from the loaded volume and uploads it as an indexed
// triangle mesh. False means no vertex buffer was filled; the progress bar is not used.
bool MarchingCubePoly::BuildVolumePolygonMarchingCube2(QProgressBar*, float threshold)
{
    ReleaseBuffers();
    gfx::Device* dev = AppDevice();
    const SurfaceSource source = SurfaceSource::FromReader(*DcmtkVolumeReader::GetInstance());
    MarchingCubeGrid grid;
    if (!dev || !grid.Init(source, 1))
        return false;
    SurfaceMesh mesh = ExtractSurface(grid, threshold, ThreadCount());
    const std::size_t nv = mesh.VertexCount();
    // Buffer sizes are passed as int, so at most 76695844 vertices of 28 bytes fit. An empty mesh
    // also counts as failure.
    if (nv == 0 || nv > std::size_t(INT32_MAX / 28))
        return false;
    const std::vector<unsigned char> image = MakeSurfaceVertices(grid, mesh);
    m_pSurfaceVB = dev->createVertexBuffer(int(nv * 28));
    if (!m_pSurfaceVB) {
        qCDebug(lcProgram) << " Vertex Buffer Create Error !!!";
        return false;
    }
    m_pSurfaceDecl = dev->createVertexDeclaration(kSurfaceDecl);
    void* out = nullptr;
    if (!m_pSurfaceVB->lock(0, int(nv * 28), &out, gfx::LOCK_DISCARD) || !out) {
        // Dropping the unfilled buffer keeps DrawVolumePoly from drawing it, since that method
        // tests only m_pSurfaceVB among the buffers.
        ReleaseBuffers();
        return false;
    }
    std::memcpy(out, image.data(), image.size());
    m_pSurfaceVB->unlock();
    m_nVertexCount = int(nv);
    if (!mesh.indices.empty()) {
        m_pSurfaceIB = dev->createIndexBuffer(int(mesh.indices.size() * 4), gfx::FMT_INDEX32);
        if (!m_pSurfaceIB) {
            qCDebug(lcProgram) << " Index Buffer Create Error !!!";
            // The vertices are already in place, so the build still succeeds and the surface is
            // drawn as points.
            return true;
        }
        void* ib = nullptr;
        if (m_pSurfaceIB->lock(0, int(mesh.indices.size() * 4), &ib, 0) && ib) {
            auto* idx = static_cast<std::uint32_t*>(ib);
            // Mirrored y: reversed winding keeps the faces outward.
            for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
                // A face 0, 1, 2 is stored as 2, 1, 0.
                idx[f] = mesh.indices[f + 2];
                idx[f + 1] = mesh.indices[f + 1];
                idx[f + 2] = mesh.indices[f];
            }
            m_pSurfaceIB->unlock();
            m_nTriangleCount = int(mesh.indices.size() / 3);
        }
    }
    return true;
}

// Packs the mesh into the 28-byte vertex layout. Everything is computed in the grid's own
// coordinates; y is negated only in the last loop, for positions and normals alike, which is why
// the caller reverses the winding.
std::vector<unsigned char> MarchingCubePoly::MakeSurfaceVertices(const MarchingCubeGrid& grid, const SurfaceMesh& mesh)
{
    const std::size_t nv = mesh.VertexCount();
    const float* P = mesh.positions.data();
    // Vertex normals from the field's gradient, a quarter cell either side:
    // smooth across the cells, where the faces' own normals are not. A flat
    // spot takes the sum of its faces' cross products instead.
    const float* cell = grid.GetCellSize();
    std::vector<float> normals(mesh.positions.size(), 0.0f);
    for (std::size_t v = 0; v < nv; ++v)
        grid.Gradient(&normals[v * 3], P + v * 3, 0.25f * cell[0], 0.25f * cell[1], 0.25f * cell[2]);
    // Recorded before any face is added: testing the normals inside the face loop would make a
    // flat vertex look settled after its first face and lose the others.
    std::vector<bool> gradientFound(nv);
    for (std::size_t v = 0; v < nv; ++v)
        gradientFound[v] = normals[v * 3] != 0.0f || normals[v * 3 + 1] != 0.0f || normals[v * 3 + 2] != 0.0f;
    for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
        const std::uint32_t a = mesh.indices[f], b = mesh.indices[f + 1], c = mesh.indices[f + 2];
        const gfx::Vec3 A(P[a * 3], P[a * 3 + 1], P[a * 3 + 2]), B(P[b * 3], P[b * 3 + 1], P[b * 3 + 2]),
            C(P[c * 3], P[c * 3 + 1], P[c * 3 + 2]);
        // The cross product is left unnormalised, so its length is twice the face's area and
        // larger faces weigh more in the sum.
        const gfx::Vec3 n = gfx::Vec3Cross(B - A, C - A);
        for (std::uint32_t v : {a, b, c}) {
            if (gradientFound[v])
                continue;
            normals[v * 3] += n.x;
            normals[v * 3 + 1] += n.y;
            normals[v * 3 + 2] += n.z;
        }
    }
    std::vector<unsigned char> out(nv * 28);
    for (std::size_t v = 0; v < nv; ++v) {
        const gfx::Vec3 n = gfx::Vec3Normalize({normals[v * 3], -normals[v * 3 + 1], normals[v * 3 + 2]});
        const float p[3] = {P[v * 3], -P[v * 3 + 1], P[v * 3 + 2]};
        const float nn[3] = {n.x, n.y, n.z};
        PutVertex(out.data() + v * 28, p, 0xFFFFFFFFu, nn);
    }
    return out;
}

// Maps a voxel value to an ARGB colour whose top byte is alpha. The tests run in ascending order,
// so each branch covers only what the earlier ones left. For example, 50 gives red 2 * 50 = 0x64,
// hence 0x1E640000, and 200 gives the grey 0x1E646464. Only 651 to 3000 is opaque; values up to
// -101 have zero alpha.
unsigned MarchingCubePoly::PointColour(int v)
{
    if (v < -600)
        return 0x00FF0000u;
    if (v <= -101)
        return 0x00646464u;
    if (v <= -51)
        return 0x1E640064u;
    if (v <= 0)
        return 0x1E000064u;
    if (v <= 15)
        return 0x1E006464u;
    if (v <= 30)
        return 0x1E646464u;
    if (v <= 60)
        return 0x1E000000u | (unsigned(2 * v) & 0xFF) << 16;
    if (v <= 99)
        return 0x1EFF0064u;
    if (v <= 300) {
        const unsigned c = unsigned(v - 100) & 0xFF;
        return 0x1E000000u | c << 16 | c << 8 | c;
    }
    if (v <= 650)
        return 0x1E0000FFu;
    if (v <= 3000)
        return 0xFFFFFFFFu;
    return 0x1E0000FFu;
}

// Makes one point for each sampled voxel of every second slice, coloured by value. The result is
// empty for an invalid source or when fewer than two sampled slices remain.
std::vector<unsigned char> MarchingCubePoly::MakePointSurface(const SurfaceSource& source, int step,
                                                              const float extent[3])
{
    std::vector<unsigned char> out;
    if (!source.IsValid())
        return out;
    // Keeps the divisions below from dividing by zero.
    step = std::max(1, step);
    int d[3];
    // Rounding down keeps every sample inside the volume: 5 voxels at step 2 give 2 samples, at
    // voxels 0 and 2.
    for (int a = 0; a < 3; ++a)
        d[a] = source.dims[a] / step;
    auto value = [&](int x, int y, int z) {
        // Voxels are stored x first, then rows, then slices. In a volume 4 wide and 4 high at step
        // 2, sample (1, 1, 1) is voxel 2 + 4 * (2 + 4 * 2) = 42.
        const int i = x * step + source.dims[0] * (y * step + source.dims[1] * z * step);
        return int(qint16(TextureValue(source.volume->GetVoxel(i), source.slope, source.intercept)));
    };
    // The same range that PointColour paints opaque white, so the points given a normal are the
    // opaque ones.
    auto bone = [](int v) { return v >= 651 && v <= 3000; };
    std::size_t count = 0;
    // This loop must visit the same slices as the filling loop below, or k would run past the
    // buffer. Five sampled slices give z = 0 and 2.
    for (int z = 0; z < d[2] - 1; z += 2)
        count += std::size_t(d[0]) * std::size_t(d[1]);
    out.assign(count * 28, 0);
    std::size_t k = 0;
    for (int z = 0; z < d[2] - 1; z += 2)
        for (int y = 0; y < d[1]; ++y)
            for (int x = 0; x < d[0]; ++x, ++k) {
                const int v = value(x, y, z);
                // x is centred on zero, while y and z fall as their index rises. With 4 samples
                // over an extent of 10, x takes -5, -2.5, 0, 2.5 and y takes 6, 3.5, 1, -1.5.
                const float p[3] = {float(x) / float(d[0]) * extent[0] - 0.5f * extent[0],
                                    1.0f - float(y) / float(d[1]) * extent[1] + 0.5f * extent[1],
                                    1.0f - float(z) / float(d[2]) * extent[2] + 0.4f * extent[2]};
                float n[3] = {0, 0, 0};
                if (bone(v)) {
                    // Adds up the grid offsets to the neighbours that are not bone, skipping those
                    // outside the volume. If only the nine neighbours at dx = 1 are not bone, the
                    // sum is (9, 0, 0); a voxel surrounded by bone keeps zero. The length is not
                    // normalised here.
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int X = x + dx, Y = y + dy, Z = z + dz;
                                if (X < 0 || Y < 0 || Z < 0 || X >= d[0] || Y >= d[1] || Z >= d[2])
                                    continue;
                                if (!bone(value(X, Y, Z))) {
                                    n[0] += float(dx);
                                    n[1] += float(dy);
                                    n[2] += float(dz);
                                }
                            }
                }
                PutVertex(out.data() + k * 28, p, PointColour(v), n);
            }
    return out;
}

// Uploads the volume as a point cloud. It creates no index buffer, so the triangle count stays
// zero and DrawVolumePoly takes its point branch.
bool MarchingCubePoly::BuildVolumePolygon()
{
    ReleaseBuffers();
    gfx::Device* dev = AppDevice();
    solvaneApp* app = GetApp();
    if (!dev || !app)
        return false;
    const std::vector<unsigned char> data =
        MakePointSurface(SurfaceSource::FromReader(*DcmtkVolumeReader::GetInstance()),
                         std::max(1, app->m_nSampleStep), app->m_volumeInfo.extent);
    // Empty data means no valid volume or too few slices; the upper limit is there because buffer
    // sizes are int.
    if (data.empty() || data.size() > std::size_t(INT32_MAX))
        return false;
    m_pSurfaceVB = dev->createVertexBuffer(int(data.size()));
    if (!m_pSurfaceVB) {
        qCDebug(lcProgram) << " Vertex Buffer Create Error !!!";
        return false;
    }
    m_pSurfaceDecl = dev->createVertexDeclaration(kSurfaceDecl);
    void* out = nullptr;
    if (m_pSurfaceVB->lock(0, int(data.size()), &out, gfx::LOCK_DISCARD) && out) {
        std::memcpy(out, data.data(), data.size());
        m_pSurfaceVB->unlock();
    }
    m_nVertexCount = int(data.size() / 28);
    return true;
}

// Draws the box from BuildRayVolume with pass 6 of the technique currently set on the effect. It
// sets no technique or parameters itself, so the caller must do so first. Without a box it does
// nothing and still returns true.
bool MarchingCubePoly::DrawRayVolume(gfx::Effect* effect)
{
    gfx::Device* dev = AppDevice();
    if (!m_pBoxVB || !effect || !dev)
        return true;
    effect->begin(nullptr, 0);
    effect->beginPass(6);
    dev->setVertexDeclaration(m_pBoxDecl.get());
    dev->setStreamSource(0, m_pBoxVB.get(), 0, 24);
    // 12 triangles are the 36 vertices of MakeBoxVertices, each six floats or 24 bytes, as the
    // stride above says.
    dev->drawPrimitive(gfx::PT_TRIANGLELIST, 0, 12);
    effect->endPass();
    effect->end();
    return true;
}

bool MarchingCubePoly::BuildVolumeNormal()
{
    ReleaseBuffers();
    gfx::Device* dev = AppDevice();
    solvaneApp* app = GetApp();
    if (!dev || !app)
        return false;
    const int* d = app->m_volumeInfo.dims;
    // A volume with a zero or negative dimension gets no texture and takes the same failure path
    // as a failed creation.
    m_pNormalVolume = d[0] > 0 && d[1] > 0 && d[2] > 0
                          ? dev->createVolumeTexture(d[0], d[1], d[2], gfx::FMT_A8R8G8B8)
                          : nullptr;
    if (!m_pNormalVolume) {
        qCDebug(lcProgram) << "error";
        return false;
    }
    gfx::LockedBox box;
    if (!m_pNormalVolume->lockBox(&box, gfx::LOCK_DISCARD) || !box.bits) {
        qCDebug(lcProgram) << "error";
        // A texture that could not be locked is dropped, so m_pNormalVolume is set only after a
        // successful build.
        m_pNormalVolume.reset();
        return false;
    }
    std::memset(box.bits, 0, 4);
    m_pNormalVolume->unlockBox();
    return true;
}

// Returns the 36 vertices of a cube from -5 to 5 on each axis, as position followed by texture
// coordinate.
std::vector<float> MarchingCubePoly::MakeBoxVertices()
{
    // Signs of x, y, z of the six vertices of each face, two triangles a face.
    static const signed char faces[6][6][3] = {
        {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
        {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}}};
    std::vector<float> v;
    v.reserve(36 * 6);
    for (const auto& face : faces)
        for (const auto& s : face) {
            for (int a = 0; a < 3; ++a)
                v.push_back(5.0f * float(s[a]));
            // Maps -5 to 0 and 5 to 1, so the texture spans the cube exactly: the corner with
            // signs (-1, 1, -1) lies at (-5, 5, -5) and gets (0, 1, 0).
            for (int a = 0; a < 3; ++a)
                v.push_back((5.0f * float(s[a]) + 5.0f) / 10.0f);
        }
    return v;
}

// Uploads the proxy box for DrawRayVolume. It needs only the device, not a loaded volume, because
// the box has a fixed size.
bool MarchingCubePoly::BuildRayVolume()
{
    ReleaseBuffers();
    gfx::Device* dev = AppDevice();
    if (!dev)
        return false;
    const std::vector<float> v = MakeBoxVertices();
    m_pBoxVB = dev->createVertexBuffer(int(v.size() * sizeof(float)));
    if (!m_pBoxVB) {
        qCDebug(lcProgram) << " Vertex Buffer Create Error !!!";
        return false;
    }
    // The offsets follow the order in which MakeBoxVertices writes its floats: three for the
    // position, then three for the texture coordinate from byte 12.
    m_pBoxDecl = dev->createVertexDeclaration(
        {{0, gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_POSITION, 0}, {12, gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_TEXCOORD, 0}});
    void* out = nullptr;
    if (m_pBoxVB->lock(0, int(v.size() * sizeof(float)), &out, gfx::LOCK_DISCARD) && out) {
        std::memcpy(out, v.data(), v.size() * sizeof(float));
        m_pBoxVB->unlock();
    }
    return true;
}

} // namespace solvane
