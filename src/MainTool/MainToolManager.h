#pragma once

#include <QWidget>

class QSlider;

// The tool panel; its tools come with the main-window work. The sliders and
// the states the study open resets stand here already.
class MainToolManager : public QWidget
{
    Q_OBJECT

public:
    explicit MainToolManager(QWidget* parent = nullptr);

    // Mode 1 resets the clipping sliders and planes; modes 0 and 2 apply the
    // pending slider defaults. Both come with the tool-panel work.
    void DefaultSliderValue(int /*mode*/) {}
    void ResetCapturePanel() {}

    QSlider* m_pBrightnessSlider = nullptr;
    QSlider* m_pContrastSlider = nullptr;
    QSlider* m_pTransferSlider = nullptr;
    bool m_bSliderDefaultsPending = false;
    bool m_bClipping = false;
    bool m_bSharpen = false;
    bool m_bSharpenHard = false;

public slots:
    void OnBnClickedPanoramaView() {}
    void OnBnClickedSharpening();
    void OnBnClickedSharpeningHard();
    void ValueChangedBrightness();
    void ValueChangedContrast();
    void ValueChangedTrasfer();
    void ValueChangeRange();

private:
    void RenderCurrentWorkspace();
    void SetSharpenFlags();
};
