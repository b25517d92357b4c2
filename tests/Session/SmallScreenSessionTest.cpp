// The window on a small screen (1366 x 768): it fits the screen; the tool
// panel scrolls, and wherever the wheel or the scroll bar leaves it no button
// shows cut by the panel's edge or by the scrolling part; the implant's small
// perspective views show the implant clear of the fixture's text.
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "KoreanSampleWindow.h"
#include "RoundTripSupport.h"
#include "Settings/ShortCutSetMgr.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/ScreenInk.h"

namespace {

using namespace sessiontest;
using solvane::test::ImplantModelInk;
using solvane::test::InkBox;
using solvane::test::InkPixels;
using solvane::test::ViewTextInk;

// Fitted to a screen of 1366 x 768 as at start-up on one, and given the
// whole screen as a window manager maximising it does (the test's screen is
// larger and has none).
void FitToSmallScreen(solvaneViewer* window)
{
    const QSize size(1366, 768);
    window->FitToScreen(QRect(QPoint(0, 0), size));
    window->setGeometry(QRect(QPoint(0, 0), size));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 20000));
    Settle(300);
}

class SmallScreen : public sessiontest::RoundTripWindow
{
protected:
    void SetUp() override
    {
        RoundTripWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(FitToSmallScreen(window.get()));
    }

    MainToolManager* Tools() const { return window->GetMainToolManager(); }

    bool Still() const
    {
        for (QPropertyAnimation* a : Tools()->findChildren<QPropertyAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped)
                return false;
        return true;
    }

    // The implant's two small perspective views are about 200 x 236 and
    // 136 x 236 on this screen, too small for the fixture's six lines of
    // text beside the implant: the text keeps its place at the top left and
    // the implant shows whole below it, clear of the text, in both views.
    void ExpectTheImplantInSight(const QString& tag)
    {
        Enter(Panorama);
        ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
        Enter(Implant);
        Shot(QStringLiteral("small-screen-implant-%1").arg(tag));
        for (QWidget* v : {static_cast<QWidget*>(Panel()->GetImplantModelView()),
                           static_cast<QWidget*>(Panel()->GetImplantDensityView())}) {
            SCOPED_TRACE(v->objectName().toStdString());
            QCursor::setPos(window->mapToGlobal(QPoint(2, window->height() - 2)));
            EXPECT_TRUE(RestOnDemand(150));
            const QImage shot = ShotOf(v);
            // The model view's bone-class scale stands in its right quarter.
            const QRect left(0, 0, v->width() * 3 / 4, v->height());
            const QRect implant = InkBox(shot, ImplantModelInk, left);
            ASSERT_FALSE(implant.isEmpty()) << "no implant in a " << v->width() << " x " << v->height() << " view";
            EXPECT_GT(InkPixels(shot, ViewTextInk), 100) << "the fixture's text is drawn";
            EXPECT_EQ(InkPixels(shot, ViewTextInk, implant), 0)
                << "text over the implant at " << implant.x() << "," << implant.y() << " " << implant.width()
                << " x " << implant.height();
            EXPECT_LT(InkBox(shot, ViewTextInk, left).top(), 40) << "the text left its place at the top";
            EXPECT_GT(implant.height(), v->height() / 4) << "the implant shrunk out of sight";
        }
    }

    // The buttons the panel shows cut by its edge: partly in sight, partly not.
    QStringList CutButtons() const
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        QStringList cut;
        for (QPushButton* b : Tools()->m_ui.scrollAreaWidgetContents->findChildren<QPushButton*>()) {
            const QRect shown(b->mapTo(viewport, QPoint(0, 0)), b->size());
            if (b->isVisible() && shown.intersects(viewport->rect()) && !viewport->rect().contains(shown))
                cut << QStringLiteral("%1 at %2..%3 of 0..%4")
                           .arg(b->toolTip())
                           .arg(shown.top())
                           .arg(shown.bottom())
                           .arg(viewport->height() - 1);
        }
        return cut;
    }

    // One notch of the wheel over the panel, away from the user for n > 0.
    void Wheel(int n)
    {
        QWidget* viewport = Tools()->m_ui.scrollArea->viewport();
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * n), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
        Settle(30);
    }
};

