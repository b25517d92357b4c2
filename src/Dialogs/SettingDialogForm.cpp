/*
 * Builds the settings dialog's widgets in code and gives them their look and their words. setupUi
 * creates the widgets, stores them in the members of Ui_SettingDialog and ends by calling
 * retranslateUi, which writes through those pointers and so must not run before them. The helpers
 * in the unnamed namespace supply style sheets, fonts and named widgets; many sheets select by
 * object name, so a name passed to Make matters as much as the pointer. Four pages share one stack
 * beside the page list, above a row of buttons. No signal is connected and no combo box gets items
 * here; that is left to the dialog.
 */
#include "Dialogs/SettingDialogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextEdit>

#include "Settings/SheetCombo.h"
#include "Settings/StyleSheetUI.h"

namespace {

// Two opaque background tones: kPage lies behind the frames, and the slightly darker kPanel fills
// the frames, the page list and the Shortcuts page.
const QString kPage = QStringLiteral("rgba(30, 37, 45, 255)");
const QString kPanel = QStringLiteral("rgba(23, 30, 37, 255)");

// The # selector matches one object name, so the colour stays on that widget and does not spread
// to its children. Renaming a widget without changing the name given here loses its background.
QString Background(const QString& name, const QString& colour)
{
    return QStringLiteral("#%1{background-color: %2;}").arg(name, colour);
}

// The width is that of the content alone; the 5-pixel left padding comes on top. A width of 120
// therefore gives a combo box 125 pixels wide, the size setupUi fixes for m_cboMPRThickness and
// m_cboToothNum.
QString ComboSheet(int width, const QString& normal, const QString& over, const QString& pressed)
{
    // The number fills both %1 places first; the three-string arg then takes %2, %3 and %4 in one
    // pass. Markers added later must keep this numbering, because arg fills the lowest ones left.
    return QStringLiteral(
               "QComboBox{background-color:#3a3a3a;background-image:url(%2);background-repeat:repeat-x;"
               "padding-left:5px;font:8pt \"helvetica\";color:white;color:#bbbbbb;min-height:16px;max-height:16px;"
               "min-width:%1px;max-width:%1px;border:0;}\n"
               "QComboBox:hover{background-image:url(%3);}\n"
               "QComboBox:pressed{background-image:url(%4);}\n"
               "QComboBox::drop-down{border:0;}\n"
               "QComboBox::down-arrow{image:url(:/solvaneViewer/Resources/Panorama/AbutmentComboBox/ArrowDownIcon.png);}\n"
               "QComboBox QAbstractItemView{background:#828f9d;border:1px solid #000;selection-background-color:#6e7c89;"
               "font:7pt \"Verdana\";color:white;outline:0px;}\n"
               "QComboBox QAbstractItemView::item{font:7pt \"Verdana\";color:white;min-height:28px;border:0;}")
        .arg(width)
        .arg(normal, over, pressed);
}

QString WideComboSheet()
{
    const QString folder = QStringLiteral(":/solvaneViewer/Resources/Setting/");
    return ComboSheet(120, folder + QStringLiteral("setting_ComboBox120x16_Nor.png"),
                      folder + QStringLiteral("setting_ComboBox120x16_Over.png"),
                      folder + QStringLiteral("setting_ComboBox120x16_Pressed.png"));
}

// The 72-pixel variant (67 plus 5 of padding) for the slice grid. Its normal face lies in the
// Setting folder, while the hover and pressed faces come from the Panorama folder, so both folders
// must stay in the resources.
QString NarrowComboSheet()
{
    const QString abut = QStringLiteral(":/solvaneViewer/Resources/Panorama/AbutmentComboBox/");
    return ComboSheet(67, QStringLiteral(":/solvaneViewer/Resources/Setting/setting_ComboBox67x16_Nor.png"),
                      abut + QStringLiteral("Abutment_ComboBox_Over.png"),
                      abut + QStringLiteral("Abutment_ComboBox_Pressed.png"));
}

// The hover rule sets image, not background-image, so its picture is drawn over the unchecked face
// instead of replacing it. A checked box has no hover rule and looks the same under the pointer.
QString CheckSheet()
{
    return QStringLiteral(
        "QCheckBox{spacing:5px;}\n"
        "QCheckBox::indicator{width:13px;height:13px;}\n"
        "QCheckBox::indicator:unchecked{background-image:url(:/solvaneViewer/Resources/Setting/Checkbox.png);}\n"
        "QCheckBox::indicator:unchecked:hover{image:url(:/images/checkbox_unchecked_hover.png);}\n"
        "QCheckBox::indicator:checked{background-image:url(:/solvaneViewer/Resources/Setting/CheckBox_Pressed.png);}");
}

// The argument is the class name used as the selector, so it must match the widget that gets the
// sheet: QLineEdit for name and phone, QTextEdit for the address.
QString EditSheet(const char* cls)
{
    return QStringLiteral("%1{border:2px solid gray;border-radius:1px;padding:0 8px;background:black;"
                          "selection-background-color:darkgray;font:bold 9pt \"Verdana\";color:white;}")
        .arg(QLatin1String(cls));
}

// The last rule wins among equally specific ones, so a checked button keeps the pressed face even
// while the pointer is over it. Moving :checked above :hover would hide the selection during
// hovering. The :checked face needs a checkable button, which this sheet cannot make.
QString KeyButtonSheet(const QString& family)
{
    const QString folder = QStringLiteral(":/solvaneViewer/Resources/Setting/91x23button/");
    const QString size = QStringLiteral("border:0;min-width:91px;max-width:91px;min-height:23px;max-height:23px;");
    // 8 pt, not 9: "Ctrl+Shift+M" did not fit the 91-pixel face.
    return QStringLiteral("QPushButton{%1font:bold 8pt \"%3\";color:white;background-image:url(%2%4);}\n"
                          "QPushButton:hover{%1background-image:url(%2%5);}\n"
                          "QPushButton:pressed{%1background-image:url(%2%6);}\n"
                          "QPushButton:checked{%1background-image:url(%2%6);}")
        .arg(size, folder, family, QStringLiteral("91x23 button.png"), QStringLiteral("91x23 button_Over.png"),
             QStringLiteral("91x23 button_Pressed.png"));
}

// The stem picks three files: "View" gives View.png, View_Over.png and View_Pressed.png. Disabled
// buttons reuse the normal picture, and checked ones the pressed picture.
QString PictureSheet(const QString& stem)
{
    const QString folder = QStringLiteral(":/solvaneViewer/Resources/Setting/button/");
    const QString size = QStringLiteral("border:0;min-width:135px;max-width:135px;min-height:65px;max-height:65px;");
    return QStringLiteral("QPushButton{%1background-image:url(%2%3.png);}\n"
                          "QPushButton:disabled{%1background-image:url(%2%3.png);}\n"
                          "QPushButton:hover{%1background-image:url(%2%3_Over.png);}\n"
                          "QPushButton:pressed{%1background-image:url(%2%3_Pressed.png);}\n"
                          "QPushButton:checked{%1background-image:url(%2%3_Pressed.png);}")
        .arg(size, folder, stem);
}

// Weight 75 is the bold step of the font scale, so it agrees with setBold. This font also gives
// the weight to titles whose rich text sets only a colour or a size.
QFont TitleFont()
{
    QFont f(QStringLiteral("Helvetica"), 11);
    f.setBold(true);
    f.setWeight(75);
    return f;
}

QFont RadioFont()
{
    QFont f(QStringLiteral("Helvetica"), 9);
    f.setBold(false);
    f.setItalic(false);
    f.setWeight(50);
    return f;
}

// Only the family is set; size and weight stay those of the application's default font.
QFont CaptionFont()
{
    QFont f;
    f.setFamily(QStringLiteral("Helvetica"));
    return f;
}

// Creates a widget owned by its parent and names it. The name is what the # selectors of
// Background match, so it has to be the same text as in the sheet. With a null parent, as for the
// four pages, the widget has no owner until the stack takes it.
template <typename T>
T* Make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The name serves twice, as the object name and as the selector of the frame's own sheet, so the
// two cannot drift apart.
QFrame* Panel(QWidget* parent, const char* name, const QRect& place, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto* f = Make<QFrame>(parent, name);
    f->setGeometry(place);
    f->setStyleSheet(Background(QLatin1String(name), kPanel));
    f->setFrameShape(shape);
    f->setFrameShadow(shadow);
    return f;
}

QFrame* Divider(QWidget* parent, const char* name)
{
    auto* f = Make<QFrame>(parent, name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Passing the container to the constructor installs the grid as its layout, and a widget can hold
// only one. The container itself is placed by setGeometry, so the grid shares out a fixed
// rectangle. Zero margins let the cells reach its edges.
QGridLayout* Grid(QWidget* container, const char* name)
{
    auto* g = new QGridLayout(container);
    g->setObjectName(QLatin1String(name));
    g->setSpacing(6);
    g->setContentsMargins(0, 0, 0, 0);
    return g;
}

// The same arrangement as Grid for a single line of widgets: the container has a fixed place and
// the row divides its width, with 6 pixels between neighbours.
QHBoxLayout* Row(QWidget* container, const char* name)
{
    auto* h = new QHBoxLayout(container);
    h->setObjectName(QLatin1String(name));
    h->setSpacing(6);
    h->setContentsMargins(0, 0, 0, 0);
    return h;
}

// Looks the text up at run time in the "SettingDialog" context and returns it unchanged when there
// is no translation. Callers wrap their literals in QT_TRANSLATE_NOOP with the same context,
// because the extraction tool cannot see a literal through this function's parameter.
QString Tr(const char* text)
{
    return QCoreApplication::translate("SettingDialog", text);
}

// White rich text; the span style carries the size and weight where a label has its own.
QString White(const char* text, const char* style = " color:#ffffff;")
{
    // Both values go in with one arg call, so a % sign inside a translation is not taken for a
    // marker. The words land inside HTML, so a translation that needs < or & must write it as an
    // entity.
    return QStringLiteral("<html><head/><body><p><span style=\"%1\">%2</span></p></body></html>")
        .arg(QLatin1String(style), Tr(text));
}

// Style for the section headings of the Shortcuts page, whose labels get no font of their own.
const char kTitle10[] = " font-size:10pt; font-weight:600; color:#ffffff;";

} // namespace

// Builds from the outside in: the frame of the dialog, the four pages, the bottom row, then the
// two buttons at the right edge. The order of creation also sets the default Tab order and the
// stacking, so moving blocks can change both.
void Ui_SettingDialog::setupUi(QDialog* dialog)
{
    // A name the caller has already set is kept. The background sheet below selects
    // #SettingDialog, so it takes effect only when the dialog bears that name.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SettingDialog"));
    dialog->resize(848, 491);
    // The dialog opens 848 pixels wide but can grow to 1000. What is placed from x 860 on,
    // pushButton, pushButton_2 and label_35, comes into view only when the user widens it.
    dialog->setMinimumSize(810, 420);
    dialog->setMaximumSize(1000, 1000);
    dialog->setStyleSheet(Background(QStringLiteral("SettingDialog"), kPage));

    horizontalLayoutWidget = Make<QWidget>(dialog, "horizontalLayoutWidget");
    // Ends at x 841 and y 431, inside the opening size of 848 by 491 and above the bottom row,
    // which starts at y 440. The geometry is fixed, so the pages do not grow with the dialog.
    horizontalLayoutWidget->setGeometry(20, 10, 821, 421);
    MainLayout = new QHBoxLayout(horizontalLayoutWidget);
    MainLayout->setObjectName(QStringLiteral("MainLayout"));
    MainLayout->setSpacing(13);
    MainLayout->setContentsMargins(0, 0, 0, 0);

    SettingListWidget = Make<QListWidget>(horizontalLayoutWidget, "SettingListWidget");
    SettingListWidget->setFrameShape(QFrame::WinPanel);
    SettingListWidget->setFrameShadow(QFrame::Sunken);
    SettingListWidget->setLineWidth(1);
    SettingListWidget->setMidLineWidth(0);
    SettingListWidget->setMinimumSize(175, 165);
    SettingListWidget->setMaximumWidth(133);
    SettingListWidget->setStyleSheet(Background(QStringLiteral("SettingListWidget"), kPanel));
    MainLayout->addWidget(SettingListWidget);

    SettingStackWidget = Make<QStackedWidget>(horizontalLayoutWidget, "SettingStackWidget");
    // ClinicPage gets no sheet of its own; its background comes from this one, which reaches it as
    // a descendant of the stack. The other three pages set theirs directly.
    SettingStackWidget->setStyleSheet(Background(QStringLiteral("ClinicPage"), kPage));

    // ---- View page
    ViewPage = Make<QWidget>(nullptr, "ViewPage");
    ViewPage->setStyleSheet(Background(QStringLiteral("ViewPage"), kPage));
    // The two lower frames cover x 10 to 309 and x 321 to 620, both from y 210 to 411. The layout
    // frame above ends at y 192. Children of a frame are placed relative to the frame, so moving
    // one takes its contents along.
    ImageFrame = Panel(ViewPage, "ImageFrame", QRect(10, 210, 299, 201), QFrame::WinPanel, QFrame::Sunken);
    SliceFrame = Panel(ViewPage, "SliceFrame", QRect(321, 210, 299, 201), QFrame::WinPanel, QFrame::Sunken);
    LayoutFrame = Panel(ViewPage, "LayoutFrame", QRect(10, 1, 609, 191), QFrame::StyledPanel, QFrame::Raised);

    ImageLabel = Make<QLabel>(ImageFrame, "ImageLabel");
    ImageLabel->setGeometry(10, 0, 81, 31);
    ImageLabel->setFont(TitleFont());
    ImageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layoutWidget = Make<QWidget>(ImageFrame, "layoutWidget");
    layoutWidget->setGeometry(10, 99, 271, 23);
    horizontalLayout = Row(layoutWidget, "horizontalLayout");
    m_labelColorPrest = Make<QLabel>(layoutWidget, "m_labelColorPrest");
    horizontalLayout->addWidget(m_labelColorPrest);
    m_cboColorPreset = Make<QComboBox>(layoutWidget, "m_cboColorPreset");
    solvane::StyleCombo(m_cboColorPreset, WideComboSheet());
    horizontalLayout->addWidget(m_cboColorPreset);
    // The filter captions None, Mild and Hard are separate labels, since the radio buttons carry
    // no text. They are placed by hand over the row made further down, so a change to that row's
    // geometry means moving label_41, label_44 and label_45 too.
    label_41 = Make<QLabel>(ImageFrame, "label_41");
    label_41->setGeometry(29, 54, 51, 21);
    horizontalLayoutWidget_2 = Make<QWidget>(ImageFrame, "horizontalLayoutWidget_2");
    horizontalLayoutWidget_2->setGeometry(10, 119, 271, 48);
    horizontalLayout_2 = Row(horizontalLayoutWidget_2, "horizontalLayout_2");
    m_labelMPRThick = Make<QLabel>(horizontalLayoutWidget_2, "m_labelMPRThick");
    horizontalLayout_2->addWidget(m_labelMPRThick);
    m_cboMPRThickness = Make<QComboBox>(horizontalLayoutWidget_2, "m_cboMPRThickness");
    // Minimum and maximum are equal, which pins the box at 125 by 16 however the row divides its
    // width. That matches the 120 of content plus 5 of padding in the sheet.
    m_cboMPRThickness->setMinimumSize(125, 16);
    m_cboMPRThickness->setMaximumSize(125, 16);
    solvane::StyleCombo(m_cboMPRThickness, WideComboSheet());
    horizontalLayout_2->addWidget(m_cboMPRThickness);
    label_44 = Make<QLabel>(ImageFrame, "label_44");
    label_44->setGeometry(120, 54, 61, 21);
    label_45 = Make<QLabel>(ImageFrame, "label_45");
    label_45->setGeometry(214, 54, 61, 21);
    label_46 = Make<QLabel>(ImageFrame, "label_46");
    label_46->setGeometry(13, 30, 121, 31);
    layoutWidget1 = Make<QWidget>(ImageFrame, "layoutWidget1");
    // The row divides 271 pixels among three buttons with two gaps of 6, about 86 each, so they
    // start near x 10, 102 and 194. The captions at x 29, 120 and 214 stand just to the right of
    // each indicator.
    layoutWidget1->setGeometry(10, 56, 271, 18);
    Shapen_Layout = Row(layoutWidget1, "Shapen_Layout");
    // The three buttons share layoutWidget1 as parent, and that is what makes them exclude one
    // another. A radio button added under this parent would join the same choice.
    auto radio = [&](const char* name) {
        auto* r = Make<QRadioButton>(layoutWidget1, name);
        r->setFont(RadioFont());
        r->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        r->setStyleSheet(CheckSheet());
        Shapen_Layout->addWidget(r);
        return r;
    };
    m_checkEnableFilter_None = radio("m_checkEnableFilter_None");
    m_checkEnableFilter_Mild = radio("m_checkEnableFilter_Mild");
    m_checkEnableFilter_Hard = radio("m_checkEnableFilter_Hard");
    label_47 = Make<QLabel>(ImageFrame, "label_47");
    label_47->setGeometry(13, 71, 121, 31);
    // This box is just large enough for its indicator; its word stands in label_48 beside it, as
    // label_49 does for Check_Contrast. Moving a box means moving its label as well.
    Check_HU = Make<QCheckBox>(ImageFrame, "Check_HU");
    Check_HU->setGeometry(110, 78, 21, 19);
    Check_HU->setStyleSheet(QStringLiteral("color : rgb(255, 255, 255)"));
    Check_Contrast = Make<QCheckBox>(ImageFrame, "Check_Contrast");
    Check_Contrast->setGeometry(183, 78, 21, 19);
    Check_Contrast->setStyleSheet(QStringLiteral("color : rgb(255, 255, 255)"));
    label_48 = Make<QLabel>(ImageFrame, "label_48");
    label_48->setGeometry(128, 71, 31, 31);
    label_49 = Make<QLabel>(ImageFrame, "label_49");
    label_49->setGeometry(200, 70, 91, 31);

    layoutWidget_2 = Make<QWidget>(SliceFrame, "layoutWidget_2");
    layoutWidget_2->setGeometry(20, 30, 261, 171);
    gridLayout_3 = Grid(layoutWidget_2, "gridLayout_3");
    // Puts a combo box in column 1 of the given row; caption below fills column 0. A pair belongs
    // together only through equal row numbers: width is 0, interval 1, thickness 2.
    auto narrow = [&](const char* name, int row) {
        auto* c = Make<QComboBox>(layoutWidget_2, name);
        solvane::StyleCombo(c, NarrowComboSheet());
        gridLayout_3->addWidget(c, row, 1);
        return c;
    };
    auto caption = [&](const char* name, int row) {
        auto* l = Make<QLabel>(layoutWidget_2, name);
        l->setFont(CaptionFont());
        gridLayout_3->addWidget(l, row, 0);
        return l;
    };
    // The calls are not in row order. By default Tab follows creation, so it goes from interval to
    // thickness to width although width is the top row.
    m_cboSliceinterval = narrow("m_cboSliceinterval", 1);
    m_cboSliceThickness = narrow("m_cboSliceThickness", 2);
    m_labelSliceWidth = caption("m_labelSliceWidth", 0);
    m_cboSliceWidth = narrow("m_cboSliceWidth", 0);
    m_labelSliceThickness = caption("m_labelSliceThickness", 2);
    m_labelSliceInterval = caption("m_labelSliceInterval", 1);
    // In spite of its name, this label holds the title of the slice frame, "Cross Slice". The
    // caption of the colour preset box is m_labelColorPrest.
    ColorPresetLabel = Make<QLabel>(SliceFrame, "ColorPresetLabel");
    ColorPresetLabel->setGeometry(0, 0, 259, 31);
    ColorPresetLabel->setFont(TitleFont());
    ColorPresetLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ColorPresetLabel->setStyleSheet(Background(QStringLiteral("SliceFrame"), kPanel));

    // Unlike the radio buttons above, check boxes under one parent do not exclude one another, and
    // nothing in this form makes them do so.
    auto layoutBox = [&](const char* name, const QRect& place) {
        auto* c = Make<QCheckBox>(LayoutFrame, name);
        c->setGeometry(place);
        c->setStyleSheet(CheckSheet());
        return c;
    };
    checkBox_Implant = layoutBox("checkBox_Implant", QRect(70, 160, 16, 16));
    checkBox_MPR = layoutBox("checkBox_MPR", QRect(260, 160, 16, 16));
    checkBox_Cross = layoutBox("checkBox_Cross", QRect(440, 160, 21, 16));
    // A label used only as a picture: retranslateUi leaves its text empty and the sheet paints the
    // file behind it. The sheet has no selector, so it would also reach any child given to the
    // label.
    auto picture = [&](const char* name, const QRect& place, const char* file) {
        auto* l = Make<QLabel>(LayoutFrame, name);
        l->setGeometry(place);
        l->setStyleSheet(
            QStringLiteral("background-image: url(:/solvaneViewer/Resources/Setting/%1);").arg(QLatin1String(file)));
        return l;
    };
    // Each layout forms a column of picture, check box and caption. From left to right the
    // pictures are label_34 (x 40 to 198), label_36 (x 220 to 378) and label_37 (x 400 to 558),
    // though label_34 is made last.
    label_36 = picture("label_36", QRect(220, 40, 158, 94), "MPR.png");
    label_37 = picture("label_37", QRect(400, 40, 158, 94), "Cross.png");
    auto layoutCaption = [&](const char* name, const QRect& place) {
        auto* l = Make<QLabel>(LayoutFrame, name);
        l->setGeometry(place);
        l->setFont(CaptionFont());
        return l;
    };
    // 20 high, not 12: a 12-pixel line cut the captions (Hangul most of all).
    label_38 = layoutCaption("label_38", QRect(100, 160, 56, 20));
    label_39 = layoutCaption("label_39", QRect(290, 160, 56, 20));
    label_40 = layoutCaption("label_40", QRect(470, 160, 56, 20));
    m_labelLayout = Make<QLabel>(LayoutFrame, "m_labelLayout");
    m_labelLayout->setGeometry(1, 1, 81, 31);
    m_labelLayout->setFont(TitleFont());
    label_34 = picture("label_34", QRect(40, 40, 158, 94), "Implant.png");
    // The stack becomes the parent and owner of the page. The order of these addWidget calls fixes
    // the page indexes: View 0, General 1, Clinic 2, Shortcuts 3.
    SettingStackWidget->addWidget(ViewPage);

    // ---- General page
    GeneralPage = Make<QWidget>(nullptr, "GeneralPage");
    GeneralPage->setStyleSheet(Background(QStringLiteral("GeneralPage"), kPage));
    ToothFrame = Panel(GeneralPage, "ToothFrame", QRect(10, 10, 601, 441), QFrame::WinPanel, QFrame::Sunken);
    m_cboToothNum = Make<QComboBox>(ToothFrame, "m_cboToothNum");
    m_cboToothNum->setGeometry(30, 70, 125, 16);
    m_cboToothNum->setMinimumSize(125, 16);
    m_cboToothNum->setMaximumSize(125, 16);
    solvane::StyleCombo(m_cboToothNum, WideComboSheet());
    m_labelToothNumber = Make<QLabel>(ToothFrame, "m_labelToothNumber");
    m_labelToothNumber->setGeometry(30, 24, 190, 30);
    m_labelToothNumber->setFont(TitleFont());
    m_labelToolTip = Make<QLabel>(ToothFrame, "m_labelToolTip");
    m_labelToolTip->setGeometry(230, 24, 160, 30);
    m_labelToolTip->setFont(TitleFont());
    label_43 = Make<QLabel>(ToothFrame, "label_43");
    // Caption of m_checkShowToolTip, which has no text itself. It starts at x 240, past the end of
    // the 21-pixel box at x 210.
    label_43->setGeometry(240, 70, 101, 21);
    m_checkShowToolTip = Make<QCheckBox>(ToothFrame, "m_checkShowToolTip");
    m_checkShowToolTip->setGeometry(210, 70, 21, 21);
    m_checkShowToolTip->setStyleSheet(CheckSheet());
    label_32 = Make<QLabel>(ToothFrame, "label_32");
    label_32->setGeometry(30, 184, 160, 30);
    m_cboLanguage = Make<QComboBox>(ToothFrame, "m_cboLanguage");
    // Width and height repeat what the sheet gives, 120 plus 5 of padding by 16, so the box lines
    // up with m_cboToothNum at the same x.
    m_cboLanguage->setGeometry(30, 220, 125, 16);
    solvane::StyleCombo(m_cboLanguage, WideComboSheet());
    SettingStackWidget->addWidget(GeneralPage);

    // ---- Clinic page
    ClinicPage = Make<QWidget>(nullptr, "ClinicPage");
    ClinicFrame = Panel(ClinicPage, "ClinicFrame", QRect(20, 10, 591, 451), QFrame::StyledPanel, QFrame::Raised);
    layoutWidget_4 = Make<QWidget>(ClinicFrame, "layoutWidget_4");
    layoutWidget_4->setGeometry(20, 90, 511, 241);
    gridLayout_5 = Grid(layoutWidget_4, "gridLayout_5");
    gridLayout_5->setVerticalSpacing(6);
    auto clinicTitle = [&](const char* name, int row) {
        auto* l = Make<QLabel>(layoutWidget_4, name);
        l->setFont(TitleFont());
        gridLayout_5->addWidget(l, row, 0);
        return l;
    };
    m_labelName = clinicTitle("m_labelName", 0);
    m_lEditName = Make<QLineEdit>(layoutWidget_4, "m_lEditName");
    m_lEditName->setEnabled(true);
    // A line edit normally keeps a fixed height. Expanding lets it fill the height its grid row
    // receives from the row stretch below.
    m_lEditName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_lEditName->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhMultiLine);
    // The limit also cuts text set by code: a stored name of 60 characters would show its first
    // 50. The address box is a QTextEdit, which has no such property, so this form puts no limit
    // on it.
    m_lEditName->setMaxLength(50);
    m_lEditName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lEditName->setStyleSheet(EditSheet("QLineEdit"));
    gridLayout_5->addWidget(m_lEditName, 0, 1);
    m_labelPhone = clinicTitle("m_labelPhone", 1);
    m_lEditPhoneNumber = Make<QLineEdit>(layoutWidget_4, "m_lEditPhoneNumber");
    m_lEditPhoneNumber->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_lEditPhoneNumber->setMaxLength(50);
    m_lEditPhoneNumber->setStyleSheet(EditSheet("QLineEdit"));
    gridLayout_5->addWidget(m_lEditPhoneNumber, 1, 1);
    m_labelAddress = clinicTitle("m_labelAddress", 2);
    m_tEditAddress = Make<QTextEdit>(layoutWidget_4, "m_tEditAddress");
    m_tEditAddress->setStyleSheet(EditSheet("QTextEdit"));
    gridLayout_5->addWidget(m_tEditAddress, 2, 1);
    // Two gaps of 6 leave 229 of the 241 pixels for the rows. Shared 1:1:3, that is about 46 each
    // for name and phone and 137 for the address.
    gridLayout_5->setRowStretch(0, 1);
    gridLayout_5->setRowStretch(1, 1);
    gridLayout_5->setRowStretch(2, 3);
    // The same for the columns: 511 less one gap of 6 is 505, shared 1:3 as about 126 for the
    // titles and 379 for the edit boxes.
    gridLayout_5->setColumnStretch(0, 1);
    gridLayout_5->setColumnStretch(1, 3);
    m_labelClinicInfo = Make<QLabel>(ClinicFrame, "m_labelClinicInfo");
    m_labelClinicInfo->setGeometry(20, 14, 200, 30);
    m_labelClinicInfo->setFont(TitleFont());
    SettingStackWidget->addWidget(ClinicPage);

    // ---- Shortcuts page
    ShortcutsPage = Make<QWidget>(nullptr, "ShortcutsPage");
    // This page has no inner frame, so it takes the panel tone itself.
    ShortcutsPage->setStyleSheet(Background(QStringLiteral("ShortcutsPage"), kPanel));
    layoutWidget11 = Make<QWidget>(ShortcutsPage, "layoutWidget11");
    // At y 6, not 20: lower, the Flip row fell below the page's 421 pixels.
    // Three columns side by side within the page's 633 pixels: wider, they ran
    // into each other; the middle one holds the longest captions.
    layoutWidget11->setGeometry(8, 6, 200, 413);
    gridLayout_6 = Grid(layoutWidget11, "gridLayout_6");
    layoutWidget2 = Make<QWidget>(ShortcutsPage, "layoutWidget2");
    // The middle column covers x 216 to 428 and the right one x 438 to 628. With the left column
    // ending at 208, the gaps are 8 and 10 pixels and 5 remain at the page's right edge. Widening
    // one column means moving its neighbours.
    layoutWidget2->setGeometry(216, 6, 212, 337);
    gridLayout_7 = Grid(layoutWidget2, "gridLayout_7");
    layoutWidget3 = Make<QWidget>(ShortcutsPage, "layoutWidget3");
    layoutWidget3->setGeometry(438, 34, 190, 100);
    gridLayout_8 = Grid(layoutWidget3, "gridLayout_8");

    // Makes a key button without text. Every button made here also has to appear in KeyButtons, or
    // code that walks that list passes it over.
    auto key = [&](QWidget* parent, const char* name) {
        auto* b = Make<QPushButton>(parent, name);
        b->setStyleSheet(KeyButtonSheet(QStringLiteral("Verdana")));
        return b;
    };
    auto lab = [&](QWidget* parent, const char* name) { return Make<QLabel>(parent, name); };
    QWidget* p6 = layoutWidget11;
    label_2 = lab(p6, "label_2");
    // The last four numbers are row, column, row span and column span. This heading covers both
    // the caption column and the button column.
    gridLayout_6->addWidget(label_2, 0, 0, 1, 2);
    line = Divider(p6, "line");
    gridLayout_6->addWidget(line, 1, 0, 1, 2);
    label_3 = lab(p6, "label_3");
    gridLayout_6->addWidget(label_3, 2, 0);
    m_btnOpen = key(p6, "m_btnOpen");
    gridLayout_6->addWidget(m_btnOpen, 2, 1);
    label_4 = lab(p6, "label_4");
    gridLayout_6->addWidget(label_4, 3, 0);
    m_btnSave = key(p6, "m_btnSave");
    gridLayout_6->addWidget(m_btnSave, 3, 1);
    label_5 = lab(p6, "label_5");
    gridLayout_6->addWidget(label_5, 5, 0, 1, 2);
    line_2 = Divider(p6, "line_2");
    gridLayout_6->addWidget(line_2, 6, 0, 1, 2);
    label_6 = lab(p6, "label_6");
    gridLayout_6->addWidget(label_6, 7, 0);
    m_btnArrow = key(p6, "m_btnArrow");
    gridLayout_6->addWidget(m_btnArrow, 7, 1);
    label_7 = lab(p6, "label_7");
    // Caption and button both span rows 8 and 9, which is why the next pair starts at row 10. The
    // two spans must stay equal for the pair to line up.
    gridLayout_6->addWidget(label_7, 8, 0, 2, 1);
    m_btnCircle = key(p6, "m_btnCircle");
    gridLayout_6->addWidget(m_btnCircle, 8, 1, 2, 1);
    label_8 = lab(p6, "label_8");
    gridLayout_6->addWidget(label_8, 10, 0);
    m_btnText = key(p6, "m_btnText");
    gridLayout_6->addWidget(m_btnText, 10, 1);
    // Caption of the annotation key m_btnMeasur. The heading of the middle column, label_10, shows
    // the same word but is a different label.
    label = lab(p6, "label");
    gridLayout_6->addWidget(label, 11, 0);
    m_btnMeasur = key(p6, "m_btnMeasur");
    gridLayout_6->addWidget(m_btnMeasur, 11, 1);
    label_9 = lab(p6, "label_9");
    gridLayout_6->addWidget(label_9, 12, 0);
    m_btnPolygon = key(p6, "m_btnPolygon");
    gridLayout_6->addWidget(m_btnPolygon, 12, 1);
    label_21 = lab(p6, "label_21");
    gridLayout_6->addWidget(label_21, 13, 0);
    line_3 = Divider(p6, "line_3");
    gridLayout_6->addWidget(line_3, 14, 0);
    label_22 = lab(p6, "label_22");
    gridLayout_6->addWidget(label_22, 15, 0);
    m_btnClip = key(p6, "m_btnClip");
    gridLayout_6->addWidget(m_btnClip, 15, 1);
    label_23 = lab(p6, "label_23");
    gridLayout_6->addWidget(label_23, 16, 0);
    m_btnFlip = key(p6, "m_btnFlip");
    gridLayout_6->addWidget(m_btnFlip, 16, 1);

    QWidget* p7 = layoutWidget2;
    label_10 = lab(p7, "label_10");
    gridLayout_7->addWidget(label_10, 0, 0, 1, 3);
    line_4 = Divider(p7, "line_4");
    gridLayout_7->addWidget(line_4, 1, 0, 1, 3);
    // One caption and button pair of the middle column. It holds the addresses of the form's
    // member pointers, so the loop can create the widgets and store them in the members.
    struct Row7 { QLabel** label; const char* labelName; QPushButton** button; const char* buttonName; int row; };
    const Row7 rows7[] = {{&label_11, "label_11", &m_btnDistance, "m_btnDistance", 2},
                          {&label_12, "label_12", &m_btnAngle, "m_btnAngle", 3},
                          {&label_13, "label_13", &m_btnHU, "m_btnHU", 4},
                          {&label_14, "label_14", &m_btnLineProfile, "m_btnLineProfile", 5},
                          {&label_17, "label_17", &m_btnFullArea, "m_btnFullArea", 8},
                          {&label_18, "label_18", &m_btnFreeArea, "m_btnFreeArea", 9},
                          {&label_19, "label_19", &m_btnFrameArea, "m_btnFrameArea", 10},
                          {&label_20, "label_20", &m_btnThumbnail, "m_btnThumbnail", 11}};
    // Columns 1 and 2 are both covered by each button, to match headings that span three columns.
    for (const Row7& r : rows7) {
        // The Capture heading and its line go into rows 6 and 7 just before the first capture key.
        // This hangs on one table entry having row 8: without it, label_16 would never be made,
        // yet retranslateUi writes to it; with two, the heading would be made twice.
        if (r.row == 8) {
            label_16 = lab(p7, "label_16");
            gridLayout_7->addWidget(label_16, 6, 0, 1, 3);
            line_5 = Divider(p7, "line_5");
            gridLayout_7->addWidget(line_5, 7, 0, 1, 3);
        }
        *r.label = lab(p7, r.labelName);
        gridLayout_7->addWidget(*r.label, r.row, 0);
        *r.button = key(p7, r.buttonName);
        gridLayout_7->addWidget(*r.button, r.row, 1, 1, 2);
    }
    // Has to follow the loop, which is where label_17 is created.
    label_17->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    QWidget* p8 = layoutWidget3;
    line_7 = Divider(p8, "line_7");
    gridLayout_8->addWidget(line_7, 0, 0, 1, 2);
    label_30 = lab(p8, "label_30");
    gridLayout_8->addWidget(label_30, 1, 0);
    m_btnSetting = key(p8, "m_btnSetting");
    gridLayout_8->addWidget(m_btnSetting, 1, 1);
    label_42 = lab(p8, "label_42");
    gridLayout_8->addWidget(label_42, 2, 0);
    m_btnAddFixture = key(p8, "m_btnAddFixture");
    // Replaces the whole sheet that key() has just set; only the font family differs.
    m_btnAddFixture->setStyleSheet(KeyButtonSheet(QStringLiteral("helvetica")));
    gridLayout_8->addWidget(m_btnAddFixture, 2, 1);

    m_labelKeyCheck = lab(ShortcutsPage, "m_labelKeyCheck");
    // Lies under the middle and right columns: the middle grid ends at y 343, and the 412 pixels
    // reach x 628, where the right column ends. It starts out empty.
    m_labelKeyCheck->setGeometry(216, 360, 412, 31);
    label_29 = lab(ShortcutsPage, "label_29");
    // The heading "Etc" is placed on the page and not in the grid; it ends at y 32, just above the
    // right column, which starts at y 34.
    label_29->setGeometry(438, 6, 190, 26);
    SettingStackWidget->addWidget(ShortcutsPage);

    MainLayout->addWidget(SettingStackWidget);
    // The indexes follow the addWidget order, list 0 and stack 1. The list takes the stretch but
    // is held by its size limits, so the stack gets what is left: 821 less 175 for the list and 13
    // of spacing is the 633 pixels the Shortcuts columns are laid out for.
    MainLayout->setStretch(0, 1);
    MainLayout->setStretch(1, 0);

    // ---- Bottom row
    layoutWidget_3 = Make<QWidget>(dialog, "layoutWidget_3");
    layoutWidget_3->setGeometry(40, 440, 771, 41);
    ButtonLayout = Row(layoutWidget_3, "ButtonLayout");
    // Appends a button at the right end of the row as built so far, so the order of the calls is
    // the order on screen. An empty icon path adds no picture, which leaves About with its word
    // alone.
    auto bottom = [&](const char* name, const QString& icon, const QString& sheet) {
        auto* b = Make<QPushButton>(layoutWidget_3, name);
        QIcon i;
        i.addFile(icon, QSize(), QIcon::Normal, QIcon::Off);
        b->setIcon(i);
        b->setStyleSheet(sheet);
        ButtonLayout->addWidget(b);
        return b;
    };
    const QString reset = QStringLiteral(":/icon/resource/common/icon/reset.png");
    // Word-less faces: the buttons' words are translated texts (the old faces
    // had English words drawn in).
    m_pBtnResetOfFactory = bottom("m_pBtnResetOfFactory", reset, StyleSheetUI::WordButtonSheet());
    m_pBtnAbout = bottom("m_pBtnAbout", QString(), StyleSheetUI::WordButtonSheet());
    // The only expanding item in the row. Added between About and Save, it takes up the spare
    // width and pushes Save and Cancel to the right. The layout owns it.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ButtonLayout->addItem(horizontalSpacer);
    m_pBtnSave = bottom("m_pBtnSave", QStringLiteral(":/icon/resource/common/icon/ok_icon.png"),
                        StyleSheetUI::WordButtonSheet());
    m_pBtnCancel = bottom("m_pBtnCancel", QStringLiteral(":/icon/resource/common/icon/cancel_icon.png"),
                          StyleSheetUI::WordButtonSheet());

    pushButton = Make<QPushButton>(dialog, "pushButton");
    pushButton->setGeometry(860, 40, 135, 65);
    pushButton->setCheckable(true);
    pushButton->setChecked(false);
    pushButton->setStyleSheet(PictureSheet(QStringLiteral("View")));
    pushButton_2 = Make<QPushButton>(dialog, "pushButton_2");
    pushButton_2->setGeometry(860, 140, 135, 65);
    pushButton_2->setStyleSheet(PictureSheet(QStringLiteral("General")));
    // Black backing for the two picture buttons: it covers y 20 to 291, and they lie at y 40 to
    // 105 and 140 to 205.
    label_35 = Make<QLabel>(dialog, "label_35");
    label_35->setGeometry(860, 20, 141, 271);
    label_35->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));

    // Each raise puts its widget on top of its siblings, so the last call ends uppermost. label_35
    // was created after the buttons it backs and would hide them; raising it first and the buttons
    // last puts them in front.
    label_35->raise();
    horizontalLayoutWidget->raise();
    layoutWidget_3->raise();
    pushButton->raise();
    pushButton_2->raise();

    // Has to come after the last widget is made, because it writes to labels and buttons on all
    // four pages.
    retranslateUi(dialog);
    SettingStackWidget->setCurrentIndex(0);
    // No slot follows the on_<object>_<signal> pattern: every connection is made by the dialog.
}

