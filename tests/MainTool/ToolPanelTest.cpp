// The tool panel: slide-in columns, tool arming, windowing, clipping,
// sharpen filters, capture count and the file button.
#include <gtest/gtest.h>

#include <QToolTip>
#include <QApplication>
#include <QCoreApplication>
#include <QDomDocument>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QWindow>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTableWidget>

#include <map>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QMessageBox>

#include <functional>

#include "App/StudyFixture.h"
#include "Capture/CaptureListWidget.h"
#include "Capture/CaptureUtility.h"
#include "MainTool/PieMenu.h"
#include "Utils/BaseFolder.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSection8View.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "MainTool/MainToolManager.h"
#include "MainTool/ToolGroupButtons.h"
#include "Settings/ViewSetMgr.h"
#include "Settings/StyleSheetUI.h"
#include "fixtures/ShownBox.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"

using studytest::StudyEnv;

namespace {

// Runs a nested event loop for the given time, so that timers, animations and posted events go on
// while the test waits. A plain sleep would block them all, and a slide would never advance.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits out the columns' slide animations: until no child of the panel has
// moved or resized for a while (a loaded machine runs them late), at most 5 s.
void Settle(QWidget* panel)
{
    // A snapshot of the geometry of every widget below the panel at any depth, each relative to
    // its own parent. Two equal snapshots mean that nothing moved in between.
    const auto geometry = [panel] {
        QList<QRect> g;
        for (QWidget* w : panel->findChildren<QWidget*>())
            g << w->geometry();
        return g;
    };
    // Gives a slide time to start. Without this pause, two equal snapshots taken before the first
    // animation step would pass for a finished slide.
    Wait(300);
    QList<QRect> last = geometry();
    // Returns at the first 100 ms without a change, and simply gives up after 50 rounds. It
    // reports no failure, so a slide that never ends shows up in the caller's position checks.
    for (int i = 0; i < 50; ++i) {
        Wait(100);
        const QList<QRect> now = geometry();
        if (now == last)
            return;
        last = now;
    }
}

struct Panel
{
    // Must stay the first member: the pointers below are read from its viewer, and members are
    // initialised in the order of their declaration.
    StudyEnv env{gfx::Device::Mode::Recording};
    MainToolManager* tool = env.viewer->GetMainToolManager();
    ToolGroupButtons* g = tool->m_pGroupButtons;
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    MPRManager* mpr = env.viewer->GetMPRManager();
    CrossSectionManager* cross = env.viewer->GetCrossSectionManager();

    Panel() { Wait(0); } // the columns' machines enter their folded states