// Each group open in turn, the wheel turned a notch at a time both ways and
// the scroll bar's handle dragged through its whole range: every button the
// panel shows is whole at every stop.
TEST_F(SmallScreen, TheToolPanelShowsNoButtonCutAtAnyScrollPosition)
{
    Enter(Implant);
    MainToolManager* tools = Tools();
    QScrollBar* bar = tools->m_ui.scrollArea->verticalScrollBar();
    bool scrolled = false;
    for (QPushButton* group : {tools->m_ui.Button_Annotation, tools->m_ui.Button_2DMeasurement,
                               tools->m_ui.Button_Capture}) {
        SCOPED_TRACE(group->toolTip().toStdString());
        if (!group->isVisible()) {
            // Out of sight under an open column: the wheel brings it back.
            for (int k = 0; k < 20 && bar->value() > bar->minimum(); ++k)
                Wheel(1);
        }
        ASSERT_TRUE(group->isVisible());
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, group->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Still(); }, 20000));
        Settle(100);
        Shot(QStringLiteral("small-screen-tools-%1").arg(group->objectName()));
        EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "as the group opens";
        if (bar->maximum() <= bar->minimum())
            continue;
        scrolled = true;
        for (int k = 0; k < 12; ++k) {
            Wheel(1);
            EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "wheel up, notch " << k + 1;
        }
        for (int k = 0; k < 12; ++k) {
            Wheel(-1);
            EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "wheel down, notch " << k + 1;
        }
        // The handle dragged down and back up, a few pixels a step.
        const QRect handleTrack = bar->rect();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(handleTrack.center().x(), 2));
        for (int y = 2; y < handleTrack.height(); y += 3) {
            QTest::mouseMove(bar, QPoint(handleTrack.center().x(), y));
            Settle(0);
            const QStringList cut = CutButtons();
            EXPECT_TRUE(cut.isEmpty()) << "the handle at " << y << ": " << cut.join("; ").toStdString();
        }
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(handleTrack.center().x(), handleTrack.height() - 2));
        Settle(50);
        EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "") << "the handle let go";
    }
    EXPECT_TRUE(scrolled) << "the panel never scrolled on this screen";
}

TEST_F(SmallScreen, TheFixtureTextLeavesTheImplantInSight)
{
    ExpectTheImplantInSight(QStringLiteral("en"));
}

// The implant's axial view is about 400 x 235 here: the study text at its top
// right reaches down over the yellow A-B line through the implant, and one
// end lies under "90 [KVP]". The line still runs the whole way from A to B,
// with "A" and "B" at its true ends, under the text where an end lies there.
TEST_F(SmallScreen, TheSectionLineRunsFromAToBUnderTheStudyText)
{
    Enter(Panorama);
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    Enter(Implant);
    QCursor::setPos(window->mapToGlobal(QPoint(2, window->height() - 2)));
    ImplantAxialView* v = Panel()->GetImplantAxialView();
    ASSERT_TRUE(v);
    EXPECT_TRUE(RestOnDemand(150));
    Shot(QStringLiteral("small-screen-implant-axial"));
    const QImage shot = ShotOf(v);
    // The letters' orange and the line's half-seen yellow.
    const auto letterInk = [](QRgb c) {
        return qRed(c) > 190 && qGreen(c) > 90 && qGreen(c) < 170 && qBlue(c) < 70;
    };
    const auto lineInk = [](QRgb c) {
        return qRed(c) > 100 && std::abs(qRed(c) - qGreen(c)) < 24 && qBlue(c) < qRed(c) * 0.6;
    };
    ASSERT_GE(app.m_nSelectedFixture, 0);
    ASSERT_LT(size_t(app.m_nSelectedFixture), app.m_vecFixtures.size());
    const FixtureObject& f = app.m_vecFixtures[size_t(app.m_nSelectedFixture)];
    const gfx::Matrix model = f.GetWorldMatrix();
    const QPoint ends[2] = {v->m_camera.WorldToScreen(f.m_vGuideLine[0][0], &model).toPoint(),
                            v->m_camera.WorldToScreen(f.m_vGuideLine[0][1], &model).toPoint()};
    // The study block at the top right, above the orientation glyph.
    const QRect text = InkBox(shot, ViewTextInk, QRect(v->width() / 2, 0, v->width() / 2, v->height() * 2 / 3));
    ASSERT_FALSE(text.isEmpty()) << "no study text";
    ASSERT_TRUE(text.contains(ends[0]) || text.contains(ends[1]))
        << "no end under the text at " << text.x() << "," << text.y() << " " << text.width() << " x "
        << text.height() << ": not the case this looks at";
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end == 0 ? "A" : "B");
        const QPoint at = ends[end];
        ASSERT_TRUE(v->rect().contains(at)) << at.x() << "," << at.y();
        // The letter in its 10 x 10 box about the end, the line up to it.
        EXPECT_GT(InkPixels(shot, letterInk, QRect(at - QPoint(6, 6), QSize(13, 13))), 3)
            << "no letter at " << at.x() << "," << at.y();
        EXPECT_GT(InkPixels(shot, lineInk, QRect(at - QPoint(9, 9), QSize(19, 19))), 2)
            << "the line stops short of " << at.x() << "," << at.y();
    }
}

