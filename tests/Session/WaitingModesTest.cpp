// The modes that wait for the user say so in the view where the work waits:
// a fixture chosen in the catalogue, a curve and a nerve being drawn. The
// line appears when the mode starts, names how it ends, and goes when it ends.
// With SOLVANE_SHOTS_DIR set the walk leaves a screenshot of every step there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "AppMessages.h"
#include "App/AppTestSupport.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/ToothChart.h"
#include "SampleWindow.h"
#include "Views/Common/ModeHint.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/TempBase.h"
#include "platform/gfx/Device.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

using namespace sessiontest;

// The hint's yellow on its dark plate.
bool HintInk(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 160 && qBlue(c) < 150;
}

class WaitingModes : public SampleWindow
{
protected:
    // The hint is up over its view, says text, and the screen shows it there.
    void ExpectHint(ModeHint* hint, const QString& text)
    {
        ASSERT_NE(hint, nullptr);
        // The hint follows the state a few times a second, however long the
        // views took to draw meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 30000));
        EXPECT_EQ(hint->text(), text);
        QWidget* view = hint->View();
        EXPECT_EQ(hint->parentWidget(), view->parentWidget());
        EXPECT_TRUE(view->geometry().contains(hint->geometry())) << "the hint lies over its own view";
        // and covers none of the panels and buttons floating over that view.
        for (QWidget* w : view->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != view && w != hint && w->isVisible()) {
                EXPECT_FALSE(w->geometry().intersects(hint->geometry())) << w->metaObject()->className();
            }
        // The X server may draw it a while later on a busy machine.
        const QRect r(hint->mapTo(window.get(), QPoint(0, 0)), hint->size());
        int ink = 0;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const QImage screen = Screen();
            ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += screen.rect().contains(x, y) && HintInk(screen.pixel(x, y)) ? 1 : 0;
            if (ink > 40 || waited.elapsed() > 30000)
                break;
            Settle(100);
        }
        EXPECT_GT(ink, 40) << "no hint text on the screen";
    }
    void ExpectNoHint(ModeHint* hint)
    {
        Settle(250);
        EXPECT_TRUE(QTest::qWaitFor([hint] { return !hint->isVisible(); }, 30000));
    }

    // The catalogue dialog: a lower premolar and OK.
    void ChooseFixture()
    {
        AnswerCatalogueWithTooth(20);
        Panel()->m_pAddImplantButton->click();
        Settle(200);
    }

};

} // namespace

TEST_F(WaitingModes, AChosenFixtureShowsAtOnceSaysHowItIsPlacedAndEscCancelsIt)
{
    PanoramaVolumeView* view = Panel()->GetVolumeView();
    ModeHint* hint = Panel()->m_pPlacementHint;
    ExpectNoHint(hint);
    const QRect area(view->mapTo(window.get(), QPoint(0, 0)), view->size());
    const QImage before = Screen().copy(area);
    Shot("walk-1-before-add-fixture");

    ChooseFixture();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    ASSERT_TRUE(Manager()->m_bPlacing);
    ExpectHint(hint, ModeHint::PlaceFixtureText());
    Shot("walk-2-fixture-waits");
    // The waiting fixture is drawn before the pointer ever moves over the view.
    const QImage after = Screen().copy(area);
    const QRect plate = QRect(hint->mapTo(window.get(), QPoint(0, 0)), hint->size()).translated(-area.topLeft());
    int changed = 0;
    for (int y = 0; y < after.height(); y += 2)
        for (int x = 0; x < after.width(); x += 2)
            changed += !plate.contains(x, y) && qGray(after.pixel(x, y)) != qGray(before.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(changed, 40) << "nothing new in the 3D view after OK";

    // Esc, wherever the focus is in the window, drops the waiting fixture.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &esc);
    EXPECT_FALSE(Manager()->m_bPlacing);
    EXPECT_TRUE(app.m_vecFixtures.empty());
    EXPECT_FALSE(Manager()->IsToothImplanted(ToothChart::IdOfTooth(20))) << "the tooth is free again";
    ExpectNoHint(hint);

    // Chosen again, a double click on the bone places it and the hint goes.
    ChooseFixture();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    ExpectHint(hint, ModeHint::PlaceFixtureText());
    QPoint bone(-1, -1);
    for (int r = 0; r < view->width() / 2 && bone.x() < 0; r += 6)
        for (int dx : {-r, r})
            for (int dy : {0, -r / 2, r / 2})
                if (bone.x() < 0 && view->HitTestBone(float(view->width() / 2 + dx), float(view->height() / 2 + dy)))
                    bone = QPoint(view->width() / 2 + dx, view->height() / 2 + dy);
    ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
    QMouseEvent move(QEvent::MouseMove, bone, view->mapToGlobal(bone), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view, &dbl);
    Settle();
    ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 1);
    ExpectNoHint(hint);
    Shot("walk-3-fixture-placed");
}

