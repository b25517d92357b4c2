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
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Volume/PanoramaVolumeSteps.h"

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
        // Ctrl+Z and Ctrl+Y act in this work space; else they leave the edit as it is.
        bool undoes = true;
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
        AnswerNextBoxOk();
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
        Click(Panel()->GetVolumeView(), FixtureIn3D(int(app.m_vecFixtures.size()) - 1));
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

    // ---- drags of implants and canal points, each read view by view ----

    // The views of the work space on the screen, each by name.
    std::vector<std::pair<const char*, QWidget*>> ShownViews() const
    {
        PanoramaWidget* p = Panel();
        const std::vector<std::pair<const char*, QWidget*>> all = {
            {"3D", p->GetVolumeView()},
            {"axial", p->GetAxialView()},
            {"panorama", p->GetPanoramaView()},
            {"super-panorama", p->GetSuperPano()},
            {"tangent", p->GetTangentView()},
            {"cross-section 1", p->GetCrossSection0View()},
            {"cross-section 2", p->GetCrossSection1View()},
            {"cross-section 3", p->GetCrossSection2View()},
            {"implant axial", p->GetImplantAxialView()},
            {"implant coronal", p->GetImplantCoronalView()},
            {"implant sagittal", p->GetImplantSagitalView()},
            {"implant density", p->GetImplantDensityView()},
            {"implant model", p->GetImplantModelView()},
        };
        std::vector<std::pair<const char*, QWidget*>> shown;
        for (const auto& v : all)
            if (v.second && v.second->isVisible())
                shown.push_back(v);
        return shown;
    }

    // Each shown view as the screen shows it, the pointer resting in a
    // corner of the view the edit is made on (hovered, over nothing it picks).
    std::vector<QImage> ViewShots(QWidget* rest, bool move = true)
    {
        if (move && rest)
            Mouse(rest, QEvent::MouseMove, QPoint(rest->width() - 6, 6));
        Settle(150);
        std::vector<QImage> shots;
        for (const auto& v : ShownViews())
            shots.push_back(ShotOf(v.second));
        return shots;
    }

    // Every shown view back to its picture, waiting for late frames; the
    // names of those that are not.
    QStringList ViewsNotAt(const std::vector<QImage>& pictures, QWidget* rest)
    {
        QStringList off;
        // The pointer comes to rest once; the 3D views' full frames follow
        // their fast ones while it rests.
        bool moved = false;
        std::vector<QImage> now;
        WaitUntil([&] {
            off.clear();
            now = ViewShots(rest, !moved);
            moved = true;
            const auto views = ShownViews();
            if (now.size() != pictures.size())
                off << QStringLiteral("the views shown");
            for (size_t i = 0; i < now.size() && i < pictures.size(); ++i) {
                const int n = DifferingPixels(now[i], pictures[i], kFrame);
                if (n > 30)
                    off << QStringLiteral("%1 (%2 pixels)").arg(QLatin1String(views[i].first)).arg(n);
            }
            return off.isEmpty();
        }, 20000);
        // The views that differ, as they were and as they are, where shots are kept.
        const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
        const auto views = ShownViews();
        for (size_t i = 0; !dir.isEmpty() && !off.isEmpty() && i < now.size() && i < pictures.size(); ++i)
            if (DifferingPixels(now[i], pictures[i], kFrame) > 30) {
                const QString name = QStringLiteral("differs-%1-%2").arg(++m_nDiffers).arg(QLatin1String(views[i].first))
                                         .replace(QLatin1Char(' '), QLatin1Char('-'));
                pictures[i].save(QDir(dir).filePath(name + "-was.png"));
                now[i].save(QDir(dir).filePath(name + "-is.png"));
            }
        return off;
    }

    int m_nDiffers = 0;
    // The frame a view draws when it was the one last pointed at, left out of
    // the comparisons: the views not redrawn by a move over another keep it.
    static constexpr int kFrame = 2;

    FixtureObject& Selected() { return app.m_vecFixtures[size_t(app.m_nSelectedFixture)]; }

    // A drag along a manipulator of the selected implant in the 3D view: the
    // point of the mesh farthest from the implant's origin on the screen that
    // no mesh picked before it covers, dragged further out by pixels.
    void DragManipulatorIn3D(int mesh, int pixels)
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        const int k = app.m_nSelectedFixture;
        ASSERT_GE(k, 0);
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, k);
        const auto screen = [&](const MeshVertex& v) {
            float s[2];
            const gfx::Vec3 p(v.x, v.y, v.z);
            view->WorldToScreen(&p, s, &M);
            return gfx::Vec2(s[0], s[1]);
        };
        float o[2];
        const gfx::Vec3 origin(0, 0, 0);
        view->WorldToScreen(&origin, o, &M);
        const gfx::Vec2 centre(o[0], o[1]);
        // The pickers try the rings, then the arrows, in mesh order.
        const auto covered = [&](const gfx::Vec2& c) {
            for (int other : {0, 1, 2, 6, 7, 8}) {
                if (other == mesh)
                    return false;
                const auto& tri = Selected().m_vecManipMesh[size_t(other)];
                for (size_t t = 0; t + 2 < tri.size(); t += 3)
                    if (PanoVolume::TriangleContains(screen(tri[t]), screen(tri[t + 1]), screen(tri[t + 2]), c) ||
                        PanoVolume::TriangleContains(screen(tri[t]), screen(tri[t + 2]), screen(tri[t + 1]), c))
                        return true;
            }
            return false;
        };
        const auto& tri = Selected().m_vecManipMesh[size_t(mesh)];
        ASSERT_FALSE(tri.empty());
        gfx::Vec2 best(-1, -1);
        float farthest = 0;
        for (size_t t = 0; t + 2 < tri.size(); t += 3) {
            const gfx::Vec2 a = screen(tri[t]), b = screen(tri[t + 1]), c = screen(tri[t + 2]);
            const gfx::Vec2 mid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
            const float d = std::hypot(mid.x - centre.x, mid.y - centre.y);
            if (d > farthest && view->rect().contains(int(mid.x), int(mid.y)) && !covered(mid)) {
                farthest = d;
                best = mid;
            }
        }
        ASSERT_GT(farthest, 8.0f) << "no free point of manipulator " << mesh << " on the screen";
        const QPoint from(int(best.x), int(best.y));
        const QPointF out((best.x - centre.x) / farthest, (best.y - centre.y) / farthest);
        Drag(view, from, from + (out * pixels).toPoint());
    }

    // A drag along ring r of the selected implant's 3D manipulator, from
    // the ring sample nearest the screen's top round by steps samples.
    void TurnByRingIn3D(int ring, int steps)
    {
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        gfx::Matrix M;
        view->GetFixturePickMatrix(&M, app.m_nSelectedFixture);
        const auto& samples = Selected().m_manip.m_vRing[size_t(ring)];
        const auto screen = [&](int i) {
            float s[2];
            view->WorldToScreen(&samples[size_t(i)], s, &M);
            return QPoint(int(s[0]), int(s[1]));
        };
        int start = 0;
        for (int i = 0; i < ManipulatorGeometry::kRingPoints; i += 5)
            if (screen(i).y() < screen(start).y())
                start = i;
        const QPoint from = screen(start);
        Mouse(view, QEvent::MouseMove, from);
        Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 6; ++k)
            Mouse(view, QEvent::MouseMove, screen((start + steps * k / 6) % (ManipulatorGeometry::kRingPoints - 1)),
                  Qt::NoButton, Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, screen((start + steps) % (ManipulatorGeometry::kRingPoints - 1)),
              Qt::LeftButton);
        Settle(80);
    }

    // The fixture body in an implant slice view dragged sideways.
    void DragFixtureInSlice(ImplantSliceView* v, QPoint by)
    {
        v->RenderScene();
        const gfx::Matrix M = Selected().GetWorldMatrix();
        const QPoint centre = v->Camera().WorldToScreen(gfx::Vec3(0, 0, 0), &M).toPoint();
        Drag(v, centre, centre + by);
    }

    // A point of the single-layer panorama's image.
    QPoint OnPano(double fx, double fy) const
    {
        const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
        return QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * fy));
    }

    // A canal traced on the single-layer panorama at a height of its image:
    // Create Nerve, four clicks across, Create Nerve again to end it.
    void TraceCanal(double fy)
    {
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
        for (double fx : {0.3, 0.4, 0.5, 0.6}) {
            Click(Pano(), OnPano(fx, fy));
            Settle(80);
        }
        ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
    }

    // Where the panorama view shows control point j of stored canal k.
    QPoint CanalPoint(int k, int j) const
    {
        const gfx::Vec2 s = Pano()->ToScreen(app.m_vecNerves[size_t(k)].m_panoControlPoints[size_t(j)].m_vPos);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
};

} // namespace

