#include "Views/Common/RenderScheduler.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/SwapChainLookup.h"
#include "Utils/ProgramLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QExposeEvent>
#include <QWindow>

#include <algorithm>

RenderScheduler::RenderScheduler(QObject* parent)
    : QObject(parent)
{
    m_settle.timer.setSingleShot(true);
    m_settle.timer.setInterval(kSettleMs);
    connect(&m_settle.timer, &QTimer::timeout, this, [this] { AskOwedFullFrames(); });
    m_exposeWait.timer.setSingleShot(true);
    m_exposeWait.timer.setInterval(kExposeWaitMs);
    connect(&m_exposeWait.timer, &QTimer::timeout, this, [this] { ExposeWaitOver(); });
}

void RenderScheduler::Wait::Start(bool driven)
{
    if (driven)
        left = timer.interval();
    else
        timer.start();
}

void RenderScheduler::Wait::Stop()
{
    timer.stop();
    left = -1;
}

void RenderScheduler::ExposeWaitOver()
{
    m_exposeWait.Stop();
    // No expose came (the window may be covered): draw all the same.
    for (auto& kv : m_exposure)
        kv.second.awaiting = false;
    ScheduleFlush();
}

void RenderScheduler::DriveClock(bool driven)
{
    if (driven == m_clockDriven)
        return;
    m_clockDriven = driven;
    for (Wait* w : {&m_settle, &m_exposeWait}) {
        if (w->IsRunning()) {
            w->Stop();
            w->Start(driven);
        }
    }
}

void RenderScheduler::AdvanceClock(int ms)
{
    if (!m_clockDriven)
        return;
    if (m_exposeWait.left >= 0 && (m_exposeWait.left -= ms) <= 0)
        ExposeWaitOver();
    if (m_settle.left >= 0 && (m_settle.left -= ms) <= 0)
        AskOwedFullFrames();
}

RenderScheduler& RenderScheduler::Instance()
{
    static RenderScheduler* instance = new RenderScheduler(); // lives as long as the program's views
    return *instance;
}

bool RenderScheduler::Defer(QWidget* view, RenderFn render, bool interactive)
{
    RenderScheduler& s = Instance();
    if (s.m_entering == view) {
        s.m_entering = nullptr; // a second call from inside this render asks for the next turn
        return false;
    }
    if (s.m_mode == Mode::Immediate) {
        // Long work draws its views once, at its end, in this mode too.
        if (s.m_hold > 0) {
            s.Request(view, std::move(render), interactive);
            return true;
        }
        // Drawn now: an older request of the view has nothing left to draw.
        s.m_pending.erase(std::remove_if(s.m_pending.begin(), s.m_pending.end(),
                                         [view](const Entry& e) { return e.view == view; }),
                          s.m_pending.end());
        return false;
    }
    s.Request(view, std::move(render), interactive);
    return true;
}

void RenderScheduler::SetMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::Immediate) {
        // Nothing stays waiting for a turn that no longer comes.
        AskOwedFullFrames();
        RunPass(true);
    }
}

bool RenderScheduler::IsShown(const QWidget* view)
{
    if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0)
        return false;
    const QWidget* top = view->window();
    return !(top && top->isMinimized());
}

bool RenderScheduler::TrackWindow(QWidget* view)
{
    QWindow* window = view->windowHandle();
    if (!window)
        return false;
    Exposure& e = m_exposure[view];
    if (e.window == window)
        return true;
    if (e.window)
        m_viewOfWindow.erase(e.window.data());
    e.window = window;
    m_viewOfWindow[window] = view;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* w) { m_viewOfWindow.erase(w); });
    return true;
}

bool RenderScheduler::AwaitsExpose(const QWidget* view) const
{
    const auto it = m_exposure.find(view);
    if (it == m_exposure.end() || !it->second.awaiting)
        return false;
    // Under a work space's cover the frame is not lost: its present is held
    // and paid at the expose that the cover's going brings.
    for (const QWindow* w = it->second.window.data(); m_covered && w; w = w->parent())
        if (w == m_covered)
            return false;
    return true;
}

void RenderScheduler::SetCovered(QWindow* top)
{
    m_covered = top;
    if (top)
        ScheduleFlush();
}

void RenderScheduler::Watch(QWidget* view, const RenderFn& render)
{
    const bool known = m_watched.count(view) != 0;
    m_watched[view] = render;
    if (known)
        return;
    view->installEventFilter(this);
    TrackWindow(view);
    connect(view, &QObject::destroyed, this, [this, view](QObject*) {
        m_watched.erase(view);
        m_counters.erase(view);
        const auto exposure = m_exposure.find(view);
        if (exposure != m_exposure.end()) {
            if (exposure->second.window)
                m_viewOfWindow.erase(exposure->second.window.data());
            m_exposure.erase(exposure);
        }
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                       [view](const Entry& e) { return e.view.isNull() || e.view == view; }),
                        m_pending.end());
        m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(),
                                    [view](const QPointer<QWidget>& v) { return v.isNull() || v == view; }),
                     m_owed.end());
        if (m_owed.empty())
            m_settle.Stop();
    });
}

