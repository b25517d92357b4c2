#include "Report/ReportManager.h"

ReportManager::ReportManager(QWidget* parent)
    : QWidget(parent)
{
}
