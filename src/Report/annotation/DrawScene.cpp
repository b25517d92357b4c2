/*
 * Holds the arrows and texts laid over the report page and turns mouse presses into them. An arrow
 * takes two left presses, with a temporary arrow following the pointer in between; a text takes
 * one. A drawn arrow exists both as an item and as a record joined by an id, while texts are
 * copied into their layout's list when SaveLayoutTexts runs. Changes are announced through
 * contentChanged, and finished tools are switched off through the page's tool panel. The view on
 * top passes context menus on to the image slot under the pointer.
 */
#include "Report/annotation/DrawScene.h"

#include "Report/ImageView.h"
#include "Report/ReportToolManager.h"
#include "Report/ReportWidget.h"
#include "Report/annotation/Arrow.h"
#include "Report/annotation/TextItem.h"

#include <QDebug>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>

// Where the page's presses land: off unless QT_LOGGING_RULES turns it on
// ("solvane.report.scene.debug=true").
Q_LOGGING_CATEGORY(lcReportScene, "solvane.report.scene", QtInfoMsg)

DrawScene::DrawScene(QObject* parent)
    : QGraphicsScene(parent)
    , m_annotationColor(QStringLiteral("#00ff00"))
{
    // A fixed rectangle keeps the scene from growing when an item reaches past the page edge.
    setSceneRect(0, 0, 677, 557);
}

// The base class deletes the items in the scene, but a rubber line joins it only at the first
// mouse move. Before that it has no other owner and is deleted here.
DrawScene::~DrawScene()
{
    if (m_pRubberLine && m_pRubberLine->scene() != this)
        delete m_pRubberLine;
}

// Several views may share a scene, so each scene is counted once per guard. The counter lets
// guards nest: the rubber line comes back when the last one ends. The QPointers cover a scene that
// dies before its guard.
DrawScene::PageAsDrawn::PageAsDrawn(QWidget* page)
{
    for (QGraphicsView* view : page->findChildren<QGraphicsView*>())
        if (auto* s = qobject_cast<DrawScene*>(view->scene()); s && !m_scenes.contains(s)) {
            m_scenes.append(s);
            ++s->m_nPageOnly;
            if (s->m_pRubberLine)
                s->m_pRubberLine->hide();
        }
}

DrawScene::PageAsDrawn::~PageAsDrawn()
{
    for (DrawScene* s : m_scenes)
        if (s && --s->m_nPageOnly == 0 && s->m_pRubberLine)
            s->m_pRubberLine->show();
}

int DrawScene::LayoutIndex() const
{
    return m_pPage ? m_pPage->m_nLayout : 0;
}

static QPen AnnotationPen(const QColor& c)
{
    return QPen(QBrush(c, Qt::SolidPattern), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The argument is not used: the texts are filed under the page's current layout, so this has to
// run before m_nLayout changes. The old list is replaced, not extended. Position, z value and
// scale lose their fractions, so x 12.8 is kept as 12.
void DrawScene::SaveLayoutTexts(int)
{
    const int l = LayoutIndex();
    if (l < 0 || l > 6)
        return;
    m_layoutTextInfos[l].clear();
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() != QGraphicsTextItem::Type)
            continue;
        auto* t = static_cast<QGraphicsTextItem*>(item);
        ReportTextItemInfo r;
        r.x = static_cast<int>(t->pos().x());
        r.y = static_cast<int>(t->pos().y());
        r.layout = l;
        r.zValue = static_cast<int>(t->zValue());
        r.scale = static_cast<int>(t->scale());
        const QFont f = t->font();
        r.pointSize = f.pointSize();
        r.bold = f.bold() ? 1 : 0;
        r.italic = f.italic() ? 1 : 0;
        r.underline = f.underline() ? 1 : 0;
        r.strikeOut = f.strikeOut() ? 1 : 0;
        r.text = t->toPlainText();
        r.fontFamily = f.family();
        r.colorName = t->defaultTextColor().name();
        m_layoutTextInfos[l].append(r);
    }
}

// Takes both ends from m_dStartX to m_dEndY, which the caller sets first. The end point is passed
// first because an Arrow's position is its head. The new arrow has record id 0 until the caller
// ties it to a record.
Arrow* DrawScene::CreateArrow()
{
    m_pNewArrow = new Arrow(m_dEndX, m_dEndY, m_dStartX, m_dStartY);
    m_pNewArrow->setPen(AnnotationPen(m_annotationColor));
    // Gives the arrow its bounding rectangle before the scene takes it in.
    m_pNewArrow->UpdateSelectionPolygon();
    m_pNewArrow->SetColor(m_annotationColor);
    addItem(m_pNewArrow);
    emit contentChanged();
    return m_pNewArrow;
}

