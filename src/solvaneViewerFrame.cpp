// The frameless window's own frame: title-bar drag, border resize, maximise
// and restore, and the window's other events (close question, Escape).
#include "solvaneViewer.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Settings/GeneralSettingMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectPlanApply.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Panorama/PanoramaManager.h"
#include "solvaneApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTabBar>
#include <QWindow>

// Tests eight inclusive bands, the four sides first and then the corners. With r at (100,100), 800
// by 600, and m = 5, the right band is x 895 to 900 with y 105 to 695. Neighbouring bands share
// end points, so the order decides: (105,105) lies in both the left side and the top-left corner
// and comes out as EdgeLeft. p and r must be in the same coordinates; the callers here pass global
// ones.
int solvaneViewer::HitTestFrameEdge(const QPoint& p, const QRect& r, int m)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const auto in = [&p](int x0, int x1, int y0, int y1) {
        return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1;
    };
    if (in(x - m, x + m, y + m, y + h - m))
        return EdgeLeft;
    if (in(x + w - m, x + w, y + m, y + h - m))
        return EdgeRight;
    if (in(x + m, x + w - m, y + h - m, y + h))
        return EdgeBottom;
    if (in(x + m, x + w - m, y, y + m))
        return EdgeTop;
    if (in(x, x + m, y + h - m, y + h))
        return EdgeBottomLeft;
    if (in(x + w - m, x + w, y + h - m, y + h))
        return EdgeBottomRight;
    if (in(x + w - m, x + w, y, y + m))
        return EdgeTopRight;
    if (in(x, x + m, y, y + m))
        return EdgeTopLeft;
    return EdgeNone;
}

