/*
 * Lets the user save the open study's plan in one of three ways: into the patient's project
 * folder, beside a copy of the study's files, or as a portable viewer that is burned to CD or put
 * in a folder. The constructor builds the widgets and grabs the screen picture, and SaveAs picks
 * the way from the two check boxes. All three ways take the name from ProjectName and write the
 * plan through WriteProjectFile. A save method that returns false keeps the dialog open; one that
 * returns true has called MarkSaved, and the dialog is accepted.
 */
#include "Project/ProjectSaveDlg.h"

#include "Capture/CaptureUtility.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Project/ProjectExport.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectPlanApply.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/BaseFolder.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/FileSave.h"
#include "Utils/FileTree.h"
#include "Utils/MainXMLConfigManager.h"
#include "Utils/SafeFileName.h"
#include "Utils/ZipWriter.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

#include <QLocale>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QWindow>

namespace {

// Holds the one set of hooks shared by all dialogs of the process. A hook left unset is skipped,
// and the real dialog or folder window is used instead.
ProjectSaveDlg::Hooks& hooks()
{
    static ProjectSaveDlg::Hooks h;
    return h;
}

// The label belongs to the parent widget, which deletes it. The text is escaped because it is set
// inside HTML: a translation with "<" or "&" would otherwise be read as markup.
QLabel* caption(QWidget* parent, const QString& text, const QRect& geometry)
{
    QLabel* label = new QLabel(parent);
    label->setGeometry(geometry);
    QFont font(QStringLiteral("Helvetica"), 11);
    font.setWeight(75);
    label->setFont(font);
    label->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(text.toHtmlEscaped()));
    return label;
}

} // namespace

// Replaces the whole set at once, so a hook missing from the new set goes back to the real dialog.
// Passing a default set removes them all.
void ProjectSaveDlg::SetHooks(const Hooks& h)
{
    hooks() = h;
}

ProjectSaveDlg::ProjectSaveDlg(QWidget* parent)
    : QDialog(parent)
{
    // The widgets must exist before the grab, which puts its preview into m_labelScreen. Both run
    // before the dialog is shown, so the dialog does not cover what is grabbed.
    InitDialog();
    GrabScreen();
    // Digits of the file name, whatever the language setting.
    const QString stamp = QLocale::c().toString(QTime::currentTime(), QStringLiteral("hhmmss"));
    // Only a suggestion the user may overwrite: at 14:05:09 the field starts with "140509".
    m_lineEditFileName->setText(stamp);
    connect(btnOK, &QPushButton::clicked, this, &ProjectSaveDlg::OnbnClickedSave);
    connect(btnCancel, &QPushButton::clicked, this, &ProjectSaveDlg::OnbnClickedCancel);
    // The boxes are tied to clicked, which Qt sends for the user's clicks but not for setChecked.
    // Each slot can therefore clear the other box without setting off that box's slot.
    connect(DICOMSaveCheck, &QCheckBox::clicked, this, &ProjectSaveDlg::OnDicomSaveCheck);
    connect(ExportViewer, &QCheckBox::clicked, this, &ProjectSaveDlg::OnExportViewerCheck);
}

