// The panorama and tangent views on the sample study as the user's keys and
// mouse reach them through the main window: notes typed with spaces, double
// clicks, Escape, and the capture tool let go.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "SampleWindow.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"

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
// into it, and the word a new note shows gives way to what is typed; once
// the note ends, the space toggles full screen again.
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
        EXPECT_EQ(notes.back().m_text.m_strText, QStringLiteral("Mental foramen"));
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

    // Delete takes the record picked, records made before it or not.
    ASSERT_GT(records, 0u);
    Buttons().m_pBtnDistance->click();
    Settle();
    Click(Pano(), OnImage(Pano(), 0.2, 0.3));
    Click(Pano(), OnImage(Pano(), 0.3, 0.35));
    ASSERT_EQ(Pano()->Measure().m_vecMeasurements.size(), records + 1);
    Click(Pano(), OnImage(Pano(), 0.3, 0.35));
    QTest::keyClick(Pano(), Qt::Key_Delete);
    EXPECT_EQ(Pano()->Measure().m_vecMeasurements.size(), records);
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
