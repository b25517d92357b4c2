/*
 * Shows a ring of round icon buttons around the mouse pointer, in a translucent top-level view
 * kept apart from the menu's own hidden widget. A right click seen by RightClickFilter, or a
 * direct call, reaches showMenu(), which hides the open menus, asks OpenRefused() and, after a
 * delay, lets showMenuNow() place the window, grab the backdrop and start the fly-out. A button
 * runs its receiver's slot, then closeMenu() flies the buttons back; the end of that flight hides
 * the view and emits hidden(). The activity timer, the press watcher and the backdrop call
 * hideMenu() instead, which skips flight and signal.
 */
#include "MainTool/PieMenu.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <cmath>

#include "Utils/ProgramLog.h"
#include "Views/Panorama/PanoramaAxialView.h"
#include "Views/Panorama/PanoramaManager.h"
#include "Views/Panorama/PanoramaWidget.h"
#include "solvaneApp.h"
#include "solvaneViewer.h"

// ---- QButtonGraphicsItem ----

QButtonGraphicsItem::QButtonGraphicsItem(const QPixmap& pixmap)
    : m_pixmap(pixmap)
{
}

QButtonGraphicsItem::~QButtonGraphicsItem() = default;

void QButtonGraphicsItem::setSize(int diameter)
{
    // Must come before m_size changes: the scene still needs the old boundingRect() to update its
    // index and repaint the area being left.
    prepareGeometryChange();
    m_size = diameter;
    update();
}

QRectF QButtonGraphicsItem::boundingRect() const
{
    const int half = m_size / 2;
    return QRectF(-half, -half, m_size, m_size);
}

QPainterPath QButtonGraphicsItem::shape() const
{
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

void QButtonGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // The scene marks its mouse grabber sunken: a held button sinks by a pixel.
    if (option && (option->state & QStyle::State_Sunken))
        painter->translate(1, 1);
    // Centred on the origin, because an icon can yield a smaller pixmap than asked for: a 64 pixel
    // one is drawn from (-32, -32) inside a 100 pixel circle.
    painter->drawPixmap(-m_pixmap.width() / 2, -m_pixmap.height() / 2, m_pixmap);
}

// QGraphicsItem::hide() is not a slot; this wrapper lets a signal be connected to it.
void QButtonGraphicsItem::hide()
{
    QGraphicsItem::hide();
}

void QButtonGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting makes this item the mouse grabber. The base class would ignore the press on an
    // item that is neither selectable nor movable, and no release would arrive here.
    event->accept();
    update();
}

void QButtonGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Released anywhere: the grab brings the release back to this button.
    Q_UNUSED(event);
    emit clicked();
    update();
}

// ---- QClickablePixmapGraphicsItem ----

void QClickablePixmapGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    emit clicked();
    QGraphicsPixmapItem::mousePressEvent(event);
}

// ---- Geometry ----

namespace PieGeometry {

int Radius(int extent, int n)
{
    // Multiplies before the integer division so that less is cut off. Four buttons of 100 pixels
    // give 100 * 4 / 10 + 5 = 45.
    return extent * n / 10 + 5;
}

int Margin(int radius, int extent)
{
    return radius + extent / 2 + 10;
}

int HalfSide(int radius, int extent)
{
    // With radius 45 and extent 100 the buttons reach 95 pixels from the centre, the margin is 105
    // and this is 115. At a screen edge the window therefore crosses the edge by 10 pixels while
    // the resting buttons stay 10 inside it.
    return radius + extent / 2 + 20;
}

QPoint ClampCenter(QPoint pos, const QRect& area, int margin)
{
    // QRect::right() and bottom() name the last pixel inside. In an area from 0 to 1919 with
    // margin 105, x = 10 becomes 105 and x = 1900 becomes 1814. Each axis is corrected once, so
    // area has to span two margins for both sides to stay free.
    int x = pos.x();
    int y = pos.y();
    if (x - area.left() < margin)
        x = area.left() + margin;
    else if (area.right() - x < margin)
        x = area.right() - margin;
    if (y - area.top() < margin)
        y = area.top() + margin;
    else if (area.bottom() - y < margin)
        y = area.bottom() - margin;
    return QPoint(x, y);
}

QPoint ItemTarget(int i, int n, int r)
{
    // The constants stay rounded as the menu has always had them: with the
    // truncation they give its familiar rest positions, (0, -44) and (-44, 0)
    // for four buttons.
    const double angle = (2.0 * i) * 3.14 / n - 1.57;
    // Only button 1 of four gets an angle of exactly 0, so at r = 45 it rests at (45, 0), while
    // button 2 rests at (0, 44). With r = 0 every button goes to the centre, which is how the menu
    // closes.
    return QPoint(static_cast<int>(std::trunc(r * std::cos(angle))),
                  static_cast<int>(std::trunc(r * std::sin(angle))));
}

int ItemDuration(int baseDuration, int i)
{
    // With a base of 10, four buttons take 10, 60, 110 and 160 ms: they start together and land
    // one after another.
    return baseDuration + 50 * i;
}

} // namespace PieGeometry

