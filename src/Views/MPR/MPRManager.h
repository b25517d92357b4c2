#pragma once

#include <QPoint>
#include <QWidget>

#include "Views/WorkspaceTools.h"
#include "platform/gfx/Math.h"

class MPRWidget;

// The MPR work space: its panel and the linked axial, coronal, sagittal and
// volume views. The work space's views come with the MPR work.
class MPRManager : public QWidget, public WorkspaceTools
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

    // ---- what the slice views use; the manager's own work fills these in ----
    // Hover test of the other planes' lines under the cursor of a slice view.
    void PickCrosshairLine(int source, QPoint p) { (void)source; (void)p; }
    void SetZoomCursur() {}
    void SetPanningCursor() {}
    // Mean, volume, minimum, maximum and deviation of the values over a
    // rectangle of four world corners; until then it leaves them untouched.
    void ComputePlaneStatistics(float* mean, float* volume, float* minimum, float* maximum, float* deviation,
                                const gfx::Vec3* corners)
    {
        (void)mean; (void)volume; (void)minimum; (void)maximum; (void)deviation; (void)corners;
    }
    bool m_bCrosshairHit = false;    // the cursor is on at least one of the other planes' lines
    bool m_bCrosshairCentre = false; // the cursor is on the crossing of both lines
    int m_nCrosshairHover = 2;       // 0 crossing, 1 one line, 2 none
    // ---- end of the slice-view block ----


private:
    MPRWidget* m_pMPRWidget = nullptr;
};
