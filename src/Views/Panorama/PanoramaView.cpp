/*
 * Shows the volume unrolled along the arch curve as a flat image at one layer, and lets the user
 * move the section and axial lines, edit nerve canals and measure on it. The curve itself belongs
 * to the axial view: each frame rebuilds the four image corners from its length, thickness, height
 * and level, and the camera, clip planes and pixel mapping all start from those corners, so they
 * must be set first. Mouse handlers turn hover flags into pick flags on a left press, drag by
 * writing indices into the axial views, and clear the pick flags on release. Most input ends in
 * NotifyManager, which tells the manager of the active workspace and brings the redraw.
 */
#include "Views/Panorama/PanoramaView.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "AppMessages.h"
#include "Settings/StyleSheetUI.h"
#include "Views/Common/DeleteStep.h"
#include "Views/Measure/LineProfileDrawer.h"
#include "Views/Measure/MeasureHostSteps.h"
#include "Views/Panorama/NerveEngine.h"
#include "Views/CrossSection/CrossSection0View.h"
#include "Views/CrossSection/CrossSection1View.h"
#include "Views/CrossSection/CrossSection2View.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Volume/PanoramaAdjVolumeView.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaLines.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaSuperPano.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Measure/RoiStatistics.h"
#include "Views/Render/SliceQuads.h"
#include "Views/Common/ViewCamera.h"
#include "Views/Render/Volume.h"
#include "Views/Render/VoxelLookup.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"
#include "Utils/ProgramLog.h"

using gfx::Vec3;
using gfx::Vec4;

namespace {

// Sent as the sender code with every UpdateViews call here. The active view number written in
// mouseMoveEvent is a different numbering.
constexpr int kPanoramaViewCode = 5;
// About 0.0128. The constructor hands it to the measurement drawer together with the switch that
// limits drawing to the current section.
constexpr float kOnSectionTolerance = 1.0f / 78.0f;

// Built afresh for each call from the app's own list and cursor, so this view holds no canal
// history itself. The pointer is not tested here: callers must have ruled out null.
NerveEngine::History AppHistory(solvaneApp* app)
{
    return NerveEngine::History{app->m_vecNerveHistory, app->m_nNerveHistoryCursor};
}

// The cross-section panel's own axial view, which keeps a copy of the indices.
PanoramaAxialView* SectionPanelAxialView()
{
    // Any link of this chain may be null, and then the result is null too. Callers loop over this
    // view and AxialView() together and test each pointer.
    CrossSectionManager* m = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
    CrossSectionWidget* w = m ? m->GetCrossSectionWidget() : nullptr;
    return w ? w->GetAxialView() : nullptr;
}

// Counter order of this view's usage-log row.
const int kCounterKinds[9] = {kMeasureArrow, kMeasureCircle, kMeasureText, kMeasureDistance, kMeasureAngle3, kMeasureRect, kMeasurePolygon, kMeasureLines, PanoramaImageView::kLineProfileCounter};

} // namespace

PanoramaView::PanoramaView(QWidget* parent)
    : PanoramaMeasuringView(parent, kPanoramaViewCode)
{
    // The table has static storage, so it outlives every view that refers to it.
    m_kCounterKinds = kCounterKinds;
    m_measure.SetDrawCurrentSectionOnly(true, kOnSectionTolerance);
}

PanoramaView::~PanoramaView() = default;

// Reports an event to the manager of the active workspace and gets this view redrawn. Workspace 3
// goes to the cross-section manager, all others to the panorama manager.
void PanoramaView::NotifyManager(int event, int value)
{
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 3) {
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            c->UpdateViews(kPanoramaViewCode, event, value);
        // Here the repaint is only queued, while the other branch renders at once.
        update();
        return;
    }
    if (PanoramaManager* m = Manager())
        m->UpdateViews(kPanoramaViewCode, event, value);
    // Runs after the manager has handled the event, so the frame shows the state the manager left
    // behind.
    RenderScene();
}

// ---------------------------------------------------------------- camera and image

void PanoramaView::SetEffectMatrices()
{
    // Without an axial view there is no curve to size the image by, so corners and matrices stay
    // as they were.
    PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    const PanoramaCurveState& c = axial->m_curve;
    const solvaneApp* app = GetApp();
    const float L = c.m_fLength;
    const float T = c.m_fThickness;
    // A curve without a height of its own takes the full z extent of the volume.
    const float W = c.m_fHeight > 0 ? c.m_fHeight : (app ? app->m_volumeInfo.extent[2] : 0.0f);
    // Turns the level into a depth across the slab: level 0 lies at T / 2, level 0.5 at 0 and
    // level 1 at -T / 2. With T = 20 and level 0.25 the result is 0.75 * 20 - 10 = 5.
    const float y0 = (1 - c.m_fLevel) * T - T / 2;
    // The corners run top left, top right, bottom right, bottom left in x and z. The camera
    // normal, the clip planes and the crossing limits of a line drag depend on this order.
    m_vecImageCorner[0] = Vec3(-L / 2, y0, W / 2);
    m_vecImageCorner[1] = Vec3(L / 2, y0, W / 2);
    m_vecImageCorner[2] = Vec3(L / 2, y0, -W / 2);
    m_vecImageCorner[3] = Vec3(-L / 2, y0, -W / 2);
    SetProjection();
    // The super-panorama view draws the same layer, so its corners are refreshed with each frame
    // of this view.
    if (PanoramaWidget* w = Panel())
        if (PanoramaSuperPano* sp = w->GetSuperPano())
            std::copy(m_vecImageCorner, m_vecImageCorner + 4, sp->m_vecImageCorner);
    // The camera is placed from the corners, so this has to come after they are written.
    SetCameraFromImage();
    SetEffectCamera();
    UpdateWVP();
}

