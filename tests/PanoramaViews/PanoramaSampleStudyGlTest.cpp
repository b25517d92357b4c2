// The panorama work space's image views on the bundled sample study, as the
// clinician first sees them after opening it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"

namespace {

class PanoramaSampleStudy : public ::testing::Test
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
        env.app.m_nWorkspace = 1;
        panel = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
        view = panel->GetPanoramaView();
        view->setParent(nullptr);
        view->resize(1100, 420);
        view->show();
        view->RenderScene();
    }

    studytest::StudyEnv env;
    PanoramaWidget* panel = nullptr;
    PanoramaView* view = nullptr;
};

} // namespace

TEST_F(PanoramaSampleStudy, UnrolledJawShowsBrightTeethOverDarkerBoneAndAir)
{
    ASSERT_TRUE(view->SwapChain());
    const QImage im = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
    // Along the image's middle third, the brightest rows are teeth or bone
    // and stand well above the darkest (air) rows of the same columns.
    const int left = std::max(0, int(view->m_rcImage[0])), right = std::min(im.width() - 1, int(view->m_rcImage[2]));
    const int top = std::max(0, int(view->m_rcImage[1])), bottom = std::min(im.height() - 1, int(view->m_rcImage[3]));
    int contrasted = 0, columns = 0;
    for (int x = left + (right - left) / 3; x < left + 2 * (right - left) / 3; x += 20) {
        int lo = 255, hi = 0;
        for (int y = top; y <= bottom; ++y) {
            const int g = qGray(im.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
        ++columns;
        if (hi - lo > 100)
            ++contrasted;
    }
    EXPECT_EQ(contrasted, columns);
}
