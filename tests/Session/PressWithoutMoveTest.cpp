// Presses with no move before them, as a touch screen or a pen sends them:
// each tool driven by presses and releases alone, in each kind of view,
// draws what the same gestures draw with the pointer moved to each press
// first, also where the last move was made in another view, before a
// project was opened again or over another study. A capture armed by
// Ctrl+F9 takes the view a press lands on. SOLVANE_SHOTS_DIR keeps the
// screens that differ.
#include <QMenu>
#include <QTest>

#include "App/StudyFixture.h"
#include "PanoramaViews/RodPhantomFixture.h"
#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Volume/MPRVolumeView.h"

namespace {

using namespace sessiontest;

class PressWithoutMove : public RoundTripWindow
{
protected:
    // How the hand reaches each press: moved there first, or a press alone.
    enum class Hand { Moved, PressOnly };

    // A press and its release at p; only the moved hand moves before it.
    static void Tap(QWidget* w, QPoint p, Hand hand)
    {
        if (hand == Hand::Moved)
            Mouse(w, QEvent::MouseMove, p);
        Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        Settle(60);
    }

    // The 3D view's measurement drawn by taps at these points, as shown at
    // rest, then cleared again.
    QImage TappedAndCleared(PanoramaVolumeView* v, const std::vector<QPoint>& taps, Hand hand, const QString& shot)
    {
        for (const QPoint& q : taps)
            Tap(v, q, hand);
        RestOn(v);
        const QImage seen = ShotOf(v);
        Keep(shot);
        v->ClearAnnotations();
        Settle(100);
        return seen;
    }

    // A double click at p, the window system's press, release, double click
    // and release, with no move before it.
    static void DoubleClickAlone(QWidget* w, QPoint p)
    {
        Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        Settle(200);
    }

    struct ViewCase
    {
        const char* name;
        Space space;
        std::function<QWidget*()> widget;
        std::function<MeasureViewHost*()> host;
        // Brings the view on the screen in its work space.
        std::function<void()> show = {};
        // A view of the same work space the last move is made over.
        std::function<QWidget*()> other = {};
    };

    template <class View>
    static ViewCase Case(const char* name, Space s, std::function<View*()> view, std::function<void()> show,
                         std::function<QWidget*()> other)
    {
        return {name, s, [view] { return static_cast<QWidget*>(view()); },
                [view] { return static_cast<MeasureViewHost*>(view()); }, show, other};
    }

    // One view of each kind a clinician measures on.
    std::map<std::string, ViewCase> Views()
    {
        MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
        CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
        PanoramaWidget* p = Panel();
        const auto singleLayer = [this] {
            if (!Pano()->isVisible())
                Press(Panel()->m_pSuperPanoButton, QStringLiteral("Super Pano"));
            Settle(100);
        };
        const auto picked = [this] { PickImplant(); };
        const auto volume = [p]() -> QWidget* { return p->GetVolumeView(); };
        std::map<std::string, ViewCase> views;
        for (ViewCase c : {
                 Case("MPR axial", Mpr, std::function<MPRSliceView*()>([mpr] { return mpr->GetAxialView(); }), {},
                      [mpr]() -> QWidget* { return mpr->GetCoronalView(); }),
                 Case("MPR coronal", Mpr, std::function<MPRSliceView*()>([mpr] { return mpr->GetCoronalView(); }),
                      {}, [mpr]() -> QWidget* { return mpr->GetSagittalView(); }),
                 Case("MPR sagittal", Mpr, std::function<MPRSliceView*()>([mpr] { return mpr->GetSagittalView(); }),
                      {}, [mpr]() -> QWidget* { return mpr->GetAxialView(); }),
                 Case("panorama axial", Panorama,
                      std::function<PanoramaAxialView*()>([p] { return p->GetAxialView(); }), {}, volume),
                 Case("panorama", Panorama, std::function<PanoramaMeasuringView*()>([p] { return p->GetPanoramaView(); }),
                      singleLayer, volume),
                 Case("tangent", Panorama,
                      std::function<PanoramaMeasuringView*()>([p] { return p->GetTangentView(); }), {}, volume),
                 Case("panorama cross-section", Panorama,
                      std::function<CrossSectionView*()>([p] { return p->GetCrossSection0View(); }), {}, volume),
                 Case("cross-section 2", Cross, std::function<CrossSectionView*()>([cross] { return cross->Section(1); }),
                      {}, [cross]() -> QWidget* { return cross->Section(0); }),
                 Case("implant axial", Implant,
                      std::function<ImplantSliceView*()>([p] { return p->GetImplantAxialView(); }), picked,
                      [p]() -> QWidget* { return p->GetImplantCoronalView(); }),
                 Case("implant coronal", Implant,
                      std::function<ImplantSliceView*()>([p] { return p->GetImplantCoronalView(); }), picked,
                      [p]() -> QWidget* { return p->GetImplantSagitalView(); }),
             })
            views.emplace(c.name, c);
        return views;
    }

