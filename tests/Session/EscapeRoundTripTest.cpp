// Every tool a clinician begins and gives up with Escape, through the main
// window: the key goes where the user's clicks left the focus, and the screen
// comes back to what it showed before the tool was begun: no half-made
// measurement kept as finished, a new curve given up leaves the old one, a
// nerve given up leaves no points. A click afterwards adds nothing.
// SOLVANE_SHOTS_DIR keeps the screens of each step.
#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class EscapeRoundTrip : public RoundTripWindow
{
protected:
    // Escape as the user presses it: to the widget the clicks gave the focus.
    void Escape()
    {
        QApplication::setActiveWindow(window.get());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key_Escape);
        Settle(120);
    }

    // The pointer rests in the view's corner, over nothing it could pick.
    static void Rest(QWidget* w) { Mouse(w, QEvent::MouseMove, QPoint(w->width() - 6, 6)); }

    // The screen as before, and the view where the tool was used to within
    // a few pixels (a finished measurement left behind is a line and a label).
    ::testing::AssertionResult AsBefore(QWidget* view, const QImage& screen, const QImage& shown, const QString& what)
    {
        Rest(view);
        const ::testing::AssertionResult whole = ComesBackTo(screen, what);
        if (!whole)
            return whole;
        QImage now;
        if (WaitUntil([&] {
                Settle(40);
                now = ShotOf(view);
                return DifferingPixels(now, shown) <= 40;
            }, 20000))
            return ::testing::AssertionSuccess();
        Keep(what + QStringLiteral("-view-after"));
        return ::testing::AssertionFailure() << what.toStdString() << ": " << DifferingPixels(now, shown)
                                             << " pixels of the view differ from before";
    }

    // Presses on the view at fractions of it, the pointer then moving on as
    // the hand goes to the next point.
    void ClickAt(QWidget* w, const std::vector<QPointF>& at)
    {
        for (const QPointF& f : at) {
            Click(w, At(w, f.x(), f.y()));
            Settle(60);
        }
        Mouse(w, QEvent::MouseMove, At(w, at.back().x() + 0.08, at.back().y() + 0.06));
        Settle(80);
    }

    // The arch's points in an axial view, as DrawCurveThrough finds them.
    std::vector<QPoint> ArchPoints(PanoramaAxialView* axial)
    {
        axial->RenderScene();
        std::vector<QPoint> points;
        for (const gfx::Vec3& p : ArchInTheSlice(axial))
            points.push_back(axial->WorldToScreen(p).toPoint());
        return points;
    }

    // Clicks on an axial view at the arch's points from, to.
    void ClickArch(PanoramaAxialView* axial, const std::vector<QPoint>& arch, size_t from, size_t to)
    {
        for (size_t i = from; i < to && i < arch.size(); ++i) {
            Click(axial, arch[i]);
            Settle(60);
        }
        Mouse(axial, QEvent::MouseMove, arch[std::min(to, arch.size() - 1)] + QPoint(12, 9));
        Settle(80);
    }

    // A new arch curve begun in the Cross work space, three of its points
    // clicked; the screen and the axial view before it and at three points.
    struct CrossCurveOfThree
    {
        PanoramaAxialView* axial = nullptr;
        std::vector<QPoint> arch;
        QImage before, view, three, threeView;
    };
    void BeginCrossCurveOfThree(CrossCurveOfThree* c)
    {
        Enter(Cross);
        CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
        c->axial = cross->GetAxialView();
        c->arch = ArchPoints(c->axial);
        ASSERT_GE(c->arch.size(), 4u) << "no jaw in the axial slice";
        Rest(c->axial);
        c->before = Seen();
        c->view = ShotOf(c->axial);
        // "Do you want draw new Curve line?": OK.
        AnswerNextBoxOk();
        ASSERT_NO_FATAL_FAILURE(Press(cross->m_pDrawCurveButton.data(), QStringLiteral("Draw New Curve")));
        ASSERT_TRUE(c->axial->m_bCreatingCurve);
        ClickArch(c->axial, c->arch, 0, 3);
        Rest(c->axial);
        c->three = Seen();
        c->threeView = ShotOf(c->axial);
    }
};

} // namespace

