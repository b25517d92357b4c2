// The add-fixture dialog's five lists, opened from the 3D tool box on the
// sample study in English and in Korean: each pop-up, as the screen shows it,
// draws every item's text so that it can be read on its row.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <map>

#include "DB/Framework/AddFixtureDialog.h"
#include "SampleWindow.h"
#include "fixtures/TextLayout.h"

namespace {

using namespace sessiontest;

// Relative luminance as WCAG defines it, 0 for black and 1 for white; alpha plays no part.
double Luminance(QRgb c)
{
    // Undoes the sRGB curve for one channel. 0.03928 * 255 is about 10.02, so values 0 to 10 take
    // the straight part and 11 to 255 the power.
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// The order of the two colours does not matter, as the lighter one always goes on top. Equal
// colours give 1; black and white give (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What one row of a pop-up shows: its ground (the commonest colour) and the
// box of the pixels that stand out from it by a contrast of 2 or more.
struct Row
{
    QRgb ground = 0;
    QRect ink;
    int inkPixels = 0;
};

// Needs two passes, since no pixel can be judged until the ground is known. r must lie inside the
// shot and hold at least one pixel, as the ground is picked from the counted colours.
Row ReadRow(const QImage& shot, const QRect& r)
{
    Row row;
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000u];
    // On a tie the first colour in the map's order, the lowest value, becomes the ground.
    row.ground = std::max_element(counts.begin(), counts.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; })
                     ->first;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Contrast(shot.pixel(x, y), row.ground) >= 2.0) {
                // The box starts null, so the first pixel that stands out sets it and later ones
                // widen it.
                row.ink |= QRect(x, y, 1, 1);
                ++row.inkPixels;
            }
    return row;
}

class AddFixtureLists : public SampleWindow
{
};

TEST_F(AddFixtureLists, PopupsShowTheirItemsReadably)
{
    for (const bool korean : {false, true}) {
        SCOPED_TRACE(korean ? "Korean" : "English");
        // Lives for one pass of the loop, so the Korean set-up lasts until that pass has made its
        // checks.
        std::unique_ptr<texttest::Korean> ko;
        if (korean) {
            ko = std::make_unique<texttest::Korean>();
            ASSERT_TRUE(ko->Loaded());
        }
        QStringList faults;
        int listsOpened = 0;
        // Set up before the click further down that opens the dialog. Faults are gathered here and
        // checked after it closes, so one bad row does not hide the others.
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<AddFixtureDialog*>(modal);
            // Another modal is closed unread; listsOpened then stays 0 and the count check fails.
            if (!dialog) {
                modal->close();
                return;
            }
            const char* names[] = {"Maker", "Product", "Platform", "Body", "Length"};
            QComboBox* lists[] = {dialog->ui.cboCompany_f, dialog->ui.cboProduct_f, dialog->ui.cboPlatform_f,
                                  dialog->ui.cboBody_f, dialog->ui.cboLength_f};
            for (int i = 0; i < 5; ++i) {
                QComboBox* list = lists[i];
                Click(list, list->rect().center());
                Settle(150);
                QAbstractItemView* view = list->view();
                QWidget* popup = view->window();
                if (!popup->isVisible() || list->count() == 0) {
                    faults << QStringLiteral("%1: no pop-up with items").arg(names[i]);
                    continue;
                }
                ++listsOpened;
                // Taken from the screen, not rendered from the widget, so it holds what is really
                // displayed. Its origin is the popup's top left corner.
                const QImage shot = popup->screen()
                                        ->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height())
                                        .toImage()
                                        .convertToFormat(QImage::Format_RGB32);
                const QFontMetrics fm(view->font());
                for (int item = 0; item < list->count(); ++item) {
                    const QRect local = view->visualRect(list->model()->index(item, 0));
                    // visualRect answers in viewport coordinates, the shot is in the popup's; the
                    // clip keeps the pixel reads inside the image.
                    const QRect r = QRect(view->viewport()->mapTo(popup, local.topLeft()), local.size()) & shot.rect();
                    const Row row = ReadRow(shot, r);
                    const QString text = list->itemText(item);
                    // A text of 10 characters measuring 60 pixels needs at least 20 pixels
                    // standing out, in a box at least 30 wide.
                    const int width = fm.horizontalAdvance(text);
                    // Glyphs of about the text's width stand out from the row.
                    if (row.inkPixels < 2 * text.size() || row.ink.width() < width / 2)
                        faults << QStringLiteral("%1, item \"%2\": %3 pixels stand out over %4 of its %5 pixels' width")
                                      .arg(names[i], text)
                                      .arg(row.inkPixels)
                                      .arg(row.ink.width())
                                      .arg(width);
                }
                // Must come before Escape, while the pop-up is still open over the dialog.
                const QString shots = qEnvironmentVariable("SOLVANE_SHOTS_DIR");
                if (!shots.isEmpty()) {
                    const QRect around = dialog->frameGeometry().united(popup->geometry());
                    popup->screen()
                        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                        .save(QDir(shots).filePath(QStringLiteral("add-fixture-list-%1-%2.png")
                                                       .arg(korean ? "ko" : "en", QString::fromLatin1(names[i]))));
                }
                // Closes this pop-up so that the next click reaches the next combo box.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(view, &escape);
                Settle(60);
            }
            dialog->ui.Button_Cancel->click();
        });
        Panel()->m_pAddImplantButton->click();
        Settle(100);
        // Also catches a dialog that never opened, which would leave the fault list empty.
        EXPECT_EQ(listsOpened, 5);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
}

} // namespace