void RenderScheduler::Request(QWidget* view, RenderFn render, bool interactive)
{
    if (!view || !render)
        return;
    Watch(view, render);
    for (Entry& e : m_pending) {
        if (e.view == view) {
            e.render = std::move(render);
            e.interactive = e.interactive && interactive;
            ScheduleFlush();
            return;
        }
    }
    m_pending.push_back({view, std::move(render), interactive});
    ScheduleFlush();
}

bool RenderScheduler::RequestAgain(QWidget* view, bool interactive)
{
    const auto it = m_watched.find(view);
    if (it == m_watched.end())
        return false;
    Request(view, it->second, interactive);
    return true;
}

bool RenderScheduler::FastWhileInput(QWidget* view)
{
    if (!view || m_mode == Mode::Immediate)
        return false;
    // Owed from the request on: should the input rest before the view draws
    // (hidden meanwhile), the full frame is what it draws.
    if (std::find(m_owed.begin(), m_owed.end(), view) == m_owed.end())
        m_owed.emplace_back(view);
    m_settle.Start(m_clockDriven);
    return true;
}

void RenderScheduler::AskOwedFullFrames()
{
    m_settle.Stop();
    // A fast frame still waiting to be drawn becomes the full one.
    for (Entry& e : m_pending)
        e.interactive = false;
    std::vector<QPointer<QWidget>> owed;
    owed.swap(m_owed);
    for (const QPointer<QWidget>& v : owed)
        if (v)
            RequestAgain(v.data(), false);
}

void RenderScheduler::ScheduleFlush()
{
    if (m_flushPosted)
        return;
    m_flushPosted = true;
    // Queued behind the input already waiting, so a burst of it draws once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushPosted = false;
            if (m_hold == 0)
                RunPass(false);
        },
        Qt::QueuedConnection);
}

void RenderScheduler::FlushPendingRenders(bool includeHidden)
{
    // What is read now must be the full picture, not the fast one input left.
    AskOwedFullFrames();
    RunPass(includeHidden);
}

void RenderScheduler::FlushForCapture(QWidget* view)
{
    AskOwedFullFrames();
    RunPass(false, view);
}

void RenderScheduler::DrawBeforePress(QWidget* view)
{
    if (m_mode != Mode::OnDemand || m_inPass || m_hold > 0 || m_current || !view)
        return;
    const auto it =
        std::find_if(m_pending.begin(), m_pending.end(), [view](const Entry& e) { return e.view == view; });
    if (it == m_pending.end())
        return;
    Entry entry = std::move(*it);
    m_pending.erase(it);
    m_inPass = true;
    Draw(std::move(entry));
    m_inPass = false;
    emit FramesPresented();
}

void RenderScheduler::Draw(Entry entry)
{
    QWidget* view = entry.view.data();
    QWidget* outer = m_current;
    m_current = view;
    m_entering = view;
    QElapsedTimer timer;
    timer.start();
    entry.render(entry.interactive);
    m_entering = nullptr;
    if (lcStartUp().isDebugEnabled())
        solvane::TraceStartUp(QByteArray(view->metaObject()->className())
                                  .append(entry.interactive ? " fast frame " : " frame ")
                                  .append(QByteArray::number(double(timer.nsecsElapsed()) * 1e-6, 'f', 1))
                                  .append(" ms")
                                  .constData());
    Counter& c = m_counters[view];
    ++c.renders;
    c.fastRenders += entry.interactive ? 1 : 0;
    c.nanoseconds += timer.nsecsElapsed();
    m_current = outer;
    const auto exposure = m_exposure.find(view);
    if (exposure != m_exposure.end())
        exposure->second.exposed = false; // the frame was presented
    const auto owed = std::find(m_owed.begin(), m_owed.end(), view);
    if (!entry.interactive) {
        if (owed != m_owed.end())
            m_owed.erase(owed); // the full frame is drawn: nothing owed
    } else if (m_mode == Mode::OnDemand) {
        // A fast frame owes the full one, whoever asked for it; the rest
        // counts from the last fast frame.
        if (owed == m_owed.end())
            m_owed.emplace_back(view);
        m_settle.Start(m_clockDriven);
    }
    if (m_owed.empty())
        m_settle.Stop();
}

