/*
 * Builds the column of report tools in code and ties it to a report page. The constructor makes
 * the widgets, connects the strip's own slots and makes the layout buttons, and only then attaches
 * a page, because each step uses pointers set by the one before. Arrow and text are two modes that
 * exclude each other, with their state held both in the checkable buttons and in the page's
 * DrawScene. One click on Button_Layout has two listeners: a state machine that moves the buttons,
 * and a slot that changes style and height.
 */
#include "Report/ReportToolManager.h"

#include "Report/ReportExport.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Settings/StyleSheetUI.h"
#include "solvaneViewer.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QVBoxLayout>

namespace {

const QString kRes = QStringLiteral(":/solvaneViewer/Resources/");

// Style for a 58 by 58 button whose pictures share one base name: "MainTool/report/Arrow" gives
// Arrow.png, Arrow_Over.png under the mouse and Arrow_Pressed.png while held down.
QString ToolSheet(const QString& base, bool disabledRule = true)
{
    QString s = QStringLiteral("QPushButton { border:0; min-width:58px; max-width:58px; min-height:58px; "
                               "max-height:58px; background-image: url(%1%2.png); }"
                               "QPushButton:hover { background-image: url(%1%2_Over.png); }"
                               "QPushButton:pressed { background-image: url(%1%2_Pressed.png); }")
                    .arg(kRes, base);
    // Added last because, among rules of equal weight, the later one wins; a disabled button then
    // shows the normal picture.
    if (disabledRule)
        s += QStringLiteral("QPushButton:disabled { background-image: url(%1%2.png); }").arg(kRes, base);
    return s;
}

// base gets its suffix and extension added here, while disabled is a complete file name under the
// same resource root. The minimum size of zero lets the layout state machine shrink these buttons
// to nothing.
QString LayoutSheet(const QString& base, const QString& disabled)
{
    return QStringLiteral("QPushButton { border:0; min-width:0px; min-height:0px; max-width:49px; max-height:49px; "
                          "background-image: url(%1%2.png); }"
                          "QPushButton:hover { background-image: url(%1%2_Over.png); }"
                          "QPushButton:pressed { background-image: url(%1%2_Pressed.png); }"
                          "QPushButton:disabled { background-image: url(%1%3); }")
        .arg(kRes, base, disabled);
}

// The parent owns the button, which sits at a fixed place in it. Without a focus policy a click
// leaves the keyboard focus where it was, for instance in a text being typed on the page.
QPushButton* ToolButton(QWidget* parent, const char* name, const QRect& r)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

ReportToolManager::ReportToolManager(QWidget* parent, ReportWidget* page)
    : QWidget(parent)
{
    // Stays null without a main window; the click handlers then leave the style sheets from
    // BuildForm() in place.
    if (g_pViewer)
        m_pStyleSheetUI = g_pViewer->GetStyleSheet();
    BuildForm();
    // The arrow and text slots read isChecked() to learn whether a mode goes on or off, so both
    // buttons have to toggle.
    Button_Arrow->setCheckable(true);
    Button_Text->setCheckable(true);
    ReportScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ReportScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Also makes the seven layout buttons, which AttachReport() connects, so it has to run before
    // it.
    InitToolButtons();
    // With no main window there is nobody to ask for a page; attaching null still makes the export
    // dialog.
    if (page || !g_pViewer) {
        AttachReport(page);
        return;
    }
    // The report's page, whenever it is built (now, when the strip asks for
    // it, or at the end of a build under way).
    g_pViewer->WhenBuilt(solvaneViewer::LateObject::Report, this, [this] {
        if (ReportManager* report = g_pViewer ? g_pViewer->ReportManagerIfBuilt() : nullptr)
            AttachReport(report->GetReportWidget());
    });
    // Comes after the callback is registered, so a build started by this call is reported to it.
    g_pViewer->GetReportManager();
    // OnBnClickedPdf() uses the dialog without a null check. This one, made for no page, serves
    // until AttachReport() replaces it.
    if (!m_pReportExport)
        m_pReportExport = new ReportExport(nullptr, nullptr);
}

// Moves the strip to another page: the old page lets go of it, the export dialog is made anew for
// the new page, and the buttons that act straight on the page are connected.
void ReportToolManager::AttachReport(ReportWidget* page)
{
    // The same page is skipped only once an export dialog exists, so a first call with null goes
    // on and makes one.
    if (m_pReportExport && page == m_pReportWidget)
        return;
    // The old page is released only if it still names this strip, so a strip that took its place
    // stays registered.
    if (m_pReportWidget && m_pReportWidget->ToolPanel() == this)
        m_pReportWidget->SetToolPanel(nullptr);
    m_pReportWidget = page;
    delete m_pReportExport;
    m_pReportExport = new ReportExport(page, nullptr);
    if (!page)
        return;
    // The page calls UpdateFontSample() and UpdateColorSample() on its tool panel after a choice
    // in its font or colour dialog.
    page->SetToolPanel(this);
    // Qt refuses a second identical connection, so a page attached again after another one does
    // not run its slot twice for one click.
    connect(BUtton_Font, &QPushButton::clicked, page, &ReportWidget::setFont, Qt::UniqueConnection);
    connect(Button_Color, &QPushButton::clicked, page, &ReportWidget::setColor, Qt::UniqueConnection);
    connect(Button_Print, &QPushButton::clicked, page, &ReportWidget::Print, Qt::UniqueConnection);
    connect(Button_Import, &QPushButton::clicked, page, &ReportWidget::ClickedImport, Qt::UniqueConnection);
    // The order must match m_pLayoutButtons: entry 0 is Layout1, which makes layout number 0, and
    // entry 6 is Layout7, which makes number 6.
    void (ReportWidget::*layoutSlots[7])() = {&ReportWidget::Layout1, &ReportWidget::Layout2, &ReportWidget::Layout3,
                                              &ReportWidget::Layout4, &ReportWidget::Layout5, &ReportWidget::Layout6,
                                              &ReportWidget::Layout7};
    for (int n = 0; n < 7; ++n)
        connect(m_pLayoutButtons[n], &QPushButton::clicked, page, layoutSlots[n], Qt::UniqueConnection);
}

// The page may outlive the strip, so its pointer back is cleared first. The child widgets go with
// their Qt parents; the export dialog is deleted by hand.
ReportToolManager::~ReportToolManager()
{
    if (m_pReportWidget && m_pReportWidget->ToolPanel() == this)
        m_pReportWidget->SetToolPanel(nullptr);
    delete m_pReportExport;
}

// Makes a fixed block on top, with the samples and the delete button, and a scroll area with the
// tools under it. The tools have fixed places about 60 pixels apart and no layout manages them, so
// the geometries the state machine assigns later stay in force.
void ReportToolManager::BuildForm()
{
    setObjectName(QStringLiteral("ReportToolManager"));
    resize(94, 993);
    setMinimumWidth(90);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(tr("ReportToolManager"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    ReportToolWidget = new QWidget(this);
    ReportToolWidget->setObjectName(QStringLiteral("ReportToolWidget"));
    ReportToolWidget->setMinimumSize(94, 160);
    ReportToolWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ReportToolWidget->setStyleSheet(QStringLiteral("background-color:rgb(30, 37, 45)"));
    groupBox = new QGroupBox(tr("Font/Color"), ReportToolWidget);
    groupBox->setGeometry(8, 10, 81, 61);
    groupBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    groupBox->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 2px solid rgb(103,116,129); border-radius: 5px; margin-top: 1ex; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top center; "
        "font: bold 11px \"Calibri\"; color: white; }"));
    QFont groupFont = groupBox->font();
    groupFont.setBold(true);
    groupBox->setFont(groupFont);
    label_TextState = new QLabel(groupBox);
    label_TextState->setObjectName(QStringLiteral("label_TextState"));
    label_TextState->setGeometry(12, 20, 56, 15);
    label_TextState->setFont(QFont(QStringLiteral("Helvetica")));
    label_TextState->setAlignment(Qt::AlignCenter);
    label_TextState->setText(QStringLiteral("<span style=\" color:#ffffff;\">%1</span>").arg(tr("Sample")));
    label_TextState->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    label_ColorState = new QLabel(groupBox);
    label_ColorState->setObjectName(QStringLiteral("label_ColorState"));
    label_ColorState->setGeometry(12, 40, 56, 15);
    label_ColorState->setStyleSheet(QStringLiteral("background-color: rgb(0, 255, 0);"));
    auto* line = new QFrame(ReportToolWidget);
    line->setGeometry(10, 80, 75, 3);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Button_AnoAllDel = ToolButton(ReportToolWidget, "Button_AnoAllDel", QRect(20, 90, 58, 58));
    column->addWidget(ReportToolWidget);

    ReportScrollArea = new QScrollArea(this);
    ReportScrollArea->setObjectName(QStringLiteral("ReportScrollArea"));
    ReportScrollArea->setFrameShape(QFrame::NoFrame);
    // The contents follow the size of the viewport until OnBnClickedLayout() gives them a fixed
    // height.
    ReportScrollArea->setWidgetResizable(true);
    ReportScrollArea->setMinimumHeight(700);
    ReportScrollArea->setStyleSheet(QStringLiteral("background-color:rgb(30, 37, 45)"));
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 94, 833);
    Button_Arrow = ToolButton(scrollAreaWidgetContents, "Button_Arrow", QRect(18, 0, 58, 58));
    Button_Text = ToolButton(scrollAreaWidgetContents, "Button_Text", QRect(18, 60, 58, 58));
    Button_Color = ToolButton(scrollAreaWidgetContents, "Button_Color", QRect(18, 120, 58, 58));
    BUtton_Font = ToolButton(scrollAreaWidgetContents, "BUtton_Font", QRect(18, 180, 58, 58));
    Button_Layout = ToolButton(scrollAreaWidgetContents, "Button_Layout", QRect(18, 240, 58, 58));
    Button_Layout->setAutoDefault(false);
    Button_Print = ToolButton(scrollAreaWidgetContents, "Button_Print", QRect(18, 300, 58, 58));
    Button_Pdf = ToolButton(scrollAreaWidgetContents, "Button_Pdf", QRect(20, 360, 58, 58));
    Button_Import = ToolButton(scrollAreaWidgetContents, "Button_Import", QRect(20, 420, 58, 58));
    // The contents were made without a parent; the scroll area takes ownership of them here.
    ReportScrollArea->setWidget(scrollAreaWidgetContents);
    column->addWidget(ReportScrollArea);

