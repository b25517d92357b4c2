/*
 * Gives an implant perspective view its device objects, the start and end of a frame, text,
 * border, hover state and capture. Drawing goes between BeginFrame and EndFrame, and when
 * BeginFrame returns false no scene is open, so neither the drawing nor EndFrame may follow.
 * BeginFrame makes the swap chain anew at the widget's current size; the chain then stays for
 * CaptureView to read. The device, managers and selected fixture are looked up at each use and may
 * be null.
 */
#include "Views/Panorama/ImplantPerspectiveView.h"

#include <QtDebug>

#include "Capture/CaptureUtility.h"
#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/RenderScheduler.h"

ImplantPerspectiveView::ImplantPerspectiveView(QWidget* parent, int fullScreenId)
    : QWidget(parent), m_nFullScreenId(fullScreenId)
{
    // Qt must neither buffer nor erase this widget, because the swap chain presents straight into
    // its window.
    setAttribute(Qt::WA_PaintOnScreen, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and hover would not
    // follow the cursor.
    setMouseTracking(true);
}

ImplantPerspectiveView::~ImplantPerspectiveView() = default;

bool ImplantPerspectiveView::StudyLoaded()
{
    const solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

gfx::Device* ImplantPerspectiveView::Device()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pDevice.get() : nullptr;
}

gfx::Effect* ImplantPerspectiveView::Effect()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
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

// The pointer goes into the application's fixture vector, so it must not be kept across a change
// of that vector. An index outside the vector, such as -1, gives null.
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

void ImplantPerspectiveView::InitDevice()
{
    // winId() forces a native window, without which windowHandle() would be null for a child
    // widget.
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    // InitDevice can run again: the old fonts, line drawer and chain are dropped first, and
    // without a device the view is left with none.
    m_pFont.clear();
    m_pLine.reset();
    m_pSwapChain.reset();
    gfx::Device* dev = Device();
    if (!dev)
        return;
    // One entry is added for each FontSpec in order, so the font numbers passed to the text
    // methods are indices into that list.
    for (const FontSpec& f : FontSpecs())
        m_pFont.push_back(gfx::Font::create(dev, f.height, 0, f.weight, QStringLiteral("Calibri")));
    m_pLine = std::make_unique<gfx::LineDrawer>(dev);
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = dev->createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
}

bool ImplantPerspectiveView::BeginFrame(gfx::Color clearColor)
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = Device();
    // A frame is drawn just in work space 2, and there only when no view is maximised (0) or this
    // one is.
    if (!app || !dev || app->m_nWorkspace != 2
        || (app->m_nFullScreenView != 0 && app->m_nFullScreenView != m_nFullScreenId))
        return false;
    // After the recovery this frame is given up; drawing waits for the next call.
    if (dev->testCooperativeLevel() == gfx::CoopLevel::NotReset) {
        app->RecoverLostDevice();
        return false;
    }
    m_rcClient = QRect(0, 0, width(), height());
    // The old chain is released before its successor is made. A widget of zero width or height
    // gets none, and the frame ends at the check below.
    m_pSwapChain.reset();
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = dev->createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
    if (!m_pSwapChain)
        return false;
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    dev->setRenderTarget(0, m_pBackBuffer);
    dev->clear(clearColor, 1.0f);
    dev->setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev->beginScene();
    return true;
}

void ImplantPerspectiveView::EndFrame()
{
    if (gfx::Device* dev = Device())
        dev->endScene();
    if (m_pSwapChain)
        m_pSwapChain->present();
    m_pBackBuffer = nullptr;
}