// Lays everything out at fixed positions; there is no layout object, so a longer translated text
// does not move its neighbours. The object names matter where a style sheet selects by them, as
// "QDialog#ProjectSaveDlg" and "QFrame#frame" do: renaming one side alone drops the style.
void ProjectSaveDlg::InitDialog()
{
    setObjectName(QStringLiteral("ProjectSaveDlg"));
    setWindowTitle(tr("Save Project"));
    resize(1009, 476);
    setStyleSheet(QStringLiteral("QDialog#ProjectSaveDlg{background-color:rgb(30,37,45);}"));

    QFrame* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(11, 1, 991, 471);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setStyleSheet(QStringLiteral("QFrame#frame{background-color:rgb(23,30,37);}"));

    caption(frame, tr("Screen Shot"), QRect(4, 5, 109, 22));
    m_labelScreen = new QLabel(frame);
    m_labelScreen->setObjectName(QStringLiteral("m_labelScreen"));
    m_labelScreen->setGeometry(5, 31, 481, 371);
    m_labelScreen->setMargin(2);
    m_labelScreen->setStyleSheet(QStringLiteral("background-color:rgb(10,13,17);"));

    const QString fieldStyle = QStringLiteral(
        "border:2px solid gray;border-radius:1px;padding:0 8px;background:black;"
        "selection-background-color:darkgray;font:75 9pt \"Verdana\";color:rgb(255,255,255);");
    caption(frame, tr("File Name"), QRect(522, 7, 90, 22));
    m_lineEditFileName = new QLineEdit(frame);
    m_lineEditFileName->setObjectName(QStringLiteral("m_lineEditFileName"));
    m_lineEditFileName->setGeometry(522, 30, 441, 27);
    m_lineEditFileName->setFrame(false);
    m_lineEditFileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_lineEditFileName->setStyleSheet(fieldStyle);

    caption(frame, tr("Comment"), QRect(522, 61, 87, 22));
    m_textComment = new QPlainTextEdit(frame);
    m_textComment->setObjectName(QStringLiteral("m_textComment"));
    m_textComment->setGeometry(522, 84, 441, 291);
    m_textComment->setStyleSheet(fieldStyle);

    caption(frame, tr("DICOM Save"), QRect(521, 387, 121, 22));
    DICOMSaveCheck = new QCheckBox(frame);
    DICOMSaveCheck->setObjectName(QStringLiteral("DICOMSaveCheck"));
    DICOMSaveCheck->setGeometry(645, 389, 19, 19);
    QLabel* exportLabel = caption(frame, tr("Export Viewer"), QRect(700, 386, 141, 21));
    exportLabel->setAlignment(Qt::AlignCenter);
    ExportViewer = new QCheckBox(frame);
    ExportViewer->setObjectName(QStringLiteral("ExportViewer"));
    ExportViewer->setGeometry(842, 389, 19, 19);

    // The buttons are children of the dialog, not of the frame, although they lie within the
    // frame's area. They must be created after it, since a later sibling is stacked on top;
    // created earlier, they would be hidden behind the frame.
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(384, 430, 102, 28);
    // Without auto-default on either button, Enter in the file name field does not press one of
    // them and so starts no save.
    btnOK->setAutoDefault(false);
    btnOK->setAccessibleName(tr("Save"));
    // The words are translated texts: the faces with words drawn in stayed English.
    btnOK->setText(tr("Save"));
    btnOK->setStyleSheet(StyleSheetUI::WordButtonSheet());
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(540, 430, 102, 28);
    btnCancel->setAutoDefault(false);
    btnCancel->setAccessibleName(tr("Cancel"));
    btnCancel->setText(tr("Cancel"));
    btnCancel->setStyleSheet(StyleSheetUI::WordButtonSheet());
}

// Takes the main viewer's window, or the parent's window when there is no viewer. With neither,
// the pixmap stays null, the preview stays blank and WriteProjectFile passes on a null image. The
// preview is stretched to the label's size, while m_pixmapScreen keeps the full-size picture that
// goes into the project.
void ProjectSaveDlg::GrabScreen()
{
    QWidget* window = g_pViewer ? static_cast<QWidget*>(g_pViewer) : (parentWidget() ? parentWidget()->window() : nullptr);
    if (window)
        m_pixmapScreen = QPixmap::fromImage(CaptureUtility::GrabWithViews(window));
    if (!m_pixmapScreen.isNull())
        m_labelScreen->setPixmap(
            m_pixmapScreen.scaled(m_labelScreen->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Gives an empty style when there is no viewer or it has no style sheet object, so messages can be
// shown without a main window.
QString ProjectSaveDlg::MessageStyle() const
{
    return g_pViewer && g_pViewer->GetStyleSheet() ? g_pViewer->GetStyleSheet()->GetMessageBoxStyle() : QString();
}

// Gathers the plan at the moment of the call and writes it with the comment and the screen
// picture. It reports its own write errors, so callers just return on false. With exportCopy the
// success message is left out, because the export goes on after this step and tells the user at
// its end.
bool ProjectSaveDlg::WriteProjectFile(const QString& filePath, bool exportCopy)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    // An ordinary project is refused when the open study has no path. An export copy passes this
    // check, and its plan is encoded with the second argument false instead of true.
    if (!exportCopy && app->m_strStudyPath.isEmpty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("File Write Error"),
                             tr("Can not Write Dicom File Path !!!"));
        return false;
    }
    const solvane::ProjectPlan plan =
        solvane::GatherProjectPlan(*app, solvane::PlanWorkspaces::Of(g_pViewer), m_textComment->toPlainText());
    QString reason;
    if (!solvane::WriteProjectFiles(filePath, solvane::EncodeProjectPlan(plan, !exportCopy), m_pixmapScreen.toImage(),
                                    reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("File Write Error"),
                             tr("Can not Save File: %1").arg(reason));
        return false;
    }
    if (!exportCopy)
        solvane::ShowMessage(nullptr, solvane::MessageKind::Information, tr("Save complete"),
                             tr("Save File: %1").arg(QDir::toNativeSeparators(filePath)), MessageStyle());
    return true;
}

// Makes the folder for a plain save from the base folder, today's date as eight digits and the
// patient's ID and name. The C locale keeps the digits plain whatever the language, so folder
// names do not change with it. An empty result means failure, and the user has already been told.
QString ProjectSaveDlg::PrepareSaveFolder()
{
    solvaneApp* app = GetApp();
    const QString folder = solvane::ProjectPatientFolder(
        solvane::AppBaseFolder(), QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyyMMdd")),
        app ? app->m_studyInfo.patientId : QString(), app ? app->m_studyInfo.patientName : QString());
    QString reason;
    if (!solvane::MakeFolders(folder, &reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("File Write Error"),
                             tr("The project folder %1 cannot be made: %2. Nothing was saved.")
                                 .arg(QDir::toNativeSeparators(folder), reason));
        return QString();
    }
    return folder;
}

// Turns the typed text into a name usable for a file; the result may differ from what the field
// shows. A field with only blanks is caught before SafeFileNamePart, so it counts as empty
// whatever that function makes of an empty text. Callers need not report an empty result, as the
// warning is shown here.
QString ProjectSaveDlg::ProjectName()
{
    const QString typed = m_lineEditFileName->text().trimmed();
    const QString name = typed.isEmpty() ? QString() : solvane::SafeFileNamePart(typed);
    if (name.isEmpty())
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"), tr("File Name is Empty"),
                             MessageStyle());
    return name;
}

