#pragma once

#include <QDialog>

namespace solvaneDialogs {

// The transfer-function editor. The presets, tables and histogram come with
// the transfer-function work.
class TransferFunctionsDialog : public QDialog
{
public:
    explicit TransferFunctionsDialog(QWidget* parent = nullptr)
        : QDialog(parent)
    {
    }

    void BuildHistogram() {}
};

} // namespace solvaneDialogs
