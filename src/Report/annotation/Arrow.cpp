/*
 * Draws an arrow as a line item whose origin sits on the head tip, so changing either end rewrites
 * the line and sets the position anew. The stroked path and the selection band are derived from
 * that line, and the band in turn gives the bounding rectangle and the hit shape. The end setters
 * refresh neither, so a caller that moves an end follows with UpdateArrowPath and
 * UpdateSelectionPolygon.
 */
#include "Report/annotation/Arrow.h"

#include "Report/annotation/DrawScene.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <cmath>

Arrow::Arrow(qreal x1, qreal y1, qreal x2, qreal y2, QGraphicsItem* parent)
    : QGraphicsLineItem(x1, y1, x2, y2, parent)
{
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    SetLineStart(x1, y1);
    SetLineEnd(x2, y2);
    m_dashPattern = {3.0, 3.0};
    UpdateArrowPath(1.0);
}

// The tail is stored relative to the head, so its scene position is read before the head moves.
// Head (10,20) and tail (40,60) give position (10,20) and a line from (0,0) to (30,40).
void Arrow::SetLineStart(qreal x, qreal y)
{
    const QPointF e = LineEndInScene();
    setRotation(0);
    setLine(0, 0, e.x() - x, e.y() - y);
    setPos(x, y);
}

void Arrow::SetLineEnd(qreal x, qreal y)
{
    const QPointF s = scenePos();
    setRotation(0);
    setLine(0, 0, x - s.x(), y - s.y());
    setPos(s);
}

QPointF Arrow::LineStartInScene() const
{
    return scenePos();
}

QPointF Arrow::LineEndInScene() const
{
    const QPointF p2 = line().p2();
    const qreal r = rotation() * 4.0 * std::atan(1.0) / 180.0;
    return QPointF(p2.x() * std::cos(r) - p2.y() * std::sin(r), p2.x() * std::sin(r) + p2.y() * std::cos(r))
        + scenePos();
}

// The barbs start at the tip, 32 degrees either side of the shaft. The head path runs back over
// itself, so stroking it leaves an open V and not a filled triangle.
void Arrow::UpdateArrowPath(qreal width)
{
    QPen p = pen();
    p.setColor(m_color);
    p.setWidthF(width);
    p.setDashPattern(m_dashPattern);
    setPen(p);

    const QPointF p1 = line().p1(), p2 = line().p2();
    const qreal a = line().angle();
    QLineF barb1(p1, p2), barb2(p1, p2);
    barb1.setAngle(a + 32);
    barb1.setLength(5);
    barb2.setAngle(a - 32);
    barb2.setLength(5);
    QPainterPath linePath;
    linePath.moveTo(p1);
    linePath.lineTo(p2);
    QPainterPath head;
    head.moveTo(barb1.p2());
    head.lineTo(p1);
    head.lineTo(barb2.p2());
    head.lineTo(p1);
    head.lineTo(barb1.p2());
    m_arrowPath = QPainterPath();
    m_arrowPath.addPath(linePath);
    m_arrowPath.addPath(head);
}

// Until this has run the band is empty, and so is the bounding rectangle. The offset d is
// perpendicular to the line: at angle 0 it is (0,20), which makes a band 40 high.
void Arrow::UpdateSelectionPolygon()
{
    const qreal theta = line().angle() * 3.141592653589793 / 180.0;
    const QPointF d(m_selectionOffset * std::sin(theta), m_selectionOffset * std::cos(theta));
    const QPointF p1 = line().p1(), p2 = line().p2();
    prepareGeometryChange();
    m_selectionPolygon = QPolygonF({p1 + d, p1 - d, p2 - d, p2 + d});
    update();
}

QRectF Arrow::boundingRect() const
{
    return m_selectionPolygon.boundingRect();
}

QPainterPath Arrow::shape() const
{
    QPainterPath path;
    path.addPolygon(m_selectionPolygon);
    path.closeSubpath();
    return path;
}

void Arrow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen linePen = pen();
    linePen.setColor(m_color);
    painter->setPen(QPen(QBrush(m_color, Qt::SolidPattern), 3.0));
    QPainterPathStroker stroker;
    stroker.setWidth(linePen.widthF());
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Stroked afresh with the pen's present width, so a later setPen also changes the head's
    // thickness.
    m_outlinePath = stroker.createStroke(m_arrowPath).simplified();
    painter->fillPath(m_outlinePath, m_color);
    painter->drawLine(line());
    const auto* page = qobject_cast<const DrawScene*>(scene());
    if (isSelected() && !(page && page->DrawsPageOnly())) {
        painter->setPen(QPen(QBrush(m_color), 1.0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(m_selectionPolygon, Qt::OddEvenFill);
    }
}
