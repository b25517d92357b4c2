// The charts a clinician reads: the transfer-function editor's value axis
// in a colour that reads on its black, its end number shown once, not again
// under the end point's own; the line profile of a flat line (air) with an
// axis whose lines read different numbers. Read off the screen with the
// program's own font. SOLVANE_SHOTS_DIR keeps the pictures.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>

#include "Dialogs/LineProfileDialog.h"
#include "SampleWindow.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "fixtures/ScreenInk.h"
#include "platform/gfx/Font.h"

namespace {

using namespace sessiontest;
using solvane::test::FindText;
using solvane::test::InkPixels;

class ChartsRead : public SampleWindow
{
protected:
    QImage Grab(QWidget* w) const
    {
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    void Keep(const QImage& im, const QString& name) const
    {
        if (const QString dir = qEnvironmentVariable("SOLVANE_SHOTS_DIR"); !dir.isEmpty())
            im.save(QDir(dir).filePath(name + ".png"));
    }
};

// Text in a light tone, whatever its hue: the axis numbers to be read.
bool Readable(QRgb c)
{
    return qGray(c) > 150 && qBlue(c) >= qRed(c) && std::abs(qRed(c) - qGreen(c)) < 30;
}
// Any of the editor's bluish numbers, however dim.
bool BluishText(QRgb c)
{
    return qBlue(c) > 50 && qBlue(c) > qRed(c) + 15 && qBlue(c) > qGreen(c) + 15;
}
// The line profile's texts (0xE1FFE1).
bool ProfileText(QRgb c)
{
    return qGreen(c) > 140 && qRed(c) > 110 && qBlue(c) > 110 && qGreen(c) >= qBlue(c);
}

} // namespace

TEST_F(ChartsRead, TheTransferEditorsAxisReadsOnBlackAndItsEndNumberShowsOnce)
{
    ClickTab(1);
    QPushButton* open = window->GetMPRManager()->GetMPRWidget()->m_pTFButton;
    ASSERT_TRUE(open && open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, open->rect().center());
    Settle(300);
    TransferFunctionsDialog* editor = window->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor && editor->isVisible());
    auto* presets = editor->findChild<QTableWidget*>(QStringLiteral("PresetList"));
    ASSERT_TRUE(presets);
    // The Default preset: its last opacity point stands at the axis's right end.
    const QRect row = presets->visualItemRect(presets->item(0, 0));
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    Settle(200);
    QWidget* chart = editor->findChild<QWidget*>(QStringLiteral("TransferWidget"));
    ASSERT_TRUE(chart);
    const QImage im = Grab(chart);
    Keep(im, QStringLiteral("charts-transfer-editor"));
    const int T = editor->m_rcOpacity.top(), B = editor->m_rcOpacity.bottom(), W = im.width();
    // The grid's numbers half way down the chart, light on the black.
    EXPECT_GT(InkPixels(im, Readable, QRect(0, T + 10, W, B - T - 20)), 150) << "the axis numbers read";
    // Under the colour bar at the right end only the end point's own number.
    EXPECT_EQ(InkPixels(im, BluishText, QRect(W - 50, T + 2, 44, 16)), 0) << "the end number a second time";
    editor->hide();
    Settle();
}

TEST_F(ChartsRead, AFlatLineProfileLabelsEachValueLineWithItsOwnNumber)
{
    ClickTab(1);
    MPRAxialView* axial = window->GetMPRManager()->GetMPRWidget()->GetAxialView();
    // Air in the slice's corner, outside the scanned cylinder.
    const QRect slice = axial->SliceScreenRect() & axial->rect();
    const QPoint from(slice.left() + slice.width() / 20, slice.top() + slice.height() / 20);
    const QPoint to(slice.left() + slice.width() / 8, slice.top() + slice.height() / 20);
    const gfx::Font* font = app.m_pResources.font(ResourceTable::LargeFont);
    ASSERT_TRUE(font);
    int readsTheValue = -1;
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<solvaneDialogs::LineProfileDialog*>(modal)) {
            Settle(200);
            const QImage im = Grab(dialog->m_pGraphWidget);
            Keep(im, QStringLiteral("charts-flat-profile"));
            shown = InkPixels(im, ProfileText, QRect(0, 0, 50, im.height())) > 100;
            // The eight value lines, 30 px from the top to 30 from the foot;
            // how many of them read the air's -1000.
            readsTheValue = 0;
            const int bottom = dialog->m_rcClient.bottom() - 30;
            for (int i = 0; i < 8; ++i) {
                const int y = 30 + (bottom - 30) * i / 7;
                const solvane::test::Match m =
                    FindText(im, QRect(0, y - 12, 50, 24), QStringLiteral("-1000"), font->qfont(), ProfileText);
                readsTheValue += m.found > 0.85 && m.extra < 0.3;
            }
        }
        modal->close();
    });
    Buttons().m_pBtnLineProfile->click();
    Settle();
    Click(axial, from);
    Click(axial, to);
    Settle();
    ASSERT_TRUE(shown) << "the profile's window with its axis";
    EXPECT_EQ(readsTheValue, 1) << "value lines reading -1000";
}
