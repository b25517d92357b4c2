// The curve as both work spaces share it: an edit made on the cross-section
// work space's axial view reaches the panorama work space, and a new curve
// carries the placed implants and the stored canals into the panorama.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <limits>

#include "CrossSectionPanelFixture.h"
#include "DB/Framework/ImplantObject.h"
#include "Views/Panorama/NerveEngine.h"
#include "platform/gfx/Device.h"
#include "solvaneViewer.h"

using gfx::Vec3;
using namespace cstest;

namespace {

class CurveSeams : public CrossSectionPanel
{
protected:
    static PanoramaAxialView* ShownAxial(PanoramaAxialView* v)
    {
        v->setParent(nullptr);
        v->resize(400, 400);
        v->RenderScene();
        return v;
    }
    static QPoint ScreenOf(const PanoramaAxialView* v, const Vec3& world)
    {
        const QPointF s = v->WorldToScreen(world);
        return QPoint(int(std::lround(s.x())), int(std::lround(s.y())));
    }
};

} // namespace

TEST_F(CurveSeams, APointDraggedInTheCrossSectionWorkSpaceMovesTheSharedCurve)
{
    PanoramaAxialView* copy = ShownAxial(Panel()->GetAxialView());
    PanoramaAxialView* reference = Reference();
    ASSERT_NE(copy, reference);
    ASSERT_EQ(copy->m_curve.m_vecControlPoints.size(), reference->m_curve.m_vecControlPoints.size());
    // The inner control point farthest from every section line: a press on a
    // line grabs the line, not the point.
    size_t k = 0;
    float clearest = -1;
    for (size_t i = 1; i + 1 < reference->m_curve.m_vecControlPoints.size(); ++i) {
        const QPointF p = copy->WorldToScreen(reference->m_curve.m_vecControlPoints[i].m_vWorld);
        float nearest = std::numeric_limits<float>::max();
        for (const auto& frame : copy->m_sectionFrames) {
            Vec3 centre{0, 0, 0};
            for (const Vec3& c : frame.corners)
                centre = centre + c * 0.25f;
            const QPointF q = copy->WorldToScreen(centre);
            nearest = std::min(nearest, float(std::hypot(p.x() - q.x(), p.y() - q.y())));
        }
        if (nearest > clearest) {
            clearest = nearest;
            k = i;
        }
    }
    ASSERT_GT(clearest, 20.0f);
    const Vec3 before = reference->m_curve.m_vecControlPoints[k].m_vWorld;
    const std::vector<CurveSample> samplesBefore = reference->m_curve.m_vecSamples;

    // Drag it 30 pixels to the right and 12 down.
    const QPoint from = ScreenOf(copy, before);
    const QPoint to = from + QPoint(30, 12);
    Send(copy, QEvent::MouseMove, from, Qt::NoButton);
    Send(copy, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(copy, QEvent::MouseMove, from + QPoint(15, 6), Qt::LeftButton);
    Send(copy, QEvent::MouseMove, to, Qt::LeftButton);
    Send(copy, QEvent::MouseButtonRelease, to, Qt::LeftButton);

    // Where the user let go, in the curve every work space reads.
    const Vec3 dropped = copy->ScreenToWorld(float(to.x()), float(to.y()));
    const Vec3 now = reference->m_curve.m_vecControlPoints[k].m_vWorld;
    const float pixel = std::fabs(copy->ScreenToWorld(1, 0).x - copy->ScreenToWorld(0, 0).x);
    EXPECT_NEAR(now.x, dropped.x, 1.5f * pixel);
    EXPECT_NEAR(now.y, dropped.y, 1.5f * pixel);
    EXPECT_GT(std::hypot(now.x - before.x, now.y - before.y), 20 * pixel);
    // The panorama work space's panorama follows: its samples moved too.
    ASSERT_EQ(reference->m_curve.m_vecSamples.size(), reference->m_curve.m_vecLevelPoints.size());
    float moved = 0;
    const size_t n = std::min(samplesBefore.size(), reference->m_curve.m_vecSamples.size());
    for (size_t i = 0; i < n; ++i)
        moved = std::max(moved, gfx::Vec3Length(reference->m_curve.m_vecSamples[i].m_vWorld - samplesBefore[i].m_vWorld));
    EXPECT_GT(moved, 10 * pixel);
    // The section frames every section view reads are those of the new curve.
    for (int s = 0; s < 9; ++s)
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(gfx::Vec3Length(reference->m_sectionFrames[s].corners[c] - copy->m_sectionFrames[s].corners[c]),
                      1e-5f)
                << s << "/" << c;

    // The next render of the work space keeps the edit.
    copy->RenderScene();
    EXPECT_LT(gfx::Vec3Length(copy->m_curve.m_vecControlPoints[k].m_vWorld - now), 1e-6f);
    // And the panorama work space's own axial view shows it.
    env.app.m_nWorkspace = 1;
    ShownAxial(reference);
    EXPECT_LT(gfx::Vec3Length(reference->m_curve.m_vecControlPoints[k].m_vWorld - now), 1e-6f);
}

TEST_F(CurveSeams, ANewCurveFromEitherPanelCarriesThePlacedImplantsAndCanalsIntoThePanorama)
{
    const struct
    {
        int workspace;
        const char* what;
    } cases[] = {{1, "panorama panel"}, {3, "cross-section panel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.app.m_nWorkspace = c.workspace;
        PanoramaAxialView* axial = ShownAxial(c.workspace == 1 ? Reference() : Panel()->GetAxialView());
        const auto button = [&] {
            if (c.workspace == 1)
                Pano()->GetPanoramaWidget()->OnBnClickedCreateCurveButton();
            else
                Panel()->OnBnClickedCreateCurveButton();
        };
        // Straight across the slice, in front of the middle.
        const float X = env.app.m_volumeInfo.extent[0], Y = env.app.m_volumeInfo.extent[1];
        const Vec3 a(-0.35f * X, 0.1f * Y, 0), b(0.35f * X, 0.1f * Y, 0);
        if (c.workspace == 3) {
            // This panel asks through its own box: answer it as the user does.
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Ok)->click();
            });
        }
        env.app.m_pDevice->clearRecords();
        button();
        ASSERT_TRUE(axial->m_bCreatingCurve);
        // The old arch leaves the screen at once: a frame is shown without
        // its yellow sample line.
        bool presented = false, oldArch = false;
        for (const gfx::Record& r : env.app.m_pDevice->records()) {
            presented = presented || r.kind == gfx::Record::Kind::Present;
            const auto colour = r.params.find(QStringLiteral("LineColor"));
            oldArch = oldArch
                      || (r.kind == gfx::Record::Kind::Draw && r.primitive == gfx::PT_LINESTRIP
                          && colour != r.params.end() && colour->second.size() == 4 && colour->second[0] == 1.0f
                          && colour->second[1] == 1.0f && colour->second[2] == 0.0f);
        }
        EXPECT_TRUE(presented);
        EXPECT_FALSE(oldArch);
        Click(axial, ScreenOf(axial, a));
        Click(axial, ScreenOf(axial, b));
        ASSERT_EQ(axial->m_curve.m_vecControlPoints.size(), 2u);
        const Vec3 p = axial->m_curve.m_vecControlPoints[0].m_vWorld;
        const Vec3 q = axial->m_curve.m_vecControlPoints[1].m_vWorld;

        // A fixture placed on the new line, 30 % of the way along it, below
        // the slice; its mesh is one vertex at its origin.
        env.app.m_vecFixtures.assign(1, FixtureObject{});
        env.app.m_vecAbutments.assign(1, AbutmentObject{});
        env.app.m_vecCrowns.assign(1, CrownObject{});
        FixtureObject& f = env.app.m_vecFixtures[0];
        f.m_vPosition = p + (q - p) * 0.3f + Vec3(0, 0, -0.1f);
        f.m_vecMesh = {MeshVertex{0, 0, 0, 0, 0, 1}};
        f.m_info.m_strLength = QStringLiteral("10");
        f.m_bPlaced = 1;
        // A stored canal along the line, below the slice, its panorama copy
        // still that of the old arch.
        NerveCanal canal;
        for (float t : {0.2f, 0.5f, 0.8f})
            canal.m_controlPoints.push_back(NervePoint{p + (q - p) * t + Vec3(0, 0, -0.2f), 0});
        NerveEngine::RebuildVolumeTube(canal, NerveEngine::TubeNormals::Face);
        canal.m_panoControlPoints.assign(3, NervePoint{Vec3(1, 1, 1), 0});
        env.app.m_vecNerves.assign(1, canal);

        button(); // ends the drawing
        ASSERT_FALSE(axial->m_bCreatingCurve);
        const PanoramaCurveState& curve = Reference()->m_curve;
        ASSERT_GT(curve.m_nColumns, 10);
        const float L = curve.m_fLength;
        // The sampled curve ends on its last whole step.
        EXPECT_NEAR(L, gfx::Vec3Length(q - p), L * 0.06f);
        ASSERT_EQ(f.m_vecPanoOutline.size(), 1u) << "the fixture was not projected onto the new curve";
        // Columns run from -L/2: 30 % along is at -0.2 L, on the curve, at its height.
        EXPECT_NEAR(f.m_vecPanoOutline[0].x, -0.2f * L, 2 * L / float(curve.m_nColumns));
        EXPECT_NEAR(f.m_vecPanoOutline[0].y, 0.0f, 0.02f * curve.m_fThickness);
        EXPECT_NEAR(f.m_vecPanoOutline[0].z, f.m_vPosition.z, 1e-5f);
        // The canal lies on the new curve: its middle point half way along it.
        const NerveCanal& n = env.app.m_vecNerves[0];
        ASSERT_EQ(n.m_panoControlPoints.size(), 3u) << "the canal was not projected onto the new curve";
        EXPECT_NEAR(n.m_panoControlPoints[1].m_vPos.x, 0.0f, 2 * L / float(curve.m_nColumns));
        EXPECT_NEAR(n.m_panoControlPoints[1].m_vPos.y, 0.0f, 0.02f * curve.m_fThickness);
        EXPECT_NEAR(n.m_panoControlPoints[1].m_vPos.z, -0.2f, 1e-5f);
        EXPECT_FALSE(n.m_panoTube.empty()) << "the panorama draws the canal's tube";
        env.app.m_vecNerves.clear();
        env.app.m_vecFixtures.clear();
        env.app.m_vecAbutments.clear();
        env.app.m_vecCrowns.clear();
    }
}
