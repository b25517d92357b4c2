#include "Dialogs/ReleaseNote.h"

ReleaseNote::ReleaseNote(QWidget* parent)
    : QDialog(parent)
{
}

int ReleaseNote::exec()
{
    // No note to show yet: an empty modal box would only be in the way.
    return QDialog::Rejected;
}
