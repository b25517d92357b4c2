// Stand-ins for the study road until it is merged; they refuse.
#include "solvaneApp.h"

#include <QDebug>

int solvaneApp::LoadStudyPath(const QString& path)
{
    qWarning() << "Study loading is not available:" << path;
    return 0;
}

long solvaneApp::Buildup3DVolumeTexture(QProgressDialog*)
{
    qWarning() << "Volume texture upload is not available.";
    return -1;
}
