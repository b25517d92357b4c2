/*
 * Lays out a threshold dialog and works out the volume between two HU thresholds from a histogram
 * that is kept until the study changes. The sliders drive the work: a typed value moves its
 * slider, and the slider's slot stores the threshold, hands both to the preview, counts again,
 * redraws and writes the box. Initialize must run before the slots, the text read-outs or the
 * threshold updates are used, since it creates the widgets they reach. A study change drops the
 * histogram; a visible window measures again at once, a hidden one when it is next shown.
 */
#include "Dialogs/VolumeMeasureDialog.h"

#include "Utils/DcmtkVolumeReader.h"
#include "Views/Volume/VolumeMeasureView.h"
#include "solvaneApp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBrowser>

namespace {

const char* const kStyle =
    "QWidget{background-color: rgb(185, 195, 205); font: 75 9pt \"Verdana\"; color: rgb(60, 76, 94);}\n"
    "QCheckBox{width: 16px; height: 17px;}\n"
    "QCheckBox::indicator:unchecked{image: url(:/solvaneViewer/Resources/Setting/Checkbox.png);}\n"
    "QCheckBox::indicator:checked{image: url(:/solvaneViewer/Resources/Setting/Checkbox_Checked.png);}\n"
    "QLineEdit{background-color: #3a3a3a; min-height: 20px; max-height: 20px; color: #bbbbbb; border: 0;}\n"
    "QGroupBox{border: 1px solid rgb(157, 171, 184); border-radius: 5px;}\n"
    "QSlider::groove:horizontal{height: 13px; background-image: url(:solvaneViewer/Resources/Common/Slider_Bg.png);"
    " background-repeat: repeat-x; background-position: left center; margin-left: -0px;}\n"
    "QSlider::handle:horizontal{background-image: url(:solvaneViewer/Resources/Common/Slider_ThumbA.png);"
    " background-repeat: no-repeat; width: 13px; height: 13px;}\n"
    "QSlider::sub-page:horizontal{background-image: url(:solvaneViewer/Resources/Common/Slider_Sub_Bg.png);"
    " background-repeat: repeat-x; background-position: left center;}\n";

QString ThresholdText(float v)
{
    // Whole numbers in the threshold range print without a decimal part, so 700.0f gives "700".
    return QStringLiteral("%1").arg(double(v), 0, 'g', -1, QLatin1Char(' '));
}

// Thresholds in HU; the counts and the preview work on the texture scale.
constexpr int kTextureOffset = 1024;
// With the offset added, the range from -1024 to 5000 becomes 0 to 6024 on the texture scale, so
// no threshold turns negative there.
constexpr int kLowest = -1024;
constexpr int kHighest = 5000;

// The box follows the slider without measuring once more.
void ShowThreshold(QSpinBox* box, float value)
{
    // The box's valueChanged is connected to the slider, so an unblocked setValue would send the
    // value back to where it came from.
    const QSignalBlocker quiet(box);
    box->setValue(int(value));
}

} // namespace

VolumeMeasureDialog::VolumeMeasureDialog(QWidget* parent)
    : QDialog(parent)
{
    // Made without a parent; Initialize puts it into the holder's layout, which gives it one.
    m_pView = new VolumeMeasureView();
}

VolumeMeasureDialog::~VolumeMeasureDialog()
{
    // Covers a dialog that was never initialized. When the view already sits in the holder,
    // deleting it here detaches it first, so the holder does not delete it a second time.
    delete m_pView;
    m_pView = nullptr;
}

