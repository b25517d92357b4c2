/*
 * Tests the main window through a live solvaneViewer that has no rendering device: frame edges and
 * dragging, closing, work-space tabs, shortcuts, stored windowing, form layout, error messages and
 * the usage log. Tests that need a window build a WindowFixture, which records messages instead of
 * showing them, publishes a solvaneApp through SetApp and only then creates the window. A test
 * then sets app or widget fields, calls the window or sends it events, and reads back app fields,
 * widgets and recorded messages. Settings live in singletons that outlast a fixture, so tests that
 * write them do it before building the window and set them back to empty strings at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QCloseEvent>

#include <vector>

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Settings/ShortCutSetMgr.h"
#include "Settings/UserLog.h"
#include "Settings/ViewSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "MainTool/ToolGroupButtons.h"

// Reaches the window's frame state.
class MainWindowTestAccess
{
public:
    static bool DragArmed(const solvaneViewer& w) { return w.m_bDragArmed; }
    static bool LeftButtonDown(const solvaneViewer& w) { return w.m_bLeftButtonDown; }
    // Sets the flag without a mouse event, so the tab tests can imitate a held button without
    // arming a drag.
    static void SetLeftButtonDown(solvaneViewer& w, bool down) { w.m_bLeftButtonDown = down; }
    static int PressEdge(const solvaneViewer& w) { return w.m_nPressEdge; }
    // Calls the handler directly instead of QWidget::close(), so the test owns the event and can
    // read its accepted flag afterwards.
    static void SendClose(solvaneViewer& w, QCloseEvent* e) { w.closeEvent(e); }
};

namespace {

using Access = MainWindowTestAccess;

// Keeps the event loop turning for at least ms milliseconds. A plain sleep would leave show,
// resize and paint events undelivered, and the geometry read afterwards would be stale.
void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Delivered as the toolkit does: application event filters see it first.
void Mouse(QWidget* target, QEvent::Type type, const QPoint& pos)
{
    // Qt's buttons() is the state after the event: a left press includes the left button, its
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the caller can
    // check the window's state on the next line.
    QApplication::sendEvent(target, &e);
}

struct Message
{
    solvane::MessageKind kind;
    QString title;
    QString text;
};

// Replaces the message boxes while it lives: a message is stored and answered at once, so no modal
// box stops the test.
struct MessageRecorder
{
    std::vector<Message> entries;
    // Read when a question arrives, not when the recorder is built, so a test may change it up to
    // the call that asks.
    QMessageBox::StandardButton answer = QMessageBox::No;
    MessageRecorder()
    {
        // The handler captures this, so the recorder must stay at its address for as long as the
        // handler is installed.
        solvane::SetMessageHandler([this](solvane::MessageKind k, const QString& t, const QString& x) {
            entries.push_back({k, t, x});
            return k == solvane::MessageKind::Question || k == solvane::MessageKind::QuestionWithCancel
                ? answer
                : QMessageBox::Ok;
        });
    }
    // Removes the handler, which would otherwise keep a pointer to a destroyed recorder.
    ~MessageRecorder() { solvane::SetMessageHandler({}); }
};

// A window after its second stage, without a rendering device: the work-space
// shells need none.
struct WindowFixture
{
    // Members are built from top to bottom and destroyed in reverse, so the base, declared first,
    // is there before the app and the window and outlives both.
    solvane::test::TempBase base;
    MessageRecorder messages;
    solvaneApp app;
    std::unique_ptr<solvaneViewer> window;
    // With init false the window stays at its first stage, for tests that need no work spaces.
    explicit WindowFixture(bool init = true)
    {
        // The app is published before the window is constructed, so the window's constructor
        // already finds it.
        SetApp(&app);
        window = std::make_unique<solvaneViewer>();
        if (init)
            window->InitWorkspaces();
    }
    ~WindowFixture()
    {
        // The window goes while the app is still published and alive. The pointer is cleared next,
        // before the app member itself is destroyed.
        window.reset();
        SetApp(nullptr);
    }
};

// ---- Frame edge hit test ----

struct EdgeCase
{
    int dx, dy; // from the rectangle's top-left; negative from the far side when flagged
    int expected;
    const char* what;
};

TEST(MainWindowFrame, HitTestFollowsTheBandOrder)
{
    const QRect r(100, 200, 800, 600); // x, y, w, h
    // r covers columns 100 to 899 and rows 200 to 799, since a QRect's last column is x + width -
    // 1. So x + w is 900, the first column outside, and x + w + 1 is 901.
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The bands are not symmetric: on the left, column 95 still hits and 94 does not, while on the
    // right 900 hits and 901 does not. Along the top, (105, 202) is plain top but (102, 202) is
    // the corner, so a corner reaches less far than the band beside it.
    const struct
    {
        QPoint p;
        int code;
        const char* what;
    } cases[] = {
        {{x + 3, y + h / 2}, solvaneViewer::EdgeLeft, "3 px inside the left edge"},
        {{x - 5, y + h / 2}, solvaneViewer::EdgeLeft, "the left band reaches outside"},
        {{x - 6, y + h / 2}, solvaneViewer::EdgeNone, "beyond the left band"},
        {{x + w - 3, y + h / 2}, solvaneViewer::EdgeRight, "3 px inside the right edge"},
        {{x + w, y + h / 2}, solvaneViewer::EdgeRight, "one past the last column"},
        {{x + w + 1, y + h / 2}, solvaneViewer::EdgeNone, "two past the last column"},
        {{x + 10, y + h / 2}, solvaneViewer::EdgeNone, "10 px inside"},
        {{x + w / 2, y + 10}, solvaneViewer::EdgeNone, "10 px below the top"},
        {{x + w / 2, y + h}, solvaneViewer::EdgeBottom, "bottom"},
        {{x + w / 2, y - 1}, solvaneViewer::EdgeNone, "above the top band"},
        {{x + 5, y + 2}, solvaneViewer::EdgeTop, "top wins over the top-left corner"},
        {{x + 2, y + 2}, solvaneViewer::EdgeTopLeft, "top-left corner"},
        {{x + w - 2, y + 2}, solvaneViewer::EdgeTopRight, "top-right corner"},
        {{x + 2, y + h - 2}, solvaneViewer::EdgeBottomLeft, "bottom-left corner"},
        {{x + w - 2, y + h - 2}, solvaneViewer::EdgeBottomRight, "bottom-right corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(solvaneViewer::HitTestFrameEdge(c.p, r, 5), c.code) << c.what;
}

TEST(MainWindowFrame, ResizeMovesOnlyThePressedEdges)
{
    // Built from two corner points, both inside the rectangle, so right() is 900 and bottom() is
    // 700. The expected rectangles use the same form to avoid off-by-one widths.
    const QRect r(QPoint(100, 100), QPoint(900, 700));
    // The point is the pointer's position, not a distance. With the left edge pressed only its x
    // counts: left becomes 50 and the y of 10 is ignored.
    EXPECT_EQ(solvaneViewer::ResizedGeometry(r, solvaneViewer::EdgeLeft, {50, 10}),
              QRect(QPoint(50, 100), QPoint(900, 700)));
    EXPECT_EQ(solvaneViewer::ResizedGeometry(r, solvaneViewer::EdgeBottomRight, {1000, 800}),
              QRect(QPoint(100, 100), QPoint(1000, 800)));
    // A corner takes one coordinate for each of its edges: 950 becomes the right side, 80 the top,
    // while left and bottom stay.
    EXPECT_EQ(solvaneViewer::ResizedGeometry(r, solvaneViewer::EdgeTopRight, {950, 80}),
              QRect(QPoint(100, 80), QPoint(950, 700)));
    // SizeBDiagCursor runs from bottom left to top right and SizeFDiagCursor from top left to
    // bottom right, so each matches the diagonal its corner moves along.
    EXPECT_EQ(solvaneViewer::CursorOfEdge(solvaneViewer::EdgeTopRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(solvaneViewer::CursorOfEdge(solvaneViewer::EdgeBottomRight), Qt::SizeFDiagCursor);
}

TEST(MainWindowFrame, OnlyPressesInTheMainWindowArmADrag)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    w.showNormal();
    w.setGeometry(100, 100, 1440, 900);
    // Lets the layout run, because the next lines take the title bar's width.
    Wait(50);
    const solvaneViewerClass ui = w.GetUi();
    // Off the middle of the bar and 15 px down, to stay clear of the resize bands: on a bar 1440
    // px wide this is x = 520.
    const QPoint inTitle(ui.TitlebarFrame->width() / 2 - 200, 15);

    // A dialog of the program lying over the title bar must not drag it.
    QWidget dialog;
    // Placed at the window's own top-left corner, so a press at (300, 15) in the dialog has the
    // screen position of a point on the title bar. A filter that judged by position alone would
    // take it for a drag.
    dialog.setGeometry(w.geometry().x(), w.geometry().y(), 400, 60);
    dialog.show();
    Mouse(&dialog, QEvent::MouseButtonPress, QPoint(300, 15));
    EXPECT_FALSE(Access::DragArmed(w));
    EXPECT_FALSE(Access::LeftButtonDown(w));
    Mouse(&dialog, QEvent::MouseButtonRelease, QPoint(300, 15));

    Mouse(ui.TitlebarFrame, QEvent::MouseButtonPress, inTitle);
    EXPECT_TRUE(Access::LeftButtonDown(w));
    // The press lies in no resize band, so the drag armed below is not a resize.
    EXPECT_EQ(Access::PressEdge(w), solvaneViewer::EdgeNone);
    EXPECT_TRUE(Access::DragArmed(w));
    Mouse(ui.TitlebarFrame, QEvent::MouseButtonRelease, inTitle);
    EXPECT_FALSE(Access::DragArmed(w));
    EXPECT_FALSE(Access::LeftButtonDown(w));

    // The windowing slider on the title bar does not drag the window.
    Mouse(ui.Slider_Range, QEvent::MouseButtonPress, ui.Slider_Range->rect().center());
    EXPECT_FALSE(Access::DragArmed(w));
    Mouse(ui.Slider_Range, QEvent::MouseButtonRelease, ui.Slider_Range->rect().center());
}

// ---- Close question ----

TEST(MainWindowClose, NoStudyClosesWithoutAQuestion)
{
    WindowFixture f;
    // A QEvent starts out accepted, so the check below shows that closeEvent did not ignore it.
    QCloseEvent e;
    Access::SendClose(*f.window, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_TRUE(f.messages.entries.empty());
}

TEST(MainWindowClose, AnswersDecideWhetherTheWindowCloses)
{
    const struct
    {
        QMessageBox::StandardButton answer;
        bool closes;
        size_t messages;
    } cases[] = {
        {QMessageBox::Cancel, false, 1},
        {QMessageBox::No, true, 1},
        // The save dialog opens; closing it without saving keeps the window.
        {QMessageBox::Yes, false, 1},
    };
    for (const auto& c : cases) {
        // A new fixture for each answer starts with an empty message list, so entries[0] belongs
        // to this answer.
        WindowFixture f;
        // Setting the flag is enough to make closing ask; no study is really loaded.
        f.app.m_bStudyLoaded = 1;
        f.messages.answer = c.answer;
        QCloseEvent e;
        if (c.answer == QMessageBox::Yes)
            QTimer::singleShot(0, [] {
                // Queued before the close, because the save dialog runs its own event loop inside
                // closeEvent and the call does not return until it ends. The timer fires in that
                // inner loop and dismisses the dialog; without it the test would hang.
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
            });
        Access::SendClose(*f.window, &e);
        EXPECT_EQ(e.isAccepted(), c.closes) << c.answer;
        // ASSERT rather than EXPECT: the lines below index entries[0], which must exist.
        ASSERT_EQ(f.messages.entries.size(), c.messages) << c.answer;
        EXPECT_EQ(f.messages.entries[0].kind, solvane::MessageKind::QuestionWithCancel);
        EXPECT_EQ(f.messages.entries[0].title, "Exit");
        EXPECT_EQ(f.messages.entries[0].text, "Do you want to save project file?");
    }
}

TEST(MainWindowClose, SaveWithoutStudyAsksToLoadOne)
{
    WindowFixture f;
    f.window->FileSaveCheck();
    ASSERT_EQ(f.messages.entries.size(), 1u);
    EXPECT_EQ(f.messages.entries[0].title, "project file");
    EXPECT_EQ(f.messages.entries[0].text, "Please load dicom file.");
}

// ---- Work-space tabs ----

TEST(MainWindowTabs, TabZeroReturnsToTheWorkSpaceLeft)
{
    // Tab indexes and work-space numbers differ: tab 1 leads to work space 0, tab 2 to 3 and tab 3
    // to 4, while tab 0 leads to 1 or 2, depending on the recorded implant mode.
    WindowFixture f;
    solvaneViewer& w = *f.window;
    // Start setting default leads elsewhere; begin from the panorama.
    f.app.m_nWorkspace = 1;
    f.app.m_bImplantMode = 0;
    w.SwitchWorkspace(1);
    EXPECT_EQ(f.app.m_nWorkspace, 0);
    EXPECT_EQ(w.GetTabType(), 1);
    w.SwitchWorkspace(0);
    EXPECT_EQ(f.app.m_nWorkspace, 1);
    EXPECT_EQ(w.GetUi().m_btnMainSave->toolTip(), "Project Save(Ctrl+O)");

    // Written directly to stand for a user in the implant work space. Leaving it records the
    // implant mode as 1, which is what brings tab 0 back to 2 instead of 1.
    f.app.m_nWorkspace = 2; // implant
    w.SwitchWorkspace(2);
    EXPECT_EQ(f.app.m_nWorkspace, 3);
    EXPECT_EQ(f.app.m_bImplantMode, 1);
    EXPECT_EQ(w.GetUi().m_btnMainSave->toolTip(), "Project Save");
    w.SwitchWorkspace(0);
    EXPECT_EQ(f.app.m_nWorkspace, 2);

    // The report switch records nothing: tab 0 shows the last recorded mode.
    w.SwitchWorkspace(1);
    w.SwitchWorkspace(0);
    EXPECT_EQ(f.app.m_nWorkspace, 2);
    // Passes from 2 to the report's 4 and back to 2, still by the implant mode recorded earlier.
    w.SwitchWorkspace(3);
    EXPECT_EQ(f.app.m_nWorkspace, 4);
    w.SwitchWorkspace(0);
    EXPECT_EQ(f.app.m_nWorkspace, 2);
}

TEST(MainWindowTabs, ReportDisablesTheFileButtons)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    w.SwitchWorkspace(7); // any other index is the report
    EXPECT_EQ(f.app.m_nWorkspace, 4);
    // The tab type keeps the index as it was passed, 7, although the work space is the report's 4.
    EXPECT_EQ(w.GetTabType(), 7);
    EXPECT_FALSE(w.GetUi().m_btnMainOpen->isEnabled());
    EXPECT_FALSE(w.GetUi().m_btnMainProjectOpen->isEnabled());
    EXPECT_EQ(w.GetUi().m_btnMainSave->toolTip(), "Report Save");
    // Leaving the report has to enable the file buttons again, or they would stay dead in the
    // other work spaces.
    w.SwitchWorkspace(1);
    EXPECT_TRUE(w.GetUi().m_btnMainOpen->isEnabled());
    EXPECT_TRUE(w.GetUi().m_btnMainProjectOpen->isEnabled());
}

TEST(MainWindowTabs, ClicksActOnlyWhileAButtonIsDown)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    f.app.m_nWorkspace = 1;
    // Unlike SwitchWorkspace, this slot first looks at the button flag, so an index change without
    // a press, such as one made by code, leaves the work space at 1.
    w.MainTabCurrentIndex(1);
    EXPECT_EQ(f.app.m_nWorkspace, 1);
    Access::SetLeftButtonDown(w, true);
    w.MainTabCurrentIndex(1);
    EXPECT_EQ(f.app.m_nWorkspace, 0);
}

TEST(MainWindowTabs, CurveCreationKeepsTabZero)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    f.app.m_nWorkspace = 1;
    PanoramaWidget* pw = w.GetPanoramaManager()->GetPanoramaWidget();
    // Stands for a nerve being drawn. The tabs do not follow the flag by themselves;
    // UpdateTabsEnabled must be called after each change.
    pw->m_bCreateNerve = true;
    w.UpdateTabsEnabled();
    QTabWidget* tabs = w.GetUi().MainTabWidgetContainer;
    EXPECT_TRUE(tabs->isTabEnabled(0));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(tabs->isTabEnabled(i));
    // The button must count as down, or the call would return before reaching the refusal under
    // test and no message would be recorded.
    Access::SetLeftButtonDown(w, true);
    w.MainTabCurrentIndex(2);
    EXPECT_EQ(f.app.m_nWorkspace, 1);
    ASSERT_EQ(f.messages.entries.size(), 1u);
    EXPECT_EQ(f.messages.entries[0].text, "Please Nerve or Curve finish drawing");
    pw->m_bCreateNerve = false;
    w.UpdateTabsEnabled();
    EXPECT_TRUE(tabs->isTabEnabled(3));
}

TEST(MainWindowTabs, StartSettingChoosesTheTab)
{
    // The tab and the work space are both checked because their numbers differ. An unknown name
    // such as "other" ends where "Cross" does, at tab 2 and work space 3.
    const struct
    {
        const char* layout;
        int tab;
        int workspace;
    } cases[] = {{"MPR", 1, 0}, {"Implant", 0, 1}, {"Panorama", 0, 1}, {"Cross", 2, 3}, {"other", 2, 3}};
    for (const auto& c : cases) {
        // Set before the fixture, since the window picks its start tab while it is being built.
        ViewSetMgr::GetInstance()->SetMPRLayout(QString::fromLatin1(c.layout));
        WindowFixture f;
        EXPECT_EQ(f.window->GetUi().MainTabWidgetContainer->currentIndex(), c.tab) << c.layout;
        EXPECT_EQ(f.app.m_nWorkspace, c.workspace) << c.layout;
        // Whichever tab it starts on, the window begins with its tabs disabled.
        EXPECT_FALSE(f.window->MainTabsEnabled());
    }
    ViewSetMgr::GetInstance()->SetMPRLayout(QString());
}

// ---- Shortcuts ----

TEST(MainWindowShortcuts, SettingsKeysFireTheirCommands)
{
    ShortCutSetMgr* keys = ShortCutSetMgr::GetInstance();
    // Written before the window exists, which takes its keys and tooltips from these settings as
    // it is built.
    keys->SetShortCutFileOpen("Ctrl+O");
    keys->SetShortCutArrow("A");
    keys->SetShortCutSetting("Ctrl+P");
    WindowFixture f;
    solvaneViewer& w = *f.window;
    // Rows are numbered from 1. Row 3 carries the key from the settings, while rows 1 and 27 have
    // Ctrl+Z and Space, which this test never set.
    EXPECT_EQ(w.GetShortcut(3)->key(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(w.GetShortcut(1)->key(), QKeySequence(Qt::CTRL + Qt::Key_Z));
    EXPECT_EQ(w.GetShortcut(27)->key(), QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(w.GetShortcut(21)->key().isEmpty());
    EXPECT_EQ(w.GetFileOpenKey(), "Ctrl+O");
    EXPECT_EQ(w.GetUi().m_btnMainOpen->toolTip(), "Dicom file open(Ctrl+O)");
    EXPECT_EQ(w.GetUi().m_btnMainSetting->toolTip(), "Setting(Ctrl+P)");

    QPushButton arrow;
    // A button that is not checkable never reports isChecked(), so the check after the shortcut
    // would fail without this.
    arrow.setCheckable(true);
    ToolGroupButtons buttons;
    buttons.m_pBtnArrow = &arrow;
    w.GetMainToolManager()->m_pGroupButtons = &buttons;

    EXPECT_EQ(w.GetShortcut(5)->key(), QKeySequence("A"));
    // Emits the signal directly, so the test needs neither keyboard focus nor an active window.
    w.GetShortcut(5)->activated();
    EXPECT_TRUE(arrow.isChecked());

    // While a text is typed the letters reach the text, not the tools.
    arrow.setChecked(false);
    w.SetShortcutsEnabled(false);
    // Rows 1 to 27 are switched off together; rows 28 to 30 stay usable while a text is typed.
    for (int row = 1; row <= 27; ++row)
        EXPECT_FALSE(w.GetShortcut(row)->isEnabled()) << row;
    for (int row = 28; row <= 30; ++row)
        EXPECT_TRUE(w.GetShortcut(row)->isEnabled()) << row;
    f.app.m_nWorkspace = 0;
    f.app.m_nActiveView = 8; // the MPR axial view, holding no note
    // With no note being typed in the view in use, the update turns the keys on again, undoing the
    // SetShortcutsEnabled(false) above.
    w.UpdateShortcutState(0);
    EXPECT_TRUE(w.GetShortcut(5)->isEnabled());
    // arrow and buttons are destroyed before the fixture, being declared after it, so the tool
    // manager must let go of them here or it would hold a dangling pointer while the window
    // closes.
    w.GetMainToolManager()->m_pGroupButtons = nullptr;
    keys->SetShortCutFileOpen(QString());
    keys->SetShortCutArrow(QString());
    keys->SetShortCutSetting(QString());
}

TEST(MainWindowShortcuts, ANoteBeingTypedInTheViewInUseHoldsTheKeys)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    PanoramaWidget* pw = w.GetPanoramaManager()->GetPanoramaWidget();
    CrossSectionWidget* cw = w.GetCrossSectionManager()->GetCrossSectionWidget();
    MPRWidget* mw = w.GetMPRManager()->GetMPRWidget();
    // Stops here if a panel is missing, since the table below dereferences all three.
    ASSERT_TRUE(pw && cw && mw);
    // The view number alone does not name a list: views 1, 3 and 13 mean one view in work space 1
    // and another in 3. The cross-section's section views count on from 13, so view 20 is section
    // 20 - 12 = 8.
    const struct
    {
        int workspace, view;
        std::vector<MeasurementRecord>* list;
        const char* what;
    } cases[] = {
        {1, 1, &pw->GetAxialView()->m_measure.m_vecMeasurements, "panorama axial"},
        {3, 1, &cw->GetAxialView()->m_measure.m_vecMeasurements, "cross-section axial"},
        {1, 2, &pw->GetTangentView()->Measure().m_vecMeasurements, "tangent"},
        {1, 3, &pw->GetPanoramaView()->Measure().m_vecMeasurements, "panorama"},
        {3, 3, &cw->GetPanoramaView()->Measure().m_vecMeasurements, "cross-section panorama"},
        {2, 4, &pw->GetImplantAxialView()->m_vecMeasurements, "implant axial"},
        {2, 5, &pw->GetImplantCoronalView()->m_vecMeasurements, "implant coronal"},
        {2, 7, &pw->GetImplantSagitalView()->m_vecMeasurements, "implant sagittal"},
        {0, 8, &mw->GetAxialView()->m_vecMeasurements, "MPR axial"},
        {0, 9, &mw->GetSagittalView()->m_vecMeasurements, "MPR sagittal"},
        {0, 10, &mw->GetCoronalView()->m_vecMeasurements, "MPR coronal"},
        {1, 13, &pw->GetCrossSection1View()->m_vecMeasurements, "panorama section 1"},
        {3, 13, &cw->Section(1)->m_vecMeasurements, "cross-section section 1"},
        {3, 20, &cw->Section(8)->m_vecMeasurements, "cross-section section 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.app.m_nWorkspace = c.workspace;
        f.app.m_nActiveView = c.view;
        // A distance first: only the note being typed holds the keys.
        MeasurementRecord distance;
        distance.m_nKind = kMeasureDistance;
        MeasurementRecord note;
        note.m_nKind = kMeasureText;
        note.m_text.m_anchor.m_bActive = 1;
        // The distance goes in first and the note last, so that back() further down is the note.
        c.list->push_back(distance);
        c.list->push_back(note);
        w.UpdateShortcutState(0);
        for (int row : {5, 27}) // a letter tool and the full-screen space
            EXPECT_FALSE(w.GetShortcut(row)->isEnabled()) << row;
        for (int row : {28, 29, 30})
            EXPECT_TRUE(w.GetShortcut(row)->isEnabled()) << row;
        // The note typed to its end frees them.
        c.list->back().m_text.m_anchor.m_bActive = 0;
        w.UpdateShortcutState(0);
        EXPECT_TRUE(w.GetShortcut(27)->isEnabled());
        // Emptied so that no record is left in this view when the later cases and checks run.
        c.list->clear();
    }

    // The same note in a view not in use does not hold the keys.
    MeasurementRecord note;
    note.m_nKind = kMeasureText;
    note.m_text.m_anchor.m_bActive = 1;
    // This note stays in the axial list to the end of the test: view 9 must ignore it, and view 8
    // uses it below to switch the keys off.
    mw->GetAxialView()->m_vecMeasurements.push_back(note);
    f.app.m_nWorkspace = 0;
    f.app.m_nActiveView = 9;
    w.UpdateShortcutState(0);
    EXPECT_TRUE(w.GetShortcut(27)->isEnabled());
    // A 3D view keeps no notes: the keys stay as they were.
    f.app.m_nActiveView = 8;
    w.UpdateShortcutState(0);
    // The keys must be off before the next two checks. If they were on, a view that changes
    // nothing could not be told from one that turns them off.
    ASSERT_FALSE(w.GetShortcut(27)->isEnabled());
    f.app.m_nActiveView = 11;
    w.UpdateShortcutState(0);
    EXPECT_FALSE(w.GetShortcut(27)->isEnabled());
    // Panorama-only views seen from the MPR work space name no list either.
    f.app.m_nActiveView = 3;
    w.UpdateShortcutState(0);
    EXPECT_FALSE(w.GetShortcut(27)->isEnabled());
}

TEST(MainWindowShortcuts, FullScreenCodes)
{
    // The code depends on the pair: view 3 gives 4 in work space 1 but 17 in 3. Pairs with no code
    // give 0, such as view 4, an implant view, asked for from work space 1.
    const struct
    {
        int workspace, view, code;
    } cases[] = {
        {1, 0, 1}, {1, 3, 4}, {1, 14, 7}, {1, 4, 0},   {2, 6, 10}, {2, 7, 12}, {2, 5, 9},
        {0, 8, 13}, {0, 10, 15}, {0, 11, 16}, {3, 16, 22}, {3, 1, 2}, {3, 3, 17}, {3, 0, 0}, {4, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(solvaneViewer::FullScreenCode(c.workspace, c.view), c.code) << c.workspace << "/" << c.view;
}

TEST(MainWindowShortcuts, BrightnessContrastDrag)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    f.app.m_fBrightness = 0.0f;
    f.app.m_fContrast = 1.0f;
    // Ten pixels straight across, then ten straight down: a drag along one axis alone changes
    // neither value.
    w.AdjustBrightnessContrastByDrag({10, 10}, {20, 10});
    w.AdjustBrightnessContrastByDrag({10, 10}, {10, 20});
    EXPECT_FLOAT_EQ(f.app.m_fBrightness, 0.0f);
    EXPECT_FLOAT_EQ(f.app.m_fContrast, 1.0f);
    // Height drives brightness and width drives contrast: one pixel up adds 0.02 and one pixel
    // right adds 0.01.
    w.AdjustBrightnessContrastByDrag({10, 10}, {11, 9}); // up and right
    EXPECT_NEAR(f.app.m_fBrightness, 0.02f, 1e-6);
    EXPECT_NEAR(f.app.m_fContrast, 1.01f, 1e-6);

    f.app.m_fBrightness = 0.49f;
    f.app.m_fContrast = 0.0f;
    // Both limits at once: 0.49 + 0.02 would be 0.51 and is held at 0.5, while 0 - 0.01 is held at
    // 0.
    w.AdjustBrightnessContrastByDrag({10, 10}, {9, 9}); // up and left
    EXPECT_FLOAT_EQ(f.app.m_fBrightness, 0.5f);
    EXPECT_FLOAT_EQ(f.app.m_fContrast, 0.0f);
    // The sliders follow the drag: a brightness of 0.5 is position 100 and a contrast of 0 is
    // position 0.
    EXPECT_EQ(w.GetMainToolManager()->m_pBrightnessSlider->sliderPosition(), 100);
    EXPECT_EQ(w.GetMainToolManager()->m_pContrastSlider->sliderPosition(), 0);
}

// ---- Construction, form and exit ----

TEST(MainWindowStart, StoredWindowingSetsTheSlider)
{
    // "0", an empty string and text that is no number fall back to 50. 30 is taken as it is, and
    // 150 is held at 99, the slider's maximum.
    const struct
    {
        const char* stored;
        int windowing;
    } cases[] = {{"0", 50}, {"", 50}, {"abc", 50}, {"30", 30}, {"150", 99}};
    for (const auto& c : cases) {
        ViewSetMgr::GetInstance()->SetWindowing(QString::fromLatin1(c.stored));
        WindowFixture f;
        // The slider shows the windowing the views draw with.
        EXPECT_EQ(f.window->GetRangeSlider()->value(), c.windowing) << c.stored;
        EXPECT_EQ(f.window->m_nWindowing, c.windowing) << c.stored;
    }
    ViewSetMgr::GetInstance()->SetWindowing(QString());
}

TEST(MainWindowStart, FormMatchesTheLayout)
{
    WindowFixture f;
    solvaneViewer& w = *f.window;
    const solvaneViewerClass ui = w.GetUi();
    EXPECT_EQ(w.objectName(), "solvaneViewerClass");
    // Compares two conditions instead of expecting a fixed tab, because the start tab comes from
    // the settings: the panorama page is shown exactly when index 0 is current.
    EXPECT_EQ(ui.MainTabWidgetContainer->currentWidget() == ui.PanoramaTab,
              ui.MainTabWidgetContainer->currentIndex() == 0);
    EXPECT_EQ(ui.MainTabWidgetContainer->tabText(0), "IMPLANT");
    EXPECT_EQ(ui.MainTabWidgetContainer->tabText(3), "Report");
    EXPECT_EQ(ui.MainTabWidgetContainer->tabPosition(), QTabWidget::West);
    EXPECT_EQ(ui.Slider_Range->minimum(), 0);
    EXPECT_EQ(ui.Slider_Range->maximum(), 99);
    EXPECT_TRUE(ui.m_btnMainMax->isCheckable());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // indexOf gives -1 for a widget that is not in the layout, so 0 shows that the tool panel was
    // added and comes first.
    EXPECT_EQ(ui.MainToolWidgetContainer->layout()->indexOf(w.GetMainToolManager()), 0);

    w.showNormal();
    w.resize(1500, 900);
    Wait(100);
    for (QPushButton* b : {ui.m_btnMainOpen, ui.m_btnMainSave, ui.m_btnMainSetting})
        EXPECT_EQ(b->size(), QSize(30, 30));
    EXPECT_EQ(ui.m_btnMainClose->size(), QSize(15, 15));
    EXPECT_LE(ui.Slider_Range->width(), 350);
    EXPECT_GE(ui.MainToolWidgetContainer->width(), 90);
    EXPECT_GT(ui.m_btnMainClose->x(), ui.widget_2->x());

    // Read the drawn window back: the title bar's colour.
    w.EnableMainTabs();
    Wait(50);
    // grab() paints the widgets into an image and does not read the screen, so windows lying over
    // this one do not show in it.
    const QImage img = w.grab().toImage();
    // Set the variable to a file path to keep the picture for viewing; the checks do not depend on
    // it.
    if (!qEnvironmentVariableIsEmpty("SOLVANE_MAINWINDOW_SHOT"))
        img.save(qEnvironmentVariable("SOLVANE_MAINWINDOW_SHOT"));
    // A bare spot of the title bar, 20 px right of the settings button, mapped to window
    // coordinates because the image covers the whole window. Reading it with pixelColor assumes a
    // device pixel ratio of 1, where both coordinates agree.
    const QPoint spacer = ui.TitlebarFrame->mapTo(&w, QPoint(ui.m_btnMainSetting->geometry().right() + 20, 25));
    EXPECT_EQ(img.pixelColor(spacer), QColor(30, 37, 45));
}

TEST(MainWindowStart, ManipulatorIndexOutsideTheTableFails)
{
    WindowFixture f;
    // One index past the table's end and one before its start.
    for (int index : {9, -1}) {
        // The fixture is shared by both indexes, so the first message has to go before the second
        // is counted.
        f.messages.entries.clear();
        EXPECT_EQ(f.window->OpenManipulatorStl(index), solvaneViewer::kManipulatorLoadFailed);
        ASSERT_EQ(f.messages.entries.size(), 1u);
        EXPECT_EQ(f.messages.entries[0].title, "ManipulatorError");
        EXPECT_EQ(f.messages.entries[0].text, "LoadFileError");
    }
    QDir().mkpath(solvaneViewer::DataFolder() + "/Manipulator");
    QFile stl(solvaneViewer::DataFolder() + "/Manipulator/RotationZ.stl");
    ASSERT_TRUE(stl.open(QIODevice::WriteOnly));
    // The smallest binary STL: an 80-byte header and a 4-byte triangle count of zero. An empty
    // mesh still counts as loaded.
    stl.write(QByteArray(84, '\0'));
    // Closing flushes the bytes to disk before the window opens the same file.
    stl.close();
    EXPECT_EQ(f.window->OpenManipulatorStl(5), 0);
}

TEST(MainWindowStart, ExitWritesTheToolPanelsUsesIntoTheUsageLogOnce)
{
    WindowFixture f;
    MainToolManager* tool = f.window->GetMainToolManager();
    ASSERT_NE(tool, nullptr);
    using U = MainToolManager;
    // Counters need not start at zero, so the test compares against these values plus the uses it
    // adds.
    int before[U::UseCounterCount];
    for (int i = 0; i < U::UseCounterCount; ++i)
        before[i] = tool->GetUseCount(U::UseCounter(i));

    tool->OnBnClickedMPRView();
    tool->OnBnClickedMPRView();
    tool->OnBnClickedLayout3x3();
    for (int v : {10, 20, 30})
        tool->m_pBrightnessSlider->setValue(v);
    // A slider signals only a real change, so the new value must differ from the current one: 7
    // normally, 8 if it already stands at 7.
    tool->m_pContrastSlider->setValue(tool->m_pContrastSlider->value() == 7 ? 8 : 7);
    tool->OnChkBoxClickedFlip(); // clipping off: not a use
    tool->OnChkBoxClickedClipping();
    // The second flip comes with clipping on and is counted, so two clicks add one use.
    tool->OnChkBoxClickedFlip();
    // leaf is the element name looked up in the log, letter for letter, so the spellings must stay
    // as they are. The panorama row adds 0 and shows that an untouched counter does not move.
    const struct
    {
        U::UseCounter counter;
        const char* leaf;
        int added;
    } expected[] = {
        {U::UsePanoramaView, "PanoramaView0", 0}, {U::UseLayout3x3, "ThereeByFourView", 1},
        {U::UseMPRView, "MPRView", 2},            {U::UseBrightness, "Brighteness", 3},
        {U::UseContrast, "Contrast", 1},          {U::UseClipping, "Clipping", 1},
        {U::UseFlip, "Filip", 1},
    };
    for (const auto& e : expected)
        EXPECT_EQ(tool->GetUseCount(e.counter), before[e.counter] + e.added) << e.leaf;

    f.window->GatherUsageLog();
    f.window->GatherUsageLog(); // a second merge in one run adds nothing
    QFile log(UserLog::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    for (const auto& e : expected) {
        // The log holds the total, not the difference: from a start of 0, the two MPR clicks give
        // <MPRView>2</MPRView>. Had the second merge added them again, the text would not match.
        const QByteArray element =
            QStringLiteral("<%1>%2</%1>").arg(e.leaf).arg(before[e.counter] + e.added).toUtf8();
        EXPECT_TRUE(text.contains(element)) << element.toStdString();
    }
    // Entries without a use are still written, with a count of 0.
    EXPECT_TRUE(text.contains("<arrow_count>0</arrow_count>"));
    EXPECT_TRUE(text.contains("<PA_LineProFile>0</PA_LineProFile>"));
}

TEST(MainWindowStart, HostListWithoutStudyIsReported)
{
    WindowFixture f(false);
    const QString dir = solvane::AppBaseFolder();
    QFile in(dir + "/in.txt");
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // Left empty on purpose: the list file exists and can be opened, but names no study.
    in.close();
    f.window->OpenInterlockedStudy(dir + "/in.txt", dir + "/out.txt");
    ASSERT_EQ(f.messages.entries.size(), 1u);
    EXPECT_EQ(f.messages.entries[0].title, "Interlock Error");
    // The failed request must leave the app without a study path.
    EXPECT_TRUE(f.app.m_strStudyPath.isEmpty());
}

} // namespace
