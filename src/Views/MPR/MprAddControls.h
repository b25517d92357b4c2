#pragma once

#include <QWidget>

class MPRWidget;
class StyleSheetUI;

// Builds the MPR panel's floating tool boxes in code: the volume tool box
// (clipping, 2D+3D switches, flip, Add Fixture) and the slice-information
// panel. Each run deletes the box it built before, so a box moves to another
// frame by being built again there. Never shown itself.
class MprAddControls : public QWidget
{
    Q_OBJECT

public:
    explicit MprAddControls(QWidget* parent = nullptr);

    void AddVolumeToolBox(QWidget* frame, MPRWidget* panel);
    void AddSliceInfoPanel(QWidget* frame, MPRWidget* panel);

    StyleSheetUI* m_pStyleSheetUI = nullptr;
};
