#include "Project/ProjectLoad.h"

#include "AppMessages.h"

ProjectLoad::ProjectLoad(QWidget* parent)
    : QDialog(parent)
{
}

int ProjectLoad::exec()
{
    solvane::ShowMessage(nullptr, solvane::MessageKind::Warning, tr("project file"),
                         tr("Loading a project is not available in this version."));
    return QDialog::Rejected;
}
