// The panorama work space's 3D view on the bundled sample study and catalogue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "AppMessages.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Implant/ImplantDensity.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Common/ViewCamera.h"
#include "fixtures/GlTestSupport.h"

using gfx::Matrix;
using gfx::Vec3;

namespace {

QString BuiltData()
{
    return QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("Data");
}

// The catalogue and manipulator files of the build, without the study.
void CopyData(const solvane::test::TempBase& base)
{
    const QDir from(BuiltData());
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QStringLiteral("/SampleStudy/")))
            continue;
        const QString target = QDir(base.path()).filePath("Data/" + from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
}

bool Pinkish(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 90 && qGreen(c) < 165 && qBlue(c) > 90 && qBlue(c) < 165;
}

class PanoramaVolumeGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = BuiltData() + "/SampleStudy";
        if (qgetenv("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo(folder + "/IM0001").exists())
            GTEST_SKIP() << "sample study not built";
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
        env.app.m_nWorkspace = 1;
        manager = env.viewer->GetPanoramaManager();
        view = manager->GetPanoramaWidget()->GetVolumeView();
        view->setParent(nullptr);
        view->resize(kW, kH);
        view->show();
        QCoreApplication::processEvents();
        camera = env.app.m_pCamera[0];
    }
    QImage frame()
    {
        view->RenderScene(false);
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QCursor::setPos(view->mapToGlobal(p));
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton b)
    {
        mouse(QEvent::MouseButtonPress, from, b, b);
        const int steps = 6;
        for (int k = 1; k <= steps; ++k)
            mouse(QEvent::MouseMove, from + (to - from) * k / steps, Qt::NoButton, b);
        mouse(QEvent::MouseButtonRelease, to, b, Qt::NoButton);
    }
    // The world direction the viewer looks along.
    Vec3 ViewAxis()
    {
        camera->UpdateMatrices(float(kW) / kH);
        Matrix inv;
        gfx::MatrixInverse(&inv, nullptr, camera->m_matWorld * camera->m_matView);
        return gfx::Vec3Normalize(gfx::Vec3TransformNormal(Vec3(0, 0, 1), inv));
    }
    // Catalogue implant i waiting to be placed, as after the dialog's OK.
    void AddImplant(int tooth)
    {
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
        ASSERT_GT(env.app.LoadFixtureCatalog(), 0);
        env.app.LoadAbutmentCatalog();
        env.app.LoadCrownCatalog();
        const FixtureInfo& e = env.app.m_vecFixtureCatalog.front();
        manager->m_nToothNumber = tooth;
        manager->m_bAbutmentMode = false;
        manager->m_fixtureSetting.m_strProduct = e.m_strProduct;
        manager->m_fixtureSetting.m_strPlatform = e.m_strPlatform;
        manager->m_fixtureSetting.m_strBody = e.m_strBody;
        manager->m_fixtureSetting.m_strLength = e.m_strLength;
        ASSERT_TRUE(manager->AddFixture());
        ASSERT_TRUE(manager->AddAbutment());
        ASSERT_TRUE(manager->AddCrown());
        manager->m_bPlacing = true;
    }
    // A pixel whose ray meets bone, nearest the view's centre.
    QPoint BonePixel()
    {
        for (int r = 0; r < kW / 2; r += 8)
            for (int dx : {-r, r})
                for (int dy : {0, -r, r})
                    if (view->HitTestBone(float(kW / 2 + dx), float(kH / 2 + dy)))
                        return QPoint(kW / 2 + dx, kH / 2 + dy);
        return QPoint(-1, -1);
    }
    // A double click on bone places the chosen implant s, which is then
    // picked; where it was placed, or (-1, -1) without bone under the view.
    QPoint PlaceOnBone(int s)
    {
        frame();
        const QPoint bone = BonePixel();
        if (bone.x() < 0)
            return bone;
        mouse(QEvent::MouseMove, bone, Qt::NoButton, Qt::NoButton);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dbl);
        if (env.app.m_vecFixtures[size_t(s)].m_bPlaced == 1) {
            MprImplantSteps::SelectImplant(env.app, s);
            manager->m_bPlacing = false;
            frame();
        }
        return bone;
    }
    // AddImplant, then a double click on bone places it; the placed implant's index.
    int PlaceImplant()
    {
        AddImplant(20);
        const int s = env.app.m_nSelectedFixture;
        if (PlaceOnBone(s).x() < 0 || env.app.m_vecFixtures[size_t(s)].m_bPlaced != 1)
            return -1;
        return s;
    }
    void wheel(int delta)
    {
        const QPoint p(kW / 2, kH / 2);
        QWheelEvent e(QPointF(p), QPointF(view->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
    }
    void key(QEvent::Type type, int k)
    {
        QKeyEvent e(type, k, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    QPoint Project(const Vec3& model, const Matrix* world)
    {
        float s[2];
        view->WorldToScreen(&model, s, world);
        return QPoint(int(s[0]), int(s[1]));
    }

    static constexpr int kW = 640, kH = 480;
    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyData};
    PanoramaManager* manager = nullptr;
    PanoramaVolumeView* view = nullptr;
    ViewCamera* camera = nullptr;
};

} // namespace

TEST_F(PanoramaVolumeGl, LitJawWithTheBandOutlineAndTheGlyph)
{
    const QImage im = frame();
    ASSERT_FALSE(im.isNull());
    // The lit volume fills the middle: many pixels well above the dark background.
    int lit = 0, pink = 0, glyph = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb c = im.pixel(x, y);
            lit += qGray(c) > 60;
            pink += Pinkish(c);
            glyph += x > kW * 0.85 && y > kH * 0.8 && qGray(c) > 60;
        }
    EXPECT_GT(lit, kW * kH / 10);
    EXPECT_GT(pink, 40) << "band outline";
    EXPECT_GT(glyph, 20) << "mini axis";
}

