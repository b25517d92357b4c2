#pragma once

#include <array>

#include <QDialog>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SpanSlider;

// The crop dialog's form: non-owning pointers to its widgets and layouts.
struct Ui_DicomCropDialog
{
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QWidget* widget_3 = nullptr;
    QFrame* frame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_Axial = nullptr;
    QLabel* label_Saggital = nullptr;
    QLabel* label_Coronal = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* layoutWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_ID = nullptr;
    QLabel* label_Name = nullptr;
    QLabel* label_Age = nullptr;
    QLabel* label_Gender = nullptr;
    QLabel* label_ExamDate = nullptr;
    QLabel* label_Kvp = nullptr;
    QLabel* label_Ma = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Chooses on the axial, coronal and sagittal slices which part of the study
// to keep along each axis, then reads the study again cropped to it. The
// span of each slider is a percentage range (0..99) of its axis; the result
// lands in the application object's crop values.
class DicomCropDialog : public QDialog
{
    Q_OBJECT

public:
    // Narrower spans are widened by 5 at each end until they reach this.
    static constexpr int kMinimumSpan = 20;

    explicit DicomCropDialog(QWidget* parent = nullptr);

    // Borrows the MPR slice views into the frames; before the dialog shows.
    void AttachMPRViews();
    void SetPatientInfo();
    // Re-renders the MPR views and sizes each slider to its view.
    void FitViewFrames();
    // Crop values and sliders back to the whole study.
    void ResetCropRange();

    // The MPR slice views read the sliders' spans while they are borrowed.
    SpanSlider* m_pAxialSlider = nullptr;
    SpanSlider* m_pCoronalSlider = nullptr;
    SpanSlider* m_pSagittalSlider = nullptr;
    QHBoxLayout* m_pAxialLayout = nullptr;
    QHBoxLayout* m_pCoronalLayout = nullptr;
    QHBoxLayout* m_pSagittalLayout = nullptr;
    QWidget* m_pAxialFrame = nullptr;
    QWidget* m_pCoronalFrame = nullptr;
    QWidget* m_pSagittalFrame = nullptr;
    // Whether the open study was read cropped lives in the application
    // object (solvaneApp::m_bVolumeCropped), which the study reader sets.
    Ui_DicomCropDialog ui;

public slots:
    void OnBnClickedOkBtn();
    void OnBnClickedCancelBtn();
    void AxialSliderGetSpanValue(int s, int s2);
    void CoronalSliderGetSpanValue(int s, int s2);
    void SagittalSliderGetSpanValue(int s, int s2);

    // Escape closes like the close button: the views go back, the span is dropped.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Stores a span in crop values first and first + 1, widening it when too narrow.
    void StoreSpan(SpanSlider* slider, int first, int s, int s2);
    // The MPR work space lends its three slice views, which then draw their
    // crop lines and pick no crosshair, and takes them back.
    void LendMprViews();
    void ReturnMprViews();
    // The slice views that sit in the dialog's frames now.
    QList<QWidget*> BorrowedViews() const;
    // Crop values and sliders back to the crop the volume was read with.
    void RestoreCropInForce();

    // The crop values when the dialog opened; only OK makes the sliders' span the crop.
    std::array<float, 6> m_cropInForce{{0, 99, 0, 99, 0, 99}};
    bool m_bCropChosen = false;
};
