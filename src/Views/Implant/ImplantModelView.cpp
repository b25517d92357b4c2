/*
 * Shows the selected fixture inside a cylinder textured with the density around it, beside a scale
 * of the four bone classes, and lets a left drag turn the model. BuildDensityCylinder makes the
 * buffers and points, SampleInto fills them from the volume, and FinishUpdate renews the density
 * view's mean and resets the camera; ResampleSelected takes the shorter way when the cylinder
 * already exists. RenderScene then sets the matrices, draws, and grades that mean just before the
 * scale needs it. The camera keeps its eye and axes fixed during a drag and gathers the turning in
 * one rotation matrix.
 */
#include "Views/Implant/ImplantModelView.h"

#include <QMouseEvent>

#include <cmath>
#include <cstring>

#include "DB/Framework/ImplantObject.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Implant/ImplantDensityView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Matrix;
using gfx::Vec3;
using gfx::Vec4;
namespace D = ImplantDensity;

// ---------------------------------------------------------------- camera

ImplantModelCamera::ImplantModelCamera()
{
    // The starting up vector just has to be not parallel to the view direction: right is taken
    // from the two, and up is then rebuilt at right angles to both.
    m_vDir = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vDir));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vDir, m_vRight));
    m_matRotation = gfx::MatrixIdentity();
}

void ImplantModelCamera::Reset(const Vec3& pivot)
{
    m_vTarget = pivot;
    m_vDir = Vec3(0, -1, 0);
    m_vRight = Vec3(1, 0, 0);
    m_vUp = Vec3(0, 0, 1);
    m_matRotation = gfx::MatrixIdentity();
    // The eye is an offset from the pivot, not a point in model space, because World moves the
    // pivot to the origin first.
    m_vEye = Vec3(0, 3, 0);
}

Matrix ImplantModelCamera::World() const
{
    // The order matters: pivot to the origin, turn, then step back by the eye. The pivot thus ends
    // at (0, -3, 0) after a reset whatever the rotation; with the last two swapped the model would
    // swing around the eye instead of turning in place.
    return gfx::MatrixTranslation(-m_vTarget.x, -m_vTarget.y, -m_vTarget.z) * m_matRotation
           * gfx::MatrixTranslation(-m_vEye.x, -m_vEye.y, -m_vEye.z);
}

Matrix ImplantModelCamera::View() const
{
    // Rotation only, with the axes as columns for row vectors; the translation by the eye is part
    // of World.
    Matrix v = gfx::MatrixIdentity();
    const Vec3 cols[3] = {m_vRight, m_vUp, m_vDir};
    for (int c = 0; c < 3; ++c) {
        v.m[0][c] = cols[c].x;
        v.m[1][c] = cols[c].y;
        v.m[2][c] = cols[c].z;
    }
    return v;
}

Vec3 ImplantModelCamera::Light() const
{
    // Undoing the rotation expresses the eye in the model's unturned axes, so the light stays on
    // the viewer's side while the model turns. Should the inverse fail, the eye is used as it is.
    Matrix inv;
    if (!gfx::MatrixInverse(&inv, nullptr, m_matRotation))
        inv = gfx::MatrixIdentity();
    return gfx::Vec3TransformCoord(m_vEye, inv);
}

void ImplantModelCamera::RotateView(int axis, float angle)
{
    const Matrix v = View();
    // Axis 1 is the view's up, 2 its right, and any other value its direction, taken from the
    // matching column of View.
    const int column = axis == 1 ? 1 : axis == 2 ? 0 : 2;
    const Vec3 a(v.m[0][column], v.m[1][column], v.m[2][column]);
    // Multiplying on the right applies the new turn after those gathered so far, so it goes about
    // the screen's axis and not about one that has turned with the model.
    m_matRotation = m_matRotation * gfx::MatrixRotationAxis(a, angle);
}

void ImplantModelCamera::DragRotate(QPoint anchor, QPoint p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const float fy = float(p.y() - anchor.y()) / float(height);
    const float fx = float(p.x() - anchor.x()) / float(width);
    const float ax = float(anchor.x());
    // The anchor picks the motion: in a view 400 wide, a step starting between x = 40 and x = 360
    // turns about up and right, and one nearer an edge rolls the picture. Angles are radians, so
    // 40 pixels across turn it by 3 x 40 / 400 = 0.3.
    if (ax > 0.1f * float(width) && ax < 0.9f * float(width)) {
        RotateView(1, -3.0f * fx);
        RotateView(2, -3.0f * fy);
    } else if (ax > 0.9f * float(width)) {
        RotateView(3, -3.0f * fy);
    } else if (ax < 0.1f * float(width)) {
        // The sign is opposite to the right edge's, so moving up on the left rolls the same way as
        // moving down on the right.
        RotateView(3, 3.0f * fy);
    }
}

