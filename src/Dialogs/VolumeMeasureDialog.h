#pragma once

#include <QDialog>
#include <QString>

#include "Views/Render/VolumeHistogram.h"

class QLabel;
class QSlider;
class QSpinBox;
class QTextBrowser;
class VolumeMeasureView;

// Measures the volume of the study between two density thresholds in HU,
// the unit every other read-out of the program shows, with a turnable
// preview. A threshold is set with its slider or typed into its box. One
// window for the run, closed by its title bar's button; a study load or
// close refreshes it.
class VolumeMeasureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VolumeMeasureDialog(QWidget* parent = nullptr);
    ~VolumeMeasureDialog() override;

    bool Initialize();
    void InitThresholds();
    void UpdateLowerThreshold();
    void UpdateUpperThreshold();
    // Volume in mm^3 of the voxels strictly between the thresholds.
    float CalcVolume();
    // The study changed (loaded or closed): counts are taken anew.
    void OnStudyChanged();
    // The same, for the study's load and close: a hidden window only lets
    // its counts go; it measures when it is next shown.
    void StudyReplaced();

    VolumeMeasureView* View() const { return m_pView; }
    QSlider* LowerSlider() const { return m_pLowerThSlider; }
    QSlider* UpperSlider() const { return m_pUpperThSlider; }
    QSpinBox* LowerBox() const { return m_pLowerThValue; }
    QSpinBox* UpperBox() const { return m_pUpperThValue; }
    QString VolumeMm3Text() const;
    QString VolumeCcText() const;
    QString LowerText() const;
    QString UpperText() const;

public slots:
    void ValueChangedSliderLower();
    void ValueChangedSliderUpper();

protected:
    // A window shown with the counts of no study measures first.
    void showEvent(QShowEvent* event) override;

private:
    void ShowVolume();
    // The view draws on the texture scale (HU + 1024).
    void PassThresholdsToView();

    VolumeMeasureView* m_pView = nullptr;
    QLabel* m_pVolumeLabel = nullptr;
    QWidget* m_pViewHolder = nullptr;
    QLabel* m_pValueLabel = nullptr;
    QTextBrowser* m_pMeasureValueText1 = nullptr;
    QTextBrowser* m_pMeasureValueText2 = nullptr;
    QLabel* m_pOrLabel = nullptr;
    QLabel* m_pMm3Label = nullptr;
    QLabel* m_pCcLabel = nullptr;
    QLabel* m_pLowerLabel = nullptr;
    QLabel* m_pUpperLabel = nullptr;
    QSpinBox* m_pLowerThValue = nullptr;
    QSpinBox* m_pUpperThValue = nullptr;
    QSlider* m_pLowerThSlider = nullptr;
    QSlider* m_pUpperThSlider = nullptr;
    float m_fLowerThreshold = 700.0f;
    float m_fUpperThreshold = 3000.0f;
    float m_fVolume = 0.0f;
    QString m_strUpperText;
    QString m_strLowerText;
    solvane::VolumeHistogram m_histogram;
    bool m_bHistogramValid = false;
};
