#pragma once

#include <QDialog>

// Loading a project. Until the project work lands it says so and loads nothing.
class ProjectLoad : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectLoad(QWidget* parent = nullptr);
    int exec() override;
};
