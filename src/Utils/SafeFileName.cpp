/*
 * Replaces unsuitable characters one for one, so the result has as many characters as the text and
 * an empty text stays empty.
 */
#include "Utils/SafeFileName.h"

namespace solvane {

QString SafeFileNamePart(const QString& text)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Neighbours are looked up in text, not out, so each dot of a run is caught: "a..b" gives
        // "a__b", while "a.b" stays.
        const bool dotRun = c == QLatin1Char('.')
            && ((i > 0 && text.at(i - 1) == QLatin1Char('.'))
                || (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('.')));
        if (forbidden.contains(c) || c.category() == QChar::Other_Control || dotRun)
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    // A lone "." names the folder itself.
    if (out == QLatin1String("."))
        out = QStringLiteral("_");
    return out;
}

} // namespace solvane