void ImplantPerspectiveView::DrawBorder()
{
    if (!m_pLine || (!m_bCaptureTarget && !m_bHover))
        return;
    // The outline lies one pixel inside the left and top edges, and its fifth point closes it: a
    // 200 by 100 client area gives corners (1, 1) and (199, 99).
    const float l = 1, t = 1, r = float(m_rcClient.width() - 1), b = float(m_rcClient.height() - 1);
    const gfx::Vec2 pts[5] = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
    m_pLine->setWidth(1.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    m_pLine->setAntialias(false);
    m_pLine->begin();
    // Capture takes precedence over hover: a view that is both gets the green border, not the
    // white one.
    m_pLine->draw(pts, 5, m_bCaptureTarget ? 0xFF00FF00 : 0xFFFFFFFF);
    m_pLine->end();
}

// Draws in two passes: the first, with DT_CALCRECT, just measures and resizes the rectangle, the
// second draws into it. The caller's rect comes back as the measured box, and stays unchanged when
// the font index is out of range.
void ImplantPerspectiveView::DrawTextLabel(const QString& text, QRect& rect, unsigned format, gfx::Color argb,
                                           int font)
{
    gfx::Device* dev = Device();
    if (!dev || font < 0 || size_t(font) >= m_pFont.size() || !m_pFont[size_t(font)])
        return;
    // QRect::right() is left + width - 1, while this rectangle needs the edge past the last pixel:
    // left 10 and width 110 give 120, not 119.
    gfx::Rect r{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    const quint32 zwrite = dev->getRenderState(gfx::RS_ZWRITEENABLE);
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

void ImplantPerspectiveView::DrawFixtureInfoLines(int font, unsigned format, QPoint at)
{
    const FixtureObject* f = SelectedFixture();
    if (!StudyLoaded() || !f)
        return;
    int top = at.y();
    for (const QString& line : FixtureInfoLines(*f)) {
        QRect r(at.x(), top, 110, 25);
        DrawTextLabel(line, r, format, 0xFFE1FFFF, font);
        // Lines advance by a fixed 15 pixels whatever their measured height; from y = 20 the six
        // tops are 20, 35, 50, 65, 80 and 95.
        top += 15;
    }
}

// Measures the lines that DrawFixtureInfoLines draws, without drawing them. The 110 by 25 cell and
// the step of 15 must stay equal in both, or the box no longer fits the text.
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
    // The clearing comes first, since done afterwards it could wipe the flag set here.
    if (PanoramaManager* m = Manager())
        m->ClearHoverFlags();
    m_bHover = m_rcClient.contains(p) ? 1 : 0;
    if (!hasFocus())
        setFocus();
}

void ImplantPerspectiveView::MarkCaptureTarget()
{
    if (const PanoramaManager* m = Manager(); m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
}

// One press takes one picture: capture mode ends in both managers before the shot, even if the
// shot then fails. False means either that this view was not the target or that the capture
// failed.
bool ImplantPerspectiveView::CaptureOnPress()
{
    if (!m_bCaptureTarget)
        return false;
    if (MPRManager* mpr = g_pViewer ? g_pViewer->GetMPRManager() : nullptr)
        mpr->m_bCaptureMode = false;
    if (PanoramaManager* m = Manager())
        m->m_bCaptureMode = false;
    // Cleared before the capture, so that a frame rendered by the flush does not carry the green
    // border.
    m_bCaptureTarget = 0;
    return CaptureView();
}

bool ImplantPerspectiveView::CaptureView()
{
    // The frame that is captured shows every change made before the click.
    RenderScheduler::Instance().FlushForCapture(this);
    // Tested after the flush, because a frame rendered there replaces the swap chain.
    if (!m_pSwapChain)
        return false;
    MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    CaptureUtility* capture = tool ? tool->GetCaptureUtility() : nullptr;
    if (!capture) {
        qWarning() << "No capture utility: the view was not captured";
        return false;
    }
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    const bool ok = capture->CaptureBackBuffer(m_pBackBuffer);
    m_pBackBuffer = nullptr;
    return ok;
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
    m_pSwapChain.reset();
    RenderScene();
}

void ImplantPerspectiveView::leaveEvent(QEvent*)
{
    if (const PanoramaManager* m = Manager(); StudyLoaded() && m && m->m_bCaptureMode)
        m_bCaptureTarget = 0;
}
