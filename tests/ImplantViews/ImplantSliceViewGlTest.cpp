// The implant axial and coronal views on the bundled sample study with a
// fixture placed for tooth 19, under Xvfb: what they show, and what the
// ring, the trace, the keys, the wheel, Delete and capture do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "AppMessages.h"
#include "Capture/CaptureUtility.h"
#include "DB/Framework/ToothPlacement.h"
#include "MainTool/MainToolManager.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Volume/VolumeMeasureView.h"
#include "Views/Render/Volume.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Effect.h"
#include "solvaneViewer.h"

#include "ImplantViewTestSupport.h"

using gfx::Vec3;

namespace {

constexpr int kW = 480, kH = 360;

void CopyCatalogue(const solvane::test::TempBase& base)
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QLatin1String("SampleStudy")))
            continue;
        const QString target = QDir(base.filePath("Data")).filePath(from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
}

struct Rgb
{
    int r, g, b;
};

Rgb At(const QImage& im, QPoint p)
{
    const QRgb c = im.pixel(p);
    return {qRed(c), qGreen(c), qBlue(c)};
}

class ImplantSliceViewGl : public ::testing::Test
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
        ASSERT_FALSE(env.app.m_vecFixtureCatalog.empty());
        pano = env.viewer->GetPanoramaManager();
        panel = pano->GetPanoramaWidget();
        ASSERT_NE(panel, nullptr);
        // The dialog's OK for tooth 19, then the fixture planted in the bone
        // under that tooth's place on the arch, upright.
        pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 15, false));
        FixtureObject& f = fixture();
        implanttest::PlantUpright(f, implanttest::SampleBonePoint(env.app));
        MprImplantSteps::SelectImplant(env.app, env.app.m_nSelectedFixture);
        env.app.m_bImplantMode = 1;
        env.app.m_nWorkspace = 2;
        axial = panel->GetImplantAxialView();
        coronal = panel->GetImplantCoronalView();
        ASSERT_NE(axial, nullptr);
        ASSERT_NE(coronal, nullptr);
        for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), static_cast<ImplantSliceView*>(coronal)}) {
            if (!detach)
                break;
            v->setParent(nullptr);
            v->resize(kW, kH);
            v->show();
            v->RenderScene();
        }
        env.messages.clear();
    }
    void TearDown() override { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }

    FixtureObject& fixture() { return env.app.m_vecFixtures.at(size_t(env.app.m_nSelectedFixture)); }
    QImage Frame(ImplantSliceView* v)
    {
        v->RenderScene();
        const QImage im = apptest::readImage(*env.app.m_pDevice, *v->SwapChain());
        if (!qEnvironmentVariableIsEmpty("IMPLANT_VIEW_SHOTS"))
            im.save(QDir(qEnvironmentVariable("IMPLANT_VIEW_SHOTS")).filePath(v->metaObject()->className() + QStringLiteral(".png")));
        return im;
    }
    void Mouse(ImplantSliceView* v, QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, v->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    void Drag(ImplantSliceView* v, QPoint from, QPoint to, int steps = 6)
    {
        Mouse(v, QEvent::MouseMove, from, Qt::NoButton);
        Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            Mouse(v, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void Key(ImplantSliceView* v, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    QPoint Pixel(ImplantSliceView* v, const Vec3& model)
    {
        const gfx::Matrix m = fixture().GetWorldMatrix();
        return v->Camera().WorldToScreen(model, &m).toPoint();
    }
    QPoint OnRing(ImplantSliceView* v, double degrees) { return implanttest::OnRing(v, fixture(), degrees); }

    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyCatalogue};
    PanoramaManager* pano = nullptr;
    PanoramaWidget* panel = nullptr;
    ImplantAxialView* axial = nullptr;
    ImplantCoronalView* coronal = nullptr;
    bool detach = true; // each view alone in a window of its own
};

// The views where the panel put them.
class ImplantWorkspaceGl : public ImplantSliceViewGl
{
protected:
    void SetUp() override
    {
        detach = false;
        ImplantSliceViewGl::SetUp();
    }
};

} // namespace

// The axial slab cuts the fixture across: a round red cut in bright bone,
// the translucent blue ring round it, the yellow A-B line and the study text.
TEST_F(ImplantSliceViewGl, AxialViewShowsTheRoundCutInBoneWithItsRing)
{
    const QImage im = Frame(axial);
    const QPoint c = Pixel(axial, Vec3(0, 0, 0));
    EXPECT_NEAR(c.x(), kW / 2, 2);
    EXPECT_NEAR(c.y(), kH / 2, 2);
    // The cut: the fixture's red wall round its axis, at about its radius in every direction.
    const float pxPerUnit = float(kH) / axial->Camera().m_fZoom;
    const int r = int(implanttest::FixtureRadius(fixture()) * pxPerUnit);
    ASSERT_GT(r, 5);
    int redAround = 0;
    for (int k = 0; k < 8; ++k) {
        const double a = (k + 0.5) * 3.14159265 / 4; // off the A-B line
        bool red = false;
        for (int dr = -4; dr <= 2 && !red; ++dr) {
            const Rgb p = At(im, c + QPoint(int((r + dr) * std::cos(a)), int((r + dr) * std::sin(a))));
            red = p.r > 120 && p.g < 60 && p.b < 60;
        }
        redAround += red ? 1 : 0;
    }
    EXPECT_EQ(redAround, 8);
    // Bone beyond the cut along the arch (the A-B line's direction is across it).
    const Rgb bone = At(im, c + QPoint(0, 3 * r));
    EXPECT_GT(bone.r + bone.g + bone.b, 3 * 90) << "bone grey";
    // The ring: blue over the bone between the cut and the ring's edge.
    const auto table = ImplantSliceSteps::RingTable(ImplantAxialConstants());
    const QPoint ringPixel = Pixel(axial, table[45] * implanttest::RingRadius(fixture(), 5));
    const Rgb ring = At(im, ringPixel);
    EXPECT_GT(ring.b, ring.r + 10);
    // A-B labels and the study text are drawn in their colours.
    int labelOrange = 0, studyText = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb p = At(im, QPoint(x, y));
            labelOrange += p.r > 200 && p.g > 100 && p.g < 160 && p.b < 40 ? 1 : 0;
            studyText += x > kW - 110 && y < 140 && p.r > 180 && p.g > 220 && p.b > 220 ? 1 : 0;
        }
    EXPECT_GT(labelOrange, 5);
    EXPECT_GT(studyText, 20);
}