// ---- PieMenu ----

class PieMenu::OutsidePressWatcher : public QObject
{
public:
    explicit OutsidePressWatcher(PieMenu* menu)
        : QObject(menu)
        , m_menu(menu)
    {
    }

    void setWatching(bool on)
    {
        if (on == m_watching)
            return;
        m_watching = on;
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter also sees objects that are not widgets, so the type check
        // must precede the cast. A press inside the menu arrives at a child of m_view, whose
        // window() is m_view.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            const QWidget* target = static_cast<QWidget*>(watched);
            if (target->window() != m_menu->m_view && m_menu->m_view->isVisible())
                m_menu->hideMenu();
        }
        // The press is not consumed: it hides the menu and still does its work where it landed.
        return false;
    }

private:
    PieMenu* m_menu;
    bool m_watching = false;
};

// Turns a right press and release in the same view into one context-menu event, unless the pointer
// was dragged in between.
class PieMenu::RightClickFilter : public QObject
{
public:
    explicit RightClickFilter(PieMenu* menu)
        : QObject(menu)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // A zoom drag ends with its release; the next press starts
            // afresh in whichever view it lands, and this filter tells a
            // drag from a click on its own.
            if (solvaneApp* app = GetApp())
                app->m_bZoomDragging = 0;
            if (e->button() == Qt::RightButton) {
                m_pressedIn = watched;
                m_press = e->globalPos();
                m_dragged = false;
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // The flag holds until the next right press, so dragging away and back to the start is
            // still no click.
            if (watched == m_pressedIn && (e->buttons() & Qt::RightButton) && Dragged(e->globalPos()))
                m_dragged = true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::RightButton || watched != m_pressedIn)
                break;
            m_pressedIn = nullptr;
            if (m_dragged || Dragged(e->globalPos()))
                break;
            // Through the view's own policy: a custom one emits the request the menu listens to.
            QContextMenuEvent click(QContextMenuEvent::Other, e->pos(), e->globalPos(), e->modifiers());
            // This event passes through this filter again; its reason is Other, so the ContextMenu
            // case lets it on to the view, which emits customContextMenuRequested.
            QCoreApplication::sendEvent(watched, &click);
            break;
        }
        // Only events with the reason Mouse are swallowed; one from the keyboard still opens the
        // menu.
        case QEvent::ContextMenu:
            return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
        default:
            break;
        }
        return false;
    }

private:
    bool Dragged(QPoint global) const
    {
        // Sums both axes: with a drag distance of 10, a move by (6, 4) already counts as a drag.
        return (global - m_press).manhattanLength() >= QApplication::startDragDistance();
    }

    // Only compared with the watched object, never dereferenced.
    const QObject* m_pressedIn = nullptr;
    QPoint m_press;
    bool m_dragged = false;
};

QList<PieMenu*> PieMenu::s_menus;

PieMenu::PieMenu(QWidget* parent)
    : QWidget(parent)
{
    s_menus.append(this);
    // Hidden explicitly, so that showing the parent does not show this widget too; what the user
    // sees is m_view.
    QWidget::hide();

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene);
    m_view->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // Qt otherwise shows tool tips only in active windows.
    m_view->setAttribute(Qt::WA_AlwaysShowToolTips);
    m_view->hide();

    m_animGroup = new QParallelAnimationGroup(this);
    // Behind the buttons, the screen as it was before the menu opened: the
    // menu stays see-through where no compositor blends translucent windows.
    // A click on it is a click beside the menu.
    m_background = std::make_unique<QClickablePixmapGraphicsItem>();
    m_background->setZValue(-1);
    m_scene->addItem(m_background.get());
    connect(m_background.get(), &QClickablePixmapGraphicsItem::clicked, this, &PieMenu::hideMenu);
    m_activityTimer = new QTimer(this);
    connect(m_activityTimer, &QTimer::timeout, this, &PieMenu::checkActiveWindow);
    m_pressWatcher = new OutsidePressWatcher(this);
    m_rightClick = new RightClickFilter(this);
}

PieMenu::~PieMenu()
{
    s_menus.removeAll(this);
    // The watcher is a child and outlives this body, but its filter reads m_view, so it has to
    // stop before the view is deleted.
    m_pressWatcher->setWatching(false);
    // The scene deletes the items it still holds. Destroyed first, the backdrop leaves the scene
    // and is not freed twice.
    m_background.reset();
    // The window has no parent; it goes before the scene it shows.
    delete m_view;
    m_view = nullptr;
}

