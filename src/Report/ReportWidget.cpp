/*
 * Builds the report page and runs its editing, printing, saving and loading. A folder click fills
 * the thumbnail list through a worker task, whose results come back as signals stamped with a
 * generation number. The page's state is spread over the header fields, m_slotImagePaths,
 * m_nLayout and the scene; PageRecord() gathers it for a file and ApplyRecord() puts it back.
 * Edits reach MarkChanged(), which sets m_bDirty unless m_bApplying is on, and MaybeSaveReport()
 * goes by that flag before another report replaces the page.
 */
#include "Report/ReportWidget.h"

#include "AppMessages.h"
#include "Report/CaptureList.h"
#include "Report/ImageImport/Layout1SelectDialog.h"
#include "Report/ImageView.h"
#include "Report/ReportExport.h"
#include "Report/ReportSaveDlg.h"
#include "Report/ReportToolManager.h"
#include "Report/annotation/Arrow.h"
#include "Report/annotation/DrawScene.h"
#include "Report/annotation/TextItem.h"
#include "Settings/ClinicInfoMgr.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/SafeFileName.h"
#include "Utils/ThumbnailPool.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Utils/FileRead.h"

#include <QLocale>
#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QBuffer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane takes two.
const int kCommentLimit = 300;

// Captures may be any of four picture types. A report is listed by the .jpg that WriteSceneFile()
// stores beside its .xml, so that one pattern is enough.
QStringList PatternsOf(bool capture)
{
    if (capture)
        return {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")};
    return {QStringLiteral("*.jpg")};
}

QFileInfoList ListFolder(const QString& folder, bool capture)
{
    // QDir takes an empty path for the current directory, so without this check a tree with
    // nothing selected would list whatever folder the program runs in.
    if (folder.isEmpty())
        return {};
    // Each report page listed beside the picture of its own save.
    if (!capture)
        solvane::SettleBeforeReading(folder);
    // Name patterns regardless of case.
    QFileInfoList out;
    const QFileInfoList all = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : all) {
        for (const QString& p : PatternsOf(capture)) {
            // exactMatch() compares the whole name: "scan.JPG" fits *.jpg, "scan.jpg.bak" does
            // not.
            if (QRegExp(p, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(fi.fileName())) {
                out << fi;
                // One matching pattern is enough; going on could list the file twice.
                break;
            }
        }
    }
    return out;
}

} // namespace

// The order of the three steps matters: BuildTabs() makes the trees and the list, BuildPanels()
// places them, and BuildFolderModels() gives them their models.
ReportWidget::ReportWidget(QWidget* parent)
    : QWidget(parent)
{
    BuildTabs();
    BuildPanels();
    BuildFolderModels();
    // These two signals are emitted on a worker thread. The automatic connection then queues the
    // call, so the list's items are changed only on the thread this widget lives in.
    connect(this, &ReportWidget::UpdateCaptureItem, this, &ReportWidget::CaptureSetThumbs);
    connect(this, &ReportWidget::UpdateReportItem, this, &ReportWidget::ReportSetThumbs);
    // Slots run in the order they were connected, so a click first lists the folder and then
    // records its path.
    connect(m_pCaptureTree, &QTreeView::clicked, this, &ReportWidget::on_treeView_clicked);
    connect(m_pCaptureTree, &QTreeView::clicked, this, &ReportWidget::ListFilePathGet);
    connect(m_pReportTree, &QTreeView::clicked, this, &ReportWidget::on_ReportTreeView_clicked);
    connect(m_pReportTree, &QTreeView::clicked, this, &ReportWidget::ListFilePathGet);
    connect(m_pThumbnailList, &QAbstractItemView::doubleClicked, this, &ReportWidget::ReportFileOpen);
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &ReportWidget::TabCurrentIndex);
}

// The thumbnail task works with this object's members, so it has to end before they are destroyed.
ReportWidget::~ReportWidget()
{
    WaitForThumbnails();
}

QString ReportWidget::MessageStyle() const
{
    if (g_pViewer && g_pViewer->GetStyleSheet())
        return g_pViewer->GetStyleSheet()->GetMessageBoxStyle();
    return QString();
}

// The tab widget and its two pages are made without a parent here; the tab widget takes the pages,
// and the layout in BuildPanelLayouts() takes the tab widget.
void ReportWidget::BuildTabs()
{
    m_pTabWidget = new QTabWidget;
    if (g_pViewer && g_pViewer->GetStyleSheet())
        m_pTabWidget->setStyleSheet(g_pViewer->GetStyleSheet()->GetReportTabStyle());
    m_pCaptureTab = new QWidget;
    m_pReportTab = new QWidget;
    m_pCaptureTree = new QTreeView(m_pCaptureTab);
    m_pReportTree = new QTreeView(m_pReportTab);
    m_pThumbnailList = new CaptureList(this);
    m_pTabWidget->addTab(m_pCaptureTab, tr("Captured Image"));
    m_pTabWidget->addTab(m_pReportTab, tr("Report List"));
    m_pTabWidget->setMinimumHeight(100);
}

void ReportWidget::BuildPanels()
{
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pPanelGrid = new QGridLayout;
    m_pMainLayout->addLayout(m_pPanelGrid);
    m_pPanelGrid->setSpacing(5);
    m_pPanelGrid->setContentsMargins(5, 5, 5, 5);
    m_pListPanel = new QWidget(this);
    m_pTabPanel = new QWidget(this);
    m_pScrollArea = new QScrollArea(this);
    // The grid has six columns and two rows: tabs over thumbnails in the two left columns, and the
    // page in the four right ones across both rows.
    m_pPanelGrid->addWidget(m_pTabPanel, 0, 0, 1, 2);
    m_pPanelGrid->addWidget(m_pListPanel, 1, 0, 1, 2);
    m_pPanelGrid->addWidget(m_pScrollArea, 0, 2, 2, 4);
    m_pScrollArea->setMinimumHeight(200);
    // The page keeps its own pixel size and is scrolled, rather than stretched to the window.
    m_pScrollArea->setWidgetResizable(false);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    BuildPanelLayouts();
    BuildPage();
}

void ReportWidget::BuildPanelLayouts()
{
    auto* tabLayout = new QHBoxLayout(m_pTabPanel);
    tabLayout->addWidget(m_pTabWidget);
    m_pTabPanel->setStyleSheet(QStringLiteral("background-color: rgb(30, 37, 45);"));
    m_pTabPanel->setContentsMargins(0, 10, 0, 0);
    tabLayout->setContentsMargins(10, 10, 10, 10);
    m_pTabPanel->setMinimumHeight(100);

    auto* listLayout = new QVBoxLayout(m_pListPanel);
    listLayout->addWidget(m_pThumbnailList);
    m_pListPanel->setContentsMargins(10, 10, 10, 10);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_pListPanel->setStyleSheet(QStringLiteral("background-color: rgb(30, 37, 45);"));
    m_pListPanel->setMinimumHeight(200);

    auto* captureLayout = new QVBoxLayout(m_pCaptureTab);
    captureLayout->setSpacing(0);
    captureLayout->addWidget(m_pCaptureTree);
    auto* reportLayout = new QVBoxLayout(m_pReportTab);
    reportLayout->setSpacing(0);
    reportLayout->addWidget(m_pReportTree);
}