// The implant's one abutment switch, the panel's Abutment Info button,
// shows and hides its abutment and crown here as in the 3D view.
TEST_F(ImplantSliceViewGl, TheAbutmentButtonShowsAndHidesAbutmentAndCrown)
{
    const int s = env.app.m_nSelectedFixture;
    FixtureObject& f = fixture();
    ASSERT_TRUE(PanoVolume::PlaceAbutment(env.app.m_vecAbutments[size_t(s)], pano->GetAbutmentOffset(s)));
    ASSERT_TRUE(PanoVolume::PlaceCrown(env.app.m_vecCrowns[size_t(s)], pano->GetCrownOffset(s), f));
    // Red parts of the selected implant above the fixture's top.
    const auto redAbove = [&] {
        const QImage im = Frame(coronal);
        const int top = Pixel(coronal, Vec3(0, 0, f.m_vBoundsMax.z)).y() - 3;
        int red = 0;
        for (int y = 0; y < std::min(top, kH); ++y)
            for (int x = 0; x < kW - 80; ++x) {
                const Rgb p = At(im, QPoint(x, y));
                red += p.r > 120 && p.g < 60 && p.b < 60 ? 1 : 0;
            }
        return red;
    };
    EXPECT_EQ(f.m_info.m_bDisplayAbutment, 0) << "placed without its abutment";
    const int hidden = redAbove();
    for (int press = 0; press < 2 && !f.m_info.m_bDisplayAbutment; ++press)
        panel->OnBnClickedAbutmentInfoBtnon();
    ASSERT_EQ(f.m_info.m_bDisplayAbutment, 1);
    const int shown = redAbove();
    EXPECT_GT(shown, hidden + 100) << "abutment and crown switched on but not drawn";
    // Hiding only the crown leaves the abutment.
    f.m_bShowCrown = 0;
    const int abutmentOnly = redAbove();
    EXPECT_GT(abutmentOnly, hidden + 20);
    EXPECT_LT(abutmentOnly, shown);
    f.m_bShowCrown = 1;
    panel->OnBnClickedAbutmentInfoBtnon();
    ASSERT_EQ(f.m_info.m_bDisplayAbutment, 0);
    EXPECT_LE(redAbove(), hidden + 5);
}

// A crown turned while unlocked and then locked to its fixture keeps its
// turn: locking changes nothing the implant views show.
TEST_F(ImplantSliceViewGl, LockingATurnedCrownLeavesItAsDrawn)
{
    const int s = env.app.m_nSelectedFixture;
    FixtureObject& f = fixture();
    ASSERT_TRUE(PanoVolume::PlaceAbutment(env.app.m_vecAbutments[size_t(s)], pano->GetAbutmentOffset(s)));
    ASSERT_TRUE(PanoVolume::PlaceCrown(env.app.m_vecCrowns[size_t(s)], pano->GetCrownOffset(s), f));
    for (int press = 0; press < 2 && !f.m_info.m_bDisplayAbutment; ++press)
        panel->OnBnClickedAbutmentInfoBtnon();
    ASSERT_EQ(f.m_info.m_bDisplayAbutment, 1);
    CrownObject& c = env.app.m_vecCrowns[size_t(s)];
    panel->OnCbnSelchangeComboCrown(1); // "Unlock"
    ASSERT_EQ(f.m_bLockCrown, 0);
    const QImage upright[2] = {Frame(coronal), Frame(axial)};
    // The turn a drag on the crown's X ring gives it.
    c.m_matRotation = c.m_matRotation * gfx::MatrixRotationAxis(c.m_vAxisX, 40 * 0.017453292f);
    const QImage turned[2] = {Frame(coronal), Frame(axial)};
    panel->OnCbnSelchangeComboCrown(0); // "Lock"
    ASSERT_EQ(f.m_bLockCrown, 1);
    const QImage locked[2] = {Frame(coronal), Frame(axial)};
    const auto changed = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const Rgb p = At(a, QPoint(x, y)), q = At(b, QPoint(x, y));
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(changed(upright[0], turned[0]), 50) << "the turn does not show in the coronal view";
    for (int v = 0; v < 2; ++v)
        EXPECT_LT(changed(turned[v], locked[v]), 10) << (v == 0 ? "coronal" : "axial") << " view: locking moved the crown";
}

