// A 3D distance in the implant work space looks the same while it is drawn,
// once finished and after the project is reopened: its line, its end marks
// and its value, none hidden by the bone drawn over them.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewCamera.h"

namespace {

using namespace sessiontest;
using gfx::Vec3;

class Distance3DShown : public SampleWindow
{
protected:
    void Shown()
    {
        Settle();
        RenderScheduler::Instance().FlushPendingRenders();
        Settle();
    }

    QPoint OnScreen(const Vec3& p) const
    {
        PanoramaVolumeView* v = Panel()->GetVolumeView();
        float s[2];
        v->WorldToScreen(&p, s, &app.m_pCamera[0]->m_matWorld);
        return QPoint(int(s[0]), int(s[1]));
    }

    // Pixels in the value's yellow-green (AB F2 00), as the screen holds its
    // edges dimmed over the view.
    static int ValuePixels(const QImage& shot)
    {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                n += qGreen(c) > 110 && qRed(c) * 100 > qGreen(c) * 55 && qRed(c) * 100 < qGreen(c) * 85
                     && qBlue(c) * 4 < qGreen(c);
            }
        return n;
    }

    // Share of the points along the segment (its ends left out) where the
    // line's red or green is within two pixels.
    static double LineAlong(const QImage& shot, QPoint a, QPoint b)
    {
        int drawn = 0, n = 0;
        for (double t = 0.15; t <= 0.851; t += 0.025, ++n) {
            const QPoint p = a + (b - a) * t;
            bool line = false;
            for (int dy = -2; dy <= 2 && !line; ++dy)
                for (int dx = -2; dx <= 2 && !line; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    if (!shot.rect().contains(q))
                        continue;
                    const QRgb c = shot.pixel(q);
                    line = (qRed(c) > 190 && qGreen(c) < 70 && qBlue(c) < 70)
                           || (qGreen(c) > 190 && qRed(c) < 70 && qBlue(c) < 70);
                }
            drawn += line;
        }
        return n ? double(drawn) / n : 0;
    }

    // Pixels of an end mark's ring around p: the mark is a circle of 5 px
    // around the end, red or white; the line crosses the ring at two places.
    static int MarkAround(const QImage& shot, QPoint p)
    {
        int n = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const int r2 = dx * dx + dy * dy;
                const QPoint q = p + QPoint(dx, dy);
                if (r2 < 16 || r2 > 36 || !shot.rect().contains(q))
                    continue;
                const QRgb c = shot.pixel(q);
                n += (qRed(c) > 190 && qGreen(c) < 70 && qBlue(c) < 70)
                     || (qRed(c) > 225 && qGreen(c) > 225 && qBlue(c) > 225);
            }
        return n;
    }

    // What the view shows, and whether it shows the distance between a and b whole.
    void ExpectShown(QPoint a, QPoint b, const char* when)
    {
        SCOPED_TRACE(when);
        const QImage shot = ShotOf(Panel()->GetVolumeView());
        Shot(QStringLiteral("distance-3d-%1").arg(QString::fromLatin1(when)));
        EXPECT_GT(LineAlong(shot, a, b), 0.8) << "its line";
        EXPECT_GE(MarkAround(shot, a), 14) << "the mark of its first end";
        EXPECT_GE(MarkAround(shot, b), 14) << "the mark of its second end";
        EXPECT_GT(ValuePixels(shot) - bareValue, 60) << "its value";
    }

    // An implant placed on the arch and picked in the 3D view: the implant
    // layout, its 3D tools open.
    void ImplantLayoutWith3DTools()
    {
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
        Click(Panel()->GetVolumeView(), FixtureIn3D(0));
        Settle(200);
        ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
        if (!Panel()->m_p3DToolBox->isVisible())
            Panel()->m_p3DToolButton->click();
        Settle();
    }

    // Up to n points on the bone's face across the 3D view at a height
    // (a share of the view's), each more than 120 pixels right of the one before.
    std::vector<QPoint> BoneAlong(double fy, size_t n) const
    {
        PanoramaVolumeView* v = Panel()->GetVolumeView();
        std::vector<QPoint> bone;
        const int y = int(v->height() * fy);
        for (int x = v->width() / 5; x < v->width() * 4 / 5 && bone.size() < n; x += 6)
            if (v->HitTestBone(float(x), float(y)) && (bone.empty() || x - bone.back().x() > 120))
                bone.push_back(QPoint(x, y));
        return bone;
    }

    int bareValue = 0;
};

