/*
 * Checks the about box's texts, its fixed geometry, its button's style and images, and how its
 * modal run ends, first directly and then through the settings dialog. Each test builds its own
 * dialogs, so no state passes between them. The modal tests arm a timer first, because exec()
 * blocks and only a callback inside its event loop can close the box.
 */
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "Dialogs/AboutDialog.h"
#include "Dialogs/SettingDialog.h"

namespace {

// The labels hold rich text. Passing it through a document drops the markup, so the tests compare
// only what a reader sees.
QString Plain(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText().trimmed();
}

TEST(AboutDialog, ShowsTheProgramItsVersionAndItsRelease)
{
    AboutDialog dialog;
    const AboutDialogForm& ui = dialog.form();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("AboutDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(Plain(ui.label), QStringLiteral("solvaneViewer"));
    EXPECT_EQ(Plain(ui.label_2), QStringLiteral("version ") + QStringLiteral(SOLVANE_VERSION));
    // The release is the first two parts of the version: "2.5.1" would give "2.5". value() returns
    // an empty string for a missing part instead of failing.
    const QStringList v = QStringLiteral(SOLVANE_VERSION).split(QLatin1Char('.'));
    EXPECT_EQ(Plain(ui.label_3), QStringLiteral("Evaluation release ") + v.value(0) + QLatin1Char('.') + v.value(1));
    EXPECT_EQ(ui.Btn_OK->text(), QStringLiteral("OK"));
    // Font sizes live in the markup, so these checks read the raw text, not Plain().
    EXPECT_TRUE(ui.label->text().contains(QStringLiteral("font-size:14pt")));
    EXPECT_TRUE(ui.label_2->text().contains(QStringLiteral("font-size:10pt")));
}

TEST(AboutDialog, ContentSitsInAFixedGridThatResizingLeavesAlone)
{
    AboutDialog dialog;
    const AboutDialogForm& ui = dialog.form();
    EXPECT_EQ(dialog.size(), QSize(420, 200));
    EXPECT_EQ(ui.gridLayoutWidget->geometry(), QRect(10, 10, 401, 171));
    // With no layout on the dialog itself, nothing moves the grid's container when the dialog is
    // resized.
    EXPECT_EQ(dialog.layout(), nullptr);
    EXPECT_EQ(ui.gridLayout->spacing(), 6);
    EXPECT_EQ(ui.gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    struct Cell
    {
        QWidget* widget;
        int row, column, columnSpan;
    };
    // The third label spans columns 0 and 1, which leaves column 2 to the button one row below.
    const Cell cells[] = {
        {ui.label, 0, 0, 1},
        {ui.label_2, 0, 1, 1},
        {ui.label_3, 1, 0, 2},
        {ui.Btn_OK, 2, 2, 1},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        EXPECT_EQ(c.widget->parentWidget(), ui.gridLayoutWidget);
        // getItemPosition writes nothing for an index of -1, so a widget that is not in the grid
        // keeps these values and fails the checks below.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(c.widget), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(rowSpan, 1);
        EXPECT_EQ(columnSpan, c.columnSpan);
    }

    dialog.show();
    // Taken after show(), once the layout has placed the button; before that the geometry would be
    // no fair baseline.
    const QRect okBefore = ui.Btn_OK->geometry();
    dialog.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(ui.gridLayoutWidget->geometry(), QRect(10, 10, 401, 171));
    EXPECT_EQ(ui.Btn_OK->geometry(), okBefore);
}

TEST(AboutDialog, OkButtonIsTheStyledDialogButtonAndItsImagesExist)
{
    AboutDialog dialog;
    const QString sheet = dialog.form().Btn_OK->styleSheet();
    const QString images[] = {
        QStringLiteral(":/solvaneViewer/Resources/Common/button102x28_nor.png"),
        QStringLiteral(":/solvaneViewer/Resources/Common/button102x28_over.png"),
        QStringLiteral(":/solvaneViewer/Resources/Common/button102x28_pressed.png"),
        QStringLiteral(":/solvaneViewer/Resources/Setting/Btn75x24_Disabled.png"),
    };
    for (const QString& image : images) {
        EXPECT_TRUE(sheet.contains(image)) << image.toStdString();
        // A style sheet that names a missing image does not fail by itself, so each path is also
        // loaded from the resources.
        EXPECT_FALSE(QPixmap(image).isNull()) << image.toStdString();
    }
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.form().Btn_OK->size(), QSize(102, 28));
}

// OK, Escape and the window's close all end the modal run as a rejection.
TEST(AboutDialog, EveryWayOutEndsTheModalRunAsRejected)
{
    // Each entry leaves the dialog in one way; the trace number below is its index, so 1 means
    // Escape.
    const std::function<void(AboutDialog&)> ways[] = {
        [](AboutDialog& d) { d.form().Btn_OK->click(); },
        [](AboutDialog& d) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
        },
        [](AboutDialog& d) { d.close(); },
    };
    int way = 0;
    for (const auto& leave : ways) {
        SCOPED_TRACE(way++);
        AboutDialog dialog;
        bool fired = false;
        // Armed before exec() so that it fires inside the modal loop. With the dialog as context,
        // the callback is dropped if the dialog is destroyed first.
        QTimer::singleShot(50, &dialog, [&] {
            fired = true;
            leave(dialog);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        // Shows that the run lasted until the chosen way out was taken, and did not end early with
        // the same result.
        EXPECT_TRUE(fired);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace

TEST(AboutDialog, SettingsAboutButtonShowsItModally)
{
    // The settings dialog is never shown; click() works on a hidden button as long as it is
    // enabled.
    SettingDialog settings;
    bool shown = false;
    int ticks = 0;
    QTimer poll;
    // Looks for the modal box until it shows; never leaves a modal run hanging.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            about->reject();
        } else if (++ticks > 200) {
            // Reached on the 201st miss, about 5 seconds at 25 ms a tick. It rejects about boxes
            // even if they are not the active modal widget, and shown stays false, so the test
            // fails.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<AboutDialog*>(w))
                    d->reject();
        }
    });
    // Polling has to start before the click, which does not return while a modal box is running.
    poll.start(25);
    settings.ui.m_pBtnAbout->click();
    poll.stop();
    EXPECT_TRUE(shown);
}
