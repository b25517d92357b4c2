/*
 * Builds Qt style sheet text for buttons, titles, labels, combo boxes and sliders from picture
 * names in the program's resources. Most named getters only choose a size and pictures and hand
 * them to a shared builder, which joins selectors, size limits and picture urls into rules. A
 * picture's place in its list decides which state shows it, so the list and the States value must
 * change together. The getters apply nothing; the caller sets the returned text on a widget.
 * Constructing the object, however, can extend the application's own sheet.
 */
#include "Settings/StyleSheetUI.h"

#include <QApplication>

namespace {

// Gives the four size limits as declarations that end in a blank, ready for more text. A fixed
// size has equal minimum and maximum; a flexible one may shrink to nothing but not grow past w and
// h. With 49, 49 and true the result is min-width:0px; max-width:49px; min-height:0px;
// max-height:49px.
QString SizeRules(int w, int h, bool flexible)
{
    // Each arg call fills the lowest marker still left, so the four calls must stay in the order
    // of the text.
    return QStringLiteral("min-width:%1px; max-width:%2px; min-height:%3px; max-height:%4px; ")
        .arg(flexible ? 0 : w)
        .arg(w)
        .arg(flexible ? 0 : h)
        .arg(h);
}

// Lists the selectors for a state set in the order in which their rules are written. The order
// matters twice: the caller's pictures are matched to it by index, and between equally specific
// rules Qt lets the later one win. Pressed therefore follows hover, since a button pressed with
// the mouse is hovered as well.
QStringList Selectors(StyleSheetUI::States states)
{
    const QString b = QStringLiteral("QPushButton");
    const QString hover = b + QStringLiteral(":hover");
    const QString pressed = b + QStringLiteral(":pressed");
    const QString disabled = b + QStringLiteral(":disabled");
    const QString checked = b + QStringLiteral(":checked");
    // Names two states, so it is more specific than the rules with one state and wins over them
    // wherever it stands in the list.
    const QString checkedHover = b + QStringLiteral(":checked:hover");
    // CD and DC hold the same five states but differ for a button that is both checked and
    // disabled: CD ends with disabled and shows that picture, while DC ends with checked and shows
    // the checked one. C4 has no rule for a checked button under the mouse, so its checked picture
    // stays, while C5 adds one. L4 leaves out pressed, which makes its third picture the checked
    // one.
    switch (states) {
    case StyleSheetUI::States::B4: return {b, hover, pressed, disabled};
    case StyleSheetUI::States::B3: return {b, hover, pressed};
    case StyleSheetUI::States::B2: return {b, disabled};
    case StyleSheetUI::States::C4: return {b, hover, pressed, checked};
    case StyleSheetUI::States::C5: return {b, hover, pressed, checked, checkedHover};
    case StyleSheetUI::States::L4: return {b, hover, checked, checkedHover};
    case StyleSheetUI::States::CD: return {b, hover, pressed, checked, disabled};
    case StyleSheetUI::States::DC: return {b, hover, pressed, disabled, checked};
    case StyleSheetUI::States::C6: return {b, hover, pressed, checked, checkedHover, disabled};
    }
    // Reached only by a value that matches none of the cases above; the button then gets its base
    // rule alone.
    return {b};
}

} // namespace

// The sheet belongs to the whole application, so the search for QToolTip keeps the rule from being
// added again by each further object, and leaves alone a tip rule that is already there. New text
// is appended to the present sheet, because setStyleSheet replaces the old one. Without an
// application object qApp is null and the step is skipped.
StyleSheetUI::StyleSheetUI(QWidget* parent) : QWidget(parent)
{
    // Tips take the dark backgrounds of the panels' sheets but kept the
    // platform's black text; one program-wide rule gives them their own look.
    if (qApp && !qApp->styleSheet().contains(QLatin1String("QToolTip")))
        qApp->setStyleSheet(qApp->styleSheet() + QStringLiteral(
            "QToolTip { color: rgb(235, 238, 242); background-color: rgb(43, 52, 64);"
            " border: 1px solid rgb(110, 125, 140); padding: 2px; }"));
}

StyleSheetUI::~StyleSheetUI() = default;

// Turns a picture name into a url in the Qt resources. The name is relative to the Resources
// folder and has no extension: Common/button102x28_nor becomes
// url(":/solvaneViewer/Resources/Common/button102x28_nor.png"). The name is not checked, so its
// spelling, blanks and capitals must match the resource exactly.
QString StyleSheetUI::ImageUrl(const QString& path)
{
    // Quoted: several image paths hold blanks and parentheses.
    return QStringLiteral("url(\":/solvaneViewer/Resources/") + path + QStringLiteral(".png\")");
}

// Sheet for a button that shows its own text over a picture. The font and the light text colour
// stand only in the base rule and carry over to hover and pressed. The disabled rule names no
// picture, so the base picture stays and only the text turns darker.
QString StyleSheetUI::WordButtonSheet()
{
    // Equal minimum and maximum hold the button at 102 by 28 pixels, the size given in the picture
    // names.
    const QString size = QStringLiteral("border:0;min-width:102px;max-width:102px;min-height:28px;max-height:28px;");
    // One arg call fills all four markers in a single pass, so a percent sign inside an inserted
    // text would not be taken for a marker. The size text goes in at each %1, once in every rule.
    return QStringLiteral("QPushButton{%1color:#e6eaee;font:bold 9pt \"Verdana\";background-image:%2;}\n"
                          "QPushButton:hover{%1background-image:%3;}\n"
                          "QPushButton:pressed{%1background-image:%4;}\n"
                          "QPushButton:disabled{%1color:#7d8791;}")
        .arg(size, ImageUrl(QStringLiteral("Common/button102x28_nor")), ImageUrl(QStringLiteral("Common/button102x28_over")),
             ImageUrl(QStringLiteral("Common/button102x28_pressed")));
}