// ---------------------------------------------------------------- view

ImplantModelView::ImplantModelView(QWidget* parent)
    : ImplantPerspectiveView(parent, 10)
{
    setObjectName(QStringLiteral("ImplantModelView"));
    // PictureBox multiplies by the world and view matrices, so they need a defined value even
    // before the first frame sets them.
    m_matWorld = m_matView = m_matProj = gfx::MatrixIdentity();
    m_colorScale.BuildScales();
    // The base constructor could not reach this override by a virtual call, so the set-up that
    // includes the cylinder runs here.
    InitDevice();
}

ImplantModelView::~ImplantModelView() = default;

std::vector<ImplantPerspectiveView::FontSpec> ImplantModelView::FontSpecs() const
{
    return {{-13, 70}, {-13, 140}, {-13, 100}, {-20, 100}};
}

ImplantDensityView* ImplantModelView::DensityView() const
{
    // A density view set on this object wins over the panel's; the result can still be null, and
    // callers test for it.
    if (m_pDensityView)
        return m_pDensityView;
    PanoramaWidget* w = Panel();
    return w ? w->GetImplantDensityView() : nullptr;
}

void ImplantModelView::InitDevice()
{
    // Dropped before the base class sets up the device, so nothing made from an earlier one is
    // still held. Without a selected fixture they stay empty, and ResampleSelected builds them
    // later.
    m_pDensityTexture.reset();
    m_pDensityIB.reset();
    m_pDensityVB.reset();
    ImplantPerspectiveView::InitDevice();
    BuildDensityCylinder();
    m_colorScale.CreateTextures();
}

bool ImplantModelView::BuildDensityCylinder()
{
    solvaneApp* app = GetApp();
    FixtureObject* f = SelectedFixture();
    gfx::Device* dev = Device();
    if (!f || !app)
        return false;
    m_pDensityTexture.reset();
    m_pDensityIB.reset();
    m_pDensityVB.reset();
    // Without a device the points, the samples and the mean are still worked out and the result is
    // true; false means no application or no selected fixture.
    if (dev) {
        // One texel per cylinder point: 37 angles across, 20 rings down, a 32-bit float each.
        m_pDensityTexture = dev->createTexture(D::kAngles, D::kRings, gfx::FMT_R32F);
        m_pDensityIB = dev->createIndexBuffer(D::kIndexCount * 4, gfx::FMT_INDEX32);
        m_pDensityVB = dev->createVertexBuffer(D::kPoints * int(sizeof(DensityVertex)));
    }
    if (m_pDensityIB) {
        void* out = nullptr;
        if (m_pDensityIB->lock(0, 0, &out, 0) && out) {
            std::memcpy(out, D::CylinderIndices().data(), sizeof(D::Indices));
            m_pDensityIB->unlock();
        }
    }
    const PanoramaManager* m = Manager();
    const float height = m ? m->GetImplantHeight(app->m_nSelectedFixture) : 0.0f;
    // The points must be in the fixture before SampleInto, which copies them to the vertex buffer
    // and samples at them.
    D::BuildFixtureCylinder(*f, height);
    SampleInto(*f);
    FinishUpdate();
    return true;
}

void ImplantModelView::SampleInto(const FixtureObject& f)
{
    static_assert(sizeof(DensityVertex) == 20, "the cylinder's vertex layout is XYZ|TEX1");
    if (m_pDensityVB) {
        void* out = nullptr;
        if (m_pDensityVB->lock(0, 0, &out, 0) && out) {
            std::memcpy(out, f.m_densityCylinder.data(), sizeof(D::Points));
            m_pDensityVB->unlock();
        }
    }
    // The vertex buffer keeps model coordinates; the world matrix is applied for the lookup alone,
    // so a moved fixture changes the values but not the drawn shape.
    D::SampleCylinder(m_texels, f.m_densityCylinder, f.GetWorldMatrix(), D::VoxelSource::FromApp());
    if (!m_pDensityTexture)
        return;
    gfx::LockedRect locked;
    if (!m_pDensityTexture->lockRect(&locked, 0) || !locked.bits)
        return;
    // Row by row, because the texture's pitch may exceed the 37 x 4 = 148 bytes of one ring.
    for (int row = 0; row < D::kRings; ++row)
        std::memcpy(static_cast<char*>(locked.bits) + size_t(row) * size_t(locked.pitch),
                    m_texels.data() + size_t(row * D::kAngles), size_t(D::kAngles) * sizeof(float));
    m_pDensityTexture->unlockRect();
}

