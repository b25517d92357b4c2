/*
 * Runs the frame, the pointer steps and the picking of a 3D view with an orthographic projection.
 * A frame goes from BeginScene through SetLightAndProjection and the draw calls to PresentScene,
 * and needs the swap chain that InitDevice or MakeSwapChain creates. The camera is looked up in
 * the application at each use, while zoom and projection are kept in the view. PickShownSurface
 * reads the projection SetLightAndProjection stored, so a pick follows the picture last set up.
 * The draw helpers share one device and effect, whose states carry over from one call to the next.
 */
#include "Views/Volume/LitVolumeView.h"

#include <QCursor>

#include "Capture/CaptureUtility.h"
#include "DB/Framework/ImplantObject.h"
#include "MainTool/MainToolManager.h"
#include "Utils/DcmtkVolumeReader.h"
#include "Utils/VolumeData.h"
#include "Views/Common/MiniAxisGlyph.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Common/ViewFrame.h"
#include "Views/MPR/MprSliceCamera.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VolumeSlicing.h"
#include "Views/Volume/MprVolumeInteraction.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/LineDrawer.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

using gfx::Matrix;
using gfx::Vec3;
using gfx::Vec4;

LitVolumeView::LitVolumeView(int cameraIndex, float zoom, QWidget* parent)
    : QWidget(parent)
    , m_fZoom(zoom)
    , m_nCamera(cameraIndex)
{
}

LitVolumeView::~LitVolumeView() = default;

ViewCamera* LitVolumeView::Camera() const
{
    solvaneApp* app = GetApp();
    return app ? app->m_pCamera[m_nCamera] : nullptr;
}

void LitVolumeView::InitDevice()
{
    m_hWnd = winId();
    m_rcClient = QRect(0, 0, width(), height());
    // Dropped before the device is checked, so a view initialised without a device keeps no line
    // drawer or swap chain from an earlier call.
    m_pLine.reset();
    m_pSwapChain.reset();
    solvaneApp* app = GetApp();
    if (!app || !app->m_pDevice)
        return;
    gfx::Device* dev = app->m_pDevice.get();
    CreateFonts(*dev);
    m_pLine = std::make_unique<gfx::LineDrawer>(dev);
    m_pLine->setWidth(2.0f);
    m_pLine->setPattern(0xFFFFFFFF);
    // A widget with no area gets no swap chain here; MakeSwapChain can create one once it has a
    // size.
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = dev->createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
}

// ---------------------------------------------------------------- frame

bool LitVolumeView::MakeSwapChain(solvaneApp& app)
{
    gfx::Device& dev = *app.m_pDevice;
    // A device waiting for its reset cannot create a swap chain, so this call only starts the
    // recovery and reports false; a later call can build the chain.
    if (dev.testCooperativeLevel() == gfx::CoopLevel::NotReset) {
        app.RecoverLostDevice();
        return false;
    }
    // The old chain is released before its successor is created for the same window, and the
    // client rectangle is read again so both agree on the size.
    m_pSwapChain.reset();
    m_rcClient = QRect(0, 0, width(), height());
    if (m_rcClient.width() > 0 && m_rcClient.height() > 0)
        m_pSwapChain = dev.createAdditionalSwapChain(windowHandle(), m_rcClient.width(), m_rcClient.height());
    return m_pSwapChain != nullptr;
}

void LitVolumeView::BeginScene(gfx::Device& dev, gfx::Color clear)
{
    // BeginScene does not test the swap chain, so the caller must have made sure that one exists.
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    dev.setRenderTarget(0, m_pBackBuffer);
    dev.clear(clear, 1.0f);
    dev.setViewport(0, 0, m_pSwapChain->width(), m_pSwapChain->height(), 0.0f, 1.0f);
    // The device is shared: a view drawn before may have left the depth test
    // off. The implants, canals and lines drawn ahead of the volume write the
    // depth its rays stop at; without it the bone covers them.
    dev.setRenderState(gfx::RS_ZENABLE, 1);
    dev.setRenderState(gfx::RS_ZWRITEENABLE, 1);
    dev.beginScene();
}