    void ShowView(const ViewCase& v)
    {
        Enter(v.space);
        if (v.show)
            v.show();
        Settle(80);
    }

    // The pointer rests in a corner of the view, over nothing it could pick.
    void RestOn(QWidget* w)
    {
        Mouse(w, QEvent::MouseMove, QPoint(w->width() - 6, 6));
        Settle(120);
    }

    // The last move made far from where the presses come: in the view's
    // far corner, then over another view.
    void MoveElsewhere(const ViewCase& v)
    {
        QWidget* w = v.widget();
        Mouse(w, QEvent::MouseMove, QPoint(w->width() - 3, w->height() - 3));
        Settle(60);
        if (v.other) {
            QWidget* o = v.other();
            Mouse(o, QEvent::MouseMove, QPoint(o->width() / 3, o->height() / 2));
            Settle(60);
        }
    }

    static QPoint OnImageAt(const ViewCase& v, QPointF f)
    {
        const QRect r = v.host()->SliceScreenRect() & v.widget()->rect();
        return QPoint(r.left() + int(r.width() * f.x()), r.top() + int(r.height() * f.y()));
    }

    struct ToolCase
    {
        const char* name;
        std::function<QAbstractButton*()> button;
        // The tool panel's group the button is in.
        std::function<QAbstractButton*()> group;
        // The presses, as fractions of the image the view shows.
        std::vector<QPointF> presses;
        // The gesture ends with a double click on its last press.
        bool endsWithDoubleClick = false;
    };

    // The tool armed on the tool panel, its presses made by the hand, the
    // view as it then shows with the pointer at rest; the records made are
    // cleared after. Presses alone come after a move elsewhere unless the
    // view is to see no move at all before them.
    QImage Drawn(const ViewCase& v, const ToolCase& t, Hand hand, const QString& shot, bool moveElsewhere = true)
    {
        QWidget* w = v.widget();
        if (hand == Hand::PressOnly && moveElsewhere)
            MoveElsewhere(v);
        QAbstractButton* b = t.button();
        if (!(b->isVisible() && b->height() > 40)) {
            Press(t.group(), QStringLiteral("the tool's group"));
            EXPECT_TRUE(WaitUntil([b] { return b->isVisible() && b->height() > 40; }));
            Settle(600);
        }
        Press(b, QString::fromLatin1(t.name));
        EXPECT_TRUE(b->isChecked()) << t.name << " armed";
        for (const QPointF& f : t.presses)
            Tap(w, OnImageAt(v, f), hand);
        if (t.endsWithDoubleClick) {
            const QPoint last = OnImageAt(v, t.presses.back());
            Mouse(w, QEvent::MouseButtonDblClick, last, Qt::LeftButton, Qt::LeftButton);
            Mouse(w, QEvent::MouseButtonRelease, last, Qt::LeftButton);
        }
        Settle(100);
        RestOn(w);
        const QImage seen = ShotOf(w);
        Keep(shot);
        EXPECT_FALSE(b->isChecked()) << t.name << " lets go once its record is made";
        if (b->isChecked())
            Press(b, QString::fromLatin1(t.name));
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(100);
        return seen;
    }

