#pragma once
// Saved grid layouts: the layout text of a grid view and the place it is kept.
//
// Layout text: a comma text with one item per column in column order. Full mode item:
// field;visible(1/0);position;group index;sort index;sort order(0 none,1 asc,2 desc);width.
// Short mode item: field;visible. Restoring skips unknown fields and unreadable parts.
//
// The store: one value per grid under "GRIDS", key form name + "." + the view's name.
// Until the settings service provides its own, values live in an INI file "AYARLAR.INI"
// in the user's configuration folder; setGridLayoutStore replaces that.

#include <QString>
#include <QStringList>
#include <functional>

class GridView;

// Delphi-style comma text: items quoted with " when they hold blanks, commas or quotes.
QString joinCommaText(const QStringList &items);
QStringList splitCommaText(const QString &text);

using GridLayoutReader = std::function<QString(const QString &key)>;
using GridLayoutWriter = std::function<void(const QString &key, const QString &value)>;
void setGridLayoutStore(GridLayoutReader reader, GridLayoutWriter writer);
QString readGridLayoutValue(const QString &key);
void writeGridLayoutValue(const QString &key, const QString &value);

// mode 0 full, 1 short, as the callers pass it.
void SaveGridLayout(const QString &formName, const GridView *view, int mode = 0);
void LoadGridLayout(const QString &formName, GridView *view, int mode = 0);