    std::vector<QPushButton*> ToolButtons() const
    {
        // The tools of which at most one may be down. The full capture button is not among them,
        // so the test of the button faces adds it by hand. Checked() returns its result in this
        // order.
        return {g->m_pBtnArrow, g->m_pBtnCircle, g->m_pBtnArea, g->m_pBtnPath, g->m_pBtnText, g->m_pBtnAngle,
                g->m_pBtnDistance, g->m_pBtnLineProfile, g->m_pBtnHU, g->m_pBtnFreeCapture,
                g->m_pBtnFrameCapture, g->m_pBtnThumbnail};
    }
    std::vector<QPushButton*> Checked() const
    {
        std::vector<QPushButton*> out;
        for (QPushButton* b : ToolButtons())
            if (b->isChecked())
                out.push_back(b);
        return out;
    }
    // A user's click on a checkable tool button: toggles it and runs its slot.
    static void Click(QPushButton* b) { b->click(); }
};

// --- button faces ---

// Every button of the panel and of the MPR volume view's tool box shows its
// images (by the names it always had) and tells what it does in a tool tip.
TEST(ToolButtons, EveryButtonHasItsImagesAndATip)
{
    Panel p;
    const Ui_MainToolManager& ui = p.tool->m_ui;
    const MPRWidget* box = p.mpr->GetMPRWidget();
    std::vector<QPushButton*> buttons = p.ToolButtons();
    for (QPushButton* b : {ui.Button_ViewReset, ui.Button_AnnotationReset, ui.Button_Sharpening,
                           ui.Button_SharpeningHard, ui.btnMprLineOff, ui.Button_2DMeasurement, ui.Button_Annotation,
                           ui.Button_Capture, p.g->m_pBtnFullCapture, box->m_pClippingButton,
                           box->m_pAddFixtureButton, box->m_pAxialCheck, box->m_pSagittalCheck, box->m_pCoronalCheck,
                           box->m_pAllOnOffCheck})
        buttons.push_back(b);
    // Finds the images a style sheet takes from Qt resources, with or without quotes, and captures
    // the bare path: url(":/a/b.png") gives :/a/b.png. An address that does not start with ":/" is
    // neither counted nor loaded.
    static const QRegularExpression url(QStringLiteral("url\\(\"?(:/[^\")]+)\"?\\)"));
    for (QPushButton* b : buttons) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->toolTip().toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        int images = 0;
        for (auto it = url.globalMatch(b->styleSheet()); it.hasNext(); ++images) {
            const QString path = it.next().captured(1);
            // An image is null when the resource is absent or cannot be decoded. A style sheet
            // with a wrong path still applies and merely draws no picture, so the path has to be
            // loaded here to be tested.
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
        EXPECT_GE(images, 3) << "normal, hover and pressed faces";
    }
    EXPECT_EQ(p.g->m_pBtnHU->toolTip(), QStringLiteral("Haundsfield unit"));
}

// --- slide-in columns ---

TEST(ToolGroups, ColumnsSlideAndOnlyOneStaysOpen)
{
    Panel p;
    MainToolManager* t = p.tool;
    // A folded button is squeezed to height 0 rather than hidden, which is why the tests look at
    // heights and not at visibility.
    EXPECT_EQ(p.g->m_pBtnArrow->height(), 0);
    t->m_ui.Button_Annotation->click();
    // The click only starts the slide; positions and heights are final once the animations have
    // run.
    Settle(t);
    EXPECT_TRUE(t->m_bAnnotationGroupOpen);
    EXPECT_EQ(p.g->m_pBtnArrow->pos(), QPoint(25, 100));
    EXPECT_EQ(p.g->m_pBtnArrow->height(), 49);
    EXPECT_EQ(p.g->m_pBtnPath->pos(), QPoint(25, 340));
    EXPECT_EQ(p.g->m_pBtnPath->height(), 49);
    // The open annotation column pushes both group buttons below it down by 300: measurement from
    // 100 to 400, capture from 180 to 480. The home places 100 and 180 are the ones seen further
    // down, when the columns above are folded.
    EXPECT_EQ(t->m_ui.Button_2DMeasurement->y(), 400);
    EXPECT_EQ(t->m_ui.Button_Capture->y(), 480);

    // Opening the 2D column folds the annotation one; capture ends 240 below home.
    t->m_ui.Button_2DMeasurement->click();
    Settle(t);
    EXPECT_FALSE(t->m_bAnnotationGroupOpen);
    EXPECT_TRUE(t->m_b2DMeasureGroupOpen);
    // Back at its home place, since the annotation column above has folded. Its own column now
    // opens beneath it and moves only the capture button.
    EXPECT_EQ(t->m_ui.Button_2DMeasurement->y(), 100);
    EXPECT_EQ(t->m_ui.Button_Capture->y(), 420);
    EXPECT_EQ(p.g->m_pBtnArrow->height(), 0);

    t->m_ui.Button_Capture->click();
    Settle(t);
    EXPECT_TRUE(t->m_bCaptureGroupOpen);
    EXPECT_FALSE(t->m_b2DMeasureGroupOpen);
    EXPECT_EQ(t->m_ui.Button_Capture->y(), 180);
    // The capture rows lie 60 apart below the button at 180: the first at 250 and the fourth at
    // 430, each 49 high when open.
    EXPECT_EQ(p.g->m_pBtnFullCapture->pos(), QPoint(25, 250));
    EXPECT_EQ(p.g->m_pBtnFullCapture->height(), 49);
    EXPECT_EQ(p.g->m_pBtnThumbnail->pos(), QPoint(25, 430));
    EXPECT_EQ(p.g->m_pBtnThumbnail->height(), 49);

    t->m_ui.Button_Capture->click();
    Settle(t);
    EXPECT_FALSE(t->m_bCaptureGroupOpen);
    // Rows 3 and 4 fold into the place of the row above, not onto row 1.
    EXPECT_EQ(p.g->m_pBtnFreeCapture->pos(), QPoint(25, 310));
    EXPECT_EQ(p.g->m_pBtnFreeCapture->height(), 0);
    EXPECT_EQ(p.g->m_pBtnThumbnail->pos(), QPoint(25, 370));
    EXPECT_EQ(p.g->m_pBtnThumbnail->height(), 0);
}

TEST(ToolGroups, ContentsHeightFollowsTheColumn)
{
    struct Case { int before, open, closed; };
    // Opening adds 200 and closing takes 200 off, as in 650, 850, 650. Contents already 750 high
    // do not grow on opening, yet closing still takes its 200, which leaves 550.
    for (const Case& c : {Case{650, 850, 650}, Case{750, 750, 550}, Case{543, 743, 543}}) {
        Panel p;
        QWidget* contents = p.tool->m_ui.scrollAreaWidgetContents;
        contents->setFixedHeight(c.before);
        // The height is read straight after the slot with no wait, so it has to change at once and
        // not along with the slide.
        p.tool->OnBnClickedCapture();
        EXPECT_EQ(contents->height(), c.open) << c.before;
        p.tool->OnBnClickedCapture();
        EXPECT_EQ(contents->height(), c.closed) << c.before;
    }
}

TEST(ToolGroups, EnableToggleAndReportCloseTheGroups)
{
    Panel p;
    MainToolManager* t = p.tool;
    // The first toggle disables the annotation and measurement side and leaves the capture group
    // usable; the second enables it again.
    t->ToggleToolButtonsEnabled();
    EXPECT_FALSE(t->m_ui.Button_Annotation->isEnabled());
    EXPECT_FALSE(p.g->m_pBtnPath->isEnabled());
    EXPECT_TRUE(t->m_ui.Button_Capture->isEnabled());
    EXPECT_TRUE(p.g->m_pBtnThumbnail->isEnabled());
    t->ToggleToolButtonsEnabled();
    EXPECT_TRUE(p.g->m_pBtnPath->isEnabled());
    // Only the measurement group button disabled elsewhere: the next toggle enables all.
    t->m_ui.Button_2DMeasurement->setEnabled(false);
    t->ToggleToolButtonsEnabled();
    EXPECT_TRUE(t->m_ui.Button_2DMeasurement->isEnabled());
    EXPECT_TRUE(p.g->m_pBtnArrow->isEnabled());

    t->m_ui.Button_Capture->click();
    EXPECT_TRUE(t->m_bCaptureGroupOpen);
    // The report folds an open group and hides the scroll area. isHidden() tells of an explicit
    // hide, so it works although the window was never shown, where isVisible() would be false in
    // any case.
    t->OnBnClickedReport();
    EXPECT_FALSE(t->m_bCaptureGroupOpen);
    EXPECT_TRUE(t->m_bReportMode);
    EXPECT_TRUE(t->m_ui.scrollArea->isHidden());
    // Choosing a layout leaves the report mode. The 3x3 layout also disables the transfer slider,
    // which stays so until the MPR view is chosen.
    t->OnBnClickedLayout3x3();
    EXPECT_FALSE(t->m_bReportMode);
    EXPECT_FALSE(t->m_ui.Slider_Transfer->isEnabled());
    t->OnBnClickedMPRView();
    EXPECT_TRUE(t->m_ui.Slider_Transfer->isEnabled());
    EXPECT_EQ(p.env.app.m_nWorkspace, 0);
}

// --- measurement and annotation tools ---

TEST(ToolArming, EachToolArmsItsManagerAndStaysExclusive)
{
    struct Case { int workspace; const char* name; int kind; };
    // Eight tools spread over work spaces 0 to 3 rather than every pairing. Work space 0 is served
    // by the MPR manager and the other three by the panorama manager, so the kind is looked up in
    // one or the other.
    const Case cases[] = {{0, "arrow", 0}, {1, "distance", 8}, {2, "polygon", 3}, {3, "text", 7},
                          {1, "hu", 1}, {0, "angle", 5}, {2, "circle", 2}, {3, "path", 4}};
    for (const Case& c : cases) {
        Panel p;
        p.env.app.m_bStudyLoaded = 1;
        p.env.app.m_nWorkspace = c.workspace;
        const std::map<std::string, QPushButton*> byName = {
            {"arrow", p.g->m_pBtnArrow}, {"distance", p.g->m_pBtnDistance}, {"polygon", p.g->m_pBtnArea},
            {"text", p.g->m_pBtnText}, {"hu", p.g->m_pBtnHU}, {"angle", p.g->m_pBtnAngle},
            {"circle", p.g->m_pBtnCircle}, {"path", p.g->m_pBtnPath}};
        // setChecked() emits no clicked signal, so the thumbnail tool does not run. Its button is
        // merely left down, for the next click to clear.
        p.g->m_pBtnThumbnail->setChecked(true); // an earlier tool's button
        QPushButton* b = byName.at(c.name);
        Panel::Click(b);
        const bool mprSpace = c.workspace == 0;
        EXPECT_EQ(mprSpace ? p.mpr->m_nToolKind : p.pano->m_nToolKind, c.kind) << c.name;
        EXPECT_TRUE(mprSpace ? p.mpr->m_bAnnotationMode : p.pano->m_bAnnotationMode) << c.name;
        EXPECT_EQ(p.env.app.m_bToolActive, 1) << c.name;
        // Comparing with a list of one checks two things: the clicked button is down, and every
        // other tool button, the thumbnail's included, is up.
        EXPECT_EQ(p.Checked(), std::vector<QPushButton*>{b}) << c.name;

        // The second click disarms everything.
        p.pano->m_bCaptureMode = p.mpr->m_bCaptureMode = p.cross->m_bCaptureMode = true;
        Panel::Click(b);
        EXPECT_TRUE(p.Checked().empty()) << c.name;
        EXPECT_FALSE(p.pano->m_bAnnotationMode || p.mpr->m_bAnnotationMode) << c.name;
        EXPECT_FALSE(p.pano->m_bCaptureMode || p.mpr->m_bCaptureMode || p.cross->m_bCaptureMode) << c.name;
        EXPECT_EQ(p.env.app.m_bToolActive, 0) << c.name;
        // The kind stays as it was.
        EXPECT_EQ(mprSpace ? p.mpr->m_nToolKind : p.pano->m_nToolKind, c.kind) << c.name;
    }
}

// In the cross-section work space a 2D tool puts its cursor on the panorama
// view and the plain arrow on the super-panorama, which takes no 2D tool,
// whatever cursor it showed before.
TEST(ToolArming, CrossSectionSuperPanoramaShowsTheArrowWhileAToolIsArmed)
{
    Panel p;
    p.env.app.m_bStudyLoaded = 1;
    p.env.app.m_nWorkspace = 3;
    CrossSectionWidget* cw = p.cross->GetCrossSectionWidget();
    ASSERT_TRUE(cw && cw->GetPanoramaView() && cw->GetSuperPano());
    for (QPushButton* b : {p.g->m_pBtnDistance, p.g->m_pBtnArrow}) {
        // Each view starts with a cursor other than the one expected, so both must be set by the
        // click. The second click at the end of the loop disarms the tool, and the next one starts
        // from none.
        cw->GetSuperPano()->setCursor(Qt::CrossCursor);
        cw->GetPanoramaView()->setCursor(Qt::ArrowCursor);
        Panel::Click(b);
        EXPECT_EQ(cw->GetPanoramaView()->cursor().shape(), Qt::BitmapCursor) << "the tool's own cursor";
        EXPECT_EQ(cw->GetSuperPano()->cursor().shape(), Qt::ArrowCursor);
        Panel::Click(b);
    }
}

TEST(ToolArming, NothingWithoutAStudyOrInTheReport)
{
    Panel p;
    // No study is loaded here. Qt toggles a checkable button before it emits clicked, so the
    // button is already down when the slot refuses, and the slot does not put it back.
    Panel::Click(p.g->m_pBtnArrow);
    EXPECT_FALSE(p.pano->m_bAnnotationMode);
    EXPECT_TRUE(p.g->m_pBtnArrow->isChecked()); // as the click left it

    Panel r;
    r.env.app.m_bStudyLoaded = 1;
    // Work space 4 is the report. The circle button stays checked as well, so the refusal has to
    // come before the other buttons are cleared.
    r.env.app.m_nWorkspace = 4;
    r.g->m_pBtnCircle->setChecked(true);
    Panel::Click(r.g->m_pBtnArrow);
    EXPECT_FALSE(r.pano->m_bAnnotationMode || r.mpr->m_bAnnotationMode);
    EXPECT_TRUE(r.g->m_pBtnCircle->isChecked());
}

// The line-profile button stays down while the profile is armed, in the MPR
// work space as in the others, whatever tool was chosen before, and a second
// click on it lets the tool go.
TEST(ToolArming, LineProfileButtonShowsTheArmedProfileInEveryWorkSpace)
{
    for (int workspace : {0, 1, 3}) {
        SCOPED_TRACE(workspace);
        Panel p;
        p.env.app.m_bStudyLoaded = 1;
        p.env.app.m_nWorkspace = workspace;
        // Both managers share this base with the mode flags. The cast on one side gives the two
        // branches a common type, without which the conditional expression would not compile.
        WorkspaceTools* tools = workspace == 0 ? static_cast<WorkspaceTools*>(p.mpr) : p.pano;
        // The null entry stands for no earlier tool. The others arm an annotation tool first, so
        // that the profile must switch its mode off. Each round ends disarmed, and the next starts
        // clean on the same panel.
        for (QPushButton* before : {static_cast<QPushButton*>(nullptr), p.g->m_pBtnArrow, p.g->m_pBtnDistance}) {
            if (before)
                Panel::Click(before);
            Panel::Click(p.g->m_pBtnLineProfile);
            EXPECT_TRUE(tools->m_bLineProfileMode);
            EXPECT_FALSE(tools->m_bAnnotationMode);
            EXPECT_EQ(p.Checked(), std::vector<QPushButton*>{p.g->m_pBtnLineProfile});

            Panel::Click(p.g->m_pBtnLineProfile);
            EXPECT_FALSE(tools->m_bLineProfileMode);
            EXPECT_TRUE(p.Checked().empty());
            EXPECT_EQ(p.env.app.m_bToolActive, 0);
        }
    }
}

TEST(ToolArming, EscapeOnThePanelResets)
{
    Panel p;
    p.env.app.m_bStudyLoaded = 1;
    Panel::Click(p.g->m_pBtnCircle);
    ASSERT_TRUE(p.pano->m_bAnnotationMode);
    // The event goes straight to the panel, so neither keyboard focus nor a visible window is
    // needed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(p.tool, &esc);
    EXPECT_FALSE(p.pano->m_bAnnotationMode);
    EXPECT_TRUE(p.Checked().empty());
}

// --- windowing, clipping and filters ---

TEST(Windowing, SliderArithmetic)
{
    Panel p;
    struct Case { int value; float brightness; float contrast; };
    // Brightness is value / 100 - 0.5 and contrast is value / 50. Slider value 50 is therefore
    // neutral for both: 0 added and a factor of 1.
    for (const Case& c : {Case{0, -0.5f, 0.0f}, Case{50, 0.0f, 1.0f}, Case{100, 0.5f, 2.0f}}) {
        p.tool->m_ui.Slider_Brightness->setValue(c.value);
        // The slots are called by hand because setValue() emits nothing when the slider already
        // holds the value, and the row would then test a stale result.
        p.tool->ValueChangedBrightness();
        p.tool->m_ui.Slider_Contrast->setValue(c.value);
        p.tool->ValueChangedContrast();
        EXPECT_FLOAT_EQ(p.env.app.m_fBrightness, c.brightness) << c.value;
        EXPECT_FLOAT_EQ(p.env.app.m_fContrast, c.contrast) << c.value;
    }
    p.env.viewer->GetRangeSlider()->setValue(73);
    p.tool->ValueChangeRange();
    EXPECT_EQ(p.env.viewer->m_nWindowing, 73);
}

class Clipping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The extents must be set before InitVolumeRanges, which works from them. The volume is
        // centred on the origin, so its faces lie at half the extent: x and y at 8 and -8, z at 5
        // and -5.
        app().m_volumeInfo.extent[0] = 16;
        app().m_volumeInfo.extent[1] = 16;
        app().m_volumeInfo.extent[2] = 10;
        app().InitVolumeRanges();
        // Copied before the defaults are applied, so that the later comparison covers that call as
        // well as the slider moves.
        quad1 = app().m_mprPlaneQuads[1][0];
        p.tool->DefaultSliderValue(1);
    }
    solvaneApp& app() { return p.env.app; }
    // The x of one corner is enough to follow a sagittal quad. Quad 3 belongs to the panorama
    // sliders and quad 6 to those of the MPR panel.
    float X(int quad) { return app().m_mprPlaneQuads[quad][0].x; }
    Panel p;
    gfx::Vec3 quad1;
};

