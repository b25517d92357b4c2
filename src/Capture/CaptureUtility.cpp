/*
 * Takes captures of the viewer, either a whole image or an area dragged on a blurred overlay, and
 * files them by day and patient. A capture first fixes its folder and name in PrepareCaptureFile,
 * then is saved, listed in an XML record, put on the clipboard and, when a host started the
 * program, copied to the exchange folder with a script. FinishCapture ends it and frees the name;
 * the steps between rely on the folder and name staying fixed. Window grabs combine the widgets'
 * pixels with the frames read from the views' swap chains.
 */
#include "Capture/CaptureUtility.h"

#include <QLocale>
#include <QApplication>
#include <QBackingStore>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <vector>

#include "Interlock/InterlockMngr.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/BaseFolder.h"
#include "Utils/FileSave.h"
#include "Utils/SafeFileName.h"
#include "AppMessages.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/SwapChainLookup.h"
#include "solvaneApp.h"
#include "Views/Common/RenderScheduler.h"

namespace {

// Sheet of the overlay's message boxes (they are its children).
const char kMessageSheet[] =
    "QMessageBox { background-color: rgb(185, 195, 205); font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94); }"
    "QMessageBox QLabel { font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94); }"
    "QMessageBox QPushButton { border: none; min-width: 75px; max-width: 75px; min-height: 24px;"
    " max-height: 24px; background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24.png\"); }"
    "QMessageBox QPushButton:hover { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Over.png\"); }"
    "QMessageBox QPushButton:pressed { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Pressed.png\"); }"
    "QMessageBox QPushButton:disabled { background-image: url(\":/solvaneViewer/Resources/Common/Btn75x24_Disabled.png\"); }";

// Names a second capture of one second may take before the last one is reused.
constexpr int kMaxSameSecond = 99;
// For whole-image captures and the host's copies; area captures are saved with -1, Qt's default
// quality.
constexpr int kViewJpegQuality = 95;

// The pointer to member lets one function read whichever study field is asked for. Without an
// application object the text is the word NULL, which then also goes into the folder name.
QString studyText(QString StudyInfo::*field)
{
    solvaneApp* app = GetApp();
    return app ? app->m_studyInfo.*field : QStringLiteral("NULL");
}

// XML 1.0 cannot hold control characters other than tab and line ends.
QString xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out.append(c);
    }
    return out;
}

QString captureRoot()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Capture-Data"));
}

} // namespace

CaptureUtility::CaptureUtility(QWidget* parent) : QWidget(parent)
{
    // Moves are reported even with no button down, so mouseMoveEvent has to check m_bDragging
    // itself.
    setMouseTracking(true);
    // Qt::Window makes this a top-level window although it has a parent. Without a frame its
    // client area starts at the window's corner.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setStyleSheet(QLatin1String(kMessageSheet));
}

CaptureUtility::~CaptureUtility() = default;

// Besides building the path this refreshes the patient fields, the date and m_strFileName, which
// the record and the save use later. It creates nothing on disk.
CaptureUtility::Naming CaptureUtility::Name(const QDateTime& now)
{
    m_strPatientID = studyText(&StudyInfo::patientId);
    m_strPatientName = studyText(&StudyInfo::patientName);
    m_strPatientAge = studyText(&StudyInfo::age);
    m_strPatientGender = studyText(&StudyInfo::sex);
    m_strCreateDate = QLocale::c().toString(now.date(), QStringLiteral("yyyy/MM/dd"));

    Naming n;
    n.folder = captureRoot() + QLatin1Char('/') + QLocale::c().toString(now.date(), QStringLiteral("yyyyMMdd"))
        + QLatin1Char('/') + solvane::SafeFileNamePart(m_strPatientID + QLatin1Char('_') + m_strPatientName);
    // The C locale keeps the digits plain whatever the user's language. At 14:05:09 the first
    // capture is 140509.jpg; while that exists the next is 140509_01.jpg, then 140509_02.jpg.
    const QString stem = QLocale::c().toString(now.time(), QStringLiteral("hhmmss"));
    n.fileName = stem + QStringLiteral(".jpg");
    // "_NN" sorts after the bare name, so a folder listed by name stays in capture order.
    for (int i = 1; i <= kMaxSameSecond && QFileInfo::exists(n.path()); ++i)
        n.fileName = QStringLiteral("%1_%2.jpg").arg(stem).arg(i, 2, 10, QLatin1Char('0'));
    m_strFileName = n.fileName;
    return n;
}

