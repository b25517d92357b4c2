#pragma once

#include <QLoggingCategory>

// The program's own debugging lines where no narrower category fits: off
// unless QT_LOGGING_RULES turns them on ("solvane.program.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcProgram)
