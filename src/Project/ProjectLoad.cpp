/*
 * Shows saved projects as thumbnails and loads the one chosen. A folder picked in the tree or the
 * folder dialog goes to ListFolder, which fills the list with black placeholders and starts
 * Save_List on a pool thread; finished pictures come back by a queued signal to CaptureSetThumbs.
 * Each item keeps its image path, from which the project path is derived for comment, load and
 * removal. The task and the dialog share the flag m_bRunning, and a generation number marks which
 * listing a picture belongs to. StopThumbnails must run before a new listing and before the dialog
 * goes.
 */
#include "Project/ProjectLoad.h"

#include "AppMessages.h"
#include "Project/ProjectExport.h"
#include "Project/ProjectFiles.h"
#include "Project/ProjectPlan.h"
#include "Project/ProjectReader.h"
#include "Utils/BaseFolder.h"
#include "Utils/ThumbnailPool.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"
#include "Utils/FileRead.h"
#include "Utils/FileSave.h"

#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kImagePathRole = Qt::UserRole + 1;
const QSize kIconSize(400, 400);

std::function<bool(const QString&)>& removeHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// An empty folder from the hook counts as a cancelled dialog; SelectedFolder treats both alike.
std::function<QString()>& folderHook()
{
    static std::function<QString()> hook;
    return hook;
}

QString projectsRoot()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("ProjectFiles"));
}

} // namespace

// ---- SaveListVeiw ----

SaveListVeiw::SaveListVeiw(QWidget* parent)
    : QListView(parent)
{
    setAcceptDrops(true);
    connect(this, &QListView::pressed, this, &SaveListVeiw::selectedIndex);
}

void SaveListVeiw::SetRemoveHook(std::function<bool(const QString&)> confirm)
{
    removeHook() = std::move(confirm);
}

void SaveListVeiw::selectedIndex(const QModelIndex& index)
{
    m_pressedIndex = index;
}

QString SaveListVeiw::ProjectPathAt(const QModelIndex& index) const
{
    if (!index.isValid() || !model())
        return QString();
    const QString image = model()->data(model()->index(index.row(), 0), kImagePathRole).toString();
    // The empty case is kept apart, as ProjectFileOfImage would turn an empty path into ".xml".
    return image.isEmpty() ? QString() : solvane::ProjectFileOfImage(image);
}

QString SaveListVeiw::SelectedProjectPath() const
{
    return ProjectPathAt(m_pressedIndex);
}

void SaveListVeiw::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // The highlighted thumbnail is the chosen one, however it was reached:
    // the arrow keys move it without a press.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    const QModelIndex chosen = rows.isEmpty() ? QModelIndex() : rows.first();
    // An unchanged choice emits nothing, so the project file is not read again for its comment.
    if (chosen == m_pressedIndex)
        return;
    m_pressedIndex = chosen;
    emit ChosenChanged();
}

void SaveListVeiw::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Remove acts on the thumbnail under the click, whatever was selected before.
        const QModelIndex under = indexAt(event->pos());
        // Empty space gives an invalid index and opens no menu.
        if (under.isValid())
            ShowContextMenu(event->pos(), under);
    }
    QListView::mousePressEvent(event);
}

void SaveListVeiw::ShowContextMenu(const QPoint& pos, const QModelIndex& index)
{
    // The menu runs its own event loop, in which the model can change. A persistent index follows
    // its row and turns invalid when the row goes, which is checked after the menu closes.
    const QPersistentModelIndex target(index);
    if (removeHook()) {
        DeleteProject(target);
        return;
    }
    QMenu menu;
    menu.setStyleSheet(QStringLiteral("QMenu{background-color:rgb(32,32,32);color:rgb(255,255,255);font-size:10pt;}"
                                      "QMenu::item:selected{background-color:rgb(173,255,60);color:rgb(0,0,0);}"));
    QAction* remove = menu.addAction(tr("Remove"));
    if (menu.exec(viewport()->mapToGlobal(pos)) == remove && target.isValid())
        DeleteProject(target);
}

