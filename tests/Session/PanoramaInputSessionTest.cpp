// The panorama and tangent views on the sample study as the user's keys and
// mouse reach them through the main window: notes typed with spaces, double
// clicks, Escape, and the capture tool let go.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "Dialogs/LineProfileDialog.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/PieMenu.h"
#include "MainTool/ToolGroupButtons.h"
#include "SampleWindow.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"

namespace {

using namespace sessiontest;

class PanoramaInput : public SampleWindow
{
protected:
    void SetUp() override
    {
        SampleWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ShowSingleLayerPanorama();
    }

    PanoramaTangentView* Tangent() const { return Panel()->GetTangentView(); }

    // A right click: press and release at one point.
    static void RightClick(QWidget* w, QPoint p)
    {
        Mouse(w, QEvent::MouseMove, p);
        Mouse(w, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        Mouse(w, QEvent::MouseButtonRelease, p, Qt::RightButton);
    }
    // Whether the panel's radial menu comes up on the screen (it opens a
    // moment after the click); it is put away again for the next click.
    bool RadialMenuOpens()
    {
        QGraphicsView* menu = Panel()->GetPieMenu()->menuWindow();
        QElapsedTimer t;
        t.start();
        while (!menu->isVisible() && t.elapsed() < 3000)
            Settle(20);
        const bool open = menu->isVisible();
        Panel()->GetPieMenu()->hideMenu();
        Settle(20);
        return open;
    }
};

double MeanGreyDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) {
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            ++n;
        }
    return n ? sum / n : 1e9;
}

} // namespace

// A note typed on the panorama or the tangent view takes the spaces typed
// into it, written after the word a new note shows; once the note ends, the
// space toggles full screen again.
TEST_F(PanoramaInput, ANoteTakesItsSpacesAndTheShortcutsComeBackAfterIt)
{
    for (PanoramaMeasuringView* view : {static_cast<PanoramaMeasuringView*>(Pano()),
                                        static_cast<PanoramaMeasuringView*>(Tangent())}) {
        SCOPED_TRACE(view == Pano() ? "panorama" : "tangent");
        ASSERT_TRUE(view->isVisible());
        Buttons().m_pBtnText->click();
        Settle();
        Click(view, OnImage(view, 0.6, 0.7));
        const std::vector<MeasurementRecord>& notes = view->Measure().m_vecMeasurements;
        ASSERT_FALSE(notes.empty());
        ASSERT_EQ(notes.back().m_nKind, kMeasureText);
        QTest::keyClicks(view, QStringLiteral("Mental foramen"));
        EXPECT_EQ(app.m_nFullScreenView, 0) << "the space went to the note";
        QTest::keyClick(view, Qt::Key_Return);
        Settle();
        EXPECT_EQ(notes.back().m_text.m_strText, QStringLiteral("textMental foramen"));
        Shot(view == Pano() ? QStringLiteral("panorama-note") : QStringLiteral("tangent-note"));
        QTest::keyClick(view, Qt::Key_Space);
        Settle();
        EXPECT_NE(app.m_nFullScreenView, 0) << "the space toggles full screen again";
        QTest::keyClick(view, Qt::Key_Space);
        Settle();
        EXPECT_EQ(app.m_nFullScreenView, 0);
    }
}

