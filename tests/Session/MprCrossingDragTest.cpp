// The planes' crossing in the MPR slice views under the hand: a drag begun
// on it moves the other two planes, also when a pen presses there with no
// move first; with a measuring tool armed no drag moves a plane, even where
// the pointer rested on the crossing before the tool was armed.
#include <QTest>

#include "Dialogs/LineProfileDialog.h"
#include "RoundTripSupport.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/MPR/MprPlaneSet.h"

namespace {

using namespace sessiontest;

class MprCrossingDrag : public RoundTripWindow
{
protected:
    MPRWidget* MprPanel() const { return window->GetMPRManager()->GetMPRWidget(); }
    std::vector<MPRSliceView*> SliceViews() const
    {
        return {MprPanel()->GetAxialView(), MprPanel()->GetCoronalView(), MprPanel()->GetSagittalView()};
    }

    // Where the view draws the crossing of the other two planes' lines.
    QPoint CrossingIn(MPRSliceView* v) const
    {
        gfx::Vec3 c;
        EXPECT_TRUE(MprImplantSteps::PlanesCommonPoint(*app.m_pVolume[1]->GetMprPlaneSet(), &c));
        return v->WorldToScreen(c).toPoint();
    }

    // The pointer rests in a corner of the view, over no line.
    void RestOff(QWidget* w)
    {
        Mouse(w, QEvent::MouseMove, QPoint(w->width() - 6, 6));
        Settle(120);
    }

    // A left drag in four steps; no move before the press.
    static void DragFrom(QWidget* w, QPoint from, QPoint to)
    {
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k)
            Mouse(w, QEvent::MouseMove, from + (to - from) * k / 4, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Settle(80);
    }

    // A press whose hand slides a little before the release: the drag of
    // the press that ends a record comes after its tool let go.
    static void SlidingTap(QWidget* w, QPoint p)
    {
        Mouse(w, QEvent::MouseMove, p);
        Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, p + QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, p + QPoint(3, 2), Qt::LeftButton);
        Settle(60);
    }

    struct ToolCase
    {
        const char* name;
        QPushButton* ToolGroupButtons::*button;
        // The tool panel's group the button is in.
        QPushButton* Ui_MainToolManager::*group;
        // Presses after the drag, as steps from the drag's end.
        std::vector<QPoint> then;
        bool endsWithDoubleClick = false;
    };

    void Arm(const ToolCase& t)
    {
        MainToolManager* tools = window->GetMainToolManager();
        QPushButton* b = Buttons().*t.button;
        if (!(b->isVisible() && b->height() > 40)) {
            Press(tools->m_ui.*t.group, QStringLiteral("the tool's group"));
            ASSERT_TRUE(WaitUntil([b] { return b->isVisible() && b->height() > 40; }));
            Settle(600);
        }
        Press(b, QString::fromLatin1(t.name));
        ASSERT_TRUE(b->isChecked()) << t.name << " armed";
    }
};

} // namespace

