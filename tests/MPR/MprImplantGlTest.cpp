// Placing, sliding, undoing and deleting an implant in the MPR axial view on
// a phantom study with the sample catalogue, under Xvfb.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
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

// The placed fixture is cut by each of the three slices where it stands, and
// a grab of its turning handle turns it about the slice normal.
TEST_F(MprImplantGl, CutInTheThreeSlicesAndTurnedByItsHandle)
{
    ChooseAndPlace();
    const QPoint over = axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint();
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, over, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(fixture().m_bPlaced, 1);
    ASSERT_FALSE(fixture().m_vecMesh.empty());
    const Vec3 c = fixture().m_vPosition;
    const Vec3 lo = fixture().m_vBoundsMin, hi = fixture().m_vBoundsMax;

    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    const char* names[3] = {"axial", "coronal", "sagittal"};
    for (int v = 0; v < 3; ++v) {
        MPRSliceView* view = views[v];
        if (view != axial) {
            view->setParent(nullptr);
            view->resize(300, 300);
            view->show();
        }
        view->RenderScene();
        ASSERT_TRUE(view->SwapChain()) << names[v];
        const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
        // The fixture's box on the screen (its rotation is the identity here).
        QRectF box;
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
            const QPointF p = view->WorldToScreen(c + corner);
            box = box.isNull() ? QRectF(p, QSizeF(0.001, 0.001)) : box.united(QRectF(p, QSizeF(0.001, 0.001)));
        }
        const QRect near = box.toAlignedRect().adjusted(-3, -3, 3, 3);
        const QRect around = near.adjusted(-30, -30, 30, 30) & image.rect();
        QRect cut;
        int outside = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (!(qGreen(px) > 180 && qRed(px) < 90 && qBlue(px) < 90))
                    continue;
                if (near.contains(x, y))
                    cut |= QRect(x, y, 1, 1);
                else
                    ++outside;
            }
        // The cut lies on the fixture's own pixels and spans most of its box.
        EXPECT_EQ(outside, 0) << names[v];
        EXPECT_GE(cut.width(), int(0.6 * box.width())) << names[v];
        EXPECT_GE(cut.height(), int(0.6 * box.height())) << names[v];
    }

    // Placed on the crossing, its handles lie under the plane lines; slide it off them.
    const QPoint at = axial->WorldToScreen(c).toPoint();
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step)
        send(QEvent::MouseMove, at + QPoint(5 * step, 5 * step), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(25, 25), Qt::LeftButton, Qt::NoButton);
    const Vec3 moved = fixture().m_vPosition;
    ASSERT_GT(std::fabs(moved.x - c.x), 1e-3f);

    // The handles are drawn while the pointer is in the view: yellow over the grey slice.
    const FixtureObject& f = fixture();
    const Vec3 handle = gfx::Vec3TransformCoord(f.m_manip.m_vLine[6][46], f.GetWorldMatrix());
    const QPoint grab = axial->WorldToScreen(handle).toPoint();
    send(QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    axial->RenderScene();
    {
        const QImage image = apptest::readImage(*env.app.m_pDevice, *axial->SwapChain());
        bool yellow = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb px = image.pixel(grab + QPoint(dx, dy));
                yellow = yellow || (qRed(px) - qBlue(px) > 40 && qGreen(px) - qBlue(px) > 40);
            }
        EXPECT_TRUE(yellow) << "handle line 6 drawn";
    }

    // Grab it and go round the fixture: each move turns it 3 degrees about the slice normal.
    const int before = pano->m_placementHistory.Size();
    const gfx::Vec3 axisBefore = f.m_vAxisX;
    const QPoint centre = axial->WorldToScreen(moved).toPoint();
    const float r = std::hypot(float(grab.x() - centre.x()), float(grab.y() - centre.y()));
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(axial->m_bFixtureRotating, 1);
    const float start = std::atan2(float(grab.y() - centre.y()), float(grab.x() - centre.x()));
    QPoint last = grab;
    for (int step = 1; step <= 5; ++step) {
        const float a = start + 0.1f * float(step);
        last = centre + QPoint(int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))));
        send(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    const float turned = std::acos(std::clamp(gfx::Vec3Dot(axisBefore, fixture().m_vAxisX), -1.0f, 1.0f)) / 0.017453292f;
    EXPECT_GT(turned, 2.9f);
    EXPECT_NEAR(std::fmod(turned + 0.5f, 3.0f), 0.5f, 0.05f) << turned; // whole 3-degree steps
    EXPECT_NEAR(fixture().m_vAxisX.z, 0.0f, 1e-4f); // about the axial normal
    EXPECT_NEAR(fixture().m_vPosition.x, moved.x, 1e-6f); // a turn does not move it
    EXPECT_NEAR(fixture().m_vPosition.y, moved.y, 1e-6f);
    ASSERT_EQ(pano->m_placementHistory.Size(), before + 1);
    EXPECT_EQ(pano->m_placementHistory.Record(before)->m_nKind, int(UndoFixtureMoved));
    EXPECT_EQ(fixture().m_bViewTarget, 1); // the handles stay after a press beside the fixture
}

