/*
 * Fills its whole area with a single ReportWidget: a grid without margins holds a container, and a
 * row without margins inside the container holds the page editor.
 */
#include "Report/ReportManager.h"

#include "Report/ReportWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>

ReportManager::ReportManager(QWidget* parent)
    : QWidget(parent)
{
    // Kept in a member for GetReportWidget().
    m_pReportWidget = new ReportWidget(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ReportManager"));
    resize(400, 300);
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ReportWidgetContainer = new QWidget(this);
    ReportWidgetContainer->setObjectName(QStringLiteral("ReportWidgetContainer"));
    ReportWidgetContainer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout->addWidget(ReportWidgetContainer, 0, 0, 1, 1);
    setWindowTitle(tr("ReportManager"));
    auto* layout = new QHBoxLayout(ReportWidgetContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes the container the page's parent in place of this widget; Qt's parent chain still
    // deletes it.
    layout->addWidget(m_pReportWidget);
}