// Aims the camera at the middle of the image, along the image normal, turned by the curve's tilt
// angle. A missing axial view counts as no tilt.
void PanoramaView::SetCameraFromImage()
{
    const PanoramaAxialView* axial = AxialView();
    const float tilt = axial ? axial->m_curve.m_fAngle : 0.0f;
    const Vec3* c = m_vecImageCorner;
    const Vec3 centre((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, (c[0].z + c[3].z) / 2);
    // Corners 0, 1 and 2 in this order give a normal along +y. Reversing them would look at the
    // image from behind.
    const gfx::Plane p = gfx::PlaneNormalize(gfx::PlaneFromPoints(c[0], c[1], c[2]));
    Vec3 n(p.a, p.b, p.c);
    // Corners that fall on one line give no normal, and a zero direction cannot place a camera.
    if (gfx::Vec3Length(n) == 0.0f)
        n = Vec3(0, 1, 0); // a curve without length: look along +y as the image would
    PlaceCamera(centre, n, tilt);
}

// Limits the canal and fixture overlays to a thin slab about the current layer and to the height
// of the image. RenderScene must switch the planes off again before it draws the lines and
// measurements.
void PanoramaView::SetSlabClipPlanes()
{
    gfx::Device* dev = Device();
    if (!dev)
        return;
    const Vec3* c = m_vecImageCorner;
    // The corners are taken in the opposite order to SetCameraFromImage, so n points along -y.
    const gfx::Plane P = gfx::PlaneNormalize(gfx::PlaneFromPoints(c[2], c[1], c[0]));
    const Vec3 n(P.a, P.b, P.c);
    gfx::Matrix inv;
    // Planes do not transform like points: they need the inverse transpose of the matrix that
    // moves the points. M therefore carries world planes into the clip space of the current
    // camera.
    gfx::MatrixInverse(&inv, nullptr, m_matWorld * (m_matView * m_matProj));
    const gfx::Matrix M = gfx::MatrixTranspose(inv);
    UpdateWVP();
    const Vec3 up(0, 1, 0);
    // The first two planes keep depths within 0.1 of the layer, a slab 0.2 thick: a layer at y = 5
    // keeps 4.9 to 5.1. The last two keep z between the bottom and top edges. Each plane keeps the
    // side its normal points to, so the point order matters.
    const gfx::Plane planes[4] = {
        gfx::PlaneFromPoints(c[2] - n * 0.1f, c[1] - n * 0.1f, c[0] - n * 0.1f),
        gfx::PlaneFromPoints(c[0] + n * 0.1f, c[1] + n * 0.1f, c[2] + n * 0.1f),
        gfx::PlaneFromPoints(c[1] + up, c[1], c[0]),
        gfx::PlaneFromPoints(c[3], c[2], c[2] + up),
    };
    for (int i = 0; i < 4; ++i)
        dev->setClipPlane(i, gfx::PlaneTransform(planes[i], M));
    // 15 is binary 1111, one bit for each of planes 0 to 3.
    dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 15);
    UpdateImageRect();
}

// Sets the corners for a new curve on the middle plane, y = 0, whatever the level is. The next
// SetEffectMatrices moves them to the actual layer.
void PanoramaView::UpdateImageBounds()
{
    const PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    const float L = axial->m_curve.m_fLength;
    const solvaneApp* app = GetApp();
    const float W = axial->m_curve.m_fHeight > 0 ? axial->m_curve.m_fHeight
                                                  : (app ? app->m_volumeInfo.extent[2] : 0.0f);
    m_vecImageCorner[0] = Vec3(-L / 2, 0, W / 2);
    m_vecImageCorner[1] = Vec3(L / 2, 0, W / 2);
    m_vecImageCorner[2] = Vec3(L / 2, 0, -W / 2);
    m_vecImageCorner[3] = Vec3(-L / 2, 0, -W / 2);
    // The super-panorama view gets the rectangle twice. Its corners are overwritten again by
    // SetEffectMatrices, while the bounds are not touched there.
    const auto give = [this](PanoramaSuperPano* sp) {
        if (!sp)
            return;
        std::copy(m_vecImageCorner, m_vecImageCorner + 4, sp->m_vecImageCorner);
        std::copy(m_vecImageCorner, m_vecImageCorner + 4, sp->m_vecImageBounds);
    };
    // The cross-section panel gets its super-panorama view with its own layout.
    if (PanoramaWidget* w = Panel())
        give(w->GetSuperPano());
}

// Restores pan and zoom to fit the curve's height. A height of 0 leaves the zoom unchanged.
void PanoramaView::ResetViewport()
{
    m_vecCenterPos = Vec3(0, 0, 0);
    const PanoramaAxialView* axial = AxialView();
    const float W = axial ? axial->m_curve.m_fHeight : 0.0f;
    // Tall volumes keep an 8-unit view, centred by the pan.
    if (W > 7.9999f) {
        m_fZoom = 8.0f;
        // A height of 10 gives a pan of about 1, half of the part that does not fit into 8 units.
        m_vecCenterPos.y = (W - 7.9999f) / 2;
    } else if (W > 0) {
        m_fZoom = W;
    }
    SetCameraFromImage();
    // Makes the next DrawSectionLines derive the row index from the axial plane again and lay the
    // section line upright.
    m_bInitCSLine = 1;
}

// Collects the geometry of the image from the curve's points at the current level. Returns false
// when the axial view or app is missing, or when no quad came out.
bool PanoramaView::BuildImageQuads(std::vector<PanoramaReformation::Vertex>& out) const
{
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!axial || !app)
        return false;
    PanoramaReformation::Input in;
    in.extent = Vec3(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    in.tiltDegrees = axial->m_curve.m_fAngle;
    std::copy(m_vecImageCorner, m_vecImageCorner + 4, in.corners);
    const PanoramaWidget* w = Panel();
    // Without the range view the top and bottom fractions keep the defaults of the input struct.
    if (const PanoramaAdjVolumeView* range = w ? w->GetAdjVolumeView() : nullptr) {
        in.rangeTop = range->m_fUpperFraction;
        in.rangeBottom = range->m_fLowerFraction;
    }
    PanoramaReformation::BuildColumnQuads(axial->m_curve.m_vecLevelPoints, in, out);
    return !out.empty();
}