// A fixture standing on the planes' crossing is slid, not the planes turned.
TEST_F(MprImplantGl, ADragOnAFixtureOnThePlaneLinesSlidesIt)
{
    ChooseAndPlace();
    const QPoint over = axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint();
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, over, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    const Vec3 placed = fixture().m_vPosition;
    const QPoint at = axial->WorldToScreen(placed).toPoint();
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        send(QEvent::MouseMove, at + QPoint(-2 * step, -5 * step), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(-16, -40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(axial->m_fRotAngle, 0.0f);
    const QPointF now = axial->WorldToScreen(fixture().m_vPosition);
    EXPECT_NEAR(now.x(), at.x() - 16, 2.5);
    EXPECT_NEAR(now.y(), at.y() - 40, 2.5);
}

// Each slice view grabs the fixture's two handles lying in its plane within
// 10 px (not 11) and turns the fixture so that the handle follows the pointer.
TEST_F(MprImplantGl, HandlesOfEachPlaneGrabAndFollowThePointer)
{
    ChooseAndPlace();
    const QPoint over = axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint();
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, over, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(fixture().m_bPlaced, 1);

    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    const char* names[3] = {"axial", "coronal", "sagittal"};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(names[v]);
        MPRSliceView* view = views[v];
        if (view != axial) {
            view->setParent(nullptr);
            view->resize(300, 300);
            view->show();
        }
        view->RenderScene();
        auto sendTo = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
        };
        // Off the plane lines first: slide it down and right in this slice.
        const QPoint at = view->WorldToScreen(fixture().m_vPosition).toPoint();
        sendTo(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        sendTo(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            sendTo(QEvent::MouseMove, at + QPoint(5 * step, 5 * step), Qt::NoButton, Qt::LeftButton);
        sendTo(QEvent::MouseButtonRelease, at + QPoint(25, 25), Qt::LeftButton, Qt::NoButton);

        const int line = view->Constants().handleLines[0];
        auto handleOnScreen = [&] {
            const FixtureObject& f = fixture();
            return view->WorldToScreen(gfx::Vec3TransformCoord(f.m_manip.m_vLine[size_t(line)][46], f.GetWorldMatrix()));
        };
        const QPoint handle = handleOnScreen().toPoint();
        const struct
        {
            int offset;
            int grabbed;
        } picks[] = {{10, 1}, {11, 0}, {0, 1}};
        for (const auto& pick : picks) {
            const QPoint p = handle + QPoint(0, pick.offset);
            sendTo(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            sendTo(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            EXPECT_EQ(view->m_bFixtureRotating, pick.grabbed) << pick.offset << " px";
            if (pick.grabbed && pick.offset == 0)
                break; // keep this grab for the turn
            sendTo(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
        ASSERT_EQ(view->m_bFixtureRotating, 1);
        const QPointF centre = view->WorldToScreen(fixture().m_vPosition);
        const QPointF before = handleOnScreen();
        const float r = float(std::hypot(before.x() - centre.x(), before.y() - centre.y()));
        const float start = float(std::atan2(before.y() - centre.y(), before.x() - centre.x()));
        QPoint last = handle;
        for (int step = 1; step <= 6; ++step) {
            const float a = start + 0.08f * float(step);
            last = (centre + QPointF(r * std::cos(a), r * std::sin(a))).toPoint();
            sendTo(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
        }
        sendTo(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        const QPointF after = handleOnScreen();
        const float turned = float(std::remainder(std::atan2(after.y() - centre.y(), after.x() - centre.x()) - start,
                                                  2 * 3.14159265358979));
        EXPECT_GT(turned, 2.0f * 0.017453292f) << "the handle went round with the pointer";
        EXPECT_LT(turned, 0.5f);
    }
}

// The coronal view places on a double click at the common point of the three
// planes; the sagittal view leaves the waiting fixture to the dialog.
TEST_F(MprImplantGl, CoronalDoubleClickPlacesSagittalDoesNot)
{
    ChooseAndPlace();
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    const struct
    {
        MPRSliceView* view;
        bool places;
    } cases[] = {{panel->GetSagittalView(), false}, {panel->GetCoronalView(), true}};
    for (const auto& c : cases) {
        MPRSliceView* view = c.view;
        view->setParent(nullptr);
        view->resize(300, 300);
        view->show();
        view->RenderScene();
        const QPoint p = view->WorldToScreen(Vec3(0.2f, 0.0f, 0.1f)).toPoint() + QPoint(7, -5);
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(view, &e);
        }
        EXPECT_EQ(pano->m_bPlacing, !c.places);
        EXPECT_EQ(fixture().m_bPlaced, c.places ? 1 : 0);
    }
    const float pixel = env.app.m_volumeInfo.extent[0] / 100.0f;
    EXPECT_NEAR(fixture().m_vPosition.x, 0.0f, 3 * pixel);
    EXPECT_NEAR(fixture().m_vPosition.y, 0.0f, 3 * pixel);
    EXPECT_NEAR(fixture().m_vPosition.z, 0.0f, 3 * pixel);
}

} // namespace