    // The tool's gesture in the view by presses alone draws what it draws
    // with the pointer moved to each press first, and draws something.
    void ExpectSameByPressesAlone(const ViewCase& v, const ToolCase& t, const QString& when)
    {
        SCOPED_TRACE(std::string(t.name) + " in " + v.name + when.toStdString());
        ShowView(v);
        QWidget* w = v.widget();
        ASSERT_TRUE(w->isVisible());
        RestOn(w);
        const QImage bare = ShotOf(w);
        const QString name = QStringLiteral("press-only-%1-%2%3").arg(t.name, v.name, when).replace(' ', '-');
        const QImage pressed = Drawn(v, t, Hand::PressOnly, name + "-pressed");
        const QImage moved = Drawn(v, t, Hand::Moved, name + "-moved");
        // The frame along the edges shows which view was pointed at last.
        EXPECT_GT(DifferingPixels(bare, moved, 3), 40) << "the gesture with moves draws its record";
        EXPECT_LE(DifferingPixels(pressed, moved, 3), 20) << "presses alone draw what the moved hand draws";
    }

    // The MPR tab clicked, the distance armed and tapped on the view at
    // once, in the same turn of the event loop, or by a hand that waits for
    // the work space and moves to each press; the view as each leaves it.
    QImage MeasureAfterTheTab(QWidget* w, bool waited, const QString& shot)
    {
        QTabBar* bar = window->GetUi().MainTabWidgetContainer->tabBar();
        const QPoint tab = bar->tabRect(1).center();
        Mouse(bar, QEvent::MouseButtonPress, tab, Qt::LeftButton, Qt::LeftButton);
        Mouse(bar, QEvent::MouseButtonRelease, tab, Qt::LeftButton);
        if (waited)
            Settle(300);
        QAbstractButton* distance = Buttons().m_pBtnDistance;
        QTest::mouseClick(distance, Qt::LeftButton, Qt::NoModifier, distance->rect().center());
        // The middle of the view, where every study's image lies.
        const QPoint a(w->width() * 5 / 12, w->height() * 5 / 12), b(w->width() * 7 / 12, w->height() * 7 / 12);
        for (const QPoint& p : {a, b}) {
            if (waited)
                Mouse(w, QEvent::MouseMove, p);
            Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        }
        Settle(200);
        RestOn(w);
        const QImage seen = ShotOf(w);
        Keep(shot);
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Enter(Panorama);
        return seen;
    }
    void ExpectTheTapAtOnceDrawsWhatTheHandThatWaitedDraws(QWidget* w, const QString& when)
    {
        SCOPED_TRACE(when.toStdString());
        ASSERT_EQ(app.m_nWorkspace == 0, false) << "the test starts off the MPR work space";
        const QImage atOnce = MeasureAfterTheTab(w, false, "press-only-at-once-" + when);
        const QImage waited = MeasureAfterTheTab(w, true, "press-only-waited-" + when);
        EXPECT_LE(DifferingPixels(atOnce, waited, 3), 20) << "the tap at once draws what the hand that waited draws";
    }

    std::vector<ToolCase> Tools()
    {
        ToolGroupButtons& g = Buttons();
        MainToolManager* tools = window->GetMainToolManager();
        const auto measure = [tools]() -> QAbstractButton* { return tools->m_ui.Button_2DMeasurement; };
        const auto annotation = [tools]() -> QAbstractButton* { return tools->m_ui.Button_Annotation; };
        return {
            {"distance", [&g] { return g.m_pBtnDistance; }, measure, {{0.3, 0.35}, {0.62, 0.6}}},
            {"angle", [&g] { return g.m_pBtnAngle; }, measure, {{0.3, 0.6}, {0.45, 0.35}, {0.62, 0.6}}},
            {"arrow", [&g] { return g.m_pBtnArrow; }, annotation, {{0.3, 0.35}, {0.6, 0.55}}},
            {"area", [&g] { return g.m_pBtnArea; }, annotation, {{0.3, 0.35}, {0.6, 0.4}, {0.45, 0.62}}, true},
            {"path", [&g] { return g.m_pBtnPath; }, annotation, {{0.3, 0.35}, {0.5, 0.6}, {0.62, 0.4}}, true},
        };
    }

    // The curve drawn and an implant placed and picked: every view a
    // clinician measures on shows its picture.
    void PrepareStudy()
    {
        Enter(Panorama);
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
        ASSERT_NO_FATAL_FAILURE(PickImplant());
    }

