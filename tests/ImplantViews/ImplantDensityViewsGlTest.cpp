// The implant model, density and sagittal views on a phantom of bone below
// air with a catalogue fixture, under Xvfb.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "App/AppTestSupport.h"
#include "App/StudyFixture.h"
#include "DB/Framework/ToothPlacement.h"
#include "Settings/ApplicationPathSetMgr.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSagitalView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Volume/PanoramaVolumeSteps.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Device.h"

using gfx::Vec3;
namespace D = ImplantDensity;

namespace {

void CopyCatalogue(const solvane::test::TempBase& base)
{
    const QString binary = qEnvironmentVariable("SOLVANE_BINARY_DIR");
    const QDir from(QDir(binary.isEmpty() ? QCoreApplication::applicationDirPath() + "/.." : binary).filePath("Data"));
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QLatin1String("SampleStudy")))
            continue;
        const QString target = QDir(base.filePath("Data")).filePath(from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
    ApplicationPathSetMgr::GetInstance()->InitBasePath();
}

// 64 x 64 x 96 voxels of 0.5 mm: bone of 700 HU in the lower 48 slices,
// air above. In world units the boundary is the plane z = 0.
constexpr double kBoneHu = 700, kAirHu = -1000;
solvane::test::PhantomSpec Phantom()
{
    solvane::test::PhantomSpec spec;
    spec.cols = spec.rows = 64;
    spec.slices = 96;
    spec.spacing[0] = spec.spacing[1] = spec.spacing[2] = 0.5;
    spec.intercept = -1024;
    spec.hu = [](int, int, int z) { return z < 48 ? kBoneHu : kAirHu; };
    return spec;
}

constexpr float kBone = float(kBoneHu + 1024), kAir = float(kAirHu + 1024);

class ImplantDensityViewsGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!env.deviceValid())
            GTEST_SKIP() << "no GL device";
        env.app.m_strEffectFolder = solvane::test::effectDir();
        ASSERT_TRUE(env.app.InitDirect3D(env.viewer.get()));
        ASSERT_EQ(env.app.LoadStudyPath(studytest::WriteSeries(root, "phantom", Phantom())), 1);
        ASSERT_FALSE(env.app.m_vecFixtureCatalog.empty());
        pano = env.viewer->GetPanoramaManager();
        panel = pano->GetPanoramaWidget();
        model = panel->GetImplantModelView();
        density = panel->GetImplantDensityView();
        sagittal = panel->GetImplantSagitalView();
        ASSERT_TRUE(model && density && sagittal);
        env.app.m_nWorkspace = 2;
        env.app.m_nFullScreenView = 0;
        for (QWidget* v : {static_cast<QWidget*>(model), static_cast<QWidget*>(density),
                           static_cast<QWidget*>(sagittal)}) {
            v->setParent(nullptr);
            v->resize(300, 300);
            v->show();
        }
        // Tooth 19 with the catalogue's first fixture, upright at the origin.
        pano->m_fixtureSetting = env.app.m_vecFixtureCatalog.front();
        ASSERT_TRUE(ToothPlacement::Place(*pano, env.app, 15, false));
        FixtureObject& f = fixture();
        ASSERT_TRUE(PanoVolume::PlaceFixture(f, Vec3(), Vec3(), env.app.m_nSelectedFixture));
        const float s = 2.0f;
        f.m_vGuideQuad[2] = {Vec3(0, -2 * s, s), Vec3(0, 2 * s, s), Vec3(0, 2 * s, -s), Vec3(0, -2 * s, -s)};
        f.m_bSelected = 1;
        f.m_bHighlighted = 1;
        height = pano->GetImplantHeight(env.app.m_nSelectedFixture);
        ASSERT_GT(height, 0.5f);
    }
    void TearDown() override { ApplicationPathSetMgr::GetInstance()->InitBasePath(); }
    FixtureObject& fixture() { return env.app.m_vecFixtures.at(size_t(env.app.m_nSelectedFixture)); }
    QImage Frame(ImplantPerspectiveView* v)
    {
        v->RenderScene();
        return v->SwapChain() ? apptest::readImage(*env.app.m_pDevice, *v->SwapChain()) : QImage();
    }
    // Mean colour of a 5 x 5 block.
    static QColor Block(const QImage& im, int x, int y)
    {
        int r = 0, g = 0, b = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb c = im.pixel(x + dx, y + dy);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
        return QColor(r / 25, g / 25, b / 25);
    }
    void SetPose(const gfx::Matrix& rotation, const Vec3& position)
    {
        FixtureObject& f = fixture();
        f.m_matRotation = rotation;
        f.m_vAxisX = gfx::Vec3TransformNormal(Vec3(1, 0, 0), rotation);
        f.m_vAxisY = gfx::Vec3TransformNormal(Vec3(0, 1, 0), rotation);
        f.m_vAxisZ = gfx::Vec3TransformNormal(Vec3(0, 0, 1), rotation);
        f.m_vPosition = position;
    }

    studytest::StudyEnv env{gfx::Device::Mode::Gl, CopyCatalogue};
    QTemporaryDir root;
    PanoramaManager* pano = nullptr;
    PanoramaWidget* panel = nullptr;
    ImplantModelView* model = nullptr;
    ImplantDensityView* density = nullptr;
    ImplantSagitalView* sagittal = nullptr;
    float height = 0;
};

} // namespace

