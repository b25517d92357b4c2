/*
 * Shares one frame's plumbing between small perspective views: swap chain, fonts, hover and
 * capture marks, and the block of text lines describing the selected fixture. A derived
 * RenderScene draws only after BeginFrame returned true and closes with EndFrame. Between them,
 * MakeRoomForInfoBlock sets m_fit from the picture's box, FittedProjection applies it to what is
 * drawn, and DrawFixtureInfoLines places the text against that same fit. That order matters,
 * because the text placement reads m_fit through BlockCovers. Application state comes from global
 * accessors that may yield null, so the helpers check before use.
 */
#include "Views/Implant/ImplantPerspectiveView.h"

#include <algorithm>
#include <cmath>

#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Measure/MeasureDrawer.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

ImplantPerspectiveView::ImplantPerspectiveView(QWidget* parent, int fullScreenId)
    : QWidget(parent), m_nFullScreenId(fullScreenId)
{
    // Together with the null paintEngine() in the header, this keeps Qt from painting the widget,
    // so the pixels come from the graphics device alone.
    setAttribute(Qt::WA_PaintOnScreen, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held, or hovering could not mark the view for hover and
    // capture.
    setMouseTracking(true);
}

// Defined here because m_pFont owns gfx::Font objects, which the header only forward-declares;
// destroying them needs the complete type from Font.h.
ImplantPerspectiveView::~ImplantPerspectiveView() = default;

bool ImplantPerspectiveView::StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

gfx::Device* ImplantPerspectiveView::Device()
{
    return viewframe::SharedDevice();
}

gfx::Effect* ImplantPerspectiveView::Effect()
{
    return viewframe::MainEffect();
}

PanoramaManager* ImplantPerspectiveView::Manager()
{
    return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
}

PanoramaWidget* ImplantPerspectiveView::Panel()
{
    PanoramaManager* m = Manager();
    return m ? m->GetPanoramaWidget() : nullptr;
}

// The pointer refers to an element inside m_vecFixtures, so fetch it again after the list changes
// instead of storing it. An index below zero or past the end gives null.
FixtureObject* ImplantPerspectiveView::SelectedFixture()
{
    solvaneApp* app = GetApp();
    if (!app || app->m_nSelectedFixture < 0 || size_t(app->m_nSelectedFixture) >= app->m_vecFixtures.size())
        return nullptr;
    return &app->m_vecFixtures[size_t(app->m_nSelectedFixture)];
}

void ImplantPerspectiveView::UpdateWorkspaceViews()
{
    if (PanoramaManager* m = Manager())
        m->UpdateViews(0, 0, 0);
}

// Fonts are made in FontSpecs order, so the index in m_pFont is the font number that the text
// methods take. FontSpecs is pure virtual in this class, so this must not run from its
// constructor. Without a device the list stays empty, and measuring and drawing text then do
// nothing.
void ImplantPerspectiveView::InitDevice()
{
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    m_pFont.clear();
    if (gfx::Device* dev = Device())
        for (const FontSpec& f : FontSpecs())
            m_pFont.push_back(gfx::Font::create(dev, f.height, 0, f.weight, QStringLiteral("Calibri")));
    m_frame.InitDevice(m_rcClient);
}

bool ImplantPerspectiveView::BeginFrame(gfx::Color clearColor)
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = Device();
    // A full-screen value of 0 lets every view draw; any other value stops all but the view whose
    // id matches.
    if (!app || !dev || app->m_nWorkspace != 2
        || (app->m_nFullScreenView != 0 && app->m_nFullScreenView != m_nFullScreenId))
        return false;
    if (ViewFrame::RecoverIfLost())
        return false;
    // The client rectangle is refreshed before anything is drawn, since the projection, fit and
    // placement code of this frame all work from it.
    m_rcClient = QRect(0, 0, width(), height());
    if (!m_frame.ResizeSwapChain(m_rcClient))
        return false;
    m_frame.BeginScene(clearColor);
    return true;
}

void ImplantPerspectiveView::EndFrame()
{
    m_frame.EndScene();
}

void ImplantPerspectiveView::DrawBorder()
{
    m_frame.DrawBorder(QRect(0, 0, m_rcClient.width(), m_rcClient.height()),
                       viewframe::BorderColour(m_bCaptureTarget, m_bHover));
}

