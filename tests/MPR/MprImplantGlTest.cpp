// Placing, sliding, undoing and deleting an implant in the MPR axial view on
// a phantom study with the sample catalogue, under Xvfb.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "fixtures/ShownBox.h"
#include "AppMessages.h"
#include "DB/Framework/AddFixtureDialog.h"
#include "DB/Framework/ToothChart.h"
#include "DB/Framework/ToothPlacement.h"
#include "MainTool/MainToolManager.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/Render/VoxelLookup.h"
#include "Views/Render/VoxelValue.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Render/Volume.h"
#include "Views/Implant/ImplantDensity.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaCurve.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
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
        if (f.contains("/SampleStudy/"))
            continue;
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

void SendTo(MPRSliceView* view, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
}

void DoubleClick(MPRSliceView* view, QPoint p)
{
    SendTo(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendTo(view, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    SendTo(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void Drag(MPRSliceView* view, QPoint from, QPoint by, int steps)
{
    SendTo(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    SendTo(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= steps; ++k)
        SendTo(view, QEvent::MouseMove, from + by * k / steps, Qt::NoButton, Qt::LeftButton);
    SendTo(view, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

// Signed distance of p from MPR plane (1 axial, 2 coronal, 3 sagittal) as the renderer holds it.
float DistanceToPlane(const MprPlaneSet& planes, int plane, const Vec3& p)
{
    const Vec3* c = planes.m_outlineB[plane - 1];
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(c[1] - c[0], c[3] - c[0]));
    return gfx::Vec3Dot(n, p - c[0]);
}

// The add-fixture dialog's OK for a tooth (universal number) with the catalogue's first fixture.
void AddFromDialog(int tooth)
{
    AddFixtureDialog d;
    QAbstractButton* b = d.m_pToothButtonGroup->button(ToothChart::IdOfTooth(tooth));
    ASSERT_TRUE(b);
    b->pressed();
    b->click();
    d.SlotOK();
}

void ShowSliceViews(MPRSliceView* const (&views)[3])
{
    for (MPRSliceView* v : views) {
        v->setParent(nullptr);
        v->resize(300, 300);
        v->show();
        v->RenderScene();
    }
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

    // The main window's Undo and Redo do nothing in the MPR work space.
    const Vec3 slid = fixture().m_vPosition;
    env.viewer->Undo();
    env.viewer->Redo();
    env.viewer->Undo();
    EXPECT_NEAR(fixture().m_vPosition.x, slid.x, 1e-6);
    EXPECT_NEAR(fixture().m_vPosition.y, slid.y, 1e-6);
    EXPECT_EQ(pano->m_placementHistory.Size(), before + 2);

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
        // The pick box is centred on the point's pixel truncated, not rounded.
        const QPoint handle(int(handleOnScreen().x()), int(handleOnScreen().y()));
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
        // Round the fixture one way, then, still held, back past where it started.
        const QPointF centre = view->WorldToScreen(fixture().m_vPosition);
        const QPointF before = handleOnScreen();
        const float r = float(std::hypot(before.x() - centre.x(), before.y() - centre.y()));
        const float start = float(std::atan2(before.y() - centre.y(), before.x() - centre.x()));
        auto turned = [&] {
            const QPointF now = handleOnScreen();
            return float(std::remainder(std::atan2(now.y() - centre.y(), now.x() - centre.x()) - start,
                                        2 * 3.14159265358979));
        };
        QPoint last = handle;
        float a = start;
        for (int step = 1; step <= 18; ++step) {
            a += step <= 6 ? 0.08f : -0.08f;
            last = (centre + QPointF(r * std::cos(a), r * std::sin(a))).toPoint();
            sendTo(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
            if (step == 6) {
                EXPECT_GT(turned(), 2.0f * 0.017453292f) << "the handle went round with the pointer";
                EXPECT_LT(turned(), 0.5f);
            }
        }
        EXPECT_LT(turned(), -2.0f * 0.017453292f) << "and came back with it";
        EXPECT_GT(turned(), -0.5f);
        sendTo(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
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

// A press that picks any fixture of the list, not only the last one, keeps
// the same press from grabbing the selected fixture's handle, in each view.
TEST_F(MprImplantGl, APressOnAnyFixturePicksItAndGrabsNoHandle)
{
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* const views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    ShowSliceViews(views);
    for (int tooth : {15, 14}) {
        ChooseAndPlace();
        if (tooth != 15) {
            pano->m_bPlacing = false;
            ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, tooth, false));
            pano->m_bPlacing = true;
        }
        DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
        ASSERT_FALSE(pano->m_bPlacing);
    }
    ASSERT_GE(env.app.m_vecFixtures.size(), 2u);
    const int last = int(env.app.m_vecFixtures.size()) - 1;
    // The first fixture gets another length of the catalogue: the panorama
    // panel's choosers show it once a press picks it, with no panorama update.
    const FixtureInfo& other = *std::find_if(env.app.m_vecFixtureCatalog.begin(), env.app.m_vecFixtureCatalog.end(),
                                             [&](const FixtureInfo& c) {
                                                 return c.m_strLength != env.app.m_vecFixtures[0].m_info.m_strLength;
                                             });
    env.app.m_vecFixtures[0].m_info = other;
    PanoramaWidget* choosers = pano->GetPanoramaWidget();
    const char* names[3] = {"axial", "coronal", "sagittal"};
    for (int v = 0; v < 3; ++v)
        for (bool firstUnderPress : {true, false}) {
            SCOPED_TRACE(std::string(names[v]) + (firstUnderPress ? ": first fixture under the press" : ": none"));
            MPRSliceView* view = views[v];
            FixtureObject& first = env.app.m_vecFixtures[0];
            FixtureObject& selected = env.app.m_vecFixtures[size_t(last)];
            MprImplantSteps::SelectImplant(env.app, last);
            // The selected fixture's handle point lies on the press, off its body.
            const Vec3 press(0.5f, 0.4f, 0.3f);
            const int line = view->Constants().handleLines[0];
            selected.m_vPosition = press - gfx::Vec3TransformNormal(selected.m_manip.m_vLine[size_t(line)][46],
                                                                     selected.m_matRotation);
            first.m_vPosition = firstUnderPress ? press : Vec3(-0.8f, -0.7f, -0.6f);
            view->RenderScene();
            const QPoint p = view->WorldToScreen(press).toPoint();
            SendTo(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            SendTo(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            EXPECT_EQ(view->m_bFixturePicked, firstUnderPress ? 1 : 0);
            EXPECT_EQ(view->m_bFixtureRotating, firstUnderPress ? 0 : 1);
            EXPECT_EQ(env.app.m_nSelectedFixture, firstUnderPress ? 0 : last);
            if (firstUnderPress) {
                EXPECT_EQ(choosers->m_pLengthCombo->currentText(), other.m_strLength);
                EXPECT_EQ(choosers->m_pProductCombo->currentText(), other.m_strProduct);
            }
            SendTo(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
}

// In the coronal and sagittal views a slid fixture stays put while the
// pointer is off the slice and follows it again once it is back over it.
TEST_F(MprImplantGl, ASlideWaitsWhileThePointerIsOffTheSlice)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* const views[2] = {panel->GetCoronalView(), panel->GetSagittalView()};
    for (MPRSliceView* view : views) {
        SCOPED_TRACE(view == panel->GetCoronalView() ? "coronal" : "sagittal");
        view->setParent(nullptr);
        view->resize(300, 300);
        view->show();
        fixture().m_vPosition = Vec3(0.1f, 0.1f, -0.1f);
        view->RenderScene();
        const QRect slice = view->SliceScreenRect();
        ASSERT_GT(slice.top(), 20); // the slice is lower than it is wide: room above it
        const QPoint at = view->WorldToScreen(fixture().m_vPosition).toPoint();
        SendTo(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(view->m_bFixturePicked, 1);
        const Vec3 before = fixture().m_vPosition;
        for (const QPoint off : {QPoint(at.x() + 10, slice.top() - 3), QPoint(at.x() + 20, slice.top() - 10)}) {
            SendTo(view, QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
            EXPECT_EQ(gfx::Vec3Length(fixture().m_vPosition - before), 0.0f) << off.x() << "," << off.y();
        }
        const QPoint back = at + QPoint(20, 0);
        SendTo(view, QEvent::MouseMove, back, Qt::NoButton, Qt::LeftButton);
        SendTo(view, QEvent::MouseButtonRelease, back, Qt::LeftButton, Qt::NoButton);
        // It took the step from the last point off the slice to the point back on it.
        const QPointF now = view->WorldToScreen(fixture().m_vPosition);
        EXPECT_NEAR(now.x(), at.x(), 1.5);
        EXPECT_NEAR(now.y(), at.y() + (at.y() - (slice.top() - 10)), 1.5);
    }
}

// The handles of the selected fixture in the coronal view are its short x
// and z move handles (dashes 0.15 long and 0.15 apart); the sagittal view
// draws its whole y and z axis lines (dashes 0.1 long and 0.1 apart). Both
// follow the 3D view's implant-axis switch.
TEST_F(MprImplantGl, HandleLinesOfEachViewAndTheImplantAxisSwitch)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    // Off the plane lines, its rotation the identity.
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    PanoramaVolumeView* volume = pano->GetPanoramaWidget()->GetVolumeView();
    const struct
    {
        MPRSliceView* view;
        Vec3 at;
        Vec3 along; // the handle sampled, in the fixture's frame
        float dash, gap; // distances along it from the fixture's origin
    } cases[] = {
        {panel->GetCoronalView(), Vec3(0.3f, 0, -0.1f), Vec3(0, 0, 1), 0.375f, 0.225f},
        {panel->GetCoronalView(), Vec3(0.3f, 0, -0.1f), Vec3(1, 0, 0), -0.225f, -0.375f},
        {panel->GetSagittalView(), Vec3(0, 0.3f, -0.1f), Vec3(0, 0, 1), 0.25f, 0.35f},
        {panel->GetSagittalView(), Vec3(0, 0.3f, -0.1f), Vec3(0, 1, 0), -0.35f, -0.45f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view == panel->GetCoronalView() ? "coronal" : "sagittal");
        SCOPED_TRACE(c.dash);
        MPRSliceView* view = c.view;
        view->setParent(nullptr);
        view->resize(300, 300);
        view->show();
        view->RenderScene();
        fixture().m_matRotation = gfx::MatrixIdentity();
        fixture().m_vPosition = c.at;
        SendTo(view, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton); // the pointer in the view
        auto yellowAt = [&](float t) {
            view->RenderScene();
            const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
            const QPoint p = view->WorldToScreen(c.at + c.along * t).toPoint();
            bool yellow = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb px = image.pixel(p + QPoint(dx, dy));
                    yellow = yellow || (qRed(px) - qBlue(px) > 40 && qGreen(px) - qBlue(px) > 40);
                }
            return yellow;
        };
        EXPECT_TRUE(yellowAt(c.dash));
        EXPECT_FALSE(yellowAt(c.gap));
        volume->m_bShowImplantAxis = 0;
        EXPECT_FALSE(yellowAt(c.dash)) << "hidden by the switch";
        volume->m_bShowImplantAxis = 1;
    }
}

// The slice views hide the turning handles when the implant axis is switched
// off in the panorama panel, and when the implant's crown is picked in the
// panorama 3D view; a press and a drag where a handle lay turn nothing, so
// the handles come back where they were once they show again (the axis
// switched on, the fixture picked again in the view).
TEST_F(MprImplantGl, AHiddenHandleIsNotGrabbed)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    const int s = env.app.m_nSelectedFixture;
    ASSERT_LT(size_t(s), env.app.m_vecCrowns.size());
    ASSERT_EQ(env.app.m_vecCrowns[size_t(s)].m_bPlaced, 1);
    PanoramaWidget* panoPanel = pano->GetPanoramaWidget();
    QPushButton* axisButton = panoPanel->m_pVisibleImplantAxisButton;
    ASSERT_TRUE(axisButton);
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* const views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    ShowSliceViews(views);
    // The panorama 3D view beside them; its crown is picked there.
    PanoramaVolumeView* volume = panoPanel->GetVolumeView();
    volume->setParent(nullptr);
    volume->resize(300, 300);
    volume->show();
    // A locked crown rides on its fixture and is not picked apart from it.
    panoPanel->m_pCrownCombo->setCurrentIndex(1);
    panoPanel->m_pCrownCombo->activated(1);
    ASSERT_EQ(fixture().m_bLockCrown, 0) << "the crown unlocked";
    const auto pickCrownIn3D = [&] {
        env.app.m_nWorkspace = 1; // the panorama work space, where the 3D view draws
        volume->RenderScene(false);
        const CrownObject& c = env.app.m_vecCrowns[size_t(s)];
        gfx::Matrix M;
        volume->GetCrownPickMatrix(&M, s);
        const Vec3 middle = (c.m_vBoundsMin + c.m_vBoundsMax) * 0.5f;
        float at[2];
        volume->WorldToScreen(&middle, at, &M);
        const QPoint p{int(at[0]), int(at[1])};
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, volume->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(volume, &e);
        }
        env.app.m_nWorkspace = 0;
        ASSERT_EQ(c.m_bHighlighted, 1) << "the crown picked";
    };
    // A click on the middle of the fixture's body picks it.
    const auto pickFixtureIn = [&](MPRSliceView* view) {
        const FixtureObject& f = fixture();
        const QPoint body =
            view->WorldToScreen(gfx::Vec3TransformCoord((f.m_vBoundsMin + f.m_vBoundsMax) * 0.5f, f.GetWorldMatrix()))
                .toPoint();
        SendTo(view, QEvent::MouseMove, body, Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, body, Qt::LeftButton, Qt::LeftButton);
        SendTo(view, QEvent::MouseButtonRelease, body, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(fixture().m_bViewTarget, 1) << "the fixture picked again";
    };
    const struct
    {
        const char* how;
        std::function<void(MPRSliceView*)> hide, show;
    } hidings[] = {
        {"implant axis switched off", [&](MPRSliceView*) { axisButton->click(); },
         [&](MPRSliceView*) { axisButton->click(); }},
        {"crown picked in the 3D view", [&](MPRSliceView*) { pickCrownIn3D(); }, pickFixtureIn},
    };
    const char* names[3] = {"axial", "coronal", "sagittal"};
    for (const auto& hiding : hidings)
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE(std::string(hiding.how) + ", " + names[v]);
            MPRSliceView* view = views[v];
            // Off the plane lines first: slide it down and right in this slice,
            // by a twelfth of the slice (the same stretch of the small
            // phantom in every view, whatever room the view gives the slice).
            const QPoint at = view->WorldToScreen(fixture().m_vPosition).toPoint();
            const int by = view->SliceScreenRect().width() / 12;
            Drag(view, at, QPoint(by, by), 5);
            // A point of a handle off the plane lines: a press where the pointer
            // is over a plane line takes the line, whatever lies under it.
            const FixtureObject& f = fixture();
            QPoint handle(-1, -1);
            for (int line : view->Constants().handleLines)
                for (int k = 46; k < 60 && handle.x() < 0; ++k) {
                    const QPoint p = view->WorldToScreen(gfx::Vec3TransformCoord(f.m_manip.m_vLine[size_t(line)][size_t(k)],
                                                                                 f.GetWorldMatrix()))
                                         .toPoint();
                    SendTo(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
                    if (!env.viewer->GetMPRManager()->m_bCrosshairHit)
                        handle = p;
                }
            ASSERT_GE(handle.x(), 0) << "every handle point lies on a plane line";
            // The yellow pixels of the view with the pointer on the handle.
            auto yellowPixels = [&] {
                SendTo(view, QEvent::MouseMove, handle, Qt::NoButton, Qt::NoButton);
                view->RenderScene();
                const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
                std::vector<QPoint> yellow;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QRgb px = image.pixel(x, y);
                        if (qRed(px) - qBlue(px) > 40 && qGreen(px) - qBlue(px) > 40)
                            yellow.push_back(QPoint(x, y));
                    }
                return yellow;
            };
            const std::vector<QPoint> withHandles = yellowPixels();
            hiding.hide(view);
            ASSERT_FALSE(HasFatalFailure());
            // What stays yellow with the handles hidden (a plane line) is not a handle.
            const std::vector<QPoint> rest = yellowPixels();
            const auto handlesOf = [&](const std::vector<QPoint>& pixels) {
                std::vector<QPoint> out;
                for (QPoint p : pixels)
                    if (std::find(rest.begin(), rest.end(), p) == rest.end())
                        out.push_back(p);
                return out;
            };
            const auto near = [&](const std::vector<QPoint>& pixels) {
                return std::any_of(pixels.begin(), pixels.end(),
                                   [&](QPoint p) { return (p - handle).manhattanLength() <= 2; });
            };
            const std::vector<QPoint> shown = handlesOf(withHandles);
            ASSERT_TRUE(near(shown)) << "the handle is drawn before";
            ASSERT_FALSE(near(rest)) << "the handle is hidden";

            // Round the fixture from the hidden handle, as a turn of it would go.
            const QPointF centre = view->WorldToScreen(fixture().m_vPosition);
            const float r = float(std::hypot(handle.x() - centre.x(), handle.y() - centre.y()));
            const float start = float(std::atan2(handle.y() - centre.y(), handle.x() - centre.x()));
            // Grabbed, the handle would turn the fixture by the 46 degrees the pointer goes round.
            const gfx::Matrix pose = fixture().m_matRotation;
            SendTo(view, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
            QPoint last = handle;
            for (int step = 1; step <= 10; ++step) {
                const float a = start + 0.08f * float(step);
                last = (centre + QPointF(r * std::cos(a), r * std::sin(a))).toPoint();
                SendTo(view, QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
            }
            SendTo(view, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
            float turned = 0;
            for (const Vec3& e : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}) {
                const float d = gfx::Vec3Dot(gfx::Vec3Normalize(gfx::Vec3TransformNormal(e, pose)),
                                             gfx::Vec3Normalize(gfx::Vec3TransformNormal(e, fixture().m_matRotation)));
                turned = std::max(turned, std::acos(std::clamp(d, -1.0f, 1.0f)) * 57.29578f);
            }
            EXPECT_LT(turned, 0.5f) << "a hidden handle turned the fixture by " << turned << " degrees";

            hiding.show(view);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<QPoint> after = handlesOf(yellowPixels());
            // A pixel or two of the lines' ends may differ; a turn moves them all.
            const auto missing = [](const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
                return std::count_if(a.begin(), a.end(),
                                     [&](QPoint p) { return std::find(b.begin(), b.end(), p) == b.end(); });
            };
            EXPECT_LE(missing(after, shown) + missing(shown, after), 8)
                << "the fixture was turned by a handle it did not show: " << after.size() << " handle pixels, "
                << shown.size() << " before";
        }
}

// A distance selected in the coronal view and the fixture picked in the
// axial view: one Delete over the coronal view takes the distance alone,
// with no question about the fixture; the next Delete asks about it, and
// Enter, its default answer, deletes the fixture.
TEST_F(MprImplantGl, DeleteTakesTheSelectedMeasurementBeforeTheFixture)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    MPRSliceView* coronal = env.viewer->GetMPRManager()->GetMPRWidget()->GetCoronalView();
    coronal->setParent(nullptr);
    coronal->resize(300, 300);
    coronal->show();
    // The distance's corner of the coronal slice, read before and after.
    coronal->RenderScene();
    const QRect slice = coronal->SliceScreenRect();
    const QPoint a(slice.left() + int(0.1 * slice.width()), slice.top() + int(0.85 * slice.height()));
    const QPoint b(slice.left() + int(0.35 * slice.width()), slice.top() + int(0.9 * slice.height()));
    const QRect around = QRect(a, b).normalized().adjusted(-12, -12, 12, 12);
    const auto corner = [&] {
        coronal->RenderScene();
        return apptest::readImage(*env.app.m_pDevice, *coronal->SwapChain()).copy(around);
    };
    const auto changed = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i)
                n += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j))) > 6;
        return n;
    };
    const QImage plain = corner();
    env.viewer->GetMPRManager()->SetToolDistance();
    for (const QPoint& p : {a, b, b}) { // the third press selects it by its end
        SendTo(coronal, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        SendTo(coronal, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendTo(coronal, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    ASSERT_EQ(coronal->m_vecMeasurements.size(), 1u);
    ASSERT_GT(changed(corner(), plain), 20) << "the distance is drawn";
    // A press on the fixture in the axial view picks it.
    const QPoint on = axial->WorldToScreen(fixture().m_vPosition).toPoint();
    send(QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(fixture().m_bSelected, 1);
    std::vector<QString> questions;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
        questions.push_back(text);
        return QMessageBox::Yes;
    });
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(coronal, &del);
    const size_t asked = questions.size();
    const QImage afterOne = corner();
    const size_t fixtures = env.app.m_vecFixtures.size();
    EXPECT_EQ(asked, 0u) << "the first Delete asked about the fixture";
    EXPECT_EQ(fixtures, 1u);
    EXPECT_LT(changed(afterOne, plain), 5) << "the distance left the picture";
    // The question as the user meets it, answered with Enter.
    const boxtest::ShownBox box = boxtest::AnswerBox([&] { QCoreApplication::sendEvent(coronal, &del); },
                                                     QMessageBox::NoButton);
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    EXPECT_EQ(box.title, QStringLiteral("Delete Fixture"));
    EXPECT_EQ(box.text, QStringLiteral("Do you want to delete this fixture?"));
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(box.parent, nullptr) << "the box has a parent; it is meant to stand alone";
    EXPECT_TRUE(env.app.m_vecFixtures.empty()) << "Enter did not answer Yes";
}

// The handles a press grabs stay drawn over the picture with either sharpen
// filter on: the filtered copy of the slice goes under them, not over.
TEST_F(MprImplantGl, HandleLinesShowWithSharpenOnAndOff)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    MainToolManager* tools = env.viewer->GetMainToolManager();
    ASSERT_NE(tools, nullptr);
    MPRSliceView* view = env.viewer->GetMPRManager()->GetMPRWidget()->GetCoronalView();
    view->setParent(nullptr);
    view->resize(300, 300);
    view->show();
    fixture().m_matRotation = gfx::MatrixIdentity();
    fixture().m_vPosition = Vec3(0.3f, 0, -0.1f);
    SendTo(view, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton); // the pointer in the view
    // A dash of the coronal view's long handle, as in the test above.
    const auto yellowOnTheHandle = [&] {
        view->RenderScene();
        const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
        const QPoint p = view->WorldToScreen(fixture().m_vPosition + Vec3(0, 0, 0.375f)).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb px = image.pixel(p + QPoint(dx, dy));
                if (qRed(px) - qBlue(px) > 40 && qGreen(px) - qBlue(px) > 40)
                    return true;
            }
        return false;
    };
    struct Step
    {
        const char* what;
        QPushButton* button;
        bool sharpened;
    } steps[] = {
        {"plain", nullptr, false},
        {"sharpen on", tools->m_ui.Button_Sharpening, true},
        {"hard sharpen on", tools->m_ui.Button_SharpeningHard, true},
        {"hard sharpen off", tools->m_ui.Button_SharpeningHard, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.button)
            step.button->click();
        ASSERT_EQ(env.viewer->GetMPRManager()->m_bSharpen || env.viewer->GetMPRManager()->m_bSharpenHard,
                  step.sharpened);
        EXPECT_TRUE(yellowOnTheHandle());
    }
}

// The dialog's OK and a double click turn the fixture alike by the planes'
// angles and put it on the exact common point of the three planes, the
// dialog's half its length into the jaw; each records one undo step holding
// the final pose.
TEST_F(MprImplantGl, DialogAndDoubleClickPlaceOnTheCommonPointTurnedAlike)
{
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* const views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    ShowSliceViews(views);
    solvane::Volume* renderer = env.app.m_pVolume[1];
    MprPlaneSet& planes = *renderer->GetMprPlaneSet();
    // The planes turned in each view as its drags turn them, then slid off the centre.
    const float degrees[3] = {12, -20, 30};
    for (int k = 0; k < 3; ++k) {
        const gfx::Matrix chain = views[k]->Camera().ViewMatrixChain();
        renderer->RotatePlane(k + 1, degrees[k] * 0.017453292f, &chain);
        views[k]->m_fRotAngle += degrees[k];
        for (MPRSliceView* v : views)
            v->RenderScene();
    }
    const Vec3 slide(0.3f, -0.25f, 0.2f);
    for (int plane = 1; plane <= 3; ++plane)
        planes.MovePlaneBy(plane, &slide);
    for (MPRSliceView* v : views)
        v->RenderScene();

    const struct
    {
        int tooth;
        float side; // half lengths along the axial normal (it points down)
    } dialogs[] = {{19, 1.0f}, {3, -1.0f}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.tooth);
        const int history = pano->m_placementHistory.Size();
        AddFromDialog(d.tooth);
        ASSERT_FALSE(pano->m_bPlacing);
        const FixtureObject& f = fixture();
        EXPECT_EQ(f.m_bPlaced, 1);
        EXPECT_EQ(f.m_bSelected, 1);
        EXPECT_EQ(views[2]->m_bFixturePicked, 1);
        const float h = f.m_info.m_strLength.toFloat() * 0.1f * 0.5f;
        ASSERT_GT(h, 0.1f);
        EXPECT_NEAR(DistanceToPlane(planes, 1, f.m_vPosition), d.side * h, 1e-4f);
        EXPECT_NEAR(DistanceToPlane(planes, 2, f.m_vPosition), 0.0f, 1e-4f);
        EXPECT_NEAR(DistanceToPlane(planes, 3, f.m_vPosition), 0.0f, 1e-4f);
        ASSERT_EQ(pano->m_placementHistory.Size(), history + 1);
        const PlacementUndoRecord* record = pano->m_placementHistory.Record(history);
        EXPECT_EQ(record->m_nKind, int(UndoImplantPlaced));
        const auto* added = dynamic_cast<const PlacementUndoData<ImplantAddUndoState>*>(record->m_pPayload.get());
        ASSERT_TRUE(added);
        EXPECT_TRUE(added->m_state.pose.m_vPosition == f.m_vPosition);
        EXPECT_TRUE(added->m_state.pose.m_matRotation == f.m_matRotation);
    }
    const FixtureObject lowerFromDialog = env.app.m_vecFixtures[0];

    // A double click in the coronal view, away from the crossing, for a lower tooth too.
    ChooseAndPlace();
    const QPoint away = views[1]->WorldToScreen(slide + Vec3(0.6f, 0, -0.4f)).toPoint();
    DoubleClick(views[1], away);
    ASSERT_FALSE(pano->m_bPlacing);
    const FixtureObject& f = fixture();
    for (int plane = 1; plane <= 3; ++plane)
        EXPECT_NEAR(DistanceToPlane(planes, plane, f.m_vPosition), 0.0f, 1e-4f) << plane;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(f.m_matRotation.m[r][c], lowerFromDialog.m_matRotation.m[r][c], 1e-5f) << r << c;
}

// ---- on the bundled sample study ----

class MprImplantSampleStudy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = QDir(qEnvironmentVariable("SOLVANE_BINARY_DIR")).filePath("Data/SampleStudy");
        if (qEnvironmentVariable("SOLVANE_BINARY_DIR").isEmpty() || !QFileInfo(folder + "/IM0001").exists())
            GTEST_SKIP() << "sample study not built";
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(folder + "/IM0001"), 1);
        ASSERT_FALSE(env.app.m_vecFixtureCatalog.empty());
        env.app.m_nWorkspace = 0;
        pano = env.viewer->GetPanoramaManager();
        MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
        views[0] = panel->GetAxialView();
        views[1] = panel->GetCoronalView();
        views[2] = panel->GetSagittalView();
        for (MPRSliceView* v : views) {
            v->setParent(nullptr);
            v->resize(320, 320);
            v->show();
        }
        Render();
        env.messages.clear();
    }
    void TearDown() override
    {
        solvane::SetMessageHandler(nullptr);
        ApplicationPathSetMgr::GetInstance()->InitBasePath();
    }
    void Render()
    {
        for (MPRSliceView* v : views)
            v->RenderScene();
    }
    // The planes slid so that they cross at c (they start crossing at the centre).
    void CrossAt(const Vec3& c)
    {
        MprPlaneSet& planes = *env.app.m_pVolume[1]->GetMprPlaneSet();
        Vec3 now;
        ASSERT_TRUE(MprImplantSteps::PlanesCommonPoint(planes, &now));
        const Vec3 by = c - now;
        for (int plane = 1; plane <= 3; ++plane)
            planes.MovePlaneBy(plane, &by);
        Render();
    }
    const MprPlaneSet& Planes() const { return *env.app.m_pVolume[1]->GetMprPlaneSet(); }
    ImplantModelView* Model() const { return pano->GetPanoramaWidget()->GetImplantModelView(); }
    // The density the model holds is that of fixture i where it stands now.
    void ExpectDensityOfThePose(int i, const char* after)
    {
        SCOPED_TRACE(after);
        const FixtureObject& f = env.app.m_vecFixtures.at(size_t(i));
        ImplantDensity::Texels now{};
        ImplantDensity::SampleCylinder(now, f.m_densityCylinder, f.GetWorldMatrix(),
                                       ImplantDensity::VoxelSource::FromApp());
        EXPECT_TRUE(Model()->m_texels == now) << "density of the final pose";
    }
    // The panorama outlines are those of the parts' present pose.
    void ExpectOutlinesOfThePose(int i, bool onTheArch = false)
    {
        const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve();
        ASSERT_TRUE(curve);
        const auto fixture = env.app.m_vecFixtures.at(size_t(i)).m_vecPanoOutline;
        const auto abutment = env.app.m_vecAbutments.at(size_t(i)).m_vecPanoOutline;
        const auto crown = env.app.m_vecCrowns.at(size_t(i)).m_vecPanoOutline;
        if (onTheArch) {
            EXPECT_FALSE(fixture.empty());
            EXPECT_FALSE(crown.empty());
        }
        ImplantProjection::ProjectImplant(*curve, env.app, i);
        EXPECT_TRUE(fixture == env.app.m_vecFixtures[size_t(i)].m_vecPanoOutline) << "fixture outline";
        EXPECT_TRUE(abutment == env.app.m_vecAbutments[size_t(i)].m_vecPanoOutline) << "abutment outline";
        EXPECT_TRUE(crown == env.app.m_vecCrowns[size_t(i)].m_vecPanoOutline) << "crown outline";
    }

    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyCatalogue};
    PanoramaManager* pano = nullptr;
    MPRSliceView* views[3] = {nullptr, nullptr, nullptr};
};

