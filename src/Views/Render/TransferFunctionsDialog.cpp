/*
 * Lets the user edit transfer-function presets and turns their points into lookup tables for the
 * views. A mouse edit passes through the tfedit functions into m_presets; BuildTransferTables then
 * derives a colour and an opacity table per slot, and UpdateTransferTextures copies the colour
 * tables into the app's textures, so the two must run in that order. InitEditorDevice lays out the
 * areas that hit tests and drawing share. Presets are read from an XML file into a separate array
 * first, and are written back on closing when m_bModified is set. The histogram behind the curve
 * is counted on demand.
 */
#include "Views/Render/TransferFunctionsDialog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QColorDialog>
#include <QCursor>
#include <QKeyEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <limits>
#include <QSlider>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "AppMessages.h"
#include "Utils/FileSave.h"
#include "MainTool/MainToolManager.h"
#include "Settings/StyleSheetUI.h"
#include "Utils/BaseFolder.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Utils/XmlBounds.h"
#include "Views/MPR/MPRManager.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TfPresetEdits.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Utils/FileRead.h"

namespace solvaneDialogs {

namespace {

constexpr int W = TransferFunctionsDialog::TableWidth;
constexpr float kColumns = 650.0f; // the mapping's fixed divisor, not W
// What a sound preset file may hold. The editor keeps points on columns
// 0..651 and rows 27..161; the transfer slider's shift carries inner points
// up to one editor width past either end, and the file keeps them there.
// Two points per column are more than any preset needs.
constexpr int kMaxPointsPerList = 2 * W;
constexpr float kMinColumn = -float(W);
constexpr float kMaxColumn = 2.0f * float(W);
constexpr float kEditorRows = 180.0f; // the editor rectangle's last row
// A slot element: its index and two counts, four values a colour point and
// five an opacity point. The file may cost what four such slots cost (the
// shipped file holds a few dozen values a slot).
constexpr int kMaxAttributesPerSlot = 3 + 9 * kMaxPointsPerList + 8;
constexpr qint64 kMaxPresetFileBytes = 32 * 1024 * 1024;

const QString kTemplatePath = QStringLiteral(":/solvaneViewer/Resources/Config/TransferFunction.xml");

// trunc() of a point coordinate as a column or row; non-finite and absurd
// values from a damaged file stay far outside the table instead of
// overflowing the conversion.
int Trunc(float v)
{
    // NaN and infinity read as 0 here; a finite value is clamped first because converting a float
    // beyond int's range is undefined.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1.0e8f, 1.0e8f));
}

// Truncates rather than rounds, so 0.5 gives 127 and 1.0 gives 255. Just the low byte is kept, so
// the argument has to lie in 0..1: 1.01 would come out as 257 and wrap to 1.
int AlphaOf(float a)
{
    const float scaled = a * 255.0f;
    if (!std::isfinite(scaled))
        return 0;
    return int(std::clamp(scaled, -1.0e8f, 1.0e8f)) & 0xFF;
}

quint32 Rgb(int r, int g, int b)
{
    return 0xFF000000u | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF);
}

void SetAlpha(quint32& entry, float a)
{
    entry = (entry & 0x00FFFFFFu) | (quint32(AlphaOf(a)) << 24);
}

// Turns a row into an opacity: OpacityTop gives 1, and OpacityHeight rows further down gives 0. A
// point a quarter of the way down gives 0.75.
float RowOpacity(const TfOpacityPoint& q)
{
    using D = TransferFunctionsDialog;
    return 1.0f - float(Trunc(q.cy) - D::OpacityTop) / float(D::OpacityHeight);
}

// Entries [from, to) clipped to the table.
void ClipSpan(long long& from, long long& to)
{
    // A span wholly outside the table comes out with from at or past to, so the caller's loop does
    // not run: [-50, -10) becomes [0, -10).
    from = std::max<long long>(from, 0);
    to = std::min<long long>(to, W);
}

// Fills both tables of one slot from its points, taken in list order. Colours come first, because
// the opacity pass changes the alpha of entries that already hold their colour. assign gives both
// tables W entries, the size UpdateTransferTextures and the drawing code ask for.
void BuildSlot(const TfPreset& p, std::vector<quint32>& color, std::vector<float>& opacity)
{
    color.assign(W, 0u);
    opacity.assign(W, 0.0f);
    // A slot without either list stays transparent black.
    if (p.colors.empty() || p.opacities.empty())
        return;

    // Colour: left of the first point its colour, linear between
    // neighbours, the last point's colour from its column on.
    const std::vector<TfColorPoint>& P = p.colors;
    {
        long long from = 0, to = Trunc(P.front().cx);
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e)
            color[size_t(e)] = Rgb(P.front().r, P.front().g, P.front().b);
    }
    for (size_t k = 0; k + 1 < P.size(); ++k) {
        const TfColorPoint& a = P[k];
        const TfColorPoint& b = P[k + 1];
        const long long c = Trunc(a.cx);
        const long long d = (long long)Trunc(b.cx) - c;
        // Also keeps d from being a divisor of zero: two points in one column make a hard edge,
        // and the pair after them starts from the second point's colour.
        if (d <= 0)
            continue; // the colour jumps here
        long long from = c, to = c + d;
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e) {
            // t is measured from the point's own column, not from the clipped start, so a point
            // left of the table keeps its ramp: between columns -50 and 50, column 0 is half way.
            // Red 0 and red 200 give 100 there.
            const float t = float(e - c) / float(d);
            const int r = int(std::trunc(float(a.r) * (1.0f - t) + float(b.r) * t));
            const int g = int(std::trunc(float(a.g) * (1.0f - t) + float(b.g) * t));
            const int bl = int(std::trunc(float(a.b) * (1.0f - t) + float(b.b) * t));
            color[size_t(e)] = Rgb(r, g, bl);
        }
    }
    {
        long long from = Trunc(P.back().cx), to = W;
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e)
            color[size_t(e)] = Rgb(P.back().r, P.back().g, P.back().b);
    }

    // Opacity from the rows, the stored opacity past the last point.
    const std::vector<TfOpacityPoint>& Q = p.opacities;
    {
        const float a = RowOpacity(Q.front());
        long long from = 0, to = Trunc(Q.front().cx);
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e) {
            opacity[size_t(e)] = a;
            SetAlpha(color[size_t(e)], a);
        }
    }
    for (size_t k = 0; k + 1 < Q.size(); ++k) {
        const long long c = Trunc(Q[k].cx);
        const long long d = (long long)Trunc(Q[k + 1].cx) - c;
        if (d <= 0)
            continue;
        const float a0 = RowOpacity(Q[k]);
        const float a1 = RowOpacity(Q[k + 1]);
        long long from = c, to = c + d;
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e) {
            const float a = a0 + (a1 - a0) * (float(e - c) / float(d));
            opacity[size_t(e)] = a;
            SetAlpha(color[size_t(e)], a);
        }
    }
    {
        // Takes the stored opacity from the last point's own column on, so the ramp before it ends
        // one column earlier. BuildDefaultPreset has to store 1 for that reason.
        const float a = Q.back().opacity;
        long long from = Trunc(Q.back().cx), to = W;
        ClipSpan(from, to);
        for (long long e = from; e < to; ++e) {
            opacity[size_t(e)] = a;
            SetAlpha(color[size_t(e)], a);
        }
    }
}

// Attribute readers for one slot element. An absent attribute reads as 0,
// and that 0 must fit the range like any written value; a value that is no
// number or lies outside its range refuses the file with the attribute named.
// The attributes of one slot element, looked up by name in constant time: a
// slot of a thousand points is read in one pass.
class SlotReader
{
public:
    // The hash holds references, not copies. They are taken from the member m_attrs, which lives
    // as long as the reader, and not from the caller's temporary.
    explicit SlotReader(const QXmlStreamAttributes& attrs)
        : m_attrs(attrs)
    {
        m_index.reserve(m_attrs.size());
        for (const QXmlStreamAttribute& a : m_attrs)
            m_index.insert(a.name(), a.value());
    }

    // Writes *out only when the value passes, so a refused attribute leaves the caller's default.
    // toLongLong reports text that is no integer through ok, so "12.5" is refused just as a number
    // outside the range is.
    bool Int(const QString& name, long long low, long long high, int* out, QString* reason) const
    {
        bool ok = true;
        const auto it = m_index.constFind(QStringRef(&name));
        const long long v = it != m_index.constEnd() ? it->toLongLong(&ok) : 0;
        if (!ok || v < low || v > high)
            return Refuse(name, double(low), double(high), reason);
        *out = int(v);
        return true;
    }

    bool Float(const QString& name, float low, float high, float* out, QString* reason) const
    {
        bool ok = true;
        const auto it = m_index.constFind(QStringRef(&name));
        const double v = it != m_index.constEnd() ? it->toDouble(&ok) : 0.0; // C locale
        if (!ok || !std::isfinite(v) || v < double(low) || v > double(high))
            return Refuse(name, double(low), double(high), reason);
        *out = float(v);
        return true;
    }

private:
    // Builds the message shared by Int and Float and returns false, so they can return its result
    // directly. The quoted value is cut to 40 characters to keep a damaged file from flooding the
    // message.
    bool Refuse(const QString& name, double low, double high, QString* reason) const
    {
        const auto it = m_index.constFind(QStringRef(&name));
        const QString value = it != m_index.constEnd()
            ? QStringLiteral("\"%1\"").arg(it->toString().left(40))
            : TransferFunctionsDialog::tr("missing");
        *reason = TransferFunctionsDialog::tr("%1 is %2, not a number from %3 to %4")
                      .arg(name, value)
                      .arg(low)
                      .arg(high);
        return false;
    }

