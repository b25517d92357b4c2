/*
 * Draws a curved slab of the volume as one flat picture and lays implants, nerves and the section
 * lines over it. RenderScene runs the path: the corners, zoom and camera are set first, then the
 * quads built from them are sampled or a kept image is put back, then the overlays are drawn.
 * Zoom, pan, the two line positions and their hover and pick flags live in the panorama view that
 * Reference finds, so both views show the same state. The mouse handlers turn a press into a pick,
 * moves into steps measured from the previous pointer position, and the release into an undo step.
 * Most methods return quietly when the application, axial view or reference view is absent.
 */
#include "Views/Panorama/PanoramaSuperPano.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "Views/MPR/MPRManager.h"
#include "Views/CrossSection/CrossSectionManager.h"
#include "Views/CrossSection/CrossSectionWidget.h"
#include "Views/Implant/ImplantModelView.h"
#include "Views/Implant/ImplantSliceCamera.h"
#include "Views/MPR/MprImplantSteps.h"
#include "Views/Implant/ImplantProjection.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaLines.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaView.h"
#include "Views/Panorama/PanoramaViewUpdates.h"
#include "Views/Volume/PanoramaVolumeView.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "Views/Render/SliceQuads.h"
#include "Views/Common/ViewCamera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"
#include "Views/Common/RenderScheduler.h"

using gfx::Vec3;
using gfx::Vec4;

namespace {
// The sender code this view gives to the managers' UpdateViews and to PointerAt, and the value it
// stores as the active view.
constexpr int kSuperPanoViewCode = 3;
// The legend tried first for this picture; where it has no texture, the application's current 2D
// preset is used.
constexpr int kSuperImpositionPreset = 10;
} // namespace

PanoramaSuperPano::PanoramaSuperPano(QWidget* parent)
    : PanoramaImageView(parent)
{
}

PanoramaSuperPano::~PanoramaSuperPano() = default;

// Asks the panel and then the cross-section widget whether this is their super-panorama, and falls
// back on the parent chain. The result may be null, so callers check it before touching the shared
// lines, zoom or centre.
PanoramaView* PanoramaSuperPano::Reference() const
{
    // Each panel's super-panorama view belongs to that panel's panorama view,
    // wherever the layout has put the widget.
    if (PanoramaWidget* w = Panel())
        if (w->GetSuperPano() == this)
            return w->GetPanoramaView();
    if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
        if (CrossSectionWidget* w = c->GetCrossSectionWidget())
            if (w->GetSuperPano() == this)
                return w->GetPanoramaView();
    // Reached when neither owner claims this widget: the nearest enclosing panorama or
    // cross-section widget supplies its view.
    for (QObject* o = parent(); o; o = o->parent()) {
        if (auto* w = qobject_cast<PanoramaWidget*>(o))
            return w->GetPanoramaView();
        if (auto* c = qobject_cast<CrossSectionWidget*>(o))
            return c->GetPanoramaView();
    }
    return nullptr;
}

// Sends the event to one manager, chosen by workspace, then redraws this view itself, so the
// picture is refreshed even when there is no manager to tell. In workspace 3 without a
// cross-section manager nobody else is told; the panorama manager is not a fallback there.
void PanoramaSuperPano::NotifyManager(int event, int value)
{
    const solvaneApp* app = GetApp();
    if (app && app->m_nWorkspace == 3) {
        if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
            c->UpdateViews(kSuperPanoViewCode, event, value);
    } else if (PanoramaManager* m = Manager()) {
        m->UpdateViews(kSuperPanoViewCode, event, value);
    }
    RenderScene();
}

// Builds the column quads between the two offset curves. It reads m_vecImageBounds,
// m_vecImageCorner and the range, so SetEffectMatrices has to run first. False means there is no
// axial view or application, or that no quads came out.
bool PanoramaSuperPano::BuildImageQuads(std::vector<PanoramaReformation::Vertex>& out) const
{
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!axial || !app)
        return false;
    const PanoramaCurveState& c = axial->m_curve;
    // Columns pair the two curves index by index, so the shortest count rules: 400 columns with
    // curves of 400 and 398 samples give 398. A negative column count is raised to 0 before the
    // cast, since as a size_t it would become a huge number.
    const size_t n = std::min({size_t(std::max(c.m_nColumns, 0)), c.m_vecOffsetCurve1.size(),
                               c.m_vecOffsetCurve2.size()});
    const std::vector<CurveSample> near(c.m_vecOffsetCurve1.begin(), c.m_vecOffsetCurve1.begin() + long(n));
    const std::vector<CurveSample> far(c.m_vecOffsetCurve2.begin(), c.m_vecOffsetCurve2.begin() + long(n));
    PanoramaReformation::Input in;
    in.extent = Vec3(app->m_volumeInfo.extent[0], app->m_volumeInfo.extent[1], app->m_volumeInfo.extent[2]);
    in.tiltDegrees = c.m_fAngle;
    std::copy(m_vecImageCorner, m_vecImageCorner + 4, in.corners);
    // The corners already hold the chosen height: the quads fill them.
    in.rangeTop = m_fRangeHigh;
    in.rangeBottom = m_fRangeLow;
    // This input carries the unscaled bounds beside the range fractions, whereas m_vecImageCorner
    // already has those fractions worked into its z values.
    PanoramaReformation::Input full = in;
    std::copy(m_vecImageBounds, m_vecImageBounds + 4, full.corners);
    PanoramaReformation::BuildColumnQuads(near, full, out, &far);
    return !out.empty();
}

