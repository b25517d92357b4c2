/*
 * Draws and drives a slider with two handles that mark out a span. It keeps two pairs of numbers:
 * the handle positions, which follow the mouse, and the values, which are the span it reports.
 * Mouse events and the position setters go through moveHandle, which applies m_mode and commits
 * the positions as values, at once or, with tracking off, when the drag ends. The value setters go
 * straight to setSpan, which brings the positions along. m_pressed, m_bothHit and m_last carry a
 * drag from press to release.
 */
#include "Dialogs/SpanSlider.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>

SpanSlider::SpanSlider(QWidget* parent) : QSlider(parent)
{
    init();
}

SpanSlider::SpanSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    init();
}

void SpanSlider::init()
{
    // QSlider starts with a range of 0 to 99, and so does the span. Raising the maximum to 200
    // later leaves the upper value at 99, as sliderChange clamps but doesn't stretch.
    m_lower = m_lowerPos = minimum();
    m_upper = m_upperPos = maximum();
}

void SpanSlider::setLowerValue(int lower)
{
    setSpan(lower, m_upper);
}

void SpanSlider::setUpperValue(int upper)
{
    setSpan(m_lower, upper);
}

void SpanSlider::setSpan(int lower, int upper)
{
    // Sorting comes before clamping: in a range of 0 to 99, the pair 150 and 30 becomes 30 to 99.
    const int low = std::clamp(std::min(lower, upper), minimum(), maximum());
    const int up = std::clamp(std::max(lower, upper), minimum(), maximum());
    if (low == m_lower && up == m_upper)
        return;
    const bool lowerChanged = low != m_lower, upperChanged = up != m_upper;
    m_lower = low;
    m_upper = up;
    if (lowerChanged) {
        emit lowerValueChanged(m_lower);
        // After a commit from moveHandle the position already matches, so its signal isn't sent a
        // second time.
        if (m_lowerPos != m_lower) {
            m_lowerPos = m_lower;
            emit lowerPositionChanged(m_lowerPos);
        }
    }
    if (upperChanged) {
        emit upperValueChanged(m_upper);
        if (m_upperPos != m_upper) {
            m_upperPos = m_upper;
            emit upperPositionChanged(m_upperPos);
        }
    }
    emit spanChanged(m_lower, m_upper);
    update();
}

void SpanSlider::setLowerPosition(int lower)
{
    moveHandle(LowerHandle, lower);
}

void SpanSlider::setUpperPosition(int upper)
{
    moveHandle(UpperHandle, upper);
}

void SpanSlider::moveHandle(SpanHandle handle, int position)
{
    position = std::clamp(position, minimum(), maximum());
    int low = m_lowerPos, up = m_upperPos;
    if (handle == LowerHandle) {
        // With the upper handle at 40, NoCrossing lets the lower one reach 40 and NoOverlapping
        // stops it at 39.
        if (m_mode == NoCrossing)
            position = std::min(position, up);
        else if (m_mode == NoOverlapping)
            position = std::min(position, up - 1);
        if (position < minimum()) // no room left below the other handle
            return;
        low = position;
    } else {
        if (m_mode == NoCrossing)
            position = std::max(position, low);
        else if (m_mode == NoOverlapping)
            position = std::max(position, low + 1);
        if (position > maximum())
            return;
        up = position;
    }
    // Passing handles swap roles, so the lower one stays the lower one.
    if (low > up)
        std::swap(low, up);
    // In free movement from 20 and 50, sending the lower handle to 70 gives 50 and 70 after the
    // swap, so both signals are sent.
    const bool lowerMoved = low != m_lowerPos, upperMoved = up != m_upperPos;
    m_lowerPos = low;
    m_upperPos = up;
    if (lowerMoved)
        emit lowerPositionChanged(m_lowerPos);
    if (upperMoved)
        emit upperPositionChanged(m_upperPos);
    // With tracking off, a drag moves the handles and leaves the values until release; a groove
    // press still commits at once, as it doesn't set the slider down.
    if (hasTracking() || !isSliderDown())
        commitPositions();
    update();
}

void SpanSlider::commitPositions()
{
    setSpan(m_lowerPos, m_upperPos);
}

void SpanSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change == SliderRangeChange) {
        // Keep both handles inside a new range.
        m_lowerPos = std::clamp(m_lowerPos, minimum(), maximum());
        m_upperPos = std::clamp(m_upperPos, minimum(), maximum());
        // A span of 20 to 40 under a new range of 50 to 99 collapses to 50 and 50.
        setSpan(std::clamp(m_lower, minimum(), maximum()), std::clamp(m_upper, minimum(), maximum()));
    }
}

void SpanSlider::initHandleOption(QStyleOptionSlider* option, SpanHandle handle) const
{
    initStyleOption(option);
    option->sliderPosition = handle == LowerHandle ? m_lowerPos : m_upperPos;
    option->sliderValue = handle == LowerHandle ? m_lower : m_upper;
    option->subControls = QStyle::SC_SliderHandle;
    if (m_pressed == handle) {
        option->activeSubControls = QStyle::SC_SliderHandle;
        option->state |= QStyle::State_Sunken;
    }
}

