// A work space entered shows on the screen only whole. Its tab clicked at the
// first picture after a start with a study (as main starts, the work spaces
// behind it built while idle, none of them yet), the IMPLANT tab showed the
// MPR pictures with the implant work space's grid and controls over them
// until its views had drawn, one after another. Read off the screen at each
// present to the window, at each pass of frames and at each turn of the
// event loop until the work space entered rests: the window shows the work
// space left as it was, or the one entered as it shows at rest, never a mix
// of the two nor a view of the one entered not drawn yet. A switch into a
// work space entered before is read the same way; its cover waited for the
// exposes of the views under it, which the window system sends only once the
// cover has gone: every switch stood still a quarter of a second.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTimer>

#include <vector>

#include "RoundTripSupport.h"
#include "SampleWindow.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"

namespace {

using namespace sessiontest;

class EntryShownWhole : public SampleWindow
{
protected:
    void BeforeDevice() override
    {
        // As main starts with a study named: its read beside the set-up, MPR
        // entered at set-up, the rest built when idle from the first picture on.
        app.StartStudyRead(BuiltData() + "/SampleStudy/IM0001");
        window->SetStartWorkspace(1);
        window->BuildRemainingWorkspacesWhenIdle();
    }

    // The window as the screen shows it, other windows over it included.
    QImage OnScreen() const
    {
        const QPoint at = window->mapToGlobal(QPoint(0, 0));
        return window->screen()
            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Started, and the tab clicked at the first turn of the event loop after
    // the pass that completes the first picture (the four MPR views drawn);
    // what the screen showed just before the click, and at each present,
    // pass and turn after it until the work space rests.
    struct Entry
    {
        QImage before;
        std::vector<QImage> seen;
        bool partlyBuilt = false; // the click found its work space not built
    };
    Entry EnterAtTheFirstPicture(int tab)
    {
        Entry entry;
        bool pictured = false, clicked = false, watching = false;
        QObject watch; // the connections go with it
        const auto look = [&] {
            if (watching)
                entry.seen.push_back(OnScreen());
        };
        QObject::connect(&RenderScheduler::Instance(), &RenderScheduler::FramesPresented, &watch, [&] {
            look();
            if (pictured || !window || app.m_bStudyLoaded != 1)
                return;
            MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
            for (QWidget* v : {static_cast<QWidget*>(mpr->GetAxialView()), static_cast<QWidget*>(mpr->GetCoronalView()),
                               static_cast<QWidget*>(mpr->GetSagittalView()),
                               static_cast<QWidget*>(mpr->GetVolumeView())})
                if (RenderScheduler::Instance().CounterOf(v).renders == 0)
                    return;
            pictured = true;
            QTimer::singleShot(0, window.get(), [&] {
                entry.before = OnScreen();
                entry.partlyBuilt = tab == 3 ? !window->ReportManagerIfBuilt()
                                             : !window->PanoramaManagerIfBuilt();
                watching = true;
                clicked = true;
                ClickTab(tab);
            });
        });
        ShowWindow(false);
        if (IsSkipped() || HasFatalFailure())
            return entry;
        QObject::connect(app.m_pDevice.get(), &gfx::Device::presented, &watch, look);
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, look);
        turns.start(5);
        RenderScheduler::Instance().ResetCounters();
        EXPECT_EQ(app.LoadStudyPath(BuiltData() + "/SampleStudy/IM0001"), 1) << messages.join(" | ").toStdString();
        EXPECT_TRUE(WaitUntil([&] { return clicked; })) << "the first picture never came";
        RestOnDemand(300);
        watching = false;
        return entry;
    }

    // The window as the screen shows it with every widget painted anew and
    // every view drawn and presented again.
    QImage DrawnAnew()
    {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (w->testAttribute(Qt::WA_PaintOnScreen))
                RenderScheduler::Instance().RequestAgain(w);
            else
                w->update();
        }
        RestOnDemand(300);
        return OnScreen();
    }

    void Restart()
    {
        app.CloseStudy();
        window->hide();
        window.reset();
        Settle(100);
    }

    void SaveShot(const QImage& shot, const QString& name) const
    {
        const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        if (!dir.isEmpty())
            shot.save(QDir(dir).filePath(name + ".png"));
    }

