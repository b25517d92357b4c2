#pragma once

#include <QDialog>

// The settings dialog. Its pages come with the settings-dialog work; until
// then it opens empty and changes nothing.
class SettingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingDialog(QWidget* parent = nullptr)
        : QDialog(parent)
    {
        setWindowTitle(tr("Settings"));
    }
};
