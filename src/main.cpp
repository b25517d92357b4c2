// Program entry: single instance, update check, device and work spaces, the
// host program's files, the event loop and the shutdown in a fixed order.
#include "AppMessages.h"
#include "Utils/DicomCodecs.h"
#include "Utils/ProgramLog.h"
#include "Dialogs/ReleaseNote.h"
#include "Project/ProjectExport.h"
#include "Settings/GeneralSettingMgr.h"
#include "StartupArgs.h"
#include "Settings/FTPInfoMgr.h"
#include "Utils/MainXMLConfigManager.h"
#include "platform/gfx/Device.h"
#include "platform/sys/HeapTuning.h"
#include "platform/sys/Process.h"
#include "platform/sys/SingleInstance.h"
#include "Views/Common/RenderScheduler.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QObject>
#include <QTranslator>

#include <clocale>
#include <cstdio>

namespace {

QApplication* g_pQApplication = nullptr;
solvaneViewer* g_pMainWindow = nullptr;

// Exit codes: 0 for a normal end and for a host start that handed over to
// the running instance; 1 when the device or the effects could not be set up;
// 2 for a plain start while a viewer runs, which opens nothing here; 3 when
// the running viewer could not be reached.
enum ExitCode { ExitOk = 0, ExitDeviceFailed = 1, ExitAlreadyRunning = 2, ExitUnreachable = 3 };

// Said on the terminal: a second start shows no window.
void tellTerminal(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void askAndUpdate(const QStringList& updaterArguments, bool* started)
{
    *started = false;
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, QObject::tr("solvaneViewer"),
                             QObject::tr("Update information exists Do you want to update?"))
        != QMessageBox::Yes)
        return;
    const QString updater = solvane::UpdaterProgramPath();
    *started = sys::startProgram(updater, updaterArguments, QFileInfo(updater).absolutePath());
    if (!*started)
        qWarning() << "The updater could not be started:" << updater;
}

void showUpdateCompleted()
{
    ReleaseNote note;
    note.exec();
    solvane::ShowMessage(nullptr, solvane::MessageKind::Information, QObject::tr("solvaneViewer"),
                         QObject::tr("Update Completed"));
}

} // namespace

solvaneViewer* GetMainWindow() { return g_pMainWindow; }
QApplication* GetQApplication() { return g_pQApplication; }

#include "platform/gfx/Device.h"
#include "Views/Common/RenderScheduler.h"

