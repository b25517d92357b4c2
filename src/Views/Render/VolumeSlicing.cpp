#include "Views/Render/VolumeSlicing.h"

#include "Views/Render/VolumeBlockRanges.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

using gfx::Matrix;
using gfx::Vec3;
using gfx::Vec4;

const SliceEdge SliceEdgeTable[12] = {
    {0, {0, 0}, {0, 1}}, {0, {0, 1}, {4, 5}}, {0, {1, 0}, {2, 3}}, {0, {1, 1}, {6, 7}},
    {1, {0, 0}, {0, 2}}, {1, {0, 1}, {4, 6}}, {1, {1, 0}, {1, 3}}, {1, {1, 1}, {5, 7}},
    {2, {0, 0}, {0, 4}}, {2, {0, 1}, {2, 6}}, {2, {1, 0}, {1, 5}}, {2, {1, 1}, {3, 7}},
};

namespace {

// The two cube faces an edge lies on, as axis * 2 + coordinate.
void edgeFaces(int edge, int faces[2])
{
    const SliceEdge& e = SliceEdgeTable[edge];
    int k = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (axis != e.axis) {
            faces[k] = axis * 2 + int(e.fixed[k]);
            ++k;
        }
}

bool shareFace(int a, int b)
{
    int fa[2], fb[2];
    edgeFaces(a, fa);
    edgeFaces(b, fb);
    return fa[0] == fb[0] || fa[0] == fb[1] || fa[1] == fb[0] || fa[1] == fb[1];
}

// The corner masks a plane can cut off: every split of the corners by
// w . c < t. Small integer weights reach all threshold functions of three
// inputs.
std::set<int> planeMasks()
{
    std::set<int> masks;
    for (int wx = -3; wx <= 3; ++wx)
        for (int wy = -3; wy <= 3; ++wy)
            for (int wz = -3; wz <= 3; ++wz)
                for (int t2 = -21; t2 <= 21; t2 += 2) {
                    int mask = 0;
                    for (int c = 0; c < 8; ++c)
                        if (2 * (wx * (c & 1) + wy * ((c >> 1) & 1) + wz * ((c >> 2) & 1)) < t2)
                            mask |= 1 << c;
                    masks.insert(mask);
                }
    return masks;
}

std::array<SliceCaseRow, 256> buildCaseTable()
{
    std::array<SliceCaseRow, 256> table;
    for (SliceCaseRow& row : table)
        row.fill(-1);
    for (int mask : planeMasks()) {
        std::vector<int> cut;
        for (int e = 0; e < 12; ++e) {
            const SliceEdge& edge = SliceEdgeTable[e];
            if (((mask >> edge.corners[0]) & 1) != ((mask >> edge.corners[1]) & 1))
                cut.push_back(e);
        }
        if (cut.empty())
            continue;
        // Walk around the polygon: each cut face holds exactly two cut edges.
        std::vector<int> order{cut.front()};
        std::vector<bool> used(cut.size(), false);
        used[0] = true;
        while (order.size() < cut.size()) {
            size_t next = 0;
            while (next < cut.size() && (used[next] || !shareFace(order.back(), cut[next])))
                ++next;
            if (next == cut.size())
                break;
            used[next] = true;
            order.push_back(cut[next]);
        }
        for (size_t i = 0; i < order.size() && i < 7; ++i)
            table[size_t(mask)][i] = order[i];
    }
    return table;
}

} // namespace

const std::array<SliceCaseRow, 256>& SliceCaseTable()
{
    static const std::array<SliceCaseRow, 256> table = buildCaseTable();
    return table;
}

Vec3* SlicePlaneEdgePoint(Vec3* out, const float depth[8], float planeDepth, int edge)
{
    if (edge < 0 || edge > 11) {
        *out = Vec3(0, 0, 0);
        return out;
    }
    const SliceEdge& e = SliceEdgeTable[edge];
    const float d0 = depth[e.corners[0]], d1 = depth[e.corners[1]];
    const float t = (planeDepth - d0) / (d1 - d0);
    float p[3];
    int k = 0;
    for (int axis = 0; axis < 3; ++axis)
        p[axis] = axis == e.axis ? t : e.fixed[k++];
    *out = Vec3(p[0], p[1], p[2]);
    return out;
}

void SliceCornerDepths(const Matrix& m, float depth[8])
{
    for (int c = 0; c < 8; ++c) {
        const float x = float(c & 1), y = float((c >> 1) & 1), z = float((c >> 2) & 1);
        depth[c] = x * m._13 + y * m._23 + z * m._33 + m._43;
    }
}

int BuildSlicePolygon(const float depth[8], float planeDepth, const Vec3& extent, bool flipY,
                      SlicePolygonVertex out[kMaxSlicePolygonVertices])
{
    int mask = 0;
    for (int c = 0; c < 8; ++c)
        if (depth[c] < planeDepth)
            mask |= 1 << c;
    const SliceCaseRow& row = SliceCaseTable()[size_t(mask)];
    int k = 0;
    for (; k < kMaxSlicePolygonVertices && row[size_t(k)] >= 0; ++k) {
        Vec3 q;
        SlicePlaneEdgePoint(&q, depth, planeDepth, row[size_t(k)]);
        SlicePolygonVertex& v = out[k];
        v.position = Vec3((q.x - 0.5f) * extent.x, (q.y - 0.5f) * extent.y, (q.z - 0.5f) * extent.z);
        v.tex = flipY ? Vec3(q.x, 1.0f - q.y, q.z) : q;
        v.normal = v.tex;
    }
    return k;
}

int SweepSlicePolygons(const Matrix& depthMatrix, float divisor, const Vec3& extent, bool flipY,
                       const SlicePolygonVisitor& visit)
{
    if (divisor < 0)
        return 0;
    float depth[8];
    SliceCornerDepths(depthMatrix, depth);
    const float dmin = *std::min_element(depth, depth + 8);
    const float dmax = *std::max_element(depth, depth + 8);
    const float step = (dmax - dmin) / divisor;
    int drawn = 0;
    SlicePolygonVertex polygon[kMaxSlicePolygonVertices];
    for (float r = dmin; r < dmax;) {
        const float d = dmax - (r - dmin);
        const int k = BuildSlicePolygon(depth, d, extent, flipY, polygon);
        if (k >= 3) {
            visit(polygon, k);
            ++drawn;
        }
        const float next = r + step;
        if (!(next > r)) // a step too small to move on would never end
            break;
        r = next;
    }
    return drawn;
}