void RenderScheduler::RunPass(bool includeHidden, const QWidget* also)
{
    if (m_inPass)
        return; // a render that asks for a flush gets the pass already running
    m_inPass = true;
    std::unordered_set<const QWidget*> drawn;
    bool waiting = false;
    for (std::size_t i = 0; i < m_pending.size();) {
        QWidget* view = m_pending[i].view.data();
        if (!view) {
            m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Asked again by a render of this pass: next turn, so no view draws
        // twice in one. A view shown again waits for its expose (which asks
        // for the pass again).
        if (drawn.count(view) || (!includeHidden && view != also && (!IsShown(view) || AwaitsExpose(view)))) {
            waiting = waiting || drawn.count(view);
            ++i;
            continue;
        }
        Entry entry = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        drawn.insert(view);
        Draw(std::move(entry));
        // The render may have changed the list; restart the scan, skipping what was drawn.
        i = 0;
    }
    m_inPass = false;
    if (waiting)
        ScheduleFlush();
    if (!drawn.empty())
        emit FramesPresented();
}

RenderScheduler::BusyWork::BusyWork()
{
    ++Instance().m_hold;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

RenderScheduler::BusyWork::~BusyWork()
{
    RenderScheduler& s = Instance();
    if (--s.m_hold > 0 || s.PendingCount(s.m_mode == Mode::OnDemand) == 0) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (s.m_mode == Mode::Immediate) {
        // What the work asked for, drawn now, hidden views too, as each
        // call would have drawn it.
        s.RunPass(true);
        QApplication::restoreOverrideCursor();
        return;
    }
    // The cursor stays busy until the frames the work asked for are drawn.
    s.ScheduleFlush();
    QMetaObject::invokeMethod(
        &s, [] { QApplication::restoreOverrideCursor(); }, Qt::QueuedConnection);
}

bool RenderScheduler::IsPending(const QWidget* view) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [view](const Entry& e) { return e.view == view; });
}

int RenderScheduler::PendingCount(bool shownOnly) const
{
    int n = int(std::count_if(m_pending.begin(), m_pending.end(), [shownOnly](const Entry& e) {
        return e.view && (!shownOnly || IsShown(e.view));
    }));
    if (!shownOnly)
        return n;
    for (const auto& kv : m_watched) {
        const QWidget* view = kv.first;
        const QWindow* window = IsShown(view) && !IsPending(view) ? view->windowHandle() : nullptr;
        const gfx::SwapChain* chain = window ? gfx::SwapChainOf(window) : nullptr;
        n += chain && chain->device() && chain->device()->owesPresent(window) ? 1 : 0;
    }
    return n;
}

int RenderScheduler::RendersPending() const
{
    return int(std::count_if(m_pending.begin(), m_pending.end(), [](const Entry& e) { return e.view && IsShown(e.view); }));
}

RenderScheduler::Counter RenderScheduler::CounterOf(const QWidget* view) const
{
    const auto it = m_counters.find(view);
    return it == m_counters.end() ? Counter() : it->second;
}

int RenderScheduler::TotalRenders() const
{
    int n = 0;
    for (const auto& kv : m_counters)
        n += kv.second.renders;
    return n;
}

void RenderScheduler::ResetCounters()
{
    m_counters.clear();
}

bool RenderScheduler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        const auto it = m_viewOfWindow.find(watched);
        if (it != m_viewOfWindow.end() && !static_cast<QExposeEvent*>(event)->region().isEmpty()) {
            QWidget* view = it->second;
            Exposure& e = m_exposure[view];
            e.awaiting = false;
            e.exposed = true; // what the window showed is lost: the next present is owed
            if (IsPending(view))
                ScheduleFlush();
        }
        return QObject::eventFilter(watched, event);
    }
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* view = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Its window becomes viewable again: a frame presented before the
        // window system exposes it would be lost.
        if (m_mode == Mode::OnDemand && TrackWindow(view)) {
            m_exposure[view].awaiting = true;
            m_exposeWait.Start(m_clockDriven);
        }
        if (IsPending(view))
            ScheduleFlush();
        break;
    case QEvent::WindowStateChange:
        // A view shown again draws what was asked of it while it was hidden.
        if (IsPending(view))
            ScheduleFlush();
        break;
    case QEvent::Paint: {
        if (m_mode != Mode::OnDemand || m_current)
            break;
        if (IsPending(view)) {
            ScheduleFlush();
            return true;
        }
        gfx::SwapChain* chain = view->windowHandle() ? gfx::SwapChainOf(view->windowHandle()) : nullptr;
        if (!chain || chain->width() != view->width() || chain->height() != view->height())
            break; // no frame of this size: the view's paint asks for one
        // Nothing changed: the kept back buffer is the picture. It is shown
        // again only where the window system exposed the window since the
        // last present (uncovered, mapped again); a repaint Qt asks for
        // itself finds the frame still on the screen.
        const auto e = m_exposure.find(view);
        if (e == m_exposure.end() || e->second.exposed) {
            if (chain->present() && e != m_exposure.end())
                e->second.exposed = false;
        }
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