int main(int argc, char* argv[])
{
    solvane::TraceStartUp("main");
    solvane::TuneHeapForRendering();
    // DCMTK's dictionary and codecs load on a thread of their own from the
    // first moment; the study read waits for them, nothing else does.
    DicomCodecs::StartLoading();
    solvaneApp* app = new solvaneApp;

    // Every view window and the rendering device share one GL 3.3 core format.
    gfx::Device::installDefaultFormat();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    gfx::Device::installDefaultFormat();
    g_pQApplication = new QApplication(argc, argv);
    // The application object took C's number format from the language
    // setting; files hold numbers with a decimal point whatever it is, also
    // those library code reads and writes. The views' numbers follow QLocale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("solvaneViewer"));
    solvane::TraceStartUp("application object");
    // The stored language, read from the settings file alone, is installed
    // before anything makes a text: the study read makes its warnings on its
    // own thread while the rest is set up.
    QTranslator words;
    QByteArray wordBytes;
    if (GeneralSettingMgr::LoadStoredTranslation(&words, &wordBytes))
        QCoreApplication::installTranslator(&words);
    // Started on its own with a study: its read begins now, on a thread of
    // its own beside the settings, the window and the rest of the set-up; it
    // needs none of them. It changes nothing on disk, so the single-instance
    // checks below may still end the start (the read is stopped with the
    // application object). Qt has taken its own options (-platform, -style)
    // out of the arguments.
    const solvane::StartupPlan plan = solvane::ParseStartupArgs(QCoreApplication::arguments().mid(1));
    app->StartStudyRead(plan.interlocked() ? QString() : plan.studyPath);
    solvane::TraceStartUp("read begun");

    // Single instance, decided before anything is made, changed on disk or
    // asked: a second start hands over to the running instance, and one that
    // then ends writes nothing (no base folders, no settings file).
    sys::SingleInstance instance;
    const sys::SingleInstance::Role role = instance.start();
    if (role == sys::SingleInstance::Role::Secondary) {
        // What it says on the terminal is in the stored language, installed above.
        const auto end = [&](const QString& text, int code) {
            tellTerminal(text);
            QCoreApplication::removeTranslator(&words);
            delete app;
            delete g_pQApplication;
            g_pQApplication = nullptr;
            return code;
        };
        if (!instance.notifyRunningInstance()) {
            qCDebug(lcProgram) << "It is failed to send the broadcast message notify.";
            // Something that is not the viewer's to clear may stand where it listens.
            const QString inTheWay = sys::SingleInstance::socketObstacle();
            if (!inTheWay.isEmpty())
                return end(QObject::tr("A solvaneViewer is already running, but it does not answer: %1 stands "
                                       "where it listens (%2). Close the running viewer, have %1 removed and "
                                       "start again.")
                               .arg(QDir::toNativeSeparators(sys::SingleInstance::serverPath()), inTheWay),
                           ExitUnreachable);
            return end(QObject::tr("A solvaneViewer is already running, but it does not answer. "
                                   "Close it and start again."),
                       ExitUnreachable);
        }
        // Two instances would both write the configuration file.
        if (!plan.interlocked()) {
            return end(plan.studyPath.isEmpty()
                           ? QObject::tr("A solvaneViewer is already running; use that window.")
                           : QObject::tr("A solvaneViewer is already running; %1 was not opened. "
                                         "Open it from the running viewer.")
                                 .arg(QDir::toNativeSeparators(plan.studyPath)),
                       ExitAlreadyRunning);
        }
    }

    // Views draw once per turn of the event loop, and only when shown.
    RenderScheduler::Instance().SetMode(RenderScheduler::Mode::OnDemand);

    SetApp(app);
#ifdef SOLVANE_UPDATE_SERVER
    app->m_strUpdateServer = QStringLiteral(SOLVANE_UPDATE_SERVER);
#endif
    // The saved interface language is installed before the first window builds its texts;
    // it takes over from the one the start installed.
    GeneralSettingMgr::GetInstance();
    QCoreApplication::removeTranslator(&words);
    // Looked at before any part of the program reads the FTP settings.
    const bool clearFtpPassword =
        !MainXMLConfigManager::GetInstance()->GetValue(QStringLiteral("FTPPW")).isEmpty()
        || !MainXMLConfigManager::GetInstance()->GetBackUpValue(QStringLiteral("FTPPW")).isEmpty()
        || MainXMLConfigManager::GetInstance()->BrokenBackUpHoldsSecret();
    solvane::TraceStartUp("settings");
    g_pMainWindow = new solvaneViewer;
    solvane::TraceStartUp("main window");

    const auto teardown = [&]() {
        delete g_pMainWindow;
        g_pMainWindow = nullptr;
        SetApp(nullptr);
        delete app;
        app = nullptr;
        delete g_pQApplication;
        g_pQApplication = nullptr;
    };

    // A host's second start that handed over goes on while the running
    // viewer was not started by the host (below); it reacts to no reload.
    if (role == sys::SingleInstance::Role::Secondary) {
        g_pMainWindow->SetDuplicateInstance(true);
    } else {
        // An open turns the event loop: a reload inside it would close the study under it.
        instance.setBusyCheck([] { return RenderScheduler::Instance().IsHeld(); });
        QObject::connect(&instance, &sys::SingleInstance::reloadRequested, g_pMainWindow, [] {
            if (g_pMainWindow && !g_pMainWindow->IsDuplicateInstance())
                g_pMainWindow->ReloadInterlockFiles();
        });
    }
    // One instance started by the host program at a time. Without a usable
    // runtime folder nothing is known and the start goes on as if alone.
    if (plan.interlocked() && role != sys::SingleInstance::Role::Unavailable && !instance.lockHostInstance()) {
        teardown();
        return ExitOk;
    }


    // Update block.
    if (plan.updaterRestart) {
        solvane::RemoveBaseSubfolder(QStringLiteral("downloadUpdateFiles"));
        if (plan.releaseNotesEarly)
            showUpdateCompleted();
    } else if (plan.checkUpdateEarly) {
        app->GetVersionInfo(false);
        const int installed = app->GetInstalledVersion();
        const bool updaterExists = QFileInfo::exists(solvane::UpdaterProgramPath());
        if (solvane::ShouldOfferUpdate(updaterExists, installed, app->m_nServerRevision)) {
            bool started = false;
            askAndUpdate({QStringLiteral("/solvaneViewer_64"),
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName()},
                         &started);
        }
    }
    // Leftover staging folder of the portable study export; a link in its
    // place goes itself, never what it points to.
    solvane::ClearExportStaging();

    // A study named on the command line opens in MPR: the set-up enters it
    // at once, and the work space the settings start with is not built for nothing.
    if (!plan.studyPath.isEmpty())
        g_pMainWindow->SetStartWorkspace(1);
    bool ready = app->InitDirect3D(g_pMainWindow);
    solvane::TraceStartUp("device");
    if (ready)
        ready = app->CreateVolumeObjects();
    solvane::TraceStartUp("volume objects");
    if (ready)
        ready = g_pMainWindow->InitWorkspaces();
    solvane::TraceStartUp("work spaces");

    if (ready) {
        g_pMainWindow->setWindowIcon(QIcon(QStringLiteral(":/solvaneViewer/Resources/Ico/1.ico")));
        // Settings brought back from the backup or the template: said once.
        MainXMLConfigManager::GetInstance()->ShowRecoveryNotice(g_pMainWindow);
        // A clear FTP password in the settings is dealt with now, and said.
        if (clearFtpPassword)
            FTPInfoMgr::GetInstance()->ShowClearPasswordNotice(g_pMainWindow);
        if (plan.hostArgumentsIncomplete) {
            solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, QObject::tr("Interlock Error"),
                                 QObject::tr("The host program's start needs both \"/read:\" and \"/out:\"."
                                             "\nThe viewer starts without the host program."));
        }
        if (plan.hostStart) {
            app->m_bInterlocked = 1;
            app->GetVersionInfo(true);
            const int installed = app->GetInstalledVersion();
            const bool updaterExists = QFileInfo::exists(solvane::UpdaterProgramPath());
            bool updating = false;
            if (solvane::ShouldOfferUpdate(updaterExists, installed, app->m_nServerRevision)) {
                askAndUpdate({QStringLiteral("/solvaneViewer_64"), app->m_strExecutablePath, plan.inputPath,
                              plan.outputPath},
                             &updating);
            }
            if (!updating && !plan.inputPath.isEmpty())
                g_pMainWindow->OpenInterlockedStudy(plan.inputPath, plan.outputPath);
        } else if (plan.updaterInterlock) {
            app->m_bInterlocked = 1;
            if (plan.releaseNotesLate)
                showUpdateCompleted();
            g_pMainWindow->OpenInterlockedStudy(plan.inputPath, plan.outputPath);
        }
        // Started on its own: the study named on the command line, if any,
        // in the MPR work space (entered at set-up), which shows it whole; a
        // study that does not open gives the settings' work space back.
        if (!plan.studyPath.isEmpty() && app->LoadStudyPath(plan.studyPath) != 1) {
            g_pMainWindow->SetStartWorkspace(-1);
            g_pMainWindow->ApplyStartWorkspace();
        }
        // Entering another work space then finds it built.
        solvane::TraceStartUp("study loaded");
        g_pMainWindow->BuildRemainingWorkspacesWhenIdle();
        g_pMainWindow->showMaximized();
        solvane::TraceStartUp("shown");
        QApplication::exec();
    }

    // Shutdown: settings only when the work spaces exist.
    if (g_pViewer) {
        g_pMainWindow->GatherUsageLog();
        g_pMainWindow->SaveViewSettings();
    }
    teardown();
    return ready ? ExitOk : ExitDeviceFailed;
}