// With nothing to replace it returns true without asking. At most ten paths are listed to keep the
// message box small: for 13 files it shows ten paths and "and 3 more". Any answer other than Yes
// means no.
bool ProjectSaveDlg::AskOverwrite(const QStringList& files)
{
    if (files.isEmpty())
        return true;
    QStringList shown;
    for (int i = 0; i < files.size() && i < 10; ++i)
        shown << QDir::toNativeSeparators(files[i]);
    if (files.size() > 10)
        shown << tr("and %1 more").arg(files.size() - 10);
    return solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Save File"),
                                tr("These files already exist and will be replaced:\n%1\nDo you want to overwrite?")
                                    .arg(shown.join(QLatin1Char('\n'))),
                                MessageStyle())
        == QMessageBox::Yes;
}

// An empty result means the user cancelled, and callers then end without a message.
QString ProjectSaveDlg::ChooseFolder()
{
    if (hooks().chooseFolder)
        return hooks().chooseFolder(tr("Select Directory"));
    return QFileDialog::getExistingDirectory(this, tr("Select Directory"), QDir::homePath(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void ProjectSaveDlg::OpenFolder(const QString& folder)
{
    if (hooks().openFolder)
        hooks().openFolder(folder);
    else
        solvane::ShowFolder(nullptr, folder);
}

// Call this only after the project has been written: it tells both the tool manager and the viewer
// that the plan is saved. The viewer may exist without a tool manager, so the two are checked
// separately.
void ProjectSaveDlg::MarkSaved()
{
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->m_bProjectSaved = true;
    if (g_pViewer)
        g_pViewer->NoteProjectSaved();
}

// The folder must be made before the path can be tested and written. The tests run in order, so a
// refused overwrite never reaches WriteProjectFile.
bool ProjectSaveDlg::SavePlain()
{
    const QString name = ProjectName();
    if (name.isEmpty())
        return false;
    const QString folder = PrepareSaveFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".xml"));
    QStringList existing;
    if (QFileInfo::exists(path))
        existing << path;
    if (!AskOverwrite(existing) || !WriteProjectFile(path, false))
        return false;
    MarkSaved();
    return true;
}

// Everything that can refuse the save, the overwrite question included, comes before the first
// file is copied. The study's files are copied before the project file is written, so a failed
// copy ends without writing a new project.
bool ProjectSaveDlg::SaveWithStudyCopy()
{
    solvaneApp* app = GetApp();
    const QString name = ProjectName();
    if (name.isEmpty() || !app)
        return false;
    const QString chosen = ChooseFolder();
    if (chosen.isEmpty())
        return false;
    const QString study = solvane::StudyFolderOf(app->m_strStudyPath);
    if (study.isEmpty() || !QFileInfo(study).isDir()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Error"),
                             tr("DICOM File Copy Error: the open study's folder is not known."), MessageStyle());
        return false;
    }
    // Copies placed within the study's own folder would mix with the files they are made from, so
    // such a choice is refused before the list of files is built.
    if (solvane::IsInsideFolder(chosen, study)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Error"),
                             tr("DICOM File Copy Error: the chosen folder lies inside the study's folder %1.")
                                 .arg(QDir::toNativeSeparators(study)),
                             MessageStyle());
        return false;
    }
    const QString path = QDir(chosen).filePath(name + QStringLiteral(".xml"));
    // The files the open study was read from, not all that lies beside them.
    const std::vector<solvane::StudyFile> files =
        solvane::StudyFilesOf(study, DcmtkVolumeReader::GetInstance()->SeriesFiles(),
                              DcmtkVolumeReader::GetInstance()->SeriesFileStamps());
    if (files.empty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Error"),
                             tr("DICOM File Copy Error: the files of the open study are not known."), MessageStyle());
        return false;
    }
    // One question covers both the study's files and the project's own two, the XML and its
    // picture. A project file that is already in the list is not added again, so no path is shown
    // twice.
    QStringList replaced = solvane::StudyFilesToReplace(files, chosen);
    for (const QString& own : {path, solvane::ProjectImagePath(path)})
        if (QFileInfo::exists(own) && !replaced.contains(own))
            replaced << own;
    if (!AskOverwrite(replaced))
        return false;
    QString reason;
    if (!solvane::CopyStudyFiles(files, chosen, reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Error"),
                             tr("DICOM File Copy Error: %1").arg(reason), MessageStyle());
        return false;
    }
    if (!WriteProjectFile(path, false))
        return false;
    MarkSaved();
    OpenFolder(chosen);
    return true;
}