    // Declared before m_index, so that it is destroyed after the index that refers to its strings.
    const QXmlStreamAttributes m_attrs;
    QHash<QStringRef, QStringRef> m_index; // into m_attrs
};

QString Num(float v)
{
    return QString::number(double(v), 'g', 6);
}

QString ConfigFile(const QString& name)
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Config/") + name);
}

} // namespace

// SetupForm runs first because the lines after it connect and measure the widgets it makes.
// Tracking is switched on for both the dialog and the drawing widget, so hover works without a
// pressed button; the plain child widget passes its mouse events up to this dialog.
TransferFunctionsDialog::TransferFunctionsDialog(QWidget* parent)
    : QDialog(parent)
{
    SetupForm();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_pTransferWidget->setMouseTracking(true);
    // The widget's place in dialog coordinates, which the mouse handlers subtract: with its corner
    // at (20, 40), an event at (120, 60) becomes editor position (100, 20).
    m_rcWidget = m_pTransferWidget->geometry();
    connect(m_pPresetList, &QTableWidget::cellClicked, this, &TransferFunctionsDialog::onSelectItem);
    connect(m_pResetButton, &QPushButton::clicked, this, &TransferFunctionsDialog::OnBnClickedButtonTfReset);
    // SetupForm has already tied this button to accept, and slots run in the order of connection:
    // the dialog is accepted first, then saved if it was edited.
    connect(m_pOkButton, &QPushButton::clicked, this, &TransferFunctionsDialog::CloseAndSave);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TransferFunctionsDialog::SetupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TransferFunctionsDialog"));
    // 940 wide, not 860: the preset names need a 240-pixel list to be read whole.
    setFixedSize(940, 270);
    setWindowModality(Qt::NonModal);
    setModal(false);
    setStyleSheet(QStringLiteral(
        "QWidget{background-color: rgb(30, 37, 45); font-weight: 75; font-size: 9pt; font-family: Verdana; "
        "color: rgb(60, 76, 94);}"
        "QCheckBox{width: 16px; height: 17px;}"
        "QCheckBox::indicator:unchecked{image: url(:/solvaneViewer/Resources/Setting/Checkbox.png);}"
        "QCheckBox::indicator:checked{image: url(:/solvaneViewer/Resources/Setting/Checkbox_Checked.png);}"
        "QLineEdit{background-color: #3a3a3a; min-height: 20px; max-height: 20px; color: #bbbbbb; border: 0;}"
        "QGroupBox{border: 1px solid rgb(157, 171, 184); border-radius: 5px;}"));
    setWindowTitle(tr("Transfer Function"));

    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setGeometry(20, 12, 400, 26); // 151 x 16 cut the caption
    QFont font(QStringLiteral("helvetica"), 11);
    font.setBold(false);
    font.setItalic(false);
    m_pLabel->setFont(font);
    m_pLabel->setStyleSheet(QStringLiteral("font-weight: 75; font-size: 11pt; font-family: helvetica;"));
    m_pLabel->setText(tr("<html><head/><body><p><span style=\" color:#ffffff;\">Color / Opacity</span></p>"
                         "</body></html>"));

    const auto buttonSheet = [](const QString& normal, const QString& over, const QString& pressed) {
        return QStringLiteral("QPushButton{border: 0; min-width: 102px; max-width: 102px; min-height: 28px; "
                              "max-height: 28px; background-image: url(%1);}"
                              "QPushButton:hover{border: 0; background-image: url(%2);}"
                              "QPushButton:pressed{border: 0; background-image: url(%3);}")
            .arg(normal, over, pressed);
    };
    // No worded reset face ships: the plain face carries a translated word.
    const QString face = QStringLiteral(":/solvaneViewer/Resources/Common/");
    m_pResetButton = new QPushButton(this);
    m_pResetButton->setObjectName(QStringLiteral("ResetButton"));
    m_pResetButton->setGeometry(706, 230, 102, 28);
    m_pResetButton->setStyleSheet(buttonSheet(face + QLatin1String("button102x28_nor.png"),
                                              face + QLatin1String("button102x28_over.png"),
                                              face + QLatin1String("button102x28_pressed.png"))
                                  + QStringLiteral("QPushButton{color: #dddddd;}"));
    m_pResetButton->setText(tr("Reset"));

    m_pPresetList = new QTableWidget(this);
    m_pPresetList->setObjectName(QStringLiteral("PresetList"));
    m_pPresetList->setGeometry(680, 40, 240, 180);
    // The dialog's text colour is meant for its frame: on the list's dark rows it could not be read.
    m_pPresetList->setStyleSheet(QStringLiteral(
        "QTableWidget{color: rgb(214, 222, 230); gridline-color: rgb(52, 64, 78); "
        "selection-background-color: rgb(46, 104, 160); selection-color: rgb(255, 255, 255);}"
        "QHeaderView::section{background-color: rgb(44, 54, 66); color: rgb(214, 222, 230); border: 0; "
        "padding: 2px;}"));

    m_pTransferWidget = new QWidget(this);
    m_pTransferWidget->setObjectName(QStringLiteral("TransferWidget"));
    // The 650 by 180 size is tied to numbers elsewhere: the divisor kColumns, kEditorRows, and the
    // bounds 0..650 and 30..160 in tfedit::DragOpacityLine.
    m_pTransferWidget->setGeometry(20, 40, 650, 180);
    m_pTransferWidget->setFocusPolicy(Qt::StrongFocus);

    m_pOkButton = new QPushButton(this);
    m_pOkButton->setObjectName(QStringLiteral("okButton"));
    m_pOkButton->setGeometry(818, 230, 102, 28);
    m_pOkButton->setStyleSheet(StyleSheetUI::WordButtonSheet());
    m_pOkButton->setText(tr("OK"));
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TransferFunctionsDialog::FillPresetList()
{
    // The order is the slot order: a clicked row number becomes m_nCurPreset. QT_TR_NOOP just
    // marks the names for translation; tr looks them up at run time.
    static const char* const kRows[] = {
        QT_TR_NOOP("Default"),      QT_TR_NOOP("Gray Scale"),        QT_TR_NOOP("Soft Tissue1"),
        QT_TR_NOOP("Bone"),         QT_TR_NOOP("Soft Tissue + Bone1"), QT_TR_NOOP("X-ray"),
        QT_TR_NOOP("X-ray + Filling"), QT_TR_NOOP("Bone density"),   QT_TR_NOOP("X-ray(2D)"),
        QT_TR_NOOP("X-ray Filling(2D)"), QT_TR_NOOP("SuperImposition(2D)"),
    };
    m_pPresetList->clear();
    m_pPresetList->setColumnCount(1);
    m_pPresetList->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("PRESET")));
    m_pPresetList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pPresetList->horizontalHeader()->setStretchLastSection(true);
    m_pPresetList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPresetList->setSelectionMode(QAbstractItemView::SingleSelection);
    const int rows = int(sizeof(kRows) / sizeof(kRows[0]));
    m_pPresetList->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto* item = new QTableWidgetItem(tr(kRows[r]));
        // The xor clears the flag because a new item has it set; on an item that was already
        // read-only it would switch editing on.
        item->setFlags(item->flags() ^ Qt::ItemIsEditable);
        if (r >= 8) {
            item->setBackground(QBrush(Qt::gray));
            item->setForeground(QBrush(QColor(20, 26, 32)));
        }
        m_pPresetList->setItem(r, 0, item);
    }
}

// Moves the highlight alone. selectRow does not raise cellClicked, so onSelectItem does not run
// and m_nCurPreset stays as it was.
void TransferFunctionsDialog::SelectPresetRow(int row)
{
    if (m_pPresetList)
        m_pPresetList->selectRow(row);
}

void TransferFunctionsDialog::RecoverDevice()
{
    InitEditorDevice();
    BuildTransferTables();
    UpdateTransferTextures();
}

// Makes the clicked row the edited slot and hands it to the views by group: rows 0 to 7 set
// m_nTFPreset, rows 8 and 9 set m_nTF2DPreset. Row 10 sets neither and returns before the redraw.
void TransferFunctionsDialog::onSelectItem(int nRow, int)
{
    BuildTransferTables();
    UpdateTransferTextures();
    m_nCurPreset = nRow;
    solvaneApp* app = GetApp();
    if (nRow >= 0 && nRow <= 7) {
        if (app)
            app->m_nTFPreset = nRow;
        PanoramaManager* pano = g_pViewer ? g_pViewer->GetPanoramaManager() : nullptr;
        if (PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr) {
            if (nRow == 0)
                panel->OnBnClickedPreset_Bone();
            else if (nRow == 1)
                panel->OnBnClickedPreset_Grayscale();
            else if (nRow == 2)
                panel->OnBnClickedPreset_SoftTissue();
        }
    } else if (nRow == 8 || nRow == 9) {
        if (app)
            app->m_nTF2DPreset = nRow;
    } else {
        return; // only the edited slot changes
    }
    RenderEditor();
    if (g_pViewer) {
        if (MPRManager* mpr = g_pViewer->GetMPRManager())
            mpr->RefreshViews(0, 0, 0);
        if (PanoramaManager* pano = g_pViewer->GetPanoramaManager())
            pano->UpdateViews(0, 0, 0);
    }
}

void TransferFunctionsDialog::OnBnClickedButtonTfReset()
{
    ResetPresets();
    RenderEditor();
    if (g_pViewer)
        if (PanoramaManager* pano = g_pViewer->GetPanoramaManager())
            pano->UpdateViews(0, 0, 0);
}

