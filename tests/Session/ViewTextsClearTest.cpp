// The texts a clinician reads in the views keep out of each other's way and
// inside their view, in English and in Korean: a region's statistics and a
// distance measured next to the study block and the orientation glyph move
// clear of them, a distance by the view's edge keeps its label off the edge;
// the fixture's text block in the two implant model views stands clear of
// the model. Read off the
// screen by the texts' colours. SOLVANE_SHOTS_DIR keeps the screens.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>

#include "KoreanSampleWindow.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/MPR/MPRAxialView.h"
#include "fixtures/ScreenInk.h"

namespace {

using namespace sessiontest;
using solvane::test::InkBox;
using solvane::test::InkPixels;
using solvane::test::ImplantModelInk;
using solvane::test::ViewTextInk;

// Value labels: pure green.
bool LabelGreen(QRgb c)
{
    return qGreen(c) > 170 && qRed(c) < 90 && qBlue(c) < 90;
}
// Pixels of ink within area that the earlier picture did not have there
// (the glyph's own axis is green).
int NewInk(const QImage& now, const QImage& before, const solvane::test::Ink& ink, const QRect& area)
{
    int n = 0;
    const QRect a = area & now.rect() & before.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += ink(now.pixel(x, y)) && !ink(before.pixel(x, y));
    return n;
}

template <typename Window>
class ViewTextsClear : public Window
{
protected:
    void Enter(int tab)
    {
        this->ClickTab(tab);
        QApplication::setActiveWindow(this->window.get());
        Settle(100);
    }
    QImage Look(QWidget* v)
    {
        QCursor::setPos(this->window->mapToGlobal(QPoint(2, this->window->height() - 2)));
        EXPECT_TRUE(RestOnDemand(150));
        return this->ShotOf(v);
    }
    // The tool armed afresh: one still checked from the view before is let go first.
    void Arm(QAbstractButton* tool)
    {
        if (tool->isChecked()) {
            tool->click();
            Settle(80);
        }
        tool->click();
        Settle(80);
    }

    // A region's statistics beside the study block and a distance beside the
    // glyph, in a view that shows them (a section view shows no study block).
    // The distances are measured on the view's image, which in a section
    // view is a strip in its middle, beside the glyph.
    void MeasureBesideTheFixedTexts(QWidget* v, bool glyphToo, bool blockToo = true, QRect image = {})
    {
        const int w = v->width(), h = v->height();
        if (image.isEmpty())
            image = v->rect();
        const auto onImage = [&](int x) { return std::clamp(x, image.left() + 4, image.right() - 4); };
        // Where the view's own texts stand before anything is measured.
        const QImage clean = Look(v);
        const QRect block = InkBox(clean, ViewTextInk, QRect(w / 2, 0, w / 2, h / 3)).adjusted(-2, -2, 2, 2);
        const QRect glyph = InkBox(clean, ViewTextInk, QRect(w - 130, h - 130, 130, 130)).adjusted(-3, -3, 3, 3);
        if (blockToo) {
            ASSERT_FALSE(block.isEmpty()) << "no study block";
            // The region left of the block, its label (right of its corner) reaching over it.
            Arm(this->Buttons().m_pBtnHU);
            this->Click(v, QPoint(block.left() - 110, block.top() + 8));
            Settle(60);
            this->Click(v, QPoint(block.left() - 60, block.top() + 40));
        }
        if (glyphToo) {
            ASSERT_FALSE(glyph.isEmpty()) << "no glyph";
            Arm(this->Buttons().m_pBtnDistance);
            const int end = onImage(glyph.left() - 60);
            this->Click(v, QPoint(onImage(end - 60), glyph.center().y() + 4));
            Settle(60);
            this->Click(v, QPoint(end, glyph.center().y()));
        }
        // A distance ending by the right edge, its label reaching past it.
        Arm(this->Buttons().m_pBtnDistance);
        const int edge = onImage(w - 30);
        this->Click(v, QPoint(onImage(edge - 60), h / 2 + 20));
        Settle(60);
        this->Click(v, QPoint(edge, h / 2 + 30));
        const QImage shot = Look(v);
        EXPECT_GT(InkPixels(shot, LabelGreen), 100) << "the labels are drawn";
        if (blockToo) {
            EXPECT_EQ(NewInk(shot, clean, LabelGreen, block), 0) << "a label over the study block";
        }
        if (glyphToo) {
            EXPECT_EQ(NewInk(shot, clean, LabelGreen, glyph), 0) << "a label over the glyph";
        }
        // None at the view's edges, where the frame runs.
        for (const QRect& edge : {QRect(0, 0, 3, h), QRect(w - 3, 0, 3, h), QRect(0, 0, w, 3), QRect(0, h - 3, w, 3)})
            EXPECT_EQ(InkPixels(shot, LabelGreen, edge), 0) << "a label at the edge";
        // The study block itself whole inside the view.
        if (blockToo) {
            const QRect shown = InkBox(shot, ViewTextInk, QRect(w / 2, 0, w / 2, h / 3));
            EXPECT_GE(shown.left(), 3);
            EXPECT_LE(shown.right(), w - 4) << "the study block runs to the edge";
        }
    }

