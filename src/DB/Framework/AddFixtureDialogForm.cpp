/*
 * Builds the dialog's widget tree in code with fixed pixel geometry: a styled panel, the fixture
 * and abutment lists, two action buttons and a stack of two tooth charts. setupUi creates the
 * widgets and stores their pointers in the form; BuildChart fills one page, FitChartHosts then
 * sizes its rows from the real font height, and retranslateUi puts in the texts near the end. The
 * panel's style sheet reaches widgets only through their parents, so a page has to hang in the
 * tree before its chart is measured.
 */
#include "DB/Framework/AddFixtureDialogForm.h"

#include "DB/Framework/ToothChart.h"
#include "Settings/StyleSheetUI.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>

namespace {

// Set on the panel and passed down to its children. The picture rule is tied to the object name
// AddFixtureWidget, so it paints the panel alone; renaming that widget would lose the picture
// while the plain colours stay.
const char kPanelSheet[] =
    "QWidget { background-color: rgb(30, 34, 45); font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94); }"
    "QWidget#AddFixtureWidget {"
    " background-image: url(\":/solvaneViewer/Resources/ImplantDialog/implantPannel.png\"); }"
    "QLabel { font: 75 10pt \"Helvetica\"; color: rgb(255, 255, 255); }";

// The 96 by 16 size repeats the one Combo sets in code, so both have to change together. Rows of
// the opened list have their own height, at least 28 pixels.
const char kComboSheet[] =
    "QComboBox { border-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox.png\");"
    " background-color: rgb(23, 30, 37); background-repeat: repeat-x; font: 7pt \"helvetica\"; color: #bbbbbb;"
    " min-height: 16px; max-height: 16px; min-width: 96px; max-width: 96px; border: 0;"
    // A plain list pop-up: the menu-like one draws its rows with the box's own
    // ground and grey text, not with the item rules below.
    " combobox-popup: 0; }"
    "QComboBox:hover { border-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox_Over.png\"); }"
    "QComboBox:pressed {"
    " border-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox_Pressed.png\"); }"
    "QComboBox::drop-down { border: 0; }"
    "QComboBox::down-arrow { image: url(\":/solvaneViewer/Resources/ImplantDialog/ArrowDownIcon.png\"); }"
    "QComboBox QAbstractItemView { background: #828f9d; border: 1px solid #000;"
    " selection-background-color: #6e7c89; font: 7pt \"Helvetica\"; color: white; outline: 0px; }"
    "QComboBox QAbstractItemView::item { font: 7pt \"Helvetica\"; color: white; min-height: 28px; border: 0; }";

const char kSwitchSheet[] =
    "QRadioButton { background-color: rgb(23, 30, 37); }"
    "QRadioButton::indicator { width: 13px; height: 13px; }"
    "QRadioButton::indicator:unchecked {"
    " image: url(\":/solvaneViewer/Resources/ImplantDialog/checkbox_Disabled.png\"); }"
    "QRadioButton::indicator:checked {"
    " image: url(\":/solvaneViewer/Resources/ImplantDialog/checkbox_Activation.png\"); }";

// The lists stand right of their captions; the panel's marks sit before the captions.
constexpr int kListX = 81;
constexpr int kCaptionX = 18;

QComboBox* Combo(QWidget* parent, const char* name, int y)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(kListX, y, 96, 16);
    c->setFixedSize(96, 16);
    c->setStyleSheet(QLatin1String(kComboSheet));
    return c;
}

// Two digits with a leading zero, for the object names: 2 gives 02, 18 stays 18.
QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Serves both as the buttons' fixed height and as the space FitChartHosts reserves for them, so
// the two cannot drift apart.
constexpr int kToothHeight = 73;
constexpr int kChartSpacing = 6;
constexpr int kUpperChartTop = 20;
constexpr int kChartGap = 9;

