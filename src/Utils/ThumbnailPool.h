#pragma once

class QThreadPool;

namespace solvane {

// One private pool of one thread for the thumbnail tasks of the project
// load dialog and the report: they run one after another without holding
// back the rest of the program's concurrent work on the global pool.
QThreadPool* ThumbnailPool();

} // namespace solvane
