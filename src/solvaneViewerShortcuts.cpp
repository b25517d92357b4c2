// The program's keyboard shortcuts, the full-screen toggle of the view in use
// and the brightness and contrast drag.
#include "solvaneViewer.h"

#include "MainTool/ToolGroupButtons.h"

#include "MainTool/MainToolManager.h"
#include "Settings/ShortCutSetMgr.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionView.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include <algorithm>

// Builds the whole set afresh, so it can run again when the keys in the settings change: deleting
// a QShortcut also drops its connections. Entry i of the text table, m_shortcuts[i] and row(i + 1)
// are one shortcut, so the table's order and the row numbers below must change together. For
// example, the text at index 3 is the save key, and row(4) is connected to OnFileSave.
void solvaneViewer::CreateShortcuts()
{
    ShortCutSetMgr* keys = GetApp() ? GetApp()->GetShortCutSetMgr() : ShortCutSetMgr::GetInstance();
    // The settings keep key sequences in portable text; the four tab keys
    // have no stored value, so those shortcuts stay without a key.
    const QString texts[kShortcutCount] = {
        QString(),
        QString(),
        keys->GetShortCutFileOpen(),
        keys->GetShortCutFileSave(),
        keys->GetShortCutArrow(),
        keys->GetShortCutCircle(),
        keys->GetShortCutText(),
        keys->GetShortCutPolygon(),
        keys->GetShortCutMeasur(),
        keys->GetShortCutDistance(),
        keys->GetShortCutAngle(),
        keys->GetShortCutHU(),
        keys->GetShortCutLineProfile(),
        keys->GetShortCutVolumeSculpture(),
        keys->GetShortCutFullArea(),
        keys->GetShortCutFreeArea(),
        keys->GetShortCutFrameArea(),
        keys->GetShortCutThumbNail(),
        keys->GetShortCutClip(),
        keys->GetShortCutFlip(),
        QString(),
        QString(),
        QString(),
        QString(),
        keys->GetShortCutSetting(),
        keys->GetShortCutHelp(),
        QStringLiteral("space"),
        keys->GetShortCutAddFixture(),
        QStringLiteral("Ctrl+Alt+O"),
        QStringLiteral("ctrl+alt+shift+O"),
    };
    for (int i = 0; i < kShortcutCount; ++i) {
        delete m_shortcuts[i];
        m_shortcuts[i] = new QShortcut(this);
        // Undo and redo have fixed keys; their empty table entries just hold the places. For the
        // other rows, an empty text gives a shortcut that no key triggers.
        if (i == 0)
            m_shortcuts[i]->setKey(QKeySequence(Qt::CTRL + Qt::Key_Z));
        else if (i == 1)
            m_shortcuts[i]->setKey(QKeySequence(Qt::CTRL + Qt::Key_Y));
        else
            m_shortcuts[i]->setKey(QKeySequence(texts[i], QKeySequence::PortableText));
    }
    m_strFileOpenKey = texts[2];

    // The width 0 in arg() means no padding, so a key text of "Ctrl+O" is shown as "(Ctrl+O)".
    // Index 24 below is the settings key, which is row 25.
    m_ui.m_btnMainOpen->setToolTip(tr("Dicom file open") + tr("(%1)").arg(texts[2], 0, QLatin1Char(' ')));
    m_ui.m_btnMainSave->setToolTip(tr("Project Save") + tr("(%1)").arg(texts[3], 0, QLatin1Char(' ')));
    m_ui.m_btnMainProjectOpen->setToolTip(tr("Project save file open"));
    m_ui.m_btnMainSetting->setToolTip(tr("Setting") + tr("(%1)").arg(texts[24], 0, QLatin1Char(' ')));

    // Rows count from 1, as in GetShortcut, while the array counts from 0.
    const auto row = [this](int n) { return m_shortcuts[n - 1]; };
    // Read once, here: if there is no tool manager yet, the rows connected under if (mtm) stay
    // without an action until this method runs again.
    MainToolManager* mtm = m_pMainToolManager;
    // A key of the panorama panel finds it when pressed, built then if need be.
    const auto onPanorama = [this](void (PanoramaWidget::*slot)()) {
        // The returned lambda outlives this call, so it copies the member pointer, and it looks
        // the panel up at each press instead of holding a pointer to it.
        return [this, slot] {
            PanoramaManager* pano = GetPanoramaManager();
            if (PanoramaWidget* pw = pano ? pano->GetPanoramaWidget() : nullptr)
                (pw->*slot)();
        };
    };

    connect(row(29), &QShortcut::activated, this, &solvaneViewer::HiddenOpen1);
    connect(row(30), &QShortcut::activated, this, &solvaneViewer::HiddenOpen2);
    if (mtm) {
        connect(row(3), &QShortcut::activated, mtm, &MainToolManager::OnBnClickedFileOpen);
        connect(row(4), &QShortcut::activated, mtm, &MainToolManager::OnFileSave);
    }
    connect(row(5), &QShortcut::activated, this, &solvaneViewer::OnShortCutArrow);
    connect(row(6), &QShortcut::activated, this, &solvaneViewer::OnShortCutCircle);
    connect(row(7), &QShortcut::activated, this, &solvaneViewer::OnShortCutText);
    connect(row(8), &QShortcut::activated, this, &solvaneViewer::OnShortCutPolygon);
    connect(row(9), &QShortcut::activated, this, &solvaneViewer::OnShortCutLines);
    connect(row(10), &QShortcut::activated, this, &solvaneViewer::OnShortCutDistance);
    connect(row(11), &QShortcut::activated, this, &solvaneViewer::OnShortCutAngle);
    connect(row(12), &QShortcut::activated, this, &solvaneViewer::OnShortCutRect);
    connect(row(13), &QShortcut::activated, this, &solvaneViewer::OnShortCutLineProfile);
    if (mtm) {
        connect(row(14), &QShortcut::activated, mtm, &MainToolManager::OnButtonVolumeSculpture);
        connect(row(15), &QShortcut::activated, mtm, &MainToolManager::OnCapture);
        connect(row(16), &QShortcut::activated, mtm, &MainToolManager::OnCaptureFreeArea);
        connect(row(17), &QShortcut::activated, mtm, &MainToolManager::OnCaptureFrameCapture);
        connect(row(18), &QShortcut::activated, mtm, &MainToolManager::OnCaptureThumnail);
    }
    // The window is given as the context, so Qt drops the connection along with it and the lambda
    // does not run on a window that is gone.
    connect(row(19), &QShortcut::activated, this, onPanorama(&PanoramaWidget::onBnclicked3DClipingButton));
    if (mtm) {
        connect(row(20), &QShortcut::activated, mtm, &MainToolManager::OnChkBoxClickedFlip);
        connect(row(25), &QShortcut::activated, mtm, &MainToolManager::OnBnClickedSetting);
    }
    connect(row(27), &QShortcut::activated, this, &solvaneViewer::FullScreenShortCut);
    connect(row(28), &QShortcut::activated, this, onPanorama(&PanoramaWidget::OnBnClickedAddImplantButton));
    connect(row(1), &QShortcut::activated, this, &solvaneViewer::Undo);
    connect(row(2), &QShortcut::activated, this, &solvaneViewer::Redo);
}

