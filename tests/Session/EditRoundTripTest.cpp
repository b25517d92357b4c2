// Each edit a clinician makes, undone with Ctrl+Z and made again with
// Ctrl+Y, through the main window: the screen goes back to what it showed
// before the edit, then to what it showed after it. SOLVANE_SHOTS_DIR keeps
// the screens of each step.
#include <QMessageBox>
#include <QWheelEvent>

#include "RoundTripSupport.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Panorama/PanoramaAxialView.h"

namespace {

using namespace sessiontest;

class EditRoundTrip : public RoundTripWindow
{
protected:
    struct EditCase
    {
        Space space;
        const char* name;
        std::function<void()> edit;
        // What the edit starts from, made before the screen is read.
        std::function<void()> prepare = {};
    };

    // Where a curve's control point shows in an axial view.
    static QPoint CurvePoint(PanoramaAxialView* axial, size_t i)
    {
        return axial->WorldToScreen(axial->m_curve.m_vecControlPoints[i].m_vWorld).toPoint();
    }

    // A new arch through the jaw on the cross-section work space's own axial
    // view: Draw New Curve, a click on each point, a double click on the last.
    void RedrawCurveInCross()
    {
        CrossSectionWidget* cross = window->GetCrossSectionManager()->GetCrossSectionWidget();
        PanoramaAxialView* axial = cross->GetAxialView();
        axial->RenderScene();
        const std::vector<gfx::Vec3> arch = ArchInTheSlice(axial);
        ASSERT_GE(arch.size(), 4u) << "no jaw in the axial slice";
        std::vector<QPoint> points;
        for (const gfx::Vec3& p : arch)
            points.push_back(axial->WorldToScreen(p).toPoint());
        if (points.front().x() > points.back().x())
            std::reverse(points.begin(), points.end());
        // "Do you want draw new Curve line?": OK.
        WhenModal([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
            else
                modal->close();
        });
        ASSERT_NO_FATAL_FAILURE(Press(cross->m_pDrawCurveButton.data(), QStringLiteral("Draw New Curve")));
        ASSERT_TRUE(axial->m_bCreatingCurve);
        for (const QPoint& p : points)
            Click(axial, p);
        DoubleClick(axial, points.back());
        Settle();
        ASSERT_FALSE(axial->m_bCreatingCurve);
    }

    // The middle control point of the arch dragged a little towards the tongue.
    void DragCurvePoint(PanoramaAxialView* axial)
    {
        const size_t n = axial->m_curve.m_vecControlPoints.size();
        ASSERT_GE(n, 3u);
        const QPoint from = CurvePoint(axial, n / 2);
        Drag(axial, from, from + QPoint(0, 14));
    }

    // A new implant for the tooth, placed on the 3D view and picked there by
    // a click on it (the pointer stays over the 3D view, whose history Ctrl+Z
    // then steps).
    void PlaceAndPickImplant(int tooth, int dx)
    {
        ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(tooth, dx));
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        view->RenderScene(false);
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, int(app.m_vecFixtures.size()) - 1);
        float s[2];
        const gfx::Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, s, &M);
        Click(view, QPoint(int(s[0]), int(s[1])));
        ASSERT_EQ(app.m_vecFixtures.back().m_bHighlighted, 1) << "the click did not pick the implant";
    }

    void VolumeViewKey(int key)
    {
        QTest::keyClick(Panel()->GetVolumeView(), Qt::Key(key));
        Settle(80);
    }

    void VolumeViewWheel(int delta) { Wheel(Panel()->GetVolumeView(), delta); }

    static void Wheel(QWidget* view, int delta)
    {
        const QPoint p = view->rect().center();
        QWheelEvent e(QPointF(p), QPointF(view->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
        Settle(80);
    }

    // A new implant picked as above, then the implant work space with the
    // pointer resting on one of its slice views (whose history Ctrl+Z steps).
    void PlaceAndPickInImplantSpace(int tooth, int dx, QWidget* view)
    {
        Enter(Panorama);
        ASSERT_NO_FATAL_FAILURE(PlaceAndPickImplant(tooth, dx));
        Enter(Implant);
        ASSERT_TRUE(view->isVisible());
        ASSERT_EQ(app.m_nSelectedFixture, int(app.m_vecFixtures.size()) - 1);
        Mouse(view, QEvent::MouseMove, QPoint(8, 8));
        Settle(80);
    }
};

} // namespace

// The curve redrawn in the cross-section work space could not be taken back
// there: Ctrl+Z in that work space only stepped the canal's points.
TEST_F(EditRoundTrip, EachEditUndoneAndRedoneLeavesTheScreenAsItWas)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    const std::vector<EditCase> cases = {
        {Panorama, "curve point", [this] { DragCurvePoint(Panel()->GetAxialView()); }},
        // A nudge or a turn of an implant just placed: Ctrl+Z took back the
        // placement instead, and the implant vanished.
        {Panorama, "implant moved by an arrow key in the 3D view", [this] { VolumeViewKey(Qt::Key_Right); },
         [this] { PlaceAndPickImplant(20, 0); }},
        {Panorama, "implant turned by the wheel in the 3D view", [this] { VolumeViewWheel(120); },
         [this] { PlaceAndPickImplant(21, 60); }},
        // The same in the implant work space's slice views.
        {Implant, "implant moved by an arrow key in the implant axial view",
         [this] { QTest::keyClick(Panel()->GetImplantAxialView(), Qt::Key_Right); Settle(80); },
         [this] { PlaceAndPickInImplantSpace(22, -80, Panel()->GetImplantAxialView()); }},
        {Implant, "implant turned by the wheel in the implant axial view",
         [this] { Wheel(Panel()->GetImplantAxialView(), 120); },
         [this] { PlaceAndPickInImplantSpace(23, 100, Panel()->GetImplantAxialView()); }},
        {Implant, "implant moved by an arrow key in the implant coronal view",
         [this] { QTest::keyClick(Panel()->GetImplantCoronalView(), Qt::Key_Up); Settle(80); },
         [this] { PlaceAndPickInImplantSpace(24, 140, Panel()->GetImplantCoronalView()); }},
        {Cross, "curve point of a redrawn curve",
         [this] { DragCurvePoint(window->GetCrossSectionManager()->GetCrossSectionWidget()->GetAxialView()); },
         [this] { RedrawCurveInCross(); }},
    };
    for (const EditCase& c : cases) {
        Enter(c.space);
        const QString what = QStringLiteral("%1: %2").arg(SpaceName(c.space), c.name);
        if (c.prepare) {
            c.prepare();
            ASSERT_FALSE(HasFatalFailure()) << what.toStdString();
        }
        const QImage before = Seen();
        c.edit();
        ASSERT_FALSE(HasFatalFailure()) << what.toStdString();
        const QImage after = Seen();
        const QString name = QStringLiteral("edit-%1").arg(what).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        Keep(name + "-done");
        EXPECT_GT(DifferingPixels(after, before), 200) << what.toStdString() << ": the edit shows nowhere";
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(ComesBackTo(before, what + " undone"));
        Keep(name + "-undone");
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(ComesBackTo(after, what + " redone"));
    }
}
