/*
 * Lays out the four MPR views in a two by two grid, swaps one of them into a full-screen frame and
 * back, and answers the buttons that lie over the views. Each view sits in a frame of its own, and
 * maximising moves the view itself, not a copy, to the other frame. The overlay controls are in no
 * layout: they are placed by hand, so they have to be placed again after a resize or a rebuild.
 * The application's m_nFullScreenView tells the placing code which frame is in use. Changes that
 * affect the picture end in RefreshAll(), which goes through the manager.
 */
#include "Views/MPR/MPRWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "MainTool/MainToolManager.h"
#include "MainTool/PieMenu.h"
#include "Settings/StyleSheetUI.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MprAddControls.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Volume/MPRVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

namespace {

// Codes taken by ToggleFullScreenView() and kept in the application's m_nFullScreenView. There 0
// stands for the four-cell layout, so no view may use 0.
enum FullScreenCode { FullAxial = 13, FullSagittal = 14, FullCoronal = 15, FullVolume = 16 };

// The frame's own horizontal layout, made at the first call and kept.
QHBoxLayout* FrameLayout(QWidget* frame)
{
    if (auto* layout = qobject_cast<QHBoxLayout*>(frame->layout()))
        return layout;
    // Passing the frame to the constructor installs the layout on it, which is how the next call
    // finds it.
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

solvaneApp* App() { return GetApp(); }

} // namespace

void MPRWidget::SetManager(MPRManager* manager)
{
    m_pManager = manager;
    if (!manager)
        return;
    // The views were made before the manager was complete (it creates this
    // panel first), so they learn its tool state here.
    for (MPRSliceView* view : {static_cast<MPRSliceView*>(m_pAxialView), static_cast<MPRSliceView*>(m_pCoronalView),
                               static_cast<MPRSliceView*>(m_pSagittalView)})
        view->Measure().SetTools(*manager);
}

MPRWidget::MPRWidget(QWidget* parent)
    : QWidget(parent)
{
    // The views start as children of the outer parent; BuildViewLayout() moves them into their
    // frames.
    m_pVolumeView = new MPRVolumeView(parent);
    m_pAxialView = new MPRAxialView(parent);
    m_pCoronalView = new MPRCoronalView(parent);
    m_pSagittalView = new MPRSagittalView(parent);
    m_pAddControls = new MprAddControls(parent ? parent : this);
    m_pAddControls->hide();
    m_font = QFont(QStringLiteral("helvetica"), 10);

    if (!layout()) {
        m_pMainLayout = new QVBoxLayout;
        m_pMainLayout->setContentsMargins(0, 0, 0, 0);
        m_pMainLayout->setSpacing(0);
        m_pGridLayout = new QGridLayout;
        m_pGridLayout->setContentsMargins(0, 0, 0, 0);
        m_pGridLayout->setSpacing(0);
        m_pMainLayout->addLayout(m_pGridLayout, 0);

        m_pAxialFrame = new QWidget(this);
        m_pVolumeFrame = new QWidget(this);
        m_pCoronalFrame = new QWidget(this);
        m_pSagittalFrame = new QWidget(this);
        m_pFullScreenFrame = new QWidget(this);
        // Shown only while a view is maximised, in place of the four cells.
        m_pGridLayout->addWidget(m_pFullScreenFrame, 0, 0, 2, 2);
        // The hidden frame spans the same cells as the other four, and a hidden widget takes no
        // room in the grid.
        m_pFullScreenFrame->hide();
        m_pGridLayout->addWidget(m_pAxialFrame, 0, 1);
        m_pGridLayout->addWidget(m_pVolumeFrame, 0, 0);
        m_pGridLayout->addWidget(m_pCoronalFrame, 1, 0);
        m_pGridLayout->addWidget(m_pSagittalFrame, 1, 1);

        // The order counts: the views enter their frames before the controls are added over them,
        // and the thickness combo can be filled only once the slice info panel has been added.
        BuildViewLayout();
        m_pAddControls->AddVolumeToolBox(m_pVolumeFrame, this);
        m_pAddControls->AddSliceInfoPanel(m_pAxialFrame, this);
        FillSliceThicknessCombo();
        setLayout(m_pMainLayout);
    }

    m_pPieMenu = new PieMenu(this);
    m_pPieMenu->AddMeasureTools(this);
    // The volume view's right drag rotates; only the slice views open the menu.
    m_pVolumeView->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* view : {static_cast<QWidget*>(m_pAxialView), static_cast<QWidget*>(m_pCoronalView),
                          static_cast<QWidget*>(m_pSagittalView)})
        m_pPieMenu->OpenOnRightClick(view);