// Works out the picture's corners from the curve and the height band, then sets projection, camera
// and image rectangle from them. The order matters: the camera centre needs the corners, and zoom
// and pan have to be copied from the reference view before the projection is set.
void PanoramaSuperPano::SetEffectMatrices()
{
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!axial || !app)
        return;
    // Heights from the full bounds on every render, so they are never scaled twice.
    const PanoramaCurveState& c = axial->m_curve;
    const float L = c.m_fLength;
    // A curve without a positive height takes the full z extent of the volume.
    const float H = c.m_fHeight > 0 ? c.m_fHeight : app->m_volumeInfo.extent[2];
    // The corners run top left, top right, bottom right, bottom left on the plane y = 0, centred
    // on the origin. A length of 120 and a height of 60 give x from -60 to 60 and z from 30 down
    // to -30.
    m_vecImageBounds[0] = Vec3(-L / 2, 0, H / 2);
    m_vecImageBounds[1] = Vec3(L / 2, 0, H / 2);
    m_vecImageBounds[2] = Vec3(L / 2, 0, -H / 2);
    m_vecImageBounds[3] = Vec3(-L / 2, 0, -H / 2);
    const Vec3* B = m_vecImageBounds;
    // The height band is the panel's 3D view's, so both show the same slab.
    if (PanoramaWidget* w = Panel())
        if (PanoramaVolumeView* v = w->GetVolumeView()) {
            m_fRangeHigh = v->m_fRangeHigh;
            m_fRangeLow = v->m_fRangeLow;
        }
    for (int i = 0; i < 4; ++i)
        m_vecImageCorner[i] = B[i];
    // The range values are fractions of the full height counted from the bottom edge. With z from
    // -30 to 30, a high of 0.75 gives -30 + 60 * 0.75 = 15 and a low of 0.25 gives -15.
    m_vecImageCorner[0].z = m_vecImageCorner[1].z = B[3].z + (B[0].z - B[3].z) * m_fRangeHigh;
    m_vecImageCorner[2].z = m_vecImageCorner[3].z = B[3].z + (B[0].z - B[3].z) * m_fRangeLow;
    if (PanoramaView* ref = Reference()) {
        m_fZoom = ref->m_fZoom;
        m_vecCenterPos = ref->m_vecCenterPos;
    }
    SetProjection();
    // The panorama view's renders write its own corners here between ours:
    // picks and drags use the ones this picture was drawn with.
    std::copy(m_vecImageCorner, m_vecImageCorner + 4, m_vecShownCorner);
    const Vec3* k = m_vecImageCorner;
    // The camera looks at the middle of the chosen band, not of the full picture: a band from z =
    // 0 to z = 30 is centred on z = 15.
    const Vec3 centre((k[0].x + k[1].x) / 2, (k[0].y + k[1].y) / 2, (k[0].z + k[3].z) / 2);
    PlaceCamera(centre, Vec3(0, 1, 0), c.m_fAngle);
    SetEffectCamera();
    UpdateWVP();
    UpdateImageRect();
}