// Works in the order question, list row, files. The image path is read before the question,
// because the model can change while the box is open; the item is then found again through the
// persistent index. A model that is not a QStandardItemModel, or an item without an image path,
// ends it before any question.
void SaveListVeiw::DeleteProject(const QModelIndex& index)
{
    QStandardItemModel* items = qobject_cast<QStandardItemModel*>(model());
    if (!items || !index.isValid())
        return;
    const QPersistentModelIndex keep(index);
    const QString image = items->data(items->index(index.row(), 0), kImagePathRole).toString();
    const QString name = QFileInfo(image).completeBaseName();
    if (image.isEmpty())
        return;
    bool yes = false;
    if (removeHook()) {
        yes = removeHook()(name);
    } else {
        QMessageBox box(QMessageBox::Question, tr("Report"),
                        tr("Do you want to delete the project \"%1\"?").arg(name), QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setStyleSheet(QStringLiteral(
            "QMessageBox{background-color:rgb(55,66,74);font:75 10pt \"helvetica\";}QLabel{color:white;}"
            "QPushButton{border:0px;min-width:91px;max-width:91px;min-height:23px;max-height:23px;color:white;"
            "background-image:url(:/solvaneViewer/Resources/Common/91x23 button.png);}"
            "QPushButton:hover{background-image:url(:/solvaneViewer/Resources/Common/91x23 button_Over.png);}"
            "QPushButton:pressed{background-image:url(:/solvaneViewer/Resources/Common/91x23 button_Pressed.png);}"));
        yes = box.exec() == QMessageBox::Yes;
    }
    if (!yes || !keep.isValid())
        return;
    const QString project = solvane::ProjectFileOfImage(image);
    // The row is asked for anew: if the item stood at row 3 and row 1 went while the box was open,
    // keep.row() is 2 and the old number would take out a neighbour.
    items->removeRow(keep.row());
    QFile::remove(image);
    QFile::remove(project);
    // A plain index does not move with its item, so after the removal it could name another
    // project.
    m_pressedIndex = QModelIndex();
}

// ---- ProjectLoad ----

void ProjectLoad::SetFolderHook(std::function<QString()> choose)
{
    folderHook() = std::move(choose);
}

ProjectLoad::ProjectLoad(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjectLoad"));
    setWindowTitle(tr("LoadProject"));
    resize(1013, 548);
    setStyleSheet(QStringLiteral("#ProjectLoad{background-color:rgb(30,37,45);}"));

    const QString captionStyle = QStringLiteral("<span style=\"font-family:'Helvetica';font-size:10pt;font-weight:600;"
                                                "color:#ffffff;\">%1</span>");
    QLabel* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(40, 10, 151, 16);
    label->setText(captionStyle.arg(tr("Save FIle List")));
    QLabel* label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("label_2"));
    label2->setGeometry(590, 10, 71, 16);
    label2->setText(captionStyle.arg(tr("Comment")));
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setGeometry(580, 40, 381, 351);
    label_3->setWordWrap(true);
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The comment comes from the project file; as plain text, tags in it are shown as typed.
    label_3->setTextFormat(Qt::PlainText);
    label_3->setStyleSheet(QStringLiteral("border:2px solid gray;border-radius:1px;padding:0 8px;"
                                          "background-color:rgb(0,0,0);selection-background-color:darkgray;"
                                          "font:75 9pt \"Verdana\";color:rgb(255,255,255);"));

    const QString buttonStyle = QStringLiteral(
        "QPushButton{border:0px;min-width:102px;max-width:102px;min-height:28px;max-height:28px;"
        "font:75 9pt \"helvetica\";color:white;"
        "background-image:url(:/solvaneViewer/Resources/Common/button102x28_nor.png);}"
        "QPushButton:hover{background-image:url(:/solvaneViewer/Resources/Common/button102x28_over.png);}"
        "QPushButton:pressed{background-image:url(:/solvaneViewer/Resources/Common/button102x28_pressed.png);}"
        "QPushButton:disabled{background-image:url(:/solvaneViewer/Resources/Setting/Btn75x24_Disabled.png);}");
    btnLoad = new QPushButton(tr("Load"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setGeometry(650, 470, 102, 28);
    btnLoad->setStyleSheet(buttonStyle);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press Load.
    btnLoad->setAutoDefault(false);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(820, 470, 102, 28);
    btnCancel->setStyleSheet(buttonStyle);
    btnCancel->setAutoDefault(false);
    btnFolder = new QPushButton(tr("Select Folder"), this);
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    btnFolder->setGeometry(161, 7, 93, 28);
    btnFolder->setAutoDefault(false);
    btnFolder->setStyleSheet(QStringLiteral("border:2px solid gray;border-radius:1px;background-color:white;"));

    QWidget* layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(30, 40, 511, 451);
    QVBoxLayout* layout = new QVBoxLayout(layoutWidget);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 10);
    treeView = new QTreeView(layoutWidget);
    treeView->setObjectName(QStringLiteral("treeView"));
    QWidget* widgetList = new QWidget(layoutWidget);
    widgetList->setObjectName(QStringLiteral("widget_list"));
    layout->addWidget(treeView, 1);
    layout->addWidget(widgetList, 1);

    m_pFileModel = new QFileSystemModel(this);
    m_pThumbModel = new QStandardItemModel(this);
    m_pListView = new SaveListVeiw(widgetList);
    m_pListView->setGeometry(0, 0, 509, 217);

    const QString root = projectsRoot();
    // The folder has to exist before it is made the root: index() of a missing path is invalid,
    // and a tree with an invalid root index starts at the top of the file system.
    QDir().mkpath(root);
    m_pFileModel->setRootPath(root);
    // Links are left out, so the tree does not lead out of ProjectFiles through one.
    m_pFileModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    m_pSelectionModel = new QItemSelectionModel(m_pFileModel, this);
    treeView->setModel(m_pFileModel);
    // setModel gives the view a selection model of its own, so this one is set after it, over the
    // same model.
    treeView->setSelectionModel(m_pSelectionModel);
    treeView->setRootIndex(m_pFileModel->index(root));
    // Columns 1 to 3 of QFileSystemModel are size, type and date; the name stays.
    for (int c = 1; c <= 3; ++c)
        treeView->setColumnHidden(c, true);
    treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView->setFrameShape(QFrame::Box);
    treeView->setLineWidth(2);
    treeView->setWordWrap(true);
    treeView->setTextElideMode(Qt::ElideNone);
    treeView->setSortingEnabled(true);
    treeView->setStyleSheet(QStringLiteral("background-color: rgb(129, 145, 161);"));

    m_pListView->setModel(m_pThumbModel);
    m_pListView->setFrameShape(QFrame::Box);
    m_pListView->setLineWidth(2);
    m_pListView->setDefaultDropAction(Qt::CopyAction);
    // One column of pictures with their whole names under them.
    solvane::ShowThumbnailColumn(m_pListView, kIconSize.width());
    m_pListView->setLayoutMode(QListView::SinglePass);
    m_pListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pListView->setStyleSheet(QStringLiteral("background-color: rgb(129, 145, 161);"));

    connect(treeView, &QTreeView::clicked, this, &ProjectLoad::on_treeView_clicked);
    // UpdateSaveItem is emitted on a pool thread. The queued connection runs the slot on the
    // dialog's thread, where pixmaps and items have to be handled, and the task goes on without
    // waiting for it.
    connect(this, &ProjectLoad::UpdateSaveItem, this, &ProjectLoad::CaptureSetThumbs, Qt::QueuedConnection);
    connect(m_pListView, &QListView::doubleClicked, this, &ProjectLoad::OnBnclickedLoad);
    connect(m_pListView, &QListView::clicked, this, &ProjectLoad::ReadComment);
    // Arrow keys change the choice without a click, so the comment hangs on both signals.
    connect(m_pListView, &SaveListVeiw::ChosenChanged, this, &ProjectLoad::ReadComment);
    connect(btnLoad, &QPushButton::clicked, this, &ProjectLoad::OnBnclickedLoad);
    connect(btnCancel, &QPushButton::clicked, this, &ProjectLoad::OnBnclickecCancel);
    connect(btnFolder, &QPushButton::clicked, this, &ProjectLoad::SelectedFolder);
}

ProjectLoad::~ProjectLoad()
{
    // The task reports to this dialog: it is stopped and awaited first.
    StopThumbnails();
}

// The flag goes down before the wait, so Save_List ends after the picture in hand instead of
// running through the folder. The wait blocks the dialog's thread, but the task's queued signals
// do not wait for that thread, so the two cannot block each other. Before the first listing the
// future is empty and the wait returns at once.
void ProjectLoad::StopThumbnails()
{
    m_bRunning = false;
    m_future.waitForFinished();
}

void ProjectLoad::ListFolder(const QString& folder)
{
    // Old and new task share m_bRunning. If the old one were still running when the flag is raised
    // again below, it would carry on beside the new one.
    StopThumbnails();
    ++m_nGeneration; // arrivals of an older listing are dropped
    m_pThumbModel->clear();
    m_pListView->m_pressedIndex = QModelIndex();
    m_strListedFolder = folder;
    // Each picture listed beside the plan of its own save.
    solvane::SettleBeforeReading(folder);
    m_fileList = QDir(folder).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                             QStringLiteral("*.png"), QStringLiteral("*.bmp")},
                                            QDir::Files | QDir::NoSymLinks, QDir::Size);
    // Placeholder until the picture arrives; it stays on an item whose picture cannot be read.
    QPixmap black(kIconSize);
    black.fill(Qt::black);
    for (const QFileInfo& info : m_fileList) {
        QStandardItem* item = new QStandardItem(QIcon(black), info.fileName());
        item->setData(info.absoluteFilePath(), kImagePathRole);
        m_pThumbModel->appendRow(item);
    }
    // Raised before the start, else the task could find it false at its first test and load
    // nothing.
    m_bRunning = true;
    m_future = QtConcurrent::run(solvane::ThumbnailPool(), this, &ProjectLoad::Save_List, m_fileList, kIconSize,
                                 m_nGeneration);
}