    m_pFullScreenLayout = new QHBoxLayout(m_pFullScreenFrame);
    m_pFullScreenLayout->setContentsMargins(0, 0, 0, 0);
    m_pFullScreenLayout->setSpacing(0);
    m_bViewMaximized = false;
}

MPRWidget::~MPRWidget() = default;

// The manager set on this panel comes first, then the viewer's. During start-up both can be
// missing, so callers have to test for null.
MPRManager* MPRWidget::Manager() const
{
    if (m_pManager)
        return m_pManager;
    return g_pViewer ? g_pViewer->GetMPRManager() : nullptr;
}

void MPRWidget::RefreshAll()
{
    if (MPRManager* m = Manager())
        m->RefreshViews(0, 0, 0);
}

void MPRWidget::BuildViewLayout()
{
    const std::pair<QWidget*, QWidget*> cells[] = {{m_pAxialFrame, m_pAxialView},
                                                    {m_pVolumeFrame, m_pVolumeView},
                                                    {m_pCoronalFrame, m_pCoronalView},
                                                    {m_pSagittalFrame, m_pSagittalView}};
    for (const auto& cell : cells) {
        // Adding a view to the frame's layout makes it a child of that frame. Qt hides a widget
        // when its parent changes, hence the show() that follows.
        FrameLayout(cell.first)->addWidget(cell.second);
        cell.second->show();
    }
}

void MPRWidget::ShowSliceInfoPanel()
{
    // Only the panel is tested: the two buttons and the combo are taken to exist whenever it does.
    if (!m_pSliceInfoPanel)
        return;
    m_pSliceInfoPanel->show();
    m_pSliceInfoCollapseButton->show();
    m_pThicknessCombo->show();
    m_pSliceInfoExpandButton->hide();
    // What the user sees: the first click of "Slice Info" collapses it.
    m_bSliceInfoExpanded = true;
}

void MPRWidget::FillSliceThicknessCombo()
{
    if (!m_pThicknessCombo)
        return;
    // Adding the first item to an empty combo makes index 0 current. Unblocked, that signal could
    // reach OnCbnSelechangeComboSliceThickness() and overwrite the stored thickness with 0 before
    // the last line here reads it.
    QSignalBlocker block(m_pThicknessCombo);
    m_pThicknessCombo->clear();
    // The index equals the thickness in millimetres: a stored 2 selects "2.0mm". A new entry has
    // to keep to that, or the stored value changes its meaning.
    for (const char* text : {"0.0mm", "1.0mm", "2.0mm", "3.0mm"})
        m_pThicknessCombo->addItem(QString::fromLatin1(text));
    m_pThicknessCombo->setCurrentIndex(App() ? App()->m_nSliceThickness : 0);
}

// Sets up the volume tool box in another frame without losing the clipping state. The slider
// values and enabled flags are read before AddVolumeToolBox() and written back after it, so a
// slider at 40 is still at 40 after the move. A slider that does not exist yet counts as 100 and
// disabled.
void MPRWidget::RebuildVolumeToolBox(QWidget* frame)
{
    int values[3] = {100, 100, 100};
    bool enabled[3] = {false, false, false};
    for (int i = 0; i < 3; ++i)
        if (m_pClipSlider[i]) {
            values[i] = m_pClipSlider[i]->value();
            enabled[i] = m_pClipSlider[i]->isEnabled();
        }
    m_pAddControls->AddVolumeToolBox(frame, this);
    for (int i = 0; i < 3; ++i) {
        // Restoring a value is not a user's change, so it must not set off the clipping handlers.
        QSignalBlocker block(m_pClipSlider[i]);
        m_pClipSlider[i]->setValue(values[i]);
        m_pClipSlider[i]->setEnabled(enabled[i]);
    }
    ConnectClipSliders();
}