// Fixes folder and name for one capture. Until FinishCapture clears m_bPrepared,
// GetCaptureFilePath repeats this path; worked out anew it would move on to the next free name
// once the file is saved, or to another day's folder past midnight.
QString CaptureUtility::PrepareCaptureFile()
{
    const Naming n = Name(m_clock ? m_clock() : QDateTime::currentDateTime());
    QDir().mkpath(n.folder);
    m_strCaptureFolder = n.folder;
    m_bPrepared = true;
    return n.path();
}

QString CaptureUtility::GetCaptureFilePath()
{
    // With no capture under way the name is worked out for the present moment and the folder may
    // not exist yet.
    if (m_bPrepared)
        return m_strCaptureFolder + QLatin1Char('/') + m_strFileName;
    return Name(m_clock ? m_clock() : QDateTime::currentDateTime()).path();
}

namespace {

// The picture encoded in memory first, so that only a whole file is ever put in place.
bool SaveJpeg(const QImage& image, const QString& path, int quality, QString* reason)
{
    // The reason pointer is written without a check on failure, so callers must pass one. A null
    // image fails here, which is how a failed grab or an empty selection becomes a failed save.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPG", quality)) {
        *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QStringLiteral("the picture cannot be encoded"));
        return false;
    }
    return solvane::SaveWholeFile(path, bytes, reason);
}

} // namespace

QString CaptureUtility::RecordPath(const QString& folder) const
{
    return folder + QLatin1Char('/')
        + solvane::SafeFileNamePart(GetPatientID() + QLatin1Char('_') + GetPatientName())
        + QStringLiteral(".capture");
}

// Builds the record anew from the images now in the folder instead of adding to it, so files
// deleted since the last capture drop out. It has to run after the save, or the new image would be
// left out.
bool CaptureUtility::WriteCaptureInfo()
{
    const QString folder = QFileInfo(GetCaptureFilePath()).path();
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("CaptureInfo"));
    xml.writeStartElement(QStringLiteral("PatientInfo"));
    xml.writeTextElement(QStringLiteral("PatientID"), xmlText(GetPatientID()));
    xml.writeTextElement(QStringLiteral("PatientName"), xmlText(GetPatientName()));
    xml.writeTextElement(QStringLiteral("PatientAge"), xmlText(GetPatientAge()));
    xml.writeTextElement(QStringLiteral("PatientGender"), xmlText(GetPatientGender()));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("FileList"));
    // Ascending names are capture order, since the names are times of day.
    const QStringList images = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files,
                                                      QDir::Name | QDir::IgnoreCase);
    for (const QString& name : images) {
        xml.writeStartElement(QStringLiteral("File"));
        xml.writeTextElement(QStringLiteral("FileName"), name);
        xml.writeTextElement(QStringLiteral("ImageType"), QStringLiteral("CT"));
        // One date serves all the entries because the folder holds a single day.
        xml.writeTextElement(QStringLiteral("CreateDate"), GetCreateDate());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    QString reason;
    // A failure is logged and returned but shows no box; the saved image stays, and both capture
    // paths carry on.
    if (!solvane::SaveWholeFile(RecordPath(folder), bytes, &reason)) {
        qWarning().noquote() << "Cannot write the capture record:" << reason;
        return false;
    }
    return true;
}

QString CaptureUtility::HostExchangeFolder()
{
    return ApplicationPathSetMgr::GetInstance()->GetHostExchangePath();
}

QString CaptureUtility::HostImagePath()
{
    return QDir(HostExchangeFolder()).filePath(QStringLiteral("0000.jpg"));
}

