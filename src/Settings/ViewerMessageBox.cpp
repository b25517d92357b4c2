/*
 * Puts one fixed style sheet on a message box as it is built. LightStyle is static, so other
 * widgets can use the same sheet without creating a box.
 */
#include "Settings/ViewerMessageBox.h"

#include "Settings/StyleSheetUI.h"

ViewerMessageBox::ViewerMessageBox(QWidget* parent) : QMessageBox(parent)
{
    setStyleSheet(LightStyle());
}

ViewerMessageBox::~ViewerMessageBox() = default;

QString ViewerMessageBox::LightStyle()
{
    // Ends in an open "background-image: ", so each button rule must add its image directly after
    // it and then close with "; }".
    const QString size = QStringLiteral("border:0; min-width:75px; max-width:75px; min-height:24px; "
                                        "max-height:24px; background-image: ");
    // The order of the states counts: of equally specific rules the last match wins, so a pressed
    // button that is also hovered shows the pressed image.
    return QStringLiteral("QWidget { background-color: rgb(185, 195, 205); font: 75 9pt Verdana; "
                          "color:rgb(60, 76, 94); border-color: rgba(0, 0, 0, 0); }\n")
        + QStringLiteral("QPushButton { ") + size + StyleSheetUI::ImageUrl(QStringLiteral("Common/Btn75x24"))
        + QStringLiteral("; }\nQPushButton:hover { ") + size
        + StyleSheetUI::ImageUrl(QStringLiteral("Common/Btn75x24_Over"))
        + QStringLiteral("; }\nQPushButton:pressed { ") + size
        + StyleSheetUI::ImageUrl(QStringLiteral("Common/Btn75x24_Pressed"))
        + QStringLiteral("; }\nQPushButton:disabled { ") + size
        + StyleSheetUI::ImageUrl(QStringLiteral("Common/Btn75x24_Disabled")) + QStringLiteral("; }\n");
}