// Lays out the sheet in fixed pixels, 695 by 942: the header fills the top 200, the drawing area
// runs from 200 to 757 and the comment from 755 to 935. Annotations are stored with their scene
// positions, so changing the drawing area's size shifts them against the pictures of reports
// already saved.
void ReportWidget::BuildPage()
{
    m_pPage = new QWidget;
    m_pScrollArea->setWidget(m_pPage);
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setStyleSheet(QStringLiteral("background-color: rgb(6, 7, 9);"));
    m_pPage->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_pPage->setGeometry(0, 0, 695, 942);

    m_pHeader = new QWidget(m_pPage);
    m_pHeader->setGeometry(0, 0, 695, 200);
    auto* headerLayout = new QHBoxLayout(m_pHeader);
    m_pClinicFrame = new QFrame(m_pHeader);
    m_pPatientFrame = new QFrame(m_pHeader);
    // Equal stretch gives the clinic box and the patient box the same claim on the header's width.
    for (QFrame* f : {m_pClinicFrame, m_pPatientFrame}) {
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Plain);
        f->setLineWidth(2);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHorizontalStretch(1);
        f->setSizePolicy(sp);
    }
    auto* patientGrid = new QGridLayout(m_pPatientFrame);
    patientGrid->setSpacing(0);
    patientGrid->setContentsMargins(10, 10, 10, 10);
    patientGrid->setHorizontalSpacing(1);
    auto* clinicLayout = new QVBoxLayout(m_pClinicFrame);
    clinicLayout->setSpacing(10);
    clinicLayout->setContentsMargins(10, 10, 10, 10);

    QFont fontA(QStringLiteral("Verdana"), 17);
    fontA.setBold(true);
    QFont fontB(QStringLiteral("Verdana"), 11);
    fontB.setBold(true);
    QFont fontC(QStringLiteral("Verdana"), 10);
    fontC.setUnderline(true);
    QFont fontCPlain = fontC;
    fontCPlain.setUnderline(false);

    QString clinicName, clinicAddress, clinicPhone;
    // Without clinic data the three labels stay blank.
    if (ClinicInfoMgr* clinic = ClinicInfoMgr::GetInstance()) {
        clinicName = clinic->GetClinicName();
        clinicAddress = clinic->GetClinicAddress();
        clinicPhone = clinic->GetClinicPhoneNum();
    }
    auto label = [&](const QString& text, const QFont& f, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setFont(f);
        return l;
    };
    m_pClinicNameLabel = label(clinicName, fontA, m_pClinicFrame);
    auto* addressTitle = label(tr("Address"), fontB, m_pClinicFrame);
    m_pAddressLabel = label(clinicAddress, fontCPlain, m_pClinicFrame);
    m_pAddressLabel->setWordWrap(true);
    auto* phoneTitle = label(tr("Phone"), fontB, m_pClinicFrame);
    m_pPhoneLabel = label(clinicPhone, fontCPlain, m_pClinicFrame);
    for (QWidget* w : {static_cast<QWidget*>(m_pClinicNameLabel), static_cast<QWidget*>(addressTitle),
                       static_cast<QWidget*>(m_pAddressLabel), static_cast<QWidget*>(phoneTitle),
                       static_cast<QWidget*>(m_pPhoneLabel)})
        clinicLayout->addWidget(w);
    headerLayout->addWidget(m_pClinicFrame);
    headerLayout->addWidget(m_pPatientFrame);

    auto title = [&](const QString& text) {
        QLabel* l = label(text, fontB, m_pPatientFrame);
        l->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
        return l;
    };
    auto field = [&](int maxLength) {
        auto* e = new QLineEdit(m_pPatientFrame);
        e->setFrame(false);
        e->setFont(fontC);
        e->setMaxLength(maxLength);
        // textEdited comes from typing only, not from setText(). Filling the header from a study
        // or a file therefore does not mark the page as changed.
        connect(e, &QLineEdit::textEdited, this, &ReportWidget::MarkChanged);
        return e;
    };
    patientGrid->addWidget(title(tr("ID")), 0, 0);
    m_pIDEdit = field(40);
    patientGrid->addWidget(m_pIDEdit, 2, 0, 1, 3);
    patientGrid->addWidget(title(tr("Name")), 5, 0);
    patientGrid->addWidget(title(tr("Age")), 5, 1);
    patientGrid->addWidget(title(tr("Gender")), 5, 2);
    // A DICOM person name runs to 64 characters; 12 cut "SAMPLE^PHANTOM".
    m_pNameEdit = field(64);
    m_pAgeEdit = field(12);
    m_pSexEdit = field(12);
    patientGrid->addWidget(m_pNameEdit, 6, 0);
    patientGrid->addWidget(m_pAgeEdit, 6, 1);
    patientGrid->addWidget(m_pSexEdit, 6, 2);
    patientGrid->addWidget(title(tr("Exam.Date")), 7, 0);
    patientGrid->addWidget(title(tr("KvP")), 7, 1);
    patientGrid->addWidget(title(tr("mA")), 7, 2);
    m_pExamDateEdit = field(12);
    m_pKvpEdit = field(12);
    m_pMaEdit = field(12);
    patientGrid->addWidget(m_pExamDateEdit, 8, 0);
    // The name and the date are the long values: their column gets the room.
    patientGrid->setColumnStretch(0, 3);
    patientGrid->setColumnStretch(1, 1);
    patientGrid->setColumnStretch(2, 1);
    patientGrid->addWidget(m_pKvpEdit, 8, 1);
    patientGrid->addWidget(m_pMaEdit, 8, 2);

    m_pCommentArea = new QWidget(m_pPage);
    m_pCommentArea->setGeometry(8, 755, 679, 180);
    auto* commentLayout = new QVBoxLayout(m_pCommentArea);
    commentLayout->setSpacing(0);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    m_pCommentLabel = label(tr("Comment"), fontB, m_pCommentArea);
    m_pCommentLabel->setStyleSheet(QStringLiteral("border: 0px solid white"));
    QSizePolicy labelPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelPolicy.setVerticalStretch(1);
    m_pCommentLabel->setSizePolicy(labelPolicy);
    m_pCommentEdit = new QTextEdit(m_pCommentArea);
    m_pCommentEdit->setFont(fontC);
    // Pasted formatting is dropped; the report file holds the comment as plain text.
    m_pCommentEdit->setAcceptRichText(false);
    m_pCommentEdit->setStyleSheet(QStringLiteral("border: 2px solid black"));
    QSizePolicy editPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    editPolicy.setVerticalStretch(5);
    m_pCommentEdit->setSizePolicy(editPolicy);
    commentLayout->addWidget(m_pCommentLabel);
    commentLayout->addWidget(m_pCommentEdit);
    // Unlike textEdited, this signal also fires when the program sets the text, so code that fills
    // the comment has to hold MarkChanged() off with m_bApplying.
    connect(m_pCommentEdit->document(), &QTextDocument::contentsChanged, this, &ReportWidget::OnChangedComment);

    m_pDrawWidget = new QWidget(m_pPage);
    m_pDrawWidget->setObjectName(QStringLiteral("drawWidget"));
    m_pDrawWidget->setGeometry(9, 200, 677, 557);
    m_pDrawWidget->setStyleSheet(QStringLiteral("border: 2px solid black"));
    m_pDrawWidget->setMouseTracking(true);
    m_pGridWidget = new QWidget(m_pDrawWidget);
    m_pGridWidget->setObjectName(QStringLiteral("gridWidget"));
    m_pGridWidget->setGeometry(0, 0, 677, 557);
    m_pGridWidget->setStyleSheet(QStringLiteral("border: 1px solid gray"));

    m_pScene = new DrawScene(m_pDrawWidget);
    m_pScene->SetPage(this);
    // With a rectangle set, the scene does not grow with its items, so the view keeps its place
    // over the pictures as annotations are added.
    m_pScene->setSceneRect(0, 0, 10, 10);
    connect(m_pScene, &DrawScene::itemSelected, this, &ReportWidget::itemSelected);
    connect(m_pScene, &DrawScene::contentChanged, this, &ReportWidget::MarkChanged);
    // Made after the grid widget and covering the same area, the view lies on top of the pictures
    // and receives the mouse first.
    m_pView = new DrawView(m_pDrawWidget);
    m_pView->SetPage(this);
    m_pView->setScene(m_pScene);
    m_pView->setGeometry(0, 0, 677, 557);
    m_pView->setMouseTracking(true);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The transparent background lets the pictures underneath show through.
    m_pView->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);"));
    m_pView->show();

    m_pImageView[0] = new ImageView1(this, m_pGridWidget);
    m_pImageView[1] = new ImageView2(this, m_pGridWidget);
    m_pImageView[2] = new ImageView3(this, m_pGridWidget);
    m_pImageView[3] = new ImageView4(this, m_pGridWidget);
    auto* grid = new QGridLayout(m_pGridWidget);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Only the first slot goes into the grid, which is how layout 0 looks; the other three views
    // exist but stay hidden, so m_pImageView has no null entry.
    grid->addWidget(m_pImageView[0], 0, 0);
    m_pImageView[0]->show();
    for (int i = 1; i < 4; ++i)
        m_pImageView[i]->hide();
}

