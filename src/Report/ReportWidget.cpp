#include "Report/ReportWidget.h"

#include "AppMessages.h"

ReportWidget::ReportWidget(QWidget* parent)
    : QWidget(parent)
{
}

bool ReportWidget::saveAs()
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Information, tr("Report Save"),
                         tr("Saving the report is not available in this version."));
    return false;
}
