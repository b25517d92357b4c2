#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSlider>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "Interlock/InterlockMngr.h"
#include "Utils/BinaryFile.h"
#include "solvaneViewerForm.h"

class QShortcut;
class MPRManager;
class PanoramaManager;
class CrossSectionManager;
class ReportManager;
class MainToolManager;
class UserLog;
class DicomCropDialog;
class StyleSheetUI;
class VolumeMeasureDialog;
namespace solvaneDialogs {
class TransferFunctionsDialog;
}

// The frameless main window: its own title bar and frame, the work-space tabs,
// the tool panel container, the keyboard shortcuts and the host exchange.
class EntryCover;

class solvaneViewer : public QMainWindow
{
    Q_OBJECT

public:
    // Frame edge codes of the resize border.
    enum FrameEdge {
        EdgeNone = 0,
        EdgeLeft = 1,
        EdgeTop = 2,
        EdgeRight = 4,
        EdgeBottom = 8,
        EdgeTopLeft = 16,
        EdgeTopRight = 32,
        EdgeBottomLeft = 64,
        EdgeBottomRight = 128
    };
    static constexpr int kShortcutCount = 30;
    // Rows 1 to 27 of the shortcut table follow the annotation editing state.
    static constexpr int kSwitchedShortcuts = 27;
    static constexpr int kManipulatorLoadFailed = static_cast<int>(0x80004005u);

    explicit solvaneViewer(QWidget* parent = nullptr);
    ~solvaneViewer() override;

    // Second-stage set-up, once the device and the shared renderers exist.
    bool InitWorkspaces();
    // Least and most size within the screen's free area (room), frame
    // included: as low as the room on a small screen, 1000 x 810 at least on
    // a large one, never taller than the room.
    void FitToScreen(const QRect& room);

    void SetDuplicateInstance(bool duplicate) { m_bDuplicateInstance = duplicate; }
    bool IsDuplicateInstance() const { return m_bDuplicateInstance; }

    solvaneViewerClass GetUi() const { return m_ui; }
    MPRManager* GetMPRManager() const { return m_pMPRManager; }
    // The other work spaces are built when first needed: entered, or asked
    // for here once the set-up is done (before it, null). One built while a
    // study is open is brought to it as the study's load would have.
    PanoramaManager* GetPanoramaManager() const;
    CrossSectionManager* GetCrossSectionManager() const;
    ReportManager* GetReportManager() const;
    // The same without building: a study's steps and the start-up leave a
    // work space not yet built alone.
    PanoramaManager* PanoramaManagerIfBuilt() const { return m_pPanoramaManager; }
    CrossSectionManager* CrossSectionManagerIfBuilt() const { return m_pCrossSectionManager; }
    ReportManager* ReportManagerIfBuilt() const { return m_pReportManager; }
    // Builds the work spaces not yet built while the shown views are at
    // rest, from the first picture on, so that entering one is quick: a
    // part of one at a time, each step short, so that input waits little.
    void BuildRemainingWorkspacesWhenIdle();
    // The parts built ahead of a work space not yet built are let go (the
    // idle build starts it again): a study closing never meets a panel
    // put together partly before it.
    void DropPartsBuiltAhead();
    // How often the idle build looks whether the views rest, in ms.
    static constexpr int kIdleBuildStepMs = 15;
    MainToolManager* GetMainToolManager() const { return m_pMainToolManager; }
    StyleSheetUI* GetStyleSheet() const { return m_pStyleSheet; }
    UserLog* GetUserLog() const { return m_pUserLog; }
    DicomCropDialog* GetDicomCropDialog() const { return m_pDicomCropDialog; }
    // Made when first asked for once the set-up is done; a study's load and
    // close leave one not yet made alone.
    VolumeMeasureDialog* GetVolumeMeasureDialog() const;
    VolumeMeasureDialog* VolumeMeasureDialogIfMade() const { return m_pVolumeMeasureDialog; }

    // What the start-up ties to an object built later (a connection from
    // it, a hook on it) is tied here: at once when the object exists, and
    // again each time it is built, for as long as context lives. Keys and
    // calls that act on such an object reach it through its accessor when
    // used, which builds it then.
    enum class LateObject { Panorama, CrossSection, Report, VolumeMeasure };
    void WhenBuilt(LateObject which, QObject* context, std::function<void()> tie);
    bool IsBuilt(LateObject which) const;

    int m_nWindowing = 0; // the 2D windowing value the renderers read