// Sets the effect's parameters, then either puts back the kept band image or draws the quads. The
// key is made of raw bytes of what the image depends on, so anything new that changes the picture
// has to be added to it as well, or an old image would be put back.
void PanoramaSuperPano::DrawSuperPanoImage()
{
    solvaneApp* app = GetApp();
    gfx::Device* dev = Device();
    gfx::Effect* fx = Effect();
    if (!app || !dev || !fx)
        return;
    BuildImageQuads(m_quads);
    const PanoramaAxialView* axial = AxialView();
    fx->setTechnique("Volume");
    fx->setFloat("fVolumeAlpha", 2.5f);
    fx->setFloat("fwidth", axial ? axial->m_curve.m_fLength : 0.0f);
    fx->setFloat("fheight", axial ? axial->m_curve.m_fThickness : 0.0f);
    fx->setFloat("fDepth", axial ? axial->m_curve.m_fHeight : 0.0f);
    fx->setFloat("brightness", app->m_fBrightness * 1.5f);
    fx->setFloat("contrast", app->m_fContrast);
    fx->setTexture("TexVolume", app->m_pVolumeTexture.get());
    gfx::Texture2D* legend = app->GetTFTexture(kSuperImpositionPreset);
    fx->setTexture("TexLegend", legend ? legend : app->GetTFTexture(app->m_nTF2DPreset));
    // The windowing slider does not change this image: the study's value range
    // at neutral windowing. (The application's wide default range left the
    // band at a quarter grey.)
    const gfx::Vec4 range = SliceValueRange(app->m_volumeInfo.m_nMinVoxel, app->m_volumeInfo.m_nMaxVoxel, 50);
    fx->setVector("Range", range);
    // Fifty samples a pixel: a change of the marks over it alone (the
    // sections stepping, a line moved) puts back the band image kept from the
    // frame before, while everything it is drawn from is the same.
    QByteArray key;
    // Appends the bytes as they lie in memory, so two keys match only when the values are
    // identical bit for bit.
    const auto add = [&key](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), int(n)); };
    const int size[2] = {m_rcView.width(), m_rcView.height()};
    add(size, sizeof size);
    add(m_quads.data(), m_quads.size() * sizeof(PanoramaReformation::Vertex));
    for (const gfx::Matrix* m : {&m_matWorld, &m_matView, &m_matProj})
        add(m, sizeof(gfx::Matrix));
    // The unscaled brightness is enough here: the factor 1.5 applied above is constant, so equal
    // values give equal effect parameters.
    const float look[2] = {app->m_fBrightness, app->m_fContrast};
    add(look, sizeof look);
    add(&range, sizeof range);
    const gfx::VolumeTexture* volume = app->m_pVolumeTexture.get();
    // The pointer alone would not tell when the same texture object gets new contents or the
    // device changes generation, so the content version and the generation go in beside it.
    const quint64 texels[3] = {quint64(quintptr(volume)), volume ? volume->contentVersion() : 0, dev->generation()};
    add(texels, sizeof texels);
    gfx::Texture2D* table = legend ? legend : app->GetTFTexture(app->m_nTF2DPreset);
    gfx::LockedRect lr;
    // The legend goes in by its texels, so recolouring a preset in place changes the key too. The
    // bytes are copied into the key before the lock is released.
    if (table && table->lockRect(&lr, gfx::LOCK_READONLY)) {
        add(lr.bits, std::size_t(lr.pitch) * std::size_t(table->height()));
        table->unlockRect();
    } else {
        key.clear(); // the legend's colours unknown: drawn every time
    }
    const quint32 clip = dev->getRenderState(gfx::RS_CLIPPLANEENABLE);
    add(&clip, sizeof clip);
    // Just the enabled planes count: a mask of 5 adds planes 0 and 2, and a mask of 0 ends the
    // loop at once. The mask itself went in before them, so the same plane under another index
    // gives another key.
    for (int i = 0; i < 6 && clip; ++i)
        if (clip & (1u << i)) {
            const gfx::Plane plane = dev->getClipPlane(i);
            add(&plane, sizeof plane);
        }
    // A match puts back the kept layer and skips the sampling; otherwise the quads are drawn and
    // the result is kept under this key for a later frame.
    if (key.isEmpty() || !m_frame.RestoreKeptLayer(key)) {
        PanoramaReformation::DrawQuads(*dev, *fx, 7, PanoramaReformation::kBandFvf, m_quads);
        m_frame.KeepLayer(key);
    }
}

// Recomputes the section line in the reference view from the axial view's section and row indices
// and the manager's tilt. Indices are clamped to the sample and row counts first, because a new
// curve can have fewer of them than the old one. Without a manager the tilt is 0.
void PanoramaSuperPano::PlaceReferenceLine()
{
    PanoramaView* ref = Reference();
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!ref || !axial || !app)
        return;
    const PanoramaCurveState& c = axial->m_curve;
    const int n = int(c.m_vecSamples.size());
    const int k = int(c.m_vecRowPoints.size());
    const float H = c.m_fHeight > 0 ? c.m_fHeight : app->m_volumeInfo.extent[2];
    const PanoramaManager* m = Manager();
    ref->PlaceSectionLine(PanoramaLines::ClampIndex(axial->m_nSectionIndex, n), n,
                          PanoramaLines::ClampIndex(axial->m_nSectionRow, k), k, c.m_fLength, H,
                          m ? m->m_fSectionTilt : 0.0f);
}

// Draws the section line and the axial line, which are stored in the reference view. The section
// line is placed again on each draw, so it follows index and tilt changes made elsewhere.
void PanoramaSuperPano::DrawSectionLines()
{
    PanoramaView* ref = Reference();
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!ref || !axial || !app)
        return;
    PlaceReferenceLine();
    const float L = axial->m_curve.m_fLength;
    // The axial line lies at the z of the first corner of the MPR plane quad with index 1.
    const float h = app->m_mprPlaneQuads[1][0].z;
    // The line reaches far past the picture so that it still spans the view when panned or zoomed
    // out: for a length of 120 it runs from -360 to 360, while the picture ends at -60 and 60.
    ref->m_vecAxialLine[0] = Vec3(-3 * L, 0, h);
    ref->m_vecAxialLine[1] = Vec3(3 * L, 0, h);
    const bool dragged = ref->m_bPickCSLine || ref->m_bPickCSLineZ || ref->m_bPickCSCross;
    const Vec4 colour = dragged ? Vec4(1, 0, 0, 1) : Vec4(1, 0, 0, 0.5f);
    DrawMesh(2, gfx::PT_LINESTRIP, 1, ref->m_vecCSLine, int(sizeof(Vec3)), colour);
    DrawMesh(2, gfx::PT_LINESTRIP, 1, ref->m_vecAxialLine, int(sizeof(Vec3)), colour);
}

