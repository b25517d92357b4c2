#include "solvaneViewer.h"
#include "Utils/ProgramLog.h"
#include "Views/Common/EntryCover.h"
#include "platform/sys/ScreenBackdrop.h"

#include "AppMessages.h"
#include "Capture/CaptureUtility.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/VolumeMeasureDialog.h"
#include "MainTool/MainToolManager.h"
#include "Report/ReportManager.h"
#include "Report/ReportWidget.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/UserLog.h"
#include "Settings/ViewSetMgr.h"
#include "Utils/BaseFolder.h"
#include "Utils/MainXMLConfigManager.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "Views/Common/RenderScheduler.h"
#include "platform/sys/SingleInstance.h"
#include "solvaneApp.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

solvaneViewer* g_pViewer = nullptr;

solvaneViewer::solvaneViewer(QWidget* parent)
    : QMainWindow(parent)
{
    m_ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    m_bMaximized = false;
    m_bDragArmed = false;
    m_bWasMinimized = false;
    m_bDuplicateInstance = false;
    m_bCursorSet = false;
    m_bLeftButtonDown = false;
    setMouseTracking(true);

    bool ok = false;
    m_nWindowing = ViewSetMgr::GetInstance()->GetWindowing().toInt(&ok, 10);
    if (!ok)
        m_nWindowing = 0;

    // While an instance started by the host runs, main decides what follows.
    sys::SingleInstance probe;
    if (!probe.isHostInstanceRunning()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            FitToScreen(screen->availableGeometry());
        else
            setMinimumWidth(1000);
        showMaximized();
        m_bMaximized = true;
    }
}

solvaneViewer::~solvaneViewer()
{
    m_bBuildOnDemand = false; // what is torn down asks for nothing new
    delete m_pMainToolManager;
    m_pMainToolManager = nullptr;
    delete m_pCrossSectionAhead.data();
    delete m_pCrossSectionManager;
    m_pCrossSectionManager = nullptr;
    delete m_pPanoramaAhead.data();
    delete m_pPanoramaManager;
    m_pPanoramaManager = nullptr;
    delete m_pMPRManager;
    m_pMPRManager = nullptr;
    delete m_pReportManager;
    m_pReportManager = nullptr;
    delete m_pUserLog;
    m_pUserLog = nullptr;
    delete m_pDicomCropDialog;
    m_pDicomCropDialog = nullptr;
    if (qApp)
        qApp->removeEventFilter(this);
    if (g_pViewer == this)
        g_pViewer = nullptr;
}

void solvaneViewer::FitToScreen(const QRect& room)
{
    if (room.isEmpty())
        return;
    // The form's least height stands only where the screen has it; the
    // width has always come down to 1000.
    const QSize least(1000, 810);
    const QSize frame = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0));
    const QSize most = (room.size() - frame).expandedTo(QSize(1, 1));
    setMinimumSize(least.boundedTo(most));
    setMaximumHeight(most.height());
    // Without a window manager nobody maximises the window: it comes into
    // the room here, no larger than the room. A maximised or full-screen one
    // is the window manager's to place.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QRect placed(geometry().topLeft(), size().boundedTo(most));
    const QPoint frameTopLeft = geometry().topLeft() - frameGeometry().topLeft();
    const QRect outer(placed.topLeft() - frameTopLeft, placed.size() + frame);
    if (!room.contains(outer))
        placed.moveTopLeft(QPoint(std::clamp(outer.left(), room.left(), room.right() + 1 - outer.width()),
                                  std::clamp(outer.top(), room.top(), room.bottom() + 1 - outer.height()))
                           + frameTopLeft);
    if (placed != geometry())
        setGeometry(placed);
}

