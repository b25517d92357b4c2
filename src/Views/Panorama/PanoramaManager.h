#pragma once

#include <QWidget>

#include <vector>

class PanoramaWidget;

// The panorama work space. Its curve, views and implant placement come with
// the panorama work.
class PanoramaManager : public QWidget
{
    Q_OBJECT

public:
    explicit PanoramaManager(QWidget* parent = nullptr);

    // Re-renders the panorama work-space views an event concerns; (0, 0, 0) all.
    void UpdateViews(int source, int event, int value) { (void)source; (void)event; (void)value; }
    void ReinitViewDevices() {}
    void ClearAnnotations() {}
    void ResetViewports() {}
    void EraseUndoRecords(int index, int history) { (void)index; (void)history; }
    // ---- What the main window reaches (main-window work) ----
    void SyncToothNumber() {}
    void Undo() {}
    void Redo() {}
    // ---- end of the main-window block ----

    PanoramaWidget* GetPanoramaWidget() const { return m_pPanoramaWidget; }

    bool m_b2D3D = false;
    bool m_bClipping = false;
    std::vector<bool> m_vecToothImplanted; // one per tooth position
    bool m_bSharpen = false;
    bool m_bSharpenHard = false;
    bool m_bClipFlip = false;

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

    // ---- pie menu ----
    bool m_bCreateNerve = false; // a nerve canal is being drawn
    // ---- end of the pie menu block ----

private:
    void ArmTool(int kind);
    PanoramaWidget* m_pPanoramaWidget = nullptr;
};