// Tilts the section line about its crossing with the axial line while both buttons are held and
// the section line is picked. The shared tilt is kept in the manager, from where
// PlaceReferenceLine reads it back.
void PanoramaSuperPano::RotateCrossSectionLine(QPoint p)
{
    PanoramaView* ref = Reference();
    if (!ref || !ref->m_bPickCSLine)
        return;
    // The tilt is read off the view the panel shows: this one in place of
    // the panorama, or the panorama view itself.
    const PanoramaImageView* shown = isVisible() ? static_cast<const PanoramaImageView*>(this) : ref;
    if (!shown->m_bLButtonDown || !shown->m_bRButtonDown)
        return;
    const QPixmap pix(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Cursor_rotation.png"));
    const QCursor cursor = pix.isNull() ? QCursor(Qt::SizeAllCursor) : QCursor(pix, -10, 10);
    setCursor(cursor);
    ref->setCursor(cursor);
    Vec3 X;
    // Without a crossing there is no pivot: the tilt stays.
    if (!PanoramaLines::IntersectLines(ref->m_vecCSLine[0], ref->m_vecCSLine[1], ref->m_vecAxialLine[0],
                                       ref->m_vecAxialLine[1], &X))
        return;
    bool stop = false;
    // The angle comes from the picture point under the pointer, the pivot, and the horizontal step
    // since the last move, which is positive when the pointer went left.
    const float a = PanoramaLines::TiltAngle(shown->ImagePointAt(p), X, float(shown->m_ptPrev.x() - p.x()), &stop);
    m_fRotAngle = a;
    // PlaceReferenceLine below takes the tilt from the manager, not from m_fRotAngle, so this has
    // to be written before it is called.
    if (PanoramaManager* m = Manager())
        m->m_fSectionTilt = a;
    // Dropping the pick makes later moves of this press return at the top, so the rotation ends
    // here until the line is picked again.
    if (stop)
        ref->m_bPickCSLine = 0;
    // The line turns at once, so the next step measures from where it is shown.
    PlaceReferenceLine();
}

// Puts the axial line at the current plane height, cut to the picture's width, and tells whether
// its crossing with the section line is clear of the left edge. No crossing counts as false.
bool PanoramaSuperPano::UpdateAxialLine()
{
    PanoramaView* ref = Reference();
    const PanoramaAxialView* axial = AxialView();
    const solvaneApp* app = GetApp();
    if (!ref || !axial || !app)
        return false;
    const float L = axial->m_curve.m_fLength;
    const float h = app->m_mprPlaneQuads[1][0].z;
    ref->m_vecAxialLine[0] = Vec3(-L / 2, 0, h);
    ref->m_vecAxialLine[1] = Vec3(L / 2, 0, h);
    Vec3 X;
    if (!PanoramaLines::IntersectLines(ref->m_vecCSLine[0], ref->m_vecCSLine[1], ref->m_vecAxialLine[0],
                                       ref->m_vecAxialLine[1], &X))
        return false;
    // The margin is half a unit: with the left edge at -60, a crossing at -59.7 gives false and
    // one at -59 gives true.
    return !(X.x < m_vecImageCorner[0].x + 0.5f);
}

// Marks which line lies under the pointer, in the reference view's flags. Nothing changes in
// line-profile mode, while this view is hidden, or while left and right are both held, so a
// rotation keeps its marks.
void PanoramaSuperPano::UpdateHoverState(QPoint p)
{
    PanoramaView* ref = Reference();
    const PanoramaManager* m = Manager();
    if (!ref || !isVisible() || (m && m->m_bLineProfileMode) || (m_bLButtonDown && m_bRButtonDown))
        return;
    Vec3 X;
    const auto project = [this](const Vec3& w) { return ToScreen(w); };
    const float x = float(p.x()), y = float(p.y());
    bool line = false;
    // Without a crossing the short section-line piece has no centre: only the axial line is tested.
    if (PanoramaLines::IntersectLines(ref->m_vecCSLine[0], ref->m_vecCSLine[1], ref->m_vecAxialLine[0],
                                      ref->m_vecAxialLine[1], &X)) {
        // Just a short piece of the section line around the crossing can be hit, ten units each
        // way along its direction. For an upright line crossing at z = 5 that is z from 15 down to
        // -5.
        const Vec3 e = gfx::Vec3Normalize(ref->m_vecCSLine[0] - X);
        line = PanoramaLines::SegmentHit(X + e * 10.0f, X - e * 10.0f, project, x, y, 15, 15);
    }
    const bool axial = PanoramaLines::SegmentHit(ref->m_vecAxialLine[0], ref->m_vecAxialLine[1], project, x, y, 15, 15);
    // The press handler tests these marks in the order line, axial, cross, so the cross is picked
    // only when the other two are clear.
    const PanoramaLines::HoverMarks marks = PanoramaLines::Marks(line, axial);
    ref->m_bHoverCSLine = marks.line;
    ref->m_bHoverAxialLine = marks.axial;
    ref->m_bHoverCross = marks.cross;
}

// Moves what the press picked: the section line sideways, the axial line up or down, or both
// through their crossing. It does nothing while the right button is down, which leaves that case
// to RotateCrossSectionLine. Steps are relative to m_ptPrev, so the caller must update that after
// this call, not before.
void PanoramaSuperPano::MoveCrossSectionLine(QPoint p)
{
    PanoramaView* ref = Reference();
    PanoramaAxialView* axial = AxialView();
    if (!ref || !axial || m_bRButtonDown || !(ref->m_bPickCSLine || ref->m_bPickCSLineZ || ref->m_bPickCSCross))
        return;
    const float left = m_rcImage[0], top = m_rcImage[1], right = m_rcImage[2], bottom = m_rcImage[3];
    const int n = int(axial->m_curve.m_vecSamples.size());
    const int k = int(axial->m_curve.m_vecRowPoints.size());
    const float hw = axial->m_curve.m_fLength / 2;
    const float x = float(p.x()), y = float(p.y());
    // Positive when the pointer moves left: from 200 to 190 gives 10.
    const float dx = float(m_ptPrev.x()) - x;
    Vec3 X;
    // No crossing: the steps that need it do nothing.
    const bool crossed = PanoramaLines::IntersectLines(ref->m_vecCSLine[0], ref->m_vecCSLine[1],
                                                       ref->m_vecAxialLine[0], ref->m_vecAxialLine[1], &X);
    // The world point under the pointer, found by undoing the view and projection with no world
    // matrix.
    const auto height = [&] {
        Vec3 P;
        UnprojectScreenPoint(&P, x, y, float(m_rcView.width()), float(m_rcView.height()), &m_matView, &m_matProj,
                             nullptr);
        return P;
    };
    // Both ends move by the same x, which keeps the line's tilt.
    const auto shiftLine = [&] {
        const Vec3 d = ImagePointAt(p) - ImagePointAt(m_ptPrev);
        ref->m_vecCSLine[0].x += d.x;
        ref->m_vecCSLine[1].x += d.x;
    };
    // Both panels' axial views keep the indices.
    const auto writeSection = [&](int s) { ref->WriteSectionIndex(s); };
    const auto writeRow = [&](int a) { ref->WriteAxialIndex(a); };
    if (ref->m_bPickCSLine) {
        // At either end of the curve only moves back inwards pass. With a half width of 60, a
        // crossing at -59.9 is below -59.8, so a step to the left is refused and a step to the
        // right goes on.
        if (!crossed || (X.x < -hw + 0.2f && dx > 0) || (X.x > hw - 0.2f && dx < 0))
            return;
        if (x < left || x > right) {
            ref->m_bCSLineAtEdge = 1;
            return;
        }
        // The section index advances from its current value by the pointer's step across the
        // picture, so the line need not jump to the pointer when it is grabbed off centre.
        writeSection(PanoramaLines::RelativeSectionIndex(axial->m_nSectionIndex, n, float(m_ptPrev.x()), x, left, right));
        shiftLine();
        ref->m_bCSLineAtEdge = 0;
    } else if (ref->m_bPickCSLineZ) {
        if (!crossed || X.x < -hw + 0.2f || X.x > hw - 0.2f || y < top || y > bottom)
            return;
        // Unlike the section index, the row is read straight from the pointer's height between the
        // top and bottom of the picture.
        writeRow(PanoramaLines::AxialIndex(k, y, top, bottom));
        const Vec3 P = height();
        axial->SetAxialPlaneHeight(P);
        // Near the left edge the sections keep their place.
        if (UpdateAxialLine())
            ref->CentreSectionsOnLevel(P.y);
    } else {
        if (x < left || x > right) {
            ref->m_bCSLineAtEdge = 1;
            return;
        }
        writeSection(PanoramaLines::RelativeSectionIndex(axial->m_nSectionIndex, n, float(m_ptPrev.x()), x, left, right));
        ref->m_bCSLineAtEdge = 0;
        // Above or below the picture the section step already written stays, while the row and the
        // plane height are left as they were.
        if (y < top || y > bottom)
            return;
        writeRow(PanoramaLines::AxialIndex(k, y, top, bottom));
        shiftLine();
        const Vec3 P = height();
        axial->SetAxialPlaneHeight(P);
        ref->CentreSectionsOnLevel(P.y);
    }
}

// Resets the eye, pan, zoom and tilt. The pan is cleared in the reference view because
// SetEffectMatrices copies it from there on each render, and the tilt in the manager because
// PlaceReferenceLine reads it there.
void PanoramaSuperPano::ResetViewport()
{
    m_vecEye = Vec3(0, 0.0001f, -10);
    if (PanoramaView* ref = Reference())
        ref->m_vecCenterPos = Vec3(0, 0, 0);
    if (solvaneApp* app = GetApp())
        app->ResetViewZoom();
    m_fRotAngle = 0.0f;
    if (PanoramaManager* m = Manager())
        m->m_fSectionTilt = 0.0f;
}

// ---------------------------------------------------------------- placed parts

void PanoramaSuperPano::DrawFlattened(const std::vector<Vec3>& outline, const Vec4& colour)
{
    // Fewer than three points make no triangle.
    if (outline.size() < 3)
        return;
    // The whole band is one picture: every part shows, at the image plane's depth.
    const float y = m_vecShownCorner[0].y;
    // Works on a copy, so the outline keeps its own depths. m_flat is overwritten by each call and
    // holds just the part drawn last.
    m_flat.assign(outline.begin(), outline.end());
    for (Vec3& v : m_flat)
        v.y = y;
    // Each three points are one triangle; the integer division drops an incomplete last one, so 10
    // points give 3 triangles.
    DrawMesh(4, gfx::PT_TRIANGLELIST, int(m_flat.size() / 3), m_flat.data(), int(sizeof(Vec3)), colour);
}

// A fixture is green while it is highlighted and white otherwise.
void PanoramaSuperPano::DrawFixtures()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    for (const FixtureObject& f : app->m_vecFixtures)
        DrawFlattened(f.m_vecPanoOutline, f.m_bHighlighted ? Vec4(0, 1, 0, 1) : Vec4(1, 1, 1, 1));
}

