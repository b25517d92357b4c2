#pragma once

#include <QRect>

class QWindow;

namespace platform {

// A window that is to show the screen as it is, given the screen's pixels
// under `area` (in screen pixels) as its background, copied by the window
// system itself: it shows them from its mapping on, before anything paints
// it and wherever it is exposed, without the screen read back into the
// program (a whole screen's read was the slowest step of a work space's
// entry). False where the window system offers no such copy (not X11, a
// window of another depth, a window the server does not know yet): the
// window is left as it was.
bool SetScreenAsBackground(QWindow* window, const QRect& area);

// Connects to the window system for the copies on a thread of its own, so
// that the first copy does not wait for it; the first copy connects if
// nothing did before. Called on the thread the windows live on.
void PrepareScreenCopies();

// The window's background none again, the copy freed.
void ClearBackground(QWindow* window);

} // namespace platform
