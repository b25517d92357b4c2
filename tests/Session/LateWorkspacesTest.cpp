// The work spaces the first picture does not show are built when first
// needed, as main starts with a study named on the command line: its read
// beside the set-up, MPR entered at set-up. Each one built late must show
// what it shows built at the start (the reference here: the same start with
// every work space asked for before the load, as the set-up built them):
// entered after the start, after a second study, after a project load, in
// Korean; the report lists the captures of other work spaces; and closing
// asks to save only when the plan changed.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileSystemModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

#include "App/StudyFixture.h"
#include "Capture/CaptureListWidget.h"
#include "Capture/CaptureUtility.h"
#include "Dialogs/SettingBindings.h"
#include "Settings/ShortCutSetMgr.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "RoundTripSupport.h"
#include "SampleWindow.h"
#include "Views/CrossSection/CrossSection4View.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "fixtures/TextLayout.h"

namespace {

using namespace sessiontest;

// What a user sees of the work spaces behind the first picture, and reads.
struct Seen
{
    QImage panorama, cross, report;
    QStringList texts; // tooltips and shown texts of the panorama and cross-section panels
};

class LateWorkspaces : public SampleWindow
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Started as main starts with study named; eager asks for every work
    // space before the load, as the set-up built them all.
    void Start(const QString& study, bool eager)
    {
        m_startStudy = study;
        ShowWindow();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (eager) {
            ASSERT_TRUE(window->GetPanoramaManager());
            ASSERT_TRUE(window->GetCrossSectionManager());
            ASSERT_TRUE(window->GetReportManager());
        }
        ASSERT_EQ(app.LoadStudyPath(study), 1) << messages.join(" | ").toStdString();
        Settle(300);
        ASSERT_EQ(app.m_nWorkspace, 0) << "the study opens in MPR";
    }
    void BeforeDevice() override
    {
        if (m_startStudy.isEmpty())
            return;
        app.StartStudyRead(m_startStudy);
        window->SetStartWorkspace(1);
        if (m_buildAheadFromTheStart) // as main starts it, before the window is up
            window->BuildRemainingWorkspacesWhenIdle();
    }
    // The window closed and gone, for the next start of the same test.
    void Restart()
    {
        app.CloseStudy();
        window->hide();
        window.reset();
        Settle(100);
    }
    bool NoneBuilt() const
    {
        return !window->PanoramaManagerIfBuilt() && !window->CrossSectionManagerIfBuilt()
            && !window->ReportManagerIfBuilt() && !window->VolumeMeasureDialogIfMade();
    }

    // The work spaces entered by their tabs, MPR last again.
    Seen Look()
    {
        Seen s;
        ClickTab(0);
        RestOnDemand(250);
        s.panorama = ShotOf(Panel());
        ClickTab(2);
        RestOnDemand(250);
        s.cross = ShotOf(window->GetCrossSectionManager()->GetCrossSectionWidget());
        ClickTab(3);
        Settle(300);
        s.report = ShotOf(window->GetReportManager()->GetReportWidget());
        for (QWidget* root : {static_cast<QWidget*>(Manager()), static_cast<QWidget*>(window->GetCrossSectionManager())}) {
            for (QAbstractButton* b : FacedButtons(root))
                s.texts << b->toolTip();
            for (const texttest::ShownText& t : texttest::ShownTexts(root))
                s.texts << t.text;
        }
        ClickTab(1);
        Settle(200);
        return s;
    }

    static void ExpectSameAs(const Seen& late, const Seen& early)
    {
        EXPECT_LE(DifferingPixels(late.panorama, early.panorama), late.panorama.width() * late.panorama.height() / 500)
            << "the panorama work space";
        EXPECT_LE(DifferingPixels(late.cross, early.cross), late.cross.width() * late.cross.height() / 500)
            << "the cross-section work space";
        EXPECT_LE(DifferingPixels(late.report, early.report), late.report.width() * late.report.height() / 500)
            << "the report work space";
        EXPECT_EQ(late.texts, early.texts);
    }

    // The study's image in the panorama view: far from the blank of no study.
    static int Lit(const QImage& shot)
    {
        int n = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                n += qGray(shot.pixel(x, y)) > 60;
        return n;
    }

    void SaveShots(const Seen& s, const QString& name) const
    {
        const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        s.panorama.save(QDir(dir).filePath(name + "-panorama.png"));
        s.cross.save(QDir(dir).filePath(name + "-cross.png"));
        s.report.save(QDir(dir).filePath(name + "-report.png"));
    }