// Assembles the whole export in a staging folder first, then either hands that folder to the CD
// program or copies it to the chosen place. Nothing is written to the user's folder until the
// assembly has succeeded.
bool ProjectSaveDlg::ExportViewerFolder()
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    // 0 means burn to CD, 1 means copy to a folder, and a negative value means cancelled. A hook
    // must answer with the same numbers.
    int choice = -1;
    if (hooks().exportChoice) {
        choice = hooks().exportChoice();
    } else {
        QMessageBox box(QMessageBox::Question, tr("Export Option"), tr("Do you Want Burn CD Media?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The standard buttons are only relabelled, so "Burn CD" still answers Yes and "Select
        // Folder" answers No. Anything else becomes -1.
        box.setButtonText(QMessageBox::Yes, tr("Burn CD"));
        box.setButtonText(QMessageBox::No, tr("Select Folder"));
        box.setMinimumWidth(500);
        const int answer = box.exec();
        choice = answer == QMessageBox::Yes ? 0 : answer == QMessageBox::No ? 1 : -1;
    }
    if (choice < 0)
        return false;
    app->m_bBurnToCd = choice == 0 ? 1 : 0;

    const QString name = ProjectName();
    if (name.isEmpty())
        return false;
    const QString study = solvane::StudyFolderOf(app->m_strStudyPath);
    if (study.isEmpty() || !QFileInfo(study).isDir()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The open study's folder is not known: nothing was exported."), MessageStyle());
        return false;
    }

    const std::vector<solvane::StudyFile> studyFiles =
        solvane::StudyFilesOf(study, DcmtkVolumeReader::GetInstance()->SeriesFiles(),
                              DcmtkVolumeReader::GetInstance()->SeriesFileStamps());
    if (studyFiles.empty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The files of the open study are not known: nothing was exported."), MessageStyle());
        return false;
    }

    const QString staging = solvane::ExportStagingFolder();
    QString reason;
    // Files left from an earlier export must go first, or they would be shipped with this
    // patient's data.
    if (!solvane::ClearExportStaging(&reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The export could not be assembled: %1").arg(reason), MessageStyle());
        return false;
    }
    QDir().mkpath(staging + QStringLiteral("/solvane"));
    QDir().mkpath(staging + QStringLiteral("/Data"));

    // The study, packed from the files it was read from.
    std::vector<ZipFileEntry> files;
    // From here each step runs only while ok is true, and reason keeps the text of the step that
    // failed. One message further down reports them all, so a new step should follow the same
    // pattern.
    bool ok = solvane::StudyArchiveEntries(studyFiles, files, reason);
    const QString archive = QDir(solvane::ExportCacheFolder()).filePath(QStringLiteral("DicomComp.zip"));
    if (ok) {
        // The inner block destroys the writer before the archive is copied into staging. Close is
        // part of the success test because a zip file's directory is written at its end; an
        // archive that was not closed properly cannot be relied on. If the writer has no error
        // text, a general sentence is used.
        ZipWriter zip(archive, 0);
        ok = zip.IsOpen() && zip.AddFiles(study, files) && zip.Close();
        if (!ok)
            reason = zip.ErrorString().isEmpty()
                ? tr("the study could not be packed into %1").arg(QDir::toNativeSeparators(archive))
                : zip.ErrorString();
    }
    if (ok)
        ok = solvane::CopyTree(archive, staging + QStringLiteral("/solvane/DicomComp.zip"), {}, reason);

    solvane::ExportSources sources;
    sources.baseFolder = solvane::AppBaseFolder();
    sources.programFolder = QCoreApplication::applicationDirPath();
    sources.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The ID and name are joined before cleaning: "12" and "AB" give "12_AB", which then goes
    // through SafeFileNamePart as one name.
    sources.patientFolder =
        solvane::SafeFileNamePart(app->m_studyInfo.patientId + QLatin1Char('_') + app->m_studyInfo.patientName);
    // Item targets are relative to the staging folder. The loop ends at the first failed copy, so
    // reason is not overwritten by a later item.
    for (const solvane::ExportItem& item : solvane::BuildExportList(sources)) {
        if (!ok)
            break;
        ok = solvane::CopyTree(item.source, QDir(staging).filePath(item.target), item.skip, reason);
    }
    // The settings in force, never a settings file as it lies on disk.
    if (ok) {
        QDir().mkpath(staging + QStringLiteral("/Config")); // a failure shows in the write's reason
        ok = solvane::SaveWholeFile(staging + QStringLiteral("/Config/Config.xml"),
                                    MainXMLConfigManager::GetInstance()->SettingsToShip(), &reason);
    }
    // The text names solvane/DicomComp.zip and solvane/info.xml, which this method writes. If
    // either path changes, the text must change with it.
    if (ok) {
        ok = solvane::SaveWholeFile(
            staging + QStringLiteral("/README.txt"),
            tr("This folder holds a portable solvaneViewer with one patient's study and plan.\n"
               "The other computer needs 64-bit Linux with Qt 5.15, DCMTK, Crypto++, minizip and "
               "OpenGL 3.3 installed.\n"
               "Start solvaneViewer.sh; the study is in solvane/DicomComp.zip and the plan in "
               "solvane/info.xml.\n")
                .toUtf8(),
            &reason);
    }
    if (!ok) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The export could not be assembled: %1").arg(reason), MessageStyle());
        return false;
    }
    // Written last, once the rest of the export is in place. A failure has already been reported
    // by WriteProjectFile, so no second message is shown.
    if (!WriteProjectFile(staging + QStringLiteral("/solvane/info.xml"), true))
        return false;

    if (choice == 0) {
        const QString burner = app->m_strBurnCdProgram;
        // The burner is started detached, so this call returns while it is still working. The
        // staging folder is therefore left in place for it to read. An empty program name is
        // tested first, and no process is started for it.
        if (burner.isEmpty() || !QProcess::startDetached(burner, {staging})) {
            solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Export Option"),
                                 burner.isEmpty()
                                     ? tr("No CD-burning program is set. The export stays in %1.")
                                           .arg(QDir::toNativeSeparators(staging))
                                     : tr("The CD-burning program %1 could not be started. The export stays in %2.")
                                           .arg(QDir::toNativeSeparators(burner), QDir::toNativeSeparators(staging)));
            return false;
        }
        // The plan counts as saved once the burning program has started; its result is not waited
        // for.
        MarkSaved();
        return true;
    }

    const QString chosen = ChooseFolder();
    if (chosen.isEmpty())
        return false;
    const QString target = QDir(chosen).filePath(QStringLiteral("miniViewer"));
    // The cache folder's own "miniViewer" is the staging folder.
    const QString cache = solvane::ExportCacheFolder();
    // Each folder lies inside the other only if they are the same one. This finds the cache folder
    // even when it is spelled differently from the chosen path. Its "miniViewer" would be source
    // and target of the copy at once.
    const bool isCache = solvane::IsInsideFolder(chosen, cache) && solvane::IsInsideFolder(cache, chosen);
    if (isCache || solvane::IsInsideFolder(chosen, staging) || solvane::IsInsideFolder(chosen, study)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The export cannot be placed in %1.").arg(QDir::toNativeSeparators(chosen)),
                             MessageStyle());
        return false;
    }
    // Replacing the folder would take the study or this installation's own
    // folders with it (a portable copy runs from "<stick>/miniViewer"), other
    // patients' plans included.
    const ApplicationPathSetMgr* paths = ApplicationPathSetMgr::GetInstance();
    // An empty answer means that none of the listed folders would be lost. A new folder setting
    // that holds the program's data belongs in this list too.
    const QString used = solvane::FolderReplacedBy(
        target, {study, solvane::AppBaseFolder(), QCoreApplication::applicationDirPath(), paths->GetProjectFilePath(),
                 paths->GetDBFilePath(), paths->GetCaptureImagePath(), paths->GetReportFilePath(),
                 paths->GetGalleryFilesPath(), paths->GetGallaryApplicationPath(), paths->GetHostExchangePath()});
    if (!used.isEmpty()) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The export cannot be placed in %1: it would replace %2, which this program uses.")
                                 .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(used)),
                             MessageStyle());
        return false;
    }
    // The link test is needed besides exists(), which follows links and says false for one whose
    // target is gone. Such a link would otherwise be replaced without a question.
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink())
        && solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Export Option"),
                                tr("%1 already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(target)),
                                MessageStyle())
            != QMessageBox::Yes)
        return false;
    // Assembled beside the old one, then put in its place in one step; a
    // link named "miniViewer" goes itself, never what it points to.
    const QByteArray fresh = solvane::CreateFolderBeside(QFile::encodeName(target), &reason);
    if (fresh.isEmpty() || !solvane::CopyTree(staging, QFile::decodeName(fresh), {}, reason)) {
        // An empty name means the folder was never made, so there is nothing to remove. Otherwise
        // the half-filled copy is deleted and does not stay beside the target.
        if (!fresh.isEmpty())
            solvane::RemoveTreeNative(fresh);
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("The export could not be copied: %1").arg(reason), MessageStyle());
        return false;
    }
    if (!solvane::ReplaceWithFolder(fresh, QFile::encodeName(target), &reason)) {
        solvane::RemoveTreeNative(fresh);
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Save Error"),
                             tr("%1 could not be replaced: %2").arg(QDir::toNativeSeparators(target), reason),
                             MessageStyle());
        return false;
    }
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("solvane3DViewer"), tr("export viewer completed"));
    OpenFolder(target);
    // Staging is cleared only now that the finished copy stands at the target. The earlier failure
    // paths leave it, and the next export clears it before it starts.
    solvane::ClearExportStaging();
    MarkSaved();
    return true;
}

