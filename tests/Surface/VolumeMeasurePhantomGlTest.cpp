// The volume measurement's preview of phantoms of known geometry, read from
// the screen: where the perspective puts a block in front of the volume's
// centre and one behind it, and where the light falls on a ball.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/Volume/VolumeMeasureView.h"
#include "fixtures/FrontBackPhantom.h"
#include "fixtures/GlTestSupport.h"

namespace measurephantom {

constexpr int kView = 400;
constexpr float kTexture = 1024.0f; // the thresholds' texture scale: HU + 1024
constexpr float kEyeDistance = 15.0f; // cm from the volume's centre
const float kTanHalfField = std::tan(0.7853982f / 2);

// The front and back blocks at 1 mm voxels.
using namespace solvane::test::frontback;

solvane::test::PhantomSpec FrontBackBlocks()
{
    return Blocks(1.0);
}

// A ball of bone in air, 48 voxels a side.
solvane::test::PhantomSpec Ball()
{
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = spec.slices = 48;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 1.0;
    spec.intercept = -1024;
    spec.hu = [](int x, int y, int z) {
        const double dx = x - 23.5, dy = y - 23.5, dz = z - 23.5;
        return dx * dx + dy * dy + dz * dz < 16.0 * 16.0 ? 1500.0 : -1000.0;
    };
    return spec;
}

class VolumeMeasurePhantomGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
    }
    void Load(const solvane::test::PhantomSpec& spec)
    {
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, QStringLiteral("phantom"), spec)), 1);
        view.resize(kView, kView);
        view.show();
        QApplication::processEvents();
        view.InitDevice();
    }
    QImage Frame(float lowerHu, float upperHu)
    {
        view.m_fThreshold[0] = lowerHu + kTexture;
        view.m_fThreshold[1] = upperHu + kTexture;
        view.Render();
        return view.SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view.SwapChain()) : QImage();
    }

    QTemporaryDir root;
    studytest::StudyEnv env;
    VolumeMeasureView view;
};

// The box of the pixels lit in the picture.
QRect LitBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 30)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace measurephantom

using namespace measurephantom;

// Between 2000 and 3500 HU only the bright block shows. Seen from the front
// it lies nearer the eye than the volume's centre, so the perspective draws
// it larger and farther out to the screen's left, where a front view shows
// the patient's right; turned half round, the preview shows it from behind:
// far, smaller, on the right. Mirrored front to back, the front view drew it
// as far as the back view does (its left edge some 20 pixels inwards).
TEST_F(VolumeMeasurePhantomGl, ShowsTheBlockInFrontNearAndTurnsRound)
{
    ASSERT_NO_FATAL_FAILURE(Load(FrontBackBlocks()));
    const float voxel = env.app.m_volumeInfo.extent[0] / kCols; // cm, the same along every axis
    // The block's surface at 2000 HU lies a quarter voxel inside its voxels'
    // edge (the value falls from 3000 to -1000 over one voxel).
    const float inset = 0.25f;
    struct Case
    {
        const char* name;
        float side; // 1 seen from the front, -1 from behind
    };
    for (const Case& c : {Case{"front", 1.0f}, Case{"turned half round", -1.0f}}) {
        SCOPED_TRACE(c.name);
        if (c.side < 0)
            view.RotateAboutViewY(3.14159265f);
        const QImage image = Frame(2000, 3500);
        ASSERT_FALSE(image.isNull());
        float left = kView, right = 0, top = kView, bottom = 0;
        for (int k = 0; k < 8; ++k) {
            const float col = k & 1 ? kColHigh - inset : kColLow + inset;
            const float row = k & 2 ? kFrontHigh - inset : kFrontLow + inset;
            const float slice = k & 4 ? kSliceHigh - inset : kSliceLow + inset;
            // Across to the patient's left, towards the eye, upwards (cm).
            const float across = c.side * (col - kCols / 2.0f) * voxel;
            const float nearer = c.side * (kRows / 2.0f - row) * voxel;
            const float up = (slice - kSlices / 2.0f) * voxel;
            const float depth = kEyeDistance - nearer;
            const float x = kView / 2.0f * (1 + across / depth / kTanHalfField);
            const float y = kView / 2.0f * (1 - up / depth / kTanHalfField);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        const QRect lit = LitBox(image);
        ASSERT_FALSE(lit.isEmpty());
        EXPECT_NEAR(lit.left(), left, 3.0f);
        EXPECT_NEAR(lit.right() + 1, right, 3.0f);
        EXPECT_NEAR(lit.top(), top, 3.0f);
        EXPECT_NEAR(lit.bottom() + 1, bottom, 3.0f);
    }
}

// The light stands at the viewer: on a ball turned an eighth round the
// middle of the disc, facing the eye, is its brightest part and the rim
// darker. Shaded by a gradient turned the other way along the rows from the
// slices' sampling, the middle faced away from the light and went dark.
TEST_F(VolumeMeasurePhantomGl, TheLightFallsOnTheMiddleOfATurnedBall)
{
    ASSERT_NO_FATAL_FAILURE(Load(Ball()));
    ASSERT_FALSE(Frame(500, 3500).isNull()); // the first frame sets the axes a turn is about
    view.RotateAboutViewY(0.785f);
    const QImage image = Frame(500, 3500);
    ASSERT_FALSE(image.isNull());
    const QRect lit = LitBox(image);
    ASSERT_FALSE(lit.isEmpty());
    const QPoint centre = lit.center();
    const int radius = lit.width() / 2;
    const auto meanGrey = [&](QPoint at) {
        double sum = 0;
        int n = 0;
        for (int y = at.y() - 2; y <= at.y() + 2; ++y)
            for (int x = at.x() - 2; x <= at.x() + 2; ++x, ++n)
                sum += qGray(image.pixel(x, y));
        return sum / n;
    };
    const double middle = meanGrey(centre);
    EXPECT_GT(middle, 235);
    const int out = radius * 7 / 10;
    for (QPoint rim : {QPoint(-out, 0), QPoint(out, 0), QPoint(0, -out), QPoint(0, out)})
        EXPECT_LT(meanGrey(centre + rim), middle - 15) << rim.x() << "," << rim.y();
}