// A double click with no tool armed fills the work space with the view and
// a second gives the room back; with a tool armed it only finishes the tool.
// Escape on the panorama brings every view of the work space back to its
// first framing and lets an armed tool go.
TEST_F(PanoramaInput, DoubleClickTogglesFullScreenAndEscapeResetsTheWorkSpace)
{
    for (PanoramaMeasuringView* view : {static_cast<PanoramaMeasuringView*>(Pano()),
                                        static_cast<PanoramaMeasuringView*>(Tangent())}) {
        SCOPED_TRACE(view == Pano() ? "panorama" : "tangent");
        ASSERT_TRUE(view->isVisible());
        const QPoint p = OnImage(view, 0.5, 0.5);
        // The layout as shown: the view's size and the other views' presence.
        PanoramaMeasuringView* other = view == Pano() ? static_cast<PanoramaMeasuringView*>(Tangent())
                                                      : static_cast<PanoramaMeasuringView*>(Pano());
        const QSize shared = view->size();
        ASSERT_TRUE(other->isVisible());
        DoubleClick(view, p);
        Settle();
        EXPECT_TRUE(view->isVisible());
        EXPECT_GT(view->width() * view->height(), 2 * shared.width() * shared.height()) << "fills the work space";
        EXPECT_FALSE(other->isVisible());
        DoubleClick(view, p);
        Settle();
        EXPECT_EQ(view->size(), shared) << "the room given back";
        EXPECT_TRUE(other->isVisible());
        Buttons().m_pBtnDistance->click();
        Settle();
        DoubleClick(view, p);
        Settle();
        EXPECT_EQ(view->size(), shared) << "a tool armed";
        EXPECT_TRUE(other->isVisible()) << "a tool armed";
        QTest::keyClick(view, Qt::Key_Escape);
        Settle();
    }

    // The tangent view panned by a middle drag.
    Settle(200);
    const QImage framed = ShotOf(Tangent());
    const QPoint from = OnImage(Tangent(), 0.5, 0.5);
    const auto mouse = [&](QEvent::Type type, QPoint q, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, q, Tangent()->mapToGlobal(q), b, held, Qt::NoModifier);
        QApplication::sendEvent(Tangent(), &e);
    };
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseMove, from + QPoint(60, 40), Qt::NoButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(60, 40), Qt::MiddleButton, Qt::NoButton);
    Settle(200);
    ASSERT_GT(MeanGreyDifference(ShotOf(Tangent()), framed), 3.0) << "the pan moved the picture";

    // The distance tool armed, then Escape on the panorama.
    Buttons().m_pBtnDistance->click();
    Settle();
    ASSERT_TRUE(Buttons().m_pBtnDistance->isChecked());
    QTest::keyClick(Pano(), Qt::Key_Escape);
    Settle(200);
    EXPECT_LT(MeanGreyDifference(ShotOf(Tangent()), framed), 1.0) << "the tangent view framed as before";
    EXPECT_FALSE(Buttons().m_pBtnDistance->isChecked());
    const size_t records = Pano()->Measure().m_vecMeasurements.size();
    Click(Pano(), OnImage(Pano(), 0.3, 0.3));
    Click(Pano(), OnImage(Pano(), 0.4, 0.3));
    EXPECT_EQ(Pano()->Measure().m_vecMeasurements.size(), records) << "no tool left armed";

    // Delete takes the record picked, records made before it or not. (The
    // distances the double clicks above began went with Escape.)
    Buttons().m_pBtnDistance->click();
    Settle();
    Click(Pano(), OnImage(Pano(), 0.6, 0.6));
    Click(Pano(), OnImage(Pano(), 0.7, 0.65));
    const size_t earlier = Pano()->Measure().m_vecMeasurements.size();
    ASSERT_EQ(earlier, records + 1);
    Buttons().m_pBtnDistance->click();
    Settle();
    Click(Pano(), OnImage(Pano(), 0.2, 0.3));
    Click(Pano(), OnImage(Pano(), 0.3, 0.35));
    ASSERT_EQ(Pano()->Measure().m_vecMeasurements.size(), earlier + 1);
    Click(Pano(), OnImage(Pano(), 0.3, 0.35));
    QTest::keyClick(Pano(), Qt::Key_Delete);
    EXPECT_EQ(Pano()->Measure().m_vecMeasurements.size(), earlier);
}