// Upright at the boundary: the upper rings sample air, the lower bone, and
// the cylinder shows blue above and red-orange below.
TEST_F(ImplantDensityViewsGl, CylinderColouredByTheBoneAroundTheFixture)
{
    ASSERT_TRUE(model->BuildDensityCylinder());
    ASSERT_TRUE(model->DensityTexture() && model->DensityVertexBuffer() && model->DensityIndexBuffer());
    for (int a = 0; a < D::kAngles; ++a) {
        EXPECT_FLOAT_EQ(model->m_texels[size_t(a)], kAir);                        // ring 0, z = +H / 2
        EXPECT_FLOAT_EQ(model->m_texels[size_t(19 * D::kAngles + a)], kBone);     // ring 19, z = -H / 2
    }
    // The texture holds what was sampled, row r at ring r.
    gfx::LockedRect locked;
    ASSERT_TRUE(model->DensityTexture()->lockRect(&locked, gfx::LOCK_READONLY));
    for (int r = 0; r < D::kRings; ++r)
        for (int a = 0; a < D::kAngles; ++a)
            EXPECT_EQ(reinterpret_cast<const float*>(static_cast<const char*>(locked.bits) + r * locked.pitch)[a],
                      model->m_texels[size_t(r * D::kAngles + a)]);
    model->DensityTexture()->unlockRect();

    const QImage im = Frame(model);
    ASSERT_FALSE(im.isNull());
    // Half the cylinder's height is 0.5 H at 3 units with a 45 degree field: ±0.4 H of the half-height.
    const int half = int(150 * 0.5f * height / (3.0f * std::tan(0.3926991f)));
    const int x = 150 + 3 * half / 10; // beside the fixture, on the cylinder's front
    const QColor top = Block(im, x, 150 - half / 2), bottom = Block(im, x, 150 + half / 2);
    EXPECT_GT(top.blue(), top.red() + 40) << top.name().toStdString();
    EXPECT_GT(bottom.red(), bottom.blue() + 40) << bottom.name().toStdString();
}

