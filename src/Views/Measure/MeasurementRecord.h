#pragma once

#include "platform/gfx/Math.h"

#include <QString>

#include <memory>
#include <vector>

// The measurement record of the views and the small records several view
// families share.

// Tool codes; a record's kind is one of 0 to 10 (a line profile makes no record).
enum MeasureToolKind {
    kMeasureArrow = 0,
    kMeasureRect = 1,
    kMeasureCircle = 2,
    kMeasurePolygon = 3,
    kMeasureLines = 4,
    kMeasureAngle3 = 5,
    kMeasureAngle4 = 6,
    kMeasureText = 7,
    kMeasureDistance = 8,
    kMeasureDistance3D = 9,
    kMeasureAngle3D = 10,
    kMeasureLineProfile = 11,
    kToolFrameCapture = 13,
    kToolCaptureList = 14,
};

// One handle of a measurement.
struct MeasurePoint
{
    gfx::Vec3 m_vPos;
    int m_bActive = 0;   // held by the select tool; for a text anchor, being edited
    int m_bDragging = 0; // a text anchor pressed for moving
};

struct MeasurePointList
{
    std::vector<MeasurePoint> m_points;
};

struct MeasureLabeledList
{
    std::vector<MeasurePoint> m_points;
    unsigned char m_bLabelGrabbed = 0; // the label is held: drawn red instead of green
    gfx::Vec3 m_vLabelPos;
};

struct MeasureTwoLines
{
    std::vector<MeasurePoint> m_points;
    std::vector<MeasurePoint> m_points2;
    int m_bFirstLineDone = 0;
};

struct MeasureRect
{
    std::vector<MeasurePoint> m_points; // four corners in order
    MeasurePoint m_panoCorners[4];      // the corners in the panorama plane
    float m_fStartColumn = 0, m_fEndColumn = 0, m_fStartHeight = 0, m_fEndHeight = 0;
    unsigned char m_bLabelGrabbed = 0;
    gfx::Vec3 m_vLabelPos;
};

struct MeasureText
{
    MeasurePoint m_anchor;
    QString m_strText;
};

// One measurement or annotation of a view; only the part of its kind is used.
struct MeasurementRecord
{
    int m_nKind = kMeasureArrow;
    MeasurePointList m_arrow;
    MeasureRect m_rect;
    MeasurePointList m_polygon;
    MeasurePointList m_circle;
    MeasureLabeledList m_lines;
    MeasureLabeledList m_angle;
    MeasureTwoLines m_angle4;
    MeasureText m_text;
    MeasureLabeledList m_distance;
    MeasurePointList m_distance3D;
    MeasurePointList m_angle3D;
    int m_bSelected = 0;
};

struct LineProfilePoint
{
    gfx::Vec3 m_vWorld;
    gfx::Vec3 m_vVoxel;
};

// One vertex of a binary STL mesh (fixtures, abutments, crowns, manipulators,
// map meshes): position then normal, drawn as XYZ | NORMAL with a 24-byte stride.
struct MeshVertex
{
    float x = 0, y = 0, z = 0;    // position
    float nx = 0, ny = 0, nz = 0; // normal
};
static_assert(sizeof(MeshVertex) == 24, "MeshVertex must keep the 24-byte vertex layout");

struct TubeVertex
{
    gfx::Vec3 m_vPos;
    gfx::Vec3 m_vNormal;
};
static_assert(sizeof(TubeVertex) == 24, "TubeVertex is drawn as XYZ | NORMAL");

struct NervePoint
{
    gfx::Vec3 m_vPos;  // volume space
    int m_bPicked = 0; // lies under the last click
};

struct NerveCanalSample
{
    gfx::Vec3 m_vPos;
};

struct NerveUndoState
{
    gfx::Vec3 m_vVolumePos;
    gfx::Vec3 m_vPanoPos;
    // Where the sections stood along the curve before the point was added
    // and where the point put them; -1 where the point moved none.
    int m_nSectionBefore = -1;
    int m_nSectionAfter = -1;
};

struct FixtureUndoState
{
    int m_nFixture = 0;
    gfx::Vec3 m_vPosition;
    gfx::Matrix m_matRotation;
    gfx::Vec3 m_vDirX, m_vDirY, m_vDirZ;
};

// The payload of a placement-history entry; kinds 2, 5 and 7 carry one.
struct PlacementUndoPayload
{
    virtual ~PlacementUndoPayload() = default;
};

template <typename T>
struct PlacementUndoData : PlacementUndoPayload
{
    T m_state;
};

struct PlacementUndoRecord
{
    int m_nKind = 0;
    std::unique_ptr<PlacementUndoPayload> m_pPayload;
};

// The picking ray of the implant coronal view and of cross-section view 0.
struct ImplantViewRay
{
    gfx::Vec3 m_vDirection;
    gfx::Vec3 m_vOrigin;
};
using SectionViewRay = ImplantViewRay;

struct AxisGlyphVertex
{
    gfx::Vec3 m_vPos;
    unsigned int m_color = 0; // ARGB
};
static_assert(sizeof(AxisGlyphVertex) == 16, "AxisGlyphVertex is drawn as XYZ | DIFFUSE");

inline float RadToDeg(float radians)
{
    return radians * 57.29578f;
}