// Runs on a pool thread with its own copies of the list, size and generation; of the dialog it
// uses the atomic flag and the signal. It makes a QImage, not a QPixmap, since pixmaps belong to
// the GUI thread. The index sent is the position in files even when pictures are skipped: of three
// files with an unreadable second, 0 and 2 are sent.
void ProjectLoad::Save_List(QFileInfoList files, QSize size, int generation)
{
    for (int i = 0; i < files.size() && m_bRunning; ++i) {
        QFile file;
        if (!solvane::OpenForReading(file, files[i].absoluteFilePath()))
            continue;
        QImage image = QImageReader(&file).read();
        if (image.isNull())
            continue;
        // The picture fits inside the size with its proportions kept: 1600 by 800 becomes 400 by
        // 200.
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
        if (!m_bRunning)
            return;
        emit UpdateSaveItem(generation, i, image);
    }
}

// Waiting for the task does not empty the event queue, so pictures of an older folder can arrive
// after a new listing. A picture sent with generation 1 that comes when m_nGeneration is 2 is
// dropped instead of being shown in the new folder's list.
void ProjectLoad::CaptureSetThumbs(int generation, int index, QImage img)
{
    if (generation != m_nGeneration || index < 0 || index >= m_pThumbModel->rowCount())
        return;
    if (QStandardItem* item = m_pThumbModel->item(index))
        item->setIcon(QIcon(QPixmap::fromImage(img)));
}