void MPRWidget::ConnectClipSliders()
{
    // At start-up the tool panel connects the first sliders itself.
    MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    if (!tool)
        return;
    // The slider order is axial, sagittal, coronal, unlike the order of the frames. Call this once
    // for each new set of sliders: a second connection on the same slider would run its handler
    // twice for each change.
    connect(m_pClipSlider[0], &QSlider::valueChanged, tool, &MainToolManager::ValueChangedClipping_Axial);
    connect(m_pClipSlider[1], &QSlider::valueChanged, tool, &MainToolManager::ValueChangedClipping_Sagital);
    connect(m_pClipSlider[2], &QSlider::valueChanged, tool, &MainToolManager::ValueChangedClipping_Coronal);
}

// Maximises the view named by code or, if one is maximised already, puts that one back. On the way
// back the argument is ignored and m_nMaximizedCode decides.
void MPRWidget::ToggleFullScreenView(int code)
{
    solvaneApp* app = App();
    if (!m_bViewMaximized) {
        for (QWidget* frame : {m_pAxialFrame, m_pVolumeFrame, m_pCoronalFrame, m_pSagittalFrame, m_pFullScreenFrame})
            frame->hide();
        m_pFullScreenFrame->show();
        // Has to be set before the switch: ResizeToolBox() reads it to choose the frame it
        // measures.
        if (app)
            app->m_nFullScreenView = code;
        switch (code) {
        case FullAxial:
            m_pFullScreenLayout->addWidget(m_pAxialView);
            // The panel follows its view into the full-screen frame. Its combo is then filled
            // again and the panel shown expanded, to match the flag that ShowSliceInfoPanel()
            // sets.
            m_pAddControls->AddSliceInfoPanel(m_pFullScreenFrame, this);
            m_pAxialView->show();
            FillSliceThicknessCombo();
            ShowSliceInfoPanel();
            break;
        case FullSagittal:
            m_pFullScreenLayout->addWidget(m_pSagittalView);
            m_pSagittalView->show();
            break;
        case FullCoronal:
            m_pFullScreenLayout->addWidget(m_pCoronalView);
            m_pCoronalView->show();
            break;
        case FullVolume:
            m_pFullScreenLayout->addWidget(m_pVolumeView);
            // The tool box is rebuilt first, since the two calls below hide, show and place the
            // controls it leaves in the member pointers.
            RebuildVolumeToolBox(m_pFullScreenFrame);
            m_pVolumeView->show();
            ResetVolumeToolBox();
            ResizeToolBox();
            break;
        default: break;
        }
        m_nMaximizedCode = code;
        m_bViewMaximized = true;
        return;
    }

    // The view that is maximised goes back, whichever view the caller took
    // for the active one: otherwise it would stay behind in the hidden frame.
    code = m_nMaximizedCode;

    // The full-screen frame was made last and so lies over the four cells:
    // left shown, it would cover them with an empty ground.
    m_pFullScreenFrame->hide();
    for (QWidget* frame : {m_pAxialFrame, m_pVolumeFrame, m_pCoronalFrame, m_pSagittalFrame})
        frame->show();
    // Cleared before the switch, so that ResizeToolBox() measures the volume's own cell again.
    if (app)
        app->m_nFullScreenView = 0;
    m_pVolumeView->show();
    switch (code) {
    case FullAxial:
        // Adding the view to its cell's layout also takes it out of the full-screen frame, as a
        // widget has one parent only.
        FrameLayout(m_pAxialFrame)->addWidget(m_pAxialView);
        m_pAddControls->AddSliceInfoPanel(m_pAxialFrame, this);
        FillSliceThicknessCombo();
        ShowSliceInfoPanel();
        m_pAxialView->show();
        break;
    case FullSagittal:
        FrameLayout(m_pSagittalFrame)->addWidget(m_pSagittalView);
        m_pSagittalView->show();
        break;
    case FullCoronal:
        FrameLayout(m_pCoronalFrame)->addWidget(m_pCoronalView);
        m_pCoronalView->show();
        break;
    case FullVolume:
        FrameLayout(m_pVolumeFrame)->addWidget(m_pVolumeView);
        RebuildVolumeToolBox(m_pVolumeFrame);
        ResetVolumeToolBox();
        ResizeToolBox();
        break;
    default: break;
    }
    RefreshAll();
    m_bViewMaximized = false;
}