void PanoramaSuperPano::DrawAbutments()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    // A hidden abutment is left out alone; the ones after it still show.
    const size_t n = std::min(app->m_vecAbutments.size(), app->m_vecFixtures.size());
    for (size_t i = 0; i < n; ++i)
        if (app->m_vecFixtures[i].m_info.m_bDisplayAbutment)
            DrawFlattened(app->m_vecAbutments[i].m_vecPanoOutline, Vec4(0, 1, 0, 0.4f));
}

void PanoramaSuperPano::DrawCrowns()
{
    const solvaneApp* app = GetApp();
    if (!app)
        return;
    // A crown shows with its implant's abutment, unless the crown choice hides it.
    const size_t n = std::min({app->m_vecCrowns.size(), app->m_vecAbutments.size(), app->m_vecFixtures.size()});
    for (size_t i = 0; i < n; ++i)
        if (app->m_vecFixtures[i].CrownShown())
            DrawFlattened(app->m_vecCrowns[i].m_vecPanoOutline, Vec4(0, 1, 0, 0.4f));
}

// The tubes go out with their own vertices and depths, not moved to the image plane as the implant
// parts are. They are left out while a new curve is being created.
void PanoramaSuperPano::DrawNerves()
{
    const solvaneApp* app = GetApp();
    const PanoramaAxialView* axial = AxialView();
    if (!app || (axial && axial->m_bCreatingCurve))
        return;
    for (const NerveCanal& n : app->m_vecNerves) {
        if (n.m_panoTube.empty())
            continue;
        const Vec4 colour = n.m_bSelected ? Vec4(0.8f, 0.23f, 0.23f, 1) : Vec4(0.58f, 0.02f, 0.02f, 1);
        DrawMesh(4, gfx::PT_TRIANGLELIST, int(n.m_panoTube.size() / 3), n.m_panoTube.data(),
                 int(sizeof(TubeVertex)), colour);
    }
}

