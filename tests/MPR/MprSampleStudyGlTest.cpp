// The MPR work space as the user first sees it: the bundled sample study
// opened, the shipped 2D preset and the settings' windowing, nothing installed
// by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "Views/MPR/MPRAxialView.h"
#include "Views/MPR/MPRCoronalView.h"
#include "Views/MPR/MPRSagittalView.h"
#include "Views/Volume/MPRVolumeView.h"
#include "Views/MPR/MPRManager.h"
#include "Views/MPR/MPRWidget.h"
#include "Views/Render/TransferFunctionsDialog.h"
#include "DB/Framework/ImplantObject.h"
#include "fixtures/GlTestSupport.h"
#include "Views/Common/ViewCamera.h"

namespace {

constexpr int kSize = 320;
constexpr int kVoxels = 280; // the sample study is 280 x 280 x 200, anterior at row 0

int Grey(const QImage& image, QPoint p)
{
    return qGray(image.pixel(p));
}

// The bundled sample study opened in the MPR work space, as after the file dialog.
class MprSampleStudy : public ::testing::Test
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
        env.app.m_nWorkspace = 0;
    }

    MPRWidget* panel() { return env.viewer->GetMPRManager()->GetMPRWidget(); }

    studytest::StudyEnv env;
};

TEST_F(MprSampleStudy, AxialSliceShowsToothBrighterThanSoftTissueBrighterThanAir)
{
    MPRAxialView* axial = panel()->GetAxialView();
    axial->setParent(nullptr);
    axial->resize(kSize, kSize);
    axial->show();
    axial->RenderScene();
    ASSERT_TRUE(axial->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *axial->SwapChain());
    ASSERT_FALSE(image.isNull());

    // Voxel centres of the middle slice (z 100) on the screen's slice rectangle.
    const QRect s = axial->SliceScreenRect();
    ASSERT_GT(s.width(), 100);
    auto at = [&](double x, double y) {
        return QPoint(int(s.left() + (x + 0.5) / kVoxels * s.width()),
                      int(s.top() + (y + 0.5) / kVoxels * s.height()));
    };
    const int tooth = Grey(image, at(146.8, 60.7)); // root of the front tooth, 1800 HU
    const int soft = Grey(image, at(120, 150));     // 40 HU, off the plane lines
    const int air = Grey(image, at(4, 4));          // -1000 HU, outside the head
    EXPECT_GT(tooth, soft + 40);
    EXPECT_GT(soft, air + 20);
    EXPECT_LT(air, 40);
}

// Each view turns its glyph with its own slice: the three corners must not
// show one and the same picture.
TEST_F(MprSampleStudy, EachSliceViewShowsItsOwnOrientationGlyph)
{
    MPRSliceView* views[3] = {panel()->GetAxialView(), panel()->GetCoronalView(), panel()->GetSagittalView()};
    panel()->m_bAxisHidden = true;
    QImage corners[3];
    for (int i = 0; i < 3; ++i) {
        views[i]->setParent(nullptr);
        views[i]->resize(kSize, kSize);
        views[i]->show();
        views[i]->m_fZoom *= 3; // the slice shrinks to the middle, the glyph keeps its size
        views[i]->RenderScene();
        ASSERT_TRUE(views[i]->SwapChain());
        // The glyph and its letters sit in the bottom-right corner.
        corners[i] = apptest::readImage(*env.app.m_pDevice, *views[i]->SwapChain())
                         .copy(kSize - 70, kSize - 70, 70, 70);
    }
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT(differing(corners[0], corners[1]), 20);
    EXPECT_GT(differing(corners[0], corners[2]), 20);
    EXPECT_GT(differing(corners[1], corners[2]), 20);
}