// The coronal slab runs along the fixture: a tall red strip, apex down for
// a lower-jaw fixture, crossed by the yellow trace of the axial section.
TEST_F(ImplantSliceViewGl, CoronalViewShowsTheFixtureUprightWithTheTrace)
{
    const QImage im = Frame(coronal);
    QRect red;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW - 80; ++x) { // the glyph's red axis stays out
            const Rgb p = At(im, QPoint(x, y));
            if (p.r > 120 && p.g < 60 && p.b < 60)
                red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GT(red.height(), 2 * red.width()) << "upright";
    // The fixture's top (its +z end) is up on screen.
    EXPECT_LT(Pixel(coronal, Vec3(0, 0, 0.5f)).y(), Pixel(coronal, Vec3(0, 0, -0.5f)).y());
    const QPoint trace = Pixel(coronal, Vec3(1.0f, 0, 0));
    const Rgb p = At(im, trace);
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 200);
    EXPECT_LT(p.b, 80);

    // The same fixture in the upper jaw is shown turned by half a turn.
    fixture().m_bUpperJaw = 1;
    coronal->RenderScene();
    EXPECT_GT(Pixel(coronal, Vec3(0, 0, 0.5f)).y(), Pixel(coronal, Vec3(0, 0, -0.5f)).y());
}

// A drag round the axial ring turns the fixture about its axis; the coronal
// section follows while the axial one stays put; one undo record.
TEST_F(ImplantSliceViewGl, RingDragTurnsTheFixtureAndTheOtherViewFollows)
{
    const int records = pano->m_placementHistory.Size();
    Vec3 axialBefore[4], coronalBefore[4];
    axial->GetSliceCorners(axialBefore);
    coronal->GetSliceCorners(coronalBefore);
    const auto table = ImplantSliceSteps::RingTable(ImplantAxialConstants());
    const float r = implanttest::RingRadius(fixture(), 5);
    // The ring's pixels as it lies before the drag; the cursor goes 60 degrees round.
    std::vector<QPoint> path;
    for (int d = 45; d <= 105; d += 10)
        path.push_back(Pixel(axial, table[size_t(d)] * r));
    Mouse(axial, QEvent::MouseMove, path.front(), Qt::NoButton);
    Mouse(axial, QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
    ASSERT_EQ(axial->m_bRotatingFixture, 1);
    const Vec3 x0 = fixture().m_vAxisX;
    for (size_t i = 1; i < path.size(); ++i) {
        Mouse(axial, QEvent::MouseMove, path[i], Qt::LeftButton);
        coronal->RenderScene();
        axial->RenderScene();
    }
    Vec3 axialDuring[4], coronalDuring[4];
    axial->GetSliceCorners(axialDuring);
    coronal->GetSliceCorners(coronalDuring);
    Mouse(axial, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
    const float turned = std::acos(std::clamp(gfx::Vec3Dot(gfx::Vec3Normalize(x0),
                                                           gfx::Vec3Normalize(fixture().m_vAxisX)), -1.0f, 1.0f)) *
                         57.29578f;
    EXPECT_NEAR(turned, 60.0f, 4.0f);
    EXPECT_LT(gfx::Vec3Length(axialDuring[1] - axialBefore[1]), 1e-4f) << "axial section kept during its own drag";
    EXPECT_GT(gfx::Vec3Length(coronalDuring[1] - coronalBefore[1]), 0.5f) << "coronal section followed";
    EXPECT_EQ(axial->m_bRotatingFixture, 0);
    ASSERT_EQ(pano->m_placementHistory.Size(), records + 1);
    EXPECT_EQ(pano->m_placementHistory.Record(records)->m_nKind, int(UndoFixtureMoved));
}

// Dragging the trace in the coronal view moves the axial cut along the
// fixture in 0.05 steps; the fixture stays and no record is filed.
TEST_F(ImplantSliceViewGl, TraceDragMovesTheAxialCut)
{
    coronal->RenderScene(); // fills the trace samples
    const int records = pano->m_placementHistory.Size();
    const Vec3 position = fixture().m_vPosition;
    const float z0 = fixture().m_vGuideQuad[0][0].z;
    const QPoint on = Pixel(coronal, Vec3(1.0f, 0, 0));
    const QPoint up = Pixel(coronal, Vec3(1.0f, 0, 0.4f));
    Drag(coronal, on, up);
    const float dz = fixture().m_vGuideQuad[0][0].z - z0;
    EXPECT_NEAR(dz, 0.4f, 0.051f);
    EXPECT_NEAR(std::fmod(std::fabs(dz) + 1e-4f, 0.05f), 0.0f, 2e-3f);
    EXPECT_EQ(fixture().m_vPosition, position);
    EXPECT_EQ(pano->m_placementHistory.Size(), records);
    Vec3 c[4];
    axial->RenderScene();
    axial->GetSliceCorners(c);
    const gfx::Matrix m = fixture().GetWorldMatrix();
    EXPECT_LT(gfx::Vec3Length(c[0] - gfx::Vec3TransformCoord(fixture().m_vGuideQuad[0][0], m)), 1e-4f);
}

TEST_F(ImplantSliceViewGl, ArrowKeysNudgeAndTheWheelTurnsButAZeroDeltaDoesNot)
{
    const Vec3 p0 = fixture().m_vPosition;
    Key(axial, Qt::Key_Left);
    EXPECT_LT(gfx::Vec3Length(fixture().m_vPosition - (p0 + gfx::Vec3Normalize(fixture().m_vAxisX) * 0.2f)), 1e-5f);
    Key(coronal, Qt::Key_Up);
    EXPECT_NEAR(fixture().m_vPosition.z - p0.z, 0.2f * gfx::Vec3Normalize(fixture().m_vAxisZ).z, 1e-5f);

    const gfx::Matrix r0 = fixture().m_matRotation;
    const auto wheel = [&](ImplantSliceView* v, QPoint delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(v->mapToGlobal(QPoint(100, 100))), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v, &e);
    };
    wheel(axial, QPoint(120, 0)); // horizontal: no vertical delta
    EXPECT_EQ(fixture().m_matRotation, r0);
    const Vec3 x0 = fixture().m_vAxisX;
    wheel(coronal, QPoint(0, 120));
    EXPECT_NEAR(gfx::Vec3Dot(gfx::Vec3Normalize(x0), gfx::Vec3Normalize(fixture().m_vAxisX)),
                std::cos(5.0f * 0.0174533f), 1e-4f);
}

// A drag that leaves the view ends there: the record is filed with the pose
// from before the drag and the flags are down.
TEST_F(ImplantSliceViewGl, ADragLeavingTheViewEndsAsARelease)
{
    const int records = pano->m_placementHistory.Size();
    const FixtureUndoState before = MprImplantSteps::PoseOf(env.app, env.app.m_nSelectedFixture);
    const QPoint c = Pixel(axial, Vec3(0, 0, 0));
    Mouse(axial, QEvent::MouseMove, c, Qt::NoButton);
    Mouse(axial, QEvent::MouseButtonPress, c, Qt::LeftButton);
    Mouse(axial, QEvent::MouseMove, c + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(axial->m_bCameraLocked, 1);
    Mouse(axial, QEvent::MouseMove, QPoint(kW + 40, kH / 2), Qt::LeftButton);
    EXPECT_EQ(axial->m_bCameraLocked, 0);
    EXPECT_EQ(axial->m_bLButtonDown, 0);
    ASSERT_EQ(pano->m_placementHistory.Size(), records + 1);
    // A later release files nothing more.
    Mouse(axial, QEvent::MouseButtonRelease, QPoint(kW + 40, kH / 2), Qt::NoButton);
    EXPECT_EQ(pano->m_placementHistory.Size(), records + 1);
    env.viewer->Undo();
    EXPECT_LT(gfx::Vec3Length(fixture().m_vPosition - before.m_vPosition), 1e-5f);
}

// Delete asks; No changes nothing, Yes removes the implant and its tooth
// and brings tab 0 back to the panorama arrangement. Yes is the question's
// default: the real box, answered with Return, deletes.
TEST_F(ImplantSliceViewGl, DeleteAsksAndYesReturnsToThePanoramaArrangement)
{
    const int records = pano->m_placementHistory.Size();
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::No; });
    Key(coronal, Qt::Key_Delete);
    EXPECT_EQ(env.app.m_vecFixtures.size(), 1u);
    EXPECT_EQ(pano->m_placementHistory.Size(), records);
    // The question as the user meets it, once it is on the screen.
    solvane::SetMessageHandler(nullptr);
    QString question;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        answer.stop();
        question = box->windowTitle() + ": " + box->text();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
    });
    answer.start();
    Key(axial, Qt::Key_Delete);
    answer.stop();
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    EXPECT_EQ(question, QStringLiteral("Delete Fixture: Do you want to delete this fixture?"));
    EXPECT_TRUE(env.app.m_vecFixtures.empty()) << "Return did not answer Yes";
    EXPECT_EQ(env.app.m_nSelectedFixture, -1);
    EXPECT_FALSE(pano->IsToothImplanted(15));
    EXPECT_EQ(env.app.m_bImplantMode, 0);
    EXPECT_EQ(env.app.m_nWorkspace, 1);
    // The panel's choosers follow: no implant, nothing to choose.
    EXPECT_EQ(panel->m_pProductCombo->count(), 0);
    EXPECT_FALSE(panel->m_pProductCombo->isEnabled());
    solvane::SetMessageHandler(nullptr);
}