namespace {

void PlaceInPage(QWidget* page, QWidget* content)
{
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

bool solvaneViewer::InitWorkspaces()
{
    qApp->installEventFilter(this);
    m_ui.m_btnMainMax->setCheckable(true);
    m_ui.m_btnMainMax->setChecked(false);
    CreateTransferFunctionsDialog();
    solvane::TraceStartUp("transfer functions dialog");
    g_pViewer = this;

    m_pStyleSheet = new StyleSheetUI(this);
    m_pStyleSheet->hide(); // a source of sheets, never shown
    // The MPR work space and the tool panel now; the panorama, cross-section
    // and report work spaces when first needed (GetPanoramaManager and the
    // like). Each is made in its page: moved there later, it was styled twice.
    solvane::TraceStartUp("style sheets");
    m_pMPRManager = new MPRManager(m_ui.MprTab);
    solvane::TraceStartUp("MPR work space");
    // Made in its container: moved there from the window, every widget of
    // the panel was styled a second time (about 10 ms of the start).
    m_pMainToolManager = new MainToolManager(m_ui.MainToolWidgetContainer);
    solvane::TraceStartUp("tool panel");
    m_pUserLog = new UserLog();
    m_pDicomCropDialog = new DicomCropDialog(this);
    solvane::TraceStartUp("crop dialog");

    ConnectCapture();

    auto* toolLayout = new QHBoxLayout(m_ui.MainToolWidgetContainer);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(m_pMainToolManager);

    m_ui.MainTabWidgetContainer->setEnabled(false);
    PlaceInPage(m_ui.MprTab, m_pMPRManager);

    connect(m_ui.MainTabWidgetContainer, &QTabWidget::tabBarClicked, this, &solvaneViewer::MainTabCurrentIndex);
    // A page brought forward by any road has its work space.
    connect(m_ui.MainTabWidgetContainer, &QTabWidget::currentChanged, this, &solvaneViewer::BuildWorkspaceOfTab);
    connect(m_ui.m_btnMainOpen, &QPushButton::clicked, m_pMainToolManager, &MainToolManager::OnBnClickedFileOpen);
    connect(m_ui.m_btnMainProjectOpen, &QPushButton::clicked, m_pMainToolManager, &MainToolManager::OnFileLoad);
    connect(m_ui.m_btnMainSave, &QPushButton::clicked, this, &solvaneViewer::FileSaveCheck);
    connect(m_ui.m_btnMainSetting, &QPushButton::clicked, m_pMainToolManager,
            &MainToolManager::OnBnClickedSetting);
    connect(m_ui.m_btnMainMin, &QPushButton::clicked, this, &solvaneViewer::MainWindowMin);
    connect(m_ui.m_btnMainMax, &QPushButton::clicked, this, &solvaneViewer::MainWindowMax);
    connect(m_ui.m_btnMainClose, &QPushButton::clicked, this, &solvaneViewer::MainWindowClose);
    connect(m_ui.Slider_Range, &QSlider::valueChanged, m_pMainToolManager, &MainToolManager::ValueChangeRange);

    m_ui.Slider_Range->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{border: 1px solid #999999;height: 6px;background: qlineargradient(x1 : 0, y1 : "
        "0, x2 : 1, y2 : 0, stop : 0 #afbb4e, stop:1 #86ff74);margin: 2px 0;}QSlider::handle:horizontal{background: "
        "qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 1, stop : 0 #4055ce, stop:1 #3fceb3);border: 2px solid "
        "#5c5c5c;width: 10px;margin: -8px 0;border - radius: 3px;}"));
    m_ui.Slider_Range->setToolTip(tr("2D Windowing"));
    // The slider shows the windowing the views draw with: a stored value
    // puts it there, and none (or 0) gives way to its middle for both. The
    // views drew a study opened without the file dialog (host, command line)
    // at the stored value while the slider stood at 50, and black for a 0.
    m_ui.Slider_Range->setValue(m_nWindowing > 0 ? m_nWindowing : 50);
    m_nWindowing = m_ui.Slider_Range->value();

    m_bBuildOnDemand = true;
    solvane::TraceStartUp("work spaces' connections");
    ApplyStartWorkspace();
    solvane::TraceStartUp("start work space applied");
    CreateShortcuts();
    SetShortcutsEnabled(true);
    return true;
}

// --- Work spaces built when first needed ---

PanoramaManager* solvaneViewer::GetPanoramaManager() const
{
    // Its constructor's own asks find none yet, as they did before it existed.
    if (!m_pPanoramaManager && m_bBuildOnDemand && !(m_nBuilding & BuildingPanorama))
        const_cast<solvaneViewer*>(this)->BuildPanorama();
    return m_pPanoramaManager;
}

CrossSectionManager* solvaneViewer::GetCrossSectionManager() const
{
    if (!m_pCrossSectionManager && m_bBuildOnDemand && !(m_nBuilding & BuildingCrossSection))
        const_cast<solvaneViewer*>(this)->BuildCrossSection();
    return m_pCrossSectionManager;
}

ReportManager* solvaneViewer::GetReportManager() const
{
    if (!m_pReportManager && m_bBuildOnDemand && !(m_nBuilding & BuildingReport))
        const_cast<solvaneViewer*>(this)->BuildReport();
    return m_pReportManager;
}

void solvaneViewer::BuildWorkspaceOfTab(int tab)
{
    switch (tab) {
    case 0: GetPanoramaManager(); break;
    case 2: GetCrossSectionManager(); break;
    case 3: GetReportManager(); break;
    default: break;
    }
}

void solvaneViewer::BuildPanorama()
{
    m_nBuilding |= BuildingPanorama;
    // The parts the idle build put together, and what is left of them; or all now.
    PanoramaManager* manager = m_pPanoramaAhead;
    solvaneApp* app = GetApp();
    // Made now, or ahead with the study open and untouched since, its tool
    // panels are those the study's load makes: not made a second time.
    const bool panelsForStudy =
        app && app->m_bStudyLoaded
        && (!manager || PanoramaAheadMadeForStudy()
            || (m_nPanelsRebuiltAhead == 3 && m_nInputs == m_nInputsAtRebuild));
    m_pPanoramaAhead = nullptr;
    m_nWholeAhead &= ~BuildingPanorama;
    m_nPanelsRebuiltAhead = 0;
    m_bPanoramaAheadForStudy = false;
    QElapsedTimer took;
    took.start();
    if (manager)
        while (!manager->BuildNextPart()) {
        }
    else
        manager = new PanoramaManager(m_ui.PanoramaTab);
    qCDebug(lcEntry) << "panorama: its parts left built in" << took.elapsed() << "ms";
    PlaceInPage(m_ui.PanoramaTab, manager);
    m_pPanoramaManager = manager;
    m_nBuilding &= ~BuildingPanorama;
    manager->SyncToothNumber();
    // The tool panel's filters hold for every work space.
    manager->m_bSharpen = m_pMainToolManager->m_bSharpen;
    manager->m_bSharpenHard = m_pMainToolManager->m_bSharpenHard;
    emit LateObjectBuilt(LateObject::Panorama);
    qCDebug(lcEntry) << "panorama: placed and tied in" << took.elapsed() << "ms";
    if (app)
        app->BringPanoramaToStudy(panelsForStudy);
    TakeBuiltIntoSavedPlan();
    qCDebug(lcEntry) << "panorama: brought to the study in" << took.elapsed() << "ms"
                     << (panelsForStudy ? "(its panels not made again)" : "");
}

void solvaneViewer::BuildCrossSection()
{
    // Its sections lie along the panorama's curve.
    if (!GetPanoramaManager())
        return;
    m_nBuilding |= BuildingCrossSection;
    CrossSectionManager* manager = m_pCrossSectionAhead;
    m_pCrossSectionAhead = nullptr;
    m_nWholeAhead &= ~BuildingCrossSection;
    QElapsedTimer took;
    took.start();
    if (manager)
        while (!manager->BuildNextPart()) {
        }
    else
        manager = new CrossSectionManager(m_ui.CrossTab);
    PlaceInPage(m_ui.CrossTab, manager);
    m_pCrossSectionManager = manager;
    m_nBuilding &= ~BuildingCrossSection;
    emit LateObjectBuilt(LateObject::CrossSection);
    qCDebug(lcEntry) << "cross-section: built and tied in" << took.elapsed() << "ms";
    if (solvaneApp* app = GetApp())
        app->BringCrossSectionToStudy();
    TakeBuiltIntoSavedPlan();
    qCDebug(lcEntry) << "cross-section: brought to the study in" << took.elapsed() << "ms";
}

void solvaneViewer::BuildReport()
{
    m_nBuilding |= BuildingReport;
    auto* manager = new ReportManager(m_ui.ReportTab);
    PlaceInPage(m_ui.ReportTab, manager);
    m_pReportManager = manager;
    m_nBuilding &= ~BuildingReport;
    emit LateObjectBuilt(LateObject::Report);
}

void solvaneViewer::WhenBuilt(LateObject which, QObject* context, std::function<void()> tie)
{
    connect(this, &solvaneViewer::LateObjectBuilt, context, [which, tie](LateObject built) {
        if (built == which)
            tie();
    });
    if (IsBuilt(which))
        tie();
}

bool solvaneViewer::IsBuilt(LateObject which) const
{
    switch (which) {
    case LateObject::Panorama: return m_pPanoramaManager;
    case LateObject::CrossSection: return m_pCrossSectionManager;
    case LateObject::Report: return m_pReportManager;
    case LateObject::VolumeMeasure: return m_pVolumeMeasureDialog;
    }
    return false;
}

namespace {

// The next part of a work space built ahead: its views first, then one
// part a call. True once every part is built.
template <class Manager>
bool BuildPartAhead(QPointer<Manager>& ahead, QWidget* page, int bit, int* building)
{
    *building |= bit; // what the parts ask for finds it not built, as in its build
    bool whole = false;
    if (!ahead)
        ahead = new Manager(page, true);
    else
        whole = ahead->BuildNextPart();
    *building &= ~bit;
    return whole;
}

} // namespace

bool solvaneViewer::PanoramaAheadMadeForStudy() const
{
    const solvaneApp* app = GetApp();
    return m_pPanoramaAhead && m_bPanoramaAheadForStudy && m_nInputs == m_nInputsAtPanoramaAhead && app
           && app->m_bStudyLoaded;
}

bool solvaneViewer::BuildAheadStep()
{
    if (!m_pPanoramaManager) {
        const solvaneApp* app = GetApp();
        if ((m_nWholeAhead & BuildingPanorama) && m_nPanelsRebuiltAhead < 3 && app && app->m_bStudyLoaded
            && !PanoramaAheadMadeForStudy()) {
            // Its build's first work for the open study, done ahead in its parts.
            if (m_nPanelsRebuiltAhead == 0)
                m_nInputsAtRebuild = m_nInputs;
            m_nBuilding |= BuildingPanorama;
            solvaneApp::RebuildPanoramaPanelsPart(m_pPanoramaAhead->GetPanoramaWidget(), m_nPanelsRebuiltAhead++);
            m_nBuilding &= ~BuildingPanorama;
        } else if (m_nWholeAhead & BuildingPanorama)
            GetPanoramaManager();
        else {
            if (!m_pPanoramaAhead) {
                m_bPanoramaAheadForStudy = app && app->m_bStudyLoaded;
                m_nInputsAtPanoramaAhead = m_nInputs;
            }
            if (BuildPartAhead(m_pPanoramaAhead, m_ui.PanoramaTab, BuildingPanorama, &m_nBuilding))
                m_nWholeAhead |= BuildingPanorama;
        }
        return true;
    }
    if (!m_pCrossSectionManager) {
        if (m_nWholeAhead & BuildingCrossSection)
            GetCrossSectionManager();
        else if (BuildPartAhead(m_pCrossSectionAhead, m_ui.CrossTab, BuildingCrossSection, &m_nBuilding))
            m_nWholeAhead |= BuildingCrossSection;
        return true;
    }
    if (!m_pReportManager) {
        GetReportManager();
        return true;
    }
    return false;
}

void solvaneViewer::DropPartsBuiltAhead()
{
    delete m_pPanoramaAhead.data();
    delete m_pCrossSectionAhead.data();
    m_nWholeAhead = 0;
    m_nPanelsRebuiltAhead = 0;
    m_bPanoramaAheadForStudy = false;
}

void solvaneViewer::BuildRemainingWorkspacesWhenIdle()
{
    // The first entry's cover finds its connection to the window system made.
    platform::PrepareScreenCopies();
    // A part of a work space a step, from the first picture on: a step runs
    // only once the shown views have drawn what they owe (the first picture
    // is never delayed), nothing long is under way and no button is held,
    // and the next one only after a turn of the event loop, so input waits
    // behind one short step at most. A work space whole is built through
    // the same build as a first entry, which finishes whatever part is left.
    auto* timer = new QTimer(this);
    // Precise: a timer that fell due during a step (input timed by one) comes before the next step.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kIdleBuildStepMs);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const RenderScheduler& scheduler = RenderScheduler::Instance();
        // On the screen, and the shown views' first frames drawn: their
        // requests wait from the load until the window is exposed.
        const bool onScreen = windowHandle() && windowHandle()->isExposed();
        timer->setInterval(isMinimized() ? 250 : kIdleBuildStepMs); // minimised, it need not look often
        // Nor while an entry's cover is up: a step then would hold the lift, and the entry with it.
        const bool covered = m_pEntryCover && m_pEntryCover->IsUp();
        if (!onScreen || !m_bBuildOnDemand || covered || scheduler.IsHeld() || scheduler.IsSettling()
            || scheduler.PendingCount(true) > 0 || m_bLeftButtonDown || QApplication::mouseButtons() != Qt::NoButton)
            return;
        QElapsedTimer took;
        took.start();
        const bool more = BuildAheadStep();
        qCDebug(lcEntry) << "an idle build step in" << took.elapsed() << "ms";
        if (!more)
            timer->deleteLater();
        else
            timer->setInterval(1); // the next part soon, after whatever fell due meanwhile
    });
    timer->start();
}