// The pointer over the view frames it white and an armed capture green, one
// pixel inside every edge; without either there is no frame.
TEST_F(PanoramaVolumeGl, HoverAndArmedCaptureFrameTheViewOnePixelInside)
{
    struct Case
    {
        const char* name;
        int hovered, armed;
        QRgb colour; // 0: no frame
    };
    const Case cases[] = {{"hovered", 1, 0, qRgb(255, 255, 255)},
                          {"capture armed", 1, 1, qRgb(0, 255, 0)},
                          {"neither", 0, 0, 0}};
    const QPoint onFrame[] = {{1, kH / 2}, {kW - 2, kH / 2}, {kW / 3, 1}, {kW / 3, kH - 2}};
    for (const Case& c : cases) {
        view->m_bHovered = c.hovered;
        view->m_bCaptureHighlight = c.armed;
        const QImage im = frame();
        ASSERT_FALSE(im.isNull());
        for (const QPoint& p : onFrame) {
            const QRgb px = im.pixel(p) & 0xFFFFFF;
            if (c.colour) {
                EXPECT_EQ(px, c.colour & 0xFFFFFF) << c.name << " at " << p.x() << "," << p.y();
            } else {
                EXPECT_TRUE(px != 0xFFFFFF && px != 0x00FF00) << c.name << " at " << p.x() << "," << p.y();
            }
        }
        // The outermost pixels stay the picture's.
        if (c.colour) {
            EXPECT_NE(im.pixel(0, kH / 2) & 0xFFFFFF, c.colour & 0xFFFFFF) << c.name;
        }
    }
}

TEST_F(PanoramaVolumeGl, LeftDragTurnsEdgeStripsRollRightZoomsMiddlePans)
{
    frame();
    const Vec3 axis0 = ViewAxis();
    drag({kW / 2, kH / 2}, {kW / 2 + 80, kH / 2}, Qt::LeftButton);
    const Vec3 axis1 = ViewAxis();
    EXPECT_GT(gfx::Vec3Length(axis1 - axis0), 0.1f) << "a drag in the middle turns the volume";
    camera->UpdateMatrices(float(kW) / kH);
    const Matrix before = camera->m_matWorld;
    drag({kW - 5, kH / 2 - 60}, {kW - 5, kH / 2 + 60}, Qt::LeftButton);
    const Vec3 axis2 = ViewAxis();
    EXPECT_LT(gfx::Vec3Length(axis2 - axis1), 1e-3f) << "an edge strip rolls about the viewing axis";
    EXPECT_NE(camera->m_matWorld, before);

    const float zoom = view->m_fZoom;
    drag({kW / 2, 0}, {kW / 2, kH - 1}, Qt::RightButton);
    EXPECT_NEAR(view->m_fZoom, std::min(29.0f, zoom + 8.0f), 0.05f);

    frame();
    const QPoint o0 = Project(Vec3(), &camera->m_matWorld);
    drag({kW / 2, kH / 2}, {kW / 2 + 60, kH / 2}, Qt::MiddleButton);
    frame();
    const QPoint o1 = Project(Vec3(), &camera->m_matWorld);
    EXPECT_GT(o1.x() - o0.x(), 10) << "the scene follows the cursor to the right";
    EXPECT_NEAR(o1.y(), o0.y(), 3);
}

// Red off bone, grey on it; a double click on bone places fixture, abutment
// and crown with one placement record.
TEST_F(PanoramaVolumeGl, PreviewFollowsBoneAndADoubleClickPlacesTheImplant)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(20));
    const int s = env.app.m_nSelectedFixture;
    ASSERT_GE(s, 0);
    const QImage bare = [&] {
        env.app.m_nSelectedFixture = -1;
        const QImage im = frame();
        env.app.m_nSelectedFixture = s;
        return im;
    }();
    const auto changed = [&](const QImage& im, int* red, int* grey) {
        *red = *grey = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb a = im.pixel(x, y), b = bare.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 30)
                    continue;
                *red += qRed(a) > 2 * qGreen(a) + 20 && qRed(a) > 2 * qBlue(a) + 20;
                *grey += std::abs(qRed(a) - qGreen(a)) < 25 && std::abs(qGreen(a) - qBlue(a)) < 25 && qGray(a) > 60;
            }
    };
    // Off bone (a corner of the view): red.
    mouse(QEvent::MouseMove, {3, 3}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bHoverOnBone, 0);
    int red = 0, grey = 0;
    changed(frame(), &red, &grey);
    EXPECT_GT(red, 50);
    // On bone: grey, no red.
    const QPoint bone = BonePixel();
    ASSERT_GE(bone.x(), 0);
    mouse(QEvent::MouseMove, bone, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bHoverOnBone, 1);
    changed(frame(), &red, &grey);
    EXPECT_EQ(red, 0);
    EXPECT_GT(grey, 20);

    const int records = manager->m_placementHistory.Size();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    EXPECT_EQ(env.app.m_vecFixtures[size_t(s)].m_bPlaced, 1);
    EXPECT_EQ(env.app.m_vecAbutments[size_t(s)].m_bPlaced, 1);
    EXPECT_EQ(env.app.m_vecCrowns[size_t(s)].m_bPlaced, 1);
    EXPECT_FALSE(manager->m_bPlacing);
    ASSERT_EQ(manager->m_placementHistory.Size(), records + 1);
    EXPECT_EQ(manager->m_placementHistory.Record(records)->m_nKind, 5);
    // The fixture sits half a unit beyond the bone surface along the ray.
    const Vec3 p = env.app.m_vecFixtures[size_t(s)].m_vPosition;
    EXPECT_LT(gfx::Vec3Length(p - view->m_vHoverPointView), 1e-4f);
    // Projected into the panorama: one outline point per drawn vertex.
    const FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    EXPECT_EQ(f.m_vecPanoOutline.size(), f.m_vecMesh.size());
    EXPECT_EQ(env.app.m_vecCrowns[size_t(s)].m_vecPanoOutline.size(), env.app.m_vecCrowns[size_t(s)].m_vecMesh.size());
}

// From the default front view the pick stops at the bone the view shows, not
// at the skin its legend hides: the implant goes into the jaw.
TEST_F(PanoramaVolumeGl, FromTheFrontViewThePickAndTheImplantLandInTheBoneShown)
{
    const VData* voxels = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
    ASSERT_TRUE(voxels);
    const auto hu = [&](const Vec3& p) {
        const int index = GridStoredIndex(env.app.m_pVolume[0]->StudyVoxelGrid(), p);
        return index < 0 ? -5000.0f
                         : TextureValue(voxels->GetVoxel(index), env.app.m_volumeInfo.rescaleSlope,
                                        env.app.m_volumeInfo.rescaleIntercept) - 1024.0f;
    };
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    // The sample study's bone and teeth are 700 HU and more, its soft tissue 40.
    EXPECT_GE(hu(env.app.m_vecFixtures[size_t(s)].m_vPosition), 700.0f) << "the fixture stands outside the bone";
    int hits = 0;
    for (int dx = -160; dx <= 160; dx += 40)
        for (int dy = -60; dy <= 60; dy += 30)
            if (view->HitTestBone(float(kW / 2 + dx), float(kH / 2 + dy))) {
                ++hits;
                // The ray stopped where it entered bone or tooth (the pick
                // lies half a unit further on), not at the skin.
                const Vec3 surface = view->m_vHoverPointView - view->m_vRayDir * 0.5f;
                EXPECT_GE(hu(surface), 700.0f) << "pixel " << dx << "," << dy;
            }
    EXPECT_GT(hits, 5);
}