void ReportWidget::BuildFolderModels()
{
    m_pCaptureFolderModel = new QFileSystemModel(this);
    m_pThumbnailModel = new QStandardItemModel(this);
    m_pReportFolderModel = new QFileSystemModel(this);
    const QString base = solvane::AppBaseFolder();
    // The folders must exist before the models look them up. The index of a missing folder is
    // invalid, and a tree with an invalid root shows the whole file system.
    QDir().mkpath(base + QStringLiteral("/Capture-Data"));
    QDir().mkpath(base + QStringLiteral("/Report-Data"));
    for (QFileSystemModel* m : {m_pCaptureFolderModel, m_pReportFolderModel})
        m->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    m_pCaptureFolderModel->setRootPath(base + QStringLiteral("/Capture-Data"));
    m_pReportFolderModel->setRootPath(base + QStringLiteral("/Report-Data"));
    m_pReportSelection = new QItemSelectionModel(m_pReportFolderModel, this);
    m_pCaptureSelection = new QItemSelectionModel(m_pCaptureFolderModel, this);
    struct Tree
    {
        QTreeView* view;
        QFileSystemModel* model;
        QItemSelectionModel* selection;
        QString sheet;
    } trees[2] = {{m_pCaptureTree, m_pCaptureFolderModel, m_pCaptureSelection,
                   QStringLiteral("background-color: rgba(129, 145, 161, 255);")},
                  {m_pReportTree, m_pReportFolderModel, m_pReportSelection,
                   QStringLiteral("background-color: rgb(129, 145, 161);")}};
    for (const Tree& t : trees) {
        t.view->setModel(t.model);
        // Has to follow setModel(), which gives the view a selection model of its own.
        // ListFilePathGet() reads the current folder from the ones set here.
        t.view->setSelectionModel(t.selection);
        t.view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t.view->setRootIndex(t.model->index(t.model->rootPath()));
        t.view->setFrameShape(QFrame::Box);
        t.view->setLineWidth(2);
        t.view->setStyleSheet(t.sheet);
        // Hides size, type and date; only the folder name in column 0 remains.
        for (int c = 1; c <= 3; ++c)
            t.view->setColumnHidden(c, true);
        t.view->setSortingEnabled(true);
        // Report folders are named by day as yyyyMMdd, so descending order by name puts the latest
        // day on top.
        t.view->sortByColumn(0, Qt::DescendingOrder);
    }
    m_pCaptureTree->setWordWrap(true);
    m_pCaptureTree->setTextElideMode(Qt::ElideNone);
    m_pThumbnailList->setModel(m_pThumbnailModel);
    m_pThumbnailList->setFrameShape(QFrame::Box);
    m_pThumbnailList->setLineWidth(2);
    m_pThumbnailList->setDefaultDropAction(Qt::CopyAction);
    // One column of pictures with their names under them, sized to the list.
    solvane::ShowThumbnailColumn(m_pThumbnailList, CaptureList::kThumbnailSide);
    m_pThumbnailList->setDragEnabled(false); // the list starts its own drags onto the page
    m_pThumbnailList->setLayoutMode(QListView::SinglePass);
    m_pThumbnailList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pThumbnailList->setStyleSheet(QStringLiteral("background-color: rgb(129, 145, 161);"));
}

void ReportWidget::RefreshClinicInfo()
{
    // The settings dialog may have changed them since the page was built.
    if (ClinicInfoMgr* clinic = ClinicInfoMgr::GetInstance()) {
        m_pClinicNameLabel->setText(clinic->GetClinicName());
        m_pAddressLabel->setText(clinic->GetClinicAddress());
        m_pPhoneLabel->setText(clinic->GetClinicPhoneNum());
    }
}