namespace {

Vec4 rangeVector(float low, float high, float k = 1.0f)
{
    return Vec4(low, high, k / (high - low), 0.0f);
}

// A cut range no value lies outside. Pass 6 reads the cut range and effect
// parameters persist: a member that cuts nothing still sets it, or the cut the
// measure or sculpted view left would hollow its slabs.
Vec4 noCutVector()
{
    return Vec4(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f, 0.0f);
}

// Texture, colour lookup, opacity and extent that every member sets.
void setVolumeInputs(gfx::Effect* effect, gfx::BaseTexture* volume, int tfIndex)
{
    solvaneApp* app = GetApp();
    effect->setTexture("TexVolume", volume);
    effect->setTexture("TexLegend", app->GetTFTexture(tfIndex));
    effect->setFloat("fWidth", app->m_volumeInfo.extent[0]);
    effect->setFloat("fHeight", app->m_volumeInfo.extent[1]);
    effect->setFloat("fDepth", app->m_volumeInfo.extent[2]);
}

// A polygon wholly on the negative side of one of the planes.
bool OutsideAny(const SlicePolygonVertex* v, int k, const gfx::Plane* planes, int count)
{
    for (int p = 0; p < count; ++p) {
        bool inside = false;
        for (int i = 0; i < k && !inside; ++i)
            inside = gfx::PlaneDotCoord(planes[p], v[i].position) >= 0.0f;
        if (!inside)
            return true;
    }
    return false;
}

void drawSlices(gfx::Effect* effect, const Matrix& depthMatrix, float divisor, int pass, bool flipY,
                const gfx::Plane* keep = nullptr, int keepCount = 0)
{
    solvaneApp* app = GetApp();
    gfx::Device* device = app->m_pDevice.get();
    device->setFVF(kSlicePolygonFvf);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    const Vec3 extent(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    SweepSlicePolygons(depthMatrix, divisor, extent, flipY, [&](const SlicePolygonVertex* v, int k) {
        if (keepCount > 0 && OutsideAny(v, k, keep, keepCount))
            return;
        effect->begin(nullptr, 0);
        effect->beginPass(pass);
        device->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, k - 2, v, int(sizeof(SlicePolygonVertex)));
        effect->endPass();
        effect->end();
    });
}

bool canDraw(const gfx::Effect* effect)
{
    return effect && GetApp() && GetApp()->m_pDevice;
}

constexpr int kBonePreset = 3;
constexpr int kRayBlock = kVolumeRangeBlock;
constexpr int kRayCell = 2; // blocks a side of the cells projected to find the pixels that cast rays
constexpr int kRayTile = 16; // pixels a side of those pixels' tiles
constexpr int kReducedMinSize = 64; // smaller views draw the drag frame at full size
// The drag frame's half-size rays lie in cells, each at the corner of a
// kAtlasStride square of its target: the renderer shares a frame among its
// threads by such squares, where a compact half-size picture of a view of
// usual size would leave most threads idle while one casts the rays through
// the bone. The cells are as large as keeps at least kAtlasSquares squares
// (16 to 64 rays a side: the target holds up to 16 times the rays' pixels);
// the squares' rest is never drawn or read.
constexpr int kAtlasSquares = 256;
constexpr int kAtlasStride = 64;

int atlasCell(int rw, int rh)
{
    for (int cell : {kAtlasStride, kAtlasStride / 2})
        if (((rw + cell - 1) / cell) * ((rh + cell - 1) / cell) >= kAtlasSquares)
            return cell;
    return kAtlasStride / 4;
}

} // namespace

namespace {

// Inputs of both lit renderers; returns the plane count divisor.
float setLitInputs(gfx::Effect* effect, const Matrix* world, const Matrix* view, const Matrix* proj,
                   float sliceCount, float alpha)
{
    solvaneApp* app = GetApp();
    setVolumeInputs(effect, app->m_pVolumeTexture.get(), app->m_nTFPreset);
    effect->setFloat("fVolumeAlpha", alpha);
    effect->setVector("Range", rangeVector(app->m_fRange[0], app->m_fRange[1]));
    effect->setVector("CutRange", rangeVector(app->m_fCutRange[0], app->m_fCutRange[1]));
    effect->setMatrix("matWorld", *world);
    effect->setMatrix("matView", *view);
    effect->setMatrix("matProj", *proj);

    const Matrix worldView = gfx::MatrixMultiply(*world, *view);
    Matrix invWorldView;
    gfx::MatrixInverse(&invWorldView, nullptr, worldView);
    effect->setMatrix("matInvWVP", invWorldView);
    effect->setVector("vecEye", Vec4(invWorldView._41, invWorldView._42, invWorldView._43, 1.0f));
    Matrix invWorld;
    gfx::MatrixInverse(&invWorld, nullptr, *world);
    effect->setVector("vecLight", gfx::Vec4Normalize(gfx::Vec4Transform(Vec4(1, 1, 1, 1), invWorld)));

    float divisor = sliceCount;
    if (app->m_nTFPreset == kBonePreset) {
        app->m_pDevice->setRenderState(gfx::RS_LIGHTING, 1);
        const Vec3 dir = gfx::Vec3Normalize(Vec3(-10, -1, 0));
        const float light[7] = {1, 1, 1, 1, dir.x, dir.y, dir.z};
        const float material[4] = {0.6f, 0.7f, 0.7f, 0.0f};
        effect->setValue("light", light, int(sizeof(light)));
        effect->setValue("material", material, int(sizeof(material)));
        effect->setValue("ambientLight", material, int(sizeof(material)));
        effect->setBool("bBonePreset", true);
        divisor = 2 * sliceCount;
    } else {
        effect->setBool("bBonePreset", false);
    }
    return divisor;
}

} // namespace

// Per-block value range of the study, the occupancy built from it for the
// current inputs, and the depth copy of the target.
struct VolumeRayCache
{
    // Value range per block of kRayBlock voxels, of the volume texture's
    // current content: kept by the upload, else read back once.
    VolumeBlockRanges ranges;
    quint64 readBackTried = 0; // the content version last read back: a failed read is not tried again
    quint64 deviceGeneration = 0;
    std::unique_ptr<gfx::VolumeTexture> occupancy;
    QByteArray occupancyKey;
    // Cells of kRayCell blocks a side holding a block that can show, as cell
    // indices: what the rays can meet, projected each frame.
    std::vector<std::array<quint16, 3>> shownCells;
    std::unique_ptr<gfx::Texture2D> depth;
    // The legend the blocks are classified by (RayVisibleLegend of the current one).
    std::unique_ptr<gfx::Texture2D> visibleLegend;
    std::vector<quint32> visibleEntries;
    // The drag frame's rays of half the view's size, laid out in cells, and
    // the off-screen chain that draws them into it; the texture is declared
    // first to outlive the chain.
    std::unique_ptr<gfx::Texture2D> reducedColor;
    std::unique_ptr<gfx::SwapChain> reduced;
    quint64 reducedGeneration = 0;
};