// Writes one rule for each state that has a picture. For States::B2, 29 by 29 and two pictures it
// gives a QPushButton rule with the first and a QPushButton:disabled rule with the second, both
// fixed at 29 pixels. States outside the set get no rule and keep the look of the base one.
QString StyleSheetUI::ButtonSheet(States states, int w, int h, bool flexible, bool dark,
                                  const QStringList& images)
{
    const QStringList selectors = Selectors(states);
    QString sheet;
    // Stops at the shorter list. Spare pictures are ignored, and a state without a picture gets no
    // rule, so a miscounted list raises no error but shows the wrong look.
    for (int i = 0; i < selectors.size() && i < images.size(); ++i) {
        sheet += selectors[i] + QStringLiteral(" { border:0; ") + SizeRules(w, h, flexible)
            + QStringLiteral("background-image: ") + ImageUrl(images[i]) + QStringLiteral(";");
        // Only the base rule needs the backing colour: the later rules set no background-color, so
        // it stays in force in the other states too.
        if (i == 0 && dark)
            sheet += QStringLiteral(" background-color: rgb(11,15,19);");
        // Closes the rule that was left open above so that the colour could still be added.
        sheet += QStringLiteral(" }\n");
    }
    return sheet;
}

// Like ButtonSheet for the three states of B3, but with a font and white text, because these
// buttons carry a caption. The font argument is a whole declaration without its closing semicolon,
// such as font: 8pt Verdana; the semicolon is added here.
QString StyleSheetUI::TitleSheet(const QString& font, int w, int h, const QStringList& images)
{
    const QStringList selectors = Selectors(States::B3);
    QString sheet;
    // As in ButtonSheet, the shorter list sets the number of rules.
    for (int i = 0; i < selectors.size() && i < images.size(); ++i) {
        sheet += selectors[i] + QStringLiteral(" { border:0; ") + font
            + QStringLiteral("; color: white; ") + SizeRules(w, h, false)
            + QStringLiteral("background-image: ") + ImageUrl(images[i]) + QStringLiteral("; }\n");
    }
    return sheet;
}

// Makes two rules, normal and hover, from the first two pictures. The grey background stands in
// the first rule alone and still applies under the mouse; pressed and disabled have no rules of
// their own.
QString StyleSheetUI::ArrowSheet(int w, int h, const QStringList& images)
{
    // value() gives an empty text for an index that is not there, where the [] operator would need
    // a valid one. A list that is too short therefore gives a url without a picture name.
    return QStringLiteral("QPushButton { ") + SizeRules(w, h, false)
        + QStringLiteral("background-color: rgb(41,46,50); background-image: ")
        + ImageUrl(images.value(0)) + QStringLiteral("; }\nQPushButton:hover { ")
        + SizeRules(w, h, false) + QStringLiteral("background-image: ") + ImageUrl(images.value(1))
        + QStringLiteral("; }\n");
}

// One fixed-size rule for a picture behind a label. The selector is the plain type, so labels
// inside the styled widget match it as well.
QString StyleSheetUI::LabelSheet(int w, int h, const QString& image)
{
    return QStringLiteral("QLabel { ") + SizeRules(w, h, false) + QStringLiteral("background-image: ")
        + ImageUrl(image) + QStringLiteral("; }\n");
}

// The pictures are taken by place: normal, hover, pressed and last the down arrow. The text colour
// is set twice in the first rule and the later value wins, so the closed box shows #bbbbbb while
// the open list is white. The list's ::item rule takes effect with a styled delegate, which
// StyleCombo installs when it is given this sheet.
QString StyleSheetUI::ComboBoxSheet(int w, int h, const QString& font, const QStringList& images)
{
    // The two arg calls belong to the literal just before them, not to the joined text, so %1 and
    // %2 are looked for there alone. Height comes first: for a box of 67 by 19, %1 becomes 19 and
    // %2 becomes 67.
    return QStringLiteral("QComboBox { background-color:#3a3a3a; background-image: ")
        + ImageUrl(images.value(0)) + QStringLiteral("; background-repeat:repeat-x; ") + font
        + QStringLiteral("; color: white; min-height:%1px; max-height:%1px; min-width:%2px; "
                         "max-width:%2px; color:#bbbbbb; border:0; }\n")
              .arg(h)
              .arg(w)
        + QStringLiteral("QComboBox:hover { background-image:") + ImageUrl(images.value(1))
        + QStringLiteral("; }\nQComboBox:pressed { background-image:") + ImageUrl(images.value(2))
        + QStringLiteral("; }\nQComboBox::drop-down { border:0; }\n"
                         "QComboBox::down-arrow { image: ")
        + ImageUrl(images.value(3))
        + QStringLiteral("; }\nQComboBox QAbstractItemView { background-color:#828f9d; "
                         "border:1px solid #000; selection-background-color: #6e7c89; ")
        + font + QStringLiteral("; color: white; outline: 0px; }\nQComboBox QAbstractItemView::item { ")
        + font + QStringLiteral("; color: white; min-height :28px; border:0; }\n");
}