// Draws the unrolled layer by sampling the volume texture through the quads. It relies on
// SetEffectMatrices having placed the corners earlier in the same frame.
void PanoramaView::DrawPanoramaImage()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    const PanoramaAxialView* axial = AxialView();
    if (!StudyLoaded() || !app || !dev || !fx || !axial)
        return;
    // Rebuilt on each draw, because the level, tilt and height range can change between two
    // frames.
    BuildImageQuads(m_quads);
    const PanoramaCurveState& c = axial->m_curve;
    fx->setFloat("fVolumeAlpha", 4.0f);
    fx->setTechnique("Volume");
    fx->setFloat("fWidth", c.m_fLength);
    fx->setFloat("fHeight", c.m_fThickness);
    fx->setFloat("fDepth", c.m_fHeight);
    fx->setFloat("brightness", app->m_fBrightness);
    fx->setFloat("contrast", app->m_fContrast);
    fx->setTexture("TexVolume", app->m_pVolumeTexture.get());
    fx->setTexture("TexLegend", app->GetTFTexture(app->m_nTF2DPreset));
    const int windowing = g_pViewer ? g_pViewer->m_nWindowing : 50;
    fx->setVector("Range", SliceValueRange(app->m_volumeInfo.m_nMinVoxel, app->m_volumeInfo.m_nMaxVoxel, windowing));
    const float c0 = app->m_fCutRange[0], c1 = app->m_fCutRange[1];
    // The third component is the reciprocal of the range width, which spares the shader a
    // division. A range of 0.25 to 0.75 gives 2; an empty range gives 0 instead of dividing by
    // zero.
    fx->setVector("CutRange", Vec4(c0, c1, c1 != c0 ? 1.0f / (c1 - c0) : 0.0f, 0));
    fx->setFloat("fVolumeLayers", 1.0f);
    PanoramaReformation::DrawQuads(*dev, *fx, 9, PanoramaReformation::kImageFvf, m_quads);
}

// ---------------------------------------------------------------- render pass

void PanoramaView::RenderScene()
{
    // When the scheduler defers the frame, this call ends here and the lambda enters the method
    // again later.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    // A frame that could not begin must not reach EndFrame either.
    if (!BeginFrame())
        return;
    // Without a study the frame is still begun and ended, just with nothing drawn into it.
    if (StudyLoaded()) {
        gfx::Device* dev = Device();
        // Goes first, since the image rectangle and everything drawn below depend on the new
        // corners and camera.
        SetEffectMatrices();
        UpdateImageRect();
        DrawPanoramaImage();
        // The copy and the filter come while only the image has been drawn, so canals, lines and
        // measurements stay unfiltered.
        CopyBackBuffer();
        ApplyScreenFilter();
        // The filter pass comes between the image and the overlays, so the camera is handed to the
        // effect again.
        SetEffectCamera();
        SetSlabClipPlanes();
        DrawNerveTubes();
        DrawFixtureOutlines();
        DrawNervePoints();
        // The remaining drawing must not be cut by the slab. The axial line, for one, lies at y =
        // 0 and would vanish whenever the layer is more than 0.1 away from there.
        dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        DrawLineProfileLine();
        m_measure.DrawMeasurements();
        SetEffectCamera();
        DrawSectionLines();
        DrawBorder();
    }
    EndFrame();
}

// ---------------------------------------------------------------- overlays

void PanoramaView::DrawCurrentNerveTube()
{
    const solvaneApp* app = GetApp();
    if (!app || app->m_curNerve.m_panoTube.empty())
        return;
    const auto& t = app->m_curNerve.m_panoTube;
    // The tube is a plain triangle list, so three vertices make one triangle.
    DrawMesh(4, gfx::PT_TRIANGLELIST, int(t.size() / 3), t.data(), int(sizeof(TubeVertex)),
             Vec4(0.8f, 0.23f, 0.23f, 1));
}

void PanoramaView::DrawNerveTubes()
{
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    // Canals are hidden while a new curve is being drawn, and DrawNervePoints hides their points
    // by the same test.
    if (!app || (axial && axial->m_bCreatingCurve))
        return;
    DrawCurrentNerveTube();
    for (const NerveCanal& n : app->m_vecNerves) {
        if (n.m_panoTube.empty())
            continue;
        // Selected canals take the brighter red that the canal being placed also has.
        const Vec4 colour = n.m_bSelected ? Vec4(0.8f, 0.23f, 0.23f, 1) : Vec4(0.58f, 0.02f, 0.02f, 1);
        DrawMesh(4, gfx::PT_TRIANGLELIST, int(n.m_panoTube.size() / 3), n.m_panoTube.data(),
                 int(sizeof(TubeVertex)), colour);
    }
}

void PanoramaView::DrawFixtureOutlines()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    // Only fixtures the current layer passes through; the clip planes keep
    // the part of each near the layer. The selected one, which the implant
    // views show, takes the super-panorama's highlight green.
    const float y = m_vecImageCorner[0].y;
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i) {
        const FixtureObject& f = app->m_vecFixtures[i];
        const std::vector<Vec3>& o = f.m_vecPanoOutline;
        // Fewer than three points make no triangle. The depth test skips fixtures lying wholly in
        // front of or behind the layer.
        if (o.size() < 3 || y < f.m_fPanoMinY || y > f.m_fPanoMaxY)
            continue;
        DrawMesh(4, gfx::PT_TRIANGLELIST, int(o.size() / 3), o.data(), int(sizeof(Vec3)),
                 int(i) == app->m_nSelectedFixture ? Vec4(0, 1, 0, 1) : Vec4(0, 1, 0, 0.4f));
    }
}

