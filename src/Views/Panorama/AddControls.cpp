/*
 * Builds the buttons, panels, combos and sliders laid over the cross-section and panorama views.
 * Each builder takes a container, which parents the controls, and a panel, whose members keep the
 * pointers and whose slots receive the signals; with either missing it does nothing. A builder
 * first deletes what an earlier call left in those members, so it can be run again for a new or
 * reused container. On the panorama side order matters: VolumeViewToolBox comes before
 * VolumeViewImplantInfo, then Add3DControlBox, then AddClippingBox, because later steps connect,
 * place or style their controls from what earlier ones stored in the panel.
 */
#include "Views/Panorama/AddControls.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

#include "MainTool/MainToolManager.h"
#include "Utils/ProgramLog.h"
#include "Settings/SheetCombo.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewSetMgr.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

// Null while there is no viewer. Callers test for that and leave the control in its default look,
// so controls can still be built and connected without a style sheet source.
StyleSheetUI* Styles()
{
    return g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
}

// The slot is a QPointer, which turns null by itself when the control dies with its parent. A slot
// whose container is already gone therefore leads to a delete of null, which does nothing, and the
// new control is simply stored.
template <typename T>
void Replace(QPointer<T>& slot, T* made)
{
    // The old control belongs to a cell that is being replaced or reused:
    // it goes now rather than lingering there.
    delete slot;
    slot = made;
}

} // namespace

AddControls::AddControls(QWidget* parent)
    : QWidget(parent)
{
}

// The base handler is not called, and a key event starts out accepted. A key that reaches this
// widget therefore stops here instead of travelling on to the parent.
void AddControls::keyPressEvent(QKeyEvent*)
{
    qCDebug(lcProgram) << "AddControls!!!!";
}

// Builds the curve controls of a cross-section cell. Every new control goes through Replace into a
// QPointer member of the panel, then all but the collapsed title are shown and raised, and the
// signals are connected last. The combos are created empty; their entries have to come from
// elsewhere.
void AddControls::AddControlToCrossSectionWidget(QWidget* container, CrossSectionWidget* panel)
{
    if (!container || !panel)
        return;
    qCDebug(lcProgram) << "AddControlToCrossSectionWidget height" << container->height();
    StyleSheetUI* style = Styles();
    // Takes a pointer to a StyleSheetUI getter, so the getter is called only when a style object
    // exists. Combos go through solvane::StyleCombo instead of a plain setStyleSheet, decided by
    // the real type of the widget.
    const auto styled = [style](QWidget* w, QString (StyleSheetUI::*sheet)() const) {
        if (!style)
            return;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            solvane::StyleCombo(combo, (style->*sheet)());
        else
            w->setStyleSheet((style->*sheet)());
    };

    auto* background = new QLabel(container);
    background->setGeometry(55, 25, 104, 92);
    styled(background, &StyleSheetUI::GetCurveInfoPanelStyle);
    Replace(panel->m_pCurveInfoPanel, background);

    auto* header = new QPushButton(tr("Curve Info"), container);
    header->setGeometry(55, 10, 104, 16);
    styled(header, &StyleSheetUI::GetCurveInfoTitleBarStyle);
    header->setToolTip(tr("Show or hide the curve settings"));
    Replace(panel->m_pCurveInfoButton, header);

    // Has the same rectangle and text as the header above. Only one of the two should be visible
    // at a time, so this one is hidden explicitly; otherwise it would appear together with the
    // container. Both are connected to the same slot.
    auto* collapsed = new QPushButton(tr("Curve Info"), container);
    collapsed->setGeometry(55, 10, 104, 16);
    styled(collapsed, &StyleSheetUI::GetCurveInfoTitleBarStyle);
    collapsed->setToolTip(tr("Show or hide the curve settings"));
    collapsed->hide();
    Replace(panel->m_pCurveInfoCollapsedButton, collapsed);

    auto* draw = new QPushButton(container);
    draw->setGeometry(10, 10, 40, 40);
    draw->setToolTip(tr("Draw New Curve"));
    styled(draw, &StyleSheetUI::GetCurveStyle);
    Replace(panel->m_pDrawCurveButton, draw);

    auto* patient = new QPushButton(container);
    patient->setGeometry(10, 51, 41, 41);
    patient->setCheckable(true);
    patient->setToolTip(tr("Patient Info"));
    styled(patient, &StyleSheetUI::Get2dInfoStyle);
    Replace(panel->m_pPatientInfoButton, patient);

    auto* layout = new QPushButton(container);
    layout->setGeometry(10, 91, 50, 50);
    layout->setCheckable(true);
    layout->setToolTip(tr("Change Layout"));
    styled(layout, &StyleSheetUI::GetLayout5ResizeStyle);
    Replace(panel->m_pChangeLayoutButton, layout);

    // The array order is width, interval, thickness, and the tips, the members and the slots below
    // all rely on it. The rows start at y = 33, 61 and 89; the last ends at 109, inside the
    // background, which reaches from 25 to 117.
    QComboBox* combos[3];
    const QString tips[3] = {tr("WIDTH"), tr("INTERVAL"), tr("THICKNESS")};
    for (int i = 0; i < 3; ++i) {
        combos[i] = new QComboBox(container);
        combos[i]->setGeometry(80, 25 + 8 + 28 * i, 70, 20);
        combos[i]->setToolTip(tips[i]);
        styled(combos[i], &StyleSheetUI::GetCurveInfoComboBoxStyle);
    }
    Replace(panel->m_pWidthCombo, combos[0]);
    Replace(panel->m_pIntervalCombo, combos[1]);
    Replace(panel->m_pThicknessCombo, combos[2]);
    // A child added to a parent that is already visible stays invisible until show() is called.
    // raise() puts each control on top in turn, so the background has to come first: raised later,
    // it would cover the header and combos. The collapsed title is left out on purpose of staying
    // hidden. The casts give the list a single element type, which the range loop needs.
    for (QWidget* w : {static_cast<QWidget*>(background), static_cast<QWidget*>(header),
                       static_cast<QWidget*>(draw), static_cast<QWidget*>(patient), static_cast<QWidget*>(layout),
                       static_cast<QWidget*>(combos[0]), static_cast<QWidget*>(combos[1]),
                       static_cast<QWidget*>(combos[2])}) {
        w->show();
        w->raise();
    }

    // Runs once the new controls are stored in the panel. A panel without a reference axial view
    // skips this step and still gets its connections.
    if (PanoramaAxialView* reference = panel->ReferenceAxialView())
        reference->ComputeSectionFrames();

    connect(header, &QPushButton::clicked, panel, &CrossSectionWidget::OnClickedCurveInfoBtn);
    connect(collapsed, &QPushButton::clicked, panel, &CrossSectionWidget::OnClickedCurveInfoBtn);
    connect(draw, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedCreateCurveButton);
    // activated is emitted when the user picks an entry, not when code changes the index. Filling
    // or presetting these combos from code therefore does not call the slots. The signal is
    // overloaded in some Qt versions, hence QOverload.
    connect(combos[0], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveWidth);
    connect(combos[1], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveInterval);
    connect(combos[2], QOverload<int>::of(&QComboBox::activated), panel,
            &CrossSectionWidget::OnCbnSelchangeComboCurveThickness);
    connect(patient, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedPatientInfoButton);
    connect(layout, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedChangeLayout);
}

