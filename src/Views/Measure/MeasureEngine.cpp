#include "Views/Measure/MeasureEngine.h"

#include "Dialogs/LineProfileDialog.h"
#include "Utils/ProgramLog.h"
#include "Views/Common/ModeHint.h"
#include "Views/Common/RenderScheduler.h"
#include "Views/Common/ViewFrame.h"
#include "Views/Common/WorkspaceTools.h"
#include "Views/Measure/MeasureDrawer.h"
#include "Views/Render/Volume.h"
#include "solvaneApp.h"

#include <QFont>
#include <QFontMetrics>

#include <cmath>
#include <QKeyEvent>

#include <algorithm>
#include <memory>

void MeasureViewHost::DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold)
{
    viewframe::DrawText(text, rect, format, argb, bold);
}

int MeasureViewHost::LabelLineHeight() const
{
    return viewframe::LabelLineHeight();
}

using gfx::Vec3;

namespace {

constexpr int kPointPickRadius = 6;

// Inclusive box test in client pixels.
bool inBox(QPoint p, int left, int top, int right, int bottom)
{
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

bool hitsPoint(const QPointF& s, QPoint p)
{
    return inBox(p, int(s.x() - kPointPickRadius), int(s.y() - kPointPickRadius), int(s.x() + kPointPickRadius),
                 int(s.y() + kPointPickRadius));
}

// The text box: the text's width and the line height of a default font either side of its anchor.
bool hitsText(const QPointF& s, const QString& text, QPoint p)
{
    const QFontMetrics fm{QFont()};
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    return inBox(p, int(s.x() - w), int(s.y() - h), int(s.x() + w), int(s.y() + h));
}

bool hasLabel(int kind)
{
    return kind == kMeasureRect || kind == kMeasureLines || kind == kMeasureAngle3 || kind == kMeasureDistance;
}

bool isOutlineKind(int kind)
{
    return (kind >= kMeasureArrow && kind <= kMeasureAngle4) || kind == kMeasureDistance;
}

void clearTextFlags(std::vector<MeasurementRecord>& records)
{
    for (MeasurementRecord& r : records) {
        r.m_text.m_anchor.m_bActive = 0;
        r.m_text.m_anchor.m_bDragging = 0;
    }
}

void setToolActive(int on)
{
    if (solvaneApp* app = GetApp())
        app->m_bToolActive = on;
}

MeasurePoint pointAt(const Vec3& pos)
{
    MeasurePoint p;
    p.m_vPos = pos;
    return p;
}

} // namespace

// The first point list of a record (the first pair for the four-point angle).
std::vector<MeasurePoint>* MeasurePointsOf(MeasurementRecord& r)
{
    switch (r.m_nKind) {
    case kMeasureArrow: return &r.m_arrow.m_points;
    case kMeasureRect: return &r.m_rect.m_points;
    case kMeasureCircle: return &r.m_circle.m_points;
    case kMeasurePolygon: return &r.m_polygon.m_points;
    case kMeasureLines: return &r.m_lines.m_points;
    case kMeasureAngle3: return &r.m_angle.m_points;
    case kMeasureAngle4: return &r.m_angle4.m_points;
    case kMeasureDistance: return &r.m_distance.m_points;
    default: return nullptr;
    }
}

const std::vector<MeasurePoint>* MeasurePointsOf(const MeasurementRecord& r)
{
    return MeasurePointsOf(const_cast<MeasurementRecord&>(r));
}

// Label flag and anchor of the kinds that show a value label.
static unsigned char* labelGrabbed(MeasurementRecord& r)
{
    switch (r.m_nKind) {
    case kMeasureRect: return &r.m_rect.m_bLabelGrabbed;
    case kMeasureLines: return &r.m_lines.m_bLabelGrabbed;
    case kMeasureAngle3: return &r.m_angle.m_bLabelGrabbed;
    case kMeasureDistance: return &r.m_distance.m_bLabelGrabbed;
    default: return nullptr;
    }
}

static Vec3* labelPos(MeasurementRecord& r)
{
    switch (r.m_nKind) {
    case kMeasureRect: return &r.m_rect.m_vLabelPos;
    case kMeasureLines: return &r.m_lines.m_vLabelPos;
    case kMeasureAngle3: return &r.m_angle.m_vLabelPos;
    case kMeasureDistance: return &r.m_distance.m_vLabelPos;
    default: return nullptr;
    }
}

// The hosts are the views: their widget gives the area and what floats over it.
QRect MeasureViewHost::LabelArea() const
{
    constexpr int kEdge = 3;
    const auto* view = dynamic_cast<const QWidget*>(this);
    return view ? view->rect().adjusted(kEdge, kEdge, -kEdge, -kEdge) : QRect();
}

std::vector<QRect> MeasureViewHost::LabelCovers() const
{
    return ModeHint::FloatingPanels(dynamic_cast<const QWidget*>(this));
}

MeasureEngine::MeasureEngine(MeasureViewHost& host, WorkspaceTools& tools, int viewCode)
    : m_host(host), m_pTools(&tools), m_nViewCode(viewCode)
{
    Engines().push_back(this);
}

MeasureEngine::~MeasureEngine()
{
    std::vector<MeasureEngine*>& all = Engines();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<MeasureEngine*>& MeasureEngine::Engines()
{
    static std::vector<MeasureEngine*> engines;
    return engines;
}

bool MeasureEngine::GiveUpRecordsInProgress()
{
    bool any = false;
    for (MeasureEngine* e : Engines()) {
        const int i = e->m_nDrawingRecord;
        if (i < 0)
            continue;
        if (i < int(e->m_vecMeasurements.size())) {
            e->m_vecMeasurements.erase(e->m_vecMeasurements.begin() + i);
            e->RecordErased(i);
        }
        e->m_nDrawingRecord = -1;
        if (e->m_pTools->m_nAnnotationView == e->m_nViewCode)
            e->m_pTools->m_bAnnotationInProgress = false;
        if (auto* view = dynamic_cast<QWidget*>(&e->m_host))
            RenderScheduler::Instance().RequestAgain(view);
        any = true;
    }
    return any;
}

void MeasureEngine::SetDrawCurrentSectionOnly(bool on, float tolerance)
{
    m_bCurrentSectionOnly = on;
    m_fSectionTolerance = tolerance;
}

MeasurementRecord* MeasureEngine::CurrentRecord()
{
    if (m_nEditingAnnotation < 0 || m_nEditingAnnotation >= int(m_vecMeasurements.size()))
        return nullptr;
    return &m_vecMeasurements[size_t(m_nEditingAnnotation)];
}

bool MeasureEngine::OwnsRecordInProgress() const
{
    return m_pTools->m_bAnnotationInProgress && m_pTools->m_nAnnotationView == m_nViewCode;
}

bool MeasureEngine::AnotherViewDrawing() const
{
    return m_pTools->m_bAnnotationInProgress && m_pTools->m_nAnnotationView != m_nViewCode;
}

bool MeasureEngine::ShownHere(const MeasurementRecord& r) const
{
    if (!m_bCurrentSectionOnly)
        return true;
    // A record without a point lies in no other section.
    const std::vector<MeasurePoint>* pts = MeasurePointsOf(r);
    if (pts && pts->empty())
        return true;
    Vec3 corners[4];
    m_host.GetSliceCorners(corners);
    return MeasureDrawer::OnSection(r, corners, m_fSectionTolerance);
}

void MeasureEngine::EndTypingOffSection()
{
    if (!m_bCurrentSectionOnly)
        return;
    bool ended = false;
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (r.m_nKind != kMeasureText || !r.m_text.m_anchor.m_bActive || ShownHere(r))
            continue;
        r.m_text.m_anchor.m_bActive = 0;
        r.m_text.m_anchor.m_bDragging = 0;
        ended = true;
    }
    // The shortcuts come back with the end of the typing.
    if (ended)
        m_host.OnTextEntryEnded();
}

void MeasureEngine::FinishTool(bool resetPanel)
{
    m_nDrawingRecord = -1;
    m_pTools->m_bAnnotationMode = false;
    m_pTools->m_bAnnotationInProgress = false;
    setToolActive(0);
    m_host.OnMeasureToolFinished(resetPanel);
}

const DrawnLabel* MeasureEngine::DrawnLabelOf(size_t index) const
{
    // Records added or removed since the frame: their places are not known.
    if (m_vecDrawnLabels.size() != m_vecMeasurements.size() || index >= m_vecDrawnLabels.size()
        || m_vecDrawnLabels[index].box.isNull())
        return nullptr;
    return &m_vecDrawnLabels[index];
}

void MeasureEngine::RecordErased(int index)
{
    if (index >= 0 && size_t(index) < m_vecDrawnLabels.size()
        && m_vecDrawnLabels.size() == m_vecMeasurements.size() + 1)
        m_vecDrawnLabels.erase(m_vecDrawnLabels.begin() + index);
    if (index == m_nDrawingRecord)
        m_nDrawingRecord = -1;
    else if (index < m_nDrawingRecord)
        --m_nDrawingRecord;
    if (index == m_nEditingAnnotation) {
        m_nEditingAnnotation = -1;
        // The record being drawn is gone: release the other views.
        if (OwnsRecordInProgress())
            m_pTools->m_bAnnotationInProgress = false;
    } else if (index < m_nEditingAnnotation) {
        --m_nEditingAnnotation;
    }
    if (m_nEditingAnnotation >= int(m_vecMeasurements.size()))
        m_nEditingAnnotation = -1;
}

// ---- creating and extending ----

void MeasureEngine::CreateMeasurement(QPoint p)
{
    // The rubber-band end is where this press is, whether or not a move
    // brought it there: a pen or a touch screen sends no move before.
    TrackDrawingPoint(p);
    if (m_pTools->m_bAnnotationInProgress) {
        if (m_pTools->m_nAnnotationView != m_nViewCode)
            return;
    } else {
        m_pTools->m_nAnnotationView = m_nViewCode;
    }
    if (!m_pTools->m_bAnnotationMode || m_pTools->m_bLineProfileMode)
        return;
    const int k = m_pTools->m_nToolKind;
    // A click off the image starts nothing; one that ends a distance ends it
    // at the image's edge.
    if (!m_host.SliceScreenRect().contains(p)) {
        if (!(k == kMeasureDistance && m_pTools->m_bAnnotationInProgress && OwnsRecordInProgress()))
            return;
        const std::optional<QPoint> edge = OnImageEdge(p);
        if (!edge)
            return;
        p = *edge;
    }

    const Vec3 w = W(float(p.x()), float(p.y()));

    if (k == kMeasureText) {
        MeasurementRecord r;
        r.m_nKind = kMeasureText;
        r.m_text.m_anchor.m_vPos = w;
        r.m_text.m_anchor.m_bActive = 1;
        r.m_text.m_strText = QStringLiteral("text");
        m_vecMeasurements.push_back(r);
        m_nEditingAnnotation = int(m_vecMeasurements.size()) - 1;
        FinishTool(true);
        return;
    }
    if (!isOutlineKind(k))
        return;

    if (!m_pTools->m_bAnnotationInProgress) {
        MeasurementRecord r;
        r.m_nKind = k;
        std::vector<MeasurePoint>& pts = *MeasurePointsOf(r);
        const int count = k == kMeasureRect ? 4 : 2;
        for (int i = 0; i < count; ++i)
            pts.push_back(pointAt(w));
        if (k == kMeasureRect)
            r.m_rect.m_vLabelPos = w;
        else if (k == kMeasureLines)
            r.m_lines.m_vLabelPos = pts[0].m_vPos;
        else if (k == kMeasureDistance)
            r.m_distance.m_vLabelPos = w;
        else if (k == kMeasureAngle4)
            r.m_angle4.m_bFirstLineDone = 0;
        m_vecMeasurements.push_back(r);
        m_nEditingAnnotation = int(m_vecMeasurements.size()) - 1;
        m_nDrawingRecord = m_nEditingAnnotation;
        m_pTools->m_bAnnotationInProgress = true;
        return;
    }

    MeasurementRecord* cur = CurrentRecord();
    if (!cur || cur->m_nKind != k)
        return;
    std::vector<MeasurePoint>& pts = *MeasurePointsOf(*cur);
    switch (k) {
    case kMeasureArrow:
    case kMeasureCircle:
        if (pts.size() < 2)
            return;
        pts[1].m_vPos = w;
        FinishTool(true);
        break;
    case kMeasureRect: {
        if (pts.size() < 4)
            return;
        const QPointF s0 = m_host.WorldToScreen(pts[0].m_vPos);
        pts[1].m_vPos = W(float(p.x()), float(s0.y()));
        pts[2].m_vPos = w;
        pts[3].m_vPos = W(float(s0.x()), float(p.y()));
        FinishTool(true);
        break;
    }
    case kMeasurePolygon:
    case kMeasureLines:
        pts.push_back(pointAt(w));
        break;
    case kMeasureAngle3:
        if (pts.size() < 3) {
            pts.push_back(pointAt(w));
            cur->m_angle.m_vLabelPos = w;
        } else {
            FinishTool(true);
        }
        break;
    case kMeasureAngle4:
        if (!cur->m_angle4.m_bFirstLineDone && !pts.empty()) {
            cur->m_angle4.m_bFirstLineDone = 1;
        } else if (cur->m_angle4.m_points2.empty()) {
            cur->m_angle4.m_points2.push_back(pointAt(w));
            cur->m_angle4.m_points2.push_back(pointAt(w));
        } else {
            // Ends like every other tool: a button left checked after the
            // tool is disarmed would offer a tool that no press uses.
            FinishTool(true);
        }
        break;
    case kMeasureDistance: {
        if (pts.size() < 2)
            return;
        // A second press on the first end (a double click) would leave a
        // distance of 0, a label without a line: it waits for its other end.
        const QPointF first = m_host.WorldToScreen(pts[0].m_vPos);
        if (std::abs(first.x() - p.x()) < 2.0 && std::abs(first.y() - p.y()) < 2.0)
            return;
        pts[1].m_vPos = w;
        cur->m_distance.m_vLabelPos = w;
        FinishTool(true);
        break;
    }
    default:
        break;
    }
}

std::optional<QPoint> MeasureEngine::OnImageEdge(QPoint p) const
{
    // A view that shows no image (an implant view without its section) has
    // no edge to hold the end on.
    const QRect image = m_host.SliceScreenRect();
    if (image.isEmpty())
        return std::nullopt;
    return QPoint(std::clamp(p.x(), image.left(), image.right()), std::clamp(p.y(), image.top(), image.bottom()));
}

void MeasureEngine::TrackDrawingPoint(QPoint p)
{
    if (m_pTools->m_nAnnotationView != m_nViewCode || !m_pTools->m_bAnnotationMode || !m_pTools->m_bAnnotationInProgress
        || m_vecMeasurements.empty())
        return;
    MeasurementRecord* cur = CurrentRecord();
    if (!cur)
        return;
    // Off the image a distance's end follows along the image's edge, where a
    // click there ends it; the other tools wait for the pointer to come back.
    if (!m_host.SliceScreenRect().contains(p)) {
        const std::optional<QPoint> edge = cur->m_nKind == kMeasureDistance ? OnImageEdge(p) : std::nullopt;
        if (!edge)
            return;
        p = *edge;
    }
    std::vector<MeasurePoint>* list = MeasurePointsOf(*cur);
    if (!list || list->empty())
        return;
    std::vector<MeasurePoint>& pts = *list;
    const Vec3 w = W(float(p.x()), float(p.y()));
    switch (cur->m_nKind) {
    case kMeasureArrow:
    case kMeasureCircle:
        if (pts.size() >= 2)
            pts[1].m_vPos = w;
        break;
    case kMeasureRect:
        if (pts.size() >= 4) {
            const QPointF s0 = m_host.WorldToScreen(pts[0].m_vPos);
            pts[1].m_vPos = W(float(p.x()), float(s0.y()));
            pts[2].m_vPos = w;
            pts[3].m_vPos = W(float(s0.x()), float(p.y()));
            if (!m_bRegionLabelAtFirstCorner)
                cur->m_rect.m_vLabelPos = pts[1].m_vPos;
        }
        break;
    case kMeasurePolygon:
    case kMeasureLines:
        pts.back().m_vPos = w;
        break;
    case kMeasureAngle3:
        pts.back().m_vPos = w;
        cur->m_angle.m_vLabelPos = w;
        break;
    case kMeasureAngle4:
        if (!cur->m_angle4.m_points2.empty())
            cur->m_angle4.m_points2.back().m_vPos = w;
        else if (!cur->m_angle4.m_bFirstLineDone)
            pts.back().m_vPos = w;
        break;
    case kMeasureDistance:
        if (pts.size() >= 2) {
            pts[1].m_vPos = w;
            cur->m_distance.m_vLabelPos = w;
        }
        break;
    default:
        break;
    }
}

void MeasureEngine::FinishAnnotation()
{
    // Only the view drawing the record finishes it: the tool panel asks every
    // view, and an older record of the same kind here must stay as it is.
    if (!m_pTools->m_bAnnotationMode || !OwnsRecordInProgress())
        return;
    MeasurementRecord* cur = CurrentRecord();
    if (!cur || cur->m_nKind != m_pTools->m_nToolKind)
        return;
    if (cur->m_nKind == kMeasurePolygon) {
        std::vector<MeasurePoint>& pts = cur->m_polygon.m_points;
        if (!pts.empty())
            pts.back().m_vPos = pts.front().m_vPos;
        FinishTool(true);
    } else if (cur->m_nKind == kMeasureLines) {
        m_nEditingAnnotation = int(m_vecMeasurements.size()) - 1;
        MeasurementRecord& last = m_vecMeasurements.back();
        if (last.m_nKind == kMeasureLines && !last.m_lines.m_points.empty())
            last.m_lines.m_points.pop_back();
        FinishTool(true);
    }
}

// ---- text ----

bool MeasureEngine::UpperCaseFor(const QKeyEvent& event)
{
    const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
    const QString text = event.text();
    if (text.size() == 1 && text[0].isLetter()) {
        // The produced character already folds Shift and Caps Lock together.
        const bool capsLock = text[0].isUpper() != shift;
        return shift != capsLock;
    }
    return shift;
}

void MeasureEngine::OnAnnotationTextKey(QKeyEvent* event)
{
    if (!event)
        return;
    EndTypingOffSection();
    m_bUpperCase = UpperCaseFor(*event) ? 1 : 0;
    const int key = event->key();
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (r.m_nKind != kMeasureText || !r.m_text.m_anchor.m_bActive)
            continue;
        QString& text = r.m_text.m_strText;
        const bool sign = (key >= 32 && key <= 64) || (key >= 91 && key <= 96) || (key >= 123 && key <= 126);
        const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
        if (sign) {
            text.append(QChar(key));
        } else if (letter) {
            const QChar c(key);
            text.append(m_bUpperCase ? c : c.toLower());
        } else if (key == Qt::Key_Backspace) {
            text.chop(1);
        } else if (key == Qt::Key_Return || key == Qt::Key_Escape) {
            m_pTools->m_bAnnotationMode = false;
            m_pTools->m_bAnnotationInProgress = false;
            r.m_text.m_anchor.m_bActive = 0;
            m_host.OnTextEntryEnded();
            break;
        }
    }
}