QString CaptureUtility::HostScriptPath()
{
    return QDir(HostExchangeFolder()).filePath(QStringLiteral("3dViewerOutput.ini"));
}

// Returns the resolved path of a usable folder, or an empty string with the cause in reason, which
// may be null. The tests run from the cheap ones on the text to those that ask the file system.
QString CaptureUtility::CheckedHostFolder(const QString& folder, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (folder.trimmed().isEmpty())
        return refuse(QStringLiteral("no folder named"));
    // A relative path would depend on the program's current directory.
    if (!QDir::isAbsolutePath(folder))
        return refuse(QStringLiteral("not an absolute path"));
    const QFileInfo info(folder);
    if (!info.exists())
        return refuse(QStringLiteral("does not exist"));
    if (!info.isDir())
        return refuse(QStringLiteral("not a folder"));
    // Links and ".." resolved: the image lands where the check looked.
    const QString canonical = info.canonicalFilePath();
    const QFileInfo target(canonical);
    if (canonical.isEmpty() || !target.isDir())
        return refuse(QStringLiteral("cannot be resolved"));
    if (!target.isWritable())
        return refuse(QStringLiteral("not writable"));
    return canonical;
}

QString CaptureUtility::ExchangeImageFolder() const
{
    // No folder named by the host is the ordinary case and goes to the default without a log
    // entry; one that is named but refused is logged below.
    if (!m_pInterlock || m_pInterlock->GetOutputFolder().isEmpty())
        return HostExchangeFolder();
    QString reason;
    const QString host = CheckedHostFolder(m_pInterlock->GetOutputFolder(), &reason);
    if (!host.isEmpty())
        return host;
    qWarning().noquote() << "The host's output folder" << m_pInterlock->GetOutputFolder() << "cannot be used ("
                         << reason << "); the exchange image goes to" << HostExchangeFolder();
    return HostExchangeFolder();
}

bool CaptureUtility::StartedByHost() const
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bInterlocked)
        return false;
    // The application's flag is needed in either case; an interlock object, where there is one,
    // must agree as well.
    return !m_pInterlock || m_pInterlock->IsInterlocked();
}

// Writes the script that tells the host the image type and folder. It stays in HostExchangeFolder
// even when the image went to the host's own output folder, and it returns false when no host
// started the program or the save fails.
bool CaptureUtility::WriteHostOutputScript()
{
    if (!StartedByHost())
        return false;
    // The script names the folder that received the image.
    const QString folder = ExchangeImageFolder();
    // ExchangeImageFolder may have named another folder, so the script's own one is made here.
    QDir().mkpath(HostExchangeFolder());
    const QByteArray rule(73, '#');
    QByteArray script;
    script += rule + "\n";
    script += "#Start of sample script file\n\n";
    script += "Zel_ScriptOutput_Type002\t\t# Script Version Indicator (Always Should-be)\n\n";
    script += "JPEG\t\t\t\t\t# Output file type : 'BMP' or 'JPEG'\n\n";
    // The path goes out in the system's 8-bit encoding, not in UTF-8.
    script += "FOLDER\t\t'Condole Application' " + QDir::toNativeSeparators(folder).toLocal8Bit() + "\n\n";
    script += "#End of sample script file\n";
    script += rule;
    // The host reads it as a Windows text file.
    script.replace("\n", "\r\n");
    QString reason;
    if (!solvane::SaveWholeFile(HostScriptPath(), script, &reason)) {
        qWarning().noquote() << "Cannot write the host output script:" << reason;
        return false;
    }
    // Sent only once the script is saved, so a host that reacts at once reads the new one.
    if (m_pInterlock)
        m_pInterlock->NotifyImageCapturedMsg2Orvisto();
    return true;
}

// The name is fixed, so each capture replaces the host's previous image. A failure is only logged:
// the user's own capture is already saved by then.
void CaptureUtility::GiveHostCopy(const QImage& image)
{
    const QString folder = ExchangeImageFolder();
    QDir().mkpath(folder);
    QString reason;
    if (!SaveJpeg(image, QDir(folder).filePath(QStringLiteral("0000.jpg")), kViewJpegQuality, &reason))
        qWarning().noquote() << "Cannot write the host's exchange image:" << reason;
}

