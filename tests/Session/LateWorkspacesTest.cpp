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
// buttons it leaves pressed, the panorama's clipping box and flip face (as a
// panel not built yet would show them), captures written and their list.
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

    bool operator==(const KeyOutcome& o) const
    {
        return dialog == o.dialog && messages == o.messages && fileDialogs == o.fileDialogs && pressed == o.pressed
            && clippingBox == o.clippingBox && flipFace == o.flipFace && captures == o.captures
            && captureList == o.captureList;
    }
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
// after one without, does what it does in a window whose work spaces were
// all built before: Ctrl+Shift+I (add a fixture) and Ctrl+Shift+X (clip)
// did nothing after a start with a study, connected only to a panorama
// panel that existed when the keys were made. A key that builds a work
// space is followed by a fresh start, so that each key meets the window as
// the start left it.
TEST_F(LateWorkspaces, EveryKeyOfTheShortcutPageDoesWhatItDoesInAFullyBuiltWindow)
{
    if (qgetenv("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo::exists(BuiltData() + "/SampleStudy/IM0001"))
        GTEST_SKIP() << "sample study not built";
    ShortCutSetMgr* keys = ShortCutSetMgr::GetInstance();
    struct Key
    {
        QString name;
        QKeySequence sequence;
    };
    std::vector<Key> table;
    for (const KeyBinding& b : KeyTable()) {
        const QString text = (keys->*b.value)();
        ASSERT_FALSE(text.isEmpty());
        table.push_back({text, QKeySequence(text, QKeySequence::PortableText)});
    }
    ASSERT_GE(table.size(), 19u);

    int fileDialogs = 0;
    const auto start = [&](bool study, bool eager) {
        if (study) {
            ASSERT_NO_FATAL_FAILURE(Start(BuiltData() + "/SampleStudy/IM0001", eager));
        } else {
            m_startStudy.clear();
            ASSERT_NO_FATAL_FAILURE(ShowWindow());
            if (eager) {
                ASSERT_TRUE(window->GetPanoramaManager());
                ASSERT_TRUE(window->GetCrossSectionManager());
                ASSERT_TRUE(window->GetReportManager());
            }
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
    const auto press = [&](const Key& key) {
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
                    // The screen with the dialog over it, where shots are kept.
                    Shot(QStringLiteral("key-%1-%2-%3")
                             .arg(window->IsBuilt(solvaneViewer::LateObject::Report) ? "built" : "late",
                                  app.m_bStudyLoaded ? "study" : "empty", key.name)
                             .replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
                }
                modal->close();
            }
        });
        poll.start();
        QApplication::setActiveWindow(window.get());
        const int k = key.sequence[0];
        QTest::keyClick(window.get(), Qt::Key(k & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask));
        Settle(150);
        poll.stop();
        seen.messages = messages;
        seen.fileDialogs = fileDialogs;
        MainToolManager* tools = window->GetMainToolManager();
        for (QAbstractButton* b : tools->findChildren<QAbstractButton*>())
            if (b->isCheckable() && b->isChecked())
                seen.pressed << b->objectName() + ":" + b->toolTip();
        seen.pressed.sort();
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
    const auto undo = [&](const Key& key, const KeyOutcome& seen) {
        if (seen.clippingBox || seen.captureList)
            press(key);
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        Settle(100);
    };

    for (const bool study : {true, false}) {
        SCOPED_TRACE(study ? "started with a study" : "started without a study");
        // Each key in a window whose work spaces were all built before.
        std::vector<KeyOutcome> expected;
        ASSERT_NO_FATAL_FAILURE(start(study, true));
        const QString fresh = window->PanoramaManagerIfBuilt()->GetPanoramaWidget()->m_pFlipButton->styleSheet();
        for (const Key& key : table) {
            expected.push_back(press(key));
            undo(key, expected.back());
        }
        ASSERT_NO_FATAL_FAILURE(Restart());
        // The same keys after the start as main makes it.
        ASSERT_NO_FATAL_FAILURE(start(study, false));
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].name.toStdString());
            const int before = built();
            KeyOutcome seen = press(table[i]);
            // A panel built by the key is compared as it shows; one still not
            // built shows what a fresh one shows.
            if (!window->PanoramaManagerIfBuilt())
                seen.flipFace = fresh;
            EXPECT_TRUE(seen == expected[i]) << "late: " << seen.Text() << "\nbuilt: " << expected[i].Text();
            undo(table[i], seen);
            if (built() != before && i + 1 < table.size()) {
                ASSERT_NO_FATAL_FAILURE(Restart());
                ASSERT_NO_FATAL_FAILURE(start(study, false));
            }
        }
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}