// Runs for the OK button and for closing the window. When closing, the file is written before
// accept hides the dialog, so a write error is reported while it is still on screen. Without edits
// nothing is written, and the open flag drops whatever the outcome.
void TransferFunctionsDialog::CloseAndSave()
{
    if (m_bModified) {
        const bool saved = SavePresetFile(PresetFilePath());
        accept();
        // A failed save keeps the edits marked, so a later close tries again.
        if (saved)
            m_bModified = 0;
    }
    if (solvaneApp* app = GetApp())
        app->m_bTFDialogOpen = 0;
}

// Shows the window before drawing, since RenderEditor makes the swap chain only for a visible
// dialog.
void TransferFunctionsDialog::ShowEditor()
{
    if (solvaneApp* app = GetApp())
        app->m_bTFDialogOpen = 1;
    show();
    raise();
    activateWindow();
    RenderEditor();
}

void TransferFunctionsDialog::closeEvent(QCloseEvent*)
{
    CloseAndSave();
}

void TransferFunctionsDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    m_ptLastMouse = mapFromGlobal(QCursor::pos()) - m_rcWidget.topLeft();
    RenderEditor();
}

// Positions are handed on relative to the editor and may lie outside it, even below zero; the hit
// tests and drag limits allow for that. The redraw follows each move, so hover marks keep up with
// the pointer.
void TransferFunctionsDialog::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouseMove(event->pos() - m_rcWidget.topLeft());
    RenderEditor();
}

void TransferFunctionsDialog::mousePressEvent(QMouseEvent* event)
{
    HandleMousePress(event->pos() - m_rcWidget.topLeft());
}

void TransferFunctionsDialog::mouseReleaseEvent(QMouseEvent* event)
{
    HandleMouseRelease(event->pos() - m_rcWidget.topLeft());
}

void TransferFunctionsDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandleDoubleClick(event->pos() - m_rcWidget.topLeft());
}

// Keys other than Delete stop here. QDialog's handler is not called, so Escape does not dismiss
// the dialog.
void TransferFunctionsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        DeleteSelectedPoints();
}

namespace {
// One chooser shared by all dialogs of this class, kept in a function so that it is built on first
// use. While it is empty, HandleDoubleClick opens QColorDialog.
TransferFunctionsDialog::ColorChooser& Chooser()
{
    static TransferFunctionsDialog::ColorChooser chooser;
    return chooser;
}
} // namespace

void TransferFunctionsDialog::SetColorChooser(ColorChooser chooser)
{
    Chooser() = std::move(chooser);
}

// Starts a drag: the press picks at most one point per list and notes whether the curve was hit.
// HandleMouseRelease clears these flags. The position is stored as the start of the first step.
void TransferFunctionsDialog::HandleMousePress(QPoint p)
{
    const solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    m_bPressed = 1;
    TfPreset& preset = m_presets[size_t(m_nCurPreset)];
    m_bLineGrabbed = tfedit::PickAtPress(preset, m_pOpacityTable[size_t(m_nCurPreset)], p, m_rcColorBar,
                                         m_rcOpacity) ? 1 : 0;
    if (!m_bLineGrabbed)
        m_bLineHovered = 0;
    m_ptLastMouse = p;
}

// Updates hover, applies the drag by the step since m_ptLastMouse, and refreshes the visible views
// even when no point moved. From (100, 50) to (103, 48) the step is 3 columns right and 2 rows up.
void TransferFunctionsDialog::HandleMouseMove(QPoint p)
{
    const solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded) {
        m_ptLastMouse = p;
        return;
    }
    TfPreset& preset = m_presets[size_t(m_nCurPreset)];
    m_bLineHovered =
        tfedit::UpdateHover(preset, m_pOpacityTable[size_t(m_nCurPreset)], p, m_rcColorBar, m_rcOpacity) ? 1 : 0;
    // A picked point has priority over the curve. A press on a point often hits the curve too, and
    // without this order one drag would move the point and shift the line as well.
    bool changed = tfedit::DragPickedPoints(preset, p, m_ptLastMouse, m_rcColorBar, m_rcOpacity);
    if (!changed)
        changed = tfedit::DragOpacityLine(preset, p, m_ptLastMouse, m_bLineGrabbed != 0);
    if (changed) {
        m_bModified = 1;
        BuildTransferTables();
        UpdateTransferTextures();
    }
    // Must come after the drags, which need the previous position.
    m_ptLastMouse = p;
    if (!g_pViewer)
        return;
    MPRManager* mpr = g_pViewer->GetMPRManager();
    if (mpr && mpr->isVisible())
        mpr->RefreshViews(0, 0, 0);
    PanoramaManager* pano = g_pViewer->GetPanoramaManager();
    if (pano && pano->isVisible())
        pano->UpdateViews(0, 0, 0);
}

// Ends the drag. The selected flags are left alone, so the point stays marked and the Delete key
// can still remove it.
void TransferFunctionsDialog::HandleMouseRelease(QPoint)
{
    const solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    m_bPressed = 0;
    tfedit::ClearPicked(m_presets[size_t(m_nCurPreset)]);
    m_bLineGrabbed = 0;
    RenderEditor();
}

// Recolours the colour point under the pointer, or else adds a point: on the bar with the colour
// shown there, in the opacity area at the pointer.
void TransferFunctionsDialog::HandleDoubleClick(QPoint p)
{
    TfPreset& preset = m_presets[size_t(m_nCurPreset)];
    bool hit = false;
    for (TfColorPoint& c : preset.colors) {
        if (!tfedit::ColorPointHit(c, p, m_rcColorBar))
            continue;
        c.picked = 1;
        const QColor initial(c.r, c.g, c.b, 255);
        const QColor chosen = Chooser() ? Chooser()(initial, this) : QColorDialog::getColor(initial, this);
        // A cancelled chooser returns an invalid colour, which leaves the point and the modified
        // flag as they were.
        if (chosen.isValid()) {
            c.r = chosen.red();
            c.g = chosen.green();
            c.b = chosen.blue();
            m_bModified = 1;
        }
        BuildTransferTables();
        UpdateTransferTextures();
        c.picked = 0;
        hit = true;
        break;
    }
    // The hit test keeps a recoloured point from gaining a twin in the same place. AddColorPoint
    // reads its colour from the current table, so the table has to match the points by then.
    if (!hit && tfedit::AddColorPoint(preset, m_pColorTable[size_t(m_nCurPreset)], p, m_rcColorBar)) {
        m_bModified = 1;
        BuildTransferTables();
    }
    if (tfedit::AddOpacityPoint(preset, p, m_rcOpacity)) {
        m_bModified = 1;
        BuildTransferTables();
    }
    UpdateTransferTextures();
}

void TransferFunctionsDialog::DeleteSelectedPoints()
{
    // With nothing removed the modified flag is left alone, so a stray key press does not cause
    // the file to be rewritten.
    if (!tfedit::DeleteSelected(m_presets[size_t(m_nCurPreset)]))
        return;
    m_bModified = 1;
    BuildTransferTables();
    UpdateTransferTextures();
}

// Reads the second opacity point as a value in the app's range: with a range of -1000 to 4000,
// column 130 gives -1000 + 5000 * 130 / 650 = 0. The result is also 0 when there is no app, no
// valid slot or no second point.
int TransferFunctionsDialog::GetPresetThreshold() const
{
    const solvaneApp* app = GetApp();
    if (!app || m_nCurPreset < 0 || m_nCurPreset >= PresetCount)
        return 0;
    const TfPreset& p = m_presets[size_t(m_nCurPreset)];
    if (p.opacities.size() < 2)
        return 0;
    const float low = app->m_fRange[0], high = app->m_fRange[1];
    return Trunc(low + (high - low) * p.opacities[1].cx / kColumns);
}

TransferFunctionsDialog::~TransferFunctionsDialog() = default;

// ---------------------------------------------------------------- editor drawing

void TransferFunctionsDialog::InitEditorDevice()
{
    // Both belong to a device that may be gone, so they are dropped before anything else. When no
    // device is found below they stay empty, and the drawing functions test for that.
    m_pLine.reset();
    m_pSwapChain.reset();
    const int w = m_pTransferWidget->width(), h = m_pTransferWidget->height();
    // Qt's inclusive edges over the exclusive client size, as the areas were laid out.
    m_rcEditor = QRect(QPoint(0, 0), QPoint(w, h));
    // For the 650 by 180 widget the inclusive edges make the height 181, so the bar ends on row
    // 27, the opacity area covers rows 27 to 161 and the axis strip begins at 161. The areas are
    // set before the device test, so hit tests work without one.
    const int bar = int(double(m_rcEditor.height()) * 0.15);
    m_rcColorBar = QRect(QPoint(0, 0), QPoint(w, bar));
    m_rcOpacity = QRect(QPoint(0, bar), QPoint(w, m_rcEditor.height() - 20));
    m_rcAxis = QRect(QPoint(0, m_rcEditor.height() - 20), QPoint(w, m_rcEditor.height()));
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    // windowHandle gives a window only once the widget has a native one; the attribute and the
    // winId call force that.
    m_pTransferWidget->setAttribute(Qt::WA_NativeWindow);
    m_pTransferWidget->winId();
    m_pLine = std::make_unique<gfx::LineDrawer>(app->m_pDevice.get());
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    if (w > 0 && h > 0)
        m_pSwapChain = app->m_pDevice->createAdditionalSwapChain(m_pTransferWidget->windowHandle(), w, h);
}