// The class scale: a fixture in bone of 700 HU is D3 with its bar; one in
// air D4; a fixture without mesh has no mean, no class and no bar. The
// screen shows the class by the bar's height and the colour of its label.
TEST_F(ImplantDensityViewsGl, ClassScaleFollowsTheMeanInHounsfieldUnits)
{
    struct Case { const char* name; Vec3 position; bool emptyMesh; int cls; };
    // The whole mesh on one side of the boundary, inside the volume.
    const FixtureObject& f0 = fixture();
    const float far = std::max(std::abs(f0.m_vBoundsMin.z), std::abs(f0.m_vBoundsMax.z)) + 0.05f;
    ASSERT_LT(far + std::max(std::abs(f0.m_vBoundsMin.z), std::abs(f0.m_vBoundsMax.z)), 2.4f);
    const Case cases[] = {
        {"in bone", Vec3(0, 0, -far), false, 3},
        {"in air", Vec3(0, 0, far), false, 4},
        {"no mesh", Vec3(0, 0, -far), true, -1},
    };
    const std::vector<MeshVertex> mesh = fixture().m_vecMesh;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetPose(gfx::MatrixIdentity(), k.position);
        fixture().m_vecMesh = k.emptyMesh ? std::vector<MeshVertex>() : mesh;
        model->BuildDensityCylinder();
        if (k.cls < 0)
            EXPECT_FALSE(density->m_fDensityMean);
        else
            EXPECT_FLOAT_EQ(*density->m_fDensityMean, k.cls == 3 ? kBone : kAir);
        QImage im = Frame(model);
        if (qEnvironmentVariableIsSet("SOLVANE_KEEP_FRAMES"))
            im.save(QString("/tmp/density26-class-%1.png").arg(k.cls));
        EXPECT_EQ(model->m_nDensityClass, k.cls);
        // The bar darkens its column (x 0.80..0.82) from the foot of the
        // scale up to its class's height: D4 to -0.48, D3 to -0.06; without
        // a class the column is the band's all the way up.
        const auto px = [&](float nx, float ny) { return QColor(im.pixel(int((nx + 1) * 150), int((1 - ny) * 150))); };
        const float top = k.cls == 3 ? -0.06f : k.cls == 4 ? -0.48f : -1.0f;
        for (float ny : {-0.7f, -0.3f, 0.15f, 0.55f}) { // in D4, D3, D2, D1
            SCOPED_TRACE(ny);
            const QColor bar = px(0.81f, ny), band = px(0.78f, ny);
            if (ny < top)
                EXPECT_LT(bar.value() + 20, band.value());
            else
                EXPECT_EQ(bar.name().toStdString(), band.name().toStdString());
        }
        // Only the current class's label is in its band's colour; the others
        // are drawn pale, so no label is coloured without a class.
        struct Label { int cls; float top; QColor colour; };
        const Label labels[] = {{1, 0.116f, QColor(0, 0, 255)}, {2, 0.324f, QColor(0, 180, 100)},
                                {3, 0.53f, QColor(255, 175, 0)}, {4, 0.736f, QColor(220, 0, 0)}};
        for (const Label& l : labels) {
            SCOPED_TRACE(l.cls);
            // Left of the band's outline (0.878 of the width), below its top.
            const int x0 = int(0.878f * 300 - 32), y0 = int((l.top + 0.058f) * 300);
            int coloured = 0;
            for (int y = y0; y < y0 + 30; ++y)
                for (int x = x0; x < x0 + 26; ++x) {
                    const QColor c(im.pixel(x, y));
                    coloured += std::abs(c.red() - l.colour.red()) + std::abs(c.green() - l.colour.green())
                                    + std::abs(c.blue() - l.colour.blue())
                                < 90;
                }
            if (l.cls == k.cls)
                EXPECT_GT(coloured, 10) << "the current class's label is in its colour";
            else
                EXPECT_EQ(coloured, 0) << "another class's label is pale";
        }
    }
    fixture().m_vecMesh = mesh;
}

