/*
 * Keeps track of the pressed thumbnail and acts on the file it names. A press stores its index in
 * m_pressedIndex, and PressedFileName turns that index back into a file name for dragging,
 * deleting and finding the report file. A left drag carries the picture's path as text to an image
 * slot, and the page's view lets the mouse through meanwhile. A right click opens a menu whose
 * removal works on the capture folder or the report folder, as the page's tab flags say.
 */
#include "Report/CaptureList.h"

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Settings/StyleSheetUI.h"
#include "Settings/ViewerMessageBox.h"
#include "Utils/ImageFileReader.h"
#include "solvaneViewer.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>

CaptureList::CaptureList(ReportWidget* page, QWidget* parent)
    : QListView(parent)
    , m_pPage(page)
{
    setAcceptDrops(true);
    // The class declares a pressed() signal of its own, so the base class is named here to get the
    // signal that carries the index.
    connect(this, &QAbstractItemView::pressed, this, &CaptureList::selectedIndex);
}

void CaptureList::selectedIndex(const QModelIndex& index)
{
    m_pressedIndex = index;
}

QString CaptureList::MakeReportPath(const QString& folder, const QString& pictureName)
{
    QString name = pictureName;
    // The match is case-sensitive: "page.jpg" gives "page.xml", while "page.png" keeps its ending
    // and gives "page.png.xml".
    if (name.endsWith(QLatin1String(".jpg")))
        name.chop(4);
    return folder + QLatin1Char('/') + name + QStringLiteral(".xml");
}

QString CaptureList::PressedFileName() const
{
    auto* model = qobject_cast<QStandardItemModel*>(this->model());
    // A persistent index turns invalid when its row is removed, and belongs to another model once
    // the list's model is exchanged; neither may be used to look up a row.
    if (!model || !m_pressedIndex.isValid() || m_pressedIndex.model() != model)
        return QString();
    QStandardItem* item = model->item(m_pressedIndex.row(), 0);
    if (!item || selectionModel() == nullptr || selectionModel()->selectedIndexes().isEmpty())
        return QString();
    return item->text();
}

void CaptureList::ReleaseAnnotationView()
{
    if (QWidget* v = m_pPage->View())
        v->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void CaptureList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragStartPos = event->pos();
    } else if (event->button() == Qt::RightButton) {
        // The menu acts on the entry under the click.
        const QModelIndex at = indexAt(event->pos());
        if (at.isValid()) {
            setCurrentIndex(at);
            selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
            // The right click is not passed to the base class, whose pressed signal would
            // otherwise set this index.
            m_pressedIndex = at;
            ShowContextMenu(event->pos());
        }
        return;
    }
    QListView::mousePressEvent(event);
}

void CaptureList::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // Makes the view pass the mouse to the widgets beneath it, where a drop can land;
        // ReleaseAnnotationView takes this back.
        if (QWidget* v = m_pPage->View())
            v->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // With a start distance of 10, a move of 6 across and 4 down already starts the drag.
        if ((event->pos() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance()) {
            StartImageDrag();
            // The drag is over once StartImageDrag returns, and the release that ended it need not
            // reach mouseReleaseEvent.
            ReleaseAnnotationView();
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void CaptureList::mouseReleaseEvent(QMouseEvent* event)
{
    ReleaseAnnotationView();
    QListView::mouseReleaseEvent(event);
}

void CaptureList::StartImageDrag()
{
    if (!m_pPage->m_bCaptureTabActive)
        return;
    const QString name = PressedFileName();
    if (name.isEmpty())
        return;
    const QString path = m_pPage->m_strCaptureFolderPath + QLatin1Char('/') + name;
    m_pMimeData = new QMimeData;
    m_pMimeData->setText(path);
    auto* drag = new QDrag(this);
    // From here on the drag owns the mime data, so m_pMimeData must not be deleted by this class.
    drag->setMimeData(m_pMimeData);
    // Read the checked way: a FIFO or an oversized file under the name is
    // refused at once; the drop on a slot tells the user.
    const QImage picture = solvane::ReadImageFile(path, nullptr);
    if (!picture.isNull())
        drag->setPixmap(
            QPixmap::fromImage(picture.scaled(300, 300, Qt::KeepAspectRatio, Qt::FastTransformation)));
    drag->exec(Qt::CopyAction);
}

void CaptureList::ShowContextMenu(const QPoint& pos)
{
    QMenu menu;
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgb(32, 32, 32); color: rgb(255, 255, 255); selection-color: rgb(0, 0, 0); "
        "font-size: 10pt; } QMenu::item:selected { background-color: rgb(173, 255, 60); }"));
    const QString name = PressedFileName();
    QAction* remove = menu.addAction(name.isEmpty() ? tr("Remove") : tr("Remove \"%1\"").arg(name));
    if (menu.exec(viewport()->mapToGlobal(pos)) != remove)
        return;
    if (m_pPage->m_bCaptureTabActive) {
        DeleteCaptureFile();
        m_pPage->RefreshCaptureCount();
    }
    if (m_pPage->m_bReportTabActive)
        DeleteReportFile();
}

void CaptureList::DeleteCaptureFile()
{
    const QString name = PressedFileName();
    if (name.isEmpty())
        return;
    const QString path = m_pPage->m_strCaptureFolderPath + QLatin1Char('/') + name;
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Report"),
                             tr("Do you want to delete selected File?") + QStringLiteral("\n") + name,
                             ViewerMessageBox::LightStyle())
        != QMessageBox::Yes)
        return;
    // The path had to be built first: removing the row invalidates m_pressedIndex, and
    // PressedFileName then gives an empty name.
    model()->removeRow(m_pressedIndex.row());
    QFile::remove(path);
    if (g_pViewer && g_pViewer->GetMainToolManager())
        g_pViewer->GetMainToolManager()->DecreaseCountOfCapture();
}

void CaptureList::DeleteReportFile()
{
    const QString name = PressedFileName();
    if (name.isEmpty())
        return;
    const QString image = m_pPage->m_strReportFolderPath + QLatin1Char('/') + name;
    // A report entry is a picture and an XML file of the same base name; one question covers both.
    const QString xml = MakeReportPath(m_pPage->m_strReportFolderPath, name);
    if (solvane::ShowMessage(nullptr, solvane::MessageKind::Question, tr("Report"),
                             tr("Do you want to Delete selected File?") + QStringLiteral("\n") + name,
                             m_pPage->MessageStyle())
        != QMessageBox::Yes)
        return;
    model()->removeRow(m_pressedIndex.row());
    QFile::remove(image);
    QFile::remove(xml);
}

void CaptureList::UpdateReportFilePath()
{
    const QString name = PressedFileName();
    // Without a pressed entry the path found earlier stays in place.
    if (name.isEmpty())
        return;
    m_strReportFilePath = MakeReportPath(m_pPage->m_strReportFolderPath, name);
}