// Draws one frame into the editor's own swap chain and shows it. Without a device or a swap chain
// it returns quietly, so it can be called before the dialog is shown.
void TransferFunctionsDialog::RenderEditor()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    // After a lost device this frame is skipped: the app recovers, the editor's objects are made
    // anew, and a later call draws.
    if (dev.testCooperativeLevel() == gfx::CoopLevel::NotReset) {
        app->RecoverLostDevice();
        InitEditorDevice();
        return;
    }
    if (!m_pSwapChain && isVisible())
        InitEditorDevice(); // the native window exists only once the dialog is shown
    if (!m_pSwapChain)
        return;
    gfx::Surface* back = m_pSwapChain->getBackBuffer(0);
    dev.setRenderTarget(0, back);
    dev.clear(0xFF000000, 1.0f);
    dev.setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev.beginScene();
    // The order is back to front. DrawAxisNumbers also has to follow DrawOpacityCurve, because it
    // reads the label places which the curve leaves in m_pointNumbers.
    SetupEditorDrawing();
    DrawHistogram();
    DrawColorBar();
    DrawColorPoints();
    DrawOpacityCurve();
    DrawAxisNumbers();
    DrawColorBarFrame();
    DrawColorReadout();
    dev.endScene();
    m_pSwapChain->present();
}

void TransferFunctionsDialog::SetupEditorDrawing()
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app->m_pResources.effect(ResourceTable::GeneralEffect);
    gfx::Device& dev = *app->m_pDevice;
    dev.setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    if (!fx)
        return;
    const float w = float(m_rcEditor.width()), h = float(m_rcEditor.height());
    fx->setMatrix("matWorld", gfx::MatrixIdentity());
    fx->setMatrix("matView", gfx::MatrixIdentity());
    fx->setMatrix("matProj", gfx::MatrixIdentity());
    // Maps editor pixels to clip space: x runs from 0 to w as -1 to 1, and y from 0 to h the same
    // way, upwards. Editor rows count downwards, which FillTriangles makes up for.
    fx->setMatrix("matViewProj", gfx::MatrixTranslation(-w / 2, -h / 2, 0) * gfx::MatrixScaling(2 / w, 2 / h, 1));
}

// Draws a list of separate triangles in one colour, three corners each; corners left over from an
// incomplete triple are not drawn. The line drawer gets its rows unflipped, so rows are turned
// round here and not by the callers.
void TransferFunctionsDialog::FillTriangles(const std::vector<QPointF>& corners, float r, float g, float b)
{
    solvaneApp* app = GetApp();
    gfx::Effect* fx = app ? app->m_pResources.effect(ResourceTable::GeneralEffect) : nullptr;
    if (!fx || corners.size() < 3)
        return;
    const float h = float(m_rcEditor.height());
    std::vector<gfx::Vec3> v;
    v.reserve(corners.size());
    for (const QPointF& c : corners)
        v.emplace_back(float(c.x()), h - float(c.y()), 0.0f);
    gfx::Device& dev = *app->m_pDevice;
    dev.setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->setVector("LineColor", gfx::Vec4(r, g, b, 1));
    fx->begin(nullptr, 0);
    fx->beginPass(1);
    dev.drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(v.size() / 3), v.data(), int(sizeof(gfx::Vec3)));
    fx->endPass();
    fx->end();
}

// Measures first and draws second: the DT_CALCRECT pass fits the rectangle to the text without
// drawing. Callers may therefore pass a rectangle with no height, as DrawAxisNumbers does. The
// depth-write state is put back afterwards for whoever draws next.
void TransferFunctionsDialog::DrawEditorText(const QString& text, int left, int top, int right, int bottom,
                                             quint32 format, quint32 color)
{
    solvaneApp* app = GetApp();
    gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    if (!font)
        return;
    gfx::Device& dev = *app->m_pDevice;
    gfx::Rect r{left, top, right, bottom};
    const quint32 zwrite = dev.getRenderState(gfx::RS_ZWRITEENABLE);
    dev.setRenderState(gfx::RS_ZWRITEENABLE, 0);
    font->drawText(text, &r, format | gfx::DT_CALCRECT, color);
    font->drawText(text, &r, format, color);
    dev.setRenderState(gfx::RS_ZWRITEENABLE, zwrite);
}

// Maps a channel from 0..255 onto kHistogramFloor..255: 0 becomes the floor and 255 stays 255. The
// entry's alpha is dropped and the result is opaque, so a transparent stretch of the preset still
// shows its bars.
quint32 TransferFunctionsDialog::HistogramBarColor(quint32 entry)
{
    // The Default colours start black and dark red: lifted over a grey floor the
    // bars keep their hue and stay visible on the black editor.
    quint32 c = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const quint32 v = (entry >> shift) & 0xFFu;
        c |= (kHistogramFloor + v * (255u - kHistogramFloor) / 255u) << shift;
    }
    return c;
}

void TransferFunctionsDialog::DrawHistogram()
{
    // Built on first sight: the dialog may be shown before any other redraw.
    if (m_vecHistogram.empty() && (CountHistogram(), m_vecHistogram.empty()))
        return;
    // The bars take slot 0's colours whatever slot is being edited, so that table must be built.
    if (!m_pLine || m_fHistogramMax <= 0.0f || m_pColorTable[0].size() < size_t(W)
        || m_vecHistogramColumns.size() < size_t(W))
        return;
    m_pLine->setWidth(1.0f);
    m_pLine->setAntialias(false);
    const int T = m_rcOpacity.top(), B = m_rcOpacity.bottom();
    // The grid under the bars; its numbers come after the opacity curve.
    for (int i = W / 10; i < W - 1; i += W / 10) {
        const gfx::Vec2 grid[2] = {{float(i), float(T)}, {float(i), float(B)}};
        m_pLine->draw(grid, 2, 0x46C0C0C0);
    }
    for (int i = 0; i < W; ++i) {
        const gfx::Color c = HistogramBarColor(m_pColorTable[0][size_t(i)]);
        // The scale leaves out the tallest column, so that one can exceed it and is cut to full
        // height. With rows 27 to 161 a share of 0.25 puts the bar's top on row 27 + int(134 *
        // 0.75) = 127.
        const float v = std::min(1.0f, float(m_vecHistogramColumns[size_t(i)]) / m_fHistogramMax);
        const int top = T + int(float(B - T) * (1.0f - v));
        const gfx::Vec2 bar[2] = {{float(i), float(top)}, {float(i), float(B)}};
        m_pLine->draw(bar, 2, c);
    }
}

// Labels the ends and the grid lines with voxel values and leaves out those that would collide.
// Texts, spans and boxes are filled in step and share one index.
void TransferFunctionsDialog::DrawAxisNumbers()
{
    if (m_vecHistogram.empty() || m_fHistogramMax <= 0.0f)
        return;
    const solvaneApp* app = GetApp();
    gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    if (!font)
        return;
    const int vmin = std::abs(app->m_volumeInfo.m_nMinVoxel);
    const float step = float(m_vecHistogram.size()) / float(W);
    const int T = m_rcOpacity.top(), B = m_rcOpacity.bottom();
    const int gridEvery = W / 10;
    const int h = font->lineHeight();
    // The first and last column's numbers at the ends, just under the colour
    // bar; the grid lines' beside them, half way down, where they do not run
    // into a neighbour.
    std::vector<QString> texts;
    std::vector<std::pair<int, int>> spans;
    std::vector<QRect> boxes;
    for (int i = 0; i < W; ++i) {
        if (i != 0 && i != W - 1 && i % gridEvery != 0)
            continue;
        // Bins count from the lowest voxel, so its size is taken off again: with 4000 bins and a
        // lowest voxel of -1000, the middle of the width reads 2000 - 1000 = 1000.
        const QString label = QString::number(int(step * float(i)) - vmin);
        const int width = EditorTextWidth(label);
        const int left = i == 0 ? i + 3 : i == W - 1 ? i - width : i + 2;
        const int top = i == 0 || i == W - 1 ? T + 3 : (T + B) / 2 - h / 2;
        texts.push_back(label);
        spans.emplace_back(left, left + width);
        boxes.push_back(QRect(left, top, width, h));
    }
    const std::vector<bool> clear = ClearAxisLabels(spans, 6);
    const std::vector<bool> shown = AxisNumbersShown(boxes, texts, m_pointNumbers);
    for (size_t k = 0; k < boxes.size(); ++k)
        if (clear[k] && shown[k])
            DrawEditorText(texts[k], boxes[k].left(), boxes[k].top(), boxes[k].right() + 1, boxes[k].top(), 0,
                           kAxisNumberColor);
}

// Decides for each axis label whether it stays, comparing it with the points placed by
// DrawOpacityCurve. It goes when it touches a point's disc or number, or when a point nearby shows
// the same text: a "500" centred at 200 goes if a point's "500" is centred at 250, as 50 is under
// 60.
std::vector<bool> TransferFunctionsDialog::AxisNumbersShown(const std::vector<QRect>& boxes,
                                                            const std::vector<QString>& texts,
                                                            const PointNumbers& points)
{
    constexpr int kDisc = 6, kBeside = 60;
    std::vector<bool> shown(boxes.size(), true);
    for (size_t k = 0; k < boxes.size(); ++k) {
        const QRect room = boxes[k].adjusted(-3, -1, 3, 1);
        for (size_t j = 0; j < points.points.size(); ++j) {
            const QPoint p = points.points[j];
            const QRect disc(p.x() - kDisc, p.y() - kDisc, 2 * kDisc + 1, 2 * kDisc + 1);
            const QRect number = j < points.boxes.size() ? points.boxes[j] : QRect();
            const bool repeats = !number.isEmpty() && j < points.texts.size() && points.texts[j] == texts[k]
                                 && std::abs(number.center().x() - boxes[k].center().x()) < kBeside;
            if (room.intersects(disc) || (!number.isEmpty() && room.intersects(number)) || repeats)
                shown[k] = false;
        }
    }
    return shown;
}

