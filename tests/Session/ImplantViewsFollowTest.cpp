// The implant work space on the sample study: an implant dragged or pressed
// on the super-panorama shows where it now is in every view that shows it,
// and the 3D view's warning agrees with them.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Implant/ImplantAxialView.h"
#include "Views/Implant/ImplantCoronalView.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaSuperPano.h"

namespace {

using namespace sessiontest;
using gfx::Vec3;

class ImplantViewsFollow : public SampleWindow
{
protected:
    void SetUp() override
    {
        SampleWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(DrawCurve());
        ShowSingleLayerPanorama();
    }

    // A canal traced on the panorama: the nerve button, four points along
    // the lower jaw, the button again to end it.
    void TraceCanal()
    {
        ASSERT_TRUE(Pano()->isVisible());
        Panel()->m_pCreateNerveButton->click();
        Settle();
        const QRect image = Pano()->SliceScreenRect() & Pano()->rect();
        for (double fx : {0.3, 0.4, 0.5, 0.6})
            Click(Pano(), QPoint(image.left() + int(image.width() * fx), image.top() + int(image.height() * 0.7)));
        Panel()->m_pCreateNerveButton->click();
        Settle();
        ASSERT_EQ(app.m_vecNerves.size(), 1u);
    }

    // A click on implant k where the 3D view shows it: its implant layout.
    void SelectIn3D(int k)
    {
        Click(Panel()->GetVolumeView(), FixtureIn3D(k));
        Settle();
        ASSERT_EQ(app.m_nWorkspace, 2) << "the implant layout";
        // The canal was traced on the single layer; the thick slab comes back.
        if (!SuperPano()->isVisible())
            Panel()->m_pSuperPanoButton->click();
        Settle(100);
        ASSERT_TRUE(SuperPano()->isVisible()) << "the implant layout shows the super-panorama";
    }

    // A left drag on the super-panorama in eight steps.
    void DragOnSuperPano(QPoint from, QPoint to)
    {
        PanoramaSuperPano* v = SuperPano();
        Mouse(v, QEvent::MouseMove, from);
        Mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 8; ++k)
            Mouse(v, QEvent::MouseMove, from + (to - from) * k / 8, Qt::NoButton, Qt::LeftButton);
        Mouse(v, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        Shown();
    }

    // What the screen shows once every asked-for frame is drawn.
    void Shown()
    {
        Settle();
        RenderScheduler::Instance().FlushPendingRenders();
        Settle();
    }

    struct View
    {
        const char* name;
        QWidget* widget;
        // The density view shows the fixture alone, as it stands wherever it is.
        bool showsSurroundings;
    };
    // The model view shows the bone around the fixture on its cylinder,
    // sampled anew when the implant moves or another one is selected.
    std::vector<View> ImplantViews() const
    {
        return {{"implant axial", Panel()->GetImplantAxialView(), true},
                {"implant coronal", Panel()->GetImplantCoronalView(), true},
                {"implant sagittal", Panel()->GetImplantSagitalView(), true},
                {"implant density", Panel()->GetImplantDensityView(), false},
                {"implant model", Panel()->GetImplantModelView(), true}};
    }
    std::vector<QImage> Shots() const
    {
        std::vector<QImage> shots;
        for (const View& v : ImplantViews())
            shots.push_back(ShotOf(v.widget));
        return shots;
    }

    // The 3D view's "Warning!!!" is drawn in yellow-green (E1 FF 00).
    int WarningPixels() const
    {
        const QImage shot = ShotOf(Panel()->GetVolumeView());
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                n += qRed(p) > 190 && qGreen(p) > 235 && qBlue(p) < 60;
            }
        return n;
    }

    // Pixels of two shots that differ by more than a little.
    static int Changed(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))})
                     > 6;
            }
        return n;
    }

    // Each implant view changed from before and shows what a fresh frame of
    // every view shows.
    void ExpectImplantViewsFollowed(const std::vector<QImage>& before)
    {
        const std::vector<QImage> after = Shots();
        Manager()->UpdateViews(0, 0, 0);
        Shown();
        const std::vector<QImage> fresh = Shots();
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(ImplantViews()[i].name);
            if (ImplantViews()[i].showsSurroundings) {
                EXPECT_GT(Changed(after[i], before[i]), 200) << "the view shows the implant where it was";
            }
            EXPECT_LT(Changed(after[i], fresh[i]), 20) << "the view is behind a fresh frame";
        }
    }
};

} // namespace

// Dragged along the arch onto the canal: every implant view shows it there,
// it stays the selected implant in its layout, and the 3D view's warning
// comes with the views that show it on the canal.
TEST_F(ImplantViewsFollow, ADragOnTheSuperPanoramaMovesItInEveryView)
{
    ASSERT_NO_FATAL_FAILURE(TraceCanal());
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(SelectIn3D(0));
    Shown();
    const int calm = WarningPixels();
    const std::vector<QImage> before = Shots();

    // Onto the middle of the canal as the super-panorama draws it.
    const std::vector<Vec3>& canal = app.m_vecNerves[0].m_panoSamples;
    ASSERT_FALSE(canal.empty());
    const gfx::Vec2 c = SuperPano()->ToScreen(canal[canal.size() / 2]);
    const QPoint onCanal(int(c.x), int(c.y));
    ASSERT_TRUE(SuperPano()->rect().contains(onCanal));
    const Vec3 placed = app.m_vecFixtures[0].m_vPosition;
    DragOnSuperPano(OnSuperPano(0), onCanal);
    ASSERT_GT(gfx::Vec3Length(app.m_vecFixtures[0].m_vPosition - placed), 0.2f) << "the drag moved the implant";

    EXPECT_EQ(app.m_nSelectedFixture, 0);
    EXPECT_EQ(app.m_nWorkspace, 2) << "the implant layout stays";
    for (const View& v : ImplantViews())
        EXPECT_TRUE(v.widget->isVisible()) << v.name;
    EXPECT_GT(WarningPixels(), calm + 20) << "the 3D view warns of the canal";
    ExpectImplantViewsFollowed(before);
}

// Of two implants, a press on the other one on the super-panorama selects
// it: the implant views show it at once.
TEST_F(ImplantViewsFollow, APressOnTheOtherImplantShowsItInTheImplantViews)
{
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(20, 0));
    ASSERT_NO_FATAL_FAILURE(AddAndPlaceAt(21, 60));
    ASSERT_NO_FATAL_FAILURE(SelectIn3D(0));
    Shown();
    const std::vector<QImage> before = Shots();
    const QPoint other = OnSuperPano(1);
    Mouse(SuperPano(), QEvent::MouseMove, other);
    Mouse(SuperPano(), QEvent::MouseButtonPress, other, Qt::LeftButton, Qt::LeftButton);
    Mouse(SuperPano(), QEvent::MouseButtonRelease, other, Qt::LeftButton);
    Shown();
    EXPECT_EQ(app.m_nSelectedFixture, 1);
    ExpectImplantViewsFollowed(before);
}
