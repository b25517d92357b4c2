/*
 * Converts between the chart's ids, universal tooth numbers, FDI numbers and grid columns, and
 * derives the pictures, style sheets and states of the chart's buttons. The functions keep no
 * state between calls. A label goes from the id through ToothOfId to FdiNumber, and a style sheet
 * is put together from PicturePath results.
 */
#include "DB/Framework/ToothChart.h"

#include "DB/Framework/ImplantObject.h"

namespace ToothChart {

// Ids 0-13 become teeth 2-15 and ids 14-27 become 18-31. The offset grows from 2 to 4 where the
// chart skips 16 and 17: id 13 gives 15, id 14 gives 18.
int ToothOfId(int id)
{
    if (id < 0 || id >= kTeeth)
        return -1;
    return id < 14 ? id + 2 : id + 4;
}

int IdOfTooth(int tooth)
{
    if (tooth >= 2 && tooth <= 15)
        return tooth - 2;
    if (tooth >= 18 && tooth <= 31)
        return tooth - 4;
    return -1;
}

bool IsUpper(int id) { return id >= 0 && id < 14; }

// The lower row is mirrored to lie under the upper one: id 14 (tooth 18) gets column 13 and id 27
// (tooth 31) column 0.
int GridColumn(int id)
{
    if (id < 0 || id >= kTeeth)
        return -1;
    return id < 14 ? id : 27 - id;
}

// The second digit counts away from the midline in each quadrant: 8 gives 11 and 2 gives 17, 9
// gives 21, 24 gives 31, 25 gives 41.
int FdiNumber(int tooth)
{
    if (tooth >= 2 && tooth <= 8)
        return 19 - tooth;
    if (tooth >= 9 && tooth <= 15)
        return tooth + 12;
    if (tooth >= 18 && tooth <= 24)
        return 55 - tooth;
    if (tooth >= 25 && tooth <= 31)
        return tooth + 16;
    return 0;
}

QString LabelText(int id, const QString& numbering)
{
    const int tooth = ToothOfId(id);
    if (tooth < 0)
        return QString();
    return QString::number(numbering == QLatin1String("FDI") ? FdiNumber(tooth) : tooth);
}

QString PicturePath(int tooth, Picture picture)
{
    const QString key = (tooth <= 16 ? QStringLiteral("Upper") : QStringLiteral("Lower")) + QString::number(tooth);
    const QString base = QStringLiteral(":/solvaneViewer/Resources/ImplantDialog/");
    switch (picture) {
    case Picture::BasicNormal: return base + QStringLiteral("teethIcon/Basic_/TeethIcon_Basic_%1_Nomal.png").arg(key);
    case Picture::BasicOver: return base + QStringLiteral("teethIcon/Basic_/TeethIcon_Basic_%1_Over.png").arg(key);
    case Picture::FixturePressed:
        return base + QStringLiteral("teethIcon/Fixture/TeethIcon_Fixture_%1_Pressed.png").arg(key);
    case Picture::FixtureDisable:
        return base + QStringLiteral("teethIcon/Fixture/TeethIcon_Fixture_%1_Disable.png").arg(key);
    case Picture::AbutmentPressed:
        return base + QStringLiteral("teeth_Icon_20160125/Abutment/TeethIcon_Abutment_%1_Pressed.png").arg(key);
    case Picture::AbutmentDisable:
        return base + QStringLiteral("teeth_Icon_20160125/Abutment/TeethIcon_Abutment_%1_Disable.png").arg(key);
    }
    return QString();
}

QString ButtonStyleSheet(int tooth, bool abutment)
{
    const auto rule = [&](const char* state, Picture p) {
        return QStringLiteral("QPushButton%1 { border:0; min-width:40px; max-width:40px; min-height:73px;"
                              " max-height:73px; background-image: url(\"%2\"); }\n")
            .arg(QLatin1String(state), PicturePath(tooth, p));
    };
    const Picture pressed = abutment ? Picture::AbutmentPressed : Picture::FixturePressed;
    const Picture disabled = abutment ? Picture::AbutmentDisable : Picture::FixtureDisable;
    // The rules with a state weigh the same, so the later one wins: a checked button keeps the
    // pressed picture while hovered or disabled.
    return rule("", Picture::BasicNormal) + rule(":hover", Picture::BasicOver) + rule(":pressed", pressed)
           + rule(":disabled", disabled) + rule(":checked", pressed);
}

std::vector<ButtonState> StatePass(const std::vector<bool>& occupied, const std::vector<FixtureObject>& fixtures)
{
    std::vector<ButtonState> states(kTeeth);
    for (int i = 0; i < kTeeth; ++i) {
        // A flag missing from a short list counts as free. The loop below has no break, so of two
        // fixtures naming this id the later one stands; with none, look stays -1.
        const bool taken = i < int(occupied.size()) && occupied[size_t(i)];
        states[size_t(i)].enabled = !taken;
        if (!taken)
            continue;
        for (const FixtureObject& f : fixtures)
            if (f.m_info.m_strID.toInt() == i)
                states[size_t(i)].look = f.m_info.m_bDisplayAbutment ? 1 : 0;
    }
    return states;
}

} // namespace ToothChart
