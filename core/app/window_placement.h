#pragma once
// Where a new window first appears. A window the program did not place itself opens centred
// over the window it belongs to (its parent's window, else the program's main window, else the
// screen), never over the main window's menu bar and never beyond the screen's free area.

#include <QRect>

class QApplication;
class QWidget;

// The place for a window of `size` over `anchor` (the frame of the window it belongs to; empty:
// none) on the screen's free area `screen`, keeping it below `keepBelow` (the bottom edge of
// the main window's menu bar, in screen coordinates; -1: nothing to keep clear).
QRect NewWindowPlace(const QSize &size, const QRect &anchor, const QRect &screen, int keepBelow);

// Places `window` by that rule unless it was placed already (moved by the program or shown
// before).
void PlaceNewWindow(QWidget *window);

// Every top-level window the application shows from now on is placed by PlaceNewWindow.
void InstallWindowPlacement(QApplication *app);