// In the panorama and implant work spaces; in the cross-section work space
// Ctrl+Z and Ctrl+Y leave a redrawn curve's dragged point where it is.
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
         [this] { RedrawCurveInCross(); }, false},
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
        if (!c.undoes) {
            for (Qt::Key key : {Qt::Key_Z, Qt::Key_Y}) {
                PressKey(key, Qt::ControlModifier);
                EXPECT_TRUE(ComesBackTo(after, what + " kept"));
            }
            continue;
        }
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(ComesBackTo(before, what + " undone"));
        Keep(name + "-undone");
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(ComesBackTo(after, what + " redone"));
    }
}

// Drags of an implant (its arrow and its ring in the 3D view, its body and
// its ring in an implant slice view) and of a canal's points, each taken back
// with Ctrl+Z and made again with Ctrl+Y: every view that shows them goes
// back to what it showed before, then to what it showed after. An implant's
// deletion has no undo: the views go back to what they showed before it was
// placed, and stay so when the work space is left and entered again.
TEST_F(EditRoundTrip, DragsOfImplantsAndCanalPointsUndoneAndRedoneInEveryView)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ShowSingleLayerPanorama();
    PanoramaWidget* p = Panel();
    // An implant placed, then deleted with the Delete key in the 3D view
    // (the question answered Yes), before any other implant is placed.
    Enter(Panorama);
    QWidget* view3D = p->GetVolumeView();
    const std::vector<QImage> unplaced = ViewShots(view3D);
    const size_t implants = app.m_vecFixtures.size();
    ASSERT_NO_FATAL_FAILURE(PlaceAndPickImplant(24, 140));
    EXPECT_NE(ViewsNotAt(unplaced, view3D).join(", ").toStdString(), "") << "the implant shows";
    QTest::keyClick(view3D, Qt::Key_Delete);
    Settle(200);
    ASSERT_EQ(app.m_vecFixtures.size(), implants) << "the implant deleted";
    EXPECT_EQ(ViewsNotAt(unplaced, view3D).join(", ").toStdString(), "") << "deleted: views not as before";
    Enter(Mpr);
    Enter(Panorama);
    EXPECT_EQ(ViewsNotAt(unplaced, view3D).join(", ").toStdString(), "") << "deleted, left and entered again";
    ShowSingleLayerPanorama();

    struct DragCase
    {
        Space space;
        const char* name;
        std::function<QWidget*()> view; // the view the edit is made on
        std::function<void()> edit;
        std::function<void()> prepare = {};
        // What changed in the study, for the message when nothing did.
        std::function<bool()> changed = {};
        // How many views at least show the edit.
        int showing = 2;
        // Where the pointer rests while the screen is read, when not on the
        // edited view; null: it stays where the edit left it (a move over the
        // 3D view with an implant picked draws only its own fast frame, which
        // the tests' immediate drawing never follows with the full one).
        std::function<QWidget*()> rest = {};
    };
    gfx::Vec3 position;
    gfx::Matrix rotation;
    const auto keepPose = [&] {
        position = Selected().m_vPosition;
        rotation = Selected().m_matRotation;
    };
    const auto moved = [&] { return gfx::Vec3Length(Selected().m_vPosition - position) > 1e-3f; };
    const auto turned = [&] {
        float d = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::fabs(Selected().m_matRotation.m[r][c] - rotation.m[r][c]));
        return d > 1e-3f;
    };
    std::vector<gfx::Vec3> canal;
    const std::vector<DragCase> cases = {
        // The canal being drawn: its third point, clicked on the panorama.
        // The sections go to its column; its undo brings them back to the
        // column of the point before, where they were.
        {Panorama, "canal point added", [p] { return p->GetPanoramaView(); },
         [this] { Click(Pano(), OnPano(0.5, 0.78)); Settle(80); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
             for (double fx : {0.3, 0.4}) {
                 Click(Pano(), OnPano(fx, 0.7));
                 Settle(80);
             }
         },
         [this] { return app.m_curNerve.m_panoControlPoints.size() == 3; }},
        // The canal ended, then its middle point dragged on the panorama.
        {Panorama, "canal point moved", [p] { return p->GetPanoramaView(); },
         [this] {
             const QPoint from = CanalPoint(0, 1);
             Drag(Pano(), from, from + QPoint(0, -18));
         },
         [&] {
             Click(Pano(), OnPano(0.6, 0.7));
             Settle(80);
             ASSERT_NO_FATAL_FAILURE(Press(Panel()->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
             ASSERT_EQ(app.m_vecNerves.size(), 1u) << "the canal ended";
             canal.clear();
             for (const NervePoint& q : app.m_vecNerves[0].m_panoControlPoints)
                 canal.push_back(q.m_vPos);
         },
         [&] {
             return !app.m_vecNerves.empty() &&
                    gfx::Vec3Length(app.m_vecNerves[0].m_panoControlPoints[1].m_vPos - canal[1]) > 1e-3f;
         },
         // The sections lie elsewhere; the 3D view's thin tube moves a few pixels.
         1},
        {Panorama, "implant moved by its arrow in the 3D view", [p] { return p->GetVolumeView(); },
         [this] { DragManipulatorIn3D(8, 30); }, [&] { PlaceAndPickImplant(20, 0); keepPose(); }, moved, 2,
         [] { return nullptr; }},
        {Panorama, "implant turned by its ring in the 3D view", [p] { return p->GetVolumeView(); },
         [this] { TurnByRingIn3D(0, 40); }, [&] { PlaceAndPickImplant(21, 60); keepPose(); }, turned, 2,
         [] { return nullptr; }},
        {Implant, "implant moved by a drag in the implant coronal view", [p] { return p->GetImplantCoronalView(); },
         [this] { DragFixtureInSlice(Panel()->GetImplantCoronalView(), QPoint(16, 0)); },
         [&] { PlaceAndPickInImplantSpace(22, -80, Panel()->GetImplantCoronalView()); keepPose(); }, moved},
        {Implant, "implant turned by its ring in the implant coronal view", [p] { return p->GetImplantCoronalView(); },
         [this] { TurnByImplantRing(Panel()->GetImplantCoronalView(), 40); },
         [&] { PlaceAndPickInImplantSpace(23, 100, Panel()->GetImplantCoronalView()); keepPose(); }, turned},
    };
    for (const DragCase& c : cases) {
        Enter(c.space);
        const QString what = QStringLiteral("%1: %2").arg(SpaceName(c.space), c.name);
        SCOPED_TRACE(what.toStdString());
        if (c.prepare) {
            c.prepare();
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(c.view()->isVisible());
        QWidget* rest = c.rest ? c.rest() : c.view();
        const std::vector<QImage> before = ViewShots(rest);
        c.edit();
        ASSERT_FALSE(HasFatalFailure());
        if (c.changed) {
            ASSERT_TRUE(c.changed()) << "the drag changed nothing";
        }
        const std::vector<QImage> after = ViewShots(rest);
        // Each view already shows what a fresh frame of every view shows.
        Manager()->UpdateViews(0, 0, 0);
        EXPECT_EQ(ViewsNotAt(after, rest).join(", ").toStdString(), "") << "done: views behind a fresh frame";
        const QString name = QStringLiteral("drag-%1").arg(what).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        Keep(name + "-done");
        int shown = 0;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            shown += DifferingPixels(after[i], before[i]) > 100;
        EXPECT_GE(shown, c.showing) << "the edit shows in too few views";
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ViewsNotAt(before, rest).join(", ").toStdString(), "") << "undone: views not as before";
        Keep(name + "-undone");
        PressKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(ViewsNotAt(after, rest).join(", ").toStdString(), "") << "redone: views not as after";
        Keep(name + "-redone");
    }

}

// Two implants, and the edits Ctrl+Z must take back alone, or not at all:
// a placement by a double click, taken back over the 3D view and, once more,
// from the implant layout, which then gives way to the panorama layout as
// the tab shows it (it stayed on empty implant views); a drag on the
// super-panorama, which recorded no step (Ctrl+Z there did nothing, and over
// the implant views took the placement back); a deletion, after which Ctrl+Z
// took back the other implant's turn; a measurement, which has no step.
// Every view is compared with what it showed before, then after, and the
// implant not edited keeps its pose throughout.
TEST_F(EditRoundTrip, WithTwoImplantsEachUndoTakesBackTheLastEditOnly)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    PanoramaWidget* p = Panel();
    QWidget* view3D = p->GetVolumeView();
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    const int first = app.m_vecFixtures.front().m_nImplantId;
    const FixtureUndoState firstPose = MprImplantSteps::PoseOf(app, 0);
    // Implant `first` where it was placed, wherever the lists hold it.
    const auto firstKept = [&] {
        for (size_t i = 0; i < app.m_vecFixtures.size(); ++i)
            if (app.m_vecFixtures[i].m_nImplantId == first)
                return !ImplantSliceSteps::PoseChanged(firstPose, app.m_vecFixtures[i]);
        return false;
    };
    // Ctrl+Z or Ctrl+Y with the pointer over a view.
    const auto press = [this](QWidget* over, int key) {
        Mouse(over, QEvent::MouseMove, QPoint(over->width() - 6, 6));
        PressKey(key, Qt::ControlModifier);
    };
    const auto undo = [&](QWidget* over) { press(over, Qt::Key_Z); };
    const auto redo = [&](QWidget* over) { press(over, Qt::Key_Y); };
    // The views once each has drawn the edit: after a placement only the 3D
    // view draws at once, the others at the next move over it.
    // Taken once two shots in a row agree: on a busy machine the 3D view's
    // full frame may come after the first shot.
    const auto drawn = [this](QWidget* rest) {
        Manager()->UpdateViews(0, 0, 0);
        std::vector<QImage> shots = ViewShots(rest);
        WaitUntil([&] {
            std::vector<QImage> again = ViewShots(rest, false);
            bool same = again.size() == shots.size();
            for (size_t i = 0; same && i < shots.size(); ++i)
                same = DifferingPixels(again[i], shots[i], kFrame) <= 30;
            shots = std::move(again);
            return same;
        }, 20000);
        return shots;
    };

    // ---- A second implant placed, taken back and placed again over the 3D view.
    const std::vector<QImage> one = drawn(view3D);
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 60));
    const std::vector<QImage> two = drawn(view3D);
    EXPECT_NE(ViewsNotAt(one, view3D).join(", ").toStdString(), "") << "the placement shows";
    Keep("two-implants-1-placed");
    undo(view3D);
    EXPECT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(ViewsNotAt(one, view3D).join(", ").toStdString(), "") << "placement undone";
    redo(view3D);
    EXPECT_EQ(app.m_vecFixtures.size(), 2u);
    EXPECT_EQ(ViewsNotAt(two, view3D).join(", ").toStdString(), "") << "placement redone";
    EXPECT_TRUE(firstKept());

    // ---- The same placement taken back from its implant layout.
    Click(view3D, FixtureIn3D(1));
    Settle();
    ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
    undo(p->GetImplantSagitalView());
    EXPECT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(app.m_nWorkspace, 1) << "the panorama layout, as with no implant selected";
    const QImage left = Seen();
    Keep("two-implants-2-undone-in-implant-layout");
    Enter(Mpr);
    Enter(Panorama);
    EXPECT_TRUE(ComesBackTo(left, "the placement undone in the implant layout, the tab entered again"));
    redo(view3D);
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);
    EXPECT_TRUE(firstKept());

    // ---- The second implant dragged along the super-panorama of its layout.
    Click(view3D, FixtureIn3D(1));
    Settle();
    ASSERT_EQ(app.m_nWorkspace, 2);
    if (!SuperPano()->isVisible())
        p->m_pSuperPanoButton->click();
    Settle(100);
    ASSERT_TRUE(SuperPano()->isVisible());
    PanoramaSuperPano* super = SuperPano();
    // Its release lets the implant go in every view: a press and release
    // first, so that the drag changes the implant's place alone.
    const QPoint from = OnSuperPano(1);
    Click(super, from);
    Settle();
    const std::vector<QImage> undragged = ViewShots(super);
    const gfx::Vec3 placed = app.m_vecFixtures[1].m_vPosition;
    Drag(super, from, from + QPoint(super->width() / 8, 0));
    ASSERT_GT(gfx::Vec3Length(app.m_vecFixtures[1].m_vPosition - placed), 0.1f) << "the drag moved the implant";
    const std::vector<QImage> dragged = ViewShots(super);
    Keep("two-implants-3-dragged-on-super-panorama");
    for (QWidget* over : {static_cast<QWidget*>(super), static_cast<QWidget*>(p->GetImplantSagitalView())}) {
        SCOPED_TRACE(over == super ? "Ctrl+Z over the super-panorama" : "Ctrl+Z over the implant sagittal view");
        undo(over);
        EXPECT_EQ(app.m_vecFixtures.size(), 2u) << "the placement was taken back";
        EXPECT_EQ(ViewsNotAt(undragged, super).join(", ").toStdString(), "") << "drag undone";
        Keep("two-implants-4-drag-undone");
        redo(over);
        EXPECT_EQ(ViewsNotAt(dragged, super).join(", ").toStdString(), "") << "drag redone";
        EXPECT_TRUE(firstKept());
    }

    // ---- The second implant turned, the first deleted: Ctrl+Z and Ctrl+Y
    // change nothing, and the turn stays.
    ImplantCoronalView* coronal = p->GetImplantCoronalView();
    // Picked again: the super-panorama's release let it go.
    Click(view3D, FixtureIn3D(1));
    Settle();
    const FixtureUndoState unturned = MprImplantSteps::PoseOf(app, 1);
    ASSERT_NO_FATAL_FAILURE(TurnByImplantRing(coronal, 45));
    ASSERT_TRUE(ImplantSliceSteps::PoseChanged(unturned, app.m_vecFixtures[1])) << "the ring turned the implant";
    const gfx::Matrix turn = app.m_vecFixtures[1].m_matRotation;
    Enter(Panorama);
    Click(view3D, FixtureIn3D(0));
    Settle();
    ASSERT_EQ(app.m_nSelectedFixture, 0);
    Enter(Panorama);
    Mouse(view3D, QEvent::MouseMove, QPoint(view3D->width() - 6, 6));
    QTest::keyClick(view3D, Qt::Key_Delete);
    Settle(200);
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << "the first implant deleted";
    const std::vector<QImage> deleted = ViewShots(view3D);
    Keep("two-implants-5-deleted");
    undo(view3D);
    EXPECT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_TRUE(app.m_vecFixtures[0].m_matRotation == turn) << "the other implant lost its turn";
    EXPECT_EQ(ViewsNotAt(deleted, view3D).join(", ").toStdString(), "") << "undo after the deletion";
    redo(view3D);
    EXPECT_EQ(ViewsNotAt(deleted, view3D).join(", ").toStdString(), "") << "redo after the deletion";

    // ---- A distance on the panorama: no step of its own, none older taken back.
    ShowSingleLayerPanorama();
    const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
    Buttons().m_pBtnDistance->click();
    Settle();
    Click(Pano(), image.center() - QPoint(image.width() / 8, 0));
    Click(Pano(), image.center() + QPoint(image.width() / 8, 0));
    const std::vector<QImage> measured = ViewShots(Pano());
    ASSERT_EQ(Pano()->Measure().m_vecMeasurements.size(), 1u);
    undo(Pano());
    EXPECT_EQ(ViewsNotAt(measured, Pano()).join(", ").toStdString(), "") << "undo after the distance";
    redo(Pano());
    EXPECT_EQ(ViewsNotAt(measured, Pano()).join(", ").toStdString(), "") << "redo after the distance";
    EXPECT_TRUE(app.m_vecFixtures[0].m_matRotation == turn);
}