// Opposite corners share a cursor: SizeFDiagCursor runs from top left to bottom right,
// SizeBDiagCursor the other way.
Qt::CursorShape solvaneViewer::CursorOfEdge(int edge)
{
    switch (edge) {
    case EdgeLeft:
    case EdgeRight: return Qt::SizeHorCursor;
    case EdgeTop:
    case EdgeBottom: return Qt::SizeVerCursor;
    case EdgeTopLeft:
    case EdgeBottomRight: return Qt::SizeFDiagCursor;
    case EdgeTopRight:
    case EdgeBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// Puts the dragged side or corner at g and leaves the opposite one in place, so no error adds up
// over a drag. QRect's right() is left + width - 1: a window at x 100 and 800 wide has right 899,
// and EdgeLeft with g.x() = 120 gives 120 to 899, a width of 780.
QRect solvaneViewer::ResizedGeometry(const QRect& current, int edge, const QPoint& g)
{
    int left = current.left(), top = current.top(), right = current.right(), bottom = current.bottom();
    switch (edge) {
    case EdgeLeft: left = g.x(); break;
    case EdgeTop: top = g.y(); break;
    case EdgeRight: right = g.x(); break;
    case EdgeBottom: bottom = g.y(); break;
    case EdgeTopLeft: top = g.y(); left = g.x(); break;
    case EdgeTopRight: right = g.x(); top = g.y(); break;
    case EdgeBottomLeft: bottom = g.y(); left = g.x(); break;
    case EdgeBottomRight: bottom = g.y(); right = g.x(); break;
    default: break;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

namespace {

// A corner becomes two flags, since startSystemResize names it by the sides that meet there.
// EdgeNone gives an empty set.
Qt::Edges EdgesOf(int edge)
{
    switch (edge) {
    case solvaneViewer::EdgeLeft: return Qt::LeftEdge;
    case solvaneViewer::EdgeTop: return Qt::TopEdge;
    case solvaneViewer::EdgeRight: return Qt::RightEdge;
    case solvaneViewer::EdgeBottom: return Qt::BottomEdge;
    case solvaneViewer::EdgeTopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case solvaneViewer::EdgeTopRight: return Qt::TopEdge | Qt::RightEdge;
    case solvaneViewer::EdgeBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case solvaneViewer::EdgeBottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// Decides who runs a drag: on Qt's xcb platform mouseMoveEvent first offers it to the window
// manager, elsewhere it moves and sizes the window itself.
bool UsesSystemMoveResize()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// Uses the same hit test as mousePressEvent, so the cursor shows the edge that a press at this
// point would take.
void solvaneViewer::UpdateResizeCursor(const QPoint& globalPos)
{
    if (isFullScreen() || isMaximized()) {
        if (m_bCursorSet)
            unsetCursor();
        return;
    }
    // The cursor of the edge taken must last through the drag, even when the pointer runs ahead of
    // the border.
    if (m_bLeftButtonDown)
        return;
    m_nHoverEdge = HitTestFrameEdge(globalPos, frameGeometry());
    if (m_nHoverEdge == EdgeNone) {
        unsetCursor();
        m_bCursorSet = false;
        return;
    }
    m_bCursorSet = true;
    setCursor(CursorOfEdge(m_nHoverEdge));
}

// eventFilter counts an input in m_nInputs unless this returns true. Keys and drops return false
// at once, so they count even over the tabs.
bool solvaneViewer::PressOnWorkspaceTabs(QObject* watched, QEvent* event) const
{
    // It enters a work space and changes no choice a panel built ahead holds:
    // the entry takes that panel as it is.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    QTabBar* bar = m_ui.MainTabWidgetContainer->tabBar();
    if (watched == bar)
        return true;
    // One click may pass the filter first for the native window and then for the tab bar. The
    // window's copy can be recognised by its position alone; the type check above is what permits
    // the cast.
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPos();
    return watched == windowHandle() && bar->isVisible() && bar->rect().contains(bar->mapFromGlobal(at));
}

// A QWindow is no QWidget, so the cast gives null and the native window's copy of a mouse event
// does not run the frame's handlers a second time.
bool solvaneViewer::TargetsThisWindow(QObject* watched) const
{
    // Dialogs, the capture overlay and other top-level windows of the program
    // must not move or resize the main window.
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window() == this;
}

// Lets the frame see mouse events that land on child widgets, by calling the window's own handlers
// from here. The event then goes on to the child, whose buttons would be dead if these cases
// returned true. Two cases do swallow the event: a double click replaced by a press, and a
// suppressed tool tip.
bool solvaneViewer::eventFilter(QObject* watched, QEvent* event)
{
    // What may change what a panel built ahead was built from (a wheel or a
    // move alone changes no choice it holds).
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress
         || type == QEvent::Drop)
        && !PressOnWorkspaceTabs(watched, event))
        ++m_nInputs;
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Noted before the press is delivered, while the widget that will take it is still in
        // view; the double-click case compares with it after that click may have hidden the
        // widget.
        m_pressedUnder = QApplication::widgetAt(me->globalPos());
        m_ptPressedAt = me->globalPos();
        if (TargetsThisWindow(watched))
            mousePressEvent(me);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // A quick second click on a button that its first click hid lands on
        // what lay beneath (a view maximises on a double click): there it is
        // the plain press it would have been a moment later.
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // The pointer must also have stayed within Qt's double-click distance: with a distance of
        // 5, a shift of (2,2) counts as 4 and passes, while (3,3) counts as 6 and does not.
        if (w && w == QApplication::widgetAt(me->globalPos()) && w != m_pressedUnder
            && (me->globalPos() - m_ptPressedAt).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance()) {
            QMouseEvent press(QEvent::MouseButtonPress, me->localPos(), me->windowPos(), me->screenPos(),
                              me->button(), me->buttons(), me->modifiers());
            // sendEvent delivers before it returns, which lets the event live on the stack.
            // Returning true then keeps w from getting the double click as well.
            QApplication::sendEvent(w, &press);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (TargetsThisWindow(watched))
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        if (TargetsThisWindow(watched))
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Leave:
        if (TargetsThisWindow(watched) && !m_bLeftButtonDown)
            unsetCursor();
        break;
    case QEvent::HoverMove:
        if (TargetsThisWindow(watched))
            UpdateResizeCursor(mapToGlobal(static_cast<QHoverEvent*>(event)->pos()));
        break;
    // The setting is text, and just the value "0" suppresses tips. Unlike the mouse cases, this
    // one does not ask which window the event belongs to.
    case QEvent::ToolTip:
        if (GeneralSettingMgr::GetInstance()->GetEnableToolTip() == QLatin1String("0"))
            return true;
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// offset is the pointer's distance from the window's top-left corner. The slider is cut out, or
// pulling its handle would drag the window along.
bool solvaneViewer::InTitleBarDragArea(const QPoint& offset) const
{
    return m_ui.TitlebarFrame->frameRect().contains(offset) && !m_ui.Slider_Range->geometry().contains(offset);
}

// Decides once, at the press, whether the following moves resize, drag or do neither; an edge goes
// before the title bar. mouseMoveEvent works from the members set here.
void solvaneViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bLeftButtonDown = true;
    m_nPressEdge = HitTestFrameEdge(event->globalPos(), frameGeometry());
    // The grab point, which the drag keeps under the pointer: with the frame at (100,100) and a
    // press at (300,110) it is (200,10), and a pointer at (350,160) later puts the window at
    // (150,150).
    m_ptDragOffset = event->globalPos() - frameGeometry().topLeft();
    if (m_nPressEdge == EdgeNone && InTitleBarDragArea(m_ptDragOffset))
        m_bDragArmed = true;
    event->accept();
}

void solvaneViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bLeftButtonDown || m_bMaximized) {
        UpdateResizeCursor(event->globalPos());
        return;
    }
    if (m_nPressEdge != EdgeNone) {
        QWindow* handle = windowHandle();
        // Off xcb, or without a native window, the window manager is not asked; if it declines,
        // setGeometry below does the resize.
        if (UsesSystemMoveResize() && handle && handle->startSystemResize(EdgesOf(m_nPressEdge))) {
            // The window manager runs the resize and takes the release.
            m_nPressEdge = EdgeNone;
            m_bLeftButtonDown = false;
            m_bDragArmed = false;
            return;
        }
        setGeometry(ResizedGeometry(geometry(), m_nPressEdge, event->globalPos()));
    }
    if ((event->buttons() & Qt::LeftButton) && !m_bMaximized && m_bDragArmed) {
        showNormal();
        QWindow* handle = windowHandle();
        // The flags are dropped at once because the release may not reach mouseReleaseEvent;
        // m_bLeftButtonDown left set would hold off the resize cursor until the next release.
        if (UsesSystemMoveResize() && handle && handle->startSystemMove()) {
            m_bDragArmed = false;
            m_bLeftButtonDown = false;
        } else {
            move(event->globalPos() - m_ptDragOffset);
        }
        event->accept();
    }
}

// m_nPressEdge keeps its value: mouseMoveEvent reads it only while the left button is down, and
// the next left press sets it anew.
void solvaneViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bLeftButtonDown = false;
    m_bDragArmed = false;
}

// Makes the same switch as MainWindowMax, so the two must change together. m_bMaximized is set
// along with the window state because mouseMoveEvent goes by that flag.
void solvaneViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_ptDragOffset = event->globalPos() - frameGeometry().topLeft();
    if (!InTitleBarDragArea(m_ptDragOffset))
        return;
    if (isMaximized()) {
        showNormal();
        m_bMaximized = false;
    } else {
        showMaximized();
        m_bMaximized = true;
    }
}

void solvaneViewer::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    // With several screens this is the first one's size: 1920 by 1080 beside 1280 by 1024 gives
    // 1920 by 1080, not the joined width of 3200. With no screen the rectangle is invalid, and the
    // geometry is left alone.
    const auto desktopRect = []() {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.isEmpty())
            return QRect();
        if (screens.size() > 1)
            return QRect(0, 0, screens.first()->geometry().width(), screens.first()->geometry().height());
        return QRect(0, 0, screens.first()->virtualGeometry().width(), screens.first()->virtualGeometry().height());
    };
    if (isMinimized()) {
        setWindowState(Qt::WindowMinimized);
        m_bWasMinimized = true;
    } else if (isMaximized() && m_bWasMinimized) {
        const QRect r = desktopRect();
        if (r.isValid())
            setGeometry(r);
        m_bWasMinimized = false;
    } else if (isFullScreen()) {
        setWindowState(Qt::WindowFullScreen);
        const QRect r = desktopRect();
        if (r.isValid())
            setGeometry(r);
        m_bWasMinimized = false;
    }
    event->accept();
}

