/*
 * Draws the selected fixture's mesh with a camera tied to the fixture's own axes, and keeps the
 * mean density that ImplantModelView grades. RenderScene derives the camera afresh through
 * SetEffectMatrices before it draws, so a changed fixture axis shows in the next frame and no view
 * rotation is stored. Matrices serves both the drawing and PictureBox, which keeps the measured
 * box in line with the picture. The mean is separate from drawing and changes when
 * ComputeDensityStatistics is called.
 */
#include "Views/Implant/ImplantDensityView.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "DB/Framework/ImplantObject.h"
#include "Views/Implant/ImplantDensity.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Render/Volume.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Vec3;

ImplantDensityView::ImplantDensityView(QWidget* parent)
    : ImplantPerspectiveView(parent, 11)
{
    setObjectName(QStringLiteral("ImplantDensityView"));
    // Direction first, then right, then up, each from the ones before. The default eye (0, 35, 0)
    // gives direction (0, -1, 0), right (1, 0, 0) and up (0, 0, 1). These hold until
    // SetCameraFromFixture finds a selected fixture.
    m_vDir = gfx::Vec3Normalize(m_vTarget - m_vEye);
    m_vRight = gfx::Vec3Normalize(gfx::Vec3Cross(m_vUp, m_vDir));
    m_vUp = gfx::Vec3Normalize(gfx::Vec3Cross(m_vDir, m_vRight));
    InitDevice();
}

ImplantDensityView::~ImplantDensityView() = default;

std::vector<ImplantPerspectiveView::FontSpec> ImplantDensityView::FontSpecs() const
{
    return {{-13, 70}};
}

void ImplantDensityView::InitDevice()
{
    ImplantPerspectiveView::InitDevice();
}

void ImplantDensityView::ComputeDensityStatistics()
{
    const FixtureObject* f = SelectedFixture();
    // The mean belongs to the pose at this moment: after a move or a turn it has to be computed
    // again, as ImplantModelView::FinishUpdate does.
    m_fDensityMean = f ? ImplantDensity::MeanDensity(f->m_vecMesh, f->GetWorldMatrix(),
                                                     ImplantDensity::VoxelSource::FromApp())
                       : std::nullopt;
}

void ImplantDensityView::RenderScene()
{
    // When Defer takes the draw over, this call ends before touching the device; the lambda is the
    // way back in.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    if (!BeginFrame(0xFF3F4F5F))
        return;
    SetEffectMatrices();
    DrawBackground(3); // flat 0xFF060708
    DrawFixtureMesh();
    if (gfx::Device* dev = Device())
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
    DrawBorder();
    DrawFixtureInfoLines(0, gfx::DT_VCENTER);
    EndFrame();
}

QRect ImplantDensityView::PictureBox() const
{
    const FixtureObject* f = SelectedFixture();
    if (!f || !f->m_bPlaced || f->m_vecMesh.empty() || m_rcClient.isEmpty())
        return QRect();
    gfx::Matrix world, view, proj;
    // The box is measured with the plain projection, not the fitted one, so the fitting never
    // depends on its own result.
    Matrices(&world, &view, &proj);
    std::vector<Vec3> points;
    points.reserve(f->m_vecMesh.size());
    for (const MeshVertex& v : f->m_vecMesh)
        points.emplace_back(v.x, v.y, v.z);
    return ProjectedBox(points, world * view * proj);
}

void ImplantDensityView::SetCameraFromFixture()
{
    const FixtureObject* f = SelectedFixture();
    if (!f)
        return;
    // The model's origin is the pivot of every placed fixture.
    m_vTarget = Vec3();
    m_vRight = gfx::Vec3Normalize(f->m_vAxisX);
    m_vUp = gfx::Vec3Normalize(f->m_vAxisZ);
    // Right x up gives the viewing direction: axes x = (1, 0, 0) and z = (0, 0, 1) yield (0, -1,
    // 0) and put the eye at (0, 3, 0). The direction is not normalised, so it has unit length only
    // while the two axes are perpendicular.
    m_vDir = gfx::Vec3Cross(m_vRight, m_vUp);
    m_vEye = m_vTarget - m_vDir * 3.0f;
}

