#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>

// The viewer this build made: below the binary folder the test command
// names, else beside the test executable's own folder.
inline QString viewerProgram()
{
    const QByteArray bin = qgetenv("SOLVANE_BINARY_DIR");
    const QString dir = bin.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin"
                                      : QString::fromLocal8Bit(bin) + "/bin";
    return QDir(dir).filePath("solvaneViewer");
}