void solvaneViewer::ConnectCapture()
{
    CaptureUtility* capture = m_pMainToolManager->GetCaptureUtility();
    capture->SetInterlockMngr(&m_interlockMngr);
    MainToolManager* tool = m_pMainToolManager;
    CaptureUtility::Hooks hooks;
    hooks.takeFreeAreaFlag = [tool] {
        const bool pending = tool->m_bFreeAreaCapture;
        tool->m_bFreeAreaCapture = false;
        return pending;
    };
    hooks.resetToolState = [tool] { tool->ResetToolState(); };
    hooks.unsetWorkspaceCursors = [this] {
        if (m_pPanoramaManager && m_pPanoramaManager->GetPanoramaWidget())
            m_pPanoramaManager->GetPanoramaWidget()->unsetCursor();
        if (m_pMPRManager && m_pMPRManager->GetMPRWidget())
            m_pMPRManager->GetMPRWidget()->unsetCursor();
        if (m_pCrossSectionManager && m_pCrossSectionManager->GetCrossSectionWidget())
            m_pCrossSectionManager->GetCrossSectionWidget()->unsetCursor();
    };
    capture->SetHooks(std::move(hooks));
}

// --- Start-up, host interlock, exit and device recovery ---

bool solvaneViewer::CreateTransferFunctionsDialog()
{
    // One editor for the run: after a device re-creation it rebuilds its
    // device objects and textures in place, so unsaved edits survive.
    if (m_pTransferFunctionsDialog) {
        m_pTransferFunctionsDialog->RecoverDevice();
        return true;
    }
    m_pTransferFunctionsDialog = new TransferFunctionsDialog(this);
    m_pTransferFunctionsDialog->Initialize();
    return true;
}

