#pragma once

#include <QWidget>

class CrossSectionWidget;

// The cross-section work space; its views come with the cross-section work.
class CrossSectionManager : public QWidget
{
    Q_OBJECT

public:
    explicit CrossSectionManager(QWidget* parent = nullptr);

    void UpdateViews(int source, int event, int value) { (void)source; (void)event; (void)value; }
    void ReinitViewDevices() {}
    void ClearAnnotations() {}
    void ResetViewports() {}

    bool m_bAnnotationMode = false;
    bool m_bCaptureMode = false;
    // Cursors of the work space's views; the views come with their own work.
    void SetMeasureCursor(QWidget* /*target*/) {}
    void SetAnnotationCursor(QWidget* /*target*/) {}
    void SetCaptureCursor() {}
    void ResetCursor(QWidget* /*target*/) {}

    CrossSectionWidget* GetCrossSectionWidget() const { return m_pCrossSectionWidget; }

private:
    CrossSectionWidget* m_pCrossSectionWidget = nullptr;
};
