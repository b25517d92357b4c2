#pragma once

#include <QWidget>

// The arch curve on an axial slice. The curve, its undo and the section
// frames come with the panorama curve work; until then the curve operations
// leave everything as it is.
class PanoramaAxialView : public QWidget
{
public:
    explicit PanoramaAxialView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    void ResetCurve(bool /*all*/) {}
    void RebuildCurve(bool /*defaultArch*/) {}
    void ComputeSectionFrames() {}

    float m_fSectionHeight = 0.0f;    // cm, the z extent when the curve was built
    float m_fZoomExtent = 0.0f;       // cm
    float m_fSectionWidth = 0.0f;     // cm
    float m_fSectionThickness = 0.0f; // cm
    float m_fSectionInterval = 0.0f;  // cm
    int m_bCurveCreating = 0;         // 1 while the arch curve is being drawn
};
