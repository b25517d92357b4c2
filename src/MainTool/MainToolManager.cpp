/*
 * Builds the side tool panel and turns its clicks and slider moves into state on the application
 * object and the work-space managers. Group buttons open columns of tools through state machines,
 * while a set of flags records which column is open; the two must change together, so groups open
 * and close through clicks. A tool click finishes or drops any drawing under way, arms the tool in
 * the manager of the current work space and brings the other buttons into line. Clipping moves
 * planes by differences from the last slider values, so resets keep a fixed order.
 */
#include "MainTool/MainToolManager.h"

#include <QAbstractTransition>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalTransition>
#include <QSlider>
#include <QState>
#include <QStateMachine>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

#include "AppMessages.h"
#include "Capture/CaptureListWidget.h"
#include "Capture/CaptureUtility.h"
#include "Dialogs/ReleaseNote.h"
#include "Dialogs/SettingDialog.h"
#include "MainTool/ToolGroupButtons.h"
#include "Project/ProjectLoad.h"
#include "Project/ProjectSaveDlg.h"
#include "Report/ReportToolManager.h"
#include "Utils/MainXMLConfigManager.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/Measure/MeasureEngine.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"
#include <QLoggingCategory>

// Steps of the tool panel, off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcToolPanel, "solvane.tools", QtInfoMsg)

namespace {

// Ends in a slash because the sheet builders append bare image names to it.
const char* const kIcon = ":/solvaneViewer/Resources/MainTool/Main Icon/";

// These accessors give null while there is no viewer or no manager, so callers test the result on
// each use. Pano() and Cross() can build their work space as a side effect; code that merely
// resets or redraws should take the Built variants below.
MPRManager* Mpr() { return g_pViewer ? g_pViewer->GetMPRManager() : nullptr; }
PanoramaManager* Pano() { return g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr; }
CrossSectionManager* Cross() { return g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr; }
PanoramaWidget* PanoPanel() { return Pano() ? Pano()->GetPanoramaWidget() : nullptr; }
// Without building them: what a reset or a filter does to a work space not
// yet built, its build takes from this panel (solvaneViewer::BuildPanorama).
PanoramaManager* BuiltPano() { return g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr; }
CrossSectionManager* BuiltCross() { return g_pViewer ? g_pViewer->CrossSectionManagerIfBuilt() : nullptr; }
PanoramaWidget* BuiltPanoPanel() { return BuiltPano() ? BuiltPano()->GetPanoramaWidget() : nullptr; }
MPRWidget* MprPanel() { return Mpr() ? Mpr()->GetMPRWidget() : nullptr; }

// The number selects the manager throughout: 0 is served by the MPR manager, 1 and 2 by the
// panorama manager, 3 by the cross-section manager. Without an application object it is -1, which
// matches no case, so the switches on it fall through to their empty default.
int Workspace()
{
    solvaneApp* app = GetApp();
    return app ? app->m_nWorkspace : -1;
}

// Writes four rules: normal, hover, pressed and one state chosen by the caller. Size 58 with base
// "Reset" pins every state to 58px and takes Reset_Normal.png, Reset_Over.png and
// Reset_Pressed.png. With plainSize the normal rule sets width and height instead of the min and
// max limits.
QString FormButtonSheet(int size, const QString& base, const QString& fourth, const QString& fourthImage,
                        bool plainSize = false)
{
    const QString px = QString::number(size) + "px";
    const QString sizeRules = QString("min-width:%1;max-width:%1;min-height:%1;max-height:%1;").arg(px);
    const QString normalSize = plainSize ? QString("width:%1;height:%1;").arg(px) : sizeRules;
    // The four-argument arg() fills all markers in one pass, so text put in for one marker is not
    // scanned again for the next.
    auto block = [&](const QString& sel, const QString& sizes, const QString& image) {
        return QString("QPushButton%1{border:0;%2background-image:url(%3%4);}\n")
            .arg(sel, sizes, QString::fromLatin1(kIcon), image);
    };
    // Order matters: among equally specific rules the later one wins, so :pressed must follow
    // :hover or a button held down under the mouse would keep its hover image.
    return block("", normalSize, base + "_Normal.png") + block(":hover", sizeRules, base + "_Over.png") +
           block(":pressed", sizeRules, base + "_Pressed.png") + block(fourth, sizeRules, fourthImage);
}

// The dot images belong to the ordinary filter and the plain ones to the hard filter, as
// ToggleSharpen passes !hard. When on, the resting image is the Pressed one and hovering shows
// PressedOver, so the filter's state stays visible. With dot set and on clear, the normal image is
// 34px_Sharpen_Normal_Dot.png.
QString SharpenSheet(bool dot, bool on)
{
    const QString d = dot ? "_Dot" : "";
    const QString normal = on ? "Pressed" : "Normal";
    const QString hover = on ? "PressedOver" : "Over";
    auto block = [&](const QString& sel, const QString& state) {
        return "QPushButton" + sel +
               "{border:0;min-width:34px;max-width:34px;min-height:34px;max-height:34px;"
               "background-image:url(" +
               QString::fromLatin1(kIcon) + "34px_Sharpen_" + state + d + ".png);}\n";
    };
    return block("", normal) + block(":hover", hover) + block(":pressed", "Pressed") +
           block(":disabled", "Disabled");
}

// The handle is the base name of an image without its extension; the disabled rule appends
// _Disabled to the same name, so both images must exist for each slider.
QString SliderSheet(const QString& handle)
{
    const QString dir = ":/solvaneViewer/Resources/MainTool/Slider/";
    return QString("QSlider::groove:vertical{border:1px;width:7px;}\n"
                   "QSlider::handle:vertical{image:url(%1%2.png);height:17px;margin:-5px;}\n"
                   "QSlider::add-page:qlineargradient{background:qlineargradient(spread:pad, x1:0.477273, "
                   "y1:0, x2:0.488591, y2:1, stop:0.164773 rgba(156, 167, 0, 255), stop:0.397727 "
                   "rgba(178, 187, 61, 255), stop:0.602273 rgba(175, 187, 78, 255), stop:0.954545 "
                   "rgba(134, 255, 116, 255));border-top-right-radius:0px;border-top-left-radius:0px;"
                   "border-bottom-left-radius:0px;border-bottom-right-radius:0px;}\n"
                   "QSlider::sub-page:qlineargradient{background:#0D1216;border-top-left-radius:9px;"
                   "border-bottom-left-radius:9px;border-top-right-radius:0px;border-bottom-right-radius:0px;}\n"
                   "QSlider::handle:disabled{image:url(%1%2_Disabled.png);background-repeat:repeat-x;"
                   "background-position:left center;}\n")
        .arg(dir, handle);
}

// The quads of the volume views' clip planes in the application's plane table.
enum ClipQuad { PanoAxialQuad = 0, PanoCoronalQuad = 2, PanoSagittalQuad = 3, MprAxialQuad = 4,
                // The values index m_mprPlaneQuads directly, so they must keep step with that
                // table; index 1 has no name here.
                MprCoronalQuad = 5, MprSagittalQuad = 6 };

// Puts the four corners of a quad on one coordinate of one axis.
void SetQuadAxis(gfx::Vec3* quad, int axis, float value)
{
    for (int i = 0; i < 4; ++i) {
        // Any axis other than 0 or 1 is taken as z. The other two coordinates of each corner are
        // kept, so the quad stays the same size and only its position along that axis is set.
        if (axis == 0)
            quad[i].x = value;
        else if (axis == 1)
            quad[i].y = value;
        else
            quad[i].z = value;
    }
}

// Signals are not blocked: setValue emits valueChanged when the value differs, and the connected
// slot runs before this returns. Callers that also place clip planes must therefore set the
// sliders first and the planes afterwards. A null slider is ignored.
void SetSliderQuiet(QSlider* s, int v)
{
    if (s)
        s->setValue(v);
}

// The scrolling part of the tool panel: it wants 300 pixels but, where the
// panel is short of room, takes what is left below the fixed section down to
// one group button.
class ToolScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // Only the height is replaced; the width still comes from the base class.
    QSize sizeHint() const override { return QSize(QScrollArea::sizeHint().width(), kWanted); }
    QSize minimumSizeHint() const override { return QSize(QScrollArea::minimumSizeHint().width(), kLeast); }
    // Told of every new size: the room for the buttons changes with it even
    // where the panel's own size does not (the fixed section shown or hidden).
    std::function<void()> onResize;

protected:
    // Qt delivers the viewport's resize here, so this also runs when the vertical scroll bar
    // appears or goes, because that changes the viewport's width.
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first so that the scroll range and the contents' width are up to
        // date when the callback reads them.
        QScrollArea::resizeEvent(event);
        if (onResize)
            onResize();
    }

private:
    static constexpr int kWanted = 300;
    // A group button is 58 pixels high, so this still shows one with 22 pixels to spare.
    static constexpr int kLeast = 80;
};

} // namespace

// ---------------------------------------------------------------- form

void Ui_MainToolManager::setupUi(QWidget* panel)
{
    // Creates the whole widget tree and fills the member pointers the rest of the class uses, so
    // it has to run before anything touches them. The panel is one column: a fixed section, the
    // scrolling group buttons, then a logo strip. Widgets belong to their Qt parents and are not
    // deleted by hand.
    const QString bg = "background-color:rgb(30, 37, 45);";
    if (panel->objectName().isEmpty())
        panel->setObjectName("MainToolManager");
    panel->resize(94, 1043);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panel->setMinimumSize(0, 0);
    panel->setStyleSheet(bg);

    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    MainToolWidget_Top_2 = new QWidget(panel);
    MainToolWidget_Top_2->setObjectName("MainToolWidget_Top_2");
    MainToolWidget_Top_2->setStyleSheet(bg);
    verticalLayout_2 = new QVBoxLayout(MainToolWidget_Top_2);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    MainToolWidget_Top = new QWidget(MainToolWidget_Top_2);
    MainToolWidget_Top->setObjectName("MainToolWidget_Top");
    MainToolWidget_Top->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    MainToolWidget_Top->setMinimumSize(94, 450);
    // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit on the width. The height is pinned to 450
    // because the children sit at fixed rectangles; the lowest, the line at y 440, ends at 443.
    MainToolWidget_Top->setMaximumSize(16777215, 450);
    MainToolWidget_Top->setAutoFillBackground(false);
    MainToolWidget_Top->setStyleSheet(bg);

    QFont small;
    small.setPointSize(7);
    // The parents have no layout, so the rectangle is in the parent's coordinates and holds until
    // code moves the button.
    auto button = [&](QWidget* parent, const char* name, const QRect& geo) {
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        b->setGeometry(geo);
        return b;
    };
    Button_ViewReset = button(MainToolWidget_Top, "Button_ViewReset", QRect(20, 5, 58, 58));
    Button_ViewReset->setMinimumSize(58, 58);
    Button_ViewReset->setFont(small);
    Button_ViewReset->setStyleSheet(FormButtonSheet(58, "Reset", ":disabled", "Reset_Disabled.png"));
    Button_AnnotationReset = button(MainToolWidget_Top, "Button_AnnotationReset", QRect(20, 65, 58, 58));
    Button_AnnotationReset->setMinimumSize(58, 58);
    Button_AnnotationReset->setFont(small);
    Button_AnnotationReset->setStyleSheet(
        FormButtonSheet(58, "ResetAdjstment", ":disabled", "ResetAdjstment_Disabled.png"));
    Button_Sharpening = button(MainToolWidget_Top, "Button_Sharpening", QRect(11, 300, 34, 34));
    Button_Sharpening->setFixedSize(34, 34);
    Button_Sharpening->setStyleSheet(SharpenSheet(true, false));

    // No range is set here, so Qt's default of 0 to 99 applies until LoadSliderPresets widens
    // brightness and contrast to 0 to 100. The signals are connected later, so setting 50 reaches
    // no slot.
    auto slider = [&](const char* name, const QRect& geo, const QString& handle) {
        auto* s = new QSlider(Qt::Vertical, MainToolWidget_Top);
        s->setObjectName(name);
        s->setGeometry(geo);
        s->setValue(50);
        s->setTickPosition(QSlider::NoTicks);
        s->setStyleSheet(SliderSheet(handle));
        return s;
    };
    Slider_Contrast = slider("Slider_Contrast", QRect(40, 130, 16, 160), "sliderbar Icon_Contrast");
    Slider_Contrast->setSliderPosition(50);
    Slider_Contrast->setTickInterval(0);
    Slider_Brightness = slider("Slider_Brightness", QRect(70, 130, 19, 160), "sliderbar Icon_Brightness");

    line = new QFrame(MainToolWidget_Top);
    line->setObjectName("line");
    line->setGeometry(10, 440, 75, 3);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line_2 = new QFrame(MainToolWidget_Top);
    line_2->setObjectName("line_2");
    line_2->setGeometry(10, 121, 75, 3);
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    line_2->setLineWidth(1);

    Slider_Transfer = slider("Slider_Transfer", QRect(10, 130, 19, 160), "sliderbarIcom_TransferFunction");

    btnMprLineOff = button(MainToolWidget_Top, "btnMprLineOff", QRect(20, 370, 58, 58));
    // Being checkable, the button keeps its own on or off state across clicks, and the :checked
    // rule below shows it.
    btnMprLineOff->setCheckable(true);
    btnMprLineOff->setChecked(false);
    {
        const QString i = QString::fromLatin1(kIcon);
        auto block = [&](const QString& sel, const QString& img) {
            return QString("QPushButton%1{border:0;min-width:58px;max-width:58px;min-height:58px;"
                           "max-height:58px;background-image:url(%2%3);}\n")
                .arg(sel, i, img);
        };
        // The :checked rule comes last, so a button that is on keeps the pressed image even under
        // the mouse.
        btnMprLineOff->setStyleSheet(block("", "3Dshaft2_Nor.png") + block(":hover", "3Dshaft2_Over.png") +
                                     block(":pressed", "3Dshaft2_Pressed.png") +
                                     block(":checked", "3Dshaft2_Pressed.png"));
    }
    Button_SharpeningHard = button(MainToolWidget_Top, "Button_SharpeningHard", QRect(53, 300, 34, 34));
    Button_SharpeningHard->setFixedSize(34, 34);
    Button_SharpeningHard->setStyleSheet(SharpenSheet(false, false));

    verticalLayout_2->addWidget(MainToolWidget_Top);

    // The constructor casts this pointer back to ToolScrollArea to set onResize, so the object
    // made here must stay of that type.
    scrollArea = new ToolScrollArea(MainToolWidget_Top_2);
    scrollArea->setObjectName("scrollArea");
    // It asks for 300 as it always did, so a window with room lays the panel
    // out as before; in one lower than the panel, it is the part that gives
    // way (it scrolls), not the fixed buttons above it.
    scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scrollArea->setMaximumSize(200, 600);
    const QString scrollStyle = "background-color:rgb(30, 37, 45);\nborder-color: rgb(0, 0, 0);";
    scrollArea->setStyleSheet(scrollStyle);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShadow(QFrame::Plain);
    scrollArea->setLineWidth(0);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area then stretches the contents to the viewport but respects their minimum size. That
    // is why the group slots and KeepOpenColumnInView use setFixedHeight: a plain resize would be
    // undone, while a fixed height larger than the viewport makes the contents scroll.
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
    scrollAreaWidgetContents->setGeometry(0, 0, 94, 543);
    scrollAreaWidgetContents->setMinimumSize(0, 300);
    scrollAreaWidgetContents->setStyleSheet(scrollStyle);

    // The state machines later drive the geometry of these buttons, so the rectangle passed here
    // is the resting place with all columns closed.
    auto group = [&](const char* name, const QRect& geo, int icon) {
        auto* b = button(scrollAreaWidgetContents, name, geo);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setMinimumSize(58, 58);
        b->setIconSize(QSize(icon, icon));
        return b;
    };
    // BuildToolGroups reads the rectangles of the three group buttons back and derives the offsets
    // of the open columns from them. At rest their tops are at 20, 100 and 180 and the last one
    // ends at 238, within the 300 the contents ask for at least.
    Button_Capture = group("Button_Capture", QRect(18, 180, 58, 58), 50);
    Button_Capture->setStyleSheet(FormButtonSheet(58, "Capture Group", ":disabled", "CaptureGroup_Disabled.png"));
    Button_Annotation = group("Button_Annotation", QRect(20, 20, 58, 58), 60);
    Button_Annotation->setStyleSheet(
        FormButtonSheet(58, "Adjustment Group", ":disabled", "Adjustment Group_Disabled.png", true));
    Button_2DMeasurement = group("Button_2DMeasurement", QRect(18, 100, 58, 58), 60);
    Button_2DMeasurement->setStyleSheet(
        FormButtonSheet(58, "2DMeasure Group", ":disabled", "2DMeasure Group_Disabled.png"));
    // The contents widget was made without a parent; setWidget hands it to the scroll area, which
    // deletes it.
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout_2->addWidget(scrollArea);
    verticalLayout->addWidget(MainToolWidget_Top_2);

    MainToolWidget_Bottom = new QWidget(panel);
    MainToolWidget_Bottom->setObjectName("MainToolWidget_Bottom");
    MainToolWidget_Bottom->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    MainToolWidget_Bottom->setMinimumSize(94, 50);
    QFont eight;
    eight.setPointSize(8);
    MainToolWidget_Bottom->setFont(eight);
    MainToolWidget_Bottom->setStyleSheet(bg);
    verticalLayout_3 = new QVBoxLayout(MainToolWidget_Bottom);
    verticalLayout_3->setObjectName("verticalLayout_3");
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(11, 11, 11, 11);
    widget_3 = new QWidget(MainToolWidget_Bottom);
    widget_3->setObjectName("widget_3");
    widget_3->setStyleSheet("image: url(:/solvaneViewer/Resources/logo_c.png);");
    verticalLayout_3->addWidget(widget_3);
    verticalLayout->addWidget(MainToolWidget_Bottom);

    retranslateUi(panel);
}

