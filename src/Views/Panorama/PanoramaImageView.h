#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "Views/Common/SharpenFilter.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/Measure/MeasureEngine.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Math.h"

class PanoramaManager;
class PanoramaWidget;
class PanoramaAxialView;
struct PanoramaCurveState;
namespace gfx {
class Device;
class Effect;
} // namespace gfx

// What the three panorama image views share: the swap chain on the shared
// device, the orthographic camera over an image rectangle, the frame, the
// hover and capture marks, zoom and pan drags, text, the screen filter and
// the capture. A member supplies its camera placement and RenderScene.
class PanoramaImageView : public QWidget
{
    Q_OBJECT

public:
    explicit PanoramaImageView(QWidget* parent);
    ~PanoramaImageView() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    void InitDevice();
    virtual void RenderScene() = 0;

    // A panorama-space point to a window pixel (not rounded); 0.
    int WorldToScreen(const double p[3], float out[2]) const;
    gfx::Vec2 ToScreen(const gfx::Vec3& p) const;
    // The point of the image plane under a window pixel, over rect and corners.
    static gfx::Vec3 ScreenToVolume(const float rect[4], const float pt[2], const gfx::Vec3 corners[4]);
    gfx::Vec3 ImagePointAt(QPoint p) const;
    // What the measuring views (panorama, tangent) lend their measurement engine.
    QRect ImageScreenRect() const;

    void DrawBorder();
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold);
    void CopyBackBuffer();
    void ApplyScreenFilter();
    // Saves the last frame through the capture utility; false when nothing was captured.
    bool CaptureView();
    // A left press while the capture is armed over the view: the capture tool
    // is let go in every work space, then the view is captured. False when
    // nothing was armed here.
    bool CaptureOnPress();
    // What the pointer's place alone sets, for a press with no move before
    // it as for a move: the view in use (activeView), its hover and focus,
    // the capture mark while the capture tool is armed and, with
    // sectionLines, the section lines under it.
    void PointerAt(QPoint p, int activeView, bool sectionLines);
    // Right drag: the view height follows the vertical motion, 1 .. 29.
    void ZoomByDrag(QPoint p);
    static float ZoomStep(float zoom, int prevY, int y, int top, int bottom);
    // Middle drag: the image follows the pointer; false when no pan is held.
    bool SetPanningPoint(QPoint p);
    void BeginPanDrag();

    gfx::SwapChain* SwapChain() const { return m_frame.SwapChain(); }

    // Use counters for the usage log, in the view's own order (m_kCounterKinds).
    static constexpr int kLineProfileCounter = -1; // the kind slot of the line profile
    int m_nUseCount[9] = {};
    // One more of the record kind placed (four-point angles are not counted).
    void CountPlacedRecord(int kind);
    // The counter of the usage log's leaf: arrow, circle, text, distance,
    // three-point angle, rectangle, polygon, lines, line profile.
    int LogCount(int leaf) const;

    // Camera and image.
    gfx::Matrix m_matWVP;
    gfx::Matrix m_matWorld;
    gfx::Matrix m_matView;
    gfx::Matrix m_matProj;
    gfx::Vec3 m_vecEye, m_vecAt, m_vecUp, m_vecDir, m_vecRight;
    gfx::Vec3 m_vecCenterPos; // pan offset
    QRect m_rcView;
    float m_fPow = 10.0f;
    float m_fAmb = 0.1f;
    int m_bLButtonDown = 0, m_bRButtonDown = 0, m_bMButtonDown = 0;
    QPoint m_ptPrev;
    float m_fZoom = 8.0f; // view height, world units
    float m_rcImage[4] = {0, 0, 0, 0};
    gfx::Vec3 m_vecImageCorner[4];
    int m_bHovered = 0;
    int m_bCaptureTarget = 0;

    // The slab height and centre the study load sets are the zoom and pan.
    float& m_fSlabHeight = m_fZoom;
    float& m_fSlabCenterOffset = m_vecCenterPos.y;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Frame steps: a fresh swap chain at the client size, the target cleared
    // and the background drawn; false when there is nothing to draw into.
    bool BeginFrame();
    void EndFrame();
    // Orthographic camera looking along the image normal from distance d.
    void PlaceCamera(const gfx::Vec3& centre, const gfx::Vec3& normal, float tiltDegrees);
    void SetProjection();
    // The corners of the whole image the view opens on: by default the
    // image's own.
    virtual const gfx::Vec3* WholeImageCorners() const { return m_vecImageCorner; }
    void UpdateWVP();
    void SetEffectCamera();
    // Image rectangle in pixels from the projected corners 0 and 2.
    void UpdateImageRect();
    // Position-only geometry through technique "Mesh".
    void DrawMesh(int pass, gfx::PrimitiveType type, int count, const void* vertices, int stride,
                  const gfx::Vec4& colour);
    void DrawPointCircle(const gfx::Vec3& c, float r, int pass, const gfx::Vec4& colour);
    void ClearOtherHoverFlags();

    static bool StudyLoaded();
    static gfx::Device* Device();
    static gfx::Effect* Effect();
    static PanoramaManager* Manager();
    static PanoramaWidget* Panel();
    static PanoramaAxialView* AxialView();
    static bool SharpenOn(bool* hard);

    // The record kind each counter counts, in the view's order.
    const int* m_kCounterKinds = nullptr;

    ViewFrame m_frame{*this};
    SharpenFilter m_sharpen;
    WId m_hWnd = 0;
};