// ---- line profile ----

void MeasureEngine::DropStaleLineProfileEnd()
{
    if (m_vecLineProfilePoints.empty())
        return;
    if (!m_pTools->m_bLineProfileMode || m_pTools->m_nLineProfileArming != m_nLineProfileArming)
        m_vecLineProfilePoints.clear();
}

bool MeasureEngine::ShowLineProfile(QPoint p, bool onImageOnly)
{
    DropStaleLineProfileEnd();
    if (m_pTools->m_bAnnotationMode || !m_pTools->m_bLineProfileMode)
        return false;
    if (onImageOnly && !m_host.SliceScreenRect().contains(p)) {
        qCDebug(lcProgram).noquote() << "Message : Mouse Point Range Out!!";
        return false;
    }
    solvaneApp* app = GetApp();
    if (!app || !app->m_pVolume[0])
        return false;
    // The end keeps its place on the view's plane, where the band is drawn;
    // its voxel is the one under it in the volume.
    LineProfilePoint lp;
    lp.m_vWorld = W(float(p.x()), float(p.y()));
    const Vec3 inVolume = m_host.VolumePointOf(lp.m_vWorld);
    app->m_pVolume[0]->WorldToVoxel(&lp.m_vVoxel, &inVolume);
    m_vecLineProfilePoints.push_back(lp);
    m_nLineProfileArming = m_pTools->m_nLineProfileArming;
    if (m_vecLineProfilePoints.size() != 2)
        return false;

    {
        // Owned here and gone once it closes: one dialog per profile, none left behind.
        auto dlg = std::make_unique<solvaneDialogs::LineProfileDialog>(nullptr);
        const Vec3 a = m_vecLineProfilePoints[0].m_vWorld, b = m_vecLineProfilePoints[1].m_vWorld;
        dlg->m_vStart = m_vecLineProfilePoints[0].m_vVoxel;
        dlg->m_vEnd = m_vecLineProfilePoints[1].m_vVoxel;
        // On a bent plane each sample is the voxel under its own point of the
        // line, and the length is the line's own, along the plane.
        if (m_host.PlaneBends())
            for (int k = 0; k < solvaneDialogs::LineProfileDialog::kSamples; ++k) {
                const float t = float(k) / float(solvaneDialogs::LineProfileDialog::kSamples - 1);
                const Vec3 q = m_host.VolumePointOf(a + (b - a) * t);
                Vec3 voxel;
                app->m_pVolume[0]->WorldToVoxel(&voxel, &q);
                dlg->m_vecPathVoxels.push_back(voxel);
            }
        dlg->m_fDistance = app->GetDistance3D(a, b);
        dlg->InitDevice();
        dlg->CalcDataValue();
        dlg->setModal(true);
        dlg->exec();
    }
    m_vecLineProfilePoints.clear();
    m_pTools->m_bLineProfileMode = false;
    m_host.OnLineProfileClosed();
    return true;
}

