#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

#include <QPointer>

namespace gfx {

class Device;

// Screen-space lines with width, stipple pattern and antialiasing, drawn on top.
// Points are window pixels (pixel centres on integers), or any space through a
// matrix that takes them to clip space.
class LineDrawer
{
public:
    explicit LineDrawer(Device* device);

    void setWidth(float w) { m_width = w; }
    float width() const { return m_width; }
    void setPattern(quint32 p) { m_pattern = p; }
    quint32 pattern() const { return m_pattern; }
    void setPatternScale(float s) { m_patternScale = s; }
    float patternScale() const { return m_patternScale; }
    void setAntialias(bool on) { m_antialias = on; }
    bool antialias() const { return m_antialias; }

    bool begin() { return m_device != nullptr; }
    bool end() { return m_device != nullptr; }
    bool draw(const Vec2* points, int count, Color color);
    bool drawTransform(const Vec3* points, int count, const Matrix& toClip, Color color);

private:
    bool drawPixels(const std::vector<Vec2>& px, Color color);
    QPointer<Device> m_device;
    float m_width = 1.f;
    quint32 m_pattern = 0xFFFFFFFF;
    float m_patternScale = 1.f;
    bool m_antialias = false;
};

} // namespace gfx
