// Builds the sample implant catalogue of the program: copies the two SQL
// scripts into <data>/Implant, makes one model per fixture, abutment and crown
// file the scripts name (binary STL in world units of 10 mm, long axis along z,
// platform or occlusal end at +z, encrypted with the program's helper), and
// writes the nine plain manipulator meshes into <data>/Manipulator.
//
// Usage: MakeSampleCatalogue <script folder> <data folder>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "DB/Framework/FixtureDBManager.h"
#include "DB/Framework/ImplantCatalogue.h"
#include "Utils/CryptographyHelper.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P3
{
    double x = 0, y = 0, z = 0;
};

P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Tri
{
    P3 v[3];
};

using Mesh = std::vector<Tri>;

// A grid of rows (profile) by columns (around); every cell becomes the two
// triangles (a, b, c) and (a, c, d), so each grid point of rows 1.. is the
// third vertex of some triangle (the manipulator loaders box third vertices
// only). Degenerate triangles at poles are dropped.
void addGrid(Mesh& mesh, const std::vector<std::vector<P3>>& grid, bool closedRows)
{
    const size_t rows = grid.size();
    const size_t cols = grid.front().size();
    const size_t rowPairs = closedRows ? rows : rows - 1;
    for (size_t i = 0; i < rowPairs; ++i) {
        const auto& r0 = grid[i];
        const auto& r1 = grid[(i + 1) % rows];
        for (size_t j = 0; j < cols; ++j) {
            const size_t k = (j + 1) % cols;
            const Tri t1{{r0[j], r0[k], r1[k]}};
            const Tri t2{{r0[j], r1[k], r1[j]}};
            for (const Tri& t : {t1, t2}) {
                const P3 n = cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
                if (n.x * n.x + n.y * n.y + n.z * n.z > 1e-18)
                    mesh.push_back(t);
            }
        }
    }
}

// Surface of revolution about z of a profile (radius, z) travelling so that
// the solid lies on its left: normals point out of the solid.
Mesh revolve(const std::vector<std::pair<double, double>>& profile, int segments)
{
    std::vector<std::vector<P3>> grid;
    for (const auto& [r, z] : profile) {
        std::vector<P3> row;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * kPi * j / segments;
            row.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        grid.push_back(row);
    }
    Mesh mesh;
    addGrid(mesh, grid, false);
    return mesh;
}

// A closed cross-section (radial offset, axial offset) swept around a circle
// of radius R in the xy plane.
Mesh sweepRing(double R, const std::vector<std::pair<double, double>>& section, int segments)
{
    std::vector<std::vector<P3>> grid;
    for (const auto& [dr, dz] : section) {
        std::vector<P3> row;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * kPi * j / segments;
            row.push_back({(R + dr) * std::cos(a), (R + dr) * std::sin(a), dz});
        }
        grid.push_back(row);
    }
    Mesh mesh;
    addGrid(mesh, grid, true);
    return mesh;
}

// Cyclic axis permutations keep the winding: z -> x, or z -> y.
Mesh alongX(Mesh m)
{
    for (Tri& t : m)
        for (P3& p : t.v)
            p = {p.z, p.x, p.y};
    return m;
}

Mesh alongY(Mesh m)
{
    for (Tri& t : m)
        for (P3& p : t.v)
            p = {p.y, p.z, p.x};
    return m;
}

bool writeStl(const QString& path, const Mesh& mesh)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "Can not write" << path << f.errorString();
        return false;
    }
    QByteArray header("solvaneViewer sample model");
    header.append(QByteArray(80 - header.size(), ' '));
    QByteArray data = header;
    auto putU32 = [&](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char*>(b), 4);
    };
    auto putF = [&](double d) {
        const float f32 = static_cast<float>(d);
        quint32 bits;
        std::memcpy(&bits, &f32, 4);
        putU32(bits);
    };
    putU32(static_cast<quint32>(mesh.size()));
    for (const Tri& t : mesh) {
        P3 n = cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / len, n.y / len, n.z / len};
        putF(n.x), putF(n.y), putF(n.z);
        for (const P3& p : t.v)
            putF(p.x), putF(p.y), putF(p.z);
        data.append(2, '\0');
    }
    return f.write(data) == data.size();
}