// The panorama image views with measurements of their own (the panorama and
// the tangent slab): the measurement engine over the image, the work space's
// tool state, and what the engine borrows. A member supplies its view code;
// the tangent view's records lie on its section plane (MeasuredCorners), and
// the panorama overrides the region statistics for its curved band.
class PanoramaMeasuringView : public PanoramaImageView, public MeasureViewHost
{
    Q_OBJECT

public:
    PanoramaMeasuringView(QWidget* parent, int viewCode);
    ~PanoramaMeasuringView() override;

    MeasureEngine& Measure() { return m_measure; }
    void ClearAnnotations();
    // The line-profile tool's rubber band, from its first point to the
    // pointer, in the plane the records lie on.
    void DrawLineProfileLine();

    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    using PanoramaImageView::WorldToScreen;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold) override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    // The main window's shortcuts come back once no note of the view is typed into.
    void OnTextEntryEnded() override;
    void OnLineProfileClosed() override;

    int m_bShiftDown = 0;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    // Leaving drops the hover and capture marks.
    void leaveEvent(QEvent* event) override;

    // The panorama manager's tool state, the view's own until it exists.
    WorkspaceTools& Tools();
    // The measurement tools' share of a left press: a point picked, a record
    // or the line profile started (counted for the usage log), a label picked.
    // A note made or picked then holds the keys: the main window's shortcuts
    // (the space toggles full screen) wait until its typing ends.
    void PressMeasureTools(QPoint p);
    // Double click with no tool armed: the view fills the work space, or
    // gives the room back.
    static void ToggleFullScreenUnlessToolArmed();
    // Escape: the work space's views come back to their first framing (false
    // when there is no work space to ask) and an armed tool is let go.
    static bool ResetWorkspaceOnEscape();
    // Every release: the work spaces' cursors back to the arrow and the zoom's
    // magnifier off the panorama manager, whatever button flags are left (a
    // drag that ran off the view has lost them by its release).
    static void ResetCursorsOnRelease();
    // The corners the records lie on: by default the image's.
    virtual const gfx::Vec3* MeasuredCorners() const { return m_vecImageCorner; }
    // Whether a line-profile end must lie on the image: by default anywhere.
    virtual bool ProfileEndsOnImageOnly() const { return false; }

    WorkspaceTools m_ownTools{true};
    MeasureEngine m_measure;
};