// Takes the one-based row of CreateShortcuts: 1 is undo, kShortcutCount the last. Other values
// give null.
QShortcut* solvaneViewer::GetShortcut(int row) const
{
    return row >= 1 && row <= kShortcutCount ? m_shortcuts[row - 1] : nullptr;
}

// Switches the first kSwitchedShortcuts entries and leaves those after them alone, so a shortcut's
// place in the table also decides whether typing a note turns it off.
void solvaneViewer::SetShortcutsEnabled(bool enabled)
{
    for (int i = 0; i < kSwitchedShortcuts; ++i)
        if (m_shortcuts[i])
            m_shortcuts[i]->setEnabled(enabled);
}

namespace {

// The notes of the view in use; null where that view keeps none.
const std::vector<MeasurementRecord>* ActiveMeasurementList(const solvaneViewer& w)
{
    const solvaneApp* app = GetApp();
    if (!app)
        return nullptr;
    // The view number alone does not name a view: 1, 3 and 12 to 14 occur in more than one work
    // space, so there the work space picks the widget.
    const int view = app->m_nActiveView;
    const int space = app->m_nWorkspace;
    // A work space not built keeps no notes: asking builds nothing.
    PanoramaWidget* pw = w.PanoramaManagerIfBuilt() ? w.PanoramaManagerIfBuilt()->GetPanoramaWidget() : nullptr;
    CrossSectionWidget* cw =
        w.CrossSectionManagerIfBuilt() ? w.CrossSectionManagerIfBuilt()->GetCrossSectionWidget() : nullptr;
    MPRWidget* mw = w.GetMPRManager() ? w.GetMPRManager()->GetMPRWidget() : nullptr;
    // Takes any view class that has Measure() and gives null for a view that does not exist, so
    // its callers below check just the widget.
    const auto listOf = [](auto* v) -> const std::vector<MeasurementRecord>* {
        return v ? &v->Measure().m_vecMeasurements : nullptr;
    };
    switch (view) {
    case 1:
        if (space == 1 && pw && pw->GetAxialView())
            return &pw->GetAxialView()->m_measure.m_vecMeasurements;
        if (space == 3 && cw && cw->GetAxialView())
            return &cw->GetAxialView()->m_measure.m_vecMeasurements;
        return nullptr;
    case 2: return pw ? listOf(pw->GetTangentView()) : nullptr;
    case 3:
        // The panorama view of the implant layout is the panorama work space's.
        if (space == 1 || space == 2)
            return pw ? listOf(pw->GetPanoramaView()) : nullptr;
        if (space == 3)
            return cw ? listOf(cw->GetPanoramaView()) : nullptr;
        return nullptr;
    // The casts go up to the base class that is asked for Measure(). A null pointer stays null
    // through them, and listOf handles it.
    case 4: return pw ? listOf(static_cast<ImplantSliceView*>(pw->GetImplantAxialView())) : nullptr;
    case 5: return pw ? listOf(static_cast<ImplantSliceView*>(pw->GetImplantCoronalView())) : nullptr;
    case 7: return pw ? listOf(static_cast<ImplantSliceView*>(pw->GetImplantSagitalView())) : nullptr;
    case 8: return mw ? listOf(static_cast<MPRSliceView*>(mw->GetAxialView())) : nullptr;
    case 9: return mw ? listOf(static_cast<MPRSliceView*>(mw->GetSagittalView())) : nullptr;
    case 10: return mw ? listOf(static_cast<MPRSliceView*>(mw->GetCoronalView())) : nullptr;
    default: break;
    }
    // Views 12 to 14 are slots 0 to 2 in both work spaces; the panorama widget has a getter for
    // each, while the cross-section widget takes the slot number.
    if (view >= 12 && view <= 14) {
        const int slot = view - 12;
        if (space == 1 && pw) {
            CrossSectionView* const sections[3] = {pw->GetCrossSection0View(), pw->GetCrossSection1View(),
                                                   pw->GetCrossSection2View()};
            return listOf(sections[slot]);
        }
        if (space == 3 && cw)
            return listOf(cw->Section(slot));
        return nullptr;
    }
    // The numbering goes on from the slots above, so view 17 is Section(5) and view 20 is
    // Section(8). These views belong to the cross-section widget alone, so the work space is not
    // asked.
    if (view >= 15 && view <= 20)
        return cw ? listOf(cw->Section(view - 12)) : nullptr;
    return nullptr;
}

} // namespace