// A fixture from the add-fixture dialog and one placed by a double click in
// the coronal view land on the crossing of the three planes with their
// outlines and density of that pose; each is then picked, slid, turned and
// deleted, one in the coronal view and one in the sagittal view.
TEST_F(MprImplantSampleStudy, PlacedOnTheCrossingThenPickedMovedTurnedAndDeleted)
{
    // Two crossings on the arch, a third of the way along it from either end.
    const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve();
    ASSERT_TRUE(curve);
    const auto& columns = curve->m_vecLevelPoints;
    ASSERT_GT(columns.size(), 30u);
    const auto& a = columns[columns.size() / 3].m_vWorld;
    const auto& b = columns[2 * columns.size() / 3].m_vWorld;
    // The dialog's, for an upper tooth: half its length above the crossing.
    const Vec3 first(a.x, a.y, 0.2f);
    CrossAt(first);
    AddFromDialog(3);
    ASSERT_EQ(env.app.m_vecFixtures.size(), 1u);
    ASSERT_FALSE(pano->m_bPlacing);
    {
        const FixtureObject& f = env.app.m_vecFixtures[0];
        const float h = f.m_info.m_strLength.toFloat() * 0.05f;
        EXPECT_NEAR(f.m_vPosition.x, first.x, 1e-4f);
        EXPECT_NEAR(f.m_vPosition.y, first.y, 1e-4f);
        EXPECT_NEAR(f.m_vPosition.z, first.z + h, 1e-4f);
        ExpectDensityOfThePose(0, "placed from the dialog");
        ExpectOutlinesOfThePose(0, true);
    }

    // The double click's, for a lower tooth, with the pointer away from the crossing.
    const Vec3 second(b.x, b.y, -0.3f);
    CrossAt(second);
    pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
    ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, ToothChart::IdOfTooth(19), false));
    pano->m_bPlacing = true;
    const Vec3 pointer = second + Vec3(0.7f, 0, 0.5f);
    DoubleClick(views[1], views[1]->WorldToScreen(pointer).toPoint());
    ASSERT_EQ(env.app.m_vecFixtures.size(), 2u);
    ASSERT_FALSE(pano->m_bPlacing);
    {
        const FixtureObject& f = env.app.m_vecFixtures[1];
        EXPECT_NEAR(f.m_vPosition.x, second.x, 1e-4f);
        EXPECT_NEAR(f.m_vPosition.y, second.y, 1e-4f);
        EXPECT_NEAR(f.m_vPosition.z, second.z, 1e-4f);
        ExpectDensityOfThePose(1, "placed by the double click");
        ExpectOutlinesOfThePose(1, true);
        // Not the density where the pointer was before the fixture went to the crossing.
        ImplantDensity::Texels there{};
        ImplantDensity::SampleCylinder(there, f.m_densityCylinder,
                                       gfx::MatrixTranslation(pointer.x, pointer.y, pointer.z),
                                       ImplantDensity::VoxelSource::FromApp());
        EXPECT_FALSE(Model()->m_texels == there);
    }

    // Coronal view: the dialog's fixture; sagittal view: the double click's,
    // the first of the list once the coronal step has deleted the other.
    for (MPRSliceView* view : {views[1], views[2]}) {
        SCOPED_TRACE(view == views[1] ? "coronal" : "sagittal");
        const int i = 0;
        const Vec3 normal = MprImplantSteps::PlaneNormal(Planes(), view->Constants().plane);
        Render();

        // Pick it: the press selects it.
        MprImplantSteps::SelectImplant(env.app, int(env.app.m_vecFixtures.size()) - 1 - i);
        const QPoint at = view->WorldToScreen(env.app.m_vecFixtures[size_t(i)].m_vPosition).toPoint();
        SendTo(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(env.app.m_nSelectedFixture, i);
        EXPECT_EQ(view->m_bFixturePicked, 1);
        SendTo(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ExpectDensityOfThePose(i, "picked");

        // Slide it in the slice: its depth along the normal stays; one undo step.
        const int history = pano->m_placementHistory.Size();
        const Vec3 before = env.app.m_vecFixtures[size_t(i)].m_vPosition;
        Drag(view, at, QPoint(45, -30), 9);
        const Vec3 after = env.app.m_vecFixtures[size_t(i)].m_vPosition;
        EXPECT_GT(gfx::Vec3Length(after - before), 0.05f);
        EXPECT_NEAR(gfx::Vec3Dot(after - before, normal), 0.0f, 1e-4f);
        const QPointF moved = view->WorldToScreen(after);
        EXPECT_NEAR(moved.x(), at.x() + 45, 2.5);
        EXPECT_NEAR(moved.y(), at.y() - 30, 2.5);
        EXPECT_EQ(pano->m_placementHistory.Size(), history + 1);
        ExpectDensityOfThePose(i, "slid");
        ExpectOutlinesOfThePose(i);

        // Turn it by its handle round the fixture: about the slice normal, in 3-degree steps.
        const FixtureObject& f = env.app.m_vecFixtures[size_t(i)];
        const int line = view->Constants().handleLines[0];
        const Vec3 along(line % 3 == 0 ? 1.0f : 0.0f, line % 3 == 1 ? 1.0f : 0.0f, line % 3 == 2 ? 1.0f : 0.0f);
        const Vec3 axisBefore = gfx::Vec3TransformNormal(along, f.m_matRotation);
        auto handleOnScreen = [&] {
            return view->WorldToScreen(gfx::Vec3TransformCoord(f.m_manip.m_vLine[size_t(line)][46], f.GetWorldMatrix()));
        };
        const QPointF handle = handleOnScreen();
        const QPointF centre = view->WorldToScreen(f.m_vPosition);
        SendTo(view, QEvent::MouseMove, handle.toPoint(), Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, handle.toPoint(), Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(view->m_bFixtureRotating, 1);
        const double r = std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
        const double start = std::atan2(handle.y() - centre.y(), handle.x() - centre.x());
        QPoint last = handle.toPoint();
        for (int k = 1; k <= 5; ++k) {
            const double a = start + 0.1 * k;
            last = (centre + QPointF(r * std::cos(a), r * std::sin(a))).toPoint();
            SendTo(view, QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
        }
        ExpectDensityOfThePose(i, "turning, before the release");
        SendTo(view, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        const Vec3 axisAfter = gfx::Vec3TransformNormal(along, f.m_matRotation);
        const float turned = std::acos(std::clamp(gfx::Vec3Dot(axisBefore, axisAfter), -1.0f, 1.0f)) / 0.017453292f;
        EXPECT_GT(turned, 2.9f);
        EXPECT_NEAR(std::fmod(turned + 0.5f, 3.0f), 0.5f, 0.05f) << turned;
        EXPECT_NEAR(gfx::Vec3Dot(axisAfter, normal), gfx::Vec3Dot(axisBefore, normal), 1e-4f) << "about the normal";
        const QPointF now = handleOnScreen();
        const double went = std::remainder(std::atan2(now.y() - centre.y(), now.x() - centre.x()) - start, 2 * M_PI);
        EXPECT_GT(went, 0.0) << "the handle went round with the pointer";
        EXPECT_EQ(pano->m_placementHistory.Size(), history + 2);
        ExpectDensityOfThePose(i, "turned");
        ExpectOutlinesOfThePose(i);

        // The press on the handle, beside every body, unselected it: pick it again.
        const QPoint on = view->WorldToScreen(f.m_vPosition).toPoint();
        SendTo(view, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        SendTo(view, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(f.m_bSelected, 1);

        // Delete: No keeps the implant and the history; Yes removes it and
        // ends the history, whose older steps Ctrl+Z would take back next.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        const size_t count = env.app.m_vecFixtures.size();
        solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::No; });
        QCoreApplication::sendEvent(view, &del);
        EXPECT_EQ(env.app.m_vecFixtures.size(), count);
        EXPECT_EQ(pano->m_placementHistory.Size(), history + 2);
        solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Yes; });
        QCoreApplication::sendEvent(view, &del);
        EXPECT_EQ(env.app.m_vecFixtures.size(), count - 1);
        EXPECT_EQ(env.app.m_vecAbutments.size(), count - 1);
        EXPECT_EQ(env.app.m_vecCrowns.size(), count - 1);
        EXPECT_EQ(pano->m_placementHistory.Size(), 0) << "the placement history ended";
    }
    EXPECT_TRUE(env.app.m_vecFixtures.empty());
    EXPECT_EQ(env.app.m_nSelectedFixture, -1);
}

} // namespace

// The 3D view places the waiting implant on the bone it shows, where the
// double click points; until then the slice views, not pointed at, show the
// waiting fixture nowhere.
TEST_F(MprImplantSampleStudy, TheThreeDViewPlacesTheWaitingImplantOnTheBoneItShows)
{
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRVolumeView* volume = panel->GetVolumeView();
    volume->setParent(nullptr);
    volume->resize(400, 400);
    volume->show();
    volume->Render(false);
    const QImage before = apptest::readImage(*env.app.m_pDevice, *views[0]->SwapChain());

    pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
    ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, ToothChart::IdOfTooth(19), false));
    pano->m_bPlacing = true;
    const int s = env.app.m_nSelectedFixture;
    ASSERT_GE(s, 0);
    Render();
    const QImage waiting = apptest::readImage(*env.app.m_pDevice, *views[0]->SwapChain());
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb p = before.pixel(x, y), q = waiting.pixel(x, y);
            changed += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30;
        }
    EXPECT_LT(changed, 10) << "the axial view drew the waiting fixture where nobody points";

    // A pixel near the middle whose ray meets what the view shows.
    QPoint at(-1, -1);
    for (int r = 0; r < 200 && at.x() < 0; r += 6)
        for (const QPoint d : {QPoint(0, r), QPoint(0, -r), QPoint(r, 0), QPoint(-r, 0)})
            if (at.x() < 0 && volume->PickVolumePoint(float(200 + d.x()), float(200 + d.y())))
                at = QPoint(200, 200) + d;
    ASSERT_GE(at.x(), 0);
    QMouseEvent move(QEvent::MouseMove, at, volume->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(volume, &move);
    ASSERT_EQ(volume->m_bPickHit, 1);
    const Vec3 picked = volume->m_vPickPointModel;
    const int records = pano->m_placementHistory.Size();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, volume->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(volume, &dbl);

    const FixtureObject& f = env.app.m_vecFixtures.at(size_t(s));
    EXPECT_EQ(f.m_bPlaced, 1);
    EXPECT_EQ(env.app.m_vecAbutments.at(size_t(s)).m_bPlaced, 1);
    EXPECT_EQ(env.app.m_vecCrowns.at(size_t(s)).m_bPlaced, 1);
    EXPECT_FALSE(pano->m_bPlacing);
    EXPECT_LT(gfx::Vec3Length(f.m_vPosition - picked), 1e-5f);
    // It stands in bone or tooth (700 HU and more), not in the soft tissue in front.
    const VData* voxels = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
    ASSERT_TRUE(voxels);
    const int index = GridStoredIndex(env.app.m_pVolume[0]->StudyVoxelGrid(), f.m_vPosition);
    ASSERT_GE(index, 0);
    const float hu = TextureValue(voxels->GetVoxel(index), env.app.m_volumeInfo.rescaleSlope,
                                  env.app.m_volumeInfo.rescaleIntercept) - 1024.0f;
    EXPECT_GE(hu, 700.0f);
    ASSERT_EQ(pano->m_placementHistory.Size(), records + 1);
    EXPECT_EQ(pano->m_placementHistory.Record(records)->m_nKind, 5);
    ExpectOutlinesOfThePose(s);
}