// The same in Korean, whose lines are of other widths.
using SmallScreenKorean = InKorean<SmallScreen>;

TEST_F(SmallScreenKorean, TheFixtureTextLeavesTheImplantInSight)
{
    ExpectTheImplantInSight(QStringLiteral("ko"));
}

// In a window as low as the screen the scrolling buttons keep below the
// fixed ones: none of the fixed buttons (the MPR lines' button lowest) is
// covered by the scroll area.
TEST_F(SmallScreen, TheFixedButtonsAboveTheScrollingOnesShowWhole)
{
    Enter(Mpr);
    Settle(300);
    QWidget* top = Tools()->m_ui.MainToolWidget_Top;
    QScrollArea* area = Tools()->m_ui.scrollArea;
    ASSERT_TRUE(Tools()->m_ui.btnMprLineOff->isVisible());
    for (QPushButton* b : top->findChildren<QPushButton*>()) {
        if (!b->isVisible())
            continue;
        const QRect onPanel(b->mapTo(Tools(), QPoint(0, 0)), b->size());
        const QRect areaOnPanel(area->mapTo(Tools(), QPoint(0, 0)), area->size());
        EXPECT_FALSE(onPanel.intersects(areaOnPanel))
            << b->objectName().toStdString() << " at " << onPanel.top() << ".." << onPanel.bottom()
            << ", the scroll area from " << areaOnPanel.top();
        // As drawn in the panel, the lowest of them: its own picture, whole
        // (the others' pictures have corners the panel's background shows
        // through).
        if (b != Tools()->m_ui.btnMprLineOff)
            continue;
        const QImage shown = Tools()->grab(onPanel).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), own.size());
        int off = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb u = shown.pixel(x, y), v = own.pixel(x, y);
                off += std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))}) > 40;
            }
        EXPECT_LT(off, own.width() * own.height() / 50) << b->objectName().toStdString() << " drawn over";
    }
}

// Fitted to a screen, the window takes the screen's free area whole, frame
// included, however small the screen; on a large one it keeps its least
// size.
TEST_F(SmallScreen, TheWindowFitsTheScreen)
{
    for (const QRect& room : {QRect(0, 0, 1366, 768), QRect(0, 24, 1280, 696), QRect(0, 0, 1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("screen room %1x%2").arg(room.width()).arg(room.height()).toStdString());
        window->FitToScreen(room);
        window->setGeometry(room);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() == room; }, 20000))
            << "the window at " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        const QRect before = window->frameGeometry();
        window->resize(room.width(), room.height() + 100);
        Settle(50);
        EXPECT_LE(window->frameGeometry().height(), room.height()) << "taller than the screen";
        window->setGeometry(before);
    }
    // On the large screen no lower than before.
    window->resize(1920, 700);
    Settle(50);
    EXPECT_EQ(window->height(), 810);
    EXPECT_EQ(window->minimumWidth(), 1000);
}

