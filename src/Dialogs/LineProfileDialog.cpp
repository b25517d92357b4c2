/*
 * Draws a graph of voxel values into a native child widget, through its own swap chain on the
 * application's device. CalcDataValue fills m_fValues with 100 samples along a line,
 * CalcDataValueAll with a 100-bin histogram of the volume, and m_bHistogram tells Render which of
 * the two to draw. A paint rebuilds the line drawer and swap chain before rendering, while a mouse
 * move only renders again with those at hand. Within a frame the grid must come first, because it
 * lays out m_rcGraph, the rectangle in which the curve and the cursor read-out are placed.
 */
#include "Dialogs/LineProfileDialog.h"
#include "Utils/ProgramLog.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Render/VoxelValue.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>

using gfx::Vec2;
using gfx::Vec3;

namespace solvaneDialogs {

namespace {

// Colours are packed alpha first, then red, green and blue; the grid's alpha of 0x64 is 100 of
// 255, fainter than the opaque axes.
constexpr unsigned kTextColor = 0xffe1ffe1;
constexpr unsigned kGridColor = 0x64ffffff;
constexpr unsigned kWhite = 0xffffffff;
constexpr unsigned kCurveColor = 0xffffff00;
// A line pattern is a row of 32 bits: 0xfb has one clear bit in eight, which leaves four short
// gaps per pattern, and all bits set draw an unbroken line.
constexpr quint32 kDashed = 0xfbfbfbfb;
constexpr quint32 kSolid = 0xffffffff;
// The lines include both ends of their axis, so positions are divided by the count less one: eight
// lines enclose seven intervals.
constexpr int kValueLines = 8;    // i = 0..7
constexpr int kDistanceLines = 10; // j = 0..9

// The graph is presented into this widget's own native window; Qt paints nothing there.
class GraphWidget : public QWidget
{
public:
    explicit GraphWidget(QWidget* parent) : QWidget(parent)
    {
        // The swap chain needs a window of this widget's own. Painting on screen together with the
        // null paintEngine below keeps Qt's painting out, and without a system background Qt does
        // not erase the presented picture.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

void LineProfileDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("LineProfileDialog"));
    dialog->resize(754, 291);
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    LineProfileWidget = new GraphWidget(dialog);
    LineProfileWidget->setObjectName(QStringLiteral("LineProfileWidget"));
    LineProfileWidget->setGeometry(QRect(0, 0, 751, 291));
    // Tracking reports moves with no button held. The widget does not handle them, so they pass on
    // to the dialog's mouseMoveEvent; as it sits at 0,0, dialog and graph coordinates agree.
    LineProfileWidget->setMouseTracking(true);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void LineProfileDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("LineProfileDialog", "Line Profile"));
}

LineProfileDialog::LineProfileDialog(QWidget* parent) : QDialog(parent)
{
    m_ui.setupUi(this);
    m_pGraphWidget = m_ui.LineProfileWidget;
    setAttribute(Qt::WA_PaintOnScreen);
    setMouseTracking(true);
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Defined here, where the graphics headers are included: the dialog's header only forward-declares
// LineDrawer and SwapChain, and unique_ptr needs the complete types to delete them.
LineProfileDialog::~LineProfileDialog() = default;

void LineProfileDialog::InitDevice()
{
    // Asking for the id makes Qt create the native window; before that, windowHandle() can be
    // null.
    m_pGraphWidget->winId();
    m_hWnd = m_pGraphWidget->windowHandle();
    // Built from corner points, the rectangle has right() and bottom() equal to the second point:
    // 751 and 291 for the widget's size set in setupUi. These two become the swap chain's size.
    m_rcClient = QRect(QPoint(0, 0), QPoint(m_pGraphWidget->width(), m_pGraphWidget->height()));
    // Both are dropped before the device is checked, so without a device they stay null and Render
    // returns early instead of drawing with objects from an earlier call.
    m_pLine.reset();
    m_pSwapChain.reset();
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    m_pLine = std::make_unique<gfx::LineDrawer>(app->m_pDevice.get());
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(kSolid);
    if (m_hWnd && m_rcClient.right() > 0 && m_rcClient.bottom() > 0)
        m_pSwapChain = app->m_pDevice->createAdditionalSwapChain(m_hWnd, m_rcClient.right(), m_rcClient.bottom());
}

// On failure it returns false and leaves *value untouched, so the caller has to supply the
// substitute.
bool LineProfileDialog::SampleAt(const Vec3& voxel, float* value) const
{
    const solvaneApp* app = GetApp();
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    const VData* data = reader->m_pVolume.get();
    if (!app || !data)
        return false;
    const int step = std::max(app->m_nSampleStep, 1);
    const int* dims = reader->m_nStoredDims;
    // The stored dimensions must be positive and must not promise more voxels than the buffer
    // holds, or the index below could run past its end.
    if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0
        || std::size_t(dims[0]) * std::size_t(dims[1]) * std::size_t(dims[2]) > data->GetCount())
        return false;
    // Sampled-grid coordinates, truncated, onto the stored grid and inside it.
    const float c[3] = {voxel.x, voxel.y, voxel.z};
    long long s[3];
    for (int a = 0; a < 3; ++a) {
        // NaN and infinity become 0, and the limit of 1e9 keeps the integer cast defined. With a
        // step of 2 and 512 voxels on the axis, 10.7 becomes 10 and then 20, while 300 becomes 600
        // and is held at 511.
        const float f = std::isfinite(c[a]) ? std::clamp(c[a], -1.0e9f, 1.0e9f) : 0.0f;
        s[a] = std::clamp<long long>(static_cast<long long>(f) * step, 0, dims[a] - 1);
    }
    // x runs fastest, then y, then z: with 512 by 512 slices, voxel (20, 3, 1) has the index 20 +
    // 512 * (3 + 512) = 263700.
    const long long index = s[0] + dims[0] * (s[1] + static_cast<long long>(dims[1]) * s[2]);
    const float t = TextureValue(data->GetVoxel(int(index)), app->m_volumeInfo.rescaleSlope,
                                 app->m_volumeInfo.rescaleIntercept);
    // Shown as Hounsfield units: the texture's scale less its 1024 shift.
    *value = std::trunc(t) - 1024.0f;
    return true;
}

void LineProfileDialog::CalcDataValue()
{
    // Starting from the opposite extremes lets the first sample set both limits.
    m_fMin = FLT_MAX;
    m_fMax = -FLT_MAX;
    for (int k = 0; k < kSamples; ++k) {
        const float t = float(k) / float(kSamples - 1);
        // The bent path counts only when it has exactly kSamples points. With any other size the
        // samples lie evenly on the straight line, the first on m_vStart (t = 0) and the last on
        // m_vEnd (t = 99/99).
        const Vec3 p = m_vecPathVoxels.size() == size_t(kSamples)
                           ? m_vecPathVoxels[size_t(k)]
                           : Vec3(m_vStart.x + (m_vEnd.x - m_vStart.x) * t, m_vStart.y + (m_vEnd.y - m_vStart.y) * t,
                                  m_vStart.z + (m_vEnd.z - m_vStart.z) * t);
        float v = 0;
        // An unreadable sample is plotted as 0 and also takes part in the minimum and maximum.
        if (!SampleAt(p, &v))
            v = 0;
        m_fValues[k] = v;
        m_fMin = std::min(m_fMin, v);
        m_fMax = std::max(m_fMax, v);
    }
    m_bHistogram = 0;
}

// Goes over the volume twice, since the width of a bin is known only once the first pass has found
// the smallest and largest value. Both passes must visit the same voxels: a step of 2 takes every
// second one along each axis.
void LineProfileDialog::CalcDataValueAll()
{
    const solvaneApp* app = GetApp();
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    const VData* data = reader->m_pVolume.get();
    std::fill(std::begin(m_fValues), std::end(m_fValues), 0.0f);
    m_fMin = FLT_MAX;
    m_fMax = -FLT_MAX;
    if (!app || !data)
        return;
    const int step = std::max(app->m_nSampleStep, 1);
    const int* dims = reader->m_nStoredDims;
    if (std::size_t(std::max(dims[0], 0)) * std::size_t(std::max(dims[1], 0)) * std::size_t(std::max(dims[2], 0))
        > data->GetCount())
        return;
    auto valueAt = [&](int x, int y, int z) {
        const long long index = x + dims[0] * (y + static_cast<long long>(dims[1]) * z);
        return std::trunc(TextureValue(data->GetVoxel(int(index)), app->m_volumeInfo.rescaleSlope,
                                       app->m_volumeInfo.rescaleIntercept));
    };
    for (int z = 0; z < dims[2]; z += step)
        for (int y = 0; y < dims[1]; y += step)
            for (int x = 0; x < dims[0]; x += step) {
                const float v = valueAt(x, y, z);
                m_fMin = std::min(m_fMin, v);
                m_fMax = std::max(m_fMax, v);
            }
    const float range = m_fMax - m_fMin;
    for (int z = 0; z < dims[2]; z += step)
        for (int y = 0; y < dims[1]; y += step)
            for (int x = 0; x < dims[0]; x += step) {
                const float v = valueAt(x, y, z);
                // A bin is a hundredth of the range wide. From 0 to 3000 that is 30, so 1500 falls
                // in bin 50; the maximum itself gives 100 and is clamped into the last bin, 99. A
                // volume of one single value goes wholly into bin 0.
                int bin = range > 0 ? int((v - m_fMin) / (range * 0.01f)) : 0;
                bin = std::clamp(bin, 0, kSamples - 1);
                m_fValues[bin] += 1.0f;
            }
    // Logs the upper edge of each bin with its count.
    for (int i = 0; i < kSamples; ++i)
        qCDebug(lcProgram) << "histogram bin" << m_fMin + range * 0.01f * float(i + 1) << m_fValues[i];
    m_bHistogram = 1;
}

void LineProfileDialog::Render()
{
    solvaneApp* app = GetApp();
    // Nothing is drawn until InitDevice has produced both the swap chain and the line drawer.
    if (!m_pSwapChain || !m_pLine || !app || !app->m_pDevice)
        return;
    gfx::Device& dev = *app->m_pDevice;
    gfx::Surface* back = m_pSwapChain->getBackBuffer(0);
    // The device belongs to the application, and this target is not put back afterwards.
    dev.setRenderTarget(0, back);
    dev.clear(0xff000000, 1.0f);
    dev.setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    dev.beginScene();
    SetGraphMatrices();
    if (m_bHistogram) {
        DrawHistogramGraph();
        DrawHistogramCurve();
    } else {
        DrawProfileGraph();
        DrawProfileCurve();
    }
    DrawCursorReadout();
    dev.endScene();
    m_pSwapChain->present();
}

void LineProfileDialog::SetGraphMatrices()
{
    gfx::Effect* fx = GetApp()->m_pResources.effect(ResourceTable::GeneralEffect);
    if (!fx)
        return;
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    const gfx::Matrix identity = gfx::MatrixIdentity();
    fx->setMatrix("matWorld", identity);
    fx->setMatrix("matView", identity);
    fx->setMatrix("matProj", identity);
    // Moves the centre of the client area to the origin, then scales by 2/w and 2/h, so that x = 0
    // lands on -1 and x = w on 1.
    fx->setMatrix("matViewProj", gfx::MatrixTranslation(-w / 2, -h / 2, 0) * gfx::MatrixScaling(2 / w, 2 / h, 1));
}

void LineProfileDialog::DrawLine(float x0, float y0, float x1, float y1, unsigned argb)
{
    const Vec2 pts[2] = {Vec2(x0, y0), Vec2(x1, y1)};
    // Width, pattern and antialiasing are whatever the caller last set on m_pLine; these settings
    // carry over from one draw to the next.
    m_pLine->draw(pts, 2, argb);
}

void LineProfileDialog::DrawTextLabel(const QString& text, int left, int top, int right, int bottom, unsigned format)
{
    gfx::Font* font = GetApp()->m_pResources.font(ResourceTable::LargeFont);
    if (!font)
        return;
    gfx::Rect rc{left, top, right, bottom};
    // The first call only measures, DT_CALCRECT fitting rc to the text; the second draws into the
    // fitted rectangle.
    font->drawText(text, &rc, format | gfx::DT_CALCRECT, kTextColor);
    font->drawText(text, &rc, format, kTextColor);
}

std::pair<float, float> LineProfileDialog::ValueAxis(float low, float high)
{
    // One unit between neighbouring lines at least, or two labels read alike.
    if (!(high - low < float(kValueLines - 1)))
        return {low, high};
    constexpr float kStep = 10.0f;
    // Two equal limits of 43 give a middle of 40 and an axis from 0 to 70. Values less than 7
    // apart lie within 3.5 of their mean, and rounding moves the middle by 5 at most, so they stay
    // well inside the axis.
    const float middle = std::round((low + high) / 2 / kStep) * kStep;
    const float bottom = middle - 4 * kStep;
    return {bottom, bottom + float(kValueLines - 1) * kStep};
}

// Frame, dashed grid and labels; the value axis runs from its top at the top
// to its bottom.
void LineProfileDialog::DrawGrid(bool histogram)
{
    // The corners run clockwise from the top left. In a client area of 751 by 291 they are
    // (50,30), (701,30), (701,261) and (50,261); the margins hold the labels.
    const QPoint p0(m_rcClient.left() + 50, m_rcClient.top() + 30);
    const QPoint p1(m_rcClient.right() - 50, m_rcClient.top() + 30);
    const QPoint p2(m_rcClient.right() - 50, m_rcClient.bottom() - 30);
    const QPoint p3(m_rcClient.left() + 50, m_rcClient.bottom() - 30);
    m_rcGraph = QRect(QPoint(p0.x(), p0.y()), QPoint(p1.x(), p2.y()));

    m_pLine->setWidth(1.0f);
    m_pLine->setPatternScale(1.0f);
    m_pLine->setAntialias(false);
    const std::pair<float, float> axis = histogram ? std::make_pair(m_fMin, m_fMax) : ValueAxis(m_fMin, m_fMax);
    for (int i = 0; i < kValueLines; ++i) {
        const float y = float(p0.y()) + float(p3.y() - p0.y()) * float(i) / float(kValueLines - 1);
        m_pLine->setPattern(kDashed);
        DrawLine(float(p0.x()), y, float(p1.x()), y, kGridColor);
        m_pLine->setPattern(kSolid);
        DrawLine(float(p0.x()), y, float(p0.x() - 5), y, kWhite);
        const float value = axis.first + (axis.second - axis.first) * float(kValueLines - 1 - i) / float(kValueLines - 1);
        // Ending short of the tick: a four-digit value below zero ("-1000")
        // is wider than the margin left of the label's start.
        DrawTextLabel(QString("%1").arg(double(value), 0, 'f', 0, QLatin1Char(' ')), p0.x() - 35, int(y - 5),
                      p0.x() - 10, int(y + 5), gfx::DT_RIGHT | gfx::DT_VCENTER);
    }
    for (int j = 0; j < kDistanceLines; ++j) {
        const float x = float(p0.x()) + float(p1.x() - p0.x()) * float(j) / float(kDistanceLines - 1);
        m_pLine->setPattern(kDashed);
        DrawLine(x, float(p0.y()), x, float(p3.y()), kGridColor);
        m_pLine->setPattern(kSolid);
        DrawLine(x, float(p3.y()), x, float(p3.y() + 5), kWhite);
        const QString label = histogram ? QString::number((j + 1) * 100000)
                                        : QString("%1").arg(double(m_fDistance * float(j) / 9.0f * 10.0f), 0, 'f', 1);
        DrawTextLabel(label, int(x - 20), p3.y() + 10, int(x + 20), p3.y() + 25, gfx::DT_CENTER);
    }
    // Right of the axis, clear of the top value's number left of it.
    DrawTextLabel(tr("[H.U.]"), p0.x() + 6, p0.y() - 20, p0.x() + 46, p0.y() - 5, gfx::DT_LEFT);
    DrawTextLabel(histogram ? tr("[Count.]") : tr("[mm]"), p2.x() + 10, p2.y() - 10,
                  p2.x() + 30, p2.y() + 10, gfx::DT_VCENTER);
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(kSolid);
    DrawLine(float(p0.x()), float(p0.y()), float(p3.x()), float(p3.y()), kWhite);
    DrawLine(float(p3.x()), float(p3.y()), float(p2.x()), float(p2.y()), kWhite);
}

void LineProfileDialog::DrawProfileGraph()
{
    DrawGrid(false);
}

void LineProfileDialog::DrawHistogramGraph()
{
    DrawGrid(true);
}

void LineProfileDialog::DrawProfileCurve()
{
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(kSolid);
    m_pLine->setAntialias(true);
    const float left = float(m_rcGraph.left()), right = float(m_rcGraph.right());
    const float top = float(m_rcGraph.top()), bottom = float(m_rcGraph.bottom());
    // This has to be the axis DrawGrid labelled, or the curve would not match its numbers. On an
    // axis from 0 to 70, the value 43 lies 0.614 of the way up from the bottom.
    const std::pair<float, float> axis = ValueAxis(m_fMin, m_fMax);
    const float range = axis.second - axis.first;
    Vec2 pts[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        const float f = range > 0 ? (m_fValues[k] - axis.first) / range : 0.5f;
        pts[k] = Vec2(left + (right - left) * float(k) / float(kSamples - 1), bottom - (bottom - top) * f);
    }
    m_pLine->draw(pts, kSamples, kCurveColor);
}

void LineProfileDialog::DrawHistogramCurve()
{
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(kSolid);
    m_pLine->setAntialias(true);
    const float left = float(m_rcGraph.left()), right = float(m_rcGraph.right());
    const float top = float(m_rcGraph.top()), bottom = float(m_rcGraph.bottom());
    Vec2 pts[kSamples];
    // The graph lies on its side: bins climb from the bottom edge to the top, and their counts
    // extend to the right.
    for (int i = 0; i < kSamples; ++i)
        pts[i] = Vec2(left + (right - left) * m_fValues[i] * 0.00001f,
                      bottom - (bottom - top) * float(i) / float(kSamples - 1));
    m_pLine->draw(pts, kSamples, kCurveColor);
}

void LineProfileDialog::DrawCursorReadout()
{
    if (!m_rcGraph.contains(m_ptMouse))
        return;
    const float mx = float(m_ptMouse.x()), my = float(m_ptMouse.y());
    m_pLine->setWidth(1.0f);
    // DrawGrid sets the pattern scale back to 1 on the next frame.
    m_pLine->setPatternScale(0.3f);
    m_pLine->setPattern(kDashed);
    m_pLine->setAntialias(false);
    DrawLine(float(m_rcGraph.left()), my, float(m_rcGraph.right()), my, 0xffff0000);
    DrawLine(mx, float(m_rcGraph.top()), mx, float(m_rcGraph.bottom()), 0xffff0000);

    // 361 points, so that the last repeats the first and closes the circle.
    Vec2 circle[361];
    for (int d = 0; d <= 360; ++d)
        circle[d] = Vec2(mx + 3 * std::sin(DegToRad(float(d))), my + 3 * std::cos(DegToRad(float(d))));
    m_pLine->setPattern(kSolid);
    m_pLine->setAntialias(true);
    m_pLine->draw(circle, 361, 0xff00ff00);

    // The read-out converts the mouse position itself through the axes; it does not look up the
    // curve. With the graph from y = 30 to 261 and an axis from 0 to 70, a mouse at y = 63 is 1/7
    // down and reads 60.
    const float fx = (mx - float(m_rcGraph.left())) / float(m_rcGraph.right() - m_rcGraph.left());
    const float fy = (my - float(m_rcGraph.top())) / float(m_rcGraph.bottom() - m_rcGraph.top());
    const float dist = fx * m_fDistance * 10;
    const std::pair<float, float> axis = m_bHistogram ? std::make_pair(m_fMin, m_fMax) : ValueAxis(m_fMin, m_fMax);
    const float value = axis.first + (axis.second - axis.first) * (1 - fy);
    DrawTextLabel(tr("Dis : %1, H.U. : %2").arg(double(dist), 0, 'f', 1).arg(double(value), 0, 'f', 1),
                  m_ptMouse.x() + 5, m_ptMouse.y(), m_ptMouse.x() + 50, m_ptMouse.y() + 20,
                  gfx::DT_LEFT | gfx::DT_TOP);
}

void LineProfileDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_ptMouse = event->pos();
    Render();
}

void LineProfileDialog::paintEvent(QPaintEvent*)
{
    InitDevice();
    Render();
}

void LineProfileDialog::resizeEvent(QResizeEvent*)
{
    // Dropped before the checks, so if one of them fails Render draws nothing until the next paint
    // calls InitDevice. Before the first paint m_rcClient is still empty and the method stops
    // there.
    m_pSwapChain.reset();
    solvaneApp* app = GetApp();
    if (m_rcClient.width() == 0 || m_rcClient.height() == 0 || !app || !app->m_pDevice || !m_hWnd)
        return;
    m_pSwapChain = app->m_pDevice->createAdditionalSwapChain(m_hWnd, m_rcClient.right(), m_rcClient.bottom());
}

void LineProfileDialog::closeEvent(QCloseEvent* event)
{
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = 0;
    QDialog::closeEvent(event);
}

} // namespace solvaneDialogs
