/*
 * Turns a search field and its typed text into a condition and the value to bind; both functions
 * must be given the same kind.
 */
#include "core/db/sql_search.h"

#include "core/db/pg_connection.h"

#include <QRegularExpression>

QString SearchCondition(const QString &column, SearchKind kind, const QString &paramName,
                        const QStringList &allowedColumns, bool ignoreAccents)
{
    const QString col = checkedIdentifier(column, allowedColumns);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name is spliced into the SQL after a colon, so it is limited to letters, digits and
    // underscores.
    if (!ident.match(paramName).hasMatch()) throw DbError(QStringLiteral("Geçersiz parametre adı: ") + paramName);
    QString left = QStringLiteral("lower(CAST(%1 AS text))").arg(col);
    QString right = QStringLiteral("lower(:%1)").arg(paramName);
    if (ignoreAccents) {
        left = QStringLiteral("unaccent(%1)").arg(left);
        right = QStringLiteral("unaccent(%1)").arg(right);
    }
    return left + (kind == SearchKind::Equals ? QStringLiteral(" = ") : QStringLiteral(" LIKE ")) + right +
           (kind == SearchKind::Equals ? QString() : QStringLiteral(" ESCAPE '\\'"));
}

QString SearchPattern(const QString &text, SearchKind kind)
{
    if (kind == SearchKind::Equals) return text;
    // The typed text is matched letter for letter: its own wildcards are escaped.
    QString t = text;
    // The backslash goes first, or it would double those added for % and _: a%b becomes a\%b, and
    // Contains binds %a\%b%.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return kind == SearchKind::Contains ? QString(u'%' + t + u'%') : QString(t + u'%');
}