    // Each look shows the work space left as it was or the one entered as
    // it shows at rest.
    void ExpectOnlyWhole(const std::vector<QImage>& seen, const QImage& before, const QImage& whole,
                         const QString& shots) const
    {
        ASSERT_FALSE(seen.empty());
        const int area = whole.width() * whole.height();
        int mixed = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const QImage& s = seen[i];
            const int fromBefore = DifferingPixels(s, before), fromWhole = DifferingPixels(s, whole);
            if (std::min(fromBefore, fromWhole) <= area / 500)
                continue;
            if (mixed++ == 0) {
                ADD_FAILURE() << "look " << i + 1 << " of " << seen.size() << " shows neither work space whole: "
                              << fromBefore << " pixels differ from the one left, " << fromWhole
                              << " from the one entered at rest";
                SaveShot(s, shots + "-mixed");
                SaveShot(before, shots + "-before");
                SaveShot(whole, shots + "-whole");
            }
        }
        EXPECT_EQ(mixed, 0) << "of " << seen.size() << " looks";
    }

    void ClickTab(int tab)
    {
        QTabBar* bar = window->GetUi().MainTabWidgetContainer->tabBar();
        const QPoint c = bar->tabRect(tab).center();
        Mouse(bar, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        Mouse(bar, QEvent::MouseButtonRelease, c, Qt::LeftButton);
    }
};

} // namespace

TEST_F(EntryShownWhole, EachWorkSpaceEnteredAtTheFirstPictureIsShownOnlyWhole)
{
    const struct
    {
        int tab, workspace;
        const char* name;
    } cases[] = {{0, 1, "implant"}, {2, 3, "cross-section"}, {3, 4, "report"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry entry = EnterAtTheFirstPicture(c.tab);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(app.m_nWorkspace, c.workspace);
        EXPECT_TRUE(entry.partlyBuilt) << "the click found the work space built: it tests a later entry";
        const QImage whole = OnScreen();
        ASSERT_FALSE(entry.before.isNull());
        // At rest it shows what it shows painted anew, every view's frame
        // presented again (a panel over a view drawn away stays away).
        EXPECT_LE(DifferingPixels(whole, DrawnAnew()), whole.width() * whole.height() / 500)
            << "the work space at rest is not what it shows drawn anew";
        // The entered work space at rest differs from the one left.
        const int area = whole.width() * whole.height();
        ASSERT_GT(DifferingPixels(whole, entry.before), area / 20);
        ExpectOnlyWhole(entry.seen, entry.before, whole, QStringLiteral("entry-%1").arg(c.name));
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

TEST_F(EntryShownWhole, EachSwitchIntoAWorkSpaceEnteredBeforeIsShownOnlyWholeEachViewPresentingOnce)
{
    // Each work space entered once, untimed: the switches below go into
    // work spaces built and drawn before.
    ASSERT_EQ(app.m_bStudyLoaded, 1);
    for (int tab : {0, 2, 1}) {
        ClickTab(tab);
        ASSERT_TRUE(RestOnDemand(300));
    }
    const struct
    {
        int tab, workspace;
        const char* name;
    } cases[] = {{0, 1, "MPR to panorama"}, {1, 0, "panorama to MPR"}, {2, 3, "MPR to cross-section"},
                 {1, 0, "cross-section to MPR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = OnScreen();
        std::vector<QImage> seen;
        bool watching = true;
        QObject watch;
        const auto look = [&] {
            if (watching)
                seen.push_back(OnScreen());
        };
        QObject::connect(app.m_pDevice.get(), &gfx::Device::presented, &watch, look);
        QObject::connect(&RenderScheduler::Instance(), &RenderScheduler::FramesPresented, &watch, look);
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, look);
        turns.start(5);
        RenderScheduler::Instance().ResetCounters();
        app.m_pDevice->resetPresentCounts();
        ClickTab(c.tab);
        ASSERT_TRUE(RestOnDemand(300));
        Settle(300); // late exposes and the presents they bring
        watching = false;
        ASSERT_EQ(app.m_nWorkspace, c.workspace);

        int shown = 0;
        for (QWidget* v : window->findChildren<QWidget*>()) {
            if (!v->testAttribute(Qt::WA_PaintOnScreen) || !v->windowHandle())
                continue;
            const int presents = app.m_pDevice->presentsTo(v->windowHandle());
            if (!RenderScheduler::IsShown(v)) {
                EXPECT_EQ(presents, 0) << "hidden " << v->metaObject()->className();
                continue;
            }
            ++shown;
            EXPECT_LE(RenderScheduler::Instance().CounterOf(v).renders, 1) << v->metaObject()->className();
            EXPECT_EQ(presents, 1) << v->metaObject()->className();
        }
        EXPECT_GE(shown, 4);
        const QImage whole = OnScreen();
        ASSERT_GT(DifferingPixels(whole, before), whole.width() * whole.height() / 20)
            << "the switch did not change the screen";
        ExpectOnlyWhole(seen, before, whole, QStringLiteral("switch-%1").arg(c.tab));
    }
}