// Call it once, because each call creates a new set of widgets and connections.
bool VolumeMeasureDialog::Initialize()
{
    setObjectName(QStringLiteral("VolumeMeasureDialog"));
    setWindowTitle(tr("Volume Measure"));
    resize(869, 528);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto label = [this](const char* name, const QRect& g, const QString& text) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(g);
        l->setText(text);
        return l;
    };
    auto browser = [this](const char* name, const QRect& g) {
        auto* b = new QTextBrowser(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(g);
        return b;
    };
    m_pVolumeLabel = label("Volume", QRect(30, 30, 56, 12), tr("Volume"));
    m_pViewHolder = new QWidget(this);
    m_pViewHolder->setObjectName(QStringLiteral("VolumeMeasureView"));
    m_pViewHolder->setGeometry(20, 50, 611, 461);
    m_pValueLabel = label("Value", QRect(690, 30, 56, 12), tr("Value"));
    m_pMeasureValueText1 = browser("MeasureValueText1", QRect(690, 50, 111, 31));
    m_pMeasureValueText2 = browser("MeasureValueText2", QRect(690, 120, 111, 31));
    m_pOrLabel = label("label", QRect(740, 94, 56, 12), tr("OR"));
    m_pMm3Label = label("label_2", QRect(810, 60, 56, 12), tr("mm^3"));
    m_pCcLabel = label("label_3", QRect(810, 130, 56, 12), tr("CC"));
    m_pLowerLabel = label("label_4", QRect(643, 200, 101, 16), tr("Lower Threshold"));
    m_pLowerLabel->setStyleSheet(QStringLiteral("font: 75 8pt \"Verdana\";"));
    m_pUpperLabel = label("label_5", QRect(644, 270, 111, 16), tr("Upper Threshold"));
    m_pUpperLabel->setStyleSheet(QStringLiteral("font: 75 8pt \"Verdana\";"));
    // Boxes that show the thresholds with their unit and take a typed value
    // on Enter or when the focus leaves.
    auto thresholdBox = [this](const char* name, const QRect& g) {
        auto* b = new QSpinBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(g);
        // The same limits as the sliders get in InitThresholds, so a typed value is not clipped on
        // its way to the slider.
        b->setRange(kLowest, kHighest);
        b->setSuffix(tr(" HU"));
        // Every change of value leads to a new count and a redraw. With tracking on, typing 1500
        // could do that for 1, 15 and 150 as well.
        b->setKeyboardTracking(false);
        b->setButtonSymbols(QAbstractSpinBox::NoButtons);
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return b;
    };
    m_pLowerThValue = thresholdBox("LowerThValue", QRect(750, 190, 111, 31));
    m_pUpperThValue = thresholdBox("UpperThValue", QRect(746, 261, 111, 31));
    m_pLowerThSlider = new QSlider(Qt::Horizontal, this);
    m_pLowerThSlider->setObjectName(QStringLiteral("LowerThSlider"));
    m_pLowerThSlider->setGeometry(650, 230, 201, 19);
    m_pLowerThSlider->setStyleSheet(QString());
    m_pUpperThSlider = new QSlider(Qt::Horizontal, this);
    m_pUpperThSlider->setObjectName(QStringLiteral("UpperThSlider"));
    m_pUpperThSlider->setGeometry(650, 300, 201, 19);
    m_pUpperThSlider->setStyleSheet(QString());

    auto* layout = new QHBoxLayout(m_pViewHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);

    // Connected before InitThresholds runs, so the start values set there already pass through the
    // slots and measure.
    connect(m_pLowerThSlider, &QSlider::valueChanged, this, &VolumeMeasureDialog::ValueChangedSliderLower);
    connect(m_pUpperThSlider, &QSlider::valueChanged, this, &VolumeMeasureDialog::ValueChangedSliderUpper);
    // A typed value moves its slider, which measures as a drag does.
    connect(m_pLowerThValue, QOverload<int>::of(&QSpinBox::valueChanged), m_pLowerThSlider, &QSlider::setValue);
    connect(m_pUpperThValue, QOverload<int>::of(&QSpinBox::valueChanged), m_pUpperThSlider, &QSlider::setValue);
    m_fLowerThreshold = 700.0f;
    m_fUpperThreshold = 3000.0f;
    InitThresholds();
    PassThresholdsToView();
    return true;
}

void VolumeMeasureDialog::PassThresholdsToView()
{
    // The defaults 700 and 3000 HU become 1724 and 4024. CalcVolume adds the same offset, which
    // keeps the preview and the count on the same voxels. Call this before Render when a threshold
    // has changed.
    m_pView->m_fThreshold[0] = m_fLowerThreshold + float(kTextureOffset);
    m_pView->m_fThreshold[1] = m_fUpperThreshold + float(kTextureOffset);
}

void VolumeMeasureDialog::InitThresholds()
{
    // The ranges come first: a new QSlider runs from 0 to 99 and would clip 700 to 99.
    m_pLowerThSlider->setRange(kLowest, kHighest);
    m_pUpperThSlider->setRange(kLowest, kHighest);
    m_pLowerThSlider->setValue(700);
    m_pUpperThSlider->setValue(3000);
    // Sliders that already stand at 700 and 3000 emit nothing, so the members, texts and volume
    // are also set directly here instead of by the slots alone.
    m_fLowerThreshold = float(m_pLowerThSlider->value());
    m_fUpperThreshold = float(m_pUpperThSlider->value());
    m_strLowerText = ThresholdText(m_fLowerThreshold);
    m_strUpperText = ThresholdText(m_fUpperThreshold);
    PassThresholdsToView();
    ShowThreshold(m_pLowerThValue, m_fLowerThreshold);
    ShowThreshold(m_pUpperThValue, m_fUpperThreshold);
    m_fVolume = CalcVolume();
    ShowVolume();
}