// The handle is a picture name without its folder. AxialIcon is looked up as
// MainTool/Slider/AxialIcon, and as AxialIcon_Disabled for a disabled slider, so a new handle
// needs both pictures. The groove and the filled part to the left of the handle use pictures
// common to all sliders.
QString StyleSheetUI::SliderSheet(const QString& handle, bool grooveHeightOnSubPage)
{
    // The choice for the height is in parentheses because + binds more tightly than ?:; without
    // them the text joined so far would become part of the condition.
    return QStringLiteral("QSlider::groove:horizontal { height:22px; background-image:")
        + ImageUrl(QStringLiteral("Video/Slider_Bg"))
        + QStringLiteral("; background-repeat:repeat-x; background-position:left center; "
                         "margin-left:-3px; }\nQSlider::handle:horizontal { background-image:")
        + ImageUrl(QStringLiteral("MainTool/Slider/") + handle)
        + QStringLiteral("; background-repeat:no-repeat; width:22px; height:22px; margin-top:0px; }\n"
                         "QSlider::sub-page:horizontal { background-image:")
        + ImageUrl(QStringLiteral("Video/Slider_Sub_Bg"))
        + QStringLiteral("; background-repeat:repeat-x; background-position:left center;")
        + (grooveHeightOnSubPage ? QStringLiteral(" height:22px;") : QString())
        + QStringLiteral(" }\nQSlider::sub-page:disabled { background-image: ")
        + ImageUrl(QStringLiteral("MainTool/Slider/Slider_Sub_Bg_Disabled"))
        + QStringLiteral("; background-repeat:repeat-x; background-position:left center; }\n"
                         "QSlider::handle:disabled { height: 22px; background-image:")
        + ImageUrl(QStringLiteral("MainTool/Slider/") + handle + QStringLiteral("_Disabled"))
        + QStringLiteral("; background-repeat:repeat-x; background-position:left center; }\n");
}

// Meant for a whole message box: the QWidget rule colours the box and what it contains, and the
// QPushButton rules then give its buttons pictures in four states.
QString StyleSheetUI::GetMessageBoxStyle() const
{
    // Ends with an open background-image declaration, so each use below must be followed directly
    // by a picture url.
    const QString size = QStringLiteral("border:0; min-width:91px; max-width:91px; min-height:23px; "
                                        "max-height:23px; background-image: ");
    return QStringLiteral("QWidget { background-color: rgb(55, 66, 74); font: 75 10pt helvetica; "
                          "color:rgb(255, 255, 255); }\n")
        + QStringLiteral("QPushButton { ") + size + ImageUrl(QStringLiteral("Common/91x23 button"))
        + QStringLiteral("; }\nQPushButton:hover { ") + size
        + ImageUrl(QStringLiteral("Common/91x23 button_Over"))
        + QStringLiteral("; }\nQPushButton:pressed { ") + size
        + ImageUrl(QStringLiteral("Common/91x23 button_Pressed"))
        + QStringLiteral("; }\nQPushButton:disabled { ") + size
        + ImageUrl(QStringLiteral("Common/Btn75x24_Disabled")) + QStringLiteral("; }\n");
}

// The tabs have minimum sizes only, 120 by 30 pixels, and may grow with their text, unlike the
// buttons sized by SizeRules. Size, spacing and text colour are written once, in the first rule.
QString StyleSheetUI::GetReportTabStyle() const
{
    return QStringLiteral("QTabBar::tab { border:0; min-height: 30px; min-width: 120px; margin:0; "
                          "padding:0; color:#f3ffbe; background-image: ")
        + ImageUrl(QStringLiteral("tab/reporttab_normal"))
        + QStringLiteral("; }\nQTabBar::tab::hover { background-image: ")
        + ImageUrl(QStringLiteral("tab/reporttab_over"))
        + QStringLiteral("; background-repeat: repeat-x; }\nQTabBar::tab::selected { background-image: ")
        + ImageUrl(QStringLiteral("tab/reporttab_pressed"))
        + QStringLiteral("; background-repeat: repeat-x; }\n"
                         "QTabBar::tab::pane { border-top: 2px solid #BDD32D; }\n");
}