// One Escape does one thing: when CancelPlacement reports that it dropped a fixture, the tool
// keeps its state, and a second Escape is needed to reset it.
void solvaneViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    // A fixture waiting for its place is dropped first.
    if (m_pPanoramaManager && m_pPanoramaManager->CancelPlacement())
        return;
    if (m_pMainToolManager)
        m_pMainToolManager->ResetToolStateOnEscape();
}

void solvaneViewer::paintEvent(QPaintEvent* /*event*/)
{
    // The form draws the window; nothing to paint here.
}

void solvaneViewer::MainWindowMin()
{
    setWindowState(Qt::WindowMinimized);
}

void solvaneViewer::MainWindowMax()
{
    if (isMaximized()) {
        showNormal();
        m_bMaximized = false;
    } else {
        showMaximized();
        m_bMaximized = true;
    }
}

// close() sends a close event first, so closeEvent can still refuse and the window then stays.
void solvaneViewer::MainWindowClose()
{
    close();
}

void solvaneViewer::FileSaveCheck()
{
    solvaneApp* app = GetApp();
    if (app && app->m_bStudyLoaded) {
        if (app->m_nWorkspace == 4) {
            if (m_pReportManager && m_pReportManager->GetReportWidget())
                m_pReportManager->GetReportWidget()->saveAs();
        } else if (m_pMainToolManager) {
            m_pMainToolManager->OnFileSave();
        }
        return;
    }
    solvane::ShowMessage(nullptr, solvane::MessageKind::Information, tr("project file"),
                         tr("Please load dicom file."), m_pStyleSheet ? m_pStyleSheet->GetMessageBoxStyle() : QString());
}