// A view that shows no section shows no ring and no trace, and a press
// there grabs neither: the selection given up, the views drew their empty
// frame; the fixture picked again elsewhere, a drag comes before their next
// frame, where the ring and the trace lay, and turns and moves nothing.
TEST_F(ImplantSliceViewGl, WithoutASectionARingOrTraceDragTakesNothing)
{
    const int s = env.app.m_nSelectedFixture;
    coronal->RenderScene(); // fills the trace samples
    axial->RenderScene();
    const auto table = ImplantSliceSteps::RingTable(ImplantAxialConstants());
    const float r = implanttest::RingRadius(fixture(), 5);
    const QPoint ringFrom = Pixel(axial, table[45] * r), ringTo = Pixel(axial, table[105] * r);
    const QPoint traceFrom = Pixel(coronal, Vec3(1.0f, 0, 0)), traceTo = Pixel(coronal, Vec3(1.0f, 0, 0.4f));
    // The press first: a move before it could draw the view.
    const auto press = [&](ImplantSliceView* v, QPoint from, QPoint to) {
        Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 6; ++i)
            Mouse(v, QEvent::MouseMove, from + (to - from) * i / 6, Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
    };

    env.app.m_nSelectedFixture = -1;
    axial->RenderScene();
    coronal->RenderScene();
    MprImplantSteps::SelectImplant(env.app, s);
    const Vec3 x0 = gfx::Vec3Normalize(fixture().m_vAxisX);
    const float z0 = fixture().m_vGuideQuad[0][0].z;
    press(axial, ringFrom, ringTo);
    const float turned =
        std::acos(std::clamp(gfx::Vec3Dot(x0, gfx::Vec3Normalize(fixture().m_vAxisX)), -1.0f, 1.0f)) * 57.29578f;
    EXPECT_LT(turned, 0.5f) << "a ring the view did not show turned the fixture by " << turned << " degrees";

    env.app.m_nSelectedFixture = -1;
    axial->RenderScene();
    coronal->RenderScene();
    MprImplantSteps::SelectImplant(env.app, s);
    fixture().m_bHighlighted = 0; // the trace is dragged while the ring is not up
    press(coronal, traceFrom, traceTo);
    EXPECT_NEAR(fixture().m_vGuideQuad[0][0].z, z0, 1e-5f) << "a trace the view did not show moved the axial cut";
}

