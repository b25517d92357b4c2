#pragma once

#include "platform/gfx/GfxTypes.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <memory>

namespace gfx {

class Device;

// A text font with LOGFONT-style sizes and DrawText semantics, drawn on top of
// the scene. "Calibri" resolves to the metric-compatible "Carlito".
class Font
{
public:
    // height > 0: cell height; height < 0: character height; 0: a default size.
    // width: average character width, 0 for the face's own. weight: 100..900, 0 normal.
    static std::unique_ptr<Font> create(Device* device, int height, int width, int weight, const QString& face);
    ~Font();

    // Returns the height of the text. With DT_CALCRECT the rectangle is replaced by
    // the measured box, placed in the given one by the alignment flags, and nothing is drawn.
    int drawText(const QString& text, Rect* rect, quint32 flags, Color color);

    const QFont& qfont() const { return m_font; }
    QString face() const { return m_face; }
    int height() const { return m_height; }
    int weight() const { return m_weight; }
    int lineHeight() const { return m_lineHeight; }

private:
    Font() = default;
    QPointer<Device> m_device;
    quint64 m_generation = 0;
    QFont m_font;
    QString m_face;
    int m_height = 0, m_width = 0, m_weight = 0;
    int m_lineHeight = 0, m_ascent = 0;
    unsigned m_texture = 0;
};

} // namespace gfx
