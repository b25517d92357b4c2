/*
 * Works out the base folder anew on each call, unless an override is set.
 */
#include "Utils/BaseFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace solvane {

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString AppBaseFolder()
{
    if (!overridePath().isEmpty())
        return overridePath();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp(); // stays put when there is no parent
    return dir.path();
}

void SetAppBaseFolderOverride(const QString& path)
{
    // Made absolute at once, so a later change of the working directory does not move it.
    overridePath() = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

} // namespace solvane
