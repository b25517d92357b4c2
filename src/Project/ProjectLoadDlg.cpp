/*
 * Shows the previews of the given projects and lets the user open one or delete several. The
 * constructor fills the list, exec() refuses an empty one, OnOpen leaves the current row in
 * m_nSelectedRow, and OnDelete reports rows to the callback or, without one, to the viewer's
 * InterlockMngr. Projects are named by row number, and no file is removed here.
 */
#include "Project/ProjectLoadDlg.h"

#include "AppMessages.h"
#include "Interlock/InterlockMngr.h"
#include "solvaneViewer.h"
#include "Utils/FileRead.h"
#include "Utils/FileSave.h"

#include <QImageReader>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

ProjectLoadDlg::ProjectLoadDlg(const QStringList& imagePaths, QWidget* parent, std::function<void(int)> notifyDeleted)
    : QDialog(parent)
    , m_notifyDeleted(std::move(notifyDeleted))
{
    setWindowTitle(tr("Load Project"));
    QVBoxLayout* layout = new QVBoxLayout(this);
    QGroupBox* group = new QGroupBox(tr("Current Project List"), this);
    QVBoxLayout* groupLayout = new QVBoxLayout(group);
    m_pList = new QListWidget(group);
    m_pList->setIconSize(QSize(430, 430));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    groupLayout->addWidget(m_pList);
    layout->addWidget(group);
    QStringList settled;
    for (const QString& path : imagePaths) {
        // Each picture shown beside the plan of its own save; each folder
        // settled once, so a folder held by another is waited for once.
        const QString folder = QFileInfo(path).absolutePath();
        if (!settled.contains(folder)) {
            settled << folder;
            solvane::SettleBeforeReading(folder);
        }
        if (!QFileInfo(path).isFile())
            continue;
        QFile file;
        // A picture that cannot be read gives a null image; its row is still added, without an
        // icon, and the tooltip gives the path.
        const QImage image = solvane::OpenForReading(file, path) ? QImageReader(&file).read() : QImage();
        QListWidgetItem* item =
            new QListWidgetItem(QIcon(QPixmap::fromImage(image).scaledToWidth(430)), QString(), m_pList);
        item->setToolTip(path);
    }
    QHBoxLayout* buttons = new QHBoxLayout;
    QPushButton* open = new QPushButton(tr("Open"), this);
    QPushButton* remove = new QPushButton(tr("Delete"), this);
    QPushButton* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(open);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &ProjectLoadDlg::OnOpen);
    connect(remove, &QPushButton::clicked, this, &ProjectLoadDlg::OnDelete);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty list shows only the warning; reject() sets the dialog's result to match the returned
// value.
int ProjectLoadDlg::exec()
{
    if (m_pList->count() == 0) {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("Error - Initialize"),
                             tr("Failed to Initialize Project Dialog."));
        reject();
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void ProjectLoadDlg::OnOpen()
{
    // Several items can be selected, but the current one alone is taken; currentRow() is -1 when
    // there is none.
    m_nSelectedRow = m_pList->currentRow();
    accept();
}

void ProjectLoadDlg::OnDelete()
{
    // Highest rows first, so each row still names its item when it is taken out.
    QList<int> rows;
    for (QListWidgetItem* item : m_pList->selectedItems())
        rows << m_pList->row(item);
    // With rows 1 and 3 selected, 3 goes first; taking 1 first would move the other item to row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (m_notifyDeleted)
            m_notifyDeleted(row);
        else if (g_pViewer)
            g_pViewer->GetInterlockMngr()->NotifyProjectDeletedMsg2Orvisto(row);
        // takeItem hands over ownership, so the item is deleted here; its row was reported while
        // it was still in the list.
        delete m_pList->takeItem(row);
    }
}
