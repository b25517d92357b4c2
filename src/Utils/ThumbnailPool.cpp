/*
 * Provides a shared single-thread pool and lays a list view out as one column of pictures. The
 * column's sizes come from an event filter that the view owns, so it refits on each viewport
 * resize and goes away with the view.
 */
#include "Utils/ThumbnailPool.h"

#include <QEvent>
#include <QListView>
#include <QThreadPool>

#include <algorithm>

namespace solvane {

QThreadPool* ThumbnailPool()
{
    // Built on the first call and not deleted here, so no static destructor waits for running
    // tasks at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

namespace {

// Fits the pictures to the list's viewport whenever it changes size.
class ColumnFit : public QObject
{
public:
    ColumnFit(QListView* view, int maxSide) : QObject(view), m_view(view), m_maxSide(maxSide)
    {
        view->viewport()->installEventFilter(this);
    }
    // As wide as the column, and low enough that a picture and two lines of
    // its name show together.
    void Fit()
    {
        const QWidget* port = m_view->viewport();
        const int margin = 2 * m_view->spacing() + 12;
        // With a port 200 wide and spacing 4 the margin is 20 and the width 180. The clamp needs
        // maxSide to be at least 32.
        const int width = std::clamp(port->width() - margin, 32, m_maxSide);
        const int height = std::clamp(port->height() - margin - 2 * m_view->fontMetrics().lineSpacing(), 32, width);
        // Setting the size only when it differs spares the view a needless new layout.
        if (m_view->iconSize() != QSize(width, height))
            m_view->setIconSize(QSize(width, height));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_view->viewport())
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QListView* m_view;
    int m_maxSide;
};

} // namespace

void ShowThumbnailColumn(QListView* view, int maxSide)
{
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::TopToBottom);
    view->setWrapping(false);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setWordWrap(true);
    view->setTextElideMode(Qt::ElideNone);
    view->setIconSize(QSize(maxSide, maxSide));
    (new ColumnFit(view, maxSide))->Fit();
}

} // namespace solvane
