/*
 * Positions top-level windows when they are first shown. An event filter on the application
 * catches Show events and hands each window to PlaceNewWindow, which finds the owner, the screen
 * and the lower edge of the menu bar and leaves the arithmetic to NewWindowPlace, a plain function
 * of rectangles. A dynamic property marks a window as handled, so hiding and showing it again
 * leaves it where the user put it.
 */
#include "core/app/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

namespace {

constexpr const char *kPlaced = "velmoraWindowPlaced";

// The program's main window: the largest visible main window other than `except`.
QMainWindow *mainWindowExcept(const QWidget *except)
{
    QMainWindow *best = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *m = qobject_cast<QMainWindow *>(w);
        if (!m || m == except || !m->isVisible()) continue;
        if (!best || m->width() * m->height() > best->width() * best->height()) best = m;
    }
    return best;
}

class PlacementFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow()) PlaceNewWindow(w);
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

QRect NewWindowPlace(const QSize &size, const QRect &anchor, const QRect &screen, int keepBelow)
{
    const QRect around = anchor.isEmpty() ? screen : anchor;
    QRect r(QPoint(0, 0), size);
    r.moveCenter(around.center());
    if (keepBelow >= 0 && r.top() < keepBelow) r.moveTop(keepBelow);
    // Inside the screen's free area as far as the size allows; the top edge wins.
    if (!screen.isEmpty()) {
        // Right and bottom are corrected before left and top, so a window larger than the screen
        // ends flush with the top left corner and its title bar stays in reach.
        if (r.right() > screen.right()) r.moveRight(screen.right());
        if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
        if (r.left() < screen.left()) r.moveLeft(screen.left());
        if (r.top() < screen.top()) r.moveTop(screen.top());
        // The lift from the bottom edge may have moved the window over the menu bar again. It goes
        // back below only if it fits: with keepBelow 60 and height 900, bottom() + 1 must be at
        // least 960, as QRect::bottom() is top + height - 1.
        if (keepBelow >= 0 && r.top() < keepBelow && keepBelow + r.height() <= screen.bottom() + 1) r.moveTop(keepBelow);
    }
    return r;
}

void PlaceNewWindow(QWidget *window)
{
    if (!window || !window->isWindow() || window->property(kPlaced).toBool()) return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) return;
    // Marked before the tests below, so a window left alone now is not moved at a later show
    // either.
    window->setProperty(kPlaced, true);
    // The main window itself, and a window the program put somewhere, keep their place.
    QMainWindow *main = mainWindowExcept(window);
    if (!main || window->testAttribute(Qt::WA_Moved)) return;
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : main;
    const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    int keepBelow = -1;
    if (QMenuBar *bar = main->menuBar(); bar && bar->isVisible())
        keepBelow = bar->mapToGlobal(QPoint(0, bar->height())).y();
    const QRect place = NewWindowPlace(window->frameGeometry().size(), owner->frameGeometry(), free, keepBelow);
    window->move(place.topLeft());
}

void InstallWindowPlacement(QApplication *app)
{
    static PlacementFilter *filter = new PlacementFilter(app);
    app->installEventFilter(filter);
}
