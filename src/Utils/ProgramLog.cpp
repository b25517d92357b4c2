#include "Utils/ProgramLog.h"

Q_LOGGING_CATEGORY(lcProgram, "solvane.program", QtInfoMsg)
