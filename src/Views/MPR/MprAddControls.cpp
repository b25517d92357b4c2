/*
 * Builds the floating controls of the MPR panel on a view frame and stores them in the panel's
 * public members. Both builders first delete the widgets those members hold, then create, place,
 * style and connect new ones, so a second call moves the controls to another frame. Qt parents own
 * the widgets while the members are plain pointers, so the old frame must still be alive at a
 * rebuild. Clicks go to slots of the panel, except Add Fixture, which reaches the panorama panel
 * through g_pViewer.
 */
#include "Views/MPR/MprAddControls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "Settings/SheetCombo.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneViewer.h"

namespace {

// The dot in .QWidget matches plain QWidget objects but no subclasses, so the box gets the border
// and black fill while its buttons and sliders do not.
const char kBoxSheet[] = "\n\n\t\t.QWidget{\n\t\tborder:1px solid rgb(41,46,50);\n\t\tborder-color: rgb(41,46,50);\n"
                         "\t\tbackground-color: rgb(0,0,0);\n\t\t}\n\n";
const char kBackgroundSheet[] = "\n\n\t\tQLabel{\n\t\tborder:1px solid rgb(41,46,50);\n\t\tborder-color: rgb(41,46,50);\n"
                                "\t\tbackground-color: rgb(11,15,19);\n\t\t}\n\n";
const char kTitleSheet[] = "QLabel{background-color : rgba(0,0,0,0);}";

// Null is fine, since delete ignores it, so the first build runs the same code as a rebuild. T
// must be a complete type here for its destructor to run, which is why the widget headers are
// included above.
template <typename T>
void DeleteBuilt(T*& widget)
{
    delete widget;
    widget = nullptr;
}

// A sheet from the shared style sheets; nothing without them.
void ApplyStyle(StyleSheetUI* sheets, QWidget* w, QString (StyleSheetUI::*getter)() const)
{
    if (!sheets)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        solvane::StyleCombo(combo, (sheets->*getter)());
    else
        w->setStyleSheet((sheets->*getter)());
}

} // namespace

MprAddControls::MprAddControls(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MprAddControls"));
    // Fetched once, here: if g_pViewer is still null, the pointer stays null and the controls
    // built later keep the default Qt look.
    if (g_pViewer)
        m_pStyleSheetUI = g_pViewer->GetStyleSheet();
}

