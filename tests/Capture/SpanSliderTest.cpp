/*
 * Drives a SpanSlider through its setters and through synthetic mouse events, then checks its
 * values, positions, signals and painted band. A Recorder attached to the slider logs what it
 * emits, so a test can compare both the end state and the signals that led to it. Mouse tests take
 * a pixel from handleCentre and pass it to send, which delivers press, move and release in that
 * order. The pixel depends on the slider's size, so those tests resize first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVector>

#include "Dialogs/SpanSlider.h"

namespace {

// The connections capture this, so a Recorder must stay at its address while the slider can still
// emit. Tests declare it after the slider and after any setup whose signals should not be logged.
struct Recorder
{
    QVector<QPair<int, int>> spans;
    QVector<int> lowers, uppers;
    QVector<SpanSlider::SpanHandle> pressed;
    explicit Recorder(SpanSlider& s)
    {
        QObject::connect(&s, &SpanSlider::spanChanged, [this](int l, int u) { spans.append({l, u}); });
        QObject::connect(&s, &SpanSlider::lowerValueChanged, [this](int v) { lowers.append(v); });
        QObject::connect(&s, &SpanSlider::upperValueChanged, [this](int v) { uppers.append(v); });
        QObject::connect(&s, &SpanSlider::sliderPressed, [this](SpanSlider::SpanHandle h) { pressed.append(h); });
    }
};

// Pixel of a value's handle centre on a horizontal slider.
QPoint handleCentre(SpanSlider& s, int value)
{
    // Asks the slider's style where the handle would be drawn if it stood at the given value. The
    // slider itself is not moved, so a test can also get the pixel of a drag's target.
    QStyleOptionSlider opt;
    opt.initFrom(&s);
    opt.orientation = s.orientation();
    opt.minimum = s.minimum();
    opt.maximum = s.maximum();
    opt.sliderPosition = value;
    opt.sliderValue = value;
    opt.subControls = QStyle::SC_SliderHandle;
    return s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &s).center();
}

void send(SpanSlider& s, QEvent::Type type, QPoint p)
{
    // The last button argument is the set still held, which is empty on release. sendEvent returns
    // after delivery, so expectations can follow directly.
    QMouseEvent e(type, p, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&s, &e);
}

TEST(SpanSlider, StartsOnTheWholeRangeAndKeepsLowerBelowUpper)
{
    SpanSlider s(Qt::Horizontal);
    EXPECT_EQ(s.minimum(), 0);
    EXPECT_EQ(s.maximum(), 99);
    EXPECT_EQ(s.lowerValue(), 0);
    EXPECT_EQ(s.upperValue(), 99);
    Recorder r(s);

    s.setSpan(70, 20); // given the wrong way round
    EXPECT_EQ(s.lowerValue(), 20);
    EXPECT_EQ(s.upperValue(), 70);
    EXPECT_EQ(r.spans, (QVector<QPair<int, int>>{{20, 70}}));
    EXPECT_EQ(r.lowers, QVector<int>{20});
    EXPECT_EQ(r.uppers, QVector<int>{70});

    s.setSpan(20, 70); // no change, no signal
    s.setSpan(-5, 500);
    EXPECT_EQ(s.lowerValue(), 0);
    EXPECT_EQ(s.upperValue(), 99);
    // Two entries: one for 20..70 and one for -5..500 clamped to 0..99. The repeated span in
    // between added none.
    EXPECT_EQ(r.spans.size(), 2);

    s.setRange(10, 50); // a narrower range pulls both in
    EXPECT_EQ(s.lowerValue(), 10);
    EXPECT_EQ(s.upperValue(), 50);
    EXPECT_EQ(r.spans.last(), qMakePair(10, 50));
}

TEST(SpanSlider, MovementModesDecideWhetherHandlesMeetOrCross)
{
    // Free movement swaps the ends into 40..60, no crossing stops the lower at 40, and no
    // overlapping stops it one short, at 40 - 1 = 39.
    const struct
    {
        SpanSlider::HandleMovementMode mode;
        int lowerAfter, upperAfter; // lower position set to 60 with the upper at 40
    } cases[] = {
        {SpanSlider::FreeMovement, 40, 60},
        {SpanSlider::NoCrossing, 40, 40},
        {SpanSlider::NoOverlapping, 39, 40},
    };
    for (const auto& c : cases) {
        SpanSlider s(Qt::Horizontal);
        s.setHandleMovementMode(c.mode);
        s.setUpperPosition(40);
        s.setLowerPosition(10);
        Recorder r(s);
        s.setLowerPosition(60);
        EXPECT_EQ(s.lowerValue(), c.lowerAfter) << c.mode;
        EXPECT_EQ(s.upperValue(), c.upperAfter) << c.mode;
        EXPECT_EQ(s.lowerPosition(), s.lowerValue());
        // Asserted rather than expected, because last() must not be called on an empty vector.
        ASSERT_FALSE(r.spans.isEmpty());
        EXPECT_EQ(r.spans.last(), qMakePair(c.lowerAfter, c.upperAfter));
    }

    // No overlap at the range's edge: the handle that has no room stays.
    SpanSlider s(Qt::Horizontal);
    s.setHandleMovementMode(SpanSlider::NoOverlapping);
    // The lower handle already stands at the minimum 0, so the upper gets 0 + 1 = 1. Asking the
    // lower for 5 afterwards leaves it at 1 - 1 = 0.
    s.setUpperPosition(0);
    EXPECT_EQ(s.upperValue(), 1);
    EXPECT_EQ(s.lowerValue(), 0);
    s.setLowerPosition(5);
    EXPECT_EQ(s.lowerValue(), 0);
}

TEST(SpanSlider, DraggingAHandleStopsBeforeTheOtherWithoutOverlap)
{
    SpanSlider s(Qt::Horizontal);
    s.resize(400, 30);
    s.setHandleMovementMode(SpanSlider::NoOverlapping);
    s.setSpan(20, 50);
    Recorder r(s);

    const QPoint upper = handleCentre(s, 50);
    send(s, QEvent::MouseButtonPress, upper);
    ASSERT_EQ(r.pressed, QVector<SpanSlider::SpanHandle>{SpanSlider::UpperHandle});
    send(s, QEvent::MouseMove, QPoint(handleCentre(s, 80).x(), upper.y()));
    EXPECT_EQ(s.upperValue(), 80); // tracking: values follow the drag
    // Pixel 0 asks for a value far below the lower handle, so the upper stops at 20 + 1 = 21.
    send(s, QEvent::MouseMove, QPoint(0, upper.y()));
    EXPECT_EQ(s.upperValue(), 21);
    EXPECT_EQ(s.lowerValue(), 20);
    send(s, QEvent::MouseButtonRelease, QPoint(0, upper.y()));
    EXPECT_EQ(r.spans.last(), qMakePair(20, 21));

    // Without tracking, the values change on release only.
    s.setSpan(20, 60);
    s.setTracking(false);
    const QPoint lower = handleCentre(s, 20);
    send(s, QEvent::MouseButtonPress, lower);
    ASSERT_EQ(r.pressed.last(), SpanSlider::LowerHandle);
    send(s, QEvent::MouseMove, QPoint(handleCentre(s, 5).x(), lower.y()));
    EXPECT_EQ(s.lowerPosition(), 5);
    EXPECT_EQ(s.lowerValue(), 20);
    send(s, QEvent::MouseButtonRelease, QPoint(handleCentre(s, 5).x(), lower.y()));
    EXPECT_EQ(s.lowerValue(), 5);
    EXPECT_EQ(r.spans.last(), qMakePair(5, 60));
}

TEST(SpanSlider, MetHandlesPartInTheDirectionOfTheFirstMove)
{
    for (const int towards : {5, 80}) {
        SpanSlider s(Qt::Horizontal);
        s.resize(400, 30);
        s.setHandleMovementMode(SpanSlider::NoOverlapping);
        // The closest pair this mode allows. With 100 values on 400 pixels, neighbours are only
        // about four pixels apart, so the press alone hardly tells which handle is meant.
        s.setSpan(40, 41);
        const QPoint at = handleCentre(s, 40);
        send(s, QEvent::MouseButtonPress, at);
        send(s, QEvent::MouseMove, QPoint(handleCentre(s, towards).x(), at.y()));
        send(s, QEvent::MouseButtonRelease, QPoint(handleCentre(s, towards).x(), at.y()));
        if (towards < 40) {
            EXPECT_EQ(s.lowerValue(), towards);
            EXPECT_EQ(s.upperValue(), 41);
        } else {
            EXPECT_EQ(s.lowerValue(), 40);
            EXPECT_EQ(s.upperValue(), towards);
        }
    }
}

TEST(SpanSlider, PaintsItsBandInTheHighlightColour)
{
    SpanSlider s(Qt::Horizontal);
    s.resize(300, 30);
    QPalette p = s.palette();
    // Both colour groups are set so that the result does not depend on whether the window is
    // active.
    p.setBrush(QPalette::Active, QPalette::Highlight, QColor(58, 255, 14));
    p.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(58, 255, 14));
    s.setPalette(p);
    s.setSpan(10, 90);
    const QImage img = s.grab().toImage();
    // Halfway between the two handle centres lies on the band, clear of either handle.
    const QPoint mid = (handleCentre(s, 10) + handleCentre(s, 90)) / 2;
    EXPECT_EQ(QColor(img.pixel(mid)), QColor(58, 255, 14));
    // Outside the span there is no band.
    EXPECT_NE(QColor(img.pixel(1, mid.y())), QColor(58, 255, 14));
}

} // namespace
