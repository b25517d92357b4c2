#include "Views/Common/EntryCover.h"

#include "Capture/CaptureUtility.h"
#include "Views/Common/RenderScheduler.h"
#include "platform/gfx/Device.h"
#include "platform/sys/ScreenBackdrop.h"
#include "platform/sys/WorkerThreads.h"
#include "solvaneApp.h"

#include <QBackingStore>
#include <QPainter>
#include <QScreen>
#include <QWindow>

Q_LOGGING_CATEGORY(lcEntry, "solvane.entry", QtInfoMsg)

namespace {

gfx::Device* DeviceOfApp()
{
    solvaneApp* app = GetApp();
    return app ? app->m_pDevice.get() : nullptr;
}

} // namespace

EntryCover::EntryCover(QWidget* window)
    // A plain window kept from the window manager, not a tool window: the X
    // server keeps what is under a tool window and puts it back when the
    // window goes, without the exposes that make the views present.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , m_window(window)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_look.setInterval(10);
    connect(&m_look, &QTimer::timeout, this, &EntryCover::LiftWhenWhole);
    connect(&RenderScheduler::Instance(), &RenderScheduler::FramesPresented, this, [this] {
        m_pictureIsNow = false; // a view drew since
        LiftWhenWhole();
    });
    create();
    windowHandle()->installEventFilter(this);
}

bool EntryCover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && IsUp()) {
        // The work space entered already whole at the cover's first expose
        // (its views drew while the window system mapped the cover): the
        // window as it now is is the first picture the cover paints, not the
        // one it covers, painted first and replaced a moment later.
        if (!m_exposed && windowHandle()->isExposed() && WorkspaceWhole())
            TakeWindowAsItIs();
        m_exposed = true;
        // Looked at once Qt has painted the cover at its expose, and has
        // handled the window events that came before it.
        QTimer::singleShot(0, this, &EntryCover::LiftWhenWhole);
        // Nothing to paint yet: the window system shows the screen it copied.
        if (m_picture.isNull())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool EntryCover::WorkspaceWhole()
{
    const RenderScheduler& scheduler = RenderScheduler::Instance();
    return !scheduler.IsHeld() && scheduler.RendersPending() == 0;
}

bool EntryCover::TakeWindowAsItIs()
{
    if (!m_window || !m_window->isVisible() || m_window->size() != size())
        return false;
    QElapsedTimer took;
    took.start();
    m_taking = true; // what the grab draws first does not lift the cover from inside it
    const QImage now = CaptureUtility::GrabWithViews(m_window);
    m_taking = false;
    qCDebug(lcEntry) << "the window grabbed in" << took.elapsed() << "ms";
    if (now.isNull())
        return false;
    m_picture = now;
    m_pictureIsNow = true;
    return true;
}

EntryCover::~EntryCover()
{
    m_warming.reset();
    if (!IsUp())
        return;
    RenderScheduler::Instance().SetCovered(nullptr);
    if (gfx::Device* device = DeviceOfApp())
        device->releasePresents();
}

void EntryCover::Raise()
{
    QWidget* window = m_window.data();
    if (IsUp() || !window || !window->isVisible() || window->isMinimized() || !window->windowHandle()
        || !window->windowHandle()->isExposed())
        return;
    gfx::Device* device = DeviceOfApp();
    if (!device || device->isRecording())
        return;
    QElapsedTimer took;
    took.start();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // What the screen shows (frames drawn and not yet presented are not in
    // it): copied by the window system as the cover's background, which it
    // shows from its mapping on; read back only where it cannot.
    m_picture = QImage();
    m_backdrop = platform::SetScreenAsBackground(windowHandle(), area);
    if (!m_backdrop) {
        m_picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        if (m_picture.isNull())
            return;
    }
    device->holdPresentsIn(window->windowHandle());
    RenderScheduler::Instance().SetCovered(window->windowHandle());
    // Unpainted until it is given a picture: Qt would show its empty store over the copy.
    if (m_backdrop)
        setAttribute(Qt::WA_Mapped, false);
    setGeometry(area);
    show();
    raise();
    if (!m_picture.isNull())
        repaint();
    else
        WarmStore();
    qCDebug(lcEntry) << "up in" << took.elapsed() << "ms";
    m_exposed = false;
    m_pictureIsNow = false;
    m_up.start();
    m_look.start();
}

void EntryCover::WarmStore()
{
    // Its one paint fills a window's worth of store that the system has not
    // yet given memory: those first touches were most of the paint's cost.
    // Made now and touched on a thread of its own while the work space is
    // built; what it holds is painted over whole before it is shown.
    m_warming.reset();
    QBackingStore* store = backingStore();
    if (!store || m_warmSize == size())
        return;
    store->resize(size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    uchar* bits = image->bits();
    const qsizetype bytes = image->sizeInBytes();
    if (!bits || bytes <= 0)
        return;
    m_warmSize = size();
    m_warming = std::make_unique<sys::WorkerThreads>(1, [bits, bytes](int) {
        for (qsizetype i = 0; i < bytes; i += 4096)
            bits[i] = 0;
    });
}

void EntryCover::paintEvent(QPaintEvent*)
{
    m_warming.reset(); // joined: the store is the painter's alone
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void EntryCover::LiftWhenWhole()
{
    if (!IsUp() || m_taking)
        return;
    // The views draw without waiting for their exposes, which the window
    // system sends once the cover has gone. The cover's own expose comes at
    // once: until it has, what the cover is given to show does not reach
    // the screen.
    const bool whole = WorkspaceWhole() && windowHandle()->isExposed();
    if (whole || m_up.elapsed() > kLongestMs || !m_window || !m_window->isVisible())
        Lift();
}

void EntryCover::Lift()
{
    m_look.stop();
    gfx::Device* device = DeviceOfApp();
    // The window as it is now, the views' held frames in it, shown at once;
    // under it the views present those frames as the window system uncovers
    // them, and the screen does not change.
    QElapsedTimer took;
    took.start();
    // Shown already when nothing was drawn since the cover painted it.
    const bool shown = m_pictureIsNow;
    if (!shown && TakeWindowAsItIs()) {
        // Its exposes went unpainted while the window system showed its copy.
        if (windowHandle()->isExposed())
            setAttribute(Qt::WA_Mapped);
        repaint();
    }
    qCDebug(lcEntry) << "shown in" << took.elapsed() << "ms" << (shown ? "(painted at its expose)" : "");
    RenderScheduler::Instance().SetCovered(nullptr);
    if (device)
        device->releasePresents();
    qCDebug(lcEntry) << "lifted after" << m_up.elapsed() << "ms";
    hide();
    if (m_backdrop)
        platform::ClearBackground(windowHandle());
    m_backdrop = false;
    m_picture = QImage();
    m_pictureIsNow = false;
    // A view the window system does not expose again presents all the same.
    QTimer::singleShot(RenderScheduler::kExposeWaitMs, this, [] {
        if (gfx::Device* d = DeviceOfApp(); d && !d->presentsHeld()) {
            qCDebug(lcEntry) << "presents owed once the cover went:" << d->owedPresentCount();
            d->presentOwed();
        }
    });
}
