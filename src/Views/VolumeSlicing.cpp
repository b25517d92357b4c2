#include "Views/VolumeSlicing.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"

#include <algorithm>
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

void drawSlices(gfx::Effect* effect, const Matrix& depthMatrix, float divisor, int pass, bool flipY)
{
    solvaneApp* app = GetApp();
    gfx::Device* device = app->m_pDevice.get();
    device->setFVF(kSlicePolygonFvf);
    device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    const Vec3 extent(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    SweepSlicePolygons(depthMatrix, divisor, extent, flipY, [&](const SlicePolygonVertex* v, int k) {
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

} // namespace

void RenderVolumeSlicesLit(gfx::Effect* effect, const Matrix* world, const Matrix* view, const Matrix* proj,
                           float sliceCount, float alpha)
{
    if (!canDraw(effect))
        return;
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
    drawSlices(effect, worldView, divisor, 0, false);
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
    drawSlices(effect, *texTransform, sliceCount * scale, 6, true);
}

void RenderVolumeSlicesWindowed(gfx::Effect* effect, const Matrix* texTransform, float sliceCount, float scale,
                                int alphaLevel, int windowing)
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
    effect->setMatrix("TexTransform", *texTransform);
    drawSlices(effect, *texTransform, sliceCount * scale, 6, false);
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
    drawSlices(effect, *texTransform, sliceCount * scale, 6, true);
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
    drawSlices(effect, *texTransform, sliceCount * scale, 2, true);
}
