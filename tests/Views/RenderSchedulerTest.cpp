// Rendering on demand without a device: stand-in views that record what they
// drew, and the turns of the event loop. The rest and the expose wait run on
// a clock the tests drive, but for the one test of the real clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Views/Common/RenderScheduler.h"

namespace {

// Renders as the program's views do: the first line asks the scheduler.
class StandInView : public QWidget
{
public:
    explicit StandInView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        resize(64, 48);
    }

    void Render(bool interactive = false)
    {
        if (RenderScheduler::Defer(this, [this](bool fast) { Render(fast); }, interactive))
            return;
        frames.push_back(interactive);
        if (onRender)
            onRender();
    }

    std::vector<bool> frames; // one entry per frame drawn: whether it was the fast one
    std::function<void()> onRender;
};

class RenderOnDemand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scheduler().SetMode(RenderScheduler::Mode::OnDemand);
        Scheduler().DriveClock(true);
        Scheduler().ResetCounters();
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        shown = new StandInView(window.get());
        other = new StandInView(window.get());
        window->show();
        hiddenParent = std::make_unique<QWidget>();
        hidden = new StandInView(hiddenParent.get()); // its parent never shown: a work space behind a tab
    }

    void TearDown() override
    {
        window.reset();
        hiddenParent.reset();
        Scheduler().DriveClock(false);
        Scheduler().SetMode(RenderScheduler::Mode::Immediate);
    }

    static RenderScheduler& Scheduler() { return RenderScheduler::Instance(); }

    // One turn of the event loop and whatever it posts.
    static void Turn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The driven clock passes ms, and the loop turns.
    static void Wait(int ms)
    {
        Scheduler().AdvanceClock(ms);
        Turn();
    }

    // What a manager does for a 3D view while input in another view goes on.
    static void AskWhileInput(StandInView* v) { v->Render(Scheduler().FastWhileInput(v)); }

    std::unique_ptr<QWidget> window, hiddenParent;
    StandInView* shown = nullptr;
    StandInView* other = nullptr;
    StandInView* hidden = nullptr;
};

TEST_F(RenderOnDemand, ManyRequestsInOneTurnDrawEachShownViewOnceAtTheNextTurn)
{
    for (int i = 0; i < 5; ++i) {
        shown->Render();
        other->Render();
    }
    EXPECT_TRUE(shown->frames.empty()) << "nothing is drawn inside the handler that asked";
    EXPECT_EQ(Scheduler().PendingCount(true), 2);
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u);
    EXPECT_EQ(other->frames.size(), 1u);
    EXPECT_EQ(Scheduler().CounterOf(shown).renders, 1);
    EXPECT_EQ(Scheduler().PendingCount(), 0);
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u) << "no request, no frame";
}

TEST_F(RenderOnDemand, HiddenViewKeepsItsRequestAndDrawsOnceWhenShown)
{
    hidden->Render();
    hidden->Render();
    Turn();
    EXPECT_TRUE(hidden->frames.empty());
    EXPECT_TRUE(Scheduler().IsPending(hidden));
    EXPECT_EQ(Scheduler().PendingCount(true), 0);

    hiddenParent->resize(100, 100);
    hiddenParent->show();
    Turn();
    EXPECT_EQ(hidden->frames.size(), 1u);
    EXPECT_FALSE(Scheduler().IsPending(hidden));
}

TEST_F(RenderOnDemand, FullFrameWinsOverTheFastOneOfTheSameTurn)
{
    struct Case
    {
        std::vector<bool> asked; // interactive flags in the order asked
        bool drawnFast;
    };
    const Case cases[] = {{{true}, true}, {{true, true, true}, true}, {{true, false}, false}, {{false, true}, false}};
    for (const Case& c : cases) {
        shown->frames.clear();
        for (bool fast : c.asked)
            shown->Render(fast);
        Turn();
        ASSERT_EQ(shown->frames.size(), 1u);
        EXPECT_EQ(shown->frames[0], c.drawnFast);
    }
}

