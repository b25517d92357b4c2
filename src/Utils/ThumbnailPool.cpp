#include "Utils/ThumbnailPool.h"

#include <QThreadPool>

namespace solvane {

QThreadPool* ThumbnailPool()
{
    static QThreadPool* pool = [] {
        QThreadPool* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

} // namespace solvane
