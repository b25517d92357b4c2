/*
 * Asks the operating system for its available physical memory, with one branch per platform; a
 * failed query, an unparsable figure or another platform gives 0.
 */
#include "Utils/SystemMemory.h"
#include "Utils/FileRead.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace solvane {

quint64 SystemFreeMemoryBytes()
{
#if defined(Q_OS_WIN)
    // The call requires dwLength to be filled in beforehand.
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? quint64(status.ullAvailPhys) : 0;
#elif defined(Q_OS_LINUX)
    QFile info;
    if (!solvane::OpenForReading(info, QStringLiteral("/proc/meminfo")))
        return 0;
    // "MemAvailable:   21974528 kB"
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine())
        if (line.startsWith("MemAvailable:")) {
            bool ok = false;
            // The label with its colon is 13 characters long; "21974528 kB" then gives 21974528 *
            // 1024 = 22501916672 bytes.
            const quint64 kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            return ok ? kb * 1024u : 0;
        }
    return 0;
#else
    return 0;
#endif
}

} // namespace solvane