void ImplantModelView::FinishUpdate()
{
    if (ImplantDensityView* d = DensityView())
        d->ComputeDensityStatistics();
    // Any turning done by the user is lost here, after a build as well as after a re-sampling.
    ResetCamera();
}

void ImplantModelView::ResampleSelected()
{
    const FixtureObject* f = SelectedFixture();
    if (!f)
        return;
    // A re-sampling never touches objects that were not made: a fixture whose
    // cylinder was never built (its last ring is at v = 1 once built), or a
    // view without its texture and buffers, gets the whole build instead.
    const bool built = f->m_densityCylinder[D::kPoints - 1].v == 1.0f;
    if (!built || !m_pDensityTexture || !m_pDensityVB || !m_pDensityIB) {
        BuildDensityCylinder();
        return;
    }
    // The points are kept as they are and only their values are read again. A new body diameter or
    // implant height therefore needs BuildDensityCylinder.
    SampleInto(*f);
    FinishUpdate();
}

void ImplantModelView::UpdateDensityTexture()
{
    ResampleSelected();
}

// The pose passed in is not used: sampling reads the fixture's own world matrix, so the new pose
// has to be stored there before this call. The same holds for the position given to
// UpdateDensityTextureMoving.
bool ImplantModelView::UpdateDensityTextureRotating(const FixturePose&)
{
    if (!SelectedFixture())
        return false;
    ResampleSelected();
    return true;
}

bool ImplantModelView::UpdateDensityTextureMoving(const Vec3&)
{
    if (!SelectedFixture())
        return false;
    ResampleSelected();
    return true;
}

void ImplantModelView::ResetCamera()
{
    const solvaneApp* app = GetApp();
    if (!app || app->m_vecFixtures.empty())
        return;
    // The model's origin is the pivot of every placed fixture.
    m_camera.Reset(Vec3());
}

void ImplantModelView::RenderScene()
{
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    if (!BeginFrame(0xFF000000))
        return;
    SetEffectMatrices();
    DrawBackground(3);
    DrawBorder();
    DrawFixtureMesh();
    DrawDensityCylinder();
    // Before the scale, whose highlighted label and level bar both depend on the class set here.
    UpdateDensityClass();
    DrawBoneClassBar();
    DrawFixtureInfoLines(0, gfx::DT_VCENTER);
    EndFrame();
}

void ImplantModelView::SetEffectMatrices()
{
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!dev || !fx)
        return;
    dev->setRenderState(gfx::RS_LIGHTING, 0);
    dev->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    // The mesh needs its hidden faces removed and the cylinder's far side
    // must stay behind it.
    dev->setRenderState(gfx::RS_ZENABLE, 1);
    dev->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    dev->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    dev->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    fx->setFloatArray("vecEye", &m_camera.m_vEye.x, 3);
    fx->setFloat("fTotalTexWidth", 255.0f);
    fx->setFloat("fTotalTexHeight", 255.0f);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    const Vec3 light = m_camera.Light();
    fx->setFloatArray("vecLight", &light.x, 3);
    // World and view are stored before room is made for the text, since PictureBox projects with
    // these members and would otherwise measure the previous frame's camera.
    m_matWorld = m_camera.World();
    m_matView = m_camera.View();
    MakeRoomForInfoBlock(0, gfx::DT_VCENTER);
    m_matProj = FittedProjection(CameraProjection());
    fx->setMatrix("matWorld", m_matWorld);
    fx->setMatrix("matView", m_matView);
    fx->setMatrix("matProj", m_matProj);
}

void ImplantModelView::DrawFixtureMesh()
{
    const FixtureObject* f = SelectedFixture();
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!f || !f->m_bPlaced || !dev || !fx)
        return;
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL);
    fx->setTechnique(QStringLiteral("Mesh"));
    fx->setVector("LineColor", Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // Replaces the eye that SetEffectMatrices passed, and stays in the effect until the next frame
    // sets it again.
    fx->setVector("vecEye", Vec4(1, 1, 1, 1));
    fx->begin(nullptr, 0);
    fx->beginPass(3);
    if (f->m_vecMesh.size() >= 3)
        dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(f->m_vecMesh.size() / 3), f->m_vecMesh.data(),
                             int(sizeof(MeshVertex)));
    fx->endPass();
    fx->end();
}

