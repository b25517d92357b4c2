#pragma once

#include <QGraphicsView>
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
    void LoadImageFile(const QString& path);
    void ImportImageFile(const QString& path);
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
    void ShowPath(const QString& path);
    bool FromCaptureList(const QDropEvent* event) const;

    int m_nSlot;
    ReportWidget* m_pPage;
    QString m_strShown;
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
