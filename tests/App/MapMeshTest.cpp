// The map mesh: "Data/Map.stl" in the base folder, read whole into the
// application's map vertex list, or not at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <vector>

#include "fixtures/StlFile.h"
#include "fixtures/TempBase.h"
#include "solvaneApp.h"

namespace {

using solvane::test::BinaryStl;
using Facet = solvane::test::StlFacet;

// Two facets of a small map, in world units, with their own normals.
const std::vector<Facet> kMap = {
    {{0, 0, 1}, {{-1.5f, 0.25f, 0.5f}, {2.0f, 0.25f, 0.5f}, {0.0f, 3.75f, 0.5f}}},
    {{0, -1, 0}, {{-1.5f, 0.25f, 0.5f}, {0.0f, 0.25f, -2.5f}, {2.0f, 0.25f, 0.5f}}},
};

class MapMesh : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(base.filePath("Data"))); }
    void Write(const QByteArray& bytes)
    {
        QFile file(base.filePath("Data/Map.stl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void ExpectTheMap()
    {
        const std::vector<MeshVertex>& v = app.m_vecMapVertices;
        ASSERT_EQ(v.size(), kMap.size() * 3);
        for (size_t f = 0; f < kMap.size(); ++f)
            for (size_t k = 0; k < 3; ++k) {
                const MeshVertex& m = v[f * 3 + k];
                EXPECT_EQ(m.x, kMap[f].corner[k][0]) << "facet " << f << " corner " << k;
                EXPECT_EQ(m.y, kMap[f].corner[k][1]) << "facet " << f << " corner " << k;
                EXPECT_EQ(m.z, kMap[f].corner[k][2]) << "facet " << f << " corner " << k;
                EXPECT_EQ(m.nx, kMap[f].normal[0]) << "facet " << f;
                EXPECT_EQ(m.ny, kMap[f].normal[1]) << "facet " << f;
                EXPECT_EQ(m.nz, kMap[f].normal[2]) << "facet " << f;
            }
    }

    solvane::test::TempBase base;
    solvaneApp app;
};

} // namespace

TEST_F(MapMesh, ItsFacetsComeInAsStored)
{
    Write(BinaryStl(kMap, 2));
    app.LoadMapMesh();
    ExpectTheMap();
    // Read again, the list holds the map once.
    app.LoadMapMesh();
    ExpectTheMap();
}

// A file that is not the whole map leaves no map, also where one was read
// before: never part of one.
TEST_F(MapMesh, AMissingOrDamagedFileLeavesTheListEmpty)
{
    Facet notANumber = kMap[0];
    notANumber.corner[1][2] = std::numeric_limits<float>::quiet_NaN();
    const QByteArray whole = BinaryStl(kMap, 2);
    struct Case
    {
        const char* what;
        QByteArray bytes; // empty: no file
    };
    const Case cases[] = {
        {"no file", QByteArray()},
        {"fewer facets than counted", BinaryStl(kMap, 3)},
        {"cut inside the last facet", whole.left(whole.size() - 20)},
        {"cut inside the head", whole.left(60)},
        {"no facet", BinaryStl({}, 0)},
        {"a vertex that is not a number", BinaryStl({kMap[1], notANumber}, 2)},
    };
    for (const Case& c : cases) {
        Write(whole);
        app.LoadMapMesh();
        ASSERT_EQ(app.m_vecMapVertices.size(), 6u) << c.what;
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QFile::remove(base.filePath("Data/Map.stl")));
        else
            Write(c.bytes);
        app.LoadMapMesh();
        EXPECT_TRUE(app.m_vecMapVertices.empty()) << c.what << ": " << app.m_vecMapVertices.size() << " vertices";
    }
}

// A file longer than its count gives the counted facets.
TEST_F(MapMesh, BytesAfterTheCountedFacetsAreLeftOut)
{
    Write(BinaryStl(kMap, 2) + BinaryStl({kMap[0]}, 1).mid(84) + QByteArray(7, 'x'));
    app.LoadMapMesh();
    ExpectTheMap();
}