void ImplantDensityView::SetEffectMatrices()
{
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!dev || !fx)
        return;
    dev->setRenderState(gfx::RS_LIGHTING, 0);
    dev->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    dev->setRenderState(gfx::RS_ZENABLE, 1); // the mesh's hidden faces
    dev->setRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    dev->setRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    dev->setRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    // Has to come before the eye and light are handed over and before Matrices, which all read the
    // members set here.
    SetCameraFromFixture();
    fx->setFloatArray("vecEye", &m_vEye.x, 3);
    fx->setFloat("fTotalTexWidth", 255.0f);
    fx->setFloat("fTotalTexHeight", 255.0f);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    fx->setFloatArray("vecLight", &m_vEye.x, 3);
    gfx::Matrix world, view, proj;
    Matrices(&world, &view, &proj);
    // Takes the same arguments as DrawFixtureInfoLines in RenderScene; change both together, or
    // the room kept will not match the text drawn.
    MakeRoomForInfoBlock(0, gfx::DT_VCENTER);
    fx->setMatrix("matWorld", world);
    fx->setMatrix("matView", view);
    fx->setMatrix("matProj", FittedProjection(proj));
}

void ImplantDensityView::Matrices(gfx::Matrix* world, gfx::Matrix* view, gfx::Matrix* proj) const
{
    *world = gfx::MatrixTranslation(-m_vEye.x, -m_vEye.y, -m_vEye.z);
    *view = gfx::MatrixIdentity();
    // Points are row vectors, so with the axes as columns a product yields the dot products with
    // right, up and direction. The shift by the eye is already in the world matrix: for an eye at
    // (0, 3, 0) the pivot becomes (0, -3, 0), and direction (0, -1, 0) gives it depth 3.
    const Vec3 cols[3] = {m_vRight, m_vUp, m_vDir};
    for (int c = 0; c < 3; ++c) {
        view->m[0][c] = cols[c].x;
        view->m[1][c] = cols[c].y;
        view->m[2][c] = cols[c].z;
    }
    // A height of 0 would divide by zero, so the aspect falls back to 1. With a 45 degree field
    // and the pivot at depth 3, the view spans 2 x 3 x tan(22.5 degrees), about 2.49 units, from
    // top to bottom there.
    const float aspect = m_rcClient.height() > 0 ? float(m_rcClient.width()) / float(m_rcClient.height()) : 1.0f;
    *proj = gfx::MatrixPerspectiveFovLH(0.7853982f, aspect, 1.0f, 10000.0f);
}

void ImplantDensityView::DrawFixtureMesh()
{
    const FixtureObject* f = SelectedFixture();
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!f || !f->m_bPlaced || !dev || !fx)
        return;
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL);
    fx->setTechnique(QStringLiteral("Mesh"));
    fx->setVector("LineColor", gfx::Vec4(1.0f, 0.5f, 0.0f, 1.0f));
    fx->begin(nullptr, 0);
    fx->beginPass(3);
    // Whole triangles only: the integer division leaves out one or two vertices at the end of an
    // incomplete list.
    if (f->m_vecMesh.size() >= 3)
        dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(f->m_vecMesh.size() / 3), f->m_vecMesh.data(),
                             int(sizeof(MeshVertex)));
    fx->endPass();
    fx->end();
}

void ImplantDensityView::mousePressEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    RenderScheduler::Instance().DrawBeforePress(this);
    PointerAt(event->pos(), kActiveViewKind);
    if (event->button() == Qt::LeftButton)
        CaptureOnPress();
    UpdateWorkspaceViews();
}

void ImplantDensityView::mouseReleaseEvent(QMouseEvent*)
{
    if (StudyLoaded())
        UpdateWorkspaceViews();
}

void ImplantDensityView::mouseDoubleClickEvent(QMouseEvent*)
{
    solvaneApp* app = GetApp();
    if (!StudyLoaded() || !app || app->m_bToolActive)
        return;
    // The shortcut acts on the last used view: this one.
    app->m_nActiveView = kActiveViewKind;
    if (g_pViewer)
        g_pViewer->FullScreenShortCut();
}

void ImplantDensityView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    PointerAt(event->pos(), kActiveViewKind);
    RenderScene();
    UpdateWorkspaceViews();
}

void ImplantDensityView::wheelEvent(QWheelEvent* event)
{
    event->accept(); // neither zooms this view nor reaches the parent
}
