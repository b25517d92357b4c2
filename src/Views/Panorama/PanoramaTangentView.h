#pragma once

#include "Views/MeasureEngine.h"
#include "Views/Panorama/PanoramaImageView.h"
#include "Views/WorkspaceTools.h"

// The slab tangent to the arch curve at the centre cross-section, with the
// nerve canals through it and its own measurements.
class PanoramaTangentView : public PanoramaImageView, public MeasureViewHost
{
    Q_OBJECT

public:
    explicit PanoramaTangentView(QWidget* parent = nullptr);
    ~PanoramaTangentView() override;

    void RenderScene() override;
    void SetEffectMatrices();
    void SetCameraFromSection();
    void DrawSlabImage();
    // Nerve canals, fixtures and abutments are cut to a thin slab about the plane.
    void SetSlabClipPlanes();
    void DrawNerveCanals();
    void DrawFixtures();
    void DrawAbutments();
    void DrawMiniAxis();
    void ResetViewport();
    void ClearAnnotations();
    static bool IsLeftOfLine(const gfx::Vec2& a, const gfx::Vec2& b, const gfx::Vec2& p);

    MeasureEngine& Measure() { return m_measure; }
    gfx::Vec3 ScreenToWorld(float x, float y) const override;
    QPointF WorldToScreen(const gfx::Vec3& world) const override;
    using PanoramaImageView::WorldToScreen;
    QRect SliceScreenRect() const override;
    void GetSliceCorners(gfx::Vec3 corners[4]) const override;
    void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold) override;
    int LabelLineHeight() const override;
    bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) override;
    void OnMeasureToolFinished(bool resetPanel) override;
    void OnTextEntryEnded() override {}
    void OnLineProfileClosed() override;

    // Left press: selects the stored canal whose tube is under the pointer.
    void PickNerveCanal(QPoint p);
    // Left press: switches every application marker whose 20-pixel box holds p.
    void ToggleMarker(QPoint p);

    gfx::Vec3 m_vecPlaneCorner[4];
    int m_bShiftDown = 0;
    float m_fSectionOffset = 0.0f; // along the section line, wheel steps of 0.05

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WorkspaceTools& Tools();
    void NotifyManager(int event, int value);
    void DrawPartMesh(const std::vector<MeshVertex>& mesh, const gfx::Matrix& world);

    WorkspaceTools m_ownTools{true};
    MeasureEngine m_measure;
};
