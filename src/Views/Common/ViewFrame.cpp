/*
 * Gives the 2D views their drawing surface and the text, border and mesh drawing they share. The
 * free functions fetch the device, fonts and effect from the application at each call and do
 * nothing, or return an empty result, when one is absent. A frame runs from BeginScene through the
 * view's own drawing to EndScene, which presents it; a costly layer can be put back or kept in
 * between. The swap chain may be absent at any time, so the methods that use it test for it first.
 */
#include "Views/Common/ViewFrame.h"

#include <QFontMetrics>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

#include "Capture/CaptureUtility.h"
#include "MainTool/MainToolManager.h"
#include "Views/Common/RenderScheduler.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "Views/Measure/MeasurementRecord.h"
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

void ClearCaptureMark(QWidget* view, int& mark)
{
    // An unset mark returns early, so a view without one is not repainted.
    if (!mark)
        return;
    mark = 0;
    if (view)
        view->update();
}

gfx::Rect ToGfx(const QRect& r)
{
    // gfx rectangles end one past the last pixel, while QRect::right() is the last pixel itself: a
    // QRect at 10 with width 100 becomes 10 to 110, not 109.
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
    // The first call only measures and resizes rect to the text; the second draws in that box,
    // which the caller gets back.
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

int LabelLineHeight()
{
    const solvaneApp* app = GetApp();
    const gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    return font ? font->lineHeight() : 0;
}

gfx::Color BorderColour(bool captureArmed, bool hovered)
{
    // An armed capture wins over hovering.
    return captureArmed ? 0xFF00FF00 : hovered ? 0xFFFFFFFF : 0;
}

void DrawBorder(gfx::LineDrawer* line, const QRect& area, gfx::Color colour)
{
    if (!line || colour == 0)
        return;
    // Set at every call, because the same drawer also serves the view's marks and starts out 2
    // pixels wide.
    line->setWidth(1.0f);
    line->setPattern(0xFFFFFFFF);
    line->setAntialias(false);
    // Right and bottom as the last pixel column and row.
    const float l = float(area.left()), t = float(area.top()), r = float(area.right()), b = float(area.bottom());
    // Five points, the last equal to the first, close the frame. An area at 0, 0 of 100 x 50
    // pixels has its last pixel at 99, 49, so the frame runs from 1, 1 to 98, 48.
    const gfx::Vec2 frame[5] = {{l + 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t + 1}, {l + 1, t + 1}};
    line->begin();
    line->draw(frame, 5, colour);
    line->end();
}

void DrawMeshPass(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world, const gfx::Vec4& colour)
{
    gfx::Device* dev = SharedDevice();
    gfx::Effect* fx = MainEffect();
    if (!dev || !fx)
        return;
    fx->setVector("LineColor", colour);
    fx->setMatrix("matWorld", world);
    fx->begin(nullptr, 0);
    fx->beginPass(4);
    const int n = int(mesh.size());
    // Less than one triangle draws nothing, and vertices left over after the last whole triangle
    // are dropped. The vertices are read straight from the vector during the call.
    if (n >= 3)
        dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, n / 3, mesh.data(), int(sizeof(MeshVertex)));
    fx->endPass();
    fx->end();
}

QStringList StudyBlockLines(const StudyInfo& s, StudyBlock kind)
{
    // A value the study lacks shows nothing, not "NULL [mA]" or "0 [KVP]".
    const auto withUnit = [&](StudyText field, const char* unit) {
        const QString v = s.Shown(field);
        return v.isEmpty() ? v : v + QLatin1String(unit);
    };
    // Absent values stay in the list as empty strings, so the lines after them keep their rows.
    if (kind == StudyBlock::Implant)
        return {s.Shown(StudyText::PatientName), s.Shown(StudyText::Sex),
                s.Shown(StudyText::BirthDate),   s.Shown(StudyText::Age),
                withUnit(StudyText::TubeCurrent, " [mA]"), withUnit(StudyText::Kvp, " [KVP]"),
                s.Shown(StudyText::Modality)};
    return {s.Shown(StudyText::PatientName), s.Shown(StudyText::Sex), s.Shown(StudyText::Age),
            withUnit(StudyText::TubeCurrent, " [mA]"), withUnit(StudyText::Kvp, " [KVP]"),
            s.Shown(StudyText::StudyDate)};
}