// Builds one checkable button in the same 40 by 40 place at (10, 10) that
// AddControlToCrossSectionWidget gives to the draw button, so in a shared container one would
// cover the other.
void AddControls::AddSuperPanoButton(QWidget* container, CrossSectionWidget* panel)
{
    if (!container || !panel)
        return;
    auto* button = new QPushButton(container);
    button->setGeometry(10, 10, 40, 40);
    button->setCheckable(true);
    // The panel's flag, not the old button, carries the state across a rebuild. setChecked does
    // not emit clicked, so restoring the state does not run the slot.
    button->setChecked(panel->m_bSuperPano);
    button->setToolTip(tr("Super Pano"));
    if (StyleSheetUI* style = Styles())
        button->setStyleSheet(style->GetSuperPanoStyle());
    Replace(panel->m_pSuperPanoButton, button);
    button->show();
    button->raise();
    connect(button, &QPushButton::clicked, panel, &CrossSectionWidget::OnBnClickedSuperPanoButton);
}

// ---------------------------------------------------------------- panorama panel

namespace {

// The dot in .QWidget limits the rule to plain QWidget objects. Labels, buttons and sliders inside
// the box are subclasses, so they do not inherit the border and black background; without the dot
// each of them would get its own frame.
const char kBoxSheet[] = "\n\n\t\t.QWidget{\n\t\tborder:1px solid rgb(41,46,50);\n\t\tborder-color: rgb(41,46,50);\n"
                         "\t\tbackground-color: rgb(0,0,0);\n\t\t}\n\n";
const char kBackgroundSheet[] = "\n\n\t\tQLabel{\n\t\tborder:1px solid rgb(41,46,50);\n\t\tborder-color: rgb(41,46,50);\n"
                                "\t\tbackground-color: rgb(11,15,19);\n\t\t}\n\n";
// A fully transparent background lets the black of the box show through behind the title text.
const char kTitleSheet[] = "QLabel{background-color : rgba(0,0,0,0);}";
const char kHeaderSheet[] = "QLabel{background-color : rgb(41,46,50);}";
const char kMenuSheet[] = "*{background-color:rgb(32,32,32);color:rgb(255,255,255);selection-color:rgb(0,0,0);"
                          "font-size:10pt} \nQMenu::item:selected { background-color:rgb(173,255,60) }";
// Prefix of the menu icons in the resource system. It ends in a slash, and the tables below append
// relative names to it: "Bone Group/Bone.png" becomes ":/solvaneViewer/Resources/Panorama/3D
// Tool/Open/3d Tools/Bone Group/Bone.png".
const char kIconFolder[] = ":/solvaneViewer/Resources/Panorama/3D Tool/Open/3d Tools/";

// The panorama members are plain pointers, so unlike a QPointer they do not notice when a parent
// deletes the widget. On entry the pointer must be null or point to a live widget. It is nulled
// here so that a second call, or a null test elsewhere, sees that the control is gone.
template <typename T>
void DeleteBuilt(T*& widget)
{
    delete widget;
    widget = nullptr;
}

using Sheet = QString (StyleSheetUI::*)() const;

// Follows the same rule as the lambda in AddControlToCrossSectionWidget: combos go through
// solvane::StyleCombo, other widgets take the sheet directly, and without a style object nothing
// changes.
void Style(QWidget* w, Sheet sheet)
{
    StyleSheetUI* s = Styles();
    if (!s)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        solvane::StyleCombo(combo, (s->*sheet)());
    else
        w->setStyleSheet((s->*sheet)());
}

// A null sheet keeps the default look. With shown false the button is hidden explicitly, so
// showing its parent later does not reveal it; with shown true inside a hidden box, it appears
// together with the box. The caller has to set text, tooltip and connections.
QPushButton* MakeButton(QWidget* parent, const QRect& geometry, Sheet sheet, bool shown)
{
    auto* b = new QPushButton(parent);
    b->setGeometry(geometry);
    if (sheet)
        Style(b, sheet);
    b->setVisible(shown);
    return b;
}

// A bold title may need more room than its box gives it.
void FitTitle(QLabel* title)
{
    // The width can only grow: a title 55 wide with a hint of 70 becomes 70, while a hint of 40
    // leaves it at 55. The hint depends on the font, so the font must be set before this call.
    title->resize(std::max(title->width(), title->sizeHint().width()), title->height());
}

} // namespace

// Builds a header strip, the background under it and a pair of arrow buttons, all hidden at first.
// The coordinates are fixed and do not follow the container's width: the header covers y = 5 to 20
// and the background continues from 20 to 175.
void AddControls::Add3DToolFullButton(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    DeleteBuilt(panel->m_p3DToolFullBackground);
    DeleteBuilt(panel->m_p3DToolFullOpenButton);
    DeleteBuilt(panel->m_p3DToolFullCloseButton);
    DeleteBuilt(panel->m_p3DToolFullHeader);

    panel->m_p3DToolFullHeader = new QLabel(container);
    panel->m_p3DToolFullHeader->setGeometry(1100, 5, 58, 15);
    panel->m_p3DToolFullHeader->setStyleSheet(QString::fromLatin1(kHeaderSheet));
    panel->m_p3DToolFullHeader->hide();
    panel->m_p3DToolFullBackground = new QLabel(container);
    panel->m_p3DToolFullBackground->setGeometry(1100, 20, 58, 155);
    panel->m_p3DToolFullBackground->setStyleSheet(QString::fromLatin1(kBackgroundSheet));
    panel->m_p3DToolFullBackground->hide();
    // The open and close arrows share one rectangle at the right end of the header and one slot,
    // so they are meant to be shown one at a time. They are created after the header and
    // background and so lie above them.
    panel->m_p3DToolFullOpenButton = MakeButton(container, QRect(1144, 5, 15, 15), &StyleSheetUI::GetOpenArrowStyle,
                                                false);
    panel->m_p3DToolFullCloseButton = MakeButton(container, QRect(1144, 5, 15, 15),
                                                 &StyleSheetUI::GetCloseArrowStyle, false);
    panel->m_p3DToolFullOpenButton->setToolTip(tr("Show the 3D tool boxes"));
    panel->m_p3DToolFullCloseButton->setToolTip(tr("Hide the 3D tool boxes"));
    connect(panel->m_p3DToolFullOpenButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnclicked3DToolFullButton);
    connect(panel->m_p3DToolFullCloseButton, &QPushButton::clicked, panel,
            &PanoramaWidget::onBnclicked3DToolFullButton);
}

// The order of the two calls is fixed. The first deletes the controls of both halves and builds
// the tool box; the second builds the info panels and connects the buttons of the box as well. The
// second alone would overwrite pointers without deleting the old widgets and connect the box
// buttons again, so one click would run a slot twice. The first alone leaves the combos null and
// the box buttons unconnected.
void AddControls::VolumeViewlToolBoxWidget(QWidget* container, PanoramaWidget* panel)
{
    VolumeViewToolBox(container, panel);
    VolumeViewImplantInfo(container, panel);
}

