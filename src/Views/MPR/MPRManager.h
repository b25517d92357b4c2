#pragma once

#include <QWidget>

#include "Views/WorkspaceTools.h"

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


private:
    MPRWidget* m_pMPRWidget = nullptr;
};