// Takes the header from the current study, but rewrites the fields only when the study's values
// differ from those of the last call. The members hold what the study said; the edit fields hold
// what the user sees and may have typed over.
void ReportWidget::RefreshPatientInfo()
{
    RefreshClinicInfo();
    // The values of the last call, noted before they are overwritten, for the comparison below.
    const QStringList before = {m_strPatientID, m_strPatientName, m_strPatientAge, m_strPatientSex,
                                m_strExamDate,  m_strKvp,         m_strMa};
    if (solvaneApp* app = GetApp()) {
        const StudyInfo& s = app->m_studyInfo;
        m_strPatientID = s.patientId;
        m_strPatientName = s.patientName;
        m_strPatientAge = s.age;
        m_strPatientSex = s.sex;
        m_strExamDate = s.studyDate;
        m_strKvp = s.kvp;
        m_strMa = s.tubeCurrent;
    }
    // Missing values become blanks before the comparison. Done after it, an empty kvp would differ
    // from the blanks kept from last time, and each call would look like another study and
    // overwrite typed text.
    if (m_strKvp.isEmpty() || m_strKvp == QLatin1String("NULL"))
        m_strKvp = QString(10, QLatin1Char(' '));
    if (m_strMa.isEmpty() || m_strMa == QLatin1String("NULL"))
        m_strMa = QString(10, QLatin1Char(' '));
    // The same study as last time: what was typed into the header, or read
    // with a report, stays; only another study brings its own texts.
    const QStringList after = {m_strPatientID, m_strPatientName, m_strPatientAge, m_strPatientSex,
                               m_strExamDate,  m_strKvp,         m_strMa};
    // m_bHeaderFilled makes the first call fill the fields even when the study's values are all
    // unchanged from the start.
    if (m_bHeaderFilled && after == before)
        return;
    m_bHeaderFilled = true;
    m_pNameEdit->setText(m_strPatientName);
    m_pSexEdit->setText(m_strPatientSex);
    m_pIDEdit->setText(m_strPatientID);
    m_pAgeEdit->setText(m_strPatientAge);
    m_pExamDateEdit->setText(m_strExamDate);
    m_pKvpEdit->setText(m_strKvp);
    m_pMaEdit->setText(m_strMa);
    ShowFieldStarts();
}

void ReportWidget::ShowFieldStarts()
{
    // A text wider than its field shows its beginning, not its end.
    for (QLineEdit* e : {m_pNameEdit, m_pSexEdit, m_pIDEdit, m_pAgeEdit, m_pExamDateEdit, m_pKvpEdit, m_pMaEdit})
        e->setCursorPosition(0);
}

// Cuts the comment to the limit: pasting up to 305 units leaves the first 300. Setting the text
// fires contentsChanged again and calls this slot from within itself; the inner call finds 300,
// which is not above the limit, so it goes no deeper.
void ReportWidget::OnChangedComment()
{
    const QString text = m_pCommentEdit->toPlainText();
    if (text.size() > kCommentLimit) {
        m_pCommentEdit->setPlainText(text.left(kCommentLimit));
        // setPlainText() puts the cursor at the start; it is moved to the end so that typing goes
        // on there.
        QTextCursor c = m_pCommentEdit->textCursor();
        c.movePosition(QTextCursor::End);
        m_pCommentEdit->setTextCursor(c);
    }
    MarkChanged();
}

// The one place where an edit sets m_bDirty. Code that fills the page itself turns m_bApplying on
// first, so that loading or clearing does not count as an edit.
void ReportWidget::MarkChanged()
{
    if (!m_bApplying)
        m_bDirty = true;
}

// Both tabs share one thumbnail model, so switching empties it and drops the tree's selection.
// ReportFileOpen() relies on m_bReportTabActive, set here, to tell a report from a capture.
void ReportWidget::TabCurrentIndex(int index)
{
    if (index == 0) {
        m_pThumbnailModel->removeRows(0, m_pThumbnailModel->rowCount());
        m_bCaptureTabActive = true;
        m_bReportTabActive = false;
        m_pCaptureTree->clearSelection();
        m_pCaptureTree->clearFocus();
    } else if (index == 1) {
        m_pThumbnailModel->removeRows(0, m_pThumbnailModel->rowCount());
        m_bReportTabActive = true;
        m_bCaptureTabActive = false;
        m_pReportTree->clearSelection();
        m_pReportTree->clearFocus();
    }
    // Rows still on their way belong to the list just emptied.
    ++m_nThumbGeneration;
}

// Both paths are read again on a click in either tree; a tree without a current row gives an empty
// path.
void ReportWidget::ListFilePathGet()
{
    m_strReportFolderPath = m_pReportFolderModel->filePath(m_pReportSelection->currentIndex());
    m_strCaptureFolderPath = m_pCaptureFolderModel->filePath(m_pCaptureSelection->currentIndex());
}

// ---- Thumbnails ----

