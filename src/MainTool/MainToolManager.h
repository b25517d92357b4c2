#pragma once

#include <QWidget>

// The tool panel; its tools come with the main-window work.
class MainToolManager : public QWidget
{
    Q_OBJECT

public:
    explicit MainToolManager(QWidget* parent = nullptr);

};