int solvaneViewer::PlanWorkspacesBuilt() const
{
    return (m_pPanoramaManager ? BuildingPanorama : 0) | (m_pCrossSectionManager ? BuildingCrossSection : 0);
}

// Gives the plan as one byte string, so that two moments can be compared with ==. workspaces says
// which panels count, which lets a caller leave out one built since. Without a loaded study the
// result is empty.
QByteArray solvaneViewer::PlanOnScreen(int workspaces) const
{
    const solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return QByteArray();
    // Asking builds nothing.
    solvane::PlanWorkspaces ws;
    ws.pano = workspaces & BuildingPanorama ? m_pPanoramaManager : nullptr;
    ws.mpr = m_pMPRManager;
    ws.cross = workspaces & BuildingCrossSection ? m_pCrossSectionManager : nullptr;
    // The host's link is no edit of the plan, and a hand-over sets it before
    // it asks whether the plan may go: left out, as the enciphered path is.
    ws.interlocked = false;
    // Without the enciphered path, which differs at every writing.
    const solvane::ProjectPlan plan = solvane::GatherProjectPlan(*app, ws, QString());
    // The mask leads, so strings taken with different masks never match, even for the same plan.
    // The zero bytes keep the parts apart.
    return QByteArray::number(workspaces) + '\0' + app->m_strStudyPath.toUtf8() + '\0'
        + solvane::EncodeProjectPlan(plan, false);
}

// The mask is kept with the plan because TakeBuiltIntoSavedPlan has to ask again with the same
// one.
void solvaneViewer::NoteProjectSaved()
{
    m_nSavedPlanWorkspaces = PlanWorkspacesBuilt();
    m_savedPlan = PlanOnScreen(m_nSavedPlanWorkspaces);
}