QImage ReportWidget::ScaleThumbnail(const QImage& image, const QSize& size)
{
    // The picture fits inside size with its proportions kept: 400 by 300 into a square of 100
    // becomes 100 by 75. The fast mode skips smoothing to save time.
    return image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// Clears the flag that the task checks between steps, then blocks until it returns, so the wait
// lasts about as long as the picture in hand. Results it has already emitted may still be queued;
// the generation number deals with those.
void ReportWidget::WaitForThumbnails()
{
    m_bThumbTaskRunning = false;
    m_futureThumbs.waitForFinished();
}

void ReportWidget::on_treeView_clicked(const QModelIndex&)
{
    FillThumbnails(true);
}

void ReportWidget::on_ReportTreeView_clicked(const QModelIndex&)
{
    FillThumbnails(false);
}

void ReportWidget::RefreshCaptureCount()
{
    FillThumbnails(true);
}

// Lists the current folder of one tree in two stages: black placeholders with the file names
// appear at once, and a worker task then sends the pictures one by one. The old task is stopped
// before m_bThumbTaskRunning is set again; otherwise it would see true and carry on beside the new
// one.
void ReportWidget::FillThumbnails(bool capture)
{
    m_pThumbnailModel->removeRows(0, m_pThumbnailModel->rowCount());
    WaitForThumbnails();
    // Results carry this number, so SetThumb() can tell those of this listing from older ones
    // still in the queue.
    const int generation = ++m_nThumbGeneration;
    QTreeView* tree = capture ? m_pCaptureTree : m_pReportTree;
    QFileSystemModel* model = capture ? m_pCaptureFolderModel : m_pReportFolderModel;
    const QModelIndex current = tree->currentIndex();
    // With no folder selected the path is empty and ListFolder() returns an empty list, so the
    // thumbnail list ends up blank.
    const QString folder = current.isValid() ? model->filePath(current) : QString();
    QFileInfoList& files = capture ? m_listCaptureFiles : m_listReportFiles;
    files = ListFolder(folder, capture);
    QPixmap blank(CaptureList::kThumbnailSide, CaptureList::kThumbnailSide);
    blank.fill(Qt::black);
    // Row i stands for files[i] from the start, because the worker names a picture only by its
    // index.
    for (int i = 0; i < files.size(); ++i)
        m_pThumbnailModel->setItem(i, new QStandardItem(QIcon(blank), files[i].fileName()));
    m_bThumbTaskRunning = true;
    const QSize size(CaptureList::kThumbnailSide, CaptureList::kThumbnailSide);
    // The lambda takes its own copy of files although the name is a reference here, so a later
    // listing cannot change the list under the running task.
    m_futureThumbs = QtConcurrent::run(solvane::ThumbnailPool(), [this, files, size, generation, capture] {
        RunThumbTask(files, size, generation, capture);
    });
}

// Runs on the worker thread, and so uses QImage and signals but touches no widget or model. A file
// that cannot be opened or decoded is skipped and keeps its black placeholder; the others keep
// their index.
void ReportWidget::RunThumbTask(const QFileInfoList& files, QSize size, int generation, bool capture)
{
    for (int i = 0; i < files.size(); ++i) {
        if (!m_bThumbTaskRunning)
            return;
        QFile file;
        if (!solvane::OpenForReading(file, files[i].filePath()))
            continue;
        QImageReader reader(&file);
        // Turns the picture as its orientation tag asks, so a photo taken upright does not appear
        // lying down.
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (img.isNull())
            continue;
        const QImage thumb = ScaleThumbnail(img, size);
        // Reading a large picture takes time, so the flag is checked again before the result is
        // sent.
        if (!m_bThumbTaskRunning)
            return;
        if (capture)
            emit UpdateCaptureItem(generation, i, thumb);
        else
            emit UpdateReportItem(generation, i, thumb);
    }
}

void ReportWidget::Capture_List(QFileInfoList files, QSize size, int generation)
{
    RunThumbTask(files, size, generation, true);
}

void ReportWidget::ReportList(QFileInfoList files, QSize size, int generation)
{
    RunThumbTask(files, size, generation, false);
}

void ReportWidget::SetThumb(bool capture, int generation, int index, const QImage& img)
{
    // A picture of an earlier listing, or of a list since emptied, is dropped.
    if (generation != m_nThumbGeneration.load())
        return;
    const QFileInfoList& files = capture ? m_listCaptureFiles : m_listReportFiles;
    // The index is checked against the file list and the rows in the model, since the line below
    // relies on both.
    if (index < 0 || index >= files.size() || index >= m_pThumbnailModel->rowCount())
        return;
    // The pixmap is made here and not in the task, because QPixmap belongs to the GUI thread.
    // setItem() replaces the placeholder and deletes it.
    m_pThumbnailModel->setItem(index, new QStandardItem(QIcon(QPixmap::fromImage(img)), files[index].fileName()));
}

void ReportWidget::CaptureSetThumbs(int generation, int index, QImage img)
{
    SetThumb(true, generation, index, img);
}

void ReportWidget::ReportSetThumbs(int generation, int index, QImage img)
{
    SetThumb(false, generation, index, img);
}

// ---- Slots and layouts ----

ImageView* ReportWidget::SlotView(int slot) const
{
    // Slots are counted from 1 and the array from 0: slot 1 is entry 0, while slot 0 or 5 gives
    // null.
    return slot >= 1 && slot <= 4 ? m_pImageView[slot - 1] : nullptr;
}

// Adds to the slot's list of paths, of which PageRecord() saves only the last. The slot is not
// checked, so callers must pass 1 to 4.
void ReportWidget::AppendSlotPath(int slot, const QString& path)
{
    m_slotImagePaths[slot - 1].append(path);
    MarkChanged();
}

void ReportWidget::ClearSlotPaths(int slot)
{
    m_slotImagePaths[slot - 1].clear();
    MarkChanged();
}

// Takes the path the view noted during the drag; a slot outside 1 to 4 is ignored.
void ReportWidget::AddDroppedImage(int slot)
{
    if (ImageView* v = SlotView(slot))
        AppendSlotPath(slot, v->m_strDragPath);
}

// Arranges the image slots for layout 0 to 6 and ignores other numbers. The slots in use get new,
// blank views, so the caller has to fill them afterwards: ChangeLayout() with RestoreImage(),
// ApplyRecord() with LoadImageFile(). Pointers to earlier views kept elsewhere are no longer valid
// after this.
void ReportWidget::MakeLayout(int layout)
{
    if (layout < 0 || layout > 6)
        return;
    // A widget holds one layout at a time and Qt refuses a second, so the old grid goes first.
    // Deleting it leaves the views alone, as they belong to m_pGridWidget.
    delete m_pGridWidget->layout();
    // Views replaced here are gone at once; the four pointers stay live.
    const int count = ReportFile::SlotCount(layout);
    for (int i = 0; i < count; ++i) {
        ImageView* old = m_pImageView[i];
        switch (i) {
        case 0: m_pImageView[i] = new ImageView1(this, m_pGridWidget); break;
        case 1: m_pImageView[i] = new ImageView2(this, m_pGridWidget); break;
        case 2: m_pImageView[i] = new ImageView3(this, m_pGridWidget); break;
        default: m_pImageView[i] = new ImageView4(this, m_pGridWidget); break;
        }
        delete old;
    }
    // Slots this layout does not use keep their old view, only hidden.
    for (int i = count; i < 4; ++i)
        m_pImageView[i]->hide();
    auto* grid = new QGridLayout(m_pGridWidget);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    ImageView** v = m_pImageView;
    // The numbers are row, column, row span and column span. In case 2, slot 1 fills the left side
    // over both rows, with slots 2 and 3 stacked on the right; case 5 puts slot 1 across the top
    // and the other two below it.
    switch (layout) {
    case 0: grid->addWidget(v[0], 0, 0); break;
    case 1:
        grid->addWidget(v[0], 0, 0, 2, 1);
        grid->addWidget(v[1], 0, 1, 2, 1);
        break;
    case 2:
        grid->addWidget(v[0], 0, 0, 2, 1);
        grid->addWidget(v[1], 0, 1);
        grid->addWidget(v[2], 1, 1);
        break;
    case 3:
        grid->addWidget(v[0], 0, 0);
        grid->addWidget(v[1], 1, 0);
        grid->addWidget(v[2], 0, 1, 2, 1);
        break;
    case 4:
        grid->addWidget(v[0], 0, 0);
        grid->addWidget(v[1], 0, 1);
        grid->addWidget(v[2], 1, 0, 1, 2);
        break;
    case 5:
        grid->addWidget(v[0], 0, 0, 1, 2);
        grid->addWidget(v[1], 1, 0);
        grid->addWidget(v[2], 1, 1);
        break;
    // Only 6 gets here, because the check at the top lets nothing above it through.
    default:
        grid->addWidget(v[0], 0, 0);
        grid->addWidget(v[1], 0, 1);
        grid->addWidget(v[2], 1, 0);
        grid->addWidget(v[3], 1, 1);
        break;
    }
    // Places the views now instead of at the next pass of the event loop.
    grid->activate();
    for (int i = 0; i < count; ++i)
        v[i]->show();
}

// Switches the page to another layout while keeping its pictures and annotations: the texts are
// saved, the scene is emptied, the views are made anew, and then the pictures and the annotations
// recorded for the new layout come back.
void ReportWidget::ChangeLayout(int layout)
{
    // Runs before ClearItems() and while m_nLayout still holds the layout being left.
    m_pScene->SaveLayoutTexts(layout);
    m_nLayout = layout;
    m_pScene->ClearItems();
    MakeLayout(layout);
    // MakeLayout() has just put blank views in these slots.
    for (int i = 0; i < ReportFile::SlotCount(layout); ++i)
        m_pImageView[i]->RestoreImage();
    // The earlier value is put back rather than plain false, so a caller that already holds
    // changes off is not switched on early.
    const bool applying = m_bApplying;
    m_bApplying = true; // re-created annotations are no change
    RefreshArrow(layout);
    RefreshText(layout);
    m_bApplying = applying;
    // The re-created annotations do not count, but choosing another layout does.
    MarkChanged();
}

// Each slot counts its own use for the usage log.
void ReportWidget::Layout1() { ++m_nLayoutCount[0]; ChangeLayout(0); }
// The method's number is one above the layout's: Layout2 counts in entry 1 and makes layout 1.
void ReportWidget::Layout2() { ++m_nLayoutCount[1]; ChangeLayout(1); }
void ReportWidget::Layout3() { ++m_nLayoutCount[2]; ChangeLayout(2); }
void ReportWidget::Layout4() { ++m_nLayoutCount[3]; ChangeLayout(3); }
void ReportWidget::Layout5() { ++m_nLayoutCount[4]; ChangeLayout(4); }
void ReportWidget::Layout6() { ++m_nLayoutCount[5]; ChangeLayout(5); }
void ReportWidget::Layout7() { ++m_nLayoutCount[6]; ChangeLayout(6); }

int ReportWidget::GetArrowCount() const
{
    return m_pScene ? m_pScene->m_nArrowCount : 0;
}

int ReportWidget::GetTextCount() const
{
    return m_pScene ? m_pScene->m_nTextCount : 0;
}

// ---- Annotations ----

void ReportWidget::RefreshArrow(int n)
{
    // The loop runs over a copy, so changes to m_arrowInfos made while arrows are created cannot
    // upset it.
    const QVector<ReportArrowItemInfo> records = m_pScene->m_arrowInfos;
    for (const ReportArrowItemInfo& r : records) {
        if (r.layout == n)
            m_pScene->CreateArrowFromRecord(r);
    }
}

void ReportWidget::RefreshText(int n)
{
    // There is one list of texts for each layout, and n is used as the index below.
    if (n < 0 || n > 6)
        return;
    for (const ReportTextItemInfo& r : m_pScene->m_layoutTextInfos[n]) {
        if (r.layout != n)
            continue;
        auto* t = new TextItem(nullptr);
        m_pScene->addItem(t);
        t->setPlainText(r.text);
        t->setPos(r.x, r.y);
        t->setZValue(r.zValue);
        t->setScale(r.scale);
        t->setDefaultTextColor(QColor(r.colorName));
        QFont f;
        f.setFamily(r.fontFamily);
        // A font sized in pixels reports -1 points, and setPointSize() accepts only positive
        // values; such a text gets the default size.
        if (r.pointSize > 0)
            f.setPointSize(r.pointSize);
        f.setBold(r.bold != 0);
        f.setItalic(r.italic != 0);
        f.setUnderline(r.underline != 0);
        f.setStrikeOut(r.strikeOut != 0);
        t->setFont(f);
        // Connected last, so filling the new text does not reach MarkChanged() through this
        // signal; typing in it later does.
        connect(t->document(), &QTextDocument::contentsChanged, this, &ReportWidget::MarkChanged);
    }
}

void ReportWidget::DrawTheLine()
{
    m_pScene->m_bArrowMode = true;
}

void ReportWidget::DrawTheText()
{
    m_pScene->m_bTextMode = true;
}

// Remembers the selected text's font, so that the font dialog opens with it. The type check makes
// the cast valid; other items and null leave the font as it was.
void ReportWidget::itemSelected(QGraphicsItem* item)
{
    if (item && item->type() == QGraphicsTextItem::Type)
        m_font = static_cast<QGraphicsTextItem*>(item)->font();
}

void ReportWidget::setFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_font, this, tr("Pick a font"));
    // Cancelling leaves the font of the page, the scene and the sample unchanged.
    if (!ok)
        return;
    m_font = chosen;
    m_pScene->m_font = m_font;
    m_pScene->SetTextFont(m_font);
    m_font.setBold(true);
    if (m_pToolPanel)
        m_pToolPanel->UpdateFontSample();
}