// Brings the box to its closed state. Flags and widgets change together because
// OnBnClickedClipping() goes by m_bClippingPanelOpen: with a stale true, the next click would
// close instead of open.
void MPRWidget::ResetVolumeToolBox()
{
    m_bClippingPanelOpen = false;
    m_bClippingActive = false;
    for (QWidget* w : {static_cast<QWidget*>(m_pAxialCheck), static_cast<QWidget*>(m_pSagittalCheck),
                       static_cast<QWidget*>(m_pCoronalCheck), static_cast<QWidget*>(m_pAllOnOffCheck),
                       static_cast<QWidget*>(m_pClippingCaption), static_cast<QWidget*>(m_pClippingCloseButton)})
        if (w)
            w->hide();
    if (m_pClippingButton)
        m_pClippingButton->show();
    if (m_pAddFixtureButton)
        m_pAddFixtureButton->show();
    PlaceEditorButton();
}

void MPRWidget::PlaceEditorButton()
{
    if (!m_pTFButton || !m_pAddFixtureButton)
        return;
    // The editor button hangs below the fixture button: 40 high plus a gap of 10, so a fixture
    // button at y 65 puts it at y 115. Call this after each move of the fixture button.
    m_pTFButton->setGeometry(m_pAddFixtureButton->x(), m_pAddFixtureButton->y() + 50, 40, 40);
    m_pTFButton->show();
}

void MPRWidget::OnBnClickedTFButton()
{
    const solvaneApp* app = App();
    if (!app || !app->m_bStudyLoaded || !g_pViewer)
        return;
    if (solvaneDialogs::TransferFunctionsDialog* dialog = g_pViewer->GetTransferFunctionsDialog())
        dialog->ShowEditor();
}

void MPRWidget::ResizeToolBox()
{
    if (!m_pClippingButton)
        return;
    const solvaneApp* app = App();
    // Without an application the volume's cell is used.
    QWidget* frame = app && app->m_nFullScreenView == FullVolume ? m_pFullScreenFrame : m_pVolumeFrame;
    const int w = frame->width();
    // The box keeps to the right edge. In a frame 600 wide the button runs from 550 to 590, and
    // the panel starts at 430 and, being 160 wide, ends at 590 as well.
    m_pClippingButton->setGeometry(w - 50, 15, 40, 40);
    // Only x follows the frame. The y is kept, because it differs between the open and the closed
    // clipping panel.
    m_pAddFixtureButton->setGeometry(m_pClippingButton->x(), m_pAddFixtureButton->y(), 40, 40);
    m_pAddFixtureButton->show();
    PlaceEditorButton();
    m_pClippingPanel->setGeometry(m_pClippingButton->x() - 120, m_pClippingPanel->y(), 160, 100);
}

// Places the slice info controls at the lower left of the frame; comboOffset moves the combo down
// within the panel.
void MPRWidget::PlaceSliceInfo(QWidget* frame, int comboOffset)
{
    if (!m_pSliceInfoPanel)
        return;
    const int h = frame->height();
    // At a frame height of 400 the panel starts at y 365 and the collapse button at 349, so its 16
    // pixels end where the panel begins. The expand button, at 379, takes the panel's place at the
    // bottom. With an offset of 4 the combo lies at 369.
    m_pSliceInfoPanel->setGeometry(5, h - 35, 104, 32);
    const int y = m_pSliceInfoPanel->y();
    m_pSliceInfoCollapseButton->setGeometry(5, y - 16, 104, 16);
    m_pSliceInfoExpandButton->setGeometry(5, h - 21, 104, 16);
    m_pThicknessCombo->setGeometry(31, y + comboOffset, 70, 20);
}

void MPRWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeToolBox();
    // With another view maximised neither branch runs, as the axial cell is hidden then. The panel
    // is placed again at a resize in the four-cell layout.
    const int maximized = App() ? App()->m_nFullScreenView : 0;
    if (maximized == 0)
        PlaceSliceInfo(m_pAxialFrame, 4);
    else if (maximized == FullAxial)
        PlaceSliceInfo(m_pFullScreenFrame, 8);
}

void MPRWidget::PlaneCheckClicked(QPushButton* check)
{
    // Once one plane is off, "all" no longer holds. setChecked() does not emit clicked(), so
    // clearing the box here leaves the other planes as they are. The reverse is not done: checking
    // the last plane by hand does not check the "all" box.
    if (check && !check->isChecked() && m_pAllOnOffCheck && m_pAllOnOffCheck->isChecked())
        m_pAllOnOffCheck->setChecked(false);
    RefreshAll();
}

void MPRWidget::OnChekBoxClickedAxial() { PlaneCheckClicked(m_pAxialCheck); }
void MPRWidget::OnChekBoxClickedSagittal() { PlaneCheckClicked(m_pSagittalCheck); }
void MPRWidget::OnChekBoxClickedCoronal() { PlaneCheckClicked(m_pCoronalCheck); }

void MPRWidget::OnBnClickedAllOnOff2D3D()
{
    // A missing "all" box counts as off.
    const bool on = m_pAllOnOffCheck && m_pAllOnOffCheck->isChecked();
    for (QPushButton* check : {m_pAxialCheck, m_pSagittalCheck, m_pCoronalCheck})
        if (check)
            check->setChecked(on);
    RefreshAll();
}

// Sets the state from code and carries it over to the tool panel's button; otherwise the two would
// disagree, as OnBnClickedMprAxisOnOff() reads the button. Nothing is redrawn here, so the caller
// has to refresh.
void MPRWidget::SetAxisHidden(bool hidden)
{
    m_bAxisHidden = hidden;
    if (g_pViewer && g_pViewer->GetMainToolManager())
        if (QPushButton* button = g_pViewer->GetMainToolManager()->m_ui.btnMprLineOff)
            button->setChecked(hidden);
}

// A checkable button has changed its state before clicked() is sent, so that state is copied, not
// inverted.
void MPRWidget::OnBnClickedMprAxisOnOff()
{
    const solvaneApp* app = App();
    if (!app || !app->m_bStudyLoaded)
        return;
    QPushButton* button = nullptr;
    if (g_pViewer && g_pViewer->GetMainToolManager())
        button = g_pViewer->GetMainToolManager()->m_ui.btnMprLineOff;
    // Without the tool panel (tests, start-up) a click toggles.
    m_bAxisHidden = button ? button->isChecked() : !m_bAxisHidden;
    RefreshAll();
}

void MPRWidget::OnClickedSliceInfoBtn()
{
    if (!m_pSliceInfoPanel)
        return;
    // The flag decides, not the button that was clicked. Panel and combo go together, and just one
    // of the collapse and expand buttons is shown at a time.
    if (m_bSliceInfoExpanded) {
        m_pSliceInfoPanel->hide();
        m_pThicknessCombo->hide();
        m_pSliceInfoExpandButton->show();
        m_pSliceInfoCollapseButton->hide();
    } else {
        m_pSliceInfoExpandButton->hide();
        m_pSliceInfoCollapseButton->show();
        m_pSliceInfoPanel->show();
        m_pThicknessCombo->show();
    }
    m_bSliceInfoExpanded = !m_bSliceInfoExpanded;
}

void MPRWidget::OnCbnSelechangeComboSliceThickness(int index)
{
    // The stored index is also what FillSliceThicknessCombo() selects when the panel is set up
    // again in another frame.
    if (solvaneApp* app = App())
        app->m_nSliceThickness = index;
    RefreshAll();
}

// This handler and the next three pass the choice on to the manager, cursor first and then tool.
// They do nothing if there is no manager, and ask for no redraw.
void MPRWidget::BtnClick2D_ROI()
{
    if (MPRManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolRect();
    }
}