// The coronal slice shows the head up and the patient's right on the left; the
// sagittal one the head up and the back on the left. The crowns (the
// brightest voxels, above the jaw) sit in the upper half; in the sagittal
// slice through the middle the front teeth sit on the right.
TEST_F(MprSampleStudy, CoronalHeadUpRightLeftSagittalHeadUpBackLeft)
{
    struct Case
    {
        MPRSliceView* view;
        int across; // voxel axis that runs left to right on the screen
        int leftward; // its sign towards the left: -1 the index falls (right side of the patient), +1 it grows (back)
        bool frontRight; // the crowns lie on the right half
    };
    const Case cases[] = {{panel()->GetCoronalView(), 0, -1, false}, {panel()->GetSagittalView(), 1, +1, true}};
    panel()->m_bAxisHidden = true;
    solvane::Volume* volume = env.app.m_pVolume[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view->Constants().plane);
        c.view->setParent(nullptr);
        c.view->resize(kSize, kSize);
        c.view->show();
        c.view->RenderScene();
        ASSERT_TRUE(c.view->SwapChain());
        const QRect s = c.view->SliceScreenRect();
        ASSERT_GT(s.width(), 100);
        auto voxel = [&](QPoint p) {
            const gfx::Vec3 w = c.view->ScreenToWorld(float(p.x()), float(p.y()));
            gfx::Vec3 v;
            volume->WorldToVoxel(&v, &w);
            return v;
        };
        const gfx::Vec3 top = voxel(QPoint(s.center().x(), s.top() + 10));
        const gfx::Vec3 bottom = voxel(QPoint(s.center().x(), s.bottom() - 10));
        EXPECT_GT(top.z, bottom.z + 100); // superior up
        const gfx::Vec3 left = voxel(QPoint(s.left() + 10, s.center().y()));
        const gfx::Vec3 right = voxel(QPoint(s.right() - 10, s.center().y()));
        const float l = c.across == 0 ? left.x : left.y, r = c.across == 0 ? right.x : right.y;
        EXPECT_GT(c.leftward * (l - r), 100.0f);

        const QImage image = apptest::readImage(*env.app.m_pDevice, *c.view->SwapChain());
        // The slice's own grey pixels on screen; the study text and the glyph are coloured.
        const QRect shown = s.intersected(image.rect());
        auto sliceGrey = [&](int x, int y) {
            const QRgb p = image.pixel(x, y);
            return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : -1;
        };
        int brightest = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                brightest = std::max(brightest, sliceGrey(x, y));
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (sliceGrey(x, y) >= brightest - 8) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        ASSERT_GT(n, 20);
        EXPECT_LT(sy / n, s.center().y() - s.height() * 0.1); // crowns above the middle
        if (c.frontRight) {
            EXPECT_GT(sx / n, s.center().x() + s.width() * 0.2);
        }
    }
}

// The first study of a session: the 3D view shows the volume, not an empty
// background, without the user resetting its camera.
TEST_F(MprSampleStudy, VolumeViewShowsTheFirstStudy)
{
    MPRVolumeView* view = panel()->GetVolumeView();
    view->setParent(nullptr);
    view->resize(kSize, kSize);
    view->show();
    view->Render(false);
    ASSERT_TRUE(view->SwapChain());
    const QImage image = apptest::readImage(*env.app.m_pDevice, *view->SwapChain());
    const QColor centre = image.pixelColor(kSize / 2, kSize / 2);
    const QColor corner = image.pixelColor(2, 2);
    // The head fills the middle; the corner keeps the dark background.
    EXPECT_GT(centre.red(), corner.red() + 60);
}

// Pixels brighter than 235 in all three channels: the white of a highlighted outline.
int WhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 235 && c.green() > 235 && c.blue() > 235 ? 1 : 0;
        }
    return n;
}

class MprVolumeViewGl : public MprSampleStudy
{
protected:
    MPRVolumeView* show()
    {
        MPRVolumeView* view = panel()->GetVolumeView();
        view->setParent(nullptr);
        view->resize(kSize, kSize);
        view->show();
        return view;
    }
    QImage frame(MPRVolumeView* view)
    {
        view->Render(false);
        return view->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *view->SwapChain()) : QImage();
    }
};

TEST_F(MprVolumeViewGl, HoveredPlaneLineTurnsItsOutlineWhite)
{
    MPRVolumeView* view = show();
    view->m_fVolumeOpacity = 0.7f; // the outlines without the skin over them
    panel()->m_bAxisHidden = false;
    env.app.m_nActiveView = 8;
    MPRAxialView* axial = panel()->GetAxialView();
    axial->m_bHoverLine[0] = axial->m_bHoverLine[1] = axial->m_bHoverLine[2] = 0;
    const int plain = WhitePixels(frame(view));
    axial->m_bHoverLine[2] = 1; // the sagittal plane's line under the cursor
    const int hovered = WhitePixels(frame(view));
    EXPECT_GT(hovered, plain + 20);
    axial->m_bHoverLine[2] = 0;
}

