#pragma once

#include <QPoint>
#include <QWidget>

#include "Views/Common/WorkspaceTools.h"
#include "platform/gfx/Math.h"

class QGridLayout;
class MPRWidget;

// The MPR view that caused a change (first argument of RefreshViews).
enum MprViewCode { MprViewNone = 0, MprViewVolume = 1, MprViewAxial = 2, MprViewCoronal = 3, MprViewSagittal = 4 };

// What happened (second argument of RefreshViews).
enum MprChangeKind {
    MprChangeGeneral = 0,
    MprChangeMove = 1,
    MprChangeWheel = 2,
    MprChangeLeave = 3,
    MprChangePress = 7,
    MprChangeRelease = 8,
    MprChangeDoubleClick = 9,
    MprChangeNothing = 10,
};

// One render the refresh asks for: a slice view, or the volume view's full
// or interactive frame, or its frame while input in a slice view goes on
// (fast frames, the full frame once the input rests).
enum class MprDraw { Axial, Coronal, Sagittal, Volume, VolumeInteractive, VolumeWhileInput };

struct MprDrawPlan
{
    MprDraw steps[4] = {MprDraw::Axial, MprDraw::Axial, MprDraw::Axial, MprDraw::Axial};
    int count = 0;
};

// Which views a change concerns, in drawing order. dragCounter alternates
// the volume view's drag frames; it is advanced by the volume-drag row only.
MprDrawPlan PlanMprRefresh(int source, int change, int value, int& dragCounter);

// The MPR work space as the rest of the program sees it: its panel with the
// four views, the work space's tool state, the crosshair hover test and the
// ROI statistics.
class MPRManager : public QWidget, public WorkspaceTools
{
    Q_OBJECT

public:
    explicit MPRManager(QWidget* parent = nullptr);
    ~MPRManager() override;

    MPRWidget* GetMPRWidget() const { return m_pMPRWidget; }

    // Tool setters not shared with the panorama manager.
    void SetToolAngle4Point();
    void SetTool3DDistance();
    void SetTool3DAngle();

    // Cursor setters (WorkspaceTools declares the shared names; these hide them).
    void SetAnnotationCursor();
    void SetMeasureCursor();
    void Set3DRotationCursor();
    void SetPanningCursor();
    void SetZoomCursur();
    void SetCaptureCursor();
    void SetCrosshairRotateCursor();
    void SetCrosshairMoveCursor();
    void ResetCursors();

    // Asks for a render of each view the change concerns; they draw at the
    // next turn of the event loop, once each. (0, 0, 0) all of them.
    void RefreshViews(int source, int change, int value);
    // Hover test of a slice view's cursor against the other planes' lines.
    void PickCrosshairLine(int source, QPoint point);
    // Mean, minimum, maximum and standard deviation of the values over the
    // rectangle p0 p1 (p2) p3, in the shifted scale of the volume texture,
    // and the sampled volume. False, with every result 0, without a study.
    bool ComputePlaneStatistics(float* mean, float* volume, float* minimum, float* maximum, float* deviation,
                                const gfx::Vec3& p0, const gfx::Vec3& p1, const gfx::Vec3& p2,
                                const gfx::Vec3& p3);

    void ReinitViewDevices();
    void ResetViewports();
    // The capture marks of the work space's views, once the capture tool is let go.
    void ClearCaptureMarks();
    void ClearAnnotations();
    int CountAnnotations();

    QGridLayout* gridLayout = nullptr;
    QWidget* MPRWidgetContainer = nullptr;

    int m_nCrosshairHover = 2;
    bool m_bSharpen = false;
    bool m_bSharpenHard = false;
    bool m_bFlipped = false;
    int m_nAnnotationCount = 0;
    bool m_bFixtureJustAdded = false;
    bool m_bCrosshairHit = false;
    bool m_bCrosshairCentre = false;

protected:
    // Runs one render of the plan; stand-in views in tests record here.
    virtual void DrawMprView(MprDraw draw);

private:
    void SetupForm();
    void SetSliceViewsCursor(const QCursor& cursor, bool volumeArrow);
    void SetAllViewsCursor(const QCursor& cursor);
    // Clears the line-hover flags of the slice views other than the active one.
    void ClearOtherHoverFlags(int activeView);
    QWidget* ActiveSliceView(int activeView) const;

    MPRWidget* m_pMPRWidget = nullptr;
    int m_nVolumeDragCount = 0;
};