void Ui_MainToolManager::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(QCoreApplication::translate("MainToolManager", "MainToolManager"));
    // These buttons are drawn by their background images alone, so any text would be painted over
    // the picture.
    for (QPushButton* b : {Button_ViewReset, Button_AnnotationReset, Button_Sharpening, btnMprLineOff,
                           Button_SharpeningHard, Button_Capture, Button_Annotation, Button_2DMeasurement})
        b->setText(QString());
}

// ---------------------------------------------------------------- construction

MainToolManager::MainToolManager(QWidget* parent)
    : QWidget(parent)
{
    // Dialogs without a parent live for the whole run.
    m_pReleaseNote = new ReleaseNote(nullptr);
    m_pCaptureUtility = std::make_unique<CaptureUtility>(nullptr);
    // Made without a parent, but BuildCaptureList later moves it into the panel of whichever work
    // space shows it.
    m_pCaptureList = new CaptureListWidget(nullptr);
    m_pCaptureList->hide();
    // The list writes its count straight into m_nCaptureCount through this callback;
    // IncreaseCountOfCapture is the other place that changes it while running. The callback holds
    // this panel, so the list must not outlive it.
    m_pCaptureList->SetCountSink([this](int count) { m_nCaptureCount = count; });
    // A settings file that cannot be read is told at once, as the dialog
    // made then tells it; else the dialog waits until it is opened.
    if (!MainXMLConfigManager::GetInstance()->IsLoaded())
        GetSettingDialog();
    // The viewer's sheet source is borrowed, not owned, so the destructor leaves it alone. It has
    // to be set before CreateToolBars, which reads the styles of the tool buttons from it.
    m_pStyleSheet = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    if (!m_pStyleSheet) {
        // A panel made without the main window keeps a sheet source of its own.
        m_pStyleSheet = new StyleSheetUI(this);
        m_pStyleSheet->hide();
    }
    // True means that clipping is off. OnChkBoxClickedClipping reads the flag as "this click turns
    // it on" and then inverts it, and OnChkBoxClickedFlip does nothing while it is true.
    m_bClippingOff = true;

    m_ui.setupUi(this);
    m_pBrightnessSlider = m_ui.Slider_Brightness;
    m_pContrastSlider = m_ui.Slider_Contrast;
    m_pTransferSlider = m_ui.Slider_Transfer;
    m_ui.scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui.scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui.scrollArea->setWidgetResizable(true);
    // Scrolling by wheel or handle goes through KeepButtonsWhole, which may move the bar a little
    // further.
    connect(m_ui.scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MainToolManager::KeepButtonsWhole);
    // The cast holds because setupUi created a ToolScrollArea. The callback may come before the
    // tool buttons exist; KeepOpenColumnInView then returns at once, as it tests m_pGroupButtons.
    static_cast<ToolScrollArea*>(m_ui.scrollArea)->onResize = [this] { KeepOpenColumnInView(); };

    // ClipPlane moves a plane by the difference from these values. They start at 100, the position
    // DefaultSliderValue gives the sliders, which stands for a plane at the far face of the
    // volume.
    m_nPanoClipAxial = m_nPanoClipSagittal = m_nPanoClipCoronal = 100;
    m_nMprClipAxial = m_nMprClipSagittal = m_nMprClipCoronal = 100;

    // CreateToolBars must come first: it makes m_pGroupButtons, which ConnectSignals dereferences.
    // It also loads the slider presets while no slot is connected, so they neither raise the use
    // counts nor trigger a redraw from the sliders.
    CreateToolBars();
    ConnectSignals();
    m_nCaptureCount = 0;
    m_bCaptureListShown = false;
    CreateRefreshTimer();
    // Lets the next DefaultSliderValue(0), DefaultSliderValue(2) or ShiftPanoramaClipPlanes do its
    // work; whichever runs first clears the flag, and the others then skip theirs.
    m_bClipResetPending = true;
    m_bProjectSaveCancelled = false;
    m_bFreeAreaCapture = false;
    // Each is 0 or 1, and ToggleSharpen keeps at most one of them at 1.
    m_nSharpen = m_nSharpenHard = 0;
}

MainToolManager::~MainToolManager()
{
    // This object only holds the pointers to the tool buttons and has no Qt parent, so it is
    // deleted by hand; the buttons themselves were made as children of the scroll area's contents.
    delete m_pGroupButtons;
    // Cleared because KeepOpenColumnInView and KeepButtonsWhole test it, so a scroll or resize
    // that arrives while the panel is being taken down does nothing.
    m_pGroupButtons = nullptr;
    delete m_pCaptureList;
    delete m_pReleaseNote;
    // Still null if the settings were never asked for, which delete accepts.
    delete m_pSettingDialog;
}

CaptureListWidget* MainToolManager::GetCaptureList() const
{
    return m_pCaptureList;
}

void MainToolManager::ConnectPanoramaPanel()
{
    // Runs when the viewer reports the panorama as built. It takes the IfBuilt getter and returns
    // without a panel, so calling it too early connects nothing and builds nothing.
    PanoramaManager* pano = g_pViewer ? g_pViewer->PanoramaManagerIfBuilt() : nullptr;
    PanoramaWidget* pw = pano ? pano->GetPanoramaWidget() : nullptr;
    if (!pw)
        return;
    // A second call then adds no second connection, which would make one slider move run its slot
    // twice. Qt can only detect duplicates for member-function slots, so these must not become
    // lambdas.
    const auto unique = Qt::UniqueConnection;
    connect(pw->m_pOpacitySlider, &QSlider::valueChanged, this, &MainToolManager::ValueChangedOpacity, unique);
    // The clip sliders are ordered axial, sagittal, coronal; ClipPlane relies on the same order
    // when it turns an axis into a slider index.
    connect(pw->m_pClipSlider[0], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Axial, unique);
    connect(pw->m_pClipSlider[1], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Sagital, unique);
    connect(pw->m_pClipSlider[2], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Coronal, unique);
    connect(pw->m_pClippingCheck, &QPushButton::clicked, this, &MainToolManager::OnChkBoxClickedClipping, unique);
    connect(pw->m_pFlipButton, &QPushButton::clicked, this, &MainToolManager::OnChkBoxClickedFlip, unique);
}

// Const for its callers, although the first call creates the dialog and stores it. The dialog has
// no parent, so the destructor deletes it.
SettingDialog* MainToolManager::GetSettingDialog() const
{
    // Made on first use, with the settings as they are then.
    if (!m_pSettingDialog)
        const_cast<MainToolManager*>(this)->m_pSettingDialog = new SettingDialog(nullptr);
    return m_pSettingDialog;
}

// Creates the report strip on first use and keeps it. Code that should only hide an existing strip
// tests m_pReportToolManager directly, so that leaving a view does not create one.
ReportToolManager* MainToolManager::GetReportToolManager() const
{
    if (!m_pReportToolManager) {
        auto* self = const_cast<MainToolManager*>(this);
        // The parent owns the strip, so the destructor has nothing to delete. It shares the layout
        // with the fixed section and the scroll area, which OnBnClickedReport hides while the
        // strip is shown.
        self->m_pReportToolManager = new ReportToolManager(self->m_ui.MainToolWidget_Top_2);
        self->m_ui.verticalLayout_2->addWidget(m_pReportToolManager);
        m_pReportToolManager->hide();
    }
    return m_pReportToolManager;
}