void LitVolumeView::PresentScene(gfx::Device& dev)
{
    dev.endScene();
    m_pSwapChain->present();
    // The buffer is held only between BeginScene and here; the next frame asks the swap chain for
    // it again.
    m_pBackBuffer = nullptr;
}

gfx::Effect* LitVolumeView::SetLightAndProjection(const Vec3* eye)
{
    ViewCamera* camera = Camera();
    gfx::Effect* fx = viewframe::MainEffect();
    if (!camera || !fx)
        return nullptr;
    // A caller's eye replaces the camera's for the lighting only; the view matrices still come
    // from the camera.
    fx->setFloatArray("vecEye", eye ? &eye->x : &camera->m_vEye.x, 3);
    fx->setFloat("fPow", m_fPow);
    fx->setFloat("fAmb", m_fAmb);
    // A view of zero height counts as square, which avoids a division by zero.
    const float aspect = m_rcClient.height() > 0 ? float(m_rcClient.width()) / float(m_rcClient.height()) : 1.0f;
    camera->UpdateMatrices(aspect);
    const float shown = FittedOrthoHeight(m_fZoom, aspect, m_fit);
    // The fitted height sets the scale and the width follows the aspect: a height of 20 at aspect
    // 1.5 shows 30 x 20. Depths from 1 to 100 in view space are kept.
    m_matProj = gfx::MatrixOrthoLH(shown * aspect, shown, 1.0f, 100.0f);
    return fx;
}

// ---------------------------------------------------------------- camera steps

void LitVolumeView::RotateAboutViewX(float angle)
{
    if (ViewCamera* camera = Camera())
        camera->RotateAboutViewX(angle);
}

void LitVolumeView::RotateAboutViewY(float angle)
{
    if (ViewCamera* camera = Camera())
        camera->RotateAboutViewY(angle);
}

void LitVolumeView::RotateAboutViewZ(float angle)
{
    if (ViewCamera* camera = Camera())
        camera->RotateAboutViewZ(angle);
}

void LitVolumeView::TurnByDrag(QPoint& anchor, QPoint to)
{
    // The event's own point: the window system's pointer may lie elsewhere
    // (a pen, a touch screen, events sent by another program).
    const QPoint q = to;
    const MprRotationStep step = MprComputeRotationStep(anchor, q, m_rcClient);
    // In the Turn band the drag turns the view about its Y and then its X axis; in the other
    // active bands it rolls about Z. The two turns are applied one after the other, so their order
    // affects the result.
    if (step.band == MprRotationBand::Turn) {
        RotateAboutViewY(step.aboutY);
        RotateAboutViewX(step.aboutX);
    } else if (step.band != MprRotationBand::None) {
        RotateAboutViewZ(step.aboutZ);
    }
    // Moved on even when no rotation came out, so that the next step measures only its own
    // movement and the view does not jump.
    anchor = q;
}

void LitVolumeView::ZoomStep(float delta)
{
    if (solvaneApp* app = GetApp())
        app->m_bZoomDragging = 1;
    m_fZoom = MprZoomAfterStep(m_fZoom, delta, m_rcClient);
}

// Returns false, with the outputs untouched, when the application, camera, volume or voxels are
// absent. True means only that the ray was cast, so the caller must still look at pick for what it
// found.
bool LitVolumeView::PickShownSurface(float x, float y, Vec3* origin, Vec3* dir, MprSurfacePick* pick) const
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    if (!app || !camera || !app->m_pVolume[0])
        return false;
    const VData* voxels = DcmtkVolumeReader::GetInstance()->m_pVolume.get();
    if (!voxels)
        return false;
    Vec3 nearPt, farPt;
    ScreenToViewPlane(&nearPt, x, y, float(m_rcClient.width()), float(m_rcClient.height()), &m_matProj);
    farPt = nearPt;
    // The same view-plane point at depth 1. Under an orthographic projection the rays are parallel
    // to the view axis, so two points that differ only in z give the direction once both are in
    // world space.
    farPt.z = 1.0f;
    ViewToWorld(origin, &nearPt, &camera->m_matView, &camera->m_matWorld);
    ViewToWorld(&farPt, &farPt, &camera->m_matView, &camera->m_matWorld);
    *dir = gfx::Vec3Normalize(farPt - *origin);
    // Values through the shared texture-value rescale, stopping at the surface
    // the view shows (soft tissue the legend hides is passed through).
    *pick = MprPickSurface(app->m_pVolume[0]->StudyVoxelGrid(), *voxels, app->m_volumeInfo.rescaleSlope,
                           app->m_volumeInfo.rescaleIntercept, VisibleSurfaceThreshold(), *origin, *dir);
    return true;
}

