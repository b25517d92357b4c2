/*
 * Lays out text with Qt's font metrics, paints it into an image the size of its visible box, and
 * draws that image as one textured quad through the device. Creation settles pixel size, stretch
 * and line metrics once; each draw call then splits lines, aligns them, and either measures,
 * records or rasterizes. The single GL texture is refilled on every rasterized draw and belongs to
 * the device generation noted at creation, so a font from an older generation can still measure
 * but no longer rasterizes.
 */
#include "platform/gfx/Font.h"

#include "platform/gfx/Device.h"

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// No lighter than normal: Calibri has no thinner face, and the thin faces of
// a CJK fallback lose their strokes at the sizes the views draw.
QFont::Weight qtWeight(int w)
{
    // Cut-offs lie halfway between the hundreds: 600 gives DemiBold, 700 Bold, 100 Normal.
    if (w < 450) return QFont::Normal;
    if (w < 550) return QFont::Medium;
    if (w < 650) return QFont::DemiBold;
    if (w < 750) return QFont::Bold;
    if (w < 850) return QFont::ExtraBold;
    return QFont::Black;
}

struct OverlayVertex
{
    // x and y are filled in as normalized device coordinates, not pixels.
    float x, y, z;
    quint32 color;
    float u, v;
};

} // namespace

std::unique_ptr<Font> Font::create(Device* device, int height, int width, int weight, const QString& face)
{
    if (!device || !device->isValid())
        return nullptr;
    std::unique_ptr<Font> f(new Font);
    f->m_device = device;
    f->m_generation = device->generation();
    f->m_face = face;
    f->m_height = height;
    f->m_width = width;
    f->m_weight = weight;
    // Carlito shares Calibri's advance widths, so line widths hold; m_face keeps the requested
    // name for records.
    const QString family = face.compare(QLatin1String("Calibri"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Carlito") : face;
    QFont font(family);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Strokes snap to whole pixel rows: the horizontal bars of Hangul at view
    // text sizes stay apart instead of blurring into one grey band.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setWeight(qtWeight(weight));
    // A negative height is the em size itself (-13 gives 13 pixels); zero falls back to 16.
    font.setPixelSize(height < 0 ? -height : (height == 0 ? 16 : height));
    if (height > 0) {
        // A positive height is the cell (ascent + descent); the em is smaller.
        const QFontMetricsF fm(font);
        // Scales the em so the cell comes out at height: if 20 pixels yield a cell of 24, the em
        // becomes 400 / 24, rounded to 17.
        if (fm.ascent() + fm.descent() > 0)
            font.setPixelSize(std::max(1, int(std::lround(height * height / (fm.ascent() + fm.descent())))));
    }
    // Measured after the size is final, since the average width depends on it. An average of 8
    // with width 6 gives a stretch of 75 percent.
    if (width > 0) {
        const QFontMetricsF fm(font);
        if (fm.averageCharWidth() > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * width / fm.averageCharWidth())), 1, 4000));
    }
    f->m_font = font;
    const QFontMetrics fm(font);
    f->m_ascent = fm.ascent();
    f->m_lineHeight = fm.ascent() + fm.descent();
    return f;
}

Font::~Font()
{
    // A texture name is only valid in the generation that made it; deleting it later could hit
    // another object.
    if (m_texture && m_device && m_device->generation() == m_generation && m_device->makeCurrent())
        m_device->gl()->glDeleteTextures(1, &m_texture);
}