// First half of the panorama tool controls: clears everything both halves own, then builds the 3D
// tool box with its buttons and two menus. Tooltips and button connections follow in
// VolumeViewImplantInfo; only the menu actions are connected here.
void AddControls::VolumeViewToolBox(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    // New combos show no implant until they are filled.
    panel->ForgetFollowedImplant();
    // Children of the box go with it; the members are cleared first.
    for (QPushButton** b : {&panel->m_p3DToolButton, &panel->m_p3DToolCloseButton, &panel->m_pAddImplantButton,
                            &panel->m_pPresetButton, &panel->m_pViewportButton, &panel->m_p2D3DButton,
                            &panel->m_pDicomCropButton, &panel->m_pVisibleNerveButton,
                            &panel->m_pVisibleImplantAxisButton, &panel->m_p3DDistanceButton,
                            &panel->m_p3DAngleButton, &panel->m_pStlExportButton, &panel->m_pViewportFrontButton,
                            &panel->m_pViewportSideButton, &panel->m_pViewportBackButton,
                            &panel->m_pCurveOnOffButton, &panel->m_pVolumeMeasureButton,
                            &panel->m_pFixtureInfoTitleBar, &panel->m_pFixtureInfoTitleButton,
                            &panel->m_pAbutmentInfoTitleBar, &panel->m_pAbutmentInfoTitleButton})
        DeleteBuilt(*b);
    // These combos and the info panels are children of the container, not of the box. Deleting the
    // box would not remove them, so each must be listed here; a combo added to
    // VolumeViewImplantInfo needs an entry too.
    for (QComboBox** c : {&panel->m_pCompanyCombo, &panel->m_pProductCombo, &panel->m_pPlatformCombo,
                          &panel->m_pBodyCombo, &panel->m_pLengthCombo, &panel->m_pCrownCombo,
                          &panel->m_pAbutCompanyCombo, &panel->m_pAbutProductCombo, &panel->m_pAbutPlatformCombo,
                          &panel->m_pAbutAngleCombo, &panel->m_pAbutLengthCombo})
        DeleteBuilt(*c);
    DeleteBuilt(panel->m_pFixtureInfoPanel);
    DeleteBuilt(panel->m_pAbutmentInfoPanel);
    DeleteBuilt(panel->m_p3DToolTitle);
    // The box goes after the members that point into it. Deleting it first would destroy its
    // children and leave those plain pointers dangling, and DeleteBuilt would then delete them a
    // second time. A new child with its own member has to be cleared above this line.
    DeleteBuilt(panel->m_p3DToolBox);
    DeleteBuilt(panel->m_pPreset1Button);
    DeleteBuilt(panel->m_pPreset2Button);
    DeleteBuilt(panel->m_pPreset3Button);
    // Menus and actions of the earlier build in this container go too.
    for (QObject* child : container->children())
        if (child->property("solvanePanoramaToolMenu").toBool())
            delete child;

    QWidget* box = new QWidget(container);
    panel->m_p3DToolBox = box;
    box->setGeometry(500, 10, 160, 230);
    box->setStyleSheet(QString::fromLatin1(kBoxSheet));
    box->hide();

    // Add3DControlBox and AddClippingBox use this same font for their titles without making it
    // bold themselves, which is one reason for them to run after this method.
    panel->m_titleFont.setBold(true);
    panel->m_p3DToolTitle = new QLabel(tr("<font color='white'>3D Tools</font>"), box);
    panel->m_p3DToolTitle->setGeometry(10, 10, 55, 20);
    panel->m_p3DToolTitle->setFont(panel->m_titleFont);
    FitTitle(panel->m_p3DToolTitle);
    panel->m_p3DToolTitle->setStyleSheet(QString::fromLatin1(kTitleSheet));

    // Gets an empty rectangle, so it sits at (0, 0) with no size until something places it.
    // Add3DControlBox reads this button's position to place its own, so a placement made before
    // that call carries over.
    panel->m_p3DToolButton = MakeButton(container, QRect(), &StyleSheetUI::Get3dToolsGroupStyle, false);
    panel->m_p3DToolCloseButton = MakeButton(box, QRect(145, 0, 15, 15), &StyleSheetUI::GetCloseArrowStyle, true);

    // The twelve buttons fill three columns at x = 10, 60 and 110 and four rows at y = 35, 85, 135
    // and 185. The last row ends at 225 or 226, just inside the box height of 230, so a further
    // row needs a taller box.
    panel->m_pAddImplantButton = MakeButton(box, QRect(10, 35, 40, 40), &StyleSheetUI::GetImplantDialogStyle, true);
    panel->m_pPresetButton = MakeButton(box, QRect(60, 35, 40, 40), &StyleSheetUI::GetBoneGroupStyle, true);
    panel->m_pViewportButton = MakeButton(box, QRect(110, 35, 40, 40), &StyleSheetUI::GetViewportGroupStyle, true);
    panel->m_p2D3DButton = MakeButton(box, QRect(10, 85, 40, 40), &StyleSheetUI::Get3dShow2dOffStyle, true);
    panel->m_pDicomCropButton = MakeButton(box, QRect(60, 85, 40, 40), &StyleSheetUI::Get2dAreaStyle, true);
    panel->m_pVisibleNerveButton = MakeButton(box, QRect(110, 85, 40, 40), &StyleSheetUI::GetNerveOnStyle, true);
    panel->m_pVisibleImplantAxisButton = MakeButton(box, QRect(10, 135, 40, 40),
                                                    &StyleSheetUI::GetImplantAxisOnStyle, true);
    panel->m_p3DAngleButton = MakeButton(box, QRect(60, 135, 40, 40), &StyleSheetUI::Get3dAngleStyle, true);
    panel->m_p3DDistanceButton = MakeButton(box, QRect(110, 135, 40, 40), &StyleSheetUI::Get3dMeasureStyle, true);
    panel->m_pStlExportButton = MakeButton(box, QRect(10, 185, 40, 40), &StyleSheetUI::GetSkullStlExportStyle, true);
    panel->m_pCurveOnOffButton = MakeButton(box, QRect(60, 185, 41, 41), &StyleSheetUI::GetCurveSH2Style, true);
    // A checkable button has already changed its state when clicked is emitted, so the slot can
    // read the new state from isChecked().
    panel->m_pCurveOnOffButton->setCheckable(true);
    panel->m_pVolumeMeasureButton = MakeButton(box, QRect(110, 185, 40, 40), &StyleSheetUI::GetDensityDialogStyle,
                                               true);

    // The two menus of the box.
    const QString icons = QString::fromLatin1(kIconFolder);
    // The menu is parented to the container because setMenu does not take ownership. Deleting the
    // preset button alone leaves the menu alive.
    auto* presets = new QMenu(container);
    presets->setProperty("solvanePanoramaToolMenu", true);
    presets->setStyleSheet(QString::fromLatin1(kMenuSheet));
    // One row per menu entry: text, icon below kIconFolder, and the panel slot to run. The loop
    // turns the rows into actions in this order, so adding a preset takes only a new row and its
    // slot.
    const struct
    {
        QString text, icon;
        void (PanoramaWidget::*slot)();
    } presetEntries[] = {
        {tr("Bone "), "Bone Group/Bone.png", &PanoramaWidget::OnBnClickedPreset_Bone},
        {tr("SoftTissue"), "Bone Group/SoftTissue.png", &PanoramaWidget::OnBnClickedPreset_SoftTissue},
        {tr("GrayScale"), "Bone Group/Grayscale.png", &PanoramaWidget::OnBnClickedPreset_Grayscale},
        {tr("Bone2"), "Bone Group/Bone2.png", &PanoramaWidget::OnBnClickedPreset_Bone2},
        {tr("SoftTissue_Bone1"), "Bone Group/SoftTissue.png", &PanoramaWidget::OnBnClickedPreset_SoftTissue_Bone1},
        {tr("Xray"), "Bone Group/Xray.png", &PanoramaWidget::OnBnClickedPreset_Xray},
        {tr("Xray_Filing"), "Bone Group/Preset Icon/Xray_filling_Normal.png",
         &PanoramaWidget::OnBnClickedPreset_Xray_Filling},
        {tr("BoneDensity"), "Bone Group/Preset Icon/BoneDensity_Normal.png",
         &PanoramaWidget::OnBnClickedPreset_BoneDensity},
        {tr("Xray(2D)"), "Bone Group/Preset Icon/Xray_2D_Nor.png", &PanoramaWidget::OnBnClickedPreset_Xray2D},
        {tr("Xray Filling(2D)"), "Bone Group/Preset Icon/Xray_2D_Filling_Nor.png",
         &PanoramaWidget::OnBnClickedPreset_XrayFilling2D},
    };
    QList<QAction*> actions;
    for (const auto& e : presetEntries) {
        auto* a = new QAction(QIcon(icons + e.icon), e.text, container);
        a->setProperty("solvanePanoramaToolMenu", true);
        connect(a, &QAction::triggered, panel, e.slot);
        actions << a;
    }
    presets->addActions(actions);
    // A push button with a menu opens it when pressed. That is why VolumeViewImplantInfo connects
    // no clicked slot for this button or for the viewport button; the work is done by the
    // triggered signals of the actions.
    panel->m_pPresetButton->setMenu(presets);
    panel->m_pPreset1Button = MakeButton(container, QRect(100, 35, 40, 40), nullptr, false);
    panel->m_pPreset2Button = MakeButton(container, QRect(140, 35, 40, 40), nullptr, false);
    panel->m_pPreset3Button = MakeButton(container, QRect(180, 35, 40, 40), nullptr, false);

    auto* viewports = new QMenu(container);
    viewports->setProperty("solvanePanoramaToolMenu", true);
    viewports->setStyleSheet(QString::fromLatin1(kMenuSheet));
    // Same scheme as the preset table. The reset entry reuses the front view icon but runs a
    // different slot.
    const struct
    {
        QString text, icon;
        void (PanoramaWidget::*slot)();
    } viewportEntries[] = {
        {tr("Front view"), "Front Group/Front.png", &PanoramaWidget::OnBnClickedViewport_FrontButton},
        {tr("Side view"), "Front Group/Right.png", &PanoramaWidget::OnBnClickedViewport_SidetButton},
        {tr("Back view"), "Front Group/Back.png", &PanoramaWidget::OnBnClickedViewport_BackButton},
        {tr("Reset 3D view"), "Front Group/Front.png", &PanoramaWidget::BtnClickd3D_Reset},
    };
    for (const auto& e : viewportEntries) {
        auto* a = new QAction(QIcon(icons + e.icon), e.text, container);
        a->setProperty("solvanePanoramaToolMenu", true);
        connect(a, &QAction::triggered, panel, e.slot);
        viewports->addAction(a);
    }
    panel->m_pViewportButton->setMenu(viewports);
    panel->m_pViewportFrontButton = MakeButton(box, QRect(110, 75, 40, 40), &StyleSheetUI::GetViewportFrontStyle, false);
    panel->m_pViewportSideButton = MakeButton(box, QRect(110, 115, 40, 40), &StyleSheetUI::GetViewportSideStyle, false);
    panel->m_pViewportBackButton = MakeButton(box, QRect(110, 155, 40, 40), &StyleSheetUI::GetViewportBackStyle, false);
}

