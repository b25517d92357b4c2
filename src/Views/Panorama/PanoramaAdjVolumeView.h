#pragma once

#include <QWidget>

// The panorama height range. Its drawing and dragging come with the panorama
// work; the study close returns its range to these start values.
class PanoramaAdjVolumeView : public QWidget
{
public:
    explicit PanoramaAdjVolumeView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    float m_fFullHeight = 0.0f; // cm
    float m_fUpperFraction = 1.0f;
    float m_fLowerFraction = 0.0f;
    float m_fUpperLinePos = 0.0f;
    float m_fLowerLinePos = 0.0f;
    float m_fDragExtent = 0.0f;
    int m_nLastCoord[2] = {-1, -1};
};