TEST_F(Clipping, SlidersMoveTheirQuadsByHundredths)
{
    PanoramaWidget* pw = p.pano->GetPanoramaWidget();
    MPRWidget* mw = p.mpr->GetMPRWidget();
    // Both sagittal quads start on the far face, with the sliders at 100. One slider step is a
    // hundredth of the extent: 16 / 100 = 0.16 in x and y.
    EXPECT_FLOAT_EQ(X(3), 8.0f);
    EXPECT_FLOAT_EQ(X(6), 8.0f);
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[0][2].z, 5.0f);
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[5][1].y, 8.0f);

    app().m_nWorkspace = 1;
    // From 100 to 50 is 50 steps back: 8 - 50 * 0.16 = 0. Quad 6 stays where it is, because the
    // MPR panel has sliders of its own.
    pw->m_pClipSlider[1]->setValue(50); // sagittal
    EXPECT_FLOAT_EQ(X(3), 0.0f);
    EXPECT_FLOAT_EQ(X(6), 8.0f);
    EXPECT_EQ(p.pano->m_nSagittalClipValue, 50);
    p.tool->ValueChangedClipping_Sagital(); // same value: no move
    EXPECT_FLOAT_EQ(X(3), 0.0f);

    app().m_nWorkspace = 0;
    // The same move in the MPR work space takes quad 6 to 0 and is remembered by the MPR manager
    // instead.
    mw->m_pClipSlider[1]->setValue(50);
    EXPECT_FLOAT_EQ(X(6), 0.0f);
    EXPECT_EQ(p.mpr->m_nSagittalClipValue, 50);
    pw->m_pClipSlider[0]->setValue(80); // axial, pano quad untouched in the MPR work space
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[0][0].z, 5.0f);
    EXPECT_EQ(p.tool->m_nPanoClipAxial, 80);

    // The cross-section work space only remembers the panorama value.
    app().m_nWorkspace = 3;
    pw->m_pClipSlider[2]->setValue(25);
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[2][0].y, 8.0f);
    EXPECT_EQ(p.tool->m_nPanoClipCoronal, 25);
    app().m_nWorkspace = 1;
    pw->m_pClipSlider[2]->setValue(75);
    // A quad moves by the difference from the remembered value, not to an absolute place. The step
    // down to 25 was remembered without moving it, so 25 to 75 adds 50 * 0.16 = 8 to the untouched
    // 8, which gives 16.
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[2][0].y, 8.0f + 50 * 0.16f);

    // Quad 1 is nobody's clip plane.
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[1][0].x, quad1.x);
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[1][0].z, quad1.z);
}