// Needs PrepareCaptureFile first, as folder and name come from the members it sets. On failure the
// user gets a box and the caller must still call FinishCapture.
bool CaptureUtility::SaveCapture(const QImage& image, int quality)
{
    const QString path = m_strCaptureFolder + QLatin1Char('/') + m_strFileName;
    QString reason;
    if (SaveJpeg(image, path, quality, &reason))
        return true;
    qWarning().noquote() << "Cannot save the capture:" << reason;
    solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("Capture"),
                         tr("The captured image could not be saved:\n%1").arg(QDir::toNativeSeparators(path)));
    return false;
}

void CaptureUtility::FinishCapture(bool counted)
{
    m_bPrepared = false;
    if (m_hooks.unsetWorkspaceCursors)
        m_hooks.unsetWorkspaceCursors();
    // A failed save ends with counted false, so the counter's signal stands for saved images in
    // both capture paths.
    if (counted)
        emit IncreaseCaptureCount();
}

void CaptureUtility::EndCapture()
{
    FinishCapture(true);
}

// Saves first and does the rest only on success: after a failed save the record, the clipboard and
// the host's files stay as they were. FinishCapture comes last because WriteCaptureInfo still
// needs the prepared path.
bool CaptureUtility::CaptureImage(const QImage& image)
{
    PrepareCaptureFile();
    if (!SaveCapture(image, kViewJpegQuality)) {
        FinishCapture(false);
        return false;
    }
    WriteCaptureInfo();
    QApplication::clipboard()->setImage(image);
    if (StartedByHost()) {
        GiveHostCopy(image);
        WriteHostOutputScript();
    }
    FinishCapture(true);
    return true;
}

// Any step that fails gives a null image, which GrabWithViews skips and CaptureBackBuffer turns
// into a failed save.
QImage CaptureUtility::ReadBackBuffer(gfx::Surface* backBuffer)
{
    if (!backBuffer || !backBuffer->isBackBuffer() || !backBuffer->swapChain())
        return QImage();
    gfx::Device* device = backBuffer->swapChain()->device();
    if (!device || device->isRecording())
        return QImage();
    const gfx::SurfaceDesc d = backBuffer->desc();
    // The frame is copied to an offscreen surface that can be locked. It has the same size, and
    // its X8R8G8B8 pixels match Format_RGB32, so no conversion is needed.
    std::unique_ptr<gfx::Surface> copy = device->createOffscreenPlainSurface(d.width, d.height, gfx::FMT_X8R8G8B8);
    if (!copy || !device->getRenderTargetData(backBuffer, copy.get()))
        return QImage();
    gfx::LockedRect lr;
    if (!copy->lockRect(&lr, gfx::LOCK_READONLY))
        return QImage();
    // This QImage only wraps the locked memory, and copy() must run before unlockRect takes that
    // memory away. The pitch is passed because rows may be padded.
    const QImage image = QImage(static_cast<const uchar*>(lr.bits), d.width, d.height, lr.pitch,
                                QImage::Format_RGB32)
                             .copy();
    copy->unlockRect();
    return image;
}

namespace {

// Such widgets are left out when overlapping ones are drawn again, because GrabWithViews paints
// their frames itself from the swap chains.
bool HoldsAView(QWidget* w)
{
    if (w->testAttribute(Qt::WA_PaintOnScreen))
        return true;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->testAttribute(Qt::WA_PaintOnScreen))
            return true;
    return false;
}

