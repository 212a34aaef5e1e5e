#pragma once
// Saved column layouts of grid views. One value per grid view in the INI file "AYARLAR",
// section "GRIDS", key "<form name>.<view name>" (store -1). The value is a comma text with
// one item per column in the view's column order:
//   full mode (0):  field;visible;position;group index;sort index;sort order;width
//   short mode (1): field;visible
// Sort order: 0 none, 1 ascending, 2 descending. The functions work on a plain column-state
// list so that the grid widget can map its own columns to and from it.

#include <QList>
#include <QString>
#include <QStringList>

constexpr int GridLayoutFull = 0;
constexpr int GridLayoutShort = 1;

struct GridColumnState {
    QString fieldName;
    bool visible = true;
    int position = 0;      // index among the view's columns
    int groupIndex = -1;   // -1 not grouped
    int sortIndex = -1;    // -1 not sorted
    int sortOrder = 0;     // 0 none, 1 ascending, 2 descending
    int width = 0;
};

// Comma text as the settings store keeps lists: items separated by ",", an item quoted with
// '"' (inner quotes doubled) when it is empty or holds blanks, commas or quotes.
QString JoinCommaText(const QStringList &items);
QStringList SplitCommaText(const QString &text);

// The layout text of the columns, given in the view's column order.
QString GridLayoutText(const QList<GridColumnState> &columns, int mode);
// Applies a layout text to the columns (matched by field name, ignoring case). Items of
// unknown fields and unreadable numbers are skipped; columns without an item keep their
// settings. In short mode a column's position becomes its item's index in the text.
void ApplyGridLayoutText(const QString &text, QList<GridColumnState> &columns, int mode);

QString GridLayoutKey(const QString &formName, const QString &viewName);
// Builds the text and stores it.
void SaveGridLayout(const QString &formName, const QString &viewName, const QList<GridColumnState> &columns,
                    int mode);
// Reads the stored text and applies it; false (columns unchanged) when nothing is stored.
bool LoadGridLayout(const QString &formName, const QString &viewName, QList<GridColumnState> &columns, int mode);