// Threaded-looking tapered fixture: apex at -z, platform at +z, centred.
// collar: smooth height above the thread (the GH of lines that carry one).
Mesh makeFixture(double body, double length, double platform, double collar)
{
    const double total = length + collar;
    const double z0 = -total / 2;
    const double crest = body / 2, root = crest - 0.3;
    const double pitch = 0.9;
    std::vector<std::pair<double, double>> prof;
    prof.push_back({0.0, z0});
    prof.push_back({root * 0.55, z0});
    prof.push_back({root * 0.75, z0 + 0.4});
    const double threadTop = z0 + length - 0.8;
    // three rows a pitch: root, root, crest
    for (int k = 0;; ++k) {
        const double z = z0 + 0.9 + k * pitch / 3;
        if (z >= threadTop)
            break;
        const double taper = std::min(1.0, 0.78 + 0.22 * (z - z0) / (0.35 * length));
        prof.push_back({(k % 3 == 2 ? crest : root) * taper, z});
    }
    const double top = z0 + total;
    prof.push_back({crest, threadTop});
    prof.push_back({platform / 2, threadTop + 0.4});
    prof.push_back({platform / 2, top});
    const double hole = std::min(1.0, platform / 4);
    prof.push_back({hole, top});
    prof.push_back({hole, top - 1.2});
    prof.push_back({0.0, top - 1.2});
    return revolve(prof, 16);
}

// Abutment on the platform (bottom at -z): an under part inside the
// connection, a flare to the platform and a post; angled ones lean about y.
Mesh makeAbutment(double platform, double length, double under, double angle, bool healing)
{
    const double total = length + 2 * under;
    const double z0 = -total / 2;
    const double r = platform / 2;
    std::vector<std::pair<double, double>> prof;
    prof.push_back({0.0, z0});
    if (healing) {
        prof.push_back({r * 0.8, z0});
        prof.push_back({r, z0 + 0.6});
        prof.push_back({r * 1.15, z0 + total * 0.5});
        prof.push_back({r * 1.2, z0 + total - 0.8});
        prof.push_back({r * 0.9, z0 + total - 0.1});
        prof.push_back({r * 0.5, z0 + total});
    } else {
        prof.push_back({r * 0.6, z0});
        prof.push_back({r * 0.6, z0 + 2 * under});
        prof.push_back({r * 1.1, z0 + 2 * under + 1.0});
        prof.push_back({r * 0.8, z0 + 2 * under + 1.6});
        prof.push_back({r * 0.7, z0 + total - 0.4});
        prof.push_back({r * 0.5, z0 + total});
    }
    prof.push_back({0.0, z0 + total});
    Mesh mesh = revolve(prof, 16);
    if (angle != 0.0) {
        const double bendZ = z0 + 2 * under + 1.0;
        const double a = angle * kPi / 180.0;
        for (Tri& t : mesh)
            for (P3& p : t.v)
                if (p.z > bendZ) {
                    const double dz = p.z - bendZ;
                    p = {p.x * std::cos(a) + dz * std::sin(a), p.y, bendZ - p.x * std::sin(a) + dz * std::cos(a)};
                }
    }
    return mesh;
}

// Crown: cervical end at -z, occlusal end at +z with cusps.
Mesh makeCrown(const QString& kind)
{
    struct Shape
    {
        double wx, wy, h;
        int cusps;
    };
    Shape s{10.0, 10.5, 7.5, 4};
    if (kind.endsWith(QLatin1String("Premolar")))
        s = {7.0, 8.5, 8.0, 2};
    else if (kind.endsWith(QLatin1String("Canine")))
        s = {7.5, 8.0, 10.0, 1};
    else if (kind.endsWith(QLatin1String("Incisor")))
        s = {kind.startsWith(QLatin1String("Upper")) ? 8.5 : 5.5, 6.5, 10.0, 0};
    else if (kind.startsWith(QLatin1String("Lower")))
        s = {11.0, 10.0, 7.5, 4};

    const int segments = 24;
    // (scale of the outline, height fraction) from the cervical pole upwards
    // cusped teeth end in a central fissure, a canine in a tip, an incisor in an edge
    const double pole = s.cusps > 1 ? 0.88 : s.cusps == 1 ? 1.08 : 1.0;
    const std::vector<std::pair<double, double>> rows = {
        {0.0, 0.0}, {0.55, 0.0}, {0.8, 0.2}, {1.0, 0.5}, {0.95, 0.75}, {0.75, 0.92}, {0.35, 0.97}, {0.0, pole}};
    std::vector<std::vector<P3>> grid;
    for (const auto& [k, f] : rows) {
        std::vector<P3> row;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * kPi * j / segments;
            double x = k * s.wx / 2 * std::cos(a);
            double y = k * s.wy / 2 * std::sin(a);
            double z = f * s.h;
            if (s.cusps == 0)
                y *= 1.0 - 0.6 * f; // thinning towards the incisal edge
            else if (f > 0.85 && s.cusps > 1)
                z += 0.06 * s.h * std::cos(s.cusps * a);
            row.push_back({x, y, z - s.h / 2});
        }
        grid.push_back(row);
    }
    Mesh mesh;
    addGrid(mesh, grid, false);
    return mesh;
}

// Manipulators in file units; the loaders scale them (0.15 in most views),
// so a ring of radius 8 matches the pick rings of radius 1.2.
constexpr double kRingRadius = 8.0;
constexpr double kArrowHalf = 12.0;

Mesh makeRing()
{
    std::vector<std::pair<double, double>> section;
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * kPi * i / 8;
        section.push_back({0.35 * std::cos(a), 0.35 * std::sin(a)});
    }
    return sweepRing(kRingRadius, section, 64);
}

