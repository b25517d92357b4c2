#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QString>

class ReportWidget;

// One image slot of the report page (1..4): shows the slot's current image
// fitted to the slot, takes drops from the report's capture list and offers
// the slot's right-click menu.
class ImageView : public QGraphicsView
{
    Q_OBJECT

public:
    ImageView(int slot, ReportWidget* page, QWidget* parent);

    int Slot() const { return m_nSlot; }
    // Both show the slot's current image; false, with the reason in why,
    // when it cannot be shown (the slot then stays blank).
    bool LoadImageFile(const QString& path, QString* why = nullptr);
    bool ImportImageFile(const QString& path, QString* why = nullptr);
    void RestoreImage();
    void ClearImage();
    bool HasImage() const;
    void ConfirmDeleteImage();
    // What a drop from the capture list does with the dragged path.
    void PlaceDroppedImage(const QString& path);

    QString m_strDragPath;

public slots:
    void imageLoad();
    void imageImport();
    void contextMenuEvent(QContextMenuEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Reads the picture once; a path shown already is only fitted anew.
    bool ShowPath(const QString& path, QString* why = nullptr);
    bool ShowSlotImage(QString* why);
    // The picture read, fitted to the slot.
    void Fit();
    bool FromCaptureList(const QDropEvent* event) const;

    int m_nSlot;
    ReportWidget* m_pPage;
    QString m_strShown;
    QImage m_image; // the picture of m_strShown, no larger than any slot shows it
};

class ImageView1 : public ImageView
{
    Q_OBJECT
public:
    ImageView1(ReportWidget* page, QWidget* parent);
};

class ImageView2 : public ImageView
{
    Q_OBJECT
public:
    ImageView2(ReportWidget* page, QWidget* parent)
        : ImageView(2, page, parent)
    {
    }
};

class ImageView3 : public ImageView
{
    Q_OBJECT
public:
    ImageView3(ReportWidget* page, QWidget* parent)
        : ImageView(3, page, parent)
    {
    }
public slots:
    void DeleteItem() { ConfirmDeleteImage(); }
};

class ImageView4 : public ImageView
{
    Q_OBJECT
public:
    ImageView4(ReportWidget* page, QWidget* parent)
        : ImageView(4, page, parent)
    {
    }
};
