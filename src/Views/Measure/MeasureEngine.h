#pragma once

#include "Views/Measure/MeasurementRecord.h"
#include "Views/Measure/MeasureDrawer.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QKeyEvent;
class WorkspaceTools;

// What a 2D view lends the measurement engine: its mapping between client
// pixels and world points on its plane, its text routine and its work space.
class MeasureViewHost
{
public:
    virtual ~MeasureViewHost() = default;

    // W(x, y): the world point on the view's plane under a client pixel.
    virtual gfx::Vec3 ScreenToWorld(float x, float y) const = 0;
    // The client pixel of a world point.
    virtual QPointF WorldToScreen(const gfx::Vec3& world) const = 0;
    // The slice's outline in client pixels; records are made and dragged only inside it.
    virtual QRect SliceScreenRect() const = 0;
    // The slice corners c0..c3 in world units; the drawers take the slice's axes from them.
    virtual void GetSliceCorners(gfx::Vec3 corners[4]) const = 0;
    // Draws text in client pixels; fits rect to the text drawn. By default
    // in the application's label fonts, as every 2D view draws them.
    virtual void DrawTextLabel(const QString& text, QRect& rect, unsigned format, unsigned argb, bool bold);
    // Height in pixels of one line of a value label (DrawTextLabel's regular font).
    virtual int LabelLineHeight() const;
    // Mean, minimum, maximum and standard deviation of the voxel values over
    // the rectangle of four corners; false when they cannot be computed.
    virtual bool ComputeRoiStatistics(const gfx::Vec3 corners[4], float stats[4]) = 0;
    // A record was finished: resetPanel also resets the tool panel and the cursors.
    virtual void OnMeasureToolFinished(bool resetPanel) = 0;
    // A text entry ended (Return or Escape).
    virtual void OnTextEntryEnded() = 0;
    // The line profile's dialog closed.
    virtual void OnLineProfileClosed() = 0;
    // The volume point a point of the view's plane shows, and whether the
    // plane bends through the volume. The panorama's plane is the arch band
    // unrolled: its points go back through the curve, and a straight line on
    // it is a curved path in the volume.
    virtual gfx::Vec3 VolumePointOf(const gfx::Vec3& planePoint) const { return planePoint; }
    virtual bool PlaneBends() const { return false; }
    // Unit world direction toward the viewer; the distance line is drawn
    // lifted off the slice along it.
    virtual gfx::Vec3 ViewerSide() const { return gfx::Vec3(0, 0, -1); }
    // Pixels from the anchor to the left edge of a distance's label; the MPR
    // slices keep the gap of their other labels.
    virtual int DistanceLabelGap() const { return 10; }
    // The client area labels and notes stay inside, so none is cut at an
    // edge; empty for no limit. By default the view widget's own area, a few
    // pixels in from its edges and the frame drawn along them.
    virtual QRect LabelArea() const;
    // Client-pixel boxes of the panels and buttons floating over the view,
    // which would hide a label drawn under them. By default the view widget's
    // visible siblings over it.
    virtual std::vector<QRect> LabelCovers() const;
    // Client-pixel boxes of the texts the view itself draws in fixed places
    // (the study block, the orientation glyph and its letters): labels keep
    // clear of them as of the panels. None by default.
    virtual std::vector<QRect> FixedTextBoxes() const { return {}; }
};

// The measurement tools of every 2D view: creating records, the rubber band,
// finishing, picking at +-6 px, dragging handles and labels, text typing,
// deleting, labels and values, and drawing. The view routes its events here.
class MeasureEngine
{
public:
    MeasureEngine(MeasureViewHost& host, WorkspaceTools& tools, int viewCode);
    ~MeasureEngine();
    MeasureEngine(const MeasureEngine&) = delete;
    MeasureEngine& operator=(const MeasureEngine&) = delete;
    // The work space's tool state, once the work space exists.
    void SetTools(WorkspaceTools& tools) { m_pTools = &tools; }

    std::vector<MeasurementRecord> m_vecMeasurements;
    int m_nEditingAnnotation = -1;
    int m_bUpperCase = 0;
    int m_bMeasurementPicked = 0;
    int m_nLabelGrabOffsetX = 0;
    std::vector<LineProfilePoint> m_vecLineProfilePoints;
    // Where the last frame drew each record's label or text, one entry a
    // record; presses pick a label where it is seen.
    std::vector<DrawnLabel> m_vecDrawnLabels;