// One chart grid's host: spacing 6; an upper row keeps 5 pixels below it.
// Its height follows the numbers' font (FitChartHosts).
QGridLayout* ChartGrid(QWidget* page, bool upper, QWidget*& host)
{
    host = new QWidget(page);
    auto* grid = new QGridLayout(host);
    grid->setSpacing(kChartSpacing);
    grid->setContentsMargins(0, 0, 0, upper ? 5 : 0);
    return grid;
}

// The hosts are 101 pixels high, more when the numbers' font needs it: a
// face taller than the designer's would otherwise lose the numbers' lower part.
void FitChartHosts(QWidget* upperHost, QWidget* lowerHost, QLabel* number)
{
    constexpr int kHostHeight = 101;
    // A style sheet font takes effect when a widget is polished, normally at its first show.
    // Without this call the height could be read from the default font.
    number->ensurePolished(); // the panel sheet's font
    const int row = number->fontMetrics().height();
    // With a row of 17 pixels the upper sum is 73 + 6 + 17 + 5 = 101, so the minimum height just
    // holds; the lower one holds up to 22. A row of 24 gives 108 and 103, and the lower host then
    // starts at 20 + 108 + 9 = 137.
    const int upperHeight = std::max(kHostHeight, kToothHeight + kChartSpacing + row + 5);
    const int lowerHeight = std::max(kHostHeight, kToothHeight + kChartSpacing + row);
    upperHost->setGeometry(20, kUpperChartTop, 641, upperHeight);
    lowerHost->setGeometry(20, kUpperChartTop + upperHeight + kChartGap, 641, lowerHeight);
    for (QWidget* host : {upperHost, lowerHost})
        for (QLabel* l : host->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            l->setMaximumSize(40, std::max(20, row));
}

// One chart page: the upper row 2..15 and a lower row, buttons in grid row 0
// and labels in row 1. The fixture page's lower row runs 31..18 from the
// left; the abutment page's runs 18..31.
void BuildChart(QWidget* page, QWidget*& upperHost, QGridLayout*& upper, QWidget*& lowerHost,
                QGridLayout*& lower, std::array<QPushButton*, 28>& buttons, std::array<QLabel*, 28>& labels,
                bool abutmentPage)
{
    upper = ChartGrid(page, true, upperHost);
    lower = ChartGrid(page, false, lowerHost);
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        const int tooth = ToothChart::ToothOfId(id);
        const bool up = ToothChart::IsUpper(id);
        // Column 0 is at the left. On the abutment page tooth 18 goes to column 0 and 31 to column
        // 13; the fixture page's lower row runs the other way and takes its column from
        // ToothChart.
        const int column = up || !abutmentPage ? ToothChart::GridColumn(id) : tooth - 18;
        auto* b = new QPushButton(up ? upperHost : lowerHost);
        // The abutment page uses one button prefix for both rows, so only the number tells them
        // apart: tooth 18 is AbutementEditMaxillary18PushButton. A lookup by object name has to
        // use exactly this spelling.
        if (abutmentPage)
            b->setObjectName(QStringLiteral("AbutementEditMaxillary") + Two(tooth) + QStringLiteral("PushButton"));
        else
            b->setObjectName(QStringLiteral("ImplantEdit") + (up ? QStringLiteral("Maxillary") : QStringLiteral("Mandibular"))
                             + Two(tooth) + QStringLiteral("PushButton"));
        b->setFixedSize(40, kToothHeight);
        b->setCheckable(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // click the focused tooth.
        b->setAutoDefault(false);
        b->setStyleSheet(ToothChart::ButtonStyleSheet(tooth, abutmentPage));
        // On the fixture page tooth 31 stands in column 0, so its label's name ends in 18Label
        // while its button's name has 31. Pair a label with its button by tooth id, not by name.
        auto* l = new QLabel(up ? upperHost : lowerHost);
        // The fixture page's lower labels are named by column, 18 at the left.
        if (abutmentPage)
            l->setObjectName(QStringLiteral("AbutmentEditMandibular") + Two(tooth) + QStringLiteral("Label"));
        else
            l->setObjectName(QStringLiteral("ImplantEdit") + (up ? QStringLiteral("Maxillary") : QStringLiteral("Mandibular"))
                             + Two(up ? tooth : 18 + column) + QStringLiteral("Label"));
        l->setAlignment(Qt::AlignCenter);
        (up ? upper : lower)->addWidget(b, 0, column);
        (up ? upper : lower)->addWidget(l, 1, column);
        buttons[size_t(id)] = b;
        labels[size_t(id)] = l;
    }
    // Comes after the loop because it measures a label and limits the labels it finds in the
    // hosts. Only the font's height counts, so the texts can still be missing.
    FitChartHosts(upperHost, lowerHost, labels[0]);
}

} // namespace