// Its second half: the Implant and Abutment Info panels with their combos,
// and the connections of the whole.
void AddControls::VolumeViewImplantInfo(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    // The Implant Info (fixture and crown) panel and the Abutment Info panel
    // beside it, at the bottom left of the view.
    const int h = container->height();
    // The height is read once, so these positions fit the container as it is now. With a height of
    // 600 the panel covers y = 444 to 570, its title bar 428 to 444, and the collapsed title
    // button 579 to 595.
    panel->m_pFixtureInfoPanel = new QLabel(container);
    panel->m_pFixtureInfoPanel->setGeometry(10, h - 156, 108, 126);
    Style(panel->m_pFixtureInfoPanel, &StyleSheetUI::GetAbutmentFixturePanelStyle);
    // Read back from the panel instead of being computed again, so the title bar, the combos and
    // the abutment panel all move along when the panel's rectangle is changed.
    const int p = panel->m_pFixtureInfoPanel->y();
    panel->m_pFixtureInfoTitleBar = MakeButton(container, QRect(10, p - 16, 104, 16),
                                               &StyleSheetUI::GetAbutmentTitleBarStyle, true);
    panel->m_pFixtureInfoTitleBar->setText(tr("Implant Info"));
    panel->m_pFixtureInfoTitleButton = MakeButton(container, QRect(10, h - 21, 104, 16),
                                                  &StyleSheetUI::GetAbutmentTitleBarStyle, false);
    panel->m_pFixtureInfoTitleButton->setText(tr("Implant Info"));
    // Makes a hidden, styled combo with no entries. Hiding it explicitly keeps it out of sight
    // when the container is shown, until the layout step decides otherwise.
    const auto combo = [container](int x, int y) {
        auto* c = new QComboBox(container);
        c->setGeometry(x, y, 96, 16);
        Style(c, &StyleSheetUI::GetImplantComboBoxStyle);
        c->hide();
        return c;
    };
    // Holds the addresses of the panel's members, so the loop can store each new combo straight
    // into the panel and the later loops find it again. The order sets the row, 24 pixels apart,
    // and must match fixtureTips: index 2, the platform, is placed at p + 58.
    QComboBox** fixtureCombos[6] = {&panel->m_pCompanyCombo, &panel->m_pProductCombo, &panel->m_pPlatformCombo,
                                    &panel->m_pBodyCombo,    &panel->m_pLengthCombo,  &panel->m_pCrownCombo};
    for (int i = 0; i < 6; ++i)
        *fixtureCombos[i] = combo(38, p + 10 + 24 * i);
    panel->m_pAbutmentInfoPanel = new QLabel(container);
    panel->m_pAbutmentInfoPanel->setGeometry(151, p, 108, 126);
    Style(panel->m_pAbutmentInfoPanel, &StyleSheetUI::GetAbutmentFixturePanelStyle);
    panel->m_pAbutmentInfoPanel->hide();
    // The bar and the collapsed button of the abutment panel share one rectangle, unlike the
    // implant pair, whose collapsed button sits at the bottom of the view. Both start hidden.
    panel->m_pAbutmentInfoTitleBar = MakeButton(container, QRect(151, p - 16, 104, 16),
                                                &StyleSheetUI::GetAbutmentTitleBarStyle, false);
    panel->m_pAbutmentInfoTitleBar->setText(tr("Abutment Info"));
    panel->m_pAbutmentInfoTitleButton = MakeButton(container, QRect(151, p - 16, 104, 16),
                                                   &StyleSheetUI::GetAbutmentTitleBarStyle, false);
    panel->m_pAbutmentInfoTitleButton->setText(tr("Abutment Info"));
    // Same scheme as fixtureCombos, with abutmentTips as its matching list. With p = 444 the five
    // rows start at 454, 478, 502, 526 and 550; the last ends at 566, inside the panel, which ends
    // at 570.
    QComboBox** abutmentCombos[5] = {&panel->m_pAbutCompanyCombo, &panel->m_pAbutProductCombo,
                                     &panel->m_pAbutPlatformCombo, &panel->m_pAbutAngleCombo,
                                     &panel->m_pAbutLengthCombo};
    for (int i = 0; i < 5; ++i)
        *abutmentCombos[i] = combo(179, p + 10 + 24 * i);

    // Shown for the current work space; the Panorama work space has no implant panels.
    const solvaneApp* app = GetApp();
    // A missing application object is treated like work space 1: the implant and abutment controls
    // are hidden and the combos are left unfilled.
    if (!app || app->m_nWorkspace == 1) {
        // The curve controls come from AddCurveInfoPanel and exist only if that ran earlier;
        // otherwise this block is skipped. With m_bCurveInfoOpen false, the title bar, the three
        // combos and the panel are hidden and the collapsed title button is shown. With it true,
        // the bar and combos are shown and the other two are left as they are.
        if (panel->m_pCurveInfoTitleBar) {
            const bool open = panel->m_bCurveInfoOpen;
            for (QWidget* w : {static_cast<QWidget*>(panel->m_pCurveInfoTitleBar),
                               static_cast<QWidget*>(panel->m_pWidthCombo),
                               static_cast<QWidget*>(panel->m_pIntervalCombo),
                               static_cast<QWidget*>(panel->m_pThicknessCombo)})
                if (w)
                    w->setVisible(open);
            if (panel->m_pCurveInfoPanel && !open)
                panel->m_pCurveInfoPanel->hide();
            if (panel->m_pCurveInfoTitleButton && !open)
                panel->m_pCurveInfoTitleButton->show();
        }
        // No null tests are needed here, because all six widgets were created a few lines above.
        for (QWidget* w : {static_cast<QWidget*>(panel->m_pFixtureInfoTitleBar),
                           static_cast<QWidget*>(panel->m_pFixtureInfoTitleButton),
                           static_cast<QWidget*>(panel->m_pFixtureInfoPanel),
                           static_cast<QWidget*>(panel->m_pAbutmentInfoTitleBar),
                           static_cast<QWidget*>(panel->m_pAbutmentInfoTitleButton),
                           static_cast<QWidget*>(panel->m_pAbutmentInfoPanel)})
            w->hide();
        for (QComboBox** c : fixtureCombos)
            (*c)->hide();
        for (QComboBox** c : abutmentCombos)
            (*c)->hide();
        qCDebug(lcProgram) << "ComboBox Close";
    } else {
        // Filled for the selected implant, or from the stored choice without one.
        panel->InitCrownCombo();
        panel->LayoutVolumeViewControls();
    }

    // The button that opens the box and the one that closes it share a slot, so a change to that
    // slot affects both directions.
    connect(panel->m_p3DToolButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnClicked3DToolButton);
    connect(panel->m_p3DToolCloseButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnClicked3DToolButton);
    connect(panel->m_pAddImplantButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedAddImplantButton);
    connect(panel->m_p2D3DButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClicked_2D3DButton);
    connect(panel->m_pVisibleNerveButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedVisibleNerveButton);
    connect(panel->m_pVisibleImplantAxisButton, &QPushButton::clicked, panel,
            &PanoramaWidget::OnBnClickedVisibleImplantAxisButton);
    connect(panel->m_pCurveOnOffButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedCurveOnOffButton);
    connect(panel->m_pDicomCropButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedDicomCropButton);
    connect(panel->m_p3DAngleButton, &QPushButton::clicked, panel, &PanoramaWidget::BtnClick3D_Angle);
    connect(panel->m_p3DDistanceButton, &QPushButton::clicked, panel, &PanoramaWidget::BtnClick3D_Distance);
    connect(panel->m_pStlExportButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedStlExport);
    connect(panel->m_pVolumeMeasureButton, &QPushButton::clicked, panel,
            &PanoramaWidget::OnBnClickedVolumeMeasureButton);
    connect(panel->m_pFixtureInfoTitleButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedFixtureInfoBtn);
    connect(panel->m_pFixtureInfoTitleBar, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedFixtureInfoBtn);
    // Unlike the other combos, this one reports each index change, including those made by code.
    // Connecting it only after the filling above keeps the initial setup from running the company
    // slot; code that changes the index later does run it, unless it blocks signals.
    connect(panel->m_pCompanyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), panel,
            &PanoramaWidget::OnBnClickedCompanyButton);
    // The combo pointers are copied into the table here, so it has to come after the combos are
    // created. These use activated and react only to a choice by the user.
    const struct
    {
        QComboBox* combo;
        void (PanoramaWidget::*slot)();
    } choices[] = {
        {panel->m_pProductCombo, &PanoramaWidget::OnBnClickedProductButton},
        {panel->m_pPlatformCombo, &PanoramaWidget::OnBnClickedPlatformButton},
        {panel->m_pBodyCombo, &PanoramaWidget::OnBnClickedBodyButton},
        {panel->m_pLengthCombo, &PanoramaWidget::OnBnClickedLengthButton},
        {panel->m_pAbutCompanyCombo, &PanoramaWidget::OnBnClickedAbtCompanyButton},
        {panel->m_pAbutProductCombo, &PanoramaWidget::OnBnClickedAbutProductButton},
        {panel->m_pAbutPlatformCombo, &PanoramaWidget::OnBnClickedAbutPlaformButton},
        {panel->m_pAbutAngleCombo, &PanoramaWidget::OnBnClickedAbutAngleButton},
        {panel->m_pAbutLengthCombo, &PanoramaWidget::OnBnClickedAbutLengthButton},
    };
    for (const auto& c : choices)
        connect(c.combo, QOverload<int>::of(&QComboBox::activated), panel, c.slot);
    connect(panel->m_pCrownCombo, QOverload<int>::of(&QComboBox::activated), panel,
            &PanoramaWidget::OnCbnSelchangeComboCrown);
    connect(panel->m_pAbutmentInfoTitleBar, &QPushButton::clicked, panel,
            &PanoramaWidget::OnBnClickedAbutmentInfoBtnon);
    connect(panel->m_pAbutmentInfoTitleButton, &QPushButton::clicked, panel,
            &PanoramaWidget::OnBnClickedAbutmentInfoBtnon);

    panel->m_p3DToolButton->setToolTip(tr("3D Tools"));
    panel->m_pAddImplantButton->setToolTip(tr("Add Implant"));
    panel->m_pPresetButton->setToolTip(tr("Preset"));
    panel->m_pViewportButton->setToolTip(tr("Viewport"));
    panel->m_p2D3DButton->setToolTip(tr("2D+3D Image"));
    panel->m_pDicomCropButton->setToolTip(tr("DICOM Crop"));
    panel->m_pVisibleNerveButton->setToolTip(tr("Nerve Show/Hide"));
    panel->m_pVisibleImplantAxisButton->setToolTip(tr("Implant Axis Show/Hide"));
    panel->m_p3DAngleButton->setToolTip(tr("3D Angle"));
    panel->m_p3DDistanceButton->setToolTip(tr("3D Distance"));
    panel->m_pStlExportButton->setToolTip(tr("STL Export"));
    panel->m_pCurveOnOffButton->setToolTip(tr("Curve Show/Hide"));
    panel->m_pVolumeMeasureButton->setToolTip(tr("Volume Measure"));
    panel->m_p3DToolCloseButton->setToolTip(tr("Close"));
    panel->m_pViewportFrontButton->setToolTip(tr("Front view"));
    panel->m_pViewportSideButton->setToolTip(tr("Side view"));
    panel->m_pViewportBackButton->setToolTip(tr("Back view"));
    for (QPushButton* b : {panel->m_pFixtureInfoTitleBar, panel->m_pFixtureInfoTitleButton})
        b->setToolTip(tr("Show or hide the implant settings"));
    for (QPushButton* b : {panel->m_pAbutmentInfoTitleBar, panel->m_pAbutmentInfoTitleButton})
        b->setToolTip(tr("Show or hide the abutment settings"));
    // QT_TR_NOOP only marks the texts for the translation tools; the translation itself happens in
    // the tr() calls of the loops below. The entries must stay in the order of fixtureCombos and
    // abutmentCombos, since the loops pair them by index.
    const char* const fixtureTips[6] = {QT_TR_NOOP("COMPANY"), QT_TR_NOOP("PRODUCT"), QT_TR_NOOP("PLATFORM"),
                                        QT_TR_NOOP("BODY"),    QT_TR_NOOP("LENGTH"),  QT_TR_NOOP("CROWN")};
    const char* const abutmentTips[5] = {QT_TR_NOOP("COMPANY"), QT_TR_NOOP("PRODUCT"), QT_TR_NOOP("PLATFORM"),
                                         QT_TR_NOOP("ANGLE"), QT_TR_NOOP("LENGTH")};
    for (int i = 0; i < 6; ++i)
        (*fixtureCombos[i])->setToolTip(tr(fixtureTips[i]));
    for (int i = 0; i < 5; ++i)
        (*abutmentCombos[i])->setToolTip(tr(abutmentTips[i]));
}