TEST_F(EscapeRoundTrip, EveryToolBegunAndGivenUpWithEscapeLeavesTheScreenAsBefore)
{
    // ---- MPR: a distance with its first end placed.
    {
        Enter(Mpr);
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        QWidget* axial = window->GetMPRManager()->GetMPRWidget()->GetAxialView();
        Rest(axial);
        const QImage before = Seen(), view = ShotOf(axial);
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnDistance, QStringLiteral("Distance")));
        ClickAt(axial, {{0.3, 0.4}});
        Keep(QStringLiteral("escape-mpr-distance-begun"));
        Escape();
        Keep(QStringLiteral("escape-mpr-distance-given-up"));
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-mpr-distance")));
        EXPECT_FALSE(Buttons().m_pBtnDistance->isChecked()) << "the tool let go";
        // No tool is armed: a click measures nothing.
        ClickAt(axial, {{0.5, 0.6}});
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-mpr-distance-click-after")));
    }

    // ---- Cross: a new arch curve of four points.
    {
        CrossCurveOfThree c;
        ASSERT_NO_FATAL_FAILURE(BeginCrossCurveOfThree(&c));
        PanoramaAxialView* axial = c.axial;
        const std::vector<QPoint>& arch = c.arch;
        const QImage &before = c.before, &view = c.view;
        ClickArch(axial, arch, 3, 4);
        Keep(QStringLiteral("escape-cross-curve-begun"));
        Escape();
        Keep(QStringLiteral("escape-cross-curve-given-up"));
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-cross-curve")));
        EXPECT_FALSE(axial->m_bCreatingCurve);
        ClickArch(axial, arch, 1, 2);
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-cross-curve-click-after")));
    }

    // ---- Panorama: a new arch curve with two points.
    {
        Enter(Panorama);
        PanoramaAxialView* axial = Panel()->GetAxialView();
        const std::vector<QPoint> arch = ArchPoints(axial);
        ASSERT_GE(arch.size(), 4u) << "no jaw in the axial slice";
        Rest(axial);
        const QImage before = Seen(), view = ShotOf(axial);
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateCurveButton, QStringLiteral("Draw New Curve")));
        ASSERT_TRUE(axial->m_bCreatingCurve);
        ClickArch(axial, arch, 0, 2);
        Keep(QStringLiteral("escape-panorama-curve-begun"));
        Escape();
        Keep(QStringLiteral("escape-panorama-curve-given-up"));
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-panorama-curve")));
        EXPECT_FALSE(axial->m_bCreatingCurve);
    }

    // ---- Panorama: a nerve with two points, on the single-layer panorama.
    {
        ShowSingleLayerPanorama();
        PanoramaView* pano = Pano();
        ASSERT_TRUE(pano->isVisible());
        Rest(pano);
        const QImage before = Seen(), view = ShotOf(pano);
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
        ClickAt(pano, {{0.3, 0.6}, {0.45, 0.62}});
        Keep(QStringLiteral("escape-nerve-begun"));
        Escape();
        Keep(QStringLiteral("escape-nerve-given-up"));
        EXPECT_TRUE(AsBefore(pano, before, view, QStringLiteral("escape-nerve")));
        ClickAt(pano, {{0.55, 0.62}});
        EXPECT_TRUE(AsBefore(pano, before, view, QStringLiteral("escape-nerve-click-after")));
    }

    // ---- Panorama: a 3D distance with its first end on the bone.
    {
        SelectPanoramaWorkspace();
        PanoramaVolumeView* volume = Panel()->GetVolumeView();
        if (!Panel()->m_p3DToolBox->isVisible())
            Panel()->m_p3DToolButton->click();
        Settle();
        Rest(volume);
        const QImage before = Seen(), view = ShotOf(volume);
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_p3DDistanceButton, QStringLiteral("3D Distance")));
        volume->RenderScene(false);
        QPoint bone(-1, -1);
        const QPoint centre = volume->rect().center();
        for (int r = 0; r < volume->width() / 2 && bone.x() < 0; r += 6)
            if (volume->HitTestBone(float(centre.x() + r), float(centre.y())))
                bone = centre + QPoint(r, 0);
        ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
        Click(volume, bone);
        Mouse(volume, QEvent::MouseMove, bone + QPoint(40, 12));
        Settle(80);
        Keep(QStringLiteral("escape-3d-distance-begun"));
        Escape();
        Keep(QStringLiteral("escape-3d-distance-given-up"));
        EXPECT_TRUE(AsBefore(volume, before, view, QStringLiteral("escape-3d-distance")));
        Click(volume, bone + QPoint(40, 12));
        EXPECT_TRUE(AsBefore(volume, before, view, QStringLiteral("escape-3d-distance-click-after")));
    }

    // ---- Cross: an angle with two of its three points on a section.
    {
        Enter(Cross);
        ASSERT_NO_FATAL_FAILURE(OpenMeasureGroup());
        QWidget* section = window->GetCrossSectionManager()->GetCrossSectionWidget()->Section(0);
        Rest(section);
        const QImage before = Seen(), view = ShotOf(section);
        ASSERT_NO_FATAL_FAILURE(Press(Buttons().m_pBtnAngle, QStringLiteral("Angle")));
        ClickAt(section, {{0.3, 0.3}, {0.4, 0.6}});
        Keep(QStringLiteral("escape-section-angle-begun"));
        Escape();
        Keep(QStringLiteral("escape-section-angle-given-up"));
        EXPECT_TRUE(AsBefore(section, before, view, QStringLiteral("escape-section-angle")));
    }
}

