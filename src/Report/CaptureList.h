#pragma once

#include <QListView>
#include <QModelIndex>
#include <QPoint>

class QMimeData;
class ReportWidget;

// The report's thumbnail list: drags captured images onto the page's slots,
// removes files and resolves the report file of a "Report List" entry.
class CaptureList : public QListView
{
    Q_OBJECT

public:
    CaptureList(ReportWidget* page, QWidget* parent = nullptr);

    void ShowContextMenu(const QPoint& pos);
    void DeleteCaptureFile();
    void DeleteReportFile();
    void UpdateReportFilePath();
    void StartImageDrag();
    // The report file beside a page picture: its ".jpg" becomes ".xml".
    static QString MakeReportPath(const QString& folder, const QString& pictureName);
    // Thumbnails are made this large and shown as large as the list's width allows.
    static constexpr int kThumbnailSide = 500;

    QString m_strReportFilePath;
    QMimeData* m_pMimeData = nullptr;
    QPoint m_dragStartPos;
    QPersistentModelIndex m_pressedIndex;

signals:
    void pressed();

protected slots:
    void selectedIndex(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The file name of the pressed entry; empty when there is none.
    QString PressedFileName() const;
    void ReleaseAnnotationView();

    ReportWidget* m_pPage;
};
