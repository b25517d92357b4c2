#pragma once

#include <QEasingCurve>
#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

class QGraphicsScene;
class QGraphicsView;
class QIcon;
class QParallelAnimationGroup;
class QTimer;

// One round icon button of the pie menu. Its origin is its centre; only the
// inscribed circle takes presses.
class QButtonGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
    // Animated by the menu's fly-out and fly-in.
    Q_PROPERTY(QPointF pos READ pos WRITE setPos)

public:
    explicit QButtonGraphicsItem(const QPixmap& pixmap);
    ~QButtonGraphicsItem() override;

    void setSize(int diameter);
    int size() const { return m_size; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clicked();

public slots:
    void hide();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPixmap m_pixmap;
    int m_size = 48;
};

// A pixmap item that reports presses.
class QClickablePixmapGraphicsItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    using QGraphicsPixmapItem::QGraphicsPixmapItem;

signals:
    void clicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

// Integer arithmetic of a pie-menu opening, shared by the menu and its tests.
namespace PieGeometry {
// Circle radius for n buttons whose largest side is extent pixels.
int Radius(int extent, int n);
// Distance kept between the menu centre and the edges of the available area.
int Margin(int radius, int extent);
// Half side of the menu window: ten pixels more than the margin.
int HalfSide(int radius, int extent);
// Moves pos inside area so that margin pixels stay free on every side.
QPoint ClampCenter(QPoint pos, const QRect& area, int margin);
// Rest position of button i of n on a circle of radius r, from the centre;
// button 0 straight up, the others clockwise.
QPoint ItemTarget(int i, int n, int r);
// Fly time of button i in milliseconds.
int ItemDuration(int baseDuration, int i);
} // namespace PieGeometry

// A radial pop-up of round icon buttons that fly out of the mouse position
// onto a circle. At most one pie menu is visible in the program at a time.
class PieMenu : public QWidget
{
    Q_OBJECT

public:
    explicit PieMenu(QWidget* parent = nullptr);
    ~PieMenu() override;

    // The receiver's slot runs before the menu starts closing.
    void addItem(const QString& text, const QIcon& icon, const QObject* receiver, const char* slot);
    // The four 2D items every panel offers, wired to the receiver's
    // BtnClick2D_ROI, _Distance, _Angle and _LineProfile slots.
    void AddMeasureTools(const QObject* receiver);
    QButtonGraphicsItem* createItem(const QString& text, const QIcon& icon);
    // Opens the menu from view on a right click: the right button released
    // without the pointer having gone the drag distance from its press (a
    // right drag zooms the slice views). Qt's own context-menu event, sent at
    // the press under X11, is held back.
    void OpenOnRightClick(QWidget* view);

    const QList<QButtonGraphicsItem*>& items() const { return m_items; }
    QGraphicsView* menuWindow() const { return m_view; }
    int radius() const { return m_radius; }
    int maxItemExtent() const { return m_maxItemExtent; }
    QPoint center() const { return m_center; }

signals:
    void hidden();

public slots:
    void showMenu();
    void closeMenu();
    void hideMenu();
    void hideAllPieMenus();
    void setNextMenu(QWidget* menu);
    void showNextMenu();
    void setEasingCurve(const QEasingCurve& curve);
    void showMenuNow();
    void bgClicked();
    void checkActiveWindow();

private:
    // No menu opens while a tool is armed, after a zoom drag, or while a
    // nerve canal or the arch curve is being drawn.
    static bool OpenRefused();
    void computeGeometry();
    // Takes the screen square the menu window is about to cover.
    void GrabBackdrop(int half);
    void animateToRadius(int r);

    // Hides the menu at a press in any other window of the program: under X11
    // an override-redirect window is never activated by the window manager,
    // so a click elsewhere in an already active window changes no focus.
    class OutsidePressWatcher;
    class RightClickFilter;

    QList<QButtonGraphicsItem*> m_items;
    QSize m_itemSize{100, 100};
    QTimer* m_activityTimer = nullptr;
    int m_baseDuration = 10;
    int m_radius = 0;
    int m_targetRadius = 0;
    int m_maxItemExtent = 0;
    QPoint m_center;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QParallelAnimationGroup* m_animGroup = nullptr;
    PieMenu* m_nextMenu = nullptr;
    std::unique_ptr<QClickablePixmapGraphicsItem> m_background;
    QEasingCurve m_easing{QEasingCurve::InOutBack};
    OutsidePressWatcher* m_pressWatcher = nullptr;
    RightClickFilter* m_rightClick = nullptr;

    static QList<PieMenu*> s_menus;
};