namespace {

constexpr int kBlockLineStep = 15;
constexpr int kBlockGap = 10;  // from the right edge
constexpr int kBlockEdge = 4;  // least room left of the block

// The left edge of the block's lines and the width they are held to.
void PlaceBlock(const QStringList& lines, const StudyBlockLayout& layout, const gfx::Font& font, int* left,
                int* width)
{
    const int right = layout.right - kBlockGap;
    // With layout.right 500 the lines end at 490 and a 70 pixel box starts at 420. A 120 pixel
    // line moves the start to 370; a 600 pixel one would give -110, which is held at 4 and leaves
    // a width of 486.
    int l = right - layout.boxWidth;
    const QFontMetrics fm(font.qfont());
    for (const QString& line : lines)
        l = std::min(l, right - fm.horizontalAdvance(line));
    *left = std::max(l, kBlockEdge);
    *width = std::max(right - *left, 0);
}

} // namespace

void DrawStudyBlock(const QStringList& lines, const StudyBlockLayout& layout, gfx::Color colour)
{
    solvaneApp* app = GetApp();
    gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    if (!font)
        return;
    // Placed by the same PlaceBlock as StudyBlockBox, so the box reported there matches what is
    // drawn here.
    int left = 0, width = 0;
    PlaceBlock(lines, layout, *font, &left, &width);
    const QFontMetrics fm(font->qfont());
    const gfx::Rect box{left, layout.top, left + width, layout.top + layout.boxHeight};
    for (int i = 0; i < lines.size(); ++i) {
        // A fresh copy for each line, because DrawText overwrites the rectangle with the box of
        // the text it drew.
        gfx::Rect r = box;
        r.top += kBlockLineStep * i;
        r.bottom += kBlockLineStep * i;
        const QString& line = lines[i];
        // Measured with the font that DrawText picks when bold is false; another font there would
        // make the shortening wrong.
        DrawText(fm.horizontalAdvance(line) > width ? fm.elidedText(line, Qt::ElideRight, width) : line, r,
                 gfx::DT_VCENTER, colour, false);
    }
}

QRect StudyBlockBox(const QStringList& lines, const StudyBlockLayout& layout)
{
    const solvaneApp* app = GetApp();
    const gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    if (!font || lines.isEmpty())
        return QRect();
    int left = 0, width = 0;
    PlaceBlock(lines, layout, *font, &left, &width);
    // Each line centred in its box, as DT_VCENTER draws it.
    const int half = font->lineHeight() / 2;
    // With top 0, box height 55, line height 14 and six lines, the box runs from 27 - 7 = 20 to 75
    // + 27 + 7 = 109.
    const int top = layout.top + layout.boxHeight / 2 - half;
    const int bottom = layout.top + kBlockLineStep * int(lines.size() - 1) + layout.boxHeight / 2 + half;
    return QRect(QPoint(left, top), QPoint(left + width, bottom));
}

} // namespace viewframe

// Only a reference to the widget is kept, so the widget must outlive the frame.
ViewFrame::ViewFrame(QWidget& view)
    : m_view(view)
{
}

// Defaulted here because the header only forward-declares the types its unique_ptr members delete.
ViewFrame::~ViewFrame() = default;

void ViewFrame::InitDevice(const QRect& client)
{
    // Both go before the device is looked up, so without a device neither is left over from the
    // old one.
    m_line.reset();
    // A view that has not drawn yet gets its swap chain with its first
    // frame, at the size it has then (every frame sizes it): made here, at
    // the size before the layout, it was made for nothing and again after
    // the layout. One that has drawn keeps one of its size.
    const bool drawn = m_swapChain != nullptr;
    m_swapChain.reset();
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev)
        return;
    m_line = std::make_unique<gfx::LineDrawer>(dev);
    m_line->setWidth(2.0f);
    m_line->setPattern(0xFFFFFFFF);
    if (drawn)
        ResizeSwapChain(client);
}