// Works the state out anew at each call and remembers nothing. Nothing here watches the notes
// either, so the keys come back at the first call after the typing has ended.
void solvaneViewer::UpdateShortcutState(int /*unused*/)
{
    // The 3D views keep no notes: their shortcuts stay as they are.
    const std::vector<MeasurementRecord>* list = ActiveMeasurementList(*this);
    if (!list)
        return;
    // A note being typed takes every key, the space included.
    const bool typing = std::any_of(list->begin(), list->end(), [](const MeasurementRecord& r) {
        return r.m_text.m_anchor.m_bActive == 1;
    });
    SetShortcutsEnabled(!typing);
}

// Shows the tool as chosen. setChecked does not emit clicked, which is why the shortcut handlers
// also call the tool's method themselves.
void solvaneViewer::CheckToolButton(int which)
{
    if (!m_pMainToolManager || !m_pMainToolManager->m_pGroupButtons)
        return;
    ToolGroupButtons* b = m_pMainToolManager->m_pGroupButtons;
    // The order is the numbering the handlers use, from 0 for the arrow to 8 for the line profile.
    // Some names differ from the handler's: 3, the polygon, is m_pBtnArea, 4, the lines, is
    // m_pBtnPath, and 7, the rectangle, is m_pBtnHU.
    QPushButton* const buttons[] = {b->m_pBtnArrow,    b->m_pBtnCircle, b->m_pBtnText,
                                    b->m_pBtnArea,     b->m_pBtnPath,   b->m_pBtnDistance,
                                    b->m_pBtnAngle,    b->m_pBtnHU,     b->m_pBtnLineProfile};
    // The 9 has to follow the length of the table above. A number outside it, or a button that
    // does not exist, is ignored.
    if (which >= 0 && which < 9 && buttons[which])
        buttons[which]->setChecked(true);
}