// The capture tool let go by Escape leaves no view armed, and a capture on
// the cross-section work space's panorama lets the whole tool go: the next
// clicks on a section are the user's own.
TEST_F(PanoramaInput, NoViewCapturesUnaskedOnceTheCaptureToolIsLetGo)
{
    QTabBar* tabs = window->GetUi().MainTabWidgetContainer->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    Settle(200);
    ASSERT_EQ(app.m_nWorkspace, 3) << "the cross-section work space";
    CrossSectionWidget* cw = window->GetCrossSectionManager()->GetCrossSectionWidget();
    CrossSectionView* section = cw->Section(0);
    PanoramaView* pano = cw->GetPanoramaView();
    ASSERT_TRUE(section && section->isVisible() && pano);
    if (!pano->isVisible() && cw->m_pSuperPanoButton)
        cw->m_pSuperPanoButton->click();
    Settle(150);
    ASSERT_TRUE(pano->isVisible());
    const QPoint onSection = At(section, 0.5, 0.5);

    Buttons().m_pBtnFrameCapture->click();
    Settle();
    QMouseEvent over(QEvent::MouseMove, onSection, section->mapToGlobal(onSection), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(section, &over);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    Settle();
    Click(section, onSection);
    Settle();
    EXPECT_EQ(Captures(), 0) << "let go by Escape";

    Buttons().m_pBtnFrameCapture->click();
    Settle();
    Click(pano, OnImage(pano, 0.5, 0.5));
    Settle();
    ASSERT_EQ(Captures(), 1) << "the panorama captured";
    EXPECT_FALSE(Buttons().m_pBtnFrameCapture->isChecked());
    Click(section, onSection);
    Settle();
    EXPECT_EQ(Captures(), 1) << "the section did not capture unasked";
}

// A right drag zooms a section view; the right clicks that follow on the
// tangent and curve views are clicks, and open the radial menu there.
TEST_F(PanoramaInput, RightClicksOpenTheRadialMenuAfterAZoomDragInASection)
{
    QWidget* section = Panel()->GetCrossSection0View();
    ASSERT_TRUE(section->isVisible());
    RightClick(Tangent(), OnImage(Tangent(), 0.5, 0.5));
    ASSERT_TRUE(RadialMenuOpens()) << "a right click on the tangent view";

    Settle(150);
    const QImage before = ShotOf(section);
    const QPoint from = At(section, 0.5, 0.6);
    Mouse(section, QEvent::MouseMove, from);
    Mouse(section, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    for (int dy = 10; dy <= 80; dy += 10)
        Mouse(section, QEvent::MouseMove, from - QPoint(0, dy), Qt::NoButton, Qt::RightButton);
    Mouse(section, QEvent::MouseButtonRelease, from - QPoint(0, 80), Qt::RightButton);
    Settle(200);
    ASSERT_GT(MeanGreyDifference(ShotOf(section), before), 2.0) << "the drag zoomed the section";
    EXPECT_FALSE(RadialMenuOpens()) << "a drag opens no menu";

    RightClick(Tangent(), OnImage(Tangent(), 0.5, 0.5));
    EXPECT_TRUE(RadialMenuOpens()) << "the tangent view after the zoom drag";
    RightClick(Panel()->GetAxialView(), At(Panel()->GetAxialView(), 0.8, 0.2));
    EXPECT_TRUE(RadialMenuOpens()) << "the curve view after the zoom drag";
}

// The implant layout's 2D views and its model view open the radial menu on
// a right click, as every other 2D view of the work space does.
TEST_F(PanoramaInput, RightClicksOpenTheRadialMenuInTheImplantViews)
{
    SelectImplantWorkspace();
    Settle(200);
    const std::pair<const char*, QWidget*> views[] = {
        {"implant axial", Panel()->GetImplantAxialView()},
        {"implant sagittal", Panel()->GetImplantSagitalView()},
        {"implant coronal", Panel()->GetImplantCoronalView()},
        {"implant density", Panel()->GetImplantDensityView()},
        {"implant model", Panel()->GetImplantModelView()},
    };
    for (const auto& [name, view] : views) {
        ASSERT_TRUE(view && view->isVisible()) << name;
        RightClick(view, At(view, 0.5, 0.5));
        EXPECT_TRUE(RadialMenuOpens()) << name;
    }
    // The 3D view keeps its own right button.
    RightClick(Panel()->GetVolumeView(), At(Panel()->GetVolumeView(), 0.5, 0.5));
    EXPECT_FALSE(RadialMenuOpens()) << "the 3D view";
}

// A line-profile end goes only on the panorama's image: a click in the grey
// margin beside it adds none, and the profile runs between the two ends
// placed on the image.
TEST_F(PanoramaInput, ALineProfileEndInTheGreyMarginIsRefused)
{
    const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
    ASSERT_GT(image.left(), 20) << "a margin beside the image";
    float length = -1;
    int dialogs = 0;
    WhenModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<solvaneDialogs::LineProfileDialog*>(modal)) {
            ++dialogs;
            length = dialog->m_fDistance;
        }
        modal->close();
    });
    Buttons().m_pBtnLineProfile->click();
    Settle();
    const QPoint margin(image.left() / 2, image.center().y());
    const QPoint a = OnImage(Pano(), 0.3, 0.5), b = OnImage(Pano(), 0.6, 0.5);
    ::testing::internal::CaptureStdout();
    Click(Pano(), margin);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the refusal's debugging line is off by default";
    Click(Pano(), a);
    Settle(300);
    EXPECT_EQ(dialogs, 0) << "the margin click made no profile end";
    Click(Pano(), b);
    Settle(300);
    ASSERT_EQ(dialogs, 1) << "the profile between the two ends on the image";
    const float along = gfx::Vec3Length(Pano()->ScreenToWorld(float(b.x()), float(b.y()))
                                        - Pano()->ScreenToWorld(float(a.x()), float(a.y())));
    EXPECT_NEAR(length, along, 0.01f * along);
}