VolumeMeasureDialog* solvaneViewer::GetVolumeMeasureDialog() const
{
    if (!m_pVolumeMeasureDialog && m_bBuildOnDemand)
        const_cast<solvaneViewer*>(this)->CreateVolumeMeasureDialog();
    return m_pVolumeMeasureDialog;
}

bool solvaneViewer::CreateVolumeMeasureDialog()
{
    m_pVolumeMeasureDialog = new VolumeMeasureDialog(this);
    const bool ready = m_pVolumeMeasureDialog->Initialize();
    emit LateObjectBuilt(LateObject::VolumeMeasure);
    return ready;
}

void solvaneViewer::OpenInterlockedStudy(const QString& inputPath, const QString& outputPath)
{
    // Kept even when the files cannot be read: a later reload reads them again.
    m_strInterlockInputPath = inputPath;
    m_strInterlockOutputPath = outputPath;
    LoadInterlockFiles();
}

void solvaneViewer::ReloadInterlockFiles()
{
    // A plain second start while no host files were handed over: nothing to read.
    if (m_strInterlockInputPath.isEmpty() && m_strInterlockOutputPath.isEmpty())
        return;
    LoadInterlockFiles();
}

void solvaneViewer::LoadInterlockFiles()
{
    const QString inputError = tr("Can NOT load the interlocked Orvisto inputfile.\nIt is failed to be "
                                  "interlocked by Image Management Program.\n");
    // The general words, then which file and why.
    if (!m_interlockMngr.LoadOrvistoInputFile(m_strInterlockInputPath)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             inputError + QLatin1Char('\n') + m_interlockMngr.ErrorString());
        return;
    }
    if (!m_interlockMngr.LoadInterlockOutputFIle(m_strInterlockOutputPath)) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             tr("Can NOT load the interlocked Orvisto OutputFile.\nIt is failed to be "
                                "interlocked by Image Management Program.\n")
                                 + QLatin1Char('\n') + m_interlockMngr.ErrorString());
        return;
    }
    // Only a DICOM file, folder or DICOMDIR of the host's list is opened.
    const QString study = m_interlockMngr.GetStudyPath();
    if (study.isEmpty()) {
        qWarning() << "The host's input file lists no study:" << m_strInterlockInputPath;
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Interlock Error"),
                             inputError + QLatin1Char('\n')
                                 + tr("The host's input file %1 lists no DICOM study that exists.")
                                       .arg(QDir::toNativeSeparators(m_strInterlockInputPath)));
        return;
    }
    // The host's study replaces the open one: a changed plan is not lost unasked.
    if (GetApp() && MayLeavePlan(PlanCloser::StudyOpen))
        GetApp()->LoadStudyPath(study);
}