TEST_F(RenderOnDemand, RenderThatAsksForAnotherViewDrawsItInTheSamePassButItselfOnlyNextTurn)
{
    int depth = 0;
    shown->onRender = [&] {
        if (depth++ == 0) {
            other->Render();
            shown->Render(); // the change it made asks again: one frame per turn, the next turn
        }
    };
    shown->Render();
    QCoreApplication::processEvents(); // exactly the posted pass
    EXPECT_EQ(shown->frames.size(), 1u);
    EXPECT_EQ(other->frames.size(), 1u);
    EXPECT_TRUE(Scheduler().IsPending(shown));
    Turn();
    EXPECT_EQ(shown->frames.size(), 2u);
    EXPECT_FALSE(Scheduler().IsPending(shown));
}

TEST_F(RenderOnDemand, FlushesForReadBacksDrawNowAndLeaveHiddenViewsAloneUnlessAsked)
{
    shown->Render();
    hidden->Render();
    Scheduler().FlushPendingRenders();
    EXPECT_EQ(shown->frames.size(), 1u) << "drawn before the turn ends";
    EXPECT_TRUE(hidden->frames.empty());

    StandInView* hiddenToo = new StandInView(hiddenParent.get());
    hiddenToo->Render();
    Scheduler().FlushForCapture(hidden); // the captured view is drawn, shown or not
    EXPECT_EQ(hidden->frames.size(), 1u);
    EXPECT_TRUE(hiddenToo->frames.empty());

    Scheduler().FlushPendingRenders(true);
    EXPECT_EQ(hiddenToo->frames.size(), 1u);
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u);
    EXPECT_EQ(hidden->frames.size(), 1u);
}

TEST_F(RenderOnDemand, ImmediateModeDrawsAtEveryCallAndDrawsWhatWasWaiting)
{
    shown->Render();
    hidden->Render();
    Scheduler().SetMode(RenderScheduler::Mode::Immediate);
    EXPECT_EQ(shown->frames.size(), 1u);
    EXPECT_EQ(hidden->frames.size(), 1u);
    shown->Render();
    shown->Render();
    EXPECT_EQ(shown->frames.size(), 3u);
    Turn();
    EXPECT_EQ(shown->frames.size(), 3u);
}

TEST_F(RenderOnDemand, LongWorkShowsABusyCursorAndItsViewsDrawOnceWhenItIsOver)
{
    {
        RenderScheduler::BusyWork busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        for (int i = 0; i < 3; ++i) {
            shown->Render();
            Turn(); // a progress dialog turns the loop while the work runs
        }
        EXPECT_TRUE(shown->frames.empty()) << "nothing half-done is drawn";
    }
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u);
    Turn();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back once the frames are drawn";
}

// Tests and tools that draw at every call still see long work draw once:
// a study opening asks every view of the window many times over.
TEST_F(RenderOnDemand, InImmediateModeLongWorkDrawsEachViewOnceAtItsEndHiddenOnesToo)
{
    Scheduler().SetMode(RenderScheduler::Mode::Immediate);
    {
        RenderScheduler::BusyWork outer;
        {
            RenderScheduler::BusyWork inner;
            for (int i = 0; i < 3; ++i) {
                shown->Render();
                hidden->Render();
            }
        }
        other->Render();
        EXPECT_TRUE(shown->frames.empty() && hidden->frames.empty() && other->frames.empty())
            << "nothing drawn while the work runs";
    }
    EXPECT_EQ(shown->frames.size(), 1u);
    EXPECT_EQ(hidden->frames.size(), 1u) << "a hidden view's picture is ready to be read back";
    EXPECT_EQ(other->frames.size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u) << "nothing left waiting for a turn";
    shown->Render();
    EXPECT_EQ(shown->frames.size(), 2u) << "after the work, every call draws again";
}

// Wheel steps that keep coming draw the 3D view's fast frame each turn; once
// they rest, one full frame follows, and nothing after it. The rest counts
// from the last step: steps each just within it never rest.
TEST_F(RenderOnDemand, InputThatKeepsComingDrawsFastFramesThenOneFullFrameWhenItRests)
{
    for (int i = 0; i < 4; ++i) {
        AskWhileInput(shown);
        Turn();
        Wait(RenderScheduler::kSettleMs - 1);
    }
    ASSERT_EQ(shown->frames, std::vector<bool>(4, true)) << "only fast frames while the steps come";
    EXPECT_TRUE(Scheduler().IsSettling());
    Wait(1);
    EXPECT_EQ(shown->frames, std::vector<bool>({true, true, true, true, false}));
    EXPECT_FALSE(Scheduler().IsSettling());
    EXPECT_EQ(Scheduler().CounterOf(shown).renders, 5);
    EXPECT_EQ(Scheduler().CounterOf(shown).fastRenders, 4);
    Wait(RenderScheduler::kSettleMs + 60);
    EXPECT_EQ(shown->frames.size(), 5u) << "one full frame, not one per step";
}