    Button_AnoAllDel->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/AnnotationDeleteAll")));
    Button_Layout->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/LayoutGroup")));
    Button_Arrow->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/Arrow")));
    Button_Text->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/Text")));
    Button_Color->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/ColorDialog")));
    BUtton_Font->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/TextDialog")));
    Button_Print->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/Printing")));
    Button_Import->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/image")));
    Button_Pdf->setStyleSheet(ToolSheet(QStringLiteral("MainTool/report/PdfExport"), false));
}

// Connects only the buttons handled by this class; those that act directly on the page wait for
// AttachReport(). It needs the widgets from BuildForm() and runs once.
void ReportToolManager::InitToolButtons()
{
    connect(Button_Layout, &QPushButton::clicked, this, &ReportToolManager::OnBnClickedLayout);
    connect(Button_Arrow, &QPushButton::clicked, this, &ReportToolManager::OnBnClickedArrow);
    connect(Button_Text, &QPushButton::clicked, this, &ReportToolManager::OnBnClickedText);
    connect(Button_Pdf, &QPushButton::clicked, this, &ReportToolManager::OnBnClickedPdf);
    connect(Button_AnoAllDel, &QPushButton::clicked, this, &ReportToolManager::OnBnClickedAnoAllDel);
    // Labels have no clicked signal, so their mouse releases are caught in eventFilter().
    label_TextState->installEventFilter(this);
    label_ColorState->installEventFilter(this);
    Button_AnoAllDel->setToolTip(tr("Delete All Annotations"));
    Button_Arrow->setToolTip(tr("Arrow"));
    Button_Text->setToolTip(tr("Text"));
    Button_Color->setToolTip(tr("Color"));
    BUtton_Font->setToolTip(tr("Font"));
    Button_Layout->setToolTip(tr("Layout"));
    Button_Print->setToolTip(tr("Print"));
    Button_Pdf->setToolTip(tr("Export PDF"));
    Button_Import->setToolTip(tr("Image Import"));
    InitLayoutStateMachine();
    InitLayoutButtonStyles();
}