// ---------------------------------------------------------------- drawing

void LitVolumeView::PrepareVolumePlane(gfx::Effect* fx, float alpha)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    if (fx) {
        fx->setFloat("fVolumeAlpha", alpha);
        fx->setTechnique("Volume");
        fx->setFloat("fWidth", app->m_volumeInfo.extent[0]);
        fx->setFloat("fHeight", app->m_volumeInfo.extent[1]);
        fx->setFloat("fDepth", app->m_volumeInfo.extent[2]);
        fx->setTexture("TexVolume", app->m_pVolumeTexture.get());
        fx->setTexture("TexLegend", app->GetTFTexture(app->m_nTF2DPreset));
    }
    if (app->m_pDevice) {
        app->m_pDevice->setFVF(gfx::FVF_XYZ | gfx::FVF_TEX1 | gfx::FVF_TEXCOORDSIZE3(0));
        // A plane may face either way as the camera turns, so neither side is culled.
        app->m_pDevice->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    }
}

void LitVolumeView::DrawPlaneFan(gfx::Effect& fx, const PlaneVertex* vertices, int count)
{
    gfx::Device* dev = viewframe::SharedDevice();
    if (!dev || count < 3)
        return;
    fx.begin(nullptr, 0);
    fx.beginPass(8);
    // A fan of n vertices holds n - 2 triangles: a six-sided cut gives 4.
    dev->drawPrimitiveUP(gfx::PT_TRIANGLEFAN, count - 2, vertices, int(sizeof(PlaneVertex)));
    fx.endPass();
    fx.end();
}

void LitVolumeView::DrawLineWorld(const Vec3* points, int count, bool strip, const Vec4& color)
{
    gfx::Device* dev = viewframe::SharedDevice();
    gfx::Effect* fx = viewframe::MainEffect();
    if (!dev || !fx || count < 2)
        return;
    dev->setFVF(gfx::FVF_XYZ);
    fx->setTechnique("Mesh");
    fx->setVector("LineColor", color);
    fx->begin(nullptr, 0);
    fx->beginPass(0);
    // A strip joins each point to the next, so 5 points make 4 segments. A list takes them in
    // pairs, so 5 points make 2 and the last is ignored.
    if (strip)
        dev->drawPrimitiveUP(gfx::PT_LINESTRIP, count - 1, points, int(sizeof(Vec3)));
    else
        dev->drawPrimitiveUP(gfx::PT_LINELIST, count / 2, points, int(sizeof(Vec3)));
    fx->endPass();
    fx->end();
}

void LitVolumeView::DrawMesh(const std::vector<MeshVertex>& mesh, const Matrix& world, const Vec4& color, int pass,
                             bool eye)
{
    gfx::Device* dev = viewframe::SharedDevice();
    gfx::Effect* fx = viewframe::MainEffect();
    ViewCamera* camera = Camera();
    if (!dev || !fx || !camera)
        return;
    dev->setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL);
    fx->setTechnique("Mesh");
    fx->setMatrix("matWorld", world);
    if (eye) {
        // The eye in the mesh's own space, normalised with w.
        Matrix inv;
        // A world matrix without an inverse falls back to identity, which leaves the eye in world
        // coordinates.
        if (!gfx::MatrixInverse(&inv, nullptr, world))
            inv = gfx::MatrixIdentity();
        fx->setVector("vecEye", gfx::Vec4Normalize(gfx::Vec3Transform(camera->m_vEye, inv)));
    }
    fx->setVector("LineColor", color);
    fx->begin(nullptr, 0);
    fx->beginPass(pass);
    // Counts whole triangles only; one or two vertices left at the end are not drawn.
    if (mesh.size() >= 3)
        dev->drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(mesh.size() / 3), mesh.data(), int(sizeof(MeshVertex)));
    fx->endPass();
    fx->end();
    // The effect is shared, so the camera's world matrix is put back; otherwise later draws would
    // be placed by this mesh's matrix.
    fx->setMatrix("matWorld", camera->m_matWorld);
}

