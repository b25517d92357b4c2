// The MPR work space as the user first sees it: the bundled sample study
// opened, the shipped 2D preset and the settings' windowing, nothing installed
// by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRVolumeView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "fixtures/GlTestSupport.h"

namespace {

constexpr int kSize = 320;
constexpr int kVoxels = 280; // the sample study is 280 x 280 x 200, anterior at row 0

int Grey(const QImage& image, QPoint p)
{
    return qGray(image.pixel(p));
}

// The bundled sample study opened in the MPR work space, as after the file dialog.
class MprSampleStudy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
        const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
        if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
            GTEST_SKIP() << "sample study not built";
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
        env.app.m_nWorkspace = 0;
    }

    MPRWidget* panel() { return env.viewer->GetMPRManager()->GetMPRWidget(); }

    studytest::StudyEnv env;
};

TEST_F(MprSampleStudy, AxialSliceShowsToothBrighterThanSoftTissueBrighterThanAir)
{
    MPRAxialView* axial = panel()->GetAxialView();
    axial->setParent(nullptr);
    axial->resize(kSize, kSize);
    axial->show();
    axial->RenderScene();
    ASSERT_TRUE(axial->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *axial->SwapChain());
    ASSERT_FALSE(image.isNull());

    // Voxel centres of the middle slice (z 100) on the screen's slice rectangle.
    const QRect s = axial->SliceScreenRect();
    ASSERT_GT(s.width(), 100);
    auto at = [&](double x, double y) {
        return QPoint(int(s.left() + (x + 0.5) / kVoxels * s.width()),
                      int(s.top() + (y + 0.5) / kVoxels * s.height()));
    };
    const int tooth = Grey(image, at(146.8, 60.7)); // root of the front tooth, 1800 HU
    const int soft = Grey(image, at(120, 150));     // 40 HU, off the plane lines
    const int air = Grey(image, at(4, 4));          // -1000 HU, outside the head
    EXPECT_GT(tooth, soft + 40);
    EXPECT_GT(soft, air + 20);
    EXPECT_LT(air, 40);
}

// Each view turns its glyph with its own slice: the three corners must not
// show one and the same picture.
TEST_F(MprSampleStudy, EachSliceViewShowsItsOwnOrientationGlyph)
{
    MPRSliceView* views[3] = {panel()->GetAxialView(), panel()->GetCoronalView(), panel()->GetSagittalView()};
    panel()->m_bAxisHidden = true;
    QImage corners[3];
    for (int i = 0; i < 3; ++i) {
        views[i]->setParent(nullptr);
        views[i]->resize(kSize, kSize);
        views[i]->show();
        views[i]->m_fZoom *= 3; // the slice shrinks to the middle, the glyph keeps its size
        views[i]->RenderScene();
        ASSERT_TRUE(views[i]->SwapChain());
        // The glyph and its letters sit in the bottom-right corner.
        corners[i] = apptest::readImage(*env.app.m_pDevice, *views[i]->SwapChain())
                         .copy(kSize - 70, kSize - 70, 70, 70);
    }
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT(differing(corners[0], corners[1]), 20);
    EXPECT_GT(differing(corners[0], corners[2]), 20);
    EXPECT_GT(differing(corners[1], corners[2]), 20);
}

// The first study of a session: the 3D view shows the volume, not an empty
// background, without the user resetting its camera.
TEST_F(MprSampleStudy, VolumeViewShowsTheFirstStudy)
{
    MPRVolumeView* view = panel()->GetVolumeView();
    view->setParent(nullptr);
    view->resize(kSize, kSize);
    view->show();
    view->Render(false);
    ASSERT_TRUE(view->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
    const QColor centre = image.pixelColor(kSize / 2, kSize / 2);
    const QColor corner = image.pixelColor(2, 2);
    // The head fills the middle; the corner keeps the dark background.
    EXPECT_GT(centre.red(), corner.red() + 60);
}

} // namespace
