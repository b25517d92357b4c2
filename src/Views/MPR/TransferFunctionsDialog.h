#pragma once

#include <QDialog>

namespace solvaneDialogs {

// The transfer-function editor with its presets. The editor, its tables and
// textures come with the transfer-function work; until then its operations
// do nothing and create no texture.
class TransferFunctionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TransferFunctionsDialog(QWidget* parent = nullptr);

    // Editor device, presets and preset list.
    void Initialize() {}
    void BuildTransferTables() {}
    // Creates the transfer-function textures (resource slots 0 to 19).
    void UpdateTransferTextures() {}
    void RenderEditor() {}
    // Histogram of the volume's values for the editor.
    void BuildHistogram() {}
    // Shifts the active preset by the 3D HU slider and renders the 3D view.
    void ShiftPresetWindow(int /*shift*/) {}
};

} // namespace solvaneDialogs

using solvaneDialogs::TransferFunctionsDialog;