// Multiplies the number of voxels between the thresholds by the size of one voxel. The histogram
// makes a threshold change cheap, as the voxels themselves are read only when it is built.
float VolumeMeasureDialog::CalcVolume()
{
    const DcmtkVolumeReader* reader = DcmtkVolumeReader::GetInstance();
    // Without a volume the result is 0 and the histogram stays invalid, so the first call after a
    // load builds it.
    if (!reader->m_pVolume)
        return 0.0f;
    const solvaneApp* app = GetApp();
    // A missing app or a step below 2 counts as a step of 1, meaning that no voxel is skipped.
    const int step = app && app->m_nSampleStep > 1 ? app->m_nSampleStep : 1;
    // The step and the rescale values go in at build time, so a change to them shows only after
    // the histogram has been marked invalid.
    if (!m_bHistogramValid) {
        m_histogram.Build(reader->m_pVolume.get(), reader->m_nStoredDims, step, reader->m_fRescaleSlope,
                          reader->m_fRescaleIntercept);
        m_bHistogramValid = true;
    }
    float size[3];
    for (int a = 0; a < 3; ++a) {
        size[a] = app ? app->m_volumeInfo.voxelSize[a] : 0.0f;
        // Written as a negation so that a NaN is replaced too, not just zero or a negative size.
        // The spacing is scaled from cm: 0.05 with a step of 2 gives 0.05 * 2 * 10 = 1 mm.
        if (!(size[a] > 0))
            size[a] = reader->m_fSpacing[a] * float(step) * 10.0f; // mm of one sampled voxel
    }
    const std::uint64_t count = m_histogram.CountBetween(int(m_fLowerThreshold) + kTextureOffset,
                                                         int(m_fUpperThreshold) + kTextureOffset);
    // For example, 1000 voxels of 0.5 x 0.5 x 1 mm give 250 mm^3.
    return float(count) * size[0] * size[1] * size[2];
}

void VolumeMeasureDialog::OnStudyChanged()
{
    m_histogram.Clear();
    m_bHistogramValid = false;
    // Before Initialize there are no widgets to refresh, and dropping the counts is enough.
    if (!m_pLowerThSlider)
        return;
    // The first update rebuilds the histogram and the second reuses it; both are called because
    // each refreshes only its own box. After a close the volume shown is 0.
    UpdateLowerThreshold();
    UpdateUpperThreshold();
}

void VolumeMeasureDialog::StudyReplaced()
{
    if (isVisible()) {
        OnStudyChanged();
        return;
    }
    // The cleared flag is what makes showEvent measure later.
    m_histogram.Clear();
    m_bHistogramValid = false;
}

void VolumeMeasureDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_bHistogramValid && m_pLowerThSlider) {
        UpdateLowerThreshold();
        UpdateUpperThreshold();
    }
}

void VolumeMeasureDialog::ShowVolume()
{
    // Both fields are formatted from the one stored volume in mm^3, so they need no separate
    // count.
    m_pMeasureValueText1->setText(solvane::FormatVolumeMm3(m_fVolume));
    m_pMeasureValueText2->setText(solvane::FormatVolumeCc(m_fVolume));
}

// Expects the thresholds to be stored and passed to the view already, because both the count and
// Render read them.
void VolumeMeasureDialog::UpdateLowerThreshold()
{
    m_fVolume = CalcVolume();
    m_strLowerText = ThresholdText(m_fLowerThreshold);
    m_strUpperText = ThresholdText(m_fUpperThreshold);
    m_pView->Render();
    ShowThreshold(m_pLowerThValue, m_fLowerThreshold);
    ShowVolume();
}

void VolumeMeasureDialog::UpdateUpperThreshold()
{
    m_fVolume = CalcVolume();
    m_strLowerText = ThresholdText(m_fLowerThreshold);
    m_strUpperText = ThresholdText(m_fUpperThreshold);
    m_pView->Render();
    ShowThreshold(m_pUpperThValue, m_fUpperThreshold);
    ShowVolume();
}

void VolumeMeasureDialog::ValueChangedSliderLower()
{
    // Stored first, since PassThresholdsToView and the count both read the member and not the
    // slider.
    m_fLowerThreshold = float(m_pLowerThSlider->value());
    PassThresholdsToView();
    UpdateLowerThreshold();
}

void VolumeMeasureDialog::ValueChangedSliderUpper()
{
    m_fUpperThreshold = float(m_pUpperThSlider->value());
    PassThresholdsToView();
    UpdateUpperThreshold();
}

QString VolumeMeasureDialog::VolumeMm3Text() const { return m_pMeasureValueText1->toPlainText(); }
QString VolumeMeasureDialog::VolumeCcText() const { return m_pMeasureValueText2->toPlainText(); }
// The text of a spin box includes its suffix, so this returns "700 HU" and not a bare number.
QString VolumeMeasureDialog::LowerText() const { return m_pLowerThValue->text(); }
QString VolumeMeasureDialog::UpperText() const { return m_pUpperThValue->text(); }