// Rebuilds the box with the opacity and transfer function controls while keeping the current
// opacity and the state of its button. The buttons and the slider in the box are hidden
// explicitly, so showing the box alone brings up only its title.
void AddControls::Add3DControlBox(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    // Both values must be read before the deletions below. The slider runs from 0 to 100, so -1
    // cannot be a real value and marks that there was no earlier slider.
    const int opacity = panel->m_pOpacitySlider ? panel->m_pOpacitySlider->value() : -1;
    const bool opacityOn = panel->m_pVolumeOpacityButton && panel->m_pVolumeOpacityButton->isChecked();
    DeleteBuilt(panel->m_p3DControlBackground);
    DeleteBuilt(panel->m_p3DControlTitle);
    DeleteBuilt(panel->m_p3DControlButton);
    DeleteBuilt(panel->m_p3DControlCloseButton);
    DeleteBuilt(panel->m_pVolumeOpacityButton);
    DeleteBuilt(panel->m_pTFButton);
    DeleteBuilt(panel->m_pOpacitySlider);
    // Last for the same reason as in VolumeViewToolBox: the members above still point to children
    // of this box.
    DeleteBuilt(panel->m_p3DControlBox);

    QWidget* box = new QWidget(container);
    panel->m_p3DControlBox = box;
    box->setGeometry(500, 10, 160, 120);
    box->setStyleSheet(QString::fromLatin1(kBoxSheet));
    box->hide();
    panel->m_p3DControlBackground = new QLabel(container);
    panel->m_p3DControlBackground->setStyleSheet(QString::fromLatin1(kBackgroundSheet));
    panel->m_p3DControlBackground->hide();
    panel->m_p3DControlTitle = new QLabel(tr("<font color='white'>3D Control</font>"), box);
    panel->m_p3DControlTitle->setGeometry(10, 10, 80, 20);
    panel->m_p3DControlTitle->setStyleSheet(QString::fromLatin1(kTitleSheet));
    panel->m_p3DControlTitle->setFont(panel->m_titleFont);
    FitTitle(panel->m_p3DControlTitle);
    // Places the button 77 pixels below the 3D tools button. Without that button, or while it
    // still has its empty rectangle, the result is (0, 77). The position is taken once and does
    // not follow later moves.
    const QRect tool = panel->m_p3DToolButton ? panel->m_p3DToolButton->geometry() : QRect();
    panel->m_p3DControlButton = MakeButton(container, QRect(tool.x(), tool.y() + 77, 40, 40),
                                           &StyleSheetUI::GetOpacityToolStyle, false);
    panel->m_p3DControlCloseButton = MakeButton(box, QRect(145, 0, 11, 11), &StyleSheetUI::GetCloseArrowStyle, false);
    // Opacity beside the transfer-function button, its slider below both.
    panel->m_pVolumeOpacityButton = MakeButton(box, QRect(60, 40, 40, 40), &StyleSheetUI::GetOpacityToolStyle, false);
    panel->m_pVolumeOpacityButton->setCheckable(true);
    // Restores the state without running the slot, since setChecked does not emit clicked. The
    // same opacityOn later enables the slider, so the two agree after a rebuild.
    panel->m_pVolumeOpacityButton->setChecked(opacityOn);
    // The density-dialog face belongs to the volume measure in the 3D Tools box.
    panel->m_pTFButton = MakeButton(box, QRect(10, 40, 40, 40), &StyleSheetUI::GetTransferFunctionStyle, false);
    panel->m_pOpacitySlider = new QSlider(Qt::Horizontal, box);
    panel->m_pOpacitySlider->setGeometry(10, 88, 140, 22);
    // The range must be set before the value. A new slider ends at 99, so a saved value of 100
    // would otherwise be cut to 99.
    panel->m_pOpacitySlider->setRange(0, 100);
    // An earlier slider's value wins over the stored setting, which is read only on a first build.
    int value = opacity;
    if (value < 0) {
        // The stored setting, truncated; anything unreadable is 0.
        const solvaneApp* app = GetApp();
        const ViewSetMgr* views = app ? app->GetViewSetMgr() : nullptr;
        bool ok = false;
        // A stored 72.8 gives 72. Text that is not a number leaves ok false and gives 0, and so
        // does a missing application or view settings object, because ok is then never set.
        const double stored = views ? views->GetOpacityValue().toDouble(&ok) : 0.0;
        value = ok ? int(stored) : 0;
    }
    // The slider limits what it is given, so a stored 150 ends up as 100. The value is set before
    // the connections below, so neither the panel nor the tool manager is told about this initial
    // value.
    panel->m_pOpacitySlider->setValue(value);
    panel->m_pOpacitySlider->hide();
    // Live only while the opacity button is down.
    panel->m_pOpacitySlider->setEnabled(opacityOn);
    connect(panel->m_pOpacitySlider, &QSlider::valueChanged, panel, &PanoramaWidget::OnOpacitySliderMoved);

    // Inside this if, tool is the tool manager and hides the rectangle of the same name above.
    // Without a viewer or manager the slider reports to the panel only, and it stays that way
    // until the next rebuild.
    if (MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr)
        connect(panel->m_pOpacitySlider, &QSlider::valueChanged, tool, &MainToolManager::ValueChangedOpacity,
                Qt::UniqueConnection);
    connect(panel->m_pTFButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedTFButton);
    connect(panel->m_pVolumeOpacityButton, &QPushButton::clicked, panel,
            &PanoramaWidget::onBnClickedVolumeOpacityButton);
    connect(panel->m_p3DControlButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnClicked3DControlButton);
    connect(panel->m_p3DControlCloseButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnClicked3DControlButton);
    panel->m_p3DControlButton->setToolTip(tr("3D Control"));
    panel->m_pTFButton->setToolTip(tr("Transfer Function"));
    panel->m_pVolumeOpacityButton->setToolTip(tr("Volume Opacity"));
    panel->m_p3DControlCloseButton->setToolTip(tr("Close"));
}