void PanoramaView::DrawNervePoints()
{
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!app || (axial && axial->m_bCreatingCurve))
        return;
    // Markers are drawn in the image plane: the points' depth is the canal's own.
    const float y = m_vecImageCorner[0].y;
    // Only the depth is replaced: a point at its true depth would be clipped away as soon as the
    // layer is more than 0.1 from it.
    for (const NervePoint& p : app->m_curNerve.m_panoControlPoints)
        DrawPointCircle(Vec3(p.m_vPos.x, y, p.m_vPos.z), 0.1f, 4, Vec4(1, 1, 1, 1));
    for (const NerveCanal& n : app->m_vecNerves)
        for (const NervePoint& p : n.m_panoControlPoints) {
            if (p.m_bPicked)
                DrawPointCircle(Vec3(p.m_vPos.x, y, p.m_vPos.z), 0.15f, 10, Vec4(0.67f, 0.94f, 0, 1));
            else
                DrawPointCircle(Vec3(p.m_vPos.x, y, p.m_vPos.z), 0.1f, 10, Vec4(1, 1, 1, 1));
        }
}

// Draws the section line and the axial line, and brings their stored end points up to date.
// UpdateHoverState and MoveCrossSectionLine test the pointer against these end points, so they
// work with the lines as last drawn.
void PanoramaView::DrawSectionLines()
{
    PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!StudyLoaded() || !axial || !app)
        return;
    const PanoramaCurveState& c = axial->m_curve;
    const int n = int(c.m_vecSamples.size());
    const int k = int(c.m_vecRowPoints.size());
    const float L = c.m_fLength;
    const float H = c.m_fHeight > 0 ? c.m_fHeight : app->m_volumeInfo.extent[2];
    // The axial plane's height is read from the MPR quads, so the line follows that plane whoever
    // moved it.
    const float h = app->m_mprPlaneQuads[1][0].z;
    const PanoramaManager* m = Manager();
    const float angle = m ? m->m_fSectionTilt : 0.0f;
    // The stored index may be beyond the end of a curve that has since become shorter.
    const int s = PanoramaLines::ClampIndex(axial->m_nSectionIndex, n);
    if (m_bInitCSLine) {
        // Maps a height between -H / 2 and H / 2 to a row. With k = 200, H = 10 and h = 2 the row
        // is 200 * 7 / 10 = 140. A height at the very top would give k, so the result is clamped.
        if (H > 0)
            WriteAxialIndex(PanoramaLines::ClampIndex(int(float(k) * (h + H / 2) / H), k));
        // Uses the row just written and no tilt. The column is stored with it, so that a held line
        // has a valid starting point to shift from.
        PanoramaLines::SectionLine(s, n, axial->m_nSectionRow, k, L, H, 0.0f, &m_vecCSLine[0], &m_vecCSLine[1]);
        m_fCSLineColumn = n > 0 ? CurveColumns::ImageX(n, L, float(s)) : 0.0f;
        m_bInitCSLine = 0;
    }
    PlaceSectionLine(s, n, PanoramaLines::ClampIndex(axial->m_nSectionRow, k), k, L, H, angle);
    // Ten times as long as the image is wide, so the line runs well past both edges.
    m_vecAxialLine[0] = Vec3(-5 * L, 0, h);
    m_vecAxialLine[1] = Vec3(5 * L, 0, h);
    // The lines turn from half transparent to solid while one of them is dragged.
    const Vec4 colour = LineDragged() ? Vec4(1, 0, 0, 1) : Vec4(1, 0, 0, 0.5f);
    DrawMesh(2, gfx::PT_LINESTRIP, 1, m_vecCSLine, int(sizeof(Vec3)), colour);
    DrawMesh(2, gfx::PT_LINESTRIP, 1, m_vecAxialLine, int(sizeof(Vec3)), colour);
}

// Tells whether the section line must keep its shape for now. That is so while the axial line is
// dragged along it, or while the pointer is over one of the axial views.
bool PanoramaView::SectionLineHeld() const
{
    if (m_bPickCSLineZ)
        return true;
    const PanoramaAxialView* reference = AxialView();
    // A cross-section panel not built yet has no view under the pointer; a
    // frame must not build it.
    const CrossSectionManager* m = g_pViewer ? g_pViewer->CrossSectionManagerIfBuilt() : nullptr;
    const CrossSectionWidget* w = m ? m->GetCrossSectionWidget() : nullptr;
    const PanoramaAxialView* sectionPanel = w ? w->GetAxialView() : nullptr;
    return (reference && reference->m_bHovered) || (sectionPanel && sectionPanel->m_bHovered);
}

// Puts the section line at section s. A free line is computed anew from row, height and tilt; a
// held one is only shifted sideways, which keeps its slope and its end heights.
void PanoramaView::PlaceSectionLine(int s, int n, int a, int k, float length, float height, float tiltDegrees)
{
    const float column = n > 0 ? CurveColumns::ImageX(n, length, float(s)) : 0.0f;
    if (!SectionLineHeld()) {
        PanoramaLines::SectionLine(s, n, a, k, length, height, tiltDegrees, &m_vecCSLine[0], &m_vecCSLine[1]);
    } else {
        // A section moved from the axial view still shows where it now stands.
        const Vec3 shift(column - m_fCSLineColumn, 0, 0);
        m_vecCSLine[0] += shift;
        m_vecCSLine[1] += shift;
    }
    // Stored in both cases. Otherwise the next frame would add the same shift again and the held
    // line would drift.
    m_fCSLineColumn = column;
}

// ---------------------------------------------------------------- lines

PanoramaSuperPano* PanoramaView::Twin() const
{
    // Either panel can own this view, so each is asked whether its panorama view is this one. The
    // super-panorama view returned then belongs to the same panel.
    if (PanoramaWidget* w = Panel())
        if (w->GetPanoramaView() == this)
            return w->GetSuperPano();
    if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
        if (CrossSectionWidget* w = c->GetCrossSectionWidget())
            if (w->GetPanoramaView() == this)
                return w->GetSuperPano();
    return nullptr;
}

// Both axial views hold their own section index and must agree. The section frames are not
// recomputed here; MoveSectionsTo does both.
void PanoramaView::WriteSectionIndex(int s)
{
    for (PanoramaAxialView* a : {AxialView(), SectionPanelAxialView()})
        if (a)
            a->m_nSectionIndex = s;
}