// The nine handlers share one pattern: mark the button, then start the tool. They look at the tool
// manager when the key is pressed, so one set after CreateShortcuts ran works for them too.
void solvaneViewer::OnShortCutArrow()
{
    CheckToolButton(0);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationArrow();
}

void solvaneViewer::OnShortCutCircle()
{
    CheckToolButton(1);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationCircle();
}

void solvaneViewer::OnShortCutText()
{
    CheckToolButton(2);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationText();
}

void solvaneViewer::OnShortCutPolygon()
{
    CheckToolButton(3);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationPolygon();
}

// Driven by row 9, whose key the settings give through GetShortCutMeasur.
void solvaneViewer::OnShortCutLines()
{
    CheckToolButton(4);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationLines();
}

void solvaneViewer::OnShortCutDistance()
{
    CheckToolButton(5);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotation2Ddistance();
}

void solvaneViewer::OnShortCutAngle()
{
    CheckToolButton(6);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotation3pAngle();
}

// Driven by row 12, whose key the settings give through GetShortCutHU: the rectangle tool and the
// HU button belong together.
void solvaneViewer::OnShortCutRect()
{
    CheckToolButton(7);
    if (m_pMainToolManager)
        m_pMainToolManager->OnAnnotationRect();
}

void solvaneViewer::OnShortCutLineProfile()
{
    CheckToolButton(8);
    if (m_pMainToolManager)
        m_pMainToolManager->OnLineProfile();
}

// Only the panorama and implant work spaces undo and redo; the keys do
// nothing in the others.
void solvaneViewer::Undo()
{
    solvaneApp* app = GetApp();
    // Reads the member instead of calling GetPanoramaManager(), so the key does not build a panel
    // that would have nothing to undo.
    if (app && (app->m_nWorkspace == 1 || app->m_nWorkspace == 2) && m_pPanoramaManager)
        m_pPanoramaManager->Undo();
}

// The conditions must match those of Undo, or a step undone in one work space could not be redone
// there.
void solvaneViewer::Redo()
{
    solvaneApp* app = GetApp();
    if (app && (app->m_nWorkspace == 1 || app->m_nWorkspace == 2) && m_pPanoramaManager)
        m_pPanoramaManager->Redo();
}

