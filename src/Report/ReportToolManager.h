#pragma once

#include <QWidget>

// The report work space's tool bar, shown in the tool panel in place of the
// tools. Its buttons come with the report work.
class ReportToolManager : public QWidget
{
    Q_OBJECT

public:
    explicit ReportToolManager(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
};