    // A click on the implant where the 3D view shows it: the implant
    // layout shows.
    void PickImplant()
    {
        const QPoint at = FixtureIn3D(0);
        Click(Panel()->GetVolumeView(), at);
        Settle(200);
        ASSERT_EQ(app.m_nSelectedFixture, 0) << "the click picked the implant";
    }
};

} // namespace

// The distance in every kind of view a clinician measures on.
TEST_F(PressWithoutMove, TheDistanceInEachKindOfViewDrawsWhatTheMovedHandDraws)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    std::map<std::string, ViewCase> views = Views();
    const ToolCase distance = Tools().front();
    for (const auto& v : views)
        ExpectSameByPressesAlone(v.second, distance, QString());
}

// Every other tool of the Measurement and Annotation groups in one view of
// each family: the tools whose rubber-band end a move brought to the press.
TEST_F(PressWithoutMove, EachToolInOneViewOfEachFamilyDrawsWhatTheMovedHandDraws)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    std::map<std::string, ViewCase> views = Views();
    const std::vector<ToolCase> tools = Tools();
    for (size_t t = 1; t < tools.size(); ++t)
        for (const char* v : {"MPR coronal", "panorama axial", "panorama", "cross-section 2", "implant coronal"})
            ExpectSameByPressesAlone(views.at(v), tools[t], QString());
}

// The stale place of the reported faults: the last move made before a
// project was opened again, or over the study opened before.
TEST_F(PressWithoutMove, AfterAProjectReopenAndAnotherStudyTheFirstDistanceStartsWhereThePressIs)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    std::map<std::string, ViewCase> views = Views();
    const ToolCase distance = Tools().front();
    const std::vector<const char*> checked = {"MPR axial", "panorama axial", "panorama", "panorama cross-section"};

    ShowView(views.at("panorama axial"));
    const QString project = SaveProject(QStringLiteral("presses"));
    // The last move far off, in the view's corner.
    MoveElsewhere(views.at("panorama axial"));
    ASSERT_NO_FATAL_FAILURE(ReopenProject(project));
    // The first tap at once after the reopen, on a view the reopen left to draw.
    ExpectTheTapAtOnceDrawsWhatTheHandThatWaitedDraws(views.at("MPR axial").widget(), QStringLiteral("reopen"));
    for (const char* v : checked)
        ExpectSameByPressesAlone(views.at(v), distance, QStringLiteral(" after the reopen"));

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    MoveElsewhere(views.at("MPR axial"));
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("rod"), rodphantom::RodPhantom())));
    for (const char* v : {"MPR axial", "MPR sagittal", "panorama axial"})
        ExpectSameByPressesAlone(views.at(v), distance, QStringLiteral(" on another study"));
}

// A tap that comes at once, before the view shown by a tab has drawn the
// new study (a touch screen's hand is that fast), measures on what the view
// shows once drawn, as a hand that waited draws the distance.
TEST_F(PressWithoutMove, APressOnAViewJustShownActsOnTheStudyItShows)
{
    std::map<std::string, ViewCase> views = Views();
    const ViewCase& axial = views.at("MPR axial");
    ShowView(axial);
    ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
    Enter(Panorama);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenStudy(studytest::WriteSeries(root, QStringLiteral("rod"), rodphantom::RodPhantom())));
    ExpectTheTapAtOnceDrawsWhatTheHandThatWaitedDraws(axial.widget(), QStringLiteral("another-study"));
}

// The MPR work space entered for the first time after the start: its 3D
// view's first frame turns the camera after the slices drew, and a press
// alone (no move drew the slice again) mapped through the slice's view of
// the earlier turn and the camera's new one: the distance began far above
// the view ("Dis : 235.13 mm" across the 84 mm field).
TEST_F(PressWithoutMove, TheFirstPressesInTheMprWorkSpaceFirstEnteredDrawWhatTheMovedHandDraws)
{
    ASSERT_NE(app.m_nWorkspace, 0) << "the study opens off the MPR work space";
    std::map<std::string, ViewCase> views = Views();
    for (const char* name : {"MPR axial", "MPR coronal"}) {
        SCOPED_TRACE(name);
        if (std::string(name) != "MPR axial") {
            // The next view first pressed after a start of its own.
            ASSERT_NO_FATAL_FAILURE(TearDown());
            ASSERT_NO_FATAL_FAILURE(SetUp());
            views = Views();
        }
        const ViewCase& v = views.at(name);
        ShowView(v);
        // The tool panel's buttons as this work space has them.
        const ToolCase distance = Tools().front();
        const QImage pressed = Drawn(v, distance, Hand::PressOnly, QStringLiteral("first-mpr-entry-pressed"), false);
        const QImage moved = Drawn(v, distance, Hand::Moved, QStringLiteral("first-mpr-entry-moved"));
        EXPECT_LE(DifferingPixels(pressed, moved, 3), 20) << "presses alone draw what the moved hand draws";
    }
}

