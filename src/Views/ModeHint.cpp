/*
 * Shows a short instruction near the bottom of a view while the text callback returns something,
 * and hides otherwise. Refresh does all the work, and both a 150 ms timer and the view's own
 * events call it: the timer notices a changed text, the event filter a moved, resized or
 * reparented view.
 */
#include "Views/ModeHint.h"

#include <QEvent>

// The label is the view's sibling, not its child, so Refresh can use the view's geometry in the
// shared parent's coordinates.
ModeHint::ModeHint(QWidget* view, std::function<QString()> text, QWidget* owner)
    : QLabel(view && view->parentWidget() ? view->parentWidget() : owner)
    , m_view(view)
    , m_text(std::move(text))
{
    setObjectName(QStringLiteral("solvaneModeHint"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // Clicks on the label must reach the view underneath, where the user is working.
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
    return tr("Double-click on the bone to place the fixture. Esc cancels.");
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
    QWidget* view = m_view.data();
    // A missing or hidden view, or an unset callback, gives an empty text and so hides the label.
    const QString text = view && view->isVisible() && m_text ? m_text() : QString();
    if (text.isEmpty()) {
        if (isVisible())
            hide();
        return;
    }
    // The frames move a view between containers when it is maximised.
    if (view->parentWidget() && parentWidget() != view->parentWidget())
        setParent(view->parentWidget());
    if (this->text() != text)
        setText(text);
    const QRect g = view->geometry();
    // A 400 pixel wide view allows at most 384; a text 100 pixels wide gets the minimum of 200,
    // one of 500 is cut to 384 and wraps.
    const int width = std::min(g.width() - 16, std::max(200, fontMetrics().horizontalAdvance(text) + 24));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(g.x() + (g.width() - width) / 2, g.bottom() - height - 12, width, height);
    // Needed after a parent change as well, since setParent hides a widget.
    show();
    raise();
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
    // The event is only observed here and goes on to the view as usual.
    return QLabel::eventFilter(watched, event);
}