// Before any build (a view made before the first fixture, or a device reset
// without one) a re-sampling makes the texture and buffers instead of
// touching missing ones; no mean exists before the first computation.
TEST_F(ImplantDensityViewsGl, ResamplingBeforeAnyBuildBuilds)
{
    const int selected = env.app.m_nSelectedFixture;
    env.app.m_nSelectedFixture = -1;
    model->InitDevice(); // releases everything; the build finds no fixture
    EXPECT_FALSE(model->DensityTexture());
    EXPECT_FALSE(model->UpdateDensityTextureMoving());
    ImplantDensityView fresh;
    EXPECT_FALSE(fresh.m_fDensityMean);
    env.app.m_nSelectedFixture = selected;
    fixture().m_densityCylinder = {}; // never built for this fixture either
    EXPECT_TRUE(model->UpdateDensityTextureMoving());
    ASSERT_TRUE(model->DensityTexture() && model->DensityVertexBuffer() && model->DensityIndexBuffer());
    EXPECT_FLOAT_EQ(fixture().m_densityCylinder[D::kPoints - 1].v, 1.0f);
    EXPECT_FLOAT_EQ(model->m_texels[0], kAir);
}

// Re-samplings read the pose from the fixture: the three give the same
// samples, each resets the camera, and a turn in the sagittal view turns
// the fixture and re-colours the cylinder.
TEST_F(ImplantDensityViewsGl, ResamplingFollowsThePoseAndResetsTheCamera)
{
    ASSERT_TRUE(model->BuildDensityCylinder());
    SetPose(gfx::MatrixRotationX(3.14159265f), Vec3());
    model->m_camera.RotateView(1, 0.7f);
    model->UpdateDensityTexture();
    const D::Texels plain = model->m_texels;
    EXPECT_FLOAT_EQ(plain[0], kBone); // turned over: ring 0 now below
    EXPECT_FLOAT_EQ(plain[19 * D::kAngles], kAir);
    for (int form = 0; form < 2; ++form) {
        model->m_texels = {};
        model->m_camera.RotateView(2, 0.4f);
        EXPECT_TRUE(form == 0 ? model->UpdateDensityTextureRotating() : model->UpdateDensityTextureMoving(Vec3(1, 2, 3)));
        EXPECT_EQ(model->m_texels, plain) << form;
        EXPECT_EQ(model->m_camera.m_vEye, Vec3(0, 3, 0));
        EXPECT_EQ(model->m_camera.m_matRotation, gfx::MatrixIdentity());
    }

    // Back upright, then a ring drag in the sagittal view turns it by half a turn.
    SetPose(gfx::MatrixIdentity(), Vec3());
    model->UpdateDensityTexture();
    EXPECT_FLOAT_EQ(model->m_texels[0], kAir);
    sagittal->RenderScene();
    sagittal->m_bRotatingFixture = 1;
    sagittal->m_fTransAngle[0] = sagittal->m_fTransAngle[1] = 360.0f; // grabbed at entry 0, on +y
    // Entry 180 lies on -y: the half turn about x.
    const QPointF opposite = sagittal->m_camera.WorldToScreen(Vec3(0, -1.2f, 0), nullptr);
    sagittal->RotateFixtureByDrag(opposite.toPoint());
    EXPECT_LT(gfx::Vec3Length(fixture().m_vAxisZ - Vec3(0, 0, -1)), 1e-3f);
    EXPECT_FLOAT_EQ(model->m_texels[0], kBone);
    EXPECT_FLOAT_EQ(model->m_texels[19 * D::kAngles], kAir);
}

// A left drag across the middle turns the model; the press and release
// frame it.
TEST_F(ImplantDensityViewsGl, DragTurnsTheModel)
{
    ASSERT_TRUE(model->BuildDensityCylinder());
    const QImage before = Frame(model);
    const auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(t, p, model->mapToGlobal(p), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(model, &e);
    };
    send(QEvent::MouseMove, {150, 150}, Qt::NoButton, Qt::NoButton); // hover
    send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {225, 150}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {225, 150}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(model->m_bDragging, 0);
    EXPECT_NE(model->m_camera.m_matRotation, gfx::MatrixIdentity());
    const QImage after = Frame(model);
    EXPECT_NE(before, after);
    EXPECT_EQ(env.app.m_nActiveView, 6);
}

