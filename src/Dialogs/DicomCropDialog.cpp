#include "Dialogs/DicomCropDialog.h"

DicomCropDialog::DicomCropDialog(QWidget* parent)
    : QDialog(parent)
{
}
