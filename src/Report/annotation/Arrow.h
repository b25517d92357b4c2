#pragma once

#include <QColor>
#include <QGraphicsLineItem>
#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

// An arrow annotation of the report page: its position is the head tip, its
// line runs to the tail, an open V head at the tip; selectable within a band
// around the line, never moved.
class Arrow : public QGraphicsLineItem
{
public:
    Arrow(qreal x1, qreal y1, qreal x2, qreal y2, QGraphicsItem* parent = nullptr);

    void SetColor(const QColor& color) { m_color = color; }
    QColor Color() const { return m_color; }
    void SetLineStart(qreal x, qreal y);
    void SetLineEnd(qreal x, qreal y);
    QPointF LineStartInScene() const;
    QPointF LineEndInScene() const;
    void UpdateArrowPath(qreal width);
    void UpdateSelectionPolygon();

    QPainterPath ArrowPath() const { return m_arrowPath; }
    QPolygonF SelectionPolygon() const { return m_selectionPolygon; }

    // The scene's record of this arrow (0: none).
    int RecordId() const { return m_nRecordId; }
    void SetRecordId(int id) { m_nRecordId = id; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QColor m_color = QColor(0, 255, 0);
    QPainterPath m_arrowPath;
    QPainterPath m_outlinePath;
    QVector<qreal> m_dashPattern;
    qreal m_selectionOffset = 20.0;
    QPolygonF m_selectionPolygon;
    int m_nRecordId = 0;
};
