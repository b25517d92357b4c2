/*
 * Keeps a hint label over a view by polling. A timer tick, or the view moving, resizing, showing,
 * hiding or changing parent, leads to Refresh, which asks the text callback for the present
 * wording and hides the label when there is none. Otherwise Place scores a few candidate
 * rectangles against the floating panels and the drawn marks, and the label takes the least
 * covered one. The label is a sibling of the view, so its geometry is in the parent's coordinates,
 * while panels and marks arrive in the view's own.
 */
#include "Views/Common/ModeHint.h"

#include <QEvent>

ModeHint::ModeHint(QWidget* view, std::function<QString()> text, QWidget* owner,
                   std::function<std::vector<QRect>()> marks)
    : QLabel(view && view->parentWidget() ? view->parentWidget() : owner)
    , m_view(view)
    , m_text(std::move(text))
    , m_marks(std::move(marks))
{
    setObjectName(QStringLiteral("solvaneModeHint"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(16, 22, 28, 225); color: rgb(255, 214, 94); "
                                 "border: 1px solid rgb(255, 214, 94); border-radius: 4px; padding: 3px 8px; "
                                 "font: bold 10pt; }"));
    hide();
    if (view)
        view->installEventFilter(this);
    m_timer.setInterval(150);
    connect(&m_timer, &QTimer::timeout, this, &ModeHint::Refresh);
    m_timer.start();
}

QString ModeHint::PlaceFixtureText()
{
    return tr("Double-click on the bone in the 3D view to place the fixture. Esc cancels.");
}

QString ModeHint::DrawCurveText()
{
    return tr("Click along the arch to add curve points. Double-click ends the curve.");
}

QString ModeHint::DrawNerveText()
{
    return tr("Click along the canal to add nerve points. Double-click ends the nerve.");
}

void ModeHint::Refresh()
{
    // Becomes null once the view is destroyed; the text is then empty and the label hides.
    QWidget* view = m_view.data();
    const QString text = view && view->isVisible() && m_text ? m_text() : QString();
    if (text.isEmpty()) {
        if (isVisible())
            hide();
        return;
    }
    // The frames move a view between containers when it is maximised.
    if (view->parentWidget() && parentWidget() != view->parentWidget())
        setParent(view->parentWidget());
    // The text must be set before Place, which measures it. Changing the parent above also hides
    // the label, so the show below is needed even if it was visible.
    if (this->text() != text)
        setText(text);
    setGeometry(Place(view->geometry()));
    show();
    raise();
}

std::vector<QRect> ModeHint::FloatingPanels(const QWidget* view)
{
    std::vector<QRect> out;
    const QWidget* frame = view ? view->parentWidget() : nullptr;
    if (!frame)
        return out;
    const QRect g = view->geometry();
    // Hints are skipped, or a label would count its own last position as an obstacle.
    for (const QWidget* w : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != view && w->isVisible() && !qobject_cast<const ModeHint*>(w) && g.intersects(w->geometry()))
            out.push_back(w->geometry().translated(-g.topLeft()));
    return out;
}

// Along the view's bottom or top edge, in one line or two, wherever it covers
// the least of the panels and buttons that float over the view and of the
// marks the view draws.
QRect ModeHint::Place(const QRect& g) const
{
    std::vector<QRect> floating = FloatingPanels(m_view);
    if (m_marks)
        for (const QRect& m : m_marks())
            floating.push_back(m);
    // From the view's pixels to the parent's coordinates, in which g and the candidates lie.
    for (QRect& f : floating)
        f.translate(g.topLeft());
    // With a view 800 wide and text 400 wide, full is 424 and the narrower try below is 254, which
    // wraps the text.
    const int full = std::min(g.width() - 16, std::max(200, fontMetrics().horizontalAdvance(text()) + 24));
    QRect best;
    qint64 least = -1;
    for (const int width : {full, std::max(160, full * 3 / 5)}) {
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        for (const bool bottom : {true, false}) {
            const QRect r(g.x() + (g.width() - width) / 2, bottom ? g.bottom() - height - 12 : g.y() + 12, width, height);
            qint64 covered = 0;
            for (const QRect& f : floating) {
                const QRect both = r & f;
                covered += qint64(both.width()) * both.height();
            }
            // Strictly less, so a tie keeps the earlier candidate: full width before narrow,
            // bottom before top. The starting -1 lets the first one in.
            if (least < 0 || covered < least) {
                least = covered;
                best = r;
            }
        }
    }
    return best;
}

bool ModeHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: Refresh(); break;
        default: break;
        }
    }
    // The event is passed on, so the view still handles it itself.
    return QLabel::eventFilter(watched, event);
}