TEST_F(MprVolumeViewGl, GlyphSitsBottomRightAndCheckedPlanesShow)
{
    MPRVolumeView* view = show();
    const QImage image = frame(view);
    ASSERT_FALSE(image.isNull());
    // The glyph's lines and letters in the bottom-right corner, over the dark background.
    int lit = 0;
    for (int y = kSize - 70; y < kSize - 4; ++y)
        for (int x = kSize - 70; x < kSize - 4; ++x)
            lit += qGray(image.pixel(x, y)) > 70 ? 1 : 0;
    EXPECT_GT(lit, 30);

    // Switching every slice plane on changes the picture. The volume is made
    // fully transparent here: at the Default preset the skin covers the planes.
    view->m_fVolumeOpacity = 0.7f;
    for (MPRSliceView* v : {static_cast<MPRSliceView*>(panel()->GetAxialView()),
                            static_cast<MPRSliceView*>(panel()->GetSagittalView()),
                            static_cast<MPRSliceView*>(panel()->GetCoronalView())}) {
        v->setParent(nullptr);
        v->resize(200, 200);
        v->show();
        v->RenderScene(); // the corners the planes are drawn at
    }
    for (QPushButton* b : {panel()->m_pAxialCheck, panel()->m_pSagittalCheck, panel()->m_pCoronalCheck,
                           panel()->m_pAllOnOffCheck})
        if (b)
            b->setChecked(false);
    const QImage none = frame(view);
    ASSERT_TRUE(panel()->m_pAllOnOffCheck);
    panel()->m_pAllOnOffCheck->setChecked(true);
    const QImage all = frame(view);
    int changed = 0;
    for (int y = 0; y < kSize; y += 2)
        for (int x = 0; x < kSize; x += 2)
            changed += std::abs(qGray(all.pixel(x, y)) - qGray(none.pixel(x, y))) > 20 ? 1 : 0;
    EXPECT_GT(changed, 200);
    view->m_fVolumeOpacity = 1.0f;
}

TEST_F(MprVolumeViewGl, RightDragZoomsAndEscapeResetsTheCamera)
{
    MPRVolumeView* view = show();
    view->Render(false);
    const float zoom = view->m_fZoom;
    ASSERT_GT(zoom, 1.0f);
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    mouse(QEvent::MouseMove, {160, 200}, Qt::NoButton, Qt::NoButton); // the pointer enters
    mouse(QEvent::MouseButtonPress, {160, 200}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {160, 150}, Qt::NoButton, Qt::RightButton);
    EXPECT_NEAR(view->m_fZoom, std::max(1.0f, zoom - 50.0f * 8.0f / float(kSize - 1)), 1e-3f);
    EXPECT_EQ(env.app.m_bZoomDragging, 1);
    mouse(QEvent::MouseButtonRelease, {160, 150}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(view->m_bRightDown, 0);

    ViewCamera* camera = env.app.m_pCamera[1];
    ViewCamera home;
    home.Reset(nullptr, 15);
    view->RotateAboutViewY(0.7f);
    camera->UpdateMatrices(1.0f);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &esc);
    camera->UpdateMatrices(1.0f);
    home.UpdateMatrices(1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&camera->m_matWorld._11)[i], (&home.m_matWorld._11)[i], 1e-4f) << i;
}

// The capture tool armed over the 3D view frames it green; a left press writes
// the last frame as a JPEG of the view's size and names it in the ".capture" list.
TEST_F(MprVolumeViewGl, ArmedCaptureFramesTheViewGreenAndAPressWritesTheJpegAndTheList)
{
    MPRVolumeView* view = show();
    const QImage before = frame(view);
    ASSERT_FALSE(before.isNull());
    MPRManager* manager = env.viewer->GetMPRManager();
    manager->m_bCaptureMode = true;
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    mouse(QEvent::MouseMove, {160, 160}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view->m_bCaptureArmed, 1);
    const QImage armed = frame(view);
    const QColor border = armed.pixelColor(1, 160);
    EXPECT_EQ(border.green(), 255);
    EXPECT_EQ(border.red(), 0);

    mouse(QEvent::MouseButtonPress, {160, 160}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {160, 160}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_bCaptureArmed, 0);
    EXPECT_FALSE(manager->m_bCaptureMode);

    QStringList jpegs, lists;
    QDirIterator it(env.base.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(".jpg"))
            jpegs << f;
        if (f.endsWith(".capture"))
            lists << f;
    }
    ASSERT_EQ(jpegs.size(), 1);
    ASSERT_EQ(lists.size(), 1);
    const QImage image(jpegs.first());
    ASSERT_EQ(image.size(), QSize(kSize, kSize));
    // The picture of the volume, not a blank surface: its centre as on screen.
    const QColor shot = image.pixelColor(kSize / 2, kSize / 2), shown = armed.pixelColor(kSize / 2, kSize / 2);
    EXPECT_NEAR(shot.red(), shown.red(), 12);
    EXPECT_NEAR(shot.green(), shown.green(), 12);
    QFile list(lists.first());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains(QFileInfo(jpegs.first()).fileName().toUtf8()));
}

