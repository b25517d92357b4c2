/*
 * Checks ReadImplantStl, which turns a binary STL file into a vertex list and the eight corners of
 * its box, both centred on the origin. The tests write files to a temporary folder, some cut short
 * or holding bad numbers, and read them back. The file's length decides how many facets count, not
 * its count field. On every failure tested, the list and the box must keep what they held, so
 * those tests fill them with marker values first. A list that already holds more than one vertex
 * is refused as well.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "DB/Framework/ImplantStl.h"
#include "TestHelpers.h"

using dbtest::Facet;
using dbtest::makeStl;
using dbtest::writeFile;

namespace {

// Two facets spanning x 0..2, y 0..1, z -0.4..0.6 world units.
std::vector<Facet> twoFacets()
{
    // The normals differ in length, 1 and 2, so the tests can tell which facet a normal came from
    // and that it was not normalised.
    return {Facet{{0, 0, 1}, {{0, 0, -0.4f}, {2, 0, -0.4f}, {0, 1, -0.4f}}},
            Facet{{0, 0, 2}, {{2, 1, 0.6f}, {0, 1, 0.6f}, {2, 0, 0.6f}}}};
}

// Marks one corner with 9, a value no box of twoFacets contains, so a box written to by mistake
// shows.
BoxCorners sentinelBox()
{
    BoxCorners box{};
    box[0][0] = gfx::Vec3(9, 9, 9);
    return box;
}

} // namespace

TEST(ImplantStl, ReadsWholeFacetsCentred)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.stl"));
    // The count field is wrong on purpose: the length decides.
    ASSERT_TRUE(writeFile(path, makeStl(twoFacets(), 7)));
    std::vector<MeshVertex> v;
    BoxCorners box{};
    // Two facets are present although the count says 7, hence 6 vertices below.
    ASSERT_TRUE(ReadImplantStl(path, v, box));
    ASSERT_EQ(v.size(), 6u);
    // centre (1.0, 0.5, 0.1) in world units
    EXPECT_FLOAT_EQ(v[0].x, -1.0f);
    EXPECT_FLOAT_EQ(v[0].y, -0.5f);
    EXPECT_FLOAT_EQ(v[0].z, -0.5f);
    // Vertex 3 opens the second facet: (2, 1, 0.6) less the centre (1, 0.5, 0.1) is (1, 0.5, 0.5).
    EXPECT_FLOAT_EQ(v[3].x, 1.0f);
    EXPECT_FLOAT_EQ(v[3].z, 0.5f);
    // A facet's normal is repeated on its vertices; 2 and 5 are the last vertices of the two
    // facets.
    EXPECT_FLOAT_EQ(v[2].nz, 1.0f);
    EXPECT_FLOAT_EQ(v[5].nz, 2.0f); // normals as stored
    // top face first, counter-clockwise from (min, min)
    const float expected[8][3] = {{-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}, {1, 0.5f, 0.5f}, {-1, 0.5f, 0.5f},
                                  {-1, -0.5f, -0.5f}, {1, -0.5f, -0.5f}, {1, 0.5f, -0.5f}, {-1, 0.5f, -0.5f}};
    for (int k = 0; k < 8; ++k) {
        // The first index picks the face and the second the corner: k = 6 is box[1][2], the bottom
        // corner at (1, 0.5, -0.5).
        const gfx::Vec3& c = box[k / 4][k % 4];
        EXPECT_FLOAT_EQ(c.x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(c.y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(c.z, expected[k][2]) << k;
    }
}

struct TailCase
{
    const char* name;
    int tailBytes; // bytes after the second whole facet, taken from a third
    size_t vertices;
};

class StlTail : public ::testing::TestWithParam<TailCase>
{
};

TEST_P(StlTail, PartialFacetsAreDropped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.stl"));
    std::vector<Facet> facets = twoFacets();
    // Coordinates of 500 would widen the box far beyond the two real facets if any part of this
    // facet were used.
    facets.push_back(Facet{{0, 0, 5}, {{500, 500, 500}, {500, 500, 500}, {500, 500, 500}}});
    QByteArray data = makeStl(facets, 3);
    // Cuts the third facet down to its first tailBytes bytes. With 30 kept, 20 are cut and 214
    // remain: 84 for the head, 100 for two facets and 30 left over.
    data.chop(50 - GetParam().tailBytes);
    ASSERT_TRUE(writeFile(path, data));
    std::vector<MeshVertex> v;
    BoxCorners box{};
    ASSERT_TRUE(ReadImplantStl(path, v, box));
    EXPECT_EQ(v.size(), GetParam().vertices);
    // the dropped facet never widens the box
    EXPECT_FLOAT_EQ(box[0][2].x, 1.0f);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Tails, StlTail,
                         ::testing::Values(TailCase{"OneTrailingByte", 1, 6u}, TailCase{"HalfAFacet", 30, 6u},
                                           TailCase{"AllButOneByte", 49, 6u}),
                         [](const ::testing::TestParamInfo<TailCase>& i) { return std::string(i.param.name); });

TEST(ImplantStl, FilesWithoutAWholeFacetFailAndChangeNothing)
{
    QTemporaryDir dir;
    // An empty file, one that ends inside the 80-byte header, one with header and count but no
    // facet, and one a single byte short of the 134 that a first facet needs.
    for (int size : {0, 40, 84, 133}) {
        const QString path = dir.filePath(QStringLiteral("m%1.stl").arg(size));
        ASSERT_TRUE(writeFile(path, makeStl(twoFacets(), 2).left(size)));
        // A list with one vertex is acceptable input, so a refusal here comes from the file and
        // not from the list.
        std::vector<MeshVertex> v(1);
        v[0].x = 3;
        BoxCorners box = sentinelBox();
        EXPECT_FALSE(ReadImplantStl(path, v, box)) << size;
        EXPECT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].x, 3.0f);
        EXPECT_EQ(box[0][0].x, 9.0f);
    }
    std::vector<MeshVertex> v;
    BoxCorners box = sentinelBox();
    QString why;
    EXPECT_FALSE(ReadImplantStl(dir.filePath(QStringLiteral("missing.stl")), v, box, &why));
    // Only the start of this message is fixed; the text for a file without a whole facet, below,
    // is compared in full.
    EXPECT_TRUE(why.startsWith(QLatin1String("the file cannot be read"))) << why.toStdString();
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("short.stl")), makeStl(twoFacets(), 2).left(133)));
    EXPECT_FALSE(ReadImplantStl(dir.filePath(QStringLiteral("short.stl")), v, box, &why));
    EXPECT_EQ(why, QStringLiteral("the file holds no whole facet"));
}

TEST(ImplantStl, ListAlreadyHoldingVertices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.stl"));
    ASSERT_TRUE(writeFile(path, makeStl(twoFacets(), 2)));
    // The file is good, so the two vertices in the list are the sole reason for the refusal.
    std::vector<MeshVertex> two(2);
    BoxCorners box = sentinelBox();
    EXPECT_FALSE(ReadImplantStl(path, two, box));
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(box[0][0].x, 9.0f);

    // exactly one vertex is accepted and moved with the new ones
    std::vector<MeshVertex> one(1);
    ASSERT_TRUE(ReadImplantStl(path, one, box));
    ASSERT_EQ(one.size(), 7u);
    EXPECT_FLOAT_EQ(one[0].x, -1.0f);
    EXPECT_FLOAT_EQ(one[0].y, -0.5f);
    EXPECT_FLOAT_EQ(one[0].z, -0.1f);
}

// A model with a value that is not a number, or a vertex far beyond any
// implant, is refused whole: nothing of it reaches the list or the box.
TEST(ImplantStl, ModelsWithValuesThatAreNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // FLT_MAX and -1e6 are finite numbers, so a check for NaN and infinity alone would let them
    // through; they must fall to a limit on size.
    const struct
    {
        const char* what;
        int facet, value; // value 0..2 the normal, 3..11 the vertices
        float number;
    } cases[] = {
        {"NaN vertex", 0, 3, nan},          {"infinite vertex", 1, 11, inf}, {"minus infinite vertex", 1, 7, -inf},
        {"NaN normal", 0, 1, nan},          {"infinite normal", 1, 2, inf},  {"vertex at FLT_MAX", 0, 5, FLT_MAX},
        {"vertex at -1e6 units", 1, 4, -1.0e6f},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        std::vector<Facet> facets = twoFacets();
        Facet& f = facets[size_t(c.facet)];
        // The 12 numbers of a facet are addressed in file order. Value 7 gives (7 - 3) / 3 = 1 and
        // (7 - 3) % 3 = 1, the y of the second vertex, and value 11 is the z of the third.
        if (c.value < 3)
            f.n[c.value] = c.number;
        else
            f.v[(c.value - 3) / 3][(c.value - 3) % 3] = c.number;
        const QString path = dir.filePath(QStringLiteral("bad.stl"));
        ASSERT_TRUE(writeFile(path, makeStl(facets, 2)));
        // Starts empty for each case, so the list itself gives no ground for refusal.
        std::vector<MeshVertex> v;
        BoxCorners box = sentinelBox();
        QString why;
        EXPECT_FALSE(ReadImplantStl(path, v, box, &why)) << c.what;
        EXPECT_TRUE(v.empty()) << c.what;
        EXPECT_EQ(box[0][0].x, 9.0f) << c.what;
        // The reason the user is shown: which facet, and what it holds.
        const QString expected = QStringLiteral("facet %1 holds %2").arg(c.facet).arg(c.value < 3 ? "a normal" : "a vertex");
        EXPECT_TRUE(why.startsWith(expected)) << c.what << ": " << why.toStdString();
    }
    // The largest implant-sized values still read.
    std::vector<Facet> facets = twoFacets();
    // Just under 100000 in size is still accepted while 1e6 is refused, so the limit lies
    // somewhere between the two.
    facets[0].v[0][0] = -99999.0f;
    const QString path = dir.filePath(QStringLiteral("far.stl"));
    ASSERT_TRUE(writeFile(path, makeStl(facets, 2)));
    std::vector<MeshVertex> v;
    BoxCorners box{};
    EXPECT_TRUE(ReadImplantStl(path, v, box));
}
