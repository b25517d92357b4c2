#pragma once

#include <QDialog>

// The note shown after an update. Its text comes with the dialog's own work;
// until then it shows nothing.
class ReleaseNote : public QDialog
{
    Q_OBJECT
public:
    explicit ReleaseNote(QWidget* parent = nullptr);
    int exec() override;
};