void KeepVolumeBlockRanges(solvaneApp& app, VolumeBlockRanges ranges)
{
    if (!app.m_pVolumeRayCache)
        app.m_pVolumeRayCache = std::make_shared<VolumeRayCache>();
    VolumeRayCache& cache = *app.m_pVolumeRayCache;
    cache.ranges = std::move(ranges);
    cache.occupancyKey.clear(); // classified again for the new content
}

const VolumeBlockRanges* KeptVolumeBlockRanges(const solvaneApp& app)
{
    return app.m_pVolumeRayCache ? &app.m_pVolumeRayCache->ranges : nullptr;
}

float LowestVisibleValue(const quint32* legend, int count, const Vec4& range, const Vec4& cutRange)
{
    const bool cut = cutRange.z != 0.0f;
    const float floor = cut ? cutRange.x : range.x;
    if (!legend || count <= 0 || !(range.z > 0.0f))
        return floor;
    for (int i = 0; i < count; ++i) {
        if ((legend[i] >> 24) < 16)
            continue;
        // The lowest value whose lookup reaches this entry (the texture is
        // sampled linearly between entry centres).
        const float v = range.x + (float(i) - 0.5f) / float(count) / range.z;
        if (cut && v > cutRange.y)
            break;
        return std::max(v, floor);
    }
    return floor;
}

float VisibleSurfaceThreshold()
{
    solvaneApp* app = GetApp();
    if (!app)
        return 0.0f;
    const Vec4 range = rangeVector(app->m_fRange[0], app->m_fRange[1]);
    const Vec4 cut = rangeVector(app->m_fCutRange[0], app->m_fCutRange[1]);
    gfx::Texture2D* legend = app->GetTFTexture(app->m_nTFPreset);
    gfx::LockedRect lr;
    if (!legend || legend->width() <= 0 || !legend->lockRect(&lr, gfx::LOCK_READONLY) || !lr.bits)
        return app->m_fCutRange[0];
    std::vector<quint32> entries(size_t(legend->width()));
    std::memcpy(entries.data(), lr.bits, entries.size() * sizeof(quint32));
    legend->unlockRect();
    return LowestVisibleValue(entries.data(), int(entries.size()), range, cut);
}

std::vector<quint8> RayBlockOccupancy(const std::vector<float>& minMax, const quint32* legend, int count,
                                      const Vec4& range, const Vec4& cutRange)
{
    std::vector<quint8> out(minMax.size() / 2);
    if (!legend || count <= 0)
        return out;
    // Legend entries with some opacity, counted up to each index.
    std::vector<int> visibleUpTo(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        visibleUpTo[size_t(i) + 1] = visibleUpTo[size_t(i)] + ((legend[i] >> 24) != 0 ? 1 : 0);
    // The entries a value reads: the texture is sampled linearly between entry centres.
    auto entry = [&](float v, bool upper) {
        const float u = std::clamp((v - range.x) * range.z, 0.0f, 1.0f) * float(count) - 0.5f;
        const int i = upper ? int(std::ceil(u)) : int(std::floor(u));
        return std::clamp(i, 0, count - 1);
    };
    for (size_t b = 0; b < out.size(); ++b) {
        float lo = minMax[2 * b], hi = minMax[2 * b + 1];
        if (cutRange.z != 0.0f) {
            lo = std::max(lo, cutRange.x);
            hi = std::min(hi, cutRange.y);
            if (lo > hi)
                continue;
        }
        const int i0 = entry(lo, false), i1 = entry(hi, true);
        out[b] = visibleUpTo[size_t(i1) + 1] - visibleUpTo[size_t(i0)] > 0 ? 1 : 0;
    }
    return out;
}

std::vector<quint32> RayVisibleLegend(const quint32* legend, int count, float alpha)
{
    std::vector<quint32> out;
    if (legend && count > 0)
        out.assign(legend, legend + count);
    for (quint32& e : out)
        if (!(float(e >> 24) * alpha >= 0.5f))
            e &= 0x00FFFFFFu;
    return out;
}

std::vector<quint8> RayBlockDistances(const std::vector<quint8>& occupancy, int bx, int by, int bz)
{
    std::vector<quint8> d(occupancy.size(), 0);
    if (bx <= 0 || by <= 0 || bz <= 0 || occupancy.size() != size_t(bx) * by * bz)
        return d;
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = occupancy[i] ? 0 : 255;
    const auto index = [&](int x, int y, int z) { return (size_t(z) * by + y) * bx + x; };
    // Two sweeps over the 26 neighbours, each taking the half already swept,
    // give the exact chessboard distance.
    const auto sweep = [&](int sign) {
        const int n = bx * by * bz;
        for (int k = 0; k < n; ++k) {
            const int c = sign > 0 ? k : n - 1 - k;
            const int x = c % bx, y = (c / bx) % by, z = c / (bx * by);
            quint8& v = d[size_t(c)];
            if (v == 0)
                continue;
            int best = v;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Only neighbours before this block in the sweep's order.
                        const int order = dz != 0 ? dz : dy != 0 ? dy : dx;
                        if (order * sign >= 0)
                            continue;
                        const int nx = x + dx, ny = y + dy, nz = z + dz;
                        if (nx < 0 || ny < 0 || nz < 0 || nx >= bx || ny >= by || nz >= bz)
                            continue;
                        best = std::min(best, d[index(nx, ny, nz)] + 1);
                    }
            v = quint8(std::min(best, 255));
        }
    };
    sweep(1);
    sweep(-1);
    return d;
}