// ---- picking ----

void MeasureEngine::PickMeasurementPoint(QPoint p, bool planePicked)
{
    // The end being drawn follows to the press first, as a move there would
    // have brought it: the press that ends a record picks that end.
    TrackDrawingPoint(p);
    // The view that measured last keeps the record code until the next press elsewhere
    // takes it; only a record still being drawn in another view holds this one back.
    if (AnotherViewDrawing() || planePicked || m_pTools->m_bLineProfileMode)
        return;
    // Delete takes what this press picks, or nothing: an earlier pick after
    // the hit, or a note that shows no mark of being chosen, stays unchosen.
    for (MeasurementRecord& r : m_vecMeasurements)
        r.m_bSelected = 0;
    for (MeasurementRecord& r : m_vecMeasurements) {
        // A record of another section is not on the screen: a press there is
        // a press on the image (window and level), not on its hidden handles.
        const bool shown = ShownHere(r);
        if (isOutlineKind(r.m_nKind)) {
            std::vector<MeasurePoint>* lists[2] = {MeasurePointsOf(r),
                                                   r.m_nKind == kMeasureAngle4 ? &r.m_angle4.m_points2 : nullptr};
            for (std::vector<MeasurePoint>* list : lists) {
                if (!list)
                    continue;
                for (MeasurePoint& pt : *list) {
                    if (shown && hitsPoint(m_host.WorldToScreen(pt.m_vPos), p)) {
                        pt.m_bActive = 1;
                        r.m_bSelected = 1;
                        m_bMeasurementPicked = 1;
                        return;
                    }
                    pt.m_bActive = 0;
                    m_bMeasurementPicked = 0;
                }
            }
        } else if (r.m_nKind == kMeasureText) {
            if (PickText(r, p, DrawnLabelOf(size_t(&r - m_vecMeasurements.data()))))
                return;
            m_bMeasurementPicked = 0;
        }
    }
}

