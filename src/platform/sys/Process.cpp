#include "platform/sys/Process.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <QtDebug>

// The desktop's complaints, off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcDesktop, "solvane.desktop", QtInfoMsg)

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

namespace {
QtMessageHandler g_previousHandler = nullptr;
QThread* g_openingThread = nullptr;

// Where the desktop has no program for folders, Qt says so on the terminal;
// the caller tells the user instead, so Qt's words become a debugging line.
void desktopMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (QThread::currentThread() == g_openingThread && type != QtFatalMsg) {
        qCDebug(lcDesktop).noquote() << text;
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

bool openFolder(const QString& folder)
{
    g_openingThread = QThread::currentThread();
    g_previousHandler = qInstallMessageHandler(desktopMessage);
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    qInstallMessageHandler(g_previousHandler);
    g_openingThread = nullptr;
    return opened;
}

} // namespace sys