void PanoramaView::MoveSectionsTo(int s)
{
    WriteSectionIndex(s);
    // The frames are computed in a second pass, once both views hold the new index.
    for (PanoramaAxialView* a : {AxialView(), SectionPanelAxialView()})
        if (a)
            a->ComputeSectionFrames();
}

void PanoramaView::WriteAxialIndex(int a)
{
    for (PanoramaAxialView* v : {AxialView(), SectionPanelAxialView()})
        if (v)
            v->m_nSectionRow = a;
}

// Finds which line lies under the pointer by testing it against the projected lines. With the
// annotation or line profile tool active the flags keep their last values.
void PanoramaView::UpdateHoverState(QPoint p)
{
    const WorkspaceTools& t = Tools();
    if (t.m_bAnnotationMode || t.m_bLineProfileMode)
        return;
    const auto project = [this](const Vec3& w) { return ToScreen(w); };
    const float x = float(p.x()), y = float(p.y());
    const bool line = PanoramaLines::SegmentHit(m_vecCSLine[0], m_vecCSLine[1], project, x, y, 6, 4);
    const bool axial = PanoramaLines::SegmentHit(m_vecAxialLine[0], m_vecAxialLine[1], project, x, y, 4, 6);
    // The press handler tests the line, then the axial line, then the cross, so the cross can be
    // picked only if neither of the other two marks is set.
    const PanoramaLines::HoverMarks marks = PanoramaLines::Marks(line, axial);
    m_bHoverCSLine = marks.line;
    m_bHoverAxialLine = marks.axial;
    m_bHoverCross = marks.cross;
}