    // --- Start-up, host interlock, exit and device recovery ---
    // Stores the host's two file paths, reads them and opens the study the
    // input file lists; a file that cannot be read is reported.
    void OpenInterlockedStudy(const QString& inputPath, const QString& outputPath);
    // A second start asked the running instance to read its host files again.
    void ReloadInterlockFiles();
    // Stores the slider and windowing values in the view settings and writes
    // the configuration file; needs the work spaces.
    void SaveViewSettings();
    // Merges this run's feature-use counts into the usage log; once, at exit.
    void GatherUsageLog();
    // A new transfer-function editor, also after a device recovery.
    bool CreateTransferFunctionsDialog();
    bool CreateVolumeMeasureDialog();
    solvaneDialogs::TransferFunctionsDialog* GetTransferFunctionsDialog() const { return m_pTransferFunctionsDialog; }
    InterlockMngr* GetInterlockMngr() { return &m_interlockMngr; }
    QString GetInterlockInputPath() const { return m_strInterlockInputPath; }
    QString GetInterlockOutputPath() const { return m_strInterlockOutputPath; }
    // Loads manipulator mesh index (0..8) into the shared reader: 0 on
    // success, kManipulatorLoadFailed otherwise.
    int OpenManipulatorStl(int index);
    BinaryFile* GetManipulatorReader() { return &m_manipulatorReader; }
    // The folder below which the manipulator meshes lie.
    static QString DataFolder();

    // --- Frame ---
    // Edge code of a global point against a frame rectangle, border width m.
    static int HitTestFrameEdge(const QPoint& p, const QRect& r, int m);
    int HitTestFrameEdge(const QPoint& p, const QRect& r) const { return HitTestFrameEdge(p, r, m_nBorderWidth); }
    static Qt::CursorShape CursorOfEdge(int edge);
    void UpdateResizeCursor(const QPoint& globalPos);
    // The frame rectangle a resize from edge reaches for a global point.
    static QRect ResizedGeometry(const QRect& current, int edge, const QPoint& globalPos);

    // --- Work-space tabs ---
    void SwitchWorkspace(int tab);
    // Brings tab forward (0 panorama, 1 MPR, 2 cross-section) and switches to it.
    void ShowWorkspaceTab(int tab);
    // The work space the settings start in, or the tab SetStartWorkspace names.
    void ApplyStartWorkspace();
    // A tab (0..3) to start in instead of the settings' (the study named on
    // the command line opens in MPR); -1 gives the settings theirs again.
    void SetStartWorkspace(int tab) { m_nStartTab = tab; }
    void EnableMainTabs();
    bool MainTabsEnabled() const;
    void UpdateTabsEnabled();
    void UpdateFileButtons();
    // The 2D windowing slider ("Slider_Range" of the form).
    QSlider* GetRangeSlider() const { return m_ui.Slider_Range; }

    // --- Keyboard shortcuts ---
    void CreateShortcuts();
    void SetShortcutsEnabled(bool enabled);
    void UpdateShortcutState(int unused);
    void AdjustBrightnessContrastByDrag(const QPoint& previous, const QPoint& current);
    QShortcut* GetShortcut(int row) const;   // row 1..30 of the table
    QString GetFileOpenKey() const { return m_strFileOpenKey; }
    // The full-screen code of the view in use, 0 when space does nothing there.
    static int FullScreenCode(int workspace, int activeView);

public slots:
    void FullScreenShortCut();
    void Undo();
    void Redo();
    void OnShortCutArrow();
    void OnShortCutCircle();
    void OnShortCutText();
    void OnShortCutPolygon();
    void OnShortCutLines();
    void OnShortCutDistance();
    void OnShortCutAngle();
    void OnShortCutRect();
    void OnShortCutLineProfile();
    int GetTabType() const { return m_nTabType; }
    void MainTabCurrentIndex(int index);
    void HiddenOpen1();
    void HiddenOpen2();
    void MainWindowMin();
    void MainWindowMax();
    void MainWindowClose();
    void FileSaveCheck();
    // The plan of the open study has just been written to a project file:
    // closing asks to save only once it differs from what was written.
    void NoteProjectSaved();

public:
    // What is about to close the open study's plan.
    enum class PlanCloser { Exit, StudyOpen, ProjectOpen, Crop };
    // When the plan changed since it was opened or saved, asks whether to
    // save it first (Yes saves, No and Cancel do not). True when the caller
    // may go on: nothing changed, No, or Yes and the save went through;
    // discarded tells a No.
    bool MayLeavePlan(PlanCloser closer, bool* discarded = nullptr);
    // The report page's own question, when it holds unsaved work (Yes saves
    // it as its save does). True when the caller may go on.
    bool MayLeaveReportPage();

signals:
    // The object has just been built (see WhenBuilt).
    void LateObjectBuilt(solvaneViewer::LateObject which);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void changeEvent(QEvent* event) override;

private:
    enum BuildBit { BuildingPanorama = 1, BuildingCrossSection = 2, BuildingReport = 4 };
    // The work space behind a tab, built if it is not yet.
    void BuildWorkspaceOfTab(int tab);
    void BuildPanorama();
    void BuildCrossSection();
    void BuildReport();
    // One step of the idle build: the next part of the work space being
    // built ahead, or, once it is whole, its build (BuildPanorama and the
    // like, which take it). False when every work space is built.
    bool BuildAheadStep();
    void LoadInterlockFiles();
    // The tool panel's capture overlay: the host exchange, the panel's flags and the cursors.
    void ConnectCapture();
    // Whether an event's target lies in this window (not a dialog or overlay).
    bool TargetsThisWindow(QObject* watched) const;
    bool PressOnWorkspaceTabs(QObject* watched, QEvent* event) const;
    bool InTitleBarDragArea(const QPoint& offset) const;
    void RecordTabZeroMode();
    void StoreCurveCombos(int previous);
    // The window as it shows stays on the screen until the work space the
    // tab enters is whole; nothing when the tab leaves the work space as it is.
    void CoverEntryOf(int tab);
    void SetSaveToolTip(const QString& text);
    bool CurveOrNerveCreating() const;
    void CheckToolButton(int which);
    // The open study's path and its plan as a project file holds it, read
    // from the MPR work space and those of workspaces (BuildBit) built.
    QByteArray PlanOnScreen(int workspaces) const;
    int PlanWorkspacesBuilt() const;
    // A work space built after the last save holds its part of the plan as
    // the study opened it: the saved plan takes that part, when nothing else
    // of the plan has changed since (else closing asks, as it must).
    void TakeBuiltIntoSavedPlan();

