#pragma once

#include <QDialog>

class QPushButton;

// The settings dialog. Its pages come with the settings-dialog work; until
// then it holds only its About button and changes nothing.
class SettingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingDialog(QWidget* parent = nullptr);

    QPushButton* m_btnAbout = nullptr;

public slots:
    // Shows the about box modally.
    void on_Clicked_btnAbout();
};