// Rebuilds the clipping box with three sliders in the order axial, sagittal, coronal. That order
// is shared by the saved values, the style and tip lists and the connections to the tool manager.
void AddControls::AddClippingBox(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    // The clipping values live on across a rebuild.
    int values[3] = {100, 50, 50};
    bool enabled = false;
    for (int i = 0; i < 3; ++i)
        if (panel->m_pClipSlider[i]) {
            values[i] = panel->m_pClipSlider[i]->value();
            // One flag serves all three sliders, and the last existing one decides it. The loop
            // that builds them gives all three the same state.
            enabled = panel->m_pClipSlider[i]->isEnabled();
        }
    DeleteBuilt(panel->m_pClippingBackground);
    DeleteBuilt(panel->m_pClippingTitle);
    // The loop variable is a reference to the array element. With a copy, the widget would be
    // deleted but the panel's array would keep the dangling pointer.
    for (QSlider*& s : panel->m_pClipSlider)
        DeleteBuilt(s);
    DeleteBuilt(panel->m_pFlipButton);
    DeleteBuilt(panel->m_pClippingCloseButton);
    DeleteBuilt(panel->m_p3DClippingButton);
    DeleteBuilt(panel->m_pClippingBox);

    // Unlike the other two boxes, this one gets no position or size here; only its children are
    // laid out.
    QWidget* box = new QWidget(container);
    panel->m_pClippingBox = box;
    box->setStyleSheet(QString::fromLatin1(kBoxSheet));
    box->hide();
    panel->m_pClippingBackground = new QLabel(container);
    panel->m_pClippingBackground->setStyleSheet(QString::fromLatin1(kBackgroundSheet));
    panel->m_pClippingBackground->hide();
    panel->m_pClippingTitle = new QLabel(tr("<font color='white'>Clipping</font>"), box);
    panel->m_pClippingTitle->setGeometry(10, 10, 75, 20);
    panel->m_pClippingTitle->setStyleSheet(QString::fromLatin1(kTitleSheet));
    panel->m_pClippingTitle->setFont(panel->m_titleFont);
    FitTitle(panel->m_pClippingTitle);
    // Placed 50 pixels below the 3D Control button, so Add3DControlBox should have run before. If
    // the 3D tools button was still at (0, 0), the control button is at (0, 77) and this one at
    // (0, 127); without a control button it is at (0, 50).
    const QRect control = panel->m_p3DControlButton ? panel->m_p3DControlButton->geometry() : QRect();
    panel->m_p3DClippingButton = MakeButton(container, QRect(control.x(), control.y() + 50, 40, 40),
                                            &StyleSheetUI::GetClippingToolStyle, false);
    panel->m_pClippingCloseButton = MakeButton(box, QRect(145, 0, 15, 15), &StyleSheetUI::GetCloseArrowStyle, false);
    const Sheet sheets[3] = {&StyleSheetUI::GetAxialSliderStyle, &StyleSheetUI::GetSagittalSliderStyle,
                             &StyleSheetUI::GetCoronalSliderStyle};
    const QString tips[3] = {tr("Axial"), tr("Sagittal"), tr("coronal")};
    for (int i = 0; i < 3; ++i) {
        auto* s = new QSlider(Qt::Horizontal, box);
        panel->m_pClipSlider[i] = s;
        // The sliders start at y = 40, 60 and 80, below the title row, and leave 5 pixels free on
        // each side of a box 160 wide.
        s->setGeometry(5, 40 + 20 * i, 150, 22);
        Style(s, sheets[i]);
        // The range comes first again, since the axial default of 100 lies beyond a new slider's
        // limit of 99. The values are set before the connections, so a rebuild does not send
        // clipping changes to the tool manager.
        s->setRange(0, 100);
        s->setValue(values[i]);
        s->setEnabled(enabled);
        s->setToolTip(tips[i]);
        s->hide();
    }
    panel->m_pFlipButton = MakeButton(box, QRect(95, 7, 29, 29), &StyleSheetUI::GetFlipInactiveStyle, false);

    connect(panel->m_p3DClippingButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnclicked3DClipingButton);
    connect(panel->m_pClippingCloseButton, &QPushButton::clicked, panel, &PanoramaWidget::onBnclicked3DClipingButton);
    // The flip button and the sliders have no receiver other than the tool manager. If there is no
    // manager at this moment, they stay unconnected until the box is built again.
    if (MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr) {
        connect(panel->m_pFlipButton, &QPushButton::clicked, tool, &MainToolManager::OnChkBoxClickedFlip,
                Qt::UniqueConnection);
        connect(panel->m_pClipSlider[0], &QSlider::valueChanged, tool, &MainToolManager::ValueChangedClipping_Axial,
                Qt::UniqueConnection);
        connect(panel->m_pClipSlider[1], &QSlider::valueChanged, tool,
                &MainToolManager::ValueChangedClipping_Sagital, Qt::UniqueConnection);
        connect(panel->m_pClipSlider[2], &QSlider::valueChanged, tool,
                &MainToolManager::ValueChangedClipping_Coronal, Qt::UniqueConnection);
    }
    panel->m_p3DClippingButton->setToolTip(tr("Volume Clipping"));
    panel->m_pFlipButton->setToolTip(tr("Flipping"));
    panel->m_pClippingCloseButton->setToolTip(tr("Close"));
}