// Returns the same text as GetNeuralOffStyle. The normal picture also serves as the disabled one,
// so a disabled button looks like an idle one.
QString StyleSheetUI::GetNeuralStyle() const
{
    return ButtonSheet(States::B4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/Neural_Normal"), QStringLiteral("Panorama/2D View Icon/Neural_Over"), QStringLiteral("Panorama/2D View Icon/Neural_Pressed"), QStringLiteral("Panorama/2D View Icon/Neural_Normal")});
}

// One half of a pair with GetNeuralOnStyle. The button is not styled through its checked state;
// the caller must set the other sheet whenever the mode changes.
QString StyleSheetUI::GetNeuralOffStyle() const
{
    return ButtonSheet(States::B4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/Neural_Normal"), QStringLiteral("Panorama/2D View Icon/Neural_Over"), QStringLiteral("Panorama/2D View Icon/Neural_Pressed"), QStringLiteral("Panorama/2D View Icon/Neural_Normal")});
}

// The pressed picture stands in the base rule, so the button looks held down while this sheet is
// set. The disabled state goes back to the normal picture, which hides that the mode is on.
QString StyleSheetUI::GetNeuralOnStyle() const
{
    return ButtonSheet(States::B4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/Neural_Pressed"), QStringLiteral("Panorama/2D View Icon/Neural_PressedOver"), QStringLiteral("Panorama/2D View Icon/Neural_Pressed"), QStringLiteral("Panorama/2D View Icon/Neural_Normal")});
}

// Follows the same four-state pattern as GetNeuralStyle, with the normal picture standing in for
// disabled.
QString StyleSheetUI::GetCurveStyle() const
{
    return ButtonSheet(States::B4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/Curve_Normal"), QStringLiteral("Panorama/2D View Icon/Curve_Over"), QStringLiteral("Panorama/2D View Icon/Curve_Pressed"), QStringLiteral("Panorama/2D View Icon/Curve_Normal")});
}

// The first two pictures are the same, so moving the mouse over the button changes nothing.
QString StyleSheetUI::GetLayout5ResizeStyle() const
{
    return ButtonSheet(States::B4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/Layout5_Over_Resize"), QStringLiteral("Panorama/Layout5_Over_Resize"), QStringLiteral("Panorama/Layout3_Over_Resize"), QStringLiteral("Panorama/Layout3_Over_Resize")});
}

// The dark flag puts a backing colour behind the picture, which shows wherever the picture is
// transparent or does not reach.
QString StyleSheetUI::Get3dToolsGroupStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, true, QStringList{QStringLiteral("Panorama/3D Tool/Close/3dtoolsgroup"), QStringLiteral("Panorama/3D Tool/Close/3dtoolsgroup_over"), QStringLiteral("Panorama/3D Tool/Close/3dtoolsgroup_pressed"), QStringLiteral("Panorama/3D Tool/Close/3dtoolsgroup")});
}

// Shares size, states and dark backing with Get3dToolsGroupStyle, so the two look alike side by
// side.
QString StyleSheetUI::GetOpacityToolStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, true, QStringList{QStringLiteral("Panorama/3D Tool/Close/opacity"), QStringLiteral("Panorama/3D Tool/Close/opacity_over"), QStringLiteral("Panorama/3D Tool/Close/opacity_pressed"), QStringLiteral("Panorama/3D Tool/Close/opacity")});
}

// The hover picture's name ends in OVer, with that capital V; resource names are matched by case,
// so it must stay as the resource has it.
QString StyleSheetUI::GetClippingToolStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, true, QStringList{QStringLiteral("Panorama/3D Tool/Close/ClippingTool"), QStringLiteral("Panorama/3D Tool/Close/ClippingTool_OVer"), QStringLiteral("Panorama/3D Tool/Close/ClippingTool_Pressed"), QStringLiteral("Panorama/3D Tool/Close/ClippingTool")});
}

QString StyleSheetUI::GetImplantDialogStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/ImplantDialog"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/ImplantDialog_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/ImplantDialog_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group")});
}

// Note that Bone Group is both a picture here and the name of the folder from which the preset
// getters take theirs.
QString StyleSheetUI::GetBoneGroupStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group")});
}

QString StyleSheetUI::GetPresetBone2Style() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Bone2"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Bone2_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Bone2_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Grayscale")});
}

QString StyleSheetUI::GetPresetSoftTissueBone1Style() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/SoftTissue"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/SoftTissue_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/SoftTissue_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/SoftTissue_PressedOver")});
}

QString StyleSheetUI::GetPresetXrayStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Xray"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Xray_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Xray_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Grayscale")});
}

// The picture endings differ among the presets: _Normal here, _Nor for the 2D pair and none for
// GetPresetXrayStyle. A name must be copied from the resources and not formed by a pattern.
QString StyleSheetUI::GetPresetXrayFillingStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_filling_Normal"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_filling_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_filling_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_filling_PressedOver")});
}

QString StyleSheetUI::GetPresetBoneDensityStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/BoneDensity_Normal"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/BoneDensity_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/BoneDensity_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/BoneDensity_PressedOver")});
}

QString StyleSheetUI::GetPresetXray2DStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Nor"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Grayscale")});
}

QString StyleSheetUI::GetPresetXrayFilling2DStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Filling_Nor"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Filling_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Preset Icon/Xray_2D_Filling_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Bone Group/Grayscale")});
}

// The group's picture is FrontGroup, without a blank, while the single views below come from the
// folder Front Group, with one. ImageUrl's quotes are what let the latter work.
QString StyleSheetUI::GetViewportGroupStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/FrontGroup"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/FrontGroup_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/FrontGroup_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/FrontGroup")});
}

// Front, side and back use the same pattern: three pictures of their own, with the plain one again
// for disabled.
QString StyleSheetUI::GetViewportFrontStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Front"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Front_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Front_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Front")});
}

// The side view takes the pictures named Right.
QString StyleSheetUI::GetViewportSideStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Right"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Right_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Right_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Right")});
}

QString StyleSheetUI::GetViewportBackStyle() const
{
    // Its own picture: with the front one the back-view button read as a second front view.
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Back"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Back_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Back_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Front Group/Back")});
}

// Starts from the pressed picture to show that the mode is on, with PressedOver under the mouse. A
// press keeps the pressed picture, so only a change to the Off sheet shows the mode ending.
QString StyleSheetUI::Get3dShow2dOnStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d")});
}