// The rectangle is updated with the measured size, so a caller can use it afterwards for layout or
// hit tests. A missing font leaves it untouched.
void ImplantPerspectiveView::DrawTextLabel(const QString& text, QRect& rect, unsigned format, gfx::Color argb,
                                           int font)
{
    gfx::Device* dev = Device();
    if (!dev || font < 0 || size_t(font) >= m_pFont.size() || !m_pFont[size_t(font)])
        return;
    // QRect::right() is left + width - 1, while the device rectangle's right edge is exclusive,
    // hence the sums.
    gfx::Rect r{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    const quint32 zwrite = dev->getRenderState(gfx::RS_ZWRITEENABLE);
    // Text must not leave depth values that would hide geometry drawn later; the previous state is
    // put back after the two calls.
    dev->setRenderState(gfx::RS_ZWRITEENABLE, 0);
    m_pFont[size_t(font)]->drawText(text, &r, format | gfx::DT_CALCRECT, argb);
    m_pFont[size_t(font)]->drawText(text, &r, format, argb);
    dev->setRenderState(gfx::RS_ZWRITEENABLE, zwrite);
    rect = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QStringList ImplantPerspectiveView::FixtureInfoLines(const FixtureObject& f)
{
    const FixtureInfo& i = f.m_info;
    return {tr("[Fixture Info]"),
            tr("ID : ") + i.m_strToothNumber,
            tr("product : ") + i.m_strProduct,
            tr("platform : ") + i.m_strPlatform + tr(" mm"),
            tr("body : ") + i.m_strBody + tr(" mm"),
            tr("length : ") + i.m_strLength + tr(" mm")};
}

namespace {

// The info block's distance from what it keeps clear of, and from the edges.
constexpr int kInfoGap = 4, kInfoEdge = 3;

// The margin the shared label placement keeps round a box it places.
QRect PlacementMargin(const QRect& r)
{
    return r.adjusted(-2, -1, 2, 1);
}

// Whether a text block over a picture's box hides part of it: boxes that
// overlap by a row or two only touch, their outer rows holding little ink
// (the box of a line includes its spacing).
bool Hides(const QRect& block, const QRect& picture)
{
    const QRect both = block & picture;
    return both.width() > 2 && both.height() > 2;
}

// How far a picture of this size must shrink to stand in region, a pixel
// spare on every side; 1 where it fits.
float ScaleToFit(const QSize& picture, const QRect& region)
{
    // A region of 2 pixels or less has nothing left after the spare pixel on each side, so it
    // counts as no room. Example: a 100 x 80 picture in a 62 x 62 region gives min(1, 60/100,
    // 60/80) = 0.6.
    if (region.width() <= 2 || region.height() <= 2 || picture.isEmpty())
        return 0.0f;
    return std::min({1.0f, float(region.width() - 2) / float(picture.width()),
                     float(region.height() - 2) / float(picture.height())});
}

// The part of region beside cover where the picture stands largest.
QRect BesideCover(const QRect& region, const QRect& cover, const QSize& picture)
{
    if (!region.intersects(cover))
        return region;
    // The four candidates are left, right, above and below the cover. QRect edges are inclusive,
    // hence the -1 and +1; a cover reaching the region's edge makes that candidate invalid, and it
    // scores 0.
    const QRect parts[4] = {QRect(region.topLeft(), QPoint(cover.left() - 1, region.bottom())),
                            QRect(QPoint(cover.right() + 1, region.top()), region.bottomRight()),
                            QRect(region.topLeft(), QPoint(region.right(), cover.top() - 1)),
                            QRect(QPoint(region.left(), cover.bottom() + 1), region.bottomRight())};
    QRect best;
    float bestScale = 0.0f;
    for (const QRect& part : parts)
        if (const float s = part.isValid() ? ScaleToFit(picture, part) : 0.0f; s > bestScale) {
            best = part;
            bestScale = s;
        }
    // Stays a null rectangle when no part can hold the picture, which callers detect with
    // isValid().
    return best;
}

} // namespace

QRect ImplantPerspectiveView::FittedBox(const QRect& box) const
{
    if (box.isEmpty() || (m_fit.scale == 1.0f && m_fit.dx == 0.0f && m_fit.dy == 0.0f))
        return box;
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height()), s = m_fit.scale;
    // The same mapping as FittedProjection, in pixels: x' = s * x + dx in device coordinates
    // becomes s * px + (1 - s + dx) * w / 2. The sign of dy flips because pixel rows grow
    // downwards.
    const float ox = (1 - s + m_fit.dx) * 0.5f * w, oy = (1 - s - m_fit.dy) * 0.5f * h;
    // Rounded outwards, so the box never comes out smaller than the drawn picture.
    return QRect(QPoint(int(std::floor(s * float(box.left()) + ox)), int(std::floor(s * float(box.top()) + oy))),
                 QPoint(int(std::ceil(s * float(box.right()) + ox)), int(std::ceil(s * float(box.bottom()) + oy))));
}

gfx::Matrix ImplantPerspectiveView::FittedProjection(const gfx::Matrix& proj) const
{
    if (m_fit.scale == 1.0f && m_fit.dx == 0.0f && m_fit.dy == 0.0f)
        return proj;
    // Scaled and shifted in clip space: the picture keeps its perspective.
    return proj * gfx::MatrixScaling(m_fit.scale, m_fit.scale, 1.0f) * gfx::MatrixTranslation(m_fit.dx, m_fit.dy, 0.0f);
}

// The result depends on m_fit: before room is made it holds the picture's own box, afterwards the
// moved one.
std::vector<QRect> ImplantPerspectiveView::BlockCovers(int gap) const
{
    std::vector<QRect> covers = InfoBlockCovers();
    if (const QRect picture = FittedBox(PictureBox()); !picture.isEmpty())
        covers.push_back(picture);
    for (QRect& c : covers)
        c.adjust(-gap, -gap, gap, gap);
    return covers;
}

void ImplantPerspectiveView::MakeRoomForInfoBlock(int font, unsigned format, QPoint at)
{
    // Last frame's fit is dropped first, so the test below sees the picture at its own place and
    // an early return leaves it unscaled.
    m_fit = PictureFit();
    if (!StudyLoaded() || !SelectedFixture())
        return;
    const QRect block = FixtureInfoRect(font, format, at);
    const QRect picture = PictureBox();
    if (block.isEmpty() || picture.isEmpty())
        return;
    const QRect area = QRect(0, 0, m_rcClient.width(), m_rcClient.height())
                           .adjusted(kInfoEdge, kInfoEdge, -kInfoEdge, -kInfoEdge);
    // Where the placement found no clear place its block may still stand
    // off the picture, only nearer than the gap, or touch its edge: that
    // stays as it is.
    if (!Hides(PlaceLabelBox(block, area, BlockCovers(kInfoGap)), picture))
        return;
    // The block would hide part of the picture: it keeps its own place, and
    // the picture takes the largest free part above, below, left or right
    // of it, off the scale.
    const QRect kept = PlacementMargin(PlaceLabelBox(block, area, {}))
                           .adjusted(-kInfoGap - 1, -kInfoGap - 1, kInfoGap + 1, kInfoGap + 1);
    // Below, right, above and left of the block. The comparison in the loop is strict, so on equal
    // scales the earlier region wins, and a picture that fits unshrunk in several goes below.
    const QRect regions[4] = {QRect(QPoint(area.left(), kept.bottom() + 1), area.bottomRight()),
                              QRect(QPoint(kept.right() + 1, area.top()), area.bottomRight()),
                              QRect(area.topLeft(), QPoint(area.right(), kept.top() - 1)),
                              QRect(area.topLeft(), QPoint(kept.left() - 1, area.bottom()))};
    QRect best;
    float scale = 0.0f;
    for (QRect region : regions) {
        // Each fixed part cuts the region down in turn. Once nothing is left the region is
        // invalid, and the remaining parts are skipped.
        for (const QRect& fixed : InfoBlockCovers())
            if (region.isValid())
                region = BesideCover(region, fixed.adjusted(-kInfoGap - 1, -kInfoGap - 1, kInfoGap + 1, kInfoGap + 1),
                                     picture.size());
        if (const float s = region.isValid() ? ScaleToFit(picture.size(), region) : 0.0f; s > scale) {
            best = region;
            scale = s;
        }
    }
    if (!(scale > 0.0f))
        return; // nowhere free: the block's placement stands as it is
    // The picture's middle onto the region's, in normalised device coordinates.
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    const float ox = 0.5f * float(best.left() + best.right()) - scale * 0.5f * float(picture.left() + picture.right());
    const float oy = 0.5f * float(best.top() + best.bottom()) - scale * 0.5f * float(picture.top() + picture.bottom());
    m_fit.scale = scale;
    // Inverts the offsets in FittedBox. Example: width 300, picture x 100 to 200, region x 150 to
    // 290, scale 0.5: ox = 220 - 75 = 145 and dx = 290/300 - 1 + 0.5 = 0.467. FittedBox then maps
    // 100 to 195 and 200 to 245, centred on 220.
    m_fit.dx = 2.0f * ox / w - 1.0f + scale;
    m_fit.dy = 1.0f - scale - 2.0f * oy / h;
    // Only a block that then stands off the picture keeps the room made.
    if (Hides(PlaceLabelBox(block, area, BlockCovers(kInfoGap)), FittedBox(picture)))
        m_fit = PictureFit();
}

// Pass the same font, format and position as to MakeRoomForInfoBlock in this frame, otherwise the
// room was made for a different block.
void ImplantPerspectiveView::DrawFixtureInfoLines(int font, unsigned format, QPoint at)
{
    const FixtureObject* f = SelectedFixture();
    if (!StudyLoaded() || !f)
        return;
    const QRect block = FixtureInfoRect(font, format, at);
    // Only the displacement of the measured block is added to the start point, so the lines keep
    // their layout within the block whatever the format flags do to their boxes.
    if (!block.isEmpty())
        at += PlaceLabelBox(block,
                            QRect(0, 0, m_rcClient.width(), m_rcClient.height())
                                .adjusted(kInfoEdge, kInfoEdge, -kInfoEdge, -kInfoEdge),
                            BlockCovers(kInfoGap))
                  .topLeft()
              - block.topLeft();
    int top = at.y();
    for (const QString& line : FixtureInfoLines(*f)) {
        QRect r(at.x(), top, 110, 25);
        DrawTextLabel(line, r, format, 0xFFE1FFFF, font);
        top += 15;
    }
}

QRect ImplantPerspectiveView::ProjectedBox(const std::vector<gfx::Vec3>& points, const gfx::Matrix& wvp) const
{
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    // The box starts inside out, so if no point is accepted right stays below left and the result
    // is empty.
    float left = w, right = 0, top = h, bottom = 0;
    for (const gfx::Vec3& p : points) {
        const gfx::Vec4 c = gfx::Vec3Transform(p, wvp);
        // Points at or behind the eye would be mirrored by the division by w, so they are left
        // out. Example for the next step: clip (1, -1) with w = 2 in a 200 x 100 view lands at x =
        // 150, y = 75.
        if (!(c.w > 0.0f))
            continue;
        const float x = (c.x / c.w + 1) * 0.5f * w, y = (1 - c.y / c.w) * 0.5f * h;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(int(std::floor(left)), int(std::floor(top))), QPoint(int(std::ceil(right)), int(std::ceil(bottom))));
}

// Measures without drawing. The 110 x 25 start box and the 15-pixel step must match
// DrawFixtureInfoLines, or the placement would reserve the wrong area.
QRect ImplantPerspectiveView::FixtureInfoRect(int font, unsigned format, QPoint at) const
{
    const FixtureObject* f = SelectedFixture();
    if (!f || font < 0 || size_t(font) >= m_pFont.size() || !m_pFont[size_t(font)])
        return QRect();
    QRect box;
    int top = at.y();
    for (const QString& line : FixtureInfoLines(*f)) {
        gfx::Rect r{at.x(), top, at.x() + 110, top + 25};
        m_pFont[size_t(font)]->drawText(line, &r, format | gfx::DT_CALCRECT, 0xFFE1FFFF);
        box |= QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        top += 15;
    }
    return box;
}

void ImplantPerspectiveView::UpdateHover(QPoint p)
{
    // Clearing comes before setting, because the manager's reset may cover this view's own mark
    // too.
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
    m_bHover = m_rcClient.contains(p) ? 1 : 0;
    if (!hasFocus())
        setFocus();
}

void ImplantPerspectiveView::PointerAt(QPoint p, int activeView)
{
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = activeView;
    MarkCaptureTarget();
    UpdateHover(p);
}

void ImplantPerspectiveView::MarkCaptureTarget()
{
    if (const PanoramaManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
}

// Both capture modes and the mark are cleared before the capture, so one press takes one picture
// and the next is an ordinary press again.
bool ImplantPerspectiveView::CaptureOnPress()
{
    if (!m_bCaptureTarget)
        return false;
    if (MPRManager* mpr = g_pViewer ? g_pViewer->GetMPRManager() : nullptr)
        mpr->m_bCaptureMode = false;
    if (PanoramaManager* m = Manager())
        m->m_bCaptureMode = false;
    m_bCaptureTarget = 0;
    // The cross-section work space's copy of the tool goes too.
    if (MainToolManager* tools = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
        tools->ResetToolState();
    return CaptureView();
}

bool ImplantPerspectiveView::CaptureView()
{
    return m_frame.Capture(g_pViewer ? g_pViewer->GetMainToolManager() : nullptr);
}

void ImplantPerspectiveView::paintEvent(QPaintEvent*)
{
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 2)
        RenderScene();
}

void ImplantPerspectiveView::resizeEvent(QResizeEvent*)
{
    // The next render makes the swap chain at the new size.
    m_frame.ReleaseSwapChain();
    // Has no work space test of its own, unlike paintEvent; BeginFrame makes that test for a
    // RenderScene that starts with it.
    RenderScene();
}

void ImplantPerspectiveView::leaveEvent(QEvent*)
{
    // The mark is dropped only while capture is armed and a study is loaded, so that a press
    // captures the view the pointer is over.
    if (const PanoramaManager* m = Manager(); StudyLoaded() && m && m->m_bCaptureMode)
        m_bCaptureTarget = 0;
}