// Chooses the cursor from hover and pick flags together, so a dragged line keeps its cursor when
// the pointer slips off it.
void PanoramaView::UpdateLineCursor()
{
    const auto shaped = [this](const char* file, int hx, int hy, Qt::CursorShape fallback) {
        const QPixmap pix(QString::fromLatin1(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/") + file);
        // If the picture cannot be loaded, the standard Qt shape stands in.
        setCursor(pix.isNull() ? QCursor(fallback) : QCursor(pix, hx, hy));
    };
    if (m_bHoverCross || m_bPickCSCross)
        shaped("Cursor_panning.png", -10, 10, Qt::SizeAllCursor);
    else if (m_bHoverCSLine || m_bPickCSLine)
        shaped("Cursor_panning2.png", -10, 0, Qt::SizeHorCursor);
    else if (m_bHoverAxialLine || m_bPickCSLineZ)
        shaped("Cursor_panning3.png", 0, 10, Qt::SizeVerCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Moves whichever line was picked at the press. The section line changes the section index, the
// axial line changes the row and plane height, and the cross changes both. With the right button
// also down nothing moves here, because that gesture tilts the line.
void PanoramaView::MoveCrossSectionLine(QPoint p)
{
    PanoramaAxialView* axial = AxialView();
    if (!axial || !LineDragged() || Tools().m_bAnnotationMode || m_bRButtonDown)
        return;
    const float left = m_rcImage[0], top = m_rcImage[1], right = m_rcImage[2], bottom = m_rcImage[3];
    const int n = int(axial->m_curve.m_vecSamples.size());
    const int k = int(axial->m_curve.m_vecRowPoints.size());
    const float x = float(p.x()), y = float(p.y());
    UpdateLineCursor();
    // Takes the pointer back through view and projection only, so P is in camera space and its y
    // is the height used below.
    const auto axialHeight = [&] {
        Vec3 P;
        UnprojectScreenPoint(&P, x, y, float(m_rcView.width()), float(m_rcView.height()), &m_matView, &m_matProj,
                             nullptr);
        return P;
    };
    if (m_bPickCSLine) {
        if (x < left || x > right) {
            m_bCSLineAtEdge = 1;
            return;
        }
        // Moves the index by the pointer's travel since the previous event. mouseMoveEvent must
        // therefore not update m_ptPrev until this has run.
        WriteSectionIndex(PanoramaLines::RelativeSectionIndex(axial->m_nSectionIndex, n, float(m_ptPrev.x()), x,
                                                              left, right));
        m_bCSLineAtEdge = 0;
    } else if (m_bPickCSLineZ) {
        if (y < top || y > bottom)
            return;
        const Vec3 P = axialHeight();
        Vec3 X;
        // No crossing (a strongly tilted line beside the image): the height is not moved.
        if (!PanoramaLines::IntersectLines(m_vecCSLine[0], m_vecCSLine[1], m_vecAxialLine[0], m_vecAxialLine[1], &X))
            return;
        const Vec3* c = m_vecImageCorner;
        qCDebug(lcProgram) << "paNO COMPARE" << X.x << c[1].x;
        // The crossing of the two lines has to stay 0.5 inside the image on each side. In an image
        // from -6 to 6 the axial line moves only while the crossing is between -5.5 and 5.5.
        if (X.x > c[1].x - 0.5f || X.x < c[0].x + 0.5f || X.z > c[0].z - 0.5f || X.z < c[2].z + 0.5f)
            return;
        // The index is written only with a height that was accepted, so the two agree.
        WriteAxialIndex(PanoramaLines::AxialIndex(k, y, top, bottom));
        axial->SetAxialPlaneHeight(P);
        // The line follows at once: the next move of this turn tests the new crossing.
        if (PanoramaWidget* w = Panel())
            if (PanoramaSuperPano* sp = w->GetSuperPano())
                sp->UpdateAxialLine();
        CentreSectionsOnLevel(P.y);
    } else if (m_bPickCSCross) {
        qCDebug(lcProgram) << "else if(m_bPickCSLine && m_bPickCSLineZ)";
        if (x < left || x > right) {
            m_bCSLineAtEdge = 1;
            return;
        }
        // Unlike the plain line drag, the cross goes straight to the column under the pointer.
        WriteSectionIndex(PanoramaLines::AbsoluteSectionIndex(n, x, left, right));
        m_bCSLineAtEdge = 0;
        // The two directions are handled apart: above or below the image the section still follows
        // the pointer, and only the height stays.
        if (y < top || y > bottom)
            return;
        WriteAxialIndex(PanoramaLines::AxialIndex(k, y, top, bottom));
        const Vec3 P = axialHeight();
        axial->SetAxialPlaneHeight(P);
        CentreSectionsOnLevel(P.y);
    }
}

// Pans the cross-section views to the height of the axial line: the nine of the cross-section
// panel in workspace 3, otherwise the three of the panorama panel. It sets the pan only; the
// redraw comes with the caller's notification.
void PanoramaView::CentreSectionsOnLevel(float y)
{
    std::vector<CrossSectionView*> sections;
    const solvaneApp* app = GetApp();
    CrossSectionManager* cross = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr;
    if (app && app->m_nWorkspace == 3) {
        if (CrossSectionWidget* w = cross ? cross->GetCrossSectionWidget() : nullptr)
            for (int n = 0; n < 9; ++n)
                sections.push_back(w->Section(n));
    } else if (PanoramaWidget* w = Panel()) {
        sections = {w->GetCrossSection0View(), w->GetCrossSection1View(), w->GetCrossSection2View()};
    }
    // The camera space's height is the panorama's: the sections' camera
    // moves up to it.
    for (CrossSectionView* v : sections)
        if (v)
            v->m_vPan.y = -y;
}

// Moves the image to a neighbouring layer of the slab and lets the axial view follow.
void PanoramaView::StepPanoramaLayer(float delta)
{
    PanoramaAxialView* axial = AxialView();
    if (!axial)
        return;
    PanoramaCurveState& c = axial->m_curve;
    c.m_fLevel = PanoramaLines::StepLayer(c.m_fLevel, delta);
    // The same formula as in SetEffectMatrices, so the corners already match the new level before
    // the next frame.
    const float y = (1 - c.m_fLevel) * c.m_fThickness - c.m_fThickness / 2;
    for (Vec3& corner : m_vecImageCorner)
        corner.y = y;
    // Has to follow the change of level, as the rays are computed for the level now stored in the
    // curve.
    axial->ComputeColumnRays();
    axial->update();
}

// ---------------------------------------------------------------- nerve canals

bool PanoramaView::AddNervePoint(QPoint p)
{
    PanoramaManager* m = Manager();
    PanoramaAxialView* axial = AxialView();
    solvaneApp* app = GetApp();
    if (!m || !m->m_bCreateNerve || !axial || !app)
        return false;
    NerveEngine::PixelPoint q;
    if (!NerveEngine::MapPixel(axial->m_curve, app->m_volumeInfo.extent[2], m_rcImage, m_vecImageCorner,
                               float(p.x()), float(p.y()), &q)) {
        qCDebug(lcProgram).noquote() << "Message : Mouse Point Range Out!!";
        return false;
    }
    // The sections go to the new point; its undo brings them back.
    const int sectionBefore = axial->m_nSectionIndex;
    WriteSectionIndex(q.column);
    // Each click is stored twice, as a volume point and as a panorama point. Both lists must grow
    // together, because MoveNervePoint addresses a point in either by one index.
    app->m_curNerve.m_controlPoints.push_back(NervePoint{q.volume, 0});
    BuildCurrentNerveMesh();
    app->m_curNerve.m_panoControlPoints.push_back(NervePoint{q.panorama, 0});
    BuildCurrentNerveMeshFromPanorama();
    // Points of a canal still being placed are undone through the manager's records. Undo and Redo
    // below work on the stored canals and the app's own history instead.
    auto record = std::make_unique<PlacementUndoRecord>();
    record->m_nKind = 2;
    auto state = std::make_unique<PlacementUndoData<NerveUndoState>>();
    state->m_state.m_vVolumePos = q.volume;
    state->m_state.m_vPanoPos = q.panorama;
    state->m_state.m_nSectionBefore = sectionBefore;
    state->m_state.m_nSectionAfter = q.column;
    record->m_pPayload = std::move(state);
    m->PushUndoRecord(record);
    return true;
}

// Adds to the volume list alone; AddCurrentNervePanoramaPoint does the same for the panorama list.
// Neither moves the sections nor writes an undo record, unlike AddNervePoint.
bool PanoramaView::AddCurrentNervePoint(const Vec3& p)
{
    if (solvaneApp* app = GetApp()) {
        app->m_curNerve.m_controlPoints.push_back(NervePoint{p, 0});
        BuildCurrentNerveMesh();
    }
    return true;
}

bool PanoramaView::AddCurrentNervePanoramaPoint(const Vec3& p)
{
    if (solvaneApp* app = GetApp()) {
        app->m_curNerve.m_panoControlPoints.push_back(NervePoint{p, 0});
        BuildCurrentNerveMeshFromPanorama();
    }
    return true;
}

void PanoramaView::BuildCurrentNerveMesh()
{
    if (solvaneApp* app = GetApp())
        NerveEngine::RebuildVolumeTube(app->m_curNerve, NerveEngine::TubeNormals::Inward);
}

void PanoramaView::BuildCurrentNerveMeshFromPanorama()
{
    if (solvaneApp* app = GetApp())
        NerveEngine::RebuildPanoramaTube(app->m_curNerve);
}

// Rebuilds the tube of a stored canal and ignores an index out of range. Stored canals use face
// normals, the one being placed inward normals.
void PanoramaView::BuildNerveMesh(int canal)
{
    solvaneApp* app = GetApp();
    if (app && canal >= 0 && canal < int(app->m_vecNerves.size()))
        NerveEngine::RebuildVolumeTube(app->m_vecNerves[size_t(canal)], NerveEngine::TubeNormals::Face);
}

void PanoramaView::BuildNerveMeshFromPanorama(int canal)
{
    solvaneApp* app = GetApp();
    if (app && canal >= 0 && canal < int(app->m_vecNerves.size()))
        NerveEngine::RebuildPanoramaTube(app->m_vecNerves[size_t(canal)]);
}

void PanoramaView::PickNerveCanal(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || Tools().m_bAnnotationMode)
        return;
    NerveEngine::PickCanal(app->m_vecNerves, NerveEngine::Space::Panorama, [this](const Vec3& w) { return ToScreen(w); },
                           float(p.x()), float(p.y()));
}

// Marks the stored canal points under the pointer and sets two flags with different lifetimes.
// m_bNervePointHit lasts until release and keeps the measuring tools out; m_bPickNervePoint lasts
// until the first successful move, which is the one recorded for undo.
void PanoramaView::PickNervePoint(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || Tools().m_bAnnotationMode)
        return;
    if (NerveEngine::PickPoints(app->m_vecNerves, NerveEngine::Space::Panorama, NerveEngine::kPanoramaPointTolerance,
                                [this](const Vec3& w) { return ToScreen(w); }, float(p.x()), float(p.y()))) {
        m_bPickNervePoint = 1;
        m_bNervePointHit = 1;
    }
}

void PanoramaView::DragSelectedNerve(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app || app->m_vecNerves.empty())
        return;
    // Falls back to the first canal when none is selected.
    int k = 0;
    for (size_t i = 0; i < app->m_vecNerves.size(); ++i)
        if (app->m_vecNerves[i].m_bSelected) {
            k = int(i);
            break;
        }
    // The first picked point wins, and its index is kept in m_nPickedNervePoint until release.
    const auto& pts = app->m_vecNerves[size_t(k)].m_panoControlPoints;
    for (size_t j = 0; j < pts.size(); ++j)
        if (pts[j].m_bPicked) {
            m_nPickedNervePoint = int(j);
            break;
        }
    if (m_nPickedNervePoint != -1)
        MoveNervePoint(p, k, m_nPickedNervePoint);
}

// Moves one point of a stored canal to the pixel, in volume and panorama space at once. A pixel
// outside the image leaves the point where it was.
void PanoramaView::MoveNervePoint(QPoint p, int canal, int point)
{
    solvaneApp* app = GetApp();
    PanoramaAxialView* axial = AxialView();
    if (!app || !axial)
        return;
    NerveEngine::PixelPoint q;
    if (!NerveEngine::MapPixel(axial->m_curve, app->m_volumeInfo.extent[2], m_rcImage, m_vecImageCorner,
                               float(p.x()), float(p.y()), &q))
        return;
    // The canal keeps its own radius: a drag reshapes it, it does not thicken it.
    const bool record = m_bPickNervePoint != 0;
    if (NerveEngine::MovePoint(app->m_vecNerves, AppHistory(app), canal, point, q.volume, q.panorama, record)
        && record)
        if (PanoramaManager* m = Manager())
            m->NervePointMoved();
    // Not reached when the pixel was rejected, so the drag's first accepted move still gets
    // recorded.
    m_bPickNervePoint = 0;
}

// Deletes the first selected canal only. With ask set the shared delete step takes over, otherwise
// the canal goes at once; either way false means there was none to delete or it was not deleted.
bool PanoramaView::DeleteSelectedNerve(bool ask)
{
    solvaneApp* app = GetApp();
    if (!app)
        return false;
    const int k = NerveEngine::FirstSelected(app->m_vecNerves);
    if (k < 0)
        return false;
    if (ask)
        return DeleteStep::DeleteSelectedCanal(this, *app);
    return NerveEngine::DeleteCanal(app->m_vecNerves, AppHistory(app), k);
}

bool PanoramaView::Undo()
{
    solvaneApp* app = GetApp();
    return app && NerveEngine::Undo(app->m_vecNerves, AppHistory(app));
}

bool PanoramaView::Redo()
{
    solvaneApp* app = GetApp();
    return app && NerveEngine::Redo(app->m_vecNerves, AppHistory(app));
}

// ---------------------------------------------------------------- measurement host

Vec3 PanoramaView::VolumePointOf(const Vec3& planePoint) const
{
    const PanoramaAxialView* axial = AxialView();
    if (!axial)
        return planePoint;
    const std::vector<CurveSample>& cols = axial->m_curve.m_vecLevelPoints;
    const float L = axial->m_curve.m_fLength;
    if (cols.empty() || !(L > 0))
        return planePoint;
    // Image x is centred on 0 while the columns count from the curve's start, hence the added L /
    // 2. With L = 12, x = -2 is 4 units along the curve.
    const Vec3 w = CurveColumns::PointAt(cols, CurveColumns::ColumnOf(int(cols.size()), L, planePoint.x + L / 2));
    return Vec3(w.x, w.y, planePoint.z);
}

bool PanoramaView::ComputeRoiStatistics(const Vec3 corners[4], float stats[4])
{
    // The rectangle lies on the unrolled band: each grid point goes back to
    // the volume through its curve column and its height.
    const PanoramaAxialView* axial = AxialView();
    if (!axial || !StudyLoaded() || axial->m_curve.m_vecLevelPoints.empty() || !(axial->m_curve.m_fLength > 0))
        return false;
    const Vec3 p0 = corners[0], p1 = corners[1], p3 = corners[3];
    const auto pointAt = [&](int c, int r) {
        // Dividing by 99 puts index 0 on corner 0 and index 99 exactly on corner 1 or corner 3, so
        // the edges are sampled too.
        return VolumePointOf(p0 + (p1 - p0) * (float(c) / 99.0f) + (p3 - p0) * (float(r) / 99.0f));
    };
    return ComputePointStatistics(&stats[0], &stats[1], &stats[2], &stats[3], pointAt);
}

// ---------------------------------------------------------------- input

void PanoramaView::mousePressEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    m_ptPrev = p;
    // The section lines picked are those under the press, not the last move.
    PointerAt(p, 3, true);
    if (event->button() == Qt::RightButton) {
        m_bRButtonDown = 1;
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        m_bMButtonDown = 1;
        BeginPanDrag();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_bLButtonDown = 1;
    // The press goes on after a capture, with the tools already let go.
    CaptureOnPress();
    if (AddNervePoint(p)) {
        NotifyManager(4, 0);
        return;
    }
    if (m_bHoverCSLine)
        m_bPickCSLine = 1;
    else if (m_bHoverAxialLine)
        m_bPickCSLineZ = 1;
    else if (m_bHoverCross)
        m_bPickCSCross = 1;
    // Canals can be selected even when a line was picked, but their points cannot, so a drag moves
    // either a line or a point.
    PickNerveCanal(p);
    if (!LineDragged())
        PickNervePoint(p);
    if (!LineDragged() && !m_bNervePointHit) {
        PressMeasureTools(p);
    }
    NotifyManager(4, 0);
}

// Updates hover state and cursor, then offers the move to each kind of drag; those whose flags are
// not set do nothing.
void PanoramaView::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    // A drag that began in another view does not go on here.
    if (!m_bHovered)
        m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    // The view under the pointer is the one the keys act on (Ctrl+Z, full
    // screen), as in every other view, without a click that could pick.
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = 3;
    if (m_bRButtonDown)
        if (PanoramaManager* m = Manager())
            m->SetZoomCursur();
    ClearOtherHoverFlags();
    // Set after the test above, which needs the flag as it was before this move. Leaving the view
    // clears it, and the next move then drops the button flags.
    m_bHovered = rect().contains(p) ? 1 : 0;
    m_bCaptureTarget = Tools().m_bCaptureMode && m_bHovered ? 1 : 0;
    if (!hasFocus())
        setFocus();
    // While the left button is down the hover flags stay frozen, so a drag keeps the line it began
    // with.
    if (!m_bLButtonDown) {
        if (PanoramaManager* m = Manager())
            m->UpdateHoverCursor(p);
        else {
            UpdateHoverState(p);
            UpdateLineCursor();
        }
    }
    MoveCrossSectionLine(p);
    // Both buttons on the section line tilt it; the panel's super-panorama
    // view does that for whichever of the two views is shown.
    if (PanoramaSuperPano* twin = Twin())
        twin->RotateCrossSectionLine(p);
    if (m_bLButtonDown && !LineDragged())
        DragSelectedNerve(p);
    ZoomByDrag(p);
    // Only the panorama's own pan is traced; the tangent and super-panorama pans are not.
    if (SetPanningPoint(p))
        qCDebug(lcProgram, "m_vecCenterPos %f", double(m_vecCenterPos.y));
    m_measure.TrackDrawingPoint(p);
    if (m_bLButtonDown && !LineDragged()) {
        m_measure.DragPickedPoints(p);
        m_measure.DragPickedLabel(p, m_ptPrev);
    }
    const bool held = m_bLButtonDown || m_bRButtonDown || m_bMButtonDown;
    // Comes after all the drags, since line and label drags measure their travel from the previous
    // position.
    m_ptPrev = p;
    // A drag or a note being edited concerns other views too, so the manager is told. Plain
    // hovering redraws this view alone.
    if (held || m_measure.m_nEditingAnnotation >= 0)
        NotifyManager(1, 0);
    else
        RenderScene();
}