// Keeps both ends and goes through the rest from left to right, taking a label when it clears the
// last kept one and the final one by gap. With gap 6, of (0,30), (33,60), (70,100), (110,140) the
// second goes, as 33 is under 36, and the third stays.
std::vector<bool> TransferFunctionsDialog::ClearAxisLabels(const std::vector<std::pair<int, int>>& spans, int gap)
{
    std::vector<bool> keep(spans.size(), false);
    if (spans.empty())
        return keep;
    keep.front() = true;
    keep.back() = true;
    const int lastLeft = spans.back().first;
    int right = spans.front().second;
    for (size_t k = 1; k + 1 < spans.size(); ++k) {
        if (spans[k].first >= right + gap && spans[k].second + gap <= lastLeft) {
            keep[k] = true;
            right = spans[k].second;
        }
    }
    return keep;
}

// Finds a rectangle for each point's number in the order of the points, so an earlier number has
// first choice. The result runs parallel to points; an entry stays empty when its text has no
// width or is wider than the editor.
std::vector<QRect> TransferFunctionsDialog::PlacePointLabels(const std::vector<QPoint>& points,
                                                             const std::vector<int>& widths, int width, int height)
{
    std::vector<QRect> placed(points.size());
    std::vector<QRect> taken;
    const int h = kPointLabelHeight;
    for (size_t k = 0; k < points.size() && k < widths.size(); ++k) {
        const QPoint p = points[k];
        const int w = widths[k];
        if (w <= 0 || w > width)
            continue;
        // Right of the point unless the editor's edge cuts it, then left.
        const int right = std::min(p.x() + 2, width - w), left = std::max(p.x() - w - 2, 0);
        const auto above = [&](int row) { return std::max(p.y() - h - 3 - row * h, 0); };
        const auto below = [&](int row) { return std::min(p.y() + 6 + row * h, height - h); };
        // Clear of the numbers before it by a few pixels.
        const auto free = [&taken](const QRect& r) {
            const QRect room = r.adjusted(-3, 0, 3, 0);
            return std::none_of(taken.begin(), taken.end(), [&room](const QRect& t) { return t.intersects(room); });
        };
        // Row by row away from the point, until both the top and the bottom
        // of the editor are reached.
        QRect chosen;
        for (int row = 0; chosen.isNull(); ++row) {
            // A side is used up once the row before was already at the edge, because that place
            // has then been tried. The steps grow with row, so both sides get there and the loop
            // ends.
            const bool pastTop = above(row) == 0 && row > 0 && above(row - 1) == 0;
            const bool pastBottom = below(row) == height - h && row > 0 && below(row - 1) == height - h;
            if (pastTop && pastBottom)
                break;
            for (const QRect& r : {QRect(right, above(row), w, h), QRect(right, below(row), w, h),
                                   QRect(left, above(row), w, h), QRect(left, below(row), w, h)})
                if (free(r)) {
                    chosen = r;
                    break;
                }
        }
        // A crowd fills the editor: the number goes over another rather than
        // leave its point without one.
        if (chosen.isNull())
            chosen = QRect(right, above(0), w, h);
        placed[k] = chosen;
        taken.push_back(chosen);
    }
    return placed;
}

// The measuring pass alone, with no drawing. Without a font the result is 0, which
// PlacePointLabels answers with an empty rectangle and DrawOpacityCurve with no label.
int TransferFunctionsDialog::EditorTextWidth(const QString& text)
{
    solvaneApp* app = GetApp();
    gfx::Font* font = app ? app->m_pResources.font(ResourceTable::LargeFont) : nullptr;
    if (!font)
        return 0;
    gfx::Rect r{0, 0, 0, 0};
    font->drawText(text, &r, gfx::DT_CALCRECT, 0);
    return r.right - r.left;
}

void TransferFunctionsDialog::DrawColorBar()
{
    // One column quad per entry, batched by colour runs (same pixels as per-column quads).
    const std::vector<quint32>& t = m_pColorTable[size_t(m_nCurPreset)];
    if (t.size() < size_t(W))
        return;
    const float top = float(m_rcColorBar.top()), bottom = float(m_rcColorBar.bottom());
    int j = 0;
    while (j < W - 1) {
        int k = j + 1;
        // Alpha is masked off, so columns that differ just in opacity stay in one run.
        const quint32 rgb = t[size_t(j)] & 0x00FFFFFFu;
        while (k < W - 1 && (t[size_t(k)] & 0x00FFFFFFu) == rgb)
            ++k;
        // The run from j to k - 1 becomes two triangles, ending at k where the next run starts, so
        // no gap opens between them.
        const std::vector<QPointF> quad = {{float(j), top}, {float(j), bottom}, {float(k), top},
                                           {float(k), top}, {float(j), bottom}, {float(k), bottom}};
        FillTriangles(quad, float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                      float(rgb & 0xFF) / 255.0f);
        j = k;
    }
}

void TransferFunctionsDialog::DrawColorPoints()
{
    if (!m_pLine)
        return;
    const float T = float(m_rcColorBar.top()), B = float(m_rcColorBar.bottom());
    m_pLine->setAntialias(false);
    for (const TfColorPoint& p : m_presets[size_t(m_nCurPreset)].colors) {
        const gfx::Vec2 box[5] = {{p.cx - 2, T + 1}, {p.cx + 2, T + 1}, {p.cx + 2, B - 1}, {p.cx - 2, B - 1},
                                  {p.cx - 2, T + 1}};
        m_pLine->setWidth(p.hovered || p.picked ? 2.0f : 1.0f);
        m_pLine->draw(box, 5, 0xFF808080);
        if (p.selected)
            FillTriangles({{p.cx - 2, T + 1}, {p.cx + 2, T + 1}, {p.cx - 2, B - 1},
                           {p.cx - 2, B - 1}, {p.cx + 2, T + 1}, {p.cx + 2, B - 1}},
                          0, 1, 0);
    }
}

// Draws the segments, then the numbers, then the discs, so that a disc covers the line ends
// beneath it. The numbers are placed as one set first, as each has to avoid those before it.
void TransferFunctionsDialog::DrawOpacityCurve()
{
    if (!m_pLine)
        return;
    const std::vector<TfOpacityPoint>& q = m_presets[size_t(m_nCurPreset)].opacities;
    m_pLine->setAntialias(true);
    m_pLine->setWidth(m_bLineHovered ? 3.0f : 1.0f);
    for (size_t k = 0; k + 1 < q.size(); ++k) {
        const gfx::Vec2 seg[2] = {{q[k].cx, q[k].cy}, {q[k + 1].cx, q[k + 1].cy}};
        m_pLine->draw(seg, 2, m_bLineHovered ? 0xFF00FF00 : 0xFFFFFF00);
    }
    m_pLine->setWidth(1.0f);
    const solvaneApp* app = GetApp();
    const int vmin = app ? std::abs(app->m_volumeInfo.m_nMinVoxel) : 0;
    const float step = float(m_vecHistogram.size()) / float(W);
    constexpr float kDeg = 3.14159265f / 180.0f;
    // The numbers first, placed clear of each other and of the editor's edges.
    std::vector<QPoint> at;
    std::vector<QString> texts;
    std::vector<int> widths;
    for (const TfOpacityPoint& p : q) {
        // Dragging can leave the right end at 651, the area's inclusive width; it is drawn and
        // labelled as 650.
        const float x = p.cx >= 651.0f ? 650.0f : p.cx;
        at.emplace_back(int(x), int(p.cy));
        texts.push_back(QString::number(int(step * x) - vmin));
        widths.push_back(EditorTextWidth(texts.back()));
    }
    const std::vector<QRect> labels = PlacePointLabels(at, widths, W - 1, int(kEditorRows));
    // Kept for DrawAxisNumbers, which runs later in the same frame and hides axis labels that
    // these would touch.
    m_pointNumbers = {at, texts, labels};
    for (size_t k = 0; k < labels.size(); ++k)
        if (!labels[k].isEmpty())
            DrawEditorText(texts[k], labels[k].left(), labels[k].top(), labels[k].right() + 1, labels[k].bottom() + 1,
                           gfx::DT_VCENTER, 0xFF7D7DC0);
    for (const TfOpacityPoint& p : q) {
        const float x = p.cx >= 651.0f ? 650.0f : p.cx, y = p.cy;
        std::vector<QPointF> disc;
        std::vector<gfx::Vec2> ring;
        disc.reserve(360 * 3);
        // The ring takes 361 points so that its last one closes the circle; the disc takes 360
        // thin triangles from the centre.
        for (int l = 0; l <= 360; ++l) {
            const QPointF a(x + 5 * std::sin(float(l) * kDeg), y + 5 * std::cos(float(l) * kDeg));
            ring.push_back({float(a.x()), float(a.y())});
            if (l < 360) {
                const QPointF b(x + 5 * std::sin(float(l + 1) * kDeg), y + 5 * std::cos(float(l + 1) * kDeg));
                disc.insert(disc.end(), {a, QPointF(x, y), b});
            }
        }
        const bool red = p.selected || p.picked;
        FillTriangles(disc, red ? 1.0f : 0.0f, red ? 0.0f : 1.0f, 0.0f);
        m_pLine->draw(ring.data(), int(ring.size()),
                      p.hovered || p.selected || p.picked ? 0xFFFFFFFF : 0xFF787878);
    }
    m_pLine->setAntialias(false);
}

