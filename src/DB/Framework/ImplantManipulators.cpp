/*
 * Turns the manipulator STL files into handle meshes, computes the sample points for picking, and
 * lays guide quads round fixtures and abutments. LoadAddedPart picks the loader for the part kind,
 * hands it a file cache that lives for that one call, and passes newly unreadable names to the
 * reporter. Each loader fixes the part's manipulator centre first, because meshes, rings and lines
 * are all placed from it. Rings and lines are computed, not taken from the files, but those tied
 * to a handle mesh are rebuilt only when that mesh could be loaded.
 */
#include "DB/Framework/ImplantManipulators.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

#include "AppMessages.h"
#include "Utils/BaseFolder.h"
#include "solvaneApp.h"
#include "Utils/FileRead.h"

namespace ImplantManipulators {

namespace {

// The 80-byte STL header and the 4-byte facet count. The stored count is not read; the data size
// decides how many facets there are.
constexpr int kHeadSize = 84;
// Twelve 4-byte floats (normal, then three vertices) and a 2-byte attribute, which is skipped.
constexpr int kFacetSize = 50;
constexpr float kDegree = 0.017453292f;

// Indexed by the values of File, so both must keep the same order.
const char* const kNames[kFileCount] = {"DirectionX.stl",  "DirectionY.stl",  "DirectionZ.stl",
                                        "RotationX.stl",   "RotationY.stl",   "RotationZ.stl",
                                        "RotationX2D.stl", "RotationY2D.stl", "RotationZ2D.stl"};

// Facets are 50 bytes long, so their floats do not stay 4-byte aligned; copying the bits avoids a
// misaligned read, and the conversion makes the result independent of the machine's byte order.
float FloatAt(const uchar* p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// An axis outside 0..2 gives the zero vector, which would collapse a line onto its centre.
gfx::Vec3 Unit(int axis)
{
    return gfx::Vec3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
}

// Reads file into slot; false (slot kept) when the file cannot be read.
bool Load(Files& files, int file, float scale, float zStretch, gfx::Vec3 centre, std::vector<MeshVertex>& slot)
{
    const QByteArray* data = files.Data(file);
    if (!data)
        return false;
    // Data too short for a facet empties the slot and still counts as loaded, so the caller builds
    // its samples.
    slot = ReadMesh(*data, scale, zStretch, centre);
    return true;
}

} // namespace

QString FileName(int file)
{
    return file >= 0 && file < kFileCount ? QString::fromLatin1(kNames[file]) : QString();
}

QString DefaultFolder()
{
    return QDir(solvane::AppBaseFolder()).filePath(QStringLiteral("Data/Manipulator"));
}

Files::Files(QString folder) : m_folder(std::move(folder)) {}

// The pointer leads into this object's own storage and must not outlive it. The outcome of the
// first try is kept: a file that failed is neither tried again nor logged twice by the same
// object.
const QByteArray* Files::Data(int file)
{
    if (file < 0 || file >= kFileCount)
        return nullptr;
    const size_t k = size_t(file);
    if (m_state[k] == Unread) {
        const QString path = QDir(m_folder).filePath(FileName(file));
        // Handles of a few hundred facets each; a million is far beyond any.
        constexpr qint64 kMaxBytes = 84 + 50 * 1000 * 1000;
        QString why;
        if (solvane::ReadWholeFile(path, &m_data[k], kMaxBytes, &why)) {
            m_state[k] = Read;
        } else {
            qWarning().noquote() << QStringLiteral("Can not read the manipulator file %1: %2").arg(path, why);
            m_state[k] = Unreadable;
        }
    }
    return m_state[k] == Read ? &m_data[k] : nullptr;
}

// Lists only files that were asked for. An abutment, for example, never requests RotationZ or the
// 2D rings, so its load cannot report them.
QStringList Files::Missing() const
{
    QStringList names;
    for (int k = 0; k < kFileCount; ++k)
        if (m_state[size_t(k)] == Unreadable)
            names << FileName(k);
    return names;
}

std::vector<MeshVertex> ReadMesh(const QByteArray& data, float scale, float zStretch, gfx::Vec3 centre)
{
    std::vector<MeshVertex> mesh;
    // Whole facets only: 214 bytes give (214 - 84) / 50 = 2 facets, and the last 30 bytes are
    // ignored.
    const qint64 facets = data.size() < kHeadSize ? 0 : (data.size() - kHeadSize) / kFacetSize;
    mesh.reserve(size_t(facets) * 3);
    // Starts inverted so that the first facet sets both corners.
    gfx::Vec3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (qint64 i = 0; i < facets; ++i) {
        const uchar* f = bytes + kHeadSize + i * kFacetSize;
        MeshVertex v;
        v.nx = FloatAt(f);
        v.ny = FloatAt(f + 4);
        v.nz = FloatAt(f + 8);
        // v is declared outside this loop so that it still holds the third vertex when the box is
        // updated below.
        for (int n = 0; n < 3; ++n) {
            const uchar* p = f + 12 + n * 12;
            v.x = FloatAt(p) * scale;
            v.y = FloatAt(p + 4) * scale;
            v.z = FloatAt(p + 8) * scale * zStretch;
            mesh.push_back(v);
        }
        // The box follows the third vertex of each facet only.
        lo = gfx::Vec3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = gfx::Vec3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    const gfx::Vec3 c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    // The shift that brings the box centre to the wanted centre: with c.z = 5 and centre.z = 1,
    // every vertex moves by -4 in z. Without facets the inverted corners cancel to zero and
    // nothing is moved.
    const gfx::Vec3 d = c - centre;
    for (MeshVertex& v : mesh) {
        v.x -= d.x;
        v.y -= d.y;
        v.z -= d.z;
    }
    return mesh;
}

// Each ring has its own start and direction. Ring 0 runs from (0, 1.2, 0) to (0, 0, -1.2) at 90
// degrees, ring 1 from (0, 0, 1.2) to (1.2, 0, 0), and ring 2 from (0, 1.2, 0) to (1.2, 0, 0),
// each relative to centre.
void BuildRing(ManipulatorGeometry& g, int ring, gfx::Vec3 centre)
{
    if (ring < 0 || ring > 2)
        return;
    for (int k = 0; k < ManipulatorGeometry::kRingPoints; ++k) {
        const float s = kRingRadius * std::sin(float(k) * kDegree);
        const float c = kRingRadius * std::cos(float(k) * kDegree);
        const gfx::Vec3 p = ring == 0 ? gfx::Vec3(0, c, -s) : ring == 1 ? gfx::Vec3(s, 0, c) : gfx::Vec3(s, c, 0);
        g.m_vRing[size_t(ring)][size_t(k)] = centre + p;
    }
}

void BuildLine(ManipulatorGeometry& g, int line, int axis, gfx::Vec3 centre, float step)
{
    const gfx::Vec3 u = Unit(axis);
    // Point 50 is the centre itself, so the line is one step longer on the negative side: a step
    // of 0.1 spans -5.0 to 4.9. The line index is not checked and must be 0..8.
    for (int j = 0; j < ManipulatorGeometry::kLinePoints; ++j)
        g.m_vLine[size_t(line)][size_t(j)] = u * (float(j - 50) * step) + centre;
}

void BuildHandleLine(ManipulatorGeometry& g, int line, int axis, gfx::Vec3 centre)
{
    const gfx::Vec3 u = Unit(axis);
    // The used points span -1.5 to 1.35 along the axis. The unused ones are set to the model
    // origin, not to centre.
    for (int k = 0; k < ManipulatorGeometry::kLinePoints; ++k)
        g.m_vLine[size_t(line)][size_t(k)] =
            k >= 40 && k < 60 ? u * (float(k - 50) * 0.15f) + centre : gfx::Vec3(0, 0, 0);
}

namespace {

// Rings, 2D rings and arrows of a fixture or a crown; handle lines 6..8 for
// fixtures only.
template <typename Part>
void LoadRingsAndArrows(Part& part, Files& files, bool handles)
{
    // The caller must have set the centre already. Mesh slots are filled as 0..2 rings, 3..5 flat
    // rings and 6..8 arrows.
    const gfx::Vec3 c = part.m_vManipCenter;
    for (int r = 0; r < 3; ++r) {
        if (Load(files, RotationX + r, kMeshScale, 1.0f, c, part.m_vecManipMesh[size_t(r)]))
            BuildRing(part.m_manip, r, c);
    }
    // The 2D rings get meshes only; no sample points are built for them.
    for (int r = 0; r < 3; ++r)
        Load(files, RotationX2D + r, kMeshScale, 1.0f, c, part.m_vecManipMesh[size_t(3 + r)]);
    for (int a = 0; a < 3; ++a) {
        if (!Load(files, DirectionX + a, kMeshScale, 1.0f, c, part.m_vecManipMesh[size_t(6 + a)]))
            continue;
        const float step = a == 2 ? 1.0f : 0.1f; // the Z line reaches far along the implant axis
        BuildLine(part.m_manip, a, a, c, step);
        BuildLine(part.m_manip, a + 3, a, c, step);
        if (handles)
            BuildHandleLine(part.m_manip, a + 6, a, c);
    }
}

} // namespace

void LoadFixture(FixtureObject& f, Files& files)
{
    f.m_vManipCenter = gfx::Vec3(0, 0, 0);
    LoadRingsAndArrows(f, files, true);
    BuildFixtureAxisLines(f);
    // Reuses the arrow data already in the cache, at 0.07 across and 0.07 * 8 = 0.56 along z.
    Load(files, DirectionZ, kAxisArrowScale, kAxisArrowStretch, f.m_vManipCenter, f.m_vecManipMesh[9]);
    BuildFixtureGuideQuads(f);
}

void LoadCrown(CrownObject& c, Files& files)
{
    c.m_vManipCenter = gfx::Vec3(0, 0, 0);
    LoadRingsAndArrows(c, files, false);
}

// The model mesh must be filled before this call, since its box gives the centre; an empty model
// puts it at the origin. The mesh slots differ from those of a fixture: rings in 0..1, arrows in
// 2..4, axis arrow in 5.
void LoadAbutment(AbutmentObject& a, Files& files)
{
    gfx::Vec3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const MeshVertex& v : a.m_vecModelMesh) {
        lo = gfx::Vec3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = gfx::Vec3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    const gfx::Vec3 c = a.m_vecModelMesh.empty() ? gfx::Vec3(0, 0, 0) : (lo + hi) * 0.5f;
    a.m_vManipCenter = c;
    for (int r = 0; r < 2; ++r)
        if (Load(files, RotationX + r, kMeshScale, 1.0f, c, a.m_vecManipMesh[size_t(r)]))
            BuildRing(a.m_manip, r, c);
    // All three arrow lines use the short step, Z included, unlike a fixture's Z line.
    for (int k = 0; k < 3; ++k)
        if (Load(files, DirectionX + k, kMeshScale, 1.0f, c, a.m_vecManipMesh[size_t(2 + k)]))
            BuildLine(a.m_manip, k, k, c, 0.1f);
    Load(files, DirectionZ, kAxisArrowScale, kAxisArrowStretch, c, a.m_vecManipMesh[5]);
}

// Uses the axes as stored at the time of the call, with points from -5.0 to 4.9 along each.
void BuildFixtureAxisLines(FixtureObject& f)
{
    const gfx::Vec3 axes[3] = {f.m_vAxisX, f.m_vAxisY, f.m_vAxisZ};
    for (int a = 0; a < 3; ++a)
        for (int m = 0; m < ManipulatorGeometry::kLinePoints; ++m)
            f.m_manip.m_vLine[size_t(3 + a)][size_t(m)] = f.m_vManipCenter + axes[a] * float(m - 50) * 0.1f;
}

namespace {

// Handle pair of a quad: the midpoints of its left and right edges (c0-c3,
// c1-c2), pushed out along the coordinate by g.
std::array<gfx::Vec3, 2> Pair(const gfx::Vec3 c[4], float g, bool alongY)
{
    gfx::Vec3 first = (c[0] + c[3]) * 0.5f, second = (c[1] + c[2]) * 0.5f;
    (alongY ? first.y : first.x) -= g;
    (alongY ? second.y : second.x) += g;
    return {first, second};
}

} // namespace

void BuildFixtureGuideQuads(FixtureObject& f, float s)
{
    // The quads are twice as wide as high: a size of 2 gives corners at 4 and 2 from the centre.
    const gfx::Vec3 q = f.m_vManipCenter;
    const gfx::Vec3 xy[4] = {{-2 * s, -s, 0}, {2 * s, -s, 0}, {2 * s, s, 0}, {-2 * s, s, 0}};
    const gfx::Vec3 xz[4] = {{-2 * s, 0, s}, {2 * s, 0, s}, {2 * s, 0, -s}, {-2 * s, 0, -s}};
    const gfx::Vec3 yz[4] = {{0, -2 * s, s}, {0, 2 * s, s}, {0, 2 * s, -s}, {0, -2 * s, -s}};
    gfx::Vec3 turned[4];
    for (size_t i = 0; i < 4; ++i) {
        f.m_vGuideQuad[0][i] = xy[i] + q;
        f.m_vGuideQuad[1][i] = xz[i] + q;
        f.m_vGuideQuad[2][i] = yz[i] + q;
        // Turned before q is added, so the quad turns round the manipulator centre.
        turned[i] = gfx::Vec3TransformCoord(xy[i], f.m_matRotation) + q;
    }
    // The difference is negative, so the pair moves inwards from the edges: for s = 2 it is 0.35 *
    // (-4 - 4) = -2.8, which puts the points at x = -1.2 and 1.2, on the pick ring's radius.
    f.m_vGuideLine[0] = Pair(xy, 0.35f * (xy[0].x - xy[1].x), false);
    // Taking the difference from the turned corners keeps the move inward after a half turn about
    // Y: 4 - 2.8 = 1.2 and -4 + 2.8 = -1.2.
    f.m_vGuideLine[1] = Pair(turned, 0.35f * (turned[0].x - turned[1].x), false);
    f.m_vGuideLine[2] = Pair(yz, 0.2f * (yz[0].y - yz[1].y), true);
    // Pair 1 is left out because its corners already contain q.
    for (auto* pair : {&f.m_vGuideLine[0], &f.m_vGuideLine[2]})
        for (gfx::Vec3& p : *pair)
            p += q;
}

void BuildAbutmentGuideQuads(AbutmentObject& a, float s)
{
    constexpr float kDegToRad = 0.017453292f;
    const gfx::Vec3 m = (a.m_vBoundsMin + a.m_vBoundsMax) * 0.5f;
    const gfx::Vec3 xy[4] = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
    const gfx::Vec3 xz[4] = {{-s, 0, s}, {s, 0, s}, {s, 0, -s}, {-s, 0, -s}};
    const gfx::Vec3 yz[4] = {{0, -s, s}, {0, s, s}, {0, s, -s}, {0, -s, -s}};
    // Angles are stored in degrees: 30 becomes -0.5236 radians here, undoing the turn about Z.
    const gfx::Matrix backZ = gfx::MatrixRotationAxis(a.m_vAxisZ, -a.m_fAngle[2] * kDegToRad);
    a.m_matSagittalGuideRotation = gfx::MatrixRotationAxis(a.m_vAxisX, a.m_fAngle[0] * kDegToRad);
    // Turned with the abutment round its box centre, then by Q round the same centre.
    const auto place = [&](const gfx::Vec3& c, const gfx::Matrix& Q) {
        // The rotation acts on corners round the origin, and only then are they moved to the box
        // centre. The next line takes the centre off again so that Q turns round it too.
        const gfx::Vec3 turned = gfx::Vec3TransformCoord(c, a.m_matRotation) + m;
        return gfx::Vec3TransformCoord(turned - m, Q) + m;
    };
    gfx::Vec3 sagittal[4];
    for (size_t i = 0; i < 4; ++i) {
        a.m_vGuideQuad[0][i] = xy[i];
        a.m_vGuideQuad[1][i] = place(xz[i], backZ);
        sagittal[i] = place(yz[i], a.m_matSagittalGuideRotation);
        a.m_vGuideQuad[2][i] = sagittal[i];
    }
    a.m_vGuideLine[0] = Pair(xy, 0.2f * (xy[0].x - xy[1].x), false);
    // The corners already include the box centre, so this pair needs no later shift.
    a.m_vGuideLine[1] = Pair(sagittal, 0.2f * (sagittal[0].y - sagittal[1].y), true);
}

void LoadAddedPart(solvaneApp& app, int i, Part part, const Reporter& report)
{
    // Files reported since the last fixture load: its abutment and crown,
    // loaded right after it, do not report them again.
    static std::set<QString> reported;
    if (i < 0)
        return;
    // A new cache for each added part, so a file repaired while the program runs is read at the
    // next one.
    Files files;
    switch (part) {
    case Part::Fixture:
        if (size_t(i) >= app.m_vecFixtures.size())
            return;
        reported.clear();
        LoadFixture(app.m_vecFixtures[size_t(i)], files);
        break;
    case Part::Abutment:
        if (size_t(i) >= app.m_vecAbutments.size())
            return;
        LoadAbutment(app.m_vecAbutments[size_t(i)], files);
        break;
    case Part::Crown:
        if (size_t(i) >= app.m_vecCrowns.size())
            return;
        LoadCrown(app.m_vecCrowns[size_t(i)], files);
        break;
    }
    // If RotationX.stl fails for the fixture and again for its abutment, the second insert finds
    // it present and no second report is made. Names are recorded even when no reporter is given.
    QStringList fresh;
    for (const QString& name : files.Missing())
        if (reported.insert(name).second)
            fresh << name;
    // Calling an empty std::function would throw, hence the second test.
    if (!fresh.isEmpty() && report)
        report(fresh);
}

// The reporter holds the bare parent pointer, so it must not be called once that widget is
// destroyed. File names go to the log only; the message box shows a general text.
Reporter MessageReporter(QWidget* parent)
{
    return [parent](const QStringList& missing) {
        qWarning().noquote() << "Manipulator files missing:" << missing.join(QStringLiteral(", "));
        solvane::ShowMessage(parent, solvane::MessageKind::Information,
                             QCoreApplication::translate("solvaneViewer", "ManipulatorError"),
                             QCoreApplication::translate("solvaneViewer", "LoadFileError"));
    };
}

} // namespace ImplantManipulators
