// The study crop dialog: its three span sliders, the crop values they hand
// over and the reload its OK runs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "App/StudyFixture.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"

namespace {

using studytest::StudyEnv;

// Gives each test its own study environment plus the crop dialog that environment's viewer built.
// Tests move the sliders through the dialog, then read the results back from the app's crop array
// and the recorded messages. The dialog pointer is borrowed, and env must stay declared first
// because the pointer's initializer reads env.viewer.
struct CropEnv
{
    StudyEnv env{gfx::Device::Mode::Recording};
    DicomCropDialog* dialog = env.viewer->GetDicomCropDialog();

    // Counts over the whole life of the environment, so a count covers every slider move made so
    // far in a test.
    int TooSmallMessages() const
    {
        int n = 0;
        for (const auto& m : env.messages)
            n += m.text == QLatin1String("The range is too small");
        return n;
    }
    // Copies the six crop values as lower and upper pairs in the order axial, sagittal, coronal.
    // Two pointers cannot convert to float, so the braces select the iterator-range constructor.
    std::vector<float> Crop() const { return {env.app.m_fCropPercent, env.app.m_fCropPercent + 6}; }
};

TEST(CropDialog, BuiltByTheMainWindowWithTheWholeStudyChosen)
{
    CropEnv c;
    // Fatal on failure, because every later line dereferences the pointer.
    ASSERT_NE(c.dialog, nullptr);
    EXPECT_EQ(c.dialog->parent(), c.env.viewer.get());
    EXPECT_FALSE(c.dialog->isVisible());
    EXPECT_EQ(c.dialog->windowTitle(), QString("DICOM crop"));
    EXPECT_EQ(c.dialog->size(), QSize(1200, 467));
    for (SpanSlider* s : {c.dialog->m_pAxialSlider, c.dialog->m_pCoronalSlider, c.dialog->m_pSagittalSlider}) {
        EXPECT_EQ(s->lowerValue(), 0);
        EXPECT_EQ(s->upperValue(), 99);
        EXPECT_EQ(s->handleMovementMode(), SpanSlider::NoOverlapping);
        EXPECT_EQ(s->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(58, 255, 14));
    }
    EXPECT_EQ(c.dialog->m_pCoronalSlider->orientation(), Qt::Vertical);
    EXPECT_EQ(c.dialog->m_pAxialSlider->orientation(), Qt::Horizontal);
    // Building the dialog ran no slot and showed nothing.
    EXPECT_EQ(c.TooSmallMessages(), 0);
    // No study yet: the reader's placeholders, in the dialog's text colour.
    EXPECT_TRUE(c.dialog->ui.label_ID->text().contains("NULL"));
    EXPECT_TRUE(c.dialog->ui.label_ID->text().contains("#dedfe0"));
    // A pixmap loaded from a missing resource is null, so this shows the image is really built
    // into the program.
    EXPECT_FALSE(QPixmap(":/solvaneViewer/Resources/Common/ok cancle button/ok_normal.png").isNull());
    EXPECT_FALSE(c.dialog->ui.label->pixmap(Qt::ReturnByValue).isNull());
}

TEST(CropDialog, NarrowSpansAreWidenedUntilTwentyWide)
{
    struct Case
    {
        int lower, upper;
        // The span once widening has settled, and how many messages it took to get there.
        int endLower, endUpper;
        int messages;
    };
    // Each round adds one message and moves both ends by 5, clamped to 0 and 99, until the width
    // reaches 20. For example, 90-99 goes to 85-99, 80-99 (still only 19 wide) and then 75-99,
    // giving three messages.
    const Case cases[] = {
        {40, 59, 35, 64, 1}, // widened by 5 at each end
        {0, 10, 0, 20, 2},   // the lower end held at 0
        {90, 99, 75, 99, 3}, // the upper end held at 99
        {30, 50, 30, 50, 0}, // exactly wide enough
    };
    for (const Case& k : cases) {
        // A fresh environment per case starts the message count at zero and the span at 0-99.
        CropEnv c;
        c.dialog->m_pAxialSlider->setSpan(k.lower, k.upper);
        EXPECT_EQ(c.TooSmallMessages(), k.messages) << k.lower << "-" << k.upper;
        EXPECT_EQ(c.dialog->m_pAxialSlider->lowerValue(), k.endLower);
        EXPECT_EQ(c.dialog->m_pAxialSlider->upperValue(), k.endUpper);
        EXPECT_EQ(c.Crop(), std::vector<float>({float(k.endLower), float(k.endUpper), 0, 99, 0, 99}));
    }
}

TEST(CropDialog, EachSliderWritesItsOwnAxisAndResetRestoresAll)
{
    CropEnv c;
    c.dialog->m_pSagittalSlider->setSpan(10, 60);
    // The sagittal slider fills the second pair, although the coronal slider comes second in the
    // loops here.
    EXPECT_EQ(c.Crop(), std::vector<float>({0, 99, 10, 60, 0, 99}));
    c.dialog->m_pCoronalSlider->setSpan(20, 45);
    EXPECT_EQ(c.Crop(), std::vector<float>({0, 99, 10, 60, 20, 45}));

    c.dialog->ResetCropRange();
    EXPECT_EQ(c.Crop(), std::vector<float>({0, 99, 0, 99, 0, 99}));
    for (SpanSlider* s : {c.dialog->m_pAxialSlider, c.dialog->m_pCoronalSlider, c.dialog->m_pSagittalSlider})
        EXPECT_TRUE(s->lowerValue() == 0 && s->upperValue() == 99);
    // The spans were 50 and 25 wide, so neither they nor the reset may trigger widening.
    EXPECT_EQ(c.TooSmallMessages(), 0);
}

TEST(CropDialog, CancelKeepsTheStudyAndOkReadsItAgainCropped)
{
    CropEnv c;
    // Must outlive the OK click, which reads the series from disk again; the directory is deleted
    // with this object.
    QTemporaryDir root;
    solvane::test::PhantomSpec spec;
    spec.cols = 20;
    spec.rows = 16;
    spec.slices = 12;
    c.env.dialogAnswer = studytest::WriteSeries(root, "study", spec);
    ASSERT_TRUE(c.env.app.OpenDicomFile(0));
    // Copied by value, since the reload replaces the dimensions held by the app.
    const int whole[3] = {c.env.app.m_volumeInfo.dims[0], c.env.app.m_volumeInfo.dims[1],
                          c.env.app.m_volumeInfo.dims[2]};
    ASSERT_EQ(whole[0], 20);

    c.dialog->m_pAxialSlider->setSpan(25, 74);
    c.dialog->show();
    c.dialog->ui.Btn_Cancel->click();
    EXPECT_FALSE(c.dialog->isVisible());
    EXPECT_EQ(c.env.app.m_bCropEnabled, 0);
    EXPECT_EQ(c.env.app.m_volumeInfo.dims[0], 20);
    EXPECT_EQ(c.env.viewer->GetUi().MainTabWidgetContainer->currentIndex(), 0);
    // The cancelled span is dropped; it has to be chosen again.
    EXPECT_EQ(c.dialog->m_pAxialSlider->lowerValue(), 0);
    EXPECT_EQ(c.dialog->m_pAxialSlider->upperValue(), 99);

    c.dialog->show();
    c.dialog->m_pAxialSlider->setSpan(25, 74);
    c.dialog->ui.Btn_Ok->click();
    EXPECT_FALSE(c.dialog->isVisible());
    EXPECT_EQ(c.env.app.m_bCropEnabled, 1);
    EXPECT_EQ(c.env.app.m_bVolumeCropped, 1);
    EXPECT_EQ(c.env.app.m_bStudyLoaded, 1);
    // Only bounds are checked: the cropped axis must shrink without becoming empty, whatever the
    // rounding.
    EXPECT_LT(c.env.app.m_volumeInfo.dims[0], whole[0]);
    EXPECT_GT(c.env.app.m_volumeInfo.dims[0], 0);
    // The other two sliders still span 0-99, so their axes keep their full size.
    EXPECT_EQ(c.env.app.m_volumeInfo.dims[1], whole[1]);
    EXPECT_EQ(c.env.app.m_volumeInfo.dims[2], whole[2]);
    EXPECT_EQ(c.env.viewer->GetUi().MainTabWidgetContainer->currentIndex(), 0);
}

} // namespace