// Counterpart of Get3dShow2dOnStyle. Both end with the plain picture, so a disabled button looks
// the same in either mode.
QString StyleSheetUI::Get3dShow2dOffStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dshow2d")});
}

QString StyleSheetUI::Get2dAreaStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/2dArea"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/2dArea_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/2dArea_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/2dArea")});
}

// Set while the mode is off; the caller swaps it with GetNerveOnStyle, since neither sheet has a
// rule for a checked button.
QString StyleSheetUI::GetNerveOffStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve")});
}

// Pressed and PressedOver take the places of the plain and hover pictures, as in the other On
// sheets for the 3D tools.
QString StyleSheetUI::GetNerveOnStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Nerve")});
}

// The pictures are named Fixurshaft in the resources, and that spelling has to be kept. The pair
// works by exchanging sheets, like the nerve one.
QString StyleSheetUI::GetImplantAxisOffStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft")});
}

// Shows the pressed picture at rest; when disabled it falls back to the same plain picture as the
// Off sheet.
QString StyleSheetUI::GetImplantAxisOnStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/Fixurshaft")});
}

// These pictures lie in the folder 3D View Control, not in 3d Tools like those of the neighbouring
// buttons.
QString StyleSheetUI::GetDensityDialogStyle() const
{
    return ButtonSheet(States::B4, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3D View Control/DensityDialog"), QStringLiteral("Panorama/3D Tool/Open/3D View Control/DensityDialog_Over"), QStringLiteral("Panorama/3D Tool/Open/3D View Control/DensityDialog_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3D View Control/DensityDialog")});
}

QString StyleSheetUI::Get3dAllStyle() const
{
    return ButtonSheet(States::B4, 30, 30, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3dAll_Nor"), QStringLiteral("Panorama/3D Tool/Open/3dAll_Over"), QStringLiteral("Panorama/3D Tool/Open/3dAll_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side")});
}

// B3 has no disabled rule, so a disabled button keeps the plain picture and does not look
// different.
QString StyleSheetUI::GetSkullStlExportStyle() const
{
    return ButtonSheet(States::B3, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/SkullSTLExport"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/SkullSTLExport_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/SkullSTLExport_Pressed")});
}

// B2 has just a base and a disabled rule, so the button does not react visibly to the mouse or to
// a press.
QString StyleSheetUI::GetFlipStyle() const
{
    return ButtonSheet(States::B2, 29, 29, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/Clipping/flip"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Reversal_Disable")});
}

// Puts the flip_disabled picture in the base rule, so the button shows it while it is still
// enabled. The widget's enabled state and this look are thus independent, and the caller chooses
// the sheet.
QString StyleSheetUI::GetFlipInactiveStyle() const
{
    return ButtonSheet(States::B2, 29, 29, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/Clipping/flip_disabled"), QStringLiteral("Panorama/3D Tool/Open/Clipping/flip")});
}

// In C4 the fourth picture is for checked. It repeats the pressed one, so a checkable button keeps
// its held look after release, and keeps it under the mouse too.
QString StyleSheetUI::GetSuperPanoStyle() const
{
    return ButtonSheet(States::C4, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/SuperPano_Normal"), QStringLiteral("Panorama/2D View Icon/SuperPano_Over"), QStringLiteral("Panorama/2D View Icon/SuperPano_Pressed"), QStringLiteral("Panorama/2D View Icon/SuperPano_Pressed")});
}

// C5 needs five pictures; the fifth shows when a checked button is under the mouse. Here one sheet
// covers both on and off through the checked state, with no second sheet to exchange.
QString StyleSheetUI::GetCurveSH2Style() const
{
    return ButtonSheet(States::C5, 41, 41, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/CurveSH2_Normal"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/CurveSH2_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/CurveSH2_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/CurveSH2_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/CurveSH2_PressedOver")});
}

// Uses the same five places as GetCurveSH2Style: plain, hover, pressed, the pressed picture again
// for checked, and PressedOver for checked under the mouse.
QString StyleSheetUI::Get2dInfoStyle() const
{
    return ButtonSheet(States::C5, 41, 41, false, false, QStringList{QStringLiteral("Panorama/2D View Icon/2dInfo"), QStringLiteral("Panorama/2D View Icon/2dInfo_Over"), QStringLiteral("Panorama/2D View Icon/2dInfo_Pressed"), QStringLiteral("Panorama/2D View Icon/2dInfo_Pressed"), QStringLiteral("Panorama/2D View Icon/2dInfo_PressedOver")});
}

// The pressed place holds the plain picture, so a press takes the hover look away and the held
// look appears once the button is checked. In DC the checked picture is the fifth, after disabled,
// and so a checked button keeps it even when disabled.
QString StyleSheetUI::Get3dAngleStyle() const
{
    return ButtonSheet(States::DC, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Pressed")});
}

// Base, hover, pressed and checked share one picture, so the button looks held whether or not it
// is checked and does not react to the mouse.
QString StyleSheetUI::Get3dAngleOnStyle() const
{
    return ButtonSheet(States::DC, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dAngle_Pressed")});
}

// Has the same layout as Get3dAngleStyle: the look of a press is left to the checked state.
QString StyleSheetUI::Get3dMeasureStyle() const
{
    return ButtonSheet(States::DC, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Over"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Pressed")});
}

