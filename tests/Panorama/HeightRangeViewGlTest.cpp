// The panorama work space's height-range view on the bundled sample study:
// the range lines where the volume's height puts them, and a drag that
// narrows the range of the panorama and section views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaTangentView.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "platform/gfx/Effect.h"
#include "fixtures/FrontBackPhantom.h"
#include "fixtures/GlTestSupport.h"

namespace {

constexpr int kSize = 320;

bool Blue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 140; }
bool Magenta(QColor c) { return c.red() > 200 && c.blue() > 160 && c.green() < 80; }
bool White(QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; }

template <typename Test>
bool Near(const QImage& image, QPoint p, Test test)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && test(image.pixelColor(q)))
                return true;
        }
    return false;
}

class HeightRangeGl : public ::testing::Test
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
        env.app.m_nWorkspace = 1;
        PanoramaWidget* w = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
        view = w->GetAdjVolumeView();
        panorama = w->GetPanoramaView();
        // The panorama as wide as the work space lays it out: its height,
        // not its length, is what fills the view.
        for (QWidget* v : {static_cast<QWidget*>(view), static_cast<QWidget*>(panorama)}) {
            v->setParent(nullptr);
            v->resize(v == panorama ? 3 * kSize : kSize, kSize);
            v->show();
        }
        QApplication::processEvents();
    }

    QImage Frame()
    {
        view->RenderScene();
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    // Screen row of height z (world units) in a 20-unit-high orthographic view.
    static float RowOf(float z) { return kSize / 2.0f - z / 10.0f * (kSize / 2.0f); }

    studytest::StudyEnv env;
    PanoramaAdjVolumeView* view = nullptr;
    PanoramaView* panorama = nullptr;
};

TEST_F(HeightRangeGl, RangeLinesLieAtTheVolumesTopAndBottom)
{
    const QImage image = Frame();
    ASSERT_FALSE(image.isNull());
    image.save(QDir(QFile::decodeName(qgetenv("SOLVANE_BINARY_DIR"))).filePath("pano-height-range.png"));
    const float ex = env.app.m_volumeInfo.extent[0], ez = env.app.m_volumeInfo.extent[2];
    ASSERT_GT(ez, 0.0f);

    // Whole range: the blue top line at the volume's top, the magenta bottom
    // line at its bottom, both 1.4 times the volume's width long.
    const int top = int(RowOf(ez / 2) + 0.5f), bottom = int(RowOf(-ez / 2) + 0.5f);
    EXPECT_NEAR(view->m_ptTopLine[0].y, RowOf(ez / 2), 0.5f);
    EXPECT_NEAR(view->m_ptBottomLine[0].y, RowOf(-ez / 2), 0.5f);
    const int halfLength = int(0.7f * ex / 10.0f * (kSize / 2.0f));
    for (int dx : {-halfLength + 3, -halfLength / 2, 0, halfLength / 2, halfLength - 3}) {
        EXPECT_TRUE(Near(image, QPoint(kSize / 2 + dx, top), Blue)) << dx;
        EXPECT_TRUE(Near(image, QPoint(kSize / 2 + dx, bottom), Magenta)) << dx;
    }
    // Beyond the lines' ends only the background gradient.
    EXPECT_FALSE(Near(image, QPoint(kSize / 2 + halfLength + 6, top), Blue));

    // The volume is drawn between the lines: the middle differs from the
    // background that the corners show.
    const QColor corner = image.pixelColor(kSize / 2, 4);
    const QColor middle = image.pixelColor(kSize / 2, kSize / 2);
    EXPECT_GT(std::abs(middle.red() - corner.red()) + std::abs(middle.blue() - corner.blue()), 40);
}