// The crown drawn in 3D takes its scale (Ctrl and the arrows set it), as the
// implant views draw it.
TEST_F(PanoramaVolumeGl, TheCrownIsDrawnAtItsScale)
{
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    CrownObject& c = env.app.m_vecCrowns[size_t(s)];
    f.m_info.m_bDisplayAbutment = 1;
    // The crown's footprint: what changes when it is hidden.
    const auto footprint = [&] {
        f.m_bShowCrown = 1;
        const QImage with = frame();
        f.m_bShowCrown = 0;
        const QImage without = frame();
        f.m_bShowCrown = 1;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
                n += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 30;
            }
        return n;
    };
    const int normal = footprint();
    ASSERT_GT(normal, 10);
    c.m_fScale = {{1.6f, 1.6f, 1.6f}};
    EXPECT_GT(footprint(), normal * 3 / 2) << "the crown's scale is not drawn";
}

// A ring drag turns the fixture; the release pushes one kind-7 record; the
// wheel turns it by 5 degrees a notch.
TEST_F(PanoramaVolumeGl, RingDragAndWheelTurnTheFixture)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(20));
    const int s = env.app.m_nSelectedFixture;
    const QPoint bone = PlaceOnBone(s);
    ASSERT_GE(bone.x(), 0);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(s)].m_bPlaced, 1);

    // Press on the Z ring where its sample 45 projects (on no other ring), drag round to sample 85.
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    Matrix M;
    view->GetFixturePickMatrix(&M, s);
    const QPoint a = Project(f.m_manip.m_vRing[2][45], &M);
    const QPoint b = Project(f.m_manip.m_vRing[2][85], &M);
    const Vec3 x0 = f.m_vAxisX, z0 = f.m_vAxisZ;
    const int records = manager->m_placementHistory.Size();
    // The implant's crown is picked too: its
    // pickers miss and must not undo the fixture ring's grab.
    env.app.m_vecCrowns[size_t(s)].m_bHighlighted = 1;
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_bFixturePicked, 1);
    if (!view->m_bCrownPicked) {
        ASSERT_EQ(view->m_nDragMode, 1) << "a crown picker's miss undid the fixture ring's grab";
    }
    mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(gfx::Vec3Length(f.m_vAxisX - x0), 0.3f);
    EXPECT_LT(gfx::Vec3Length(f.m_vAxisZ - z0), 1e-4f) << "the Z ring turns about the fixture's own axis";
    ASSERT_EQ(manager->m_placementHistory.Size(), records + 1);
    EXPECT_EQ(manager->m_placementHistory.Record(records)->m_nKind, 7);
    // A second release without a drag pushes nothing.
    mouse(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(manager->m_placementHistory.Size(), records + 1);

    MprImplantSteps::SelectImplant(env.app, s);
    const Vec3 before = f.m_vAxisX;
    QWheelEvent wheel(QPointF(bone), QPointF(view->mapToGlobal(bone)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_NEAR(std::acos(std::min(1.0f, gfx::Vec3Dot(before, f.m_vAxisX))) * 57.29578f, 5.0f, 0.01f);
}

// The views here draw at every request, as tools and tests that drive a view
// draw them: the release of a ring drag projects the implant's outlines onto
// the panorama before it asks the views to draw, so the panorama the release
// draws shows the implant as the drag left it, as a fresh frame does.
TEST_F(PanoramaVolumeGl, TheReleaseOfARingDragDrawsThePanoramaWithTheOutlineMoved)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(20));
    const int s = env.app.m_nSelectedFixture;
    ASSERT_GE(PlaceOnBone(s).x(), 0);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(s)].m_bPlaced, 1);
    PanoramaView* panorama = manager->GetPanoramaWidget()->GetPanoramaView();
    panorama->setParent(nullptr);
    panorama->resize(kW, 300);
    panorama->show();
    QCoreApplication::processEvents();
    const auto shown = [&] { return apptest::readImage(*env.app.m_pDevice, *panorama->SwapChain()); };
    const auto fresh = [&] {
        panorama->RenderScene();
        return shown();
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40
                     || std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > 40;
        return n;
    };
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    ASSERT_FALSE(f.m_vecPanoOutline.empty()) << "the implant lies in the panorama's band";
    const QImage placed = fresh();

    // Round its X ring from sample 45 to sample 85: the fixture tilts.
    Matrix M;
    view->GetFixturePickMatrix(&M, s);
    const QPoint a = Project(f.m_manip.m_vRing[0][45], &M);
    const QPoint b = Project(f.m_manip.m_vRing[0][85], &M);
    const Vec3 z0 = f.m_vAxisZ;
    mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        mouse(QEvent::MouseMove, a + (b - a) * k / 4, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    ASSERT_GT(gfx::Vec3Length(f.m_vAxisZ - z0), 0.2f) << "the ring drag tilted the fixture";

    const QImage released = shown();
    const QImage now = fresh();
    EXPECT_GT(differing(placed, now), 30) << "the tilt shows on the panorama";
    EXPECT_LT(differing(released, now), 5) << "the release drew the outline where the drag began";
}

