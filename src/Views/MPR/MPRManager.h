#pragma once

#include <QWidget>

class MPRWidget;

// The MPR work space: its panel and the linked axial, coronal, sagittal and
// volume views. The work space's views come with the MPR work.
class MPRManager : public QWidget
{
    Q_OBJECT

public:
    explicit MPRManager(QWidget* parent = nullptr);

    // Re-renders the MPR views a change concerns; (0, 0, 0) all of them.
    void RefreshViews(int source, int change, int value) { (void)source; (void)change; (void)value; }
    void ReinitViewDevices() {}
    void ClearAnnotations() {}
    void ResetViewports() {}

    MPRWidget* GetMPRWidget() const { return m_pMPRWidget; }

    bool m_bSharpen = false;
    bool m_bSharpenHard = false;

    // Tool state the tool panel arms and the views read.
    bool m_bAnnotationMode = false;
    bool m_bDrawing = false;
    bool m_bLineProfile = false;
    bool m_b3DDistance = false;
    bool m_b3DAngle = false;
    bool m_bSculpture = false;
    bool m_bFrameCapture = false;
    int m_nToolKind = 0;
    int m_nClipAxial = 100;
    int m_nClipSagittal = 100;
    int m_nClipCoronal = 100;

    void SetToolDistance() { ArmTool(8); }
    void SetToolArrow() { ArmTool(0); }
    void SetToolCircle() { ArmTool(2); }
    void SetToolRect() { ArmTool(1); }
    void SetToolPolygon() { ArmTool(3); }
    void SetToolLines() { ArmTool(4); }
    void SetToolAngle3Point() { ArmTool(5); }
    void SetToolText() { ArmTool(7); }
    void SetToolLineProfile();
    void SetToolVolumeSculpture();
    // Cursors of the work space's views; the views come with their own work.
    void SetMeasureCursor() {}
    void SetAnnotationCursor() {}
    void SetCaptureCursor() {}
    void ResetCursors() {}

private:
    void ArmTool(int kind);
    MPRWidget* m_pMPRWidget = nullptr;
};