TEST_F(Distance3DShown, ItsLineMarksAndValueShowWhileDrawnFinishedAndReopened)
{
    ASSERT_NO_FATAL_FAILURE(ImplantLayoutWith3DTools());
    PanoramaVolumeView* v = Panel()->GetVolumeView();
    // Two points on the bone's face, well apart, below the manipulator.
    const std::vector<QPoint> bone = BoneAlong(0.62, 2);
    ASSERT_EQ(bone.size(), 2u) << "no bone across the 3D view";
    Mouse(v, QEvent::MouseMove, QPoint(5, 5));
    Shown();
    bareValue = ValuePixels(ShotOf(v));

    Panel()->m_p3DDistanceButton->click();
    Settle();
    Click(v, bone[0]);
    Settle();
    Mouse(v, QEvent::MouseMove, (bone[0] + bone[1]) / 2);
    Mouse(v, QEvent::MouseMove, bone[1]);
    Shown();
    ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
    ExpectShown(bone[0], bone[1], "drawn");

    Click(v, bone[1]);
    Mouse(v, QEvent::MouseMove, QPoint(5, 5));
    Shown();
    ASSERT_EQ(v->m_bMeasuring3D, 0) << "both ends placed";
    ExpectShown(bone[0], bone[1], "finished");

    const QString project = SaveProject(QStringLiteral("distance3d"));
    ASSERT_TRUE(QFileInfo::exists(project));
    ReopenProject(project);
    SelectImplantWorkspace();
    Shown();
    ASSERT_EQ(Panel()->GetVolumeView()->m_vecMeasurements.size(), 1u);
    const auto& ends = Panel()->GetVolumeView()->m_vecMeasurements[0].m_distance3D.m_points;
    ASSERT_EQ(ends.size(), 2u);
    ExpectShown(OnScreen(ends[0].m_vPos), OnScreen(ends[1].m_vPos), "reopened");
}

// A 3D angle in the implant work space shows its three end marks and both
// its values, internal and external, drawn over the volume: the values came
// in the pass before the volume, which then covered them.
TEST_F(Distance3DShown, AnAnglesMarksAndBothValuesShowOverTheBone)
{
    ASSERT_NO_FATAL_FAILURE(ImplantLayoutWith3DTools());
    PanoramaVolumeView* v = Panel()->GetVolumeView();
    // Its first end and its corner across the bone's face, its other end
    // higher up at the left, its values over the bone.
    std::vector<QPoint> ends = BoneAlong(0.62, 2);
    ASSERT_EQ(ends.size(), 2u) << "no bone across the 3D view";
    const std::vector<QPoint> higher = BoneAlong(0.52, 1);
    ASSERT_EQ(higher.size(), 1u) << "no bone higher in the 3D view";
    ends.push_back(higher[0]);
    Mouse(v, QEvent::MouseMove, QPoint(5, 5));
    Shown();
    const QImage bare = ShotOf(v);
    Shot(QStringLiteral("angle-3d-before"));

    Panel()->m_p3DAngleButton->click();
    Settle();
    for (const QPoint& q : ends) {
        Click(v, q);
        Settle();
    }
    Mouse(v, QEvent::MouseMove, QPoint(5, 5));
    Shown();
    ASSERT_EQ(v->m_vecMeasurements.size(), 1u);
    ASSERT_EQ(v->m_vecMeasurements[0].m_angle3D.m_points.size(), 3u);
    const QImage shot = ShotOf(v);
    Shot(QStringLiteral("angle-3d"));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_GE(MarkAround(shot, ends[k]), 14) << "the mark of end " << k;
    // The values' rows beside the last end: internal, then external below it.
    const QPoint at = ends[2];
    const auto rowPixels = [&](const QImage& img, int top, int bottom) {
        return ValuePixels(img.copy(QRect(QPoint(at.x() + 20, at.y() + top), QPoint(at.x() + 240, at.y() + bottom))));
    };
    EXPECT_GT(rowPixels(shot, -12, 8) - rowPixels(bare, -12, 8), 60) << "its internal value";
    EXPECT_GT(rowPixels(shot, 14, 36) - rowPixels(bare, 14, 36), 60) << "its external value";
}

} // namespace