// Each group opened on the small screen shows its first tools whole (the
// capture column its first beside its own button): the Measurement group's
// Distance and Angle were scrolled out of sight to keep the capture group's
// button whole below its column.
TEST_F(SmallScreen, AnOpenedGroupShowsItsFirstTools)
{
    Enter(Implant);
    MainToolManager* tools = Tools();
    ToolGroupButtons& g = Buttons();
    QWidget* viewport = tools->m_ui.scrollArea->viewport();
    const struct
    {
        QPushButton* group;
        std::vector<QPushButton*> first;
    } groups[] = {{tools->m_ui.Button_2DMeasurement, {g.m_pBtnDistance, g.m_pBtnAngle}},
                  {tools->m_ui.Button_Annotation, {g.m_pBtnArrow, g.m_pBtnCircle}},
                  {tools->m_ui.Button_Capture, {tools->m_ui.Button_Capture, g.m_pBtnFullCapture}}};
    for (const auto& open : groups) {
        SCOPED_TRACE(open.group->toolTip().toStdString());
        // From the panel as it opens, every group folded and scrolled to the top.
        QScrollBar* bar = tools->m_ui.scrollArea->verticalScrollBar();
        for (int k = 0; k < 20 && bar->value() > bar->minimum(); ++k)
            Wheel(1);
        ASSERT_TRUE(open.group->isVisible()
                    && viewport->rect().contains(QRect(open.group->mapTo(viewport, QPoint()), open.group->size())));
        QTest::mouseClick(open.group, Qt::LeftButton, Qt::NoModifier, open.group->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Still(); }, 20000));
        Settle(100);
        Shot(QStringLiteral("small-screen-opened-%1").arg(open.group->objectName()));
        for (QPushButton* b : open.first) {
            const QRect shown(b->mapTo(viewport, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible() && viewport->rect().contains(shown))
                << b->toolTip().toStdString() << " at " << shown.top() << ".." << shown.bottom() << " of 0.."
                << viewport->height() - 1;
        }
        EXPECT_EQ(CutButtons().join(QStringLiteral("; ")).toStdString(), "");
        // Folded again for the next.
        QTest::mouseClick(open.group, Qt::LeftButton, Qt::NoModifier, open.group->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Still(); }, 20000));
        Settle(50);
    }
}

// Without a window manager nobody maximises the window: the fit to the
// screen brings the form's own 1479 x 1000 onto a small screen by itself,
// and leaves it as it is where it fits.
TEST_F(SmallScreen, TheFitAloneBringsTheFormOntoTheScreen)
{
    for (const QRect& room : {QRect(0, 0, 640, 480), QRect(0, 0, 800, 600), QRect(0, 0, 1366, 768),
                              QRect(0, 0, 1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("screen %1x%2").arg(room.width()).arg(room.height()).toStdString());
        // The window as the form makes it, before the start's fit.
        window->showNormal();
        window->FitToScreen(QRect(0, 0, 4000, 3000));
        window->setGeometry(0, 0, 1479, 1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1479, 1000); }, 20000));
        window->FitToScreen(room);
        const QSize expected = QSize(1479, 1000).boundedTo(room.size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == expected; }, 20000))
            << "the window at " << window->width() << "x" << window->height();
        EXPECT_TRUE(room.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y();
    }
}

// After a start without a study the clipping key opens the Clipping box
// whole in the empty 3D view, at its right edge where it opens with a
// study, not past its left one.
class SmallScreenEmpty : public StudiesWindow
{
protected:
    void SetUp() override
    {
        StudiesWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(FitToSmallScreen(window.get()));
    }
};

TEST_F(SmallScreenEmpty, TheClippingKeyOpensTheBoxWholeInTheEmpty3DView)
{
    QApplication::setActiveWindow(window.get());
    Settle(100);
    const QKeySequence key(ShortCutSetMgr::GetInstance()->GetShortCutClip(), QKeySequence::PortableText);
    const int k = key[0];
    QTest::keyClick(window.get(), Qt::Key(k & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask));
    Settle(300);
    Shot(QStringLiteral("small-screen-empty-clipping"));
    PanoramaWidget* p = Panel();
    QWidget* view = p->GetVolumeView();
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(p->m_pClippingBox->isVisible()) << "the key opens the Clipping box";
    const QRect box(view->mapFromGlobal(p->m_pClippingBox->mapToGlobal(QPoint(0, 0))), p->m_pClippingBox->size());
    EXPECT_TRUE(view->rect().contains(box)) << "the box at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                            << box.height() << " of a " << view->width() << "x" << view->height()
                                            << " view";
    EXPECT_GT(box.center().x(), view->width() / 2) << "on the view's right, where it opens with a study";
}