// Without a selected fixture only background, border and glyph are drawn.
TEST_F(ImplantSliceViewGl, WithoutASelectedFixtureNothingButTheFrame)
{
    env.app.m_nSelectedFixture = -1;
    const QImage im = Frame(axial);
    int lit = 0;
    for (int y = 0; y < kH - 80; ++y)
        for (int x = 0; x < kW - 80; ++x)
            lit += qGray(im.pixel(x, y)) > 40 ? 1 : 0;
    EXPECT_EQ(lit, 0);
    Vec3 w;
    EXPECT_FALSE(axial->ScreenToVolume(QPoint(10, 10), &w));
}

TEST_F(ImplantSliceViewGl, AnArmedCapturePressWritesTheView)
{
    CaptureUtility* capture = env.viewer->GetMainToolManager()->GetCaptureUtility();
    ASSERT_NE(capture, nullptr);
    pano->m_bCaptureMode = true;
    Mouse(coronal, QEvent::MouseMove, QPoint(30, 30), Qt::NoButton);
    EXPECT_EQ(coronal->m_bCaptureTarget, 1);
    coronal->RenderScene();
    Mouse(coronal, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
    Mouse(coronal, QEvent::MouseButtonRelease, QPoint(30, 30), Qt::NoButton);
    EXPECT_FALSE(pano->m_bCaptureMode);
    QStringList jpegs;
    QDirIterator it(env.base.path(), QStringList{QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        jpegs << it.next();
    ASSERT_EQ(jpegs.size(), 1);
    EXPECT_EQ(QImage(jpegs.first()).size(), QSize(kW, kH));
}

// The panel's implant arrangement shows the two views in the axial and
// tangent cells, side by side with the 3D view; the panorama arrangement
// hides them again.
TEST_F(ImplantWorkspaceGl, ThePanelShowsThemInTheImplantArrangement)
{
    panel->ShowPanoramaLayout(1);
    EXPECT_TRUE(axial->isHidden());
    EXPECT_TRUE(coronal->isHidden());
    panel->ShowImplantLayout(1);
    EXPECT_FALSE(axial->isHidden());
    EXPECT_FALSE(coronal->isHidden());

    QWidget* window = panel->window();
    window->resize(1600, 900);
    window->show();
    QElapsedTimer t;
    t.start();
    while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    env.app.m_nWorkspace = 2;
    pano->UpdateViews(0, 0, 0);
    QCoreApplication::processEvents();
    pano->UpdateViews(0, 0, 0);
    const QString shots = qEnvironmentVariable("IMPLANT_VIEW_SHOTS");
    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(window->winId()).save(QDir(shots).filePath("ImplantWorkspace.png"));
    // Each shows its slab at its cell's size.
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), static_cast<ImplantSliceView*>(coronal)}) {
        ASSERT_NE(v->SwapChain(), nullptr);
        EXPECT_EQ(v->SwapChain()->width(), v->width());
        EXPECT_GT(v->width(), 100);
    }
}