void solvaneViewer::SaveViewSettings()
{
    ViewSetMgr* view = ViewSetMgr::GetInstance();
    // A slider that does not exist (the work spaces not set up) leaves its stored value alone.
    if (m_pMainToolManager) {
        if (m_pMainToolManager->m_pBrightnessSlider)
            view->SetBrightnessValue(QString::number(m_pMainToolManager->m_pBrightnessSlider->value()));
        if (m_pMainToolManager->m_pContrastSlider)
            view->SetContrastValue(QString::number(m_pMainToolManager->m_pContrastSlider->value()));
        if (m_pMainToolManager->m_pTransferSlider)
            view->SetHuValue(QString::number(m_pMainToolManager->m_pTransferSlider->value()));
    }
    if (m_pPanoramaManager && m_pPanoramaManager->GetPanoramaWidget()
        && m_pPanoramaManager->GetPanoramaWidget()->m_pOpacitySlider)
        view->SetOpacityValue(QString::number(m_pPanoramaManager->GetPanoramaWidget()->m_pOpacitySlider->value()));
    view->SetWindowing(QString::number(m_nWindowing));
    view->SaveXML();
    if (!MainXMLConfigManager::GetInstance()->SaveConfigFile()) {
        qWarning() << "The configuration file could not be written.";
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("File Write Error"),
                             tr("The view settings were not saved.\n%1")
                                 .arg(MainXMLConfigManager::GetInstance()->LastSaveError()));
    }
}