void ReportWidget::setColor()
{
    // Puts pure green into the first standard colour cell; the dialog also starts from green,
    // whatever colour was chosen before.
    QColorDialog::setStandardColor(0, QColor(0, 255, 0));
    const QColor c = QColorDialog::getColor(QColor(0, 255, 0), nullptr, QString());
    // Cancelling the dialog returns an invalid colour.
    if (!c.isValid())
        return;
    m_color = c;
    m_pScene->SetAnnotationColor(c);
    if (m_pToolPanel)
        m_pToolPanel->UpdateColorSample();
}

// ---- Import, print, clearing ----

void ReportWidget::ClickedImport()
{
    // The dialog depends on the current layout. It is made before the file is asked for, so if
    // there is none for the layout the user is not sent to choose a file in vain.
    std::unique_ptr<LayoutSelectDialog> dialog(MakeLayoutSelectDialog(m_nLayout, this, this));
    if (!dialog)
        return;
    // Stored in the page before exec(), so the path is already there when the dialog runs.
    m_strImportFilePath = QFileDialog::getOpenFileName(this, tr("Image Import"), QStringLiteral("."),
                                                       tr("Image files(*.bmp *.png *.jpeg *.jpg)"));
    if (m_strImportFilePath.isEmpty())
        return;
    dialog->exec();
}

void ReportWidget::ClickedDellAll()
{
    ReportDelete dialog(this, this);
    dialog.exec();
}

void ReportWidget::Print()
{
    QPrinter printer(QPrinter::PrinterResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Set after the dialog, so 900 dpi, A4, upright and 5 mm margins replace whatever was chosen
    // there for these settings.
    printer.setResolution(900);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPaperSource(QPrinter::Auto);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer.setFullPage(false);
    // The output stays the one chosen in the dialog: where that is printing to
    // a file, a native format would send the page to a printer instead.
    QPainter painter;
    if (!painter.begin(&printer)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Print"),
                             tr("The printer %1 cannot start printing.").arg(printer.printerName()), MessageStyle());
        return;
    }
    // The export dialog's class does the drawing, scaling the page for the painter's device.
    ReportExport::RenderPage(m_pPage, &painter);
    // end() is called by hand because it tells whether the job could be finished; left to the
    // destructor, a failure would go unnoticed.
    if (!painter.end())
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Print"),
                             tr("The page could not be sent to the printer %1.").arg(printer.printerName()),
                             MessageStyle());
}

void ReportWidget::ClearImagePaths()
{
    for (int i = 1; i <= 4; ++i)
        ClearSlotPaths(i);
}

// Clears the pictures and their paths together. A path left behind would still be written by
// PageRecord() and bring the picture back when the report is opened.
void ReportWidget::ClearAllImages()
{
    for (ImageView* v : m_pImageView)
        v->ClearImage();
    ClearImagePaths();
}