// The editor over the study's histogram: colour bar, opacity curve and points.
TEST_F(MprVolumeViewGl, TransferEditorDrawsHistogramColourBarAndCurve)
{
    TransferFunctionsDialog* editor = env.viewer->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    editor->show();
    editor->RenderEditor(); // the first frame builds the histogram and shows it
    auto* area = editor->findChild<QWidget*>(QStringLiteral("TransferWidget"));
    ASSERT_TRUE(area);
    const QImage image = apptest::readImage(*env.app.m_pDevice, *editor->EditorSwapChain());
    ASSERT_EQ(image.size(), QSize(650, 180));
    // The colour bar follows the Default preset's table at its middle row.
    const quint32 entry = editor->m_pColorTable[0][400];
    const QColor bar = image.pixelColor(400, 14);
    EXPECT_NEAR(bar.red(), int((entry >> 16) & 0xFF), 3);
    EXPECT_NEAR(bar.green(), int((entry >> 8) & 0xFF), 3);
    // Every inner opacity point has its green disc (the end ones lie half outside).
    const std::vector<TfOpacityPoint>& points = editor->m_presets[0].opacities;
    ASSERT_GE(points.size(), 3u);
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const TfOpacityPoint& q = points[k];
        const int x = std::min(649, std::max(0, int(q.cx)));
        const int y = std::min(179, std::max(0, int(q.cy) + 2)); // below the bar frame drawn last
        const QColor c = image.pixelColor(x, y);
        EXPECT_GT(c.green(), 150) << q.cx << " " << q.cy;
        EXPECT_LT(c.red(), 100) << q.cx;
    }
    // Below the opacity area stays black.
    EXPECT_EQ(qGray(image.pixel(300, 175)), 0);
    // Histogram bars stand where the study has values, visible also where the
    // Default colours are black or dark red.
    int expected = 0, shown = 0;
    for (int x = 0; x < 650; ++x) {
        const int count = editor->m_vecHistogramColumns[size_t(x)];
        if (count > editor->m_fHistogramMax * 0.05f) {
            ++expected;
            shown += qGray(image.pixel(x, 158)) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(expected, 0);
    EXPECT_GE(shown, expected * 9 / 10);
    editor->hide();
}

// The 3D cell's editor button shows the one editor beside the window, which
// the work space's refresh then redraws.
TEST_F(MprVolumeViewGl, EditorButtonShowsTheTransferEditor)
{
    TransferFunctionsDialog* editor = env.viewer->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(panel()->m_pTFButton);
    EXPECT_FALSE(editor->isVisible());
    panel()->m_pTFButton->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(env.app.m_bTFDialogOpen, 1);
    EXPECT_EQ(env.viewer->GetTransferFunctionsDialog(), editor);
    editor->close();
    EXPECT_EQ(env.app.m_bTFDialogOpen, 0);
}

// Dragging an opacity point down to transparent in the editor clears the 3D picture there.
TEST_F(MprVolumeViewGl, OpacityDragInTheEditorChangesTheVolume)
{
    MPRVolumeView* view = show();
    TransferFunctionsDialog* editor = env.viewer->GetTransferFunctionsDialog();
    ASSERT_TRUE(editor);
    editor->InitEditorDevice();
    editor->m_nCurPreset = env.app.m_nTFPreset;
    std::vector<TfOpacityPoint>& q = editor->m_presets[size_t(editor->m_nCurPreset)].opacities;
    ASSERT_GE(q.size(), 3u);
    const QImage before = frame(view);
    // Every inner point goes to the bottom row, one drag each.
    for (size_t k = 1; k + 1 < q.size(); ++k) {
        const QPoint at(int(q[k].cx), int(q[k].cy));
        editor->HandleMousePress(at);
        editor->HandleMouseMove(QPoint(at.x(), 170));
        editor->HandleMouseRelease(QPoint(at.x(), 170));
    }
    for (size_t k = 1; k + 1 < q.size(); ++k)
        EXPECT_EQ(q[k].cy, 161.0f) << k;
    EXPECT_EQ(editor->m_bModified, 1);
    const QImage after = frame(view);
    const QColor c0 = before.pixelColor(kSize / 2, kSize / 2), c1 = after.pixelColor(kSize / 2, kSize / 2);
    EXPECT_GT(c0.red(), c1.red() + 40);
}

// A placed fixture from the application's list is drawn lit; one with an empty mesh draws nothing.
TEST_F(MprVolumeViewGl, PlacedFixtureIsDrawn)
{
    MPRVolumeView* view = show();
    view->m_fVolumeOpacity = 0.7f; // the volume fully transparent: only the fixture shows
    const QImage empty = frame(view);
    FixtureObject f;
    f.m_bPlaced = 1;
    f.m_bSelected = 1;
    // Two triangles of a 2 cm square facing the eye, both windings.
    const MeshVertex quad[6] = {{-1, -1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1},
                                {-1, -1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {-1, 1, 0, 0, 0, -1}};
    f.m_vecMesh.assign(quad, quad + 6);
    FixtureObject hollow;
    hollow.m_bPlaced = 1;
    env.app.m_vecFixtures = {hollow};
    const QImage none = frame(view);
    env.app.m_vecFixtures = {f};
    const QImage drawn = frame(view);
    env.app.m_vecFixtures.clear();
    view->m_fVolumeOpacity = 1.0f;
    int changedNone = 0, changedDrawn = 0;
    for (int y = 0; y < kSize; y += 2)
        for (int x = 0; x < kSize; x += 2) {
            changedNone += none.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
            changedDrawn += std::abs(qGray(drawn.pixel(x, y)) - qGray(empty.pixel(x, y))) > 30 ? 1 : 0;
        }
    EXPECT_EQ(changedNone, 0);
    EXPECT_GT(changedDrawn, 100);
}

// A middle drag pans the 3D view: the head follows the pointer by the pixels
// dragged, and Escape brings it back.
TEST_F(MprVolumeViewGl, MiddleDragMovesTheVolumeByTheDraggedPixels)
{
    MPRVolumeView* view = show();
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, p, view->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    const QPoint from(150, 150), shift(36, 22);
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton); // the pointer enters
    const QImage before = frame(view);
    ASSERT_FALSE(before.isNull());
    mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    for (int i = 1; i <= 4; ++i)
        mouse(QEvent::MouseMove, from + shift * i / 4, Qt::NoButton, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, from + shift, Qt::MiddleButton, Qt::NoButton);
    const QImage after = frame(view);
    // Mean grey difference between the picture before and the one after
    // looked at d pixels on, over the middle of the view, clear of the glyph.
    // The slicing's fine stripes keep it above zero at the true shift.
    const auto difference = [&](const QImage& a, QPoint d) {
        double sum = 0;
        int n = 0;
        for (int y = 60; y < 220; y += 2)
            for (int x = 60; x < 220; x += 2) {
                sum += std::abs(qGray(a.pixel(x + d.x(), y + d.y())) - qGray(before.pixel(x, y)));
                ++n;
            }
        return sum / n;
    };
    const double still = difference(after, QPoint(0, 0)), moved = difference(after, shift);
    EXPECT_LT(moved, still / 2) << "the head moved with the pointer";
    // The dragged pixels match best, the head neither lagging nor running ahead.
    for (int dy = -4; dy <= 4; dy += 2)
        for (int dx = -4; dx <= 4; dx += 2)
            if (dx || dy) {
                EXPECT_LT(moved, difference(after, shift + QPoint(dx, dy))) << dx << "," << dy;
            }

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &esc);
    EXPECT_LT(difference(frame(view), QPoint(0, 0)), 0.5) << "Escape brings the volume back";
}

} // namespace