// Looks held in every enabled state. A disabled button returns to the plain picture unless it is
// checked, because the checked rule comes later.
QString StyleSheetUI::Get3dMeasureOnStyle() const
{
    return ButtonSheet(States::DC, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Pressed"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure"), QStringLiteral("Panorama/3D Tool/Open/3d Tools/3dMeasure_Pressed")});
}

// Unlike the measuring buttons, this one has a pressed picture of its own in the third place, so
// it reacts at once to a press.
QString StyleSheetUI::GetTransferFunctionStyle() const
{
    return ButtonSheet(States::DC, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Close/Trans"), QStringLiteral("Panorama/3D Tool/Close/Trans_Over"), QStringLiteral("Panorama/3D Tool/Close/Trans_Pressed"), QStringLiteral("Panorama/3D Tool/Close/Trans"), QStringLiteral("ImplantDialog/teethIcon/Fixture/Trans_Pressed")});
}

// C6 takes six pictures, with disabled last. A clip button that is checked and then disabled
// therefore shows the plain picture, the reverse of what DC does.
QString StyleSheetUI::GetClipHorizontalStyle() const
{
    return ButtonSheet(States::C6, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal_Over"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Horizontal")});
}

// Keeps to the same six places as GetClipHorizontalStyle, so the clip buttons behave alike.
QString StyleSheetUI::GetClipVerticalStyle() const
{
    return ButtonSheet(States::C6, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical_Over"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Vertical")});
}

// The pictures for checked and pressed are the same, so the button does not change when a press
// turns into a checked state.
QString StyleSheetUI::GetClipSideStyle() const
{
    return ButtonSheet(States::C6, 40, 40, false, false, QStringList{QStringLiteral("Panorama/3D Tool/Open/Clipping/Side"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side_Over"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side_Pressed"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side_PressedOver"), QStringLiteral("Panorama/3D Tool/Open/Clipping/Side")});
}

// Only the base picture is particular to this title; hover and pressed are shared with
// GetImplantInfoTitleStyle, so replacing those files changes both. The folder is spelled Axial
// Cureve Info in the resources.
QString StyleSheetUI::GetCurveInfoTitleBarStyle() const
{
    return TitleSheet("font: 8pt Verdana", 104, 16, QStringList{QStringLiteral("Panorama/Axial Cureve Info/titleBar"), QStringLiteral("Widget/ImplantInfoTitleBtn_Over"), QStringLiteral("Widget/ImplantInfoTitleBtn_Pressed")});
}

QString StyleSheetUI::GetImplantInfoTitleStyle() const
{
    return TitleSheet("font: 8pt Verdana", 104, 16, QStringList{QStringLiteral("Widget/ImplantInfoTitleBtn"), QStringLiteral("Widget/ImplantInfoTitleBtn_Over"), QStringLiteral("Widget/ImplantInfoTitleBtn_Pressed")});
}

// At 130 pixels this title is as wide as the panel of GetAbutmentFixturePanelStyle; a change of
// width should be made in both.
QString StyleSheetUI::GetAbutmentTitleBarStyle() const
{
    return TitleSheet("font: 8pt helvetica", 130, 13, QStringList{QStringLiteral("Implant/AbutmentComboBox/Abutment_TitleBar_Nor"), QStringLiteral("Implant/AbutmentComboBox/Abutment_TitleBar_Over"), QStringLiteral("Implant/AbutmentComboBox/Abutment_TitleBar_Pressed")});
}

// Both places hold the same picture, so the arrow looks the same under the mouse.
QString StyleSheetUI::GetOpenArrowStyle() const
{
    return ArrowSheet(15, 15, QStringList{QStringLiteral("Panorama/3D Tool/OpenArrow"), QStringLiteral("Panorama/3D Tool/OpenArrow")});
}

// The hover picture comes from the Widget folder, while the plain one lies with the 3D tools.
QString StyleSheetUI::GetCloseArrowStyle() const
{
    return ArrowSheet(15, 15, QStringList{QStringLiteral("Panorama/3D Tool/CloseArrow"), QStringLiteral("Widget/CloseArrow")});
}

QString StyleSheetUI::GetNerveInfoLabelStyle() const
{
    return LabelSheet(104, 32, "Common/nerve info");
}

// The panel is 104 pixels wide, like the title from GetCurveInfoTitleBarStyle, so the two line up.
QString StyleSheetUI::GetCurveInfoPanelStyle() const
{
    return LabelSheet(104, 92, "Panorama/Axial Cureve Info/Curve Info_Pannel");
}

QString StyleSheetUI::GetNerveInfoPanelStyle() const
{
    return LabelSheet(104, 32, "Common/Nerve Info_Pannel");
}

// The picture name holds a blank and parentheses, which would break the url if ImageUrl did not
// quote it.
QString StyleSheetUI::GetAbutmentFixturePanelStyle() const
{
    return LabelSheet(130, 150, "Implant/AbutmentComboBox/Abutment_Pannel_fixture (2)");
}

// The font is passed as a whole declaration without a semicolon, because ComboBoxSheet repeats it
// for the box, the list and the list's items and adds the semicolon itself.
QString StyleSheetUI::GetCurveInfoComboBoxStyle() const
{
    return ComboBoxSheet(67, 19, "font: 8pt helvetica", QStringList{QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Normal"), QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Over"), QStringLiteral("Panorama/Axial Cureve Info/Combobox/ComboBox_Pressed"), QStringLiteral("Panorama/Axial Cureve Info/Combobox/downarrow")});
}

// Shares the down arrow picture with the curve combo box; the box pictures are its own.
QString StyleSheetUI::GetImplantComboBoxStyle() const
{
    return ComboBoxSheet(96, 16, "font: 8pt helvetica", QStringList{QStringLiteral("ImplantDialog/Implant_ComboBox"), QStringLiteral("ImplantDialog/Implant_ComboBox_Over"), QStringLiteral("ImplantDialog/Implant_ComboBox_Pressed"), QStringLiteral("Panorama/Axial Cureve Info/Combobox/downarrow")});
}

QString StyleSheetUI::GetAxialSliderStyle() const
{
    return SliderSheet("AxialIcon", false);
}

// The only slider that asks for the 22 pixel height on the filled part as well; the axial and
// coronal sheets leave it out. The handle is spelled SagitalIcon in the resources.
QString StyleSheetUI::GetSagittalSliderStyle() const
{
    return SliderSheet("SagitalIcon", true);
}

QString StyleSheetUI::GetCoronalSliderStyle() const
{
    return SliderSheet("CoronalIcon", false);
}

// The main tool groups are 58 pixels square and come in pairs of sheets, one for each mode, which
// the caller exchanges.
QString StyleSheetUI::GetAdjustmentGroupStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/Adjustment Group_Normal"), QStringLiteral("MainTool/Main Icon/Adjustment Group_Over"), QStringLiteral("MainTool/Main Icon/2"), QStringLiteral("MainTool/Main Icon/Adjustment Group_Normal")});
}

// A press shows the normal picture, while the other groups' On sheets keep their pressed picture.
QString StyleSheetUI::GetAdjustmentGroupOnStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/1"), QStringLiteral("MainTool/Main Icon/Adjustment Group_PressedOver"), QStringLiteral("MainTool/Main Icon/Adjustment Group_Normal"), QStringLiteral("MainTool/Main Icon/Adjustment Group_Normal")});
}