    solvaneViewerClass m_ui;
    int m_nTabType = 0;
    MPRManager* m_pMPRManager = nullptr;
    PanoramaManager* m_pPanoramaManager = nullptr;
    CrossSectionManager* m_pCrossSectionManager = nullptr;
    MainToolManager* m_pMainToolManager = nullptr;
    UserLog* m_pUserLog = nullptr;
    DicomCropDialog* m_pDicomCropDialog = nullptr;
    StyleSheetUI* m_pStyleSheet = nullptr;
    ReportManager* m_pReportManager = nullptr;
    solvaneDialogs::TransferFunctionsDialog* m_pTransferFunctionsDialog = nullptr;
    VolumeMeasureDialog* m_pVolumeMeasureDialog = nullptr;
    bool m_bBuildOnDemand = false; // set once the set-up has made what every work space uses
    int m_nBuilding = 0;           // the work spaces under construction, as bits of their tabs
    // Built ahead a part a step, not yet built: nothing reaches them but
    // their own build, which finishes what is left.
    QPointer<PanoramaManager> m_pPanoramaAhead;
    QPointer<CrossSectionManager> m_pCrossSectionAhead;
    int m_nWholeAhead = 0; // of those, the ones with every part built (BuildBit)
    // The panorama's tool panels built anew for the open study ahead of its
    // build, as its build would (parts done, 0..3), and the presses and keys
    // counted then: one since, and the build builds them anew itself.
    int m_nPanelsRebuiltAhead = 0;
    quint64 m_nInputsAtRebuild = 0;
    // The panorama built ahead was begun with the study open, and the
    // inputs counted then: none since, and its own tool panels are those
    // the build would make anew.
    bool m_bPanoramaAheadForStudy = false;
    quint64 m_nInputsAtPanoramaAhead = 0;
    bool PanoramaAheadMadeForStudy() const;
    quint64 m_nInputs = 0; // presses, double clicks, keys and drops this window has seen
    int m_nStartTab = -1;
    QString m_strFileOpenKey;
    QByteArray m_savedPlan;      // PlanOnScreen at the last project save
    int m_nSavedPlanWorkspaces = 0; // the work spaces it was read from
    std::unique_ptr<EntryCover> m_pEntryCover; // over the window while a work space is entered
    QPointer<QWidget> m_pressedUnder; // the widget under the last press
    QPoint m_ptPressedAt;
    QPoint m_ptDragOffset;
    bool m_bDragArmed = false;
    bool m_bMaximized = false;
    bool m_bWasMinimized = false;
    bool m_bDuplicateInstance = false;
    QString m_strInterlockInputPath;
    InterlockMngr m_interlockMngr;
    QString m_strInterlockOutputPath;
    std::array<QShortcut*, kShortcutCount> m_shortcuts{};
    int m_nPressEdge = 0;
    int m_nHoverEdge = 0;
    int m_nBorderWidth = 5;
    bool m_bCursorSet = false;
    bool m_bLeftButtonDown = false;
    BinaryFile m_manipulatorReader;

    friend class MainWindowTestAccess;
};

// The one main window once its work spaces are being built; null before.
extern solvaneViewer* g_pViewer;