TEST_F(WaitingModes, ACurveAndANerveBeingDrawnSayHowTheyEnd)
{
    PanoramaAxialView* axial = Panel()->GetAxialView();
    ModeHint* curveHint = Panel()->m_pCurveHint;
    ExpectNoHint(curveHint);
    Panel()->m_pCreateCurveButton->click();
    ASSERT_TRUE(axial->m_bCreatingCurve);
    ExpectHint(curveHint, ModeHint::DrawCurveText());
    const QPoint points[] = {At(axial, 0.28, 0.62), At(axial, 0.38, 0.36), At(axial, 0.62, 0.36),
                             At(axial, 0.72, 0.62)};
    for (const QPoint& p : points)
        Click(axial, p);
    Settle(100);
    Shot("walk-4-curve-being-drawn");
    ASSERT_TRUE(curveHint->isVisible()) << "the hint stays while the points go in";
    DoubleClick(axial, points[3]);
    Settle();
    ASSERT_FALSE(axial->m_bCreatingCurve);
    ExpectNoHint(curveHint);
    Shot("walk-5-curve-ended");

    PanoramaView* pano = Panel()->GetPanoramaView();
    if (!pano->isVisible())
        Panel()->m_pSuperPanoButton->click();
    Settle(150);
    ASSERT_TRUE(pano->isVisible());
    ModeHint* nerveHint = Panel()->m_pNerveHint;
    ExpectNoHint(nerveHint);
    Panel()->m_pCreateNerveButton->click();
    ASSERT_TRUE(Manager()->m_bCreateNerve);
    ExpectHint(nerveHint, ModeHint::DrawNerveText());
    const QRect image = pano->SliceScreenRect() & pano->rect();
    QPoint last;
    for (double fx : {0.3, 0.4, 0.5, 0.6}) {
        last = QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * 0.7));
        Click(pano, last);
    }
    Settle(100);
    Shot("walk-6-nerve-being-drawn");
    DoubleClick(pano, last);
    Settle();
    EXPECT_FALSE(Manager()->m_bCreateNerve);
    ASSERT_EQ(app.m_vecNerves.size(), 1u);
    ExpectNoHint(nerveHint);
    Shot("walk-7-nerve-ended");
}

// A fixture chosen in the catalogue but never placed has no pose: the
// project saved meanwhile holds no implant, and reopened shows none and
// leaves its tooth free in the catalogue.
TEST_F(WaitingModes, AFixtureStillWaitingIsNotSavedWithTheProject)
{
    ChooseFixture();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    ASSERT_NE(app.m_vecFixtures[0].m_bPlaced, 1);
    const QString project = SaveProject(QStringLiteral("waiting"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << project.toStdString() << " " << messages.join(" | ").toStdString();
    const QByteArray xml = file.readAll();
    ASSERT_TRUE(xml.contains("<ProjectSaveData"));
    EXPECT_FALSE(xml.contains("<Fixture")) << "no fixture in the saved plan";
    EXPECT_FALSE(xml.contains("<Crown")) << "no crown in the saved plan";

    app.CloseStudy();
    Settle(100);
    ASSERT_EQ(app.m_bStudyLoaded, 0);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(ReopenProject(project));
    ASSERT_EQ(app.m_bStudyLoaded, 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(app.m_vecFixtures.empty()) << "no implant stands in the reopened plan";
    EXPECT_FALSE(Panel()->m_pPlacementHint->isVisible());

    // The catalogue offers the tooth again.
    bool offered = false, asked = false;
    WhenModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<AddFixtureDialog*>(modal)) {
            asked = true;
            QAbstractButton* b = dialog->m_pToothButtonGroup->button(ToothChart::IdOfTooth(20));
            offered = b && b->isEnabled();
        }
        modal->close();
    });
    Panel()->m_pAddImplantButton->click();
    Settle(200);
    ASSERT_TRUE(asked) << "the catalogue dialog came up";
    EXPECT_TRUE(offered) << "the tooth is free";
}

// The hint says where the double click places: the panorama's double click
// maximises the panorama and places nothing, the 3D view's double click of
// the hand (press, release, double click) places the fixture at once.
TEST_F(WaitingModes, TheHintNamesThe3DViewWhereTheDoubleClickPlaces)
{
    ChooseFixture();
    ASSERT_EQ(app.m_vecFixtures.size(), 1u) << messages.join(" | ").toStdString();
    ModeHint* hint = Panel()->m_pPlacementHint;
    PanoramaVolumeView* view = Panel()->GetVolumeView();
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 30000));
    EXPECT_EQ(hint->View(), view);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("3D view"))) << hint->text().toStdString();
    Shot("walk-8-fixture-waits-hint-names-the-3D-view");

    QWidget* pano = Panel()->GetPanoramaView()->isVisible() ? static_cast<QWidget*>(Panel()->GetPanoramaView())
                                                            : static_cast<QWidget*>(Panel()->GetSuperPano());
    DoubleClick(pano, At(pano, 0.5, 0.6));
    Settle();
    EXPECT_NE(app.m_nFullScreenView, 0) << "the panorama's double click maximises it";
    EXPECT_NE(app.m_vecFixtures[0].m_bPlaced, 1);
    DoubleClick(pano, At(pano, 0.5, 0.6));
    Settle();
    ASSERT_EQ(app.m_nFullScreenView, 0);

    view->RenderScene(false);
    QPoint bone(-1, -1);
    for (int r = 0; r < view->width() / 2 && bone.x() < 0; r += 6)
        if (view->HitTestBone(float(view->width() / 2 + r), float(view->height() / 2)))
            bone = QPoint(view->width() / 2 + r, view->height() / 2);
    ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
    Mouse(view, QEvent::MouseMove, bone);
    Settle();
    DoubleClick(view, bone);
    Settle();
    EXPECT_EQ(app.m_vecFixtures[0].m_bPlaced, 1) << "the first double click on the bone places the fixture";
    EXPECT_EQ(app.m_nFullScreenView, 0) << "the placing double click maximised the view";
    ExpectNoHint(hint);
}