bool ViewFrame::ResizeSwapChain(const QRect& client)
{
    // The old chain is dropped first, so after any failure the view has none rather than one of
    // the wrong size.
    m_swapChain.reset();
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || client.width() <= 0 || client.height() <= 0)
        return false;
    m_swapChain = dev->createAdditionalSwapChain(m_view.windowHandle(), client.width(), client.height());
    return m_swapChain != nullptr;
}

void ViewFrame::ReleaseSwapChain()
{
    m_swapChain.reset();
}

bool ViewFrame::RecoverIfLost()
{
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || dev->testCooperativeLevel() != gfx::CoopLevel::NotReset)
        return false;
    // GetApp() cannot be null here, since the device was obtained through it.
    GetApp()->RecoverLostDevice();
    return true;
}

void ViewFrame::BeginScene(gfx::Color clearColour)
{
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || !m_swapChain)
        return;
    // The target is set before the clear, which would otherwise hit whatever another view left
    // bound on the shared device. Depth is cleared to 1, the far end of the viewport's range.
    dev->setRenderTarget(0, m_swapChain->getBackBuffer(0));
    dev->clear(clearColour, 1.0f);
    dev->setViewport(0, 0, m_swapChain->width(), m_swapChain->height(), 0.0f, 1.0f);
    dev->beginScene();
}

void ViewFrame::EndScene()
{
    // The scene is closed before presenting, so that the chain shows a finished frame.
    if (gfx::Device* dev = viewframe::SharedDevice())
        dev->endScene();
    if (m_swapChain)
        m_swapChain->present();
}

bool ViewFrame::Capture(MainToolManager* tools)
{
    // The frame that is captured shows every change made before the click.
    RenderScheduler::Instance().FlushForCapture(&m_view);
    // Tested after the flush, since a pending render may replace the chain or make the first one.
    if (!m_swapChain)
        return false;
    CaptureUtility* capture = tools ? tools->GetCaptureUtility() : nullptr;
    if (!capture) {
        qWarning() << "No capture utility: the view was not captured";
        return false;
    }
    return capture->CaptureBackBuffer(m_swapChain->getBackBuffer(0));
}

void ViewFrame::DrawBorder(const QRect& area, gfx::Color colour) const
{
    viewframe::DrawBorder(m_line.get(), area, colour);
}

bool ViewFrame::RestoreKeptLayer(const QByteArray& key)
{
    // The kept texture may have outlived its device or a resize, so it must still be live and
    // match the chain's size. An empty key is refused outright, because m_keptKey is empty
    // whenever nothing valid is kept and the two would compare equal.
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || dev->isRecording() || !m_swapChain || !m_keptLayer || key.isEmpty() || key != m_keptKey
        || !dev->isLiveTexture(m_keptLayer.get()) || m_keptLayer->width() != m_swapChain->width()
        || m_keptLayer->height() != m_swapChain->height())
        return false;
    return dev->copyTextureToColor(m_keptLayer.get());
}

void ViewFrame::KeepLayer(const QByteArray& key)
{
    // Cleared first and set again only after a successful copy, so a failure on the way cannot
    // leave an old key naming a layer that has changed.
    m_keptKey.clear();
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || dev->isRecording() || !m_swapChain || key.isEmpty())
        return;
    // The texture is reused from frame to frame and made anew only when it is gone or the chain's
    // size differs.
    if (!m_keptLayer || !dev->isLiveTexture(m_keptLayer.get()) || m_keptLayer->width() != m_swapChain->width()
        || m_keptLayer->height() != m_swapChain->height())
        m_keptLayer = dev->createTexture(m_swapChain->width(), m_swapChain->height(), gfx::FMT_A8R8G8B8);
    if (m_keptLayer && dev->copyColorToTexture(m_keptLayer.get()))
        m_keptKey = key;
}
