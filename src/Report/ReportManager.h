#pragma once

#include <QWidget>

class ReportWidget;

// The report work space; its page editor comes with the report work.
class ReportManager : public QWidget
{
    Q_OBJECT

public:
    explicit ReportManager(QWidget* parent = nullptr);

    ReportWidget* GetReportWidget() const { return m_pReportWidget; }

private:
    ReportWidget* m_pReportWidget = nullptr;
};