void LitVolumeView::DrawNerveTubes(const std::vector<NerveCanal>& nerves)
{
    ViewCamera* camera = Camera();
    if (!camera)
        return;
    for (const NerveCanal& n : nerves) {
        // The tube's vertices are repacked as MeshVertex, position then normal, because DrawMesh
        // draws with that layout and stride.
        std::vector<MeshVertex> tube(n.m_tube.size());
        for (size_t k = 0; k < n.m_tube.size(); ++k) {
            const TubeVertex& t = n.m_tube[k];
            tube[k] = MeshVertex{t.m_vPos.x, t.m_vPos.y, t.m_vPos.z, t.m_vNormal.x, t.m_vNormal.y, t.m_vNormal.z};
        }
        // Lit from the eye in the tube's own space, as the implants are: the
        // light left by whatever was drawn before would leave it dark.
        DrawMesh(tube, camera->m_matWorld, Vec4(1, 0, 0, 1), 12, true);
    }
}

std::vector<MeshVertex> LitVolumeView::WaitingFixtureMesh(const FixtureObject& f, bool flipped)
{
    // A copy cut to whole triangles, 10 vertices becoming 9, so turning it leaves the fixture's
    // own mesh unchanged.
    std::vector<MeshVertex> mesh(f.m_vecModelMesh.begin(),
                                 f.m_vecModelMesh.begin() + long(f.m_vecModelMesh.size() / 3 * 3));
    if (!flipped)
        return mesh;
    // Half a turn about the fixture's own Y axis, through the origin of the model's space.
    const Matrix flip = gfx::MatrixRotationAxis(f.m_vAxisY, DegreeToRadianInt(180));
    for (MeshVertex& v : mesh) {
        const Vec3 p = gfx::Vec3TransformCoord(Vec3(v.x, v.y, v.z), flip);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    return mesh;
}

void LitVolumeView::DrawTextWith(gfx::Font* font, const QString& text, gfx::Rect& rect, unsigned format,
                                 gfx::Color color)
{
    gfx::Device* dev = viewframe::SharedDevice();
    if (!font || !dev)
        return;
    // Saved and restored because the device is shared: text must not write depth, and later draws
    // must find the setting they had.
    const quint32 zwrite = dev->getRenderState(gfx::RS_ZWRITEENABLE);
    dev->setRenderState(gfx::RS_ZWRITEENABLE, 0);
    font->drawText(text, &rect, format | gfx::DT_CALCRECT, color);
    font->drawText(text, &rect, format, color);
    dev->setRenderState(gfx::RS_ZWRITEENABLE, zwrite);
}

void LitVolumeView::DrawMiniAxis()
{
    solvaneApp* app = GetApp();
    ViewCamera* camera = Camera();
    gfx::Effect* fx = viewframe::MainEffect();
    if (!app || !camera || !fx || !app->m_pDevice)
        return;
    const MiniAxisFrame f = MprVolumeMiniAxis(*camera, m_rcClient);
    DrawMiniAxisGlyph(*app->m_pDevice, *fx, f, [&](const MiniAxisLetter& letter) {
        // A local copy, since DrawTextWith resizes the rectangle to the measured text.
        gfx::Rect r = viewframe::ToGfx(letter.rect);
        DrawTextWith(GlyphFont(), letter.text, r, gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFE1FFFF);
    });
}

void LitVolumeView::CaptureView()
{
    // The frame that is captured shows every change made before the click.
    RenderScheduler::Instance().FlushForCapture(this);
    if (!m_pSwapChain)
        return;
    MainToolManager* tool = g_pViewer ? g_pViewer->GetMainToolManager() : nullptr;
    CaptureUtility* capture = tool ? tool->GetCaptureUtility() : nullptr;
    if (!capture)
        return;
    // Fetched just for the capture and let go afterwards, as PresentScene does at the end of a
    // frame.
    m_pBackBuffer = m_pSwapChain->getBackBuffer(0);
    capture->CaptureBackBuffer(m_pBackBuffer);
    m_pBackBuffer = nullptr;
}
