/*
 * Logs start-up steps under a category that stays silent at debug level unless it is switched on.
 */
#include "Utils/ProgramLog.h"

#include <QDebug>

#include <time.h>

Q_LOGGING_CATEGORY(lcProgram, "solvane.program", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartUp, "solvane.startup", QtInfoMsg)

namespace solvane {

void TraceStartUp(const char* step)
{
    // Leaving here saves the clock call and the formatting when the category is off.
    if (!lcStartUp().isDebugEnabled())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    qCDebug(lcStartUp).noquote() << QString::number(double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6, 'f', 1)
                                 << step;
}

} // namespace solvane