// Highlights and selects the first fixture in list order that has an outline point near the press.
// Distance is measured to the points alone, so a press inside a wide triangle but away from its
// corners picks nothing.
void PanoramaSuperPano::PickFixture(QPoint p)
{
    solvaneApp* app = GetApp();
    if (!app)
        return;
    const float y = m_vecShownCorner[0].y;
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i) {
        FixtureObject& f = app->m_vecFixtures[i];
        if (f.m_vecPanoOutline.empty())
            continue;
        bool hit = false;
        // Picked where it is drawn: on the image plane.
        for (const Vec3& v : f.m_vecPanoOutline) {
            const gfx::Vec2 s = ToScreen(Vec3(v.x, y, v.z));
            // The box reaches six pixels each way, with both bounds cut to whole pixels: a point
            // at 100.4 accepts pointer positions from 94 to 106.
            if (p.x() >= int(s.x - 6) && p.x() <= int(s.x + 6) && p.y() >= int(s.y - 6) && p.y() <= int(s.y + 6)) {
                hit = true;
                break;
            }
        }
        f.m_bHighlighted = hit ? 1 : 0;
        if (hit) {
            m_bFixturePicked = true;
            // The pressed implant is the selected one from the press on, as
            // its drag would make it: the implant views show it at once.
            if (app->m_nSelectedFixture != int(i)) {
                app->m_nSelectedFixture = int(i);
                ImplantChanged();
            }
            return;
        }
    }
}

// Maps a pointer position in the picture to a world position: the horizontal fraction picks a
// place along the curve for x and y, and the vertical fraction picks z between the top and bottom
// corners. Without columns it returns a default vector.
Vec3 PanoramaSuperPano::FixtureDragTarget(const std::vector<CurveSample>& columns, const float rect[4],
                                          const Vec3 corners[4], float x, float y)
{
    if (columns.empty())
        return Vec3();
    // A rectangle of zero width or height would divide by zero below, so its fraction is taken as
    // 0.
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    // Beyond an edge the fixture stays on it.
    const float u = w != 0 ? std::clamp((x - rect[0]) / w, 0.0f, 1.0f) : 0.0f;
    const float v = h != 0 ? std::clamp((y - rect[1]) / h, 0.0f, 1.0f) : 0.0f;
    const int n = int(columns.size());
    // In a rectangle from 100 to 500, x = 200 gives u = 0.25, which with 401 columns is column
    // position 100. The last column is n - 1, reached at the right edge.
    const Vec3 c = CurveColumns::PointAt(columns, u * float(n - 1));
    // With corner heights of 15 and -15, v = 0.25 gives 15 - 30 * 0.25 = 7.5.
    const float z = corners[0].z + (corners[3].z - corners[0].z) * v;
    return Vec3(c.x, c.y, z);
}

