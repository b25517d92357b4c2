/*
 * Finds which range line a press grabs and turns the pointer's screen y into that line's height
 * fraction, stepping 0.01 back from the other line on crossing it; the track and line ends must be
 * set beforehand.
 */
#include "Views/Volume/PanoramaHeightRange.h"

#include <algorithm>
#include <cmath>

namespace {

bool NearLine(const gfx::Vec2 line[2], float x, float y)
{
    const float left = std::min(line[0].x, line[1].x) - 5, right = std::max(line[0].x, line[1].x) + 5;
    return x >= left && x <= right && std::fabs(y - line[0].y) <= 5.0f;
}

float Clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

} // namespace

void PanoramaHeightRange::Press(float x, float y)
{
    if (NearLine(m_ptTopLine, x, y)) {
        m_bDragTop = 1;
        m_bDragBottom = 0;
    }
    if (NearLine(m_ptBottomLine, x, y)) {
        m_bDragBottom = 1;
        m_bDragTop = 0;
    }
}

bool PanoramaHeightRange::Drag(float y)
{
    const float length = std::fabs(m_fTrackBottom - m_fTrackTop);
    if ((!m_bDragTop && !m_bDragBottom) || length == 0.0f)
        return false;
    if (m_bDragTop) {
        const float p = std::max(y, m_fTrackTop);
        // With the track from y 100 to 300, a pointer at 150 gives 1 - 50 / 200 = 0.75; above the
        // track it stays at 1.
        m_fTop = Clamp01(1 - std::fabs(m_fTrackTop - p) / length);
        if (m_fBottom > m_fTop)
            m_fTop = m_fBottom + 0.01f;
    } else {
        const float p = std::min(y, m_fTrackBottom);
        m_fBottom = Clamp01(std::fabs((m_fTrackBottom - p) / length));
        if (m_fBottom > m_fTop)
            m_fBottom = m_fTop - 0.01f;
    }
    return true;
}