// A crown picked while unlocked and then locked shows no manipulator: a drag
// from where its ring was turns the view and leaves the crown as it sits.
TEST_F(PanoramaVolumeGl, ALockedCrownsHiddenRingTurnsTheViewNotTheCrown)
{
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    PanoramaWidget* panel = manager->GetPanoramaWidget();
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    CrownObject& c = env.app.m_vecCrowns[size_t(s)];
    f.m_info.m_bDisplayAbutment = 1;
    panel->OnCbnSelchangeComboCrown(1); // "Unlock"
    ASSERT_EQ(f.m_bLockCrown, 0);
    frame();
    // A click on the crown picks it.
    Matrix M;
    view->GetCrownPickMatrix(&M, s);
    const QPoint on = Project((c.m_vBoundsMin + c.m_vBoundsMax) * 0.5f, &M);
    mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(c.m_bHighlighted, 1) << "the click did not pick the crown";
    panel->OnCbnSelchangeComboCrown(0); // "Lock"
    ASSERT_EQ(f.m_bLockCrown, 1);
    frame();
    view->GetCrownPickMatrix(&M, s);
    const QPoint a = Project(c.m_manip.m_vRing[2][45], &M);
    const QPoint b = Project(c.m_manip.m_vRing[2][85], &M);
    ASSERT_GT((b - a).manhattanLength(), 10);
    const Matrix rotation = c.m_matRotation;
    const Vec3 position = c.m_vPosition, axisX = c.m_vAxisX;
    const Matrix turn = camera->m_matWorld;
    drag(a, b, Qt::LeftButton);
    frame();
    EXPECT_LT(gfx::Vec3Length(gfx::Vec3TransformNormal(Vec3(1, 0, 0), c.m_matRotation)
                              - gfx::Vec3TransformNormal(Vec3(1, 0, 0), rotation)),
              1e-5f)
        << "the locked crown turned under a manipulator it does not show";
    EXPECT_LT(gfx::Vec3Length(c.m_vPosition - position), 1e-5f);
    EXPECT_LT(gfx::Vec3Length(c.m_vAxisX - axisX), 1e-5f);
    EXPECT_GT(gfx::Vec3Length(gfx::Vec3TransformNormal(Vec3(1, 0, 0), camera->m_matWorld)
                              - gfx::Vec3TransformNormal(Vec3(1, 0, 0), turn)),
              1e-3f)
        << "the drag did not turn the view";
}

// Of two implants only the selected one shows its rings. The other, picked
// earlier and still highlighted (a pick in another view selects without
// clearing it), shows none, and a drag where its ring would be turns the
// view, not that implant.
TEST_F(PanoramaVolumeGl, ADragOnTheRingOfAnImplantLeftHighlightedTurnsTheViewNotIt)
{
    const int a = PlaceImplant();
    ASSERT_GE(a, 0);
    // The second implant on bone well to the side of the first.
    ASSERT_NO_FATAL_FAILURE(AddImplant(21));
    const int b = env.app.m_nSelectedFixture;
    ASSERT_NE(a, b);
    frame();
    QPoint bone(-1, -1);
    for (int dx = kW / 5; dx < kW / 2 - 8 && bone.x() < 0; dx += 8)
        for (int sign : {1, -1})
            if (bone.x() < 0 && view->HitTestBone(float(kW / 2 + sign * dx), float(kH / 2)))
                bone = QPoint(kW / 2 + sign * dx, kH / 2);
    ASSERT_GE(bone.x(), 0) << "no bone beside the first implant";
    mouse(QEvent::MouseMove, bone, Qt::NoButton, Qt::NoButton);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(b)].m_bPlaced, 1);
    manager->m_bPlacing = false;
    // The first picked, then the second, as picks in a slice view do.
    MprImplantSteps::SelectImplant(env.app, a);
    MprImplantSteps::SelectImplant(env.app, b);
    FixtureObject& first = env.app.m_vecFixtures[size_t(a)];
    ASSERT_EQ(first.m_bHighlighted, 1);
    ASSERT_EQ(env.app.m_nSelectedFixture, b);
    frame();

    // Where the first implant's Z ring would be, off the second's rings.
    Matrix M;
    view->GetFixturePickMatrix(&M, a);
    const QPoint from = Project(first.m_manip.m_vRing[2][45], &M);
    const QPoint to = Project(first.m_manip.m_vRing[2][85], &M);
    ASSERT_GT((to - from).manhattanLength(), 10);
    const FixtureObject& second = env.app.m_vecFixtures[size_t(b)];
    const Vec3 x0 = gfx::Vec3Normalize(first.m_vAxisX), p0 = first.m_vPosition;
    const Vec3 x1 = gfx::Vec3Normalize(second.m_vAxisX), p1 = second.m_vPosition;
    const Matrix turn = camera->m_matWorld;
    drag(from, to, Qt::LeftButton);
    frame();
    const auto turnedBy = [](const Vec3& before, const Vec3& now) {
        return std::acos(std::clamp(gfx::Vec3Dot(before, gfx::Vec3Normalize(now)), -1.0f, 1.0f)) * 57.29578f;
    };
    // Neither implant turns, the one whose ring lay there nor the selected one.
    EXPECT_LT(turnedBy(x0, first.m_vAxisX), 0.5f) << "the implant left highlighted turned by "
                                                 << turnedBy(x0, first.m_vAxisX) << " degrees";
    EXPECT_LT(turnedBy(x1, second.m_vAxisX), 0.5f) << "the selected implant turned by "
                                                  << turnedBy(x1, second.m_vAxisX) << " degrees";
    EXPECT_LT(gfx::Vec3Length(first.m_vPosition - p0), 1e-5f);
    EXPECT_LT(gfx::Vec3Length(second.m_vPosition - p1), 1e-5f);
    // The view turns as a drag over bone turns it (a press that took a ring
    // it does not show turned nothing at all).
    float viewTurned = 0;
    for (const Vec3& e : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)})
        viewTurned = std::max(viewTurned, turnedBy(gfx::Vec3Normalize(gfx::Vec3TransformNormal(e, turn)),
                                                   gfx::Vec3TransformNormal(e, camera->m_matWorld)));
    EXPECT_GT(viewTurned, 2.0f) << "the drag turned the view by " << viewTurned << " degrees";
}