TEST_F(Clipping, SwitchFlipAndGuardedResets)
{
    PanoramaWidget* pw = p.pano->GetPanoramaWidget();
    app().m_nWorkspace = 1;
    // Flip while clipping is off changes nothing, not even the style.
    const QString style = pw->m_pFlipButton->styleSheet();
    p.tool->OnChkBoxClickedFlip();
    EXPECT_FALSE(p.pano->m_bClipFlip);
    EXPECT_EQ(pw->m_pFlipButton->styleSheet(), style);

    // Moves the quad to 0 while clipping is still off, so that the reset made by switching it on
    // has something to undo.
    pw->m_pClipSlider[1]->setValue(50);
    p.tool->OnChkBoxClickedClipping(); // on: the pending reset puts the planes back
    EXPECT_TRUE(p.pano->m_bClipping);
    EXPECT_FALSE(p.tool->m_bClippingOff);
    EXPECT_FALSE(p.tool->m_bClipResetPending);
    EXPECT_FLOAT_EQ(X(3), 8.0f);
    EXPECT_EQ(pw->m_pClipSlider[1]->value(), 100);
    // isEnabledTo() looks no higher than the panorama panel, so a disabled widget further up
    // cannot spoil the result.
    EXPECT_TRUE(pw->m_pClipSlider[1]->isEnabledTo(pw));

    p.tool->OnChkBoxClickedFlip(); // on: near faces, sliders 0
    EXPECT_TRUE(p.pano->m_bClipFlip);
    EXPECT_FLOAT_EQ(X(3), -8.0f);
    EXPECT_FLOAT_EQ(app().m_mprPlaneQuads[0][0].z, -5.0f);
    EXPECT_EQ(pw->m_pClipSlider[0]->value(), 0);
    pw->m_pClipSlider[1]->setValue(25);
    // With the flip on, the slider counts up from the near face: -8 + 25 * 0.16 = -4.
    EXPECT_FLOAT_EQ(X(3), -4.0f);
    p.tool->OnChkBoxClickedFlip(); // off: far faces again
    EXPECT_FALSE(p.pano->m_bClipFlip);
    EXPECT_FLOAT_EQ(X(3), 8.0f);

    // Without the pending flag modes 0 and 2 change nothing.
    pw->m_pClipSlider[1]->setValue(50);
    // Switching clipping on has used up the pending flag, so this call must leave the slider's
    // plane at 0 rather than put it back at 8. Mode 2 is tried in the same way on the MPR quad
    // below.
    p.tool->DefaultSliderValue(0);
    app().m_nWorkspace = 0;
    p.mpr->GetMPRWidget()->m_pClipSlider[1]->setValue(10);
    p.tool->DefaultSliderValue(2);
    EXPECT_FLOAT_EQ(X(3), 0.0f);
    // The MPR slider went from 100 to 10, which is 90 steps: 8 - 14.4 = -6.4. A tolerance is used
    // because 0.16 has no exact binary form.
    EXPECT_NEAR(X(6), 8.0f - 90 * 0.16f, 1e-4);

    // The work space is 0 by now, yet the panorama panel's sliders are the ones checked: switching
    // clipping off disables them from here too.
    p.tool->OnChkBoxClickedClipping(); // off
    EXPECT_FALSE(pw->m_pClipSlider[0]->isEnabledTo(pw));
    EXPECT_TRUE(p.tool->m_bClippingOff);
}

TEST(Sharpen, FiltersAreExclusive)
{
    Panel p;
    MainToolManager* t = p.tool;
    t->m_ui.Button_Sharpening->click();
    EXPECT_EQ(t->m_nSharpen, 1);
    // A filter is switched on in both managers together, whichever work space is shown.
    EXPECT_TRUE(p.pano->m_bSharpen && p.mpr->m_bSharpen);
    const QString onSheet = t->m_ui.Button_Sharpening->styleSheet();
    EXPECT_TRUE(onSheet.contains("34px_Sharpen_PressedOver_Dot.png"));

    // Choosing the hard filter must clear the soft one everywhere: the panel's own field, both
    // managers and the button's face. The last click below then leaves no filter on.
    t->m_ui.Button_SharpeningHard->click();
    EXPECT_EQ(t->m_nSharpen, 0);
    EXPECT_EQ(t->m_nSharpenHard, 1);
    EXPECT_FALSE(p.pano->m_bSharpen || p.mpr->m_bSharpen);
    EXPECT_TRUE(p.pano->m_bSharpenHard && p.mpr->m_bSharpenHard);
    EXPECT_FALSE(t->m_ui.Button_Sharpening->styleSheet().contains("PressedOver"));
    EXPECT_TRUE(t->m_ui.Button_SharpeningHard->styleSheet().contains("34px_Sharpen_PressedOver.png"));

    t->m_ui.Button_SharpeningHard->click();
    EXPECT_EQ(t->m_nSharpenHard, 0);
    EXPECT_FALSE(p.pano->m_bSharpenHard || p.mpr->m_bSharpenHard);
}

// --- capture count ---