void TransferFunctionsDialog::DrawColorBarFrame()
{
    if (!m_pLine)
        return;
    const QRect& r = m_rcColorBar;
    const gfx::Vec2 frame[5] = {{float(r.left()), float(r.top())},     {float(r.right()), float(r.top())},
                                {float(r.right()), float(r.bottom())}, {float(r.left()), float(r.bottom())},
                                {float(r.left()), float(r.top())}};
    m_pLine->setWidth(1.0f);
    m_pLine->setAntialias(false);
    m_pLine->draw(frame, 5, 0xFF7D7D7D);
}

void TransferFunctionsDialog::DrawColorReadout()
{
    const std::vector<quint32>& t = m_pColorTable[size_t(m_nCurPreset)];
    const QPoint p = m_ptLastMouse;
    // The bar's right edge is inclusive, so the column is also checked against the table before it
    // is used as an index.
    if (!m_rcColorBar.contains(p) || p.x() < 0 || size_t(p.x()) >= t.size())
        return;
    const quint32 c = t[size_t(p.x())];
    DrawEditorText(tr("(R:%1 G:%2 B:%3)").arg((c >> 16) & 0xFF).arg((c >> 8) & 0xFF).arg(c & 0xFF), p.x() + 3,
                   p.y() - 5, p.x() + 80, p.y() + 5, gfx::DT_VCENTER, 0xFF000000);
}

// The areas are laid out first, then the presets are loaded and turned into tables, and the list
// is filled last. It reports success even if no preset file could be used; LoadPresets has told
// the user by then.
int TransferFunctionsDialog::Initialize()
{
    InitEditorDevice();
    LoadPresets();
    FillPresetList();
    return 1;
}

// Linear from low at column 0 to high at column 650. For a range of -1000 to 4000, column 145
// gives -1000 + 5000 * 145 / 650, about 115.
float TransferFunctionsDialog::ColumnValue(float column, float low, float high)
{
    return low + (high - low) * column / kColumns;
}

// Empties the points and goes back to slot 0, but leaves the tables as they are until
// BuildTransferTables runs.
void TransferFunctionsDialog::ClearPresets()
{
    for (TfPreset& p : m_presets) {
        p.colors.clear();
        p.opacities.clear();
    }
    m_nCurPreset = 0;
}

void TransferFunctionsDialog::BuildTransferTables()
{
    for (int i = 0; i < PresetCount; ++i)
        BuildSlot(m_presets[size_t(i)], m_pColorTable[size_t(i)], m_pOpacityTable[size_t(i)]);
}

// Slot i goes to texture i of the app's resources, where an existing texture of the right size and
// format is reused. A slot whose texture cannot be created or locked is left out and the rest go
// on.
void TransferFunctionsDialog::UpdateTransferTextures()
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    for (int i = 0; i < PresetCount; ++i) {
        const std::vector<quint32>& table = m_pColorTable[size_t(i)];
        if (table.size() != size_t(W))
            continue; // not built yet
        gfx::Texture2D* tex = app->m_pResources.texture(i);
        // A texture of another size or format in the slot is replaced, never overrun.
        if (tex && (tex->width() != W || tex->height() != 1 || tex->levelDesc().format != gfx::FMT_A8R8G8B8))
            tex = nullptr;
        if (!tex) {
            std::unique_ptr<gfx::Texture2D> made = app->m_pDevice->createTexture(W, 1, gfx::FMT_A8R8G8B8);
            if (!made)
                continue; // the renderers bind nothing for this preset
            tex = made.get();
            app->m_pResources.setTexture(i, std::move(made));
        }
        gfx::LockedRect rect;
        // LOCK_DISCARD gives up the old contents, so the loop below has to write all W texels.
        if (!tex->lockRect(&rect, gfx::LOCK_DISCARD))
            continue;
        auto* bytes = static_cast<unsigned char*>(rect.bits);
        for (int k = 0; k < W; ++k) {
            const quint32 c = table[size_t(k)];
            // A8R8G8B8 lies in memory as blue, green, red, alpha: 0xFF804020 is written as 20 40
            // 80 FF.
            bytes[4 * k + 0] = uchar(c & 0xFF);
            bytes[4 * k + 1] = uchar((c >> 8) & 0xFF);
            bytes[4 * k + 2] = uchar((c >> 16) & 0xFF);
            bytes[4 * k + 3] = uchar((c >> 24) & 0xFF);
        }
        tex->unlockRect();
    }
}

void TransferFunctionsDialog::ComputePresetThresholds()
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    // Element 0 is the surface threshold (column 145); the others are the
    // levels of the remaining presets.
    static const int kColumnsOfLevels[7] = {145, 118, 110, 155, 108, 114, 103};
    // Needs m_fRange to be set already, which LoadPresets does first. The columns are read through
    // ColumnValue, on the same scale as the editor's points.
    for (int i = 0; i < 7; ++i)
        app->m_fPresetLevels[i] = ColumnValue(float(kColumnsOfLevels[i]), app->m_fRange[0], app->m_fRange[1]);
}

// Counts at once, where OnStudyChanged puts the count off until the editor draws. Both refill slot
// 8 but leave its tables to the caller.
int TransferFunctionsDialog::BuildHistogram()
{
    CountHistogram();
    BuildDefaultPreset();
    return 1;
}

// Clears the old result first, so an early return leaves an empty histogram, which the drawing
// code takes as not counted yet. After that voxels are counted into one bin per value, and the
// bins are summed into W columns for the bars.
void TransferFunctionsDialog::CountHistogram()
{
    m_vecHistogram.clear();
    m_vecHistogramColumns.clear();
    m_fHistogramMax = 0.0f;

    solvaneApp* app = GetApp();
    if (!app)
        return;
    const int vmin = app->m_volumeInfo.m_nMinVoxel;
    const int vmax = app->m_volumeInfo.m_nMaxVoxel;
    // One bin per value step, so a range of -1000 to 3000 has 4000 bins; the top value itself
    // shares the last bin through the clamp below.
    const long long n = (long long)vmax - vmin;
    const VData* data = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
    // Without a value range or voxels there is nothing to count, and the
    // 2D preset keeps the points it has.
    if (n <= 0 || !data)
        return;
    m_vecHistogram.assign(size_t(n), 0);

    const VolumeInfo& info = app->m_volumeInfo;
    const float slope = float(info.rescaleSlope);
    const float add = info.rescaleIntercept < 0 ? 0.0f : float(info.rescaleIntercept) + 1024.0f;
    const long long s = std::max(app->m_nSampleStep, 1);
    // The sampling step applies along three axes, so step 2 looks at one voxel in 8.
    const long long stride = s * s * s;
    const long long end = std::min<long long>((long long)std::max(info.dims[0], 0) * std::max(info.dims[1], 0)
                                                  * std::max(info.dims[2], 0) * stride,
                                              (long long)data->GetCount());
    const long long shift = std::llabs(vmin);
    const auto count = [&](long long from, long long to, std::vector<int>& bins) {
        for (long long i = from; i < to; i += stride) {
            const float f = std::trunc(float(data->GetVoxel(int(i))) * slope + add);
            // The clamp keeps the conversion to an integer defined. With a minimum of -1000, value
            // 500 goes to bin 1500; values outside the range end up in the first or last bin
            // instead of outside the vector.
            const long long v = std::isfinite(f) ? (long long)std::clamp(f, -1.0e9f, 1.0e9f) : 0;
            const long long b = std::clamp<long long>(v + shift, 0, n - 1);
            ++bins[size_t(b)];
        }
    };
    // On all cores: the editor waits for it.
    const long long samples = (end + stride - 1) / stride;
    // One thread for each full 1048576 samples, at least one and at most one per core: 5 million
    // samples ask for 4. hardware_concurrency may return 0 when it does not know, hence the inner
    // max.
    const int threads = int(std::clamp<long long>(samples >> 20, 1, std::max(1u, std::thread::hardware_concurrency())));
    // Each worker counts into bins of its own, so no lock is needed; the calling thread takes the
    // first share and writes straight to m_vecHistogram.
    std::vector<std::vector<int>> parts(size_t(threads - 1), std::vector<int>(size_t(n), 0));
    std::vector<std::thread> workers;
    // Rounded up so that the shares cover everything: 10 samples on 4 threads go as 3, 3, 3 and 1.
    // The min calls stop later shares at the end.
    const long long share = (samples + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            count(std::min(samples, share * t) * stride, std::min(samples, share * (t + 1)) * stride,
                  parts[size_t(t - 1)]);
        });
    count(0, std::min(samples, share) * stride, m_vecHistogram);
    // The workers hold references to locals of this function and write to parts, so they must
    // finish before the sums are read.
    for (std::thread& w : workers)
        w.join();
    for (const std::vector<int>& part : parts)
        for (size_t b = 0; b < part.size(); ++b)
            m_vecHistogram[b] += part[b];

    const float r = float(n) / float(W);
    m_vecHistogramColumns.reserve(size_t(W));
    // A column counts every bin it covers: picking one bin per column missed
    // studies whose values fall on few exact numbers (and showed no bars).
    for (int c = 0; c < W; ++c) {
        // With fewer bins than columns a column still covers at least one bin: at 0.5 bins a
        // column, columns 2 and 3 both show bin 1. b0 stays below the bin count, so the limits of
        // the next line's clamp are in order.
        const size_t b0 = std::min(size_t(std::trunc(r * float(c))), m_vecHistogram.size() - 1);
        const size_t b1 = std::clamp(size_t(std::trunc(r * float(c + 1))), b0 + 1, m_vecHistogram.size());
        long long sum = 0;
        for (size_t b = b0; b < b1; ++b)
            sum += m_vecHistogram[b];
        m_vecHistogramColumns.push_back(int(std::min<long long>(sum, std::numeric_limits<int>::max())));
    }
    // The tallest column (usually air) does not set the scale.
    std::vector<int> sorted = m_vecHistogramColumns;
    std::sort(sorted.begin(), sorted.end());
    sorted.pop_back();
    m_fHistogramMax = sorted.empty() ? 0.0f : float(sorted.back());
}