// Ctrl+Y takes back exactly the last Ctrl+Z: a step undone and then
// overtaken by a new edit of another kind stays undone. A canal point's drag
// undone, then a canal traced, an implant placed and dragged on the
// super-panorama and that drag undone: Ctrl+Y redid the long-undone canal
// point (the canal bent without being asked) and only a second one the drag.
// The mirror: an implant's drag undone, overtaken by a canal point's drag.
TEST_F(EditRoundTrip, ARedoNeverReachesBackPastANewEdit)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ShowSingleLayerPanorama();
    PanoramaWidget* p = Panel();
    QWidget* view3D = p->GetVolumeView();
    const auto press = [this](QWidget* over, int key) {
        Mouse(over, QEvent::MouseMove, QPoint(over->width() - 6, 6));
        PressKey(key, Qt::ControlModifier);
    };
    const auto canalPoint = [this] { return app.m_vecNerves[0].m_panoControlPoints[1].m_vPos; };
    const auto dragCanalPoint = [&] {
        const QPoint from = CanalPoint(0, 1);
        Drag(Pano(), from, from + QPoint(0, -18));
    };
    const auto same = [](const gfx::Vec3& a, const gfx::Vec3& b) { return gfx::Vec3Length(a - b) < 1e-4f; };

    // ---- A canal point dragged and the drag undone.
    ASSERT_NO_FATAL_FAILURE(TraceCanal(0.7));
    ASSERT_EQ(app.m_vecNerves.size(), 1u) << "the canal ended";
    const gfx::Vec3 straight = canalPoint();
    dragCanalPoint();
    ASSERT_FALSE(same(canalPoint(), straight)) << "the drag moved the point";
    press(Pano(), Qt::Key_Z);
    ASSERT_TRUE(same(canalPoint(), straight)) << "the drag undone";

    // ---- Then a second canal, an implant, its drag on the super-panorama.
    ASSERT_NO_FATAL_FAILURE(TraceCanal(0.8));
    ASSERT_EQ(app.m_vecNerves.size(), 2u);
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Click(view3D, FixtureIn3D(0));
    Settle();
    ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
    if (!SuperPano()->isVisible())
        p->m_pSuperPanoButton->click();
    Settle(100);
    PanoramaSuperPano* super = SuperPano();
    ASSERT_TRUE(super->isVisible());
    const QPoint from = OnSuperPano(0);
    Click(super, from);
    Settle();
    const gfx::Vec3 placed = app.m_vecFixtures[0].m_vPosition;
    Drag(super, from, from + QPoint(super->width() / 8, 0));
    const gfx::Vec3 dragged = app.m_vecFixtures[0].m_vPosition;
    ASSERT_FALSE(same(dragged, placed)) << "the drag moved the implant";
    const std::vector<QImage> afterDrag = ViewShots(super);
    Keep("redo-past-edit-1-implant-dragged");
    press(super, Qt::Key_Z);
    EXPECT_TRUE(same(app.m_vecFixtures[0].m_vPosition, placed)) << "Ctrl+Z takes the drag back";

    // Ctrl+Y redoes the drag, and only it; a second one has nothing left.
    press(super, Qt::Key_Y);
    EXPECT_TRUE(same(app.m_vecFixtures[0].m_vPosition, dragged)) << "Ctrl+Y redoes the drag";
    EXPECT_TRUE(same(canalPoint(), straight)) << "the canal bent by the undone point's drag";
    EXPECT_EQ(ViewsNotAt(afterDrag, super).join(", ").toStdString(), "") << "redone: views not as after the drag";
    press(super, Qt::Key_Y);
    Keep("redo-past-edit-2-second-redo");
    EXPECT_TRUE(same(canalPoint(), straight)) << "a second Ctrl+Y bent the canal";
    EXPECT_TRUE(same(app.m_vecFixtures[0].m_vPosition, dragged));
    EXPECT_EQ(ViewsNotAt(afterDrag, super).join(", ").toStdString(), "") << "a second Ctrl+Y changed the views";

    // ---- The mirror: the implant's drag undone, then a canal point dragged
    // and that drag undone and redone; the implant's drag stays undone.
    press(super, Qt::Key_Z);
    ASSERT_TRUE(same(app.m_vecFixtures[0].m_vPosition, placed));
    ShowSingleLayerPanorama();
    dragCanalPoint();
    const gfx::Vec3 bent = canalPoint();
    ASSERT_FALSE(same(bent, straight));
    const std::vector<QImage> afterBend = ViewShots(Pano());
    press(Pano(), Qt::Key_Z);
    EXPECT_TRUE(same(canalPoint(), straight)) << "Ctrl+Z takes the canal point back";
    press(Pano(), Qt::Key_Y);
    EXPECT_TRUE(same(canalPoint(), bent)) << "Ctrl+Y redoes the canal point";
    press(Pano(), Qt::Key_Y);
    Keep("redo-past-edit-3-mirror-second-redo");
    EXPECT_TRUE(same(app.m_vecFixtures[0].m_vPosition, placed)) << "a second Ctrl+Y moved the implant";
    EXPECT_TRUE(same(canalPoint(), bent));
    EXPECT_EQ(ViewsNotAt(afterBend, Pano()).join(", ").toStdString(), "") << "a second Ctrl+Y changed the views";
}