void MPRWidget::BtnClick2D_LineProfile()
{
    if (MPRManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolLineProfile();
    }
}

void MPRWidget::BtnClick2D_Angle()
{
    if (MPRManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolAngle3Point();
    }
}

void MPRWidget::BtnClick2D_Distance()
{
    if (MPRManager* m = Manager()) {
        m->SetMeasureCursor();
        m->SetToolDistance();
    }
}

void MPRWidget::BtnClicked2D3D_Clipping()
{
    StyleSheetUI* sheets = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    // The flag changes even without style sheets or a button; only the button's look is skipped
    // then.
    if (m_b2D3DClipping) {
        if (sheets && m_p2D3DClipButton)
            m_p2D3DClipButton->setStyleSheet(sheets->Get3dShow2dOffStyle());
        m_b2D3DClipping = false;
    } else {
        if (sheets && m_p2D3DClipButton)
            m_p2D3DClipButton->setStyleSheet(sheets->Get3dShow2dOnStyle());
        m_b2D3DClipping = true;
    }
}

void MPRWidget::OnBnClickedClipping()
{
    if (!m_pClippingButton)
        return;
    // Opening puts the panel where the button was. With the button at (550, 15) the panel covers y
    // 15 to 115, the fixture button goes to y 125 and the editor button to y 175.
    if (!m_bClippingPanelOpen) {
        m_bClippingPanelOpen = true;
        m_bClippingActive = true;
        m_pClippingButton->hide();
        // Hiding a widget does not change its geometry, so the position can still be read.
        const QRect r = m_pClippingButton->geometry();
        for (QPushButton* check : {m_pAxialCheck, m_pSagittalCheck, m_pCoronalCheck, m_pAllOnOffCheck})
            check->show();
        m_pClippingPanel->setGeometry(r.x() - 120, r.y(), 160, 100);
        m_pClippingPanel->show();
        m_pClippingCaption->show();
        m_pClippingCloseButton->show();
        m_pAddFixtureButton->setGeometry(r.x(), r.y() + 110, 40, 40);
        PlaceEditorButton();
        return;
    }
    m_bClippingPanelOpen = false;
    for (QWidget* w : {static_cast<QWidget*>(m_pClippingPanel), static_cast<QWidget*>(m_pClippingBackdrop),
                       static_cast<QWidget*>(m_pClippingCaption), static_cast<QWidget*>(m_pAxialCheck),
                       static_cast<QWidget*>(m_pSagittalCheck), static_cast<QWidget*>(m_pCoronalCheck),
                       static_cast<QWidget*>(m_pAllOnOffCheck), static_cast<QWidget*>(m_pClippingCloseButton)})
        w->hide();
    // The button returns at the panel's height. With the panel at y 15 the fixture button goes
    // back up to y 65 and the editor button to y 115.
    const QRect old = m_pClippingButton->geometry();
    m_pClippingButton->setGeometry(old.x(), m_pClippingPanel->y(), old.width(), old.height());
    m_pClippingButton->show();
    const QRect r = m_pClippingButton->geometry();
    m_pAddFixtureButton->setGeometry(r.x(), r.y() + 50, 40, 40);
    PlaceEditorButton();
}

void MPRWidget::OnBnClickedFlipping()
{
    // The flip button sits in the clipping panel, which sets this flag when it opens.
    if (m_bClippingActive)
        return;
    MPRManager* m = Manager();
    MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    StyleSheetUI* sheets = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    if (!m)
        return;
    // The tool panel is called while m_bFlipped still holds the old value. The flag turns after
    // that and before the refresh, so the redraw starts from the new state.
    if (m->m_bFlipped) {
        if (tool)
            tool->DefaultSliderValue(0);
        if (sheets && m_pFlipButton)
            m_pFlipButton->setStyleSheet(sheets->GetFlipInactiveStyle());
    } else {
        if (tool)
            tool->ResetClippingPlanes();
        if (sheets && m_pFlipButton)
            m_pFlipButton->setStyleSheet(sheets->GetFlipStyle());
    }
    m->m_bFlipped = !m->m_bFlipped;
    m->RefreshViews(0, 0, 0);
}