void solvaneViewer::GatherUsageLog()
{
    if (!m_pUserLog)
        return;
    // A counter whose view does not exist is merged as zero.
    for (int i = 0; i < UserLog::kCounterCount; ++i)
        m_pUserLog->SetCurrentCount(i, 0);
    const auto setLeaf = [this](const QString& leaf, int value) {
        for (int i = 0; i < UserLog::kCounterCount; ++i)
            if (UserLog::LeafName(i) == leaf)
                m_pUserLog->SetCurrentCount(i, value);
    };
    if (ReportWidget* report = m_pReportManager ? m_pReportManager->GetReportWidget() : nullptr) {
        setLeaf(QStringLiteral("arrow_count"), report->GetArrowCount());
        setLeaf(QStringLiteral("text_count"), report->GetTextCount());
        for (int n = 0; n < 7; ++n)
            setLeaf(QStringLiteral("Layout%1").arg(n + 1), report->GetLayoutCount(n));
    }
    // Cross-section views 0 to 2, of the cross-section work space and of the
    // panorama work space alike: a line profile opened in either is a use.
    {
        using V = CrossSectionView;
        const struct { const char* name; V::UseCounter counter; } kSection[] = {
            {"Arrow", V::UseArrow},     {"Circle", V::UseCircle}, {"Text", V::UseText},
            {"Distance", V::UseDistance}, {"Angle", V::UseAngle}, {"Rect", V::UseRect},
            {"Polygon", V::UsePolygon}, {"Lines", V::UseLines},   {"LineProFile", V::UseLineProfile}};
        CrossSectionWidget* cs = m_pCrossSectionManager ? m_pCrossSectionManager->GetCrossSectionWidget() : nullptr;
        PanoramaWidget* pw = m_pPanoramaManager ? m_pPanoramaManager->GetPanoramaWidget() : nullptr;
        const V* views[3][2] = {
            {cs ? cs->GetCrossSection0View() : nullptr, pw ? pw->GetCrossSection0View() : nullptr},
            {cs ? cs->GetCrossSection1View() : nullptr, pw ? pw->GetCrossSection1View() : nullptr},
            {cs ? cs->GetCrossSection2View() : nullptr, pw ? pw->GetCrossSection2View() : nullptr}};
        for (int n = 0; n < 3; ++n)
            for (const auto& k : kSection) {
                int uses = 0;
                for (const V* v : views[n])
                    uses += v ? v->GetUseCount(k.counter) : 0;
                setLeaf(QStringLiteral("C%1_%2").arg(n).arg(QLatin1String(k.name)), uses);
            }
    }
    if (m_pMainToolManager) {
        for (int i = 0; i < MainToolManager::UseCounterCount; ++i)
            m_pUserLog->SetCurrentCount(UserLog::kFirstToolPanelCounter + i,
                                        m_pMainToolManager->GetUseCount(MainToolManager::UseCounter(i)));
    }
    // The panorama axial view's counters, named as the log's leaves are.
    if (m_pPanoramaManager && m_pPanoramaManager->GetPanoramaWidget()
        && m_pPanoramaManager->GetPanoramaWidget()->GetAxialView()) {
        const PanoramaAxialView* axial = m_pPanoramaManager->GetPanoramaWidget()->GetAxialView();
        const struct { const char* leaf; PanoramaAxialView::UseCounter counter; } kAxial[] = {
            {"PA_Arrow", PanoramaAxialView::UseArrow},     {"PA_Circle", PanoramaAxialView::UseCircle},
            {"PA_Text", PanoramaAxialView::UseText},       {"PA_Distance", PanoramaAxialView::UseDistance},
            {"PA_Angle", PanoramaAxialView::UseAngle},     {"PA_Rect", PanoramaAxialView::UseRect},
            {"PA_Polygon", PanoramaAxialView::UsePolygon}, {"PA_Lines", PanoramaAxialView::UseLines},
            {"PA_LineProFile", PanoramaAxialView::UseLineProfile}};
        for (int i = 0; i < UserLog::kCounterCount; ++i)
            for (const auto& a : kAxial)
                if (UserLog::LeafName(i) == QLatin1String(a.leaf))
                    m_pUserLog->SetCurrentCount(i, axial->GetUseCount(a.counter));
    }
    if (PanoramaWidget* pano = m_pPanoramaManager ? m_pPanoramaManager->GetPanoramaWidget() : nullptr) {
        for (int i = 0; i < 9; ++i) {
            m_pUserLog->SetCurrentCount(UserLog::kFirstPanoramaViewCounter + i, pano->GetPanoramaView()->LogCount(i));
            m_pUserLog->SetCurrentCount(UserLog::kFirstTangentViewCounter + i, pano->GetTangentView()->LogCount(i));
        }
    }
    m_pUserLog->GatherCounters();
}

QString solvaneViewer::DataFolder()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data"));
}

int solvaneViewer::OpenManipulatorStl(int index)
{
    static const char* const kFiles[] = {"/Manipulator/DirectionX.stl",  "/Manipulator/DirectionY.stl",
                                         "/Manipulator/DirectionZ.stl",  "/Manipulator/RotationX.stl",
                                         "/Manipulator/RotationY.stl",   "/Manipulator/RotationZ.stl",
                                         "/Manipulator/RotationX2D.stl", "/Manipulator/RotationY2D.stl",
                                         "/Manipulator/RotationZ2D.stl"};
    QString path = DataFolder();
    if (static_cast<unsigned>(index) < 9u)
        path += QString::fromLatin1(kFiles[index]);
    m_manipulatorReader.SetPath(path);
    if (m_manipulatorReader.LoadToMemory())
        return 0;
    solvane::ShowMessage(this, solvane::MessageKind::Information, tr("ManipulatorError"),
                         tr("LoadFileError"));
    return kManipulatorLoadFailed;
}
