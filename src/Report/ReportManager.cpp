#include "Report/ReportManager.h"

#include "Report/ReportWidget.h"

#include <QHBoxLayout>

ReportManager::ReportManager(QWidget* parent)
    : QWidget(parent)
{
    m_pReportWidget = new ReportWidget(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pReportWidget);
}
