/*
 * Turns a column layout text into entries by splitting at commas, then at semicolons, keeping the
 * position of each entry.
 */
#include "core/pickers/column_layout.h"

#include <QStringList>

QVector<ColumnLayoutEntry> parseColumnLayout(const QString &colText)
{
    QVector<ColumnLayoutEntry> entries;
    if (colText.isEmpty()) return entries;
    const QStringList items = colText.split(QLatin1Char(','));
    entries.reserve(items.size());
    // Empty items still add an entry with defaults: "A,,B" gives three, so later ones stay matched
    // to their fields.
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char(';'));
        ColumnLayoutEntry e;
        if (parts.size() > 0 && !parts[0].isEmpty()) e.label = parts[0];
        if (parts.size() > 1 && !parts[1].trimmed().isEmpty()) e.origin = parts[1].trimmed();
        if (parts.size() > 2 && !parts[2].trimmed().isEmpty()) {
            bool ok = false;
            const int w = parts[2].trimmed().toInt(&ok);
            if (ok && w >= 0) e.width = w;
        }
        if (parts.size() > 3 && !parts[3].trimmed().isEmpty()) e.repositoryItem = parts[3].trimmed();
        entries.append(e);
    }
    return entries;
}