// The implant-axis button hides the fixture's grey axis arrow and nothing
// else: the rings of the picked fixture, which a press still grabs, stay drawn.
TEST_F(PanoramaVolumeGl, HidingTheImplantAxisKeepsTheManipulatorInSight)
{
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    PanoramaWidget* panel = manager->GetPanoramaWidget();
    ASSERT_NE(panel->m_pVisibleImplantAxisButton, nullptr);
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    ASSERT_EQ(f.m_bHighlighted, 1);
    const QImage on = frame();
    panel->m_pVisibleImplantAxisButton->click();
    ASSERT_EQ(view->m_bShowImplantAxis, 0);
    const QImage off = frame();
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 30;
    };
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += differs(on.pixel(x, y), off.pixel(x, y));
    EXPECT_GT(changed, 10) << "the axis arrow is hidden";
    // Samples of the three rings, off the fixture's long axis.
    Matrix M;
    view->GetFixturePickMatrix(&M, s);
    int samples = 0, kept = 0;
    for (int ring = 0; ring < 3; ++ring)
        for (int k = 15; k < 360; k += 30) {
            const QPoint p = Project(f.m_manip.m_vRing[size_t(ring)][size_t(k)], &M);
            if (p.x() < 1 || p.y() < 1 || p.x() >= kW - 1 || p.y() >= kH - 1)
                continue;
            ++samples;
            kept += !differs(on.pixel(p), off.pixel(p));
        }
    ASSERT_GT(samples, 20);
    EXPECT_GT(kept, samples * 3 / 4) << "the manipulator went with the axis";
    panel->m_pVisibleImplantAxisButton->click();
    EXPECT_EQ(frame(), on);
}

// An upper-jaw implant's crown, unlocked: it stays where it stood, and so
// does its outline on the panorama when the fixture under it turns.
TEST_F(PanoramaVolumeGl, AnUnlockedUpperCrownKeepsItsPanoramaOutline)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(3));
    const int s = env.app.m_nSelectedFixture;
    // The tooth chart's choice of an upper tooth, as the add-fixture dialog makes it.
    env.app.m_vecFixtures[size_t(s)].m_bUpperJaw = env.app.m_vecFixtures[size_t(s)].m_bFlipped = 1;
    const QPoint bone = PlaceOnBone(s);
    ASSERT_GE(bone.x(), 0);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(s)].m_bPlaced, 1);
    const CrownObject& c = env.app.m_vecCrowns[size_t(s)];
    const std::vector<Vec3> placed = c.m_vecPanoOutline;
    ASSERT_FALSE(placed.empty()) << "no outline to compare";
    manager->GetPanoramaWidget()->OnCbnSelchangeComboCrown(1); // "Unlock"
    ASSERT_EQ(env.app.m_vecFixtures[size_t(s)].m_bLockCrown, 0);
    wheel(120); // turns the fixture and projects the implant again
    ASSERT_EQ(c.m_vecPanoOutline.size(), placed.size());
    float worst = 0;
    for (size_t k = 0; k < placed.size(); ++k)
        worst = std::max(worst, std::abs(c.m_vecPanoOutline[k].z - placed[k].z));
    EXPECT_LT(worst, 1e-3f) << "the unlocked crown's outline moved although the crown did not";
}

TEST_F(PanoramaVolumeGl, FixtureTouchingACanalWarnsAndACaptureWritesAJpeg)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(20));
    const int s = env.app.m_nSelectedFixture;
    frame();
    const QPoint bone = BonePixel();
    ASSERT_GE(bone.x(), 0);
    mouse(QEvent::MouseMove, bone, Qt::NoButton, Qt::NoButton);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, bone, view->mapToGlobal(bone), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    const FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    ASSERT_EQ(f.m_bPlaced, 1);
    const auto warnings = [&](const QImage& im) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb c = im.pixel(x, y);
                n += qRed(c) > 200 && qGreen(c) > 230 && qBlue(c) < 60;
            }
        return n;
    };
    EXPECT_EQ(warnings(frame()), 0);
    // A canal running through the fixture's first vertex.
    NerveCanal canal;
    canal.m_fRadius = 0.1f;
    const Vec3 v = gfx::Vec3TransformCoord(Vec3(f.m_vecMesh[0].x, f.m_vecMesh[0].y, f.m_vecMesh[0].z),
                                           f.GetWorldMatrix());
    canal.m_samples = {v - Vec3(0.3f, 0, 0), v, v + Vec3(0.3f, 0, 0)};
    env.app.m_vecNerves.push_back(canal);
    const QImage warned = frame();
    EXPECT_LT(f.m_fNerveDistance, 0.2f);
    EXPECT_GT(warnings(warned), 10) << "\"Warning!!!\"";

    manager->m_bCaptureMode = true;
    mouse(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bCaptureHighlight, 1);
    frame();
    mouse(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {200, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(manager->m_bCaptureMode);
    QStringList jpegs;
    QDirIterator it(env.base.path(), QStringList{"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(QDir(env.base.path()).filePath("Data/")))
            jpegs << f;
    }
    ASSERT_EQ(jpegs.size(), 1);
    EXPECT_EQ(QImage(jpegs.first()).size(), QSize(kW, kH));
}

// 3D distance: a press on bone starts it, a finishing press off the volume
// before any end was tracked leaves it waiting, a press on bone ends it.
// Delete then takes the selected measurement, not the implant; with none
// selected it asks about the implant, and No keeps lists and history.
TEST_F(PanoramaVolumeGl, DistanceWaitsForItsEndAndDeleteTakesMeasurementsFirst)
{
    ASSERT_NO_FATAL_FAILURE(AddImplant(20));
    const int s = env.app.m_nSelectedFixture;
    const QPoint bone = PlaceOnBone(s);
    ASSERT_GE(bone.x(), 0);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(s)].m_bPlaced, 1);

    manager->SetTool3DDistance();
    mouse(QEvent::MouseButtonPress, bone, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, bone, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view->m_vecMeasurements.size(), 1u);
    EXPECT_EQ(view->m_bMeasuring3D, 1);
    mouse(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_bMeasuring3D, 1) << "an untracked end off the volume ended the distance";
    EXPECT_EQ(view->m_nDistance3DCount, 0);
    const QPoint other = bone + QPoint(40, 0);
    ASSERT_TRUE(view->HitTestBone(float(other.x()), float(other.y())));
    mouse(QEvent::MouseMove, other, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, other, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, other, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_bMeasuring3D, 0);
    EXPECT_EQ(view->m_nDistance3DCount, 1);
    EXPECT_EQ(env.app.m_bToolActive, 0);
    const auto& pts = view->m_vecMeasurements[0].m_distance3D.m_points;
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_GT(gfx::Vec3Length(pts[1].m_vPos - pts[0].m_vPos), 0.05f);

    // The finishing press selected the measurement: Delete removes it only.
    const size_t fixtures = env.app.m_vecFixtures.size();
    const int records = manager->m_placementHistory.Size();
    const size_t asked = env.messages.size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
    EXPECT_TRUE(view->m_vecMeasurements.empty());
    EXPECT_EQ(env.app.m_vecFixtures.size(), fixtures);
    EXPECT_EQ(env.messages.size(), asked) << "no question while a measurement was selected";
    // No measurement selected now, the implant picked: the question, answered
    // No, keeps lists and history.
    MprImplantSteps::SelectImplant(env.app, s);
    QCoreApplication::sendEvent(view, &del);
    EXPECT_EQ(env.messages.size(), asked + 1);
    EXPECT_EQ(env.app.m_vecFixtures.size(), fixtures);
    EXPECT_EQ(env.app.m_vecCrowns.size(), fixtures);
    EXPECT_EQ(manager->m_placementHistory.Size(), records);
}