// Moves the picked fixture to the pointer, then refreshes its outlines and the other views.
// PickFixture must have set both m_bFixturePicked and the highlight, by which the fixture is found
// here.
void PanoramaSuperPano::DragFixture(QPoint p)
{
    solvaneApp* app = GetApp();
    const PanoramaAxialView* axial = AxialView();
    if (!m_bFixturePicked || !app || !axial)
        return;
    int picked = -1;
    for (size_t i = 0; i < app->m_vecFixtures.size(); ++i)
        if (app->m_vecFixtures[i].m_bHighlighted)
            picked = int(i);
    if (picked < 0)
        return;
    app->m_nSelectedFixture = picked;
    // The pose before the drag, for its undo step at the release.
    PanoramaManager* m = Manager();
    // A negative index means no pose is held yet, so just the first move of a drag stores one;
    // later moves must not overwrite it, or undo would go back one step instead of to the start.
    if (m && m->m_dragStartFixture.m_nFixture < 0)
        m->m_dragStartFixture = MprImplantSteps::PoseOf(*app, picked);
    // The fixture slides along the layer the panorama view shows.
    app->m_vecFixtures[size_t(picked)].m_vPosition = FixtureDragTarget(
        axial->m_curve.m_vecLevelPoints, m_rcImage, m_vecShownCorner, float(p.x()), float(p.y()));
    // The outlines are projected again before the views are told, so that they redraw with the new
    // position.
    ProjectImplant(picked);
    ImplantChanged();
    if (CrossSectionManager* c = g_pViewer ? g_pViewer->GetCrossSectionManager() : nullptr)
        c->UpdateViews(kSuperPanoViewCode, 1, 0);
}

void PanoramaSuperPano::ImplantChanged()
{
    // The implant views and the bone density around the fixture follow the
    // selected implant, as they follow a change made in any other view.
    if (ImplantModelView* model = Panel() ? Panel()->GetImplantModelView() : nullptr)
        model->UpdateDensityTextureMoving();
    if (PanoramaManager* m = Manager())
        m->UpdateViews(kSuperPanoViewCode, PanoramaUpdate::ImplantShown, 0);
}

void PanoramaSuperPano::ProjectImplant(int i)
{
    // Abutment and crown too: their outlines follow the fixture they sit on.
    solvaneApp* app = GetApp();
    if (const PanoramaCurveState* curve = PanoramaManager::WorkspaceCurve())
        if (app)
            ImplantProjection::ProjectImplant(*curve, *app, i);
}

// ---------------------------------------------------------------- render pass

void PanoramaSuperPano::RenderScene()
{
    // When the scheduler takes the request this call draws nothing, and the callback enters
    // RenderScene again.
    if (RenderScheduler::Defer(this, [this](bool) { RenderScene(); }))
        return;
    if (!BeginFrame())
        return;
    if (StudyLoaded()) {
        // The corners and camera have to be set before the image, whose quads and key are made
        // from them.
        SetEffectMatrices();
        DrawSuperPanoImage();
        CopyBackBuffer();
        // Clip planes apply to the volume image; they are switched off so that they do not cut the
        // implants, nerves and lines drawn after it.
        if (gfx::Device* dev = Device())
            dev->setRenderState(gfx::RS_CLIPPLANEENABLE, 0);
        ApplyScreenFilter();
        SetEffectCamera();
        DrawFixtures();
        DrawAbutments();
        DrawCrowns();
        DrawNerves();
        DrawBorder();
        DrawSectionLines();
    }
    // Also runs when no study is loaded, so each frame that BeginFrame opened is closed.
    EndFrame();
}

// ---------------------------------------------------------------- input

void PanoramaSuperPano::mousePressEvent(QMouseEvent* event)
{
    // Handles a press in a fixed order: the pointer update refreshes the hover marks, the marks
    // become a pick, and an implant is tried last. Left and right held together on the section
    // line start a rotation, whichever went down first.
    const QPoint p = event->pos();
    PanoramaView* ref = Reference();
    // The section lines picked are those under the press, not the last move.
    PointerAt(p, kSuperPanoViewCode, true);
    if (event->button() == Qt::LeftButton) {
        m_bLButtonDown = 1;
        // The capture ends the capture tool everywhere; the press goes on.
        CaptureOnPress();
        if (ref) {
            if (ref->m_bHoverCSLine)
                ref->m_bPickCSLine = 1;
            else if (ref->m_bHoverAxialLine)
                ref->m_bPickCSLineZ = 1;
            else if (ref->m_bHoverCross)
                ref->m_bPickCSCross = 1;
        }
        if (StudyLoaded()) {
            UpdateHoverState(p);
            // The lines win over the implants: a fixture is tried only when no line or crossing
            // was picked.
            if (!ref || !(ref->m_bPickCSLine || ref->m_bPickCSLineZ || ref->m_bPickCSCross))
                PickFixture(p);
            m_ptPrev = p;
        }
    } else if (event->button() == Qt::RightButton) {
        m_bRButtonDown = 1;
        if (solvaneApp* app = GetApp())
            app->m_bZoomDragging = 0;
        m_ptPrev = p;
    } else if (event->button() == Qt::MiddleButton) {
        m_bMButtonDown = 1;
        m_ptPrev = p;
    }
    if (ref && ref->m_bPickCSLine && m_bLButtonDown && m_bRButtonDown) {
        const QPixmap pix(QStringLiteral(":/solvaneViewer/Resources/Mouse/Mouse Cursor Icon/Cursor_rotation.png"));
        const QCursor cursor = pix.isNull() ? QCursor(Qt::SizeAllCursor) : QCursor(pix, -10, 10);
        setCursor(cursor);
        ref->setCursor(cursor);
    }
    RenderScene();
}