// Builds the curve settings in their open state, with the title bar visible and the collapsed
// button hidden, whatever m_bCurveInfoOpen says. VolumeViewImplantInfo applies that flag in work
// space 1, so it has to run after this method to have an effect on these controls. The new combos
// are empty, and choices held only in the old ones are lost.
void AddControls::AddCurveInfoPanel(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    DeleteBuilt(panel->m_pCurveInfoPanel);
    DeleteBuilt(panel->m_pCurveInfoTitleBar);
    DeleteBuilt(panel->m_pCurveInfoTitleButton);
    DeleteBuilt(panel->m_pCreateCurveButton);
    DeleteBuilt(panel->m_pPatientInfoButton);
    DeleteBuilt(panel->m_pWidthCombo);
    DeleteBuilt(panel->m_pIntervalCombo);
    DeleteBuilt(panel->m_pThicknessCombo);

    panel->m_pCurveInfoPanel = new QLabel(container);
    panel->m_pCurveInfoPanel->setGeometry(55, 25, 104, 92);
    Style(panel->m_pCurveInfoPanel, &StyleSheetUI::GetCurveInfoPanelStyle);
    panel->m_pCurveInfoTitleBar = MakeButton(container, QRect(55, 10, 104, 16),
                                             &StyleSheetUI::GetCurveInfoTitleBarStyle, true);
    panel->m_pCurveInfoTitleBar->setText(tr("Curve Info"));
    panel->m_pCurveInfoTitleButton = MakeButton(container, QRect(55, 10, 104, 16),
                                                &StyleSheetUI::GetImplantInfoTitleStyle, false);
    panel->m_pCurveInfoTitleButton->setText(tr("Curve Info"));
    panel->m_pCreateCurveButton = MakeButton(container, QRect(10, 10, 40, 40), &StyleSheetUI::GetCurveStyle, false);
    panel->m_pPatientInfoButton = MakeButton(container, QRect(10, 51, 41, 41), &StyleSheetUI::Get2dInfoStyle, false);
    panel->m_pPatientInfoButton->setCheckable(true);
    // Addresses of the members again, so the loop can store the new combos in the panel. With the
    // panel at y = 25 the rows start at 33, 61 and 89, the same layout as in the cross-section
    // view.
    QComboBox** combos[3] = {&panel->m_pWidthCombo, &panel->m_pIntervalCombo, &panel->m_pThicknessCombo};
    int y = panel->m_pCurveInfoPanel->y() + 8;
    for (QComboBox** c : combos) {
        *c = new QComboBox(container);
        (*c)->setGeometry(80, y, 70, 20);
        Style(*c, &StyleSheetUI::GetCurveInfoComboBoxStyle);
        y += 28;
    }

    // The collapsed button and the title bar share a slot and a rectangle, so one takes the place
    // of the other when the panel is folded.
    connect(panel->m_pCurveInfoTitleButton, &QPushButton::clicked, panel, &PanoramaWidget::OnClickedCurveInfoBtn);
    connect(panel->m_pCurveInfoTitleBar, &QPushButton::clicked, panel, &PanoramaWidget::OnClickedCurveInfoBtn);
    connect(panel->m_pCreateCurveButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedCreateCurveButton);
    connect(panel->m_pPatientInfoButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedPatientInfoButton);
    connect(panel->m_pWidthCombo, QOverload<int>::of(&QComboBox::activated), panel,
            &PanoramaWidget::OnCbnSelchangeComboCurveWidth);
    connect(panel->m_pIntervalCombo, QOverload<int>::of(&QComboBox::activated), panel,
            &PanoramaWidget::OnCbnSelchangeComboCurveInterval);
    connect(panel->m_pThicknessCombo, QOverload<int>::of(&QComboBox::activated), panel,
            &PanoramaWidget::OnCbnSelchangeComboCurveThickness);
    panel->m_pCreateCurveButton->setToolTip(tr("Draw New Curve"));
    panel->m_pPatientInfoButton->setToolTip(tr("Patient Info"));
    panel->m_pWidthCombo->setToolTip(tr("WIDTH"));
    panel->m_pIntervalCombo->setToolTip(tr("INTERVAL"));
    panel->m_pThicknessCombo->setToolTip(tr("THICKNESS"));
    panel->m_pCurveInfoTitleBar->setToolTip(tr("Show or hide the curve settings"));
    panel->m_pCurveInfoTitleButton->setToolTip(tr("Show or hide the curve settings"));
}