// A panel built after the save changes the mask, and MayLeavePlan would then see a difference
// though nobody edited anything. So the plan is compared once more with the old mask: if it
// matches, the state is taken again with the new panel included. If it differs, there is a real
// edit, and the old state stays so that the question is still asked.
void solvaneViewer::TakeBuiltIntoSavedPlan()
{
    const int built = PlanWorkspacesBuilt();
    if (m_savedPlan.isEmpty() || built == m_nSavedPlanWorkspaces
        || PlanOnScreen(m_nSavedPlanWorkspaces) != m_savedPlan)
        return;
    m_nSavedPlanWorkspaces = built;
    m_savedPlan = PlanOnScreen(built);
}

// True means the caller may go on: no study, no change, a project written, or the answer No.
// discarded may be null; it becomes true just for No, so the caller can tell dropped work from
// saved work.
bool solvaneViewer::MayLeavePlan(PlanCloser closer, bool* discarded)
{
    if (discarded)
        *discarded = false;
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return true;
    // Before another study or project, nothing changed since the study was
    // opened or the project saved: nothing to ask. The close always asks.
    if (closer != PlanCloser::Exit && !m_savedPlan.isEmpty() && m_savedPlan == PlanOnScreen(PlanWorkspacesBuilt()))
        return true;
    const QString title = closer == PlanCloser::Exit        ? tr("Exit")
                          : closer == PlanCloser::StudyOpen ? tr("Dicom file open")
                          : closer == PlanCloser::Crop      ? tr("Dicom Crop")
                                                            : tr("Project save file open");
    const QMessageBox::StandardButton answer = solvane::ShowMessage(
        nullptr, solvane::MessageKind::QuestionWithCancel, title, tr("Do you want to save project file?"),
        m_pStyleSheet ? m_pStyleSheet->GetMessageBoxStyle() : QString());
    if (answer == QMessageBox::Yes) {
        if (!m_pMainToolManager)
            return false;
        // Go on only once the project has really been written.
        m_pMainToolManager->m_bProjectSaveCancelled = false;
        // The outcome of OnFileSave is read from these two members, so both are cleared first; a
        // value left from an earlier save would pass for this one.
        m_pMainToolManager->m_bProjectSaved = false;
        m_pMainToolManager->OnFileSave();
        const bool saved = m_pMainToolManager->m_bProjectSaved && !m_pMainToolManager->m_bProjectSaveCancelled;
        m_pMainToolManager->m_bProjectSaveCancelled = false;
        return saved;
    }
    if (answer == QMessageBox::No) {
        if (discarded)
            *discarded = true;
        return true;
    }
    return false;
}

bool solvaneViewer::MayLeaveReportPage()
{
    ReportWidget* page = m_pReportManager ? m_pReportManager->GetReportWidget() : nullptr;
    return !page || page->MaybeSaveReport();
}

void solvaneViewer::closeEvent(QCloseEvent* event)
{
    // The plan's question, then the report page's, as Open asks them: a
    // Cancel at either keeps the program open with both.
    bool discarded = false;
    if (!MayLeavePlan(PlanCloser::Exit, &discarded) || !MayLeaveReportPage()) {
        event->ignore();
        return;
    }
    // Both questions have let the program go by now, so a Cancel at the report page leaves these
    // dialogs standing. The pointers are cleared so that a deleted dialog is not reached through
    // them.
    if (discarded) {
        if (m_pTransferFunctionsDialog && m_pTransferFunctionsDialog->isVisible()) {
            delete m_pTransferFunctionsDialog;
            m_pTransferFunctionsDialog = nullptr;
        }
        if (m_pVolumeMeasureDialog && m_pVolumeMeasureDialog->isVisible()) {
            delete m_pVolumeMeasureDialog;
            m_pVolumeMeasureDialog = nullptr;
        }
    }
    event->accept();
}

bool solvaneViewer::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // A second start's reload request arrives through the single-instance
    // channel (see main), not as a native window message.
    return QMainWindow::nativeEvent(eventType, message, result);
}
