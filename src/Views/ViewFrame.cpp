/*
 * Supplies the drawing parts that views share: access to the device and effect, text, a border and
 * the study text block. DrawStudyBlock takes the lines StudyBlockLines made, measures them to
 * place one common box, then sends each through DrawText. The device and fonts come from the
 * application at each call, and the drawing functions return quietly when what they need is
 * absent.
 */
#include "Views/ViewFrame.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"

namespace viewframe {

gfx::Device* SharedDevice()
{
    solvaneApp* app = GetApp();
    return app && app->m_pDevice ? app->m_pDevice.get() : nullptr;
}

gfx::Effect* MainEffect()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
}

gfx::Rect ToGfx(const QRect& r)
{
    // QRect's right() is left + width - 1, while gfx::Rect ends one past the last pixel. A QRect
    // at (10, 20) of 100 x 50 therefore becomes {10, 20, 110, 70}.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect FromGfx(const gfx::Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void DrawText(const QString& text, gfx::Rect& rect, unsigned format, gfx::Color argb, bool bold)
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = SharedDevice();
    if (!app || !dev)
        return;
    gfx::Font* font = app->m_pResources.font(bold ? ResourceTable::SmallFont : ResourceTable::LargeFont);
    if (!font)
        return;
    const quint32 zwrite = dev->getRenderState(gfx::RS_ZWRITEENABLE);
    dev->setRenderState(gfx::RS_ZWRITEENABLE, 0);
    // The first call only sizes rect to the text; the second draws into that box. A caller that
    // needs its original rectangle must pass a copy.
    font->drawText(text, &rect, format | gfx::DT_CALCRECT, argb);
    font->drawText(text, &rect, format, argb);
    dev->setRenderState(gfx::RS_ZWRITEENABLE, zwrite);
}

void DrawText(const QString& text, QRect& rect, unsigned format, gfx::Color argb, bool bold)
{
    gfx::Rect r = ToGfx(rect);
    DrawText(text, r, format, argb, bold);
    rect = FromGfx(r);
}

gfx::Color BorderColour(bool captureArmed, bool hovered)
{
    // Capture wins over hover, and 0 makes DrawBorder return before it touches the line drawer.
    return captureArmed ? 0xFF00FF00 : hovered ? 0xFFFFFFFF : 0;
}

void DrawBorder(gfx::LineDrawer* line, const QRect& area, gfx::Color colour)
{
    if (!line || colour == 0)
        return;
    line->setWidth(1.0f);
    line->setPattern(0xFFFFFFFF);
    line->setAntialias(false);
    // Right and bottom as the last pixel column and row.
    const float l = float(area.left()), t = float(area.top()), r = float(area.right()), b = float(area.bottom());
    // The fifth point repeats the first to close the strip. For a 100 x 50 area at the origin, the
    // corners run from (1, 1) to (98, 48).
    const gfx::Vec2 frame[5] = {{l + 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t + 1}, {l + 1, t + 1}};
    line->begin();
    line->draw(frame, 5, colour);
    line->end();
}

QStringList StudyBlockLines(const StudyInfo& s, StudyBlock kind)
{
    // A value the study lacks shows nothing, not "NULL [mA]" or "0 [KVP]".
    const auto withUnit = [&](StudyText field, const char* unit) {
        const QString v = s.Shown(field);
        // An empty value stays in the list as an empty line, so the lines after it keep their
        // places in the block.
        return v.isEmpty() ? v : v + QLatin1String(unit);
    };
    if (kind == StudyBlock::Implant)
        return {s.Shown(StudyText::PatientName), s.Shown(StudyText::Sex),
                s.Shown(StudyText::BirthDate),   s.Shown(StudyText::Age),
                withUnit(StudyText::TubeCurrent, " [mA]"), withUnit(StudyText::Kvp, " [KVP]"),
                s.Shown(StudyText::Modality)};
    return {s.Shown(StudyText::PatientName), s.Shown(StudyText::Sex), s.Shown(StudyText::Age),
            withUnit(StudyText::TubeCurrent, " [mA]"), withUnit(StudyText::Kvp, " [KVP]"),
            s.Shown(StudyText::StudyDate)};
}

void DrawStudyBlock(const QStringList& lines, const StudyBlockLayout& layout, gfx::Color colour)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int right = layout.right;
    int left = right - 10 - layout.boxWidth;
    if (gfx::Font* font = app->m_pResources.font(ResourceTable::LargeFont)) {
        for (const QString& line : lines) {
            gfx::Rect measure{0, 0, layout.boxWidth, layout.boxHeight};
            font->drawText(line, &measure, gfx::DT_VCENTER | gfx::DT_CALCRECT, colour);
            left = std::min(left, right - 10 - (measure.right - measure.left));
        }
    }
    const gfx::Rect box{std::max(left, 0), layout.top, right - 10, layout.top + layout.boxHeight};
    for (int i = 0; i < lines.size(); ++i) {
        // A fresh copy for each line, because DrawText shrinks the rectangle it is given.
        gfx::Rect r = box;
        r.top += 15 * i;
        r.bottom += 15 * i;
        DrawText(lines[i], r, gfx::DT_VCENTER, colour, false);
    }
}

} // namespace viewframe
