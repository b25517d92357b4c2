#include "Settings/SheetCombo.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace solvane {

void StyleCombo(QComboBox* combo, const QString& sheet)
{
    combo->setStyleSheet(sheet);
    // The combo's own list delegate paints every item but the current one in
    // the box's grey text; a styled delegate takes the sheet's item colours.
    if (!qobject_cast<QStyledItemDelegate*>(combo->itemDelegate()))
        combo->setItemDelegate(new QStyledItemDelegate(combo));
}

} // namespace solvane
