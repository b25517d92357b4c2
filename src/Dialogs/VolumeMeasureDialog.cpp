#include "Dialogs/VolumeMeasureDialog.h"

VolumeMeasureDialog::VolumeMeasureDialog(QWidget* parent)
    : QDialog(parent)
{
}