// The flag is set before the open, so that it is in place while OpenDicomFile runs.
void solvaneViewer::HiddenOpen1()
{
    if (solvaneApp* app = GetApp()) {
        app->m_bHalfResolution = 1;
        app->OpenDicomFile(0);
    }
}

void solvaneViewer::HiddenOpen2()
{
    if (solvaneApp* app = GetApp()) {
        app->m_bQuarterResolution = 1;
        app->OpenDicomFile(0);
    }
}

// Gives a view that can go full screen its code, and 0 where there is none. FullScreenShortCut
// compares this code, not the view number, with m_nFullScreenView. The same view number can differ
// by work space: view 3 is 4 in work spaces 1 and 2 but 17 in 3.
int solvaneViewer::FullScreenCode(int workspace, int view)
{
    switch (workspace) {
    case 1:
        switch (view) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        case 12: return 5;
        case 13: return 6;
        case 14: return 7;
        default: return 0;
        }
    case 2:
        switch (view) {
        case 0: return 1;
        case 4: return 8;
        case 5: return 9;
        case 6: return 10;
        case 7: return 12;
        case 11: return 11; // the implant density view
        case 3: return 4;
        default: return 0;
        }
    case 0:
        switch (view) {
        case 8: return 13;
        case 9: return 14;
        case 10: return 15;
        // Work space 0 never yields 0: a view other than its three slices gets 16.
        default: return 16;
        }
    case 3:
        // Views 12 to 20 become codes 18 to 26, so view 14 gives 20.
        if (view >= 12 && view <= 20)
            return 18 + (view - 12);
        if (view == 1)
            return 2;
        if (view == 3)
            return 17;
        return 0;
    default: return 0;
    }
}

// Finds the code of the active view and passes the request to the widget of its work space. The
// managers are read as members, so a panel that is not built stays that way and the key does
// nothing.
void solvaneViewer::FullScreenShortCut()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int code = FullScreenCode(app->m_nWorkspace, app->m_nActiveView);
    if (code == 0)
        return;
    // One key serves both ways: it leaves when the active view is the one in full screen, and
    // enters when there is none or it is another view.
    const bool leave = app->m_nFullScreenView == code;
    // The MPR widget gets just the code, since ToggleFullScreenView serves both directions; leave
    // matters for the other work spaces.
    if (app->m_nWorkspace == 0) {
        if (m_pMPRManager && m_pMPRManager->GetMPRWidget())
            m_pMPRManager->GetMPRWidget()->ToggleFullScreenView(code);
        return;
    }
    if (app->m_nWorkspace == 3) {
        CrossSectionWidget* cw = m_pCrossSectionManager ? m_pCrossSectionManager->GetCrossSectionWidget() : nullptr;
        if (cw) {
            if (leave)
                cw->RestoreView(code);
            else
                cw->MaximizeView(code);
        }
        return;
    }
    PanoramaWidget* pw = m_pPanoramaManager ? m_pPanoramaManager->GetPanoramaWidget() : nullptr;
    if (!pw)
        return;
    using Slot = void (PanoramaWidget::*)();
    // Holds the two slots of one view, so that the switch below picks the view and leave alone
    // picks the direction.
    struct Pair
    {
        Slot enter, exit;
    };
    const Pair volume{&PanoramaWidget::OnBnClickedFullScreenVolumeViewButton,
                      &PanoramaWidget::OnBnClickedFullScreenVolumeViewOffButton};
    const Pair axial{&PanoramaWidget::OnBnClickedFullScreenAxialViewButton,
                     &PanoramaWidget::OnBnClickedFullScreenAxailViewOffButton};
    const Pair tangent{&PanoramaWidget::OnBnClickedFullScreenTangentViewButton,
                       &PanoramaWidget::OnBnClickedFullScreenTangentViewOffButton};
    const Pair panorama{&PanoramaWidget::OnBnClickedFullScreenPanoramaViewButton,
                        &PanoramaWidget::OnBnClickedFullScreenPanoramaViewOffButton};
    const Pair cs0{&PanoramaWidget::OnBnClickedFullScreenCS0ViewButton,
                   &PanoramaWidget::OnBnClickedFullScreenCS0ViewOffButton};
    const Pair cs1{&PanoramaWidget::OnBnClickedFullScreenCS1ViewButton,
                   &PanoramaWidget::OnBnClickedFullScreenCS1ViewOffButton};
    const Pair cs2{&PanoramaWidget::OnBnClickedFullScreenCS2ViewButton,
                   &PanoramaWidget::OnBnClickedFullScreenCS2ViewOffButton};
    const Pair sagittal{&PanoramaWidget::OnBnClickedFullScreenImplantSagittalButton,
                        &PanoramaWidget::OnBnClickedFullScreenImplantSagittalOffButton};
    const Pair density{&PanoramaWidget::OnBnClickedFullScreenImplantDensityButton,
                       &PanoramaWidget::OnBnClickedFullScreenImplantDensityOffButton};
    const Pair* pair = nullptr;
    // Implant views 4, 5 and 6 have codes 8, 9 and 10 and go through the axial, tangent and third
    // cross-section pairs. Views 7 and 11 have pairs of their own.
    switch (code) {
    case 1: pair = &volume; break;
    case 2:
    case 8: pair = &axial; break;
    case 3:
    case 9: pair = &tangent; break;
    case 4: pair = &panorama; break;
    case 5: pair = &cs0; break;
    case 6: pair = &cs1; break;
    case 7:
    case 10: pair = &cs2; break;
    case 11: pair = &density; break;
    case 12: pair = &sagittal; break;
    // The work spaces that get this far yield codes 1 to 12, and each has a case. A new code needs
    // one too, or the key does nothing; the return keeps a null pair from the call below.
    default: return;
    }
    (pw->*(leave ? pair->exit : pair->enter))();
    pw->PlaceImplantDensityViews(); // the implant views follow into and out of full screen
}

