#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Renders on demand. A change asks for the views it affects; at the next turn
// of the event loop every asking view that is shown draws once, with what all
// the input of that turn left (wheel steps summed, a drag at its latest
// point). A hidden view keeps its request and draws when it is shown. Each
// frame reaches the screen once: a view shown again draws when the window
// system has exposed its window (a frame presented before that is lost and
// would be presented again), and a repaint shows the kept frame again only
// where the window system has exposed the window since the last present.
class RenderScheduler : public QObject
{
    Q_OBJECT

public:
    // Draws the view; interactive asks for the fast frame of a 3D view.
    using RenderFn = std::function<void(bool interactive)>;

    static RenderScheduler& Instance();

    // Immediate draws at every call, as tools and tests that drive a view
    // directly expect; the program runs OnDemand.
    enum class Mode { Immediate, OnDemand };
    void SetMode(Mode mode);
    Mode GetMode() const { return m_mode; }

    // The first line of a view's render: true when the render was only asked
    // for (the caller returns), false when the scheduler draws the view now.
    static bool Defer(QWidget* view, RenderFn render, bool interactive = false);

    // Asks for one render of the view. A full frame wins over a fast one
    // asked for in the same turn.
    void Request(QWidget* view, RenderFn render, bool interactive = false);
    // Asks again for a view that asked before; false for one never seen.
    bool RequestAgain(QWidget* view, bool interactive = false);

    // For a 3D view that input keeps changing (slice wheel steps, a drag in
    // another view): true, draw the fast frame; Immediate mode: false, the
    // full frame now. Every fast frame drawn, whoever asked for it, owes the
    // full frame: it is asked for once the input has rested for kSettleMs
    // after the view's last fast frame; a flush or a capture asks for it at once.
    // Wheel notches and drag moves come well within the rest; a longer one
    // only delays the settled picture.
    bool FastWhileInput(QWidget* view);
    static constexpr int kSettleMs = 120;
    // How long a view shown again waits for the window system's expose
    // before it draws without one.
    static constexpr int kExposeWaitMs = 250;
    // While a cover keeps the screen as it was over top, its presents held,
    // the views inside it draw without waiting for an expose: a window under
    // the cover is exposed only once the cover goes.
    void SetCovered(QWindow* top);
    // Views whose full frame is still owed.
    bool IsSettling() const { return !m_owed.empty(); }
    // Tests drive the clock of the rest and of the expose wait, so their
    // verdict does not follow the machine's speed: while driven, neither ends
    // by itself, only once AdvanceClock has passed its time. Leaving the
    // driven clock starts what still runs anew on the real one.
    void DriveClock(bool driven);
    void AdvanceClock(int ms);
    // Draws the pending requests now, hidden views' too with includeHidden:
    // for captures and read-backs, which must never see a stale frame.
    void FlushPendingRenders(bool includeHidden = false);
    // Before a view's capture: the shown views' requests and the view's own.
    void FlushForCapture(QWidget* view);
    // Before a press on the view is taken: the view's own request, if it has
    // one, drawn now, so the press maps its pixel through what the view is
    // about to show (a study opened, a layout changed, the view just shown)
    // and not through the picture it showed before. A hand moves first and
    // the view has drawn meanwhile; a pen's or a touch screen's press may come
    // in the same turn.
    void DrawBeforePress(QWidget* view);

    // Long work (a study or project opening, a work space being built, an
    // export): a busy cursor, and the views draw only once it is over, in
    // the work space it leaves shown (Immediate: every view asked for, once).
    // Nests.
    class BusyWork
    {
    public:
        BusyWork();
        ~BusyWork();
        BusyWork(const BusyWork&) = delete;
        BusyWork& operator=(const BusyWork&) = delete;
    };
    bool IsHeld() const { return m_hold > 0; }

    bool IsPending(const QWidget* view) const;
    // Requests waiting; with shownOnly, those of views that are shown, and
    // the shown views whose frame is drawn but held from the screen (a work
    // space being entered under its cover).
    int PendingCount(bool shownOnly = false) const;
    // Requests of shown views waiting to be drawn, frames held or not.
    int RendersPending() const;
    // True while the scheduler draws a view.
    bool IsDrawing() const { return m_current != nullptr; }

    // Renders per view since the last reset, how many of them fast frames,
    // and the time they took.
    struct Counter
    {
        int renders = 0;
        int fastRenders = 0;
        qint64 nanoseconds = 0;
    };
    Counter CounterOf(const QWidget* view) const;
    int TotalRenders() const;
    void ResetCounters();

    // Whether the scheduler treats the view as shown (visible, not empty,
    // its window not minimised).
    static bool IsShown(const QWidget* view);

signals:
    // After a pass that drew at least one view.
    void FramesPresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWidget> view;
        RenderFn render;
        bool interactive = false;
    };
    // What the window system did to a view's window since its last present.
    struct Exposure
    {
        QPointer<QWindow> window;
        bool awaiting = false; // shown again, its expose yet to come
        bool exposed = false;  // exposed since the last present
    };

    explicit RenderScheduler(QObject* parent = nullptr);
    void Watch(QWidget* view, const RenderFn& render);
    // Follows the view's native window's exposes; false when it has none.
    bool TrackWindow(QWidget* view);
    bool AwaitsExpose(const QWidget* view) const;
    void ScheduleFlush();
    void RunPass(bool includeHidden, const QWidget* also = nullptr);
    void Draw(Entry entry);
    // The owed full frames become requests.
    void AskOwedFullFrames();

    std::vector<Entry> m_pending;
    std::unordered_map<const QWidget*, Counter> m_counters;
    std::unordered_map<const QWidget*, RenderFn> m_watched; // each view's render
    // A single-shot wait on the real clock, or on the one a test drives.
    struct Wait
    {
        QTimer timer;
        int left = -1; // driven: the milliseconds still to pass; -1 when not running
        void Start(bool driven);
        void Stop();
        bool IsRunning() const { return timer.isActive() || left >= 0; }
    };
    void ExposeWaitOver();

    std::vector<QPointer<QWidget>> m_owed; // drew fast frames; their full frame is to come
    Wait m_settle;
    std::unordered_map<const QWidget*, Exposure> m_exposure;
    std::unordered_map<const QObject*, QWidget*> m_viewOfWindow;
    Wait m_exposeWait;
    bool m_clockDriven = false;
    Mode m_mode = Mode::Immediate;
    int m_hold = 0;
    QWidget* m_current = nullptr;
    QWidget* m_entering = nullptr; // the view whose render the scheduler is calling
    bool m_flushPosted = false;
    bool m_inPass = false;
    QPointer<QWindow> m_covered;
};