// Appends no record: info is expected to come from one already held, or from AddArrowRecord as in
// CreateArrowFromFile. The stored start and end points are overwritten.
Arrow* DrawScene::CreateArrowFromRecord(const ReportArrowItemInfo& info)
{
    m_dStartX = info.startPoint.x();
    m_dStartY = info.startPoint.y();
    m_dEndX = info.endPoint.x();
    m_dEndY = info.endPoint.y();
    Arrow* a = CreateArrow();
    a->SetColor(info.color);
    a->SetRecordId(info.id);
    return a;
}

Arrow* DrawScene::CreateArrowFromFile()
{
    if (!m_pPage)
        return nullptr;
    ReportArrowItemInfo r;
    r.startPoint = QPointF(m_pPage->m_dLineX1, m_pPage->m_dLineY1);
    r.endPoint = QPointF(m_pPage->m_dLineX2, m_pPage->m_dLineY2);
    r.color = QColor(m_pPage->m_strLineColor);
    r.layout = LayoutIndex();
    r.id = AddArrowRecord(r.startPoint, r.endPoint, r.layout, r.color);
    return CreateArrowFromRecord(r);
}

int DrawScene::AddArrowRecord(const QPointF& start, const QPointF& end, int layout, const QColor& color)
{
    ReportArrowItemInfo r;
    r.startPoint = start;
    r.endPoint = end;
    r.layout = layout;
    r.color = color;
    // Ids start at 1, leaving 0 for an arrow without a record. The counter is not set back when
    // records are cleared, so an old id cannot match a new record.
    r.id = m_nNextRecordId++;
    m_arrowInfos.append(r);
    return r.id;
}

void DrawScene::SetTextFont(const QFont& font)
{
    m_font = font;
    // Every selected text takes the font, not only one of them.
    bool changed = false;
    for (QGraphicsItem* item : selectedItems()) {
        if (item->type() != QGraphicsTextItem::Type)
            continue;
        auto* t = static_cast<QGraphicsTextItem*>(item);
        t->setFont(m_font);
        if (m_pPage)
            m_pPage->m_font = t->font();
        changed = true;
    }
    if (changed)
        emit contentChanged();
}

void DrawScene::SetAnnotationColor(const QColor& color)
{
    m_annotationColor = color;
    const QList<QGraphicsItem*> sel = selectedItems();
    if (sel.isEmpty())
        return;
    // Every selected annotation takes the colour, not only one of them.
    for (QGraphicsItem* item : sel) {
        // Arrow does not override type(), so it reports the plain line type and the cast tells the
        // two apart.
        if (item->type() == QGraphicsLineItem::Type) {
            if (auto* a = dynamic_cast<Arrow*>(item)) {
                a->SetColor(m_annotationColor);
                // The record follows, so the arrow comes back in this colour.
                for (ReportArrowItemInfo& r : m_arrowInfos) {
                    if (r.id == a->RecordId() && a->RecordId() != 0)
                        r.color = m_annotationColor;
                }
                a->update();
            }
        } else if (item->type() == QGraphicsTextItem::Type) {
            static_cast<QGraphicsTextItem*>(item)->setDefaultTextColor(m_annotationColor);
        }
    }
    emit contentChanged();
}

void DrawScene::DeleteSelectedItems()
{
    const QList<QGraphicsItem*> sel = selectedItems();
    if (sel.isEmpty())
        return;
    // These are raw item pointers, and the items are about to be deleted.
    m_pressPositions.clear();
    for (QGraphicsItem* item : sel) {
        if (auto* a = dynamic_cast<Arrow*>(item)) {
            const int id = a->RecordId();
            m_arrowInfos.erase(std::remove_if(m_arrowInfos.begin(), m_arrowInfos.end(),
                                              [id](const ReportArrowItemInfo& r) { return id != 0 && r.id == id; }),
                               m_arrowInfos.end());
        }
        if (item == m_pNewArrow)
            m_pNewArrow = nullptr;
        if (item == m_pNewText)
            m_pNewText = nullptr;
        // removeItem hands ownership back to the caller, hence the delete that follows.
        removeItem(item);
        delete item;
    }
    emit contentChanged();
}

