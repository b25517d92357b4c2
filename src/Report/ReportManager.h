#pragma once

#include <QWidget>

class QGridLayout;
class ReportWidget;

// The report work space: a container that holds the one report page editor.
class ReportManager : public QWidget
{
    Q_OBJECT

public:
    explicit ReportManager(QWidget* parent = nullptr);

    ReportWidget* GetReportWidget() const { return m_pReportWidget; }

private:
    ReportWidget* m_pReportWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QWidget* ReportWidgetContainer = nullptr;
};
