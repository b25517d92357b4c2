#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QPointF>
#include <QVector>

class Arrow;
class QGraphicsLineItem;
class ReportWidget;
class TextItem;

// One arrow of any layout; id ties it to the arrow item it made.
struct ReportArrowItemInfo
{
    QPointF startPoint; // tail: the first press
    QPointF endPoint;   // head: the second press
    int layout = 0;
    QColor color = QColor(0, 255, 0);
    int id = 0;
};

// One text item of one layout, kept while its layout is not on the page.
struct ReportTextItemInfo
{
    int x = 0, y = 0;
    int layout = 0;
    int zValue = 0;
    int scale = 0;
    int pointSize = 0;
    int bold = 0, italic = 0, underline = 0, strikeOut = 0;
    QString text;
    QString fontFamily;
    QString colorName;
};

// The annotation layer of the report page: arrows and texts over the image
// slots, the two insert modes and the per-layout records.
class DrawScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit DrawScene(QObject* parent = nullptr);
    ~DrawScene() override;

    // The page whose layout, font and colour new items take (may be null).
    void SetPage(ReportWidget* page) { m_pPage = page; }

    void SaveLayoutTexts(int nextLayout);
    Arrow* CreateArrow();
    Arrow* CreateArrowFromFile();
    // Re-creates the arrow of a record, in the record's colour.
    Arrow* CreateArrowFromRecord(const ReportArrowItemInfo& info);
    // Appends a record and returns its id.
    int AddArrowRecord(const QPointF& start, const QPointF& end, int layout, const QColor& color);
    void SetTextFont(const QFont& font);
    void SetAnnotationColor(const QColor& color);
    void DeleteSelectedItems();
    // Every annotation of every layout: the items, the arrow records and the
    // seven text lists.
    void DeleteAllAnnotations();
    // Deletes every item; an arrow being drawn ends with its rubber line.
    void ClearItems();
    // An arrow begun and not finished is dropped with its rubber line (the
    // arrow tool was switched off or another tool picked).
    void AbandonArrow();
    // Forgets the records of every layout (another page is coming).
    void ResetRecords();
    void SetItemsInteractive(bool) {}
    void SetMode(int mode);

    // While one lives, the scenes of the page draw as a printed page: no
    // selection or focus frame, no arrow still following the pointer. What
    // is selected stays selected.
    class PageAsDrawn
    {
    public:
        explicit PageAsDrawn(QWidget* page);
        ~PageAsDrawn();
        PageAsDrawn(const PageAsDrawn&) = delete;
        PageAsDrawn& operator=(const PageAsDrawn&) = delete;

    private:
        QVector<QPointer<DrawScene>> m_scenes;
    };
    bool DrawsPageOnly() const { return m_nPageOnly > 0; }

    QColor m_annotationColor;
    QVector<ReportArrowItemInfo> m_arrowInfos;
    QVector<ReportTextItemInfo> m_layoutTextInfos[7];
    QPointF m_startPoint;
    QPointF m_endPoint;
    double m_dStartX = 0, m_dStartY = 0, m_dEndX = 0, m_dEndY = 0;
    Arrow* m_pNewArrow = nullptr;
    QGraphicsLineItem* m_pRubberLine = nullptr; // an Arrow while one is drawn
    TextItem* m_pNewText = nullptr;
    bool m_bArrowMode = false;
    bool m_bTextMode = false;
    int m_nArrowCount = 0;
    int m_nTextCount = 0;
    QFont m_font;
    bool m_bDrawing = false;
    int m_nMode = 1;

signals:
    void itemSelected(QGraphicsItem* item);
    // An annotation was added, removed, edited or recoloured.
    void contentChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int LayoutIndex() const;
    void EndArrowTool();
    void EndTextTool();
    void Track(TextItem* item);

    ReportWidget* m_pPage = nullptr;
    int m_nNextRecordId = 1;
    int m_nPageOnly = 0;
    // Where the selected items stood at the last press, to notice a move.
    QVector<QPair<QGraphicsItem*, QPointF>> m_pressPositions;
};

// The transparent view of the annotation layer over the image slots; it takes
// the mouse there and hands right-clicks to the slot view beneath.
class DrawView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit DrawView(QWidget* parent = nullptr);

    void SetPage(ReportWidget* page) { m_pPage = page; }
    // The slot (1..4) a right-click at p reaches in a layout; 0 for none.
    static int SlotForContextPoint(int layout, const QPoint& p);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ReportWidget* m_pPage = nullptr;
};
