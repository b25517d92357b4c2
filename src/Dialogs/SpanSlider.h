#pragma once

#include <QSlider>

class QStyleOptionSlider;

// A slider with two handles choosing a span (lower and upper value) of its
// range. The handles can pass each other freely, meet but not cross, or
// neither cross nor meet.
class SpanSlider : public QSlider
{
    Q_OBJECT

public:
    enum HandleMovementMode { FreeMovement, NoCrossing, NoOverlapping };
    Q_ENUM(HandleMovementMode)
    enum SpanHandle { NoHandle, LowerHandle, UpperHandle };
    Q_ENUM(SpanHandle)

    explicit SpanSlider(QWidget* parent = nullptr);
    explicit SpanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    HandleMovementMode handleMovementMode() const { return m_mode; }
    void setHandleMovementMode(HandleMovementMode mode) { m_mode = mode; }

    int lowerValue() const { return m_lower; }
    int upperValue() const { return m_upper; }
    int lowerPosition() const { return m_lowerPos; }
    int upperPosition() const { return m_upperPos; }

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);
    void sliderPressed(SpanSlider::SpanHandle handle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void init();
    void initHandleOption(QStyleOptionSlider* option, SpanHandle handle) const;
    QRect handleRect(SpanHandle handle) const;
    int pixelPosToValue(int pixel) const;
    int pick(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    // Places one handle at a position, as the movement mode allows.
    void moveHandle(SpanHandle handle, int position);
    void commitPositions();

    HandleMovementMode m_mode = FreeMovement;
    int m_lower = 0;
    int m_upper = 0;
    int m_lowerPos = 0;
    int m_upperPos = 0;
    SpanHandle m_pressed = NoHandle;
    SpanHandle m_last = LowerHandle;
    int m_pressOffset = 0;
    bool m_bothHit = false; // a press on two met handles: the first move picks one
};
