#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class CaptureUtility;

// The strip of the day's capture thumbnails of the current patient, newest
// first; the wheel scrolls it a column at a time and its context menu removes
// captures.
class CaptureListWidget : public QTableWidget
{
    Q_OBJECT

public:
    // One fill shows at most this many captures, the newest.
    static constexpr int MaxThumbnails = 500;

    explicit CaptureListWidget(QWidget* parent = nullptr);
    ~CaptureListWidget() override;

    // Where a recount goes: the tool panel's capture counter.
    void SetCountSink(std::function<void(int)> sink) { m_countSink = std::move(sink); }

    // Recounts the images of today's folder of the current patient into the
    // counter; returns the count.
    int UpdateCaptureCount();
    // Deletes the files of the selected thumbnails and their columns.
    bool RemoveSelectedCaptures();
    void ShowContextMenu(const QPoint& position);

    // Fills the strip from a folder: one row, newest capture in column 0,
    // thumbnails sized for a work space of the given size. Returns the
    // number of columns.
    int FillCaptures(const QString& folder, const QSize& workspace);
    // The folder's images ("*.bmp", "*.jpg", "*.png", files only) in
    // ascending name order ignoring case.
    static QStringList ListCaptureFiles(const QString& folder);

    void SetCaptureFolder(const QString& folder) { m_strCaptureFolder = folder; }
    QString GetCaptureFolder() const { return m_strCaptureFolder; }
    CaptureUtility* GetCaptureUtility() const { return m_pCaptureUtility; }

    // The file a column shows.
    QString FilePathAt(int column) const;

    int m_nColumnCount = 0;
    int m_nScrollPos = 0;

signals:
    void DecreaseCaptureCount();

public slots:
    void testNetwork() {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CaptureUtility* m_pCaptureUtility = nullptr;
    QString m_strCaptureFolder;
    std::function<void(int)> m_countSink;
};
