#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

#include "Views/Measure/MeasurementRecord.h"
#include "platform/gfx/Math.h"

// The plan a project file holds, as plain values: what the writer gathers
// from the running program and what the reader applies once the whole file
// has decoded. The codec below turns it into the file's bytes and back.
namespace solvane {

// One measurement or annotation. Kinds 0 to 10; a position the file left
// out (a kind it does not store) is kept as kMeasureLineProfile without
// points, so record positions survive a round trip.
struct PlanRecord
{
    int kind = kMeasureLineProfile;
    std::vector<gfx::Vec3> points; // a four-point angle: first line 0-1, second 2-3
    QString text;                  // text annotations only
};

struct PlanView
{
    QString name; // element name of the view, such as "AxialView"
    std::vector<PlanRecord> records;
};

struct PlanTab
{
    bool present = false; // the tab element is written even when its views are all empty
    std::vector<PlanView> views;
};

enum PlanTabIndex { PlanTabImplant = 0, PlanTabMpr = 1, PlanTabCross = 2, PlanTabCount = 3 };

struct PlanNerve
{
    std::vector<gfx::Vec3> volumePoints;
    std::vector<gfx::Vec3> panoPoints; // as many as volumePoints
    float radius = 0.1f;
};

struct PlanFixture
{
    int index = 0;
    QString id, product, platform, body, length;
    int displayAbutment = 0;
    QString abutProduct, abutPlatform, abutAngle, abutLength;
    gfx::Vec3 position;
    std::array<float, 12> rotation{}; // rows 1 to 3 of the 4x4 matrix
    gfx::Vec3 xDir, yDir, zDir;
    gfx::Vec3 abutmentPosition;
};

struct PlanCrown
{
    int index = 0;
    QString id;
    int lockCrown = 0;
    int showCrown = 0;
    gfx::Vec3 position;
    std::array<float, 12> rotation{};
    gfx::Vec3 xDir, yDir, zDir;
};

struct ProjectPlan
{
    bool interlocked = false;
    bool hasCrop = false;
    std::array<float, 6> cropPercent{}; // the application's crop array order
    QString studyPath;                  // plain; the file holds it enciphered
    bool hasVolume = false;
    gfx::Vec3 volumeCentre;
    gfx::Quaternion volumeRotation;
    float zoom = 0.0f;
    std::vector<PlanNerve> nerves;
    std::vector<gfx::Vec3> curvePoints; // world positions of the arch's control points
    // The panorama band's thickness across the curve (world units); 0 when
    // the file has none (files before it was kept), so the reset one stands.
    float curveThickness = 0.0f;
    std::vector<PlanFixture> fixtures;
    std::vector<PlanCrown> crowns;
    QString comment;
    std::array<PlanTab, PlanTabCount> tabs;
};

// The root's version; files of a later version are refused.
constexpr int kProjectFileVersion = 310000001;
// Larger files are refused before parsing.
constexpr qint64 kProjectFileMaxBytes = 64 * 1024 * 1024;

// Element names of a tab's views, in the order they are written.
const std::vector<QString>& PlanTabViewNames(int tab);
const char* PlanTabElementName(int tab);

// The element name of a record kind; null for kinds the file does not store.
const char* PlanRecordElementName(int kind);
// Points a kind always has; 0 for polygon and polyline (any number), -1 for
// kinds that are not stored.
int PlanRecordPointCount(int kind);

// Record <-> plan record. A record of a stored kind that lacks the points of
// its kind becomes a left-out position.
PlanRecord ToPlanRecord(const MeasurementRecord& record);
// False for a left-out position (nothing to put in a view's list).
bool FromPlanRecord(const PlanRecord& plan, MeasurementRecord& record);

// The file's bytes. includePath false leaves "path" out (the export's copy).
QByteArray EncodeProjectPlan(const ProjectPlan& plan, bool includePath);

// Decodes and checks the whole file. On false, error says what is wrong and
// plan is untouched.
bool DecodeProjectPlan(const QByteArray& bytes, ProjectPlan& plan, QString& error);

} // namespace solvane