// Has a disabled picture of its own, where the adjustment and capture groups use the normal one
// again.
QString StyleSheetUI::Get2DMeasureGroupStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/2DMeasure Group_Normal"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_Over"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_Pressed"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_Disabled")});
}

QString StyleSheetUI::Get2DMeasureGroupOnStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/2DMeasure Group_Pressed"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_PressedOver"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_Pressed"), QStringLiteral("MainTool/Main Icon/2DMeasure Group_Normal")});
}

// Disabled reuses the normal picture, so a disabled group does not stand out.
QString StyleSheetUI::GetCaptureGroupStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture Group_Normal"), QStringLiteral("MainTool/Main Icon/Capture Group_Over"), QStringLiteral("MainTool/Main Icon/Capture Group_Pressed"), QStringLiteral("MainTool/Main Icon/Capture Group_Normal")});
}

// The pressed picture serves both at rest and during a press, so only the mouse moving over the
// button changes its look.
QString StyleSheetUI::GetCaptureGroupOnStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture Group_Pressed"), QStringLiteral("MainTool/Main Icon/Capture Group_PressedOver"), QStringLiteral("MainTool/Main Icon/Capture Group_Pressed"), QStringLiteral("MainTool/Main Icon/Capture Group_Normal")});
}

