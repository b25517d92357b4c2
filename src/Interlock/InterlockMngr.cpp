#include "Interlock/InterlockMngr.h"

#include <QDebug>

bool InterlockMngr::LoadOrvistoInputFile(const QString& path)
{
    qWarning() << "InterlockMngr: reading the host's input file is not available:" << path;
    return false;
}

bool InterlockMngr::LoadInterlockOutputFIle(const QString& path)
{
    qWarning() << "InterlockMngr: reading the host's output file is not available:" << path;
    return false;
}