TEST(CaptureCount, StopsAtTwentyOneAndShowsTwenty)
{
    Panel p;
    MainToolManager* t = p.tool;
    t->IncreaseCountOfCapture(); // no study: not counted
    EXPECT_EQ(t->m_nCaptureCount, 0);
    p.env.app.m_bStudyLoaded = 1;
    // Starts just below the limit. The count may still reach 21, which is shown with the picture
    // for 20, and then it stays there however many captures follow.
    t->m_nCaptureCount = 20;
    t->IncreaseCountOfCapture();
    EXPECT_EQ(t->m_nCaptureCount, 21);
    EXPECT_TRUE(t->m_ui.Button_Capture->styleSheet().contains("Captur20Btn_Nor.png"));
    t->IncreaseCountOfCapture();
    EXPECT_EQ(t->m_nCaptureCount, 21);

    // The picture names are not built by one pattern, as 8 shows beside 0 and 5, so an edit to
    // them has to keep such exceptions. A negative count falls back to the picture for 20, the one
    // that 21 shows too.
    EXPECT_TRUE(MainToolManager::CaptureCountStyle(0).contains("Captur0Btn_Over.png"));
    EXPECT_TRUE(MainToolManager::CaptureCountStyle(5).contains("Captur5Btn_Over.png"));
    EXPECT_TRUE(MainToolManager::CaptureCountStyle(8).contains("Capture08Btn_OnDisabled.png"));
    EXPECT_TRUE(MainToolManager::CaptureCountStyle(-3).contains("Captur20Btn_Nor.png"));
}

TEST(CaptureTools, NeedAStudyAndFrameCaptureArmsAllManagers)
{
    Panel p;
    // The slot is called without a click. The refusal is read from the environment's list of
    // messages, so no box has to be answered here.
    p.tool->OnCaptureFrameCapture();
    ASSERT_EQ(p.env.messages.size(), 1u);
    EXPECT_EQ(p.env.messages[0].text, QString("Please load dicom file."));
    EXPECT_FALSE(p.pano->m_bCaptureMode);

    p.env.app.m_bStudyLoaded = 1;
    // Even in the report, all three managers go into capture mode together.
    p.env.app.m_nWorkspace = 4;
    p.tool->OnCaptureFrameCapture();
    EXPECT_TRUE(p.pano->m_bCaptureMode && p.mpr->m_bCaptureMode && p.cross->m_bCaptureMode);
    EXPECT_EQ(p.pano->m_nToolKind, 13);

    // The thumbnail tool in the report checks its button and shows nothing.
    p.tool->OnCaptureThumnail();
    EXPECT_TRUE(p.tool->m_bCaptureListShown);
    // No click has toggled the button here, so the slot itself must set its checked state on the
    // first call and clear it on the second.
    EXPECT_TRUE(p.g->m_pBtnThumbnail->isChecked());
    EXPECT_FALSE(p.tool->GetCaptureList()->isVisible());
    p.tool->OnCaptureThumnail();
    EXPECT_FALSE(p.tool->m_bCaptureListShown);
    EXPECT_FALSE(p.g->m_pBtnThumbnail->isChecked());
}

// --- captures through the tool panel ---

// The main window on screen, so that a window capture has something to grab.
bool WaitExposed(QWidget* w)
{
    w->show();
    // At most 600 * 50 ms = 30 s. windowHandle() is null until the native window exists, and
    // exposure is reported through the event loop, which Wait() keeps running.
    for (int i = 0; i < 600; ++i) { // a loaded machine may take long to map it
        if (w->windowHandle() && w->windowHandle()->isExposed())
            return true;
        Wait(50);
    }
    return false;
}

QStringList RecordedFiles(const QString& recordPath)
{
    QFile file(recordPath);
    QStringList names;
    // A record that cannot be opened gives an empty list, so a capture that was never recorded
    // fails the caller's comparison.
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QDomDocument doc;
    doc.setContent(&file);
    const QDomNodeList files = doc.elementsByTagName("FileName");
    for (int i = 0; i < files.size(); ++i)
        names << files.at(i).toElement().text();
    return names;
}

struct CapturePanel : Panel
{
    // A fixed time makes every path predictable: this one gives the day folder 20260304 and the
    // file name 090807.jpg. The patient's id and name, joined by an underscore, make the folder
    // below the day.
    const QDateTime now{QDate(2026, 3, 4), QTime(9, 8, 7)};
    QString folder;

    CapturePanel()
    {
        env.app.m_bStudyLoaded = 1;
        env.app.m_studyInfo.patientId = "P7";
        env.app.m_studyInfo.patientName = "Roe^Ann";
        // A local copy, so that the lambdas carry the time by value and do not hold a pointer to
        // this object.
        const QDateTime t = now;
        // The panel's utility and the one reached through the thumbnail list both get the clock.
        // Otherwise the list could look in the folder of the real day and find nothing.
        tool->GetCaptureUtility()->SetClock([t] { return t; });
        tool->GetCaptureList()->GetCaptureUtility()->SetClock([t] { return t; });
        folder = QDir(solvane::AppBaseFolder()).filePath("Capture-Data/20260304/P7_Roe^Ann");
    }
};

TEST(CaptureTools, FullCaptureSavesTheWindowRecordsItAndCountsIt)
{
    CapturePanel p;
    ASSERT_TRUE(WaitExposed(p.env.viewer.get()));
    p.tool->OnCapture();
    const QString first = p.folder + "/090807.jpg";
    // The reader gets the format and the size from the file without decoding the whole picture.
    QImageReader reader(first);
    ASSERT_TRUE(reader.canRead()) << first.toStdString();
    EXPECT_EQ(reader.size(), p.env.viewer->size());
    EXPECT_EQ(RecordedFiles(p.folder + "/P7_Roe^Ann.capture"), QStringList{"090807.jpg"});
    EXPECT_EQ(p.tool->m_nCaptureCount, 1);
    EXPECT_TRUE(p.tool->m_ui.Button_Capture->styleSheet().contains("Captur1Btn_Nor.png"));
    EXPECT_FALSE(p.tool->GetCaptureUtility()->isVisible());

    // A second capture in the same second keeps the order of the two.
    p.tool->OnCapture();
    EXPECT_EQ(RecordedFiles(p.folder + "/P7_Roe^Ann.capture"), QStringList({"090807.jpg", "090807_01.jpg"}));
    EXPECT_EQ(p.tool->m_nCaptureCount, 2);
}