void PieMenu::addItem(const QString& text, const QIcon& icon, const QObject* receiver, const char* slot)
{
    QButtonGraphicsItem* item = createItem(text, icon);
    // Connected before closeMenu(), and Qt calls slots in connection order. A slot can thus call
    // setNextMenu() in time for the closing flight to see it. Without a receiver the button just
    // closes the menu.
    if (receiver && slot)
        connect(item, SIGNAL(clicked()), receiver, slot);
    connect(item, &QButtonGraphicsItem::clicked, this, &PieMenu::closeMenu);
}

QButtonGraphicsItem* PieMenu::createItem(const QString& text, const QIcon& icon)
{
    auto* item = new QButtonGraphicsItem(icon.pixmap(m_itemSize, QIcon::Normal, QIcon::Off));
    item->setSize(m_itemSize.width());
    item->setToolTip(text);
    // The scene owns the button from here on; m_items only fixes its place on the circle. A caller
    // that uses createItem() directly must connect clicked() itself, closing included.
    m_scene->addItem(item);
    m_items.append(item);
    return item;
}

void PieMenu::OpenOnRightClick(QWidget* view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Repeating the call for one view changes nothing: Qt keeps a filter once per object, and the
    // unique connection prevents a second showMenu().
    view->installEventFilter(m_rightClick);
    connect(view, &QWidget::customContextMenuRequested, this, &PieMenu::showMenu, Qt::UniqueConnection);
}

// A missing application, viewer or panel does not refuse; only a flag that is set does.
bool PieMenu::OpenRefused()
{
    if (const solvaneApp* app = GetApp()) {
        if (app->m_bToolActive || app->m_bZoomDragging)
            return true;
    }
    if (g_pViewer) {
        if (const PanoramaManager* pano = g_pViewer->GetPanoramaManager()) {
            if (pano->m_bCreateNerve)
                return true;
            const PanoramaWidget* panel = pano->GetPanoramaWidget();
            const PanoramaAxialView* axial = panel ? panel->GetAxialView() : nullptr;
            if (axial && axial->m_bCreatingCurve)
                return true;
        }
    }
    return false;
}

void PieMenu::showMenu()
{
    // Runs before the refusal check, so a refused request still hides the menus that are open.
    hideAllPieMenus();
    if (OpenRefused())
        return;
    QTimer::singleShot(100, this, &PieMenu::showMenuNow);
}

void PieMenu::closeMenu()
{
    qCDebug(lcProgram).noquote() << "PieMenu::closeMenu()";
    animateToRadius(0);
}

// The flight itself is not stopped, but its finished signal is cut off, so neither hidden() nor
// the next menu follows.
void PieMenu::hideMenu()
{
    m_activityTimer->stop();
    m_pressWatcher->setWatching(false);
    m_view->hide();
    disconnect(m_animGroup, &QAbstractAnimation::finished, nullptr, nullptr);
}

void PieMenu::hideAllPieMenus()
{
    // A copy: a slot reached from here may create or delete a menu.
    const QList<PieMenu*> menus = s_menus;
    for (PieMenu* menu : menus)
        menu->hideMenu();
}

void PieMenu::setNextMenu(QWidget* menu)
{
    // Null or a widget of another class clears the choice. showMenuNow() clears it as well, so it
    // has to be set while this menu is open.
    m_nextMenu = qobject_cast<PieMenu*>(menu);
}

void PieMenu::showNextMenu()
{
    // showMenu() adds its own 100 ms, so the next menu opens about 200 ms after this one has
    // closed, and only if OpenRefused() allows it.
    if (m_nextMenu)
        QTimer::singleShot(100, m_nextMenu, &PieMenu::showMenu);
}

void PieMenu::setEasingCurve(const QEasingCurve& curve)
{
    m_easing = curve;
}

void PieMenu::computeGeometry()
{
    const QPoint mouse = QCursor::pos();
    int extent = 0;
    for (const QButtonGraphicsItem* item : qAsConst(m_items)) {
        const QSize box = item->boundingRect().size().toSize();
        extent = qMax(extent, box.width() > box.height() ? box.width() : box.height());
    }
    const int radius = PieGeometry::Radius(extent, m_items.size());
    const int margin = PieGeometry::Margin(radius, extent);

    QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(mouse, QSize(1, 1));

    m_radius = radius;
    m_maxItemExtent = extent;
    m_center = PieGeometry::ClampCenter(mouse, area, margin);
}

