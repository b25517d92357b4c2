// The panorama work space on the rod phantom, driven through its views: the
// 3D view's measurements go with the study and with the tool panel's reset,
// nerve canal edits undo and redo, the sections follow the axial level the
// lines choose, the tangent view's band, slab and keyboard, the implant
// outline on the panorama after a wheel turn, and the zoom cursor, a button
// left down elsewhere and the drag traces of the panorama and tangent views.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <vector>

#include "AppMessages.h"
#include "MainTool/MainToolManager.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Panorama/AddControls.h"
#include "Views/Panorama/PanoramaLines.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Render/MarchingCubePoly.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "RodPhantomFixture.h"
#include "fixtures/ScreenInk.h"

using namespace rodphantom;
using solvane::test::LabelPixels;

namespace {

MeshVertex vertex(const Vec3& p)
{
    MeshVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

int GreenExcess(const QImage& im, QPoint p)
{
    const QRgb c = im.pixel(p);
    return qGreen(c) - std::max(qRed(c), qBlue(c));
}

// Renders on demand, as the program does, for the life of the object: the
// views asked for draw once the event loop turns, or when it ends.
struct OnDemand
{
    OnDemand() { RenderScheduler::Instance().SetMode(RenderScheduler::Mode::OnDemand); }
    ~OnDemand() { RenderScheduler::Instance().SetMode(RenderScheduler::Mode::Immediate); }
};

class PanoramaStepsGl : public PanoramaViewGl
{
protected:
    void click(QWidget* w, QPoint p)
    {
        send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void drag(QWidget* w, QPoint from, QPoint to)
    {
        send(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 3; ++k)
            send(w, QEvent::MouseMove, from + (to - from) * k / 3, Qt::NoButton, Qt::LeftButton);
        send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A point of the panorama image by its fractions of width and height.
    QPoint onImage(float u, float v) const
    {
        const float* r = view->m_rcImage;
        return QPoint(int(r[0] + u * (r[2] - r[0])), int(r[1] + v * (r[3] - r[1])));
    }
    // A view of the panel in a window of its own.
    template <typename V>
    V* alone(V* v, int w, int h)
    {
        v->setParent(nullptr);
        v->resize(w, h);
        v->show();
        return v;
    }
    QImage read(gfx::SwapChain* chain) { return apptest::readImage(*env.app.m_pDevice, *chain); }
    float level() const { return env.app.m_mprPlaneQuads[1][0].z; }
    float rodHeight() const
    {
        return ((float(kRodLow + kRodHigh) / 2 + 0.5f) / float(kSlices) - 0.5f) * axial->m_curve.m_fHeight;
    }
};

} // namespace

// A 3D distance drawn on one study shows neither on the next study nor after
// the tool panel's "Reset All Annotation", and the manager counts none.
TEST_F(PanoramaStepsGl, The3DViewsMeasurementsGoWithTheStudyAndWithTheAnnotationReset)
{
    PanoramaVolumeView* volume = alone(panel->GetVolumeView(), 400, 300);
    const auto shown = [&] {
        volume->RenderScene(false);
        return read(volume->SwapChain());
    };
    const int bare = LabelPixels(shown());
    const auto distance = [&] {
        manager->SetTool3DDistance();
        std::vector<QPoint> bone;
        for (int y = 20; y < 280; y += 5)
            for (int x = 20; x < 380; x += 5)
                if (volume->HitTestBone(float(x), float(y)))
                    bone.push_back(QPoint(x, y));
        ASSERT_GE(bone.size(), 2u) << "the rod is in sight";
        const QPoint a = bone.front();
        QPoint b = bone.back();
        for (const QPoint& q : bone)
            if ((q - a).manhattanLength() > (b - a).manhattanLength())
                b = q;
        {
            OnDemand quick;
            click(volume, a);
            click(volume, b);
        }
        ASSERT_EQ(volume->m_vecMeasurements.size(), 1u);
        ASSERT_EQ(volume->m_bMeasuring3D, 0);
        EXPECT_GT(LabelPixels(shown()), bare + 20) << "its length is shown";
        EXPECT_EQ(manager->GetAnnotationCount(), 1);
    };
    ASSERT_NO_FATAL_FAILURE(distance());

    const QString second = studytest::WriteSeries(root, QStringLiteral("second"), RodPhantom());
    ASSERT_EQ(env.app.LoadStudyPath(second), 1);
    env.app.m_nWorkspace = 1;
    EXPECT_LE(LabelPixels(shown()), bare + 2) << "the last study's length shows on this one";
    EXPECT_EQ(manager->GetAnnotationCount(), 0);

    ASSERT_NO_FATAL_FAILURE(distance());
    solvane::SetMessageHandler([](solvane::MessageKind, const QString&, const QString&) { return QMessageBox::Ok; });
    env.viewer->GetMainToolManager()->OnBnClickedResetAnnotation();
    EXPECT_LE(LabelPixels(shown()), bare + 2);
    EXPECT_EQ(manager->GetAnnotationCount(), 0);
}

// Undo while drawing canal A, end A, start B, redo: B stays empty. Undo
// while B has no point takes back its start, and the button shows it.
TEST_F(PanoramaStepsGl, EndingACanalDropsItsDrawingStepsSoNoneIsRedoneIntoTheNext)
{
    QPushButton* button = panel->m_pCreateNerveButton;
    ASSERT_TRUE(button);
    const NerveCanal& cur = env.app.m_curNerve;
    OnDemand quick; // nothing here is read from a picture
    button->click();
    ASSERT_TRUE(manager->m_bCreateNerve);
    click(view, onImage(0.3f, 0.3f));
    click(view, onImage(0.5f, 0.3f));
    ASSERT_EQ(cur.m_controlPoints.size(), 2u);
    env.viewer->Undo();
    ASSERT_EQ(cur.m_controlPoints.size(), 1u);
    button->click();
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    EXPECT_EQ(env.app.m_vecNerves[0].m_controlPoints.size(), 1u);

    button->click();
    ASSERT_TRUE(manager->m_bCreateNerve);
    env.viewer->Redo();
    EXPECT_TRUE(cur.m_controlPoints.empty()) << "canal A's undone point went into canal B";
    EXPECT_EQ(env.app.m_vecNerves[0].m_controlPoints.size(), 1u);

    QTabWidget* tabs = env.viewer->GetUi().MainTabWidgetContainer;
    ASSERT_FALSE(tabs->isTabEnabled(1));
    env.viewer->Undo();
    EXPECT_FALSE(manager->m_bCreateNerve) << "the start of B is taken back";
    EXPECT_FALSE(panel->m_bCreateNerve) << "and the button no longer shows drawing";
    EXPECT_TRUE(tabs->isTabEnabled(1)) << "the other work spaces open again";
    env.viewer->Redo();
    EXPECT_TRUE(manager->m_bCreateNerve);
    EXPECT_TRUE(panel->m_bCreateNerve);
}

// A control point of a stored canal dragged in the panorama goes back with
// Undo and forth with Redo, its tube with it; a canal started and taken back
// meanwhile does not stand in the way.
TEST_F(PanoramaStepsGl, AStoredCanalsPointDragGoesBackAndForthWithUndoAndRedo)
{
    QPushButton* button = panel->m_pCreateNerveButton;
    OnDemand quick; // nothing here is read from a picture
    button->click();
    for (float u : {0.3f, 0.45f, 0.6f})
        click(view, onImage(u, 0.4f));
    button->click();
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    const NerveCanal& canal = env.app.m_vecNerves[0];
    ASSERT_EQ(canal.m_panoControlPoints.size(), 3u);
    const auto nearest = [](const std::vector<Vec3>& samples, const Vec3& p) {
        float best = 1e30f;
        for (const Vec3& s : samples)
            best = std::min(best, gfx::Vec3Length(s - p));
        return best;
    };
    const auto dragMiddle = [&](int dy) {
        const gfx::Vec2 s = view->ToScreen(canal.m_panoControlPoints[1].m_vPos);
        const QPoint from(int(s.x), int(s.y));
        drag(view, from, from + QPoint(0, dy));
    };
    const Vec3 start = canal.m_controlPoints[1].m_vPos, startPano = canal.m_panoControlPoints[1].m_vPos;
    dragMiddle(40);
    const Vec3 moved = canal.m_controlPoints[1].m_vPos;
    ASSERT_LT(moved.z, start.z - 0.1f) << "the drag moved the point down";

    env.viewer->Undo();
    EXPECT_NEAR(gfx::Vec3Length(canal.m_controlPoints[1].m_vPos - start), 0.0f, 1e-6f);
    EXPECT_NEAR(gfx::Vec3Length(canal.m_panoControlPoints[1].m_vPos - startPano), 0.0f, 1e-6f);
    EXPECT_LT(nearest(canal.m_samples, start), 1e-4f) << "the tube runs through the point again";
    EXPECT_GT(nearest(canal.m_samples, moved), 0.05f);
    env.viewer->Redo();
    EXPECT_NEAR(gfx::Vec3Length(canal.m_controlPoints[1].m_vPos - moved), 0.0f, 1e-6f);
    EXPECT_LT(nearest(canal.m_samples, moved), 1e-4f);

    // A canal started and taken back, then another drag: Undo takes that drag back.
    button->click();
    env.viewer->Undo();
    ASSERT_FALSE(manager->m_bCreateNerve);
    dragMiddle(-60);
    ASSERT_GT(canal.m_controlPoints[1].m_vPos.z, moved.z + 0.1f);
    env.viewer->Undo();
    EXPECT_NEAR(gfx::Vec3Length(canal.m_controlPoints[1].m_vPos - moved), 0.0f, 1e-6f);
}

// Every drag that sets the axial level, in the panorama view and in the
// super-panorama view, by the axial line or by the crossing, brings that
// level to the middle of the cross-sections.
TEST_F(PanoramaStepsGl, TheSectionsCentreOnTheLevelTheLinesChoose)
{
    // Wide enough for the whole section at its first zoom: the zoom is its height.
    CrossSectionView* cs = alone(static_cast<CrossSectionView*>(panel->GetCrossSection0View()), 480, 300);
    PanoramaSuperPano* sp = panel->GetSuperPano();
    sp->setParent(nullptr);
    sp->resize(640, 320);
    const float zRod = rodHeight();
    // The rod's row in the section's middle column, and where the level
    // in the middle would put it.
    const auto rodRow = [&] {
        cs->RenderScene();
        const QImage im = read(cs->SwapChain());
        const int x = int((cs->m_rcSection[0] + cs->m_rcSection[2]) / 2);
        int best = 0;
        for (int y = 0; y < im.height(); ++y)
            best = std::max(best, qGray(im.pixel(x, y)));
        // The middle of the rows the rod brightens.
        float sum = 0;
        int count = 0;
        for (int y = 0; y < im.height(); ++y)
            if (qGray(im.pixel(x, y)) > best - 20) {
                sum += float(y);
                ++count;
            }
        return count ? sum / float(count) : -1.0f;
    };
    const auto expectedRow = [&] {
        return float(cs->height()) / 2 - (zRod - level()) * float(cs->height()) / cs->m_fZoom;
    };
    struct Case
    {
        const char* name;
        bool superPano;
        bool crossing;
        float to; // level to drag to, world units
    };
    const Case cases[] = {{"panorama, axial line", false, false, 0.25f},
                          {"panorama, crossing", false, true, -0.2f},
                          {"super-panorama, axial line", true, false, 0.2f},
                          {"super-panorama, crossing", true, true, -0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanoramaImageView* v = c.superPano ? static_cast<PanoramaImageView*>(sp) : view;
        view->setVisible(!c.superPano);
        sp->setVisible(c.superPano);
        panel->m_bSuperPanoShown = c.superPano;
        v->RenderScene();
        view->RenderScene(); // the lines are the panorama view's
        Vec3 X;
        ASSERT_TRUE(PanoramaLines::IntersectLines(view->m_vecCSLine[0], view->m_vecCSLine[1], view->m_vecAxialLine[0],
                                                  view->m_vecAxialLine[1], &X));
        const float h0 = level();
        // The axial line a quarter of the image from the crossing.
        const float L = axial->m_curve.m_fLength;
        const Vec3 grab = c.crossing ? X : Vec3(X.x > 0 ? X.x - 0.25f * L : X.x + 0.25f * L, 0, h0);
        const gfx::Vec2 g = v->ToScreen(grab), t = v->ToScreen(Vec3(grab.x, 0, c.to));
        const QPoint from(int(std::lround(g.x)), int(std::lround(g.y)));
        const QPoint to(from.x(), int(std::lround(t.y)));
        send(v, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(c.crossing ? view->m_bHoverCross : view->m_bHoverAxialLine);
        {
            OnDemand quick;
            drag(v, from, to);
        }
        ASSERT_NEAR(level(), c.to, 0.05f) << "the level follows the drag";
        EXPECT_NEAR(rodRow(), expectedRow(), 3.0f) << "the level lies in the section's middle";
        EXPECT_EQ(panel->GetCrossSection1View()->m_vPan.y, cs->m_vPan.y);
        EXPECT_EQ(panel->GetCrossSection2View()->m_vPan.y, cs->m_vPan.y);
    }
}

// In the cross-section work space the nine sections of its panel follow.
TEST_F(PanoramaStepsGl, InTheCrossSectionWorkSpaceItsNineSectionsFollowTheLevel)
{
    CrossSectionWidget* crossPanel = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget();
    env.app.m_nWorkspace = 3;
    PanoramaView* pv = alone(crossPanel->GetPanoramaView(), 640, 320);
    pv->RenderScene();
    const float h0 = level();
    const Vec3 grab(pv->m_vecImageCorner[0].x * 0.5f, 0, h0);
    const gfx::Vec2 g = pv->ToScreen(grab), t = pv->ToScreen(Vec3(grab.x, 0, 0.2f));
    const QPoint from(int(std::lround(g.x)), int(std::lround(g.y)));
    send(pv, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(pv->m_bHoverAxialLine);
    const float other = panel->GetCrossSection0View()->m_vPan.y;
    drag(pv, from, QPoint(from.x(), int(std::lround(t.y))));
    ASSERT_NEAR(level(), 0.2f, 0.05f);
    for (int n = 0; n < 9; ++n)
        EXPECT_NEAR(crossPanel->Section(n)->m_vPan.y, -level(), 0.02f) << n;
    EXPECT_EQ(panel->GetCrossSection0View()->m_vPan.y, other) << "the other work space's sections stay";
}

// Moves of one turn of the event loop, drawn once at its end: the axial
// line follows each move at once, so the level stops short of the image's
// upper edge as it does when every move is drawn.
TEST_F(PanoramaStepsGl, AFastAxialDragStopsShortOfTheEdgeAsASlowOneDoes)
{
    // From the middle, up in four moves past the image's upper edge.
    const auto dragUp = [&] {
        const Vec3 grab(view->m_vecImageCorner[0].x * 0.5f, 0, level());
        const gfx::Vec2 g = view->ToScreen(grab);
        const QPoint from(int(std::lround(g.x)), int(std::lround(g.y)));
        send(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        EXPECT_TRUE(view->m_bHoverAxialLine);
        send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (float z : {0.2f, 0.35f, 0.5f, 0.65f}) {
            const gfx::Vec2 t = view->ToScreen(Vec3(grab.x, 0, z));
            send(view, QEvent::MouseMove, QPoint(from.x(), int(std::lround(t.y))), Qt::NoButton, Qt::LeftButton);
        }
        send(view, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        return level();
    };
    view->RenderScene();
    const float slow = dragUp();
    axial->SetAxialPlaneHeight(Vec3(0, 0, 0));
    view->RenderScene();
    float fast = 0;
    {
        OnDemand turn;
        fast = dragUp();
    }
    // Half a unit below the top edge the crossing refuses a new level.
    const float top = view->m_vecImageCorner[0].z;
    EXPECT_LT(slow, top - 0.3f);
    EXPECT_NEAR(fast, slow, 1e-4f);
}

// With the line-profile tool and one end placed, a red band with a head at
// each end runs from that end to the pointer.
TEST_F(PanoramaStepsGl, TheTangentViewDrawsTheLineProfileBand)
{
    // Wide enough for the whole plane at this zoom, which sets the scale.
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 900, 300);
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    // Both ends on the plane, well inside it.
    const QRect image = tangent->ImageScreenRect() & tangent->rect();
    const QPoint a(image.left() + image.width() * 3 / 10, image.top() + image.height() / 3);
    const QPoint b(image.left() + image.width() * 7 / 10, a.y());
    ASSERT_GT(b.x() - a.x(), 60);
    manager->SetToolLineProfile();
    click(tangent, a);
    send(tangent, QEvent::MouseMove, b, Qt::NoButton, Qt::NoButton);
    tangent->RenderScene();
    const QImage im = read(tangent->SwapChain());
    // How far red (channel 0) stands above green, best of three rows about p.
    const auto excess = [&](QPoint p, int channel) {
        int best = -255;
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb c = im.pixel(p.x(), p.y() + dy);
            best = std::max(best, (channel == 0 ? qRed(c) : qBlue(c)) - qGreen(c));
        }
        return best;
    };
    EXPECT_GT(excess((a + b) / 2, 0), 100) << "the red band";
    // The heads are 0.2 units long and 0.2 wide: 5 px beside the line, 0.1 unit in.
    const float unit = tangent->ToScreen(Vec3(0, 0, 0)).y - tangent->ToScreen(Vec3(0, 0, 1)).y;
    const int in = int(0.1f * unit), off = 5;
    EXPECT_GT(excess(QPoint(a.x() + in, a.y() - off), 0), 100) << "the red head at the first end";
    EXPECT_GT(excess(QPoint(b.x() - in, b.y() - off), 0), 100) << "the red head at the pointer, as on the panorama";
    EXPECT_LT(excess(QPoint((a.x() + b.x()) / 2, a.y() - off), 0), 30) << "the band itself is thin";
}

// Fixtures are cut to +-0.02 units about the tangent plane whatever the slab:
// a plate 0.01 beside the plane shows, one 0.05 beside it does not.
TEST_F(PanoramaStepsGl, TheTangentViewCutsFixturesToAThinSlabWhateverTheSlabSetting)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->m_fZoom = axial->m_curve.m_fHeight * 1.2f;
    tangent->RenderScene();
    const Vec3* c = tangent->m_vecPlaneCorner;
    const Vec3 centre((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, 0);
    const Vec3 along = gfx::Vec3Normalize(c[1] - c[0]);
    const Vec3 across = gfx::Vec3Normalize(gfx::Vec3Cross(along, Vec3(0, 0, 1)));
    // A plate parallel to the plane, 0.3 units square.
    const float s = 0.15f;
    const Vec3 up(0, 0, 1);
    const std::vector<MeshVertex> plate = {vertex(-along * s + up * s), vertex(along * s + up * s),
                                           vertex(along * s - up * s),  vertex(-along * s + up * s),
                                           vertex(along * s - up * s),  vertex(-along * s - up * s)};
    env.app.m_vecFixtures.resize(1);
    env.app.m_vecFixtures[0].m_vecMesh = plate;
    for (int setting : {0, 3}) {
        manager->m_nSlabSetting = setting;
        for (float beside : {0.01f, -0.01f, 0.05f, -0.05f}) {
            SCOPED_TRACE(testing::Message() << "slab " << setting << ", " << beside << " beside the plane");
            env.app.m_vecFixtures[0].m_vPosition = centre + across * beside;
            tangent->RenderScene();
            const QImage im = read(tangent->SwapChain());
            const gfx::Vec2 p = tangent->ToScreen(centre + across * beside);
            const int green = GreenExcess(im, QPoint(int(p.x), int(p.y)));
            if (std::abs(beside) < 0.02f)
                EXPECT_GT(green, 100);
            else
                EXPECT_LT(green, 10);
        }
    }
}

// The tangent view takes the keyboard when the pointer comes over it: Delete
// pressed then removes its selected measurement, not the panorama view's.
TEST_F(PanoramaStepsGl, TheTangentViewTakesTheKeysWhenThePointerComesOverIt)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    PanoramaTangentView* tangent = panel->GetTangentView();
    row->addWidget(view);
    row->addWidget(tangent);
    window.resize(900, 320);
    window.show();
    QCoreApplication::processEvents();
    MeasurementRecord mark;
    mark.m_nKind = kMeasureArrow;
    mark.m_bSelected = 1;
    tangent->Measure().m_vecMeasurements = {mark};
    view->Measure().m_vecMeasurements = {mark};
    send(view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    send(tangent, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &del);
    EXPECT_TRUE(tangent->Measure().m_vecMeasurements.empty()) << "the key reached the tangent view";
    EXPECT_EQ(view->Measure().m_vecMeasurements.size(), 1u);
    row->removeWidget(view);
    row->removeWidget(tangent);
    view->setParent(nullptr);
    tangent->setParent(nullptr);
}

// A wheel turn of the selected fixture, in an implant view or in the 3D view,
// turns its outline on the panorama with it: a plate along the arch, turned
// a quarter round, stands across it.
TEST_F(PanoramaStepsGl, AWheelTurnOfTheFixtureTurnsItsOutlineOnThePanorama)
{
    const auto& cols = axial->m_curve.m_vecLevelPoints;
    const int n = int(cols.size());
    const float L = axial->m_curve.m_fLength;
    const int j = n / 3;
    // Below the axial line, which is drawn over the image at level 0.
    const float z = -0.35f;
    const Vec3 at(cols[size_t(j)].m_vWorld.x, cols[size_t(j)].m_vWorld.y, z);
    const Vec3 along = gfx::Vec3Normalize(cols[size_t(j + 1)].m_vWorld - cols[size_t(j - 1)].m_vWorld);
    const float s = 0.3f;
    const Vec3 up(0, 0, 0.2f);
    const Vec3 t(along.x * s, along.y * s, 0);
    const Vec3 a(-along.y * 0.1f, along.x * 0.1f, 0);
    struct Case
    {
        const char* name;
        QWidget* wheeled;
    };
    const Case cases[] = {{"implant axial view", panel->GetImplantAxialView()},
                          {"3D view", panel->GetVolumeView()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.app.m_vecFixtures.assign(1, FixtureObject());
        env.app.m_vecAbutments.assign(1, AbutmentObject());
        env.app.m_vecCrowns.assign(1, CrownObject());
        FixtureObject& f = env.app.m_vecFixtures[0];
        // The plate, and a small fin across it so that the layer passes through the part.
        f.m_vecMesh = {vertex(-t + up), vertex(t + up), vertex(t - up), vertex(-t + up), vertex(t - up), vertex(-t - up),
                       vertex(-a - up), vertex(a - up), vertex(Vec3())};
        f.m_vPosition = at;
        f.m_info.m_strLength = QStringLiteral("10"); // the reach of its outline's search, 5 mm
        f.m_bPlaced = 1;
        f.m_bSelected = 1;
        f.m_bHighlighted = 1;
        env.app.m_nSelectedFixture = 0;
        ImplantProjection::ProjectImplant(axial->m_curve, env.app, 0);
        const float x = CurveColumns::ImageX(n, L, float(j));
        const QPoint side = screenOf(Vec3(x + 0.2f, view->m_vecImageCorner[0].y, z));
        view->RenderScene();
        ASSERT_GT(GreenExcess(frame(), side), 50) << "the plate along the arch";
        {
            OnDemand quick;
            for (int k = 0; k < 18; ++k)
                Wheel(c.wheeled, 120);
        }
        ASSERT_NEAR(std::abs(gfx::Vec3Dot(f.m_vAxisX, Vec3(1, 0, 0))), 0.0f, 1e-3f) << "turned a quarter";
        view->RenderScene();
        EXPECT_LT(GreenExcess(frame(), side), 10) << "its outline turned with it";
    }
}

namespace {

// Whether the magnifier shows over a widget: its own cursor, else that of
// its nearest ancestor with one.
bool ShowsMagnifier(const QWidget* w)
{
    const QImage magnifier =
        QPixmap(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Mouse_Enlargement_.png")).toImage();
    while (w && !w->testAttribute(Qt::WA_SetCursor))
        w = w->parentWidget();
    return !magnifier.isNull() && w && w->cursor().pixmap().toImage() == magnifier;
}

} // namespace

// A right-button zoom drag shows the magnifier: over the panorama view on
// the manager that holds the work space (so over the whole panel, its
// buttons and gaps), over the tangent view on the view itself; the release
// takes it away, inside the view or after the drag ran off it (by the second
// move outside the button flags are gone).
TEST_F(PanoramaStepsGl, ARightDragShowsTheMagnifierUntilTheRelease)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->RenderScene();
    QWidget* button = panel->findChild<QPushButton*>();
    ASSERT_TRUE(button);
    ASSERT_TRUE(panel->isAncestorOf(button));
    struct Case
    {
        const char* name;
        PanoramaImageView* view;
        std::vector<QWidget*> shownOver;
        bool releasedOutside;
    };
    const Case cases[] = {{"panorama, released inside", view, {manager, panel, button}, false},
                          {"panorama, released outside", view, {manager, panel, button}, true},
                          {"tangent, released inside", tangent, {tangent}, false},
                          {"tangent, released outside", tangent, {tangent}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint p(c.view->width() / 2, c.view->height() / 2);
        const auto shown = [&] {
            int over = 0;
            for (QWidget* w : c.shownOver)
                over += ShowsMagnifier(w) ? 1 : 0;
            return over;
        };
        send(c.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(shown(), 0) << "before the press";
        send(c.view, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        send(c.view, QEvent::MouseMove, p + QPoint(0, 20), Qt::NoButton, Qt::RightButton);
        EXPECT_EQ(shown(), int(c.shownOver.size())) << "while the right button zooms";
        QPoint end = p + QPoint(0, 20);
        if (c.releasedOutside) {
            for (int k = 1; k <= 2; ++k) {
                end = QPoint(p.x(), c.view->height() + 30 * k);
                send(c.view, QEvent::MouseMove, end, Qt::NoButton, Qt::RightButton);
            }
            ASSERT_EQ(c.view->m_bRButtonDown, 0) << "the flags left at the second move outside";
        }
        send(c.view, QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton);
        EXPECT_EQ(shown(), 0) << "after the release";
    }
}

// Every release in the panorama or tangent view, of any button, gives the
// panorama work space's views and the cross-section manager the arrow back,
// as the section view's does: no cursor another step left stays behind it.
TEST_F(PanoramaStepsGl, EveryReleaseGivesTheWorkSpacesTheArrow)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->RenderScene();
    CrossSectionManager* cross = env.viewer->GetCrossSectionManager();
    ASSERT_TRUE(cross);
    const std::vector<QWidget*> others = {panel->GetAxialView(), panel->GetCrossSection0View(), cross};
    struct Case
    {
        const char* name;
        PanoramaImageView* view;
        Qt::MouseButton button;
    };
    const Case cases[] = {{"panorama, left", view, Qt::LeftButton},     {"panorama, right", view, Qt::RightButton},
                          {"panorama, middle", view, Qt::MiddleButton}, {"tangent, left", tangent, Qt::LeftButton},
                          {"tangent, right", tangent, Qt::RightButton}, {"tangent, middle", tangent, Qt::MiddleButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetMeasureCursor();
        cross->SetMeasureCursor(cross);
        for (QWidget* w : others)
            ASSERT_EQ(w->cursor().shape(), Qt::BitmapCursor) << w->metaObject()->className();
        const QPoint p(c.view->width() / 2, c.view->height() / 2);
        send(c.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(c.view, QEvent::MouseButtonPress, p, c.button, c.button);
        send(c.view, QEvent::MouseButtonRelease, p, c.button, Qt::NoButton);
        for (QWidget* w : others)
            EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << w->metaObject()->className();
    }
}

// The reset gives the arrow back to the views of both layouts of the panel,
// whichever layout the tool was armed in.
TEST_F(PanoramaStepsGl, TheCursorResetReachesBothLayoutsViews)
{
    const std::vector<QWidget*> views = {panel->GetVolumeView(),          panel->GetPanoramaView(),
                                         panel->GetAxialView(),           panel->GetTangentView(),
                                         panel->GetCrossSection0View(),   panel->GetCrossSection1View(),
                                         panel->GetCrossSection2View(),   panel->GetImplantAxialView(),
                                         panel->GetImplantCoronalView(),  panel->GetImplantSagitalView()};
    const int saved = env.app.m_nWorkspace;
    for (const auto& [armed, reset] : {std::pair{2, 1}, std::pair{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "armed in " << armed << ", reset in " << reset);
        env.app.m_nWorkspace = armed;
        manager->SetMeasureCursor();
        env.app.m_nWorkspace = reset;
        manager->ResetCursors();
        for (QWidget* v : views)
            EXPECT_EQ(v->cursor().shape(), Qt::ArrowCursor) << v->metaObject()->className();
    }
    env.app.m_nWorkspace = saved;
}

// A button whose release never came (it went to a box put up meanwhile)
// leaves no drag behind: back from another view, a plain move over the
// panorama or tangent view neither zooms nor pans it.
TEST_F(PanoramaStepsGl, AButtonLeftDownElsewhereDragsNothingWhenThePointerComesBack)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->RenderScene();
    struct Case
    {
        const char* name;
        PanoramaImageView* view;
        PanoramaImageView* other;
        Qt::MouseButton button;
    };
    const Case cases[] = {{"panorama, right", view, tangent, Qt::RightButton},
                          {"panorama, middle", view, tangent, Qt::MiddleButton},
                          {"tangent, right", tangent, view, Qt::RightButton},
                          {"tangent, middle", tangent, view, Qt::MiddleButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint p(c.view->width() / 2, c.view->height() / 2);
        send(c.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(c.view, QEvent::MouseButtonPress, p, c.button, c.button);
        // The pointer goes over the other view and comes back, no button held.
        send(c.other, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
        const float zoom = c.view->m_fZoom;
        const Vec3 centre = c.view->m_vecCenterPos;
        send(c.view, QEvent::MouseMove, p + QPoint(15, 25), Qt::NoButton, Qt::NoButton);
        send(c.view, QEvent::MouseMove, p + QPoint(30, 50), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(c.view->m_fZoom, zoom);
        EXPECT_EQ(c.view->m_vecCenterPos.x, centre.x);
        EXPECT_EQ(c.view->m_vecCenterPos.y, centre.y);
        send(c.view, QEvent::MouseButtonRelease, p, c.button, Qt::NoButton);
    }
}

namespace {

// The program's debugging lines, each as "category: text".
QStringList& ProgramDebugLines()
{
    static QStringList lines;
    return lines;
}

void CollectProgramDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (type == QtDebugMsg && category.startsWith(QLatin1String("solvane.")))
        ProgramDebugLines() << category + QStringLiteral(": ") + text;
}

// Two faces of a square of half side r in each plane through the origin: in
// any view that looks at the origin, one of them lies under the middle. The
// squares are set a little off centre, so that no edge runs through it.
std::vector<MeshVertex> Cover(float r)
{
    std::vector<MeshVertex> out;
    const Vec3 axes[3][2] = {{Vec3(r, 0, 0), Vec3(0, r, 0)}, {Vec3(r, 0, 0), Vec3(0, 0, r)}, {Vec3(0, r, 0), Vec3(0, 0, r)}};
    for (const auto& a : axes) {
        const Vec3 o = a[0] * 0.1f + a[1] * 0.2f;
        const Vec3 c[4] = {o - a[0] - a[1], o + a[0] - a[1], o + a[0] + a[1], o - a[0] + a[1]};
        for (const int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
            out.push_back(vertex(c[i]));
    }
    return out;
}


} // namespace

// The tracing lines of the line drags, the pan, the tangent zoom, the tilt,
// the panel's tool boxes, the clipping reset, the annotation check, a nerve
// point off the image, the crown pickers, the implant ring, the surface
// drawing, the MPR coronal turn and sagittal zoom and pick and the
// cross-section panel reach the log only while their debugging category is
// turned on.
TEST_F(PanoramaStepsGl, TheDragTracesAreWrittenOnlyWithTheirCategoryOn)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->RenderScene();
    PanoramaVolumeView* volume = alone(panel->GetVolumeView(), 300, 300);
    ImplantAxialView* implantAxial = alone(panel->GetImplantAxialView(), 300, 300);
    ImplantCoronalView* implantCoronal = alone(panel->GetImplantCoronalView(), 300, 300);
    MPRWidget* mpr = env.viewer->GetMPRManager()->GetMPRWidget();
    MPRCoronalView* coronal = alone(mpr->GetCoronalView(), 300, 300);
    MPRSagittalView* sagittal = alone(mpr->GetSagittalView(), 300, 300);
    CrossSectionWidget* sections = env.viewer->GetCrossSectionManager()->GetCrossSectionWidget();
    ASSERT_TRUE(sections);
    const QPoint middle(150, 150);
    // One implant at the volume's centre, selected and shown, every
    // manipulator mesh empty; the act runs with it and leaves none behind.
    const auto withImplant = [this](const std::function<void(FixtureObject&, CrownObject&)>& act) {
        env.app.m_vecFixtures.assign(1, FixtureObject());
        env.app.m_vecAbutments.assign(1, AbutmentObject());
        env.app.m_vecCrowns.assign(1, CrownObject());
        FixtureObject& f = env.app.m_vecFixtures[0];
        CrownObject& c = env.app.m_vecCrowns[0];
        f.m_vecMesh = Cover(0.1f);
        f.m_bPlaced = f.m_bSelected = f.m_bHighlighted = 1;
        c.m_bPlaced = c.m_bHighlighted = 1;
        env.app.m_nSelectedFixture = 0;
        act(f, c);
        env.app.m_vecFixtures.clear();
        env.app.m_vecAbutments.clear();
        env.app.m_vecCrowns.clear();
        env.app.m_nSelectedFixture = -1;
    };
    // The crown picker of a flag, hit on its own mesh alone.
    const auto crownPick = [&](int mesh) {
        return [&, mesh] {
            withImplant([&](FixtureObject&, CrownObject& c) {
                c.m_vecManipMesh[size_t(mesh)] = Cover(0.5f);
                volume->CheckCrownManipulatorPicking(middle);
                EXPECT_EQ(volume->m_bCrownPicked, 1);
            });
        };
    };
    const auto lineDrag = [this](bool crossing) {
        Vec3 X;
        ASSERT_TRUE(PanoramaLines::IntersectLines(view->m_vecCSLine[0], view->m_vecCSLine[1], view->m_vecAxialLine[0],
                                                  view->m_vecAxialLine[1], &X));
        const float L = axial->m_curve.m_fLength;
        const Vec3 grab = crossing ? X : Vec3(X.x > 0 ? X.x - 0.25f * L : X.x + 0.25f * L, 0, level());
        const QPoint from = screenOf(grab);
        send(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(crossing ? view->m_bHoverCross : view->m_bHoverAxialLine);
        drag(view, from, from + QPoint(0, -12));
    };
    const auto buttonDrag = [this](PanoramaImageView* v, Qt::MouseButton b) {
        const QPoint p(v->width() / 2, v->height() / 2);
        send(v, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(v, QEvent::MouseButtonPress, p, b, b);
        send(v, QEvent::MouseMove, p + QPoint(8, 8), Qt::NoButton, b);
        send(v, QEvent::MouseButtonRelease, p + QPoint(8, 8), b, Qt::NoButton);
    };
    MainToolManager* tools = env.viewer->GetMainToolManager();
    ASSERT_TRUE(tools);
    struct Case
    {
        const char* line; // the start of the line written, after its category
        std::function<void()> act;
    };
    const Case cases[] = {
        {"solvane.program: m_vecCenterPos ", [&] { buttonDrag(view, Qt::MiddleButton); }},
        {"solvane.program: manager->SetZoomCursur(); //Cursur Change", [&] { buttonDrag(tangent, Qt::RightButton); }},
        {"solvane.program: paNO COMPARE", [&] { lineDrag(false); }},
        {"solvane.program: else if(m_bPickCSLine && m_bPickCSLineZ)", [&] { lineDrag(true); }},
        {"solvane.program: ANGLE :",
         [] {
             bool stop = false;
             PanoramaLines::TiltAngle(Vec3(1, 0, 1), Vec3(0, 0, 0), 1.0f, &stop);
         }},
        {"solvane.program: ComboBox Close", [&] { panel->BuildVolumeInfoPanels(); }},
        {"solvane.program: ResizeToolBox width", [&] { panel->ResizeToolBox(); }},
        {"solvane.program: AddControls!!!!",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
             QCoreApplication::sendEvent(panel->m_pAddControls, &key);
         }},
        {"solvane.tools: asas",
         [&] {
             tools->m_bClipResetPending = true;
             tools->DefaultSliderValue(2);
         }},
        {"solvane.tools: CheckAnnotationDraw();", [&] { tools->CheckAnnotationDraw(); }},
        {"solvane.tools: EndAnnotaiont",
         [&] {
             manager->m_bAnnotationMode = true;
             tools->CheckAnnotationDraw();
             manager->m_bAnnotationMode = false;
         }},
        {"solvane.program: Message : Mouse Point Range Out!!",
         [&] {
             manager->m_bCreateNerve = true;
             send(view, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
             send(view, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
             manager->m_bCreateNerve = false;
         }},
        {"solvane.program: Close Fixture combobox",
         [&] {
             panel->OnBnClickedFixtureInfoBtn();
             panel->OnBnClickedFixtureInfoBtn();
         }},
        {"solvane.program: pano Widget!!!!",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
             QCoreApplication::sendEvent(sections, &key);
         }},
        {"solvane.program: Fixture XRotate Picking", crownPick(0)},
        {"solvane.program: Fixture YRotate Picking", crownPick(1)},
        {"solvane.program: Fixture ZRotate Picking", crownPick(2)},
        {"solvane.program: Fixture YDirection Picking", crownPick(7)},
        {"solvane.program: Fixture ZDirection Picking", crownPick(8)},
        {"solvane.program: TransAngle[0] ",
         [&] {
             withImplant([&](FixtureObject& f, CrownObject&) {
                 f.m_vecManipMesh[size_t(implantAxial->Constants().ringMesh)] = Cover(0.5f);
                 auto& section = f.m_vGuideQuad[size_t(implantAxial->Constants().section)];
                 section = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0)};
                 implantAxial->SetEffectMatrices(); // the fixture's section, as a frame sets it
                 implantAxial->PickingRotationPlane(middle);
                 EXPECT_EQ(implantAxial->m_bRotatingFixture, 1);
                 implantAxial->m_bRotatingFixture = 0;
             });
         }},
        {"solvane.program: time ",
         [&] {
             solvane::MarchingCubePoly& surface = solvane::MarchingCubePoly::GetInstance();
             ASSERT_TRUE(surface.BuildVolumePolygon());
             volume->RenderScene(false);
             surface.ReleaseBuffers();
         }},
        {"solvane.mpr.slice: if (!(m_bPickingAxial || m_bPickingSagittal)) 0 0",
         [&] { send(coronal, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton); }},
        {"solvane.mpr.slice: m_fRotAngleCoronal ",
         [&] {
             // A left drag that grabbed the axial line alone turns the others.
             coronal->m_bLeftDown = 1;
             coronal->m_bPickingLine[0] = 1;
             coronal->m_ptLast = middle + QPoint(40, 0);
             coronal->DragRotationPlane(middle + QPoint(0, 40));
             coronal->m_bLeftDown = coronal->m_bPickingLine[0] = 0;
         }},
        {"solvane.mpr.slice: ZOOM : ",
         [&] {
             send(sagittal, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
             send(sagittal, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
             send(sagittal, QEvent::MouseMove, middle + QPoint(0, 30), Qt::NoButton, Qt::RightButton);
             send(sagittal, QEvent::MouseButtonRelease, middle + QPoint(0, 30), Qt::RightButton, Qt::NoButton);
         }},
        {"solvane.mpr.slice: bool _check = ",
         [&] { withImplant([&](FixtureObject&, CrownObject&) { sagittal->PickingFixtureData(middle); }); }},
        {"solvane.program: AddControlToCrossSectionWidget height",
         [&] {
             sections->OnBnClickedChangeLayout();
             sections->OnBnClickedChangeLayout();
         }},
    };
    const QtMessageHandler previous = qInstallMessageHandler(&CollectProgramDebug);
    for (const bool on : {true, false}) {
        QLoggingCategory::setFilterRules(
            on ? QStringLiteral("solvane.program.debug=true\nsolvane.tools.debug=true\nsolvane.mpr.slice.debug=true")
               : QString());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.line << (on ? ", on" : ", off"));
            ProgramDebugLines().clear();
            c.act();
            const QStringList written = ProgramDebugLines().filter(QRegularExpression(
                QStringLiteral("^") + QRegularExpression::escape(QString::fromLatin1(c.line))));
            EXPECT_EQ(!written.isEmpty(), on) << ProgramDebugLines().join(" | ").toStdString();
            if (!on) {
                EXPECT_TRUE(ProgramDebugLines().isEmpty()) << ProgramDebugLines().join(" | ").toStdString();
            }
        }
    }
    // The implant coronal view's ring press grabs the ring as the axial
    // view's does, and writes no line of its angles.
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.program.debug=true"));
    ProgramDebugLines().clear();
    withImplant([&](FixtureObject& f, CrownObject&) {
        f.m_vecManipMesh[size_t(implantCoronal->Constants().ringMesh)] = Cover(0.5f);
        auto& section = f.m_vGuideQuad[size_t(implantCoronal->Constants().section)];
        section = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1)};
        implantCoronal->SetEffectMatrices();
        implantCoronal->PickingRotationPlane(middle);
        EXPECT_EQ(implantCoronal->m_bRotatingFixture, 1) << "the press missed the ring";
        implantCoronal->m_bRotatingFixture = 0;
    });
    EXPECT_TRUE(ProgramDebugLines().filter(QStringLiteral("TransAngle")).isEmpty())
        << ProgramDebugLines().join(" | ").toStdString();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

// The pan's trace is the panorama view's own: a middle drag on the tangent
// view or the super-panorama pans it without one, with the category on.
TEST_F(PanoramaStepsGl, OnlyThePanoramaPanWritesItsTrace)
{
    PanoramaTangentView* tangent = alone(panel->GetTangentView(), 300, 300);
    tangent->RenderScene();
    PanoramaSuperPano* super = alone(panel->GetSuperPano(), 300, 300);
    super->RenderScene();
    struct Case
    {
        const char* name;
        PanoramaImageView* view;
        bool traced;
    };
    const Case cases[] = {{"panorama", view, true}, {"tangent", tangent, false}, {"super-panorama", super, false}};
    const QtMessageHandler previous = qInstallMessageHandler(&CollectProgramDebug);
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.program.debug=true"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The super-panorama pans its reference, the panorama view.
        PanoramaImageView* panned = c.view == super ? static_cast<PanoramaImageView*>(view) : c.view;
        const Vec3 before = panned->m_vecCenterPos;
        ProgramDebugLines().clear();
        const QPoint p(c.view->width() / 2, c.view->height() / 2);
        send(c.view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(c.view, QEvent::MouseButtonPress, p, Qt::MiddleButton, Qt::MiddleButton);
        send(c.view, QEvent::MouseMove, p + QPoint(20, 12), Qt::NoButton, Qt::MiddleButton);
        send(c.view, QEvent::MouseButtonRelease, p + QPoint(20, 12), Qt::MiddleButton, Qt::NoButton);
        EXPECT_NE(gfx::Vec3Length(panned->m_vecCenterPos - before), 0.0f) << "the drag panned";
        const QStringList written =
            ProgramDebugLines().filter(QStringLiteral("solvane.program: m_vecCenterPos "));
        EXPECT_EQ(!written.isEmpty(), c.traced) << ProgramDebugLines().join(" | ").toStdString();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}