// Leaves three buttons visible on the frame and the clipping controls hidden in a box. Qt does not
// show an explicitly hidden child along with its parent, so opening the box also means showing the
// wanted controls one by one. Slider values and check states die with the old widgets; read them
// before the call to keep them.
void MprAddControls::AddVolumeToolBox(QWidget* frame, MPRWidget* panel)
{
    // Tested before anything is deleted, so a null argument leaves the present tool box standing.
    if (!frame || !panel)
        return;
    const auto style = [this](QWidget* w, QString (StyleSheetUI::*getter)() const) {
        ApplyStyle(m_pStyleSheetUI, w, getter);
    };

    DeleteBuilt(panel->m_pClippingBackdrop);
    // Children of the box; deleted here so that no member points at a freed widget.
    DeleteBuilt(panel->m_pClippingCaption);
    DeleteBuilt(panel->m_pFlipButton);
    DeleteBuilt(panel->m_pClippingButton);
    DeleteBuilt(panel->m_pClippingCloseButton);
    DeleteBuilt(panel->m_p2D3DClipButton);
    DeleteBuilt(panel->m_pAxialCheck);
    DeleteBuilt(panel->m_pSagittalCheck);
    DeleteBuilt(panel->m_pCoronalCheck);
    DeleteBuilt(panel->m_pAllOnOffCheck);
    // Must follow its children: deleting the box first would free them, and the calls above would
    // delete them a second time.
    DeleteBuilt(panel->m_pClippingPanel);
    for (QSlider*& s : panel->m_pClipSlider)
        s = nullptr; // went with the box
    DeleteBuilt(panel->m_pAddFixtureButton);
    DeleteBuilt(panel->m_pTFButton);

    QWidget* box = new QWidget(frame);
    panel->m_pClippingPanel = box;
    box->setStyleSheet(QString::fromLatin1(kBoxSheet));
    box->hide();

    QLabel* backdrop = new QLabel(frame);
    panel->m_pClippingBackdrop = backdrop;
    backdrop->setStyleSheet(QString::fromLatin1(kBackgroundSheet));
    backdrop->hide();

    QLabel* caption = new QLabel(box);
    panel->m_pClippingCaption = caption;
    caption->setGeometry(10, 10, 70, 20);
    // Labels of the panel without a sheet of their own draw transparent.
    panel->setStyleSheet(QString::fromLatin1(kTitleSheet));
    caption->setText(tr("<font color='white'>3D+2D</font>"));
    caption->setFont(panel->m_font);
    caption->hide();

    QPushButton* clipping = new QPushButton(frame);
    panel->m_pClippingButton = clipping;
    clipping->setGeometry(10, 15, 40, 40);
    style(clipping, &StyleSheetUI::Get3dShow2dOffStyle);
    clipping->show();

    QPushButton* addFixture = new QPushButton(frame);
    panel->m_pAddFixtureButton = addFixture;
    addFixture->setGeometry(clipping->x(), clipping->y() + 50, 40, 40);
    style(addFixture, &StyleSheetUI::GetImplantDialogStyle);
    addFixture->show();

    QPushButton* editor = new QPushButton(frame);
    panel->m_pTFButton = editor;
    editor->setGeometry(clipping->x(), addFixture->y() + 50, 40, 40);
    // The transfer function's own face; the density picture means the volume measure.
    style(editor, &StyleSheetUI::GetTransferFunctionStyle);
    editor->show();

    QPushButton* close = new QPushButton(box);
    panel->m_pClippingCloseButton = close;
    // The backdrop has no geometry yet and still stands at 0, 0, so the button lands at 145, 0 in
    // the box.
    close->setGeometry(backdrop->x() + 145, backdrop->y(), 15, 15);
    style(close, &StyleSheetUI::GetCloseArrowStyle);
    close->hide();

    QString (StyleSheetUI::*sliderSheets[3])() const = {&StyleSheetUI::GetAxialSliderStyle,
                                                       &StyleSheetUI::GetSagittalSliderStyle,
                                                       &StyleSheetUI::GetCoronalSliderStyle};
    for (int i = 0; i < 3; ++i) {
        QSlider* s = new QSlider(box);
        panel->m_pClipSlider[i] = s;
        s->setGeometry(21, 50 + 20 * i, 130, 22);
        style(s, sliderSheets[i]);
        s->setRange(0, 100);
        s->setOrientation(Qt::Horizontal);
        s->setEnabled(false);
        s->hide();
    }

    // The member comes by reference so that the panel receives the new button. A checkable button
    // has already changed its state when clicked() is emitted, so a slot reads the new one.
    const auto switchButton = [&](QPushButton*& member, QRect geometry, QString (StyleSheetUI::*getter)() const,
                                  bool checkable) {
        QPushButton* b = new QPushButton(box);
        member = b;
        b->setGeometry(geometry);
        style(b, getter);
        b->setCheckable(checkable);
        b->hide();
    };
    // Flip and all on/off share the corner 110, 7, and the plane checks lie across the upper
    // sliders, so showing them together makes them overlap.
    switchButton(panel->m_pFlipButton, QRect(110, 7, 29, 29), &StyleSheetUI::GetFlipInactiveStyle, false);
    switchButton(panel->m_p2D3DClipButton, QRect(60, 7, 40, 40), &StyleSheetUI::Get3dShow2dOffStyle, false);
    switchButton(panel->m_pAxialCheck, QRect(10, 52, 40, 40), &StyleSheetUI::GetClipHorizontalStyle, true);
    switchButton(panel->m_pSagittalCheck, QRect(60, 52, 40, 40), &StyleSheetUI::GetClipVerticalStyle, true);
    switchButton(panel->m_pCoronalCheck, QRect(110, 52, 40, 40), &StyleSheetUI::GetClipSideStyle, true);
    switchButton(panel->m_pAllOnOffCheck, QRect(110, 7, 30, 30), &StyleSheetUI::Get3dAllStyle, true);

    // These slots are matched by name at run time: a renamed slot still compiles but leaves its
    // button without effect. The connections end with the deleted buttons, so a rebuild does not
    // double them.
    connect(clipping, SIGNAL(clicked()), panel, SLOT(OnBnClickedClipping()));
    connect(close, SIGNAL(clicked()), panel, SLOT(OnBnClickedClipping()));
    connect(panel->m_p2D3DClipButton, SIGNAL(clicked()), panel, SLOT(BtnClicked2D3D_Clipping()));
    connect(panel->m_pFlipButton, SIGNAL(clicked(bool)), panel, SLOT(OnBnClickedFlipping()));
    connect(panel->m_pAxialCheck, SIGNAL(clicked()), panel, SLOT(OnChekBoxClickedAxial()));
    connect(panel->m_pSagittalCheck, SIGNAL(clicked()), panel, SLOT(OnChekBoxClickedSagittal()));
    connect(panel->m_pCoronalCheck, SIGNAL(clicked()), panel, SLOT(OnChekBoxClickedCoronal()));
    connect(panel->m_pAllOnOffCheck, SIGNAL(clicked()), panel, SLOT(OnBnClickedAllOnOff2D3D()));
    // The panorama panel places implants for both work spaces.
    connect(addFixture, &QPushButton::clicked, panel, [] {
        // Looked up at each click, not at build time, so the panorama panel may come later; a null
        // on the way makes the click do nothing.
        PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
        if (PanoramaWidget* widget = pano ? pano->GetPanoramaWidget() : nullptr)
            widget->OnBnClickedAddImplantButton();
    });

    connect(editor, SIGNAL(clicked()), panel, SLOT(OnBnClickedTFButton()));

    clipping->setToolTip(tr("Clipping"));
    editor->setToolTip(tr("Transfer Function"));
    addFixture->setToolTip(tr("Add Fixture"));
    panel->m_pAllOnOffCheck->setToolTip(tr("2D+3D All On/off"));
    panel->m_pSagittalCheck->setToolTip(tr("Sagittal"));
    panel->m_pCoronalCheck->setToolTip(tr("Coronal"));
    panel->m_pAxialCheck->setToolTip(tr("Axial"));
    close->setToolTip(tr("Close"));
    panel->m_pFlipButton->setToolTip(tr("Flipping"));
    panel->m_p2D3DClipButton->setToolTip(tr("2D+3D Image"));
}