void Ui_AddFixtureDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AddFixtureDialog"));
    dialog->setFixedSize(1000, 380);

    AddFixtureWidget = new QWidget(dialog);
    AddFixtureWidget->setObjectName(QStringLiteral("AddFixtureWidget"));
    // The size of its picture: 9 pixels below the dialog are cut off.
    AddFixtureWidget->setGeometry(0, 0, 1000, 389);
    AddFixtureWidget->setFixedSize(1000, 389);
    AddFixtureWidget->setAttribute(Qt::WA_StyledBackground);
    // Keeps the tooth columns in place in a right-to-left language, where a grid would otherwise
    // be mirrored.
    AddFixtureWidget->setLayoutDirection(Qt::LeftToRight);
    QPalette palette;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setBrush(g, r, QBrush(QColor(60, 76, 94)));
        for (QPalette::ColorRole r : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setBrush(g, r, QBrush(QColor(30, 34, 45)));
    }
    AddFixtureWidget->setPalette(palette);
    AddFixtureWidget->setStyleSheet(QLatin1String(kPanelSheet));

    Button_OK = new QPushButton(AddFixtureWidget);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(410, 340, 102, 28);
    Button_OK->setStyleSheet(StyleSheetUI::WordButtonSheet()); // the word is the translated text
    Button_Cancel = new QPushButton(AddFixtureWidget);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setGeometry(540, 340, 102, 28);
    Button_Cancel->setFixedSize(102, 28);
    Button_Cancel->setStyleSheet(StyleSheetUI::WordButtonSheet());

    radioButton = new QRadioButton(AddFixtureWidget);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setGeometry(150, 180, 31, 20);
    radioButton->setStyleSheet(QLatin1String(kSwitchSheet));
    // The button was made a few lines above, so no slot of the dialog can be connected yet and
    // none runs for this start state.
    radioButton->setChecked(true);

    cboCompany_f = Combo(AddFixtureWidget, "cboCompany_f", 56);
    cboProduct_f = Combo(AddFixtureWidget, "cboProduct_f", 78);
    cboPlatform_f = Combo(AddFixtureWidget, "cboPlatform_f", 100);
    cboBody_f = Combo(AddFixtureWidget, "cboBody_f", 122);
    cboLength_f = Combo(AddFixtureWidget, "cboLength_f", 144);
    for (size_t i = 0; i < fixtureCaption.size(); ++i) {
        auto* l = new QLabel(AddFixtureWidget);
        l->setObjectName(QStringLiteral("fixtureCaption%1").arg(i));
        // The caption is 81 - 18 - 3 = 60 pixels wide and ends 3 pixels before the list. Rows step
        // by 22 like the lists: caption 0, at 54 and 20 high, has the same middle, 64, as the
        // first list, at 56 and 16 high.
        l->setGeometry(kCaptionX, 54 + 22 * int(i), kListX - kCaptionX - 3, 20);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font: 8pt \"Verdana\";"));
        fixtureCaption[i] = l;
    }
    cboCompany_a = Combo(AddFixtureWidget, "cboCompany_a", 205);
    cboProduct_a = Combo(AddFixtureWidget, "cboProduct_a", 227);
    cboPlatform_a = Combo(AddFixtureWidget, "cboPlatform_a", 249);
    cboAngle_a = Combo(AddFixtureWidget, "cboAngle_a", 271);
    cboLength_a = Combo(AddFixtureWidget, "cboLength_a", 293);

    stackedWidget = new QStackedWidget(AddFixtureWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(260, 40, 671, 241);
    FixturePage = new QWidget();
    FixturePage->setObjectName(QStringLiteral("FixturePage"));
    AbutmentPage = new QWidget();
    AbutmentPage->setObjectName(QStringLiteral("AbutmentPage"));
    // Adding the pages gives them their parent, and with it the panel's sheet, before BuildChart
    // measures a label. The order also fixes the indexes: 0 for the fixture chart, 1 for the
    // abutment chart.
    stackedWidget->addWidget(FixturePage);
    stackedWidget->addWidget(AbutmentPage);

    BuildChart(FixturePage, layoutWidget1, gridLayout, layoutWidget, gridLayout_2, toothButton, toothLabel, false);
    layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    BuildChart(AbutmentPage, layoutWidget_3, gridLayout_4, layoutWidget_2, gridLayout_3, abutmentToothButton,
               abutmentToothLabel, true);
    layoutWidget_2->setObjectName(QStringLiteral("layoutWidget_2"));
    layoutWidget_3->setObjectName(QStringLiteral("layoutWidget_3"));
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));

    // Has to follow the creation of the widgets, since it uses the stored pointers without testing
    // them for null.
    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(0);
    // Finds children by object name, so it comes after they are named. It connects only slots
    // called on_object_signal.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_AddFixtureDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("AddFixtureDialog", "Add Fixture"));
    // The macro only marks the literals for the translation tools; the lookup happens in the loop,
    // where a variable alone would give the tools nothing to collect. The context name has to be
    // the same in both places.
    const char* captions[] = {QT_TRANSLATE_NOOP("AddFixtureDialog", "Maker"),
                              QT_TRANSLATE_NOOP("AddFixtureDialog", "Product"),
                              QT_TRANSLATE_NOOP("AddFixtureDialog", "Platform"),
                              QT_TRANSLATE_NOOP("AddFixtureDialog", "Body"),
                              QT_TRANSLATE_NOOP("AddFixtureDialog", "Length")};
    const char* tips[] = {QT_TRANSLATE_NOOP("AddFixtureDialog", "Maker of the fixture"),
                          QT_TRANSLATE_NOOP("AddFixtureDialog", "Product line"),
                          QT_TRANSLATE_NOOP("AddFixtureDialog", "Platform diameter in mm"),
                          QT_TRANSLATE_NOOP("AddFixtureDialog", "Body diameter in mm"),
                          QT_TRANSLATE_NOOP("AddFixtureDialog", "Fixture length in mm")};
    // Parallel to captions, tips and fixtureCaption: index 2 is the platform in all four. A row
    // added to one needs a row in the others.
    QComboBox* lists[] = {cboCompany_f, cboProduct_f, cboPlatform_f, cboBody_f, cboLength_f};
    for (size_t i = 0; i < fixtureCaption.size(); ++i) {
        fixtureCaption[i]->setText(QCoreApplication::translate("AddFixtureDialog", captions[i]));
        fixtureCaption[i]->setToolTip(QCoreApplication::translate("AddFixtureDialog", tips[i]));
        lists[i]->setToolTip(QCoreApplication::translate("AddFixtureDialog", tips[i]));
    }
    Button_OK->setText(QCoreApplication::translate("AddFixtureDialog", "OK"));
    Button_Cancel->setText(QCoreApplication::translate("AddFixtureDialog", "Cancel"));
    radioButton->setText(QString());
    cboCompany_a->setCurrentText(QString());
    cboCompany_f->setCurrentText(QString());
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        toothButton[size_t(id)]->setText(QString());
        abutmentToothButton[size_t(id)]->setText(QString());
        // Taken by id, so both pages show the same number for a tooth although their lower rows
        // run in opposite directions.
        const QString number = ToothChart::LabelText(id, QStringLiteral("UNS"));
        toothLabel[size_t(id)]->setText(number);
        abutmentToothLabel[size_t(id)]->setText(number);
    }
}
