#pragma once

#include <QDialog>

// The study crop dialog with its three range sliders; the settings-dialog
// work builds it. Until then it is never shown.
class DicomCropDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DicomCropDialog(QWidget* parent = nullptr);
};