void ImplantModelView::DrawDensityCylinder()
{
    const FixtureObject* f = SelectedFixture();
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!f || !f->m_bPlaced || !dev || !fx || !m_pDensityTexture || !m_pDensityVB || !m_pDensityIB)
        return;
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_TEX1);
    dev->setIndices(m_pDensityIB.get());
    fx->setTexture("TexColor", m_pDensityTexture.get());
    fx->setTexture("TexLegend", m_colorScale.GetTexture());
    // The texels are HU + 1024; in that unit 2500 is 1476 HU, and the -1024 of a point outside the
    // volume lies below -1000.
    fx->setFloat("fSylinderMin", -1000.0f);
    fx->setFloat("fSylinderMax", 2500.0f);
    fx->setTechnique(QStringLiteral("Mesh"));
    fx->begin(nullptr, 0);
    fx->beginPass(6);
    dev->setStreamSource(0, m_pDensityVB.get(), 0, int(sizeof(DensityVertex)));
    // Draws 19 x 37 x 2 = 1406 triangles, or 4218 of the 4440 indices; the rest belong to the last
    // ring, which has no ring below it to join.
    dev->drawIndexedPrimitive(gfx::PT_TRIANGLELIST, 0, 0, D::kPoints, 0, D::kDrawnTriangles);
    fx->endPass();
    fx->end();
    // Unbinding leaves the device without a reference to buffers that a later build replaces.
    dev->setStreamSource(0, nullptr, 0, 0);
    dev->setIndices(nullptr);
}

void ImplantModelView::UpdateDensityClass()
{
    const solvaneApp* app = GetApp();
    if (!app || app->m_vecFixtures.empty())
        return;
    const ImplantDensityView* d = DensityView();
    // Without a density view or a mean the class is -1, which highlights no label and draws no
    // level bar.
    m_nDensityClass = D::DensityClass(d ? d->m_fDensityMean : std::nullopt);
}

void ImplantModelView::DrawQuad(float x0, float ya, float x1, float yb, const Vec4& colour)
{
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!dev || !fx)
        return;
    // The two y values may come in either order, as the D1 band's do: that reverses the winding,
    // which does not matter with culling off.
    const Vec3 corners[4] = {{x0, ya, 0}, {x0, yb, 0}, {x1, yb, 0}, {x1, ya, 0}};
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique(QStringLiteral("Mesh"));
    fx->setVector("LineColor", colour);
    fx->begin(nullptr, 0);
    fx->beginPass(5);
    dev->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, corners, int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
}

void ImplantModelView::DrawBoneClassBar()
{
    // The same band in two measures: ya and yb run from -1 at the bottom to 1 at the top for
    // DrawQuad, top and bottom are fractions from the upper edge for the pen. They are tied by y =
    // 1 - 2 x fraction, so 0.53 matches -0.06; move both together.
    struct Band
    {
        const char* label;
        float ya, yb;
        Vec4 colour;
        gfx::Color current;
        float top, bottom; // outline, in fractions of the height
        int cls;
    };
    static const Band kBands[4] = {
        {QT_TR_NOOP("D4"), -0.88f, -0.47f, {0.6f, 0.3f, 0.3f, 0.75f}, 0xFFDC0000, 0.736f, 0.942f, 4},
        {QT_TR_NOOP("D3"), -0.47f, -0.06f, {1.0f, 0.75f, 0.0f, 0.75f}, 0xFFFFAF00, 0.53f, 0.736f, 3},
        {QT_TR_NOOP("D2"), -0.06f, 0.35f, {0.0f, 0.6f, 0.35f, 0.75f}, 0xFF00B464, 0.324f, 0.53f, 2},
        {QT_TR_NOOP("D1"), 0.76f, 0.35f, {0.0f, 0.0f, 0.75f, 0.75f}, 0xFF0000FF, 0.116f, 0.324f, 1},
    };
    for (const Band& b : kBands)
        DrawQuad(0.758f, b.ya, 0.858f, b.yb, b.colour);

    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    gfx::LineDrawer* pen = m_frame.Line();
    if (pen) {
        pen->setWidth(1.0f);
        pen->setPattern(0xFFFFFFFF);
        pen->setAntialias(false);
    }
    for (int i = 3; i >= 0; --i) { // D1 to D4
        const Band& b = kBands[i];
        // The outline's sides, 0.878 and 0.928 of the width, match the quads' device x of 0.758
        // and 0.858 to within rounding, and BoneClassBarArea repeats them.
        const float l = 0.903f * w - 0.025f * w, r = 0.903f * w + 0.025f * w;
        const float t = b.top * h, bottom = b.bottom * h;
        const bool current = b.cls == m_nDensityClass;
        QRect label(int(l - 30.0f), int(t + 0.058f * h + 5.0f), 5, 15);
        DrawTextLabel(tr(b.label), label, gfx::DT_VCENTER, current ? b.current : 0xFFE1FFFF,
                      current ? 3 : 2);
        if (pen) {
            const gfx::Vec2 outline[5] = {{l, t}, {l, bottom}, {r, bottom}, {r, t}, {l, t}};
            pen->begin();
            pen->draw(outline, 5, 0xFFC8C8C8);
            pen->end();
        }
    }
    // Drawn last to lie over the bands, from the foot of D4 up to the class's level: class 2
    // reaches 0.35, the top of the D2 band.
    if (const std::optional<float> top = D::LevelBarTop(m_nDensityClass))
        DrawQuad(0.80f, -0.88f, 0.82f, *top, Vec4(0, 0, 0, 0.5f));
}