// Makes one fixed step per call: the direction from a to b counts, not the distance. Moving down
// lowers the brightness by 0.02 and up raises it; moving right raises the contrast by 0.01 and
// left lowers it. How fast the values change thus depends on how often this is called.
void solvaneViewer::AdjustBrightnessContrastByDrag(const QPoint& a, const QPoint& b)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const float dx = static_cast<float>(b.x() - a.x());
    const float dy = static_cast<float>(b.y() - a.y());
    // The steps below know just two directions, so a zero would pass for a move up or left. A move
    // along one axis alone therefore changes neither value.
    if (dx == 0.0f || dy == 0.0f)
        return;
    app->m_fBrightness += dy > 0.0f ? -0.02f : 0.02f;
    app->m_fContrast += dx > 0.0f ? 0.01f : -0.01f;
    // Clamped before the sliders take the values: 0.49 stepped up to 0.51 becomes 0.5.
    app->m_fBrightness = std::clamp(app->m_fBrightness, -0.5f, 0.5f);
    app->m_fContrast = std::clamp(app->m_fContrast, 0.0f, 2.0f);
    if (m_pMainToolManager) {
        // Both sliders get positions from 0 to 100. Brightness is shifted by 0.5 and multiplied by
        // 100, so 0.25 gives 75; contrast, from 0 to 2, is divided by 0.02, so 1.0 gives 50. The
        // casts drop any fraction.
        if (m_pMainToolManager->m_pBrightnessSlider)
            m_pMainToolManager->m_pBrightnessSlider->setSliderPosition(
                static_cast<int>((app->m_fBrightness + 0.5f) * 100.0f));
        if (m_pMainToolManager->m_pContrastSlider)
            m_pMainToolManager->m_pContrastSlider->setSliderPosition(static_cast<int>(app->m_fContrast / 0.02f));
    }
}