// A read-back right after a fast frame gets the full frame at once, and no
// second full frame follows; a full frame asked for meanwhile settles it too.
TEST_F(RenderOnDemand, FlushOrFullRequestAfterAFastFrameDrawsTheFullFrameOnce)
{
    const std::function<void()> reads[] = {
        [] { Scheduler().FlushPendingRenders(); },
        [this] { Scheduler().FlushForCapture(shown); },
        [this] {
            shown->Render(false); // e.g. a release asks for the full frame
            Turn();
        },
    };
    for (const auto& read : reads) {
        shown->frames.clear();
        AskWhileInput(shown);
        Turn();
        ASSERT_EQ(shown->frames, std::vector<bool>({true}));
        read();
        EXPECT_EQ(shown->frames, std::vector<bool>({true, false}));
        EXPECT_FALSE(Scheduler().IsSettling());
        Wait(RenderScheduler::kSettleMs + 60);
        EXPECT_EQ(shown->frames.size(), 2u);
    }
}

// Hidden when the input rests: the full frame waits and is drawn when shown;
// gone meanwhile: forgotten.
TEST_F(RenderOnDemand, FullFrameOwedToAHiddenOrDestroyedViewWaitsOrIsForgotten)
{
    AskWhileInput(hidden);
    Wait(RenderScheduler::kSettleMs + 60);
    EXPECT_TRUE(hidden->frames.empty());
    EXPECT_FALSE(Scheduler().IsSettling());
    hiddenParent->resize(100, 100);
    hiddenParent->show();
    Turn();
    EXPECT_EQ(hidden->frames, std::vector<bool>({false})) << "one full frame when shown";

    auto* doomed = new StandInView(window.get());
    AskWhileInput(doomed);
    Turn();
    delete doomed;
    EXPECT_FALSE(Scheduler().IsSettling());
    Wait(RenderScheduler::kSettleMs + 60); // must not touch the dead view
}

TEST_F(RenderOnDemand, ImmediateModeDrawsTheFullFrameForInputAtOnce)
{
    Scheduler().SetMode(RenderScheduler::Mode::Immediate);
    AskWhileInput(shown);
    EXPECT_EQ(shown->frames, std::vector<bool>({false}));
    EXPECT_FALSE(Scheduler().IsSettling());
}

TEST_F(RenderOnDemand, ViewDestroyedWithARequestIsForgotten)
{
    auto* doomed = new StandInView(window.get());
    doomed->Render();
    delete doomed;
    EXPECT_EQ(Scheduler().PendingCount(), 0);
    Turn(); // must not touch the dead view
    shown->Render();
    Turn();
    EXPECT_EQ(shown->frames.size(), 1u);
}

// A fast frame asked for by the view's own input (a drag in the 3D view, the
// pointer passing over it) owes the full frame as much as one asked for
// while input in another view goes on; on the program's own clock too,
// however long the machine takes to get there.
TEST_F(RenderOnDemand, AnyFastFrameOwesTheFullFrameOnceTheInputRests)
{
    for (const bool driven : {true, false}) {
        SCOPED_TRACE(driven ? "driven clock" : "real clock");
        Scheduler().DriveClock(driven);
        shown->frames.clear();
        shown->Render(true);
        Turn();
        ASSERT_EQ(shown->frames, std::vector<bool>({true}));
        EXPECT_TRUE(Scheduler().IsSettling());
        if (driven) {
            Wait(RenderScheduler::kSettleMs - 1);
            EXPECT_EQ(shown->frames, std::vector<bool>({true})) << "the full frame before the rest is over";
            Wait(1);
        } else {
            const QDeadlineTimer deadline(60000);
            while (shown->frames.size() < 2 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(shown->frames, std::vector<bool>({true, false}));
        EXPECT_FALSE(Scheduler().IsSettling());
    }
}

} // namespace