// Ends every drag at once, whichever button was let go.
void PanoramaView::mouseReleaseEvent(QMouseEvent*)
{
    if (!StudyLoaded())
        return;
    ResetCursorsOnRelease();
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    m_bPickCSLine = m_bPickCSLineZ = m_bPickCSCross = 0;
    m_bNervePointHit = 0;
    m_bPickNervePoint = 0;
    // -1 stands for no point. DragSelectedNerve would otherwise go on moving the old one with the
    // next press.
    m_nPickedNervePoint = -1;
    // Picked marks are cleared on all canals, because the next drag takes the first marked point
    // it finds.
    if (solvaneApp* app = GetApp())
        for (NerveCanal& n : app->m_vecNerves)
            for (NervePoint& pt : n.m_panoControlPoints)
                pt.m_bPicked = 0;
    m_measure.EndMeasureDrag();
    // The release ends every drag: the line's cursor comes back with the next move over it.
    setCursor(Qt::ArrowCursor);
    NotifyManager(8, 0);
}

void PanoramaView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (!StudyLoaded())
        return;
    PanoramaManager* m = Manager();
    // A double click that ends a canal or a record leaves the layout as it is.
    if (!(m && m->m_bCreateNerve))
        ToggleFullScreenUnlessToolArmed();
    // The panel's own end keeps its button, its flag and the tabs in step.
    if (m && m->m_bCreateNerve) {
        // Called after the full-screen test, so a change it makes to the creation flag cannot
        // alter that decision.
        if (PanoramaWidget* w = m->GetPanoramaWidget())
            w->OnBnClickedCreateNerveButton();
    }
    m_measure.FinishAnnotation();
    NotifyManager(9, 0);
}