QRect ImplantModelView::BoneClassBarArea() const
{
    // As DrawBoneClassBar lays it out: the outlines 0.903 of the width
    // across, 0.025 of it either side, from 0.116 to 0.942 of the height, the
    // labels 30 pixels left of them.
    const float w = float(m_rcClient.width()), h = float(m_rcClient.height());
    // Rounded down at the upper left and up at the lower right, so the area covers the outlines: a
    // 900 x 800 view gives (760, 92) to (836, 754).
    return QRect(QPoint(int(0.878f * w) - 30, int(0.116f * h)), QPoint(int(std::ceil(0.928f * w)), int(std::ceil(0.942f * h))));
}

std::vector<QRect> ImplantModelView::InfoBlockCovers() const
{
    return {BoneClassBarArea()};
}

gfx::Matrix ImplantModelView::CameraProjection() const
{
    const float aspect = m_rcClient.height() > 0 ? float(m_rcClient.width()) / float(m_rcClient.height()) : 1.0f;
    return gfx::MatrixPerspectiveFovLH(0.7853982f, aspect, 1.0f, 10000.0f);
}

QRect ImplantModelView::PictureBox() const
{
    const FixtureObject* f = SelectedFixture();
    if (!f || !f->m_bPlaced)
        return QRect();
    std::vector<Vec3> points;
    for (const MeshVertex& v : f->m_vecMesh)
        points.emplace_back(v.x, v.y, v.z);
    // The cylinder counts once built, marked by its last point's v of 1; before that its points do
    // not describe a shape to keep clear of.
    if (f->m_densityCylinder[D::kPoints - 1].v == 1.0f)
        for (const DensityVertex& v : f->m_densityCylinder)
            points.emplace_back(v.x, v.y, v.z);
    // Uses the plain camera projection rather than m_matProj, which is already fitted and would
    // feed the result of one fit into the next.
    return ProjectedBox(points, m_matWorld * m_matView * CameraProjection());
}

void ImplantModelView::mousePressEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    RenderScheduler::Instance().DrawBeforePress(this);
    PointerAt(event->pos(), 6);
    if (event->button() == Qt::LeftButton) {
        m_bDragging = 1;
        CaptureOnPress();
        m_ptDragAnchor = event->pos();
    }
    UpdateWorkspaceViews();
}

void ImplantModelView::mouseReleaseEvent(QMouseEvent*)
{
    if (!StudyLoaded())
        return;
    // Releasing any button ends the drag, not just the left one that started it.
    m_bDragging = 0;
    UpdateWorkspaceViews();
}

void ImplantModelView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    // A move that arrives while the hover flag is off ends the drag, and it takes a new left press
    // to start another.
    if (!m_bHover)
        m_bDragging = 0;
    const QPoint p = event->pos();
    PointerAt(p, 6);
    if (m_bDragging) {
        m_camera.DragRotate(m_ptDragAnchor, p, m_rcClient.width(), m_rcClient.height());
        // The anchor follows the pointer because DragRotate adds to the rotation: with a fixed
        // anchor, moves to 10 and then 20 pixels would turn by 30 pixels' worth.
        m_ptDragAnchor = p;
    }
    RenderScene();
    UpdateWorkspaceViews();
}
