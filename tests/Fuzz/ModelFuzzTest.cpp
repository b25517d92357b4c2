/*
 * Runs ReadImplantStl over the model corpus and over damaged copies of it. ModelMutator knows the
 * binary STL layout, so besides cutting and shifting bytes it can put a hostile number exactly on
 * a facet's float. CheckModelInput writes each input to a file, since the reader takes a path, and
 * accepts either a refusal that leaves no vertices or a result with finite numbers throughout. The
 * last test does the same at a size of 200,000 facets.
 */
#include <gtest/gtest.h>

#include "FuzzSupport.h"

#include "DB/Framework/ImplantStl.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The catalogue model reader against its corpus and a fixed run of
// mutations: every model is refused or read into finite vertices and a
// finite box.
namespace {

std::vector<std::pair<QString, QByteArray>> ModelCorpus()
{
    return fuzz::ReadCorpus(QStringLiteral("model"));
}

// All rounds draw from one random stream, so the input of a round depends on every round before it
// and cannot be made again by starting there.
class ModelMutator : public fuzz::XorShift
{
public:
    explicit ModelMutator(uint64_t seed)
        : XorShift(seed)
    {
    }

    QByteArray mutate(QByteArray b)
    {
        const int edits = 1 + int(next() % 3);
        for (int e = 0; e < edits; ++e)
            edit(b);
        return b;
    }

private:
    void edit(QByteArray& b)
    {
        // 3.4e38 is still finite but overflows to infinity when doubled, so it tests the reader's
        // arithmetic and not just its check of the input; 1e-45 is a subnormal.
        static const float values[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 1e-45f, 0.0f, -0.0f, 1e5f, 2e5f};
        switch (next() % 5) {
        case 0:
            if (!b.isEmpty())
                b[at(b)] = char(next() & 0xFF);
            break;
        case 1: { // a float of a facet replaced, on its four-byte place
            // Binary STL has 84 leading bytes, then 50 per facet: twelve floats and two attribute
            // bytes. Below 134 bytes there is no whole facet, and the modulo below would divide by
            // zero.
            if (b.size() < 84 + 50)
                break;
            const int facet = int(next() % uint64_t((b.size() - 84) / 50));
            const int value = int(next() % 12);
            const float v = values[next() % (sizeof values / sizeof *values)];
            quint32 bits;
            std::memcpy(&bits, &v, sizeof bits);
            uchar le[4];
            qToLittleEndian(bits, le);
            // Copied bytewise because facets are not aligned to four bytes. In a file of 284
            // bytes, facet 3 and value 11 give 84 + 150 + 44 = 278, the last float before the two
            // attribute bytes.
            std::memcpy(b.data() + 84 + facet * 50 + value * 4, le, 4);
            break;
        }
        case 2:
            b.truncate(at(b));
            break;
        case 3: {
            const QByteArray span = b.mid(at(b), int(next() % 128));
            // Unless the span is a multiple of 50 long, every facet after it moves off its place.
            b.insert(at(b), span);
            break;
        }
        default:
            b.remove(at(b), int(next() % 64));
            break;
        }
    }

};

void CheckModelInput(const QString& path, const QByteArray& bytes, const std::string& what)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    std::vector<MeshVertex> vertices;
    BoxCorners box{};
    if (!ReadImplantStl(path, vertices, box)) {
        EXPECT_TRUE(vertices.empty()) << what;
        return;
    }
    // A failed ASSERT leaves only this function, at the first bad vertex; the calling loop has to
    // ask HasFailure to stop.
    for (const MeshVertex& v : vertices)
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.nx)
                    && std::isfinite(v.ny) && std::isfinite(v.nz))
            << what;
    for (const auto& face : box)
        for (const gfx::Vec3& c : face)
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) << what;
}

} // namespace

TEST(ModelFuzz, CorpusAndItsMutationsAreReadOrRefused)
{
    const auto corpus = ModelCorpus();
    ASSERT_FALSE(corpus.empty()) << "no corpus below SOLVANE_SOURCE_DIR";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.stl"));
    for (const auto& entry : corpus)
        CheckModelInput(path, entry.second, entry.first.toStdString());

    ModelMutator mutator(0x57a1);
    for (int round = 0; round < 1000; ++round) {
        const auto& seed = corpus[size_t(round) % corpus.size()];
        CheckModelInput(path, mutator.mutate(seed.second), seed.first.toStdString() + " round " + std::to_string(round));
        if (::testing::Test::HasFailure())
            break;
    }
}

// A large sound model with one NaN at its very end is refused whole.
TEST(ModelFuzz, ALargeModelWithOneBadValueAtItsEndIsRefused)
{
    const auto corpus = ModelCorpus();
    QByteArray tetra;
    for (const auto& entry : corpus)
        if (entry.first == QLatin1String("tetrahedron.stl"))
            tetra = entry.second;
    // A tetrahedron has four facets. This also fails when the file was not found, as tetra is then
    // empty.
    ASSERT_EQ(tetra.size(), 84 + 4 * 50);
    // 4 × 50000 facets of three vertices give the 600000 expected below. The leading 84 bytes,
    // count field included, are copied unchanged from the small model.
    QByteArray big = tetra.left(84) + tetra.mid(84).repeated(50000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.stl"));
    CheckModelInput(path, big, "sound");
    std::vector<MeshVertex> vertices;
    BoxCorners box{};
    ASSERT_TRUE(ReadImplantStl(path, vertices, box));
    EXPECT_EQ(vertices.size(), 600000u);

    const float nan = NAN;
    // Stepping back over the two attribute bytes and one float reaches the last coordinate of the
    // last vertex, so the reader meets the NaN only after all other vertices.
    std::memcpy(big.data() + big.size() - 2 - 4, &nan, 4);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(big);
    f.close();
    // Drops the vertices of the sound read, so the last check sees only what the refused one
    // leaves.
    vertices.clear();
    EXPECT_FALSE(ReadImplantStl(path, vertices, box));
    EXPECT_TRUE(vertices.empty());
}