TEST(CaptureTools, FreeAreaCaptureSavesTheDraggedRectangle)
{
    CapturePanel p;
    ASSERT_TRUE(WaitExposed(p.env.viewer.get()));
    p.tool->OnCaptureFreeArea();
    EXPECT_TRUE(p.tool->m_bFreeAreaCapture);
    CaptureUtility* overlay = p.tool->GetCaptureUtility();
    // Sends the mouse events straight to the overlay. On release no button is held any more, which
    // is what Qt reports in buttons() for a real release.
    const auto mouse = [overlay](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(overlay, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(10, 20));
    mouse(QEvent::MouseMove, QPoint(70, 60));
    mouse(QEvent::MouseButtonRelease, QPoint(70, 60));
    QImageReader reader(p.folder + "/090807.jpg");
    ASSERT_TRUE(reader.canRead());
    // Both corners belong to the rectangle: 70 - 10 + 1 = 61 wide and 60 - 20 + 1 = 41 high.
    EXPECT_EQ(reader.size(), QSize(61, 41));
    // The mode serves for one capture and ends with the release.
    EXPECT_FALSE(p.tool->m_bFreeAreaCapture);
    EXPECT_EQ(p.tool->m_nCaptureCount, 1);
}

TEST(CaptureTools, FailedSaveIsReportedAndNotCounted)
{
    CapturePanel p;
    ASSERT_TRUE(WaitExposed(p.env.viewer.get()));
    // A file where the patient folder should be: nothing can be saved there.
    QDir().mkpath(QFileInfo(p.folder).path());
    QFile blocker(p.folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.tool->OnCapture();
    EXPECT_EQ(p.tool->m_nCaptureCount, 0);
    // Asserted rather than expected, because back() on an empty list is undefined.
    ASSERT_FALSE(p.env.messages.empty());
    EXPECT_TRUE(p.env.messages.back().text.startsWith("The captured image could not be saved"));
}

TEST(CaptureTools, ThumbnailListShowsTodaysCapturesNewestFirstAndRemovalRecounts)
{
    CapturePanel p;
    QDir().mkpath(p.folder);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::gray);
    for (const char* name : {"093000.jpg", "101500.jpg", "101500_01.jpg"})
        ASSERT_TRUE(img.save(p.folder + "/" + name, "JPG"));
    // The test writes images and no record file, so the count of 3 has to come from the pictures
    // in the day's folder.
    p.tool->ResetCapturePanel(); // as after a study is opened
    EXPECT_EQ(p.tool->m_nCaptureCount, 3);

    p.env.app.m_nWorkspace = 1;
    p.tool->OnCaptureThumnail();
    CaptureListWidget* list = p.tool->GetCaptureList();
    ASSERT_EQ(list->columnCount(), 3);
    // isVisibleTo() asks whether the list would show if the panel did, which holds without a
    // window on screen. The ancestor check adds that the list now sits inside the panorama panel.
    EXPECT_TRUE(list->isVisibleTo(p.pano->GetPanoramaWidget()));
    EXPECT_TRUE(p.pano->GetPanoramaWidget()->isAncestorOf(list));
    // Of the two pictures from the same second, the one with the suffix is the later, so it comes
    // first.
    const QStringList expected = {"101500_01.jpg", "101500.jpg", "093000.jpg"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(QFileInfo(list->FilePathAt(c)).fileName(), expected[c]) << c;

    // Column 1 holds 101500.jpg. Removing it must delete the file itself, lower the count to 2 and
    // bring up the matching button face.
    list->item(0, 1)->setSelected(true);
    list->RemoveSelectedCaptures();
    EXPECT_FALSE(QFileInfo::exists(p.folder + "/101500.jpg"));
    EXPECT_EQ(p.tool->m_nCaptureCount, 2);
    EXPECT_TRUE(p.tool->m_ui.Button_Capture->styleSheet().contains("Captur2Btn_Nor.png"));

    // The thumbnail tool again hides the list.
    p.tool->OnCaptureThumnail();
    EXPECT_FALSE(list->isVisibleTo(p.pano->GetPanoramaWidget()));
    EXPECT_EQ(list->m_nScrollPos, 0);
}

// --- radial menu of the 2D views ---

TEST(RadialMenu, PanelSlotsArmThePanoramaTools)
{
    Panel p;
    PanoramaWidget* pw = p.pano->GetPanoramaWidget();
    CrossSectionWidget* cw = p.cross->GetCrossSectionWidget();
    struct Case
    {
        const char* slot;
        int kind;
        bool lineProfile;
    };
    // The line profile has a kind of its own in the panorama manager, 11, whereas the MPR manager
    // keeps whatever kind it had.
    const Case cases[] = {{"BtnClick2D_ROI", 1, false},
                          {"BtnClick2D_Distance", 8, false},
                          {"BtnClick2D_Angle", 5, false},
                          {"BtnClick2D_LineProfile", 11, true}};
    // Both panels arm the panorama manager; the cross-section panel has no tool state of its own
    // for these slots.
    for (QObject* panel : {static_cast<QObject*>(pw), static_cast<QObject*>(cw)}) {
        for (const Case& c : cases) {
            p.pano->m_nToolKind = -1;
            p.pano->m_bAnnotationMode = p.pano->m_bLineProfileMode = false;
            p.env.app.m_bToolActive = 0;
            // The slot is looked up by name at run time. A renamed slot still compiles, and only
            // this assertion notices it.
            ASSERT_TRUE(QMetaObject::invokeMethod(panel, c.slot)) << c.slot;
            EXPECT_EQ(p.pano->m_nToolKind, c.kind) << c.slot;
            EXPECT_EQ(p.pano->m_bLineProfileMode, c.lineProfile) << c.slot;
            EXPECT_EQ(p.pano->m_bAnnotationMode, !c.lineProfile) << c.slot;
            EXPECT_TRUE(p.env.app.m_bToolActive) << c.slot;
        }
    }
}

// A right click (press and release in place) on a view opens its panel's
// pie menu, with the four 2D tools; on the panorama image and the 3D views
// it opens none.
TEST(RadialMenu, ARightClickOnAViewOpensItsPanelsMenu)
{
    Panel p;
    // The views take the pointer once a study is open.
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 8;
    spec.slices = 4;
    // The environment gives this path as the answer to the open dialog, so the slot runs through
    // without a user.
    p.env.dialogAnswer = studytest::WriteSeries(root, "study", spec);
    p.tool->OnBnClickedFileOpen();
    ASSERT_EQ(p.env.app.m_bStudyLoaded, 1);
    PanoramaWidget* pw = p.pano->GetPanoramaWidget();
    CrossSectionWidget* cw = p.cross->GetCrossSectionWidget();
    for (PieMenu* menu : {pw->GetPieMenu(), cw->GetPieMenu()}) {
        QStringList tips;
        for (QButtonGraphicsItem* item : menu->items())
            tips << item->toolTip();
        EXPECT_EQ(tips, QStringList({"2D_ROI", "2D_Distance", "2D_Angle", "2D_LineProfile"}));
    }
    // The panels on their own: their work spaces' pages are not shown here.
    for (QWidget* w : {static_cast<QWidget*>(pw), static_cast<QWidget*>(cw)}) {
        // Taking a widget from its parent makes it a window of its own and hides it, so it must be
        // shown again before its views can take a click.
        w->setParent(nullptr);
        w->resize(1200, 800);
        w->show();
    }
    Wait(0);
    // Whether the menu is up once the menu's own delay after the click is
    // over: a timer started after the click's fires after the menu's.
    const auto opens = [](QWidget* view, PieMenu* menu) {
        EXPECT_TRUE(view->isVisible() && view->isEnabled()) << "the view takes no click";
        // Shuts a menu left from an earlier check, so that only this click can account for an open
        // one.
        menu->hideMenu();
        const QPoint at(12, 12);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &e);
        }
        Wait(150);
        const bool open = menu->menuWindow()->isVisible();
        menu->hideMenu();
        return open;
    };
    const auto check = [&](const char* name, QWidget* view, PieMenu* menu, bool expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(opens(view, menu), expected);
    };
    // The panorama image shown rather than the super-panorama.
    pw->m_pSuperPanoButton->setChecked(false);
    pw->OnBnClickedSuperPanoButton();
    check("panorama axial", pw->GetAxialView(), pw->GetPieMenu(), true);
    check("tangent", pw->GetTangentView(), pw->GetPieMenu(), true);
    check("panorama section", pw->GetCrossSection2View(), pw->GetPieMenu(), true);
    check("panorama image", pw->GetPanoramaView(), pw->GetPieMenu(), false);
    check("panorama 3D", pw->GetVolumeView(), pw->GetPieMenu(), false);
    // The implant views, the slice views once the implant layout has built them.
    p.env.app.m_nWorkspace = 2;
    pw->ShowImplantLayout(1);
    check("implant axial", pw->GetImplantAxialView(), pw->GetPieMenu(), true);
    check("implant sagittal", pw->GetImplantSagitalView(), pw->GetPieMenu(), true);
    check("implant coronal", pw->GetImplantCoronalView(), pw->GetPieMenu(), true);
    check("implant density", pw->GetImplantDensityView(), pw->GetPieMenu(), true);
    check("implant model", pw->GetImplantModelView(), pw->GetPieMenu(), true);
    // The cross-section work space with all nine sections.
    cw->ActivateLayout(3);
    Wait(0);
    check("cross-section axial", cw->GetAxialView(), cw->GetPieMenu(), true);
    check("ninth section", cw->GetCrossSection8View(), cw->GetPieMenu(), true);
    // The panel shows either the panorama or the super-panorama. The visible one is taken, because
    // opens() expects a view that can receive a click.
    check("cross-section panorama", cw->GetPanoramaView()->isVisible() ? static_cast<QWidget*>(cw->GetPanoramaView())
                                                                        : cw->GetSuperPano(),
          cw->GetPieMenu(), false);
}

