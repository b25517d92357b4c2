// The panorama work space's image views on the bundled sample study, as the
// clinician first sees them after opening it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "DB/TestHelpers.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Utils/CryptographyHelper.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/TempBase.h"

using gfx::Vec3;

namespace {

class PanoramaSampleStudy : public ::testing::Test
{
protected:
    // prepare fills the base folder before the main window is made.
    explicit PanoramaSampleStudy(const std::function<void(const solvane::test::TempBase&)>& prepare = {})
        : env(gfx::Device::Mode::Gl, prepare)
    {
    }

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

namespace {

// The build's catalogue and manipulator meshes, under a test base folder.
void CopyCatalogue(const solvane::test::TempBase& base)
{
    const QDir from(QDir(qEnvironmentVariable("SOLVANE_BINARY_DIR")).filePath(QStringLiteral("Data")));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(base.path()).filePath(QStringLiteral("Data/") + from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
}

// Points the catalogue paths back at the default base once the test's base is gone.
struct RestoreBasePath
{
    ~RestoreBasePath() { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }
};

class SampleStudyImplant : private RestoreBasePath, public PanoramaSampleStudy
{
protected:
    SampleStudyImplant()
        : PanoramaSampleStudy(CopyCatalogue)
    {
    }
};

} // namespace

TEST_F(SampleStudyImplant, ACatalogueFixtureShowsOnThePanoramaAndTheBandWhereItStands)
{
    if (env.app.m_vecFixtureCatalog.empty())
        GTEST_SKIP() << "sample catalogue not built";
    env.app.LoadCrownCatalog();
    PanoramaManager* manager = env.viewer->GetPanoramaManager();
    const FixtureInfo& e = env.app.m_vecFixtureCatalog.front();
    manager->m_nToothNumber = 15;
    manager->m_bAbutmentMode = false;
    manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
    manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
    manager->m_fixtureSetting.m_strBody = e.m_strBody;
    manager->m_fixtureSetting.m_strLength = e.m_strLength;
    ASSERT_TRUE(manager->AddFixture());
    ASSERT_TRUE(manager->AddAbutment());
    ASSERT_TRUE(manager->AddCrown());
    const int i = env.app.m_nSelectedFixture;
    ASSERT_GE(i, 0);
    // In the bone at a third of the arch, upright, its top a little below the axial level.
    PanoramaAxialView* axial = panel->GetAxialView();
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const int n = int(cols.size());
    const int j = n / 3;
    const float L = axial->m_curve.m_fLength, H = axial->m_curve.m_fHeight;
    const float z = -0.15f * H;
    FixtureObject& f = env.app.m_vecFixtures[size_t(i)];
    f.m_vPosition = Vec3(cols[size_t(j)].m_vWorld.x, cols[size_t(j)].m_vWorld.y, z);
    f.m_bPlaced = 1;
    f.m_info.m_bDisplayAbutment = 1;
    // The placing view draws the parts from the meshes read from the catalogue.
    f.m_vecMesh = f.m_vecModelMesh;
    env.app.m_vecAbutments[size_t(i)].m_vecMesh = env.app.m_vecAbutments[size_t(i)].m_vecModelMesh;
    env.app.m_vecCrowns[size_t(i)].m_vecMesh = env.app.m_vecCrowns[size_t(i)].m_vecModelMesh;
    ImplantProjection::ProjectImplant(axial->m_curve, env.app, i);
    ASSERT_FALSE(f.m_vecPanoOutline.empty());

    view->RenderScene();
    const QImage pano = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
    const gfx::Vec2 at = view->ToScreen(Vec3(CurveColumns::ImageX(n, L, float(j)), view->m_vecImageCorner[0].y, z));
    // The layer cuts the fixture: its contour, about its place, and nothing far from it.
    const auto greenAround = [&](int cx, int cy) {
        int green = 0;
        for (int dy = -40; dy <= 40; ++dy)
            for (int dx = -15; dx <= 15; ++dx) {
                const QRgb c = pano.pixel(cx + dx, cy + dy);
                if (qGreen(c) > qRed(c) + 30)
                    ++green;
            }
        return green;
    };
    EXPECT_GT(greenAround(int(at.x), int(at.y)), 40) << "the fixture's cut shows on its column at its height";
    const gfx::Vec2 mirror = view->ToScreen(Vec3(-CurveColumns::ImageX(n, L, float(j)), view->m_vecImageCorner[0].y, z));
    EXPECT_EQ(greenAround(int(mirror.x), int(mirror.y)), 0);

    PanoramaSuperPano* sp = panel->GetSuperPano();
    sp->setParent(nullptr);
    sp->resize(1100, 420);
    view->hide();
    sp->show();
    sp->RenderScene();
    const QImage band = apptest::readImage(*env.app.m_pDevice, *sp->SwapChain());
    const gfx::Vec2 s = sp->ToScreen(Vec3(CurveColumns::ImageX(n, L, float(j)), 0, z));
    // Whole and opaque on the band (green: the new implant is the one picked).
    EXPECT_GE(qGreen(band.pixel(int(s.x), int(s.y))), 250) << "and whole on the band";
    if (!qEnvironmentVariable("SOLVANE_KEEP_IMAGES").isEmpty()) {
        pano.save(QDir::temp().filePath(QStringLiteral("sample-implant-panorama.png")));
        band.save(QDir::temp().filePath(QStringLiteral("sample-implant-band.png")));
    }
}

// A catalogue model the reader refuses (a vertex that is not a number): the
// user is told which model and why, not only that it failed, and no implant
// is left behind.
TEST_F(SampleStudyImplant, ARefusedModelTellsTheUserWhy)
{
    if (env.app.m_vecFixtureCatalog.empty())
        GTEST_SKIP() << "sample catalogue not built";
    const FixtureInfo& e = env.app.m_vecFixtureCatalog.front();
    ASSERT_TRUE(e.m_strFilePath.startsWith(env.base.path())) << "the test's own copy of the catalogue";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<dbtest::Facet> facets = {dbtest::Facet{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                               dbtest::Facet{{0, 0, 1}, {{1, 1, 0}, {nan, 1, 0}, {1, 0, 0}}}};
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.stl"));
    ASSERT_TRUE(dbtest::writeFile(plain, dbtest::makeStl(facets, 2)));
    ASSERT_TRUE(QFile::remove(e.m_strFilePath));
    ASSERT_TRUE(Qorin::CryptographyHelper::EncryptVelmoraFile(plain, e.m_strFilePath));

    PanoramaManager* manager = env.viewer->GetPanoramaManager();
    manager->m_nToothNumber = 15;
    manager->m_bAbutmentMode = false;
    manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
    manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
    manager->m_fixtureSetting.m_strBody = e.m_strBody;
    manager->m_fixtureSetting.m_strLength = e.m_strLength;
    env.messages.clear();
    EXPECT_FALSE(manager->AddFixture());
    ASSERT_EQ(env.messages.size(), 1u);
    const QString text = env.messages[0].text;
    EXPECT_TRUE(text.startsWith(QLatin1String("Failed to load the stl file. Can not update data for current fixture.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QFileInfo(e.m_strFilePath).fileName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("facet 1 holds a vertex at nan"))) << text.toStdString();
    EXPECT_TRUE(env.app.m_vecFixtures.empty());
}
