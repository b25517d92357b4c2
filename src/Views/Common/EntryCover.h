#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace sys {
class WorkerThreads;
}

// A work space entered shows only whole pictures: the window as the screen
// showed it stays up, in a window of its own over it, while the work space
// entered is built and its views draw their first frames underneath (their
// presents held back); once every shown view has drawn, the window as it now
// is replaces that picture in one go and the cover goes, the views
// presenting the frames it showed. Without it the views of the work space
// entered showed the pictures of the one left, or nothing, until each had
// drawn, under the new work space's panels. Where the window system can, the
// picture it covers is the window system's own copy of the screen, shown as
// the cover's background; and a work space whole by the cover's first expose
// is the first picture the cover paints.
// How long a work space's entry takes, step by step (off by default).
Q_DECLARE_LOGGING_CATEGORY(lcEntry)

class EntryCover : public QWidget
{
public:
    explicit EntryCover(QWidget* window);
    ~EntryCover() override;

    // Over the window as it shows now, until the work space entered is whole.
    // Nothing when the window is not on the screen, or the cover is up.
    void Raise();
    bool IsUp() const { return isVisible(); }

    // The longest a cover stays up: long work that asks for no frame still shows.
    static constexpr int kLongestMs = 5000;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LiftWhenWhole();
    void Lift();
    static bool WorkspaceWhole();
    // The window as it now is, its views' frames in it, as the picture; false where it cannot be read.
    bool TakeWindowAsItIs();
    void WarmStore();

    QPointer<QWidget> m_window;
    QImage m_picture;
    QTimer m_look;
    QElapsedTimer m_up;
    bool m_exposed = false;     // since it went up
    bool m_backdrop = false;    // the window system shows its copy of the screen as the cover's background
    bool m_pictureIsNow = false; // the picture is the window as it is: no view drew since
    bool m_taking = false;
    QSize m_warmSize; // of the store once touched
    std::unique_ptr<sys::WorkerThreads> m_warming;
};