namespace {

void Click(ImplantSliceView* v, QPoint p)
{
    for (const auto& [type, held] : {std::pair{QEvent::MouseMove, Qt::MouseButtons(Qt::NoButton)},
                                     std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent e(type, p, v->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
}

// Pixels of the colour of a measurement's lines (red, or green while selected).
int LinePixelsAround(const QImage& im, QPointF centre, int radius)
{
    int n = 0;
    for (int y = int(centre.y()) - radius; y <= int(centre.y()) + radius; ++y)
        for (int x = int(centre.x()) - radius; x <= int(centre.x()) + radius; ++x) {
            if (!im.rect().contains(x, y))
                continue;
            const Rgb c = At(im, QPoint(x, y));
            n += (c.r > 200 && c.g < 60 && c.b < 60) || (c.g > 200 && c.r < 60 && c.b < 60) ? 1 : 0;
        }
    return n;
}

} // namespace

// A distance's end lying on the turning ring, where the view draws it, is
// dragged round it as a measurement handle: the fixture does not turn. So in
// the axial view and in the sagittal one, whose ring turns the fixture about
// its own x axis.
TEST_F(ImplantSliceViewGl, AMeasurementHandleOnTheRingIsDraggedWithoutTurningTheFixture)
{
    ImplantSliceView* sagittal = panel->GetImplantSagitalView();
    ASSERT_NE(sagittal, nullptr);
    sagittal->setParent(nullptr);
    sagittal->resize(kW, kH);
    sagittal->show();
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), sagittal}) {
        SCOPED_TRACE(v->metaObject()->className());
        v->RenderScene();
        std::vector<QPoint> path;
        for (int d = 45; d <= 105; d += 10)
            path.push_back(OnRing(v, d));
        const QPoint centre = Pixel(v, Vec3(0, 0, 0));
        pano->SetToolDistance();
        Click(v, centre + (path.front() - centre) * 1.8);
        Click(v, path.front());
        const auto& records = v->Measure().m_vecMeasurements;
        ASSERT_EQ(records.size(), 1u);
        const Vec3 axes[3] = {fixture().m_vAxisX, fixture().m_vAxisY, fixture().m_vAxisZ};
        Mouse(v, QEvent::MouseMove, path.front(), Qt::NoButton);
        Mouse(v, QEvent::MouseButtonPress, path.front(), Qt::LeftButton);
        for (size_t i = 1; i < path.size(); ++i)
            Mouse(v, QEvent::MouseMove, path[i], Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
        const Vec3 now[3] = {fixture().m_vAxisX, fixture().m_vAxisY, fixture().m_vAxisZ};
        for (int a = 0; a < 3; ++a)
            EXPECT_GT(gfx::Vec3Dot(gfx::Vec3Normalize(axes[a]), gfx::Vec3Normalize(now[a])), std::cos(0.5f * 0.0174533f))
                << "the fixture kept its turn, axis " << a;
        const QPointF end = v->Camera().WorldToScreen(records[0].m_distance.m_points[1].m_vPos);
        EXPECT_NEAR(end.x(), path.back().x(), 1.5);
        EXPECT_NEAR(end.y(), path.back().y(), 1.5);
    }
}

// A record stays in the section its first point lies in: a distance drawn
// in the coronal view from the implant's axis outwards still shows after
// the implant is turned about that axis, its far end now off the section.
TEST_F(ImplantSliceViewGl, ARecordStaysInTheSectionOfItsFirstPoint)
{
    // Along the body, clear of the axial section's trace across its middle.
    const float zLow = fixture().m_vBoundsMin.z, zHigh = fixture().m_vBoundsMax.z;
    const float zA = zLow + 0.25f * (zHigh - zLow);
    const float out = 4.0f * implanttest::FixtureRadius(fixture());
    const QPoint a = Pixel(coronal, Vec3(0, 0, zA)), b = Pixel(coronal, Vec3(out, 0, zA));
    ASSERT_TRUE(coronal->SliceScreenRect().contains(b));
    pano->SetToolDistance();
    Click(coronal, a);
    Click(coronal, b);
    const auto& records = coronal->Measure().m_vecMeasurements;
    ASSERT_EQ(records.size(), 1u);
    // A click on the implant's body picks it again; the wheel turns it 5 degrees.
    Click(coronal, Pixel(coronal, Vec3(0, 0, zLow + 0.75f * (zHigh - zLow))));
    ASSERT_EQ(fixture().m_bHighlighted, 1);
    QWheelEvent e(QPointF(a), QPointF(coronal->mapToGlobal(a)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(coronal, &e);
    const QImage im = Frame(coronal);
    Vec3 c[4];
    coronal->GetSliceCorners(c);
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(c[1] - c[0], c[3] - c[0]));
    const Vec3 p0 = records[0].m_distance.m_points[0].m_vPos, p1 = records[0].m_distance.m_points[1].m_vPos;
    ASSERT_LT(std::fabs(gfx::Vec3Dot(p0 - c[0], n)), 1.0f / 78.0f) << "the first point in the section";
    ASSERT_GT(std::fabs(gfx::Vec3Dot(p1 - c[0], n)), 0.05f) << "the far end turned off it";
    const QPointF middle = coronal->Camera().WorldToScreen((p0 + p1) * 0.5f);
    EXPECT_GT(LinePixelsAround(im, middle, 3), 0) << "the distance is drawn";
}

// While a region's label is held only its last line, the standard
// deviation, turns red; let go, all four are green again.
TEST_F(ImplantSliceViewGl, AHeldRegionLabelTurnsOnlyItsStdLineRed)
{
    const QRect slice = axial->SliceScreenRect() & axial->rect();
    const QPoint from = slice.topLeft() + QPoint(slice.width() / 10, slice.height() / 10);
    const QPoint to = from + QPoint(slice.width() / 6, slice.height() / 6);
    pano->SetToolRect();
    Click(axial, from);
    Click(axial, to);
    ASSERT_EQ(axial->Measure().m_vecMeasurements.size(), 1u);
    Frame(axial);
    ASSERT_EQ(axial->Measure().m_vecDrawnLabels.size(), 1u);
    const QRect box = axial->Measure().m_vecDrawnLabels[0].box;
    ASSERT_FALSE(box.isEmpty());
    // Green and red text pixels in each of the label's four lines.
    const auto lines = [&](const QImage& im) {
        std::vector<std::pair<int, int>> count(4, {0, 0});
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const size_t line = std::min<size_t>(3, size_t((y - box.top()) * 4 / box.height()));
                const Rgb c = At(im, QPoint(x, y));
                count[line].first += c.g > 150 && c.r < 100 ? 1 : 0;
                count[line].second += c.r > 150 && c.g < 100 ? 1 : 0;
            }
        return count;
    };
    Mouse(axial, QEvent::MouseMove, box.center(), Qt::NoButton);
    Mouse(axial, QEvent::MouseButtonPress, box.center(), Qt::LeftButton);
    const auto held = lines(Frame(axial));
    Mouse(axial, QEvent::MouseButtonRelease, box.center(), Qt::NoButton);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_GT(held[k].first, 0) << "line " << k << " green";
        EXPECT_EQ(held[k].second, 0) << "line " << k << " not red";
    }
    EXPECT_GT(held[3].second, 0) << "the Std line red";
    EXPECT_EQ(held[3].first, 0) << "the Std line not green";
    const auto free = lines(Frame(axial));
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(free[k].second, 0) << "line " << k << " let go";
}