bool MeasureEngine::PickText(MeasurementRecord& r, QPoint p, const DrawnLabel* drawn)
{
    // Only one text is edited or dragged at a time: a press on texts first lets all go.
    clearTextFlags(m_vecMeasurements);
    if (!ShownHere(r))
        return false;
    QPointF s = m_host.WorldToScreen(r.m_text.m_anchor.m_vPos);
    if (drawn)
        s += drawn->shift;
    if (!hitsText(s, r.m_text.m_strText, p) && !(drawn && drawn->box.contains(p)))
        return false;
    r.m_text.m_anchor.m_bActive = 1;
    r.m_text.m_anchor.m_bDragging = 1;
    r.m_bSelected = 1;
    m_bMeasurementPicked = 1;
    return true;
}

void MeasureEngine::PickMeasurementLabel(QPoint p, bool planePicked)
{
    if (AnotherViewDrawing() || m_pTools->m_bLineProfileMode || planePicked)
        return;
    for (size_t i = 0; i < m_vecMeasurements.size(); ++i) {
        MeasurementRecord& r = m_vecMeasurements[i];
        // A label drawn away from its own place is picked where it is seen.
        const DrawnLabel* drawn = DrawnLabelOf(i);
        if (hasLabel(r.m_nKind)) {
            QPointF s = m_host.WorldToScreen(*labelPos(r));
            if (drawn)
                s += drawn->shift;
            const int left = int(s.x() - 10);
            if (ShownHere(r) && (inBox(p, left, int(s.y() - 20), int(s.x() + 80), int(s.y() + 20))
                                 || (drawn && drawn->box.contains(p)))) {
                *labelGrabbed(r) = 1;
                m_bMeasurementPicked = 1;
                m_nLabelGrabOffsetX = left - p.x();
                return;
            }
            *labelGrabbed(r) = 0;
        } else if (r.m_nKind == kMeasureText) {
            if (PickText(r, p, drawn))
                return;
        }
    }
}