    // Press steps; planePicked: a plane line of the view lies under the press.
    void PickMeasurementPoint(QPoint p, bool planePicked);
    void CreateMeasurement(QPoint p);
    // True when the dialog ran (the view then ends its left drag). With
    // onImageOnly a press outside the image adds no end.
    bool ShowLineProfile(QPoint p, bool onImageOnly = false);
    void PickMeasurementLabel(QPoint p, bool planePicked);
    // Move steps; last is the cursor of the previous event.
    void TrackDrawingPoint(QPoint p);
    void DragPickedPoints(QPoint p);
    void DragPickedLabel(QPoint p, QPoint last);
    // Release, keys, double click. The release also ends the press's grab.
    void EndMeasureDrag();
    // False when no measurement was selected.
    bool DeleteSelectedMeasurement();
    void FinishAnnotation();
    void OnAnnotationTextKey(QKeyEvent* event);
    void ClearAnnotations();
    // Escape, a tool reset or another tool chosen while a record is being
    // drawn: the half-made record goes, in whichever view it was begun, and
    // that view draws again. False when none was being drawn.
    static bool GiveUpRecordsInProgress();
    int CountAnnotations() const { return static_cast<int>(m_vecMeasurements.size()); }

    // Draws every record inside the view's scene, with the view's matrices set on the effect.
    void DrawMeasurements();

    // Views that show one section of many (panorama, cross-sections) draw only
    // the records lying on the shown section, within tolerance world units of
    // its plane. Off by default: the MPR views draw every record on every slice.
    void SetDrawCurrentSectionOnly(bool on, float tolerance = 0.05f);
    bool DrawsCurrentSectionOnly() const { return m_bCurrentSectionOnly; }
    // While a region's label is held, only its last line (the standard
    // deviation) turns red instead of all four (the implant section views).
    void SetHeldRegionRedsStdOnly(bool on) { m_bHeldRegionRedsStdOnly = on; }
    // A region being drawn keeps its statistics at its first corner (the
    // sagittal MPR view); elsewhere they ride on corner 1.
    void SetRegionLabelAtFirstCorner(bool on) { m_bRegionLabelAtFirstCorner = on; }

    int ViewCode() const { return m_nViewCode; }

    // Upper case for a letter key: Shift and Caps Lock each flip the case.
    // Caps Lock is read from the character the keyboard produced, as Qt has
    // no portable query for it.
    static bool UpperCaseFor(const QKeyEvent& event);

private:
    // The record at m_nEditingAnnotation, or null when that index names none.
    MeasurementRecord* CurrentRecord();
    // Clears the tool flags after a record; resetPanel also resets the panel and cursors.
    void FinishTool(bool resetPanel);
    // Keeps m_nEditingAnnotation pointing at its record after index was erased.
    void RecordErased(int index);
    bool OwnsRecordInProgress() const;
    // The nearest point of the image the view shows; none without an image.
    std::optional<QPoint> OnImageEdge(QPoint p) const;
    // A record is being drawn in another view: this view's presses pick nothing.
    bool AnotherViewDrawing() const;
    // The record is drawn in the view as it stands: on the shown section
    // where the view draws only that one's records.
    bool ShownHere(const MeasurementRecord& r) const;
    // A note being typed whose section the view no longer shows (the wheel
    // or the curve moved the section on) stops taking keys: its typing
    // ends as Return ends it, so no key edits a note out of sight.
    void EndTypingOffSection();
    // Clears every text's edit and drag flags, then picks r's text box under
    // p, moved with the text where the last frame drew it elsewhere.
    bool PickText(MeasurementRecord& r, QPoint p, const DrawnLabel* drawn);
    // Where the last frame drew record index's label; null when unknown.
    const DrawnLabel* DrawnLabelOf(size_t index) const;
    gfx::Vec3 W(float x, float y) const { return m_host.ScreenToWorld(x, y); }

    MeasureViewHost& m_host;
    WorkspaceTools* m_pTools;
    int m_nViewCode;
    bool m_bCurrentSectionOnly = false;
    float m_fSectionTolerance = 0.05f;
    bool m_bHeldRegionRedsStdOnly = false;
    bool m_bRegionLabelAtFirstCorner = false;

    // The record this view is drawing, from its first press to its finish; -1 none.
    int m_nDrawingRecord = -1;
    static std::vector<MeasureEngine*>& Engines();

    // The arming of the line profile whose first end is kept; an end of an
    // earlier arming (the tool reset or changed since) is dropped.
    int m_nLineProfileArming = 0;

public:
    // Forgets a kept first line-profile end once the tool was reset or
    // changed, so a later single press does not open the dialog at once.
    void DropStaleLineProfileEnd();
};
