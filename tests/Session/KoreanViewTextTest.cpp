// Texts the views draw themselves, read off the screen in the Korean
// interface on the sample study: the measurement labels speak Korean, and
// small Hangul keeps every stroke. SOLVANE_SHOTS_DIR keeps the screens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMouseEvent>

#include <memory>

#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/ToothChart.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "KoreanSampleWindow.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "fixtures/ScreenInk.h"
#include "fixtures/TextLayout.h"
#include "platform/gfx/Font.h"

namespace {

using namespace sessiontest;

using solvane::test::FindText;
using solvane::test::Ink;
using solvane::test::Match;

class KoreanViewText : public KoreanSampleWindow
{
protected:
    // A lower premolar from the catalogue dialog, placed by a double click on
    // the bone of the 3D view.
    void PlaceFixture()
    {
        AnswerCatalogueWithTooth(20);
        Panel()->m_pAddImplantButton->click();
        Settle(200);
        ASSERT_EQ(app.m_vecFixtures.size(), 1u);
        PanoramaVolumeView* view = Panel()->GetVolumeView();
        view->RenderScene(false);
        QPoint bone(-1, -1);
        for (int r = 0; r < view->width() / 2 && bone.x() < 0; r += 6)
            for (int dx : {-r, r})
                for (int dy : {0, -r / 2, r / 2})
                    if (bone.x() < 0 && view->HitTestBone(float(view->width() / 2 + dx), float(view->height() / 2 + dy)))
                        bone = QPoint(view->width() / 2 + dx, view->height() / 2 + dy);
        ASSERT_GE(bone.x(), 0) << "no bone under the 3D view";
        DoubleClick(view, bone);
        Settle();
        ASSERT_EQ(app.m_vecFixtures[0].m_bPlaced, 1);
    }

    QRect OnScreen(QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

};

TEST_F(KoreanViewText, FixtureInfoKeepsEveryStrokeOfItsHangul)
{
    SelectPanoramaWorkspace();
    PlaceFixture();
    if (HasFatalFailure())
        return;
    SelectImplantWorkspace();
    Settle(300);
    ImplantDensityView* view = Panel()->GetImplantDensityView();
    ASSERT_TRUE(view && view->isVisible());
    view->RenderScene();
    const QImage shot = Screen();
    Shot("ko-fixture-info");
    // The box's title as the view's own 13-pixel Calibri draws it, in its
    // light cyan on the dark ground.
    const auto font = gfx::Font::create(app.m_pDevice.get(), -13, 0, 70, QStringLiteral("Calibri"));
    ASSERT_TRUE(font);
    const QString title = QCoreApplication::translate("ImplantPerspectiveView", "[Fixture Info]");
    ASSERT_TRUE(title.contains(QString::fromUtf8("정보"))) << title.toStdString();
    const Ink cyan = [](QRgb c) { return qGreen(c) > 110 && qBlue(c) > 110 && qRed(c) > qGreen(c) / 2; };
    const QRect area = OnScreen(view);
    const Match m = FindText(shot, area, title, font->qfont(), cyan);
    EXPECT_GE(m.found, 0.9) << title.toStdString();
    EXPECT_GE(m.worstRow, 0.6) << "a row of strokes of \"" << title.toStdString() << "\" is missing";
    EXPECT_LE(m.extra, 0.15);
}

TEST_F(KoreanViewText, MeasurementLabelsAreKorean)
{
    SelectPanoramaWorkspace();
    PanoramaAxialView* axial = Panel()->GetAxialView();
    MainToolManager* tools = window->GetMainToolManager();
    ASSERT_TRUE(axial && tools && tools->m_pGroupButtons);
    const QRect slice = axial->SliceScreenRect() & axial->rect();
    ASSERT_FALSE(slice.isEmpty());
    // Inside the arch, where the labels lie on the plain grey of the mouth.
    const auto at = [&slice](double fx, double fy) {
        return slice.topLeft() + QPoint(int(slice.width() * fx), int(slice.height() * fy));
    };
    const QPoint a = at(0.22, 0.58), b = at(0.30, 0.58);

    // A distance, then a rectangle below it.
    tools->m_pGroupButtons->m_pBtnDistance->click();
    Settle();
    Click(axial, a);
    Click(axial, b);
    Settle();
    tools->m_pGroupButtons->m_pBtnHU->click();
    Settle();
    const QPoint c = at(0.22, 0.68), d = at(0.30, 0.78);
    QMouseEvent down(QEvent::MouseButtonPress, c, axial->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(axial, &down);
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = c + (d - c) * i / 4;
        QMouseEvent move(QEvent::MouseMove, p, axial->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(axial, &move);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, d, axial->mapToGlobal(d), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(axial, &up);
    Settle();
    ASSERT_EQ(axial->m_vecMeasurements.size(), 2u);
    axial->RenderScene();
    Settle();
    const QImage shot = Screen();
    Shot("ko-measure-labels");

    // The labels, green, in the views' label font.
    const gfx::Font* font = app.m_pResources.font(ResourceTable::LargeFont);
    ASSERT_TRUE(font);
    // Green over whatever grey lies under it, the strokes' dimmer edges too.
    const Ink green = [](QRgb c) { return qGreen(c) - std::max(qRed(c), qBlue(c)) > 80; };
    const QRect area = OnScreen(axial);
    const auto word = [](const char* source) {
        // The word before the colon of a label.
        return QCoreApplication::translate("MeasureDrawer", source).section(QLatin1Char(':'), 0, 0).trimmed();
    };
    for (const char* source : {"Dis : %1 mm", "Average : %1", "Minimum : %1", "Maximum : %1", "Std : %1"}) {
        SCOPED_TRACE(source);
        const QString shown = word(source);
        const QString english = QString::fromLatin1(source).section(QLatin1Char(':'), 0, 0).trimmed();
        EXPECT_NE(shown, english) << "no Korean for " << source;
        EXPECT_GE(FindText(shot, area, shown, font->qfont(), green).found, 0.9) << shown.toStdString();
        EXPECT_LT(FindText(shot, area, english, font->qfont(), green).found, 0.8) << english.toStdString();
    }
}

} // namespace