// Leaves the arrow records and text lists alone, so items can be rebuilt from them;
// DeleteAllAnnotations drops those as well.
void DrawScene::ClearItems()
{
    if (m_pRubberLine) {
        // Not yet in the scene before the first move: clear() would miss it.
        if (m_pRubberLine->scene() != this)
            delete m_pRubberLine;
        m_pRubberLine = nullptr;
    }
    m_pressPositions.clear();
    const bool wasDrawing = m_bDrawing;
    m_bDrawing = false;
    m_pNewArrow = nullptr;
    m_pNewText = nullptr;
    clear();
    // Runs last because it calls into the tool panel, which then finds no half-drawn arrow and no
    // pointers to deleted items.
    if (wasDrawing && m_bArrowMode)
        EndArrowTool();
}

// No record needs undoing, since one is written only at the second press. Arrow mode itself is
// left as it is.
void DrawScene::AbandonArrow()
{
    if (!m_bDrawing && !m_pRubberLine)
        return;
    m_bDrawing = false;
    if (m_pRubberLine) {
        if (m_pRubberLine->scene() == this)
            removeItem(m_pRubberLine);
        delete m_pRubberLine;
        m_pRubberLine = nullptr;
    }
    update();
}

void DrawScene::DeleteAllAnnotations()
{
    ClearItems();
    m_arrowInfos.clear();
    for (auto& list : m_layoutTextInfos)
        list.clear();
    emit contentChanged();
}

// Items on the scene stay, and no contentChanged is sent.
void DrawScene::ResetRecords()
{
    m_arrowInfos.clear();
    for (auto& list : m_layoutTextInfos)
        list.clear();
}

// Mode 1 lets a drag on the first view select with a rubber band; other modes turn dragging off.
// The mode is kept even when no view is attached.
void DrawScene::SetMode(int mode)
{
    m_nMode = mode;
    const QList<QGraphicsView*> v = views();
    if (!v.isEmpty())
        v.first()->setDragMode(mode == 1 ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
    if (mode == 1)
        SetItemsInteractive(true);
    else if (mode == 2)
        SetItemsInteractive(false);
}

void DrawScene::EndArrowTool()
{
    m_bArrowMode = false;
    ReportToolManager* tools = m_pPage ? m_pPage->ToolPanel() : nullptr;
    if (tools) {
        tools->ArrowButton()->setChecked(false);
        // setChecked does not emit clicked, so the button's handler is called by hand, after the
        // button is up.
        tools->OnBnClickedArrow();
    }
}

// m_bTextMode is cleared directly only when there is no tool panel; otherwise that is left to the
// panel's handler.
void DrawScene::EndTextTool()
{
    ReportToolManager* tools = m_pPage ? m_pPage->ToolPanel() : nullptr;
    if (tools) {
        tools->TextButton()->setChecked(false);
        tools->OnBnClickedText();
    } else {
        m_bTextMode = false;
    }
}

// Typing in the text then counts as a change of the page, just as adding or deleting an item does.
void DrawScene::Track(TextItem* item)
{
    connect(item->document(), &QTextDocument::contentsChanged, this, &DrawScene::contentChanged);
}

void DrawScene::keyPressEvent(QKeyEvent* event)
{
    // A text being written takes Delete as a character key, as any text box does.
    const auto* editing = dynamic_cast<QGraphicsTextItem*>(focusItem());
    if (event->key() == Qt::Key_Delete && editing && (editing->textInteractionFlags() & Qt::TextEditable)) {
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        DeleteSelectedItems();
        return;
    }
    // Escape is swallowed here, so a focused text does not receive it.
    if (event->key() == Qt::Key_Escape)
        return;
    QGraphicsScene::keyPressEvent(event);
}

// The first left press fixes the tail and the second the head. Presses at (100,100) and (160,180)
// give a record with those two points and an arrow at (160,180) whose line runs to (-60,-80).
void DrawScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    qCDebug(lcReportScene) << "report scene press" << p;
    if (m_bArrowMode) {
        if (event->button() == Qt::LeftButton) {
            if (!m_bDrawing) {
                // Shown as the arrow it becomes, its head at the pointer.
                auto* rubber = new Arrow(p.x(), p.y(), p.x(), p.y());
                rubber->setFlag(QGraphicsItem::ItemIsSelectable, false);
                // The rubber arrow's head lies under the pointer, so it must not take the second
                // press itself.
                rubber->setAcceptedMouseButtons(Qt::NoButton);
                m_pRubberLine = rubber;
                m_startPoint = p;
                m_dStartX = p.x();
                m_dStartY = p.y();
            }
            m_bDrawing = !m_bDrawing;
            if (!m_bDrawing) {
                m_bArrowMode = false;
                m_endPoint = p;
                const int id = AddArrowRecord(m_startPoint, m_endPoint, LayoutIndex(), m_annotationColor);
                m_dEndX = p.x();
                m_dEndY = p.y();
                CreateArrow()->SetRecordId(id);
                // Deleting an item also takes it out of its scene, so this works whether or not
                // the pointer moved between the presses.
                delete m_pRubberLine;
                m_pRubberLine = nullptr;
                ++m_nArrowCount;
                EndArrowTool();
            }
        }
        m_nMode = 1;
    } else if (m_bTextMode) {
        if (event->button() == Qt::LeftButton) {
            auto* t = new TextItem(nullptr);
            QColor c = m_pPage ? m_pPage->m_color : QColor();
            if (!c.isValid())
                c = Qt::black;
            t->setFont(m_pPage ? m_pPage->m_font : m_font);
            t->setDefaultTextColor(c);
            t->setTextInteractionFlags(Qt::TextEditorInteraction);
            // Arrows keep the default z value of 0, so new texts lie above them.
            t->setZValue(1000.0);
            connect(t, &TextItem::selectedChange, this, &DrawScene::itemSelected);
            Track(t);
            addItem(t);
            t->setPos(p);
            m_pNewText = t;
            emit contentChanged();
        }
        ++m_nTextCount;
        EndTextTool();
    }
    // Called after a new item is in place and before the positions are noted, because the base
    // class updates the selection on a press.
    QGraphicsScene::mousePressEvent(event);
    m_pressPositions.clear();
    const QList<QGraphicsItem*> sel = selectedItems();
    for (QGraphicsItem* item : sel)
        m_pressPositions.append({item, item->pos()});
}

void DrawScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    const QList<QGraphicsItem*> sel = selectedItems();
    for (const auto& pressed : m_pressPositions) {
        // The selection is checked before the pointer is used, so an item deleted since the press
        // is not dereferenced. One moved item is enough for one signal.
        if (sel.contains(pressed.first) && pressed.first->pos() != pressed.second) {
            emit contentChanged();
            break;
        }
    }
    m_pressPositions.clear();
}

// Only the head follows the pointer; SetLineStart keeps the tail at the first press.
void DrawScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_bDrawing && m_pRubberLine) {
        auto* rubber = static_cast<Arrow*>(m_pRubberLine);
        const QPointF head = event->scenePos();
        rubber->SetLineStart(head.x(), head.y());
        rubber->SetColor(m_annotationColor);
        rubber->UpdateArrowPath(1.0);
        // Has to follow UpdateArrowPath, which sets a dashed pen of width 1; this restores the
        // solid width of 3 that the finished arrow has.
        rubber->setPen(AnnotationPen(m_annotationColor));
        rubber->UpdateSelectionPolygon();
        if (m_pRubberLine->scene() != this)
            addItem(m_pRubberLine);
        update();
    }
    QGraphicsScene::mouseMoveEvent(event);
}

DrawView::DrawView(QWidget* parent)
    : QGraphicsView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// Splits the page at x 336 and y 275; a point exactly on a dividing line belongs to neither side.
// In layout 4, (100,300) is below the split and above 552, so it gives slot 3, while (336,100)
// gives 0.
int DrawView::SlotForContextPoint(int layout, const QPoint& p)
{
    const int x = p.x(), y = p.y();
    const bool L = x < 336, R = x > 336, T = y < 275, B = y > 275, inH = y < 552;
    switch (layout) {
    case 0: return 1;
    case 1: return (L && inH) ? 1 : (R && inH) ? 2 : 0;
    case 2: return (L && inH) ? 1 : (R && T) ? 2 : (R && B) ? 3 : 0;
    case 3: return (L && T) ? 1 : (L && B) ? 2 : (R && inH) ? 3 : 0;
    case 4: return (L && T) ? 1 : (R && T) ? 2 : (B && inH) ? 3 : 0;
    case 5: return (x < 672 && T) ? 1 : (L && B) ? 2 : (R && B) ? 3 : 0;
    case 6: return (L && T) ? 1 : (R && T) ? 2 : (L && B) ? 3 : (R && B) ? 4 : 0;
    default: return 0;
    }
}

void DrawView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_pPage)
        return;
    const int slot = SlotForContextPoint(m_pPage->m_nLayout, event->pos());
    // Slots count from 1, so SlotView is not asked for slot 0. The event is passed on unchanged,
    // its position still in this view's coordinates.
    if (ImageView* v = slot ? m_pPage->SlotView(slot) : nullptr)
        v->contextMenuEvent(event);
}