void ProjectLoad::on_treeView_clicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_bFolderChosen = false;
    ListFolder(m_pFileModel->filePath(index));
}

void ProjectLoad::SelectedFolder()
{
    const QString chosen = folderHook() ? folderHook()()
                                        : QFileDialog::getExistingDirectory(
                                              this, tr("Select Directory"), QDir::homePath(),
                                              QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    m_strChosenFolder = chosen;
    m_bFolderChosen = true;
    ListFolder(chosen);
}

void ProjectLoad::ReadComment()
{
    const QString path = m_pListView->SelectedProjectPath();
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString reason;
    solvane::ProjectPlan plan;
    // Decoding runs only after a successful read, so reason comes from the step that failed. The
    // plan is decoded for its comment here, not applied to the viewer.
    if (solvane::ReadProjectBytes(path, bytes, reason) && solvane::DecodeProjectPlan(bytes, plan, reason))
        label_3->setText(plan.comment);
    else
        label_3->setText(tr("This project cannot be read: %1").arg(reason));
}

bool ProjectLoad::ReadProjectFile(const QString& path)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    RenderScheduler::BusyWork busy;
    return solvane::LoadProjectFile(path, *app, g_pViewer) == solvane::ProjectLoadResult::Complete;
}

// The chosen path is compared with the folder last given to ListFolder; a project outside it is
// not read and the dialog stays open.
void ProjectLoad::SaveFileLoad()
{
    const QString path = m_pListView->SelectedProjectPath();
    if (path.isEmpty()) {
        accept(); // nothing chosen: the dialog closes and the plan stays
        return;
    }
    // Only a project of the listed folder is read.
    if (!solvane::IsInsideFolder(path, m_strListedFolder))
        return;
    ReadProjectFile(path);
    accept();
}

void ProjectLoad::OnBnclickedLoad()
{
    SaveFileLoad();
}

void ProjectLoad::OnBnclickecCancel()
{
    close();
}
