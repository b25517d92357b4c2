#pragma once

#include "Views/Measure/MeasurementRecord.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class MeasureViewHost;
namespace gfx {
class Device;
class Effect;
} // namespace gfx

// The first point list of a record (the first pair of a four-point angle);
// null for kinds without one.
std::vector<MeasurePoint>* MeasurePointsOf(MeasurementRecord& r);
const std::vector<MeasurePoint>* MeasurePointsOf(const MeasurementRecord& r);

// Where a frame drew a record's value label or text: the box in client
// pixels and how far it stands from its own place. A null box: none drawn.
struct DrawnLabel
{
    QRect box;
    QPoint shift;
};

// Where a label box goes: inside area (when area is not empty), clear of the
// boxes taken, as near its own place as it can, going down sooner than up or
// sideways; when nothing is clear, where it covers the least of them (its
// own place, inside area, when nowhere covers less).
QRect PlaceLabelBox(const QRect& box, const QRect& area, const std::vector<QRect>& taken);

// Draws a view's records for one frame: lines and rings in the slice's world
// space through the "Mesh" technique, labels through the view's text routine.
// Reads the records only.
class MeasureDrawer
{
    Q_DECLARE_TR_FUNCTIONS(MeasureDrawer)

public:
    explicit MeasureDrawer(MeasureViewHost& host);

    void SetSectionFilter(bool onlyCurrentSection, float tolerance);
    void SetHeldRegionRedsStdOnly(bool on) { m_bHeldRegionRedsStdOnly = on; }
    // drawn, when given, gets one entry a record: where its label went.
    void Draw(const std::vector<MeasurementRecord>& records, std::vector<DrawnLabel>* drawn = nullptr);

    // Arms shorter than this (world units) give an angle no label.
    static constexpr float kMinAngleArm = 0.1f;
    // The angle in degrees between two directions, 0 to 180; false when either is too short.
    static bool AngleBetween(const gfx::Vec3& a, const gfx::Vec3& b, float* degrees);
    // Whether the record lies on the section of these corners: its first
    // point within tolerance world units of the plane.
    static bool OnSection(const MeasurementRecord& r, const gfx::Vec3 corners[4], float tolerance);

private:
    bool OnCurrentSection(const MeasurementRecord& r) const;

    void DrawArrow(const MeasurementRecord& r);
    void DrawRoiStatistics(const MeasurementRecord& r);
    void DrawCircle(const MeasurementRecord& r);
    void DrawChain(const MeasurementRecord& r); // polygon and polyline
    void DrawAngle3Point(const MeasurementRecord& r);
    void DrawAngle4Point(const MeasurementRecord& r);
    void DrawTextAnnotation(const MeasurementRecord& r);
    void DrawDistance(const MeasurementRecord& r);

    void OutlineColor(const MeasurementRecord& r, const std::vector<MeasurePoint>& pts);
    void SetColor(const gfx::Vec4& c);
    void BeginMesh();
    void Strip(const gfx::Vec3* points, int count, int pass);
    void Segments(const std::vector<MeasurePoint>& pts, int pass);
    std::vector<gfx::Vec3> Ring(const gfx::Vec3& centre, const gfx::Vec3& w, float radius) const;
    void HandleRings(const std::vector<MeasurePoint>& pts, const gfx::Vec3& w, int pass);
    struct Placed
    {
        gfx::Vec3 anchor; // the label's own anchor
        QRect box;        // where its text went, client pixels
        QPoint shift;     // from its own place
    };
    // Draws the lines of a value label right of anchor (left edge gap pixels
    // from it), inside the view and clear of the labels this frame drew before
    // and of the panels and fixed texts over the view.
    // Lines from firstRedLine on are red while the label is picked.
    Placed Label(const gfx::Vec3& anchor, const QStringList& lines, bool picked, int gap = 20, int firstRedLine = 0);
    // The box's place kept for the record being drawn, and taken for the
    // labels after it.
    QRect Place(const QRect& box);
    // A line from origin to a label that left its reference point: to the
    // box where the label was moved to stay in sight, else to its anchor.
    void Leader(const gfx::Vec3& origin, const gfx::Vec3& reference, const Placed& label);

    MeasureViewHost& m_host;
    gfx::Device* m_pDevice = nullptr;
    gfx::Effect* m_pEffect = nullptr;
    bool m_bSectionOnly = false;
    float m_fTolerance = 0.05f;
    bool m_bHeldRegionRedsStdOnly = false;
    gfx::Vec3 m_u, m_v, m_n;      // slice axes and normal
    gfx::Vec3 m_corners[4];
    std::vector<QRect> m_labelsDrawn; // client-pixel boxes of this frame's texts
    std::vector<QRect> m_covers;      // panels over the view and its fixed texts
    QRect m_area;                     // where labels stay
    DrawnLabel* m_pDrawn = nullptr;   // the entry of the record being drawn
};
