#include "DB/Framework/AddFixtureDialogForm.h"

#include "DB/Framework/ToothChart.h"
#include "Settings/StyleSheetUI.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

const char kPanelSheet[] =
    "QWidget#AddFixtureWidget { background-color: rgb(52, 58, 66);"
    " background-image: url(\":/solvaneViewer/Resources/ImplantDialog/implantPannel.png\"); }"
    "QLabel { color: rgb(220, 226, 232); font: 9pt \"Verdana\"; background: transparent; }";

const char kComboSheet[] =
    "QComboBox { border: 0; color: rgb(230, 234, 238); font: 8pt \"Verdana\"; padding-left: 4px;"
    " background-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox.png\"); }"
    "QComboBox:hover { background-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox_Over.png\"); }"
    "QComboBox:on { background-image: url(\":/solvaneViewer/Resources/ImplantDialog/Implant_ComboBox_Pressed.png\"); }"
    "QComboBox::drop-down { border: 0; width: 14px; }"
    "QComboBox QAbstractItemView { background-color: rgb(52, 58, 66); color: rgb(230, 234, 238);"
    " selection-background-color: rgb(90, 166, 219); }";

// The lists stand right of their captions; the panel's dots mark the rows.
constexpr int kListX = 134;
constexpr int kCaptionX = 68;

QComboBox* Combo(QWidget* parent, const char* name, int y)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(kListX, y, 96, 16);
    c->setStyleSheet(QLatin1String(kComboSheet));
    return c;
}

QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// One chart page: the upper row 2..15 and the lower row 31..18, buttons in
// grid row 0 and labels in row 1.
void BuildChart(QWidget* page, QWidget*& upperHost, QGridLayout*& upper, QWidget*& lowerHost,
                QGridLayout*& lower, std::array<QPushButton*, 28>& buttons, std::array<QLabel*, 28>& labels,
                const QString& buttonPrefix, const QString& labelPrefix, const QString& upperWord,
                const QString& lowerWord, bool looks)
{
    upperHost = new QWidget(page);
    upperHost->setGeometry(20, 20, 631, 100);
    upper = new QGridLayout(upperHost);
    upper->setContentsMargins(0, 0, 0, 0);
    lowerHost = new QWidget(page);
    lowerHost->setGeometry(20, 130, 631, 100);
    lower = new QGridLayout(lowerHost);
    lower->setContentsMargins(0, 0, 0, 0);
    for (int id = 0; id < ToothChart::kTeeth; ++id) {
        const int tooth = ToothChart::ToothOfId(id);
        const bool up = ToothChart::IsUpper(id);
        const int column = ToothChart::GridColumn(id);
        auto* b = new QPushButton(up ? upperHost : lowerHost);
        b->setObjectName(buttonPrefix + (up ? upperWord : lowerWord) + Two(tooth) + QStringLiteral("PushButton"));
        b->setFixedSize(40, 73);
        b->setCheckable(true);
        if (looks)
            b->setStyleSheet(ToothChart::ButtonStyleSheet(tooth, false));
        // The lower labels are named by column, 18 at the left.
        auto* l = new QLabel(up ? upperHost : lowerHost);
        l->setObjectName(labelPrefix + (up ? upperWord : lowerWord) + Two(up ? tooth : 18 + column)
                         + QStringLiteral("Label"));
        l->setAlignment(Qt::AlignCenter);
        (up ? upper : lower)->addWidget(b, 0, column);
        (up ? upper : lower)->addWidget(l, 1, column);
        buttons[size_t(id)] = b;
        labels[size_t(id)] = l;
    }
}

} // namespace

void Ui_AddFixtureDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AddFixtureDialog"));
    dialog->setFixedSize(1000, 380);

    AddFixtureWidget = new QWidget(dialog);
    AddFixtureWidget->setObjectName(QStringLiteral("AddFixtureWidget"));
    AddFixtureWidget->setGeometry(0, 0, 1000, 380);
    AddFixtureWidget->setAttribute(Qt::WA_StyledBackground);
    AddFixtureWidget->setStyleSheet(QLatin1String(kPanelSheet));

    Button_OK = new QPushButton(AddFixtureWidget);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(410, 340, 102, 28);
    Button_OK->setStyleSheet(StyleSheetUI::WordButtonSheet()); // the word is the translated text
    Button_Cancel = new QPushButton(AddFixtureWidget);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setGeometry(540, 340, 102, 28);
    Button_Cancel->setStyleSheet(StyleSheetUI::WordButtonSheet());

    radioButton = new QRadioButton(AddFixtureWidget);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setGeometry(150, 180, 20, 20);
    radioButton->setStyleSheet(QStringLiteral(
        "QRadioButton::indicator { width: 20px; height: 20px; image: url(\":/solvaneViewer/Resources/ImplantDialog/"
        "Switch_Off.png\"); } QRadioButton::indicator:checked { image: url(\":/solvaneViewer/Resources/"
        "ImplantDialog/Switch_On.png\"); }"));
    radioButton->setChecked(true);

    cboCompany_f = Combo(AddFixtureWidget, "cboCompany_f", 56);
    cboProduct_f = Combo(AddFixtureWidget, "cboProduct_f", 78);
    cboPlatform_f = Combo(AddFixtureWidget, "cboPlatform_f", 100);
    cboBody_f = Combo(AddFixtureWidget, "cboBody_f", 122);
    cboLength_f = Combo(AddFixtureWidget, "cboLength_f", 144);
    for (size_t i = 0; i < fixtureCaption.size(); ++i) {
        auto* l = new QLabel(AddFixtureWidget);
        l->setObjectName(QStringLiteral("fixtureCaption%1").arg(i));
        l->setGeometry(kCaptionX, 54 + 22 * int(i), kListX - kCaptionX - 2, 20);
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
    stackedWidget->addWidget(FixturePage);
    stackedWidget->addWidget(AbutmentPage);

    BuildChart(FixturePage, layoutWidget1, gridLayout, layoutWidget, gridLayout_2, toothButton, toothLabel,
               QStringLiteral("ImplantEdit"), QStringLiteral("ImplantEdit"), QStringLiteral("Maxillary"),
               QStringLiteral("Mandibular"), true);
    layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    BuildChart(AbutmentPage, layoutWidget_3, gridLayout_4, layoutWidget_2, gridLayout_3, abutmentToothButton,
               abutmentToothLabel, QStringLiteral("AbutementEdit"), QStringLiteral("AbutmentEdit"),
               QStringLiteral("Maxillary"), QStringLiteral("Mandibular"), false);
    layoutWidget_2->setObjectName(QStringLiteral("layoutWidget_2"));
    layoutWidget_3->setObjectName(QStringLiteral("layoutWidget_3"));
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));

    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_AddFixtureDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("AddFixtureDialog", "Add Fixture"));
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
        const QString number = ToothChart::LabelText(id, QStringLiteral("UNS"));
        toothLabel[size_t(id)]->setText(number);
        abutmentToothLabel[size_t(id)]->setText(number);
    }
}
