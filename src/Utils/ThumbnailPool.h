#pragma once

class QThreadPool;

namespace solvane {

// The one worker thread that loads and scales thumbnails for the report page
// and the project load dialog, so their tasks run one after another and the
// global pool stays free for everything else.
QThreadPool* ThumbnailPool();

} // namespace solvane