// Dropping the counts makes DrawHistogram count again on its next run. Slot 8 is refilled here,
// but the tables and textures still have to be brought up to date by the caller.
void TransferFunctionsDialog::OnStudyChanged()
{
    // Counting every voxel is the editor's alone: no view draws with it.
    m_vecHistogram.clear();
    m_vecHistogramColumns.clear();
    m_fHistogramMax = 0.0f;
    BuildDefaultPreset();
}

// Fills slot 8 with a grey ramp for the loaded study, opaque from end to end. Black and white sit
// where voxel values pass -1500 and 5500. For values from -3000 to 7000 those columns lie at about
// 15 and 85 percent of the width; for -1000 to 3000 black is at column 0 and white at the last
// column.
void TransferFunctionsDialog::BuildDefaultPreset()
{
    // The histogram's bins span the value range; without a range or voxels
    // slot 8 keeps its points.
    solvaneApp* app = GetApp();
    if (!app || !DcmtkVolumeReader::GetInstance()->m_pVolume)
        return;
    const int vmin = app->m_volumeInfo.m_nMinVoxel;
    const long long bins = (long long)app->m_volumeInfo.m_nMaxVoxel - vmin;
    if (bins <= 0)
        return;
    const long long shift = std::llabs(vmin);
    const float r = float(bins) / float(W);

    TfPreset& p = m_presets[8];
    p.colors.clear();
    p.opacities.clear();
    const auto color = [&p](float cx, int grey) {
        TfColorPoint c;
        c.cx = cx;
        c.r = c.g = c.b = grey;
        p.colors.push_back(c);
    };
    const auto opaque = [&p](float cx) {
        TfOpacityPoint q;
        q.cx = q.ox = cx;
        q.cy = q.oy = float(OpacityTop);
        // Stored opaque like its row: the last table entry takes this value,
        // and a 0 there made the study's brightest voxels vanish from the slices.
        q.opacity = 1.0f;
        p.opacities.push_back(q);
    };
    bool low = false, high = false;
    for (int c = 0; c < W; ++c) {
        const long long v = (long long)std::trunc(r * float(c)) - shift;
        if (c == 0) {
            color(0.0f, 0);
            opaque(0.0f);
        }
        if (c == W - 1) {
            color(kColumns, 255);
            opaque(kColumns);
        }
        if (!low) {
            if (v > -1500) {
                color(float(c), 0);
                low = true;
            }
        } else if (!high) {
            if (v > 5500 || c == W - 1) {
                color(float(c), 255);
                high = true;
            }
        }
    }
}

// Moves a preset so that its second opacity point lands on the slider's value. Slider 0 to 100
// stands for -1000 to 4000, so 50 means 1500; in a range of -1000 to 4000 that is column 325, and
// a point at 300 gives a shift of 25. m_bModified is not set, so the shift alone does not cause
// the file to be written.
void TransferFunctionsDialog::ShiftPresetWindow(int value)
{
    solvaneApp* app = GetApp();
    if (!app || !app->m_bStudyLoaded)
        return;
    const int v = std::clamp(value, 0, 100);
    const float t = -1000.0f + (4000.0f - (-1000.0f)) * float(v) / 100.0f;
    const float low = app->m_fRange[0], high = app->m_fRange[1];
    // An empty range, with high equal to low, makes x infinite or NaN; the isfinite test below
    // then leaves the points alone.
    const float x = kColumns * (t - low) / (high - low);
    app->m_fCutRange[0] = t;

    // With a 2D slot in the editor the shift goes to the app's current 3D preset instead.
    const int slot = m_nCurPreset <= 7 ? m_nCurPreset : app->m_nTFPreset;
    if (slot >= 0 && slot < PresetCount) {
        TfPreset& p = m_presets[size_t(slot)];
        // The second opacity point sets the window; without one nothing moves.
        if (p.opacities.size() >= 2 && std::isfinite(x)) {
            const float d = x - p.opacities[1].cx;
            // Both ends stay, so the list keeps covering the width. Inner points may leave the
            // table on either side, which BuildSlot clips and the file reader's column limits
            // allow for.
            for (size_t k = 1; k + 1 < p.opacities.size(); ++k)
                p.opacities[k].cx += d;
            for (size_t k = 1; k + 1 < p.colors.size(); ++k)
                p.colors[k].cx += d;
        }
    }
    BuildTransferTables();
    UpdateTransferTextures();

    if (!g_pViewer)
        return;
    if (app->m_nWorkspace == 0) {
        MPRManager* mpr = g_pViewer->GetMPRManager();
        MPRWidget* panel = mpr ? mpr->GetMPRWidget() : nullptr;
        if (panel && panel->GetVolumeView())
            panel->GetVolumeView()->Render(false);
    } else if (app->m_nWorkspace == 1 || app->m_nWorkspace == 2) {
        PanoramaManager* pano = g_pViewer->GetPanoramaManager();
        PanoramaWidget* panel = pano ? pano->GetPanoramaWidget() : nullptr;
        if (panel && panel->GetVolumeView())
            panel->GetVolumeView()->RenderScene(false);
    }
}

// ---- The preset file ----

QString TransferFunctionsDialog::PresetFilePath()
{
    return ConfigFile(QStringLiteral("TransferFunction.xml"));
}

// The factory state that ResetPresets returns to. CloseAndSave writes to the other file, so edits
// do not reach this one.
QString TransferFunctionsDialog::BackupPresetFilePath()
{
    return ConfigFile(QStringLiteral("TransferFunctionBackup.xml"));
}

void TransferFunctionsDialog::InstallDefaultPresetFiles()
{
    // The installation's first presets and factory state, where a fresh
    // installation has none yet. Existing files are never replaced, nor is
    // whatever else is there (a link to a share not yet mounted).
    for (const QString& path : {PresetFilePath(), BackupPresetFilePath()}) {
        const QFileInfo there(path);
        // exists follows links and is false for a dangling one, so the link itself is asked for as
        // well.
        if (there.exists() || there.isSymLink())
            continue;
        QFile source;
        if (!QDir().mkpath(QFileInfo(path).path()) || !solvane::OpenForReading(source, kTemplatePath)) {
            qWarning() << "Cannot install the default presets as" << path;
            continue;
        }
        QString reason;
        if (!solvane::SaveWholeFile(path, source.readAll(), &reason))
            qWarning().noquote() << "Cannot install the default presets:" << reason;
    }
}

// The steps depend on each other: the range has to be set before the thresholds are computed from
// it, the files installed before they are read, and the tables built before they are copied into
// textures. They are built even when every file was refused, which makes the empty slots
// transparent.
void TransferFunctionsDialog::LoadPresets()
{
    if (solvaneApp* app = GetApp()) {
        app->m_fRange[0] = float(DefaultRangeLow);
        app->m_fRange[1] = float(DefaultRangeHigh);
    }
    InstallDefaultPresetFiles();
    LoadFirstSoundPresets({PresetFilePath(), BackupPresetFilePath(), ShippedPresetFilePath()});
    ComputePresetThresholds();
    BuildTransferTables();
    UpdateTransferTextures();
}

QString TransferFunctionsDialog::ShippedPresetFilePath()
{
    return kTemplatePath;
}

