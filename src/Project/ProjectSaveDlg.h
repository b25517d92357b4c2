#pragma once

#include <QDialog>

// Saving a project. Until the project work lands it says so and reports a
// cancelled save, so that nothing is taken for saved.
class ProjectSaveDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectSaveDlg(QWidget* parent = nullptr);
    int exec() override;
};
