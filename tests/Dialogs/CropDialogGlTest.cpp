// The crop dialog over the bundled sample study on the GL device: the lent
// slice views draw their crop lines where the sliders stand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "fixtures/GlTestSupport.h"

namespace {

// Pixels of the crop lines' yellow in each column of the view.
std::vector<int> YellowPerColumn(const QImage& image)
{
    std::vector<int> columns(size_t(image.width()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90)
                ++columns[size_t(x)];
        }
    return columns;
}

} // namespace

TEST(CropDialogGl, LentAxialViewDrawsTheSliderSpanAsTwoLines)
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
        GTEST_SKIP() << "sample study not built";
    studytest::StudyEnv env;
    if (!env.deviceValid())
        GTEST_SKIP() << "no GL device";
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);

    DicomCropDialog* crop = env.viewer->GetDicomCropDialog();
    crop->AttachMPRViews();
    crop->SetPatientInfo();
    crop->show();
    crop->FitViewFrames();
    env.app.m_nWorkspace = 0;
    crop->m_pAxialSlider->setSpan(25, 74);
    MPRAxialView* axial = env.viewer->GetMPRManager()->GetMPRWidget()->GetAxialView();
    ASSERT_EQ(axial->parentWidget(), crop->m_pAxialFrame);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    axial->RenderScene();
    ASSERT_TRUE(axial->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *axial->SwapChain());
    ASSERT_FALSE(image.isNull());
    const QByteArray shots = qgetenv("SOLVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        image.save(QString::fromLocal8Bit(shots) + "/crop-axial.png");
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shots) + "/crop-screen.png");
    }

    // Two vertical lines at the slider's lower and upper values, taken over the
    // slider's width, each down most of the view.
    const std::vector<int> columns = YellowPerColumn(image);
    const int width = crop->m_pAxialSlider->width();
    auto lineAt = [&](int value) {
        const int x = value * width / 100;
        int best = 0;
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx >= 0 && x + dx < int(columns.size()))
                best = std::max(best, columns[size_t(x + dx)]);
        return best;
    };
    EXPECT_GT(lineAt(25), image.height() / 2);
    EXPECT_GT(lineAt(74), image.height() / 2);
    EXPECT_LT(lineAt(50), 5);
    crop->close();
}