// Each tool armed with the pointer resting on the crossing, not moved
// since; the measurement drawn by a drag from the crossing in the axial
// view leaves the coronal and sagittal views, and the crossing, as they
// were. The planes moved under the measurement (a plane dragged off the
// volume turned its view black). Without a tool the same drag moves them.
TEST_F(MprCrossingDrag, AMeasuringDragFromTheCrossingMovesNoPlane)
{
    Enter(Mpr);
    MPRSliceView* axial = MprPanel()->GetAxialView();
    const std::vector<QWidget*> others = {MprPanel()->GetCoronalView(), MprPanel()->GetSagittalView()};
    using B = ToolGroupButtons;
    using U = Ui_MainToolManager;
    const QPoint step(60, 40);
    const std::vector<ToolCase> tools = {
        {"distance", &B::m_pBtnDistance, &U::Button_2DMeasurement, {{0, 0}}},
        {"angle", &B::m_pBtnAngle, &U::Button_2DMeasurement,
         {{0, 0}, {50, -60}}},
        {"line profile", &B::m_pBtnLineProfile, &U::Button_2DMeasurement,
         {{0, 0}}},
        {"HU region", &B::m_pBtnHU, &U::Button_2DMeasurement, {{0, 0}}},
        {"arrow", &B::m_pBtnArrow, &U::Button_Annotation, {{0, 0}}},
        {"circle", &B::m_pBtnCircle, &U::Button_Annotation, {{0, 0}}},
        {"area", &B::m_pBtnArea, &U::Button_Annotation,
         {{0, 0}, {-70, 30}}, true},
        {"polyline", &B::m_pBtnPath, &U::Button_Annotation,
         {{0, 0}, {50, -60}}, true},
    };
    for (const ToolCase& t : tools) {
        SCOPED_TRACE(t.name);
        RestOff(axial);
        const QImage bare = ShotOf(axial);
        std::vector<QImage> before;
        for (QWidget* o : others)
            before.push_back(ShotOf(o));
        const QPoint crossing = CrossingIn(axial);
        ASSERT_TRUE(axial->rect().adjusted(80, 80, -160, -120).contains(crossing))
            << "the crossing at " << crossing.x() << "," << crossing.y();
        // The pointer rests on the crossing; the tool is armed from the panel.
        Mouse(axial, QEvent::MouseMove, crossing);
        Settle(60);
        ASSERT_NO_FATAL_FAILURE(Arm(t));
        float profile = -1;
        if (t.button == &B::m_pBtnLineProfile)
            WhenModal([&profile](QWidget* modal) {
                if (auto* dialog = qobject_cast<solvaneDialogs::LineProfileDialog*>(modal))
                    profile = dialog->m_fDistance;
                modal->close();
            });
        const QPoint end = crossing + step;
        DragFrom(axial, crossing, end);
        for (const QPoint& d : t.then)
            SlidingTap(axial, end + d);
        if (t.endsWithDoubleClick) {
            const QPoint last = end + t.then.back();
            Mouse(axial, QEvent::MouseButtonDblClick, last, Qt::LeftButton, Qt::LeftButton);
            Mouse(axial, QEvent::MouseButtonRelease, last, Qt::LeftButton);
        }
        Settle(100);
        RestOff(axial);
        Keep(QStringLiteral("crossing-drag-%1").arg(t.name).replace(' ', '-'));
        const QPoint now = CrossingIn(axial);
        EXPECT_LE((now - crossing).manhattanLength(), 1)
            << "the crossing moved from " << crossing.x() << "," << crossing.y() << " to " << now.x() << "," << now.y();
        for (size_t k = 0; k < others.size(); ++k)
            EXPECT_LE(DifferingPixels(before[k], ShotOf(others[k]), 3), 20)
                << others[k]->metaObject()->className() << " shows what it showed before";
        if (profile >= 0)
            EXPECT_GT(profile, 1.0f) << "the profile's window opened for the line drawn";
        else
            EXPECT_GT(DifferingPixels(bare, ShotOf(axial), 3), 40) << "the measurement is drawn";
        EXPECT_FALSE((Buttons().*t.button)->isChecked()) << "the tool lets go once its record is made";
        Press(window->GetMainToolManager()->m_ui.Button_AnnotationReset, QStringLiteral("Annotation All Reset"));
        Settle(100);
    }

    // No tool: the drag from the crossing moves the planes, as before.
    RestOff(axial);
    std::vector<QImage> before;
    for (QWidget* o : others)
        before.push_back(ShotOf(o));
    const QPoint crossing = CrossingIn(axial);
    Mouse(axial, QEvent::MouseMove, crossing);
    Settle(60);
    DragFrom(axial, crossing, crossing + step);
    RestOff(axial);
    EXPECT_LE((CrossingIn(axial) - (crossing + step)).manhattanLength(), 3) << "the crossing follows the drag";
    for (size_t k = 0; k < others.size(); ++k)
        EXPECT_GT(DifferingPixels(before[k], ShotOf(others[k]), 3), 200)
            << others[k]->metaObject()->className() << " shows its moved plane";
}

// A pen's press on the crossing comes with no move over it first (the
// last move was over another view): the drag it begins still moves the
// planes' crossing with it, in each slice view.
TEST_F(MprCrossingDrag, APensDragFromTheCrossingMovesIt)
{
    Enter(Mpr);
    const std::vector<MPRSliceView*> views = SliceViews();
    for (size_t k = 0; k < views.size(); ++k) {
        MPRSliceView* v = views[k];
        SCOPED_TRACE(v->metaObject()->className());
        MPRSliceView* other = views[(k + 1) % views.size()];
        RestOff(other);
        const QImage before = ShotOf(other);
        const QPoint crossing = CrossingIn(v);
        ASSERT_TRUE(v->rect().adjusted(60, 60, -100, -80).contains(crossing))
            << "the crossing at " << crossing.x() << "," << crossing.y();
        const QPoint to = crossing + QPoint(48, 36);
        DragFrom(v, crossing, to);
        RestOff(other);
        EXPECT_LE((CrossingIn(v) - to).manhattanLength(), 3) << "the crossing followed the pen";
        EXPECT_GT(DifferingPixels(before, ShotOf(other), 3), 200) << "the other view shows its moved plane";
        // Back where it was for the next view.
        Mouse(v, QEvent::MouseMove, to);
        DragFrom(v, to, crossing);
        RestOff(other);
    }
}
