#pragma once

#include <QString>

class QComboBox;

namespace solvane {

// A combo's style sheet, with its list items painted by the sheet's item rule.
void StyleCombo(QComboBox* combo, const QString& sheet);

} // namespace solvane