void ReportWidget::ConfirmDeleteAll()
{
    // Any answer but Yes leaves the page as it is.
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, QString(), tr("Do you want to delete All?"),
                             QString())
        != QMessageBox::Yes)
        return;
    ClearImagePaths();
    m_pScene->DeleteAllAnnotations();
    ClearAllImages();
}

// Empties pictures, annotations and comment, but not the header. With m_bApplying on, none of this
// counts as an edit, and the page ends up unchanged and with no report open.
void ReportWidget::ClearPage()
{
    m_bApplying = true;
    m_pScene->DeleteAllAnnotations();
    ClearAllImages();
    m_pCommentEdit->clear();
    m_bApplying = false;
    m_bDirty = false;
    m_bReportOpened = false;
}

void ReportWidget::DeleteSelectedAnnotations()
{
    m_pScene->DeleteSelectedItems();
}

// ---- Report file ----

QString ReportWidget::ReportFolder() const
{
    // Without the application object both stay empty, and the folder name is built from empty
    // parts.
    QString id, name;
    if (solvaneApp* app = GetApp()) {
        id = app->m_studyInfo.patientId;
        name = app->m_studyInfo.patientName;
    }
    // Builds Report-Data, then a folder for the day, then one for the patient from ID and name.
    // The day is today's and not the exam's, so saving the same report again on another day goes
    // to another folder. The C locale keeps the date in plain digits on any system.
    return solvane::AppBaseFolder() + QStringLiteral("/Report-Data/")
        + QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyyMMdd")) + QLatin1Char('/')
        + solvane::SafeFileNamePart(id) + QLatin1Char('_') + solvane::SafeFileNamePart(name);
}

// Makes the folder and returns a picture path in it, named by the time to the second; two calls
// within one second return the same path.
QString ReportWidget::MakeReportFolder()
{
    const QString folder = ReportFolder();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLocale::c().toString(QTime::currentTime(), QStringLiteral("hhmmss"))
        + QStringLiteral(".jpg");
}

// Gives the same path as MakeReportFolder() but leaves the disk alone, so the folder may not exist
// yet.
QString ReportWidget::GetReportImagePath() const
{
    return ReportFolder() + QLatin1Char('/') + QLocale::c().toString(QTime::currentTime(), QStringLiteral("hhmmss"))
        + QStringLiteral(".jpg");
}

// Collects what the page shows into a record for the report file: texts and arrows from the scene,
// the header as it stands in the edit fields, and the image paths. It changes nothing on the page.
// What is added here needs its counterpart in ApplyRecord(), or it is lost on loading.
ReportRecord ReportWidget::PageRecord() const
{
    ReportRecord r;
    const QList<QGraphicsItem*> items = m_pScene->items();
    for (QGraphicsItem* item : items) {
        if (item->type() != QGraphicsTextItem::Type)
            continue;
        auto* t = static_cast<QGraphicsTextItem*>(item);
        ReportTextRecord tr;
        tr.x = t->pos().x();
        tr.y = t->pos().y();
        tr.zValue = t->zValue();
        tr.scale = t->scale();
        tr.text = t->toPlainText();
        const QFont f = t->font();
        tr.fontFamily = f.family();
        tr.pointSize = f.pointSize();
        tr.bold = f.bold();
        tr.italic = f.italic();
        tr.underline = f.underline();
        tr.strikeOut = f.strikeOut();
        tr.color = t->defaultTextColor();
        r.texts.append(tr);
    }
    for (QGraphicsItem* item : items) {
        auto* a = dynamic_cast<Arrow*>(item);
        if (!a || item == m_pScene->m_pRubberLine) // one being drawn is not yet made
            continue;
        ReportArrowRecord ar;
        // The line's end is stored as the tail and its start as the head. ApplyRecord() hands the
        // tail over as the first point and the head as the second, so the two places have to
        // change together.
        ar.tail = a->LineEndInScene();
        ar.head = a->LineStartInScene();
        ar.color = a->Color();
        r.arrows.append(ar);
    }
    r.layout = m_nLayout;
    r.header.patientName = m_pNameEdit->text();
    r.header.id = m_pIDEdit->text();
    r.header.age = m_pAgeEdit->text();
    r.header.gender = m_pSexEdit->text();
    r.header.date = m_pExamDateEdit->text();
    r.header.kvp = m_pKvpEdit->text();
    r.header.mA = m_pMaEdit->text();
    r.header.comment = m_pCommentEdit->toPlainText();
    // Only slots the current layout shows are saved; paths held by hidden slots stay out of the
    // file.
    for (int i = 0; i < ReportFile::SlotCount(m_nLayout); ++i) {
        // The last path added is the picture now in the slot. A slot without paths leaves its
        // entry null, and ApplyRecord() skips null entries.
        if (!m_slotImagePaths[i].isEmpty())
            r.images[i] = m_slotImagePaths[i].last().isNull() ? QString(QLatin1String("")) : m_slotImagePaths[i].last();
    }
    return r;
}

// Replaces the page's content with a record read from a file, and returns one line of text for
// each picture that could not be loaded. Changes are held off throughout, so a freshly opened
// report is not taken for an edited one.
QStringList ReportWidget::ApplyRecord(const ReportRecord& record)
{
    QStringList problems;
    m_bApplying = true;
    m_pScene->ClearItems();
    // Another page's annotations must not come back on a layout change.
    m_pScene->ResetRecords();
    const ReportHeaderRecord& h = record.header;
    m_pNameEdit->setText(h.patientName);
    m_pIDEdit->setText(h.id);
    m_pAgeEdit->setText(h.age);
    m_pSexEdit->setText(h.gender);
    m_pExamDateEdit->setText(h.date);
    m_pKvpEdit->setText(h.kvp);
    m_pMaEdit->setText(h.mA);
    ShowFieldStarts();
    m_pCommentEdit->setPlainText(h.comment);
    // All four slots are emptied, not just those of the new layout; otherwise an old path could
    // turn up after a later layout change.
    for (int i = 0; i < 4; ++i) {
        m_pImageView[i]->ClearImage();
        m_slotImagePaths[i].clear();
    }
    m_pView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_nLayout = record.layout;
    // As text and counted from 1: layout 0 becomes "1".
    m_strLoadedLayout = QString::number(record.layout + 1);
    // Has to come before the pictures are loaded, because it replaces the views of the slots in
    // use.
    MakeLayout(record.layout);
    for (int i = 0; i < 4; ++i) {
        if (record.images[i].isNull())
            continue;
        // The path is kept before loading is tried, so a picture that cannot be read now is still
        // named in the report when it is saved again.
        m_slotImagePaths[i].append(record.images[i]);
        QString why;
        if (!m_pImageView[i]->LoadImageFile(record.images[i], &why))
            problems << ImageProblem(i + 1, record.images[i], why);
    }
    for (const ReportTextRecord& t : record.texts) {
        auto* item = new TextItem(nullptr);
        m_pTextItem = item;
        QFont f;
        f.setFamily(t.fontFamily);
        if (t.pointSize > 0)
            f.setPointSize(t.pointSize);
        f.setBold(t.bold);
        f.setItalic(t.italic);
        f.setUnderline(t.underline);
        f.setStrikeOut(t.strikeOut);
        item->setFont(f);
        item->setTextInteractionFlags(Qt::TextEditorInteraction);
        item->setZValue(static_cast<int>(t.zValue));
        item->setPlainText(t.text);
        item->setDefaultTextColor(t.color);
        m_pScene->addItem(item);
        item->setPos(t.x, t.y);
        connect(item->document(), &QTextDocument::contentsChanged, this, &ReportWidget::MarkChanged);
    }
    for (const ReportArrowRecord& a : record.arrows) {
        // CreateArrowFromFile() takes no arguments and gets the ends and the colour through these
        // members, so each arrow has to be created before the next one overwrites them.
        m_dLineX1 = a.tail.x();
        m_dLineY1 = a.tail.y();
        m_dLineX2 = a.head.x();
        m_dLineY2 = a.head.y();
        m_strLineColor = a.color.name();
        m_pScene->CreateArrowFromFile();
    }
    // The page now matches the file, so there is nothing to save.
    m_bApplying = false;
    m_bDirty = false;
    return problems;
}

