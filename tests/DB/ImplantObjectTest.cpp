/*
 * Checks the placed parts and their catalogue records without a window. The first test pushes
 * points through the world and translation matrices, the second clears filled records and looks at
 * what survives, and the third draws a fixture on a recording device and reads back the one draw
 * call. Points are row vectors, so translation sits in the last matrix row and the leftmost matrix
 * of a product acts first.
 */
#include <gtest/gtest.h>

#include "DB/Framework/ImplantObject.h"
#include "fixtures/GlTestSupport.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace {

// Multiplies the row vector (x, y, z, 1) by the matrix, written out by element so that the
// expected convention is fixed here. The fourth column is not used, which suits matrices that only
// turn and move.
gfx::Vec3 transform(const gfx::Vec3& p, const gfx::Matrix& m)
{
    return gfx::Vec3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                     p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

} // namespace

TEST(ImplantObject, WorldMatrixTurnsFirstThenMoves)
{
    // The elements not set below are expected to start as those of an identity matrix.
    FixtureObject f;
    f.m_vPosition = gfx::Vec3(1, 2, 3);
    // a quarter turn about z, row-vector convention: x goes to y
    f.m_matRotation._11 = 0;
    f.m_matRotation._12 = 1;
    f.m_matRotation._21 = -1;
    f.m_matRotation._22 = 0;
    // Turning takes (1, 0, 0) to (0, 1, 0), and moving then gives (1, 3, 3). The other order would
    // give (2, 2, 3) and then (-2, 2, 3), so x and y both tell the two apart.
    const gfx::Vec3 p = transform(gfx::Vec3(1, 0, 0), f.GetWorldMatrix());
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 3);
    EXPECT_FLOAT_EQ(p.z, 3);
    // The translation matrix leaves the quarter turn out: (1, 0, 0) only moves, to (2, 2, 3).
    const gfx::Vec3 t = transform(gfx::Vec3(1, 0, 0), f.GetTranslationMatrix());
    EXPECT_FLOAT_EQ(t.x, 2);
    EXPECT_FLOAT_EQ(t.y, 2);

    CrownObject c;
    c.m_vPosition = gfx::Vec3(0, 0, 1);
    EXPECT_FLOAT_EQ(transform(gfx::Vec3(0, 0, 0), c.GetWorldMatrix()).z, 1);
    AbutmentObject a;
    a.m_vPosition = gfx::Vec3(0, 0.5f, 0);
    EXPECT_FLOAT_EQ(transform(gfx::Vec3(0, 0, 0), a.GetTranslationMatrix()).y, 0.5f);
}

TEST(ImplantInfo, ClearKeepsWhatPlacementOwns)
{
    FixtureInfo f;
    f.m_strID = QStringLiteral("CV40100");
    f.m_strFilePath = QStringLiteral("x");
    f.m_strToothNumber = QStringLiteral("14");
    f.m_strPlacedLength = QStringLiteral("10.0");
    f.m_bDisplayAbutment = 1;
    f.m_abutment.m_strProduct = QStringLiteral("Healing");
    // Taken before Clear, so that it shows a copy carries the nested abutment and later supplies a
    // filled one.
    const FixtureInfo copy = f;
    EXPECT_EQ(copy.m_bDisplayAbutment, 1);
    EXPECT_EQ(copy.m_abutment.m_strProduct, QStringLiteral("Healing"));
    f.Clear();
    EXPECT_TRUE(f.m_strID.isEmpty());
    EXPECT_TRUE(f.m_strFilePath.isEmpty());
    EXPECT_TRUE(f.m_strToothNumber.isEmpty());
    // The placed length, the display flag and the nested abutment survive, so code that reuses a
    // cleared record has to reset these itself if it wants them gone.
    EXPECT_EQ(f.m_strPlacedLength, QStringLiteral("10.0"));
    EXPECT_EQ(f.m_bDisplayAbutment, 1);
    EXPECT_EQ(f.m_abutment.m_strProduct, QStringLiteral("Healing"));

    // Called on the abutment itself, Clear does empty the product name that the fixture's Clear
    // left in place.
    AbutmentInfo a = copy.m_abutment;
    a.Clear();
    EXPECT_TRUE(a.m_strProduct.isEmpty());
    CrownInfo c{QStringLiteral("8"), QStringLiteral("p")};
    c.Clear();
    EXPECT_TRUE(c.m_strID.isEmpty() && c.m_strFilePath.isEmpty());
}

// The fixture draws its own mesh: positions with normals, green, through the
// extra matrix; nothing without an effect or a vertex.
TEST(ImplantObject, DrawMeshDrawsTheTrianglesWithNormalsInGreen)
{
    // In this mode draw calls are kept as records, which the checks below read instead of pixels.
    gfx::Device dev(gfx::Device::Mode::Recording);
    QString err;
    auto fx = gfx::Effect::createFromFile(&dev, gfx::Effect::effectPath("solvaneViewer.asm", solvane::test::effectDir()),
                                          &err);
    ASSERT_TRUE(fx) << err.toStdString();
    FixtureObject f;
    f.m_vPosition = gfx::Vec3(1, 2, 3);
    // The mesh is still empty here, so this covers the case of an effect without a vertex; the
    // null effect follows once there are vertices.
    EXPECT_FALSE(f.DrawMesh(dev, fx.get(), nullptr));
    f.m_vecMesh.resize(6);
    // The two triangles get opposite normals, and x counts up so the vertices differ.
    for (size_t i = 0; i < 6; ++i)
        f.m_vecMesh[i] = MeshVertex{float(i), 0, 0, 0, 0, i < 3 ? 1.0f : -1.0f};
    EXPECT_FALSE(f.DrawMesh(dev, nullptr, nullptr));
    // Both refused calls must leave no trace, which also makes the record count below start from
    // zero.
    EXPECT_TRUE(dev.records().empty());

    const gfx::Matrix extra = gfx::MatrixTranslation(0, 0, 10);
    EXPECT_TRUE(f.DrawMesh(dev, fx.get(), &extra));
    ASSERT_EQ(dev.records().size(), 1u);
    const gfx::Record& r = dev.records()[0];
    EXPECT_EQ(r.technique, QStringLiteral("Mesh"));
    EXPECT_EQ(r.pass, 4);
    EXPECT_EQ(r.primitive, gfx::PT_TRIANGLELIST);
    EXPECT_EQ(r.primitiveCount, 2);
    EXPECT_EQ(r.fvf, quint32(gfx::FVF_XYZ | gfx::FVF_NORMAL));
    // Six floats per vertex, three for the position and three for the normal, at 4 bytes each.
    EXPECT_EQ(r.stride, 24);
    ASSERT_EQ(r.vertices.size(), 6 * 24);
    // Float 5 is the z component of the first vertex's normal.
    EXPECT_EQ(reinterpret_cast<const float*>(r.vertices.constData())[5], 1.0f) << "the normal goes along";
    EXPECT_EQ(r.params.at(QStringLiteral("LineColor")), std::vector<float>({0, 1, 0, 1}));
    // matWorld is the world matrix, then the extra: the origin lands at (1, 2, 13).
    const std::vector<float>& m = r.params.at(QStringLiteral("matWorld"));
    // The 16 values are stored row by row, so 12 to 14 are the translation: z is 3 from the
    // position plus 10 from the extra matrix.
    ASSERT_EQ(m.size(), 16u);
    EXPECT_FLOAT_EQ(m[12], 1);
    EXPECT_FLOAT_EQ(m[13], 2);
    EXPECT_FLOAT_EQ(m[14], 13);
}
