// The panorama 3D view's drag steps without a device: the view routes the
// cursor through its camera and projection only.
#include <gtest/gtest.h>

#include "Views/Common/ViewCamera.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "solvaneApp.h"

using gfx::Matrix;
using gfx::Vec3;

namespace {

class PanoramaVolumeViewSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApp(&app);
        app.m_pCamera[0] = &camera;
        app.m_bStudyLoaded = 1;
        camera.Reset(nullptr, 15);
        camera.UpdateMatrices(1.0f);
        app.m_vecFixtures.resize(1);
        app.m_vecAbutments.resize(1);
        app.m_vecCrowns.resize(1);
        FixtureObject& f = app.m_vecFixtures[0];
        // The fixture turned a quarter about Z; its crown locked to it.
        const Matrix R = gfx::MatrixRotationZ(1.5707964f);
        f.m_matRotation = R;
        f.m_vAxisX = gfx::Vec3TransformNormal(Vec3(1, 0, 0), R);
        f.m_vAxisY = gfx::Vec3TransformNormal(Vec3(0, 1, 0), R);
        f.m_vPosition = Vec3(0.5f, 0.2f, 0);
        f.m_bLockCrown = 1;
        f.m_bHighlighted = 1;
        app.m_nSelectedFixture = 0;
        CrownObject& c = app.m_vecCrowns[0];
        c.m_vPosition = Vec3(0, 0, 1);
        c.m_bPickMoveX = 1;
        view = std::make_unique<PanoramaVolumeView>();
        view->m_rcClient = QRect(0, 0, 200, 200);
        view->m_matProj = gfx::MatrixOrthoLH(4, 4, 1, 100);
        view->m_nDragMode = 1;
        view->m_bLButtonDown = 1;
        view->m_ptPress = QPoint(100, 100);
    }
    void TearDown() override
    {
        view.reset();
        app.m_pCamera[0] = nullptr;
        SetApp(nullptr);
    }
    // The cursor's travel along the crown's x in the frame given by M.
    float Travel(const Matrix& M, float x, float y)
    {
        Vec3 a, b;
        UnprojectScreenPoint(&a, x, y, 200, 200, &camera.m_matView, &view->m_matProj, &M);
        UnprojectScreenPoint(&b, 100, 100, 200, 200, &camera.m_matView, &view->m_matProj, &M);
        return (a - b).x;
    }

    solvaneApp app;
    ViewCamera camera;
    std::unique_ptr<PanoramaVolumeView> view;
};

} // namespace

// A locked crown's arrow measures the cursor in the frame the crown is drawn
// in: through its pick matrix, which carries the fixture's turn.
TEST_F(PanoramaVolumeViewSteps, LockedCrownArrowMovesThroughItsPickMatrix)
{
    const CrownObject& c = app.m_vecCrowns[0];
    const FixtureObject& f = app.m_vecFixtures[0];
    const Matrix drawn = PanoVolume::CrownPickMatrix(c, f, camera.m_matWorld);
    const Matrix own = c.GetWorldMatrix() * camera.m_matWorld;
    const float expected = Travel(drawn, 130, 100);
    ASSERT_GT(std::abs(expected - Travel(own, 130, 100)), 0.05f) << "the two frames must differ here";
    const float cursor[2] = {130, 100};
    EXPECT_TRUE(view->DragCrownManipulator(cursor));
    EXPECT_NEAR(app.m_vecCrowns[0].m_vPosition.x, expected, 1e-4f);
    EXPECT_NEAR(app.m_vecCrowns[0].m_vPosition.z, 1.0f, 1e-4f);
}

// An index not in all three lists is skipped by the drags and the wheel.
TEST_F(PanoramaVolumeViewSteps, PartialImplantIsNotDragged)
{
    app.m_vecCrowns.clear();
    app.m_vecFixtures[0].m_bPickMoveX = 1;
    const Vec3 before = app.m_vecFixtures[0].m_vPosition;
    const float cursor[2] = {150, 120};
    view->DragFixtureManipulator(cursor);
    EXPECT_EQ(app.m_vecFixtures[0].m_vPosition, before);
    EXPECT_FALSE(view->RotateSelectedFixture(5));
}
