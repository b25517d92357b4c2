#pragma once

#include <QDialog>

// The volume-measurement window; the measurement work builds it. It is shown
// by its own opener, which does not exist yet.
class VolumeMeasureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VolumeMeasureDialog(QWidget* parent = nullptr);
};