// While a new curve is drawn in the panorama work space, Ctrl+Z takes back
// its last point and Ctrl+Y puts it back; in the cross-section work space
// the keys leave it as it is. Given up, the new curve leaves the old one
// with its history: Ctrl+Z then takes back the old curve's last move,
// Ctrl+Y makes it again.
TEST_F(EscapeRoundTrip, ANewCurvesPointsComeBackWithCtrlYAndTheOldCurvesMovesWithItsGivingUp)
{
    // ---- Panorama: the arch drawn, then one of its points moved.
    {
        Enter(Panorama);
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        PanoramaAxialView* axial = Panel()->GetAxialView();
        Rest(axial);
        const QImage unmoved = Seen(), unmovedView = ShotOf(axial);
        const size_t n = axial->m_curve.m_vecControlPoints.size();
        const QPoint from = axial->WorldToScreen(axial->m_curve.m_vecControlPoints[n / 2].m_vWorld).toPoint();
        Drag(axial, from, from + QPoint(0, 14));
        Rest(axial);
        const QImage moved = Seen(), movedView = ShotOf(axial);
        ASSERT_GT(DifferingPixels(moved, unmoved), moved.width() * moved.height() / 500) << "the point did not move";
        Keep(QStringLiteral("escape-history-moved"));

        const std::vector<QPoint> arch = ArchPoints(axial);
        ASSERT_GE(arch.size(), 4u) << "no jaw in the axial slice";
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateCurveButton, QStringLiteral("Draw New Curve")));
        ASSERT_TRUE(axial->m_bCreatingCurve);
        ClickArch(axial, arch, 0, 2);
        Rest(axial);
        const QImage two = Seen(), twoView = ShotOf(axial);
        ClickArch(axial, arch, 2, 3);
        Rest(axial);
        const QImage three = Seen(), threeView = ShotOf(axial);
        ASSERT_GT(DifferingPixels(threeView, twoView), 40) << "the third point is not seen";
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, two, twoView, QStringLiteral("escape-history-panorama-ctrl-z")))
            << "Ctrl+Z takes back the last point";
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, three, threeView, QStringLiteral("escape-history-panorama-ctrl-y")))
            << "Ctrl+Y puts the point back";
        EXPECT_TRUE(axial->m_bCreatingCurve);

        Escape();
        EXPECT_TRUE(AsBefore(axial, moved, movedView, QStringLiteral("escape-history-given-up")))
            << "the old curve as it was moved";
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, unmoved, unmovedView, QStringLiteral("escape-history-old-move-undone")))
            << "Ctrl+Z does not take back the old curve's move: its history did not come back";
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, moved, movedView, QStringLiteral("escape-history-old-move-redone")));
    }

    // ---- Cross: a new curve of four points, which Ctrl+Z and Ctrl+Y leave
    // as it is: they undo and redo in the panorama and implant work spaces.
    {
        CrossCurveOfThree c;
        ASSERT_NO_FATAL_FAILURE(BeginCrossCurveOfThree(&c));
        PanoramaAxialView* axial = c.axial;
        const std::vector<QPoint>& arch = c.arch;
        const QImage &before = c.before, &view = c.view, &threeView = c.threeView;
        ClickArch(axial, arch, 3, 4);
        Rest(axial);
        const QImage four = Seen(), fourView = ShotOf(axial);
        ASSERT_GT(DifferingPixels(fourView, threeView), 40) << "the fourth point is not seen";
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, four, fourView, QStringLiteral("escape-history-cross-ctrl-z")))
            << "Ctrl+Z took a point back";
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(AsBefore(axial, four, fourView, QStringLiteral("escape-history-cross-ctrl-y")));
        Escape();
        EXPECT_TRUE(AsBefore(axial, before, view, QStringLiteral("escape-history-cross-given-up")));
    }
}

