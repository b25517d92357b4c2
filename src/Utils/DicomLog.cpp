/*
 * Replaces the appenders of DCMTK's root logger with one that passes each event to a Qt debug
 * category as level, logger name and message.
 */
#include "Utils/DicomLog.h"

#include <QLoggingCategory>

#include <mutex>

#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/logevent.h>

Q_LOGGING_CATEGORY(lcDcmtk, "solvane.dcmtk", QtInfoMsg)

namespace {

namespace log4 = dcmtk::log4cplus;

class DebugCategoryAppender : public log4::Appender
{
public:
    // By the time the base destructor runs, this class's close() is out of reach, so log4cplus
    // needs destructorImpl() called here.
    ~DebugCategoryAppender() override { destructorImpl(); }
    void close() override { closed = true; }

protected:
    void append(const log4::spi::InternalLoggingEvent& event) override
    {
        const log4::tstring& level = log4::getLogLevelManager().toString(event.getLogLevel());
        qCDebug(lcDcmtk).noquote() << QString::fromLatin1(level.c_str()) << QString::fromLocal8Bit(event.getLoggerName().c_str())
                                   << QString::fromLocal8Bit(event.getMessage().c_str());
    }
};

} // namespace

namespace DicomLog {

void RouteDcmtkLog()
{
    // Concurrent callers wait until the first has finished. The category is looked at in that run
    // only, so enabling it later leaves DCMTK's level off.
    static std::once_flag once;
    std::call_once(once, [] {
        log4::Logger root = log4::Logger::getRoot();
        // In place of the console that DCMTK sets up before main.
        root.removeAllAppenders();
        root.addAppender(log4::SharedAppenderPtr(new DebugCategoryAppender));
        // DCMTK's own verbosity when the category is on.
        root.setLogLevel(lcDcmtk().isDebugEnabled() ? log4::INFO_LOG_LEVEL : log4::OFF_LOG_LEVEL);
    });
}

} // namespace DicomLog