// A closed outline cuts the volume: what projects inside it is gone; the
// rest is drawn from the sculpted copy in about the colour it had.
TEST_F(PanoramaVolumeGl, SculptureCutsWhatTheOutlineEncloses)
{
    const QImage before = frame();
    manager->SetToolVolumeSculpture();
    const QPoint c(kW / 2, kH / 2);
    for (const QPoint p : {c + QPoint(-60, -60), c + QPoint(60, -60), c + QPoint(60, 60), c + QPoint(-60, 60)}) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    mouse(QEvent::MouseMove, c + QPoint(-60, 60), Qt::NoButton, Qt::NoButton);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, c, view->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    EXPECT_EQ(manager->m_bSculptReady, 1);
    mouse(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(env.app.m_bSculptActive, 1);
    EXPECT_TRUE(view->m_vecSculptPolygon.empty());
    const QImage after = frame();
    ASSERT_EQ(after.size(), before.size()) << "the double click that ends the outline must not maximise the view";
    // Inside the outline the volume is gone: the background shows.
    const QRgb bg = after.pixel(3, kH / 2);
    int cleared = 0, kept = 0, shownInside = 0, clearedInside = 0;
    for (int y = c.y() - 40; y <= c.y() + 40; y += 4)
        for (int x = c.x() - 40; x <= c.x() + 40; x += 4) {
            const QRgb a = after.pixel(x, y);
            const bool wasShown = qGray(before.pixel(x, y)) > qGray(bg) + 30;
            cleared += std::abs(qGray(a) - qGray(bg)) < 12 && wasShown;
            // The closing double click takes the last corner's place: the
            // outline is the triangle of the first three, above its diagonal.
            if (x - c.x() > y - c.y() + 8) {
                shownInside += wasShown;
                clearedInside += std::abs(qGray(a) - qGray(bg)) < 12 && wasShown;
            }
        }
    // Outside it the volume stays where it was, in the colour it had: the
    // copy is drawn the way round the volume is, not mirrored front to back,
    // and the bone is neither paled nor covered by a grey fog.
    int shownBefore = 0, appeared = 0;
    long sumBefore[3] = {0, 0, 0}, sumAfter[3] = {0, 0, 0};
    for (int y = 0; y < kH; y += 6)
        for (int x = 0; x < kW; x += 6) {
            if (std::abs(x - c.x()) < 80 && std::abs(y - c.y()) < 80)
                continue;
            const QRgb b = before.pixel(x, y), a = after.pixel(x, y);
            const bool wasShown = qGray(b) > qGray(bg) + 30, isShown = qGray(a) > qGray(bg) + 30;
            appeared += isShown && !wasShown;
            if (!wasShown)
                continue;
            ++shownBefore;
            kept += isShown;
            if (isShown) {
                const int b3[3] = {qRed(b), qGreen(b), qBlue(b)}, a3[3] = {qRed(a), qGreen(a), qBlue(a)};
                for (int i = 0; i < 3; ++i) {
                    sumBefore[i] += b3[i];
                    sumAfter[i] += a3[i];
                }
            }
        }
    EXPECT_GT(cleared, 100);
    EXPECT_GT(clearedInside, shownInside * 19 / 20) << "inside the outline the volume is gone";
    EXPECT_GT(kept, shownBefore * 19 / 20) << "outside the outline the volume stays: " << kept << " of " << shownBefore;
    EXPECT_LT(appeared, shownBefore / 20) << "the volume shows where it did not before";
    // The copy is drawn by unlit slices, the whole volume by lit rays: the
    // shading alone moves the bone's mean by 18 levels in red here. With the
    // air that the cut range drops the copy darkened by 33; at two fifths of
    // the opacity it paled by 43 to 62 a channel.
    ASSERT_GT(kept, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(double(sumAfter[i]) / kept, double(sumBefore[i]) / kept, 25.0)
            << "channel " << i << " of the bone's mean colour";

    // The 3D reset brings the whole volume back.
    manager->GetPanoramaWidget()->BtnClickd3D_Reset();
    EXPECT_EQ(env.app.m_bSculptActive, 0);
    EXPECT_FALSE(env.app.m_pSculptTexture);
    const QImage reset = frame();
    int back = 0, hidden = 0;
    for (int y = c.y() - 40; y <= c.y() + 40; y += 4)
        for (int x = c.x() - 40; x <= c.x() + 40; x += 4)
            if (qGray(before.pixel(x, y)) > qGray(bg) + 30) {
                ++hidden;
                back += qGray(reset.pixel(x, y)) > qGray(bg) + 30;
            }
    EXPECT_GT(back, hidden * 9 / 10) << "after the reset the volume shows inside the old outline again";
}

// With the 2D sections shown in 3D the wheel steps the centre cross-section
// (there and back), not the axial plane; with Control it shifts the section
// plane instead.
TEST_F(PanoramaVolumeGl, WheelStepsTheCentreSectionWhileSectionsShowIn3D)
{
    PanoramaAxialView* axial = manager->GetPanoramaWidget()->GetAxialView();
    ASSERT_NE(axial, nullptr);
    frame();
    manager->m_b2D3D = true;
    const int index0 = axial->m_nSectionIndex;
    const float z0 = env.app.m_mprPlaneQuads[1][0].z;
    wheel(120);
    ASSERT_FALSE(axial->m_curve.m_vecSamples.empty());
    const int index1 = axial->m_nSectionIndex;
    EXPECT_GT(index1, index0);
    wheel(-120);
    EXPECT_EQ(axial->m_nSectionIndex, index0);
    EXPECT_EQ(env.app.m_mprPlaneQuads[1][0].z, z0) << "the axial plane stays";

    key(QEvent::KeyPress, Qt::Key_Control);
    wheel(120);
    key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(axial->m_nSectionIndex, index0);
    EXPECT_NEAR(view->m_fSectionOffset, 0.05f, 1e-6f);

    // Without the 2D sections the wheel moves the axial plane again.
    manager->m_b2D3D = false;
    wheel(120);
    EXPECT_EQ(axial->m_nSectionIndex, index0);
    EXPECT_NE(env.app.m_mprPlaneQuads[1][0].z, z0);
}

// A horizontal wheel (tilt wheel, trackpad: a vertical delta of 0) over the
// 3D view neither turns the selected implant nor steps the axial plane: the
// 3D view shows what it showed; a vertical notch still turns it.
TEST_F(PanoramaVolumeGl, AHorizontalWheelTurnsNothing)
{
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    MprImplantSteps::SelectImplant(env.app, s);
    const QImage before = frame();
    ASSERT_FALSE(before.isNull());
    const QPoint p(kW / 2, kH / 2);
    QWheelEvent sideways(QPointF(p), QPointF(view->mapToGlobal(p)), QPoint(), QPoint(120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &sideways);
    EXPECT_TRUE(frame() == before) << "the implant or the axial plane moved";
    wheel(120);
    EXPECT_FALSE(frame() == before) << "a vertical notch turns the implant";
}

// Deleting one of two implants with this view's Delete ends the placement
// history, as in every view that deletes implants: the main window's undo
// and redo then change nothing, where the undo took the other implant's
// placement back.
TEST_F(PanoramaVolumeGl, DeleteEndsThePlacementHistory)
{
    // The pointer over the view, as for the key, frames it.
    mouse(QEvent::MouseMove, QPoint(kW / 2, kH / 2), Qt::NoButton, Qt::NoButton);
    const QImage bare = frame();
    const int first = PlaceImplant();
    ASSERT_GE(first, 0);
    ASSERT_NO_FATAL_FAILURE(AddImplant(21));
    const int second = env.app.m_nSelectedFixture;
    frame();
    const QPoint bone = BonePixel();
    ASSERT_GE(bone.x(), 0);
    mouse(QEvent::MouseMove, bone + QPoint(30, 0), Qt::NoButton, Qt::NoButton);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, bone + QPoint(30, 0), view->mapToGlobal(bone + QPoint(30, 0)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    ASSERT_EQ(env.app.m_vecFixtures.size(), 2u);
    ASSERT_EQ(env.app.m_vecFixtures[size_t(second)].m_bPlaced, 1);
    manager->m_bPlacing = false;
    env.app.m_vecFixtures[size_t(first)].m_bHighlighted = 0;
    MprImplantSteps::SelectImplant(env.app, second);
    std::vector<QString> questions;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
        questions.push_back(text);
        return QMessageBox::Yes;
    });
    key(QEvent::KeyPress, Qt::Key_Delete);
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    ASSERT_EQ(questions.size(), 1u);
    ASSERT_EQ(env.app.m_vecFixtures.size(), 1u);
    const auto changed = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i)
                n += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j))) > 6;
        return n;
    };
    const QImage deleted = frame();
    ASSERT_GT(changed(deleted, bare), 50) << "the first implant is shown";
    env.viewer->Undo();
    EXPECT_LT(changed(frame(), deleted), 10) << "the undo changed the screen";
    EXPECT_EQ(env.app.m_vecFixtures.size(), 1u);
    env.viewer->Redo();
    EXPECT_LT(changed(frame(), deleted), 10) << "the redo changed the screen";
}