void MainToolManager::ConnectSignals()
{
    const int ws = Workspace();
    // The axis button belongs to the MPR work space alone. For other numbers its visibility is
    // left as it is; FitToWorkspace and the view slots set it later.
    if (ws == 1)
        m_ui.btnMprLineOff->hide();
    else if (ws == 0)
        m_ui.btnMprLineOff->show();

    ToolGroupButtons* g = m_pGroupButtons;
    // Qt flips a checkable button before it emits clicked, so the slots read isChecked() as the
    // state the click led to. m_pBtnFullCapture is left out because a full capture happens at once
    // and leaves nothing armed.
    for (QPushButton* b : {g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnText, g->m_pBtnArea, g->m_pBtnPath,
                           g->m_pBtnDistance, g->m_pBtnAngle, g->m_pBtnLineProfile, g->m_pBtnHU,
                           g->m_pBtnFreeCapture, g->m_pBtnFrameCapture, g->m_pBtnThumbnail})
        b->setCheckable(true);

    connect(m_ui.Button_ViewReset, &QPushButton::clicked, this, &MainToolManager::OnBnClickedResetViewport);
    connect(m_ui.Button_AnnotationReset, &QPushButton::clicked, this, &MainToolManager::OnBnClickedResetAnnotation);
    connect(m_ui.Button_2DMeasurement, &QPushButton::clicked, this, &MainToolManager::OnBnClickedMeasurement2D);
    connect(m_ui.Button_Annotation, &QPushButton::clicked, this, &MainToolManager::OnBnClickedAnnotation);
    connect(m_ui.Button_Capture, &QPushButton::clicked, this, &MainToolManager::OnBnClickedCapture);
    connect(m_ui.Slider_Brightness, &QSlider::valueChanged, this, &MainToolManager::ValueChangedBrightness);
    connect(m_ui.Slider_Contrast, &QSlider::valueChanged, this, &MainToolManager::ValueChangedContrast);
    connect(m_ui.Slider_Transfer, &QSlider::valueChanged, this, &MainToolManager::ValueChangedTrasfer);
    // The panorama's sliders and buttons do not exist until that work space is built, so
    // connecting them waits for the viewer's notice instead of building it now.
    if (g_pViewer)
        g_pViewer->WhenBuilt(solvaneViewer::LateObject::Panorama, this, [this] { ConnectPanoramaPanel(); });
    MPRWidget* mw = MprPanel();
    if (mw) {
        // The MPR sliders share their slots with the panorama's. ClipPlane looks at the current
        // work space to decide which set of planes moves.
        connect(mw->m_pClipSlider[0], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Axial);
        connect(mw->m_pClipSlider[1], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Sagital);
        connect(mw->m_pClipSlider[2], &QSlider::valueChanged, this, &MainToolManager::ValueChangedClipping_Coronal);
        // The widget is the context object of the connection, so the lambda is dropped together
        // with the widget it captures.
        connect(m_ui.btnMprLineOff, &QPushButton::clicked, mw, [mw] { mw->OnBnClickedMprAxisOnOff(); });
    }
    connect(m_ui.Button_Sharpening, &QPushButton::clicked, this, &MainToolManager::OnBnClickedSharpening);
    connect(m_ui.Button_SharpeningHard, &QPushButton::clicked, this, &MainToolManager::OnBnClickedSharpeningHard);
    // New captures arrive from the utility and deletions from the list, so the two signals have
    // different senders.
    connect(m_pCaptureUtility.get(), &CaptureUtility::IncreaseCaptureCount, this,
            &MainToolManager::IncreaseCountOfCapture);
    connect(m_pCaptureList, &CaptureListWidget::DecreaseCaptureCount, this,
            &MainToolManager::DecreaseCountOfCapture);

    m_ui.Button_ViewReset->setToolTip(tr("Viewport All Reset"));
    m_ui.Button_AnnotationReset->setToolTip(tr("Annotation All Reset"));
    m_ui.Button_Sharpening->setToolTip(tr("Sharpen filter"));
    m_ui.Button_SharpeningHard->setToolTip(tr("Sharpen filter Hard"));
    m_ui.btnMprLineOff->setToolTip(tr("MPR Axis On/Off"));
    m_ui.Button_2DMeasurement->setToolTip(tr("Measurement(2D)"));
    m_ui.Button_Annotation->setToolTip(tr("Annotation Group"));
    m_ui.Button_Capture->setToolTip(tr("Capture Group"));
    m_ui.Slider_Brightness->setToolTip(tr("2D Brightness"));
    m_ui.Slider_Contrast->setToolTip(tr("2D Contrast"));
    m_ui.Slider_Transfer->setToolTip(tr("3D HU"));
    g->m_pBtnArrow->setToolTip(tr("ARROW"));
    g->m_pBtnCircle->setToolTip(tr("CIRCLE"));
    g->m_pBtnText->setToolTip(tr("TEXT"));
    g->m_pBtnArea->setToolTip(tr("2D Area Measurement"));
    g->m_pBtnPath->setToolTip(tr("2D Path Measurement"));
    g->m_pBtnDistance->setToolTip(tr("Distance"));
    g->m_pBtnAngle->setToolTip(tr("Angle"));
    g->m_pBtnHU->setToolTip(tr("Haundsfield unit"));
    g->m_pBtnLineProfile->setToolTip(tr("LineProfile"));
    g->m_pBtnFullCapture->setToolTip(tr("Full area capture"));
    g->m_pBtnFrameCapture->setToolTip(tr("Frame area capture"));
    g->m_pBtnFreeCapture->setToolTip(tr("Free area capture"));
    g->m_pBtnThumbnail->setToolTip(tr("Capture Thumbnail View"));
}

// ---------------------------------------------------------------- events

bool MainToolManager::StudyLoaded() const
{
    // Without an application object the answer is false, so the slots that ask this first do
    // nothing.
    solvaneApp* app = GetApp();
    return app && app->m_bStudyLoaded;
}

void MainToolManager::resizeEvent(QResizeEvent*)
{
    // The help popup stands directly on the bottom strip. Its rows are 25, 24, 24, 24 and 29
    // pixels high, 126 in all, which gives the offsets -126, -101, -77, -53 and -29; a changed
    // height needs all later offsets changed. The widgets come from BuildHelpPopup, called in the
    // constructor.
    const int y = m_ui.MainToolWidget_Bottom->geometry().top();
    m_pHelpPopup->setGeometry(10, y - 126, 162, 126);
    m_pBtnHelp1->setGeometry(10, y - 126, 158, 25);
    m_pBtnHelp2->setGeometry(10, y - 101, 158, 24);
    m_pBtnHelp3->setGeometry(10, y - 77, 158, 24);
    m_pBtnHelp4->setGeometry(10, y - 53, 158, 24);
    m_pBtnHelp5->setGeometry(10, y - 29, 158, 29);
    KeepOpenColumnInView();
}

void MainToolManager::keyPressEvent(QKeyEvent* event)
{
    // Escape gives up the drawing under way as well as the armed tool, unlike a second click on a
    // tool button, which runs ResetToolState without GiveUpDrawing.
    if (event->key() == Qt::Key_Escape)
        ResetToolStateOnEscape();
    // Every key is accepted, so none pressed while the panel has the focus travels on to its
    // parent.
    event->accept();
}

void MainToolManager::mousePressEvent(QMouseEvent*)
{
    if (!StudyLoaded())
        return;
    // A press on the panel's bare surface counts as the end of an open annotation, just like a
    // click on one of its buttons.
    CheckAnnotationDraw();
    if (BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
}

void MainToolManager::mouseReleaseEvent(QMouseEvent*)
{
    if (StudyLoaded() && BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
}

void MainToolManager::mouseMoveEvent(QMouseEvent*)
{
    if (StudyLoaded() && BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
}

void MainToolManager::leaveEvent(QEvent*) {}

void MainToolManager::ToggleToolButtonsEnabled()
{
    // The new state is the opposite of one button's and is applied to all of them, so they leave
    // here alike and two calls restore the start. The capture buttons are not part of it and stay
    // usable.
    const bool enable = !m_ui.Button_2DMeasurement->isEnabled();
    ToolGroupButtons* g = m_pGroupButtons;
    for (QPushButton* b : {m_ui.Button_2DMeasurement, m_ui.Button_Annotation, g->m_pBtnDistance, g->m_pBtnAngle,
                           g->m_pBtnLineProfile, g->m_pBtnHU, g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnText,
                           g->m_pBtnArea, g->m_pBtnPath})
        b->setEnabled(enable);
}

void MainToolManager::CheckAnnotationDraw()
{
    qCDebug(lcToolPanel) << "CheckAnnotationDraw();";
    // A work space not yet built has no note under way.
    const bool annotating = (Mpr() && Mpr()->m_bAnnotationMode) || (BuiltCross() && BuiltCross()->m_bAnnotationMode)
                            || (BuiltPano() && BuiltPano()->m_bAnnotationMode);
    if (!annotating)
        return;
    qCDebug(lcToolPanel) << "EndAnnotaiont";
    // Every 2D view with measurement tools is asked; only the one drawing the
    // record finishes it (an open polygon or polyline), the others leave theirs.
    CrossSectionView::FinishMeasurements();
    if (MPRWidget* mw = MprPanel()) {
        // The casts give the braced list one common pointer type; a view that does not exist is
        // null and is skipped.
        for (MPRSliceView* v : {static_cast<MPRSliceView*>(mw->GetAxialView()),
                                static_cast<MPRSliceView*>(mw->GetCoronalView()),
                                static_cast<MPRSliceView*>(mw->GetSagittalView())})
            if (v)
                v->FinishAnnotation();
    }
    if (PanoramaWidget* pw = BuiltPanoPanel()) {
        // The panorama panel's views are asked one by one because they reach their measurement
        // tools by different calls.
        if (PanoramaAxialView* v = pw->GetAxialView())
            v->FinishMeasurement();
        if (PanoramaView* v = pw->GetPanoramaView())
            v->Measure().FinishAnnotation();
        if (PanoramaTangentView* v = pw->GetTangentView())
            v->Measure().FinishAnnotation();
        for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(pw->GetImplantAxialView()),
                                    static_cast<ImplantSliceView*>(pw->GetImplantCoronalView()),
                                    static_cast<ImplantSliceView*>(pw->GetImplantSagitalView())})
            if (v)
                v->Measure().FinishAnnotation();
    }
}

// ---------------------------------------------------------------- tool groups

QPushButton* MainToolManager::MakeToolButton(const QString& style)
{
    // No geometry is given, because the column's state machine places the button when it enters
    // its folded state.
    auto* b = new QPushButton(m_ui.scrollAreaWidgetContents);
    b->setStyleSheet(style);
    return b;
}

void MainToolManager::BuildColumn(QPushButton* group, const QList<QWidget*>& rows, const QList<QRect>& folded,
                                  const QList<QRect>& unfolded, const QList<QWidget*>& movers,
                                  const QList<QRect>& moversFolded, const QList<QRect>& moversUnfolded)
{
    // Makes one two-state machine per column that flips on each click of the group button. Rows
    // grow out of zero height, and movers are the lower group buttons pushed down to make room.
    // Button_Capture is moved by two of these machines, so positions come out right only while at
    // most one column is open, which GroupsAllHide sees to.
    auto* machine = new QStateMachine(this);
    auto* foldedState = new QState(machine);
    auto* unfoldedState = new QState(machine);
    QList<QWidget*> all = rows + movers;
    // Widgets and rectangles are matched by index, so every rectangle list must be as long as its
    // widget list and in the same order.
    const QList<QRect> foldedRects = folded + moversFolded;
    const QList<QRect> unfoldedRects = unfolded + moversUnfolded;
    for (int i = 0; i < all.size(); ++i) {
        // Entering a state assigns these rectangles; nothing is restored on leaving, so each state
        // must name the place of every widget it shares with the other.
        foldedState->assignProperty(all[i], "geometry", foldedRects[i]);
        unfoldedState->assignProperty(all[i], "geometry", unfoldedRects[i]);
    }
    machine->setInitialState(foldedState);
    // The machine follows the button's clicked signal, not the m_b...GroupOpen flags. Changing a
    // flag without a click leaves the column where it was.
    QSignalTransition* open = foldedState->addTransition(group, &QPushButton::clicked, unfoldedState);
    QSignalTransition* close = unfoldedState->addTransition(group, &QPushButton::clicked, foldedState);
    for (QWidget* w : all) {
        // No start or end value is set: Qt animates from the current geometry to the one the
        // target state assigns. The machine owns the animations.
        open->addAnimation(new QPropertyAnimation(w, "geometry", machine));
        close->addAnimation(new QPropertyAnimation(w, "geometry", machine));
    }
    // The machine starts once control returns to the event loop, so the buttons' geometry cannot
    // be relied on yet. StandingButtons computes places from the saved rectangles instead of
    // reading the widgets.
    machine->start();
}

void MainToolManager::BuildToolGroups()
{
    m_pGroupButtons = new ToolGroupButtons();
    ToolGroupButtons* g = m_pGroupButtons;
    // Saved before any machine moves the buttons. They are the resting places from which both the
    // columns here and StandingButtons work out all other positions.
    m_rcButton2DMeasurement = m_ui.Button_2DMeasurement->geometry();
    m_rcButtonAnnotation = m_ui.Button_Annotation->geometry();
    m_rcButtonCapture = m_ui.Button_Capture->geometry();
    const QRect& M = m_rcButton2DMeasurement;
    const QRect& C = m_rcButtonCapture;
    auto moved = [](const QRect& r, int d) { return r.translated(0, d); };
    StyleSheetUI* s = m_pStyleSheet;

    g->m_pBtnArrow = MakeToolButton(s->GetAnnotationArrowStyle());
    g->m_pBtnCircle = MakeToolButton(s->GetAnnotationCircleStyle());
    g->m_pBtnText = MakeToolButton(s->GetAnnotationTextStyle());
    g->m_pBtnArea = MakeToolButton(s->GetAnnotationPolygonStyle());
    g->m_pBtnPath = MakeToolButton(s->GetAnnotationDistanceStyle());
    {
        // Five rows of 50 pixels with gaps of 10 start where Button_2DMeasurement rests: 100, 160,
        // 220, 280 and 340. The two group buttons below move down by 5 x 60 = 300, to 400 and 480.
        // StandingButtons repeats these numbers and must change with them.
        QList<QRect> folded, unfolded;
        for (int k = 0; k < 5; ++k) {
            folded << QRect(25, M.y(), 50, 0);
            unfolded << QRect(25, M.y() + 60 * k, 50, 50);
        }
        BuildColumn(m_ui.Button_Annotation, {g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnText, g->m_pBtnArea,
                                             g->m_pBtnPath},
                    folded, unfolded, {m_ui.Button_2DMeasurement, m_ui.Button_Capture}, {M, C},
                    {moved(M, 300), moved(C, 300)});
    }

    g->m_pBtnDistance = MakeToolButton(s->Get2DMeasureStyle());
    g->m_pBtnAngle = MakeToolButton(s->Get2DAngleStyle());
    g->m_pBtnHU = MakeToolButton(s->Get2DHUStyle());
    g->m_pBtnLineProfile = MakeToolButton(s->GetLineProfileStyle());
    {
        // Four rows start where Button_Capture rests, at 180, 240, 300 and 360, and push it down
        // by 4 x 60 = 240 to 420. Button_Annotation and Button_2DMeasurement lie above and do not
        // move.
        QList<QRect> folded, unfolded;
        for (int k = 0; k < 4; ++k) {
            folded << QRect(25, C.y(), 50, 0);
            unfolded << QRect(25, C.y() + 60 * k, 50, 50);
        }
        BuildColumn(m_ui.Button_2DMeasurement, {g->m_pBtnDistance, g->m_pBtnAngle, g->m_pBtnHU, g->m_pBtnLineProfile},
                    folded, unfolded, {m_ui.Button_Capture}, {C}, {moved(C, 240)});
    }

    g->m_pBtnFullCapture = MakeToolButton(s->GetAllCaptureStyle());
    g->m_pBtnFrameCapture = MakeToolButton(s->GetWindowCaptureStyle());
    g->m_pBtnFreeCapture = MakeToolButton(s->GetAreaCaptureStyle());
    g->m_pBtnThumbnail = MakeToolButton(s->GetThumbnailStyle());
    {
        // Each capture row folds into the place of the row above it.
        const QList<QRect> folded = {QRect(25, C.y() + 70, 50, 0), QRect(25, C.y() + 70, 50, 0),
                                     QRect(25, C.y() + 130, 50, 0), QRect(25, C.y() + 190, 50, 0)};
        QList<QRect> unfolded;
        for (int k = 0; k < 4; ++k)
            unfolded << QRect(25, C.y() + 70 + 60 * k, 50, 50);
        // This column hangs below the last group button, so nothing has to make room: the rows
        // stand at 250, 310, 370 and 430, the first one 12 pixels below the 58-pixel button.
        BuildColumn(m_ui.Button_Capture, {g->m_pBtnFullCapture, g->m_pBtnFrameCapture, g->m_pBtnFreeCapture,
                                          g->m_pBtnThumbnail},
                    folded, unfolded, {}, {}, {});
    }

    BuildHelpPopup();

    connect(g->m_pBtnArrow, &QPushButton::clicked, this, &MainToolManager::OnAnnotationArrow);
    connect(g->m_pBtnCircle, &QPushButton::clicked, this, &MainToolManager::OnAnnotationCircle);
    connect(g->m_pBtnText, &QPushButton::clicked, this, &MainToolManager::OnAnnotationText);
    connect(g->m_pBtnArea, &QPushButton::clicked, this, &MainToolManager::OnAnnotationPolygon);
    connect(g->m_pBtnPath, &QPushButton::clicked, this, &MainToolManager::OnAnnotationLines);
    connect(g->m_pBtnDistance, &QPushButton::clicked, this, &MainToolManager::OnAnnotation2Ddistance);
    connect(g->m_pBtnAngle, &QPushButton::clicked, this, &MainToolManager::OnAnnotation3pAngle);
    connect(g->m_pBtnHU, &QPushButton::clicked, this, &MainToolManager::OnAnnotationRect);
    connect(g->m_pBtnLineProfile, &QPushButton::clicked, this, &MainToolManager::OnLineProfile);
    connect(g->m_pBtnFullCapture, &QPushButton::clicked, this, &MainToolManager::OnCapture);
    connect(g->m_pBtnFrameCapture, &QPushButton::clicked, this, &MainToolManager::OnCaptureFrameCapture);
    connect(g->m_pBtnFreeCapture, &QPushButton::clicked, this, &MainToolManager::OnCaptureFreeArea);
    connect(g->m_pBtnThumbnail, &QPushButton::clicked, this, &MainToolManager::OnCaptureThumnail);
}

void MainToolManager::BuildHelpPopup()
{
    // The popup and its five buttons are children of the panel itself, outside any layout, and
    // start hidden.
    const QString dir = ":/solvaneViewer/Resources/MainTool/Help/";
    m_pHelpPopup = new QLabel(QString(), this);
    m_pHelpPopup->setStyleSheet(QString("min-width:162px;max-width:162px;min-height:126px;max-height:126px;"
                                        "background-image:url(%1HelpPopupBg.png);")
                                    .arg(dir));
    // A provisional place; resizeEvent moves the popup and its buttons onto the bottom strip once
    // the panel has its real size.
    m_pHelpPopup->setGeometry(10, 500, 162, 126);
    m_pHelpPopup->hide();
    // The doubled ampersand shows as a single one, since button texts treat one alone as a
    // shortcut mark.
    const QString texts[5] = {tr("Basic Operations"), tr("Inferior Alveolar Nerve"), tr("Fixture"),
                              tr("Screen capture && Report"), tr("Variety Views")};
    const int heights[5] = {25, 24, 24, 24, 29};
    const int ys[5] = {500, 525, 549, 573, 597};
    // Addresses of the member pointers, so that the loop can store each new button in its own
    // member.
    QPushButton** targets[5] = {&m_pBtnHelp1, &m_pBtnHelp2, &m_pBtnHelp3, &m_pBtnHelp4, &m_pBtnHelp5};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(texts[i], this);
        const int n = i + 1;
        // Each chained arg() fills the lowest marker left, so the calls must stay in the order
        // height, folder, number; %1 and %2 are each filled in all the places they occur.
        b->setStyleSheet(QString("QPushButton{border:0;font:75 8pt \"Verdana\";color:rgb(60, 76, 94);"
                                 "min-width:158px;max-width:158px;min-height:%1px;max-height:%1px;"
                                 "background-image:url(%2Help%3Btn.png);}\n"
                                 "QPushButton:pressed{color:rgb(255, 255, 255);"
                                 "background-image:url(%2Help%3Btn_Pressed.png);}")
                             .arg(heights[i])
                             .arg(dir)
                             .arg(n));
        b->setGeometry(10, ys[i], 158, heights[i]);
        b->hide();
        *targets[i] = b;
    }
}

