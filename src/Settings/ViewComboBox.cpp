/*
 * Gives a combo box one of two looks, each from a style sheet. The constructor applies neither, so
 * the owner picks one by calling a setter.
 */
#include "Settings/ViewComboBox.h"

#include "Settings/SheetCombo.h"
#include "Settings/StyleSheetUI.h"

ViewComboBox::ViewComboBox(QWidget* parent) : QComboBox(parent)
{
}

ViewComboBox::~ViewComboBox() = default;

void ViewComboBox::SetImplantStyle()
{
    solvane::StyleCombo(this, StyleSheetUI::ComboBoxSheet(
        70, 20, QStringLiteral("font: 7pt Verdana"),
        {QStringLiteral("Implant/ComboboxA"), QStringLiteral("Implant/ComboboxA_Over"),
         QStringLiteral("Implant/ComboboxA_Pressed"), QStringLiteral("Implant/ArrowDownIcon")}));
}

void ViewComboBox::SetPlainStyle()
{
    // setStyleSheet replaces the widget's whole former sheet, so no rule of an earlier one stays
    // behind.
    setStyleSheet(QStringLiteral("QComboBox { background-color: rgb(100, 50, 20); font: 75 9pt Verdana; "
                                 "color:rgb(60, 76, 94); border-color: rgba(0, 0, 0, 0); "
                                 "border-radius: 5px; padding:1px; }"));
}