// A mouse release on a sample opens the same dialog as the matching button, and returning true
// ends the event there. Without a page the event goes on as usual.
bool ReportToolManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && m_pReportWidget) {
        if (watched == label_TextState) {
            m_pReportWidget->setFont();
            return true;
        }
        if (watched == label_ColorState) {
            m_pReportWidget->setColor();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sets up the folding of the layout group: a collapsed and an expanded state each assign
// geometries, and a click on Button_Layout switches between them. It must run after BuildForm(),
// whose button positions are recorded here as the places to return to.
void ReportToolManager::InitLayoutStateMachine()
{
    QPushButton* form[8] = {Button_Arrow, Button_Text, Button_Color, BUtton_Font,
                            Button_Layout, Button_Print, Button_Import, Button_Pdf};
    for (int i = 0; i < 8; ++i)
        m_rcFormGeometry[i] = form[i]->geometry();
    for (int n = 0; n < 7; ++n) {
        m_pLayoutButtons[n] = new QPushButton(scrollAreaWidgetContents);
        m_pLayoutButtons[n]->setFocusPolicy(Qt::NoFocus);
        m_pLayoutButtons[n]->setToolTip(tr("Layout %1").arg(n + 1));
    }
    // Button_Layout sits at y 240, so y0 is 310. The layout buttons then stand at 310, 370 and so
    // on to 670, and Print, Pdf and Import move below them to 730, 790 and 850.
    const int y0 = Button_Layout->geometry().y() + 70;
    m_pLayoutMachine = new QStateMachine(this);
    auto* collapsed = new QState(m_pLayoutMachine);
    auto* expanded = new QState(m_pLayoutMachine);
    for (int n = 0; n < 7; ++n) {
        // A zero size takes the button out of sight without hide(). The corner is the same in both
        // states, so the button grows and shrinks in place.
        collapsed->assignProperty(m_pLayoutButtons[n], "geometry", QRect(25, y0 + 60 * n, 0, 0));
        expanded->assignProperty(m_pLayoutButtons[n], "geometry", QRect(25, y0 + 60 * n, 50, 50));
    }
    for (int i = 0; i < 8; ++i)
        collapsed->assignProperty(form[i], "geometry", m_rcFormGeometry[i]);
    // Only the three tools below Button_Layout have to make room; those above it keep their
    // places.
    expanded->assignProperty(Button_Print, "geometry", QRect(20, y0 + 420, 58, 58));
    expanded->assignProperty(Button_Pdf, "geometry", QRect(20, y0 + 480, 58, 58));
    expanded->assignProperty(Button_Import, "geometry", QRect(20, y0 + 540, 58, 58));
    m_pLayoutMachine->setInitialState(collapsed);
    QSignalTransition* open = collapsed->addTransition(Button_Layout, &QPushButton::clicked, expanded);
    QSignalTransition* close = expanded->addTransition(Button_Layout, &QPushButton::clicked, collapsed);
    // Only the layout buttons get an animation. The three moved tools have none and jump to their
    // new places when the state is entered.
    for (int n = 0; n < 7; ++n) {
        open->addAnimation(new QPropertyAnimation(m_pLayoutButtons[n], "geometry", this));
        close->addAnimation(new QPropertyAnimation(m_pLayoutButtons[n], "geometry", this));
    }
    m_pLayoutMachine->start();
}

// Pictures are counted from 1 while the array starts at 0: entry 0 takes Layout1.png and its
// variants from the LayoutGroup folder, and disabled[0] as its disabled picture.
void ReportToolManager::InitLayoutButtonStyles()
{
    static const char* const disabled[7] = {
        "Report/Layout1x1Btn_Small_Disabled.png", "Report/Layout2x1Btn_Small_Disabled.png",
        "Report/Layout3DBtn_Small_Disabled.png",  "Report/Layout3ABtn_Small_Disabled.png",
        "Report/Layout3ABtn_Small_Disabled.png",  "Report/Layout3CBtn_Small_Disabled.png",
        "Report/Layout2x2Btn_Small_Disabled.png"};
    for (int n = 0; n < 7; ++n)
        m_pLayoutButtons[n]->setStyleSheet(
            LayoutSheet(QStringLiteral("MainTool/report/LayoutGroup/Layout%1").arg(n + 1), QLatin1String(disabled[n])));
}

// Keeps m_bLayoutGroupOpen in step with the state machine, which toggles on the same click.
// Starting from a contents height of 700, opening makes it 900 and closing brings it back to 700;
// the two limits stop repeated clicks from adding or taking height without end.
void ReportToolManager::OnBnClickedLayout()
{
    m_bLayoutGroupOpen = !m_bLayoutGroupOpen;
    const int h = scrollAreaWidgetContents->height();
    if (m_bLayoutGroupOpen) {
        if (m_pStyleSheetUI)
            Button_Layout->setStyleSheet(m_pStyleSheetUI->GetReportLayoutGroupOnStyle());
        if (h < 800)
            scrollAreaWidgetContents->setFixedHeight(h + 200);
    } else {
        if (h > 700)
            scrollAreaWidgetContents->setFixedHeight(h - 200);
        if (m_pStyleSheetUI)
            Button_Layout->setStyleSheet(m_pStyleSheetUI->GetReportLayoutGroupStyle());
    }
}

// The button has already toggled when this runs, so isChecked() tells the new state. Turning the
// mode on makes the existing items ignore the mouse, so that a press draws instead of moving one;
// turning it off gives the mouse back to them.
void ReportToolManager::OnBnClickedArrow()
{
    if (m_pStyleSheetUI)
        Button_Arrow->setStyleSheet(m_pStyleSheetUI->GetReportArrowStyle());
    DrawScene* scene = m_pReportWidget ? m_pReportWidget->m_pScene : nullptr;
    if (Button_Arrow->isChecked()) {
        if (scene) {
            scene->m_bArrowMode = true;
            scene->m_bTextMode = false;
            scene->SetItemsInteractive(false);
        }
        // setChecked() does not emit clicked, so OnBnClickedText() does not run. That is why the
        // scene's text mode is switched off above.
        Button_Text->setChecked(false);
    } else if (scene) {
        // Its next press would otherwise end the arrow begun before.
        scene->AbandonArrow();
        scene->m_bArrowMode = false;
        scene->SetItemsInteractive(true);
    }
}

void ReportToolManager::OnBnClickedText()
{
    DrawScene* scene = m_pReportWidget ? m_pReportWidget->m_pScene : nullptr;
    if (Button_Text->isChecked()) {
        if (scene) {
            // An arrow begun but not finished is given up before the scene changes to text mode.
            scene->AbandonArrow();
            scene->m_bTextMode = true;
            scene->m_bArrowMode = false;
            scene->SetItemsInteractive(false);
        }
        if (m_pStyleSheetUI)
            Button_Text->setStyleSheet(m_pStyleSheetUI->GetReportTextStyle());
        // As with the arrow button, this runs no slot; the scene's arrow mode has been cleared
        // above.
        Button_Arrow->setChecked(false);
    } else if (scene) {
        scene->m_bTextMode = false;
        scene->SetItemsInteractive(true);
    }
}

void ReportToolManager::OnBnClickedPdf()
{
    m_pReportExport->exec();
}

// Opens the page's delete dialog and deletes nothing by itself.
void ReportToolManager::OnBnClickedAnoAllDel()
{
    if (m_pReportWidget)
        m_pReportWidget->ClickedDellAll();
}

void ReportToolManager::OnBnClickedAnoDel()
{
    if (m_pReportWidget)
        m_pReportWidget->DeleteSelectedAnnotations();
    m_pLayoutButtons[0]->setStyleSheet(
        LayoutSheet(QStringLiteral("Report/Layout1x1Btn_Small"), QStringLiteral("Report/Layout1x1Btn_Small_Disabled.png")));
}

// Shows the chosen font at a fixed 15 points: a 40 point choice changes the sample's family and
// style but not its size. The change is made to a copy, so the page's own font keeps its size.
void ReportToolManager::UpdateFontSample()
{
    if (!m_pReportWidget)
        return;
    QFont f = m_pReportWidget->m_font;
    f.setPointSize(15);
    label_TextState->setFont(f);
}

// name() gives the colour as #rrggbb, for example #00ff00 for pure green, a form style sheets
// accept.
void ReportToolManager::UpdateColorSample()
{
    if (!m_pReportWidget)
        return;
    label_ColorState->setStyleSheet(QStringLiteral("background-color:%1").arg(m_pReportWidget->m_color.name()));
}
