#pragma once

#include <QLoggingCategory>

// The program's own debugging lines where no narrower category fits: off
// unless QT_LOGGING_RULES turns them on ("solvane.program.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// The steps from launch to the first picture, each with the monotonic
// clock's time in ms, to lay beside a launcher's clock: off unless
// QT_LOGGING_RULES turns them on ("solvane.startup.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcStartUp)

namespace solvane {
void TraceStartUp(const char* step);
}
