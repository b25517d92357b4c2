/*
 * Turns a polyline into overlay triangles, one quad per segment. While the device is recording,
 * both public draw methods only store the points with the current line settings; otherwise they
 * bring the points to window pixels and pass them to drawPixels, which builds the quads and needs
 * a render target.
 */
#include "platform/gfx/LineDrawer.h"

#include "platform/gfx/Device.h"

#include <cmath>
#include <vector>

namespace gfx {

namespace {
struct OverlayVertex
{
    float x, y, z;
    quint32 color;
    // u runs along the line in pattern units, v from 1 to -1 across it.
    float u, v;
};
} // namespace

LineDrawer::LineDrawer(Device* device) : m_device(device) {}

bool LineDrawer::draw(const Vec2* points, int count, Color color)
{
    // The QPointer turns null once the device is destroyed, and a segment needs two points.
    if (!m_device || !points || count < 2)
        return false;
    if (m_device->isRecording()) {
        Record r;
        r.kind = Record::Kind::Line;
        r.points.assign(points, points + count);
        r.color = color;
        r.width = m_width;
        r.pattern = m_pattern;
        r.patternScale = m_patternScale;
        r.antialias = m_antialias;
        m_device->record(r);
        return true;
    }
    return drawPixels(std::vector<Vec2>(points, points + count), color);
}

bool LineDrawer::drawTransform(const Vec3* points, int count, const Matrix& m, Color color)
{
    if (!m_device || !points || count < 2)
        return false;
    if (m_device->isRecording()) {
        Record r;
        r.kind = Record::Kind::Line;
        r.points3.assign(points, points + count);
        // The points are kept untransformed beside the matrix, so the viewport size does not enter
        // the record.
        r.transformed = true;
        r.matrix = m;
        r.color = color;
        r.width = m_width;
        r.pattern = m_pattern;
        r.patternScale = m_patternScale;
        r.antialias = m_antialias;
        m_device->record(r);
        return true;
    }
    const float vw = float(m_device->viewportWidth()), vh = float(m_device->viewportHeight());
    std::vector<Vec2> px;
    px.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
        const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
        const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
        // One point with w of zero cannot be divided and drops the whole polyline.
        if (w == 0.f)
            return false;
        // In an 800x600 viewport, x/w = y/w = 0.5 gives pixel (600, 150); y flips because window
        // rows grow downwards.
        px.emplace_back((x / w + 1.f) * 0.5f * vw, (1.f - y / w) * 0.5f * vh);
    }
    return drawPixels(px, color);
}

bool LineDrawer::drawPixels(const std::vector<Vec2>& px, Color color)
{
    if (m_device->isRecording() || !m_device->getRenderTarget())
        return false;
    const float vw = float(m_device->viewportWidth()), vh = float(m_device->viewportHeight());
    // Antialiased lines get a pixel more so that their edges can fade.
    const float half = std::max(m_width, 1.f) * 0.5f + (m_antialias ? 0.5f : 0.f);
    const float scale = m_patternScale > 0.f ? m_patternScale : 1.f;
    auto cx = [&](float x) { return 2.f * x / vw - 1.f; };
    auto cy = [&](float y) { return 1.f - 2.f * y / vh; };
    std::vector<OverlayVertex> tris;
    tris.reserve(px.size() * 6);
    float along = 0.f;
    for (size_t i = 0; i + 1 < px.size(); ++i) {
        const Vec2 a = px[i], b = px[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // Repeated points have no direction, and the normal below would divide by zero.
        if (len <= 0.f)
            continue;
        // The normal scaled to half the width: with half = 2, a segment from (10, 20) to (20, 20)
        // gets edges at y 22 and 18.
        const float nx = -dy / len * half, ny = dx / len * half;
        const float u0 = along / scale, u1 = (along + len) / scale;
        const OverlayVertex v0{cx(a.x + nx), cy(a.y + ny), 0, color, u0, 1};
        const OverlayVertex v1{cx(a.x - nx), cy(a.y - ny), 0, color, u0, -1};
        const OverlayVertex v2{cx(b.x + nx), cy(b.y + ny), 0, color, u1, 1};
        const OverlayVertex v3{cx(b.x - nx), cy(b.y - ny), 0, color, u1, -1};
        tris.insert(tris.end(), {v0, v1, v2, v2, v1, v3});
        // Carrying the length on keeps the pattern continuous over corners: lengths 10 and 5 at
        // scale 2 give u 0 to 5, then 5 to 7.5.
        along += len;
    }
    if (tris.empty())
        return false;
    return m_device->drawOverlay(PT_TRIANGLELIST, int(tris.size() / 3), tris.data(), 2, 0, m_pattern, m_antialias);
}

} // namespace gfx