// The 3D angle of the implant layout's 3D Tools by a pen's three taps: its
// corner stayed on the first point (only a move brought the end being drawn
// to the press), so it read 90.00 deg between a line and itself.
TEST_F(PressWithoutMove, A3DAngleByPressesAloneDrawsWhatTheMovedHandDraws)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
    PanoramaVolumeView* v = Panel()->GetVolumeView();
    if (!Panel()->m_p3DToolBox->isVisible())
        Press(Panel()->m_p3DToolButton, QStringLiteral("3D Tools"));
    // Its ends on the bone's face across the view, its corner higher up
    // between them.
    std::vector<QPoint> bone;
    for (int x = v->width() / 5; x < v->width() * 4 / 5 && bone.size() < 3; x += 6)
        if (v->HitTestBone(float(x), float(v->height() * 0.62f)) && (bone.empty() || x - bone.back().x() > 80))
            bone.push_back(QPoint(x, int(v->height() * 0.62f)));
    ASSERT_EQ(bone.size(), 3u) << "no bone across the 3D view";
    const std::vector<QPoint> taps = {bone[0] + QPoint(0, 30), bone[1] + QPoint(0, -40), bone[2] + QPoint(0, 30)};
    for (const QPoint& q : taps)
        ASSERT_TRUE(v->HitTestBone(float(q.x()), float(q.y()))) << q.x() << "," << q.y();
    RestOn(v);
    const QImage bare = ShotOf(v);
    const auto drawn = [&](Hand hand, const QString& shot) {
        Press(Panel()->m_p3DAngleButton, QStringLiteral("3D Angle"));
        return TappedAndCleared(v, taps, hand, shot);
    };
    const QImage pressed = drawn(Hand::PressOnly, QStringLiteral("press-only-3d-angle-pressed"));
    const QImage moved = drawn(Hand::Moved, QStringLiteral("press-only-3d-angle-moved"));
    EXPECT_GT(DifferingPixels(bare, moved, 3), 40) << "the angle with moves draws its lines and values";
    EXPECT_LE(DifferingPixels(pressed, moved, 3), 20) << "presses alone draw what the moved hand draws";
}

// The 3D view turned from the viewport menu and, in the same instant, a 3D
// angle tapped: the taps pick on the jaw as the turned view shows it, not
// through the frame drawn before the turn.
TEST_F(PressWithoutMove, TapsInThePanorama3DViewAtOnceAfterItTurnsPickOnWhatItShows)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    PanoramaVolumeView* v = Panel()->GetVolumeView();
    if (!Panel()->m_p3DToolBox->isVisible())
        Press(Panel()->m_p3DToolButton, QStringLiteral("3D Tools"));
    QMenu* viewports = Panel()->m_pViewportButton->menu();
    ASSERT_TRUE(viewports && viewports->actions().size() >= 2);
    QAction* front = viewports->actions()[0];
    QAction* side = viewports->actions()[1];
    side->trigger();
    RestOn(v);
    // Three points on the bone as the side view shows it, apart.
    std::vector<QPoint> taps;
    for (int x = v->width() / 5; x < v->width() * 4 / 5 && taps.size() < 3; x += 6)
        if (v->HitTestBone(float(x), float(v->height() * 0.55f)) && (taps.empty() || x - taps.back().x() > 40))
            taps.push_back(QPoint(x, int(v->height() * 0.55f)));
    ASSERT_EQ(taps.size(), 3u) << "no bone across the side view";
    taps[1].ry() -= 30;
    ASSERT_TRUE(v->HitTestBone(float(taps[1].x()), float(taps[1].y())));
    const auto drawn = [&](bool waited, const QString& shot) {
        front->trigger();
        RestOn(v);
        Press(Panel()->m_p3DAngleButton, QStringLiteral("3D Angle"));
        side->trigger();
        if (waited)
            RestOn(v);
        return TappedAndCleared(v, taps, Hand::PressOnly, shot);
    };
    RestOn(v);
    const QImage bare = ShotOf(v);
    const QImage atOnce = drawn(false, QStringLiteral("press-only-3d-turned-at-once"));
    const QImage waited = drawn(true, QStringLiteral("press-only-3d-turned-waited"));
    EXPECT_GT(DifferingPixels(bare, waited, 3), 40) << "the angle draws its lines and values";
    EXPECT_LE(DifferingPixels(atOnce, waited, 3), 20) << "the taps at once draw what the hand that waited draws";
}

