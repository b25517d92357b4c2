// What the three MPR slice views do alike, each case run in the axial, the
// coronal and the sagittal view, on a phantom study through the recording device.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "App/StudyFixture.h"
#include "Dialogs/DicomCropDialog.h"
#include "Dialogs/SpanSlider.h"
#include "MainTool/MainToolManager.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/MPR/MprPlaneSet.h"
#include "Views/Measure/MeasureDrawer.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Font.h"
#include "solvaneViewer.h"

using gfx::Vec3;

namespace {

constexpr int kSize = 300;
constexpr double kPi = 3.14159265358979;

const char* const kViewNames[3] = {"axial", "coronal", "sagittal"};

// How far world point w lies off the plane of outline o.
float OffPlane(const Vec3* o, const Vec3& w)
{
    const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(o[1] - o[0], o[3] - o[0]));
    return std::fabs(gfx::Vec3Dot(n, w - o[0]));
}

class MprSliceFamily : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        solvane::test::PhantomSpec spec;
        spec.cols = spec.rows = 24;
        spec.slices = 16;
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("family"), spec)), 1);
        env.app.m_nWorkspace = 0;
        manager = env.viewer->GetMPRManager();
        ASSERT_TRUE(manager);
        MPRWidget* panel = manager->GetMPRWidget();
        views = {panel->GetAxialView(), panel->GetCoronalView(), panel->GetSagittalView()};
        // Out of the panel's layout, so that nothing resizes them.
        manager->show();
        for (MPRSliceView* v : views) {
            v->setParent(nullptr);
            v->resize(kSize, kSize);
            v->show();
            v->RenderScene();
            ASSERT_TRUE(v->SwapChain());
        }
    }

    void send(MPRSliceView* v, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, p, v->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    void move(MPRSliceView* v, QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        send(v, QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void press(MPRSliceView* v, QPoint p) { send(v, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void release(MPRSliceView* v, QPoint p) { send(v, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // A left click as a user makes it: the pointer comes, presses and lets go.
    void click(MPRSliceView* v, QPoint p)
    {
        move(v, p);
        press(v, p);
        release(v, p);
    }
    // The second half of a double click whose first press was the click before.
    void doubleClick(MPRSliceView* v, QPoint p)
    {
        send(v, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(v, p);
    }
    void wheel(MPRSliceView* v, int delta)
    {
        const QPoint c(kSize / 2, kSize / 2);
        QWheelEvent e(QPointF(c), QPointF(v->mapToGlobal(c)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v, &e);
    }
    MprPlaneSet& planes() { return *env.app.m_pVolume[1]->GetMprPlaneSet(); }
    // A point of the slice rectangle, fx and fy from 0 to 1 across it.
    static QPoint inSlice(MPRSliceView* v, double fx, double fy)
    {
        const QRect s = v->SliceScreenRect();
        return QPoint(int(s.left() + fx * s.width()), int(s.top() + fy * s.height()));
    }
    std::vector<gfx::Record> linesOf(gfx::Color color) const
    {
        std::vector<gfx::Record> out;
        for (const gfx::Record& r : env.app.m_pDevice->records())
            if (r.kind == gfx::Record::Kind::Line && r.color == color)
                out.push_back(r);
        return out;
    }

    studytest::StudyEnv env{gfx::Device::Mode::Recording};
    QTemporaryDir root;
    MPRManager* manager = nullptr;
    std::vector<MPRSliceView*> views;
};

// With the crop dialog holding the views, the coronal view (whose slider
// stands upright) draws its two crop lines across, the others draw them down.
// The patient and study text block stands in the axial view only; coronal
// and sagittal show their slice up to the corner.
TEST_F(MprSliceFamily, StudyTextOnlyInTheAxialView)
{
    env.app.m_studyInfo.patientName = QStringLiteral("PHANTOM^FAMILY");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        env.app.m_pDevice->clearRecords();
        views[size_t(i)]->RenderScene();
        bool named = false;
        for (const gfx::Record& r : env.app.m_pDevice->records())
            named = named || (r.kind == gfx::Record::Kind::Text && r.text.contains(QLatin1String("PHANTOM")));
        EXPECT_EQ(named, i == 0);
    }
}

TEST_F(MprSliceFamily, CropLinesLieAlongTheirSlider)
{
    DicomCropDialog* dialog = env.viewer->GetDicomCropDialog();
    ASSERT_TRUE(dialog);
    SpanSlider* sliders[3] = {dialog->m_pAxialSlider, dialog->m_pCoronalSlider, dialog->m_pSagittalSlider};
    for (SpanSlider* s : sliders)
        s->setSpan(10, 80);
    struct Case
    {
        int view;
        gfx::Vec2 lower[2], upper[2];
    };
    // Scaled by the slider's length as laid out.
    const float w = float(dialog->m_pAxialSlider->width()), ws = float(dialog->m_pSagittalSlider->width());
    const float h = float(dialog->m_pCoronalSlider->height());
    ASSERT_GT(h, 0.0f);
    const Case cases[] = {
        {0, {{10 * w / 100, 0}, {10 * w / 100, 300}}, {{80 * w / 100, 0}, {80 * w / 100, 300}}},
        {1, {{0, 297 - 10 * h / 100}, {300, 297 - 10 * h / 100}}, {{0, 300 - 80 * h / 99}, {300, 300 - 80 * h / 99}}},
        {2, {{10 * ws / 100, 0}, {10 * ws / 100, 300}}, {{80 * ws / 100, 0}, {80 * ws / 100, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kViewNames[c.view]);
        MPRSliceView* v = views[size_t(c.view)];
        v->m_bShowPlaneOverlay = false;
        env.app.m_pDevice->clearRecords();
        v->RenderScene();
        const std::vector<gfx::Record> lines = linesOf(0xFFFFFF29);
        ASSERT_EQ(lines.size(), 2u);
        const gfx::Vec2* expected[2] = {c.lower, c.upper};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(lines[size_t(i)].points.size(), 2u);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(lines[size_t(i)].points[size_t(k)].x, expected[i][k].x, 1e-3) << i << k;
                EXPECT_NEAR(lines[size_t(i)].points[size_t(k)].y, expected[i][k].y, 1e-3) << i << k;
            }
        }
        // With the plane overlay back (the dialog closed) no crop lines.
        v->m_bShowPlaneOverlay = true;
        env.app.m_pDevice->clearRecords();
        v->RenderScene();
        EXPECT_TRUE(linesOf(0xFFFFFF29).empty());
    }
}

// The wheel moves the view's own slice one step of 0.05 along its normal;
// the coronal and sagittal views also step their clipping quad of the MPR
// work space 0.2 against the wheel along the quad's normal (+y and +x as the
// study sets them up); nothing else moves. Only the delta's sign counts.
TEST_F(MprSliceFamily, WheelMovesTheSliceAndTheViewsClippingQuad)
{
    const struct
    {
        int quad; // index into m_mprPlaneQuads, -1 for none
        Vec3 forward; // the quad's step for a positive delta
    } cases[3] = {{-1, Vec3(0, 0, 0)}, {5, Vec3(0, -0.2f, 0)}, {6, Vec3(-0.2f, 0, 0)}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        click(v, QRect(0, 0, kSize, kSize).center() + QPoint(20, 30)); // well inside the ring
        for (int delta : {120, -120, 15}) {
            SCOPED_TRACE(delta);
            MprPlaneSet before = planes();
            Vec3 quads[8][4];
            std::memcpy(quads, env.app.m_mprPlaneQuads, sizeof quads);
            wheel(v, delta);
            for (int p = 0; p < 3; ++p) {
                for (int k = 0; k < 5; ++k) {
                    const Vec3 d = planes().m_outlineB[p][k] - before.m_outlineB[p][k];
                    if (p == i) {
                        const Vec3* o = before.m_outlineB[p];
                        const Vec3 n = gfx::Vec3Normalize(gfx::Vec3Cross(o[1] - o[0], o[3] - o[0]));
                        EXPECT_NEAR(std::fabs(gfx::Vec3Dot(d, n)), 0.05f, 1e-5);
                        EXPECT_NEAR(gfx::Vec3Length(d), 0.05f, 1e-5);
                    } else {
                        EXPECT_EQ(gfx::Vec3Length(d), 0.0f) << "plane " << p + 1;
                    }
                }
            }
            for (int q = 0; q < 8; ++q)
                for (int k = 0; k < 4; ++k) {
                    const Vec3 want = q == cases[i].quad ? cases[i].forward * (delta > 0 ? 1.0f : -1.0f) : Vec3(0, 0, 0);
                    const Vec3 d = env.app.m_mprPlaneQuads[q][k] - quads[q][k];
                    EXPECT_NEAR(gfx::Vec3Length(d - want), 0.0f, 1e-5) << "quad " << q << " corner " << k;
                }
        }
    }
}

// A press in the ring round the view's centre (further than 0.7 and nearer
// than 0.85 times the centre's y: 104.3 and 126.65 px in a 300 px view) holds
// the clipping quad still under the wheel, the slice still steps; the next
// press outside the ring frees it.
TEST_F(MprSliceFamily, PressInTheRotationRingHoldsTheClippingQuad)
{
    const struct
    {
        int distance; // below the centre, px
        bool held;
    } presses[] = {{104, false}, {105, true}, {126, true}, {127, false}, {110, true}, {40, false}};
    const int quads[2] = {5, 6};
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        const QPoint c = QRect(0, 0, kSize, kSize).center();
        ASSERT_EQ(c, QPoint(149, 149));
        for (const auto& press : presses) {
            SCOPED_TRACE(press.distance);
            click(v, c + QPoint(0, press.distance));
            const Vec3 quad = env.app.m_mprPlaneQuads[quads[i - 1]][0];
            const Vec3 slice = planes().m_outlineB[i][0];
            wheel(v, 120);
            EXPECT_EQ(gfx::Vec3Length(env.app.m_mprPlaneQuads[quads[i - 1]][0] - quad) == 0.0f, press.held);
            EXPECT_NEAR(gfx::Vec3Length(planes().m_outlineB[i][0] - slice), 0.05f, 1e-5);
        }
    }
}

// A line grabbed in the view and dragged a quarter turn round the crossing
// turns the other two planes with the pointer: the line ends under it. The
// axial and coronal angles read the quarter turn whole (-90), the sagittal
// one within a turn (270).
TEST_F(MprSliceFamily, DraggedLineFollowsThePointerAndOnlyTheSagittalAngleIsWrapped)
{
    const MprPlaneSet home = planes();
    for (int i = 0; i < 3; ++i) {
        int first = 0, second = 0;
        MprOtherPlanes(i + 1, &first, &second);
        for (int grabbed : {first, second}) {
            SCOPED_TRACE(testing::Message() << kViewNames[i] << ", line of plane " << grabbed);
            MPRSliceView* v = views[size_t(i)];
            planes() = home;
            v->m_fRotAngle = 0;
            v->RenderScene();
            const QPointF c = v->WorldToScreen(Vec3(0, 0, 0));
            // Out along the grabbed line (the axis in neither plane's normal), 0.3 of the volume.
            const int normalAxis[4] = {-1, 2, 1, 0};
            const int axis = 3 - normalAxis[i + 1] - normalAxis[grabbed];
            float along[3] = {0, 0, 0};
            along[axis] = 0.3f * env.app.m_volumeInfo.extent[axis];
            QPointF s = v->WorldToScreen(Vec3(along[0], along[1], along[2]));
            // Start where a negative turn of a quarter crosses no half-turn of atan2.
            if (std::atan2(s.y() - c.y(), s.x() - c.x()) < -0.01)
                s = c * 2 - s;
            const double r = std::hypot(s.x() - c.x(), s.y() - c.y());
            ASSERT_GT(r, 30.0);
            ASSERT_TRUE(QRect(0, 0, kSize, kSize).contains(s.toPoint()));
            const double a0 = std::atan2(s.y() - c.y(), s.x() - c.x());
            move(v, s.toPoint());
            manager->m_bCrosshairCentre = false;
            press(v, s.toPoint());
            ASSERT_EQ(v->m_bPickingLine[grabbed - 1], 1);
            ASSERT_EQ(v->m_bPickingLine[first + second - grabbed - 1], 0);
            QPoint p;
            for (int k = 1; k <= 9; ++k) {
                const double a = a0 - k * (kPi / 2) / 9;
                p = QPoint(int(std::lround(c.x() + r * std::cos(a))), int(std::lround(c.y() + r * std::sin(a))));
                move(v, p, Qt::LeftButton);
                // Checked at every step: at the quarter turn a line turned the
                // other way would lie there too.
                const Vec3 under = v->ScreenToWorld(float(p.x()), float(p.y()));
                const float unitsPerPixel = v->m_fZoom / float(kSize);
                EXPECT_LT(OffPlane(planes().m_outlineB[grabbed - 1], under), 1.5f * unitsPerPixel) << k;
            }
            release(v, p);
            EXPECT_NEAR(v->m_fRotAngle, i == 2 ? 270.0f : -90.0f, 1.5f);
        }
    }
}

// The sagittal angle wraps after each turn: at or below 0 it gains 360, at
// or above 360 it loses 360, so exactly 360 reads 0 and exactly 0 reads 360.
// The coronal angle, given the same turns, stays whole.
TEST_F(MprSliceFamily, TheSagittalAngleWrapsAfterEachTurn)
{
    const MprPlaneSet home = planes();
    const QPoint right(100, 0), up(0, -100);
    struct Case
    {
        int view;
        float start;
        QPoint from, to; // about the crossing
        float angle;
    };
    const Case cases[] = {{2, 0, right, up, 270},  {2, 270, up, right, 0}, {2, 90, right, up, 360},
                          {2, 350, up, right, 80}, {1, 0, right, up, -90}, {1, 270, up, right, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kViewNames[c.view] << " from " << c.start);
        MPRSliceView* v = views[size_t(c.view)];
        planes() = home;
        v->RenderScene();
        const QPoint crossing = v->WorldToScreen(Vec3(0, 0, 0)).toPoint();
        int first = 0, second = 0;
        MprOtherPlanes(c.view + 1, &first, &second);
        v->m_fRotAngle = c.start;
        v->m_bLeftDown = 1;
        v->m_bPickingLine[first - 1] = 1;
        v->m_ptLast = crossing + c.from;
        v->DragRotationPlane(crossing + c.to);
        v->m_bLeftDown = v->m_bPickingLine[first - 1] = 0;
        EXPECT_NEAR(v->m_fRotAngle, c.angle, 1.0f);
    }
    planes() = home;
}

// Each tool's press script makes its record in each view, every point where it was pressed.
TEST_F(MprSliceFamily, EachToolMakesItsRecordInEachView)
{
    struct Script
    {
        const char* name;
        int kind;
        std::function<void(MPRManager&)> arm;
        std::vector<QPointF> presses; // fractions of the slice rectangle
        bool endsWithDoubleClick;
        int points; // the record's points once made
    };
    const std::vector<QPointF> two = {{0.3, 0.3}, {0.7, 0.6}};
    const std::vector<QPointF> three = {{0.3, 0.3}, {0.7, 0.4}, {0.5, 0.8}};
    const std::vector<QPointF> four = {{0.2, 0.2}, {0.6, 0.3}, {0.3, 0.7}, {0.8, 0.8}};
    const std::vector<Script> scripts = {
        {"arrow", kMeasureArrow, [](MPRManager& m) { m.SetToolArrow(); }, two, false, 2},
        {"rectangle", kMeasureRect, [](MPRManager& m) { m.SetToolRect(); }, two, false, 4},
        {"circle", kMeasureCircle, [](MPRManager& m) { m.SetToolCircle(); }, two, false, 2},
        {"polygon", kMeasurePolygon, [](MPRManager& m) { m.SetToolPolygon(); }, three, true, 4},
        {"polyline", kMeasureLines, [](MPRManager& m) { m.SetToolLines(); }, three, true, 3},
        {"angle", kMeasureAngle3, [](MPRManager& m) { m.SetToolAngle3Point(); }, three, false, 3},
        {"four-point angle", kMeasureAngle4, [](MPRManager& m) { m.SetToolAngle4Point(); }, four, false, 4},
        {"text", kMeasureText, [](MPRManager& m) { m.SetToolText(); }, {{0.4, 0.5}}, false, 1},
        {"distance", kMeasureDistance, [](MPRManager& m) { m.SetToolDistance(); }, two, false, 2},
    };
    for (int i = 0; i < 3; ++i) {
        MPRSliceView* v = views[size_t(i)];
        for (const Script& s : scripts) {
            SCOPED_TRACE(testing::Message() << kViewNames[i] << ", " << s.name);
            v->ClearAnnotations();
            s.arm(*manager);
            std::vector<QPoint> pressed;
            for (const QPointF& f : s.presses) {
                pressed.push_back(inSlice(v, f.x(), f.y()));
                click(v, pressed.back());
            }
            if (s.endsWithDoubleClick)
                doubleClick(v, pressed.back());
            ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
            const MeasurementRecord& r = v->m_vecMeasurements[0];
            EXPECT_EQ(r.m_nKind, s.kind);
            EXPECT_FALSE(manager->m_bAnnotationInProgress);
            EXPECT_FALSE(manager->m_bAnnotationMode);
            std::vector<Vec3> points;
            if (s.kind == kMeasureText) {
                points.push_back(r.m_text.m_anchor.m_vPos);
            } else {
                for (const MeasurePoint& p : *MeasurePointsOf(r))
                    points.push_back(p.m_vPos);
                for (const MeasurePoint& p : r.m_angle4.m_points2)
                    points.push_back(p.m_vPos);
            }
            ASSERT_EQ(int(points.size()), s.points);
            // Each point on the slice, under the press that set it (a rectangle's
            // other corners at the presses' crossings, a polygon closed on its first).
            std::vector<QPoint> expected = pressed;
            if (s.kind == kMeasureRect)
                expected = {pressed[0], QPoint(pressed[1].x(), pressed[0].y()), pressed[1],
                            QPoint(pressed[0].x(), pressed[1].y())};
            if (s.kind == kMeasurePolygon)
                expected.push_back(pressed[0]);
            for (size_t k = 0; k < points.size(); ++k) {
                const QPointF at = v->WorldToScreen(points[k]);
                EXPECT_NEAR(at.x(), expected[k].x(), 1.0) << k;
                EXPECT_NEAR(at.y(), expected[k].y(), 1.0) << k;
                EXPECT_LT(OffPlane(planes().m_outlineB[i], points[k]), 1e-3f) << k;
            }
        }
        v->ClearAnnotations();
    }
}

// A distance line is drawn 0.05 off its slice toward that view's viewer
// (-z in the axial view, +y in the coronal, -x in the sagittal); its points
// stay on the slice.
TEST_F(MprSliceFamily, DistanceLineIsLiftedTowardEachViewsViewer)
{
    const Vec3 lift[3] = {Vec3(0, 0, -0.05f), Vec3(0, 0.05f, 0), Vec3(-0.05f, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        v->ClearAnnotations();
        manager->SetToolDistance();
        click(v, inSlice(v, 0.3, 0.3));
        click(v, inSlice(v, 0.7, 0.6));
        ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
        const Vec3 p0 = v->m_vecMeasurements[0].m_distance.m_points.at(0).m_vPos;
        const Vec3 p1 = v->m_vecMeasurements[0].m_distance.m_points.at(1).m_vPos;
        env.app.m_pDevice->clearRecords();
        v->RenderScene();
        int segments = 0;
        for (const gfx::Record& r : env.app.m_pDevice->records()) {
            if (r.kind != gfx::Record::Kind::Draw || r.primitive != gfx::PT_LINESTRIP
                || r.vertices.size() != int(2 * sizeof(Vec3)))
                continue;
            const Vec3* seg = reinterpret_cast<const Vec3*>(r.vertices.constData());
            if (gfx::Vec3Length(seg[0] - p0) > 0.1f)
                continue;
            ++segments;
            EXPECT_LT(gfx::Vec3Length(seg[0] - p0 - lift[i]), 1e-4f);
            EXPECT_LT(gfx::Vec3Length(seg[1] - p1 - lift[i]), 1e-4f);
        }
        EXPECT_EQ(segments, 1);
        v->ClearAnnotations();
    }
}

// While a rectangle is drawn its label rides on corner 1 (the corner level
// with the first press, under the pointer's x) in the axial and coronal
// views; in the sagittal view it stands at the first corner, also once the
// rectangle is ended. Typed text takes its case from Shift and Caps Lock, in
// every view.
TEST_F(MprSliceFamily, RectangleLabelPlaceAndTypingFollowsShiftAndCapsLock)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        const bool atFirstCorner = i == 2;
        manager->SetToolRect();
        click(v, inSlice(v, 0.2, 0.2));
        for (const QPointF& f : {QPointF(0.5, 0.6), QPointF(0.7, 0.4)}) {
            move(v, inSlice(v, f.x(), f.y()));
            ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
            const MeasurementRecord& r = v->m_vecMeasurements[0];
            EXPECT_EQ(r.m_rect.m_vLabelPos, r.m_rect.m_points[atFirstCorner ? 0 : 1].m_vPos);
            const QPointF label = v->WorldToScreen(r.m_rect.m_vLabelPos);
            EXPECT_NEAR(label.x(), inSlice(v, atFirstCorner ? 0.2 : f.x(), f.y()).x(), 1.0);
            EXPECT_NEAR(label.y(), inSlice(v, 0.2, 0.2).y(), 1.0);
        }
        if (atFirstCorner) {
            click(v, inSlice(v, 0.7, 0.4));
            const MeasurementRecord& r = v->m_vecMeasurements[0];
            EXPECT_FALSE(manager->m_bAnnotationInProgress) << "the second press ends the rectangle";
            const QPointF label = v->WorldToScreen(r.m_rect.m_vLabelPos);
            EXPECT_NEAR(label.x(), inSlice(v, 0.2, 0.2).x(), 1.0);
            EXPECT_NEAR(label.y(), inSlice(v, 0.2, 0.2).y(), 1.0);
        }
        // Dropped unfinished, as the eraser button does.
        v->ClearAnnotations();
        manager->m_bAnnotationMode = manager->m_bAnnotationInProgress = false;

        manager->SetToolText();
        click(v, inSlice(v, 0.4, 0.4));
        ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
        struct Key
        {
            const char* text; // what the keyboard produced
            Qt::KeyboardModifiers modifiers;
        };
        // a; Shift+a; Caps Lock a; Caps Lock Shift+a.
        for (const Key& k : {Key{"a", Qt::NoModifier}, Key{"A", Qt::ShiftModifier}, Key{"A", Qt::NoModifier},
                             Key{"a", Qt::ShiftModifier}}) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A, k.modifiers, QString::fromLatin1(k.text));
            QCoreApplication::sendEvent(v, &e);
        }
        // Typed after the new note's word.
        EXPECT_EQ(v->m_vecMeasurements[0].m_text.m_strText, QStringLiteral("textaAAa"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &enter);
        v->ClearAnnotations();
    }
}

// A distance's label grabbed in any view follows the drag and stays where it was let go.
TEST_F(MprSliceFamily, LabelDragMovesTheLabelInEachView)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        manager->SetToolDistance();
        // Away from the plane lines, which a press would grab first.
        click(v, inSlice(v, 0.15, 0.15));
        click(v, inSlice(v, 0.3, 0.25));
        ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
        const QPointF label = v->WorldToScreen(v->m_vecMeasurements[0].m_distance.m_vLabelPos);
        const QPoint grab = label.toPoint() + QPoint(20, 5);
        move(v, grab);
        press(v, grab);
        EXPECT_EQ(v->m_bMeasurementPicked, 1);
        move(v, grab + QPoint(15, 20), Qt::LeftButton);
        release(v, grab + QPoint(15, 20));
        move(v, grab + QPoint(40, 40));
        // The label's box edge (10 px left of it) keeps its offset from the
        // pointer; its y is the pointer's.
        const QPointF after = v->WorldToScreen(v->m_vecMeasurements[0].m_distance.m_vLabelPos);
        EXPECT_NEAR(after.x(), label.x() - 10 + 15, 1.0);
        EXPECT_NEAR(after.y(), grab.y() + 20, 1.0);
        EXPECT_EQ(v->m_bMeasurementPicked, 0);
        v->ClearAnnotations();
    }
}

// Between the line profile's two presses each view draws the red line from
// the first point to the pointer, its arrowheads lying in the slice.
TEST_F(MprSliceFamily, LineProfileLineRunsFromTheFirstPointToThePointer)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kViewNames[i]);
        MPRSliceView* v = views[size_t(i)];
        manager->SetToolLineProfile();
        const QPoint first = inSlice(v, 0.3, 0.4), pointer = inSlice(v, 0.7, 0.6);
        click(v, first);
        ASSERT_EQ(v->m_vecLineProfilePoints.size(), 1u);
        move(v, pointer);
        const auto profileParts = [this, v] {
            env.app.m_pDevice->clearRecords();
            v->RenderScene();
            std::vector<const gfx::Record*> parts;
            for (const gfx::Record& r : env.app.m_pDevice->records()) {
                const auto colour = r.params.find(QStringLiteral("LineColor"));
                if (r.kind == gfx::Record::Kind::Draw && r.technique == QLatin1String("Mesh") && r.stride == 12
                    && colour != r.params.end() && colour->second.size() == 4 && colour->second[1] == 0.0f
                    && (colour->second[0] == 1.0f) != (colour->second[2] == 1.0f))
                    parts.push_back(&r);
            }
            return parts;
        };
        const std::vector<const gfx::Record*> parts = profileParts();
        ASSERT_EQ(parts.size(), 3u); // line, red head, blue head
        ASSERT_EQ(parts[0]->primitive, gfx::PT_LINESTRIP);
        ASSERT_GE(parts[0]->vertices.size(), int(2 * sizeof(Vec3)));
        const Vec3* line = reinterpret_cast<const Vec3*>(parts[0]->vertices.constData());
        for (const auto& [world, screen] : {std::make_pair(line[0], first), std::make_pair(line[1], pointer)}) {
            const QPointF at = v->WorldToScreen(world);
            EXPECT_NEAR(at.x(), screen.x(), 1.0);
            EXPECT_NEAR(at.y(), screen.y(), 1.0);
        }
        for (size_t k = 1; k < 3; ++k) {
            ASSERT_GE(parts[k]->vertices.size(), int(3 * sizeof(Vec3)));
            const Vec3* head = reinterpret_cast<const Vec3*>(parts[k]->vertices.constData());
            for (int c = 0; c < 3; ++c)
                EXPECT_LT(OffPlane(planes().m_outlineB[i], head[c]), 1e-3f) << k << c;
        }
        EXPECT_EQ(parts[1]->params.at(QStringLiteral("LineColor"))[0], 1.0f);
        EXPECT_EQ(parts[2]->params.at(QStringLiteral("LineColor"))[2], 1.0f);
        // Leaving the tool hides it.
        manager->m_bLineProfileMode = false;
        EXPECT_TRUE(profileParts().empty());
        v->m_vecLineProfilePoints.clear();
    }
}