// The tools inside the groups are flexible: 49 pixels is their upper limit and a tight layout may
// make them smaller. The picture is a background and is not scaled, so a smaller button shows only
// part of it.
QString StyleSheetUI::GetAnnotationArrowStyle() const
{
    return ButtonSheet(States::C5, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Annotation group/Arrow"), QStringLiteral("MainTool/Main Icon/Annotation group/Arrow_Over"), QStringLiteral("MainTool/Main Icon/Annotation group/Arrow_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Arrow_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Arrow_PressedOver")});
}

QString StyleSheetUI::GetAnnotationCircleStyle() const
{
    return ButtonSheet(States::C5, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Annotation group/Circle"), QStringLiteral("MainTool/Main Icon/Annotation group/Circle_Over"), QStringLiteral("MainTool/Main Icon/Annotation group/Circle_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Circle_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Circle_PressedOver")});
}

// L4 has no pressed rule, so the third picture, Distance_Pressed, belongs to checked and the
// fourth to checked under the mouse. Changing the set to C5 without adding a picture would move
// Distance_Pressed to pressed and Distance_PressedOver to checked.
QString StyleSheetUI::GetAnnotationDistanceStyle() const
{
    return ButtonSheet(States::L4, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Annotation group/Distance"), QStringLiteral("MainTool/Main Icon/Annotation group/Distance_Over"), QStringLiteral("MainTool/Main Icon/Annotation group/Distance_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Distance_PressedOver")});
}

QString StyleSheetUI::GetAnnotationPolygonStyle() const
{
    return ButtonSheet(States::L4, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Annotation group/Polygon"), QStringLiteral("MainTool/Main Icon/Annotation group/Polygon_Over"), QStringLiteral("MainTool/Main Icon/Annotation group/Polygon_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Polygon_PressedOver")});
}

// Arrow and circle use C5, while text, like distance and polygon, uses L4 and so has one picture
// fewer.
QString StyleSheetUI::GetAnnotationTextStyle() const
{
    return ButtonSheet(States::L4, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Annotation group/Text"), QStringLiteral("MainTool/Main Icon/Annotation group/Text_Over"), QStringLiteral("MainTool/Main Icon/Annotation group/Text_Pressed"), QStringLiteral("MainTool/Main Icon/Annotation group/Text_PressedOver")});
}

// In CD the fourth picture is for checked and the fifth for disabled. As disabled comes last, a
// checked tool that is disabled shows the plain picture again.
QString StyleSheetUI::Get2DMeasureStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Measure group/2DMeasure"), QStringLiteral("MainTool/Main Icon/Measure group/2DMeasure_Over"), QStringLiteral("MainTool/Main Icon/Measure group/2DMeasure_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DMeasure_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DMeasure")});
}

QString StyleSheetUI::Get2DAngleStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Measure group/2DAngle"), QStringLiteral("MainTool/Main Icon/Measure group/2DAngle_Over"), QStringLiteral("MainTool/Main Icon/Measure group/2DAngle_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DAngle_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DAngle")});
}

QString StyleSheetUI::Get2DHUStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Measure group/2DHU"), QStringLiteral("MainTool/Main Icon/Measure group/2DHU_Over"), QStringLiteral("MainTool/Main Icon/Measure group/2DHU_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DHU_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/2DHU")});
}

// Same five places as Get2DMeasureStyle, so the tools of the measure group react alike.
QString StyleSheetUI::GetLineProfileStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Measure group/LineProfile"), QStringLiteral("MainTool/Main Icon/Measure group/LineProfile_Over"), QStringLiteral("MainTool/Main Icon/Measure group/LineProfile_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/LineProfile_Pressed"), QStringLiteral("MainTool/Main Icon/Measure group/LineProfile")});
}

QString StyleSheetUI::GetAllCaptureStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture group/AllCapture"), QStringLiteral("MainTool/Main Icon/Capture group/AllCapture_Over"), QStringLiteral("MainTool/Main Icon/Capture group/AllCapture_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/AllCapture_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/AllCapture")});
}

QString StyleSheetUI::GetWindowCaptureStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture group/WindowCapture"), QStringLiteral("MainTool/Main Icon/Capture group/WindowCapture_Over"), QStringLiteral("MainTool/Main Icon/Capture group/WindowCapture_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/WindowCapture_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/WindowCapture")});
}

// The checked place holds the plain picture, so a checked button does not look held, unlike those
// of GetAllCaptureStyle and GetWindowCaptureStyle.
QString StyleSheetUI::GetAreaCaptureStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture group/AreaCapture"), QStringLiteral("MainTool/Main Icon/Capture group/AreaCapture_Over"), QStringLiteral("MainTool/Main Icon/Capture group/AreaCapture_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/AreaCapture"), QStringLiteral("MainTool/Main Icon/Capture group/AreaCapture")});
}

// The picture files are named sumnail, and the names here must follow them.
QString StyleSheetUI::GetThumbnailStyle() const
{
    return ButtonSheet(States::CD, 49, 49, true, false, QStringList{QStringLiteral("MainTool/Main Icon/Capture group/sumnail"), QStringLiteral("MainTool/Main Icon/Capture group/sumnail_Over"), QStringLiteral("MainTool/Main Icon/Capture group/sumnail_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/sumnail_Pressed"), QStringLiteral("MainTool/Main Icon/Capture group/sumnail")});
}

// The disabled picture comes from the Report folder, and the On sheet names a different one, so
// the two modes stay distinct even when the button is disabled.
QString StyleSheetUI::GetReportLayoutGroupStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/report/LayoutGroup"), QStringLiteral("MainTool/report/LayoutGroup_Over"), QStringLiteral("MainTool/report/LayoutGroup_Pressed"), QStringLiteral("Report/Layout3ABtn_Disabled")});
}

QString StyleSheetUI::GetReportLayoutGroupOnStyle() const
{
    return ButtonSheet(States::B4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/report/LayoutGroup_Pressed"), QStringLiteral("MainTool/report/LayoutGroup_PressedOver"), QStringLiteral("MainTool/report/LayoutGroup_Pressed"), QStringLiteral("Report/Layout3ABtn_OnDisabled")});
}

// Report tools have a fixed 58 pixel size, unlike the flexible annotation tools. C4 gives no
// disabled rule, so a disabled button keeps its plain or checked picture.
QString StyleSheetUI::GetReportArrowStyle() const
{
    return ButtonSheet(States::C4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/report/Arrow"), QStringLiteral("MainTool/report/Arrow_Over"), QStringLiteral("MainTool/report/Arrow_Pressed"), QStringLiteral("MainTool/report/Arrow_Pressed")});
}

// Under the mouse this button takes the Text_PressedOver picture, where GetReportArrowStyle uses
// an _Over one. A checked button keeps Text_Pressed, because the checked rule follows the hover
// rule.
QString StyleSheetUI::GetReportTextStyle() const
{
    return ButtonSheet(States::C4, 58, 58, false, false, QStringList{QStringLiteral("MainTool/report/Text"), QStringLiteral("MainTool/report/Text_PressedOver"), QStringLiteral("MainTool/report/Text_Pressed"), QStringLiteral("MainTool/report/Text_Pressed")});
}