// The widgets the screen shows over a view's frame, drawn over it again: its
// own children, and the later siblings of it and of each parent up to the
// window that overlap it (native windows stacked above the view's).
void DrawWidgetsOver(QPainter& painter, QWidget* window, QWidget* view, const QRect& shown)
{
    // Filled from the bottom up, as children() lists later widgets higher in the stack: first the
    // view's own children, then siblings of the view, then those of its parents.
    std::vector<QWidget*> over;
    for (QObject* o : view->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisible() && !c->isWindow())
            over.push_back(c);
    for (QWidget* w = view; w != window && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (int i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (!s || !s->isVisible() || s->isWindow() || HoldsAView(s))
                continue;
            // Positions are compared in window coordinates, as the widgets have different parents.
            if (QRect(s->mapTo(window, QPoint()), s->size()).intersects(shown))
                over.push_back(s);
        }
    }
    for (QWidget* w : over) {
        painter.save();
        // Outside the view's visible part the widget is already in the image; only what the frame
        // covered is drawn again.
        painter.setClipRect(shown);
        w->render(&painter, w->mapTo(window, QPoint()), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.restore();
    }
}

} // namespace

namespace {

// A shown window's widgets as its backing store holds them, what is due to be
// painted painted now (as the next turn of the event loop would): no widget
// is painted a second time, which on a whole window costs tens of ms. Null
// where the store is no plain image of the window's size.
QImage BackingStorePixels(QWidget* window)
{
    // At another pixel ratio the store's pixels no longer match widget coordinates one to one, and
    // the caller renders the window instead.
    if (!window->isWindow() || !window->isVisible() || !window->backingStore() || window->devicePixelRatioF() != 1.0)
        return QImage();
    QEvent sync(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &sync);
    // Fetched after the event, since the painting it sets off may change the store.
    QBackingStore* store = window->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    // The device type is what makes the cast to QImage below valid.
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    const auto* pixels = static_cast<const QImage*>(device);
    if (pixels->width() < window->width() || pixels->height() < window->height())
        return QImage();
    // The store can be larger than the window, so only the window's part is taken, as a copy that
    // later painting cannot change.
    return pixels->copy(QRect(QPoint(), window->size())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage CaptureUtility::GrabWithViews(QWidget* window)
{
    if (!window || window->size().isEmpty())
        return QImage();
    // Each shown view presents what was last asked of it before it is read.
    RenderScheduler::Instance().FlushPendingRenders();
    // The quick way first; a null result falls back to rendering the whole window.
    QImage image = BackingStorePixels(window);
    if (image.isNull()) {
        // Started black: what nothing paints stays dark, never left-over memory.
        image = QImage(window->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter render(&image);
        window->render(&render, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    QPainter painter(&image);
    solvaneApp* app = GetApp();
    gfx::Device* device = app ? app->m_pDevice.get() : nullptr;
    if (!device)
        return image;
    // The widgets' pixels do not hold the views' frames, so each visible view with a native window
    // gets its back buffer painted in. A view without a chain or a readable frame is left as it
    // is.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->testAttribute(Qt::WA_PaintOnScreen) || !w->windowHandle())
            continue;
        gfx::SwapChain* chain = gfx::SwapChainOf(w->windowHandle());
        if (!chain)
            continue;
        const QImage frame = ReadBackBuffer(chain->getBackBuffer(0));
        if (frame.isNull())
            continue;
        // Only the part its parents leave in sight.
        QRect shown(w->mapTo(window, QPoint()), w->size());
        // Cut by each parent in turn: a view spanning x 100 to 499 in a parent spanning 0 to 299
        // shows 100 to 299.
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint()), p->size());
        if (shown.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(shown);
        // Drawn to the widget's full size and cut by the clip, so a frame of another size is
        // scaled, not shifted.
        painter.drawImage(QRect(w->mapTo(window, QPoint()), w->size()), frame);
        painter.restore();
        DrawWidgetsOver(painter, window, w, shown);
    }
    return image;
}

bool CaptureUtility::CaptureBackBuffer(gfx::Surface* backBuffer)
{
    return CaptureImage(ReadBackBuffer(backBuffer));
}

QRect CaptureUtility::SetCaptureArea(QRect start, QRect area)
{
    m_rcStart = start;
    m_rcCaptureArea = area;
    return area;
}

// Shows the overlay over the active window with a blurred copy of the grab. The sharp grab is kept
// as well, for the selection and the final cut.
QPixmap CaptureUtility::BeginCapture(QPixmap grab)
{
    const QImage image = grab.toImage();
    QWidget* active = QApplication::activeWindow();
    const QRect blurRect = active ? active->rect() : image.rect();
    SetOverlayPixmaps(grab, QPixmap::fromImage(BlurImage(image, blurRect, 3, false)));
    // Takes the window's place and size, so that overlay positions can serve as positions in the
    // grab.
    if (active)
        setGeometry(active->geometry());
    else
        resize(grab.size());
    show();
    return m_pixBlurred;
}

void CaptureUtility::SetOverlayPixmaps(const QPixmap& grab, const QPixmap& blurred)
{
    m_pixGrab = grab;
    m_pixBlurred = blurred;
}

void CaptureUtility::SaveAreaCapture(QRect rect)
{
    hide();
    PrepareCaptureFile();
    // Without the free-area flag the whole grab is saved and the dragged rectangle is ignored.
    const bool freeArea = m_hooks.takeFreeAreaFlag && m_hooks.takeFreeAreaFlag();
    const QRect cutRect = (freeArea ? rect : m_pixGrab.rect()).intersected(m_pixGrab.rect());
    const QPixmap cut = m_pixGrab.copy(cutRect);
    const QImage image = cut.toImage();
    // QPixmap::copy takes an empty rectangle as the whole pixmap, so a selection outside the grab
    // would save everything; a null image makes the save fail instead.
    if (!SaveCapture(cutRect.isEmpty() ? QImage() : image, -1)) {
        ResetSelection();
        FinishCapture(false);
        return;
    }
    WriteCaptureInfo();
    QApplication::clipboard()->setPixmap(cut);
    if (StartedByHost()) {
        GiveHostCopy(image);
        WriteHostOutputScript();
    }
    ResetSelection();
    FinishCapture(true);
}

void CaptureUtility::ResetSelection()
{
    m_rcStart = QRect();
    m_rcCaptureArea = QRect();
    m_rcSelection = QRect();
    m_ptPress = QPoint();
    m_ptCurrent = QPoint();
    m_bDragging = false;
}

// The way out for Escape and for a drag without width or height. The hook's answer is dropped: it
// is called only to use up the flag.
void CaptureUtility::EndAreaWithoutSaving()
{
    close();
    ResetSelection();
    // The next window capture must save the whole window again.
    if (m_hooks.takeFreeAreaFlag)
        m_hooks.takeFreeAreaFlag();
}

// Makes a rectangle from the press point a and the pointer b, whichever way the drag went. Only b
// is limited; a was checked at the press. With an area at left 100 and 400 wide, dragging from 150
// to 600 gives 150 to 500, and back to 20 gives 100 to 150.
QRect CaptureUtility::Clamped(QPoint a, QPoint b) const
{
    const QRect& area = m_rcCaptureArea;
    QRect r;
    if (a.x() < b.x()) {
        r.setLeft(a.x());
        r.setRight(std::min(b.x(), area.left() + area.width()));
    } else {
        r.setLeft(std::max(b.x(), area.left()));
        r.setRight(a.x());
    }
    if (a.y() < b.y()) {
        r.setTop(a.y());
        r.setBottom(std::min(b.y(), area.top() + area.height()));
    } else {
        r.setTop(std::max(b.y(), area.top()));
        r.setBottom(a.y());
    }
    return r;
}

void CaptureUtility::mousePressEvent(QMouseEvent* event)
{
    m_bDragging = false;
    const QPoint p = event->pos();
    const QRect& a = m_rcCaptureArea;
    // The comparisons are strict, so a press on the area's left or top edge starts nothing. An
    // unset area has no width and accepts no press at all.
    if (a.left() < p.x() && p.x() < a.left() + a.width() && a.top() < p.y() && p.y() < a.top() + a.height()) {
        m_ptPress = p;
        m_bDragging = true;
    }
}

void CaptureUtility::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    m_rcSelection = Clamped(m_ptPress, event->pos());
    // The selection corner opposite the press, so this point stays within the limits even when the
    // pointer leaves the area.
    m_ptCurrent = QPoint(m_ptPress.x() < event->pos().x() ? m_rcSelection.right() : m_rcSelection.left(),
                         m_ptPress.y() < event->pos().y() ? m_rcSelection.bottom() : m_rcSelection.top());
    update();
}

void CaptureUtility::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    m_ptCurrent = event->pos();
    // Tested on the raw pointer position: pressing at (200, 200) and releasing at (200, 350) has
    // no width, so a warning comes up and nothing is saved.
    if (m_ptCurrent.x() == m_ptPress.x()) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("No data has Captured."),
                             tr("Check your capture range."));
        EndAreaWithoutSaving();
    } else if (m_ptCurrent.y() == m_ptPress.y()) {
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("No data has captured."),
                             tr("Check Your Capture Range"));
        EndAreaWithoutSaving();
    } else {
        SaveAreaCapture(Clamped(m_ptPress, m_ptCurrent));
    }
}