    QString m_startStudy;
    bool m_buildAheadFromTheStart = false;
    QTemporaryDir root;
};

} // namespace

TEST_F(LateWorkspaces, EnteredAfterTheStartTheyShowWhatTheyShowBuiltAtTheStart)
{
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
    if (IsSkipped())
        return;
    // The first picture needed MPR alone: nothing else was built for it.
    EXPECT_TRUE(NoneBuilt());
    for (QWidget* v : {static_cast<QWidget*>(window->GetMPRManager()->GetMPRWidget()->GetAxialView()),
                       static_cast<QWidget*>(window->GetMPRManager()->GetMPRWidget()->GetVolumeView())})
        EXPECT_GT(RenderScheduler::Instance().CounterOf(v).renders, 0) << v->metaObject()->className();
    const Seen late = Look();
    SaveShots(late, "late");
    EXPECT_GT(Lit(late.panorama), 1000) << "the panorama work space shows the study";
    ASSERT_NO_FATAL_FAILURE(Restart());

    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", true));
    const Seen early = Look();
    SaveShots(early, "early");
    ExpectSameAs(late, early);
}

// Built ahead while idle from the start on, as main has them built: not one
// before the first picture is on the screen (all four MPR views drawn), every
// one soon after it without being entered, and entered then each shows the
// study.
TEST_F(LateWorkspaces, BuiltAheadAfterTheFirstPictureNeverBeforeIt)
{
    const QString study = BuiltData() + "/SampleStudy/IM0001";
    m_startStudy = study;
    m_buildAheadFromTheStart = true;
    // At the pass that completes the first picture: what was built by then.
    bool pictured = false, builtByThen = false;
    QObject watch; // the connection goes with it
    QObject::connect(&RenderScheduler::Instance(), &RenderScheduler::FramesPresented, &watch, [&] {
        if (pictured || !window || app.m_bStudyLoaded != 1)
            return;
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        for (QWidget* v : {static_cast<QWidget*>(mpr->GetAxialView()), static_cast<QWidget*>(mpr->GetCoronalView()),
                           static_cast<QWidget*>(mpr->GetSagittalView()), static_cast<QWidget*>(mpr->GetVolumeView())})
            if (RenderScheduler::Instance().CounterOf(v).renders == 0)
                return;
        pictured = true;
        builtByThen = !NoneBuilt();
    });
    // Shown as the start leaves it, the study loaded at once, as main does.
    ShowWindow(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    RenderScheduler::Instance().ResetCounters();
    ASSERT_EQ(app.LoadStudyPath(study), 1) << messages.join(" | ").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return window->ReportManagerIfBuilt() != nullptr; }));
    ASSERT_TRUE(pictured) << "the four MPR views never drew";
    EXPECT_FALSE(builtByThen) << "a work space was built before the first picture";
    EXPECT_TRUE(window->PanoramaManagerIfBuilt() && window->CrossSectionManagerIfBuilt());
    EXPECT_EQ(app.m_nWorkspace, 0) << "building them ahead entered none";
    const Seen seen = Look();
    EXPECT_GT(Lit(seen.panorama), 1000) << "the panorama work space shows the study";
    EXPECT_GT(Lit(seen.cross), 1000) << "the cross-section work space shows the study";
}

