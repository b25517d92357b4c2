#pragma once

#include <QWidget>

#include "platform/gfx/Math.h"

class CrossSectionWidget;
class CrossSectionView;
class CrossSectionUpdateTarget;

// The cross-section work space: the curve view, the panoramic image and nine
// sections across the curve. Every view tells it what happened; it decides
// which views re-render and keeps the nine sections' zoom and pan in step.
class CrossSectionManager : public QWidget
{
    Q_OBJECT

public:
    // Staged, its panel is built a part at a time (BuildNextPart) and put
    // in its place with the last one.
    explicit CrossSectionManager(QWidget* parent = nullptr, bool staged = false);
    bool BuildNextPart();
    ~CrossSectionManager() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

    // source: 0 panel and tools, 2 curve view, 3 super-panorama, 5 panoramic
    // view (and section key presses), 13..15 sections 0..2; value is not used.
    void UpdateViews(int source, int event, int value);
    void SetCrossSectionZoom(float zoom);
    void SetCrossSectionPanCenter(const gfx::Vec3& delta);
    void ReinitViewDevices();
    void ClearHoverFlags();
    // The capture marks of the work space's views, once the capture tool is let go.
    void ClearCaptureMarks();
    void ResetViewports();
    void ClearAnnotations();
    int GetAnnotationCount();

    void SetAnnotationCursor(QWidget* target);
    void SetMeasureCursor(QWidget* target);
    void SetZoomCursur(QWidget* target);
    void SetCaptureCursor(QWidget* target);
    void SetCaptureCursor() { SetCaptureCursor(this); }
    void ResetCursor(QWidget* target);

    // The nine section views in slot order.
    CrossSectionView* Section(int slot) const;
    CrossSectionWidget* GetCrossSectionWidget() const { return m_pCrossSectionWidget; }

    bool m_bAnnotationMode = false; // consulted by the tool panel; nothing here sets it
    bool m_bCaptureMode = false;    // frame capture armed in this work space
    int m_nAnnotationCount = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent*) override {}
    void paintEvent(QPaintEvent*) override {}

private:
    CrossSectionWidget* m_pCrossSectionWidget = nullptr;
};
