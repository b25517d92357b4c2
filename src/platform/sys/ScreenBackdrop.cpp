#include "platform/sys/ScreenBackdrop.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>

#include <xcb/xcb.h>

namespace platform {

namespace {

// A connection of our own to the display Qt draws on: the requests below are
// the window system's own work, answered by one round trip.
struct Display
{
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;

    explicit Display(bool x11)
    {
        if (!x11)
            return;
        int number = 0;
        connection = xcb_connect(nullptr, &number);
        if (!connection || xcb_connection_has_error(connection)) {
            if (connection)
                xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; it.rem && i < number; ++i)
            xcb_screen_next(&it);
        screen = it.rem ? it.data : nullptr;
    }
    ~Display()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    bool Usable() const { return connection && screen && !xcb_connection_has_error(connection); }

    // Errors of requests not checked, and events, are never looked at: drained.
    void Drain() const
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection))
            std::free(e);
    }
};

// The connection is made on a thread of its own from PrepareScreenCopies()
// on: its handshake cost a first entry 5 ms.
struct Connecting
{
    std::once_flag started;
    std::future<std::unique_ptr<Display>> future;
    std::unique_ptr<Display> display;
};

Connecting& State()
{
    static Connecting state;
    return state;
}

Display& TheDisplay()
{
    PrepareScreenCopies();
    Connecting& s = State();
    if (s.future.valid())
        s.display = s.future.get();
    if (!s.display)
        s.display = std::make_unique<Display>(false);
    return *s.display;
}

} // namespace

void PrepareScreenCopies()
{
    Connecting& s = State();
    std::call_once(s.started, [&s] {
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        try {
            s.future = std::async(std::launch::async, [x11] { return std::make_unique<Display>(x11); });
        } catch (const std::system_error&) {
            s.display = std::make_unique<Display>(x11); // no thread to be had: made here
        }
    });
}

bool SetScreenAsBackground(QWindow* window, const QRect& area)
{
    Display& d = TheDisplay();
    if (!window || area.isEmpty() || !d.Usable() || window->devicePixelRatio() != 1.0)
        return false;
    xcb_connection_t* c = d.connection;
    const auto target = xcb_window_t(window->winId());
    // The copy is made on a connection of its own: what Qt and the GL driver
    // sent on theirs (the views' last presents, the window's creation) must
    // be on the screen first. The modifiers are an answer of the window
    // system on Qt's connection, given once all it was sent before is done.
    QGuiApplication::queryKeyboardModifiers();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, target), nullptr);
    if (!geometry)
        return false; // not on the server (yet)
    const bool sameDepth = geometry->depth == d.screen->root_depth;
    std::free(geometry);
    if (!sameDepth)
        return false;
    const xcb_pixmap_t copy = xcb_generate_id(c);
    xcb_create_pixmap(c, d.screen->root_depth, copy, d.screen->root, quint16(area.width()), quint16(area.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // The windows on the screen included, and no exposure events asked for.
    const quint32 values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    xcb_create_gc(c, gc, copy, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    xcb_copy_area(c, d.screen->root, copy, gc, qint16(area.x()), qint16(area.y()), 0, 0, quint16(area.width()),
                  quint16(area.height()));
    xcb_free_gc(c, gc);
    const quint32 background = copy;
    const xcb_void_cookie_t set = xcb_change_window_attributes_checked(c, target, XCB_CW_BACK_PIXMAP, &background);
    xcb_free_pixmap(c, copy); // the window keeps it as long as it is its background
    // The round trip: all of it done before whatever Qt asks of the window next (its mapping).
    xcb_generic_error_t* error = xcb_request_check(c, set);
    d.Drain();
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

void ClearBackground(QWindow* window)
{
    Display& d = TheDisplay();
    if (!window || !d.Usable())
        return;
    const quint32 none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(d.connection, xcb_window_t(window->winId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(d.connection);
    d.Drain();
}

} // namespace platform
