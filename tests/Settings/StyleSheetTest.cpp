/*
 * Checks that the style sheets of the settings widgets name images that exist in the resources,
 * and that Qt draws widgets with the sizes and pixels those sheets ask for. The sheets come from
 * StyleSheetUI, from ViewComboBox and from ViewerMessageBox. Tests that measure a widget set the
 * sheet first, then call Settle, because size and look are settled only after the widget is shown
 * and its events have run.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "Settings/StyleSheetUI.h"
#include "Settings/ViewComboBox.h"
#include "Settings/ViewerMessageBox.h"

namespace {

// Finds the sheets through the meta-object, keyed by method name, so a new getter that is known to
// Qt's meta system is tested without a change here.
QMap<QString, QString> AllSheets(StyleSheetUI& ui)
{
    QMap<QString, QString> sheets;
    const QMetaObject* mo = ui.metaObject();
    // Starting at methodOffset() leaves out the methods inherited from the base class.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // The call below passes no arguments and expects a QString back, so any other signature is
        // passed over.
        if (m.parameterCount() != 0 || m.returnType() != QMetaType::QString)
            continue;
        QString sheet;
        m.invoke(&ui, Qt::DirectConnection, Q_RETURN_ARG(QString, sheet));
        sheets.insert(QString::fromLatin1(m.name()), sheet);
    }
    return sheets;
}

QStringList ImagesOf(const QString& sheet)
{
    // The match is lazy but must end in .png, an optional quote and a closing parenthesis, so a
    // name such as "fixture (2).png" is captured whole.
    static const QRegularExpression url(QStringLiteral("url\\(\"?(:/.*?\\.png)\"?\\)"));
    QStringList images;
    auto it = url.globalMatch(sheet);
    while (it.hasNext())
        images.append(it.next().captured(1));
    return images;
}

// Shows a widget until its style is applied and its layout done.
void Settle(QWidget& w)
{
    w.show();
    // Handling one event can post others, such as layout requests, hence several rounds.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(StyleSheetUI, EveryNamedImageIsCompiledIn)
{
    StyleSheetUI ui;
    QMap<QString, QString> sheets = AllSheets(ui);
    // Without this floor, a lookup that finds no getters would let the loop below pass with next
    // to nothing checked.
    ASSERT_GT(sheets.size(), 80);
    ViewComboBox combo;
    combo.SetImplantStyle();
    sheets.insert(QStringLiteral("ViewComboBox"), combo.styleSheet());
    sheets.insert(QStringLiteral("ViewerMessageBox"), ViewerMessageBox::LightStyle());
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it) {
        const QStringList images = ImagesOf(it.value());
        EXPECT_FALSE(images.isEmpty()) << it.key().toStdString();
        for (const QString& image : images)
            EXPECT_TRUE(QFile::exists(image)) << it.key().toStdString() << " " << image.toStdString();
    }
}

TEST(StyleSheetUI, ImageButtonsKeepTheirSize)
{
    StyleSheetUI ui;
    QWidget panel;
    QPushButton fixed(QStringLiteral(""), &panel);
    fixed.setStyleSheet(ui.GetNeuralStyle());
    QPushButton slideIn(&panel);
    slideIn.setStyleSheet(ui.GetAnnotationArrowStyle());
    slideIn.resize(200, 200);
    Settle(panel);
    fixed.adjustSize();
    EXPECT_EQ(fixed.size(), QSize(41, 41));
    // The button was resized to 200 by 200, so a size of at most 49 can only come from the sheet.
    // The minimum of zero below leaves it free to shrink further.
    EXPECT_LE(slideIn.width(), 49);
    EXPECT_LE(slideIn.height(), 49);
    EXPECT_EQ(slideIn.minimumSize(), QSize(0, 0));
}

TEST(StyledBoxes, MessageBoxButtonsTakeTheSheetSizes)
{
    struct Case
    {
        const char* name;
        QString sheet;
        QSize size;
    };
    StyleSheetUI ui;
    const Case cases[] = {{"light", ViewerMessageBox::LightStyle(), QSize(75, 24)},
                          {"dark", ui.GetMessageBoxStyle(), QSize(91, 23)}};
    for (const Case& c : cases) {
        QMessageBox box;
        box.setStyleSheet(c.sheet);
        box.setText(QStringLiteral("Delete the image?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        Settle(box);
        ASSERT_EQ(box.buttons().size(), 3);
        for (QAbstractButton* b : box.buttons())
            EXPECT_EQ(b->size(), c.size) << c.name;
        box.hide();
    }
    // A box built without any styling call must already carry the light sheet.
    ViewerMessageBox plain;
    EXPECT_EQ(plain.styleSheet(), ViewerMessageBox::LightStyle());
}

TEST(StyledBoxes, ComboBoxIsPlainUntilStyled)
{
    QWidget panel;
    ViewComboBox combo(&panel);
    combo.addItems({QStringLiteral("0.5"), QStringLiteral("1.0")});
    EXPECT_TRUE(combo.styleSheet().isEmpty());

    combo.SetImplantStyle();
    Settle(panel);
    EXPECT_EQ(combo.size(), QSize(70, 20));
    EXPECT_TRUE(combo.styleSheet().contains(QStringLiteral("Implant/ComboboxA.png")));

    combo.SetPlainStyle();
    EXPECT_FALSE(combo.styleSheet().contains(QStringLiteral("Implant/ComboboxA")));
    EXPECT_TRUE(combo.styleSheet().contains(QStringLiteral("border-radius: 5px")));
}

// A path that the style sheet parser cannot read makes no call fail, the image is just not drawn.
// The test therefore compares drawn pixels with the image itself.
TEST(StyleSheetUI, ImagesWithBlanksAndParenthesesAreDrawn)
{
    StyleSheetUI ui;
    struct Case
    {
        const char* name;
        QString sheet;
        QString image;
        bool label;
    };
    const Case cases[] = {
        {"blanks", ui.Get2DMeasureGroupStyle(),
         QStringLiteral(":/solvaneViewer/Resources/MainTool/Main Icon/2DMeasure Group_Normal.png"), false},
        {"parentheses", ui.GetAbutmentFixturePanelStyle(),
         QStringLiteral(":/solvaneViewer/Resources/Implant/AbutmentComboBox/Abutment_Pannel_fixture (2).png"), true},
    };
    for (const Case& c : cases) {
        // Both pictures are brought to one format without alpha, so that pixel() compares colours
        // alone.
        const QImage expected = QImage(c.image).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << c.name;
        QWidget holder;
        // The holder owns the widget as its Qt parent and deletes it at the end of the round.
        QWidget* w = c.label ? static_cast<QWidget*>(new QLabel(&holder)) : new QPushButton(&holder);
        w->setStyleSheet(c.sheet);
        Settle(holder);
        w->adjustSize();
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), expected.size()) << c.name;
        const QPoint centre(expected.width() / 2, expected.height() / 2);
        EXPECT_EQ(shot.pixel(centre), expected.pixel(centre)) << c.name;
        EXPECT_EQ(shot.pixel(3, 3), expected.pixel(3, 3)) << c.name;
    }
}