// Every move and turn of the selected fixture in this view re-samples the
// bone density around it: the model view then holds what the volume gives
// at the fixture's new pose.
TEST_F(PanoramaVolumeGl, MovesAndTurnsResampleTheImplantDensity)
{
    const int s = PlaceImplant();
    ASSERT_GE(s, 0);
    ImplantModelView* model = manager->GetPanoramaWidget()->GetImplantModelView();
    ASSERT_NE(model, nullptr);
    FixtureObject& f = env.app.m_vecFixtures[size_t(s)];
    const auto atPose = [&] {
        ImplantDensity::Texels t{};
        ImplantDensity::SampleCylinder(t, f.m_densityCylinder, f.GetWorldMatrix(),
                                       ImplantDensity::VoxelSource::FromApp());
        return t;
    };
    EXPECT_EQ(model->m_texels, atPose()) << "sampled when placed";
    EXPECT_EQ(f.m_densityCylinder[ImplantDensity::kPoints - 1].v, 1.0f);

    struct Step
    {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"arrow key", [&] { key(QEvent::KeyPress, Qt::Key_Right); key(QEvent::KeyPress, Qt::Key_Right); }},
        {"wheel turn", [&] { wheel(120); }},
        {"arrow key with Shift",
         [&] {
             key(QEvent::KeyPress, Qt::Key_Shift);
             key(QEvent::KeyPress, Qt::Key_Up);
             key(QEvent::KeyRelease, Qt::Key_Shift);
         }},
        {"ring drag",
         [&] {
             Matrix M;
             view->GetFixturePickMatrix(&M, s);
             const QPoint a = Project(f.m_manip.m_vRing[2][45], &M), b = Project(f.m_manip.m_vRing[2][85], &M);
             mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
             mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        MprImplantSteps::SelectImplant(env.app, s);
        const Matrix pose = f.GetWorldMatrix();
        // A turn about the long axis may leave every sample as it was: what
        // the view held before is wiped, so only a re-sample restores it.
        model->m_texels.fill(-5000.0f);
        step.run();
        ASSERT_NE(f.GetWorldMatrix(), pose) << "the step moved nothing";
        EXPECT_EQ(model->m_texels, atPose());
    }
}

// The extracted surface of a phantom ball is drawn, lit, where the volume
// shows the ball.
class PanoramaVolumeSurfaceGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = spec.slices = kN;
        spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
        spec.hu = [this](int x, int y, int z) { return Hu(x, y, z); };
        const QString first = studytest::WriteSeries(dir, "ball", spec);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_EQ(env.app.LoadStudyPath(first), 1);
        env.app.m_nWorkspace = 1;
        view = env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetVolumeView();
        view->setParent(nullptr);
        view->resize(kW, kH);
        view->show();
        QCoreApplication::processEvents();
        view->m_fZoom = 4.0f;
    }
    void TearDown() override { solvane::MarchingCubePoly::GetInstance().ReleaseBuffers(); }
    // A ball of radius 10 voxels, off the centre in x and y, in air.
    virtual double Hu(int x, int y, int z) const
    {
        const double dx = x - kBall[0], dy = y - kBall[1], dz = z - kBall[2];
        return dx * dx + dy * dy + dz * dz <= 100.0 ? 1500.0 : -1000.0;
    }
    QImage frame()
    {
        view->RenderScene(false);
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }
    // Pixels where two frames differ, with their centre.
    static int Blob(const QImage& im, const QImage& base, int threshold, QPointF* centre)
    {
        int n = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QRgb c = im.pixel(x, y), bg = base.pixel(x, y);
                if (std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) + std::abs(qBlue(c) - qBlue(bg))
                    < threshold)
                    continue;
                ++n;
                sx += x;
                sy += y;
            }
        *centre = n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
        return n;
    }

    static constexpr int kN = 64, kW = 480, kH = 480;
    static constexpr int kBall[3] = {22, 40, 32};
    QTemporaryDir dir;
    studytest::StudyEnv env;
    PanoramaVolumeView* view = nullptr;
};

