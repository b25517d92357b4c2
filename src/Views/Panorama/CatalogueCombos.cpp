#include "Views/Panorama/CatalogueCombos.h"

namespace CatalogueCombos {

void AppendDistinct(QStringList& items, const QString& text)
{
    if (!items.contains(text, Qt::CaseSensitive))
        items << text;
}

void AppendRun(QStringList& items, QString& last, const QString& text)
{
    if (items.isEmpty() || text != last)
        items << text;
    last = text;
}

FixtureLists ForStoredIndices(const std::vector<FixtureInfo>& catalogue, int productIndex, int platformIndex)
{
    FixtureLists l;
    l.company << QStringLiteral("Velmora");
    QString last;
    for (const FixtureInfo& f : catalogue)
        AppendRun(l.product, last, f.m_strProduct);
    const QString p = l.product.value(productIndex);
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == p)
            AppendDistinct(l.platform, f.m_strPlatform);
    const QString q = l.platform.value(platformIndex);
    for (const FixtureInfo& f : catalogue)
        if (f.m_strProduct == p && f.m_strPlatform == q) {
            AppendDistinct(l.body, f.m_strBody);
            AppendDistinct(l.length, f.m_strLength);
        }
    return l;
}

FixtureLists ForFixture(const std::vector<FixtureInfo>& catalogue, const FixtureInfo& c)
{
    FixtureLists l;
    l.company << QStringLiteral("Velmora");
    for (const FixtureInfo& f : catalogue) {
        AppendDistinct(l.product, f.m_strProduct);
        if (f.m_strProduct != c.m_strProduct)
            continue;
        AppendDistinct(l.platform, f.m_strPlatform);
        if (f.m_strPlatform != c.m_strPlatform)
            continue;
        AppendDistinct(l.body, f.m_strBody);
        if (f.m_strBody == c.m_strBody)
            AppendDistinct(l.length, f.m_strLength);
    }
    return l;
}

std::vector<int> UsableAbutmentLines(const QString& useAbutment)
{
    std::vector<int> lines;
    if (useAbutment.isEmpty())
        return lines;
    for (const QString& part : useAbutment.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        lines.push_back(ok ? value : 0);
    }
    return lines;
}

} // namespace CatalogueCombos
