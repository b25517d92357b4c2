/*
 * Draws a page text without its screen decoration when the DrawScene draws the page only, and
 * reports selection changes and the end of editing through signals.
 */
#include "Report/annotation/TextItem.h"

#include "Report/annotation/DrawScene.h"

#include <QStyleOptionGraphicsItem>

TextItem::TextItem(QGraphicsItem* parent)
    : QGraphicsTextItem(parent)
{
    setFlag(QGraphicsItem::ItemIsMovable);
    setFlag(QGraphicsItem::ItemIsSelectable);
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const auto* page = qobject_cast<const DrawScene*>(scene());
    if (!page || !page->DrawsPageOnly()) {
        QGraphicsTextItem::paint(painter, option, widget);
        return;
    }
    // The dashed frame of a selected or focused text is the screen's, not the page's.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

QVariant TextItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Sent after the state has changed, for deselecting too, so a receiver reads isSelected() to
    // tell which.
    if (change == QGraphicsItem::ItemSelectedHasChanged)
        emit selectedChange(this);
    return value;
}

void TextItem::focusOutEvent(QFocusEvent* event)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The base handler still runs after this signal, so a directly connected slot must not delete
    // the item.
    emit lostFocus(this);
    QGraphicsTextItem::focusOutEvent(event);
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Switched on before the base handler runs, so that it gets this same double-click as an
    // editor.
    if (textInteractionFlags() == Qt::NoTextInteraction)
        setTextInteractionFlags(Qt::TextEditorInteraction);
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}