// Of two fixtures under a press, neither of them selected, the axial view
// picks the first in the list, the coronal and sagittal views the last; the
// selected fixture under the press wins over any other.
TEST_F(MprImplantGl, OfTwoFixturesUnderAPressEachViewPicksItsOwn)
{
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRSliceView* const views[3] = {axial, panel->GetCoronalView(), panel->GetSagittalView()};
    ShowSliceViews(views);
    for (int tooth : {15, 14, 13}) {
        pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, tooth, false));
        pano->m_bPlacing = true;
        DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
        ASSERT_FALSE(pano->m_bPlacing);
    }
    ASSERT_EQ(env.app.m_vecFixtures.size(), 3u);
    const Vec3 press(0.5f, 0.4f, 0.3f);
    const struct
    {
        const char* name;
        int picked;
    } expected[3] = {{"axial", 0}, {"coronal", 1}, {"sagittal", 1}};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(expected[v].name);
        MPRSliceView* view = views[v];
        // Fixtures 0 and 1 stand on the press, the selected one far from it.
        for (FixtureObject& f : env.app.m_vecFixtures)
            f.m_matRotation = gfx::MatrixIdentity();
        env.app.m_vecFixtures[0].m_vPosition = env.app.m_vecFixtures[1].m_vPosition = press;
        env.app.m_vecFixtures[2].m_vPosition = Vec3(-0.8f, -0.7f, -0.6f);
        MprImplantSteps::SelectImplant(env.app, 2);
        view->RenderScene();
        const QPoint p = view->WorldToScreen(press).toPoint();
        SendTo(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendTo(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(env.app.m_nSelectedFixture, expected[v].picked);
        // One fixture is picked; the other under the press is let go.
        EXPECT_EQ(env.app.m_vecFixtures[size_t(1 - expected[v].picked)].m_bSelected, 0);

        // With the selected fixture under the press too, it wins over both
        // others in every view, and stays the one selected.
        env.app.m_vecFixtures[2].m_vPosition = press;
        MprImplantSteps::SelectImplant(env.app, 2);
        view->RenderScene();
        SendTo(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        SendTo(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendTo(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(env.app.m_nSelectedFixture, 2) << "the selected fixture wins";
        EXPECT_EQ(env.app.m_vecFixtures[0].m_bSelected, 0);
        EXPECT_EQ(env.app.m_vecFixtures[1].m_bSelected, 0);
    }
}

// The sagittal view shows the selected fixture's axis lines, which a press
// grabs, wherever the pointer is; the coronal view its short handles only
// while the pointer is over it. Both in full yellow.
TEST_F(MprImplantGl, TheSagittalAxisLinesStandWhereverThePointerIs)
{
    ChooseAndPlace();
    DoubleClick(axial, axial->WorldToScreen(Vec3(0.2f, 0.1f, 0)).toPoint());
    ASSERT_EQ(fixture().m_bPlaced, 1);
    MPRWidget* panel = env.viewer->GetMPRManager()->GetMPRWidget();
    const struct
    {
        MPRSliceView* view;
        Vec3 at;
        Vec3 dash; // a point on a dash, in the fixture's frame
        bool offPointer;
    } cases[] = {
        {panel->GetSagittalView(), Vec3(0, 0.3f, -0.1f), Vec3(0, 0, 0.25f), true},
        {panel->GetCoronalView(), Vec3(0.3f, 0, -0.1f), Vec3(0, 0, 0.375f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offPointer ? "sagittal" : "coronal");
        MPRSliceView* view = c.view;
        view->setParent(nullptr);
        view->resize(300, 300);
        view->show();
        fixture().m_matRotation = gfx::MatrixIdentity();
        fixture().m_vPosition = c.at;
        const auto brightestYellow = [&] {
            view->RenderScene();
            const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
            const QPoint p = view->WorldToScreen(c.at + c.dash).toPoint();
            int best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb px = image.pixel(p + QPoint(dx, dy));
                    best = std::max(best, std::min(qRed(px), qGreen(px)) - qBlue(px));
                }
            return best;
        };
        SendTo(view, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
        EXPECT_GT(brightestYellow(), 230) << "under the pointer, opaque";
        // The pointer goes over the axial view.
        SendTo(axial, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
        if (c.offPointer)
            EXPECT_GT(brightestYellow(), 230) << "the pointer elsewhere";
        else
            EXPECT_LT(brightestYellow(), 40) << "the pointer elsewhere";
    }
}