// The keys act on the view the pointer is over, as its moves make it the
// view in use, the same in every view: a canal point dragged on the
// panorama, the pointer over the 3D view and back over the panorama without
// a click, Ctrl+Z takes back the canal point, not the implant placed on the
// 3D view before it; Space maximises the panorama or the tangent view under
// the pointer. Only a press made either of them the view in use, so Ctrl+Z
// took the implant away and Space maximised the 3D view.
TEST_F(EditRoundTrip, TheKeysActOnTheViewThePointerIsOver)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ShowSingleLayerPanorama();
    PanoramaWidget* p = Panel();
    QWidget* view3D = p->GetVolumeView();
    ASSERT_NO_FATAL_FAILURE(Press(p->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
    for (double fx : {0.3, 0.4, 0.5, 0.6}) {
        Click(Pano(), OnPano(fx, 0.7));
        Settle(80);
    }
    ASSERT_NO_FATAL_FAILURE(Press(p->m_pCreateNerveButton, QStringLiteral("Create Nerve")));
    ASSERT_EQ(app.m_vecNerves.size(), 1u) << "the canal ended";
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ShowSingleLayerPanorama();

    const auto canalPoint = [this] { return app.m_vecNerves[0].m_panoControlPoints[1].m_vPos; };
    const auto same = [](const gfx::Vec3& a, const gfx::Vec3& b) { return gfx::Vec3Length(a - b) < 1e-4f; };
    const auto overThenOn = [&](QWidget* on) {
        Mouse(view3D, QEvent::MouseMove, view3D->rect().center());
        Settle(80);
        Mouse(on, QEvent::MouseMove, QPoint(on->width() - 6, 6));
        Settle(80);
    };
    const gfx::Vec3 straight = canalPoint();
    const QPoint from = CanalPoint(0, 1);
    Drag(Pano(), from, from + QPoint(0, -18));
    const gfx::Vec3 bent = canalPoint();
    ASSERT_FALSE(same(bent, straight)) << "the drag moved the point";

    overThenOn(Pano());
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(same(canalPoint(), straight)) << "Ctrl+Z over the panorama takes the canal point back";
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(app.m_vecFixtures[0].m_bPlaced, 1) << "Ctrl+Z over the panorama took the implant away";
    overThenOn(Pano());
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(same(canalPoint(), bent)) << "Ctrl+Y over the panorama redoes the canal point";

    // Space over a view maximises that view over the panel, and again gives
    // the panel back.
    for (QWidget* view : {static_cast<QWidget*>(Pano()), static_cast<QWidget*>(p->GetTangentView())}) {
        SCOPED_TRACE(view->metaObject()->className());
        ASSERT_TRUE(view->isVisible());
        const QSize before = view->size();
        overThenOn(view);
        PressKey(Qt::Key_Space);
        Settle(150);
        EXPECT_GT(view->width(), p->width() * 8 / 10) << "maximised";
        EXPECT_FALSE(view3D->isVisible()) << "the 3D view gave way";
        PressKey(Qt::Key_Space);
        Settle(150);
        EXPECT_EQ(view->size(), before) << "the panel back as it was";
        EXPECT_TRUE(view3D->isVisible());
    }
}

// Ctrl+Y redoes a step only while no edit has come since it was undone, in
// every history: a step undone, then an edit of another kind, and Ctrl+Y over
// the view the step was undone on changes nothing, on the screen or in the
// plan. Without it a canal point's drag or an implant's nudge undone came
// back after an implant or a canal was deleted (a deletion counted as no
// edit); a curve point's
// drag came back after an implant was placed or a canal point moved; an
// implant's nudge or its placement came back after a curve or canal point
// moved.
TEST_F(EditRoundTrip, AStepUndoneStaysUndoneOnceAnEditOfAnotherKindCameAfterIt)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ShowSingleLayerPanorama();
    PanoramaWidget* p = Panel();
    QWidget* view3D = p->GetVolumeView();
    PanoramaAxialView* axial = p->GetAxialView();
    ShowSingleLayerPanorama();
    ASSERT_NO_FATAL_FAILURE(TraceCanal(0.7));
    ASSERT_NO_FATAL_FAILURE(TraceCanal(0.8));
    ASSERT_EQ(app.m_vecNerves.size(), 2u) << "both canals ended";
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));

    // The plan as the study holds it: the canals' points, the arch's, the implants.
    const auto plan = [&] {
        std::vector<gfx::Vec3> v;
        for (const NerveCanal& c : app.m_vecNerves) {
            for (const NervePoint& q : c.m_panoControlPoints)
                v.push_back(q.m_vPos);
            for (const NervePoint& q : c.m_controlPoints)
                v.push_back(q.m_vPos);
        }
        for (const CurveControlPoint& q : axial->m_curve.m_vecControlPoints)
            v.push_back(q.m_vWorld);
        for (const FixtureObject& f : app.m_vecFixtures) {
            v.push_back(f.m_vPosition);
            for (int r = 0; r < 3; ++r)
                v.push_back(gfx::Vec3(f.m_matRotation.m[r][0], f.m_matRotation.m[r][1], f.m_matRotation.m[r][2]));
        }
        return v;
    };
    const auto samePlan = [](const std::vector<gfx::Vec3>& a, const std::vector<gfx::Vec3>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (gfx::Vec3Length(a[i] - b[i]) > 1e-4f)
                return false;
        return true;
    };
    // Ctrl+Z or Ctrl+Y with the pointer resting over a view.
    const auto keyOver = [this](QWidget* over, int key) {
        Mouse(over, QEvent::MouseMove, QPoint(over->width() - 6, 6));
        PressKey(key, Qt::ControlModifier);
    };
    const auto dragCanalPoint = [this] {
        ShowSingleLayerPanorama();
        const QPoint from = CanalPoint(0, 1);
        Drag(Pano(), from, from + QPoint(0, -18));
    };
    const auto nudgeImplant = [this] {
        Enter(Panorama);
        Click(Panel()->GetVolumeView(), FixtureIn3D(0));
        Settle();
        ASSERT_EQ(app.m_vecFixtures[0].m_bHighlighted, 1) << "the click did not pick the implant";
        VolumeViewKey(Qt::Key_Right);
    };
    const auto dragCurvePoint = [&] {
        Enter(Panorama);
        DragCurvePoint(axial);
    };

    struct Case
    {
        const char* name;
        std::function<QWidget*()> over; // where the step is undone and Ctrl+Y pressed
        std::function<void()> step;     // the step made
        std::function<void()> newer;    // the edit of another kind after its undoing
    };
    const std::vector<Case> cases = {
        {"a canal point's drag, then an implant deleted", [this] { return static_cast<QWidget*>(Pano()); },
         dragCanalPoint,
         [&] {
             Enter(Panorama);
             Click(view3D, FixtureIn3D(0));
             Settle();
             ASSERT_EQ(app.m_vecFixtures[0].m_bHighlighted, 1) << "the click did not pick the implant";
             QTest::keyClick(view3D, Qt::Key_Delete);
             Settle(200);
             ASSERT_TRUE(app.m_vecFixtures.empty()) << "the implant deleted";
             ShowSingleLayerPanorama();
         }},
        {"a curve point's drag, then an implant placed", [axial] { return static_cast<QWidget*>(axial); },
         dragCurvePoint,
         [this] {
             Enter(Panorama);
             ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 60));
             Enter(Panorama);
         }},
        {"a curve point's drag, then a canal point moved", [axial] { return static_cast<QWidget*>(axial); },
         dragCurvePoint,
         [&] {
             dragCanalPoint();
             Enter(Panorama);
         }},
        {"an implant's nudge by an arrow key, then a curve point moved", [view3D] { return view3D; }, nudgeImplant,
         dragCurvePoint},
        // The first canal picked by its point on the panorama, and deleted.
        {"an implant's nudge by an arrow key, then a canal deleted", [view3D] { return view3D; }, nudgeImplant,
         [this] {
             ShowSingleLayerPanorama();
             Click(Pano(), CanalPoint(0, 1));
             Settle(80);
             QTest::keyClick(Pano(), Qt::Key_Delete);
             Settle(200);
             ASSERT_EQ(app.m_vecNerves.size(), 1u) << "the canal deleted";
             Enter(Panorama);
         }},
        {"an implant's placement, then a canal point moved", [view3D] { return view3D; },
         [this] {
             Enter(Panorama);
             ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(22, -80));
         },
         [&] {
             dragCanalPoint();
             Enter(Panorama);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<gfx::Vec3> before = plan();
        c.step();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(samePlan(plan(), before)) << "the step changed nothing";
        keyOver(c.over(), Qt::Key_Z);
        ASSERT_TRUE(samePlan(plan(), before)) << "Ctrl+Z took the step back";
        c.newer();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(c.over()->isVisible());
        const std::vector<gfx::Vec3> newer = plan();
        const std::vector<QImage> shots = ViewShots(c.over());
        Keep(QStringLiteral("undone-then-newer-%1").arg(QLatin1String(c.name)).replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
        keyOver(c.over(), Qt::Key_Y);
        EXPECT_TRUE(samePlan(plan(), newer)) << "Ctrl+Y brought back a step undone before a newer edit";
        EXPECT_EQ(ViewsNotAt(shots, c.over()).join(", ").toStdString(), "") << "Ctrl+Y changed the views";
    }
}
