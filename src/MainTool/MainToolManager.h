#pragma once

#include <QWidget>

#include "AppMessages.h"

class QSlider;
class QPushButton;

// ---- For the tool-panel work: what the main window calls of the panel ----
// The slide-in groups' tool buttons.
struct ToolGroupButtons
{
    QPushButton* m_pBtnArrow = nullptr;
    QPushButton* m_pBtnCircle = nullptr;
    QPushButton* m_pBtnText = nullptr;
    QPushButton* m_pBtnArea = nullptr;
    QPushButton* m_pBtnPath = nullptr;
    QPushButton* m_pBtnDistance = nullptr;
    QPushButton* m_pBtnAngle = nullptr;
    QPushButton* m_pBtnHU = nullptr;
    QPushButton* m_pBtnLineProfile = nullptr;
};
// ---- end of the tool-panel block ----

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

    // ---- For the tool-panel work: what the main window calls of the panel ----
    ToolGroupButtons* m_pGroupButtons = nullptr;
    // Set by the project save when its dialog was cancelled or closed.
    bool m_bProjectSaveCancelled = false;
    // Set by the project save only once the project file has been written.
    bool m_bProjectSaved = false;
    void ResetToolState() {}
    // ---- end of the tool-panel block ----

public slots:
    void OnBnClickedPanoramaView() {}
    // ---- For the tool-panel work: slots the title bar and shortcuts reach ----
    void OnBnClickedFileOpen() {}
    void OnFileLoad() {}
    void OnBnClickedSetting() {}
    // The project save comes with a later issue; it saves nothing yet.
    void OnFileSave()
    {
        solvane::ShowMessage(nullptr, solvane::MessageKind::Information, tr("Project Save"),
                             tr("Saving a project is not available in this version."));
    }
    void OnBnClickedImplantView() {}
    void OnBnClickedMPRView() {}
    void OnBnClickedLayout3x3() {}
    void OnBnClickedReport() {}
    void OnButtonVolumeSculpture() {}
    void OnCapture() {}
    void OnCaptureFreeArea() {}
    void OnCaptureFrameCapture() {}
    void OnCaptureThumnail() {}
    void OnChkBoxClickedFlip() {}
    void OnAnnotationArrow() {}
    void OnAnnotationCircle() {}
    void OnAnnotationText() {}
    void OnAnnotationPolygon() {}
    void OnAnnotationLines() {}
    void OnAnnotation2Ddistance() {}
    void OnAnnotation3pAngle() {}
    void OnAnnotationRect() {}
    void OnLineProfile() {}
    // ---- end of the tool-panel block ----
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