// Upright with its catalogue lines; without a selection only the background.
TEST_F(ImplantDensityViewsGl, DensityViewShowsTheFixtureUprightWithItsInfo)
{
    const auto lit = [](const QImage& im, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(im.pixel(x, y)) > 150 ? 1 : 0;
        return n;
    };
    const QRect info(10, 30, 110, 95);
    QImage im = Frame(density);
    ASSERT_FALSE(im.isNull());
    EXPECT_GT(lit(im, info), 50);
    // The orange fixture stands in the middle, taller than wide.
    int rows = 0, cols = 0;
    for (int y = 0; y < 300; ++y)
        rows += qRed(im.pixel(150, y)) > 120 && qBlue(im.pixel(150, y)) < 80 ? 1 : 0;
    for (int x = 130; x < 300; ++x)
        cols += qRed(im.pixel(x, 150)) > 120 && qBlue(im.pixel(x, 150)) < 80 ? 1 : 0;
    EXPECT_GT(rows, 30);
    EXPECT_GT(rows, cols);

    const int selected = env.app.m_nSelectedFixture;
    env.app.m_nSelectedFixture = -1;
    im = Frame(density);
    EXPECT_EQ(lit(im, info), 0);
    EXPECT_EQ(im.pixel(150, 150), im.pixel(5, 5)); // flat background
    env.app.m_nSelectedFixture = selected;
}

// Its double click maximises it under its own id, and the next restores.
TEST_F(ImplantDensityViewsGl, DoubleClickTogglesItsOwnFullScreen)
{
    const auto dbl = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, {50, 50}, density->mapToGlobal(QPoint(50, 50)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(density, &e);
    };
    env.app.m_nActiveView = 7; // the sagittal view was used last
    dbl();
    EXPECT_EQ(env.app.m_nActiveView, ImplantDensityView::kActiveViewKind);
    EXPECT_EQ(env.app.m_nFullScreenView, 11);
    EXPECT_FALSE(Frame(density).isNull()); // its render accepts id 11
    dbl();
    EXPECT_EQ(env.app.m_nFullScreenView, 0);
}

// The sagittal slab: bone below, air above, the fixture's yellow dashed
// axis down the middle.
TEST_F(ImplantDensityViewsGl, SagittalSlabAlongTheFixture)
{
    sagittal->RenderScene();
    ASSERT_TRUE(sagittal->SwapChain());
    const QImage im = apptest::readImage(*env.app.m_pDevice, *sagittal->SwapChain());
    ASSERT_FALSE(im.isNull());
    // 4 units high: the bone boundary (z = 0) crosses the middle row.
    EXPECT_GT(qGray(im.pixel(40, 220)), qGray(im.pixel(40, 80)) + 40);
    int yellow = 0, gaps = 0;
    bool wasYellow = false;
    for (int y = 10; y < 290; ++y) {
        const QRgb c = im.pixel(150, y);
        const bool isYellow = qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
        yellow += isYellow ? 1 : 0;
        gaps += wasYellow && !isYellow ? 1 : 0;
        wasYellow = isYellow;
    }
    EXPECT_GT(yellow, 40);
    EXPECT_GT(gaps, 5); // dashed
}

