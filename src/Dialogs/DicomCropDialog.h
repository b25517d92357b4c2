#pragma once

#include <QDialog>

class SpanSlider;

// The study crop dialog with its three range sliders; the settings-dialog
// work builds it. Until then it is never shown.
class DicomCropDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DicomCropDialog(QWidget* parent = nullptr);

    // The axial, coronal and sagittal crop ranges (0 to 99); the MPR slice
    // views draw them while the dialog holds them. Null until the dialog is built.
    SpanSlider* m_pAxialSpanSlider = nullptr;
    SpanSlider* m_pCoronalSpanSlider = nullptr;
    SpanSlider* m_pSagittalSpanSlider = nullptr;
};
