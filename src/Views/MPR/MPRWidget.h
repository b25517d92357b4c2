#pragma once

#include <QWidget>

class QComboBox;
class QSlider;
class MPRAxialView;
class MPRCoronalView;
class MPRSagittalView;
class MPRVolumeView;

// The MPR work-space panel with its four views. The slice-information panel
// and its combo come with the MPR work; until then those operations change
// nothing.
class MPRWidget : public QWidget
{
public:
    explicit MPRWidget(QWidget* parent = nullptr);

    void ShowSliceInfoPanel() {}
    void FillSliceThicknessCombo() {}
    // Full-screen code 13 to 16 (main-window work); the MPR work fills it in.
    void ToggleFullScreenView(int /*code*/) {}

    MPRAxialView* GetAxialView() const { return m_pAxialView; }
    MPRCoronalView* GetCoronalView() const { return m_pCoronalView; }
    MPRSagittalView* GetSagittalView() const { return m_pSagittalView; }
    MPRVolumeView* GetVolumeView() const { return m_pVolumeView; }

    // Shows or hides the MPR axis lines; comes with the MPR work.
    void OnBnClickedMprAxisOnOff() {}

    // The views call it when the cursor comes into them; nothing to do.
    void NotifyViewChanged(int kind, int view) { (void)kind; (void)view; }
    bool m_bAxisHidden = false; // the slice views neither draw nor pick the plane lines

    QComboBox* m_pSliceThicknessCombo = nullptr;
    QSlider* m_pClipSlider[3] = {nullptr, nullptr, nullptr}; // axial, sagittal, coronal

private:
    MPRAxialView* m_pAxialView = nullptr;
    MPRCoronalView* m_pCoronalView = nullptr;
    MPRSagittalView* m_pSagittalView = nullptr;
    MPRVolumeView* m_pVolumeView = nullptr;
};
