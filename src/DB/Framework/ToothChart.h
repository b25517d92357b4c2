#pragma once

#include <QString>

#include <vector>

class FixtureObject;

// The add-fixture dialog's chart of 28 teeth: upper teeth 2-15 and lower
// teeth 18-31 (universal numbers), named by ids 0-27.
namespace ToothChart {

constexpr int kTeeth = 28;

int ToothOfId(int id);        // -1 outside 0..27
int IdOfTooth(int tooth);     // -1 for a tooth the chart does not offer
bool IsUpper(int id);
int GridColumn(int id);       // column in its row; the lower row runs 31..18
int FdiNumber(int tooth);     // 0 for a tooth the chart does not offer
// Text under the button of this id: FDI when the setting says so exactly.
QString LabelText(int id, const QString& numbering);

enum class Picture { BasicNormal, BasicOver, FixturePressed, FixtureDisable, AbutmentPressed, AbutmentDisable };
QString PicturePath(int tooth, Picture picture);
// The button's five rules (plain, hover, pressed, disabled, checked).
QString ButtonStyleSheet(int tooth, bool abutment);

// What the chart shows for one button after a state pass.
struct ButtonState
{
    bool enabled = true;
    // -1 keeps the look the button had; else 0 fixture, 1 abutment look.
    int look = -1;
};
// occupied(id) reads the manager's flags; the placed fixtures name their
// tooth id in their first text (not a number reads as 0). The last fixture
// on a tooth decides its look.
std::vector<ButtonState> StatePass(const std::vector<bool>& occupied, const std::vector<FixtureObject>& fixtures);

} // namespace ToothChart