QString ReportWidget::ImageProblem(int slot, const QString& path, const QString& why)
{
    // The path and the reason go in with one arg() call, so a "%3" inside a path is not taken for
    // a place marker.
    return tr("Image %1, %2: %3").arg(slot).arg(QDir::toNativeSeparators(path), why);
}

void ReportWidget::TellImageProblems(const QStringList& problems)
{
    if (problems.isEmpty())
        return;
    solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Report"),
                         tr("These images cannot be shown; their places stay blank:\n%1")
                             .arg(problems.join(QLatin1Char('\n'))),
                         MessageStyle());
}

// Writes a report as two files of the same name: ".../143005.xml" gets its picture in
// ".../143005.jpg". On failure it returns false with the cause in reason.
bool ReportWidget::WriteSceneFile(const QString& path, QString* reason)
{
    QString picturePath = path;
    if (picturePath.endsWith(QLatin1String(".xml")))
        picturePath.chop(4);
    picturePath += QStringLiteral(".jpg");
    // Both are put in place only when both were written whole, so a failure
    // keeps the report saved before.
    QByteArray picture;
    {
        QBuffer buffer(&picture);
        // The picture is encoded in memory first, so a failure here is known before a file is
        // touched.
        buffer.open(QIODevice::WriteOnly);
        // grab() draws the whole page, including what is scrolled out of sight.
        if (!m_pPage->grab().save(&buffer, "jpg")) {
            *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(picturePath),
                                                   tr("the picture cannot be encoded"));
            return false;
        }
    }
    if (!solvane::SaveWholeFiles({{picturePath, picture}, {path, ReportFile::Write(PageRecord())}}, reason))
        return false;
    return true;
}

bool ReportWidget::saveAs()
{
    // Set before the dialog is made, so the time is there to be offered as the name.
    m_strDefaultSaveName = QLocale::c().toString(QTime::currentTime(), QStringLiteral("hhmmss"));
    ReportSaveDlg dialog(this, nullptr);
    dialog.exec();
    // MaybeSaveReport() passes this false on, so cancelling the save also stops the page from
    // being replaced.
    if (!dialog.m_bSave)
        return false;
    return SaveReportNamed(m_strSaveFileName);
}

// Saves under the typed name in today's folder for the patient. Each failure, and a refusal to
// overwrite, returns false with m_bDirty untouched, so the changes still count as unsaved.
bool ReportWidget::SaveReportNamed(const QString& typed)
{
    m_strSaveFileName = typed;
    // Only the file name uses the cleaned form; the page keeps the text as it was typed.
    const QString name = solvane::SafeFileNamePart(typed);
    const QString folder = ReportFolder();
    if (!QDir().mkpath(folder)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Report Save Failed"),
                             tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder)),
                             MessageStyle());
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    if (QFileInfo::exists(path)
        && solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Save File"),
                                tr("A report named %1 already exists at this location.\nDo you want to overwrite?")
                                    .arg(name),
                                MessageStyle())
            != QMessageBox::Yes)
        return false;
    QString reason;
    if (!WriteSceneFile(path, &reason)) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Report Save Failed"),
                             tr("The report was not saved.\n%1").arg(reason), MessageStyle());
        return false;
    }
    // Reached only once the report has been written.
    m_bReportOpened = true;
    m_bDirty = false;
    solvane::ShowMessage(nullptr, solvane::MessageKind::Plain, tr("Success"), tr("Report save complete"),
                         MessageStyle());
    return true;
}

// Reads and parses into a local record first and touches the page only when both succeed, so a
// damaged file leaves the current page as it is. Pictures that cannot be shown are reported, but
// the report still counts as opened.
bool ReportWidget::loadFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    QString reason;
    ReportRecord record;
    solvane::SettleBeforeReading(QFileInfo(path).absolutePath());
    // Both failures leave their cause in reason and go on to the one message below.
    if (!solvane::ReadWholeFile(path, &bytes, ReportFile::kMaxFileBytes, &reason))
        ;
    else if (!ReportFile::Read(bytes, &record, &reason))
        ;
    else {
        const QStringList problems = ApplyRecord(record);
        m_bReportOpened = true;
        TellImageProblems(problems);
        return true;
    }
    solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Report"),
                         tr("The report %1 cannot be opened.\n%2").arg(QDir::toNativeSeparators(path), reason),
                         MessageStyle());
    return false;
}

// True means the page may be replaced. Yes gives the result of the save, so a cancelled or failed
// save returns false and keeps the page; No gives true and lets the changes go; Cancel gives
// false.
bool ReportWidget::MaybeSaveReport()
{
    if (!m_bDirty)
        return true;
    const QMessageBox::StandardButton answer =
        solvane::ShowMessage(nullptr, solvane::MessageKind::QuestionWithCancel, tr("Report"),
                             tr("Do you want to save your changes?"), MessageStyle());
    if (answer == QMessageBox::Yes)
        return saveAs();
    // No: the page is replaced by the report opened next.
    return answer == QMessageBox::No;
}

void ReportWidget::ReportFileOpen()
{
    // The tab is checked first, so a double click on a capture neither asks about saving nor opens
    // a report.
    if (m_bReportTabActive && MaybeSaveReport()) {
        // Makes the list work out the path of the chosen report, which is read from it on the next
        // line.
        m_pThumbnailList->UpdateReportFilePath();
        const QString path = m_pThumbnailList->m_strReportFilePath;
        if (!path.isEmpty())
            loadFile(path);
    }
    // The list still shows reports: taking it for the capture list made a
    // drag or a "Remove" name a capture of the same name.
}