QRect SpanSlider::handleRect(SpanHandle handle) const
{
    QStyleOptionSlider option;
    initHandleOption(&option, handle);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int SpanSlider::pixelPosToValue(int pixel) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int length, start;
    if (orientation() == Qt::Horizontal) {
        // The handle's leading edge can travel the groove less one handle length. With a groove of
        // 210, a handle of 10 and a range of 0 to 100, pixel 100 of 200 gives 50; pixels beyond
        // either end give the end value.
        length = handle.width();
        start = groove.x();
        pixel -= start;
        return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel, groove.width() - length,
                                               option.upsideDown);
    }
    length = handle.height();
    start = groove.y();
    pixel -= start;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel, groove.height() - length,
                                           option.upsideDown);
}

void SpanSlider::mousePressEvent(QMouseEvent* event)
{
    if (minimum() == maximum() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The handle last moved is tried first; when the press hits both, the
    // first move decides which one it drags, so met handles part either way.
    const SpanHandle first = m_last, second = m_last == LowerHandle ? UpperHandle : LowerHandle;
    m_pressed = NoHandle;
    m_bothHit = false;
    for (SpanHandle h : {first, second}) {
        const QRect r = handleRect(h);
        if (!r.contains(event->pos()))
            continue;
        if (m_pressed == NoHandle) {
            m_pressed = h;
            // Distance from the handle's leading edge to the pointer. A press 4 pixels in keeps
            // the edge 4 pixels behind during the move; without it the handle would jump.
            m_pressOffset = pick(event->pos()) - pick(r.topLeft());
        } else {
            m_bothHit = true;
        }
    }
    if (m_pressed == NoHandle) {
        // A press on the groove pages the nearer handle towards it.
        const int value = pixelPosToValue(pick(event->pos()));
        const SpanHandle nearer = std::abs(value - m_lowerPos) <= std::abs(value - m_upperPos) ? LowerHandle : UpperHandle;
        const int from = nearer == LowerHandle ? m_lowerPos : m_upperPos;
        const int step = value < from ? -pageStep() : pageStep();
        // With a page step of 10 and the handle at 20, a press at 27 moves it to 27 and one at 45
        // to 30, so paging doesn't overshoot the pointer.
        const int to = std::abs(value - from) < pageStep() ? value : from + step;
        m_last = nearer;
        moveHandle(nearer, to);
        event->accept();
        return;
    }
    m_last = m_pressed;
    setSliderDown(true);
    emit sliderPressed(m_pressed);
    update();
    event->accept();
}

void SpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == NoHandle) {
        event->ignore();
        return;
    }
    const int value = pixelPosToValue(pick(event->pos()) - m_pressOffset);
    if (m_bothHit) {
        // With both handles at 40, a move to 38 takes the lower and one to 43 the upper; until
        // then the choice stays open.
        if (value < m_lowerPos)
            m_pressed = m_last = LowerHandle;
        else if (value > m_upperPos)
            m_pressed = m_last = UpperHandle;
        if (value < m_lowerPos || value > m_upperPos)
            m_bothHit = false;
    }
    const SpanHandle moving = m_pressed;
    // Read before moveHandle, which can swap the positions. If the lower handle goes from 20 to 70
    // past one at 50, the pointer now holds the upper one; with m_pressed unchanged, the next move
    // would pull the handle at 50.
    const int other = moving == LowerHandle ? m_upperPos : m_lowerPos;
    moveHandle(moving, value);
    // In free movement a handle dragged past the other one becomes it.
    if (m_mode == FreeMovement) {
        if (moving == LowerHandle && value > other)
            m_pressed = m_last = UpperHandle;
        else if (moving == UpperHandle && value < other)
            m_pressed = m_last = LowerHandle;
    }
    event->accept();
}

void SpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed == NoHandle) {
        event->ignore();
        return;
    }
    m_pressed = NoHandle;
    m_bothHit = false;
    setSliderDown(false);
    // With tracking off the values catch up here; otherwise they normally match already and
    // setSpan returns without a signal.
    commitPositions();
    update();
    event->accept();
}

void SpanSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);

    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderValue = 0;
    option.sliderPosition = 0;
    // The handle is left out, as the style would draw QSlider's own one; the two real handles are
    // drawn last, over the band.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    // The band between the handles' centres, in the palette's highlight.
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QPoint lowCentre = handleRect(LowerHandle).center();
    const QPoint upCentre = handleRect(UpperHandle).center();
    QRect band;
    // min and max are needed because a vertical slider has its minimum at the bottom by default,
    // which gives the lower handle the larger y. Both corners are inclusive, so the band is 4
    // pixels thick.
    if (orientation() == Qt::Horizontal)
        band = QRect(QPoint(std::min(lowCentre.x(), upCentre.x()), groove.center().y() - 2),
                     QPoint(std::max(lowCentre.x(), upCentre.x()), groove.center().y() + 1));
    else
        band = QRect(QPoint(groove.center().x() - 2, std::min(lowCentre.y(), upCentre.y())),
                     QPoint(groove.center().x() + 1, std::max(lowCentre.y(), upCentre.y())));
    painter.fillRect(band, palette().brush(QPalette::Highlight));

    // The last-moved handle is drawn on top.
    const SpanHandle under = m_last == LowerHandle ? UpperHandle : LowerHandle;
    for (SpanHandle h : {under, m_last}) {
        QStyleOptionSlider handleOption;
        initHandleOption(&handleOption, h);
        painter.drawComplexControl(QStyle::CC_Slider, handleOption);
    }
}