// Ctrl+F9 arms the frame capture: a press alone on a view takes that view,
// once, and lets the tool go.
TEST_F(PressWithoutMove, ACaptureArmedByCtrlF9TakesTheViewThePressLandsOn)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    std::map<std::string, ViewCase> views = Views();
    // The 3D views, which measure nothing, the last move over a slice view.
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    PanoramaWidget* p = Panel();
    views.emplace("MPR 3D", ViewCase{"MPR 3D", Mpr, [mpr]() -> QWidget* { return mpr->GetVolumeView(); }, {}, {},
                                     [mpr]() -> QWidget* { return mpr->GetAxialView(); }});
    views.emplace("panorama 3D", ViewCase{"panorama 3D", Panorama, [p]() -> QWidget* { return p->GetVolumeView(); },
                                          {}, {}, [p]() -> QWidget* { return p->GetAxialView(); }});
    for (const char* name : {"MPR axial", "MPR 3D", "panorama axial", "panorama", "tangent", "panorama 3D",
                             "panorama cross-section", "cross-section 2", "implant axial"}) {
        const ViewCase& v = views.at(name);
        SCOPED_TRACE(name);
        ShowView(v);
        MoveElsewhere(v);
        const int before = Captures();
        PressKey(Qt::Key_F9, Qt::ControlModifier);
        QWidget* w = v.widget();
        Tap(w, At(w, 0.5, 0.5), Hand::PressOnly);
        Settle(150);
        EXPECT_EQ(Captures(), before + 1) << "the press captured the view";
        // The capture let the tool go: the next press is the user's own.
        Tap(w, At(w, 0.5, 0.5), Hand::PressOnly);
        Settle(150);
        EXPECT_EQ(Captures(), before + 1) << "a second press captured again";
        PressKey(Qt::Key_Escape);
    }
}

// A drag begun by a press with no move over the view first, as a pen
// begins it, turns the 3D views by the drag's own points, not by the window
// system's pointer: a drag and its reverse leave each view as it
// was.
TEST_F(PressWithoutMove, A3DViewTurnedByADragAndItsReverseShowsAsBefore)
{
    // The window system's pointer stays where it is: the events sent here
    // do not move it, as a pen's need not.
    struct Case
    {
        const char* name;
        Space space;
        std::function<QWidget*()> view;
    };
    MPRWidget* mpr = window->GetMPRManager()->GetMPRWidget();
    const std::vector<Case> cases = {
        {"MPR 3D", Mpr, [mpr]() -> QWidget* { return mpr->GetVolumeView(); }},
        {"panorama 3D", Panorama, [this]() -> QWidget* { return Panel()->GetVolumeView(); }},
    };
    const auto drag = [](QWidget* w, QPoint from, QPoint to) {
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k)
            Mouse(w, QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Settle(150);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(c.space);
        QWidget* w = c.view();
        ASSERT_TRUE(w->isVisible());
        RenderScheduler::Instance().FlushPendingRenders();
        Settle(200);
        const QImage before = ShotOf(w);
        const QPoint a = At(w, 0.45, 0.5), b = At(w, 0.55, 0.5);
        drag(w, a, b);
        RenderScheduler::Instance().FlushPendingRenders();
        Settle(200);
        const QImage turned = ShotOf(w);
        drag(w, b, a);
        RenderScheduler::Instance().FlushPendingRenders();
        Settle(200);
        const QImage back = ShotOf(w);
        Keep(QStringLiteral("press-only-turn-%1").arg(c.name).replace(' ', '-'));
        EXPECT_GT(DifferingPixels(before, turned, 3), 500) << "the drag turned the view";
        EXPECT_LE(DifferingPixels(before, back, 3), before.width() * before.height() / 500)
            << "the reverse drag brought it back";
    }
}

