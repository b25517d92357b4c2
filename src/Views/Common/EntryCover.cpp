#include "Views/Common/EntryCover.h"

#include "Capture/CaptureUtility.h"
#include "Views/Common/RenderScheduler.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"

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
    connect(&RenderScheduler::Instance(), &RenderScheduler::FramesPresented, this, &EntryCover::LiftWhenWhole);
    create();
    windowHandle()->installEventFilter(this);
}

bool EntryCover::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once Qt has painted the cover at its expose.
    if (event->type() == QEvent::Expose && watched == windowHandle() && IsUp())
        QTimer::singleShot(0, this, &EntryCover::LiftWhenWhole);
    return QWidget::eventFilter(watched, event);
}

EntryCover::~EntryCover()
{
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
    // What the screen shows: frames drawn and not yet presented are not in it.
    m_picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (m_picture.isNull())
        return;
    device->holdPresentsIn(window->windowHandle());
    RenderScheduler::Instance().SetCovered(window->windowHandle());
    setGeometry(area);
    show();
    raise();
    repaint();
    qCDebug(lcEntry) << "up in" << took.elapsed() << "ms";
    m_up.start();
    m_look.start();
}

void EntryCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void EntryCover::LiftWhenWhole()
{
    if (!IsUp())
        return;
    const RenderScheduler& scheduler = RenderScheduler::Instance();
    // The views draw without waiting for their exposes, which the window
    // system sends once the cover has gone. The cover's own expose comes at
    // once: until it has, what the cover is given to show does not reach
    // the screen.
    const bool whole = !scheduler.IsHeld() && scheduler.RendersPending() == 0 && windowHandle()->isExposed();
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
    if (m_window && m_window->isVisible() && m_window->size() == size()) {
        const QImage now = CaptureUtility::GrabWithViews(m_window);
        qCDebug(lcEntry) << "the window grabbed in" << took.elapsed() << "ms";
        if (!now.isNull()) {
            m_picture = now;
            repaint();
        }
    }
    qCDebug(lcEntry) << "shown in" << took.elapsed() << "ms";
    RenderScheduler::Instance().SetCovered(nullptr);
    if (device)
        device->releasePresents();
    qCDebug(lcEntry) << "lifted after" << m_up.elapsed() << "ms";
    hide();
    m_picture = QImage();
    // A view the window system does not expose again presents all the same.
    QTimer::singleShot(RenderScheduler::kExposeWaitMs, this, [] {
        if (gfx::Device* d = DeviceOfApp(); d && !d->presentsHeld()) {
            qCDebug(lcEntry) << "presents owed once the cover went:" << d->owedPresentCount();
            d->presentOwed();
        }
    });
}