void PanoramaSuperPano::mouseMoveEvent(QMouseEvent* event)
{
    if (!StudyLoaded())
        return;
    const QPoint p = event->pos();
    // A drag that began over another view does not go on here.
    if (!m_bHovered)
        m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    if (solvaneApp* app = GetApp())
        app->m_nActiveView = kSuperPanoViewCode;
    const PanoramaManager* m = Manager();
    if (m && m->m_bCaptureMode)
        m_bCaptureTarget = 1;
    // Hover marks stay as they are while the left button is down, so a drag passing over another
    // line does not change them.
    if (!m_bLButtonDown) {
        if (PanoramaManager* pm = Manager())
            pm->UpdateHoverCursor(p);
        else
            UpdateHoverState(p);
    }
    ClearOtherHoverFlags();
    m_bHovered = rect().contains(p) ? 1 : 0;
    if (m_bHovered && !hasFocus())
        setFocus();
    PanoramaView* ref = Reference();
    // The zoom and pan are the reference view's: steps start from its values.
    if (ref) {
        m_fZoom = ref->m_fZoom;
        m_vecCenterPos = ref->m_vecCenterPos;
    }
    ZoomByDrag(p);
    SetPanningPoint(p);
    if (ref) {
        // Written back because SetEffectMatrices copies zoom and centre from the reference view on
        // each render; otherwise the step just made would be lost.
        ref->m_fZoom = m_fZoom;
        ref->m_vecCenterPos = m_vecCenterPos;
    }
    // Each of these three checks its own pick flag and does nothing without it, so they can all be
    // called on each move.
    DragFixture(p);
    MoveCrossSectionLine(p);
    RotateCrossSectionLine(p);
    // Set after all the steps above, which measure from the old position.
    m_ptPrev = p;
    // The value is 1 while a button is held and 0 for a plain move.
    NotifyManager(1, m_bLButtonDown || m_bRButtonDown || m_bMButtonDown ? 1 : 0);
}

// Releasing one button ends everything: all three button flags and all line picks are cleared, so
// a rotation does not turn into a plain drag when one of its two buttons comes up.
void PanoramaSuperPano::mouseReleaseEvent(QMouseEvent*)
{
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = 0;
    if (PanoramaView* ref = Reference()) {
        ref->m_bPickCSLine = ref->m_bPickCSLineZ = ref->m_bPickCSCross = 0;
        ref->m_bHoverCSLine = 0;
    }
    // Only a pick of this view is let go: other views keep their own.
    if (m_bFixturePicked) {
        solvaneApp* app = GetApp();
        PanoramaManager* m = Manager();
        // A drag that moved the implant is one undo step, as in every view
        // that drags implants.
        const int s = app ? app->m_nSelectedFixture : -1;
        // The stored pose must belong to the selected fixture and differ from its present one, so
        // a click that moved nothing adds no undo step.
        if (m && s >= 0 && s < int(app->m_vecFixtures.size()) && m->m_dragStartFixture.m_nFixture == s
            && ImplantSliceSteps::PoseChanged(m->m_dragStartFixture, app->m_vecFixtures[size_t(s)])) {
            std::unique_ptr<PlacementUndoRecord> record = MprImplantSteps::MovedRecord(m->m_dragStartFixture);
            m->PushUndoRecord(record);
        }
        // Marks the pose as empty, so the next drag stores its own start.
        if (m)
            m->m_dragStartFixture.m_nFixture = -1;
        if (app)
            for (FixtureObject& f : app->m_vecFixtures)
                f.m_bHighlighted = 0;
        // The views that drew the implant picked draw it let go.
        if (m) {
            // Sent after the highlights are cleared, so the views redraw the implant in its normal
            // colour.
            m->UpdateViews(kSuperPanoViewCode, PanoramaUpdate::Release, 0);
            m->UpdateViews(kSuperPanoViewCode, PanoramaUpdate::ImplantShown, 0);
        }
    }
    m_bFixturePicked = false;
    setCursor(Qt::ArrowCursor);
    RenderScene();
}

void PanoramaSuperPano::mouseDoubleClickEvent(QMouseEvent*)
{
    if (StudyLoaded() && g_pViewer)
        g_pViewer->FullScreenShortCut();
}

// Escape resets the view; other keys just cause a redraw.
void PanoramaSuperPano::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        ResetViewport();
    RenderScene();
}

void PanoramaSuperPano::leaveEvent(QEvent*)
{
    // With the flag cleared, the first move after coming back drops any button flags still set.
    m_bHovered = 0;
    m_bCaptureTarget = 0;
    if (StudyLoaded())
        RenderScene();
}