// The implant waiting to be placed goes where a double click alone puts
// it on the bone of the panorama work space's 3D view, not where the pointer
// last moved.
TEST_F(PressWithoutMove, ADoubleClickAloneOnBonePlacesTheImplantThere)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    AnswerCatalogueWithTooth(20);
    PanoramaVolumeView* view = Panel()->GetVolumeView();
    // The last move over the view's centre, on the jaw.
    Mouse(view, QEvent::MouseMove, view->rect().center());
    Settle(60);
    Panel()->m_pAddImplantButton->click();
    Settle();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    // Bone well right of the centre.
    QPoint bone(-1, -1);
    const QPoint centre = view->rect().center();
    for (int r = view->width() / 6; r < view->width() / 2 && bone.x() < 0; r += 6)
        if (view->HitTestBone(float(centre.x() + r), float(centre.y())))
            bone = centre + QPoint(r, 0);
    ASSERT_GE(bone.x(), 0) << "no bone right of the centre";
    view->HitTestBone(float(centre.x()), float(centre.y()));
    DoubleClickAlone(view, bone);
    ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 1) << "the double click placed the implant";
    const QPoint shown = FixtureIn3D(0);
    EXPECT_LE((shown - bone).manhattanLength(), 12) << "the implant shows at " << shown.x() << "," << shown.y()
                                                    << " for a double click at " << bone.x() << "," << bone.y();
}

// The MPR work space's 3D view places the implant waiting there where a
// double click alone points on the surface it shows, not where the pointer
// last moved.
TEST_F(PressWithoutMove, ADoubleClickAloneInTheMpr3DViewPlacesTheImplantThere)
{
    // Added in the panorama work space, the implant waits to be placed.
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    AnswerCatalogueWithTooth(20);
    Panel()->m_pAddImplantButton->click();
    Settle();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    Enter(Mpr);
    MPRVolumeView* view = window->GetMPRManager()->GetMPRWidget()->GetVolumeView();
    ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 0) << "the implant waits to be placed";
    RenderScheduler::Instance().FlushPendingRenders();
    Settle(200);
    // Two points of the surface shown, left and right of the centre, well apart.
    const QPoint centre = view->rect().center();
    const auto surfaceFrom = [&](int dir, gfx::Vec3* model) {
        for (int r = view->width() / 8; r < view->width() / 2; r += 6)
            for (int dy : {0, -r / 2, r / 2})
                if (view->PickVolumePoint(float(centre.x() + dir * r), float(centre.y() + dy))) {
                    *model = view->m_vPickPointModel;
                    return centre + QPoint(dir * r, dy);
                }
        return QPoint(-1, -1);
    };
    gfx::Vec3 movedModel, pressedModel;
    const QPoint moved = surfaceFrom(-1, &movedModel);
    QPoint pressed = surfaceFrom(1, &pressedModel);
    ASSERT_GE(moved.x(), 0) << "no surface left of the centre";
    ASSERT_GE(pressed.x(), 0) << "no surface right of the centre";
    const float apart = gfx::Vec3Length(pressedModel - movedModel);
    ASSERT_GT(apart, 1.0f) << "the two points are apart";
    // The last move over the left point; the double click alone on the right one.
    Mouse(view, QEvent::MouseMove, moved);
    Settle(60);
    DoubleClickAlone(view, pressed);
    ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 1) << "the double click placed the implant";
    const gfx::Vec3 at = app.m_vecFixtures[0].m_vPosition;
    EXPECT_LT(gfx::Vec3Length(at - pressedModel), apart / 10)
        << "placed " << gfx::Vec3Length(at - movedModel) << " from the last move's point and "
        << gfx::Vec3Length(at - pressedModel) << " from the double click's";
}