TEST_F(HeightRangeGl, DragNarrowsTheRangeAndThePanoramaFollows)
{
    Frame();
    const float ez = env.app.m_volumeInfo.extent[2];
    const float fullZoom = view->m_fFullZoom;
    ASSERT_GT(fullZoom, 0.0f);
    const float zoomBefore = panorama->m_fZoom;
    const gfx::Vec3 panBefore = panorama->m_vecCenterPos;

    // Moving over the view without a drag changes no other view.
    const int top = int(view->m_ptTopLine[0].y + 0.5f), bottom = int(view->m_ptBottomLine[0].y + 0.5f);
    Mouse(QEvent::MouseMove, QPoint(kSize / 2, kSize / 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panorama->m_fZoom, zoomBefore);
    EXPECT_EQ(panorama->m_vecCenterPos.y, panBefore.y);
    EXPECT_EQ(view->m_bHovered, 1);
    EXPECT_TRUE(Near(Frame(), QPoint(1, kSize / 2), White));

    // The top line dragged a quarter of the track down: the upper quarter goes.
    const int quarter = (bottom - top) / 4;
    Mouse(QEvent::MouseButtonPress, QPoint(kSize / 2, top - 4), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(kSize / 2, top + quarter / 2), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(kSize / 2, top + quarter), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(kSize / 2, top + quarter), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(view->m_fTop, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(view->m_fBottom, 0.0f);
    const QImage after = Frame();
    EXPECT_TRUE(Near(after, QPoint(kSize / 2, int(RowOf(ez * 0.25f) + 0.5f)), Blue));
    EXPECT_FALSE(Near(after, QPoint(kSize / 2, top), Blue));
    // The five views show the range: zoom (top - bottom) x the full zoom, the
    // range's middle in the middle of the panorama, the range filling it but
    // for the full zoom's margin.
    PanoramaWidget* w = env.viewer->GetPanoramaManager()->GetPanoramaWidget();
    const auto showsTheRange = [&] {
        const float zoom = (view->m_fTop - view->m_fBottom) * fullZoom;
        EXPECT_FLOAT_EQ(panorama->m_fZoom, zoom);
        EXPECT_FLOAT_EQ(w->GetTangentView()->m_fZoom, zoom);
        EXPECT_FLOAT_EQ(w->GetCrossSection0View()->m_fZoom, zoom);
        panorama->RenderScene();
        const float zTop = ez * (view->m_fTop - 0.5f), zBottom = ez * (view->m_fBottom - 0.5f);
        const gfx::Vec2 upper = panorama->ToScreen(gfx::Vec3(0, 0, zTop));
        const gfx::Vec2 lower = panorama->ToScreen(gfx::Vec3(0, 0, zBottom));
        EXPECT_NEAR((upper.y + lower.y) / 2, kSize / 2.0f, 2.0f);
        EXPECT_NEAR((lower.y - upper.y) / kSize, ez / fullZoom, 0.02f);
    };
    showsTheRange();

    // The bottom line dragged up by the same amount.
    Mouse(QEvent::MouseButtonPress, QPoint(kSize / 2, bottom + 3), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(kSize / 2, bottom - quarter), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(kSize / 2, bottom - quarter), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(view->m_fBottom, 0.25f, 0.01f);
    EXPECT_NEAR(view->m_fTop, 0.75f, 0.01f);

    showsTheRange();

    // Released: moving on changes nothing.
    const float zoomNow = panorama->m_fZoom;
    Mouse(QEvent::MouseMove, QPoint(kSize / 2, kSize - 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panorama->m_fZoom, zoomNow);
    EXPECT_NEAR(view->m_fBottom, 0.25f, 0.01f);
}

// The front and back blocks at 2 mm voxels, seen from the front.
using namespace solvane::test::frontback;

solvane::test::PhantomSpec FrontBackPhantom()
{
    return Blocks(2.0);
}

class HeightRangePhantomGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        const QString first = studytest::WriteSeries(root, QStringLiteral("frontback"), FrontBackPhantom());
        ASSERT_EQ(env.app.LoadStudyPath(first), 1);
        env.app.m_nWorkspace = 1;
        // The 3D preset: air clear; from the dim block's value up opaque,
        // grey rising with the value, so the two blocks differ plainly.
        auto legend = env.app.m_pDevice->createTexture(256, 1, gfx::FMT_A8R8G8B8);
        gfx::LockedRect lr;
        ASSERT_TRUE(legend && legend->lockRect(&lr, 0));
        for (quint32 i = 0; i < 256; ++i)
            static_cast<quint32*>(lr.bits)[i] = i < 66 ? 0u : 0xFF000000u | std::min(255u, (i - 66) * 5) * 0x010101u;
        legend->unlockRect();
        env.app.m_pResources.setTexture(env.app.m_nTFPreset, std::move(legend));
        // The view draws with the brightness and contrast that the slab views
        // last left in the shared effect: the default ones keep the table's greys.
        gfx::Effect* fx = env.app.m_pResources.effect(ResourceTable::GeneralEffect);
        ASSERT_NE(fx, nullptr);
        fx->setFloat("brightness", 0.0f);
        fx->setFloat("contrast", 1.0f);
        view = env.viewer->GetPanoramaManager()->GetPanoramaWidget()->GetAdjVolumeView();
        view->setParent(nullptr);
        view->resize(kSize, kSize);
        view->show();
        QApplication::processEvents();
    }
    QImage Frame()
    {
        view->RenderScene();
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }
    // Screen column of a DICOM column, row of a slice: voxel i's centre lies
    // at (i + 0.5) / n of the box.
    float ColumnOf(float col) const
    {
        const float ex = env.app.m_volumeInfo.extent[0];
        return kSize / 2.0f + ((col + 0.5f) / kCols - 0.5f) * ex / 10.0f * (kSize / 2.0f);
    }
    float RowOfSlice(float slice) const
    {
        const float ez = env.app.m_volumeInfo.extent[2];
        return kSize / 2.0f - ((slice + 0.5f) / kSlices - 0.5f) * ez / 10.0f * (kSize / 2.0f);
    }

    QTemporaryDir root;
    studytest::StudyEnv env;
    PanoramaAdjVolumeView* view = nullptr;
};

bool Neutral(QColor c) { return std::abs(c.red() - c.blue()) < 12 && std::abs(c.green() - c.blue()) < 12; }
bool Background(QColor c) { return c.blue() > c.red() + 30; }

} // namespace

// Seen from the front, the bright front block hides the dim one behind it,
// on the screen's left, where a front view shows the patient's right, and at
// the blocks' height; the range lines stay at the volume's top and bottom.
TEST_F(HeightRangePhantomGl, ShowsATrueFrontView)
{
    const QImage image = Frame();
    ASSERT_FALSE(image.isNull());
    if (!qEnvironmentVariableIsEmpty("HEIGHT_RANGE_SHOTS"))
        image.save(QDir(qEnvironmentVariable("HEIGHT_RANGE_SHOTS")).filePath("height-range-phantom.png"));
    const float ez = env.app.m_volumeInfo.extent[2];
    const int x = int(ColumnOf((kColLow + kColHigh - 1) / 2.0f) + 0.5f);
    const int y = int(RowOfSlice((kSliceLow + kSliceHigh - 1) / 2.0f) + 0.5f);
    // The legend's greys of the two blocks: about 225 the bright, 65 the dim;
    // mirrored front to back, the dim block showed nearest the eye.
    const QColor front = image.pixelColor(x, y);
    EXPECT_TRUE(Neutral(front)) << front.name().toStdString();
    EXPECT_GT(front.red(), 145) << "the bright front block is nearest the eye";
    // The same place on the patient's left, and above and below the blocks: air.
    EXPECT_TRUE(Background(image.pixelColor(kSize - x, y))) << "the blocks lie on the patient's right";
    for (float slice : {kSliceLow - 4.0f, kSliceHigh + 2.0f})
        EXPECT_TRUE(Background(image.pixelColor(x, int(RowOfSlice(slice) + 0.5f)))) << slice;
    // The blocks' edges where their columns and slices put them.
    for (auto [col, slice] : {std::pair<float, float>{kColLow + 0.5f, (kSliceLow + kSliceHigh) / 2.0f},
                              {kColHigh - 1.5f, (kSliceLow + kSliceHigh) / 2.0f},
                              {(kColLow + kColHigh) / 2.0f, kSliceLow + 0.5f},
                              {(kColLow + kColHigh) / 2.0f, kSliceHigh - 1.5f}})
        EXPECT_TRUE(Neutral(image.pixelColor(int(ColumnOf(col) + 0.5f), int(RowOfSlice(slice) + 0.5f))))
            << col << "," << slice;
    for (auto [col, slice] : {std::pair<float, float>{kColLow - 2.0f, (kSliceLow + kSliceHigh) / 2.0f},
                              {kColHigh + 1.0f, (kSliceLow + kSliceHigh) / 2.0f},
                              {(kColLow + kColHigh) / 2.0f, kSliceLow - 2.0f},
                              {(kColLow + kColHigh) / 2.0f, kSliceHigh + 1.0f}})
        EXPECT_TRUE(Background(image.pixelColor(int(ColumnOf(col) + 0.5f), int(RowOfSlice(slice) + 0.5f))))
            << col << "," << slice;
    const float rowOf = kSize / 2.0f;
    EXPECT_NEAR(view->m_ptTopLine[0].y, rowOf - ez / 2 / 10.0f * rowOf, 0.5f);
    EXPECT_NEAR(view->m_ptBottomLine[0].y, rowOf + ez / 2 / 10.0f * rowOf, 0.5f);
}