// An open polyline is finished in the view drawing it, whichever that is,
// when another tool is chosen, and in the axial view when a drag leaves the
// view; the coronal and sagittal views keep drawing it after such a drag
// until the tool changes.
TEST_F(MprSliceFamily, ToolChangeOrLeavingTheAxialViewFinishesAnOpenPolyline)
{
    MainToolManager* tools = env.viewer->GetMainToolManager();
    ASSERT_TRUE(tools);
    struct Ending
    {
        const char* name;
        std::function<void(MPRSliceView*)> end;
    };
    const Ending endings[] = {
        {"tool change", [tools](MPRSliceView*) { tools->CheckAnnotationDraw(); }},
        {"drag out of the view", [this](MPRSliceView* v) { move(v, QPoint(-5, kSize / 2), Qt::LeftButton); }},
    };
    for (int i = 0; i < 3; ++i) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(testing::Message() << kViewNames[i] << ", " << e.name);
            MPRSliceView* v = views[size_t(i)];
            manager->SetToolLines();
            for (const QPointF& f : {QPointF(0.3, 0.3), QPointF(0.6, 0.4), QPointF(0.5, 0.7)})
                click(v, inSlice(v, f.x(), f.y()));
            move(v, inSlice(v, 0.8, 0.8));
            ASSERT_TRUE(manager->m_bAnnotationInProgress);
            e.end(v);
            if (i != 0 && &e == &endings[1]) {
                EXPECT_TRUE(manager->m_bAnnotationInProgress) << "the drag out does not end it";
                EXPECT_TRUE(manager->m_bAnnotationMode);
                ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
                EXPECT_EQ(v->m_vecMeasurements[0].m_lines.m_points.size(), 4u) << "the moving point stays";
                tools->CheckAnnotationDraw();
            }
            EXPECT_FALSE(manager->m_bAnnotationInProgress);
            EXPECT_FALSE(manager->m_bAnnotationMode);
            ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
            // The rubber-band point following the pointer is dropped.
            EXPECT_EQ(v->m_vecMeasurements[0].m_lines.m_points.size(), 3u);
            release(v, QPoint(-5, kSize / 2));
            v->ClearAnnotations();
        }
    }
}

