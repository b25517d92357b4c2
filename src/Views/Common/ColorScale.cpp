/*
 * Blends a fixed list of control colours into a lookup table, copies that table into a one-row
 * texture and answers colour queries from it. BuildScales has to run first, because CreateTextures
 * and GetColor both read the table it allocates. Building again replaces the table but not the
 * texture, so CreateTextures must follow for the two to agree.
 */
#include "Views/Common/ColorScale.h"

#include "platform/gfx/Device.h"
#include "solvaneApp.h"

#include <QDebug>

quint32 MakeArgb(int a, int r, int g, int b)
{
    return (quint32(a & 0xFF) << 24) | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF);
}

bool ColorPointList::Add(int a, int r, int g, int b)
{
    if (m_nCount >= Capacity)
        return false;
    m_colors[size_t(m_nCount++)] = ArgbColor(a, r, g, b);
    return true;
}

ColorScaleTexture::ColorScaleTexture() = default;
ColorScaleTexture::~ColorScaleTexture() = default;

void ColorScaleTexture::BuildScales()
{
    static const int kControl[20][3] = {
        {120, 0, 0},     {150, 0, 0},     {200, 0, 0},     {213, 0, 0},     {255, 0, 0},
        {255, 73, 0},    {255, 144, 0},   {255, 196, 0},   {255, 236, 0},   {255, 255, 102},
        {207, 255, 255}, {175, 246, 255}, {157, 239, 255}, {134, 218, 255}, {109, 193, 255},
        {66, 151, 255},  {32, 80, 255},   {0, 0, 255},     {0, 0, 255},     {5, 15, 217},
    };
    ColorPointList points;
    for (const auto& c : kControl)
        points.Add(255, c[0], c[1], c[2]);

    m_pTable.reset(new ArgbColor[size_t(m_nCount)]);
    const int last = points.Count() - 1;
    for (int i = 0; i < m_nCount; ++i) {
        // Single precision throughout, as the scale has always been built.
        const float a = float(i) / float(m_nCount);
        const float b = float(last) * a;
        // With 20 control colours, entry 500 gives a = 0.5 and b = 9.5, so it lies halfway between
        // colours 9 and 10: red 231, green 255, blue 178 (178.5 cut down).
        const int j = int(b);
        const float f = b - float(j);
        const ArgbColor& c0 = points.At(j);
        const ArgbColor& c1 = points.At(j + 1 <= last ? j + 1 : last);
        auto mix = [f](int x, int y) { return int(float(x) * (1.0f - f) + float(y) * f); };
        m_pTable[size_t(i)] = ArgbColor(mix(c0.GetAlpha(), c1.GetAlpha()), mix(c0.GetRed(), c1.GetRed()),
                                        mix(c0.GetGreen(), c1.GetGreen()), mix(c0.GetBlue(), c1.GetBlue()));
    }
}

void ColorScaleTexture::CreateTextures()
{
    m_pTexture.reset();
    solvaneApp* app = GetApp();
    if (!m_pTable || !app || !app->m_pDevice) {
        qWarning() << "colour scale texture: no table or no device";
        return;
    }
    m_pTexture = app->m_pDevice->createTexture(m_nCount, 1, gfx::FMT_A8R8G8B8);
    if (!m_pTexture)
        return;
    gfx::LockedRect locked;
    if (!m_pTexture->lockRect(&locked, gfx::LOCK_DISCARD)) {
        // Dropped so that GetTexture gives null rather than a texture that was never filled.
        m_pTexture.reset();
        return;
    }
    auto* texel = static_cast<unsigned char*>(locked.bits);
    for (int i = 0; i < m_nCount; ++i, texel += 4) {
        const ArgbColor& c = m_pTable[size_t(i)];
        // Written byte by byte, so the order in memory does not depend on the host's byte order.
        // With a single row, the row pitch does not matter.
        texel[0] = quint8(c.GetBlue());
        texel[1] = quint8(c.GetGreen());
        texel[2] = quint8(c.GetRed());
        texel[3] = quint8(c.GetAlpha());
    }
    m_pTexture->unlockRect();
}

bool ColorScaleTexture::GetColor(ArgbColor* out, float fraction) const
{
    if (!m_pTable || !out)
        return false;
    // Callers keep the fraction in 0..1; never read outside the table.
    const float last = float(m_nCount - 1);
    // The table runs backwards against the fraction: 0.25 gives 0.75 * 999 = 749.25, entry 749.
    float position = (1.0f - fraction) * last;
    // Negated rather than written as "< 0" so that NaN also ends up at entry 0 instead of reaching
    // the int conversion.
    if (!(position >= 0.0f))
        position = 0.0f;
    if (position > last)
        position = last;
    const int index = int(position);
    *out = m_pTable[size_t(index)];
    return true;
}