// --- file commands ---

TEST(FileCommands, FileButtonOpensAStudyAndPresetsTheSliders)
{
    Panel p;
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = 6;
    spec.rows = 5;
    spec.slices = 4;
    p.env.dialogAnswer = studytest::WriteSeries(root, "study", spec);
    ViewSetMgr* views = p.env.app.GetViewSetMgr();
    views->SetDefaultContrast("0");
    // The saved value is cut and not rounded: 62.9 sets the slider to 62. The slider is first
    // moved to 10, so that the preset shows as a change.
    views->SetContrastValue("62.9");
    p.tool->m_ui.Slider_Contrast->setValue(10);
    // Clipping and its flip left on from the previous study.
    p.tool->m_bClippingOff = false;
    p.tool->m_bClipResetPending = false;
    p.pano->m_bClipFlip = true;
    p.tool->OnBnClickedFileOpen();
    EXPECT_EQ(p.env.app.m_bStudyLoaded, 1);
    // A new study starts with clipping and flip off and the clip defaults pending.
    EXPECT_TRUE(p.tool->m_bClippingOff);
    EXPECT_FALSE(p.pano->m_bClipFlip);
    EXPECT_EQ(p.env.app.m_strStudyPath, p.env.dialogAnswer);
    EXPECT_EQ(p.tool->m_ui.Slider_Contrast->value(), 62);

    // A cancelled dialog leaves the sliders.
    p.env.dialogAnswer.clear();
    p.tool->m_ui.Slider_Contrast->setValue(10);
    p.tool->OnBnClickedFileOpen();
    EXPECT_EQ(p.tool->m_ui.Slider_Contrast->value(), 10);
}

// The tool panel's project save: a save dialog titled "Project Save" that
// offers ".ict" files; the name chosen receives the plan as a project text
// file, which reads back. Cancelled, nothing is written; while a host
// program has the study interlocked, no dialog opens at all.
TEST(FileCommands, SaveProjectWritesThePlanUnderTheNameChosen)
{
    Panel p;
    QTemporaryDir dir;
    p.env.app.m_strStudyPath = QStringLiteral("/studies/P7");
    p.env.app.m_vecNerves.resize(1);
    // The nerve has two points in the volume and two on the panorama. The second volume point gets
    // a position that differs in each coordinate, so that a swapped axis would show when the file
    // is read back.
    p.env.app.m_vecNerves[0].m_controlPoints.resize(2);
    p.env.app.m_vecNerves[0].m_panoControlPoints.resize(2);
    p.env.app.m_vecNerves[0].m_controlPoints[1].m_vPos = gfx::Vec3(1, 2, 3);
    // Answers the next modal dialog: the file name, or a cancel when empty.
    struct Seen
    {
        bool shown = false;
        QString title;
        QStringList filters;
        bool saves = false;
    };
    const auto answer = [](Seen* seen, const QString& name) {
        // Must be set up before the slot is called. The slot blocks in the dialog's own event
        // loop, and the timer fires inside that loop, when the dialog is already the active modal
        // widget. If there is no file dialog by then, seen->shown stays false.
        QTimer::singleShot(0, [seen, name] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen->shown = true;
            seen->title = dialog->windowTitle();
            seen->filters = dialog->nameFilters();
            seen->saves = dialog->acceptMode() == QFileDialog::AcceptSave;
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            // The accept() below goes through QDialog because QFileDialog declares its own as
            // protected. The call is virtual, so the file dialog's version still runs.
            dialog->selectFile(name);
            // As the dialog's Save button does.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    const QString plan = dir.filePath(QStringLiteral("plan.ict"));
    Seen seen;
    answer(&seen, plan);
    p.tool->OnBnClickedSaveProject();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Project Save"));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Save (*.ict)")});
    EXPECT_TRUE(seen.saves);
    ProjectTextData data;
    // Read back with the application's own loader, so that the test checks what was saved without
    // fixing the layout of the text file.
    ASSERT_TRUE(p.env.app.LoadProjectData(plan, data));
    EXPECT_FALSE(data.interlocked);
    EXPECT_EQ(data.studyPath, QStringLiteral("/studies/P7"));
    ASSERT_EQ(data.nerves.size(), 1u);
    ASSERT_EQ(data.nerves[0].volumePoints.size(), 2u);
    EXPECT_EQ(data.nerves[0].volumePoints[1].y, 2.0f);

    const QString cancelled = dir.filePath(QStringLiteral("cancelled.ict"));
    Seen cancel;
    answer(&cancel, QString());
    p.tool->OnBnClickedSaveProject();
    EXPECT_TRUE(cancel.shown);
    // Lists the whole folder, which would also show a file written under some other name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.ict")});

    // Interlocked by a host program's input file.
    const QString input = dir.filePath(QStringLiteral("input.txt"));
    {
        // An empty file is enough, as the input below needs a path that exists. The inner blocks
        // close each file before the host program's input is loaded.
        QFile slice(dir.filePath(QStringLiteral("a.dcm")));
        ASSERT_TRUE(slice.open(QIODevice::WriteOnly));
    }
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One image is announced by the line with 1, and one path follows. encodeName() gives the
        // path in the bytes the file system uses, which keeps a temporary folder with special
        // letters working.
        f.write("[Orvisto]\r\nVersion=4\r\n# Image File Information\r\n1\r\n# ----\r\n# filenames\r\n"
                + QFile::encodeName(dir.filePath(QStringLiteral("a.dcm"))) + "\r\n");
    }
    ASSERT_TRUE(p.env.viewer->GetInterlockMngr()->LoadOrvistoInputFile(input));
    Seen interlocked;
    answer(&interlocked, dir.filePath(QStringLiteral("interlocked.ict")));
    p.tool->OnBnClickedSaveProject();
    // With no dialog opened, the timer is still pending. It has to run here, while the struct it
    // points to is alive, and it finds no dialog to mark as shown.
    QApplication::processEvents();
    EXPECT_FALSE(interlocked.shown) << "no dialog while interlocked";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("interlocked.ict"))));
}