// The Delete key takes the measurement the last press picked, and nothing
// when that press picked none: a note clicked earlier is no longer chosen,
// though nothing shows it chosen. Each case in each view.
TEST_F(MprSliceFamily, DeleteTakesOnlyWhatTheLastPressPicked)
{
    struct Case
    {
        const char* name;
        QPointF lastPress; // fraction of the slice rectangle; (-1, -1): the distance's far end
        bool noteStays, distanceStays;
    };
    const Case cases[] = {
        {"the distance picked", {-1, -1}, true, false},
        {"an empty spot pressed", {0.85, 0.85}, true, true},
        {"the note picked", {0.2, 0.8}, false, true},
    };
    for (int i = 0; i < 3; ++i) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kViewNames[i] << ", " << c.name);
            MPRSliceView* v = views[size_t(i)];
            v->ClearAnnotations();
            // A note, typed and ended, then picked again with a click and ended again.
            const QPoint note = inSlice(v, 0.2, 0.8);
            manager->SetToolText();
            click(v, note);
            for (Qt::Key k : {Qt::Key_N, Qt::Key_O, Qt::Key_T, Qt::Key_E, Qt::Key_Return}) {
                QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier,
                            k == Qt::Key_Return ? QString() : QString(QChar(k).toLower()));
                QCoreApplication::sendEvent(v, &e);
            }
            click(v, note);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &enter);
            // A distance away from the plane lines.
            const QPoint a = inSlice(v, 0.65, 0.15), b = inSlice(v, 0.85, 0.3);
            manager->SetToolDistance();
            click(v, a);
            click(v, b);
            ASSERT_EQ(v->m_vecMeasurements.size(), 2u);
            click(v, c.lastPress.x() < 0 ? b : inSlice(v, c.lastPress.x(), c.lastPress.y()));
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &del);

            env.app.m_pDevice->clearRecords();
            v->RenderScene();
            bool noteShown = false, distanceShown = false;
            for (const gfx::Record& r : env.app.m_pDevice->records()) {
                if (r.kind != gfx::Record::Kind::Text)
                    continue;
                // Typed after the new note's word.
                noteShown = noteShown || r.text == QLatin1String("textnote");
                distanceShown = distanceShown || r.text.startsWith(QLatin1String("Dis : "));
            }
            EXPECT_EQ(noteShown, c.noteStays);
            EXPECT_EQ(distanceShown, c.distanceStays);
            v->ClearAnnotations();
        }
    }
}

} // namespace