// Builds an open state (title bar, panel, combo) and a collapsed one (a single title button). The
// four widgets are siblings on the frame, so each is shown and moved by itself. The combo gets no
// entries here and needs filling after every build.
void MprAddControls::AddSliceInfoPanel(QWidget* frame, MPRWidget* panel)
{
    if (!frame || !panel)
        return;
    const auto style = [this](QWidget* w, QString (StyleSheetUI::*getter)() const) {
        ApplyStyle(m_pStyleSheetUI, w, getter);
    };

    DeleteBuilt(panel->m_pSliceInfoPanel);
    DeleteBuilt(panel->m_pSliceInfoCollapseButton);
    DeleteBuilt(panel->m_pSliceInfoExpandButton);
    DeleteBuilt(panel->m_pThicknessCombo);

    // Positions count from the bottom edge at build time and do not follow a later resize. A
    // height of 400 puts the panel at y 365, the title bar right above it at 349, the combo at 373
    // and the collapsed button at 379.
    const int h = frame->height();
    QLabel* info = new QLabel(frame);
    panel->m_pSliceInfoPanel = info;
    info->setGeometry(5, h - 35, 104, 32);
    style(info, &StyleSheetUI::GetNerveInfoPanelStyle);
    info->hide();

    QPushButton* titleBar = new QPushButton(frame);
    panel->m_pSliceInfoCollapseButton = titleBar;
    titleBar->setGeometry(5, info->y() - 16, 104, 16);
    style(titleBar, &StyleSheetUI::GetCurveInfoTitleBarStyle);
    titleBar->setText(tr("Slice Info"));
    titleBar->setToolTip(tr("Show or hide the slice settings"));
    titleBar->hide();

    QPushButton* titleButton = new QPushButton(frame);
    panel->m_pSliceInfoExpandButton = titleButton;
    titleButton->setGeometry(5, h - 21, 104, 16);
    style(titleButton, &StyleSheetUI::GetImplantInfoTitleStyle);
    titleButton->setText(tr("Slice Info"));
    titleButton->setToolTip(tr("Show or hide the slice settings"));
    titleButton->hide();

    QComboBox* combo = new QComboBox(frame);
    panel->m_pThicknessCombo = combo;
    combo->setGeometry(31, info->y() + 8, 70, 20);
    style(combo, &StyleSheetUI::GetCurveInfoComboBoxStyle);
    combo->hide();

    connect(titleButton, SIGNAL(clicked()), panel, SLOT(OnClickedSliceInfoBtn()));
    connect(titleBar, SIGNAL(clicked()), panel, SLOT(OnClickedSliceInfoBtn()));
    // activated fires for a choice by the user, not for changes made in code, so filling the combo
    // does not run the slot.
    connect(combo, SIGNAL(activated(int)), panel, SLOT(OnCbnSelechangeComboSliceThickness(int)));
    combo->setToolTip(tr("Thickness"));
}