TEST(FileCommands, SaveWithoutStudySaysSoAndAClosedSaveIsNoSuccess)
{
    Panel p;
    p.tool->OnFileSave();
    ASSERT_EQ(p.env.messages.size(), 1u);
    EXPECT_EQ(p.env.messages[0].title, QString("project file"));
    p.env.app.m_bStudyLoaded = 1;
    p.tool->m_bProjectSaved = false;
    // Closes whatever modal dialog the save opens, as a user would with the window's close button.
    // The save must then count as cancelled and must not set the saved flag.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    p.tool->OnFileSave();
    EXPECT_TRUE(p.tool->m_bProjectSaveCancelled);
    EXPECT_FALSE(p.tool->m_bProjectSaved);
}

TEST(FileCommands, HelpStackEndsOnTheBottomWidget)
{
    Panel p;
    // Without a parent the panel is a window of its own and takes the sizes given here directly.
    p.tool->setParent(nullptr);
    p.tool->resize(94, 1043);
    p.tool->show();
    Wait(50);
    // A second height shows that the help buttons follow a resize and are not placed just once at
    // the start.
    p.tool->resize(94, 900);
    Wait(50);
    // bottom() is the last row inside a rectangle, so one more is the first row below it. The last
    // help button therefore touches the bottom widget with neither gap nor overlap.
    EXPECT_EQ(p.tool->m_pBtnHelp5->geometry().bottom() + 1, p.tool->m_ui.MainToolWidget_Bottom->geometry().top());
    EXPECT_EQ(p.tool->m_pBtnHelp4->text(), QString("Screen capture && Report"));
    // Hands the panel back to the viewer. A Qt parent deletes its children, and without one the
    // panel would outlive the test's other objects.
    p.tool->setParent(p.env.viewer.get());
}

} // namespace

namespace {

// Without a study the capture tools and the project save say so in the
// program's own box over the panel, with one OK.
TEST(FileCommands, WithoutAStudyCaptureAndSaveSayItInTheStyledBox)
{
    Panel p;
    const QString sheet = p.env.viewer->GetStyleSheet()->GetMessageBoxStyle();
    // Were this sheet empty, the comparison below would also pass for a box with no style at all.
    ASSERT_FALSE(sheet.isEmpty());
    const struct
    {
        const char* name;
        std::function<void()> act;
    } table[] = {
        {"frame capture", [&] { p.g->m_pBtnFrameCapture->click(); }},
        {"project save", [&] { p.tool->OnFileSave(); }},
    };
    for (const auto& c : table) {
        const boxtest::ShownBox box = boxtest::AnswerBox(c.act, QMessageBox::NoButton);
        EXPECT_EQ(box.parent, p.tool) << c.name;
        EXPECT_EQ(box.sheet, sheet) << c.name;
        EXPECT_EQ(box.title, QString("project file")) << c.name;
        EXPECT_EQ(box.text, QString("Please load dicom file.")) << c.name;
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.name;
    }
    // The refused frame capture must not leave the capture mode on behind the closed box.
    EXPECT_FALSE(p.pano->m_bCaptureMode);
}

// The two resets ask in the styled box with OK and Cancel, Cancel the
// default: Enter changes nothing, OK resets. Reset viewport puts the
// panorama clip planes back by half the extent; reset annotation clears the
// views' notes.
TEST(FileCommands, TheResetsAskOkOrCancelAndEnterCancels)
{
    Panel p;
    const QString sheet = p.env.viewer->GetStyleSheet()->GetMessageBoxStyle();
    p.env.app.m_volumeInfo.extent[0] = 16;
    p.env.app.m_volumeInfo.extent[1] = 16;
    p.env.app.m_volumeInfo.extent[2] = 10;
    // Comes after the extents it depends on. The panorama quads are not yet where the reset puts
    // them, as the first round below confirms by finding the reset not done.
    p.env.app.InitVolumeRanges();
    MeasurementRecord r;
    r.m_nKind = kMeasureArrow;
    PanoramaView* view = p.pano->GetPanoramaWidget()->GetPanoramaView();
    // Two records on the panorama view give the annotation reset something to clear.
    view->Measure().m_vecMeasurements = {r, r};
    const struct
    {
        QPushButton* button;
        const char* title;
        const char* text;
        // Tells from the application's state whether the reset took place. For the viewport it
        // compares with half the extents set above, 10 / 2 = 5 in z and 16 / 2 = 8 in x.
        std::function<bool()> done;
    } table[] = {
        {p.tool->m_ui.Button_ViewReset, "reset viewport", "Do you want to reset all viewports?",
         [&] { return p.env.app.m_mprPlaneQuads[0][0].z == 5.0f && p.env.app.m_mprPlaneQuads[3][0].x == 8.0f; }},
        {p.tool->m_ui.Button_AnnotationReset, "Reset All Annotation", "Do you want to reset all annotations?",
         [&] { return view->Measure().m_vecMeasurements.empty(); }},
    };
    for (const auto& c : table) {
        // NoButton picks no button of the box, so the default one decides. Each reset is asked
        // twice: this round must change nothing, and the second one, answered with OK, must do the
        // work.
        const boxtest::ShownBox box = boxtest::AnswerBox([&] { c.button->click(); }, QMessageBox::NoButton);
        EXPECT_EQ(box.parent, p.tool) << c.title;
        EXPECT_EQ(box.sheet, sheet) << c.title;
        EXPECT_EQ(box.title, QString(c.title));
        EXPECT_EQ(box.text, QString(c.text));
        EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel) << c.title;
        EXPECT_EQ(box.defaultButton, QMessageBox::Cancel) << c.title;
        EXPECT_FALSE(c.done()) << c.title << ": Enter cancels";
        boxtest::AnswerBox([&] { c.button->click(); }, QMessageBox::Ok);
        EXPECT_TRUE(c.done()) << c.title << ": OK resets";
    }
    EXPECT_FLOAT_EQ(p.env.app.m_mprPlaneQuads[4][0].z, 0.0f); // the MPR planes stay
}

} // namespace

// A button's tip reads light on dark, as the panel around it: the panel's
// dark style sheets reached the tips and left black text on dark grey.
TEST(ToolButtons, TipsReadLightOnDark)
{
    Panel p;
    p.env.viewer->show();
    QPushButton* button = p.tool->m_ui.Button_ViewReset;
    // Passing the button as the last argument matters: Qt styles the tip with the style sheets
    // that apply to that widget, and these are what the test is about.
    QToolTip::showText(button->mapToGlobal(QPoint(4, 4)), button->toolTip(), button);
    QWidget* tip = nullptr;
    // QTipLabel is private to Qt, so the tip can be found only by its class name among the
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    // A fixed pixel format makes the grey values below independent of how the platform delivers
    // the grabbed picture.
    const QImage face = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int darkest = 255, lightest = 0;
    // Leaves out two pixels on each side, so that the tip's frame is not taken for its text.
    for (int y = 2; y < face.height() - 2; ++y)
        for (int x = 2; x < face.width() - 2; ++x) {
            const int v = qGray(face.pixel(x, y));
            darkest = std::min(darkest, v);
            lightest = std::max(lightest, v);
        }
    // Sampled in the middle of the third row, above the letters, so it gives the ground colour.
    // The text must then be more than 120 grey levels lighter: with a ground of 50, its brightest
    // pixel has to exceed 170.
    const int background = qGray(face.pixel(face.width() / 2, 2));
    EXPECT_LT(background, 100) << "a dark tip, as the panel";
    EXPECT_GT(lightest - background, 120) << "its text stands out light";
    QToolTip::hideText();
}
