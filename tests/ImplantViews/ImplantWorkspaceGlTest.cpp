// The implant work space of the main window on the sample study with a
// fixture for tooth 19 in its bone, under Xvfb: the model, density and
// sagittal views in their cells. SOLVANE_WORKSPACE_SHOT names a PNG file for
// a picture of the whole screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "DB/Framework/ToothPlacement.h"
#include "ImplantViews/ImplantViewTestSupport.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"

namespace {

// Mirrors the build's Data tree into the test's temporary base, keeping each file's path relative
// to Data. The test hands it to StudyEnv as a callback.
void CopyCatalogue(const solvane::test::TempBase& base)
{
    // With the variable unset or empty, the source is Data in the parent of the test program's own
    // folder.
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The test opens the study straight from the build folder, so its files need no copy.
        if (f.contains(QLatin1String("SampleStudy")))
            continue;
        const QString target = QDir(base.filePath("Data")).filePath(from.relativeFilePath(f));
        // QFile::copy creates no folders, so the target's must exist first; it also leaves a file
        // already at the target untouched.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
}

// Keeps the event loop turning for at least ms milliseconds, so that queued shows, layouts, paints
// and timers run. processEvents returns early once nothing is pending, hence the loop on the
// clock.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(ImplantDensityWorkspaceGl, SampleStudyWithAFixtureForTooth19)
{
    const QByteArray binary = qgetenv("SOLVANE_BINARY_DIR");
    const QString folder = QDir(QFile::decodeName(binary)).filePath("Data/SampleStudy");
    // An empty variable would make the folder relative to the working directory, so it is tested
    // as well as the slice file.
    if (binary.isEmpty() || !QFileInfo(folder + "/IM0001").exists())
        GTEST_SKIP() << "sample study not built";
    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyCatalogue};
    if (!env.deviceValid())
        GTEST_SKIP() << "no GL device";
    env.app.m_strEffectFolder = solvane::test::effectDir();
    ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
    PanoramaManager* pano = env.viewer->GetPanoramaManager();
    PanoramaWidget* panel = pano->GetPanoramaWidget();
    pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
    ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 15, false));
    // A selection of -1 would turn into a huge size_t, and at() throws on it. The reference holds
    // only while the vector doesn't grow.
    FixtureObject& f = env.app.m_vecFixtures.at(size_t(env.app.m_nSelectedFixture));
    // The bone point is voxel (78.9, 113.7, 80): t = 2.5/14 gives u = -0.643, x = 140 - 61.1 and y
    // = 60 + 53.7.
    implanttest::PlantUpright(f, implanttest::SampleBonePoint(env.app));
    MprImplantSteps::SelectImplant(env.app, env.app.m_nSelectedFixture);

    env.viewer->resize(1920, 1080);
    env.viewer->show();
    // Set before the switch: asked for work space 0 in implant mode, the viewer ends in 2, as
    // asserted below.
    env.app.m_bImplantMode = 1;
    env.viewer->SwitchWorkspace(0);
    Settle(1500);
    ASSERT_EQ(env.app.m_nWorkspace, 2);
    ImplantModelView* model = panel->GetImplantModelView();
    ImplantDensityView* density = panel->GetImplantDensityView();
    ImplantSagitalView* sagittal = panel->GetImplantSagitalView();
    EXPECT_TRUE(model->isVisible());
    EXPECT_TRUE(density->isVisible());
    EXPECT_TRUE(sagittal->isVisible());

    // The arrangement brought the model up to the placed fixture: every
    // sample in the phantom's cancellous bone (700..760 HU), class D3.
    for (float v : model->m_texels) {
        // Texels hold HU + 1024, so 700..760 HU reads as 1724..1784.
        ASSERT_GE(v, 1724.0f);
        ASSERT_LE(v, 1784.0f);
    }
    // Checked first because the next lines dereference it.
    ASSERT_TRUE(density->m_fDensityMean);
    EXPECT_GE(*density->m_fDensityMean, 1724.0f);
    EXPECT_LE(*density->m_fDensityMean, 1784.0f);
    pano->UpdateViews(0, 0, 0);
    EXPECT_EQ(model->m_nDensityClass, 3);
    // Lets the views repaint after the update, before the screen is grabbed.
    Settle(500);

    // Window 0 stands for the whole screen; save() takes the image format from the file name's
    // suffix.
    if (!qEnvironmentVariableIsEmpty("SOLVANE_WORKSPACE_SHOT"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("SOLVANE_WORKSPACE_SHOT"));
}