// Escape over a section resets that section, over an implant slice view the
// tool: neither gives up the canal being traced on the panorama, whose
// points, button and further clicks stay as they were. Escape over the
// panorama, where the canal is clicked, still gives it up.
TEST_F(EscapeRoundTrip, EscapeOverASectionOrAnImplantSliceViewKeepsTheCanalBeingTraced)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    // An implant picked, so that the implant arrangement shows its slice views.
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(22, -80));
    Click(Panel()->GetVolumeView(), FixtureIn3D(int(app.m_vecFixtures.size()) - 1));
    ASSERT_EQ(app.m_vecFixtures.back().m_bHighlighted, 1) << "the click did not pick the implant";
    ShowSingleLayerPanorama();
    PanoramaView* pano = Pano();
    QWidget* section = Panel()->GetCrossSection0View();
    QAbstractButton* nerveButton = Panel()->m_pCreateNerveButton;
    ASSERT_TRUE(pano->isVisible());
    ASSERT_TRUE(section->isVisible());
    // The view as the shot shows it, to within a few pixels, once drawn.
    const auto shows = [&](QWidget* view, const QImage& shot, const char* what) {
        QImage now;
        if (WaitUntil([&] {
                Settle(40);
                now = ShotOf(view);
                return DifferingPixels(now, shot, 2) <= 40;
            }, 20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what << ": " << DifferingPixels(now, shot, 2) << " pixels differ";
    };
    Rest(pano);
    const QImage untracedView = ShotOf(pano), untracedSection = ShotOf(section), buttonOff = ShotOf(nerveButton);

    ASSERT_NO_FATAL_FAILURE(Press(nerveButton, QStringLiteral("Create Nerve")));
    ClickAt(pano, {{0.3, 0.6}, {0.4, 0.62}, {0.5, 0.6}});
    Rest(pano);
    const QImage tracedView = ShotOf(pano), buttonOn = ShotOf(nerveButton);
    Keep(QStringLiteral("escape-keeps-canal-traced"));
    ASSERT_GT(DifferingPixels(tracedView, untracedView, 2), 60) << "the three points show on the panorama";
    ASSERT_GT(DifferingPixels(buttonOn, buttonOff), 20) << "the button shows the canal being drawn";

    // Over a section of the panorama arrangement.
    Rest(section);
    QTest::keyClick(section, Qt::Key_Escape);
    Settle(120);
    Keep(QStringLiteral("escape-keeps-canal-section"));
    Rest(pano);
    EXPECT_TRUE(shows(pano, tracedView, "Escape over a section: the canal"));
    EXPECT_TRUE(shows(nerveButton, buttonOn, "Escape over a section: the canal's drawing"));

    // The canal goes on: a fourth point.
    ClickAt(pano, {{0.6, 0.62}});
    Rest(pano);
    const QImage four = ShotOf(pano);
    EXPECT_GT(DifferingPixels(four, tracedView, 2), 20) << "a click after the Escape adds its point";

    // Over an implant slice view.
    Enter(Implant);
    QWidget* slice = Panel()->GetImplantAxialView();
    ASSERT_TRUE(slice->isVisible());
    Rest(slice);
    QTest::keyClick(slice, Qt::Key_Escape);
    Settle(120);
    Keep(QStringLiteral("escape-keeps-canal-implant-slice"));
    ShowSingleLayerPanorama();
    Rest(pano);
    EXPECT_TRUE(shows(pano, four, "Escape over an implant slice view: the canal"));
    EXPECT_TRUE(shows(nerveButton, buttonOn, "Escape over an implant slice view: the canal's drawing"));

    // Over the panorama, where the canal is clicked: given up, and the
    // section its points showed goes back to where it stood.
    QTest::keyClick(pano, Qt::Key_Escape);
    Settle(120);
    Keep(QStringLiteral("escape-gives-up-canal-panorama"));
    Rest(pano);
    EXPECT_TRUE(shows(pano, untracedView, "Escape over the panorama: the canal"));
    EXPECT_TRUE(shows(nerveButton, buttonOff, "Escape over the panorama: the canal's drawing"));
    EXPECT_TRUE(shows(section, untracedSection, "Escape over the panorama: the section"));
}
