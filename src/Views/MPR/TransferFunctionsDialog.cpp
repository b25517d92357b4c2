/*
 * Passes the optional parent widget on to the QDialog base.
 */
#include "Views/MPR/TransferFunctionsDialog.h"

namespace solvaneDialogs {

TransferFunctionsDialog::TransferFunctionsDialog(QWidget* parent)
    : QDialog(parent)
{
}

} // namespace solvaneDialogs
