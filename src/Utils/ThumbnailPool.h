#pragma once

class QListView;
class QThreadPool;

namespace solvane {

// The one worker thread that loads and scales thumbnails for the report page
// and the project load dialog, so their tasks run one after another and the
// global pool stays free for everything else.
QThreadPool* ThumbnailPool();

// Shows view's thumbnails in one column, each picture as large as the list
// allows (maxSide at the most) with its whole name wrapped under it; the
// pictures follow the list's size.
void ShowThumbnailColumn(QListView* view, int maxSide);

} // namespace solvane