Mesh makeRing2D()
{
    // flat band in the ring's plane
    return sweepRing(kRingRadius, {{-0.5, -0.08}, {0.5, -0.08}, {0.5, 0.08}, {-0.5, 0.08}}, 64);
}

Mesh makeArrow()
{
    const double h = kArrowHalf;
    return revolve({{0.0, -h}, {0.3, -h}, {0.3, h - 3.0}, {0.9, h - 3.0}, {0.0, h}}, 16);
}

// Models are built in millimetres and stored in world units (1 = 10 mm),
// the units the placed meshes are drawn in.
bool encryptModel(const QString& target, const Mesh& mmMesh, const QTemporaryDir& work)
{
    Mesh mesh = mmMesh;
    for (Tri& t : mesh)
        for (P3& p : t.v)
            p = {p.x * 0.1, p.y * 0.1, p.z * 0.1};
    const QString plain = work.filePath(QStringLiteral("plain.stl"));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !writeStl(plain, mesh))
        return false;
    if (!Qorin::CryptographyHelper::EncryptVelmoraFile(plain, target)) {
        qWarning().noquote() << "Can not encrypt" << target;
        return false;
    }
    return true;
}

bool copyReplacing(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        qWarning().noquote() << "Can not copy" << from << "to" << to;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        qWarning("Usage: MakeSampleCatalogue <script folder> <data folder>");
        return 2;
    }
    const QDir scripts(args[1]);
    const QDir data(args[2]);
    const QString implant = data.filePath(QStringLiteral("Implant"));
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(implant))
        return 1;

    // A catalogue built from older scripts would shadow the new ones.
    const QString dbPath = ImplantCatalogue::FilePathIn(implant, ImplantCatalogue::DatabaseFileName());
    QFile::remove(dbPath);
    for (const QString& name : {ImplantCatalogue::TableScriptName(), ImplantCatalogue::DataScriptName()})
        if (!copyReplacing(scripts.filePath(name), QDir(implant).filePath(name)))
            return 1;

    // Read the rows through the program's own readers.
    {
        FixtureDBManager db(implant);
        if (!db.BuildImplantDataFromDB())
            return 1;
    }
    std::vector<FixtureInfo> fixtures;
    std::vector<AbutmentInfo> abutments;
    std::vector<CrownInfo> crowns;
    const bool read = ImplantCatalogue::ReadFixtureCatalog(implant, fixtures)
        && ImplantCatalogue::ReadAbutmentCatalog(implant, abutments) && ImplantCatalogue::ReadCrownCatalog(implant, crowns);
    QFile::remove(dbPath); // the program creates it from the scripts on first use
    if (!read)
        return 1;

    bool ok = true;
    for (const FixtureInfo& f : fixtures) {
        const bool gh = f.m_strProduct == QLatin1String("Parvel2") || f.m_strProduct == QLatin1String("Nalvest");
        ok = ok && encryptModel(f.m_strFilePath,
                                makeFixture(f.m_strBody.toDouble(), f.m_strLength.toDouble(),
                                            f.m_strPlatform.toDouble(), gh ? f.m_strGH.toDouble() : 0.0),
                                work);
    }
    for (const AbutmentInfo& a : abutments)
        ok = ok && encryptModel(a.m_strFilePath,
                                makeAbutment(a.m_strPlatform.toDouble(), a.m_strLength.toDouble(),
                                             a.m_strUnderLength.toDouble(), a.m_strAngle.toDouble(),
                                             a.m_strType == QLatin1String("Healing")),
                                work);
    std::set<QString> made;
    for (const CrownInfo& c : crowns) {
        if (!made.insert(c.m_strFilePath).second)
            continue;
        ok = ok && encryptModel(c.m_strFilePath, makeCrown(QFileInfo(c.m_strFilePath).completeBaseName()), work);
    }

    const QString manip = data.filePath(QStringLiteral("Manipulator"));
    ok = ok && QDir().mkpath(manip);
    const Mesh ring = makeRing();
    const Mesh ring2D = makeRing2D();
    const Mesh arrow = makeArrow();
    const std::vector<std::pair<const char*, Mesh>> manipulators = {
        {"DirectionX.stl", alongX(arrow)},   {"DirectionY.stl", alongY(arrow)},   {"DirectionZ.stl", arrow},
        {"RotationX.stl", alongX(ring)},     {"RotationY.stl", alongY(ring)},     {"RotationZ.stl", ring},
        {"RotationX2D.stl", alongX(ring2D)}, {"RotationY2D.stl", alongY(ring2D)}, {"RotationZ2D.stl", ring2D},
    };
    for (const auto& [name, mesh] : manipulators)
        ok = ok && writeStl(QDir(manip).filePath(QLatin1String(name)), mesh);
    return ok ? 0 : 1;
}
