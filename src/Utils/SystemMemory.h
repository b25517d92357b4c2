#pragma once

#include <QtGlobal>

namespace solvane {

// Memory the system can give this process now without swapping, in bytes;
// 0 when the system does not say.
quint64 SystemFreeMemoryBytes();

} // namespace solvane
