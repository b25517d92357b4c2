#include "DB/Framework/ImplantObject.h"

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