void PieMenu::showMenuNow()
{
    computeGeometry();
    m_nextMenu = nullptr;
    const int half = PieGeometry::HalfSide(m_radius, m_maxItemExtent);
    // Must precede show(), or the menu's own window could end up in its backdrop.
    GrabBackdrop(half);
    // The scene rectangle is as large as the window and centred on (0, 0), so the scene origin
    // lies at m_center on the screen.
    m_view->setSceneRect(-half, -half, 2 * half, 2 * half);
    m_view->setGeometry(m_center.x() - half, m_center.y() - half, 2 * half, 2 * half);
    m_view->show();
    m_view->activateWindow();
    // The view must be active before the timer starts: checkActiveWindow() hides the menu at the
    // first tick that finds another window active.
    QApplication::setActiveWindow(m_view);
    animateToRadius(m_radius);
    m_activityTimer->start(100);
    m_pressWatcher->setWatching(true);
}

void PieMenu::GrabBackdrop(int half)
{
    QPixmap shot;
    QScreen* screen = QGuiApplication::screenAt(m_center);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Global position made relative to the screen: on a screen starting at x = 1920, centre
        // 2500 with half 115 gives 465.
        const QPoint corner = m_center - QPoint(half, half) - screen->geometry().topLeft();
        shot = screen->grabWindow(0, corner.x(), corner.y(), 2 * half, 2 * half);
    }
    m_background->setPixmap(shot);
    // Converts device pixels to scene units: a shot 460 pixels wide at ratio 2 counts as 230 and
    // is placed at -115.
    const QSizeF size = shot.isNull() ? QSizeF() : QSizeF(shot.size()) / shot.devicePixelRatio();
    m_background->setPos(-size.width() / 2, -size.height() / 2);
}

void PieMenu::animateToRadius(int r)
{
    m_targetRadius = r;
    m_animGroup->stop();
    m_animGroup->clear();

    const int n = m_items.size();
    for (int i = 0; i < n; ++i) {
        auto* anim = new QPropertyAnimation(m_items[i], "pos");
        anim->setEasingCurve(m_easing);
        // When closing, no start value is set, so each button leaves from where it is, even in the
        // middle of the fly-out.
        if (r > 0)
            anim->setStartValue(QPointF(0, 0));
        anim->setEndValue(QPointF(PieGeometry::ItemTarget(i, n, r)));
        anim->setDuration(PieGeometry::ItemDuration(m_baseDuration, i));
        m_animGroup->addAnimation(anim);
    }

    m_animGroup->start(QAbstractAnimation::KeepWhenStopped);
    // Drops what an earlier close connected; otherwise the end of a fly-out would hide the menu
    // just opened.
    disconnect(m_animGroup, &QAbstractAnimation::finished, nullptr, nullptr);
    if (r == 0) {
        connect(m_animGroup, &QAbstractAnimation::finished, m_view, &QWidget::hide);
        connect(m_animGroup, &QAbstractAnimation::finished, m_activityTimer, &QTimer::stop);
        connect(m_animGroup, &QAbstractAnimation::finished, m_pressWatcher,
                [this] { m_pressWatcher->setWatching(false); });
        if (m_nextMenu)
            connect(m_animGroup, &QAbstractAnimation::finished, this, &PieMenu::showNextMenu);
        connect(m_animGroup, &QAbstractAnimation::finished, this, &PieMenu::hidden);
    }
}

void PieMenu::bgClicked()
{
    // Jumping to the total duration ends the flight at once, so a closing menu runs its finished
    // connections immediately.
    if (m_animGroup->state() == QAbstractAnimation::Running)
        m_animGroup->setCurrentTime(m_animGroup->totalDuration());
    else
        closeMenu();
}

void PieMenu::checkActiveWindow()
{
    if (QApplication::activeWindow() != m_view)
        hideMenu();
}

void PieMenu::AddMeasureTools(const QObject* receiver)
{
    // In an empty menu these four land up, right, down and left, in the order added. The slots are
    // looked up by name at run time, so a renamed one still compiles but is not connected.
    const QString icons = QStringLiteral(":/solvaneViewer/Resources/Mouse/");
    addItem(tr("2D_ROI"), QIcon(icons + "HUBtn_Circle.png"), receiver, SLOT(BtnClick2D_ROI()));
    addItem(tr("2D_Distance"), QIcon(icons + "2DDistanceBtn_Circle.png"), receiver,
            SLOT(BtnClick2D_Distance()));
    addItem(tr("2D_Angle"), QIcon(icons + "3PointAngleBtn_Circle.png"), receiver,
            SLOT(BtnClick2D_Angle()));
    addItem(tr("2D_LineProfile"), QIcon(icons + "LineProfileBtn_Circle.png"), receiver,
            SLOT(BtnClick2D_LineProfile()));
}
