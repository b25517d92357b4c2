// The panorama measured against the jaw phantom of known shape. Everything is
// read back from the rendered panorama and the clicks a user would make.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "ArchPhantomFixture.h"
#include "Dialogs/LineProfileDialog.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "fixtures/GlTestSupport.h"
#include "fixtures/GreyLegend.h"

using namespace archphantom;

namespace {

class ArchPhantomGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        const QString first = studytest::WriteSeries(root, QStringLiteral("arch"), ArchPhantom());
        ASSERT_EQ(env.app.LoadStudyPath(first), 1);
        ASSERT_TRUE(solvane::test::SetLinearGreyLegend(env.app));
        env.viewer->m_nWindowing = 50;
        env.app.m_nWorkspace = 1;
        manager = env.viewer->GetPanoramaManager();
        ASSERT_TRUE(manager);
        panel = manager->GetPanoramaWidget();
        axial = panel->GetAxialView();
        view = panel->GetPanoramaView();
        setArch(ArchControlPoints());
        view->setParent(nullptr);
        view->resize(760, 300);
        view->show();
        // The whole arch in view, as wide as the window allows.
        view->m_fZoom = 1.05f * axial->m_curve.m_fLength * 300.0f / 760.0f;
        view->RenderScene();
        ASSERT_TRUE(view->SwapChain());
    }

    // As a saved project brings its arch back.
    void setArch(const std::vector<Vec3>& points)
    {
        axial->m_curve.m_vecControlPoints.clear();
        for (const Vec3& p : points) {
            CurveControlPoint cp;
            cp.m_vWorld = p;
            axial->m_curve.m_vecControlPoints.push_back(cp);
        }
        axial->m_curve.m_nControlPoints = int(points.size());
        axial->ResetCurve(false);
        axial->RebuildCurve(false);
    }

    QImage frame() { return apptest::readImage(*env.app.m_pDevice, *view->SwapChain()); }
    QPoint screenOf(const Vec3& p) const
    {
        const gfx::Vec2 s = view->ToScreen(p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // The image x under a fractional client x on row y.
    float imageX(float x, int y) const
    {
        const float a = view->ImagePointAt(QPoint(0, y)).x, b = view->ImagePointAt(QPoint(100, y)).x;
        return a + (b - a) * x / 100.0f;
    }
    // Centres (client x) of the bright blobs the beads make on their row,
    // left to right: grey above background weighted over five rows.
    std::vector<float> beadCentres()
    {
        view->RenderScene();
        const QImage im = frame();
        const int y = screenOf(Vec3(0, view->m_vecImageCorner[0].y, kBeadZ)).y();
        const int bg = qRed(im.pixel(int(view->m_rcImage[0] + view->m_rcImage[2]) / 2, y + 40));
        std::vector<float> centres;
        double sum = 0.0, weighted = 0.0;
        for (int x = std::max(0, int(view->m_rcImage[0])); x <= int(view->m_rcImage[2]) + 1 && x < im.width(); ++x) {
            double w = 0.0;
            for (int dy = -2; dy <= 2; ++dy)
                w += std::max(0, qRed(im.pixel(x, y + dy)) - bg - 40);
            if (w > 0.0) {
                sum += w;
                weighted += w * (x + 0.5);
            } else if (sum > 0.0) {
                centres.push_back(float(weighted / sum));
                sum = weighted = 0.0;
            }
        }
        return centres;
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    void click(QPoint p)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void expectBeadsInPlace(const char* what)
    {
        const std::vector<float> c = beadCentres();
        ASSERT_EQ(c.size(), std::size(kBeadArc)) << what;
        const int y = screenOf(Vec3(0, 0, kBeadZ)).y();
        const float L = axial->m_curve.m_fLength;
        for (size_t k = 0; k < c.size(); ++k)
            EXPECT_NEAR(imageX(c[k], y) + L / 2, kBeadArc[k], kVoxel / 2) << what << ": bead " << k;
    }

    // A canal traced on the panorama at the canal's height under the beads
    // given, ended by a double click: the stored canal.
    void traceCanal(const std::vector<float>& beadX, std::initializer_list<size_t> beads)
    {
        env.app.m_curNerve.m_fRadius = kCanalRadius;
        manager->m_bCreateNerve = true;
        const int y = screenOf(Vec3(0, view->m_vecImageCorner[0].y, kCanalZ)).y();
        QPoint p;
        for (size_t k : beads) {
            p = QPoint(int(beadX[k]), y);
            send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dbl);
    }
    // The pixels of the panorama that show the canal: the reddish ones.
    std::vector<QPoint> canalPixels()
    {
        view->RenderScene();
        const QImage im = frame();
        std::vector<QPoint> px;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QRgb q = im.pixel(x, y);
                if (qRed(q) > qGreen(q) + 60 && qRed(q) > qBlue(q) + 60)
                    px.push_back(QPoint(x, y));
            }
        return px;
    }
    // How many of a are also in b.
    static size_t shared(const std::vector<QPoint>& a, const std::vector<QPoint>& b)
    {
        std::set<std::pair<int, int>> in;
        for (const QPoint& p : b)
            in.insert({p.x(), p.y()});
        size_t n = 0;
        for (const QPoint& p : a)
            n += in.count({p.x(), p.y()});
        return n;
    }
    // The axial view as the user sees it, its section lines out of the way
    // of the curve points.
    void showAxial()
    {
        axial->setParent(nullptr);
        axial->resize(500, 500);
        axial->show();
        axial->m_nSectionIndex = 0;
        axial->ComputeSectionFrames();
        axial->RenderScene();
        ASSERT_TRUE(axial->SwapChain());
    }
    QPoint onAxial(const Vec3& w) const
    {
        const double p[2] = {w.x, w.y};
        float s[2];
        axial->WorldToScreen(p, s);
        return QPoint(int(std::lround(s[0])), int(std::lround(s[1])));
    }
    void sendAxial(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, p, axial->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(axial, &e);
    }
    // Control point i pressed, dragged to the screen place of world point to
    // in four moves (none when to is the point itself) and let go.
    void dragCurvePoint(size_t i, const Vec3& to)
    {
        const QPoint a = onAxial(axial->m_curve.m_vecControlPoints[i].m_vWorld), b = onAxial(to);
        sendAxial(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
        sendAxial(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        if (b != a)
            for (int k = 1; k <= 4; ++k)
                sendAxial(QEvent::MouseMove, a + (b - a) * k / 4, Qt::NoButton, Qt::LeftButton);
        sendAxial(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

    studytest::StudyEnv env{gfx::Device::Mode::Gl};
    QTemporaryDir root;
    PanoramaManager* manager = nullptr;
    PanoramaWidget* panel = nullptr;
    PanoramaAxialView* axial = nullptr;
    PanoramaView* view = nullptr;
};

} // namespace

TEST_F(ArchPhantomGl, ThePanoramaIsAsLongAsTheArchAndItsBeadsStandAtTheirArcPositions)
{
    const float L = axial->m_curve.m_fLength;
    EXPECT_NEAR(L, kArchLength, 0.005f * kArchLength);
    EXPECT_NEAR(view->m_vecImageCorner[1].x - view->m_vecImageCorner[0].x, L, 1e-5f);
    expectBeadsInPlace("drawn arch");

    // The distance tool from the first bead to the last reads the arc between them.
    const std::vector<float> c = beadCentres();
    ASSERT_EQ(c.size(), std::size(kBeadArc));
    const int y = screenOf(Vec3(0, 0, kBeadZ)).y();
    manager->SetToolDistance();
    click(QPoint(int(c.front()), y));
    click(QPoint(int(c.back()), y));
    const auto& records = view->Measure().m_vecMeasurements;
    ASSERT_EQ(records.size(), 1u);
    const auto& pts = records[0].m_distance.m_points;
    ASSERT_EQ(pts.size(), 2u);
    const float pixel = std::fabs(imageX(1, y) - imageX(0, y));
    EXPECT_NEAR(gfx::Vec3Length(pts[1].m_vPos - pts[0].m_vPos), kBeadArc[4] - kBeadArc[0], kVoxel / 2 + pixel);
}

TEST_F(ArchPhantomGl, ADoubledControlPointMovesNoBead)
{
    // A second click a tenth of a voxel beside the fourth control point.
    std::vector<Vec3> pts = ArchControlPoints();
    pts.insert(pts.begin() + 4, pts[3] + Vec3(0.1f * kVoxel, 0, 0));
    setArch(pts);
    EXPECT_NEAR(axial->m_curve.m_fLength, kArchLength, 0.005f * kArchLength);
    expectBeadsInPlace("doubled point");
    EXPECT_EQ(axial->m_curve.m_vecControlPoints.size(), pts.size()) << "the stored points stay as drawn";
}

TEST_F(ArchPhantomGl, ClicksOnTheCanalPutSectionAndCanalWhereTheyAreAndTheFixtureClearanceIsTrue)
{
    const std::vector<float> c = beadCentres();
    ASSERT_EQ(c.size(), std::size(kBeadArc));
    // A canal traced at the canal's height under three beads.
    env.app.m_curNerve.m_fRadius = kCanalRadius;
    manager->m_bCreateNerve = true;
    const int y = screenOf(Vec3(0, view->m_vecImageCorner[0].y, kCanalZ)).y();
    const QImage im = frame();
    const auto& samples = axial->m_curve.m_vecSamples;
    // A click lands on a whole pixel.
    const float pixel = std::fabs(view->ImagePointAt(QPoint(1, y)).x - view->ImagePointAt(QPoint(0, y)).x);
    for (size_t k : {1u, 2u, 3u}) {
        const QPoint p(int(c[k]), y);
        EXPECT_LT(qRed(im.pixel(p)), qRed(im.pixel(p.x(), y - 40)) - 30) << "the canal shows where it runs";
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        // The section stands at the clicked place, and so does the canal point.
        const int s = axial->m_nSectionIndex;
        ASSERT_GE(s, 0);
        ASSERT_LT(size_t(s), samples.size());
        EXPECT_NEAR(ArcOf(samples[size_t(s)].m_vWorld), kBeadArc[k], kVoxel / 2 + pixel) << "section at bead " << k;
        const Vec3 q = env.app.m_curNerve.m_controlPoints.back().m_vPos;
        EXPECT_NEAR(ArcOf(q), kBeadArc[k], kVoxel / 2 + pixel) << "canal point at bead " << k;
        EXPECT_NEAR(std::hypot(q.x, q.y - kCentreY), kRadius, kVoxel / 2);
    }
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(int(c[3]), y), view->mapToGlobal(QPoint(int(c[3]), y)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);

    // A fixture standing upright over the middle point, its flat apex
    // 1.19 mm above the canal's roof: a 3.6 mm wide cylinder of twelve sides,
    // the apex a fan from one rim vertex, so no vertex lies over the canal.
    const Vec3 top = OnArch(kBeadArc[2], kCanalZ + kCanalRadius + 0.119f);
    FixtureObject f;
    f.m_vPosition = top;
    const float r = 0.18f, h = 1.0f;
    const auto rim = [&](int i, float z) {
        const float a = float(i) * 6.2831853f / 12.0f;
        return MeshVertex{r * std::cos(a), r * std::sin(a), z, 0, 0, 0};
    };
    for (int i = 0; i < 12; ++i) {
        f.m_vecMesh.push_back(rim(i, 0));
        f.m_vecMesh.push_back(rim(i + 1, 0));
        f.m_vecMesh.push_back(rim(i + 1, h));
        f.m_vecMesh.push_back(rim(i, 0));
        f.m_vecMesh.push_back(rim(i + 1, h));
        f.m_vecMesh.push_back(rim(i, h));
    }
    for (int i = 1; i < 11; ++i) {
        f.m_vecMesh.push_back(rim(0, 0));
        f.m_vecMesh.push_back(rim(i + 1, 0));
        f.m_vecMesh.push_back(rim(i, 0));
    }
    const PanoVolume::NerveProximity p = PanoVolume::FixtureNerveDistance(f, env.app.m_vecNerves);
    EXPECT_NEAR(p.distance, 0.119f, 0.005f) << "the clearance in world units";
}

// A line profile drawn on the panorama plots the voxels under the line's
// pixels: along the arch it follows the curve round the beads (the chord
// between its ends would pass 6 mm inside them), down a column it crosses
// the bead at its height, and each bead reads its own value in HU.
TEST_F(ArchPhantomGl, ALineProfileOnThePanoramaPlotsTheVoxelsUnderTheLine)
{
    const float L = axial->m_curve.m_fLength;
    const float y = view->m_vecImageCorner[0].y;
    const auto at = [&](float arc, float z) { return screenOf(Vec3(arc - L / 2, y, z)); };
    struct Case
    {
        const char* what;
        QPoint from, to;
        std::vector<float> peaks; // where the beads lie along the line, 0 .. 1
        float length;             // of the line on the panorama, world units
    };
    const Case cases[] = {
        {"along the arch over beads 1 to 3", at(0.50f, kBeadZ), at(3.60f, kBeadZ),
         {(kBeadArc[1] - 0.5f) / 3.1f, (kBeadArc[2] - 0.5f) / 3.1f, (kBeadArc[3] - 0.5f) / 3.1f}, 3.1f},
        {"down the column of bead 2", at(kBeadArc[2], kBeadZ + 0.3f), at(kBeadArc[2], kBeadZ - 0.3f), {0.5f}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> values;
        float length = -1;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<solvaneDialogs::LineProfileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            values.assign(std::begin(dialog->m_fValues), std::end(dialog->m_fValues));
            length = dialog->m_fDistance;
            dialog->reject();
        });
        poll.start();
        manager->SetToolLineProfile();
        click(c.from);
        click(c.to);
        poll.stop();
        ASSERT_EQ(values.size(), size_t(solvaneDialogs::LineProfileDialog::kSamples)) << "the dialog opened";
        // A click lands on a whole pixel.
        const float pixel = std::fabs(view->ImagePointAt(QPoint(1, 0)).x - view->ImagePointAt(QPoint(0, 0)).x);
        EXPECT_NEAR(length, c.length, 2 * pixel);
        // The runs above 1000 HU, each one bead: its middle and its highest value.
        struct Run
        {
            size_t first, last;
            float top;
        };
        std::vector<Run> runs;
        for (size_t k = 0; k < values.size(); ++k) {
            if (values[k] < 1000.0f)
                continue;
            if (k == 0 || values[k - 1] < 1000.0f)
                runs.push_back({k, k, values[k]});
            runs.back().last = k;
            runs.back().top = std::max(runs.back().top, values[k]);
        }
        ASSERT_EQ(runs.size(), c.peaks.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const float middle = float(runs[i].first + runs[i].last) / 2.0f / float(values.size() - 1);
            // Within half a voxel and a sample of the bead's centre along the line.
            EXPECT_NEAR(middle, c.peaks[i], (kVoxel / 2) / c.length + 0.01f) << "bead " << i;
            EXPECT_NEAR(runs[i].top, 2000.0f, 1.0f) << "bead " << i;
        }
        // Away from the beads the line runs through water.
        EXPECT_NEAR(values.front(), 0.0f, 1.0f);
        EXPECT_NEAR(values.back(), 0.0f, 1.0f);
    }
}


// A curve point dragged on the axial view and the drag taken back with
// Ctrl+Z: the traced canal comes back onto the panorama where it was, as the
// image under it does. It stayed where the dragged curve had put it, off the
// image plane beside the moved point.
TEST_F(ArchPhantomGl, UndoingACurveDragBringsTheCanalBackOntoThePanorama)
{
    const std::vector<float> c = beadCentres();
    ASSERT_EQ(c.size(), std::size(kBeadArc));
    traceCanal(c, {0, 1, 2, 3});
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    const std::vector<QPoint> before = canalPixels();
    ASSERT_GT(before.size(), 200u) << "the traced canal shows on the panorama";

    ASSERT_NO_FATAL_FAILURE(showAxial());
    // The control point over the second bead pulled 3 mm out of the arch.
    const Vec3 point = axial->m_curve.m_vecControlPoints[2].m_vWorld;
    dragCurvePoint(2, point + gfx::Vec3Normalize(point - Vec3(0, kCentreY, 0)) * 0.3f);
    ASSERT_GT(gfx::Vec3Length(axial->m_curve.m_vecControlPoints[2].m_vWorld - point), 0.2f) << "the point moved";
    const std::vector<QPoint> dragged = canalPixels();
    ASSERT_LT(shared(before, dragged), before.size() * 8 / 10) << "the canal left the image plane beside the point";

    ASSERT_EQ(env.app.m_nActiveView, 1);
    env.viewer->Undo();
    EXPECT_LT(gfx::Vec3Length(axial->m_curve.m_vecControlPoints[2].m_vWorld - point), 1e-5f);
    const std::vector<QPoint> undone = canalPixels();
    EXPECT_GT(shared(before, undone), before.size() * 95 / 100) << "the canal is back where it was";
    EXPECT_GT(shared(undone, before), undone.size() * 95 / 100) << "and nowhere else";

    // Ctrl+Y moves the point, and the canal with it, again.
    env.viewer->Redo();
    EXPECT_GT(gfx::Vec3Length(axial->m_curve.m_vecControlPoints[2].m_vWorld - point), 0.2f);
    const std::vector<QPoint> redone = canalPixels();
    EXPECT_GT(shared(dragged, redone), dragged.size() * 95 / 100) << "the canal follows the point again";
    EXPECT_GT(shared(redone, dragged), redone.size() * 95 / 100);
}

// With the panorama stepped off the middle of the slab, a canal traced on it
// lies on the layer the image shows. Grabbing a curve point and letting it go
// where it was projects the canal onto the curve anew: it stays on that
// layer. It was placed as far from the layer as from the slab's middle, and
// left the picture.
TEST_F(ArchPhantomGl, ACanalOnALayerOffTheMiddleStaysOnItWhenTheCurveIsTouched)
{
    // Where the beads stand along the panorama, seen on the middle layer.
    const std::vector<float> c = beadCentres();
    ASSERT_EQ(c.size(), std::size(kBeadArc));
    // Ten wheel notches: the layer 0.61 of the way across the slab.
    const QPoint centre = view->rect().center();
    for (int k = 0; k < 10; ++k) {
        QWheelEvent e(QPointF(centre), QPointF(view->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
    }
    const float T = axial->m_curve.m_fThickness;
    ASSERT_NEAR(axial->m_curve.m_fLevel, 0.61f, 1e-5f);
    ASSERT_GT(std::fabs((1 - 0.61f) * T - T / 2), 2 * kCanalRadius) << "the layer lies off the middle";
    traceCanal(c, {0, 1, 2, 3});
    ASSERT_EQ(env.app.m_vecNerves.size(), 1u);
    const std::vector<QPoint> before = canalPixels();
    ASSERT_GT(before.size(), 200u) << "the traced canal shows on the panorama";

    ASSERT_NO_FATAL_FAILURE(showAxial());
    const Vec3 point = axial->m_curve.m_vecControlPoints[6].m_vWorld;
    dragCurvePoint(6, point);
    EXPECT_LT(gfx::Vec3Length(axial->m_curve.m_vecControlPoints[6].m_vWorld - point), 1e-5f) << "nothing moved";
    const std::vector<QPoint> after = canalPixels();
    EXPECT_GT(shared(before, after), before.size() * 95 / 100) << "the canal shows where it did";
    EXPECT_GT(shared(after, before), after.size() * 95 / 100);
}