// Returns the height of the laid out lines, or 0 for empty text or when drawing is impossible.
int Font::drawText(const QString& text, Rect* rect, quint32 flags, Color color)
{
    if (!rect || !m_device)
        return 0;
    QString t = text;
    t.remove(QLatin1Char('\r'));
    QStringList lines;
    if (flags & DT_SINGLELINE)
        lines << t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    else
        lines = t.split(QLatin1Char('\n'));
    const QFontMetrics fm(m_font);
    std::vector<int> widths;
    int w = 0;
    for (const QString& l : lines) {
        widths.push_back(fm.horizontalAdvance(l));
        w = std::max(w, widths.back());
    }
    // Splitting empty text still yields one empty line, so its height is forced to zero here.
    const int h = t.isEmpty() ? 0 : m_lineHeight * lines.size();
    // Right wins over centre. For a rectangle from 10 to 110 and a line of 40, x is 10, 40 or 70
    // for left, centre and right.
    auto xFor = [&](int lw) {
        if (flags & DT_RIGHT)
            return rect->right - lw;
        if (flags & DT_CENTER)
            return rect->left + (rect->width() - lw) / 2;
        return rect->left;
    };
    int y0 = rect->top;
    if (flags & DT_BOTTOM)
        y0 = rect->bottom - h;
    else if (flags & DT_VCENTER)
        y0 = rect->top + (rect->height() - h) / 2;

    // Measuring comes before the recording and generation checks, so it needs no GL context. The
    // rectangle shrinks or grows to the text at its aligned place.
    if (flags & DT_CALCRECT) {
        const int x0 = xFor(w);
        *rect = Rect{x0, y0, x0 + w, y0 + h};
        return h;
    }
    if (t.isEmpty())
        return 0;

    if (m_device->isRecording()) {
        Record r;
        r.kind = Record::Kind::Text;
        r.text = text;
        r.rect = *rect;
        r.flags = flags;
        r.color = color;
        r.fontFace = m_face;
        r.fontHeight = m_height;
        r.fontWeight = m_weight;
        r.fontBold = m_weight >= 600;
        m_device->record(r);
        return h;
    }
    if (m_device->generation() != m_generation || !m_device->getRenderTarget() || !m_device->makeCurrent())
        return 0;

    // Glyphs of a fallback font (Hangul beside Carlito) reach above and below
    // the face's own line: the lines keep their places, their glyphs are not cut.
    int inkTop = y0, inkBottom = y0 + h;
    for (int i = 0; i < lines.size(); ++i) {
        const QRect ink = fm.boundingRect(lines[i]);
        const int baseline = y0 + i * m_lineHeight + m_ascent;
        inkTop = std::min(inkTop, baseline + ink.top());
        // QRect's bottom is inclusive, hence the extra 1 for an exclusive edge.
        inkBottom = std::max(inkBottom, baseline + ink.bottom() + 1);
    }
    // Box of the drawn lines in window pixels, cut to the rectangle unless DT_NOCLIP.
    int bx0 = rect->left, bx1 = rect->right;
    for (int wd : widths) {
        bx0 = std::min(bx0, xFor(wd));
        bx1 = std::max(bx1, xFor(wd) + wd);
    }
    int by0 = std::min(inkTop, rect->top), by1 = std::max(inkBottom, rect->bottom);
    if (!(flags & DT_NOCLIP)) {
        bx0 = std::max(bx0, rect->left);
        bx1 = std::min(bx1, rect->right);
        // Vertical clipping leaves room for the glyph overhang: with top and y0 at 10 and ink from
        // 7, the box may still start at 7.
        by0 = std::max(by0, rect->top - (y0 - inkTop));
        by1 = std::min(by1, rect->bottom + (inkBottom - y0 - h));
    }
    const int vw = m_device->viewportWidth(), vh = m_device->viewportHeight();
    bx0 = std::max(bx0, 0);
    by0 = std::max(by0, 0);
    bx1 = std::min(bx1, vw);
    by1 = std::min(by1, vh);
    // Fully clipped text still reports its height; an image without area could not be painted.
    if (bx1 <= bx0 || by1 <= by0)
        return h;

    QImage img(bx1 - bx0, by1 - by0, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(m_font);
        // Glyphs are painted white because the colour travels in the quad's vertices.
        p.setPen(Qt::white);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QPoint(xFor(widths[size_t(i)]) - bx0, y0 + i * m_lineHeight + m_ascent - by0), lines[i]);
    }
    // Straight alpha keeps partly covered pixels white, with the coverage in alpha alone.
    img = img.convertToFormat(QImage::Format_ARGB32);

    auto* f = m_device->gl();
    m_device->invalidateBindings();
    if (!m_texture) {
        f->glGenTextures(1, &m_texture);
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, m_texture);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Format_ARGB32 lies in memory as B, G, R, A on little-endian machines, matching GL_BGRA
    // bytes. The first uploaded row is the top one, so v = 0 is the top of the quad.
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE, img.constBits());

    // Pixel (x, y) is centred on Direct3D's integer coordinate: edges at -0.5.
    auto cx = [&](float x) { return 2.f * (x - 0.5f) / vw - 1.f; };
    // Flips y as well: with a viewport height of 600, 0.5 maps to 1 and 600.5 to -1.
    auto cy = [&](float y) { return 1.f - 2.f * (y - 0.5f) / vh; };
    const float l = cx(float(bx0)), r = cx(float(bx1)), tp = cy(float(by0)), bt = cy(float(by1));
    const OverlayVertex quad[4] = {{l, tp, 0, color, 0, 0}, {r, tp, 0, color, 1, 0}, {r, bt, 0, color, 1, 1}, {l, bt, 0, color, 0, 1}};
    m_device->drawOverlay(PT_TRIANGLEFAN, 2, quad, 1, m_texture, 0, false);
    return h;
}

} // namespace gfx
