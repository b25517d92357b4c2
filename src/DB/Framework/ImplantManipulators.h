#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "DB/Framework/ImplantObject.h"

class QWidget;
class solvaneApp;

// The manipulators of placed implant parts, for every view that shows or
// picks them: the handle meshes read from the nine manipulator files, the
// sample rings and lines the pickers search, and the fixture's guide quads.
// All of it lies in the part's own coordinates around its manipulator
// centre, so it does not change when the part moves or turns.
namespace ImplantManipulators {

// One scale for every part kind: a ring of the manipulator files (radius 8)
// then lies on its pick ring of radius 1.2.
constexpr float kMeshScale = 0.15f;
constexpr float kAxisArrowScale = 0.07f;
constexpr float kAxisArrowStretch = 8.0f; // the axis arrow is long and thin
constexpr float kRingRadius = 1.2f;
constexpr float kGuideQuadSize = 2.0f;
constexpr int kFileCount = 9;

// File indices, as the main window numbers them.
enum File { DirectionX, DirectionY, DirectionZ, RotationX, RotationY, RotationZ, RotationX2D, RotationY2D, RotationZ2D };

// "DirectionX.stl" ... "RotationZ2D.stl"; empty for an index out of range.
QString FileName(int file);
// <base>/Data/Manipulator.
QString DefaultFolder();

// The nine files of one folder, each read at most once.
class Files
{
public:
    explicit Files(QString folder = DefaultFolder());
    // Null when the file cannot be read.
    const QByteArray* Data(int file);
    // Names of the files that could not be read so far, in file order.
    QStringList Missing() const;

private:
    enum State { Unread, Read, Unreadable };
    QString m_folder;
    std::array<QByteArray, kFileCount> m_data;
    std::array<State, kFileCount> m_state{};
};

// A binary STL manipulator as a triangle list: three vertices per whole
// facet in file order, positions times scale (z then times zStretch), each
// vertex with its facet's normal as stored. The box of the facets' third
// vertices is centred on centre. A trailing partial facet is dropped; data
// shorter than the 84-byte head holds no facet.
std::vector<MeshVertex> ReadMesh(const QByteArray& data, float scale, float zStretch, gfx::Vec3 centre);

// Sample ring (0 about X, 1 about Y, 2 about Z) of radius 1.2 round centre;
// point k lies k degrees round, point 360 closes it.
void BuildRing(ManipulatorGeometry& g, int ring, gfx::Vec3 centre);
// Line `line` along axis (0 X, 1 Y, 2 Z): point j = centre + u (j - 50) step.
void BuildLine(ManipulatorGeometry& g, int line, int axis, gfx::Vec3 centre, float step);
// The short handle line of a fixture: points 40..59 at (k - 50) 0.15 along
// the axis from centre, all others the origin.
void BuildHandleLine(ManipulatorGeometry& g, int line, int axis, gfx::Vec3 centre);

// A file that cannot be read leaves its mesh and its samples as they were.
void LoadFixture(FixtureObject& f, Files& files);
void LoadCrown(CrownObject& c, Files& files);
// Around the centre of the abutment's model box.
void LoadAbutment(AbutmentObject& a, Files& files);
// Lines 3..5 along the fixture's own axes through its manipulator centre.
void BuildFixtureAxisLines(FixtureObject& f);
// Quads XY, XZ, YZ of half height size round the manipulator centre, with
// the XY handle pair, the XY pair turned by the fixture's rotation, and the
// YZ pair in m_vGuideLine 0, 1 and 2.
void BuildFixtureGuideQuads(FixtureObject& f, float size = kGuideQuadSize);
// An abutment's quads XY (as built, round its origin), XZ and YZ (turned by
// its rotation round its box centre, then turned back by its Z angle or on
// by its X angle), its XY pair in m_vGuideLine 0 and its YZ pair in 1.
void BuildAbutmentGuideQuads(AbutmentObject& a, float size = kGuideQuadSize);

enum class Part { Fixture, Abutment, Crown };
// Called with the names of the files that could not be read.
using Reporter = std::function<void(const QStringList& missing)>;
// The step every placement runs when part of implant i has been added:
// loads its manipulators. Missing files are reported once per placement:
// the fixture's load (which starts every placement) reports them, its
// abutment's and crown's loads only files not reported since.
void LoadAddedPart(solvaneApp& app, int i, Part part, const Reporter& report);
// The program's report: one message box.
Reporter MessageReporter(QWidget* parent);

} // namespace ImplantManipulators