// Where the buttons stand once the columns have slid; top: where the open
// column's first row is.
std::vector<QRect> MainToolManager::StandingButtons(int* top, std::vector<QRect>* columnRows, QRect* capture) const
{
    // Works out the final places from the group flags and the saved rectangles, because the
    // widgets' own geometry is still changing during the slide. The offsets must match those in
    // BuildToolGroups. With the annotation column open the buttons are at 20, then 100 to 340 in
    // steps of 60, then 400 and 480.
    const QRect& A = m_rcButtonAnnotation;
    const QRect& M = m_rcButton2DMeasurement;
    const QRect& C = m_rcButtonCapture;
    std::vector<QRect> buttons{A};
    *top = 0;
    // Rows go into the full list and, if the caller wants them, into the list of the open column.
    // Both optional pointers may be null, as in KeepButtonsWhole.
    const auto rows = [&buttons, columnRows](int y, int step, int count) {
        for (int k = 0; k < count; ++k) {
            buttons.push_back(QRect(25, y + step * k, 50, 50));
            if (columnRows)
                columnRows->push_back(buttons.back());
        }
    };
    QRect c = C;
    if (m_bAnnotationGroupOpen) {
        *top = M.y();
        rows(M.y(), 60, 5);
        buttons.push_back(M.translated(0, 300));
        c = C.translated(0, 300);
    } else if (m_b2DMeasureGroupOpen) {
        *top = C.y();
        buttons.push_back(M);
        rows(C.y(), 60, 4);
        c = C.translated(0, 240);
    } else {
        buttons.push_back(M);
        // The capture column hangs under its own button, so top is that button at 180, while the
        // rows start 70 lower at 250. Bringing top into view therefore shows the button that
        // closes the column again.
        if (m_bCaptureGroupOpen) {
            *top = C.y();
            rows(C.y() + 70, 60, 4);
        }
    }
    buttons.push_back(c);
    if (capture)
        *capture = c;
    return buttons;
}

// The wheel and the scroll bar's handle stop only where no button is cut by
// the area's top or bottom edge: from a place that would cut one the bar
// goes on, the way it was moving, to the next place that cuts none.
void MainToolManager::KeepButtonsWhole(int value)
{
    QScrollBar* bar = m_ui.scrollArea->verticalScrollBar();
    // The previous position gives the direction of movement. The new one is recorded before the
    // early return, so it is also kept for moves made by the code itself.
    const int from = m_nWholeScroll;
    m_nWholeScroll = value;
    // While the flag is set the code is moving the bar itself, and snapping again would nest or
    // change a place already chosen.
    if (m_bSnappingScroll || !m_pGroupButtons)
        return;
    int top = 0;
    const std::vector<QRect> buttons = StandingButtons(&top);
    const int view = m_ui.scrollArea->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle. A button at 100 with height 58 has
    // bottom 157, so an edge at 100 or 158 is clear and one from 101 to 157 cuts it.
    const auto cuts = [&buttons](int y) {
        return std::any_of(buttons.begin(), buttons.end(), [y](const QRect& b) { return b.top() < y && y <= b.bottom(); });
    };
    // Both edges of the view must be clear. With no column open and a view of 200, a move from 0
    // to 20 puts the lower edge at 220, inside the button from 180 to 237. The search goes down to
    // 78, just past the first button, where the lower edge at 278 is below everything.
    const auto whole = [&](int y) { return !cuts(y) && !cuts(y + view); };
    if (whole(value))
        return;
    // The first loop continues the user's movement, so a small wheel step is not thrown back to
    // where it began.
    const int step = value >= from ? 1 : -1;
    int found = -1;
    for (int y = value; y >= bar->minimum() && y <= bar->maximum() && found < 0; y += step)
        if (whole(y))
            found = y;
    // Reached with nothing found only when the end of the range came first; then the search turns
    // round. If that fails too, the bar stays where the user left it.
    for (int y = value; y >= bar->minimum() && y <= bar->maximum() && found < 0; y -= step)
        if (whole(y))
            found = y;
    if (found < 0 || found == value)
        return;
    // The bar's signal arrives inside setValue, so the flag has to surround the call.
    m_bSnappingScroll = true;
    bar->setValue(found);
    m_bSnappingScroll = false;
    m_nWholeScroll = bar->value();
}