TEST_F(PanoramaVolumeSurfaceGl, TheSurfaceIsDrawnWhereTheBallIs)
{
    // Where the volume shows the ball: what a transparent volume leaves out.
    const QImage shown = frame();
    view->m_fOpacity = 0.0f;
    const QImage bare = frame();
    QPointF volumeCentre;
    const int volumePixels = Blob(shown, bare, 60, &volumeCentre);
    ASSERT_GT(volumePixels, 500);

    // The surface alone, over the transparent volume.
    solvane::MarchingCubePoly& poly = solvane::MarchingCubePoly::GetInstance();
    ASSERT_TRUE(poly.BuildVolumePolygonMarchingCube2(nullptr, 1024.0f + 250.0f));
    ASSERT_GT(poly.TriangleCount(), 100);
    const QImage lit = frame();
    QPointF surfaceCentre;
    const int surfacePixels = Blob(lit, bare, 60, &surfaceCentre);
    // A disc of the ball's radius: 10 voxels of 0.05 cm over a 4-unit-high view of 480 pixels.
    const double r = 10 * 0.05 / 4.0 * kH;
    EXPECT_NEAR(surfacePixels, 3.14159 * r * r, 0.25 * 3.14159 * r * r);
    EXPECT_LT(std::hypot(surfaceCentre.x() - volumeCentre.x(), surfaceCentre.y() - volumeCentre.y()), 4.0)
        << "surface at " << surfaceCentre.x() << "," << surfaceCentre.y() << ", volume at " << volumeCentre.x()
        << "," << volumeCentre.y();
    // Lit: brighter facing the viewer than at the rim.
    const QPoint c = surfaceCentre.toPoint();
    EXPECT_GT(qGray(lit.pixel(c)), qGray(lit.pixel(c + QPoint(int(r * 0.93), 0))) + 20);
    EXPECT_GT(qGray(lit.pixel(c)), 150);
}

// The same ball with a soft edge, as bone meets soft tissue over a voxel or
// two: its surface shades smoothly, with no facet edges across the disc.
class PanoramaVolumeSoftBallGl : public PanoramaVolumeSurfaceGl
{
protected:
    double Hu(int x, int y, int z) const override
    {
        const double dx = x - kBall[0], dy = y - kBall[1], dz = z - kBall[2];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        return std::clamp(1500.0 - 1250.0 * (d - 9.5), -1000.0, 1500.0);
    }
};

TEST_F(PanoramaVolumeSoftBallGl, TheCurvedSurfaceShadesSmoothly)
{
    view->m_fOpacity = 0.0f;
    const QImage bare = frame();
    solvane::MarchingCubePoly& poly = solvane::MarchingCubePoly::GetInstance();
    ASSERT_TRUE(poly.BuildVolumePolygonMarchingCube2(nullptr, 1024.0f + 250.0f));
    const QImage lit = frame();
    QPointF centre;
    ASSERT_GT(Blob(lit, bare, 60, &centre), 500);
    const double r = 10 * 0.05 / 4.0 * kH;
    const QPoint c = centre.toPoint();
    // Rows and columns across the disc's inner part: neighbouring pixels
    // differ by a few grey levels, and the change itself changes slowly.
    // The panorama curve's red lines cross the disc and are left out.
    int worstStep = 0, worstBend = 0, samples = 0;
    // Inside 0.6 of the radius the shading, the highlight's edge included,
    // changes by a few grey levels a pixel; between flat facets some six
    // pixels wide the normal turns by a tenth of a radian, which jumps by
    // tens of levels.
    const int reach = int(0.6 * r);
    for (int k = -2; k <= 2; ++k) {
        for (bool rows : {true, false}) {
            std::vector<int> g;
            const auto measure = [&] {
                for (size_t i = 1; i < g.size(); ++i)
                    worstStep = std::max(worstStep, std::abs(g[i] - g[i - 1]));
                for (size_t i = 2; i < g.size(); ++i)
                    worstBend = std::max(worstBend, std::abs(g[i] - 2 * g[i - 1] + g[i - 2]));
                samples += int(g.size());
                g.clear();
            };
            for (int t = -reach; t <= reach; ++t) {
                const QPoint at = rows ? c + QPoint(t, k * reach / 3) : c + QPoint(k * reach / 3, t);
                if (std::hypot(at.x() - centre.x(), at.y() - centre.y()) > reach)
                    continue;
                const QRgb px = lit.pixel(at);
                if (std::abs(qRed(px) - qGreen(px)) > 12 || std::abs(qGreen(px) - qBlue(px)) > 12) {
                    measure(); // a line: the run before it ends here
                    continue;
                }
                g.push_back(qGray(px));
            }
            measure();
        }
    }
    EXPECT_GT(samples, 8 * reach) << "most of the disc measured";
    EXPECT_LE(worstStep, 10) << "bend " << worstBend;
    EXPECT_LE(worstBend, 8) << "step " << worstStep;
    // Lit, not flat: brighter facing the viewer than towards the rim.
    EXPECT_GT(qGray(lit.pixel(c)), qGray(lit.pixel(c + QPoint(int(0.9 * r), 0))) + 20);
}