// Checks and reads a whole preset file into the caller's array. On false the array may be partly
// filled, so callers pass a scratch one and take it over on success; reason must point to a
// string.
bool TransferFunctionsDialog::ReadPresetFile(const QString& path, std::array<TfPreset, PresetCount>* presets,
                                             QString* reason)
{
    for (TfPreset& p : *presets) {
        p.colors.clear();
        p.opacities.clear();
    }
    QFile file;
    if (!solvane::OpenForReading(file, path, reason, nullptr, QIODevice::Text))
        return false;
    // Twenty slots of the most points the reader takes stay below this.
    if (file.size() > kMaxPresetFileBytes) {
        *reason = tr("the file is larger than any preset file (%1 bytes)").arg(file.size());
        return false;
    }
    QByteArray bytes;
    // Reads in pieces and stops soon after the limit, so a file that grows or reports a wrong size
    // cannot fill the memory.
    while (bytes.size() <= kMaxPresetFileBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > kMaxPresetFileBytes) {
        *reason = tr("the file is larger than any preset file");
        return false;
    }
    // These limits are applied to the raw bytes before the XML parser runs on them.
    solvane::XmlBounds bounds;
    bounds.maxAttributesPerElement = kMaxAttributesPerSlot;
    bounds.maxAttributePairs = 4 * qint64(kMaxAttributesPerSlot) * kMaxAttributesPerSlot;
    if (!solvane::CheckXmlBounds(bytes, bounds, reason))
        return false;
    QXmlStreamReader xml(bytes);
    const auto refuse = [&](const QString& why) {
        *reason = tr("line %1: %2").arg(xml.lineNumber()).arg(why);
        return false;
    };
    // The root and the slots have the same element name, so the first start tag is taken as the
    // root and those after it as slots.
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            // The root carries the version and no points.
            if (xml.name() != QLatin1String("Preset"))
                return refuse(tr("<%1> is not a preset file").arg(xml.name().toString().left(40)));
            root = false;
            continue;
        }
        if (xml.name() != QLatin1String("Preset"))
            continue;
        const SlotReader attrs(xml.attributes());
        int index = 0, n = 0, m = 0;
        QString why;
        if (!attrs.Int(QStringLiteral("index"), 0, PresetCount - 1, &index, &why)
            || !attrs.Int(QStringLiteral("ColorCount"), 0, kMaxPointsPerList, &n, &why)
            || !attrs.Int(QStringLiteral("OpacityCount"), 0, kMaxPointsPerList, &m, &why))
            return refuse(why);
        TfPreset& preset = (*presets)[size_t(index)];
        // A repeated index appends; the lists stay bounded all the same.
        if (preset.colors.size() + size_t(n) > size_t(kMaxPointsPerList)
            || preset.opacities.size() + size_t(m) > size_t(kMaxPointsPerList))
            return refuse(tr("preset %1 holds more than %2 points").arg(index).arg(kMaxPointsPerList));
        // Point j is spelled out in numbered attributes, such as Color_0_cx and Color_0_r; the
        // count says how many to look for, and further ones are not read.
        for (int j = 0; j < n; ++j) {
            const QString prefix = QStringLiteral("Color_%1_").arg(j);
            TfColorPoint c;
            if (!attrs.Float(prefix + QLatin1String("cx"), kMinColumn, kMaxColumn, &c.cx, &why)
                || !attrs.Int(prefix + QLatin1String("r"), 0, 255, &c.r, &why)
                || !attrs.Int(prefix + QLatin1String("g"), 0, 255, &c.g, &why)
                || !attrs.Int(prefix + QLatin1String("b"), 0, 255, &c.b, &why))
                return refuse(why);
            preset.colors.push_back(c);
        }
        for (int j = 0; j < m; ++j) {
            const QString prefix = QStringLiteral("Opacity_%1_").arg(j);
            TfOpacityPoint q;
            if (!attrs.Float(prefix + QLatin1String("cx"), kMinColumn, kMaxColumn, &q.cx, &why)
                || !attrs.Float(prefix + QLatin1String("cy"), float(OpacityTop), float(OpacityBottom), &q.cy, &why)
                || !attrs.Float(prefix + QLatin1String("ox"), kMinColumn, kMaxColumn, &q.ox, &why)
                || !attrs.Float(prefix + QLatin1String("oy"), 0.0f, kEditorRows, &q.oy, &why)
                || !attrs.Float(prefix + QLatin1String("opacity"), 0.0f, 1.0f, &q.opacity, &why))
                return refuse(why);
            preset.opacities.push_back(q);
        }
    }
    // atEnd is also true after a parse error, so the loop can end early; this test tells a broken
    // file from a finished one.
    if (xml.hasError())
        return refuse(xml.errorString());
    if (root)
        return refuse(tr("no presets"));
    return true;
}

// Replaces the presets by those of one file, or leaves every slot empty and slot 0 current when it
// is refused. The file goes into a local array first, so points read before an error do not reach
// m_presets.
bool TransferFunctionsDialog::LoadPresetFile(const QString& path, QString* reason)
{
    ClearPresets();
    std::array<TfPreset, PresetCount> read;
    QString why;
    if (!ReadPresetFile(path, &read, &why)) {
        qWarning().noquote() << "Preset file" << path << "refused:" << why;
        if (reason)
            *reason = why;
        return false; // every slot stays empty
    }
    m_presets = std::move(read);
    return true;
}

// Tries the files in order until one can be read. True means the first one was good; after a
// fallback the presets are loaded, the user is told which file was refused and why, and the result
// is still false.
bool TransferFunctionsDialog::LoadFirstSoundPresets(const QStringList& paths)
{
    QStringList refused;
    for (const QString& path : paths) {
        QString why;
        if (LoadPresetFile(path, &why)) {
            if (refused.isEmpty())
                return true;
            const QString used = path == ShippedPresetFilePath() ? tr("the presets shipped with the program")
                                                                 : QDir::toNativeSeparators(path);
            solvane::ShowMessage(parentWidget(), solvane::MessageKind::Warning, tr("Preset File Error"),
                                 tr("The transfer-function presets cannot be used:\n%1\n\nThe views show %2 "
                                    "instead. No preset file is changed until you save presets.")
                                     .arg(refused.join(QLatin1Char('\n')), used));
            return false;
        }
        const QString name = path == ShippedPresetFilePath() ? tr("the shipped presets")
                                                             : QDir::toNativeSeparators(path);
        refused.append(tr("%1: %2").arg(name, why));
    }
    solvane::ShowMessage(parentWidget(), solvane::MessageKind::Warning, tr("Preset File Error"),
                         tr("The transfer-function presets cannot be used:\n%1\n\nThe views show no transfer "
                            "function.")
                             .arg(refused.join(QLatin1Char('\n'))));
    return false;
}

// Writes the slots in the layout that ReadPresetFile expects, empty ones with counts of 0. On
// failure it logs, tells the user and returns false, on which CloseAndSave keeps its modified
// flag.
bool TransferFunctionsDialog::SavePresetFile(const QString& path)
{
    // Written aside and moved into place, so a failed write leaves the
    // previous presets intact.
    QByteArray bytes;
    {
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("Preset"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        for (int i = 0; i < PresetCount; ++i) {
            const TfPreset& p = m_presets[size_t(i)];
            xml.writeEmptyElement(QStringLiteral("Preset"));
            xml.writeAttribute(QStringLiteral("index"), QString::number(i));
            xml.writeAttribute(QStringLiteral("ColorCount"), QString::number(p.colors.size()));
            for (size_t j = 0; j < p.colors.size(); ++j) {
                const TfColorPoint& c = p.colors[j];
                const QString prefix = QStringLiteral("Color_%1_").arg(j);
                xml.writeAttribute(prefix + QLatin1String("cx"), Num(c.cx));
                xml.writeAttribute(prefix + QLatin1String("r"), QString::number(c.r));
                xml.writeAttribute(prefix + QLatin1String("g"), QString::number(c.g));
                xml.writeAttribute(prefix + QLatin1String("b"), QString::number(c.b));
            }
            xml.writeAttribute(QStringLiteral("OpacityCount"), QString::number(p.opacities.size()));
            for (size_t j = 0; j < p.opacities.size(); ++j) {
                const TfOpacityPoint& q = p.opacities[j];
                const QString prefix = QStringLiteral("Opacity_%1_").arg(j);
                xml.writeAttribute(prefix + QLatin1String("cx"), Num(q.cx));
                xml.writeAttribute(prefix + QLatin1String("cy"), Num(q.cy));
                xml.writeAttribute(prefix + QLatin1String("ox"), Num(q.ox));
                xml.writeAttribute(prefix + QLatin1String("oy"), Num(q.oy));
                xml.writeAttribute(prefix + QLatin1String("opacity"), Num(q.opacity));
            }
        }
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    // A path that leads to no file (a link to a share not yet mounted) is
    // the user's to mend: nothing is written in its place.
    const QString unusable = solvane::UnusableAsFile(path);
    QString reason = unusable.isEmpty() ? QString() : tr("%1: %2").arg(QDir::toNativeSeparators(path), unusable);
    if (!unusable.isEmpty() || !solvane::SaveWholeFile(path, bytes, &reason)) {
        qWarning().noquote() << reason;
        solvane::ShowMessage(this, solvane::MessageKind::Warning, tr("File Write Error"),
                             tr("Can not Save File: ") + reason);
        return false;
    }
    return true;
}

// Asks first, then reads the backup into a local array, and touches the presets only when that has
// succeeded.
void TransferFunctionsDialog::ResetPresets()
{
    StyleSheetUI* sheets = g_pViewer ? g_pViewer->GetStyleSheet() : nullptr;
    const QMessageBox::StandardButton answer = solvane::ShowMessage(
        nullptr, solvane::MessageKind::Question, tr("Reset Preset"), tr("Do you want to initialize preset?"),
        sheets ? sheets->GetMessageBoxStyle() : QString());
    if (answer != QMessageBox::Yes)
        return;

    // An unusable backup must not empty the presets: closing would then
    // overwrite the good file with nothing.
    std::array<TfPreset, PresetCount> backup;
    QString why;
    if (!ReadPresetFile(BackupPresetFilePath(), &backup, &why)) {
        solvane::ShowMessage(parentWidget(), solvane::MessageKind::Warning, tr("Preset File Error"),
                             tr("The backup presets cannot be used:\n%1: %2\n\nThe presets were not reset.")
                                 .arg(QDir::toNativeSeparators(BackupPresetFilePath()), why));
        return;
    }
    if (solvaneApp* app = GetApp()) {
        app->m_fRange[0] = float(DefaultRangeLow);
        app->m_fRange[1] = float(DefaultRangeHigh);
    }
    m_presets = std::move(backup);
    // Slot 8 depends on the loaded study, so it is made anew in place of the backup's; without a
    // study it keeps the backup's points.
    BuildDefaultPreset();
    if (g_pViewer) {
        // The sliders go back to the middle before the tables are built, so a shift of the presets
        // set off by their change signals is included.
        if (QSlider* range = g_pViewer->GetRangeSlider())
            range->setValue(50);
        if (MainToolManager* tool = g_pViewer->GetMainToolManager())
            if (tool->m_pTransferSlider)
                tool->m_pTransferSlider->setValue(50);
    }
    BuildTransferTables();
    UpdateTransferTextures();
    // Marks the reset as an edit, so closing writes it to the preset file.
    m_bModified = 1;
}

} // namespace solvaneDialogs
