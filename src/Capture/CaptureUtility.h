#pragma once

#include <QDateTime>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class InterlockMngr;
namespace gfx {
class Surface;
}

// Names and files the captures of the views, and is the selection overlay of
// window and area captures. Captures land in base folder/Capture-Data/
// yyyyMMdd/<patient ID>_<patient name>/hhmmss.jpg with a ".capture" record of
// the folder's images beside them.
class CaptureUtility : public QWidget
{
    Q_OBJECT

public:
    // What the tool panel and the main window do for a capture.
    struct Hooks
    {
        std::function<bool()> takeFreeAreaFlag;     // reads and clears the panel's free-area flag
        std::function<void()> resetToolState;       // Escape in the overlay
        std::function<void()> unsetWorkspaceCursors; // capture mode ends
    };

    explicit CaptureUtility(QWidget* parent = nullptr);
    ~CaptureUtility() override;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void SetInterlockMngr(InterlockMngr* interlock) { m_pInterlock = interlock; }
    // Tests fix the time of the next captures; an empty clock restores the real one.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Names the next capture from one reading of the clock, creates its
    // folders and returns the image path; a second capture in the same second
    // gets "hhmmss_01.jpg" and so on, so names keep the order of the captures.
    QString PrepareCaptureFile();
    // The image path of the capture under way; outside a capture, the path a
    // capture made now would take (today's patient folder), creating nothing.
    QString GetCaptureFilePath();
    // Rewrites the ".capture" record of the patient folder; false when it
    // could not be written.
    bool WriteCaptureInfo();
    // Started by the host: the output script in the exchange folder, then the
    // host is notified. False when the script was not written.
    bool WriteHostOutputScript();
    // Leaves capture mode and counts the capture.
    void EndCapture();

    // A view's capture, start to end: names it, saves the image and checks
    // it, writes the record, puts the image on the clipboard, gives the host
    // its copy and script when it started us, and leaves capture mode. A
    // failed save is shown to the user and not counted.
    bool CaptureImage(const QImage& image);
    // The same from a swap chain's back buffer.
    bool CaptureBackBuffer(gfx::Surface* backBuffer);
    // The back buffer as an image, read through a system-memory copy; null on failure.
    static QImage ReadBackBuffer(gfx::Surface* backBuffer);
    // A window as the user sees it: its widgets painted, and each shown view
    // with its last presented frame read from its back buffer, since the
    // toolkit cannot paint a view that draws through the device.
    static QImage GrabWithViews(QWidget* window);

    QRect SetCaptureArea(QRect start, QRect area);
    QPixmap BeginCapture(QPixmap grab);
    void SaveAreaCapture(QRect rect);
    void ResetSelection();

    static QImage BlurImage(const QImage& image, const QRect& rect, int radius, bool alphaOnly);

    // The exchange folder of the setting and the files it receives.
    static QString HostExchangeFolder();
    static QString HostImagePath();
    static QString HostScriptPath();
    // Where the host gets its exchange image: the folder its output file
    // names when that is an existing, writable folder (as its canonical
    // path), else the setting's folder.
    QString ExchangeImageFolder() const;
    // The host's folder as a usable canonical path; empty with a reason when
    // it is missing, relative, not a folder or not writable.
    static QString CheckedHostFolder(const QString& folder, QString* reason);

    QString GetPatientID() const { return m_strPatientID; }
    void SetPatientID(const QString& v) { m_strPatientID = v; }
    QString GetPatientName() const { return m_strPatientName; }
    void SetPatientName(const QString& v) { m_strPatientName = v; }
    // The study's age text (DICOM Patient's Age), as the record's element says.
    QString GetPatientAge() const { return m_strPatientAge; }
    void SetPatientAge(const QString& v) { m_strPatientAge = v; }
    QString GetPatientGender() const { return m_strPatientGender; }
    void SetPatientGender(const QString& v) { m_strPatientGender = v; }
    QString GetCreateDate() const { return m_strCreateDate; }
    void SetCreateDate(const QString& v) { m_strCreateDate = v; }
    QString GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& v) { m_strFileName = v; }
    void SetCaptureFolder(const QString& v) { m_strCaptureFolder = v; }
    QString GetCaptureFolder() const { return m_strCaptureFolder; }

    QRect selection() const { return m_rcSelection; }
    bool isDragging() const { return m_bDragging; }

signals:
    void IncreaseCaptureCount();
    void DecreaseCaptureCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Naming
    {
        QString folder; // patient folder
        QString fileName;
        QString path() const { return folder + QLatin1Char('/') + fileName; }
    };
    Naming Name(const QDateTime& now);
    QString RecordPath(const QString& folder) const;
    bool StartedByHost() const;
    bool SaveCapture(const QImage& image, int quality);
    void GiveHostCopy(const QImage& image);
    void FinishCapture(bool counted);
    QRect Clamped(QPoint a, QPoint b) const;
    void EndAreaWithoutSaving();
    void SetOverlayPixmaps(const QPixmap& grab, const QPixmap& blurred);

    Hooks m_hooks;
    InterlockMngr* m_pInterlock = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_bPrepared = false; // a capture is named and not yet ended

    QRect m_rcStart;
    QRect m_rcCaptureArea;
    QPen m_penSelection;
    QRect m_rcSelection;
    QPoint m_ptPress;
    QPoint m_ptCurrent;
    QPixmap m_pixGrab;
    QPixmap m_pixBlurred;
    bool m_bDragging = false;
    QString m_strPatientID;
    QString m_strPatientName;
    QString m_strCreateDate;
    QString m_strPatientAge;
    QString m_strPatientGender;
    QString m_strCaptureFolder;
    QString m_strFileName;
};
