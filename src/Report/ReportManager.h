#pragma once

#include <QWidget>

// The report work space; its page editor comes with the report work.
class ReportManager : public QWidget
{
    Q_OBJECT

public:
    explicit ReportManager(QWidget* parent = nullptr);

};