// Where the Curve Info box stands over the panorama axial view, in the
// view's pixels, and how many points of the arch's front (the middle third
// of the curve, where the frame drew it) it covers.
struct BoxOverArch
{
    QRect box;
    int frontUnder = 0;
};

class SmallScreenArch : public SmallScreen
{
protected:
    BoxOverArch Look(PanoramaAxialView* axial) const
    {
        QWidget* title = Panel()->m_pCurveInfoTitleBar;
        QWidget* box = Panel()->m_pCurveInfoPanel;
        BoxOverArch b;
        b.box = QRect(axial->mapFromGlobal(title->mapToGlobal(QPoint(0, 0))), title->size())
                | QRect(axial->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->size());
        const std::vector<CurveSample>& curve = axial->m_curve.m_vecSamples;
        for (size_t k = curve.size() / 3; k < curve.size() * 2 / 3; ++k)
            b.frontUnder += b.box.contains(axial->WorldToScreen(curve[k].m_vWorld).toPoint());
        return b;
    }
};

// The study's arch in the panorama layout of the implant tab, entered first
// on the small screen: the Curve Info box keeps off the front of the arch,
// whole in the view, and the view is drawn once for the entry (the box stood
// in its place before the first frame). In a large window the box is back
// at its own place beside the curve buttons, and off the arch again when the
// window is small once more, and after the study is opened again.
TEST_F(SmallScreenArch, TheCurveInfoBoxKeepsOffTheFrontOfTheArch)
{
    // The tab clicked as the user does, nothing else asked of the views.
    app.m_pDevice->resetPresentCounts();
    ClickTab(0);
    Settle(600); // late exposes too
    ASSERT_EQ(app.m_nWorkspace, 1) << "the tab opens on its panorama layout";
    PanoramaAxialView* axial = Panel()->GetAxialView();
    ASSERT_TRUE(axial->isVisible());
    ASSERT_GE(axial->m_curve.m_vecSamples.size(), 9u);
    ASSERT_TRUE(Panel()->m_pCurveInfoTitleBar->isVisible() && Panel()->m_pCurveInfoPanel->isVisible())
        << "the Curve Info box opens with the study";
    EXPECT_EQ(app.m_pDevice->presentsTo(axial->windowHandle()), 1) << "the axial view drawn more than once";
    Shot(QStringLiteral("small-screen-curve-info"));
    BoxOverArch small = Look(axial);
    EXPECT_TRUE(axial->rect().contains(small.box)) << "the box lies whole in the view";
    EXPECT_EQ(small.frontUnder, 0) << "points of the arch's front under the Curve Info box";
    const QRect smallBox = small.box;

    window->FitToScreen(QRect(0, 0, 1920, 1080));
    window->setGeometry(0, 0, 1920, 1080);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 1080; }, 20000));
    Settle(300);
    Shot(QStringLiteral("large-screen-curve-info"));
    const BoxOverArch large = Look(axial);
    EXPECT_EQ(large.frontUnder, 0);
    EXPECT_EQ(Panel()->m_pCurveInfoTitleBar->mapTo(axial->parentWidget(), QPoint(0, 0)), QPoint(55, 10))
        << "the box away from its own place in a large window";
    EXPECT_EQ(Panel()->m_pCurveInfoPanel->mapTo(axial->parentWidget(), QPoint(0, 0)), QPoint(55, 25));

    window->FitToScreen(QRect(0, 0, 1366, 768));
    window->setGeometry(0, 0, 1366, 768);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 768; }, 20000));
    Settle(300);
    small = Look(axial);
    EXPECT_EQ(small.box, smallBox) << "the box elsewhere on the same screen";
    EXPECT_EQ(small.frontUnder, 0);

    // The study opened again brings the same arch, and the box off it again.
    window->GetUi().m_btnMainOpen->click();
    Settle(400);
    ASSERT_EQ(app.m_bStudyLoaded, 1);
    Settle(300);
    app.m_pDevice->resetPresentCounts();
    ClickTab(0);
    Settle(600);
    ASSERT_EQ(app.m_nWorkspace, 1);
    EXPECT_EQ(app.m_pDevice->presentsTo(axial->windowHandle()), 1) << "the axial view drawn more than once";
    small = Look(axial);
    EXPECT_EQ(small.box, smallBox) << "the box elsewhere after the study was opened again";
    EXPECT_EQ(small.frontUnder, 0);
}

} // namespace
