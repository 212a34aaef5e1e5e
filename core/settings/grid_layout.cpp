/*
 * Turns a grid's column states into one line of text and back, and keeps that line in the settings
 * store. Saving runs from SaveGridLayout through GridLayoutText to JoinCommaText. Loading runs the
 * other way, through SplitCommaText into ApplyGridLayoutText, which edits the caller's list in
 * place. The text is nested: semicolons separate the parts of a column, commas the columns, so
 * quoting has to be undone before an item is cut into parts. Nothing is cached between calls.
 */
#include "core/settings/grid_layout.h"

#include "core/settings/settings_store.h"

namespace {

// Blank here means any character up to and including the space, so tabs and line breaks count too.
// SplitCommaText ends an unquoted item by the same test; the two must stay alike or a saved item
// would come back in pieces.
bool needsQuotes(const QString &item)
{
    // Without quotes a list holding one empty item would join to an empty text, which splits into
    // no items at all.
    if (item.isEmpty()) return true;
    for (const QChar c : item)
        if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"')) return true;
    return false;
}

bool readInt(const QString &part, int &target)
{
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    // The target is written only on success, so a part that is no number leaves the column's
    // present setting alone.
    if (ok) target = v;
    return ok;
}

} // namespace

QString JoinCommaText(const QStringList &items)
{
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items) {
        if (needsQuotes(item)) {
            QString q = item;
            // Inner quotes are doubled before the outer pair is added: a "b" is stored as "a
            // ""b""".
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << item;
        }
    }
    return out.join(QLatin1Char(','));
}

QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text.at(i).unicode() <= ' ') ++i;
    };
    skipBlanks();
    // Each pass starts on a non-blank character and uses up at least one, either in the item or as
    // the comma after it, so the loop ends. A blank separates as well as a comma does: "a b" gives
    // two items, while "a,,b" gives a, an empty item and b.
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the item; a single one closes
                    // it. When the closing quote is missing, the item runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            // An unquoted item ends at a comma or a blank.
            while (i < n && text.at(i) != QLatin1Char(',') && text.at(i).unicode() > ' ') item += text.at(i++);
        }
        items << item;
        skipBlanks();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n) items << QString();   // a trailing comma closes an empty item
        }
    }
    return items;
}

QString GridLayoutText(const QList<GridColumnState> &columns, int mode)
{
    QStringList items;
    for (const GridColumnState &c : columns) {
        QStringList parts{c.fieldName, c.visible ? QStringLiteral("1") : QStringLiteral("0")};
        // A column KOD, visible, first, neither grouped nor sorted and 80 wide gives
        // "KOD;1;0;-1;-1;0;80" in full mode and "KOD;1" in short mode.
        if (mode != GridLayoutShort)
            parts << QString::number(c.position) << QString::number(c.groupIndex) << QString::number(c.sortIndex)
                  << QString::number(c.sortOrder) << QString::number(c.width);
        items << parts.join(QLatin1Char(';'));
    }
    return JoinCommaText(items);
}

void ApplyGridLayoutText(const QString &text, QList<GridColumnState> &columns, int mode)
{
    const QStringList items = SplitCommaText(text);
    for (int index = 0; index < items.size(); ++index) {
        QStringList parts = items.at(index).split(QLatin1Char(';'));
        while (parts.size() > 7) parts.removeLast();
        for (int p = 0; p < parts.size(); ++p) parts[p] = parts[p].left(p == 6 ? 5 : 50);
        // Skipped items still advance the index, so in short mode an unknown field leaves a gap in
        // the positions.
        if (parts.isEmpty() || parts.first().isEmpty()) continue;
        GridColumnState *col = nullptr;
        for (GridColumnState &c : columns)
            if (c.fieldName.compare(parts.first(), Qt::CaseInsensitive) == 0) {
                col = &c;
                break;
            }
        if (!col) continue;
        // Only an exact "0" hides the column; a missing part or other text shows it.
        col->visible = parts.size() < 2 || parts.at(1) != QLatin1String("0");
        if (mode == GridLayoutShort) {
            col->position = index;
            continue;
        }
        // Each part is optional, so a text saved in short mode and applied in full mode changes
        // visibility alone.
        if (parts.size() > 2) readInt(parts.at(2), col->position);
        if (parts.size() > 3) readInt(parts.at(3), col->groupIndex);
        if (parts.size() > 4) readInt(parts.at(4), col->sortIndex);
        if (parts.size() > 5) readInt(parts.at(5), col->sortOrder);
        if (parts.size() > 6) readInt(parts.at(6), col->width);
    }
}

QString GridLayoutKey(const QString &formName, const QString &viewName)
{
    return formName + QLatin1Char('.') + viewName;
}

void SaveGridLayout(const QString &formName, const QString &viewName, const QList<GridColumnState> &columns, int mode)
{
    SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), GridLayoutKey(formName, viewName),
                     StoreDefault, GridLayoutText(columns, mode));
}

bool LoadGridLayout(const QString &formName, const QString &viewName, QList<GridColumnState> &columns, int mode)
{
    const QString text =
        GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), GridLayoutKey(formName, viewName), StoreDefault);
    // An empty text counts as nothing stored, which is also what saving an empty column list leads
    // to.
    if (text.isEmpty()) return false;
    ApplyGridLayoutText(text, columns, mode);
    return true;
}
