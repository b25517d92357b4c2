#include "platform/sys/Process.h"

#include <QProcess>
#include <QtDebug>

namespace sys {

bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingDirectory, qint64* pid)
{
    if (program.isEmpty())
        return false;
    // Detached: the program outlives us and leaves no child to reap.
    if (!QProcess::startDetached(program, arguments, workingDirectory, pid)) {
        qWarning() << "Cannot start" << program;
        return false;
    }
    return true;
}

} // namespace sys