// A press alone on an implant view, the last move over another: the view
// pressed shows the frame of the view pointed at, and the view in use is
// the one pressed, so a double click alone there fills the work space with
// it, and a second one brings the layout back.
TEST_F(PressWithoutMove, APressAloneOnAnImplantViewMakesItTheViewPointedAtAndInUse)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStudy());
    Enter(Implant);
    PanoramaWidget* p = Panel();
    const std::vector<ImplantSliceView*> views = {p->GetImplantAxialView(), p->GetImplantCoronalView(),
                                                  p->GetImplantSagitalView()};
    // The share of the view's top edge drawn in the white of the frame (its
    // line may lie a pixel in).
    const auto framed = [this](QWidget* w) {
        const QImage shot = ShotOf(w);
        int white = 0;
        for (int x = 0; x < shot.width(); ++x) {
            bool on = false;
            for (int y = 0; y < 3 && !on; ++y) {
                const QRgb c = shot.pixel(x, y);
                on = qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
            }
            white += on;
        }
        return double(white) / shot.width();
    };
    const QSize page = Page()->size();
    const auto fills = [page](QWidget* w) {
        return w->isVisible() && w->width() * w->height() > page.width() * page.height() * 6 / 10;
    };
    for (size_t k = 0; k < views.size(); ++k) {
        ImplantSliceView* v = views[k];
        ImplantSliceView* other = views[(k + 1) % views.size()];
        SCOPED_TRACE(v->metaObject()->className());
        // Near the top left corner, clear of the implant and its handles.
        const QPoint spot(v->width() / 12, v->height() / 12);
        Mouse(other, QEvent::MouseMove, QPoint(other->width() / 12, other->height() / 12));
        Settle(100);
        ASSERT_GT(framed(other), 0.8) << "the view moved over shows the frame";
        Tap(v, spot, Hand::PressOnly);
        Settle(100);
        EXPECT_GT(framed(v), 0.8) << "the view pressed shows the frame";
        EXPECT_LT(framed(other), 0.2) << "the view moved over before shows it no longer";

        Mouse(other, QEvent::MouseMove, QPoint(other->width() / 12, other->height() / 12));
        Settle(100);
        for (const bool fullScreen : {true, false}) {
            DoubleClickAlone(v, spot);
            EXPECT_EQ(fills(v), fullScreen) << "the double click alone on the view";
            EXPECT_EQ(other->isVisible(), !fullScreen) << "the view moved over before";
        }
    }
}

// Another implant picked in the 3D view and, in the same instant, a
// distance tapped on an implant view, before the view drew that implant's
// sections: the taps measure on what the view shows once drawn, as a hand
// that waited for it draws the distance.
TEST_F(PressWithoutMove, TapsOnAnImplantViewAtOnceAfterAnotherImplantIsPickedMeasureOnWhatItShows)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(27, -Panel()->GetVolumeView()->width() / 4));
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(PickImplant());
    Enter(Implant);
    ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
    ImplantSliceView* v = Panel()->GetImplantCoronalView();
    const auto pick = [this](int k) {
        Click(Panel()->GetVolumeView(), FixtureIn3D(k));
    };
    const auto measured = [&](bool waited, const QString& shot) {
        pick(0);
        Settle(300);
        EXPECT_EQ(app.m_nSelectedFixture, 0);
        pick(1);
        if (waited)
            Settle(300);
        QAbstractButton* distance = Buttons().m_pBtnDistance;
        QTest::mouseClick(distance, Qt::LeftButton, Qt::NoModifier, distance->rect().center());
        for (const QPoint& p : {At(v, 0.3, 0.35), At(v, 0.62, 0.6)})
            Tap(v, p, waited ? Hand::Moved : Hand::PressOnly);
        Settle(200);
        EXPECT_EQ(app.m_nSelectedFixture, 1);
        RestOn(v);
        const QImage seen = ShotOf(v);
        Keep(shot);
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(100);
        return seen;
    };
    RestOn(v);
    const QImage atOnce = measured(false, QStringLiteral("press-only-implant-at-once"));
    const QImage waited = measured(true, QStringLiteral("press-only-implant-waited"));
    EXPECT_LE(DifferingPixels(atOnce, waited, 3), 20) << "the taps at once draw what the hand that waited draws";
}