// Of two fixtures under a press, neither of them selected, the axial view
// picks the first in the list, the coronal view the last.
TEST_F(ImplantSliceViewGl, OfTwoFixturesUnderAPressEachViewPicksItsOwn)
{
    const Vec3 at = fixture().m_vPosition + Vec3(1.6f, 0, 0);
    const float zMid = 0.5f * (fixture().m_vBoundsMin.z + fixture().m_vBoundsMax.z);
    for (int tooth : {14, 13}) {
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, tooth, false));
        implanttest::PlantUpright(env.app.m_vecFixtures.back(), at);
    }
    ASSERT_EQ(env.app.m_vecFixtures.size(), 3u);
    const struct
    {
        ImplantSliceView* view;
        Vec3 model; // the press, in the first fixture's frame
        int picked;
    } cases[] = {{axial, Vec3(1.6f, 0, 0), 1}, {coronal, Vec3(1.6f, 0, zMid), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view == axial ? "axial" : "coronal");
        MprImplantSteps::SelectImplant(env.app, 0);
        c.view->RenderScene();
        const QPoint p = Pixel(c.view, c.model);
        ASSERT_TRUE(c.view->SliceScreenRect().contains(p));
        Click(c.view, p);
        EXPECT_EQ(env.app.m_nSelectedFixture, c.picked);
        EXPECT_EQ(env.app.m_vecFixtures[size_t(3 - c.picked)].m_bSelected, 0) << "the other let go";
    }
}

// The panel's implant-axis button shows and hides the implant's own axis,
// dashed along the fixture above and below it, in the coronal view; twice
// pressed, the view is as it was.
TEST_F(ImplantSliceViewGl, TheImplantAxisButtonShowsTheDashedAxisInTheCoronalView)
{
    QPushButton* button = panel->m_pVisibleImplantAxisButton;
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(panel->GetVolumeView()->m_bShowImplantAxis, 1);
    FixtureObject& f = fixture();
    // Yellow pixels on the fixture's axis line, away from the fixture and the trace.
    const auto yellowOnAxis = [&](const QImage& im) {
        const int top = Pixel(coronal, Vec3(0, 0, f.m_vBoundsMax.z)).y() - 6;
        const int apex = Pixel(coronal, Vec3(0, 0, f.m_vBoundsMin.z)).y() + 6;
        int yellow = 0, checked = 0;
        for (int y = 4; y < kH - 4; ++y) {
            if (y > top && y < apex)
                continue;
            // The column of the axis at this height, within a pixel.
            const float t = float(y - Pixel(coronal, Vec3(0, 0, 0)).y());
            const QPoint a = Pixel(coronal, Vec3(0, 0, 0)), b = Pixel(coronal, Vec3(0, 0, 1));
            const int x = b.y() == a.y() ? a.x() : a.x() + int(std::lround(t * (b.x() - a.x()) / float(b.y() - a.y())));
            if (x < 2 || x >= kW - 82)
                continue;
            ++checked;
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb p = At(im, QPoint(x + dx, y));
                if (p.r > 200 && p.g > 200 && p.b < 80) {
                    ++yellow;
                    break;
                }
            }
        }
        EXPECT_GT(checked, 40);
        return yellow;
    };
    const QImage on = Frame(coronal);
    EXPECT_GT(yellowOnAxis(on), 20) << "dashes along the implant's axis";
    button->click();
    ASSERT_EQ(panel->GetVolumeView()->m_bShowImplantAxis, 0);
    EXPECT_EQ(yellowOnAxis(Frame(coronal)), 0) << "the switch is off";
    button->click();
    EXPECT_EQ(Frame(coronal), on);
}

// The axial view's A-B line lies half transparent over the cut: where it
// crosses the slab, the slab's own colour shows through at half strength.
TEST_F(ImplantSliceViewGl, TheAxialABLineIsHalfTransparent)
{
    FixtureObject& f = fixture();
    const QImage withLine = Frame(axial);
    const Vec3 a = f.m_vGuideLine[0][0], b = f.m_vGuideLine[0][1];
    // The same frame without the line: what lies under it.
    f.m_vGuideLine[0][1] = a;
    const QImage under = Frame(axial);
    f.m_vGuideLine[0][1] = b;
    int samples = 0;
    for (int k = 3; k <= 17; ++k) { // clear of the end labels
        const Vec3 m = a + (b - a) * (float(k) / 20.0f);
        const QPoint c = Pixel(axial, m);
        // The most changed pixel round the line's point is the line's.
        QPoint best;
        int most = -1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q = c + QPoint(dx, dy);
                const Rgb p = At(withLine, q), u = At(under, q);
                const int d = std::abs(p.r - u.r) + std::abs(p.g - u.g) + std::abs(p.b - u.b);
                if (d > most) {
                    most = d;
                    best = q;
                }
            }
        const Rgb p = At(withLine, best), u = At(under, best);
        if (u.b < 60) // too dark to tell
            continue;
        ++samples;
        EXPECT_NEAR(p.r, (255 + u.r) / 2, 16) << k;
        EXPECT_NEAR(p.g, (255 + u.g) / 2, 16) << k;
        EXPECT_NEAR(p.b, u.b / 2, 16) << k;
    }
    EXPECT_GT(samples, 4);
}

