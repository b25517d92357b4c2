/*
 * Reads a binary STL model into a triangle list centred on its bounding box. ReadImplantStl loads
 * the file, has ReadStlFacets check and append the facets, then measures the box, writes its
 * corners and shifts the vertices so that the box centre becomes the origin. Failures are logged,
 * and the reason is also handed back through why when the caller passes one.
 */
#include "DB/Framework/ImplantStl.h"
#include "Utils/FileRead.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kHeaderSize = 84;
// A normal and three vertices as twelve floats, then two attribute bytes that are not read.
constexpr qint64 kFacetSize = 50;
// A catalogue part is a few world units across (1 = 10 mm); a vertex this
// far out is damage, and its box would no longer be finite.
constexpr float kMaxCoordinate = 1.0e5f;
// A fixture's model is a few megabytes; a million facets is far beyond any.
constexpr qint64 kMaxStlBytes = kHeaderSize + kFacetSize * 1000 * 1000;

// Copies the bits because a float inside a 50-byte facet may lie at an unaligned address.
float floatAt(const uchar* p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

// Appends to vertices and leaves their coordinates as stored. The data is gone through twice,
// first to check and then to append, so a refused model leaves the list untouched.
bool ReadStlFacets(const QByteArray& data, const QString& path, std::vector<MeshVertex>& vertices, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The count comes from the size, not from the count field in the header: 84 + 2 * 50 + 16 =
    // 200 bytes give two facets.
    const qint64 facets = data.size() < kHeaderSize ? 0 : (data.size() - kHeaderSize) / kFacetSize;
    if (facets == 0) {
        qWarning().noquote() << QStringLiteral("The model file %1 holds no whole facet.").arg(path);
        return refuse(QCoreApplication::translate("ImplantStl", "the file holds no whole facet"));
    }
    // One stray byte at the end is accepted silently; 2 to 49 left-over bytes are logged, but the
    // whole facets before them are still used.
    if ((data.size() - kHeaderSize) % kFacetSize > 1)
        qWarning().noquote() << QStringLiteral("The model file %1 ends inside a facet; the partial facet is dropped.")
                                    .arg(path);

    // A vertex or normal that is not a number would spread through the box,
    // the placement and the drawing: the model is refused whole.
    const auto* raw = reinterpret_cast<const uchar*>(data.constData());
    for (qint64 i = 0; i < facets; ++i) {
        const uchar* f = raw + kHeaderSize + i * kFacetSize;
        // Floats 0..2 are the normal and need only be finite; floats 3..11 are coordinates and
        // must also stay within the limit.
        for (int k = 0; k < 12; ++k) {
            const float v = floatAt(f + 4 * k);
            const bool normal = k < 3;
            if (!std::isfinite(v) || (!normal && std::fabs(v) > kMaxCoordinate)) {
                qWarning().noquote() << QStringLiteral("The model file %1 is refused: facet %2 holds %3 %4.")
                                            .arg(path)
                                            .arg(i)
                                            .arg(normal ? QStringLiteral("a normal of") : QStringLiteral("a vertex at"))
                                            .arg(double(v));
                return refuse(normal ? QCoreApplication::translate("ImplantStl", "facet %1 holds a normal of %2")
                                           .arg(i)
                                           .arg(double(v))
                                     : QCoreApplication::translate("ImplantStl", "facet %1 holds a vertex at %2")
                                           .arg(i)
                                           .arg(double(v)));
            }
        }
    }

    vertices.reserve(vertices.size() + static_cast<size_t>(facets) * 3);
    for (qint64 i = 0; i < facets; ++i) {
        const uchar* f = raw + kHeaderSize + i * kFacetSize;
        // STL stores one normal per facet, so all three vertices get the same one.
        const float n[3] = {floatAt(f), floatAt(f + 4), floatAt(f + 8)};
        for (int v = 0; v < 3; ++v) {
            const uchar* p = f + 12 + v * 12;
            MeshVertex mv;
            mv.x = floatAt(p);
            mv.y = floatAt(p + 4);
            mv.z = floatAt(p + 8);
            mv.nx = n[0];
            mv.ny = n[1];
            mv.nz = n[2];
            vertices.push_back(mv);
        }
    }
    return true;
}

bool ReadImplantStl(const QString& path, std::vector<MeshVertex>& vertices, BoxCorners& box, QString* why)
{
    // A list that already holds a model is refused, with neither a log entry nor a reason in why.
    if (vertices.size() > 1)
        return false;
    QByteArray data;
    QString cannot;
    if (!solvane::ReadWholeFile(path, &data, kMaxStlBytes, &cannot)) {
        qWarning().noquote() << QStringLiteral("Can not read the model file %1: %2").arg(path, cannot);
        if (why)
            *why = QCoreApplication::translate("ImplantStl", "the file cannot be read (%1)").arg(cannot);
        return false;
    }
    // The list may hold one vertex at this point; counting from here keeps it out of the box.
    const size_t first = vertices.size();
    if (!ReadStlFacets(data, path, vertices, why))
        return false;

    // Inverted start values, replaced by the first vertex. A successful read appended at least one
    // facet, so the box is always set.
    float mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (size_t i = first; i < vertices.size(); ++i) {
        const MeshVertex& v = vertices[i];
        const float pos[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            mn[a] = std::min(mn[a], pos[a]);
            mx[a] = std::max(mx[a], pos[a]);
        }
    }

    // Centre of the box, then its corners relative to it: x from 2 to 6 gives c.x = 4, lo.x = -2
    // and hi.x = 2.
    const gfx::Vec3 c((mn[0] + mx[0]) * 0.5f, (mn[1] + mx[1]) * 0.5f, (mn[2] + mx[2]) * 0.5f);
    const gfx::Vec3 lo(mn[0] - c.x, mn[1] - c.y, mn[2] - c.z);
    const gfx::Vec3 hi(mx[0] - c.x, mx[1] - c.y, mx[2] - c.z);
    // Top face (max z) first, then the bottom face, each counter-clockwise from (min, min).
    box[0] = {{gfx::Vec3(lo.x, lo.y, hi.z), gfx::Vec3(hi.x, lo.y, hi.z), gfx::Vec3(hi.x, hi.y, hi.z),
               gfx::Vec3(lo.x, hi.y, hi.z)}};
    box[1] = {{gfx::Vec3(lo.x, lo.y, lo.z), gfx::Vec3(hi.x, lo.y, lo.z), gfx::Vec3(hi.x, hi.y, lo.z),
               gfx::Vec3(lo.x, hi.y, lo.z)}};
    // Must come after the box is measured. It puts the vertices into the same centred coordinates
    // as the corners; normals do not change under a shift.
    for (MeshVertex& v : vertices) {
        v.x -= c.x;
        v.y -= c.y;
        v.z -= c.z;
    }
    return true;
}