    // The fixture's text block clear of what the view shows of the model.
    void InfoBlockClearOfTheModel(QWidget* v)
    {
        const QImage shot = Look(v);
        // The model in the view's left part, the bone-class scale to its right.
        const QRect model = InkBox(shot, ImplantModelInk, QRect(0, 0, v->width() * 3 / 4, v->height()));
        ASSERT_FALSE(model.isEmpty()) << "no model";
        EXPECT_GT(InkPixels(shot, ViewTextInk), 100) << "the fixture's text is drawn";
        EXPECT_EQ(InkPixels(shot, ViewTextInk, model), 0) << "the text over the model";
    }

    void Walk(const QString& tag)
    {
        Enter(1);
        MPRAxialView* axial = this->window->GetMPRManager()->GetMPRWidget()->GetAxialView();
        {
            SCOPED_TRACE("MPR axial");
            ASSERT_NO_FATAL_FAILURE(MeasureBesideTheFixedTexts(axial, true));
        }
        this->Shot(tag + "-mpr");
        Enter(0);
        this->SelectPanoramaWorkspace();
        {
            SCOPED_TRACE("panorama axial");
            ASSERT_NO_FATAL_FAILURE(MeasureBesideTheFixedTexts(this->Panel()->GetAxialView(), false));
        }
        {
            SCOPED_TRACE("panorama work space's section");
            CrossSection0View* section = this->Panel()->GetCrossSection0View();
            ASSERT_NO_FATAL_FAILURE(
                MeasureBesideTheFixedTexts(section, true, false, section->SliceScreenRect() & section->rect()));
        }
        this->Shot(tag + "-panorama");
        ASSERT_NO_FATAL_FAILURE(this->AddAndPlaceAt(20, 0));
        this->SelectImplantWorkspace();
        this->Shot(tag + "-implant");
        {
            SCOPED_TRACE("implant axial view");
            ASSERT_NO_FATAL_FAILURE(MeasureBesideTheFixedTexts(this->Panel()->GetImplantAxialView(), true));
        }
        {
            SCOPED_TRACE("implant coronal view");
            // The coronal view shows no study block.
            ASSERT_NO_FATAL_FAILURE(MeasureBesideTheFixedTexts(this->Panel()->GetImplantCoronalView(), true, false));
        }
        this->Shot(tag + "-implant-measured");
        {
            SCOPED_TRACE("implant model view");
            InfoBlockClearOfTheModel(this->Panel()->GetImplantModelView());
        }
        {
            SCOPED_TRACE("implant density view");
            InfoBlockClearOfTheModel(this->Panel()->GetImplantDensityView());
        }
    }
};

using ViewTextsClearEnglish = ViewTextsClear<SampleWindow>;
using ViewTextsClearKorean = ViewTextsClear<KoreanSampleWindow>;

} // namespace

TEST_F(ViewTextsClearEnglish, LabelsKeepOffTheViewsOwnTextsAndEdges)
{
    Walk(QStringLiteral("texts-en"));
}

TEST_F(ViewTextsClearKorean, LabelsKeepOffTheViewsOwnTextsAndEdges)
{
    Walk(QStringLiteral("texts-ko"));
}
