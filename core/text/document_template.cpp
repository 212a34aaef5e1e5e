/*
 * Fills document templates by plain text replacement. The renderer walks the text from one block
 * of the repeated set to the next, passing the stretches between blocks and each row's copy of a
 * block through the same field replacement. The two differ only in the lookup they hand over, and
 * both lookups end in the value formatting. Inserted values are not scanned again, so braces
 * inside the data stay as they are.
 */
#include "core/text/document_template.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <functional>

QString TemplateFieldText(const QVariant &v)
{
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd.MM.yyyy"))
                                       : d.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    if (v.typeId() == QMetaType::Double) return QLocale(QLocale::Turkish).toString(v.toDouble(), 'f', 2);
    return v.toString();
}

QString RenderDocumentTemplate(const QString &text, const QMap<QString, QVariantMap> &sets, const QString &repeatedSet,
                               const QList<QVariantMap> &rows)
{
    // Set names are letters only and, unlike field names, must match in the case they are written.
    static const QRegularExpression field(QStringLiteral("\\{([A-Za-z]+)\\.([A-Za-z0-9_]+)\\}"));
    auto fill = [](const QString &part, const std::function<QString(const QString &, const QString &)> &valueOf) -> QString {
        QString out;
        qsizetype pos = 0;
        auto it = field.globalMatch(part);
        while (it.hasNext()) {
            const auto m = it.next();
            out += part.mid(pos, m.capturedStart() - pos);
            out += valueOf(m.captured(1), m.captured(2).toUpper());
            pos = m.capturedEnd();
        }
        return out + part.mid(pos);
    };
    auto fromSets = [&sets](const QString &set, const QString &col) -> QString {
        return TemplateFieldText(sets.value(set).value(col));
    };
    // The block repeats once per row.
    const QString open = u'[' + repeatedSet + u']', close = QStringLiteral("[/") + repeatedSet + u']';
    QString out;
    qsizetype pos = 0;
    while (true) {
        const qsizetype a = repeatedSet.isEmpty() ? -1 : text.indexOf(open, pos);
        const qsizetype b = a < 0 ? -1 : text.indexOf(close, a);
        // Without a closing mark the rest counts as ordinary text, and its opening mark stays
        // visible.
        if (a < 0 || b < 0) {
            out += fill(text.mid(pos), fromSets);
            break;
        }
        out += fill(text.mid(pos, a - pos), fromSets);
        QString block = text.mid(a + open.size(), b - a - open.size());
        // The line ends after both marks are dropped, so marks on lines of their own leave no
        // blank lines: "A[X]\nb\n[/X]\nC" with two rows gives "Ab\nb\nC".
        if (block.startsWith(QLatin1Char('\n'))) block.remove(0, 1);
        for (const QVariantMap &row : rows)
            out += fill(block, [&](const QString &set, const QString &col) -> QString {
                return set == repeatedSet ? TemplateFieldText(row.value(col)) : fromSets(set, col);
            });
        pos = b + close.size();
        if (pos < text.size() && text.at(pos) == QLatin1Char('\n')) ++pos;
    }
    return out;
}