namespace {

// The block occupancy for the current legend and ranges; null when the grid can't be had.
gfx::VolumeTexture* occupancyTexture(VolumeRayCache& cache, gfx::Device& device, gfx::VolumeTexture& volume,
                                     gfx::Texture2D* legend, const Vec4& range, const Vec4& cutRange)
{
    if (cache.ranges.contentVersion != volume.contentVersion()) {
        // A texture made without its ranges (filled directly): read back once.
        cache.ranges = VolumeBlockRanges();
        if (cache.readBackTried == volume.contentVersion())
            return nullptr;
        cache.readBackTried = volume.contentVersion();
        if (!ReadVolumeBlockRanges(volume, &cache.ranges))
            return nullptr;
    }
    if (cache.deviceGeneration != device.generation()) {
        cache.occupancy.reset();
        cache.occupancyKey.clear();
        cache.deviceGeneration = device.generation();
    }
    if (cache.ranges.minMax.empty() || !legend || legend->width() <= 0)
        return nullptr;
    gfx::LockedRect lr;
    if (!legend->lockRect(&lr, gfx::LOCK_READONLY))
        return nullptr;
    if (!lr.bits) {
        legend->unlockRect();
        return nullptr;
    }
    // The whole row: the program's tables have one entry per editor column.
    const int count = legend->width();
    QByteArray key(static_cast<const char*>(lr.bits), count * int(sizeof(quint32)));
    legend->unlockRect();
    key.append(reinterpret_cast<const char*>(&range), int(sizeof(range)));
    key.append(reinterpret_cast<const char*>(&cutRange), int(sizeof(cutRange)));
    key.append(reinterpret_cast<const char*>(&cache.ranges.contentVersion), int(sizeof(quint64)));
    if (cache.occupancy && key == cache.occupancyKey)
        return cache.occupancy.get();
    const int bx = cache.ranges.blocks[0], by = cache.ranges.blocks[1], bz = cache.ranges.blocks[2];
    const std::vector<quint8> shows =
        RayBlockOccupancy(cache.ranges.minMax, reinterpret_cast<const quint32*>(key.constData()), count, range, cutRange);
    const std::vector<quint8> distances = RayBlockDistances(shows, bx, by, bz);
    cache.shownCells.clear();
    const int cx = (bx + kRayCell - 1) / kRayCell, cy = (by + kRayCell - 1) / kRayCell;
    std::vector<quint8> cellShows(size_t(cx) * cy * size_t((bz + kRayCell - 1) / kRayCell), 0);
    for (int z = 0; z < bz; ++z)
        for (int y = 0; y < by; ++y)
            for (int x = 0; x < bx; ++x)
                if (shows[(size_t(z) * by + y) * bx + x]) {
                    quint8& c = cellShows[(size_t(z / kRayCell) * cy + y / kRayCell) * cx + x / kRayCell];
                    if (!c)
                        cache.shownCells.push_back({quint16(x / kRayCell), quint16(y / kRayCell), quint16(z / kRayCell)});
                    c = 1;
                }
    // A study of another size needs another grid.
    if (cache.occupancy && (cache.occupancy->width() != bx || cache.occupancy->height() != by ||
                            cache.occupancy->depth() != bz))
        cache.occupancy.reset();
    if (!cache.occupancy)
        cache.occupancy = device.createVolumeTexture(bx, by, bz, gfx::FMT_R32F);
    if (!cache.occupancy)
        return nullptr;
    std::vector<float> texels(distances.begin(), distances.end());
    if (!cache.occupancy->writeSlices(0, bz, texels.data())) {
        cache.occupancy.reset();
        return nullptr;
    }
    cache.occupancyKey = key;
    return cache.occupancy.get();
}

// The current legend with what the rays drop at alpha cleared, kept in the
// cache; the legend itself when no copy can be had (then faint blocks are
// walked, not skipped: slower, the same picture).
gfx::Texture2D* raysLegend(VolumeRayCache& cache, gfx::Device& device, gfx::Texture2D* legend, float alpha)
{
    gfx::LockedRect lr;
    if (!legend || legend->width() <= 0 || !legend->lockRect(&lr, gfx::LOCK_READONLY))
        return legend;
    const std::vector<quint32> entries =
        lr.bits ? RayVisibleLegend(static_cast<const quint32*>(lr.bits), legend->width(), alpha) : std::vector<quint32>();
    legend->unlockRect();
    if (entries.empty())
        return legend;
    const bool live = cache.visibleLegend && device.isLiveTexture(cache.visibleLegend.get()) &&
                      cache.visibleLegend->width() == legend->width();
    if (live && entries == cache.visibleEntries)
        return cache.visibleLegend.get();
    if (!live)
        cache.visibleLegend = device.createTexture(legend->width(), 1, gfx::FMT_A8R8G8B8);
    gfx::LockedRect out;
    if (!cache.visibleLegend || !cache.visibleLegend->lockRect(&out, 0) || !out.bits) {
        cache.visibleLegend.reset();
        return legend;
    }
    std::memcpy(out.bits, entries.data(), entries.size() * sizeof(quint32));
    if (!cache.visibleLegend->unlockRect()) {
        cache.visibleLegend.reset();
        return legend;
    }
    cache.visibleEntries = entries;
    return cache.visibleLegend.get();
}

// The off-screen target of the drag frame's rays for a w x h view target:
// half the width and height, laid out in cells (atlasCell); null where the
// frame is cast at full size: a recording device, a viewport that is not the
// whole target, a small view.
gfx::Surface* reducedTarget(VolumeRayCache& cache, gfx::Device& device, gfx::Surface* target, int w, int h)
{
    if (device.isRecording() || !target || w < kReducedMinSize || h < kReducedMinSize)
        return nullptr;
    const gfx::SurfaceDesc desc = target->desc();
    if (desc.width != w || desc.height != h)
        return nullptr;
    const int rw = (w + 1) / 2, rh = (h + 1) / 2;
    const int cell = atlasCell(rw, rh);
    const int aw = (rw + cell - 1) / cell * kAtlasStride, ah = (rh + cell - 1) / cell * kAtlasStride;
    const bool kept = cache.reduced && cache.reducedColor && cache.reducedGeneration == device.generation() &&
                      device.isLiveTexture(cache.reducedColor.get()) && cache.reduced->width() == aw &&
                      cache.reduced->height() == ah;
    if (!kept) {
        cache.reduced.reset();
        cache.reducedColor.reset();
        cache.reducedGeneration = device.generation();
        cache.reducedColor = device.createTexture(aw, ah, gfx::FMT_A8R8G8B8);
        if (cache.reducedColor)
            cache.reduced = device.createTextureSwapChain(cache.reducedColor.get());
        if (!cache.reduced) {
            cache.reducedColor.reset();
            return nullptr;
        }
    }
    return cache.reduced->getBackBuffer(0);
}

// The tiles (kRayTile a side) of a w x h target onto which some cell that can
// show projects (unitToClip takes unit-cube points to clip space), a tile's
// flag by row. A ray outside them meets only what cannot show: its pixel need
// not run at all. False when the projection can't tell (a cell behind the
// eye): then every pixel casts.
bool coveredTiles(const VolumeRayCache& cache, const Matrix& unitToClip, const int voxels[3], int w, int h,
                  std::vector<quint8>* covered)
{
    covered->clear();
    if (w <= 0 || h <= 0 || voxels[0] <= 0 || voxels[1] <= 0 || voxels[2] <= 0)
        return false;
    const int tx = (w + kRayTile - 1) / kRayTile, ty = (h + kRayTile - 1) / kRayTile;
    covered->assign(size_t(tx) * ty, 0);
    const float cell = float(kRayBlock * kRayCell);
    for (const std::array<quint16, 3>& c : cache.shownCells) {
        float x0 = std::numeric_limits<float>::max(), y0 = x0;
        float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
        for (int k = 0; k < 8; ++k) {
            const Vec3 q(std::min(1.0f, float(c[0] + (k & 1)) * cell / float(voxels[0])),
                         std::min(1.0f, float(c[1] + ((k >> 1) & 1)) * cell / float(voxels[1])),
                         std::min(1.0f, float(c[2] + ((k >> 2) & 1)) * cell / float(voxels[2])));
            const Vec4 p = gfx::Vec3Transform(q, unitToClip);
            if (!(p.w > 1e-6f)) {
                covered->clear();
                return false;
            }
            const float px = (p.x / p.w + 1.0f) * 0.5f * float(w), py = (1.0f - p.y / p.w) * 0.5f * float(h);
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        // Two pixels more: pixel centres lie half a pixel off the tile edges.
        const float lim = float(std::max(tx, ty) + 1);
        const int c0 = int(std::clamp(std::floor((x0 - 2.0f) / kRayTile), 0.0f, lim));
        const int c1 = int(std::clamp(std::floor((x1 + 2.0f) / kRayTile), -1.0f, float(tx - 1)));
        const int r0 = int(std::clamp(std::floor((y0 - 2.0f) / kRayTile), 0.0f, lim));
        const int r1 = int(std::clamp(std::floor((y1 + 2.0f) / kRayTile), -1.0f, float(ty - 1)));
        if (c0 > c1 || r0 > r1) // off the target
            continue;
        for (int r = r0; r <= r1; ++r)
            std::fill(covered->begin() + std::ptrdiff_t(size_t(r) * tx + c0),
                      covered->begin() + std::ptrdiff_t(size_t(r) * tx + c1 + 1), quint8(1));
    }
    return true;
}

// The covered tiles of a w x h target as clip-space quads of two triangles,
// a row's neighbouring tiles merged.
void tileQuads(const std::vector<quint8>& covered, int w, int h, std::vector<Vec3>* quads)
{
    quads->clear();
    const int tx = (w + kRayTile - 1) / kRayTile, ty = (h + kRayTile - 1) / kRayTile;
    const auto clipX = [&](int col) { return std::min(1.0f, -1.0f + 2.0f * float(col * kRayTile) / float(w)); };
    const auto clipY = [&](int row) { return std::max(-1.0f, 1.0f - 2.0f * float(row * kRayTile) / float(h)); };
    for (int r = 0; r < ty; ++r)
        for (int c = 0; c < tx;) {
            if (!covered[size_t(r) * tx + c]) {
                ++c;
                continue;
            }
            int e = c;
            while (e < tx && covered[size_t(r) * tx + e])
                ++e;
            const float xa = clipX(c), xb = clipX(e), ya = clipY(r), yb = clipY(r + 1);
            for (const Vec3& v : {Vec3(xa, ya, 0), Vec3(xb, ya, 0), Vec3(xb, yb, 0), Vec3(xa, ya, 0), Vec3(xb, yb, 0),
                                  Vec3(xa, yb, 0)})
                quads->push_back(v);
            c = e;
        }
}

// The tiles of the w x h target that read the covered tiles of the rw x rh
// half-size picture when it is scaled up: each full-size pixel filters the
// two nearest half-size ones a side, so a tile's reach grows by a few pixels.
std::vector<quint8> scaledTiles(const std::vector<quint8>& covered, int rw, int rh, int w, int h)
{
    const int rtx = (rw + kRayTile - 1) / kRayTile, rty = (rh + kRayTile - 1) / kRayTile;
    const int tx = (w + kRayTile - 1) / kRayTile, ty = (h + kRayTile - 1) / kRayTile;
    std::vector<quint8> out(size_t(tx) * ty, 0);
    const auto span = [](int tile, int reduced, int full, int tiles, int* lo, int* hi) {
        const float scale = float(full) / float(reduced);
        *lo = std::max(0, int(std::floor((float(tile * kRayTile) - 1.0f) * scale - 2.0f)) / kRayTile);
        *hi = std::min(tiles - 1, int(std::ceil((float((tile + 1) * kRayTile) + 1.0f) * scale + 2.0f)) / kRayTile);
    };
    for (int r = 0; r < rty; ++r)
        for (int c = 0; c < rtx; ++c) {
            if (!covered[size_t(r) * rtx + c])
                continue;
            int c0, c1, r0, r1;
            span(c, rw, w, tx, &c0, &c1);
            span(r, rh, h, ty, &r0, &r1);
            for (int y = r0; y <= r1; ++y)
                std::fill(out.begin() + std::ptrdiff_t(size_t(y) * tx + c0),
                          out.begin() + std::ptrdiff_t(size_t(y) * tx + c1 + 1), quint8(1));
        }
    return out;
}

// A vertex of the drag frame's ray quads in its cells: the target's clip
// position, how far the cell lies, in pixels, from where its rays stand in
// the half-size picture, and whether rays are cast (1) or the tile is clear (2).
struct AtlasVertex
{
    float x, y, z, shiftX, shiftY, kind;
};

// Every tile of the rw x rh half-size picture where it lies in the cells of
// the aw x ah target, one quad each: those outside covered are only cleared.
void atlasQuads(const std::vector<quint8>* covered, int rw, int rh, int aw, int ah, std::vector<AtlasVertex>* quads)
{
    static_assert(kAtlasStride % (4 * kRayTile) == 0, "every cell holds whole tiles");
    quads->clear();
    const int tx = (rw + kRayTile - 1) / kRayTile;
    const int cell = atlasCell(rw, rh), gap = kAtlasStride - cell;
    for (int y = 0; y < rh; y += kRayTile)
        for (int x = 0; x < rw; x += kRayTile) {
            const bool cast = !covered || (*covered)[size_t(y / kRayTile) * tx + x / kRayTile];
            const float sx = float(x / cell * gap), sy = float(y / cell * gap);
            const float x0 = float(x) + sx, x1 = float(std::min(x + kRayTile, rw)) + sx;
            const float y0 = float(y) + sy, y1 = float(std::min(y + kRayTile, rh)) + sy;
            const float xa = -1.0f + 2.0f * x0 / float(aw), xb = -1.0f + 2.0f * x1 / float(aw);
            const float ya = 1.0f - 2.0f * y0 / float(ah), yb = 1.0f - 2.0f * y1 / float(ah);
            const float k = cast ? 1.0f : 2.0f;
            for (const AtlasVertex& v : {AtlasVertex{xa, ya, 0, sx, sy, k}, AtlasVertex{xb, ya, 0, sx, sy, k},
                                         AtlasVertex{xb, yb, 0, sx, sy, k}, AtlasVertex{xa, ya, 0, sx, sy, k},
                                         AtlasVertex{xb, yb, 0, sx, sy, k}, AtlasVertex{xa, yb, 0, sx, sy, k}})
                quads->push_back(v);
        }
}

// The sweep's planes as the slicing would draw them: farthest depth, spacing and count.
struct SweepPlanes
{
    float far = 0, spacing = 0;
    int count = 0;
};

SweepPlanes sweepPlanes(const Matrix& depthMatrix, float divisor)
{
    float depth[8];
    SliceCornerDepths(depthMatrix, depth);
    const float dmin = *std::min_element(depth, depth + 8);
    const float dmax = *std::max_element(depth, depth + 8);
    SweepPlanes s;
    s.far = dmax;
    s.spacing = (dmax - dmin) / divisor;
    if (!(divisor > 0) || !(s.spacing > 0))
        return s;
    for (float r = dmin; r < dmax && s.count < (1 << 20);) {
        ++s.count;
        const float next = r + s.spacing;
        if (!(next > r))
            break;
        r = next;
    }
    return s;
}

} // namespace

void RenderVolumeSlicesLitSliced(gfx::Effect* effect, const Matrix* world, const Matrix* view, const Matrix* proj,
                                 float sliceCount, float alpha)
{
    if (!canDraw(effect))
        return;
    const float divisor = setLitInputs(effect, world, view, proj, sliceCount, alpha);
    drawSlices(effect, gfx::MatrixMultiply(*world, *view), divisor, 0, false);
}

void RenderVolumeSlicesLit(gfx::Effect* effect, const Matrix* world, const Matrix* view, const Matrix* proj,
                           float sliceCount, float alpha)
{
    if (!canDraw(effect) || sliceCount < 0)
        return;
    solvaneApp* app = GetApp();
    gfx::Device& device = *app->m_pDevice;
    const float divisor = setLitInputs(effect, world, view, proj, sliceCount, alpha);
    const Matrix worldView = gfx::MatrixMultiply(*world, *view);
    SweepPlanes planes = sweepPlanes(worldView, divisor);
    if (planes.count == 0)
        return;
    if (!app->m_pVolumeRayCache)
        app->m_pVolumeRayCache = std::make_shared<VolumeRayCache>();
    VolumeRayCache& cache = *app->m_pVolumeRayCache;

    // Clip space to unit-cube coordinates: undo projection, view and world,
    // then centimetres to the box's normalised place.
    const Vec3 extent(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    Matrix toModel;
    if (!gfx::MatrixInverse(&toModel, nullptr, gfx::MatrixMultiply(worldView, *proj)))
        return;
    const auto safe = [](float e) { return e != 0.0f ? 1.0f / e : 0.0f; };
    const Matrix toUnit = gfx::MatrixMultiply(gfx::MatrixScaling(safe(extent.x), safe(extent.y), safe(extent.z)),
                                              gfx::MatrixTranslation(0.5f, 0.5f, 0.5f));
    const Matrix ray = gfx::MatrixMultiply(toModel, toUnit);
    effect->setMatrix("matRay", ray);
    Matrix rayToClip;
    const bool projects = gfx::MatrixInverse(&rayToClip, nullptr, ray);
    if (!projects)
        rayToClip = gfx::MatrixIdentity();
    effect->setMatrix("matRayToClip", rayToClip);
    effect->setVector("vecSlicePlane", Vec4(worldView._13, worldView._23, worldView._33, worldView._43));
    // A frame asked with fewer planes than the study's count is the drag frame.
    // It casts a quarter of the rays, at half the width and height off screen,
    // each through every plane of the full frame, and is drawn scaled up: the
    // full frame blurred, where a third of the planes would shade the noisy
    // surface of bone differently from pixel to pixel and speckle it. Where
    // there is no such target (a small view, a viewport short of the target),
    // it casts at full size through the fewer planes, each keeping the full
    // frame's opacity per unit of depth.
    const float fullDivisor = app->m_nTFPreset == kBonePreset ? 2.0f * app->m_nSliceCount : float(app->m_nSliceCount);
    float exponent = app->m_nSliceCount > 0 && divisor > 0 && divisor < fullDivisor ? fullDivisor / divisor : 1.0f;
    const bool drag = exponent > 1.0f;
    const int w = device.viewportWidth(), h = device.viewportHeight();
    gfx::Surface* target = device.getRenderTarget();
    gfx::Surface* reduced = exponent > 1.0f ? reducedTarget(cache, device, target, w, h) : nullptr;
    if (reduced) {
        const SweepPlanes all = sweepPlanes(worldView, fullDivisor);
        if (all.count > 0) {
            planes = all;
            exponent = 1.0f;
        }
    }
    effect->setVector("vecSliceSteps", Vec4(planes.far, planes.spacing, float(planes.count), exponent));

    // Earlier geometry hides what lies behind it, as the slicing's depth test does.
    bool depthTest = device.getRenderState(gfx::RS_ZENABLE) != 0;
    if (depthTest && !device.isRecording()) {
        gfx::Surface* target = device.getRenderTarget();
        const gfx::SurfaceDesc desc = target ? target->desc() : gfx::SurfaceDesc{0, 0, gfx::FMT_UNKNOWN};
        if (!cache.depth || cache.depth->width() != desc.width || cache.depth->height() != desc.height ||
            !device.isLiveTexture(cache.depth.get()))
            cache.depth = desc.width > 0 ? device.createTexture(desc.width, desc.height, gfx::FMT_D24X8) : nullptr;
        depthTest = cache.depth && device.copyDepthToTexture(cache.depth.get());
    }
    effect->setBool("bDepthTest", depthTest);
    effect->setTexture("TexDepth", depthTest ? cache.depth.get() : nullptr);

    gfx::VolumeTexture* occupancy = nullptr;
    if (app->m_pVolumeTexture && !device.isRecording()) {
        if (device.isLiveTexture(cache.occupancy.get()) || !cache.occupancy)
            occupancy = occupancyTexture(cache, device, *app->m_pVolumeTexture,
                                         raysLegend(cache, device, app->GetTFTexture(app->m_nTFPreset), alpha),
                                         rangeVector(app->m_fRange[0], app->m_fRange[1]),
                                         rangeVector(app->m_fCutRange[0], app->m_fCutRange[1]));
        else {
            // The device was reset: made again next frame from the kept ranges.
            cache.occupancy.reset();
            cache.occupancyKey.clear();
        }
    }
    effect->setTexture("TexOccupancy", occupancy);
    // Rays end near full opacity; the drag frame ends a little sooner.
    effect->setVector("vecBlock", Vec4(occupancy ? float(kRayBlock) : 0.0f, drag ? 0.96f : 0.99f, 0, 0));

    // Rays only where something that can show projects; without the grid
    // one quad over the whole target, the rays finding the box themselves.
    const auto covered = [&](int cw, int ch, std::vector<quint8>* tiles) {
        if (!occupancy || !projects)
            return false;
        const gfx::VolumeTexture& volume = *app->m_pVolumeTexture;
        const int voxels[3] = {volume.width(), volume.height(), volume.depth()};
        return coveredTiles(cache, rayToClip, voxels, cw, ch, tiles);
    };
    const auto drawPass = [&](int pass, quint32 fvf, gfx::PrimitiveType type, int count, const void* data,
                              int stride) {
        device.setFVF(fvf);
        effect->begin(nullptr, 0);
        effect->beginPass(pass);
        device.drawPrimitiveUP(type, count, data, stride);
        effect->endPass();
        effect->end();
    };
    // The drag frame at half size in the cells of its target, scaled up over
    // the view's target. The full frame that follows is cast at full size.
    if (reduced) {
        const gfx::SurfaceDesc ad = reduced->desc();
        const int rw = (w + 1) / 2, rh = (h + 1) / 2;
        std::vector<quint8> tiles;
        const bool culled = covered(rw, rh, &tiles);
        if (culled && std::find(tiles.begin(), tiles.end(), quint8(1)) == tiles.end())
            return; // nothing can show
        std::vector<AtlasVertex> quads;
        atlasQuads(culled ? &tiles : nullptr, rw, rh, ad.width, ad.height, &quads);
        bool drawn = false;
        if (device.setRenderTarget(0, reduced)) {
            effect->setVector("vecRayTarget", Vec4(float(w), float(h), float(rw), float(rh)));
            const int cell = atlasCell(rw, rh);
            effect->setVector("vecRayCells", Vec4(float(cell), float(kAtlasStride), std::log2(float(cell)), 0));
            drawPass(3, gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0), gfx::PT_TRIANGLELIST,
                     int(quads.size() / 3), quads.data(), int(sizeof(AtlasVertex)));
            drawn = true;
        }
        device.setRenderTarget(0, target);
        if (drawn) {
            effect->setTexture("TexRayColor", cache.reducedColor.get());
            if (!culled) {
                const Vec3 cover[4] = {{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}};
                drawPass(2, gfx::FVF_XYZ, gfx::PT_TRIANGLEFAN, 2, cover, int(sizeof(Vec3)));
            } else {
                // Only where a ray was cast or its filtering reaches: elsewhere
                // the picture adds nothing to the target.
                std::vector<Vec3> cover;
                tileQuads(scaledTiles(tiles, rw, rh, w, h), w, h, &cover);
                drawPass(2, gfx::FVF_XYZ, gfx::PT_TRIANGLELIST, int(cover.size() / 3), cover.data(),
                         int(sizeof(Vec3)));
            }
            effect->setTexture("TexRayColor", nullptr);
            return;
        }
        // Otherwise cast at full size: it finds out as cheaply when nothing shows.
    }
    effect->setVector("vecRayTarget", Vec4(float(w), float(h), float(w), float(h)));
    std::vector<quint8> tiles;
    if (!covered(w, h, &tiles)) {
        const Vec3 quad[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        drawPass(1, gfx::FVF_XYZ, gfx::PT_TRIANGLEFAN, 2, quad, int(sizeof(Vec3)));
        return;
    }
    std::vector<Vec3> quads;
    tileQuads(tiles, w, h, &quads);
    if (!quads.empty())
        drawPass(1, gfx::FVF_XYZ, gfx::PT_TRIANGLELIST, int(quads.size() / 3), quads.data(), int(sizeof(Vec3)));
}

void RenderVolumeSlicesClipped(gfx::Effect* effect, const Matrix* texTransform, float sliceCount, int tfIndex,
                               float alpha, float scale)
{
    if (!canDraw(effect))
        return;
    solvaneApp* app = GetApp();
    effect->setTechnique("Volume");
    setVolumeInputs(effect, app->m_pSculptTexture.get(), tfIndex);
    effect->setFloat("fVolumeAlpha", alpha);
    effect->setVector("Range", rangeVector(app->m_fRange[0], app->m_fRange[1]));
    effect->setVector("CutRange", rangeVector(app->m_fCutRange[0], app->m_fCutRange[1]));
    effect->setMatrix("TexTransform", *texTransform);
    // The copy lies as the volume texture does and is sampled as the lit
    // volume is: with its rows flipped it showed the jaw mirrored front to back.
    drawSlices(effect, *texTransform, sliceCount * scale, 6, false);
}

namespace {

// The slab between the keep planes by one ray per pixel (pass 10): the
// sweep's samples inside the slab, as the clipped slices place them, in one
// pass over the target instead of a blended layer per plane. False when the
// effect holds no projection to undo.
bool drawSlabRays(gfx::Effect* effect, const Matrix& texTransform, float divisor, const gfx::Plane* keep,
                  int keepCount)
{
    solvaneApp* app = GetApp();
    Matrix proj;
    if (!effect->getMatrix("matProj", &proj))
        return false;
    const SweepPlanes planes = sweepPlanes(texTransform, divisor);
    if (planes.count == 0)
        return true;
    Matrix toModel;
    if (!gfx::MatrixInverse(&toModel, nullptr, gfx::MatrixMultiply(texTransform, proj)))
        return false;
    const Vec3 e(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    const auto safe = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    const Matrix toUnit = gfx::MatrixMultiply(gfx::MatrixScaling(safe(e.x), safe(e.y), safe(e.z)),
                                              gfx::MatrixTranslation(0.5f, 0.5f, 0.5f));
    const Matrix ray = gfx::MatrixMultiply(toModel, toUnit);
    Matrix rayToClip;
    if (!gfx::MatrixInverse(&rayToClip, nullptr, ray))
        return false;
    effect->setMatrix("matRay", ray);
    effect->setMatrix("matRayToClip", rayToClip);
    effect->setVector("vecSlicePlane",
                      Vec4(texTransform._13, texTransform._23, texTransform._33, texTransform._43));
    effect->setVector("vecSliceSteps", Vec4(planes.far, planes.spacing, float(planes.count), 0.0f));
    // The planes on unit-cube points: a volume point is (q - 0.5) * extent.
    Vec4 unitPlanes[2] = {Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1)};
    for (int i = 0; i < std::min(keepCount, 2); ++i) {
        const gfx::Plane& k = keep[i];
        unitPlanes[i] = Vec4(k.a * e.x, k.b * e.y, k.c * e.z, k.d - 0.5f * (k.a * e.x + k.b * e.y + k.c * e.z));
    }
    effect->setVector("vecSlabPlane0", unitPlanes[0]);
    effect->setVector("vecSlabPlane1", unitPlanes[1]);

    struct QuadVertex { float x, y, z; };
    const QuadVertex quad[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    gfx::Device& device = *app->m_pDevice;
    device.setFVF(gfx::FVF_XYZ);
    device.setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    effect->begin(nullptr, 0);
    effect->beginPass(10);
    device.drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, quad, int(sizeof(QuadVertex)));
    effect->endPass();
    effect->end();
    return true;
}

} // namespace

void RenderVolumeSlicesWindowed(gfx::Effect* effect, const Matrix* texTransform, float sliceCount, float scale,
                                int alphaLevel, int windowing)
{
    RenderVolumeSlicesWindowed(effect, texTransform, sliceCount, scale, alphaLevel, windowing, nullptr, 0);
}

void RenderVolumeSlicesWindowed(gfx::Effect* effect, const Matrix* texTransform, float sliceCount, float scale,
                                int alphaLevel, int windowing, const gfx::Plane* keep, int keepCount)
{
    if (!canDraw(effect))
        return;
    solvaneApp* app = GetApp();
    effect->setTechnique("Volume");
    setVolumeInputs(effect, app->m_pVolumeTexture.get(), app->m_nTF2DPreset);
    static const float kAlphaByLevel[4] = {1.0f, 0.75f, 0.5f, 0.25f};
    if (alphaLevel >= 0 && alphaLevel <= 3)
        effect->setFloat("fVolumeAlpha", kAlphaByLevel[alphaLevel]);
    effect->setFloat("brightness", app->m_fBrightness);
    effect->setFloat("contrast", app->m_fContrast);
    effect->setVector("Range", rangeVector(float(app->m_volumeInfo.m_nMinVoxel), float(app->m_volumeInfo.m_nMaxVoxel),
                                           float(windowing) / 50.0f));
    effect->setVector("CutRange", noCutVector());
    effect->setMatrix("TexTransform", *texTransform);
    // More than two planes are left to the slicing.
    if (keepCount > 0 && keepCount <= 2 && drawSlabRays(effect, *texTransform, sliceCount * scale, keep, keepCount))
        return;
    drawSlices(effect, *texTransform, sliceCount * scale, 6, false, keep, keepCount);
}

void RenderVolumeSlicesAdj(const Matrix* texTransform, float sliceCount, float scale, float alpha)
{
    solvaneApp* app = GetApp();
    gfx::Effect* effect = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!canDraw(effect))
        return;
    effect->setTechnique("Volume");
    setVolumeInputs(effect, app->m_pVolumeTexture.get(), app->m_nTFPreset);
    effect->setFloat("fVolumeAlpha", alpha);
    effect->setVector("Range", rangeVector(app->m_fRange[0], app->m_fRange[1]));
    effect->setVector("CutRange", rangeVector(app->m_fCutRange[0], app->m_fCutRange[1]));
    effect->setMatrix("TexTransform", *texTransform);
    // Sampled as the lit volume is: with its rows flipped the front view
    // showed the back of the jaw nearest the eye, a mirror image.
    drawSlices(effect, *texTransform, sliceCount * scale, 6, false);
}

void RenderVolumeSlicesDensity(gfx::Effect* effect, const Matrix* texTransform, float sliceCount, float alpha,
                               const float range[2], float scale)
{
    if (!canDraw(effect))
        return;
    solvaneApp* app = GetApp();
    effect->setTechnique("Volume");
    setVolumeInputs(effect, app->m_pVolumeTexture.get(), app->m_nTFPreset);
    effect->setFloat("fVolumeAlpha", alpha);
    effect->setVector("Range", rangeVector(range[0], range[1]));
    effect->setVector("CutRange", noCutVector());
    effect->setMatrix("TexTransform", *texTransform);
    drawSlices(effect, *texTransform, sliceCount * scale, 1, true);
}

void RenderVolumeSlicesMeasure(gfx::Effect* effect, const Matrix* texTransform, float sliceCount,
                               const float cutRange[2], float scale)
{
    if (!canDraw(effect))
        return;
    solvaneApp* app = GetApp();
    effect->setTechnique("Volume");
    setVolumeInputs(effect, app->m_pVolumeTexture.get(), 2);
    effect->setFloat("fVolumeAlpha", 0.5f);
    effect->setVector("Range", rangeVector(app->m_fRange[0], app->m_fRange[1]));
    effect->setVector("CutRange", rangeVector(cutRange[0], cutRange[1]));
    effect->setMatrix("TexTransform", *texTransform);
    // Sampled as the lit volume is: with its rows flipped the preview showed
    // the back of the jaw nearest the eye, a mirror image.
    drawSlices(effect, *texTransform, sliceCount * scale, 2, false);
}