// Can be run again to change the language, but it does more than translate: it also empties the
// key buttons, the key check label, the clinic name and the phone number. Whoever calls it on a
// filled dialog has to put those values back. The combo boxes, the check states and the address
// are left alone.
void Ui_SettingDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(Tr(QT_TRANSLATE_NOOP("SettingDialog", "Settings")));
    ImageLabel->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Image")));
    m_labelColorPrest->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Color Preset")));
    label_41->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "None")));
    m_labelMPRThick->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "MPR Thickness")));
    label_44->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Mild")));
    label_45->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Hard")));
    label_46->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Shapen Filter")));
    label_47->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Use Default")));
    label_48->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "HU")));
    label_49->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Contrast")));
    // The English text is the lookup key, letter for letter. Changing its spelling here cuts the
    // link to existing translations until the translation files carry the new text.
    m_labelSliceWidth->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Silce Width:")));
    m_labelSliceThickness->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Silce Thickness:")));
    m_labelSliceInterval->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Silice Interval:")));
    // The style argument replaces the default one, so it has to repeat the white colour. Bold is
    // not named here and comes from the label's TitleFont.
    ColorPresetLabel->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Cross Slice"), " font-size:11pt; color:#ffffff;"));
    // Picture labels stay without text so that nothing is drawn over the image.
    label_36->setText(QString());
    label_37->setText(QString());
    label_38->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Implant")));
    label_39->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "MPR")));
    label_40->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Cross")));
    m_labelLayout->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Layout")));
    label_34->setText(QString());
    m_labelToothNumber->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Tooth Numbering")));
    m_labelToolTip->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Tool Tip")));
    label_43->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Show Tool Tip")));
    label_32->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Language"), " font-size:12pt; font-weight:600; color:#ffffff;"));
    m_labelName->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Clinic Name")));
    m_labelPhone->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Phone Number")));
    m_labelAddress->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Address")));
    m_labelClinicInfo->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Clinic Info"), " font-size:11pt; color:#ffffff;"));
    label_2->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "File"), kTitle10));
    label_3->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Open")));
    label_4->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Save")));
    label_5->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Annotation"), kTitle10));
    label_6->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Arrow")));
    label_7->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Circle")));
    label_8->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Text")));
    // Equal texts in one context share one translation, so this caption and the heading label_10
    // cannot be worded differently. The same holds for "Save", "Image" and "HU", which also appear
    // twice.
    label->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Measurement")));
    label_9->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Polygon")));
    label_21->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Image"), kTitle10));
    label_22->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Clip")));
    label_23->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Flip")));
    label_10->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Measurement"), kTitle10));
    label_11->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "2D Distance")));
    label_12->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "2D Angle")));
    label_13->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "HU")));
    label_14->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Line Profile")));
    label_16->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Capture"), kTitle10));
    label_17->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Full Area")));
    label_18->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Free Area")));
    label_19->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Frame Area")));
    label_20->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Thumbnail View")));
    label_29->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Etc"), kTitle10));
    label_30->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Setting")));
    label_42->setText(White(QT_TRANSLATE_NOOP("SettingDialog", "Add Fixture")));
    m_labelKeyCheck->setText(QString());
    label_35->setText(QString());
    // The captions of these buttons are the key texts, not translated words, so they are only
    // cleared here.
    for (QPushButton* b : KeyButtons())
        b->setText(QString());
    m_pBtnResetOfFactory->setText(Tr(QT_TRANSLATE_NOOP("SettingDialog", "Reset")));
    m_pBtnAbout->setText(Tr(QT_TRANSLATE_NOOP("SettingDialog", "About")));
    m_pBtnSave->setText(Tr(QT_TRANSLATE_NOOP("SettingDialog", "Save")));
    m_pBtnCancel->setText(Tr(QT_TRANSLATE_NOOP("SettingDialog", "Cancel")));
    for (QPushButton* b : {pushButton, pushButton_2})
        b->setText(QString());
    // The element type is spelled out because the list mixes radio buttons and check boxes, from
    // which the compiler could not deduce one common type. Their words stand in separate labels.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             m_checkEnableFilter_None, m_checkEnableFilter_Mild, m_checkEnableFilter_Hard, Check_HU, Check_Contrast,
             checkBox_Implant, checkBox_MPR, checkBox_Cross, m_checkShowToolTip})
        b->setText(QString());
    m_lEditName->setText(QString());
    m_lEditPhoneNumber->setText(QString());
}

// The 19 buttons made with key(), in the order setupUi creates them. The pointers are set only
// once setupUi has run, so calling this earlier is not valid. The list is a fresh copy, but the
// buttons still belong to their parent widgets and must not be deleted through it.
QList<QPushButton*> Ui_SettingDialog::KeyButtons() const
{
    return {m_btnOpen,     m_btnSave,        m_btnArrow,    m_btnCircle,   m_btnText,
            m_btnMeasur,   m_btnPolygon,     m_btnClip,     m_btnFlip,     m_btnDistance,
            m_btnAngle,    m_btnHU,          m_btnLineProfile, m_btnFullArea, m_btnFreeArea,
            m_btnFrameArea, m_btnThumbnail,  m_btnSetting,  m_btnAddFixture};
}
