/*
 * Gives placed parts their starting state, builds their placement matrices and draws a fixture's
 * mesh. Matrices are multiplied in the order they take effect, so a part turns about its model
 * origin before it moves to its position.
 */
#include "DB/Framework/ImplantObject.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

using gfx::MatrixIdentity;
using gfx::MatrixMultiply;

namespace {
gfx::Matrix translation(const gfx::Vec3& v)
{
    return gfx::MatrixTranslation(v.x, v.y, v.z);
}
} // namespace

FixtureObject::FixtureObject() : m_matRotation(MatrixIdentity())
{
    // Ids start at 1. Copying a fixture does not run this constructor, so only newly made fixtures
    // use up a number.
    static int lastId = 0; // GUI thread only
    m_nImplantId = ++lastId;
    m_info.Clear();
}

gfx::Matrix FixtureObject::GetWorldMatrix() const
{
    return MatrixMultiply(m_matRotation, translation(m_vPosition));
}

gfx::Matrix FixtureObject::GetTranslationMatrix() const
{
    return translation(m_vPosition);
}

bool FixtureObject::DrawMesh(gfx::Device& device, gfx::Effect* effect, const gfx::Matrix* extra) const
{
    if (!effect || m_vecMesh.empty())
        return false;
    // The extra matrix acts last, on the mesh already placed in the world.
    const gfx::Matrix world = extra ? MatrixMultiply(GetWorldMatrix(), *extra) : GetWorldMatrix();
    device.setFVF(gfx::FVF_XYZ | gfx::FVF_NORMAL);
    effect->setTechnique("Mesh");
    effect->setMatrix("matWorld", world);
    effect->setVector("LineColor", gfx::Vec4(0, 1, 0, 1));
    effect->begin(nullptr, 0);
    effect->beginPass(4);
    // The vertices are read directly from the vector, three per triangle; a remainder would not be
    // drawn.
    device.drawPrimitiveUP(gfx::PT_TRIANGLELIST, int(m_vecMesh.size() / 3), m_vecMesh.data(),
                           int(sizeof(MeshVertex)));
    effect->endPass();
    effect->end();
    return true;
}

AbutmentObject::AbutmentObject() : m_matRotation(MatrixIdentity())
{
    m_info.Clear();
}

gfx::Matrix AbutmentObject::GetTranslationMatrix() const
{
    return translation(m_vPosition);
}

CrownObject::CrownObject() : m_matRotation(MatrixIdentity())
{
    m_info.Clear();
}

gfx::Matrix CrownObject::GetWorldMatrix() const
{
    return MatrixMultiply(m_matRotation, translation(m_vPosition));
}