// The implant arrangement gives the view a narrow cell (about 195 x 340 on a
// full-HD screen), where the info block in its usual top-left place ran over
// the fixture's top: it moves above or beside the fixture, and stays where it
// was where the view has room for both. In the cell of a 1366 x 768 screen
// (136 x 236) no place beside the fixture is left: the block keeps its own
// and the fixture shows below it.
TEST_F(ImplantDensityViewsGl, InfoBlockKeepsClearOfTheFixture)
{
    // Orange fixture pixels; the text is light cyan, so blue tells it apart.
    const auto isFixture = [](QRgb c) { return qRed(c) > 120 && qBlue(c) < 80; };
    const auto isText = [](QRgb c) { return qBlue(c) > 150 && qGreen(c) > 150; };
    enum Place { Usual, Above, Beside, Below };
    struct Case
    {
        QSize size;
        Place place;
    };
    QRect usualText;
    for (const Case& c : {Case{{300, 300}, Usual}, Case{{195, 340}, Above}, Case{{240, 220}, Beside},
                         Case{{136, 236}, Below}}) {
        SCOPED_TRACE(c.size.width());
        density->resize(c.size);
        const QImage im = Frame(density);
        ASSERT_EQ(im.size(), c.size);
        QRect fixture, text;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                if (isFixture(im.pixel(x, y)))
                    fixture |= QRect(x, y, 1, 1);
                if (isText(im.pixel(x, y)))
                    text |= QRect(x, y, 1, 1);
            }
        ASSERT_GT(fixture.height(), 30);
        ASSERT_GT(text.height(), 60) << "six lines of text";
        EXPECT_FALSE(text.intersects(fixture)) << "text " << text.top() << ".." << text.bottom() << ", fixture "
                                               << fixture.top() << ".." << fixture.bottom();
        switch (c.place) {
        case Usual:
            usualText = text;
            EXPECT_LT(text.top(), 40);
            EXPECT_LT(text.left(), 15);
            break;
        case Above:
            EXPECT_LT(text.bottom(), fixture.top());
            EXPECT_LT(text.top(), usualText.top());
            break;
        case Beside:
            EXPECT_GT(text.left(), fixture.right());
            break;
        case Below:
            EXPECT_EQ(text.topLeft(), usualText.topLeft());
            EXPECT_GT(fixture.top(), text.bottom());
            EXPECT_LT(fixture.bottom(), c.size.height() - 2);
            break;
        }
    }
}

// The white hover frame and the green capture frame run one pixel inside
// every edge, in the two perspective views as in the slice view beside them.
TEST_F(ImplantDensityViewsGl, HoverAndCaptureFramesSitOnePixelInsideEveryEdge)
{
    const auto render = [this](QWidget* v) {
        if (auto* p = qobject_cast<ImplantPerspectiveView*>(v))
            return Frame(p);
        sagittal->RenderScene();
        return apptest::readImage(*env.app.m_pDevice, *sagittal->SwapChain());
    };
    const auto mark = [this](QWidget* v, bool hover, bool capture) {
        if (auto* p = qobject_cast<ImplantPerspectiveView*>(v)) {
            p->m_bHover = hover;
            p->m_bCaptureTarget = capture;
        } else {
            sagittal->m_bHovered = hover;
            sagittal->m_bCaptureTarget = capture;
        }
    };
    const struct { bool hover, capture; QRgb colour; } cases[] = {
        {true, false, 0xFFFFFFFF}, {false, true, 0xFF00FF00}, {true, true, 0xFF00FF00}};
    for (QWidget* v : {static_cast<QWidget*>(model), static_cast<QWidget*>(density),
                       static_cast<QWidget*>(sagittal)}) {
        for (const auto& c : cases) {
            // The section's bone shows white at its edge: only the green frame tells there.
            if (v == sagittal && c.colour == 0xFFFFFFFF)
                continue;
            SCOPED_TRACE(std::string(v->metaObject()->className()) + (c.hover ? " hovered" : "")
                         + (c.capture ? " capture" : ""));
            mark(v, c.hover, c.capture);
            const QImage im = render(v);
            ASSERT_FALSE(im.isNull());
            const apptest::FrameLines f = apptest::frameLines(im, c.colour);
            EXPECT_EQ(f.left, std::vector<int>{1});
            EXPECT_EQ(f.right, std::vector<int>{im.width() - 2});
            EXPECT_EQ(f.top, std::vector<int>{1});
            EXPECT_EQ(f.bottom, std::vector<int>{im.height() - 2});
        }
        mark(v, false, false);
        const apptest::FrameLines none = apptest::frameLines(render(v), 0xFF00FF00);
        EXPECT_TRUE(none.left.empty() && none.right.empty()) << v->metaObject()->className();
    }
}
