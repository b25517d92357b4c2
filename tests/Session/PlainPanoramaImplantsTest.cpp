// The single-layer panorama shows the implants its layer cuts, the selected
// one (the one the implant views show) in the highlight green, and follows
// the selection from one implant to the other.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "SampleWindow.h"

namespace {

using namespace sessiontest;

class PlainPanoramaImplants : public SampleWindow
{
protected:
    // The plain panorama shown in the current work space and drawn.
    QImage PanoramaShown()
    {
        if (!Pano()->isVisible())
            Panel()->m_pSuperPanoButton->click();
        Settle(100);
        EXPECT_TRUE(Pano()->isVisible());
        Pano()->RenderScene();
        Settle(100);
        return ShotOf(Pano());
    }

    // Where implant k's outline lies on the plain panorama.
    QRect OnPanorama(int k) const
    {
        QRect box;
        for (const gfx::Vec3& v : app.m_vecFixtures[size_t(k)].m_vecPanoOutline) {
            const gfx::Vec2 s = Pano()->ToScreen(v);
            box |= QRect(int(s.x), int(s.y), 1, 1);
        }
        return box.adjusted(-3, -3, 3, 3);
    }

    // Pixels of the outline's green, light or full, inside box.
    static int Green(const QImage& shot, const QRect& box, bool full)
    {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!shot.rect().contains(x, y))
                    continue;
                const QRgb c = shot.pixel(x, y);
                const int other = std::max(qRed(c), qBlue(c));
                n += full ? qGreen(c) > 220 && other < 40 : qGreen(c) - other > 60;
            }
        return n;
    }

    void ClickFixtureIn3D(int k)
    {
        Click(Panel()->GetVolumeView(), FixtureIn3D(k));
        Settle();
    }
};

TEST_F(PlainPanoramaImplants, TheSelectedImplantIsHighlightedAndFollowsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(DrawCurve());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 50));
    ASSERT_EQ(app.m_vecFixtures.size(), 2u);
    ShowSingleLayerPanorama();
    const QRect at[2] = {OnPanorama(0), OnPanorama(1)};
    ASSERT_FALSE(at[0].intersects(at[1])) << "the two implants apart on the panorama";

    // The one placed last is the selected one: it is highlighted, the first
    // drawn in the light green (it was left drawn as selected).
    QImage shot = PanoramaShown();
    Shot(QStringLiteral("plain-pano-placed"));
    ASSERT_EQ(app.m_nSelectedFixture, 1);
    EXPECT_GT(Green(shot, at[1], true), 30) << "the selected implant highlighted";
    EXPECT_GT(Green(shot, at[0], false), 30) << "the other on the panorama";
    EXPECT_LT(Green(shot, at[0], true), 10) << "the other not highlighted";

    // Picked in the 3D view, the first and then the second: the panorama
    // highlights the selected one only.
    for (const int picked : {0, 1}) {
        SCOPED_TRACE(picked);
        ClickFixtureIn3D(picked);
        ASSERT_EQ(app.m_nSelectedFixture, picked);
        shot = PanoramaShown();
        Shot(QStringLiteral("plain-pano-picked-%1").arg(picked));
        EXPECT_GT(Green(shot, at[picked], true), 30) << "the selected implant highlighted";
        EXPECT_GT(Green(shot, at[1 - picked], false), 30) << "the other shown";
        EXPECT_LT(Green(shot, at[1 - picked], true), 10) << "the other not highlighted";
    }

    // A layer stepped by the wheel past both shows neither, the picked one too.
    const auto cuts = [this](int k) {
        const float y = Pano()->m_vecImageCorner[0].y;
        return y >= app.m_vecFixtures[size_t(k)].m_fPanoMinY && y <= app.m_vecFixtures[size_t(k)].m_fPanoMaxY;
    };
    for (int step = 0; step < 80 && (cuts(0) || cuts(1)); ++step) {
        const QPoint c = Pano()->rect().center();
        QWheelEvent wheel(QPointF(c), QPointF(Pano()->mapToGlobal(c)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Pano(), &wheel);
        Settle();
    }
    shot = PanoramaShown();
    const float layer = Pano()->m_vecImageCorner[0].y;
    int outside = 0;
    for (int k = 0; k < 2; ++k)
        if (layer < app.m_vecFixtures[size_t(k)].m_fPanoMinY || layer > app.m_vecFixtures[size_t(k)].m_fPanoMaxY) {
            ++outside;
            EXPECT_LT(Green(shot, at[k], false), 10) << "implant " << k << " outside the layer";
        }
    EXPECT_GT(outside, 0) << "the wheel took the layer past the implants: " << layer;
}

} // namespace
