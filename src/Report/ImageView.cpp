/*
 * Shows the picture of one report slot and keeps it fitted as the slot changes size. The page
 * holds the list of paths for each slot, the last being the current one, while the view keeps just
 * the picture it read last, in m_strShown and m_image. Loading, importing and dropping all end in
 * ShowPath, which reads a new path once and lets Fit build a fresh scene from the kept picture.
 * Clearing empties both the view and the page's list.
 */
#include "Report/ImageView.h"

#include "AppMessages.h"
#include "Report/CaptureList.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/DrawScene.h"
#include "Settings/ViewerMessageBox.h"
#include "Utils/ImageFileReader.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

ImageView::ImageView(int slot, ReportWidget* page, QWidget* parent)
    : QGraphicsView(parent)
    , m_nSlot(slot)
    , m_pPage(page)
{
    setAcceptDrops(true);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScene(new QGraphicsScene(this));
}

ImageView1::ImageView1(ReportWidget* page, QWidget* parent)
    : ImageView(1, page, parent)
{
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
}

bool ImageView::ShowPath(const QString& path, QString* why)
{
    // A picture that failed to load leaves m_image null, so the same path is read again and the
    // reason comes anew; a path already shown skips the read and leaves why untouched.
    if (path != m_strShown || m_image.isNull()) {
        m_strShown = path;
        QString reason;
        m_image = path.isEmpty() ? QImage() : solvane::ReadImageFile(path, &reason);
        // Kept at most this large: sharper than any slot on any screen.
        constexpr int kLongestSide = 4096;
        // A picture of 8192 by 2048 becomes 4096 by 1024.
        if (m_image.width() > kLongestSide || m_image.height() > kLongestSide)
            m_image = m_image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (why)
            *why = reason;
    }
    Fit();
    show();
    // An empty path means a blank slot, not a failure.
    return path.isEmpty() || !m_image.isNull();
}

// Scales from m_image each time, not from the pixmap on show, so repeated resizing does not add up
// losses. A picture of 1000 by 500 in a slot of 300 by 300 becomes 300 by 150.
void ImageView::Fit()
{
    QGraphicsScene* old = scene();
    auto* s = new QGraphicsScene(this);
    if (!m_image.isNull()) {
        const QPixmap pix = QPixmap::fromImage(
            m_image.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        s->addPixmap(pix)->setTransformationMode(Qt::SmoothTransformation);
    }
    setScene(s);
    if (!m_image.isNull())
        fitInView(s->itemsBoundingRect(), Qt::KeepAspectRatio);
    // The view must have moved to the new scene before the old one goes.
    delete old;
}

bool ImageView::ShowSlotImage(QString* why)
{
    const QStringList& paths = m_pPage->SlotPaths(m_nSlot);
    return ShowPath(paths.isEmpty() ? QString() : paths.last(), why);
}

void ImageView::imageLoad()
{
    ShowSlotImage(nullptr);
}

void ImageView::imageImport()
{
    imageLoad();
}

// The path argument is not used: the slot's last path at the page decides what is shown.
bool ImageView::LoadImageFile(const QString&, QString* why)
{
    return ShowSlotImage(why);
}

bool ImageView::ImportImageFile(const QString& path, QString* why)
{
    // ShowSlotImage takes the last path of the slot, so the new one must be added first.
    m_pPage->AppendSlotPath(m_nSlot, path);
    return ShowSlotImage(why);
}

void ImageView::RestoreImage()
{
    if (!m_pPage->SlotPaths(m_nSlot).isEmpty())
        imageLoad();
}

void ImageView::ClearImage()
{
    if (scene())
        scene()->clear();
    // Path and picture are emptied along with the scene: a picture left in m_image would come back
    // at the next resize.
    m_strShown.clear();
    m_image = QImage();
    if (!m_pPage->SlotPaths(m_nSlot).isEmpty())
        m_pPage->ClearSlotPaths(m_nSlot);
}

bool ImageView::HasImage() const
{
    return scene() && !scene()->items().isEmpty();
}

void ImageView::ConfirmDeleteImage()
{
    const QMessageBox::StandardButton answer = solvane::ShowMessage(
        this, solvane::MessageKind::Question, tr("Report"), tr("Do you want to delete selected image?"),
        ViewerMessageBox::LightStyle());
    if (answer == QMessageBox::Yes)
        ClearImage();
}

void ImageView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgb(32, 32, 32); color: rgb(255, 255, 255); selection-color: rgb(0, 0, 0); "
        "font-size: 10pt; } QMenu::item:selected { background-color: rgb(173, 255, 60); }"));
    QAction* del = menu.addAction(tr("Delete Image"));
    QAction* arrow = menu.addAction(tr("Add Arrow"));
    QAction* text = menu.addAction(tr("Add Text"));
    del->setEnabled(HasImage());
    QAction* chosen = menu.exec(event->globalPos());
    ReportToolManager* tools = m_pPage->ToolPanel();
    if (chosen == del) {
        ConfirmDeleteImage();
    } else if (chosen == arrow && tools) {
        // setChecked does not send the clicked signal, so the handler is called here directly.
        tools->ArrowButton()->setChecked(true);
        tools->OnBnClickedArrow();
    } else if (chosen == text && tools) {
        tools->TextButton()->setChecked(true);
        tools->OnBnClickedText();
    }
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A slot that grew or shrank shows its image fitted anew.
    if (!m_image.isNull())
        Fit();
}

bool ImageView::FromCaptureList(const QDropEvent* event) const
{
    // The source is null for a drag from another program, so such a drag is not accepted and its
    // text is not taken as a path.
    return event->source() && event->source() == m_pPage->ThumbnailList();
}

void ImageView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FromCaptureList(event))
        return;
    m_strDragPath = event->mimeData()->text();
    // The list offers copy only.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FromCaptureList(event))
        return;
    m_strDragPath = event->mimeData()->text();
    // The list offers copy only.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ImageView::dropEvent(QDropEvent* event)
{
    if (!FromCaptureList(event))
        return;
    // The list offers copy only.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    PlaceDroppedImage(event->mimeData()->text());
}

void ImageView::PlaceDroppedImage(const QString& path)
{
    m_strDragPath = path;
    // CaptureList makes this view ignore the mouse while a drag is under way; the drop gives the
    // mouse back to it.
    m_pPage->View()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QString why;
    if (!ShowPath(m_strDragPath, &why))
        m_pPage->TellImageProblems({m_pPage->ImageProblem(m_nSlot, m_strDragPath, why)});
    // The page is told of the drop even when the picture could not be shown.
    m_pPage->AddDroppedImage(m_nSlot);
}
