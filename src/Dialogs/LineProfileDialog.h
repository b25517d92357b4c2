#pragma once

#include "platform/gfx/Math.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QWindow;
namespace gfx {
class LineDrawer;
class SwapChain;
} // namespace gfx

// Degrees to radians in single precision.
inline float DegToRad(float degrees)
{
    return degrees * 0.017453292f;
}

namespace solvaneDialogs {

// The dialog's one child: the widget the graph is drawn into.
class LineProfileDialogForm
{
public:
    QWidget* LineProfileWidget = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// The Hounsfield profile along a measured line: 100 values between two voxel
// positions drawn as a curve over a grid, with a read-out under the mouse.
// Drawn through its own swap chain on the application's device.
class LineProfileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LineProfileDialog(QWidget* parent = nullptr);
    ~LineProfileDialog() override;

    static constexpr int kSamples = 100;

    void InitDevice();
    void CalcDataValue();
    void CalcDataValueAll();
    void Render();

    QPaintEngine* paintEngine() const override { return nullptr; }

    // The value axis, bottom and top, for values from low to high: the values'
    // own range, unless it is too narrow for its whole-number labels to
    // differ (a flat line); then eight lines ten units apart, the value on
    // the fourth from the bottom, each label its own number.
    static std::pair<float, float> ValueAxis(float low, float high);

    LineProfileDialogForm m_ui;
    std::unique_ptr<gfx::SwapChain> m_pSwapChain;
    std::unique_ptr<gfx::LineDrawer> m_pLine;
    QWidget* m_pGraphWidget = nullptr;
    QWindow* m_hWnd = nullptr;
    gfx::Vec3 m_vStart;
    gfx::Vec3 m_vEnd;
    // The voxel positions of the kSamples samples where the measured line
    // bends through the volume (drawn on the panorama); empty: the straight
    // line from m_vStart to m_vEnd.
    std::vector<gfx::Vec3> m_vecPathVoxels;
    float m_fValues[kSamples] = {};
    float m_fMin = 0;
    float m_fMax = 0;
    float m_fDistance = 0;
    QRect m_rcClient;
    QRect m_rcGraph;
    QPoint m_ptMouse;
    unsigned char m_bHistogram = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetGraphMatrices();
    void DrawProfileGraph();
    void DrawProfileCurve();
    void DrawHistogramGraph();
    void DrawHistogramCurve();
    void DrawGrid(bool histogram);
    void DrawCursorReadout();
    void DrawLine(float x0, float y0, float x1, float y1, unsigned argb);
    void DrawTextLabel(const QString& text, int left, int top, int right, int bottom, unsigned format);
    // The stored value at sampled voxel coordinates, on the volume texture's
    // scale; coordinates are brought onto the stored grid and kept inside it.
    bool SampleAt(const gfx::Vec3& voxel, float* value) const;
};

} // namespace solvaneDialogs