// ---- dragging ----

void MeasureEngine::DragPickedPoints(QPoint p)
{
    if (m_pTools->m_bAnnotationMode || !m_host.SliceScreenRect().contains(p))
        return;
    const Vec3 w = W(float(p.x()), float(p.y()));
    for (MeasurementRecord& r : m_vecMeasurements) {
        switch (r.m_nKind) {
        case kMeasureArrow:
        case kMeasureLines:
        case kMeasureAngle3:
        case kMeasureDistance:
        case kMeasureAngle4:
            for (MeasurePoint& pt : *MeasurePointsOf(r))
                if (pt.m_bActive)
                    pt.m_vPos = w;
            if (r.m_nKind == kMeasureAngle4)
                for (MeasurePoint& pt : r.m_angle4.m_points2)
                    if (pt.m_bActive)
                        pt.m_vPos = w;
            break;
        case kMeasureRect: {
            std::vector<MeasurePoint>& c = r.m_rect.m_points;
            if (c.size() < 4)
                break;
            // picked corner -> (opposite, set to W(t.x, p.y), set to W(p.x, t.y))
            static const int kRule[4][3] = {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 0}};
            for (int i = 0; i < 4; ++i) {
                if (!c[size_t(i)].m_bActive)
                    continue;
                c[size_t(i)].m_vPos = w;
                const QPointF t = m_host.WorldToScreen(c[size_t(kRule[i][0])].m_vPos);
                c[size_t(kRule[i][1])].m_vPos = W(float(t.x()), float(p.y()));
                c[size_t(kRule[i][2])].m_vPos = W(float(p.x()), float(t.y()));
            }
            break;
        }
        case kMeasureCircle: {
            std::vector<MeasurePoint>& c = r.m_circle.m_points;
            if (c.size() < 2)
                break;
            if (c[0].m_bActive) {
                const Vec3 d = w - c[0].m_vPos;
                c[0].m_vPos = w;
                c[1].m_vPos += d;
            } else if (c[1].m_bActive) {
                c[1].m_vPos = w;
            }
            break;
        }
        case kMeasurePolygon: {
            std::vector<MeasurePoint>& pts = r.m_polygon.m_points;
            const size_t n = pts.size();
            for (size_t i = 0; i < n; ++i) {
                if (!pts[i].m_bActive)
                    continue;
                if (i == 0 || i + 1 == n) {
                    pts.front().m_vPos = w;
                    pts.back().m_vPos = w;
                } else {
                    pts[i].m_vPos = w;
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

void MeasureEngine::DragPickedLabel(QPoint p, QPoint last)
{
    if (m_pTools->m_bAnnotationMode || !m_host.SliceScreenRect().contains(p))
        return;
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (hasLabel(r.m_nKind) && *labelGrabbed(r)) {
            *labelPos(r) = W(float(p.x() + m_nLabelGrabOffsetX), float(p.y()));
        } else if (r.m_nKind == kMeasureText && r.m_text.m_anchor.m_bDragging) {
            r.m_text.m_anchor.m_vPos += W(float(p.x()), float(p.y())) - W(float(last.x()), float(last.y()));
        }
    }
}

void MeasureEngine::EndMeasureDrag()
{
    // A grab lasts one press: the next left drag adjusts window and level again.
    m_bMeasurementPicked = 0;
    for (MeasurementRecord& r : m_vecMeasurements) {
        if (r.m_nKind == kMeasureText) {
            r.m_text.m_anchor.m_bDragging = 0;
            continue;
        }
        std::vector<MeasurePoint>* pts = MeasurePointsOf(r);
        if (!pts)
            continue;
        for (MeasurePoint& pt : *pts)
            pt.m_bActive = 0;
        if (r.m_nKind == kMeasureAngle4)
            for (MeasurePoint& pt : r.m_angle4.m_points2)
                pt.m_bActive = 0;
        if (hasLabel(r.m_nKind) && !pts->empty())
            *labelGrabbed(r) = 0;
    }
}

// ---- deleting ----

bool MeasureEngine::DeleteSelectedMeasurement()
{
    // Only what is seen selected: a record selected in another section stays.
    for (size_t i = 0; i < m_vecMeasurements.size(); ++i) {
        if (m_vecMeasurements[i].m_bSelected && ShownHere(m_vecMeasurements[i])) {
            m_vecMeasurements.erase(m_vecMeasurements.begin() + std::ptrdiff_t(i));
            RecordErased(int(i));
            return true;
        }
    }
    return false;
}

void MeasureEngine::ClearAnnotations()
{
    m_vecMeasurements.clear();
    m_vecDrawnLabels.clear();
    m_nEditingAnnotation = -1;
    m_nDrawingRecord = -1;
    if (OwnsRecordInProgress())
        m_pTools->m_bAnnotationInProgress = false;
}

// ---- drawing ----

void MeasureEngine::DrawMeasurements()
{
    // The views draw the pending end's rubber band from this list.
    DropStaleLineProfileEnd();
    // The frame shows the section as it now stands: a note left behind by it
    // is typed no more.
    EndTypingOffSection();
    MeasureDrawer drawer(m_host);
    drawer.SetSectionFilter(m_bCurrentSectionOnly, m_fSectionTolerance);
    drawer.SetHeldRegionRedsStdOnly(m_bHeldRegionRedsStdOnly);
    drawer.Draw(m_vecMeasurements, &m_vecDrawnLabels);
}
