/*
 * Shows a folder's captures as a one-row table and deletes the ones the user picks. FillCaptures
 * decodes the newest files and stores each one's path in its cell, and removal goes by that path
 * rather than by column number. The CaptureUtility child supplies the current patient's folder for
 * the recount. Mouse and wheel events drive the context menu and the scroll position.
 */
#include "Capture/CaptureListWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "Capture/CaptureUtility.h"
#include "Utils/FileRead.h"

namespace {
const QStringList kImageFilters = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")};
constexpr int kPathRole = Qt::UserRole + 1;
} // namespace

CaptureListWidget::CaptureListWidget(QWidget* parent)
    : QTableWidget(parent), m_pCaptureUtility(new CaptureUtility(this))
{
}

CaptureListWidget::~CaptureListWidget() = default;

QStringList CaptureListWidget::ListCaptureFiles(const QString& folder)
{
    // QDir takes an empty path as the current directory, whose images would be listed otherwise.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(kImageFilters, QDir::Files | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

int CaptureListWidget::UpdateCaptureCount()
{
    // The utility only works out a path here and creates no folder; a missing one counts as 0.
    const QString folder = QFileInfo(m_pCaptureUtility->GetCaptureFilePath()).path();
    const int count = int(ListCaptureFiles(folder).size());
    if (m_countSink)
        m_countSink(count);
    return count;
}

int CaptureListWidget::FillCaptures(const QString& folder, const QSize& workspace)
{
    SetCaptureFolder(folder);
    const QStringList files = ListCaptureFiles(folder);
    const int shown = std::min(int(files.size()), MaxThumbnails);
    // Eight cells fill the width: a 1600 x 900 work space gives cells of 200 x 450. The floor of 1
    // keeps a tiny work space from giving empty cells.
    const QSize cell(std::max(1, workspace.width() / 8), std::max(1, workspace.height() / 2));

    clear();
    setRowCount(1);
    setColumnCount(shown);
    m_nColumnCount = shown;
    for (int c = 0; c < shown; ++c) {
        // The list ascends, so it is read from its end: with 700 files, columns 0 to 499 show
        // indexes 699 down to 200.
        const QString path = QDir(folder).filePath(files.at(files.size() - 1 - c));
        QFile file;
        QImage image;
        if (solvane::OpenForReading(file, path)) {
            QImageReader reader(&file);
            image = reader.read();
        }
        auto* item = new QTableWidgetItem;
        // A file that cannot be opened or decoded still gets its column and path, so it can be
        // removed here.
        if (!image.isNull())
            item->setData(Qt::DecorationRole,
                          QPixmap::fromImage(image).scaled(cell, Qt::KeepAspectRatio, Qt::FastTransformation));
        item->setData(kPathRole, path);
        item->setToolTip(files.at(files.size() - 1 - c));
        setItem(0, c, item);
    }
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(cell.width());
    verticalHeader()->setDefaultSectionSize(cell.height());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setAutoScroll(false);
    setStyleSheet(QStringLiteral("background: rgb(30, 30, 30)"));
    setFixedSize(workspace.width(), workspace.height() / 2);
    setLayoutDirection(Qt::LeftToRight);
    return shown;
}

QString CaptureListWidget::FilePathAt(int column) const
{
    const QTableWidgetItem* it = item(0, column);
    return it ? it->data(kPathRole).toString() : QString();
}

bool CaptureListWidget::RemoveSelectedCaptures()
{
    // Each thumbnail knows its own file, so captures made since the fill
    // never shift what a column deletes.
    const QList<QTableWidgetItem*> selected = selectedItems();
    // Paths are copied out first because removeColumn deletes the items that selected points to.
    QStringList paths;
    for (QTableWidgetItem* it : selected)
        paths.append(it->data(kPathRole).toString());
    for (const QString& path : paths) {
        if (!path.isEmpty())
            QFile::remove(path);
        // Looked up afresh, as each removal shifts the columns to its right: with columns 1 and 3
        // selected, the second is found at 2.
        for (int c = 0; c < columnCount(); ++c) {
            if (FilePathAt(c) == path) {
                removeColumn(c);
                break;
            }
        }
        emit DecreaseCaptureCount();
    }
    m_nColumnCount = columnCount();
    return true;
}

void CaptureListWidget::ShowContextMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral(
        "*{background-color:rgb(32,32,32);color:rgb(255,255,255);selection-color:rgb(0,0,0);font-size:10pt} \n"
        "QMenu::item:selected { background-color:rgb(173,255,60) }"));
    QAction* remove = menu.addAction(tr("Remove"));
    if (menu.exec(mapToGlobal(position)) == remove)
        RemoveSelectedCaptures();
}

void CaptureListWidget::mousePressEvent(QMouseEvent* event)
{
    // The base class comes first so that the click has updated the selection by the time the menu
    // acts on it.
    QAbstractItemView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        ShowContextMenu(event->pos());
}

void CaptureListWidget::wheelEvent(QWheelEvent* event)
{
    m_nColumnCount = columnCount();
    if (event->angleDelta().y() > 0) {
        // The position runs from 0 to the column count. From the very end a turn up goes back
        // three columns, with 10 columns from 10 to 7; elsewhere it goes back one.
        if (m_nScrollPos == m_nColumnCount) {
            m_nScrollPos = std::max(0, m_nColumnCount - 3);
        } else {
            --m_nScrollPos;
            if (m_nScrollPos <= 0)
                m_nScrollPos = 0;
        }
    } else {
        ++m_nScrollPos;
        if (m_nScrollPos >= m_nColumnCount)
            m_nScrollPos = m_nColumnCount;
    }
    horizontalScrollBar()->setValue(m_nScrollPos);
    event->accept();
}

void CaptureListWidget::keyPressEvent(QKeyEvent* event)
{
    // Not passed to the table, so keys do not move the selection.
    event->accept();
}