// Steps the layer by the raw wheel angle, which is 120 for one notch of a common mouse. Scaling
// and limits are left to StepLayer.
void PanoramaView::wheelEvent(QWheelEvent* event)
{
    if (!StudyLoaded())
        return;
    StepPanoramaLayer(float(event->angleDelta().y()));
    const solvaneApp* app = GetApp();
    // In workspace 3 the cross-section manager must hear of the new layer. Elsewhere this view
    // redraws itself and the axial view has already been asked to repaint.
    if (app && app->m_nWorkspace == 3)
        NotifyManager(2, 0);
    else
        RenderScene();
}

void PanoramaView::keyPressEvent(QKeyEvent* event)
{
    if (!StudyLoaded())
        return;
    if (event->key() == Qt::Key_Shift)
        m_bShiftDown = 1;
    // Delete and Escape act whether or not a record was made before; every
    // key then goes to the notes being typed.
    if (event->key() == Qt::Key_Delete) {
        // The selected measurement goes first; only without one is the canal asked about.
        if (!m_measure.DeleteSelectedMeasurement())
            DeleteSelectedNerve();
    } else if (event->key() == Qt::Key_Escape) {
        // Escape restores this view's own pan and zoom first, then resets the workspace.
        ResetViewport();
        ResetWorkspaceOnEscape();
    }
    m_measure.OnAnnotationTextKey(event);
    NotifyManager(1, 0);
}
