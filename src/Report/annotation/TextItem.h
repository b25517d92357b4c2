#pragma once

#include <QGraphicsTextItem>

// A free text of the report page: movable and selectable; editable when
// placed with the text tool or double-clicked, until it loses focus.
class TextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    explicit TextItem(QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void lostFocus(TextItem* item);
    void selectedChange(QGraphicsItem* item);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
};