// Delete with a measurement selected takes the measurement alone, without a
// question, in each implant view; only with none selected is the implant
// asked about, and the implant views keep the other records of the history.
TEST_F(ImplantSliceViewGl, DeleteTakesTheSelectedMeasurementBeforeTheImplant)
{
    std::vector<QString> questions;
    solvane::SetMessageHandler([&](solvane::MessageKind, const QString&, const QString& text) {
        questions.push_back(text);
        return QMessageBox::Yes;
    });
    const auto changed = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i)
                n += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j))) > 6;
        return n;
    };
    for (ImplantSliceView* v : {static_cast<ImplantSliceView*>(axial), static_cast<ImplantSliceView*>(coronal)}) {
        SCOPED_TRACE(v->metaObject()->className());
        const QPoint centre = Pixel(v, Vec3(0, 0, 0));
        const QPoint a = centre + QPoint(-90, -100), b = centre + QPoint(80, -100), empty = centre + QPoint(150, 100);
        ASSERT_TRUE(v->SliceScreenRect().contains(a) && v->SliceScreenRect().contains(b));
        // A press beside the fixture lets it go, as the presses below do.
        Click(v, empty);
        const QImage plain = Frame(v);
        pano->SetToolDistance();
        Click(v, a);
        Click(v, b);
        ASSERT_EQ(v->Measure().m_vecMeasurements.size(), 1u);
        Click(v, b); // selects the distance by its end
        ASSERT_GT(changed(Frame(v), plain), 20) << "the distance is drawn";
        Key(v, Qt::Key_Delete);
        EXPECT_TRUE(questions.empty()) << questions.front().toStdString();
        EXPECT_LT(changed(Frame(v), plain), 10) << "the distance alone left the picture";
        ASSERT_EQ(env.app.m_vecFixtures.size(), 1u) << "the implant stays";
    }
    // Nothing selected to measure: the implant is asked about.
    Key(axial, Qt::Key_Delete);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("Do you want to delete this fixture?"));
    EXPECT_TRUE(env.app.m_vecFixtures.empty());
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
}

// The slabs stay whole after the views that cut the volume have drawn: the
// sculpted 3D view leaves the application's cut range in the shared effect,
// the volume measurement its thresholds, and neither hollows the bone here.
TEST_F(ImplantSliceViewGl, TheSlabsStayWholeAfterASculptureOrAVolumeMeasure)
{
    const auto changed = [](const QImage& x, const QImage& y) {
        int n = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb a = x.pixel(i, j), b = y.pixel(i, j);
                n += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))}) > 12;
            }
        return n;
    };
    const QImage before[2] = {Frame(axial), Frame(coronal)};
    gfx::Effect* fx = env.app.m_pResources.effect(ResourceTable::GeneralEffect);
    ASSERT_NE(fx, nullptr);
    const auto expectWhole = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_LT(changed(Frame(axial), before[0]), kW * kH / 500) << "axial";
        EXPECT_LT(changed(Frame(coronal), before[1]), kW * kH / 500) << "coronal";
    };

    // An outline closed round the middle of the 3D view and applied, with
    // the transfer window raised so that the cut reaches into the bone.
    env.app.m_fCutRange[0] = 2000;
    PanoramaVolumeView* volume = panel->GetVolumeView();
    volume->setParent(nullptr);
    volume->resize(kW, kH);
    volume->show();
    QCoreApplication::processEvents();
    const auto press = [&](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        QMouseEvent e(type, p, volume->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(volume, &e);
    };
    pano->SetToolVolumeSculpture();
    const QPoint c(kW / 2, kH / 2);
    for (const QPoint p : {c + QPoint(-60, -60), c + QPoint(60, -60), c + QPoint(60, 60), c + QPoint(-60, 60)}) {
        press(QEvent::MouseButtonPress, p, Qt::LeftButton);
        press(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    press(QEvent::MouseButtonDblClick, c, Qt::LeftButton);
    press(QEvent::MouseButtonPress, c, Qt::LeftButton);
    press(QEvent::MouseButtonRelease, c, Qt::NoButton);
    ASSERT_EQ(env.app.m_bSculptActive, 1);
    volume->RenderScene(false);
    gfx::Vec4 cut;
    ASSERT_TRUE(fx->getVector("CutRange", &cut));
    ASSERT_EQ(cut.x, 2000.0f) << "the sculpted view drew with the application's cut";
    expectWhole("the sculpture");

    // The volume measurement's preview of a narrow band of dense values.
    VolumeMeasureView measure;
    measure.m_fThreshold[0] = 3000;
    measure.m_fThreshold[1] = 3200;
    measure.resize(200, 200);
    measure.show();
    QCoreApplication::processEvents();
    measure.Render();
    ASSERT_TRUE(fx->getVector("CutRange", &cut));
    ASSERT_EQ(cut.x, 3000.0f) << "the measurement drew with its thresholds";
    expectWhole("the volume measurement");
}