// Builds the nerve settings at the bottom left, plus the super pano and new nerve buttons at the
// top left. Everything starts hidden and has to be shown by other code. The thickness combo is
// created empty.
void AddControls::AddNerveInfoPanel(QWidget* container, PanoramaWidget* panel)
{
    if (!container || !panel)
        return;
    // Saved before the old button is deleted. On a first build there is no button, and the state
    // starts as checked.
    const bool superPano = panel->m_pSuperPanoButton ? panel->m_pSuperPanoButton->isChecked() : true;
    DeleteBuilt(panel->m_pNerveInfoPanel);
    DeleteBuilt(panel->m_pNerveInfoTitleBar);
    DeleteBuilt(panel->m_pNerveInfoTitleButton);
    DeleteBuilt(panel->m_pNerveThicknessCombo);
    DeleteBuilt(panel->m_pSuperPanoButton);
    DeleteBuilt(panel->m_pCreateNerveButton);

    const int h = container->height();
    panel->m_pNerveInfoPanel = new QLabel(container);
    // Measured from the bottom edge at the time of the call. With a height of 600 the panel covers
    // y = 565 to 597, the title bar 549 to 565, the collapsed button 579 to 595, and the combo 573
    // to 593, inside the panel.
    panel->m_pNerveInfoPanel->setGeometry(5, h - 35, 104, 32);
    Style(panel->m_pNerveInfoPanel, &StyleSheetUI::GetNerveInfoLabelStyle);
    panel->m_pNerveInfoPanel->hide();
    const int y = panel->m_pNerveInfoPanel->y();
    panel->m_pNerveInfoTitleBar = MakeButton(container, QRect(5, y - 16, 104, 16),
                                             &StyleSheetUI::GetCurveInfoTitleBarStyle, false);
    panel->m_pNerveInfoTitleBar->setText(tr("Nerve Info"));
    panel->m_pNerveInfoTitleButton = MakeButton(container, QRect(5, h - 21, 104, 16),
                                                &StyleSheetUI::GetImplantInfoTitleStyle, false);
    panel->m_pNerveInfoTitleButton->setText(tr("Nerve Info"));
    panel->m_pNerveThicknessCombo = new QComboBox(container);
    panel->m_pNerveThicknessCombo->setGeometry(31, y + 8, 70, 20);
    Style(panel->m_pNerveThicknessCombo, &StyleSheetUI::GetCurveInfoComboBoxStyle);
    panel->m_pNerveThicknessCombo->hide();
    panel->m_pSuperPanoButton = MakeButton(container, QRect(10, 10, 41, 41), &StyleSheetUI::GetSuperPanoStyle, false);
    panel->m_pSuperPanoButton->setCheckable(true);
    panel->m_pSuperPanoButton->setChecked(superPano);
    panel->m_pCreateNerveButton = MakeButton(container, QRect(10, 51, 41, 41), &StyleSheetUI::GetNeuralStyle, false);

    connect(panel->m_pCreateNerveButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedCreateNerveButton);
    connect(panel->m_pSuperPanoButton, &QPushButton::clicked, panel, &PanoramaWidget::OnBnClickedSuperPanoButton);
    connect(panel->m_pNerveInfoTitleButton, &QPushButton::clicked, panel, &PanoramaWidget::OnClickedNerveInfoBtn);
    connect(panel->m_pNerveInfoTitleBar, &QPushButton::clicked, panel, &PanoramaWidget::OnClickedNerveInfoBtn);
    connect(panel->m_pNerveThicknessCombo, QOverload<int>::of(&QComboBox::activated), panel,
            &PanoramaWidget::OnCbnSelechangeComboNerveThickness);
    panel->m_pCreateNerveButton->setToolTip(tr("New nerve point"));
    panel->m_pSuperPanoButton->setToolTip(tr("Super Pano"));
    panel->m_pNerveThicknessCombo->setToolTip(tr("Round"));
    panel->m_pNerveInfoTitleBar->setToolTip(tr("Show or hide the nerve settings"));
    panel->m_pNerveInfoTitleButton->setToolTip(tr("Show or hide the nerve settings"));
}

// Serves several views with one body: the caller passes the slot to run and, by reference, the
// pointer that owns the button. That pointer must be null or valid on entry, because the old
// button is deleted through it, and it holds the new button on return. If the container or panel
// is null it stays untouched.
void AddControls::AddFullScreenButton(QWidget* container, PanoramaWidget* panel, void (PanoramaWidget::*slot)(),
                                      QPushButton*& member)
{
    if (!container || !panel)
        return;
    DeleteBuilt(member);
    member = new QPushButton(QIcon(QStringLiteral(":/solvaneViewer/Resources/Panorama/maximize_icon.png")), QString(),
                             container);
    // Only the size is fixed. The button stays at the container's origin and hidden until other
    // code places and shows it.
    member->setFixedSize(16, 16);
    member->setToolTip(tr("Maximize or restore this view"));
    member->hide();
    connect(member, &QPushButton::clicked, panel, slot);
}