// Nothing is built ahead while views on the screen still owe their frames,
// whatever else is at rest: the study shown under another window, its MPR
// views but one shown again (Space over the axial view, twice), which the
// window system does not expose there, wait to draw, and the work spaces
// wait with them; uncovered, the views draw, and only then are the others
// built.
TEST_F(LateWorkspaces, BuiltAheadOnlyOnceTheViewsOnTheScreenHaveDrawn)
{
    const QString study = BuiltData() + "/SampleStudy/IM0001";
    m_startStudy = study;
    ShowWindow(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(window.get()); }));
    ASSERT_EQ(app.LoadStudyPath(study), 1) << messages.join(" | ").toStdString();
    RestOnDemand(250);
    ASSERT_TRUE(NoneBuilt());
    RenderScheduler& scheduler = RenderScheduler::Instance();
    // The views wait for their expose until the test lets the time pass.
    scheduler.DriveClock(true);
    // Another program's window over the work space; the window's top strip stays in sight.
    QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    cover.setGeometry(window->geometry().adjusted(0, 70, 0, 0));
    cover.show();
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(&cover); }));
    cover.raise();
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    QWidget* axial = mpr->GetAxialView();
    QWidget* coronal = mpr->GetCoronalView();
    Mouse(axial, QEvent::MouseMove, axial->rect().center());
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return !coronal->isVisible(); })) << "the axial view full screen";
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return coronal->isVisible(); })) << "the four views back";
    ASSERT_GT(scheduler.PendingCount(true), 0) << "the views shown again under the cover drew at once";

    bool pictured = false, builtByThen = false;
    QObject watch;
    scheduler.ResetCounters();
    QObject::connect(&scheduler, &RenderScheduler::FramesPresented, &watch, [&] {
        if (pictured)
            return;
        for (QWidget* v : {coronal, static_cast<QWidget*>(mpr->GetSagittalView()),
                           static_cast<QWidget*>(mpr->GetVolumeView())})
            if (scheduler.CounterOf(v).renders == 0)
                return;
        pictured = true;
        builtByThen = !NoneBuilt();
    });
    window->BuildRemainingWorkspacesWhenIdle();
    // However long it is left so, nothing is built before the views have drawn.
    EXPECT_FALSE(WaitUntil([&] { return !NoneBuilt(); }, 1500)) << "built while the views waited to draw";
    EXPECT_FALSE(pictured) << "the covered views drew: nothing held the build";

    cover.hide();
    const bool whole = WaitUntil([&] {
        scheduler.AdvanceClock(RenderScheduler::kSettleMs);
        return window->ReportManagerIfBuilt() != nullptr;
    });
    scheduler.DriveClock(false);
    ASSERT_TRUE(whole) << "never built once uncovered";
    EXPECT_TRUE(pictured) << "the MPR views never drew";
    EXPECT_FALSE(builtByThen) << "a work space was built before the views drew";
    EXPECT_EQ(app.m_nWorkspace, 0) << "building them ahead entered none";
}

namespace {

// Calls back at each child added to the object it watches.
class ChildAddedWatch : public QObject
{
public:
    explicit ChildAddedWatch(std::function<void()> added)
        : m_added(std::move(added))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_added();
        return false;
    }

private:
    std::function<void()> m_added;
};

} // namespace

// Entered while the idle build has put only a part of it together (its
// tab clicked at the turn after the first part), the panorama work space
// is finished by the entry and shows what it shows built at the start.
TEST_F(LateWorkspaces, EnteredWhilePartlyBuiltAheadTheyShowWhatTheyShowBuiltAtTheStart)
{
    const QString study = BuiltData() + "/SampleStudy/IM0001";
    m_startStudy = study;
    m_buildAheadFromTheStart = true;
    ShowWindow(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    bool clicked = false, partly = false;
    // The first child of the panorama's page is its manager, made with the first part.
    ChildAddedWatch watch([&] {
        if (clicked)
            return;
        clicked = true;
        QTimer::singleShot(0, window.get(), [&] {
            partly = !window->PanoramaManagerIfBuilt();
            QTabBar* bar = window->GetUi().MainTabWidgetContainer->tabBar();
            const QPoint c = bar->tabRect(0).center();
            Mouse(bar, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
            Mouse(bar, QEvent::MouseButtonRelease, c, Qt::LeftButton);
        });
    });
    window->GetUi().PanoramaTab->installEventFilter(&watch);
    ASSERT_EQ(app.LoadStudyPath(study), 1) << messages.join(" | ").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return app.m_nWorkspace == 1; }));
    window->GetUi().PanoramaTab->removeEventFilter(&watch);
    EXPECT_TRUE(partly) << "the tab was clicked once the panorama was built whole";
    RestOnDemand(250);
    const Seen late = Look();
    EXPECT_GT(Lit(late.panorama), 1000) << "the panorama work space shows the study";
    ASSERT_NO_FATAL_FAILURE(Restart());

    m_buildAheadFromTheStart = false;
    ASSERT_NO_FATAL_FAILURE(Start(study, true));
    ExpectSameAs(late, Look());
}

// Built whole ahead while the window is left alone (the panorama's tool
// panels made anew for the study ahead of its build too), they show what
// they show built at the start.
TEST_F(LateWorkspaces, BuiltWholeAheadTheyShowWhatTheyShowBuiltAtTheStart)
{
    const QString study = BuiltData() + "/SampleStudy/IM0001";
    m_startStudy = study;
    m_buildAheadFromTheStart = true;
    ShowWindow(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(app.LoadStudyPath(study), 1) << messages.join(" | ").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return window->ReportManagerIfBuilt() != nullptr; }));
    ASSERT_EQ(app.m_nWorkspace, 0);
    const Seen ahead = Look();
    ASSERT_NO_FATAL_FAILURE(Restart());

    m_buildAheadFromTheStart = false;
    ASSERT_NO_FATAL_FAILURE(Start(study, true));
    ExpectSameAs(ahead, Look());
}

