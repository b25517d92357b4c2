// Placing, sliding, undoing and deleting an implant in the MPR axial view on
// a phantom study with the sample catalogue, under Xvfb.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/PanoramaManager.h"
#include "fixtures/GlTestSupport.h"

using gfx::Vec3;

namespace {

void CopyCatalogue(const solvane::test::TempBase& base)
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = QDir(base.filePath("Data")).filePath(from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    ApplicationPathSetMgr::GetInstance()->InitBasePath(); // the catalogue of this base
}

solvane::test::PhantomSpec Phantom()
{
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 32;
    spec.slices = 16;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    spec.hu = [](int, int, int) { return 0.0; };
    return spec;
}

class MprImplantGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "phantom", Phantom())), 1);
        ASSERT_FALSE(env.app.m_vecFixtureCatalog.empty());
        env.app.m_nWorkspace = 0;
        pano = env.viewer->GetPanoramaManager();
        axial = env.viewer->GetMPRManager()->GetMPRWidget()->GetAxialView();
        axial->setParent(nullptr);
        axial->resize(300, 300);
        axial->show();
        axial->RenderScene();
        env.messages.clear();
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, p, axial->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(axial, &e);
    }
    // The dialog's OK for tooth 19 with the catalogue's first fixture.
    void ChooseAndPlace()
    {
        pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 15, false));
        pano->m_bPlacing = true;
    }
    void TearDown() override { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }
    FixtureObject& fixture() { return env.app.m_vecFixtures.at(size_t(env.app.m_nSelectedFixture)); }

    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyCatalogue};
    QTemporaryDir root;
    PanoramaManager* pano = nullptr;
    MPRAxialView* axial = nullptr;
};

TEST_F(MprImplantGl, PlaceSlideUndoAndDelete)
{
    ChooseAndPlace();
    // The waiting fixture follows the cursor over the slice.
    const QPoint over = axial->WorldToScreen(Vec3(0.3f, -0.2f, 0)).toPoint();
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    const Vec3 hovered = axial->ScreenToWorld(float(over.x()), float(over.y()));
    EXPECT_NEAR(fixture().m_vPosition.x, hovered.x, 1e-4);
    EXPECT_NEAR(fixture().m_vPosition.y, hovered.y, 1e-4);

    // The double click puts it where the other two planes cross (the centre).
    const int before = pano->m_placementHistory.Size();
    send(QEvent::MouseButtonDblClick, over, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(pano->m_bPlacing);
    const Vec3 centre = axial->ScreenToWorld(float(axial->WorldToScreen(Vec3(0, 0, 0)).x()),
                                             float(axial->WorldToScreen(Vec3(0, 0, 0)).y()));
    const float pixel = env.app.m_volumeInfo.extent[0] / 100.0f;
    EXPECT_NEAR(fixture().m_vPosition.x, centre.x, 3 * pixel);
    EXPECT_NEAR(fixture().m_vPosition.y, centre.y, 3 * pixel);
    EXPECT_EQ(fixture().m_bSelected, 1);
    EXPECT_EQ(pano->m_placementHistory.Size(), before + 1);

    // A click on it records nothing; a drag slides it and records one step.
    const QPoint on = axial->WorldToScreen(fixture().m_vPosition).toPoint();
    send(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(pano->m_placementHistory.Size(), before + 1);
    const Vec3 placed = fixture().m_vPosition;
    send(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        send(QEvent::MouseMove, on + QPoint(10 * step, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, on + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(std::fabs(fixture().m_vPosition.x - placed.x), 1e-3);
    EXPECT_NEAR(fixture().m_vPosition.z, placed.z, 1e-5); // depth along the normal stays
    ASSERT_EQ(pano->m_placementHistory.Size(), before + 2);
    EXPECT_EQ(pano->m_placementHistory.Record(before + 1)->m_nKind, int(UndoFixtureMoved));

    env.viewer->Undo(); // the main window's Undo in the MPR work space
    EXPECT_NEAR(fixture().m_vPosition.x, placed.x, 1e-5);
    EXPECT_NEAR(fixture().m_vPosition.y, placed.y, 1e-5);

    // Delete asks; No keeps everything, Yes removes the implant and frees its tooth.
    const int nerve = pano->m_nerveHistory.Size();
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::No; });
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(axial, &del);
    EXPECT_EQ(env.app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(pano->m_placementHistory.Size(), before + 2);
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Yes; });
    QCoreApplication::sendEvent(axial, &del);
    EXPECT_TRUE(env.app.m_vecFixtures.empty());
    EXPECT_FALSE(pano->IsToothImplanted(15));
    EXPECT_EQ(pano->m_placementHistory.Size(), before);
    EXPECT_EQ(pano->m_nerveHistory.Size(), nerve);
    EXPECT_EQ(env.app.m_nSelectedFixture, -1);
}

} // namespace
