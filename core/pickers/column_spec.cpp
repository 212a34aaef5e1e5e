/*
 * Parses a column specification into ColumnSpecEntry values, one per comma-separated item, with up
 * to four semicolon-separated parts each.
 */
#include "core/pickers/column_spec.h"

#include <QStringList>

QVector<ColumnSpecEntry> parseColumnSpec(const QString &spec)
{
    QVector<ColumnSpecEntry> entries;
    if (spec.isEmpty()) return entries;
    const QStringList items = spec.split(QLatin1Char(','));
    entries.reserve(items.size());
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char(';'));
        ColumnSpecEntry e;
        // The label keeps its surrounding spaces; the later parts are trimmed.
        if (parts.size() > 0 && !parts[0].isEmpty()) e.label = parts[0];
        if (parts.size() > 1 && !parts[1].trimmed().isEmpty()) e.origin = parts[1].trimmed();
        if (parts.size() > 2 && !parts[2].trimmed().isEmpty()) {
            bool ok = false;
            const int w = parts[2].trimmed().toInt(&ok);
            // Zero is accepted; "12" sets 12, while "-3" and "1x" leave the width the entry
            // started with.
            if (ok && w >= 0) e.width = w;
        }
        if (parts.size() > 3 && !parts[3].trimmed().isEmpty()) e.repositoryItem = parts[3].trimmed();
        entries.append(e);
    }
    return entries;
}