void CaptureUtility::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    EndAreaWithoutSaving();
    if (m_hooks.resetToolState)
        m_hooks.resetToolState();
}

void CaptureUtility::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(m_pixBlurred.rect(), m_pixBlurred);
    // Source and target are the same rectangle, which shows the sharp grab through the blur
    // exactly in place.
    if (!m_rcSelection.isNull())
        painter.drawPixmap(m_rcSelection, m_pixGrab, m_rcSelection);
    m_penSelection = QPen(QColor(173, 255, 47, 255), 1, Qt::DashLine);
    painter.setPen(m_penSelection);
    painter.drawRect(m_rcSelection);
}

// Blurs with a running average sent over the rectangle four times: down, right, up and left. The
// opposite passes balance the smear that a single direction would leave. The result has the
// premultiplied format even where nothing is blurred.
QImage CaptureUtility::BlurImage(const QImage& image, const QRect& rect, int radius, bool alphaOnly)
{
    static const int table[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    // The weight of the new pixel in sixteenths; smaller blurs more. Radius 3, used for the
    // overlay, gives 8, or one half. A radius below 1 gives 16, which leaves the pixels unchanged.
    const int alpha = radius < 1 ? 16 : (radius > 17 ? 1 : table[radius - 1]);

    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect r = rect.intersected(result.rect());
    if (r.isEmpty())
        return result;
    const int r1 = r.top(), r2 = r.bottom(), c1 = r.left(), c2 = r.right();
    const int bpl = result.bytesPerLine();
    uchar* bits = result.bits();
    // The alpha byte of a 32-bit pixel in memory.
    const int alphaByte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    const int firstChannel = alphaOnly ? alphaByte : 0;
    const int lastChannel = alphaOnly ? alphaByte : 3;

    // The average is kept in sixteenths of a level to lose less in rounding. With weight 8 and
    // values 0, 160, 160, it goes 0, 1280, 1920, written as 0, 80, 120. The first pixel of a pass
    // only seeds the average and keeps its value.
    auto pass = [&](uchar* p, int count, int step) {
        int running[4];
        for (int i = firstChannel; i <= lastChannel; ++i)
            running[i] = p[i] << 4;
        for (int j = 1; j < count; ++j) {
            p += step;
            for (int i = firstChannel; i <= lastChannel; ++i) {
                running[i] += ((p[i] << 4) - running[i]) * alpha / 16;
                p[i] = uchar(running[i] >> 4);
            }
        }
    };
    // QRect's bottom and right are the last row and column inside, hence the + 1.
    const int rows = r2 - r1 + 1, cols = c2 - c1 + 1;
    for (int c = c1; c <= c2; ++c)
        pass(bits + r1 * bpl + c * 4, rows, bpl);
    for (int row = r1; row <= r2; ++row)
        pass(bits + row * bpl + c1 * 4, cols, 4);
    // The way back starts at the last row and steps by a negative row length, working on pixels
    // the first two passes have already changed.
    for (int c = c1; c <= c2; ++c)
        pass(bits + r2 * bpl + c * 4, rows, -bpl);
    for (int row = r1; row <= r2; ++row)
        pass(bits + row * bpl + c2 * 4, cols, -4);
    return result;
}