// The columns are laid out for a panel about 1040 px high; in a lower window
// the scroll area cannot hold an open column and the buttons below it, so
// it scrolls to the open column's rows and Button_Capture under them, and a
// slim scroll bar shows while anything lies outside it. It stops where no
// button is cut by the area's top or bottom edge: a button is shown whole or
// not at all.
void MainToolManager::KeepOpenColumnInView()
{
    // Called after each change of the open column and on each resize. It relies on the group flags
    // being up to date already, since StandingButtons reads them.
    if (!m_pGroupButtons)
        return;
    QScrollArea* area = m_ui.scrollArea;
    QWidget* contents = m_ui.scrollAreaWidgetContents;
    int top = 0;
    std::vector<QRect> rows;
    QRect capture;
    const std::vector<QRect> buttons = StandingButtons(&top, &rows, &capture);
    // The first free row under the lowest button: 238 with all columns closed and 538 with the
    // annotation column open.
    int bottom = 0;
    for (const QRect& b : buttons)
        bottom = std::max(bottom, b.bottom() + 1);
    const int margin = 10;

    QScrollBar* bar = area->verticalScrollBar();
    // Compares against the area's own height, which does not depend on whether the scroll bar is
    // showing, so the result cannot flip back and forth with it.
    const bool overflow = bottom + margin > area->height();
    // Changing the policy alters the viewport's width and comes back here through onResize.
    // Testing the policy first makes that nested call pass by, and it avoids setting the sheet
    // again.
    if (overflow && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
        bar->setStyleSheet("QScrollBar:vertical{width:8px;margin:0;background:rgb(30, 37, 45);}"
                           "QScrollBar::handle:vertical{background:rgb(86, 99, 114);min-height:24px;"
                           "border-radius:4px;}"
                           "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                           "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}");
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else if (!overflow && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Button_Capture whole, and the column's first row too where both fit.
    const int view = area->viewport()->height();
    // The smallest scroll position at which the lowest button's bottom edge is still inside the
    // view; 0 when everything fits.
    const int least = std::max(0, bottom - view);
    // Goes as far as the column's top but not past the point where the margin below the last
    // button shows. Annotation open with a view of 300: least is 538 - 300 = 238, the inner
    // minimum of 248 and 100 is 100, so wanted is 238.
    const int wanted = std::max(least, std::min(bottom + margin - view, top));
    // Of the places where neither edge cuts a button, the nearest one that
    // keeps Button_Capture whole; none such: where it was wanted.
    const auto cuts = [&buttons](int y) {
        return std::any_of(buttons.begin(), buttons.end(), [y](const QRect& b) { return b.top() < y && y <= b.bottom(); });
    };
    // Candidates beside wanted and least lie in the gaps: 4 pixels above each button or directly
    // below it. The gaps between rows are 10 pixels, so both places are clear of the neighbouring
    // row.
    std::vector<int> places{wanted, least};
    for (const QRect& b : buttons) {
        places.push_back(b.top() - 4);
        places.push_back(b.bottom() + 1);
    }
    int scroll = wanted;
    int nearest = -1;
    for (const int y : places) {
        // Rejects places that push the lowest button out of view, places that cut a button, and
        // places scrolled past both wanted and the column's top. The last test is skipped while
        // the viewport has no height.
        if (y < least || y < 0 || cuts(y) || cuts(y + view) || (view > 0 && y > std::max(wanted, top)))
            continue;
        // Strictly nearer, so the earlier candidate wins a tie; wanted is first in the list and is
        // taken with distance 0 if it cuts nothing.
        if (nearest < 0 || std::abs(y - wanted) < nearest) {
            nearest = std::abs(y - wanted);
            scroll = y;
        }
    }
    // The open column's first row is what the user opened it for. Where the
    // place above leaves it out of sight (a screen as low as 768), the place
    // nearest it that cuts no button and shows it whole, with Button_Capture
    // whole too where one such does; else Button_Capture is kept only while
    // more than half the column is in sight, and is then a turn of the wheel
    // away.
    const auto shown = [view](int y, const QRect& b) { return b.top() >= y && b.bottom() < y + view; };
    int rowsShown = 0;
    for (const QRect& r : rows)
        rowsShown += shown(scroll, r);
    int first = -1;
    // With no column open rows is empty and this whole search is left out. The aim is 4 pixels
    // above the first row.
    if (!rows.empty() && !shown(scroll, rows.front())) {
        const int near = rows.front().top() - 4;
        int withCapture = -1, without = -1;
        // Tries each pixel position up to the lowest button, a few hundred at most, so no clear
        // place is missed.
        for (int y = 0; y <= bottom; ++y) {
            if (cuts(y) || cuts(y + view) || !shown(y, rows.front()))
                continue;
            // Keeps two results side by side: the nearest place that also shows Button_Capture
            // whole and the nearest that does not.
            int& best = shown(y, capture) ? withCapture : without;
            if (best < 0 || std::abs(y - near) < std::abs(best - near))
                best = y;
        }
        // Annotation open, view 300: at 238 just two of the five rows are whole, and no place
        // shows both the first row and Button_Capture. As 2 x 2 is not more than 5, the place
        // without the capture button is taken, 96, where all five rows are visible. With three
        // rows in sight the result would be -1 and the earlier place would stand.
        first = withCapture >= 0 ? withCapture : 2 * rowsShown > int(rows.size()) ? -1 : without;
    }
    // A place that shows the first row overrides the one found above, even if that one cut
    // nothing.
    if (first >= 0) {
        scroll = first;
    } else if (nearest < 0) {
        // No such place keeps Button_Capture whole: the nearest place that
        // cuts no button, with the capture button out of sight.
        int best = -1;
        // Here the lower limit is dropped, so the lowest button may leave the view. If no place is
        // clear at all, scroll keeps the wanted value.
        for (int y = 0; y <= bottom; ++y)
            if (!cuts(y) && !cuts(y + view) && (best < 0 || std::abs(y - wanted) < std::abs(best - wanted)))
                best = y;
        if (best >= 0)
            scroll = best;
    }
    // Room below the buttons to stop there.
    const int height = std::max(bottom + margin, overflow ? scroll + view : 0);
    // The contents only grow here; shrinking is left to the group slots. This must come before the
    // bar is moved, because its range follows the contents' height and setValue clamps to that
    // range.
    if (contents->height() < height)
        contents->setFixedHeight(height);
    // Tells KeepButtonsWhole to record the move without snapping it to another place.
    m_bSnappingScroll = true;
    bar->setValue(scroll);
    m_bSnappingScroll = false;
    // Read back rather than copied from scroll, since the bar may have clamped the value.
    m_nWholeScroll = bar->value();
}

void MainToolManager::CreateRefreshTimer()
{
    m_pRefreshTimer = new QTimer(this);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &MainToolManager::onTimer);
}

void MainToolManager::onTimer()
{
    // Hiding and showing the area makes Qt lay it out and paint it afresh.
    m_ui.scrollArea->hide();
    m_ui.scrollArea->show();
    // The timer stops itself, so one start gives one refresh.
    m_pRefreshTimer->stop();
}

void MainToolManager::GroupsAllHide(int button)
{
    // Called by a group that is about to open. It closes the other open group and then marks this
    // one as open, so the caller must not set its own flag. A number outside 0 to 5 only repaints.
    if (button < 0 || button > 5) {
        update();
        return;
    }
    // The position in this table is the group number: 1 annotation, 2 2D measurement, 4 capture.
    // Groups 0, 3 and 5 have a flag but no button here.
    bool* flags[6] = {&m_bFileGroupOpen, &m_bAnnotationGroupOpen, &m_b2DMeasureGroupOpen,
                      &m_b3DMeasureGroupOpen, &m_bCaptureGroupOpen, &m_bLayoutGroupOpen};
    QPushButton* buttons[6] = {nullptr, m_ui.Button_Annotation, m_ui.Button_2DMeasurement, nullptr,
                               m_ui.Button_Capture, nullptr};
    // Each row lists the five groups other than the row's own number, in the order in which they
    // are looked at.
    static const int order[6][5] = {
        {1, 2, 3, 5, 4}, {2, 3, 4, 5, 0}, {1, 3, 4, 5, 0}, {1, 2, 4, 5, 0}, {1, 2, 3, 5, 0}, {1, 2, 3, 4, 0},
    };
    *flags[button] = false;
    // Stops after the first open group: as each opening passes through here, no more than one
    // other can be open.
    for (int other : order[button]) {
        if (!*flags[other])
            continue;
        // The click runs the group's slot and folds its column through the state machine, so flag,
        // style and position change together. The opening group's own flag was cleared above, so
        // the nested slot sees no column open once its own flag is down.
        if (buttons[other])
            buttons[other]->click();
        *flags[other] = false;
        break;
    }
    *flags[button] = true;
    update();
}

void MainToolManager::CloseOpenToolGroup()
{
    // Uses a click rather than clearing the flag, because only the click makes the state machine
    // fold the column.
    if (m_bAnnotationGroupOpen)
        m_ui.Button_Annotation->click();
    else if (m_b2DMeasureGroupOpen)
        m_ui.Button_2DMeasurement->click();
    else if (m_bCaptureGroupOpen)
        m_ui.Button_Capture->click();
    // Covers the groups that have no button to click.
    ClearGroupFlags();
}

void MainToolManager::ClearGroupFlags()
{
    // Resets the flags alone. An open column must be folded by a click first, or its machine stays
    // unfolded and the next click moves it the wrong way round.
    m_bFileGroupOpen = m_b2DMeasureGroupOpen = m_b3DMeasureGroupOpen = false;
    m_bCaptureGroupOpen = m_bLayoutGroupOpen = m_bAnnotationGroupOpen = false;
}

// ---------------------------------------------------------------- measurement and annotation tools

namespace {

// Both managers offer the same setters (the MPR manager's hide the shared ones).
template <class Manager>
void ArmKind(Manager* m, int kind)
{
    // A template, because the right setter is picked by the manager's static type; calling through
    // a shared base would miss the ones the MPR manager hides. The numbers are those of
    // m_nToolKind that UncheckOtherToolButtons maps back to buttons. An unlisted kind arms
    // nothing, and the capture kinds 13 and 14 do not come this way.
    switch (kind) {
    case 8: m->SetToolDistance(); break;
    case 0: m->SetToolArrow(); break;
    case 2: m->SetToolCircle(); break;
    case 1: m->SetToolRect(); break;
    case 11: m->SetToolLineProfile(); break;
    case 3: m->SetToolPolygon(); break;
    case 4: m->SetToolLines(); break;
    case 5: m->SetToolAngle3Point(); break;
    case 7: m->SetToolText(); break;
    default: break;
    }
}

} // namespace

void MainToolManager::RunToolSlot(QPushButton* button, int kind, bool measureCursor, bool lineProfile)
{
    // The shared path of the nine drawing tools: settle the drawing under way, let go of the tool
    // if the click released the button, else set cursor and kind in the current work space, and
    // finally align the buttons.
    if (!StudyLoaded())
        return;
    // Picked in one work space, the others only let go of theirs.
    PanoramaManager* pano = BuiltPano();
    MPRManager* mpr = Mpr();
    // With these flags down CheckAnnotationDraw does not count the two managers as annotating.
    // Unless the cross-section manager is, it finishes nothing, and the open record is given up
    // further below instead.
    if (lineProfile) {
        if (pano)
            pano->m_bAnnotationMode = false;
        if (mpr)
            mpr->m_bAnnotationMode = false;
    }
    // Finished while its view still owns it; the finish resets the panel,
    // not the tool just chosen.
    const bool chosen = button->isChecked();
    CheckAnnotationDraw();
    // setChecked emits no clicked signal, so restoring the state does not run this slot again.
    button->setChecked(chosen);
    // What the finish leaves half made is no measurement.
    MeasureEngine::GiveUpRecordsInProgress();
    if (pano)
        pano->m_bAnnotationInProgress = false;
    if (mpr)
        mpr->m_bAnnotationInProgress = false;
    // A click on the tool already down releases it, so everything is disarmed and no kind is set.
    if (!button->isChecked()) {
        ResetToolState();
        return;
    }
    switch (Workspace()) {
    case 0:
        if (mpr) {
            // The tool setters act on the manager of the visible work space only; in the others
            // the previous tool's kind remains.
            measureCursor ? mpr->SetMeasureCursor() : mpr->SetAnnotationCursor();
            ArmKind(mpr, kind);
            // The MPR manager keeps the kind armed before the line profile,
            // and the buttons follow the kind: the line-profile button sprang
            // up at once, the earlier tool's stayed down, and a second click
            // armed the profile again instead of letting it go.
            if (kind == 11)
                mpr->m_nToolKind = kind;
        }
        break;
    case 1:
    case 2:
        if (pano) {
            measureCursor ? pano->SetMeasureCursor() : pano->SetAnnotationCursor();
            ArmKind(pano, kind);
        }
        break;
    case 3:
        if (CrossSectionManager* cross = Cross()) {
            measureCursor ? cross->SetMeasureCursor(cross) : cross->SetAnnotationCursor(cross);
            // The cross-section manager takes just the cursor. The kind is armed in the panorama
            // manager, which is also where UncheckOtherToolButtons looks for work spaces 1 to 3.
            if (pano)
                ArmKind(pano, kind);
            if (CrossSectionWidget* cw = cross->GetCrossSectionWidget()) {
                const QString image = measureCursor
                                          ? ":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Mouse_Measure_.png"
                                          : ":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Mouse_Annotation.png";
                // The hot spot is 20 pixels down the left edge of the image, so that is the point
                // that picks.
                if (QWidget* view = cw->GetPanoramaView())
                    view->setCursor(QCursor(QPixmap(image), 0, 20));
                // The super-panorama takes no 2D tool: it shows the plain arrow.
                if (QWidget* band = cw->GetSuperPano())
                    band->setCursor(Qt::ArrowCursor);
            }
        }
        break;
    default: break;
    }
    // Must follow the arming, as it reads the kind from the manager to decide which button stays
    // down.
    UncheckOtherToolButtons();
}

// The arguments are the tool's own button, its kind number, whether the measuring cursor replaces
// the annotation cursor, and whether it is the line profile. Kind and button must agree with the
// switch in UncheckOtherToolButtons, or the button pops up right after the click.
void MainToolManager::OnAnnotation2Ddistance() { RunToolSlot(m_pGroupButtons->m_pBtnDistance, 8, true, false); }
void MainToolManager::OnAnnotationArrow() { RunToolSlot(m_pGroupButtons->m_pBtnArrow, 0, false, false); }
void MainToolManager::OnAnnotationCircle() { RunToolSlot(m_pGroupButtons->m_pBtnCircle, 2, false, false); }
// The HU button draws a rectangle, which is why it arms kind 1.
void MainToolManager::OnAnnotationRect() { RunToolSlot(m_pGroupButtons->m_pBtnHU, 1, true, false); }
// The one tool that passes true as the last argument, so annotation modes are cleared before
// anything is finished.
void MainToolManager::OnLineProfile() { RunToolSlot(m_pGroupButtons->m_pBtnLineProfile, 11, true, true); }
void MainToolManager::OnAnnotationPolygon() { RunToolSlot(m_pGroupButtons->m_pBtnArea, 3, false, false); }
void MainToolManager::OnAnnotationLines() { RunToolSlot(m_pGroupButtons->m_pBtnPath, 4, false, false); }
void MainToolManager::OnAnnotation3pAngle() { RunToolSlot(m_pGroupButtons->m_pBtnAngle, 5, true, false); }
void MainToolManager::OnAnnotationText() { RunToolSlot(m_pGroupButtons->m_pBtnText, 7, false, false); }

void MainToolManager::OnButtonVolumeSculpture()
{
    // Unlike the drawing tools, this is armed in the panorama and MPR managers together, whichever
    // work space is visible. Records in progress are dropped first, so the closing
    // CheckAnnotationDraw does not complete them.
    MeasureEngine::GiveUpRecordsInProgress();
    if (PanoramaManager* p = Pano())
        p->SetToolVolumeSculpture();
    if (MPRManager* m = Mpr())
        m->SetToolVolumeSculpture();
    // Clears the 3D distance and angle modes, so that they do not stay active beside the sculpture
    // tool.
    if (PanoramaManager* p = Pano())
        p->m_bAnnotationInProgress = p->m_b3DDistance = p->m_b3DAngle = false;
    if (MPRManager* m = Mpr())
        m->m_bAnnotationInProgress = m->m_b3DDistance = m->m_b3DAngle = false;
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedMeasurement2D()
{
    QWidget* contents = m_ui.scrollAreaWidgetContents;
    const int h = contents->height();
    // The flag tells whether this click closes or opens. The state machine flips on the same
    // click, so the flag and the column stay in step as long as both see each click.
    if (m_b2DMeasureGroupOpen) {
        m_b2DMeasureGroupOpen = false;
        // Closing takes 200 off only above 600, and opening adds 200 only below 700, which keeps
        // repeated clicks from growing the contents without limit: 500 becomes 700 on opening and
        // 500 again on closing.
        if (h > 600)
            contents->setFixedHeight(h - 200);
        m_ui.Button_2DMeasurement->setStyleSheet(m_pStyleSheet->Get2DMeasureGroupStyle());
    } else {
        // Also sets m_b2DMeasureGroupOpen, after folding another open column.
        GroupsAllHide(2);
        if (h < 700)
            contents->setFixedHeight(h + 200);
        m_ui.Button_2DMeasurement->setStyleSheet(m_pStyleSheet->Get2DMeasureGroupOnStyle());
    }
    // Comes after the flag has changed, because the places of the buttons are derived from it.
    KeepOpenColumnInView();
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedAnnotation()
{
    // Same course as the 2D measurement slot, for group 1: flag, contents height and button sheet
    // change first, then the view is scrolled to the result.
    QWidget* contents = m_ui.scrollAreaWidgetContents;
    const int h = contents->height();
    if (m_bAnnotationGroupOpen) {
        if (h > 600)
            contents->setFixedHeight(h - 200);
        m_bAnnotationGroupOpen = false;
        m_ui.Button_Annotation->setStyleSheet(m_pStyleSheet->GetAdjustmentGroupStyle());
    } else {
        GroupsAllHide(1);
        if (h < 700)
            contents->setFixedHeight(h + 200);
        m_ui.Button_Annotation->setStyleSheet(m_pStyleSheet->GetAdjustmentGroupOnStyle());
    }
    KeepOpenColumnInView();
    CheckAnnotationDraw();
}

void MainToolManager::ResetToolState()
{
    // A measurement being drawn goes with its tool. A work space not yet
    // built has no tool armed.
    MeasureEngine::GiveUpRecordsInProgress();
    // Disarms everything: the buttons go up, the modes and capture marks are cleared in the
    // managers that exist, and the cursors return to normal. The group columns are not folded.
    ToolGroupButtons* g = m_pGroupButtons;
    for (QPushButton* b : {g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnArea, g->m_pBtnPath, g->m_pBtnText,
                           g->m_pBtnAngle, g->m_pBtnDistance, g->m_pBtnLineProfile, g->m_pBtnHU,
                           g->m_pBtnFreeCapture, g->m_pBtnFrameCapture, g->m_pBtnThumbnail})
        b->setChecked(false);
    if (PanoramaManager* p = BuiltPano())
        p->m_bAnnotationMode = p->m_bAnnotationInProgress = p->m_bLineProfileMode = false;
    if (MPRManager* m = Mpr())
        m->m_bAnnotationMode = m->m_bAnnotationInProgress = m->m_bLineProfileMode = false;
    // ReleaseArmedTool reads this flag to tell whether there is anything to reset.
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
    if (MPRManager* m = Mpr())
        m->m_bCaptureMode = false;
    if (PanoramaManager* p = BuiltPano())
        p->m_bCaptureMode = false;
    if (CrossSectionManager* c = BuiltCross())
        c->m_bCaptureMode = false;
    // No view keeps the capture armed: the next press there is the user's own.
    if (PanoramaManager* p = BuiltPano())
        p->ClearCaptureMarks();
    if (MPRManager* m = Mpr())
        m->ClearCaptureMarks();
    if (CrossSectionManager* c = BuiltCross())
        c->ClearCaptureMarks();
    if (PanoramaManager* p = BuiltPano())
        p->ResetCursors();
    if (MPRManager* m = Mpr())
        m->ResetCursors();
    if (CrossSectionManager* c = BuiltCross())
        c->ResetCursor(c);
}

bool MainToolManager::GiveUpDrawing()
{
    // Nothing is being drawn in a work space not yet built.
    bool any = false;
    // The call stands to the left of the || so that it runs each time; with any on the left, the
    // first success would skip the remaining views and leave their drawings open.
    if (PanoramaManager* p = BuiltPano())
        any = p->CancelPlacement() || any;
    if (PanoramaWidget* pw = BuiltPanoPanel()) {
        if (PanoramaAxialView* axial = pw->GetAxialView())
            any = axial->GiveUpNewCurve() || any;
        any = pw->GiveUpNerve() || any;
        if (PanoramaVolumeView* volume = pw->GetVolumeView())
            any = volume->GiveUpDrawing() || any;
    }
    // The cross-section work space has an axial view of its own, so a curve begun there is asked
    // for separately.
    if (CrossSectionManager* c = BuiltCross())
        if (CrossSectionWidget* cw = c->GetCrossSectionWidget())
            if (PanoramaAxialView* axial = cw->GetAxialView())
                any = axial->GiveUpNewCurve() || any;
    // True if anything at all was given up, here or above.
    return MeasureEngine::GiveUpRecordsInProgress() || any;
}

void MainToolManager::ResetToolStateOnEscape()
{
    // The drawing goes first, while its tool is still armed; the reset then runs whether or not
    // something was being drawn.
    GiveUpDrawing();
    ResetToolState();
}

void MainToolManager::LetGoOfArmedTool()
{
    // Differs from Escape in the second step, which resets the panel only if a tool or a capture
    // is armed.
    GiveUpDrawing();
    ReleaseArmedTool();
}

void MainToolManager::ReleaseArmedTool()
{
    const solvaneApp* app = GetApp();
    // Capture mode is set apart from m_bToolActive, so both are tested. With neither, the panel's
    // buttons are left untouched.
    const bool capture = (BuiltPano() && BuiltPano()->m_bCaptureMode) || (Mpr() && Mpr()->m_bCaptureMode)
                         || (BuiltCross() && BuiltCross()->m_bCaptureMode);
    if ((app && app->m_bToolActive) || capture)
        ResetToolState();
}

void MainToolManager::UncheckOtherToolButtons()
{
    // Reads the armed kind back from the manager that RunToolSlot armed: the MPR manager for work
    // space 0, the panorama manager for 1 to 3. In any other case there is nothing to go by and
    // the buttons keep their state.
    const int ws = Workspace();
    int kind = -1;
    if (ws == 0 && Mpr())
        kind = Mpr()->m_nToolKind;
    else if (ws >= 1 && ws <= 3 && Pano())
        kind = Pano()->m_nToolKind;
    else
        return;
    ToolGroupButtons* g = m_pGroupButtons;
    QPushButton* keep = nullptr;
    switch (kind) {
    case 0: keep = g->m_pBtnArrow; break;
    case 1: keep = g->m_pBtnHU; break;
    case 2: keep = g->m_pBtnCircle; break;
    case 3: keep = g->m_pBtnArea; break;
    case 4: keep = g->m_pBtnPath; break;
    case 5: keep = g->m_pBtnAngle; break;
    case 7: keep = g->m_pBtnText; break;
    case 8: keep = g->m_pBtnDistance; break;
    case 11: keep = g->m_pBtnLineProfile; break;
    // Kinds 13 and 14 are set directly by the frame capture and thumbnail slots.
    case 13: keep = g->m_pBtnFrameCapture; break;
    case 14: keep = g->m_pBtnThumbnail; break;
    // For a kind without a button nothing is released, instead of releasing all.
    default: return;
    }
    // The kept button is left alone rather than pressed, so this can release buttons but never put
    // one down. The free capture button has no kind and is released each time.
    for (QPushButton* b : {g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnArea, g->m_pBtnPath, g->m_pBtnText,
                           g->m_pBtnAngle, g->m_pBtnDistance, g->m_pBtnLineProfile, g->m_pBtnHU,
                           g->m_pBtnFreeCapture, g->m_pBtnFrameCapture, g->m_pBtnThumbnail})
        if (b != keep)
            b->setChecked(false);
}

// ---------------------------------------------------------------- windowing, clipping and filters

void MainToolManager::RenderCurrentWorkspace()
{
    // For slider moves: without a study there is no picture to refresh, though the callers have
    // already stored the new value.
    if (!StudyLoaded())
        return;
    RefreshAnyWorkspace();
}

// The refresh of the current work space, without the study test.
void MainToolManager::RefreshAnyWorkspace()
{
    // Redraws just the visible work space. The panorama and cross-section managers are taken only
    // if built, so a refresh does not build them.
    switch (Workspace()) {
    case 0:
        if (Mpr())
            Mpr()->RefreshViews(0, 0, 0);
        break;
    case 1:
    case 2:
        if (BuiltPano())
            BuiltPano()->UpdateViews(0, 0, 0);
        break;
    case 3:
        if (BuiltCross())
            BuiltCross()->UpdateViews(0, 0, 0);
        break;
    default: break;
    }
}

void MainToolManager::ValueChangedBrightness()
{
    // Only the slot counts a use. ApplyBrightness is separate so that ReapplyViewValues can push
    // the value again without adding to the count.
    ++m_nUseCount[UseBrightness];
    ApplyBrightness();
}

void MainToolManager::ApplyBrightness()
{
    // Maps 0 to 100 onto -0.5 to 0.5: 50 gives 0, no change, and 75 gives 0.25.
    if (solvaneApp* app = GetApp())
        app->m_fBrightness = float(m_ui.Slider_Brightness->value()) * 0.01f - 0.5f;
    RenderCurrentWorkspace();
}

void MainToolManager::ValueChangedContrast()
{
    // Counted here and not in ApplyContrast, for the same reason as brightness.
    ++m_nUseCount[UseContrast];
    ApplyContrast();
}

void MainToolManager::ApplyContrast()
{
    // Maps 0 to 100 onto 0 to 2: 50 gives 1.0 and 40 gives 0.8.
    if (solvaneApp* app = GetApp())
        app->m_fContrast = float(m_ui.Slider_Contrast->value()) * 0.02f;
    RenderCurrentWorkspace();
}

void MainToolManager::ReapplyViewValues()
{
    // A rebuilt transfer editor has its presets unshifted again.
    ValueChangedTrasfer();
    // The Apply functions are called instead of the slots, so restoring values does not count as
    // use of the sliders.
    ApplyBrightness();
    ApplyContrast();
    ValueChangeRange();
}

void MainToolManager::ValueChangedOpacity()
{
    ++m_nUseCount[UseOpacity];
    PanoramaWidget* pw = PanoPanel();
    if (!pw || !pw->GetVolumeView())
        return;
    // A slider value of 50 gives 1.0 and 100 gives 2.0.
    pw->GetVolumeView()->m_fOpacity = float(pw->m_pOpacitySlider->value()) * 2.0f * 0.01f;
    pw->GetVolumeView()->RenderScene(false);
}

void MainToolManager::ValueChangedTrasfer()
{
    // Passes the slider's absolute value, not the change since the last call.
    if (g_pViewer && g_pViewer->GetTransferFunctionsDialog())
        g_pViewer->GetTransferFunctionsDialog()->ShiftPresetWindow(m_ui.Slider_Transfer->value());
}

void MainToolManager::ResetTransferSlider()
{
    ViewSetMgr* views = GetApp() ? GetApp()->GetViewSetMgr() : nullptr;
    // Without stored settings, or with text that is no number, the value is 0.
    const float hu = views ? views->GetHuValue().toFloat() : 0.0f;
    // The fraction is cut off, so 35.9 becomes 35; the slider then clamps the result to its range.
    if (g_pViewer && g_pViewer->GetTransferFunctionsDialog())
        m_ui.Slider_Transfer->setValue(int(std::trunc(hu)));
    // Called directly because setValue emits nothing when the value is unchanged, and the presets
    // would then miss the shift.
    ValueChangedTrasfer();
}

void MainToolManager::ValueChangeRange()
{
    // The range slider belongs to the viewer; its value is stored there before the redraw that
    // uses it.
    if (g_pViewer)
        g_pViewer->m_nWindowing = g_pViewer->GetRangeSlider()->value();
    RenderCurrentWorkspace();
}

// axis: 0 sagittal (x), 1 coronal (y), 2 axial (z).
void MainToolManager::ClipPlane(int axis)
{
    // Moves one clip plane of the current work space by the change of its slider since the last
    // call. Position is kept by adding up differences, so code that places a plane or sets a
    // slider must also set the matching last value.
    PanoramaWidget* pw = BuiltPanoPanel();
    MPRWidget* mw = MprPanel();
    const int slider = axis == 2 ? 0 : (axis == 0 ? 1 : 2); // panels' order: axial, sagittal, coronal
    // A missing panel counts as 100, the uncut position.
    const int p = pw ? pw->m_pClipSlider[slider]->value() : 100;
    const int m = mw ? mw->m_pClipSlider[slider]->value() : 100;
    // These tables are in axis order (sagittal, coronal, axial), unlike the panels' slider order
    // converted above.
    int* panoLast[3] = {&m_nPanoClipSagittal, &m_nPanoClipCoronal, &m_nPanoClipAxial};
    int* mprLast[3] = {&m_nMprClipSagittal, &m_nMprClipCoronal, &m_nMprClipAxial};
    const int panoQuad[3] = {PanoSagittalQuad, PanoCoronalQuad, PanoAxialQuad};
    const int mprQuad[3] = {MprSagittalQuad, MprCoronalQuad, MprAxialQuad};
    solvaneApp* app = GetApp();
    const int ws = Workspace();

    // Shifts the quad along its own normal, taken from corners 0, 1 and 2, so the sign depends on
    // the order of the corners. Uses app without a test; both calls below are guarded.
    auto move = [&](gfx::Vec3* quad, int delta) {
        const gfx::Vec3 n = gfx::Vec3Normalize(
            gfx::Vec3Cross(gfx::Vec3(quad[1].x - quad[0].x, quad[1].y - quad[0].y, quad[1].z - quad[0].z),
                           gfx::Vec3(quad[2].x - quad[0].x, quad[2].y - quad[0].y, quad[2].z - quad[0].z)));
        // The slider is a percentage of the volume's extent on this axis: from 100 to 75 with an
        // extent of 160 gives -25 x 160 / 100 = -40.
        const float step = float(delta) * app->m_volumeInfo.extent[axis] / 100.0f;
        for (int i = 0; i < 4; ++i) {
            quad[i].x += n.x * step;
            quad[i].y += n.y * step;
            quad[i].z += n.z * step;
        }
    };

    // Work spaces 1 and 2 share one set of planes, and 0 has its own. In the cross-section work
    // space no plane moves.
    if (app && (ws == 1 || ws == 2)) {
        move(app->m_mprPlaneQuads[panoQuad[axis]], p - *panoLast[axis]);
        if (PanoramaManager* pm = Pano()) {
            int* stored[3] = {&pm->m_nSagittalClipValue, &pm->m_nCoronalClipValue, &pm->m_nAxialClipValue};
            *stored[axis] = p;
        }
        if (pw && pw->GetVolumeView())
            pw->GetVolumeView()->RenderScene(false);
    } else if (app && ws == 0) {
        move(app->m_mprPlaneQuads[mprQuad[axis]], m - *mprLast[axis]);
        if (MPRManager* mm = Mpr()) {
            int* stored[3] = {&mm->m_nSagittalClipValue, &mm->m_nCoronalClipValue, &mm->m_nAxialClipValue};
            *stored[axis] = m;
        }
        if (mw && mw->GetVolumeView())
            mw->GetVolumeView()->Render(false);
        *mprLast[axis] = m;
    }
    *panoLast[axis] = p;
}

void MainToolManager::ValueChangedClipping_Axial()
{
    ++m_nUseCount[UseClippingAxial];
    // 2 is the z axis, the one the axial plane is clipped along.
    ClipPlane(2);
}

void MainToolManager::ValueChangedClipping_Sagital()
{
    ++m_nUseCount[UseClippingSagital];
    ClipPlane(0);
}

void MainToolManager::ValueChangedClipping_Coronal()
{
    ++m_nUseCount[UseClippingCoronal];
    ClipPlane(1);
}

void MainToolManager::DefaultSliderValue(int mode)
{
    solvaneApp* app = GetApp();
    PanoramaWidget* pw = BuiltPanoPanel();
    MPRWidget* mw = MprPanel();
    // Places the planes at plus half the extent, which is the far face of a volume centred on the
    // origin: an extent of 160 gives 80. The value is absolute, so earlier movements are wiped
    // out.
    auto farFaces = [&](int axialQuad, int sagittalQuad, int coronalQuad) {
        if (!app)
            return;
        const float* e = app->m_volumeInfo.extent;
        SetQuadAxis(app->m_mprPlaneQuads[axialQuad], 2, e[2] / 2.0f);
        SetQuadAxis(app->m_mprPlaneQuads[sagittalQuad], 0, e[0] / 2.0f);
        SetQuadAxis(app->m_mprPlaneQuads[coronalQuad], 1, e[1] / 2.0f);
    };
    // Takes null for a panel that does not exist. Each slider that was not at 100 runs its slot
    // here.
    auto sliders100 = [](QSlider* const* s) {
        if (s)
            for (int i = 0; i < 3; ++i)
                SetSliderQuiet(s[i], 100);
    };
    // Mode 0 resets the panorama's planes, 2 the MPR planes and 1 both. Modes 0 and 2 work only
    // while m_bClipResetPending is set and then clear it, so the user's clipping survives repeated
    // calls.
    switch (mode) {
    case 0:
        if (!m_bClipResetPending)
            return;
        // The order is needed: moving the sliders may run ClipPlane, which shifts the planes by a
        // difference. The last values and the absolute plane positions are set afterwards and
        // overrule that shift.
        sliders100(pw ? pw->m_pClipSlider : nullptr);
        m_nPanoClipAxial = m_nPanoClipSagittal = m_nPanoClipCoronal = 100;
        farFaces(PanoAxialQuad, PanoSagittalQuad, PanoCoronalQuad);
        m_bClipResetPending = false;
        break;
    case 1:
        // Mode 1 does not ask for the pending flag and leaves it as it was.
        sliders100(pw ? pw->m_pClipSlider : nullptr);
        sliders100(mw ? mw->m_pClipSlider : nullptr);
        m_nPanoClipAxial = m_nPanoClipSagittal = m_nPanoClipCoronal = 100;
        m_nMprClipAxial = m_nMprClipSagittal = m_nMprClipCoronal = 100;
        farFaces(PanoAxialQuad, PanoSagittalQuad, PanoCoronalQuad);
        farFaces(MprAxialQuad, MprSagittalQuad, MprCoronalQuad);
        // Sliders and last values are both 100 by now, so the difference is 0 and the planes stay;
        // the calls store the values in the manager and redraw. They also raise the use counts.
        ValueChangedClipping_Axial();
        ValueChangedClipping_Sagital();
        ValueChangedClipping_Coronal();
        break;
    case 2:
        if (!m_bClipResetPending)
            return;
        // Same order as in mode 0, for the same reason.
        sliders100(mw ? mw->m_pClipSlider : nullptr);
        m_nMprClipAxial = m_nMprClipSagittal = m_nMprClipCoronal = 100;
        farFaces(MprAxialQuad, MprSagittalQuad, MprCoronalQuad);
        if (app)
            qCDebug(lcToolPanel) << "asas" << app->m_mprPlaneQuads[MprAxialQuad][0].z;
        m_bClipResetPending = false;
        break;
    default: break;
    }
}

void MainToolManager::ResetClippingPlanes()
{
    // The opposite end from DefaultSliderValue: sliders at 0 and planes on the near faces.
    // OnChkBoxClickedFlip uses it to turn the flip on.
    if (PanoramaWidget* pw = PanoPanel())
        for (QSlider* s : pw->m_pClipSlider)
            SetSliderQuiet(s, 0);
    // Set together with the absolute plane positions below, so that the next slider move starts
    // from 0.
    m_nPanoClipAxial = m_nPanoClipSagittal = m_nPanoClipCoronal = 0;
    if (solvaneApp* app = GetApp()) {
        const float* e = app->m_volumeInfo.extent;
        SetQuadAxis(app->m_mprPlaneQuads[PanoAxialQuad], 2, -e[2] / 2.0f);
        SetQuadAxis(app->m_mprPlaneQuads[PanoSagittalQuad], 0, -e[0] / 2.0f);
        SetQuadAxis(app->m_mprPlaneQuads[PanoCoronalQuad], 1, -e[1] / 2.0f);
    }
}

void MainToolManager::ShiftPanoramaClipPlanes()
{
    // Adds to where the planes stand, unlike the absolute placing elsewhere: a plane at 0 with an
    // extent of 160 ends at 80. Clearing the flag keeps a second call from adding the half extent
    // again.
    if (m_bClipResetPending) {
        if (solvaneApp* app = GetApp()) {
            const float* e = app->m_volumeInfo.extent;
            for (int i = 0; i < 4; ++i) {
                app->m_mprPlaneQuads[PanoAxialQuad][i].z += e[2] / 2.0f;
                app->m_mprPlaneQuads[PanoCoronalQuad][i].y += e[1] / 2.0f;
                app->m_mprPlaneQuads[PanoSagittalQuad][i].x += e[0] / 2.0f;
            }
        }
        m_bClipResetPending = false;
    }
    if (BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
}

void MainToolManager::OnChkBoxClickedClipping()
{
    ++m_nUseCount[UseClipping];
    PanoramaManager* pm = Pano();
    // The manager's flag and m_bClippingOff are inverted separately, so they stay opposites only
    // if they start that way.
    if (pm)
        pm->m_bClipping = !pm->m_bClipping;
    // Read before the inversion below: clipping off now means this click turns it on.
    const bool on = m_bClippingOff;
    // Resets the planes only if a reset is pending; otherwise clipping resumes at the positions it
    // had.
    if (on)
        DefaultSliderValue(0);
    if (PanoramaWidget* pw = PanoPanel())
        for (QSlider* s : pw->m_pClipSlider)
            s->setEnabled(on);
    m_bClippingOff = !m_bClippingOff;
    CheckAnnotationDraw();
    if (pm)
        pm->UpdateViews(0, 0, 0);
}

void MainToolManager::OnChkBoxClickedFlip()
{
    // The flip acts on active clipping only, and a click without it is not counted as a use.
    if (m_bClippingOff)
        return;
    ++m_nUseCount[UseFlip];
    PanoramaManager* pm = Pano();
    PanoramaWidget* pw = PanoPanel();
    if (pm && pm->m_bClipFlip) {
        // Without raising the flag, DefaultSliderValue(0) would return at once and leave the
        // planes on the near faces.
        m_bClipResetPending = true;
        DefaultSliderValue(0);
        if (pw)
            pw->m_pFlipButton->setStyleSheet(m_pStyleSheet->GetFlipInactiveStyle());
    } else {
        ResetClippingPlanes();
        if (pw)
            pw->m_pFlipButton->setStyleSheet(m_pStyleSheet->GetFlipStyle());
    }
    CheckAnnotationDraw();
    if (pm) {
        // Inverted at the end, since the choice above between flipping and flipping back depends
        // on the old value.
        pm->m_bClipFlip = !pm->m_bClipFlip;
        pm->UpdateViews(0, 0, 0);
    }
}

void MainToolManager::OnBnClickedSharpening()
{
    ToggleSharpen(false);
}

void MainToolManager::OnBnClickedSharpeningHard()
{
    ToggleSharpen(true);
}

// The two filters exclude each other: turning one on turns the other off first.
void MainToolManager::ToggleSharpen(bool hard)
{
    // A reference, so the last lines store the new state in the member that belongs to this
    // filter.
    int& mine = hard ? m_nSharpenHard : m_nSharpen;
    // If the other filter is on, the inner call switches it off and finds this one still off, so
    // it goes one level deep and no further. Hard clicked while the ordinary filter is on: the
    // inner call clears m_nSharpen, then m_nSharpenHard becomes 1.
    if (hard ? m_nSharpen : m_nSharpenHard)
        ToggleSharpen(!hard);
    QPushButton* button = hard ? m_ui.Button_SharpeningHard : m_ui.Button_Sharpening;
    // The sheet shows the state the click leads to.
    button->setStyleSheet(SharpenSheet(!hard, !mine));
    CheckAnnotationDraw();
    // Taken before mine is inverted, and matching the sheet set above.
    const bool on = !mine;
    // The conditional expression picks the member itself, so the assignment writes to whichever
    // flag fits.
    if (BuiltPano())
        (hard ? BuiltPano()->m_bSharpenHard : BuiltPano()->m_bSharpen) = on;
    if (Mpr())
        (hard ? Mpr()->m_bSharpenHard : Mpr()->m_bSharpen) = on;
    if (BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
    if (Mpr())
        Mpr()->RefreshViews(0, 0, 0);
    // The cross-section manager receives no flag here and is only redrawn.
    if (BuiltCross())
        BuiltCross()->UpdateViews(0, 0, 0);
    mine = !mine;
    // Kept as plain flags beside the numbers, so both must be updated in this place.
    m_bSharpen = m_nSharpen != 0;
    m_bSharpenHard = m_nSharpenHard != 0;
}

// ---------------------------------------------------------------- capture tools and capture list

QString MainToolManager::CaptureCountStyle(int count)
{
    // Images exist for 0 to 20, so any count outside that range shows the 20.
    const int n = (count < 0 || count > 20) ? 20 : count;
    const QString dir = ":/solvaneViewer/Resources/MainTool/MainTool/Capture Count/";
    QString normal, pressed, hover;
    // Zero shows its pressed image at rest, so it has two pictures instead of three.
    if (n == 0) {
        normal = pressed = "Captur0Btn_Pressed.png";
        hover = "Captur0Btn_Over.png";
    } else {
        normal = QString("Captur%1Btn_Nor.png").arg(n);
        pressed = QString("Captur%1Btn_Pressed.png").arg(n);
        // The hover image for 5 has a different name from the rest.
        hover = n == 5 ? QString("Captur5Btn_Over.png") : QString("Captur%1Btn_PressedOver.png").arg(n);
    }
    // The number is padded to two digits in these names, unlike the ones above: 7 gives
    // Capture07Btn_OnDisabled.png.
    const QString disabled = QString(":/solvaneViewer/Resources/MainTool/Capture/Capture%1Btn_OnDisabled.png")
                                 .arg(n, 2, 10, QLatin1Char('0'));
    auto block = [](const QString& sel, const QString& url) {
        return QString("QPushButton%1{border:0;min-width:58px;max-width:58px;min-height:58px;max-height:58px;"
                       "background-image:url(%2);}\n")
            .arg(sel, url);
    };
    return block("", dir + normal) + block(":pressed", dir + pressed) + block(":hover", dir + hover) +
           block(":disabled", disabled);
}

void MainToolManager::UpdateCaptureCountStyle()
{
    m_ui.Button_Capture->setStyleSheet(CaptureCountStyle(m_nCaptureCount));
}

void MainToolManager::IncreaseCountOfCapture()
{
    // The count can rise to 21 and then stays there; CaptureCountStyle shows 20 for it.
    if (!StudyLoaded() || m_nCaptureCount > 20)
        return;
    ++m_nCaptureCount;
    UpdateCaptureCountStyle();
}

void MainToolManager::DecreaseCountOfCapture()
{
    if (!StudyLoaded() || m_nCaptureCount == 0)
        return;
    // Nothing is subtracted here. The list is asked to update, and its count sink writes
    // m_nCaptureCount, so this must come before the style is set.
    m_pCaptureList->UpdateCaptureCount();
    UpdateCaptureCountStyle();
}

void MainToolManager::ResetCapturePanel()
{
    m_pCaptureList->UpdateCaptureCount();
    m_bCaptureListShown = false;
    // Shows the plain group image in place of the numbered one, which returns with the next change
    // of the count.
    m_ui.Button_Capture->setStyleSheet(m_pStyleSheet->GetCaptureGroupStyle());
    m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
    HideCaptureList();
}

void MainToolManager::OnBnClickedCapture()
{
    QWidget* contents = m_ui.scrollAreaWidgetContents;
    const int h = contents->height();
    // Opens or closes group 4 like the other two groups; its column lies below its button, so no
    // other button moves.
    if (!m_bCaptureGroupOpen) {
        if (h < 700)
            contents->setFixedHeight(h + 200);
        GroupsAllHide(4);
        m_ui.Button_Capture->setStyleSheet(m_pStyleSheet->GetCaptureGroupOnStyle());
    } else {
        if (h > 600)
            contents->setFixedHeight(h - 200);
        m_bCaptureGroupOpen = false;
        m_ui.Button_Capture->setStyleSheet(m_pStyleSheet->GetCaptureGroupStyle());
    }
    KeepOpenColumnInView();
    CheckAnnotationDraw();
}

QString MainToolManager::MessageBoxStyle() const
{
    return m_pStyleSheet ? m_pStyleSheet->GetMessageBoxStyle() : QString();
}

bool MainToolManager::NoStudyMessage()
{
    // The result is true when there is no study: the user has then been told, and the caller must
    // return.
    if (StudyLoaded())
        return false;
    solvane::ShowMessage(this, solvane::MessageKind::Information, tr("project file"), tr("Please load dicom file."),
                         MessageBoxStyle());
    return true;
}

QPixmap MainToolManager::GrabActiveWindow(QRect* rect) const
{
    // No window is active when another program has the focus; the panel's own top-level window is
    // taken instead.
    QWidget* active = QApplication::activeWindow();
    if (!active)
        active = window();
    // The screen must show every change made before the capture was asked for.
    RenderScheduler::Instance().FlushPendingRenders();
    QPixmap grab;
    // Without a screen the pixmap stays null and the rectangle returned is empty. The rectangle is
    // in the pixmap's pixels, which on a scaled display are more than the window's logical size.
    if (QScreen* screen = active->screen())
        grab = screen->grabWindow(active->winId());
    *rect = grab.rect();
    return grab;
}

void MainToolManager::OnCapture()
{
    if (NoStudyMessage())
        return;
    // An open annotation is finished and the thumbnail list hidden before the grab, so the picture
    // shows the finished work and not the tools.
    CheckAnnotationDraw();
    m_bCaptureListShown = false;
    HideCaptureList();
    QRect rect;
    const QPixmap grab = GrabActiveWindow(&rect);
    const QRect area = g_pViewer ? g_pViewer->geometry() : window()->geometry();
    // The area must be known before the capture begins, and the picture before it is saved. The
    // whole viewer is stored at once, with no selection by the user.
    m_pCaptureUtility->SetCaptureArea(rect, area);
    m_pCaptureUtility->BeginCapture(grab);
    m_pCaptureUtility->SaveAreaCapture(area);
    update();
}

void MainToolManager::OnCaptureFreeArea()
{
    if (NoStudyMessage()) {
        m_pRefreshTimer->stop();
        return;
    }
    m_bCaptureListShown = false;
    // The list is about to be hidden, so its button must not stay down.
    m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
    HideCaptureList();
    CheckAnnotationDraw();
    QRect rect;
    const QPixmap grab = GrabActiveWindow(&rect);
    // Both rectangles are the grabbed picture's, and there is no save here as there is in
    // OnCapture: the flag below marks that a free area is still to be chosen.
    m_pCaptureUtility->SetCaptureArea(rect, rect);
    m_pCaptureUtility->BeginCapture(grab);
    m_bFreeAreaCapture = true;
    update();
}

void MainToolManager::OnCaptureFrameCapture()
{
    if (NoStudyMessage()) {
        m_pRefreshTimer->stop();
        return;
    }
    m_bCaptureListShown = false;
    HideCaptureList();
    // Both, so that the button stays down in the MPR work space too.
    if (Pano())
        Pano()->m_nToolKind = 13;
    if (Mpr())
        Mpr()->m_nToolKind = 13;
    // Reads the kind 13 just set, so it has to follow it.
    UncheckOtherToolButtons();
    CheckAnnotationDraw();
    switch (Workspace()) {
    case 1:
    case 2:
        if (Pano())
            Pano()->SetCaptureCursor();
        break;
    case 0:
        if (Mpr())
            Mpr()->SetCaptureCursor();
        break;
    case 3:
        if (Cross())
            Cross()->SetCaptureCursor();
        break;
    default: break;
    }
    // The cursor changes in the visible work space only, but capture mode is raised in all three
    // managers, so a frame can still be picked after switching. ResetToolState takes it back from
    // each of them.
    if (Mpr())
        Mpr()->m_bCaptureMode = true;
    if (Pano())
        Pano()->m_bCaptureMode = true;
    if (Cross())
        Cross()->m_bCaptureMode = true;
}

void MainToolManager::OnCaptureThumnail()
{
    if (NoStudyMessage()) {
        m_pRefreshTimer->stop();
        return;
    }
    CheckAnnotationDraw();
    if (Pano())
        Pano()->m_nToolKind = 14;
    UncheckOtherToolButtons();
    // Sets the thumbnail button from m_bCaptureListShown, so its state does not depend on what the
    // line above released.
    ToggleCaptureList();
}

void MainToolManager::ToggleCaptureList()
{
    // This flag decides, not the widget's visibility, so code that hides the list must clear it
    // too or the next click would hide it again.
    if (m_bCaptureListShown) {
        m_bCaptureListShown = false;
        m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
        HideCaptureList();
    } else {
        m_bCaptureListShown = true;
        m_pGroupButtons->m_pBtnThumbnail->setChecked(true);
        ShowCaptureList();
    }
}

void MainToolManager::HideCaptureList()
{
    if (!m_pCaptureList)
        return;
    // Back to the start, so the list opens at its first capture next time.
    m_pCaptureList->m_nScrollPos = 0;
    m_pCaptureList->horizontalScrollBar()->setValue(0);
    m_pCaptureList->hide();
}

void MainToolManager::ShowCaptureList()
{
    const int ws = Workspace();
    // Limits the list to the four work spaces that have a panel for it.
    if (ws >= 0 && ws <= 3)
        BuildCaptureList();
}

void MainToolManager::BuildCaptureList()
{
    if (!m_pCaptureList)
        return;
    // Today's folder of the current patient; not created just to be listed.
    const QString folder = QFileInfo(m_pCaptureUtility->GetCaptureFilePath()).path();

    const int ws = Workspace();
    QWidget* panel = nullptr;
    QLayout* layout = nullptr;
    QRect reference;
    // Each branch asks for its panel first, as the size and layout of the list come from the
    // visible work space. If none fits, panel stays null and nothing is shown.
    if ((ws == 1 || ws == 2) && PanoPanel()) {
        panel = PanoPanel();
        layout = panel->layout();
        reference = layout ? layout->geometry() : panel->geometry();
    } else if (ws == 3 && Cross()) {
        panel = Cross()->GetCrossSectionWidget();
        layout = panel->layout();
        reference = panel->geometry();
    } else if (ws == 0 && MprPanel()) {
        panel = MprPanel();
        layout = panel->layout();
        reference = layout ? layout->geometry() : panel->geometry();
    }
    // The list takes the full width and a quarter of the height: a reference of 800 gives
    // thumbnails a strip of 200.
    const int W = reference.width();
    const int H = reference.height() / 4;

    if (!panel)
        return;
    m_pCaptureList->FillCaptures(folder, QSize(W, H));
    // The list follows the work space in which it was last shown.
    if (layout) {
        // addWidget also takes the list out of the layout and parent it had before, so it sits in
        // one work space at a time.
        layout->addWidget(m_pCaptureList);
    } else {
        // A panel that lays out no views yet: along its bottom edge.
        m_pCaptureList->setParent(panel);
        m_pCaptureList->move(0, panel->height() - m_pCaptureList->height());
        m_pCaptureList->raise();
    }
    m_pCaptureList->setCursor(Qt::ArrowCursor);
    // Must come last, because changing a widget's parent hides it.
    m_pCaptureList->show();
}

// ---------------------------------------------------------------- file, project and view commands

void MainToolManager::CreateToolBars()
{
    // The report's tool strip is made when the report is first entered.
    BuildToolGroups();
    LoadSliderPresets();
}

void MainToolManager::LoadSliderPresets()
{
    ViewSetMgr* views = GetApp() ? GetApp()->GetViewSetMgr() : nullptr;
    QString contrast, opacity, hu;
    if (views) {
        contrast = views->GetContrastValue();
        opacity = views->GetOpacityValue();
        hu = views->GetHuValue();
        // A default flag of "1" overrides the stored value with a fixed one: 35 here and 40 for
        // contrast.
        if (views->GetDefaultHU() == "1")
            hu = "35";
        if (views->GetDefaultContrast() == "1")
            contrast = "40";
    }
    // The ranges come before the values, since setValue clamps: against Qt's default maximum of
    // 99, a stored 100 would become 99.
    m_ui.Slider_Brightness->setRange(0, 100);
    m_ui.Slider_Contrast->setRange(0, 100);
    if (views) {
        m_ui.Slider_Contrast->setValue(int(std::trunc(contrast.toFloat())));
        m_ui.Slider_Transfer->setValue(int(std::trunc(hu.toFloat())));
        // A panorama built later takes the stored opacity itself.
        if (PanoramaWidget* pw = BuiltPanoPanel())
            pw->m_pOpacitySlider->setValue(int(std::trunc(opacity.toFloat())));
    }
    ResetTransferSlider();
    if (BuiltPano())
        BuiltPano()->UpdateViews(0, 0, 0);
}

void MainToolManager::OnBnClickedFileOpen()
{
    solvaneApp* app = GetApp();
    if (app) {
        // A missing file changes nothing here.
        app->ReadInterworkingFilePath(solvaneApp::InterworkingFilePath());
        // The stored presets are applied again only when a study was really opened; otherwise the
        // user's slider positions stay.
        if (app->OpenDicomFile(0))
            LoadSliderPresets();
    }
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedSaveProject()
{
    CheckAnnotationDraw();
    // While the host program is in charge of the study, this command saves nothing.
    if (g_pViewer && g_pViewer->GetInterlockMngr()->IsInterlocked())
        return;
    QFileDialog dialog(this, tr("Project Save"));
    // Uses Qt's own dialog on every platform, so it follows the application's style sheets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(tr("Save (*.ict)"));
    // Also guards first() below, which needs a list that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (solvaneApp* app = GetApp())
        app->SaveProjectData(dialog.selectedFiles().first());
}

void MainToolManager::OnFileLoad()
{
    // A project replaces the plan on screen: one changed is not lost unasked.
    if (g_pViewer && !g_pViewer->MayLeavePlan(solvaneViewer::PlanCloser::ProjectOpen))
        return;
    if (solvaneApp* app = GetApp())
        if (ApplicationPathSetMgr* paths = app->GetApplicationPathSetMgr())
            paths->GetProjectFilePath();
    ProjectLoad dialog(this);
    dialog.exec();
    CheckAnnotationDraw();
}

void MainToolManager::OnFileSave()
{
    // Asks for a study before any dialog opens, so no project is written without one.
    if (NoStudyMessage())
        return;
    CheckAnnotationDraw();
    if (solvaneApp* app = GetApp())
        if (ApplicationPathSetMgr* paths = app->GetApplicationPathSetMgr())
            paths->GetProjectFilePath();
    ProjectSaveDlg dialog(this);
    dialog.exec();
}

void MainToolManager::OnBnClickedSetting()
{
    GetSettingDialog()->exec();
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedResetViewport()
{
    CheckAnnotationDraw();
    // An annotation is finished even if the user then declines, as the call above comes before the
    // question; the views themselves change only after Ok.
    if (solvane::ShowMessage(this, solvane::MessageKind::Confirm, tr("reset viewport"),
                             tr("Do you want to reset all viewports?"), MessageBoxStyle()) != QMessageBox::Ok)
        return;
    // The MPR views' plane rotation angles reset with the views' own work.
    if (BuiltPano())
        BuiltPano()->ResetViewports();
    if (Mpr())
        Mpr()->ResetViewports();
    if (BuiltCross())
        BuiltCross()->ResetViewports();
    // Uses the refresh without the study test, so the reset shows in any case.
    RefreshAnyWorkspace();
    if (BuiltPano() && BuiltPano()->GetPanoramaWidget() && BuiltPano()->GetPanoramaWidget()->GetAdjVolumeView())
        BuiltPano()->GetPanoramaWidget()->GetAdjVolumeView()->ResetRange();
    // Raised first because ShiftPanoramaClipPlanes moves the planes only while the flag is set,
    // and clears it again.
    m_bClipResetPending = true;
    ShiftPanoramaClipPlanes();
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedResetAnnotation()
{
    if (solvane::ShowMessage(this, solvane::MessageKind::Confirm, tr("Reset All Annotation"),
                             tr("Do you want to reset all annotations?"), MessageBoxStyle()) != QMessageBox::Ok)
        return;
    if (BuiltPano())
        BuiltPano()->ClearAnnotations();
    if (Mpr())
        Mpr()->ClearAnnotations();
    if (BuiltCross())
        BuiltCross()->ClearAnnotations();
    // Only the visible work space is redrawn here, though the annotations are gone from each one
    // that exists.
    RefreshAnyWorkspace();
}

void MainToolManager::FitToWorkspace(int workspace)
{
    // A number outside 0 to 3 leaves the panel as it is.
    if (workspace < 0 || workspace > 3)
        return;
    m_ui.btnMprLineOff->setVisible(workspace == 0);
    // The 3D HU slider is disabled in the cross-section work space, in agreement with
    // OnBnClickedLayout3x3.
    m_ui.Slider_Transfer->setEnabled(workspace != 3);
}

void MainToolManager::OnBnClickedImplantView()
{
    ++m_nUseCount[UseImplantView];
    // The view slots undo the report: its strip is hidden and the two normal sections return. The
    // flag is cleared only afterwards, as this test needs it.
    if (m_bReportMode && m_pReportToolManager)
        m_pReportToolManager->hide();
    m_ui.scrollArea->show();
    m_ui.MainToolWidget_Top->show();
    m_ui.btnMprLineOff->hide();
    m_bReportMode = false;
    m_bCaptureListShown = false;
    HideCaptureList();
    m_ui.Slider_Transfer->setEnabled(true);
    show();
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedPanoramaView()
{
    ++m_nUseCount[UsePanoramaView];
    if (m_bReportMode && m_pReportToolManager)
        m_pReportToolManager->hide();
    m_ui.scrollArea->show();
    m_ui.MainToolWidget_Top->show();
    m_ui.btnMprLineOff->hide();
    m_bReportMode = false;
    m_bCaptureListShown = false;
    HideCaptureList();
    m_ui.Slider_Transfer->setEnabled(true);
    // Hides the strip in any case, even if the report flag was already down.
    if (m_pReportToolManager)
        m_pReportToolManager->hide();
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedLayout3x3()
{
    ++m_nUseCount[UseLayout3x3];
    if (m_bReportMode && m_pReportToolManager)
        m_pReportToolManager->hide();
    m_ui.scrollArea->show();
    m_ui.MainToolWidget_Top->show();
    m_ui.btnMprLineOff->hide();
    m_bReportMode = false;
    // Button and list go back together, and a list that is not shown costs no extra work.
    if (m_bCaptureListShown) {
        m_bCaptureListShown = false;
        m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
        HideCaptureList();
    }
    m_ui.Slider_Transfer->setEnabled(false);
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedMPRView()
{
    ++m_nUseCount[UseMPRView];
    if (m_bReportMode && m_pReportToolManager)
        m_pReportToolManager->hide();
    m_ui.MainToolWidget_Top->show();
    m_ui.scrollArea->show();
    m_ui.btnMprLineOff->show();
    m_bReportMode = false;
    if (m_bCaptureListShown) {
        m_bCaptureListShown = false;
        m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
        HideCaptureList();
    }
    // This slot sets the work space itself; the other view slots here do not. It happens before
    // CheckAnnotationDraw, which asks all managers and does not depend on the number.
    if (solvaneApp* app = GetApp())
        app->m_nWorkspace = 0;
    m_ui.Slider_Transfer->setEnabled(true);
    CheckAnnotationDraw();
}

void MainToolManager::OnBnClickedReport()
{
    m_bReportMode = true;
    if (m_bCaptureListShown) {
        m_bCaptureListShown = false;
        m_pGroupButtons->m_pBtnThumbnail->setChecked(false);
        HideCaptureList();
    }
    m_ui.MainToolWidget_Top->hide();
    m_ui.scrollArea->hide();
    m_ui.btnMprLineOff->hide();
    // Creates the strip on the first visit to the report.
    GetReportToolManager()->show();
    // click() needs the button enabled but not visible, so the open column folds although the area
    // is already hidden, and the panel comes back with all groups closed.
    CloseOpenToolGroup();
    CheckAnnotationDraw();
}