// The study copy is tested first, then the viewer export; with both boxes off it is a plain save.
// After a failure or a cancelled question the dialog stays open with its name and comment, so the
// user can try again. In Qt 5 accept() does not go through closeEvent, so a finished save does not
// set the cancelled flag.
void ProjectSaveDlg::SaveAs()
{
    bool done = false;
    if (DICOMSaveCheck->isChecked())
        done = SaveWithStudyCopy();
    else if (ExportViewer->isChecked())
        done = ExportViewerFolder();
    else
        done = SavePlain();
    if (done)
        accept();
}

void ProjectSaveDlg::OnbnClickedSave()
{
    SaveAs();
}

// close() runs closeEvent, which already sets the cancelled flag; setting it again here changes
// nothing. What follows close() uses only the global viewer, no member of the dialog.
void ProjectSaveDlg::OnbnClickedCancel()
{
    close();
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->m_bProjectSaveCancelled = true;
}

// Keeps the two boxes from being on together, as SaveAs carries out just one way. Both may be off,
// which selects the plain save.
void ProjectSaveDlg::OnDicomSaveCheck()
{
    ExportViewer->setChecked(false);
}

void ProjectSaveDlg::OnExportViewerCheck()
{
    DICOMSaveCheck->setChecked(false);
}

// Also reached when the window is closed from its title bar, so that counts as a cancelled save
// just like the Cancel button. The base class is still called, since it rejects a visible dialog
// and so ends a modal run.
void ProjectSaveDlg::closeEvent(QCloseEvent* event)
{
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->m_bProjectSaveCancelled = true;
    event->accept();
    QDialog::closeEvent(event);
}
