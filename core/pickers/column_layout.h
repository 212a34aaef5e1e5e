#pragma once
// The column layout text of a definition list: entries separated by ",", one per
// field of the statement in field order; each entry holds up to four parts separated by
// ";": display label; origin (the column expression the search uses); display width;
// name of a value list (repository item) the column edits with. Empty parts are skipped,
// a width that is not a whole number is ignored.

#include <QString>
#include <QVector>

struct ColumnLayoutEntry {
    QString label;            // empty: the field keeps its name as label
    QString origin;           // empty: the search uses the field name
    int width = -1;           // display width in characters, -1 when not given
    QString repositoryItem;   // empty: the column keeps its own editor

    bool operator==(const ColumnLayoutEntry &o) const
    {
        return label == o.label && origin == o.origin && width == o.width && repositoryItem == o.repositoryItem;
    }
};

// An empty text gives no entries.
QVector<ColumnLayoutEntry> parseColumnLayout(const QString &colText);