// The 3D view the pointer is over is the one the keys act on: after work in
// the curve view, the full-screen key maximises the 3D view and Ctrl+Z takes
// back the implant's placement, not a step of the curve.
TEST_F(PanoramaInput, TheKeysActOnThe3DViewUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_EQ(app.m_nWorkspace, 1);
    PanoramaVolumeView* volume = Panel()->GetVolumeView();
    PanoramaAxialView* axial = Panel()->GetAxialView();
    std::vector<gfx::Vec3> curve;
    for (const CurveControlPoint& p : axial->m_curve.m_vecControlPoints)
        curve.push_back(p.m_vWorld);

    Click(axial, At(axial, 0.9, 0.1));
    Settle();
    Mouse(volume, QEvent::MouseMove, At(volume, 0.3, 0.3));
    Settle();
    QTest::keyClick(volume, Qt::Key_Space);
    Settle(300);
    const QRect panel = Panel()->rect();
    EXPECT_FALSE(axial->isVisible()) << "the curve view gave its room";
    ASSERT_TRUE(volume->isVisible());
    EXPECT_GT(volume->width(), panel.width() * 3 / 4) << "the 3D view fills the work space";
    EXPECT_GT(volume->height(), panel.height() * 3 / 4);
    QTest::keyClick(volume, Qt::Key_Space);
    Settle(300);
    EXPECT_TRUE(axial->isVisible()) << "and gives it back";
    EXPECT_LT(volume->width(), panel.width() * 3 / 4);

    Mouse(volume, QEvent::MouseMove, At(volume, 0.35, 0.3));
    ASSERT_EQ(app.m_vecFixtures.size(), 1u);
    QTest::keyClick(volume, Qt::Key_Z, Qt::ControlModifier);
    Settle(200);
    EXPECT_TRUE(app.m_vecFixtures.empty() || app.m_vecFixtures[0].m_bPlaced != 1) << "the placement taken back";
    ASSERT_EQ(axial->m_curve.m_vecControlPoints.size(), curve.size()) << "the curve kept";
    for (size_t i = 0; i < curve.size(); ++i)
        EXPECT_LT(gfx::Vec3Length(axial->m_curve.m_vecControlPoints[i].m_vWorld - curve[i]), 1e-6f) << i;
}
