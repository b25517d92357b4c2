#include "DB/Framework/ImplantObject.h"

namespace {

gfx::Matrix IdentityMatrix()
{
    gfx::Matrix m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

gfx::Matrix translation(const gfx::Vec3& v)
{
    gfx::Matrix m = IdentityMatrix();
    m._41 = v.x;
    m._42 = v.y;
    m._43 = v.z;
    return m;
}

gfx::Matrix multiply(const gfx::Matrix& a, const gfx::Matrix& b)
{
    gfx::Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

} // namespace

FixtureObject::FixtureObject() : m_matRotation(IdentityMatrix())
{
    m_info.Clear();
}

gfx::Matrix FixtureObject::GetWorldMatrix() const
{
    return multiply(m_matRotation, translation(m_vPosition));
}

gfx::Matrix FixtureObject::GetTranslationMatrix() const
{
    return translation(m_vPosition);
}

AbutmentObject::AbutmentObject() : m_matRotation(IdentityMatrix())
{
    m_info.Clear();
}

gfx::Matrix AbutmentObject::GetTranslationMatrix() const
{
    return translation(m_vPosition);
}

CrownObject::CrownObject() : m_matRotation(IdentityMatrix())
{
    m_info.Clear();
}

gfx::Matrix CrownObject::GetWorldMatrix() const
{
    return multiply(m_matRotation, translation(m_vPosition));
}