// Entering a work space builds it (the cross-section one also the panorama
// it lies along) and no other: their frames ask nothing of a panel not
// built yet that builds it.
TEST_F(LateWorkspaces, EnteringOneBuildsNoneItDoesNotNeed)
{
    for (const int tab : {0, 2}) {
        SCOPED_TRACE(tab == 0 ? "panorama" : "cross-section");
        ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
        if (IsSkipped())
            return;
        ASSERT_TRUE(NoneBuilt());
        ClickTab(tab);
        RestOnDemand(250);
        ASSERT_EQ(app.m_nWorkspace, tab == 0 ? 1 : 3);
        EXPECT_GT(Lit(ShotOf(tab == 0 ? static_cast<QWidget*>(Panel())
                                      : window->CrossSectionManagerIfBuilt()->GetCrossSectionWidget())),
                  1000)
            << "the work space shows the study";
        EXPECT_TRUE(window->PanoramaManagerIfBuilt());
        EXPECT_EQ(window->CrossSectionManagerIfBuilt() != nullptr, tab == 2);
        EXPECT_FALSE(window->ReportManagerIfBuilt());
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

TEST_F(LateWorkspaces, ASecondStudyOpenedBeforeThemIsTheOneTheyShow)
{
    const QString rod = studytest::WriteSeries(root, QStringLiteral("rod"), rodphantom::RodPhantom());
    const auto openRod = [&] {
        sample = rod;
        window->GetUi().m_btnMainOpen->click();
        Settle(300);
        ASSERT_EQ(app.m_strStudyPath, rod) << messages.join(" | ").toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(openRod());
    EXPECT_TRUE(NoneBuilt());
    const Seen late = Look();
    ASSERT_NO_FATAL_FAILURE(Restart());

    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", true));
    ASSERT_NO_FATAL_FAILURE(openRod());
    const Seen early = Look();
    ExpectSameAs(late, early);
}

// A project saved with its own arch curve, loaded into a start whose
// panorama is not built yet: the curve it shows is the project's, as the
// same project loaded where the panorama was built shows it.
TEST_F(LateWorkspaces, AProjectLoadedBeforeThePanoramaIsBuiltShowsItsCurve)
{
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", true));
    if (IsSkipped())
        return;
    ClickTab(0);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    std::vector<gfx::Vec3> saved;
    for (const CurveControlPoint& p : Panel()->GetAxialView()->m_curve.m_vecControlPoints)
        saved.push_back(p.m_vWorld);
    ASSERT_GE(saved.size(), 3u);
    const QString project = SaveProject(QStringLiteral("late"));
    ASSERT_TRUE(QFileInfo::exists(project)) << project.toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());

    QImage shown[2];
    for (const bool eager : {false, true}) {
        SCOPED_TRACE(eager ? "panorama built before" : "panorama not built");
        ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", eager));
        EXPECT_EQ(NoneBuilt(), !eager);
        ReopenProject(project);
        ClickTab(0);
        const std::vector<CurveControlPoint>& loaded = Panel()->GetAxialView()->m_curve.m_vecControlPoints;
        ASSERT_EQ(loaded.size(), saved.size());
        for (std::size_t i = 0; i < saved.size(); ++i)
            EXPECT_LT(gfx::Vec3Length(loaded[i].m_vWorld - saved[i]), 1e-4f) << i;
        RestOnDemand(250);
        shown[eager] = ShotOf(Panel()->GetAxialView());
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
    EXPECT_LE(DifferingPixels(shown[0], shown[1]), shown[0].width() * shown[0].height() / 500)
        << "the curve on the axial view";
}

TEST_F(LateWorkspaces, InKoreanTheySpeakKorean)
{
    texttest::Korean korean;
    ASSERT_TRUE(korean.Loaded());
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
    if (IsSkipped())
        return;
    const Seen late = Look();
    const bool hangul = std::any_of(late.texts.begin(), late.texts.end(), [](const QString& t) {
        return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
    });
    EXPECT_TRUE(hangul) << late.texts.join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", true));
    ExpectSameAs(late, Look());
}

// A capture of the MPR axial view, taken before the report is built: the
// report lists it when it is first entered and its folder chosen.
TEST_F(LateWorkspaces, TheReportBuiltLateListsTheCapturesTakenBefore)
{
    ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
    if (IsSkipped())
        return;
    window->GetMPRManager()->GetMPRWidget()->GetAxialView()->CaptureView();
    Settle(200);
    QString shot;
    for (QDirIterator it(base.path(), {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        shot = it.next();
    ASSERT_FALSE(shot.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_FALSE(window->ReportManagerIfBuilt());
    ClickTab(3);
    ReportWidget* report = window->GetReportManager()->GetReportWidget();
    QTreeView* tree = report->CaptureTree();
    auto* folders = static_cast<QFileSystemModel*>(tree->model());
    const QString folder = QFileInfo(shot).absolutePath();
    ASSERT_TRUE(WaitUntil([&] { return folders->index(folder).isValid(); }, 20000)) << folder.toStdString();
    tree->setCurrentIndex(folders->index(folder));
    emit tree->clicked(folders->index(folder));
    report->ThumbnailTask().waitForFinished();
    Settle(100);
    QStringList listed;
    for (int r = 0; r < report->ThumbnailModel()->rowCount(); ++r)
        listed << report->ThumbnailModel()->item(r)->text();
    EXPECT_TRUE(listed.contains(QFileInfo(shot).fileName())) << listed.join(" | ").toStdString();
}

// Opening another study asks to save only a plan that changed: a study
// opened and its other work spaces built afterwards has nothing to save; a
// distance measured in MPR before they were built has. Closing asks in both.
TEST_F(LateWorkspaces, OpeningAnotherStudyAsksOnlyWhenThePlanChanged)
{
    QStringList asked;
    const auto answering = [&](QMessageBox::StandardButton answer) {
        asked.clear();
        solvane::SetMessageHandler([&asked, answer](solvane::MessageKind, const QString& t, const QString& x) {
            asked << t + ": " + x;
            return answer;
        });
    };
    for (const bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "measured in MPR first" : "nothing changed");
        ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
        if (IsSkipped())
            return;
        if (measured) {
            MPRAxialView* axial = window->GetMPRManager()->GetMPRWidget()->GetAxialView();
            Buttons().m_pBtnDistance->setChecked(true);
            window->GetMainToolManager()->OnAnnotation2Ddistance();
            Click(axial, At(axial, 0.4, 0.5));
            Settle(80);
            Click(axial, At(axial, 0.6, 0.5));
            Settle(120);
            ASSERT_FALSE(axial->m_vecMeasurements.empty());
        }
        window->BuildRemainingWorkspacesWhenIdle();
        ASSERT_TRUE(WaitUntil([&] { return window->ReportManagerIfBuilt() != nullptr; }));
        ASSERT_TRUE(window->PanoramaManagerIfBuilt() && window->CrossSectionManagerIfBuilt());
        answering(QMessageBox::Cancel);
        solvane::SetOpenFileDialog([](const QString&, const QString&, const QString&) { return QString(); });
        window->GetUi().m_btnMainOpen->click();
        Settle(100);
        EXPECT_EQ(asked.size(), measured ? 1 : 0) << asked.join(" | ").toStdString();
        answering(QMessageBox::No);
        window->close();
        Settle(100);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Exit: Do you want to save project file?")});
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// A project just opened has nothing to save: the next Open of a study asks
// nothing, whether the start named a study or not and whether the panorama
// was built before the project came. After a change the question comes.
// Closing asks either way. The load of a project left the plan of the study as opened
// for the comparison, so every Open after it asked.
TEST_F(LateWorkspaces, AProjectJustOpenedIsLeftWithoutAQuestion)
{
    const QString study = BuiltData() + "/SampleStudy/IM0001";
    ASSERT_NO_FATAL_FAILURE(Start(study, false));
    if (IsSkipped())
        return;
    ClickTab(0);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(30, -60));
    PanoramaAxialView* axial = Panel()->GetAxialView();
    const QRect slice = axial->SliceScreenRect() & axial->rect();
    Buttons().m_pBtnDistance->click();
    Settle();
    Click(axial, slice.topLeft() + QPoint(slice.width() * 2 / 5, slice.height() * 3 / 5));
    Click(axial, slice.topLeft() + QPoint(slice.width() * 3 / 5, slice.height() * 3 / 5));
    Settle();
    const QString project = SaveProject(QStringLiteral("opened as saved"));
    ASSERT_TRUE(QFileInfo::exists(project)) << project.toStdString();
    ASSERT_NO_FATAL_FAILURE(Restart());

    enum StartKind { WithStudy, WithStudyAllBuilt, Empty };
    const struct
    {
        const char* name;
        StartKind start;
    } cases[] = {{"a start with the study", WithStudy},
                 {"a start with the study, every work space built", WithStudyAllBuilt},
                 {"a start without a study", Empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(changed ? "a distance after the load" : "nothing changed");
            if (c.start == Empty) {
                m_startStudy.clear();
                ShowWindow();
            } else {
                ASSERT_NO_FATAL_FAILURE(Start(study, c.start == WithStudyAllBuilt));
            }
            ReopenProject(project);
            ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
            // The plan looked at where it was made, as a user checks it.
            ClickTab(0);
            if (changed) {
                PanoramaAxialView* reopened = Panel()->GetAxialView();
                const QRect r = reopened->SliceScreenRect() & reopened->rect();
                Buttons().m_pBtnDistance->click();
                Settle();
                Click(reopened, r.topLeft() + QPoint(r.width() * 2 / 5, r.height() / 3));
                Click(reopened, r.topLeft() + QPoint(r.width() * 3 / 5, r.height() / 3));
                Settle();
            }
            QStringList asked;
            solvane::SetMessageHandler([&asked](solvane::MessageKind, const QString& t, const QString& x) {
                asked << t + ": " + x;
                return QMessageBox::Cancel;
            });
            int fileDialogs = 0;
            solvane::SetOpenFileDialog([&](const QString&, const QString&, const QString&) {
                ++fileDialogs;
                return QString(); // the user thinks better of it
            });
            window->GetUi().m_btnMainOpen->click();
            Settle(100);
            EXPECT_EQ(asked.size(), changed ? 1 : 0) << asked.join(" | ").toStdString();
            EXPECT_EQ(fileDialogs, changed ? 0 : 1);
            asked.clear();
            window->close();
            Settle(100);
            EXPECT_EQ(asked.size(), 1) << "closing: " << asked.join(" | ").toStdString();
            ASSERT_NO_FATAL_FAILURE(Restart());
        }
    }
}

namespace {

// What a user sees a key do: the dialog it opens (closed at once), the
// messages it shows, whether it asks for a study file, the tool-panel
// buttons it leaves pressed, the panorama's clipping box and flip face (once
// the panorama is built), captures written and their list.
struct KeyOutcome
{
    QString dialog;
    QStringList messages;
    int fileDialogs = 0;
    QStringList pressed;
    bool clippingBox = false;
    QString flipFace;
    int captures = 0;
    bool captureList = false;

    std::string Text() const
    {
        return QStringLiteral("dialog [%1] messages [%2] file dialogs %3 pressed [%4] clipping box %5 flip [%6] "
                              "captures %7 list %8")
            .arg(dialog, messages.join(" | "))
            .arg(fileDialogs)
            .arg(pressed.join(", "))
            .arg(clippingBox)
            .arg(flipFace.left(40))
            .arg(captures)
            .arg(captureList)
            .toStdString();
    }
};

} // namespace

// Every key of the settings' shortcut page, pressed in the work space a
// start shows, after a start with a study (MPR, nothing else built) and
// after one without, does its own work, as the screen and the program show
// it: the dialog it opens, the study file it asks for, the tool it arms, the
// panorama's clipping box or flip it switches, the capture it writes, the
// capture list it shows. Ctrl+Shift+I (add a fixture) and Ctrl+Shift+X
// (clip) did nothing after a start with a study: they were tied only to a
// panorama panel that existed when the keys were made. A key that builds a
// work space is followed by a fresh start, so that each key meets the window
// as the start left it.
TEST_F(LateWorkspaces, EveryKeyOfTheShortcutPageDoesItsOwnWorkAfterEitherStart)
{
    if (qgetenv("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo::exists(BuiltData() + "/SampleStudy/IM0001"))
        GTEST_SKIP() << "sample study not built";
    using S = ShortCutSetMgr;
    using B = ToolGroupButtons;
    // What a key does, after a start with a study and after an empty one.
    struct Work
    {
        const char* dialog = "";        // the dialog it opens
        int fileDialogs = 0;            // study files asked for
        QPushButton* B::*tool = nullptr; // the tool-panel button it leaves pressed
        bool clippingBox = false;       // the panorama's clipping box shown
        bool flipped = false;           // the panorama's flip face changed
        int captures = 0;               // captures written
        bool captureList = false;       // the capture list shown
        int messages = 0;               // messages shown
    };
    struct Row
    {
        QString (S::*key)() const;
        Work withStudy, empty;
        QString (S::*first)() const = nullptr; // a key pressed before, the work it needs
        std::function<void()> then = {};        // what the user does next, with a study
    };
    // A drag of the left button across a widget.
    const auto drag = [](QWidget* w, QPoint from, QPoint to) {
        Mouse(w, QEvent::MouseMove, from);
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Settle(150);
    };
    // Where a capture armed by a key is taken: the MPR axial view.
    const auto mprAxial = [this]() -> QWidget* { return window->GetMPRManager()->GetMPRWidget()->GetAxialView(); };
    const Work refused = {"", 0, nullptr, false, false, 0, false, 1}; // "Please load dicom file."
    const Row rows[] = {
        {&S::GetShortCutFileOpen, {"", 1}, {"", 1}},
        {&S::GetShortCutFileSave, {"ProjectSaveDlg"}, refused},
        {&S::GetShortCutArrow, {"", 0, &B::m_pBtnArrow}, {"", 0, &B::m_pBtnArrow}},
        {&S::GetShortCutCircle, {"", 0, &B::m_pBtnCircle}, {"", 0, &B::m_pBtnCircle}},
        {&S::GetShortCutText, {"", 0, &B::m_pBtnText}, {"", 0, &B::m_pBtnText}},
        {&S::GetShortCutPolygon, {"", 0, &B::m_pBtnArea}, {"", 0, &B::m_pBtnArea}},
        {&S::GetShortCutMeasur, {"", 0, &B::m_pBtnPath}, {"", 0, &B::m_pBtnPath}},
        {&S::GetShortCutClip, {"", 0, nullptr, true}, {"", 0, nullptr, true}},
        // The flip turns the clipping box's side: clipping on first.
        {&S::GetShortCutFlip, {"", 0, nullptr, true, true}, {"", 0, nullptr, true, true}, &S::GetShortCutClip},
        {&S::GetShortCutDistance, {"", 0, &B::m_pBtnDistance}, {"", 0, &B::m_pBtnDistance}},
        {&S::GetShortCutAngle, {"", 0, &B::m_pBtnAngle}, {"", 0, &B::m_pBtnAngle}},
        {&S::GetShortCutHU, {"", 0, &B::m_pBtnHU}, {"", 0, &B::m_pBtnHU}},
        {&S::GetShortCutLineProfile, {"", 0, &B::m_pBtnLineProfile}, {"", 0, &B::m_pBtnLineProfile}},
        {&S::GetShortCutFullArea, {"", 0, nullptr, false, false, 1}, refused},
        // The free area: a drag over the window's still picture captures it.
        {&S::GetShortCutFreeArea, {"", 0, nullptr, false, false, 1}, refused, nullptr,
         [&] {
             QWidget* overlay = window->GetMainToolManager()->GetCaptureUtility();
             ASSERT_TRUE(overlay->isVisible()) << "the free area's picture over the window";
             drag(overlay, QPoint(300, 300), QPoint(620, 520));
         }},
        // The frame: a click on a view captures it.
        {&S::GetShortCutFrameArea, {"", 0, nullptr, false, false, 1}, refused, nullptr,
         [&] {
             Click(mprAxial(), mprAxial()->rect().center());
             Settle(150);
         }},
        {&S::GetShortCutThumbNail, {"", 0, &B::m_pBtnThumbnail, false, false, 0, true}, refused},
        {&S::GetShortCutSetting, {"SettingDialog"}, {"SettingDialog"}},
        {&S::GetShortCutAddFixture, {"AddFixtureDialog"}, refused},
    };
    // The tool panel's buttons a key may leave pressed, by name.
    static QPushButton* B::*const kToolButtons[] = {
        &B::m_pBtnArrow, &B::m_pBtnCircle, &B::m_pBtnText, &B::m_pBtnArea, &B::m_pBtnPath,
        &B::m_pBtnDistance, &B::m_pBtnAngle, &B::m_pBtnHU, &B::m_pBtnLineProfile, &B::m_pBtnFullCapture,
        &B::m_pBtnFrameCapture, &B::m_pBtnFreeCapture, &B::m_pBtnThumbnail};
    static const char* const kToolNames[] = {"arrow", "circle", "text", "polygon", "lines", "distance", "angle",
                                             "HU", "line profile", "full capture", "frame capture",
                                             "free capture", "thumbnail"};
    const auto ToolName = [](QPushButton* B::*b) {
        for (size_t k = 0; k < std::size(kToolButtons); ++k)
            if (kToolButtons[k] == b)
                return QString::fromLatin1(kToolNames[k]);
        return QString();
    };
    // Every row of the page has its work.
    ShortCutSetMgr* keys = ShortCutSetMgr::GetInstance();
    for (const KeyBinding& b : KeyTable())
        ASSERT_TRUE(std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return r.key == b.value; }))
            << (keys->*b.value)().toStdString();
    ASSERT_EQ(std::size(rows), KeyTable().size());

    int fileDialogs = 0;
    const auto start = [&](bool study) {
        if (study) {
            ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", false));
        } else {
            m_startStudy.clear();
            ASSERT_NO_FATAL_FAILURE(ShowWindow());
            Settle(200);
        }
        // The file dialog is asked and cancelled: the start's study stays.
        solvane::SetOpenFileDialog([&](const QString&, const QString&, const QString&) {
            ++fileDialogs;
            return QString();
        });
        QApplication::setActiveWindow(window.get());
        Settle(100);
    };
    const auto built = [this] {
        return int(window->IsBuilt(solvaneViewer::LateObject::Panorama))
            + 2 * int(window->IsBuilt(solvaneViewer::LateObject::CrossSection))
            + 4 * int(window->IsBuilt(solvaneViewer::LateObject::Report))
            + 8 * int(window->IsBuilt(solvaneViewer::LateObject::VolumeMeasure));
    };
    const auto press = [&](const QString& name, const std::function<void()>& then = {}) {
        KeyOutcome seen;
        messages.clear();
        fileDialogs = 0;
        const int capturesBefore = Captures();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible()) {
                if (seen.dialog.isEmpty()) {
                    seen.dialog = QString::fromLatin1(modal->metaObject()->className());
                    Shot(QStringLiteral("key-%1-%2").arg(app.m_bStudyLoaded ? "study" : "empty", name)
                             .replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
                }
                modal->close();
            }
        });
        poll.start();
        QApplication::setActiveWindow(window.get());
        const QKeySequence sequence(name, QKeySequence::PortableText);
        const int k = sequence[0];
        QTest::keyClick(window.get(), Qt::Key(k & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask));
        Settle(150);
        if (then && app.m_bStudyLoaded)
            then();
        poll.stop();
        seen.messages = messages;
        seen.fileDialogs = fileDialogs;
        MainToolManager* tools = window->GetMainToolManager();
        for (QPushButton* B::*b : kToolButtons)
            if ((Buttons().*b)->isChecked())
                seen.pressed << ToolName(b);
        if (PanoramaManager* pano = window->PanoramaManagerIfBuilt()) {
            PanoramaWidget* panel = pano->GetPanoramaWidget();
            seen.clippingBox = panel->m_pClippingBox->isVisibleTo(panel);
            seen.flipFace = panel->m_pFlipButton->styleSheet();
        }
        seen.captures = Captures() - capturesBefore;
        seen.captureList = tools->GetCaptureList()->isVisible();
        return seen;
    };
    // Back to the start's state: what the key opened or armed let go of.
    const auto undo = [&](const QString& name, const KeyOutcome& seen) {
        if (seen.clippingBox || seen.captureList)
            press(name);
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        Settle(100);
    };

    for (const bool study : {true, false}) {
        SCOPED_TRACE(study ? "started with a study" : "started without a study");
        ASSERT_NO_FATAL_FAILURE(start(study));
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row& row = rows[i];
            const QString name = (keys->*row.key)();
            SCOPED_TRACE(name.toStdString());
            ASSERT_FALSE(name.isEmpty());
            const Work& want = study ? row.withStudy : row.empty;
            const int before = built();
            QString flipBefore;
            if (row.first) {
                const KeyOutcome first = press((keys->*row.first)());
                flipBefore = first.flipFace;
            }
            const KeyOutcome seen = press(name, row.then);
            const QString tool = want.tool ? ToolName(want.tool) : QString();
            EXPECT_EQ(seen.dialog.toStdString(), want.dialog) << seen.Text();
            EXPECT_EQ(seen.fileDialogs, want.fileDialogs) << "study files asked for";
            EXPECT_EQ(seen.pressed, tool.isEmpty() ? QStringList() : QStringList{tool}) << seen.pressed.join(", ").toStdString();
            EXPECT_EQ(seen.clippingBox, want.clippingBox) << "the clipping box";
            EXPECT_EQ(!flipBefore.isEmpty() && seen.flipFace != flipBefore, want.flipped) << "the flip face";
            EXPECT_EQ(seen.captures, want.captures) << "captures written";
            EXPECT_EQ(seen.captureList, want.captureList) << "the capture list";
            EXPECT_EQ(seen.messages.size(), want.messages) << seen.messages.join(" | ").toStdString();
            undo(name, seen);
            if (row.first)
                undo((keys->*row.first)(), seen);
            if (built() != before && i + 1 < std::size(rows)) {
                ASSERT_NO_FATAL_FAILURE(Restart());
                ASSERT_NO_FATAL_FAILURE(start(study));
            }
        }
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}
